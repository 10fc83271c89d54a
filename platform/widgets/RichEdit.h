#pragma once
// The rich edit over a QTextEdit and its data-aware form bound to one field. PlainText (the
// default) keeps no formatting; with it off the control is a small word processor: a text given
// with "{\rtf" is read through rtl::RtfToDocument (a text the reader refuses shows as plain
// text), RtfText writes it through rtl::DocumentToRtf, and the character and paragraph
// attributes below change the text.
//
//   auto* Nota = new TRichEdit(Form);
//   Nota->SetParent(Form);
//   Nota->SetAutoUrlDetect(true);
//   Nota->OnLinkClick = [](TObject*, const QString& Url) { ... };
//
// With AutoUrlDetect the web addresses of the text (http:, https:, ftp:, mailto:, file:, "www.")
// are found again after every change and shown underlined; a left click on one selects it and
// reports its text through OnLinkClick. The text itself is never changed by the detection.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/StdCtrls.h"

class QImage;
class QMimeData;
class QTextEdit;
class QTextCharFormat;
class TFont;
class TPopupMenu;
class TRichEdit;

TARNEX_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
TARNEX_ENUM(TAttributeType, atSelected, atWord, atDefaultText)
TARNEX_ENUM(TSubscriptStyle, sstNone, sstSubscript, sstSuperscript)
TARNEX_ENUM(TParaAlignment, paLeftJustify, paRightJustify, paCenter, paJustify)
TARNEX_ENUM(TNumberingStyle, nsNone, nsBullet)
TARNEX_ENUM(TLineSpacingRule, lsSingle, lsOneAndHalf, lsDouble, lsSpecifiedOrMore, lsSpecified, lsMultiple)
TARNEX_ENUM(TTabAlignment, taOrdinaryTab, taCenterTab, taRightTab, taDecimalTab, taVerticalTab)
TARNEX_ENUM(TTabLeader, tlNone, tlDotted, tlDashed, tlUnderlined, tlThick, tlDouble)
// The kind of an undo step, as the frames name them.
TARNEX_ENUM(TUndoName, unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste)
TARNEX_ENUM(TRichStreamMode, smSelection, smPlainRtf, smNoObjects, smUnicode)
using TRichStreamModes = TSet<TRichStreamMode>;
TARNEX_ENUM(TSearchType, stWholeWord, stMatchCase)
using TSearchTypes = TSet<TSearchType>;

namespace rtl {
// The rich-edit library version the frames ask for (script buttons from 2, justify from 3).
inline constexpr Integer RichEditVersion = 4;
// File filters of the rich edit's open and save dialogs.
inline constexpr const char* RichEditFilter = "Rich Text (*.rtf)|*.rtf|Texto (*.txt)|*.txt";
}  // namespace rtl

// Character attributes of the selection (atSelected), of the word at the caret when nothing is
// selected (atWord; the selection otherwise), or of text typed without formatting of its own
// (atDefaultText). Reading gives the attributes at the start of the range; an empty range reads
// and sets what the caret types next.
class TTextAttributes {
public:
    TTextAttributes(TRichEdit* Edit, TAttributeType Type) : FEdit(Edit), FType(Type) {}
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    QString Name() const;
    void SetName(const QString& Value);
    // Points; 0 or less is ignored.
    Integer Size() const;
    void SetSize(Integer Value);
    TColor Color() const;
    void SetColor(TColor Value);
    // clNone: no background.
    TColor BackColor() const;
    void SetBackColor(TColor Value);
    TSubscriptStyle SubscriptStyle() const;
    void SetSubscriptStyle(TSubscriptStyle Value);
    // Name, size, style and colour of Font.
    void Assign(const TFont& Font);

private:
    QTextCharFormat Format() const;
    void Merge(const QTextCharFormat& Format);
    TRichEdit* FEdit;
    TAttributeType FType;
};

// Paragraph attributes of the paragraphs the selection touches (read from the first). Lengths
// in points (4/3 pixel each): FirstIndent is where the first line starts, LeftIndent where the
// other lines start, from the first line's start; indents are kept within 22 inches either
// way, at most 64 tab stops. Line spacing: points for lsSpecifiedOrMore and lsSpecified,
// percent for lsMultiple, nothing for the other rules.
class TParaAttributes {
public:
    static constexpr Integer MaxTabStops = 64;
    static constexpr Integer MaxIndent = 22 * 72;
    explicit TParaAttributes(TRichEdit* Edit) : FEdit(Edit) {}
    TParaAlignment Alignment() const;
    void SetAlignment(TParaAlignment Value);
    Integer FirstIndent() const;
    void SetFirstIndent(Integer Value);
    Integer LeftIndent() const;
    void SetLeftIndent(Integer Value);
    Integer RightIndent() const;
    void SetRightIndent(Integer Value);
    TNumberingStyle Numbering() const;
    void SetNumbering(TNumberingStyle Value);
    Integer SpaceBefore() const;
    void SetSpaceBefore(Integer Value);
    Integer SpaceAfter() const;
    void SetSpaceAfter(Integer Value);
    TLineSpacingRule LineSpacingRule() const;
    Integer LineSpacing() const;
    void SetLineSpacing(TLineSpacingRule Rule, Integer Value);
    Integer TabCount() const;
    // Cuts the stops or adds stops at 0; ERangeError past MaxTabStops.
    void SetTabCount(Integer Value);
    Integer Tab(Integer Index) const;
    void SetTab(Integer Index, Integer Value);
    TTabAlignment TabAlignment(Integer Index) const;
    void SetTabAlignment(Integer Index, TTabAlignment Value);
    TTabLeader TabLeader(Integer Index) const;
    void SetTabLeader(Integer Index, TTabLeader Value);

private:
    struct TStop {
        Integer Position;
        TTabAlignment Alignment;
        TTabLeader Leader;
    };
    std::vector<TStop> Stops() const;
    template <typename T>
    T Campo(Integer Index, T TStop::*Membro) const;
    template <typename T>
    void SetCampo(Integer Index, T TStop::*Membro, T Value);
    void SetStops(const std::vector<TStop>& Value);
    TRichEdit* FEdit;
};

class TRichEdit : public TWinControl {
    TARNEX_CLASS(TRichEdit, TWinControl)
public:
    explicit TRichEdit(TComponent* AOwner = nullptr);
    ~TRichEdit() override;

    // The lines of the text ("\n" between lines; a final line break adds no line).
    TStrings* Lines() const { return FLines.get(); }
    // The length of Text (a line break counts one), without making the text.
    Integer TextLength() const;
    // Selection in characters of Text (line breaks count one).
    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    void SetSelLength(Integer Value);
    QString SelText() const;
    // Replaces the selection (inserts at the caret); MaxLength cuts what does not fit.
    virtual void SetSelText(const QString& Value);
    void SelectAll();
    void Clear() { SetText(QString()); }
    // 0: no limit; a typed or pasted text is cut there.
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    // Set by every change of the text; cleared by SetText and by the caller.
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The selection stays shown while the control has no focus when off (default on: hidden).
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // Enter makes a new line (default true).
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    // Tab is typed rather than moving the focus (default false).
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WantsKey(Word Key) const override;
    bool CanUndo() const;
    void Undo();
    bool CanRedo() const;
    void Redo();
    // The kind of the step Undo and Redo would take back or do again.
    TUndoName UndoName() const;
    TUndoName RedoName() const;
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    bool CanPaste() const;
    // With it on, cut, copy, paste and their keys use the interaction service's clipboard
    // (rtl::Interaction()) instead of Qt's own (default off).
    bool ServiceClipboard() const { return FServiceClipboard; }
    void SetServiceClipboard(bool Value) { FServiceClipboard = Value; }
    // The selection's forms: its text, in RTF mode its RTF, and a picture selected alone.
    TClipboardContent SelectionContent() const;
    // Whether PasteContent would put something in.
    bool CanPasteContent(const TClipboardContent& Content) const;
    // Pastes as from the clipboard (an undo step of kind unPaste): in RTF mode the RTF, else a
    // picture without text, else the text; plain mode the text only.
    void PasteContent(const TClipboardContent& Content);

    // ---- Rich text ----
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }
    TTextAttributes* SelAttributes() { return &FSelAttributes; }
    TTextAttributes* WordAttributes() { return &FWordAttributes; }
    TTextAttributes* DefAttributes() { return &FDefAttributes; }
    TParaAttributes* Paragraph() { return &FParagraph; }
    // smSelection: RtfText, SaveToFile and the stream write the selection alone.
    TRichStreamModes StreamMode() const { return FStreamMode; }
    void SetStreamMode(TRichStreamModes Value) { FStreamMode = Value; }
    // The text (or with smSelection the selection) as RTF.
    QByteArray RtfText() const;
    // Replaces the text with an RTF text; ERtfError when the reader refuses it (text unchanged).
    void SetRtfText(const QByteArray& Rtf);
    // RTF when the file starts with "{\rtf", else its text (UTF-8, or Windows-1252 when not
    // UTF-8); EFOpenError, ERtfError.
    void LoadFromFile(const QString& FileName);
    // A ".txt" name gets the plain text (UTF-8), any other RTF; EFCreateError.
    void SaveToFile(const QString& FileName) const;
    // Puts a picture in at the caret (replacing the selection), shown at most 22 inches each way;
    // EInvalidGraphic over rtl::RtfMaxPicturePixels.
    void InsertPicture(const QImage& Picture);
    // The picture of a file (any format Qt reads: BMP, JPEG, PNG, GIF...), its size checked before
    // it is decoded; EFOpenError, EInvalidGraphic.
    void InsertPictureFile(const QString& FileName);
    // Prints the text on the current printer (rtl::Printer()) as a job named Caption, on pages of
    // the printer's sheet with half-inch margins; EPrinter when the printer refuses (the job is
    // then abandoned).
    void Print(const QString& Caption);
    // Position of Text in [StartPos, StartPos + Length) of the plain text; -1 when absent.
    Integer FindText(const QString& Text, Integer StartPos, Integer Length, TSearchTypes Options) const;
    // Searches from the selection's end and selects the match; false (OnTextNotFound) when none.
    bool Find(const QString& Text, TSearchTypes Options = {});
    // The last Find again, from the selection's end.
    bool FindNext();

    // ---- Links ----
    bool AutoUrlDetect() const { return FAutoUrlDetect; }
    void SetAutoUrlDetect(bool Value);
    struct TLink {
        Integer Start;
        Integer Length;
    };
    // The addresses found in the text, in text order (empty while AutoUrlDetect is off).
    const std::vector<TLink>& Links() const { return FLinks; }
    // The link at character position Pos; nullptr when none.
    const TLink* LinkAt(Integer Pos) const;

    // Shown on a right click instead of the edit's own menu; nullptr: the edit's own.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    QTextEdit* TextEdit() const { return FEdit; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;
    TEvent<void(TObject* Sender, const QString& FindText)> OnTextNotFound;
    // A left click on a detected address, after it was selected.
    TEvent<void(TObject* Sender, const QString& Url)> OnLinkClick;

    void KeyPress(QChar& Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // A left press on a detected address selects it and reports it (the caret does not move).
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    // After every change of the text (user or code): Modified, the links, then OnChange.
    virtual void Change();
    // The room MaxLength leaves for replacing the selection; -1 without a limit.
    Integer Espaco() const;

private:
    class TRichLines;
    void DetectarLinks();
    bool ClicarLink(const QPoint& Ponto);
    void MostrarLinks();
    void Separar();
    // A paste or drop of RTF or a picture in RTF mode; false: taken as text.
    bool ColarRico(const QMimeData* Dados);
    friend class TTextAttributes;
    friend class TParaAttributes;
    QTextEdit* FEdit;
    TTextAttributes FSelAttributes{this, atSelected};
    TTextAttributes FWordAttributes{this, atWord};
    TTextAttributes FDefAttributes{this, atDefaultText};
    TParaAttributes FParagraph{this};
    TRichStreamModes FStreamMode;
    std::vector<TUndoName> FUndoKinds;
    size_t FUndoPos = 0;
    TUndoName FNextKind = unTyping;
    QString FFindText;
    TSearchTypes FFindOptions;
    bool FPlainText = true;
    std::unique_ptr<TStrings> FLines;
    std::vector<TLink> FLinks;
    TPopupMenu* FPopupMenu = nullptr;
    Integer FMaxLength = 0;
    TScrollStyle FScrollBars = ssNone;
    bool FModified = false;
    bool FWordWrap = true;
    bool FHideSelection = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FAutoUrlDetect = false;
    bool FSettingText = false;
    bool FServiceClipboard = false;
    std::pair<int, int> FSelecaoAvisada{0, 0};
};

// The rich edit bound to a (memo) field. Without PlainText the field holds RTF: read through
// the engine (a text that is not RTF, or one it refuses, shows as plain text and is written back
// only when edited) and written as the whole document's RTF. It shows the field through LoadMemo when the record
// changes; typing, pasting or SetSelText first put the dataset into edit (refused while the field
// cannot be changed), and the data link's update writes the text back before posting.
class TDBRichEdit : public TRichEdit {
    TARNEX_CLASS(TDBRichEdit, TRichEdit)
public:
    explicit TDBRichEdit(TComponent* AOwner = nullptr);
    ~TDBRichEdit() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value);
    TField* Field() const { return FDataLink->Field(); }
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    // The link's read-only flag (the control itself is read-only unless editing).
    bool LinkReadOnly() const { return FDataLink->ReadOnly(); }
    void SetLinkReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
    // Whether the field's text is in the control (set by LoadMemo, cleared by a new record).
    bool MemoLoaded() const { return FMemoLoaded; }

    // Reads the field into the control: a blob field its lines, any other its text.
    virtual void LoadMemo();
    // Read-only unless the link is editing and the text is loaded.
    void UpdateReadOnly();
    void SetSelText(const QString& Value) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoExit() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;
    void SetMemoLoaded(bool Value) { FMemoLoaded = Value; }
    // Puts the text into the control without marking the record.
    void CarregarTexto(const QString& Value);
    // The update routine; writes the control's text to the field (the default: a blob field
    // its lines, another its text).
    virtual void UpdateData();
    std::unique_ptr<TFieldDataLink> FDataLink;

private:
    void DataChange();
    QString FCarregado;
    bool FAlterado = false;
    bool FMemoLoaded = false;
    bool FLoading = false;
};
