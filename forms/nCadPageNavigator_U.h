#pragma once
// TnCadPageNavigator: where the focus goes when the user leaves the last field of a page of the
// paged record form. The form registers its pages (and the sheets of its detail forms) with the
// record form that owns each; leaving the lowest focusable control of a registered page moves the
// focus to the first focusable control of the next registered page (its tab made active),
// leaving the last field frame of a record form's module focuses the grid of its grid detail or
// runs the form's last-control rule.
//
//   auto* Nav = new TnCadPageNavigator();
//   Nav->AddControlCad(Form, Form);          // takes the form's last-control and box exit events
//   Nav->AddControlCad(Pagina1, Form);
//
// Registered controls and forms that are freed drop out of the lists. Main thread.
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "ui/nScrollBox_U.h"

class TControl;
class TTabSheet;
class TWinControl;
class TnFrmVisual;

class TnCadPageNavigator : public TObject {
public:
    TnCadPageNavigator();
    // Gives the registered record forms' events back (none while destroying).
    ~TnCadPageNavigator() override;
    const char* ClassName() const override { return "TnCadPageNavigator"; }

    // Appends the pair. A record form's AfterExitUltimoControle becomes OnAfterExitUltimoControle,
    // a scroll-box record form's box exit event nScrollBoxExitControle.
    void AddControlCad(TWinControl* AControl, TnFrmVisual* ACad);
    // Removes the control and the form registered with it; nothing when not registered.
    void RemoveControlCad(TWinControl* AControl);
    Integer Count() const { return static_cast<Integer>(FItens.size()); }
    TWinControl* Controls(Integer Index) const;
    TnFrmVisual* Cadastros(Integer Index) const;

    // The box exit: the last field of the module, or the lowest control of a page, left.
    void nScrollBoxExitControle(TObject* Sender, TObject* Control);
    // Exits are ignored from now on.
    void DisableControlExitEvent();
    // The first focusable control of the next registered page (tabs made active) gets the focus.
    void OnAfterExitUltimoControle(TObject* Sender);

    // Run when the last control is left and no scroll-box record form owns it.
    TNotifyEvent DoExitUltimoControle;
    // Pages whose tab is hidden are passed over.
    bool IgnorarPaginasInvisiveis() const { return FIgnorarPaginasInvisiveis; }
    void SetIgnorarPaginasInvisiveis(bool Value) { FIgnorarPaginasInvisiveis = Value; }

    // A field frame or data grid, visible, enabled, able to take the focus, no group separator.
    static bool PodeFocar(const TControl* AControl);

private:
    struct TItem {
        TWinControl* Control;
        TnFrmVisual* Cadastro;
    };
    class TVigia;
    friend class TVigia;
    void Esquecer(TObject* AObjeto);
    Integer Indice(const TControl* AControl) const;
    // The index of the registered control holding AControl (AControl included); -1.
    Integer IndiceRegistrado(const TControl* AControl) const;
    void nScrollBoxExitControleLocal(TObject* Sender, TObject* Control);
    void ExecutarExitUltimoControle(TObject* AControl);
    // The sheet of the next registered control after P (from the first when P is none of them).
    TTabSheet* ProximaPagina(TTabSheet* P, Integer& AIndice) const;

    std::vector<TItem> FItens;
    std::unique_ptr<TVigia> FVigia;
    TOnExitControle FExitControleEv;
    bool FDestruindo = false;
    bool FIgnorarPaginasInvisiveis = false;
};
