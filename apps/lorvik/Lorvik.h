#pragma once
// The main block of Lorvik, the report viewer: starts the units and the application, titles it,
// creates TfrmPreview as the main form and runs the message loop until that form closes; an
// exception that escapes goes to the application's handler. Argument 1 is the .nhz file to open,
// argument 2 "/p" prints it at once. With the single argument "--senha-certificados" it only
// reads the key store's password from standard input (no echo on a terminal) and stores it,
// encrypted, for the signing of PDF files.
//
//   int main(int argc, char** argv) { return LorvikMain(argc, argv); }
//
// Run inside a process that already has its Qt application (tests), the arguments after argv[0]
// become the command line for the run and the previous one is put back afterwards.
#include <QString>

class QTextStream;

// The application's title.
inline const QString LorvikTitulo = QStringLiteral("Tarnex - Visualizador de Relatórios");

// 0 when the loop ended normally, 1 after an exception reached the main block.
int LorvikMain(int argc, char** argv);

// The password mode: Senha stored as the key store's password (an empty one removes it); what
// happened in Saida. 0 when stored, 1 after an error.
int LorvikGravarSenhaCertificados(const QString& Senha, QTextStream& Saida);
