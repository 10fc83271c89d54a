// Captions, totals, page attributes, data images and translated texts in query mode on the
// VENDAS fixture (tests/fixtures/report), in embedded Firebird and on the test environment's PostgreSQL. The selection's dataset is
// opened with the definition's SQL written by hand, dressed with display formats, as a run
// leaves it.
#include <gtest/gtest.h>

#include <QHash>
#include <memory>

#include <QBuffer>
#include <QImage>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Bitmap.h"
#include "query/nUtilIdiomaOrtografia_U.h"
#include "tests/report/CaptionFixture.h"
#include "tests/report/PageStoreFixture.h"
#include "tests/report/VendasScript.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TresBancos.h"

namespace {

using namespace captiontest;
using tresbancos::TBanco;

// Ends in "order by " so that Open can append the sort columns. The column order here has to match
// the field indexes the tests use, such as fVALOR and fDATA.
const QString Selecao =
    QStringLiteral("select ID, CLIENTE, DATA, VALOR, QTD, PESO, OBS, FOTO from VENDAS order by ");

// Runs the tests once per server. The schema and rows come from that server's own script, and the
// expected texts are shared, so a difference between the two shows up as a failure.
class CaptionServerTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<TBanco> {
protected:
    // Members are destroyed in reverse order, so the query goes before the connection and the
    // connection before the test database they were opened on.
    tresbancos::TBancoTeste Banco{GetParam(), QStringLiteral("vendas")};
    TFDConnection Con;
    TFDQuery Query;
    TnpqModel Model;
    std::unique_ptr<TnrwReport> R = std::make_unique<TnrwReport>();

    // The script runs before Con opens, and Query needs the open connection. The report gets the
    // model and the query as plain pointers, so both must outlive it.
    void SetUp() override {
        nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_TEST_HELPERS_DIR)});
        Banco.Executar(vendasteste::Statements(GetParam() == TBanco::Firebird ? QStringLiteral("vendas-firebird.sql")
                                                             : QStringLiteral("vendas-postgresql.sql")));
        Banco.Configurar(Con);
        Banco.Abrir(Con);
        Query.SetName(QStringLiteral("Main"));
        Query.SetConnection(&Con);
        Open(QStringLiteral("ID"));
        Model.SetRepVarDllName(QStringLiteral("npq_variaveis.dll"));
        R->SetDataModel(&Model);
        R->SetDataQuery(&Query);
        TnpqParamDef P;
        P.Alias = QStringLiteral("Complemento");
        R->Params()->AddParam(P);
    }
    // The report goes first, while the model and query it points to still exist and before the
    // plug-in folders set in SetUp are put back.
    void TearDown() override {
        R.reset();
        nUtilDll::RestaurarPastasPlugins();
        testutil::TScriptedFixture::TearDown();
    }

    // The selection ordered by OrderBy, with the display formats a run gives its fields.
    void Open(const QString& OrderBy) {
        // The query is closed before its SQL is replaced, so a test can call this again with
        // another order. Opening leaves the cursor on the first row, which the first Eval of a
        // test relies on.
        Query.Close();
        Query.SQL()->SetText(Selecao + OrderBy);
        Query.Open();
        Numeric(fVALOR)->SetDisplayFormat(QStringLiteral("#,##0.00"));
        Numeric(fQTD)->SetDisplayFormat(QStringLiteral("#,##0"));
        dynamic_cast<TDateTimeField*>(Query.Fields()->Fields(fDATA))->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }
    TNumericField* Numeric(Integer Field) { return dynamic_cast<TNumericField*>(Query.Fields()->Fields(Field)); }

    // Parses one caption and executes it on the query's current row. Output lines are joined with
    // '|', so a memo holding x and y on two lines reads "x|y". Item is the label being printed,
    // and it changes how memos and pictures come out.
    QString Eval(const QString& Caption, TnpqObject* Item = nullptr) {
        R->Input()->Clear();
        R->Input()->Add(Caption);
        TnrwTokenList Tokens;
        R->ExecuteTokens(Tokens, R->ParseTokens(R->Input(), Tokens), Item);
        QStringList Lines;
        for (Integer I = 0; I < R->Output()->Count(); ++I) {
            Lines << R->Output()->Strings(I);
        }
        return Lines.join(u'|');
    }

    // The totals set up for Captions and every level cleared, as a run starts.
    void Start(const QString& Captions) {
        // The parsed tokens are thrown away; the parse is run for what it leaves in the report. It
        // has to sit between the two setup calls, and the reset of levels 1 to 13 comes last.
        R->SetupTotalFields();
        R->Input()->SetText(Captions);
        TnrwTokenList Tokens;
        R->ParseTokens(R->Input(), Tokens);
        R->SetupTotalValues();
        R->ResetTotalValues(true, 1, 13);
    }

    // One row of an aggregate query.
    std::vector<TField*> Row(TFDQuery& Q, const QString& Sql) {
        Q.SetConnection(&Con);
        Q.SQL()->SetText(Sql);
        Q.Open();
        std::vector<TField*> Fields;
        for (Integer I = 0; I < Q.FieldCount(); ++I) {
            Fields.push_back(Q.Fields()->Fields(I));
        }
        return Fields;
    }
};

// With a label, a memo is split into output lines and the text after it is dropped, so " B"
// vanishes on the first two rows. The third row's empty memo keeps it, leaving two spaces in "A
// B". Without a label the picture field gives an empty text, and [qtd] shows that field names
// ignore case.
TEST_P(CaptionServerTest, FieldsPrintTheDataModelsDisplayTexts) {
    TnpqLabel Label;
    EXPECT_EQ(S(Eval(QStringLiteral("[CLIENTE] - [VALOR]"))), "ACME - 1.234,56");
    EXPECT_EQ(S(Eval(QStringLiteral("@ISDATA~[PESO] kg~"))), "12 kg");
    EXPECT_EQ(S(Eval(QStringLiteral("A [OBS] B"), &Label)), "A x|y");
    EXPECT_EQ(S(Eval(QStringLiteral("@VAR(EMPRESA;[VALOR];'lit')"))), "EMPRESA:fim:1.234,56,lit");
    // In query mode a memo is one argument, lines and all.
    EXPECT_EQ(S(Eval(QStringLiteral("@VAREXE(DATA;[OBS])"))), "DATA:meio:x\r\ny");
    EXPECT_EQ(S(Eval(QStringLiteral("<[FOTO]> [Step_1.DATA] [qtd]"))), "<> 12/01/2024 2");
    Query.Next();
    EXPECT_EQ(S(Eval(QStringLiteral("@ISDATA~[PESO] kg~"))), "");
    EXPECT_EQ(S(Eval(QStringLiteral("A [OBS] B"), &Label)), "A obs 2|linha");
    Query.Next();
    EXPECT_EQ(S(Eval(QStringLiteral("A [OBS] B"), &Label)), "A  B");
}

// The report adds up its totals row by row in the client, so the server's own aggregates serve as
// an independent result to compare with.
TEST_P(CaptionServerTest, TotalsEqualTheServersAggregates) {
    const QString Captions = QStringLiteral(
        "@SUM([VALOR])|@COUNT([VALOR])|@MIN([VALOR])|@MAX([VALOR])|@AVG([VALOR])\r\n"
        "@SUM([QTD])|@COUNT([QTD])|@MIN([QTD])|@MAX([QTD])|@AVG([QTD])\r\n"
        "@MIN([CLIENTE])|@MAX([CLIENTE])|@COUNT([CLIENTE])|<@SUM([DATA])>|@MIN([DATA])|@MAX([DATA])");
    Start(Captions);
    for (Query.First(); !Query.Eof(); Query.Next()) {
        R->UpdateTotalValues();
    }
    // The count is expected in the field's mask too: a count of 1000 reads 1.000,00 under VALOR
    // and 1.000 under QTD. The cast matters because Firebird's avg of an integer column is itself
    // an integer.
    for (const auto& [Field, Mask] : {std::pair{"VALOR", "#,##0.00"}, std::pair{"QTD", "#,##0"}}) {
        TFDQuery A;
        const auto F = Row(A, QStringLiteral("select sum(%1), count(*), min(%1), max(%1), avg(cast(%1 as double precision)) "
                                             "from VENDAS")
                                  .arg(QString::fromLatin1(Field)));
        QStringList Expected;
        for (TField* Value : F) {
            Expected << rtl::FormatFloat(QString::fromLatin1(Mask), Value->AsFloat());
        }
        const QString Caption = QStringLiteral("@SUM([%1])|@COUNT([%1])|@MIN([%1])|@MAX([%1])|@AVG([%1])").arg(QString::fromLatin1(Field));
        EXPECT_EQ(S(Eval(Caption)), S(Expected.join(u'|'))) << Field;
    }
    TFDQuery Dates;
    const auto D = Row(Dates, QStringLiteral("select min(DATA), max(DATA) from VENDAS"));
    // The text limits are written out, since a server's min and max depend on its collation. Here
    // "Álvaro" comes after the unaccented names. The sum of a date prints as nothing.
    EXPECT_EQ(S(Eval(QStringLiteral("@MIN([CLIENTE])|@MAX([CLIENTE])|@COUNT([CLIENTE])|<@SUM([DATA])>|@MIN([DATA])|@MAX([DATA])"))),
              "ACME|Álvaro|1000|<>|" + S(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), D[0]->AsDateTime())) + "|" +
                  S(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), D[1]->AsDateTime())));
    // Read now, because the next Start clears the totals.
    const QString Grand = Eval(QStringLiteral("@SUM([VALOR]) @SUM([QTD])"));

    // Level 2 restarts at each change of customer; level 1 goes on.
    Open(QStringLiteral("CLIENTE, ID"));
    Start(Captions);
    QHash<QString, QString> Groups;
    QString Current;
    // Reads the finished customer's totals from level 2, then returns to level 1 so that later
    // captions show the grand totals again.
    const auto Close = [&] {
        R->DisplayLevel = 2;
        Groups[Current] = Eval(QStringLiteral("@SUM([VALOR]) @SUM([QTD]) @MAX([CLIENTE])"));
        R->DisplayLevel = 1;
    };
    for (Query.First(); !Query.Eof(); Query.Next()) {
        const QString Cliente = Query.Fields()->Fields(fCLIENTE)->AsString();
        // Comparing for equality is enough, as the sort keeps a customer's rows together. The old
        // group is read before level 2 is cleared. On the first row Current is empty, so there is
        // nothing to read, but the level is still reset.
        if (Cliente != Current) {
            if (!Current.isEmpty()) {
                Close();
            }
            Current = Cliente;
            R->TotalLevel = 2;
            R->ResetTotalValues(false, 2, 2);
        }
        R->UpdateTotalValues();
    }
    // No change of customer follows the last group, so it is closed here.
    Close();
    // Level 1 must match the first run in spite of the other row order and the resets of level 2.
    EXPECT_EQ(S(Eval(QStringLiteral("@SUM([VALOR]) @SUM([QTD])"))), S(Grand));
    TFDQuery G;
    G.SetConnection(&Con);
    G.SQL()->SetText(QStringLiteral("select CLIENTE, sum(VALOR), sum(QTD) from VENDAS group by CLIENTE"));
    G.Open();
    Integer Count = 0;
    for (; !G.Eof(); G.Next(), ++Count) {
        const QString Cliente = G.Fields()->Fields(0)->AsString();
        // The maximum of a text keeps 15 bytes in the code page, so the server's name is cut the
        // same way: "Beta Distribuidora Ltda" becomes "Beta Distribuid".
        const QString Cut = rtl::codepage::Decode(rtl::codepage::Encode(Cliente).left(15));
        EXPECT_EQ(S(Groups.value(Cliente)), S(rtl::FormatFloat(QStringLiteral("#,##0.00"), G.Fields()->Fields(1)->AsFloat()) +
                                                u' ' + rtl::FormatFloat(QStringLiteral("#,##0"), G.Fields()->Fields(2)->AsFloat()) +
                                                u' ' + Cut))
            << S(Cliente);
    }
    // Guards against a group query with no rows, which would make the loop above pass without a
    // check.
    EXPECT_EQ(Count, 7);
    EXPECT_EQ(S(Groups.value(QStringLiteral("Beta Distribuidora Ltda")).section(u' ', 2, -1)), "Beta Distribuid");
}

TEST_P(CaptionServerTest, PageAttributesAreJsonWithTheValuesOfParametersAndFields) {
    R->ReportName = QStringLiteral("RelVendas");
    // A quote, a brace and a backslash would break the JSON if the value were inserted unescaped.
    R->Params()->Params(0)->SetValue(QStringLiteral("A\"B}\\"));
    R->SetAtributosConfigRep(QStringLiteral(R"({"Complemento":"[Complemento]","Obs":"[OBS]","Cliente":"[CLIENTE]"})"));
    R->CompileStrings(true);
    // Parsing and dumping with sorted keys makes the comparison independent of key order and
    // spacing. NomeInterno appears although the template does not name it.
    EXPECT_EQ(S(testutil::RunPython(
                  QStringLiteral("import json,sys\nsys.stdout.write(json.dumps(json.loads(sys.argv[1]), sort_keys=True))"),
                  {R->ExecuteAtributos()})),
              R"({"Cliente": "ACME", "Complemento": "A\"B}\\", "NomeInterno": "Vendas", "Obs": "x\r\ny"})");
}

TEST_P(CaptionServerTest, DataImagesDrawTheBlobsPictureInTheLabelsBox) {
    QImage Png(6, 4, QImage::Format_RGB32);
    Png.fill(QColor(200, 10, 30));
    // One odd pixel off centre reveals a flipped picture: upside down it would land on (1, 1),
    // mirrored on (4, 2).
    Png.setPixel(1, 2, qRgb(0, 0, 255));
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Png.save(&Buffer, "PNG"));
    TFDQuery Update;
    Update.SetConnection(&Con);
    const struct {
        Integer Id;
        // Row 1 gets a real picture and row 2 bytes that are no image. Row 3 is not touched and
        // supplies the null blob.
        QByteArray Value;
    } Rows[] = {{1, Bytes}, {2, QByteArray("nenhuma imagem")}};
    for (const auto& Row : Rows) {
        Update.SQL()->SetText(QStringLiteral("update VENDAS set FOTO = :F where ID = %1").arg(Row.Id));
        Update.ParamByName(QStringLiteral("F"))->SetAsBlob(Row.Value);
        Update.ExecSQL();
    }
    Open(QStringLiteral("ID"));
    TnpqLabel Label;
    Label.SetLeft(10);
    Label.SetTop(20);
    Label.SetWidth(60);
    Label.SetHeight(40);
    storetest::TPaginaStore Pagina(*R);
    EXPECT_EQ(S(Eval(QStringLiteral("[FOTO]"), &Label)), "");
    // Outside normal drawing the same caption writes no image, which is why a single record is
    // expected at the end.
    R->IsDrawNormal = false;
    EXPECT_EQ(S(Eval(QStringLiteral("[FOTO]"), &Label)), "");
    R->IsDrawNormal = true;
    Query.Next();
    EXPECT_EQ(S(Eval(QStringLiteral("[FOTO]"), &Label).left(7)), "#Erro: ");
    EXPECT_GT(Eval(QStringLiteral("[FOTO]"), &Label).size(), 7);
    // A null blob draws nothing and is no error.
    Query.Next();
    EXPECT_TRUE(Query.Fields()->Fields(fFOTO)->IsNull());
    EXPECT_EQ(S(Eval(QStringLiteral("<[FOTO]>"), &Label)), "<>");
    const auto Imgs = Pagina.DoTipo(nrwItemImage);
    ASSERT_EQ(Imgs.size(), 1u);
    // The record carries the label's box, 10 + 60 = 70 and 20 + 40 = 60, while the stored picture
    // keeps its own 6 x 4 pixels.
    EXPECT_EQ(Imgs[0].ImageLeft(), 10);
    EXPECT_EQ(Imgs[0].ImageTop(), 20);
    EXPECT_EQ(Imgs[0].ImageRight(), 70);
    EXPECT_EQ(Imgs[0].ImageBottom(), 60);
    TBitmap B;
    ASSERT_TRUE(Pagina.Store().LoadImage(Imgs[0].ImageStart(), Imgs[0].ImageLength(), B));
    EXPECT_EQ(B.ToImage().convertToFormat(QImage::Format_RGB32), Png);
}

TEST_P(CaptionServerTest, PrintedTextsPassThroughTheTermTranslation) {
    Banco.Executar({QStringLiteral("create table IDIOMAORTOGRAFIA (CODIGOIDIOMA integer, TERMOORIGINAL ") +
                        Banco.Texto(60) + QStringLiteral(", TERMOTRADUZIDO ") + Banco.Texto(60) +
                        QStringLiteral(", OBS integer)"),
                    QStringLiteral("insert into IDIOMAORTOGRAFIA values (1, 'VALOR TOTAL', 'Total amount', 1)")});
    TnDMConexao DM;
    DM.ModoTeste = true;
    // Cleared before the connection opens, so that no handler of the data module runs against this
    // small test database.
    DM.nSQLConnection->AfterConnect = {};
    Banco.Configurar(*DM.nSQLConnection);
    Banco.Abrir(*DM.nSQLConnection);
    // The global points to a local object, so it has to be set back to null before the test ends.
    nDMConexao_U::nDMConexao = &DM;
    TnUtilIdiomaOrtografia* Idioma = nUtilIdiomaOrtografia_U::nIdiomaOrtografia();
    // The stored term is 'VALOR TOTAL'. The match ignores case and the closing colon, and the
    // colon is kept: "Total amount:".
    const Integer I = R->AddLabel(QStringLiteral("L"), QStringLiteral("Valor total:"), true, 0, 0, 20, 200);
    R->CompileStrings(true);
    for (const auto& [Codigo, Esperado] : {std::pair{1, "Total amount:"}, std::pair{0, "Valor total:"}}) {
        Idioma->SetCodigoIdioma(Codigo);
        storetest::TPaginaStore Pagina(*R);
        R->PrintObject(R->GetObjects(I));
        EXPECT_EQ(S(Pagina.Textos()), Esperado) << Codigo;
    }
    // Language 0 prints the original text. The language is held outside this test, so it is put
    // back for those that follow.
    Idioma->SetCodigoIdioma(0);
    nDMConexao_U::nDMConexao = nullptr;
    nTipos::ResetTipoConAtual();
}

INSTANTIATE_TEST_SUITE_P(Servers, CaptionServerTest, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
