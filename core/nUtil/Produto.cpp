/*
 * Finds which product and modules a program file belongs to. PegarVersionInfoArquivo asks the
 * program registry first, then the sidecar beside the file; a product list with several names goes
 * on to ResolverProdutos, which may end in a question to the user. The answer is kept in
 * Escolhido, so later calls do not ask again until it is cleared. The command-line switch read by
 * NomeDoProduto bypasses all of this. EstadoLock guards the two shared strings and is not held
 * while files are read or the user is asked.
 */
#include "core/nUtil/Produto.h"

#include <QFileInfo>
#include <QStringList>
#include <mutex>

#include "core/nUtil/Modos.h"
#include "core/nUtil/RegistroProgramas.h"
#include "core/nUtil/Textos.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Stream.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/StrUtils.h"

namespace nUtil {

namespace {

constexpr qint64 TamanhoMaximoVersionInfo = 64 * 1024;
constexpr Int64 TamanhoMaximoEscolha = 4 * 1024;

// Not recursive: a routine holding it must not call ProdutoEscolhido, DefinirEscolhido or
// ArquivoPrograma.
std::mutex EstadoLock;
QString Escolhido;
QString ArquivoProgramaDefinido;

QString ChaveProductName() {
    return QStringLiteral("ProductName");
}

QString NomeArquivoEscolha() {
    return QStringLiteral("ProdutoEscolhido.txt");
}

qsizetype UltimoDelimitador(const QString& Arquivo) {
    // Gives -1 for a bare name, which the callers' + 1 turns into 0: the whole text is then the
    // name and the folder is empty.
    return std::max(Arquivo.lastIndexOf(u'/'), Arquivo.lastIndexOf(u'\\'));
}

QString NomeSemPasta(const QString& Arquivo) {
    return Arquivo.mid(UltimoDelimitador(Arquivo) + 1);
}

// The folder with its delimiter; empty for a bare name.
QString PastaDe(const QString& Arquivo) {
    return Arquivo.left(UltimoDelimitador(Arquivo) + 1);
}

void DefinirEscolhido(const QString& Produto) {
    std::lock_guard Guard(EstadoLock);
    // The first product settled wins; callers therefore read ProdutoEscolhido back instead of
    // using their own value.
    if (Escolhido.isEmpty())
        Escolhido = Produto;
}

// The value of Chave in the block "041604E4" of the file's version information; empty for a
// file without it, an unreadable one or one too large to be a version sidecar.
QString LerVersionInfo(const QString& Arquivo, const QString& Chave) {
    const QString Sidecar = Arquivo + QStringLiteral(".versioninfo");
    const QFileInfo Info(Sidecar);
    if (!Info.isFile() || Info.size() > TamanhoMaximoVersionInfo)
        return QString();
    try {
        const TMemIniFile Ini(Sidecar);
        return Ini.ReadString(QStringLiteral("041604E4"), Chave, QString());
    } catch (const Exception&) {
        // An unreadable sidecar counts as having no value, so the search goes on as if it were
        // absent.
        return QString();
    }
}

// The last choice, when the choice file exists and is small enough to be one.
QString LerUltimaEscolha(const QString& Pasta) {
    const QString Arquivo = Pasta + NomeArquivoEscolha();
    if (!QFileInfo(Arquivo).isFile())
        return QString();
    TnFileStreamNotUnicode Stream(Arquivo, fmOpenRead | fmShareDenyWrite);
    const Int64 Tamanho = Stream.Size();
    if (Tamanho > TamanhoMaximoEscolha)
        return QString();
    QString Texto;
    Stream.Read(Texto, Tamanho);
    return Texto;
}

QString EscolherProduto(const QString& Arquivo, const QStringList& Produtos) {
    const QString Pasta = PastaDe(Arquivo);
    if (EhSemInterface()) {
        throw EnEscolhaProduto(QStringLiteral("Não é possível escolher o produto de \"%1\" sem interface: os "
                                              "produtos %2 têm lista de pacotes em \"%3\".")
                                   .arg(NomeSemPasta(Arquivo), Produtos.join(u';'), Pasta));
    }
    TChoiceRequest Pedido;
    Pedido.Caption = QStringLiteral("Escolha o produto:");
    Pedido.Items = Produtos;
    // A remembered product that is no longer in the list gives -1 instead of the index of an
    // entry.
    Pedido.ItemIndex = static_cast<int>(Produtos.indexOf(LerUltimaEscolha(Pasta)));
    QString Escolha;
    // A cancelled or out-of-range answer brings the question back, since no product can be
    // returned without a choice.
    while (Escolha.isEmpty()) {
        TUserInteraction& Interacao = rtl::Interaction();
        const int Indice = Interacao.Choose(Pedido);
        if (Indice >= 0 && Indice < Produtos.size())
            Escolha = Produtos[Indice];
        // Asking again would get the same default answer for ever.
        if (Escolha.isEmpty() && dynamic_cast<THeadlessInteraction*>(&Interacao) != nullptr) {
            throw EnEscolhaProduto(QStringLiteral("Não é possível escolher o produto de \"%1\": ninguém pode "
                                                  "responder à escolha entre %2.")
                                       .arg(NomeSemPasta(Arquivo), Produtos.join(u';')));
        }
    }
    {
        // Written before the choice is settled in memory, so a failed write leaves this choice
        // unsettled; the block closes the file before going on.
        TnFileStreamNotUnicode Stream(Pasta + NomeArquivoEscolha(), fmCreate);
        Stream.Write(Escolha);
    }
    DefinirEscolhido(Escolha);
    return ProdutoEscolhido();
}

// Several products: the one already chosen, the only one with its package list beside the file,
// or the user's choice among those that have one.
QString ResolverProdutos(const QString& Arquivo, const QString& Lista) {
    // A settled choice answers for whichever file is asked about, and the list is then not
    // examined.
    QString Result = ProdutoEscolhido();
    if (!Result.isEmpty())
        return Result;
    const QString Pasta = PastaDe(Arquivo);
    QStringList Mantidos;
    QStringList Faltando;
    // With "A;B;C" and only A.Pacotes.ini and C.Pacotes.ini present, A and C are kept and offered;
    // with only B.Pacotes.ini, B is settled without a question.
    for (const QString& Produto : Lista.split(u';')) {
        if (Produto.isEmpty())
            continue;
        const QString Pacotes = Produto + QStringLiteral(".Pacotes.ini");
        if (QFileInfo(Pasta + Pacotes).isFile())
            Mantidos << Produto;
        else
            Faltando << QStringLiteral("\"%1\"").arg(Pacotes);
    }
    if (Mantidos.isEmpty()) {
        throw EnEscolhaProduto(
            QStringLiteral("Não foi possível definir o produto de \"%1\": nenhum dos arquivos "
                           "%2 existe em \"%3\".")
                .arg(NomeSemPasta(Arquivo), Faltando.join(QStringLiteral(", ")), Pasta));
    }
    if (Mantidos.size() == 1)
        DefinirEscolhido(Mantidos.first());
    // Still empty with several candidates, unless another thread settled one meanwhile.
    Result = ProdutoEscolhido();
    if (!Result.isEmpty())
        return Result;
    return EscolherProduto(Arquivo, Mantidos);
}

QString NomeDoProduto() {
    const QString Nome = GetCmdLineArg(QStringLiteral("Produto"), QStringLiteral("-/\\"), u':');
    // Only without the switch is the version information read, which may ask the user or raise
    // EnEscolhaProduto.
    return Nome.isEmpty() ? PegarVersionInfo(ChaveProductName()) : Nome;
}

}  // namespace

QString PegarVersionInfoArquivo(const QString& Arquivo, const QString& Chave) {
    QString Result;
    const bool EhProductName = rtl::SameText(Chave, ChaveProductName());
    const bool EhModulo = rtl::SameText(Chave, QStringLiteral("Modulo"));
    if (EhProductName || EhModulo) {
        // The shared pointer keeps the registry alive during the lookup; it is null before
        // creation and after release, and the sidecar then answers alone.
        if (const auto Registro = RegistroProgramas()) {
            if (const auto Info = Registro->Procurar(rtl::UpperCase(NomeSemPasta(Arquivo))))
                Result = EhProductName ? Info->Produto : Info->Modulos;
        }
    }
    // Also covers a registry entry whose module list is empty.
    if (Result.isEmpty())
        Result = LerVersionInfo(Arquivo, Chave);
    // Only the product is narrowed to one name; a module list keeps its semicolons.
    if (EhProductName && Result.contains(u';'))
        Result = ResolverProdutos(Arquivo, Result);
    if (EhProductName && Result.isEmpty())
        Result = ProdutoEscolhido();
    return Result;
}

QString PegarVersionInfo(const QString& Chave) {
    return PegarVersionInfoArquivo(ArquivoPrograma(), Chave);
}

TnProduto PegarProduto() {
    // The name "Tarnex" is looked up as "npTarnex"; a negative result means there is no such
    // member.
    const int Valor = EnumInfoOf(TnProduto{}).ValueOf(QStringLiteral("np") + NomeDoProduto());
    return Valor < 0 ? npNenhumProduto : TnProduto(Valor);
}

QString PegarNomeProduto() {
    const QString Nome = NomeDoProduto();
    return rtl::SameText(Nome, QStringLiteral("Tarnex")) ? QString() : Nome;
}

QString ArquivoPrograma() {
    {
        std::lock_guard Guard(EstadoLock);
        if (!ArquivoProgramaDefinido.isEmpty())
            return ArquivoProgramaDefinido;
    }
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QFileInfo(rtl::ParamStr(0)).fileName();
}

void DefinirArquivoPrograma(const QString& Arquivo) {
    std::lock_guard Guard(EstadoLock);
    ArquivoProgramaDefinido = Arquivo;
}

QString ProdutoEscolhido() {
    std::lock_guard Guard(EstadoLock);
    return Escolhido;
}

void LimparProdutoEscolhido() {
    std::lock_guard Guard(EstadoLock);
    Escolhido.clear();
}

void ReiniciarProduto() {
    std::lock_guard Guard(EstadoLock);
    Escolhido.clear();
    ArquivoProgramaDefinido.clear();
}

}  // namespace nUtil
