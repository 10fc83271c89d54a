#pragma once
// TnLinkFieldValues: the key of a linked record, as key field names and key values (one value or
// an array of values). Starts with no fields and Null values. The setters return the object, so
// calls chain:
//
//   Valores->KeyFields("CODIGO")->KeyValues(12);
#include <QString>
#include <QVariant>

#include "platform/classes/TypeInfo.h"

class TnLinkFieldValues : public TObject {
    TARNEX_CLASS(TnLinkFieldValues, TObject)
public:
    TnLinkFieldValues();
    const QString& KeyFields() const { return FKeyFields; }
    TnLinkFieldValues* KeyFields(const QString& Value);
    const QVariant& KeyValues() const { return FKeyValues; }
    TnLinkFieldValues* KeyValues(const QVariant& Values);
    // Copies key fields and key values of Source (nullptr: leaves them as they are).
    TnLinkFieldValues* Assign(const TnLinkFieldValues* Source);

private:
    QString FKeyFields;
    QVariant FKeyValues;
};
