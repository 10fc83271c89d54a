// TnFraProgresso: counters and captions with their timing-log lines, ranges (maxima below the
// minimum raised to it; from a memory table, or endless from any other dataset), transfer speed
// and time left with bad totals, throttled endless steps, repaints and forced refreshes on a test
// clock, placement on the main form or centred, the no-interface mode, the log sender, the
// default frame and the HTTP client's progress; TnFra.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtilHTTP.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/MemTable.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/db/VectorDataSet.h"
#include "tests/support/TestUtil.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nFra_U.h"
#include "ui/nFrm_U.h"
#include "ui/nGauge_U.h"
#include "ui/nLabel_U.h"

namespace {

// Handles the waiting events, then delivers those posted meanwhile, so that a test goes on from a
// settled state.
void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Counts the events of one kind that reach an object.
class TContadorEventos : public QObject {
public:
    explicit TContadorEventos(QEvent::Type ATipo) : FTipo(ATipo) {}
    int Contagem = 0;
    // Used as a filter on another object: it counts and returns false, so the watched object still
    // gets the event.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == FTipo) {
            ++Contagem;
        }
        return false;
    }
    // Used as the receiver of posted events: the counted kind is taken as handled, the others go
    // on to QObject.
    bool event(QEvent* Event) override {
        if (Event->type() == FTipo) {
            ++Contagem;
            return true;
        }
        return QObject::event(Event);
    }

private:
    QEvent::Type FTipo;
};

// A form with a data module, as the framework's record forms have.
class TFrmComModulo : public TnFrm {
public:
    TFrmComModulo(TComponent* AOwner, TComponent* ADM) : TnFrm(AOwner), FDM(ADM) {}
    // Called here because the object is still a TFrmComModulo at this point; from the base
    // destructor a virtual call such as DM() would no longer reach this class.
    ~TFrmComModulo() override { BeforeDestruction(); }
    TComponent* DM() const override { return FDM; }

private:
    // Not owned: whoever passes the module must keep it alive longer than the form.
    TComponent* FDM;
};

class nFraProgresso_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed resolution keeps the pixel positions in the placement tests the same on every
        // machine.
        rtl::Screen().SetPixelsPerInch(96);
        // The source reads Tick through this, so TearDown must remove it before the fixture is
        // destroyed.
        rtl::SetTickSource([this] { return Tick; });
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        // The logs must have been made before the timing log can be switched on; the tests that
        // count log lines need it on.
        nUtilLogar::LogTempo()->SetEh(true);
    }
    void TearDown() override {
        // Waiting events are handled while the main form, the test clock and the logs are still in
        // place; only then is the global state reset, so that nothing reaches the next test.
        Flush();
        rtl::SetShortCutMainForm(nullptr);
        rtl::SetTickSource(nullptr);
        nUtilMini::ReiniciarModos();
        nUtil::ReiniciarGanchos();
        nUtilLogar::ReiniciarLogar();
    }

    // The timing-log lines written so far that contain ATexto.
    static QStringList LinhasTempo(const QString& ATexto) {
        // Reads the whole file again on each call and decodes it, so that accented text such as
        // "Memória" can be compared.
        const QString Texto =
            rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogTempo()->EhLogarFileName()));
        QStringList Linhas;
        for (const QString& Linha : Texto.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            if (Linha.contains(ATexto)) {
                Linhas << Linha;
            }
        }
        return Linhas;
    }

    // A shown main form of 1000 x 700 with a frame it owns, shown with both bars.
    TnFraProgresso* FrameMostrado() {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 1000, 700);
        Form->Show();
        // Registered before the frame is shown, because showing places the frame on the registered
        // main form.
        rtl::SetShortCutMainForm(Form.get());
        auto* Fra = new TnFraProgresso(Form.get());
        Fra->MostrarMultiplo();
        // The events caused by showing are handled here, so they do not enter the counts a test
        // starts afterwards.
        Flush();
        return Fra;
    }

    // The test clock, in milliseconds. It stands still until a test adds to it, so each interval
    // is exact.
    UInt64 Tick = 100000;
    // Freed with the fixture, after TearDown, together with the frames it owns.
    std::unique_ptr<TForm> Form;
};

// --- Counters and captions ----------------------------------------------------------------------------

TEST_F(nFraProgresso_UTest, CounterLabelShowsEveryMultipleAndLogsIt) {
    struct TCaso {
        Integer ExibirCount;
        int Passos;
        const char* Etiquetas;  // the counter label after each multiple, joined by "|"
        Integer Contador;
        int LinhasContador;
    };
    const TCaso Casos[] = {
        {10, 25, "10|20", 25, 2},
        {1000, 2500, "1.000|2.000", 2500, 2},
        {0, 25, "", 0, 0},  // 0 counts nothing
        {1, 3, "1|2|3", 3, 3},
    };
    for (const TCaso& C : Casos) {
        // Each case starts with fresh logs, or its line count would include those of the cases
        // before. The reset undoes the work of SetUp, so the same steps are repeated.
        nUtilLogar::ReiniciarLogar();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        nUtilLogar::LogTempo()->SetEh(true);
        TnFraProgresso Fra;
        // The maximum lies far above the 2500 steps of the longest case, so the bar never stops at
        // its end.
        Fra.ConfigurarProgressoTotal(0, 100000);
        QStringList Etiquetas;
        for (int I = 0; I < C.Passos; ++I) {
            const QString Antes = Fra.LabelTotal->Caption();
            Fra.IncProgressoTotal(C.ExibirCount);
            // A label is noted only when a step changed it: with 10 and 25 steps that is at 10 and
            // 20, while the counter ends at 25 with two lines logged.
            if (Fra.LabelTotal->Caption() != Antes) {
                Etiquetas << Fra.LabelTotal->Caption();
            }
        }
        const QString Caso = QStringLiteral("count %1, %2 steps").arg(C.ExibirCount).arg(C.Passos);
        EXPECT_EQ(Etiquetas.join(QLatin1Char('|')), QString::fromUtf8(C.Etiquetas)) << Caso.toStdString();
        EXPECT_EQ(Fra.ExibirCountTotal(), C.Contador) << Caso.toStdString();
        // The bar moves on each step even when 0 switches the counter off, so that case ends at
        // position 25 with its counter at 0.
        EXPECT_EQ(Fra.pgTotal->Progress(), C.Passos) << Caso.toStdString();
        // Lines of the total bar carry T_T and those of the partial bar P_P.
        const QStringList Linhas = LinhasTempo(QStringLiteral("T_T "));
        EXPECT_EQ(Linhas.size(), C.LinhasContador) << Caso.toStdString() << "\n"
                                                   << Linhas.join(QLatin1Char('\n')).toStdString();
        if (!Linhas.isEmpty()) {
            EXPECT_TRUE(Linhas.last().contains(QStringLiteral(" Total ") + Etiquetas.last()))
                << Linhas.last().toStdString();
        }
    }
}

TEST_F(nFraProgresso_UTest, CaptionIsLoggedOnlyWhenItChanges) {
    TnFraProgresso Fra;
    Fra.SetTextoTotal(QStringLiteral("Lendo clientes"));
    Fra.SetTextoTotal(QStringLiteral("Lendo clientes"));
    EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral("Lendo clientes"));
    // Asserted, because first() below needs a line to be there.
    ASSERT_EQ(LinhasTempo(QStringLiteral("T_T ")).size(), 1);
    // The line: lap, blank, text, then the red line's memory text while the timing log is on.
    const QString Linha = LinhasTempo(QStringLiteral("T_T ")).first();
    EXPECT_TRUE(Linha.contains(
        QRegularExpression(QStringLiteral("T_T [\\d:,.#]+ Lendo clientes Memória aplicação: \\d+ MB$"))))
        << Linha.toStdString();
    // With the timing log on, the red line is visible although no additional text was set.
    EXPECT_TRUE(Fra.lblTextoAdicional->Visible());

    // With a prefix and a running counter: the caption shows prefix + text, the log adds " [n]".
    Fra.SetPreFixoParcial(QStringLiteral("Empresa 1: "));
    // Shown at multiples of 2, the counter is logged once, at 2, but stands at 3 when the caption
    // is set; that is the [3] in the caption's line.
    for (int I = 0; I < 3; ++I) {
        Fra.IncProgressoParcial(2);
    }
    Fra.SetTextoParcial(QStringLiteral("Notas"));
    Fra.SetTextoParcial(QStringLiteral("Notas"));
    EXPECT_EQ(Fra.lblParcial->Caption(), QStringLiteral("Empresa 1: Notas"));
    const QStringList Parciais = LinhasTempo(QStringLiteral("P_P "));
    ASSERT_EQ(Parciais.size(), 2)
        << Parciais.join(QLatin1Char('\n')).toStdString();  // counter 2, then the caption
    EXPECT_TRUE(Parciais.last().contains(QStringLiteral(" Empresa 1: Notas [3] Memória")))
        << Parciais.last().toStdString();

    // The free text line logs as a total text, once per change.
    Fra.SetTexto(QStringLiteral("Gravando"));
    Fra.SetTexto(QStringLiteral("Gravando"));
    EXPECT_EQ(Fra.Panel2->Caption(), QStringLiteral("Gravando"));
    EXPECT_EQ(LinhasTempo(QStringLiteral(" Gravando Memória")).size(), 1);
}

TEST_F(nFraProgresso_UTest, TimingLogOffLeavesTheRedLineHidden) {
    nUtilLogar::LogTempo()->SetEh(false);
    TnFraProgresso Fra;
    Fra.SetTextoTotal(QStringLiteral("Lendo"));
    EXPECT_FALSE(Fra.lblTextoAdicional->Visible());
    // A text of its own shows the red line even with the timing log off, and an empty text hides
    // it again.
    Fra.SetTextoAdicional(QStringLiteral("Atenção"));
    EXPECT_TRUE(Fra.lblTextoAdicional->Visible());
    Fra.SetTextoAdicional(QString());
    EXPECT_FALSE(Fra.lblTextoAdicional->Visible());
}

// --- Ranges -------------------------------------------------------------------------------------------

TEST_F(nFraProgresso_UTest, RangesRaiseMaximaBelowTheMinimum) {
    struct TCaso {
        const char* Nome;
        bool Total;
        Integer Min, Max;
        Integer EsperadoMin, EsperadoMax, EsperadoPos;
    };
    const TCaso Casos[] = {
        {"total 10..5", true, 10, 5, 10, 10, 10},
        {"total 0..2500", true, 0, 2500, 0, 2500, 0},
        {"total above the old maximum", true, 500, 900, 500, 900, 500},
        {"total negative", true, -20, -30, -20, -20, -20},
        {"partial 10..5", false, 10, 5, 10, 10, 10},
        {"partial empty list 0..-1", false, 0, -1, 0, 0, 0},
        {"partial above the old maximum", false, 300, 200, 300, 300, 300},
    };
    // A range of 10..5 becomes 10..10 with the bar at 10, and 0..-1, as an empty list gives,
    // becomes 0..0.
    for (const TCaso& C : Casos) {
        TnFraProgresso Fra;
        TnGauge* Gauge = C.Total ? Fra.pgTotal : Fra.pgParcial;
        // Starts away from each expected position, so the check proves that the range call moved
        // the bar.
        Gauge->SetProgress(40);
        if (C.Total) {
            // A new minimum such as 500 can lie above the old maximum, so the call must reach
            // 500..900 without passing through a range the gauge refuses.
            EXPECT_NO_THROW(Fra.ConfigurarProgressoTotal(C.Min, C.Max)) << C.Nome;
        } else {
            EXPECT_NO_THROW(Fra.ConfigurarProgressoParcial(C.Min, C.Max)) << C.Nome;
        }
        EXPECT_EQ(Gauge->MinValue(), C.EsperadoMin) << C.Nome;
        EXPECT_EQ(Gauge->MaxValue(), C.EsperadoMax) << C.Nome;
        EXPECT_EQ(Gauge->Progress(), C.EsperadoPos) << C.Nome;
    }
}

TEST_F(nFraProgresso_UTest, SameRangeKeepsThePartialPositionButResetsTheTotal) {
    TnFraProgresso Fra;
    Fra.ConfigurarProgressoParcial(0, 50);
    Fra.ConfigurarProgressoTotal(0, 50);
    // Seven steps on both bars. Setting 0..50 again leaves the partial bar at 7 but puts the total
    // back to 0.
    for (int I = 0; I < 7; ++I) {
        Fra.IncProgressoParcial(1);
        Fra.IncProgressoTotal(1);
    }
    Fra.ConfigurarProgressoParcial(0, 50);
    Fra.ConfigurarProgressoTotal(0, 50);
    EXPECT_EQ(Fra.pgParcial->Progress(), 7);
    EXPECT_EQ(Fra.pgTotal->Progress(), 0);
    // Both counters are cleared all the same.
    EXPECT_EQ(Fra.ExibirCountParcial(), 0);
    EXPECT_EQ(Fra.ExibirCountTotal(), 0);
    // A different maximum does count as a new range, so now the partial bar starts again too.
    Fra.ConfigurarProgressoParcial(0, 60);
    EXPECT_EQ(Fra.pgParcial->Progress(), 0);
}

TEST_F(nFraProgresso_UTest, CaptionedRangesShowTheMaximumWithThousands) {
    struct TCaso {
        Integer Max;
        const char* Legenda;
    };
    const TCaso Casos[] = {
        {250, "Lendo [250]"}, {2500, "Lendo [2.500]"}, {1234567, "Lendo [1.234.567]"}, {0, "Lendo [0]"}};
    for (const TCaso& C : Casos) {
        TnFraProgresso Fra;
        // The maximum follows the text in brackets, with dots between thousands: 1234567 gives
        // "Lendo [1.234.567]", while 250 needs no dot.
        Fra.ConfigurarProgressoTotal(0, C.Max, QStringLiteral("Lendo"));
        Fra.ConfigurarProgressoParcial(0, C.Max, QStringLiteral("Lendo"));
        EXPECT_EQ(Fra.lblTotal->Caption(), QString::fromUtf8(C.Legenda));
        EXPECT_EQ(Fra.lblParcial->Caption(), QString::fromUtf8(C.Legenda));
    }
}

// A client dataset's (also a descendant's) or a memory table's record count is the maximum; any
// other dataset, or a count the dataset cannot tell, makes the bar endless.
TEST_F(nFraProgresso_UTest, DataSetRangesCountClientDataSetsAndMemoryTablesAndRunEndlessOtherwise) {
    TClientDataSet Cds;
    Cds.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Cds.CreateDataSet();
    for (int I = 1; I <= 1234; ++I) {
        Cds.AppendRecord({I});
    }
    // Cds is put on its first record while Aberta stays on its last, 2500, so the checks at the
    // end can tell whether counting moved either cursor.
    Cds.First();
    TnClientDataSet Descendente;
    Descendente.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Descendente.CreateDataSet();
    for (int I = 1; I <= 7; ++I) {
        Descendente.AppendRecord({I});
    }
    // Has a field definition but is never created, so it is closed and cannot tell a count.
    TClientDataSet CdsFechado;
    CdsFechado.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    TkbmMemTable Aberta;
    Aberta.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Aberta.CreateTable();
    Aberta.Open();
    for (int I = 1; I <= 2500; ++I) {
        Aberta.AppendRecord({I});
    }
    TkbmMemTable Vazia;
    Vazia.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Vazia.CreateTable();
    Vazia.Open();
    // Created but never opened, unlike Vazia, which is open with no records and so has a real
    // count of 0.
    TkbmMemTable Fechada;
    Fechada.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Fechada.CreateTable();
    // Open and holding a record, so it runs endless because of its kind and not because it is
    // closed or empty.
    TVectorDataSet Outro;
    Outro.Open();
    Outro.AppendRecord({});
    struct TCaso {
        const char* Nome;
        TDataSet* DataSet;
        Integer Max;
        bool Circular;
        const char* Legenda;
    };
    const TCaso Casos[] = {
        {"client dataset", &Cds, 1234, false, "Lendo [1.234]"},
        {"client dataset descendant", &Descendente, 7, false, "Lendo [7]"},
        {"closed client dataset", &CdsFechado, 100, true, "Lendo [100]"},
        {"memory table", &Aberta, 2500, false, "Lendo [2.500]"},
        {"empty memory table", &Vazia, 0, false, "Lendo [0]"},
        {"closed memory table", &Fechada, 100, true, "Lendo [100]"},
        {"other kind", &Outro, 100, true, "Lendo [100]"},
        {"none", nullptr, 100, true, "Lendo [100]"},
    };
    for (const TCaso& C : Casos) {
        // Each dataset is tried on both bars, with a new frame each time so that no endless state
        // carries over.
        for (const bool Total : {true, false}) {
            TnFraProgresso Fra;
            TnGauge* Gauge = Total ? Fra.pgTotal : Fra.pgParcial;
            // A range of 5..400 at 40 matches none of the expected values, so the checks see what
            // the call itself set.
            Gauge->SetMinValue(5);
            Gauge->SetMaxValue(400);
            Gauge->SetProgress(40);
            if (Total) {
                Fra.ConfigurarProgressoTotal(C.DataSet, QStringLiteral("Lendo"));
            } else {
                Fra.ConfigurarProgressoParcial(C.DataSet, QStringLiteral("Lendo"));
            }
            const std::string Onde = std::string(C.Nome) + (Total ? " total" : " partial");
            EXPECT_EQ(Gauge->MinValue(), 0) << Onde;
            EXPECT_EQ(Gauge->MaxValue(), C.Max) << Onde;
            if (Total || !C.Circular) {
                // (An endless partial bar keeps its place: the switch already set its range.)
                EXPECT_EQ(Gauge->Progress(), 0) << Onde;
            }
            // An endless bar has the maximum 100 and hides its percentage text; a counted one
            // shows it.
            EXPECT_EQ(Total ? Fra.EhCircular() : Fra.EhCircularParcial(), C.Circular) << Onde;
            EXPECT_EQ(Gauge->ShowText(), !C.Circular) << Onde;
            EXPECT_EQ((Total ? Fra.lblTotal : Fra.lblParcial)->Caption(), QString::fromUtf8(C.Legenda)) << Onde;
            EXPECT_FALSE((Total ? Fra.EhCircularParcial() : Fra.EhCircular())) << Onde << ": the other bar";
        }
    }
    EXPECT_EQ(Aberta.RecNo(), 2500) << "counting leaves the table where it was";
    EXPECT_EQ(Cds.RecNo(), 1);
}

TEST_F(nFraProgresso_UTest, DirectSettersClampAndDoNotLog) {
    TnFraProgresso Fra;
    // A maximum of -1 is below the minimum 0 and is raised to it, giving an empty range instead of
    // an error.
    EXPECT_NO_THROW(Fra.Progresso(0, -1));
    EXPECT_EQ(Fra.pgParcial->MinValue(), 0);
    EXPECT_EQ(Fra.pgParcial->MaxValue(), 0);
    EXPECT_NO_THROW(Fra.Progresso(20, 10));
    EXPECT_EQ(Fra.pgParcial->MaxValue(), 20);
    EXPECT_EQ(Fra.pgParcial->Progress(), 20);
    // The second pair goes to the total bar: 8 becomes its minimum and the maximum 2 is raised to
    // it, giving 8..8.
    EXPECT_NO_THROW(Fra.Progresso(5, 15, 8, 2));
    EXPECT_EQ(Fra.pgTotal->MinValue(), 8);
    EXPECT_EQ(Fra.pgTotal->MaxValue(), 8);
    EXPECT_EQ(Fra.pgParcial->MaxValue(), 15);
    EXPECT_EQ(Fra.pgParcial->Progress(), 5);

    TnFraProgresso Outro;
    // In the form with captions the first number of each group is the position and the second the
    // maximum, so the partial bar stands at 3 of 10 and the total at 4 of 20.
    Outro.Progresso(3, 10, QStringLiteral("Itens"), 4, 20, QStringLiteral("Empresas"));
    EXPECT_EQ(Outro.pgParcial->Progress(), 3);
    EXPECT_EQ(Outro.pgParcial->MaxValue(), 10);
    EXPECT_EQ(Outro.pgTotal->Progress(), 4);
    EXPECT_EQ(Outro.lblParcial->Caption(), QStringLiteral("Itens"));
    EXPECT_EQ(Outro.lblTotal->Caption(), QStringLiteral("Empresas"));
    // A maximum below the partial bar's minimum.
    Outro.ConfigurarProgressoParcial(50, 60);
    // The maximum 10 is raised to the bar's minimum 50, set just above, and not to the position
    // 55.
    EXPECT_NO_THROW(Outro.Progresso(55, 10, QStringLiteral("Itens")));
    EXPECT_EQ(Outro.pgParcial->MaxValue(), 50);
    // The caption pair: partial steps, the partial range goes back to 0..0, the total steps.
    Outro.Progresso(QStringLiteral("Item"), QStringLiteral("Empresa"));
    EXPECT_EQ(Outro.pgParcial->MaxValue(), 0);
    // One step on from the 4 set earlier.
    EXPECT_EQ(Outro.pgTotal->Progress(), 5);
    EXPECT_EQ(Outro.lblTotal->Caption(), QStringLiteral("Empresa"));
    // None of these setters writes to the timing log, although they changed captions and positions
    // on both bars.
    EXPECT_TRUE(LinhasTempo(QStringLiteral("T_T ")).isEmpty());
    EXPECT_TRUE(LinhasTempo(QStringLiteral("P_P ")).isEmpty());
}

// --- Transfers ----------------------------------------------------------------------------------------

TEST_F(nFraProgresso_UTest, TransferShowsSpeedAndTimeLeftAfterTheFirstSecond) {
    TnFraProgresso Fra;
    Fra.SetTextoTotal(QStringLiteral("Enviando"));
    Fra.IniciarTempoPostingData();
    // Exactly one second is still too early for a speed: the caption stays, but the position
    // already moves.
    Tick += 1000;
    Fra.DoPostingData(1024000, 4096000);
    EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral("Enviando"));
    EXPECT_EQ(Fra.pgTotal->Progress(), 1024000);
    Tick += 1000;
    // After 2 s, 2048000 bytes are 2000 KB, so 1000 kb/s; the other 2048000 bytes need 2 s more.
    Fra.DoPostingData(2048000, 4096000);
    EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral(" 1000 kb/s  00:02 tempo estimado"));
    EXPECT_EQ(Fra.pgTotal->MaxValue(), 4096000);
    EXPECT_EQ(Fra.pgTotal->Progress(), 2048000);

    // Work events take the bar's maximum as the total.
    Fra.DoWorkBeginEvent(nullptr, nwmRead, 1000000);
    // Starts the timing again, so the speed below is measured over these 4 s alone.
    Fra.IniciarTempoPostingData();
    Tick += 4000;
    Fra.DoWorkEvent(nullptr, nwmRead, 0);  // nothing done: only the position
    EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral(" 1000 kb/s  00:02 tempo estimado"));
    // 256000 bytes are 250 KB, in 4 s 62.5, shown as 63. The 744000 bytes left are about 727 KB,
    // which take some 11.6 s, cut to 00:11.
    Fra.DoWorkEvent(nullptr, nwmRead, 256000);
    EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral(" 63 kb/s  00:11 tempo estimado"));
    EXPECT_EQ(Fra.pgTotal->Progress(), 256000);
}

TEST_F(nFraProgresso_UTest, BadTransferTotalsKeepTheGaugeInRange) {
    struct TCaso {
        const char* Nome;
        Int64 Enviado, Total;
        const char* Legenda;
    };
    // 3000000000 bytes in 2 s are 1464843.75 KB a second, shown as 1464844. Once the sent amount
    // passes the total, the time left stays at 00:00 instead of going below it.
    const TCaso Casos[] = {
        {"total 0", 2048000, 0, " 1000 kb/s  00:00 tempo estimado"},
        {"more sent than the total", 4096000, 2048000, " 2000 kb/s  00:00 tempo estimado"},
        {"over 2^31 bytes", 3000000000LL, 6000000000LL, " 1464844 kb/s  00:02 tempo estimado"},
        {"over 2^31 sent of a small total", 3000000000LL, 100, " 1464844 kb/s  00:00 tempo estimado"},
        {"negative amounts", -5, -10, "Enviando"},
        {"nothing sent", 0, 4096000, "Enviando"},
    };
    for (const TCaso& C : Casos) {
        TnFraProgresso Fra;
        Fra.SetTextoTotal(QStringLiteral("Enviando"));
        // Tick keeps growing from case to case, so each one starts its own timing and measures
        // exactly 2 s.
        Fra.IniciarTempoPostingData();
        Tick += 2000;
        EXPECT_NO_THROW(Fra.DoPostingData(C.Enviado, C.Total)) << C.Nome;
        EXPECT_EQ(Fra.lblTotal->Caption(), QString::fromUtf8(C.Legenda)) << C.Nome;
        // Whatever the amounts, the gauge keeps minimum <= position <= maximum. Amounts above
        // 2147483647 do not fit an Integer, so they cannot be handed to it as they are.
        EXPECT_GE(Fra.pgTotal->Progress(), Fra.pgTotal->MinValue()) << C.Nome;
        EXPECT_LE(Fra.pgTotal->Progress(), Fra.pgTotal->MaxValue()) << C.Nome;
        EXPECT_LE(Fra.pgTotal->MinValue(), Fra.pgTotal->MaxValue()) << C.Nome;
        EXPECT_GE(Fra.pgTotal->PercentDone(), 0) << C.Nome;
        EXPECT_LE(Fra.pgTotal->PercentDone(), 100) << C.Nome;
        // Halfway through a transfer larger than an Integer the bar shows half.
        if (C.Total == 6000000000LL) {
            EXPECT_EQ(Fra.pgTotal->PercentDone(), 50) << C.Nome;
        }
    }
}

TEST_F(nFraProgresso_UTest, FollowsTheHttpClientWhileBothLive) {
    // Declared outside the inner block so that it outlives the frame and can still report progress
    // afterwards.
    TnHTTP Http(QStringLiteral("application/json"), false);
    TObject Outro;
    {
        TnFraProgresso Fra;
        Fra.SetarEventoIdHTTP(&Outro);  // ignored
        Fra.SetarEventoIdHTTP(&Http);
        // Asserted because the handler is called directly below.
        ASSERT_TRUE(static_cast<bool>(Http.OnProgresso));
        Fra.IniciarTempoPostingData();
        Tick += 2000;
        Http.OnProgresso(2048000, 4096000);
        EXPECT_EQ(Fra.pgTotal->MaxValue(), 4096000);
        EXPECT_EQ(Fra.pgTotal->Progress(), 2048000);
        EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral(" 1000 kb/s  00:02 tempo estimado"));
        Http.OnProgresso(3072000, -1);  // unknown total: the bar's range stays
        EXPECT_EQ(Fra.pgTotal->MaxValue(), 4096000);
        EXPECT_EQ(Fra.pgTotal->Progress(), 3072000);
    }
    EXPECT_NO_FATAL_FAILURE(Http.OnProgresso(10, 20));  // the frame is gone: nothing happens
}

// --- Throttling on the test clock ---------------------------------------------------------------------

TEST_F(nFraProgresso_UTest, EndlessBarStepsAtMostOncePerInterval) {
    TnFraProgresso Fra;
    Fra.SetEhCircular(true);
    EXPECT_EQ(Fra.pgTotal->MaxValue(), 100);
    EXPECT_FALSE(Fra.pgTotal->ShowText());
    // Avanco is the time added before the step, and Move tells whether the bar may move on it.
    struct TPasso {
        UInt64 Avanco;
        bool Move;
    };
    // The bar moves once 16 ms have passed since its last move: 0 + 15 is too early and 1 more
    // moves it, then 10 is too early and 6 more moves it. A long wait of 100 ms gives one move.
    const TPasso Passos[] = {{0, true},   {0, false}, {15, false}, {1, true},
                             {10, false}, {6, true},  {100, true}};
    int N = 0;
    for (const TPasso& P : Passos) {
        Tick += P.Avanco;
        const Integer Antes = Fra.pgTotal->Progress();
        const Integer AntesMenor = Fra.pgTotal->ProgressMenor();
        // The two ways of advancing take turns, which shows that they share one interval.
        if (N % 2 == 0) {
            Fra.IncProgressoTotal(0);
        } else {
            Fra.SetProgressoTotal(77);  // an endless bar steps instead of taking the position
        }
        // An endless bar has a lower mark as well as a position, and a step may change either of
        // them.
        const bool Moveu = Fra.pgTotal->Progress() != Antes || Fra.pgTotal->ProgressMenor() != AntesMenor;
        EXPECT_EQ(Moveu, P.Move) << "step " << N;
        ++N;
    }
    EXPECT_NE(Fra.pgTotal->Progress(), 77);
    // With no interval a single millisecond is enough for the next step.
    Fra.SetIntervaloRefresh(0);
    Tick += 1;
    const Integer Antes = Fra.pgTotal->Progress();
    Fra.IncProgressoTotal(0);
    EXPECT_NE(Fra.pgTotal->Progress(), Antes);

    // Switching off: counter cleared, lower mark and position at 0, percentage text back.
    Fra.IncProgressoTotal(1);
    Fra.SetEhCircular(false);
    EXPECT_EQ(Fra.ExibirCountTotal(), 0);
    EXPECT_EQ(Fra.pgTotal->ProgressMenor(), 0);
    EXPECT_EQ(Fra.pgTotal->Progress(), 0);
    EXPECT_TRUE(Fra.pgTotal->ShowText());
}

TEST_F(nFraProgresso_UTest, RepaintsComeAtMostEvery50Milliseconds) {
    TnFraProgresso* Fra = FrameMostrado();
    Fra->ConfigurarProgressoTotal(0, 1000000);
    TContadorEventos Pinturas(QEvent::Paint);
    // Paint events reach the filter before the widget, so each repaint of the frame is counted.
    Fra->Widget()->installEventFilter(&Pinturas);
    Fra->IncProgressoTotal(0);  // the first step after showing repaints (and forces a refresh)
    struct TPasso {
        UInt64 Avanco;
        int Pinturas;
    };
    // Pinturas is the running total. 10 + 40 is exactly 50 ms and does not repaint, 1 more does;
    // then 50 does not and 1 more does. The interval must be exceeded, not just reached.
    const TPasso Passos[] = {{0, 1}, {10, 1}, {40, 1}, {1, 2}, {50, 2}, {1, 3}, {2000, 4}};
    // The total is set to 1 however many paints the first step caused, so the table counts on from
    // a known value.
    Pinturas.Contagem = 1;
    int N = 0;
    for (const TPasso& P : Passos) {
        Tick += P.Avanco;
        Fra->IncProgressoTotal(0);
        EXPECT_EQ(Pinturas.Contagem, P.Pinturas) << "step " << N;
        ++N;
    }
    // A hidden frame neither repaints nor refreshes.
    Fra->SetVisible(false);
    // Far beyond both the 50 ms and the 3 s limits, so only being hidden can hold the repaint
    // back.
    Tick += 5000;
    const int Antes = Pinturas.Contagem;
    Fra->IncProgressoTotal(0);
    EXPECT_EQ(Pinturas.Contagem, Antes);
    Fra->Widget()->removeEventFilter(&Pinturas);
}

TEST_F(nFraProgresso_UTest, ForcedRefreshHandlesWaitingEventsAtMostEvery3Seconds) {
    TnFraProgresso* Fra = FrameMostrado();
    Fra->ConfigurarProgressoTotal(0, 1000000);
    Tick += 3001;
    Fra->IncProgressoTotal(0);  // refresh now: the next one is 3 s away
    // A type from the range Qt leaves to applications, so Alvo counts only the events posted here.
    const QEvent::Type Tipo = static_cast<QEvent::Type>(QEvent::User + 16);
    TContadorEventos Alvo(Tipo);
    // A posted event waits until the queue is handled, so its arrival shows when a forced refresh
    // ran. Qt takes over the event and deletes it, so it must come from new.
    QCoreApplication::postEvent(&Alvo, new QEvent(Tipo));
    struct TPasso {
        UInt64 Avanco;
        int Entregues;
    };
    // 1000 + 1999 + 1 is exactly 3000 ms and delivers nothing; 1 more delivers the first event.
    // After that 100 + 2900 is again exactly 3000, so the second one still waits.
    const TPasso Passos[] = {{1000, 0}, {1999, 0}, {1, 0}, {1, 1}, {100, 1}, {2900, 1}};
    int N = 0;
    bool Postado = false;
    for (const TPasso& P : Passos) {
        Tick += P.Avanco;
        Fra->SetProgressoTotal(N);
        EXPECT_EQ(Alvo.Contagem, P.Entregues) << "step " << N;
        // Posted right after the first delivery and only once, so that the next delivery has to
        // come from a new refresh.
        if (Alvo.Contagem == 1 && !Postado) {
            QCoreApplication::postEvent(&Alvo, new QEvent(Tipo));  // waits for the next round
            Postado = true;
        }
        ++N;
    }
    Tick += 3001;
    Fra->SetProgressoTotal(10);
    EXPECT_EQ(Alvo.Contagem, 2);
}

TEST_F(nFraProgresso_UTest, RadialHookRunsOnEveryRefreshUnlessIgnored) {
    std::vector<TComponent*> Chamadas;
    // The hook refers to a local vector; TearDown resets the hooks, so it does not stay set for
    // later tests.
    nUtil::GanchoAtualizarProgRadial.Definir(
        nUtil::TAtualizarProgRadialMetodo([&](TComponent* ASender) { Chamadas.push_back(ASender); }));
    TnFraProgresso Fra;
    Fra.IncProgressoTotal(0);
    Fra.SetTextoTotal(QStringLiteral("x"));
    // One call for the step and one for the caption, both with the frame as sender.
    ASSERT_EQ(Chamadas.size(), 2u);
    EXPECT_EQ(Chamadas[0], &Fra);
    Fra.IgnorarProgRadial = true;
    Fra.IncProgressoTotal(0);
    EXPECT_EQ(Chamadas.size(), 2u);

    std::vector<TObject*> Radiais;
    // The frame's own event is separate from the hook: it runs when Radial is called, even while
    // IgnorarProgRadial is set, and passes the sender on.
    Fra.SetRadialEv(TNotifyEvent([&](TObject* Sender) { Radiais.push_back(Sender); }));
    Fra.Radial(&Fra);
    EXPECT_EQ(Radiais, std::vector<TObject*>{&Fra});
}

// --- Showing ------------------------------------------------------------------------------------------

TEST_F(nFraProgresso_UTest, PlacedInTheMainFormsCornerOrCentred) {
    TnFraProgresso* Fra = FrameMostrado();
    EXPECT_EQ(Fra->Parent(), Form.get());
    // The frame keeps 50 pixels free on the right, as 490 + 460 is 950 of 1000, and 65 below, as
    // 505 + 130 is 635 of 700.
    EXPECT_EQ(Fra->Left(), 490);
    EXPECT_EQ(Fra->Top(), 505);
    EXPECT_EQ(Fra->Width(), 460);
    EXPECT_EQ(Fra->Height(), 130);
    EXPECT_TRUE(Fra->Visible());
    EXPECT_EQ(Fra->Visivel(), npvMultiplo);

    auto* Painel = new TPanel(Form.get());
    Painel->SetBevelOuter(bvNone);
    Painel->SetParent(Form.get());
    Painel->SetBounds(0, 0, 600, 400);
    Fra->MostrarSimples(Painel);
    EXPECT_EQ(Fra->Parent(), Painel);
    // With one bar the frame is 85 high instead of 130 and is centred on the panel: (600 - 460) /
    // 2 is 70, and (400 - 85) / 2 is 157.5, cut to 157.
    EXPECT_EQ(Fra->Height(), 85);
    EXPECT_EQ(Fra->Left(), 70);
    EXPECT_EQ(Fra->Top(), 157);
    EXPECT_EQ(Fra->Visivel(), npvSimples);
    EXPECT_FALSE(Fra->pgParcial->Visible());

    // Without a registered main form the outermost form among the owners counts as one.
    rtl::SetShortCutMainForm(nullptr);
    // Showing again also moves the frame from the panel back to the form, in the same corner as
    // before.
    Fra->MostrarMultiplo();
    EXPECT_EQ(Fra->Parent(), Form.get());
    EXPECT_EQ(Fra->Left(), 490);
    EXPECT_EQ(Fra->Top(), 505);

    Fra->SetVisible(false);
    EXPECT_EQ(Fra->Visivel(), npvOculto);
}

TEST_F(nFraProgresso_UTest, ShowingClearsProgressAndMostrarTextoShowsOnlyTheText) {
    TnFraProgresso* Fra = FrameMostrado();
    Fra->SetPreFixoTotal(QStringLiteral("Empresa: "));
    Fra->ConfigurarProgressoTotal(0, 10, QStringLiteral("Lendo"));
    Fra->IncProgressoTotal(1);
    // Showing again drops the text and keeps the prefix, so the caption is the prefix alone;
    // position and counter return to 0.
    Fra->MostrarMultiplo();
    EXPECT_EQ(Fra->lblTotal->Caption(), QStringLiteral("Empresa: "));
    EXPECT_EQ(Fra->pgTotal->Progress(), 0);
    EXPECT_EQ(Fra->ExibirCountTotal(), 0);

    // Only the text panel is left to see: the bar, its caption and the cancel button are hidden,
    // and the text is logged once.
    Fra->MostrarTexto(nullptr, QStringLiteral("Compilando rotinas"));
    EXPECT_EQ(Fra->Panel2->Caption(), QStringLiteral("Compilando rotinas"));
    EXPECT_FALSE(Fra->pgTotal->Visible());
    EXPECT_FALSE(Fra->lblTotal->Visible());
    EXPECT_FALSE(Fra->btnCancelar->Visible());
    EXPECT_EQ(LinhasTempo(QStringLiteral(" Compilando rotinas Memória")).size(), 1);
    Fra->LimparMostrarTexto();
    EXPECT_TRUE(Fra->Panel2->Caption().isEmpty());
}

TEST_F(nFraProgresso_UTest, CancelButtonIsWiredAndEnabled) {
    TnFraProgresso* Fra = FrameMostrado();
    // The button stays disabled until a handler is given.
    EXPECT_FALSE(Fra->btnCancelar->Enabled());
    int Cliques = 0;
    Fra->ConfigurarBtnCancel(TNotifyEvent([&](TObject*) { ++Cliques; }));
    EXPECT_TRUE(Fra->btnCancelar->Enabled());
    // The button ends 10 pixels above the lower edge of the frame.
    EXPECT_EQ(Fra->btnCancelar->Top() + Fra->btnCancelar->Height() + 10, Fra->ClientHeight());
    Fra->btnCancelar->Click();
    EXPECT_EQ(Cliques, 1);
}

TEST_F(nFraProgresso_UTest, WithoutInterfaceItStaysHiddenButCountsAndLogs) {
    // Set before the form and the frame are made; TearDown puts the mode back.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, true);
    Form = std::make_unique<TForm>();
    Form->SetBounds(0, 0, 1000, 700);
    rtl::SetShortCutMainForm(Form.get());
    // A local with an owner: it is destroyed at the end of the test, before the form is, and so
    // the form does not free it a second time.
    TnFraProgresso Fra(Form.get());
    Fra.MostrarSimples();
    Fra.ConfigurarBtnCancel(TNotifyEvent([](TObject*) {}));
    EXPECT_EQ(Fra.Parent(), nullptr);
    EXPECT_FALSE(Fra.Visible());
    EXPECT_FALSE(Fra.btnCancelar->Enabled());
    EXPECT_EQ(Fra.Visivel(), npvOculto);
    for (int I = 0; I < 4; ++I) {
        // Four steps shown at multiples of 2 log the counter at 2 and 4, while the repeated
        // caption is logged on the first step only.
        Fra.IncProgressoTotal(QStringLiteral("Lendo"), 2);
    }
    EXPECT_EQ(Fra.ExibirCountTotal(), 4);
    EXPECT_EQ(Fra.LabelTotal->Caption(), QStringLiteral("4"));
    EXPECT_EQ(LinhasTempo(QStringLiteral("T_T ")).size(), 3);  // the caption and two counters
}

// --- Sender, lifecycle and the default frame ----------------------------------------------------------

TEST_F(nFraProgresso_UTest, LinesNameTheOwnersDataModuleAndTheLifecycle) {
    TComponent Modulo;
    Modulo.SetName(QStringLiteral("dmClientes"));
    auto* FormModulo = new TFrmComModulo(nullptr, &Modulo);
    // Called by hand after new, the counterpart of the BeforeDestruction call in the form's
    // destructor.
    FormModulo->AfterConstruction();
    auto* Fra = new TnFraProgresso(FormModulo);
    Fra->SetTextoTotal(QStringLiteral("Lendo"));
    Fra->SetVisible(true);
    // Already visible, so this second call changes nothing and logs no further VisibleChanging
    // line.
    Fra->SetVisible(true);
    delete Fra;

    // A plain form has no data module, so the log lines carry the name of the form itself.
    TForm Simples;
    Simples.SetName(QStringLiteral("frmSimples"));
    {
        TnFraProgresso Outro(&Simples);
        Outro.SetTextoTotal(QStringLiteral("Gravando"));
    }
    delete FormModulo;

    // Read only after both frames are gone, so that their Destroy lines are in the file. Create,
    // VisibleChanging and Destroy of the first plus Create and Destroy of the second make at least
    // five.
    const QStringList Texto = LinhasTempo(QStringLiteral(" TnFraProgresso."));
    ASSERT_GE(Texto.size(), 5) << Texto.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Texto[0].contains(QStringLiteral(":dmClientes C_D ")) &&
                Texto[0].endsWith(QStringLiteral(".Create")))
        << Texto[0].toStdString();
    EXPECT_TRUE(Texto[1].endsWith(QStringLiteral(" TnFraProgresso.VisibleChanging")))
        << Texto[1].toStdString();
    EXPECT_TRUE(Texto[2].endsWith(QStringLiteral(" TnFraProgresso.Destroy"))) << Texto[2].toStdString();
    EXPECT_EQ(LinhasTempo(QStringLiteral("VisibleChanging")).size(), 1);
    EXPECT_EQ(LinhasTempo(QStringLiteral(":dmClientes T_T ")).size(), 1);
    EXPECT_EQ(LinhasTempo(QStringLiteral(":frmSimples T_T ")).size(), 1);
}

TEST_F(nFraProgresso_UTest, FirstFrameIsTheDefaultUntilFreed) {
    // Asserted first, because a default left by an earlier test would make the checks below
    // meaningless.
    ASSERT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr);
    auto* Primeiro = new TnFraProgresso;
    auto* Segundo = nFraProgresso_U::CriarFraProgresso(nullptr);
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), Primeiro);
    // Only the default frame gets the name nFraProgresso; a frame made while a default exists
    // stays unnamed.
    EXPECT_TRUE(Segundo->Name().isEmpty());
    EXPECT_EQ(Primeiro->Name(), QStringLiteral("nFraProgresso"));
    delete Primeiro;
    // Segundo still exists but does not move up. The place stays empty until the next frame is
    // made, which then takes it.
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr);
    auto* Terceiro = new TnFraProgresso;
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), Terceiro);
    // Freeing a frame that is not the default must leave the default alone.
    delete Segundo;
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), Terceiro);
    delete Terceiro;
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr);
}

TEST_F(nFraProgresso_UTest, CapturedLinesAdvanceTheChosenBar) {
    TnFraProgresso Fra;
    Fra.ConfigurarProgressos(0, 10, 0, 10);
    Fra.SetCaptureGuardar(true);
    bool Abortado = false;
    Fra.DoCaptureLine(QStringLiteral("Compilando A"), Abortado);
    // An empty line still advances the bar and shows "Aguarde...", but it is not kept: CaptureText
    // holds only the two lines with text.
    Fra.DoCaptureLine(QString(), Abortado);
    EXPECT_EQ(Fra.lblTotal->Caption(), QStringLiteral("Aguarde..."));
    EXPECT_EQ(Fra.pgTotal->Progress(), 2);
    // From here on the lines go to the partial bar, while the text kept so far stays.
    Fra.SetCaptureEhTotal(false);
    Fra.DoCaptureLine(QStringLiteral("Compilando B"), Abortado);
    EXPECT_EQ(Fra.lblParcial->Caption(), QStringLiteral("Compilando B"));
    EXPECT_EQ(Fra.pgParcial->Progress(), 1);
    EXPECT_EQ(Fra.CaptureText(), QStringLiteral("Compilando A\r\nCompilando B"));
    // The frame receives the flag by reference and must leave it false, or the capture could be
    // stopped.
    EXPECT_FALSE(Abortado);
}

TEST_F(nFraProgresso_UTest, BordersAndTheBaseFrame) {
    TnFraProgresso Fra;
    EXPECT_TRUE(Fra.ExibirBordas());
    EXPECT_EQ(Fra.panProgresso->BevelOuter(), bvRaised);
    EXPECT_EQ(Fra.Panel2->BevelOuter(), bvLowered);
    // One switch takes the bevel off both panels, the raised outer one and the lowered inner one.
    Fra.SetExibirBordas(false);
    EXPECT_EQ(Fra.panProgresso->BevelOuter(), bvNone);
    EXPECT_EQ(Fra.Panel2->BevelOuter(), bvNone);
    // The gauge can also be found by name, the same as that of its member.
    EXPECT_EQ(Fra.FindComponent(QStringLiteral("pgTotal")), Fra.pgTotal);

    TForm Dono;
    auto* A = new TnFra(&Dono);
    // A second frame under the same owner gets a numbered name, since nFra is taken. Dono owns
    // both and frees them.
    auto* B = new TnFra(&Dono);
    EXPECT_EQ(A->Name(), QStringLiteral("nFra"));
    EXPECT_EQ(B->Name(), QStringLiteral("nFra_1"));
    EXPECT_EQ(A->Width(), 320);
    EXPECT_EQ(A->Height(), 240);
    EXPECT_STREQ(A->ClassName(), "TnFra");
}

// The frame behind core's progress hook: owned by the given owner, freed with the display.
TEST_F(nFraProgresso_UTest, CoresProgressHookMakesAFrameOwnedByTheOwnerAndFreedWithTheDisplay) {
    // Must come before CriarProgresso, which uses the hook to make the frame; TearDown resets it.
    nFraProgresso_U::InstalarGanchoProgresso();
    Form = std::make_unique<TForm>();
    Form->SetBounds(0, 0, 1000, 700);
    Form->Show();
    rtl::SetShortCutMainForm(Form.get());
    TComponent Dono;
    std::unique_ptr<nUtil::InProgressoSimples> P = nUtil::CriarProgresso(&Dono);
    ASSERT_NE(P, nullptr);
    // Dono starts empty, so its single component has to be the frame behind the display.
    ASSERT_EQ(Dono.ComponentCount(), 1);
    auto* Fra = dynamic_cast<TnFraProgresso*>(Dono.Components(0));
    ASSERT_NE(Fra, nullptr);
    P->ConfigurarTotal(0, 3);
    P->SetTextoTotal(QStringLiteral("Carregando: DS..."));
    // The range 0..3 set before showing is still there afterwards, and the two steps that follow
    // put the bar at 2.
    P->Mostrar(QStringLiteral("Carregando: Produtos..."));
    P->IncTotal();
    P->IncTotal();
    Flush();
    EXPECT_EQ(Fra->pgTotal->MaxValue(), 3);
    EXPECT_EQ(Fra->pgTotal->Progress(), 2);
    EXPECT_FALSE(LinhasTempo(QStringLiteral("Carregando: Produtos...")).isEmpty());
    // Freeing the display also frees the frame, while its owner Dono is still alive and ends up
    // empty.
    P.reset();
    EXPECT_EQ(Dono.ComponentCount(), 0);
}

}  // namespace
