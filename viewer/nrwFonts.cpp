/*
 * Keeps the fonts a report uses, each with an optional replacement for the printer, and the list
 * of fonts the current printer offers with their widths. Report fonts are referred to by index:
 * items are only ever appended, so an index from AddFont or AddNewFont holds until Clear or Assign
 * empties the list. Lookups by that index pass through FontItem, where ShowError decides between
 * an exception and an empty result. RefreshAllFonts joins the two lists: when the selected printer
 * changes it refills the printer list, measures on the canvas that GetWidth also uses, and may
 * drop replacements the printer does not offer.
 */
#include "viewer/nrwFonts.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "platform/classes/StringList.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnrwDataFontObject) {}
TARNEX_IMPLEMENT_CLASS(TnrwFontsMan) {}

namespace {

// The names are plain UTF-16 pointers so that the table can be constexpr; TextFontName converts
// them to QString once.
struct TTextFont {
    const char16_t* Name;
    Word Width;
};

// Pitches of a text printer: 10, 12, 17 and 20 characters per inch.
constexpr std::array<TTextFont, TnrwFontsMan::TextFontCount> TextFonts{{
    {u"Normal (10cpp)", 10},
    {u"Elite (12cpp)", 8},
    {u"Compactado (17cpp)", 6},
    {u"Elite Compactado (20cpp)", 5},
}};

// Face names of a printer's fonts are at most this long.
constexpr qsizetype MaxFaceName = 32;

}  // namespace

// ---- TnrwFontItem -----------------------------------------------------------------------------

TnrwFontItem::TnrwFontItem() : fFont(std::make_unique<TFont>()) {}

// Defined here because the header only forward-declares TFont, and the unique_ptr members need the
// complete type to delete it.
TnrwFontItem::~TnrwFontItem() = default;

// Copies into this item's own TFont objects, so a pointer from Font stays valid. A pointer from
// FontConv dangles afterwards when the source has no conversion font.
void TnrwFontItem::Assign(const TnrwFontItem& Source) {
    if (&Source == this) {
        return;
    }
    fFont->Assign(Source.fFont.get());
    fDataFont = Source.fDataFont;
    if (Source.fFontConv) {
        EnsureFontConv()->Assign(Source.fFontConv.get());
    } else {
        fFontConv.reset();
    }
}

TFont* TnrwFontItem::EnsureFontConv() {
    if (!fFontConv) {
        fFontConv = std::make_unique<TFont>();
    }
    return fFontConv.get();
}

void TnrwFontItem::DeleteFontConv() {
    fFontConv.reset();
}

// ---- TnrwFontsMan -----------------------------------------------------------------------------

const QString& TnrwFontsMan::TextFontName(Integer Index) {
    // Built on the first call and kept for the whole run, which is why a reference can be
    // returned; Empty serves the same purpose for an index outside 0..3.
    static const std::array<QString, TextFontCount> Names = [] {
        std::array<QString, TextFontCount> Result;
        for (size_t I = 0; I < TextFonts.size(); ++I) {
            Result[I] = QString::fromUtf16(TextFonts[I].Name);
        }
        return Result;
    }();
    static const QString Empty;
    return Index >= 0 && Index < TextFontCount ? Names[static_cast<size_t>(Index)] : Empty;
}

// The width is the nominal one of the table. TMPF_DEVICE marks the entry for RefreshAllFonts,
// which on a graphic printer replaces that width with a measured one.
TnrwDataFont TnrwFontsMan::TextFontData(Integer Index) {
    if (Index < 0 || Index >= TextFontCount) {
        return {};
    }
    return {TMPF_DEVICE, TextFonts[static_cast<size_t>(Index)].Width, 0};
}

TnrwFontsMan::TnrwFontsMan(TComponent* AOwner)
    : TComponent(AOwner),
      fFontBackup(std::make_unique<TFont>()),
      fAllFonts(std::make_unique<TStringList>(true)) {}

TnrwFontsMan::~TnrwFontsMan() {
    Clear();
    try {
        FCanvasPrinter.reset();
    } catch (...) {
        // The printer canvas goes quietly.
    }
}

// Copies the report fonts only, under the same indices as in Source; the printer list, the canvas
// and ShowError stay as they are. The self check matters because Clear would otherwise empty the
// source first.
void TnrwFontsMan::Assign(const TnrwFontsMan& Source) {
    if (&Source == this) {
        return;
    }
    Clear();
    for (const auto& Item : Source.fFonts) {
        auto Copy = std::make_unique<TnrwFontItem>();
        Copy->Assign(*Item);
        fFonts.push_back(std::move(Copy));
    }
}

Integer TnrwFontsMan::FindFont(const TFont* AFont) const {
    if (!AFont) {
        return -1;
    }
    for (size_t I = 0; I < fFonts.size(); ++I) {
        const TFont* Font = fFonts[I]->Font();
        if (Font->Size() == AFont->Size() && Font->Name().compare(AFont->Name(), Qt::CaseInsensitive) == 0) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

// Since FindFont ignores styles, adding Arial 10 bold after Arial 10 regular returns the regular
// item's index and the bold style is not stored.
Integer TnrwFontsMan::AddFont(const TFont* AFont) {
    if (!AFont) {
        return -1;
    }
    Integer Index = FindFont(AFont);
    if (Index < 0) {
        TnrwFontItem* Item = AddNewFont(Index);
        Item->Font()->Assign(const_cast<TFont*>(AFont));
    }
    return Index;
}

// The returned pointer survives later additions, because the vector moves only the unique_ptrs and
// not the items.
TnrwFontItem* TnrwFontsMan::AddNewFont(Integer& AIndex) {
    fFonts.push_back(std::make_unique<TnrwFontItem>());
    AIndex = FontsCount() - 1;
    return fFonts.back().get();
}

void TnrwFontsMan::Clear() {
    fFonts.clear();
}

bool TnrwFontsMan::IsFontIndex(Integer Index) const {
    if (Index >= 0 && Index < FontsCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError::CreateFmt(QStringLiteral("Erro: Índice de fonte [%d] não existe"), {Index});
    }
    return false;
}

TnrwFontItem* TnrwFontsMan::FontItem(Integer Index) const {
    return IsFontIndex(Index) ? fFonts[static_cast<size_t>(Index)].get() : nullptr;
}

TFont* TnrwFontsMan::Fonts(Integer Index) const {
    const TnrwFontItem* Item = FontItem(Index);
    return Item ? Item->Font() : nullptr;
}

TFont* TnrwFontsMan::FontsConv(Integer Index) const {
    const TnrwFontItem* Item = FontItem(Index);
    return Item ? Item->FontConv() : nullptr;
}

TnrwDataFont TnrwFontsMan::FontsData(Integer Index) const {
    const TnrwFontItem* Item = FontItem(Index);
    return Item ? Item->DataFont() : TnrwDataFont{};
}

void TnrwFontsMan::SetFontsData(Integer Index, const TnrwDataFont& Value) {
    if (TnrwFontItem* Item = FontItem(Index)) {
        Item->SetDataFont(Value);
    }
}

// Overwrites a conversion font chosen earlier; GetOrCopyToConv is the call that keeps it.
TFont* TnrwFontsMan::CopyToConv(Integer Index) {
    TnrwFontItem* Item = FontItem(Index);
    if (!Item) {
        return nullptr;
    }
    TFont* Conv = Item->EnsureFontConv();
    Conv->Assign(Item->Font());
    return Conv;
}

TFont* TnrwFontsMan::GetOrCopyToConv(Integer Index) {
    TnrwFontItem* Item = FontItem(Index);
    if (!Item) {
        return nullptr;
    }
    return Item->FontConv() ? Item->FontConv() : CopyToConv(Index);
}

void TnrwFontsMan::DeleteConv(Integer Index) {
    if (TnrwFontItem* Item = FontItem(Index)) {
        Item->DeleteFontConv();
    }
}

bool TnrwFontsMan::CreateOrRefreshCanvasPrinter() {
    try {
        TPrinter& Printer = rtl::Printer();
        // Raises when there is no printer.
        const Integer Dpi = Printer.DeviceCaps(LOGPIXELSY);
        if (Dpi <= 0) {
            return false;
        }
        if (!FCanvasPrinter) {
            FCanvasPrinter = std::make_unique<TCanvas>();
        }
        FCanvasPrinter->SetDevice(Printer.Handle());
        TFont* Font = FCanvasPrinter->Font();
        if (Font->PixelsPerInch() != Dpi) {
            // The size is read before the resolution changes and set again after it, so the font
            // keeps its point size on the printer.
            const Integer Size = Font->Size();
            Font->SetPixelsPerInch(Dpi);
            Font->SetSize(Size);
        }
        return true;
    } catch (...) {
        return false;
    }
}

Word TnrwFontsMan::GetWidth(const TFont* AFont) {
    if (!AFont || (!FCanvasPrinter && !CreateOrRefreshCanvasPrinter())) {
        return 0;
    }
    try {
        FCanvasPrinter->Font()->Assign(const_cast<TFont*>(AFont));
        // Clamped before the cast, since a width of 65536 would otherwise wrap to 0 in a Word.
        return static_cast<Word>(
            std::clamp<Integer>(FCanvasPrinter->TextWidth(QStringLiteral("0")), 0, 0xFFFF));
    } catch (...) {
        return 0;
    }
}

void TnrwFontsMan::AddPrinterFont(const QString& Name, const TnrwDataFont& Data) {
    fAllFonts->AddObject(Name, new TnrwDataFontObject(Data));
}

TnrwDataFont TnrwFontsMan::AllFontsData(Integer Index) const {
    if (Index < 0 || Index >= fAllFonts->Count()) {
        return {};
    }
    const auto* Data = dynamic_cast<const TnrwDataFontObject*>(fAllFonts->Objects(Index));
    return Data ? Data->DataFont : TnrwDataFont{};
}

bool TnrwFontsMan::RefreshAllFonts() {
    TPrinter& Printer = rtl::Printer();
    const Integer Current = Printer.PrinterIndex();
    if (Current == fIndexPrinter) {
        return false;
    }
    fAllFonts->Clear();
    // Leaves before fIndexPrinter is updated, so the next call tries to build the list again.
    if (!CreateOrRefreshCanvasPrinter()) {
        return true;
    }
    for (Integer I = 0; I < TextFontCount; ++I) {
        AddPrinterFont(TextFontName(I), TextFontData(I));
    }
    bool CharStream = true;
    try {
        CharStream = (Printer.DeviceCaps(TECHNOLOGY) & DT_CHARSTREAM) != 0;
    } catch (...) {
        // Treated as a text printer: only the built-in fonts.
    }
    if (!CharStream) {
        for (const TPrinterFont& Face : Printer.Fonts()) {
            AddPrinterFont(Face.Name.left(MaxFaceName), {Face.PitchAndFamily, 0, 0});
        }
        // Device fonts (the built-in ones among them) take their measured width.
        TFont* CanvasFont = FCanvasPrinter->Font();
        // Only the name changes from entry to entry, so all widths are taken at the size the
        // canvas font already has. Entries without the device flag keep width 0.
        for (Integer I = 0; I < fAllFonts->Count(); ++I) {
            auto* Data = dynamic_cast<TnrwDataFontObject*>(fAllFonts->Objects(I));
            if (!Data || (Data->DataFont.PitchAndFamily & TMPF_DEVICE) == 0) {
                continue;
            }
            CanvasFont->SetName(fAllFonts->Strings(I));
            Data->DataFont.Width = static_cast<Word>(
                std::clamp<Integer>(FCanvasPrinter->TextWidth(QStringLiteral("0")), 0, 0xFFFF));
        }
        // The list must be complete by now, because a conversion font survives only if its name is
        // found there; the four text fonts count too. On a character printer this step is skipped.
        for (const auto& Item : fFonts) {
            if (Item->FontConv() && fAllFonts->IndexOf(Item->FontConv()->Name()) < 0) {
                Item->DeleteFontConv();
            }
        }
    }
    fIndexPrinter = Current;
    return true;
}
