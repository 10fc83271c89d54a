#pragma once
// Types shared by the report and query units.
#include "platform/classes/TypeInfo.h"

// The 13 strings of an escape-sequence set; the member names are also the keys of the set's
// section in "ESC-Sequencia.ini".
TARNEX_ENUM(TnrwScapesType, nrwscName, nrwscInicioPagina, nrwscFimPagina, nrwscTamanho, nrwscOrientacao,
            nrwscEsc10cpp, nrwscEsc12cpp, nrwscEsc17cpp, nrwscEsc20cpp, nrwscEscNegritoOn, nrwscEscNegritoOff,
            nrwscEscSublinhadoOn, nrwscEscSublinhadoOff)

using TnrwScapesSet = TSet<TnrwScapesType>;

inline constexpr int nrwScapesCount = 13;

// Paper of a page setup and of a stored report.
TARNEX_ENUM(TnpqPageSize, npqPageCustom, npqPageLetter, npqPageLegal, npqPageTabloid, npqPageA3, npqPageA4,
            npqPageA5, npqPageMini)
TARNEX_ENUM(TnpqPageOrientation, npqPagePortrait, npqPageLandscape)
// Where a data-model table lives.
// Where the report editor saves (the file, or the bound report) and what its window shows first.
TARNEX_ENUM(TnpqSaveMethod, npqSaveFile, npqSaveForm)
// A component that shows a definition editor window: how the editors opened from that window save
// (the query builder asks its window's owner before it opens the data-model editor).
class InpqSaveMethodOwner {
public:
    virtual ~InpqSaveMethodOwner() = default;
    virtual TnpqSaveMethod EditorSaveMethod() const = 0;
};
TARNEX_ENUM(TnpqShowMethod, npqShowQuery, npqShowPreview, npqShowPrint)

TARNEX_ENUM(TnpqTableType, npqttOffline, npqttOnline, npqttTemporary, npqttAM)
// The database kind of a data model: quoting, date literals and join syntax of generated SQL.
TARNEX_ENUM(TnpqDatabase, npqUnknown, npqAccess, npqAdvantage, npqAnywhere, npqBtrieve, npqDB2, npqDbase,
            npqDBISAM, npqInformix, npqInterBase, npqMSSQL, npqParadox, npqOracle, npqSybase, npqXData, npqDBX)
// Where joins are written in generated SQL.
TARNEX_ENUM(TnpqJoinMethod, npqJoinFrom, npqJoinWhere, npqJoinMixed)
// Where a report takes its data from: the query's datasets, the data model's cursor, or its code.
TARNEX_ENUM(TnrwType, nrwQuery, nrwCursor, nrwOnlyDLL)
// The parts of a definition that are written and copied.
TARNEX_ENUM(TnpqPostType, npqpstPage, npqpstQuery, npqpstParam, npqpstOrderBy, npqpstReport, npqpstFilter)
using TnpqPostTypes = TSet<TnpqPostType>;
// The kind of a parameter: made from a filter condition, defined by the author, the choice of a
// sort sequence, the print mode of a report.
TARNEX_ENUM(TnpqParamType, npqptFilter, npqptUser, npqptOrderBy, npqptReportFor)
using TnpqParamTypeSet = TSet<TnpqParamType>;
// How a parameter splits a run into one run per value; the three date kinds are kept, never split.
TARNEX_ENUM(TnpqTipoSeparar, npqtsNenhuma, npqtsNormal, npqtsDataDia, npqtsDataMes, npqtsDataAno)
using TnpqTipoSeparars = TSet<TnpqTipoSeparar>;
// Where a generated report goes: a file, an e-mail, the document portal, the collaboration portal.
TARNEX_ENUM(TnrwTipoEnvio, nrwteArquivo, nrwteEmail, nrwtePapira, nrwteNexalo)
