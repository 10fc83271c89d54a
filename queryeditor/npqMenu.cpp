/*
 * Builds the main menu and tool bar of a query and report designer and routes their commands. The
 * constructor creates every item and button once; SetToolbarMode then decides what shows, what is
 * enabled and which tool bar page is in front, from the mode, the document kind and the data
 * source. Query commands go straight to the bound query editor, SQL text commands to the code
 * editor, and layout, view and run commands leave as events for the host. Layout events carry the
 * clicked control, whose Tag is the command number, so a menu item and a button with equal tags
 * mean the same thing.
 */
#include "queryeditor/npqMenu.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwView.h"

TARNEX_IMPLEMENT_CLASS(TnpqMenu) {}

namespace {

// The font of every tool bar button.
void ButtonFont(TFont* Font) {
    Font->SetColor(clBlack);
    // As in the VCL, a negative height is the character height without internal leading, so this
    // asks for 11 pixels rather than 11 points.
    Font->SetHeight(-11);
    Font->SetName(QStringLiteral("MS Sans Serif"));
    Font->SetStyle(TFontStyles{});
}

// Both toggle groups' buttons: one down at most.
void Toggle(TSpeedButton* Button, Integer Group) {
    Button->SetGroupIndex(Group);
    // Lets a click on the pressed button release it. A group holding one button, such as cmdBold
    // alone in group 3, therefore works as an on/off switch.
    Button->SetAllowAllUp(true);
}

}  // namespace

// Both halves must exist before a mode is set, because SetToolbarMode touches menu items and
// buttons alike without testing them for null. No mode is applied here; until the first
// SetToolbarMode call only the defaults set in the two build methods hold.
TnpqMenu::TnpqMenu(TComponent* AOwner) : TMainMenu(AOwner) {
    BuildMenus();
    BuildToolbar();
}

// Nothing is deleted by hand: the items and the panel were created with an owner, which frees them
// by the VCL ownership rule. The query editor, the definition and the text editors are only
// pointed to and belong to others.
TnpqMenu::~TnpqMenu() = default;

// ---- Construction --------------------------------------------------------------------------------

void TnpqMenu::BuildMenus() {
    TMenuItem* Parent = nullptr;
    // Creates one item, stores it in the given field and hangs it under whatever Parent is at the
    // moment of the call. Parent is captured by reference, so assigning it between calls moves the
    // insertion point; null means the menu bar itself. Items appear in the order of the calls.
    const auto Item = [this, &Parent](TMenuItem*& Field, const char* Name, const QString& Caption,
                                      void (TnpqMenu::*Handler)(TObject*) = nullptr, TShortCut Key = 0,
                                      Int64 Tag = 0) {
        Field = new TMenuItem(this);
        Field->SetName(QString::fromLatin1(Name));
        Field->SetCaption(Caption);
        // Zero stands for no shortcut, which lets callers skip the key and still pass a tag, as
        // mnuEditDelete does with 0 and 4.
        if (Key != 0) {
            Field->SetShortCut(Key);
        }
        Field->SetTag(Tag);
        // Items without a handler are separators, top-level menus, or the five edit commands that
        // AssignEditHandlers connects later.
        if (Handler != nullptr) {
            Field->OnClick = MakeEvent(this, Handler);
        }
        if (Parent != nullptr) {
            Parent->Add(Field);
        } else {
            Items()->Add(Field);
        }
        return Field;
    };
    // Virtual key codes of letters equal their upper-case ASCII codes, so callers must pass
    // capitals: 'N' gives Ctrl+N, while 'n' would name another key.
    const auto Ctrl = [](char Key) { return rtl::ShortCut(static_cast<Word>(Key), TShiftState{ssCtrl}); };
    // A caption of a single dash is the VCL convention for a separator line.
    const QString Line = QStringLiteral("-");

    Parent = nullptr;
    Item(mnuFile, "mnuFile", QStringLiteral("Arquivo"));
    Parent = mnuFile;
    Item(mnuFileNew, "mnuFileNew", QStringLiteral("Novo"), &TnpqMenu::FileNewClick, Ctrl('N'));
    Item(mnuFileOpen, "mnuFileOpen", QStringLiteral("Abrir..."), &TnpqMenu::FileOpenClick, Ctrl('O'));
    Item(mnuFileSave, "mnuFileSave", QStringLiteral("Salvar"), &TnpqMenu::FileSaveClick, Ctrl('S'));
    Item(mnuFileSaveAs, "mnuFileSaveAs", QStringLiteral("Salvar Como..."), &TnpqMenu::FileSaveAsClick);
    Item(mnuFileExport, "mnuFileExport", QStringLiteral("Exportar..."), &TnpqMenu::FileExportClick);
    Item(mnuFileLine1, "mnuFileLine1", Line);
    Item(mnuUseTable, "mnuUseTable", QStringLiteral("Modo Cursor?"), &TnpqMenu::UseTableClick);
    Item(mnuRecompiler, "mnuRecompiler", QStringLiteral("Recompilar"), &TnpqMenu::RecompilerClick);
    Item(mnuFileSetup, "mnuFileSetup", QStringLiteral("Configuração de Página..."), &TnpqMenu::FileSetupClick);
    Item(mnuFilePreview, "mnuFilePreview", QStringLiteral("Imprimir Visualização"), &TnpqMenu::FilePreviewClick);
    Item(mnuFilePrint, "mnuFilePrint", QStringLiteral("Impressão..."), &TnpqMenu::FilePrintClick, Ctrl('P'));
    Item(mnuFileLine2, "mnuFileLine2", Line);
    Item(mnuFileClose, "mnuFileClose", QStringLiteral("&Fechar"), &TnpqMenu::FileCloseClick);
    // Stays hidden until SetToolbarMode finds that the document is a report.
    mnuFilePreview->SetVisible(false);

    Parent = nullptr;
    Item(mnuEdit, "mnuEdit", QStringLiteral("Editar"));
    Parent = mnuEdit;
    // These five commands get tags 1 to 5 but no handler, since their target changes with the
    // mode. In Layout mode the tag tells the host which one was chosen; in Code mode each gets a
    // handler of its own and the tag plays no part.
    Item(mnuEditCut, "mnuEditCut", QStringLiteral("Recortar"), nullptr, Ctrl('X'), 1);
    Item(mnuEditCopy, "mnuEditCopy", QStringLiteral("Copiar"), nullptr, Ctrl('C'), 2);
    Item(mnuEditPaste, "mnuEditPaste", QStringLiteral("Colar"), nullptr, Ctrl('V'), 3);
    Item(mnuEditLine1, "mnuEditLine1", Line);
    Item(mnuEditDelete, "mnuEditDelete", QStringLiteral("Apagar"), nullptr, 0, 4);
    Item(mnuEditSelect, "mnuEditSelect", QStringLiteral("Selecionar Tudo"), nullptr, Ctrl('A'), 5);
    Item(mnuEditLine2, "mnuEditLine2", Line);
    Item(mnuEditClear, "mnuEditClear", QStringLiteral("&Limpar"), &TnpqMenu::EditClearClick);
    Item(mnuEditLine3, "mnuEditLine3", Line);
    Item(mnuEditRenameTable, "mnuEditRenameTable", QStringLiteral("Renomear Tabela"), &TnpqMenu::RenameTableClick);
    Item(mnuEditRemoveTable, "mnuEditRemoveTable", QStringLiteral("Remover Tabela"), &TnpqMenu::RemoveTableClick);
    Item(mnuEditRemoveJoin, "mnuEditRemoveJoin", QStringLiteral("Remover Junção"), &TnpqMenu::RemoveJoinClick);
    Item(mnuEditRemoveValue, "mnuEditRemoveValue", QStringLiteral("Remover Coluna"), &TnpqMenu::RemoveValueClick);

    Parent = nullptr;
    Item(mnuView, "mnuView", QStringLiteral("Exibir"));
    Parent = mnuView;
    Item(mnuViewQuery, "mnuViewQuery", QStringLiteral("Seleção"), &TnpqMenu::ViewQueryClick);
    // Tags in this menu are command numbers read by whoever handles OnViewLayout, and the tool bar
    // repeats them: 2 to 5 for paging and 8 for the page definition. Change a number here and its
    // button must change as well.
    Item(mnuViewLayout, "mnuViewLayout", QStringLiteral("Leiaute"), &TnpqMenu::ViewLayoutClick, 0, 1);
    Item(mnuViewSQL, "mnuViewSQL", QStringLiteral("SQL"), &TnpqMenu::ViewSQLClick);
    Item(mnuViewPreview, "mnuViewPreview", QStringLiteral("Visualizar"), &TnpqMenu::FilePreviewClick);
    Item(mnuViewLine1, "mnuViewLine1", Line);
    Item(mnuViewFirst, "mnuViewFirst", QStringLiteral("Primeira Página"), &TnpqMenu::ViewLayoutClick, 0, 2);
    Item(mnuViewNext, "mnuViewNext", QStringLiteral("Próxima Página"), &TnpqMenu::ViewLayoutClick, 0, 3);
    Item(mnuViewPrevious, "mnuViewPrevious", QStringLiteral("Página Anterior"), &TnpqMenu::ViewLayoutClick, 0, 4);
    Item(mnuViewLast, "mnuViewLast", QStringLiteral("Última Página"), &TnpqMenu::ViewLayoutClick, 0, 5);
    Item(mnuViewLine2, "mnuViewLine2", Line);
    Item(mnuViewZoomPlus, "mnuViewZoomPlus", QStringLiteral("Zoom + 5%"), &TnpqMenu::ViewLayoutClick, 0, 6);
    Item(mnuViewZoomMinus, "mnuViewZoomMinus", QStringLiteral("Zoom - 5%"), &TnpqMenu::ViewLayoutClick, 0, 7);
    Item(mnuViewLine3, "mnuViewLine3", Line);
    Item(mnuViewPageDesigner, "mnuViewPageDesigner", QStringLiteral("Definição de Página"),
         &TnpqMenu::ViewLayoutClick, 0, 8);
    Item(mnuViewJoinEditor, "mnuViewJoinEditor", QStringLiteral("Editor de Junção..."), &TnpqMenu::JoinEditorClick);
    Item(mnuViewValueEditor, "mnuViewValueEditor", QStringLiteral("Editor de Coluna..."),
         &TnpqMenu::ValueEditorClick);
    Item(mnuViewConfigParam, "mnuViewConfigParam", QStringLiteral("Configurar Parâmetro..."),
         &TnpqMenu::ConfigParamClick);
    Item(mnuViewConfigOrderBy, "mnuViewConfigOrderBy", QStringLiteral("Configurar Ordenação..."),
         &TnpqMenu::ConfigOrderByClick);
    Item(mnuViewDataModel, "mnuViewDataModel", QStringLiteral("Modelo de Dados"), &TnpqMenu::DataModelClick);
    Item(mnuViewLine4, "mnuViewLine4", Line);
    Item(mnuViewTableJoins, "mnuViewTableJoins", QStringLiteral("Junções da Tabela"), &TnpqMenu::TableJoinsClick);
    // The check mark itself holds the state that TableJoinsClick flips, so starting checked makes
    // the first click send false to the editor.
    mnuViewTableJoins->SetChecked(true);
    mnuViewLayout->SetVisible(false);

    Parent = nullptr;
    Item(mnuInsert, "mnuInsert", QStringLiteral("Inserir"));
    Parent = mnuInsert;
    Item(mnuInsertTable, "mnuInsertTable", QStringLiteral("Tabela"), &TnpqMenu::InsertTableClick);
    Item(mnuInsertValue, "mnuInsertValue", QStringLiteral("Coluna"), &TnpqMenu::InsertValueClick);
    // Binds every layout insertion to one handler, leaving the tag as the only difference. It goes
    // through Item by reference and so still follows the current Parent.
    const auto Layout = [&Item](TMenuItem*& Field, const char* Name, const QString& Caption, Int64 Tag) {
        Item(Field, Name, Caption, &TnpqMenu::InsertLayoutClick, 0, Tag);
    };
    Layout(mnuInsertField, "mnuInsertField", QStringLiteral("Campo"), 1);
    // Tags need not follow the menu order: this item comes second but carries 13. Items can be
    // moved freely as long as each keeps its number.
    Layout(mnuInsertWizard, "mnuInsertWizard", QStringLiteral("Assistente"), 13);
    Item(mnuInsertLine1, "mnuInsertLine1", Line);
    Layout(mnuInsertLabel, "mnuInsertLabel", QStringLiteral("Etiqueta"), 2);
    Layout(mnuInsertMemo, "mnuInsertMemo", QStringLiteral("Memorando"), 3);
    Layout(mnuInsertRectangle, "mnuInsertRectangle", QStringLiteral("Retângulo"), 4);
    Layout(mnuInsertCircle, "mnuInsertCircle", QStringLiteral("Círculo"), 5);
    Layout(mnuInsertHorzLine, "mnuInsertHorzLine", QStringLiteral("Linha horizontal"), 6);
    Layout(mnuInsertVertLine, "mnuInsertVertLine", QStringLiteral("Linha Vertical"), 7);
    Layout(mnuInsertImage, "mnuInsertImage", QStringLiteral("Imagem"), 8);
    Item(mnuInsertLine2, "mnuInsertLine2", Line);
    Layout(mnuInsertDate, "mnuInsertDate", QStringLiteral("Data"), 9);
    Layout(mnuInsertTime, "mnuInsertTime", QStringLiteral("Tempo"), 10);
    Layout(mnuInsertPageNo, "mnuInsertPageNo", QStringLiteral("Número de Página"), 11);
    Layout(mnuInsertPageCount, "mnuInsertPageCount", QStringLiteral("Contador de Página"), 12);

    Parent = nullptr;
    Item(mnuHelp, "mnuHelp", QStringLiteral("Ajuda"));
    Parent = mnuHelp;
    Item(mnuHelpContents, "mnuHelpContents", QStringLiteral("Ajuda"), &TnpqMenu::HelpClick);
}

void TnpqMenu::BuildToolbar() {
    // The owner may be a plain component rather than a window. The panel is then owned by this
    // menu and gets no parent, so it exists and can be addressed by the code below but is not
    // shown anywhere.
    auto* Window = dynamic_cast<TWinControl*>(Owner());
    TComponent* PanelOwner = Window != nullptr ? static_cast<TComponent*>(Window) : this;
    panToolbar = new TPanel(PanelOwner);
    panToolbar->SetName(QStringLiteral("panToolbar"));
    panToolbar->SetBounds(0, 0, 667, 33);
    panToolbar->SetBevelOuter(bvNone);
    panToolbar->SetCaption(QString());
    panToolbar->SetTabOrder(0);
    panToolbar->Font()->SetName(QStringLiteral("MS Sans Serif"));
    panToolbar->Font()->SetSize(8);
    if (Window != nullptr) {
        panToolbar->SetParent(Window);
    }
    panToolbar->SetAlign(alTop);

    // Draws a vertical separator as the left edge of a narrow bevel. Top is 4 for those directly
    // on the panel and 0 for those on a notebook page, because the notebook itself already sits 4
    // down.
    const auto NewBevel = [this](TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left,
                                 Integer Top) {
        auto* B = new TBevel(Owner);
        if (Name != nullptr) {
            B->SetName(QString::fromLatin1(Name));
        }
        B->SetParent(Parent);
        B->SetShape(bsLeftLine);
        B->SetBounds(Left, Top, 2, 25);
        return B;
    };
    // Creates a 25 by 25 button whose owner is also its parent in each call below. Neighbours are
    // placed 24 apart, for example at 2, 26 and 50, so adjacent buttons overlap by one pixel and
    // share a border.
    const auto NewButton = [this](TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left,
                                  Integer Top, const QString& Hint, const char* Glyph, Integer NumGlyphs,
                                  void (TnpqMenu::*Handler)(TObject*), Int64 Tag) {
        auto* B = new TSpeedButton(Owner);
        B->SetName(QString::fromLatin1(Name));
        B->SetParent(Parent);
        B->SetBounds(Left, Top, 25, 25);
        B->SetHint(Hint);
        B->SetShowHint(true);
        // Parent font is switched off before the button gets its own, so a later change to the
        // panel's font does not replace it.
        B->SetParentFont(false);
        ButtonFont(B->Font());
        B->SetTag(Tag);
        nrwView::LoadGlyph(B, Glyph, NumGlyphs);
        if (Handler != nullptr) {
            B->OnClick = MakeEvent(this, Handler);
        }
        return B;
    };

    Bevel1 = new TBevel(panToolbar);
    Bevel1->SetName(QStringLiteral("Bevel1"));
    Bevel1->SetParent(panToolbar);
    Bevel1->SetShape(bsTopLine);
    Bevel1->SetBounds(0, 0, 667, 2);
    Bevel1->SetAlign(alTop);
    Bevel3 = new TBevel(panToolbar);
    Bevel3->SetName(QStringLiteral("Bevel3"));
    Bevel3->SetParent(panToolbar);
    Bevel3->SetShape(bsBottomLine);
    Bevel3->SetBounds(0, 31, 667, 2);
    Bevel3->SetAlign(alBottom);

    TWinControl* Bar = panToolbar;
    cmdNew = NewButton(Bar, Bar, "cmdNew", 2, 4, QStringLiteral("Novo"), "npq_TOOLBAR_NEW", 2,
                       &TnpqMenu::FileNewClick, 0);
    cmdOpen = NewButton(Bar, Bar, "cmdOpen", 26, 4, QStringLiteral("Abrir"), "npq_TOOLBAR_OPEN", 2,
                        &TnpqMenu::FileOpenClick, 0);
    cmdSave = NewButton(Bar, Bar, "cmdSave", 50, 4, QStringLiteral("Salvar"), "npq_TOOLBAR_SAVE", 2,
                        &TnpqMenu::FileSaveClick, 0);
    Bevel2 = NewBevel(Bar, Bar, "Bevel2", 78, 4);
    cmdSetup = NewButton(Bar, Bar, "cmdSetup", 84, 4, QStringLiteral("Configurar"), "npq_TOOLBAR_SETUP", 1,
                         &TnpqMenu::FileSetupClick, 0);
    cmdSetup->SetCursor(crArrow);
    cmdExecute = NewButton(Bar, Bar, "cmdExecute", 108, 4, QStringLiteral("Executar"), "npq_TOOLBAR_QUERY", 1,
                           &TnpqMenu::ExecuteClick, 0);
    Bevel4 = NewBevel(Bar, Bar, "Bevel4", 136, 4);
    nbkToolbar = new TNotebook(Bar);
    nbkToolbar->SetName(QStringLiteral("nbkToolbar"));
    nbkToolbar->SetParent(Bar);
    nbkToolbar->SetBounds(142, 4, 518, 25);
    // The order of these four pages is a contract: SetToolbarMode converts the mode to an integer
    // and uses it as the page index. Inserting or moving a page needs the same change in the mode
    // enumeration.
    TPage* QueryPage = nbkToolbar->AddPage(QStringLiteral("Seleção"));
    TPage* LayoutPage = nbkToolbar->AddPage(QStringLiteral("Leiaute"));
    TPage* CodePage = nbkToolbar->AddPage(QStringLiteral("Código"));
    TPage* PreviewPage = nbkToolbar->AddPage(QStringLiteral("Visualizar"));
    nbkToolbar->SetPageIndex(0);
    auto* Form = dynamic_cast<TCustomForm*>(Window);
    // The position is worked out once, from the form's width at construction: a width of 800 puts
    // the button at 760. Without a form it falls back to 500.
    cmdHelp = NewButton(Bar, Bar, "cmdHelp", Form != nullptr ? Form->Width() - 40 : 500, 4,
                        QStringLiteral("Ajuda de exibição"), "npq_TOOLBAR_HELP", 1, &TnpqMenu::HelpClick, 0);

    // Query page.
    TWinControl* P = QueryPage;
    btnDataModel = NewButton(P, P, "btnDataModel", 0, 0, QStringLiteral("Modelo de Dados"), "npq_TOOLBAR_DATAMODEL", 1,
                             &TnpqMenu::DataModelClick, 0);
    Bevel20 = NewBevel(P, P, "Bevel20", 28, 0);
    // This button and those up to Bevel8 are hidden when the data does not come from a query, and
    // SetToolbarMode then moves the three column buttons to this position, 33.
    btnUnionsAdd = NewButton(P, P, "btnUnionsAdd", 33, 0, QStringLiteral("Adicionar Seleção"),
                             "npq_TOOLBAR_ADD_SELECT", 1, &TnpqMenu::UnionsAddClick, 0);
    btnUnionsDel = NewButton(P, P, "btnUnionsDel", 57, 0, QStringLiteral("Remover Seleção"),
                             "npq_TOOLBAR_REMOVE_SELECT", 1, &TnpqMenu::UnionsDelClick, 0);
    Bevel21 = NewBevel(P, P, "Bevel21", 85, 0);
    cmdAddTable = NewButton(P, P, "cmdAddTable", 90, 0, QStringLiteral("Adicionar Tabela"), "npq_TOOLBAR_ADD_TABLE",
                            1, &TnpqMenu::InsertTableClick, 0);
    cmdRemoveTable = NewButton(P, P, "cmdRemoveTable", 114, 0, QStringLiteral("Remover Tabela"),
                               "npq_TOOLBAR_REMOVE_TABLE", 1, &TnpqMenu::RemoveTableClick, 0);
    cmdRenameTable = NewButton(P, P, "cmdRenameTable", 138, 0, QStringLiteral("Renomear Tabela"),
                               "npq_TOOLBAR_RENAME_TABLE", 1, &TnpqMenu::RenameTableClick, 0);
    Bevel12 = NewBevel(P, P, "Bevel12", 166, 0);
    cmdEditJoin = NewButton(P, P, "cmdEditJoin", 171, 0, QStringLiteral("Editar Junção"), "npq_TOOLBAR_EDIT_JOIN", 1,
                            &TnpqMenu::JoinEditorClick, 0);
    cmdRemoveJoin = NewButton(P, P, "cmdRemoveJoin", 195, 0, QStringLiteral("Remover Junção"),
                              "npq_TOOLBAR_REMOVE_JOIN", 1, &TnpqMenu::RemoveJoinClick, 0);
    Bevel8 = NewBevel(P, P, "Bevel8", 223, 0);
    cmdEditValue = NewButton(P, P, "cmdEditValue", 228, 0, QStringLiteral("Editar Coluna"), "npq_TOOLBAR_EDIT_VALUE",
                             1, &TnpqMenu::ValueEditorClick, 0);
    cmdAddValue = NewButton(P, P, "cmdAddValue", 252, 0, QStringLiteral("Adicionar Coluna"), "npq_TOOLBAR_ADD_VALUE",
                            1, &TnpqMenu::InsertValueClick, 0);
    cmdRemoveValue = NewButton(P, P, "cmdRemoveValue", 276, 0, QStringLiteral("Remover Coluna"),
                               "npq_TOOLBAR_REMOVE_VALUE", 1, &TnpqMenu::RemoveValueClick, 0);

    // Layout page.
    P = LayoutPage;
    // Tags 1 to 3 repeat those of the Edit menu's cut, copy and paste, so EditLayoutClick can pass
    // on either sender unchanged.
    cmdCutLayout = NewButton(P, P, "cmdCutLayout", 0, 0, QStringLiteral("Recortar"), "npq_TOOLBAR_CUT", 1,
                             &TnpqMenu::EditLayoutClick, 1);
    cmdCopyLayout = NewButton(P, P, "cmdCopyLayout", 24, 0, QStringLiteral("Copiar"), "npq_TOOLBAR_COPY", 1,
                              &TnpqMenu::EditLayoutClick, 2);
    cmdPasteLayout = NewButton(P, P, "cmdPasteLayout", 48, 0, QStringLiteral("Colar"), "npq_TOOLBAR_PASTE", 1,
                               &TnpqMenu::EditLayoutClick, 3);
    Bevel5 = NewBevel(P, P, "Bevel5", 76, 0);
    cmdPageDesigner = NewButton(P, P, "cmdPageDesigner", 82, 0, QStringLiteral("Definição de Página"),
                                "npq_TOOLBAR_DESIGNER", 1, &TnpqMenu::ViewLayoutClick, 8);
    cmdAlignCtrls = NewButton(P, P, "cmdAlignCtrls", 106, 0, QStringLiteral("Palheta de Alinhamento"),
                              "npq_TOOLBAR_ALIGNMENT", 1, &TnpqMenu::ViewLayoutClick, 77);
    // Creates a combo box that reports changes as layout commands. The handler is attached here,
    // before the callers fill the list or choose an entry, which is why they detach it around
    // their own selection.
    const auto NewBox = [this](TWinControl* Parent, const char* Name, Integer Left, Integer Width,
                               const QString& Hint, TComboBoxStyle Style, Int64 Tag, Integer TabOrder) {
        auto* Box = new TComboBox(Parent);
        Box->SetName(QString::fromLatin1(Name));
        Box->SetParent(Parent);
        Box->SetBounds(Left, 2, Width, 21);
        Box->SetHint(Hint);
        Box->SetShowHint(true);
        Box->SetStyle(Style);
        Box->SetParentFont(false);
        Box->Font()->SetStyle(TFontStyles{fsBold});
        Box->SetTag(Tag);
        Box->SetTabOrder(TabOrder);
        Box->OnChange = MakeEvent(this, &TnpqMenu::ViewLayoutClick);
        return Box;
    };
    // The font name and font size boxes share tag 36, so a handler of OnViewLayout cannot tell
    // them apart by tag alone; it has to look at the sender or read both boxes.
    cmbFontName = NewBox(P, "cmbFontName", 138, 152, QStringLiteral("Nome da Fonte"), csDropDownList, 36, 0);
    // Unlike the name box, this style accepts typed text, so a size outside the list below can be
    // entered and readers must not assume a listed value.
    cmbFontSize = NewBox(P, "cmbFontSize", 296, 48, QStringLiteral("Tamanho da Fonte"), csDropDown, 36, 1);
    for (const char* Size : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "36",
                             "40", "48", "60", "72"}) {
        cmbFontSize->Items()->Add(QString::fromLatin1(Size));
    }
    {
        // The handler is taken off while the default is chosen. A change event at this point would
        // reach SetToolbarMode through ViewLayoutClick and touch controls that are created further
        // down, such as labPage and cmbZoom.
        const TNotifyEvent Change = cmbFontSize->OnChange;
        cmbFontSize->OnChange.Clear();
        // Index 4 is the fifth entry, size 12. Adding a smaller size at the front of the list
        // would shift the default.
        cmbFontSize->SetItemIndex(4);
        cmbFontSize->OnChange = Change;
    }
    Bevel6 = NewBevel(P, P, "Bevel6", 348, 0);
    cmdBold = NewButton(P, P, "cmdBold", 354, 0, QStringLiteral("Negrito"), "npq_TOOLBAR_BOLD", 1,
                        &TnpqMenu::ViewLayoutClick, 30);
    cmdItalics = NewButton(P, P, "cmdItalics", 378, 0, QStringLiteral("Itálicos"), "npq_TOOLBAR_ITALICS", 1,
                           &TnpqMenu::ViewLayoutClick, 31);
    cmdUnderline = NewButton(P, P, "cmdUnderline", 402, 0, QStringLiteral("Sublinhar"), "npq_TOOLBAR_UNDERLINE", 1,
                             &TnpqMenu::ViewLayoutClick, 32);
    // Bold, italics and underline each get a group of their own, so they switch independently and
    // can all be down together.
    Toggle(cmdBold, 3);
    Toggle(cmdItalics, 4);
    Toggle(cmdUnderline, 5);
    Bevel7 = NewBevel(P, P, "Bevel7", 430, 0);
    cmdLeft = NewButton(P, P, "cmdLeft", 436, 0, QStringLiteral("Alinhe Esquerda"), "npq_TOOLBAR_LEFT", 1,
                        &TnpqMenu::ViewLayoutClick, 33);
    cmdCenter = NewButton(P, P, "cmdCenter", 460, 0, QStringLiteral("Alinhe Centro"), "npq_TOOLBAR_CENTER", 1,
                          &TnpqMenu::ViewLayoutClick, 34);
    cmdRight = NewButton(P, P, "cmdRight", 484, 0, QStringLiteral("Alinhar direita"), "npq_TOOLBAR_RIGHT", 1,
                         &TnpqMenu::ViewLayoutClick, 35);
    // The three alignments share group 6: pressing one releases the others, and pressing it again
    // leaves none down.
    for (TSpeedButton* B : {cmdLeft, cmdCenter, cmdRight}) {
        Toggle(B, 6);
    }

    // Code page.
    P = CodePage;
    // These buttons call the code handlers directly and need no rebinding, because their page is
    // in front only in Code mode.
    cmdCutSQL = NewButton(P, P, "cmdCutSQL", 0, 0, QStringLiteral("Recortar"), "npq_TOOLBAR_CUT", 1,
                          &TnpqMenu::CodeCutClick, 0);
    cmdCopySQL = NewButton(P, P, "cmdCopySQL", 24, 0, QStringLiteral("Copiar"), "npq_TOOLBAR_COPY", 1,
                           &TnpqMenu::CodeCopyClick, 0);
    cmdPasteSQL = NewButton(P, P, "cmdPasteSQL", 48, 0, QStringLiteral("Colar"), "npq_TOOLBAR_PASTE", 1,
                            &TnpqMenu::CodePasteClick, 0);
    Bevel10 = NewBevel(P, P, "Bevel10", 76, 0);
    cmdRefreshCode = NewButton(P, P, "cmdRefreshCode", 82, 0, QStringLiteral("Regerar SQL"), "npq_TOOLBAR_SQL", 1,
                               &TnpqMenu::RefreshCodeClick, 0);

    // Preview page.
    P = PreviewPage;
    cmdPrint = NewButton(P, P, "cmdPrint", 0, 0, QStringLiteral("Impressão"), "npq_TOOLBAR_PRINT", 1,
                         &TnpqMenu::FilePrintClick, 0);
    cmdPreview = NewButton(P, P, "cmdPreview", 24, 0, QStringLiteral("Visualizar Página"), "npq_TOOLBAR_PREVIEW", 1,
                           &TnpqMenu::ViewLayoutClick, 20);
    cmdRecords = NewButton(P, P, "cmdRecords", 48, 0, QStringLiteral("Visualizar Grade"), "npq_TOOLBAR_RECORDS", 1,
                           &TnpqMenu::ViewLayoutClick, 21);
    // AllowAllUp is left off here, unlike in Toggle, so once one of the pair is down one of them
    // stays down. With cmdPreview pressed at the start, its state alone says whether the page view
    // or the record grid is chosen; FilePrintClick and the zoom box depend on it.
    cmdPreview->SetGroupIndex(7);
    cmdRecords->SetGroupIndex(7);
    cmdPreview->SetDown(true);
    Bevel9 = NewBevel(P, P, "Bevel9", 76, 0);
    // The tags match the paging items of the View menu, where 3 is next and 4 is previous. From
    // left to right the buttons therefore read 2, 4, 3, 5.
    cmdFirst = NewButton(P, P, "cmdFirst", 82, 0, QStringLiteral("Exibir Primeiro"), "npq_TOOLBAR_FIRST", 1,
                         &TnpqMenu::ViewLayoutClick, 2);
    cmdPrev = NewButton(P, P, "cmdPrev", 106, 0, QStringLiteral("Exibir Anterior"), "npq_TOOLBAR_PREVIOUS", 1,
                        &TnpqMenu::ViewLayoutClick, 4);
    labPage = new TLabel(P);
    labPage->SetName(QStringLiteral("labPage"));
    labPage->SetParent(P);
    labPage->SetAutoSize(false);
    // Fills the gap between its neighbours exactly: cmdPrev ends at 106 + 25 = 131, and 131 + 152
    // = 283 is where cmdNext begins. AutoSize is off so that a new caption is centred in this
    // space and does not change the width.
    labPage->SetBounds(131, 6, 152, 13);
    labPage->SetAlignment(taCenter);
    labPage->SetParentFont(false);
    labPage->Font()->SetStyle(TFontStyles{fsBold});
    labPage->SetCaption(QStringLiteral("Pronto"));
    cmdNext = NewButton(P, P, "cmdNext", 283, 0, QStringLiteral("Exibir Próximo"), "npq_TOOLBAR_NEXT", 1,
                        &TnpqMenu::ViewLayoutClick, 3);
    cmdLast = NewButton(P, P, "cmdLast", 307, 0, QStringLiteral("Exibir último"), "npq_TOOLBAR_LAST", 1,
                        &TnpqMenu::ViewLayoutClick, 5);
    cmbZoom = NewBox(P, "cmbZoom", 340, 64, QStringLiteral("Relatório de zoom"), csDropDownList, 40, 0);
    {
        // As with the font size, choosing the default must not pass for a user's zoom command, so
        // the handler is off until the list is ready.
        const TNotifyEvent Change = cmbZoom->OnChange;
        cmbZoom->OnChange.Clear();
        // Gives 36 entries, from 25% to 200%. The entry at index n reads 25 + 5n percent.
        for (Integer Zoom = 25; Zoom <= 200; Zoom += 5) {
            cmbZoom->Items()->Add(QString::number(Zoom) + u'%');
        }
        // 25 + 5 * 15 = 100, so the box starts at 100%. The index depends on the loop's start and
        // step.
        cmbZoom->SetItemIndex(15);
        cmbZoom->OnChange = Change;
    }
    // The report preview controls start hidden; SetToolbarMode shows them only for a report in
    // Preview mode. cmdPrint is left out and stays visible on its page for any kind of document.
    for (TControl* C : std::initializer_list<TControl*>{cmdPreview, cmdRecords, Bevel9, cmdFirst, cmdPrev, labPage,
                                                         cmdNext, cmdLast, cmbZoom}) {
        C->SetVisible(false);
    }
    // Called last, when every page and button is already in place under the panel.
    npqUtil::SetupToolbar(panToolbar);
}

// ---- Binding and modes -----------------------------------------------------------------------------

TnpqPowerQuery* TnpqMenu::PowerQuery() {
    // Covers an editor that had no definition yet when it was bound: the lookup is repeated on
    // each call until one is found, and the result is kept from then on. The result can still be
    // null, so callers have to test it.
    if (fPowerQuery == nullptr && fQueryEditor != nullptr) {
        fPowerQuery = fQueryEditor->PowerQuery();
    }
    return fPowerQuery;
}

void TnpqMenu::SetQueryEditor(TnpqQueryEditor* Value) {
    fQueryEditor = Value;
    if (Value != nullptr) {
        fPowerQuery = Value->PowerQuery();
    }
}

// Switches the whole menu on or off apart from Help, which stays reachable. The value is kept
// because the Insert menu depends on the mode too: it is enabled only in Query and Layout mode,
// and SetToolbarMode needs the switch to work that out again.
void TnpqMenu::SetEnabled(bool Value) {
    fEnabled = Value;
    mnuFile->SetEnabled(Value);
    mnuEdit->SetEnabled(Value);
    mnuView->SetEnabled(Value);
    panToolbar->SetEnabled(Value);
    mnuInsert->SetEnabled(Value && (fToolbarMode == npqToolbarQuery || fToolbarMode == npqToolbarLayout));
}

// Asks the owner for the host interface at run time. An owner that does not implement it gives
// null, and callers then skip the host-specific part.
InpqMenuOwner* TnpqMenu::MenuOwner() const {
    return dynamic_cast<InpqMenuOwner*>(Owner());
}

// Follows host, editor and definition, and answers nrwQuery as soon as one of them is missing.
// With no definition loaded the menu is thus laid out as for a document based on a query, with the
// table and join tools available in Query mode.
TnrwType TnpqMenu::OwnerUseTable() const {
    InpqMenuOwner* Host = MenuOwner();
    TnpqQueryEditor* Editor = Host != nullptr ? Host->MenuQueryEditor() : nullptr;
    TnpqPowerQuery* Definition = Editor != nullptr ? Editor->PowerQuery() : nullptr;
    return Definition != nullptr ? Definition->UseTable() : nrwQuery;
}

// Works out the state of all mode-dependent controls afresh from the mode, the document kind and
// the data source, without relying on the previous mode. It can therefore be called again with the
// current mode to pick up changes in the other two or in cmdPreview, as ViewLayoutClick does.
void TnpqMenu::SetToolbarMode(TnpqToolbarMode Value) {
    const TnpqToolbarMode M = Value;
    // Despite its name this is a kind, not a yes/no value. Report and Filter are derived from it
    // separately, so conditions below test the one they mean instead of negating the other.
    const TXisType K = IsReport;
    const TnrwType U = OwnerUseTable();
    const bool Query = M == npqToolbarQuery;
    const bool Layout = M == npqToolbarLayout;
    const bool Code = M == npqToolbarCode;
    const bool Preview = M == npqToolbarPreview;
    const bool Report = K == xisReport;
    const bool Filter = K == xisFilter;
    const bool QueryData = U == nrwQuery;

    // The join canvas has its own pop-up menu with the same table and join commands. It is
    // adjusted by data source alone, whatever the mode, and only once the editor has a definition.
    if (InpqMenuOwner* Host = MenuOwner()) {
        TnpqQueryEditor* Editor = Host->MenuQueryEditor();
        if (Editor != nullptr && Editor->PowerQuery() != nullptr) {
            TnpqJoinsEditor* Canvas = Editor->npqJoins;
            for (TMenuItem* Item : {Canvas->popAddTable, Canvas->popRemoveTable, Canvas->popRenameTable,
                                    Canvas->popEditJoin, Canvas->popRemoveJoin, Canvas->popEditFields}) {
                Item->SetVisible(QueryData);
            }
        }
    }

    // Two separate rules: a filter does not offer export and print at all, while other documents
    // show them but enable them only in Preview mode.
    for (TMenuItem* Item : {mnuFileExport, mnuFilePrint}) {
        Item->SetVisible(!Filter);
        Item->SetEnabled(Preview);
    }
    for (TMenuItem* Item : {mnuFilePreview, mnuFileSetup, mnuUseTable, mnuRecompiler, mnuViewLayout}) {
        Item->SetVisible(Report);
    }
    // Enabled in just the two modes for which AssignEditHandlers supplies handlers.
    for (TMenuItem* Item : {mnuEditCut, mnuEditCopy, mnuEditPaste, mnuEditDelete, mnuEditSelect}) {
        Item->SetEnabled(Layout || Code);
    }
    // Tables and joins make sense only when the data comes from a query, so these need both the
    // Query mode and that data source. The column commands in the next group need the mode alone.
    for (TMenuItem* Item : {mnuEditLine2, mnuEditRenameTable, mnuEditRemoveTable, mnuEditRemoveJoin,
                            mnuViewJoinEditor, mnuViewTableJoins, mnuInsertTable}) {
        Item->SetVisible(Query && QueryData);
    }
    for (TMenuItem* Item :
         {mnuEditClear, mnuEditRemoveValue, mnuViewValueEditor, mnuViewDataModel, mnuViewLine4, mnuInsertValue}) {
        Item->SetVisible(Query);
    }
    // Serves two groups, the query editors and the report paging items, so it shows when either
    // group follows it.
    mnuViewLine1->SetVisible(Query || (Preview && Report));
    for (TMenuItem* Item : {mnuViewFirst, mnuViewNext, mnuViewPrevious, mnuViewLast, mnuViewLine2, mnuViewZoomPlus,
                            mnuViewZoomMinus}) {
        Item->SetVisible(Preview && Report);
    }
    mnuViewLine3->SetVisible(Layout && Report);
    for (TMenuItem* Item : {mnuViewPageDesigner, mnuInsertField, mnuInsertWizard, mnuInsertLine1, mnuInsertLabel,
                            mnuInsertMemo, mnuInsertRectangle, mnuInsertCircle, mnuInsertHorzLine, mnuInsertVertLine,
                            mnuInsertImage, mnuInsertLine2, mnuInsertDate, mnuInsertTime, mnuInsertPageNo,
                            mnuInsertPageCount}) {
        Item->SetVisible(Layout);
    }
    // Offered in Query mode for every document. Layout mode adds it only for nrwOnlyDLL outside
    // filters: a report using nrwQuery hides it there, one using nrwOnlyDLL shows it.
    mnuViewConfigParam->SetVisible(Query || (Layout && U == nrwOnlyDLL && !Filter));
    mnuViewConfigOrderBy->SetVisible(Query && !Filter);
    mnuViewPreview->SetVisible(!Filter);
    cmdSetup->SetVisible(!Filter);
    // Same rule as in SetEnabled, but tested against the incoming mode, because fToolbarMode still
    // holds the previous one at this point.
    mnuInsert->SetEnabled(fEnabled && (Query || Layout));
    // Regenerating the SQL needs a query to build it from, so the button and its separator go
    // together when the data source is another one.
    cmdRefreshCode->SetVisible(Code && QueryData);
    Bevel10->SetVisible(Code && QueryData);
    for (TControl* C : std::initializer_list<TControl*>{btnUnionsAdd, btnUnionsDel, Bevel21, cmdAddTable,
                                                         cmdRemoveTable, cmdRenameTable, Bevel12, cmdEditJoin,
                                                         cmdRemoveJoin, Bevel8}) {
        C->SetVisible(Query && QueryData);
    }
    for (TControl* C : std::initializer_list<TControl*>{labPage, cmdPreview, cmdRecords, cmdFirst, cmdPrev, cmdNext,
                                                         cmdLast, Bevel9}) {
        C->SetVisible(Preview && Report);
    }
    // Zoom applies to the page view only. With cmdRecords pressed the box disappears, and it
    // returns when cmdPreview is pressed and ViewLayoutClick applies the mode again.
    cmbZoom->SetVisible(Preview && Report && cmdPreview->Down());

    AssignEditHandlers(M);
    if (Query) {
        // With a query source the column buttons keep the places given in BuildToolbar: 228, 252
        // and 276. Otherwise everything between Bevel20 and them is hidden, so they close the gap
        // at 33, 57 and 81. These numbers have to follow any change to the page's layout.
        const Integer Left = QueryData ? 228 : 33;
        cmdEditValue->SetLeft(Left);
        cmdAddValue->SetLeft(Left + 24);
        cmdRemoveValue->SetLeft(Left + 48);
    }
    // The font list is built only when Layout mode is first entered, so the other modes do not pay
    // for listing the system's fonts.
    if (Layout) {
        FillFontNames();
    }
    nbkToolbar->SetPageIndex(static_cast<Integer>(M));
    // Stored last, after every control has been set. SetEnabled reads this value, so it should
    // describe a mode that has been fully applied.
    fToolbarMode = M;
}

// Points the five shared edit commands at the target of the mode. Query and Preview leave the
// previous handlers attached, but SetToolbarMode disables the items in those modes.
void TnpqMenu::AssignEditHandlers(TnpqToolbarMode Mode) {
    if (Mode == npqToolbarLayout) {
        // One handler is enough for all five, since the sender's tag, 1 to 5, names the command.
        for (TMenuItem* Item : {mnuEditCut, mnuEditCopy, mnuEditPaste, mnuEditDelete, mnuEditSelect}) {
            Item->OnClick = MakeEvent(this, &TnpqMenu::EditLayoutClick);
        }
    } else if (Mode == npqToolbarCode) {
        // The text editor has a method for each command, so here each item needs its own handler
        // and the tag is not used.
        mnuEditCut->OnClick = MakeEvent(this, &TnpqMenu::CodeCutClick);
        mnuEditCopy->OnClick = MakeEvent(this, &TnpqMenu::CodeCopyClick);
        mnuEditPaste->OnClick = MakeEvent(this, &TnpqMenu::CodePasteClick);
        mnuEditDelete->OnClick = MakeEvent(this, &TnpqMenu::CodeDeleteClick);
        mnuEditSelect->OnClick = MakeEvent(this, &TnpqMenu::CodeSelectAllClick);
    }
}

void TnpqMenu::FillFontNames() {
    // A filled list means the work is done. Later entries into Layout mode return here and leave
    // the user's current font choice alone.
    if (cmbFontName->Items()->Count() > 0) {
        return;
    }
    QStringList Names = QFontDatabase::families();
    // Adds Windows face names that the platform layer maps to something else, so documents naming
    // them can still find them in the list even when no such family is installed.
    for (const QString& Face : rtl::MappedWindowsFaces()) {
        if (!Names.contains(Face)) {
            Names << Face;
        }
    }
    // Sorting ignores case so that lower-case family names fall among the others instead of after
    // them. The duplicate removal that follows does compare case, so two names that differ only in
    // case both remain.
    std::sort(Names.begin(), Names.end(),
              [](const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseInsensitive) < 0; });
    Names.removeDuplicates();
    // SetToolbarMode calls this method, so a change event raised here would run ViewLayoutClick
    // and enter SetToolbarMode a second time, and would also tell the host that the user had
    // picked a font.
    const TNotifyEvent Change = cmbFontName->OnChange;
    cmbFontName->OnChange.Clear();
    for (const QString& Name : Names) {
        cmbFontName->Items()->Add(Name);
    }
    // IndexOf gives -1 for a missing name, so the default falls back from Courier New to Times New
    // Roman and then to the first entry.
    Integer Index = cmbFontName->Items()->IndexOf(QStringLiteral("Courier New"));
    if (Index < 0) {
        Index = cmbFontName->Items()->IndexOf(QStringLiteral("Times New Roman"));
    }
    cmbFontName->SetItemIndex(Index < 0 ? 0 : Index);
    cmbFontName->OnChange = Change;
}

// Raises a host event if one is assigned. The sender is this menu and not the clicked item, which
// suits commands that need no tag; the layout events skip this helper so that the original sender
// gets through.
void TnpqMenu::Fire(const TNotifyEvent& Event) {
    if (Event) {
        Event(this);
    }
}

// ---- File ------------------------------------------------------------------------------------------

void TnpqMenu::FileNewClick(TObject*) {
    // The host is told only after the editor reports success, so a refused or cancelled action
    // raises no event. FileOpenClick follows the same rule.
    if (fQueryEditor != nullptr && fQueryEditor->FileNew(true, true)) {
        Fire(OnFileNew);
    }
}

void TnpqMenu::FileOpenClick(TObject*) {
    if (fQueryEditor != nullptr && fQueryEditor->FileOpen()) {
        Fire(OnFileOpen);
    }
}

void TnpqMenu::FileSaveClick(TObject*) {
    if (fQueryEditor != nullptr) {
        // Reversed compared with New and Open: the event comes first, giving the host a chance to
        // bring the definition up to date before it is written. It therefore announces a save that
        // is about to start, not one that succeeded.
        Fire(OnFileSave);
        fQueryEditor->FileSave(false, false);
    }
}

void TnpqMenu::FileSaveAsClick(TObject*) {
    if (fQueryEditor != nullptr) {
        Fire(OnFileSave);
        // The first argument is all that separates this from a plain save; the event before it is
        // the same.
        fQueryEditor->FileSave(true, false);
    }
}

void TnpqMenu::FileExportClick(TObject*) {
    if (fQueryEditor != nullptr && fQueryEditor->PowerQuery() != nullptr) {
        fQueryEditor->PowerQuery()->ShowExportDialog();
    }
}

void TnpqMenu::UseTableClick(TObject*) {
    InpqMenuOwner* Host = MenuOwner();
    // Only a report window can change its data mode, and the definition itself must be a report as
    // well; otherwise the command ends without asking.
    if (Host == nullptr || !Host->IsReportWindow()) {
        return;
    }
    TnpqQueryEditor* Editor = Host->MenuQueryEditor();
    TnpqPowerQuery* Report = Editor != nullptr ? Editor->PowerQuery() : nullptr;
    if (Report == nullptr || !Report->IsReport) {
        return;
    }
    // The reply is used as a button index and cast straight to TnrwType, so the captions must stay
    // in the order of that enumeration: the first is 0, the last is nrwOnlyDLL.
    const Integer Chosen = nDialogs::nMessageDlg(
        QStringLiteral("Modo do Relatório") + u'\n' + QStringLiteral("Selecione o Modo?"), mtConfirmation,
        {QStringLiteral("Seleção"), QStringLiteral("Cursor"), QStringLiteral("Somente Delphi")}, 0);
    // Drops a reply outside the enumeration, such as a negative one, and also the mode already in
    // use, so that choosing it again causes no refresh.
    if (Chosen < 0 || Chosen > static_cast<Integer>(nrwOnlyDLL) || static_cast<TnrwType>(Chosen) == Report->UseTable()) {
        return;
    }
    // The new mode is stored before the host refreshes, so that the host finds it when it reads
    // the definition.
    Report->SetUseTable(static_cast<TnrwType>(Chosen));
    Host->RefreshUseTable(true);
}

void TnpqMenu::RecompilerClick(TObject*) {
    InpqMenuOwner* Host = MenuOwner();
    if (Host != nullptr && Host->IsReportWindow()) {
        Host->CompileCode();
    }
}

void TnpqMenu::FileSetupClick(TObject*) {
    if (fQueryEditor == nullptr || fQueryEditor->PowerQuery() == nullptr) {
        return;
    }
    // Only a confirmed setup marks the document as changed and has the layout redrawn by the host.
    if (fQueryEditor->PowerQuery()->ShowSetup(false, TNotifyEvent())) {
        fQueryEditor->SetIsChanged(true);
        Fire(OnRefreshLayout);
    }
}

void TnpqMenu::FilePreviewClick(TObject*) {
    // Shared by the File and View items. It does not change the mode itself; moving to the preview
    // is left to the handler of the event.
    Fire(OnViewReport);
}

void TnpqMenu::FilePrintClick(TObject*) {
    TnpqPowerQuery* Definition = fQueryEditor != nullptr ? fQueryEditor->PowerQuery() : nullptr;
    if (Definition == nullptr) {
        return;
    }
    // Prints what the preview shows: report pages, or the records when the grid is chosen. The
    // IsReport test is needed because cmdPreview stays down while hidden, so its state means
    // nothing for other documents.
    if (Definition->IsReport && cmdPreview->Down()) {
        Definition->PrintReport(true, 1, 999);
    } else {
        Definition->PrintRecords(1, 999);
    }
}

void TnpqMenu::FileCloseClick(TObject*) {
    // The command closes the owning form; with an owner of another type it does nothing.
    if (auto* Form = dynamic_cast<TCustomForm*>(Owner())) {
        Form->Close();
    }
}

// ---- Edit ------------------------------------------------------------------------------------------

void TnpqMenu::EditClearClick(TObject*) {
    // Goes through the same editor call as New with both arguments false, and raises the same
    // event on success, so a host handles clearing and starting anew alike.
    if (fQueryEditor != nullptr && fQueryEditor->FileNew(false, false)) {
        Fire(OnFileNew);
    }
}

void TnpqMenu::RenameTableClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->ShowRenameEditor();
    }
}

void TnpqMenu::RemoveTableClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->RemoveTable();
    }
}

void TnpqMenu::RemoveJoinClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->RemoveJoin();
    }
}

void TnpqMenu::RemoveValueClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->DeleteValue();
    }
}

void TnpqMenu::EditLayoutClick(TObject* Sender) {
    // The sender is passed on untouched because its tag is the command: the Edit menu item and the
    // tool bar button for copy both arrive with 2.
    if (OnEditLayout) {
        OnEditLayout(Sender);
    }
}

void TnpqMenu::CodeCutClick(TObject* Sender) {
    if (CodeEditor != nullptr && CodeEditor->SelAvail()) {
        // Copying has to come first, since replacing the selection with an empty string removes
        // the text that is to be copied.
        CodeCopyClick(Sender);
        CodeEditor->SetSelText(QString());
    }
}

void TnpqMenu::CodeCopyClick(TObject*) {
    // Without a selection nothing happens, so the clipboard keeps its previous content instead of
    // being emptied.
    if (CodeEditor != nullptr && CodeEditor->SelAvail()) {
        rtl::Interaction().SetClipboardText(CodeEditor->SelText());
    }
}

void TnpqMenu::CodePasteClick(TObject*) {
    // A read-only editor is left alone. Otherwise the clipboard text takes the place of the
    // selection, or goes in at the caret if there is none.
    if (CodeEditor != nullptr && !CodeEditor->ReadOnly()) {
        CodeEditor->SetSelText(rtl::Interaction().ClipboardText());
    }
}

void TnpqMenu::CodeDeleteClick(TObject*) {
    if (CodeEditor == nullptr) {
        return;
    }
    // With nothing selected the command acts like the Delete key, so a key press is sent to the
    // underlying widget and its own key handling does the work. sendEvent runs the event before
    // returning and does not take ownership, which is why the event can live on the stack;
    // postEvent would not allow that.
    if (!CodeEditor->SelAvail()) {
        QWidget* Target = CodeEditor->Scintilla();
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(Target, &Press);
        return;
    }
    CodeEditor->SetFocus();
    CodeEditor->SetSelText(QString());
}

void TnpqMenu::CodeSelectAllClick(TObject*) {
    if (CodeEditor != nullptr) {
        CodeEditor->SetFocus();
        CodeEditor->SelectAll();
    }
}

void TnpqMenu::RefreshCodeClick(TObject*) {
    TnpqPowerQuery* Definition = fQueryEditor != nullptr ? fQueryEditor->PowerQuery() : nullptr;
    // The SQL is copied only if the build succeeds, so a failed build leaves the text on screen as
    // it was. The definition is rebuilt even when no SQL editor is set, because that test comes
    // last.
    if (Definition != nullptr && Definition->BuildQuery() && fSqlEditor != nullptr) {
        fSqlEditor->Lines()->Assign(Definition->SQL());
    }
}

// ---- View and Insert -------------------------------------------------------------------------------

void TnpqMenu::ViewQueryClick(TObject*) {
    // Like the SQL item, this only announces the wish; the tool bar changes when SetToolbarMode is
    // called for the new mode.
    Fire(OnViewQuery);
}

void TnpqMenu::ViewSQLClick(TObject*) {
    Fire(OnViewCode);
}

void TnpqMenu::ViewLayoutClick(TObject* Sender) {
    // A click on cmdPreview or cmdRecords has already changed which of them is down, so the
    // current mode is applied again to show or hide the zoom box before the host reacts. For the
    // other senders this repeats the state already in place.
    SetToolbarMode(fToolbarMode);
    if (OnViewLayout) {
        OnViewLayout(Sender);
    }
}

void TnpqMenu::JoinEditorClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->ShowJoinsEditor(true);
    }
}

void TnpqMenu::ValueEditorClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->SetValueEditorStatus(npqDialogShow);
    }
}

void TnpqMenu::ConfigParamClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->CompileParamsConfig();
    }
}

void TnpqMenu::ConfigOrderByClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->OrderByConfig();
    }
}

void TnpqMenu::DataModelClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->EditorDataModel();
    }
}

void TnpqMenu::TableJoinsClick(TObject*) {
    // The check mark is turned first and then read back as the value for the editor. Without an
    // editor the mark still changes.
    mnuViewTableJoins->SetChecked(!mnuViewTableJoins->Checked());
    if (fQueryEditor != nullptr) {
        fQueryEditor->SetShowJoins(mnuViewTableJoins->Checked());
    }
}

void TnpqMenu::InsertTableClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->SetAddTableStatus(npqDialogShow);
    }
}

void TnpqMenu::InsertValueClick(TObject*) {
    if (fQueryEditor != nullptr) {
        fQueryEditor->InsertValue();
    }
}

void TnpqMenu::InsertLayoutClick(TObject* Sender) {
    // As with the other layout events, the sender goes along because its tag, 1 to 13, says which
    // element to insert.
    if (OnInsertLayout) {
        OnInsertLayout(Sender);
    }
}

void TnpqMenu::HelpClick(TObject*) {
    // The help file is set on every call, just before the topic is opened from it. It is expected
    // in the program's own folder.
    nUtilHelp::DefinirArquivoAjuda(rtl::ProgramFolder() + QStringLiteral("/Tarnex.chm"));
    nUtilHelp::AbrirAjuda(QStringLiteral("Pemtor.htm"));
}

void TnpqMenu::ExecuteClick(TObject*) {
    Fire(OnExecute);
}

// ---- Query steps -----------------------------------------------------------------------------------

void TnpqMenu::UnionsAddClick(TObject*) {
    TnpqPowerQuery* Definition = PowerQuery();
    if (Definition == nullptr || fQueryEditor == nullptr) {
        return;
    }
    QString Name;
    // Cancelling the box leaves before anything in the definition or the editor has changed.
    if (!npqUtil::InputQueryBox(QStringLiteral("Seleção"), QStringLiteral("Nome da Seleção") + QStringLiteral(": "),
                                Name)) {
        return;
    }
    // The name is cut to 255 characters. A result of -1 means no step was added, and the current
    // index means there is nothing to switch to; in both cases the editor stays as it is.
    const Integer Index = Definition->AddQuery(Name.left(255));
    if (Index == -1 || Index == Definition->QueryIndex()) {
        return;
    }
    // The order matters: the editor is saved while the old step is still current, then the index
    // moves, and only then is the new step loaded. Moving the index first would have the save run
    // against the new step.
    fQueryEditor->SaveQuery();
    Definition->SetQueryIndex(Index);
    fQueryEditor->LoadQuery();
    fQueryEditor->SetIsChanged(true);
    // By now the definition already holds the new index, so the tab only catches up with it.
    fQueryEditor->tabSteps->SetTabIndex(Definition->QueryIndex());
}

void TnpqMenu::UnionsDelClick(TObject*) {
    TnpqPowerQuery* Definition = PowerQuery();
    if (Definition == nullptr || fQueryEditor == nullptr) {
        return;
    }
    // There is no SaveQuery here as there is when adding: the step in the editor is the one being
    // removed. The editor then loads whichever step the definition has as current after the
    // deletion.
    Definition->DeleteQuery(Definition->QueryIndex());
    fQueryEditor->LoadQuery();
    fQueryEditor->SetIsChanged(true);
    TTabSet* Steps = fQueryEditor->tabSteps;
    // The handler is detached while the tab follows the definition, so that this move is not taken
    // for the user switching steps. The index is read again after the deletion because the old
    // value may no longer apply.
    const TTabChangeEvent Change = Steps->OnChange;
    Steps->OnChange.Clear();
    Steps->SetTabIndex(Definition->QueryIndex());
    Steps->OnChange = Change;
}
