/*
 * Checks the text of call stacks: the one of the current call, and the one an exception recorded
 * when it was created. ConferirLinhas verifies the layout that these texts share, and a function
 * with a known name serves as the frame to look for. Recording is a global switch that has to be
 * on before an exception is created. When no recorded stack exists, a fixed notice comes first and
 * the current call stack follows it.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "core/nUtil/Pilha.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

const QString Recuo = QStringLiteral("         ");
const QString SemPilha = QStringLiteral("         Não tem Stack de Except");

// Each line: nine blanks, then a frame that is not blank itself.
void ConferirLinhas(const QString& Pilha) {
    const QStringList Linhas = Pilha.split(QStringLiteral("\r\n"));
    ASSERT_FALSE(Linhas.isEmpty());
    for (const QString& Linha : Linhas) {
        EXPECT_TRUE(Linha.startsWith(Recuo)) << Txt(Linha);
        EXPECT_GT(Linha.size(), Recuo.size()) << Txt(Linha);
        EXPECT_NE(Linha[Recuo.size()], u' ') << Txt(Linha);
    }
}

// Inlining would remove this function's frame, and the tests find the recorded stack by its name.
__attribute__((noinline)) void LevantarDeFuncaoConhecida() {
    throw EConvertError("x");
}

TEST(PilhaChamadas, OneLinePerFrameWithNineBlanks) {
    const QString Pilha = nUtil::PegarPilhaChamadas();
    ConferirLinhas(Pilha);
    EXPECT_TRUE(Pilha.startsWith(Recuo + QStringLiteral("nUtil::PegarPilhaChamadas"))) << Txt(Pilha);
    // GoogleTest builds the test's class name from suite and test name, so the caller's frame
    // holds this text.
    EXPECT_TRUE(Pilha.contains(QStringLiteral("PilhaChamadas_OneLinePerFrameWithNineBlanks"))) << Txt(Pilha);
}

TEST(PilhaChamadas, ExceptionStackIsTheOneOfItsCreation) {
    struct TCaso {
        const char* Nome;
        // Whether recording is on while the exception is created.
        bool Ligada;
        void (*Levantar)();
        bool TemPilha;
    };
    // Just the first row has a stack: std::runtime_error isn't built on the platform's Exception,
    // and the last exception is created with recording off.
    const TCaso Casos[] = {
        {"Exception", true, &LevantarDeFuncaoConhecida, true},
        {"std::exception", true, [] { throw std::runtime_error("x"); }, false},
        {"Exception created while off", false, &LevantarDeFuncaoConhecida, false},
    };
    for (const TCaso& Caso : Casos) {
        nUtil::LigarPilhaExcecao(Caso.Ligada);
        QString Pilha;
        try {
            Caso.Levantar();
        } catch (...) {
            // Switched on again before the stack is read: the last row must still have none, which
            // shows that creation is what counts. It also leaves recording on for later tests.
            nUtil::LigarPilhaExcecao(true);
            Pilha = nUtil::PegarPilhaExcecao();
        }
        ConferirLinhas(Pilha);
        EXPECT_EQ(Pilha.startsWith(SemPilha + QStringLiteral("\r\n")), !Caso.TemPilha)
            << Caso.Nome << Txt(Pilha);
        EXPECT_EQ(Pilha.contains(QStringLiteral("LevantarDeFuncaoConhecida")), Caso.TemPilha)
            << Caso.Nome << Txt(Pilha);
    }
}

TEST(PilhaChamadas, OutsideAHandlerThereIsNoExceptionStack) {
    try {
        LevantarDeFuncaoConhecida();
    } catch (const Exception&) {
    }
    // The handler has ended, so there is no current exception to take a stack from.
    const QString Pilha = nUtil::PegarPilhaExcecao();
    EXPECT_TRUE(Pilha.startsWith(SemPilha + QStringLiteral("\r\n") + Recuo +
                                 QStringLiteral("nUtil::PegarPilhaExcecao")))
        << Txt(Pilha);
    ConferirLinhas(Pilha);
}

// A copy of an exception, and a re-throw, keep the stack of the original.
TEST(PilhaChamadas, CopiesShareTheCreationStack) {
    QString Pilha;
    try {
        try {
            LevantarDeFuncaoConhecida();
        } catch (const EConvertError& E) {
            // Throws a copy from the test body, outside the known function. Its name can be in the
            // result only if the copy took over the recorded stack.
            throw EConvertError(E);
        }
    } catch (const Exception&) {
        Pilha = nUtil::PegarPilhaExcecao();
    }
    EXPECT_TRUE(Pilha.contains(QStringLiteral("LevantarDeFuncaoConhecida"))) << Txt(Pilha);
}

}  // namespace
