#include "apps/lorvik/Lorvik.h"

#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QStringList>
#include <QTextStream>
#include <exception>
#include <memory>

#include "apps/lorvik/frmPreview.h"
#include "core/nUtil/Inicializacao.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "viewer/nAssinadorPDF_U.h"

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

// Terminal echo off while it lives (nothing when standard input is no terminal).
class TSemEco {
public:
    TSemEco() {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &FAntes) == 0) {
            termios Novo = FAntes;
            Novo.c_lflag &= ~tcflag_t(ECHO);
            FDesligado = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &Novo) == 0;
        }
    }
    ~TSemEco() {
        if (FDesligado)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &FAntes);
    }
    TSemEco(const TSemEco&) = delete;
    TSemEco& operator=(const TSemEco&) = delete;
    bool Terminal() const { return FDesligado; }

private:
    termios FAntes{};
    bool FDesligado = false;
};

int SenhaDoTerminal(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const nUtil::TnUnidadeUtil Unidade;
    QTextStream Saida(stdout);
    QTextStream Entrada(stdin);
    QString Senha;
    {
        const TSemEco SemEco;
        if (SemEco.Terminal())
            Saida << QStringLiteral("Senha dos certificados: ") << Qt::flush;
        Senha = Entrada.readLine();
        if (SemEco.Terminal())
            Saida << Qt::endl;
    }
    return LorvikGravarSenhaCertificados(Senha, Saida);
}

}  // namespace

int LorvikGravarSenhaCertificados(const QString& Senha, QTextStream& Saida) {
    try {
        TnAssinadorPDF::GravarSenha(Senha);
    } catch (const std::exception& E) {
        Saida << QStringLiteral("Não foi possível gravar a senha dos certificados: ")
              << rtl::ExceptionMessage(E) << Qt::endl;
        return 1;
    }
    Saida << (Senha.isEmpty() ? QStringLiteral("Senha dos certificados removida.")
                              : QStringLiteral("Senha dos certificados gravada."))
          << Qt::endl;
    return 0;
}

int LorvikMain(int argc, char** argv) {
    if (argc == 2 && QByteArray(argv[1]) == "--senha-certificados" && QCoreApplication::instance() == nullptr)
        return SenhaDoTerminal(argc, argv);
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
