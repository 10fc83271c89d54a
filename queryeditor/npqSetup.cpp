/*
 * Builds a tabbed modal dialog in code that edits a definition's page size, margins, captions,
 * fonts, label layout and select type. LoadValues copies the definition into the controls, the
 * handlers change only controls and working copies, and SaveValues writes them back, so LoadValues
 * has to run first. cmdOkClick checks the label rows and asks about conversions, but it just
 * closes the form with mrOk and saves nothing itself. FLengths keeps the exact number behind each
 * displayed length. A page taken out by RemovePage leaves null control pointers, which loading,
 * saving and the label checks test before using that page.
 */
#include "queryeditor/npqSetup.h"

#include <cmath>

#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "queryeditor/nrwLabel.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"

namespace {

using npqFormParts::NewButton;

// Rows 0 to 5 are decimal lengths and rows 6 and 7 whole-number counts. The loops that read the
// grid rely on that split at 6.
constexpr int LabelRows = 8;

// The order is shared: LoadValues fills its array, ReadLabelRows and SaveValues index their
// results, and cmdLabelsClick copies the chooser's columns in this same sequence. Moving a caption
// means moving the value in each of them. The text also names the failing row in the error
// message.
const QString LabelCaptions[LabelRows] = {
    QStringLiteral("Margem Superior"), QStringLiteral("Margem esquerda"), QStringLiteral("Altura Etiqueta"),
    QStringLiteral("Largura Etiqueta"), QStringLiteral("Entre colunas"),  QStringLiteral("Entre linhas"),
    QStringLiteral("Número Colunas"),  QStringLiteral("Número Linhas")};

// One entry of the paper list. The measures are in inches for the upright sheet; UpdatePageSize
// swaps them for landscape.
struct TPaper {
    const char16_t* Caption;
    double Width;
    double Height;
};

// The position in this table is also the combo's item index and is cast to and from TnpqPageSize,
// so the order has to match that enum. Entry 0 is the custom size and has no measures of its own.
// A new paper also needs the 1 to 7 range widened in PaperSize and UpdatePageSize.
const TPaper Papers[] = {
    {u"Personalizado", 0, 0},
    {u"Carta 8.5\" x 11\"", 8.5, 11},
    {u"8.5 \" x 14 \" legal", 8.5, 14},
    {u"Tablóide 11 \" x 17 \"", 11, 17},
    {u"A3 11.693 \" x 16.535 \"", 11.693, 16.535},
    {u"A4 8.268 \" x 11.693 \"", 8.268, 11.693},
    {u"A5 5.827 \" x 8.268 \"", 5.827, 8.268},
    {u"Mini 4.25 \" x 5 \"", 4.25, 5},
};

// The paper size a chooser category prints on.
constexpr TnpqPageSize CategoryPaper[] = {npqPageLetter, npqPageMini, npqPageA4, npqPageLetter, npqPageLetter};

using rtl::Place;

TLabel* NewCaption(TForm* Form, TWinControl* Parent, const QString& Caption, TWinControl* Focus, Integer Left,
                   Integer Top) {
    auto* Label = new TLabel(Form);
    Label->SetParent(Parent);
    Label->SetBounds(Left, Top, 120, 13);
    Label->SetCaption(Caption);
    // The link to the control lets an accelerator such as the "&S" of "&Superior" move the focus
    // to the edit beside the label.
    Label->SetFocusControl(Focus);
    return Label;
}

// Places a spin edit 80 pixels to the right of its caption. The caption sits 4 pixels lower so the
// two texts line up: for Left 200 and Top 20 the edit lands at 280, 20 and the caption at 200, 24.
TnpqSpinEdit* NewLength(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, double Step,
                        Integer Left, Integer Top) {
    auto* Edit = Place(new TnpqSpinEdit(Form), Parent, Name, Left + 80, Top, 72, 21);
    Edit->SetIncrement(Step);
    NewCaption(Form, Parent, Caption, Edit, Left, Top + 4);
    return Edit;
}

TGroupBox* NewGroup(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, Integer Left,
                    Integer Top, Integer Width, Integer Height) {
    auto* Group = Place(new TGroupBox(Form), Parent, Name, Left, Top, Width, Height);
    Group->SetCaption(Caption);
    return Group;
}

// Assigning the page control appends the sheet, so the order of the calls is the order of the
// tabs.
TTabSheet* NewPage(TForm* Form, TPageControl* Pages, const char* Name, const QString& Caption) {
    auto* Page = new TTabSheet(Form);
    Page->SetName(QString::fromLatin1(Name));
    Page->SetPageControl(Pages);
    Page->SetCaption(Caption);
    return Page;
}

// A drawn sheet of paper, upright or lying.
void DrawPaper(TImage* Image, bool Landscape) {
    // Both shapes fit the 40 by 40 image that shows them: 30 by 40 upright, 40 by 30 lying.
    const Integer W = Landscape ? 40 : 30;
    const Integer H = Landscape ? 30 : 40;
    TBitmap* Bitmap = Image->Picture()->Bitmap();
    Bitmap->SetWidth(W);
    Bitmap->SetHeight(H);
    TCanvas* Canvas = Bitmap->Canvas();
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Rectangle(0, 0, W, H);
    // Text lines are 5 pixels apart and stop short of the lower edge. The upright sheet gets six,
    // at 6 to 31, and the lying one four, at 6 to 21, because 26 is no longer below 30 - 4.
    for (Integer Y = 6; Y < H - 4; Y += 5) {
        Canvas->MoveTo(4, Y);
        Canvas->LineTo(W - 4, Y);
    }
}

}  // namespace

// Looks up the upright measures of a standard paper: index 5 gives 8.268 by 11.693. The custom
// entry 0 and an index outside the table both give 0 by 0, so a caller that wants to keep a custom
// size has to test the index first, as UpdatePageSize does.
void npqSetup::PaperSize(Integer Index, double& Width, double& Height) {
    const bool Standard = Index >= 1 && Index <= 7;
    Width = Standard ? Papers[Index].Width : 0;
    Height = Standard ? Papers[Index].Height : 0;
}

TARNEX_IMPLEMENT_CLASS(TfrmnpqSetup) {}

// Creates the controls first and wires their events mostly afterwards, so that giving them their
// starting state does not run handlers that expect the whole form to exist. The definition is not
// read here; the fields stay unfilled until PowerQuery is set and LoadValues runs.
TfrmnpqSetup::TfrmnpqSetup(TComponent* AOwner)
    : TForm(AOwner),
      FTitleFont(std::make_unique<TFont>()),
      FHeaderFont(std::make_unique<TFont>()),
      FFooterFont(std::make_unique<TFont>()),
      FRecordFont(std::make_unique<TFont>()) {
    SetName(QStringLiteral("frmnpqSetup"));
    SetCaption(QStringLiteral("Configurar"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The form has to see keys before the focused control does, or F1 would not reach FormKeyDown
    // while an edit has the focus.
    SetKeyPreview(true);
    SetClientWidth(420);
    SetClientHeight(330);
    OnKeyDown = MakeEvent(this, &TfrmnpqSetup::FormKeyDown);

    tabMain = Place(new TPageControl(this), this, "tabMain", 4, 4, 412, 284);
    tabPage = NewPage(this, tabMain, "tabPage", QStringLiteral("&Página"));
    tabTitles = NewPage(this, tabMain, "tabTitles", QStringLiteral("&Títulos"));
    tabLabels = NewPage(this, tabMain, "tabLabels", QStringLiteral("&Etiquetas"));
    tabOptions = NewPage(this, tabMain, "tabOptions", QStringLiteral("&Opções"));

    // Page.
    grpPaper = NewGroup(this, tabPage, "grpPaper", QStringLiteral("Tamanho de Página"), 8, 4, 392, 124);
    cmbPageSize = Place(new TComboBox(this), grpPaper, "cmbPageSize", 8, 20, 220, 21);
    cmbPageSize->SetStyle(csDropDownList);
    // Items are added in table order because the item index is used directly as the paper index.
    for (const TPaper& Paper : Papers) {
        cmbPageSize->Items()->Add(QString::fromUtf16(Paper.Caption));
    }
    txtPageWidth = NewLength(this, grpPaper, "txtPageWidth", QStringLiteral("Largura"), 1.0, 8, 48);
    txtPageHeight = NewLength(this, grpPaper, "txtPageHeight", QStringLiteral("&Altura"), 1.0, 8, 74);
    cmbPageOrientation = Place(new TComboBox(this), grpPaper, "cmbPageOrientation", 240, 20, 100, 21);
    cmbPageOrientation->SetStyle(csDropDownList);
    cmbPageOrientation->Items()->Add(QStringLiteral("Retrato"));
    cmbPageOrientation->Items()->Add(QStringLiteral("Paisagem"));
    imgPortrait = Place(new TImage(this), grpPaper, "imgPortrait", 270, 56, 40, 40);
    // Lies exactly over imgPortrait. The two are shown in turn, according to the orientation.
    imgLandscape = Place(new TImage(this), grpPaper, "imgLandscape", 270, 56, 40, 40);
    DrawPaper(imgPortrait, false);
    DrawPaper(imgLandscape, true);
    imgLandscape->SetVisible(false);
    grpMargins =
        NewGroup(this, tabPage, "grpMargins", QStringLiteral("Definição de &Margens"), 8, 134, 392, 112);
    txtMarginTop = NewLength(this, grpMargins, "txtMarginTop", QStringLiteral("&Superior"), 0.1, 8, 20);
    txtMarginBottom = NewLength(this, grpMargins, "txtMarginBottom", QStringLiteral("&Inferior"), 0.1, 8, 48);
    txtMarginLeft = NewLength(this, grpMargins, "txtMarginLeft", QStringLiteral("&Esquerda"), 0.1, 200, 20);
    txtMarginRight = NewLength(this, grpMargins, "txtMarginRight", QStringLiteral("&Direita"), 0.1, 200, 48);

    // Titles.
    txtTitleCaption = Place(new TEdit(this), tabTitles, "txtTitleCaption", 140, 12, 250, 21);
    NewCaption(this, tabTitles, QStringLiteral("&Título do Relatório"), txtTitleCaption, 8, 16);
    txtHeaderCaption = Place(new TEdit(this), tabTitles, "txtHeaderCaption", 140, 60, 250, 21);
    NewCaption(this, tabTitles, QStringLiteral("&Cabeçalho de Página"), txtHeaderCaption, 8, 64);
    txtFooterCaption = Place(new TEdit(this), tabTitles, "txtFooterCaption", 140, 108, 250, 21);
    NewCaption(this, tabTitles, QStringLiteral("&Rodapé de Página"), txtFooterCaption, 8, 112);
    cmdTitleFont = Place(new TButton(this), tabTitles, "cmdTitleFont", 140, 34, 120, 22);
    cmdHeaderFont = Place(new TButton(this), tabTitles, "cmdHeaderFont", 140, 82, 120, 22);
    cmdFooterFont = Place(new TButton(this), tabTitles, "cmdFooterFont", 140, 130, 120, 22);
    for (TButton* Button : {cmdTitleFont, cmdHeaderFont, cmdFooterFont}) {
        Button->SetCaption(QStringLiteral("Fonte..."));
    }
    cmdRecordFont = Place(new TButton(this), tabTitles, "cmdRecordFont", 8, 180, 382, 25);
    cmdRecordFont->SetCaption(QStringLiteral("Configurar fonte para Relatório de &Registros"));
    for (TButton* Button : {cmdTitleFont, cmdHeaderFont, cmdFooterFont, cmdRecordFont}) {
        Button->OnClick = MakeEvent(this, &TfrmnpqSetup::cmdFontClick);
    }

    // Labels.
    Label8 = Place(new TLabel(this), tabLabels, "Label8", 8, 8, 300, 13);
    Label8->SetCaption(QStringLiteral("Escolha tipo atual de relatório:"));
    chkStandard = Place(new TRadioButton(this), tabLabels, "chkStandard", 16, 26, 260, 17);
    chkStandard->SetCaption(QStringLiteral("Este é um relatório simples"));
    chkLabel = Place(new TRadioButton(this), tabLabels, "chkLabel", 16, 46, 260, 17);
    chkLabel->SetCaption(QStringLiteral("Este é um relatório de etiqueta"));
    // Checked before the click events are connected, so chkStandardClick does not run while the
    // grid is still to be created.
    chkStandard->SetChecked(true);
    labLabelMsg = Place(new TLabel(this), tabLabels, "labLabelMsg", 8, 68, 390, 26);
    labLabelMsg->SetWordWrap(true);
    labLabelMsg->SetCaption(QStringLiteral("Quando entrando em dimensões de etiqueta manualmente, confirme aquele "
                                           "Tamanho de Papel no [Página] aba está correta."));
    cmdLabels = Place(new TButton(this), tabLabels, "cmdLabels", 8, 98, 200, 25);
    cmdLabels->SetCaption(QStringLiteral("Escolha &Formato da Etiqueta"));
    grdLabels = Place(new TStringGrid(this), tabLabels, "grdLabels", 8, 128, 300, 124);
    grdLabels->SetColCount(2);
    grdLabels->SetRowCount(LabelRows);
    grdLabels->SetFixedCols(1);
    // Without this, row 0 would be a fixed heading and the top margin could not be typed. Column 0
    // holds the captions and column 1 the values.
    grdLabels->SetFixedRows(0);
    grdLabels->SetColWidths(0, 150);
    grdLabels->SetColWidths(1, 120);
    grdLabels->SetOptions(grdLabels->Options() + TGridOptions{goEditing});
    for (int R = 0; R < LabelRows; ++R) {
        grdLabels->SetCells(0, R, LabelCaptions[R]);
    }
    SetLabelControls(false);
    chkStandard->OnClick = MakeEvent(this, &TfrmnpqSetup::chkStandardClick);
    chkLabel->OnClick = MakeEvent(this, &TfrmnpqSetup::chkLabelClick);
    cmdLabels->OnClick = MakeEvent(this, &TfrmnpqSetup::cmdLabelsClick);

    // Options.
    grpQuery = NewGroup(this, tabOptions, "grpQuery", QStringLiteral("&Seleção"), 8, 8, 190, 56);
    // The item index is cast to and from TnpqSelectType, so the captions added below must keep the
    // order of that enum.
    cbxSelectType = Place(new TComboBox(this), grpQuery, "cbxSelectType", 8, 22, 174, 21);
    cbxSelectType->SetStyle(csDropDownList);
    for (const char16_t* Caption : {u"Seleção", u"Seleção Distinta", u"Sub-Seleção", u"Sub-Seleção Distinta"}) {
        cbxSelectType->Items()->Add(QString::fromUtf16(Caption));
    }
    // Kept as the layout offers them; they neither load nor save anything.
    grpLayout = NewGroup(this, tabOptions, "grpLayout", QStringLiteral("Leiaute"), 206, 8, 190, 96);
    chkShowMargins = Place(new TCheckBox(this), grpLayout, "chkShowMargins", 8, 22, 176, 17);
    chkShowMargins->SetCaption(QStringLiteral("Visualizar &Margins da Página"));
    chkShowSections = Place(new TCheckBox(this), grpLayout, "chkShowSections", 8, 44, 176, 17);
    chkShowSections->SetCaption(QStringLiteral("Visualizar &Sections da Página"));
    chkShowGuides = Place(new TCheckBox(this), grpLayout, "chkShowGuides", 8, 66, 176, 17);
    chkShowGuides->SetCaption(QStringLiteral("Visualizar &Position das Guias"));

    ButtonTamanhoPadrao = NewButton(this, "ButtonTamanhoPadrao", QStringLiteral("Tamanho padrão"), 8, 296);
    ButtonTamanhoPadrao->SetWidth(100);
    // Stays disabled until SetOnTamanhoPadrao supplies a handler.
    ButtonTamanhoPadrao->SetEnabled(false);
    // Gets a click handler and no modal result here, so that cmdOkClick can refuse to close.
    // Cancel needs no checks and carries its result directly.
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("&OK"), 179, 296);
    cmdOk->SetDefault(true);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 260, 296);
    cmdCancel->SetModalResult(mrCancel);
    cmdCancel->SetCancel(true);
    cmdHelp = NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 341, 296);
    dlgFont = new TFontDialog(this);
    dlgFont->SetName(QStringLiteral("dlgFont"));
    dlgFont->SetOptions(dlgFont->Options() + TFontDialogOptions{fdForceFontExist});

    cmdOk->OnClick = MakeEvent(this, &TfrmnpqSetup::cmdOkClick);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqSetup::cmdHelpClick);
    ButtonTamanhoPadrao->OnClick = MakeEvent(this, &TfrmnpqSetup::ButtonTamanhoPadraoClick);
    cmbPageSize->OnChange = MakeEvent(this, &TfrmnpqSetup::cmbPageSizeChange);
    cmbPageOrientation->OnChange = MakeEvent(this, &TfrmnpqSetup::cmbPageOrientationChange);
    tabMain->OnChange = MakeEvent(this, &TfrmnpqSetup::tabMainChange);
    tabMain->SetActivePage(tabPage);
    // Remembers the page being left, because by the time OnChange arrives the page control already
    // reports the new one.
    FLastPage = tabPage;
}

// The child controls are destroyed later, by the base class, when the members of this class are
// already gone. Clearing the events keeps a late page change or click from entering a
// half-destroyed form. The radio buttons are null if the labels page was removed.
TfrmnpqSetup::~TfrmnpqSetup() {
    OnKeyDown.Clear();
    tabMain->OnChange.Clear();
    if (chkStandard != nullptr) {
        chkStandard->OnClick.Clear();
        chkLabel->OnClick.Clear();
    }
}

// Deletes a page together with the controls on it. Page refers to the form's own member, so the
// comparisons have to come before it is set to null. The pointers to the page's controls are
// cleared too, since the other methods take null to mean that the page is gone. A page already
// removed is ignored.
void TfrmnpqSetup::RemovePage(TTabSheet*& Page) {
    if (Page == nullptr) {
        return;
    }
    if (Page == tabTitles) {
        txtTitleCaption = txtHeaderCaption = txtFooterCaption = nullptr;
        cmdTitleFont = cmdHeaderFont = cmdFooterFont = cmdRecordFont = nullptr;
    } else if (Page == tabLabels) {
        Label8 = labLabelMsg = nullptr;
        chkStandard = chkLabel = nullptr;
        cmdLabels = nullptr;
        grdLabels = nullptr;
    } else if (Page == tabOptions) {
        grpQuery = grpLayout = nullptr;
        cbxSelectType = nullptr;
        chkShowMargins = chkShowSections = chkShowGuides = nullptr;
    } else if (Page == tabPage) {
        return;  // the page settings stay
    }
    // Otherwise tabMainChange would later compare against a deleted sheet.
    if (FLastPage == Page) {
        FLastPage = tabPage;
    }
    TTabSheet* Sheet = Page;
    Page = nullptr;
    delete Sheet;
}

void TfrmnpqSetup::SetOnTamanhoPadrao(const TNotifyEvent& Value) {
    FOnTamanhoPadrao = Value;
    ButtonTamanhoPadrao->SetEnabled(FOnTamanhoPadrao.Assigned());
}

// Returns the exact number stored with the field as long as its text is still the one
// SetLengthValue or ValidateLabels left there. Once the text differs, the number the edit reads
// from it counts. This keeps display rounding out of the saved page: a margin of 3.125 shown with
// two decimals still comes back as 3.125.
double TfrmnpqSetup::LengthValue(const TnpqSpinEdit* Edit) const {
    const auto It = FLengths.find(Edit);
    if (It != FLengths.end() && It->second.Text == Edit->Text()) {
        return It->second.Value;
    }
    return Edit->Value();
}

void TfrmnpqSetup::SetLengthValue(TnpqSpinEdit* Edit, double Value, const QString& Mask) {
    if (Mask.isEmpty()) {
        Edit->SetValue(Value);
    } else {
        Edit->SetText(rtl::FormatFloat(Mask, Value));
    }
    // The text is read back from the edit, not taken from the mask, because LengthValue compares
    // with what the edit really shows.
    FLengths[Edit] = {Edit->Text(), Value};
}

// IsLabel follows the radio buttons and may differ from the stored Labels()->Active until
// SaveValues runs.
bool TfrmnpqSetup::IsLabelReport() const {
    return PowerQuery != nullptr && PowerQuery->IsReport && IsLabel;
}

// The grid and the chooser button live on the same page and are cleared together by RemovePage, so
// testing the grid covers both.
void TfrmnpqSetup::SetLabelControls(bool Enabled) {
    if (grdLabels != nullptr) {
        grdLabels->SetEnabled(Enabled);
        cmdLabels->SetEnabled(Enabled);
    }
}

void TfrmnpqSetup::SetMarginsDefault() {
    for (TnpqSpinEdit* Edit : {txtMarginTop, txtMarginBottom, txtMarginLeft, txtMarginRight}) {
        SetLengthValue(Edit, 0.3, QStringLiteral("0.0#"));
    }
}

// Recomputes the two size fields from the chosen paper and orientation. A standard paper in
// landscape is swapped: A4 gives width 11.693 and height 8.268. For a custom size the fields are
// read crosswise and swapped back, so 6 by 4 stays 6 by 4 in either orientation. Without a chosen
// orientation nothing changes.
void TfrmnpqSetup::UpdatePageSize() {
    const Integer Orientation = cmbPageOrientation->ItemIndex();
    if (Orientation < 0) {
        return;
    }
    const bool Landscape = Orientation == npqPageLandscape;
    double Width = LengthValue(Landscape ? txtPageHeight : txtPageWidth);
    double Height = LengthValue(Landscape ? txtPageWidth : txtPageHeight);
    const Integer Size = cmbPageSize->ItemIndex();
    if (Size >= 1 && Size <= 7) {
        npqSetup::PaperSize(Size, Width, Height);
    }
    if (Landscape) {
        std::swap(Width, Height);
    }
    SetLengthValue(txtPageHeight, Height);
    SetLengthValue(txtPageWidth, Width);
}

void TfrmnpqSetup::LoadValues() {
    if (PowerQuery == nullptr) {
        return;
    }
    // Checking a radio button below can run its click handler. The flag stops chkStandardClick
    // from replacing the page size and margins just loaded with its defaults.
    FLoading = true;
    TnpqPage* Page = PowerQuery->Page();
    if (cbxSelectType != nullptr) {
        TnpqQuery* Query = PowerQuery->Queries(PowerQuery->QueryIndex());
        cbxSelectType->SetItemIndex(Query != nullptr ? static_cast<Integer>(Query->SelectType()) : 0);
    }
    SetLengthValue(txtPageHeight, Page->PageHeight());
    SetLengthValue(txtPageWidth, Page->PageWidth());
    SetLengthValue(txtMarginTop, Page->MarginTop());
    SetLengthValue(txtMarginBottom, Page->MarginBottom());
    SetLengthValue(txtMarginLeft, Page->MarginLeft());
    SetLengthValue(txtMarginRight, Page->MarginRight());
    cmbPageSize->SetItemIndex(static_cast<Integer>(Page->PageSize()));
    cmbPageOrientation->SetItemIndex(static_cast<Integer>(Page->PageOrientation()));
    imgPortrait->SetVisible(Page->PageOrientation() == npqPagePortrait);
    imgLandscape->SetVisible(Page->PageOrientation() == npqPageLandscape);
    // Only the custom size can be typed; for a standard paper the fields just display what the
    // paper dictates.
    const bool Custom = Page->PageSize() == npqPageCustom;
    txtPageHeight->SetEnabled(Custom);
    txtPageWidth->SetEnabled(Custom);
    if (txtTitleCaption != nullptr) {
        txtTitleCaption->SetText(Page->TitleCaption());
        txtHeaderCaption->SetText(Page->HeaderCaption());
        txtFooterCaption->SetText(Page->FooterCaption());
    }
    // The font buttons edit these copies, so cancelling the dialog leaves the page's own fonts as
    // they were.
    FTitleFont->Assign(Page->TitleFont());
    FHeaderFont->Assign(Page->HeaderFont());
    FFooterFont->Assign(Page->FooterFont());
    FRecordFont->Assign(Page->RecordFont());
    if (PowerQuery->IsReport) {
        const TnpqLabels* Labels = PowerQuery->Labels();
        IsLabel = Labels->Active;
        if (grdLabels != nullptr && IsLabel) {
            chkLabel->SetChecked(true);
            SetLabelControls(true);
            // Same order as the first six label rows. The first two are the page margins, which a
            // label report shares with the grid.
            const double Lengths[] = {Page->MarginTop(),  Page->MarginLeft(),   Labels->LabelHeight,
                                      Labels->LabelWidth, Labels->GutterAcross, Labels->GutterDown};
            for (int R = 0; R < 6; ++R) {
                grdLabels->SetCells(1, R, rtl::FormatFloat(FFormat, Lengths[R]));
            }
            grdLabels->SetCells(1, 6, QString::number(Labels->NumberAcross));
            grdLabels->SetCells(1, 7, QString::number(Labels->NumberDown));
        } else if (grdLabels != nullptr) {
            chkStandard->SetChecked(true);
            grdLabels->Cols(1)->Clear();
            SetLabelControls(false);
        }
    }
    FLoading = false;
}

// Converts column 1 of the label grid and stops at the first row that fails, showing its caption
// with the reason. On false the output arrays may be partly filled and must not be used. It writes
// to no control, so it also serves as a plain check in cmdOkClick.
bool TfrmnpqSetup::ReadLabelRows(double (&Lengths)[6], Byte (&Counts)[2]) const {
    for (int R = 0; R < LabelRows; ++R) {
        const QString Text = grdLabels->Cells(1, R);
        try {
            if (R < 6) {
                const double Value = rtl::StrToFloat(Text);
                // Text such as "inf" or "nan" could convert to a number that is useless as a
                // length. The error is thrown inside the try, so it is reported like any other bad
                // row.
                if (!std::isfinite(Value)) {
                    throw EConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(Text));
                }
                Lengths[R] = Value;
            } else {
                const Integer Value = rtl::StrToInt(Text);
                // The counts are stored in a Byte. Without the check, 256 would be cut down to 0
                // and 300 to 44.
                if (Value < 0 || Value > 255) {
                    throw EConvertError(QStringLiteral("'%1' não está entre 0 e 255").arg(Text));
                }
                Counts[R - 6] = static_cast<Byte>(Value);
            }
        } catch (const EConvertError& E) {
            npqUtil::ShowMessageDlg(QStringLiteral("%1 erro: %2").arg(LabelCaptions[R], E.Message()), mtError,
                                    TMsgDlgButtons{mbOK});
            return false;
        }
    }
    return true;
}

// Checks the label rows and carries them over to the margin fields. It runs when the user leaves
// the labels page and when a plain report is about to become a label report. Outside label mode it
// returns true and touches nothing; on a bad row it returns false before any margin changes.
bool TfrmnpqSetup::ValidateLabels() {
    if (!IsLabelReport() || grdLabels == nullptr) {
        return true;
    }
    double Lengths[6];
    Byte Counts[2];
    if (!ReadLabelRows(Lengths, Counts)) {
        return false;
    }
    const QString Mask = QStringLiteral("0.0#");
    txtMarginTop->SetText(grdLabels->Cells(1, 0));
    // Stores the converted number with the text as typed, so LengthValue returns it without
    // reading the edit again.
    FLengths[txtMarginTop] = {txtMarginTop->Text(), Lengths[0]};
    txtMarginLeft->SetText(grdLabels->Cells(1, 1));
    FLengths[txtMarginLeft] = {txtMarginLeft->Text(), Lengths[1]};
    // The far margins are what remains after the near margin and one label. On a page 11 high, a
    // top margin of 0.5 and a label height of 1 leave 9.5 at the bottom; the width works the same
    // way. Gutters and counts play no part.
    SetLengthValue(txtMarginBottom, LengthValue(txtPageHeight) - (Lengths[0] + Lengths[2]), Mask);
    SetLengthValue(txtMarginRight, LengthValue(txtPageWidth) - (Lengths[1] + Lengths[3]), Mask);
    return true;
}

// Writes the controls and font copies to the definition. In label mode a row that does not convert
// throws out of this method before the first write, leaving the definition untouched. cmdOkClick
// tests the rows beforehand so that the user gets a message instead.
void TfrmnpqSetup::SaveValues() {
    if (PowerQuery == nullptr) {
        return;
    }
    TnpqPage* Page = PowerQuery->Page();
    const bool LabelMode = PowerQuery->IsReport && IsLabel && grdLabels != nullptr;
    double Lengths[6] = {};
    Byte Counts[2] = {};
    if (LabelMode) {
        // Everything is converted before anything is written.
        for (int R = 0; R < LabelRows; ++R) {
            const QString Text = grdLabels->Cells(1, R);
            if (R < 6) {
                Lengths[R] = rtl::StrToFloat(Text);
            } else {
                const Integer Value = rtl::StrToInt(Text);
                if (Value < 0 || Value > 255) {
                    throw EConvertError(QStringLiteral("'%1' não está entre 0 e 255").arg(Text));
                }
                Counts[R - 6] = static_cast<Byte>(Value);
            }
        }
    }
    if (cbxSelectType != nullptr && cbxSelectType->ItemIndex() >= 0) {
        if (TnpqQuery* Query = PowerQuery->Queries(PowerQuery->QueryIndex())) {
            Query->SetSelectType(static_cast<TnpqSelectType>(cbxSelectType->ItemIndex()));
        }
    }
    // Taken before the margins are overwritten, for the shift worked out at the end.
    const double OldTop = Page->MarginTop();
    const double OldLeft = Page->MarginLeft();
    Page->SetPageHeight(LengthValue(txtPageHeight));
    Page->SetPageWidth(LengthValue(txtPageWidth));
    Page->SetMarginTop(LengthValue(txtMarginTop));
    Page->SetMarginBottom(LengthValue(txtMarginBottom));
    Page->SetMarginLeft(LengthValue(txtMarginLeft));
    Page->SetMarginRight(LengthValue(txtMarginRight));
    if (cmbPageSize->ItemIndex() >= 0) {
        Page->SetPageSize(static_cast<TnpqPageSize>(cmbPageSize->ItemIndex()));
    }
    if (cmbPageOrientation->ItemIndex() >= 0) {
        Page->SetPageOrientation(static_cast<TnpqPageOrientation>(cmbPageOrientation->ItemIndex()));
    }
    if (txtTitleCaption != nullptr) {
        Page->SetTitleCaption(txtTitleCaption->Text());
        Page->SetHeaderCaption(txtHeaderCaption->Text());
        Page->SetFooterCaption(txtFooterCaption->Text());
    }
    // Written even if the titles page was removed. The copies then still hold what LoadValues took
    // from the page, so nothing changes.
    Page->TitleFont()->Assign(FTitleFont.get());
    Page->HeaderFont()->Assign(FHeaderFont.get());
    Page->FooterFont()->Assign(FFooterFont.get());
    Page->RecordFont()->Assign(FRecordFont.get());
    // With the labels page removed, the stored label settings are left alone. Otherwise a report
    // saved outside label mode has them reset.
    if (PowerQuery->IsReport && grdLabels != nullptr) {
        TnpqLabels* Labels = PowerQuery->Labels();
        if (LabelMode) {
            Labels->Active = true;
            Page->SetMarginTop(LengthValue(txtMarginTop));
            Page->SetMarginLeft(LengthValue(txtMarginLeft));
            Labels->LabelHeight = Lengths[2];
            Labels->LabelWidth = Lengths[3];
            Labels->GutterAcross = Lengths[4];
            Labels->GutterDown = Lengths[5];
            Labels->NumberAcross = Counts[0];
            Labels->NumberDown = Counts[1];
        } else {
            Labels->SetDefaults();
        }
    }
    // Records how far the top and left margins moved in this save, and zero when they did not, so
    // no shift from an earlier save remains. Going from 0.5 to 0.3 gives -0.2.
    Page->ChangeTop = 0;
    Page->ChangeLeft = 0;
    if (Page->MarginTop() != OldTop || Page->MarginLeft() != OldLeft) {
        Page->ChangeTop = Page->MarginTop() - OldTop;
        Page->ChangeLeft = Page->MarginLeft() - OldLeft;
    }
}

// Compares the stored report kind with the chosen one and asks before converting either way. Each
// early return without a modal result keeps the dialog open with the input intact. A definition
// that is not a report closes at once.
void TfrmnpqSetup::cmdOkClick(TObject*) {
    if (PowerQuery == nullptr || !PowerQuery->IsReport) {
        SetModalResult(mrOk);
        return;
    }
    const bool WasLabel = PowerQuery->Labels()->Active;
    if (!WasLabel && IsLabel) {
        // The rows are checked first, so the user is not asked to confirm a conversion that bad
        // input would stop anyway.
        if (!ValidateLabels() ||
            npqUtil::ShowMessageDlg(QStringLiteral("Converter este relatório para um formato de etiqueta? \r\n\r\n"
                                                   "Obs: Isto apagará todas as seções e objetos existentes."),
                                    mtConfirmation, mbYesNo) != mrYes) {
            return;
        }
    } else if (WasLabel && !IsLabel) {
        if (npqUtil::ShowMessageDlg(QStringLiteral("Converter este relatório para um formato simples?"),
                                    mtConfirmation, mbYesNo) == mrNo) {
            return;
        }
    } else if (IsLabel && grdLabels != nullptr) {
        // A label report kept in label mode: its rows must convert, or SaveValues would stop.
        double Lengths[6];
        Byte Counts[2];
        if (!ReadLabelRows(Lengths, Counts)) {
            return;
        }
    }
    SetModalResult(mrOk);
}

void TfrmnpqSetup::cmdHelpClick(TObject*) {
    nUtilHelp::AbrirAjudaComponente(this);
}

void TfrmnpqSetup::ButtonTamanhoPadraoClick(TObject*) {
    if (FOnTamanhoPadrao.Assigned()) {
        FOnTamanhoPadrao(this);
        // Shows what the definition holds after the handler ran; edits not yet saved are replaced.
        // Cancel is then disabled, because this form has no way to take back what the handler did.
        LoadValues();
        cmdCancel->SetEnabled(false);
    }
}

void TfrmnpqSetup::cmdFontClick(TObject* Sender) {
    TFont* Copy = Sender == cmdTitleFont    ? FTitleFont.get()
                  : Sender == cmdHeaderFont ? FHeaderFont.get()
                  : Sender == cmdFooterFont ? FFooterFont.get()
                                            : FRecordFont.get();
    // The shared font dialog starts from the working copy of the clicked button. The copy changes
    // only if the user confirms, and the page's font only in SaveValues.
    dlgFont->Font()->Assign(Copy);
    Hide();
    bool Chosen = false;
    try {
        Chosen = dlgFont->Execute();
    } catch (...) {
        // The form is hidden while the font dialog is open, so it must be shown again on failure
        // too, or the user would be left without it.
        Show();
        throw;
    }
    Show();
    if (Chosen) {
        Copy->Assign(dlgFont->Font());
    }
}

void TfrmnpqSetup::cmbPageSizeChange(TObject*) {
    const bool Custom = cmbPageSize->ItemIndex() == npqPageCustom;
    txtPageHeight->SetEnabled(Custom);
    txtPageWidth->SetEnabled(Custom);
    UpdatePageSize();
}

void TfrmnpqSetup::cmbPageOrientationChange(TObject*) {
    imgPortrait->SetVisible(cmbPageOrientation->ItemIndex() == npqPagePortrait);
    imgLandscape->SetVisible(cmbPageOrientation->ItemIndex() == npqPageLandscape);
    UpdatePageSize();
}

// Going back to a plain report empties the label values. On a real click it also recomputes the
// page size and sets the four margins to 0.3, since the old ones may come from label measurements.
void TfrmnpqSetup::chkStandardClick(TObject*) {
    if (grdLabels == nullptr) {
        return;
    }
    grdLabels->Cols(1)->Clear();
    IsLabel = false;
    SetLabelControls(false);
    if (!FLoading) {
        UpdatePageSize();
        SetMarginsDefault();
    }
}

void TfrmnpqSetup::chkLabelClick(TObject*) {
    IsLabel = true;
    SetLabelControls(true);
}

// Lets the user pick a ready-made label and copies its measures into the grid. The margin fields
// follow later, when ValidateLabels runs. The chooser has no owner, so the unique_ptr is what
// frees it.
void TfrmnpqSetup::cmdLabelsClick(TObject*) {
    std::unique_ptr<TfrmnrwLabel> Chooser(rtl::CreateForm<TfrmnrwLabel>(nullptr));
    Chooser->DataModel = PowerQuery != nullptr ? PowerQuery->DataModel() : nullptr;
    if (Chooser->ShowModal() != mrOk) {
        return;
    }
    const Integer Category = Chooser->cmbCategory->ItemIndex();
    // The bound is the length of CategoryPaper. With no category chosen, the current paper stays.
    if (Category >= 0 && Category < 5) {
        cmbPageSize->SetItemIndex(static_cast<Integer>(CategoryPaper[Category]));
    }
    // Called directly because setting the item index in code does not raise OnChange.
    cmbPageSizeChange(cmbPageSize);
    const Integer Row = Chooser->grdLabels->Row();
    for (int R = 0; R < LabelRows; ++R) {
        // The eight measures start at the chooser's column 2, so row 2, the label height, comes
        // from column 4.
        grdLabels->SetCells(1, R, Chooser->grdLabels->Cells(2 + R, Row));
    }
}

void TfrmnpqSetup::tabMainChange(TObject*) {
    TTabSheet* Now = tabMain->ActivePage();
    // The switch has already happened, so bad label rows are answered by going back to the labels
    // page. FLastPage is left as it was, and the next attempt to leave is checked again.
    if (FLastPage != nullptr && FLastPage == tabLabels && Now != tabLabels && !ValidateLabels()) {
        tabMain->SetActivePage(tabLabels);
        return;
    }
    FLastPage = Now;
}

void TfrmnpqSetup::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // Marks the key as handled, so the focused control does not process F1 as well.
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
