// The caption evaluator over the in-memory cursor: field texts by kind, conditional parts, memo
// fields, variables, date and page keywords, texts passed through, failures.
#include <gtest/gtest.h>

#include <QDir>

#include "core/nUtilConfig.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/report/CaptionFixture.h"
#include "tests/support/TestUtil.h"

namespace {

using namespace captiontest;

using CaptionEvaluatorTest = CaptionFixture;

TEST_F(CaptionEvaluatorTest, FieldsParametersAndVariablesPrintTheirTexts) {
    SetParam(QStringLiteral("valor de pX"));
    // In the second record PESO is null. A conditional part prints whole as soon as one of its
    // fields or parameters has data, so "[PESO] [pX]" keeps its space there and prints " valor de
    // pX". A total does not count as data: with @SUM beside the null PESO only "." remains.
    // Literal arguments reach the library without their quotes, and numbers reach it in their
    // display format.
    const struct {
        const char* Caption;
        const char* Record1;
        const char* Record2;
    } Cases[] = {
        {"[CLIENTE] - [VALOR]", "ACME - 1.234,56", "Zé - 10,00"},
        {"[pX]!", "valor de pX!", "valor de pX!"},
        {"<[FOTO]>", "<>", "<>"},
        {"@ISDATA~[PESO] kg~", "12 kg", ""},
        {"a @ISDATA~[PESO] kg~ b", "a 12 kg b", "a  b"},
        {"@ISDATA~[PESO] [pX]~", "12 valor de pX", " valor de pX"},
        {"@ISDATA~[PESO]@SUM([QTD])~.", "12.", "."},
        {"@VAR(EMPRESA;[VALOR];'lit';[pX])", "EMPRESA:fim:1.234,56,lit,valor de pX", "EMPRESA:fim:10,00,lit,valor de pX"},
        {"@VAREXE(DATA;'')<", "DATA:meio:<", "DATA:meio:<"},
        {"[EMPRESA] [pX]", "EMPRESA:fim: valor de pX", "EMPRESA:fim: valor de pX"},
    };
    for (const auto& C : Cases) {
        Vendas->First();
        EXPECT_EQ(S(Eval(QString::fromUtf8(C.Caption))), C.Record1) << C.Caption;
        Vendas->Next();
        EXPECT_EQ(S(Eval(QString::fromUtf8(C.Caption))), C.Record2) << C.Caption;
    }
    // A blank parameter is no data.
    SetParam(QStringLiteral("  "));
    // The last record has a null PESO, which leaves the blank parameter alone to decide whether
    // the part prints.
    Vendas->Last();
    EXPECT_EQ(S(Eval(QStringLiteral("<@ISDATA~[PESO][pX]~>"))), "<>");
}

TEST_F(CaptionEvaluatorTest, AMemoFieldSpreadsOverLinesAndEndsTheCaption) {
    TnpqLabel Label;
    TnpqMemo Memo;
    R->Input()->SetText(QStringLiteral("A [OBS] B"));
    TnrwTokenList Tokens;
    const Integer Count = R->ParseTokens(R->Input(), Tokens);
    // The result is true when a memo field has spread over lines or the item is itself a memo. The
    // text after the field, " B", is dropped.
    EXPECT_TRUE(R->ExecuteTokens(Tokens, Count, &Label));
    EXPECT_EQ(S(Joined()), "A x|y");
    // A null memo leaves the caption as it is.
    Vendas->Next();
    EXPECT_FALSE(R->ExecuteTokens(Tokens, Count, &Label));
    EXPECT_EQ(S(Joined()), "A  B");
    EXPECT_TRUE(R->ExecuteTokens(Tokens, Count, &Memo));
    // Memo items: every line of the item and line breaks inside texts start lines.
    SetParam(QStringLiteral("p1\r\np2"));
    // For a memo item the break inside the parameter starts a new output line, giving four lines.
    // Without an item, as in the next check, it stays inside the first of three.
    EXPECT_EQ(S(Eval({"1 [pX]", "", "3"}, &Memo)), "1 p1|p2||3");
    EXPECT_EQ(S(Eval({"1 [pX]", "", "3"})), "1 p1\r\np2||3");
    Vendas->First();
    // The memo field ends the whole item, so the later line "3" is lost as well as the " 2" behind
    // the field.
    EXPECT_EQ(S(Eval({"1 [OBS] 2", "3"}, &Memo)), "1 x|y");
    // In cursor mode a memo spreads even as a variable's argument.
    EXPECT_EQ(S(Eval(QStringLiteral("@VAR(EMPRESA;[OBS])"))), "x|y");
}

TEST_F(CaptionEvaluatorTest, DateAndPageKeywords) {
    rtl::SetClock([] { return QDateTime(QDate(2025, 7, 14), QTime(9, 8, 7)); });
    // The destructor also runs when the test leaves early, so later tests do not inherit the fixed
    // clock or date file. The file is removed before the configuration is restarted, so that it is
    // not picked up again.
    struct TRestore {
        ~TRestore() {
            rtl::SetClock({});
            QFile::remove(QDir(rtl::ProgramFolder()).filePath(QStringLiteral("data.fixa")));
            nUtilConfig::ReiniciarConfig();
        }
    } Restore;
    EXPECT_EQ(S(Eval(QStringLiteral("@DATE @TIME"))), "14/07/2025 09:08");
    Model.Display()->FormatDate = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(S(Eval(QStringLiteral("@DATE"))), "2025-07-14");
    testutil::WriteAll(QDir(rtl::ProgramFolder()).filePath(QStringLiteral("data.fixa")), "03/09/2021\r\n10:11:12:0\r\n");
    // The restart makes the new file take effect. Its date and time then replace those of the
    // clock, while the display format set above still applies.
    nUtilConfig::ReiniciarConfig();
    EXPECT_EQ(S(Eval(QStringLiteral("@DATE @TIME"))), "2021-09-03 10:11");

    R->SetPageNo(3);
    R->PageCount = 12;
    EXPECT_EQ(S(Eval(QStringLiteral("Página @PAGENO de @PAGECOUNT"))), "Página 3 de 12");
    EXPECT_TRUE(R->IsPageCount);
}

TEST_F(CaptionEvaluatorTest, EveryDisplayKindPrintsItsText) {
    // 4000000000 does not fit a signed 32-bit integer and 9000000000 does not fit an unsigned one,
    // so either would show a narrowing on the way to the text. Both memo kinds print their
    // content, a blob prints nothing.
    const struct {
        TFieldType Type;
        QVariant Value;
        const char* Printed;
    } Cases[] = {
        {ftFixedWideChar, QStringLiteral("ação"), "ação"}, {ftWideString, QStringLiteral("wide"), "wide"},
        {ftLongWord, 4000000000LL, "4000000000"},          {ftShortint, -7, "-7"},
        {ftByte, 200, "200"},                               {ftSingle, 1.5, "1,5"},
        {ftExtended, 2.25, "2,25"},                         {ftLargeint, 9000000000LL, "9000000000"},
        {ftBoolean, true, "True"},                          {ftWideMemo, QStringLiteral("memo"), "memo"},
        {ftMemo, QStringLiteral("m1\r\nm2"), "m1|m2"},      {ftBlob, QByteArray("\x89PNG"), ""},
    };
    for (const auto& C : Cases) {
        const auto T = UmCampo(C.Type, {C.Value}, C.Type == ftFixedWideChar || C.Type == ftWideString ? 10 : 0);
        Model.Tables = {T.get()};
        EXPECT_EQ(S(Eval(QStringLiteral("[F]"))), C.Printed) << rtl::GetEnumName(EnumInfoOf(C.Type), C.Type).toStdString();
        // The model holds a plain pointer to T, which is destroyed at the end of this pass, so the
        // sales table is put back first.
        Model.Tables = {Vendas.get()};
    }
}

TEST_F(CaptionEvaluatorTest, TextsPassThroughUnchanged) {
    // The last value looks like caption syntax and must come out literally: values are inserted
    // after compilation and are not compiled themselves.
    const QString Values[] = {QStringLiteral("\x01\t\"'{}\\"), QString(10000, u'w'), QStringLiteral("[ID] @DATE ~")};
    for (const QString& V : Values) {
        SetParam(V);
        EXPECT_EQ(Eval(QStringLiteral("[pX]")), V);
        EXPECT_EQ(Eval(QStringLiteral("@VAR(EMPRESA;[pX])")), QStringLiteral("EMPRESA:fim:") + V);
    }
}

// A cursor whose display texts fail.
class TFailingModel : public TMemCursorModel {
public:
    // Ordinary fields are read through TabDisplayText and memo fields through TabAsString, so the
    // two messages show which path failed.
    QString TabDisplayText(Integer, Integer) override { throw EDatabaseError(QStringLiteral("conexão perdida")); }
    QString TabAsString(Integer, Integer) override { throw EDatabaseError(QStringLiteral("blob ilegível")); }
};

TEST_F(CaptionEvaluatorTest, AFailingDisplayFieldReachesTheCallerAndAMemoPrintsTheError) {
    TFailingModel Failing;
    Failing.Tables = {Vendas.get()};
    R->SetDataModel(&Failing);
    try {
        Eval(QStringLiteral("a [CLIENTE]"));
        // This records a failure without leaving the test, so the model is still restored at the
        // end.
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(S(E.Message()), "conexão perdida");
    }
    // The error text takes the place of what was printed so far, "a ", and the text after the
    // field still follows, unlike after a memo that could be read.
    EXPECT_EQ(S(Eval(QStringLiteral("a [OBS] b"))), "#Erro: blob ilegível b");
    // Failing is destroyed before the report of the fixture, which must not keep pointing to it.
    R->SetDataModel(&Model);
}

TEST_F(CaptionEvaluatorTest, NothingResolvesOrPrintsWithoutData) {
    // An empty caption still prints one empty line. Executing zero tokens, as below, prints no
    // line at all.
    EXPECT_EQ(S(Eval(QStringLiteral(""))), "");
    TnrwTokenList Tokens;
    R->ExecuteTokens(Tokens, 0, nullptr);
    EXPECT_EQ(R->Output()->Count(), 0);
    R->SetUseTable(nrwOnlyDLL);
    EXPECT_EQ(S(Eval(QStringLiteral("[ID]"))), "#Erro ID é um nome de campo inválido");
    // Parameters resolve without table data. This one has no value yet, so only the "." is
    // printed.
    EXPECT_EQ(S(Eval(QStringLiteral("[pX]."))), ".");
}

}  // namespace
