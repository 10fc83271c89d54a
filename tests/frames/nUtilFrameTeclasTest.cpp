// The field key filter: keys typed into an edit frame and the text they leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMaskEdit_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

void Teclar(QWidget* Widget, QChar C) {
    // Qt's codes for the letter keys are those of the capitals, so a lower-case letter is raised
    // for the key code while the event's text keeps the character as typed.
    const int Tecla = C.isLetter() ? C.toUpper().unicode() : C.unicode();
    QKeyEvent Press(QEvent::KeyPress, Tecla, Qt::NoModifier, QString(C));
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Tecla, Qt::NoModifier, QString(C));
    QApplication::sendEvent(Widget, &Release);
}

// Each frame gets a field and a definition of its own, and keys are sent to its line edit. The
// filter's effect is then read from the text they leave.
class FiltroTeclasTest : public ::testing::Test {
protected:
    void SetUp() override {
        nData::Inicializar();
        // The expected texts use the decimal comma and the date slash of the default settings.
        rtl::ResetFormatSettings();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
    }

    TnFraCtrlNDEdit* Quadro(TFieldType Tipo, TnTipoData TipoData, bool Multi = false,
                            const QString& Nomes = QString()) {
        auto* Fra = new TnFraCtrlNDEdit(Form.get());
        Fra->SetParent(Form.get());
        TField* F = Fra->CriarField(Tipo);
        F->SetFieldName(QStringLiteral("Campo"));
        // As the dictionary leaves it: every character valid.
        F->SetValidChars(TFieldChars());
        // The data type, the multiple selection and the name list are set before Configurar, so
        // that the frame is configured for the shape under test.
        TnFieldDefinicao* Def = Fra->FieldDefinicaoValido();
        Def->SetTipoData(TipoData);
        Def->SetLinkLookupMultiSelecao(Multi);
        TStringList Linhas;
        Linhas.SetText(Nomes);
        Def->SetNomesValores(&Linhas);
        Fra->Configurar();
        // The form has to be visible before the edit can take the focus.
        Form->Show();
        Fra->nMaskEdit->SetFocus();
        return Fra;
    }

    // Types the keys one by one at the caret.
    static void Digitar(TnFraCtrlNDEdit* Fra, const QString& Teclas) {
        // One key at a time, so the filter judges each against the text and caret left by those
        // before it.
        for (const QChar C : Teclas) {
            Teclar(Fra->nMaskEdit->LineEdit(), C);
        }
    }

    std::unique_ptr<TForm> Form;
};

TEST_F(FiltroTeclasTest, KeysTypedIntoAnEditLeaveTheTextTheFieldsShapeNeeds) {
    struct TCaso {
        const char* Nome;
        TFieldType Tipo;
        TnTipoData TipoData;
        bool Multi;
        const char* Nomes;
        const char* Teclas;
        const char* Esperado;
    };
    // Separators appear as soon as the next digit can't extend the current part. In a date, "3113"
    // goes 3, 31, then 1 opens the month, and since 13 is no month the 3 opens the year: "31/1/3".
    // With two-digit hours, "23" is complete and gets its colon at once, while 24 is no hour, so
    // the 4 starts the minutes: "2:4". In lists a single dot becomes the range mark "..", a
    // further dot adds nothing, and IGNORARPONTO turns this off.
    const TCaso Casos[] = {
        {"decimal point", ftFloat, ntdNenhum, false, "", "1.5", "1,5"},
        {"decimal comma stays", ftFloat, ntdNenhum, false, "", "1,5", "1,5"},
        {"degree in an integer", ftInteger, ntdNenhum, false, "", "1°2", "12"},
        {"degree in a decimal", ftFloat, ntdNenhum, false, "", "°3", "3"},
        {"integer keeps its point", ftInteger, ntdNenhum, false, "", "1.", "1."},
        {"hours, three digits", ftInteger, ntdMinutoParaHoras, false, "", "1234", "123:4"},
        {"hours, comma", ftInteger, ntdMinutoParaHoras, false, "", "12,", "12:"},
        {"hours, one separator", ftInteger, ntdMinutoParaHoras, false, "", "12::3", "12:3"},
        {"hours, 67 minutes", ftInteger, ntdMinutoParaHoras, false, "", "12:67", "12:6"},
        {"hours, third minute digit", ftInteger, ntdMinutoParaHoras, false, "", "12:345", "12:34"},
        {"hours, hundredths", ftInteger, ntdMinutoParaHorasCent, false, "", "1:999", "1:99"},
        {"seconds", ftInteger, ntdSegundoParaHoras, false, "", "123456", "12:34:56"},
        {"two-digit hours, 23", ftInteger, ntdMinutoPara2Horas, false, "", "23", "23:"},
        {"two-digit hours, 24", ftInteger, ntdMinutoPara2Horas, false, "", "24", "2:4"},
        {"two-digit hours, 57", ftInteger, ntdMinutoPara2Horas, false, "", "57", "5:7"},
        {"two-digit hours, 15", ftInteger, ntdMinutoPara2Horas, false, "", "15", "15:"},
        {"two-digit hours, 51", ftInteger, ntdMinutoPara2Horas, false, "", "51", "5:1"},
        {"two-digit hours, minutes", ftInteger, ntdMinutoPara2Horas, false, "", "15307", "15:30"},
        {"date, 4 5", ftDate, ntdNenhum, false, "", "45", "4/5"},
        {"date, 1 2 3", ftDate, ntdNenhum, false, "", "123", "12/3"},
        {"date, 3 2", ftDate, ntdNenhum, false, "", "32", "3/2"},
        {"date, 00 as day", ftDate, ntdNenhum, false, "", "00", "0"},
        {"date, 00 as month", ftDate, ntdNenhum, false, "", "1/00", "1/0"},
        {"date, 0 ends no day", ftDate, ntdNenhum, false, "", "0/", "0"},
        {"date, 3 1 1 3", ftDate, ntdNenhum, false, "", "3113", "31/1/3"},
        {"date, whole", ftDate, ntdNenhum, false, "", "15032019", "15/03/2019"},
        {"date, five year digits", ftDate, ntdNenhum, false, "", "1/1/20191", "1/1/2019"},
        {"date, comma and point", ftDate, ntdNenhum, false, "", "1,2.", "1/2/"},
        {"date, double separator", ftDate, ntdNenhum, false, "", "1//", "1/"},
        {"date, letters", ftDate, ntdNenhum, false, "", "1a", "1"},
        {"month-year", ftDate, ntdMesAno, false, "", "122024", "12/2024"},
        {"month-year, third piece", ftDate, ntdMesAno, false, "", "12/2024/5", "12/2024"},
        {"day-month", ftDate, ntdDiaMes, false, "", "3112", "31/12"},
        {"year", ftDate, ntdAno, false, "", "2019/", "2019"},
        {"list, one semicolon", ftInteger, ntdNenhum, true, "", "1;;2", "1;2"},
        {"list, range", ftInteger, ntdNenhum, true, "", "1.", "1.."},
        {"list, third dot", ftInteger, ntdNenhum, true, "", "1..9", "1..9"},
        {"list, decimal keeps dots", ftFloat, ntdNenhum, true, "", "1.5", "1..5"},
        {"list, dates", ftDate, ntdNenhum, true, "", "1.;;", "1..;"},
        {"list, ignoring dots", ftInteger, ntdNenhum, true, "IGNORARPONTO=1", "1.;;.", "1.;;."},
    };
    for (const TCaso& C : Casos) {
        auto* Fra = Quadro(C.Tipo, C.TipoData, C.Multi, C.Nomes);
        // The degree sign takes more than one byte in UTF-8, so a Latin-1 reading would send two
        // wrong keys.
        Digitar(Fra, QString::fromUtf8(C.Teclas));
        EXPECT_EQ(S(Fra->nMaskEdit->Text()), C.Esperado) << C.Nome;
        // Each case uses a new frame, so neither text nor configuration carries over to the next.
        delete Fra;
    }
}

TEST_F(FiltroTeclasTest, KeysAwayFromTheEndFollowTheHourRangeAndSparedSeparators) {
    // The hour part may not become 24 or more.
    auto* Horas = Quadro(ftInteger, ntdMinutoPara2Horas);
    Horas->nMaskEdit->SetText("2:30");
    Horas->nMaskEdit->SetSelStart(1);
    // The caret stands after the 2, so 4 would make the hour 24 and is refused, leaving the caret
    // where it was. The 1 that follows makes 21 and is accepted.
    Digitar(Horas, "4");
    EXPECT_EQ(S(Horas->nMaskEdit->Text()), "2:30");
    Digitar(Horas, "1");
    EXPECT_EQ(S(Horas->nMaskEdit->Text()), "21:30");
    Horas->nMaskEdit->SetSelStart(0);
    // At the start of the text the 3 would make a three-digit hour.
    Digitar(Horas, "3");
    EXPECT_EQ(S(Horas->nMaskEdit->Text()), "21:30") << "321";

    // A digit over a selected separator is swallowed; over digits it replaces them.
    auto* Data = Quadro(ftDate, ntdNenhum);
    Data->nMaskEdit->SetText("1/2/2019");
    Data->nMaskEdit->SetSelStart(1);
    // The selection covers just the first slash. Replacing it with 5 would join day and month into
    // "152", so the key is dropped.
    Data->nMaskEdit->SetSelLength(1);
    Digitar(Data, "5");
    EXPECT_EQ(S(Data->nMaskEdit->Text()), "1/2/2019");
    Data->nMaskEdit->SetSelStart(0);
    Data->nMaskEdit->SetSelLength(1);
    Digitar(Data, "3");
    EXPECT_EQ(S(Data->nMaskEdit->Text()), "3/2/2019");

    // With a selection an hour key replaces it as typed.
    auto* Minutos = Quadro(ftInteger, ntdMinutoParaHoras);
    Minutos->nMaskEdit->SetText("12:30");
    // The whole text is selected, so the 9 starts over and the old "12:30" has no say in it.
    Minutos->nMaskEdit->SelectAll();
    Digitar(Minutos, "9");
    EXPECT_EQ(S(Minutos->nMaskEdit->Text()), "9");
}

TEST_F(FiltroTeclasTest, TheFilterLeavesBadInputAloneAndNeverRaises) {
    auto* Fra = Quadro(ftDate, ntdNenhum);
    TField* F = Fra->Field();
    // The filter takes the key by reference, so comparing it after the call shows whether it was
    // changed. A missing control or field must leave it as it was.
    QChar Key = u'5';
    EXPECT_NO_THROW(nUtilFrame::FiltrarTeclasHoras(static_cast<TWinControl*>(nullptr), F, Key));
    EXPECT_EQ(Key, u'5');
    EXPECT_NO_THROW(nUtilFrame::FiltrarTeclasHoras(Fra->nMaskEdit, nullptr, Key));
    EXPECT_EQ(Key, u'5');
    // Character 8 is the backspace, which must get through or the text couldn't be corrected.
    Key = QChar(8);
    nUtilFrame::FiltrarTeclasHoras(Fra->nMaskEdit, F, Key);
    EXPECT_EQ(Key, QChar(8)) << "control keys pass";

    // Long and unreadable texts, the caret anywhere: no raise, and keys at the end of an
    // unreadable text are swallowed rather than making it worse.
    const QString Longo = QString(10000, u'9');
    for (const auto& [Tipo, TipoData] : {std::pair{ftDate, ntdNenhum}, std::pair{ftInteger, ntdMinutoParaHoras},
                                         std::pair{ftInteger, ntdMinutoPara2Horas},
                                         std::pair{ftInteger, ntdSegundoParaHoras}}) {
        auto* Q = Quadro(Tipo, TipoData);
        // Zero lifts the length limit, so the 10000 nines really reach the filter and aren't cut
        // short by the edit.
        Q->nMaskEdit->SetMaxLength(0);
        for (const QString& Texto : {Longo, QStringLiteral("a:b"), QStringLiteral("::"), QStringLiteral("x/y/z")}) {
            // The caret is put at the start, after the first character and at the end, so the text
            // on either side of it is empty or unreadable in turn.
            for (const Integer Pos : {Integer(0), Integer(1), Integer(Texto.size())}) {
                for (const QChar Tecla : QStringLiteral("0:/.,;x")) {
                    // Text and caret are set again for each key, so no key depends on the one
                    // before. The key is copied because the filter may change it.
                    Q->nMaskEdit->SetText(Texto);
                    Q->nMaskEdit->SetSelStart(Pos);
                    QChar K = Tecla;
                    EXPECT_NO_THROW(nUtilFrame::FiltrarTeclasHoras(Q->nMaskEdit, Q->Field(), K));
                }
            }
        }
        delete Q;
    }
}

TEST_F(FiltroTeclasTest, TheDateSeparatorComesFromTheFormatSettings) {
    // The settings are changed before the frame is made. Comma and slash must both come out as the
    // new separator, and the "yy" of the short format limits the year to two digits, so "1999"
    // stops at "19".
    rtl::FormatSettings().DateSeparator = u'-';
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd-mm-yy");
    auto* Fra = Quadro(ftDate, ntdNenhum);
    Digitar(Fra, "4,5/1999");
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "4-5-19") << "two year digits by the short format";
    // The settings are global, so they are put back for tests that expect the slash and a
    // four-digit year.
    rtl::ResetFormatSettings();
}

}  // namespace
