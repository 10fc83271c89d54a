// Command blocks. BM_MontarInserts: 100,000 inserts of three values built by TCommandInsert
// (Firebird texts, nothing run); BM_ValidarNomesInsert: the check of the table and column names
// of one builder (plain, and schema-qualified quoted names). BM_Inserir/<backend>/<mode>: 10,000 one-row inserts in one
// transaction on an embedded Firebird file (backend 0) or the run's PostgreSQL schema (backend
// 1), as self-executing blocks (mode 1; PostgreSQL sends each block of plain inserts as one
// multi-row insert) or one statement each (mode 0); the counter RoundTrips holds the statements
// sent per run.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "data/commands/nUtilCommand.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Variant.h"

namespace {

constexpr int Inserts = 10000;

void BM_MontarInserts(benchmark::State& State) {
    for (auto _ : State) {
        TCommandInsert I(QStringLiteral("CLIENTE"), {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")},
                         TTipoCon::FireBird);
        for (int K = 0; K < 100000; ++K) {
            I.AddValues(QVariantList{K, QStringLiteral("Cliente número %1").arg(K), K + 0.25});
        }
        benchmark::DoNotOptimize(I.BlockList().size());
    }
    State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(BM_MontarInserts)->Unit(benchmark::kMillisecond);

// The name check of one insert builder: a table and three columns, and the same with a schema
// and quoted names (what TCommandInsert's constructor adds to the statements it builds).
void BM_ValidarNomesInsert(benchmark::State& State) {
    const bool Aspas = State.range(0) != 0;
    const QString Tabela = Aspas ? QStringLiteral("esquema.\"Cliente Novo\"") : QStringLiteral("CLIENTE");
    const QStringList Campos = Aspas ? QStringList{QStringLiteral("\"Código\""), QStringLiteral("\"Nome\""),
                                                   QStringLiteral("\"Valor Total\"")}
                                     : QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")};
    const QString Mensagem = QStringLiteral("Nome de tabela/coluna inválido: ");
    for (auto _ : State) {
        nUtilDB::ValidarNomeObjetoSQL(Tabela, TTipoCon::PostgreSQL, Mensagem, 3);
        for (const QString& Campo : Campos) {
            nUtilDB::ValidarNomeObjetoSQL(Campo, TTipoCon::PostgreSQL, Mensagem);
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ValidarNomesInsert)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

std::unique_ptr<TnSQLConnection> Conectar(bool PostgreSQL) {
    auto C = std::make_unique<TnSQLConnection>();
    if (PostgreSQL) {
        const dbdriver::TDriverParams P = benchdb::PgParams();
        for (const char* Nome : {"DriverID", "Server", "Port", "Database", "User_Name", "Password"}) {
            if (P.Has(QString::fromLatin1(Nome))) {
                C->Params()->SetValue(QString::fromLatin1(Nome), P.Value(QString::fromLatin1(Nome)));
            }
        }
        C->Open();
        C->ExecuteDirect(QString::fromUtf8(benchdb::PgSchema().SearchPath()));
    } else {
        static const QString Arquivo = [] {
            const QString P = benchdb::FirebirdPath("blocos.fdb");
            benchdb::FirebirdDatabase(P);
            return P;
        }();
        benchdb::ConfigurarFirebird(*C, Arquivo);
        C->Open();
    }
    return C;
}

void BM_Inserir(benchmark::State& State) {
    const bool PostgreSQL = State.range(0) != 0;
    const bool Blocos = State.range(1) != 0;
    if (PostgreSQL && !benchdb::PgReady(State)) {
        return;
    }
    const std::unique_ptr<TnSQLConnection> C = Conectar(PostgreSQL);
    const TTipoCon Tipo = PostgreSQL ? TTipoCon::PostgreSQL : TTipoCon::FireBird;
    const QString Tabela = PostgreSQL ? QStringLiteral("escrita") : QStringLiteral("t");
    int Enviados = 0;
    for (auto _ : State) {
        Enviados = 0;
        C->StartTransaction();
        if (Blocos) {
            TAutoExecBlockCommand B(C.get(), Tipo, 0);
            B.OnLog = [&](const QString&) { ++Enviados; };
            for (int K = 0; K < Inserts; ++K) {
                B.AddCommand(QStringLiteral("insert into %1 (i1, v1) values (%2, 'v%2')").arg(Tabela).arg(K));
            }
            B.ExecuteBlock();
        } else {
            for (int K = 0; K < Inserts; ++K) {
                C->ExecuteDirect(QStringLiteral("insert into %1 (i1, v1) values (%2, 'v%2')").arg(Tabela).arg(K));
                ++Enviados;
            }
        }
        C->Rollback();
    }
    State.counters["RoundTrips"] = Enviados;
    State.SetItemsProcessed(State.iterations() * Inserts);
}
BENCHMARK(BM_Inserir)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
