/*
 * Equips an editor with search, replace, options and read-only commands, reached by keys and by a
 * popup menu. ConfigurarSynEdit attaches a TDadosConfigEditor owned by the editor; the key and
 * menu handlers look it up among the editor's components and end in ExecutarComando. The dialogs
 * only collect choices: ShowSearchReplaceDialog fills them from EstadoBusca, stores the answers
 * back on OK and calls DoSearchReplaceText, which the next and previous commands call directly.
 * That state is one static object, so all equipped editors share the last search.
 */
#include "ui/nUtilSynEdit.h"

#include <memory>

#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nPopupMenu_U.h"

namespace {

// Limits the lines that History hands back; the combo itself may hold one more after KeepOnTop has
// inserted a new text.
constexpr int HistoryLimit = 10;

template <class T>
T* Place(TWinControl* Parent, const char* Name, const QString& Caption, Integer Left, Integer Top, Integer Width,
         Integer Height) {
    TCustomForm* Form = rtl::GetParentForm(Parent);
    // The form above Parent becomes the owner when there is one, so a check box inside a group box
    // still belongs to the dialog and not to the box.
    auto* Control = new T(Form != nullptr ? static_cast<TComponent*>(Form) : Parent);
    Control->SetParent(Parent);
    if (Name != nullptr) {
        Control->SetName(QString::fromLatin1(Name));
    }
    // Set after the name, so the caption holds whatever the name setter does to the text.
    Control->SetCaption(Caption);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}

// Takes the items from the top, where KeepOnTop puts the latest text; of 12 items the last two are
// left out.
QString History(const TComboBox* Combo) {
    QStringList Lines;
    for (Integer I = 0; I < Combo->Items()->Count() && I < HistoryLimit; ++I) {
        Lines << Combo->Items()->Strings(I);
    }
    return Lines.join(QStringLiteral("\r\n"));
}

// The typed text moves to the top of the list (an older copy removed).
void KeepOnTop(TComboBox* Combo) {
    // Copied before the list changes and written back at the end, since changing the items may
    // disturb the edit field. With the items A, B, C and the typed text B, the list becomes B, A,
    // C.
    const QString Text = Combo->Text();
    if (Text.isEmpty()) {
        return;
    }
    const Integer Old = Combo->Items()->IndexOf(Text);
    if (Old >= 0) {
        Combo->Items()->Delete(Old);
    }
    Combo->Items()->Insert(0, Text);
    Combo->SetText(Text);
}

// An entry of the popup menu; Comando 0 marks one without an action, as the separators are.
struct TItemMenu {
    Integer Comando;
    const char* Caption;
};

}  // namespace

// --- search and replace dialogs ----------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TTextSearchDialog) {}
TARNEX_IMPLEMENT_CLASS(TTextReplaceDialog) {}

TTextSearchDialog::TTextSearchDialog(TComponent* AOwner) : TTextSearchDialog(AOwner, 0) {
    SetName(QStringLiteral("TextSearchDialog"));
}

// ExtraRows is a height in pixels, not a number of rows: the replace dialog passes 27.
TTextSearchDialog::TTextSearchDialog(TComponent* AOwner, Integer ExtraRows) : TForm(AOwner) {
    Build(ExtraRows);
    // Runs while the dialog is closing, so the typed text is already on top of the list when the
    // caller of ShowModal reads the history. KeepTypedTexts is virtual in effect here: the dialog
    // is fully built by then. The bool is left alone, so closing is never refused.
    OnCloseQuery = [this](TObject*, bool&) {
        if (ModalResult() == mrOk) {
            KeepTypedTexts();
        }
    };
}

// Extra moves everything below the search row down. With 27 the options box goes from 41 to 68 and
// the client height from 192 to 219, which makes room for a second text row.
void TTextSearchDialog::Build(Integer Extra) {
    SetCaption(QStringLiteral("Procurar texto"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(454);
    SetClientHeight(192 + Extra);
    lblSearchStr = Place<TLabel>(this, "lblSearchStr", QStringLiteral("&Procurar por:"), 8, 12, 96, 13);
    cbSearchText = Place<TComboBox>(this, "cbSearchText", QString(), 96, 8, 350, 21);
    lblSearchStr->SetFocusControl(cbSearchText);
    const Integer Top = 41 + Extra;
    gbSearchOptions = Place<TGroupBox>(this, "gbSearchOptions", QStringLiteral("Opções"), 8, Top, 289, 137);
    cbSearchCaseSensitive = Place<TCheckBox>(gbSearchOptions, "cbSearchCaseSensitive",
                                             QStringLiteral("Diferenciar &maiúsculas de minúsculas"), 8, 17, 273, 17);
    cbSearchWholeWords =
        Place<TCheckBox>(gbSearchOptions, "cbSearchWholeWords", QStringLiteral("Pala&vras inteiras"), 8, 39, 273, 17);
    cbSearchFromCursor = Place<TCheckBox>(gbSearchOptions, "cbSearchFromCursor",
                                          QStringLiteral("Procurar a partir do &cursor"), 8, 61, 273, 17);
    cbSearchSelectedOnly = Place<TCheckBox>(gbSearchOptions, "cbSearchSelectedOnly",
                                            QStringLiteral("&Somente texto selecionado"), 8, 83, 273, 17);
    cbRegularExpression = Place<TCheckBox>(gbSearchOptions, "cbRegularExpression",
                                           QStringLiteral("Expressões &regulares - RegEx"), 8, 105, 273, 17);
    rgSearchDirection = Place<TGroupBox>(this, "rgSearchDirection", QStringLiteral("Direção"), 305, Top, 141, 65);
    rbSearchForward = Place<TRadioButton>(rgSearchDirection, "rbSearchForward", QStringLiteral("A&baixo"), 8, 18, 125, 17);
    rbSearchBackward = Place<TRadioButton>(rgSearchDirection, "rbSearchBackward", QStringLiteral("&Acima"), 8, 40, 125, 17);
    rbSearchForward->SetChecked(true);
    btnOK = Place<TButton>(this, "btnOK", QStringLiteral("OK"), 290, 160 + Extra, 75, 23);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = Place<TButton>(this, "btnCancel", QStringLiteral("Cancelar"), 371, 160 + Extra, 75, 23);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    SetActiveControl(cbSearchText);
}

bool TTextSearchDialog::SearchBackwards() const {
    return rbSearchBackward->Checked();
}

// Checks the wanted button instead of clearing the other one, relying on radio buttons with the
// same parent to exclude each other.
void TTextSearchDialog::SetSearchBackwards(bool Value) {
    (Value ? rbSearchBackward : rbSearchForward)->SetChecked(true);
}

bool TTextSearchDialog::SearchCaseSensitive() const {
    return cbSearchCaseSensitive->Checked();
}

void TTextSearchDialog::SetSearchCaseSensitive(bool Value) {
    cbSearchCaseSensitive->SetChecked(Value);
}

bool TTextSearchDialog::SearchFromCursor() const {
    return cbSearchFromCursor->Checked();
}

void TTextSearchDialog::SetSearchFromCursor(bool Value) {
    cbSearchFromCursor->SetChecked(Value);
}

bool TTextSearchDialog::SearchInSelectionOnly() const {
    return cbSearchSelectedOnly->Checked();
}

void TTextSearchDialog::SetSearchInSelectionOnly(bool Value) {
    cbSearchSelectedOnly->SetChecked(Value);
}

bool TTextSearchDialog::SearchWholeWords() const {
    return cbSearchWholeWords->Checked();
}

void TTextSearchDialog::SetSearchWholeWords(bool Value) {
    cbSearchWholeWords->SetChecked(Value);
}

bool TTextSearchDialog::SearchRegularExpression() const {
    return cbRegularExpression->Checked();
}

void TTextSearchDialog::SetSearchRegularExpression(bool Value) {
    cbRegularExpression->SetChecked(Value);
}

QString TTextSearchDialog::SearchText() const {
    return cbSearchText->Text();
}

void TTextSearchDialog::SetSearchText(const QString& Value) {
    cbSearchText->SetText(Value);
}

QString TTextSearchDialog::SearchTextHistory() const {
    return History(cbSearchText);
}

// The typed text is saved and put back around the change of items, because ShowSearchReplaceDialog
// sets the text first and the history afterwards.
void TTextSearchDialog::SetSearchTextHistory(const QString& Value) {
    const QString Text = cbSearchText->Text();
    cbSearchText->Items()->SetText(Value);
    cbSearchText->SetText(Text);
}

void TTextSearchDialog::KeepTypedTexts() {
    KeepOnTop(cbSearchText);
}

// The base constructor has already built the shared controls, shifted by 27. The new combo at 37
// fits between the search combo, which ends at 29, and the options box at 68.
TTextReplaceDialog::TTextReplaceDialog(TComponent* AOwner) : TTextSearchDialog(AOwner, 27) {
    SetName(QStringLiteral("TextReplaceDialog"));
    SetCaption(QStringLiteral("Replace text"));
    lblReplaceStr = Place<TLabel>(this, "lblReplaceStr", QStringLiteral("&Replace with:"), 8, 41, 96, 13);
    cbReplaceText = Place<TComboBox>(this, "cbReplaceText", QString(), 96, 37, 350, 21);
    lblReplaceStr->SetFocusControl(cbReplaceText);
    // Created last, the combo would otherwise come after the buttons when tabbing; this puts it
    // right behind the search text.
    cbReplaceText->SetTabOrder(cbSearchText->TabOrder() + 1);
}

QString TTextReplaceDialog::ReplaceText() const {
    return cbReplaceText->Text();
}

void TTextReplaceDialog::SetReplaceText(const QString& Value) {
    cbReplaceText->SetText(Value);
}

QString TTextReplaceDialog::ReplaceTextHistory() const {
    return History(cbReplaceText);
}

void TTextReplaceDialog::SetReplaceTextHistory(const QString& Value) {
    const QString Text = cbReplaceText->Text();
    cbReplaceText->Items()->SetText(Value);
    cbReplaceText->SetText(Text);
}

// An empty replacement is valid but leaves no trace in the history, as KeepOnTop ignores empty
// texts.
void TTextReplaceDialog::KeepTypedTexts() {
    TTextSearchDialog::KeepTypedTexts();
    KeepOnTop(cbReplaceText);
}

// --- configuration component ----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDadosConfigEditor) {}

// Both search engines and the options dialog are owned by this component, and it in turn by the
// editor, so they need no freeing here.
TDadosConfigEditor::TDadosConfigEditor(TComponent* AOwner)
    : TComponent(AOwner),
      FSynEditSearch(new TSynEditSearch(this)),
      FSynEditRegexSearch(new TSynEditRegexSearch(this)),
      FSynEditOptionsDialog(new TSynEditOptionsDialog(this)) {}

// The owner is the only tie to the editor; with an owner of another class this gives nullptr and
// the commands do nothing.
TSynEdit* TDadosConfigEditor::SynEdit() const {
    return dynamic_cast<TSynEdit*>(Owner());
}

// Serves both the key handler and the menu clicks. Unknown numbers are ignored, which the key
// handler relies on, since it forwards whatever command it receives.
void TDadosConfigEditor::ExecutarComando(Integer Comando) {
    TSynEdit* Editor = SynEdit();
    if (Editor == nullptr) {
        return;
    }
    switch (Comando) {
        case nUtilSynEdit::cmdProcurar:
            ShowSearchReplaceDialog(false);
            break;
        case nUtilSynEdit::cmdProcurarProximo:
            DoSearchReplaceText(false, false);
            break;
        case nUtilSynEdit::cmdProcurarAnterior:
            DoSearchReplaceText(false, true);
            break;
        case nUtilSynEdit::cmdSubstituir:
            ShowSearchReplaceDialog(true);
            break;
        case nUtilSynEdit::cmdOpcoes: {
            // The dialog edits a copy, so cancelling it leaves the editor's settings as they were.
            TSynEditorOptionsContainer Copia;
            Copia.AssignFrom(*Editor);
            if (FSynEditOptionsDialog->Execute(Copia)) {
                Copia.AssignTo(*Editor);
            }
            break;
        }
        case nUtilSynEdit::cmdSomenteLeitura:
            Editor->SetReadOnly(!Editor->ReadOnly());
            break;
        default:
            break;
    }
}

// The shared state is read to fill the dialog and written only after OK; a cancelled dialog
// changes nothing and starts no search.
void TDadosConfigEditor::ShowSearchReplaceDialog(bool AReplace) {
    TSynEdit* Editor = SynEdit();
    if (Editor == nullptr) {
        return;
    }
    nUtilSynEdit::TEstadoBusca& Estado = nUtilSynEdit::EstadoBusca();
    std::unique_ptr<TTextSearchDialog> Dialogo(AReplace ? new TTextReplaceDialog(this) : new TTextSearchDialog(this));
    // Null for a plain search, which therefore leaves the remembered replacement text and its
    // history untouched.
    auto* Substituir = dynamic_cast<TTextReplaceDialog*>(Dialogo.get());
    Dialogo->SetSearchBackwards(Estado.SearchBackwards);
    Dialogo->SetSearchCaseSensitive(Estado.SearchCaseSensitive);
    Dialogo->SetSearchFromCursor(Estado.SearchFromCaret);
    Dialogo->SetSearchInSelectionOnly(Estado.SearchSelectionOnly);
    Dialogo->SetSearchText(Estado.SearchText);
    // When this is set, the text taken from the editor takes the place of the remembered one
    // assigned just above.
    if (Estado.SearchTextAtCaret) {
        // A selection within one line, else the word at the caret.
        if (Editor->SelAvail() && Editor->BlockBegin().Line == Editor->BlockEnd().Line) {
            Dialogo->SetSearchText(Editor->SelText());
        } else {
            Dialogo->SetSearchText(Editor->WordAtCursor());
        }
    }
    Dialogo->SetSearchTextHistory(Estado.SearchTextHistory);
    if (Substituir != nullptr) {
        Substituir->SetReplaceText(Estado.ReplaceText);
        Substituir->SetReplaceTextHistory(Estado.ReplaceTextHistory);
    }
    Dialogo->SetSearchWholeWords(Estado.SearchWholeWords);
    Dialogo->SetSearchRegularExpression(Estado.SearchRegex);
    if (Dialogo->ShowModal() != mrOk) {
        return;
    }
    Estado.SearchBackwards = Dialogo->SearchBackwards();
    Estado.SearchCaseSensitive = Dialogo->SearchCaseSensitive();
    Estado.SearchFromCaret = Dialogo->SearchFromCursor();
    Estado.SearchSelectionOnly = Dialogo->SearchInSelectionOnly();
    Estado.SearchWholeWords = Dialogo->SearchWholeWords();
    Estado.SearchRegex = Dialogo->SearchRegularExpression();
    Estado.SearchText = Dialogo->SearchText();
    Estado.SearchTextHistory = Dialogo->SearchTextHistory();
    if (Substituir != nullptr) {
        Estado.ReplaceText = Substituir->ReplaceText();
        Estado.ReplaceTextHistory = Substituir->ReplaceTextHistory();
    }
    // The dialog goes away before the search runs, so that it does not stay in front of the editor
    // or of the replace questions.
    Dialogo.reset();
    if (!Estado.SearchText.isEmpty()) {
        DoSearchReplaceText(AReplace, Estado.SearchBackwards);
        // Later searches go on from the caret. Without this, F3 after a search of the whole text
        // would cover the entire scope again instead of moving to the next match.
        Estado.SearchFromCaret = true;
    }
}

// The direction comes from the caller and not from the state: F3 goes forward and Shift+F3
// backward, whatever direction was last chosen in the dialog.
void TDadosConfigEditor::DoSearchReplaceText(bool AReplace, bool ABackwards) {
    TSynEdit* Editor = SynEdit();
    if (Editor == nullptr) {
        return;
    }
    const nUtilSynEdit::TEstadoBusca& Estado = nUtilSynEdit::EstadoBusca();
    TSynSearchOptions Opcoes;
    if (AReplace) {
        // Replaces all matches but asks at each one; the answer comes from the OnReplaceText
        // handler set in ConfigurarSynEdit.
        Opcoes += TSynSearchOptions{ssoPrompt, ssoReplace, ssoReplaceAll};
    }
    if (ABackwards) {
        Opcoes.Include(ssoBackwards);
    }
    if (Estado.SearchCaseSensitive) {
        Opcoes.Include(ssoMatchCase);
    }
    // The test is inverted: the state remembers "from the caret", while the editor's option means
    // the entire scope.
    if (!Estado.SearchFromCaret) {
        Opcoes.Include(ssoEntireScope);
    }
    if (Estado.SearchSelectionOnly) {
        Opcoes.Include(ssoSelectedOnly);
    }
    if (Estado.SearchWholeWords) {
        Opcoes.Include(ssoWholeWord);
    }
    // Chosen anew for each search, because the state is shared and may have been changed through
    // another editor.
    if (Estado.SearchRegex) {
        Editor->SetSearchEngine(FSynEditRegexSearch);
    } else {
        Editor->SetSearchEngine(FSynEditSearch);
    }
    // Without a match the selection collapses towards the search direction. For a selection from
    // column 3 to 8 of a line, a backward search leaves the caret at 3 and a forward one at 8.
    if (Editor->SearchReplace(Estado.SearchText, Estado.ReplaceText, Opcoes) == 0) {
        rtl::MessageBeep();
        if (ABackwards) {
            Editor->SetBlockEnd(Editor->BlockBegin());
        } else {
            Editor->SetBlockBegin(Editor->BlockEnd());
        }
        Editor->SetCaretXY(Editor->BlockBegin());
    }
}

// --- the routine -------------------------------------------------------------------------------------------------

namespace nUtilSynEdit {

// Created at the first call and kept until the program ends. The caller gets the object itself, so
// a change is seen by every later search.
TEstadoBusca& EstadoBusca() {
    static TEstadoBusca Estado;
    return Estado;
}

TDadosConfigEditor* DadosConfigEditor(const TSynEdit* Editor) {
    if (Editor == nullptr) {
        return nullptr;
    }
    // The last one made, should the editor have been equipped twice.
    for (int I = Editor->ComponentCount() - 1; I >= 0; --I) {
        if (auto* Dados = dynamic_cast<TDadosConfigEditor*>(Editor->Components(I))) {
            return Dados;
        }
    }
    return nullptr;
}

void ConfigurarSynEdit(TSynEdit* Editor) {
    if (Editor == nullptr) {
        return;
    }
    Editor->Gutter()->SetShowLineNumbers(true);
    Editor->SetTabWidth(2);
    // Options are changed in a copy and assigned back as a whole; those not named here keep the
    // editor's values.
    TSynEditorOptions Opcoes = Editor->Options();
    Opcoes.Include(eoAltSetsColumnMode);
    Opcoes.Exclude(eoGroupUndo);
    Opcoes.Exclude(eoTrimTrailingSpaces);
    Editor->SetOptions(Opcoes);
    // The pointer is not kept: the editor owns the component, and DadosConfigEditor finds it again
    // when a handler needs it.
    new TDadosConfigEditor(Editor);

    // These commands come back through OnProcessUserCommand below. Options and read-only get no
    // key and are reached from the menu alone.
    Editor->Keystrokes()->Add(cmdProcurar, Word('F'), {ssCtrl});
    Editor->Keystrokes()->Add(cmdProcurarProximo, VK_F3, {});
    Editor->Keystrokes()->Add(cmdProcurarAnterior, VK_F3, {ssShift});
    Editor->Keystrokes()->Add(cmdSubstituir, Word('R'), {ssCtrl});

    // The blanks line the keys up in the menu's proportional font.
    static const TItemMenu Itens[] = {
        {cmdProcurar, "Procurar                 (Ctrl+F)"},
        {cmdProcurarProximo, "Procurar Próximo   (F3)"},
        {cmdProcurarAnterior, "Procurar Anterior   (Shift+F3)"},
        {cmdSubstituir, "Substituir                (Ctrl+R)"},
        {0, "-"},
        {cmdSomenteLeitura, "Somente leitura"},
        {0, "-"},
        {cmdOpcoes, "Opcoes"},
    };
    // The menu is owned by the editor and each item by the menu; the click handler climbs this
    // chain to find its editor, so the owners must stay as they are.
    auto* Menu = new TnPopupMenu(Editor);
    for (const TItemMenu& Item : Itens) {
        auto* MenuItem = new TMenuItem(Menu);
        MenuItem->SetCaption(QString::fromUtf8(Item.Caption));
        if (Item.Comando != 0) {
            // The name carries the command number to the click handler, which drops the first two
            // characters: "MP1006" gives 1006. Renaming an item would break its command.
            MenuItem->SetName(QStringLiteral("MP%1").arg(Item.Comando));
            MenuItem->OnClick = [](TObject* Sender) {
                auto* Clicked = static_cast<TMenuItem*>(Sender);
                auto* Popup = dynamic_cast<TPopupMenu*>(Clicked->Owner());
                auto* Dono = Popup != nullptr ? dynamic_cast<TSynEdit*>(Popup->Owner()) : nullptr;
                if (TDadosConfigEditor* Dados = DadosConfigEditor(Dono)) {
                    Dados->ExecutarComando(Clicked->Name().mid(2).toInt());
                }
            };
        }
        if (Item.Comando == cmdSomenteLeitura) {
            // Only a starting value; OnPopup sets the mark from the editor each time the menu
            // opens.
            MenuItem->SetChecked(true);
        }
        Menu->Items()->Add(MenuItem);
    }
    Menu->OnPopup = [Menu](TObject*) {
        auto* Editor = dynamic_cast<TSynEdit*>(Menu->Owner());
        // The literal has to match the name built above from cmdSomenteLeitura. If that number
        // changes, the item is no longer found and its mark stops following the editor.
        if (auto* Item = dynamic_cast<TMenuItem*>(Menu->FindComponent(QStringLiteral("MP1006")));
            Item != nullptr && Editor != nullptr) {
            Item->SetChecked(Editor->ReadOnly());
        }
    };
    Editor->SetPopupMenu(Menu);

    Editor->OnProcessUserCommand = [](TObject* Sender, TSynEditorCommand& Command, QChar&, void*) {
        if (TDadosConfigEditor* Dados = DadosConfigEditor(dynamic_cast<TSynEdit*>(Sender))) {
            Dados->ExecutarComando(Command);
        }
    };
    Editor->OnReplaceText = [](TObject*, const QString& ASearch, const QString&, Integer, Integer,
                               TSynReplaceAction& Action) {
        const TModalResult Resposta =
            rtl::MessageDlg(QStringLiteral("Substituir esta ocorrência de \"%1\"?").arg(ASearch), mtConfirmation,
                       {mbYes, mbNo, mbAll, mbCancel});
        switch (Resposta) {
            case mrYes:
                Action = raReplace;
                break;
            case mrNo:
                Action = raSkip;
                break;
            case mrAll:
                Action = raReplaceAll;
                break;
            // Covers the cancel button and any other way of leaving the question, so replacing
            // goes on only after an explicit answer.
            default:
                Action = raCancel;
                break;
        }
    };
}

}  // namespace nUtilSynEdit
