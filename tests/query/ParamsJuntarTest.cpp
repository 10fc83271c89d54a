// The parameters of two reports merged on one screen: shared ones once (hint, group, position,
// required), the ones kept apart once per report under its suffix, sort orders never shared,
// long aliases cut, removed matches revived, and the values copied back into each report.
#include <gtest/gtest.h>

#include <QString>

#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"

namespace {

// Builds two report definitions with overlapping parameters, merges them into one set with
// JuntarMake and, in the last test, copies values back with JuntarSave. Merged and Pos carry over
// from one JuntarMake call to the next, so the order of the reports decides the order and the
// grouping of the result. S turns a QString into a std::string, which gtest prints readably when a
// comparison fails.
std::string S(const QString& Text) {
    return Text.toStdString();
}

class Juntar : public ::testing::Test {
protected:
    // pEmpresa is in both reports but required only in Compras, and oStep_1 is a sort order in
    // both. These overlaps, and the invisible pOculto, are what the tests turn on.
    void SetUp() override {
        Vendas.ReportName = "Vendas";
        Compras.ReportName = "Compras";
        Add(Vendas, "pEmpresa", "Empresa", 1);
        Add(Vendas, "pVendedor", "Vendedor", 2);
        Add(Vendas, "oStep_1", "Ordem", 3, npqptOrderBy);
        Add(Compras, "pFornecedor", "Fornecedor", 1);
        Add(Compras, "pEmpresa", "Empresa", 2)->SetRequerid(true);
        Add(Compras, "oStep_1", "Ordem", 3, npqptOrderBy);
        Add(Compras, "pOculto", "Oculto", 4)->SetVisible(false);
    }
    static TnpqParamItem* Add(TnpqPowerQuery& Def, const QString& Alias, const QString& Caption, SmallInt Pos,
                              TnpqParamType Tipo = npqptUser) {
        TnpqParamDef D;
        D.Alias = Alias;
        D.Caption = Caption;
        D.ParType = Tipo;
        // AddParam returns an index, which Params turns into the item, so callers can set further
        // properties on it.
        TnpqParamItem* Item = Def.Params()->Params(Def.Params()->AddParam(D));
        Item->SetPosition(Pos);
        return Item;
    }
    void Merge(const QString& NaoJuntar = QString()) {
        Merged.JuntarMake(Vendas.Params(), Pos, "Relatório de Vendas", NaoJuntar, "");
        Merged.JuntarMake(Compras.Params(), Pos, "Relatório de Compras", NaoJuntar, "");
    }
    // Sorts Merged itself, not a copy. Deleted items stay in the set and in Count, so they have to
    // be skipped here.
    QStringList Live() {
        QStringList L;
        Merged.Ordenar();
        for (Integer I = 0; I < Merged.Count(); ++I) {
            if (!Merged.Params(I)->IsDeleted) {
                L << Merged.Params(I)->Alias();
            }
        }
        return L;
    }

    TnpqPowerQuery Vendas;
    TnpqPowerQuery Compras;
    TnpqPowerParam Merged;
    Integer Pos = 0;
};

TEST_F(Juntar, ASharedParameterIsListedOnceUnderCommonsWithBothReportsInItsHint) {
    Merge();
    EXPECT_EQ(S(Live().join(u',')), "pEmpresa,pVendedor,oStep_1zsepzVendas,pFornecedor,oStep_1zsepzCompras");
    TnpqParamItem* Empresa = Merged.Param("pEmpresa");
    EXPECT_EQ(S(Empresa->Hint()), "Empresa. Usado em: Relatório de Vendas, Relatório de Compras");
    EXPECT_EQ(S(Empresa->CaptionSeparador()), "Comuns");
    EXPECT_EQ(Empresa->Position(), 1) << "the first position is kept";
    EXPECT_TRUE(Empresa->Requerid()) << "required when either side is";
    EXPECT_EQ(S(Merged.Param("pVendedor")->CaptionSeparador()), "") << "the group's caption goes to its first";
    EXPECT_EQ(S(Merged.Param("oStep_1zsepzVendas")->CaptionSeparador()), "");
    EXPECT_EQ(S(Merged.Param("pFornecedor")->CaptionSeparador()), "Relatório de Compras");
    EXPECT_FALSE(Merged.ParamExists("pOculto"));
    // Three entries from Vendas, then pFornecedor and the sort order of Compras. The shared
    // pEmpresa takes no second position and pOculto is left out.
    EXPECT_EQ(Pos, 5);
}

TEST_F(Juntar, AParameterKeptApartIsThereOncePerReportUnderItsTitle) {
    // EMPRESA keeps pEmpresa apart despite its case and the missing "p"; "x" fits no parameter and
    // has no effect.
    Merge("x;EMPRESA");
    EXPECT_FALSE(Merged.ParamExists("pEmpresa"));
    TnpqParamItem* V = Merged.Param("pEmpresazsepzVendas");
    TnpqParamItem* C = Merged.Param("pEmpresazsepzCompras");
    EXPECT_EQ(S(V->CaptionSeparador()), "Relatório de Vendas");
    EXPECT_EQ(S(Merged.Param("pFornecedor")->CaptionSeparador()), "Relatório de Compras");
    EXPECT_EQ(S(C->CaptionSeparador()), "") << "in the group of Compras' first parameter";
    EXPECT_GT(C->Position(), Merged.Param("pFornecedor")->Position());
    EXPECT_EQ(S(V->Hint()), "") << "only shared parameters record their reports";
    EXPECT_FALSE(V->Requerid());
    EXPECT_TRUE(C->Requerid());
}

TEST_F(Juntar, LongAliasesAreCutAndARemovedMatchIsRevivedInItsPlace) {
    // With "zsepzVendas" the alias would have 125 + 11 = 136 characters; cut to 128 it ends in
    // "zse".
    const QString Longo = QString(125, u'a');
    Add(Vendas, Longo, "Longo", 9);
    TnpqParamDef D;
    D.Alias = "pEmpresa";
    D.Caption = "Antiga";
    D.Hint = "Empresa do grupo";
    TnpqParamItem* Antiga = Merged.Params(Merged.AddParam(D));
    Antiga->SetPosition(7);
    Antiga->IsDeleted = true;
    Pos = 3;
    Merged.JuntarMake(Vendas.Params(), Pos, "Relatório de Vendas", Longo, "");
    // The same object comes back, so pointers to the deleted item remain valid and it keeps
    // position 7.
    EXPECT_EQ(Merged.Param("pEmpresa"), Antiga);
    EXPECT_FALSE(Antiga->IsDeleted);
    EXPECT_EQ(Antiga->Position(), 7);
    EXPECT_EQ(S(Antiga->Caption()), "Empresa");
    // The old hint stays as the base of the text; in the first test, where no hint was given, the
    // caption took its place.
    EXPECT_EQ(S(Antiga->Hint()), "Empresa do grupo. Usado em: Relatório de Vendas");
    EXPECT_TRUE(Merged.ParamExists((Longo + "zsepzVendas").left(128)));
    // Three new entries counted from 3 would end at 6. The counter must also cover the revived
    // item's 7, so that a further merge numbers after it.
    EXPECT_GE(Pos, 7);
}

TEST_F(Juntar, SavingCopiesTheMergedValuesBackButNotIntoParametersKeptApart) {
    Merge("Vendedor");
    Merged.Param("pEmpresa")->SetValue("7");
    Merged.Param("pVendedorzsepzVendas")->SetValue("digitado");
    Merged.Param("oStep_1zsepzCompras")->SetValue("2");
    // JuntarSave gets the same list as the merge, which is how it knows that pVendedor was kept
    // apart and must not be filled.
    Merged.JuntarSave(Vendas.Params(), "Vendedor", "");
    Merged.JuntarSave(Compras.Params(), "Vendedor", "");
    EXPECT_EQ(S(Vendas.Params()->Param("pEmpresa")->Value()), "7");
    EXPECT_EQ(S(Compras.Params()->Param("pEmpresa")->Value()), "7");
    // A sort order is kept per report yet still copied back, from the entry with the suffix of
    // Compras.
    EXPECT_EQ(S(Compras.Params()->Param("oStep_1")->Value()), "2");
    EXPECT_EQ(S(Vendas.Params()->Param("pVendedor")->Value()), "") << "kept apart: its copy keeps the value";

    TnpqPowerParam Solto;
    TnpqParamDef D;
    D.Alias = "pEmpresa";
    Solto.AddParam(D);
    // Merged has no pEmpresa under the suffix Nenhum, so the shared entry, still 7, supplies the
    // value.
    Merged.JuntarSave(&Solto, "", "Nenhum");
    EXPECT_EQ(S(Solto.Param("pEmpresa")->Value()), "7") << "without the suffixed one, the plain alias";
}

}  // namespace
