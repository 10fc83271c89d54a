#include "platform/widgets/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "platform/widgets/Application.h"
#include "platform/widgets/ImgList.h"

// Takes what the item shows from its action.
class TMenuItemLink : public TActionLink {
public:
    explicit TMenuItemLink(TMenuItem* AItem) : FItem(AItem) {}

protected:
    void Apply(const TCustomAction& Action) override {
        FItem->SetCaption(Action.Caption());
        FItem->SetChecked(Action.Checked());
        FItem->SetEnabled(Action.Enabled());
        FItem->SetHint(Action.Hint());
        FItem->SetImageIndex(Action.ImageIndex());
        FItem->SetShortCut(Action.ShortCut());
        FItem->SetVisible(Action.Visible());
    }

private:
    TMenuItem* FItem;
};

namespace rtl {

QString StripHotkey(const QString& Caption) {
    QString Result;
    Result.reserve(Caption.size());
    for (qsizetype I = 0; I < Caption.size(); ++I) {
        if (Caption.at(I) == QLatin1Char('&')) {
            if (I + 1 < Caption.size() && Caption.at(I + 1) == QLatin1Char('&')) {
                Result += QLatin1Char('&');
                ++I;
            }
            continue;
        }
        Result += Caption.at(I);
    }
    return Result;
}

}  // namespace rtl

// --- TMenuItem ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TMenuItem) {
    P.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    P.Boolean("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    P.Boolean("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    P.Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    P.Integer("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    P.String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    P.Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    P.Boolean("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    P.Integer("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(scNone);
    P.Boolean("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    P.Event("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FQtAction(new QAction) {
    QObject::connect(FQtAction, &QAction::triggered, FQtAction, [this] {
        rtl::GuardEvent(this, [this] { Click(); });
        if (FQtAction != nullptr) {
            ApplyCheck();  // Qt toggled a checkable action by itself
        }
    });
}

TMenuItem::~TMenuItem() {
    FLink.reset();
    if (FParent != nullptr) {
        FParent->Remove(this);
    }
    Clear();
    delete FQtAction;
    FQtAction = nullptr;
    delete FSubMenu;
}

void TMenuItem::ApplyText() {
    FQtAction->setSeparator(IsLine());
    QString Text = FCaption;
    if (FShortCut != scNone) {
        Text += QLatin1Char('\t') + rtl::ShortCutToText(FShortCut);
    }
    FQtAction->setText(Text);
}

void TMenuItem::ApplyCheck() {
    FQtAction->setCheckable(FChecked || FRadioItem);
    FQtAction->setChecked(FChecked);
}

void TMenuItem::ApplyImage() {
    const TMenuItem* Root = this;
    while (Root->FParent != nullptr) {
        Root = Root->FParent;
    }
    TImageList* Images = Root->FMenu == nullptr ? nullptr : Root->FMenu->Images();
    if (Images != nullptr && FImageIndex >= 0 && FImageIndex < Images->Count()) {
        FQtAction->setIcon(Images->Icon(FImageIndex));
    } else {
        FQtAction->setIcon(QIcon());
    }
    for (TMenuItem* Item : FItems) {
        Item->ApplyImage();
    }
}

void TMenuItem::SetCaption(const QString& Value) {
    FCaption = Value;
    ApplyText();
}

void TMenuItem::SetChecked(bool Value) {
    FChecked = Value;
    if (Value && FRadioItem) {
        UncheckGroup();
    }
    ApplyCheck();
}

void TMenuItem::UncheckGroup() {
    if (FParent == nullptr) {
        return;
    }
    for (TMenuItem* Sibling : FParent->FItems) {
        if (Sibling != this && Sibling->FRadioItem && Sibling->FGroupIndex == FGroupIndex &&
            Sibling->FChecked) {
            Sibling->FChecked = false;
            Sibling->ApplyCheck();
        }
    }
}

void TMenuItem::SetEnabled(bool Value) {
    FEnabled = Value;
    FQtAction->setEnabled(Value);
}

void TMenuItem::SetVisible(bool Value) {
    FVisible = Value;
    FQtAction->setVisible(Value);
}

void TMenuItem::SetShortCut(TShortCut Value) {
    FShortCut = Value;
    ApplyText();
}

void TMenuItem::SetDefault(bool Value) {
    FDefault = Value;
    QFont Font = FQtAction->font();
    Font.setBold(Value);
    FQtAction->setFont(Font);
}

void TMenuItem::SetRadioItem(bool Value) {
    FRadioItem = Value;
    if (Value && FChecked) {
        UncheckGroup();
    }
    ApplyCheck();
}

void TMenuItem::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    ApplyImage();
}

TCustomAction* TMenuItem::Action() const {
    return FLink == nullptr ? nullptr : FLink->Action();
}

void TMenuItem::SetAction(TCustomAction* Value) {
    if (Value == nullptr) {
        FLink.reset();
        return;
    }
    if (FLink == nullptr) {
        FLink = std::make_unique<TMenuItemLink>(this);
    }
    FLink->SetAction(Value);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) {
        throw EMenuError(QStringLiteral("Índice de menu fora dos limites (%1)").arg(Index));
    }
    return FItems[static_cast<std::size_t>(Index)];
}

int TMenuItem::MenuIndex() const {
    return FParent == nullptr ? -1 : FParent->IndexOf(this);
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    const auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

QWidget* TMenuItem::Container() {
    if (FMenu != nullptr) {
        return FRootWidget.data();  // nullptr once the form that held the bar freed it
    }
    if (FSubMenu == nullptr) {
        FSubMenu = new QMenu;
        FQtAction->setMenu(FSubMenu);
    }
    return FSubMenu;
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item == nullptr) {
        return;
    }
    if (Item->FParent != nullptr) {
        throw EMenuError(QStringLiteral("Item de menu inserido duas vezes"));
    }
    if (Index < 0 || Index > Count()) {
        Index = Count();
    }
    QWidget* Box = Container();
    QAction* Before = Index < Count() ? FItems[static_cast<std::size_t>(Index)]->FQtAction : nullptr;
    if (Box != nullptr) {
        Box->insertAction(Before, Item->FQtAction);
    }
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    if (Item->FChecked && Item->FRadioItem) {
        Item->UncheckGroup();
    }
    Item->ApplyImage();
}

void TMenuItem::Delete(int Index) {
    TMenuItem* Item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
    if (QWidget* Box = Container()) {
        Box->removeAction(Item->FQtAction);
    }
}

void TMenuItem::Remove(TMenuItem* Item) {
    const int Index = IndexOf(Item);
    if (Index >= 0) {
        Delete(Index);
    }
}

void TMenuItem::Clear() {
    while (!FItems.empty()) {
        delete FItems.back();
    }
}

TMenuItem* TMenuItem::Find(const QString& ACaption) const {
    const QString Wanted = rtl::StripHotkey(ACaption);
    for (TMenuItem* Item : FItems) {
        if (rtl::StripHotkey(Item->FCaption).compare(Wanted, Qt::CaseInsensitive) == 0) {
            return Item;
        }
    }
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) {
        return;
    }
    if (OnClick.Assigned()) {
        OnClick(this);
    } else if (FLink != nullptr) {
        FLink->Execute(this);
    }
}

TMenuItem* TMenuItem::FindShortCut(TShortCut Value) {
    if (FLink != nullptr && FLink->Action() != nullptr) {
        FLink->Action()->Update();
    }
    // A hidden item keeps its shortcut (a common way to give a form a key); a disabled one, and
    // everything below it, does not.
    if (!FEnabled) {
        return nullptr;
    }
    if (Value != scNone && FShortCut == Value && FParent != nullptr) {
        return this;
    }
    const std::vector<TMenuItem*> Items = FItems;
    for (TMenuItem* Item : Items) {
        if (TMenuItem* Found = Item->FindShortCut(Value)) {
            return Found;
        }
    }
    return nullptr;
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    const std::vector<TMenuItem*> Items = FItems;
    for (TMenuItem* Item : Items) {
        if (Item->Owner() == Root) {
            Proc(Item);
        }
    }
}

bool TMenuItem::HasParent() const {
    return FParent != nullptr || ComponentState().Contains(csLoading);
}

TComponent* TMenuItem::GetParentComponent() const {
    if (FParent != nullptr && FParent->FMenu != nullptr) {
        return FParent->FMenu;
    }
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (auto* Menu = dynamic_cast<TMenu*>(Value)) {
        Menu->Items()->Add(this);
    } else if (auto* Item = dynamic_cast<TMenuItem*>(Value)) {
        Item->Add(this);
    }
}

// --- TMenu -------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TMenu) {
    P.Component("Images", &TMenu::Images, &TMenu::SetImages);
}

TMenu::TMenu(TComponent* AOwner, QWidget* Root)
    : TComponent(AOwner), TShortCutSource(this, 0), FItems(std::make_unique<TMenuItem>()), FRoot(Root) {
    FItems->FMenu = this;
    FItems->FRootWidget = Root;
}

TMenu::~TMenu() {
    FItems.reset();
    delete FRoot.data();
}

void TMenu::SetImages(TImageList* Value) {
    if (SetReference(FImages, Value)) {
        FItems->ApplyImage();
    }
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        if (FItems != nullptr) {
            FItems->ApplyImage();
        }
    }
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    FItems->GetChildren(Proc, Root);
}

bool TMenu::IsShortCut(TShortCut ShortCut) {
    TMenuItem* Item = FItems->FindShortCut(ShortCut);
    if (Item == nullptr) {
        return false;
    }
    Item->Click();
    return true;
}

TARNEX_IMPLEMENT_CLASS(TMainMenu) {}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner, new QMenuBar) {
    FBar = static_cast<QMenuBar*>(RootWidget());
}

bool TMainMenu::IsMenuChar(QChar Char) {
    const QPointer<QMenuBar> Bar = qobject_cast<QMenuBar*>(RootWidget());  // a form may have freed it
    if (Bar.isNull() || !Bar->isVisible()) {
        return false;
    }
    TMenuItem* Item = nullptr;
    for (int I = 0; I < Items()->Count() && Item == nullptr; ++I) {
        TMenuItem* Top = Items()->Items(I);
        if (Top->Visible() && Top->Enabled() && !Top->IsLine() && rtl::IsAccel(Char, Top->Caption())) {
            Item = Top;
        }
    }
    if (Item == nullptr) {
        return false;
    }
    const QPointer<QAction> Action = Item->QtAction();
    Item->Click();  // as the platform does when a top item's menu drops down
    if (Bar.isNull() || Action.isNull() || Action->menu() == nullptr || !Bar->isVisible()) {
        return true;
    }
    Bar->setActiveAction(Action);
    QMenu* Menu = Action->menu();
    for (QAction* First : Menu->actions()) {
        if (First->isVisible() && First->isEnabled() && !First->isSeparator()) {
            Menu->setActiveAction(First);
            break;
        }
    }
    return true;
}

TARNEX_IMPLEMENT_CLASS(TPopupMenu) {
    P.Boolean("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    P.Event("OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner, new QMenu) {
    FQtMenu = static_cast<QMenu*>(RootWidget());
}

void TPopupMenu::Popup(Integer X, Integer Y) {
    OnPopup(this);
    FQtMenu->popup(QPoint(X, Y));
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool MenusClassesRegistered =
    (rtl::RegisterClasses({TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()}),
     true);
}  // namespace
