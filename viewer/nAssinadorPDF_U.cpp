/*
 * Signs a PDF by running an outside program once per certificate and putting each result over the
 * original. Assinar drives the work: for each certificate, AssinarCom clears old output, builds
 * the arguments, runs the program through Executar, lets VerificarErros judge the outcome and then
 * renames. Failures travel as exceptions up to Assinar, which turns them into a stored message, a
 * dialog and a False result. The settings are read on first use and kept in FConfiguracao until
 * the next Assinar, and the log text gathers in FLogAssinatura until it is written at the end.
 */
#include "viewer/nAssinadorPDF_U.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilCripto.h"
#include "core/nUtilLogar.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "ui/nMessageDlg_U.h"

namespace {

const QString SECAO = QStringLiteral("Assinatura");
constexpr Integer TEMPO_LIMITE_PADRAO = 120;
constexpr Int64 LIMITE_SAIDA_PADRAO = 1048576;
const char* const VARIAVEL_SENHA = "TARNEX_ASSINADOR_SENHA";

// Must stay above the messages built from it: objects in one source file are initialised in order
// of definition, so a later position would leave them without this prefix.
const QString MSG_INICIO = QStringLiteral("Não foi possível assinar o arquivo. ");
const QString MSG_APLICATIVO =
    MSG_INICIO +
    QStringLiteral("Aplicativo de assinatura não encontrado, verifique a instalação do sistema.");
const QString MSG_CERTIFICADO = MSG_INICIO + QStringLiteral("Certificado não localizado, verifique o mesmo.");
const QString MSG_ARQUIVO =
    MSG_INICIO + QStringLiteral("Arquivo a ser assinado não foi localizado ou não pode ser acessado.");

// The known texts of the signer's output, checked in this order. A program given as a wrapper
// around a Java signer reports its missing jar with the first.
struct TErroConhecido {
    // Compared case-sensitively with the decoded output; plain ASCII, so it can be read as
    // Latin-1.
    const char* Texto;
    const QString* Mensagem;
};
// The first match wins, so a text placed higher hides the lower ones when the output holds both.
const TErroConhecido ERROS_CONHECIDOS[] = {
    {"Unable to access jarfile", &MSG_APLICATIVO},
    {"No private key was found.", &MSG_CERTIFICADO},
    {"is not readable by the application", &MSG_ARQUIVO},
};
// What follows this mark on its line becomes part of the user's message, see VerificarErros.
const QString MARCA_ERRO_ASSINATURA = QStringLiteral("java.security.SignatureException");

QString MensagemTempo(Integer Segundos) {
    return MSG_INICIO +
           QStringLiteral("O aplicativo de assinatura não respondeu em %1 segundos.").arg(Segundos);
}

// The output's bytes (the console rendering keeps one character per byte) as UTF-8 when they
// are, else as Windows-1252.
QString DecodificarSaida(const QString& Renderizada) {
    // Latin-1 maps each character below 256 back to one byte, which restores the program's raw
    // output. For example, bytes C3 A3 are valid UTF-8 and give "ã"; a lone E3 before a space is
    // not, so Windows-1252 is used and also gives "ã".
    const QByteArray Bytes = Renderizada.toLatin1();
    QStringDecoder Utf8(QStringDecoder::Utf8);
    const QString Texto = Utf8(Bytes);
    return Utf8.hasError() ? rtl::codepage::Decode(Bytes) : Texto;
}

// An argument as a POSIX shell would need it: bare when it holds only plain characters, else
// in double quotes with ", \, $ and ` escaped.
QString Citar(const QString& Argumento) {
    const auto Simples = [](QChar C) {
        return C.isLetterOrNumber() || QStringLiteral("-_./=:,+@%^").contains(C);
    };
    // An empty argument must take the quoted path and become "", or it would vanish from the
    // joined line. A path with a space, such as /home/a b.pdf, becomes "/home/a b.pdf" in quotes.
    if (!Argumento.isEmpty() && std::all_of(Argumento.begin(), Argumento.end(), Simples))
        return Argumento;
    QString R = QStringLiteral("\"");
    for (const QChar C : Argumento) {
        if (C == u'"' || C == u'\\' || C == u'$' || C == u'`')
            R += u'\\';
        R += C;
    }
    return R + u'"';
}

// Builds text for the log only; Executar hands the program the separate arguments, so quoting here
// has no effect on what is run.
QString LinhaComando(const QString& Programa, const QStringList& Argumentos) {
    QStringList Partes{Citar(Programa)};
    for (const QString& A : Argumentos)
        Partes << Citar(A);
    return Partes.join(u' ');
}

// Position of the final extension's dot in the path's file name; -1 when it has none.
qsizetype PontoExtensao(const QString& Arquivo) {
    // A dot before the last slash belongs to a folder: in "/a.b/doc" the dot is at 2 and the slash
    // at 4, so the result is -1. Without a slash Barra is -1, and any dot counts; without either,
    // -1 > -1 is false and -1 comes back.
    const qsizetype Barra = Arquivo.lastIndexOf(u'/');
    const qsizetype Ponto = Arquivo.lastIndexOf(u'.');
    return Ponto > Barra ? Ponto : -1;
}

// exists() follows links and is false for a link whose target is gone. The second test finds such
// a link too, so that it gets removed before the program writes to that name.
bool ArquivoExiste(const QString& Arquivo) {
    return QFileInfo(Arquivo).exists() || QFileInfo(Arquivo).isSymLink();
}

}  // namespace

// ---- TnCertificadoPDFWinStore ---------------------------------------------------------------

TnCertificadoPDFWinStore::TnCertificadoPDFWinStore(const QString& ANomeAmigavel)
    : FNomeAmigavel(ANomeAmigavel) {}

// Runs the signer once more for its key listing, so each certificate of this kind costs two runs,
// each with the full time limit and its own log entry. The listing's exceptions pass through to
// AssinarCom.
QStringList TnCertificadoPDFWinStore::GerarCMD(TnAssinadorPDF& Assinador) {
    if (FNomeAmigavel.isEmpty())
        throw Exception(MSG_CERTIFICADO);
    const QStringList Linhas = Assinador.ListarAliases();
    QStringList Achadas;
    for (const QString& Linha : Linhas) {
        if (Linha.contains(FNomeAmigavel, Qt::CaseSensitive))
            Achadas << Linha;
    }
    if (Achadas.size() > 1)
        throw Exception(MSG_CERTIFICADO);  // which key is meant cannot be told
    // With no matching line the friendly name is passed on as the alias, and the signer itself
    // decides whether such a key exists.
    const QString Alias = Achadas.isEmpty() ? FNomeAmigavel : Achadas.first();
    return {QStringLiteral("-kst"), QStringLiteral("WINDOWS-MY"), QStringLiteral("-ka"), Alias};
}

// ---- TnAssinadorPDF -------------------------------------------------------------------------

TnAssinadorPDF::TnAssinadorPDF() = default;
TnAssinadorPDF::~TnAssinadorPDF() = default;

// A null pointer is dropped here, which lets Assinar dereference every stored entry without a
// test.
void TnAssinadorPDF::AddCertificado(std::unique_ptr<TnCertificadoPDF> ACertificado) {
    if (ACertificado)
        FCertificados.push_back(std::move(ACertificado));
}

// "/a/x.pdf" gives "/a/x_signed.pdf" and "/a/x" gives "/a/x_signed". The name must match what the
// signer program writes, because VerificarErros looks for the result under it.
QString TnAssinadorPDF::NomeAssinado(const QString& Arquivo) {
    const qsizetype Ponto = PontoExtensao(Arquivo);
    return Ponto < 0 ? Arquivo + QStringLiteral("_signed")
                     : Arquivo.left(Ponto) + QStringLiteral("_signed") + Arquivo.mid(Ponto);
}

QString TnAssinadorPDF::NomeLog(const QString& Arquivo) {
    const qsizetype Ponto = PontoExtensao(Arquivo);
    return (Ponto < 0 ? Arquivo : Arquivo.left(Ponto)) + QStringLiteral(".log");
}

// Reads the settings once and then returns the stored copy. A value given through a setter comes
// before the ini. The reference stays good until Assinar resets FConfiguracao, so it must not be
// kept across signings.
const TnAssinadorPDF::TConfiguracao& TnAssinadorPDF::Configuracao() {
    if (FConfiguracao)
        return *FConfiguracao;
    TConfiguracao C;
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniBase();
    C.Programa = FProgramaFixo ? *FProgramaFixo
                               : Ini->ReadString(SECAO, QStringLiteral("Programa"), QString()).trimmed();
    // Covers a missing setting, a blank one and an empty name given through SetPrograma.
    if (C.Programa.isEmpty())
        C.Programa = nUtilConfig::nConfig().DirPrograma() + QStringLiteral("tarnex-assinador");
    C.TempoLimite = FTempoLimiteFixo
                        ? *FTempoLimiteFixo
                        : Ini->ReadInteger(SECAO, QStringLiteral("TempoLimite"), TEMPO_LIMITE_PADRAO);
    if (C.TempoLimite < 1)
        C.TempoLimite = TEMPO_LIMITE_PADRAO;
    if (FLimiteSaidaFixo) {
        C.LimiteSaida = *FLimiteSaidaFixo;
    } else {
        // The text is parsed as a 64-bit number. A missing setting reads as an empty text, fails
        // to parse and takes the default; zero or a negative number parses and is replaced by the
        // check below.
        bool Ok = false;
        C.LimiteSaida =
            Ini->ReadString(SECAO, QStringLiteral("LimiteSaida"), QString()).trimmed().toLongLong(&Ok);
        if (!Ok)
            C.LimiteSaida = LIMITE_SAIDA_PADRAO;
    }
    if (C.LimiteSaida < 1)
        C.LimiteSaida = LIMITE_SAIDA_PADRAO;
    if (FSenhaFixa) {
        C.Senha = *FSenhaFixa;
    } else {
        const QByteArray Guardada =
            Ini->ReadString(SECAO, QStringLiteral("Senha"), QString()).trimmed().toLatin1();
        // Strict decoding rejects malformed text before any decryption. An absent or malformed
        // value leaves the password empty and does not stop the signing.
        const auto Base64 = QByteArray::fromBase64Encoding(Guardada, QByteArray::AbortOnBase64DecodingErrors);
        if (!Guardada.isEmpty() && Base64.decodingStatus == QByteArray::Base64DecodingStatus::Ok) {
            try {
                C.Senha = rtl::codepage::Decode(nUtilCripto::Descriptografar(Guardada, true, false));
            } catch (const Exception&) {
                C.Senha.clear();  // no key configured: no password
            }
        }
    }
    // Stored only once complete, so an exception while reading leaves no half-filled settings
    // behind.
    FConfiguracao = C;
    return *FConfiguracao;
}

// The text is encoded to bytes and then encrypted with the same flags that Configuracao uses to
// decrypt; both sides must change together. Settings already read by an existing signer are not
// touched and take the new value at its next Assinar.
void TnAssinadorPDF::GravarSenha(const QString& Senha) {
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniBase();
    if (Senha.isEmpty()) {
        Ini->DeleteKey(SECAO, QStringLiteral("Senha"));
    } else {
        Ini->WriteString(
            SECAO, QStringLiteral("Senha"),
            QString::fromLatin1(nUtilCripto::Criptografar(rtl::codepage::Encode(Senha), true, false)));
    }
    nUtilArquivo::GravarIni(*Ini);
}

void TnAssinadorPDF::Depurar(const QString& Texto) const {
    if (FDepurar)
        nUtil::EnviarDebug(Texto);
}

QString TnAssinadorPDF::Ocultar(const QString& Texto) {
    const QString& Senha = Configuracao().Senha;
    // Needed before the replace: an empty search text matches at every position and would scatter
    // the mask through the whole text.
    if (Senha.isEmpty())
        return Texto;
    QString R = Texto;
    return R.replace(Senha, QStringLiteral("****"));  // a program that echoes it
}

// The line break goes before each entry except the first, so the log does not start with an empty
// line.
void TnAssinadorPDF::AdicionarLog(const QString& Linha) {
    if (!FLogAssinatura.isEmpty())
        FLogAssinatura += QStringLiteral("\r\n");
    FLogAssinatura += Linha;
}

// Returns whether the program started; a timeout or a bad exit code is reported through the
// parameters and does not raise. The caller gets Saida unmasked and must pass it through Ocultar
// before showing it.
bool TnAssinadorPDF::Executar(const QStringList& Argumentos, QString& Saida, bool& EstourouTempo,
                              Integer& Codigo) {
    const TConfiguracao& C = Configuracao();
    // Logged before the run, so the command is on record whatever happens afterwards.
    AdicionarLog(LinhaComando(C.Programa, Argumentos));
    nUtilArquivo::TOpcoesExecucao Opcoes;
    // Seconds become milliseconds without overflowing: 120 gives 120000, while anything above
    // 2147483 is held at INT_MAX.
    Opcoes.LimiteMs = C.TempoLimite > INT_MAX / 1000 ? INT_MAX : C.TempoLimite * 1000;
    Opcoes.LimiteSaida = C.LimiteSaida;
    Opcoes.Ambiente = {QString::fromLatin1(VARIAVEL_SENHA) + u'=' + C.Senha};
    QString Renderizada;
    const nUtilArquivo::TResultadoExecucao R =
        nUtilArquivo::ExecutarCapturarSaida(C.Programa, Argumentos, Renderizada, false, Opcoes);
    Saida = DecodificarSaida(Renderizada);
    QString Registro = Ocultar(Saida);
    // Adds a remark on its own line, with a break first when the output did not end in one. The
    // remarks go to the log copy only, so they cannot be mistaken for program output by
    // VerificarErros.
    const auto Nota = [&Registro](const QString& Texto) {
        if (!Registro.isEmpty() && !Registro.endsWith(u'\n'))
            Registro += QStringLiteral("\r\n");
        Registro += Texto;
    };
    if (!R.Iniciou)
        Nota(QStringLiteral("(o aplicativo de assinatura não pôde ser iniciado)"));
    if (R.SaidaCortada)
        Nota(QStringLiteral("(saída do aplicativo cortada em %1 bytes)").arg(C.LimiteSaida));
    if (R.EstourouTempo)
        Nota(
            QStringLiteral("(o aplicativo não respondeu em %1 segundos e foi encerrado)").arg(C.TempoLimite));
    // The extra breaks leave blank space between this run and the next in the log.
    AdicionarLog(Registro + QStringLiteral("\r\n\r\n"));
    EstourouTempo = R.EstourouTempo;
    Codigo = R.Codigo;
    return R.Iniciou;
}

QStringList TnAssinadorPDF::ListarAliases() {
    QString Saida;
    bool EstourouTempo = false;
    Integer Codigo = -1;
    if (!Executar({QStringLiteral("-kst"), QStringLiteral("WINDOWS-MY"), QStringLiteral("-lk")}, Saida,
                  EstourouTempo, Codigo))
        throw Exception(MSG_APLICATIVO);
    if (EstourouTempo)
        throw Exception(MensagemTempo(Configuracao().TempoLimite));
    QStringList Linhas;
    // Splitting at the line feed leaves a carriage return on Windows-style lines, which trimmed()
    // removes along with the padding.
    for (const QString& Linha : Saida.split(u'\n')) {
        const QString Alias = Linha.trimmed();
        if (!Alias.isEmpty())
            Linhas << Alias;
    }
    return Linhas;
}

// Goes from the most specific cause to the most general: no start, timeout, known texts, signature
// exception, exit code, and last the file itself. Known texts come before the exit code so that
// the user reads a cause and not just a number. Returning normally means the signed file may
// replace the original.
void TnAssinadorPDF::VerificarErros(bool Iniciou, bool EstourouTempo, Integer Codigo, const QString& Saida) {
    if (!Iniciou)
        throw Exception(MSG_APLICATIVO);
    if (EstourouTempo)
        throw Exception(MensagemTempo(Configuracao().TempoLimite));
    for (const TErroConhecido& E : ERROS_CONHECIDOS) {
        if (Saida.contains(QLatin1String(E.Texto), Qt::CaseSensitive))
            throw Exception(*E.Mensagem);
    }
    const qsizetype Marca = Saida.indexOf(MARCA_ERRO_ASSINATURA, 0, Qt::CaseSensitive);
    if (Marca >= 0) {
        // Takes the rest of the marked line, up to a line break or the end.
        // "java.security.SignatureException: bad key" yields "Erro: bad key" after the common
        // opening, with the password masked.
        const qsizetype Inicio = Marca + MARCA_ERRO_ASSINATURA.size();
        qsizetype Fim = Inicio;
        while (Fim < Saida.size() && Saida[Fim] != u'\r' && Saida[Fim] != u'\n')
            ++Fim;
        throw Exception(MSG_INICIO + QStringLiteral("Erro") + Ocultar(Saida.mid(Inicio, Fim - Inicio)));
    }
    if (Codigo != 0)
        throw Exception(
            Codigo < 0
                ? MSG_INICIO + QStringLiteral("O aplicativo de assinatura terminou de forma anormal.")
                : MSG_INICIO +
                      QStringLiteral("O aplicativo de assinatura terminou com o código %1.").arg(Codigo));
    QFile Assinado(FArquivoAssinado);
    if (!Assinado.exists())
        throw Exception(MSG_INICIO + QStringLiteral("O aplicativo de assinatura não gerou o arquivo ") +
                        FArquivoAssinado + u'.');
    // The first five bytes are checked because this file is about to overwrite the user's PDF; an
    // empty or foreign file must not get that far.
    if (!Assinado.open(QIODevice::ReadOnly) || Assinado.read(5) != QByteArrayLiteral("%PDF-"))
        throw Exception(MSG_INICIO +
                        QStringLiteral("O arquivo gerado pelo aplicativo de assinatura não é um PDF."));
}

void TnAssinadorPDF::RenomearArquivos() {
    // One rename: the PDF is never missing, whatever fails.
    if (std::rename(QFile::encodeName(FArquivoAssinado).constData(),
                    QFile::encodeName(FArquivo).constData()) != 0) {
        // Copied at once, since building the message calls functions that may change errno.
        const int Erro = errno;
        throw EInOutError(MSG_INICIO + QStringLiteral("O arquivo ") + FArquivo +
                          QStringLiteral(" não pôde ser substituído pelo assinado: ") +
                          QString::fromLocal8Bit(std::strerror(Erro)));
    }
}

// Performs one signature. The order matters: the old output goes first, then the run, then the
// checks, and the original is replaced only after they pass.
void TnAssinadorPDF::AssinarCom(TnCertificadoPDF& Certificado, bool Append) {
    Depurar(QStringLiteral("Substituiu .pdf por _signed.pdf"));
    // A file left by an earlier run must not pass for this run's result.
    if (ArquivoExiste(FArquivoAssinado) && !QFile::remove(FArquivoAssinado))
        throw EInOutError(MSG_INICIO + QStringLiteral("O arquivo ") + FArquivoAssinado +
                          QStringLiteral(" já existe e não pôde ser removido."));

    QStringList Argumentos{FArquivo};
    // May start the program itself to list keys, so its run appears in the log before the signing
    // run.
    Argumentos << Certificado.GerarCMD(*this);
    if (Append)
        Argumentos << QStringLiteral("--append");
    // Output goes to the PDF's own folder, where NomeAssinado expects it, and the rename then
    // stays within one directory. For "/home/ana/x.pdf" the argument is "/home/ana/".
    Argumentos << QStringLiteral("--disable-modify-content") << QStringLiteral("--out-directory")
               << QFileInfo(FArquivo).absolutePath() + u'/';
    Depurar(QStringLiteral("Passou Add montarCMD"));

    QString Saida;
    bool EstourouTempo = false;
    Integer Codigo = -1;
    const bool Iniciou = Executar(Argumentos, Saida, EstourouTempo, Codigo);
    Depurar(QStringLiteral("Passou WinExec"));

    Depurar(QStringLiteral("Assinaturaresult: ") + Ocultar(Saida));
    try {
        VerificarErros(Iniciou, EstourouTempo, Codigo, Saida);
    } catch (...) {
        if (ArquivoExiste(FArquivoAssinado))
            QFile::remove(FArquivoAssinado);  // not to be taken for a signed file
        // Passes the same exception on to Assinar, which stops the loop and reports it.
        throw;
    }
    Depurar(QStringLiteral("Passou verificar erros."));

    RenomearArquivos();
    Depurar(QStringLiteral("Passou renomear arquivos."));
}

// Replaces the log of an earlier signing of the same file. The file is opened without text
// translation, so the line breaks are written as they were gathered.
void TnAssinadorPDF::GravarLog() {
    QFile Log(NomeLog(FArquivo));
    if (!Log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + Log.fileName() +
                          QStringLiteral(": ") + Log.errorString());
    const QByteArray Bytes = FLogAssinatura.toUtf8();
    if (Log.write(Bytes) != Bytes.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + Log.fileName() +
                          QStringLiteral(": ") + Log.errorString());
}

bool TnAssinadorPDF::Assinar(const QString& AArquivo) {
    FLogAssinatura.clear();
    FUltimoErro.clear();
    // Makes this call read the ini again; values from the setters are held apart and survive.
    FConfiguracao.reset();
    // An absolute path keeps the arguments, the output name and the log independent of the working
    // directory. An empty name stays empty, is refused below and gets no log.
    FArquivo = AArquivo.isEmpty() ? QString() : QFileInfo(AArquivo).absoluteFilePath();
    FArquivoAssinado = NomeAssinado(FArquivo);
    try {
        FDepurar = nUtilConfig::nConfig().HabilitaLogDebugAssinatura();
        if (FArquivo.isEmpty())
            throw Exception(MSG_ARQUIVO);
        bool Append = false;
        // Each pass signs the file the previous one left in place, so later signatures are added
        // to a PDF that already carries the earlier ones. With no certificates the loop does
        // nothing and the result is True.
        for (const std::unique_ptr<TnCertificadoPDF>& Certificado : FCertificados) {
            AssinarCom(*Certificado, Append);
            Append = true;
        }
    } catch (const std::exception& E) {
        FUltimoErro = rtl::ExceptionMessage(E);
    } catch (...) {
        FUltimoErro = MSG_INICIO + QStringLiteral("Erro desconhecido.");
    }
    if (!FArquivo.isEmpty()) {
        try {
            GravarLog();
        } catch (const std::exception& E) {
            // A log that cannot be written is reported to the debug viewer alone; it changes
            // neither the result nor UltimoErro.
            nUtil::EnviarDebug(QStringLiteral("Erro ao assinar:") + rtl::ExceptionMessage(E));
        }
    }
    // An empty message is the mark of success, which is why it is cleared at the start and set in
    // both handlers.
    if (FUltimoErro.isEmpty())
        return true;
    nUtil::EnviarDebug(QStringLiteral("Erro ao assinar:") + FUltimoErro);
    try {
        nDialogs::nMessageDlg(FUltimoErro, mtError, {QStringLiteral("Ok")}, 0);
    } catch (...) {
        // the user could not be told: the debug viewer and UltimoErro hold it
    }
    return false;
}
