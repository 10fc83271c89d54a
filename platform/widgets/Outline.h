#pragma once
// TOutline: the platform's outline control, a tree of text items addressed by their 1-based
// position in the whole outline (depth first, collapsed or not), over a QTreeWidget.
//
//   auto* Tabelas = new TOutline(Form);
//   Tabelas->SetParent(Form);
//   const Integer Cliente = Tabelas->Add(0, "CLIENTE");     // 1
//   Tabelas->AddChild(Cliente, "CODIGO");                    // 2
//   Tabelas->Add(0, "PEDIDO");                               // 3
//   Tabelas->Items(Cliente)->Expand();
//
// Index 0 stands for the outline's root: Add(0, ...) and AddChild(0, ...) add a top-level item.
// Adding or deleting an item renumbers the items after it. Top-level items are at Level 1; new
// items are collapsed. Lines holds one line per item, its text after Level - 1 tabs.
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Controls.h"

class QTreeWidget;
class QTreeWidgetItem;
class TOutline;

// An index that names no item.
TARNEX_DECLARE_EXCEPTION(EOutlineError, Exception)

using TOutlineEvent = TEvent<void(TObject* Sender, Integer Index)>;

class TOutlineNode : public TPersistent {
    TARNEX_CLASS(TOutlineNode, TPersistent)
public:
    ~TOutlineNode() override;
    TOutlineNode(const TOutlineNode&) = delete;
    TOutlineNode& operator=(const TOutlineNode&) = delete;

    TOutline* Outline() const { return FOutline; }
    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    // Top-level items are 1 (the root is 0).
    Integer Level() const;
    // 1-based position in the outline.
    Integer Index() const;
    // nullptr for a top-level item.
    TOutlineNode* Parent() const;
    bool HasItems() const { return !FChildren.empty(); }
    Integer ChildCount() const { return static_cast<Integer>(FChildren.size()); }
    // EOutlineError out of range.
    TOutlineNode* Children(Integer I) const;
    // Every parent expanded.
    bool IsVisible() const;
    bool Expanded() const;
    void SetExpanded(bool Value);
    void Expand() { SetExpanded(true); }
    void Collapse() { SetExpanded(false); }
    // This item and everything below it.
    void FullExpand();
    void FullCollapse();
    // The texts from the top-level item down to this one, joined by the outline's ItemSeparator.
    QString FullPath() const;
    // Free for the caller; the outline does not own it.
    void* Data = nullptr;

private:
    friend class TOutline;
    TOutlineNode(TOutline* Outline, TOutlineNode* Parent, QTreeWidgetItem* Item);
    TOutline* FOutline;
    TOutlineNode* FParent;  // the root for top-level items; nullptr for the root
    QTreeWidgetItem* FItem;
    QString FText;
    std::vector<std::unique_ptr<TOutlineNode>> FChildren;
};

class TOutline : public TWinControl {
    TARNEX_CLASS(TOutline, TWinControl)
public:
    explicit TOutline(TComponent* AOwner = nullptr);
    ~TOutline() override;

    Integer ItemCount() const;
    // Index 1 .. ItemCount; EOutlineError "Índice de item do contorno inválido (%d)" otherwise.
    TOutlineNode* Items(Integer Index) const;
    // A new last sibling of the item at Index (0: a new last top-level item); its index.
    Integer Add(Integer Index, const QString& Text);
    // A new last child of the item at Index (0: a new last top-level item); its index.
    Integer AddChild(Integer Index, const QString& Text);
    // A new item before the item at Index, at its level (0: a new last top-level item); its index.
    Integer Insert(Integer Index, const QString& Text);
    // The item and everything below it.
    void Delete(Integer Index);
    void Clear();
    // The first item whose text is Value (case-sensitive); 0 when none.
    Integer GetTextItem(const QString& Value) const;

    // 0: none. Selecting an item expands its parents so that it shows.
    Integer SelectedItem() const;
    void SetSelectedItem(Integer Value);
    void FullExpand();
    void FullCollapse();

    // Reading gives Level - 1 tabs and the text per item. Adding a line adds an item at the level
    // its leading tabs give (at most one below the last item's); inserting puts the item before
    // the one at that line, at its level; deleting a line deletes that item and its children.
    TStrings* Lines() const { return FLines.get(); }
    // Between the texts of FullPath; "\" by default.
    const QString& ItemSeparator() const { return FItemSeparator; }
    void SetItemSeparator(const QString& Value) { FItemSeparator = Value; }

    // The user or code expanded or collapsed the item at Index.
    TOutlineEvent OnExpand;
    TOutlineEvent OnCollapse;

    QTreeWidget* TreeWidget() const { return FTree; }

private:
    friend class TOutlineNode;
    TOutlineNode* Node(Integer Index) const;  // 0 is the root
    Integer AddTo(TOutlineNode* Parent, std::size_t Position, const QString& Text);
    TOutlineNode* NodeOf(const QTreeWidgetItem* Item) const;
    void Invalidate() { FFlatValid = false; }
    const std::vector<TOutlineNode*>& Flat() const;
    void ItemExpandedChanged(QTreeWidgetItem* Item, bool Expanded);

    QTreeWidget* FTree;
    std::unique_ptr<TOutlineNode> FRoot;
    std::unique_ptr<TStrings> FLines;
    QString FItemSeparator = QStringLiteral("\\");
    mutable std::vector<TOutlineNode*> FFlat;
    mutable bool FFlatValid = false;
};
