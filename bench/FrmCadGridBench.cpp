// The grid record form offscreen over in-memory client datasets: a link column's exit finding its
// code among 100,000 rows of the linked module (ordered by its key: the key index, no server),
// and Configurar of a grid of 50 columns.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/RecordFormBench.h"
#include "core/nOperacoesClasse.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nUtilForm.h"
#include "ui/nDBGrid_U.h"

namespace {

using tarnexbench::TAcaoCompleta;

// D is passed as the field's owner, so nothing here deletes it. The name is set before the field
// is attached to the data set.
TnIntegerField* Inteiro(TDataSet& D, const char* Nome) {
    auto* F = new TnIntegerField(&D);
    F->SetFieldName(QLatin1String(Nome));
    F->SetDataSet(&D);
    return F;
}

// The linked module: CLIENTE's 100,000 rows in memory (CODEMP 1, CODIGO 1..100000).
class TdmBenchCliente : public TnDMClientDataSet {
    TARNEX_CLASS(TdmBenchCliente, TnDMClientDataSet)
public:
    // The order counts: the fields must exist before CreateDataSet builds the structure from them,
    // and the controls stay disabled during the appends. MergeChangeLog then turns the 100,000
    // inserts into plain loaded rows instead of pending changes. The index comes last, so it is
    // set over the full set of rows.
    explicit TdmBenchCliente(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
        Inteiro(*nClientDataSet, "CODEMP");
        Inteiro(*nClientDataSet, "CODIGO");
        nClientDataSet->CreateDataSet();
        nClientDataSet->DisableControls();
        for (int I = 1; I <= 100000; ++I) {
            nClientDataSet->AppendRecord({1, I});
        }
        nClientDataSet->MergeChangeLog();
        nClientDataSet->EnableControls();
        // Ordered by its key, as a browse module of codes is.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODEMP;CODIGO"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmBenchCliente) {}
TARNEX_CLASS_OPERATIONS(TdmBenchCliente)

std::unique_ptr<TnFrmCadGrid> NovoForm(TnClientDataSet& Dados, TnAction& Acao) {
    // make_unique runs only the constructor, so AfterConstruction is called by hand. Configurar is
    // left to the caller, which may want it inside the timing.
    auto Form = std::make_unique<TnFrmCadGrid>(nullptr, &Acao);
    Form->AfterConstruction();
    Form->SetBounds(0, 0, 1200, 600);
    Form->SetClientDataSet(&Dados);
    return Form;
}

// Types a new code into the link column each round and calls the column's exit handler directly.
// The linked module is not constructed here: its class is registered, and the field's definition
// names it as the class name without the leading T.
void BM_SaidaLink100000Linhas(benchmark::State& State) {
    tarnexbench::IniciarFormularios();
    nUtilForm::RegistrarClasse(TdmBenchCliente::StaticClass());
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    Inteiro(Dados, "CODEMP");
    Inteiro(Dados, "NUMERO");
    TnIntegerField* Codcli = Inteiro(Dados, "CODCLI");
    TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(Codcli);
    D->SetTipoControle(ntcLink);
    // The two lists pair up by position: CODEMP with CODEMP, and CODCLI here with CODIGO in the
    // linked module.
    D->SetLinkKeyFields(QStringLiteral("CODEMP;CODCLI"));
    D->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
    D->SetLinkLookupDataSetNome(QStringLiteral("dmBenchCliente"));
    Dados.CreateDataSet();
    // CODEMP is 1, the company of every linked row, so any CODCLI from 1 to 100000 has a match.
    Dados.AppendRecord({1, 1, 1});
    std::unique_ptr<TnFrmCadGrid> Form = NovoForm(Dados, Acao.Acao);
    Form->Configurar();
    // Stays -1 when no column shows CODCLI; Certo then starts false and the run ends in an error.
    Integer Coluna = -1;
    for (Integer I = 0; I < Form->nDBGrid->Columns()->Count(); ++I) {
        if (Form->nDBGrid->Columns()->Items(I)->Field() == Codcli) {
            Coluna = I;
        }
    }
    Form->nDBGrid->SetSelectedIndex(Coluna);
    Dados.Edit();
    Integer Chave = 1;
    bool Certo = Coluna >= 0;
    for (auto _ : State) {
        // Scatters the keys over 1..100000 instead of walking them in order: 1 gives 7920, which
        // gives 18481. The largest product, 100000 * 7919 = 791,900,000, still fits in 32 bits.
        Chave = (Chave * 7919) % 100000 + 1;
        Codcli->SetAsInteger(Chave);
        Form->nDBGridColExit(Form->nDBGrid);
        Certo = Certo && Codcli->AsInteger() == Chave;
    }
    // The field keeping its value does not prove a search, so the module's own current row must
    // also stand on the last code.
    auto* M = dynamic_cast<TnDMClientDataSet*>(nUtilForm::AcharDM(QStringLiteral("dmBenchCliente")));
    Certo = Certo && M != nullptr && M->nClientDataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger() == Chave;
    if (!Certo) {
        State.SkipWithError("the link exit did not find the typed code");
    }
    // The pending edit is dropped and the form destroyed before the module it linked to is
    // released.
    Dados.Cancel();
    Form.reset();
    if (TnDM* Modulo = M; Modulo != nullptr) {
        nUtilForm::LiberarDM(Modulo);
    }
}
BENCHMARK(BM_SaidaLink100000Linhas)->Unit(benchmark::kMicrosecond);

void BM_Configurar50Colunas(benchmark::State& State) {
    tarnexbench::IniciarFormularios();
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    Inteiro(Dados, "CODIGO");
    // Starts at 1 because CODIGO is already the first field: 1 + 49 = 50.
    for (int I = 1; I < 50; ++I) {
        auto* F = new TnStringField(&Dados);
        F->SetFieldName(QStringLiteral("CAMPO%1").arg(I));
        F->SetSize(20);
        F->SetDataSet(&Dados);
    }
    Dados.CreateDataSet();
    Dados.AppendRecord({1});
    Integer Colunas = 0;
    for (auto _ : State) {
        // Each round needs a form not yet configured, so building and destroying it stay outside
        // the timing.
        State.PauseTiming();
        std::unique_ptr<TnFrmCadGrid> Form = NovoForm(Dados, Acao.Acao);
        State.ResumeTiming();
        Form->Configurar();
        Colunas = Form->nDBGrid->Columns()->Count();
        State.PauseTiming();
        Form.reset();
        State.ResumeTiming();
    }
    if (Colunas != 50) {
        State.SkipWithError("not one column per field");
    }
}
BENCHMARK(BM_Configurar50Colunas)->Unit(benchmark::kMillisecond);

}  // namespace
