#pragma once
// TnSplitter: a splitter that can stay glued above another control and be moved from code.
//
//   auto* Barra = new TnSplitter(Form);
//   Barra->SetParent(Form);
//   Barra->SetAlign(alBottom);
//   Barra->SetLinkedControl(Detalhe);   // after each resize: Top = Detalhe->Top() - 1
//   Barra->Inc(30);                     // as if dragged 30 pixels
//
// Its own OnResize handler is installed at creation (a handler set later replaces it). When it
// paints after its alignment went from left or right to top or bottom, it becomes 3 high.
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/StdCtrls.h"

class TnSplitter : public TSplitter {
    TARNEX_CLASS(TnSplitter, TSplitter)
public:
    explicit TnSplitter(TComponent* AOwner = nullptr);
    TWinControl* LinkedControl() const { return FLinkedControl; }
    void SetLinkedControl(TWinControl* Value);
    // A left-button press at the splitter, a move with the button held by N on both axes and
    // the release: the resized control grows by N (left or top alignment) or shrinks.
    void Inc(Integer N);

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Redimensionado(TObject* Sender);
    TAlign FAlign;
    TWinControl* FLinkedControl = nullptr;
};
