/*
 * Turns a mail into an argument list for an outside program, runs that program and reports
 * failures as EMapiError. EnviarEmailMapi checks recipients, attachments and argument sizes before
 * it starts anything, so bad input opens no mail window. Failures leave through Levantar, which
 * takes its text from TextoErroMapi. The program name and the waiting limit are shared by the
 * whole process; they are reached through functions that hold ConfigLock only while reading or
 * writing them.
 */
#include "core/nEnviarEmail.h"

#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <mutex>

#include "core/nUtilMini/Textos.h"

namespace nEnviarEmail {

namespace {

// These numbers also select the message: each is a position, counted from 1, in the table of
// TextoErroMapi.
constexpr Cardinal MapiFalhaGeral = 2;
constexpr Cardinal MapiAnexoNaoEncontrado = 11;
constexpr Cardinal MapiRecipienteDesconhecido = 14;
constexpr Cardinal MapiTextoMuitoGrande = 18;

// Linux refuses a single argument of 32 pages or more (MAX_ARG_STRLEN), its NUL included.
constexpr qsizetype TamanhoMaximoArgumento = 32 * 4096 - 1;
constexpr int LimiteEsperaPadrao = 30000;

// Guards the two settings below. It is not recursive, so a function holding it must not call
// another that takes it.
std::mutex ConfigLock;
QString ProgramaDefinido;
int LimiteEspera = LimiteEsperaPadrao;

QString ProgramaPadrao() {
    return QStringLiteral("xdg-email");
}

// Does not return, which lets ChecarErroMapi end with a call to it and no return value.
[[noreturn]] void Levantar(Cardinal ACodigo) {
    throw EMapiError(QStringLiteral("MAPI Error: (%1) \"%2\"").arg(ACodigo).arg(TextoErroMapi(ACodigo)),
                     ACodigo);
}

QStringList Entradas(const QString& ATexto) {
    QStringList Result;
    for (const QString& Entrada : nUtilMini::StrToStrArray(ATexto, QStringLiteral(";")))
        if (!Entrada.isEmpty())
            Result << Entrada;
    return Result;
}

// An empty value drops the option as well, instead of passing an empty argument.
void Adicionar(QStringList& AArgumentos, const QString& AOpcao, const QString& AValor) {
    if (AValor.isEmpty())
        return;
    AArgumentos << AOpcao << AValor;
}

}  // namespace

QString TextoErroMapi(Cardinal ACodigo) {
    // The position is the code minus 1; the empty text for 7 keeps the later ones in place.
    static const char* const Textos[] = {
        "Usuário aborta",
        "Falha geral de MAPI",
        "MAPI login falhou",
        "Disco cheio",
        "Memória insuficiente",
        "Acesso negado",
        "",
        "Muitos sessões",
        "Foram especificados muitos arquivos",
        "Foram especificados muitos recipientes",
        "Um anexo especificado não foi encontrado",
        "Abertura do anexo falhou",
        "Gravação do anexo falhou",
        "Recipiente desconhecido",
        "Tipo de recipiente ruim",
        "Nenhuma mensagem",
        "Mensagem inválida",
        "Texto muito grande",
        "Sessão inválida",
        "Tipo não suportado",
        "Um recipiente foi especificado em duplicidade",
        "Mensagem em uso",
        "Rede falhou",
        "Campo editado inválido",
        "Recipientes inválidos",
        "Não supordado",
    };
    constexpr Cardinal Quantidade = sizeof(Textos) / sizeof(Textos[0]);
    // The test for 0 comes first because ACodigo is unsigned and 0 - 1 would wrap to a huge index.
    if (ACodigo < 1 || ACodigo > Quantidade)
        return QString();
    return QString::fromUtf8(Textos[ACodigo - 1]);
}

Cardinal ChecarErroMapi(Cardinal ACodigo, bool AToleraCancelar) {
    if (ACodigo == 0 || (ACodigo == 1 && AToleraCancelar))
        return ACodigo;
    Levantar(ACodigo);
}

Cardinal EnviarEmailMapi(const QString& ADestinatarios, const QString& AAssunto, const QString& ACorpo,
                         const QString& AAnexos, bool AMostrarDialogo) {
    (void)AMostrarDialogo;
    const QStringList Destinatarios = Entradas(ADestinatarios);
    // Recipients go last as bare arguments, where a leading "-" would be taken for an option.
    for (const QString& Destinatario : Destinatarios)
        if (Destinatario.startsWith(u'-'))
            Levantar(MapiRecipienteDesconhecido);

    QStringList Argumentos{QStringLiteral("--utf8")};
    Adicionar(Argumentos, QStringLiteral("--subject"), AAssunto);
    Adicionar(Argumentos, QStringLiteral("--body"), ACorpo);
    for (const QString& Anexo : Entradas(AAnexos)) {
        const QFileInfo Info(Anexo);
        if (!Info.isFile())
            Levantar(MapiAnexoNaoEncontrado);
        // The absolute path does not depend on the handler's working folder, and its leading "/"
        // keeps a file named "-x" from looking like an option.
        Argumentos << QStringLiteral("--attach") << Info.absoluteFilePath();
    }
    Argumentos << Destinatarios;
    // The limit is in bytes, 131071 of them, so the UTF-8 form is measured: "ç" counts as 2.
    for (const QString& Argumento : Argumentos)
        if (Argumento.toUtf8().size() > TamanhoMaximoArgumento)
            Levantar(MapiTextoMuitoGrande);

    // On the heap: a handler still running at the limit keeps its QProcess, whose destruction
    // would kill it, until it ends.
    auto* Processo = new QProcess;
    // With the null device on all three streams the handler cannot wait for input or block on
    // output that nobody reads.
    Processo->setStandardInputFile(QProcess::nullDevice());
    Processo->setStandardOutputFile(QProcess::nullDevice());
    Processo->setStandardErrorFile(QProcess::nullDevice());
    Processo->start(ProgramaEmail(), Argumentos);
    if (!Processo->waitForStarted()) {
        // Levantar throws, so the object must be freed before it.
        delete Processo;
        Levantar(MapiFalhaGeral);
    }
    // Running out of time counts as handed over: the result is 0, and the object frees itself when
    // the handler ends.
    if (!Processo->waitForFinished(LimiteEsperaEmail())) {
        QObject::connect(Processo, &QProcess::finished, Processo, &QObject::deleteLater);
        return 0;
    }
    // Both values are read before the delete below destroys their source.
    const bool Falhou = Processo->exitStatus() != QProcess::NormalExit || Processo->exitCode() != 0;
    delete Processo;
    if (Falhou)
        Levantar(MapiFalhaGeral);
    return 0;
}

Cardinal EnviarEmail(const QString& ADestinatarios, const QString& AAssunto, const QString& ACorpo,
                     const QString& AAnexos, bool AMostrarDialogo, bool AToleraCancelar) {
    return ChecarErroMapi(EnviarEmailMapi(ADestinatarios, AAssunto, ACorpo, AAnexos, AMostrarDialogo),
                          AToleraCancelar);
}

void DefinirProgramaEmail(const QString& APrograma) {
    std::lock_guard Guard(ConfigLock);
    ProgramaDefinido = APrograma;
}

QString ProgramaEmail() {
    std::lock_guard Guard(ConfigLock);
    return ProgramaDefinido.isEmpty() ? ProgramaPadrao() : ProgramaDefinido;
}

void DefinirLimiteEsperaEmail(int AMilissegundos) {
    std::lock_guard Guard(ConfigLock);
    // A negative limit becomes 0, because QProcess takes -1 as waiting without end.
    LimiteEspera = AMilissegundos < 0 ? 0 : AMilissegundos;
}

int LimiteEsperaEmail() {
    std::lock_guard Guard(ConfigLock);
    return LimiteEspera;
}

void ReiniciarEmail() {
    std::lock_guard Guard(ConfigLock);
    ProgramaDefinido.clear();
    LimiteEspera = LimiteEsperaPadrao;
}

}  // namespace nEnviarEmail
