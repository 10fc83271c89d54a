#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>

#include "platform/classes/Object.h"
#include "platform/os/ExceptionHandler.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"

namespace {
struct TRestoreHandler {
    ~TRestoreHandler() { rtl::SetApplicationExceptionHandler(nullptr); }
};
}  // namespace

// Without an installed handler the error is shown through the interaction service; EAbort is not.
TEST(ApplicationExceptionHandler, WithoutAHandlerShowsTheErrorAndKeepsEAbortSilent) {
    TRestoreHandler Restore;
    rtl::SetApplicationExceptionHandler(nullptr);
    TScriptedInteraction Script;
    Script.ExpectMessage("Falha no relógio").OfType(mtError);
    Script.ExpectMessage("fora do padrão").OfType(mtError);
    const rtl::TInteractionGuard Guard(Script);

    Exception Platform(QStringLiteral("Falha no relógio"));
    rtl::HandleApplicationException(Platform);
    std::runtime_error Standard("fora do padrão");
    rtl::HandleApplicationException(Standard);
    EAbort Silent(QStringLiteral("não aparece"));
    rtl::HandleApplicationException(Silent);
    EXPECT_EQ(Script.Verify().toStdString(), "");
}

// An installed handler receives the exception and its sender; what it raises stays inside.
TEST(ApplicationExceptionHandler, TheInstalledHandlerReceivesItAndCannotRaise) {
    TRestoreHandler Restore;
    QString Seen;
    TObject* SeenSender = nullptr;
    rtl::SetApplicationExceptionHandler([&](std::exception& E, TObject* Sender) {
        Seen = QString::fromUtf8(E.what());
        SeenSender = Sender;
        throw Exception(QStringLiteral("o tratador falhou"));
    });
    TObject Sender;
    Exception Error(QStringLiteral("Erro no timer"));
    EXPECT_NO_THROW(rtl::HandleApplicationException(Error, &Sender));
    EXPECT_EQ(Seen, "Erro no timer");
    EXPECT_EQ(SeenSender, &Sender);

    Seen.clear();
    EAbort Silent;
    rtl::HandleApplicationException(Silent, &Sender);
    EXPECT_TRUE(Seen.isEmpty());
}
