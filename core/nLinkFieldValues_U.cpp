/*
 * Stores the names and values of a record's key, starting from rtl::Null() instead of a default
 * QVariant, so an unfilled key reads as Null; the setters and Assign return this for chaining.
 */
#include "core/nLinkFieldValues_U.h"

#include "platform/rtl/Variant.h"

TARNEX_IMPLEMENT_CLASS(TnLinkFieldValues) {}

TnLinkFieldValues::TnLinkFieldValues() : FKeyValues(rtl::Null()) {}

TnLinkFieldValues* TnLinkFieldValues::KeyFields(const QString& Value) {
    FKeyFields = Value;
    return this;
}

TnLinkFieldValues* TnLinkFieldValues::KeyValues(const QVariant& Values) {
    FKeyValues = Values;
    return this;
}

TnLinkFieldValues* TnLinkFieldValues::Assign(const TnLinkFieldValues* Source) {
    if (Source != nullptr) {
        FKeyFields = Source->FKeyFields;
        FKeyValues = Source->FKeyValues;
    }
    return this;
}
