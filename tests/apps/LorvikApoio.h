#pragma once
// Shared by Lorvik's tests: the built program run without a display, a small report for any
// printer, and a CUPS queue of a test's own on the test environment's server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "TarnexPaths.h"
#include "apps/demo/RelatorioDemo.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/FilaCups.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwPreview.h"

namespace lorvikteste {

// A built program run with Argumentos and no display at all; Extra adds or replaces variables.
inline testutil::TExecucao RodarProgramaSemTela(const QString& Programa, const QStringList& Argumentos,
                                                const QProcessEnvironment& Extra = {}) {
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* Nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TARNEX_INTERACAO"})
        Ambiente.remove(QString::fromLatin1(Nome));
    Ambiente.insert(Extra);
    return testutil::ExecutarPrograma(Programa, Argumentos, Ambiente);
}

// Lorvik run so.
inline testutil::TExecucao RodarSemTela(const QStringList& Argumentos,
                                        const QProcessEnvironment& Extra = {}) {
    return RodarProgramaSemTela(QStringLiteral(LORVIK_PROGRAMA), Argumentos, Extra);
}

// Displays no X server answers on here (a local socket one and a TCP one), each with Qt's
// platform left to its default and named "xcb".
struct TTelaInalcancavel {
    const char* Tela;
    const char* Plataforma;
};
inline constexpr TTelaInalcancavel TelasInalcancaveis[] = {
    {":99", ""}, {":99", "xcb"}, {"127.0.0.1:93", ""}, {"127.0.0.1:93", "xcb"}};

inline QProcessEnvironment AmbienteDaTela(const TTelaInalcancavel& Caso) {
    QProcessEnvironment Ambiente;
    Ambiente.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(Caso.Tela));
    if (*Caso.Plataforma != '\0')
        Ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(Caso.Plataforma));
    return Ambiente;
}

// scripts/demo-report run on this build into Saida (it also writes Pemtor's demo installation in
// "pemtor" beside it): its exit code, standard output and error.
inline testutil::TExecucao RodarScriptDemo(const QString& Saida) {
    QProcess Script;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("TARNEX_BUILD_DIR"), QStringLiteral(TARNEX_DEMO_BUILD_DIR));
    Script.setProcessEnvironment(Ambiente);
    Script.start(QStringLiteral(TARNEX_DEMO_SCRIPT), {Saida});
    testutil::TExecucao Execucao;
    if (Script.waitForFinished(600000) && Script.exitStatus() == QProcess::NormalExit)
        Execucao.Codigo = Script.exitCode();
    Execucao.Saida = QString::fromLocal8Bit(Script.readAllStandardOutput());
    Execucao.Erros = QString::fromLocal8Bit(Script.readAllStandardError());
    return Execucao;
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

// The queue of tests/support/FilaCups.h named "TarnexLorvik<pid>", with the check of the report
// of two pages.
class TFilaCups : public testutil::TFilaCups {
public:
    TFilaCups() : testutil::TFilaCups(QStringLiteral("TarnexLorvik"), QStringLiteral(".prn")) {}

    // The device's file once it holds both pages of GravarRelatorioDeDuasFolhas (waits 30 s).
    bool RecebeuAsDuasFolhas() const {
        if (!Recebeu()) {
            ADD_FAILURE() << "nothing reached " << Saida.toStdString();
            return false;
        }
        const QByteArray Bytes = testutil::ReadAll(Saida);
        EXPECT_TRUE(Bytes.contains("Folha 1 do relat")) << Bytes.toStdString();
        EXPECT_TRUE(Bytes.contains("Folha 2 do relat")) << Bytes.toStdString();
        return Bytes.contains("Folha 1 do relat") && Bytes.contains("Folha 2 do relat");
    }
};

}  // namespace lorvikteste
