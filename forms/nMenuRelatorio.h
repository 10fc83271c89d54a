#pragma once
// The product's reports menu: one action per row of the report table file
// "relatorios<ProductName>.xml" (a client-dataset XML packet in the report folder) whose report
// file exists in its module's subfolder.
//
//   TnMenuRelatorio::MontarMenuXML(Lista, PastaRelatorio, MakeEvent(this, &TFrm::actShowForm), Modulos);
//   TnMenuRelatorio::PegarDadoAdicionalRelatorio(Arquivo);   // the pDadoAdicional value, or "{infoadic}"
#include <QString>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"

class TField;
class TnActionList;

// The report table's columns, filled by name (any case) through the dataset's mapper.
class TnCdsRelatoriosMap : public TObject {
    TARNEX_CLASS(TnCdsRelatoriosMap, TObject)
public:
    TnCdsRelatoriosMap() = default;
    TField* CodigoRelatorio = nullptr;
    TField* NomeRelatorio = nullptr;
    TField* CodigoProduto = nullptr;
    TField* CodigoAplicativo = nullptr;
    TField* CaminhoRelatorio = nullptr;
    TField* MenuIndex = nullptr;
    TField* MenuCaption = nullptr;
    TField* MenuSeparador = nullptr;
    TField* TipoRelatorio = nullptr;
    TField* LinkCodigoRelatorio = nullptr;
    TField* ApelidoAplicativo = nullptr;
    TField* VisivelNoCloud = nullptr;
};

class TnMenuRelatorio {
public:
    // For every module of the program's range (at most 191) in AModulos, in MenuIndex order: a
    // TnActionPower per row of TipoRelatorio > 0 whose file (<folder>/<module>/<name>.nrw, Tipo
    // 0, else .fr3, Tipo 4) exists; a row of TipoRelatorio 3 takes the file of the row its
    // LinkCodigoRelatorio names. In cloud mode (not a server without interface) only rows with
    // VisivelNoCloud 1. A missing table does nothing; one that is not a data packet raises.
    static void MontarMenuXML(TnActionList* AActionList, const QString& APastaRelatorios,
                              const TNotifyEvent& AOnExecute, const TnPerModulos& AModulos);
    // The value of the report parameter of alias pDadoAdicional in a text definition, else the
    // text between "{infoadic}" and "{/infoadic}"; empty when neither.
    static QString PegarDadoAdicionalRelatorio(const QString& ACaminhoRel);
    // The filter of one module's rows ("APELIDOAPLICATIVO='<sub>' AND  TIPORELATORIO > 0").
    static QString FiltroModulo(const QString& ASubpasta, bool ACloud);
};
