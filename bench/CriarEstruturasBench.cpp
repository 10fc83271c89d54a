// GerarScriptCriacao in generate mode for 1,000 tables of 20 columns, each with a two-column key
// and one index, through a conversion module whose operations only count: the walk over the
// structure datasets, their ranges and the type conversions. Target: under 1 s. Building the
// datasets is not timed.
#include <benchmark/benchmark.h>

#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nCriarEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "platform/db/Fields.h"

namespace {

// Measures how fast nUtilDB::GerarScriptCriacao walks a set of structure datasets when the
// receiving side costs almost nothing. Montar fills four datasets through Novo and Linha, and the
// generator then reads them and calls a TConvContador. That class executes no SQL: its overrides
// only add to one shared counter, and the few that return a bool give a fixed answer. A fresh set
// of datasets is built and released in every round, outside the timed part, while the same counter
// object serves the whole run.
class TConvContador : public InDMConvBase {
public:
    // Runs on over all rounds and is not reset, so its final value depends on the iteration count.
    Int64 Chamadas = 0;
    // The counter is at least 1 after the increment, so this yields true while still counting the
    // call. CPIniciar does the same.
    bool CTIniciar(const QString&) override { return ++Chamadas > 0; }
    void CTCampo(const QString&, TFieldType, Integer, Integer, bool, const QString&) override { ++Chamadas; }
    void CTFinalizar(const QString&) override { ++Chamadas; }
    void CriarCampo(const QString&, const QString&, TFieldType, Integer, Integer, Integer, bool, bool, const QString&,
                    const QString&) override {
        ++Chamadas;
    }
    void CriarPRIMARYKEY(const QString&, const QString&) override { ++Chamadas; }
    void CriarIndice(const QString&, const QString&, const QString&, const QStringList&) override { ++Chamadas; }
    void CriarIndiceUnico(const QString&, const QString&, const QString&, const QStringList&, bool) override { ++Chamadas; }
    void CriarCONSTRAINTSUnico(const QString&, const QString&, const QStringList&) override { ++Chamadas; }
    void CriarCONSTRAINTS(const QString&, const QString&, const QString&, const QString&, const QString&,
                          TnCONSTRAINTAction, TnCONSTRAINTAction, bool, TnRecriarContraint, bool) override {
        ++Chamadas;
    }
    void CriarVisao(const QString&, const QString&, bool, const QString&) override { ++Chamadas; }
    void CriarGENERATOR(const QString&, Int64) override { ++Chamadas; }
    void CriarTRIGGER(const QString&, const QString&, TTipoEventoTrigger, TVincularComandos, const QString&,
                      bool) override {
        ++Chamadas;
    }
    // The comparison is false for a counter that starts at 0 and only grows: each procedure is
    // reported as absent, and the call is still counted.
    bool ProcedureExiste(const QString&) override { return ++Chamadas < 0; }
    bool CPIniciar(const QString&) override { return ++Chamadas > 0; }
    void CPParamIn(const QString&, TFieldType, Integer, Integer) override { ++Chamadas; }
    void CPParamOut(const QString&, TFieldType, Integer, Integer) override { ++Chamadas; }
    void CPFinalizar(const QString&) override { ++Chamadas; }
    void ExecutarSQL(const QString&, bool) override { ++Chamadas; }
    void StartTransaction(Integer) override { ++Chamadas; }
    void Commit(Integer) override { ++Chamadas; }
    void RollBack(Integer) override { ++Chamadas; }
    void Reconectar(Integer, bool) override { ++Chamadas; }
    void DeletarCampo(const QString&, const QString&) override { ++Chamadas; }
    void DeletarCONSTRAINTS(const QString&, const QString&) override { ++Chamadas; }
    void DeletarGENERATOR(const QString&) override { ++Chamadas; }
    void DeletarIndice(const QString&, const QString&) override { ++Chamadas; }
    void DeletarPRIMARYKEY(const QString&, const QString&) override { ++Chamadas; }
    void DeletarProcedure(const QString&) override { ++Chamadas; }
    void DeletarTabela(const QString&) override { ++Chamadas; }
    void DeletarTRIGGER(const QString&, const QString&) override { ++Chamadas; }
    void DeletarVisao(const QString&) override { ++Chamadas; }
    void MudarNotNullCampo(const QString&, const QString&, bool, const QVariant&, const QString&, TFieldType, Integer,
                           Integer) override {
        ++Chamadas;
    }
    void MudarPosicaoCampo(const QString&, const QString&, Integer) override { ++Chamadas; }
    void MudarTipoCampo(const QString&, const QString&, TFieldType, Integer, Integer, bool, const QString&) override {
        ++Chamadas;
    }
};

// Returns a new, empty dataset that the caller must release. Each column is a 64-character string,
// numbers and flags included, so the index named in Indice compares text.
TnClientDataSet* Novo(const QStringList& Colunas, const QString& Indice) {
    auto* D = new TnClientDataSet;
    for (const QString& C : Colunas) {
        D->FieldDefs()->Add(C, ftString, 64);
    }
    // The field definitions must be complete before this call, since it creates the dataset from
    // them; the index comes last because it names those columns.
    D->CreateDataSet();
    D->SetOrdinalKeys(true);
    D->SetIndexFieldNames(Indice);
    return D;
}

// Values are matched to columns by position, not by name, so Valores must follow the column order
// given to Novo and must not be longer than it.
void Linha(TnClientDataSet* D, const QStringList& Valores) {
    D->Append();
    for (int I = 0; I < Valores.size(); ++I) {
        D->Fields()->Fields(I)->SetAsString(Valores[I]);
    }
    D->Post();
}

// The column lists here and the value lists below must be changed together, as Linha fills by
// position.
void Montar(TnEstruturas& E) {
    E[npeTabela] = Novo({"TAB_KEY"}, "TAB_KEY");
    E[npeTabelaCampo] = Novo({"TAB_KEY", "FLD_KEY", "NULO", "TIPO", "TAM", "ESC", "PRE", "S_TIPO", "POS"}, "TAB_KEY;FLD_KEY");
    E[npeTabelaChavePrimaria] = Novo({"TAB_KEY", "IDX_KEY", "POS_KEY", "FLD"}, "TAB_KEY;IDX_KEY;POS_KEY");
    E[npeIndice] = Novo({"TAB_KEY", "IDX_KEY", "POS_KEY", "UNICO", "TIPO", "FLD", "INDICE_UNICO"}, "TAB_KEY;IDX_KEY;POS_KEY");
    for (int T = 0; T < 1000; ++T) {
        // Four-digit padding makes text order equal numeric order: T = 7 gives TABELA_0007, which
        // sorts before TABELA_0010.
        const QString Tabela = QStringLiteral("TABELA_%1").arg(T, 4, 10, QLatin1Char('0'));
        Linha(E[npeTabela], {Tabela});
        for (int C = 0; C < 20; ++C) {
            // Columns 0 and 1, the key columns, get "1" in NULO. Type and size alternate: C = 3
            // gives "0", VARYING and 60, while C = 4 gives "0", LONG and 4.
            Linha(E[npeTabelaCampo], {Tabela, QStringLiteral("CAMPO_%1").arg(C, 2, 10, QLatin1Char('0')),
                                      C < 2 ? "1" : "0", C % 2 ? "VARYING" : "LONG", C % 2 ? "60" : "4", "0", "0",
                                      "BINARY", QString::number(C)});
        }
        // Two rows with the same IDX_KEY describe one composite key; POS_KEY "0" and "1" set the
        // order of its columns.
        Linha(E[npeTabelaChavePrimaria], {Tabela, "PK_" + Tabela, "0", "CAMPO_00"});
        Linha(E[npeTabelaChavePrimaria], {Tabela, "PK_" + Tabela, "1", "CAMPO_01"});
        Linha(E[npeIndice], {Tabela, "IX_" + Tabela, "0", "NONUNIQUE", "ASC", "CAMPO_03", "0"});
    }
}

void BM_GerarScriptCriacao1000Tabelas(benchmark::State& State) {
    TConvContador Conv;
    Conv.ModoGerarFonte = true;
    for (auto _ : State) {
        // The timer is running when a round starts, so it is stopped for the build, started for
        // the one measured call, and stopped again for the release. The last ResumeTiming leaves
        // it running for the next round.
        State.PauseTiming();
        TnEstruturas E{};
        Montar(E);
        State.ResumeTiming();
        nUtilDB::GerarScriptCriacao(E, &Conv, TTipoCon::FireBird, nullptr);
        State.PauseTiming();
        nEstruturas::LiberarEstruturas(E);
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Conv.Chamadas);
    // Items are columns: 1,000 tables times 20 columns per round.
    State.SetItemsProcessed(State.iterations() * 20000);
}
BENCHMARK(BM_GerarScriptCriacao1000Tabelas)->Unit(benchmark::kMillisecond);

}  // namespace
