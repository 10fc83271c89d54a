// The lookup frames of a record form: the default filter the memo annotation frame builds for
// ten key pairs (the eleventh lookup key is the text), and the detail frame moving its embedded
// record form to a key among 100,000 detail rows (the outer record's key loaded).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtil/Datas.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraFieldDet_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"
#include "ui/nScrollBox_U.h"

namespace {

constexpr int NPares = 10;
constexpr int NDetalhes = 100000;

void Iniciar() {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nDataModules::Inicializar();
    nForms::Inicializar();
    nFrames::Inicializar();
}

TnFieldDefinicao* Def(TField* F) {
    return nClientDataSet_U::DefinicaoDe(F);
}

void BM_FiltroPadraoDezPares(benchmark::State& State) {
    Iniciar();
    TComponent Dono;
    auto* Registro = new TnClientDataSet(&Dono);
    auto* Lookup = new TnClientDataSet(&Dono);
    QString Chaves, ChavesLookup;
    for (int I = 0; I < NPares; ++I) {
        Registro->FieldDefs()->Add(QStringLiteral("K%1").arg(I), I % 2 == 0 ? ftInteger : ftString, I % 2 == 0 ? 0 : 20);
        Lookup->FieldDefs()->Add(QStringLiteral("L%1").arg(I), I % 2 == 0 ? ftInteger : ftString, I % 2 == 0 ? 0 : 20);
        Chaves += QStringLiteral("K%1;").arg(I);
        ChavesLookup += QStringLiteral("L%1;").arg(I);
    }
    Registro->FieldDefs()->Add(QStringLiteral("OBS"), ftString, 200);
    Lookup->FieldDefs()->Add(QStringLiteral("TEXTO"), ftString, 60);
    Registro->CreateDataSet();
    Lookup->CreateDataSet();
    Registro->Append();
    for (int I = 0; I < NPares; ++I) {
        Registro->Fields()->Fields(I)->SetAsString(I % 2 == 0 ? QString::number(I * 7) : QStringLiteral("Chave d'%1").arg(I));
    }
    Registro->Post();
    auto* Fonte = new TDataSource(&Dono);
    Fonte->SetDataSet(Registro);
    TnFieldDefinicao* D = Def(Registro->FieldByName(QStringLiteral("OBS")));
    D->SetLinkKeyFields(Chaves + QStringLiteral("OBS"));
    D->SetLinkLookupKeyFields(ChavesLookup + QStringLiteral("TEXTO"));
    TForm Form(nullptr);
    auto* Fra = new TnFraCtrlDBMemoAnnotation(&Form);
    Fra->SetParent(&Form);
    Fra->SetDataSource(Fonte);
    Fra->SetarField(QStringLiteral("OBS"));
    auto* Consulta = new TnFrmConsulta(&Dono);
    Consulta->AfterConstruction();
    Consulta->SetClientDataSet(Lookup);
    Fra->SetConsulta(Consulta);
    Integer Tamanho = 0;
    for (auto _ : State) {
        const QString F = Fra->FiltroConsulta();
        Tamanho = static_cast<Integer>(F.size());
        benchmark::DoNotOptimize(F);
    }
    State.counters["caracteres"] = Tamanho;
    Fra->SetConsulta(nullptr);
    delete Fra;
}
BENCHMARK(BM_FiltroPadraoDezPares)->Unit(benchmark::kMicrosecond);

// The detail module: its rows made in memory instead of read from a database.
class TdmEnderecoBench : public TnDMClientDataSet {
    TARNEX_CLASS(TdmEnderecoBench, TnDMClientDataSet)
public:
    explicit TdmEnderecoBench(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->Caption = QStringLiteral("Endereços");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEND"); }
    void nClientDataSetOpen() override {
        if (nClientDataSet->Active()) {
            return;
        }
        nClientDataSet->FieldDefs()->Add(QStringLiteral("CODEND"), ftInteger);
        nClientDataSet->FieldDefs()->Add(QStringLiteral("RUA"), ftString, 40);
        nClientDataSet->CreateDataSet();
        nClientDataSet->SetLogChanges(false);
        for (int I = 1; I <= NDetalhes; ++I) {
            nClientDataSet->AppendRecord({I, QStringLiteral("Rua %1").arg(I)});
        }
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODEND"));
    }
};
TARNEX_IMPLEMENT_CLASS(TdmEnderecoBench) {}
TARNEX_CLASS_OPERATIONS(TdmEnderecoBench)

void BM_LocalizarDetalhe(benchmark::State& State) {
    Iniciar();
    // The record form is made by the module without an action.
    nUtil::DefinirModoTeste(true);
    nUtilForm::RegistrarClasse(TdmEnderecoBench::StaticClass());
    if (nUtilForm::AcharClasse(QStringLiteral("TnFrmCadScrollBox")) == nullptr) {
        nUtilForm::RegistrarClasse(TnFrmCadScrollBox::StaticClass());
    }
    TComponent Dono;
    auto* Cliente = new TnClientDataSet(&Dono);
    Cliente->FieldDefs()->Add(QStringLiteral("CODEND"), ftInteger);
    Cliente->CreateDataSet();
    Cliente->AppendRecord({1});
    Def(Cliente->FieldByName(QStringLiteral("CODEND")))->SetLinkLookupCadastro(QStringLiteral("dmEnderecoBench"));
    auto* Fonte = new TDataSource(&Dono);
    Fonte->SetDataSet(Cliente);
    auto Host = std::make_unique<TnFrmCadScrollBox>(nullptr, nullptr);
    Host->AfterConstruction();
    auto* Fra = new TnFraFieldDet(Host.get());
    Fra->SetParent(Host->nScrollBox);
    Fra->SetDataSource(Fonte);
    Fra->SetarField(QStringLiteral("CODEND"));
    TnClientDataSet* Detalhe = Fra->ClientDataSet();
    // Keys spread over the whole table, each one a move.
    Integer Chave = 1;
    for (auto _ : State) {
        Chave = (Chave * 7919 + 13) % NDetalhes + 1;
        Fra->SetText(QString::number(Chave));
    }
    if (Detalhe->FieldByName(QStringLiteral("CODEND"))->AsInteger() != Chave) {
        State.SkipWithError("not on the key");
    }
    State.SetItemsProcessed(State.iterations());
    delete Fra;
    Host.reset();
    nUtil::DefinirModoTeste(false);
}
BENCHMARK(BM_LocalizarDetalhe)->Unit(benchmark::kMicrosecond);

}  // namespace


