#pragma once
// TnFrmDlgCfgCadastro: the user's options of one record form. The first list marks the fields
// that keep the previous record's value when a new one is inserted, the second the fields the
// cursor skips. OK warns about required fields left neither filled nor reachable (and offers to
// fix them), then writes "CopiarValor" and "TabStop" ("A;B;") into the per-program ini section of
// the record form's name; the form's module applies them (ConfigurarOpcoesUsuario).
//
//   std::unique_ptr<TnFrmDlgCfgCadastro> Dlg(rtl::CreateForm<TnFrmDlgCfgCadastro>(nullptr));
//   Dlg->SetName("cfg" + Form->Name());
//   Dlg->SetnDMClientDataSet(DM);
//   if (Dlg->ShowModal() == mrOk) DM->ConfigurarOpcoesUsuario(true);
#include <QColor>
#include <QString>
#include <QStringList>

#include "forms/nFrmDlgPageControl_U.h"

class TField;
class TMenuItem;
class TTabSheet;
class TnCheckListBox;
class TnFieldDefinicao;
class TnPopupMenu;

class TnFrmDlgCfgCadastro : public TnFrmDlgPageControl {
    TARNEX_CLASS(TnFrmDlgCfgCadastro, TnFrmDlgPageControl)
public:
    explicit TnFrmDlgCfgCadastro(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // The field names of the items of each list, at the same positions.
    const QStringList& ListaPreenchimento() const { return FListaPreenchimento; }
    const QStringList& ListaParada() const { return FListaParada; }

    // With a module: the caption and both lists (lookup, invisible and image fields left out).
    // Runs once per module, so a later activation keeps the user's marks.
    void Configurar() override;
    // OK: the misconfigured required fields asked about, then the keys written.
    void FormCloseQuery(TObject* Sender, bool& CanClose) override;
    // "CopiarValor" and "TabStop": the checked names, each followed by ";"; an empty one deleted.
    void GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar) override;

    // nLbAjuda shows the active page's hint.
    void nPageControlChange(TObject* Sender);
    void MarcarTodos1Click(TObject* Sender);
    void DesmarcarTodos1Click(TObject* Sender);
    // Each item checked exactly when its field is required (unknown fields keep their mark).
    void MarcarSomenteCamposObrigatrios1Click(TObject* Sender);
    void MarcarTodos2Click(TObject* Sender);
    void DesmarcarTodos2Click(TObject* Sender);
    // Item colours and weights: red for an index field, bold for a required one.
    void nListPreenchimentoDrawItem();
    void nListParadaDrawItem();

    // A blob field shown as an image.
    static bool EhControleImagem(TnFieldDefinicao* ADefinicao, TField* AField);

    // The item's text colour and weight as painted.
    QColor CorItem(TnCheckListBox* ALista, Integer Index) const;
    bool NegritoItem(TnCheckListBox* ALista, Integer Index) const;

    TTabSheet* TabPreenchimento = nullptr;
    TTabSheet* TabParada = nullptr;
    TnCheckListBox* nListPreenchimento = nullptr;
    TnCheckListBox* nListParada = nullptr;
    TnPopupMenu* nPopupMenuPreenchimento = nullptr;
    TnPopupMenu* nPopupMenuParada = nullptr;
    TMenuItem* MarcarTodos1 = nullptr;
    TMenuItem* DesmarcarTodos1 = nullptr;
    TMenuItem* MarcarSomenteCamposObrigatrios1 = nullptr;
    TMenuItem* MarcarTodos2 = nullptr;
    TMenuItem* DesmarcarTodos2 = nullptr;

private:
    TField* Campo(const QStringList& ANomes, Integer Index) const;
    void Pintar(TnCheckListBox* ALista, const QStringList& ANomes);
    static void Marcar(TnCheckListBox* ALista, bool AValor);

    QStringList FListaPreenchimento;
    QStringList FListaParada;
    TnDMClientDataSet* FConfigurado = nullptr;
};
