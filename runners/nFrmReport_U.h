#pragma once
// TnFrmReport: the form of one report routine (TnDMReport). On the report form base it builds the
// report's parameter frames, writes them back into the query filters when the parameter tab is
// left (with the notices of the run moment), keeps per-user settings of the report's charts in
// ".cfg" files and hands the report to the launcher Pemtor for editing: F2 "Editar" for a report
// of the user folder, "Duplicar" (a copy into the user folder under a new name) for a system one.
//
//   auto* DM = nDM_U::CriarDMClasse(TnDMReport::StaticClass(), AcaoRelatorio, QString());
//   auto* Form = static_cast<TnFrmReport*>(DM->CriarForm());   // registered as "TnFrmReport"
//
// Chart settings file: nUtilArquivo::PegarDirIni() + PegarNomeBaseIniConexao() + "." +
// ReportName + "." + chart name + ".cfg", the chart in text component form.
// Main thread only.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "runners/nDMPowerParam_U.h"
#include "runners/nFrmReportBase_U.h"

class TnDMReport;
class TnpqGrafico;
class TnrwDBChart;

class TnFrmReport : public TnFrmReportBase, public IParametrizado {
    TARNEX_CLASS(TnFrmReport, TnFrmReportBase)
public:
    explicit TnFrmReport(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmReport() override;

    TnDMReport* GetDMPower() const;
    TnAction* actCfgGrafico() const { return FActCfgGrafico; }
    TnAction* actEditar() const { return FActEditar; }
    TnAction* actDuplicar() const { return FActDuplicar; }
    TPopupMenu* nPopupMenuCfgGrafico() const { return FPopupCfgGrafico; }

    // Inherited; the report's message list, parameter box and preview are the form's; the
    // preview's title and report name; the parameter frames; the chart menu.
    void Configurar() override;
    TnrwReport* GetnrwReport() override;

    // ---- IParametrizado ----
    TnpqPowerParam* GetParams() override;
    QString GetObjectName() override { return Name(); }
    bool GetNaoSalvarParamsIni() override;
    void SetNaoSalvarParamsIni(bool Value) override;

    // Leaving the parameter tab: frames saved with validation and written into the query
    // filters, then the run moment's notices ("Continuar" / "Parar"); an error keeps the tab and
    // is shown.
    void nPageControlChanging(TObject* Sender, bool& AllowChange) override;

    void actCfgGraficoExecute(TObject* Sender);
    void ConfigurarGraficoClick(TObject* Sender);
    void RetornarGraficoPadraoClick(TObject* Sender);
    void actEditarExecute(TObject* Sender);
    void actDuplicarExecute(TObject* Sender);

    // The preview title of a caption: ":" "_", " \ " ".", "\" ".", " " "_", "º" "o", "ª" "a",
    // then cleaned of accents without blanks.
    static QString TituloDoCaption(const QString& ACaption);
    // The settings file of a chart item of this report.
    QString ArquivoGrafico(const TnpqGrafico* AGrafico) const;
    // The copy that duplication makes for a report file (created folders, copied, writable);
    // raises "Não foi possivel identificar onde esta o relatório." for a file outside both
    // folders or a category that leaves the user folder.
    QString DuplicarArquivo();
    // The launcher on AArquivo: the program folder's "Pemtor" with the file and the connection's
    // switches as its arguments.
    static void ExecutarPemtor(const QString& AArquivo);

private:
    struct TGrafico {
        TnpqGrafico* Item = nullptr;
        std::unique_ptr<TnrwDBChart> Padrao;  // the report's own chart, once a copy was needed
        TMenuItem* Configurar = nullptr;
        TMenuItem* Retornar = nullptr;
    };
    TGrafico* GraficoDoItem(TObject* Sender);
    void GuardarPadrao(TGrafico& G);
    void MontarMenuGraficos();

    TnAction* FActCfgGrafico = nullptr;
    TnAction* FActEditar = nullptr;
    TnAction* FActDuplicar = nullptr;
    TPopupMenu* FPopupCfgGrafico = nullptr;
    std::vector<std::unique_ptr<TGrafico>> FGraficos;
};

namespace nFrmReport_U {
// The report folders of the product ini's section "PowerCaminhos" (keys "Relatorio" and
// "UsuRelatorio"; defaults the program folder + "Relatorio" and + "Usuario/Relatorio"), each
// ending with "/".
QString PastaRelatoriosSistema();
QString PastaRelatoriosUsuario();
}  // namespace nFrmReport_U
