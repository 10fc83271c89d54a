/*
 * Extends the platform splitter: after a resize it moves to just above a linked control, it sets
 * its own height when it turns horizontal, and it can be dragged from code by mouse events sent to
 * its widget. FAlign remembers the alignment last acted on, so that a paint can tell whether it
 * has changed since.
 */
#include "ui/nSplitter_U.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

TARNEX_IMPLEMENT_CLASS(TnSplitter) {}

TnSplitter::TnSplitter(TComponent* AOwner) : TSplitter(AOwner), FAlign(Align()) {
    OnResize = [this](TObject* Sender) { Redimensionado(Sender); };
}

void TnSplitter::SetLinkedControl(TWinControl* Value) {
    SetReference(FLinkedControl, Value);
}

void TnSplitter::Notification(TComponent* AComponent, TOperation Operation) {
    TSplitter::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLinkedControl) {
        FLinkedControl = nullptr;
    }
}

void TnSplitter::Redimensionado(TObject* Sender) {
    (void)Sender;
    if (FLinkedControl != nullptr) {
        SetTop(FLinkedControl->Top() - 1);
    }
}

bool TnSplitter::WidgetEvent(QObject* Watched, QEvent* Event) {
    const bool Resultado = TSplitter::WidgetEvent(Watched, Event);
    if (Watched == Widget() && Event->type() == QEvent::Paint) {
        const bool Vertical = FAlign == alLeft || FAlign == alRight;
        const bool Horizontal = Align() == alTop || Align() == alBottom;
        // FAlign still holds the old alignment here: alLeft remembered with Align() now alBottom
        // gives height 3 once, since FAlign is updated before SetHeight and later paints no longer
        // match.
        if (Vertical && Horizontal) {
            FAlign = Align();
            SetHeight(3);
        } else if (Align() != FAlign && (Align() == alLeft || Align() == alRight)) {
            FAlign = Align();
        }
    }
    return Resultado;
}

void TnSplitter::Inc(Integer N) {
    QWidget* W = Widget();
    if (W == nullptr) {
        return;
    }
    const QPointF Inicio(0, 0);
    const QPointF Fim(N, N);
    QMouseEvent Press(QEvent::MouseButtonPress, Inicio, W->mapToGlobal(Inicio), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    // Moving on both axes lets one call serve vertical and horizontal splitters; a negative N
    // drags backwards.
    QMouseEvent Move(QEvent::MouseMove, Fim, W->mapToGlobal(Fim), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, Fim, W->mapToGlobal(Fim), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}
