#pragma once
// A table's window on the joins canvas (TnpqTableForm) and its field list (TnpqTableList): the
// caption is the table alias, the list "*" and then the field aliases. Moving or sizing the
// window writes the table's geometry (in workspace coordinates) and redraws the joins; closing
// it asks, then removes the table from the schema. A field dragged onto a field of another window
// joins the two tables on that pair.
#include <QString>
#include <memory>

#include "platform/widgets/ChildForm.h"
#include "platform/widgets/OwnerDrawList.h"

class TBitmap;
class TnpqJoinsEditor;
class TnpqTable;
class TnpqTableForm;

// Rows: "*", then the field aliases. Key fields bold, calculated ones italic; a field whose status
// character is "1" (rows 1..255) carries the used glyph.
class TnpqTableList : public TOwnerDrawListBox {
    TARNEX_CLASS(TnpqTableList, TOwnerDrawListBox)
public:
    explicit TnpqTableList(TComponent* AOwner = nullptr);
    ~TnpqTableList() override;
    // Fired when the top row differs from the one last reported.
    TNotifyEvent OnTopChanged;
    // Compares the top row with the last one reported.
    void CheckTopChanged();
    // The font style of row Index: bold for a key field, italic for a calculated one.
    TFontStyles RowStyle(Integer Index) const;
    void Click() override;

protected:
    void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
    void TopIndexChanged() override;

private:
    TnpqTableForm* Form() const;
    Integer fLastIndex = 0;
    std::unique_ptr<TBitmap> fActive1, fActive2;
    std::unique_ptr<TBitmap> fStar1, fStar2;
};

class TnpqTableForm : public TChildForm {
    TARNEX_CLASS(TnpqTableForm, TChildForm)
public:
    explicit TnpqTableForm(TComponent* AOwner = nullptr);
    ~TnpqTableForm() override;

    Integer TableIndex() const { return FTableIndex; }
    // Also the hint "Índice: <n>".
    void SetTableIndex(Integer Value);

    TnpqTableList* lstTable = nullptr;
    // Character r: "1" when field row r (1..255) is used, else "0".
    QString FieldStatus;

    // The canvas the window sits on (its owner), else nullptr.
    TnpqJoinsEditor* JoinsEditor() const;
    // The window's table in the canvas's schema, else nullptr.
    TnpqTable* Table() const;

    void FormResize(TObject* Sender);
    void FormMove(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void lstTableExit(TObject* Sender);
    void lstTableTopChanged(TObject* Sender);
    void lstTableMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void lstTableDblClick(TObject* Sender);
    void lstTableDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                          bool& Accept);
    void lstTableDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void lstTableKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    // Set by FormCloseQuery once the table left the schema.
    bool Removed = false;
    // Set once the canvas has set the window up: from then on moves and resizes are written.
    bool Ready = false;

private:
    Integer FTableIndex = -1;
};
