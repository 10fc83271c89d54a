#include "apps/pemtor/Pemtor.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"

namespace {

// The command line of an in-process run, put back when it ends.
class TParametros {
public:
    TParametros(int argc, char** argv) {
        QStringList Args;
        for (int I = 1; I < argc; ++I)
            Args << QString::fromLocal8Bit(argv[I]);
        for (int I = 1; I <= rtl::ParamCount(); ++I)
            FAnteriores << rtl::ParamStr(I);
        rtl::SetParams(Args);
    }
    ~TParametros() { rtl::SetParams(FAnteriores); }
    TParametros(const TParametros&) = delete;
    TParametros& operator=(const TParametros&) = delete;

private:
    QStringList FAnteriores;
};

}  // namespace

int PemtorMain(int argc, char** argv, const nPemtorInicio::TPassos& Passos) {
    std::unique_ptr<QApplication> Qt;
    std::unique_ptr<TParametros> Parametros;
    if (QCoreApplication::instance() != nullptr) {
        Parametros = std::make_unique<TParametros>(argc, argv);
    } else {
        const bool Tela = rtl::DisplayInEnvironment();
        const QString Inalcancavel = Tela ? rtl::UnreachableDisplay() : QString();
        if (!Tela || !Inalcancavel.isEmpty()) {
            const QString Motivo = Tela ? QStringLiteral("a tela %1 não responde").arg(Inalcancavel)
                                        : QStringLiteral("não há tela (DISPLAY e WAYLAND_DISPLAY vazios)");
            QTextStream(stderr) << QStringLiteral("Pemtor: %1.").arg(Motivo) << Qt::endl;
            return 2;
        }
        Qt = std::make_unique<QApplication>(argc, argv);
    }
    try {
        return nPemtorInicio::Executar(Passos);
    } catch (...) {
        rtl::Application().HandleCurrentException();
        return 1;
    }
}
