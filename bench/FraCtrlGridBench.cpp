// The grid, image and history frames' heavy paths, one core: a 10,000-row data packet loaded into
// a grid frame (its text written back in), a 10,000-row table turned into its JSON array, and a
// 12-megapixel JPEG file reduced to 800 x 600 in place. Targets: 1 s, 500 ms and 1 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlNDGrid_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nJSONDatasetLoader_U.h"
#include "frames/nUtilImagem.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Forms.h"

namespace {

constexpr int Linhas = 10000;

void Iniciar() {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nFrames::Inicializar();
}

TnFraCtrlNDGrid* NovaGrade(TForm* Form) {
    auto* Fra = new TnFraCtrlNDGrid(Form);
    Fra->SetParent(Form);
    TField* F = Fra->CriarField(ftMemo);
    F->SetDisplayLabel(QStringLiteral("Itens"));
    dynamic_cast<ICampoDefinido*>(F)->Definicao()->NomesValores()->SetText(
        QStringLiteral("CODIGO[DataType=ftInteger]\nNOME[DataType=ftString,Size=60]\nVALOR[DataType=ftFloat]\n"
                       "DATA[DataType=ftDate]"));
    Fra->Configurar();
    return Fra;
}

// The frame's table with Linhas rows.
void Preencher(TnClientDataSet* Cds) {
    Cds->DisableControls();
    for (int I = 0; I < Linhas; ++I) {
        Cds->Append();
        Cds->Fields()->Fields(0)->SetAsInteger(I);
        Cds->Fields()->Fields(1)->SetAsString(QStringLiteral("Item número %1 da lista").arg(I));
        Cds->Fields()->Fields(2)->SetAsFloat(I * 1.25);
        Cds->Fields()->Fields(3)->SetAsDateTime(rtl::EncodeDate(2024, 1 + I % 12, 1 + I % 28));
        Cds->Post();
    }
    Cds->EnableControls();
}

void BM_PacoteNaGrade(benchmark::State& State) {
    Iniciar();
    TForm Form;
    Form.SetBounds(0, 0, 900, 400);
    TnFraCtrlNDGrid* Origem = NovaGrade(&Form);
    Preencher(Origem->Grade().nCds);
    const QString Pacote = Origem->Text();
    TnFraCtrlNDGrid* Fra = NovaGrade(&Form);
    Integer Lidas = 0;
    for (auto _ : State) {
        Fra->SetText(Pacote);
        Lidas = Fra->Grade().nCds->RecordCount();
        benchmark::DoNotOptimize(Fra->Text().size());
    }
    if (Lidas != Linhas) {
        State.SkipWithError("not every row was loaded");
    }
    State.counters["bytes_pacote"] = static_cast<double>(Pacote.size());
    State.SetItemsProcessed(State.iterations() * Linhas);
}
BENCHMARK(BM_PacoteNaGrade)->Unit(benchmark::kMillisecond);

void BM_DatasetToJSONArray(benchmark::State& State) {
    Iniciar();
    TForm Form;
    TnFraCtrlNDGrid* Fra = NovaGrade(&Form);
    Preencher(Fra->Grade().nCds);
    qsizetype Tamanho = 0;
    for (auto _ : State) {
        Tamanho = TnJSONDatasetLoader::DatasetToJSONArray(Fra->Grade().nCds).size();
        benchmark::DoNotOptimize(Tamanho);
    }
    State.counters["bytes_json"] = static_cast<double>(Tamanho);
    State.SetItemsProcessed(State.iterations() * Linhas);
}
BENCHMARK(BM_DatasetToJSONArray)->Unit(benchmark::kMillisecond);

void BM_ReduzirJPEG12MP(benchmark::State& State) {
    Iniciar();
    const QString Pasta = qEnvironmentVariable("TMPDIR", QDir::tempPath());
    const QString Original = QDir(Pasta).filePath(QStringLiteral("foto12mp.jpg"));
    const QString Copia = QDir(Pasta).filePath(QStringLiteral("foto12mp_copia.jpg"));
    {
        // A photograph's worth of detail: gradients with a fine pattern over them.
        QImage I(4000, 3000, QImage::Format_RGB32);
        for (int Y = 0; Y < I.height(); ++Y) {
            auto* Linha = reinterpret_cast<QRgb*>(I.scanLine(Y));
            for (int X = 0; X < I.width(); ++X) {
                Linha[X] = qRgb((X * 255) / 4000, (Y * 255) / 3000, ((X ^ Y) & 31) * 8);
            }
        }
        if (!I.save(Original, "JPEG", 90)) {
            State.SkipWithError("the 12 MP fixture could not be written");
            return;
        }
    }
    QSize Final;
    for (auto _ : State) {
        State.PauseTiming();
        QFile::remove(Copia);
        QFile::copy(Original, Copia);
        State.ResumeTiming();
        nUtilImagem::ReduzirJPEG(Copia, 800);
        State.PauseTiming();
        Final = QImage(Copia).size();
        State.ResumeTiming();
    }
    if (Final != QSize(800, 600)) {
        State.SkipWithError("the picture was not reduced to 800 x 600");
    }
    QFile::remove(Copia);
    QFile::remove(Original);
}
BENCHMARK(BM_ReduzirJPEG12MP)->Unit(benchmark::kMillisecond);

}  // namespace
