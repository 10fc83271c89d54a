/*
 * Builds a small alignment tool window from a table of 18 buttons and hands their clicks to
 * whoever set OnAlign; no aligning is done here. A button's place in the table plus one is its
 * tag, and the same number picks its drawing, its slot in fButtons and its turn in the one-row
 * order, so reordering the table changes all of them together. The constructor lays the buttons
 * out in two rows, and PanelButLine can later move them into one. Closing the window hides it and
 * tells the layout that owns it.
 */
#include "designer/nrwAlign.h"

#include "designer/nrwPage1.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Menus.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwAlign) {}

namespace {
// Hint holds accented text and is read as UTF-8, while Name and Resource are read as Latin-1. Row
// 1 is the upper row and any other value lands in the lower one; Left is in pixels within the
// panel.
struct TButtonDef {
    const char* Name;
    const char* Hint;
    const char* Resource;
    int Row;
    int Left;
};

// By tag, 1 to 18.
const TButtonDef Defs[TfrmnrwAlign::ButtonCount] = {
    {"butLeftEdges", "Alinhar a esquerda", "nrw_ALIGN_ALIGN_LEFT_EDGES", 1, 64},
    {"butAlignHorizontalCenters", "Centralizar horizontal", "nrw_ALIGN_ALIGN_HORIZONTAL_CENTERS", 1, 96},
    {"butCenterHorizontallyInWindow", "Centralizar horizontalmente a janela",
     "nrw_ALIGN_CENTER_HORIZONTALLY_IN_WINDOW", 1, 128},
    {"butSpaceEquallyHorizontally", "Espaço igualmente, horizontalmente", "nrw_ALIGN_SPACE_EQUALLY_HORIZONTALLY", 1,
     160},
    {"butAlignRightEdges", "Alinhar a direita", "nrw_ALIGN_ALIGN_RIGHT_EDGES", 1, 192},
    {"butAlignTops", "Alinhar em cima", "nrw_ALIGN_ALIGN_TOPS", 2, 64},
    {"butAlignVerticalCenters", "Centralizar vertical", "nrw_ALIGN_ALIGN_VERTICAL_CENTERS", 2, 96},
    {"butCenterVerticallyInWindow", "Centralizar verticalmente a janela", "nrw_ALIGN_CENTER_VERTICALLY_IN_WINDOW", 2,
     128},
    {"butSpaceEquallyVertically", "Espaço igualmente, verticalmente", "nrw_ALIGN_SPACE_EQUALLY_VERTICALLY", 2, 160},
    {"butAlignBottoms", "Alinhar em baixo", "nrw_ALIGN_ALIGN_BOTTOMS", 2, 192},
    {"butAlignLeftMargin", "Alinhar a margem esquerda", "nrw_ALIGN_ALIGN_LEFT_MARGIN", 1, 32},
    {"butAlignRightMargin", "Alinhar a margem direita", "nrw_ALIGN_ALIGN_RIGHT_MARGIN", 1, 224},
    {"butAlignTopsMargin", "Alinhar na margem ou seções acima", "nrw_ALIGN_ALIGN_TOPS_MARGIN", 2, 32},
    {"butAlignBottomsMargin", "Alinhar na margem ou seções abaixo", "nrw_ALIGN_ALIGN_BOTTOMS_MARGIN", 2, 224},
    {"butAlignMarginTops", "Ajustar margem acima", "nrw_ALIGN_ALIGN_MARGIN_TOPS", 1, 256},
    {"butAlignMarginBottoms", "Ajustar margem abaixo", "nrw_ALIGN_ALIGN_MARGIN_BOTTOMS", 2, 256},
    {"butBringToFront", "Trazer para frente", "nrw_BRING_TO_FRONT", 1, 0},
    {"butSendToBack", "Enviar para atrás", "nrw_SEND_TO_BACK", 2, 0},
};

// Tags in the one-row order.
const int LineOrder[TfrmnrwAlign::ButtonCount] = {17, 18, 11, 1, 2, 3, 4, 5, 12, 13, 6, 7, 8, 9, 10, 14, 15, 16};
}  // namespace

namespace nrwAlign {

// Draws the picture in code, using the resource name just to find the tag. The match is exact,
// case included, and an unknown name leaves the bitmap at 0 by 0.
void LoadGlyph(TBitmap& Bitmap, const QString& ResourceName) {
    int Tag = 0;
    for (int i = 0; i < TfrmnrwAlign::ButtonCount; ++i) {
        if (ResourceName == QLatin1String(Defs[i].Resource)) {
            Tag = i + 1;
        }
    }
    if (Tag == 0) {
        Bitmap.SetSize(0, 0);
        return;
    }
    // Three states (up, disabled, down) of one drawing: bars whose place follows the tag.
    Bitmap.SetSize(48, 16);
    TCanvas* C = Bitmap.Canvas();
    C->Brush()->SetColor(clSilver);
    C->FillRect(TRect(0, 0, 48, 16));
    const TColor Ink[3] = {clNavy, clGray, clBlack};
    for (int g = 0; g < 3; ++g) {
        C->Brush()->SetColor(Ink[g]);
        const int X = g * 16;
        const bool Vertical = Tag >= 6 && Tag <= 10;
        // Moves the start of both bars while their far ends stay put. Tag 3 gives 6, halved to 3
        // for horizontal bars, which run from X+5 to X+12 and X+9; tag 7 gives 4, so its upright
        // bars start at 6 and end at 12 and 9.
        const int Shift = (Tag % 5) * 2;
        if (Vertical) {
            C->FillRect(TRect(X + 3, 2 + Shift, X + 7, 12));
            C->FillRect(TRect(X + 9, 2 + Shift, X + 13, 9));
        } else {
            C->FillRect(TRect(X + 2 + Shift / 2, 3, X + 12, 7));
            C->FillRect(TRect(X + 2 + Shift / 2, 9, X + 9, 13));
        }
    }
}

}  // namespace nrwAlign

TfrmnrwAlign::TfrmnrwAlign(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnrwAlign"));
    SetCaption(QStringLiteral("Alinhamento"));
    SetShowHint(true);
    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetBounds(0, 0, 288, 64);
    SetClientWidth(288);
    SetClientHeight(64);
    for (int i = 0; i < ButtonCount; ++i) {
        const TButtonDef& D = Defs[i];
        auto* B = new TSpeedButton(this);
        B->SetName(QString::fromLatin1(D.Name));
        B->SetParent(Panel1);
        // Rows start at 1 and 33, so 31-pixel buttons end at 32 and 64, the panel's height.
        B->SetBounds(D.Left, D.Row == 1 ? 1 : 33, 31, 31);
        B->SetHint(QString::fromUtf8(D.Hint));
        B->SetTag(i + 1);
        TBitmap Glyph;
        nrwAlign::LoadGlyph(Glyph, QString::fromLatin1(D.Resource));
        B->SetGlyph(&Glyph);
        // Must agree with LoadGlyph, which draws three 16-pixel cells side by side in a 48-pixel
        // bitmap.
        B->SetNumGlyphs(3);
        B->OnClick = MakeEvent(this, &TfrmnrwAlign::ButtonClick);
        fButtons[static_cast<std::size_t>(i)] = B;
    }
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    mnuTop = new TMenuItem(this);
    mnuTop->SetName(QStringLiteral("mnuTop"));
    mnuTop->SetCaption(QStringLiteral("&Sempre visível"));
    mnuTop->SetChecked(true);
    mnuTop->OnClick = MakeEvent(this, &TfrmnrwAlign::mnuTopClick);
    PopupMenu1->Items()->Add(mnuTop);
    mnuHide = new TMenuItem(this);
    mnuHide->SetName(QStringLiteral("mnuHide"));
    mnuHide->SetCaption(QStringLiteral("Oculto"));
    mnuHide->OnClick = MakeEvent(this, &TfrmnrwAlign::mnuHideClick);
    PopupMenu1->Items()->Add(mnuHide);
    OnClose = MakeEvent(this, &TfrmnrwAlign::FormClose);
}

// Keeps each button's size and leaves a 2-pixel gap: at 31 pixels wide, tag 17 goes to 0, tag 18
// to 33 and tag 11 to 66. Panel and form sizes are not changed here.
void TfrmnrwAlign::PanelButLine() {
    Integer Left = 0;
    for (int Tag : LineOrder) {
        TSpeedButton* B = fButtons[static_cast<std::size_t>(Tag - 1)];
        B->SetBounds(Left, 0, B->Width(), B->Height());
        Left += B->Width() + 2;
    }
}

// Sender is passed on unchanged, so the handler can tell the buttons apart by tag. Without a
// handler a click does nothing.
void TfrmnrwAlign::ButtonClick(TObject* Sender) {
    if (OnAlign) {
        OnAlign(Sender);
    }
}

void TfrmnrwAlign::mnuTopClick(TObject*) {
    mnuTop->SetChecked(!mnuTop->Checked());
    fStayOnTop = mnuTop->Checked();
}

void TfrmnrwAlign::mnuHideClick(TObject*) {
    Hide();
}

void TfrmnrwAlign::FormClose(TObject*, TCloseAction& Action) {
    // Hiding rather than freeing keeps the form and its buttons available to be shown again.
    Action = caHide;
    // With no owner, or one of another type, the cast gives null and the form just hides.
    if (auto* L = dynamic_cast<TnrwLayout*>(Owner())) {
        L->SetAlignCtrls(nrwAlignClose);
    }
}
