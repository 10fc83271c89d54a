// Writes the viewer's demo report: lorvik-demo-report [file] (default "demo.nhz").
#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "apps/demo/RelatorioDemo.h"

int main(int argc, char** argv) {
    // No window is shown: the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QStringList Args = QCoreApplication::arguments();
    const QString Arquivo =
        QFileInfo(Args.size() > 1 ? Args[1] : QStringLiteral("demo.nhz")).absoluteFilePath();
    const QString Erro = lorvikdemo::GravarRelatorioDemo(Arquivo);
    if (!Erro.isEmpty()) {
        std::fprintf(stderr, "lorvik-demo-report: %s\n", Erro.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", Arquivo.toLocal8Bit().constData());
    return 0;
}
