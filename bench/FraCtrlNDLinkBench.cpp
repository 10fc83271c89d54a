// The unbound link frames on a code their lookup dataset already holds (no statement): the
// description of a link edit frame set to a code, and the check of a dialog's confirmation,
// with company and code keys among 1,000 rows.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"
#include "ui/nMaskEdit_U.h"

namespace {

constexpr int NClientes = 1000;

// The application and the libraries first: the form needs them.
struct TInicio {
    TInicio() {
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
};

struct TDialogo : TInicio {
    TComponent Dono;
    TForm Form{nullptr};
    TnClientDataSet* Clientes = nullptr;
    TnFraCtrlNDLinkEdit* Fra = nullptr;

    TDialogo() {
        Clientes = new TnClientDataSet(&Dono);
        Clientes->FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
        Clientes->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Clientes->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
        Clientes->CreateDataSet();
        for (int I = 1; I <= NClientes; ++I) {
            Clientes->AppendRecord({1, I, QStringLiteral("Cliente %1").arg(I)});
        }
        auto* Empresa = new TnFraCtrlNDEdit(&Form);
        Empresa->SetParent(&Form);
        Empresa->CriarField(ftInteger)->SetFieldName(QStringLiteral("CODEMP"));
        Empresa->Configurar();
        Empresa->SetText(QStringLiteral("1"));
        Fra = new TnFraCtrlNDLinkEdit(&Form);
        Fra->SetParent(&Form);
        Fra->CriarField(ftInteger)->SetFieldName(QStringLiteral("CODIGO"));
        TnFieldDefinicao* D = Fra->FieldDefinicaoValido();
        D->SetLinkKeyFields(QStringLiteral("CODEMP;CODIGO"));
        D->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
        D->SetLinkLookupResultField(QStringLiteral("NOME"));
        Fra->Configurar();
        Fra->SetClientDataSet(Clientes);
        // The check asks for a lookup field; its result field names the description.
        auto* Lookup = new TStringField(&Dono);
        Lookup->SetFieldName(QStringLiteral("NOMECLI"));
        Lookup->SetLookupResultField(QStringLiteral("NOME"));
        Fra->SetFieldLookup(Lookup);
    }
};

void BM_DescricaoCodigoCarregado(benchmark::State& State) {
    TDialogo Dlg;
    for (auto _ : State) {
        Dlg.Fra->SetText(QStringLiteral("737"));
    }
    if (Dlg.Fra->nMaskEditLookup->Text() != QStringLiteral("Cliente 737")) {
        State.SkipWithError("the description was not found");
    }
}
BENCHMARK(BM_DescricaoCodigoCarregado)->Unit(benchmark::kMicrosecond);

void BM_CheckLinkCodigoCarregado(benchmark::State& State) {
    TDialogo Dlg;
    Dlg.Fra->SetText(QStringLiteral("737"));
    for (auto _ : State) {
        Dlg.Fra->CheckLink();
    }
}
BENCHMARK(BM_CheckLinkCodigoCarregado)->Unit(benchmark::kMicrosecond);

}  // namespace
