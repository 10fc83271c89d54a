// TFDTable::SaveToFile: the table's fields and records as a client dataset packet (XML, binary)
// or as JSON.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "platform/classes/Stream.h"
#include "platform/db/ClientStore.h"
#include "platform/db/DataPacket.h"
#include "platform/db/FDQuery.h"
#include "platform/db/drivers/DriverValues.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

namespace {

// Dates as ISO 8601 text (a date alone, a time alone), exact numbers as text with ".", blobs in
// base64, a double that is not finite as null.
QJsonValue JsonValue(const QVariant& V, TFieldType Type, const TDataSet* DataSet) {
    // The type held in the variant picks the JSON form; Type is needed only to tell dates, times
    // and timestamps apart.
    if (!V.isValid() || rtl::VarIsNull(V)) {
        return QJsonValue::Null;
    }
    const int Id = V.typeId();
    if (Id == qMetaTypeId<TFieldDataError>()) {
        // A value that could not be read raises here instead of being written as null, which would
        // pass for an empty field.
        rtl::DatabaseError(V.value<TFieldDataError>().Message, DataSet);
    }
    if (Id == qMetaTypeId<TDateTime>()) {
        // The three kinds share one value type, so the field type decides which part is written: 5
        // March 2024 14:30 gives "2024-03-05" for ftDate, "14:30:00.000" for ftTime and
        // "2024-03-05T14:30:00.000" otherwise.
        const QDateTime At = rtl::DateTimeToQDateTime(V.value<TDateTime>());
        if (Type == ftDate) {
            return At.date().toString(Qt::ISODate);
        }
        if (Type == ftTime) {
            return At.time().toString(QStringLiteral("HH:mm:ss.zzz"));
        }
        return At.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    if (Id == qMetaTypeId<Currency>()) {
        // Text keeps every decimal digit, where a JSON number may be read back as a double. The
        // fixed settings keep the decimal mark independent of the user's locale.
        return rtl::CurrToStr(V.value<Currency>(), dbdriver::values::DotSettings());
    }
    if (Id == qMetaTypeId<TBcd>()) {
        return rtl::BcdToStr(V.value<TBcd>(), dbdriver::values::DotSettings());
    }
    switch (Id) {
        case QMetaType::Bool:
            return V.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
            return V.toLongLong();
        case QMetaType::Double:
        case QMetaType::Float: {
            const double D = V.toDouble();
            // JSON has no notation for NaN or infinity.
            return std::isfinite(D) ? QJsonValue(D) : QJsonValue(QJsonValue::Null);
        }
        case QMetaType::QByteArray:
            return QString::fromLatin1(V.toByteArray().toBase64());
        default:
            // Types not listed above are written as text, an unsigned 64-bit integer among them.
            return rtl::VarToStr(V);
    }
}

}  // namespace

void TFDTable::WriteJson(const QString& FileName) const {
    QJsonArray Fields;
    // Values in "rows" carry no names: a reader matches them to "fields" by position, so both
    // loops must go through FieldDefs in the same order.
    for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
        const TFieldDef* Def = FieldDefs()->Items(I);
        Fields.append(QJsonObject{{QStringLiteral("name"), Def->Name()},
                                  {QStringLiteral("type"), rtl::FieldTypeName(Def->DataType())},
                                  {QStringLiteral("size"), Def->Size()},
                                  {QStringLiteral("precision"), Def->Precision()},
                                  {QStringLiteral("required"), Def->Required()}});
    }
    QJsonArray Rows;
    for (Integer R = 0; R < InternalRecordCount(); ++R) {
        const TRecordValues& Row = InternalGetRecord(R);
        QJsonArray Values;
        for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
            const size_t Slot = static_cast<size_t>(I);
            // A record with fewer slots than definitions is filled up with nulls, so each row has
            // as many entries as there are fields.
            Values.append(JsonValue(Slot < Row.size() ? Row[Slot] : QVariant(), FieldDefs()->Items(I)->DataType(), this));
        }
        Rows.append(Values);
    }
    // QJsonObject keeps its keys sorted, so the file has "fields", "rows" and "table" in that
    // order, whatever the order here.
    const QByteArray Bytes = QJsonDocument(QJsonObject{{QStringLiteral("table"), FTableName},
                                                       {QStringLiteral("fields"), Fields},
                                                       {QStringLiteral("rows"), Rows}})
                                 .toJson(QJsonDocument::Compact);
    // fmCreate empties an existing file, so it is opened only once the bytes are complete; a value
    // that raises above leaves the old file as it was.
    TFileStream Stream(FileName, fmCreate);
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

void TFDTable::SaveToFile(const QString& FileName, TFDStorageFormat Format) {
    CheckActive();
    if (Format == sfAuto) {
        // Only the part after the last dot counts, in lower case: "clients.old.XML" is saved as
        // XML. A name without an extension matches none of the branches and raises.
        const QString Ext = QFileInfo(FileName).suffix().toLower();
        if (Ext == QStringLiteral("xml")) {
            Format = sfXML;
        } else if (Ext == QStringLiteral("json")) {
            Format = sfJSON;
        } else if (Ext == QStringLiteral("bin") || Ext == QStringLiteral("adb")) {
            Format = sfBinary;
        } else {
            throw EFDException::Layer(
                Connection() != nullptr ? Connection()->ActualDriverID() : QString(), fdcode::StorageFormat,
                QStringLiteral("Não é possível escolher o formato pela extensão do arquivo %1 (use .xml, .json ou .bin)")
                    .arg(FileName));
        }
    }
    // Both writers go by InternalRecordCount, which knows only the rows held, so the rest must be
    // fetched before either starts.
    FetchAll();
    if (Format == sfJSON) {
        WriteJson(FileName);
        return;
    }
    // The packet writer works on a client dataset store, so the table is copied into a temporary
    // one. Definitions are added in slot order, because the rows are taken over slot by slot.
    cds::TStore Store;
    Store.SlotCount = FieldDefs()->Count();
    for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
        const TFieldDef* Def = FieldDefs()->Items(I);
        Store.Defs.push_back({Def->Name(), Def->DataType(), Def->Size(), Def->Precision(), Def->Attributes()});
    }
    for (Integer R = 0; R < InternalRecordCount(); ++R) {
        // A copy, as it is moved into the store below while the table keeps its own record.
        TRecordValues Row = InternalGetRecord(R);
        for (const QVariant& Value : Row) {
            // The same refusal as in JsonValue, made for the whole record before it enters the
            // store and before the file is touched.
            if (Value.typeId() == qMetaTypeId<TFieldDataError>()) {
                rtl::DatabaseError(Value.value<TFieldDataError>().Message, this);
            }
        }
        Store.NewRow(std::move(Row), nullptr);
    }
    // Only sfXML and sfBinary get this far: sfAuto has been resolved and sfJSON has returned.
    const QByteArray Bytes =
        cds::packet::Write(Store, Format == sfXML ? cds::packet::TFormat::XmlUtf8 : cds::packet::TFormat::Binary);
    TFileStream Stream(FileName, fmCreate);
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}
