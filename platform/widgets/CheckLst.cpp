/*
 * Implements a list of items with check boxes in which the Qt list widget is the store:
 * TCheckListItems presents it as a string list, and each item carries its object and its state as
 * data. When the user clicks a box, Qt changes its own check state and ItemChanged compares that
 * with the stored state, works out the next one, writes both through SetState and fires
 * OnClickCheck. FUpdating counts the changes being made by code, and signals that arrive while it
 * is above zero are ignored. ApplyColumns derives the layout from the size, the font and the
 * column count.
 */
#include "platform/widgets/CheckLst.h"

#include <QFontMetrics>
#include <QListWidget>
#include <algorithm>
#include <vector>

#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"

namespace {
// The state as the platform knows it, kept beside Qt's check state so that a change by the user
// can be told from one by code and mapped to the platform's cycle.
constexpr int StateRole = Qt::UserRole + 1;
// Indexed by TCheckBoxState, so the order must follow that enum's values.
constexpr Qt::CheckState QtStates[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};

// Must not return: Item relies on the throw to avoid handing out a null pointer.
void IndexError(Integer Index) {
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

// GetObject casts the void pointer back to TObject, the type it had here, which keeps the round
// trip valid. The object is referenced and not owned: deleting an item leaves it alone.
QVariant ObjectData(TObject* AObject) {
    return QVariant::fromValue(static_cast<void*>(AObject));
}
}  // namespace

class TCheckListItems : public TStrings {
public:
    explicit TCheckListItems(TCheckListBox* Owner) : FOwner(Owner), FList(Owner->FList) {}
    Integer Count() const override { return FList->count(); }
    // The new text makes Qt emit itemChanged; ItemChanged drops it because the check state still
    // matches the stored one.
    void Put(Integer Index, const QString& S) override { FOwner->Item(Index)->setText(S); }
    void PutObject(Integer Index, TObject* AObject) override {
        FOwner->Item(Index)->setData(Qt::UserRole, ObjectData(AObject));
    }
    Integer Add(const QString& S) override { return AddObject(S, nullptr); }
    Integer AddObject(const QString& S, TObject* AObject) override {
        Integer Index = Count();
        if (FOwner->FSorted) {
            Index = 0;
            // Passes equal texts too, so a new item goes after its equals: adding "Bia" to "Ana",
            // "bia", "Caio" gives index 2.
            while (Index < Count() && rtl::AnsiCompareText(FList->item(Index)->text(), S) <= 0) {
                ++Index;
            }
        }
        InsertObject(Index, S, AObject);
        return Index;
    }
    void Insert(Integer Index, const QString& S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(Integer Index, const QString& S, TObject* AObject) override {
        // An index equal to Count is valid and appends.
        if (Index < 0 || Index > Count()) {
            IndexError(Index);
        }
        auto* Item = new QListWidgetItem(S);
        // Data, flags and state are set before the item joins the list, when it has no list to
        // report changes through.
        Item->setData(Qt::UserRole, ObjectData(AObject));
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setData(StateRole, int(cbUnchecked));
        Item->setCheckState(Qt::Unchecked);
        // A change of current row caused by the insertion must not reach Click as if the user had
        // selected something.
        ++FOwner->FUpdating;
        FList->insertItem(Index, Item);
        --FOwner->FUpdating;
    }
    void Delete(Integer Index) override {
        // Called for its range check: takeItem returns null for a bad index, and deleting null
        // would hide the error.
        FOwner->Item(Index);
        // takeItem gives up the list's ownership, so the item has to be deleted here.
        delete FList->takeItem(Index);
    }
    void Clear() override { FList->clear(); }

protected:
    QString Get(Integer Index) const override { return FOwner->Item(Index)->text(); }
    TObject* GetObject(Integer Index) const override {
        const QVariant V = FOwner->Item(Index)->data(Qt::UserRole);
        return V.isValid() ? static_cast<TObject*>(V.value<void*>()) : nullptr;
    }

private:
    TCheckListBox* FOwner;
    QListWidget* FList;
};

TARNEX_IMPLEMENT_CLASS(TCheckListBox) {
    P.Boolean("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false);
    P.Strings("Items", &TCheckListBox::Items);
    P.Boolean("Sorted", &TCheckListBox::Sorted, &TCheckListBox::SetSorted).Default(false);
    P.Event("OnClick", &TCheckListBox::OnClick);
    P.Event("OnClickCheck", &TCheckListBox::OnClickCheck);
}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TWinControl(AOwner) {
    FList = new QListWidget;
    // Captions wider than the list are cut at its edge, not shortened with an ellipsis.
    FList->setTextElideMode(Qt::ElideNone);
    // Comes after FList is created, because the items object copies that pointer in its
    // constructor.
    FItems = std::make_unique<TCheckListItems>(this);
    QObject::connect(FList, &QListWidget::currentRowChanged, FList, rtl::EventSlot(this, [this] {
                         if (FUpdating == 0) {
                             Click();
                         }
                     }));
    QObject::connect(FList, &QListWidget::itemChanged, FList,
                     rtl::EventSlot(this, [this](QListWidgetItem* Changed) { ItemChanged(Changed); }));
    SetWidget(FList);
    SetMouseWidget(FList->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TCheckListBox::~TCheckListBox() {
    DetachWidget();
}

void TCheckListBox::SetColumns(Integer Value) {
    FColumns = std::max<Integer>(0, Value);
    ApplyColumns();
}

Integer TCheckListBox::ItemHeight() const {
    if (FItemHeight > 0) {
        return FItemHeight;
    }
    // Without a set height the font decides, with a floor of 13 pixels; SetItemHeight with 0 or
    // less returns to this.
    return std::max(13, QFontMetrics(Font()->ToQFont()).height());
}

void TCheckListBox::SetItemHeight(Integer Value) {
    FItemHeight = std::max<Integer>(0, Value);
    ApplyColumns();
}

void TCheckListBox::Resize() {
    TWinControl::Resize();
    ApplyColumns();
}

void TCheckListBox::FontChanged() {
    TWinControl::FontChanged();
    ApplyColumns();
}

void TCheckListBox::ApplyColumns() {
    // Cells are as wide as the inside of the frame: the frame's width must not push the last
    // column, or a one-column list, past the view and bring a scroll bar.
    const Integer Interna = std::max<Integer>(1, Width() - 2 * FList->frameWidth());
    if (FColumns > 0) {
        FList->setFlow(QListView::TopToBottom);
        FList->setWrapping(true);
        // A scroll bar only when the items need more columns than are shown: one shown for a
        // moment would take a row's height and spread the items over more columns.
        const Integer Linhas = std::max<Integer>(1, (Height() - 2 * FList->frameWidth()) / ItemHeight());
        // Rounds the needed columns up. With 7 rows, 10 items need (10 + 6) / 7 = 2 columns and
        // fit in 2, while 15 items need 3 and allow the scroll bar.
        const bool Cabem = (FList->count() + Linhas - 1) / Linhas <= FColumns;
        FList->setHorizontalScrollBarPolicy(Cabem ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        // The division rounds down, so the columns together never exceed the inside width: 119
        // pixels in 3 columns gives 39 each, 117 in total.
        FList->setGridSize(QSize(std::max<Integer>(1, Interna / FColumns), ItemHeight()));
    } else {
        // One column never scrolls sideways; a caption too long for it is cut.
        FList->setFlow(QListView::TopToBottom);
        FList->setWrapping(false);
        FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // An empty size turns Qt's grid off, and the items take their natural height.
        FList->setGridSize(FItemHeight > 0 ? QSize(Interna, FItemHeight) : QSize());
    }
}

QListWidgetItem* TCheckListBox::Item(Integer Index) const {
    QListWidgetItem* Result = FList->item(Index);
    if (Result == nullptr) {
        IndexError(Index);
    }
    return Result;
}

Integer TCheckListBox::ItemIndex() const {
    return FList->currentRow();
}

void TCheckListBox::SetItemIndex(Integer Value) {
    ++FUpdating;
    // Row -1 clears the current item; the counter around the call keeps it from firing Click.
    FList->setCurrentRow(Value < 0 || Value >= FList->count() ? -1 : Value);
    --FUpdating;
}

TCheckBoxState TCheckListBox::State(Integer Index) const {
    return static_cast<TCheckBoxState>(Item(Index)->data(StateRole).toInt());
}

void TCheckListBox::SetState(Integer Index, TCheckBoxState Value) {
    // Looked up before the counter is raised, so that an index error cannot leave FUpdating stuck
    // above zero.
    QListWidgetItem* Target = Item(Index);
    ++FUpdating;
    // Between the two writes the stored state and Qt's state disagree. Without the counter,
    // ItemChanged would take that for a click and advance the state again.
    Target->setData(StateRole, int(Value));
    Target->setCheckState(QtStates[Value]);
    --FUpdating;
}

bool TCheckListBox::ItemEnabled(Integer Index) const {
    return Item(Index)->flags().testFlag(Qt::ItemIsEnabled);
}

void TCheckListBox::SetItemEnabled(Integer Index, bool Value) {
    QListWidgetItem* Target = Item(Index);
    Target->setFlags(Target->flags().setFlag(Qt::ItemIsEnabled, Value));
}

void TCheckListBox::SetSorted(bool Value) {
    if (Value == FSorted) {
        return;
    }
    FSorted = Value;
    if (!Value) {
        return;
    }
    ++FUpdating;
    // The current item is remembered by pointer, as its row changes with the sort. takeItem does
    // not delete, so the pointer stays valid and the items keep their objects and states.
    const QListWidgetItem* Current = FList->currentItem();
    std::vector<QListWidgetItem*> Taken;
    while (FList->count() > 0) {
        Taken.push_back(FList->takeItem(0));
    }
    // Stable, so texts that differ just in case keep their relative order.
    std::stable_sort(Taken.begin(), Taken.end(), [](const QListWidgetItem* A, const QListWidgetItem* B) {
        return rtl::AnsiCompareText(A->text(), B->text()) < 0;
    });
    for (QListWidgetItem* I : Taken) {
        FList->addItem(I);
    }
    FList->setCurrentItem(const_cast<QListWidgetItem*>(Current));
    --FUpdating;
}

void TCheckListBox::ItemChanged(QListWidgetItem* Changed) {
    if (FUpdating > 0) {
        return;
    }
    const auto Old = static_cast<TCheckBoxState>(Changed->data(StateRole).toInt());
    if (Changed->checkState() == QtStates[Old]) {
        return;  // text or flags
    }
    // The user's click: the platform's cycle, whatever state Qt moved to.
    TCheckBoxState New = cbUnchecked;
    // With AllowGrayed, a click on a checked item makes Qt uncheck it, and this turns it to grayed
    // instead. On a grayed item Qt moves to checked, and this turns it to unchecked.
    if (Old == cbUnchecked) {
        New = cbChecked;
    } else if (Old == cbChecked && FAllowGrayed) {
        New = cbGrayed;
    }
    // Runs before the event so that the handler reads the new state; the signals it causes are
    // ignored through FUpdating.
    SetState(FList->row(Changed), New);
    OnClickCheck(this);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool CheckLstClassesRegistered =
    (rtl::RegisterClasses({TCheckListBox::StaticClass()}), true);
}  // namespace
