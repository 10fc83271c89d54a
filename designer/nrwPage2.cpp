/*
 * Builds and runs the tool window of the report designer: a section list, a palette with drag
 * lists, a property grid with a caption editor, and the report-wide attributes. Nearly every
 * change is passed to fLayout, and what is shown is read back from it. Both grids keep a number in
 * a hidden third column, and that number links a row to its section slot or property kind.
 * SetSelectedObject rebuilds the grid from fProperty, ShowEditor puts the right editor on a cell,
 * and the change handlers call the matching Edit method. Caption text waits in memCaption until
 * CommitCaption runs.
 */
#include "designer/nrwPage2.h"

#include <limits>

#include "core/nTypInfo.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "designer/nrwChartEdit.h"
#include "designer/nrwFormParts.h"
#include "designer/nrwPage3.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "ui/nUtilSynEdit.h"
#include "viewer/nBarcode_U.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwDesign) {}

namespace {
using nrwFormParts::Put;

// LoadSections clears this many rows and then fills one for each section that exists.
constexpr Integer SectionRows = 53;
// Upper bound on property rows. The longest list, a single selected barcode, takes 16: twelve
// property rows and four headings.
constexpr Integer ValueRows = 20;
// Indexed by the page of tabMain. Page 3 has no entry, so mnuHelpClick must check the range before
// it reads here.
constexpr Integer HelpContexts[] = {49, 48, 50};

// Indexed by the numeric value of ObjectType(), so the order has to follow that enumeration.
const char* const KindTexts[] = {"Etiqueta", "Memorando",        "Texto Pequeno",  "Retângulo", "Círculo",
                                 "Linha horizontal", "Linha Vertical", "Imagem", "Barcode",   "Gráfico"};
// The texts and their order must equal the items of cmbAlign: ShowEditor finds the current item by
// this text, and cmbAlignChange casts the item index back to the alignment value.
const char* const AlignTexts[] = {"Esquerda", "Direita", "Centro", "Justificado"};
// Tied to cmbShapeStyle in the same way: same texts, same order, with the index doubling as the
// pen style value.
const char* const PenTexts[] = {"Sólido", "Traço", "Ponto", "Traço Ponto", "Traço Ponto Ponto"};
struct TNamedColor {
    const char* Text;
    Byte R, G, B;
};
// The position in this table is also the item index in cmbColor. ColorIndex, IndexColor and
// cmbColorChange have the count of 16 written into them, so a new colour means changing those
// three as well.
const TNamedColor Colors[] = {{"Branco", 255, 255, 255}, {"Preto", 0, 0, 0},       {"Marrom", 128, 0, 0},
                              {"Verde", 0, 128, 0},      {"Oliva", 128, 128, 0},   {"Marinho", 0, 0, 128},
                              {"Roxo", 128, 0, 128},     {"Cerceta", 0, 128, 128}, {"Cinza", 128, 128, 128},
                              {"Prata", 192, 192, 192},  {"Vermelho", 255, 0, 0},  {"Lima", 0, 255, 0},
                              {"Amarelo", 255, 255, 0},  {"Azul", 0, 0, 255},      {"Rosa", 255, 0, 255},
                              {"Turquesa", 0, 255, 255}};
// Comes right after the 16 named colours in cmbColor, at index 16, which is also what ColorIndex
// returns when no named colour matches.
const QString CustomColor = QStringLiteral("Personalizado");

// The literals hold accented letters in UTF-8, so they have to be decoded as such; a Latin-1
// conversion would garble "Retângulo".
QString U(const char* Text) {
    return QString::fromUtf8(Text);
}

void FillItems(TComboBox* Box, std::initializer_list<const char*> Texts) {
    for (const char* T : Texts) {
        Box->Items()->Add(U(T));
    }
}

// The bounds given here are only placeholders. The box stays hidden until ShowEditor lays it over
// the selected cell, and it is a pure list, so its text is always one of the items.
TComboBox* NewDropDown(TWinControl* Parent, TComponent* Owner, const char* Name) {
    auto* C = Put<TComboBox>(Parent, Owner, Name, QString(), TRect(0, 0, 100, 22));
    C->SetStyle(csDropDownList);
    C->SetVisible(false);
    return C;
}

TSpeedButton* NewEllipsis(TWinControl* Parent, TComponent* Owner, const char* Name) {
    auto* B = Put<TSpeedButton>(Parent, Owner, Name, QStringLiteral("..."), TRect(0, 0, 18, 18));
    B->SetVisible(false);
    return B;
}

// The separators pass no handler, which leaves OnClick empty.
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const char* Name, const QString& Caption,
                       TNotifyEvent Click = {}) {
    auto* M = new TMenuItem(Owner);
    M->SetName(QString::fromLatin1(Name));
    M->SetCaption(Caption);
    M->OnClick = std::move(Click);
    Parent->Add(M);
    return M;
}

// The kinds whose cell must hold a whole number. grdValuesKeyPress filters the keys for them and
// grdValuesSetEditText parses their text before applying it.
bool IsNumberKind(Integer Kind) {
    return Kind == nrwValueTop || Kind == nrwValueLeft || Kind == nrwValueHeight || Kind == nrwValueWidth ||
           Kind == nrwValueLineWidth;
}

// The item group bit of a control: 2 label ... 8 chart.
Integer ItemGroup(const TnrwControl* C) {
    // The result is a bit position in TnrwDesignProperty::ItemMask. Whatever is not listed falls
    // into group 5, the shapes, so a new object type without a case here would get the line style
    // and line width rows.
    switch (C->ObjectType()) {
        case nrwLayoutLabel: return 2;
        case nrwLayoutMemo: return 3;
        case nrwLayoutRichText: return 4;
        case nrwLayoutImage: return 6;
        case nrwLayoutBarcode: return 7;
        case nrwLayoutGrafico: return 8;
        default: return 5;
    }
}

// The row group of the item rows of a group (0: the record's own).
Byte GroupCategory(Integer Group) {
    // The results index fCategory, where 4 is "Etiqueta" and 9 is "Gráfico". Group 4, rich text,
    // has no heading of its own and returns 0, which makes SetSelectedObject keep the category
    // stored in the row.
    switch (Group) {
        case 2: return 4;
        case 3: return 5;
        case 5: return 6;
        case 6: return 7;
        case 7: return 8;
        case 8: return 9;
        default: return 0;
    }
}

// Sorts the entries (with their objects) by text.
void SortItems(TStrings* Items) {
    // Text and object are copied out as pairs before Clear empties the list, so each object stays
    // with its text. The comparison ignores case, and the stable sort keeps entries with equal
    // texts in their former order.
    std::vector<std::pair<QString, TObject*>> Entries;
    for (Integer i = 0; i < Items->Count(); ++i) {
        Entries.emplace_back(Items->Strings(i), Items->Objects(i));
    }
    std::stable_sort(Entries.begin(), Entries.end(), [](const auto& A, const auto& B) {
        return A.first.compare(B.first, Qt::CaseInsensitive) < 0;
    });
    Items->BeginUpdate();
    Items->Clear();
    for (const auto& [Text, Object] : Entries) {
        Items->AddObject(Text, Object);
    }
    Items->EndUpdate();
}

// A whole number in the integer range, else false (no wrap-around).
bool ToInteger(const QString& Text, Integer& Value) {
    // Parsing in 64 bits lets a number just past the Integer range be recognised and refused
    // instead of cut down. Value is written only on success, so the caller's default survives
    // empty or invalid text.
    bool Ok = false;
    const qlonglong V = Text.toLongLong(&Ok);
    if (!Ok || V < std::numeric_limits<Integer>::min() || V > std::numeric_limits<Integer>::max()) {
        return false;
    }
    Value = static_cast<Integer>(V);
    return true;
}
}  // namespace

TfrmnrwDesign::TfrmnrwDesign(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnrwDesign"));
    SetCaption(QStringLiteral("Definição de Página"));
    SetBounds(0, 0, 260, 380);
    // Lets the form see keys before the focused control does, which FormKeyDown needs to catch F1
    // from anywhere in the window.
    SetKeyPreview(true);
    tabMain = Put<TPageControl>(this, this, "tabMain", QString(), TRect(0, 0, 260, 380));
    tabMain->SetAlign(alClient);
    TTabSheet* Pages[4];
    const char* const PageNames[] = {"pagSections", "pagObjects", "pagValues", "pagLayout"};
    const char* const PageTexts[] = {"&Organizar", "&Adicionar", "&Personalizar", "Layout"};
    for (int i = 0; i < 4; ++i) {
        Pages[i] = Put<TTabSheet>(tabMain, this, PageNames[i], U(PageTexts[i]), TRect(0, 0, 250, 350));
    }
    tabMain->OnChange = MakeEvent(this, &TfrmnrwDesign::tabMainChange);

    // Page 0: sections.
    grdSections = Put<TStringGrid>(Pages[0], this, "grdSections", QString(), TRect(4, 4, 244, 300));
    grdSections->SetColCount(3);
    grdSections->SetRowCount(SectionRows);
    grdSections->SetFixedCols(0);
    grdSections->SetFixedRows(0);
    grdSections->SetColWidths(0, 33);
    grdSections->SetColWidths(1, 64);
    // A width of -1 hides the column. It holds the slot index of the section in each row, as
    // written by LoadSections.
    grdSections->SetColWidths(2, -1);
    grdSections->SetOptions(TGridOptions{goVertLine, goHorzLine});
    grdSections->OnSelectCell = MakeEvent(this, &TfrmnrwDesign::grdSectionsSelectCell);
    // GridDrawCell paints both grids completely, background included, because the default drawing
    // is switched off.
    grdSections->SetDefaultDrawing(false);
    grdSections->OnDrawCell = MakeEvent(this, &TfrmnrwDesign::GridDrawCell);
    cmdSections = NewEllipsis(Pages[0], this, "cmdSections");
    cmdSections->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdSectionsClick);
    panSections = Put<TPanel>(Pages[0], this, "panSections", QString(), TRect(0, 304, 250, 340));
    panSections->SetAlign(alBottom);
    cmdAdd = Put<TButton>(panSections, this, "cmdAdd", QStringLiteral("&Adicionar"), TRect(4, 6, 100, 30));
    cmdAdd->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdAddClick);
    cmdDelete = Put<TButton>(panSections, this, "cmdDelete", QStringLiteral("Apagar"), TRect(108, 6, 204, 30));
    cmdDelete->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdDeleteClick);

    // Page 1: tools and lists.
    panObjects = Put<TPanel>(Pages[1], this, "panObjects", QString(), TRect(0, 0, 60, 340));
    panObjects->SetAlign(alLeft);
    const char* const ToolNames[] = {"cmdPointer", "cmdLabel",  "cmdMemo",   "cmdRectangle", "cmdCircle",
                                     "cmdHorzLine", "cmdVertLine", "cmdImage", "cmdDate",   "cmdTime",
                                     "cmdPageNo",  "cmdPageCount", "cmdGrafico", "cmdBarCode", "cmdRichEditor"};
    const char* const ToolHints[] = {"Ponteiro", "Etiqueta", "Memorando", "Retângulo", "Círculo",
                                     "Linha horizontal", "Linha Vertical", "Imagem", "Data", "Tempo",
                                     "Número de Página", "Contador de Página", "Gráfico", "Barcode", "RichEditor"};
    // Runs in step with ToolNames and ToolHints: entry i of all three describes the same button,
    // so a tool has to be added at the same place in each.
    TSpeedButton** ToolFields[] = {&cmdPointer, &cmdLabel,  &cmdMemo,      &cmdRectangle, &cmdCircle,
                                   &cmdHorzLine, &cmdVertLine, &cmdImage, &cmdDate,      &cmdTime,
                                   &cmdPageNo,  &cmdPageCount, &cmdGrafico, &cmdBarCode, &cmdRichEditor};
    // One more than ToolCount, because the pointer heads the arrays while Tools() leaves it out.
    // The buttons stand in two columns 28 apart: i = 3 gives column 1, row 1, and so the rectangle
    // 32, 32, 58, 58.
    for (int i = 0; i < ToolCount + 1; ++i) {
        auto* B = Put<TSpeedButton>(panObjects, this, ToolNames[i], QString(),
                                    TRect(4 + (i % 2) * 28, 4 + (i / 2) * 28, 30 + (i % 2) * 28, 30 + (i / 2) * 28));
        // One shared group makes the buttons exclude each other, so pressing one tool releases the
        // one before.
        B->SetGroupIndex(1);
        B->SetHint(U(ToolHints[i]));
        B->SetShowHint(true);
        B->OnClick = MakeEvent(this, &TfrmnrwDesign::ToolClick);
        *ToolFields[i] = B;
    }
    cmdPointer->SetDown(true);
    cmdGrafico->SetVisible(true);
    npqUtil::SetupToolbar(panObjects);
    panFields1 = Put<TPanel>(Pages[1], this, "panFields1", QString(), TRect(62, 0, 250, 340));
    panFields1->SetAlign(alClient);
    const char* const ListNames[] = {"lstFields", "lstParams", "lstVars"};
    TListBox** Lists[] = {&lstFields, &lstParams, &lstVars};
    // The three lists fill the same area on top of each other. Only the first starts visible,
    // matching tab 0 of TabSet1; after that TabSet1Change decides which one shows.
    for (int i = 0; i < 3; ++i) {
        auto* L = Put<TListBox>(panFields1, this, ListNames[i], QString(), TRect(2, 2, 184, 240));
        L->SetMultiSelect(true);
        L->SetDragMode(dmAutomatic);
        L->SetVisible(i == 0);
        L->SetAlign(alClient);
        L->SetShowHint(true);
        L->OnMouseDown = MakeEvent(this, &TfrmnrwDesign::ListMouseDown);
        L->OnMouseMove = MakeEvent(this, &TfrmnrwDesign::ListMouseMove);
        // Every drag is accepted over the lists, and ListDragDrop then does nothing with it.
        L->OnDragOver = [](TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = true; };
        L->OnDragDrop = MakeEvent(this, &TfrmnrwDesign::ListDragDrop);
        *Lists[i] = L;
    }
    panFields2 = Put<TPanel>(panFields1, this, "panFields2", QString(), TRect(2, 242, 184, 310));
    chkCaption = Put<TCheckBox>(panFields2, this, "chkCaption", QStringLiteral("Etiqueta automática campos"),
                                TRect(2, 2, 180, 20));
    chkCaption->SetHint(QStringLiteral("Adicione uma etiqueta e objeto de campo"));
    chkCaption->SetChecked(true);
    labCalculate = Put<TLabel>(panFields2, this, "labCalculate", QStringLiteral("&Campo Calculado"),
                               TRect(2, 24, 180, 40));
    cmbCalculate = Put<TComboBox>(panFields2, this, "cmbCalculate", QString(), TRect(2, 42, 180, 64));
    cmbCalculate->SetStyle(csDropDownList);
    cmbCalculate->SetHint(QStringLiteral("Adicione campo em uma função"));
    FillItems(cmbCalculate, {"Nenhum", "Soma", "Contar", "Mínimo", "Máximo", "Média"});
    cmbCalculate->SetItemIndex(0);
    TabSet1 = Put<TTabSet>(panFields1, this, "TabSet1", QString(), TRect(2, 312, 184, 334));
    // The order fixes the tab numbers that TabSet1Change compares with: 0 fields, 1 parameters, 2
    // variables.
    for (const char* T : {"Campos", "Parâmetros", "Variáveis"}) {
        TabSet1->Tabs()->Add(U(T));
    }
    TabSet1->SetTabIndex(0);
    TabSet1->SetAlign(alBottom);
    panFields2->SetAlign(alBottom);
    // Attached after SetTabIndex(0), so setting the first tab does not run the handler during
    // construction.
    TabSet1->OnChange = MakeEvent(this, &TfrmnrwDesign::TabSet1Change);

    // Page 2: names, property grid, caption editor.
    panNames = Put<TPanel>(Pages[2], this, "panNames", QString(), TRect(0, 0, 250, 30));
    panNames->SetAlign(alTop);
    cmbNames = Put<TComboBox>(panNames, this, "cmbNames", QString(), TRect(4, 4, 242, 26));
    cmbNames->SetStyle(csDropDownList);
    cmbNames->OnChange = MakeEvent(this, &TfrmnrwDesign::cmbNamesChange);
    nbkValues = Put<TNotebook>(Pages[2], this, "nbkValues", QString(), TRect(0, 32, 250, 310));
    // The order of the two pages must match the tabs of tabValues, since tabValuesChange uses the
    // tab number directly as the page index.
    TPage* PageValues = nbkValues->AddPage(QStringLiteral("Values"));
    TPage* PageCaption = nbkValues->AddPage(QStringLiteral("Caption"));
    nbkValues->SetPageIndex(0);
    grdValues = Put<TStringGrid>(PageValues, this, "grdValues", QString(), TRect(4, 4, 244, 272));
    grdValues->SetColCount(3);
    grdValues->SetRowCount(ValueRows);
    grdValues->SetFixedCols(0);
    grdValues->SetFixedRows(0);
    grdValues->SetColWidths(0, 85);
    grdValues->SetColWidths(1, 136);
    // Hidden like the third column of grdSections. It holds the property kind as a number, or -1
    // for headings and unused rows, and RowKind reads it.
    grdValues->SetColWidths(2, -1);
    grdValues->SetOptions(TGridOptions{goVertLine, goHorzLine});
    grdValues->OnSelectCell = MakeEvent(this, &TfrmnrwDesign::grdValuesSelectCell);
    grdValues->SetDefaultDrawing(false);
    grdValues->OnDrawCell = MakeEvent(this, &TfrmnrwDesign::GridDrawCell);
    grdValues->OnKeyPress = MakeEvent(this, &TfrmnrwDesign::grdValuesKeyPress);
    grdValues->OnSetEditText = MakeEvent(this, &TfrmnrwDesign::grdValuesSetEditText);
    memCaption = Put<TSynEdit>(PageCaption, this, "memCaption", QString(), TRect(4, 4, 244, 272));
    nUtilSynEdit::ConfigurarSynEdit(memCaption);
    memCaption->SetWordWrap(true);
    memCaption->OnKeyPress = MakeEvent(this, &TfrmnrwDesign::memCaptionKeyPress);
    tabValues = Put<TTabSet>(Pages[2], this, "tabValues", QString(), TRect(0, 312, 250, 334));
    tabValues->SetAlign(alBottom);
    nbkValues->SetAlign(alClient);
    // The only permanent tab. A second one is added, renamed or removed with the selection by
    // SetSecondTab and RemoveSecondTab.
    tabValues->Tabs()->Add(QStringLiteral("Propriedades"));
    tabValues->SetTabIndex(0);
    tabValues->OnChange = MakeEvent(this, &TfrmnrwDesign::tabValuesChange);
    cmbEnabled = NewDropDown(PageValues, this, "cmbEnabled");
    // "Sim" has to stay first, because cmbEnabledChange takes index 0 as enabled. Both texts must
    // also equal those ValueText returns, or ShowEditor could not preselect the current value.
    FillItems(cmbEnabled, {"Sim", "Não"});
    cmbEnabled->OnChange = MakeEvent(this, &TfrmnrwDesign::cmbEnabledChange);
    cmbAlign = NewDropDown(PageValues, this, "cmbAlign");
    FillItems(cmbAlign, {"Esquerda", "Direita", "Centro", "Justificado"});
    cmbAlign->OnChange = MakeEvent(this, &TfrmnrwDesign::cmbAlignChange);
    cmbColor = NewDropDown(PageValues, this, "cmbColor");
    // Added in table order, so that an item index can be handed straight to IndexColor.
    for (const TNamedColor& C : Colors) {
        cmbColor->Items()->Add(U(C.Text));
    }
    cmbColor->Items()->Add(CustomColor);
    cmbColor->OnChange = MakeEvent(this, &TfrmnrwDesign::cmbColorChange);
    cmbShapeStyle = NewDropDown(PageValues, this, "cmbShapeStyle");
    FillItems(cmbShapeStyle, {"Sólido", "Traço", "Ponto", "Traço Ponto", "Traço Ponto Ponto"});
    cmbShapeStyle->OnChange = MakeEvent(this, &TfrmnrwDesign::cmbShapeStyleChange);
    cmbBarcodeStyle = NewDropDown(PageValues, this, "cmbBarcodeStyle");
    // ValueText takes its names from the same enumeration, so the text in the cell can be found
    // again in this list. The item index is what EditBarcodeStyle receives.
    nTypInfo::GetEnumNamesStrings(&nTypInfo::EnumTypeInfo<TBarcodeType>(), cmbBarcodeStyle->Items());
    cmbBarcodeStyle->OnChange = MakeEvent(this, &TfrmnrwDesign::cmbBarcodeStyleChange);
    cmdName = NewEllipsis(PageValues, this, "cmdName");
    cmdName->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdNameClick);
    cmdFont = NewEllipsis(PageValues, this, "cmdFont");
    cmdFont->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdFontClick);
    cmdFile = NewEllipsis(PageValues, this, "cmdFile");
    cmdFile->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdFileClick);
    cmdEditGrafico = NewEllipsis(PageValues, this, "cmdEditGrafico");
    cmdEditGrafico->OnClick = MakeEvent(this, &TfrmnrwDesign::cmdEditGraficoClick);

    // Page 3: report attributes.
    Label3 = Put<TLabel>(Pages[3], this, "Label3", QStringLiteral("Atividade"), TRect(8, 8, 240, 24));
    EditAtividade = Put<TEdit>(Pages[3], this, "EditAtividade", QString(), TRect(8, 26, 210, 48));
    ButtonAtividade = Put<TButton>(Pages[3], this, "ButtonAtividade", QStringLiteral("..."), TRect(214, 26, 240, 48));
    Label1 = Put<TLabel>(Pages[3], this, "Label1", QStringLiteral("Tipo Relatório"), TRect(8, 56, 240, 72));
    EditTipoRelatorio = Put<TEdit>(Pages[3], this, "EditTipoRelatorio", QString(), TRect(8, 74, 210, 96));
    ButtonTipoRelatorio =
        Put<TButton>(Pages[3], this, "ButtonTipoRelatorio", QStringLiteral("..."), TRect(214, 74, 240, 96));
    Label2 = Put<TLabel>(Pages[3], this, "Label2", QStringLiteral("Expressão de Quebra"), TRect(8, 104, 240, 120));
    EditExpressao = Put<TEdit>(Pages[3], this, "EditExpressao", QString(), TRect(8, 122, 240, 144));
    LabelAtributos =
        Put<TLabel>(Pages[3], this, "LabelAtributos", QStringLiteral("Expressão de Atributos"), TRect(8, 152, 240, 168));
    EditAtributosConfig = Put<TEdit>(Pages[3], this, "EditAtributosConfig", QString(), TRect(8, 170, 240, 192));
    // All four boxes share one handler, which tells them apart by Sender.
    for (TEdit* E : {EditAtividade, EditTipoRelatorio, EditExpressao, EditAtributosConfig}) {
        E->OnChange = MakeEvent(this, &TfrmnrwDesign::EditLayoutChange);
    }
    ButtonAtividade->OnClick = MakeEvent(this, &TfrmnrwDesign::ButtonAtividadeClick);
    ButtonTipoRelatorio->OnClick = MakeEvent(this, &TfrmnrwDesign::ButtonTipoRelatorioClick);

    dlgFont = new TFontDialog(this);
    dlgFont->SetName(QStringLiteral("dlgFont"));
    dlgColor = new TColorDialog(this);
    dlgColor->SetName(QStringLiteral("dlgColor"));

    popMenu = new TPopupMenu(this);
    popMenu->SetName(QStringLiteral("popMenu"));
    TMenuItem* Root = popMenu->Items();
    // Turns a pointer to one of the form's click methods into an event bound to this form, which
    // keeps the menu lines short.
    auto E = [this](void (TfrmnrwDesign::*H)(TObject*)) { return TNotifyEvent(MakeEvent(this, H)); };
    mnuTop = NewMenuItem(this, Root, "mnuTop", QStringLiteral("&Sempre visível"), E(&TfrmnrwDesign::mnuTopClick));
    mnuTop->SetChecked(true);
    mnuHide = NewMenuItem(this, Root, "mnuHide", QStringLiteral("Oculto"), E(&TfrmnrwDesign::mnuHideClick));
    NewMenuItem(this, Root, "mnuLine1", QStringLiteral("-"));
    mnuSetup = NewMenuItem(this, Root, "mnuSetup", QStringLiteral("Configuração do Relatório"),
                           E(&TfrmnrwDesign::mnuSetupClick));
    mnuFont = NewMenuItem(this, Root, "mnuFont", QStringLiteral("&Fonte Padrão"), E(&TfrmnrwDesign::mnuFontClick));
    NewMenuItem(this, Root, "mnuLine2", QStringLiteral("-"));
    mnuHelp = NewMenuItem(this, Root, "mnuHelp", QStringLiteral("&Ajuda"), E(&TfrmnrwDesign::mnuHelpClick));

    // The property table.
    const char* const Categories[] = {"Geral", "Cor", "Dimensões", "Etiqueta", "Memorando",
                                      "Forma", "Imagem", "Barcode", "Gráfico"};
    // Stored from index 1, because category 0 means that a row names no heading itself. The cut at
    // nine characters shortens none of these texts; "Dimensões" and "Memorando" are exactly nine
    // long.
    for (int i = 0; i < 9; ++i) {
        fCategory[static_cast<std::size_t>(i + 1)] = U(Categories[i]).left(9);
    }
    struct TRow {
        const char* Name;
        Byte Category;
        std::initializer_list<int> Bits;
    };
    // Each row gives a label, a heading category and the selection bits it appears for. Bit 0
    // stands for a single selected object, bit 1 for any selection, and 2 to 8 are the groups of
    // ItemGroup. Category 0 leaves the heading to SetSelectedObject, which uses the group's own or
    // "Cor". The order here is the order within each pass in the grid.
    const TRow Rows[] = {{"Nome", 1, {0}},           {"Tipo", 1, {0}},          {"Habilitar", 3, {1}},
                         {"Superior", 3, {1}},       {"Esquerda", 3, {1}},      {"Altura", 3, {1}},
                         {"Largura", 3, {1}},        {"Fundo", 0, {2, 3, 5, 7}}, {"Principal", 0, {2, 3, 5, 7}},
                         {"Alinhamento", 0, {2, 3}}, {"Legenda", 0, {2, 4, 7}}, {"Fonte", 0, {2, 3, 7}},
                         {"Memorando", 0, {3}},      {"&Nome do Arquivo", 7, {6}},  {"Estilo de Linha", 6, {5}},
                         {"Largura de Linha", 6, {5}}, {"Estilo", 8, {7}},       {"Editar grá", 9, {8}}};
    // Parallel to Rows: entry i gives the kind for row i. Inserting a property in one table only
    // would shift every later kind onto the wrong label.
    const TnrwValueType Kinds[] = {nrwValueName,       nrwValueType,       nrwValueEnabled,   nrwValueTop,
                                   nrwValueLeft,       nrwValueHeight,     nrwValueWidth,     nrwValueBackground,
                                   nrwValueForeground, nrwValueAlignment,  nrwValueCaption,   nrwValueFont,
                                   nrwValueMemo,       nrwValueFileName,   nrwValueLineStyle, nrwValueLineWidth,
                                   nrwValueBarcodeStyle, nrwValueGraficoEdit};
    for (std::size_t i = 0; i < fProperty.size(); ++i) {
        TnrwDesignProperty& P = fProperty[i];
        // Labels keep at most ten characters, so "Alinhamento" shows as "Alinhament".
        P.Name = U(Rows[i].Name).left(10);
        P.Category = Rows[i].Category;
        P.Kind = Kinds[i];
        // Packs the bit numbers into a mask. For "Fundo", bits 2, 3, 5 and 7 give 4 + 8 + 32 + 128
        // = 172.
        for (int Bit : Rows[i].Bits) {
            P.ItemMask = static_cast<Word>(P.ItemMask | (1u << Bit));
        }
    }

    // Right edge of the screen, centred vertically.
    SetLeft(rtl::Screen().Width() - Width());
    SetTop((rtl::Screen().Height() - Height()) / 2);
    OnShow = MakeEvent(this, &TfrmnrwDesign::FormShow);
    OnResize = MakeEvent(this, &TfrmnrwDesign::FormResize);
    OnDeactivate = MakeEvent(this, &TfrmnrwDesign::FormDeactivate);
    OnCloseQuery = MakeEvent(this, &TfrmnrwDesign::FormCloseQuery);
    OnKeyDown = MakeEvent(this, &TfrmnrwDesign::FormKeyDown);
}

TfrmnrwDesign::~TfrmnrwDesign() = default;

// The placing tools in palette order, without cmdPointer, since the pointer places nothing.
std::array<TSpeedButton*, TfrmnrwDesign::ToolCount> TfrmnrwDesign::Tools() const {
    return {cmdLabel, cmdMemo,   cmdRectangle, cmdCircle,  cmdHorzLine, cmdVertLine, cmdImage,
            cmdDate,  cmdTime,   cmdPageNo,    cmdPageCount, cmdGrafico, cmdBarCode,  cmdRichEditor};
}

// PlaceSender remembers the button of the object to be placed; null stands for the pointer, with
// nothing to place.
void TfrmnrwDesign::ToolClick(TObject* Sender) {
    PlaceSender = Sender == cmdPointer ? nullptr : Sender;
}

// ---- The window

void TfrmnrwDesign::FormShow(TObject*) {
    // Both lists are read again on every show, so changes made to the layout while the window was
    // hidden appear. The focus goes to the section grid only if its page is in front and the grid
    // can take it.
    LoadSections();
    LoadNames();
    if (tabMain->ActivePageIndex() == 0 && grdSections->CanFocus()) {
        grdSections->SetFocus();
    }
}

// Going from this window to another one stores the edited caption, so the text does not depend on
// the user switching tabs first.
void TfrmnrwDesign::FormDeactivate(TObject*) {
    CommitCaption();
}

// Tells the layout that its designer is closing. Closing is never refused.
void TfrmnrwDesign::FormCloseQuery(TObject*, bool& CanClose) {
    if (fLayout != nullptr) {
        fLayout->SetDesigner(nrwDesignerClose);
    }
    CanClose = true;
}

void TfrmnrwDesign::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        mnuHelpClick(this);
        // Zero marks the key as handled, so the focused control does not act on F1 as well.
        Key = 0;
    }
}

// Brings a page to the front from code. For page 2, Caption asks for the text editor, which is
// possible only while the second tab exists; without that tab the request leaves the tabs as they
// are.
void TfrmnrwDesign::ShowPage(Integer Page, bool Caption) {
    // Leaving for the sections page while the caption editor is open stores its text first, the
    // same rule tabMainChange applies.
    if (Page == 0 && nbkValues->PageIndex() == 1) {
        CommitCaption();
    }
    tabMain->SetActivePageIndex(Page);
    FormResize(this);
    if (Page != 2) {
        return;
    }
    if (Caption && tabValues->Tabs()->Count() > 1) {
        // The tab and the notebook page are both set, so the editor is in front whether or not
        // setting the tab index raises OnChange.
        tabValues->SetTabIndex(1);
        nbkValues->SetPageIndex(1);
        memCaption->SetSelection(0, 0, true);
    } else if (!Caption) {
        tabValues->SetTabIndex(0);
    }
}

void TfrmnrwDesign::tabMainChange(TObject*) {
    if (tabMain->ActivePageIndex() == 0 && nbkValues->PageIndex() == 1) {
        CommitCaption();
    }
    FormResize(this);
}

void TfrmnrwDesign::FormResize(TObject*) {
    using npqUtil::ScaleToScreen;
    // Sizes are measured from page 0 and from the notebook. The lower bounds, such as 40 for a
    // grid and 10 for a column, keep a very small window from producing zero or negative sizes.
    const TTabSheet* Page = tabMain->Pages(0);
    const Integer W = Page->ClientWidth();
    const Integer H = Page->ClientHeight();
    grdSections->SetBounds(ScaleToScreen(4), ScaleToScreen(4), std::max<Integer>(W - ScaleToScreen(18), 40),
                           std::max<Integer>(H - panSections->Height() - ScaleToScreen(36), 40));
    // The middle column takes what the first one leaves. With a client width of 236, a first
    // column of 33 and no scaling, that is 236 - 33 - 2 = 201.
    grdSections->SetColWidths(
        1, std::max<Integer>(grdSections->ClientWidth() - grdSections->ColWidths(0) - ScaleToScreen(2), 10));
    cmbNames->SetWidth(std::max<Integer>(panNames->ClientWidth() - ScaleToScreen(8), 20));
    const Integer VW = std::max<Integer>(nbkValues->ClientWidth() - ScaleToScreen(8), 40);
    const Integer VH = std::max<Integer>(nbkValues->ClientHeight() - ScaleToScreen(6), 40);
    grdValues->SetBounds(grdValues->Left(), grdValues->Top(), VW, VH);
    memCaption->SetBounds(memCaption->Left(), memCaption->Top(), VW, VH);
    grdValues->SetColWidths(
        1, std::max<Integer>(grdValues->ClientWidth() - grdValues->ColWidths(0) - ScaleToScreen(2), 10));
    cmbCalculate->SetWidth(std::max<Integer>(panFields2->ClientWidth() - ScaleToScreen(4), 20));
    // The inline editors were placed for the old cell rectangles, so they are hidden; selecting a
    // cell places them anew.
    HideEditors();
}

void TfrmnrwDesign::mnuTopClick(TObject*) {
    // The platform has no stay-on-top style: the check mark records the choice.
    mnuTop->SetChecked(!mnuTop->Checked());
}

void TfrmnrwDesign::mnuHideClick(TObject*) {
    Hide();
}

void TfrmnrwDesign::mnuSetupClick(TObject* Sender) {
    if (fLayout != nullptr) {
        fLayout->popReportSetupClick(Sender);
    }
}

void TfrmnrwDesign::mnuFontClick(TObject*) {
    if (fLayout == nullptr) {
        return;
    }
    // The dialog starts from the font of the page panel, and only an accepted choice goes on to
    // the layout.
    dlgFont->Font()->Assign(fLayout->PagePanel()->Font());
    if (dlgFont->Execute()) {
        const TFont* F = dlgFont->Font();
        fLayout->EditDefaultFont(F->Name(), F->Size(), F->Style(), F->Color());
    }
}

void TfrmnrwDesign::mnuHelpClick(TObject*) {
    const Integer Page = tabMain->ActivePageIndex();
    if (fLayout != nullptr && Page >= 0 && Page < 3) {
        fLayout->RequestHelp(HelpContexts[Page]);
    }
}

// ---- Sections

void TfrmnrwDesign::LoadSections() {
    // Clearing all rows also empties the hidden column. Rows after the last section then hold no
    // slot number, and the edit and delete buttons do nothing on them.
    for (Integer r = 0; r < SectionRows; ++r) {
        grdSections->Rows(r)->Clear();
    }
    cmdSections->SetVisible(false);
    if (fLayout == nullptr) {
        return;
    }
    // Counts leading spaces. A header adds 2 after its own row and a footer takes 2 off before its
    // own, so the two line up. Two nested header and footer pairs around a detail section give the
    // indents 0, 2, 4, 2, 0.
    Integer Indent = 0;
    Integer Row = 0;
    for (Integer i = 0; i < TnrwLayout::SlotCount; ++i) {
        const TnrwSectionRecord& S = fLayout->Sections[static_cast<std::size_t>(i)];
        const bool Detail = S.TypeCode == nrwDetail;
        if (S.Section != nullptr) {
            if (S.ModeCode == nrwFooter) {
                Indent -= 2;
            }
            QString Name = npqUtil::RepeatChar(u' ', std::max<Integer>(Indent, 0)) + fLayout->GetSectionDesc(i);
            if (!S.PrintSection) {
                Name += QStringLiteral(" {Omitido}");
            }
            grdSections->SetCells(0, Row, QStringLiteral(" ") + fLayout->GetSectionAbbrev(i));
            grdSections->SetCells(1, Row, Name);
            // Empty slots get no row, so the row number and the slot index differ; the index is
            // kept here for the buttons.
            grdSections->SetCells(2, Row, QString::number(i));
            if (S.ModeCode == nrwHeader && !Detail) {
                Indent += 2;
            }
            ++Row;
        } else if (!Detail) {
            // Keeps the indent balanced when only one half of a pair exists. A missing header
            // whose footer is present still adds 2, so that the footer's subtraction comes back to
            // the outer level; a missing footer takes off the 2 its header added.
            const Integer Partner = npqUtil::MatchingSectionIndex(i);
            if (Partner >= 0 && fLayout->Sections[static_cast<std::size_t>(Partner)].Section != nullptr) {
                Indent += S.ModeCode == nrwHeader ? 2 : -2;
            }
        }
    }
    // Runs the selection handler by hand so that the ellipsis button matches the refilled current
    // row. Column 1 is passed because the handler refuses the others, and its answer is not needed
    // here.
    bool Dummy = true;
    grdSectionsSelectCell(grdSections, 1, grdSections->Row(), Dummy);
}

void TfrmnrwDesign::grdSectionsSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // Only the name column can be selected. A refused cell leaves the button as it was, while an
    // accepted one shows it just for rows that hold a section.
    CanSelect = ACol == 1;
    if (!CanSelect) {
        return;
    }
    const bool HasSection = !grdSections->Cells(0, ARow).trimmed().isEmpty();
    cmdSections->SetVisible(HasSection);
}

void TfrmnrwDesign::GridDrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect,
                                 TGridDrawState State) {
    auto* Grid = dynamic_cast<TStringGrid*>(Sender);
    if (Grid == nullptr) {
        return;
    }
    TCanvas* Canvas = Grid->Canvas();
    const bool Selected = State.Contains(gdSelected) && ACol == 1;
    // The whole cell is painted first, so the early return below still leaves unused property rows
    // with a clean background.
    Canvas->Brush()->SetColor(Selected ? clHighlight : clWindow);
    Canvas->FillRect(Rect);
    // Group rows (sections: every row) are navy bold in the first column.
    const bool Heading = ACol == 0 && (Grid == grdSections || Grid->Cells(2, ARow) == QStringLiteral("-1"));
    if (Grid == grdValues && Grid->Cells(0, ARow).isEmpty()) {
        return;
    }
    // Heading and Selected cannot both be true, since a heading is in column 0 and the highlight
    // is limited to column 1.
    Canvas->Font()->SetColor(Heading ? rtl::RGB(0, 0, 128) : Selected ? clWhite : clBlack);
    Canvas->Font()->SetStyle(Heading ? TFontStyles{fsBold} : TFontStyles{});
    npqUtil::DrawCellText(Canvas, Rect, 2, 3, Grid->Cells(ACol, ARow), taLeftJustify);
}

void TfrmnrwDesign::cmdSectionsClick(TObject*) {
    Integer Slot = 0;
    // The conversion fails on the empty cell of an unused row, which ends the click without
    // effect.
    if (fLayout == nullptr || !rtl::TryStrToInt(grdSections->Cells(2, grdSections->Row()), Slot)) {
        return;
    }
    fLayout->EditSection(Slot);
    // Reloaded after the edit because the description and the "{Omitido}" mark come from the
    // section record.
    LoadSections();
    fLayout->ModifyReport();
}

void TfrmnrwDesign::cmdAddClick(TObject*) {
    if (fLayout != nullptr) {
        TfrmnrwAddSection::Execute(*fLayout);
    }
}

// Acts on the current row only if it shows a section and carries a slot number. The rows are
// rebuilt afterwards, since the sections below move up.
void TfrmnrwDesign::cmdDeleteClick(TObject*) {
    Integer Slot = 0;
    if (fLayout == nullptr || grdSections->Cells(0, grdSections->Row()).trimmed().isEmpty() ||
        !rtl::TryStrToInt(grdSections->Cells(2, grdSections->Row()), Slot)) {
        return;
    }
    fLayout->DeleteSection(Slot, true);
    LoadSections();
}

// ---- Placing

void TfrmnrwDesign::TabSet1Change(TObject*, Integer NewTab, bool& AllowChange) {
    // The tab number picks the visible list. panFields2, with the automatic label and the
    // calculation choice, applies to fields and so appears with the first list only.
    AllowChange = true;
    lstFields->SetVisible(NewTab == 0);
    panFields2->SetVisible(NewTab == 0);
    lstParams->SetVisible(NewTab == 1);
    lstVars->SetVisible(NewTab == 2);
}

// Only the left button starts a drag, with the list itself as the source.
void TfrmnrwDesign::ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState, Integer, Integer) {
    if (Button == mbLeft) {
        if (auto* C = dynamic_cast<TControl*>(Sender)) {
            rtl::BeginDrag(C);
        }
    }
}

void TfrmnrwDesign::ListDragDrop(TObject*, TObject*, Integer, Integer) {
    // A drop on a list ends the drag without effect.
}

void TfrmnrwDesign::ListMouseMove(TObject* Sender, TShiftState, Integer X, Integer Y) {
    auto* L = dynamic_cast<TListBox*>(Sender);
    if (L == nullptr) {
        return;
    }
    // A negative index means that the pointer is over no item; the hint then stays as it was.
    const Integer i = L->ItemAtPos(TPoint(X, Y), true);
    if (i < 0) {
        return;
    }
    QString Hint;
    // The hint is built from the parameter object attached to the item. For the other two lists it
    // stays empty, even if an item there carries such an object.
    if (auto* P = dynamic_cast<TnpqParamItem*>(L->Items()->Objects(i)); P != nullptr && L == lstParams) {
        Hint = P->Caption() + QStringLiteral(" - ") + P->Hint();
    }
    // Variables carry no hint of their own here: the hint is cancelled.
    L->SetHint(Hint);
}

// ---- Layout attributes

void TfrmnrwDesign::LoadLists() {
    if (fLayout == nullptr) {
        return;
    }
    // The letter chooses what the layout loads into the list. Only the parameters are sorted here;
    // fields and variables keep the order in which the layout gives them.
    fLayout->LoadFields(u'F', lstFields);
    fLayout->LoadFields(u'P', lstParams);
    SortItems(lstParams->Items());
    fLayout->LoadFields(u'V', lstVars);
}

void TfrmnrwDesign::FillLayoutBoxes() {
    if (fLayout == nullptr) {
        return;
    }
    // Setting a box's text can raise OnChange, and the flag stops EditLayoutChange from writing
    // the values just read back to the layout. The four setters must stay between the two
    // assignments.
    fFillingLayout = true;
    EditTipoRelatorio->SetText(fLayout->TipoRelatorio());
    EditExpressao->SetText(fLayout->ChaveQuebraPagina());
    EditAtributosConfig->SetText(fLayout->AtributosConfigRep());
    // Zero is shown as an empty box, and EditLayoutChange turns an empty box into zero again, so
    // the value survives the round trip.
    EditAtividade->SetText(fLayout->Atividade() == 0 ? QString() : QString::number(fLayout->Atividade()));
    fFillingLayout = false;
}

void TfrmnrwDesign::EditLayoutChange(TObject* Sender) {
    // Only changes made outside FillLayoutBoxes are stored, and each goes to the one attribute its
    // box stands for.
    if (fLayout == nullptr || fFillingLayout) {
        return;
    }
    if (Sender == EditTipoRelatorio) {
        fLayout->SetTipoRelatorio(EditTipoRelatorio->Text());
    } else if (Sender == EditExpressao) {
        fLayout->SetChaveQuebraPagina(EditExpressao->Text());
    } else if (Sender == EditAtributosConfig) {
        fLayout->SetAtributosConfigRep(EditAtributosConfig->Text());
    } else if (Sender == EditAtividade) {
        Integer V = 0;
        // The attribute is a SmallInt, so the range is checked before the cast. "40000" is a valid
        // Integer but exceeds 32767, and is stored as 0 just like text that is no number.
        if (!ToInteger(EditAtividade->Text().trimmed(), V) || V < std::numeric_limits<SmallInt>::min() ||
            V > std::numeric_limits<SmallInt>::max()) {
            V = 0;
        }
        fLayout->SetAtividade(static_cast<SmallInt>(V));
    }
}

void TfrmnrwDesign::ButtonTipoRelatorioClick(TObject*) {
    // Layout, report and model are tested in turn, since each can be null; without a model the
    // button does nothing.
    TnpqModel* Model = fLayout != nullptr && fLayout->Report() != nullptr ? fLayout->Report()->DataModel() : nullptr;
    QString Text = EditTipoRelatorio->Text();
    if (Model != nullptr && Model->CheckTipoRelatorio(Text, true)) {
        // Setting the text raises the box's change handler, and that is how the chosen value
        // reaches the layout.
        EditTipoRelatorio->SetText(Text);
    }
}

void TfrmnrwDesign::ButtonAtividadeClick(TObject*) {
    TnpqModel* Model = fLayout != nullptr && fLayout->Report() != nullptr ? fLayout->Report()->DataModel() : nullptr;
    Integer V = 0;
    // An empty or invalid box starts the check from 0. An accepted value is written to the box and
    // stored through EditLayoutChange, with its SmallInt limit.
    if (!ToInteger(EditAtividade->Text().trimmed(), V)) {
        V = 0;
    }
    if (Model != nullptr && Model->CheckAtividade(V, true)) {
        EditAtividade->SetText(QString::number(V));
    }
}

// ---- Property grid

Integer TfrmnrwDesign::ColorIndex(TColor Color) {
    // Only an exact match counts: RGB(128, 0, 0) gives 2, "Marrom", while RGB(129, 0, 0) gives 16,
    // the position of the custom entry.
    for (Integer i = 0; i < 16; ++i) {
        const TNamedColor& C = Colors[i];
        if (Color == rtl::RGB(C.R, C.G, C.B)) {
            return i;
        }
    }
    return 16;
}

// The index is clamped, so 16 or more gives the last named colour and a negative one the first;
// callers that mean a custom colour must not come here.
TColor TfrmnrwDesign::IndexColor(Integer Index) {
    const TNamedColor& C = Colors[std::clamp<Integer>(Index, 0, 15)];
    return rtl::RGB(C.R, C.G, C.B);
}

// SetSelectedObject reads this count to decide which rows to show, so the count has to be set
// before the object. A real change hides the open editor, which belonged to the previous
// selection.
void TfrmnrwDesign::SetSelectedCount(int Value) {
    if (Value != fSelectedCount) {
        fSelectedCount = Value;
        HideEditors();
    }
}

// Hides the ellipsis button of the section grid along with the property editors. The list type is
// spelled out because combo boxes and buttons share only the base TControl.
void TfrmnrwDesign::HideEditors() {
    for (TControl* C : std::initializer_list<TControl*>{cmbEnabled, cmbAlign, cmbColor, cmbShapeStyle, cmbBarcodeStyle,
                                                        cmdName, cmdFont, cmdFile, cmdEditGrafico, cmdSections}) {
        C->SetVisible(false);
    }
}

// Returns -1 for headings, unused rows and cells without a number, so callers can switch on the
// result and let such rows fall through to the default.
Integer TfrmnrwDesign::RowKind(Integer ARow) const {
    Integer K = -1;
    return rtl::TryStrToInt(grdValues->Cells(2, ARow), K) ? K : -1;
}

// Adds the tab if only the first exists and renames it otherwise, so there are never more than
// two.
void TfrmnrwDesign::SetSecondTab(const QString& Text) {
    if (tabValues->Tabs()->Count() == 1) {
        tabValues->Tabs()->Add(Text);
    } else {
        tabValues->Tabs()->Put(1, Text);
    }
}

// Also brings the notebook back to the grid, because the text page must not stay in front without
// a tab that leads to it.
void TfrmnrwDesign::RemoveSecondTab() {
    while (tabValues->Tabs()->Count() > 1) {
        tabValues->Tabs()->Delete(tabValues->Tabs()->Count() - 1);
    }
    if (nbkValues->PageIndex() == 1) {
        nbkValues->SetPageIndex(0);
    }
    tabValues->SetTabIndex(0);
}

namespace {
// Gives the text for column 1 of the property grid. For kinds edited with a combo box this text is
// also the search key in ShowEditor, so it has to match an item of that box exactly. A kind that
// does not fit the control gives an empty text or a default.
QString ValueText(const TnrwControl* C, TnrwValueType Kind) {
    const auto* Text = dynamic_cast<const TnrwCustomLabel*>(C);
    const auto* Shape = dynamic_cast<const TnrwShape*>(C);
    switch (Kind) {
        case nrwValueName: return C->ObjectName();
        case nrwValueType: return U(KindTexts[static_cast<int>(C->ObjectType())]);
        case nrwValueEnabled: return C->EnabledEx() ? QStringLiteral("Sim") : QStringLiteral("Não");
        case nrwValueTop: return QString::number(C->Top());
        case nrwValueLeft: return QString::number(C->Left());
        case nrwValueHeight: return QString::number(C->Height());
        case nrwValueWidth: return QString::number(C->Width());
        case nrwValueBackground: {
            // Shapes keep their background in the brush and their foreground in the pen; other
            // controls use their own colour and that of their font. cmbColorChange makes the same
            // distinction.
            const TColor V = Shape != nullptr ? Shape->Brush()->Color() : C->Color();
            const Integer i = TfrmnrwDesign::ColorIndex(V);
            return i < 16 ? U(Colors[i].Text) : CustomColor;
        }
        case nrwValueForeground: {
            const TColor V = Shape != nullptr ? Shape->Pen()->Color() : C->Font()->Color();
            const Integer i = TfrmnrwDesign::ColorIndex(V);
            return i < 16 ? U(Colors[i].Text) : CustomColor;
        }
        case nrwValueAlignment:
            return Text != nullptr ? U(AlignTexts[std::clamp(static_cast<int>(Text->Alignment()), 0, 3)]) : QString();
        case nrwValueCaption:
            // A barcode holds its caption in the inner barcode object, not in the control's
            // Caption.
            if (const auto* Bar = dynamic_cast<const TnrwBarCode*>(C)) {
                return Bar->BarCode()->Bar_Caption;
            }
            return C->Caption();
        case nrwValueFont: return C->Font()->Name();
        case nrwValueFileName:
            if (const auto* Image = dynamic_cast<const TnrwImage*>(C)) {
                return Image->FileName();
            }
            return QString();
        case nrwValueLineStyle: {
            const int S = Shape != nullptr ? static_cast<int>(Shape->Pen()->Style()) : 0;
            // Pen styles above 4 have no text here and are shown as the first one, "Sólido".
            return U(PenTexts[S <= 4 ? S : 0]);
        }
        case nrwValueLineWidth: return Shape != nullptr ? QString::number(Shape->Pen()->Width()) : QString();
        case nrwValueBarcodeStyle:
            if (const auto* Bar = dynamic_cast<const TnrwBarCode*>(C)) {
                const auto Names = nTypInfo::GetEnumNames<TBarcodeType>();
                const auto i = static_cast<std::size_t>(Bar->BarCode()->Bar_CodeType);
                // The bounds check makes a stored type without a name show as empty instead of
                // reading past the list.
                return i < static_cast<std::size_t>(Names.size()) ? Names[static_cast<int>(i)] : QString();
            }
            return QString();
        // A fixed prompt, not a value: the chart is changed through the ellipsis button of this
        // row.
        case nrwValueGraficoEdit: return QStringLiteral("( editar gráfico )");
        default: return QString();
    }
}
}  // namespace

void TfrmnrwDesign::SetSelectedObject(TnrwControl* Value) {
    fSelectedObject = Value;
    // Rebuilds everything shown about the selection, and keeps grdValuesSetEditText from taking
    // the cells written here for user edits. Both ways out have to reset the flag, or later typing
    // would be ignored.
    fFilling = true;
    for (Integer r = 0; r < ValueRows; ++r) {
        grdValues->Rows(r)->Clear();
        // Each row starts as -1, so the rows left over at the end count as having no property.
        grdValues->SetCells(2, r, QStringLiteral("-1"));
    }
    // Caption text not yet committed is dropped here, and fSelectedObject already points to the
    // new object. CommitCaption therefore has to run before the selection changes.
    memCaption->ClearAll();
    memCaption->SetModified(false);
    HideEditors();
    // Typing into cells stays off until ShowEditor selects a row whose kind is typed.
    grdValues->SetOptions(grdValues->Options() - TGridOptions{goEditing});
    const TnrwLayoutObject Type = Value != nullptr ? Value->ObjectType() : nrwLayoutRectangle;
    if (Value != nullptr && Type == nrwLayoutLabel) {
        SetSecondTab(QStringLiteral("Legenda"));
    } else if (Value != nullptr && Type == nrwLayoutMemo) {
        SetSecondTab(QStringLiteral("Memorando"));
    } else if (Value != nullptr && Type == nrwLayoutRichText) {
        SetSecondTab(QStringLiteral("Texto Pequeno"));
    } else {
        RemoveSecondTab();
    }
    if (Value == nullptr) {
        cmbNames->SetItemIndex(-1);
        fFilling = false;
        return;
    }
    const Integer Group = ItemGroup(Value);
    bool SameGroup = true;
    // With several objects selected, the group rows make sense only if all of them belong to the
    // same group. The first one that differs settles it, and the text tab goes as well.
    if (fSelectedCount != 1 && fLayout != nullptr) {
        for (TnrwControl* C : fLayout->ItemControls()) {
            if (C->Selected() != nrwSelectedNone && ItemGroup(C) != Group) {
                SameGroup = false;
                RemoveSecondTab();
                break;
            }
        }
    }
    // Pass 1 lists name and type, pass 2 the rows common to all objects, pass 3 those of the
    // group. One label runs passes 1 to 3, two labels 2 and 3, and a label together with an image
    // only pass 2.
    const int FirstPass = fSelectedCount == 1 ? 1 : 2;
    const int LastPass = SameGroup ? 3 : 2;
    const bool TextInEditor = Type == nrwLayoutLabel || Type == nrwLayoutRichText;
    Integer Row = 0;
    Integer LastCategory = -1;
    for (int Pass = FirstPass; Pass <= LastPass; ++Pass) {
        const int Bit = Pass == 1 ? 0 : Pass == 2 ? 1 : static_cast<int>(Group);
        for (const TnrwDesignProperty& P : fProperty) {
            if ((P.ItemMask & (1u << Bit)) == 0) {
                continue;
            }
            // Long texts go to the editor on the second tab. The casts below rely on ObjectType()
            // agreeing with the class of the object.
            if (P.Kind == nrwValueCaption && Type == nrwLayoutLabel) {
                memCaption->Lines()->SetText(Value->Caption());
            } else if (P.Kind == nrwValueCaption && Type == nrwLayoutRichText) {
                memCaption->Lines()->Assign(static_cast<TnrwRichEdit*>(Value)->Memo());
            } else if (P.Kind == nrwValueMemo && Type == nrwLayoutMemo) {
                memCaption->Lines()->Assign(static_cast<TnrwMemo*>(Value)->Memo());
            }
            // Loading the text must not count as an edit, or the next CommitCaption would send it
            // straight back.
            memCaption->SetModified(false);
            // These texts are edited on the second tab and get no grid row. A barcode's caption
            // does get one, because its type is not covered by TextInEditor.
            if (P.Kind == nrwValueMemo || (P.Kind == nrwValueCaption && TextInEditor)) {
                continue;
            }
            Integer Category = P.Category;
            // Rows shared by several groups are placed under the heading of the current group, so
            // "Fonte" appears under "Etiqueta" for a label and under "Barcode" for a barcode. The
            // two colours always go under "Cor".
            if (Pass == 3 && GroupCategory(Group) != 0) {
                Category = GroupCategory(Group);
            }
            if (P.Kind == nrwValueBackground || P.Kind == nrwValueForeground) {
                Category = 2;
            }
            if (Row >= ValueRows) {
                break;
            }
            // A heading is written when the category changes. For a single label, "Geral" is on
            // row 0, "Dimensões" on 3, "Cor" on 9 and "Etiqueta" on 12, and the last property,
            // "Fonte", is on row 14.
            if (Category != LastCategory && Category > 0) {
                grdValues->SetCells(0, Row, QStringLiteral(" ") + fCategory[static_cast<std::size_t>(Category)]);
                grdValues->SetCells(2, Row, QStringLiteral("-1"));
                ++Row;
                LastCategory = Category;
            }
            grdValues->SetCells(0, Row, QStringLiteral("   ") + P.Name);
            grdValues->SetCells(1, Row, ValueText(Value, P.Kind));
            grdValues->SetCells(2, Row, QString::number(static_cast<int>(P.Kind)));
            ++Row;
        }
    }
    const Integer Name = cmbNames->Items()->IndexOf(Value->ObjectName());
    // With two or more objects selected no single name applies, so the box is left empty.
    cmbNames->SetItemIndex(fSelectedCount < 2 ? Name : -1);
    fFilling = false;
}

void TfrmnrwDesign::grdValuesSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // Only the value column can be selected, and selecting it brings up the editor for that row.
    CanSelect = ACol == 1;
    if (CanSelect) {
        ShowEditor(ARow);
    }
}

void TfrmnrwDesign::ShowEditor(Integer ARow) {
    // At most one editor is visible, so the previous one goes first. The kind of the row then
    // selects a button, a combo box or typing in the cell; the type row, headings and unused rows
    // get none.
    HideEditors();
    const Integer Kind = RowKind(ARow);
    const TRect Cell(grdValues->Left() + grdValues->ColWidths(0), grdValues->Top() + ARow * grdValues->DefaultRowHeight(),
                     grdValues->Left() + grdValues->ColWidths(0) + grdValues->ColWidths(1),
                     grdValues->Top() + (ARow + 1) * grdValues->DefaultRowHeight());
    TSpeedButton* Button = nullptr;
    TComboBox* Combo = nullptr;
    bool Typing = false;
    switch (Kind) {
        case nrwValueName: Button = cmdName; break;
        case nrwValueFont: Button = cmdFont; break;
        case nrwValueFileName: Button = cmdFile; break;
        case nrwValueGraficoEdit: Button = cmdEditGrafico; break;
        case nrwValueEnabled: Combo = cmbEnabled; break;
        case nrwValueBackground:
        case nrwValueForeground: Combo = cmbColor; break;
        case nrwValueAlignment: Combo = cmbAlign; break;
        case nrwValueLineStyle: Combo = cmbShapeStyle; break;
        case nrwValueBarcodeStyle: Combo = cmbBarcodeStyle; break;
        case nrwValueTop:
        case nrwValueLeft:
        case nrwValueHeight:
        case nrwValueWidth:
        case nrwValueCaption:
        case nrwValueLineWidth: Typing = true; break;
        default: break;
    }
    if (Button != nullptr) {
        // The button is a square one pixel taller than the cell, set against its right edge. A
        // cell 20 high gives a button of 21 that starts at Right - 21.
        const Integer H = Cell.Height() + 1;
        Button->SetBounds(Cell.Right - H, Cell.Top, H, H);
        Button->SetVisible(true);
    }
    if (Combo != nullptr) {
        Combo->SetBoundsRect(Cell);
        // The current item is found by the text in the cell, so a text missing from the list
        // leaves the box without a selection.
        Combo->SetItemIndex(Combo->Items()->IndexOf(grdValues->Cells(1, ARow)));
        Combo->SetVisible(true);
    }
    // Editing in the cell is switched per row, so values that are chosen from a list or a dialog
    // cannot be typed over.
    grdValues->SetOptions(Typing ? grdValues->Options() + TGridOptions{goEditing} : grdValues->Options() - TGridOptions{goEditing});
}

void TfrmnrwDesign::grdValuesKeyPress(TObject*, QChar& Key) {
    const Integer Kind = RowKind(grdValues->Row());
    // Backspace always passes, as do all keys in rows that hold no number.
    if (!IsNumberKind(Kind) || Key == QChar(u'\b')) {
        return;
    }
    Integer V = 0;
    // isDigit also accepts digits of other scripts, so the comparison with '9' limits input to 0
    // to 9; a minus sign is refused too. The new digit is tried at the end of the text, and one
    // that would leave the Integer range is dropped.
    if (!Key.isDigit() || Key.unicode() > u'9' ||
        !ToInteger(grdValues->Cells(1, grdValues->Row()) + Key, V)) {
        Key = QChar();
    }
}

void TfrmnrwDesign::grdValuesSetEditText(TObject*, Integer, Integer ARow, const QString& Value) {
    // Blank text is ignored, so emptying a cell before typing a new value leaves the object
    // unchanged. The flag blocks the calls that come from refilling the grid.
    if (fLayout == nullptr || fFilling || grdValues->Cells(0, ARow).trimmed().isEmpty() || Value.trimmed().isEmpty()) {
        return;
    }
    const Integer Kind = RowKind(ARow);
    Integer N = 0;
    if (IsNumberKind(Kind) && !ToInteger(Value, N)) {
        return;  // not a number, or past the integer range
    }
    switch (Kind) {
        case nrwValueEnabled: fLayout->EditEnabled(Value == QStringLiteral("Sim")); break;
        case nrwValueTop: fLayout->EditTop(N); break;
        case nrwValueLeft: fLayout->EditLeft(N); break;
        case nrwValueHeight: fLayout->EditHeight(N); break;
        case nrwValueWidth: fLayout->EditWidth(N); break;
        case nrwValueLineWidth: fLayout->EditLineWidth(N); break;
        case nrwValueCaption:
            fLayout->EditCaption(Value);
            // Keeps the caption editor equal to the cell, and marked unmodified so that
            // CommitCaption does not send the same text again.
            memCaption->Lines()->SetText(Value);
            memCaption->SetModified(false);
            break;
        default: break;
    }
}

void TfrmnrwDesign::cmbEnabledChange(TObject*) {
    grdValues->SetCells(1, grdValues->Row(), cmbEnabled->Text());
    if (fLayout != nullptr) {
        // Index 0 is "Sim"; anything else disables the object.
        fLayout->EditEnabled(cmbEnabled->ItemIndex() == 0);
    }
}

void TfrmnrwDesign::cmbAlignChange(TObject*) {
    grdValues->SetCells(1, grdValues->Row(), cmbAlign->Text());
    if (fLayout != nullptr && cmbAlign->ItemIndex() >= 0) {
        // The item index is used as the alignment value, which is why the order of the items
        // matters.
        fLayout->EditAlignment(static_cast<TnpqAlignment>(cmbAlign->ItemIndex()));
    }
}

void TfrmnrwDesign::cmbShapeStyleChange(TObject*) {
    grdValues->SetCells(1, grdValues->Row(), cmbShapeStyle->Text());
    if (fLayout != nullptr && cmbShapeStyle->ItemIndex() >= 0) {
        // Here too the item index is the enumeration value, this time the pen style.
        fLayout->EditLineStyle(static_cast<TPenStyle>(cmbShapeStyle->ItemIndex()));
    }
}

void TfrmnrwDesign::cmbBarcodeStyleChange(TObject*) {
    grdValues->SetCells(1, grdValues->Row(), cmbBarcodeStyle->Text());
    if (fLayout != nullptr && cmbBarcodeStyle->ItemIndex() >= 0) {
        fLayout->EditBarcodeStyle(cmbBarcodeStyle->ItemIndex());
    }
}

void TfrmnrwDesign::ApplyColor(Integer Kind, TColor Color) {
    if (fLayout == nullptr) {
        return;
    }
    // The same combo box serves two rows, and the kind of the current row decides which colour is
    // changed. Other kinds are ignored.
    if (Kind == nrwValueBackground) {
        fLayout->EditBackground(Color);
    } else if (Kind == nrwValueForeground) {
        fLayout->EditForeground(Color);
    }
}

void TfrmnrwDesign::cmbColorChange(TObject*) {
    const Integer Row = grdValues->Row();
    const Integer Kind = RowKind(Row);
    const Integer Index = cmbColor->ItemIndex();
    if (Index < 0) {
        return;
    }
    // Indexes 0 to 15 are named colours and apply at once. Index 16, the custom entry, goes on to
    // the colour dialog.
    if (Index < 16) {
        ApplyColor(Kind, IndexColor(Index));
        grdValues->SetCells(1, Row, cmbColor->Text());
        return;
    }
    TnrwControl* C = fSelectedObject;
    // The dialog opens with the object's present colour, taken from the same place ValueText reads
    // it.
    if (C != nullptr) {
        const auto* Shape = dynamic_cast<const TnrwShape*>(C);
        if (Kind == nrwValueBackground) {
            dlgColor->SetColor(Shape != nullptr ? Shape->Brush()->Color() : C->Color());
        } else if (Kind == nrwValueForeground) {
            dlgColor->SetColor(Shape != nullptr ? Shape->Pen()->Color() : C->Font()->Color());
        }
    }
    if (dlgColor->Execute()) {
        ApplyColor(Kind, dlgColor->Color());
    }
    // Runs after a cancel too: the dialog then still holds the colour loaded above, so list and
    // cell return to the present value. A picked colour that equals a named one shows by name;
    // RGB(255, 0, 0) becomes "Vermelho".
    const Integer Shown = ColorIndex(dlgColor->Color());
    cmbColor->SetItemIndex(Shown);
    grdValues->SetCells(1, Row, cmbColor->Items()->Strings(Shown));
}

void TfrmnrwDesign::cmdNameClick(TObject*) {
    TnrwControl* C = fSelectedObject;
    if (C == nullptr || fLayout == nullptr) {
        return;
    }
    const QString Old = C->ObjectName();
    QString New = Old;
    if (!npqUtil::InputQueryBox(QStringLiteral("Mudar Nome"), QStringLiteral("Mudar nome do objeto para:"), New)) {
        return;
    }
    // A change of case only skips the checks, since CheckName could otherwise find the object's
    // own present name.
    if (New.compare(Old, Qt::CaseInsensitive) != 0) {
        if (npqUtil::IsBlank(New)) {
            npqUtil::ShowMessageDlg(QStringLiteral("Erro: Não são permitidos nomes de objeto em branco."), mtError,
                                    TMsgDlgButtons{mbOK});
            return;
        }
        if (!fLayout->CheckName(New, true)) {
            return;
        }
    }
    C->SetObjectName(New);
    fLayout->ModifyReport();  // else closing right after a rename loses it
    // The name list is sorted, so the new name may stand elsewhere; the list is rebuilt and the
    // item looked up again.
    LoadNames();
    cmbNames->SetItemIndex(cmbNames->Items()->IndexOf(New));
    grdValues->SetCells(1, grdValues->Row(), New);
}

void TfrmnrwDesign::cmdFontClick(TObject*) {
    TnrwControl* C = fSelectedObject;
    if (C == nullptr || fLayout == nullptr) {
        return;
    }
    dlgFont->Font()->Assign(C->Font());
    // The window is hidden while the dialog is open and returns afterwards only if it was visible
    // before.
    const bool WasVisible = Visible();
    Hide();
    const bool Ok = dlgFont->Execute();
    if (WasVisible) {
        Show();
    }
    if (Ok) {
        const TFont* F = dlgFont->Font();
        fLayout->EditFont(F->Name(), F->Size(), F->Style(), F->Color());
        // Fills the grid again so that the font row shows the new name.
        SetSelectedObject(C);
    }
}

void TfrmnrwDesign::cmdFileClick(TObject*) {
    auto* Image = dynamic_cast<TnrwImage*>(fSelectedObject);
    if (Image == nullptr) {
        return;
    }
    const bool WasVisible = Visible();
    Hide();
    // Both handlers report the error and then continue below, so a failed load does not leave the
    // window hidden.
    try {
        QString File;
        if (nUtilArquivo::SelecionarArquivo(File, QStringLiteral("Bitmap Images (*.BMP)|*.BMP|All Files (*.*)|*.*"),
                                            QStringLiteral("*.BMP"), QStringLiteral("Selecionar Imagem"), QString(),
                                            false)) {
            Image->SetFileName(File);  // a file that does not load reports itself
            // The name is read back from the image, so the cell shows what the object really holds
            // after the call.
            grdValues->SetCells(1, grdValues->Row(), Image->FileName());
        }
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: %s"), QVariantList{E.Message()}, mtError,
                                   TMsgDlgButtons{mbOK});
    } catch (const std::exception& E) {
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: %s"), QVariantList{QString::fromUtf8(E.what())}, mtError,
                                   TMsgDlgButtons{mbOK});
    }
    if (WasVisible) {
        Show();
    }
}

void TfrmnrwDesign::cmdEditGraficoClick(TObject*) {
    auto* Grafico = dynamic_cast<TnrwGrafico*>(fSelectedObject);
    if (Grafico == nullptr || fLayout == nullptr) {
        return;
    }
    TfrmnrwEditGrafico Dialog(this);
    // The dialog works on the chart itself. Only an accepted edit repaints the object and marks
    // the report as modified.
    if (Dialog.Execute(*Grafico->Chart())) {
        Grafico->Invalidate();
        fLayout->ModifyReport();
    }
}

// ---- Names and the caption editor

void TfrmnrwDesign::LoadNames() {
    // The list is emptied even without a layout, so no old names remain. This also loses the
    // selected item, and callers that need one must set it again.
    cmbNames->Items()->Clear();
    if (fLayout == nullptr) {
        return;
    }
    for (TnrwControl* C : fLayout->ItemControls()) {
        cmbNames->Items()->Add(C->ObjectName());
    }
    SortItems(cmbNames->Items());
}

void TfrmnrwDesign::cmbNamesChange(TObject*) {
    if (fLayout == nullptr || cmbNames->ItemIndex() < 0) {
        return;
    }
    const QString Name = cmbNames->Items()->Strings(cmbNames->ItemIndex());
    // Deselecting comes first, so that the chosen object replaces the selection instead of joining
    // it.
    fLayout->ScanControls(this, nrwScanSelectNone);
    fLayout->SelectObject(Name);
}

void TfrmnrwDesign::tabValuesChange(TObject*, Integer NewTab, bool& AllowChange) {
    AllowChange = true;
    // Going back to the properties stores the caption text before its page disappears.
    if (NewTab == 0 && nbkValues->PageIndex() == 1) {
        CommitCaption();
    }
    HideEditors();
    nbkValues->SetPageIndex(NewTab);
}

void TfrmnrwDesign::memCaptionKeyPress(TObject*, QChar& Key) {
    if (fSelectedObject == nullptr || Key == QChar(u'\b')) {
        return;
    }
    const TnrwLayoutObject T = fSelectedObject->ObjectType();
    // Labels and rich text stop taking characters at CaptionLimit, while memos have no limit. Text
    // that arrives without key presses, as by pasting, is cut in CommitCaption instead.
    if ((T == nrwLayoutLabel || T == nrwLayoutRichText) && memCaption->Text().size() >= CaptionLimit) {
        Key = QChar();
    }
}

void TfrmnrwDesign::CommitCaption() {
    // A cell being typed in is finished first.
    const Integer Row = grdValues->Row();
    // Moving the row away and back ends the editing in the cell. In the last row there is no next
    // one to move to, and this step is skipped.
    if (Row + 1 < grdValues->RowCount()) {
        grdValues->SetRow(Row + 1);
        grdValues->SetRow(Row);
    }
    // Only text the user has changed is written, so this can be called on every page change and
    // deactivation without touching the report.
    if (fSelectedObject == nullptr || fLayout == nullptr || !memCaption->Modified()) {
        return;
    }
    switch (fSelectedObject->ObjectType()) {
        case nrwLayoutLabel:
        // The cut keeps the stored caption within CaptionLimit however the text got into the
        // editor.
        case nrwLayoutRichText: fLayout->EditCaption(memCaption->Text().left(CaptionLimit)); break;
        case nrwLayoutMemo: fLayout->EditMemo(memCaption->Lines()); break;
        default: break;
    }
    // Marks the text as stored, so a second call soon after, such as a tab change followed by
    // deactivation, does nothing.
    memCaption->SetModified(false);
}
