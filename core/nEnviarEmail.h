#pragma once
// Mail handed to the desktop's mail handler: the message is prepared and the user's mail program
// opens with it, to complete and send it. The handler is an outside program (a setting,
// "xdg-email" by default) started with an argument list:
//
//   handler --utf8 [--subject S] [--body B] [--attach F]... [recipient]...
//
// Failures come back as Simple MAPI result codes inside EMapiError. The handler cannot report a
// cancel, so sending never yields code 1.
//
//   nEnviarEmail::EnviarEmail("a@x.com;b@y.com", "Assunto", "Texto", "/tmp/a.pdf", true, true);
#include <QString>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// A Simple MAPI result code as an exception; ErrorCode is the code.
class EMapiError : public Exception {
public:
    EMapiError(const QString& Msg, Cardinal ErrorCode) : Exception(Msg), FErrorCode(ErrorCode) {}
    Cardinal ErrorCode() const noexcept { return FErrorCode; }
    void SetErrorCode(Cardinal Value) noexcept { FErrorCode = Value; }
    const char* ClassName() const noexcept override { return "EMapiError"; }

private:
    Cardinal FErrorCode = 0;
};

namespace nEnviarEmail {

// The Portuguese text of a Simple MAPI result code; empty for 7 and for codes outside 1 to 26.
QString TextoErroMapi(Cardinal ACodigo);

// 0, and 1 when AToleraCancelar, come back unchanged; any other code raises EMapiError
// 'MAPI Error: (<code>) "<TextoErroMapi>"' with ErrorCode set.
Cardinal ChecarErroMapi(Cardinal ACodigo, bool AToleraCancelar);

// Hands the mail to the handler and returns 0. Recipients and attachments are ";"-separated
// (empty entries are skipped). Raises EMapiError 11 for an attachment that is not a file, 14 for a
// recipient that would read as an option, 18 for a text too long for an argument, and 2 when the
// handler cannot be started, fails or crashes. The handler's own window is always shown, so
// AMostrarDialogo changes nothing. Waits for the handler up to the waiting limit; a handler still
// running then is left running.
Cardinal EnviarEmailMapi(const QString& ADestinatarios, const QString& AAssunto, const QString& ACorpo,
                         const QString& AAnexos, bool AMostrarDialogo);

// EnviarEmailMapi, then ChecarErroMapi on its result.
Cardinal EnviarEmail(const QString& ADestinatarios, const QString& AAssunto, const QString& ACorpo,
                     const QString& AAnexos, bool AMostrarDialogo, bool AToleraCancelar);

// ---- Settings (process-wide) -------------------------------------------------------------------
// The handler program: a name looked up in PATH or a path; empty puts "xdg-email" back.
void DefinirProgramaEmail(const QString& APrograma);
QString ProgramaEmail();
// How long sending waits for the handler to end, in milliseconds (30000 by default).
void DefinirLimiteEsperaEmail(int AMilissegundos);
int LimiteEsperaEmail();
// Puts every setting back (tests).
void ReiniciarEmail();

}  // namespace nEnviarEmail
