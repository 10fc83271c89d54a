// TnDMConexao::TratarExcecao's rule search over a 10 KB message (dialogs answered by a hook that
// shows nothing, no activity hook, log off): BM_TratarExcecao/0 matches no rule (every pattern
// scanned, the message shown as it is), BM_TratarExcecao/1 ends in the memory rule, the last.
// Messages per second. BM_ReconfigurarDM: one new fixed selection over 200 table modules whose
// client datasets are open in memory and depend on other selection fields (none refreshed).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

namespace {

Integer SemDialogo(const QString&, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    return 0;
}
Integer SemDialogoSemTransacao(const QString&, TMsgDlgType, const QStringList&, Integer) {
    return 0;
}

// Words of database messages, none of them a rule's text, repeated to 10 KB.
QString Mensagem(bool Memoria) {
    const QString Palavras = QStringLiteral(
        "Dynamic SQL Error SQL error code = -204 Table unknown CLIENTE At line 1, column 15 lock conflict on "
        "no wait transaction deadlock update conflicts with concurrent update concurrent transaction number "
        "is "
        "1234 arithmetic exception, numeric overflow, or string truncation string right truncation ");
    QString M;
    while (M.size() < 10 * 1024) {
        M += Palavras;
    }
    M.truncate(10 * 1024 - 13);
    M += Memoria ? QStringLiteral("Out of memory") : QStringLiteral("sem memória.!");
    return M;
}

void BM_TratarExcecao(benchmark::State& State) {
    nUtil::PerguntarProc.Definir(&SemDialogo);
    nUtil::PerguntarSemTransacaoProc.Definir(&SemDialogoSemTransacao);
    TnDMConexao DM;
    const EDatabaseError E(Mensagem(State.range(0) != 0));
    for (auto _ : State) {
        DM.TratarExcecao(nullptr, E);
    }
    State.SetItemsProcessed(State.iterations());
    nUtil::PerguntarProc.Limpar();
    nUtil::PerguntarSemTransacaoProc.Limpar();
}
BENCHMARK(BM_TratarExcecao)->Arg(0)->Arg(1);

void BM_ReconfigurarDM(benchmark::State& State) {
    TnDMConexao DM;
    std::vector<std::unique_ptr<TnDMClientDataSet>> Modulos;
    for (int I = 0; I < 200; ++I) {
        Modulos.push_back(std::make_unique<TnDMClientDataSet>());
        TnDMClientDataSet& M = *Modulos.back();
        M.SetVerificaSelecaoManual(QStringLiteral("CODIGOESTAB;CODIGOFILIAL"));
        M.nClientDataSet->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        M.nClientDataSet->CreateDataSet();
    }
    for (auto _ : State) {
        DM.ReconfigurarDM(QStringLiteral("CODIGOEMPRESA"), true);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ReconfigurarDM)->Unit(benchmark::kMicrosecond);

}  // namespace
