// TnDMConexao::TratarExcecao's rule search over a 10 KB message (dialogs answered by a hook that
// shows nothing, no activity hook, log off): BM_TratarExcecao/0 matches no rule (every pattern
// scanned, the message shown as it is), BM_TratarExcecao/1 ends in the memory rule, the last.
// Messages per second.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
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

}  // namespace
