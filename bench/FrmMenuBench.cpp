// The main-menu form: its first activation with 5,000 main actions (the program's main action
// list filled, then the menu bar built from it, in 200 categories), and one tick of the status
// line (DoTimerMem) with a connection module and a build file.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "bench/support/BenchApplication.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmMenu_U.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Menus.h"
#include "ui/nActionList_U.h"
#include "ui/nMainMenu_U.h"

namespace {

// A program folder of its own: the action list writes its ini files there.
void PrepararPrograma() {
    static bool Feito = false;
    if (Feito) {
        return;
    }
    Feito = true;
    const QString Pasta = QDir::tempPath() + QStringLiteral("/frmmenubench");
    QDir().mkpath(Pasta);
    QFile Info(Pasta + QStringLiteral("/Programa.versioninfo"));
    Info.open(QIODevice::WriteOnly);
    Info.write("[041604E4]\r\nProductName=TarnexBench\r\nModulo=" + EnumInfoOf(TnPerModulo{}).NameOf(3).toUtf8() +
               "\r\n");
    Info.close();
    QFile Build(Pasta + QStringLiteral("/Build.data"));
    Build.open(QIODevice::WriteOnly);
    Build.write("Versao 1.2.3\r\nCompilado em 2026-12-29\r\n");
    Build.close();
    nUtil::DefinirArquivoPrograma(Pasta + QStringLiteral("/Programa"));
    nUtil::ReiniciarProduto();
    nUtil::DefinirArquivoPrograma(Pasta + QStringLiteral("/Programa"));
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nForms::Inicializar();
}

// The main actions of a large module program, made where the registered classes' are.
class TFrmMenuMil : public TnFrmMenu {
public:
    using TnFrmMenu::TnFrmMenu;
    void CriarActions() override {
        TnFrmMenu::CriarActions();
        for (int I = 0; I < 5000; ++I) {
            const int Categoria = (I * 7) % 200;
            auto* A = new TnAction(this);
            A->SetName(QStringLiteral("actRotina%1").arg(I));
            A->SetCaption(QStringLiteral("Rotina número %1").arg(I));
            A->SetCategory(QStringLiteral("%1 Grupo %2\\%3 Sub-nível %4")
                               .arg((Categoria / 10) * 10, 3, 10, QLatin1Char('0'))
                               .arg(Categoria / 10)
                               .arg((Categoria % 10) * 10, 3, 10, QLatin1Char('0'))
                               .arg(Categoria));
            A->SetMenuIndex((I * 37) % 500);
            A->SetActionList(nActionList());
        }
    }
};

void BM_PrimeiraAtivacao5000Acoes(benchmark::State& State) {
    PrepararPrograma();
    Integer Itens = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto* Menu = rtl::CreateForm<TFrmMenuMil>(nullptr);
        rtl::Application().SetMainForm(Menu);
        State.ResumeTiming();
        Menu->OnActivate(Menu);
        State.PauseTiming();
        Itens = Menu->nActionList()->ActionCount();
        rtl::Application().SetMainForm(nullptr);
        delete Menu;
        State.ResumeTiming();
    }
    State.counters["actions"] = Itens;
}
BENCHMARK(BM_PrimeiraAtivacao5000Acoes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DoTimerMem(benchmark::State& State) {
    PrepararPrograma();
    auto* Menu = rtl::CreateForm<TnFrmMenu>(nullptr);
    Menu->SetCaption(QStringLiteral("Tarnex Contábil - Empresa 1"));
    TnDMConexao Conexao;
    nDMConexao_U::nDMConexao = &Conexao;
    for (auto _ : State) {
        Menu->DoTimerMem(nullptr);
    }
    nDMConexao_U::nDMConexao = nullptr;
    delete Menu;
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DoTimerMem)->Unit(benchmark::kMicrosecond);

}  // namespace
