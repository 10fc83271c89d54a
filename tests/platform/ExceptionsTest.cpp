#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/rtl/Exceptions.h"

namespace {
std::string S(const QString& Text) {
    return Text.toStdString();
}

template <typename E>
bool IsA(const Exception& Error) {
    return dynamic_cast<const E*>(&Error) != nullptr;
}
}  // namespace

TEST(Exception_Message, KeepsTextAndGivesItInUtf8) {
    const QString cases[] = {
        QString(),
        QStringLiteral("Arquivo não encontrado"),
        QStringLiteral("Ação inválida: “aspas” e €"),
        QStringLiteral("linha 1\nlinha 2"),
    };
    for (const QString& text : cases) {
        const EConvertError error(text);
        EXPECT_EQ(S(error.Message()), S(text));
        EXPECT_STREQ(error.what(), text.toUtf8().constData()) << S(text);
        const std::exception& base = error;
        EXPECT_STREQ(base.what(), text.toUtf8().constData()) << S(text);
    }
}

TEST(Exception_Message, SetMessageReplacesWhatToo) {
    Exception error(QStringLiteral("primeira"));
    const char* const before = error.what();
    EXPECT_STREQ(before, "primeira");
    error.SetMessage(QStringLiteral("segunda mensagem, mais longa: ç"));
    EXPECT_EQ(S(error.Message()), "segunda mensagem, mais longa: ç");
    EXPECT_STREQ(error.what(), "segunda mensagem, mais longa: ç");
}

TEST(Exception_Message, CopiesAreIndependent) {
    EDatabaseError original(QStringLiteral("original"), 7);
    EDatabaseError copy = original;
    copy.SetMessage(QStringLiteral("alterada"));
    EXPECT_STREQ(original.what(), "original");
    EXPECT_STREQ(copy.what(), "alterada");
    EXPECT_EQ(copy.HelpContext(), 7);
}

// The platform's idiom: catch as a base class, add context to the message, re-raise with
// `raise;`, and the outer handler still sees the original class and object.
TEST(Exception_Rethrow, SetMessageThenRethrowKeepsClassAndObject) {
    const void* inner = nullptr;
    try {
        try {
            throw EFOpenError(QStringLiteral("Não foi possível abrir \"x.ini\""), 42);
        } catch (Exception& e) {
            inner = &e;
            e.SetMessage(QStringLiteral("Lendo configuração: ") + e.Message());
            throw;
        }
    } catch (const EFOpenError& e) {
        EXPECT_EQ(&e, inner);
        EXPECT_EQ(S(e.Message()), "Lendo configuração: Não foi possível abrir \"x.ini\"");
        EXPECT_STREQ(e.what(), "Lendo configuração: Não foi possível abrir \"x.ini\"");
        EXPECT_STREQ(e.ClassName(), "EFOpenError");
        EXPECT_EQ(e.HelpContext(), 42);
        return;
    } catch (...) {
        FAIL() << "re-raised exception lost its class";
    }
    FAIL() << "nothing was re-raised";
}

TEST(Exception_Rethrow, CaughtAsStdExceptionShowsTheChangedMessage) {
    try {
        try {
            throw EZeroDivide(QStringLiteral("Divisão por zero"));
        } catch (EMathError& e) {
            e.SetMessage(e.Message() + QStringLiteral(" no total"));
            throw;
        }
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Divisão por zero no total");
        ASSERT_NE(dynamic_cast<const EZeroDivide*>(&e), nullptr);
    }
}

TEST(Exception_CreateFmt, FormatsTheMessageAndKeepsTheClass) {
    static_assert(std::is_same_v<decltype(EConvertError::CreateFmt(QString(), {})), EConvertError>);
    static_assert(std::is_same_v<decltype(EFOpenError::CreateFmt(QString(), {})), EFOpenError>);
    static_assert(std::is_same_v<decltype(Exception::CreateFmt(QString(), {})), Exception>);

    struct Case {
        QString fmt;
        QVariantList args;
        std::string expected;
    };
    const Case cases[] = {
        {QStringLiteral("'%s' não é um valor inteiro válido"),
         {QStringLiteral("abc")},
         "'abc' não é um valor inteiro válido"},
        {QStringLiteral("Linha %d, coluna %d"), {12, 3}, "Linha 12, coluna 3"},
        {QStringLiteral("Total %.2f"), {1234.5}, "Total 1234,50"},
        {QStringLiteral("100%% sem argumentos"), {}, "100% sem argumentos"},
    };
    for (const Case& c : cases) {
        try {
            throw EConvertError::CreateFmt(c.fmt, c.args);
        } catch (const EConvertError& e) {
            EXPECT_EQ(S(e.Message()), c.expected) << S(c.fmt);
            EXPECT_STREQ(e.what(), c.expected.c_str()) << S(c.fmt);
            EXPECT_STREQ(e.ClassName(), "EConvertError");
        }
    }
    EXPECT_EQ(S(Exception::CreateFmt(QStringLiteral("%s-%s"), {QStringLiteral("a"), QStringLiteral("b")})
                    .Message()),
              "a-b");
}

// As on the platform, a bad format raises EConvertError from CreateFmt instead of the class asked for.
TEST(Exception_CreateFmt, BadFormatRaisesEConvertErrorInstead) {
    struct Case {
        QString fmt;
        QVariantList args;
    };
    const Case cases[] = {
        {QStringLiteral("%d"), {}},                     // missing argument
        {QStringLiteral("%s"), {1}},                    // an Integer is no text
        {QStringLiteral("%d"), {QStringLiteral("1")}},  // a text is no Integer
    };
    for (const Case& c : cases) {
        EXPECT_THROW(EDatabaseError::CreateFmt(c.fmt, c.args), EConvertError) << S(c.fmt);
    }
}

TEST(Exception_HelpContext, DefaultsToZeroAndIsKept) {
    EXPECT_EQ(Exception().HelpContext(), 0);
    EXPECT_EQ(EInOutError(QStringLiteral("x")).HelpContext(), 0);
    EInOutError error(QStringLiteral("x"), 1010);
    EXPECT_EQ(error.HelpContext(), 1010);
    error.SetHelpContext(2020);
    EXPECT_EQ(error.HelpContext(), 2020);
    EXPECT_EQ(S(error.Message()), "x");
}

TEST(Exception_Abort, RaisesASilentEAbortThatIsAnException) {
    try {
        rtl::Abort();
    } catch (const EAbort& e) {
        const Exception& base = e;
        EXPECT_STREQ(base.ClassName(), "EAbort");
        EXPECT_FALSE(e.Message().isEmpty());
        return;
    } catch (...) {
        FAIL() << "Abort raised something other than EAbort";
    }
    FAIL() << "Abort returned";
}

TEST(Exception_Abort, CaughtAsException) {
    EXPECT_THROW(rtl::Abort(), Exception);
}

TEST(Exception_ClassName, EachClassNamesItselfThroughTheBase) {
    struct Case {
        const Exception& error;
        const char* name;
    };
    const Exception exception;
    const EAbort abort;
    const EConvertError convert;
    const EMathError math;
    const EZeroDivide zeroDivide;
    const EOverflow overflow;
    const EInvalidOp invalidOp;
    const EIntOverflow intOverflow;
    const ERangeError range;
    const EInvalidArgument invalidArgument;
    const EInvalidOperation invalidOperation;
    const EInvalidPointer invalidPointer;
    const EInvalidCast invalidCast;
    const EVariantError variant;
    const EListError list;
    const EStringListError stringList;
    const EStreamError stream;
    const EReadError read;
    const EWriteError write;
    const EFileStreamError fileStream;
    const EFOpenError fopen;
    const EFCreateError fcreate;
    const EInOutError inOut;
    const EIniFileException ini;
    const ERegistryException registry;
    const EOSError os;
    const EDatabaseError database;
    const Case cases[] = {
        {exception, "Exception"},
        {abort, "EAbort"},
        {convert, "EConvertError"},
        {math, "EMathError"},
        {zeroDivide, "EZeroDivide"},
        {overflow, "EOverflow"},
        {invalidOp, "EInvalidOp"},
        {intOverflow, "EIntOverflow"},
        {range, "ERangeError"},
        {invalidArgument, "EInvalidArgument"},
        {invalidOperation, "EInvalidOperation"},
        {invalidPointer, "EInvalidPointer"},
        {invalidCast, "EInvalidCast"},
        {variant, "EVariantError"},
        {list, "EListError"},
        {stringList, "EStringListError"},
        {stream, "EStreamError"},
        {read, "EReadError"},
        {write, "EWriteError"},
        {fileStream, "EFileStreamError"},
        {fopen, "EFOpenError"},
        {fcreate, "EFCreateError"},
        {inOut, "EInOutError"},
        {ini, "EIniFileException"},
        {registry, "ERegistryException"},
        {os, "EOSError"},
        {database, "EDatabaseError"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.error.ClassName(), c.name);
    }
}

TEST(Exception_Hierarchy, DerivedClassesAreCaughtByTheirBases) {
    struct Case {
        const char* what;
        bool actual;
        bool expected;
    };
    const EZeroDivide zeroDivide;
    const EFOpenError fopen;
    const EFCreateError fcreate;
    const EReadError read;
    const EStringListError stringList;
    const EConvertError convert;
    const EAbort abort;
    const Case cases[] = {
        {"EZeroDivide is EMathError", IsA<EMathError>(zeroDivide), true},
        {"EFOpenError is EFileStreamError", IsA<EFileStreamError>(fopen), true},
        {"EFOpenError is EStreamError", IsA<EStreamError>(fopen), true},
        {"EFCreateError is EFileStreamError", IsA<EFileStreamError>(fcreate), true},
        {"EFCreateError is not EFOpenError", IsA<EFOpenError>(fcreate), false},
        {"EReadError is EStreamError", IsA<EStreamError>(read), true},
        {"EReadError is not EFileStreamError", IsA<EFileStreamError>(read), false},
        {"EStringListError is EListError", IsA<EListError>(stringList), true},
        {"EConvertError is not EMathError", IsA<EMathError>(convert), false},
        {"EAbort is not EConvertError", IsA<EConvertError>(abort), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}
