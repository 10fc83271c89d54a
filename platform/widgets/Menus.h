#pragma once
// Menus over QMenu, QMenuBar and QAction: TMenuItem, TMainMenu and TPopupMenu.
//
// The Qt actions only show the items; their shortcuts are shown as text and taken by the form's
// shortcut dispatch (rtl::DispatchShortCut), never by Qt. A menu owned by a form (or by a control
// inside one) takes that form's keys before its action lists.
//
//   auto* Menu = new TMainMenu(Form);
//   auto* Arquivo = new TMenuItem(Form);
//   Arquivo->SetCaption("&Arquivo");
//   Menu->Items()->Add(Arquivo);
//   auto* Sair = new TMenuItem(Form);
//   Sair->SetCaption("Sai&r");
//   Sair->SetShortCut(rtl::TextToShortCut("Ctrl+Q"));
//   Arquivo->Add(Sair);
//
// TCustomForm has no place for a menu bar yet: TMainMenu keeps its QMenuBar (MenuBar()) for the
// form to put at its top. Alt and a top item's accelerator open it, after the form's controls. A control's PopupMenu with AutoPopup belongs to a later unit.
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/ActnList.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TImageList;
class TMenu;
class TMenuItemLink;

// Raised by Add and Insert for an item that already has a parent, and by Items out of range.
TARNEX_DECLARE_EXCEPTION(EMenuError, Exception)

class TMenuItem : public TComponent {
    TARNEX_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner = nullptr);
    // Leaves its parent and frees its items.
    ~TMenuItem() override;

    // "-" makes a separator; "&" marks the accelerator ("&&" is a plain "&").
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    bool IsLine() const { return FCaption == QLatin1String("-"); }
    bool Checked() const { return FChecked; }
    // Checking a RadioItem unchecks the RadioItems of its GroupIndex among its siblings.
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    // Drawn in bold.
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    Byte GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);

    // A linked action gives Caption, Checked, Enabled, Hint, ImageIndex, ShortCut and Visible,
    // and a click without OnClick executes it.
    TCustomAction* Action() const;
    void SetAction(TCustomAction* Value);

    // The child items.
    int Count() const { return static_cast<int>(FItems.size()); }
    // EMenuError out of range.
    TMenuItem* Items(int Index) const;
    TMenuItem* Parent() const { return FParent; }
    // Position in the parent; -1 without one.
    int MenuIndex() const;
    // EMenuError "Item de menu inserido duas vezes" when Item already has a parent.
    void Add(TMenuItem* Item);
    // Index out of range appends.
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees the items.
    void Clear();
    int IndexOf(const TMenuItem* Item) const;
    // The child whose caption, without its "&" marks, matches ACaption ignoring case; nullptr.
    TMenuItem* Find(const QString& ACaption) const;

    // OnClick when assigned, else the linked action; nothing when disabled.
    virtual void Click();
    // This item or one below it (depth first) that is visible and enabled, with ShortCut, after
    // the linked actions' Update; nullptr when none.
    TMenuItem* FindShortCut(TShortCut Value);

    // The Qt action that shows the item (and its submenu, once it has items).
    QAction* QtAction() const { return FQtAction; }
    QMenu* SubMenu() const { return FSubMenu; }

    TNotifyEvent OnClick;

    // Also while loading, so that the reader hands it the item or menu it is read in.
    bool HasParent() const override;
    // The child items that Root owns, in order.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    friend class TMenu;
    friend class TMenuItemLink;
    void ApplyText();
    void ApplyCheck();
    void ApplyImage();
    QWidget* Container();
    void UncheckGroup();

    QString FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    QString FHint;
    TShortCut FShortCut = scNone;
    bool FDefault = false;
    Byte FGroupIndex = 0;
    bool FRadioItem = false;
    Integer FImageIndex = -1;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;  // set on a menu's root item
    std::vector<TMenuItem*> FItems;
    QAction* FQtAction;
    QMenu* FSubMenu = nullptr;
    QPointer<QWidget> FRootWidget;  // the bar or popup of a root item (a form may free the bar)
    std::unique_ptr<TMenuItemLink> FLink;
};

class TMenu : public TComponent, public TShortCutSource {
    TARNEX_CLASS(TMenu, TComponent)
public:
    ~TMenu() override;
    // The root item, whose children are the menu's items.
    TMenuItem* Items() const { return FItems.get(); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    // Clicks the item FindShortCut gives; false when none.
    bool IsShortCut(TShortCut ShortCut) override;
    // The top items that Root owns, in order.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    TMenu(TComponent* AOwner, QWidget* Root);
    QWidget* RootWidget() const { return FRoot.data(); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TMenuItem> FItems;
    QPointer<QWidget> FRoot;
    TImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
    TARNEX_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner = nullptr);
    QMenuBar* MenuBar() const { return FBar; }
    // While the bar shows: the first visible, enabled top item whose caption has Char as its
    // accelerator is clicked and, with items of its own, opens its menu with the first item
    // selected. Qt's own mnemonics of the bar never act inside a form (TWinControl takes the
    // Alt keys first).
    bool IsMenuChar(QChar Char) override;

private:
    QMenuBar* FBar;
};

class TPopupMenu : public TMenu {
    TARNEX_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner = nullptr);
    // OnPopup, then shows the menu at screen point (X, Y) and returns at once.
    virtual void Popup(Integer X, Integer Y);
    QMenu* QtMenu() const { return FQtMenu; }
    // Stored for the controls' PopupMenu (a later unit shows it on right click).
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }

    TNotifyEvent OnPopup;

private:
    QMenu* FQtMenu;
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
};

namespace rtl {
// Caption without its "&" marks ("&&" gives "&").
QString StripHotkey(const QString& Caption);
}  // namespace rtl
