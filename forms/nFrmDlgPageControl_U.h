#pragma once
// TnFrmDlgPageControl: the base of dialogs over a record module that show their options on pages
// and remember the user's choices when OK closes them. Activation runs Configurar, showing makes
// the first page active (and runs the page control's OnChange once), OK writes GravarDadosIni into
// the per-program ini section named by the dialog's name without its first three characters
// ("cfgClientes" writes section "Clientes"); a descendant that writes nothing leaves the section
// erased.
//
//   class TDlgOpcoes : public TnFrmDlgPageControl {
//       void GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar) override;
//   };
#include <QString>

#include "ui/nFrmDlg_U.h"

class TCustomIniFile;
class TnDMClientDataSet;
class TnLabel;
class TnPageControl;

class TnFrmDlgPageControl : public TnFrmDlg {
    TARNEX_CLASS(TnFrmDlgPageControl, TnFrmDlg)
public:
    explicit TnFrmDlgPageControl(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // The module the dialog works on (not owned).
    TnDMClientDataSet* nDMClientDataSet() const { return FnDMClientDataSet; }
    void SetnDMClientDataSet(TnDMClientDataSet* Value) { FnDMClientDataSet = Value; }

    // The inherited, then Configurar.
    void FormActivate(TObject* Sender) override;
    // The inherited, then the first page active and the page control's OnChange run.
    void FormShow(TObject* Sender) override;
    // Closing with OK (and allowed): GravarConfigIni.
    virtual void FormCloseQuery(TObject* Sender, bool& CanClose);

    // What the dialog shows; the base does nothing.
    virtual void Configurar();
    // Opens the per-program ini, GravarDadosIni into the dialog's section, erases the section
    // when asked to, saves (the ini object freed on every exit).
    virtual void GravarConfigIni();
    // A descendant writes its keys and clears Apagar; the base writes nothing.
    virtual void GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar);
    // The section: PegarSecaoIni of the name without its first three characters.
    QString SecaoConfig() const;

    TnLabel* nLbAjuda = nullptr;
    TnPageControl* nPageControl = nullptr;

private:
    TnDMClientDataSet* FnDMClientDataSet = nullptr;
};
