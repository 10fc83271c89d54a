// Named-log writing: entries per second from one thread and from eight contending ones. After
// each run the file is read back: every line must be whole, the counters must run 1..N without a
// gap, and each thread's entries must appear in its own order, or the run fails.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/nUtilLogar.h"
#include "platform/rtl/CodePage.h"

namespace {

QTemporaryDir& Pasta() {
    static QTemporaryDir Valor;
    if (!Valor.isValid())
        throw std::runtime_error("cannot create the benchmark folder");
    return Valor;
}

std::unique_ptr<TnLogar> Log;

// Empty when the file holds Esperadas well-formed entries of up to Threads threads.
std::string Conferir(const QString& Arquivo, Integer Esperadas, int Threads) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::ReadOnly))
        return "log file missing";
    QStringList Linhas = rtl::codepage::Decode(F.readAll()).split(QStringLiteral("\r\n"));
    if (Linhas.isEmpty() || Linhas.first() != QStringLiteral("Versão: 2") || !Linhas.last().isEmpty())
        return "bad header or last line";
    Linhas.removeFirst();
    Linhas.removeLast();
    if (Linhas.size() != Esperadas)
        return "lost lines";
    static const QRegularExpression Forma(QStringLiteral(
        R"(^\d\d:\d\d:\d\d [0-9:,.#]{16} (\d{6,}) \$0{16} nil T(\d+) (\d+) SELECT \* FROM CLIENTE WHERE CODIGO = \d+$)"));
    std::vector<qint64> Proximo(std::size_t(Threads), 0);
    for (qsizetype N = 0; N < Linhas.size(); ++N) {
        const auto M = Forma.match(Linhas[N]);
        if (!M.hasMatch())
            return "torn line: " + Linhas[N].toStdString();
        if (M.captured(1).toLongLong() != N + 1)
            return "counter out of order";
        const int T = M.captured(2).toInt();
        if (T < 0 || T >= Threads || M.captured(3).toLongLong() != Proximo[std::size_t(T)]++)
            return "a thread's entries out of order";
    }
    return {};
}

void LogarEntradas(benchmark::State& State) {
    if (State.thread_index() == 0) {
        nUtilLogar::IniciarUnidade();
        Log = std::make_unique<TnLogar>(QStringLiteral("Bench"));
        Log->SetDir(Pasta().path());
        Log->SetEh(true);
        if (!Log->Eh())
            State.SkipWithError("the log did not start");
    }
    const QString Prefixo = QStringLiteral("T%1 ").arg(State.thread_index());
    qint64 I = 0;
    for (auto _ : State) {
        Log->Logar(nullptr, Prefixo + QString::number(I) +
                                QStringLiteral(" SELECT * FROM CLIENTE WHERE CODIGO = ") +
                                QString::number(I % 1000));
        ++I;
    }
    State.SetItemsProcessed(State.iterations());
    if (State.thread_index() == 0) {
        const QString Arquivo = Log->EhLogarFileName();
        const std::string Erro = Conferir(Arquivo, Log->EhLogarCount(), State.threads());
        if (!Erro.empty())
            State.SkipWithError(Erro.c_str());
        Log.reset();
        QFile::remove(Arquivo);
    }
}

}  // namespace

BENCHMARK(LogarEntradas)->Threads(1)->UseRealTime();
BENCHMARK(LogarEntradas)->Threads(8)->UseRealTime();
