// The rights editor on embedded Firebird: the catalogue over 192 modules with 500 registered
// classes (each one's main action in one module), a group's rights read into a tree of 50,000
// leaves, and the frame shown for each newly selected node.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nFramesInicializacao.h"
#include "platform/os/Process.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nTreeView_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nGerenteDadosTreeView_U.h"

namespace {

constexpr int Classes = 500;

// Registered 500 times: the i-th entry of the class list gives "actClasse<i>" in module i % 192.
class TfrmBenchDireitos : public TnFrm {
    TARNEX_CLASS(TfrmBenchDireitos, TnFrm)
public:
    using TnFrm::TnFrm;
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    static void GerarPrincAction(TnActionList* L, const TNotifyEvent&, TnPerModulos& M) {
        // The class is the same for every registration, so a running counter tells the entries
        // apart. This holds only while each catalogue build calls the method once per registered
        // entry, 500 times in total; one call more or less would shift the numbering of the next
        // build.
        const int I = Chamada++ % Classes;
        // An action is added only when its module is among those asked for. Entry 200 belongs to
        // module 200 % 192 = 8. As 500 = 2 * 192 + 116, modules 0 to 115 get three classes and the
        // rest two.
        if (M.Contains(TnPerModulo(I % TnPerModuloCount))) {
            // The list is the owner and frees the action with itself; SetActionList is a separate
            // step that makes the action one of the list's entries.
            auto* A = new TnAction(L);
            A->SetActionList(L);
            A->SetName(QStringLiteral("actClasse%1").arg(I));
            A->SetCategory(QStringLiteral("01 Cadastros"));
        }
    }
    static inline int Chamada = 0;
};

}  // namespace

// These macros stand outside the unnamed namespace, which is closed before them and opened again
// after.
TARNEX_IMPLEMENT_CLASS(TfrmBenchDireitos) {}
TARNEX_CLASS_OPERATIONS(TfrmBenchDireitos)

namespace {

struct TBanco {
    std::unique_ptr<TnDMConexao> DM;
    int Consultas = 0;
};

TBanco& Banco() {
    static TBanco B = [] {
        tarnexbench::EnsureApplication();
        qputenv("TARNEX_SENHA_ZIP", "k9");
        nForms::Inicializar();
        nFrames::Inicializar();
        // Cleared first, so the registration that follows starts from an empty table of types.
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
        QStringList Nomes, Titulos;
        for (int M = 0; M < TnPerModuloCount; ++M) {
            // The number is padded to three digits, so module 7 becomes "mod007Z". Editor builds
            // its action names with the same prefix, and the two patterns must stay equal.
            Nomes << QStringLiteral("mod%1Z").arg(M, 3, 10, QChar(u'0'));
            Titulos << QStringLiteral("Módulo %1").arg(M);
        }
        nUtilModulo::DefinirTabelaModulos(Nomes, Titulos);
        // The range covers the whole table just defined, from module 0 to the last one.
        nUtilModulo::FnPerModuloLow = 0;
        nUtilModulo::FnPerModuloHigh = TnPerModuloCount - 1;
        // The report folders are the private folder's, empty.
        nUtil::DefinirArquivoPrograma(rtl::ProgramFolder() + QStringLiteral("/bench_direitos"));
        const QString Caminho = benchdb::FirebirdPath("editor_direitos.fdb");
        auto Db = benchdb::FirebirdDatabase(Caminho);
        for (const char* S :
             {"create table LOGOPERACAO (CODIGOLOGOPERACAO integer, DESCRLOGOPERACAO varchar(60))",
              "insert into LOGOPERACAO values (10, 'Inclusão')", "insert into LOGOPERACAO values (11, 'Exclusão')",
              "create table SequenciaProcessos (CodigoSequencia integer, NomeSequencia varchar(60))",
              "insert into SequenciaProcessos values (7, 'Folha')",
              "create table GRUPOUSUARIODIREITO (CODIGOGRUPOUSUARIO smallint not null, CODIGOMODULO smallint not null, "
              "DIREITO blob, primary key (CODIGOGRUPOUSUARIO, CODIGOMODULO))"}) {
            Db->ExecuteDirect(QString::fromUtf8(S), nullptr);
        }
        Db.reset();
        TBanco R;
        R.DM = benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Caminho), R.Consultas);
        return R;
    }();
    return B;
}

void BM_Catalogo192Modulos500Classes(benchmark::State& State) {
    TBanco& B = Banco();
    for (int I = 0; I < Classes; ++I) {
        nUtilForm::RegistrarClasse(TfrmBenchDireitos::StaticClass());
    }
    int Acoes = 0;
    int Consultas = 0;
    for (auto _ : State) {
        // A new list for each pass keeps the actions of one build out of the next; its
        // destruction, with the actions it owns, is timed too.
        TnActionList Lista;
        const int Antes = B.Consultas;
        nDMDireitoUsuario_U::MontarCatalogoDireitos(&Lista, {});
        // The difference is taken per pass, so the counter reports the queries of one build, the
        // last, and not a sum that grows with the iterations.
        Consultas = B.Consultas - Antes;
        Acoes = Lista.ActionCount();
        benchmark::DoNotOptimize(Acoes);
    }
    // Undone as often as it was done. The library can call this function again with another
    // iteration count, and leftover entries would then double the class list to 1,000.
    for (int I = 0; I < Classes; ++I) {
        nUtilForm::DesregistrarClasse(TfrmBenchDireitos::StaticClass());
    }
    State.counters["acoes"] = Acoes;
    State.counters["consultas"] = Consultas;
}
BENCHMARK(BM_Catalogo192Modulos500Classes)->Unit(benchmark::kMillisecond);

// 10 modules of 5,000 rights in 50 folders, each second one granted in the group's row.
struct TEditor {
    // Declared before D and therefore destroyed after it, since D's controls are created on this
    // form.
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TnDMDireitoUsuario> D;
};

TEditor& Editor() {
    // Built once for both editor benchmarks. A second pass would insert the same group and module
    // pairs again and break the primary key.
    static TEditor E = [] {
        TBanco& B = Banco();
        TEditor R;
        R.D = std::make_unique<TnDMDireitoUsuario>(nullptr, false, false);
        R.D->CodigoGrupoUsuario = 1;
        // The module's action list is filled by hand here instead of through the catalogue, which
        // has its own benchmark.
        TnActionList* L = R.D->nActionList;
        for (int M = 0; M < 10; ++M) {
            TnListaDadosDireito Lista;
            for (int I = 0; I < 5000; ++I) {
                // Without owner: a component's name is checked against all its owner's (linear),
                // which would make this setup quadratic. They live until the program ends.
                auto* A = new TnAction(nullptr);
                A->SetActionList(L);
                A->SetName(QStringLiteral("mod%1Z_actRotina%2").arg(M, 3, 10, QChar(u'0')).arg(I));
                // The backslash separates the levels of the tree, and I / 100 puts 100 leaves in
                // each folder. M = 3 with I = 250 gives "Módulo 3\2 Pasta 2".
                A->SetCategory(QStringLiteral("Módulo %1\\%2 Pasta %2").arg(M).arg(I / 100));
                A->SetMenuIndex(I);
                // The tag alternates between 0 and 1, so neighbouring leaves differ in type;
                // BM_TrocaFrameNaSelecao depends on this for the first two leaves of a folder.
                A->SetTag(I % 2);
                // Only the leaves with tag 0 get a stored right, whose Tipo is 0 as well.
                if (I % 2 == 0) {
                    auto V = std::make_unique<TnDadosDirWord>();
                    V->Tipo = 0;
                    // The hash is taken from the routine name without its module prefix. The
                    // module is kept in the row's own column, so the same 2,500 keys occur in each
                    // of the 10 rows.
                    V->KeyHash = nDadosDireito_U::GerarHash(QStringLiteral("actRotina%1").arg(I));
                    V->Direito = 56;
                    Lista.push_back(std::move(V));
                }
            }
            std::sort(Lista.begin(), Lista.end(), [](auto& X, auto& Y) { return X->KeyHash < Y->KeyHash; });
            // Group 1 is the CodigoGrupoUsuario set above; with another number the editor would
            // not find these rows.
            B.DM->nSQLConnection->ExecSQL(QStringLiteral("insert into GRUPOUSUARIODIREITO values (1, :M, :D)"),
                                          {M, nDadosDireito_U::ValorColunaDireitos(Lista)});
        }
        R.Form = std::make_unique<TForm>(nullptr);
        R.Form->SetBounds(0, 0, 800, 600);
        R.Form->Show();
        R.D->CriarControles(R.Form.get(), R.Form.get());
        return R;
    }();
    return E;
}

void BM_AbrirNodes50000Folhas(benchmark::State& State) {
    TEditor& E = Editor();
    for (auto _ : State) {
        E.D->AbrirNodes();
    }
    // The count takes in the module and folder nodes as well as the 50,000 leaves.
    State.counters["nos"] = E.D->nGerenteDadosTreeView()->nTreeView->Items()->Count();
}
BENCHMARK(BM_AbrirNodes50000Folhas)->Unit(benchmark::kMillisecond);

// Two leaves of different types, then a folder, selected in turn: each selection shows its frame.
void BM_TrocaFrameNaSelecao(benchmark::State& State) {
    TEditor& E = Editor();
    TnGerenteDadosTreeView* G = E.D->nGerenteDadosTreeView();
    // The first node is a module and its first child a folder. The three node pointers are fetched
    // once, before timing, so the tree must not be rebuilt while the loop runs.
    TTreeNode* Pasta = G->nTreeView->Items()->GetFirstNode()->getFirstChild();
    TTreeNode* Nos[] = {Pasta->getFirstChild(), Pasta->getFirstChild()->getNextSibling(), Pasta};
    int I = 0;
    for (auto _ : State) {
        // Consecutive passes never pick the same node, not even when going from the third back to
        // the first, so the selection really changes each time.
        G->nTreeView->SetSelected(Nos[I++ % 3]);
        benchmark::DoNotOptimize(G->CtrlVisible());
    }
}
BENCHMARK(BM_TrocaFrameNaSelecao)->Unit(benchmark::kMicrosecond);

}  // namespace
