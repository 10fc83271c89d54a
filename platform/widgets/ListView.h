#pragma once
// The list view in report style over a QTreeWidget: TListColumns of TListColumn (caption, width
// with MinWidth/MaxWidth limits, AutoSize), TListItems of TListItem (caption, sub-items in the
// columns after the first, image index, state index, selection, data).
//
// Columns with AutoSize share the client width left by the other columns, as on the platform:
// when the control is resized, when a column is added, removed or changes, and on DoAutoSize.
// A width outside a column's limits is brought within them (a limit of 0 is none).
//
//   auto* Lista = new TListView(Form);
//   Lista->SetParent(Form);
//   Lista->Columns()->Add()->SetCaption("Mensagem");
//   TListItem* Item = Lista->Items()->Add();
//   Item->SetCaption("linha 1");
//   Item->SubItems()->Add("coluna 2");
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Controls.h"

class QTreeWidget;
class QTreeWidgetItem;
class TImageList;
class TListItems;
class TListView;

TARNEX_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)

// One column. Width is 50 after creation; -1 sizes it to its texts, -2 to its texts and caption
// (the platform's LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER).
class TListColumn : public TCollectionItem {
    TARNEX_CLASS(TListColumn, TCollectionItem)
public:
    explicit TListColumn(TCollection* Collection);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value);
    Integer MinWidth() const { return FMinWidth; }
    // Negative values count as 0; the width is brought within the new limits.
    void SetMinWidth(Integer Value);
    Integer MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    QString DisplayName() const override;

private:
    friend class TListView;
    TListView* ListView() const;
    Integer Limited(Integer Value) const;
    QString FCaption;
    Integer FWidth = 50;
    Integer FMinWidth = 0;
    Integer FMaxWidth = 0;
    bool FAutoSize = false;
    TAlignment FAlignment = taLeftJustify;
    Integer FImageIndex = -1;
};

class TListColumns : public TOwnedCollection {
    TARNEX_CLASS(TListColumns, TOwnedCollection)
public:
    explicit TListColumns(TListView* AOwner);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    // EListError out of range.
    TListColumn* Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }
    TListView* Owner() const { return FListView; }

protected:
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    TListView* FListView;
};

// One row. Created by TListItems (Add, Insert), freed by Delete or by its list.
class TListItem : public TPersistent {
    TARNEX_CLASS(TListItem, TPersistent)
public:
    ~TListItem() override;
    TListItems* Owner() const { return FOwner; }
    TListView* ListView() const;
    QString Caption() const;
    void SetCaption(const QString& Value);
    // The texts of the columns after the first; changes show at once.
    TStrings* SubItems() const { return FSubItems.get(); }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    // The picture of StateImages beside the caption (-1: none); shown where the row has no
    // picture of SmallImages.
    Integer StateIndex() const { return FStateIndex; }
    void SetStateIndex(Integer Value);
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    // Without MultiSelect, selecting an item leaves the others unselected; it also becomes the
    // focused item.
    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const;
    void SetFocused(bool Value);
    // Position in the list.
    Integer Index() const;
    // Scrolls the list so that the item shows.
    void MakeVisible(bool PartialOK = false);
    void Delete();

private:
    friend class TListItems;
    friend class TListView;
    TListItem(TListItems* AOwner, QTreeWidgetItem* AItem);
    void SubItemsChanged(TObject* Sender);
    void UpdateImage();
    TListItems* FOwner;
    QTreeWidgetItem* FItem;
    std::unique_ptr<TStringList> FSubItems;
    Integer FImageIndex = -1;
    Integer FStateIndex = -1;
    void* FData = nullptr;
};

class TListItems : public TPersistent {
    TARNEX_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TListView* AOwner);
    ~TListItems() override;
    TListView* Owner() const { return FOwner; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // EListError out of range.
    TListItem* Item(Integer Index) const;
    TListItem* operator[](Integer Index) const { return Item(Index); }
    TListItem* Add();
    // Before Index (Count: at the end); EListError out of range.
    TListItem* Insert(Integer Index);
    void Delete(Integer Index);
    void Clear();
    // -1 when Value is not an item of this list.
    Integer IndexOf(const TListItem* Value) const;
    // The view repaints once at the last EndUpdate; nested.
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListItem;
    friend class TListView;
    TListItem* ItemOf(const QTreeWidgetItem* Item) const;
    void Forget(TListItem* Item);
    TListView* FOwner;
    std::vector<TListItem*> FItems;
    int FUpdateCount = 0;
};

using TLVSelectItemEvent = TEvent<void(TObject* Sender, TListItem* Item, bool Selected)>;

// Only the report style lays the items out in columns; the other styles show the first column
// without a header. Defaults: 250 x 150, vsIcon, ShowColumnHeaders, HideSelection.
class TListView : public TWinControl {
    TARNEX_CLASS(TListView, TWinControl)
public:
    explicit TListView(TComponent* AOwner = nullptr);
    ~TListView() override;
    TListColumns* Columns() const { return FColumns.get(); }
    TListItems* Items() const { return FItems.get(); }
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle Value);
    TImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TImageList* Value);
    TImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TImageList* Value);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value) { FRowSelect = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool Value) { FGridLines = Value; }
    // The first selected item (nullptr: none); setting selects only Value.
    TListItem* Selected() const;
    void SetSelected(TListItem* Value);
    Integer SelCount() const;
    // Index of the first selected item, -1 when none; setting selects that item.
    Integer ItemIndex() const;
    void SetItemIndex(Integer Value);
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* Value);
    void Clear() { FItems->Clear(); }
    // The client area: the control less its frame and a vertical scroll bar that shows.
    TRect ClientRect() const override;
    QTreeWidget* TreeWidget() const { return FTree; }

    // OnSelectItem fires for every item whose selection changes, by the user or by code.
    TLVSelectItemEvent OnSelectItem;

protected:
    // Shares the free client width among the AutoSize columns.
    void DoAutoSize();
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TListItem;
    friend class TListItems;
    void ColumnsChanged();
    void ApplyColumn(int Index);
    void ApplyWidth(TListColumn* Column);
    void UpdateImages();
    void UpdateHeader();
    void SelectionChanged();
    QTreeWidget* FTree;
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    std::vector<TListItem*> FLastSelection;
    TViewStyle FViewStyle = vsIcon;
    TImageList* FSmallImages = nullptr;
    TImageList* FStateImages = nullptr;
    int FGuard = 0;
    int FColumnPending = 0;
    bool FAutoSizing = false;
    bool FShowColumnHeaders = true;
    bool FMultiSelect = false;
    bool FRowSelect = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FGridLines = false;
};
