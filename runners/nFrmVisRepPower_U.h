#pragma once
// TnFrmVisRepPower: the routine form with a parameter page (nPageControl > TabSheetParam >
// nScrollBoxParam) and the actions on
// parameter files and notices: open (Ctrl+O), save (Ctrl+S), save as, open several and run each
// (Ctrl+F9), the notice of the parameters (Ctrl+Alt+O) and its values (F5). Leaving the last
// parameter with Tab or Enter runs the routine (unless NaoExecutarAutomatico).
//
// Main thread only.
#include <QString>

#include "runners/nDMPower_U.h"

class TnPageControl;
class TnScrollBox;
class TTabSheet;

class TnFrmVisRepPower : public TnFrmVisPower {
    TARNEX_CLASS(TnFrmVisRepPower, TnFrmVisPower)
public:
    explicit TnFrmVisRepPower(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    TScrollBox* nScrollBox() const override;
    TnScrollBox* nScrollBoxParam() const { return FScrollBoxParam; }
    TnPageControl* nPageControl() const { return FPageControl; }
    TTabSheet* TabSheetParam() const { return FTabSheetParam; }
    // The tool button of the action of that name; nil when it has none.
    TToolButton* BotaoDe(const QString& ANomeAcao) const;
    const QString& NomeArquivoParam() const { return FNomeArquivoParam; }

    TnAction* ActionAbrir() const { return FActionAbrir; }
    TnAction* ActionSalvar() const { return FActionSalvar; }
    TnAction* ActionSalvarComo() const { return FActionSalvarComo; }
    TnAction* ActionAbrirExecutar() const { return FActionAbrirExecutar; }
    TnAction* ActionSalvarNoAviso() const { return FActionSalvarNoAviso; }
    TnAction* ActionAbrirParamsAviso() const { return FActionAbrirParamsAviso; }

    // The control left with Tab or Enter runs the routine when the focus wrapped to the first
    // parameter, left the box, sits in a border panel, or the next stop is a grid site.
    void nScrollBoxExitControle(TObject* Sender, TObject* Controle);
    void nScrollBoxParamEnterControle(TObject* Sender, TObject* Controle);
    // The box scrolls one increment (down for a negative delta) unless the focused control is a
    // combo box with its list dropped down.
    void nScrollBoxMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos,
                              bool& Handled);
    // The first control with children in the box gets the focus.
    void FormShow(TObject* Sender) override;

    void ActionAbrirExecute(TObject* Sender);
    void ActionSalvarExecute(TObject* Sender);
    void ActionSalvarComoExecute(TObject* Sender);
    // Each chosen file loaded and run in order; files that fail to load are skipped and their
    // messages raised together at the end.
    void ActionAbrirExecutarExecute(TObject* Sender);

private:
    TnAction* NovaAcao(const QString& ANome, const QString& ACaption, const QString& AHint, const QString& AAtalho,
                       void (TnFrmVisRepPower::*AExecute)(TObject*));

    TnPageControl* FPageControl = nullptr;
    TTabSheet* FTabSheetParam = nullptr;
    TnScrollBox* FScrollBoxParam = nullptr;
    TnAction* FActionAbrir = nullptr;
    TnAction* FActionSalvar = nullptr;
    TnAction* FActionSalvarComo = nullptr;
    TnAction* FActionAbrirExecutar = nullptr;
    TnAction* FActionSalvarNoAviso = nullptr;
    TnAction* FActionAbrirParamsAviso = nullptr;
    QString FNomeArquivoParam;
};
