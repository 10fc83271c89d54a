// The table data module on the PostgreSQL server of scripts/test-env (TARNEX_TEST_PG; skipped
// without one): 10,000 rows inserted with an automatic key (counted from the group's maximum, the
// group being the company before the key) and applied in one ApplyUpdates, one transaction.
// Each iteration takes a company of its own and a new module.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <memory>

#include "bench/support/BenchModulo.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "tests/support/PgConninfo.h"

namespace {

// Times the insertion and saving of rows whose CODIGO the data module assigns. One server table
// serves the whole run: each iteration builds a TdmAplicar for the next company number, inserts
// Linhas rows, applies them and checks the errors and the last key. Building and freeing the
// module happen with the clock paused. After the loop the rows on the server are counted, the
// table is dropped and a wrong result is reported.
constexpr int Linhas = 10000;

// The process id keeps two runs on one server from using the same table.
QString Tabela() {
    static const QString Nome = QStringLiteral("aplicar_%1").arg(getpid());
    return Nome;
}

class TdmAplicar : public TnDMClientDataSet {
    TARNEX_CLASS(TdmAplicar, TnDMClientDataSet)
public:
    explicit TdmAplicar(Integer AEmpresa) : TnDMClientDataSet(nullptr) {
        // A company number not used before selects no rows, so the module opens empty.
        nSQLDataSet->SetCommandText(
            QStringLiteral("select * from %1 where CODIGOEMPRESA = %2").arg(Tabela()).arg(AEmpresa));
        // This order makes Last() stop on the highest CODIGO, which the check after ApplyUpdates
        // relies on.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGOEMPRESA;CODIGO"));
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGOEMPRESA;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmAplicar) {}

void BM_AplicarInclusoesComChaveAutomaticaPostgreSQL(benchmark::State& State) {
    const auto Params = testutil::PgParamsFromConninfo(qEnvironmentVariable("TARNEX_TEST_PG").toUtf8());
    if (!Params) {
        State.SkipWithError("TARNEX_TEST_PG names no server");
        return;
    }
    int Consultas = 0;
    const auto Conexao = benchdb::NovoModuloPrograma(*Params, Consultas);
    Conexao->nSQLConnection->ExecSQL(
        QStringLiteral("create table %1 (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                       "NOME varchar(30), VALOR numeric(15,2), primary key (CODIGOEMPRESA, CODIGO))")
            .arg(Tabela()));
    Integer Empresa = 0;
    bool Certo = true;
    for (auto _ : State) {
        State.PauseTiming();
        ++Empresa;
        auto DM = std::make_unique<TdmAplicar>(Empresa);
        DM->AfterConstruction();
        // Each post takes its key, so the next insert counts on from it.
        DM->SetSempreIncrementarChave(true);
        TnClientDataSet* CDS = DM->nClientDataSet;
        CDS->Open();
        TField* Codigo = CDS->FieldByName(QStringLiteral("CODIGO"));
        // The field exists only once the dataset is open, so its definition is set after Open.
        nClientDataSet_U::DefinicaoDe(Codigo)->SetAutoIncrementar(true);
        TField* CodigoEmpresa = CDS->FieldByName(QStringLiteral("CODIGOEMPRESA"));
        TField* Nome = CDS->FieldByName(QStringLiteral("NOME"));
        TField* Valor = CDS->FieldByName(QStringLiteral("VALOR"));
        State.ResumeTiming();
        for (int I = 0; I < Linhas; ++I) {
            CDS->Insert();
            CodigoEmpresa->SetAsInteger(Empresa);
            Nome->SetAsString(QStringLiteral("Cliente %1").arg(I));
            Valor->SetAsFloat(I + 0.25);
            // The loop never sets CODIGO itself; this call does, and it needs the company assigned
            // first because the key is counted within it.
            DM->DMAutoIncrementarCheck(Codigo);
            CDS->Post();
        }
        // Zero is the number of errors tolerated, so applying stops at the first one.
        const Integer Erros = CDS->ApplyUpdates(0);
        CDS->Last();
        // Keys start at 1 in an empty company, so 10,000 inserts must end at CODIGO 10,000. The &&
        // keeps a failure of an earlier iteration.
        Certo = Certo && Erros == 0 && Codigo->AsInteger() == Linhas;
        State.PauseTiming();
        DM.reset();
        State.ResumeTiming();
    }
    const Integer Gravadas = nDMSQLDataSet_U::nDMSQLDataSet->PegarQtdRegistro(Tabela(), QStringLiteral("CODIGO"), QString());
    Conexao->nSQLConnection->ExecSQL(QStringLiteral("drop table %1").arg(Tabela()));
    nDMConexao_U::nDMConexao = nullptr;
    // Empresa equals the number of iterations: 3 of them must leave 3 * 10,000 = 30,000 rows.
    if (!Certo || Gravadas != Empresa * Linhas) {
        State.SkipWithError("the rows or their keys are not the ones inserted");
    }
    State.SetItemsProcessed(State.iterations() * Linhas);
}
BENCHMARK(BM_AplicarInclusoesComChaveAutomaticaPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
