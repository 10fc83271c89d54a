#pragma once
// The rich edit over a QTextEdit, holding plain text (no formatting is kept or stored), and its
// data-aware form bound to one field.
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
#include "platform/widgets/StdCtrls.h"

class QTextEdit;
class TPopupMenu;

TARNEX_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

class TRichEdit : public TWinControl {
    TARNEX_CLASS(TRichEdit, TWinControl)
public:
    explicit TRichEdit(TComponent* AOwner = nullptr);
    ~TRichEdit() override;

    // The lines of the text ("\n" between lines; a final line break adds no line).
    TStrings* Lines() const { return FLines.get(); }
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
    // A left click on a detected address, after it was selected.
    TEvent<void(TObject* Sender, const QString& Url)> OnLinkClick;

    void KeyPress(QChar& Key) override;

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
    QTextEdit* FEdit;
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
};

// The rich edit bound to a (memo) field. It shows the field through LoadMemo when the record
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
    bool FMemoLoaded = false;
    bool FLoading = false;
};
