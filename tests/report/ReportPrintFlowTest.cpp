// Printing across pages and runs: page-break keys, reports printed in sequence into one store,
// event handlers, progress, customers spanning pages, numbering restarted by a group, and the
// key list of the internal-use mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "tests/data/BancosTeste.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/report/PrintFixture.h"
#include "ui/npqCtrls.h"
#include "viewer/nrwFrame.h"

namespace {

using namespace printtest;

// A test opens a query with Abrir, places bands by slot and height with Faixa, compiles, then
// prints with Rodar and reads the stored pages through Paginas. Compilar comes after the bands and
// the page-break key, whose texts hold fields to resolve.
class ReportPrintFlowTest : public PrintFixture {
protected:
    // A page header, a detail of 16 and a page footer "Página n"; 58 details on a page.
    void Listagem() {
        Faixa(1, 20, QStringLiteral("Cabeçalho"));
        Faixa(8, 16, QStringLiteral("[ID]"));
        Faixa(50, 20, QStringLiteral("Página @PAGENO"));
        Compilar();
    }
    QStringList Chaves() const {
        QStringList L;
        for (Integer I = 0; I < R->ChaveQuebraPaginaListas()->Count(); ++I) {
            L << R->ChaveQuebraPaginaListas()->Strings(I);
        }
        return L;
    }
};

TEST_F(ReportPrintFlowTest, TheKeyListHasThePageStartsCustomerOrAnEmptyLinePerPage) {
    Abrir(QStringLiteral("where ID <= 100 order by ID"));
    R->SetChaveQuebraPagina(QStringLiteral("[CLIENTE]"));
    Listagem();
    Rodar();
    // With 58 details to a page, records 1 to 100 fill two pages that start at ID 1 and ID 59; the
    // keys are the customers of those two records.
    EXPECT_EQ(S(Chaves().join(u'|')), "ACME|Bem");
    // A new report starts a new list.
    Rodar();
    EXPECT_EQ(S(Chaves().join(u'|')), "ACME|Bem");
    R->SetChaveQuebraPagina(QString());
    // A changed key takes effect once the strings are compiled again.
    R->CompileStrings(true);
    Rodar();
    // Without a key each page still adds a line, an empty one, so the list stays in step with the
    // page count.
    EXPECT_EQ(Chaves(), QStringList({QString(), QString()}));
}

TEST_F(ReportPrintFlowTest, ReportsInSequenceShareOneStoreItsPageCountAndKeyList) {
    Abrir(QStringLiteral("where ID <= 100 order by ID"));
    R->SetChaveQuebraPagina(QStringLiteral("[CLIENTE]"));
    Listagem();
    // Leaves the job open at the end of the first report; the second then sets IgnorarInicio and
    // goes on in the same store. One flag holds back the end, the other the new beginning.
    R->IgnorarFinal = true;
    Rodar();
    // Nothing finished: still writing, no page readable yet.
    EXPECT_TRUE(Preview.IsPrinting);
    EXPECT_EQ(Store().fPageCount, 0);
    R->IgnorarFinal = false;
    R->IgnorarInicio = true;
    Abrir(QStringLiteral("where ID between 204 and 210 order by ID"));
    Rodar();
    EXPECT_FALSE(Preview.IsPrinting);
    EXPECT_EQ(R->ActualPageNo, 3);
    EXPECT_EQ(R->PageCount, 3);
    EXPECT_EQ(S(Chaves().join(u'|')), "ACME|Bem|Delta");
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 3u);
    EXPECT_EQ(Pags[2].Registro.PageNumber(), 3);
    // The second report numbers its own pages from 1.
    EXPECT_EQ(S(SemTopo(Pags[2].Textos).mid(0, 2).join(u',')), "Cabeçalho,204");
    EXPECT_EQ(S(SemTopo(Pags[2].Textos).last()), "Página 1");
}

TEST_F(ReportPrintFlowTest, HandlersRunAroundPagesAndSectionsAndTheirCaptionsPrint) {
    Abrir(QStringLiteral("where ID <= 2 order by ID"));
    Listagem();
    QStringList Ordem;
    R->OnBeforePage = [&](TObject* Sender) {
        EXPECT_EQ(Sender, R.get());
        Ordem << QStringLiteral("P");
    };
    R->OnAfterPage = [&](TObject*) { Ordem << QStringLiteral("/P"); };
    R->OnBeforeSection = [&](TObject* Sender, Integer Slot) {
        EXPECT_EQ(Sender, R.get());
        Ordem << QString::number(Slot);
        if (Slot == 8) {
            // The caption is set before the band is printed and takes effect on that same print:
            // the first detail already reads "Novo 1", with [ID] resolved for the current record
            // and no Compilar in between.
            R->LabelByName(QStringLiteral("L8"))->SetCaption(QStringLiteral("Novo [ID]"));
        }
    };
    R->OnAfterSection = [&](TObject*, Integer Slot) { Ordem << QStringLiteral("/%1").arg(Slot); };
    Rodar();
    // Page header and footer run inside the page's own pair of handlers, and the detail pair once
    // for each of the two records.
    EXPECT_EQ(S(Ordem.join(u',')), "P,1,/1,8,/8,8,/8,50,/50,/P");
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    EXPECT_EQ(S(SemTopo(Pags[0].Textos).join(u',')), "Cabeçalho,Novo 1,Novo 2,Página 1");
}

TEST_F(ReportPrintFlowTest, AHandlersErrorReachesTheCallerAndLeavesCursorAndPageWhole) {
    Abrir(QStringLiteral("where ID in (1, 2) order by ID"));
    Faixa(2, 20, QStringLiteral("G [CLIENTE]"), QStringLiteral("CLIENTE"));
    Faixa(8, 16, QStringLiteral("[ID]"));
    Faixa(49, 20, QStringLiteral("F [ID]"));
    Compilar();
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    R->PrintSection(2);
    R->PrintSection(8);
    // Record 2 is now current, as it is when a group footer is due, while the footer's text
    // belongs to record 1.
    Query.Next();
    R->OnBeforeSection = [](TObject*, Integer Slot) {
        if (Slot == 49) {
            throw Exception(QStringLiteral("falhou"));
        }
    };
    try {
        R->PrintSection(49);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "falhou");
    }
    // The footer had stepped back to record 1: it is on record 2 again.
    EXPECT_EQ(Query.Fields()->Fields(0)->AsInteger(), 2);
    R->OnBeforeSection = nullptr;
    // This error is of the standard library's type, not the program's Exception, and must get
    // through FinishPage all the same.
    R->OnAfterPage = [](TObject*) { throw std::runtime_error("fim"); };
    EXPECT_THROW(R->FinishPage(), std::runtime_error);
    R->OnAfterPage = nullptr;
    // With the handler gone the report can still be ended, and its page is in the store with the
    // header and detail but no line of the failed footer.
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    EXPECT_EQ(S(SemTopo(Pags[0].Textos).join(u',')), "G ACME,1");
    EXPECT_EQ(Pags[0].Itens.back().ItemType(), nrwItemCaption);
}

TEST_F(ReportPrintFlowTest, ProgressShowsEvenPercentagesAndTheUsersStopOnce) {
    Preview.SetStatusMode(nrwStatusPreview);
    // A total of 0 counts as 0 per cent instead of being divided by.
    EXPECT_FALSE(R->ShowProgress(3, 0));
    EXPECT_EQ(S(Preview.MsgLabel()->Caption()), "Processando 0%...");
    EXPECT_EQ(Preview.Gauge()->Progress(), 0);
    // 33 and 67 per cent are odd: only messages are processed.
    EXPECT_FALSE(R->ShowProgress(1, 3));
    EXPECT_FALSE(R->ShowProgress(2, 3));
    EXPECT_EQ(S(Preview.MsgLabel()->Caption()), "Processando 0%...");
    EXPECT_FALSE(R->ShowProgress(1, 2));
    EXPECT_EQ(S(Preview.MsgLabel()->Caption()), "Processando 50%...");
    EXPECT_EQ(Preview.Gauge()->Progress(), 50);
    Preview.IsPrinting = true;
    Preview.Cancel();
    // 33 per cent is odd, so the pending stop is not reported yet. The next even value, 100,
    // answers true and uses it up; the same call after that answers false.
    EXPECT_FALSE(R->ShowProgress(1, 3));
    EXPECT_TRUE(R->ShowProgress(2, 2));
    EXPECT_FALSE(R->ShowProgress(2, 2));
    Preview.IsPrinting = false;
    // 500 per cent is the highest value accepted. 501 is odd and raises too, so the limit is
    // tested even where the display is skipped.
    EXPECT_FALSE(R->ShowProgress(500, 100));
    for (const Integer Contagem : {501, 502, 5000}) {
        try {
            R->ShowProgress(Contagem, 100);
            ADD_FAILURE() << Contagem;
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()), "Progresso maior que 500%") << Contagem;
        }
    }
}

// ACME (143 records, pages 1 to 3) then Casa under a header that starts a page.
class ReportPrintSpanTest : public ReportPrintFlowTest {
protected:
    // StartPage decides whether Casa's header opens a new page or follows ACME's last record;
    // numbering restarts at it in both cases. The query sorts by customer first, so that each
    // group stays in one piece.
    void Layout(bool StartPage) {
        Abrir(QStringLiteral("where CLIENTE in ('ACME', 'Casa') order by CLIENTE, ID"));
        Faixa(1, 20, QStringLiteral("Cabeçalho"));
        Faixa(2, 20, QStringLiteral("G [CLIENTE]"), QStringLiteral("CLIENTE"));
        Faixa(8, 16, QStringLiteral("[ID]"));
        Faixa(50, 20, QStringLiteral("Página @PAGENO"));
        R->GetSections(2)->StartPage = StartPage;
        R->GetSections(2)->StartNumber = true;
        Compilar();
        Rodar();
    }
    QStringList Rodapes() {
        QStringList L;
        for (const TPagina& P : Paginas()) {
            L << SemTopo(P.Textos.filter(QStringLiteral("Página"))).join(u'+');
        }
        return L;
    }
};

TEST_F(ReportPrintSpanTest, TheNextCustomerAfterOneOverThreePagesStartsPageFourNumberedOne) {
    Layout(true);
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 6u);
    for (Integer N = 0; N < 3; ++N) {
        EXPECT_TRUE(Pags[N].Textos.filter(QStringLiteral("G Casa")).isEmpty()) << N;
    }
    // The number after @ is the top position: the page header, 20 high, starts at 30 and the group
    // header follows at 50.
    EXPECT_EQ(S(Pags[3].Textos.mid(0, 2).join(u',')), "Cabeçalho@30,G Casa@50");
    EXPECT_EQ(S(Rodapes().join(u',')), "Página 1,Página 2,Página 3,Página 1,Página 2,Página 3");
    EXPECT_EQ(Pags[3].Registro.PageNumber(), 4);
}

TEST_F(ReportPrintSpanTest, ANumberingHeaderFurtherDownAPageNumbersTheNextOne) {
    Layout(false);
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 5u);
    EXPECT_EQ(Pags[2].Textos.filter(QStringLiteral("G Casa")).size(), 1);
    // Casa's header sets the count to 0 in the middle of page three, and the footer printed after
    // it shows that 0. The next page adds one and reads 1.
    EXPECT_EQ(S(Rodapes().mid(0, 4).join(u',')), "Página 1,Página 2,Página 0,Página 1");
}

class ReportPrintKeyFileTest : public ReportPrintFlowTest {
protected:
    QString Pasta = rtl::ProgramFolder() + QStringLiteral("/temp");
    QString Arquivo = Pasta + QStringLiteral("/ChaveQuebraPaginaListas.txt");
    QString Alvo = testutil::TempPath(QStringLiteral("alvo.txt"));

    void SetUp() override {
        ReportPrintFlowTest::SetUp();
        Abrir(QStringLiteral("where ID <= 100 order by ID"));
        R->SetChaveQuebraPagina(QStringLiteral("[CLIENTE]"));
        Listagem();
        QFile F(Alvo);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("segredo");
    }
    void TearDown() override {
        bancoteste::RestaurarModos();
        QFile::remove(Arquivo);
        // Pasta may be a link to another folder. Removing it as a file takes the link away first,
        // so the recursive removal does not enter the folder behind it; a real folder is left for
        // the next line.
        QFile::remove(Pasta);
        QDir(Pasta).removeRecursively();
        ReportPrintFlowTest::TearDown();
    }
    QByteArray LerAlvo() {
        QFile F(Alvo);
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        return F.readAll();
    }
};

TEST_F(ReportPrintKeyFileTest, InInternalUseTheKeysReplaceTheFileBesideTheProgramNeverThroughALink) {
    ASSERT_TRUE(QDir().mkpath(Pasta));
    Rodar();
    // Not in internal use: no file.
    EXPECT_FALSE(QFileInfo::exists(Arquivo));
    bancoteste::LigarUsoInterno();
    // The key file's name is occupied by a link to alvo.txt. Writing to it in place would
    // overwrite that file, so its text must be unchanged and the link replaced by a regular file.
    ASSERT_TRUE(QFile::link(Alvo, Arquivo));
    Rodar();
    EXPECT_EQ(LerAlvo(), "segredo");
    const QFileInfo Info(Arquivo);
    EXPECT_FALSE(Info.isSymLink());
    struct stat Estado {};
    ASSERT_EQ(::stat(QFile::encodeName(Arquivo).constData(), &Estado), 0);
    EXPECT_EQ(Estado.st_mode & 0777, 0600u);
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), QByteArray("ACME\r\nBem\r\n"));
    // Nothing else left in the folder.
    EXPECT_EQ(QDir(Pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ChaveQuebraPaginaListas.txt")});
}

TEST_F(ReportPrintKeyFileTest, AFolderThatIsMissingOrALinkTakesNothingAndTheReportEnds) {
    bancoteste::LigarUsoInterno();
    Rodar();
    EXPECT_FALSE(QFileInfo::exists(Pasta));
    // The missing folder stops the key file, not the report, which is ready on page 1.
    EXPECT_EQ(Preview.PageNumber(), 1);
    const QString Outra = testutil::TempPath(QStringLiteral("outra"));
    ASSERT_TRUE(QDir().mkpath(Outra));
    ASSERT_TRUE(QFile::link(Outra, Pasta));
    Rodar();
    // Hidden entries are listed too, so a temporary file left behind would also be found.
    EXPECT_TRUE(QDir(Outra).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(Preview.IsPrinting);
}

}  // namespace
