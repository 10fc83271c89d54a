/*
 * Runs commands from clicks and keys, and keeps linked controls showing what their action holds. A
 * setter that changes an action calls Changed, which hands the action to each link's Apply; a
 * click goes back through the link's Execute. Keys enter at an application-wide event filter,
 * which finds the form of the focused control and asks the registered sources belonging to that
 * form, then those of the main form. Action lists are such sources and run their matching actions.
 * The registry and the main form are globals of this unit, and handlers may alter lists while they
 * run, so the loops walk copies.
 */
#include "platform/widgets/ActnList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImgList.h"

// --- TActionLink -------------------------------------------------------------------------------------

TActionLink::~TActionLink() {
    // Takes the link out of the action's client list, so that a later Changed does not call Apply
    // on a destroyed link. After ActionFreed the pointer is already null and there is nothing to
    // remove.
    if (FAction != nullptr) {
        auto& Clients = FAction->FClients;
        Clients.erase(std::remove(Clients.begin(), Clients.end(), this), Clients.end());
    }
}

// Setting the same action again returns early, so a link is registered once per action and its
// properties are not reapplied. Moving from one action to another leaves the first one's client
// list before joining the second's.
void TActionLink::SetAction(TCustomAction* Value) {
    if (Value == FAction) {
        return;
    }
    if (FAction != nullptr) {
        auto& Clients = FAction->FClients;
        Clients.erase(std::remove(Clients.begin(), Clients.end(), this), Clients.end());
    }
    FAction = Value;
    if (FAction != nullptr) {
        FAction->FClients.push_back(this);
        Apply(*FAction);
    }
}

bool TActionLink::Execute(TComponent* Client) {
    if (FAction == nullptr) {
        return false;
    }
    // Held in a local because the handler may relink this link while it runs: the component must
    // be cleared on the action that received it, not on the new one. Both the normal and the
    // throwing path clear it.
    TCustomAction* const Action = FAction;
    Action->SetActionComponent(Client);
    bool Result = false;
    try {
        Result = Action->Execute();
    } catch (...) {
        Action->SetActionComponent(nullptr);
        throw;
    }
    Action->SetActionComponent(nullptr);
    return Result;
}

// --- TControlActionLink ------------------------------------------------------------------------------

TControlActionLink::TControlActionLink(TControl* AControl) : FControl(AControl) {}

// Gives the click back while FControl is still alive; the base destructor then leaves the action's
// client list.
TControlActionLink::~TControlActionLink() {
    Unhook();
}

// The FHooked guard matters because Apply calls this on each change: a second pass would save the
// link's own handler in FSavedClick and lose the control's original one. FHooked also implies a
// non-null FControl, which Unhook relies on.
void TControlActionLink::Hook() {
    if (FHooked || FControl == nullptr) {
        return;
    }
    FSavedClick = FControl->OnClick;
    FControl->OnClick = TNotifyEvent([this](TObject*) { Execute(FControl); });
    FHooked = true;
}

void TControlActionLink::Unhook() {
    if (!FHooked) {
        return;
    }
    FControl->OnClick = FSavedClick;
    FSavedClick = TNotifyEvent();
    FHooked = false;
}

// The first Apply also takes over the click, so linking and hooking happen in one step. Checked,
// ShortCut and ImageIndex are not passed on here.
void TControlActionLink::Apply(const TCustomAction& Action) {
    if (FControl == nullptr) {
        return;
    }
    Hook();
    FControl->SetCaption(Action.Caption());
    FControl->SetEnabled(Action.Enabled());
    FControl->SetHint(Action.Hint());
    FControl->SetVisible(Action.Visible());
}

// The control gets its earlier OnClick back, but keeps the caption, hint and states last applied.
void TControlActionLink::ActionFreed() {
    Unhook();
}

// --- TBasicAction ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBasicAction) {
    P.Event("OnExecute", &TBasicAction::OnExecute);
    P.Event("OnUpdate", &TBasicAction::OnUpdate);
}

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

bool TBasicAction::Execute() {
    if (!OnExecute.Assigned()) {
        return false;
    }
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate.Assigned()) {
        return false;
    }
    OnUpdate(this);
    return true;
}

// --- TContainedAction --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TContainedAction) {
    P.String("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

// Leaving the list here is what lets the list's destructor loop end, and it keeps FActions free of
// destroyed actions.
TContainedAction::~TContainedAction() {
    SetActionList(nullptr);
}

void TContainedAction::SetActionList(TActionList* Value) {
    if (Value == FActionList) {
        return;
    }
    // The action is erased before OnChange fires, so a handler that reads Index() gets -1 although
    // ActionList() still returns the old list. A move between two lists fires OnChange on both,
    // the old one first.
    if (FActionList != nullptr) {
        auto& List = FActionList->FActions;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
        FActionList->OnChange(FActionList);
    }
    FActionList = Value;
    if (FActionList != nullptr) {
        FActionList->FActions.push_back(this);
        FActionList->OnChange(FActionList);
    }
}

Integer TContainedAction::Index() const {
    return FActionList == nullptr ? -1 : FActionList->IndexOf(this);
}

void TContainedAction::SetIndex(Integer Value) {
    const Integer Atual = Index();
    if (Atual < 0) {
        return;
    }
    auto& List = FActionList->FActions;
    // Value is the final position, counted after the action has been taken out. With A, B, C, D,
    // SetIndex(9) on B clamps to 3; erasing B leaves A, C, D, and inserting at 3 appends it: A, C,
    // D, B. Index() was not negative, so the list has at least one entry and the clamp range is
    // valid.
    const Integer Novo = std::clamp<Integer>(Value, 0, static_cast<Integer>(List.size()) - 1);
    if (Novo == Atual) {
        return;
    }
    List.erase(List.begin() + Atual);
    List.insert(List.begin() + Novo, this);
    FActionList->OnChange(FActionList);
}

// Handled starts false, so a list handler that leaves it alone lets the action's own OnExecute run
// as well. The result is false only when neither the list nor the action handled it.
bool TContainedAction::Execute() {
    if (FActionList != nullptr && FActionList->OnExecute.Assigned()) {
        bool Handled = false;
        FActionList->OnExecute(this, Handled);
        if (Handled) {
            return true;
        }
    }
    return inherited::Execute();
}

bool TContainedAction::Update() {
    if (FActionList != nullptr && FActionList->OnUpdate.Assigned()) {
        bool Handled = false;
        FActionList->OnUpdate(this, Handled);
        if (Handled) {
            return true;
        }
    }
    return inherited::Update();
}

bool TContainedAction::HasParent() const {
    return FActionList != nullptr || ComponentState().Contains(csLoading);
}

TComponent* TContainedAction::GetParentComponent() const {
    return FActionList;
}

// A parent that is not an action list, or nullptr, is ignored and the current list stays; leaving
// a list takes SetActionList(nullptr).
void TContainedAction::SetParentComponent(TComponent* Value) {
    if (auto* List = dynamic_cast<TActionList*>(Value)) {
        SetActionList(List);
    }
}

// --- TCustomAction -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCustomAction) {
    // The Default values below equal the field initialisers in the class; change both together, or
    // a new action will not match its declared defaults.
    P.String("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
    P.Boolean("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
    P.Boolean("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
    P.Integer("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
    P.String("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    P.Integer("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
    // Streamed as the number, as the platform's forms store it.
    P.Integer("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(scNone);
    P.Boolean("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
    P.Event("OnHint", &TCustomAction::OnHint);
}

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

// Each link's FAction is cleared before ActionFreed is called, so the callback finds the link
// already unlinked and its destructor will not reach into this action. Emptying FClients first
// leaves the loop to work on its own copy.
TCustomAction::~TCustomAction() {
    const std::vector<TActionLink*> Clients = FClients;
    FClients.clear();
    for (TActionLink* Link : Clients) {
        Link->FAction = nullptr;
        Link->ActionFreed();
    }
}

// The copy keeps the iteration valid when an Apply links or unlinks a client of this action.
void TCustomAction::Changed() {
    const std::vector<TActionLink*> Clients = FClients;
    for (TActionLink* Link : Clients) {
        Link->Apply(*this);
    }
}

// This setter and the similar ones below store the value before calling Changed, because Apply
// reads it back from the action. The comparison keeps an OnUpdate handler that sets the same value
// on each run from refreshing the clients every time.
void TCustomAction::SetCaption(const QString& Value) {
    if (Value != FCaption) {
        FCaption = Value;
        Changed();
    }
}

void TCustomAction::SetChecked(bool Value) {
    if (Value != FChecked) {
        FChecked = Value;
        Changed();
    }
}

void TCustomAction::SetEnabled(bool Value) {
    if (Value != FEnabled) {
        FEnabled = Value;
        Changed();
    }
}

void TCustomAction::SetHint(const QString& Value) {
    if (Value != FHint) {
        FHint = Value;
        Changed();
    }
}

void TCustomAction::SetImageIndex(Integer Value) {
    if (Value != FImageIndex) {
        FImageIndex = Value;
        Changed();
    }
}

void TCustomAction::SetShortCut(TShortCut Value) {
    if (Value != FShortCut) {
        FShortCut = Value;
        Changed();
    }
}

void TCustomAction::SetVisible(bool Value) {
    if (Value != FVisible) {
        FVisible = Value;
        Changed();
    }
}

// FEnabled is read after Update, so an OnUpdate handler decides whether this very call goes ahead.
// An action stored as disabled still runs if its handler enables it here.
bool TCustomAction::Execute() {
    Update();
    return FEnabled && inherited::Execute();
}

// CanShow starts true, so the hint is shown unless the handler clears it.
bool TCustomAction::DoHint(QString& HintStr) {
    bool CanShow = true;
    OnHint(HintStr, CanShow);
    return CanShow;
}

TARNEX_IMPLEMENT_CLASS(TAction) {}

TAction::TAction(TComponent* AOwner) : TCustomAction(AOwner) {}

// --- Shortcut dispatch -------------------------------------------------------------------------------

namespace {

// A function-local static is built on first use, so a source created during static initialisation
// still finds the registry ready.
std::vector<TShortCutSource*>& Sources() {
    static std::vector<TShortCutSource*> List;
    return List;
}

TCustomForm* GMainForm = nullptr;
// Becomes null when the main form's widget is destroyed, which tells ShortCutMainForm that the raw
// GMainForm pointer may no longer be used.
QPointer<QWidget> GMainFormWidget;

// Key presses reaching a control inside a form go to the form's shortcut sources before the
// control's own key handling.
class TShortCutFilter : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // The filter sits on the application and sees the events of every object in its thread, so
        // anything but a widget's key press leaves at once. The last test lets through the event
        // that this filter is itself delivering.
        if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType() || Event == FDelivering) {
            return false;
        }
        auto* KeyEvent = static_cast<QKeyEvent*>(Event);
        const Word Key = rtl::KeyFromQt(KeyEvent->key(), KeyEvent->modifiers());
        if (Key == 0) {
            return false;
        }
        TControl* Control = rtl::FindControl(static_cast<QWidget*>(Watched));
        TCustomForm* Form = Control == nullptr ? nullptr : rtl::GetParentForm(Control);
        if (Form == nullptr) {
            return false;
        }
        bool Handled = false;
        if (!rtl::GuardEvent(Form, [&] {
                Handled = rtl::DispatchShortCut(*Form, Key, rtl::ShiftStateFromQt(KeyEvent->modifiers()));
            })) {
            Handled = true;  // the handler that raised had the key: it goes no further
        }
        if (!Handled) {
            // Delivers the key here, once: the controls' own re-sends and the propagation to
            // parent widgets would otherwise offer it to the shortcuts again.
            QEvent* const Outer = FDelivering;
            // The previous value is put back afterwards because deliveries can nest: a key handler
            // may run an event loop in which another key press arrives.
            FDelivering = Event;
            QCoreApplication::sendEvent(Watched, Event);
            FDelivering = Outer;
        }
        // By now the key has been either consumed or delivered, so returning true stops Qt from
        // delivering it a second time.
        Event->accept();
        return true;
    }

private:
    QEvent* FDelivering = nullptr;
};

// The application owns the filter, and the QPointer turns null when the application deletes it, so
// a later application object gets a new one. Without an application nothing is installed, and the
// next source created tries again.
void InstallFilter() {
    static QPointer<TShortCutFilter> Filter;
    if (Filter.isNull() && QCoreApplication::instance() != nullptr) {
        Filter = new TShortCutFilter;
        Filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(Filter);
    }
}

bool FormShortCut(TCustomForm* Form, TShortCut ShortCut) {
    // A copy: a handler may create or free sources.
    std::vector<TShortCutSource*> Ordered;
    for (TShortCutSource* Source : Sources()) {
        if (Source->ShortCutForm() == Form) {
            Ordered.push_back(Source);
        }
    }
    // Stable, so that sources of equal rank keep their registration order: an action list, a menu
    // and a second action list with ranks 1, 0, 1 are asked as menu, first list, second list.
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const TShortCutSource* A, const TShortCutSource* B) {
        return A->ShortCutRank() < B->ShortCutRank();
    });
    for (TShortCutSource* Source : Ordered) {
        // The registry is searched again before each call, since an earlier source's handler may
        // have freed this one. The search must stay in front of IsShortCut, because it compares
        // only the pointer.
        const auto& Live = Sources();
        if (std::find(Live.begin(), Live.end(), Source) != Live.end() && Source->IsShortCut(ShortCut)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TShortCutSource::TShortCutSource(TComponent* Self, int Rank) : FSelf(Self), FRank(Rank) {
    Sources().push_back(this);
    InstallFilter();
}

TShortCutSource::~TShortCutSource() {
    auto& List = Sources();
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

bool TShortCutSource::IsMenuChar(QChar) {
    return false;
}

// Worked out at each call instead of stored, so a change of owner or parent takes effect with the
// next key. The walk begins at the owner, and a control without a parent form passes the search on
// to its own owner.
TCustomForm* TShortCutSource::ShortCutForm() const {
    for (TComponent* C = FSelf->Owner(); C != nullptr; C = C->Owner()) {
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) {
            return Form;
        }
        if (auto* Control = dynamic_cast<TControl*>(C)) {
            if (TCustomForm* Form = rtl::GetParentForm(Control)) {
                return Form;
            }
        }
    }
    return nullptr;
}

namespace rtl {

bool DispatchShortCut(TCustomForm& Form, Word Key, TShiftState Shift) {
    const TShortCut Code = rtl::ShortCut(Key, Shift);
    // Actions without a shortcut hold scNone, so letting this code through would match all of
    // them.
    if (Code == scNone) {
        return false;
    }
    if (FormShortCut(&Form, Code)) {
        return true;
    }
    TCustomForm* Main = ShortCutMainForm();
    // The comparison with Form keeps the main form's sources from being asked twice when the key
    // was pressed in the main form itself.
    return Main != nullptr && Main != &Form && FormShortCut(Main, Code);
}

bool DispatchMenuChar(TCustomForm& Form, QChar Char) {
    // A copy: a handler may create or free sources.
    const std::vector<TShortCutSource*> Ordered = Sources();
    for (TShortCutSource* Source : Ordered) {
        const auto& Live = Sources();
        if (std::find(Live.begin(), Live.end(), Source) != Live.end() && Source->ShortCutForm() == &Form &&
            Source->IsMenuChar(Char)) {
            return true;
        }
    }
    return false;
}

// The widget is recorded together with the form; a form that has no widget at this moment counts
// as no main form.
void SetShortCutMainForm(TCustomForm* Form) {
    GMainForm = Form;
    GMainFormWidget = Form == nullptr ? nullptr : Form->Widget();
}

TCustomForm* ShortCutMainForm() {
    return GMainFormWidget.isNull() ? nullptr : GMainForm;
}

}  // namespace rtl

// --- TActionList -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TActionList) {
    P.Component("Images", &TActionList::Images, &TActionList::SetImages);
    P.Event("OnChange", &TActionList::OnChange);
    P.Event("OnExecute", &TActionList::OnExecute);
    P.Event("OnUpdate", &TActionList::OnUpdate);
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner), TShortCutSource(this, 1) {}

// Each delete shrinks FActions through the action's destructor, so the loop rereads the last entry
// instead of using iterators. Actions in the list are freed whoever owns them, and OnChange fires
// for each removal.
TActionList::~TActionList() {
    while (!FActions.empty()) {
        delete FActions.back();
    }
}

TContainedAction* TActionList::Actions(int Index) const {
    if (Index < 0 || Index >= ActionCount()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return FActions[static_cast<std::size_t>(Index)];
}

// Compares addresses without touching the action; -1 when it is not in this list.
int TActionList::IndexOf(const TContainedAction* Action) const {
    const auto It = std::find(FActions.begin(), FActions.end(), Action);
    return It == FActions.end() ? -1 : static_cast<int>(It - FActions.begin());
}

void TActionList::SetImages(TImageList* Value) {
    SetReference(FImages, Value);
}

// Forgets the image list when it is removed, so Images() does not return a destroyed object.
void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
    }
}

// Two actions may share a shortcut: if the first is disabled or has no handler, its Execute
// returns false and the second is tried. Entries that are not TCustomAction have no shortcut and
// are skipped.
bool TActionList::IsShortCut(TShortCut ShortCut) {
    const std::vector<TContainedAction*> Actions = FActions;
    for (TContainedAction* Contained : Actions) {
        auto* Action = dynamic_cast<TCustomAction*>(Contained);
        if (Action == nullptr || Action->ShortCut() != ShortCut || IndexOf(Action) < 0) {
            continue;
        }
        // Execute runs Update first and refuses a disabled action; the next one gets its turn.
        if (Action->Execute()) {
            return true;
        }
    }
    return false;
}

// Actions owned by another component are left out, even though they are in this list. The copy
// lets Proc change the list during the walk.
void TActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    const std::vector<TContainedAction*> Actions = FActions;
    for (TContainedAction* Action : Actions) {
        if (Action->Owner() == Root) {
            Proc(Action);
        }
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ActnListClassesRegistered =
    (rtl::RegisterClasses({TActionList::StaticClass(), TAction::StaticClass()}), true);
}  // namespace
