// The main action list's file actions: 10,000 routine files over 192 module subfolders into one
// kind's actions (time per call, files found, sorted, named and checked for duplicates), and a
// report table of 5,000 rows over 192 modules into report actions.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nMenuRelatorio.h"
#include "forms/nUtilAction.h"
#include "platform/db/DBClient.h"
#include "ui/nActionList_U.h"

namespace {

// Built by ordinal, so the set follows the enumeration when modules are added.
TnPerModulos Todos() {
    TnPerModulos M;
    for (int I = 0; I < TnPerModuloCount; ++I) M.Include(TnPerModulo(I));
    return M;
}

void Escrever(const QString& Arquivo) {
    QFile F(Arquivo);
    if (F.open(QIODevice::WriteOnly)) F.write("x");
}

// Opens the global module range to its full width, 0 to TnPerModuloCount - 1, so that no module is
// left outside it. Running it again before the second benchmark sets the same values.
void Preparar() {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nUtilModulo::FnPerModuloLow = 0;
    nUtilModulo::FnPerModuloHigh = TnPerModuloCount - 1;
}

void BM_CriarActionsArquivos(benchmark::State& State) {
    Preparar();
    const QString Pasta = QDir::tempPath() + QStringLiteral("/Usu");
    // The files are made before the timed loop. With 192 modules, I = 200 gives module 8 (200 %
    // 192) and group 1 (200 / 192 % 5), so the folder ends in "001 Grupo".
    for (int I = 0; I < 10000; ++I) {
        const int M = I % TnPerModuloCount;
        const QString D = Pasta + u'/' + nUtilModulo::PegarNomeModulo(TnPerModulo(M)) +
                          QStringLiteral("/%1 Grupo/").arg((I / TnPerModuloCount) % 5, 3, 10, QLatin1Char('0'));
        QDir().mkpath(D);
        // The leading number repeats inside a folder: files 200 and 5000 both fall in module 8,
        // group 1, and both start with 0. The R number stays unique, so no two files share a name.
        Escrever(D + QStringLiteral("%1 R%2 Relatório %2.nrw").arg(I % 50).arg(I));
    }
    int Acoes = 0;
    for (auto _ : State) {
        auto Lista = std::make_unique<TnActionList>();
        nUtilAction::CriarActionsArquivos(Pasta, Lista.get(), TNotifyEvent(), Todos(), 0,
                                          QStringLiteral("100 Relatórios"), QStringLiteral("nrw"),
                                          QStringLiteral("nrl"), QStringLiteral("97"), true);
        Acoes = Lista->ActionCount();
        // Freeing the list and its thousands of actions is kept out of the measured time; creating
        // the empty list is included.
        State.PauseTiming();
        Lista.reset();
        State.ResumeTiming();
    }
    State.counters["actions"] = Acoes;
}
BENCHMARK(BM_CriarActionsArquivos)->Unit(benchmark::kMillisecond);

void BM_MontarMenuXML(benchmark::State& State) {
    Preparar();
    const QString Pasta = QDir::tempPath() + QStringLiteral("/Rel");
    TnClientDataSet D;
    // Fields are defined in two runs, integers first and then strings of up to 100 characters;
    // CreateDataSet needs all of them in place before a row can be appended.
    for (const char* Campo : {"codigorelatorio", "menuindex", "tiporelatorio", "linkcodigorelatorio", "visivelnocloud"})
        D.FieldDefs()->Add(QLatin1String(Campo), ftInteger);
    for (const char* Campo : {"nomerelatorio", "caminhorelatorio", "menucaption", "menuseparador", "apelidoaplicativo"})
        D.FieldDefs()->Add(QLatin1String(Campo), ftString, 100);
    D.CreateDataSet();
    for (int I = 0; I < 5000; ++I) {
        const QString Sub = nUtilModulo::PegarNomeModulo(TnPerModulo(I % TnPerModuloCount));
        QDir().mkpath(Pasta + u'/' + Sub);
        // Each row gets a file that matches it: the folder is the row's apelidoaplicativo and the
        // base name its nomerelatorio. Row 200 has R200.nrw in the folder of module 8.
        Escrever(Pasta + u'/' + Sub + QStringLiteral("/R%1.nrw").arg(I));
        D.Append();
        D.FieldByName(QStringLiteral("codigorelatorio"))->SetAsInteger(I);
        // 37 and 500 share no factor, so the indexes 0 to 499 each come ten times in 5,000 rows,
        // in scattered order: 0, 37, 74, and 18 for row 14. The rows therefore do not arrive
        // sorted by menu index.
        D.FieldByName(QStringLiteral("menuindex"))->SetAsInteger((I * 37) % 500);
        D.FieldByName(QStringLiteral("tiporelatorio"))->SetAsInteger(1);
        D.FieldByName(QStringLiteral("visivelnocloud"))->SetAsInteger(1);
        D.FieldByName(QStringLiteral("nomerelatorio"))->SetAsString(QStringLiteral("R%1").arg(I));
        D.FieldByName(QStringLiteral("caminhorelatorio"))->SetAsString(QStringLiteral("010 Grupo"));
        D.FieldByName(QStringLiteral("menucaption"))->SetAsString(QStringLiteral("Relatório %1").arg(I));
        D.FieldByName(QStringLiteral("apelidoaplicativo"))->SetAsString(Sub);
        D.Post();
    }
    // MontarMenuXML receives only the folder, so the table has to lie there under the name built
    // from the product name.
    D.SaveToFile(Pasta + QStringLiteral("/relatorios") + nUtil::PegarVersionInfo(QStringLiteral("ProductName")) +
                     QStringLiteral(".xml"),
                 dfXMLUTF8);
    int Acoes = 0;
    for (auto _ : State) {
        auto Lista = std::make_unique<TnActionList>();
        TnMenuRelatorio::MontarMenuXML(Lista.get(), Pasta, TNotifyEvent(), Todos());
        Acoes = Lista->ActionCount();
        State.PauseTiming();
        Lista.reset();
        State.ResumeTiming();
    }
    // The count comes from the last round; it shows whether the timed call really produced
    // actions.
    State.counters["actions"] = Acoes;
}
BENCHMARK(BM_MontarMenuXML)->Unit(benchmark::kMillisecond);

}  // namespace
