// Report runs end to end on embedded Firebird and PostgreSQL: a listing in two passes, groups
// that start pages, the cursor mode, the print mode, the results of runs that produce nothing
// or stop, the preview's toolbar during a run, the saved report and its PDF.
#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/report/ReportRunFixture.h"
#include "tests/support/ReportCursorModel.h"
#include "tests/support/TestUtil.h"

namespace {

using namespace runtest;

// Adds nothing to the fixture but gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class ReportRunTest : public ReportRunFixture {};

// Cents as the mask "#,##0.00" writes them in the tests' locale.
QString Money(Int64 Cents) {
    QString Whole = QString::number(Cents / 100);
    // The separators go in from the right, so an insertion does not shift the places still to
    // come. For 1234567 cents, "12345" becomes "12.345" and the result is "12.345,67". Meant for
    // amounts of zero or more.
    for (qsizetype I = Whole.size() - 3; I > 0; I -= 3) {
        Whole.insert(I, u'.');
    }
    return Whole + u',' + QStringLiteral("%1").arg(Cents % 100, 2, 10, QLatin1Char('0'));
}

// A decimal as the driver writes it, in either separator.
Int64 Cents(QString Text) {
    // Rounded rather than cut off, because a product such as 0.29 * 100 comes out just below 29 in
    // binary and would lose a cent.
    return std::llround(Text.replace(u',', u'.').toDouble() * 100);
}

// Details of a listing page: three labels each, besides the header, the footer and the total.
Integer Details(const TPagina& P) {
    // Counts the labels that are not header, page footer or total and divides by three: 186 labels
    // are 62 details. The @ in "Vendas@" ties the match to the whole header text.
    return static_cast<Integer>(std::count_if(P.Textos.begin(), P.Textos.end(), [](const QString& T) {
               return !T.startsWith(QStringLiteral("Vendas@")) && !T.startsWith(QStringLiteral("Página")) &&
                      !T.startsWith(QStringLiteral("Total"));
           })) /
           3;
}

QByteArray ItemBytes(const std::vector<TPagina>& Pages) {
    QByteArray All;
    for (const TPagina& P : Pages) {
        for (const TnrwItemRecord& I : P.Itens) {
            // Comparing the raw records covers type, position and format of an item as well as its
            // text reference. The page records are not part of the comparison.
            All.append(reinterpret_cast<const char*>(I.Data()), 45);
        }
    }
    return All;
}

// A page holds 62 details, so a thousand sales fill 16 pages (992) and leave 8 for the
// seventeenth. The first pass finds the page count that "Página 1 de 17" needs, and the second one
// draws.
TEST_P(ReportRunTest, AListingOfAThousandSalesFillsSeventeenPagesInTwoPasses) {
    Load(QStringLiteral("Listagem.nrw"));
    Integer PagesBegun = 0;
    // The event comes in both passes, so 17 pages begin 34 times.
    R->OnBeforePage = [&](TObject*) { ++PagesBegun; };
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(PagesBegun, 34) << "a counting pass, then the drawing pass";
    EXPECT_EQ(R->PageCount, 17);

    TnrwPageRecord Global;
    ASSERT_TRUE(Preview.Store().ReadGlobalData(Global));
    EXPECT_EQ(Global.PageCount(), 17);
    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 17u);
    for (Integer N = 1; N <= 17; ++N) {
        SCOPED_TRACE(N);
        const TPagina& Page = P[static_cast<std::size_t>(N - 1)];
        EXPECT_EQ(Page.Registro.PageNumber(), N);
        EXPECT_EQ(Details(Page), N < 17 ? 62 : 8);
        EXPECT_EQ(Texts(Page, QStringLiteral("Página")), QStringList{QStringLiteral("Página %1 de 17").arg(N)});
    }
    // The total, accumulated once, right under the last detail.
    const QString Total = Rows(QStringLiteral("select sum(VALOR) from VENDAS")).value(0);
    const QStringList Last = P.back().Textos;
    const auto TotalAt = std::find_if(Last.begin(), Last.end(), [](const QString& T) { return T.startsWith(QStringLiteral("Total")); });
    ASSERT_NE(TotalAt, Last.end());
    EXPECT_EQ(S(TotalAt->left(TotalAt->lastIndexOf(u'@'))), S(QStringLiteral("Total: ") + Money(Cents(Total))));
    // Detail labels lie 1 pixel inside their band, the total 2.
    EXPECT_EQ(TopOf(*TotalAt) - 2, TopOf(*(TotalAt - 2)) - 1 + 16) << "the band under the last detail";

    // Saved and opened in another preview: the same items, byte for byte.
    const QString Saved = testutil::TempPath(QStringLiteral("listagem.nhz"));
    ASSERT_TRUE(R->ExportReport(Saved, QString(), true));
    // A second preview has nothing but the file to read from, so equal bytes show that saving and
    // opening lost no item.
    TnrwPreview Other;
    ASSERT_TRUE(Other.OpenReport(Saved, QString()));
    EXPECT_EQ(ItemBytes(printtest::LerPaginas(Other.Store())), ItemBytes(Pages()));

    const QString Pdf = testutil::TempPath(QStringLiteral("listagem.pdf"));
    // The PDF comes from the preview that already holds the pages, without another run of the
    // report.
    ASSERT_TRUE(Preview.PrintReportTo(nrwexPDF, Pdf, false, 0, 0, false));
    QProcess Text;
    // The "-" makes pdftotext write to standard output, where the text is read from below.
    Text.start(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    ASSERT_TRUE(Text.waitForFinished(30000)) << "pdftotext (poppler-utils) must be installed";
    EXPECT_TRUE(QString::fromUtf8(Text.readAllStandardOutput()).contains(QStringLiteral("Página 17 de 17")));
}

// The expected pages and footers are worked out from a grouped query on the same table, so the
// test does not depend on how the sales are spread over the customers.
TEST_P(ReportRunTest, EachCustomerStartsAPageAndItsFooterCountsAndSumsItsSales) {
    Load(QStringLiteral("Grupos.nrw"));
    ASSERT_TRUE(R->Execute(QString()));
    Integer Expected = 0;
    QStringList Footers;
    const QStringList Groups = Rows(QStringLiteral("select CLIENTE, count(*), sum(VALOR) from VENDAS group by CLIENTE"));
    for (const QString& Row : Groups) {
        const QStringList F = Row.split(u'|');
        const Integer N = F[1].toInt();
        // 60 details under the customer's header, 62 on its later pages.
        Expected += 1 + (std::max(0, N - 60) + 61) / 62;
        // A footer prints the count and the sum separated by a space, the form in which the
        // printed ones are collected below.
        Footers << F[1] + u' ' + Money(Cents(F[2]));
    }
    const std::vector<TPagina> P = Pages();
    EXPECT_EQ(static_cast<Integer>(P.size()), Expected);
    QStringList Printed;
    Integer Headers = 0;
    for (const TPagina& Page : P) {
        for (const QString& T : Texts(Page)) {
            if (T.startsWith(QStringLiteral("Cliente: "))) {
                ++Headers;
            } else if (T.contains(u',') && T.contains(u' ') && !T.startsWith(QStringLiteral("Página"))) {
                // A footer is recognised by having both a comma and a space, as in "61 1.234,50";
                // an amount alone has no space.
                Printed << T;
            }
        }
    }
    EXPECT_EQ(Headers, Groups.size()) << "a header only where its customer starts";
    // The grouped query has no order by and the pages have an order of their own, so both lists
    // are sorted before they are compared.
    Footers.sort();
    Printed.sort();
    EXPECT_EQ(Printed, Footers);
    // Every page starts with a customer's record: the page-break key of each page is one.
    ASSERT_EQ(R->ChaveQuebraPaginaListas()->Count(), Expected);
    EXPECT_FALSE(R->ChaveQuebraPaginaListas()->Strings(0).isEmpty());
}

TEST_P(ReportRunTest, TheCursorModeMakesTheSamePagesFromTheDataModelsCursor) {
    TFDQuery Vendas;
    Vendas.SetName(QStringLiteral("VENDAS"));
    Vendas.SetConnection(Base);
    // The cursor hands over the rows as the query returns them, so the order by is what puts ID 1
    // on the first line.
    Vendas.SQL()->SetText(QStringLiteral("select ID, CLIENTE, VALOR from VENDAS order by ID"));
    Vendas.Open();
    TMemCursorModel Cursor;
    Cursor.Tables = {&Vendas};
    Load(QStringLiteral("Listagem.nrw"));
    // Set after Load, which binds the connected model and takes the run mode from the definition.
    // The cursor's model then replaces the one Load has set.
    R->SetUseTable(nrwCursor);
    R->SetDataModel(&Cursor);
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_FALSE(Cursor.TabActive()) << "the cursor is deactivated after the run";
    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 17u);
    for (Integer N = 1; N <= 17; ++N) {
        const TPagina& Page = P[static_cast<std::size_t>(N - 1)];
        EXPECT_EQ(Details(Page), N < 17 ? 62 : 8) << N;
        EXPECT_EQ(Texts(Page, QStringLiteral("Página")), QStringList{QStringLiteral("Página %1 de 17").arg(N)});
    }
    // Entry 0 is the page header's title, so the first detail's ID is entry 1.
    EXPECT_EQ(Texts(P[0]).value(1), QStringLiteral("1")) << "the first record's ID";
}

// With a memo in the report, a set value decides the print mode without a question. An empty value
// opens a box, where the second button chooses text and closing the box means graphics.
TEST_P(ReportRunTest, MemoTextTakesThePrintModeFromReportForOrAsksForIt) {
    struct TCase {
        const char* Value;
        const char* Button;  // nullptr: no question; "": the box is closed
        TnrwTipoImpressao Mode;
    };
    const TCase Cases[] = {
        {"2", nullptr, nrwtiTexto},
        {"1", nullptr, nrwtiGrafico},
        {"", "button1", nrwtiTexto},
        {"", "", nrwtiGrafico},
    };
    Load(QStringLiteral("Listagem.nrw"));
    TStringList Lines;
    Lines.Add(QStringLiteral("Notas"));
    // The memo is what brings the print mode into play; it is added once and stays for the four
    // cases.
    R->AddMemo(QStringLiteral("Notas"), &Lines, true, 320, 10, 20, 100);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Value);
        R->ReportForConfigParams();
        R->ReportForParam()->SetValue(QString::fromLatin1(C.Value));
        // A modal is scripted only where a question is due, so the first two cases run without
        // one.
        if (C.Button != nullptr) {
            const QString Button = QString::fromLatin1(C.Button);
            Script.ExpectModal().Do([Button](TModalWindow& W) {
                auto* Form = dynamic_cast<TnMessageForm*>(&W);
                ASSERT_NE(Form, nullptr);
                EXPECT_EQ(S(Form->GetMessage()), "Gerar relatorio para: ");
                TLiveWindow L(W);
                if (Button.isEmpty()) {
                    L.Close();
                } else {
                    L.Click(Button);
                }
            });
        }
        ASSERT_TRUE(R->Execute(QString()));
        TnrwPageRecord Global;
        ASSERT_TRUE(Preview.Store().ReadGlobalData(Global));
        // The mode chosen is stored as a byte in the store's global record, so it can be read back
        // with the pages.
        EXPECT_EQ(Global.LayoutTechnologyIsChar(), static_cast<Byte>(C.Mode));
    }
}

TEST_P(ReportRunTest, RunsThatProduceNothingAnswerFalse) {
    Load(QStringLiteral("Listagem.nrw"));
    // Report code only, without a library: nothing is asked or shown.
    R->SetUseTable(nrwOnlyDLL);
    EXPECT_FALSE(R->Execute(QString()));
    EXPECT_TRUE(Toolbar.cmdPrint->Visible());

    // Loaded again so that the definition's own mode replaces the code-only mode set above.
    Load(QStringLiteral("Listagem.nrw"));
    Exec(QStringLiteral("delete from VENDAS"));
    // No record makes the answer false, yet a page exists and is counted as page 1.
    EXPECT_FALSE(R->Execute(QString()));
    EXPECT_EQ(Pages().size(), 1u) << "one empty page";
    EXPECT_EQ(R->ActualPageNo, 1);

    // A report with report code is refused until such code runs.
    R->SetDllName(QStringLiteral("vendas"));
    EXPECT_THROW(R->Execute(QString()), EnpqError);
}

TEST_P(ReportRunTest, ACancelledParameterWindowLeavesThePagesAsTheyWere) {
    // A copy of the hooks, put back at the end, because installing the dialogs changes state that
    // other tests share.
    const npqEditor::THooks Hooks = npqEditor::Hooks();
    npqQueryEditor::InstallQueryEditorDialogs();
    Load(QStringLiteral("Listagem.nrw"));
    TStringList Lines;
    Lines.Add(QStringLiteral("Notas"));
    R->AddMemo(QStringLiteral("Notas"), &Lines, true, 320, 10, 20, 100);
    // This run makes the 17 pages that the cancelled one has to leave alone. The parameter window
    // is switched on only afterwards.
    ASSERT_TRUE(R->Execute(QString()));
    R->SetDisplayParams(true);
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("cmdCancel")); });
    EXPECT_FALSE(R->Execute(QString()));
    // The cancel comes before the store is begun anew, so the earlier pages can still be read and
    // printed.
    EXPECT_EQ(Pages().size(), 17u);
    EXPECT_TRUE(Toolbar.cmdPrint->Enabled());
    npqEditor::Hooks() = Hooks;
}

// The first run leaves its output open at the end and the second skips the beginning, so both
// write to one store. The counts add up, 17 + 17 = 34, and the page numbers run on.
TEST_P(ReportRunTest, AReportOfASequenceGoesOnWithThePageCount) {
    Load(QStringLiteral("Listagem.nrw"));
    R->IgnorarFinal = true;
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(R->PageCount, 17);
    R->IgnorarFinal = false;
    R->IgnorarInicio = true;
    R->FEmSeq = true;
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(R->PageCount, 34);
    EXPECT_EQ(R->ActualPageNo, 34);
    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 34u);
    EXPECT_EQ(P.back().Registro.PageNumber(), 34);
}

TEST_P(ReportRunTest, EscapeOnPageFiveFinishesThatPageWithItsFooter) {
    Load(QStringLiteral("Listagem.nrw"));
    bool Pressed = false;
    R->OnBeforePage = [&](TObject*) {
        // The event also comes in the counting pass, where page 5 must not be stopped;
        // IsDrawNormal tells the drawing pass apart. Pressed keeps the key to a single press.
        if (R->IsDrawNormal && R->ActualPageNo == 5 && !Pressed) {
            Pressed = true;
            QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the stop is requested while page 5
            // is just beginning and the event may live on the stack.
            QApplication::sendEvent(Preview.Widget(), &Esc);
        }
    };
    // A run stopped by the user still answers true.
    ASSERT_TRUE(R->Execute(QString()));
    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 5u);
    // The total of 17 was found by the counting pass, which had finished before the key was
    // pressed.
    EXPECT_EQ(Texts(P[4], QStringLiteral("Página")), QStringList{QStringLiteral("Página 5 de 17")});
    EXPECT_GT(Details(P[4]), 0);
    EXPECT_LT(Details(P[4]), 62);
}

TEST_P(ReportRunTest, TheToolbarIsInPrintingModeOnlyDuringTheRun) {
    // Nothing has been loaded yet, so the report has no preview and is refused before the toolbar
    // matters.
    ExpectError(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para executar um relatório."));
    EXPECT_FALSE(R->Execute(QString()));

    Load(QStringLiteral("Listagem.nrw"));
    QString During;
    // Starts as true, so the check below fails if the handler has not run.
    bool PrintDuring = true;
    R->OnBeforeReport = [&](TObject*) {
        During = Toolbar.labPage->Caption();
        PrintDuring = Toolbar.cmdPrint->Enabled();
    };
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(S(During), "Pronto");
    EXPECT_FALSE(PrintDuring);
    EXPECT_NE(S(Toolbar.labPage->Caption()), "Pronto");
    EXPECT_TRUE(Toolbar.cmdPrint->Enabled());
    EXPECT_FALSE(Preview.IsPrinting);
}

// An error in the query must not skip the closing steps: the toolbar, the cursor, the dataset's
// controls and the printing flag are all back before Execute returns, and the same report can run
// again without being reloaded.
TEST_P(ReportRunTest, AFailingQueryIsReportedAfterTheClosingStepsAndTheNextRunWorks) {
    Load(QStringLiteral("Listagem.nrw"));
    Exec(QStringLiteral("drop table VENDAS"));
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        // The two servers word the error differently and PostgreSQL writes the unquoted name in
        // lower case, so just the table's name is looked for, in either case.
        EXPECT_TRUE(Form->GetMessage().contains(QStringLiteral("VENDAS"), Qt::CaseInsensitive)) << S(Form->GetMessage());
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    EXPECT_FALSE(R->Execute(QString()));
    EXPECT_TRUE(Toolbar.cmdPrint->Enabled());
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    EXPECT_FALSE(DataSet.ControlsDisabled());
    EXPECT_FALSE(Preview.IsPrinting);

    Banco.Executar(vendasteste::Statements(GetParam() == TBanco::Firebird ? QStringLiteral("vendas-firebird.sql")
                                                                         : QStringLiteral("vendas-postgresql.sql")));
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(Pages().size(), 17u);
}

TEST_P(ReportRunTest, AGroupFieldThatIsGoneStopsTheRunWithTheCompileMessage) {
    Load(QStringLiteral("Grupos.nrw"));
    // Slot 2 is the group header. The query stays as it was, so it runs and its result lacks the
    // field.
    R->GetSections(2)->SetGroupField(QStringLiteral("REGIAO"));
    ExpectError(QStringLiteral("Erro: O campo [REGIAO] de seção de grupo não existe no resultado de seleção"));
    EXPECT_FALSE(R->Execute(QString()));
    // The controls are enabled again although the run stopped on its way.
    EXPECT_FALSE(DataSet.ControlsDisabled());
}

// The statements a run opens or executes on the connection, as the trace tells them.
struct TAberturas {
    // Textos and Parametros grow together, so an index found in one is valid in the other.
    QStringList Textos;
    QStringList Parametros;
    void Ligar(TFDConnection& Base) {
        // The trace holds a pointer to this object, so it has to be taken off with
        // SetTrace(nullptr) before the object goes out of scope. Taking it off before a test's own
        // queries also keeps those out of the lists.
        Base.SetTrace([this](const TFDTraceInfo& I) {
            if (I.Kind == TFDTraceKind::Open || I.Kind == TFDTraceKind::Execute) {
                // Line breaks and runs of blanks become single blanks, so that a fragment can be
                // found however the statement was laid out.
                Textos << I.Text.simplified();
                Parametros << I.ParamText;
            }
        });
    }
    qsizetype Contar(const QString& Parte) const {
        return std::count_if(Textos.begin(), Textos.end(), [&](const QString& T) { return T.contains(Parte); });
    }
};

// Runs within the scope read every result forward only, as those over the limit of rows kept.
struct TSemGuardar {
    // Initialised before the constructor's body sets the limit to 0, so it holds the earlier
    // value. The limit is static and shared by the reports, and the destructor restores it even
    // when an ASSERT leaves the test early.
    const Integer Antes = TnrwReport::KeptValuesLimit;
    TSemGuardar() { TnrwReport::KeptValuesLimit = 0; }
    ~TSemGuardar() { TnrwReport::KeptValuesLimit = Antes; }
};

TEST_P(ReportRunTest, TheServerCountsTheRowsWithTheStatementsParametersAndTheyAreReadForwardOnly) {
    const TSemGuardar SemGuardar;
    Load(QStringLiteral("Listagem.nrw"));
    TAberturas Aberturas;
    Aberturas.Ligar(*Base);
    // The parameter is set as the dataset opens. The count has to carry the same value, or it
    // would count a different set of rows from the one that is read.
    DataSet.BeforeOpen = [](TDataSet* D) { static_cast<TFDQuery*>(D)->ParamByName(QStringLiteral("ATE"))->SetAsInteger(500); };
    R->UserSQL = true;
    R->GetQueries(0)->SQL()->SetText(QStringLiteral("select ID, CLIENTE, VALOR from VENDAS where ID <= :ATE order by ID"));
    bool ForwardOnly = true;
    // Starts as true and is combined with and, so a single page read in another way makes it false
    // for good.
    R->OnBeforePage = [&](TObject*) { ForwardOnly = ForwardOnly && DataSet.IsUniDirectional(); };
    ASSERT_TRUE(R->Execute(QString()));
    DataSet.BeforeOpen = nullptr;
    Base->SetTrace(nullptr);

    EXPECT_TRUE(ForwardOnly);
    const std::vector<TPagina> P = Pages();
    // 500 sales fill 8 pages with 496 and leave 4 for the ninth.
    ASSERT_EQ(P.size(), 9u) << "500 sales, 62 a page";
    EXPECT_EQ(S(Texts(P.back(), QStringLiteral("Página")).value(0)), "Página 9 de 9");
    // One count, then the statement once for each pass, read forward.
    EXPECT_EQ(Aberturas.Contar(QStringLiteral("count(*)")), 1) << S(Aberturas.Textos.join(u'\n'));
    // The count wraps the whole statement, so the fragment is found there once and once more in
    // each of the two passes.
    EXPECT_EQ(Aberturas.Contar(QStringLiteral("where ID <= :ATE order by ID")), 3);
    const auto Contagem = std::find_if(Aberturas.Textos.begin(), Aberturas.Textos.end(),
                                       [](const QString& T) { return T.startsWith(QStringLiteral("select count")); });
    ASSERT_NE(Contagem, Aberturas.Textos.end());
    // The distance from the start of Textos is the index of the same statement's parameters.
    EXPECT_EQ(S(Aberturas.Parametros[Contagem - Aberturas.Textos.begin()]), "ATE=500");
    // Afterwards the dataset is closed, with the options it had.
    EXPECT_FALSE(DataSet.Active());
    EXPECT_FALSE(DataSet.FetchOptions()->IsUnidirectionalStored());

    // The next run reads all the sales again.
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(Pages().size(), 17u);
}

// Statements the server runs but will not count: the records are counted as they are read, in
// the transaction the caller keeps running (PostgreSQL would fail it at the refused count).
TEST_P(ReportRunTest, AStatementTheServerWillNotCountIsCountedWhileItIsRead) {
    const TSemGuardar SemGuardar;
    Load(QStringLiteral("Listagem.nrw"));
    // Both statements run but cannot be used as a derived table. The update sets VALOR to itself,
    // so running it again in the second pass leaves the data and the total unchanged.
    const QString Sql = GetParam() == TBanco::Firebird
                            // A derived table refuses two columns of one name.
                            ? QStringLiteral("select ID, CLIENTE, VALOR, ID from VENDAS order by 1")
                            // Rows a change returns cannot be selected from.
                            : QStringLiteral("update VENDAS set VALOR = VALOR returning ID, CLIENTE, VALOR");
    TAberturas Aberturas;
    Aberturas.Ligar(*Base);
    // The PostgreSQL statement is an update, which a read-only transaction would refuse.
    Base->TxOptions()->ReadOnly = false;
    Base->StartTransaction();
    R->UserSQL = true;
    R->GetQueries(0)->SQL()->SetText(Sql);
    ASSERT_TRUE(R->Execute(QString()));
    // The caller's transaction has to be still open and usable after the run. In PostgreSQL an
    // error fails the whole transaction unless it is undone to a savepoint.
    EXPECT_NO_THROW(Base->Commit());
    Base->SetTrace(nullptr);
    // No count was opened; on PostgreSQL the refusal was undone to the savepoint taken for it.
    EXPECT_EQ(Aberturas.Contar(QStringLiteral("count(*)")), 0) << S(Aberturas.Textos.join(u'\n'));
    // Firebird undoes just the refused statement and keeps the transaction going, so no such
    // rollback is expected there.
    EXPECT_EQ(Aberturas.Contar(QStringLiteral("rollback to savepoint")), GetParam() == TBanco::PostgreSQL ? 1 : 0);

    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 17u);
    EXPECT_EQ(S(Texts(P.back(), QStringLiteral("Página")).value(0)), "Página 17 de 17");
    // Queried after the trace is off, so it does not add to the statements counted above.
    const QString Total = Rows(QStringLiteral("select sum(VALOR) from VENDAS")).value(0);
    EXPECT_TRUE(Texts(P.back()).contains(QStringLiteral("Total: ") + Money(Cents(Total))))
        << S(Texts(P.back()).join(u'|'));
}

TEST_P(ReportRunTest, ASmallResultIsCountedAsItIsFetchedAndReadAgainFromMemory) {
    Load(QStringLiteral("Listagem.nrw"));
    TAberturas Aberturas;
    Aberturas.Ligar(*Base);
    bool ForwardOnly = false;
    // Starts as false and is combined with or, so one page read forward only is enough to fail the
    // check.
    R->OnBeforePage = [&](TObject*) { ForwardOnly = ForwardOnly || DataSet.IsUniDirectional(); };
    ASSERT_TRUE(R->Execute(QString()));
    Base->SetTrace(nullptr);
    EXPECT_FALSE(ForwardOnly);
    EXPECT_EQ(Aberturas.Contar(QStringLiteral("count(*)")), 0) << S(Aberturas.Textos.join(u'\n'));
    // The rows fetched for the counting pass are kept and serve the drawing pass, so the server
    // sees the statement once.
    EXPECT_EQ(Aberturas.Textos.size(), 1) << "one statement for both passes: " << S(Aberturas.Textos.join(u'\n'));
    EXPECT_EQ(Pages().size(), 17u);
    EXPECT_FALSE(DataSet.Active());
    EXPECT_FALSE(DataSet.FetchOptions()->IsUnidirectionalStored());
    // The run sets fetch options of its own; afterwards they are unset again rather than left at a
    // value.
    EXPECT_FALSE(DataSet.FetchOptions()->IsModeStored());
}

// The same pages, byte for byte, whether the rows were kept, went forward only from the start or
// past the rows kept (group footers show the record before the current one either way).
TEST_P(ReportRunTest, KeptAndForwardOnlyRowsMakeTheSamePages) {
    for (const char* Nome : {"Listagem.nrw", "Grupos.nrw"}) {
        SCOPED_TRACE(Nome);
        Load(QString::fromLatin1(Nome));
        QList<QByteArray> Itens;
        // The limit is in values, not rows. The thousand sales with three fields make 3000 values:
        // 65536 keeps them all, 0 keeps none, and 3 * 300 is passed after 300 rows, so that run
        // changes over partway.
        for (const Integer Limite : {65536, 0, 3 * 300}) {
            const Integer Antes = TnrwReport::KeptValuesLimit;
            TnrwReport::KeptValuesLimit = Limite;
            const bool Feito = R->Execute(QString());
            // Restored before the ASSERT, so a failed run does not leave its limit to later tests.
            TnrwReport::KeptValuesLimit = Antes;
            ASSERT_TRUE(Feito) << Limite;
            Itens << ItemBytes(Pages());
        }
        // Without this, runs that produced nothing would count as equal.
        ASSERT_FALSE(Itens[0].isEmpty());
        EXPECT_TRUE(Itens[1] == Itens[0]);
        EXPECT_TRUE(Itens[2] == Itens[0]);
    }
}

// Counts the rounds of the event loop: each round delivers the one event posted in the round
// before.
class TRodadas : public QObject {
public:
    int Rodadas = 0;
    bool event(QEvent* E) override {
        if (E->type() != QEvent::User) {
            return QObject::event(E);
        }
        ++Rodadas;
        // Qt deletes a posted event after delivery, so each round needs a new one from the heap.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

TEST_P(ReportRunTest, TheRunLetsTheEventLoopRunAtMostEveryFiftyMilliseconds) {
    Load(QStringLiteral("Listagem.nrw"));
    TRodadas Rodadas;
    QElapsedTimer Relogio;
    R->OnBeforeReport = [&](TObject*) {
        // Posted as the report begins, together with the start of the clock, so that rounds and
        // time cover the same stretch.
        QCoreApplication::postEvent(&Rodadas, new QEvent(QEvent::User));
        Relogio.start();
    };
    ASSERT_TRUE(R->Execute(QString()));
    const qint64 Decorrido = Relogio.elapsed();
    // Besides the 50 ms rounds: the start of each pass and page 1 made readable.
    EXPECT_LE(Rodadas.Rodadas, Decorrido / 50 + 6) << Decorrido << " ms";
    EXPECT_EQ(Pages().size(), 17u);
}

// GetParam also selects the SQL and the expected rollback count in the tests where the two servers
// differ.
INSTANTIATE_TEST_SUITE_P(Bancos, ReportRunTest, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
