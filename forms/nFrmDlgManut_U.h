#pragma once
// TnFrmDlgManut: the bulk-maintenance dialog over a record module. Page 1 holds one unbound
// filter frame per field (texts restored from "<module>.FiltroManut"), page 2 the list of fields
// to maintain (display labels; key and required fields always checked and disabled, keys drawn
// red, required bold). OK needs one checked field; it keeps the selection as "Manut" ("A;B;") of
// the dialog's section and the frames' texts for next time.
//
//   auto Dlg = std::unique_ptr<TnFrmDlgManut>(rtl::CreateForm<TnFrmDlgManut>(nullptr));
//   Dlg->SetName("manut" + Form->Name());     // section: "ut" + the form's name
//   Dlg->SetnDMClientDataSet(DM);
//   if (Dlg->ShowModal() == mrOk) Abrir(Dlg->Filtro(), Dlg->ListaManut(), Dlg->nListManut);
#include <QColor>
#include <QString>
#include <QStringList>

#include "forms/nFrmDlgPageControl_U.h"

class TMenuItem;
class TTabSheet;
class TnButton;
class TnCheckListBox;
class TnPopupMenu;
class TnScrollBox;

class TnFrmDlgManut : public TnFrmDlgPageControl {
    TARNEX_CLASS(TnFrmDlgManut, TnFrmDlgPageControl)
public:
    explicit TnFrmDlgManut(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // The field names of nListManut's items, at the same positions.
    const QStringList& ListaManut() const { return FListaManut; }
    void SetListaManut(const QStringList& Value) { FListaManut = Value; }
    // The condition of the filter frames (nUtilDB::MontarFiltroDlg, SQL mode, the module's
    // DoMontarFiltro); empty without a module.
    QString Filtro() const;
    // The names of the checked items.
    QStringList CamposMarcados() const;

    // With a module: the filter frames, the caption, the field list and its stored selection.
    // Runs once per module.
    void Configurar() override;
    // "Manut" = the checked names each followed by ";" (the key deleted when none), every
    // frame's text into "<module>.FiltroManut", the ini saved.
    void GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar) override;
    // Cancel always closes; OK only with a checked field (else raises and the dialog stays).
    void FormCloseQuery(TObject* Sender, bool& CanClose) override;
    // The inherited, then the field list focused when it can be.
    void FormShow(TObject* Sender) override;

    void nBtnClearClick(TObject* Sender);
    void menMarcarTodosClick(TObject* Sender);
    void menDesmarcarTodosClick(TObject* Sender);
    void menInverterSeleoClick(TObject* Sender);
    // Paints the items: red for a key field, black otherwise, bold for a required one.
    void nListManutDrawItem();

    // The item's text colour and weight as painted.
    QColor CorItem(Integer Index) const;
    bool NegritoItem(Integer Index) const;

    // The section of the filter texts: the module's name + ".FiltroManut".
    QString SecaoFiltro() const;

    TnButton* nBtnClear = nullptr;
    TTabSheet* TabSheetFiltro = nullptr;
    TnScrollBox* nScrollBoxFiltro = nullptr;
    TTabSheet* TabSheetFields = nullptr;
    TnCheckListBox* nListManut = nullptr;
    TnPopupMenu* nPopupMenu = nullptr;
    TMenuItem* menMarcarTodos = nullptr;
    TMenuItem* menInverterSeleo = nullptr;
    TMenuItem* menDesmarcarTodos = nullptr;

private:
    void CriarFiltro();
    void CarregarCampos();
    bool EhChave(const QString& ACampo) const;

    QStringList FListaManut;
    QStringList FChaves;
    QStringList FObrigatorios;
    bool FConfigurado = false;
};
