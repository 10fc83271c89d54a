#pragma once
// A list box whose items carry check boxes.
#include <memory>

#include "platform/widgets/StdCtrls.h"

class QListWidget;
class QListWidgetItem;

// Items are TStrings over the widget, objects included; with Sorted, Add and AddObject put the
// item in its place (ignoring case) and return that index, Insert puts it where it is told.
// Checked, State and ItemEnabled raise EListError out of range. OnClickCheck fires when the user
// changes a check box (unchecked, checked, then grayed with AllowGrayed), not when code does;
// OnClick when the user selects an item. TListBox's Items cannot be replaced, so this class
// stands beside it with the same members rather than deriving from it.
class TCheckListBox : public TWinControl {
    TARNEX_CLASS(TCheckListBox, TWinControl)
public:
    explicit TCheckListBox(TComponent* AOwner = nullptr);
    ~TCheckListBox() override;
    TStrings* Items() const { return FItems.get(); }
    Integer ItemIndex() const;
    // Out of range: no item.
    void SetItemIndex(Integer Value);
    bool Checked(Integer Index) const { return State(Index) == cbChecked; }
    void SetChecked(Integer Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }
    TCheckBoxState State(Integer Index) const;
    void SetState(Integer Index, TCheckBoxState Value);
    bool ItemEnabled(Integer Index) const;
    void SetItemEnabled(Integer Index, bool Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    bool Sorted() const { return FSorted; }
    // Setting sorts the items, keeping their objects and states.
    void SetSorted(bool Value);
    // 0: one column, scrolling down; N: items flow down into columns of Width / N pixels.
    Integer Columns() const { return FColumns; }
    void SetColumns(Integer Value);
    // The height of one item: the font's line height (at least the check box's), until set.
    Integer ItemHeight() const;
    void SetItemHeight(Integer Value);
    QListWidget* ListWidget() const { return FList; }
    TNotifyEvent OnClickCheck;

protected:
    void Resize() override;
    void FontChanged() override;

private:
    friend class TCheckListItems;
    QListWidgetItem* Item(Integer Index) const;
    void ItemChanged(QListWidgetItem* Item);
    QListWidget* FList;
    std::unique_ptr<TStrings> FItems;
    void ApplyColumns();
    bool FAllowGrayed = false;
    bool FSorted = false;
    Integer FColumns = 0;
    Integer FItemHeight = 0;
    int FUpdating = 0;
};
