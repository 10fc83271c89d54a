#pragma once
// TnFrmFullScreenBase: a borderless form covering the whole screen that fades in on its first
// show (window opacity from 0 in steps of 40 to 240) and then calls OnCompleteShow; Esc closes it.
//
//   class TnFrmMinhaTela : public TnFrmFullScreenBase {
//       void OnCompleteShow() override { inherited::OnCompleteShow(); Mostrar(); }
//   };
//   std::unique_ptr<TnFrmMinhaTela> F(rtl::CreateForm<TnFrmMinhaTela>(Dono));
//   F->ShowModal();
//
// Derived forms put their actions into nActionList (empty here).
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"

class TnTimer;
class TnActionList;

namespace nFrmFullScreenBase_U {
// The screen size the full-screen forms take: the primary screen's, or the one set by
// DefinirTamanhoTela (tests; 0 x 0 goes back to the screen's).
Integer LarguraTela();
Integer AlturaTela();
void DefinirTamanhoTela(Integer Largura, Integer Altura);
}  // namespace nFrmFullScreenBase_U

class TnFrmFullScreenBase : public TForm {
    TARNEX_CLASS(TnFrmFullScreenBase, TForm)
public:
    // No border, key preview, alpha blending at 0, clGradientInactiveCaption, the fade timer
    // (1 ms, stopped) and the empty action list. OnCreate, OnShow and OnKeyDown are bound.
    explicit TnFrmFullScreenBase(TComponent* AOwner = nullptr);
    ~TnFrmFullScreenBase() override;

    TnTimer* Timer = nullptr;
    TnActionList* nActionList = nullptr;

    // At 0,0 with the screen's size; the fade is still to be done.
    virtual void FormCreate(TObject* Sender);
    // On the first show only: starts the fade.
    virtual void FormShow(TObject* Sender);
    // One fade step: opacity + 40; at 240 OnCompleteShow.
    void TimerTimer(TObject* Sender);
    // Esc closes the form.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The fade ended: the timer stops and the form comes to the front.
    virtual void OnCompleteShow();

    // The fade is still to be done (until the first show).
    bool Esmaecer() const { return FEsmaecer; }

private:
    bool FEsmaecer = false;
};
