#pragma once
// The code editor over QScintilla: TSynEdit, its data-bound TDBSynEdit, the search engines, the
// highlighter of component text and the editor options dialog.
//
//   auto* Editor = new TSynEdit(Form);
//   Editor->SetParent(Form);
//   Editor->Keystrokes()->Add(ecUserFirst, 'F', {ssCtrl});   // Ctrl+F reaches OnProcessUserCommand
//   Editor->SetSearchEngine(&Engine);
//   Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoEntireScope});
//
// Positions: BufferCoord Char and Line count from 1, Char in UTF-16 code units of the line;
// SelStart and SelEnd are offsets into Text(), whose lines are joined by "\n".
// The key map holds the keys added to it; keys that are not in it get QScintilla's own editing.
// Options that act: eoAutoIndent, eoTabsToSpaces, eoTabIndent, eoShowSpecialChars, eoNoCaret,
// eoScrollPastEof; the others are kept (and shown by the options dialog) without effect.
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Graphics.h"

class QsciScintilla;
class QsciLexerCustom;
class TPopupMenu;
class TSynEdit;

TARNEX_ENUM(TSynEditorOption, eoAltSetsColumnMode, eoAutoIndent, eoAutoSizeMaxScrollWidth, eoDisableScrollArrows,
            eoDragDropEditing, eoDropFiles, eoEnhanceHomeKey, eoEnhanceEndKey, eoGroupUndo, eoHalfPageScroll,
            eoHideShowScrollbars, eoKeepCaretX, eoNoCaret, eoNoSelection, eoRightMouseMovesCursor,
            eoScrollByOneLess, eoScrollHintFollows, eoScrollPastEof, eoScrollPastEol, eoShowScrollHint,
            eoShowSpecialChars, eoSmartTabDelete, eoSmartTabs, eoSpecialLineDefaultFg, eoTabIndent,
            eoTabsToSpaces, eoTrimTrailingSpaces)
using TSynEditorOptions = TSet<TSynEditorOption>;
inline constexpr TSynEditorOptions SYNEDIT_DEFAULT_OPTIONS{
    eoAutoIndent, eoDragDropEditing, eoEnhanceEndKey, eoScrollPastEol, eoShowScrollHint,
    eoSmartTabs,  eoTabsToSpaces,    eoSmartTabDelete, eoGroupUndo,    eoKeepCaretX};

TARNEX_ENUM(TSynSearchOption, ssoMatchCase, ssoWholeWord, ssoBackwards, ssoEntireScope, ssoSelectedOnly, ssoReplace,
            ssoReplaceAll, ssoPrompt)
using TSynSearchOptions = TSet<TSynSearchOption>;

TARNEX_ENUM(TSynReplaceAction, raCancel, raSkip, raReplace, raReplaceAll)

// What changed in the editor's state, for OnStatusChange.
TARNEX_ENUM(TSynStatusChange, scAll, scCaretX, scCaretY, scInsertMode, scModified, scReadOnly)
using TSynStatusChanges = TSet<TSynStatusChange>;

// Editor commands; user commands start at ecUserFirst.
using TSynEditorCommand = Integer;
inline constexpr TSynEditorCommand ecNone = 0;
inline constexpr TSynEditorCommand ecUserFirst = 1001;

struct TBufferCoord {
    Integer Char = 1;
    Integer Line = 1;
    friend bool operator==(const TBufferCoord&, const TBufferCoord&) = default;
};

// A search text that the engine cannot use (an invalid regular expression): its message.
TARNEX_DECLARE_EXCEPTION(ESynSearchError, Exception)

using TProcessCommandEvent =
    TEvent<void(TObject* Sender, TSynEditorCommand& Command, QChar& AChar, void* Data)>;
using TStatusChangeEvent = TEvent<void(TObject* Sender, TSynStatusChanges Changes)>;
using TReplaceTextEvent = TEvent<void(TObject* Sender, const QString& ASearch, const QString& AReplace,
                                      Integer Line, Integer Column, TSynReplaceAction& Action)>;

// One key of the key map.
struct TSynEditKeyStroke {
    Word Key = 0;
    TShiftState Shift;
    TSynEditorCommand Command = ecNone;
};

class TSynEditKeyStrokes {
public:
    // A key already in the map gets the new command.
    void Add(TSynEditorCommand Command, Word Key, TShiftState Shift);
    // Index of the key; -1 when not in the map.
    int FindKeycode(Word Key, TShiftState Shift) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    const TSynEditKeyStroke& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TSynEditKeyStroke> FItems;
};

// A search engine: finds the matches of a pattern in a text (offsets in UTF-16 code units).
class TSynEditSearchCustom : public TComponent {
    TARNEX_CLASS(TSynEditSearchCustom, TComponent)
public:
    struct TMatch {
        Integer Start = 0;
        Integer Length = 0;
    };
    explicit TSynEditSearchCustom(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // ESynSearchError when the pattern cannot be used.
    virtual void SetPattern(const QString& Pattern, TSynSearchOptions Options) = 0;
    // The matches lying within [From, To) of Text, in order, not overlapping, none empty.
    // Whole words keeps only those with no word character on either side.
    virtual std::vector<TMatch> FindAll(const QString& Text, Integer From, Integer To) const = 0;
    // The text that replaces the match at Start of Text.
    virtual QString Replacement(const QString& Text, const TMatch& Match, const QString& Replace) const;

protected:
    static bool IsWordChar(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }
    static bool WholeWordAt(const QString& Text, Integer Start, Integer Length);
};

// Plain text, with or without regard to case.
class TSynEditSearch : public TSynEditSearchCustom {
    TARNEX_CLASS(TSynEditSearch, TSynEditSearchCustom)
public:
    explicit TSynEditSearch(TComponent* AOwner = nullptr) : TSynEditSearchCustom(AOwner) {}
    void SetPattern(const QString& Pattern, TSynSearchOptions Options) override;
    std::vector<TMatch> FindAll(const QString& Text, Integer From, Integer To) const override;

private:
    QString FPattern;
    TSynSearchOptions FOptions;
};

// Regular expressions (QRegularExpression: "^" and "$" match at line ends); the replace text
// may name groups as $0 .. $9.
class TSynEditRegexSearch : public TSynEditSearchCustom {
    TARNEX_CLASS(TSynEditRegexSearch, TSynEditSearchCustom)
public:
    explicit TSynEditRegexSearch(TComponent* AOwner = nullptr);
    ~TSynEditRegexSearch() override;
    // ESynSearchError with the expression's error message when it does not compile.
    void SetPattern(const QString& Pattern, TSynSearchOptions Options) override;
    std::vector<TMatch> FindAll(const QString& Text, Integer From, Integer To) const override;
    QString Replacement(const QString& Text, const TMatch& Match, const QString& Replace) const override;

private:
    struct TData;
    std::unique_ptr<TData> FData;
    TSynSearchOptions FOptions;
};

// A highlighter's look for one kind of token.
class TSynHighlighterAttributes {
public:
    TSynHighlighterAttributes(QString AName, TColor AForeground, TFontStyles AStyle = {})
        : FName(std::move(AName)), FForeground(AForeground), FStyle(AStyle) {}
    const QString& Name() const { return FName; }
    TColor Foreground() const { return FForeground; }
    void SetForeground(TColor Value) { FForeground = Value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value) { FStyle = Value; }

private:
    QString FName;
    TColor FForeground;
    TFontStyles FStyle;
};

// A highlighter: tokens styled by a QsciLexerCustom. An editor shows it through SetHighlighter.
class TSynCustomHighlighter : public TComponent {
    TARNEX_CLASS(TSynCustomHighlighter, TComponent)
public:
    explicit TSynCustomHighlighter(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // The attributes in style order (style 0 is the first).
    virtual int AttributeCount() const = 0;
    virtual TSynHighlighterAttributes* Attribute(int Style) const = 0;
    // The default file filter ("Delphi/C++ Builder Form Files (*.dfm)|*.dfm").
    virtual QString DefaultFilter() const = 0;
    // Styles Bytes (UTF-8, the whole document) from byte Start (a line start) to End, starting in
    // State (what the previous line left open); returns the styles and the state at each line end.
    struct TStyled {
        std::vector<unsigned char> Styles;
        std::vector<int> LineEndStates;
    };
    virtual TStyled StyleBytes(const QByteArray& Bytes, int Start, int End, int State) const = 0;
};

// Component text (form files): comments, keys (object, inherited, inline, item, end), numbers,
// strings ('...' and #nn), symbols; by default navy, blue, green, red and fuchsia.
class TSynDfmSyn : public TSynCustomHighlighter {
    TARNEX_CLASS(TSynDfmSyn, TSynCustomHighlighter)
public:
    enum TToken { tkIdentifier, tkComment, tkKey, tkNumber, tkString, tkSymbol, tkSpace };
    explicit TSynDfmSyn(TComponent* AOwner = nullptr);
    ~TSynDfmSyn() override;
    int AttributeCount() const override { return static_cast<int>(FAttributes.size()); }
    TSynHighlighterAttributes* Attribute(int Style) const override;
    QString DefaultFilter() const override;
    TStyled StyleBytes(const QByteArray& Bytes, int Start, int End, int State) const override;
    TSynHighlighterAttributes* CommentAttri() const { return Attribute(tkComment); }
    TSynHighlighterAttributes* KeyAttri() const { return Attribute(tkKey); }
    TSynHighlighterAttributes* NumberAttri() const { return Attribute(tkNumber); }
    TSynHighlighterAttributes* StringAttri() const { return Attribute(tkString); }
    TSynHighlighterAttributes* SymbolAttri() const { return Attribute(tkSymbol); }

private:
    std::vector<std::unique_ptr<TSynHighlighterAttributes>> FAttributes;
};

// Pascal sources: comments, directives ("{$ }"), keys, numbers (floats and "$" hex apart), strings
// ('...' and #nn), symbols and asm blocks; by default navy, green, blue, green, red, fuchsia and
// teal bold.
class TSynPasSyn : public TSynCustomHighlighter {
    TARNEX_CLASS(TSynPasSyn, TSynCustomHighlighter)
public:
    enum TToken { tkIdentifier, tkComment, tkDirective, tkKey, tkNumber, tkFloat, tkHex, tkString, tkSymbol,
                  tkSpace, tkAsm };
    explicit TSynPasSyn(TComponent* AOwner = nullptr);
    ~TSynPasSyn() override;
    int AttributeCount() const override { return static_cast<int>(FAttributes.size()); }
    TSynHighlighterAttributes* Attribute(int Style) const override;
    QString DefaultFilter() const override;
    TStyled StyleBytes(const QByteArray& Bytes, int Start, int End, int State) const override;

private:
    std::vector<std::unique_ptr<TSynHighlighterAttributes>> FAttributes;
};

// The editor's gutter: a margin with the line numbers.
// Standard SQL: comments ("--" to the line end, "/* */" over lines), data types, key words, table
// names (TableNames, ignoring case), numbers, strings ('...', a doubled quote inside), symbols and
// variables (":name", "@name"); by default navy, lime, blue, blue, green, red, fuchsia and maroon.
class TSynSQLSyn : public TSynCustomHighlighter {
    TARNEX_CLASS(TSynSQLSyn, TSynCustomHighlighter)
public:
    enum TToken {
        tkIdentifier, tkComment, tkDatatype, tkKey, tkNumber, tkString, tkSymbol, tkTableName, tkVariable, tkSpace
    };
    explicit TSynSQLSyn(TComponent* AOwner = nullptr);
    ~TSynSQLSyn() override;
    int AttributeCount() const override { return static_cast<int>(FAttributes.size()); }
    TSynHighlighterAttributes* Attribute(int Style) const override;
    QString DefaultFilter() const override;
    TStyled StyleBytes(const QByteArray& Bytes, int Start, int End, int State) const override;
    TSynHighlighterAttributes* CommentAttri() const { return Attribute(tkComment); }
    TSynHighlighterAttributes* DataTypeAttri() const { return Attribute(tkDatatype); }
    TSynHighlighterAttributes* KeyAttri() const { return Attribute(tkKey); }
    TSynHighlighterAttributes* NumberAttri() const { return Attribute(tkNumber); }
    TSynHighlighterAttributes* StringAttri() const { return Attribute(tkString); }
    TSynHighlighterAttributes* SymbolAttri() const { return Attribute(tkSymbol); }
    TSynHighlighterAttributes* TableNameAttri() const { return Attribute(tkTableName); }
    TSynHighlighterAttributes* VariableAttri() const { return Attribute(tkVariable); }
    // Upper-case names styled as table names.
    QStringList TableNames;

private:
    std::vector<std::unique_ptr<TSynHighlighterAttributes>> FAttributes;
};

class TSynGutter {
public:
    explicit TSynGutter(TSynEdit& Editor) : FEditor(Editor) {}
    bool ShowLineNumbers() const { return FShowLineNumbers; }
    void SetShowLineNumbers(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Width of the line-number margin in pixels (0 when hidden).
    Integer Width() const;

private:
    friend class TSynEdit;
    void Apply();
    TSynEdit& FEditor;
    bool FShowLineNumbers = false;
    bool FVisible = true;
};

// What the options dialog edits, copied from and to an editor.
class TSynEditorOptionsContainer : public TComponent {
    TARNEX_CLASS(TSynEditorOptionsContainer, TComponent)
public:
    explicit TSynEditorOptionsContainer(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    void AssignFrom(const TSynEdit& Editor);
    void AssignTo(TSynEdit& Editor) const;

    TSynEditorOptions Options;
    Integer TabWidth = 8;
    Integer RightEdge = 80;
    Integer ExtraLineSpacing = 0;
    bool GutterVisible = true;
    bool ShowLineNumbers = false;
    bool ReadOnly = false;
    bool WantTabs = true;
};

// Edits a container in a modal dialog (form name "fmEditorOptionsDialog").
class TSynEditOptionsDialog : public TComponent {
    TARNEX_CLASS(TSynEditOptionsDialog, TComponent)
public:
    explicit TSynEditOptionsDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // True when confirmed with OK: Container then holds the choices; otherwise it is unchanged.
    bool Execute(TSynEditorOptionsContainer& Container);
};

class TSynEdit : public TWinControl {
    TARNEX_CLASS(TSynEdit, TWinControl)
public:
    explicit TSynEdit(TComponent* AOwner = nullptr);
    ~TSynEdit() override;

    TStrings* Lines() const { return FLines.get(); }
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value);
    bool Modified() const;
    void SetModified(bool Value);
    // Typing inserts (true) or overwrites; the Insert key switches it.
    bool InsertMode() const;
    void SetInsertMode(bool Value);
    TSynEditorOptions Options() const { return FOptions; }
    void SetOptions(TSynEditorOptions Value);
    Integer TabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer Value);
    Integer RightEdge() const { return FRightEdge; }
    void SetRightEdge(Integer Value);
    Integer ExtraLineSpacing() const { return FExtraLineSpacing; }
    void SetExtraLineSpacing(Integer Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WantsKey(Word Key) const override;
    TSynGutter* Gutter() const { return FGutter.get(); }
    TSynEditKeyStrokes* Keystrokes() const { return FKeystrokes.get(); }

    // Shown on a right click or the menu key, after its OnPopup.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    TSynCustomHighlighter* Highlighter() const { return FHighlighter; }
    void SetHighlighter(TSynCustomHighlighter* Value);
    TSynEditSearchCustom* SearchEngine() const { return FSearchEngine; }
    void SetSearchEngine(TSynEditSearchCustom* Value);

    // Caret and selection.
    TBufferCoord CaretXY() const;
    void SetCaretXY(TBufferCoord Value);
    TBufferCoord BlockBegin() const;
    TBufferCoord BlockEnd() const;
    void SetBlockBegin(TBufferCoord Value);
    void SetBlockEnd(TBufferCoord Value);
    bool SelAvail() const;
    QString SelText() const;
    void SetSelText(const QString& Value);
    Integer SelStart() const;
    Integer SelEnd() const;
    // Selects [Start, End) of Text() with the caret at CaretAtStart ? Start : End.
    void SetSelection(Integer Start, Integer End, bool CaretAtStart = false);
    void SelectAll();
    void ClearAll() { SetText(QString()); }
    // The word (letters, digits, "_") at or just before the caret; "" when none.
    QString WordAtCursor() const;
    QString LineText() const;

    // Runs Command as the key map would: a user command goes to OnProcessUserCommand.
    virtual void CommandProcessor(TSynEditorCommand Command, QChar AChar = QChar(), void* Data = nullptr);

    // Searches (and replaces) ASearch with the search engine (a plain one of its own when none
    // is set): the number of matches found (replaced, when replacing). Forwards from the caret
    // (the selection's end), backwards from the selection's start, or over the whole scope with
    // ssoEntireScope; ssoSelectedOnly limits the scope to the selection. A match found becomes
    // the selection (caret at its end, at its start backwards). Replacing: without
    // ssoReplaceAll the first match only; with ssoPrompt OnReplaceText decides each (replaced
    // when there is no handler); all replacements are one undo step. ESynSearchError from the
    // engine before anything changes.
    Integer SearchReplace(const QString& ASearch, const QString& AReplace, TSynSearchOptions AOptions);

    QsciScintilla* Scintilla() const { return FSci; }

    TNotifyEvent OnChange;
    // The caret moved (scCaretX, scCaretY), the modified state, the insert mode or the read-only
    // state changed.
    TStatusChangeEvent OnStatusChange;
    TProcessCommandEvent OnProcessUserCommand;
    TReplaceTextEvent OnReplaceText;

    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;
    void FontChanged() override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Whether the document is read-only now (TDBSynEdit adds the data link's state).
    virtual bool DocumentReadOnly() const { return FReadOnly; }
    void ApplyReadOnly();
    // The user tried to change a read-only document; true when it may be changed now.
    virtual bool ModifyAttempt() { return false; }
    virtual void DoChange();

private:
    friend class TSynGutter;
    class TLexer;
    Integer PositionOfIndex(Integer Index) const;
    Integer IndexOfPosition(Integer Position) const;
    Integer PositionOfCoord(TBufferCoord Value) const;
    TBufferCoord CoordOfPosition(Integer Position) const;
    void ApplyOptions();
    void ApplyFont();
    void StatusChanged(TSynStatusChanges Changes);
    void CaretChanged();

    QsciScintilla* FSci;
    std::unique_ptr<TStrings> FLines;
    std::unique_ptr<TSynGutter> FGutter;
    std::unique_ptr<TSynEditKeyStrokes> FKeystrokes;
    std::unique_ptr<TLexer> FLexer;
    std::unique_ptr<TSynEditSearch> FDefaultEngine;
    TPopupMenu* FPopupMenu = nullptr;
    TSynCustomHighlighter* FHighlighter = nullptr;
    TSynEditSearchCustom* FSearchEngine = nullptr;
    TSynEditorOptions FOptions = SYNEDIT_DEFAULT_OPTIONS;
    Integer FTabWidth = 8;
    Integer FRightEdge = 80;
    Integer FExtraLineSpacing = 0;
    bool FReadOnly = false;
    bool FWordWrap = false;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TBufferCoord FLastCaret;
    bool FLastInsertMode = true;
};

// The editor bound to a (memo) field: it shows the field's text; a change by the user puts the
// dataset into edit (refused while the field cannot be changed) and the text is written to the
// field when the record is posted.
class TDBSynEdit : public TSynEdit {
    TARNEX_CLASS(TDBSynEdit, TSynEdit)
public:
    explicit TDBSynEdit(TComponent* AOwner = nullptr);
    ~TDBSynEdit() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }
    TField* Field() const { return FDataLink->Field(); }
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    // Shows the field's text again.
    void Refresh();

protected:
    bool DocumentReadOnly() const override;
    bool ModifyAttempt() override;
    void DoChange() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void LoadField();
    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FLoading = false;
};
