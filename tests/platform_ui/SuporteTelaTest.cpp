// The support report's screenshot and its window descriptions on the desktop service, under the
// offscreen platform.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "TarnexPaths.h"
#include "core/nEnviarEmail.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"

namespace {

// A frameless window over the whole screen, in one colour.
class TTelaColorida {
public:
    TTelaColorida() {
        FJanela.setWindowFlags(Qt::FramelessWindowHint);
        FJanela.setAutoFillBackground(true);
        FJanela.setGeometry(QGuiApplication::primaryScreen()->geometry());
        FJanela.show();
        QDeadlineTimer Prazo(10000);
        while (!(FJanela.windowHandle() != nullptr && FJanela.windowHandle()->isExposed()) &&
               !Prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void Pintar(const QColor& Cor) {
        QPalette Paleta = FJanela.palette();
        Paleta.setColor(QPalette::Window, Cor);
        FJanela.setPalette(Paleta);
        FJanela.repaint();
        QCoreApplication::processEvents();
    }

private:
    QWidget FJanela;
};

class SuporteTelaTest : public ::testing::Test {
protected:
    void TearDown() override { rtl::SetClock({}); }
    // The clock at 2026-12-21 10:30:15 and Ms milliseconds.
    static void Relogio(int Ms) {
        const QDateTime Momento(QDate(2026, 12, 21), QTime(10, 30, 15, Ms));
        rtl::SetClock([Momento] { return Momento; });
    }
    static QImage Ler(const QString& Arquivo) {
        QImage Imagem;
        EXPECT_TRUE(Imagem.load(Arquivo, "JPEG")) << Arquivo.toStdString();
        return Imagem;
    }
    // Near Cor in the middle of the image (JPEG is lossy).
    static bool Perto(const QImage& Imagem, const QColor& Cor) {
        const QColor Meio = Imagem.pixelColor(Imagem.width() / 2, Imagem.height() / 2);
        return std::abs(Meio.red() - Cor.red()) < 24 && std::abs(Meio.green() - Cor.green()) < 24 &&
               std::abs(Meio.blue() - Cor.blue()) < 24;
    }

    rtl::TInteractionGuard FGuarda{rtl::DesktopInteraction()};
};

TEST_F(SuporteTelaTest, DesktopServiceGivesTheScreenAsJpeg) {
    TTelaColorida Tela;
    Tela.Pintar(Qt::red);
    const QSize Tamanho = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(rtl::DesktopInteraction().ScreenSize(), Tamanho);
    const QByteArray Jpeg = rtl::DesktopInteraction().ScreenImageJpeg(80);
    ASSERT_TRUE(Jpeg.startsWith("\xFF\xD8\xFF"));
    const QImage Imagem = QImage::fromData(Jpeg, "JPEG");
    EXPECT_EQ(Imagem.size(), Tamanho);
    EXPECT_TRUE(Perto(Imagem, Qt::red));

    // Without a screen service: nothing.
    THeadlessInteraction Headless;
    EXPECT_EQ(Headless.ScreenSize(), QSize(0, 0));
    EXPECT_TRUE(Headless.ScreenImageJpeg(80).isEmpty());
}

TEST_F(SuporteTelaTest, ScreenshotTwiceInOneSecondReplacesTheFile) {
    TTelaColorida Tela;
    Tela.Pintar(Qt::red);
    Relogio(100);
    const QString Primeiro = nUtilArquivo::GerarImagemTela();
    EXPECT_EQ(Primeiro, nUtilArquivoMini::PegarDirTempWindows() + "ImagemTela_26_12_21_10_30_15.jpg");
    const QImage Vermelha = Ler(Primeiro);
    EXPECT_EQ(Vermelha.size(), QGuiApplication::primaryScreen()->size());
    EXPECT_TRUE(Perto(Vermelha, Qt::red));

    Tela.Pintar(Qt::blue);
    Relogio(900);
    EXPECT_EQ(nUtilArquivo::GerarImagemTela(), Primeiro);
    EXPECT_TRUE(Perto(Ler(Primeiro), Qt::blue));
    QFile::remove(Primeiro);
}

TEST_F(SuporteTelaTest, ScreenshotOverAPlantedLinkReplacesTheLink) {
    TTelaColorida Tela;
    Relogio(0);
    const QString Alvo = testutil::TempPath("alvo.txt");
    testutil::WriteAll(Alvo, "intacto");
    const QString Nome = nUtilArquivoMini::PegarDirTempWindows() + "ImagemTela_26_12_21_10_30_15.jpg";
    QFile::remove(Nome);
    ASSERT_TRUE(QFile::link(Alvo, Nome));
    EXPECT_EQ(nUtilArquivo::GerarImagemTela(), Nome);
    EXPECT_FALSE(QFileInfo(Nome).isSymLink());
    EXPECT_EQ(testutil::ReadAll(Alvo), "intacto");
    QFile::remove(Nome);
}

TEST_F(SuporteTelaTest, ReportOfARealFormAndControl) {
    nUtil::DefinirArquivoPrograma(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + "Lorvik");
    nEnviarEmail::DefinirProgramaEmail(TARNEX_TEST_HELPERS_DIR "/tarnex_mail_registrar");
    const QString Registro = testutil::TempPath("suporte-tela-registro.txt");
    const testutil::TScopedEnv Env("TARNEX_MAIL_REGISTRO", Registro);
    TForm Form;
    Form.SetName("frmConsulta");
    Form.SetCaption("Consulta de notas");
    auto* Edit = new TEdit(&Form);
    Edit->SetName("edtNumero");
    Edit->SetParent(&Form);

    nUtilArquivo::EnviarEmailSuporte(&Form, Edit, "", "", "", "");
    const QStringList Argumentos = QString::fromUtf8(testutil::ReadAll(Registro)).split(u'\n');
    const qsizetype Assunto = Argumentos.indexOf("--subject");
    ASSERT_GE(Assunto, 0);
    EXPECT_EQ(Argumentos.value(Assunto + 1), "Msg:Lorvik Consulta de notas");
    const QString Corpo = rtl::DesktopInteraction().ClipboardText();
    EXPECT_TRUE(
        Corpo.contains("\r\n\r\nJanela ativa:\r\n--Nome: frmConsulta\r\n--Classe: TForm\r\n"
                       "--Legenda: Consulta de notas\r\n\r\n"
                       "Controle ativo:\r\n--Nome: edtNumero\r\n--Classe: TEdit\r\n\r\n"))
        << Corpo.toStdString();
    EXPECT_TRUE(Corpo.contains(
        "\r\n--Resolução: " + QString::number(QGuiApplication::primaryScreen()->size().width()) + " x " +
        QString::number(QGuiApplication::primaryScreen()->size().height()) + "\r\n"));

    nEnviarEmail::ReiniciarEmail();
    nUtil::ReiniciarProduto();
}

}  // namespace
