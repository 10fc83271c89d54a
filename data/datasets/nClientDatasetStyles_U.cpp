/*
 * Publishes the properties of a value-dependent style and of its font for streaming, and copies
 * both by value. Each style owns one font object for its whole life, so assigning a style writes
 * the source's font values into that object instead of sharing a pointer. A source of another
 * class is handed to the inherited Assign.
 */
#include "data/datasets/nClientDatasetStyles_U.h"

TARNEX_IMPLEMENT_CLASS(TnFonteEstilo) {
    P.Integer("Charset", &TnFonteEstilo::Charset, &TnFonteEstilo::SetCharset).TypeName("TFontCharset");
    P.Integer("Color", &TnFonteEstilo::Color, &TnFonteEstilo::SetColor).TypeName("TColor");
    P.Integer("Height", &TnFonteEstilo::Height, &TnFonteEstilo::SetHeight);
    P.String("Name", &TnFonteEstilo::Name, &TnFonteEstilo::SetName);
    P.Enum("Pitch", &TnFonteEstilo::Pitch, &TnFonteEstilo::SetPitch).Default(fpDefault);
    P.Set("Style", &TnFonteEstilo::Style, &TnFonteEstilo::SetStyle);
}

void TnFonteEstilo::SetName(const QString& Value) {
    // The previous name survives an empty value: after "Arial", setting "" still leaves "Arial".
    if (!Value.isEmpty()) {
        FName = Value;
    }
}

void TnFonteEstilo::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<TnFonteEstilo*>(Source)) {
        FCharset = Other->FCharset;
        FColor = Other->FColor;
        FHeight = Other->FHeight;
        FName = Other->FName;
        FPitch = Other->FPitch;
        FStyle = Other->FStyle;
        return;
    }
    inherited::Assign(Source);
}

TARNEX_IMPLEMENT_CLASS(TnClientdatasetStyle) {
    P.String("FieldValue", &TnClientdatasetStyle::FieldValue, &TnClientdatasetStyle::SetFieldValue);
    P.Integer("Color", &TnClientdatasetStyle::Color, &TnClientdatasetStyle::SetColor).TypeName("TColor");
    // Registered with a getter only, because the style owns the font object; its values are
    // reached through that pointer.
    P.Object("Font", &TnClientdatasetStyle::Font);
}

TnClientdatasetStyle::TnClientdatasetStyle(TCollection* Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TnFonteEstilo>()) {}

TnClientdatasetStyle::~TnClientdatasetStyle() = default;

QString TnClientdatasetStyle::DisplayName() const {
    if (FFieldValue.isEmpty()) {
        return inherited::DisplayName();
    }
    return QStringLiteral("Estilo para valor \"") + FFieldValue + u'"';
}

void TnClientdatasetStyle::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<TnClientdatasetStyle*>(Source)) {
        FFieldValue = Other->FFieldValue;
        // The constructor creates FFont and nothing replaces it, so neither side needs a null
        // test.
        FFont->Assign(Other->FFont.get());
        FColor = Other->FColor;
        return;
    }
    inherited::Assign(Source);
}
