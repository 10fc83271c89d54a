/*
 * Implements a form that lives inside another control and draws its own frame. TChildFormWidget
 * paints the border and caption and turns mouse drags into SetBounds calls on the form, which
 * places the client widget inside the frame and reports moves through Moved. Closing asks
 * CloseQuery first, then lets OnClose choose between hiding, freeing and staying open. Freeing is
 * deferred to the event loop.
 */
#include "platform/widgets/ChildForm.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "platform/widgets/Application.h"

// The frame of a child form: border and caption bar painted, moved and sized with the mouse.
class TChildFormWidget : public QWidget {
public:
    // With tracking on, move events also come without a button held, which is why mouseMoveEvent
    // tests the buttons.
    explicit TChildFormWidget(TChildForm* Form) : FForm(Form) { setMouseTracking(true); }
    void Detach() { FForm = nullptr; }
    QString Caption;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter Painter(this);
        const QRect All = rect();
        Painter.fillRect(All, palette().window());
        Painter.setPen(palette().dark().color());
        // A one-pixel outline is drawn one pixel past the rectangle's width and height, so without
        // the cut the right and bottom lines would fall outside the widget.
        Painter.drawRect(All.adjusted(0, 0, -1, -1));
        const int B = TChildForm::BorderWidth;
        const QRect Bar(B, B, width() - 2 * B, TChildForm::CaptionHeight);
        Painter.fillRect(Bar, palette().highlight());
        Painter.setPen(palette().highlightedText().color());
        Painter.drawText(Bar.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, Caption);
    }
    void mousePressEvent(QMouseEvent* Event) override {
        if (FForm == nullptr || Event->button() != Qt::LeftButton) {
            return;
        }
        FForm->BringToFront();
        // Kept in screen coordinates, because the widget moves under the mouse during a drag and
        // local positions would shift with it.
        FPress = Event->globalPosition().toPoint();
        FStart = TRect(FForm->Left(), FForm->Top(), FForm->Left() + FForm->Width(), FForm->Top() + FForm->Height());
        const QPoint P = Event->position().toPoint();
        const int B = TChildForm::BorderWidth;
        // Sizing works from the right and bottom edges; in the corner both flags are set and both
        // sides follow.
        FRight = FForm->BorderStyle() == bsSizeable && P.x() >= width() - B;
        FBottom = FForm->BorderStyle() == bsSizeable && P.y() >= height() - B;
        // The edges win over the caption: a press at the right end of the caption bar of a
        // sizeable form sizes it.
        FMoving = !FRight && !FBottom && P.y() < B + TChildForm::CaptionHeight;
    }
    void mouseMoveEvent(QMouseEvent* Event) override {
        if (FForm == nullptr || !(Event->buttons() & Qt::LeftButton)) {
            return;
        }
        const QPoint D = Event->globalPosition().toPoint() - FPress;
        if (FMoving) {
            FForm->SetBounds(FStart.Left + D.x(), FStart.Top + D.y(), FStart.Width(), FStart.Height());
        } else if (FRight || FBottom) {
            // Computed from the bounds at the press, not the current ones, so passing the minimum
            // loses nothing. From a width of 115, a drag of -200 gives 20, and dragging back to
            // -50 gives 65.
            FForm->SetBounds(FStart.Left, FStart.Top, FRight ? std::max(FStart.Width() + D.x(), 20) : FStart.Width(),
                             FBottom ? std::max(FStart.Height() + D.y(), TChildForm::CaptionHeight + 6)
                                     : FStart.Height());
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { FMoving = FRight = FBottom = false; }

private:
    TChildForm* FForm;
    QPoint FPress;
    TRect FStart;
    bool FMoving = false;
    bool FRight = false;
    bool FBottom = false;
};

TARNEX_IMPLEMENT_CLASS(TChildForm) {}

TChildForm::TChildForm(TComponent* AOwner) : TWinControl(AOwner) {
    auto* W = new TChildFormWidget(this);
    FClient = new QWidget(W);
    SetWidget(W);
    SetBounds(0, 0, 115, 165);
}

TChildForm::~TChildForm() {
    if (auto* W = dynamic_cast<TChildFormWidget*>(Widget())) {
        // The widget may still get mouse events while the form is being destroyed; with a null
        // form its press and move handlers return at once.
        W->Detach();
    }
}

QWidget* TChildForm::ClientWidget() const {
    return FClient;
}

TRect TChildForm::ClientRect() const {
    return TRect(0, 0, std::max<Integer>(0, Width() - 2 * BorderWidth),
                 std::max<Integer>(0, Height() - 2 * BorderWidth - CaptionHeight));
}

void TChildForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // Has to be compared before the base call changes Left and Top.
    const bool MovedNow = ALeft != Left() || ATop != Top();
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FClient != nullptr) {
        const TRect Client = ClientRect();
        FClient->setGeometry(BorderWidth, BorderWidth + CaptionHeight, Client.Width(), Client.Height());
    }
    // Sizing alone does not report a move, nor does a position that the base call did not take
    // over as given.
    if (MovedNow && Left() == ALeft && Top() == ATop) {
        Moved();
    }
}

void TChildForm::BringToFront() {
    if (QWidget* W = Widget()) {
        W->raise();
    }
}

bool TChildForm::CloseQuery() {
    // Starts as true, so a form whose handler leaves it alone can close.
    bool CanClose = true;
    OnCloseQuery(this, CanClose);
    return CanClose;
}

void TChildForm::Close() {
    if (!CloseQuery()) {
        return;
    }
    TCloseAction Action = caHide;
    OnClose(this, Action);
    // Minimizing is treated as hiding. An action not named in either branch leaves the form as it
    // is.
    if (Action == caHide || Action == caMinimize) {
        Hide();
    } else if (Action == caFree) {
        Release();
    }
}

// Deletion waits for the event loop, so a handler of the form that calls Close can finish while
// the form still exists. The form must have been created with new.
void TChildForm::Release() {
    if (QWidget* W = Widget()) {
        // Queued on the window: a window freed before the call comes drops it with its widget.
        QMetaObject::invokeMethod(W, [this] { delete this; }, Qt::QueuedConnection);
    }
}

void TChildForm::Moved() {
    OnMove(this);
}

void TChildForm::SetWidgetText(const QString& Value) {
    if (auto* W = dynamic_cast<TChildFormWidget*>(Widget())) {
        W->Caption = Value;
        W->update();
    }
}
