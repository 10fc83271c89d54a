/*
 * Edits a character grid as a yes/no flag plus a cell width and height in pixels. The caller loads
 * values with SetConfig, shows the form modally and reads them with GetConfig after an OK. A
 * preset radio button writes its pixel size into the edit box beside it, so the close check can
 * read the two boxes whichever button is chosen. The click handlers also keep each box enabled
 * just for its custom choice, and SetConfig calls them directly to bring the form into the same
 * state.
 */
#include "designer/nrwPage6.h"

#include "designer/nrwFormParts.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwCfgGrid) {}

namespace {
using nrwFormParts::Put;

// Cell height in pixels, taken from the screen's resolution: at 96 pixels per inch, 6 lines give
// 16 and 8 lines give 12. The cast keeps the fraction, as with 100 / 6 = 16.67. Lines must not be
// zero.
double LinesPerInch(Integer Lines) {
    return static_cast<double>(rtl::Screen().PixelsPerInch()) / Lines;
}

// A positive number in the box, else the message and the box focused.
bool CheckIndex(TEdit* Box, const QString& Which) {
    double V = 0;
    if (rtl::TryStrToFloat(Box->Text(), V) && V > 0) {
        return true;
    }
    rtl::ShowMessage(QStringLiteral("Indice ") + Which + QStringLiteral(" inválido."));
    // A preset or cbNone leaves the box disabled, so focus is asked for just where the box can
    // take it.
    if (Box->CanFocus()) {
        Box->SetFocus();
    }
    return false;
}
}  // namespace

TfrmnrwCfgGrid::TfrmnrwCfgGrid(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnrwCfgGrid"));
    SetCaption(QStringLiteral("Configurar grade"));
    SetBounds(0, 0, 390, 230);
    cbNone = Put<TCheckBox>(this, this, "cbNone", QStringLiteral("Nenhuma"), TRect(8, 8, 150, 26));
    gbHorizontal = Put<TGroupBox>(this, this, "gbHorizontal", QStringLiteral("Horizontal"), TRect(8, 32, 192, 180));
    rb10cpp = Put<TRadioButton>(gbHorizontal, this, "rb10cpp", QStringLiteral("10 caracteres por polegada"),
                                TRect(8, 18, 180, 36));
    rb12cpp = Put<TRadioButton>(gbHorizontal, this, "rb12cpp", QStringLiteral("12 caracteres por polegada"),
                                TRect(8, 40, 180, 58));
    rb17cpp = Put<TRadioButton>(gbHorizontal, this, "rb17cpp", QStringLiteral("17 caracteres por polegada"),
                                TRect(8, 62, 180, 80));
    rbHCustom = Put<TRadioButton>(gbHorizontal, this, "rbHCustom", QStringLiteral("Personalizada"),
                                  TRect(8, 84, 120, 102));
    edtHIndex = Put<TEdit>(gbHorizontal, this, "edtHIndex", QString(), TRect(120, 84, 176, 104));
    gbVertical = Put<TGroupBox>(this, this, "gbVertical", QStringLiteral("Vertical"), TRect(196, 32, 380, 180));
    rb6lpp = Put<TRadioButton>(gbVertical, this, "rb6lpp", QStringLiteral("6 linhas por polegada"),
                               TRect(8, 18, 180, 36));
    rb8lpp = Put<TRadioButton>(gbVertical, this, "rb8lpp", QStringLiteral("8 linhas por polegada"),
                               TRect(8, 40, 180, 58));
    rbVCustom = Put<TRadioButton>(gbVertical, this, "rbVCustom", QStringLiteral("Personalizada"),
                                  TRect(8, 62, 120, 80));
    edtVIndex = Put<TEdit>(gbVertical, this, "edtVIndex", QString(), TRect(120, 62, 176, 82));
    rb10cpp->SetTag(10);
    rb12cpp->SetTag(12);
    rb17cpp->SetTag(17);
    // VertClick divides by this tag, so it must stay the true lines per inch. HorzClick tells its
    // buttons apart by pointer instead.
    rb6lpp->SetTag(6);
    rb8lpp->SetTag(8);
    OKBtn = Put<TButton>(this, this, "OKBtn", QStringLiteral("Ok"), TRect(220, 190, 295, 215));
    OKBtn->SetDefault(true);
    OKBtn->SetModalResult(mrOk);
    CancelBtn = Put<TButton>(this, this, "CancelBtn", QStringLiteral("Cancelar"), TRect(300, 190, 375, 215));
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);
    cbNone->OnClick = MakeEvent(this, &TfrmnrwCfgGrid::cbNoneClick);
    for (TRadioButton* B : {rb10cpp, rb12cpp, rb17cpp, rbHCustom}) {
        B->OnClick = MakeEvent(this, &TfrmnrwCfgGrid::HorzClick);
    }
    for (TRadioButton* B : {rb6lpp, rb8lpp, rbVCustom}) {
        B->OnClick = MakeEvent(this, &TfrmnrwCfgGrid::VertClick);
    }
    OnCloseQuery = MakeEvent(this, &TfrmnrwCfgGrid::FormCloseQuery);
}

// A ticked box means no grid, hence the negation.
void TfrmnrwCfgGrid::cbNoneClick(TObject*) {
    const bool On = !cbNone->Checked();
    for (TWinControl* C : std::initializer_list<TWinControl*>{gbHorizontal, gbVertical, rb10cpp, rb12cpp, rb17cpp,
                                                              rbHCustom, rb6lpp, rb8lpp, rbVCustom, edtHIndex,
                                                              edtVIndex}) {
        C->SetEnabled(On);
    }
    // The loop has just enabled both edit boxes too. They are narrowed again here: with rb12cpp
    // chosen, edtHIndex goes back to disabled.
    if (On) {
        edtHIndex->SetEnabled(rbHCustom->Checked());
        edtVIndex->SetEnabled(rbVCustom->Checked());
    }
}

// 10, 12 and 17 characters per inch are cells of 10, 8 and 6 pixels.
void TfrmnrwCfgGrid::HorzClick(TObject* Sender) {
    // The text stays as it was, so the user starts from the last preset's number.
    if (Sender == rbHCustom) {
        edtHIndex->SetEnabled(true);
        return;
    }
    const double X = Sender == rb10cpp ? 10 : Sender == rb12cpp ? 8 : 6;
    edtHIndex->SetEnabled(false);
    edtHIndex->SetText(rtl::FloatToStr(X));
}

// The preset height depends on the screen, so it is computed at the click. Sender must be one of
// the three vertical buttons, because its tag is read through an unchecked cast.
void TfrmnrwCfgGrid::VertClick(TObject* Sender) {
    if (Sender == rbVCustom) {
        edtVIndex->SetEnabled(true);
        return;
    }
    edtVIndex->SetEnabled(false);
    edtVIndex->SetText(rtl::FloatToStr(LinesPerInch(static_cast<Integer>(static_cast<TComponent*>(Sender)->Tag()))));
}

// Picks a preset by exact equality, else the custom button. At 96 pixels per inch, (true, 8, 16)
// selects rb12cpp and rb6lpp. At 120 the presets are 20 and 15, so the same 16 opens as custom.
void TfrmnrwCfgGrid::SetConfig(bool AHave, double AX, double AY) {
    cbNone->SetChecked(!AHave);
    TRadioButton* H = AX == 10 ? rb10cpp : AX == 8 ? rb12cpp : AX == 6 ? rb17cpp : rbHCustom;
    H->SetChecked(true);
    HorzClick(H);
    // Written after HorzClick, which leaves the old text in place for a custom width: 7 selects
    // rbHCustom and must still appear in the box.
    edtHIndex->SetText(rtl::FloatToStr(AX));
    TRadioButton* V = AY == LinesPerInch(6) ? rb6lpp : AY == LinesPerInch(8) ? rb8lpp : rbVCustom;
    V->SetChecked(true);
    VertClick(V);
    edtVIndex->SetText(rtl::FloatToStr(AY));
    // Comes last, since HorzClick and VertClick may have enabled a box that cbNone has to keep
    // disabled.
    cbNoneClick(cbNone);
}

// Presets return the computed number itself, not the box's text, so no digits are lost in
// formatting and SetConfig finds the same preset again. Custom text that is not a number gives 0.
// Both sizes are filled in even when AHave is false.
void TfrmnrwCfgGrid::GetConfig(bool& AHave, double& AX, double& AY) const {
    AHave = !cbNone->Checked();
    if (rb10cpp->Checked()) {
        AX = 10;
    } else if (rb12cpp->Checked()) {
        AX = 8;
    } else if (rb17cpp->Checked()) {
        AX = 6;
    } else if (!rtl::TryStrToFloat(edtHIndex->Text(), AX)) {
        AX = 0;
    }
    if (rb6lpp->Checked()) {
        AY = LinesPerInch(6);
    } else if (rb8lpp->Checked()) {
        AY = LinesPerInch(8);
    } else if (!rtl::TryStrToFloat(edtVIndex->Text(), AY)) {
        AY = 0;
    }
}

// Cancelling leaves CanClose untouched, so bad text does not hold the form open. On OK the &&
// stops at the first bad box, and one message appears at a time.
void TfrmnrwCfgGrid::FormCloseQuery(TObject*, bool& CanClose) {
    if (ModalResult() != mrOk) {
        return;
    }
    CanClose = CheckIndex(edtHIndex, QStringLiteral("horizontal")) && CheckIndex(edtVIndex, QStringLiteral("vertical"));
}
