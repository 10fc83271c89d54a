// File search by masks: FindFileInDir over a tree of 50,010 entries (10 folders of 20 folders of
// 249 files each), with an include and an exclude mask, files and folders listed by size and by
// date (entries per second). The tree is built in TMPDIR once and removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdlib>

#include "core/U_Funcoes.h"
#include "platform/classes/StringList.h"

namespace {

constexpr int Pastas = 200;
constexpr int ArquivosPorPasta = 249;
constexpr int Entradas = Pastas * (ArquivosPorPasta + 1) + Pastas / 20;

class TArvore {
public:
    TArvore() {
        const char* Tmp = std::getenv("TMPDIR");
        QByteArray Modelo =
            QByteArray(Tmp != nullptr && *Tmp != 0 ? Tmp : "/tmp") + "/tarnex-findfile-XXXXXX";
        if (::mkdtemp(Modelo.data()) == nullptr)
            std::abort();
        FRaiz = QString::fromLocal8Bit(Modelo);
        for (int P = 0; P < Pastas; ++P) {
            const QString Pasta = FRaiz + QStringLiteral("/g%1/p%2").arg(P / 20).arg(P);
            QDir().mkpath(Pasta);
            for (int A = 0; A < ArquivosPorPasta; ++A) {
                const QByteArray Nome =
                    (Pasta + QStringLiteral("/arquivo_%1.%2").arg(A).arg(A % 3 == 0 ? "doc" : "txt"))
                        .toLocal8Bit();
                const int Fd = ::open(Nome.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
                if (Fd >= 0)
                    ::close(Fd);
            }
        }
    }
    ~TArvore() { QDir(FRaiz).removeRecursively(); }
    const QString& Raiz() const { return FRaiz; }

private:
    QString FRaiz;
};

const TArvore& Arvore() {
    static const TArvore Instancia;
    return Instancia;
}

void BM_FindFileInDir(benchmark::State& State) {
    const QString& Raiz = Arvore().Raiz();
    const bool PorData = State.range(0) != 0;
    Integer Arquivos = 0;
    Integer PastasAchadas = 0;
    for (auto _ : State) {
        TStringList ListaArquivos, ListaPastas;
        U_Funcoes::FindFileInDir(Raiz, QStringLiteral("*.txt"), QStringLiteral("*/old/*"), &ListaArquivos,
                                 &ListaPastas, true, nullptr, nullptr, PorData);
        Arquivos = ListaArquivos.Count();
        PastasAchadas = ListaPastas.Count();
        benchmark::DoNotOptimize(Arquivos);
    }
    // No folder is excluded: every entry of the tree is read.
    State.SetItemsProcessed(State.iterations() * Entradas);
    State.counters["arquivos"] = Arquivos;
    State.counters["pastas"] = PastasAchadas;
}
BENCHMARK(BM_FindFileInDir)->Arg(0)->Arg(1)->ArgName("por_data")->Unit(benchmark::kMillisecond);

}  // namespace
