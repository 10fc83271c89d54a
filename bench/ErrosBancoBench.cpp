// Classification of database errors: callers that ignore one kind of error (command blocks, the
// worker connection, bulk saves) classify every failure, so one message must cost well under a
// microsecond (target: 1 million messages/s and more). The messages are the real texts of
// embedded Firebird 3 and PostgreSQL, cycled; the translation is measured beside them.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "core/nTipos.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilDB.h"

namespace {

// Measures the cost of recognising a database error from its text. Two fixed message lists, one
// per server, feed Classificar, which selects the connection type, runs PegarTipoErro on one
// message per round and then resets the type. The translation benchmark cycles the Firebird list
// in the same way through TraduzirErroBanco. The connection type is state shared through nTipos,
// so it has to be set before the loop and put back after it.
const QStringList& MensagensFirebird() {
    // Built on the first call and then returned by reference, so the callers share one list. The
    // two FOREIGN KEY texts have the same first line; only the second tells a missing parent from
    // a record still in use.
    static const QStringList M{
        QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"\r\nProblematic key "
                       "value is (\"ID\" = 1)"),
        QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"INTEG_3\" on table \"T\"\r\nProblematic "
                       "key value is (\"A\" = 1)"),
        QStringLiteral("attempt to store duplicate value (visible to active transactions) in unique index "
                       "\"IX_T\"\r\nProblematic key value is (\"C\" = 1)"),
        QStringLiteral("violation of FOREIGN KEY constraint \"FK_F_P\" on table \"F\"\r\nForeign key reference "
                       "target does not exist\r\nProblematic key value is (\"P_ID\" = 99)"),
        QStringLiteral("violation of FOREIGN KEY constraint \"FK_F_P\" on table \"F\"\r\nForeign key references "
                       "are present for the record\r\nProblematic key value is (\"ID\" = 1)"),
        QStringLiteral("deadlock\r\nupdate conflicts with concurrent update\r\nconcurrent transaction number is 9"),
        QStringLiteral("Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nX\r\nAt line 1, column 15"),
    };
    return M;
}

const QStringList& MensagensPostgreSQL() {
    // The first two texts differ only in constraint and column name, so the wording alone does not
    // tell a primary key from another unique constraint.
    static const QStringList M{
        QStringLiteral("duplicate key value violates unique constraint \"pk_t\"\r\nKey (id)=(1) already exists."),
        QStringLiteral("duplicate key value violates unique constraint \"uq_t\"\r\nKey (b)=(1) already exists."),
        QStringLiteral("insert or update on table \"f\" violates foreign key constraint \"fk_f_p\"\r\nKey "
                       "(p_id)=(99) is not present in table \"p\"."),
        QStringLiteral("update or delete on table \"p\" violates foreign key constraint \"fk_f_p\" on table "
                       "\"f\"\r\nKey (id)=(1) is still referenced from table \"f\"."),
        QStringLiteral("relation \"x\" does not exist"),
    };
    return M;
}

// Mensagens must not be empty, because the first round reads index 0 before any bounds test.
void Classificar(benchmark::State& State, TTipoCon Tipo, const QStringList& Mensagens) {
    nTipos::SetTipoConAtual(Tipo);
    qsizetype I = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilException::PegarTipoErro(Mensagens[I]));
        // Wraps without a division: with the five PostgreSQL texts the index runs 0 to 4, then
        // returns to 0.
        if (++I == Mensagens.size())
            I = 0;
    }
    // One message per round, so items per second reads as messages per second, averaged over the
    // mix of texts.
    State.SetItemsProcessed(State.iterations());
    // Keeps the chosen type from leaking into benchmarks that run later in the same process.
    nTipos::ResetTipoConAtual();
}

void BM_ClassificarFirebird(benchmark::State& State) {
    Classificar(State, TTipoCon::FireBird, MensagensFirebird());
}
BENCHMARK(BM_ClassificarFirebird);

void BM_ClassificarPostgreSQL(benchmark::State& State) {
    Classificar(State, TTipoCon::PostgreSQL, MensagensPostgreSQL());
}
BENCHMARK(BM_ClassificarPostgreSQL);

// Unlike Classificar, this sets no connection type and runs under whichever one is current.
void BM_TraduzirFirebird(benchmark::State& State) {
    const QStringList& Mensagens = MensagensFirebird();
    qsizetype I = 0;
    // Tipo and Nome live outside the loop, so constructing them is not part of the measured time.
    TnDBErros Tipo = neDesconhecido;
    QString Nome;
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilDB::TraduzirErroBanco(Mensagens[I], Tipo, Nome));
        if (++I == Mensagens.size())
            I = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TraduzirFirebird);

}  // namespace
