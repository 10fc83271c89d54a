// A user's login on embedded Firebird: the USUARIO check, the terms flag and the rights of 10
// groups of 5,000 rights each (overlapping keys) read from their blobs and merged; then
// PegarDireito over the merged list.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "core/nUtilCripto.h"
#include "platform/rtl/CodePage.h"
#include "users/nDMDireitoUsuario_U.h"

namespace {

constexpr int Grupos = 10;
// With 10 groups this makes 50,000 stored rights but only 27,500 different routine names: the
// 2,500 odd numbers common to all groups, plus 2,500 even ones of each group's own.
constexpr int DireitosPorGrupo = 5000;

struct TBanco {
    std::unique_ptr<TnDMConexao> DM;
    int Consultas = 0;
};

// The function's static is built on the first call and kept until the program ends, so the
// benchmarks share one database and either can run alone under a filter.
TBanco& Banco() {
    static TBanco B = [] {
        qputenv("TARNEX_SENHA_ZIP", "k9");
        nUtilCripto::DefinirChaveInterna("chave-bench");
        nDadosDireito_U::RegistrarTiposDireito();
        const QString Caminho = benchdb::FirebirdPath("direitos.fdb");
        auto Db = benchdb::FirebirdDatabase(Caminho);
        for (const char* S :
             {"create table USUARIO (CODIGOUSUARIO integer, NOMEUSUARIO varchar(60), SENHAUSUARIO varchar(100), "
              "NIVELUSUARIO varchar(1), FILTROEMPRESA varchar(200), FORMAAVISOAGENDA varchar(1), DATABAIXAUSUARIO date, "
              "EMAILUSUARIO varchar(100), PAPIRAAUTH varchar(200), ACEITETERMO integer)",
              "create table USUARIOGRUPOUSU (CODIGOUSUARIO integer, CODIGOGRUPOUSUARIO integer)",
              "create table GRUPOUSUARIO (CODIGOGRUPOUSUARIO integer, DESCRGRUPOUSUARIO varchar(60))",
              "create table GRUPOUSUARIODIREITO (CODIGOGRUPOUSUARIO smallint, CODIGOMODULO smallint, DIREITO blob)"}) {
            Db->ExecuteDirect(QString::fromLatin1(S), nullptr);
        }
        // The connection that made the tables is released before the program module is set up on
        // the same file.
        Db.reset();
        dbdriver::TDriverParams P = benchdb::FirebirdParams(Caminho);
        TBanco R;
        R.DM = benchdb::NovoModuloPrograma(P, R.Consultas);
        TnSQLConnection* C = R.DM->nSQLConnection;
        // The column holds the encrypted password, while the login below passes the plain "s". The
        // encrypted bytes are decoded to a QString because they are bound as a text parameter.
        const QString Senha =
            rtl::codepage::Decode(nUtilCripto::Criptografar(QByteArray("s"), false, false));
        C->ExecSQL(QStringLiteral("insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO, SENHAUSUARIO, NIVELUSUARIO, "
                                  "ACEITETERMO) values (1, 'ana', :S, '1', 1)"),
                   {Senha});
        for (int G = 1; G <= Grupos; ++G) {
            C->ExecSQL(QStringLiteral("insert into GRUPOUSUARIO values (:G, 'Grupo')"), {G});
            C->ExecSQL(QStringLiteral("insert into USUARIOGRUPOUSU values (1, :G)"), {G});
            TnListaDadosDireito L;
            for (int I = 0; I < DireitosPorGrupo; ++I) {
                auto D = std::make_unique<TnDadosDirWord>();
                // Half the keys are shared with the other groups.
                D->KeyHash = nDadosDireito_U::GerarHash(QStringLiteral("actRotina%1").arg(I % 2 ? I : I + G * DireitosPorGrupo));
                // One bit from 1 to 5, chosen by routine and group, so the copies of a shared key
                // differ and the merge has something to combine. For I = 1, group 1 stores 1 << 3
                // = 8, group 2 stores 16 and group 4 stores 2.
                D->Direito = static_cast<Word>(1 << (1 + (I + G) % 5));
                L.push_back(std::move(D));
            }
            // The rights were created in the order of I, which says nothing about the order of
            // their hashes; the column is written in ascending key order.
            std::sort(L.begin(), L.end(), [](auto& A, auto& B) { return A->KeyHash < B->KeyHash; });
            C->ExecSQL(QStringLiteral("insert into GRUPOUSUARIODIREITO values (:G, 1, :D)"),
                       {G, nDadosDireito_U::ValorColunaDireitos(L)});
        }
        return R;
    }();
    return B;
}

void BM_Login10Grupos5000Direitos(benchmark::State& State) {
    TBanco& B = Banco();
    TnDMDireitoUsuario M(nullptr, false, false);
    M.Modulo = TnPerModulo(1);
    for (auto _ : State) {
        B.DM->SetUsuario(QStringLiteral("ana"));
        B.DM->SetSenha(QStringLiteral("s"));
        M.FazerLogon(true, false);
        // A failed login would otherwise be timed as a fast one. SkipWithError does not leave the
        // loop by itself, hence the break.
        if (!M.LoginOk || M.ListaDireito() == nullptr) {
            State.SkipWithError("login failed");
            break;
        }
        benchmark::DoNotOptimize(M.ListaDireito()->size());
    }
    // Also reached after the break above, when the list may be null.
    State.counters["direitos"] = static_cast<double>(M.ListaDireito() ? M.ListaDireito()->size() : 0);
}
BENCHMARK(BM_Login10Grupos5000Direitos)->Unit(benchmark::kMillisecond);

void BM_PegarDireito50000(benchmark::State& State) {
    // Called only for its setup; the module it returns is not needed here.
    Banco();
    TnDMDireitoUsuario M(nullptr, false, false);
    M.CarregarListaDireito(QStringLiteral("ana"), TnPerModulo(1));
    std::vector<Int64> Chaves;
    // Half of these names exist in the groups: the 2,500 odd ones below 5,000 and the 22,500 even
    // ones from 5,000 up. The other 25,000 lookups measure misses. The names are hashed here,
    // outside the timed loop.
    for (int I = 0; I < 50000; ++I) {
        Chaves.push_back(nDadosDireito_U::GerarHash(QStringLiteral("actRotina%1").arg(I)));
    }
    for (auto _ : State) {
        unsigned Soma = 0;
        for (Int64 K : Chaves) {
            Soma += M.PegarDireito(K);
        }
        benchmark::DoNotOptimize(Soma);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Chaves.size()));
}
BENCHMARK(BM_PegarDireito50000)->Unit(benchmark::kMillisecond);

}  // namespace
