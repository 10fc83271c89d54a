#include "designer/frmnrwReportDialog.h"

#include <QFileInfo>
#include <memory>

#include "data/connection/nDMConexao_U.h"
#include "designer/nFraCompArquivo_U.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqModel.h"
#include "queryeditor/npqQueryEditor.h"
#include "report/nrwClass.h"
#include "report/nrwReportDialog.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwReportDialog) {
    P.Method("FormKeyDown", &TfrmnrwReportDialog::FormKeyDown);
    P.Method("FormShow", &TfrmnrwReportDialog::FormShow);
    P.Method("AtualizarCaption", &TfrmnrwReportDialog::AtualizarCaption);
}

namespace {

TTabSheet* Pagina(TPageControl* Paginas, const QString& Nome, const QString& Legenda) {
    auto* Folha = new TTabSheet(Paginas->Owner());
    Folha->SetName(Nome);
    Folha->SetPageControl(Paginas);
    Folha->SetCaption(Legenda);
    return Folha;
}

TMemo* Texto(TTabSheet* Folha, const QString& Nome) {
    auto* Memo = new TMemo(Folha->Owner());
    Memo->SetName(Nome);
    Memo->SetParent(Folha);
    Memo->SetAlign(alClient);
    Memo->SetReadOnly(true);
    Memo->SetWordWrap(false);
    return Memo;
}

// The window of one edit, freed with it.
class TJanela : public InrwJanelaRelatorio {
public:
    explicit TJanela(TnrwReportDialog& Dono) : FForm(new TfrmnrwReportDialog(&Dono)) {}
    ~TJanela() override { delete FForm; }
    TJanela(const TJanela&) = delete;
    TJanela& operator=(const TJanela&) = delete;

    void Mostrar(TnrwReportDialog& Dialogo, TnrwReport& Trabalho, const QString& sFileName) override {
        FForm->Vincular(Dialogo, Trabalho, sFileName);
        FForm->ShowModal();
    }
    QString FileName() const override { return FForm->npqQueryEditor->FileName; }

private:
    TfrmnrwReportDialog* FForm;
};

}  // namespace

namespace nDesigner {

void Inicializar() {
    if (nrwReportDialog::JanelaDefinida())
        return;
    nrwReportDialog::DefinirJanela(
        [](TnrwReportDialog& Dono) -> std::unique_ptr<InrwJanelaRelatorio> { return std::make_unique<TJanela>(Dono); });
}

}  // namespace nDesigner

TfrmnrwReportDialog::TfrmnrwReportDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnrwReportDialog"));
    SetCaption(Titulo);
    SetBounds(0, 0, 900, 640);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    OnKeyDown = MakeEvent(this, &TfrmnrwReportDialog::FormKeyDown);
    OnShow = MakeEvent(this, &TfrmnrwReportDialog::FormShow);

    srcQuery = new TDataSource(this);
    srcQuery->SetName(QStringLiteral("srcQuery"));

    tabMain = new TPageControl(this);
    tabMain->SetName(QStringLiteral("tabMain"));
    tabMain->SetParent(this);
    tabMain->SetAlign(alClient);
    tabQuery = Pagina(tabMain, QStringLiteral("tabQuery"), QStringLiteral("Consulta"));
    tabLayout = Pagina(tabMain, QStringLiteral("tabLayout"), QStringLiteral("Leiaute"));
    tabSQL = Pagina(tabMain, QStringLiteral("tabSQL"), QStringLiteral("SQL"));
    tabCode = Pagina(tabMain, QStringLiteral("tabCode"), QStringLiteral("Código"));
    tabPreview = Pagina(tabMain, QStringLiteral("tabPreview"), QStringLiteral("Visualização"));

    npqQueryEditor = new TnpqQueryEditor(this);
    npqQueryEditor->SetName(QStringLiteral("npqQueryEditor"));
    npqQueryEditor->SetParent(tabQuery);
    npqQueryEditor->SetAlign(alClient);
    npqQueryEditor->OnUpdateCaption = MakeEvent(this, &TfrmnrwReportDialog::AtualizarCaption);

    memLayout = Texto(tabLayout, QStringLiteral("memLayout"));
    memSQL = Texto(tabSQL, QStringLiteral("memSQL"));

    nFraCompilador = new TnFraCompArquivo(this);
    nFraCompilador->SetName(QStringLiteral("nFraCompilador"));
    nFraCompilador->SetParent(tabCode);
    nFraCompilador->SetAlign(alClient);
    TStringList Modelos;
    Modelos.Add(QStringLiteral("relmod.nem"));
    Modelos.Add(QStringLiteral("relmod_cabecalho.nem"));
    nFraCompilador->SetListModelos(Modelos);
    // F9 is the frame's Run as well (its action list takes the key first): on the Code page the
    // built library is tried, then the report runs.
    nFraCompilador->ActExecutar->OnExecute = [this](TObject* Sender) {
        if (tabMain->ActivePage() == tabCode)
            nFraCompilador->ActExecutarExecute(Sender);
        Executar();
    };

    nrwPreview = new TnrwPreview(this);
    nrwPreview->SetName(QStringLiteral("nrwPreview"));
    nrwPreview->SetParent(tabPreview);
    nrwPreview->SetAlign(alClient);
    nrwPreview->SetZoom(nrwZoom100);

    nrwPreviewToolbar = new TnrwPreviewToolbar(this);
    nrwPreviewToolbar->SetName(QStringLiteral("nrwPreviewToolbar"));
    nrwPreviewToolbar->SetParent(tabPreview);
    nrwPreviewToolbar->SetAlign(alTop);
    nrwPreviewToolbar->SetHeight(34);
    nrwPreviewToolbar->Loaded();
    nrwPreviewToolbar->SetPreview(nrwPreview);

    tabMain->SetActivePage(tabQuery);
}

TfrmnrwReportDialog::~TfrmnrwReportDialog() {
    if (FRelatorio != nullptr && FRelatorio->Preview() == nrwPreview)
        FRelatorio->SetPreview(nullptr);
    npqQueryEditor->SetPowerQuery(nullptr);
}

void TfrmnrwReportDialog::Vincular(TnrwReportDialog& Dialogo, TnrwReport& Trabalho, const QString& sFileName) {
    FRelatorio = nullptr;
    nFraCompilador->OnChangeNomes = nullptr;
    if (const TnpqModel* Modelo = Trabalho.DataModel()) {
        if (Modelo->DirBaseDLL() != nullptr)
            nFraCompilador->SetDirBaseBin(*Modelo->DirBaseDLL());
        nFraCompilador->SetDirBaseFontes(Modelo->DirBaseFontes());
    }
    if (Trabalho.DllNameSource().isEmpty())
        nFraCompilador->FecharTodos();
    else
        nFraCompilador->AbrirArquivo(Trabalho.DllNameSource(), true);
    nFraCompilador->OnChangeNomes = MakeEvent(this, &TfrmnrwReportDialog::CopiarNomesCodigo);
    FRelatorio = &Trabalho;
    npqQueryEditor->FileName = sFileName;
    npqQueryEditor->SaveMethod = Dialogo.SaveMethod;
    AtualizarCaption(&Dialogo);
    npqQueryEditor->SetSourceQuery(Dialogo.Report());
    npqQueryEditor->SetPowerQuery(&Trabalho);
    srcQuery->SetDataSet(Dialogo.Report() != nullptr ? Dialogo.Report()->DataQuery() : nullptr);
    Trabalho.SetPreview(nrwPreview);
    if (Trabalho.UseTable() == nrwOnlyDLL)
        tabMain->SetActivePage(tabLayout);
    RefreshUseTable(false);
    ShowMethod = Dialogo.ShowMethod;
}

void TfrmnrwReportDialog::RefreshUseTable(bool) {
    const TnrwType Modo = FRelatorio != nullptr ? FRelatorio->UseTable() : nrwQuery;
    tabSQL->SetTabVisible(Modo == nrwQuery);
    tabQuery->SetTabVisible(Modo != nrwOnlyDLL);
    PreencherLayout();
    PreencherSQL();
}

void TfrmnrwReportDialog::PreencherLayout() {
    memLayout->Lines()->Clear();
    if (FRelatorio == nullptr)
        return;
    for (Integer I = 0; I < FRelatorio->SectionCount(); ++I) {
        const TnpqSection* Secao = FRelatorio->GetSections(I);
        if (Secao != nullptr && Secao->IsActive)
            memLayout->Lines()->Add(QStringLiteral("[%1] %2").arg(I).arg(Secao->Name()));
    }
    for (Integer I = 0; I < FRelatorio->ObjectCount(); ++I) {
        if (const TnpqObject* Item = FRelatorio->GetObjects(I))
            memLayout->Lines()->Add(QStringLiteral("  %1 (%2)").arg(Item->Name(), Item->ClassName()));
    }
}

void TfrmnrwReportDialog::CopiarNomesCodigo(TObject*) {
    if (FRelatorio == nullptr)
        return;
    FRelatorio->SetDllNameSource(nFraCompilador->NomeProjeto());
    FRelatorio->SetDllName(nFraCompilador->NomeGerado());
}

void TfrmnrwReportDialog::PreencherSQL() {
    memSQL->Lines()->Clear();
    if (FRelatorio != nullptr)
        memSQL->Lines()->Assign(FRelatorio->SQL());
}

bool TfrmnrwReportDialog::Executar() {
    if (FRelatorio == nullptr)
        return false;
    if (FRelatorio->UseTable() != nrwOnlyDLL && npqQueryEditor->IsChanged()) {
        if (!npqQueryEditor->SaveQuery())
            return false;
        npqQueryEditor->SetIsChanged(false);
    }
    tabMain->SetActivePage(tabPreview);
    bool Feito = false;
    // The report routine's after-page step commits through the connection module, which first
    // closes every open dataset of the connection: the run's own among them. The editor's run
    // goes without it; the idle-connection control waits meanwhile.
    const TNotifyEvent AposPagina = FRelatorio->OnAfterPage;
    FRelatorio->OnAfterPage = nullptr;
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao != nullptr)
        Conexao->ControleConexao(false);
    rtl::Application().SafeCall([&] { Feito = FRelatorio->Execute(QString()); });
    if (Conexao != nullptr)
        Conexao->ControleConexao(!Conexao->SemControleConexao);
    FRelatorio->OnAfterPage = AposPagina;
    PreencherSQL();
    return Feito;
}

void TfrmnrwReportDialog::AtualizarCaption(TObject*) {
    const QString Arquivo = npqQueryEditor->FileName;
    SetCaption(Arquivo.trimmed().isEmpty() ? Titulo
                                           : Titulo + QStringLiteral(" - ") + QFileInfo(Arquivo).fileName());
}

void TfrmnrwReportDialog::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_F9 && Shift.Empty()) {
        Key = 0;
        Executar();
        return;
    }
    if (tabMain->ActivePage() == tabPreview)
        nrwPreview->FormKeyDown(Sender, Key, Shift);
}

void TfrmnrwReportDialog::FormShow(TObject*) {
    if (ShowMethod == npqShowQuery)
        return;
    if (Executar() && ShowMethod == npqShowPrint)
        nrwPreviewToolbar->Print();
}
