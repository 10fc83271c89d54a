#pragma once
// The fonts of a report and their printer conversions: one item per distinct font (name
// ignoring case, and size), each with an optional conversion font that replaces it on the
// printer; and the fonts the current printer offers, led by four fixed-pitch text fonts.
//
//   TnrwFontsMan Fontes(nullptr);
//   Integer I = Fontes.AddFont(LabelFont);       // the first item of that name and size
//   Fontes.GetOrCopyToConv(I)->SetName(QStringLiteral("Normal (10cpp)"));
//   Fontes.RefreshAllFonts();                   // "Normal (10cpp)", ..., the printer's fonts
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TCanvas;
class TFont;
class TStringList;

// Pitch-and-family flags (4 TrueType, 8 device font) and the width of "0" in printer pixels,
// or the nominal width of a built-in text font.
struct TnrwDataFont {
    Byte PitchAndFamily = 0;
    Word Width = 0;
    Byte Reserved = 0;
};

// The object value of an entry of TnrwFontsMan::AllFonts.
class TnrwDataFontObject : public TObject {
    TARNEX_CLASS(TnrwDataFontObject, TObject)
public:
    TnrwDataFontObject() = default;
    explicit TnrwDataFontObject(const TnrwDataFont& Data) : DataFont(Data) {}
    TnrwDataFont DataFont;
};

// A report font, its conversion font (none until set) and the chosen printer font's data.
class TnrwFontItem {
public:
    TnrwFontItem();
    ~TnrwFontItem();
    TnrwFontItem(const TnrwFontItem&) = delete;
    TnrwFontItem& operator=(const TnrwFontItem&) = delete;

    // The source's font and data; a copy of its conversion font, or none when it has none.
    void Assign(const TnrwFontItem& Source);

    TFont* Font() const { return fFont.get(); }
    TFont* FontConv() const { return fFontConv.get(); }
    // Creates the conversion font when missing (not copied from Font).
    TFont* EnsureFontConv();
    void DeleteFontConv();
    const TnrwDataFont& DataFont() const { return fDataFont; }
    void SetDataFont(const TnrwDataFont& Value) { fDataFont = Value; }

private:
    std::unique_ptr<TFont> fFont;
    std::unique_ptr<TFont> fFontConv;
    TnrwDataFont fDataFont;
};

class TnrwFontsMan : public TComponent {
    TARNEX_CLASS(TnrwFontsMan, TComponent)
public:
    // The built-in text fonts, always the first entries of AllFonts.
    static constexpr Integer TextFontCount = 4;
    static const QString& TextFontName(Integer Index);
    static TnrwDataFont TextFontData(Integer Index);

    explicit TnrwFontsMan(TComponent* AOwner = nullptr);
    ~TnrwFontsMan() override;

    // Clear, then a copy of every item of Source.
    void Assign(const TnrwFontsMan& Source);
    using TComponent::Assign;
    // The first item whose font has AFont's name (ignoring case) and size; styles are not
    // compared. -1 when none (or no font).
    Integer FindFont(const TFont* AFont) const;
    // FindFont, or a new item with a copy of AFont; its index (-1 for no font).
    Integer AddFont(const TFont* AFont);
    // A new item with a default font, and its index in AIndex.
    TnrwFontItem* AddNewFont(Integer& AIndex);
    void Clear();

    Integer FontsCount() const { return static_cast<Integer>(fFonts.size()); }
    // Indexed access checks the index with IsFontIndex: nullptr (or empty data) for a bad one
    // while ShowError is off.
    TFont* Fonts(Integer Index) const;
    TFont* FontsConv(Integer Index) const;
    TnrwDataFont FontsData(Integer Index) const;
    void SetFontsData(Integer Index, const TnrwDataFont& Value);
    TnrwFontItem* FontItem(Integer Index) const;
    // The conversion font made a copy of the report font (created when missing).
    TFont* CopyToConv(Integer Index);
    // The conversion font, or CopyToConv when there is none.
    TFont* GetOrCopyToConv(Integer Index);
    void DeleteConv(Integer Index);
    // True for 0 <= Index < FontsCount; otherwise EnpqError "Erro: Índice de fonte [n] não
    // existe" while ShowError is on, else False.
    bool IsFontIndex(Integer Index) const;

    // The measuring canvas on the current printer, its font at the printer's vertical
    // resolution; False when there is no usable printer.
    bool CreateOrRefreshCanvasPrinter();
    // Width of "0" in AFont on the printer canvas; 0 when it cannot be measured.
    Word GetWidth(const TFont* AFont);
    // Rebuilds AllFonts when the current printer is not the one it was built for: the four text
    // fonts, then on a graphic printer its fonts, and conversion fonts the printer lacks are
    // dropped. True when it rebuilt (also when the printer canvas failed: the list stays empty).
    bool RefreshAllFonts();

    // Printer font names, each with a TnrwDataFontObject (owned) as its object.
    TStringList* AllFonts() const { return fAllFonts.get(); }
    // The data of an entry of AllFonts; empty data outside the list.
    TnrwDataFont AllFontsData(Integer Index) const;
    TFont* FontBackup() const { return fFontBackup.get(); }
    TCanvas* CanvasPrinter() const { return FCanvasPrinter.get(); }
    Integer IndexPrinter() const { return fIndexPrinter; }

    bool ShowError = true;

private:
    void AddPrinterFont(const QString& Name, const TnrwDataFont& Data);

    std::vector<std::unique_ptr<TnrwFontItem>> fFonts;
    std::unique_ptr<TFont> fFontBackup;
    Integer fIndexPrinter = -1;
    std::unique_ptr<TStringList> fAllFonts;
    std::unique_ptr<TCanvas> FCanvasPrinter;
};
