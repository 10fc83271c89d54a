// The quick search of a data-bound link frame on embedded Firebird: CLIENTE of 100,000 rows of
// one company with an index on NOME, read by a table module fetching on demand. One search round
// (the filter, the fetch of 10 rows, the suggestion grid filled) for a text typed, and the
// building of the filter alone (the company's context condition and the search condition).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nBuscaRapidaLookup.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"

namespace {

constexpr int Linhas = 100000;

const QString SQLCliente = QStringLiteral("select t_t.CODEMP, t_t.CODIGO, t_t.NOME from CLIENTE t_t");

class TdmClienteBench : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteBench, TnDMClientDataSet)
public:
    explicit TdmClienteBench(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteBench) {}
TARNEX_CLASS_OPERATIONS(TdmClienteBench)

// The database, the connection and a link frame over the CODCLI of an order, with its search.
struct TCenario {
    explicit TCenario(benchmark::State& State) {
        tarnexbench::EnsureApplication();
        Arquivo = benchdb::FirebirdPath("busca_rapida.fdb");
        QFile::remove(Arquivo);
        {
            auto Db = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
            Db->ExecuteDirect(
                QStringLiteral("create table CLIENTE (CODEMP integer not null, CODIGO integer not null, "
                               "NOME varchar(40), primary key (CODEMP, CODIGO))"),
                nullptr);
            Db->ExecuteDirect(QStringLiteral("create index CLIENTE_NOME on CLIENTE (NOME)"), nullptr);
            Db->ExecuteDirect(
                QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                               "insert into CLIENTE values (1, :i, 'Cliente ' || :i); "
                               "i = i + 1; end end")
                    .arg(Linhas),
                nullptr);
        }
        Conexao = benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Arquivo), Consultas);
        Conexao->PerfCadNaoTrazNada = nmfDemanda;
        Conexao->PerfCadNaoTrazNadaCon = nmfDemanda;
        Conexao->SetUsuarioNaoNivel2(true);
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        rtl::RegisterClasses({TdmClienteBench::StaticClass()});
        nUtilForm::RegistrarClasse(TdmClienteBench::StaticClass());

        Pedido = std::make_unique<TnClientDataSet>();
        Pedido->FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
        Pedido->FieldDefs()->Add(QStringLiteral("CODCLI"), ftInteger);
        Pedido->CreateDataSet();
        Pedido->Append();
        Pedido->FieldByName(QStringLiteral("CODEMP"))->SetAsInteger(1);
        Fonte.SetDataSet(Pedido.get());
        TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(Pedido->FieldByName(QStringLiteral("CODCLI")));
        D->SetLinkLookupDataSetNome(QStringLiteral("dmClienteBench"));
        D->SetLinkKeyFields(QStringLiteral("CODEMP;CODCLI"));
        D->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
        D->SetLinkLookupDescFindField(QStringLiteral("NOME"));
        D->SetLinkLookupDescShowFields(QStringLiteral("NOME;CODIGO"));
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 700, 400);
        Fra = new TnFraCtrlLink(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetDataSource(&Fonte);
        Fra->SetarField(QStringLiteral("CODCLI"));
        Busca = Fra->BuscaRapida();
        if (Busca == nullptr) {
            State.SkipWithError("the frame made no quick search");
        }
    }
    ~TCenario() {
        Form.reset();
        Pedido.reset();
        for (const char* Nome : {"dmClienteBench", "dmClienteBenchBuscaRapida"}) {
            if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QString::fromLatin1(Nome)))) {
                nUtilForm::LiberarDM(M);
            }
        }
        Conexao->nSQLConnection->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Conexao.reset();
        QFile::remove(Arquivo);
    }

    QString Arquivo;
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;
    std::unique_ptr<TnClientDataSet> Pedido;
    TDataSource Fonte;
    std::unique_ptr<TForm> Form;
    TnFraCtrlLink* Fra = nullptr;
    TnBuscaRapidaLookup* Busca = nullptr;
};

// Filter, fetch of 10 of the 100,000 rows and the grid filled, for "cliente 77".
void BM_RodadaDeBuscaFirebirdEmbutido(benchmark::State& State) {
    TCenario C(State);
    if (C.Busca == nullptr) {
        return;
    }
    C.Fra->ConfiBuscaRapida()->TextoBusca = QStringLiteral("cliente 77");
    C.Busca->MostrarCat(nullptr);
    const int Antes = C.Consultas;
    for (auto _ : State) {
        C.Busca->MostrarCat(nullptr);
    }
    if (C.Busca->Categoria()->Count() != 10 || !C.Busca->Visible()) {
        State.SkipWithError("the round did not list 10 suggestions");
    }
    State.counters["consultas_por_rodada"] =
        static_cast<double>(C.Consultas - Antes) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_RodadaDeBuscaFirebirdEmbutido)->Unit(benchmark::kMillisecond);

// The filter and joins of one search, with the company's context condition.
void BM_MontarFiltro(benchmark::State& State) {
    TCenario C(State);
    if (C.Busca == nullptr) {
        return;
    }
    C.Fra->ConfiBuscaRapida()->TextoBusca = QStringLiteral("cli'77");
    C.Busca->MostrarCat(nullptr);
    TDataSet* D = C.Busca->Consulta()->nClientDataSet;
    qsizetype Tamanho = 0;
    for (auto _ : State) {
        const TnMontarJoin J = C.Busca->MontarFiltro(D, QStringLiteral("NOME"), true);
        Tamanho = J.Filtro.size();
        benchmark::DoNotOptimize(Tamanho);
    }
    if (Tamanho == 0) {
        State.SkipWithError("no filter");
    }
}
BENCHMARK(BM_MontarFiltro)->Unit(benchmark::kMicrosecond);

}  // namespace
