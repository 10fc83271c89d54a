// The field-expression language: parsing, argument splitting, the built-in functions, external
// functions and their cache, errors, the executor and its dataset operations.
#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/nExpressoes_U.h"
#include "core/nFieldExpressions_U.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace {

// Converts to std::string so that a failed comparison prints readable text.
std::string Txt(const QString& S) {
    return S.toStdString();
}

using TValores = std::vector<std::pair<const char*, QVariant>>;

// Each call gets its own executor, so no value registered for one expression is visible to the
// next. With the default type the result keeps its own variant type, which the table test relies
// on; ftFloat would turn it into text.
QVariant Avaliar(const QString& AExpressao, const TValores& AValores = {}, TFieldType ATipo = ftString) {
    TnFieldExpressionExecutor Executor;
    for (const auto& [Nome, Valor] : AValores) {
        Executor.RegistrarValor(QString::fromUtf8(Nome), Valor);
    }
    return Executor.Execute(AExpressao, ATipo);
}

// Puts the class name before the message, so a table can check both with one text. A call that
// raises nothing gives "no error", which matches no expected entry.
QString Mensagem(const QString& AExpressao, const TValores& AValores = {}) {
    try {
        Avaliar(AExpressao, AValores);
    } catch (const Exception& E) {
        return QString::fromUtf8(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
    return QStringLiteral("no error");
}

// Functions and their cache are shared by the whole process, so they are reset on both sides of
// each test. The functions registered here hold references to locals of the test body; the reset
// afterwards keeps them from being called once those locals are gone.
class ExternalFunctions : public ::testing::Test {
protected:
    void SetUp() override { nFieldExpressions_U::ReiniciarFuncoes(); }
    void TearDown() override { nFieldExpressions_U::ReiniciarFuncoes(); }
};

// A word that matches a registered value, whatever its case, stands for that value; otherwise it
// stands for itself as text. That is why MAIORQUE(10, 9) compares texts and is false, while A
// registered as the number 10 makes the same comparison numeric and true. An unknown function is
// no error: FOO(A) gives the value of A, and FOO(1) gives the empty text.
TEST(FieldExpressions, EvaluatesTheLanguageAsTheTableSays) {
    // The type is checked apart from the text, because "6" reads the same whether the result is a
    // double, an integer or a string.
    enum TTipo { Texto, Logico, Inteiro, Real };
    // The dates in ENTRE must be compared as dates: as text, 01/02/2024 would fall between
    // 01/01/2024 and 31/01/2024, yet the expected result is False. CHECKLISTBOXCONTAINS matches
    // whole items, so 3 is not found in "1;33". COPY counts from 1 and treats a start of 0 as 1,
    // which makes COPY(X, 0, 2) of "abcdef" give "ab".
    struct TCaso {
        const char* Expressao;
        TValores Valores;
        TTipo Tipo;
        const char* Esperado;  // the result's text
    };
    const QVariant Nulo = rtl::Null();
    // IF is looser about truth than the logical functions: IF(abc, 1, 2) takes the first branch,
    // but NOT(abc) is True and OR([0, abc]) is False. IGUAL minds the case of letters, while IN,
    // CASE and CONTAINS ignore it. CASE pairs keys and values by position: B matches the second
    // key of [a, b], so the result is the second value of [1, 2]. A zero on either side of DIVIDIR
    // gives an integer 0 instead of a double or an error.
    const std::vector<TCaso> Casos = {
        {"IGUAL(A, 1)", {{"A", 1}}, Logico, "True"},
        {"MAIORQUE(10, 9)", {}, Logico, "False"},  // two texts: "10" orders before "9"
        {"MAIORQUE(A, 9)", {{"A", 10}}, Logico, "True"},
        {"MENORQUE(A, 9)", {{"A", 10}}, Logico, "False"},
        {"MAIORIGUAL(A, 10)", {{"A", 10}}, Logico, "True"},
        {"MENORIGUAL(X, 0)", {{"X", Nulo}}, Logico, "True"},  // null compares as "0"
        {"IGUAL(A, \"x\")", {{"A", "x"}}, Logico, "True"},
        {"IGUAL(A, x)", {{"A", "X"}}, Logico, "False"},
        {"DIFERENTE(A, 2)", {{"A", 1}}, Logico, "True"},
        {"IF(VAZIO(X), 1, 2)", {{"X", Nulo}}, Texto, "1"},
        {"IF(VAZIO(X), 1, 2)", {{"X", "a"}}, Texto, "2"},
        {"IF(0, 1, 2)", {}, Texto, "2"},
        {"IF(false, 1, 2)", {}, Texto, "2"},
        {"IF(, 1, 2)", {}, Texto, "2"},
        {"IF(abc, 1, 2)", {}, Texto, "1"},
        {"IF(1, 1)", {}, Texto, "1"},
        {"IF(0, 1)", {}, Texto, ""},  // no else-branch
        {"NOT(abc)", {}, Logico, "True"},
        {"NOT(1)", {}, Logico, "False"},
        {"NOT(True)", {}, Logico, "False"},
        {"OR([0, 1])", {}, Logico, "True"},
        {"OR([0, abc])", {}, Logico, "False"},
        {"OR([])", {}, Logico, "False"},
        {"AND([1, TRUE])", {}, Logico, "True"},
        {"AND([1, 0])", {}, Logico, "False"},
        {"AND([])", {}, Logico, "True"},
        {"AND([IGUAL(A, 1), NOT(0)])", {{"A", 1}}, Logico, "True"},
        {"SOMAR(1, [2, 3])", {}, Real, "6"},
        {"SUBTRAIR(10, 4)", {}, Real, "6"},
        {"SUBTRAIR(10, [4, 1])", {}, Real, "5"},
        {"MULTIPLICAR(A, 3)", {{"A", "1,5"}}, Real, "4,5"},
        {"DIVIDIR(1, 0)", {}, Inteiro, "0"},
        {"DIVIDIR(0, 5)", {}, Inteiro, "0"},
        {"DIVIDIR(A, 4)", {{"A", 1}}, Real, "0,25"},
        {"VAZIO()", {}, Logico, "True"},
        {"VAZIO(A, B)", {{"A", " "}}, Logico, "True"},
        {"IN(X, [a, B])", {{"X", "b"}}, Logico, "True"},
        {"IN(X, [a, B])", {{"X", "c"}}, Logico, "False"},
        {"IN(X, [A, b])", {{"X", 5}, {"A", 5}}, Logico, "True"},  // elements evaluated
        {"CASE(X, [a, b], [1, 2], 9)", {{"X", "B"}}, Texto, "2"},
        {"CASE(X, [a, b], [1, 2], 9)", {{"X", "c"}}, Texto, "9"},
        {"CASE(X, [a, b], [1, 2])", {{"X", "c"}}, Texto, ""},
        {"CASE(X, [A, b], [1, 2])", {{"X", "k"}, {"A", "K"}}, Texto, "1"},  // a key that is a name
        {"CASE(X, [a, b], [1])", {{"X", "b"}}, Texto, ""},                  // no value at its position
        {"CONTAINS(X, ab)", {{"X", "xABy"}}, Logico, "True"},
        {"CONTAINS(X, B)", {{"X", "x~y"}, {"B", Nulo}}, Logico, "True"},  // null part: a tilde
        {"CONTAINS(X, B)", {{"X", "xy"}, {"B", Nulo}}, Logico, "False"},
        {"COPY(X, 2, 3)", {{"X", "abcdef"}}, Texto, "bcd"},
        {"COPY(X, 0, 2)", {{"X", "abcdef"}}, Texto, "ab"},
        {"COPY(X, 9, 2)", {{"X", "abc"}}, Texto, ""},
        {"ENTRE(D, \"01/01/2024\", \"31/01/2024\")", {{"D", "15/01/2024"}}, Logico, "True"},
        {"ENTRE(D, \"01/01/2024\", \"31/01/2024\")", {{"D", "01/02/2024"}}, Logico, "False"},
        {"CHECKLISTBOXCONTAINS(L, 3)", {{"L", "1;3;5"}}, Logico, "True"},
        {"CHECKLISTBOXCONTAINS(L, 3)", {{"L", "1;33"}}, Logico, "False"},
        {"CHECKLISTBOXCONTAINS(L)", {{"L", "1;3"}}, Texto, ""},
        {"FOO(A)", {{"A", 7}}, Inteiro, "7"},
        {"FOO(1)", {}, Texto, ""},
        {"A", {{"A", 7}}, Inteiro, "7"},
        {"abc", {}, Texto, "abc"},
        {" abc ", {}, Texto, " abc "},  // a bare literal is kept untrimmed
        {"a, b", {}, Texto, ""},
        {"(A)", {{"A", 7}}, Texto, ""},
        {"campo", {{"Campo", "v"}}, Texto, "v"},
        {"IGUAL(campo, v)", {{"Campo", "v"}}, Logico, "True"},
        {"", {}, Texto, ""},
        {"IF(A, B)) lixo", {{"A", 1}, {"B", "b"}}, Texto, "b"},  // after the closing bracket: ignored
        {"FORMSTATE(E)", {{"E", "dsInsert"}}, Texto, "dsInsert"},
        {"FORMSTATE(frmX)", {}, Texto, ""},  // no hook
    };
    for (const TCaso& C : Casos) {
        const QString Expressao = QString::fromUtf8(C.Expressao);
        SCOPED_TRACE(C.Expressao);
        // Declared outside the assertion because the macro runs its statement in a block of its
        // own.
        QVariant R;
        ASSERT_NO_THROW(R = Avaliar(Expressao, C.Valores));
        // Fractions are expected with a decimal comma: A holding "1,5" times 3 reads "4,5".
        EXPECT_EQ(Txt(rtl::VarToStr(R)), C.Esperado);
        switch (C.Tipo) {
            case Logico:
                EXPECT_EQ(rtl::VarType(R), rtl::varBoolean);
                break;
            case Inteiro:
                EXPECT_EQ(rtl::VarType(R), rtl::varInteger);
                break;
            case Real:
                EXPECT_EQ(rtl::VarType(R), rtl::varDouble);
                break;
            case Texto:
                EXPECT_EQ(rtl::VarType(R), rtl::varUString);
                break;
        }
    }
}

TEST(FieldExpressions, ParsesNameAndArgumentsAndSplitsThem) {
    struct TCaso {
        const char* Texto;
        const char* Nome;
        const char* Argumentos;
        std::vector<const char*> Params;
    };
    // The rows show two ways of splitting. Without any bracket in the arguments, the text is cut
    // at each comma, spaces and quotes stay, and a trailing empty element is dropped. With a
    // bracket, commas inside quotes or brackets do not cut, the parts are trimmed, quotes are
    // removed and a trailing empty element is kept. So F("a""b") keeps its quotes, but adding [c]
    // turns the same argument into ab.
    const TCaso Casos[] = {
        {"if( A, B )", "IF", "A, B", {"A", " B"}},
        {"IF(A, \"x,y\")", "IF", "A, \"x,y\"", {"A", " \"x", "y\""}},  // commas in quotes still split
        {"IF(VAZIO(X), \"a,b\", [1, 2])", "IF", "VAZIO(X), \"a,b\", [1, 2]", {"VAZIO(X)", "a,b", "[1, 2]"}},
        {"a,b,", "", "a,b,", {"a", "b"}},  // no trailing empty element
        {"(A)", "", "(A)", {"A", "(A)"}},
        {"X(a),", "X", "a", {"a"}},
        {"F(g(1),)", "F", "g(1),", {"g(1)", ""}},
        {"F(\"a\"\"b\")", "F", "\"a\"\"b\"", {"\"a\"\"b\""}},
        {"F(\"a\"\"b\", [c])", "F", "\"a\"\"b\", [c]", {"ab", "[c]"}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Texto);
        // Name, argument text and parts come from the text alone; no registered values are needed
        // for them.
        TExpression E(QString::fromUtf8(C.Texto), nullptr);
        EXPECT_EQ(Txt(E.Name()), C.Nome);
        EXPECT_EQ(Txt(E.StringParams()), C.Argumentos);
        std::vector<std::string> Params;
        for (const QString& P : E.Params()) {
            Params.push_back(Txt(P));
        }
        EXPECT_EQ(Params, std::vector<std::string>(C.Params.begin(), C.Params.end()));
    }
}

TEST(FieldExpressions, SyntaxAndDateErrorsCarryTheSystemMessages) {
    // An error inside a nested call names the inner expression: IF(IGUAL(A), 1, 2) reports
    // IGUAL(A). A decimal comma cannot be written bare, since INCDAY("31/01/2024", 1,5) is read as
    // three arguments and refused.
    const std::vector<std::pair<const char*, const char*>> Casos = {
        {"IF(A, B", "ESintaxeInvalida: Sintaxe inválida na fórmula: Faltando um ) ou ] IF(A, B"},
        {"IGUAL(A)", "ESintaxeInvalida: Sintaxe inválida na fórmula: IGUAL(A)"},
        {"IGUAL(A, \"x,y\")", "ESintaxeInvalida: Sintaxe inválida na fórmula: IGUAL(A, \"x,y\")"},
        {"IF()", "ESintaxeInvalida: Sintaxe inválida na fórmula: IF()"},
        {"IF(1, 2, 3, 4)", "ESintaxeInvalida: Sintaxe inválida na fórmula: IF(1, 2, 3, 4)"},
        {"CASE(X, [a])", "ESintaxeInvalida: Sintaxe inválida na fórmula: CASE(X, [a])"},
        {"OR([1], [2])", "ESintaxeInvalida: Sintaxe inválida na fórmula: OR([1], [2])"},
        {"IF(IGUAL(A), 1, 2)", "ESintaxeInvalida: Sintaxe inválida na fórmula: IGUAL(A)"},
        {"INCDAY(\"32/13/2024\", 1)", "Exception: Data inválida: \"32/13/2024\""},
        {"INCDAY(\"31/01/2024\", 1,5)",
         "ESintaxeInvalida: Sintaxe inválida na fórmula: INCDAY(\"31/01/2024\", 1,5)"},
        {"MAIORQUE(A, abc)", "EVariantTypeCastError"},  // a number beside a text that is none
        {"INCDAY(\"31/01/2024\", x)", "EVariantTypeCastError"},
    };
    for (const auto& [Expressao, Esperado] : Casos) {
        const QString M = Mensagem(QString::fromUtf8(Expressao), {{"A", 1}});
        // Only the start is compared, so entries that hold just a class name check the type of the
        // error and leave its message open.
        EXPECT_TRUE(M.startsWith(QString::fromUtf8(Esperado))) << Expressao << " -> " << Txt(M);
    }
}

TEST(FieldExpressions, DateFunctionsReadBrazilianDatesAndClipTheDay) {
    struct TCaso {
        const char* Expressao;
        TValores Valores;
        TDateTime Esperado;  // 0: the empty text
    };
    // Month and year steps clip to the last valid day: 31/01/2024 plus one month is 29/02/2024,
    // and 29/02/2024 plus one year is 28/02/2025. N of 2.5 counts as 2 days, so 10/05 becomes
    // 12/05. A registered value that is null or no date gives the empty text, whereas an invalid
    // quoted date in the expression raises, as the error table shows.
    const TCaso Casos[] = {
        {"INCDAY(\"31/01/2024\", 1)", {}, rtl::EncodeDate(2024, 2, 1)},
        {"INCMONTH(\"31/01/2024\", 1)", {}, rtl::EncodeDate(2024, 2, 29)},
        {"INCYEAR(\"29/02/2024\", 1)", {}, rtl::EncodeDate(2025, 2, 28)},
        {"INCDAY(D, -1)",
         {{"D", rtl::VarFromDateTime(rtl::EncodeDate(2024, 3, 1))}},
         rtl::EncodeDate(2024, 2, 29)},
        {"INCDAY(D, N)", {{"D", "10/05/2024"}, {"N", 2.5}}, rtl::EncodeDate(2024, 5, 12)},  // rounds to even
        {"INCDAY(X, 1)", {{"X", rtl::Null()}}, TDateTime(0)},
        {"INCMONTH(X, 1)", {{"X", "abc"}}, TDateTime(0)},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Expressao);
        const QVariant R = Avaliar(QString::fromUtf8(C.Expressao), C.Valores);
        if (C.Esperado.Value == 0) {
            EXPECT_EQ(rtl::VarType(R), rtl::varUString);
            EXPECT_TRUE(R.toString().isEmpty());
        } else {
            EXPECT_EQ(rtl::VarType(R), rtl::varDate);
            // The expected dates are whole days without a time part, so comparing the values
            // exactly is sound.
            EXPECT_EQ(rtl::VarToDateTime(R).Value, C.Esperado.Value);
        }
    }
    // A quoted date literal becomes a date only where the quotes reach the evaluator.
    EXPECT_EQ(rtl::VarType(TExpression::LerLiteral("\"31/01/2024\"")), rtl::varDate);
    EXPECT_EQ(rtl::VarType(TExpression::LerLiteral("31/01/2024")), rtl::varUString);
}

TEST(FieldExpressions, ExecutorWithTheFloatTypeGivesADecimalComma) {
    // The conversion works on the text and replaces the first point only: "1.000.5" becomes
    // "1,000.5" and is not read as a number.
    const std::vector<std::pair<const char*, const char*>> Casos = {
        {"1.5", "1,5"}, {"1.000.5", "1,000.5"}, {"15", "15"}, {"SOMAR(1, 2)", "3"}};
    for (const auto& [Expressao, Esperado] : Casos) {
        const QVariant R = Avaliar(QString::fromUtf8(Expressao), {}, ftFloat);
        EXPECT_EQ(rtl::VarType(R), rtl::varUString) << Expressao;
        EXPECT_EQ(Txt(R.toString()), Esperado) << Expressao;
    }
    // A null result cannot become text.
    EXPECT_THROW(Avaliar("X", {{"X", rtl::Null()}}, ftFloat), EVariantTypeCastError);
    // For other types the null goes through unchanged, so callers can still tell it from an empty
    // text.
    EXPECT_EQ(rtl::VarType(Avaliar("X", {{"X", rtl::Null()}}, ftString)), rtl::varNull);
}

TEST(FieldExpressions, ExecutorReplacesValuesAndCreatesMissingOnes) {
    TnFieldExpressionExecutor Executor;
    Executor.RegistrarValor("Nome", 1);
    Executor.RegistrarValor("NOME", 2);
    // Names are stored in capitals, so "Nome" and "NOME" are one entry; the second registration
    // replaces the value instead of adding to the list.
    ASSERT_EQ(Executor.Valores().size(), 1u);
    EXPECT_EQ(Executor.GetValue("nome")->Nome, "NOME");
    EXPECT_EQ(Executor.GetValue("nome")->Valor, QVariant(2));
    // Looking up a missing name is not free of effects: it adds an entry with an empty text, and
    // the list grows from one to two. Code that only wants to test for a name must allow for that.
    TnFieldExpressionValue* Novo = Executor.GetValue("outro");
    EXPECT_EQ(Novo->Nome, "OUTRO");
    EXPECT_EQ(rtl::VarType(Novo->Valor), rtl::varUString);
    EXPECT_EQ(Executor.Valores().size(), 2u);
}

TEST(FieldExpressions, FormStateAsksTheHookAndNamesTheState) {
    nFieldExpressions_U::PegarEstadoForm.Definir(
        [](const QString& ANome) -> TDataSetState { return ANome == "frmClientes" ? dsEdit : dsBrowse; });
    EXPECT_EQ(Avaliar("FORMSTATE(frmClientes)").toString(), "dsEdit");
    EXPECT_EQ(Avaliar("FORMSTATE(outro)").toString(), "dsBrowse");
    // The hook would answer dsBrowse for E, so the result shows that a registered value takes
    // precedence over it.
    EXPECT_EQ(Avaliar("FORMSTATE(E)", {{"E", "dsInsert"}}).toString(), "dsInsert");  // a registered state
    EXPECT_EQ(Avaliar("IGUAL(FORMSTATE(frmClientes), dsEdit)").toBool(), true);
    // The hook outlasts the test unless cleared, and the FORMSTATE(frmX) row of the table expects
    // that none is set.
    nFieldExpressions_U::PegarEstadoForm.Limpar();
    EXPECT_EQ(Avaliar("FORMSTATE(frmClientes)").toString(), "");
}

TEST(FieldExpressions, HostileTextsNeverCrashOrHang) {
    const QString Fundo =
        QString(5000, QLatin1Char('(')) + QStringLiteral("A") + QString(5000, QLatin1Char(')'));
    EXPECT_THROW(Avaliar(Fundo), ESintaxeInvalida);
    QString Aninhado = QStringLiteral("A");
    // Needs more levels than TExpression::ProfundidadeMaxima allows; if that limit were raised to
    // 200 or beyond, this expression would no longer be refused.
    for (int I = 0; I < 200; ++I) {
        Aninhado = QStringLiteral("NOT(") + Aninhado + QStringLiteral(")");
    }
    EXPECT_THROW(Avaliar(Aninhado), ESintaxeInvalida);
    QString Permitido = QStringLiteral("1");
    // Nests exactly as deep as allowed, so the limit itself must still evaluate. Each NOT flips
    // the result: one gives False and two give True. The expected "True" therefore holds only
    // while the limit is an even number.
    for (int I = 0; I < TExpression::ProfundidadeMaxima; ++I) {
        Permitido = QStringLiteral("NOT(") + Permitido + QStringLiteral(")");
    }
    EXPECT_EQ(rtl::VarToStr(Avaliar(Permitido)), "True");

    // No particular result is expected from these broken texts. They may evaluate or raise an
    // Exception, but an error of another type would escape the catch and fail the test.
    const QStringList Textos = {QStringLiteral("IF(\"A, B)"),
                                QStringLiteral("IF(A, \"B)\""),
                                QStringLiteral(")))"),
                                QStringLiteral("]]]("),
                                QStringLiteral("\"\"\""),
                                QStringLiteral("OR([)"),
                                QStringLiteral("CASE(X, [, [, ]"),
                                QStringLiteral("EXTERNO(F, )"),
                                QStringLiteral("IN(X, )"),
                                QStringLiteral("SOMAR(1, [)")};
    for (const QString& T : Textos) {
        try {
            Avaliar(T, {{"X", "x"}});
        } catch (const Exception&) {
        }
    }
    // A value read back as a list by SOMAR splits at every comma, so it cannot call SOMAR again.
    EXPECT_THROW(Avaliar("SOMAR(1, A)", {{"A", "[SOMAR(1, A)]"}}), ESintaxeInvalida);
    // The sum is 1 + 0 + 3 = 4: the list held in A is taken apart and its elements are evaluated,
    // but the outcome of NOT(0) adds nothing.
    EXPECT_EQ(rtl::VarToStr(Avaliar("SOMAR(1, A)", {{"A", "[NOT(0), 3]"}})), "4");  // "True" reads 0

    // The only true element stands after 20000 zeros, so OR has to work through the whole list.
    // Length must not count as nesting depth, or the expression would be refused.
    QString Lista = QStringLiteral("OR([");
    for (int I = 0; I < 20000; ++I) {
        Lista += QStringLiteral("0, ");
    }
    Lista += QStringLiteral("IGUAL(A, 1)])");
    EXPECT_TRUE(Avaliar(Lista, {{"A", 1}}).toBool());
}

// ---- External functions --------------------------------------------------------------------------

TEST_F(ExternalFunctions, CacheCallsOncePerNameAndArgumentsUntilCleared) {
    int Chamadas = 0;
    TnStringArray Recebidos;
    // Registered in lower case and called as F, so function names ignore case. The numbered result
    // tells a cached answer from a new call: "r1" again means that the function did not run.
    nFieldExpressions_U::PegarFuncoes()->RegisterFunction("f", [&](const TnStringArray& AParams) -> QVariant {
        ++Chamadas;
        Recebidos = AParams;
        return QStringLiteral("r") + QString::number(Chamadas);
    });
    const TValores Valores = {{"A", 5}};
    EXPECT_EQ(Avaliar("EXTERNO(F, [x, A])", Valores).toString(), "r1");
    EXPECT_EQ(Recebidos, (TnStringArray{"x", "5"}));  // elements evaluated
    EXPECT_EQ(Avaliar("EXTERNO(f, [x, A])", Valores).toString(), "r1");
    EXPECT_EQ(Chamadas, 1);
    EXPECT_EQ(Avaliar("EXTERNO(F, [x, 6])", Valores).toString(), "r2");  // other arguments
    EXPECT_EQ(Chamadas, 2);
    // Clearing makes the same name and arguments run the function again, which gives "r3" and not
    // the earlier "r1".
    nFieldExpressions_U::PegarFuncoes()->ClearCache();
    EXPECT_EQ(Avaliar("EXTERNO(F, [x, A])", Valores).toString(), "r3");
    EXPECT_EQ(Chamadas, 3);
}

TEST_F(ExternalFunctions, OrStopsBeforeTheExternalCall) {
    int Chamadas = 0;
    nFieldExpressions_U::PegarFuncoes()->RegisterFunction("F", [&](const TnStringArray&) -> QVariant {
        ++Chamadas;
        return true;
    });
    // Elements are evaluated from left to right only until one is true. The 1 settles this list,
    // so the costly call never happens; without it, the function has to run.
    EXPECT_TRUE(Avaliar("OR([0, 1, EXTERNO(F, [x])])").toBool());
    EXPECT_EQ(Chamadas, 0);
    EXPECT_TRUE(Avaliar("OR([0, EXTERNO(F, [x])])").toBool());
    EXPECT_EQ(Chamadas, 1);
}

TEST_F(ExternalFunctions, UnregisteredNameIsUnassignedAndNothingIsCached) {
    // An unregistered name gives an unassigned value rather than an error. It must not be
    // remembered either, or a function registered later would stay hidden until the cache was
    // cleared.
    EXPECT_TRUE(rtl::VarIsEmpty(Avaliar("EXTERNO(G, [x])")));
    int Chamadas = 0;
    nFieldExpressions_U::PegarFuncoes()->RegisterFunction(
        "G", [&](const TnStringArray&) -> QVariant { return ++Chamadas; });
    EXPECT_EQ(Avaliar("EXTERNO(G, [x])").toInt(), 1);  // nothing cached before
    EXPECT_FALSE(nFieldExpressions_U::PegarFuncoes()->GetFunction("h"));
    EXPECT_TRUE(nFieldExpressions_U::PegarFuncoes()->GetFunction("g"));
}

TEST_F(ExternalFunctions, RaisingFunctionLeavesNothingCached) {
    int Chamadas = 0;
    nFieldExpressions_U::PegarFuncoes()->RegisterFunction("F", [&](const TnStringArray&) -> QVariant {
        // Fails on the first call only. The second evaluation must reach the function again, and
        // the count of 2 proves that neither the error nor an empty result was kept.
        if (++Chamadas == 1) {
            throw EDatabaseError("sem conexão");
        }
        return QStringLiteral("ok");
    });
    EXPECT_THROW(Avaliar("EXTERNO(F, [x])"), EDatabaseError);
    EXPECT_EQ(Avaliar("EXTERNO(F, [x])").toString(), "ok");
    EXPECT_EQ(Chamadas, 2);
}

TEST_F(ExternalFunctions, WithoutCachePassesElementsUnevaluatedEveryTime) {
    int Chamadas = 0;
    TnStringArray Recebidos;
    nFieldExpressions_U::PegarFuncoes()->RegisterFunction("F", [&](const TnStringArray& AParams) -> QVariant {
        ++Chamadas;
        Recebidos = AParams;
        return Chamadas;
    });
    EXPECT_EQ(Avaliar("EXTERNOSEMCACHE(F, [A, \"b\", IGUAL(A, 1)])", {{"A", 1}}).toInt(), 1);
    // The elements arrive as written apart from their quotes: A is passed as "A" and not as its
    // value 1, and the nested IGUAL is passed as text. EXTERNO would evaluate them first.
    EXPECT_EQ(Recebidos, (TnStringArray{"A", "b", "IGUAL(A, 1)"}));
    EXPECT_EQ(Avaliar("EXTERNOSEMCACHE(F, [A, \"b\", IGUAL(A, 1)])", {{"A", 1}}).toInt(), 2);
    EXPECT_EQ(Avaliar("EXTERNO(F, [A])", {{"A", 1}}).toInt(), 3);  // the cache holds no entry of it
}

// Runs 8 times 2000 evaluations against one registry while its cache is being cleared and new
// functions are being registered. Every evaluation has its own executor, so the registry and its
// cache are the shared state under test.
TEST_F(ExternalFunctions, RegistryAndCacheAreSafeAcrossThreads) {
    std::atomic<int> Chamadas{0};
    nFieldExpressions_U::PegarFuncoes()->RegisterFunction("F", [&](const TnStringArray& AParams) -> QVariant {
        ++Chamadas;
        // Returns its own argument, so a cache entry handed out for the wrong arguments would show
        // up as a mismatch.
        return AParams.value(0);
    });
    std::vector<std::thread> Threads;
    std::atomic<int> Erros{0};
    for (int T = 0; T < 8; ++T) {
        // T is captured by value because the loop changes it while the threads run. Failures are
        // counted in an atomic and checked after the join.
        Threads.emplace_back([&, T] {
            for (int I = 0; I < 2000; ++I) {
                TnFieldExpressionExecutor Executor;
                const QString Esperado = QString::number(I % 50);
                if (Executor.Execute(QStringLiteral("EXTERNO(F, [%1])").arg(Esperado), ftString).toString() !=
                    Esperado)
                    ++Erros;
                if (I % 500 == 0)
                    nFieldExpressions_U::PegarFuncoes()->ClearCache();
                if (T == 0 && I % 100 == 0)
                    nFieldExpressions_U::PegarFuncoes()->RegisterFunction(
                        QStringLiteral("G%1").arg(I), [](const TnStringArray&) { return QVariant(); });
            }
        });
    }
    // All threads must be joined before the counters are read and before the locals they refer to
    // go out of scope; destroying a std::thread that is still joinable ends the program.
    for (std::thread& T : Threads) {
        T.join();
    }
    EXPECT_EQ(Erros.load(), 0);
    // Clearing and simultaneous misses make the number of calls vary, so the check asks only that
    // the cache saved some of the 16000. There are just 50 different arguments.
    EXPECT_LT(Chamadas.load(), 8 * 2000);
}

// ---- Dataset operations --------------------------------------------------------------------------

// A field definition: publishes its expression set.
class TnDefinicaoExprTeste : public TComponent {
    TARNEX_CLASS(TnDefinicaoExprTeste, TComponent)
public:
    explicit TnDefinicaoExprTeste(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TnExpressoesField* Expressoes() const { return FExpressoes.get(); }

private:
    std::unique_ptr<TnExpressoesField> FExpressoes = std::make_unique<TnExpressoesField>();
};
TARNEX_IMPLEMENT_CLASS(TnDefinicaoExprTeste) {
    P.Object("Expressoes", &TnDefinicaoExprTeste::Expressoes);
}

// A field of the framework: its definition under "Definicao".
class TnCampoExprTeste : public TStringField {
    TARNEX_CLASS(TnCampoExprTeste, TStringField)
public:
    using TStringField::TStringField;
    // Points to a definition owned elsewhere and may be null, in which case the value expression
    // does nothing. The operations find it through the published name, so a field class that does
    // not publish it raises EPropertyError.
    TComponent* Definicao = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TnCampoExprTeste) {
    P.Component("Definicao", &TnCampoExprTeste::Definicao);
}

class DatasetExpressions : public ::testing::Test {
protected:
    // Both fields are attached before the table opens, and the record's values follow their order:
    // TIPO gets "a" and VALOR gets "x". The table is left in browse state, where the operations
    // are expected to change nothing.
    void SetUp() override {
        Tipo = new TStringField(&T);
        Tipo->SetFieldName("TIPO");
        Tipo->SetDataSet(&T);
        Campo = new TnCampoExprTeste(&T);
        Campo->SetFieldName("VALOR");
        Campo->SetDataSet(&T);
        Campo->Definicao = &Definicao;
        T.Open();
        T.AppendRecord({"a", "x"});
    }
    TnExpressoesField* Expressoes() { return Definicao.Expressoes(); }

    TkbmMemTable T;
    TnDefinicaoExprTeste Definicao;
    TStringField* Tipo = nullptr;
    TnCampoExprTeste* Campo = nullptr;
};

TEST_F(DatasetExpressions, ClearExpressionNullsTheFieldOnlyWhileEditing) {
    Expressoes()->SetExpressaoClear("IGUAL(TIPO, a)");
    TnFieldExpressionExecutor::ExecuteDatasetClearExpression(Campo);  // browse: nothing
    EXPECT_EQ(Campo->AsString(), "x");
    T.Edit();
    // The expression must see the value just set in the edited record, although it has not been
    // posted.
    Tipo->SetAsString("b");
    TnFieldExpressionExecutor::ExecuteDatasetClearExpression(Campo);  // false
    EXPECT_EQ(Campo->AsString(), "x");
    Tipo->SetAsString("a");
    TnFieldExpressionExecutor::ExecuteDatasetClearExpression(Campo);
    EXPECT_TRUE(Campo->IsNull());
    Expressoes()->SetExpressaoClear("IF(1, True)");  // a text that reads as true counts
    Campo->SetAsString("y");
    TnFieldExpressionExecutor::ExecuteDatasetClearExpression(Campo);
    EXPECT_TRUE(Campo->IsNull());
    TnFieldExpressionExecutor::ExecuteDatasetClearExpression(nullptr);
    // A field class without "Definicao": the reading error of PegarDefinicao.
    EXPECT_THROW(TnFieldExpressionExecutor::ExecuteDatasetClearExpression(Tipo), EPropertyError);
}

TEST_F(DatasetExpressions, ValueExpressionFillsANullFieldWithItsEditText) {
    // TIPO selects the branch: "a" gives 'd'ois, stored as dois, and "b" gives um.
    Expressoes()->SetExpressaoValue("IF(IGUAL(TIPO, a), 'd'ois, um)");
    T.Edit();
    TnFieldExpressionExecutor::ExecuteDatasetValueExpression(Campo);  // not null: kept
    EXPECT_EQ(Campo->AsString(), "x");
    Campo->Clear();
    TnFieldExpressionExecutor::ExecuteDatasetValueExpression(Campo);
    EXPECT_EQ(Campo->AsString(), "dois");  // apostrophes removed
    Tipo->SetAsString("b");
    // The field still holds "dois" here; the flag lifts the rule that only a null field is filled.
    Expressoes()->SetForcarValor(true);
    TnFieldExpressionExecutor::ExecuteDatasetValueExpression(Campo);
    EXPECT_EQ(Campo->AsString(), "um");
    // IF without an else-branch gives the empty text, which must not wipe the field even though
    // the flag is still set.
    Expressoes()->SetExpressaoValue("IF(0, z)");  // empty result: kept
    TnFieldExpressionExecutor::ExecuteDatasetValueExpression(Campo);
    EXPECT_EQ(Campo->AsString(), "um");
    T.Post();
    Campo->Definicao = nullptr;
    T.Edit();
    TnFieldExpressionExecutor::ExecuteDatasetValueExpression(Campo);  // no definition: nothing
    EXPECT_EQ(Campo->AsString(), "um");
}

TEST_F(DatasetExpressions, BrowseStateChangesNothingAndFieldsRegisterInOrder) {
    Expressoes()->SetExpressaoValue("novo");
    Campo->Definicao = &Definicao;
    // Leaves the field null and the table back in browse state, so the state alone can be what
    // keeps "novo" out.
    T.Edit();
    Campo->Clear();
    T.Post();
    TnFieldExpressionExecutor::ExecuteDatasetValueExpression(Campo);
    EXPECT_TRUE(Campo->IsNull());

    TnFieldExpressionExecutor Executor;
    // Each field becomes a value under its own name, and a null field stays null instead of
    // turning into an empty text.
    Executor.RegistrarDatasetFields(&T);
    ASSERT_EQ(Executor.Valores().size(), 2u);
    EXPECT_EQ(Executor.GetValue("tipo")->Valor.toString(), "a");
    EXPECT_TRUE(rtl::VarIsNull(Executor.GetValue("valor")->Valor));
    TkbmMemTable Fechada;
    TnFieldExpressionExecutor Vazio;
    // A closed table and a null pointer are both accepted and register nothing.
    Vazio.RegistrarDatasetFields(&Fechada);
    Vazio.RegistrarDatasetFields(nullptr);
    EXPECT_TRUE(Vazio.Valores().empty());
}

}  // namespace
