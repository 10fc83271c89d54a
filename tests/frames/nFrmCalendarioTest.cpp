// The calendar dialog, offscreen through the interaction service's live window, with the clock
// fixed at 15/03/2019 10:20:30: typed dates and the calendar, the layouts and their ini key,
// OK with a wrong date, a double-clicked day and Cancel; and the month calendar's pages.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTableView>
#include <functional>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtilArquivo/Ini.h"
#include "frames/nFrmCalendario_U.h"
#include "platform/classes/IniFile.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/MonthCalendar.h"
#include "tests/support/MessageScript.h"
#include "ui/nEdit_U.h"
#include "ui/nPanel_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

std::string D(TDateTime Data) {
    return S(rtl::DateToStr(Data));
}

// The cell of a day of the page's own month.
QRect CelulaDoDia(QCalendarWidget* Pagina, int Dia, QTableView*& Vista) {
    Vista = Pagina->findChild<QTableView*>();
    QAbstractItemModel* Modelo = Vista->model();
    for (int L = 0; L < Modelo->rowCount(); ++L) {
        for (int C = 0; C < Modelo->columnCount(); ++C) {
            const QModelIndex I = Modelo->index(L, C);
            // Days of the neighbour months sit in the first and last rows; the 20th is unique.
            if (Modelo->data(I, Qt::DisplayRole).toString() == QString::number(Dia)) {
                return Vista->visualRect(I);
            }
        }
    }
    return {};
}

// A user's click (or double click) on a day of a page.
void ClicarDia(QCalendarWidget* Pagina, int Dia, bool Duplo) {
    QTableView* Vista = nullptr;
    const QRect R = CelulaDoDia(Pagina, Dia, Vista);
    ASSERT_TRUE(R.isValid());
    QWidget* Area = Vista->viewport();
    const QPointF P = R.center();
    const QPointF G = Area->mapToGlobal(P);
    auto Enviar = [&](QEvent::Type Tipo, Qt::MouseButtons Botoes) {
        QMouseEvent E(Tipo, P, G, Qt::LeftButton, Botoes, Qt::NoModifier);
        QCoreApplication::sendEvent(Area, &E);
    };
    Enviar(QEvent::MouseButtonPress, Qt::LeftButton);
    Enviar(QEvent::MouseButtonRelease, Qt::NoButton);
    if (Duplo) {
        Enviar(QEvent::MouseButtonDblClick, Qt::LeftButton);
        Enviar(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

class FrmCalendarioTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nUtil::DefinirModoTeste(true);
        nUtil::DefinirMomentoTeste(rtl::EncodeDateTime(2019, 3, 15, 10, 20, 30, 0));
        ApagarIni();
    }
    void TearDown() override {
        ApagarIni();
        nUtil::DefinirMomentoTeste(0);
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    static const QString& NomeIni() {
        static const QString Nome = nUtilArquivo::AbrirIniPrograma()->FileName();
        return Nome;
    }
    static void ApagarIni() {
        const QString Nome = NomeIni();
        QDir(Nome).removeRecursively();
        QFile::remove(Nome);
    }
    static void GravarTipo(Integer Tipo) {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteInteger(QStringLiteral("nFrmCalendario"), QStringLiteral("TipoCalendario"), Tipo);
        nUtilArquivo::GravarIni(*Ini);
    }
    static Integer TipoGravado() {
        return nUtilArquivo::AbrirIniPrograma()->ReadInteger(QStringLiteral("nFrmCalendario"),
                                                              QStringLiteral("TipoCalendario"), -1);
    }

    // Shows a new dialog at AData; Acao drives it. The dialog's modal result.
    TModalResult Mostrar(TDateTime AData, const std::function<void(TnFrmCalendario&, TLiveWindow&)>& Acao,
                         TDateTime* Escolhida = nullptr) {
        std::unique_ptr<TnFrmCalendario> Dlg(rtl::CreateForm<TnFrmCalendario>(nullptr));
        Script.ExpectModal(QStringLiteral("Calendário")).Do([&](TModalWindow& W) {
            TLiveWindow L(W);
            Acao(*Dlg, L);
        });
        const TModalResult R = Dlg->ShowModalDate(AData);
        if (Escolhida != nullptr) {
            *Escolhida = Dlg->DataCalendario();
        }
        return R;
    }
};

TEST_F(FrmCalendarioTest, TypedDatesMoveTheCalendarAndRefuseImpossibleDays) {
    struct TCaso {
        const char* Digitado;
        const char* Texto;       // the edit afterwards
        const char* Calendario;  // the calendar's date afterwards
    };
    const TCaso Casos[] = {
        {"5", "5", "05/01/2019"},                  // a missing month is 01, the year the current one
        {"5/13", "5/1", "05/01/2019"},             // month 13 refused at the "3"
        {"29/02", "29/0", "29/01/2019"},           // 29 February 2019 refused at the "2"
        {"1/2/3/", "1/2/3", "01/02/2003"},         // a third "/" refused
        {"7,8.2020", "7/8/2020", "07/08/2020"},    // "," and "." type "/"
        {"01022024", "01/02/2024", "01/02/2024"},  // the separators come by themselves
        {"31/12/0", "31/12/0", "31/12/2019"},      // a year of 0 is the current one
    };
    for (const TCaso& C : Casos) {
        TDateTime Calendario;
        QString Texto;
        Mostrar(rtl::EncodeDate(2019, 3, 15), [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
            Dlg.nEdData->SetText(QString());
            L.Type(QStringLiteral("nEdData"), QString::fromLatin1(C.Digitado));
            Texto = Dlg.nEdData->Text();
            Calendario = Dlg.MonthCalendar->Date();
            EXPECT_EQ(D(Dlg.DataCalendario()), D(Calendario)) << C.Digitado;
            L.Click(QStringLiteral("nBtnCancel"));
        });
        EXPECT_EQ(S(Texto), C.Texto) << C.Digitado;
        EXPECT_EQ(D(Calendario), C.Calendario) << C.Digitado;
    }
}

TEST_F(FrmCalendarioTest, ASelectedSlashIsNotOverwrittenByADigit) {
    QString Texto;
    Mostrar(rtl::EncodeDate(2019, 3, 15), [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
        Dlg.nEdData->SetText(QStringLiteral("10/05/2019"));
        Dlg.nEdData->SetFocus();
        Dlg.nEdData->SetSelStart(2);
        Dlg.nEdData->SetSelLength(1);
        L.PressKey('7');
        Texto = Dlg.nEdData->Text();
        L.Click(QStringLiteral("nBtnCancel"));
    });
    EXPECT_EQ(S(Texto), "10/05/2019");
}

TEST_F(FrmCalendarioTest, LayoutsAreMultiplesOfTheMeasuredMonthAndKeysNeverReachTheEdit) {
    struct TTamanho {
        Integer Tipo;
        Integer Altura;
        Integer Largura;
        int Meses;
    };
    std::vector<TTamanho> Vistos;
    Integer H = 0;
    Integer W = 0;
    Mostrar(rtl::EncodeDate(2019, 3, 15), [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
        H = Dlg.TamPadraoH();
        W = Dlg.TamPadraoW();
        const auto Anotar = [&] {
            Vistos.push_back({Dlg.TipoCalendario(), Dlg.Height(), Dlg.Width(), Dlg.MonthCalendar->MonthCount()});
        };
        Anotar();
        L.Type(QStringLiteral("nEdData"), QStringLiteral("+"));
        Anotar();
        L.Type(QStringLiteral("nEdData"), QStringLiteral("+"));
        Anotar();
        L.Type(QStringLiteral("nEdData"), QStringLiteral("+"));
        Anotar();  // 12 stays
        L.Type(QStringLiteral("nEdData"), QStringLiteral("-"));
        Anotar();
        EXPECT_EQ(S(Dlg.nEdData->Text()), "15/03/2019") << "+ and - never reach the edit";
        Dlg.N2x1->Click();
        Anotar();
        Dlg.N12x1->Click();
        Anotar();
        Dlg.N6x1->Click();
        Anotar();
        L.Type(QStringLiteral("nEdData"), QStringLiteral("--"));
        Anotar();  // 2 stays
        const Integer Centro = (rtl::Screen().Width() - Dlg.Width()) / 2;
        EXPECT_EQ(Dlg.Left(), Centro);
        EXPECT_EQ(Dlg.Top(), (rtl::Screen().Height() - Dlg.Height()) / 2);
        L.Click(QStringLiteral("nBtnCancel"));
    });
    ASSERT_GT(H, 0);
    ASSERT_GT(W, 0);
    const auto Esperado = [&](Integer Tipo) -> TTamanho {
        if (Tipo == 6) {
            return {6, 2 * H + 60 + 36, 3 * W + 50, 6};
        }
        if (Tipo == 12) {
            return {12, 3 * H + 60 + 36, 4 * W + 50, 12};
        }
        return {2, H + 60 + 36, 2 * W + 50, 2};
    };
    const Integer Ordem[] = {2, 6, 12, 12, 6, 2, 12, 6, 2};
    ASSERT_EQ(Vistos.size(), std::size(Ordem));
    for (std::size_t I = 0; I < Vistos.size(); ++I) {
        const TTamanho E = Esperado(Ordem[I]);
        EXPECT_EQ(Vistos[I].Tipo, E.Tipo) << I;
        EXPECT_EQ(Vistos[I].Altura, E.Altura) << I;
        EXPECT_EQ(Vistos[I].Largura, E.Largura) << I;
        EXPECT_EQ(Vistos[I].Meses, E.Meses) << I;
    }
}

TEST_F(FrmCalendarioTest, TheLayoutIsRememberedInTheIniAndABrokenIniIsIgnored) {
    // 12 opens twelve months; "-" twice and closing stores 2.
    GravarTipo(12);
    Mostrar(rtl::EncodeDate(2019, 3, 15), [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(Dlg.TipoCalendario(), 12);
        EXPECT_EQ(Dlg.MonthCalendar->MonthCount(), 12);
        L.Type(QStringLiteral("nEdData"), QStringLiteral("--"));
        L.Click(QStringLiteral("nBtnCancel"));
    });
    EXPECT_EQ(TipoGravado(), 2);

    // 7 opens two months and goes back as 7 when unchanged, as 6 after "+".
    GravarTipo(7);
    Mostrar(rtl::EncodeDate(2019, 3, 15), [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(Dlg.TipoCalendario(), 7);
        EXPECT_EQ(Dlg.MonthCalendar->MonthCount(), 2);
        L.Click(QStringLiteral("nBtnCancel"));
    });
    EXPECT_EQ(TipoGravado(), 7);

    // An ini that cannot be read or written (a folder in its place).
    ApagarIni();
    ASSERT_TRUE(QDir().mkpath(NomeIni()));
    const TModalResult R = Mostrar(rtl::EncodeDate(2019, 3, 15), [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(Dlg.TipoCalendario(), 2);
        L.Type(QStringLiteral("nEdData"), QStringLiteral("+"));
        L.Click(QStringLiteral("nBtnCancel"));
    });
    EXPECT_EQ(R, mrCancel);
}

TEST_F(FrmCalendarioTest, OkReadsTheEditADoubleClickedDayConfirmsAndCancelChangesNothing) {
    // A date that does not exist: the error, the dialog stays with the last valid date.
    TDateTime Escolhida;
    TModalResult R = Mostrar(
        rtl::EncodeDate(2019, 3, 15),
        [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
            Dlg.nEdData->SetText(QStringLiteral("31/02/2024"));
            Script.ExpectMessage(QStringLiteral("Data inválida!")).Answer(mrOk);
            L.Click(QStringLiteral("nBtnOk"));
            EXPECT_EQ(L.ModalResult(), mrNone);
            EXPECT_EQ(D(Dlg.DataCalendario()), "15/03/2019");
            Dlg.nEdData->SetText(QStringLiteral("28/02/2024"));
            L.Click(QStringLiteral("nBtnOk"));
        },
        &Escolhida);
    EXPECT_EQ(R, mrOk);
    EXPECT_EQ(D(Escolhida), "28/02/2024");

    // A day clicked once follows the edit; twice confirms with it.
    QString Texto;
    R = Mostrar(
        rtl::EncodeDate(2019, 3, 15),
        [&](TnFrmCalendario& Dlg, TLiveWindow&) {
            QCalendarWidget* Segunda = Dlg.MonthCalendar->Page(1);
            ASSERT_NE(Segunda, nullptr);
            ClicarDia(Segunda, 20, false);
            Texto = Dlg.nEdData->Text();
            ClicarDia(Dlg.MonthCalendar->Page(0), 20, true);
        },
        &Escolhida);
    EXPECT_EQ(S(Texto), "20/04/2019");
    EXPECT_EQ(R, mrOk);
    EXPECT_EQ(D(Escolhida), "20/03/2019");

    R = Mostrar(
        rtl::EncodeDate(2019, 3, 15),
        [&](TnFrmCalendario& Dlg, TLiveWindow& L) {
            (void)Dlg;
            L.Type(QStringLiteral("nEdData"), QStringLiteral("x"));
            L.Click(QStringLiteral("nBtnCancel"));
        },
        &Escolhida);
    EXPECT_EQ(R, mrCancel);
    EXPECT_EQ(D(Escolhida), "15/03/2019");
}

TEST(MonthCalendar, PagesFollowTheSizeAndMoveTogether) {
    TMonthCalendar Cal;
    const Integer W = Cal.MonthWidth();
    const Integer H = Cal.MonthHeight();
    ASSERT_GT(W, 0);
    EXPECT_EQ(Cal.Width(), W);
    EXPECT_EQ(Cal.MonthCount(), 1);
    Cal.SetDate(rtl::EncodeDate(2019, 11, 15));
    Cal.SetBounds(0, 0, 3 * W + 10, 2 * H + 10);
    ASSERT_EQ(Cal.MonthCount(), 6);
    EXPECT_EQ(Cal.Columns(), 3);
    // Pages run on into the next year.
    EXPECT_EQ(Cal.Page(5)->monthShown(), 4);
    EXPECT_EQ(Cal.Page(5)->yearShown(), 2020);
    // Portuguese month and day names, weeks from Sunday, on any machine.
    EXPECT_EQ(S(Cal.Page(5)->locale().monthName(3)), "março");
    EXPECT_EQ(Cal.Page(5)->firstDayOfWeek(), Qt::Sunday);
    // Navigating the third page moves the first.
    Cal.Page(2)->setCurrentPage(2021, 6);
    EXPECT_EQ(Cal.FirstMonth(), 4);
    EXPECT_EQ(Cal.FirstYear(), 2021);
    EXPECT_EQ(Cal.Page(1)->monthShown(), 5);
    // A date outside the pages brings its month to the first.
    Cal.SetDate(rtl::EncodeDate(2019, 1, 2));
    EXPECT_EQ(Cal.Page(0)->monthShown(), 1);
    EXPECT_EQ(D(Cal.Date()), "02/01/2019");
    // Shrinking keeps the chosen date shown.
    Cal.SetDate(rtl::EncodeDate(2019, 6, 2));
    Cal.SetBounds(0, 0, W, H);
    EXPECT_EQ(Cal.MonthCount(), 1);
    EXPECT_EQ(Cal.Page(0)->monthShown(), 6);
}

}  // namespace
