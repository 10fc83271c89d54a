#pragma once
// An object inspector: a tree of property rows (name, value) over TnClassInfo, a row per
// published property, sub-objects' properties as children. Items are made by kind through a
// register keyed by the property's class (string lists, collections), and AfterItemCreate sees
// each new item. Typing a value writes the property through its text form.
//
//   auto* Insp = new TnJvInspector(Form);
//   Insp->SetParent(Form);
//   Insp->AfterItemCreate = [](TObject*, TnJvInspectorItem* Item) { ... };
//   Insp->Inspecionar(&Config);
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/widgets/Controls.h"

class QTreeWidget;
class QTreeWidgetItem;
class TnClassInfo;
class TnPropInfo;
class TCollection;
class TCollectionItem;
class TStrings;
class TnJvInspector;

// One row: a property of an object, or a group of members.
class TnJvInspectorItem {
public:
    TnJvInspectorItem(TnJvInspector* AInspector, TnJvInspectorItem* AParent, TnPropInfo* AProp);
    virtual ~TnJvInspectorItem();
    TnJvInspectorItem(const TnJvInspectorItem&) = delete;
    TnJvInspectorItem& operator=(const TnJvInspectorItem&) = delete;

    TnJvInspector* Inspector() const { return FInspector; }
    TnJvInspectorItem* Parent() const { return FParent; }
    TnPropInfo* Prop() const { return FProp; }
    QString Name() const;
    // Dotted path from the root ("Fonte.Cor").
    QString FullName() const;
    QTreeWidgetItem* Row() const { return FRow; }
    Integer ChildCount() const { return static_cast<Integer>(FChildren.size()); }
    TnJvInspectorItem* Child(Integer I) const { return FChildren[I].get(); }

    // The value as the row shows it / applying a typed or chosen value.
    virtual QString DisplayValue() const;
    virtual void SetDisplayValue(const QString& Value);
    // Values offered in the value list (enumeration names by default).
    virtual QStringList ValueList() const;
    virtual void CreateMembers();
    virtual void DeleteMembers();

    bool Hidden() const;
    void SetHidden(bool Value);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    Integer RowHeight() const;
    void SetRowSizing(Integer AMinHeight);
    void Expand();

    TNotifyEvent OnValueChanged;

protected:
    friend class TnJvInspector;
    void AddChild(std::unique_ptr<TnJvInspectorItem> Item);
    void ClearChildren();
    void ValueChanged();
    // The row shows DisplayValue again, without telling anyone.
    void RefreshRow();

    TnJvInspector* FInspector;
    TnJvInspectorItem* FParent;
    TnPropInfo* FProp;
    QTreeWidgetItem* FRow = nullptr;
    std::vector<std::unique_ptr<TnJvInspectorItem>> FChildren;
    std::vector<std::unique_ptr<TnClassInfo>> FInfos;  // of the objects the members show
    bool FMultiLine = false;
    Integer FMinHeight = 16;
};

// A string list: its lines, one a line.
class TnJvInspectorTStringsItem : public TnJvInspectorItem {
public:
    using TnJvInspectorItem::TnJvInspectorItem;
    QString DisplayValue() const override;
    // Sets the lines, then re-lays the row when multi-line.
    void SetDisplayValue(const QString& Value) override;
    void CreateMembers() override {}
    TStrings* Strings() const;
};

// A collection shown one item at a time: "(ADD)"/"+" adds, "+k" inserts at k, "(DEL)"/"-"
// asks for the item to delete (1-based), "-k" deletes it, "ixk" or k shows item k.
class TnJvInspectorCollectionItem : public TnJvInspectorItem {
public:
    TnJvInspectorCollectionItem(TnJvInspector* AInspector, TnJvInspectorItem* AParent, TnPropInfo* AProp);
    QString DisplayValue() const override;
    void SetDisplayValue(const QString& Value) override;
    QStringList ValueList() const override;
    void CreateMembers() override;
    void DeleteMembers() override;
    TCollection* Collection() const;
    Integer Index() const { return FIndex; }

private:
    void Excluir(Integer ANumero);
    Integer FIndex = 0;
    TCollectionItem* FLastMemberInstance = nullptr;
};

using TnJvInspectorItemEvent = TEvent<void(TObject* Sender, TnJvInspectorItem* Item)>;
using TnJvInspectorItemFactory =
    std::function<std::unique_ptr<TnJvInspectorItem>(TnJvInspector*, TnJvInspectorItem*, TnPropInfo*)>;

class TnJvInspector : public TWinControl {
    TARNEX_CLASS(TnJvInspector, TWinControl)
public:
    explicit TnJvInspector(TComponent* AOwner = nullptr);
    ~TnJvInspector() override;

    // nullptr: nothing inspected.
    void Inspecionar(TObject* AObjeto);
    TObject* Inspecionado() const;
    Integer ItemCount() const { return static_cast<Integer>(FItems.size()); }
    TnJvInspectorItem* Item(Integer I) const { return FItems[I].get(); }
    // By dotted path; nullptr when absent.
    TnJvInspectorItem* ItemPorNome(const QString& AFullName) const;
    // Expands every item with children, depth first.
    void ExpandirTudo();
    Integer Divider() const;
    void SetDivider(Integer Value);
    QTreeWidget* Tree() const { return FTree; }

    TnJvInspectorItemEvent AfterItemCreate;

    // The item for properties holding an object of AClasse (or a descendant); the latest
    // registration of a class wins.
    static void RegistrarItem(TClass AClasse, TnJvInspectorItemFactory AFabrica);

    // Builds the items for the properties of AInfo's object under AParent (nullptr: the root).
    void CriarItens(TnJvInspectorItem* AParent, TnClassInfo* AInfo);
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TnJvInspectorItem;
    std::unique_ptr<TnJvInspectorItem> NovoItem(TnJvInspectorItem* AParent, TnPropInfo* AProp);
    void Editado(QTreeWidgetItem* Row, int Column);
    TnJvInspectorItem* ItemDaLinha(const QTreeWidgetItem* Row) const;

    QTreeWidget* FTree;
    std::unique_ptr<TnClassInfo> FInfo;
    std::vector<std::unique_ptr<TnJvInspectorItem>> FItems;
    bool FAtualizando = false;
    Integer FUpdate = 0;
};
