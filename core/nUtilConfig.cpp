/*
 * Answers settings that are switched on by the presence of a marker file, and reads small value
 * files beside them. A marker lookup tries the cache under a shared lock, works out the path with
 * no lock held, then checks the cache again under the exclusive lock before it touches the disk.
 * Files are looked for in the program folder or, when the "tsplus" marker is there, in a folder
 * next to the user's documents. The documents folder, the domain and the in-house groups can be
 * replaced from outside and have a mutex of their own.
 */
#include "core/nUtilConfig.h"

#include <netdb.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace {

// An entry is reused while younger than this (unsigned tick difference, so across the wrap).
constexpr Cardinal ValidadeCacheMs = 20000;
// Value files are small; anything past this is not read.
constexpr Int64 TamanhoMaximoArquivoValor = 1024 * 1024;
constexpr Integer QtdeLimparPessoaPadrao = 30000;

// Lock guards the other three members; readers copy a member out and release it before using the
// copy.
struct TFontes {
    std::mutex Lock;
    nUtilConfig::TFonteTexto PastaDocumentos;
    nUtilConfig::TFonteTexto Dominio;
    QStringList GruposInternos;
};

// Built on first use, so it is ready even for callers that run during static initialization.
TFontes& Fontes() {
    static TFontes Instancia;
    return Instancia;
}

QString PastaDocumentos() {
    nUtilConfig::TFonteTexto Fonte;
    {
        // The function is copied under the lock and called after it is released. The mutex is not
        // recursive, so a source that came back to the setters below would otherwise block itself.
        std::lock_guard Guard(Fontes().Lock);
        Fonte = Fontes().PastaDocumentos;
    }
    return Fonte ? Fonte() : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The DNS domain of the host: the part of its fully qualified name after the first dot.
QString DominioDoHost() {
    // The last byte is kept out of the call and stays zero, because gethostname need not terminate
    // a name it cuts short.
    char Nome[256] = {};
    if (::gethostname(Nome, sizeof(Nome) - 1) != 0)
        return QString();
    QString Completo = QString::fromLocal8Bit(Nome);
    // Only a short host name is worth asking the resolver about; if that fails, the short name
    // stays and the result is empty.
    if (!Completo.contains(u'.')) {
        addrinfo Dica{};
        Dica.ai_flags = AI_CANONNAME;
        addrinfo* Resultado = nullptr;
        if (::getaddrinfo(Nome, nullptr, &Dica, &Resultado) == 0 && Resultado) {
            // The canonical name comes with the first result of the list only, so there is no need
            // to walk it.
            if (Resultado->ai_canonname)
                Completo = QString::fromLocal8Bit(Resultado->ai_canonname);
            ::freeaddrinfo(Resultado);
        }
    }
    // "pc1.rede.local" gives "rede.local".
    const qsizetype Ponto = Completo.indexOf(u'.');
    return Ponto < 0 ? QString() : Completo.mid(Ponto + 1);
}

QString Dominio() {
    nUtilConfig::TFonteTexto Fonte;
    {
        std::lock_guard Guard(Fontes().Lock);
        Fonte = Fontes().Dominio;
    }
    return Fonte ? Fonte() : DominioDoHost();
}

// Takes the errno value as an argument, so callers must pass it before another call can change it.
QString MensagemErroSistema(int Erro) {
    switch (Erro) {
        case ENOENT:
            return QStringLiteral("O sistema não pode encontrar o arquivo especificado.");
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case EBUSY:
            return QStringLiteral("Acesso negado.");
        default:
            return QString::fromLocal8Bit(std::strerror(Erro));
    }
}

// Loads a value file as text lines, reading at most TamanhoMaximoArquivoValor bytes. A file that
// cannot be opened raises EFOpenError.
void CarregarLinhas(const QString& Caminho, TStringList& Linhas) {
    TFileStream Arquivo(Caminho, fmOpenRead | fmShareDenyWrite);
    // A file past the limit is not refused: only its first part is loaded.
    const Int64 Tamanho = std::clamp<Int64>(Arquivo.Size(), 0, TamanhoMaximoArquivoValor);
    QByteArray Bytes(Tamanho, Qt::Uninitialized);
    // The buffer starts uninitialized, so it is cut to what was really read; a negative count
    // becomes an empty text.
    Bytes.resize(std::max<Int64>(0, Arquivo.Read(Bytes.data(), Tamanho)));
    TBytesStream Dados(Bytes);
    Linhas.LoadFromStream(Dados);
}

QString CarregarTexto(const QString& Caminho) {
    TStringList Linhas;
    CarregarLinhas(Caminho, Linhas);
    return Linhas.Text();
}

// Path of AArquivo in ADir; on a case-sensitive file system a name that differs only in case
// is found too, as on the system's own platform.
QString AcharArquivo(const QString& ADir, const QString& AArquivo) {
    const QString Exato = ADir + AArquivo;
    if (QFileInfo::exists(Exato))
        return Exato;
    // QDir matches name filters without regard to case unless told otherwise, which is what finds
    // the differing name.
    const QStringList Nomes = QDir(ADir).entryList({AArquivo}, QDir::Files | QDir::Hidden | QDir::System);
    // With no match the exact path is returned, so the load that follows raises its error with the
    // expected name.
    return Nomes.isEmpty() ? Exato : ADir + Nomes.first();
}

// The text's integer parts of "h:n:s:z" as a time; a missing or bad part raises EConvertError.
TDateTime HoraDasPartes(const QString& Texto) {
    const TnStringArray Partes = nUtilMini::StrToStrArray(Texto, QStringLiteral(":"));
    Word Valores[4] = {};
    for (int I = 0; I < 4; ++I) {
        // "8:30" has only two parts; the third is then converted from an empty text, which raises.
        const Integer Valor = rtl::StrToInt(I < Partes.size() ? Partes[I] : QString());
        // Checked before narrowing to Word, where 65536 would turn into 0 and pass as a valid
        // part.
        if (Valor < 0 || Valor > 0xFFFF)
            throw EConvertError(QStringLiteral("Argumento inválido para codificar hora"));
        Valores[I] = Word(Valor);
    }
    return rtl::EncodeTime(Valores[0], Valores[1], Valores[2], Valores[3]);
}

}  // namespace

std::size_t TnConfig::THashNome::operator()(const QString& S) const noexcept {
    return qHash(S);
}

// The pointer leads into FCache, so the caller must hold FLock, shared or exclusive, for as long
// as it uses it.
const TnConfig::TCache* TnConfig::Valido(const QString& ANome, bool Servidor, Cardinal Agora) const {
    const auto It = FCache.find(ANome);
    if (It == FCache.end())
        return nullptr;
    // On a server entries do not age and stay until LimparCache. Elsewhere a stored tick of
    // 4294967196 and a current one of 100 differ by 200 ms, so the entry is still good.
    if (!Servidor && Cardinal(Agora - It->second.Tempo) >= ValidadeCacheMs)
        return nullptr;
    return &It->second;
}

// Counts the visits to the disk, which shows whether the cache answered. Relaxed order is enough,
// as nothing else is synchronized through the counter.
bool TnConfig::Sondar(const QString& Caminho) {
    FSondagens.fetch_add(1, std::memory_order_relaxed);
    return QFileInfo::exists(Caminho);
}

bool TnConfig::Ligado(const QString& ANome, bool ADesligar) {
    const bool Servidor = nUtilMini::EhServidor();
    {
        std::shared_lock Leitura(FLock);
        if (const TCache* Entrada = Valido(ANome, Servidor, rtl::GetTickCount()))
            return Entrada->Valor;
    }
    // DirUsu asks EhTSPlus, which takes the lock itself: resolve it before taking it here.
    const QString Caminho = DirUsu() + ANome;
    std::unique_lock Escrita(FLock);
    // Another thread may have filled the entry between the two locks; without this second look the
    // disk would be probed twice.
    if (const TCache* Entrada = Valido(ANome, Servidor, rtl::GetTickCount()))
        return Entrada->Valor;
    const bool Existe = Sondar(Caminho);
    // Raised before the entry is written, so a marker that could not be removed is tried again on
    // the next call.
    if (Existe && ADesligar && ::unlink(QFile::encodeName(Caminho).constData()) != 0)
        throw EInOutError(MensagemErroSistema(errno));
    TCache& Entrada = FCache[ANome];
    // Holds what was found before any removal, so a marker just deleted still answers true from
    // the cache until its entry expires.
    Entrada.Valor = Existe;
    Entrada.Tempo = rtl::GetTickCount();
    return Existe;
}

bool TnConfig::Ligado(const QString& ANome, QString& AConteudo, bool ADesligar) {
    AConteudo.clear();
    const bool Servidor = nUtilMini::EhServidor();
    {
        std::shared_lock Leitura(FLock);
        if (const TCache* Entrada = Valido(ANome, Servidor, rtl::GetTickCount())) {
            AConteudo = Entrada->Conteudo;
            return Entrada->Valor;
        }
    }
    const QString Caminho = DirUsu() + ANome;
    std::unique_lock Escrita(FLock);
    if (const TCache* Entrada = Valido(ANome, Servidor, rtl::GetTickCount())) {
        AConteudo = Entrada->Conteudo;
        return Entrada->Valor;
    }
    const bool Existe = Sondar(Caminho);
    if (Existe) {
        // The text has to be read before the marker is removed.
        AConteudo = rtl::Trim(CarregarTexto(Caminho));
        if (ADesligar && ::unlink(QFile::encodeName(Caminho).constData()) != 0)
            throw EInOutError(MensagemErroSistema(errno));
    }
    // A marker that is to be consumed is not cached here, unlike in the other overload: the next
    // call must go to the disk and find it gone, not receive the same text again.
    if (!ADesligar) {
        TCache& Entrada = FCache[ANome];
        Entrada.Valor = Existe;
        Entrada.Tempo = rtl::GetTickCount();
        Entrada.Conteudo = AConteudo;
    }
    return Existe;
}

QString TnConfig::DirPrograma() const {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
}

QString TnConfig::DirUsu() {
    // May take FLock inside EhTSPlus, so DirUsu must not be called while that lock is held.
    if (!EhTSPlus())
        return DirPrograma();
    QString Documentos = PastaDocumentos();
    // Without this a trailing slash would count as the last one: "/home/u/Docs/" has to lose it so
    // that the cut below leaves "/home/u" and not "/home/u/Docs".
    while (Documentos.size() > 1 && Documentos.endsWith(u'/'))
        Documentos.chop(1);
    if (Documentos.isEmpty())
        return DirPrograma();
    // The folder above the documents folder, normally the user's home.
    return Documentos.left(std::max<qsizetype>(0, Documentos.lastIndexOf(u'/'))) + QStringLiteral("/Tarnex/");
}

bool TnConfig::EhTSPlus() {
    static const QString Nome = QStringLiteral("tsplus");
    const bool Servidor = nUtilMini::EhServidor();
    {
        std::shared_lock Leitura(FLock);
        if (const TCache* Entrada = Valido(Nome, Servidor, rtl::GetTickCount()))
            return Entrada->Valor;
    }
    // Looked up in the program folder and not through Ligado, because Ligado asks DirUsu, which
    // asks this method, and the calls would never end. That is why the cache steps are repeated
    // here.
    const QString Caminho = DirPrograma() + Nome;
    std::unique_lock Escrita(FLock);
    if (const TCache* Entrada = Valido(Nome, Servidor, rtl::GetTickCount()))
        return Entrada->Valor;
    const bool Existe = Sondar(Caminho);
    TCache& Entrada = FCache[Nome];
    Entrada.Valor = Existe;
    Entrada.Tempo = rtl::GetTickCount();
    return Existe;
}

// The marker is consumed: its text is handed out and the file removed, so the next call finds
// nothing until it is written again.
bool TnConfig::EhZuviDatasDiferentes(QString& AConteudo) {
    return Ligado(QStringLiteral("ZuviProcedimentoDatasDiferentes.Zuvi"), AConteudo, true);
}

TDateTime TnConfig::DataFixaData() {
    const TDateTime Padrao = rtl::EncodeDate(2009, 2, 1);
    TStringList Linhas;
    // The file is read afresh on each call, without the cache, and a missing one raises
    // EFOpenError; the default covers an empty file or an unreadable date.
    CarregarLinhas(DirUsu() + QStringLiteral("data.fixa"), Linhas);
    if (Linhas.Text().isEmpty() || Linhas[0].isEmpty())
        return Padrao;
    return rtl::StrToDateDef(Linhas[0], Padrao);
}

TDateTime TnConfig::DataFixaHora() {
    TStringList Linhas;
    CarregarLinhas(DirUsu() + QStringLiteral("data.fixa"), Linhas);
    if (Linhas.Text().isEmpty())
        return rtl::EncodeTime(1, 1, 0, 0);
    // A file holding only the date fixes the day but lets the clock run, so the present time is
    // returned.
    if (Linhas.Count() < 2) {
        Word Hora, Minuto, Segundo, Milissegundo;
        rtl::DecodeTime(rtl::Now(), Hora, Minuto, Segundo, Milissegundo);
        return rtl::EncodeTime(Hora, Minuto, Segundo, Milissegundo);
    }
    return HoraDasPartes(rtl::Trim(Linhas[1]));
}

TDateTime TnConfig::DataFixaDataHora() {
    const TDateTime Padrao = rtl::EncodeDateTime(2009, 2, 1, 1, 1, 0, 0);
    TStringList Linhas;
    CarregarLinhas(DirUsu() + QStringLiteral("data.fixa"), Linhas);
    if (Linhas.Text().isEmpty())
        return Padrao;
    const QString Data = rtl::Trim(Linhas[0]);
    if (Data.isEmpty())
        return Padrao;
    const QString Hora = Linhas.Count() > 1 ? rtl::Trim(Linhas[1]) : QString();
    // The time comes from the second line or, when that is missing or blank, from the clock,
    // written in the same colon-separated form.
    const QString Texto =
        Data + u' ' +
        (Hora.isEmpty() ? rtl::FormatDateTime(QStringLiteral("hh:nn:ss:zzz"), rtl::Now()) : Hora);
    return rtl::StrToDateTimeDef(Texto, rtl::EncodeTime(1, 1, 0, 0));
}

Integer TnConfig::GetQtdeLimparPessoa() {
    const QString Caminho = DirUsu() + QStringLiteral("nFisImpNFeLimparPessoa.txt");
    if (!QFileInfo::exists(Caminho))
        return QtdeLimparPessoaPadrao;
    // A file whose text is no number counts like a missing one and gives 30000.
    return rtl::StrToIntDef(rtl::Trim(CarregarTexto(Caminho)), QtdeLimparPessoaPadrao);
}

QString TnConfig::NPSHomologacao() {
    const QString Caminho = DirUsu() + QStringLiteral("NPS.txt");
    if (!QFileInfo::exists(Caminho))
        return QString();
    TStringList Linhas;
    CarregarLinhas(Caminho, Linhas);
    if (Linhas.Text().isEmpty() || Linhas[0].isEmpty())
        return QString();
    // The line is returned as it stands, without trimming.
    return Linhas[0];
}

// Only the marker's presence comes from the cache; the text is read anew each time. If the file
// disappears while its entry is still valid, the load raises EFOpenError.
QString TnConfig::TextoSeLigado(const QString& AMarcador, const QString& AArquivo) {
    if (!Ligado(AMarcador, false))
        return QString();
    return rtl::Trim(CarregarTexto(AcharArquivo(DirUsu(), AArquivo)));
}

QString TnConfig::UsoLinkBigData() {
    // The two names differ only in case; AcharArquivo lets one file serve as both marker and text.
    return TextoSeLigado(QStringLiteral("APIBIGDATAHomologacao.txt"),
                         QStringLiteral("APIBIGDATAHOMOLOGACAO.txt"));
}

QString TnConfig::LinkTceHomologacao() {
    return TextoSeLigado(QStringLiteral("tceesfingeonline"), QStringLiteral("tceesfingeonline"));
}

QString TnConfig::NomeProjeto() {
    return TextoSeLigado(QStringLiteral("projeto.txt"), QStringLiteral("projeto.txt"));
}

QString TnConfig::LinkAPICertificadoHomologacao() {
    return TextoSeLigado(QStringLiteral("APICertificado.Homologacao"),
                         QStringLiteral("APICertificado.Homologacao"));
}

QString TnConfig::LinkAPITransmissaoSNHomologacao() {
    return TextoSeLigado(QStringLiteral("APITransmissaoSN.Homologacao"),
                         QStringLiteral("APITransmissaoSN.Homologacao"));
}

QString TnConfig::LinkAPIDCTFWebHomologacao() {
    return TextoSeLigado(QStringLiteral("APIDCTFWeb.Homologacao"), QStringLiteral("APIDCTFWeb.Homologacao"));
}

bool TnConfig::EhDadosLocalIniEcac(QString& ASaida) {
    static const QString Nome = QStringLiteral("DadosLocalEcac.ini");
    const bool Ligada = Ligado(Nome, false);
    // Gives the path, not the contents, and an empty text when the file is absent, so an earlier
    // value does not linger in ASaida.
    ASaida = Ligada ? DirUsu() + Nome : QString();
    return Ligada;
}

// The version is part of the marker's name: "7" looks for "integraferias7.txt".
bool TnConfig::IntegraFeriasSemprePorDias(const QString& AVersao) {
    return Ligado(QStringLiteral("integraferias") + AVersao + QStringLiteral(".txt"), false);
}

// A matching domain returns before the marker is looked at, so "skip.bkp" stays on disk; otherwise
// the marker is removed as it is read.
bool TnConfig::IgnorarBackup() {
    // No in-house names: no need to ask the resolver.
    if (!nUtilConfig::GruposTrabalhoInternos().isEmpty() && EhGrupoTrabalhoInterno(rtl::LowerCase(Dominio())))
        return true;
    return Ligado(QStringLiteral("skip.bkp"), true);
}

bool TnConfig::EhGrupoTrabalhoInterno(const QString& AGrupo) const {
    // An unknown domain arrives here as an empty text and must not match, even if the list holds
    // an empty entry.
    if (AGrupo.isEmpty())
        return false;
    const QStringList Grupos = nUtilConfig::GruposTrabalhoInternos();
    return std::any_of(Grupos.cbegin(), Grupos.cend(),
                       [&AGrupo](const QString& Grupo) { return rtl::SameText(Grupo, AGrupo); });
}

// Entries are kept by bare name, not by path, so after the folder changes the old answers remain
// until this is called.
void TnConfig::LimparCache() {
    std::unique_lock Escrita(FLock);
    FCache.clear();
    FSondagens.store(0, std::memory_order_relaxed);
}

namespace nUtilConfig {

TnConfig& nConfig() {
    static TnConfig Instancia;
    return Instancia;
}

// An empty function brings back the system's own documents folder.
void DefinirFontePastaDocumentos(TFonteTexto Fonte) {
    std::lock_guard Guard(Fontes().Lock);
    Fontes().PastaDocumentos = std::move(Fonte);
}

void DefinirFonteDominio(TFonteTexto Fonte) {
    std::lock_guard Guard(Fontes().Lock);
    Fontes().Dominio = std::move(Fonte);
}

void DefinirGruposTrabalhoInternos(const QStringList& Grupos) {
    std::lock_guard Guard(Fontes().Lock);
    Fontes().GruposInternos = Grupos;
}

// Returns a copy, so callers can go through the list without holding the lock.
QStringList GruposTrabalhoInternos() {
    std::lock_guard Guard(Fontes().Lock);
    return Fontes().GruposInternos;
}

void ReiniciarConfig() {
    // Done before the mutex is taken, so FLock and the sources' lock are not held together.
    nConfig().LimparCache();
    std::lock_guard Guard(Fontes().Lock);
    Fontes().PastaDocumentos = nullptr;
    Fontes().Dominio = nullptr;
    Fontes().GruposInternos.clear();
}

}  // namespace nUtilConfig
