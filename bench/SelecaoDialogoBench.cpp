// The selection dialog on the offscreen platform: a selection of 20 items (integers, texts and
// dates from the field dictionary) asked for, shown and cancelled, so each run builds the dialog,
// its 20 frames and their layout, shows it and frees it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace {

// Shows each modal window offscreen and closes it with Cancel.
class TMostraECancela : public THeadlessInteraction {
protected:
    TModalResult DoShowModal(TModalWindow& Window) override {
        Window.BeginModal();
        Window.SetModalResult(mrCancel);
        const TModalResult R = Window.ModalResult();
        Window.EndModal();
        return R;
    }
};

struct TSelecao20 {
    TkbmMemTable Modelos;
    std::unique_ptr<TnDMConexao> Conexao;
    std::unique_ptr<TnDMSelecao> Sel;
    TMostraECancela Interacao;
    std::unique_ptr<rtl::TInteractionGuard> Guarda;

    TSelecao20() {
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        rtl::SetInteractionLog([](const QString&) {});
        Guarda = std::make_unique<rtl::TInteractionGuard>(Interacao);
        Conexao = std::make_unique<TnDMConexao>();
        nDMConexao_U::nDMConexao = Conexao.get();
        Sel = std::make_unique<TnDMSelecao>();
        for (int I = 0; I < 20; ++I) {
            const QString Nome = QStringLiteral("Item%1").arg(I);
            TField* F = nullptr;
            QVariant Valor;
            if (I % 3 == 0) {
                F = new TnIntegerField(&Modelos);
                Valor = I;
            } else if (I % 3 == 1) {
                F = new TnStringField(&Modelos);
                F->SetSize(40);
                Valor = QStringLiteral("Valor %1").arg(I);
            } else {
                F = new TnDateField(&Modelos);
                Valor = rtl::VarFromDateTime(rtl::EncodeDate(2024, 3, static_cast<Word>(I)));
            }
            F->SetFieldName(Nome);
            F->SetDisplayLabel(QStringLiteral("Item de seleção %1").arg(I));
            F->SetDataSet(&Modelos);
            Sel->CriarParam(Nome, Valor);
        }
        nUtilDicionario::FieldsClassInfo()->RegistrarFields(&Modelos);
    }
    ~TSelecao20() {
        Sel.reset();
        nDMConexao_U::nDMConexao = nullptr;
        Conexao.reset();
        nUtilDicionario::FieldsClassInfo()->Clear();
    }
};

void ConstruirDialogo20(benchmark::State& State) {
    TSelecao20 Selecao;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Selecao.Sel->ShowSelecionar(QStringLiteral("Item0;Item1")));
    }
}
BENCHMARK(ConstruirDialogo20)->Unit(benchmark::kMillisecond);

}  // namespace
