#pragma once
// An object inspector: a tree of property rows (name, value) over TnClassInfo, a row per
// published property, sub-objects' properties as children. Items are made by kind through a
// register keyed by the property's class (string lists, collections), and AfterItemCreate sees
// each new item. Typing a value writes the property through its text form.
//
//   auto* Insp = new TnInspetor(Form);
//   Insp->SetParent(Form);
//   Insp->AfterItemCreate = [](TObject*, TnInspetorItem* Item) { ... };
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
class TnInspetor;

// One row: a property of an object, or a group of members.
class TnInspetorItem {
public:
    TnInspetorItem(TnInspetor* AInspector, TnInspetorItem* AParent, TnPropInfo* AProp);
    virtual ~TnInspetorItem();
    TnInspetorItem(const TnInspetorItem&) = delete;
    TnInspetorItem& operator=(const TnInspetorItem&) = delete;

    TnInspetor* Inspector() const { return FInspector; }
    TnInspetorItem* Parent() const { return FParent; }
    TnPropInfo* Prop() const { return FProp; }
    QString Name() const;
    // Dotted path from the root ("Fonte.Cor").
    QString FullName() const;
    QTreeWidgetItem* Row() const { return FRow; }
    Integer ChildCount() const { return static_cast<Integer>(FChildren.size()); }
    TnInspetorItem* Child(Integer I) const { return FChildren[I].get(); }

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
    friend class TnInspetor;
    void AddChild(std::unique_ptr<TnInspetorItem> Item);
    void ClearChildren();
    void ValueChanged();
    // The row shows DisplayValue again, without telling anyone.
    void RefreshRow();

    TnInspetor* FInspector;
    TnInspetorItem* FParent;
    TnPropInfo* FProp;
    QTreeWidgetItem* FRow = nullptr;
    std::vector<std::unique_ptr<TnInspetorItem>> FChildren;
    std::vector<std::unique_ptr<TnClassInfo>> FInfos;  // of the objects the members show
    bool FMultiLine = false;
    Integer FMinHeight = 16;
};

// A string list: its lines, one a line.
class TnInspetorTStringsItem : public TnInspetorItem {
public:
    using TnInspetorItem::TnInspetorItem;
    QString DisplayValue() const override;
    // Sets the lines, then re-lays the row when multi-line.
    void SetDisplayValue(const QString& Value) override;
    void CreateMembers() override {}
    TStrings* Strings() const;
};

// A collection shown one item at a time: "(ADD)"/"+" adds, "+k" inserts at k, "(DEL)"/"-"
// asks for the item to delete (1-based), "-k" deletes it, "ixk" or k shows item k.
class TnInspetorCollectionItem : public TnInspetorItem {
public:
    TnInspetorCollectionItem(TnInspetor* AInspector, TnInspetorItem* AParent, TnPropInfo* AProp);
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

using TnInspetorItemEvent = TEvent<void(TObject* Sender, TnInspetorItem* Item)>;
using TnInspetorItemFactory =
    std::function<std::unique_ptr<TnInspetorItem>(TnInspetor*, TnInspetorItem*, TnPropInfo*)>;

class TnInspetor : public TWinControl {
    TARNEX_CLASS(TnInspetor, TWinControl)
public:
    explicit TnInspetor(TComponent* AOwner = nullptr);
    ~TnInspetor() override;

    // nullptr: nothing inspected.
    void Inspecionar(TObject* AObjeto);
    TObject* Inspecionado() const;
    Integer ItemCount() const { return static_cast<Integer>(FItems.size()); }
    TnInspetorItem* Item(Integer I) const { return FItems[I].get(); }
    // By dotted path; nullptr when absent.
    TnInspetorItem* ItemPorNome(const QString& AFullName) const;
    // Expands every item with children, depth first.
    void ExpandirTudo();
    Integer Divider() const;
    void SetDivider(Integer Value);
    QTreeWidget* Tree() const { return FTree; }

    TnInspetorItemEvent AfterItemCreate;

    // The item for properties holding an object of AClasse (or a descendant); the latest
    // registration of a class wins.
    static void RegistrarItem(TClass AClasse, TnInspetorItemFactory AFabrica);

    // Builds the items for the properties of AInfo's object under AParent (nullptr: the root).
    void CriarItens(TnInspetorItem* AParent, TnClassInfo* AInfo);
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TnInspetorItem;
    std::unique_ptr<TnInspetorItem> NovoItem(TnInspetorItem* AParent, TnPropInfo* AProp);
    void Editado(QTreeWidgetItem* Row, int Column);
    TnInspetorItem* ItemDaLinha(const QTreeWidgetItem* Row) const;

    QTreeWidget* FTree;
    std::unique_ptr<TnClassInfo> FInfo;
    std::vector<std::unique_ptr<TnInspetorItem>> FItems;
    bool FAtualizando = false;
    Integer FUpdate = 0;
};
