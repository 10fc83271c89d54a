#pragma once
// TnFrmConGrid: the consultation form with a read-only grid (form kind ntfConGrid). A title click
// orders by its column (again: descending, a third time ascending; with Ctrl or
// AddNewColunaNoFiltro the column joins the order); index columns have yellow titles. A key
// typed in a column goes to the first record whose text starts with it, the same key again to
// the next one. With MultiSelecao on, Ins toggles the current row, Ctrl+Ins selects from it to the
// end, Ctrl+Del clears, Shift+Up / Shift+Down toggle and move; MultiSelecaoValor gives the chosen
// values as an inclusion text ("1..3;7"). While the grid has the focus Up/Down/PgUp/PgDn move the
// records. A double click, Ctrl+Enter or OK confirm.
//
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->SetMultiSelecao(true);
//   if (Form->ShowModal() == mrOk) Codigos = Form->MultiSelecaoValor("CODIGO", nullptr);
#include <QChar>
#include <QString>
#include <memory>

#include "forms/nFrmConsulta_U.h"
#include "platform/widgets/DBGrids.h"

class TMenuItem;
class TPopupMenu;
class TToolButton;
class TnDBGrid;
class TnGerenteDBGrid;

class TnFrmConGrid : public TnFrmConsulta {
    TARNEX_CLASS(TnFrmConGrid, TnFrmConsulta)
public:
    explicit TnFrmConGrid(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmConGrid() override;

    void Configurar() override;
    bool GetMultiSelecao() const override;
    void SetMultiSelecao(bool Value) override;
    // The values of the last field of _AFieldNames of the selected records (the current one when
    // none is), without those whose index values _AClientDataSetIgnore holds, as an inclusion
    // text; the dataset's filtering is back on afterwards.
    QString MultiSelecaoValor(const QString& _AFieldNames, TClientDataSet* _AClientDataSetIgnore) override;
    // The values of every field of _AFieldNames of the same records, one list per record.
    QList<QVariantList> MultiSelecaoRegistros(const QString& _AFieldNames,
                                              TClientDataSet* _AClientDataSetIgnore) override;
    bool EhConsultaGrade() const override { return true; }
    // Also clears the multi-selection: the next use of the form starts with none.
    void RetornarAoPadrao() override;

    // Nothing on an MDI child; a pending search runs first, then the form closes with OK.
    void FecharOK();
    // The title click of column _AIndex; nothing out of range.
    void SelecionarColuna(Integer _AIndex);
    // The default title click: orders by Column.
    void OrdenarPelaColuna(TColumn* Column);
    virtual TColor PegarCorTituloIndice() const;

    const TDBGridClickEvent& OnTitleClick() const { return FOnTitleClick; }
    void SetOnTitleClick(const TDBGridClickEvent& Value) { FOnTitleClick = Value; }
    bool AddNewColunaNoFiltro = false;

    TnDBGrid* nDBGrid() const { return FGrid; }
    TnGerenteDBGrid* GerenteGrid() const { return FGerenteGrid.get(); }
    // The grid's help keyword (set on show from the module's name).
    const QString& GridHelpKeyword() const { return FGridHelpKeyword; }

    TnAction* actFecharOK() const { return FFecharOK; }
    TnAction* actColuna(Integer I) const { return FColunas[I]; }
    TnAction* actIncluirInclusion() const { return FIncluirInclusion; }
    TnAction* actLimparSelecao() const { return FLimparSelecao; }
    TnAction* actSelecionarTodas() const { return FSelecionarTodas; }
    TnAction* actColunaTamFixo() const { return FColunaTamFixo; }
    TnAction* actColunaTamAuto() const { return FColunaTamAuto; }
    TnAction* actIncluirInclusionNext() const { return FIncluirInclusionNext; }
    TnAction* actIncluirInclusionPrior() const { return FIncluirInclusionPrior; }
    TnAction* actPageDown() const { return FPageDown; }
    TnAction* actPageUp() const { return FPageUp; }
    // The export menu: "Html (modelo 1)" (-1), "XML (ClientDataSet)" (5), "Word" (0), "Excel" (1),
    // "Html (modelo 2)" (2), "CSV" (3), "XML" (4, hidden); the items' tags.
    TPopupMenu* nPopupMenuSalvar() const { return FPopupMenuSalvar; }
    TToolButton* ToolBtnExportarArquivo() const { return FBotaoExportar; }
    // The export of that tag: -1 the browse form's; 0 to 5 ask for a file (title "Exportar em
    // Arquivo", filter caption + " (*.ext)|*.ext|Todos arquivos (*.*)|*.*") and write it whole
    // (nothing when cancelled; a failure leaves the file that was there).
    void ExportarGrid(Integer _ATag, const QString& _ACaption);

    // ---- Handlers ----
    void nDBGridTitleClick(TColumn* Column);
    void nDBGridKeyPress(TObject* Sender, QChar& Key);
    void nDBGridDblClick(TObject* Sender);
    void nDBGridEnter(TObject* Sender);
    void nDBGridExit(TObject* Sender);
    void nDBGridColEnter(TObject* Sender);
    void nDBGridDrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column,
                               TGridDrawState State);
    void nDatasourceDataChangeConGrid(TObject* Sender, TField* Field);
    void FormShow(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void actColuna1Execute(TObject* Sender);
    void actFecharOKExecute(TObject* Sender);
    void actIncluirInclusionExecute(TObject* Sender);
    void actLimparSelecaoExecute(TObject* Sender);
    void actSelecionarTodasExecute(TObject* Sender);
    void actFocoParamConGridExecute(TObject* Sender);
    void actTabRapidoExecute(TObject* Sender);
    void actColunaTamFixoExecute(TObject* Sender);
    void actColunaTamAutoExecute(TObject* Sender);
    void actColunaTamAutoUpdate(TObject* Sender);
    void actIncluirInclusionNextExecute(TObject* Sender);
    void actIncluirInclusionPriorExecute(TObject* Sender);
    void actPageDownExecute(TObject* Sender);
    void actPageUpExecute(TObject* Sender);
    // Ctrl+E: the export menu under its tool button (the office entries checked once).
    void ActExportarArquivoConGridExecute(TObject* Sender);
    void ExportarGridClick(TObject* Sender);

protected:
    // The wheel over the form turns the grid.
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    // Moves a page (the grid's visible rows) back for PgUp, forward for PgDn.
    void MoverPagina(TShortCut _AKey);
    // Index columns' titles in PegarCorTituloIndice, the others clBtnFace.
    void ColorirTitulosIndice();

private:
    class TAtalhoNumerico;
    bool PodeOrdenarColuna(TColumn* Column) const;
    void FiltrarTeclaRecord(TDataSet* DataSet, bool& Accept);
    void AlternarLinha();
    // PegarValoresSelecionados of the selected records (the current one when none is) with the
    // filtering off; Null for an empty or closed dataset.
    QVariant LerSelecionados(const QString& _ACampos, TClientDataSet* _AClientDataSetIgnore);

    TnDBGrid* FGrid = nullptr;
    std::unique_ptr<TnGerenteDBGrid> FGerenteGrid;
    TDBGridClickEvent FOnTitleClick;
    TShortCut FactDataSetNextShortCut = 0;
    TShortCut FactDataSetPriorShortCut = 0;
    bool FAtalhosDaGrade = false;
    QChar FKeyFind;
    TField* FFieldFind = nullptr;
    QString FGridHelpKeyword;

    TnAction* FFecharOK = nullptr;
    TnAction* FColunas[9] = {};
    TnAction* FIncluirInclusion = nullptr;
    TnAction* FLimparSelecao = nullptr;
    TnAction* FSelecionarTodas = nullptr;
    TnAction* FColunaTamFixo = nullptr;
    TnAction* FColunaTamAuto = nullptr;
    TnAction* FIncluirInclusionNext = nullptr;
    TnAction* FIncluirInclusionPrior = nullptr;
    TnAction* FPageDown = nullptr;
    TnAction* FPageUp = nullptr;
    TPopupMenu* FPopupMenuSalvar = nullptr;
    TToolButton* FBotaoExportar = nullptr;
    TMenuItem* FItemWord = nullptr;
    TMenuItem* FItemExcel = nullptr;
    // The office check ran (and found none when the entries are hidden).
    bool FChecouApplication = false;
};
