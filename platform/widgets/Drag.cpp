#include "platform/widgets/Drag.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"

namespace {

// The running drag: an application-wide watch on the mouse and Esc.
class TDragTracker : public QObject {
public:
    TDragTracker(TControl* Source, QWidget* SourceWidget) : FSource(Source), FSourceWidget(SourceWidget) {
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
    }
    ~TDragTracker() override {
        qApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }

    // The current target, forgotten, gets its dsDragLeave. A handler may end the drag: callers
    // check Alive before they touch the tracker again.
    void Leave();
    // This tracker is the running drag.
    bool Alive() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Asks the control under Global (entering and leaving as the pointer moves).
    void MoveTo(const QPoint& Global);
    void Drop(const QPoint& Global);
    static void Ask(const std::function<void()>& Call) { rtl::Application().SafeCall(Call); }

    TControl* FSource;
    QPointer<QWidget> FSourceWidget;
    IDragTarget* FTarget = nullptr;
    QPointer<QWidget> FTargetWidget;
    bool FAccepted = false;
    QPoint FLast;
};

std::unique_ptr<TDragTracker> GDrag;

// Ends the drag: its target gets its dsDragLeave, then the watch and the cursor go.
void EndDrag() {
    std::unique_ptr<TDragTracker> Drag = std::move(GDrag);
    if (Drag) {
        Drag->Leave();
    }
}

bool TDragTracker::Alive() const {
    return GDrag.get() == this;
}

void TDragTracker::Leave() {
    IDragTarget* const Target = FTarget;
    const QPointer<QWidget> Widget = FTargetWidget;
    TControl* const Source = FSource;
    FTarget = nullptr;
    FTargetWidget.clear();
    FAccepted = false;
    if (Target != nullptr && Widget) {
        bool Ignored = false;
        const QPoint P = Widget->mapFromGlobal(FLast);
        Ask([&] { Target->DragOver(Source, P.x(), P.y(), dsDragLeave, Ignored); });
    }
}

// The drop target under a global point: the control holding the widget there, when it takes
// drops and is enabled.
IDragTarget* TargetAt(const QPoint& Global, QWidget*& Widget) {
    Widget = nullptr;
    QWidget* Under = QApplication::widgetAt(Global);
    TControl* Control = Under != nullptr ? rtl::FindControl(Under) : nullptr;
    auto* Target = dynamic_cast<IDragTarget*>(Control);
    if (Target == nullptr || !Control->Enabled() || Control->Widget() == nullptr) {
        return nullptr;
    }
    Widget = Control->Widget();
    return Target;
}

void TDragTracker::MoveTo(const QPoint& Global) {
    FLast = Global;
    QWidget* Widget = nullptr;
    IDragTarget* Target = TargetAt(Global, Widget);
    TDragState State = dsDragMove;
    if (Target != FTarget || Widget != FTargetWidget) {
        Leave();
        if (!Alive()) {
            return;
        }
        FTarget = Target;
        FTargetWidget = Widget;
        State = dsDragEnter;
    }
    if (Target != nullptr) {
        const QPoint P = Widget->mapFromGlobal(Global);
        bool Accept = false;
        TControl* const Source = FSource;
        Ask([&] { Target->DragOver(Source, P.x(), P.y(), State, Accept); });
        if (!Alive()) {
            return;
        }
        FAccepted = Accept;
    }
    QGuiApplication::changeOverrideCursor(FAccepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TDragTracker::Drop(const QPoint& Global) {
    MoveTo(Global);
    if (!Alive()) {
        return;
    }
    IDragTarget* const Target = FAccepted ? FTarget : nullptr;
    const QPointer<QWidget> Widget = FTargetWidget;
    TControl* const Source = FSource;
    EndDrag();  // the target's dsDragLeave; this tracker is gone from here on
    if (Target != nullptr && Widget) {
        const QPoint P = Widget->mapFromGlobal(Global);
        rtl::Application().SafeCall([&] { Target->DragDrop(Source, P.x(), P.y()); });
    }
}

bool TDragTracker::eventFilter(QObject*, QEvent* Event) {
    if (!FSourceWidget) {
        EndDrag();  // the source went away
        return false;
    }
    switch (Event->type()) {
        case QEvent::MouseMove:
            MoveTo(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            Drop(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
                EndDrag();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

namespace rtl {

void BeginDrag(TControl* Source) {
    if (GDrag || Source == nullptr || Source->Widget() == nullptr) {
        return;
    }
    GDrag = std::make_unique<TDragTracker>(Source, Source->Widget());
}

bool Dragging() {
    return static_cast<bool>(GDrag);
}

void CancelDrag() {
    EndDrag();
}

}  // namespace rtl
