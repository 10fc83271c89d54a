// Services of parameter sets beyond one screen: the odometer of a split run over 1,000 x 100
// combinations (steps per second), merging the sets of 20 reports of 50 parameters each, and
// looking up a column of the record a link parameter designates in a loaded module.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"

namespace {

// A module whose nClientDataSet holds the keys 1..N of field K (and a name per key).
class TdmBenchChaves : public TnDM {
    TARNEX_CLASS(TdmBenchChaves, TnDM)
public:
    // The field definitions have to be in place before Open, and the table is open when the
    // constructor ends, so the derived constructors can append their rows at once.
    explicit TdmBenchChaves(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        Tabela = new TkbmMemTable(this);
        Tabela->SetName(QStringLiteral("nClientDataSet"));
        Tabela->FieldDefs()->Add(QStringLiteral("E"), ftInteger);
        Tabela->FieldDefs()->Add(QStringLiteral("K"), ftInteger);
        Tabela->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        Tabela->Open();
    }
    // E is 1 in every row and K runs from 1 to N, so K alone tells the rows apart and a lookup by
    // "E;K" with E = 1 finds at most one.
    void Encher(int N) {
        for (int I = 1; I <= N; ++I) {
            Tabela->AppendRecord({1, I, QStringLiteral("Nome %1").arg(I)});
        }
    }
    TkbmMemTable* Tabela = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TdmBenchChaves) {}

// The larger module, with 1,000 keys. It is the first separator of Odometro and also the lookup
// table of LookupNoModulo.
class TdmBA : public TdmBenchChaves {
    TARNEX_CLASS(TdmBA, TdmBenchChaves)
public:
    explicit TdmBA(TComponent* AOwner = nullptr) : TdmBenchChaves(AOwner) { Encher(1000); }
};
TARNEX_IMPLEMENT_CLASS(TdmBA) {}

// The second separator of Odometro: its 100 keys against the 1,000 of TdmBA make 100,000
// combinations.
class TdmBB : public TdmBenchChaves {
    TARNEX_CLASS(TdmBB, TdmBenchChaves)
public:
    explicit TdmBB(TComponent* AOwner = nullptr) : TdmBenchChaves(AOwner) { Encher(100); }
};
TARNEX_IMPLEMENT_CLASS(TdmBB) {}

// Called at the start of each benchmark, in whatever order or selection they run. The static local
// makes the class registration happen once per process.
void Preparar() {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    // The comma operator drops the result of RegisterClasses and yields true, which gives the
    // static something to be initialised with.
    static const bool Registrado =
        (RegisterClasses({TdmBA::StaticClass(), TdmBB::StaticClass()}), true);
    (void)Registrado;
}

// Adds a link parameter whose values to split by come from field K of the module. Modulo is the
// class name without its leading T: "dmBA" for TdmBA.
void Separador(TnpqPowerParam& Set, const QString& Alias, const QString& Modulo) {
    TnpqParamDef Def;
    Def.Alias = Alias;
    Def.Caption = Alias;
    Def.ParType = npqptUser;
    Def.CtrlType = ntcLink;
    Def.Consult = Modulo;
    Def.ConsultFields = QStringLiteral("K");
    Def.TipoSeparar = npqtsNormal;
    Set.AddParam(Def);
}

void Odometro(benchmark::State& State) {
    Preparar();
    TnpqPowerParam Set;
    Set.SetSeparadoresUsar(true);
    Separador(Set, QStringLiteral("pA"), QStringLiteral("dmBA"));
    Separador(Set, QStringLiteral("pB"), QStringLiteral("dmBB"));
    // Prepares the split from the two separators once, ahead of the timing, so the loop measures
    // stepping alone.
    if (!Set.MontarSeparadores()) {
        State.SkipWithError("no split");
        return;
    }
    // Adds up over all iterations, so the reported items are steps and not whole passes.
    Int64 Passos = 0;
    for (auto _ : State) {
        // SeparadoresFirst already stands on a combination, so its result counts as a step like
        // those of SeparadoresNext. If it returned false, the pass would have no steps.
        for (bool Mais = Set.SeparadoresFirst(); Mais; Mais = Set.SeparadoresNext()) {
            ++Passos;
        }
    }
    State.SetItemsProcessed(Passos);
}
BENCHMARK(Odometro)->Unit(benchmark::kMillisecond);

void JuntarVinteRelatorios(benchmark::State& State) {
    Preparar();
    // The sources are built once and only handed to the merges as pointers, so they have to
    // outlive the loop.
    std::vector<std::unique_ptr<TnpqPowerParam>> Fontes;
    for (int R = 0; R < 20; ++R) {
        auto P = std::make_unique<TnpqPowerParam>();
        // Gives 25 shared aliases, such as "pComum4", and 25 of the report's own, such as "pR3_7".
        // The 1,000 parameters of the 20 reports thus carry 25 + 20 × 25 = 525 different aliases.
        for (int I = 0; I < 50; ++I) {
            TnpqParamDef Def;
            // Half of them are common to every report.
            Def.Alias = I % 2 == 0 ? QStringLiteral("pComum%1").arg(I) : QStringLiteral("pR%1_%2").arg(R).arg(I);
            Def.Caption = Def.Alias;
            Def.ParType = npqptUser;
            P->Params(P->AddParam(Def))->SetPosition(static_cast<SmallInt>(I));
        }
        Fontes.push_back(std::move(P));
    }
    for (auto _ : State) {
        // A fresh target for each iteration, so no merge finds the aliases of the one before. Its
        // construction and destruction are part of the time.
        TnpqPowerParam Merged;
        // One variable serves the twenty calls of a merge and starts at 0 again for the next.
        Integer Pos = 0;
        for (int R = 0; R < 20; ++R) {
            Merged.JuntarMake(Fontes[static_cast<std::size_t>(R)].get(), Pos, QStringLiteral("Relatório %1").arg(R),
                              QStringLiteral("pR0_1"), QStringLiteral("R%1").arg(R));
        }
        benchmark::DoNotOptimize(Merged.Count());
    }
}
BENCHMARK(JuntarVinteRelatorios)->Unit(benchmark::kMillisecond);

void LookupNoModulo(benchmark::State& State) {
    Preparar();
    // The fields have no owner and live on the stack. They are declared before Model and Set, so
    // they are destroyed after both, and the addresses that OnGetDicionario returns stay valid.
    TnIntegerField Empresa(nullptr);
    Empresa.SetFieldName(QStringLiteral("E"));
    TnIntegerField Chave(nullptr);
    Chave.SetFieldName(QStringLiteral("K"));
    TnFieldDefinicao* Def = Chave.Definicao();
    Def->SetTipoControle(ntcLinkEdit);
    // The two lists correspond by position: E of the parameters to E of the module, K to K.
    Def->SetLinkKeyFields(QStringLiteral("E;K"));
    Def->SetLinkLookupKeyFields(QStringLiteral("E;K"));
    Def->SetLinkLookupDataSetNome(QStringLiteral("dmBA"));
    TnpqModel Model;
    // Links a parameter to its field by alias, and so pK to the lookup definition set on Chave.
    // Other aliases get null.
    Model.OnGetDicionario = [&](TObject*, TObject* P) -> TField* {
        const QString Alias = static_cast<TnpqParamItem*>(P)->Alias();
        return Alias == u"pE" ? &Empresa : Alias == u"pK" ? &Chave : nullptr;
    };
    TnpqPowerParam Set;
    Set.SetDataModel(&Model);
    Set.SetCaption(QStringLiteral("Bench"));
    for (const char* Alias : {"pE", "pK"}) {
        TnpqParamDef D;
        D.Alias = QLatin1String(Alias);
        D.ParType = npqptUser;
        // pE keeps this value, which is the E of every row in the module. pK only starts with it
        // and is changed in the loop.
        D.Value = QStringLiteral("1");
        Set.AddParam(D);
    }
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Panel = new TScrollBox(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(0, 0, 600, 400);
    // The controls have to exist before the loop, where SetControlValue writes the key into the
    // one of pK.
    Set.SetControl(Panel);
    Set.DisplayParamsMake(Panel);
    Int64 Vezes = 0;
    for (auto _ : State) {
        // Runs through the keys 1 to 1000, all present in TdmBA, then starts over: Vezes = 999
        // gives 1000 and Vezes = 1000 gives 1. Each lookup has another key than the one before.
        Set.SetControlValue(QStringLiteral("pK"), QString::number(1 + Vezes % 1000));
        benchmark::DoNotOptimize(Set.EdFindValueDataSetLookup(QStringLiteral("pK"), QStringLiteral("NOME")));
        ++Vezes;
    }
    State.SetItemsProcessed(Vezes);
}
// With the iterations fixed at 10,000, each of the 1,000 keys is looked up ten times in a run.
BENCHMARK(LookupNoModulo)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
