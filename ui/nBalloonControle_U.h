#pragma once
// Balloon help: InBalloonControle is offered by a form that shows the help of its field frames in
// a balloon (the frames call it); TnBalloonHint is that balloon, a small window under a control
// with an icon, a bold header and the text, closed by CancelHint or after its visible time.
//
//   auto* Balao = new TnBalloonHint(Form);
//   Balao->ActivateHint(Edit, "Código do cliente", "Cliente", nbiInfo, 0);   // 0: no time-out
//   Balao->CancelHint();
#include <QPointer>
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"

class QFrame;
class QLabel;
class QTimer;
class QWidget;
class TControl;

// Offered by a form that shows balloon help for its field frames.
class InBalloonControle {
public:
    virtual ~InBalloonControle() = default;
    // Shows the focused frame's help; hides it when it is showing.
    virtual void ExibirBalloonControle() = 0;
    virtual void OcultarBalloonControle() = 0;
};

TARNEX_ENUM(TnBalloonIcone, nbiNone, nbiInfo, nbiWarning, nbiError)

class TnBalloonHint : public TComponent {
    TARNEX_CLASS(TnBalloonHint, TComponent)
public:
    explicit TnBalloonHint(TComponent* AOwner = nullptr);
    ~TnBalloonHint() override;

    // Shows AText ("\r\n" breaks lines) under ACtrl with the header and icon; AVisibleTime in
    // milliseconds, 0 or less: until cancelled. Nothing for a control without a window.
    void ActivateHint(TControl* ACtrl, const QString& AText, const QString& AHeader,
                      TnBalloonIcone AIcone = nbiInfo, Integer AVisibleTime = 0);
    void CancelHint();
    bool Active() const;

    // What is (or was last) shown.
    QString Text() const { return FText; }
    QString Header() const { return FHeader; }
    TnBalloonIcone Icone() const { return FIcone; }
    TControl* Control() const { return FControl; }
    // The balloon's window; nullptr before the first show.
    QWidget* Janela() const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Criar();

    std::unique_ptr<QFrame> FJanela;
    QLabel* FLabelIcone = nullptr;
    QLabel* FLabelHeader = nullptr;
    QLabel* FLabelTexto = nullptr;
    QTimer* FTimer = nullptr;
    TControl* FControl = nullptr;
    QString FText;
    QString FHeader;
    TnBalloonIcone FIcone = nbiNone;
};
