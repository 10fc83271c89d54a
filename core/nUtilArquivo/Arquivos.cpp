/*
 * Reads, writes, moves and checks files through POSIX calls, Qt and the platform's streams. Whole
 * texts pass through rtl::codepage on the way in and out, while appended log lines go out as
 * UTF-8. GravarArquivo and GravarStreamZip create the folder, ask PodeGravar and only then write;
 * the interactive save repeats its questions until one name passes them all. The moving helpers
 * report failure through errno, which MoverArquivo and RenomearArquivoSeq turn into the message
 * they raise. The integrity check combines the path, caption and MD5 helpers.
 */
#include "core/nUtilArquivo/Arquivos.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/nUtilHelp.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"

namespace nUtilArquivoMini {

QString DescreverErroWindows(Integer Codigo) {
    return QStringLiteral("Windows Erro %1 - %2")
        .arg(Codigo)
        .arg(QString::fromLocal8Bit(std::strerror(Codigo)));
}

// Reads errno as it stands, so call it before any other system call can change the value.
QString DescreverUltimoErroWindows() {
    return DescreverErroWindows(errno);
}

}  // namespace nUtilArquivoMini

namespace nUtilArquivo {
namespace {

const QString CRLF = QStringLiteral("\r\n");
// 16 MiB; ChecarCodigoSegurancaArquivo treats a longer list as an empty one.
constexpr qint64 MaxHashDat = 16 * 1024 * 1024;

// Folder part without its final slash, except for the root: "/x/a.txt" gives "/x", "/a.txt" gives
// "/", and a bare "a.txt" gives "".
QString PastaDe(const QString& Arquivo) {
    const qsizetype P = Arquivo.lastIndexOf(QLatin1Char('/'));
    return P < 0 ? QString() : Arquivo.left(P == 0 ? 1 : P);
}

// Without a slash lastIndexOf is -1, so the cut starts at 0 and the whole name comes back.
QString NomeSemPasta(const QString& Arquivo) {
    return Arquivo.mid(Arquivo.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension with its dot, of the name part only; "" when none.
QString ExtensaoDe(const QString& Arquivo) {
    // Searching the name alone keeps a dot in a folder from counting: "/a.b/c" has no extension. A
    // name like ".profile" is all extension.
    const QString Nome = NomeSemPasta(Arquivo);
    const qsizetype P = Nome.lastIndexOf(QLatin1Char('.'));
    return P < 0 ? QString() : Nome.mid(P);
}

// "/d/a.txt" with ".zip" becomes "/d/a.zip"; a name without an extension simply gets the new one
// appended.
QString TrocarExtensao(const QString& Arquivo, const QString& Extensao) {
    return Arquivo.left(Arquivo.size() - ExtensaoDe(Arquivo).size()) + Extensao;
}

// An empty folder means the current directory and counts as success, as does a folder that already
// exists.
bool CriarPastas(const QString& Pasta) {
    return Pasta.isEmpty() || QDir().mkpath(Pasta);
}

// stat follows links, so a link to a missing target counts as absent, like any path that stat
// cannot reach.
bool Existe(const QString& Arquivo) {
    struct stat St {};
    return !Arquivo.isEmpty() && ::stat(QFile::encodeName(Arquivo).constData(), &St) == 0;
}

// The stamp is exact to the millisecond, so two calls within one millisecond would build the same
// name; the second finds it taken if the first file has been written, and tries again.
QString NomeGerado(const QString& Prefixo) {
    const QString Pasta = QDir::fromNativeSeparators(nUtil::PegarDirTemp());
    const QString Base = rtl::IncludeTrailingPathDelimiter(Pasta);
    for (int Tentativa = 0; Tentativa < 2000; ++Tentativa) {
        // The wait lets the clock move on to another stamp before the next try.
        if (Tentativa > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const QString Nome = Base + Prefixo +
                             rtl::CurrentDateTime().toString(QStringLiteral("yyMMddHHmmsszzz")) +
                             QStringLiteral(".txt");
        if (!Existe(Nome))
            return Nome;
    }
    // A stopped clock: the stamp never changes.
    throw Exception(QStringLiteral("Não foi possível gerar um nome de arquivo livre em '%1'.").arg(Base));
}

void EscreverBytes(const QByteArray& Bytes, const QString& Arquivo) {
    TFileStream F(Arquivo, fmCreate);
    F.WriteBuffer(Bytes.constData(), Bytes.size());
}

// A missing file passes both tests, since EhSomenteLeitura is false for it too.
bool PodeGravar(const QString& Arquivo, bool Sobrescrever) {
    return (Sobrescrever || !Existe(Arquivo)) && !EhSomenteLeitura(Arquivo);
}

// rename(2) that fails with EEXIST instead of replacing.
bool RenomearSemSubstituir(const QString& Origem, const QString& Destino) {
    const QByteArray O = QFile::encodeName(Origem), D = QFile::encodeName(Destino);
    // With RENAME_NOREPLACE the kernel tests the target and renames in a single step.
    if (::renameat2(AT_FDCWD, O.constData(), AT_FDCWD, D.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the file system or the kernel lacks this flag or call; only
    // these lead to the plain rename below. Other errors go back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (Existe(Destino)) {
        // Sets the code renameat2 would have given, so callers need not know which way was taken.
        errno = EEXIST;
        return false;
    }
    return ::rename(O.constData(), D.constData()) == 0;
}

// Moves across file systems too (copy, then delete).
bool Mover(const QString& Origem, const QString& Destino, bool Substituir) {
    const QByteArray O = QFile::encodeName(Origem), D = QFile::encodeName(Destino);
    const bool Ok =
        Substituir ? ::rename(O.constData(), D.constData()) == 0 : RenomearSemSubstituir(Origem, Destino);
    // EXDEV means source and target are on different file systems, where rename cannot work. Any
    // other result is final, and its errno is left untouched for the caller.
    if (Ok || errno != EXDEV)
        return Ok;
    // EXDEV may be reported before the target was looked at, so its existence is tested here.
    if (!Substituir && Existe(Destino)) {
        errno = EEXIST;
        return false;
    }
    // QFile::copy refuses to overwrite, so the old target has to go first.
    if (Substituir)
        QFile::remove(Destino);
    if (!QFile::copy(Origem, Destino)) {
        // Qt does not promise a usable errno after a failed copy, so a fixed code is set;
        // MoverArquivo words it as missing permission.
        errno = EACCES;
        return false;
    }
    // If the source cannot be deleted the copy is taken back, so a failed move does not leave the
    // file in both places.
    if (!QFile::remove(Origem)) {
        QFile::remove(Destino);
        errno = EACCES;
        return false;
    }
    return true;
}

// Canonical absolute path; for a missing path, the cleaned absolute one.
QString Canonico(const QString& Caminho) {
    const QFileInfo Info(Caminho);
    // Resolves links and ".." parts, and is empty when the path does not exist.
    const QString C = Info.canonicalFilePath();
    return C.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : C;
}

// Expects both paths in the form Canonico returns. The added slash keeps "/rot2/a" from counting
// as inside "/rot"; the root is handled apart because "/" plus a slash would match nothing.
bool DentroDaPasta(const QString& Arquivo, const QString& Pasta) {
    if (Pasta == QLatin1String("/"))
        return true;
    return Arquivo.startsWith(Pasta + QLatin1Char('/'));
}

QString Fechamento() {
    return QStringLiteral("\r\n\r\nContate o administrador do sistema.");
}

// Decoded lines of a block or list file (the platform's string list).
QStringList LinhasDe(const QString& Arquivo) {
    TStringList L;
    L.LoadFromFile(Arquivo);
    QStringList R;
    R.reserve(L.Count());
    for (Integer I = 0; I < L.Count(); ++I)
        R.append(L[I]);
    return R;
}

}  // namespace

void ResetarGanchosArquivo() {
    CompactarStreamProc.Limpar();
    PegarCaptionArquivoProc.Limpar();
    AbrirArquivoProc.Limpar();
}

QString PegarCaptionArquivo(const QString& Arquivo) {
    if (PegarCaptionArquivoProc.Atribuido())
        return PegarCaptionArquivoProc(Arquivo);
    QString Nome = NomeSemPasta(Arquivo);
    Nome.chop(ExtensaoDe(Nome).size());
    // Needs digits followed by a blank, so "2024.txt" keeps its caption "2024". Only one blank is
    // removed.
    static const QRegularExpression Ordem(QStringLiteral("^[0-9]+ "));
    const auto M = Ordem.match(Nome);
    return M.hasMatch() ? Nome.mid(M.capturedLength()) : Nome;
}

// ---- Reading and writing -------------------------------------------------------------------

QString LerArquivo(const QString& Arquivo, bool ChecarExistencia) {
    // isFile is false for a folder as well, so that also returns empty. Without the check a
    // missing file reaches the stream, which raises.
    if (ChecarExistencia && !QFileInfo(Arquivo).isFile())
        return {};
    TFileStream F(Arquivo, fmOpenRead | fmShareDenyWrite);
    QByteArray Bytes;
    char Buffer[65536];
    for (;;) {
        const Int64 N = F.Read(Buffer, sizeof Buffer);
        if (N <= 0)
            break;
        Bytes.append(Buffer, static_cast<qsizetype>(N));
    }
    // Decoding waits until all bytes are together instead of working buffer by buffer.
    return rtl::codepage::Decode(Bytes);
}

// Novo says that the next line is a block's name. The lines A, x, y, separator, B give two
// entries: A with "x", CR LF, "y", and B with empty data. Two separators in a row add no entry.
void LerArrayFiles(const QString& Arquivo, TnArrayFiles& Array) {
    Array.clear();
    bool Novo = true;
    for (const QString& Linha : LinhasDe(Arquivo)) {
        if (Linha.compare(QLatin1String("{__Separador__}"), Qt::CaseInsensitive) == 0) {
            Novo = true;
        } else if (Novo) {
            Array.append(TnFileInfo{Linha, QString()});
            Novo = false;
        } else {
            // An entry exists by now, because Novo starts true and the first line that is no
            // separator appends one. The break goes in only once Dado has text, which is why empty
            // lines are lost at the start but kept further on.
            QString& Dado = Array.last().Dado;
            if (!Dado.isEmpty())
                Dado += CRLF;
            Dado += Linha;
        }
    }
}

void CarregarArquivoStream(const QString& Arquivo, TStream*& Stream) {
    if (Stream == nullptr) {
        Stream = new TFileStream(Arquivo, fmOpenRead | fmShareDenyWrite);
        return;
    }
    TFileStream F(Arquivo, fmOpenRead | fmShareDenyWrite);
    Stream->CopyFrom(F, 0);
}

void CarregarArquivoLista(const QString& Arquivo, TStrings*& Lista) {
    if (Lista == nullptr)
        Lista = new TStringList;
    // For a missing file a list passed in keeps the lines it had, and a new one stays empty.
    if (QFileInfo(Arquivo).isFile())
        Lista->LoadFromFile(Arquivo);
}

void GravarArquivo(const QString& Texto, const QString& Arquivo, bool Sobrescrever) {
    const QString Nome = Arquivo.isEmpty() ? NomeGerado(QStringLiteral("GravarArquivo")) : Arquivo;
    // The result is not tested: a folder that could not be made shows up when the file in it is
    // opened.
    CriarPastas(PastaDe(Nome));
    if (!PodeGravar(Nome, Sobrescrever))
        return;
    EscreverBytes(rtl::codepage::Encode(Texto), Nome);
}

QString GravarArquivoEAbrir(const QString& Texto, const QString& Arquivo, bool Abrir) {
    // The name is generated here, not left to GravarArquivo, because it is also needed for opening
    // and as the result.
    const QString Nome = Arquivo.isEmpty() ? NomeGerado(QStringLiteral("GravarArquivoO")) : Arquivo;
    GravarArquivo(Texto, Nome, true);
    if (Abrir) {
        if (AbrirArquivoProc.Atribuido())
            AbrirArquivoProc(Nome);
        else
            nUtilHelp::AbrirUrl(QUrl::fromLocalFile(QFileInfo(Nome).absoluteFilePath()));
    }
    return Nome;
}

QString GravarArquivoTemp(const QString& Texto, bool Abrir) {
    return GravarArquivoEAbrir(Texto, QString(), Abrir);
}

void AdicionarLinhaArquivo(const QString& Linha, const QString& Arquivo) {
    std::unique_ptr<TFileStream> F;
    // Opening comes first because it keeps the existing lines; creation is only the answer to
    // EFOpenError.
    try {
        F = std::make_unique<TFileStream>(Arquivo, fmOpenWrite | fmShareDenyWrite);
    } catch (const EFOpenError&) {
        F = std::make_unique<TFileStream>(Arquivo, fmCreate | fmShareDenyWrite);
    }
    // A freshly opened stream stands at the start, so without this the new line would overwrite
    // the first ones.
    F->Seek(0, soEnd);
    const QByteArray Bytes = (Linha + CRLF).toUtf8();
    F->WriteBuffer(Bytes.constData(), Bytes.size());
}

// For "/d/rel.txt" the file written is "/d/rel.zip" and its entry is named "rel.txt".
void GravarStreamZip(TStream& Stream, const QString& Arquivo, bool Sobrescrever) {
    const QString Zip = TrocarExtensao(Arquivo, QStringLiteral(".zip"));
    CriarPastas(PastaDe(Zip));
    if (!PodeGravar(Zip, Sobrescrever))
        return;
    // Tested before the target is created, so a missing hook leaves no empty zip behind.
    if (!CompactarStreamProc.Atribuido())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo compactado '%1': a compactação "
                                       "(nUtilZip.CompactarStream) não está disponível.")
                            .arg(Zip));
    TFileStream Destino(Zip, fmCreate);
    CompactarStreamProc(Stream, Destino, NomeSemPasta(Arquivo), QStringLiteral("~"));
}

bool SalvarListaArquivo(const TStrings& Lista, const QString& Arquivo, const QString& ExtensaoPadrao) {
    bool SimParaTodos = false;
    return SalvarListaComConfirmacao(Lista, Arquivo, SimParaTodos, ExtensaoPadrao, std::nullopt);
}

namespace {
// Nenhum stands for an answer that matches no button; the callers treat it as a cancellation.
enum class TBotao { Ok, Sim, SimParaTodos, Nao, MudarDestino, Nenhum };

// Buttons shown together must map to different values, because Perguntar finds the answer by going
// back from the modal result. Ok and Nenhum share mbOK but are not offered together.
TMsgDlgBtn BotaoDoServico(TBotao B) {
    switch (B) {
        case TBotao::Sim:
            return mbYes;
        case TBotao::SimParaTodos:
            return mbYesToAll;
        case TBotao::Nao:
            return mbNo;
        case TBotao::MudarDestino:
            return mbRetry;
        default:
            return mbOK;
    }
}

QString NomeDoBotao(TBotao B) {
    switch (B) {
        case TBotao::Ok:
            return QStringLiteral("Ok");
        case TBotao::Sim:
            return QStringLiteral("Sim");
        case TBotao::SimParaTodos:
            return QStringLiteral("Sim para todos");
        case TBotao::Nao:
            return QStringLiteral("Não");
        case TBotao::MudarDestino:
            return QStringLiteral("Mudar Destino");
        default:
            return {};
    }
}

// The dialog with named buttons: the question hook when installed, else the service.
TBotao Perguntar(const QString& Msg, TMsgDlgType Tipo, const QList<TBotao>& Botoes) {
    if (nUtil::PerguntarProc.Atribuido()) {
        QStringList Nomes;
        for (const TBotao B : Botoes)
            Nomes.append(NomeDoBotao(B));
        // Position of the first Ok or Não: 2 in the overwrite question, 0 in the two error
        // questions.
        const auto Cancela = std::find_if(Botoes.cbegin(), Botoes.cend(),
                                          [](TBotao B) { return B == TBotao::Ok || B == TBotao::Nao; });
        const Integer I =
            nUtil::PerguntarProc(Msg, Tipo, Nomes, 0, 0, static_cast<Integer>(Cancela - Botoes.cbegin()));
        // An index outside the list becomes Nenhum, so it can never pass for a yes.
        return I >= 0 && I < Botoes.size() ? Botoes[I] : TBotao::Nenhum;
    }
    TMessageRequest R;
    R.Kind = Tipo;
    R.Text = Msg;
    R.Buttons = TMsgDlgButtons{};
    for (const TBotao B : Botoes)
        R.Buttons.Include(BotaoDoServico(B));
    // The first button is the default, so Botoes must not be empty.
    R.DefaultButton = BotaoDoServico(Botoes.first());
    const TModalResult Resultado = rtl::Interaction().Message(R);
    for (const TBotao B : Botoes)
        if (rtl::ModalResultOf(BotaoDoServico(B)) == Resultado)
            return B;
    return TBotao::Nenhum;
}

[[noreturn]] void Cancelar(const QString& Arquivo) {
    throw Exception(QStringLiteral("A gravação do arquivo destino '%1' foi cancelada.").arg(Arquivo));
}

// Returns a name that is never empty: closing the selection or choosing nothing cancels the whole
// save by raising.
QString MudarDestino(const QString& Arquivo) {
    TFileRequest R;
    R.Save = true;
    R.Title = QStringLiteral("Selecionar Arquivo Destino");
    R.Filter = QStringLiteral("Todos|*.*|Arquivo Texto(*.txt)|*.txt");
    R.DefaultExt = QStringLiteral("txt");
    R.InitialDir = PastaDe(Arquivo);
    R.FileName = Arquivo;
    const auto Escolha = rtl::Interaction().SelectFiles(R);
    if (!Escolha || Escolha->FileName().isEmpty())
        Cancelar(Arquivo);
    return Escolha->FileName();
}
}  // namespace

bool SalvarListaComConfirmacao(const TStrings& Lista, const QString& Arquivo, bool& SimParaTodos,
                               const QString& ExtensaoPadrao, std::optional<TTextEncoding> Codificacao) {
    QString Nome = Arquivo;
    for (;;) {
        const QString Pasta = PastaDe(Nome);
        if (!Pasta.isEmpty() && !CriarPastas(Pasta)) {
            const TBotao B = Perguntar(QStringLiteral("A pasta de destino '%1' é inválida!").arg(Pasta),
                                       mtError, {TBotao::Ok, TBotao::MudarDestino});
            if (B != TBotao::MudarDestino)
                Cancelar(Nome);
            Nome = MudarDestino(Nome);
            continue;
        }
        // Done before the next two tests so that they look at the final name. "rel" becomes
        // "rel.txt" whether the default is "txt" or ".txt".
        if (ExtensaoDe(Nome).isEmpty() && !ExtensaoPadrao.isEmpty())
            Nome += ExtensaoPadrao.startsWith(QLatin1Char('.')) ? ExtensaoPadrao
                                                                : QLatin1Char('.') + ExtensaoPadrao;
        // Comes before the overwrite question and ignores SimParaTodos, since agreeing to replace
        // would not make the file writable.
        if (EhSomenteLeitura(Nome)) {
            const TBotao B = Perguntar(
                QStringLiteral("O arquivo de destino '%1' esta com atributo somente para leitura!").arg(Nome),
                mtError, {TBotao::Ok, TBotao::MudarDestino});
            if (B != TBotao::MudarDestino)
                Cancelar(Nome);
            Nome = MudarDestino(Nome);
            continue;
        }
        if (Existe(Nome) && !SimParaTodos) {
            const TBotao B = Perguntar(
                QStringLiteral("Deseja substituir o arquivo de destino '%1' ?").arg(Nome), mtConfirmation,
                {TBotao::Sim, TBotao::SimParaTodos, TBotao::Nao, TBotao::MudarDestino});
            if (B == TBotao::MudarDestino) {
                Nome = MudarDestino(Nome);
                continue;
            }
            if (B == TBotao::SimParaTodos)
                SimParaTodos = true;
            else if (B != TBotao::Sim)
                Cancelar(Nome);  // "Não", or the dialog closed
        }
        break;
    }
    try {
        Lista.SaveToFile(Nome, Codificacao.value_or(TTextEncoding::Default));
    } catch (const Exception& E) {
        // Whatever the save raised is wrapped in the usual cancellation text, with the original
        // message at the end.
        throw Exception(
            QStringLiteral("A gravação do arquivo destino '%1' foi cancelada. Erro desconhecido: %2")
                .arg(Nome, E.Message()));
    }
    // The only normal way out; every refusal or failure above raises.
    return true;
}

// ---- File handling -------------------------------------------------------------------------

void MoverArquivo(const QString& Origem, const QString& Destino, bool Substituir) {
    // The first failing step fills Erro and Codigo, later steps are then skipped, and the cause is
    // added at the end.
    const QString Pasta = PastaDe(Destino);
    QString Erro;
    int Codigo = 0;
    if (!Pasta.isEmpty() && !QFileInfo(Pasta).isDir()) {
        // mkdir makes a single level, so the parent must exist; the process umask reduces 0777.
        if (::mkdir(QFile::encodeName(Pasta).constData(), 0777) != 0) {
            // Copied at once, because later calls may change errno.
            Codigo = errno;
            Erro = QStringLiteral("Erro ao tentar criar o diretório '%1'").arg(Pasta);
        }
    }
    if (Erro.isEmpty()) {
        if (Substituir && Existe(Destino))
            QFile::remove(Destino);
        if (!Mover(Origem, Destino, Substituir)) {
            Codigo = errno;
            Erro = QStringLiteral("Erro ao tentar mover o arquivo '%1'").arg(Origem);
        }
    }
    if (Erro.isEmpty())
        return;
    // Other codes, such as ENOENT for a missing source, raise the plain message without a cause
    // line.
    if (Codigo == EACCES || Codigo == EPERM)
        Erro += CRLF + QStringLiteral("O usuário não tem permissão para isso");
    else if (Codigo == EEXIST || Codigo == ENOTEMPTY)
        Erro +=
            CRLF + QStringLiteral("Arquivo de origem '%1' já existente no destino '%2'").arg(Origem, Pasta);
    throw Exception(Erro);
}

bool CopiarArquivo(const QString& Origem, const QString& Destino, bool FalharSeExistir) {
    if (!QFileInfo(Origem).isFile())
        return false;
    if (Existe(Destino)) {
        if (FalharSeExistir)
            return false;
        // Copy beside the target first, so a failed copy keeps the old file.
        const QString Temp = Destino + QStringLiteral(".tarnex-copia");
        // A leftover from an interrupted copy would make QFile::copy refuse.
        QFile::remove(Temp);
        if (!QFile::copy(Origem, Temp))
            return false;
        // Both names are in the same folder, so rename replaces the target in one step and readers
        // see either the old file or the complete new one.
        if (::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(Destino).constData()) != 0) {
            QFile::remove(Temp);
            return false;
        }
        return true;
    }
    return QFile::copy(Origem, Destino);
}

void RenomearArquivoSeq(const QString& Arquivo, const QString& Sufixo) {
    if (!Existe(Arquivo))
        throw Exception(QStringLiteral("RenomearArquivoSeq: Arquivo não existe: ") + Arquivo);
    const QString Extensao = ExtensaoDe(Arquivo);
    // For "/d/a.log" and "_old" the tries are "/d/a_old.log", "/d/a_old_1.log" and so on to "_99".
    // Any failed move counts as a try, not just a taken name, so the waits can add up to 9.9
    // seconds before it raises.
    for (int I = 0; I < 100; ++I) {
        if (I > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QString Novo =
            TrocarExtensao(Arquivo, Sufixo + (I == 0 ? QString() : QStringLiteral("_%1").arg(I)) + Extensao);
        if (Mover(Arquivo, Novo, false))
            return;
    }
    throw Exception(QStringLiteral("RenomearArquivoSeq: Não foi possível renomear: ") + Arquivo + CRLF +
                    DescreverUltimoErroWindows());
}

bool EhSomenteLeitura(const QString& Arquivo) {
    struct stat St {};
    if (Arquivo.isEmpty() || ::stat(QFile::encodeName(Arquivo).constData(), &St) != 0)
        return false;
    // Only the owner bit counts, whoever runs the process: mode 0444 is read-only, 0644 is not.
    return (St.st_mode & S_IWUSR) == 0;
}

bool LimparAtributosArquivo(const QString& Arquivo) {
    struct stat St {};
    const QByteArray N = QFile::encodeName(Arquivo);
    if (Arquivo.isEmpty() || ::stat(N.constData(), &St) != 0)
        return false;
    // Returning early avoids a chmod that would fail on a writable file owned by another user.
    if (St.st_mode & S_IWUSR)
        return true;
    // The mask drops the file type and keeps the other permission and special bits: 0444 becomes
    // 0644.
    return ::chmod(N.constData(), (St.st_mode & 07777) | S_IWUSR) == 0;
}

Integer PegarDataArquivo(const QString& Arquivo) {
    QString Achado;
    const QString Nome = NomeSemPasta(Arquivo);
    if (Nome.contains(QLatin1Char('*')) || Nome.contains(QLatin1Char('?'))) {
        const QString Pasta = PastaDe(Arquivo);
        const QDir Dir(Pasta.isEmpty() ? QStringLiteral(".") : Pasta);
        // Sorting by name settles which match is first; folders and hidden entries take part as
        // well.
        const QStringList Lista = Dir.entryList(
            {Nome}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name);
        if (Lista.isEmpty())
            return -1;
        Achado = Dir.filePath(Lista.first());
    } else {
        Achado = Arquivo;
    }
    struct stat St {};
    if (Achado.isEmpty() || ::stat(QFile::encodeName(Achado).constData(), &St) != 0)
        return -1;
    const QDateTime T = QDateTime::fromSecsSinceEpoch(St.st_mtime);  // local time
    const QDate D = T.date();
    const QTime H = T.time();
    // The format has seven bits for the year counted from 1980, hence 1980 to 2107; years outside
    // are moved to the nearer end while month, day and time stay.
    const int Ano = std::clamp(D.year(), 1980, 2107);
    // 2024-03-15 14:30:20 packs year 44, month 3, day 15, hour 14, minute 30 and 10 for the
    // seconds into 0x586F73CA. Seconds are halved to fit five bits, so odd ones lose one.
    const quint32 Dos = (quint32(Ano - 1980) << 25) | (quint32(D.month()) << 21) | (quint32(D.day()) << 16) |
                        (quint32(H.hour()) << 11) | (quint32(H.minute()) << 5) | quint32(H.second() / 2);
    // From 2044 on the top bit is set and a 32-bit Integer turns negative, so test for -1 and not
    // for values below zero.
    return static_cast<Integer>(Dos);
}

// ---- Checksums -----------------------------------------------------------------------------

QString MD5Arquivo(const QString& Arquivo, const evp_md_st* Algoritmo) {
    return nUtilCripto::HashArquivo(Arquivo, Algoritmo);
}

QString MD5Stream(TStream& Stream) {
    // The full size is only an upper limit: when the stream is not at its start, Read runs out
    // earlier and ends the loop. The position is not put back afterwards.
    Int64 Restante = Stream.Size();
    QByteArray Bytes;
    char Buffer[65536];
    while (Restante > 0) {
        const Int64 N = Stream.Read(Buffer, std::min<Int64>(Restante, sizeof Buffer));
        if (N <= 0)
            break;
        Bytes.append(Buffer, static_cast<qsizetype>(N));
        Restante -= N;
    }
    return nUtilCripto::MD5Bytes(Bytes);
}

// Bitwise, lowest bit first, starting at 0 with the reflected polynomial 0xA001. A single byte
// 0x01 gives C0C1, and an empty text gives 0000.
QString CRC16Texto(const QString& Texto) {
    quint16 Crc = 0;
    for (const char C : rtl::codepage::Encode(Texto)) {
        Crc ^= static_cast<unsigned char>(C);
        for (int I = 0; I < 8; ++I)
            Crc = (Crc & 1) ? static_cast<quint16>((Crc >> 1) ^ 0xA001) : static_cast<quint16>(Crc >> 1);
    }
    return QStringLiteral("%1").arg(Crc, 4, 16, QLatin1Char('0')).toUpper();
}

void ChecarCodigoSegurancaArquivo(const QString& Pastas, const QString& Arquivo) {
    if (Arquivo.isEmpty() || !QFileInfo(Arquivo).isFile())
        return;
    // Resolved first, so a link or ".." in the given name cannot change which folder it is matched
    // to.
    const QString Caminho = Canonico(Arquivo);
    QString Pasta;
    for (const QString& P : Pastas.split(QLatin1Char('|'))) {
        if (P.trimmed().isEmpty())
            continue;
        // The first match in the order given wins, so with nested folders the order decides whose
        // Hash.dat is used. Pasta keeps the caller's spelling.
        if (DentroDaPasta(Caminho, Canonico(P))) {
            Pasta = P;
            break;
        }
    }
    if (Pasta.isEmpty())
        return;
    const QString Lista = rtl::IncludeTrailingPathDelimiter(Pasta) + QStringLiteral("Hash.dat");
    const QString Inicio = QStringLiteral("Código de Segurança do arquivo \"%1\" ").arg(Arquivo);
    QFile F(Lista);
    if (!QFileInfo(Lista).isFile() || !F.open(QIODevice::ReadOnly))
        throw Exception(Inicio +
                        QStringLiteral("lista de Código de Segurança \"%1\" não encontrado.").arg(Lista) +
                        Fechamento());
    // An oversized list is no list of ours: nothing will be found in it.
    const QByteArray Cifrado = F.size() > MaxHashDat ? QByteArray() : rtl::ReadUpTo(F, MaxHashDat);
    F.close();
    QStringList Linhas = rtl::codepage::Decode(nUtilCripto::Descriptografar(Cifrado, false, false))
                             .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Whole lines are compared, so if a caption is listed twice with different sums, the one
    // sorting first is used. Lines differing only in case keep their file order.
    std::stable_sort(Linhas.begin(), Linhas.end(), [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    // "/rot/01 Vendas.nrw" looks for "Vendas=" unless the caption hook says otherwise; the equals
    // sign keeps "Vendas2" from matching.
    const QString Chave = PegarCaptionArquivo(Arquivo) + QLatin1Char('=');
    const auto It = std::find_if(Linhas.cbegin(), Linhas.cend(),
                                 [&](const QString& L) { return L.startsWith(Chave, Qt::CaseInsensitive); });
    if (It == Linhas.cend())
        throw Exception(Inicio + QStringLiteral("não encontrado.") + Fechamento());
    // Compared exactly, so the listed sum must be in upper case with no blanks around it.
    if (It->mid(Chave.size()) != MD5Arquivo(Arquivo))
        throw Exception(Inicio + QStringLiteral("diferente.") + Fechamento());
}

}  // namespace nUtilArquivo

namespace nUtilHelp {

QString TextoParaHtml(const QString& Texto, Integer Alinhamento, const QString& Id) {
    static const char* const Palavras[] = {"left", "right", "center", "justify"};
    // An alignment outside 0 to 3 falls back to "left".
    const char* Palavra = Alinhamento >= 0 && Alinhamento <= 3 ? Palavras[Alinhamento] : Palavras[0];
    QString Tag = QStringLiteral("<p align=\"%1\"").arg(QLatin1String(Palavra));
    if (!Id.isEmpty())
        Tag += QStringLiteral(" id=\"%1\"").arg(Id);
    Tag += QLatin1Char('>');
    qsizetype Fim = Texto.size();
    // Trimming before the breaks are replaced keeps trailing line breaks from becoming empty
    // paragraphs.
    while (Fim > 0 && Texto[Fim - 1].unicode() <= 0x20)
        --Fim;
    if (Fim == 0)
        return {};
    QString R = Texto.left(Fim);
    // Each CR LF closes one paragraph and opens the next with the same attributes, so a given Id
    // is repeated on each. A lone LF is left as it is.
    R.replace(QStringLiteral("\r\n"), QStringLiteral("</p>") + Tag);
    return Tag + R;
}

}  // namespace nUtilHelp
