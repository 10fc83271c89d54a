// The record form's tools: the field locator (Ctrl+L) over a scroll-box form of 500 fields,
// searching a label found only in the last field; and "Carregar com filtro..." loading 100,000
// rows of an embedded Firebird file, against the module's own FetchRegistros of the same filter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "core/nUtil/Ganchos.h"
#include "bench/support/BenchModulo.h"
#include "bench/support/RecordFormBench.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmDlgFiltro_U.h"
#include "frames/nFraControle_U.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Menus.h"
#include "ui/nButton_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using tarnexbench::TAcaoCompleta;

// A module whose client dataset lives in memory.
class TdmBenchCampos : public TnDMClientDataSet {
    // Adds nothing to its base but a class of its own; the benchmark puts the fields and the row
    // into its data set.
    TARNEX_CLASS(TdmBenchCampos, TnDMClientDataSet)
public:
    TdmBenchCampos() : TnDMClientDataSet(nullptr) {}
};
TARNEX_IMPLEMENT_CLASS(TdmBenchCampos) {}

// Each round puts the focus on the first field and runs the locate action, then checks that the
// focus reached the last one. Only the action itself is timed.
void BM_LocalizarCampo500(benchmark::State& State) {
    tarnexbench::IniciarFormularios();
    TAcaoCompleta Acao;
    TdmBenchCampos DM;
    TnClientDataSet& Dados = *DM.nClientDataSet;
    for (int I = 0; I < 500; ++I) {
        auto* F = new TnStringField(&Dados);
        F->SetFieldName(QStringLiteral("CAMPO%1").arg(I));
        F->SetSize(20);
        // The text typed below is "ultimo", without accent or capital, so the match depends on the
        // locator ignoring both. No "Descrição" label contains it.
        F->SetDisplayLabel(I == 499 ? QStringLiteral("Último endereço") : QStringLiteral("Descrição %1").arg(I));
        F->SetDataSet(&Dados);
    }
    Dados.CreateDataSet();
    Dados.AppendRecord({QStringLiteral("a")});
    auto Form = std::make_unique<TnFrmCadScrollBox>(nullptr, &Acao.Acao);
    Form->AfterConstruction();
    Form->SetBounds(0, 0, 800, 600);
    Form->SetClientDataSet(&Dados);
    Form->Configurar();
    // The form must be visible and its window active, or no control in it can take the keyboard
    // focus that is checked below.
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    QApplication::processEvents();
    auto* Ultimo = dynamic_cast<TnFraControle*>(
        nGanchosFrame::AcharControleCampo(Form->nScrollBox, QStringLiteral("CAMPO499"), nullptr));
    auto* Primeiro = dynamic_cast<TnFraControle*>(
        nGanchosFrame::AcharControleCampo(Form->nScrollBox, QStringLiteral("CAMPO0"), nullptr));
    const bool Certo = Ultimo != nullptr && Primeiro != nullptr;
    // The box is answered without being shown (the answer hook types the text), so the figure
    // is the locator's and not the window system's.
    nUtil::RespostaDialogoModal.Definir([](TCustomForm* AForm, bool& AMostrar) -> Integer {
        // With AMostrar false the box is not shown. The hook fills its edtValor by property name
        // and returns mrOk as the modal result, as if the user had confirmed.
        AMostrar = false;
        rtl::SetPropValue(AForm->FindComponent(QStringLiteral("edtValor")), QStringLiteral("Text"),
                          QStringLiteral("ultimo"));
        return mrOk;
    });
    // Activation arrives through events, so it is tried up to three times. Without an active
    // window focusWidget would not be the field's control and the rounds would not count.
    for (int Vez = 0; Vez < 3 && QApplication::activeWindow() != Form->Widget(); ++Vez) {
        QApplication::setActiveWindow(Form->Widget());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    Integer Focos = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Brings the focus back from the last field, so that every round has to move it. The
        // events this causes are handled before the timing resumes.
        Primeiro->Control()->SetFocus();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        State.ResumeTiming();
        Form->actLocalizarCampo()->Execute();
        State.PauseTiming();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        // The focus events are drained first, so this sees where the focus settled. Focos must
        // equal the number of rounds, which a single miss prevents.
        Focos += QApplication::focusWidget() == Ultimo->Control()->Widget() ? 1 : 0;
        State.ResumeTiming();
    }
    // The hook is global: left in place, it would also be asked about modal dialogs opened by
    // later benchmarks.
    nUtil::RespostaDialogoModal.Limpar();
    // LocateDefault must hold the searched text in capitals, which shows that the typed value went
    // through the locator.
    if (!Certo || Focos != static_cast<Integer>(State.iterations()) || Form->LocateDefault() != QLatin1String("ULTIMO")) {
        State.SkipWithError("the locator did not focus the last field");
    }
    Form.reset();
}
BENCHMARK(BM_LocalizarCampo500)->Unit(benchmark::kMillisecond);

// CLIENTE on demand; the filter of its last fetch kept.
class TdmBenchDemanda : public TnDMClientDataSet {
    // Used by both load benchmarks: the form's menu item reaches FetchRegistros through the
    // module, and the second benchmark calls it directly with the filter recorded here.
    TARNEX_CLASS(TdmBenchDemanda, TnDMClientDataSet)
public:
    TdmBenchDemanda() : TnDMClientDataSet(nullptr) {
        nSQLDataSet->SetCommandText(QStringLiteral("select CODIGO, NOME, ATIVO from CLIENTE"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                        const QString& _AMasterFields, const QString& _AIndexFieldNames, const QString& _AAliasMaster,
                        const QString& _AAlias, Integer _AFirst, Integer _ASkip) override {
        // Recorded before the call, then every argument is passed on unchanged, so the fetch is
        // the base class's own.
        UltimoFiltro = _AFiltro;
        TnDMClientDataSet::FetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                          _AAliasMaster, _AAlias, _AFirst, _ASkip);
    }
    // Empty until a fetch with a filter has run; BM_FetchRegistrosMesmoFiltro100000 relies on that
    // to know whether it must load once first.
    QString UltimoFiltro;
};
TARNEX_IMPLEMENT_CLASS(TdmBenchDemanda) {}

// The file, the connection module on demand, the module and its record form, made once.
struct TCarga {
    // The table is made and filled before any module connects, and the demand setting is given to
    // connection and module before the data set is opened.
    TCarga() {
        tarnexbench::IniciarFormularios();
        const QString Caminho = benchdb::FirebirdPath("ferramentas.fdb");
        auto Db = benchdb::FirebirdDatabase(Caminho);
        Db->ExecuteDirect(QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                                         "ATIVO smallint)"),
                          nullptr);
        // A server-side block inserts the 100,000 rows in one statement, with CODIGO from 1 to
        // 100000 and ATIVO alternating between 1 and 0.
        Db->ExecuteDirect(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 100000) do begin "
                                         "insert into CLIENTE values (:i, 'Cliente ' || :i, mod(:i, 2)); i = i + 1; "
                                         "end end"),
                          nullptr);
        // Afterwards ATIVO is 1 in every row, so the filter ATIVO = 1 selects all 100,000, the
        // count both benchmarks check.
        Db->ExecuteDirect(QStringLiteral("update CLIENTE set ATIVO = 1"), nullptr);
        // Gives up this handle before the connection module is set up on the same file.
        Db.reset();
        Conexao = benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Caminho), Consultas);
        Conexao->PerfCadNaoTrazNada = nmfDemanda;
        DM = std::make_unique<TdmBenchDemanda>();
        DM->SetName(QStringLiteral("dmBenchDemanda"));
        DM->SetPerfCadNaoTrazNadaManual(nmfDemanda);
        DM->nClientDataSetOpen();
        Form = std::make_unique<TnFrmCadastro>(nullptr, &Acao.Acao);
        Form->AfterConstruction();
        Form->SetClientDataSet(DM->nClientDataSet);
        Form->Configurar();
    }
    // The filter dialog answered with ATIVO = 1.
    void Filtrar() {
        // Only queues the answer; the function runs when the dialog opens. It must therefore be
        // called once before each click on the menu item.
        Script.ExpectModal().Do([](TModalWindow& W) {
            auto* Dlg = dynamic_cast<TnFrmDlgFiltro*>(&W);
            for (TControl* C : nGanchosFrame::FramesDe(Dlg->nScrollBox)) {
                auto* F = dynamic_cast<TnFraControle*>(C);
                if (F != nullptr && F->Field() != nullptr) {
                    // Every other field is cleared, so that ATIVO is the only condition whatever
                    // the dialog showed before.
                    F->SetText(F->Field()->FieldName() == QLatin1String("ATIVO") ? QStringLiteral("1") : QString());
                }
            }
            Dlg->nBtnOk->Click();
        });
    }
    // Members are destroyed in reverse order: the form before the module it shows and the action
    // it was given, and the module before the connection.
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;
    TAcaoCompleta Acao;
    std::unique_ptr<TdmBenchDemanda> DM;
    std::unique_ptr<TnFrmCadastro> Form;
    TScriptedInteraction Script;
    // Holds a reference to Script, so it must be declared after it and is destroyed before it.
    rtl::TInteractionGuard Guarda{Script};
};

// Built on the first call, by whichever benchmark runs first, and kept until the program ends.
// Loaded rows and the recorded filter therefore carry over from one benchmark to the next.
TCarga& Carga() {
    static TCarga C;
    return C;
}

// Times the whole path of the menu item: the dialog opened and answered, the filter built from its
// fields and the rows loaded.
void BM_CarregarComFiltro100000(benchmark::State& State) {
    TCarga& C = Carga();
    // A round first: the statement prepared, the file's pages read once.
    C.Filtrar();
    C.Form->Carregarcomfiltro1()->Click();
    for (auto _ : State) {
        C.Filtrar();
        C.Form->Carregarcomfiltro1()->Click();
    }
    // The count must be exact, so rows added to those of the round before would show as a failure.
    // Verify returns an empty text when the scripted dialogs went as expected.
    if (C.DM->nClientDataSet->RecordCount() != 100000 || !C.Script.Verify().isEmpty()) {
        State.SkipWithError("the filtered rows were not loaded");
    }
    State.SetItemsProcessed(State.iterations() * 100000);
}
// A fixed count of five rounds replaces the library's own search for a number of iterations.
BENCHMARK(BM_CarregarComFiltro100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FetchRegistrosMesmoFiltro100000(benchmark::State& State) {
    TCarga& C = Carga();
    // When this benchmark runs alone no filter has been recorded yet, so one load through the
    // dialog supplies it.
    if (C.DM->UltimoFiltro.isEmpty()) {
        C.Filtrar();
        C.Form->Carregarcomfiltro1()->Click();
    }
    // A copy, because each FetchRegistros below assigns UltimoFiltro again.
    const QString Filtro = C.DM->UltimoFiltro;
    for (auto _ : State) {
        // Each round starts from no rows, so the final count is that of one fetch. The emptying is
        // part of the time measured.
        TnDataSetHelper::EmptyDataSet(C.DM->nClientDataSet);
        C.DM->FetchRegistros(Filtro, QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
    }
    if (C.DM->nClientDataSet->RecordCount() != 100000) {
        State.SkipWithError("the filtered rows were not fetched");
    }
    State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(BM_FetchRegistrosMesmoFiltro100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
