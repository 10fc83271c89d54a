// The filter builder and next codes: BM_MontarFiltro50 builds the SQL-mode filter of 50 frames
// (25 text, 25 integer fields of a memory client dataset, no server); BM_ProximoCodigoCampo asks
// the next code within a company on an embedded Firebird file of the run's folder (10,000 rows),
// one query per call (counted by the connection's trace, "consultas/chamada"). Microseconds per
// call.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"

namespace {

// Gives the filter builder a field, its typed text and its definition without any visual control.
// The definition is looked up from the field on each call and not kept here.
class TFrame : public InFraControle {
public:
    TFrame(TField* Campo, QString Texto) : FCampo(Campo), FTexto(std::move(Texto)) {}
    TField* Field() const override { return FCampo; }
    QString Text() const override { return FTexto; }
    TnFieldDefinicao* FieldDefinicao() const override { return nUtilDB::Definicao(FCampo); }

private:
    // Not owned: the field belongs to the dataset, which must outlive the frame.
    TField* FCampo;
    QString FTexto;
};

void BM_MontarFiltro50(benchmark::State& State) {
    nData::Inicializar();
    TnClientDataSet D;
    for (int I = 0; I < 50; ++I) {
        // The same parity test chooses the texts for the frames below; the two must agree, or an
        // integer field would be given the accented text.
        if (I % 2 == 0) {
            D.FieldDefs()->Add(QStringLiteral("TEXTO%1").arg(I), ftString, 40);
        } else {
            D.FieldDefs()->Add(QStringLiteral("NUMERO%1").arg(I), ftInteger);
        }
    }
    // The fields are created from the definitions here, so the frames can fetch them by index only
    // after this call.
    D.CreateDataSet();
    std::vector<std::unique_ptr<TFrame>> Frames;
    QList<InFraControle*> Lista;
    for (int I = 0; I < 50; ++I) {
        // The text carries accents, a space and an apostrophe, which would end an SQL string
        // literal if it were not escaped. Odd frames hold their own index, so NUMERO7 gets "7".
        Frames.push_back(std::make_unique<TFrame>(D.Fields()->Fields(I), I % 2 == 0 ? QStringLiteral("ação o'x")
                                                                                  : QString::number(I)));
        // The list holds plain pointers while Frames owns the objects. As each frame is allocated
        // separately, its address stays valid when the vector grows.
        Lista << Frames.back().get();
    }
    const QString SQL = QStringLiteral("select t_t.* from T t_t");
    for (auto _ : State) {
        // Reset in every round so that each call starts from the same arguments.
        InFraControle* Ultimo = nullptr;
        benchmark::DoNotOptimize(nUtilDB::MontarFiltroDlg(Lista, Ultimo, nullptr, false, SQL, true, {}));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MontarFiltro50)->Unit(benchmark::kMicrosecond);

// Shared between the connection module, which receives it when it is made, and the benchmark,
// which zeroes it before the loop and reads it afterwards.
int Consultas = 0;

// The connection module on the file, made once per run, with the program's SQL module.
TnDMConexao& Modulo() {
    // The static initializer creates the database file only on the first call; later runs of the
    // benchmark reuse the same module and rows.
    static std::unique_ptr<TnDMConexao> DM = [] {
        const QString Arquivo = benchdb::FirebirdPath("codigos.fdb");
        {
            // The inner block ends this connection's scope before the module is made on the same
            // file.
            auto Criar = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
            Criar->ExecuteDirect(QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO "
                                                "integer not null, primary key (CODIGOEMPRESA, CODIGO))"),
                                 nullptr);
            // Row i gets company mod(i, 10) and code i, so each company has 1,000 rows. Company 3
            // holds 3, 13 and so on up to 9993.
            Criar->ExecuteDirect(QStringLiteral("execute block as declare i integer = 0; begin while (i < 10000) do "
                                                "begin insert into CLIENTE values (mod(:i, 10), :i); i = i + 1; end "
                                                "end"),
                                 nullptr);
        }
        return benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Arquivo), Consultas);
    }();
    return *DM;
}

void BM_ProximoCodigoCampo(benchmark::State& State) {
    // Called for its effect alone: the connection module must exist before the dataset below is
    // opened, as nothing here hands the dataset a connection.
    Modulo();
    TnDMClientDataSet Tabela;
    Tabela.nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE where CODIGOEMPRESA = 3"));
    Tabela.nClientDataSetOpen();
    TnClientDataSet* D = Tabela.nClientDataSet;
    D->SetIndexFieldNames(QStringLiteral("CODIGOEMPRESA;CODIGO"));
    // The new record supplies the context for the next code: its company is set to 3 and its
    // CODIGO is left unfilled. It is never posted, so the stored codes stay the same for every
    // call.
    D->Append();
    D->FieldByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(3);
    TField* Codigo = D->FieldByName(QStringLiteral("CODIGO"));
    // Zeroed after the dataset is opened, so queries made by the setup or by an earlier run do not
    // count.
    Consultas = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilDB::ProximoCodigoCampo(Codigo));
    }
    // Queries divided by calls: 5,000 queries in 5,000 iterations give 1.
    State.counters["consultas/chamada"] = double(Consultas) / double(State.iterations());
    State.SetItemsProcessed(State.iterations());
    D->Cancel();
}
BENCHMARK(BM_ProximoCodigoCampo)->Unit(benchmark::kMicrosecond);

}  // namespace
