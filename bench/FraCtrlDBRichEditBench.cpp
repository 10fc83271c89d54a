// The rich-text field frame on large documents: a record move that loads the other record's
// 1 MB RTF into the frame, and one caret move's refresh of the commands on a 100-page text.
#include <benchmark/benchmark.h>

#include <QString>
#include <QTextDocument>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nDBRichEdit_U.h"
#include "frames/nFraCtrlDBRichEdit_U.h"
#include "platform/db/DataSource.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/Forms.h"

namespace {

// Paragraphs of about 80 characters with a bold and an italic run each, up to Bytes of RTF.
QString Rtf(qsizetype Bytes, const char* Palavra) {
    QString T = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 ");
    const QString Paragrafo = QStringLiteral("Texto do %1 com {\\b negrito} e {\\i it\\'e1lico}, "
                                             "mais um pouco de texto comum para a linha.\\par\r\n")
                                  .arg(QLatin1String(Palavra));
    T.reserve(Bytes + Paragrafo.size());
    while (T.size() + Paragrafo.size() < Bytes) {
        T += Paragrafo;
    }
    T += u'}';
    return T;
}

struct TQuadro {
    std::unique_ptr<TForm> Form;
    TnClientDataSetMem* Dados = nullptr;
    TnFraCtrlDBRichEdit* Fra = nullptr;

    TQuadro(const QString& Um, const QString& Dois) {
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 800, 600);
        Dados = new TnClientDataSetMem(Form.get());
        auto* Fonte = new TDataSource(Form.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftMemo);
        Dados->CreateDataSet();
        Dados->AppendRecord({Um});
        Dados->AppendRecord({Dois});
        Dados->First();
        Fra = new TnFraCtrlDBRichEdit(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetBounds(0, 0, 780, 560);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("TEXTO"));
        Form->SetVisible(true);
    }
};

void BM_RichTextCarregar1MB(benchmark::State& State) {
    TQuadro Q(Rtf(1024 * 1024, "um"), Rtf(1024 * 1024, "dois"));
    bool Primeiro = true;
    for (auto _ : State) {
        if (Primeiro) {
            Q.Dados->Next();
        } else {
            Q.Dados->First();
        }
        Primeiro = !Primeiro;
        benchmark::DoNotOptimize(Q.Fra->JvDBRichEdit->Text().size());
    }
    State.SetBytesProcessed(State.iterations() * 1024 * 1024);
}
BENCHMARK(BM_RichTextCarregar1MB)->Unit(benchmark::kMillisecond);

// The engine's part: the same text read into a document of its own, not shown.
void BM_RtfLer1MB(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QByteArray Texto = Rtf(1024 * 1024, "um").toLatin1();
    for (auto _ : State) {
        QTextDocument Doc;
        rtl::RtfToDocument(Texto, Doc);
        benchmark::DoNotOptimize(Doc.characterCount());
    }
}
BENCHMARK(BM_RtfLer1MB)->Unit(benchmark::kMillisecond);

void BM_RichTextMoverCursor(benchmark::State& State) {
    // About 100 pages: 5,000 paragraphs of one line.
    TQuadro Q(Rtf(5000 * 110, "um"), QString());
    TnDBRichEdit* E = Q.Fra->JvDBRichEdit;
    const Integer Fim = static_cast<Integer>(E->Text().size()) - 10;
    Integer Pos = 5;
    for (auto _ : State) {
        // Into a bold word, then an italic one, far apart: each a refresh of every command.
        Pos = Pos == 5 ? Fim : 5;
        E->SetSelStart(Pos);
        benchmark::DoNotOptimize(Q.Fra->BoldBtn->Down());
    }
}
BENCHMARK(BM_RichTextMoverCursor)->Unit(benchmark::kMicrosecond);

}  // namespace
