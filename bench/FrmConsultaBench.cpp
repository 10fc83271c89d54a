// The consultation form on large lists, offscreen: the typed conditions filtering 100,000 rows
// through the form's filter handler (accents and case ignored, a lookup field in the order), and
// the text search over 100,000 rows of 20 fields finding its text in the last field of the last
// row.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariantList>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DBClient.h"
#include "ui/nMaskEdit_U.h"

namespace {

// Drives a consultation form over datasets held in memory, calling its handlers directly where a
// user would type. One benchmark sets up the order and a typed condition, then times the filter;
// the other times a text search from the first row. Rows are built before the timed loops, and
// each result goes into a counter, so a run that finds nothing is visible. The initialisation here
// comes first in both, with the application object ahead of the rest because Qt needs it before
// any widget.
void Iniciar() {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nDataModules::Inicializar();
    nForms::Inicializar();
    nFrames::Inicializar();
}

void BM_FiltroParametros(benchmark::State& State) {
    Iniciar();
    // Declared before Dados and so destroyed after it, as the lookup field keeps pointing here.
    TClientDataSet Cidades;
    Cidades.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Cidades.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Cidades.CreateDataSet();
    for (int I = 0; I < 50; ++I) {
        Cidades.AppendRecord(QVariantList{I, QStringLiteral("Cidade São %1").arg(I)});
    }
    TnClientDataSet Dados(nullptr);
    // Names the field before attaching it and hands it back for chaining. The fields have to be
    // attached before CreateDataSet below.
    const auto Campo = [&Dados](TField* F, const char* Nome) {
        F->SetFieldName(QString::fromLatin1(Nome));
        F->SetDataSet(&Dados);
        return F;
    };
    Campo(new TnIntegerField(&Dados), "CODIGO");
    Campo(new TnStringField(&Dados), "NOME")->SetSize(40);
    Campo(new TnIntegerField(&Dados), "CODCID");
    TField* Busca = Campo(new TnStringField(&Dados), "CIDADENOME");
    Busca->SetSize(30);
    // For a row with CODCID 23 the field finds CODIGO 23 in Cidades and shows its NOME, "Cidade
    // São 23".
    Busca->SetFieldKind(fkLookup);
    Busca->SetKeyFields(QStringLiteral("CODCID"));
    Busca->SetLookupDataSet(&Cidades);
    Busca->SetLookupKeyFields(QStringLiteral("CODIGO"));
    Busca->SetLookupResultField(QStringLiteral("NOME"));
    Dados.CreateDataSet();
    Dados.DisableControls();
    for (int I = 0; I < 100000; ++I) {
        // Three values for four fields: the lookup one is derived. I % 50 stays within the city
        // codes 0 to 49, so no lookup misses. Multiples of 7 from 0 to 99995 get "JOÃO", 14286
        // rows in all.
        Dados.AppendRecord(QVariantList{I, QStringLiteral("%1 Ação Conceição %2").arg(I % 7 == 0 ? "JOÃO" : "Maria").arg(I),
                                        I % 50});
    }
    Dados.EnableControls();
    std::unique_ptr<TnFrmConsulta> Form(rtl::CreateForm<TnFrmConsulta>(nullptr));
    Form->SetClientDataSet(&Dados);
    Form->SetarIndice(QStringLiteral("NOME;CIDADENOME"));
    dynamic_cast<InFraComboBox*>(Form->nFraCtrlNDComboBoxMetodo())->SetItemIndex(1);
    dynamic_cast<InFraComboBox*>(Form->nFraCtrlNDComboBoxFiltrar())->SetItemIndex(0);
    auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(Form->FramesParametros().value(0));
    // Lower case and without accents on purpose: only the "JOÃO Ação" rows can match, so "linhas"
    // should read 14286.
    Fra->nMaskEdit->SetText(QStringLiteral("joao acao"));
    Integer Linhas = 0;
    for (auto _ : State) {
        Form->FindOnChangeAtivar(nullptr);
        Linhas = Dados.RecordCount();
        State.PauseTiming();
        // Removed outside the timing, so the next pass filters from the full list again.
        Dados.SetFiltered(false);
        State.ResumeTiming();
    }
    State.counters["linhas"] = Linhas;
    Form.reset();
}
BENCHMARK(BM_FiltroParametros)->Unit(benchmark::kMillisecond);

void BM_PesquisarChave(benchmark::State& State) {
    Iniciar();
    TnClientDataSet Dados(nullptr);
    for (int C = 0; C < 20; ++C) {
        Dados.FieldDefs()->Add(QStringLiteral("C%1").arg(C), ftString, 20);
    }
    Dados.CreateDataSet();
    Dados.DisableControls();
    QVariantList Linha;
    for (int C = 0; C < 20; ++C) {
        Linha << QStringLiteral("valor %1 texto").arg(C);
    }
    for (int I = 0; I < 100000; ++I) {
        // With the match in field 20 of the last row, a search in row order goes through about
        // 2,000,000 values.
        if (I == 99999) {
            Linha[19] = QStringLiteral("Procurado aqui");
        }
        Dados.AppendRecord(Linha);
    }
    Dados.EnableControls();
    std::unique_ptr<TnFrmConsulta> Form(rtl::CreateForm<TnFrmConsulta>(nullptr));
    Form->SetClientDataSet(&Dados);
    bool Achou = false;
    for (auto _ : State) {
        // Without this a later pass could start from where the previous search left the cursor.
        Dados.First();
        Achou = Form->PesquisarChave(QStringLiteral("procurado"));
    }
    State.counters["achou"] = Achou ? 1 : 0;
    Form.reset();
}
BENCHMARK(BM_PesquisarChave)->Unit(benchmark::kMillisecond);

}  // namespace
