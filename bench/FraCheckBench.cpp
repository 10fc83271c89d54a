// The check frames on long lists: a 500-part text checked over 1,000 items (half the parts
// unknown), and a tree of 5,000 starred lines built from its definition; one frame, no dataset.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "bench/support/BenchApplication.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"

namespace {

template <class T>
T* Quadro(TForm& Form, const QStringList& Linhas) {
    auto* Fra = new T(&Form);
    Fra->SetParent(&Form);
    Fra->CriarField(ftString)->SetFieldName(QStringLiteral("Campo"));
    TStringList Lista;
    for (const QString& L : Linhas) {
        Lista.Add(L);
    }
    Fra->FieldDefinicaoValido()->SetNomesValores(&Lista);
    Fra->Configurar();
    return Fra;
}

void BM_CheckListSetText(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TForm Form(nullptr);
    QStringList Linhas;
    for (int I = 0; I < 1000; ++I) {
        Linhas << QStringLiteral("Item número %1=%1").arg(I);
    }
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(Form, Linhas);
    QStringList Partes;
    for (int I = 0; I < 500; ++I) {
        Partes << (I % 2 == 0 ? QString::number(I * 2) : QStringLiteral("Item número %1").arg(I * 2 + 1));
    }
    const QString Texto = Partes.join(u';');
    for (auto _ : State) {
        Fra->SetText(Texto);
    }
    benchmark::DoNotOptimize(Fra->Text());
}
BENCHMARK(BM_CheckListSetText)->Unit(benchmark::kMillisecond);

void BM_CheckTreeConfigurar(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TForm Form(nullptr);
    // Groups of a top node, ten children and four grandchildren under each child.
    QStringList Linhas;
    for (int I = 0; Linhas.size() < 5000; ++I) {
        const int Nivel = I % 51 == 0 ? 1 : (I % 51) % 5 == 1 ? 2 : 3;
        Linhas << QString(Nivel, u'*') + QStringLiteral("Conta %1=%1").arg(I);
    }
    auto* Fra = Quadro<TnFraCtrlNDCheckTreeView>(Form, Linhas);
    for (auto _ : State) {
        Fra->Configurar();
    }
    State.SetItemsProcessed(State.iterations() * Linhas.size());
}
BENCHMARK(BM_CheckTreeConfigurar)->Unit(benchmark::kMillisecond);

}  // namespace
