#pragma once
// Value-dependent styles of a field definition: the colour and font a grid gives the cells (or
// rows) whose field holds FieldValue. The data layer only stores, streams and copies them; the
// grid reads them when it draws.
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/FontTypes.h"

// The font of a style without painting: the published values of the platform's TFont (Charset,
// Color, Height, Name, Pitch, Style) with its defaults ("Tahoma", Height -11, clWindowText), so
// streams of either read into the other and the grid copies them into its TFont.
class TnFonteEstilo : public TPersistent {
    TARNEX_CLASS(TnFonteEstilo, TPersistent)
public:
    TnFonteEstilo() = default;

    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value) { FCharset = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Pixels; negative for the character height (-11 is 8 points at 96 pixels per inch).
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    const QString& Name() const { return FName; }
    // An empty name is ignored, as the platform's font does.
    void SetName(const QString& Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value) { FPitch = Value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value) { FStyle = Value; }

    // From another TnFonteEstilo; anything else defers to TPersistent.
    void Assign(TPersistent* Source) override;

private:
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = static_cast<TColor>(0xFF000008u);  // clWindowText
    Integer FHeight = -11;
    QString FName = QStringLiteral("Tahoma");
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
};

class TnClientdatasetStyle : public TCollectionItem {
    TARNEX_CLASS(TnClientdatasetStyle, TCollectionItem)
public:
    explicit TnClientdatasetStyle(TCollection* Collection);
    ~TnClientdatasetStyle() override;

    // The field value the style is for.
    const QString& FieldValue() const { return FFieldValue; }
    void SetFieldValue(const QString& Value) { FFieldValue = Value; }
    // White at creation; always streamed.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Own font; setting copies its values.
    TnFonteEstilo* Font() const { return FFont.get(); }

    // "Estilo para valor "<FieldValue>"" when FieldValue is set, else the platform's name.
    QString DisplayName() const override;
    // From another style: FieldValue, the font's values and Color; anything else defers to the
    // platform.
    void Assign(TPersistent* Source) override;

private:
    QString FFieldValue;
    TColor FColor = 0xFFFFFF;
    std::unique_ptr<TnFonteEstilo> FFont;
};
