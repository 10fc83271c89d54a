// Query definitions: their selections, the data model and dataset they refer to, copies,
// resetting and the component text they are written as and read from.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/DBClient.h"
#include "platform/db/FDQuery.h"
#include "platform/rtl/FormatSettings.h"
#include "query/npqClass/npqFilter.h"
#include "tests/query/QueryFixture.h"

namespace {

QByteArray Text(TComponent& Root) {
    return ComponentText(Root);
}

// The caller owns the result, so a definition read in a test is freed at the end of its scope.
std::unique_ptr<TnpqPowerQuery> Read(const QByteArray& Bytes) {
    return ReadComponentAs<TnpqPowerQuery>(Bytes);
}

TEST(PowerQuerySelections, TheFirstSelectionIsMadeOnDemand) {
    TnpqPowerQuery Fresh;
    EXPECT_EQ(Fresh.QueryCount(), 1);
    EXPECT_EQ(S(Fresh.Queries(0)->QueryName()), "Step_1");
    EXPECT_EQ(Fresh.Queries(0)->PowerQuery(), &Fresh);

    // A second untouched definition is needed because any earlier call may already have made the
    // selection. Here IsQueryIndex is the first to ask, where QueryCount was for Fresh.
    TnpqPowerQuery Empty;
    EXPECT_TRUE(Empty.IsQueryIndex(0));
    EXPECT_EQ(S(Empty.Queries(0)->QueryName()), "Step_1");
}

TEST(PowerQuerySelections, NamesAreUniqueIgnoringCaseAndCutTo128) {
    TnpqPowerQuery Def;
    // Called for its effect: it makes Step_1, which the name below then collides with.
    Def.QueryCount();
    // The inner handlers reveal the type of the exception. An EnpqError is rethrown as it is,
    // while another Exception comes back with the prefix "base: ". The expected text therefore
    // proves that a duplicate name does not raise EnpqError. The handler for EnpqError must stay
    // first.
    EXPECT_EQ(ErrorOf([&] {
                  try {
                      Def.AddQuery(QStringLiteral("step_1"));
                  } catch (const EnpqError&) {
                      throw;
                  } catch (const Exception& E) {
                      throw EnpqError(QStringLiteral("base: ") + E.Message());
                  }
              }),
              "base: Erro: Já existe a seleção [step_1].");

    const QString Long = QString(200, u'q');
    // AddQuery returns the index of the new selection, here 1, because Step_1 already holds 0.
    const Integer I = Def.AddQuery(Long);
    EXPECT_EQ(Def.Queries(I)->QueryName().size(), 128);
    // The cut name is what is compared.
    EXPECT_THROW(Def.AddQuery(QString(128, u'Q') + QStringLiteral("other")), Exception);
    // The refused addition must leave no half-made selection behind: Step_1 and the long name
    // remain.
    EXPECT_EQ(Def.QueryCount(), 2);
}

TEST(PowerQuerySelections, IndexesOutsideTheListAreRefused) {
    TnpqPowerQuery Def;
    // This succeeds, so AddQuery on an untouched definition does not make the automatic Step_1
    // first; otherwise the name would be a duplicate.
    Def.AddQuery(QStringLiteral("Step_1"));
    Def.AddQuery(QStringLiteral("Q2"));
    // With two selections the valid indexes are 0 and 1. The cases are the values just outside at
    // both ends and one further away.
    for (const Integer Index : {-1, 2, 5}) {
        // Set again in each pass, as the previous pass ended with it false.
        Def.ShowError = true;
        EXPECT_EQ(ErrorOf([&] { Def.IsQueryIndex(Index); }),
                  S(QStringLiteral("Erro: Índice de seleção [%1] não existe").arg(Index)));
        Def.ShowError = false;
        EXPECT_FALSE(Def.IsQueryIndex(Index)) << Index;
        EXPECT_EQ(Def.Queries(Index), nullptr) << Index;
    }
    // The last valid index is accepted, which guards the upper bound against being off by one.
    EXPECT_TRUE(Def.IsQueryIndex(1));
}

TEST(PowerQuerySelections, DeletingKeepsTheFirstAndMovesTheCurrentOne) {
    TnpqPowerQuery Def;
    for (const char* Name : {"A", "B", "C", "D"}) {
        Def.AddQuery(QString::fromLatin1(Name));
    }
    // The name differs from the selection name "A", and the message below shows that the refusal
    // quotes the component name.
    Def.Queries(0)->SetName(QStringLiteral("qA"));
    try {
        Def.DeleteQuery(0);
        // ADD_FAILURE records a failure without throwing, so the handler below does not swallow
        // it.
        ADD_FAILURE() << "selection 0 was deleted";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Não é possível excluir a seleção [0] qA");
    }

    // The order is A, B, C, D with C current. Deleting C moves the current index from 2 to 1,
    // which is B.
    Def.SetQueryIndex(2);
    Def.DeleteQuery(2);  // the current one: the one before it becomes current
    EXPECT_EQ(Def.QueryIndex(), 1);
    EXPECT_EQ(S(Def.Queries(Def.QueryIndex())->QueryName()), "B");

    Def.SetQueryIndex(2);  // D
    // The list is now A, B, D. Removing B shifts D from index 2 to 1, and the current index has to
    // drop with it to stay on D.
    Def.DeleteQuery(1);    // one before the current: D stays current
    EXPECT_EQ(Def.QueryCount(), 2);
    EXPECT_EQ(S(Def.Queries(Def.QueryIndex())->QueryName()), "D");

    // A selection freed directly leaves the list, and the current index follows.
    delete Def.Queries(1);
    EXPECT_EQ(Def.QueryCount(), 1);
    // Before the free the list was A, D with D current at index 1. That index no longer exists, so
    // the current one falls back to 0.
    EXPECT_EQ(Def.QueryIndex(), 0);
}

TEST(PowerQuerySelections, LookupsByNameAndColumnAlias) {
    TClientDefinition C;
    C.Q->AddValue(QString(), QStringLiteral("1"), QStringLiteral("Total"));
    TnpqQuery* Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q2")));
    Q2->AddValue(QString(), QStringLiteral("2"), QStringLiteral("Outro"));
    // Total exists in both selections, so an alias without a prefix has to pick one of them.
    Q2->AddValue(QString(), QStringLiteral("3"), QStringLiteral("Total"));

    EXPECT_EQ(C.Def.GetQueryIndex(QStringLiteral("q2")), 1);
    EXPECT_EQ(ErrorOf([&] { C.Def.GetQueryIndex(QStringLiteral("x")); }), "Erro: Seleção [x] não existe");
    Q2->IsDeleted = true;
    C.Def.ShowError = false;
    // A soft-deleted selection is hidden from the plain lookup, but GetQueryAliasIndex still finds
    // it when its second argument is true.
    EXPECT_EQ(C.Def.GetQueryIndex(QStringLiteral("Q2")), -1);
    EXPECT_EQ(C.Def.GetQueryAliasIndex(QStringLiteral("Q2"), true), 1);
    Q2->IsDeleted = false;

    struct {
        const char* Alias;
        Integer Tab;
        // Expected field index, or -1 if none. "Total" resolves to the first selection although Q2
        // has one too, and "Q2.Total" to the second column of Q2. An unknown selection gives -1
        // for both numbers, while "Q2.Nada" keeps the selection index 1 and loses only the field.
        Integer Fld;
    } const Cases[] = {{"Total", 0, 0}, {"Q2.Total", 1, 1}, {"q2.outro", 1, 0}, {"Zz.Total", -1, -1}, {"Q2.Nada", 1, -1}};
    for (const auto& Case : Cases) {
        // Starting from 99 shows that both outputs are written even when the lookup fails.
        Integer Tab = 99;
        Integer Fld = 99;
        C.Def.GetQueryValueIndex(QString::fromLatin1(Case.Alias), Tab, Fld);
        EXPECT_EQ(Tab, Case.Tab) << Case.Alias;
        EXPECT_EQ(Fld, Case.Fld) << Case.Alias;
    }
    C.Def.ShowError = true;
    Integer Tab = 0;
    Integer Fld = 0;
    // The message names the selection part "Zz" and not the whole alias.
    EXPECT_EQ(ErrorOf([&] { C.Def.GetQueryValueIndex(QStringLiteral("Zz.Total"), Tab, Fld); }),
              "Erro: Seleção [Zz] não existe");
}

TEST(PowerQuerySelections, ListQueriesBySelectType) {
    TnpqPowerQuery Def;
    Def.AddQuery(QStringLiteral("Main"));
    Def.Queries(Def.AddQuery(QStringLiteral("Sub")))->SetSelectType(npqsSubQuery);
    Def.Queries(Def.AddQuery(QStringLiteral("Dist")))->SetSelectType(npqsSelectDistinct);
    TStringList List;
    List.Add(QStringLiteral("old"));
    // An empty set of types places no limit, so all three are listed. The earlier "old" is gone,
    // which shows that the list is cleared before it is filled.
    Def.ListQueries(&List, TnpqSelectTypes{});
    EXPECT_EQ(S(List.ToStringList().join(u',')), "Main,Sub,Dist");
    Def.ListQueries(&List, TnpqSelectTypes{npqsSelect, npqsSelectDistinct});
    EXPECT_EQ(S(List.ToStringList().join(u',')), "Main,Dist");
}

TEST(PowerQueryLinks, DataQueryNeedsAnSqlList) {
    // Refusals here are shown in a dialog and not raised, so the texts are collected by this
    // recorder, which has to exist before the first call.
    TDialogRecorder Dialogs;
    TComponent Owner;
    // Owner frees both datasets. It is declared before Def, so they outlive the definition that
    // refers to them.
    auto* Query = new TFDQuery(&Owner);
    Query->SetName(QStringLiteral("Query1"));
    auto* Mem = new TClientDataSet(&Owner);
    Mem->SetName(QStringLiteral("MemTable1"));

    TnpqPowerQuery Def;
    Def.SetDataQuery(Query);
    EXPECT_EQ(Def.DataQuery(), Query);
    // The refused dataset does not clear the link: the query set before stays in place.
    Def.SetDataQuery(Mem);
    EXPECT_EQ(S(Dialogs.Texts.join(u'|')), "Erro: MemTable1 não é um componente de Seleção válido");
    EXPECT_EQ(Def.DataQuery(), Query);
    Def.SetDataQuery(nullptr);
    EXPECT_EQ(Def.DataQuery(), nullptr);
    // Clearing the link with nullptr is valid and adds no second message.
    EXPECT_EQ(Dialogs.Texts.size(), 1);
}

TEST(PowerQueryLinks, FreedModelAndDatasetAreForgotten) {
    TnpqPowerQuery Def;
    auto Model = MakeClientModel();
    auto Query = std::make_unique<TFDQuery>();
    Def.SetDataModel(Model.get());
    Def.SetDataQuery(Query.get());
    // Both objects are freed while still linked. The definition does not own them, so it has to
    // drop its pointers when they go.
    Model.reset();
    Query.reset();
    EXPECT_EQ(Def.DataModel(), nullptr);
    EXPECT_EQ(Def.DataQuery(), nullptr);
}

TEST(PowerQueryLinks, FilterIsTheModelsInCursorModeElseTheCurrentSelections) {
    TClientDefinition C;
    C.Def.AddQuery(QStringLiteral("Q2"));
    // Remembered so that the test can show the first selection keeps its own filter while the
    // second one is current.
    TnpqPowerFilter* OwnOfFirst = C.Def.Queries(0)->Filter();
    auto* A = new TnpqPowerFilter();
    auto* B = new TnpqPowerFilter();
    C.Def.SetQueryIndex(1);
    C.Def.SetFilter(A);
    EXPECT_EQ(C.Def.Queries(1)->Filter(), A);
    // SetFilter also makes the current selection the parent of the filter, so the link runs both
    // ways.
    EXPECT_EQ(A->Parent(), C.Def.Queries(1));
    EXPECT_EQ(C.Def.Queries(0)->Filter(), OwnOfFirst);
    EXPECT_EQ(C.Def.filter(), A);

    // From here the same getter and setter reach the filter of the model. Selection 1 keeps A, so
    // leaving cursor mode would find its filter unchanged.
    C.Def.SetUseTable(nrwCursor);
    EXPECT_EQ(C.Def.filter(), C.Model->Filter());
    C.Def.SetFilter(B);
    EXPECT_EQ(C.Model->Filter(), B);
    EXPECT_EQ(B->DataModel(), C.Model.get());
    EXPECT_EQ(C.Def.Queries(1)->Filter(), A);
    // Freed elsewhere, the holder's slot gets an empty filter instead of a dangling one.
    delete B;
    ASSERT_NE(C.Model->Filter(), nullptr);
    EXPECT_EQ(C.Model->Filter()->Parent(), C.Model.get());
}

TEST(PowerQueryLinks, BaseOperationsOfTheReportClassAnswerFalse) {
    TnpqPowerQuery Def;
    // With no report class behind them, these operations answer false instead of raising, whatever
    // the arguments.
    EXPECT_FALSE(Def.PrintReport(true, 1, 2));
    EXPECT_FALSE(Def.ExportReport(QStringLiteral("a.nhz"), QString(), true));
    EXPECT_FALSE(Def.FileOpen(QStringLiteral("a.nrw")));
    EXPECT_FALSE(Def.FileSave());
    EXPECT_FALSE(Def.HasMemo());

    TnTipoPreenchimento Tipo = Def.PegarTipoPadrao();
    EXPECT_TRUE(Tipo.Categoria.isEmpty() && Tipo.Nexalo.isEmpty());
    // Without a handler both fields come back empty, as checked above; with one, its result is
    // passed on.
    Def.OnPegarTipoPadrao = [](TObject*) { return TnTipoPreenchimento{QStringLiteral("Fiscal"), QStringLiteral("N1")}; };
    Tipo = Def.PegarTipoPadrao();
    EXPECT_EQ(S(Tipo.Categoria + u'/' + Tipo.Nexalo), "Fiscal/N1");
}

// A source with three selections, page, parameters, sort orders and report settings.
void FillSource(TClientDefinition& Src) {
    // The empty alias makes the definition derive one from the expression: NOME becomes Nome,
    // which the copy test looks for.
    Src.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("NOME"), QString());
    for (const char* Name : {"Pedidos", "Outros"}) {
        TnpqQuery* Q = Src.Def.Queries(Src.Def.AddQuery(QString::fromLatin1(Name)));
        // The table goes in before the value because the value refers to it by the alias Ped.
        Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
        Q->AddValue(QStringLiteral("Ped"), QStringLiteral("Numero"), QString());
    }
    Src.Def.Page()->SetTitleCaption(QStringLiteral("Clientes"));
    Src.Def.Params()->SetValues(QStringLiteral("Empresa"), QStringLiteral("1"));
    Src.Def.OrderBy()->AddSeq(QStringLiteral("Nome"), false);
    Src.Def.SetUseTable(nrwCursor);
    Src.Def.ReportName = QStringLiteral("Rel01");
    Src.Def.SetDllName(QStringLiteral("rel01"));
    Src.Def.SetDllNameSource(QStringLiteral("rel01src"));
}

TEST(PowerQueryCopy, AssignCopiesSelectionsAndThePartsOfPostType) {
    TClientDefinition Src;
    FillSource(Src);

    TClientDefinition Dst;
    // These two settings get values of their own so that the checks after Assign can tell kept
    // from overwritten.
    Dst.Def.Labels()->NumberAcross = 3;
    Dst.Def.SetDisplayParams(false);
    Dst.Def.Assign(&Src.Def);

    // One selection comes from the fixture and two from FillSource. ASSERT protects the indexed
    // reads that follow.
    ASSERT_EQ(Dst.Def.QueryCount(), 3);
    EXPECT_EQ(S(Dst.Def.Queries(1)->QueryName()), "Pedidos");
    EXPECT_EQ(S(Dst.Def.Queries(2)->QueryName()), "Outros");
    EXPECT_EQ(S(Dst.Def.Queries(2)->Values(0)->ValueAlias()), "Numero");
    // A copied selection must refer to its new definition. A pointer left on Src would dangle as
    // soon as Src is freed.
    EXPECT_EQ(Dst.Def.Queries(2)->PowerQuery(), &Dst.Def);
    EXPECT_EQ(S(Dst.Def.Queries(0)->Values(0)->ValueAlias()), "Nome");
    EXPECT_EQ(S(Dst.Def.Page()->TitleCaption()), "Clientes");
    EXPECT_EQ(S(Dst.Def.Params()->Values(QStringLiteral("Empresa"))), "1");
    EXPECT_EQ(Dst.Def.OrderBy()->Count(), 1);
    EXPECT_EQ(Dst.Def.UseTable(), nrwCursor);
    EXPECT_EQ(S(Dst.Def.ReportName + u'|' + Dst.Def.DllName() + u'|' + Dst.Def.DllNameSource()),
              "Rel01|rel01|rel01src");
    // Labels, links and settings of its own stay.
    EXPECT_EQ(Dst.Def.Labels()->NumberAcross, 3);
    // The model link is not copied: the receiver goes on using its own model.
    EXPECT_EQ(Dst.Def.DataModel(), Dst.Model.get());
    EXPECT_FALSE(Dst.Def.DisplayParams());

    // Into a definition with more selections: the extra ones go.
    TClientDefinition Small;
    Small.Def.AddQuery(QStringLiteral("X"));
    Small.Def.AddQuery(QStringLiteral("Y"));
    Small.Def.AddQuery(QStringLiteral("Z"));
    TClientDefinition One;
    // Small holds four selections, the one from the fixture and three added, and One holds a
    // single one, so three have to be removed.
    Small.Def.Assign(&One.Def);
    EXPECT_EQ(Small.Def.QueryCount(), 1);

    // Only the parts named in the receiver's PostType.
    TClientDefinition Part;
    // Src also has a page title, a parameter and a sort order. That they do not arrive shows that
    // the receiver's PostType decides, not the source's.
    Part.Def.PostType = TnpqPostTypes{npqpstQuery};
    Part.Def.Assign(&Src.Def);
    EXPECT_EQ(Part.Def.QueryCount(), 3);
    EXPECT_TRUE(Part.Def.Page()->TitleCaption().isEmpty());
    EXPECT_FALSE(Part.Def.Params()->HasParams());
    EXPECT_EQ(Part.Def.OrderBy()->Count(), 0);

    TClientDefinition NoQueries;
    NoQueries.Def.PostType = TnpqPostTypes{npqpstPage};
    NoQueries.Def.Assign(&Src.Def);
    // Without the query part the receiver keeps its single selection, still without values, while
    // the page title does arrive.
    EXPECT_EQ(NoQueries.Def.QueryCount(), 1);
    EXPECT_EQ(NoQueries.Def.Queries(0)->ValueCount(), 0);
    EXPECT_EQ(S(NoQueries.Def.Page()->TitleCaption()), "Clientes");
}

TEST(PowerQueryCopy, FileNewLeavesOneEmptySelection) {
    TClientDefinition C;
    FillSource(C);
    // Adds a join, so that the combined count below covers joins as well as tables and values.
    C.Q->AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Cli"), 0, QString());
    // Makes the last selection current. FileNew removes it, so the current index has to return to
    // 0.
    C.Def.SetQueryIndex(2);
    EXPECT_TRUE(C.Def.FileNew());
    ASSERT_EQ(C.Def.QueryCount(), 1);
    // The first selection is emptied in place and not replaced, so pointers to it, such as C.Q,
    // remain usable.
    EXPECT_EQ(C.Def.Queries(0), C.Q);
    // Counts cannot be negative, so a sum of zero means that each of the three is zero.
    EXPECT_EQ(C.Q->TableCount() + C.Q->JoinCount() + C.Q->ValueCount(), 0);
    EXPECT_EQ(C.Def.QueryIndex(), 0);
    EXPECT_TRUE(C.Def.Page()->TitleCaption().isEmpty());
    EXPECT_EQ(C.Def.Params()->Count(), 0);
    EXPECT_EQ(C.Def.OrderBy()->Count(), 0);
}

TEST(PowerQueryStream, SelectionsThenParametersAreWrittenAndReadBack) {
    TClientDefinition C;
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("NOME"), QString());
    C.Q->AddValue(QString(), QStringLiteral("A+B"), QStringLiteral("Gone"));
    // A soft-deleted value stays in the list but must not reach the text; the expected output has
    // no "Gone".
    C.Q->Values(1)->IsDeleted = true;
    TnpqOrderBySeq* Seq = C.Q->OrderBy()->Seqs(C.Q->OrderBy()->AddSeq(QStringLiteral("Por nome"), false));
    Seq->AddField(QStringLiteral("Nome"), npqSortFldDescending, false);
    // A sort sequence without fields is left out of the output, unlike "Por nome", which has one.
    C.Q->OrderBy()->AddSeq(QStringLiteral("Vazia"), false);
    TnpqQuery* Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Pedidos")));
    // Both tables go in before the join that names their aliases.
    Q2->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
    Q2->AddTable(QStringLiteral("CLI"), QStringLiteral("Cli"));
    Q2->Joins(Q2->AddJoin(QStringLiteral("Cli"), npqJoinLeft, QStringLiteral("Ped"), 0, QString()))
        ->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("CodCli"));
    C.Def.AddQuery(QStringLiteral("Removida"));
    C.Def.Queries(2)->IsDeleted = true;
    C.Def.Params()->SetValues(QStringLiteral("Filtro"), QStringLiteral("1"));
    // SetValues made a filter parameter, which would not be written. As a user parameter it
    // appears in the text.
    C.Def.Params()->Param(QStringLiteral("Filtro"))->SetParType(npqptUser);
    C.Def.SetDllName(QStringLiteral("rel"));

    const QByteArray Written = Text(C.Def);
    // Within a selection the order is tables, values, joins, then sort orders; the parameters
    // follow after the last selection. The sort order writes its own parameter item even when it
    // has no sequences, as in Pedidos. The caption, mask and width of the value are not set by the
    // test, and the character with code 227 is written as a number outside the quotes.
    EXPECT_EQ(Written.toStdString(),
              "object TnpqPowerQuery\r\n"
              "  DllName = 'rel'\r\n"
              "  object TnpqQuery\r\n"
              "    QueryName = 'Step_1'\r\n"
              "    QueryType = npqSelect\r\n"
              "    object TnpqQueryTable\r\n"
              "      TableAlias = 'Cli'\r\n"
              "      TableName = 'CLI'\r\n"
              "      Caption = 'CLI'\r\n"
              "    end\r\n"
              "    object TnpqQueryValue\r\n"
              "      ValueAlias = 'Nome'\r\n"
              "      TableAlias = 'Cli'\r\n"
              "      Expression = 'NOME'\r\n"
              "      Mask = '!'\r\n"
              "      DataType = ftString\r\n"
              "      Width = 40\r\n"
              "      Alignment = taCenter\r\n"
              "      Position = 0\r\n"
              "      Caption = 'Raz'#227'o'\r\n"
              "    end\r\n"
              "    object TnpqPowerOrderBy\r\n"
              "      object TnpqOrderBySeq\r\n"
              "        Alias = 'Por nome'\r\n"
              "        object TnpqOrderByField\r\n"
              "          Alias = 'Nome'\r\n"
              "          Sort = npqSortFldDescending\r\n"
              "        end\r\n"
              "      end\r\n"
              "      object TnpqParamItem\r\n"
              "        Position = 0\r\n"
              "        Expressoes.ForcarValor = False\r\n"
              "        Expressoes.PermiteAlterarValorCloud = False\r\n"
              "      end\r\n"
              "    end\r\n"
              "  end\r\n"
              "  object TnpqQuery\r\n"
              "    QueryName = 'Pedidos'\r\n"
              "    QueryType = npqSelect\r\n"
              "    object TnpqQueryTable\r\n"
              "      TableAlias = 'Ped'\r\n"
              "      TableName = 'PED'\r\n"
              "      Caption = 'PED'\r\n"
              "    end\r\n"
              "    object TnpqQueryTable\r\n"
              "      TableAlias = 'Cli'\r\n"
              "      TableName = 'CLI'\r\n"
              "      Caption = 'CLI'\r\n"
              "    end\r\n"
              "    object TnpqJoin\r\n"
              "      LeftTableAlias = 'Cli'\r\n"
              "      RightTableAlias = 'Ped'\r\n"
              "      JoinType = npqJoinLeft\r\n"
              "      VirtualJoin = False\r\n"
              "      object TnpqJoinField\r\n"
              "        LeftFieldAlias = 'Codigo'\r\n"
              "        RightFieldAlias = 'CodCli'\r\n"
              "      end\r\n"
              "    end\r\n"
              "    object TnpqPowerOrderBy\r\n"
              "      object TnpqParamItem\r\n"
              "        Position = 0\r\n"
              "        Expressoes.ForcarValor = False\r\n"
              "        Expressoes.PermiteAlterarValorCloud = False\r\n"
              "      end\r\n"
              "    end\r\n"
              "  end\r\n"
              "  object TnpqPowerParam\r\n"
              "    object TnpqParamItem\r\n"
              "      Alias = 'Filtro'\r\n"
              "      Value = '1'\r\n"
              "      ParType = npqptUser\r\n"
              "      Position = 1\r\n"
              "      Expressoes.ForcarValor = False\r\n"
              "      Expressoes.PermiteAlterarValorCloud = False\r\n"
              "    end\r\n"
              "  end\r\n"
              "end\r\n");

    const std::unique_ptr<TnpqPowerQuery> Back = Read(Written);
    // Three selections were defined, but the soft-deleted one was not written, so two come back.
    ASSERT_EQ(Back->QueryCount(), 2);
    TnpqQuery* B1 = Back->Queries(1);
    EXPECT_EQ(B1->PowerQuery(), Back.get());
    EXPECT_EQ(Back->Queries(0)->OrderBy()->Seqs(0)->Fields(0)->Sort(), npqSortFldDescending);
    // Children must point to the selection that was read, since later lookups go through the
    // parent.
    EXPECT_EQ(Back->Queries(0)->Values(0)->Parent(), Back->Queries(0));
    EXPECT_EQ(S(Back->Params()->Values(QStringLiteral("Filtro"))), "1");
    EXPECT_EQ(Back->Params()->Parent(), Back.get());
    EXPECT_EQ(Back->ComponentCount(), 0);  // the children belong to their lists, not to the root
    // The link to the model is not part of the text, so it has to be set before the tables can
    // answer anything about their fields.
    Back->SetDataModel(C.Model.get());
    EXPECT_EQ(S(B1->Tables(1)->TableAliasEx()), "s1_Cli");
    EXPECT_EQ(B1->Tables(1)->GetFieldCount(), 4);
    // Writing the result again must give the same bytes. This catches a property that is written
    // but lost when read, and shows that linking a model adds nothing to the text.
    EXPECT_EQ(Text(*Back).toStdString(), Written.toStdString());
}

TEST(PowerQueryStream, PostTypeDecidesWhatIsWritten) {
    TClientDefinition C;
    C.Q->AddValue(QString(), QStringLiteral("1"), QStringLiteral("Um"));
    C.Def.Params()->SetValues(QStringLiteral("Filtro"), QStringLiteral("1"));  // not a user parameter
    C.Def.Page()->SetTitleCaption(QStringLiteral("T"));

    C.Def.PostType = TnpqPostTypes{npqpstQuery, npqpstParam};
    const std::string Plain = Text(C.Def).toStdString();
    // Sort orders are missing both at the root and inside the selection, because their part is not
    // in PostType.
    EXPECT_EQ(Plain.find("TnpqPowerOrderBy"), std::string::npos);
    EXPECT_EQ(Plain.find("Page."), std::string::npos);
    // Its only parameter is not one of the user's: the set is a child but writes nothing.
    EXPECT_NE(Plain.find("object TnpqPowerParam"), std::string::npos);
    EXPECT_EQ(Plain.find("Filtro"), std::string::npos);

    C.Def.PostType = TnpqPostTypes{npqpstPage};
    const std::string PageOnly = Text(C.Def).toStdString();
    // The word occurs once, at the very start, so only the root is written, without selections or
    // parameters as children.
    EXPECT_EQ(PageOnly.find("object"), 0u);
    EXPECT_EQ(PageOnly.find("object", 1), std::string::npos);
    // Page settings are written as dotted properties of the root and not as a child object.
    EXPECT_NE(PageOnly.find("Page.TitleCaption = 'T'"), std::string::npos);

    // All parts are switched on again, so the missing selections below can only come from the DLL
    // mode. The search text also matches the class names of tables and values.
    C.Def.PostTypeAll();
    C.Def.SetUseTable(nrwOnlyDLL);
    EXPECT_EQ(Text(C.Def).toStdString().find("TnpqQuery"), std::string::npos);
}

TEST(PowerQueryStream, LocaleValuesAreWrittenOnlyWhenTheyDiffer) {
    TnpqPowerQuery Def;
    // Writing does not make the automatic first selection; otherwise a TnpqQuery object would
    // appear here.
    EXPECT_EQ(Text(Def).toStdString(), "object TnpqPowerQuery\r\nend\r\n");
    rtl::FormatSettings().DateSeparator = u'-';
    rtl::FormatSettings().DecimalSeparator = u'.';
    const std::string Changed = Text(Def).toStdString();
    // The settings are shared by the whole program. They are reset before the checks so that a
    // failing expectation cannot leave later tests with the changed separators.
    rtl::ResetFormatSettings();
    // The locale's own values are what is written.
    EXPECT_EQ(Changed, "object TnpqPowerQuery\r\n  DateSeparator = '-'\r\n  DecimalSeparator = '.'\r\nend\r\n");

    // Reading takes them, and Loaded resets them to the locale's.
    const std::unique_ptr<TnpqPowerQuery> Back = Read(QByteArray::fromStdString(Changed));
    // The text holds '-' and '.', which differ from the locale's separators, or they would not
    // have been written. Equality here therefore means that the values read were replaced after
    // loading.
    EXPECT_EQ(Back->DateSeparator(), rtl::FormatSettings().DateSeparator);
    EXPECT_EQ(Back->DecimalSeparator(), rtl::FormatSettings().DecimalSeparator);
    // The text held no selection, so the first one is made on demand, as for a new definition.
    EXPECT_EQ(Back->QueryCount(), 1);
    EXPECT_EQ(S(Back->Queries(0)->QueryName()), "Step_1");
}

TEST(PowerQueryStream, NamesAndPositionsFromFilesStayInsideTheLists) {
    const QString Long = QString(200, u'n');
    // The placeholder %1 stands in two places, and a single arg call fills both with the
    // 200-character name.
    const QByteArray Bytes = QStringLiteral(
                                 "object TnpqPowerQuery\r\n"
                                 "  object TnpqQuery\r\n"
                                 "    QueryName = '%1'\r\n"
                                 "    object TnpqQueryValue\r\n"
                                 "      ValueAlias = '%1'\r\n"
                                 "      Position = 99999\r\n"
                                 "    end\r\n"
                                 "    object TnpqQueryValue\r\n"
                                 "      ValueAlias = 'B'\r\n"
                                 "      Position = 1\r\n"
                                 "    end\r\n"
                                 "    object TnpqQueryValue\r\n"
                                 "      ValueAlias = 'C'\r\n"
                                 "      Position = 1\r\n"
                                 "    end\r\n"
                                 "    object TnpqQueryValue\r\n"
                                 "      ValueAlias = 'D'\r\n"
                                 "      Position = -5\r\n"
                                 "    end\r\n"
                                 "  end\r\n"
                                 "end\r\n")
                                 .arg(Long)
                                 .toUtf8();
    const std::unique_ptr<TnpqPowerQuery> Def = Read(Bytes);
    TnpqQuery* Q = Def->Queries(0);
    // Names read from text are cut to 128 characters just like those given in code.
    EXPECT_EQ(Q->QueryName().size(), 128);
    EXPECT_EQ(Q->Values(0)->ValueAlias().size(), 128);
    TStringList List;
    // Of the four values only B is listed: 99999 and -5 lie outside the list, and C asks for
    // position 1, which B already has.
    Q->ListValues(&List, true, false);
    EXPECT_EQ(S(List.ToStringList().join(u',')), "B");

    TnpqPowerQuery Copy;
    // Assign renumbers the positions from 0 in sorted order: -5 becomes 0, the two values at 1
    // become 1 and 2 in the order they were read, and 99999 becomes 3. The indexes do not change,
    // so D is still the last item.
    Copy.Assign(Def.get());
    TnpqQuery* C = Copy.Queries(0);
    ASSERT_EQ(C->ValueCount(), 4);
    EXPECT_EQ(C->Values(3)->Position(), 0);  // D
    EXPECT_EQ(C->Values(1)->Position(), 1);  // B
    EXPECT_EQ(C->Values(2)->Position(), 2);  // C
    EXPECT_EQ(C->Values(0)->Position(), 3);
}

TEST(PowerQueryStream, AChildThatFailsToReadLeavesNothingDangling) {
    // Each text breaks inside an element that replaces one held alone by its parent.
    const char* Texts[] = {
        "object TnpqPowerQuery\r\n  object TnpqQuery\r\n    object TnpqPowerOrderBy\r\n"
        "      Selected = 'x'\r\n    end\r\n  end\r\nend\r\n",
        "object TnpqPowerQuery\r\n  object TnpqQuery\r\n    object TnpqPowerOrderBy\r\n"
        "      object TnpqParamItem\r\n        Position = 'x'\r\n      end\r\n    end\r\n  end\r\nend\r\n",
        "object TnpqPowerQuery\r\n  object TnpqPowerParam\r\n    SeparadoresUsar = 3\r\n  end\r\nend\r\n",
        "object TnpqPowerQuery\r\n  object TnpqQuery\r\n    object TnpqQueryValue\r\n"
        "      ValueAlias = ' '\r\n    end\r\n  end\r\nend\r\n",
    };
    // Every text must make Read raise. The half-built tree is freed on the way out, and an element
    // already released must not be reached a second time through its parent.
    for (const char* Broken : Texts) {
        EXPECT_THROW(Read(QByteArray(Broken)), Exception) << Broken;
    }
    // Freed by hand, a held element is replaced by an empty one.
    TnpqPowerQuery Def;
    TnpqQuery* Q = Def.Queries(0);
    // After each of these frees the getter is used again and has to return a new empty element,
    // not the old pointer.
    delete Q->OrderBy();
    delete Def.Params();
    delete Def.OrderBy();
    // The same rule holds one level deeper, for the parameter inside the sort order.
    delete Q->OrderBy()->Param();
    EXPECT_EQ(Q->OrderBy()->Parent(), Q);
    EXPECT_EQ(Def.Params()->Parent(), &Def);
    EXPECT_EQ(Def.OrderBy()->Count(), 0);
    EXPECT_TRUE(Q->OrderBy()->Param()->Alias().isEmpty());
}

TEST(PowerQuery, ExportTableWithoutAModelOrADatasetShowsTheErrorAndAnswersFalse) {
    TDialogRecorder Dialogs;
    TnpqPowerQuery Def;
    // The name is set because the first message quotes it.
    Def.SetName(QStringLiteral("Rel"));
    EXPECT_FALSE(Def.ExportTable(QStringLiteral("T"), npqExportDbase, false));
    TnpqModel Model;
    // With a model linked the first check passes and the call fails at the next one, so the two
    // messages come from different steps. Model is declared after Def and is therefore destroyed
    // first, while still linked, which works because a freed model is forgotten.
    Def.SetDataModel(&Model);
    EXPECT_FALSE(Def.ExportTable(QStringLiteral("T"), npqExportDbase, false));
    // Neither call raises: the errors are shown as dialogs, in the order of the calls, and the
    // result is false.
    EXPECT_EQ(S(Dialogs.Texts.join('|')),
              "Erro: A propriedade de DataModel de Rel não foi atribuída|"
              "Erro: Parâmetro de cQuery de método de ExportQuery não pode ser em branco.");
}

}  // namespace
