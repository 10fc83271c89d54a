/*
 * Lets a tabbed control's pages cover its frame and turns left-button releases into a click event.
 * An event filter on the tab bar and page stack records each geometry Qt lays out, and the
 * adjusting step derives the final one from that record. Releases reach the click handler by two
 * paths, the filter for the tabs and the mouse override for the control itself.
 */
#include "ui/nPageControl_U.h"

#include <QEvent>
#include <QMouseEvent>
#include <QRect>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

TARNEX_IMPLEMENT_CLASS(TnPageControl) {
    P.Boolean("Bordas", &TnPageControl::Bordas, &TnPageControl::SetBordas).Default(true);
}

// Watches the tab bar (its left-button release is the control's click) and the page stack
// (Qt's layout of it, which the control grows without borders).
class TnPageControl::TFiltro : public QObject {
public:
    explicit TFiltro(TnPageControl& AControle) : Controle(AControle) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        QTabWidget* Abas = Controle.TabWidget();
        if (Watched == Abas->tabBar() && Event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && Controle.OnClick.Assigned()) {
            Controle.OnClick(&Controle);
            return true;
        }
        // Geometry that differs from the last one applied here must come from Qt's layout. Without
        // this test, resize events Qt delivers late, on showing a hidden widget, would be taken as
        // a new base and the pages would grow by 4 again.
        if (Watched == Pilha() && (Event->type() == QEvent::Resize || Event->type() == QEvent::Move) &&
            !Controle.FAjustando && Pilha()->geometry() != Controle.FAjustada) {
            Controle.FArea = Pilha()->geometry();
            Controle.AjustarPaginas();
        }
        return false;
    }
    QStackedWidget* Pilha() const { return Controle.TabWidget()->findChild<QStackedWidget*>(); }
    TnPageControl& Controle;
};

TnPageControl::TnPageControl(TComponent* AOwner)
    : TPageControl(AOwner), FFiltro(std::make_unique<TFiltro>(*this)) {
    TabWidget()->tabBar()->installEventFilter(FFiltro.get());
    if (QStackedWidget* Pilha = FFiltro->Pilha()) {
        FArea = Pilha->geometry();
        Pilha->installEventFilter(FFiltro.get());
    }
}

TnPageControl::~TnPageControl() {
    if (QTabWidget* Abas = TabWidget()) {
        Abas->tabBar()->removeEventFilter(FFiltro.get());
        if (QStackedWidget* Pilha = FFiltro->Pilha()) {
            Pilha->removeEventFilter(FFiltro.get());
        }
    }
}

void TnPageControl::SetBordas(bool Value) {
    if (Value == FBordas) {
        return;
    }
    FBordas = Value;
    AjustarPaginas();
}

void TnPageControl::AjustarPaginas() {
    QStackedWidget* Pilha = FFiltro->Pilha();
    if (Pilha == nullptr) {
        return;
    }
    FAjustando = true;
    // Growth starts from the recorded layout, so repeated calls don't accumulate: (2, 24) sized
    // 200x100 becomes (-2, 20) sized 208x108.
    FAjustada = FBordas ? FArea : FArea.adjusted(-4, -4, 4, 4);
    Pilha->setGeometry(FAjustada);
    FAjustando = false;
}

void TnPageControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft && OnClick.Assigned()) {
        OnClick(this);
        return;
    }
    TPageControl::MouseUp(Button, Shift, X, Y);
}
