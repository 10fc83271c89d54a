#pragma once
// nUtilSynEdit: every code editor equipped alike.
//
//   nUtilSynEdit::ConfigurarSynEdit(SynEditSQL);
//
// gives the editor line numbers, a tab width of 2, the keys Ctrl+F (find), F3 (find next),
// Shift+F3 (find previous) and Ctrl+R (replace), and a popup menu with those commands, the
// read-only switch and the editor options. What was last searched (texts, histories, options) is
// shared by every editor of the process.
#include <QString>

#include "platform/widgets/Forms.h"
#include "platform/widgets/SynEdit.h"

class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioButton;
class TButton;
class TPopupMenu;

// The search dialog (form "TextSearchDialog", captioned "Procurar texto").
class TTextSearchDialog : public TForm {
    TARNEX_CLASS(TTextSearchDialog, TForm)
public:
    explicit TTextSearchDialog(TComponent* AOwner = nullptr);

    bool SearchBackwards() const;
    void SetSearchBackwards(bool Value);
    bool SearchCaseSensitive() const;
    void SetSearchCaseSensitive(bool Value);
    bool SearchFromCursor() const;
    void SetSearchFromCursor(bool Value);
    bool SearchInSelectionOnly() const;
    void SetSearchInSelectionOnly(bool Value);
    bool SearchWholeWords() const;
    void SetSearchWholeWords(bool Value);
    bool SearchRegularExpression() const;
    void SetSearchRegularExpression(bool Value);
    QString SearchText() const;
    void SetSearchText(const QString& Value);
    // The first 10 entries of the list, one a line; setting fills the list, one entry a line.
    QString SearchTextHistory() const;
    void SetSearchTextHistory(const QString& Value);

    TComboBox* cbSearchText;
    TCheckBox* cbSearchCaseSensitive;
    TCheckBox* cbSearchWholeWords;
    TCheckBox* cbSearchFromCursor;
    TCheckBox* cbSearchSelectedOnly;
    TCheckBox* cbRegularExpression;
    TRadioButton* rbSearchForward;
    TRadioButton* rbSearchBackward;
    TButton* btnOK;
    TButton* btnCancel;

protected:
    // Height of the rows between the search text and the options (the replace text's room).
    TTextSearchDialog(TComponent* AOwner, Integer ExtraRows);
    TLabel* lblSearchStr;
    TGroupBox* gbSearchOptions;
    TGroupBox* rgSearchDirection;
    // Confirmed: the typed texts go to the top of their lists.
    virtual void KeepTypedTexts();

private:
    void Build(Integer Extra);
};

// The replace dialog (form "TextReplaceDialog", captioned "Replace text").
class TTextReplaceDialog : public TTextSearchDialog {
    TARNEX_CLASS(TTextReplaceDialog, TTextSearchDialog)
public:
    explicit TTextReplaceDialog(TComponent* AOwner = nullptr);
    QString ReplaceText() const;
    void SetReplaceText(const QString& Value);
    QString ReplaceTextHistory() const;
    void SetReplaceTextHistory(const QString& Value);

    TComboBox* cbReplaceText;

protected:
    void KeepTypedTexts() override;

private:
    TLabel* lblReplaceStr;
};

// One per equipped editor, owned by it: the search engines, the options dialog and the commands.
class TDadosConfigEditor : public TComponent {
    TARNEX_CLASS(TDadosConfigEditor, TComponent)
public:
    explicit TDadosConfigEditor(TComponent* AOwner = nullptr);

    // The editor that owns it (nullptr when its owner is no editor).
    TSynEdit* SynEdit() const;
    TSynEditSearch* SynEditSearch() const { return FSynEditSearch; }
    TSynEditRegexSearch* SynEditRegexSearch() const { return FSynEditRegexSearch; }
    TSynEditOptionsDialog* SynEditOptionsDialog() const { return FSynEditOptionsDialog; }

    // 1001 search dialog, 1002 search forwards, 1003 backwards, 1004 replace dialog, 1005 the
    // options dialog over a copy of the editor's options, 1006 read-only switch; others nothing.
    void ExecutarComando(Integer Comando);
    // Fills the dialog from the shared state and, confirmed, stores it back and searches.
    void ShowSearchReplaceDialog(bool AReplace);
    // Searches the shared text (replacing with the shared replace text); nothing found: a beep
    // and the selection collapsed (to its start backwards, else to its end).
    void DoSearchReplaceText(bool AReplace, bool ABackwards);

private:
    TSynEditSearch* FSynEditSearch;
    TSynEditRegexSearch* FSynEditRegexSearch;
    TSynEditOptionsDialog* FSynEditOptionsDialog;
};

namespace nUtilSynEdit {

inline constexpr Integer cmdProcurar = 1001;
inline constexpr Integer cmdProcurarProximo = 1002;
inline constexpr Integer cmdProcurarAnterior = 1003;
inline constexpr Integer cmdSubstituir = 1004;
inline constexpr Integer cmdOpcoes = 1005;
inline constexpr Integer cmdSomenteLeitura = 1006;

// What was last confirmed in a search or replace dialog, for every editor of the process.
struct TEstadoBusca {
    bool SearchBackwards = false;
    bool SearchCaseSensitive = false;
    bool SearchFromCaret = false;
    bool SearchSelectionOnly = false;
    bool SearchWholeWords = false;
    bool SearchRegex = false;
    bool SearchTextAtCaret = true;
    QString SearchText;
    QString SearchTextHistory;
    QString ReplaceText;
    QString ReplaceTextHistory;
};

// The process's search state (UI thread only).
TEstadoBusca& EstadoBusca();

// Equips Editor: line numbers, tab width 2, options with eoAltSetsColumnMode and without
// eoGroupUndo and eoTrimTrailingSpaces, a TDadosConfigEditor, the keys, the popup menu
// (a TnPopupMenu) and the user-command event.
void ConfigurarSynEdit(TSynEdit* Editor);

// The editor's configuration component; nullptr when it was not equipped.
TDadosConfigEditor* DadosConfigEditor(const TSynEdit* Editor);

}  // namespace nUtilSynEdit
