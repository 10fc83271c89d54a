/*
 * Builds the text of a support report and hands it to the mail program, with settings files
 * attached as copies whose passwords are masked. EnviarEmailSuporte goes through
 * MontarEnviarEmailSuporte, which has MontarTextoSuporte collect the sections and then gathers the
 * attachments. Facts about the product, connection and forms come through the Gancho hooks, and
 * the rest from the system or from replaceable sources. The settings are shared and are read and
 * written under ConfigLock. The machine, file version and exception sections turn their own
 * failures into a line of the report. The exception is described only when the report is built
 * inside a catch block.
 */
#include "core/nUtilArquivo/Suporte.h"

#include <arpa/inet.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "core/nEnviarEmail.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/VersoesFirebird.h"
#include "core/nUtilMemoria.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilArquivo {

namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString SeparadorSecoes = QStringLiteral("\r\n\r\n");
// Written both before and after the stack text, so the stack lies between two equal lines.
const QString MarcaPilha = QStringLiteral("----- StackList ------");

// Caps on what other units and the system hand over.
constexpr qsizetype TamanhoMaximoVersaoBanco = 256;
// Counted in QString characters, and applied before the "--" prefixes are added, so the finished
// section can be longer.
constexpr qsizetype TamanhoMaximoEstacoes = 64 * 1024;
constexpr qint64 TamanhoMaximoProc = 64 * 1024;
constexpr qint64 TamanhoMaximoIni = 1024 * 1024;
constexpr int QualidadeImagemTela = 80;

// The member initializers are the defaults: ReiniciarSuporte restores them by assigning a fresh
// object.
struct TConfigSuporte {
    QString Email;
    // Bare names, which CaminhoArquivoVersao looks up in the program folder.
    QStringList ArquivosVersao{QStringLiteral("gbak"), QStringLiteral("libfbclient.so"),
                               QStringLiteral("isql-fb")};
    // An empty folder or an unset function in it means the real system source is used, such as
    // /proc or the password database.
    TFontesMaquina Fontes;
};

// Guards what Config() returns. It is not recursive, so code that holds it must not call Fontes,
// EmailSuporte or the other settings functions.
std::mutex ConfigLock;
// Returns a reference to the one shared object, created on first use. Hold ConfigLock for as long
// as the reference is used.
TConfigSuporte& Config() {
    static TConfigSuporte Valor;
    return Valor;
}

// Returns a copy, so the functions stored in it are called after the lock is released and may use
// the settings functions themselves.
TFontesMaquina Fontes() {
    std::lock_guard Guard(ConfigLock);
    return Config().Fontes;
}

// The message of the exception being handled (inside a catch block only).
QString MensagemAtual() {
    // Rethrows the current exception to sort it by type. With no exception being handled, the bare
    // throw would end the program. A type that is neither of the two named below gives an empty
    // text.
    try {
        throw;
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QString();
    }
}

// Every line break (CR LF, LF or CR) becomes CR LF + "--", so each line starts with "--".
QString LinhasComTracos(QString Texto) {
    // CR LF must be reduced to LF before lone CRs are, or one break would count as two.
    // "a\r\nb\rc" becomes "a\r\n--b\r\n--c"; the first line gets no dashes here, so callers write
    // the first "--" themselves.
    Texto.replace(Crlf, QStringLiteral("\n"));
    Texto.replace(u'\r', u'\n');
    Texto.replace(u'\n', QStringLiteral("\r\n--"));
    return Texto;
}

QString SimNao(bool Valor) {
    return Valor ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// Looks the property up by name in the run-time type information, so any component can be asked. A
// property that is missing or not a string gives an empty text.
QString StrPublicada(const TComponent* AComponente, const QString& Nome) {
    const TPropInfo* const Prop = rtl::GetPropInfo(AComponente, Nome);
    return Prop != nullptr && Prop->IsString() ? Prop->GetStr(AComponente) : QString();
}

// Climbs the parent classes comparing names, so every descendant of TCustomForm counts without
// this unit needing the form's declaration.
bool EhForm(const TComponent* AComponente) {
    if (AComponente == nullptr)
        return false;
    for (TClass Classe = AComponente->ClassType(); Classe != nullptr; Classe = Classe->ClassParent())
        if (Classe->ClassName() == QLatin1String("TCustomForm"))
            return true;
    return false;
}

// The form framework's description, or name, class and caption while it is absent.
QString DescreverComponente(TComponent* AComponente) {
    // The hook comes before the null test, so once assigned it is also called with a null
    // component.
    if (GanchoPegarInfoComponente.Atribuido())
        return GanchoPegarInfoComponente(AComponente);
    if (AComponente == nullptr)
        return QString();
    QStringList Linhas{QStringLiteral("Nome: ") + AComponente->Name(),
                       QStringLiteral("Classe: ") + QString::fromUtf8(AComponente->ClassName())};
    const QString Legenda = StrPublicada(AComponente, QStringLiteral("Caption"));
    if (!Legenda.isEmpty())
        Linhas << QStringLiteral("Legenda: ") + Legenda;
    return Linhas.join(Crlf);
}

QString NomePrograma() {
    return QFileInfo(nUtil::ArquivoPrograma()).completeBaseName();
}

QString NomeProduto() {
    return nUtil::PegarVersionInfo(QStringLiteral("ProductName"));
}

// Up to Limite bytes of a file that may report no size (/proc); EOSError when it cannot be read.
QByteArray LerLimitado(const QString& Arquivo, qint64 Limite) {
    QFile Arq(Arquivo);
    if (!Arq.open(QIODevice::ReadOnly))
        throw EOSError(QStringLiteral("Não foi possível ler \"%1\": %2").arg(Arquivo, Arq.errorString()));
    return rtl::ReadUpTo(Arq, Limite);
}

// The callers append "/cpuinfo" or "/uptime", so a configured folder is given without its trailing
// slash.
QString PastaProc() {
    const QString Pasta = Fontes().PastaProc;
    return Pasta.isEmpty() ? QStringLiteral("/proc") : Pasta;
}

// Manufacturer, name and whole MHz of the first processor in cpuinfo.
QString DescreverCpu() {
    const QString Arquivo = PastaProc() + QStringLiteral("/cpuinfo");
    const QList<QByteArray> Linhas = LerLimitado(Arquivo, TamanhoMaximoProc).split('\n');
    QString Fabricante, Nome;
    double Mhz = 0;
    // Set by the first line with a colon. Blank lines before that are skipped, and the first one
    // after it ends the search, so later processors cannot overwrite the values.
    bool Dentro = false;
    for (const QByteArray& Linha : Linhas) {
        const qsizetype DoisPontos = Linha.indexOf(':');
        if (DoisPontos < 0) {
            if (Dentro && Linha.trimmed().isEmpty())
                break;  // the end of the first processor's block
            continue;
        }
        Dentro = true;
        // Keys are padded before the colon, so both sides are trimmed: "cpu MHz\t\t: 2400.123"
        // gives the key "cpu MHz" and, after rounding, "2400 MHz".
        const QByteArray Chave = Linha.left(DoisPontos).trimmed();
        const QString Valor = QString::fromUtf8(Linha.mid(DoisPontos + 1).trimmed());
        if (Chave == "vendor_id")
            Fabricante = Valor;
        else if (Chave == "model name")
            Nome = Valor;
        else if (Chave == "cpu MHz")
            Mhz = Valor.toDouble();
    }
    // Keys that were not found leave their part empty and the clock at 0, so the line ends in "0
    // MHz" instead of raising.
    return Fabricante + u' ' + Nome + u' ' + QString::number(qRound64(Mhz)) + QStringLiteral(" MHz");
}

// Whole days and "hh:mm:ss" since the machine started, from the 64-bit uptime in seconds.
QString DescreverTempoLigado() {
    const QString Arquivo = PastaProc() + QStringLiteral("/uptime");
    const QByteArray Texto = LerLimitado(Arquivo, 256).trimmed();
    bool Ok = false;
    // Only the first of the numbers in the file is used. The check below is written as !(Segundos
    // >= 0) so that NaN is refused too; the upper limit keeps the cast to qint64 in range.
    const double Segundos = QString::fromLatin1(Texto.left(Texto.indexOf(' '))).toDouble(&Ok);
    // Over 3000 years is no uptime.
    if (!Ok || !(Segundos >= 0) || Segundos > 1e11)
        throw EConvertError(QStringLiteral("Tempo ligado inválido em \"%1\"").arg(Arquivo));
    // The fraction is dropped. For 93784.56 the total is 93784: 1 day and a rest of 7384 seconds,
    // which gives "1 dias e 02:03:04".
    const qint64 Total = static_cast<qint64>(Segundos);
    const qint64 Resto = Total % 86400;
    const QString Hora = QStringLiteral("%1:%2:%3")
                             .arg(Resto / 3600, 2, 10, QChar(u'0'))
                             .arg(Resto / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(Resto % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1 dias e %2").arg(Total / 86400).arg(Hora);
}

QString UsuarioSistema() {
    // getpwuid_r stores the strings of the entry in this buffer, so the name is converted to a
    // QString before the buffer goes away. If there is no entry, or it does not fit, the USER
    // variable is used.
    std::vector<char> Buffer(16384);
    passwd Registro{};
    passwd* Achado = nullptr;
    if (getpwuid_r(geteuid(), &Registro, Buffer.data(), Buffer.size(), &Achado) == 0 && Achado != nullptr &&
        Achado->pw_name != nullptr)
        return QString::fromLocal8Bit(Achado->pw_name);
    return qEnvironmentVariable("USER");
}

QString SistemaOperacional() {
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
}

// A program file: a bare name lies in the program folder.
QString CaminhoArquivoVersao(const QString& Arquivo) {
    // Any slash, even in a relative path, makes the name be used exactly as given.
    if (Arquivo.contains(u'/'))
        return Arquivo;
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + Arquivo;
}

QString FormatarPonteiro(quintptr Endereco) {
    // Two hexadecimal digits per byte of a pointer, padded with zeros: on a 64-bit system 0x7f12
    // becomes "0000000000007F12".
    return QStringLiteral("%1")
        .arg(static_cast<qulonglong>(Endereco), int(sizeof(void*) * 2), 16, QChar(u'0'))
        .toUpper();
}

// Writes Bytes to a new private file (0600) renamed over Arquivo, so a link planted under that
// name is replaced, not followed; the error text, empty on success.
QString GravarSubstituindo(const QString& Arquivo, const QByteArray& Bytes) {
    // The temporary name extends Arquivo, so both lie in the same folder and the rename stays
    // within one file system. Readers see either the old file or the complete new one.
    QTemporaryFile Novo(Arquivo + QStringLiteral(".XXXXXX"));
    if (!Novo.open() || Novo.write(Bytes) != Bytes.size() || !Novo.flush())
        return Novo.errorString();
    if (std::rename(QFile::encodeName(Novo.fileName()).constData(), QFile::encodeName(Arquivo).constData()) !=
        0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Only after the rename: on each earlier return the destructor still has to delete the
    // temporary file.
    Novo.setAutoRemove(false);
    return QString();
}

// ---- Attachments ------------------------------------------------------------------------------

// Values of keys naming a password, and "password=..." pieces inside values, become "****". The
// bytes are taken as Latin-1 so that any 8-bit text comes back unchanged elsewhere.
QByteArray MascararSenhas(const QByteArray& Bytes) {
    // Masks the whole value when the key itself contains one of the words: "SenhaBanco=abc;def"
    // becomes "SenhaBanco=****", including what follows the semicolon.
    static const QRegularExpression ChaveSenha(
        QStringLiteral(R"(^([^=;\[\r\n]*(?:senha|password|pwd)[^=\r\n]*=)[^\r\n]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Masks one piece inside a longer value, up to the next semicolon:
    // "Conexao=User=x;Password=abc;Port=1" keeps User and Port and becomes
    // "Conexao=User=x;Password=****;Port=1". Running it after the first pattern leaves values
    // already masked as they are.
    static const QRegularExpression ParteSenha(QStringLiteral(R"(((?:senha|password|pwd)\s*=)[^;\r\n]*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString Texto = QString::fromLatin1(Bytes);
    Texto.replace(ChaveSenha, QStringLiteral("\\1****"));
    Texto.replace(ParteSenha, QStringLiteral("\\1****"));
    return Texto.toLatin1();
}

// The private folder of the masked copies (the mail program reads them after sending returns).
QString PastaCopias() {
    // The folder name is appended directly, so PegarDirTemp has to return a path ending in a
    // delimiter.
    const QString Pasta = nUtilMini::PegarDirTemp() + QStringLiteral("Suporte");
    const QFileInfo Info(Pasta);
    // A link under this name is refused. The empty result makes CopiaMascarada give up, and the
    // report goes out without the settings.
    if (Info.isSymLink())
        return QString();
    if (!Info.isDir() && !QDir().mkpath(Pasta))
        return QString();
    // Applied on every call, so a folder that already existed with wider permissions is narrowed
    // to its owner as well.
    QFile::setPermissions(Pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return Pasta + u'/';
}

// A copy of a settings file with its passwords masked; empty when the file is missing, too large
// or the copy cannot be written.
QString CopiaMascarada(const QString& Arquivo) {
    const QFileInfo Info(Arquivo);
    if (!Info.isFile() || Info.size() > TamanhoMaximoIni)
        return QString();
    QFile Origem(Arquivo);
    if (!Origem.open(QIODevice::ReadOnly))
        return QString();
    // Asks for one byte more than the limit, because the file may have grown since its size was
    // checked. Getting 1048577 bytes means it is too large, and it is then left out rather than
    // attached cut short.
    const QByteArray Bytes = rtl::ReadUpTo(Origem, TamanhoMaximoIni + 1);
    if (Bytes.size() > TamanhoMaximoIni)
        return QString();
    const QString Pasta = PastaCopias();
    if (Pasta.isEmpty())
        return QString();
    // The copy keeps only the file name, so a later report replaces it. Source files with equal
    // names would share one copy; the two that MontarAnexos passes differ in their endings.
    const QString Copia = Pasta + Info.fileName();
    return GravarSubstituindo(Copia, MascararSenhas(Bytes)).isEmpty() ? Copia : QString();
}

// The caller's attachments stay first and further paths are joined with ";". The settings files
// are attached only as masked copies, and one that could not be copied is skipped.
QString MontarAnexos(TComponent* AForm, const QString& AAnexos) {
    QString Anexos = AAnexos;
    // The conversion log is added only for the form with this name, compared without regard to
    // case, and only when the file exists.
    if (AForm != nullptr && rtl::SameText(AForm->Name(), QStringLiteral("frmnDMConvBase"))) {
        const QString Log = PegarArquivoLogConvBase();
        if (QFileInfo(Log).isFile())
            nUtilMini::ConcatenarComSeparador(Anexos, Log, QStringLiteral(";"));
    }
    const QString Produto = NomeProduto();
    const QString Arquivos[] = {
        rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + Produto + QStringLiteral(".ini"),
        rtl::IncludeTrailingPathDelimiter(PegarDirIni()) + Produto + QStringLiteral(".Conexao.ini"),
    };
    for (const QString& Arquivo : Arquivos) {
        const QString Copia = CopiaMascarada(Arquivo);
        if (!Copia.isEmpty())
            nUtilMini::ConcatenarComSeparador(Anexos, Copia, QStringLiteral(";"));
    }
    return Anexos;
}

// The user, connection, database and station lines while a connection module exists.
void DescreverConexao(QStringList& Secoes, const TDadosConexaoSuporte& Dados) {
    Secoes << QStringLiteral("Conexão: ") + Dados.Conexao + u' ' + Dados.Database;
    QString Versao = QStringLiteral("Versão Banco Dados: ");
    // The version and the stations have separate try blocks, so a failing version query still lets
    // the stations be listed. Each error message takes the place of the value after its label.
    try {
        Versao += GanchoVersaoBancoSuporte().left(TamanhoMaximoVersaoBanco);
    } catch (...) {
        Versao += MensagemAtual();
    }
    try {
        // The list is cut first and trimmed afterwards, so a cut that falls inside a line break
        // leaves no stray CR at the end.
        const QString Estacoes =
            rtl::Trim(GanchoEstacoesConectadasSuporte().join(Crlf).left(TamanhoMaximoEstacoes));
        Versao += QStringLiteral("\r\nUsuário conectados:\r\n--") + LinhasComTracos(Estacoes);
    } catch (...) {
        Versao += QStringLiteral("\r\nUsuário conectados: ") + MensagemAtual();
    }
    Secoes << Versao;
}

}  // namespace

// Works only while an exception is being handled; otherwise there is no current type and the
// result is empty.
QString TipoExcecaoAtual() {
    const std::type_info* const Tipo = abi::__cxa_current_exception_type();
    if (Tipo == nullptr)
        return QString();
    int Estado = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter.
    // "St13runtime_error" reads as "std::runtime_error"; if demangling fails the raw name is
    // returned.
    std::unique_ptr<char, void (*)(void*)> Nome(abi::__cxa_demangle(Tipo->name(), nullptr, nullptr, &Estado),
                                                std::free);
    return QString::fromUtf8(Estado == 0 && Nome ? Nome.get() : Tipo->name());
}

// ---- Report -------------------------------------------------------------------------------------

QString MontarTextoSuporte(TComponent* AForm, TComponent* AControle, const QString& AMensagem) {
    // First, while nothing else has raised and been handled.
    const QString Excecao = DescreverExcecaoAtual();

    // The first section is a heading with empty space under it for the user to fill in before
    // sending.
    QStringList Secoes{QStringLiteral("Comentários do usuário: (EXPLIQUE O QUE ACONTECEU)\r\n\r\n")};
    if (!AMensagem.isEmpty())
        Secoes << QStringLiteral("Mensagem:\r\n") + AMensagem;
    TDadosConexaoSuporte Dados;
    // The result decides whether Dados may be used: without a connection, the user, connection,
    // database and station sections are all left out.
    const bool TemConexao = GanchoDadosConexaoSuporte(Dados);
    if (TemConexao) {
        QString Usuario = QStringLiteral("Usuário Sistema: ") + Dados.Usuario + QStringLiteral(" Básico? ") +
                          SimNao(Dados.Basico);
        bool Administrador = false;
        // The administrator answer is added only when the hook reports that it knows it, so an
        // unknown state is not shown as "Não".
        if (GanchoAdministradorSuporte(Administrador))
            Usuario += QStringLiteral(" Administrador? ") + SimNao(Administrador);
        Secoes << Usuario;
    }
    Secoes << QStringLiteral("Versão produto: ") + GanchoLerVersaoPrograma();
    if (TemConexao)
        DescreverConexao(Secoes, Dados);
    Secoes << DescreverMaquina();
    Secoes << QStringLiteral("Janela ativa:\r\n--") + LinhasComTracos(DescreverComponente(AForm));
    // When the active control is the form itself, it has already been described and is not
    // repeated.
    if (AControle != nullptr && AControle != AForm)
        Secoes << QStringLiteral("Controle ativo:\r\n--") + LinhasComTracos(DescreverComponente(AControle));
    if (!Excecao.isEmpty())
        Secoes << Excecao;
    Secoes << DescreverVersoesArquivos();
    const QString Criados = GanchoPegarInfoCriados();
    if (!Criados.isEmpty())
        Secoes << Criados;
    return Secoes.join(SeparadorSecoes);
}

// Returns the code of EnviarEmailMapi without judging it; EnviarEmailSuporte is the variant that
// passes it to ChecarErroMapi. Call it inside the catch block if the report is to include the
// exception.
Cardinal MontarEnviarEmailSuporte(TComponent* AForm, TComponent* AControle, const QString& AMensagem,
                                  const QString& AAnexos, const QString& AAssunto,
                                  const QString& ADestinatario) {
    const QString Texto = MontarTextoSuporte(AForm, AControle, AMensagem);
    QString Assunto = AAssunto;
    // A subject given by the caller is used unchanged. The default is "Msg:" and the program name,
    // followed by the caption when AForm really is a form.
    if (Assunto.isEmpty()) {
        Assunto = QStringLiteral("Msg:") + NomePrograma();
        if (EhForm(AForm))
            Assunto += u' ' + StrPublicada(AForm, QStringLiteral("Caption"));
    }
    const QString Anexos = MontarAnexos(AForm, AAnexos);
    const QString Destinatario = ADestinatario.isEmpty() ? EmailSuporte() : ADestinatario;
    // Done before sending, so the user can still paste the report by hand if the mail program
    // fails.
    rtl::Interaction().SetClipboardText(Texto);
    return nEnviarEmail::EnviarEmailMapi(Destinatario, Assunto, Texto, Anexos, true);
}

void EnviarEmailSuporte(TComponent* AForm, TComponent* AControle, const QString& AMensagem,
                        const QString& AAnexos, const QString& AAssunto, const QString& ADestinatario) {
    nEnviarEmail::ChecarErroMapi(
        MontarEnviarEmailSuporte(AForm, AControle, AMensagem, AAnexos, AAssunto, ADestinatario), true);
}

QString DescreverExcecaoAtual() {
    // Null outside a catch block, which gives an empty text and makes MontarTextoSuporte drop the
    // section.
    const std::exception_ptr Atual = std::current_exception();
    if (!Atual)
        return QString();
    QStringList Linhas{QStringLiteral("Última exceção:")};
    // The outer try covers the describing itself: if that raises, the lines gathered so far are
    // kept and an error line is added.
    try {
        QString Classe;
        QString Mensagem;
        // Shares ownership of the captured stack, which is still needed after the inner handler
        // has ended.
        std::shared_ptr<const void> Dados;
        try {
            // Throwing it again inside an inner try sorts it by type, while the caller's handler
            // stays in place.
            std::rethrow_exception(Atual);
        } catch (const Exception& E) {
            Classe = QString::fromUtf8(E.ClassName());
            Mensagem = E.Message();
            Dados = E.CaptureData();
        } catch (...) {
            Classe = TipoExcecaoAtual();
            Mensagem = MensagemAtual();
        }
        Mensagem = rtl::Trim(Mensagem);
        // The capture data of an Exception is the stack core/nUtil/Pilha records at its creation.
        const auto Pilha = std::static_pointer_cast<const nUtil::TPilhaEnderecos>(Dados);
        // The first address of the stack stands for the place of the exception. It is 0 without a
        // stack or with an empty one, and the address and module lines are then left out.
        const quintptr Endereco = Pilha && !Pilha->empty() ? reinterpret_cast<quintptr>(Pilha->front()) : 0;
        QString Modulo;
        if (Endereco != 0) {
            // PegarModuloEnderecoExcecao changes its argument, so it works on a copy. The line
            // below prints the absolute Endereco; the relative value only decides whether that
            // line appears.
            quintptr Relativo = Endereco;
            Modulo = PegarModuloEnderecoExcecao(Relativo);
            if (Relativo != 0)
                Linhas << QStringLiteral("--Error address: ") + FormatarPonteiro(Endereco);
        }
        Linhas << QStringLiteral("--Error Type: ") + Classe;
        // Both texts go through a single arg call, so a "%1" or "%2" inside the message is not
        // taken for a placeholder.
        if (Endereco != 0)
            Linhas << QStringLiteral("--Exception in module %1.\r\n%2").arg(Modulo, Mensagem);
        else
            Linhas << QStringLiteral("--") + Mensagem;
        if (Pilha)
            Linhas << MarcaPilha << nUtil::PilhaParaTexto(*Pilha) << MarcaPilha;
        else
            Linhas << QStringLiteral("not Assigned(StackList)");
    } catch (...) {
        Linhas << QStringLiteral("--Erro: ") + MensagemAtual();
    }
    return Linhas.join(Crlf);
}

QString DescreverMaquina() {
    QStringList Linhas{QStringLiteral("Máquina:")};
    // One try covers all the lines, so the first failure ends the section: if cpuinfo cannot be
    // read, the lines above it remain, but memory and uptime are missing.
    try {
        const TFontesMaquina F = Fontes();
        QString Host, Ip, Erro;
        if (F.IdentificacaoRede)
            F.IdentificacaoRede(Host, Ip, Erro);
        else
            PegarIdentificacaoRede(Host, Ip, Erro);
        Linhas << QStringLiteral("--Identificação: ") + Host + u' ' + Ip + u' ' + Erro;
        Linhas << QStringLiteral("--Usuário: ") + (F.Usuario ? F.Usuario() : UsuarioSistema());
        Linhas << QStringLiteral("--Sistema operacional: ") +
                      (F.SistemaOperacional ? F.SistemaOperacional() : SistemaOperacional());
        const QSize Tela = rtl::Interaction().ScreenSize();
        Linhas << QStringLiteral("--Resolução: %1 x %2").arg(Tela.width()).arg(Tela.height());
        Linhas << QStringLiteral("--CPU: ") + DescreverCpu();
        QString Memoria;
        nUtilMemoria::DescreverMemoria(Memoria);
        Linhas << Memoria;
        Linhas << QStringLiteral("--Tempo ligado: ") + DescreverTempoLigado();
    } catch (...) {
        Linhas << QStringLiteral("--Erro: ") + MensagemAtual();
    }
    return Linhas.join(Crlf);
}

QString DescreverVersoesArquivos() {
    QString Texto = QStringLiteral("Versão\r\nProduto: ");
    // A file without a version is skipped silently, but an exception from any of them ends the
    // list with an error line and keeps the versions already written.
    try {
        Texto += GanchoLerVersaoPrograma();
        for (const QString& Arquivo : ArquivosVersao()) {
            const QString Versao = nUtilArquivoMini::PegarVersaoArquivo(CaminhoArquivoVersao(Arquivo));
            if (!Versao.isEmpty())
                Texto += QStringLiteral("\r\n--") + QFileInfo(Arquivo).fileName() + u' ' + Versao;
        }
    } catch (...) {
        Texto += QStringLiteral("\r\n--Erro: ") + MensagemAtual();
    }
    return Texto;
}

// AEndereco is changed in place to an offset. For a module loaded at 0x7f0000400000, the address
// 0x7f0000401234 becomes 0x1234, and the module's file name is returned without its folder.
QString PegarModuloEnderecoExcecao(quintptr& AEndereco) {
    Dl_info Info{};
    if (dladdr(reinterpret_cast<const void*>(AEndereco), &Info) != 0 && Info.dli_fname != nullptr &&
        *Info.dli_fname != '\0') {
        AEndereco -= reinterpret_cast<quintptr>(Info.dli_fbase);
        return QFileInfo(QFile::decodeName(Info.dli_fname)).fileName();
    }
    // Reached when no loaded module with a name holds the address; it is then attributed to the
    // program itself.
    AEndereco -= 0x1000;
    return QFileInfo(nUtil::ArquivoPrograma()).fileName();
}

bool PegarIdentificacaoRede(QString& AHost, QString& AIp, QString& AErro) {
    // Cleared first, so no value from an earlier call survives a failure.
    AHost.clear();
    AIp.clear();
    AErro.clear();
    char Nome[101] = {};
    // One byte less than the buffer is offered, and the buffer starts as zeros, so the name is
    // terminated even if the system cuts it.
    if (gethostname(Nome, sizeof(Nome) - 1) != 0 || Nome[0] == '\0') {
        AErro = QStringLiteral("Host Not Found!");
        return false;
    }
    addrinfo Dicas{};
    // Asks for the canonical name, which getaddrinfo puts in the first entry of the list. The
    // socket type below avoids getting each address once per type.
    Dicas.ai_flags = AI_CANONNAME;
    Dicas.ai_socktype = SOCK_STREAM;
    addrinfo* Lista = nullptr;
    // An IPv4 address first, as the original reports; else any.
    Dicas.ai_family = AF_INET;
    int Resultado = getaddrinfo(Nome, nullptr, &Dicas, &Lista);
    if (Resultado != 0) {
        // Only after the IPv4 lookup has failed is any other family accepted, so a machine that
        // has both reports its IPv4 address.
        Dicas.ai_family = AF_UNSPEC;
        Resultado = getaddrinfo(Nome, nullptr, &Dicas, &Lista);
    }
    if (Resultado != 0 || Lista == nullptr) {
        // The local name is known even though it could not be resolved, so it is reported together
        // with the error.
        AHost = QString::fromLocal8Bit(Nome);
        AErro = QStringLiteral("Host Not Found!");
        return false;
    }
    AHost = QString::fromLocal8Bit(Lista->ai_canonname != nullptr ? Lista->ai_canonname : Nome);
    char Texto[INET6_ADDRSTRLEN] = {};
    // Only the first entry is used. If its family is neither IPv4 nor IPv6, AIp stays empty and
    // the result is still true.
    const void* Endereco = nullptr;
    if (Lista->ai_family == AF_INET)
        Endereco = &reinterpret_cast<const sockaddr_in*>(Lista->ai_addr)->sin_addr;
    else if (Lista->ai_family == AF_INET6)
        Endereco = &reinterpret_cast<const sockaddr_in6*>(Lista->ai_addr)->sin6_addr;
    if (Endereco != nullptr && inet_ntop(Lista->ai_family, Endereco, Texto, sizeof(Texto)) != nullptr)
        AIp = QString::fromLatin1(Texto);
    // The canonical name and the address both point into this list, so it is freed only after they
    // have been copied to QStrings.
    freeaddrinfo(Lista);
    return true;
}

QString GerarImagemTela() {
    const QString Arquivo = nUtilArquivoMini::PegarDirTempWindows() + QStringLiteral("ImagemTela_") +
                            rtl::FormatDateTime(QStringLiteral("YY_MM_DD_HH_NN_SS"), rtl::Now()) +
                            QStringLiteral(".jpg");
    // The screen is captured before any file is created, so nothing is left on disk when there is
    // no image. The name is precise to the second, and a second capture within the same one
    // replaces the first.
    const QByteArray Jpeg = rtl::Interaction().ScreenImageJpeg(QualidadeImagemTela);
    if (Jpeg.isEmpty())
        throw EInOutError(QStringLiteral("Não há tela para capturar."));
    const QString Erro = GravarSubstituindo(Arquivo, Jpeg);
    if (!Erro.isEmpty())
        throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Arquivo, Erro));
    return Arquivo;
}

// ---- Settings -----------------------------------------------------------------------------------

void DefinirEmailSuporte(const QString& AEmail) {
    std::lock_guard Guard(ConfigLock);
    Config().Email = AEmail;
}

QString EmailSuporte() {
    // The result is copied while the lock is held, so a change made meanwhile by another thread
    // cannot disturb the caller.
    std::lock_guard Guard(ConfigLock);
    return Config().Email;
}

void DefinirArquivosVersao(const QStringList& AArquivos) {
    std::lock_guard Guard(ConfigLock);
    Config().ArquivosVersao = AArquivos;
}

QStringList ArquivosVersao() {
    std::lock_guard Guard(ConfigLock);
    return Config().ArquivosVersao;
}

void DefinirFontesMaquina(const TFontesMaquina& AFontes) {
    // A report already running keeps the copy it took; the new sources apply from the next call of
    // Fontes.
    std::lock_guard Guard(ConfigLock);
    Config().Fontes = AFontes;
}

void ReiniciarSuporte() {
    {
        // The inner block releases the lock before the hooks are cleared, which keeps it to the
        // settings alone.
        std::lock_guard Guard(ConfigLock);
        Config() = TConfigSuporte();
    }
    GanchoDadosConexaoSuporte.Limpar();
    GanchoVersaoBancoSuporte.Limpar();
    GanchoEstacoesConectadasSuporte.Limpar();
    GanchoAdministradorSuporte.Limpar();
    GanchoLerVersaoPrograma.Limpar();
    GanchoPegarInfoComponente.Limpar();
    GanchoPegarInfoCriados.Limpar();
}

}  // namespace nUtilArquivo
