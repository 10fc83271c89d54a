/*
 * Runs the report viewer in the mode its command line asks for: help, storing a password, a
 * window, or printing with no window. LorvikMain decides from the arguments, from whether a Qt
 * application already exists and from whether the display answers, and only then creates a
 * QApplication, since the platform must be settled before that. The windowed path runs the message
 * loop around a main form, while the printing path drives a preview object directly. Help and the
 * password mode return before either starts. Each path returns the exit code, and an exception
 * that leaves one of the two report paths goes to the application's handler and gives 1.
 */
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
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "ui/nInicioPrograma.h"
#include "viewer/nAssinadorPDF_U.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwPrnDlg.h"

namespace {

// Only compares addresses with the screen's list of forms and never follows Form, so it may be
// asked about a form that has already been freed.
bool Vivo(const TCustomForm* Form) {
    for (int I = 0; I < rtl::Screen().FormCount(); ++I) {
        if (rtl::Screen().Forms(I) == Form)
            return true;
    }
    return false;
}

int Executar() {
    // Declared first and so destroyed last: the start-up object outlives the form and the message
    // loop.
    const nInicioPrograma::TnInicioPrograma Inicio;
    TApplication& Application = rtl::Application();
    // The application object is shared by the whole process, and an earlier run in it may have
    // left the flag set.
    Application.ResetTerminated();
    Application.SetTitle(LorvikTitulo);
    // The form has no owner, so this function must delete it: here when AfterConstruction throws,
    // otherwise after the loop.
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

// Without a display: the report opened and printed on the current printer (text mode exactly on a
// text printer, as the print dialog decides with no escape set), no window; 0 once printed.
int ImprimirSemTela(const QString& Arquivo) {
    const nInicioPrograma::TnInicioPrograma Inicio;
    rtl::Application().SetTitle(LorvikTitulo);
    TnrwPreview Preview(nullptr);
    // Stays false unless PrintReport says otherwise, so a report that does not open, or an
    // exception that cuts the steps short, ends in exit code 1.
    bool Impresso = false;
    rtl::Application().SafeCall([&] {
        if (!Preview.OpenReport(Arquivo, QString()))
            return;
        Preview.PrintDialog().AtualizarComboBox();
        Preview.DecidePrintIsChar();
        Impresso = Preview.PrintReport(false, 0, 0);
    });
    return Impresso ? 0 : 1;
}

// An argument that was not given reads as an empty string, so callers can compare without checking
// argc.
QString Argumento(int argc, char** argv, int Indice) {
    return Indice < argc ? QString::fromLocal8Bit(argv[Indice]) : QString();
}

// Terminal echo off while it lives (nothing when standard input is no terminal).
class TSemEco {
public:
    // FDesligado becomes true only when input is a terminal, its settings were read and the change
    // was accepted; only then does the destructor have something to restore. TCSAFLUSH also drops
    // input typed before the echo went off.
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
    // A copy would turn the echo back on when it was destroyed, while the original was still in
    // use.
    TSemEco(const TSemEco&) = delete;
    TSemEco& operator=(const TSemEco&) = delete;
    bool Terminal() const { return FDesligado; }

private:
    termios FAntes{};
    bool FDesligado = false;
};

int SenhaDoTerminal(int argc, char** argv) {
    // A core application is enough here, so this mode works without a display.
    QCoreApplication App(argc, argv);
    const nUtil::TnUnidadeUtil Unidade;
    QTextStream Saida(stdout);
    QTextStream Entrada(stdin);
    QString Senha;
    {
        // The inner block ends the object's life, and so restores the echo, before the result is
        // printed.
        const TSemEco SemEco;
        if (SemEco.Terminal())
            Saida << QStringLiteral("Senha dos certificados: ") << Qt::flush;
        Senha = Entrada.readLine();
        // The user's Enter was not echoed, so the line is ended here. With piped input neither the
        // prompt nor this line break is written.
        if (SemEco.Terminal())
            Saida << Qt::endl;
    }
    return LorvikGravarSenhaCertificados(Senha, Saida);
}

}  // namespace

// An empty Senha is reported as a removal, not as an error. The message is written only after
// GravarSenha has returned without throwing.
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

QString LorvikUso() {
    return QStringLiteral(
        "Uso: Lorvik [arquivo.nhz [/p]]\n"
        "     Lorvik --senha-certificados\n"
        "\n"
        "  arquivo.nhz            o relatório a abrir\n"
        "  /p                     imprime o relatório logo ao abrir; sem tela, imprime na impressora\n"
        "                         atual, sem janela, e termina\n"
        "  --senha-certificados   lê da entrada padrão a senha dos certificados que assinam os PDF\n"
        "                         e a grava cifrada\n"
        "  -h, --help             mostra esta ajuda\n");
}

int LorvikMain(int argc, char** argv) {
    const QString Primeiro = Argumento(argc, argv, 1);
    if (Primeiro == u"--help" || Primeiro == u"-h") {
        QTextStream(stdout) << LorvikUso() << Qt::flush;
        return 0;
    }
    const bool Embutido = QCoreApplication::instance() != nullptr;
    // Needs exactly one argument. It is skipped inside a process that has a Qt application,
    // because SenhaDoTerminal creates its own and Qt allows only one at a time.
    if (argc == 2 && Primeiro == u"--senha-certificados" && !Embutido)
        return SenhaDoTerminal(argc, argv);
    // Both are declared outside the try block, so the Qt application and the replaced command line
    // still exist when the handler at the end runs.
    std::unique_ptr<QApplication> Qt;
    std::unique_ptr<rtl::TParamsGuard> Parametros;
    bool SemTela = false;
    if (Embutido) {
        Parametros = std::make_unique<rtl::TParamsGuard>(argc, argv);
    } else {
        const bool Tela = rtl::DisplayInEnvironment();
        // Asked only when the environment names a display; an empty answer means that it can be
        // reached. Without any display Inalcancavel is empty as well, hence the separate test of
        // Tela below.
        const QString Inalcancavel = Tela ? rtl::UnreachableDisplay() : QString();
        if (!Tela || !Inalcancavel.isEmpty()) {
            // Qt would abort without a display, or with one it cannot reach: only printing can
            // go on, on the offscreen platform.
            if (Primeiro.isEmpty() || !rtl::SameText(Argumento(argc, argv, 2), QStringLiteral("/p"))) {
                const QString Motivo = Tela ? QStringLiteral("a tela %1 não responde").arg(Inalcancavel)
                                            : QStringLiteral("não há tela (DISPLAY e WAYLAND_DISPLAY vazios)");
                QTextStream(stderr) << QStringLiteral("Lorvik: %1; sem tela só imprime: Lorvik arquivo.nhz /p")
                                           .arg(Motivo)
                                    << Qt::endl;
                return 2;
            }
            // Overrides any value already set, and must precede the QApplication below.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            SemTela = true;
        }
        Qt = std::make_unique<QApplication>(argc, argv);
    }
    try {
        return SemTela ? ImprimirSemTela(Primeiro) : Executar();
    } catch (...) {
        rtl::Application().HandleCurrentException();
        return 1;
    }
}
