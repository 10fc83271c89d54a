#pragma once
// The masked edit with the platform's edit-mask format, over the QLineEdit of TEdit (Qt's input
// masks are not used).
//
// The mask language is the platform's, in platform/rtl/EditMask.h; "!99/99" reads Text
// right-aligned.
//
//   EditText: what the edit shows, one character per mask position ("01/05/____").
//   Text: the input characters, trailing blanks dropped (leading with "!"), blanks read as " ",
//         and, when the mask saves literals, laid out again with the literals ("01/05/    ").
//
// Typing overwrites the position at the cursor and moves past literals; a character that the
// position refuses beeps, unless it is a literal ahead of the cursor, which the cursor jumps past.
// Backspace and Delete blank positions, as the platform's do (nothing shifts; literals stay);
// Escape restores the text the edit had when it got the focus, while it is modified. Paste types
// the clipboard's text, Cut blanks the selection. Ctrl+Z undoes the last change and, pressed
// again, redoes it (the one-step undo of the platform's edit control); text set by code cannot
// be undone. Edits that bypass the keys (drops, the context menu) are brought back to the mask's
// shape. Leaving a modified edit with a required position blank keeps the focus there and shows
// ValidateEdit's error (OnExit does not run).
//
//   auto* Data = new TMaskEdit(Form);
//   Data->SetEditMask("!99/99/0000;1;_");
//   Data->SetText("01/05/2024");
#include <QString>

#include "platform/rtl/EditMask.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/StdCtrls.h"

// ValidateEdit with a required position left blank.
TARNEX_DECLARE_EXCEPTION(EDBEditError, Exception)

class TMaskEdit : public TEdit {
    TARNEX_CLASS(TMaskEdit, TEdit)
public:
    explicit TMaskEdit(TComponent* AOwner = nullptr);
    ~TMaskEdit() override;

    const QString& EditMask() const { return FEditMask; }
    // Keeps Text: the text is laid out again by the new mask.
    void SetEditMask(const QString& Value);
    bool IsMasked() const { return !FLayout.Positions.empty(); }
    QChar MaskBlank() const { return FLayout.Blank; }
    bool MaskSave() const { return FLayout.Save; }

    // The text as shown, literals and blanks included; setting brings it to the mask's shape
    // (literals in their places, refused characters blank).
    QString EditText() const;
    void SetEditText(const QString& Value);

    // Changed by the user since the text was last set by code (a Qt line edit's modified flag).
    bool Modified() const;
    void SetModified(bool Value);
    // Back to the text of the last focus entry, not modified.
    void Reset();
    // EDBEditError "Valor de entrada inválido. Use a tecla Esc para abandonar as alterações" when
    // the edit is masked and modified and a required position is blank; the cursor goes there.
    void ValidateEdit();
    // The edit's text may be changed by the user (not read-only); asked before every change by
    // the user.
    virtual bool EditCanModify() const;

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoEnter() override;
    // ValidateEdit; when it fails the edit keeps the focus and the error goes to
    // Application().HandleException, and OnExit does not run.
    void DoExit() override;
    bool WantsKey(Word Key) const override;

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;
    // A typed character after OnKeyPress and before it is typed; clearing Key drops it.
    virtual void FilterKey(QChar& Key) { (void)Key; }

private:
    using TPosition = TEditMaskLayout::TPosition;
    // Value set by code (blanks in the unfilled positions), not modified.
    void ShowEditText(const QString& Value);
    // A change by the user: the new edit text and cursor.
    void UserChange(const QString& Value, int Cursor);
    bool Accepts(const TPosition& Pos, QChar& Char) const;
    int NextInput(int From) const;
    int PreviousInput(int Before) const;
    // EditText with the positions in [From, To) blank.
    QString Blanked(const QString& Text, int From, int To) const;
    // Types Char at Cursor into Text; false when refused (Text and Cursor unchanged).
    bool TypeChar(QString& Text, int& Cursor, QChar Char) const;
    void DeleteSelection(QString& Text, int& Cursor) const;
    void PasteText(const QString& Value);
    void TextEdited(const QString& Value);
    QString Normalized(const QString& Value) const;

    QString FEditMask;
    TEditMaskLayout FLayout;
    QString FOldValue;
    bool FShowing = false;
    // The edit text as last set here (a change that bypassed the keys is already in the line edit).
    QString FShown;
    // The text and cursor before the last change by the user, while Ctrl+Z can bring them back.
    bool FCanUndo = false;
    QString FUndoText;
    int FUndoCursor = 0;
};
