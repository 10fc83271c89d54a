// The caption language's compiler: token streams of texts, the errors that replace them, long
// texts, and which texts of a report CompileStrings compiles.
#include <gtest/gtest.h>

#include "platform/classes/StringList.h"
#include "tests/report/CaptionFixture.h"
#include "viewer/nBarcode_U.h"

namespace {

using namespace captiontest;

// "Kind line:start+length", fields as "Kind[table.field]", indexes as "Kind#n"; "/E" LineEnd,
// "/A" InArgs.
QString Describe(const TnrwTokenList& Tokens, Integer Count) {
    // Only the first Count records are described, because the list may still hold records of a
    // longer text compiled before.
    QStringList Parts;
    for (Integer I = 0; I < Count; ++I) {
        const TnrwTokenRecord& T = Tokens[static_cast<std::size_t>(I)];
        // Dropping five characters removes the enum prefix, so nrwtkText is written as "Text".
        QString Part = rtl::GetEnumName(EnumInfoOf(T.Kind), T.Kind).mid(5);
        switch (T.Kind) {
            case nrwtkText:
                // Line counts from zero and Start from one: the first seven characters of "Total:
                // @SUM([VALOR])" give "0:1+7".
                Part += QStringLiteral(" %1:%2+%3").arg(T.Line).arg(T.Start).arg(T.Length);
                break;
            case nrwtkField:
            case nrwtkSum:
            case nrwtkCount:
            case nrwtkMin:
            case nrwtkMax:
            case nrwtkAvg:
            case nrwtkPercent:
                Part += QStringLiteral("[%1.%2]").arg(T.Table).arg(T.Field);
                break;
            case nrwtkParam:
            case nrwtkVar:
            case nrwtkVarExe:
            case nrwtkError:
                // For an error token Field carries the error code, so an unknown field name is
                // written "Error#2". For the other three kinds it is the index of the parameter or
                // variable.
                Part += QStringLiteral("#%1").arg(T.Field);
                break;
            default:
                break;
        }
        if (T.LineEnd) {
            Part += QStringLiteral("/E");
        }
        if (T.InArgs) {
            Part += QStringLiteral("/A");
        }
        Parts << Part;
    }
    return Parts.join(QStringLiteral(", "));
}

class CaptionCompilerTest : public CaptionFixture {
protected:
    TnrwTokenList Tokens;

    // Tokens is a fixture member, so consecutive calls within one test fill the same list, while
    // each test starts with an empty one.
    QString Compile(const QStringList& Lines) {
        TStringList Text;
        Text.AddStrings(Lines);
        // Describe takes Tokens by reference and so reads the filled list, whichever argument is
        // evaluated first.
        return Describe(Tokens, R->ParseTokens(&Text, Tokens));
    }
};

TEST_F(CaptionCompilerTest, TextsCompileToTheirTokenStreams) {
    // Keywords match in any case and by prefix, so "@DATEX" is Date plus the text "X" at column 6.
    // An "@" before an unknown name and a "~" outside @ISDATA stay plain text. A literal argument
    // keeps its quotes, so 'lit' has length 5, and an empty argument between two semicolons gives
    // no token. An empty line yields None with a line end, which keeps the line in the output,
    // while no lines at all yield no tokens.
    const struct {
        QStringList Lines;
        const char* Tokens;
    } Cases[] = {
        {{"Total: @SUM([VALOR])"}, "Text 0:1+7, Sum[0.3]/E"},
        {{"@date"}, "Date/E"},
        {{"@DATEX"}, "Date, Text 0:6+1/E"},
        {{"@Time @PageNo/@PAGECOUNT"}, "Time, Text 0:6+1, PageNo, Text 0:14+1, PageCount/E"},
        {{"@VAREXE(data)"}, "VarExe#1/E"},
        {{"@var(EMPRESA)!"}, "Var#0, Text 0:14+1/E"},
        {{"a@b"}, "Text 0:1+3/E"},
        {{"x~y"}, "Text 0:1+3/E"},
        {{"@VAR(EMPRESA;[CLIENTE];'lit')"}, "Var#0, Field[0.1]/A, Text 0:24+5/E/A"},
        {{"@VAR(DATA;[pX];;[EMPRESA]) fim"}, "Var#1, Param#0/A, Var#0, Text 0:27+4/E"},
        {{"[pX] [EMPRESA] [vendas.valor]"}, "Param#0, Text 0:5+1, Var#0, Text 0:15+1, Field[0.3]/E"},
        {{"@ISDATA~[PESO] kg~ fim"}, "IsData, Field[0.5], Text 0:15+3, IsDataEnd, Text 0:19+4/E"},
        {{"@isdata~a", "[ID]~"}, "IsData, Text 0:9+1/E, Field[0.0], IsDataEnd/E"},
        {{"@COUNT([CLIENTE])@min([DATA])@Max([ID])@percent([QTD])"},
         "Count[0.1], Min[0.2], Max[0.0], Percent[0.4]/E"},
        {{"a", "", "[ID]b"}, "Text 0:1+1/E, None/E, Field[0.0], Text 2:5+1/E"},
        {{""}, "None/E"},
        {{}, ""},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(S(Compile(C.Lines)), C.Tokens) << S(C.Lines.join(u'|'));
    }
}

TEST_F(CaptionCompilerTest, TotalKeywordsMarkWhatTheirFieldNeeds) {
    // The total fields are matched before compiling, since the compiler sets its flags on their
    // records and a later match would clear them.
    R->SetupTotalFields();
    Compile({"@SUM([VALOR]) @AVG([QTD]) @MIN([CLIENTE]) @MAX([DATA]) @COUNT([ID]) @PERCENT([PESO])"});
    const auto Needs = [&](Integer Field) {
        const TnrwTotalField* D = R->TotalField(0, Field);
        return std::string(D->NeedSum ? "S" : "") + (D->NeedMin ? "m" : "") + (D->NeedMax ? "M" : "") +
               (D->NeedCount ? "C" : "");
    };
    EXPECT_EQ(Needs(fVALOR), "S");
    // An average is derived from two totals, so @AVG asks for both the sum and the count.
    EXPECT_EQ(Needs(fQTD), "SC");
    EXPECT_EQ(Needs(fCLIENTE), "m");
    EXPECT_EQ(Needs(fDATA), "M");
    EXPECT_EQ(Needs(fID), "C");
    // @PERCENT compiles to a token of its own but sets none of these four flags.
    EXPECT_EQ(Needs(fPESO), "");
    // Matching the fields again clears the flags.
    R->SetupTotalFields();
    EXPECT_EQ(Needs(fVALOR), "");

    EXPECT_FALSE(R->IsPageCount);
    Compile({"@PAGECOUNT"});
    EXPECT_TRUE(R->IsPageCount);
}

TEST_F(CaptionCompilerTest, ATextThatDoesNotCompilePrintsOneErrorLine) {
    // One error replaces the whole stream, even when valid tokens precede it, as in the third
    // case. Totals accept table fields only: "@SUM([pX])" fails with code 2 although "[pX]" alone
    // compiles. A second "[" before the closing "]" counts as a missing bracket. Where "(linha n)"
    // is printed, n counts from one.
    const struct {
        QStringList Lines;
        Integer Code;
        const char* Printed;
    } Cases[] = {
        {{"abc@"}, 1, "#Erro Nome da função inválido"},
        {{"[XYZ]"}, 2, "#Erro XYZ é um nome de campo inválido"},
        {{"ok @DATE [pX] ~ [XYZ] @SUM([VALOR])"}, 2, "#Erro XYZ é um nome de campo inválido"},
        {{"@SUM([pX])"}, 2, "#Erro pX é um nome de campo inválido"},
        {{"x]"}, 3, "#Erro Abrindo Campo bracket esta faltando"},
        {{"@SUM(VALOR)"}, 3, "#Erro Abrindo Campo bracket esta faltando"},
        {{"a", "b", "c [X"}, 4, "#Erro Fechando Campo bracket esta faltando (linha 3)"},
        {{"[A[B]"}, 4, "#Erro Fechando Campo bracket esta faltando"},
        {{"@SUM[VALOR]"}, 5, "#Erro Abrindo Parênteses esta faltando"},
        {{"@VAR EMPRESA"}, 5, "#Erro Abrindo Parênteses esta faltando"},
        {{"@SUM([VALOR]"}, 6, "#Erro Fechando Parênteses esta faltando"},
        {{"@VAR(EMPRESA;[ID]x)"}, 6, "#Erro Fechando Parênteses esta faltando"},
        {{"@VAR(EMPRESA;a"}, 6, "#Erro Fechando Parênteses esta faltando"},
        {{"@ISDATA x"}, 7, "#Erro Abrindo Delimitador de @IsData ( ~ ) esta faltando"},
        {{"x", "@ISDATA~a", "b"}, 8, "#Erro Fechando Delimitador de @IsData ( ~ ) esta faltando"},
        {{"@ISDATA~ @ISDATA~ x~"},
         9,
         "#Erro Uma função de @IsData não pode ser usada dentro de uma função de @IsData"},
        {{"@VAR(nada)"}, 10, "#Erro nada é uma variável inválida"},
        {{"ok", "@VAREXE(nada;[ID])"}, 10, "#Erro nada é uma variável inválida (linha 2)"},
    };
    for (const auto& C : Cases) {
        const std::string Where = S(C.Lines.join(u'|'));
        // Each text is compiled twice: here for its single error token, then inside Eval, which
        // executes that token to print the message.
        EXPECT_EQ(S(Compile(C.Lines)), QStringLiteral("Error#%1/E").arg(C.Code).toStdString()) << Where;
        EXPECT_EQ(S(Eval(C.Lines)), C.Printed) << Where;
    }
}

TEST_F(CaptionCompilerTest, ListsAreReusedAndOnlyTheirCountIsValid) {
    EXPECT_EQ(S(Compile({"a [ID] b [QTD] c"})), "Text 0:1+2, Field[0.0], Text 0:7+3, Field[0.4], Text 0:15+2/E");
    // Three texts and two fields make five records, the size that the shorter text below must
    // leave alone.
    EXPECT_EQ(Tokens.size(), 5u);
    EXPECT_EQ(S(Compile({"@DATE"})), "Date/E");
    // The surplus records stay.
    EXPECT_EQ(Tokens.size(), 5u);
    // Record 1 is still the [ID] field of the first text, so a loop over the tokens has to stop at
    // the count ParseTokens returned, not at size().
    EXPECT_EQ(Tokens[1].Kind, nrwtkField);
}

TEST_F(CaptionCompilerTest, LongTextsCompileAndPrintWhole) {
    // 100000 characters exceed 65535, so a length or start kept in 16 bits would fail here. The
    // 70000 lines below do the same for the line number.
    const QString Long(100000, u'x');
    EXPECT_EQ(S(Compile({Long + QStringLiteral("[ID]")})), "Text 0:1+100000, Field[0.0]/E");
    EXPECT_EQ(Eval({Long + QStringLiteral("[ID]")}), Long + QStringLiteral("1"));

    QStringList Memo;
    for (int I = 0; I < 70000; ++I) {
        Memo << QStringLiteral("linha %1 [ID]").arg(I);
    }
    TStringList Text;
    Text.AddStrings(Memo);
    EXPECT_EQ(R->ParseTokens(&Text, Tokens), 140000);
    EXPECT_EQ(Tokens[139999].Line, 69999);
    TnpqMemo Item;
    Eval(Memo, &Item);
    // A fatal check, because the next line reads row 69999, which must exist.
    ASSERT_EQ(R->Output()->Count(), 70000);
    EXPECT_EQ(S(R->Output()->Strings(69999)), "linha 69999 1");
}

TEST_F(CaptionCompilerTest, NamesAreCutTo100CharactersInWindows1252) {
    // The alias is exactly 100 characters long. The caption below adds "bbbb", and the name still
    // finds this parameter once it is cut to 100.
    const QString Alias = QStringLiteral("p") + QString(99, u'a');
    TnpqParamDef P;
    P.Alias = Alias;
    P.Value = QStringLiteral("cem");
    R->Params()->AddParam(P);
    P.Alias = QStringLiteral("p?");
    P.Value = QStringLiteral("interrogação");
    R->Params()->AddParam(P);
    EXPECT_EQ(S(Eval(u'[' + Alias + QStringLiteral("bbbb]"))), "cem");
    EXPECT_EQ(S(Eval(QStringLiteral("[p\u0100]"))), "interrogação");
    // The cut applies to the lookup only: the message prints all 300 characters of the name.
    EXPECT_EQ(S(Eval(u'[' + QString(300, u'z') + u']')), "#Erro " + std::string(300, 'z') + " é um nome de campo inválido");
}

TEST_F(CaptionCompilerTest, CompileStringsCompilesEveryCaptionOrOnlyTheChangedOnes) {
    R->SetChaveQuebraPagina(QStringLiteral("[CLIENTE]"));
    R->AddLabel(QStringLiteral("L"), QStringLiteral("[ID] x"), true, 0, 0, 10, 10);
    TStringList Lines;
    Lines.SetText(QStringLiteral("a\r\n[QTD]"));
    R->AddMemo(QStringLiteral("M"), &Lines, true, 0, 0, 10, 10);
    R->AddRichText(QStringLiteral("T"), &Lines, true, 0, 0, 10, 10);
    R->AddBarcode(QStringLiteral("B"), true, 0, 0, 10, 10);
    R->BarcodeByName(QStringLiteral("B"))->Barcode()->Bar_Caption = QStringLiteral("789[ID]");
    R->AddRectangle(QStringLiteral("Q"), true, 0, 0, 10, 10);
    // Every text here compiles to two tokens: "[ID] x" to a field and a text, the two lines of the
    // memo and the rich text to one token each, and "789[ID]" to a text and a field. A count of 0
    // therefore means not compiled yet.
    const auto Counts = [&] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(R->LabelByName(QStringLiteral("L"))->TokenCount)
            .arg(R->MemoByName(QStringLiteral("M"))->TokenCount)
            .arg(dynamic_cast<TnpqRichText*>(R->GetObjects(2))->TokenCount)
            .arg(R->BarcodeByName(QStringLiteral("B"))->TokenCount)
            .toStdString();
    };

    // A nonzero tag marks an object as changed. CompileStrings(false) compiles only such captions
    // and resets their tags to 0. Indexes follow the order of adding, so 0 is the label and 4 the
    // rectangle.
    R->GetObjects(0)->SetTag(1);
    R->GetObjects(4)->SetTag(1);
    R->CompileStrings(false);
    EXPECT_EQ(Counts(), "2 0 0 0");
    EXPECT_EQ(R->GetObjects(0)->Tag(), 0);
    EXPECT_EQ(R->GetObjects(4)->Tag(), 1) << "a shape has no caption";
    // The page-break key has no tag and is compiled even when only changed captions are asked for.
    EXPECT_EQ(R->ChaveQuebraPaginaTokenCount(), 1);
    EXPECT_EQ(R->AtributosTokenCount(), 1);

    // With true the tag no longer selects anything, but it is still reset, whatever its value.
    R->GetObjects(1)->SetTag(5);
    R->CompileStrings(true);
    EXPECT_EQ(Counts(), "2 2 2 2");
    EXPECT_EQ(R->GetObjects(1)->Tag(), 0);
    EXPECT_EQ(R->Input()->Count(), 1) << "one-line texts compile alone";

    // Each compilation finds "@PAGECOUNT" anew.
    R->LabelByName(QStringLiteral("L"))->SetCaption(QStringLiteral("@PAGENO/@PAGECOUNT"));
    R->CompileStrings(true);
    EXPECT_TRUE(R->IsPageCount);
    R->LabelByName(QStringLiteral("L"))->SetCaption(QStringLiteral("@PAGENO"));
    R->CompileStrings(true);
    EXPECT_FALSE(R->IsPageCount);

    // The page-break key evaluates like any caption.
    R->Input()->SetText(R->ChaveQuebraPagina());
    // Text tokens hold positions rather than characters, so Input() must contain the text they
    // were compiled from when they are executed.
    R->ExecuteTokens(R->ChaveQuebraPaginaTokens(), R->ChaveQuebraPaginaTokenCount(), nullptr);
    EXPECT_EQ(S(Joined()), "ACME");
}

}  // namespace
