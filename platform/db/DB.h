#pragma once
// Types shared by the dataset layer: field types, dataset states, data events, options,
// bookmarks, the database error and its messages.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TObject;
class TComponent;
class TField;
class TFields;
class TFieldDef;
class TFieldDefs;
class TDataSet;
class TDataSource;
class TDataLink;
class TParam;
class TParams;

// The platform's field types, with its ordinals.
TARNEX_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
            ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
            ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
            ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface,
            ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo, ftOraTimeStamp,
            ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection, ftParams, ftStream,
            ftTimeStampOffset, ftObject, ftSingle)
inline constexpr int FieldTypeCount = ftSingle + 1;

TARNEX_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)

TARNEX_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
            dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)

// What a dataset tells its data sources and links (Info: see TDataSet::DataEvent).
TARNEX_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
            deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
            deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange)

TARNEX_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
using TLocateOptions = TSet<TLocateOption>;

TARNEX_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
using TFilterOptions = TSet<TFilterOption>;

TARNEX_ENUM(TDataAction, daFail, daAbort, daRetry)

TARNEX_ENUM(TUpdateStatus, usUnmodified, usModified, usInserted, usDeleted)

TARNEX_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)

TARNEX_ENUM(TFieldAttribute, faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed)
using TFieldAttributes = TSet<TFieldAttribute>;

TARNEX_ENUM(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden, pfRefreshOnInsert, pfRefreshOnUpdate)
using TProviderFlags = TSet<TProviderFlag>;

// The values of one record, one slot per field (definition); a null is an invalid QVariant.
using TRecordValues = std::vector<QVariant>;

// A record slot holding a value that could not be stored in its field (a fetched number too big
// for its BCD field): reading the field raises EDatabaseError with Message (see
// TDataSet::FieldDataError).
struct TFieldDataError {
    QString Message;
};

// A record slot of a blob value a provider left out of its packet (poFetchBlobsOnDemand): not
// NULL, just not here yet. Reading the field asks the dataset to fetch it (see
// TDataSet::InternalFetchBlobs).
struct TBlobNotFetched {
    bool operator==(const TBlobNotFetched&) const = default;
};

// A record position that survives scrolling: empty, or made by TDataSet::GetBookmark.
using TBookmark = QByteArray;

// EDatabaseError (platform/rtl/Exceptions.h) is what the layer raises; `DatabaseError` prefixes
// the component's name.

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TEvent<void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action)>;
using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TEvent<void(TField* Sender, QString& Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField* Sender, const QString& Text)>;
using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

namespace rtl {

// "ftString" ... "ftSingle".
QString FieldTypeName(TFieldType Type);
// ftUnknown when Name is not a field type name (case ignored).
TFieldType FieldTypeFromName(const QString& Name);
// The platform's FieldTypeNames: "String", "SmallInt", "Integer", ... (used in messages).
QString FieldTypeDisplayName(TFieldType Type);

// Raises EDatabaseError with Message, prefixed by "<name>: " when Component has a name.
[[noreturn]] void DatabaseError(const QString& Message, const TComponent* Component = nullptr);
// Format(Fmt, Args) through DatabaseError.
[[noreturn]] void DatabaseErrorFmt(const QString& Fmt, const QVariantList& Args,
                                   const TComponent* Component = nullptr);

// The layer's messages (rtl::Format patterns).
namespace dbmsg {
inline const QString SFieldNotFound = QStringLiteral("Campo '%s' não encontrado");
inline const QString SFieldRequired = QStringLiteral("Campo '%s' deve ter um valor");
inline const QString SFieldReadOnly = QStringLiteral("Campo '%s' não pode ser modificado");
inline const QString SFieldAccessError = QStringLiteral("Não é possível acessar o campo '%s' como tipo %s");
inline const QString SFieldValueError = QStringLiteral("Valor inválido para o campo '%s'");
inline const QString SBlobNotFetched = QStringLiteral("O valor do campo '%s' não foi buscado do provedor");
inline const QString SFieldRangeError =
    QStringLiteral("%s não é um valor válido para o campo '%s'. O intervalo permitido é de %s a %s");
inline const QString SInvalidFloatValue =
    QStringLiteral("'%s' não é um valor de ponto flutuante válido para o campo '%s'");
inline const QString SInvalidIntegerValue =
    QStringLiteral("'%s' não é um valor inteiro válido para o campo '%s'");
inline const QString SInvalidBoolValue =
    QStringLiteral("'%s' não é um valor lógico válido para o campo '%s'");
inline const QString SInvalidDateValue =
    QStringLiteral("'%s' não é um valor de data e hora válido para o campo '%s'");
inline const QString SInvalidBcdValue = QStringLiteral("'%s' não é um valor BCD válido para o campo '%s'");
inline const QString SDuplicateFieldName = QStringLiteral("Nome de campo duplicado '%s'");
inline const QString SFieldIndexError = QStringLiteral("Índice de campo fora dos limites");
inline const QString SFieldTypeMismatch =
    QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s");
inline const QString SFieldSizeMismatch =
    QStringLiteral("Size mismatch for field '%s', expecting: %d actual: %d");
inline const QString SFieldDefNotFound = QStringLiteral("Definição de campo '%s' não encontrada");
inline const QString SFieldUnsupportedType = QStringLiteral("Tipo de campo não suportado");
inline const QString SNoDataSet = QStringLiteral("Campo '%s' não tem conjunto de dados");
inline const QString SNotEditing = QStringLiteral("Conjunto de dados não está em modo de edição ou inserção");
inline const QString SDataSetClosed =
    QStringLiteral("Não é possível executar esta operação em um conjunto de dados fechado");
inline const QString SDataSetOpen =
    QStringLiteral("Não é possível executar esta operação em um conjunto de dados aberto");
inline const QString SDataSetEmpty =
    QStringLiteral("Não é possível executar esta operação em um conjunto de dados vazio");
inline const QString SDataSetUnidirectional =
    QStringLiteral("Operação não permitida em um conjunto de dados unidirecional");
inline const QString SDataSetReadOnly =
    QStringLiteral("Não é possível modificar um conjunto de dados somente leitura");
inline const QString SRecordNotFound = QStringLiteral("Registro não encontrado");
inline const QString SInvalidBookmark = QStringLiteral("Marcador inválido");
inline const QString SCircularDataLink = QStringLiteral("Ligações de dados circulares não são permitidas");
inline const QString SParameterNotFound = QStringLiteral("Parâmetro '%s' não encontrado");
inline const QString SInvalidFilter = QStringLiteral("Filtro inválido: %s");
inline const QString SLookupInfoError =
    QStringLiteral("Informações de pesquisa do campo '%s' estão incompletas");
inline const QString SInvalidCalcType = QStringLiteral("Campo '%s' não pode ser calculado ou de pesquisa");
inline const QString SIndexNotFound = QStringLiteral("Índice '%s' não encontrado");
inline const QString SDuplicateIndexName = QStringLiteral("Nome de índice duplicado '%s'");
inline const QString SInvalidFieldSize = QStringLiteral("Tamanho de campo inválido");
inline const QString SKeyViolation = QStringLiteral("Violação de chave: %s");
inline const QString SNoActiveIndex = QStringLiteral("Nenhum índice ativo");
inline const QString SIndexExpression = QStringLiteral("Índice por expressão não suportado: '%s'");
inline const QString SIndexOutOfRange = QStringLiteral("Índice fora dos limites");
}  // namespace dbmsg

}  // namespace rtl

Q_DECLARE_METATYPE(TFieldDataError)
Q_DECLARE_METATYPE(TBlobNotFetched)

inline bool IsBlobNotFetched(const QVariant& Value) {
    return Value.metaType() == QMetaType::fromType<TBlobNotFetched>();
}
