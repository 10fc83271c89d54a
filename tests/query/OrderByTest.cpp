// Sort orders of a selection: fields and sequences reused by alias, their lookups, copies and
// the order parameter offered to the user.
#include <gtest/gtest.h>

#include "tests/query/QueryFixture.h"

namespace {

// The third argument decides between reuse and growth. With false, a live field of the same alias,
// compared without case, is changed in place; failing that, a deleted slot is taken over; only
// then does the list grow. With true the deleted slot is passed over.
TEST(OrderBySeq, AddFieldChangesOrRevivesBeforeItAppends) {
    TnpqOrderBySeq Seq;
    EXPECT_EQ(Seq.AddField(QStringLiteral("Nome"), npqSortFldAscending, false), 0);
    EXPECT_EQ(Seq.AddField(QStringLiteral("NOME"), npqSortFldDescending, false), 0);
    ASSERT_EQ(Seq.Count(), 1);
    EXPECT_EQ(Seq.Fields(0)->Sort(), npqSortFldDescending);
    EXPECT_EQ(Seq.Fields(0)->Parent(), &Seq);
    EXPECT_TRUE(Seq.HasField());

    Seq.AddField(QStringLiteral("Uf"), npqSortFldAscending, false);
    // Deletion marks the fields and keeps their slots, so Count stays 2. Lookups by alias skip the
    // marked ones unless, as with GetFieldAliasIndex and true, deleted fields are asked for.
    Seq.DeleteFields();
    EXPECT_FALSE(Seq.HasField());
    EXPECT_EQ(Seq.Field(QStringLiteral("Nome")), nullptr);
    EXPECT_EQ(Seq.GetFieldAliasIndex(QStringLiteral("uf"), true), 1);
    EXPECT_EQ(Seq.AddField(QStringLiteral("Codigo"), npqSortFldAscending, false), 0);
    EXPECT_EQ(S(Seq.Fields(0)->Alias()), "Codigo");
    EXPECT_FALSE(Seq.Fields(0)->IsDeleted);
    // Slot 1, the deleted Uf, is still free here, yet true appends at index 2. The next call
    // passes false and does take slot 1.
    EXPECT_EQ(Seq.AddField(QStringLiteral("Outro"), npqSortFldAscending, true), 2);
    EXPECT_EQ(Seq.Count(), 3);
    // An alias is cut to 128 characters: 200 go in, 128 stay.
    EXPECT_EQ(Seq.AddField(QString(200, u'x'), npqSortFldAscending, false), 1);
    EXPECT_EQ(Seq.Fields(1)->Alias().size(), 128);
}

// A bad index or alias raises while ShowError is on, as it is in a new object, and gives nullptr
// or -1 once it is off.
TEST(OrderBySeq, BadIndexesAndAliases) {
    TnpqPowerOrderBy OrderBy;
    TnpqOrderBySeq* Seq = OrderBy.Seqs(OrderBy.AddSeq(QStringLiteral("Nome"), false));
    EXPECT_EQ(ErrorOf([&] { OrderBy.Seq(QStringLiteral("x")); }), "Erro: Apelido de seqüência [x] não existe");
    EXPECT_EQ(ErrorOf([&] { OrderBy.Seqs(3); }), "Erro: Índice de seqüência [3] não existe");
    EXPECT_EQ(ErrorOf([&] { Seq->Fields(3); }), "Erro: Índice de campo [3] não existe");
    EXPECT_EQ(ErrorOf([&] { OrderBy.Seqs(-1); }), "Erro: Índice de seqüência [-1] não existe");
    EXPECT_EQ(OrderBy.Seq(QStringLiteral("nome")), Seq);

    // The order and the sequence each carry their own ShowError, so both are switched off before
    // their lookups are tried.
    OrderBy.ShowError = false;
    Seq->ShowError = false;
    EXPECT_EQ(OrderBy.GetSeqAliasIndex(QStringLiteral("x"), false), -1);
    EXPECT_EQ(OrderBy.Seqs(3), nullptr);
    EXPECT_EQ(Seq->Fields(3), nullptr);
    Seq->IsDeleted = true;
    EXPECT_EQ(OrderBy.Seq(QStringLiteral("Nome")), nullptr);
    EXPECT_EQ(OrderBy.GetSeqAliasIndex(QStringLiteral("Nome"), true), 0);
    // A removed sequence is revived by the next new alias.
    EXPECT_EQ(OrderBy.AddSeq(QStringLiteral("Codigo"), false), 0);
    EXPECT_EQ(OrderBy.AddSeq(QStringLiteral("Outra"), true), 1);
}

// Assign replaces the target's sequences with the live ones of the source. Two sequences with one
// deleted give Count 1, and A's two fields with one deleted give 1.
TEST(OrderBySeq, AssignCopiesLiveSequencesSelectionAndParameter) {
    TnpqPowerOrderBy Source;
    TnpqOrderBySeq* A = Source.Seqs(Source.AddSeq(QStringLiteral("A"), false));
    A->AddField(QStringLiteral("Nome"), npqSortFldDescending, false);
    A->AddField(QStringLiteral("Gone"), npqSortFldAscending, false);
    A->Fields(1)->IsDeleted = true;
    Source.Seqs(Source.AddSeq(QStringLiteral("B"), false))->IsDeleted = true;
    Source.SetSelected(0);
    Source.Param()->SetCaption(QStringLiteral("Ordem"));
    Source.EnsureCustomSeq()->AddField(QStringLiteral("Nome"), npqSortFldAscending, false);

    TnpqPowerOrderBy Copy;
    Copy.AddSeq(QStringLiteral("Old"), false);
    Copy.Assign(&Source);
    ASSERT_EQ(Copy.Count(), 1);
    EXPECT_EQ(S(Copy.Seqs(0)->Alias()), "A");
    EXPECT_EQ(Copy.Seqs(0)->Count(), 1);
    EXPECT_EQ(Copy.Seqs(0)->Fields(0)->Sort(), npqSortFldDescending);
    EXPECT_EQ(Copy.Seqs(0)->Parent(), &Copy);
    EXPECT_EQ(Copy.Selected(), 0);
    EXPECT_EQ(S(Copy.Param()->Caption()), "Ordem");
    // The custom sequence stays behind in the source; CustomSeq gives nullptr until
    // EnsureCustomSeq creates one.
    EXPECT_EQ(Copy.CustomSeq(), nullptr);

    EXPECT_TRUE(Source.HasSeq());
    // A itself stays live but has no live field left, B is deleted, and the custom sequence's
    // field does not count, so HasSeq turns false.
    A->DeleteFields();
    EXPECT_FALSE(Source.HasSeq());
    EXPECT_EQ(S(Source.EnsureCustomSeq()->Alias()), "Personalizar");
}

TEST(OrderByParam, ConfigParamsOffersTheLiveOrders) {
    TnpqQuery Query;
    Query.SetQueryName(QStringLiteral("Clientes"));
    TnpqPowerOrderBy* O = Query.OrderBy();
    O->Seqs(O->AddSeq(QStringLiteral("Nome"), false))->AddField(QStringLiteral("Nome"), npqSortFldAscending, false);
    // A sequence without fields is left out of the list but keeps its index, which is why Codigo
    // is offered as 2 and not 1.
    O->AddSeq(QStringLiteral("Vazia"), false);
    O->Seqs(O->AddSeq(QStringLiteral("Codigo"), false))->AddField(QStringLiteral("Codigo"), npqSortFldAscending, false);
    // An expression left on the parameter must be gone after ConfigParams, as the end of the first
    // round checks.
    O->Param()->Expressoes()->SetExpressaoValue(QStringLiteral("1"));

    O->ConfigParams();
    const TnpqParamItem* P = O->Param();
    EXPECT_EQ(S(P->Alias()), "oClientes");
    EXPECT_EQ(S(P->Caption()), "Ordenar Clientes");
    EXPECT_EQ(S(P->Value()), "-1");
    EXPECT_EQ(S(P->CtrlNameValues()), "Nome=0;Codigo=2;Nenhum=-1;Personalizar=-2");
    EXPECT_EQ(P->ParType(), npqptOrderBy);
    EXPECT_EQ(P->CtrlType(), ntcComboBox);
    EXPECT_EQ(P->ComboBoxStyle(), csDropDownList);
    EXPECT_EQ(P->Position(), 50);
    EXPECT_TRUE(P->Visible());
    EXPECT_EQ(S(P->Hint()), "Configure a ordenação do relatório.");
    EXPECT_TRUE(P->Expressoes()->ExpressaoValue().isEmpty());

    // Again: caption and value kept, the list rebuilt.
    O->Param()->SetCaption(QStringLiteral("Minha ordem"));
    O->Param()->SetValue(QStringLiteral("2"));
    // Nome loses its last field and drops out of the list, while Codigo keeps the number 2 that
    // the stored value refers to.
    O->Seqs(0)->DeleteFields();
    Query.SetQueryName(QStringLiteral("Outros"));
    O->ConfigParams();
    EXPECT_EQ(S(P->Caption()), "Minha ordem");
    EXPECT_EQ(S(P->Value()), "2");
    EXPECT_EQ(S(P->Alias()), "oOutros");
    EXPECT_EQ(S(P->CtrlNameValues()), "Codigo=2;Nenhum=-1;Personalizar=-2");
}

// The first preparation adds the query name to the caption except for STEP_1, in either case. The
// value takes over Selected when there is an order to offer and becomes -1 when there is none.
TEST(OrderByParam, CaptionValueAndAliasOfTheFirstPreparation) {
    const struct {
        QString QueryName;
        bool WithOrder;
        const char* Caption;
        const char* Value;
        const char* List;
    } Cases[] = {
        {QStringLiteral("STEP_1"), false, "Ordenar", "-1", "Nenhum=-1;Personalizar=-2"},
        {QStringLiteral("Step_1"), true, "Ordenar", "3", "Nome=0;Nenhum=-1;Personalizar=-2"},
        {QStringLiteral("Vendas"), false, "Ordenar Vendas", "-1", "Nenhum=-1;Personalizar=-2"},
    };
    for (const auto& Case : Cases) {
        TnpqQuery Query;
        Query.SetQueryName(Case.QueryName);
        TnpqPowerOrderBy* O = Query.OrderBy();
        // 3 matches no sequence, so a value of 3 can have come only from Selected; it is taken
        // over without a check against the list.
        O->SetSelected(3);
        if (Case.WithOrder) {
            O->Seqs(O->AddSeq(QStringLiteral("Nome"), false))->AddField(QStringLiteral("Nome"), npqSortFldAscending, false);
        }
        O->ConfigParams();
        EXPECT_EQ(S(O->Param()->Caption()), Case.Caption) << S(Case.QueryName);
        EXPECT_EQ(S(O->Param()->Value()), Case.Value) << S(Case.QueryName);
        EXPECT_EQ(S(O->Param()->CtrlNameValues()), Case.List) << S(Case.QueryName);
    }

    // The alias with its leading o is held to 128 characters, so 127 of the 128 letters remain.
    TnpqQuery Long;
    Long.SetQueryName(QString(128, u'L'));
    Long.OrderBy()->ConfigParams();
    EXPECT_EQ(S(Long.OrderBy()->Param()->Alias()), S(QStringLiteral("o") + QString(127, u'L')));

    // Outside a selection nothing is prepared.
    TnpqPowerOrderBy Alone;
    Alone.ConfigParams();
    EXPECT_TRUE(Alone.Param()->Alias().isEmpty());
}

TEST(OrderByParam, ADefinitionCopiesItsOrdersIntoASelection) {
    TClientDefinition C;
    C.Def.OrderBy()->Seqs(C.Def.OrderBy()->AddSeq(QStringLiteral("Nome"), false))
        ->AddField(QStringLiteral("Nome"), npqSortFldAscending, false);
    // The copied orders belong to the selection afterwards: their parent is the query, and its
    // ClearValues removes them rather than marking them deleted.
    C.Def.CopyOrderByToQuery(0);
    ASSERT_EQ(C.Q->OrderBy()->Count(), 1);
    EXPECT_EQ(C.Q->OrderBy()->Parent(), C.Q);
    C.Q->ClearValues();
    EXPECT_EQ(C.Q->OrderBy()->Count(), 0);
}

}  // namespace
