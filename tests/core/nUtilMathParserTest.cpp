/*
 * Checks the formula parser by evaluating short formula texts and comparing either the value or
 * the exact error that comes back. Formulas that need no names go through
 * nUtilMathParser::CalcularFormula, while tests of constants, fields and user functions build a
 * TnMathParser, register names on it and then call Execute. Failures come in two kinds that the
 * tests keep apart: EnParserError, whose message carries the text being parsed, and platform
 * exceptions such as EOverflow. The decimal separator is global state shared by the tests, so the
 * fixture resets it after each of its tests. The last test covers EhFormula, which classifies a
 * text without evaluating it.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/nUtilMathParser.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/TestUtil.h"

namespace {

std::string Text(const QString& S) {
    return S.toStdString();
}

// Formula is the text the parser was working on when it failed, which can differ from what was
// typed: "-x" is reported as "0-X". The text is read as UTF-8 because the messages contain
// accented letters.
QString Erro(const char* Texto, const QString& Formula) {
    return QStringLiteral("Erro: ") + QString::fromUtf8(Texto) + QStringLiteral("\r\nFórmula: ") + Formula;
}

// The message of the EnParserError the formula raises, or "<no error>".
QString ParserMessage(TnMathParser& Parser, const QString& Formula) {
    // Only the parser's own exception is turned into text. Any other type leaves this function and
    // fails the calling test, so an EOverflow can't pass for a syntax error.
    try {
        Parser.Execute(Formula);
    } catch (const EnParserError& E) {
        return E.Message();
    }
    return QStringLiteral("<no error>");
}

// Uses a new parser with nothing registered, so a name such as X is unknown and gives a syntax
// error.
QString ParserMessage(const QString& Formula) {
    TnMathParser Parser;
    return ParserMessage(Parser, Formula);
}

// The format settings outlive a single test. Without the reset, the test that switches the
// separator to a point would change how "1,5" is read in the tests that run after it.
class MathParserTest : public ::testing::Test {
protected:
    void TearDown() override { rtl::ResetFormatSettings(); }
};

struct ValueCase {
    const char* Formula;
    double Esperado;
};

// Begin and End form a half-open range, as with iterators. A case that raises is recorded as a
// failure and the loop goes on, so one bad formula does not hide the results of the later ones.
void ExpectValues(const ValueCase* Begin, const ValueCase* End) {
    for (const ValueCase* C = Begin; C != End; ++C) {
        double Valor = 0;
        try {
            Valor = nUtilMathParser::CalcularFormula(QString::fromUtf8(C->Formula));
        } catch (const Exception& E) {
            ADD_FAILURE() << C->Formula << " raised " << E.ClassName() << ": " << E.what();
            // Valor is still 0 here, so comparing it would add a misleading second failure, or a
            // match for a case that expects 0.
            continue;
        }
        // EXPECT_DOUBLE_EQ accepts a difference of up to 4 units in the last place, which results
        // such as (2^0.5)*(2^0.5) need in order to equal 2.
        EXPECT_DOUBLE_EQ(Valor, C->Esperado) << C->Formula;
    }
}

TEST_F(MathParserTest, ArithmeticPrecedenceAndBlanks) {
    // With one level for * / ^, 2*3^2 is (2*3)^2 = 36 and 2^3^2 is 8^2 = 64. The last case goes
    // 1.41421, then times 2 = 2.82843, then its square root = 1.68179. A list in brackets yields
    // its first value, so (1;2) is 1.
    const ValueCase Cases[] = {
        {"2+3*4", 14},
        {"2*3^2", 36},  // * / ^ share one level, left to right
        {"2^3^2", 64},
        {"10-2-3", 5},
        {"12/3/2", 2},
        {"2^-1", 0.5},
        {"-5+2", -3},  // a leading sign acts between 0 and the rest
        {"+5", 5},
        {"-(2)", -2},
        {"2*-3", -6},
        {"2--3", 5},
        {"1 0+1", 11},      // blanks vanish, also inside numbers
        {"\t2\n*\r3 ", 6},  // so do control characters
        {"7/0", 0},         // safe division
        {"0/0", 0},
        {"(1;2)", 1},
        {"1;2", 1},
        {";5", 5},  // a ';' before an expression is skipped
        {"(5)>3", 5},
        {"(5),3", 5},
        {"(1))(", 1},  // balanced, and the list ends at the first ')'
        {"((2+3)*(4-1))", 15},
        {"2^0", 1},
        {"0^2", 0},
        {"(-2)^3", -8},
        {"4^0.5", 2},
        {"(2^0.5)*(2^0.5)", 2},
        {"2^0.5*2^0.5", 1.6817928305074290},  // ((2^0.5)*2)^0.5
    };
    ExpectValues(std::begin(Cases), std::end(Cases));
}

TEST_F(MathParserTest, NumberLiteralsWithCommaAsDecimalSeparator) {
    // Under the default comma setting both marks work, so "1,5*2" and "1.5*2" each give 3. In
    // "2E+1+1" the first +1 belongs to the exponent and the second is an addition: 20+1 = 21. A
    // literal too small for a double becomes 0, whereas one that is too large, such as 1E400,
    // raises EOverflow.
    const ValueCase Cases[] = {
        {".5", 0.5},       {"5.", 5},        {"1.E2", 100},
        {"1E2", 100},      {"1.5E-1", 0.15}, {"2E+1+1", 21},
        {"$FF", 255},      {"$ff", 255},     {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},  // eight digits read as a signed 32-bit integer
        {"1,5*2", 3},      {"1.5*2", 3},     {",5", 0.5},
        {"-,5", -0.5},     {"2*-.5", -1},    {"007", 7},
        {"1E-400", 0},
    };
    ExpectValues(std::begin(Cases), std::end(Cases));
}

TEST_F(MathParserTest, NumberLiteralsWithPointAsDecimalSeparator) {
    // Changes the global settings, not a parser, so it also reaches the parser that
    // CalcularFormula uses. TearDown undoes it.
    rtl::FormatSettings().DecimalSeparator = u'.';
    EXPECT_DOUBLE_EQ(nUtilMathParser::CalcularFormula(QStringLiteral("1.5*2")), 3);
    // With a point as separator the comma is no longer part of a number, and it is not accepted
    // directly after one either.
    EXPECT_EQ(ParserMessage(QStringLiteral("1,5")), Erro("Problema de Sintaxe!", QStringLiteral("1,5")));
    // After a bracket the comma ends the list.
    EXPECT_DOUBLE_EQ(nUtilMathParser::CalcularFormula(QStringLiteral("(1),5")), 1);
}

TEST_F(MathParserTest, StandardFunctions) {
    const double Pi = std::numbers::pi;
    // NOT is the bitwise complement of an integer, so NOT(n) is -n-1. Its argument is truncated,
    // unlike that of INT and ROUND: 2.7 becomes 2 and gives -3, while rounding to 3 would give -4.
    // The trigonometric functions work in radians.
    const ValueCase Cases[] = {
        {"INT(2.5)", 2},  // rounds, ties to even
        {"INT(2.7)", 3},
        {"int(3.5)", 4},
        {"ROUND(3.5)", 4},
        {"ROUND(-2.5)", -2},
        {"TRUNC(-2.7)", -2},
        {"TRUNC(2.7)", 2},
        {"FRAC(-2.75)", -0.75},
        {"NOT(0)", -1},
        {"NOT(1)", -2},
        {"NOT(-1)", 0},
        {"NOT(2.7)", -3},
        {"SIGN(-3)", -1},
        {"SIGN(0.1)", 1},
        {"SIGN(0)", 0},
        {"SQR(3)", 9},
        {"SQRT(16)", 4},
        {"ABS(-2.5)", 2.5},
        {"EXP(0)", 1},
        {"LN(E)", 1},
        {"LOG(1000)", 3},
        {"SIN(1;2)", std::sin(1.0)},  // only the first argument counts
        {"COS(PI)", -1},
        {"TAN(PI/4)", std::tan(Pi / 4)},
        {"ARCTAN(1)", Pi / 4},
        {"ARCSIN(1)", Pi / 2},
        {"ARCSIN(0.5)", std::asin(0.5)},
        {"ARCCOS(1)", 0},
        {"ARCCOS(0)", Pi / 2},
        {"SQR(2)+SQRT(4)*ABS(-1)", 6},
        {"ABS(ABS(-1)-3)", 2},
        {"PI", Pi},
        {"E*2", 2 * std::numbers::e},
    };
    ExpectValues(std::begin(Cases), std::end(Cases));
}

TEST_F(MathParserTest, ComparisonAndLogicFunctions) {
    // The truth tests differ: condIF and condOR count only values above 0 as true, condAND counts
    // everything but 0. Hence condAND(1;-1) is 1 but condOR(-1;0) is 0. The result is an ordinary
    // number that can be used in further arithmetic, as in condMAIOR(1;2)*5 = 0*5. condBETWEEN
    // includes both limits, and condIN looks for its first argument among the others.
    const ValueCase Cases[] = {
        {"condIF(1;10;20)", 10},
        {"condIF(0;10;20)", 20},
        {"condIF(-1;10;20)", 20},  // negative is false for condIF
        {"condIF(0;10)", 0},
        {"condIF(1;-(2);3)", -2},  // each argument is a formula of its own, with the sign rule
        {"condAND(1;-1)", 1},      // negative is true for condAND
        {"condAND(1;0;1)", 0},
        {"condOR(-1;0)", 0},  // ... but false for condOR
        {"condOR(0;0.5)", 1},
        {"condMAIOR(2;1)", 1},
        {"condMAIOR(1;2)*5", 0},
        {"condMAIOR(1;1)", 0},
        {"condMAIORIGUAL(1;1)", 1},
        {"condMENOR(1;2)", 1},
        {"condMENORIGUAL(2;1)", 0},
        {"condIGUAL(0.5;1/2)", 1},
        {"condIN(2;1;2;3)", 1},
        {"condIN(4;1;2;3)", 0},
        {"condBETWEEN(5;1;10)", 1},
        {"condBETWEEN(1;1;1)", 1},
        {"condBETWEEN(0;1;10)", 0},
        {"condBETWEEN(11;1;10)", 0},
        {"condIF(condAND(1;1);(1;2)+1;0)", 2},  // a ';' inside brackets does not cut an argument
        {"CONDIF(1;2;3)+condif(0;2;3)", 5},
        // Fewer arguments than the function reads: 0.
        {"condMAIOR(1)", 0},
        {"condIGUAL(0)", 0},
        {"condIN(2)", 0},
        {"condBETWEEN(5)", 0},
        {"condBETWEEN(5;1)", 0},
        {"condIF(1)", 0},
    };
    ExpectValues(std::begin(Cases), std::end(Cases));
}

TEST_F(MathParserTest, ErrorMessagesCarryTheParseText) {
    // Texto is the message and Parte the formula text expected after it. They are listed
    // separately because the reported text may be normalised, or may be just one argument of a
    // condition function.
    struct Case {
        const char* Formula;
        const char* Texto;
        const char* Parte;
    };
    // Unbalanced brackets are reported with the leading sign as typed, "-((1)", while the syntax
    // error for "-x" already shows the added 0. For condIF(1;2+) the reported text is just "2+",
    // since the argument is parsed as a formula of its own; an ordinary function such as SQRT
    // reports the whole formula. An overflowing quotient, as in 1E300/1E-300, gets the division
    // message, although 7/0 itself yields 0.
    const Case Cases[] = {
        {"2*-(3)", "Problema de Sintaxe!", "2*-(3)"},
        {"5>3", "Problema de Sintaxe!", "5>3"},
        {"5=5", "Problema de Sintaxe!", "5=5"},
        {"$123456789", "Problema de Sintaxe!", "$123456789"},
        {"$", "Problema de Sintaxe!", "$"},
        {"1.2.3", "Problema de Sintaxe!", "1.2.3"},
        {"2E", "Problema de Sintaxe!", "2E"},
        {"", "Problema de Sintaxe!", ""},
        {"1;;2", "Problema de Sintaxe!", "1;;2"},
        {"x + 1", "Problema de Sintaxe!", "X+1"},  // upper-cased, blanks gone
        {"-x", "Problema de Sintaxe!", "0-X"},     // with the 0 put in front
        {"EX", "Problema de Sintaxe!", "EX"},
        {"SIN 1", "Problema de Sintaxe!", "SIN1"},
        {"condMAIOR(2>1;0)", "Problema de Sintaxe!", "2>1"},  // the argument's own text
        {"condIF(1;2+)", "Problema de Sintaxe!", "2+"},
        {"condIF(;1)", "Problema de Sintaxe!", ""},
        {"((1)", "Condição Incorreta!", "((1)"},
        {"-((1)", "Condição Incorreta!", "-((1)"},
        {"1)", "Condição Incorreta!", "1)"},
        {"((1)<2)", "Condição Incorreta!", "((1)<2)"},  // the list ends at '<' before its ')'
        {"((1)=2)", "Condição Incorreta!", "((1)=2)"},
        {"(1=2)", "Problema de Sintaxe!", "(1=2)"},  // no "=" right after a number
        {"SQRT((4)<5)", "Condição Incorreta!", "SQRT((4)<5)"},
        {"LN(0)", "Operação de Valor Inválida!", "LN(0)"},
        {"LOG(-1)", "Operação de Valor Inválida!", "LOG(-1)"},
        {"SQRT(-1)", "Operação de Valor Inválida!", "SQRT(-1)"},
        {"ARCSIN(-1)", "Operação de Valor Inválida!", "ARCSIN(-1)"},
        {"ARCSIN(2)", "Operação de Valor Inválida!", "ARCSIN(2)"},
        {"ARCCOS(-1)", "Operação de Valor Inválida!", "ARCCOS(-1)"},
        {"EXP(1000)", "Operação de Valor Inválida!", "EXP(1000)"},
        {"SQR(1E200)", "Operação de Valor Inválida!", "SQR(1E200)"},
        {"ROUND(1E300)", "Operação de Valor Inválida!", "ROUND(1E300)"},
        {"NOT(1E19)", "Operação de Valor Inválida!", "NOT(1E19)"},
        {"1E300/1E-300", "Divisão por Zero!", "1E300/1E-300"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(ParserMessage(QString::fromUtf8(C.Formula)), Erro(C.Texto, QString::fromUtf8(C.Parte)))
            << C.Formula;
    }
}

TEST_F(MathParserTest, PowerAndOverflowRaiseThePlatformsFloatingPointErrors) {
    struct Case {
        const char* Formula;
        const char* Classe;
    };
    // These errors come from the arithmetic operators and from reading a literal, and they keep
    // their platform class. The same overflow inside a standard function is a parser error
    // instead: SQR(1E200) reports an invalid value, while 1E300*1E300 raises EOverflow.
    const Case Cases[] = {
        {"0^-1", "EZeroDivide"},  // zero to a negative power
        {"0^-0.5", "EZeroDivide"},
        {"(-8)^(1/3)", "EInvalidOp"},  // negative base, fractional exponent
        {"10^400", "EOverflow"},
        {"2^5000000000", "EOverflow"},  // beyond the integral range: through
                                        // the logarithm
        {"1E300*1E300", "EOverflow"},
        {"1E308+1E308", "EOverflow"},
        {"-1E308-1E308", "EOverflow"},
        {"1E400", "EOverflow"},
        {"SIN(10^400)", "EOverflow"},  // an operator's error inside a function
                                       // is not translated
    };
    for (const Case& C : Cases) {
        try {
            // A value here means the expected exception did not occur, so getting past this call
            // is itself the failure.
            const double Valor = nUtilMathParser::CalcularFormula(QString::fromUtf8(C.Formula));
            ADD_FAILURE() << C.Formula << " gave " << Valor;
        } catch (const EnParserError& E) {
            // This handler has to stand before the one for Exception, which would also catch a
            // parser error and hide that it was the wrong kind.
            ADD_FAILURE() << C.Formula << " raised the parser error " << E.what();
        } catch (const Exception& E) {
            EXPECT_STREQ(E.ClassName(), C.Classe) << C.Formula;
        }
    }
}

TEST_F(MathParserTest, NestingBeyondTheCapIsASyntaxErrorNotAStackOverflow) {
    // Repeats the opening text N times around a 1 and closes each level, so "ABS(" with 2 gives
    // "ABS(ABS(1))". The brackets always balance, which means a failure can't be the bracket
    // message.
    const auto Aninhado = [](const QString& Abre, int N) {
        return Abre.repeated(N) + QStringLiteral("1") + QStringLiteral(")").repeated(N);
    };
    // These depths must keep working if the cap is changed: 200 plain brackets and 100 nested
    // conditions. Each condIF(1;...) returns its second argument, so the innermost 1 comes out
    // unchanged.
    EXPECT_DOUBLE_EQ(nUtilMathParser::CalcularFormula(Aninhado(QStringLiteral("("), 200)), 1);
    EXPECT_DOUBLE_EQ(nUtilMathParser::CalcularFormula(Aninhado(QStringLiteral("condIF(1;"), 100)), 1);
    const QString Fundos[] = {
        Aninhado(QStringLiteral("("), 100000),
        Aninhado(QStringLiteral("ABS("), 100000),
        Aninhado(QStringLiteral("condIF(1;"), 1000),
        Aninhado(QStringLiteral("condAND("), 1000),
    };
    for (const QString& Formula : Fundos) {
        const QString Mensagem = ParserMessage(Formula);
        // Only the start is compared, because the text after it may be that of a nested argument
        // and not the whole formula. The failure output is cut short as these formulas run to
        // hundreds of thousands of characters.
        EXPECT_TRUE(Mensagem.startsWith(QStringLiteral("Erro: Problema de Sintaxe!\r\nFórmula: ")))
            << Text(Formula.left(20)) << ": " << Text(Mensagem.left(60));
    }
}

// --- Registrations ----------------------------------------------------------------------------------

TEST_F(MathParserTest, ConstantsAreMatchedLongestNameFirst) {
    // A is a prefix of AB, and the built-in E and PI are prefixes of EX and PIX. If the shorter
    // name were tried first, AB+1 would read A and then stop at the B.
    TnMathParser P;
    P.RegisterConst(QStringLiteral("A"), 1);
    P.RegisterConst(QStringLiteral("AB"), 10);
    P.RegisterConst(QStringLiteral("_b"), 100);
    P.RegisterConst(QStringLiteral("PIX"), 1000);
    P.RegisterConst(QStringLiteral("EX"), 7);
    struct Case {
        const char* Formula;
        double Esperado;
    };
    // Names match in either case, so ab*_B is 10*100 = 1000. E-EX uses both the built-in E and the
    // registered EX in one formula: e-7.
    const Case Cases[] = {
        {"AB+1", 11},
        {"A+1", 2},
        {"ab*_B", 1000},
        {"pix", 1000},
        {"PI", std::numbers::pi},  // E and PI win when a follow character comes next
        {"EX", 7},
        {"E-EX", std::numbers::e - 7},
    };
    for (const Case& C : Cases) {
        EXPECT_DOUBLE_EQ(P.Execute(QString::fromUtf8(C.Formula)), C.Esperado) << C.Formula;
    }
    // Nothing is checked after a constant's name: A swallows the start of ABS.
    P.UnregisterConst(QStringLiteral("AB"));
    EXPECT_EQ(ParserMessage(P, QStringLiteral("ABS(2)")),
              Erro("Problema de Sintaxe!", QStringLiteral("ABS(2)")));
}

TEST_F(MathParserTest, RegisteringANameAgainIgnoresCase) {
    // X and x are the same entry: the second registration replaces the value 1 with 2, and
    // removing X removes it altogether.
    TnMathParser P;
    P.RegisterConst(QStringLiteral("X"), 1);
    P.RegisterConst(QStringLiteral("x"), 2);
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("x")), 2);
    P.UnregisterConst(QStringLiteral("X"));
    EXPECT_EQ(ParserMessage(P, QStringLiteral("x")), Erro("Problema de Sintaxe!", QStringLiteral("X")));
    P.UnregisterConst(QStringLiteral("X"));  // absent: nothing happens
    P.UnregisterField(QStringLiteral("Y"));
    P.UnregisterUserFunction(QStringLiteral("Z"));
}

TEST_F(MathParserTest, NamesToRegisterAreChecked) {
    TnMathParser P;
    // The two built-in names are refused in any case, with a general Exception and not an
    // EnParserError. Code that catches only parser errors will not catch this one.
    for (const char* Nome : {"E", "e", "PI", "pi", "Pi"}) {
        try {
            P.RegisterConst(QString::fromUtf8(Nome), 1);
            ADD_FAILURE() << Nome << " was registered";
        } catch (const EnParserError&) {
            ADD_FAILURE() << Nome << " raised a parser error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(),
                      QStringLiteral("Consts \"E\" e \"PI\" são internas e não podem ser registradas."));
        }
    }
    const QString Sintaxe = QStringLiteral("Erro: Problema de Sintaxe!\r\nFórmula: ");
    // A name can't be empty or start with a digit, a blank, a $ or an accented letter. A leading
    // underscore is fine, as _b shows in an earlier test.
    for (const char* Nome : {"", "1A", " A", "$A", "éA"}) {
        const QString N = QString::fromUtf8(Nome);
        // Takes the registration as a callable so that constants, fields and functions all go
        // through the same handler. The expected message ends right after "Fórmula: ", so the
        // refused name is not part of it.
        const auto Mensagem = [&](auto&& Registrar) {
            try {
                Registrar();
            } catch (const EnParserError& E) {
                return E.Message();
            }
            return QStringLiteral("<no error>");
        };
        EXPECT_EQ(Mensagem([&] { P.RegisterConst(N, 1); }), Sintaxe) << Nome;
        // For a valid name nullptr means removal and raises nothing, so an error here proves that
        // the name is checked first.
        EXPECT_EQ(Mensagem([&] { P.RegisterField(N, nullptr); }), Sintaxe) << Nome;
        EXPECT_EQ(Mensagem([&] { P.RegisterUserFunction(N, nullptr); }), Sintaxe) << Nome;
    }
}

// Derives from TObject so that it can be handed to SetData and recovered with a dynamic_cast
// inside a user function.
struct TContador : public TObject {
    int Chamadas = 0;
};

// Adds up the whole argument list and counts the call if the parser's data is a TContador. Without
// such data the cast gives null and only the sum is made, so the function also works on parsers
// that never had SetData called.
Extended Soma(TnMathParser* Sender, const TnExtendedArray& Value) {
    if (auto* Contador = dynamic_cast<TContador*>(Sender->Data())) {
        ++Contador->Chamadas;
    }
    Extended Total = 0;
    for (const Extended V : Value) {
        Total += V;
    }
    return Total;
}

// Evaluates another formula with the parser that is calling it.
Extended Dobro(TnMathParser* Sender, const TnExtendedArray& Value) {
    // For 3 this runs "2*3" and returns 6. The call re-enters Execute on a parser that is in the
    // middle of the outer formula, so Execute has to restore its position and text afterwards. The
    // list must not be empty, as first() requires an element.
    return Sender->Execute(QStringLiteral("2*") + QString::number(Value.first()));
}

// Raises an exception that is not the parser's own, to show that errors from user functions reach
// the caller without being translated.
Extended Falha(TnMathParser*, const TnExtendedArray&) {
    throw EConvertError(QStringLiteral("falhou"));
}

TEST_F(MathParserTest, UserFunctionsGetTheListAndTheParser) {
    TnMathParser P;
    TContador Contador;
    P.SetData(&Contador);
    P.RegisterUserFunction(QStringLiteral("soma"), Soma);
    P.RegisterUserFunction(QStringLiteral("DOBRO"), Dobro);
    P.RegisterUserFunction(QStringLiteral("FALHA"), Falha);
    // The sum 1+2+3 = 6 is then doubled by the parser, so a function's result goes on into the
    // rest of the expression.
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("SOMA(1;2;3)*2")), 12);
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("1+dobro(3)+1")), 8);  // the outer formula resumes
    EXPECT_EQ(ParserMessage(P, QStringLiteral("SOMA(1;2")),
              Erro("Condição Incorreta!", QStringLiteral("SOMA(1;2")));
    // The function runs before its ")" is checked.
    EXPECT_EQ(ParserMessage(P, QStringLiteral("SOMA((1)<5)")),
              Erro("Condição Incorreta!", QStringLiteral("SOMA((1)<5)")));
    EXPECT_EQ(ParserMessage(P, QStringLiteral("SOMA")), Erro("Problema de Sintaxe!", QStringLiteral("SOMA")));
    EXPECT_THROW(P.Execute(QStringLiteral("FALHA(1)")), EConvertError);  // unchanged
    // A user function takes precedence over a standard function of the same name.
    P.RegisterUserFunction(QStringLiteral("ABS"), Soma);
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("ABS(-1;-2)")), -3);
    // Registering nullptr removes the entry whatever its case. The standard ABS is visible again
    // and uses only the first argument, giving 1.
    P.RegisterUserFunction(QStringLiteral("abs"), nullptr);
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("ABS(-1;-2)")), 1);
    P.UnregisterAllUserFunction();
    EXPECT_EQ(ParserMessage(P, QStringLiteral("SOMA(1)")),
              Erro("Problema de Sintaxe!", QStringLiteral("SOMA(1)")));
    // The three calls are SOMA(1;2;3), SOMA((1)<5) and ABS while it was replaced by Soma. SOMA(1;2
    // without its bracket is not counted, because the formula is refused before the function runs.
    EXPECT_EQ(Contador.Chamadas, 3);
}

TEST_F(MathParserTest, ConditionArgumentsAreEvaluatedOnlyWhenRead) {
    struct Case {
        const char* Formula;
        double Esperado;
        int Chamadas;
    };
    // Chamadas is how often SOMA ran, which shows what was evaluated. condIN(SOMA(1);0;1) compares
    // with 0, then evaluates SOMA(1) again to compare with 1, making 2 calls.
    // condBETWEEN(SOMA(5);1;SOMA(9)) evaluates SOMA(5) once for each limit, plus SOMA(9), making
    // 3. A user function with side effects may therefore run several times or not at all.
    const Case Cases[] = {
        {"condIF(1;2;SOMA(1))", 2, 0},
        {"condIF(0;SOMA(1);3)", 3, 0},
        {"condAND(0;SOMA(1))", 0, 0},
        {"condAND(1;SOMA(1))", 1, 1},
        {"condOR(1;SOMA(1))", 1, 0},
        {"condIN(SOMA(1);1;2)", 1, 1},
        {"condIN(SOMA(1);0;1)", 1, 2},             // the first again for each later argument
        {"condBETWEEN(SOMA(0);1;SOMA(9))", 0, 1},  // below the second: the third is not read
        {"condBETWEEN(SOMA(5);1;SOMA(9))", 1, 3},
        {"condMAIOR(SOMA(2))", 0, 1},
    };
    for (const Case& C : Cases) {
        // A new parser and counter for each case, so that every count starts at 0.
        TnMathParser P;
        TContador Contador;
        P.SetData(&Contador);
        P.RegisterUserFunction(QStringLiteral("SOMA"), Soma);
        EXPECT_DOUBLE_EQ(P.Execute(QString::fromUtf8(C.Formula)), C.Esperado) << C.Formula;
        EXPECT_EQ(Contador.Chamadas, C.Chamadas) << C.Formula;
    }
}

TEST_F(MathParserTest, ConditionArgumentsSeeTheRegistrations) {
    TkbmMemTable T;
    // The table has to be defined, created and opened before a record can be added, and the parser
    // then reads the field from the current record.
    T.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
    T.CreateTable();
    T.Open();
    T.AppendRecord({2.5});
    TnMathParser P;
    P.RegisterConst(QStringLiteral("LIMITE"), 2);
    P.RegisterField(QStringLiteral("valor"), T.FieldByName(QStringLiteral("VALOR")));
    P.RegisterUserFunction(QStringLiteral("SOMA"), Soma);
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("VALOR*2")), 5);
    // The condition compares 2.5 with 2 and gives 1, and SOMA(2.5;1) adds 3.5, making 4.5. The
    // field, the constant and the function all appear inside condition arguments, so this fails if
    // arguments are parsed without the registrations.
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("condMAIOR(VALOR;LIMITE)+condIF(1;SOMA(VALOR;1))")), 4.5);
    T.Edit();  // the field is read when evaluated
    T.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(1);
    T.Post();
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("condMAIOR(VALOR;LIMITE)")), 0);
    // A null field removes the registration, just as a null user function does, so VALOR becomes
    // an unknown name.
    P.RegisterField(QStringLiteral("VALOR"), nullptr);
    EXPECT_EQ(ParserMessage(P, QStringLiteral("VALOR")),
              Erro("Problema de Sintaxe!", QStringLiteral("VALOR")));
}

TEST_F(MathParserTest, CloneParserCopiesEveryRegistration) {
    TkbmMemTable T;
    T.FieldDefs()->Add(QStringLiteral("F"), ftFloat);
    T.CreateTable();
    T.Open();
    T.AppendRecord({3.0});
    TContador Contador;
    TnMathParser Origem;
    Origem.RegisterConst(QStringLiteral("K"), 2);
    Origem.RegisterField(QStringLiteral("CAMPO"), T.FieldByName(QStringLiteral("F")));
    Origem.RegisterUserFunction(QStringLiteral("SOMA"), Soma);
    Origem.SetData(&Contador);
    Origem.CloneParser(&Origem);  // into itself: nothing
    EXPECT_DOUBLE_EQ(Origem.Execute(QStringLiteral("K")), 2);

    TnMathParser Destino;
    // The clone starts with its own K so that the copy has to overwrite it: SOMA(K;CAMPO) must be
    // 2+3 = 5, not 99+3.
    Destino.RegisterConst(QStringLiteral("K"), 99);
    Origem.CloneParser(&Destino);
    // The data pointer itself is copied, so both parsers share one counter object, which neither
    // copy duplicates.
    EXPECT_EQ(Destino.Data(), &Contador);
    EXPECT_DOUBLE_EQ(Destino.Execute(QStringLiteral("SOMA(K;CAMPO)")), 5);
    // The copies are the clone's own.
    Destino.RegisterConst(QStringLiteral("K"), 7);
    EXPECT_DOUBLE_EQ(Origem.Execute(QStringLiteral("K")), 2);
}

TEST_F(MathParserTest, AFailedExecuteKeepsTheRegistrations) {
    TnMathParser P;
    P.RegisterConst(QStringLiteral("K"), 4);
    // Covers both ways of failing, a syntax error and then an arithmetic one, before the same
    // parser is used again. Neither may leave behind a half-read formula or drop K.
    EXPECT_THROW(P.Execute(QStringLiteral("K+")), EnParserError);
    EXPECT_THROW(P.Execute(QStringLiteral("0^-1")), EZeroDivide);
    EXPECT_DOUBLE_EQ(P.Execute(QStringLiteral("K+1")), 5);
}

TEST_F(MathParserTest, NonFiniteRegisteredValuesAreRefusedWhenRead) {
    TnMathParser P;
    // Registration accepts such a value and the error comes only when a formula reads the name. In
    // NAN*0 the read fails first, so the multiplication never takes place.
    P.RegisterConst(QStringLiteral("INF"), std::numeric_limits<double>::infinity());
    P.RegisterConst(QStringLiteral("NAN"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(P.Execute(QStringLiteral("INF")), EOverflow);
    EXPECT_THROW(P.Execute(QStringLiteral("NAN*0")), EInvalidOp);
}

// Users type anything: every result is finite and every failure is one of the library's exceptions.
TEST_F(MathParserTest, ArbitraryTextGivesAFiniteValueOrAnException) {
    // The pieces are fragments of valid syntax rather than random characters, so that joined texts
    // get past the first character often enough to reach the nested and numeric cases.
    static const char* const Pecas[] = {"0",
                                        "1",
                                        "9",
                                        ".",
                                        ",",
                                        "$",
                                        "F",
                                        "E",
                                        "E+",
                                        "+",
                                        "-",
                                        "*",
                                        "/",
                                        "^",
                                        "(",
                                        ")",
                                        ";",
                                        "<",
                                        "=",
                                        ">",
                                        " ",
                                        "PI",
                                        "K",
                                        "SQRT(",
                                        "LN(",
                                        "TAN(",
                                        "NOT(",
                                        "ROUND(",
                                        "condIF(",
                                        "condIN(",
                                        "condBETWEEN(",
                                        "condAND(",
                                        "1E308",
                                        "SOMA("};
    // One parser serves all the texts, so anything a failed formula leaves behind would also
    // affect the ones after it.
    TnMathParser P;
    P.RegisterConst(QStringLiteral("K"), -2);
    P.RegisterUserFunction(QStringLiteral("SOMA"), Soma);
    // The fixed seed gives the same texts on every run, which makes a failure repeatable. The
    // multiplication relies on unsigned wrap-around, and the upper 16 bits are used because the
    // low bits of such a generator repeat in short cycles.
    quint32 Semente = 12345;
    const auto Proximo = [&Semente](quint32 N) {
        Semente = Semente * 1103515245u + 12345u;
        return (Semente >> 16) % N;
    };
    int Valores = 0;
    for (int I = 0; I < 10000; ++I) {
        QString Formula;
        // N is drawn once per formula, in the loop's initialiser, and lies between 1 and 12.
        // Drawing it in the condition would change the length while the text is being built.
        for (quint32 J = 0, N = 1 + Proximo(12); J < N; ++J) {
            Formula += QString::fromUtf8(Pecas[Proximo(std::size(Pecas))]);
        }
        try {
            const double Valor = P.Execute(Formula);
            EXPECT_TRUE(std::isfinite(Valor)) << Text(Formula);
            ++Valores;
        } catch (const Exception&) {
        } catch (...) {
            ADD_FAILURE() << Text(Formula) << " raised something other than an Exception";
        }
    }
    EXPECT_GT(Valores, 300);  // enough texts that do evaluate
}

TEST(EhFormula, AnythingBesidesDigitsCommaAndPoint) {
    struct Case {
        const char* Texto;
        bool Esperado;
    };
    // The check looks at which characters occur, not at whether they form a number: ",." is no
    // formula although it has no digits, while "-5" and "1 2" are formulas because of the sign and
    // the blank. An empty text is not a formula.
    const Case Cases[] = {
        {"", false},   {"123", false}, {"1.234,56", false}, {",.", false}, {"-5", true},
        {"2*3", true}, {"1 2", true},  {"a", true},         {"R$1", true},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(nUtilMathParser::EhFormula(QString::fromUtf8(C.Texto)), C.Esperado) << C.Texto;
    }
}

}  // namespace
