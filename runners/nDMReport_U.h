#pragma once
// TnDMReport: the routine behind every report action (routine kind 0). It owns one report
// definition (nrwReport) loaded from its action's ".nrw" file, keeps the page setup per report
// (the file's copy and the user's setup in the program ini, section = the report's name), hands
// its parameters to the report form, and runs the report into the form's preview: one pass per
// combination of separator values into one page store, inside a read-only transaction, with the
// run's language, notifications and timing.
//
//   auto* DM = nDM_U::CriarDMClasse(TnDMReport::StaticClass(), AcaoRelatorio, QString());
//   DM->nrwReport->SetPreview(&Preview);      // the report form does this
//   DM->ExecutarExterno();                    // Executar inside the run wrapper
//
//   auto* Pemtor = new TnDMReport(Owner);     // plain: no file, no expressions, no model check
//
// Main thread only.
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include "core/nTipos.h"
#include "query/npqClass/npqPage.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nDMPower_U.h"

class TnClientDataSet;
class TnDataSetProvider;
class TnpqParamItem;
class TnpqPowerParam;
class TnrwReport;
class TnSQLDataSet;
class TParamExpressionExecutor;

// What report forms and sequences ask of a report routine (the same four operations as
// IParametrizado).
class IProcessoRelatorio {
public:
    virtual ~IProcessoRelatorio() = default;
    virtual TnpqPowerParam* GetParams() = 0;
    virtual QString GetObjectName() = 0;
    virtual bool GetNaoSalvarParamsIni() = 0;
    virtual void SetNaoSalvarParamsIni(bool Value) = 0;
};

class TnDMReport : public TnDMPower, public IParametrizado, public IProcessoRelatorio {
    TARNEX_CLASS(TnDMReport, TnDMPower)
public:
    // The plain constructor: the components and their wiring only (no file loaded, no expression
    // evaluator, no data-model check). The data-module factory (CriarDMClasse) follows it with
    // AfterConstruction, which does what the two-argument constructor does.
    explicit TnDMReport(TComponent* AOwner = nullptr);
    // The routine's constructor: the expression evaluator, the data-model check,
    // SeparadoresUsar on; with a TnActionPower the definition loaded from its NomeArquivo,
    // ReportName the action's name, the file's page setup copied, the user's read, the
    // parameters compiled.
    TnDMReport(TComponent* AOwner, TComponent* AAction);
    ~TnDMReport() override;
    // The factory's road: the routine's creation steps once, unless a constructor did them.
    void AfterConstruction() override;

    // ---- Components (reached by name) ----
    TnrwReport* nrwReport = nullptr;
    TnSQLDataSet* nSQLDataSet = nullptr;
    TnDataSetProvider* nDataSetProvider = nullptr;
    TnClientDataSet* nClientDataSet = nullptr;

    // ---- Properties ----
    bool NaoSalvarParamsIni() const { return FNaoSalvarParamsIni; }
    void SetNaoSalvarParamsIni(bool Value) override { FNaoSalvarParamsIni = Value; }
    TnReportSituacaoQuebra SituacaoQuebra() const { return FSituacaoQuebra; }
    // The routine's creation steps ran (the evaluator exists).
    bool Criado() const { return FFieldExpression != nullptr; }
    TParamExpressionExecutor* FieldExpression() const { return FFieldExpression; }
    // The action's report file ("" without a TnActionPower).
    QString NomeArquivo() const;

    // ---- Class and instance operations ----
    static TnTipoObjeto PegarTipoObjeto() { return ntoRelatorio; }
    QString PegarNomeFormPadrao() override { return QStringLiteral("TnFrmReport"); }
    // The loaded activity when there is one, else the report's Atividade.
    SmallInt GetAtividade() override;
    // "frm" + name (unnamed: class without its first letter + address); an open form of that
    // name reused; else "TnFrmReport" made with the action, help keyword the action's name
    // without "act", AntesConfigurar, Configurar, DepoisConfigurar (a failure frees it).
    TComponent* CriarForm() override;

    // ---- Parameters ----
    void AntesConfigurar(TCustomForm* _AForm) override;
    void DepoisConfigurar(TCustomForm* _AForm) override;
    // The expressions of every parameter again; nothing before the form, with
    // IgnorarExpressions or without the evaluator.
    void DoOnChangeExpression(TObject* Sender);
    QString AbrirParam(const QString& _AFileName) override;
    QString SalvarParam(const QString& _AFileName, bool _ASalvarComo) override;
    void AbrirParamsAviso(bool _AValidar) override;
    QString PegarTextParams() override;
    void Refresh() override;
    // "alias=text" of every parameter with a non-blank text, joined by CR LF.
    QString GetPowerParamToStr();
    // By alias, else "p" + name, silently; True when a value was exchanged.
    bool PegarValor(const QString& _ACampo, QVariant& _AValor) override;
    bool SetarValor(const QString& _ACampo, QVariant& _AValor) override;

    // ---- IParametrizado / IProcessoRelatorio ----
    TnpqPowerParam* GetParams() override;
    // The report's ReportName from its 4th character.
    QString GetObjectName() override;
    bool GetNaoSalvarParamsIni() override { return FNaoSalvarParamsIni; }

    // ---- Page setup ----
    // The report page's six measures and PageSize into the copy / back from it.
    void GravarSetupPageBK();
    void LerSetupPageBK();
    // The seven keys "MarginBottom" ... "PageSize" of the program ini, section ReportName, the
    // current values as defaults / written and the ini stored.
    void LerSetupPage();
    void GravarSetupPage();
    // The definition's setup dialog (its default-size button: DoTamanhoPadrao); confirmed:
    // GravarSetupPage. Raises the query editor's missing-hook error until that dialog exists.
    bool SetupPage() override;
    // The file's page setup back (LerSetupPageBK).
    void DoTamanhoPadrao(TObject* Sender);

    // ---- Runs ----
    // The report run (see the implementation for the steps).
    void Executar() override;
    // The report's OnAfterParams: parameter write-back and the separator state.
    void nrwReportAfterParams(TObject* Sender);
    // The report's OnAfterPage: the connection's timed forced commit, unless the report's own
    // dataset is reading (the commit would close it under the running pass).
    void nrwReportAfterPage(TObject* Sender);
    // "CATEGORIA, NEXALO" of PAPIRACATEGORIA for the action's hash; empty texts when missing.
    TnTipoPreenchimento nrwReportPegarTipoPadrao(TObject* Sender);
    // The background result: its "Origem" (a file under the temporary folder) opened in the
    // form's preview; the run counted back and the form enabled once none is pending.
    void OnProcessarResultadoParalelo(const QJsonObject& AResultado) override;

protected:
    // The connection's kind (no read-only transaction on Oracle); the connection module's.
    virtual TTipoCon TipoConexao() const;

private:
    void CriarComponentes();
    void CriarRotina();
    void AplicarParametros();
    void AplicarIdioma();
    // The parameter of a value name (alias, else "p" + name), looked up without a message.
    TnpqParamItem* ParamDoValor(const QString& _ACampo);
    // The separator combinations of the current split (the product of the value counts).
    Integer CombinacoesSeparadores() const;
    void AvisarTempo(const QString& ATempo, const QString& AEstatisticas);
    // The preview opens the file "Origem" names (refused when absolute or climbing out).
    void AbrirResultadoParalelo(const QJsonObject& AResultado);

    double FMarginBottomBK = 0;
    double FMarginLeftBK = 0;
    double FMarginRightBK = 0;
    double FMarginTopBK = 0;
    double FPageHeightBK = 0;
    double FPageWidthBK = 0;
    TnpqPageSize FPageSizeBK = npqPageLetter;
    TnReportSituacaoQuebra FSituacaoQuebra = nrqSem;
    bool FNaoSalvarParamsIni = false;
    TParamExpressionExecutor* FFieldExpression = nullptr;
};

namespace nDMReport_U {
// The launcher's instance (plain constructor); nil until it makes one.
extern TnDMReport* nDMReport;
// Registers TnDMReport for routine kind 0 (done at start-up; harmless again).
void Registrar();
}  // namespace nDMReport_U
