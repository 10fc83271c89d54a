/*
 * Checks the debug channel from the bytes of one message up to their arrival at a Unix socket in
 * the folder that XDG_RUNTIME_DIR names. MontarMensagem and DescreverObjeto are first held against
 * literal bytes and text, and the sending tests then use them to build the frames they expect. A
 * TVisualizador plays the listening side, so it has to exist before anything is sent to it; its
 * Receber gives an empty optional when no message is there. The last two tests take the listener
 * or the folder away and expect sending to stay silent.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "core/DbugIntf.h"
#include "core/nUtilLogar.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/DebugViewer.h"
#include "tests/support/TestUtil.h"

namespace {

// Raises from ClassName, which makes DescreverObjeto fall back to the exception's message where
// the class name would stand.
class TQuebrado : public TObject {
public:
    const char* ClassName() const override { throw Exception(QStringLiteral("sem classe")); }
};

// Pads to 16 upper-case digits, the width expected in object descriptions: 0x7FFE10 becomes
// 00000000007FFE10.
QString Hex(const void* P) {
    return QString::number(quintptr(P), 16).toUpper().rightJustified(16, u'0');
}

// Takes int rather than char so that values above 0x7F, such as 0xE9, can be listed without a
// narrowing error; each is then cut to one byte.
QByteArray Bytes(std::initializer_list<int> Valores) {
    QByteArray R;
    for (const int V : Valores)
        R.append(char(V));
    return R;
}

using TVisualizador = testutil::TDebugViewer;

QString Runtime() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

TEST(DbugIntfMontarMensagem, CommandKindUtf16TextAndZero) {
    struct Case {
        QString texto;
        TMsgDlgType tipo;
        QByteArray esperado;
    };
    // The second byte follows the dialog kind, the text is UTF-16 with the low byte first (U+20AC
    // gives AC 20), and one zero byte ends it. The first byte is 4, except that a text of exactly
    // one character 3 makes it 3; two of them are ordinary text again.
    const Case cases[] = {
        {QStringLiteral("ab"), mtInformation, Bytes({4, 3, 0x61, 0, 0x62, 0, 0})},
        {QString(), mtWarning, Bytes({4, 1, 0})},
        {QString(QChar(3)), mtError, Bytes({3, 2, 3, 0, 0})},  // the viewer's clear command
        {QString(2, QChar(3)), mtInformation, Bytes({4, 3, 3, 0, 3, 0, 0})},
        {QStringLiteral("é€"), mtConfirmation, Bytes({4, 4, 0xE9, 0, 0xAC, 0x20, 0})},
        {QStringLiteral("x"), mtCustom, Bytes({4, 5, 0x78, 0, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbugIntf::MontarMensagem(c.texto, c.tipo).toHex(' '), c.esperado.toHex(' '))
            << c.texto.toStdString();
}

TEST(DbugIntfDescreverObjeto, TextClassAddressAndFallbacks) {
    TObject Objeto;
    TQuebrado Quebrado;
    EXPECT_EQ(DbugIntf::DescreverObjeto(nullptr), QStringLiteral("nil."));
    EXPECT_EQ(DbugIntf::DescreverObjeto(&Objeto), QStringLiteral("TObjectTObject $") + Hex(&Objeto) + u'.');
    EXPECT_EQ(DbugIntf::DescreverObjeto(&Quebrado), QStringLiteral("sem classe $") + Hex(&Quebrado) + u'.');
}

TEST(DbugIntfEnviar, ListeningViewerGetsLengthThenBuffer) {
    TVisualizador Visualizador(Runtime());
    ASSERT_TRUE(Visualizador.Ok());
    TObject Objeto;
    // All five messages go out before the first is read, so they have to wait at the listener and
    // come out in sending order.
    DbugIntf::EnviarDebugTipo(QStringLiteral("ab"), mtInformation);
    DbugIntf::EnviarDebug(QStringLiteral("c"));
    DbugIntf::EnviarDebugObjetoTipo(&Objeto, QStringLiteral("d"), mtError);
    nUtil::EnviarDebug(QStringLiteral("e"), &Objeto);
    nUtil::EnviarDebugTexto(QStringLiteral("f"));

    // Writes the length into the first of four bytes only, so it serves messages of up to 255
    // bytes. "c" makes a message of 5 bytes and the frame starts with 5 0 0 0.
    const auto Quadro = [](const QString& Texto, TMsgDlgType Tipo) {
        const QByteArray Mensagem = DbugIntf::MontarMensagem(Texto, Tipo);
        return Bytes({int(Mensagem.size()), 0, 0, 0}) + Mensagem;
    };
    const QString Descricao = DbugIntf::DescreverObjeto(&Objeto);
    // The first frame is spelled out byte by byte, so prefix and body are pinned once without help
    // from MontarMensagem.
    const QByteArray Esperados[] = {
        Bytes({7, 0, 0, 0, 4, 3, 0x61, 0, 0x62, 0, 0}),
        Quadro(QStringLiteral("c"), mtInformation),
        Quadro(Descricao + u'd', mtError),
        Quadro(Descricao + u'e', mtInformation),
        Quadro(QStringLiteral("f"), mtInformation),
    };
    for (const QByteArray& Esperado : Esperados)
        EXPECT_EQ(Visualizador.Receber().value_or("<nada>").toHex(' '), Esperado.toHex(' '));
    // One call makes one frame: after the five there must be nothing left.
    EXPECT_FALSE(Visualizador.Receber());
}

TEST(DbugIntfEnviar, LongTextArrivesWhole) {
    TVisualizador Visualizador(Runtime());
    ASSERT_TRUE(Visualizador.Ok());
    const QString Texto(50000, u'x');  // more than a socket buffer
    std::optional<QByteArray> Recebido;
    // The reader runs beside the sender because a text this long cannot be sent in full unless
    // somebody drains the socket. It gives up after 200 empty tries, so a lost message fails the
    // test instead of hanging it. Recebido needs no lock: the main thread looks at it only after
    // the join.
    std::thread Leitor([&] {
        for (int I = 0; I < 200 && !Recebido; ++I) {
            Recebido = Visualizador.Receber();
            if (!Recebido)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    DbugIntf::EnviarDebug(Texto);
    Leitor.join();
    ASSERT_TRUE(Recebido);
    const QByteArray Mensagem = DbugIntf::MontarMensagem(Texto, mtInformation);
    EXPECT_EQ(Recebido->size(), 4 + Mensagem.size());
    EXPECT_EQ(Recebido->mid(4), Mensagem);
    // 50000 characters take 100000 bytes, plus two leading bytes and the final zero: 100003 is
    // 0x000186A3, sent low byte first.
    EXPECT_EQ(Recebido->left(4), Bytes({0xA3, 0x86, 0x01, 0}));  // 100003 bytes
}

TEST(DbugIntfEnviar, WithoutAViewerNothingHappens) {
    // No socket file at all.
    QFile::remove(Runtime() + QStringLiteral("/TfmDebug"));
    EXPECT_NO_THROW(DbugIntf::EnviarDebug(QStringLiteral("ab")));
    {
        // A socket file left by a viewer that is gone.
        TVisualizador Visualizador(Runtime());
        ASSERT_TRUE(Visualizador.Ok());
        Visualizador.Fechar();
        EXPECT_NO_THROW(DbugIntf::EnviarDebug(QStringLiteral("ab")));
    }
    {
        testutil::TScopedEnv SemPasta("XDG_RUNTIME_DIR", QString());
        // An empty path means there is no viewer to reach, and sending must take that quietly.
        EXPECT_EQ(DbugIntf::CaminhoVisualizador(), QString());
        EXPECT_NO_THROW(DbugIntf::EnviarDebug(QStringLiteral("ab")));
    }
}

TEST(DbugIntfEnviar, RuntimeFolderOpenToOthersIsNotUsed) {
    const QString Pasta = testutil::TempPath(QStringLiteral("runtime-aberto"));
    // mkpath leaves the folder's mode to the umask, so the mode is set explicitly afterwards.
    ASSERT_TRUE(QDir().mkpath(Pasta));
    ::chmod(QFile::encodeName(Pasta).constData(), 0755);
    testutil::TScopedEnv Ambiente("XDG_RUNTIME_DIR", Pasta);
    TVisualizador Visualizador(Pasta);
    ASSERT_TRUE(Visualizador.Ok());
    // The viewer listens in this folder all along; mode 0755 alone makes the path empty and keeps
    // the message back.
    EXPECT_EQ(DbugIntf::CaminhoVisualizador(), QString());
    DbugIntf::EnviarDebug(QStringLiteral("segredo"));
    EXPECT_FALSE(Visualizador.Receber());

    ::chmod(QFile::encodeName(Pasta).constData(), 0700);
    // The mode is looked at again on a later call: with 0700 the same socket is found and the next
    // message arrives.
    EXPECT_EQ(DbugIntf::CaminhoVisualizador(), Pasta + QStringLiteral("/TfmDebug"));
    DbugIntf::EnviarDebug(QStringLiteral("a"));
    EXPECT_TRUE(Visualizador.Receber());
}

}  // namespace
