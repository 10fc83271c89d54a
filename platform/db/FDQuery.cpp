/*
 * Runs SQL through a driver statement and serves the result as dataset records; one base class
 * does the work, and three descendants supply the text from a list of lines, a procedure name or a
 * table name. Opening goes from CommandSQL through Prepare and MarkerValues to Execute, and rows
 * then arrive in batches through InternalFetchMore, where column readers turn driver values into
 * field storage. FCommand holds the prepared statement, and FCursorTransaction is set while an
 * open cursor holds a transaction. FRows and FIds run in parallel, with FBase as the index of the
 * first row still held. The table descendant also writes records, either at once or from a change
 * log that ApplyUpdates replays.
 */
#include "platform/db/FDQuery.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/classes/StringList.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

using namespace dbdriver;
using namespace rtl::dbmsg;

namespace {

const QString BcdOverflow = QStringLiteral("BCD overflow");

// The storage of the driver's neutral value of a data type, as a field would keep it (dtUInt64:
// none, a field keeps it in 64 signed bits).
TFieldStorage NeutralStore(TFDDataType Type) {
    // InternalOpen lets a column skip conversion only when this storage equals its field's
    // storage, so a wrong entry here would put unconverted values straight into the rows.
    switch (Type) {
        case dtBoolean:
            return TFieldStorage::Bool;
        case dtSByte:
        case dtInt16:
        case dtInt32:
        case dtByte:
        case dtUInt16:
            return TFieldStorage::Int;
        case dtInt64:
        // An unsigned 32-bit value reaches 4294967295, beyond a signed 32-bit integer, so it is
        // kept in 64 bits.
        case dtUInt32:
            return TFieldStorage::Int64;
        case dtUInt64:
            return TFieldStorage::Other;
        case dtSingle:
        case dtDouble:
        case dtExtended:
            return TFieldStorage::Double;
        case dtCurrency:
            return TFieldStorage::Currency;
        case dtBCD:
        case dtFmtBCD:
            return TFieldStorage::Bcd;
        case dtDate:
        case dtTime:
        case dtDateTime:
        case dtDateTimeStamp:
            return TFieldStorage::DateTime;
        case dtByteString:
        case dtBlob:
        case dtHBlob:
            return TFieldStorage::Bytes;
        default:
            return TFieldStorage::String;
    }
}

// The field type of a data type (after the map rules), with the definition's size and precision.
TFieldType FieldTypeOfData(TFDDataType Type, const TColumnDesc& Column, Integer& Size, Integer& Precision) {
    // Both outputs are reset first, so a type that sets neither reports 0 and no value from the
    // caller's variables survives.
    Size = 0;
    Precision = 0;
    switch (Type) {
        case dtBoolean:
            return ftBoolean;
        case dtSByte:
            return ftShortint;
        case dtInt16:
            return ftSmallint;
        case dtInt32:
            return ftInteger;
        case dtInt64:
        // The field is signed: a value above the largest signed 64-bit number does not fit, and
        // TColumnReader::Read turns it into an error value.
        case dtUInt64:
            return ftLargeint;
        case dtByte:
            return ftByte;
        case dtUInt16:
            return ftWord;
        case dtUInt32:
            return ftLongWord;
        case dtSingle:
            return ftSingle;
        case dtDouble:
            return ftFloat;
        case dtExtended:
            return ftExtended;
        case dtCurrency:
            return ftCurrency;
        case dtBCD:
        case dtFmtBCD: {
            // A number from another type keeps no declared digits: a currency's are 19,4.
            const bool Money = Column.DataType == dtCurrency;
            // With dtBCD, a column declared 15,2 gives Precision 15 and Size 2 and stays ftBCD;
            // 18,6 has more than 4 decimals and becomes ftFMTBcd. A currency column mapped to BCD
            // gets 19,4 and so is ftFMTBcd as well. A negative scale is raised to 0.
            Precision = Money ? 19 : std::min<Integer>(Column.Precision, rtl::MaxFMTBcdDigits);
            Size = Money ? 4 : std::clamp<Integer>(Column.Scale, 0, rtl::MaxFMTBcdDigits);
            // Currency keeps 4 decimals and 18 digits: beyond them BCD stays exact as FMTBcd.
            return Type == dtBCD && Size <= 4 && Precision <= 18 ? ftBCD : ftFMTBcd;
        }
        case dtDate:
            return ftDate;
        case dtTime:
            return ftTime;
        case dtDateTime:
            return ftDateTime;
        case dtDateTimeStamp:
            return ftTimeStamp;
        case dtAnsiString:
            // A size of 0 or less stands for text without a length limit, which becomes a memo;
            // the same test separates strings from memos and bytes from blobs in the cases below.
            if (Column.Size <= 0) {
                return ftMemo;
            }
            Size = Column.Size;
            return Column.FixedLen ? ftFixedChar : ftString;
        case dtWideString:
            if (Column.Size <= 0) {
                return ftWideMemo;
            }
            Size = Column.Size;
            return Column.FixedLen ? ftFixedWideChar : ftWideString;
        case dtByteString:
            if (Column.Size <= 0) {
                return ftBlob;
            }
            Size = Column.Size;
            return Column.FixedLen ? ftBytes : ftVarBytes;
        case dtBlob:
            return ftBlob;
        case dtHBlob:
            return ftOraBlob;
        case dtMemo:
            return ftMemo;
        case dtHMemo:
        case dtWideHMemo:
            return ftOraClob;
        case dtGUID:
            Size = 38;
            return ftGuid;
        default:
            // A type not listed is read as text of any length, which needs no size.
            return ftWideMemo;
    }
}

// The driver's data type for a parameter or field of Type.
TFDDataType DriverDataType(TFieldType Type) {
    // Goes the other way from FieldTypeOfData but is not its exact inverse: several field types
    // share one driver type, for example ftBlob and ftGraphic both give dtBlob. An unlisted type
    // gives dtUnknown, which DriverValue treats like text when it looks for empty strings.
    switch (Type) {
        case ftString:
        case ftFixedChar:
            return dtAnsiString;
        case ftWideString:
        case ftFixedWideChar:
            return dtWideString;
        case ftSmallint:
            return dtInt16;
        case ftShortint:
            return dtSByte;
        case ftByte:
            return dtByte;
        case ftWord:
            return dtUInt16;
        case ftInteger:
        case ftAutoInc:
            return dtInt32;
        case ftLongWord:
            return dtUInt32;
        case ftLargeint:
            return dtInt64;
        case ftFloat:
            return dtDouble;
        case ftSingle:
            return dtSingle;
        case ftExtended:
            return dtExtended;
        case ftCurrency:
            return dtCurrency;
        case ftBCD:
            return dtBCD;
        case ftFMTBcd:
            return dtFmtBCD;
        case ftBoolean:
            return dtBoolean;
        case ftDate:
            return dtDate;
        case ftTime:
            return dtTime;
        case ftDateTime:
            return dtDateTime;
        case ftTimeStamp:
            return dtDateTimeStamp;
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
        case ftOraBlob:
            return dtBlob;
        case ftBytes:
        case ftVarBytes:
            return dtByteString;
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob:
            return dtMemo;
        case ftWideMemo:
            return dtWideMemo;
        case ftGuid:
            return dtGUID;
        default:
            return dtUnknown;
    }
}

// These are the text types DriverDataType can produce; character LOB fields are covered because it
// maps them to dtMemo.
bool IsTextType(TFDDataType Type) {
    return Type == dtAnsiString || Type == dtWideString || Type == dtMemo || Type == dtWideMemo;
}

// Null has two forms here, an unassigned QVariant and the null Variant of the runtime library;
// code that tests only one of them would miss the other.
bool IsNullValue(const QVariant& V) {
    return !V.isValid() || rtl::VarIsNull(V);
}

// KeySlots uses this to leave long binary and text columns out when a record has to be matched by
// its whole contents.
bool IsBlobType(TFieldType Type) {
    return rtl::FieldStorageOf(Type) == TFieldStorage::Bytes || Type == ftMemo || Type == ftWideMemo || Type == ftFmtMemo ||
           Type == ftOraClob;
}

// The driver value of a parameter: its type, its value (8-bit text as Windows-1252) and "" as
// NULL when Empty2Null.
TParamValue DriverValue(TFieldType FieldType, const QVariant& Value, bool Empty2Null) {
    TParamValue Result{DriverDataType(FieldType), Value};
    // Either form of null leaves as an unassigned QVariant, while the data type set above is kept.
    if (IsNullValue(Value)) {
        Result.Value = QVariant();
        return Result;
    }
    // Bytes are turned into text only for text types; a blob parameter keeps its bytes as they
    // are.
    if (IsTextType(Result.DataType) && Value.typeId() == QMetaType::QByteArray) {
        Result.Value = rtl::VarToStr(Value);
    }
    // Runs after the conversion above, so an empty byte array in a text parameter is also sent as
    // NULL. An untyped parameter counts as text here, while "" in a parameter of another known
    // type stays as it is.
    if (Empty2Null && (IsTextType(Result.DataType) || Result.DataType == dtUnknown) &&
        Result.Value.typeId() == QMetaType::QString && Result.Value.toString().isEmpty()) {
        Result.Value = QVariant();
    }
    return Result;
}

// Serves the parameter texts of traces. Bytes are shown by their count only, so a large blob does
// not fill the trace.
QString ValueText(const QVariant& Value) {
    if (IsNullValue(Value)) {
        return QStringLiteral("null");
    }
    if (Value.typeId() == QMetaType::QByteArray) {
        return QStringLiteral("(blob %1 bytes)").arg(Value.toByteArray().size());
    }
    return rtl::VarToStr(Value);
}

// A plain identifier goes as written (the server folds its case); anything else is quoted.
QString QuoteIdentifier(const QString& Name) {
    // Letters and digits count only below code 128 and the first character may not be a digit, so
    // "2nd" and accented names are quoted. An empty name is not plain and comes out as a pair of
    // quotes.
    bool Plain = !Name.isEmpty() && !Name.at(0).isDigit();
    for (const QChar C : Name) {
        Plain = Plain && (C.isLetterOrNumber() || C == u'_' || C == u'$') && C.unicode() < 128;
    }
    if (Plain) {
        return Name;
    }
    QString Quoted = Name;
    // A quote inside the name is doubled before the outer quotes are added: a"b becomes "a""b".
    // Without it the name would end early and the rest would be read as SQL.
    Quoted.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

// "schema.table": each part quoted as it needs.
QString QuoteObjectName(const QString& Name) {
    // Splitting comes before quoting, because quoting the whole text would make one name of it:
    // sales.Order Items becomes sales."Order Items". Blanks around each part are dropped.
    QStringList Parts = Name.trimmed().split(u'.');
    for (QString& Part : Parts) {
        Part = QuoteIdentifier(Part.trimmed());
    }
    return Parts.join(u'.');
}

// Letters of any script count as plain here, unlike in QuoteIdentifier, since this is a marker
// name and not a database name. A name with a blank is written in quoted form, :"my name".
QString MarkerOf(const QString& Name) {
    bool Plain = !Name.isEmpty();
    for (const QChar C : Name) {
        Plain = Plain && (C.isLetterOrNumber() || C == u'_');
    }
    return Plain ? QLatin1Char(':') + Name : QStringLiteral(":\"") + Name + QLatin1Char('"');
}

}  // namespace

// --- TFDDataSet --------------------------------------------------------------------------------------

struct TFDDataSet::TCommand {
    // Owned here, so resetting FCommand also destroys the driver's statement and the column
    // descriptions that Columns() refers to.
    std::unique_ptr<TDriverStatement> Statement;
    // The text as CommandSQL gave it, before its markers were replaced; Prepare compares it to
    // decide whether the statement can be used again.
    QString Text;
    // Names in the order in which the statement takes its values. A name may stand here more than
    // once, and MarkerValues then binds its value at each place.
    QStringList Markers;
    // The type of each parameter (upper-case name) at its first execution; ftUnknown until then.
    QHash<QString, TFieldType> Types;
};

// How one column's neutral value becomes its field's storage.
struct TFDDataSet::TColumnReader {
    // InternalOpen puts only the columns marked Convert into FConverting; ConvertRow does not
    // touch the others.
    enum TKind { Keep, Convert } Kind = Keep;
    TFieldStorage Target = TFieldStorage::String;
    TFieldType FieldType = ftUnknown;
    Integer Precision = 0;
    Integer Scale = 0;
    // A currency's raw value (times 10^4) must stay below it: the field's integer digits (0: any).
    Int64 CurrencyLimit = 0;
    QString FieldName;

    // A failed conversion is stored in the row as a value instead of being raised, so one bad
    // column does not stop the fetch of a whole batch. SlotParamValue raises the stored message if
    // that value is about to be written.
    QVariant Error(const QString& Message) const {
        return QVariant::fromValue(TFieldDataError{Message});
    }

    // Checks a whole number against the range of the field type, not just that of its storage:
    // 40000 fits ftWord but gives an error value for ftSmallint. Types without a case of their own
    // get the 32-bit range set first.
    QVariant IntRange(Int64 Value) const {
        Int64 Min = std::numeric_limits<Integer>::min();
        Int64 Max = std::numeric_limits<Integer>::max();
        switch (FieldType) {
            case ftSmallint:
                Min = -32768, Max = 32767;
                break;
            case ftShortint:
                Min = -128, Max = 127;
                break;
            case ftByte:
                Min = 0, Max = 255;
                break;
            case ftWord:
                Min = 0, Max = 65535;
                break;
            case ftLongWord:
                Min = 0, Max = 4294967295LL;
                break;
            case ftLargeint:
                // Returned before the range test, because each Int64 fits the field.
                return QVariant::fromValue(static_cast<qint64>(Value));
            default:
                break;
        }
        if (Value < Min || Value > Max) {
            return Error(rtl::Format(SFieldRangeError, QVariantList{QString::number(Value), FieldName,
                                                                    QString::number(Min), QString::number(Max)}));
        }
        // The stored type has to follow the field's storage and not the size of the number, so a
        // small ftLongWord value is still kept as 64 bits.
        if (Target == TFieldStorage::Int64) {
            return QVariant::fromValue(static_cast<qint64>(Value));
        }
        return QVariant(static_cast<int>(Value));
    }

    // The exact number checked against the field's digits.
    QVariant FromBcd(const TBcd& Value) const {
        // For a Currency field the number is converted first and then tested by CurrencyRange. For
        // a BCD field it is normalized to Precision and Scale, or kept as it came when Precision
        // is 0. An overflow ends as an error value in the row.
        try {
            if (Target == TFieldStorage::Currency) {
                return CurrencyRange(rtl::BcdToCurr(Value));
            }
            if (Precision > 0) {
                return QVariant::fromValue(rtl::NormalizeBcd(Value, Precision, Scale));
            }
            return QVariant::fromValue(Value);
        } catch (const EBcdOverflowException&) {
            return Error(BcdOverflow);
        }
    }

    // The Currency checked against the field's digits.
    QVariant CurrencyRange(const Currency& Value) const {
        // For a column declared 10,2 the limit is 10^12 raw units, that is 100000000.0000, so
        // eight integer digits pass and a ninth gives the overflow error. The limit itself is
        // already out of range on both sides.
        if (CurrencyLimit > 0 && (Value.Raw() >= CurrencyLimit || Value.Raw() <= -CurrencyLimit)) {
            return Error(BcdOverflow);
        }
        return QVariant::fromValue(Value);
    }

    // Read written over V itself where the driver's value needs no new Variant: a Currency that
    // fits the field, a TBcd that only needs the field's digits.
    void ReadInto(QVariant& V) const {
        // The usual case for money columns: AskFetchTypes had the driver deliver Currency, so a
        // value within the limit stays where it is. One beyond the limit falls through to Read,
        // which builds the error value.
        if (const Currency* C = Target == TFieldStorage::Currency ? rtl::VarPeek<Currency>(V) : nullptr) {
            if (CurrencyLimit == 0 || (C->Raw() < CurrencyLimit && C->Raw() > -CurrencyLimit)) {
                return;
            }
        }
        if (const TBcd* Stored = Target == TFieldStorage::Bcd && Precision > 0 ? rtl::VarPeek<TBcd>(V) : nullptr) {
            try {
                // The result is computed before V is touched, so a failed normalization leaves the
                // old number for Read below. QVariant::data() detaches a shared value, so other
                // copies of V are not changed by the assignment.
                const TBcd B = rtl::NormalizeBcd(*Stored, Precision, Scale);
                *static_cast<TBcd*>(V.data()) = B;
                return;
            } catch (const Exception&) {
                // Read gives the error value.
            }
        }
        V = Read(V);
    }

    // Converts one value that is not null; ConvertRow filters nulls out before. A runtime library
    // exception raised on the way is caught below and becomes an error value holding its message.
    QVariant Read(const QVariant& V) const {
        try {
            switch (Target) {
                case TFieldStorage::Int:
                case TFieldStorage::Int64:
                    if (V.metaType() == QMetaType::fromType<TBcd>()) {
                        return IntRange(rtl::BcdToInt64(V.value<TBcd>()));
                    }
                    // Tested while the number is still unsigned, because a signed 64-bit value
                    // cannot hold it: 9223372036854775808 gives the range error here.
                    if (V.typeId() == QMetaType::ULongLong && V.toULongLong() > quint64(INT64_MAX)) {
                        return Error(rtl::Format(SFieldRangeError, QVariantList{V.toString(), FieldName, QStringLiteral("0"),
                                                                                QString::number(INT64_MAX)}));
                    }
                    return IntRange(rtl::VarToInt64(V));
                case TFieldStorage::Double:
                    if (V.metaType() == QMetaType::fromType<TBcd>()) {
                        return rtl::BcdToDouble(V.value<TBcd>());
                    }
                    return rtl::VarToDouble(V);
                case TFieldStorage::Currency:
                case TFieldStorage::Bcd: {
                    const QMetaType Type = V.metaType();
                    if (Type == QMetaType::fromType<TBcd>()) {
                        return FromBcd(*static_cast<const TBcd*>(V.constData()));
                    }
                    if (Type == QMetaType::fromType<Currency>()) {
                        // A Currency that already has the target type needs only its limit
                        // checked; for a BCD field it goes through TBcd, where the declared digits
                        // are applied.
                        if (Target == TFieldStorage::Currency) {
                            return CurrencyRange(*static_cast<const Currency*>(V.constData()));
                        }
                        return FromBcd(rtl::CurrToBcd(*static_cast<const Currency*>(V.constData())));
                    }
                    if (V.typeId() == QMetaType::Double) {
                        return FromBcd(rtl::DoubleToBcd(V.toDouble()));
                    }
                    return FromBcd(rtl::IntegerToBcd(rtl::VarToInt64(V)));
                }
                case TFieldStorage::DateTime: {
                    const double D = rtl::VarToDateTime(V).Value;
                    // The whole part of a date value counts days and the fraction is the time of
                    // day. Of 45000.75 a date field keeps 45000 and a time field 0.75.
                    if (FieldType == ftDate) {
                        return QVariant::fromValue(TDateTime(std::trunc(D)));
                    }
                    if (FieldType == ftTime) {
                        // The absolute value is needed before day 0: -1.25 has the fraction -0.25,
                        // which stands for the time 0.25.
                        return QVariant::fromValue(TDateTime(std::fabs(D - std::trunc(D))));
                    }
                    return QVariant::fromValue(TDateTime(D));
                }
                case TFieldStorage::Bool:
                    return rtl::VarToBool(V);
                case TFieldStorage::Bytes:
                    // Text that lands in a binary field is stored as its UTF-8 bytes.
                    if (V.typeId() == QMetaType::QString) {
                        return V.toString().toUtf8();
                    }
                    return V.toByteArray();
                case TFieldStorage::String:
                    return rtl::VarToStr(V);
                case TFieldStorage::Other:
                    return V;
            }
        } catch (const Exception& E) {
            return Error(E.Message());
        }
        return V;
    }
};

TARNEX_IMPLEMENT_CLASS(TFDParams) {}

TARNEX_IMPLEMENT_CLASS(TFDDataSet) {
    P.Component("Connection", &TFDDataSet::Connection, &TFDDataSet::SetConnection);
    P.Component("Transaction", &TFDDataSet::Transaction, &TFDDataSet::SetTransaction);
    P.Component("UpdateTransaction", &TFDDataSet::UpdateTransaction, &TFDDataSet::SetUpdateTransaction);
    // Registered with a getter only: the options object belongs to the dataset and is edited in
    // place.
    P.Object("FetchOptions", &TFDDataSet::FetchOptions);
    P.Collection("Params", &TFDDataSet::Params);
}

TFDDataSet::TFDDataSet(TComponent* AOwner)
    : TDataSet(AOwner),
      FFetchOptions(std::make_unique<TFDFetchOptions>()),
      FParams(std::make_unique<TFDParams>(this)) {}

// No exception may leave a destructor, so a failing close is swallowed. The order matters: the
// cursor is closed while the statement exists, and the statement goes before the link to the
// connection whose driver made it.
TFDDataSet::~TFDDataSet() {
    try {
        CloseForDestroy();
    } catch (const Exception&) {
        // Going away: an automatic commit that failed leaves the transaction to its owner.
    }
    FCommand.reset();
    if (FCursorTransaction != nullptr) {
        FCursorTransaction->RemoveCursor(this);
        FCursorTransaction = nullptr;
    }
    // The pointer is copied first, because SetReference clears FConnection before the old
    // connection is told that this client has gone.
    if (TFDConnection* Old = FConnection) {
        SetReference(FConnection, static_cast<TFDConnection*>(nullptr));
        Old->UnRegisterClient(this);
    }
}

// The single entry to the connection for code that cannot work without one; it raises
// ConnectionNotDefined instead of handing back null.
TFDConnection& TFDDataSet::CheckConnection() const {
    if (FConnection == nullptr) {
        throw EFDException::Layer(QString(), fdcode::ConnectionNotDefined,
                                  QStringLiteral("Conexão não definida para %1").arg(Name()));
    }
    return *FConnection;
}

// Assigning the same connection changes nothing, so an open dataset stays open. Any other value
// closes it and drops the statement first, since that statement was created by the old
// connection's driver.
void TFDDataSet::SetConnection(TFDConnection* Value) {
    if (Value == FConnection) {
        return;
    }
    Close();
    ReleaseStatement();
    if (TFDConnection* Old = FConnection) {
        SetReference(FConnection, static_cast<TFDConnection*>(nullptr));
        Old->UnRegisterClient(this);
    }
    SetReference(FConnection, Value);
    // Without a connection the fetch options lose their parent, so they do not go on pointing at
    // options of the old connection.
    FFetchOptions->SetParent(Value != nullptr ? Value->FetchOptions() : nullptr);
    if (Value != nullptr) {
        Value->RegisterClient(this);
    }
}

// The open cursor runs in the old transaction and has to be closed before the switch. The prepared
// statement is kept; the next Execute picks the transaction again through CommandTransaction.
void TFDDataSet::SetTransaction(TFDTransaction* Value) {
    if (Value != FTransaction) {
        Close();
        SetReference(FTransaction, Value);
    }
}

// Needs no close, unlike SetTransaction: this transaction is looked up anew for each write and
// does not carry the cursor.
void TFDDataSet::SetUpdateTransaction(TFDTransaction* Value) {
    SetReference(FUpdateTransaction, Value);
}

// Used for reading and for running commands: the dataset's own transaction, or else the
// connection's default one, which requires a connection.
TFDTransaction& TFDDataSet::CommandTransaction() const {
    return FTransaction != nullptr ? *FTransaction : *CheckConnection().DefaultTransaction();
}

// Picks the transaction for changes in a fixed order: the dataset's update transaction, then the
// connection's, then the one used for reading. With neither update transaction set, reads and
// writes share one.
TFDTransaction& TFDDataSet::WriteTransaction() const {
    if (FUpdateTransaction != nullptr) {
        return *FUpdateTransaction;
    }
    if (TFDTransaction* Connections = CheckConnection().UpdateTransaction()) {
        return *Connections;
    }
    return CommandTransaction();
}

// Runs when a linked component is being destroyed, so the pointers are just cleared and the usual
// setters, which would close and unregister, are bypassed. The same transaction may stand in
// several of the fields, so each is tested on its own.
void TFDDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FConnection) {
        FConnection = nullptr;
        // The statement cannot outlive the driver connection it came from.
        FCommand.reset();
        FFetchOptions->SetParent(nullptr);
    }
    if (AComponent == FTransaction) {
        FTransaction = nullptr;
    }
    if (AComponent == FUpdateTransaction) {
        FUpdateTransaction = nullptr;
    }
    if (AComponent == FCursorTransaction) {
        FCursorTransaction = nullptr;
    }
}

// Lets go of a transaction, or of the whole connection when ConnectionGone is true. If only the
// transaction goes, the prepared statement stays usable for a later open.
void TFDDataSet::Detach(bool ConnectionGone) {
    try {
        Close();
    } catch (const Exception&) {
        // The connection or transaction is going: the cursor ends with it.
    }
    // Reached with a cursor transaction still set if Close raised before CursorEnded ran; the
    // dataset then has to leave that transaction's list here.
    if (FCursorTransaction != nullptr) {
        FCursorTransaction->RemoveCursor(this);
        FCursorTransaction = nullptr;
    }
    if (ConnectionGone) {
        FCommand.reset();
        SetReference(FConnection, static_cast<TFDConnection*>(nullptr));
        FFetchOptions->SetParent(nullptr);
    }
}

// --- Command ---------------------------------------------------------------------------------------

const std::vector<TColumnDesc>& TFDDataSet::Columns() const {
    // Gives callers a valid reference to return when nothing is prepared. A reference to real
    // descriptions lasts only until FCommand is reset, so it must not be kept across Prepare or
    // CommandChanged.
    static const std::vector<TColumnDesc> None;
    return FCommand != nullptr ? FCommand->Statement->Columns() : None;
}

bool TFDDataSet::Prepared() const {
    return FCommand != nullptr && FCommand->Statement->Prepared();
}

void TFDDataSet::SetPrepared(bool Value) {
    Value ? Prepare() : Unprepare();
}

// Builds the driver statement for the current CommandSQL text. Its result is reused for as long as
// the text stays the same, which makes calling it before each execution cheap.
void TFDDataSet::Prepare() {
    TFDConnection& Connection = CheckConnection();
    const QString Text = CommandSQL();
    // The text itself is compared, since a descendant can produce another one without calling
    // CommandChanged; TFDStoredProc does so between opening and executing.
    if (Prepared() && FCommand->Text == Text) {
        return;
    }
    ReleaseStatement();
    // Splits the text into SQL in the driver's form and the list of marker names that MarkerValues
    // later resolves.
    const rtl::TSQLParamMarkers Markers = rtl::ParseSQLMarkers(Text, true);
    TDriverConnection& Driver = Connection.DriverConnection();
    auto Command = std::make_unique<TCommand>();
    Command->Statement = FDCall([&] { return Driver.NewStatement(); });
    TFDTransaction& Transaction = CommandTransaction();
    FDCall([&] {
        // Preparing does not start a transaction: one is passed only if it is already active.
        Command->Statement->Prepare(Markers.SQL, Transaction.Active() ? Transaction.FDriver.get() : nullptr);
    });
    Command->Text = Text;
    Command->Markers = Markers.Names;
    for (const QString& Name : Markers.Names) {
        // Each new statement starts with open types, so preparing again is what permits a
        // parameter to change its type.
        Command->Types.insert(Name.toUpper(), ftUnknown);
    }
    // Assigned last: if creating or preparing the statement raises, FCommand stays null and
    // Prepared() reports false.
    FCommand = std::move(Command);
}

void TFDDataSet::Unprepare() {
    Close();
    ReleaseStatement();
}

// The cursor is ended first, because CursorEnded still traces the text held in FCommand.
void TFDDataSet::ReleaseStatement() {
    if (FCursorTransaction != nullptr) {
        CursorEnded();
    }
    FCommand.reset();
}

// To be called when something that shapes the SQL text changes. It closes the dataset and drops
// the statement but prepares nothing; that waits for the next Prepare.
void TFDDataSet::CommandChanged() {
    Close();
    ReleaseStatement();
}

// Tells where a marker's value comes from. TFDTable answers from its range parameters instead of
// Params.
const TParam* TFDDataSet::MarkerParam(const QString& Name) const {
    return FParams->FindParam(Name);
}

// Called by Execute with the first row of a command that was run without opening the dataset;
// TFDStoredProc takes its output parameters from it.
void TFDDataSet::CommandRowFetched(const TRecordValues&) {}

// Builds one value per marker, in marker order, and needs FCommand to be set. A name without a
// parameter raises before anything is sent to the server.
std::vector<TParamValue> TFDDataSet::MarkerValues() {
    const bool Empty2Null = CheckConnection().FormatOptions()->StrsEmpty2Null;
    std::vector<TParamValue> Values;
    Values.reserve(static_cast<size_t>(FCommand->Markers.size()));
    for (const QString& Name : FCommand->Markers) {
        const TParam* Param = MarkerParam(Name);
        if (Param == nullptr) {
            rtl::DatabaseErrorFmt(SParameterNotFound, {Name}, this);
        }
        const TFieldType Now = Param->DataType();
        // Keyed by the upper-case name, so :id and :ID share one recorded type.
        TFieldType& Before = FCommand->Types[Name.toUpper()];
        // The first known type is recorded and later executions must match it: a parameter run as
        // ftInteger and then set to ftString raises ParamTypeChanged. ftUnknown neither records a
        // type nor conflicts with one.
        if (Now != ftUnknown) {
            if (Before == ftUnknown) {
                Before = Now;
            } else if (Before != Now) {
                throw EFDException::Layer(
                    FConnection->ActualDriverID(), fdcode::ParamTypeChanged,
                    QStringLiteral("Param [%1] type changed from [%2] to [%3]. Query must be reprepared.")
                        .arg(Param->Name(), rtl::FieldTypeName(Before), rtl::FieldTypeName(Now)));
            }
        }
        Values.push_back(DriverValue(Now, Param->Value(), Empty2Null));
    }
    return Values;
}

// Lists the current parameter values for a trace, a repeated marker once. Values of names that
// IsSecretName accepts are masked, and a marker without a parameter shows "?".
QString TFDDataSet::ParamText() const {
    if (FCommand == nullptr) {
        return QString();
    }
    QStringList Items;
    QStringList Seen;
    for (const QString& Name : FCommand->Markers) {
        if (Seen.contains(Name, Qt::CaseInsensitive)) {
            continue;
        }
        Seen.append(Name);
        const TParam* Param = MarkerParam(Name);
        const QString Text = Param == nullptr ? QStringLiteral("?")
                             : fdtrace::IsSecretName(Name) ? QStringLiteral("****")
                                                            : ValueText(Param->Value());
        Items.append(Name + QLatin1Char('=') + Text);
    }
    return Items.join(QStringLiteral(", "));
}

// Runs the command and either leaves its cursor open for fetching or finishes it at once. After
// Acquire the transaction is let go through StatementDone, unless an open cursor takes it over
// with AddCursor; CursorEnded then releases it. A new way out of this method must keep that
// balance.
Int64 TFDDataSet::Execute(bool OpenCursorWanted) {
    Prepare();
    TFDConnection& Connection = *FConnection;
    // Collected before Acquire, so a missing or retyped parameter raises while no transaction has
    // been taken.
    std::vector<TParamValue> Values = MarkerValues();
    TFDTransaction& Transaction = CommandTransaction();
    TDriverTransaction& Running = Transaction.Acquire();
    TExecuteOptions Options;
    // FBlockReadSize, when set, overrides the fetch options, here and in InternalFetchMore.
    Options.RowsetSize = FBlockReadSize > 0 ? FBlockReadSize : FFetchOptions->RowsetSize();
    // Reading everything ahead makes sense only when the rows are kept, so a forward-only dataset
    // does not ask for it even in fmAll mode.
    Options.FetchAll = OpenCursorWanted && FFetchOptions->Mode() == fmAll && !FFetchOptions->Unidirectional();
    TDriverStatement& Statement = *FCommand->Statement;
    Int64 Rows = 0;
    try {
        Rows = FDCall([&] { return Statement.Execute(Running, Values, Options); });
    } catch (const Exception& E) {
        if (Connection.Tracing()) {
            Connection.Trace({TFDTraceKind::Error, FCommand->Text, E.Message(), -1, false});
        }
        Transaction.StatementDone(true);
        throw;
    }
    if (Connection.Tracing()) {
        // The row count of an opening is not known yet and is traced as -1; CursorEnded traces the
        // number actually fetched.
        Connection.Trace({OpenCursorWanted ? TFDTraceKind::Open : TFDTraceKind::Execute, FCommand->Text,
                          ParamText(), OpenCursorWanted ? -1 : Rows, false});
    }
    if (OpenCursorWanted) {
        // A command without result columns cannot be opened. It has already run by now, so the
        // transaction is told that it ended without failure before the exception goes out.
        if (Statement.Columns().empty()) {
            Transaction.StatementDone(false);
            throw EFDException::Layer(Connection.ActualDriverID(), fdcode::NoResultSet,
                                      QStringLiteral("O comando não retorna registros: ") + FCommand->Text);
        }
        if (Statement.CursorOpen()) {
            FCursorTransaction = &Transaction;
            Transaction.AddCursor(this);
        } else {
            // No rows at all: the cursor is over already.
            Transaction.StatementDone(false);
        }
        return 0;
    }
    // A command may return rows even when no dataset was asked for. Only the first is read, then
    // the cursor is closed. CommandRowFetched runs inside the try block, so a failure there also
    // reports the statement as failed.
    if (Statement.CursorOpen()) {
        try {
            std::vector<TRecordValues> First;
            FDCall([&] {
                Statement.Fetch(First, 1);
                Statement.CloseCursor();
            });
            if (!First.empty()) {
                CommandRowFetched(First.front());
            }
        } catch (const Exception&) {
            Transaction.StatementDone(true);
            throw;
        }
    }
    Transaction.StatementDone(false);
    return Rows;
}

Int64 TFDDataSet::ExecuteCommand() {
    return Execute(false);
}

// Marks the cursor as over and gives its transaction back. The member is cleared before
// RemoveCursor is called, so whatever that call triggers already sees no pending cursor.
void TFDDataSet::CursorEnded() {
    TFDTransaction* Transaction = FCursorTransaction;
    FCursorTransaction = nullptr;
    if (FConnection != nullptr && FConnection->Tracing() && FCommand != nullptr) {
        FConnection->Trace({TFDTraceKind::Fetched, FCommand->Text, QString(), FRowsFetched, false});
    }
    if (Transaction != nullptr) {
        Transaction->RemoveCursor(this);
    }
}

bool TFDDataSet::CursorPending() const {
    return FCursorTransaction != nullptr;
}

// Reads on until more than Rows records are held or the cursor is over, and returns true in the
// second case. With Rows 100 and batches of 50 a long result stops at 150 records; a result of
// exactly 100 gets one more fetch if its cursor is still open then.
bool TFDDataSet::FetchWithin(Integer Rows) {
    CheckActive();
    CheckBiDirectional();
    while (CursorPending() && InternalRecordCount() <= Rows && InternalFetchMore()) {
    }
    return !CursorPending();
}

void TFDDataSet::ContinueForwardOnly() {
    CheckActive();
    ContinueUniDirectional();
}

// A cursor does not survive its transaction. A dataset that keeps its rows reads the rest now and
// stays open, while a forward-only one has nowhere to keep them and closes.
void TFDDataSet::TransactionEnding() {
    if (IsUniDirectional()) {
        Close();
    } else {
        FetchAll();
    }
}

// Does nothing on a closed dataset. The loop ends when the cursor is over or a batch brings no
// rows.
void TFDDataSet::FetchAll() {
    if (!Active()) {
        return;
    }
    while (InternalFetchMore()) {
    }
}

// Runs one write in the write transaction with a statement of its own, so the dataset's prepared
// statement and open cursor are left alone. It returns the number of rows affected, or of rows
// returned when the SQL gives a result.
Int64 TFDDataSet::ExecuteWrite(const QString& SQL, const std::vector<std::pair<QString, TParamValue>>& Values,
                               std::vector<TRecordValues>* Rows) {
    TFDConnection& Connection = CheckConnection();
    const rtl::TSQLParamMarkers Markers = rtl::ParseSQLMarkers(SQL, true);
    std::vector<TParamValue> Bound;
    for (const QString& Name : Markers.Names) {
        // Names must match exactly, letter case included, and entries the SQL does not mention
        // stay unbound. EmptyDataSet relies on that when range parameters are left over from a
        // cancelled range.
        const auto It = std::find_if(Values.begin(), Values.end(), [&](const auto& V) { return V.first == Name; });
        Bound.push_back(It != Values.end() ? It->second : TParamValue{});
    }
    TFDTransaction& Transaction = WriteTransaction();
    TDriverTransaction& Running = Transaction.Acquire();
    Int64 Affected = 0;
    try {
        // The statement lives only inside this block, so it is destroyed before StatementDone
        // reports its end to the transaction.
        FDCall([&] {
            std::unique_ptr<TDriverStatement> Statement = Connection.DriverConnection().NewStatement();
            Statement->Prepare(Markers.SQL, &Running);
            Affected = Statement->Execute(Running, Bound);
            if (Statement->CursorOpen()) {
                std::vector<TRecordValues> Returned;
                // The result is read to its end even when the caller passes no Rows, because its
                // size replaces the driver's count. WriteRecord then finds 1 for an insert that
                // returned its one row.
                while (Statement->Fetch(Returned, 50) > 0) {
                }
                Affected = static_cast<Int64>(Returned.size());
                if (Rows != nullptr) {
                    *Rows = std::move(Returned);
                }
            }
        });
    } catch (const Exception& E) {
        if (Connection.Tracing()) {
            Connection.Trace({TFDTraceKind::Error, SQL, E.Message(), -1, false});
        }
        Transaction.StatementDone(true);
        throw;
    }
    Transaction.StatementDone(false);
    if (Connection.Tracing()) {
        QStringList Texts;
        for (const auto& [Name, Value] : Values) {
            Texts.append(Name + QLatin1Char('=') +
                         (fdtrace::IsSecretName(Name) ? QStringLiteral("****") : ValueText(Value.Value)));
        }
        Connection.Trace({TFDTraceKind::Execute, SQL, Texts.join(QStringLiteral(", ")), Affected, false});
    }
    return Affected;
}

// Uses the field's type, which map rules may have changed, rather than the column's. A value that
// could not be read raises its stored message here, so the error marker is not sent as data.
TParamValue TFDDataSet::SlotParamValue(Integer Slot, const QVariant& Value) const {
    if (Value.metaType() == QMetaType::fromType<TFieldDataError>()) {
        throw EDatabaseError(Value.value<TFieldDataError>().Message);
    }
    return DriverValue(FieldDefs()->Items(Slot)->DataType(), Value, CheckConnection().FormatOptions()->StrsEmpty2Null);
}

// --- Fields ----------------------------------------------------------------------------------------

TFieldType TFDDataSet::FieldTypeOf(const TColumnDesc& Column, Integer& Size, Integer& Precision) const {
    // The connection's map rules may replace the driver's type first; the field type, size and
    // precision then follow from the mapped type.
    const TFDDataType Type =
        CheckConnection().FormatOptions()->MapRules()->Map(Column.Name, Column.DataType, Column.Precision, Column.Scale);
    return FieldTypeOfData(Type, Column, Size, Precision);
}

// Creates one definition per result column in column order. Later code uses that shared position
// as the slot number in rows, readers and descriptions alike, so no column may be skipped here.
void TFDDataSet::InternalInitFieldDefs() {
    if (!Prepared()) {
        Prepare();
    }
    FieldDefs()->Clear();
    QStringList Names;
    for (const TColumnDesc& Column : Columns()) {
        Integer Size = 0;
        Integer Precision = 0;
        const TFieldType Type = FieldTypeOf(Column, Size, Precision);
        QString Name = Column.Name.isEmpty() ? QStringLiteral("COLUMN") : Column.Name;
        // Field names must differ without regard to case: columns ID, id and ID become ID, id_1
        // and ID_2.
        for (Integer N = 1; Names.contains(Name, Qt::CaseInsensitive); ++N) {
            Name = Column.Name + QLatin1Char('_') + QString::number(N);
        }
        Names.append(Name);
        TFieldDef* Def = FieldDefs()->Add(Name, Type, Size, false);
        Def->SetPrecision(Precision);
        TFieldAttributes Attributes;
        // A value is required only for a column that belongs to a table, can be written and
        // refuses nulls; an expression column has no origin and is left out.
        if (!Column.Nullable && !Column.ReadOnly && !Column.OriginColumn.isEmpty()) {
            Attributes.Include(faRequired);
        }
        if (Column.ReadOnly) {
            Attributes.Include(faReadonly);
        }
        if (Column.FixedLen) {
            Attributes.Include(faFixed);
        }
        Def->SetAttributes(Attributes);
    }
}

void TFDDataSet::CreateFields() {
    TDataSet::CreateFields();
    const std::vector<TColumnDesc>& Described = Columns();
    // Definitions and columns are matched by position, and the smaller count bounds the loop in
    // case the definitions do not follow the current statement.
    const Integer N = std::min<Integer>(FieldDefs()->Count(), static_cast<Integer>(Described.size()));
    for (Integer I = 0; I < N; ++I) {
        const TColumnDesc& Column = Described[static_cast<size_t>(I)];
        TField* Field = FindField(FieldDefs()->Items(I)->Name());
        // A definition need not have a field of its name, so a missing one is skipped.
        if (Field == nullptr) {
            continue;
        }
        // An origin that is already set on the field is kept.
        if (!Column.OriginTable.isEmpty() && Field->Origin().isEmpty()) {
            Field->SetOrigin(Column.OriginTable + QLatin1Char('.') + Column.OriginColumn);
        }
        if (Column.InKey) {
            // The key flag is added to a copy of the existing flags and written back, so the other
            // flags are preserved.
            TProviderFlags Flags = Field->ProviderFlags();
            Flags.Include(pfInKey);
            Field->SetProviderFlags(Flags);
        }
    }
}

void TFDDataSet::AskFetchTypes() {
    if (FCommand == nullptr) {
        return;
    }
    // Exact numbers kept as Currency come so from the driver.
    const std::vector<TColumnDesc>& Described = Columns();
    // One entry per column that has a reader; dtUnknown makes no request for that column. A BCD
    // column held in a Currency field asks for dtCurrency, which ReadInto can then leave in place.
    std::vector<TFDDataType> Types(std::min(Described.size(), FReaders.size()), dtUnknown);
    for (size_t I = 0; I < Types.size(); ++I) {
        const TFDDataType Type = Described[I].DataType;
        if (FReaders[I].Target == TFieldStorage::Currency && (Type == dtBCD || Type == dtFmtBCD)) {
            Types[I] = dtCurrency;
        }
    }
    FCommand->Statement->SetFetchTypes(std::move(Types));
}

// Brings one driver row to field storage in place. Rows must pass here once before fields read
// them; WriteRecord does it too for rows that a RETURNING clause gives back.
void TFDDataSet::ConvertRow(TRecordValues& Row) const {
    for (const size_t I : FConverting) {
        // Unassigned (a null) needs no reading.
        if (I < Row.size() && Row[I].data_ptr().typeInterface() != nullptr) {
            FReaders[I].ReadInto(Row[I]);
        }
    }
}

// --- Record interface ------------------------------------------------------------------------------

void TFDDataSet::OpenCursor(bool InfoQuery) {
    // Only the field definitions are wanted: the statement is prepared for its column descriptions
    // but not executed.
    if (InfoQuery) {
        Prepare();
        InternalInitFieldDefs();
        return;
    }
    CheckConnection();
    SetUniDirectional(FFetchOptions->Unidirectional());
    Execute(true);
    // The definitions are marked as out of date, because the statement just run may describe other
    // columns than the last one.
    FieldDefs()->SetUpdated(false);
    TDataSet::OpenCursor(false);
}

// Clears what the last opening left and builds one reader per field definition. Any fetch has to
// come after this, since InternalFetchMore converts rows with these readers.
void TFDDataSet::InternalOpen() {
    FRows.clear();
    FIds.clear();
    FBase = 0;
    FNextId = 0;
    // Ids are handed out from 0 upwards, so they equal the record index until a row is inserted or
    // deleted. InternalIndexOfId relies on this flag to skip its search.
    FIdsInOrder = true;
    FRowsFetched = 0;
    FRowsAffected = 0;
    FReaders.clear();
    FConverting.clear();
    const std::vector<TColumnDesc>& Described = Columns();
    for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
        const TFieldDef* Def = FieldDefs()->Items(I);
        TColumnReader Reader;
        Reader.FieldType = Def->DataType();
        Reader.Target = rtl::FieldStorageOf(Def->DataType());
        Reader.Precision = Def->Precision();
        // For exact numbers the definition's size holds the count of decimals.
        Reader.Scale = Def->Size();
        Reader.FieldName = Def->Name();
        // The exponent is the count of integer digits plus the 4 decimals of Currency: 10,2 gives
        // 12 and a limit of 10^12. 10^18 is the last power of ten an Int64 holds, so from 19 on no
        // limit is set.
        if (Reader.Target == TFieldStorage::Currency && Reader.Precision > 0 && Reader.Precision - Reader.Scale + 4 < 19) {
            Reader.CurrencyLimit = 1;
            for (Integer D = 0; D < Reader.Precision - Reader.Scale + 4; ++D) {
                Reader.CurrencyLimit *= 10;
            }
        }
        if (static_cast<size_t>(I) < Described.size()) {
            const TColumnDesc& Column = Described[static_cast<size_t>(I)];
            Integer Size = 0;
            Integer Precision = 0;
            // False when a map rule gave the field another type than the column would have by
            // itself; the driver's value then needs converting.
            const bool Unmapped = FieldTypeOfData(Column.DataType, Column, Size, Precision) == Def->DataType();
            const bool Exact = Reader.Target == TFieldStorage::Currency || Reader.Target == TFieldStorage::Bcd;
            // Exact numbers are converted even when the storage matches, because their digits must
            // be checked against the declaration. A dtUInt64 column is converted too, since its
            // neutral storage never equals that of its field.
            Reader.Kind = Unmapped && !Exact && NeutralStore(Column.DataType) == Reader.Target ? TColumnReader::Keep
                                                                                              : TColumnReader::Convert;
        } else {
            Reader.Kind = TColumnReader::Convert;
        }
        if (Reader.Kind == TColumnReader::Convert) {
            FConverting.push_back(FReaders.size());
        }
        FReaders.push_back(std::move(Reader));
    }
    // Follows the loop because it reads the finished readers, and precedes the first fetch so that
    // the driver delivers the requested types from the start.
    AskFetchTypes();
    FCursorActive = true;
    if (FFetchOptions->Mode() == fmAll && !IsUniDirectional()) {
        while (InternalFetchMore()) {
        }
    }
}

void TFDDataSet::InternalClose() {
    FCursorActive = false;
    // Errors from the driver are swallowed: the rows and readers below must be cleared whether or
    // not the server took the close.
    if (FCommand != nullptr && FCommand->Statement->CursorOpen()) {
        try {
            FDCall([&] { FCommand->Statement->CloseCursor(); });
        } catch (const Exception&) {
            // The cursor is given up either way.
        }
    }
    FRows.clear();
    FIds.clear();
    FReaders.clear();
    FConverting.clear();
    FBase = 0;
    // Comes last so that the driver's cursor is closed before the transaction is released.
    // FRowsFetched is not reset here, and the trace in CursorEnded still reports it.
    if (FCursorTransaction != nullptr) {
        CursorEnded();
    }
}

// Appends the next batch and returns whether it held any rows. FRows and FIds must have the same
// length on leaving, including after a failure.
bool TFDDataSet::InternalFetchMore() {
    if (FCursorTransaction == nullptr || FCommand == nullptr || !FCommand->Statement->CursorOpen()) {
        return false;
    }
    size_t Before = FRows.size();
    if (IsUniDirectional()) {
        // Only the current row stays (the base may still read it); the rows before it go to the
        // end, for the fetch to write the next ones over them.
        const Integer Keep = CurrentIndex() >= FBase ? CurrentIndex() - FBase : 0;
        const Integer Drop = std::min<Integer>(Keep, static_cast<Integer>(FRows.size()));
        std::rotate(FRows.begin(), FRows.begin() + Drop, FRows.end());
        FIds.erase(FIds.begin(), FIds.begin() + Drop);
        FBase += Drop;
        Before = FRows.size() - static_cast<size_t>(Drop);
    }
    const Integer Wanted = FBlockReadSize > 0 ? FBlockReadSize : FFetchOptions->RowsetSize();
    TDriverStatement& Statement = *FCommand->Statement;
    Integer Fetched = 0;
    try {
        Fetched = FDCall([&] { return Statement.FetchInto(FRows, Before, Wanted); });
    } catch (const Exception&) {
        // Cuts off rows that were partly written and the old ones that the rotation left at the
        // end, so FRows matches FIds again.
        FRows.resize(Before);
        // A failure may also have ended the cursor; its transaction is then released now, since no
        // later fetch would do it.
        if (!Statement.CursorOpen()) {
            CursorEnded();
        }
        throw;
    }
    for (size_t I = Before; I < FRows.size(); ++I) {
        ConvertRow(FRows[I]);
        // Ids go on counting across batches and are not reused within one opening, so a logged
        // change still finds its record after others are deleted.
        FIds.push_back(FNextId++);
    }
    FRowsFetched += Fetched;
    // Follows the count above, so that the trace of the ended cursor includes this last batch.
    if (!Statement.CursorOpen()) {
        CursorEnded();
    }
    // Last, so that the rows are kept whole when a descendant raises.
    for (size_t I = Before; I < FRows.size(); ++I) {
        RowFetched(FRows[I]);
    }
    return Fetched > 0;
}

// Executes the statement again with the current parameter values and keeps the fields and readers
// as they are. FBase needs no reset, because only forward-only datasets move it and those are
// refused at the start.
void TFDDataSet::InternalRefresh() {
    CheckBiDirectional();
    if (FCommand != nullptr && FCommand->Statement->CursorOpen()) {
        FDCall([&] { FCommand->Statement->CloseCursor(); });
    }
    if (FCursorTransaction != nullptr) {
        CursorEnded();
    }
    FRows.clear();
    FIds.clear();
    FNextId = 0;
    FIdsInOrder = true;
    FRowsFetched = 0;
    Execute(true);
    // Repeated because Execute may have prepared a new statement, which has not been given the
    // wanted types.
    AskFetchTypes();
    if (FFetchOptions->Mode() == fmAll) {
        while (InternalFetchMore()) {
        }
    }
}

Integer TFDDataSet::InternalRecordCount() const {
    // Rows that a forward-only read has dropped are counted too, so indexes keep rising and do not
    // start over with each batch.
    return FBase + static_cast<Integer>(FRows.size());
}

const TRecordValues& TFDDataSet::InternalGetRecord(Integer Index) const {
    // Rows before FBase are no longer held; going back to one in a forward-only dataset raises
    // instead of reading a wrong row.
    if (Index < FBase) {
        rtl::DatabaseError(SDataSetUnidirectional, this);
    }
    return FRows[static_cast<size_t>(Index - FBase)];
}

Int64 TFDDataSet::InternalRecordId(Integer Index) const {
    if (Index < FBase) {
        rtl::DatabaseError(SDataSetUnidirectional, this);
    }
    return FIds[static_cast<size_t>(Index - FBase)];
}

Integer TFDDataSet::InternalIndexOfId(Int64 Id) const {
    // While ids are in order the id is the index and a range test is enough. After inserting
    // before three records the ids read 3, 0, 1, 2, and the search finds id 0 at index 1. An
    // unknown id gives -1.
    if (FIdsInOrder) {
        return Id >= FBase && Id < InternalRecordCount() ? static_cast<Integer>(Id) : -1;
    }
    const auto It = std::find(FIds.begin(), FIds.end(), Id);
    return It == FIds.end() ? -1 : FBase + static_cast<Integer>(It - FIds.begin());
}

TRecordValues& TFDDataSet::RowAt(Integer Index) {
    // Makes no check of its own: Index has to lie between FBase and the record count.
    return FRows[static_cast<size_t>(Index - FBase)];
}

// Read-only at this level, in keeping with WriteRecord below, which raises for any change.
bool TFDDataSet::CanModify() const {
    return false;
}

// The two pointers tell the kind of change: a null first one is an insert, a null second one a
// delete, and both together an update. An implementation may replace the new values with what the
// database stored.
void TFDDataSet::WriteRecord(const TRecordValues*, TRecordValues*) {
    rtl::DatabaseError(SDataSetReadOnly, this);
}

// Writes first and changes the rows held only after WriteRecord returns, so a refused write leaves
// the records as they were. Returns the index at which the record now stands.
Integer TFDDataSet::InternalPost(TRecordValues& Values, bool Inserting, Integer Index) {
    // The cursor reads to its end first, so that the rows written are not met again by it.
    FetchAll();
    if (Inserting) {
        WriteRecord(nullptr, &Values);
        // FBase is taken off to get a position in FRows, and the clamp puts an index past either
        // end at that end.
        const Integer At = std::clamp<Integer>(Index - FBase, 0, static_cast<Integer>(FRows.size()));
        FRows.insert(FRows.begin() + At, std::move(Values));
        FIds.insert(FIds.begin() + At, FNextId++);
        // The new id is the highest but may stand anywhere, so ids no longer equal indexes.
        FIdsInOrder = false;
        return FBase + At;
    }
    const size_t At = static_cast<size_t>(Index - FBase);
    WriteRecord(&FRows[At], &Values);
    FRows[At] = std::move(Values);
    return Index;
}

void TFDDataSet::InternalDelete(Integer Index) {
    FetchAll();
    const size_t At = static_cast<size_t>(Index - FBase);
    // The old row is handed over while it is still in FRows and erased only when the write has
    // succeeded.
    WriteRecord(&FRows[At], nullptr);
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(At));
    FIds.erase(FIds.begin() + static_cast<std::ptrdiff_t>(At));
    FIdsInOrder = false;
}

// --- TFDQuery --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFDQuery) {
    P.Strings("SQL", &TFDQuery::SQL, &TFDQuery::SetSQL);
    P.Event("OnCommandChanged", &TFDQuery::OnCommandChanged);
}

TFDQuery::TFDQuery(TComponent* AOwner) : TFDDataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
    // Any change of the lines goes through SQLChanged, so parameters and prepared statement follow
    // edits made directly on the list.
    FSQL->SetOnChange(MakeEvent(this, &TFDQuery::SQLChanged));
}

TFDQuery::~TFDQuery() {
    // Unhooked first, so nothing the list does while it is destroyed can call a query that is half
    // gone.
    FSQL->SetOnChange(TNotifyEvent());
}

TStrings* TFDQuery::SQL() const {
    return FSQL.get();
}

void TFDQuery::SetSQL(TStrings* Value) {
    // Copies the lines into the query's own list; the caller keeps Value.
    FSQL->Assign(*Value);
}

QString TFDQuery::CommandSQL() const {
    return FSQL->Text();
}

// Closes the query, drops its statement and rebuilds Params from the markers of the new text.
// Parameters whose name is still used keep their type and value, and the rest are lost.
void TFDQuery::SQLChanged(TObject*) {
    CommandChanged();
    const rtl::TSQLParamMarkers Markers = rtl::ParseSQLMarkers(FSQL->Text(), true);
    TFDParams Old;
    // The old parameters are copied before Clear destroys them; they are the source for the names
    // that remain.
    Old.Assign(Params());
    Params()->Clear();
    for (const QString& Name : Markers.Names) {
        // A marker used several times gets one parameter.
        if (Params()->FindParam(Name) != nullptr) {
            continue;
        }
        TParam* Param = Params()->CreateParam(ftUnknown, Name, ptInput);
        if (TParam* Previous = Old.FindParam(Name)) {
            Param->Assign(Previous);
            // Assign also brings the old name over, so the spelling of the new text is put back.
            Param->SetName(Name);
        }
    }
    // A copy: the handler may replace itself while it runs.
    const TNotifyEvent Handler = OnCommandChanged;
    if (Handler) {
        Handler(this);
    }
}

// Runs the text as a command and keeps its count in FRowsAffected. An open query is closed first,
// because command and cursor share one statement.
Int64 TFDQuery::ExecSQL() {
    if (Active()) {
        Close();
    }
    FRowsAffected = ExecuteCommand();
    return FRowsAffected;
}

Int64 TFDQuery::ExecSQL(const QString& Text) {
    if (Active()) {
        Close();
    }
    // Setting the text rebuilds Params through SQLChanged, so a parameter keeps its value only if
    // the new text uses its name too.
    FSQL->SetText(Text);
    return ExecSQL();
}

// --- TFDStoredProc ---------------------------------------------------------------------------------

namespace {
// A parameter whose direction was not set counts as input and is sent; one that goes both ways
// passes this test and IsOutput.
bool IsInput(const TParam* Param) {
    return Param->ParamType() == ptUnknown || Param->ParamType() == ptInput || Param->ParamType() == ptInputOutput;
}
bool IsOutput(const TParam* Param) {
    return Param->ParamType() == ptOutput || Param->ParamType() == ptInputOutput || Param->ParamType() == ptResult;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TFDStoredProc) {
    P.String("StoredProcName", &TFDStoredProc::StoredProcName, &TFDStoredProc::SetStoredProcName);
}

TFDStoredProc::TFDStoredProc(TComponent* AOwner) : TFDDataSet(AOwner) {}

TFDStoredProc::~TFDStoredProc() = default;

void TFDStoredProc::SetStoredProcName(const QString& Value) {
    if (Value != FStoredProcName) {
        // Only the statement is dropped: Params stay as they are when the procedure changes.
        CommandChanged();
        FStoredProcName = Value;
    }
}

// Builds the call from the input parameters only. With inputs A and B, Firebird gets "select *
// from P(:A, :B)" to open and "execute procedure P(:A, :B)" to execute.
QString TFDStoredProc::ProcedureSQL(const QString& DriverID, const QString& Name, const TParams& Params, bool Select) {
    if (Name.trimmed().isEmpty()) {
        throw EFDException::Layer(DriverID, fdcode::CommandText,
                                  QStringLiteral("Nome do procedimento armazenado não informado"));
    }
    QStringList Inputs;
    for (int I = 0; I < Params.Count(); ++I) {
        if (IsInput(Params.Items(I))) {
            Inputs.append(MarkerOf(Params.Items(I)->Name()));
        }
    }
    const QString Procedure = QuoteObjectName(Name);
    const QString List = Inputs.join(QStringLiteral(", "));
    if (DriverID.compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0) {
        // Without inputs the Firebird call has no parentheses at all, whereas the PostgreSQL form
        // below keeps an empty pair.
        const QString Args = Inputs.isEmpty() ? QString() : QLatin1Char('(') + List + QLatin1Char(')');
        return (Select ? QStringLiteral("select * from ") : QStringLiteral("execute procedure ")) + Procedure + Args;
    }
    if (DriverID.compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0) {
        // Select makes no difference here: a function is called through a select either way, and
        // ExecProc reads its outputs from the first row.
        return QStringLiteral("select * from ") + Procedure + QLatin1Char('(') + List + QLatin1Char(')');
    }
    throw EFDException::Layer(DriverID, fdcode::NotSupported,
                              QStringLiteral("O driver %1 não executa procedimentos armazenados").arg(DriverID));
}

QString TFDStoredProc::CommandSQL() const {
    // The text depends on FExecuting, so on Firebird a change between opening and ExecProc gives
    // another text, and Prepare builds a new statement for it.
    return ProcedureSQL(CheckConnection().DriverConnection().DriverID(), FStoredProcName, *Params(), !FExecuting);
}

Int64 TFDStoredProc::ExecProc() {
    if (Active()) {
        Close();
    }
    FExecuting = true;
    // The flag is cleared on leaving the method even when the command raises; left set, a later
    // open would build the executing form of the call.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } Reset{FExecuting};
    FRowsAffected = ExecuteCommand();
    return FRowsAffected;
}

// Copies the returned row into the output parameters. A column with the parameter's name is
// preferred; failing that, the parameter's place among the outputs counts, so the second output
// takes the second column.
void TFDStoredProc::CommandRowFetched(const TRecordValues& Row) {
    const std::vector<TColumnDesc>& Described = Columns();
    size_t Position = 0;
    for (int I = 0; I < Params()->Count(); ++I) {
        TParam* Param = Params()->Items(I);
        if (!IsOutput(Param)) {
            continue;
        }
        size_t Column = Position++;
        for (size_t C = 0; C < Described.size(); ++C) {
            if (Described[C].Name.compare(Param->Name(), Qt::CaseInsensitive) == 0) {
                Column = C;
                break;
            }
        }
        // An output with no column of its own keeps the value it had.
        if (Column >= Row.size() || Column >= Described.size()) {
            continue;
        }
        // A parameter without a type takes the one a field of this column would get, map rules
        // included.
        if (Param->DataType() == ftUnknown) {
            Integer Size = 0;
            Integer Precision = 0;
            Param->SetDataType(FieldTypeOf(Described[Column], Size, Precision));
        }
        if (Row[Column].isValid()) {
            Param->SetValue(Row[Column]);
        } else {
            Param->Clear();
        }
    }
}

// --- TFDTable --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFDTable) {
    P.String("IndexFieldNames", &TFDTable::IndexFieldNames, &TFDTable::SetIndexFieldNames);
    P.String("TableName", &TFDTable::TableName, &TFDTable::SetTableName);
    P.Boolean("CachedUpdates", &TFDTable::CachedUpdates, &TFDTable::SetCachedUpdates).Default(false);
}

TFDTable::TFDTable(TComponent* AOwner)
    : TFDDataSet(AOwner), FIndexDefs(new TIndexDefs(this, {})), FRangeParams(std::make_unique<TParams>()) {}

TFDTable::~TFDTable() = default;

// Guards operations that read the table anew and would lose the logged changes. Callers use it
// before altering any state, so a refused operation leaves the table as it was.
void TFDTable::CheckNoPending(const QString& Operation) const {
    if (!FLog.empty()) {
        throw EFDException::Layer(Connection() != nullptr ? Connection()->ActualDriverID() : QString(),
                                  fdcode::UpdatesPending,
                                  QStringLiteral("Há alterações pendentes na tabela %1: aplique-as ou cancele-as antes de %2")
                                      .arg(FTableName, Operation));
    }
}

void TFDTable::SetTableName(const QString& Value) {
    if (Value != FTableName) {
        CheckNoPending(QStringLiteral("trocar a tabela"));
        CommandChanged();
        FTableName = Value;
        // The range belongs to the fields of the old table's order.
        FRangeActive = false;
    }
}

// Field list and index name exclude each other: setting one to a value clears the other. The order
// is part of the SQL text, so the table has to be read again.
void TFDTable::SetIndexFieldNames(const QString& Value) {
    if (Value == FIndexFieldNames) {
        return;
    }
    CheckNoPending(QStringLiteral("mudar a ordem"));
    FIndexFieldNames = Value;
    if (!Value.isEmpty()) {
        FIndexName.clear();
    }
    // The range values were given for the old index fields; RangeCondition would otherwise pair
    // them with the wrong columns, or with none.
    FRangeActive = false;
    Reopen();
}

void TFDTable::SetIndexName(const QString& Value) {
    // Index names are compared without regard to case, so a new spelling of the same name does not
    // reopen the table.
    if (rtl::AnsiSameText(Value, FIndexName)) {
        return;
    }
    if (!Value.isEmpty()) {
        FIndexDefs->Find(Value);
    }
    CheckNoPending(QStringLiteral("mudar a ordem"));
    FIndexName = Value;
    if (!Value.isEmpty()) {
        FIndexFieldNames.clear();
    }
    FRangeActive = false;
    Reopen();
}

// Only records the definition in FIndexDefs and sends nothing to the database. The index takes
// effect as an ORDER BY once SetIndexName selects it.
void TFDTable::AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options, const QString& DescFields,
                        const QString& CaseInsFields) {
    if (Options.Contains(ixExpression)) {
        rtl::DatabaseErrorFmt(SIndexExpression, {Fields}, this);
    }
    if (FIndexDefs->IndexOf(Name) >= 0) {
        rtl::DatabaseErrorFmt(SDuplicateIndexName, {Name}, this);
    }
    const std::vector<dbkeys::TIndexColumn> Columns = dbkeys::ParseIndexColumns(Fields);
    if (Columns.empty()) {
        rtl::DatabaseErrorFmt(SFieldNotFound, {Fields}, this);
    }
    // Field names can be checked only while the table is open; FieldByName raises for one that
    // does not exist.
    if (Active()) {
        for (const dbkeys::TIndexColumn& Column : Columns) {
            FieldByName(Column.Name);
        }
    }
    auto Def = std::make_unique<TIndexDef>();
    Def->FName = Name;
    Def->FFields = Fields;
    Def->FOptions = Options;
    Def->FDescFields = DescFields;
    Def->FCaseInsFields = CaseInsFields;
    FIndexDefs->FItems.push_back(std::move(Def));
}

void TFDTable::DeleteIndex(const QString& Name) {
    const Integer At = FIndexDefs->IndexOf(Name);
    if (At < 0) {
        rtl::DatabaseErrorFmt(SIndexNotFound, {Name}, this);
    }
    // Deleting the index in use changes the record order, so pending changes are checked before
    // the erase, and the table is then reopened without an order.
    const bool Current = rtl::AnsiSameText(Name, FIndexName);
    if (Current) {
        CheckNoPending(QStringLiteral("mudar a ordem"));
    }
    FIndexDefs->FItems.erase(FIndexDefs->FItems.begin() + At);
    if (Current) {
        FIndexName.clear();
        FRangeActive = false;
        Reopen();
    }
}

// The one source of the current order for ranges, key searches and ORDER BY. A chosen index name
// goes before the field list, and the result is empty when neither is set.
std::vector<dbkeys::TIndexColumn> TFDTable::IndexColumns() const {
    if (FIndexName.isEmpty()) {
        return dbkeys::ParseIndexColumns(FIndexFieldNames);
    }
    const TIndexDef* Def = FIndexDefs->Find(FIndexName);
    std::vector<dbkeys::TIndexColumn> Columns = dbkeys::ParseIndexColumns(Def->ColumnsText());
    for (dbkeys::TIndexColumn& Column : Columns) {
        // An option on the whole index applies to all its columns, while a column's own mark is
        // kept when the index has none.
        Column.Descending = Column.Descending || Def->Options().Contains(ixDescending);
        Column.CaseInsensitive = Column.CaseInsensitive || Def->Options().Contains(ixCaseInsensitive);
    }
    return Columns;
}

Integer TFDTable::IndexFieldCount() const {
    return static_cast<Integer>(IndexColumns().size());
}

TField* TFDTable::IndexFields(Integer Index) const {
    const std::vector<dbkeys::TIndexColumn> Columns = IndexColumns();
    if (Index < 0 || Index >= static_cast<Integer>(Columns.size())) {
        rtl::DatabaseError(SFieldIndexError, this);
    }
    return FieldByName(Columns[static_cast<size_t>(Index)].Name);
}

QString TFDTable::RangeCondition() const {
    if (!FRangeActive) {
        return QString();
    }
    const std::vector<dbkeys::TIndexColumn> Fields = IndexColumns();
    // Lexicographic bounds on the leading fields: (a > :s0 OR (a = :s0 AND b >= :s1)).
    auto Bound = [&](const QVariantList& Values, const QString& Prefix, bool Lower) {
        QString Condition;
        // Built from the last value outwards. For start values on A and B the first turn gives "B
        // >= :RANGE_S1", the second "(A > :RANGE_S0 OR (A = :RANGE_S0 AND B >= :RANGE_S1))".
        // SetRange cuts the values to the number of index fields, which keeps Fields[I] in bounds.
        for (qsizetype I = Values.size() - 1; I >= 0; --I) {
            const dbkeys::TIndexColumn& Field = Fields[static_cast<size_t>(I)];
            // In a descending field the range starts at the larger values, so the comparison turns
            // round: a lower bound becomes <= there.
            const bool Greater = Lower != Field.Descending;
            const QString Name = QuoteIdentifier(Field.Name);
            const QString Marker = QLatin1Char(':') + Prefix + QString::number(I);
            if (Condition.isEmpty()) {
                Condition = Name + (Greater ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + Marker;
            } else {
                Condition = QLatin1Char('(') + Name + (Greater ? QStringLiteral(" > ") : QStringLiteral(" < ")) + Marker +
                            QStringLiteral(" OR (") + Name + QStringLiteral(" = ") + Marker + QStringLiteral(" AND ") +
                            Condition + QStringLiteral("))");
            }
        }
        return Condition;
    };
    QStringList Conditions;
    // Either side may be missing, which leaves the range open in that direction.
    if (!FRangeStart.isEmpty()) {
        Conditions.append(Bound(FRangeStart, QStringLiteral("RANGE_S"), true));
    }
    if (!FRangeEnd.isEmpty()) {
        Conditions.append(Bound(FRangeEnd, QStringLiteral("RANGE_E"), false));
    }
    return Conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" AND "));
}

// Gives for example "SELECT * FROM SALES ORDER BY A DESC, B", with the range condition before
// ORDER BY when one is active. Several setters call CommandChanged because this text depends on
// their state.
QString TFDTable::CommandSQL() const {
    if (FTableName.trimmed().isEmpty()) {
        throw EFDException::Layer(QString(), fdcode::CommandText, QStringLiteral("Nome da tabela não informado"));
    }
    QString SQL = QStringLiteral("SELECT * FROM ") + QuoteObjectName(FTableName) + RangeCondition();
    const std::vector<dbkeys::TIndexColumn> Fields = IndexColumns();
    if (!Fields.empty()) {
        const TFDSortOptions Sort =
            Connection() != nullptr ? Connection()->FormatOptions()->SortOptions : TFDSortOptions{};
        QStringList Order;
        for (const dbkeys::TIndexColumn& Field : Fields) {
            QString Item = QuoteIdentifier(Field.Name);
            if (Field.Descending) {
                Item += QStringLiteral(" DESC");
                // For a descending field soDescNullLast goes before soNullFirst; an ascending one
                // looks at soNullFirst alone. With neither set the text leaves the place of nulls
                // to the server.
                if (Sort.Contains(soDescNullLast)) {
                    Item += QStringLiteral(" NULLS LAST");
                } else if (Sort.Contains(soNullFirst)) {
                    Item += QStringLiteral(" NULLS FIRST");
                }
            } else if (Sort.Contains(soNullFirst)) {
                Item += QStringLiteral(" NULLS FIRST");
            }
            Order.append(Item);
        }
        SQL += QStringLiteral(" ORDER BY ") + Order.join(QStringLiteral(", "));
    }
    return SQL;
}

// The only markers in a table's text are those of RangeCondition, so their values come from
// FRangeParams and not from Params.
const TParam* TFDTable::MarkerParam(const QString& Name) const {
    return FRangeParams->FindParam(Name);
}

// Reads the table again under a new order and returns to the same record if it is still found. A
// closed table only drops its statement.
void TFDTable::Reopen() {
    if (!Active()) {
        CommandChanged();
        return;
    }
    // The current record is found again by its key values.
    const std::vector<Integer> Key = KeySlots();
    QStringList Names;
    QVariantList Values;
    if (!IsEmpty()) {
        for (const Integer Slot : Key) {
            if (TField* Field = FindField(FieldDefs()->Items(Slot)->Name())) {
                Names.append(Field->FieldName());
                Values.append(Field->Value());
            }
        }
    }
    CommandChanged();
    Open();
    if (!Names.isEmpty()) {
        // Locate takes a plain value for one field and an array for several. If the record is not
        // found, its result is ignored and the table stays where Open left it.
        Locate(Names.join(u';'), Values.size() == 1 ? Values.front() : rtl::VarArrayOf(Values));
    }
}

// Limits the table to records between two keys in index order and opens it, even if it was closed.
// Shorter lists bound only the leading fields, and values beyond the index fields are dropped.
void TFDTable::SetRange(const QVariantList& StartValues, const QVariantList& EndValues) {
    const std::vector<dbkeys::TIndexColumn> Fields = IndexColumns();
    if (Fields.empty()) {
        throw EFDException::Layer(QString(), fdcode::CommandText,
                                  QStringLiteral("Intervalo sem IndexFieldNames na tabela ") + FTableName);
    }
    CheckNoPending(QStringLiteral("definir um intervalo"));
    FRangeStart = StartValues.mid(0, static_cast<qsizetype>(Fields.size()));
    FRangeEnd = EndValues.mid(0, static_cast<qsizetype>(Fields.size()));
    FRangeParams->Clear();
    for (qsizetype I = 0; I < FRangeStart.size(); ++I) {
        FRangeParams->CreateParam(ftUnknown, QStringLiteral("RANGE_S") + QString::number(I), ptInput)
            ->SetValue(FRangeStart[I]);
    }
    for (qsizetype I = 0; I < FRangeEnd.size(); ++I) {
        FRangeParams->CreateParam(ftUnknown, QStringLiteral("RANGE_E") + QString::number(I), ptInput)
            ->SetValue(FRangeEnd[I]);
    }
    // With both lists empty there is no condition, and the whole table is opened.
    FRangeActive = !FRangeStart.isEmpty() || !FRangeEnd.isEmpty();
    CommandChanged();
    Open();
}

void TFDTable::CancelRange() {
    if (!FRangeActive) {
        return;
    }
    CheckNoPending(QStringLiteral("desfazer o intervalo"));
    FRangeActive = false;
    // Taken before CommandChanged closes the table, so that a table that was closed stays closed.
    const bool WasActive = Active();
    CommandChanged();
    if (WasActive) {
        Open();
    }
}

// Looks for a record equal to the given values in the leading index fields. One value on a
// two-field index compares the first field only; extra values are ignored.
bool TFDTable::FindKey(const QVariantList& KeyValues) {
    const std::vector<dbkeys::TIndexColumn> Fields = IndexColumns();
    QStringList Names;
    for (qsizetype I = 0; I < KeyValues.size() && I < static_cast<qsizetype>(Fields.size()); ++I) {
        Names.append(Fields[static_cast<size_t>(I)].Name);
    }
    if (Names.isEmpty()) {
        rtl::DatabaseError(SNoActiveIndex, this);
    }
    const QVariantList Values = KeyValues.mid(0, Names.size());
    return Locate(Names.join(u';'), Values.size() == 1 ? Values.front() : rtl::VarArrayOf(Values));
}

// Tells where a record lies relative to the key in index order: negative before it, 0 equal in the
// given fields, positive after. Fields must be the leading index columns in order, because
// Index_[I] supplies the direction.
Integer TFDTable::CompareKey(Integer Index, const std::vector<TField*>& Fields, const QVariantList& KeyValues) const {
    const TRecordValues& Row = InternalGetRecord(Index);
    const std::vector<dbkeys::TIndexColumn> Index_ = IndexColumns();
    for (size_t I = 0; I < Fields.size(); ++I) {
        const QVariant& A = Row[static_cast<size_t>(Fields[I]->FieldNo() - 1)];
        const QVariant& B = KeyValues[static_cast<qsizetype>(I)];
        Integer Result = 0;
        const bool NullA = IsNullValue(A);
        const bool NullB = IsNullValue(B);
        if (NullA || NullB) {
            // A null sorts before any value, and two nulls are equal. In a descending field the
            // result is then reversed like any other.
            Result = NullA == NullB ? 0 : (NullA ? -1 : 1);
        } else {
            switch (rtl::VarCompareValue(A, B)) {
                case vrLessThan:
                    Result = -1;
                    break;
                case vrGreaterThan:
                    Result = 1;
                    break;
                default:
                    Result = 0;
                    break;
            }
        }
        // With row value 10 and key 7 the comparison gives 1; in a descending field it turns to
        // -1, as 10 comes before 7 there.
        if (Index_[I].Descending) {
            Result = -Result;
        }
        if (Result != 0) {
            return Result;
        }
    }
    return 0;
}

// Goes to the first record at or after the key, or strictly after it with FKeyExclusive, and to
// the last record if there is none. All rows are fetched and compared one by one from the start.
void TFDTable::FindNearest(const QVariantList& KeyValues) {
    CheckBrowseMode();
    const std::vector<dbkeys::TIndexColumn> Index = IndexColumns();
    std::vector<TField*> Fields;
    for (qsizetype I = 0; I < KeyValues.size() && I < static_cast<qsizetype>(Index.size()); ++I) {
        Fields.push_back(FieldByName(Index[static_cast<size_t>(I)].Name));
    }
    if (Fields.empty()) {
        rtl::DatabaseError(SNoActiveIndex, this);
    }
    FetchAll();
    const Integer Count = InternalRecordCount();
    for (Integer I = 0; I < Count; ++I) {
        const Integer Order = CompareKey(I, Fields, KeyValues);
        if (FKeyExclusive ? Order > 0 : Order >= 0) {
            // Record numbers count from 1, the loop index from 0.
            SetRecNo(I + 1);
            return;
        }
    }
    Last();
}

// Points field assignments at FKey instead of a record until the buffer is taken away again. The
// order is required, since the key is read through the index columns.
void TFDTable::BeginKeyEdit(bool Clear) {
    CheckBrowseMode();
    if (IndexColumns().empty()) {
        rtl::DatabaseError(SNoActiveIndex, this);
    }
    // A buffer whose size no longer matches the number of fields is started afresh even when
    // EditKey asked to keep it.
    if (Clear || FKey.size() != static_cast<size_t>(SlotCount())) {
        FKey.assign(static_cast<size_t>(SlotCount()), QVariant());
        FKeyFieldCount = 0;
        FKeyExclusive = false;
    }
    SetKeyBuffer(&FKey);
}

void TFDTable::SetKey() {
    BeginKeyEdit(true);
}

void TFDTable::EditKey() {
    BeginKeyEdit(false);
}

// Picks the index fields' values from the key buffer and cuts off trailing nulls. With A and C
// empty and B = 2 the result is null, 2, since a null before a given value counts. A positive
// FKeyFieldCount sets the length instead.
QVariantList TFDTable::KeyValues() const {
    const std::vector<dbkeys::TIndexColumn> Columns = IndexColumns();
    QVariantList Values;
    Integer Given = 0;
    for (const dbkeys::TIndexColumn& Column : Columns) {
        const TField* Field = FieldByName(Column.Name);
        const size_t Slot = static_cast<size_t>(Field->FieldNo() - 1);
        Values.append(Slot < FKey.size() ? FKey[Slot] : QVariant());
        if (!IsNullValue(Values.back())) {
            Given = static_cast<Integer>(Values.size());
        }
    }
    return Values.mid(0, FKeyFieldCount > 0 ? FKeyFieldCount : Given);
}

bool TFDTable::GotoKey() {
    CheckActive();
    // Ends key entry first, so that the fields read records again while the search runs.
    SetKeyBuffer(nullptr);
    const QVariantList Values = KeyValues();
    // An empty key goes to the first record, and the result then says whether there is one.
    if (Values.isEmpty()) {
        First();
        return !IsEmpty();
    }
    return FindKey(Values);
}

void TFDTable::GotoNearest() {
    CheckActive();
    SetKeyBuffer(nullptr);
    const QVariantList Values = KeyValues();
    if (Values.isEmpty()) {
        First();
        return;
    }
    FindNearest(Values);
}

// The slots that identify a record in a WHERE clause and in Reopen. Without a known key all
// columns except long binary and text ones are used, so a record is then matched by its contents.
std::vector<Integer> TFDTable::KeySlots() const {
    std::vector<Integer> Slots;
    const std::vector<TColumnDesc>& Described = Columns();
    for (size_t I = 0; I < Described.size(); ++I) {
        if (Described[I].InKey) {
            Slots.push_back(static_cast<Integer>(I));
        }
    }
    if (Slots.empty()) {
        for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
            if (!IsBlobType(FieldDefs()->Items(I)->DataType())) {
                Slots.push_back(I);
            }
        }
    }
    return Slots;
}

// Removes the records the table shows. With cached updates each one is logged for deletion;
// otherwise one DELETE with the range condition removes them on the server.
void TFDTable::EmptyDataSet() {
    CheckBrowseMode();
    CheckCanModify();
    if (FCachedUpdates) {
        FetchAll();
        // Goes from the end, so that erasing a record does not shift the ones still to come.
        for (Integer I = InternalRecordCount() - 1; I >= 0; --I) {
            LogDelete(I);
            // The base method is called directly, since this class's own InternalDelete would log
            // the record a second time.
            TFDDataSet::InternalDelete(I);
        }
        Resync();
        return;
    }
    const bool Empty2Null = CheckConnection().FormatOptions()->StrsEmpty2Null;
    std::vector<std::pair<QString, TParamValue>> Values;
    // Parameters may remain from a cancelled range; they do no harm, because RangeCondition then
    // writes no markers for them.
    for (Integer I = 0; I < FRangeParams->Count(); ++I) {
        const TParam* Param = FRangeParams->Items(I);
        Values.emplace_back(Param->Name(), DriverValue(ftUnknown, Param->Value(), Empty2Null));
    }
    // The table's own cursor is read to its end before its records are deleted underneath it.
    FetchAll();
    ExecuteWrite(QStringLiteral("DELETE FROM ") + QuoteObjectName(FTableName) + RangeCondition(), Values, nullptr);
    Refresh();
}

// --- Cached updates --------------------------------------------------------------------------------

void TFDTable::SetCachedUpdates(bool Value) {
    if (Value == FCachedUpdates) {
        return;
    }
    // Switching off would leave logged changes with no way to the database, so it is refused while
    // there are some; switching on needs no check.
    if (!Value) {
        CheckNoPending(QStringLiteral("desligar as atualizações em cache"));
    }
    FCachedUpdates = Value;
}

// With cached updates the base stores the record in memory, as WriteRecord returns at once, and
// the change is logged here.
Integer TFDTable::InternalPost(TRecordValues& Values, bool Inserting, Integer Index) {
    if (!FCachedUpdates) {
        return TFDDataSet::InternalPost(Values, Inserting, Index);
    }
    TRecordValues Before;
    Int64 Id = -1;
    if (!Inserting) {
        // Copied before the base method replaces the row, since the log needs the record as it
        // was.
        Before = InternalGetRecord(Index);
        Id = InternalRecordId(Index);
    }
    const Integer Position = TFDDataSet::InternalPost(Values, Inserting, Index);
    if (Inserting) {
        FLog.push_back({TChange::Insert, InternalRecordId(Position), {}});
    } else if (std::none_of(FLog.begin(), FLog.end(), [&](const TChange& C) { return C.Id == Id; })) {
        FLog.push_back({TChange::Modify, Id, std::move(Before)});
    }
    return Position;
}

// Logs a deletion and has to run while the row is still there. A new record was never written, so
// its entry is simply removed. A deleted record has no row to look up later, which is why the
// entry carries -1 instead of an id.
void TFDTable::LogDelete(Integer Index) {
    const Int64 Id = InternalRecordId(Index);
    const auto It = std::find_if(FLog.begin(), FLog.end(), [&](const TChange& C) { return C.Id == Id; });
    if (It == FLog.end()) {
        FLog.push_back({TChange::Delete, -1, InternalGetRecord(Index)});
    } else if (It->Kind == TChange::Insert) {
        FLog.erase(It);
    } else {
        // A modified record is deleted as the database has it; the change moves to the end.
        TChange Change{TChange::Delete, -1, std::move(It->Original)};
        FLog.erase(It);
        FLog.push_back(std::move(Change));
    }
}

void TFDTable::InternalDelete(Integer Index) {
    if (FCachedUpdates) {
        // The rest is read before logging, so that a failing fetch leaves no entry for a record
        // that was not deleted.
        FetchAll();
        LogDelete(Index);
    }
    TFDDataSet::InternalDelete(Index);
}

void TFDTable::InternalClose() {
    // Closing drops pending changes without asking; setters that close the table therefore call
    // CheckNoPending first.
    FLog.clear();
    TFDDataSet::InternalClose();
}

void TFDTable::InternalRefresh() {
    CheckNoPending(QStringLiteral("atualizar os registros"));
    TFDDataSet::InternalRefresh();
}

// Writes the log in order and returns the number of failures. A transaction started here is also
// ended here; one that was already active is left to the caller to commit or roll back.
Integer TFDTable::ApplyUpdates(Integer MaxErrors) {
    CheckActive();
    CheckBrowseMode();
    FLastUpdateError.clear();
    if (FLog.empty()) {
        return 0;
    }
    FetchAll();
    TFDTransaction& Transaction = WriteTransaction();
    const bool Own = !Transaction.Active();
    // A failed statement ends a PostgreSQL transaction: nothing after it could be written.
    const bool FailureEnds = CheckConnection().ActualDriverID() == QStringLiteral("PG");
    if (Own) {
        Transaction.StartTransaction();
    }
    Integer Errors = 0;
    bool Abandon = false;
    // Runs parallel to FLog and marks the entries that may leave it afterwards.
    std::vector<bool> Written(FLog.size(), false);
    std::vector<std::pair<Int64, TRecordValues>> Stored;
    // Lets WriteRecord through, which otherwise ignores writes while cached updates are on.
    FApplying = true;
    for (size_t I = 0; I < FLog.size() && !Abandon; ++I) {
        const TChange& Change = FLog[I];
        try {
            if (Change.Kind == TChange::Delete) {
                WriteRecord(&Change.Original, nullptr);
            } else {
                // A copy, because WriteRecord replaces it with the values the database returns;
                // the record shown changes only after the commit has succeeded.
                TRecordValues New = InternalGetRecord(InternalIndexOfId(Change.Id));
                WriteRecord(Change.Kind == TChange::Modify ? &Change.Original : nullptr, &New);
                Stored.emplace_back(Change.Id, std::move(New));
            }
            Written[I] = true;
        } catch (const Exception& E) {
            ++Errors;
            FLastUpdateError = E.Message();
            // Below 0 MaxErrors accepts any number of failures, 0 stops at the first and 2 at the
            // third. On PostgreSQL the first one stops the run whatever MaxErrors says.
            Abandon = FailureEnds || (MaxErrors >= 0 && Errors > MaxErrors);
        }
    }
    FApplying = false;
    if (Abandon) {
        if (Own && Transaction.Active()) {
            Transaction.Rollback();
        }
        // The log and the records are untouched, so the same changes can be applied again.
        return Errors;
    }
    if (Own) {
        try {
            Transaction.Commit();
        } catch (...) {
            // The commit failed, so nothing counts as written: the exception goes on with log and
            // records unchanged.
            if (Transaction.Active()) {
                Transaction.Rollback();
            }
            throw;
        }
    }
    // Entries that failed within the permitted number stay pending for a later call, in their old
    // order.
    std::vector<TChange> Left;
    for (size_t I = 0; I < FLog.size(); ++I) {
        if (!Written[I]) {
            Left.push_back(std::move(FLog[I]));
        }
    }
    FLog = std::move(Left);
    for (auto& [Id, Row] : Stored) {
        const Integer At = InternalIndexOfId(Id);
        // Only records still held take the stored values, such as defaults the database filled in.
        if (At >= 0) {
            RowAt(At) = std::move(Row);
        }
    }
    Resync();
    return Errors;
}

void TFDTable::CancelUpdates() {
    if (!Active()) {
        return;
    }
    // An edit in progress is given up first, so it cannot enter the log by being posted later.
    Cancel();
    if (FLog.empty()) {
        return;
    }
    // Nothing was written: the table is read again.
    FLog.clear();
    Reopen();
}

// Writes one change with a statement of its own: Old null inserts, New null deletes, both update.
// After an insert or update New holds the record as the database returned it.
void TFDTable::WriteRecord(const TRecordValues* Old, TRecordValues* New) {
    // With cached updates a post only changes memory; the write happens when ApplyUpdates calls
    // again with FApplying set.
    if (FCachedUpdates && !FApplying) {
        return;
    }
    const std::vector<TColumnDesc>& Described = Columns();
    const QString Table = QuoteObjectName(FTableName);
    auto ColumnName = [&](Integer Slot) {
        const TColumnDesc& Column = Described[static_cast<size_t>(Slot)];
        // The table's own column name is used, which differs from the result's name when the
        // select gave an alias.
        return QuoteIdentifier(Column.OriginColumn.isEmpty() ? Column.Name : Column.OriginColumn);
    };
    QStringList All;
    for (Integer I = 0; I < static_cast<Integer>(Described.size()); ++I) {
        All.append(ColumnName(I));
    }
    // Lists the columns in result order, so a returned row has the layout of a record and can take
    // its place.
    const QString Returning = QStringLiteral(" RETURNING ") + All.join(QStringLiteral(", "));
    std::vector<std::pair<QString, TParamValue>> Values;
    // Built from the old values, so a record whose key was edited is still found. Calling it also
    // adds its key values to Values, so it must run once per statement.
    auto Where = [&]() {
        QStringList Conditions;
        for (const Integer Slot : KeySlots()) {
            const QVariant& Value = (*Old)[static_cast<size_t>(Slot)];
            if (IsNullValue(Value)) {
                // In SQL "= NULL" is never true, so a null key column needs IS NULL and gets no
                // marker.
                Conditions.append(ColumnName(Slot) + QStringLiteral(" IS NULL"));
            } else {
                const QString Marker = QStringLiteral("K") + QString::number(Slot);
                Conditions.append(ColumnName(Slot) + QStringLiteral(" = :") + Marker);
                TParamValue Key = SlotParamValue(Slot, Value);
                Values.emplace_back(Marker, Key);
            }
        }
        return QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" AND "));
    };
    QString SQL;
    if (New == nullptr) {
        SQL = QStringLiteral("DELETE FROM ") + Table + Where();
    } else if (Old == nullptr) {
        QStringList Names;
        QStringList Markers;
        for (Integer I = 0; I < static_cast<Integer>(Described.size()); ++I) {
            const QVariant& Value = (*New)[static_cast<size_t>(I)];
            // Null columns are left out of an insert, so that the database can apply its defaults;
            // RETURNING then brings those values back.
            if (Described[static_cast<size_t>(I)].ReadOnly || IsNullValue(Value)) {
                continue;
            }
            const QString Marker = QStringLiteral("N") + QString::number(I);
            Names.append(ColumnName(I));
            Markers.append(QLatin1Char(':') + Marker);
            Values.emplace_back(Marker, SlotParamValue(I, Value));
        }
        // Gives for example "INSERT INTO T (ID, NAME) VALUES (:N0, :N1) RETURNING ID, NAME". With
        // no value at all DEFAULT VALUES takes the place of both lists.
        SQL = QStringLiteral("INSERT INTO ") + Table +
              (Names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                               : QStringLiteral(" (") + Names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                     Markers.join(QStringLiteral(", ")) + QLatin1Char(')')) +
              Returning;
    } else {
        QStringList Sets;
        for (Integer I = 0; I < static_cast<Integer>(Described.size()); ++I) {
            const QVariant& Value = (*New)[static_cast<size_t>(I)];
            const QVariant& Before = (*Old)[static_cast<size_t>(I)];
            // Two nulls count as equal, and a null against a value as a change, so clearing a
            // field is written too.
            const bool Same = IsNullValue(Value) ? IsNullValue(Before) : (!IsNullValue(Before) && Value == Before);
            if (Described[static_cast<size_t>(I)].ReadOnly || Same) {
                continue;
            }
            // New values use the prefix N and key values K, so one column can have both: changing
            // ID from 5 to 6 gives "SET ID = :N0 WHERE ID = :K0" with 6 and 5.
            const QString Marker = QStringLiteral("N") + QString::number(I);
            Sets.append(ColumnName(I) + QStringLiteral(" = :") + Marker);
            Values.emplace_back(Marker, SlotParamValue(I, Value));
        }
        // An update without an empty SET list is not possible here, so a post that changed nothing
        // ends without touching the database.
        if (Sets.isEmpty()) {
            return;
        }
        SQL = QStringLiteral("UPDATE ") + Table + QStringLiteral(" SET ") + Sets.join(QStringLiteral(", ")) + Where() +
              Returning;
    }
    std::vector<TRecordValues> Returned;
    const Int64 Affected = ExecuteWrite(SQL, Values, New != nullptr ? &Returned : nullptr);
    // 0 means the record is no longer there with its old key values, more than 1 that these values
    // do not identify a single record. For inserts and updates the count is that of the rows
    // returned.
    if (Affected != 1) {
        throw EFDException::Layer(
            Connection()->ActualDriverID(), fdcode::UpdateFailed,
            QStringLiteral("O registro não foi encontrado em %1 (%2 registros afetados em vez de 1)")
                .arg(FTableName)
                .arg(Affected));
    }
    if (New != nullptr && !Returned.empty()) {
        // The returned row holds raw driver values and has to pass the readers like a fetched one
        // before it replaces the record.
        ConvertRow(Returned.front());
        *New = std::move(Returned.front());
    }
}
