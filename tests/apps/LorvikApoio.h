#pragma once
// Shared by Lorvik's tests: the built program run without a display, a small report for any
// printer, and a CUPS queue of a test's own on the test environment's server.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "TarnexPaths.h"
#include "apps/demo/RelatorioDemo.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwPreview.h"

namespace lorvikteste {

// The built program run with Argumentos and no display at all; Extra adds or replaces variables.
inline testutil::TExecucao RodarSemTela(const QStringList& Argumentos,
                                        const QProcessEnvironment& Extra = {}) {
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* Nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TARNEX_INTERACAO"})
        Ambiente.remove(QString::fromLatin1(Nome));
    Ambiente.insert(Extra);
    return testutil::ExecutarPrograma(QStringLiteral(LORVIK_PROGRAMA), Argumentos, Ambiente);
}

// The demo report written as Nome into the run's temporary folder; its path.
inline QString GravarDemo(const QString& Nome) {
    const QString Arquivo = testutil::TempPath(Nome);
    const QString Erro = lorvikdemo::GravarRelatorioDemo(Arquivo);
    EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    return Arquivo;
}

// A report for any kind of printer: two pages, "Folha 1 do relatório" and "Folha 2 do relatório".
inline void GravarRelatorioDeDuasFolhas(const QString& Arquivo) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    for (int Pagina = 1; Pagina <= 2; ++Pagina) {
        W.StartPage();
        W.Font(QStringLiteral("Courier New"), 10);
        W.Label(QStringLiteral("Folha %1 do relatório").arg(Pagina), 40, 32, 600, 48);
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish());
    ASSERT_TRUE(P.Preview().ExportReport(Arquivo, QString(), true));
}

// A raw queue of this test alone on the test environment's CUPS server, whose device writes the
// jobs into a file of its own; removed at the end.
class TFilaCups {
public:
    TFilaCups() {
        const QByteArray Servidor = qgetenv("TARNEX_TEST_CUPS_SERVER");
        const QByteArray SaidaComum = qgetenv("TARNEX_TEST_CUPS_OUTPUT");
        if (Servidor.isEmpty() || SaidaComum.isEmpty()) {
            ADD_FAILURE()
                << "TARNEX_TEST_CUPS_SERVER is not set: run the tests through scripts/test, or start "
                   "scripts/test-env and load its variables with eval \"$(scripts/test-env env)\"";
            return;
        }
        cupsSetServer(Servidor.constData());
        Nome = QStringLiteral("TarnexLorvik%1").arg(::getpid());
        // The folder of the environment's queue is the one the jobs' user may write.
        Saida = QFileInfo(QString::fromLocal8Bit(SaidaComum)).absolutePath() + u'/' + Nome +
                QStringLiteral(".prn");
        QFile::remove(Saida);
        ipp_t* Pedido = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        Endereco(Pedido);
        const QByteArray Dispositivo = "tarnexfile://" + QFile::encodeName(Saida);
        ippAddString(Pedido, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, Dispositivo.constData());
        ippAddBoolean(Pedido, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddBoolean(Pedido, IPP_TAG_PRINTER, "printer-is-shared", 0);
        ippAddInteger(Pedido, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, Pedido, "/admin/"));
        Criada = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
        EXPECT_TRUE(Criada) << "queue not created: " << cupsLastErrorString();
    }
    ~TFilaCups() {
        if (Criada) {
            ipp_t* Pedido = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
            Endereco(Pedido);
            ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, Pedido, "/admin/"));
        }
        QFile::remove(Saida);
        cupsSetServer(nullptr);
    }
    TFilaCups(const TFilaCups&) = delete;
    TFilaCups& operator=(const TFilaCups&) = delete;

    // The device's file once it holds both pages of GravarRelatorioDeDuasFolhas (waits 30 s).
    bool RecebeuAsDuasFolhas() const {
        if (!testutil::Aguardar([this] { return QFileInfo::exists(Saida); }, 30000)) {
            ADD_FAILURE() << "nothing reached " << Saida.toStdString();
            return false;
        }
        const QByteArray Bytes = testutil::ReadAll(Saida);
        EXPECT_TRUE(Bytes.contains("Folha 1 do relat")) << Bytes.toStdString();
        EXPECT_TRUE(Bytes.contains("Folha 2 do relat")) << Bytes.toStdString();
        return Bytes.contains("Folha 1 do relat") && Bytes.contains("Folha 2 do relat");
    }

    QString Nome;
    QString Saida;
    bool Criada = false;

private:
    void Endereco(ipp_t* Pedido) const {
        char Uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, Uri, sizeof Uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         Nome.toUtf8().constData());
        ippAddString(Pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri);
        ippAddString(Pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    }
};

}  // namespace lorvikteste
