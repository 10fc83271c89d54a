// The rich-edit frames on large texts: a 1 MB memo of 80-character lines loaded into the
// data-bound rich-edit frame on each scroll between two records, and the HTML frame's table
// text of 100 columns by 20 rows put into an editor.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDBHtml_U.h"
#include "frames/nFraCtrlRichEdit_U.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/RichEdit.h"

namespace {

QString Texto1MB(QChar Letra) {
    QString Linha(79, Letra);
    Linha += u'\n';
    QString T;
    T.reserve(1024 * 1024);
    while (T.size() + Linha.size() <= 1024 * 1024) {
        T += Linha;
    }
    return T;
}

void BM_RichEditCarregar1MB(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 700, 500);
    auto* Dados = new TnClientDataSetMem(&Form);
    auto* Fonte = new TDataSource(&Form);
    Fonte->SetDataSet(Dados);
    Dados->FieldDefs()->Add(QStringLiteral("NOTA"), ftMemo);
    Dados->CreateDataSet();
    Dados->AppendRecord({Texto1MB(u'a')});
    Dados->AppendRecord({Texto1MB(u'b')});
    Dados->First();
    auto* Fra = new TnFraCtrlRichEdit(&Form);
    Fra->SetParent(&Form);
    Fra->SetDataSource(Fonte);
    Fra->SetarField(QStringLiteral("NOTA"));
    Form.SetVisible(true);
    bool Primeiro = true;
    for (auto _ : State) {
        // Every move loads the other record's text.
        if (Primeiro) {
            Dados->Next();
        } else {
            Dados->First();
        }
        Primeiro = !Primeiro;
        benchmark::DoNotOptimize(Fra->Text().size());
    }
    State.SetBytesProcessed(State.iterations() * 1024 * 1024);
}
BENCHMARK(BM_RichEditCarregar1MB)->Unit(benchmark::kMillisecond);

// The text built and put into an editor, as the command does after its two prompts.
void BM_HtmlTabela100x20(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form(nullptr);
    auto* Editor = new TRichEdit(&Form);
    Editor->SetParent(&Form);
    for (auto _ : State) {
        Editor->Clear();
        Editor->SetSelText(nFraCtrlDBHtml::TextoTabela(100, 20));
    }
    benchmark::DoNotOptimize(Editor->Text().size());
}
BENCHMARK(BM_HtmlTabela100x20)->Unit(benchmark::kMicrosecond);

}  // namespace
