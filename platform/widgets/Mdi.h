#pragma once
// The client area of an MDI main form: child forms live in its QMdiArea as sub-windows.
//
// Forms.h does not know of it yet; a form of style fsMDIForm would create one (alClient) and an
// fsMDIChild form would attach itself to the main form's client:
//
//   auto* Client = new TMdiClient(MainForm);
//   Client->SetParent(MainForm);
//   Client->AddChild(Child);                        // or rtl::AttachMDIChild(MainForm, Child)
//   MainForm's MDIChildCount()  -> rtl::FindMDIClient(MainForm)->MDIChildCount()
#include <QPointer>
#include <utility>
#include <vector>

#include "platform/widgets/Controls.h"

class QMdiArea;
class QMdiSubWindow;

// Children are counted from the top of the stacking order: MDIChildren(0) is the one in front,
// as on the platform. A child freed leaves the list (its sub-window goes with it); RemoveChild
// makes it a top-level window again.
class TMdiClient : public TWinControl {
    TARNEX_CLASS(TMdiClient, TWinControl)
public:
    explicit TMdiClient(TComponent* AOwner = nullptr);
    ~TMdiClient() override;
    // Puts Child (shown with the client) in a sub-window and activates it; again: no change.
    void AddChild(TCustomForm* Child);
    void RemoveChild(TCustomForm* Child);
    Integer MDIChildCount() const { return static_cast<Integer>(FChildren.size()); }
    // EListError out of range.
    TCustomForm* MDIChildren(Integer Index) const;
    // The current child, even when the main window is not active; nullptr when none.
    TCustomForm* ActiveMDIChild() const;
    void SetActiveMDIChild(TCustomForm* Child);
    void Cascade();
    void Tile();
    void Next();
    void Previous();
    QMdiArea* MdiArea() const { return FArea; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomForm* FormOf(const QMdiSubWindow* Window) const;
    QMdiArea* FArea;
    std::vector<std::pair<TCustomForm*, QPointer<QMdiSubWindow>>> FChildren;
};

namespace rtl {
// The MDI client among Form's controls; nullptr when it has none.
TMdiClient* FindMDIClient(const TCustomForm* Form);
// Attaches Child to MainForm's MDI client, creating the client (alClient) when there is none.
void AttachMDIChild(TCustomForm* MainForm, TCustomForm* Child);
}  // namespace rtl
