#pragma once
// Common controls: TTreeView with its TTreeNodes and TTreeNode over a QTreeWidget; TToolBar with
// its TToolButtons.
#include <QString>
#include <functional>
#include <memory>
#include <unordered_set>

#include "platform/widgets/Controls.h"
#include "platform/widgets/Drag.h"

class QImage;
class QToolButton;
class TCanvas;
class TTreeItemDelegate;
class QTreeWidget;
class TImageList;
class QTreeWidgetItem;
class TTreeNodes;
class TTreeView;

TARNEX_DECLARE_EXCEPTION(ETreeViewError, Exception)

TARNEX_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)

// One node. Created by the tree view's CreateNode when TTreeNodes adds one (descendants of the
// view create descendants of the node); freed by Delete (with its children) or by the tree.
// ImageIndex (default -1) picks the node's icon from the tree's Images; SelectedIndex and
// StateIndex are kept for the forms that set them (Qt shows one icon per node).
class TTreeNode : public TPersistent {
    TARNEX_CLASS(TTreeNode, TPersistent)
public:
    // A node of AOwner; it shows once TTreeNodes places it.
    explicit TTreeNode(TTreeNodes* AOwner);
    ~TTreeNode() override;
    TTreeNodes* Owner() const { return FOwner; }
    TTreeView* TreeView() const;
    QString Text() const;
    void SetText(const QString& Value);
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    Integer SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(Integer Value) { FSelectedIndex = Value; }
    Integer StateIndex() const { return FStateIndex; }
    void SetStateIndex(Integer Value) { FStateIndex = Value; }

    // nullptr for a top-level node.
    TTreeNode* Parent() const;
    Integer Count() const;
    // The Index-th child; ETreeViewError out of range.
    TTreeNode* Item(Integer Index) const;
    // Position among its siblings.
    Integer Index() const;
    // 0 for a top-level node.
    Integer Level() const;
    // Children, or HasChildren set (the expand button without children yet).
    bool HasChildren() const;
    void SetHasChildren(bool Value);
    bool Expanded() const;
    // Through OnExpanding / OnCollapsing, which may refuse.
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    // Through OnChanging / OnChange, as a click.
    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const { return Selected(); }

    TTreeNode* getFirstChild() const;
    TTreeNode* GetLastChild() const;
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // Depth first: the first child, else the next sibling, else the next sibling of a parent.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    bool IsFirstNode() const { return Parent() == nullptr && getPrevSibling() == nullptr; }
    // The node's row in the tree's client coordinates; with TextOnly the part its text takes
    // (from the text's left edge, as wide as the text). Empty when the node does not show
    // (inside a collapsed parent, or scrolled out of view).
    TRect DisplayRect(bool TextOnly) const;
    // Node is a parent of this one (at any level).
    bool HasAsParent(const TTreeNode* Node) const;

    // Moves the node (with its children) relative to Destination (nullptr: the top level).
    // ETreeViewError when Destination is this node or inside it.
    void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
    // Frees the node and its children.
    void Delete();
    void DeleteChildren();
    // Frees the children for which Drop is true (asked once for each child, first to last, before
    // any goes); the others keep their order, subtrees and expansion. Linear in the children,
    // where deleting them one by one makes the tree search the siblings for each. When the
    // selected node goes, the selection moves as deleting them in order would move it: to the
    // first child kept after it, else the last kept before it, else this node; one OnChange.
    void DeleteChildrenIf(const std::function<bool(TTreeNode* Child)>& Drop);

private:
    friend class TTreeNodes;
    friend class TTreeView;
    void Attach(QTreeWidgetItem* AItem);
    void UpdateImage();
    TTreeNodes* FOwner;
    QTreeWidgetItem* FItem = nullptr;
    void* FData = nullptr;
    Integer FImageIndex = -1;
    Integer FSelectedIndex = -1;
    Integer FStateIndex = -1;
};

// The nodes of a tree. Count and Item(i) count every node, in display order (depth first).
class TTreeNodes : public TPersistent {
    TARNEX_CLASS(TTreeNodes, TPersistent)
public:
    explicit TTreeNodes(TTreeView* AOwner);
    ~TTreeNodes() override;
    TTreeView* Owner() const { return FOwner; }
    Integer Count() const { return FCount; }
    // ETreeViewError out of range.
    TTreeNode* Item(Integer Index) const;
    TTreeNode* GetFirstNode() const;
    // The last sibling of Sibling (nullptr: the top level).
    TTreeNode* Add(TTreeNode* Sibling, const QString& S) { return AddObject(Sibling, S, nullptr); }
    TTreeNode* AddObject(TTreeNode* Sibling, const QString& S, void* Ptr);
    // The first sibling of Sibling.
    TTreeNode* AddFirst(TTreeNode* Sibling, const QString& S) { return AddObjectFirst(Sibling, S, nullptr); }
    TTreeNode* AddObjectFirst(TTreeNode* Sibling, const QString& S, void* Ptr);
    // The last child of Parent (nullptr: the top level).
    TTreeNode* AddChild(TTreeNode* Parent, const QString& S) { return AddChildObject(Parent, S, nullptr); }
    TTreeNode* AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const QString& S) {
        return AddChildObjectFirst(Parent, S, nullptr);
    }
    TTreeNode* AddChildObjectFirst(TTreeNode* Parent, const QString& S, void* Ptr);
    // Before Sibling (nullptr: the last top-level node).
    TTreeNode* Insert(TTreeNode* Sibling, const QString& S) { return InsertObject(Sibling, S, nullptr); }
    TTreeNode* InsertObject(TTreeNode* Sibling, const QString& S, void* Ptr);
    void Delete(TTreeNode* Node);
    void Clear();
    // Repaints once at EndUpdate; nested.
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* NodeOf(const QTreeWidgetItem* Item) const;
    // Places a new node under Parent (nullptr: top level) at Index (-1: last).
    TTreeNode* InternalAdd(TTreeNode* Parent, int Index, const QString& S, void* Ptr);
    void Forget(TTreeNode* Node);
    TTreeView* FOwner;
    std::unordered_set<TTreeNode*> FNodes;
    Integer FCount = 0;
    int FUpdateCount = 0;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
TARNEX_ENUM(TCustomDrawStage, cdPrePaint, cdPostPaint, cdPreErase, cdPostErase)
TARNEX_ENUM(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault,
            cdsHot, cdsMarked, cdsIndeterminate)
using TCustomDrawState = TSet<TCustomDrawStateItem>;
// Called for each node painted, at cdPrePaint and (when DefaultDraw stayed true) cdPostPaint;
// the tree's Canvas() draws on the node's row meanwhile (client coordinates, unclipped). At
// cdPrePaint the Canvas's Font and Brush start as the row's (the tree's Font and Color, the
// selection's colours on a selected row) and the default drawing uses the font colour and
// style and the brush colour the handler leaves in them (at cdPostPaint they still hold them);
// PaintImages false leaves out the icon; DefaultDraw false at cdPrePaint leaves the whole row
// to the handler.
using TTVAdvancedCustomDrawItemEvent =
    TEvent<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                bool& PaintImages, bool& DefaultDraw)>;
// Makes the node of a class of the caller's choice for the given collection.
using TTreeNodeClass = std::function<TTreeNode*(TTreeNodes* Owner)>;
using TTVCreateNodeClassEvent = TEvent<void(TObject* Sender, TTreeNodeClass& NodeClass)>;

// Selection changes by the user or by code pass OnChanging (which may refuse) and fire OnChange;
// deleting the selected node selects the one Qt moves to and fires OnChange. Taking the focus
// selects nothing, and a tree being destroyed fires no OnChange. Mouse events and the Cursor
// belong to the viewport (client coordinates). ShowLines and
// HideSelection are kept for the forms that set them (Qt's style decides how lines show).
class TTreeView : public TWinControl {
    TARNEX_CLASS(TTreeView, TWinControl)
public:
    explicit TTreeView(TComponent* AOwner = nullptr);
    ~TTreeView() override;
    TTreeNodes* Items() const { return FItems.get(); }
    TTreeNode* Selected() const { return FSelected; }
    void SetSelected(TTreeNode* Value);
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool Value) { FAutoExpand = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }
    Integer Indent() const;
    void SetIndent(Integer Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value) { FRowSelect = Value; }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value) { FShowLines = Value; }
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool Value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    void FullExpand();
    void FullCollapse();
    // The node whose row holds the point (client coordinates); nullptr when none.
    TTreeNode* GetNodeAt(Integer X, Integer Y) const;
    // Draws on the node being painted, inside OnAdvancedCustomDrawItem; otherwise draws nowhere
    // but measures text in the tree's font.
    TCanvas* Canvas() const;
    TImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TImageList* Value);
    QTreeWidget* TreeWidget() const { return FTree; }

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnExpanded;
    TTVExpandedEvent OnCollapsed;
    // Asked by CreateNode for the class of each new node; left empty, the node is a TTreeNode.
    TTVCreateNodeClassEvent OnCreateNodeClass;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

protected:
    // With the node collection that CreateNodes makes (a descendant of TTreeNodes).
    TTreeView(TComponent* AOwner, const std::function<std::unique_ptr<TTreeNodes>(TTreeView*)>& CreateNodes);
    // A new node of Items(): of the class OnCreateNodeClass gives, else a TTreeNode.
    virtual TTreeNode* CreateNode();
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual bool CanChange(TTreeNode* Node);
    virtual void Change(TTreeNode* Node);
    virtual bool CanExpand(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    // The view's item of Node and the node of an item, for descendants that show more per node.
    static QTreeWidgetItem* NodeItem(const TTreeNode* Node) { return Node->FItem; }
    TTreeNode* NodeOfItem(const QTreeWidgetItem* Item) const { return FItems->NodeOf(Item); }

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class TTreeItemDelegate;
    void Select(TTreeNode* Node);
    void ShowSelected();
    void UpdateImages();
    void ViewCurrentChanged(QTreeWidgetItem* Item);
    void ViewExpanded(QTreeWidgetItem* Item, bool Value);
    bool ExpandNode(TTreeNode* Node, bool Value);
    QTreeWidget* FTree;
    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TImageList* FImages = nullptr;
    TImageList* FStateImages = nullptr;
    // Draws on the row being painted; on FScrap (measuring only) otherwise.
    std::unique_ptr<QImage> FScrap;
    std::unique_ptr<TCanvas> FCanvas;
    bool FPainting = false;
    int FGuard = 0;
    bool FAutoExpand = false;
    bool FHideSelection = true;
    bool FMultiSelect = false;
    bool FReadOnly = false;
    bool FRowSelect = false;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
};

TARNEX_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

class TToolBar;

// A button of a TToolBar that never takes the focus. tbsCheck buttons toggle Down when clicked;
// Grouped check buttons next to each other act as radio buttons (AllowAllUp lets the down one go
// up). Separators and dividers keep their own width (8) and do not click. Click (the user's or
// code's) toggles as the user's click does, then fires OnClick.
// A drop target as well: with OnDragOver it asks the handler (which starts with Accept true),
// without one it takes nothing; OnDragDrop gets the drop (button coordinates).
class TToolButton : public TControl, public IDragTarget {
    TARNEX_CLASS(TToolButton, TControl)
public:
    explicit TToolButton(TComponent* AOwner = nullptr);
    ~TToolButton() override;
    TToolBar* ToolBar() const;
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    // Its index among the bar's buttons (in order of Left); -1 without a bar.
    Integer Index() const;
    void Click() override;
    // Alt and the caption's accelerator click the button while it is enabled and its bar shows
    // captions.
    bool DialogChar(QChar Char) override;
    QToolButton* ToolButton() const { return FButton; }
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

protected:
    void SetWidgetText(const QString& Value) override;

private:
    friend class TToolBar;
    void UpdateLook();
    QToolButton* FButton;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FGrouped = false;
    Integer FImageIndex = -1;
    TToolButtonStyle FStyle = tbsButton;
};

// A bar at the top of a form (Align alTop, 150 x 29) whose buttons sit side by side from the left
// in order of their Left, each ButtonWidth x ButtonHeight (separators keep their width). The
// buttons show captions with ShowCaptions and images of Images by their ImageIndex.
class TToolBar : public TWinControl {
    TARNEX_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* AOwner = nullptr);
    ~TToolBar() override;
    Integer ButtonCount() const { return static_cast<Integer>(Ordered().size()); }
    // In order of Left; EListError out of range.
    TToolButton* Buttons(Integer Index) const;
    Integer ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value);
    Integer ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(Integer Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    // Places the buttons again (after their images changed, say).
    void UpdateButtons();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ControlBoundsChanged(TControl* AControl) override;
    void ControlInserted(TControl* AControl) override;
    void ControlRemoving(TControl* AControl) override;

private:
    friend class TToolButton;
    std::vector<TToolButton*> Ordered() const;
    void Arrange();
    Integer FButtonWidth = 23;
    Integer FButtonHeight = 22;
    bool FFlat = false;
    bool FShowCaptions = false;
    TImageList* FImages = nullptr;
    TControl* FRemoving = nullptr;
    bool FArranging = false;
};
