#pragma once
// TnPageControl: a page control whose pages can fill it without the frame, with a click event.
//
//   auto* Paginas = new TnPageControl(Form);
//   Paginas->SetBordas(false);          // pages 4 pixels closer to every edge
//   Paginas->OnClick = [](TObject*) { ... };
//
// A left-button release over the control or its tabs runs OnClick when assigned, and goes no
// further. The mouse leaving it runs OnMouseLeave.
#include <QRect>
#include <memory>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/StdCtrls.h"

class QObject;

class TnPageControl : public TPageControl {
    TARNEX_CLASS(TnPageControl, TPageControl)
public:
    explicit TnPageControl(TComponent* AOwner = nullptr);
    ~TnPageControl() override;
    bool Bordas() const { return FBordas; }
    void SetBordas(bool Value);

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    class TFiltro;
    friend class TFiltro;
    // The page area as Qt lays it out, grown by 4 on every side without borders.
    void AjustarPaginas();

    std::unique_ptr<TFiltro> FFiltro;
    QRect FArea;
    QRect FAjustada;  // the geometry last given to the pages
    bool FBordas = true;
    bool FAjustando = false;
};
