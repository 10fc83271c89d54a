// The table data module without a database: a module made and freed without opening it (its
// components, the expression executor, the class's creation steps), and the user's field options
// of a form section applied to 200 fields (the ini read, every definition set, forced), and the
// validation of a new row of 200 fields.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include "bench/support/BenchModulo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/Fields.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"

namespace {

class TdmBench : public TnDMClientDataSet {
    TARNEX_CLASS(TdmBench, TnDMClientDataSet)
public:
    using TnDMClientDataSet::TnDMClientDataSet;
    QString ChavePrimaria() const override { return QStringLiteral("C0"); }
};
TARNEX_IMPLEMENT_CLASS(TdmBench) {}

void Iniciar() {
    static const bool Feito = [] {
        benchdb::IniciarDadosSemLogs();
        return true;
    }();
    (void)Feito;
}

void BM_CriarELiberarModulo(benchmark::State& State) {
    Iniciar();
    for (auto _ : State) {
        auto* DM = new TdmBench;
        DM->AfterConstruction();
        benchmark::DoNotOptimize(DM->nClientDataSet);
        delete DM;
    }
}
BENCHMARK(BM_CriarELiberarModulo)->Unit(benchmark::kMicrosecond);

void BM_ConfigurarOpcoesUsuario200Campos(benchmark::State& State) {
    Iniciar();
    TdmBench DM;
    DM.SetName(QStringLiteral("dmBench"));
    QString Copiar, Tab;
    for (int I = 0; I < 200; ++I) {
        DM.nClientDataSet->FieldDefs()->Add(QStringLiteral("C%1").arg(I), ftInteger);
        if (I % 3 == 0)
            Copiar += QStringLiteral("C%1;").arg(I);
        if (I % 5 == 0)
            Tab += QStringLiteral("C%1;").arg(I);
    }
    DM.nClientDataSet->CreateDataSet();
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        QFile F(Ini->FileName());
        if (!F.open(QIODevice::WriteOnly)) {
            State.SkipWithError("ini not written");
            return;
        }
        F.write("[frmdmBench]\nCopiarValor=" + Copiar.toLatin1() + "\nTabStop=" + Tab.toLatin1() + "\n");
    }
    for (auto _ : State) {
        DM.ConfigurarOpcoesUsuario(true);
    }
    if (!nClientDataSet_U::DefinicaoDe(DM.nClientDataSet->FieldByName(QStringLiteral("C3")))->CopiarValor())
        State.SkipWithError("the options were not applied");
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_ConfigurarOpcoesUsuario200Campos)->Unit(benchmark::kMicrosecond);

// ValidarDado of a new row of 200 fields: texts (required, upper case, valid characters),
// decimals rounded to 2 places, dates and value lists, none of them failing.
void BM_ValidarDado200Campos(benchmark::State& State) {
    Iniciar();
    TdmBench DM;
    DM.SetName(QStringLiteral("dmValidar"));
    const TFieldType Tipos[] = {ftString, ftFloat, ftDate, ftString};
    for (int I = 0; I < 200; ++I) {
        DM.nClientDataSet->FieldDefs()->Add(QStringLiteral("C%1").arg(I), Tipos[I % 4], Tipos[I % 4] == ftString ? 20 : 0);
    }
    DM.nClientDataSet->CreateDataSet();
    DM.nClientDataSet->Insert();
    for (int I = 0; I < 200; ++I) {
        TField* F = DM.nClientDataSet->Fields()->Fields(I);
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        switch (I % 4) {
            case 0:
                F->SetRequired(true);
                F->SetValidChars(nUtil::ConjuntoCaracteres(QStringLiteral("ABCDEFGHIJ0123456789 ")));
                if (Def != nullptr) Def->SetCharCase(ecUpperCase);
                F->SetAsString(QStringLiteral("ABC %1").arg(I));
                break;
            case 1:
                if (Def != nullptr) Def->SetDadoPrecisao(2);
                F->SetAsFloat(I + 0.125);
                break;
            case 2: F->SetAsDateTime(rtl::EncodeDate(2024, 5, 1)); break;
            default:
                if (Def != nullptr) {
                    Def->SetTipoControle(ntcComboBox);
                    Def->NomesValores()->SetText(QStringLiteral("Ativo=A\r\nInativo=I"));
                }
                F->SetAsString(QStringLiteral("I"));
                break;
        }
    }
    for (auto _ : State) {
        DM.ValidarDado();
    }
    // 1.125 rounded to 2 places: the definitions took part.
    if (DM.nClientDataSet->Fields()->Fields(1)->AsFloat() != 1.13)
        State.SkipWithError("the row was not validated");
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_ValidarDado200Campos)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
