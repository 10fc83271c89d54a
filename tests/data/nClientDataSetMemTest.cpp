// TnClientDataSetMem: the client-dataset interface over the memory table, its form properties
// and streaming.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Variant.h"
#include "tests/data/CamposApoio.h"

namespace {

// An object that receives the table's fields by name.
class TMapaMem : public TObject {
    TARNEX_CLASS(TMapaMem, TObject)
public:
    // Starts null and is filled by the table: once the object is registered, the member whose
    // published name matches a field name receives that field.
    TField* NOME = nullptr;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TMapaMem) {
    // The published text is the key for the match, so it has to equal the field name NOME.
    P.Component("NOME", &TMapaMem::NOME);
}

namespace {

using camposteste::Raised;
using camposteste::S;

// CODIGO, NOME with ties and mixed case, open, in insertion order.
class nClientDataSetMemTest : public ::testing::Test {
protected:
    // The insertion order 3, 1, 4, 2, 5 is sorted neither by CODIGO nor by NOME, so a test can
    // tell an applied index from none. "bia" occurs twice for ties, and "Ana" and "ana" differ
    // only in case.
    void SetUp() override {
        // This name comes back as the "Tabela: " prefix of the error texts expected below.
        T.SetName(QStringLiteral("Tabela"));
        T.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        T.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        T.CreateDataSet();
        for (const auto& [Codigo, Nome] : std::vector<std::pair<int, const char*>>{
                 {3, "bia"}, {1, "Caio"}, {4, "Ana"}, {2, "bia"}, {5, "ana"}}) {
            T.AppendRecord({Codigo, QString::fromLatin1(Nome)});
        }
        T.First();
    }
    // The hook is global and the progress test gives it a lambda that captures locals by
    // reference, so it must not outlive the test.
    void TearDown() override { nUtil::GanchoAtualizarProgRadial.Limpar(); }

    // CODIGO of the visible records in order; the cursor goes back to the first.
    std::vector<int> Codigos() {
        // The walk moves the cursor, so a test that checks where an operation left it has to read
        // Atual() before calling this.
        std::vector<int> Resultado;
        T.First();
        while (!T.Eof()) {
            Resultado.push_back(Atual());
            T.Next();
        }
        T.First();
        return Resultado;
    }
    int Atual() { return T.FieldByName(QStringLiteral("CODIGO"))->AsInteger(); }

    TnClientDataSetMem T;
};

using Ordem = std::vector<int>;

TEST_F(nClientDataSetMemTest, IndexFieldNamesAddsOneIndexNamedAndDefinedByItsRewrittenText) {
    T.SetIndexFieldNames(QStringLiteral("NOME;CODIGO"));
    // Each field gets the suffix ":N", and the rewritten text then serves as property value, index
    // name and index field list alike.
    EXPECT_EQ(S(T.IndexFieldNames()), "NOME:N;CODIGO:N");
    ASSERT_EQ(T.IndexDefs()->Count(), 1);
    EXPECT_EQ(S(T.IndexDefs()->Items(0)->Name()), "NOME:N;CODIGO:N");
    EXPECT_EQ(S(T.IndexDefs()->Items(0)->Fields()), "NOME:N;CODIGO:N");
    // "ana" (5) sorts before "Ana" (4), then the two "bia" are split by CODIGO into 2 and 3, and
    // "Caio" (1) ends the list.
    EXPECT_EQ(Codigos(), (Ordem{5, 4, 2, 3, 1})) << "texts as AnsiCompareStr, then CODIGO";

    T.SetIndexFieldNames(QStringLiteral("NOME;CODIGO"));
    EXPECT_EQ(T.IndexDefs()->Count(), 1) << "the same text reuses its index";
    // Surrounding blanks are dropped before the text is rewritten. The index made earlier stays
    // defined, hence the count of 2 below.
    T.SetIndexFieldNames(QStringLiteral(" CODIGO "));
    EXPECT_EQ(S(T.IndexFieldNames()), "CODIGO:N");
    EXPECT_EQ(Codigos(), (Ordem{1, 2, 3, 4, 5}));
    EXPECT_EQ(T.IndexDefs()->Count(), 2);

    T.SetIndexFieldNames(QString());
    EXPECT_EQ(Codigos(), (Ordem{3, 1, 4, 2, 5})) << "empty: insertion order";
    EXPECT_EQ(S(T.IndexFieldNames()), "");
}

TEST_F(nClientDataSetMemTest, IndexFieldNamesReplacesAnIndexOfItsNameOverOtherFields) {
    // This index already bears the name that "NOME" will be rewritten to, but sorts by CODIGO
    // descending. Reusing it by name alone would give 5, 4, 3, 2, 1 only by way of the wrong
    // field, so the field list is checked as well.
    T.AddIndex(QStringLiteral("NOME:N"), QStringLiteral("CODIGO:D"));
    T.AddIndex(QStringLiteral("OUTRO"), QStringLiteral("NOME"));
    T.SetIndexFieldNames(QStringLiteral("NOME"));
    // The index of that name is replaced, not added beside the old one, and OUTRO stays.
    EXPECT_EQ(T.IndexDefs()->Count(), 2);
    EXPECT_EQ(S(T.IndexDefs()->Find(QStringLiteral("NOME:N"))->Fields()), "NOME:N");
    EXPECT_EQ(S(T.IndexName()), "NOME:N");
    EXPECT_EQ(Codigos(), (Ordem{5, 4, 3, 2, 1})) << "equal names keep their creation order";
}

TEST_F(nClientDataSetMemTest, OnAClosedTableIndexFieldNamesIsOnlyStored) {
    // Closing drops the rows of the fixture: after the reopening only the two records appended
    // below are there.
    T.Close();
    T.SetIndexFieldNames(QStringLiteral("NOME"));
    EXPECT_EQ(S(T.IndexFieldNames()), "NOME") << "not rewritten";
    EXPECT_EQ(T.IndexDefs()->Count(), 0);
    T.Open();
    T.AppendRecord({2, QStringLiteral("b")});
    T.AppendRecord({1, QStringLiteral("a")});
    // Had the stored "NOME" been applied, "a" (1) would come before "b" (2).
    EXPECT_EQ(Codigos(), (Ordem{2, 1})) << "opening keeps insertion order";
    EXPECT_EQ(T.IndexDefs()->Count(), 0);
}

// The fourth argument of AddIndex lists the descending fields and the fifth the case-insensitive
// ones. They become the letters D and C after a colon, with D first when a field has both.
TEST_F(nClientDataSetMemTest, AddIndexMarksDescendingAndCaseInsensitiveFields) {
    struct Caso {
        const char* Campos;
        const char* Desc;
        const char* SemCaixa;
        const char* Definido;
    };
    // List names match whatever their case: "nome" turns NOME into "NOME:D". In the last row NOME
    // is in both lists and gets ":DC", while CODIGO is only in the descending one and gets ":D".
    const Caso Casos[] = {
        {"CODIGO;NOME", "", "", "CODIGO;NOME"},
        {"CODIGO;NOME:D", "", "", "CODIGO;NOME:D"},  // unchanged without either list
        {"NOME;CODIGO", "nome", "", "NOME:D;CODIGO"},
        {"CODIGO;NOME", "", "Nome", "CODIGO;NOME:C"},
        {"NOME;CODIGO", "NOME;CODIGO", "NOME", "NOME:DC;CODIGO:D"},
    };
    int N = 0;
    for (const Caso& C : Casos) {
        const QString Nome = QStringLiteral("IX%1").arg(++N);
        const TkbmIndexDef* Def =
            T.AddIndex(Nome, QString::fromLatin1(C.Campos), {}, QString::fromLatin1(C.Desc), QString::fromLatin1(C.SemCaixa));
        ASSERT_NE(Def, nullptr);
        EXPECT_EQ(S(Def->Name()), S(Nome));
        EXPECT_EQ(S(Def->Fields()), C.Definido) << C.Campos << " / " << C.Desc << " / " << C.SemCaixa;
    }
    // IX5 is the index of the last row, since the names count up from IX1; a row put before it
    // shifts the number.
    T.SetIndexName(QStringLiteral("IX5"));
    // Descending without case gives Caio (1), the two "bia" as 3 and 2, then "ana" and "Ana" as
    // equals, 5 before 4.
    EXPECT_EQ(Codigos(), (Ordem{1, 3, 2, 5, 4})) << "names descending ignoring case, then CODIGO descending";
}

TEST(nClientDataSetMem, AddIndexPassesThreeFieldsWithTheirLetters) {
    TnClientDataSetMem T;
    for (const char* Nome : {"A", "B", "C"})
        T.FieldDefs()->Add(QString::fromLatin1(Nome), ftString, 5);
    T.CreateDataSet();
    EXPECT_EQ(S(T.AddIndex("IX", "A;B;C", {}, "B", "B;C")->Fields()), "A;B:DC;C:C");
}

TEST_F(nClientDataSetMemTest, BothRangesEndOnTheFirstRecordInRange) {
    T.SetIndexFieldNames(QStringLiteral("CODIGO"));
    // The cursor starts on record 5, outside the range 2 to 4, so landing on 2 shows that SetRange
    // moved it.
    T.Last();
    T.SetRange(QVariantList{2}, QVariantList{4});
    EXPECT_EQ(Atual(), 2);
    EXPECT_EQ(T.RecordCount(), 3);
    T.Last();
    // This form names its field itself, so it can limit NOME while the index on CODIGO goes on
    // ordering the records.
    T.SetRange(QStringLiteral("NOME"), QVariantList{QStringLiteral("bia")}, QVariantList{QStringLiteral("bia")});
    EXPECT_EQ(Atual(), 2) << "in the current order (CODIGO)";
    EXPECT_EQ(Codigos(), (Ordem{2, 3}));
}

TEST_F(nClientDataSetMemTest, EmptyCreateAndMergeChangeLog) {
    // Moving off the first record makes a re-creation visible, because it would lose both this
    // position and the five rows.
    T.Locate(QStringLiteral("CODIGO"), 4);
    T.CreateDataSet();
    T.MergeChangeLog();
    EXPECT_TRUE(T.Active());
    EXPECT_EQ(Atual(), 4) << "nothing changes on an open table";
    EXPECT_EQ(T.RecordCount(), 5);
    T.EmptyDataSet();
    EXPECT_TRUE(T.Active());
    EXPECT_EQ(T.RecordCount(), 0);
    T.Close();
    T.CreateDataSet();
    EXPECT_TRUE(T.Active());
}

TEST_F(nClientDataSetMemTest, BadIndexesAndRangesRaiseTheTablesErrors) {
    EXPECT_EQ(S(Raised([&] { T.AddIndex("IX", "NOME;NADA", {}, "NADA"); })),
              "EDatabaseError: Tabela: Campo 'NADA' não encontrado");
    EXPECT_EQ(S(Raised([&] { T.SetIndexFieldNames("NADA"); })), "EDatabaseError: Tabela: Campo 'NADA' não encontrado");
    // Without a field name the range applies to the current index, and none is in force: the
    // SetIndexFieldNames call above failed.
    EXPECT_EQ(S(Raised([&] { T.SetRange(QVariantList{1}, QVariantList{2}); })),
              "EDatabaseError: Tabela: Nenhum índice ativo");
    EXPECT_EQ(S(Raised([&] { T.SetRange("NADA", QVariantList{1}, QVariantList{2}); })),
              "EDatabaseError: Tabela: Campo 'NADA' não encontrado");
    // More values than index fields: the memory table bounds the leading field only.
    T.SetIndexFieldNames(QStringLiteral("CODIGO"));
    T.SetRange(QVariantList{2, QStringLiteral("x")}, QVariantList{3, QStringLiteral("y")});
    EXPECT_EQ(Codigos(), (Ordem{2, 3}));
}

TEST_F(nClientDataSetMemTest, MappedObjectFollowsTheFieldListAndScrollingReportsProgress) {
    auto Mapa = std::make_unique<TMapaMem>();
    // Ownership passes to the table with the move, so the test keeps only a plain pointer and does
    // not touch it after MapFree.
    TMapaMem* M = Mapa.get();
    T.RegistrarMapper(std::move(Mapa));
    EXPECT_EQ(M->NOME, T.FieldByName(QStringLiteral("NOME"))) << "mapped at once";
    T.Close();
    // Cleared by hand, so that a value found after the reopening must come from a new mapping and
    // not from the first one.
    M->NOME = nullptr;
    T.FieldDefs()->Add(QStringLiteral("EXTRA"), ftInteger);
    T.Open();
    EXPECT_EQ(M->NOME, T.FieldByName(QStringLiteral("NOME"))) << "mapped again after the field list changed";
    EXPECT_EQ(T.Mapper(), M);
    T.MapFree();
    EXPECT_EQ(T.Mapper(), nullptr);

    T.AppendRecord({1, QStringLiteral("a")});
    T.AppendRecord({2, QStringLiteral("b")});
    int Chamadas = 0;
    // Set after the two appends so that their own cursor moves are not counted. First and Next
    // then report once each, which makes 2.
    nUtil::GanchoAtualizarProgRadial.Definir([&](TComponent* C) {
        EXPECT_EQ(C, &T);
        ++Chamadas;
    });
    T.First();
    T.Next();
    EXPECT_EQ(Chamadas, 2);
    // With the flag on, Prior still moves the cursor but no longer calls the hook.
    T.IgnorarProgRadial = true;
    T.Prior();
    EXPECT_EQ(Chamadas, 2);
}

TEST(nClientDataSetMem, StreamsItsSettingsAndAnswersTheInterfacesWithTypedFields) {
    TComponent DM;
    DM.SetName(QStringLiteral("DM"));
    // Owned by DM, which both frees it and makes it part of what is streamed when DM is written.
    auto* T = new TnClientDataSetMem(&DM);
    T->SetName(QStringLiteral("Mem"));
    T->Caption = QStringLiteral("Seleção");
    T->CadCons = QStringLiteral("CLIENTE");
    T->GridSettings()->GridDetail()->SetMasterKeyFields(QStringLiteral("CODIGO"));
    auto Gravar = [&] {
        TBytesStream Saida;
        rtl::WriteComponentText(Saida, &DM);
        return Saida.Bytes();
    };
    QByteArray Texto = Gravar();
    EXPECT_FALSE(Texto.contains("Acoes")) << "an empty list is not streamed";
    T->Acoes()->Add(QStringLiteral("ActMarcar"));
    Texto = Gravar();
    for (const char* Linha : {"CadCons = 'CLIENTE'", "GridSettings.GridDetail.MasterKeyFields = 'CODIGO'",
                              "Acoes.Strings = ("}) {
        EXPECT_TRUE(Texto.contains(Linha)) << Linha << "\n" << Texto.toStdString();
    }

    TComponent Lido;
    TBytesStream Entrada(Texto);
    rtl::ReadComponentText(Entrada, &Lido);
    auto* L = dynamic_cast<TnClientDataSetMem*>(Lido.FindComponent(QStringLiteral("Mem")));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(S(L->Caption), "Seleção");
    EXPECT_EQ(S(L->CadCons), "CLIENTE");
    EXPECT_EQ(S(L->Acoes()->Text()), S(T->Acoes()->Text()));
    EXPECT_EQ(S(L->GridSettings()->GridDetail()->MasterKeyFields()), "CODIGO");
    // Going through TComponent makes this a runtime query, as done by code that holds only the
    // component; from TnClientDataSetMem itself the conversion would be settled at compile time.
    auto* G = dynamic_cast<IGridSettings*>(static_cast<TComponent*>(L));
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->GetGridSettings(), L->GridSettings());
    EXPECT_EQ(G->GetAcoes(), L->Acoes());
    EXPECT_EQ(S(G->GetCaption()), "Seleção");
    EXPECT_EQ(dynamic_cast<ITarnexDataset*>(static_cast<TComponent*>(L))->GetGridDetail(),
              L->GridSettings()->GridDetail());

    // The field classes are chosen from the definitions when the table is created: ftInteger gives
    // TnIntegerField and ftString gives TnStringField.
    L->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    L->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    L->CreateDataSet();
    EXPECT_NE(dynamic_cast<TnIntegerField*>(L->FieldByName(QStringLiteral("CODIGO"))), nullptr);
    EXPECT_NE(dynamic_cast<TnStringField*>(L->FieldByName(QStringLiteral("NOME"))), nullptr);
    EXPECT_NE(camposteste::Def(L->FieldByName(QStringLiteral("NOME"))), nullptr);
}

}  // namespace
