#pragma once
// A user's click on the check box of a list's row, as the mouse gives it.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>

inline void ClicarCaixa(QListWidget* Lista, int Linha) {
    const QRect R = Lista->visualItemRect(Lista->item(Linha));
    const int Caixa = Lista->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    const QPoint P(R.left() + 3 + Caixa / 2, R.center().y());
    for (const QEvent::Type Tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent E(Tipo, QPointF(P), Lista->viewport()->mapToGlobal(QPointF(P)), Qt::LeftButton,
                      Tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Lista->viewport(), &E);
    }
}
