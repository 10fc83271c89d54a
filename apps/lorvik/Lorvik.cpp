#include "apps/lorvik/Lorvik.h"

#include <QApplication>
#include <QStringList>
#include <memory>

#include "apps/lorvik/frmPreview.h"
#include "core/nUtil/Inicializacao.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"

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

bool Vivo(const TCustomForm* Form) {
    for (int I = 0; I < rtl::Screen().FormCount(); ++I) {
        if (rtl::Screen().Forms(I) == Form)
            return true;
    }
    return false;
}

int Executar() {
    const nUtil::TnUnidadeUtil Unidade;
    TApplication& Application = rtl::Application();
    Application.ResetTerminated();
    Application.SetTitle(LorvikTitulo);
    auto* Form = new TfrmPreview(nullptr);
    try {
        Form->AfterConstruction();
    } catch (...) {
        delete Form;
        throw;
    }
    Application.SetMainForm(Form);
    Application.Run();
    // Freed here unless something released it during the loop.
    if (Vivo(Form))
        delete Form;
    return 0;
}

}  // namespace

int LorvikMain(int argc, char** argv) {
    std::unique_ptr<QApplication> Qt;
    std::unique_ptr<TParametros> Parametros;
    if (QCoreApplication::instance() == nullptr)
        Qt = std::make_unique<QApplication>(argc, argv);
    else
        Parametros = std::make_unique<TParametros>(argc, argv);
    try {
        return Executar();
    } catch (...) {
        rtl::Application().HandleCurrentException();
        return 1;
    }
}
