// The connection module's exception messages and the screen cursor: the data-modules library's
// start-up fills the default-cursor hook with the screen's, so TratarExcecao's dialog, and the
// screen after it, show the default cursor even while the failing work had set the hourglass.
#include <gtest/gtest.h>

#include <QList>

#include "data/connection/nDMConexao_U.h"
#include "platform/rtl/Exceptions.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"

namespace {

// Notes the screen's cursor at every message.
class TInteracaoCursor : public TScriptedInteraction {
public:
    QList<TCursor> Cursores;

protected:
    TModalResult DoMessage(const TMessageRequest& Request) override {
        Cursores << rtl::Screen().Cursor();
        return TScriptedInteraction::DoMessage(Request);
    }
};

TEST(nDMConexaoCursorTest, ExceptionMessagesShowWithTheDefaultCursor) {
    ASSERT_TRUE(nDMConexao_U::GanchoCursorPadrao.Atribuido());
    TnDMConexao DM;
    TInteracaoCursor Script;
    rtl::TInteractionGuard Guarda(Script);
    Script.ExpectMessage(QStringLiteral("falha sem regra")).AnswerDefault();
    Script.ExpectMessage(QStringLiteral("Data inválida")).AnswerDefault();
    for (const char* Mensagem : {"falha sem regra", "'x' is not a valid date"}) {
        SCOPED_TRACE(Mensagem);
        rtl::Screen().SetCursor(crHourGlass);
        try {
            throw EDatabaseError(QString::fromUtf8(Mensagem));
        } catch (const std::exception& E) {
            DM.TratarExcecao(nullptr, E);
        }
        EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    }
    EXPECT_EQ(Script.Cursores, (QList<TCursor>{crDefault, crDefault}));
    EXPECT_EQ(Script.Verify(), QString());
}

}  // namespace
