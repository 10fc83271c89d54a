// Tree builders and the main-menu file: Gerar of 5,000 actions in 200 categories (20 groups of
// 10 sub-levels, menu indexes spread) into a main menu ordered by menu index, and reading a
// main-menu file of 10,000 lines (time per reader, file loaded).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "forms/nMegaMenuReader.h"
#include "forms/nUtilArvore.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nMainMenu_U.h"

namespace {

void BM_GerarMainMenu(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    auto Form = std::make_unique<TForm>();
    auto* Lista = new TnActionList(Form.get());
    for (int I = 0; I < 5000; ++I) {
        // 7 and 200 share no factor, so each category gets 25 of the 5,000 actions, and
        // neighbouring actions fall in different ones.
        const int Categoria = (I * 7) % 200;
        auto* A = new TnAction(Form.get());
        A->SetName(QStringLiteral("act%1").arg(I));
        A->SetCaption(QStringLiteral("Ação número %1").arg(I));
        // The backslash separates the two menu levels. Action 5 has category 35 and gives "030
        // &Grupo 3\050 Sub-nível 35": the group is 35 / 10, the sub-level 35 % 10, and both
        // numbers are multiplied by ten and padded to three digits.
        A->SetCategory(QStringLiteral("%1 &Grupo %2\\%3 Sub-nível %4")
                           .arg((Categoria / 10) * 10, 3, 10, QLatin1Char('0'))
                           .arg(Categoria / 10)
                           .arg((Categoria % 10) * 10, 3, 10, QLatin1Char('0'))
                           .arg(Categoria));
        // Spreads the indexes 0 to 499 evenly but out of order, so ordering by menu index has real
        // work to do.
        A->SetMenuIndex((I * 37) % 500);
        A->SetActionList(Lista);
    }
    Integer Itens = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The menu is made and deleted outside the timed part, so every round fills an empty one.
        // The manager and its two adapters are built inside it.
        auto* Menu = new TnMainMenu(Form.get());
        State.ResumeTiming();
        TnGerenteArvore Gerente(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreMainMenu>());
        Gerente.SetObjLista(Lista);
        Gerente.SetObjArvore(Menu);
        // The order has to be chosen before Gerar, which builds the items.
        Gerente.Arvore()->SetTipoAddOrdenado(ntasOrdemIndex);
        Gerente.Gerar();
        State.PauseTiming();
        Itens = Menu->Items()->Count();
        delete Menu;
        State.ResumeTiming();
    }
    State.counters["top_items"] = Itens;
    State.SetItemsProcessed(State.iterations() * Lista->ActionCount());
}
BENCHMARK(BM_GerarMainMenu)->Unit(benchmark::kMillisecond);

void BM_LerMegaMenu(benchmark::State& State) {
    const QString Pasta = QDir::tempPath() + QStringLiteral("/megamenu");
    QDir().mkpath(Pasta);
    // The same module name goes into the version information and into every line below, so the
    // entries belong to the running program's module.
    const QByteArray Modulo = EnumInfoOf(TnPerModulo{}).NameOf(3).toUtf8();
    QFile Info(Pasta + QStringLiteral("/Programa.versioninfo"));
    Info.open(QIODevice::WriteOnly);
    Info.write("[041604E4]\r\nProductName=Tarnex\r\nModulo=" + Modulo + "\r\n");
    Info.close();
    // Points the program's version information at the file just written; done before
    // ArquivoMegaMenu is asked for the path.
    nUtil::DefinirArquivoPrograma(Pasta + QStringLiteral("/Programa"));
    // The first three bytes are the UTF-8 byte order mark. The literal is split because the C, a,
    // b and e that follow are hex digits and would be read as part of the last escape.
    QByteArray Bytes = "\xEF\xBB\xBF" "Cabeçalho\r\n";
    for (int I = 0; I < 10000; ++I) {
        Bytes += "x|" + Modulo + "|acao" + QByteArray::number(I) + "|Ação número " + QByteArray::number(I) +
                 "|" + QByteArray::number(I % 50) + " Operações\\" + QByteArray::number(I % 7) + " Sub|" +
                 QByteArray::number(I % 900) + "|icone|2\r\n";
    }
    QFile Arquivo(nMegaMenuReader::ArquivoMegaMenu());
    Arquivo.open(QIODevice::WriteOnly);
    Arquivo.write(Bytes);
    Arquivo.close();
    Integer Entradas = 0;
    for (auto _ : State) {
        // A new reader in each round, so that loading the file is part of every measurement.
        const auto Leitor = nMegaMenuReader::CriarMegaMenuReader();
        Entradas = Leitor->Count();
        benchmark::DoNotOptimize(Entradas);
    }
    State.counters["entries"] = Entradas;
}
BENCHMARK(BM_LerMegaMenu)->Unit(benchmark::kMillisecond);

}  // namespace
