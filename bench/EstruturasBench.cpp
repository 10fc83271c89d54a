// Reading every kind of structure of a schema of 1,000 tables and 20,000 columns (a primary key,
// an index and a trigger per table): BM_CarregarEstruturasFirebird on an embedded Firebird file of
// the run's folder, BM_CarregarEstruturasPostgreSQL on a database of its own on the test
// environment's server. One iteration loads all 11 kinds and frees them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"

namespace {

// Both benchmarks build their schema outside the timed loop, open a TnDMConexao on it and hand
// over to Carregar, which does the measuring. Carregar passes no connection of its own, so the
// module has to be open and published in nDMConexao_U::nDMConexao before the call. That global is
// a raw pointer while the benchmark owns the module, so it is cleared before the module goes out
// of scope.
constexpr int Tabelas = 1000;

// 20 columns: a key and 19 of the usual types.
QString Colunas() {
    // I % 3 picks the type: C1 is varchar, C2 integer, C3 numeric, and so on up to C19. The
    // triggers and indexes rely on C1 and C2 existing, and the Firebird trigger on C2 taking a
    // number. The text must stay free of single quotes and percent signs, because the PostgreSQL
    // script places it inside a format() literal.
    QString R = QStringLiteral("ID integer not null");
    for (int I = 1; I < 20; ++I) {
        R += QStringLiteral(", C%1 %2").arg(I).arg(I % 3 == 0   ? QStringLiteral("numeric(15,2)")
                                                   : I % 3 == 1 ? QStringLiteral("varchar(40)")
                                                                : QStringLiteral("integer"));
    }
    return R;
}

void Iniciar() {
    // The function-local static runs the set-up once per process, whichever benchmark comes first.
    static const bool Feito = [] {
        benchdb::IniciarDadosSemLogs();
        return true;
    }();
    (void)Feito;
}

std::unique_ptr<TnDMConexao> NovoModulo() {
    auto M = std::make_unique<TnDMConexao>();
    M->ModoTeste = true;
    M->TransacoesVerificadas = true;
    M->VersaoBibliotecaCliente = QStringLiteral("-");
    return M;
}

void Carregar(benchmark::State& State) {
    for (auto _ : State) {
        // Each iteration starts from an empty set, so nothing loaded earlier is reused.
        TnEstruturas Linha{};
        nUtilDB::CarregarEstruturas({}, Linha, nullptr, QString(), false, false);
        benchmark::DoNotOptimize(Linha[npeTabelaCampo]);
        // Freed inside the loop, so the release is timed too and memory does not pile up between
        // iterations.
        nEstruturas::LiberarEstruturas(Linha);
    }
}

void BM_CarregarEstruturasFirebird(benchmark::State& State) {
    Iniciar();
    const QString Arquivo = benchdb::FirebirdPath("estruturas.fdb");
    {
        // The inner block closes this connection before the module opens its own on the same file.
        auto C = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
        for (int T = 0; T < Tabelas; ++T) {
            // Both %1 take the table number and %2 the column list. The table comes first because
            // its index and trigger refer to it.
            C->ExecuteDirect(QStringLiteral("create table T%1 (%2, constraint PK_T%1 primary key (ID))")
                                 .arg(T)
                                 .arg(Colunas()),
                             nullptr);
            C->ExecuteDirect(QStringLiteral("create index IX_T%1 on T%1 (C1, C2)").arg(T), nullptr);
            C->ExecuteDirect(
                QStringLiteral("create trigger TR_T%1 for T%1 before insert as begin new.C2 = 0; end").arg(T),
                nullptr);
        }
    }
    auto DM = NovoModulo();
    benchdb::ConfigurarFirebird(*DM->nSQLConnection, Arquivo);
    DM->nSQLConnection->Open();
    nDMConexao_U::nDMConexao = DM.get();
    Carregar(State);
    nDMConexao_U::nDMConexao = nullptr;
}
// With a fixed count the function is entered once per run; letting the library search for a count
// would rebuild the 1,000 tables at each attempt.
BENCHMARK(BM_CarregarEstruturasFirebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CarregarEstruturasPostgreSQL(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    Iniciar();
    // The process id keeps simultaneous runs on one machine apart: process 4321 uses
    // bench_estr_4321.
    const QString Banco = QStringLiteral("bench_estr_%1").arg(getpid());
    const dbdriver::TDriverParams P = benchdb::PgParams();
    const auto Configurar = [&](TFDConnection& C, bool Proprio) {
        for (const char* Nome : {"DriverID", "Server", "Port", "Database", "User_Name", "Password"}) {
            if (P.Has(QString::fromLatin1(Nome))) {
                C.Params()->SetValue(QString::fromLatin1(Nome), P.Value(QString::fromLatin1(Nome)));
            }
        }
        // Must follow the loop, which has just copied the server's own Database value.
        if (Proprio) {
            C.Params()->SetValue(QStringLiteral("Database"), Banco);
        }
    };
    {
        TFDConnection Servidor;
        // Connects to the configured database, since PostgreSQL cannot drop the one a session is
        // using.
        Configurar(Servidor, false);
        Servidor.ExecSQL(QStringLiteral("drop database if exists %1").arg(Banco));
        Servidor.ExecSQL(QStringLiteral("create database %1").arg(Banco));
    }
    {
        TFDConnection C;
        Configurar(C, true);
        C.ExecSQL(QStringLiteral("create function fn_t() returns trigger language plpgsql as $$ begin return new; "
                                 "end $$"));
        // QString fills %1 and %2 and leaves each %s to format(). The loop bound is inclusive,
        // hence Tabelas - 1: t runs from 0 to 999. Unquoted names fold to lower case, so C1 from
        // Colunas matches c1 in the index.
        C.ExecSQL(QStringLiteral("do $$ begin for t in 0..%1 loop "
                                 "execute format('create table t%s (%2, constraint pk_t%s primary key (id))', t, t); "
                                 "execute format('create index ix_t%s on t%s (c1, c2)', t, t); "
                                 "execute format('create trigger tr_t%s before insert on t%s for each row "
                                 "execute function fn_t()', t, t); end loop; end $$")
                      .arg(Tabelas - 1)
                      .arg(Colunas()));
    }
    {
        auto DM = NovoModulo();
        Configurar(*DM->nSQLConnection, true);
        DM->nSQLConnection->Open();
        nDMConexao_U::nDMConexao = DM.get();
        Carregar(State);
        nDMConexao_U::nDMConexao = nullptr;
    }
    FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
    TFDConnection Servidor;
    Configurar(Servidor, false);
    // The force option ends sessions still open on the database, which would otherwise make the
    // drop fail.
    Servidor.ExecSQL(QStringLiteral("drop database if exists %1 with (force)").arg(Banco));
}
BENCHMARK(BM_CarregarEstruturasPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
