// Record values as Variant arrays on client datasets in memory.
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;

// CODIGO integer, NOME string(10), OBS memo, with the rows given.
void Tabela(TnClientDataSet& D, const std::vector<std::tuple<QVariant, QVariant, QVariant>>& Linhas) {
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.FieldDefs()->Add(QStringLiteral("OBS"), ftMemo);
    D.CreateDataSet();
    // The tuple order must match the field definitions above, because AppendRecord assigns by
    // position.
    for (const auto& [C, N, O] : Linhas)
        D.AppendRecord({C, N, O});
    // Appending leaves the cursor on the last row, while the tests expect to begin on the first.
    D.First();
}

// L is the record and C the field, both counted from zero.
QVariant Em(const QVariant& A, Integer L, Integer C) { return rtl::VarArrayGet(A, {L, C}); }

class RegistrosTest : public ::testing::Test {
protected:
    void SetUp() override { nTipos::ResetTipoConAtual(); }
    // Test mode is global; switching it off here also covers tests that end early in a failed
    // ASSERT.
    void TearDown() override { nUtil::DefinirModoTeste(false); }
};

TEST_F(RegistrosTest, ReadingOneRecordAndAllRecords) {
    TnClientDataSet D;
    Tabela(D, {{rtl::Null(), QStringLiteral("um"), QStringLiteral("texto")}, {2, QStringLiteral("dois"), rtl::Null()}});
    QVariant V;
    nUtilDB::PegarValoresCampos(&D, V, QString());
    ASSERT_EQ(rtl::VarArrayDimCount(V), 1);
    const QVariantList L = V.toList();
    ASSERT_EQ(L.size(), 3);
    // A null field keeps its place as a null element, so positions always match the fields.
    EXPECT_TRUE(L[0].isNull());
    // The memo must arrive as text, not as raw bytes.
    EXPECT_EQ(L[2].typeId(), QMetaType::QString);
    EXPECT_EQ(L[2].toString(), QStringLiteral("texto"));
    nUtilDB::PegarValoresCampos(&D, V, QStringLiteral("OBS;NOME"));
    // The values follow the order of the names asked for, not the order of the fields in the
    // table.
    EXPECT_EQ(V.toList(), (QVariantList{QStringLiteral("texto"), QStringLiteral("um")}));
    EXPECT_FALSE(ErroDe([&] { nUtilDB::PegarValoresCampos(&D, V, QStringLiteral("NADA")); }).isEmpty());

    nUtilDB::PegarValoresRegistros(&D, V, QStringLiteral("CODIGO;NOME"));
    ASSERT_EQ(rtl::VarArrayDimCount(V), 2);
    // High bounds are inclusive: two records of two fields give 0..1 in both dimensions.
    EXPECT_EQ(rtl::VarArrayHighBound(V, 1), 1);
    EXPECT_EQ(rtl::VarArrayHighBound(V, 2), 1);
    EXPECT_EQ(Em(V, 1, 0).toInt(), 2);
    EXPECT_EQ(Em(V, 1, 1).toString(), QStringLiteral("dois"));
    // Reading all records walks the dataset itself and leaves it at the end, so a caller that
    // needs its position has to restore it.
    EXPECT_TRUE(D.Eof());

    D.EmptyDataSet();
    nUtilDB::PegarValoresRegistros(&D, V, QString());
    // V still held the earlier array; an empty dataset must overwrite it with null. A closed one
    // does the same and raises no error.
    EXPECT_TRUE(V.isNull());
    D.Close();
    nUtilDB::PegarValoresRegistros(&D, V, QString());
    EXPECT_TRUE(V.isNull());
}

TEST_F(RegistrosTest, SelectedRowsSkipDeletedBookmarksAndExcludedKeys) {
    TnClientDataSet D;
    Tabela(D, {{1, QStringLiteral("um"), rtl::Null()}, {2, QStringLiteral("dois"), rtl::Null()},
               {3, QStringLiteral("tres"), rtl::Null()}});
    QList<TBookmark> Selecao;
    // The bookmarks are taken while all three rows exist, so the second one points to nothing
    // after the deletion.
    for (D.First(); !D.Eof(); D.Next())
        Selecao << D.GetBookmark();
    D.GotoBookmark(Selecao[1]);
    D.Delete();
    QVariant V;
    nUtilDB::PegarValoresSelecionados(&D, Selecao, V, QStringLiteral("CODIGO"));
    // Three bookmarks give two rows: the array shrinks, and no null row marks the missing one.
    ASSERT_EQ(rtl::VarArrayHighBound(V, 1), 1);
    EXPECT_EQ(Em(V, 0, 0).toInt(), 1);
    EXPECT_EQ(Em(V, 1, 0).toInt(), 3);

    TnClientDataSet Excluir;
    Tabela(Excluir, {{3, QStringLiteral("x"), rtl::Null()}});
    Excluir.SetIndexFieldNames(QStringLiteral("CODIGO"));
    // Row 3 is left out because its CODIGO is found in Excluir, although NOME is "x" there and
    // "tres" here. Row 2 is already deleted, so only "um" remains.
    nUtilDB::PegarValoresSelecionados(&D, Selecao, V, QStringLiteral("CODIGO;NOME"), &Excluir);
    ASSERT_EQ(rtl::VarArrayHighBound(V, 1), 0);
    EXPECT_EQ(Em(V, 0, 1).toString(), QStringLiteral("um"));

    D.EmptyDataSet();
    nUtilDB::PegarValoresSelecionados(&D, Selecao, V, QString());
    EXPECT_TRUE(V.isNull());
    nUtilDB::PegarValoresSelecionados(&D, {}, V, QString());
    EXPECT_TRUE(V.isNull());
}

TEST_F(RegistrosTest, WritingValuesKeepsNullsAndSkipsReadOnlyFields) {
    TnClientDataSet D;
    Tabela(D, {{rtl::Null(), QStringLiteral("um"), QStringLiteral("obs")}});
    D.FieldByName(QStringLiteral("OBS"))->SetReadOnly(true);
    D.Edit();
    // Nulls are written and clear their fields. The read-only OBS is passed over without an error,
    // so one such field does not block the others.
    nUtilDB::SetarValoresCampos(&D, rtl::VarArrayOf({rtl::Null(), rtl::Null(), QStringLiteral("nova")}), QString());
    EXPECT_TRUE(D.FieldByName(QStringLiteral("CODIGO"))->IsNull());
    EXPECT_TRUE(D.FieldByName(QStringLiteral("NOME"))->IsNull());
    EXPECT_EQ(D.FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("obs"));
    nUtilDB::SetarValoresCampos(&D, rtl::VarArrayOf({7, QStringLiteral("sete")}), QStringLiteral("CODIGO;NOME"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 7);

    // Bad arrays: nothing written.
    for (const QVariant& Ruim : {rtl::VarArrayOf({1, QStringLiteral("x")}), rtl::Null(),
                                 rtl::VarArrayCreate({0, 0, 0, 2}, rtl::varVariant)}) {
        // The three cases are two values for three fields, no array at all, and an array of the
        // right width but with two dimensions. CODIGO still being 7 shows that the check comes
        // before the first assignment.
        EXPECT_FALSE(ErroDe([&] { nUtilDB::SetarValoresCampos(&D, Ruim, QString()); }).isEmpty());
        EXPECT_EQ(D.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 7);
    }
    D.Cancel();
}

TEST_F(RegistrosTest, PasteHonoursCopyFlagAndNeverPastesPasswords) {
    TnClientDataSet D;
    Tabela(D, {{1, QStringLiteral("um"), QStringLiteral("obs")}});
    auto Def = [&](const char* Nome) { return nUtilDB::Definicao(D.FieldByName(QLatin1String(Nome))); };
    ASSERT_NE(Def("CODIGO"), nullptr);
    Def("CODIGO")->SetCopiarValor(true);
    Def("NOME")->SetCopiarValor(true);
    Def("NOME")->SetPasswordChar(u'*');
    // OBS keeps CopiarValor off.
    D.Edit();
    // All three values differ from the record, so each untouched field shows a rule: NOME may be
    // copied but has a password character, and OBS has its copy flag off.
    nUtilDB::ColarValoresCopiaveis(&D, rtl::VarArrayOf({9, QStringLiteral("senha"), QStringLiteral("nova")}));
    EXPECT_EQ(D.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 9);
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("obs"));
    // Brings the record back to 1, "um" and "obs", which the checks after the next edits count on.
    D.Cancel();

    // A field without a definition is pasted.
    auto* Obs = dynamic_cast<ICampoDefinido*>(D.FieldByName(QStringLiteral("OBS")));
    ASSERT_NE(Obs, nullptr);
    // Removes the definition altogether, which is a different case from a definition whose copy
    // flag is off.
    Obs->SetDefinicao(nullptr);
    D.Edit();
    nUtilDB::ColarValoresCopiaveis(&D, rtl::VarArrayOf({9, QStringLiteral("senha"), QStringLiteral("nova")}));
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("nova"));
    D.Cancel();

    // The key: only fields of the current index, never blobs.
    D.SetIndexFieldNames(QStringLiteral("NOME;OBS"));
    D.Edit();
    // The array has one value for each field of the dataset, not for each index field. So 5
    // belongs to CODIGO and is ignored, "chave" goes to NOME, and OBS is skipped as a memo
    // although the index names it.
    nUtilDB::SetarValoresChave(&D, rtl::VarArrayOf({5, QStringLiteral("chave"), QStringLiteral("x")}));
    EXPECT_EQ(D.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("chave"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("obs"));
    D.Cancel();
}

TEST_F(RegistrosTest, CopyWithForceFillsRequiredFieldsAndGivesReadOnlyBack) {
    // The exact comparison of DATA below needs DataHoraAtual to give the same moment on both
    // calls.
    nUtil::DefinirModoTeste(true);
    TnClientDataSet Origem;
    Origem.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    Origem.FieldDefs()->Add(QStringLiteral("DATA"), ftDateTime);
    Origem.FieldDefs()->Add(QStringLiteral("N"), ftString, 10);
    Origem.CreateDataSet();
    // Both blanks and null must count as empty for a required field, and "abc" makes the copy fail
    // on the third field, after the first two are done.
    Origem.AppendRecord({QStringLiteral("  "), rtl::Null(), QStringLiteral("abc")});
    TnClientDataSet Destino;
    Destino.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    Destino.FieldDefs()->Add(QStringLiteral("DATA"), ftDateTime);
    Destino.FieldDefs()->Add(QStringLiteral("N"), ftInteger);
    Destino.CreateDataSet();
    for (const char* Nome : {"NOME", "DATA"}) {
        Destino.FieldByName(QLatin1String(Nome))->SetRequired(true);
        Destino.FieldByName(QLatin1String(Nome))->SetReadOnly(true);
    }
    Destino.FieldByName(QStringLiteral("N"))->SetReadOnly(true);
    Destino.Append();
    // "abc" does not go into an integer: the copy fails, every flag given back.
    EXPECT_FALSE(ErroDe([&] { nUtilDB::CopiarCampos(&Origem, &Destino, true); }).isEmpty());
    for (const char* Nome : {"NOME", "DATA", "N"})
        EXPECT_TRUE(Destino.FieldByName(QLatin1String(Nome))->ReadOnly()) << Nome;
    // The forced value replaced the blanks before the failure, and the exception does not undo it.
    EXPECT_EQ(Destino.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("?"));
    EXPECT_EQ(Destino.FieldByName(QStringLiteral("DATA"))->AsDateTime(), nUtil::DataHoraAtual());
    Destino.Cancel();
}

TEST_F(RegistrosTest, IndexTextAndDefaultValues) {
    TnClientDataSet D;
    Tabela(D, {{42, QStringLiteral("ana"), rtl::Null()}});
    D.SetIndexFieldNames(QStringLiteral("CODIGO;NOME"));
    D.FieldByName(QStringLiteral("CODIGO"))->SetDisplayWidth(5);
    D.FieldByName(QStringLiteral("CODIGO"))->SetAlignment(taRightJustify);
    D.FieldByName(QStringLiteral("NOME"))->SetDisplayWidth(6);
    // Each value is padded to the display width of its field on the side its alignment asks for:
    // 42 at width 5 gets three blanks in front, "ana" at width 6 three behind.
    EXPECT_EQ(nUtilDB::MontarTextoIndice(&D, QString(), nullptr), QStringLiteral("   42|ana   "));
    // The text stops before the named field. Naming CODIGO, the first one, therefore leaves
    // nothing, not the part for NOME.
    EXPECT_EQ(nUtilDB::MontarTextoIndice(&D, QStringLiteral("nome"), nullptr), QStringLiteral("   42"));
    EXPECT_EQ(nUtilDB::MontarTextoIndice(&D, QStringLiteral("CODIGO"), nullptr), QString());
    TnClientDataSet Outro;
    Tabela(Outro, {{7, QStringLiteral("bia"), rtl::Null()}});
    // The values come from Outro, but the widths, the alignment and the index are those of D.
    EXPECT_EQ(nUtilDB::MontarTextoIndice(&D, QString(), &Outro), QStringLiteral("    7|bia   "));

    nUtil::DefinirModoTeste(true);
    // The SQL form returns literals ready for a statement, so the text carries its quotes;
    // ValorPadraoNaoNulo below returns the bare value.
    EXPECT_EQ(nUtilDB::ValorPadraoNaoNuloSQL(ftString), QStringLiteral("'?'"));
    EXPECT_EQ(nUtilDB::ValorPadraoNaoNuloSQL(ftInteger), QStringLiteral("0"));
    EXPECT_EQ(nUtilDB::ValorPadraoNaoNuloSQL(ftTimeStamp),
              nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(nUtil::DataHoraAtual()), ftTimeStamp));
    EXPECT_EQ(nUtilDB::ValorPadraoNaoNulo(ftMemo).toString(), QStringLiteral("?"));
    EXPECT_EQ(nUtilDB::ValorPadraoNaoNulo(ftFloat).toInt(), 0);
}

}  // namespace
