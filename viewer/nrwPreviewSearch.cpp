// The preview's search (hits of a text in the label items, page by page), the stepping through
// hits with F3 and Shift+F3, the key commands and the copy of the reading band's line.
#include <QString>
#include <algorithm>
#include <memory>

#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nEdit_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwView.h"

namespace {

constexpr Byte AlignCenter = 1;
constexpr Byte AlignRight = 2;
constexpr Byte AlignJustify = 7;
// Labels this close to the band (stored units) are on its line.
constexpr Integer BandLineTolerance = 5;
// The line a justified label fills is this much narrower than the label.
constexpr Integer JustifyMargin = 5;

// Text widths on a canvas, with the platform's text justification: each break character (the
// blank) of a measured text gets Share more units, and the first Rest of them one more.
class TMeasure {
public:
    explicit TMeasure(const TCanvas* Canvas) : FCanvas(Canvas) {}

    // An Extra of 10 over 4 breaks gives each blank 2 units and the first two one more. A text
    // with three blanks thus gains 3 * 2 + 2 = 8, the whole line with four gains 10. A negative
    // Extra narrows in the same way, since the remainder keeps its sign. Without a canvas or a
    // text the width is 0.
    Integer Width(const QString& Text) const {
        if (FCanvas == nullptr || Text.isEmpty()) {
            return 0;
        }
        Integer W = FCanvas->TextWidth(Text);
        if (FBreaks > 0) {
            const Integer N = static_cast<Integer>(Text.count(QLatin1Char(' ')));
            const Integer Rest = FExtra - FExtra / FBreaks * FBreaks;
            W += N * (FExtra / FBreaks) + (Rest >= 0 ? std::min(N, Rest) : -std::min(N, -Rest));
        }
        return W;
    }
    Integer Height(const QString& Text) const { return FCanvas != nullptr ? FCanvas->TextHeight(Text) : 0; }

    // Extra units spread over Breaks blanks (0 breaks: none).
    void Justify(Integer Extra, Integer Breaks) {
        FExtra = Extra;
        FBreaks = Breaks;
    }
    void Reset() { Justify(0, 0); }

private:
    const TCanvas* FCanvas;
    Integer FExtra = 0;
    Integer FBreaks = 0;
};

// The keys' modifiers alone (mouse buttons held do not count).
TShiftState Modifiers(TShiftState Shift) {
    return Shift * TShiftState{ssShift, ssAlt, ssCtrl};
}

}  // namespace

// Collects the hits of one page in FCds, at most one per label, with positions before zooming. The
// list is emptied first, so after a false it holds nothing. Accents and case do not count.
// ReadPageData must come before the ReadItem calls, which then deliver the page's items one after
// the other.
bool TnrwPreview::Locate(Integer _APageNumber, const QString& _AText) {
    FCds->EmptyDataSet();
    IsPageChange = false;
    if (FInArchive || FStore->pTempFile() == nullptr) {
        return false;
    }
    TnrwPageRecord Page;
    if (!FStore->ReadPageData(_APageNumber, Page)) {
        return false;
    }
    QString Search = _AText;
    npqUtil::RemoveAccents(Search);
    if (Search.isEmpty()) {
        return false;  // an empty text is found nowhere
    }

    TnrwPagePainter& Painter = *FPainter;
    TMeasure Measure(Painter.Canvas());
    // Font items are applied only when a label needs measuring: the last one read and the last
    // one that carried a name give the canvas the font all of them in order would have given.
    TnrwItemRecord LastFont;
    TnrwItemRecord LastNamedFont;
    bool FontPending = false;
    bool NamedPending = false;
    bool NamedIsLast = false;

    const Integer N = Page.NumberOfObjects();
    for (Integer I = 0; I < N; ++I) {
        TnrwItemRecord Item;
        if (!FStore->ReadItem(Item)) {
            break;
        }
        const Byte Kind = Item.ItemTypeByte();
        if (Kind == nrwItemFont) {
            LastFont = Item;
            FontPending = true;
            NamedIsLast = Item.FontLength() > 0;
            if (NamedIsLast) {
                LastNamedFont = Item;
                NamedPending = true;
            }
            continue;
        }
        if (Kind != nrwItemLabel) {
            continue;
        }
        QString Caption = FStore->ReadString(Item.LabelStart(), Item.LabelLength());
        if (Caption.size() < Search.size()) {
            continue;
        }
        if (FOEMConvert) {
            using rtl::codepage::TCodePage;
            // The caption is compared in its converted form: é is byte 0x82 in CP850, which
            // Windows-1252 reads as a low quotation mark.
            Caption = rtl::codepage::Decode(rtl::codepage::Encode(Caption, TCodePage::CP850),
                                            TCodePage::Windows1252);
        }
        npqUtil::RemoveAccents(Caption);
        if (!Caption.contains(Search, Qt::CaseInsensitive)) {
            continue;
        }

        // If font A has a name and B after it has none, A is applied for its name and then B for
        // the rest. If the last font has a name, it alone is enough. Once applied, nothing is
        // pending and the canvas keeps its font for the labels that follow.
        if (NamedPending && !NamedIsLast) {
            Painter.FontItem(LastNamedFont);
        }
        if (FontPending) {
            Painter.FontItem(LastFont);
        }
        FontPending = NamedPending = false;

        // The label where the painter draws it: at the screen's resolution, as the widths.
        Integer LabelLeft = Painter.ConvertUnit(Item.LabelLeft());
        const Integer LabelRight = Painter.ConvertUnit(Item.LabelRight());
        const Integer LabelTop = Painter.ConvertUnit(Item.LabelTop());
        const Byte Alignment = Item.Alignment();
        // Blanks at the end and the start take no share of the extra space: the trailing ones are
        // cut, the leading ones move LabelLeft by their width. A caption of one word has no blank
        // to stretch and stays at the left, leading blanks included.
        if (Alignment == AlignJustify) {
            Caption = rtl::TrimRight(Caption);
            qsizetype Leading = 0;
            while (Leading < Caption.size() && Caption[Leading] == QLatin1Char(' ')) {
                ++Leading;
            }
            const Integer Breaks = static_cast<Integer>(Caption.mid(Leading).count(QLatin1Char(' ')));
            if (Breaks > 0) {
                if (Leading > 0) {
                    LabelLeft += Measure.Width(QString(Leading, QLatin1Char(' ')));
                    Caption = rtl::Trim(Caption);
                }
                // For a line from 100 to 405 and a text 270 wide with three blanks, Extra is 405 -
                // 100 - 5 - 270 = 30, so each blank grows by 10. It is computed before Justify,
                // while the widths are still plain.
                const Integer Extra = LabelRight - LabelLeft - JustifyMargin - Measure.Width(Caption);
                Measure.Justify(Extra, Breaks);
            }
        }

        // Position from 0; not found after the trimming above: from the start.
        const qsizetype P = std::max<qsizetype>(0, Caption.indexOf(Search, 0, Qt::CaseInsensitive));
        const Integer Prefix = Measure.Width(Caption.left(P));
        const Integer Match = Measure.Width(Caption.mid(P, Search.size()));

        FCds->Append();
        FCds->SetTop(LabelTop);
        FCds->SetBottom(LabelTop + Measure.Height(Caption));
        Integer Left;
        // Centred from 100 to 300 with a width of 80 and a prefix of 20, the hit starts at 100 +
        // 100 - 40 + 20 = 180. A justified label takes the default branch, as its line starts at
        // LabelLeft.
        switch (Alignment) {
            case AlignRight:
                Left = LabelRight - Measure.Width(Caption) + Prefix;
                break;
            case AlignCenter:
                Left = LabelLeft + (LabelRight - LabelLeft) / 2 - Measure.Width(Caption) / 2 + Prefix;
                break;
            default:
                Left = LabelLeft + Prefix;
                break;
        }
        // Must follow the switch, which still measures the caption, and precede the next label,
        // whose widths must start plain.
        Measure.Reset();
        FCds->SetLeft(Left);
        FCds->SetRight(Left + Match);
        FCds->Post();
    }
    FCds->SetRecNo(1);
    return !FCds->IsEmpty();
}

QString TnrwPreview::ToolbarSearchText() const {
    if (fToolbar == nullptr || fToolbar->edtLocate == nullptr) {
        return QString();
    }
    return fToolbar->edtLocate->Text();
}

// Moves one hit on or back: first within the current list, then by searching further pages in that
// direction, without wrapping round at the first or last page.
void TnrwPreview::StepHit(Integer Direction) {
    if (Busy()) {
        return;
    }
    // With IsPageChange set the shown page itself is searched, otherwise its neighbour: going
    // forward from page 4, Start is 4 or 5.
    const Integer Start = fPageNumber + (IsPageChange ? 0 : Direction);
    IsPageChange = false;
    const bool Forward = Direction > 0;
    const bool More = !FCds->IsEmpty() && (Forward ? FCds->RecNo() < FCds->RecordCount() : FCds->RecNo() > 1);
    if (More) {
        if (Forward) {
            FCds->Next();
        } else {
            FCds->Prior();
        }
    } else if (Forward ? Start <= fPageCount : Start >= 1) {
        const QString Text = ToolbarSearchText();
        // Locate empties the list it fills, so the old hits are set aside and put back when no
        // page has one.
        std::unique_ptr<TnrwListLocate> Old = std::move(FCds);
        FCds = std::make_unique<TnrwListLocate>();
        bool Found = false;
        if (!Text.isEmpty()) {
            for (Integer P = Start; Forward ? P <= fPageCount : P >= 1; P += Direction) {
                if (Locate(P, Text)) {
                    Found = true;
                    SetPageNumber(P);
                    if (!Forward) {
                        // Going back, the last hit on the page is the nearest, while Locate leaves
                        // the first one current.
                        FCds->SetRecNo(FCds->RecordCount());
                    }
                    break;
                }
            }
        }
        if (!Found) {
            FCds = std::move(Old);
        }
    }
    SetFaixaLocateTop(rtl::MulDiv(FCds->Top(), fZoomPercent, 100));  // hits are logical units
    Resize();
    RefreshPage();
}

void TnrwPreview::LocateNext() {
    StepHit(1);
}

void TnrwPreview::LocatePrior() {
    StepHit(-1);
}

// Searches from the shown page to the last one, without returning to page 1. Unlike StepHit it
// does not keep the earlier hits: each page tried clears them, so a miss leaves the list empty.
bool TnrwPreview::LocateFromShownPage(const QString& _AText) {
    if (Busy()) {
        return false;
    }
    for (Integer P = std::max<Integer>(1, fPageNumber); P <= fPageCount; ++P) {
        if (Locate(P, _AText)) {
            SetPageNumber(P);
            SetFaixaLocateTop(rtl::MulDiv(FCds->Top(), fZoomPercent, 100));  // hits are logical units
            Resize();
            RefreshPage();
            return true;
        }
    }
    RefreshPage();
    return false;
}

void TnrwPreview::WheelNotify(Integer Delta, Integer Count) {
    bool Handled = false;
    for (Integer I = 0; I < Count; ++I) {
        MouseWheel(this, TShiftState(), Delta, TPoint(), Handled);
    }
}

void TnrwPreview::ScrollPageTo(Integer Position) {
    VertBar()->SetPosition(Position);
    Resize();
    if (fZoom == nrwZoom100) {
        DrawVertRuler(FrameBox(), VertBar()->Position());
    }
}

// Most handled keys are set to 0 so that no control acts on them as well; F3, copying and full
// screen leave Key as it was. Only no modifier, Ctrl alone or Shift alone are served, so
// Ctrl+Shift+F3 does nothing.
void TnrwPreview::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    const TShiftState Mods = Modifiers(Shift);
    const bool None = Mods.Empty();
    const bool CtrlOnly = Mods == TShiftState{ssCtrl};
    const bool ShiftOnly = Mods == TShiftState{ssShift};
    TnrwPreviewToolbar* const Bar = fToolbar;
    auto Focus = [&Key](TWinControl* Control) {
        if (Control != nullptr && Control->CanFocus()) {
            Control->SetFocus();
        }
        Key = 0;
    };

    if (None) {
        switch (Key) {
            case VK_PRIOR:
                PagePrior();
                Key = 0;
                return;
            case VK_NEXT:
                PageNext();
                Key = 0;
                return;
            case VK_HOME:
                ScrollPageTo(0);
                Key = 0;
                return;
            case VK_END:
                // Leaves five sixths of the window's height for the end of the page: a height of
                // 1800 in a window of 600 scrolls to 1300.
                ScrollPageTo(fZoomHeight - rtl::MulDiv(ClientHeight(), 5, 6));
                Key = 0;
                return;
            case VK_UP:
            case VK_DOWN:
                if (Bar != nullptr && Bar->cmbZoom != nullptr && Bar->cmbZoom->Focused()) {
                    return;  // the zoom box takes its arrows
                }
                WheelNotify(Key == VK_UP ? 1 : -1);
                Key = 0;
                return;
            case VK_F3:
                LocateNext();
                return;
            default:
                return;
        }
    }
    if (ShiftOnly) {
        if (Key == VK_F3) {
            LocatePrior();
        }
        return;
    }
    if (!CtrlOnly) {
        return;
    }
    switch (Key) {
        case VK_PRIOR:
            PageFirst();
            Key = 0;
            return;
        case VK_NEXT:
            PageLast();
            Key = 0;
            return;
        case VK_UP: {
            const Integer Before = FFaixaTop;
            SetFaixaTop(Before - FFaixaHeight);
            // An unchanged FFaixaTop means the band could not move further. The view then scrolls
            // by one notch and the band goes to the opposite edge, so that reading continues;
            // Ctrl+Down mirrors this.
            if (FFaixaTop == Before) {
                WheelNotify(1);
                SetFaixaTop(PageBox()->Height() - FFaixaHeight);
            }
            Key = 0;
            return;
        }
        case VK_DOWN: {
            const Integer Before = FFaixaTop;
            SetFaixaTop(Before + FFaixaHeight);
            if (FFaixaTop == Before) {
                WheelNotify(-1);
                SetFaixaTop(0);
            }
            Key = 0;
            return;
        }
        case Word('J'):
            Focus(Bar != nullptr ? Bar->cmbZoom : nullptr);
            return;
        case Word('L'):
            Focus(Bar != nullptr ? Bar->edtLocate : nullptr);
            return;
        case Word('G'):
            Focus(Bar != nullptr ? Bar->edtPage : nullptr);
            return;
        case Word('C'):
            CopyBandLine();
            return;
        case VK_F11:
            ShowFullScreen();
            return;
        default:
            return;
    }
}

// Undoes the zoom first and the resolution second: pixel 300 at 150% is 200, and with 192 stored
// against 96 on screen it becomes 400. The zoom counts as at least 1, which rules out a division
// by zero, and a resolution that is not positive leaves the value unscaled.
Integer TnrwPreview::StoredFromBoxPixels(Integer Y) const {
    const Integer Z = std::max<Integer>(1, fZoomPercent);
    Integer S = Y * 100 / Z;
    const Integer Stored = FStore->fPixelsPerInch;
    const Integer Screen = FPainter->ScreenPixelsPerInch;
    if (Stored > 0 && Screen > 0 && Stored != Screen) {
        S = S * Stored / Screen;
    }
    return S;
}

// Joins the captions on the band's line in stored order, with a blank between them, and puts the
// result on the clipboard. If no label lies there, the text set is empty.
void TnrwPreview::CopyBandLine() {
    IsPageChange = false;
    QString Text;
    TnrwPageRecord Page;
    if (!FInArchive && FStore->pTempFile() != nullptr && fPageNumber >= 1 &&
        FStore->ReadPageData(fPageNumber, Page)) {
        const Integer Band = StoredFromBoxPixels(FFaixaTop);
        const Integer N = Page.NumberOfObjects();
        for (Integer I = 0; I < N; ++I) {
            TnrwItemRecord Item;
            if (!FStore->ReadItem(Item)) {
                break;
            }
            if (Item.ItemTypeByte() != nrwItemLabel) {
                continue;
            }
            const Integer Top = Item.LabelTop();
            // Ends at the first label below the band, which relies on labels being stored from top
            // to bottom. With the band at 400, tops from 395 to 405 are taken.
            if (Top > Band + BandLineTolerance) {
                break;
            }
            if (Top < Band - BandLineTolerance) {
                continue;
            }
            const QString Caption = FStore->ReadString(Item.LabelStart(), Item.LabelLength());
            if (Caption.isEmpty()) {
                continue;
            }
            if (!Text.isEmpty()) {
                Text += QLatin1Char(' ');
            }
            Text += Caption;
        }
    }
    rtl::Interaction().SetClipboardText(Text);
}
