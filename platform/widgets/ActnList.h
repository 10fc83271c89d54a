#pragma once
// Actions and action lists, with the platform's shortcut dispatch.
//
// An action holds what a command shows (Caption, Enabled, Hint, ShortCut...) and what it does
// (OnExecute); buttons and menu items linked to it follow its changes and execute it when clicked.
// Action lists owned by a form (or by a frame inside one) take that form's keys: a key press first
// goes to the form's menus, then to its action lists, then to the main form's; the first enabled
// item with the shortcut executes and the key is consumed. Nothing goes through QShortcut.
//
//   auto* Lista = new TActionList(Form);
//   auto* Salvar = new TAction(Form);
//   Salvar->SetActionList(Lista);
//   Salvar->SetCaption("&Salvar");
//   Salvar->SetShortCut(rtl::TextToShortCut("Ctrl+S"));
//   Salvar->OnExecute = TNotifyEvent::Bind(this, &TfrmCadastro::SalvarExecute);
//   TControlActionLink Link(BotaoSalvar);   // lives as long as the button
//   Link.SetAction(Salvar);
#include <QString>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Types.h"

class TActionList;
class TBasicAction;
class TControl;
class TCustomAction;
class TCustomForm;
class TImageList;

using TActionEvent = TEvent<void(TBasicAction* Action, bool& Handled)>;
using THintEvent = TEvent<void(QString& HintStr, bool& CanShow)>;

// A client's tie to an action: the action calls Apply after every change of what it shows and
// ActionFreed when it goes. A client holds its link by composition.
class TActionLink {
public:
    TActionLink() = default;
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;
    virtual ~TActionLink();

    TCustomAction* Action() const { return FAction; }
    // Links to Value (nullptr unlinks) and applies its properties at once.
    void SetAction(TCustomAction* Value);
    // Executes the action with Client as its ActionComponent; false when not linked or not handled.
    bool Execute(TComponent* Client = nullptr);

protected:
    friend class TCustomAction;
    // Takes Caption, Enabled, Hint, Visible, Checked, ShortCut and ImageIndex from the action.
    virtual void Apply(const TCustomAction& Action) = 0;
    virtual void ActionFreed() {}

private:
    TCustomAction* FAction = nullptr;
};

// Links any control: Caption, Enabled, Hint and Visible follow the action, and the control's
// click (OnClick) executes it; the OnClick it had is given back when unlinked. The link must not
// outlive the control.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* AControl);
    ~TControlActionLink() override;
    TControl* Control() const { return FControl; }

protected:
    void Apply(const TCustomAction& Action) override;
    void ActionFreed() override;

private:
    void Hook();
    void Unhook();
    TControl* FControl;
    TNotifyEvent FSavedClick;
    bool FHooked = false;
};

class TBasicAction : public TComponent {
    TARNEX_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner = nullptr);

    // OnExecute: true when a handler ran.
    virtual bool Execute();
    // OnUpdate: true when a handler ran.
    virtual bool Update();
    // The client that executes the action while it runs (nullptr from code or a shortcut).
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value) { FActionComponent = Value; }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

private:
    TComponent* FActionComponent = nullptr;
};

// An action that belongs to an action list (its parent component when streamed).
class TContainedAction : public TBasicAction {
    TARNEX_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* AOwner = nullptr);
    ~TContainedAction() override;

    TActionList* ActionList() const { return FActionList; }
    // Leaves the old list and joins Value at its end.
    void SetActionList(TActionList* Value);
    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& Value) { FCategory = Value; }
    // Position in the list; -1 outside one.
    Integer Index() const;
    // Moves the action to Value in its list (clamped to the list; nothing outside one).
    void SetIndex(Integer Value);

    // The list's OnExecute first (when it sets Handled), then OnExecute.
    bool Execute() override;
    // The list's OnUpdate first (when it sets Handled), then OnUpdate.
    bool Update() override;

    // Also while loading, so that the reader hands it the list it is read in.
    bool HasParent() const override;
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    TActionList* FActionList = nullptr;
    QString FCategory;
};

class TCustomAction : public TContainedAction {
    TARNEX_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* AOwner = nullptr);
    // The linked clients hear ActionFreed.
    ~TCustomAction() override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // Update, then (when enabled) the inherited Execute; false for a disabled action.
    bool Execute() override;
    // OnHint may change the hint or hide it; true when it is to be shown.
    bool DoHint(QString& HintStr);

    int ClientCount() const { return static_cast<int>(FClients.size()); }

    THintEvent OnHint;

private:
    friend class TActionLink;
    void Changed();
    std::vector<TActionLink*> FClients;
    QString FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    Integer FHelpContext = 0;
    QString FHint;
    Integer FImageIndex = -1;
    TShortCut FShortCut = scNone;
    bool FVisible = true;
};

class TAction : public TCustomAction {
    TARNEX_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* AOwner = nullptr);
};

// Something that takes shortcuts for the form it belongs to (action lists, menus). The dispatcher
// asks the sources of a form in rank order (menus 0, action lists 1), each rank in creation order.
class TShortCutSource {
public:
    TShortCutSource(TComponent* Self, int Rank);
    TShortCutSource(const TShortCutSource&) = delete;
    TShortCutSource& operator=(const TShortCutSource&) = delete;
    virtual ~TShortCutSource();
    // The form the owner chain leads to (through frames and other controls); nullptr when none.
    TCustomForm* ShortCutForm() const;
    int ShortCutRank() const { return FRank; }
    // True when an enabled item with ShortCut executed.
    virtual bool IsShortCut(TShortCut ShortCut) = 0;
    // An Alt+character that the form's controls left: true when an item took it as its
    // caption's accelerator (a main menu's top item). None by default.
    virtual bool IsMenuChar(QChar Char);

private:
    TComponent* FSelf;
    int FRank;
};

class TActionList : public TComponent, public TShortCutSource {
    TARNEX_CLASS(TActionList, TComponent)
public:
    explicit TActionList(TComponent* AOwner = nullptr);
    // Frees its actions, last first, as on the platform.
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    // EListError out of range.
    TContainedAction* Actions(int Index) const;
    int IndexOf(const TContainedAction* Action) const;
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);

    // The actions in order: the first one with ShortCut that is enabled after its Update and
    // whose Execute is handled wins.
    bool IsShortCut(TShortCut ShortCut) override;
    // The actions that Root owns, in list order (the form's writer skips them: they have a parent).
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
    TImageList* FImages = nullptr;
};

namespace rtl {
// Offers Key with Shift to Form's shortcut sources, then to the main form's (when another form):
// true when one executed (the key is consumed). Forms' key handling calls it before OnKeyDown;
// until Forms does, the first action list or menu installs an application event filter that
// calls it for key presses reaching a form's controls.
bool DispatchShortCut(TCustomForm& Form, Word Key, TShiftState Shift);
// Offers an Alt+character that no control of the form took to the form's own menus (not the main
// form's), in creation order; true when one took it.
bool DispatchMenuChar(TCustomForm& Form, QChar Char);
// The form whose sources take the keys the other forms leave (the platform's Application.MainForm).
void SetShortCutMainForm(TCustomForm* Form);
TCustomForm* ShortCutMainForm();
}  // namespace rtl
