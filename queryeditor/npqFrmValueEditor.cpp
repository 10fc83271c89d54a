/*
 * Edits one column of the query editor's grid in a tool window with a values page, a filter page
 * and an expression page. LoadValue copies a column into the pages and SaveValue writes it back;
 * changing the name, leaving the window and closing it all save the column remembered in fGrid,
 * fFilter and fValue. The values page keeps its data as cell text, and hidden lists, a spin edit
 * and a button are laid over the selected cell to change it. In cursor mode (fCursor) that page
 * has five rows instead of sixteen, so rows are addressed through ValueRow. IsLoading, fPlacing
 * and fSaving keep the window's own actions from being taken for the user's.
 */
#include "queryeditor/npqFrmValueEditor.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/nStringGrid.h"
#include "queryeditor/npqQueryEditor.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"
#include "viewer/npqWords.h"

namespace npqFrmValueEditor {

// Hook behind the "..." button of the selection row; while it is null the button does nothing.
TUnionsRoutine UnionsRoutine = nullptr;

// Rows of the function list, built once on first use. lstFunctionsDblClick inserts a row's text
// whole, argument words included, so each string is both the caption and the text that reaches the
// expression.
const QStringList& FunctionRows() {
    static const QStringList Rows{
        QStringLiteral("COUNT( Field )"),
        QStringLiteral("SUM( Field )"),
        QStringLiteral("AVG( Field )"),
        QStringLiteral("MIN( Field )"),
        QStringLiteral("MAX( Field )"),
        QStringLiteral("ADDDAY ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDHOUR ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDMILLISECOND ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDMINUTE ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDMONTH ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDSECOND ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDWEEK ( DATAHORA , INTEIRO )"),
        QStringLiteral("ADDYEAR ( DATAHORA , INTEIRO )"),
        QStringLiteral("LPAD ( TEXTO , INTEIRO , TEXTO )"),
        QStringLiteral("LTRIM ( TEXTO )"),
        QStringLiteral("RPAD ( TEXTO , INTEIRO , TEXTO )"),
        QStringLiteral("RTRIM ( TEXTO )"),
        QStringLiteral("STRLEN ( TEXTO )"),
        QStringLiteral("SUBSTR ( TEXTO , SMALLINT , SMALLINT )"),
        QStringLiteral("SUBSTRLEN ( TEXTO , SMALLINT , SMALLINT )"),
        QStringLiteral("SRIGHT ( TEXTO , SMALLINT )"),
        QStringLiteral("-----------------------------"),
        QStringLiteral("ABS ( NUMERICO )"),
        QStringLiteral("ACOS ( NUMERICO )"),
        QStringLiteral("ASCII_CHAR ( INTEIRO )"),
        QStringLiteral("ASCII_VAL ( TEXTO )"),
        QStringLiteral("ASIN ( NUMERICO )"),
        QStringLiteral("ATAN ( NUMERICO )"),
        QStringLiteral("ATAN2 ( NUMERICO , NUMERICO )"),
        QStringLiteral("BIN_AND ( INTEIRO , INTEIRO )"),
        QStringLiteral("BIN_OR ( INTEIRO , INTEIRO )"),
        QStringLiteral("BIN_XOR ( INTEIRO , INTEIRO )"),
        QStringLiteral("CEILING ( NUMERICO )"),
        QStringLiteral("COS ( NUMERICO )"),
        QStringLiteral("COSH ( NUMERICO )"),
        QStringLiteral("COT ( NUMERICO )"),
        QStringLiteral("DIV ( INTEIRO , INTEIRO  )"),
        QStringLiteral("DNULLIF ( NUMERICO , NUMERICO )"),
        QStringLiteral("DNVL ( NUMERICO , NUMERICO )"),
        QStringLiteral("DOW ( DATAHORA )"),
        QStringLiteral("DPOWER ( NUMERICO , NUMERICO )"),
        QStringLiteral("FLOOR ( NUMERICO )"),
        QStringLiteral("GETEXACTDATAHORA"),
        QStringLiteral("I64NULLIF ( NUMERIC , NUMERIC )"),
        QStringLiteral("I64NVL ( NUMERIC , NUMERIC )"),
        QStringLiteral("I64ROUND ( NUMERIC )"),
        QStringLiteral("I64TRUNCATE ( NUMERIC )"),
        QStringLiteral("INULLIF ( INTEIRO , INTEIRO )"),
        QStringLiteral("INVL ( INTEIRO , INTEIRO )"),
        QStringLiteral("LN ( NUMERICO )"),
        QStringLiteral("LOG ( NUMERICO , NUMERICO )"),
        QStringLiteral("LOG10 ( NUMERICO )"),
        QStringLiteral("LOWER ( TEXTO )"),
        QStringLiteral("MOD ( INTEIRO , INTEIRO )"),
        QStringLiteral("PI"),
        QStringLiteral("RAND"),
        QStringLiteral("ROUND ( INTEIRO )"),
        QStringLiteral("SDOW ( DATAHORA )"),
        QStringLiteral("SIGN ( NUMERICO )"),
        QStringLiteral("SIN ( NUMERICO )"),
        QStringLiteral("SINH ( NUMERICO )"),
        QStringLiteral("SNULLIF ( TEXTO , TEXTO )"),
        QStringLiteral("SNVL ( TEXTO , TEXTO )"),
        QStringLiteral("SQRT ( NUMERICO )"),
        QStringLiteral("STRING2BLOB ( TEXTO )"),
        QStringLiteral("TAN ( NUMERICO )"),
        QStringLiteral("TANH ( NUMERICO )"),
        QStringLiteral("TRUNCATE ( INTEIRO )"),
    };
    return Rows;
}

}  // namespace npqFrmValueEditor

namespace {

namespace R = npqGridRow;
using TRow = TfrmnpqValueEditor::TValueRow;

// Alias shown for a new column, and given to an expression that would otherwise share the alias of
// the field column it is inserted before.
const QString sNewAlias = QStringLiteral("Personalizado");

// Sets a flag for its lifetime.
class TSaveGuard {
public:
    // The flag falls on each way out of the scope, early returns included. It is set to false
    // rather than to its former value, so two guards on the same flag must not be nested.
    explicit TSaveGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TSaveGuard() { FFlag = false; }
    // A copy would clear the flag when it ends, while the first guard still needs it set.
    TSaveGuard(const TSaveGuard&) = delete;
    TSaveGuard& operator=(const TSaveGuard&) = delete;

private:
    bool& FFlag;
};
// SaveValue compares the sort row with this exact text and then stores an empty Sort cell.
const QString sNoSort = QStringLiteral("Sem ordem");

// Caption, header or not, of each row of the query layout (TValueRow order).
struct TRowCaption {
    const char16_t* Caption;
    bool Header;
};
// The index of an entry is the TValueRow ordinal, and in query mode also its grid row. Moving an
// entry without the enum would put captions beside the wrong values.
constexpr TRowCaption QueryRows[] = {
    {u"Seleção", true},       {u"Tipo", false},       {u"Coluna", true},         {u"Apelido", false},
    {u"Tabela", false},       {u"Campo", false},      {u"Tipo", false},          {u"Exibição", true},
    {u"Legenda", false},      {u"Itens Nomes", false}, {u"Itens Valores", false}, {u"Mostrar", false},
    {u"Ordenar", false},      {u"Formatar", false},   {u"Largura", false},       {u"Alinhamento", false},
};
// The position here is the grid row in cursor mode and the value is the index into QueryRows:
// vrAlias is entry 3 there but sits on grid row 1.
constexpr TRow CursorRows[] = {TRow::vrColumnHeader, TRow::vrAlias, TRow::vrTable, TRow::vrField, TRow::vrType};

// An item's position is the ordinal stored in the Type cell: "String" is 1 and "Integer" is 3.
// Inserting or reordering items would change the type of columns already stored.
const QStringList& DataTypeItems() {
    static const QStringList Items{
        "Unknown",    "String",     "Smallint",    "Integer",  "Word",      "Boolean",  "Float",     "Currency",
        "BCD",        "Date",       "Time",        "DateTime", "Bytes",     "VarBytes", "AutoInc",   "Blob",
        "Memo",       "Graphic",    "FmtMemo",     "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar",
        "WideString", "Largeint",   "ADT",         "Array",    "Reference", "DataSet",  "OraBlob",   "OraClob",
        "Variant",    "Interface",  "IDispatch",   "Guid",     "TimeStamp", "FMTBcd",
    };
    return Items;
}

// The list item of a stored ordinal; the stored text itself when it names none.
QString OrdinalCaption(const TComboBox* List, const QString& Stored) {
    Integer Ordinal = 0;
    // For the type list "3" gives "Integer", while "99" or "abc" comes back unchanged. SaveValue
    // then finds no such item and leaves the stored cell alone, so an unknown value survives a
    // load and a save.
    if (rtl::TryStrToInt(Stored.trimmed(), Ordinal) && Ordinal >= 0 && Ordinal < List->Items()->Count()) {
        return List->Items()->Strings(Ordinal);
    }
    return Stored;
}

// Puts a CR LF list on one cell line: "A", CR LF, "B" becomes "A;B".
QString ItemsToCells(const QString& Text) {
    return QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral(";"));
}

// The reverse of ItemsToCells. Each semicolon becomes a line break, so an item's own text cannot
// hold one.
QString ItemsFromCells(const QString& Text) {
    return QString(Text).replace(u';', QStringLiteral("\r\n"));
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TfrmnpqValueEditor) {}

// The order matters: the mode is read first, then the pages are built, then the rows are captioned
// and loaded, and the window's events are bound last.
TfrmnpqValueEditor::TfrmnpqValueEditor(TComponent* AOwner) : TForm(AOwner) {
    // A window closed but not yet freed may still hold the name.
    if (AOwner == nullptr || AOwner->FindComponent(QStringLiteral("frmnpqValueEditor")) == nullptr) {
        SetName(QStringLiteral("frmnpqValueEditor"));
    }
    if (TnpqQueryEditor* Editor = QueryEditor()) {
        // Has to be known before the pages are filled, because WriteValueRows, ValueRow and
        // LoadValue all lay out their rows by it.
        fCursor = Editor->UseTable() == nrwCursor;
    }
    SetCaption(QStringLiteral("Editor de Coluna"));
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    SetPosition(poDesigned);
    SetKeyPreview(true);
    SetClientWidth(237);
    SetClientHeight(368);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    panNames = new TPanel(this);
    panNames->SetName(QStringLiteral("panNames"));
    panNames->SetParent(this);
    panNames->SetAlign(alTop);
    panNames->SetHeight(29);
    panNames->SetBevelOuter(bvNone);
    panNames->SetCaption(QString());
    cmbNames = new TComboBox(panNames);
    cmbNames->SetName(QStringLiteral("cmbNames"));
    cmbNames->SetParent(panNames);
    cmbNames->SetStyle(csDropDownList);
    cmbNames->SetBounds(4, 4, 229, 21);
    cmbNames->OnChange = MakeEvent(this, &TfrmnpqValueEditor::cmbNamesClick);
    tabMain = new TPageControl(this);
    tabMain->SetName(QStringLiteral("tabMain"));
    tabMain->SetParent(this);
    tabMain->SetAlign(alClient);
    // Makes a page; setting its page control is what adds it, so the calls below fix the tab
    // order.
    const auto Page = [this](const char* Name, const QString& Caption) {
        auto* Sheet = new TTabSheet(this);
        Sheet->SetName(QString::fromLatin1(Name));
        Sheet->SetPageControl(tabMain);
        Sheet->SetCaption(Caption);
        return Sheet;
    };
    tsValue = Page("tsValue", QStringLiteral("&Coluna"));
    tsFilter = Page("tsFilter", QStringLiteral("Filtro"));
    tsExpression = Page("tsExpression", QStringLiteral("&Expressão"));
    tabMain->OnChange = MakeEvent(this, &TfrmnpqValueEditor::tabMainChange);

    BuildMenu();
    BuildValuePage();
    grdFilter = new TnStringGrid(this);
    grdFilter->SetName(QStringLiteral("grdFilter"));
    grdFilter->SetParent(tsFilter);
    grdFilter->SetColCount(3);
    grdFilter->SetFixedRows(0);
    grdFilter->SetRowCount(1);
    grdFilter->SetPopupMenu(popMenu);
    grdFilter->TableView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The key is not looked at, so an arrow key marks a change just as a letter does.
    grdFilter->OnKeyDown = [this](TObject*, Word&, TShiftState) { SetChanged(); };
    BuildFilterPage();
    BuildExpressionPage();

    tabMain->SetActivePageIndex(0);
    // The function list is filled here for the npqXData database type alone; FormActivate fills it
    // later whatever the type.
    if (TnpqQueryEditor* Editor = QueryEditor();
        Editor != nullptr && Editor->PowerQuery() != nullptr && Editor->PowerQuery()->DataModel() != nullptr &&
        Editor->PowerQuery()->DataModel()->DatabaseType() == npqXData) {
        LoadFunctions();
    }
    // The rows must exist before LoadValue writes into them. With cmbNames still empty, LoadValue
    // turns the value 0 into -1, so the window opens on the defaults of a new column.
    WriteValueRows();
    LoadValue(0, 0, 0);
    UpdateMenu();

    // Bound this late, none of these handlers can run on a half-built window. The resizes so far
    // went unhandled, which is why FormResize is called by hand below.
    OnClose = MakeEvent(this, &TfrmnpqValueEditor::FormClose);
    OnCloseQuery = MakeEvent(this, &TfrmnpqValueEditor::FormCloseQuery);
    OnActivate = MakeEvent(this, &TfrmnpqValueEditor::FormActivate);
    OnDeactivate = MakeEvent(this, &TfrmnpqValueEditor::FormDeactivate);
    OnResize = MakeEvent(this, &TfrmnpqValueEditor::FormResize);
    OnKeyDown = MakeEvent(this, &TfrmnpqValueEditor::FormKeyDown);
    FormResize(this);
    npqUtil::SetFormStayOnTop(this, fStayOnTop);
    // Against the right edge and centred vertically: a window 400 high on a screen 1080 high gets
    // Top (1080 - 400) / 2 = 340.
    SetLeft(rtl::Screen().Width() - Width());
    SetTop((rtl::Screen().Height() - Height()) / 2);
}

TfrmnpqValueEditor::~TfrmnpqValueEditor() {
    OnClose.Clear();
    OnCloseQuery.Clear();
    OnActivate.Clear();
    OnDeactivate.Clear();
    OnResize.Clear();
    OnKeyDown.Clear();
    cmbNames->OnChange.Clear();
    tabMain->OnChange.Clear();
    // The controls go after this part of the window: nothing of theirs may call back here.
    for (TnStringGrid* Grid : {grdValue, grdFilter}) {
        Grid->OnTopLeftChanged.Clear();
        Grid->OnSelectCell.Clear();
        Grid->OnDrawCell.Clear();
        Grid->OnKeyDown.Clear();
        Grid->OnSetEditText.Clear();
    }
    for (TComboBox* List : {cmbDistinct, cmbTypes, cmbSort, cmbShow, cmbAlign, cmbFilter, cmbCommand, cmbWhere}) {
        List->OnChange.Clear();
    }
    chbCompost->OnClick.Clear();
    grdFilter->OnMouseDown.Clear();
    popMenu->OnPopup.Clear();
    spnWidth->OnChange.Clear();
    cmdUnions->OnClick.Clear();
    memExpression->OnKeyDown.Clear();
    tabExpression->OnChange.Clear();
    outTables->OnDblClick.Clear();
    lstFunctions->OnDblClick.Clear();
    lstOperators->OnDblClick.Clear();
    // An owner already down to its base part is no longer a TnpqQueryEditor to the cast in
    // QueryEditor, which then gives null, and the call is left out.
    if (TnpqQueryEditor* Editor = QueryEditor()) {
        Editor->ValueEditorClosed(this);
    }
}

void TfrmnpqValueEditor::BuildMenu() {
    popMenu = new TPopupMenu(this);
    popMenu->SetName(QStringLiteral("popMenu"));
    // A null Parent puts the item at the top level, and a null Handler gives an empty event to be
    // bound later.
    const auto Item = [this](TMenuItem* Parent, const char* Name, const QString& Caption,
                             void (TfrmnpqValueEditor::*Handler)(TObject*)) {
        return npqUtil::NewMenuItem(this, Parent != nullptr ? Parent : popMenu->Items(), Name, Caption,
                                    Handler != nullptr ? MakeEvent(this, Handler) : TNotifyEvent());
    };
    const auto Line = [&] { Item(nullptr, nullptr, QStringLiteral("-"), nullptr); };
    mnuStayOnTop = Item(nullptr, "mnuStayOnTop", QStringLiteral("&Sempre visível"), &TfrmnpqValueEditor::mnuStayOnTopClick);
    mnuStayOnTop->SetVisible(false);
    mnuStayOnTop->SetChecked(true);
    mnuHide = Item(nullptr, "mnuHide", QStringLiteral("Oculto"), &TfrmnpqValueEditor::mnuHideClick);
    Line();
    // The filter page's and the references' items: their units bind the clicks.
    mnuClearValues = Item(nullptr, "mnuClearValues", QStringLiteral("&Limpar Valores"), nullptr);
    mnuRestoreValues = Item(nullptr, "mnuRestoreValues", QStringLiteral("&Restaurar Valores"), nullptr);
    Line();
    mnuAddField = Item(nullptr, "mnuAddField", QStringLiteral("Adicionar Campo..."), nullptr);
    mnuAddSubSelect = Item(nullptr, "mnuAddSubSelect", QStringLiteral("Adicionar Sub-Seleção..."), nullptr);
    mnuAllAny = Item(nullptr, "mnuAllAny", QStringLiteral("Mudar ALL/ANY na SubSeleção"), nullptr);
    mnuAllAnyDefault = Item(mnuAllAny, "mnuAllAnyDefault", QStringLiteral("Padrão"), nullptr);
    mnuAllAnyAll = Item(mnuAllAny, "mnuAllAnyAll", QStringLiteral("Tudo"), nullptr);
    mnuAllAnyAny = Item(mnuAllAny, "mnuAllAnyAny", QStringLiteral("Qualquer"), nullptr);
    // One shared group index makes the three radio items exclude each other.
    for (TMenuItem* Radio : {mnuAllAnyDefault, mnuAllAnyAll, mnuAllAnyAny}) {
        Radio->SetRadioItem(true);
        Radio->SetGroupIndex(1);
    }
    Line();
    mnuHelp = Item(nullptr, "mnuHelp", QStringLiteral("&Ajuda"), &TfrmnpqValueEditor::mnuHelpClick);

    // The window and the page control show the menu on a right click.
    for (QWidget* W : {Widget(), static_cast<QWidget*>(tabMain->TabWidget())}) {
        W->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(W, &QWidget::customContextMenuRequested, W, [this, W](const QPoint& Pos) {
            const QPoint Global = W->mapToGlobal(Pos);
            popMenu->Popup(Global.x(), Global.y());
        });
    }
}

void TfrmnpqValueEditor::BuildValuePage() {
    grdValue = new TnStringGrid(this);
    grdValue->SetName(QStringLiteral("grdValue"));
    grdValue->SetParent(tsValue);
    grdValue->SetBounds(4, 4, 221, 300);
    grdValue->SetColCount(3);
    grdValue->SetFixedRows(0);
    grdValue->SetFixedCols(1);
    // The 16 rows fit the grid's height; the value column fills its width.
    grdValue->SetDefaultRowHeight(17);
    grdValue->TableView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdValue->SetColWidths(0, 90);
    // The grid paints no cell itself; OnDrawCell passes each one to GridDrawCell.
    grdValue->SetDefaultDrawing(false);
    grdValue->OnDrawCell = [this](TObject*, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
        npqUtil::GridDrawCell(grdValue, ACol, ARow, Rect, State);
    };
    grdValue->OnSelectCell = MakeEvent(this, &TfrmnpqValueEditor::grdValueSelectCell);
    grdValue->OnKeyDown = [this](TObject*, Word&, TShiftState) { SetChanged(); };
    grdValue->OnSetEditText = [this](TObject*, Integer, Integer, const QString&) { SetChanged(); };
    // A scroll moves the cell away from under its editor, so the editors are hidden. While
    // grdValueSelectCell scrolls a cell into view, fPlacing holds this back, as the editor is
    // placed right after.
    grdValue->OnTopLeftChanged = [this](TObject*) {
        if (!fPlacing) {
            HideEditors();
        }
    };

    // Makes one hidden drop-down list. The lists made here share ListChange, which finds the row a
    // list belongs to through ListOf.
    const auto List = [this](const char* Name, const QStringList& Items) {
        auto* L = new TComboBox(this);
        L->SetName(QString::fromLatin1(Name));
        L->SetParent(tsValue);
        L->SetStyle(csDropDownList);
        L->SetVisible(false);
        L->SetDropDownCount(14);
        L->Items()->BeginUpdate();
        for (const QString& S : Items) {
            L->Items()->Add(S);
        }
        L->Items()->EndUpdate();
        L->OnChange = MakeEvent(this, &TfrmnpqValueEditor::ListChange);
        return L;
    };
    // The items stand in TnpqSelectType order: LoadValue uses the enum value as item index and
    // SaveValue casts the index back.
    cmbDistinct = List("cmbDistinct", {QStringLiteral("Seleção"), QStringLiteral("Seleção Distinta"),
                                       QStringLiteral("Sub-Seleção"), QStringLiteral("Sub-Seleção Distinta")});
    cmbTypes = List("cmbTypes", DataTypeItems());
    QStringList Sorts, Shows, Aligns;
    // The captions are added in enum order because SaveValue stores an item's index as the ordinal
    // of the sort, show or alignment cell.
    for (Integer I = npqSortNone; I <= npqSortDescending; ++I) {
        Sorts.append(npqUtil::GetSortCaption(static_cast<TnpqSort>(I), true));
    }
    for (Integer I = npqShow; I <= npqHideAverage; ++I) {
        Shows.append(npqUtil::GetShowCaption(static_cast<TnpqShow>(I)));
    }
    for (Integer I = taLeftJustify; I <= taCenter; ++I) {
        Aligns.append(npqUtil::GetAlignmentCaption(static_cast<TAlignment>(I)));
    }
    cmbSort = List("cmbSort", Sorts);
    cmbShow = List("cmbShow", Shows);
    cmbAlign = List("cmbAlign", Aligns);

    // Stays hidden until the width row is selected; SpinChange ignores it while it is not visible.
    spnWidth = new TnpqSpinEdit(this);
    spnWidth->SetName(QStringLiteral("spnWidth"));
    spnWidth->SetParent(tsValue);
    spnWidth->SetIncrement(1);
    spnWidth->SetVisible(false);
    spnWidth->OnChange = MakeEvent(this, &TfrmnpqValueEditor::SpinChange);

    cmdUnions = new TSpeedButton(this);
    cmdUnions->SetName(QStringLiteral("cmdUnions"));
    cmdUnions->SetParent(tsValue);
    cmdUnions->SetCaption(QStringLiteral("..."));
    cmdUnions->Font()->SetStyle(TFontStyles{fsBold});
    cmdUnions->SetBounds(0, 0, 17, 17);
    cmdUnions->SetVisible(false);
    cmdUnions->OnClick = MakeEvent(this, &TfrmnpqValueEditor::cmdUnionsClick);
}

void TfrmnpqValueEditor::BuildExpressionPage() {
    // The two list boxes and the table tree take the same rectangle, and ShowExpressionList shows
    // one of them at a time.
    lstFunctions = new TListBox(this);
    lstFunctions->SetName(QStringLiteral("lstFunctions"));
    lstFunctions->SetParent(tsExpression);
    lstFunctions->SetBounds(4, 4, 221, 150);
    lstFunctions->OnDblClick = MakeEvent(this, &TfrmnpqValueEditor::lstFunctionsDblClick);
    lstOperators = new TListBox(this);
    lstOperators->SetName(QStringLiteral("lstOperators"));
    lstOperators->SetParent(tsExpression);
    lstOperators->SetBounds(4, 4, 221, 150);
    for (const char16_t* Op : {u"+", u"-", u"*", u"/", u"( ", u")", u"||"}) {
        lstOperators->Items()->Add(QString::fromUtf16(Op));
    }
    lstOperators->OnDblClick = MakeEvent(this, &TfrmnpqValueEditor::lstOperatorsDblClick);
    outTables = new TnpqTableTree(this);
    outTables->SetName(QStringLiteral("outTables"));
    outTables->SetParent(tsExpression);
    outTables->SetBounds(lstFunctions->Left(), lstFunctions->Top(), lstFunctions->Width(), lstFunctions->Height());
    outTables->OnDblClick = MakeEvent(this, &TfrmnpqValueEditor::outTablesDblClick);

    tabExpression = new TTabSet(this);
    tabExpression->SetName(QStringLiteral("tabExpression"));
    tabExpression->SetParent(tsExpression);
    tabExpression->SetBounds(4, 158, 221, 21);
    for (const char16_t* Tab : {u"&Tabelas", u"&Funções", u"&Operadores"}) {
        tabExpression->Tabs()->Add(QString::fromUtf16(Tab));
    }
    tabExpression->SetTabIndex(0);
    tabExpression->OnChange = [this](TObject*, Integer NewTab, bool&) {
        // The new tab is taken once the handler is over; its list shows now.
        ShowExpressionList(NewTab);
    };
    // SetTabIndex ran before OnChange was bound, so the list of the first tab has to be shown by
    // hand; without this the three would lie on top of each other.
    tabExpressionClick(tabExpression);

    memExpression = new TMemo(this);
    memExpression->SetName(QStringLiteral("memExpression"));
    memExpression->SetParent(tsExpression);
    memExpression->SetBounds(4, 183, 221, 120);
    memExpression->Font()->SetName(QStringLiteral("Courier New"));
    memExpression->Font()->SetHeight(-13);
    memExpression->SetWantReturns(false);
    memExpression->PlainTextEdit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only marks the column as changed. Whether there is an expression to apply is read from the
    // document's own modified mark.
    memExpression->OnKeyDown = [this](TObject*, Word&, TShiftState) { SetChanged(); };
}

TnpqQueryEditor* TfrmnpqValueEditor::QueryEditor() const {
    // Null when the window has no owner or one of another class, so the result has to be tested
    // before use.
    return dynamic_cast<TnpqQueryEditor*>(Owner());
}

// ---- Rows of the values page ----

Integer TfrmnpqValueEditor::ValueRow(TValueRow Row) const {
    // In query mode the row number is the enum value; in cursor mode it is the position in
    // CursorRows. vrType gives 6 or 4, and vrShow has no cursor row and gives -1.
    if (!fCursor) {
        return static_cast<Integer>(Row);
    }
    for (Integer I = 0; I < static_cast<Integer>(std::size(CursorRows)); ++I) {
        if (CursorRows[I] == Row) {
            return I;
        }
    }
    return -1;
}

QString TfrmnpqValueEditor::RowText(TValueRow Row) const {
    const Integer At = ValueRow(Row);
    // A row the mode lacks reads as empty text, the same as a blank one.
    return At >= 0 ? grdValue->Cells(1, At) : QString();
}

void TfrmnpqValueEditor::SetRowText(TValueRow Row, const QString& Text) {
    const Integer At = ValueRow(Row);
    // Writing to a row the mode lacks is ignored, so callers need not test the mode for that.
    if (At >= 0) {
        grdValue->SetCells(1, At, Text);
    }
}

void TfrmnpqValueEditor::WriteValueRows() {
    const Integer Count = fCursor ? static_cast<Integer>(std::size(CursorRows)) : static_cast<Integer>(std::size(QueryRows));
    grdValue->SetRowCount(Count);
    for (Integer I = 0; I < Count; ++I) {
        // In cursor mode the caption is looked up through CursorRows: grid row 0 takes entry 2 of
        // QueryRows, "Coluna".
        const TRowCaption& Row = QueryRows[fCursor ? CursorRows[I] : I];
        const QString Caption = QString::fromUtf16(Row.Caption);
        // Headers are indented by one space and ordinary rows by three, so the rows read as
        // groups.
        grdValue->SetCells(0, I, Row.Header ? u' ' + Caption : QStringLiteral("   ") + Caption);
        // Marks header rows with "-1" and the others with "0" in column 2, which is hidden below.
        grdValue->SetCells(2, I, Row.Header ? QStringLiteral("-1") : QStringLiteral("0"));
    }
    grdValue->SetColWidths(2, -1);
}

TComboBox* TfrmnpqValueEditor::ListOf(Integer ARow) const {
    // The type row is tested first as it is the one list row both modes have. Past the next test a
    // row number equals its TValueRow, which the cast below depends on.
    if (ARow == ValueRow(vrType)) {
        return cmbTypes;
    }
    if (fCursor || ARow < 0) {
        return nullptr;
    }
    switch (static_cast<TValueRow>(ARow)) {
        case vrSelectType:
            return cmbDistinct;
        case vrShow:
            return cmbShow;
        case vrSort:
            return cmbSort;
        case vrAlign:
            return cmbAlign;
        default:
            return nullptr;
    }
}

Integer TfrmnpqValueEditor::FilterNumber(Integer iFilter) const {
    const TnpqQueryEditor* Editor = QueryEditor();
    // Counts the filter rows from 1: with FilterShow on grid row 12, row 14 is filter 14 - 12 + 1
    // = 3.
    return Editor != nullptr ? iFilter - Editor->IndexUseTable(R::FilterShow) + 1 : 1;
}

// ---- Loading and saving ----

void TfrmnpqValueEditor::LoadValue(Integer iGrid, Integer iFilter, Integer iValue) {
    // From here to the end SetChanged ignores what the filling of the pages sets off, so loading a
    // column does not mark it as changed.
    IsLoading = true;
    TnpqQueryEditor* Editor = QueryEditor();
    const Integer FirstFilter = Editor != nullptr ? Editor->IndexUseTable(R::FilterShow) : R::FilterShow;
    fGrid = iGrid;
    // A row above the filter rows is raised to the first of them, so FilterNumber gets at least 1
    // from here.
    fFilter = std::max(iFilter, FirstFilter);
    // With no names there is no column to show, and -1 selects the new-column defaults whatever
    // the caller passed.
    fValue = cmbNames->Items()->Count() == 0 ? -1 : iValue;
    // Reads from the column in fGrid, so it relies on the assignment above.
    const auto Cell = [&](Integer Id) { return Editor != nullptr ? Editor->GridCell(fGrid, Id) : QString(); };
    const bool HasQuery = Editor != nullptr && Editor->CurrentQuery() != nullptr;

    if (!fCursor && HasQuery) {
        SetRowText(vrSelectType, cmbDistinct->Items()->Strings(static_cast<Integer>(Editor->SelectType())));
    }
    // Index -1 clears the name box for a new column.
    cmbNames->SetItemIndex(fValue == -1 ? -1 : cmbNames->Items()->IndexOf(Cell(R::Alias)));

    // Defaults of a column that does not exist yet. SaveValue drops them unless an expression has
    // been entered.
    if (fValue == -1) {
        SetRowText(vrAlias, sNewAlias);
        SetRowText(vrTable, QString());
        SetRowText(vrField, QStringLiteral("{Expressão}"));
        SetRowText(vrType, QStringLiteral("String"));
        if (!fCursor) {
            for (TValueRow Row : {vrCaption, vrItemNames, vrItemValues, vrMask}) {
                SetRowText(Row, QString());
            }
            SetRowText(vrShow, cmbShow->Items()->Strings(0));
            SetRowText(vrSort, sNoSort);
            SetRowText(vrWidth, QStringLiteral("25"));
            SetRowText(vrAlign, cmbAlign->Items()->Strings(0));
        }
    } else {
        SetRowText(vrAlias, Cell(R::Alias));
        SetRowText(vrTable, Cell(R::Table));
        SetRowText(vrField, Cell(R::Field));
        SetRowText(vrType, OrdinalCaption(cmbTypes, Cell(R::Type)));
        if (!fCursor) {
            SetRowText(vrCaption, Cell(R::Caption));
            // Item lists are stored with line breaks but have to fit one cell line; SaveValue
            // turns them back.
            SetRowText(vrItemNames, ItemsToCells(Cell(R::CtrlNames)));
            SetRowText(vrItemValues, ItemsToCells(Cell(R::CtrlValues)));
            SetRowText(vrShow, OrdinalCaption(cmbShow, Cell(R::ShowOrd)));
            SetRowText(vrSort, OrdinalCaption(cmbSort, Cell(R::SortOrd)));
            SetRowText(vrMask, Cell(R::Mask));
            SetRowText(vrWidth, Cell(R::Width));
            SetRowText(vrAlign, OrdinalCaption(cmbAlign, Cell(R::AlignOrd)));
        }
    }
    if (!fCursor) {
        // Brings each list in step with its cell. A text that is no item gives -1 and leaves the
        // list without a choice.
        for (TValueRow Row : {vrSelectType, vrType, vrShow, vrSort, vrAlign}) {
            TComboBox* List = ListOf(ValueRow(Row));
            List->SetItemIndex(List->Items()->IndexOf(RowText(Row)));
        }
        // Setting the spin edit may raise its change event; fPlacing keeps SpinChange from taking
        // that for an edit.
        fPlacing = true;
        npqUtil::SetSpinEditCell(spnWidth, RowText(vrWidth));
        fPlacing = false;
    }

    LoadFilter(FilterNumber(fFilter));

    // The two modes mark an expression differently: in cursor mode the Width cell holds "1", as
    // written by SaveValue, and in query mode the Table cell is blank.
    const bool Expression = fCursor ? Cell(R::Width) == QStringLiteral("1") : npqUtil::IsBlank(Cell(R::Table));
    memExpression->SetText(Expression && Editor != nullptr ? Cell(R::Field) : QString());
    // SaveValue takes the modified mark as a sign that the user entered an expression, so it has
    // to be cleared after the memo is filled.
    SetExpressionModified(false);
    IsLoading = false;
}

// Writes the pages back into grid column iGrid. It returns false when the alias is blank in query
// mode or the filter does not pass, and callers then stay on the column. Both tests come before
// the first write to the editor's grid, so a refused save leaves its cells as they were.
bool TfrmnpqValueEditor::SaveValue(Integer iGrid, Integer iFilter, Integer iValue) {
    // The message of a failed save takes the activation away: that deactivation saves nothing.
    const TSaveGuard Saving(fSaving);
    TnpqQueryEditor* Editor = QueryEditor();
    // A text still being typed into a cell counts.
    grdValue->CommitEdit();
    grdFilter->CommitEdit();
    // In cursor mode a blank alias means there is nothing to save, which counts as success; in
    // query mode a column must have a heading.
    if (npqUtil::IsBlank(RowText(vrAlias))) {
        if (fCursor) {
            return true;
        }
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Não foi possível salvar uma coluna com um Cabeçalho em branco"),
                                mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    if (!CheckFilter()) {
        return false;
    }
    // Without a query editor there is nowhere to write, so the caller may go on.
    if (Editor == nullptr) {
        return true;
    }
    if (!fCursor && Editor->CurrentQuery() != nullptr) {
        // A text that is no item of the list gives -1 and leaves the select type as it is.
        const Integer Select = cmbDistinct->Items()->IndexOf(RowText(vrSelectType));
        if (Select >= 0) {
            Editor->SetSelectType(static_cast<TnpqSelectType>(Select));
        }
    }
    HideEditors();
    grdValue->SetRow(1);
    grdFilter->SetRow(1);
    HideFilterEditors();
    if (iValue == -1) {
        // A new column is kept only when an expression was entered; otherwise its defaults are
        // dropped and the save still counts as done.
        if (!ExpressionModified()) {
            return true;
        }
        Editor->SetGridCell(iGrid, R::Index, QStringLiteral("-2"));
    }
    if (ExpressionModified()) {
        // Has to run before the table test below: in query mode it blanks the table row, and that
        // blank is how a field column turned into an expression is recognised.
        ApplyExpression();
        SetExpressionModified(false);
    }
    // A field column turned into an expression: the expression becomes a new column before it.
    if (!npqUtil::IsBlank(Editor->GridCell(iGrid, R::Table)) && npqUtil::IsBlank(RowText(vrTable))) {
        // If field column "Total" becomes an expression and its alias was not changed, the new
        // column is called "Personalizado", so that the two do not share a name. An alias the user
        // has typed is kept.
        if (rtl::SameText(Editor->GridCell(iGrid, R::Alias), RowText(vrAlias))) {
            SetRowText(vrAlias, sNewAlias);
        }
        // The new column takes position iGrid, so the writes below go to it and not to the field
        // column it came from.
        Editor->GridInsertCol(iGrid);
        Editor->SetGridCell(iGrid, R::Index, QStringLiteral("-2"));
    }

    // Writes one cell of the column being saved; Id names the kind of cell, not a grid row.
    const auto Put = [&](Integer Id, const QString& Text) { Editor->SetGridCell(iGrid, Id, Text); };
    // A list row whose text is no item of its list keeps the ordinal stored.
    const auto PutOrdinal = [&](Integer Id, TValueRow Row) {
        // "Integer" in the type row is stored as "3". The row must have a list in the current
        // mode: in cursor mode that is vrType alone, as ListOf gives null for the others.
        const Integer Ordinal = ListOf(ValueRow(Row))->Items()->IndexOf(RowText(Row));
        if (Ordinal >= 0) {
            Put(Id, QString::number(Ordinal));
        }
        return Ordinal >= 0;
    };
    Put(R::Alias, RowText(vrAlias));
    Put(R::Table, RowText(vrTable));
    Put(R::Field, RowText(vrField));
    PutOrdinal(R::Type, vrType);
    if (fCursor) {
        // In cursor mode the Width cell serves as the expression flag that LoadValue reads back:
        // "1" with text in the memo, "0" without.
        Put(R::Width, memExpression->Text().isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        Put(R::Caption, QString());
    } else {
        Put(R::Caption, RowText(vrCaption));
        Put(R::CtrlNames, ItemsFromCells(RowText(vrItemNames)));
        Put(R::CtrlValues, ItemsFromCells(RowText(vrItemValues)));
        // The visible caption is written only together with its ordinal, so the two cells cannot
        // disagree.
        if (PutOrdinal(R::ShowOrd, vrShow)) {
            Put(R::Show, RowText(vrShow));
        }
        if (PutOrdinal(R::SortOrd, vrSort)) {
            // "Sem ordem" is stored as an empty text, while its ordinal is stored like that of the
            // other sorts.
            Put(R::Sort, RowText(vrSort) == sNoSort ? QString() : RowText(vrSort));
        }
        PutOrdinal(R::AlignOrd, vrAlign);
        Put(R::Mask, RowText(vrMask));
        Put(R::Width, RowText(vrWidth));
    }
    SaveFilter(iGrid, FilterNumber(iFilter));

    // The alias may just have changed, so the editor loads the names anew.
    Editor->LoadValueEditorNames();
    // The change is handed on to the editor once and then forgotten here, so a second save without
    // new edits does not report it again.
    if (IsChanged) {
        IsChanged = false;
        Editor->SetIsChanged(true);
    }
    return true;
}

void TfrmnpqValueEditor::cmbNamesClick(TObject*) {
    TnpqQueryEditor* Editor = QueryEditor();
    if (Editor == nullptr || cmbNames->ItemIndex() < 0) {
        return;
    }
    // Taken before the save, because SaveValue has the names reloaded and the selection in the box
    // may not outlive that.
    const QString Name = cmbNames->Items()->Strings(cmbNames->ItemIndex());
    if (!SaveValue(fGrid, fFilter, fValue)) {
        // The column on the pages is still the old one, so the box goes back to its alias.
        cmbNames->SetItemIndex(cmbNames->Items()->IndexOf(Editor->GridCell(fGrid, R::Alias)));
        return;
    }
    cmbNames->SetItemIndex(cmbNames->Items()->IndexOf(Name));
    TnpqValuesGrid* Grid = Editor->grdValues;
    // The search starts at column 1 and ends at the first alias that matches, letter case aside.
    for (Integer C = 1; C < Grid->ColCount(); ++C) {
        if (rtl::SameText(Editor->GridCell(C, R::Alias), Name)) {
            Grid->SetCol(C);
            Integer Index = -1;
            const QString IndexText = Editor->GridCell(C, R::Index);
            // The Index text must be a number for the column to load. The "-2" that SaveValue
            // gives a new expression column is not -1, so such a column shows its own cells and
            // not the defaults.
            if (!npqUtil::IsBlank(IndexText) && rtl::TryStrToInt(IndexText.trimmed(), Index)) {
                LoadValue(C, Grid->Row(), Index);
            }
            break;
        }
    }
}

// ---- Cell editors ----

void TfrmnpqValueEditor::HideEditors() {
    for (TControl* C : std::initializer_list<TControl*>{cmbDistinct, cmbTypes, cmbSort, cmbShow, cmbAlign, spnWidth,
                                                        cmdUnions}) {
        C->SetVisible(false);
    }
}

void TfrmnpqValueEditor::grdValueSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // Only the value column can be selected; column 0 holds captions and column 2 the row marks.
    CanSelect = ACol == 1;
    if (!CanSelect) {
        return;
    }
    // The editor of the cell being left goes first, since the new row may need another one or
    // none.
    HideEditors();
    // The cell is brought into view first, so the editor goes where the cell will be.
    fPlacing = true;
    grdValue->ScrollInView(ACol, ARow);
    const TRect Rect = grdValue->CellRect(ACol, ARow);
    // The row decides the editor: a list, the spin edit, the unions button or typing in the cell.
    // What remains, such as the headers, table and field, cannot be typed into; table and field
    // change through ApplyExpression. Comparing ARow with enum names directly holds in query mode
    // alone, hence the fCursor tests.
    if (TComboBox* List = ListOf(ARow)) {
        npqUtil::GridShowCellComboBox(grdValue, ACol, ARow, Rect, List);
    } else if (!fCursor && ARow == vrWidth) {
        npqUtil::GridShowCellSpinEdit(grdValue, ACol, ARow, Rect, spnWidth);
    } else if (!fCursor && ARow == vrSelection) {
        npqUtil::GridShowCellButton(grdValue, Rect, cmdUnions);
    } else if (ARow == ValueRow(vrAlias) || (!fCursor && (ARow == vrCaption || ARow == vrItemNames ||
                                                           ARow == vrItemValues || ARow == vrMask))) {
        npqUtil::GridEnableEditing(grdValue);
    } else {
        npqUtil::GridDisableEditing(grdValue);
    }
    fPlacing = false;
}

void TfrmnpqValueEditor::ListChange(TObject* Sender) {
    auto* List = dynamic_cast<TComboBox*>(Sender);
    // Lets through only a choice made in a list that is on show; changes made while an editor is
    // being placed or while the list is hidden are not the user's.
    if (fPlacing || List == nullptr || !List->Visible() || List->ItemIndex() < 0) {
        return;
    }
    // The row is found from the list itself and not from the grid's current row, so this works in
    // both modes: cmbTypes leads to row 6 in query mode and to row 4 in cursor mode.
    for (Integer Row = 0; Row < grdValue->RowCount(); ++Row) {
        if (ListOf(Row) == List) {
            grdValue->SetCells(1, Row, List->Items()->Strings(List->ItemIndex()));
            break;
        }
    }
    SetChanged();
}

void TfrmnpqValueEditor::SpinChange(TObject*) {
    if (fPlacing || !spnWidth->Visible()) {
        return;
    }
    // The width is kept as a whole number: 24.6 is stored as "25".
    SetRowText(vrWidth, QString::number(qRound(spnWidth->Value())));
    SetChanged();
}

void TfrmnpqValueEditor::SetChanged() {
    // Loading fills the same controls the user edits, so changes made meanwhile do not count.
    if (!IsLoading) {
        IsChanged = true;
    }
}

void TfrmnpqValueEditor::cmdUnionsClick(TObject*) {
    if (npqFrmValueEditor::UnionsRoutine != nullptr) {
        npqFrmValueEditor::UnionsRoutine(*this);
    }
}

// ---- Expression page ----

void TfrmnpqValueEditor::LoadFunctions() {
    // Cleared first, because this runs again on each activation and would otherwise add the rows
    // twice.
    lstFunctions->Items()->BeginUpdate();
    lstFunctions->Items()->Clear();
    for (const QString& Row : npqFrmValueEditor::FunctionRows()) {
        lstFunctions->Items()->Add(Row);
    }
    lstFunctions->Items()->EndUpdate();
}

void TfrmnpqValueEditor::RefreshUseTable() {
    LoadFunctions();
}

void TfrmnpqValueEditor::LoadTables() {
    // Fills the tree with tables on level 1 and their fields on level 2, the shape
    // outTablesDblClick depends on. It is cleared before the tests, so without a query or a table
    // it ends up empty.
    outTables->Clear();
    TnpqQueryEditor* Editor = QueryEditor();
    if (Editor == nullptr || Editor->PowerQuery() == nullptr) {
        return;
    }
    TStringList Tables;
    TStringList Fields;
    if (!fCursor) {
        TnpqQuery* Query = Editor->CurrentQuery();
        if (Query == nullptr) {
            return;
        }
        Query->ListTables(&Tables, true, false);
        Tables.Sort();
        for (Integer I = 0; I < Tables.Count(); ++I) {
            outTables->AddLevel1(Tables.Strings(I));
            Query->ListFields(Tables.Strings(I), &Fields, true);
            for (Integer F = 0; F < Fields.Count(); ++F) {
                outTables->AddLevel2(Fields.Strings(F));
            }
        }
        return;
    }
    // Cursor mode: the current column's table, else the values page's.
    TnpqModel* Model = Editor->PowerQuery()->DataModel();
    // Column 0 holds no value column, so the lowest one asked is 1.
    QString Table = Editor->GridCell(std::max<Integer>(Editor->grdValues->Col(), 1), R::Table);
    if (npqUtil::IsBlank(Table)) {
        Table = RowText(vrTable);
    }
    // The user picks one while the tree shows.
    if (npqUtil::IsBlank(Table) && tabMain->ActivePage() == tsExpression && SelectTable(Table)) {
        SetRowText(vrTable, Table);
    }
    if (Model == nullptr || npqUtil::IsBlank(Table)) {
        return;
    }
    outTables->AddLevel1(Table);
    Model->ListFields(Table, &Fields, false);
    for (Integer F = 0; F < Fields.Count(); ++F) {
        outTables->AddLevel2(Fields.Strings(F));
    }
}

bool TfrmnpqValueEditor::ExpressionModified() const {
    // The mark belongs to Qt's document: typing sets it and it stays until SetExpressionModified
    // clears it.
    return memExpression->PlainTextEdit()->document()->isModified();
}

void TfrmnpqValueEditor::SetExpressionModified(bool Value) {
    memExpression->PlainTextEdit()->document()->setModified(Value);
}

// Puts Text at the caret. A selection is replaced as it stands; after other text a space goes on
// both sides, and before existing text one goes behind. With "A" in the memo and the caret after
// it, "+" gives "A + ".
void TfrmnpqValueEditor::InsertExpressionText(const QString& Text) {
    QPlainTextEdit* Edit = memExpression->PlainTextEdit();
    QTextCursor Cursor = Edit->textCursor();
    QString Memo = memExpression->Text();
    // Caret positions can index the memo's text directly, because a line break is a single
    // character in both.
    const Integer At = Cursor.selectionStart();
    const Integer Length = Cursor.selectionEnd() - At;
    QString Insert = Text;
    if (Length > 0) {
        Memo.remove(At, Length);
    } else if (At > 0) {
        Insert = u' ' + Text + u' ';
    } else if (!Memo.isEmpty()) {
        Insert = Text + u' ';
    }
    Memo.insert(At, Insert);
    memExpression->SetText(Memo);
    if (memExpression->CanFocus()) {
        memExpression->SetFocus();
    }
    // Setting the whole text loses the old caret, so it is fetched anew and put behind the
    // insertion: at 1 plus the three characters of " + " it becomes 4.
    Cursor = Edit->textCursor();
    Cursor.setPosition(At + static_cast<Integer>(Insert.size()));
    Edit->setTextCursor(Cursor);
    // Text replaced by code does not count as typed, so the mark is set by hand; without it
    // SaveValue would not apply the expression.
    SetExpressionModified(true);
}

// Moves the memo into the field row. In query mode the table row is blanked, which marks the
// column as an expression; in cursor mode the expression still belongs to one table, so that is
// kept or asked for.
void TfrmnpqValueEditor::ApplyExpression() {
    if (!ExpressionModified()) {
        return;
    }
    if (fCursor) {
        QString Table = RowText(vrTable);
        // Without a table the user picks one; without a choice the memo is not applied.
        if (npqUtil::IsBlank(Table) && SelectTable(Table)) {
            SetRowText(vrTable, Table);
        }
        if (!npqUtil::IsBlank(Table)) {
            SetRowText(vrField, MemoText());
        }
        return;
    }
    SetRowText(vrTable, QString());
    SetRowText(vrField, MemoText());
}

QString TfrmnpqValueEditor::MemoText() const {
    // The memo keeps "\n" between lines; the grid keeps the lines as they were typed, CR LF.
    return memExpression->Text().replace(u'\n', QStringLiteral("\r\n"));
}

void TfrmnpqValueEditor::tabExpressionClick(TObject*) {
    ShowExpressionList(tabExpression->TabIndex());
}

void TfrmnpqValueEditor::ShowExpressionList(Integer Tab) {
    // The numbers follow the order in which BuildExpressionPage adds the tabs: tables, functions,
    // operators.
    outTables->SetVisible(Tab == 0);
    lstFunctions->SetVisible(Tab == 1);
    lstOperators->SetVisible(Tab == 2);
}

void TfrmnpqValueEditor::outTablesDblClick(TObject*) {
    const Integer Selected = outTables->SelectedItem();
    // Zero or less means that no node is selected.
    if (Selected <= 0) {
        return;
    }
    TOutlineNode* Node = outTables->Items(Selected);
    // Fields alone are inserted; a double click on a table node changes nothing here.
    if (Node->Level() != 2 || Node->Parent() == nullptr) {
        return;
    }
    const QString Field = npqWords::QuoteKeyword(Node->Text(), npqQuoteBracket);
    const QString Table = npqWords::QuoteKeyword(Node->Parent()->Text(), npqQuoteBracket);
    // Field Total of table Sales goes in as Sales.Total, apart from any quoting. In cursor mode
    // the tree holds a single table, so the field name is enough.
    InsertExpressionText(fCursor ? Field : Table + u'.' + Field);
    SetChanged();
}

void TfrmnpqValueEditor::lstFunctionsDblClick(TObject*) {
    if (lstFunctions->ItemIndex() >= 0) {
        InsertExpressionText(lstFunctions->Items()->Strings(lstFunctions->ItemIndex()));
        SetChanged();
    }
}

void TfrmnpqValueEditor::lstOperatorsDblClick(TObject*) {
    if (lstOperators->ItemIndex() >= 0) {
        InsertExpressionText(lstOperators->Items()->Strings(lstOperators->ItemIndex()));
        SetChanged();
    }
}

// ---- Window ----

void TfrmnpqValueEditor::UpdateMenu() {
    // Clearing and restoring values concern the filter page, so the two items are enabled there
    // alone.
    const bool Filter = tabMain->ActivePage() == tsFilter;
    mnuClearValues->SetEnabled(Filter);
    mnuRestoreValues->SetEnabled(Filter);
}

void TfrmnpqValueEditor::tabMainChange(TObject*) {
    UpdateMenu();
}

void TfrmnpqValueEditor::FormActivate(TObject*) {
    // The lists are read again on each activation, so tables and fields changed in the query
    // editor meanwhile show up.
    RefreshUseTable();
    if (tabMain->ActivePage() == tsExpression) {
        LoadTables();
    }
}

void TfrmnpqValueEditor::FormDeactivate(TObject*) {
    // The flags cover a window that is closing, saving or choosing, and a hidden one has nothing
    // to save. Without fSaving, the error message of a save would start another save.
    if (IsClosing || fSaving || fChoosing || !Visible()) {
        return;
    }
    // A refused save brings the window back to the front, so the user can correct the column
    // before going on.
    if (!SaveValue(fGrid, fFilter, fValue)) {
        if (QWidget* W = Widget()) {
            W->raise();
            W->activateWindow();
        }
    }
}

// SaveValue stands first in the test, so the column is saved even when IsClosing already allows
// the close; the flag only overrides a refusal.
void TfrmnpqValueEditor::FormCloseQuery(TObject*, bool& CanClose) {
    // A close the panel asked for goes through: the panel has let the window go.
    CanClose = SaveValue(fGrid, fFilter, fValue) || IsClosing;
}

void TfrmnpqValueEditor::FormClose(TObject*, TCloseAction& Action) {
    // With IsClosing already set the editor is not told again. Setting it here also keeps the
    // deactivation that comes with closing from saving once more.
    if (!IsClosing) {
        IsClosing = true;
        if (TnpqQueryEditor* Editor = QueryEditor()) {
            Editor->SetValueEditorStatus(npqDialogClose);
        }
    }
    // The form frees itself after the close, so pointers to it must not be used past that point.
    Action = caFree;
}

void TfrmnpqValueEditor::FormResize(TObject*) {
    // The cells move and change width, so editors placed over them would be left in the wrong
    // spot.
    HideEditors();
    HideFilterEditors();
    const Integer PageWidth = tabMain->Width() - 16;
    cmbNames->SetWidth(panNames->Width() - 5);
    // At the starting size the page control is 368 - 29 = 339 high, which gives the grids 339 - 0
    // - 29 - 10 = 300.
    const Integer GridHeight = tabMain->Height() - panNames->Top() - panNames->Height() - 10;
    for (TnStringGrid* Grid : {grdValue, grdFilter}) {
        Grid->SetWidth(PageWidth);
        Grid->SetHeight(GridHeight);
        // The value column takes what the caption column leaves: 221 - 90 - 2 = 129. The lower
        // limit of 0 matters in a narrow window, as a negative width such as -1 is used to hide a
        // column.
        Grid->SetColWidths(1, std::max<Integer>(Grid->ClientWidth() - Grid->ColWidths(0) - 2, 0));
    }
    // The lists end 4 pixels above the tab strip: 158 - 4 - 4 = 150.
    const Integer ListHeight = tabExpression->Top() - 4 - lstFunctions->Top();
    for (TControl* List : std::initializer_list<TControl*>{outTables, lstFunctions, lstOperators}) {
        List->SetBounds(List->Left(), List->Top(), PageWidth, std::max<Integer>(ListHeight, 0));
    }
    tabExpression->SetWidth(PageWidth);
    // The memo fills the rest of the page: 339 - 183 - 33 = 123 at the starting size, and 0 when
    // there is no room.
    memExpression->SetBounds(memExpression->Left(), memExpression->Top(), PageWidth,
                             std::max<Integer>(tabMain->Height() - memExpression->Top() - 33, 0));
}

void TfrmnpqValueEditor::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // A zero key marks F1 as handled before the help opens.
        Key = 0;
        mnuHelpClick(mnuHelp);
    }
}

void TfrmnpqValueEditor::mnuHelpClick(TObject*) {
    TnpqQueryEditor* Editor = QueryEditor();
    if (Editor == nullptr || Editor->PowerQuery() == nullptr || Editor->PowerQuery()->DataModel() == nullptr) {
        return;
    }
    const TTabSheet* Page = tabMain->ActivePage();
    // Each page has its own help topic; the last number serves the values page.
    const Integer Topic = Page == tsFilter ? 9 : (Page == tsExpression ? 1019 : 1020);
    Editor->PowerQuery()->DataModel()->ShowHelp(npqHelpQuery, Topic);
}

void TfrmnpqValueEditor::mnuStayOnTopClick(TObject*) {
    // The new state is kept in fStayOnTop, the same field the constructor applies to the window.
    fStayOnTop = npqUtil::ToggleFormStayOnTop(this, mnuStayOnTop);
}

void TfrmnpqValueEditor::mnuHideClick(TObject*) {
    // This is a real close: FormCloseQuery saves the column first and may refuse, and FormClose
    // then frees the window.
    Close();
}
