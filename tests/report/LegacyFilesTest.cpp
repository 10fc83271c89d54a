// Report files of the older report tool (".rpt"): which reader a file goes to, the sectioned
// format (settings, tables, values with their filter rows, links, sections, layout) and the block
// format (BEGIN/END blocks), on a 96 pixels-per-inch screen, with what failures leave behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TarnexPaths.h"
#include "platform/rtl/FormatSettings.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqQuery.h"
#include "query/npqClass/npqTables.h"
#include "tests/report/ReportFixture.h"

using reporttest::S;

namespace {

// Ends in a slash because the tests append a bare file name to it.
const QString FixtureDir = QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/legacy/");

// Sections of a sectioned file after its four opening lines, of that version.
QByteArray Sectioned(const char* Version, const QByteArray& Body) {
    // The four opening lines end with the [SETTINGS] header, so Body starts inside that section.
    // It may begin with setting keys such as PageTop=0.25, or go straight on to [TABLES] when no
    // setting matters.
    return QByteArray("[Wobrix REPORT WIZARD]\r\nVersion=") + Version + "\r\nCreated=01/01/1999\r\n[SETTINGS]\r\n" +
           Body;
}

// A block file whose REPORT block holds Report, followed by Blocks.
QByteArray Blocks(const QByteArray& Report, const QByteArray& Blocks) {
    return "Wobrix REPORT WIZARD\r\nBEGIN REPORT\r\n" + Report + "END REPORT\r\n" + Blocks;
}

// The file resolution equals that of the test screen, so positions come through unscaled. It is
// three lines long, and adding one would shift the line numbers that the failure messages below
// quote.
const QByteArray Report96 = "  FileVersion = 3.5\r\n  ProductRevision = M\r\n  PixelsPerInch = 96\r\n";

// The decimal separator of the locale for a scope.
class TDecimalSeparator {
public:
    // The setting is shared by the whole program, so the object must live only as long as the code
    // that needs this separator.
    explicit TDecimalSeparator(QChar Separator) { rtl::FormatSettings().DecimalSeparator = Separator; }
    // Resets the format settings as a whole and does not put back a remembered separator. Nested
    // scopes would therefore not return to the outer one's value.
    ~TDecimalSeparator() { rtl::ResetFormatSettings(); }
};

// Fixture for both formats: a report R with a small data model attached, ways to feed it a file
// and to announce the prompts it will raise, and helpers that turn parts of the report into short
// strings. A test can then compare a whole list of tables, conditions or joins in one expectation,
// and a mismatch shows the full list.
class LegacyFilesTest : public reporttest::ReportFixture {
protected:
    // Holds the files that tests write, and is deleted with its contents when the fixture object
    // goes.
    QTemporaryDir Dir;
    // R keeps a pointer to this model from SetUp to TearDown, so the model has to outlive that
    // span.
    TnpqModel Model;

    // Tables CLIENTE_TAB "CLIENTE" (CODIGO, NOME, DESDE), FATURAS.DB "FATURA" (NUMERO) and
    // VENDAS "VENDA" (CLIENTE_ID "Cliente", EMISSAO).
    void SetUp() override {
        ReportFixture::SetUp();
        // CreateTable returns an index, which Tables turns into the table. Names and aliases
        // differ on purpose here and below: the name that ends up in the query then shows whether
        // it came from the file or through the model.
        TnpqTable* Cliente = Model.Tables(
            Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE_TAB"), QStringLiteral("CLIENTE")));
        Cliente->CreateField(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), ftInteger, 4);
        Cliente->CreateField(QStringLiteral("NOME"), QStringLiteral("NOME"), ftString, 40);
        Cliente->CreateField(QStringLiteral("DESDE"), QStringLiteral("DESDE"), ftDate, 8);
        // The name includes its ".DB", so a file path ending in FATURAS.DB matches it and yields
        // FATURA, while CLIENTE.DB has no such entry and merely loses its extension in the
        // sectioned format.
        TnpqTable* Fatura = Model.Tables(
            Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("FATURAS.DB"), QStringLiteral("FATURA")));
        Fatura->CreateField(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), ftInteger, 4);
        TnpqTable* Venda =
            Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDA")));
        // The one field whose alias differs from its name: a join on CLIENTE_ID that shows
        // "Cliente" has gone through the model.
        Venda->CreateField(QStringLiteral("CLIENTE_ID"), QStringLiteral("Cliente"), ftInteger, 4);
        Venda->CreateField(QStringLiteral("EMISSAO"), QStringLiteral("EMISSAO"), ftDate, 8);
        // Attached last, once the model holds its tables and fields.
        R->SetDataModel(&Model);
    }

    void TearDown() override {
        // The model is a member of this class and is destroyed before the base part of the
        // fixture, so R has to let go of it first or it would keep a dangling pointer.
        R->SetDataModel(nullptr);
        ReportFixture::TearDown();
    }

    // Bytes written as a file and loaded as a definition.
    bool Load(const QByteArray& Bytes) {
        // The name is the same for each call. Truncate makes a later, shorter file replace the
        // earlier one completely, which the tests that load in a loop rely on.
        const QString Path = Dir.filePath(QStringLiteral("Teste.rpt"));
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Bytes);
        // Closing flushes the bytes to disk; without it the report could read an incomplete file.
        F.close();
        return R->LoadFromFile(Path);
    }

    // The next prompt is the message form of that kind with exactly Text.
    void ExpectDialog(const QString& Text, TnMsgDlgType Kind) {
        // This only queues the expectation, so it has to be called before the action that opens
        // the form. Text and Kind are captured by value because the handler runs later, when this
        // function has already returned.
        Script.ExpectModal().Do([Text, Kind](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            // On a form of another class the assertion leaves only the handler, so the lines below
            // never use a null pointer.
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            EXPECT_EQ(Form->Tipo(), Kind);
            // The form is modal, so the code under test does not continue until a button has
            // closed it.
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }

    // The next prompt is a platform message box (the application's error box, a plain box).
    void ExpectBox(const QString& Text, TMsgDlgType Kind) { Script.ExpectMessage(Text).OfType(Kind); }

    // The checks on tables, values, joins and filters look at this first query of the report.
    TnpqQuery* Q() { return R->GetQueries(0); }

    // "alias=name top,left,height,width" of the live tables, joined by blanks.
    std::string Tables() {
        QStringList Parts;
        for (Integer I = 0; I < Q()->TableCount(); ++I) {
            const TnpqTable* T = Q()->Tables(I);
            // The two names go in with one arg call, so a "%" and digit inside a name is not taken
            // for a place marker. The numbers then fill %3 to %6 in turn. A query without tables
            // gives an empty string.
            Parts << QStringLiteral("%1=%2 %3,%4,%5,%6")
                         .arg(T->TableAlias(), T->TableName())
                         .arg(T->Top())
                         .arg(T->Left())
                         .arg(T->Height())
                         .arg(T->Width());
        }
        return S(Parts.join(u' '));
    }

    // "position:operator:text" of the conditions of a value's filter column.
    std::string Conditions(const QString& ValueAlias) {
        TnpqPowerFilter* Filter = Q()->Filter();
        // Has to stand before the lookup: asking for an alias without a column is a normal case
        // here, answered with "none", and should not raise an error prompt in the middle of a
        // test.
        TnpqQuietLookup Quiet(Filter->ShowError);
        const TnpqFilterValue* Column = Filter->ValuesByAlias(QString(), ValueAlias);
        if (Column == nullptr) {
            // Told apart from an empty string, which means that the column exists but has no
            // condition.
            return "none";
        }
        QStringList Parts;
        for (Integer I = 0; I < Column->FilterCount(); ++I) {
            const TnpqFilterItem* C = Column->Filters(I);
            // A trailing "!" marks a condition that is not in the WHERE part. The expected strings
            // below have none, so a condition that moved out of it would fail the comparison.
            // "2:7:X|" reads as position 2, operator 7, text "X|".
            Parts << QStringLiteral("%1:%2:%3").arg(C->Position()).arg(C->Operator()).arg(C->Filter()) +
                         (C->InWhere() ? QString() : QStringLiteral("!"));
        }
        return S(Parts.join(u' '));
    }

    // "left op right" of each pair of a join.
    static std::string Pairs(const TnpqJoin* J) {
        QStringList Parts;
        for (Integer I = 0; I < J->FieldCount(); ++I) {
            const TnpqJoinField* F = J->Fields(I);
            // The operator is written as its number, so "CODIGO 0 CLIENTE" is the pair CODIGO and
            // CLIENTE joined with operator 0.
            Parts << QStringLiteral("%1 %2 %3").arg(F->LeftFieldAlias()).arg(F->JoinOper()).arg(F->RightFieldAlias());
        }
        return S(Parts.join(QStringLiteral(", ")));
    }

    // The order is left, top, height, width, which is the field order of a layout line. Tables()
    // puts top before left, so the two kinds of string must not be compared or copied into each
    // other.
    static std::string Box(const TnpqObject* Item) {
        return S(QStringLiteral("%1,%2,%3,%4").arg(Item->Left()).arg(Item->Top()).arg(Item->Height()).arg(Item->Width()));
    }
};

// ---- Which reader -------------------------------------------------------------------------------

TEST_F(LegacyFilesTest, TheFirstTwoLinesChooseTheReader) {
    // The smallest complete body: the empty lists in the order the format wants them, and one
    // label. That label is what the object count at the end of the loop looks for.
    const QByteArray Layout = "[TABLES]\r\n[FILTERS]\r\n[LINKS]\r\n[SECTIONS]\r\n[LAYOUT]\r\n"
                              "0|lbl|0|0|10|10|A|0|0|Arial|0|8|0|0|0|0|\r\n";
    // A null Info or Box means that no prompt of that kind is announced for the case.
    struct Case {
        const char* Name;
        QByteArray Text;
        bool Result;
        const char* Info;  // an information dialog
        const char* Box;   // a plain message box
    };
    const Case Cases[] = {
        {"magic alone", Blocks(Report96, ""), true, nullptr, nullptr},
        {"magic in angle brackets", "<Wobrix REPORT WIZARD>\r\nBEGIN REPORT\r\n" + Report96 + "END REPORT\r\n", true,
         nullptr, nullptr},
        // In square brackets it is a sectioned file, whose second line is then its version.
        {"bracketed magic before BEGIN REPORT", "[Wobrix REPORT WIZARD]\r\nBEGIN REPORT\r\n", false, nullptr,
         "ERROR: This is a version BEGIN report file format.  You need this version or later of X Report Wizard to "
         "open this file."},
        {"magic in other case", "wobrix report wizard\r\nBEGIN REPORT\r\n", false,
         "The file you have selected is not a valid report file.", nullptr},
        {"sectioned", Sectioned("3.0", Layout), true, nullptr, nullptr},
        {"no settings header", "[Wobrix REPORT WIZARD]\r\nVersion=3.0\r\nx=y\r\n[SETTING]\r\n" + Layout, false,
         "The SETTINGS section is invalid or not found.", nullptr},
    };
    // The prompts are announced before Load because they are answered while it runs. The two kinds
    // are separate: a file that is not recognised or lacks its settings gets the information form,
    // a version that is too late the plain box.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Info != nullptr) {
            ExpectDialog(QString::fromUtf8(C.Info), nmtInformation);
        }
        if (C.Box != nullptr) {
            ExpectBox(QString::fromUtf8(C.Box), mtCustom);
        }
        EXPECT_EQ(Load(C.Text), C.Result);
        // The condition groups as (Result and starts with "[") ? 1 : 0. Only a sectioned file that
        // was read has the label; the block files here hold no items. The last case comes after
        // one that left a label, so its 0 also shows that a failed load does not keep the former
        // report's items.
        EXPECT_EQ(R->ObjectCount(), C.Result && C.Text.startsWith('[') ? 1 : 0);
    }
}

// ---- The sectioned format -----------------------------------------------------------------------

TEST_F(LegacyFilesTest, TheSectionedSampleFillsPageQuerySectionsAndLayout) {
    // The second report header is refused by the section slots, and reading goes on.
    ExpectError(QStringLiteral("Erro: O número de máximo de Report Headers já existe. \r\n\r\nA seção não foi somada."));
    ASSERT_TRUE(R->LoadFromFile(FixtureDir + QStringLiteral("Clientes.rpt")));

    const TnpqPage* P = R->Page();
    EXPECT_EQ(P->PageSize(), npqPageA4);
    EXPECT_EQ(P->PageOrientation(), npqPageLandscape);
    EXPECT_DOUBLE_EQ(P->MarginTop(), 0.5);
    EXPECT_DOUBLE_EQ(P->MarginBottom(), 0.25);
    // The label measures are taken over although label printing itself stays off, as the Active
    // check below shows.
    EXPECT_EQ(R->Labels()->NumberAcross, 3);
    EXPECT_EQ(R->Labels()->NumberDown, 10);
    EXPECT_DOUBLE_EQ(R->Labels()->GutterAcross, 0.125);
    EXPECT_DOUBLE_EQ(R->Labels()->LabelWidth, 2.625);
    EXPECT_FALSE(R->Labels()->Active);
    // Windows-1252 text; captions and fonts from "caption|size|name|style".
    EXPECT_EQ(S(P->TitleCaption()), "Relação de Clientes");
    EXPECT_EQ(S(P->TitleFont()->Name()), "Arial");
    EXPECT_EQ(P->TitleFont()->Size(), 12);
    EXPECT_EQ(P->TitleFont()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(S(P->HeaderCaption()), "Por código");
    EXPECT_EQ(P->HeaderFont()->Style(), TFontStyles{fsItalic});
    // Empty size and name: 10-point Arial.
    EXPECT_EQ(S(P->FooterCaption()), "");
    EXPECT_EQ(S(P->FooterFont()->Name()), "Arial");
    EXPECT_EQ(P->FooterFont()->Size(), 10);
    EXPECT_EQ(P->FooterFont()->Style(), TFontStyles{});
    EXPECT_EQ(S(P->RecordFont()->Name()), "Courier New");
    EXPECT_EQ(P->RecordFont()->Style(), (TFontStyles{fsBold, fsItalic}));

    // A drive path's file name without ".DB"; ":alias:table"; a name the data model knows
    // becomes that table's alias.
    EXPECT_EQ(Tables(), "CLI=CLIENTE 10,20,165,115 PED=pedidos 0,0,100,100 FAT=FATURA 5,6,7,8");

    ASSERT_EQ(Q()->ValueCount(), 2);
    // The sample's two values are checked field by field because the fields of a line are found by
    // counting. One field too many or too few would shift what follows it, such as width,
    // alignment and mask.
    const TnpqQueryValue* Codigo = Q()->Values(0);
    EXPECT_EQ(S(Codigo->ValueAlias()), "Codigo");
    EXPECT_EQ(Codigo->Show(), npqShowSum);
    EXPECT_EQ(Codigo->Sort(), npqSortAscending);
    EXPECT_EQ(Codigo->DataType(), ftFloat);
    EXPECT_EQ(Codigo->Width(), 12);
    EXPECT_EQ(Codigo->Alignment(), taRightJustify);
    EXPECT_EQ(S(Codigo->Mask()), "#,##0");
    // The filter rows are stored apart from the value lines and reach the column through the
    // value's alias. The first number is the row's position: this condition comes from row 1, that
    // of Nome from row 2.
    EXPECT_EQ(Conditions(QStringLiteral("Codigo")), "1:0:ABC|");
    // A data-type field longer than two characters is dropped and the next one read in its place.
    const TnpqQueryValue* Nome = Q()->Values(1);
    EXPECT_EQ(Nome->DataType(), ftString);
    EXPECT_EQ(Nome->Width(), 40);
    EXPECT_EQ(Nome->Sort(), npqSortDescending);
    EXPECT_EQ(Nome->Alignment(), taCenter);
    EXPECT_EQ(Conditions(QStringLiteral("Nome")), "2:7:X|");

    // One left join; the second line names the tables the other way round: its type is ignored
    // and its pair is turned round to fit the join (PED.EMISSAO >= CLI.DESDE).
    ASSERT_EQ(Q()->JoinCount(), 1);
    const TnpqJoin* J = Q()->Joins(0);
    EXPECT_EQ(S(J->LeftTableAlias() + u'>' + J->RightTableAlias()), "CLI>PED");
    EXPECT_EQ(J->JoinType(), npqJoinLeft);
    EXPECT_EQ(Pairs(J), "CODIGO 0 CLIENTE, DESDE 4 EMISSAO");

    // 20 + 0.5 inch of top margin; a line with flag 0 adds nothing; code 9 keeps the detail kind.
    EXPECT_EQ(ActiveSlots(), "0:68 1:88 8:106 9:116 50:132 51:152");
    // The number before the colon in ActiveSlots is the index that GetSections takes, so these
    // flags belong to sections of the list just compared.
    EXPECT_TRUE(R->GetSections(1)->StartPage);
    EXPECT_FALSE(R->GetSections(8)->StartPage);
    EXPECT_TRUE(R->GetSections(50)->StartNumber);

    // The four are lblTitulo, shpCaixa, linTraco and imgLogo, each looked up below. The count
    // makes sure that nothing else came in from the lines that are meant to be skipped.
    ASSERT_EQ(R->ObjectCount(), 4);
    const TnpqLabel* Title = R->LabelByName(QStringLiteral("lblTitulo"));
    EXPECT_EQ(Box(Title), "100,60,20,200");
    EXPECT_EQ(S(Title->Caption()), "Relação de clientes");
    EXPECT_EQ(Title->Alignment, npqaCenter);
    EXPECT_EQ(Title->Color, clWhite);
    EXPECT_EQ(S(Title->Font()->Name()), "Arial");
    EXPECT_EQ(Title->Font()->Color(), clRed);
    EXPECT_EQ(Title->Font()->Size(), 10);
    EXPECT_EQ(Title->Font()->Style(), TFontStyles{fsBold});
    const TnpqShape* Caixa = R->ShapeByName(QStringLiteral("shpCaixa"));
    // Rectangles and lines are the same class and differ only in ObjectType, so the type has to be
    // checked besides the name.
    EXPECT_EQ(Caixa->ObjectType(), npqObjectRectangle);
    EXPECT_EQ(Caixa->Brush()->Style(), bsClear);
    EXPECT_EQ(Caixa->Pen()->Mode(), pmCopy);
    EXPECT_EQ(Caixa->Pen()->Style(), psDot);
    EXPECT_EQ(Caixa->Pen()->Width(), 3);
    EXPECT_EQ(R->ShapeByName(QStringLiteral("linTraco"))->ObjectType(), npqObjectHorzLine);
    // Type 2 and a line of six fields add nothing; an image without a file asks for none.
    EXPECT_FALSE(R->ObjectNameExists(QStringLiteral("rtfTexto")));
    EXPECT_FALSE(R->ObjectNameExists(QStringLiteral("lblCurto")));
    EXPECT_EQ(Box(R->ImageByName(QStringLiteral("imgLogo"))), "0,0,10,10");
}

// The limit is "3.1" and the comparison goes character by character. "3.10" starts with the whole
// of "3.1" and is longer, so it counts as later and is refused. "10.0" is decided by its first
// character, "1" before "3", so it is read.
TEST_F(LegacyFilesTest, VersionsCompareAsText) {
    // One shape is enough to tell a file that was read to its end from one refused at its second
    // line.
    const QByteArray Body = "[TABLES]\r\n[FILTERS]\r\n[LINKS]\r\n[SECTIONS]\r\n[LAYOUT]\r\n"
                            "3|shp|0|0|10|10|0|0|0|4|0|1|\r\n";
    struct Case {
        const char* Version;
        bool Read;
    };
    // "3.10" is later than "3.1"; "10.0" earlier.
    const Case Cases[] = {{"3.1", true}, {"3.0", true}, {"2.0", true}, {"10.0", true}, {"3.10", false}, {"3.2", false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Version);
        if (!C.Read) {
            ExpectBox(QStringLiteral("ERROR: This is a version %1 report file format.  You need this version or later of "
                                     "X Report Wizard to open this file.")
                          .arg(QLatin1String(C.Version)),
                      mtCustom);
        }
        EXPECT_EQ(Load(Sectioned(C.Version, Body)), C.Read);
        // The count stays 1 over four files read in a row and falls to 0 at the first refusal.
        // Loading thus starts from an empty report instead of adding to the last one, and does so
        // even when the version is then refused.
        EXPECT_EQ(R->ObjectCount(), C.Read ? 1 : 0);
    }
}

// The version decides how the text splits. The newer form is "caption|size|name|style"; that of
// version 1.0 is "size\name\style", with no caption. A missing size or name falls back to 10 and
// Arial.
TEST_F(LegacyFilesTest, FontSettingsSplitIntoCaptionSizeNameAndStyle) {
    struct Case {
        const char* Version;
        const char* Value;
        const char* Caption;
        const char* Name;
        Integer Size;
        TFontStyles Style;
    };
    // The style may be a word or a number: BOLD and ITALICS in capitals, and here 3 for italic and
    // 4 for both. A lower-case "bold" matches nothing and leaves the style empty rather than
    // failing.
    const Case Cases[] = {
        {"3.0", "Clientes|12|Arial|BOLD", "Clientes", "Arial", 12, {fsBold}},
        {"3.0", "A|9|Verdana|4", "A", "Verdana", 9, {fsBold, fsItalic}},
        {"3.0", "A|9|Verdana|ITALICS", "A", "Verdana", 9, {fsItalic}},
        {"3.0", "A|||bold", "A", "Arial", 10, {}},
        // Without separators every field reads empty and the whole text is the style.
        {"3.0", "Só título", "", "Arial", 10, {}},
        {"1.0", "12\\Courier New\\BOLD", "", "Courier New", 12, {fsBold}},
        {"1.0", "8\\Courier New\\3", "", "Courier New", 8, {fsItalic}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        // Called directly, without a file. The first argument picks the font: 1 is the title, 4
        // the record font used after the loop. The same page serves each case in turn, so every
        // one has to overwrite what the one before it left.
        R->LoadGrid(1, QString::fromUtf8(C.Version), QString::fromUtf8(C.Value));
        const TnpqPage* P = R->Page();
        EXPECT_EQ(S(P->TitleCaption()), C.Caption);
        EXPECT_EQ(S(P->TitleFont()->Name()), C.Name);
        EXPECT_EQ(P->TitleFont()->Size(), C.Size);
        EXPECT_EQ(P->TitleFont()->Style(), C.Style);
    }
    // The last case of the loop left the title caption empty. It is still empty after this call,
    // so "Ignorado" did not slip into the title.
    R->LoadGrid(4, QStringLiteral("3.0"), QStringLiteral("Ignorado|7|Tahoma|2"));
    EXPECT_EQ(S(R->Page()->TitleCaption()), "");  // the record font has no caption
    EXPECT_EQ(R->Page()->RecordFont()->Size(), 7);

    // The "Font..." keys count only in version 1.0 files.
    const QByteArray Body = "FontTitle=12\\Courier New\\BOLD\r\nFontFooter=9\\Arial\\2\r\n";
    // The body has no [TABLES] or later section: a file may end inside its settings and still be
    // read.
    ASSERT_TRUE(Load(Sectioned("1.0", Body)));
    EXPECT_EQ(S(R->Page()->TitleFont()->Name()), "Courier New");
    EXPECT_EQ(R->Page()->FooterFont()->Size(), 9);
    // The page keeps its title font from one load to the next. Courier New left over from the load
    // before therefore shows that the key was passed over; an applied key would give Times New
    // Roman.
    ASSERT_TRUE(Load(Sectioned("3.0", "FontTitle=14\\Times New Roman\\BOLD\r\n")));
    EXPECT_EQ(S(R->Page()->TitleFont()->Name()), "Courier New");
}

// A table line is "path~alias~top~left~height~width~". With ~CLI~10~20~165~115~ version 3.0 gives
// 10,20,165,115, while 2.0 and 2.1 stop after the alias and leave four zeros although the numbers
// are there.
TEST_F(LegacyFilesTest, TablePositionsDependOnTheVersion) {
    struct Case {
        const char* Version;
        const char* Line;
        const char* Tables;
    };
    const Case Cases[] = {
        {"3.0", "C:\\dados\\CLIENTE.DB~CLI~10~20~165~115~", "CLI=CLIENTE 10,20,165,115"},
        // Up to 2.1 only path and alias; before 2.5 the final "~" may be missing.
        {"2.0", "C:\\dados\\CLIENTE.DB~CLI~10~20~165~115~", "CLI=CLIENTE 0,0,0,0"},
        {"2.1", "C:\\dados\\CLIENTE.DB~CLI~10~20~165~115", "CLI=CLIENTE 0,0,0,0"},
        {"2.4", "C:\\dados\\CLIENTE.DB~CLI~10~20~165~115", "CLI=CLIENTE 10,20,165,115"},
        {"3.0", ":DADOS:pedidos~PED~0~0~100~100~", "PED=pedidos 0,0,100,100"},
        {"3.0", ":pedidos~PED~0~0~100~100~", "PED=pedidos 0,0,100,100"},
        {"3.0", "C:\\FATURAS.DB~FAT~1~2~3~4~", "FAT=FATURA 1,2,3,4"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        // The file ends after its one table line. The alias CLI comes back in several cases
        // without an "already exists" error, so each load starts with an empty table list.
        ASSERT_TRUE(Load(Sectioned(C.Version, QByteArray("[TABLES]\r\n") + C.Line + "\r\n")));
        EXPECT_EQ(Tables(), C.Tables);
    }
}

// In a row the second field is the operator and the fields after it are the values. Blank values
// are left out: "x|1|1| |9|||" has operator 1 and the values 1, blank and 9, which become "1|9|".
TEST_F(LegacyFilesTest, FilterRowsAddConditionsOfTheValuesColumn) {
    Q()->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("CLI"));
    // The column that a row fills is found through this value, so the table and the value have to
    // exist before LoadFilterRow is called with the value's index.
    const Integer Value = Q()->AddValue(QStringLiteral("CLI"), QStringLiteral("NOME"), QStringLiteral("Nome"));
    struct Case {
        const char* Row;
        const char* Conditions;
    };
    const Case Cases[] = {
        {"|0|ABC|||||", "1:0:ABC|"},
        {"x|1|1| |9|||", "1:1:1|9|"},
        // A row of blanks adds nothing, and the column is not made for it.
        {"      ", "none"},
        {"|12||||||", "1:12:|"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // Each case starts without columns. Otherwise the blank row would still find the column of
        // the case before it and "none" could not be told apart.
        Q()->Filter()->ClearValues();
        R->LoadFilterRow(Value, 1, QString::fromUtf8(C.Row));
        EXPECT_EQ(Conditions(QStringLiteral("Nome")), C.Conditions);
    }
    // Operator 12 is accepted in the last case above and 13 is refused, so 12 is the highest. The
    // two errors differ: a number out of range is the report's own, a text that is no number a
    // conversion error. Called directly they reach the caller as exceptions instead of a message
    // box.
    EXPECT_THROW(R->LoadFilterRow(Value, 1, QStringLiteral("|13|A|||||")), EnpqError);
    EXPECT_THROW(R->LoadFilterRow(Value, 1, QStringLiteral("|igual|A|||||")), EConvertError);
}

TEST_F(LegacyFilesTest, TheFilesResolutionScalesSectionsAndItems) {
    // Positions are in dots of the file's resolution, but PageTop is in inches. Only the former
    // are scaled by 96/120; the margin is 0.25 * 96 = 24 whatever PixelsPerInch says. The line
    // with code 9 has no kind before it to continue, so it adds nothing and the margin goes to the
    // line after it.
    const QByteArray Body = "PixelsPerInch=120\r\nPageTop=0.25\r\n[TABLES]\r\n[FILTERS]\r\n[LINKS]\r\n[SECTIONS]\r\n"
                            "1|1||25|9|0|0|0|0|\r\n"  // code 9 on the first line: no section
                            "2|1||20|0|0|0|0|0|\r\n3|1||20|3|0|0|0|0|\r\n[LAYOUT]\r\n"
                            "0|lbl|100|50|20|200|A|0|0|Arial|0|8|0|0|0|0|\r\n";
    ASSERT_TRUE(Load(Sectioned("3.0", Body)));
    // 20 at 120 ppi is 16 on screen; the first section adds the top margin (24).
    EXPECT_EQ(ActiveSlots(), "0:40 8:56");
    // Four fifths of each number in the line: 100 to 80, 50 to 40, 20 to 16 and 200 to 160.
    EXPECT_EQ(Box(R->GetObjects(0)), "80,40,16,160");
}

// Failures show the error in the application's error box; what came before stays.
TEST_F(LegacyFilesTest, SectionedFailuresKeepWhatWasReadBefore) {
    // Stands before the failing line in the cases that should keep something, so its survival
    // shows that earlier work is not undone.
    const QByteArray Table = "[TABLES]\r\nC:\\CLIENTE.DB~CLI~0~0~10~10~\r\n";
    const QByteArray Lists = "[FILTERS]\r\n[LINKS]\r\n[SECTIONS]\r\n";
    struct Case {
        const char* Name;
        QByteArray Body;
        const char* Error;
    };
    // An empty line is not skipped in any of these lists: its first number is read as '' and
    // fails. A resolution of 0 or below fails only where a section or an item has to be scaled, so
    // the tables are already in. In the last case 1000 dots at 1 per inch become 1000 * 96 = 96000
    // on screen, more than a section's height may be.
    const Case Cases[] = {
        {"integer", "PageType=A4\r\n" + Table, "'A4' não é um valor inteiro válido."},
        {"decimal", "PageTop=meia\r\n" + Table, "'meia' não é um valor de ponto flutuante válido."},
        {"ordinal", Table + Lists + "[LAYOUT]\r\n0|l|0|0|1|1|A|9|0|Arial|0|8|0|0|0|0|\r\n",
         "Erro: O valor 9 não é válido para Alignment."},
        {"alias twice", Table + "C:\\FATURAS.DB~CLI~0~0~10~10~\r\n", "Erro: Apelido de tabela [CLI] já existe."},
        {"empty table line", Table + "\r\n", "'' não é um valor inteiro válido."},
        {"empty layout line", Table + Lists + "[LAYOUT]\r\n\r\n", "'' não é um valor inteiro válido."},
        {"empty link line", Table + "[FILTERS]\r\n[LINKS]\r\n\r\n", "'' não é um valor inteiro válido."},
        {"resolution 0", "PixelsPerInch=0\r\n" + Table + Lists + "1|1||20|0|0|0|0|0|\r\n",
         "Erro: Resolução do arquivo inválida (PixelsPerInch = 0)"},
        {"negative resolution", "PixelsPerInch=-96\r\n" + Table + Lists + "[LAYOUT]\r\n3|s|0|0|1|1|0|0|0|4|0|1|\r\n",
         "Erro: Resolução do arquivo inválida (PixelsPerInch = -96)"},
        {"height past a section's", "PixelsPerInch=1\r\n" + Table + Lists + "1|1||1000|0|0|0|0|0|\r\n",
         "Erro: O valor 96000 não é válido para Height."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectBox(QString::fromUtf8(C.Error), mtError);
        EXPECT_FALSE(Load(Sectioned("3.0", C.Body)));
        // Only the two bodies that begin with a "Page" setting fail before the tables are reached.
        // Those that begin with "PixelsPerInch" do not match this test and keep the table.
        EXPECT_EQ(Tables(), C.Body.startsWith("Page") ? "" : "CLI=CLIENTE 0,0,10,10");
        EXPECT_EQ(R->ObjectCount(), 0);
    }
}

// The designer reads only the layout: the report's own selection stays as it was, and a second
// reading finds none of the file's tables there (no "alias already exists"); a file whose query
// part is broken still fails as a whole reading would.
TEST_F(LegacyFilesTest, ReadingOnlyTheLayoutLeavesTheQueryAndCanBeRepeated) {
    // A negative index would mean that nothing was added. The report gets a table and a value that
    // neither sample has, so that both an overwritten and an extended selection would show.
    ASSERT_GE(Q()->AddTable(QStringLiteral("VENDA"), QStringLiteral("V")), 0);
    ASSERT_GE(Q()->AddValue(QStringLiteral("V"), QStringLiteral("EMISSAO"), QStringLiteral("Emissao")), 0);
    const std::string OwnTables = Tables();
    // Slots and item counts are the ones the whole readings of the two samples give in their own
    // tests: leaving out the query must not change the layout.
    const struct {
        const char* File;
        const char* Slots;
        Integer Items;
        bool RefusedHeader;
    } Cases[] = {
        {"Clientes.rpt", "0:68 1:88 8:106 9:116 50:132 51:152", 4, true},
        {"Pedidos.rpt", "0:96 8:116", 5, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        const QString Path = FixtureDir + QString::fromLatin1(C.File);
        // The second pass matters most: had the first one left the sample's tables in the query,
        // their aliases would now collide.
        for (int Time = 1; Time <= 2; ++Time) {
            SCOPED_TRACE(Time);
            if (C.RefusedHeader) {
                ExpectError(
                    QStringLiteral("Erro: O número de máximo de Report Headers já existe. \r\n\r\nA seção não foi somada."));
            }
            // The lines have to be loaded anew for each pass, because reading a block file empties
            // FileItems. The announced error is likewise used up by one reading and is repeated
            // above.
            R->FileItems.LoadFromFile(Path);
            // The second argument asks for the layout only; the tests that pass false read the
            // query as well.
            ASSERT_TRUE(R->OpenFileItems(Path, true));
            EXPECT_EQ(ActiveSlots(), C.Slots);
            EXPECT_EQ(R->ObjectCount(), C.Items);
            EXPECT_EQ(R->Page()->PageSize(), npqPageA4);
            EXPECT_EQ(Tables(), OwnTables);
            ASSERT_EQ(Q()->ValueCount(), 1);
            EXPECT_EQ(S(Q()->Values(0)->ValueAlias()), "Emissao");
            EXPECT_EQ(Q()->JoinCount(), 0);
            // Codigo is a filtered value of both samples, so "none" shows that the file's filter
            // rows were kept out of the report's own filter too.
            EXPECT_EQ(Conditions(QStringLiteral("Codigo")), "none");
        }
    }

    ExpectBox(QStringLiteral("Erro: Apelido de tabela [CLI] já existe."), mtError);
    const QString Broken = Dir.filePath(QStringLiteral("Quebrado.rpt"));
    QFile F(Broken);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The two CLI lines clash with each other, not with the report's own alias V. The error
    // therefore shows that the file's tables are still read and checked in a layout-only reading.
    F.write(Sectioned("3.0", "[TABLES]\r\nC:\\CLIENTE.DB~CLI~0~0~10~10~\r\nC:\\FATURAS.DB~CLI~0~0~10~10~\r\n"));
    F.close();
    R->FileItems.LoadFromFile(Broken);
    EXPECT_FALSE(R->OpenFileItems(Broken, true));
    EXPECT_EQ(Tables(), OwnTables);
}

// ---- The block format ---------------------------------------------------------------------------

TEST_F(LegacyFilesTest, TheBlockSampleFillsPageQuerySectionsAndLayout) {
    ASSERT_TRUE(R->LoadFromFile(FixtureDir + QStringLiteral("Pedidos.rpt")));
    // The reader leaves no lines behind after success, nor after a refusal or an error, as the
    // tests further down check.
    EXPECT_EQ(R->FileItems.Count(), 0);

    const TnpqPage* P = R->Page();
    EXPECT_EQ(P->PageSize(), npqPageA4);
    // The long side of A4 in inches, although the page is landscape: the orientation is kept apart
    // and does not swap the stored measures.
    EXPECT_DOUBLE_EQ(P->PageHeight(), 11.69);
    EXPECT_EQ(P->PageOrientation(), npqPageLandscape);
    EXPECT_DOUBLE_EQ(P->MarginLeft(), 0.25);
    EXPECT_EQ(R->Labels()->NumberAcross, 2);
    EXPECT_DOUBLE_EQ(R->Labels()->LabelHeight, 1.5);
    EXPECT_EQ(S(P->TitleCaption()), "Pedidos do mês");
    // FontBold has no line: bold.
    EXPECT_EQ(P->TitleFont()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(P->TitleFont()->Color(), clNavy);
    EXPECT_EQ(P->TitleFont()->Size(), 14);

    // 120 ppi: positions are four fifths on screen; table and field names through the data model.
    EXPECT_EQ(Tables(), "CLI=CLIENTE 8,80,96,120 VENDAS=VENDA 8,240,96,120");
    // The pair below mixes both sources: CODIGO has the same name and alias in the model, while
    // "Cliente" is the alias that the model gives to the field CLIENTE_ID.
    ASSERT_EQ(Q()->JoinCount(), 1);
    EXPECT_EQ(Q()->Joins(0)->JoinType(), npqJoinLeft);
    EXPECT_EQ(Pairs(Q()->Joins(0)), "CODIGO 0 Cliente");

    ASSERT_EQ(Q()->ValueCount(), 1);
    const TnpqQueryValue* V = Q()->Values(0);
    EXPECT_EQ(V->Show(), npqShowSum);
    EXPECT_EQ(V->Sort(), npqSortAscending);
    EXPECT_EQ(S(V->Mask()), "0000");
    EXPECT_EQ(V->DataType(), ftInteger);
    EXPECT_EQ(V->Width(), 40);
    EXPECT_EQ(V->Alignment(), taRightJustify);
    EXPECT_EQ(Conditions(QStringLiteral("Codigo")), "1:3:10|");

    // 60 at 120 ppi is 48, plus half an inch of top margin for the first section.
    EXPECT_EQ(ActiveSlots(), "0:96 8:116");
    // IsPrinted and StartPage are set per section: slot 8 has the one, slot 0 is checked for the
    // other, so a flag written to the wrong section would show.
    EXPECT_TRUE(R->GetSections(0)->IsPrinted);
    EXPECT_TRUE(R->GetSections(8)->StartPage);
    EXPECT_FALSE(R->GetSections(8)->IsPrinted);

    // The SHAPE of type 5 and the last LABEL, which has no END line, add nothing.
    ASSERT_EQ(R->ObjectCount(), 5);
    const TnpqLabel* Total = R->LabelByName(QStringLiteral("lblTotal"));
    // A caption of several lines in the block becomes one text joined by a line break, without one
    // at the end.
    EXPECT_EQ(S(Total->Caption()), "Total\r\nGeral");
    EXPECT_EQ(Box(Total), "80,8,16,160");
    EXPECT_EQ(Total->Alignment, npqaCenter);
    EXPECT_EQ(Total->Font()->Color(), clRed);
    EXPECT_EQ(Total->Font()->Style(), TFontStyles{});
    const TnpqMemo* Obs = R->MemoByName(QStringLiteral("memObs"));
    // Unlike the label's caption, the lines of a memo stay separate entries.
    ASSERT_EQ(Obs->Memo()->Count(), 2);
    EXPECT_EQ(S(Obs->Memo()->Strings(0)), "Observações");
    EXPECT_EQ(S(Obs->Font()->Name()), "Courier New");
    EXPECT_EQ(Obs->Font()->Style(), (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
    const TnpqShape* Sep = R->ShapeByName(QStringLiteral("linSep"));
    EXPECT_EQ(Sep->ObjectType(), npqObjectHorzLine);
    EXPECT_EQ(Sep->Pen()->Style(), psDot);
    EXPECT_EQ(Sep->Pen()->Width(), 2);
    const TnpqShape* Moldura = R->ShapeByName(QStringLiteral("shpMoldura"));
    EXPECT_EQ(Moldura->ObjectType(), npqObjectRectangle);
    EXPECT_EQ(Moldura->Brush()->Color(), clYellow);
    EXPECT_EQ(Moldura->Brush()->Style(), bsClear);
    EXPECT_EQ(Moldura->Pen()->Color(), clRed);
    EXPECT_EQ(Box(R->ImageByName(QStringLiteral("imgLogo"))), "400,0,48,48");
}

// No image name makes the reading ask for a file, and nothing there but a plain file is opened.
TEST_F(LegacyFilesTest, ImageItemsOpenOnlyPlainFiles) {
    // 30 wide and 20 high, unequal on purpose and different from the 5 by 5 in the block, so that
    // the source and the order of the size can be told from the result.
    const QString Bitmap = reporttest::WriteBitmap(Dir.filePath(QStringLiteral("logo.bmp")), 30, 20);
    const QString Missing = Dir.filePath(QStringLiteral("falta.bmp"));
    // Name and file go in with one arg call, so a "%1" or "%2" occurring in a path is not replaced
    // in turn.
    const auto Image = [](const QString& Name, const QString& File) {
        return QStringLiteral("BEGIN IMAGE\r\n  Name = %1\r\n  FileName = %2\r\n  Width = 5\r\n  Height = 5\r\n"
                              "END IMAGE\r\n")
            .arg(Name, File)
            .toUtf8();
    };
    // Five blocks: a blank name, a directory, a real bitmap, a missing file and no file at all.
    // The last one stands after the failure so that its presence shows the reading went on.
    const QByteArray Body = Image(QStringLiteral("Vazio"), QStringLiteral("  ")) + Image(QStringLiteral("Pasta"), Dir.path()) +
                            Image(QStringLiteral("Logo"), Bitmap) + Image(QStringLiteral("Falta"), Missing) +
                            Image(QStringLiteral("Depois"), QString());
    // A missing file is the image item's own error, and the reading goes on.
    ExpectError(QStringLiteral("Erro: Não foi possível encontrar %1.").arg(Missing));
    // The blocks were encoded as UTF-8 because the temporary path may hold other than plain ASCII
    // characters, so they are decoded the same way.
    R->FileItems.SetText(QString::fromUtf8(Blocks(Report96, Body)));
    ASSERT_TRUE(R->OpenFileItems(QString(), false));
    // One fewer than the five blocks: the image whose file is missing is not added, while those
    // with a blank name, a directory or no name are added without a picture.
    EXPECT_EQ(R->ObjectCount(), 4);
    EXPECT_EQ(Box(R->ImageByName(QStringLiteral("Vazio"))), "0,0,5,5");
    EXPECT_EQ(Box(R->ImageByName(QStringLiteral("Pasta"))), "0,0,5,5");
    // A loaded picture sets the size of its item: 20 high and 30 wide instead of the 5 by 5 of the
    // block, which the items without a picture keep.
    EXPECT_EQ(Box(R->ImageByName(QStringLiteral("Logo"))), "0,0,20,30");
    EXPECT_TRUE(R->ObjectNameExists(QStringLiteral("Depois")));
}

// A memo always has a line, so that it saves and reads back the same.
TEST_F(LegacyFilesTest, AMemoWithoutMemoLinesKeepsOneEmptyLine) {
    // The block has no Memo line at all; the other properties are there so that their absence
    // cannot be what is tested.
    R->FileItems.SetText(QString::fromLatin1(
        Blocks(Report96, "BEGIN MEMO\r\n  Name = M\r\n  Color = 0\r\n  FontName = Arial\r\n  FontColor = 0\r\n"
                         "END MEMO\r\n")));
    ASSERT_TRUE(R->OpenFileItems(QString(), false));
    const TnpqMemo* Memo = R->MemoByName(QStringLiteral("M"));
    ASSERT_EQ(Memo->Memo()->Count(), 1);
    EXPECT_EQ(S(Memo->Memo()->Strings(0)), "");
}

// The version is accepted with a comma or a point whatever the locale uses, and an empty one
// passes as well. Only the message depends on the locale: it writes the number with two decimals
// and the current separator, so 3.6 is shown as "3,60" or "3.60".
TEST_F(LegacyFilesTest, TheFileVersionReadsWithEitherDecimalSeparator) {
    struct Case {
        QChar Locale;
        const char* Version;
        const char* Refused;  // the version as the message writes it
    };
    const Case Cases[] = {
        {u',', "3,5", nullptr}, {u',', "3.5", nullptr}, {u'.', "3.5", nullptr}, {u'.', "3,5", nullptr},
        {u',', "", nullptr},    {u',', "3.6", "3,60"},  {u'.', "3,6", "3.60"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Version) + " " + static_cast<char>(C.Locale.unicode()));
        // Declared inside the loop body, so the settings are reset at the end of each case and
        // before the next separator is set.
        const TDecimalSeparator Locale(C.Locale);
        if (C.Refused != nullptr) {
            ExpectBox(QStringLiteral("Error: Cannot open a version %1 report file format.").arg(QLatin1String(C.Refused)),
                      mtCustom);
        }
        const QByteArray Report = QByteArray("  FileVersion = ") + C.Version + "\r\n  ProductRevision = M\r\n";
        const QByteArray Label = "BEGIN LABEL\r\n  Name = L\r\n  Caption = A\r\n  Color = 0\r\n"
                                 "  FontName = Arial\r\n  FontColor = 0\r\nEND LABEL\r\n";
        R->FileItems.SetText(QString::fromLatin1(Blocks(Report + "  PixelsPerInch = 96\r\n", Label)));
        EXPECT_EQ(R->OpenFileItems(QString(), false), C.Refused == nullptr);
        // The label in the file is read only when the version passes, so a refused version must
        // leave the report without items.
        EXPECT_EQ(R->ObjectCount(), C.Refused == nullptr ? 1 : 0);
        // Also holds when the version is refused.
        EXPECT_EQ(R->FileItems.Count(), 0);
    }
}

TEST_F(LegacyFilesTest, TheRevisionDecidesSectionKindsAndNaming) {
    // Section code 3 is a detail; Type 0 with Mode 1 a report footer.
    const QByteArray Section = "BEGIN SECTION\r\n  Height = 20\r\n  Field =\r\n  Section = 3\r\n  Type = 0\r\n"
                               "  Mode = 1\r\nEND SECTION\r\n";
    // The model knows VENDAS as VENDA, so the name in the result tells whether the file's name was
    // looked up.
    const QByteArray Table = "BEGIN TABLE\r\n  TableName = VENDAS\r\n  TableAlias = PED\r\nEND TABLE\r\n";
    struct Case {
        const char* Report;
        const char* Slots;
        const char* Tables;
    };
    // Only file version 3.5 with revision F uses the Section code; G, and version 3.4 even with
    // revision A, go by Type and Mode. Names are looked up for F, G and 3.4, and for M when
    // DataModel is 0. With DataModel 1, or with Mx and no such line, VENDAS stays as it is.
    const Case Cases[] = {
        {"  FileVersion = 3.5\r\n  ProductRevision = F\r\n", "8:20", "PED=VENDA 0,0,0,0"},
        {"  FileVersion = 3.5\r\n  ProductRevision = G\r\n", "51:20", "PED=VENDA 0,0,0,0"},
        {"  FileVersion = 3.4\r\n  ProductRevision = A\r\n", "51:20", "PED=VENDA 0,0,0,0"},
        {"  FileVersion = 3.5\r\n  ProductRevision = M\r\n  DataModel = 0\r\n", "51:20", "PED=VENDA 0,0,0,0"},
        {"  FileVersion = 3.5\r\n  ProductRevision = M\r\n  DataModel = 1\r\n", "51:20", "PED=VENDAS 0,0,0,0"},
        {"  FileVersion = 3.5\r\n  ProductRevision = Mx\r\n", "51:20", "PED=VENDAS 0,0,0,0"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Report);
        R->FileItems.SetText(
            QString::fromLatin1(Blocks(QByteArray(C.Report) + "  PixelsPerInch = 96\r\n", Table + Section)));
        ASSERT_TRUE(R->OpenFileItems(QString(), false));
        EXPECT_EQ(ActiveSlots(), C.Slots);
        EXPECT_EQ(Tables(), C.Tables);
    }
}

// Revision M without DataModel: names stay as the file gives them.
TEST_F(LegacyFilesTest, BlockFailuresEmptyTheLinesAndKeepEarlierBlocks) {
    const QByteArray Table = "BEGIN TABLE\r\n  TableName = CLIENTE.DB\r\n  TableAlias = CLI\r\nEND TABLE\r\n";
    // One property more than a block may have. The same key is repeated because each line counts,
    // not each different key.
    QByteArray TooMany = "BEGIN PAGE\r\n";
    for (int I = 0; I < 26; ++I) {
        TooMany += "  MarginTop = 0.5\r\n";
    }
    TooMany += "END PAGE\r\n";
    // Exactly 25 counted properties among 51 lines. It is read, so neither the Memo line nor the
    // 25 lines with an unknown key count towards the limit.
    QByteArray Enough = "BEGIN PAGE\r\n  Memo = a\r\n";
    for (int I = 0; I < 25; ++I) {
        Enough += "  MarginTop = 0.5\r\n  Desconhecida = 1\r\n";
    }
    Enough += "END PAGE\r\n";
    struct Case {
        const char* Name;
        QByteArray Report;
        QByteArray Blocks;
        const char* Error;  // nullptr: read
    };
    // After END only a BEGIN line of a known block may follow, so even one empty line at the end
    // of the file is an error. A REPORT block without PixelsPerInch counts as resolution 0, and
    // here the first table already fails, since its position has to be scaled.
    const Case Cases[] = {
        {"25 properties, memo and unknown keys beside", Report96, Table + Enough, nullptr},
        {"26 properties", Report96, Table + TooMany, "Erro: O bloco PAGE da linha 11 tem mais de 25 propriedades."},
        {"empty line after the last block", Report96, Table + "\r\n", "Erro: A linha 11 não começa um bloco: \"\""},
        {"unknown block", Report96, Table + "BEGIN NADA\r\nEND NADA\r\n",
         "Erro: A linha 11 não começa um bloco: \"BEGIN NADA\""},
        {"alias twice", Report96, Table + Table, "Erro: Apelido de tabela [CLI] já existe."},
        {"no revision", "  FileVersion = 3.5\r\n", "",
         "Erro: Falta a propriedade ProductRevision no bloco REPORT da linha 2."},
        {"label without caption", Report96,
         Table + "BEGIN LABEL\r\n  Name = L\r\n  Color = 0\r\n  FontName = Arial\r\n  FontColor = 0\r\nEND LABEL\r\n",
         "Erro: O bloco LABEL da linha 11 não tem Caption."},
        {"colour", Report96,
         Table + "BEGIN TITLE\r\n  Caption = T\r\n  FontName = Arial\r\n  FontColor = vermelho\r\nEND TITLE\r\n",
         "'vermelho' não é um valor inteiro válido."},
        {"flag", Report96,
         Table + "BEGIN TITLE\r\n  Caption = T\r\n  FontName = Arial\r\n  FontColor = 0\r\n  FontBold = sim\r\n"
                 "END TITLE\r\n",
         "'sim' não é um valor inteiro válido."},
        {"decimal", Report96, Table + "BEGIN PAGE\r\n  MarginTop = meia\r\nEND PAGE\r\n",
         "'meia' não é um valor de ponto flutuante válido."},
        {"no resolution", "  FileVersion = 3.5\r\n  ProductRevision = M\r\n", Table,
         "Erro: Resolução do arquivo inválida (PixelsPerInch = 0)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Error != nullptr) {
            ExpectBox(QString::fromUtf8(C.Error), mtError);
        }
        R->FileItems.SetText(QString::fromLatin1(Blocks(C.Report, C.Blocks)));
        EXPECT_EQ(R->OpenFileItems(QString(), false), C.Error == nullptr);
        EXPECT_EQ(R->FileItems.Count(), 0);
        // The two conditions are joined before the choice is made. Nothing is expected where the
        // file has no table block or where the table itself could not be scaled; otherwise the one
        // table read before the failure stays, and in the "alias twice" case that is the first of
        // the two.
        EXPECT_EQ(Tables(), C.Blocks.isEmpty() || QByteArray(C.Name) == "no resolution" ? "" : "CLI=CLIENTE.DB 0,0,0,0");
    }
}

}  // namespace
