// The unbound action edit frames, offscreen with the clock fixed at 15/03/2019 10:20:30 and the
// URL opener replaced by a recorder: web addresses and e-mail URLs (only http and https reach
// the desktop as typed), the button's place, hint and Alt+Down, the calendar frame's kinds, and
// the date-and-hour frame's two edits.
#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlEditAcao_U.h"
#include "platform/widgets/Bitmap.h"
#include "frames/nFrmCalendario_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "tests/support/MessageScript.h"
#include "ui/nDBEdit_U.h"
#include "ui/nEdit_U.h"
#include "ui/nFrmDlg_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

// Gives UTF-8 text, so comparisons with the literals, accents included, are byte for byte and
// gtest prints both sides readably.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Fixture shared by the unbound and the bound frames. The form owns each frame created on it,
// Abertos collects what the frames tried to open, and the clock, reference date and opener are set
// outside the fixture, so TearDown has to put them back.
class FraCtrlEditAcaoTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nData::Inicializar();
        nUtil::DefinirModoTeste(true);
        nUtil::DefinirMomentoTeste(rtl::EncodeDateTime(2019, 3, 15, 10, 20, 30, 0));
        // Partly typed dates are completed with the reference month: that of the fixed clock.
        nTipos::SetDataReferencia(rtl::EncodeDate(2019, 3, 15));
        // The recorder captures this fixture, so it must not outlive it: the previous opener is
        // kept and put back in TearDown. URLs are stored fully encoded, which lets a test see
        // whether a character was escaped. Returning true reports the URL as opened.
        Anterior = nUtilHelp::DefinirAbridorUrl([this](const QUrl& U) {
            Abertos << U.toString(QUrl::FullyEncoded);
            return true;
        });
        Form.reset(new TnFrmDlg(nullptr));
        Form->SetCaption(QStringLiteral("Quadros"));
        Form->SetClientWidth(600);
    }
    // The form goes first, while the fixed clock and the recorder its frames may use are still in
    // place. Only then are the opener, the reference date and the test clock restored, so later
    // tests in the process start from the normal state.
    void TearDown() override {
        Form.reset();
        nUtilHelp::DefinirAbridorUrl(Anterior);
        nTipos::ResetDataReferencia();
        nUtil::DefinirMomentoTeste(0);
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }

    // A frame of the kind from the frame table on the form, its field of type Tipo.
    template <class T>
    T* Quadro(TnTipoControle Kind, TFieldType Tipo = ftString, TnTipoData TipoData = ntdNenhum) {
        // The frame comes from the frame table as a base pointer, so the cast also checks that the
        // table gives class T for this kind. The form is its owner: tests hold a plain pointer and
        // never delete it.
        auto* Fra = dynamic_cast<T*>(nUtilFrame::CriarFraControleND(Kind, Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Form.get());
        Fra->SetAlign(alTop);
        TField* F = Fra->CriarField(Tipo);
        F->SetFieldName(QStringLiteral("Campo"));
        F->SetDisplayLabel(QStringLiteral("Campo"));
        // Only the string field gets a length; the date and time types are defined by their type
        // alone.
        if (Tipo == ftString) {
            F->SetSize(100);
        }
        // The field's name, label, size and data kind are all set before Configurar, which builds
        // the edit from them. Alinhar follows with the frame's own label width, so positions are
        // settled when the test receives the frame.
        Fra->FieldDefinicaoValido()->SetTipoData(TipoData);
        Fra->Configurar();
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    // Shows the form; Acao drives it.
    void Mostrar(const std::function<void(TLiveWindow&)>& Acao) {
        // ShowModal blocks until the form closes, so the script is registered first and runs
        // inside that call. Capturing Acao by reference is enough because ShowModal returns before
        // Mostrar does. The closing call ends the modal loop; without it the test would hang
        // there.
        Script.ExpectModal(QStringLiteral("Quadros")).Do([&](TModalWindow& W) {
            TLiveWindow L(W);
            Acao(L);
            L.Close();
        });
        Form->ShowModal();
    }

    // The calendar dialog, expected next: Acao drives it.
    void NoCalendario(const std::function<void(TnFrmCalendario&, TLiveWindow&)>& Acao) {
        // Acao is captured by value, unlike in Mostrar: this method returns before the dialog
        // opens, and the caller's lambda is a temporary. Nothing here closes the dialog, so Acao
        // has to click OK or Cancel.
        Script.ExpectModal(QStringLiteral("Calendário")).Do([Acao](TModalWindow& W) {
            TLiveWindow L(W);
            Acao(dynamic_cast<TnFrmCalendario&>(W), L);
        });
    }

    std::unique_ptr<TnFrmDlg> Form;
    // What reached the opener since the last clear, in call order and fully encoded.
    QStringList Abertos;
    // The opener in force before SetUp, restored by TearDown.
    nUtilHelp::TAbridorUrl Anterior;
};

TEST_F(FraCtrlEditAcaoTest, TheFrameTableGivesTheActionFramesToUnboundFields) {
    // An entry of the table holds two classes: ND for a field without a dataset, DB for a bound
    // one. Only the ND side is checked here.
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActHomePage).ND, TnFraCtrlNDEditActHomePage::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActData).ND, TnFraCtrlNDEditActData::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActDataHora).ND, TnFraCtrlNDEditActDataHora::StaticClass());
    // E-mail, blob and postal code: a plain edit unbound.
    for (TnTipoControle T : {ntcActEmail, ntcActBlob, ntcActBuscarCEP}) {
        EXPECT_EQ(nUtilFrame::ClassesFraControle(T).ND, TnFraCtrlNDEdit::StaticClass()) << static_cast<int>(T);
    }
}

TEST_F(FraCtrlEditAcaoTest, AWebAddressOpensOnlyAsHttpOrHttpsAndTheTextTakesIt) {
    auto* Fra = Quadro<TnFraCtrlNDEditActHomePage>(ntcActHomePage);
    EXPECT_EQ(S(Fra->nSBtnExec->Hint()), "Abrir o site com o navegador padrão");
    struct TCaso {
        const char* Texto;
        const char* Completo;  // the frame's text afterwards
        const char* Aberto;    // "" nothing opened
    };
    const TCaso Casos[] = {
        {"www.x.com", "http://www.x.com", "http://www.x.com"},
        {"https://x.com/a", "https://x.com/a", "https://x.com/a"},
        {"HTTP://x.com", "HTTP://x.com", "http://x.com"},
        // Other schemes never reach the desktop as typed, nor a text holding "http://" later.
        {"file:///etc/passwd", "http://file:///etc/passwd", "http://file///etc/passwd"},
        {"javascript:alert(1)", "http://javascript:alert(1)", ""},
        {"x.com/?u=http://y", "http://x.com/?u=http://y", "http://x.com/?u=http://y"},
        {"", "", ""},
    };
    for (const TCaso& C : Casos) {
        Abertos.clear();
        Fra->SetText(QString::fromLatin1(C.Texto));
        Fra->nSBtnExec->Click();
        EXPECT_EQ(S(Fra->Text()), C.Completo) << C.Texto;
        // Joining the list also counts the openings: a URL opened twice would show up as two
        // entries with a comma between them.
        EXPECT_EQ(S(Abertos.join(u',')), C.Aberto) << C.Texto;
    }
}

TEST_F(FraCtrlEditAcaoTest, AnEmailAddressIsThePathOfTheMailtoUrlAndNeverAddsHeaders) {
    nUtilFrame::EnviarEmail(QStringLiteral("ana@x.com"));
    nUtilFrame::EnviarEmail(QString());
    nUtilFrame::EnviarEmail(QStringLiteral("ana@x.com?attach=/etc/passwd&cc=b@y.com"));
    // Three calls but two URLs: the empty address opens nothing.
    ASSERT_EQ(Abertos.size(), 2);
    EXPECT_EQ(S(Abertos[0]), "mailto:ana@x.com");
    // The recorded string is parsed again, as a mail program would. A raw "?" would split off a
    // query with attach and cc; because it was escaped, hasQuery is false and the decoded path
    // returns the whole typed text.
    const QUrl Url(Abertos[1]);
    EXPECT_EQ(S(Url.scheme()), "mailto");
    EXPECT_FALSE(Url.hasQuery());
    EXPECT_EQ(S(Url.path()), "ana@x.com?attach=/etc/passwd&cc=b@y.com");
}

TEST_F(FraCtrlEditAcaoTest, TheButtonSitsAtTheEditsRightEdgeAndAltDownClicksIt) {
    auto* Fra = Quadro<TnFraCtrlNDEditActHomePage>(ntcActHomePage);
    Fra->SetText(QStringLiteral("www.x.com"));
    // Checked again after each change of layout: the button has to follow the edit, one pixel past
    // its right edge, while its top and size stay fixed.
    const auto AoLado = [Fra] {
        EXPECT_EQ(Fra->nSBtnExec->Left(), Fra->nMaskEdit->Left() + Fra->nMaskEdit->Width() + 1);
        EXPECT_EQ(Fra->nSBtnExec->Top(), 1);
        EXPECT_EQ(Fra->nSBtnExec->Width(), 23);
        EXPECT_EQ(Fra->nSBtnExec->Height(), 22);
        // A flat button shows only its picture: without one the user would not see it.
        EXPECT_FALSE(Fra->nSBtnExec->Glyph()->Empty());
    };
    AoLado();
    // A label width of 150 moves the edit, and the button has to move with it.
    Fra->Alinhar(150);
    AoLado();
    Mostrar([&](TLiveWindow& L) {
        Fra->SetWidth(400);
        AoLado();
        // Typing an empty text names the edit without changing its content. PressKey names no
        // control, so the edit has to be addressed first.
        L.Type(QStringLiteral("nMaskEdit"), QString());
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
        // Down without Alt must not click. If it did, the list below would hold the address twice.
        L.PressKey(VK_DOWN);
    });
    EXPECT_EQ(S(Abertos.join(u',')), "http://www.x.com");
    // A disabled button takes no Alt+Down.
    Abertos.clear();
    // The same frame is shown a second time with its text unchanged, so the disabled button is the
    // only reason for nothing to open.
    Fra->nSBtnExec->SetEnabled(false);
    Mostrar([&](TLiveWindow& L) {
        L.Type(QStringLiteral("nMaskEdit"), QString());
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
    });
    EXPECT_TRUE(Abertos.isEmpty());
}

TEST_F(FraCtrlEditAcaoTest, TheCalendarFrameStartsAtItsDateAndWritesTheDefinitionsKind) {
    auto* Fra = Quadro<TnFraCtrlNDEditActData>(ntcActData);
    // Empty: today; OK writes dd/mm/yyyy.
    NoCalendario([](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(S(rtl::DateToStr(Dlg.DataCalendario())), "15/03/2019");
        L.Click(QStringLiteral("nBtnOk"));
    });
    // The click runs the dialog modally and returns once it has closed. That is why the script is
    // registered before the click and the text can be read right after it.
    Fra->nSBtnExec->Click();
    EXPECT_EQ(S(Fra->Text()), "15/03/2019");
    // A date in the frame starts the dialog; Cancel leaves it.
    Fra->SetText(QStringLiteral("10/01/2018"));
    NoCalendario([](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(S(Dlg.nEdData->Text()), "10/01/2018");
        // The date is changed before Cancel, so the check that follows proves the dialog's value
        // is dropped; with an unchanged date it would pass either way.
        Dlg.nEdData->SetText(QStringLiteral("11/01/2018"));
        L.Click(QStringLiteral("nBtnCancel"));
    });
    Fra->nSBtnExec->Click();
    EXPECT_EQ(S(Fra->Text()), "10/01/2018");

    // Month and year only: from the chosen 15/03/2019 the edit shows "03/2019" and the day is
    // lost. Text() then supplies day 1 and gives "01/03/2019", so the edit's text and the frame's
    // text differ for this kind.
    auto* MesAno = Quadro<TnFraCtrlNDEditActData>(ntcActData, ftString, ntdMesAno);
    NoCalendario([](TnFrmCalendario&, TLiveWindow& L) { L.Click(QStringLiteral("nBtnOk")); });
    MesAno->nSBtnExec->Click();
    EXPECT_EQ(S(MesAno->nMaskEdit->Text()), "03/2019");
    EXPECT_EQ(S(MesAno->Text()), "01/03/2019") << "read back as the kind's stored form";
}

TEST_F(FraCtrlEditAcaoTest, DateAndHourSplitTheTextAndLimitTheHour) {
    auto* Fra = Quadro<TnFraCtrlNDEditActDataHora>(ntcActDataHora, ftDateTime);
    EXPECT_EQ(Fra->nMaskEditHora->Width(), 67);
    struct TCaso {
        const char* Escrito;
        const char* Data;
        const char* Hora;
    };
    // SetText splits at the space. Missing parts of the hour are filled with 00, parts too large
    // are cut to their maximum (25:75 gives 23:59, seconds 99 give 59), and existing digits are
    // not padded: "7" becomes "7:00:00" and "8:5" becomes "8:5:00". A date that cannot be read
    // leaves its edit empty without touching the hour.
    const TCaso Casos[] = {
        {"15/03/2019 7", "15/03/2019", "7:00:00"},
        {"15/03/2019", "15/03/2019", "00:00:00"},
        {"15/03/2019 25:75", "15/03/2019", "23:59:00"},
        {"15/03/2019 10:20:99", "15/03/2019", "10:20:59"},
        {"5 8:5", "05/03/2019", "8:5:00"},  // the date completed with the current month and year
        {"xx 10:00", "", "10:00:00"},
    };
    for (const TCaso& C : Casos) {
        Fra->SetText(QString::fromLatin1(C.Escrito));
        EXPECT_EQ(S(Fra->nMaskEdit->Text()), C.Data) << C.Escrito;
        EXPECT_EQ(S(Fra->nMaskEditHora->Text()), C.Hora) << C.Escrito;
        // The two edits are joined by one space even when the date is empty, so the last case
        // reads " 10:00:00" with a leading space.
        EXPECT_EQ(S(Fra->Text()), std::string(C.Data) + " " + C.Hora) << C.Escrito;
    }

    // The value: a time stamp; Null without a date; a text that is no date and time raises.
    Fra->SetText(QStringLiteral("15/03/2019 7"));
    // The hour edit still holds "7:00:00"; formatting the value shows it was read as seven
    // o'clock. In the format, nn stands for minutes because mm is the month.
    const QVariant V = Fra->AsVariant();
    EXPECT_EQ(S(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), rtl::VarToDateTime(V))),
              "15/03/2019 07:00:00");
    Fra->SetText(QStringLiteral("xx 10:00"));
    // The empty date alone decides this: the hour edit holds 10:00:00 and the value is still Null.
    EXPECT_TRUE(Fra->AsVariant().isNull());
    // Written straight into the edit, because the frame's SetText would sort out an unreadable
    // date first. The date is then filled in but impossible, which raises instead of counting as
    // empty.
    Fra->nMaskEdit->SetText(QStringLiteral("99/99/2019"));
    EXPECT_THROW(Fra->AsVariant(), EConvertError);

    // The button takes the current moment.
    Fra->nSBtnExec->Click();
    EXPECT_EQ(S(Fra->Text()), "15/03/2019 10:20:30");
}

TEST_F(FraCtrlEditAcaoTest, TypingTheHourPutsTheSeparatorAndLeavingCompletesIt) {
    auto* Fra = Quadro<TnFraCtrlNDEditActDataHora>(ntcActDataHora, ftDateTime);
    Mostrar([&](TLiveWindow& L) {
        // Focus needs a shown form, so the whole exchange runs inside the modal script.
        Fra->nMaskEditHora->SetFocus();
        // The colon comes in after the second digit while typing: "123" is 12 hours and the first
        // digit of the minutes.
        L.Type(QStringLiteral("nMaskEditHora"), QStringLiteral("123"));
        EXPECT_EQ(S(Fra->nMaskEditHora->Text()), "12:3");
        // Leaving an empty hour gives 00:00:00; a lone 7 gets minutes and seconds.
        Fra->nMaskEditHora->SetText(QString());
        // Moving the focus to the other edit is what makes the hour edit complete its text;
        // setting the text alone does not.
        Fra->nMaskEdit->SetFocus();
        EXPECT_EQ(S(Fra->nMaskEditHora->Text()), "00:00:00");
        Fra->nMaskEditHora->SetFocus();
        // Cleared again so that the 7 stands alone and is not typed into the 00:00:00 filled in
        // just before.
        Fra->nMaskEditHora->SetText(QString());
        L.Type(QStringLiteral("nMaskEditHora"), QStringLiteral("7"));
        Fra->nMaskEdit->SetFocus();
        EXPECT_EQ(S(Fra->nMaskEditHora->Text()), "7:00:00");
        // "5" in the date edit, left: completed with the current month and year.
        Fra->nMaskEdit->SetText(QString());
        L.Type(QStringLiteral("nMaskEdit"), QStringLiteral("5"));
        Fra->nMaskEditHora->SetFocus();
        EXPECT_EQ(S(Fra->nMaskEdit->Text()), "05/03/2019");
    });
}

// ---- Data-bound ------------------------------------------------------------------------------

class FraCtrlDBEditAcaoTest : public FraCtrlEditAcaoTest {
protected:
    // Adds a one-record table to the base fixture. Dono owns both the dataset and the data source,
    // so the plain pointers stay valid until it is reset. The fields cover the types the date
    // frames tell apart: date-time, date, time and string.
    void SetUp() override {
        FraCtrlEditAcaoTest::SetUp();
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("EMAIL"), ftString, 60);
        Dados->FieldDefs()->Add(QStringLiteral("SITE"), ftString, 60);
        Dados->FieldDefs()->Add(QStringLiteral("MOMENTO"), ftDateTime);
        Dados->FieldDefs()->Add(QStringLiteral("DIA"), ftDate);
        Dados->FieldDefs()->Add(QStringLiteral("HORA"), ftTime);
        Dados->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        Dados->CreateDataSet();
        // The three date and time fields start Null, which the calendar's "today" case depends on.
        Dados->AppendRecord({QStringLiteral("ana@x.com"), QStringLiteral("www.x.com"), QVariant(), QVariant(),
                             QVariant(), QStringLiteral("Ana")});
        Dados->First();
    }
    // The frames on the form refer to the data source, so the form is destroyed before its owner.
    // The base class resets the form again, which does nothing the second time.
    void TearDown() override {
        Form.reset();
        Dono.reset();
        FraCtrlEditAcaoTest::TearDown();
    }
    template <class T>
    T* QuadroDB(const char* Campo) {
        // Created directly by class rather than through the frame table, and owned by the form.
        // The data source comes before SetarField, which passes only a name and needs a dataset to
        // find the field in.
        auto* Fra = new T(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetAlign(alTop);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QString::fromLatin1(Campo));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }
    // Looks the field up by name on each call in the dataset, not in the frame, so checks see what
    // was really written to the record.
    TField* F(const char* Nome) { return Dados->FieldByName(QString::fromLatin1(Nome)); }

    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
};

TEST_F(FraCtrlDBEditAcaoTest, TheFrameTableGivesTheDataBoundActionFrames) {
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActEmail).DB, TnFraCtrlDBEditActEmail::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActHomePage).DB, TnFraCtrlDBEditActHomePage::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActDataHora).DB, TnFraCtrlDBEditActDataHora::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActData).DB, TnFraCtrlDBEditActData::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcActBuscarCEP).DB, nullptr) << "its own issue";
}

TEST_F(FraCtrlDBEditAcaoTest, EmailAndWebAddressOpenTheFieldsValueWithTheirHints) {
    auto* Email = QuadroDB<TnFraCtrlDBEditActEmail>("EMAIL");
    auto* Site = QuadroDB<TnFraCtrlDBEditActHomePage>("SITE");
    EXPECT_EQ(S(Email->nSBtnExec->Hint()), "Enviar e-mail com o Gerenciador de E-mails padrão");
    EXPECT_EQ(S(Site->nSBtnExec->Hint()), "Abrir o site com o navegador padrão");
    EXPECT_EQ(Email->nSBtnExec->Left(), Email->nDBEdit->Left() + Email->nDBEdit->Width() + 1);
    EXPECT_FALSE(Email->nSBtnExec->Glyph()->Empty());
    EXPECT_FALSE(Site->nSBtnExec->Glyph()->Empty());
    // Email is clicked before the site, and the joined list below relies on that order.
    Email->nSBtnExec->Click();
    Site->nSBtnExec->Click();
    EXPECT_EQ(S(Abertos.join(u',')), "mailto:ana@x.com,http://www.x.com");
    EXPECT_EQ(S(F("SITE")->AsString()), "www.x.com") << "the bound field keeps what was typed";
    EXPECT_EQ(Dados->State(), dsBrowse);
    // Empty fields open nothing.
    Abertos.clear();
    // A field can be changed only in edit mode, and posting returns the dataset to browse before
    // the clicks.
    Dados->Edit();
    F("EMAIL")->Clear();
    F("SITE")->Clear();
    Dados->Post();
    Email->nSBtnExec->Click();
    Site->nSBtnExec->Click();
    EXPECT_TRUE(Abertos.isEmpty());
    // Alt+Down in the edit clicks the button.
    Dados->Edit();
    F("SITE")->SetAsString(QStringLiteral("https://x.com/a"));
    Dados->Post();
    Mostrar([&](TLiveWindow& L) {
        // The edit is focused directly, without typing, since typing would put the dataset into
        // edit.
        Site->nDBEdit->SetFocus();
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
    });
    EXPECT_EQ(S(Abertos.join(u',')), "https://x.com/a");
}

TEST_F(FraCtrlDBEditAcaoTest, DateAndTimeWritesTheMomentByTheFieldsType) {
    struct TCaso {
        const char* Campo;
        const char* Texto;  // the field's text afterwards
    };
    const TCaso Casos[] = {
        {"MOMENTO", "15/03/2019 10:20:30"},
        {"DIA", "15/03/2019"},
        {"HORA", "10:20:30"},
        {"NOME", "Ana"},  // a string only enters edit
    };
    for (const TCaso& C : Casos) {
        // The click of the previous case left the dataset in edit. Without the cancel, the dsEdit
        // check would pass even if this case's click did nothing. On the first round there is
        // nothing to cancel.
        Dados->Cancel();
        auto* Fra = QuadroDB<TnFraCtrlDBEditActDataHora>(C.Campo);
        EXPECT_EQ(S(Fra->nSBtnExec->Hint()), "Insere a data e hora do sistema");
        Fra->nSBtnExec->Click();
        EXPECT_EQ(Dados->State(), dsEdit) << C.Campo;
        // The same moment is cut to what each type holds: date and hour, date only, or hour only.
        // The string keeps "Ana" although the dataset entered edit.
        EXPECT_EQ(S(F(C.Campo)->Text()), C.Texto) << C.Campo;
    }
}

TEST_F(FraCtrlDBEditAcaoTest, TheCalendarStartsAtTheFieldsDateOrTodayAndWritesTheChosenDate) {
    auto* Fra = QuadroDB<TnFraCtrlDBEditActData>("DIA");
    // Null: today; OK writes the date.
    NoCalendario([](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(S(rtl::DateToStr(Dlg.DataCalendario())), "15/03/2019");
        // A date other than today is chosen, so the field's new value can only have come from the
        // dialog.
        Dlg.nEdData->SetText(QStringLiteral("02/01/2019"));
        L.Click(QStringLiteral("nBtnOk"));
    });
    Fra->nSBtnExec->Click();
    EXPECT_EQ(Dados->State(), dsEdit);
    // The value is in the field but not posted. The next dialog starts from it, so the frame reads
    // the record being edited.
    EXPECT_EQ(S(F("DIA")->Text()), "02/01/2019");
    // Filled: its date; Cancel changes nothing.
    NoCalendario([](TnFrmCalendario& Dlg, TLiveWindow& L) {
        EXPECT_EQ(S(rtl::DateToStr(Dlg.DataCalendario())), "02/01/2019");
        Dlg.nEdData->SetText(QStringLiteral("03/01/2019"));
        L.Click(QStringLiteral("nBtnCancel"));
    });
    Fra->nSBtnExec->Click();
    EXPECT_EQ(S(F("DIA")->Text()), "02/01/2019");
    // A date-time field: no dialog.
    auto* Momento = QuadroDB<TnFraCtrlDBEditActData>("MOMENTO");
    // No dialog is announced to the script before this click, and the field staying Null shows
    // that nothing was written.
    Momento->nSBtnExec->Click();
    EXPECT_TRUE(F("MOMENTO")->IsNull());
}

}  // namespace
