#include "platform/widgets/Mdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "platform/widgets/Forms.h"

TARNEX_IMPLEMENT_CLASS(TMdiClient) {}

TMdiClient::TMdiClient(TComponent* AOwner) : TWinControl(AOwner) {
    FArea = new QMdiArea;
    SetWidget(FArea);
    SetColor(clAppWorkSpace);
    SetAlign(alClient);
}

TMdiClient::~TMdiClient() {
    // The children outlive the area as top-level windows (their owner frees them).
    while (!FChildren.empty() && Widget() != nullptr) {
        RemoveChild(FChildren.back().first);
    }
    for (const auto& [Child, Window] : FChildren) {
        Child->RemoveFreeNotification(this);
    }
    DetachWidget();
}

void TMdiClient::AddChild(TCustomForm* Child) {
    if (Child == nullptr || std::any_of(FChildren.begin(), FChildren.end(),
                                        [Child](const auto& P) { return P.first == Child; })) {
        return;
    }
    QWidget* Inner = Child->Widget();
    Inner->setWindowFlags(Qt::Widget);
    QMdiSubWindow* Window = FArea->addSubWindow(Inner);
    Window->setWindowTitle(Child->Caption());
    Window->resize(Window->sizeHint().expandedTo(QSize(Child->Width(), Child->Height())));
    FChildren.emplace_back(Child, Window);
    Child->FreeNotification(this);
    Child->Show();
    Window->show();
    FArea->setActiveSubWindow(Window);
}

void TMdiClient::RemoveChild(TCustomForm* Child) {
    const auto It =
        std::find_if(FChildren.begin(), FChildren.end(), [Child](const auto& P) { return P.first == Child; });
    if (It == FChildren.end()) {
        return;
    }
    QPointer<QMdiSubWindow> Window = It->second;
    FChildren.erase(It);
    Child->RemoveFreeNotification(this);
    if (Window != nullptr) {
        if (QWidget* Inner = Child->Widget()) {
            Window->setWidget(nullptr);
            Inner->setParent(nullptr, Qt::Window);
        }
        FArea->removeSubWindow(Window);
        delete Window.data();
    }
}

TCustomForm* TMdiClient::FormOf(const QMdiSubWindow* Window) const {
    for (const auto& [Child, W] : FChildren) {
        if (Window != nullptr && W == Window) {
            return Child;
        }
    }
    return nullptr;
}

TCustomForm* TMdiClient::MDIChildren(Integer Index) const {
    if (Index < 0 || Index >= MDIChildCount()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    QList<QMdiSubWindow*> Windows = FArea->subWindowList(QMdiArea::StackingOrder);
    std::reverse(Windows.begin(), Windows.end());
    std::vector<TCustomForm*> Ordered;
    for (const QMdiSubWindow* W : Windows) {
        if (TCustomForm* Form = FormOf(W)) {
            Ordered.push_back(Form);
        }
    }
    return Index < static_cast<Integer>(Ordered.size()) ? Ordered[Index] : FChildren[Index].first;
}

TCustomForm* TMdiClient::ActiveMDIChild() const {
    return FormOf(FArea->currentSubWindow());
}

void TMdiClient::SetActiveMDIChild(TCustomForm* Child) {
    for (const auto& [Form, Window] : FChildren) {
        if (Form == Child && Window != nullptr) {
            FArea->setActiveSubWindow(Window);
        }
    }
}

void TMdiClient::Cascade() {
    FArea->cascadeSubWindows();
}

void TMdiClient::Tile() {
    FArea->tileSubWindows();
}

void TMdiClient::Next() {
    FArea->activateNextSubWindow();
}

void TMdiClient::Previous() {
    FArea->activatePreviousSubWindow();
}

void TMdiClient::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    const auto It = std::find_if(FChildren.begin(), FChildren.end(),
                                 [AComponent](const auto& P) { return P.first == AComponent; });
    if (It != FChildren.end()) {
        QPointer<QMdiSubWindow> Window = It->second;
        FChildren.erase(It);
        if (Window != nullptr && FArea != nullptr && Widget() != nullptr) {
            FArea->removeSubWindow(Window);
            delete Window.data();
        }
    }
}

namespace rtl {
TMdiClient* FindMDIClient(const TCustomForm* Form) {
    if (Form == nullptr) {
        return nullptr;
    }
    for (int I = 0; I < Form->ControlCount(); ++I) {
        if (auto* Client = dynamic_cast<TMdiClient*>(Form->Controls(I))) {
            return Client;
        }
    }
    return nullptr;
}

void AttachMDIChild(TCustomForm* MainForm, TCustomForm* Child) {
    TMdiClient* Client = FindMDIClient(MainForm);
    if (Client == nullptr) {
        Client = new TMdiClient(MainForm);
        Client->SetParent(MainForm);
    }
    Client->AddChild(Child);
}
}  // namespace rtl
