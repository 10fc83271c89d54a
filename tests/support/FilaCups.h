#pragma once
// A raw queue of one test alone on the test environment's CUPS server (scripts/test-env), whose
// device (tarnexfile) writes each job whole into a file of its own; the queue is removed and the
// process's CUPS server put back at the end. Tests fail, never skip, without the environment.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "tests/support/TestUtil.h"

namespace testutil {

class TFilaCups {
public:
    // The queue "<Prefixo><pid>"; its device's file ends in Extensao.
    TFilaCups(const QString& Prefixo, const QString& Extensao) {
        const QByteArray Servidor = qgetenv("TARNEX_TEST_CUPS_SERVER");
        const QByteArray SaidaComum = qgetenv("TARNEX_TEST_CUPS_OUTPUT");
        if (Servidor.isEmpty() || SaidaComum.isEmpty()) {
            ADD_FAILURE()
                << "TARNEX_TEST_CUPS_SERVER is not set: run the tests through scripts/test, or start "
                   "scripts/test-env and load its variables with eval \"$(scripts/test-env env)\"";
            return;
        }
        cupsSetServer(Servidor.constData());
        Nome = Prefixo + QString::number(::getpid());
        // The folder of the environment's queue is the one the jobs' user may write.
        Saida = QFileInfo(QString::fromLocal8Bit(SaidaComum)).absolutePath() + u'/' + Nome + Extensao;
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

    // Whether the device's file came within Ms (the device writes it when the job is done).
    bool Recebeu(int Ms = 30000) const {
        return Aguardar([this] { return QFileInfo::exists(Saida); }, Ms);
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

}  // namespace testutil
