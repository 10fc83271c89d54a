#include <cstdlib>
// Messages into the message tree as long operations give them (offscreen, timing log off): below
// the 3000-node limit each line is a node; past it each line is one append to the overflow file.
// And the removal of duplicate children.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "core/nUtil/Modos.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nTreeView_U.h"

namespace {

// A shown form of 800 x 600 with the frame at its bottom; the temporary folder is a private one.
struct TCenario {
    TCenario() {
        tarnexbench::EnsureApplication();
        nUtil::DefinirDirTemp(Pasta.path() + QStringLiteral("/"));
        Form = std::make_unique<TForm>();
        Form->SetName(QStringLiteral("frmBench"));
        Form->SetBounds(0, 0, 800, 600);
        Fra = new TnFraListaMensagemTree(Form.get());
        Fra->SetParent(Form.get());
        Form->Show();
        QApplication::processEvents();
    }
    ~TCenario() {
        Form.reset();
        nUtil::DefinirDirTemp(QString());
    }
    Integer Nos() const { return Fra->nTreeView->Items()->Count(); }

    QTemporaryDir Pasta;
    std::unique_ptr<TForm> Form;
    TnFraListaMensagemTree* Fra = nullptr;
};

// Top-level lines and, one in four, a child of the last group, until the tree nears the limit;
// then the tree is cleared (outside the timing).
void MensagensAbaixoDoLimite(benchmark::State& State) {
    TCenario C;
    const QString Texto = QStringLiteral("Cliente 000123 sem endereço de cobrança");
    TTreeNode* Grupo = nullptr;
    Integer I = 0;
    for (auto _ : State) {
        if (C.Nos() >= TnFraListaMensagemTree::LimiteItens - 2) {
            State.PauseTiming();
            C.Fra->LimparListaMensagem();
            Grupo = nullptr;
            State.ResumeTiming();
        }
        if ((++I & 3) == 0 && Grupo != nullptr) {
            benchmark::DoNotOptimize(C.Fra->Mensagem(ntMsgErro, Texto, Grupo));
        } else {
            Grupo = C.Fra->Mensagem(Texto);
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(MensagensAbaixoDoLimite);

// Warnings from 1000 nodes on, and any line from 3000 on: one append to the overflow file each.
void MensagensAlemDoLimite(benchmark::State& State) {
    TCenario C;
    const bool Avisos = State.range(0) == 0;
    const Integer Ate = Avisos ? TnFraListaMensagemTree::LimiteAvisos : TnFraListaMensagemTree::LimiteItens;
    for (Integer I = 0; I < Ate; ++I) {
        C.Fra->Mensagem(QStringLiteral("n%1").arg(I));
    }
    const QString Texto = QStringLiteral("Nota 4711 rejeitada: CFOP incompatível com a operação");
    for (auto _ : State) {
        if (Avisos) {
            benchmark::DoNotOptimize(C.Fra->Mensagem(ntMsgAviso, Texto));
        } else {
            benchmark::DoNotOptimize(C.Fra->Mensagem(ntMsgErro, Texto));
        }
    }
    if (C.Nos() > Ate + 2) {
        State.SkipWithError("a line past the limit became a node");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(MensagensAlemDoLimite)->Arg(0)->Arg(1)->ArgNames({"erro"});

// LimparMensagemDuplicada over the children of one parent, at 1,000, 4,000 and 16,000 children;
// items/s stays flat when the time is linear in the children. The layouts:
//   0 all different (nothing goes);
//   1 one text repeated (all but the last go);
//   2 Filhos / 4 texts repeated in turn in other letter case (three in four go);
//   3 half different texts, then the other half one repeated text (the duplicates stand behind
//     every kept child, where deleting one by one searched all of those for each).
void LimparMensagemDuplicada(benchmark::State& State) {
    TCenario C;
    const auto Filhos = static_cast<Integer>(State.range(0));
    const auto Disposicao = State.range(1);
    Integer Distintos = Filhos;
    if (Disposicao == 1) {
        Distintos = 1;
    } else if (Disposicao == 2) {
        Distintos = Filhos / 4;
    } else if (Disposicao == 3) {
        Distintos = Filhos / 2 + 1;
    }
    const auto Texto = [&](Integer I) {
        if (Disposicao == 3) {
            return I < Filhos / 2 ? QStringLiteral("Mensagem %1").arg(I) : QStringLiteral("Repetida");
        }
        const QString T = QStringLiteral("Mensagem %1").arg(I % Distintos);
        return (I / Distintos) % 2 == 0 ? T : T.toUpper();
    };
    TTreeNodes* Itens = C.Fra->nTreeView->Items();
    for (auto _ : State) {
        State.PauseTiming();
        Itens->Clear();
        TTreeNode* Pai = Itens->AddChild(nullptr, QStringLiteral("pai"));
        for (Integer I = 0; I < Filhos; ++I) {
            Itens->AddChild(Pai, Texto(I));
        }
        Pai->Item(Filhos - 1)->SetSelected(true);
        State.ResumeTiming();
        C.Fra->LimparMensagemDuplicada(Pai);
        if (Pai->Count() != Distintos) {
            State.SkipWithError("wrong number of children left");
        }
    }
    State.SetItemsProcessed(State.iterations() * Filhos);
}
BENCHMARK(LimparMensagemDuplicada)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1, 2, 3}})
    ->ArgNames({"filhos", "disposicao"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
