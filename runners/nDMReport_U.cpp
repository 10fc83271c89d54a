/*
 * Runs a saved report for an action: it builds a dataset chain and a report engine, loads the
 * definition file the action names, fills the parameters and executes the report. Construction
 * goes through CriarComponentes, which wires the engine's callbacks, and then CriarRotina, which
 * needs those components in place. Executar drives each run while the engine calls back into
 * nrwReportAfterParams; the two share FSituacaoQuebra to step through the separator combinations
 * when one report is split into several passes. Page settings come from the definition, are backed
 * up in memory and are then overridden by the program ini. Results produced in the background
 * arrive as JSON and open in the same preview.
 */
#include "runners/nDMReport_U.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/util/nUtilDB/Servidor.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "query/nUtilIdiomaOrtografia_U.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "runners/nDMDBXDataModel_U.h"
#include "runners/npqPowerParamExpressionExecutor_U.h"
#include "ui/nActionList_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwPreview.h"

namespace nDMReport_U {
// The destructor resets this only when it points at the object being destroyed, so destroying
// another instance leaves it in place.
TnDMReport* nDMReport = nullptr;

// Called from the initialiser of a namespace-scope constant, so it runs during static
// initialisation, when the order relative to globals of other source files is not fixed. Keep out
// of it anything that needs a running application.
void Registrar() {
    nUtilForm::SetActionPowerInfoClass(0, TnDMReport::StaticClass());
}
}  // namespace nDMReport_U

namespace {

// Reports open from the menus as soon as the program starts.
[[maybe_unused]] const bool RegistradoTipo0 = (nDMReport_U::Registrar(), true);

// LerSetupPage and GravarSetupPage share these key names. Renaming one orphans the values already
// stored under it, and the page then falls back to the value in the report definition.
const QString ChaveMarginBottom = QStringLiteral("MarginBottom");
const QString ChaveMarginLeft = QStringLiteral("MarginLeft");
const QString ChaveMarginRight = QStringLiteral("MarginRight");
const QString ChaveMarginTop = QStringLiteral("MarginTop");
const QString ChavePageHeight = QStringLiteral("PageHeight");
const QString ChavePageWidth = QStringLiteral("PageWidth");
const QString ChavePageSize = QStringLiteral("PageSize");

// ShowError off around a lookup and on again after it, whatever it was before.
class TSemErro {
public:
    explicit TSemErro(TnpqPowerParam* AParams) : FParams(AParams) { FParams->ShowError = false; }
    ~TSemErro() { FParams->ShowError = true; }
    // A copy would switch ShowError back on when it died, while the first guard was still meant to
    // hold it off.
    TSemErro(const TSemErro&) = delete;
    TSemErro& operator=(const TSemErro&) = delete;

private:
    TnpqPowerParam* FParams;
};

// ShowError off around a lookup, then back to what it was.
class TSemErroRestaurando {
public:
    // FAntes is read in the initialiser list, before the body switches ShowError off; reading it
    // afterwards would save false every time.
    explicit TSemErroRestaurando(TnpqPowerParam* AParams) : FParams(AParams), FAntes(AParams->ShowError) {
        FParams->ShowError = false;
    }
    ~TSemErroRestaurando() { FParams->ShowError = FAntes; }
    TSemErroRestaurando(const TSemErroRestaurando&) = delete;
    TSemErroRestaurando& operator=(const TSemErroRestaurando&) = delete;

private:
    TnpqPowerParam* FParams;
    bool FAntes;
};

// A file name of a background result: relative, inside the folder (no "..").
bool OrigemSegura(const QString& AOrigem) {
    // The slash, backslash and drive tests are explicit because isAbsolutePath follows the rules
    // of the platform it runs on. A colon in second place is refused even for a drive-relative
    // name such as "C:x.dat".
    if (AOrigem.isEmpty() || QDir::isAbsolutePath(AOrigem) || AOrigem.startsWith(u'/') ||
        AOrigem.startsWith(u'\\') || (AOrigem.size() > 1 && AOrigem[1] == u':')) {
        return false;
    }
    // Backslashes are turned into slashes first, so "a\..\b" splits into "a", ".." and "b" and is
    // refused. Whole parts are compared, so a name such as "a..b" passes.
    const QStringList Partes = QString(AOrigem).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (const QString& P : Partes) {
        if (P == QStringLiteral("..")) {
            return false;
        }
    }
    return !Partes.isEmpty();
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDMReport) {}
TARNEX_CLASS_OPERATIONS(TnDMReport)

TnDMReport::TnDMReport(TComponent* AOwner) : TnDMPower(AOwner) {
    CriarComponentes();
}

// The action is already known here, so the definition is loaded at once; the other constructor
// leaves that to AfterConstruction.
TnDMReport::TnDMReport(TComponent* AOwner, TComponent* AAction) : TnDMPower(AOwner, AAction) {
    CriarComponentes();
    CriarRotina();
}

TnDMReport::~TnDMReport() {
    // Allocated with a plain new and no owner, unlike the components created with this object as
    // owner, so it has to be deleted by hand.
    delete FFieldExpression;
    FFieldExpression = nullptr;
    if (nDMReport_U::nDMReport == this) {
        nDMReport_U::nDMReport = nullptr;
    }
}

void TnDMReport::AfterConstruction() {
    TnDMPower::AfterConstruction();
    // The constructor that takes only an owner has not run CriarRotina. That method allocates
    // FFieldExpression without releasing an earlier one, so it is meant to run once per object.
    if (!Criado()) {
        CriarRotina();
    }
}

void TnDMReport::CriarComponentes() {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    nSQLDataSet = new TnSQLDataSet(this);
    nSQLDataSet->SetName(QStringLiteral("nSQLDataSet"));
    // With no connection object the dataset stays unlinked and construction carries on.
    if (Conexao != nullptr) {
        nSQLDataSet->SetSQLConnection(Conexao->nSQLConnection);
    }
    nDataSetProvider = new TnDataSetProvider(this);
    nDataSetProvider->SetName(QStringLiteral("nDataSetProvider"));
    nDataSetProvider->SetDataSet(nSQLDataSet);
    nDataSetProvider->SetOptions(TProviderOptions{poAllowCommandText});
    nClientDataSet = new TnClientDataSet(this);
    nClientDataSet->SetName(QStringLiteral("nClientDataSet"));
    // The client dataset finds its provider by name, so this text must match the name given to
    // nDataSetProvider above.
    nClientDataSet->SetProviderName(QStringLiteral("nDataSetProvider"));
    nClientDataSet->SetnLogChanges(false);

    nrwReport = new TnrwReport(this);
    nrwReport->SetName(QStringLiteral("nrwReport"));
    // If the data model does not exist yet the report is left without one, and CriarRotina tries
    // again.
    if (TnDMDBXDataModel* Modelo = nDMDBXDataModel_U::nDMDBXDataModel) {
        nrwReport->SetDataModel(Modelo->npqDBXDataModel());
    }
    // The report's statements run on the dataset with the SQL text (the client dataset has none).
    nrwReport->SetDataQuery(nSQLDataSet);
    nrwReport->SetDisplayParams(true);
    // The handlers capture this, so the report must not outlive the data module; it is created
    // with the module as its owner.
    nrwReport->OnAfterParams = [this](TObject* Sender) { nrwReportAfterParams(Sender); };
    nrwReport->OnAfterPage = [this](TObject* Sender) { nrwReportAfterPage(Sender); };
    nrwReport->OnPegarTipoPadrao = [this](TObject* Sender) { return nrwReportPegarTipoPadrao(Sender); };
}

void TnDMReport::CriarRotina() {
    FFieldExpression = new TParamExpressionExecutor();
    if (TnDMDBXDataModel* Modelo = nDMDBXDataModel_U::nDMDBXDataModel) {
        Modelo->CheckModel();
        if (nrwReport->DataModel() == nullptr) {
            nrwReport->SetDataModel(Modelo->npqDBXDataModel());
        }
    }
    // Set before the early return below, so it holds even when there is no action to load a
    // definition from.
    nrwReport->Params()->SetSeparadoresUsar(true);
    auto* Acao = dynamic_cast<TnActionPower*>(FAction);
    if (Acao == nullptr) {
        return;
    }
    // The order matters from here on. The file supplies the page values, ReportName is the ini
    // section LerSetupPage reads, and the backup must be taken before the ini is applied;
    // otherwise "default size" would bring back the user's own settings instead of the
    // definition's.
    nrwReport->LoadFromFile(Acao->NomeArquivo());
    nrwReport->ReportName = Acao->Name();
    GravarSetupPageBK();
    LerSetupPage();
    nrwReport->CompileParamsMake(false);
}

// Gives an empty string when the action is missing or is not a TnActionPower; Executar relies on
// that to skip reloading the definition.
QString TnDMReport::NomeArquivo() const {
    auto* Acao = dynamic_cast<TnActionPower*>(FAction);
    return Acao != nullptr ? Acao->NomeArquivo() : QString();
}

SmallInt TnDMReport::GetAtividade() {
    return AtivCarregada() ? TnDM::GetAtividade() : nrwReport->Atividade;
}

TComponent* TnDMReport::CriarForm() {
    // The report form or the form factory's class-not-found error; no process-form fallback.
    const QString Nome = Name().isEmpty() ? QString() : QStringLiteral("frm") + Name();
    // PegarClasse is called only for the error it raises, and its result is dropped. That happens
    // when neither a form named "frm" plus this module's name nor the default form class can be
    // found; a module with no name depends on the default class alone.
    if ((Nome.isEmpty() || nUtilForm::AcharForm(Nome) == nullptr) &&
        nUtilForm::AcharClasse(PegarNomeFormPadrao()) == nullptr) {
        nUtilForm::PegarClasse(PegarNomeFormPadrao());
    }
    TComponent* Form = TnDMPower::CriarForm();
    if (auto* F = dynamic_cast<TnFrmVisPower*>(Form); F != nullptr && FAction != nullptr) {
        // Drops the first three characters of the action's name, so "abcVendas" gives "Vendas"; a
        // name of three characters or fewer gives an empty keyword.
        F->SetHelpKeyword(FAction->Name().mid(3));
    }
    return Form;
}

// --- Parameters -----------------------------------------------------------------------------------

void TnDMReport::AntesConfigurar(TCustomForm* _AForm) {
    TnDMPower::AntesConfigurar(_AForm);
    nrwReport->Params()->OnNotifyAbrirIniParams = [this](TMemIniFile*& AIni) {
        // release() hands the ini over through the reference, so it is no longer freed here and
        // belongs to the receiver. The pointer can be null, as the test in AbrirParamsAviso shows.
        AIni = PegarIniParamsAviso().release();
    };
}

void TnDMReport::DepoisConfigurar(TCustomForm* _AForm) {
    TnDMPower::DepoisConfigurar(_AForm);
    // On the first configuration the handler is attached after the base step, so changes made
    // during that step do not reach it. The direct call that follows evaluates the expressions
    // once for the starting values.
    nrwReport->Params()->OnChangeExpressions = [this](TObject* Sender) { DoOnChangeExpression(Sender); };
    DoOnChangeExpression(this);
}

void TnDMReport::DoOnChangeExpression(TObject* /*Sender*/) {
    TnpqPowerParam* P = nrwReport->Params();
    // Expressions run only while a form exists, the parameters are not set to ignore them, and
    // CriarRotina has created the executor.
    if (FForm != nullptr && !P->IgnorarExpressions && FFieldExpression != nullptr) {
        FFieldExpression->ExecuteExpressions(P);
    }
}

QString TnDMReport::AbrirParam(const QString& _AFileName) {
    const QString Nome = TnDMPower::AbrirParam(_AFileName);
    // An empty name from the base means there is no file to read, so parameters and controls stay
    // as they are. Otherwise the file fills the parameters first and the controls are then
    // refreshed from them.
    if (!Nome.isEmpty()) {
        TnpqPowerParam* P = nrwReport->Params();
        P->LoadParamFromFile(Nome, P->PegarNomeSection(QString()), false, QString());
        P->DisplayParamsLoad(nullptr);
    }
    return Nome;
}

QString TnDMReport::SalvarParam(const QString& _AFileName, bool _ASalvarComo) {
    const QString Nome = TnDMPower::SalvarParam(_AFileName, _ASalvarComo);
    if (!Nome.isEmpty()) {
        TnpqPowerParam* P = nrwReport->Params();
        // The reverse of AbrirParam: the controls are written back to the parameters before the
        // file is saved, or it would miss the latest edits.
        P->DisplayParamsSave(nullptr, true);
        P->SaveParamToFile(Nome, P->PegarNomeSection(QString()), false);
    }
    return Nome;
}

void TnDMReport::AbrirParamsAviso(bool _AValidar) {
    TnDMPower::AbrirParamsAviso(_AValidar);
    // With no ini the current values are kept. _AValidar matters only to the base call.
    if (auto Ini = PegarIniParamsAviso()) {
        TnpqPowerParam* P = nrwReport->Params();
        P->LoadParamFromIni(*Ini, P->PegarNomeSection(QString()), QString());
        P->DisplayParamsLoad(nullptr);
    }
}

QString TnDMReport::PegarTextParams() {
    TnpqPowerParam* P = nrwReport->Params();
    // Asking for the text has a side effect: whatever is in the controls is first copied into the
    // parameters.
    P->DisplayParamsSave(nullptr, true);
    return P->GetParamsToIni(P->PegarNomeSection(QString()));
}

void TnDMReport::Refresh() {
    TnDMPower::Refresh();
    nrwReport->Params()->DisplayParamsLoad_Pad(nullptr);
    // Applied last, so the ini values win over what DisplayParamsLoad_Pad has just put in place.
    AbrirParamsAviso(false);
}

QString TnDMReport::GetPowerParamToStr() {
    return nDMPowerParam_U::ParamsParaTexto(nrwReport->Params());
}

TnpqParamItem* TnDMReport::ParamDoValor(const QString& _ACampo) {
    TnpqPowerParam* Params = nrwReport->Params();
    // Keeps an unknown field quiet: it comes back as null, which PegarValor and SetarValor turn
    // into false.
    TSemErro Quieto(Params);
    return nDMPowerParam_U::ParamDoCampo(Params, _ACampo);
}

bool TnDMReport::PegarValor(const QString& _ACampo, QVariant& _AValor) {
    // The base has priority; a report parameter answers only for a field the base does not handle.
    if (TnDMPower::PegarValor(_ACampo, _AValor)) {
        return true;
    }
    TnpqParamItem* P = ParamDoValor(_ACampo);
    if (P == nullptr) {
        return false;
    }
    _AValor = P->Value();
    return true;
}

bool TnDMReport::SetarValor(const QString& _ACampo, QVariant& _AValor) {
    if (TnDMPower::SetarValor(_ACampo, _AValor)) {
        return true;
    }
    TnpqParamItem* P = ParamDoValor(_ACampo);
    if (P == nullptr) {
        return false;
    }
    // The parameter receives text, so a null variant is stored as an empty string.
    P->SetValue(_AValor.toString());
    return true;
}

TnpqPowerParam* TnDMReport::GetParams() {
    return nrwReport->Params();
}

QString TnDMReport::GetObjectName() {
    // CriarRotina copies the action's name into ReportName, so this cuts the same three characters
    // as the help keyword in CriarForm.
    return nrwReport->ReportName.mid(3);
}

// --- Page setup -----------------------------------------------------------------------------------

void TnDMReport::GravarSetupPageBK() {
    TnpqPage* Pagina = nrwReport->Page();
    FMarginBottomBK = Pagina->MarginBottom();
    FMarginLeftBK = Pagina->MarginLeft();
    FMarginRightBK = Pagina->MarginRight();
    FMarginTopBK = Pagina->MarginTop();
    FPageHeightBK = Pagina->PageHeight();
    FPageWidthBK = Pagina->PageWidth();
    FPageSizeBK = Pagina->PageSize();
}

void TnDMReport::LerSetupPageBK() {
    TnpqPage* Pagina = nrwReport->Page();
    Pagina->SetMarginBottom(FMarginBottomBK);
    Pagina->SetMarginLeft(FMarginLeftBK);
    Pagina->SetMarginRight(FMarginRightBK);
    Pagina->SetMarginTop(FMarginTopBK);
    Pagina->SetPageHeight(FPageHeightBK);
    Pagina->SetPageWidth(FPageWidthBK);
    Pagina->SetPageSize(FPageSizeBK);
}

void TnDMReport::LerSetupPage() {
    // Each read passes the page's current value as its default, so a missing key changes nothing.
    // The section is ReportName, which must therefore be set beforehand.
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    const QString Secao = nrwReport->ReportName;
    TnpqPage* Pagina = nrwReport->Page();
    Pagina->SetMarginBottom(Ini->ReadFloat(Secao, ChaveMarginBottom, Pagina->MarginBottom()));
    Pagina->SetMarginLeft(Ini->ReadFloat(Secao, ChaveMarginLeft, Pagina->MarginLeft()));
    Pagina->SetMarginRight(Ini->ReadFloat(Secao, ChaveMarginRight, Pagina->MarginRight()));
    Pagina->SetMarginTop(Ini->ReadFloat(Secao, ChaveMarginTop, Pagina->MarginTop()));
    Pagina->SetPageHeight(Ini->ReadFloat(Secao, ChavePageHeight, Pagina->PageHeight()));
    Pagina->SetPageWidth(Ini->ReadFloat(Secao, ChavePageWidth, Pagina->PageWidth()));
    // Read as a plain number and range-checked before the cast to the enum. The upper bound is
    // npqPageMini, so a size added after it would be ignored until the bound is moved.
    const Integer Tamanho = Ini->ReadInteger(Secao, ChavePageSize, static_cast<Integer>(Pagina->PageSize()));
    // An out-of-range number in the ini keeps the current size.
    if (Tamanho >= 0 && Tamanho <= static_cast<Integer>(npqPageMini)) {
        Pagina->SetPageSize(static_cast<TnpqPageSize>(Tamanho));
    }
}

void TnDMReport::GravarSetupPage() {
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    const QString Secao = nrwReport->ReportName;
    TnpqPage* Pagina = nrwReport->Page();
    Ini->WriteFloat(Secao, ChaveMarginBottom, Pagina->MarginBottom());
    Ini->WriteFloat(Secao, ChaveMarginLeft, Pagina->MarginLeft());
    Ini->WriteFloat(Secao, ChaveMarginRight, Pagina->MarginRight());
    Ini->WriteFloat(Secao, ChaveMarginTop, Pagina->MarginTop());
    Ini->WriteFloat(Secao, ChavePageHeight, Pagina->PageHeight());
    Ini->WriteFloat(Secao, ChavePageWidth, Pagina->PageWidth());
    // The size is stored as its enum number, so reordering the page sizes would change the meaning
    // of settings already saved.
    Ini->WriteInteger(Secao, ChavePageSize, static_cast<Integer>(Pagina->PageSize()));
    nUtilArquivo::GravarIni(*Ini);
}

bool TnDMReport::SetupPage() {
    const bool Ok = nrwReport->ShowSetup(true, [this](TObject* Sender) { DoTamanhoPadrao(Sender); });
    // A cancelled dialog writes nothing to the ini.
    if (Ok) {
        GravarSetupPage();
    }
    return Ok;
}

void TnDMReport::DoTamanhoPadrao(TObject* /*Sender*/) {
    // Restores the definition's values in memory only; they reach the ini if the dialog is then
    // confirmed and SetupPage saves.
    LerSetupPageBK();
}

// --- Runs -----------------------------------------------------------------------------------------

TTipoCon TnDMReport::TipoConexao() const {
    return nDMConexao_U::TipoCon();
}

void TnDMReport::AplicarParametros() {
    // Nothing is written back when saving is switched off or the report shows its own parameters.
    // Executar then still calls this method, but it has no effect.
    if (FNaoSalvarParamsIni || nrwReport->DisplayParams()) {
        return;
    }
    TnpqPowerParam* Params = nrwReport->Params();
    // Without a control attached there is nothing to read from the screen, and the parameters are
    // saved with the values they already hold.
    if (Params->Control() != nullptr) {
        Params->DisplayParamsSave(nullptr, true);
    }
    nrwReport->CompileParamsSave(false);
}

void TnDMReport::AplicarIdioma() {
    TnpqPowerParam* Params = nrwReport->Params();
    TnpqParamItem* P = nullptr;
    {
        TSemErroRestaurando Quieto(Params);
        // The lookup has its own block so that ShowError is restored before anything else runs. A
        // report without this parameter leaves the current language unchanged.
        P = Params->Param(QStringLiteral("pCodigoIdioma"));
    }
    if (P == nullptr) {
        return;
    }
    const QString Texto = P->Value().trimmed();
    // An empty value becomes 0, and so does text that is not a number, because toInt returns 0 on
    // failure; " 2 " is trimmed and gives 2.
    nUtilIdiomaOrtografia_U::nIdiomaOrtografia()->SetCodigoIdioma(Texto.isEmpty() ? 0 : Texto.toInt());
}

Integer TnDMReport::CombinacoesSeparadores() const {
    TnpqPowerParam* Params = nrwReport->Params();
    Integer Combinacoes = 1;
    for (Integer I = 0; I < Params->SeparadoresCount(); ++I) {
        // Multiplies the number of values of each separator: 3 and 2 values give 6 passes. A
        // separator with no values counts as 1, so it does not turn the product into zero, and
        // with no separators the result is 1.
        Combinacoes *= std::max<Integer>(1, Params->Separadores(I)->SeparadorValoresCount());
    }
    return Combinacoes;
}

void TnDMReport::Executar() {
    TnDMPower::Executar();
    // A report still being printed into the preview blocks a second run; leaving here sends no
    // start notification, so no end notification is owed.
    if (nrwReport->Preview() != nullptr && nrwReport->Preview()->IsPrinting) {
        return;
    }
    TnpqPowerParam* Params = nrwReport->Params();
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    const bool Trans =
        Conexao != nullptr && TipoConexao() != TTipoCon::Oracle && !nUtilConfig::nConfig().NaoTrans();
    const bool Logar = nUtil::EhLogar() || nUtil::EhLogarTempo();
    // Two clocks: Tempo starts before the transaction and feeds the message for internal use,
    // while TempoLog starts after the parameters are applied and feeds the log, so the logged time
    // is the shorter one.
    TnTempo TempoLog{};
    TnTempo Tempo{};
    nUtilDB::TnEstatisticasBanco Antes;
    bool Separou = false;
    // Becomes true only after StartTransactionRO returns, so the handler below does not commit a
    // transaction that failed to open.
    bool TransAberta = false;
    // The write-back runs inside the guarded part: a blank required parameter closes the
    // transaction and sends the end notification like any failure of the run.
    nUtil::RetirarTempoDialogo();
    // From here on each way out must send the matching notification with false: the catch block
    // sends it with 0 pages, the normal end with the real page count.
    nUtil::NotificarEvento(this, true, 0, Name(), nUtil::teDialogoOuExecucao, 0);
    try {
        nUtil::IniciarTempo(Tempo);
        nUtilDB::PegarEstatisticasBanco(Antes);
        if (Trans) {
            Conexao->StartTransactionRO(1);
            TransAberta = true;
        }
        // Comes before the log line and before the separators are built, so both see the values
        // currently in the controls.
        AplicarParametros();
        if (Logar) {
            const QString Linha = QStringLiteral("EX: ") + Name() + u' ' + GetPowerParamToStr();
            nUtil::Logar(this, Linha);
            nUtil::LogarTempo(this, Linha);
            nUtil::IniciarTempo(TempoLog);
        }
        if (Params->MontarSeparadores()) {
            Separou = true;
            // Must be set before Execute, because nrwReportAfterParams reads it during the pass to
            // decide which combination to select.
            FSituacaoQuebra = nrqPrimeira;
            // The state moves on in nrwReportAfterParams; an engine path that never calls it
            // still ends after one pass per combination.
            const Integer Combinacoes = CombinacoesSeparadores();
            Integer Passos = 0;
            // With 3 combinations, pass 1 moves the state from nrqPrimeira to nrqOutras, pass 2
            // leaves it there, and pass 3 reaches the last combination and sets nrqUltima, which
            // ends the loop.
            do {
                AplicarIdioma();
                nrwReport->Execute(QString());
                ++Passos;
                // Set once a pass has produced pages, so later passes continue the same report.
                // While passes come out empty the flag stays off, and the first one with pages
                // still gets its beginning.
                if (nrwReport->GetActualPageNo() > 0) {
                    nrwReport->SetIgnorarInicio(true);
                }
            } while (FSituacaoQuebra != nrqUltima && Passos < Combinacoes);
        } else {
            // Tells nrwReportAfterParams that there is no split, so it only applies the
            // parameters.
            FSituacaoQuebra = nrqSem;
            AplicarIdioma();
            nrwReport->Execute(QString());
        }
        // Loads the definition again from its file after the run; skipped when the action gives no
        // file name.
        if (nrwReport->ReloadOnExecute && !NomeArquivo().isEmpty()) {
            nrwReport->FileItems.LoadFromFile(NomeArquivo());
            nrwReport->OpenFileItems(NomeArquivo(), true);
        }
    } catch (...) {
        if (TransAberta) {
            Conexao->CommitRO(1);
        }
        // The values from before the split come back after a failure too, and a store an
        // earlier pass left open is dropped (the preview shows no report rather than a part).
        if (Separou) {
            Params->RetornarSeparadores();
            if (TnrwPreview* Preview = nrwReport->Preview(); Preview != nullptr && Preview->IsPrinting) {
                Preview->IsPrinting = false;
                Preview->CloseReport();
            }
        }
        nrwReport->SetIgnorarInicio(false);
        nrwReport->SetIgnorarFinal(false);
        nUtil::NotificarEvento(this, false, 0, Name(), nUtil::teDialogoOuExecucao, 0);
        // The clean-up is done, but the caller still has to learn that the run failed.
        throw;
    }
    if (TransAberta) {
        Conexao->CommitRO(1);
    }
    if (Separou) {
        Params->RetornarSeparadores();
    }
    // Reset on success and on failure alike, otherwise the next run would begin with the flags of
    // the last pass.
    nrwReport->SetIgnorarInicio(false);
    nrwReport->SetIgnorarFinal(false);
    const QString Estatisticas = nUtilDB::DescreverEstatisticasBanco(Antes);
    nUtil::NotificarEvento(this, false, nrwReport->PageCount, Name(), nUtil::teDialogoOuExecucao,
                           nUtil::RetirarTempoDialogo());
    if (Logar) {
        const QString Linha = QStringLiteral("EX. ") + Name() + QStringLiteral(" fim ") + nUtil::TempoDecorrido(TempoLog);
        nUtil::Logar(this, Linha);
        nUtil::LogarTempo(this, Linha);
    }
    if (nUtil::EhUsoInterno()) {
        AvisarTempo(nUtil::TempoDecorrido(Tempo), Estatisticas);
    }
}

void TnDMReport::nrwReportAfterParams(TObject* /*Sender*/) {
    TnpqPowerParam* Params = nrwReport->Params();
    switch (FSituacaoQuebra) {
        case nrqSem:
            AplicarParametros();
            break;
        case nrqPrimeira:
            AplicarParametros();
            // When SeparadoresFirst returns false there is nothing to step to, and the loop in
            // Executar ends after this pass.
            FSituacaoQuebra = Params->SeparadoresFirst() ? nrqOutras : nrqUltima;
            // The closing part of the report is held back until the last combination, so it does
            // not appear after each pass.
            nrwReport->SetIgnorarFinal(!Params->SeparadoresUltimo());
            break;
        case nrqOutras:
            // Later passes do not call AplicarParametros: reading the controls again would put
            // their values over the combination just selected.
            Params->SeparadoresNext();
            nrwReport->SetIgnorarFinal(!Params->SeparadoresUltimo());
            // Reads back the flag set on the line above: false means this is the last combination,
            // so this pass is the final one.
            if (!nrwReport->GetIgnorarFinal()) {
                FSituacaoQuebra = nrqUltima;
            }
            break;
        case nrqUltima:
            break;
    }
}

void TnDMReport::nrwReportAfterPage(TObject* /*Sender*/) {
    // The timed commit first fetches or closes every dataset still reading on the connection:
    // while the report's own dataset reads, that would close it under the running pass.
    TDataSet* Leitura = nrwReport->DataQuery();
    // A report with no data query counts as not reading, so the commit may go ahead.
    if (nDMConexao_U::nDMConexao != nullptr && (Leitura == nullptr || !Leitura->Active())) {
        nDMConexao_U::nDMConexao->ForceCommitStartTransactionPorTempo(1);
    }
}

TnTipoPreenchimento TnDMReport::nrwReportPegarTipoPadrao(TObject* /*Sender*/) {
    TnTipoPreenchimento Tipo;
    auto* Acao = dynamic_cast<TnAction*>(FAction);
    TnDMSQLDataSet* SQL = nDMSQLDataSet_U::nDMSQLDataSet;
    // Without an action or the lookup dataset the caller gets a default-constructed result, just
    // as when no row is found.
    if (Acao == nullptr || SQL == nullptr) {
        return Tipo;
    }
    // Two columns are asked for in one lookup, so a match comes back as a list holding the
    // category and then the second field. The row is found by the action's hash, formatted as an
    // SQL value.
    const QVariant V =
        SQL->PegarValorCampo(QStringLiteral("PAPIRACATEGORIA"), QStringLiteral("CATEGORIA, NEXALO"),
                             QStringLiteral("CODIGOOBJETO = ") + nUtil::ValorParaSQL(QVariant::fromValue(Acao->GerarHash())));
    // A variant that holds no list converts to an empty one, so the size test also covers a lookup
    // that found nothing.
    const QVariantList L = V.toList();
    if (L.size() >= 2) {
        Tipo.Categoria = L[0].isNull() ? QString() : L[0].toString();
        Tipo.Nexalo = L[1].isNull() ? QString() : L[1].toString();
    }
    return Tipo;
}

void TnDMReport::AvisarTempo(const QString& ATempo, const QString& AEstatisticas) {
    const QString Linha = QStringLiteral("Tempo gasto: ") + ATempo;
    if (TnFraListaMensagem* Lista = nrwReport->nFraListaMensagem()) {
        // The column is created only when the list has none, so repeated runs do not configure it
        // again.
        if (Lista->nListView->Columns()->Count() == 0) {
            Lista->Configurar({QStringLiteral("Mensagem")});
        }
        Lista->Mensagem(80, Linha);
        Lista->Mensagem(80, AEstatisticas);
    } else {
        // Without a message list only the elapsed time is shown; the statistics are left out.
        nDialogs::nMessageDlg(Linha, mtWarning, QStringList{QStringLiteral("ok")}, 0);
    }
}

void TnDMReport::OnProcessarResultadoParalelo(const QJsonObject& AResultado) {
    // The base logs the result, counts the run back and enables the form once none is pending,
    // also when opening the result fails.
    try {
        AbrirResultadoParalelo(AResultado);
    } catch (...) {
        TnDMPower::OnProcessarResultadoParalelo(AResultado);
        throw;
    }
    // Kept outside the try block: if the base threw from inside it, the handler would call it a
    // second time and count the same run back twice.
    TnDMPower::OnProcessarResultadoParalelo(AResultado);
}

void TnDMReport::AbrirResultadoParalelo(const QJsonObject& AResultado) {
    const QJsonValue Origem = AResultado.value(QStringLiteral("Origem"));
    // A result that names no file has nothing to open, which is not an error. A value that is not
    // a string becomes an empty name and is refused by the check below.
    if (Origem.isUndefined() || Origem.isNull()) {
        return;
    }
    const QString Nome = Origem.toString();
    if (!OrigemSegura(Nome)) {
        throw Exception(QStringLiteral("Resultado em segundo plano recusado: a origem \"%1\" deve ser um arquivo "
                                       "dentro da pasta temporária.")
                            .arg(Nome));
    }
    TnFraListaMensagem* Lista = nrwReport->nFraListaMensagem();
    if (nUtil::EhUsoInterno() && Lista != nullptr) {
        Lista->LimparListaMensagem();
    }
    TnrwPreview* Preview = nrwReport->Preview();
    if (Preview != nullptr) {
        // The name is resolved against the program's temporary folder, which is why only relative
        // names are accepted above.
        Preview->OpenReport(QDir(nUtil::PegarDirTemp()).filePath(Nome), QString());
        // The preview's page shown (setting it from code fires no OnChange).
        for (TWinControl* P = Preview->Parent(); P != nullptr; P = P->Parent()) {
            // Climbs from the preview to the nearest enclosing tab sheet and stops there; with
            // nested page controls the outer ones keep their active page.
            if (auto* Aba = dynamic_cast<TTabSheet*>(P)) {
                if (TPageControl* Paginas = Aba->PageControl(); Paginas != nullptr && Paginas->ActivePage() != Aba) {
                    Paginas->SetActivePage(Aba);
                }
                break;
            }
        }
    }
    if (nUtil::EhUsoInterno()) {
        TnTempo Desde = TempoParalelo();
        const QString Linha = QStringLiteral("Tempo gasto em paralelo: ") + nUtil::TempoDecorrido(Desde);
        // Same choice as in AvisarTempo: the list when the report has one, a dialog otherwise.
        if (Lista != nullptr) {
            if (Lista->nListView->Columns()->Count() == 0) {
                Lista->Configurar({QStringLiteral("Mensagem")});
            }
            Lista->Mensagem(80, Linha);
        } else {
            nDialogs::nMessageDlg(Linha, mtWarning, QStringList{QStringLiteral("ok")}, 0);
        }
    }
}
