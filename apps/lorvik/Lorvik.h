#pragma once
// The main block of Lorvik, the report viewer: the program's start-up (ui/nInicioPrograma.h:
// units, fonts, message dialogs and the interaction service), the application's title,
// TfrmPreview as the main form and the message loop until that form closes; an exception that
// escapes goes to the application's handler. Argument 1 is the .nhz file to open, argument 2 "/p"
// prints it at once. "--help" or "-h" as argument 1 prints the usage (LorvikUso) and exits 0.
// With the single argument "--senha-certificados" it only reads the key store's password from
// standard input (no echo on a terminal) and stores it, encrypted, for the signing of PDF files.
// Without a display (rtl::DisplayInEnvironment) it says so in one line on standard error and
// exits 2, unless asked to print: then it opens and prints the report on the offscreen platform
// without a dialog or window (messages go to the headless log) and exits 0 once printed, else 1.
//
//   int main(int argc, char** argv) { return LorvikMain(argc, argv); }
//
// Run inside a process that already has its Qt application (tests), the arguments after argv[0]
// become the command line for the run and the previous one is put back afterwards; the display
// is not looked at.
#include <QString>

class QTextStream;

// The application's title.
inline const QString LorvikTitulo = QStringLiteral("Tarnex - Visualizador de Relatórios");

// 0 when the loop ended normally, 1 after an exception reached the main block, 2 without a
// display with nothing to print.
int LorvikMain(int argc, char** argv);

// The text of "--help".
QString LorvikUso();

// The password mode: Senha stored as the key store's password (an empty one removes it); what
// happened in Saida. 0 when stored, 1 after an error.
int LorvikGravarSenhaCertificados(const QString& Senha, QTextStream& Saida);
