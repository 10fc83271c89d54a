/*
 * Builds the action list behind the program's menus, from registered classes and from routine
 * files on disk. CriarActionsPrincipais runs the sources in turn and sends the file kinds through
 * CriarActionsArquivos, which splits a path into order, name, caption and category and makes an
 * action of it. Link files start as disabled actions with Tag -1 or -2 whose NomeArquivo holds a
 * name or the link's text, not a path. ResolverLinks settles them once their folder is loaded, so
 * that order must hold. ConfigurarActionsMegaMenu comes last because it visits just the actions
 * present at that moment.
 */
#include "forms/nUtilAction.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <unordered_map>

#include "core/U_Funcoes.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilModulo.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDM_U.h"
#include "forms/nConnectionIni_U.h"
#include "forms/nMegaMenuReader.h"
#include "forms/nMenuRelatorio.h"
#include "forms/nUtilArvore.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nMessageDlg_U.h"

namespace nUtilAction {

QString FormatarCaminhoCategoria(const QString& APath) {
    return nUtilArvore::RemoverOrdemCaminho(APath, QStringLiteral(" \\ "));
}

void ConfigurarActionsMegaMenu(TActionList* AActionList) {
    if (AActionList == nullptr) {
        return;
    }
    const std::unique_ptr<TnMegaMenuReader> Leitor = nMegaMenuReader::CriarMegaMenuReader();
    for (int I = 0; I < AActionList->ActionCount(); ++I) {
        Leitor->DoConfigAction(AActionList->Actions(I));
    }
}

}  // namespace nUtilAction

namespace nUtilAction {
namespace {

// The line end of link files both when they are split and when they are written back;
// ResolverLinks relies on it to find the path on the second line.
const QString CRLF = QStringLiteral("\r\n");
// A link file holds two short lines: anything past this is not read.
constexpr qint64 MaxLink = 64 * 1024;

QString ComBarra(const QString& Pasta) {
    // Knows just "/" as a separator, so callers turn "\" into "/" first; "C:/Rel" and "C:/Rel/"
    // then give the same prefix.
    return Pasta.endsWith(u'/') ? Pasta : Pasta + u'/';
}

// A decimal integer of 32 bits (optional sign).
bool EhInteiro(const QString& Texto, Integer& Valor) {
    bool Ok = false;
    const Integer V = Texto.toInt(&Ok, 10);
    // Valor is written on success alone. A number too large for 32 bits makes toInt fail, and the
    // word is then handled as text.
    if (Ok) {
        Valor = V;
    }
    return Ok;
}

// The first word and the rest after its blank.
void Cortar(const QString& Texto, QString& Palavra, QString& Resto) {
    // "10 VENDAS Mensal" gives "10" and "VENDAS Mensal"; without a blank the whole text is the
    // word and the rest is empty.
    const qsizetype P = Texto.indexOf(u' ');
    // Callers pass the same string as Texto and Resto, so Palavra must be assigned first; the
    // other way round it would be taken from text already cut.
    Palavra = P < 0 ? Texto : Texto.left(P);
    Resto = P < 0 ? QString() : Texto.mid(P + 1);
}

// The link's text (at most MaxLink bytes, Windows-1252); Inteiro False when the file is longer.
QString LerLink(const QString& Arquivo, bool& Inteiro) {
    QFile F(Arquivo);
    Inteiro = true;
    // A file that cannot be opened gives an empty text with Inteiro True, which the caller sees as
    // an empty link.
    if (!F.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray Bytes = F.read(MaxLink);
    // After the limited read, atEnd tells whether bytes are left over; a file of exactly 65536
    // bytes still counts as whole.
    Inteiro = F.atEnd();
    return rtl::codepage::Decode(Bytes);
}

// Replaces the whole content, in the encoding that LerLink decodes. Erro is filled when the result
// is False, and a write of fewer bytes than given counts as a failure.
bool GravarLink(const QString& Arquivo, const QString& Texto, QString& Erro) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Erro = F.errorString();
        return false;
    }
    const QByteArray Bytes = rtl::codepage::Encode(Texto);
    if (F.write(Bytes) != Bytes.size()) {
        Erro = F.errorString();
        return false;
    }
    return true;
}

// Internal name of a file name without extension: the first word, the second after a number.
QString NomeDoArquivo(const QString& Base) {
    QString Palavra, Resto;
    Cortar(Base, Palavra, Resto);
    Integer Ordem = 0;
    // Follows the same rule as SepararCaminhoArquivo: in "10 VENDAS Mensal" the number is skipped
    // and "VENDAS" is the name. If the two rules differed, the index would miss files under the
    // names their actions carry.
    if (EhInteiro(Palavra, Ordem)) {
        Cortar(Resto, Palavra, Resto);
    }
    return nUtil::TextoParaIdentificador(Palavra);
}

// The sorted files of one module subfolder matching the masks.
QStringList ArquivosDe(const QString& Pasta, const QString& Mascaras) {
    // A module without a subfolder here gives an empty list, not an error.
    if (!QFileInfo(Pasta).isDir()) {
        return {};
    }
    TStringList Achados;
    U_Funcoes::FindFileInDir(Pasta, Mascaras, QString(), &Achados, nullptr, true);
    QStringList Lista = Achados.ToStringList();
    QCollator Colacao;
    Colacao.setCaseSensitivity(Qt::CaseInsensitive);
    // The order carries meaning: a file without a number is numbered from the one before it, and
    // the index keeps the first of two equal names.
    std::sort(Lista.begin(), Lista.end(),
              [&](const QString& A, const QString& B) { return Colacao.compare(A, B) < 0; });
    return Lista;
}

// Internal name (upper case) -> full path of the main-extension files of the folders, built once
// per call when a link needs it.
class TnIndiceArquivos {
public:
    // Both lists are kept by reference and must outlive the index; CriarActionsArquivos declares
    // them before it for that reason.
    TnIndiceArquivos(const QStringList& APastas, const std::vector<TnPerModulo>& AModulos, const QString& AExt)
        : FPastas(APastas), FModulos(AModulos), FExt(AExt) {}
    QString Procurar(const QString& ANome) {
        // A flag marks the index as built, not a filled map, so folders without files are not
        // walked again at the next lookup.
        if (!FCriado) {
            FCriado = true;
            for (const QString& F : FPastas) {
                for (const TnPerModulo M : FModulos) {
                    const QString D = ComBarra(F) + nUtilModulo::PegarNomeModulo(M) + u'/';
                    for (const QString& P : ArquivosDe(D, QStringLiteral("*.") + FExt)) {
                        // try_emplace keeps the first path found, so for equal names the earlier
                        // folder wins, then the earlier module, then the file order.
                        FIndice.try_emplace(NomeDoArquivo(QFileInfo(P).completeBaseName()).toUpper(), P);
                    }
                }
            }
        }
        // The name goes through the same conversion as the stored keys, so differences of case do
        // not matter.
        const auto It = FIndice.find(nUtil::TextoParaIdentificador(ANome).toUpper());
        return It == FIndice.end() ? QString() : It->second;
    }

private:
    const QStringList& FPastas;
    const std::vector<TnPerModulo>& FModulos;
    QString FExt;
    bool FCriado = false;
    std::unordered_map<QString, QString> FIndice;
};

// Resolves the link actions of the list from position S on (Tag -1: empty link, -2: content).
void ResolverLinks(TnActionList* AActionList, int S, const QString& F, TnIndiceArquivos& Indice) {
    // A link is tried three ways: the path on its second line, then its name among this folder's
    // actions, then its name in the index. The last two also bring the link file up to date where
    // its lines are known.
    for (int I = S; I < AActionList->ActionCount(); ++I) {
        auto* A = dynamic_cast<TnActionPower*>(AActionList->Actions(I));
        if (A == nullptr || (A->Tag() != -1 && A->Tag() != -2)) {
            continue;
        }
        QStringList Linhas;
        bool Resolvido = false;
        if (A->Tag() == -2) {
            Linhas = A->NomeArquivo().split(CRLF);
            if (Linhas.size() >= 2) {
                // With F "C:/Rel" and the second line "Fiscal\10 VENDAS.nrw", the target is
                // "C:/Rel/Fiscal/10 VENDAS.nrw". If that file exists the link is settled and its
                // file stays untouched.
                const QString Alvo = ComBarra(F) + QString(Linhas[1]).replace(u'\\', u'/').trimmed();
                if (!Linhas[1].trimmed().isEmpty() && QFileInfo(Alvo).isFile()) {
                    A->SetNomeArquivo(Alvo);
                    A->SetEnabled(true);
                    Resolvido = true;
                }
            }
            if (!Resolvido) {
                // NomeArquivo now holds an action name, the form an empty link already has, so one
                // search serves both kinds.
                A->SetNomeArquivo(QStringLiteral("act") + Linhas[0].trimmed());
            }
        }
        if (!Resolvido) {
            // Among this folder's resolved actions, never the link itself.
            TnAction* Achada = nullptr;
            for (int J = S; J < AActionList->ActionCount() && Achada == nullptr; ++J) {
                auto* B = dynamic_cast<TnAction*>(AActionList->Actions(J));
                // Tag 0 leaves out links still open, whose NomeArquivo is not a path yet. Links
                // settled earlier in this loop do count, so one link can lead to another.
                if (B != nullptr && B != A && B->Tag() == 0 &&
                    B->Name().compare(A->NomeArquivo(), Qt::CaseInsensitive) == 0) {
                    Achada = B;
                }
            }
            if (Achada != nullptr) {
                auto* P = dynamic_cast<TnActionPower*>(Achada);
                // An action of another type has no file to offer; the empty name then also keeps
                // the link file from being rewritten below.
                A->SetNomeArquivo(P != nullptr ? P->NomeArquivo() : QString());
                A->SetEnabled(Achada->Enabled());
            } else {
                // Drops the "act" put in front: "actVENDAS" is looked up as "VENDAS".
                const QString Nome = A->NomeArquivo().mid(3);
                const QString Caminho = Indice.Procurar(Nome);
                if (!Caminho.isEmpty()) {
                    A->SetNomeArquivo(Caminho);
                    A->SetEnabled(true);
                    if (A->Tag() == -1) {
                        // An empty link has no lines of its own, so it gets a name and a path to
                        // be written. When it matched an action instead, Linhas stays empty and
                        // its file is left alone.
                        Linhas = QStringList{Nome, Caminho};
                    }
                } else {
                    A->SetNomeArquivo(QString());
                    // The action stays disabled, as it was created, and the mark shows in the menu
                    // text: "Vendas" becomes "Vendas*".
                    A->SetCaption(A->Caption() + u'*');
                }
            }
            // A link longer than what was read is never written over.
            if (!Linhas.isEmpty() && !A->NomeArquivo().isEmpty() && A->HashArquivo() == 0) {
                QString Relativo = nUtilArquivo::PegarCaminhoRelativo(QDir::cleanPath(F), A->NomeArquivo());
                // A relative path is stored with "\", which the reading above turns back into "/";
                // an absolute one is written as it came.
                if (QDir::isRelativePath(Relativo)) {
                    Relativo.replace(u'/', u'\\');
                }
                // A link with one line gains the second; in a longer one just the second line is
                // replaced and the rest is kept.
                if (Linhas.size() >= 2) {
                    Linhas[1] = Relativo;
                } else {
                    Linhas << Relativo;
                }
                QString Erro;
                // Hint holds the path of the link file itself, set when the action was created. A
                // failed write is reported, but the action keeps its target.
                if (!GravarLink(A->Hint(), Linhas.join(CRLF).trimmed(), Erro)) {
                    ShowMessage(QStringLiteral("Não foi possível gravar o link: ") + CRLF + A->Hint() + CRLF + Erro);
                }
            }
        }
        // HashArquivo served as the "too long" mark until here. With Tag 0 the action counts as
        // settled for the links after it and for NomearAcaoArquivo.
        A->SetHashArquivo(0);
        A->SetTag(0);
    }
}

}  // namespace

std::vector<TnPerModulo> ModulosDaFaixa(const TnPerModulos& AModulos) {
    std::vector<TnPerModulo> Lista;
    // Stops at the last module value even when the program's range ends higher, so the cast below
    // gets nothing beyond it.
    const int Alto = std::min<int>(nUtilModulo::FnPerModuloHigh, TnPerModuloCount - 1);
    for (int M = nUtilModulo::FnPerModuloLow; M <= Alto; ++M) {
        if (AModulos.Contains(TnPerModulo(M))) {
            Lista.push_back(TnPerModulo(M));
        }
    }
    return Lista;
}

TnPartesArquivo SepararCaminhoArquivo(const QString& APath, Integer APosicao, const QString& APrefixo,
                                      Integer& AOrdem) {
    TnPartesArquivo R;
    // With APath "C:/R/Fiscal/Mensal/10 VENDAS Vendas do mês.nrw", APosicao 12 and prefix "100
    // Relatórios", what remains is "Mensal/10 VENDAS Vendas do mês.nrw". That gives category "100
    // Relatórios\Mensal\", order 10, name from "VENDAS" and caption "Vendas do mês". A negative
    // position counts as 0.
    R.CaminhoRelativo = APath.mid(std::max<Integer>(APosicao, 0));
    const qsizetype Barra = R.CaminhoRelativo.lastIndexOf(u'/');
    R.Categoria = APrefixo + u'\\' + (Barra < 0 ? QString() : R.CaminhoRelativo.left(Barra + 1).replace(u'/', u'\\'));
    const QString Nome = R.CaminhoRelativo.mid(Barra + 1);
    const qsizetype Ponto = Nome.lastIndexOf(u'.');
    const QString Base = Ponto < 0 ? Nome : Nome.left(Ponto);

    QString Primeira, Resto, Interno;
    Cortar(Base, Primeira, Resto);
    Integer Ordem = 0;
    // Starting from -1, the files "05 A", "10 C" and "B" get the orders 5, 10 and 11, so a file
    // without a number follows its predecessor.
    if (EhInteiro(Primeira, Ordem)) {
        AOrdem = Ordem;
        Cortar(Resto, Interno, Resto);
    } else {
        ++AOrdem;
        Interno = Primeira;
    }
    // The caption falls back step by step: "10 VENDAS" shows "VENDAS", and a file named just "10"
    // shows "10".
    R.Caption = !Resto.isEmpty() ? Resto : !Interno.isEmpty() ? Interno : Primeira;
    if (R.Caption.startsWith(u'-')) {
        R.Separador = true;
        R.Caption.remove(0, 1);
    }
    R.NomeInterno = nUtil::TextoParaIdentificador(Interno);
    return R;
}

QString PegarCaptionArquivo(const QString& APath) {
    // The order and the empty prefix are fillers, as just the name is used. The whole path can be
    // passed because the name comes from the part after the last "/".
    Integer Ordem = -1;
    return SepararCaminhoArquivo(APath, 0, QString(), Ordem).NomeInterno;
}

void NomearAcaoLivre(TComponent* AAction, const QString& ANome) {
    TComponent* Dono = AAction->Owner();
    auto Livre = [&](const QString& Nome) {
        // A name that AAction holds itself counts as free, and without an owner nothing can clash.
        TComponent* C = Dono != nullptr ? Dono->FindComponent(Nome) : nullptr;
        return C == nullptr || C == AAction;
    };
    QString Nome = ANome;
    // With "actVENDAS" and "actVENDAS_1" taken by others, the result is "actVENDAS_2".
    for (int N = 1; !Livre(Nome); ++N) {
        Nome = ANome + u'_' + QString::number(N);
    }
    AAction->SetName(Nome);
}

bool NomearAcaoArquivo(TnActionPower* AAction, const QString& ANome, int* AIndiceLiberada) {
    TComponent* Dono = AAction->Owner();
    TComponent* Outro = Dono != nullptr ? Dono->FindComponent(ANome) : nullptr;
    if (Outro == nullptr || Outro == AAction) {
        AAction->SetName(ANome);
        return true;
    }
    auto* Power = dynamic_cast<TnActionPower*>(Outro);
    if (Power == nullptr) {
        // Rights are keyed on the name: a free number, never the clock.
        NomearAcaoLivre(AAction, ANome);
        return true;
    }
    if (Power->Tag() == -1 || Power->Tag() == -2) {
        // An unresolved link of this build steps aside for the real file.
        int N = 1;
        while (Dono->FindComponent(ANome + u'_' + QString::number(N)) != nullptr) {
            ++N;
        }
        // The holder is renamed before AAction takes the name, so the owner does not have two
        // components under it at any moment.
        Power->SetName(ANome + u'_' + QString::number(N));
        AAction->SetName(ANome);
        return true;
    }
    // The dates are read through NomeArquivo, so AAction must already have its path. After False
    // the pointer is dead and the caller must not use it.
    if (nUtilArquivo::PegarDataArquivo(Power->NomeArquivo()) >= nUtilArquivo::PegarDataArquivo(AAction->NomeArquivo())) {
        delete AAction;
        return false;
    }
    // The position has to be read before the delete, while the action is still in its list.
    if (AIndiceLiberada != nullptr && Power->ActionList() != nullptr) {
        *AIndiceLiberada = Power->ActionList()->IndexOf(Power);
    }
    delete Power;
    AAction->SetName(ANome);
    return true;
}

void CriarActionsArquivos(const QString& APastas, TnActionList* AActionList, const TNotifyEvent& AOnExecute,
                          const TnPerModulos& AModulos, Byte ATipo, const QString& ACategoria,
                          const QString& AExtensao, const QString& AExtensaoLink, const QString& AImagens,
                          bool ACriarHTTP) {
    if (AActionList == nullptr) {
        return;
    }
    QString Erros;
    try {
        // The kind's folders are passed on as received, before blanks and duplicates are dropped
        // below.
        if (GanchoSetActionPowerInfoListas.Atribuido()) {
            GanchoSetActionPowerInfoListas(ATipo, APastas);
        } else {
            nUtilForm::SetActionPowerInfoListas(ATipo, APastas);
        }
        QStringList Pastas;
        QSet<QString> Vistas;
        for (const QString& Parte : APastas.split(u'|')) {
            if (Parte.trimmed().isEmpty()) {
                continue;
            }
            const QString F = QString(Parte).replace(u'\\', u'/');
            // "C:\Rel|c:/rel/|" leaves a single folder, "C:/Rel", in the spelling that came first.
            if (!Vistas.contains(ComBarra(F).toUpper())) {
                Vistas.insert(ComBarra(F).toUpper());
                Pastas << F;
            }
        }
        std::vector<Integer> Imagens;
        for (const QString& Parte : AImagens.split(u'|')) {
            bool Ok = false;
            const Integer V = Parte.trimmed().toInt(&Ok, 10);
            // A part that is not a number still takes its place as -1, so the ones after it keep
            // their positions.
            Imagens.push_back(Ok ? V : -1);
        }
        const std::vector<TnPerModulo> Modulos = ModulosDaFaixa(AModulos);
        // "nrw" with link extension "nrl" gives "*.nrw;*.nrl"; without a link extension just
        // "*.nrw".
        const QString Mascaras =
            QStringLiteral("*.") + AExtensao + (AExtensaoLink.isEmpty() ? QString() : QStringLiteral(";*.") + AExtensaoLink);
        const QString SufixoLink = QStringLiteral(".") + AExtensaoLink;
        // The link fallback looks at every module of the range, not only AModulos.
        TnPerModulos Todos;
        for (int M = 0; M < TnPerModuloCount; ++M) {
            Todos.Include(TnPerModulo(M));
        }
        const std::vector<TnPerModulo> Faixa = ModulosDaFaixa(Todos);
        TnIndiceArquivos Indice(Pastas, Faixa, AExtensao);

        for (qsizetype I = 0; I < Pastas.size(); ++I) {
            const QString& F = Pastas[I];
            const Integer Imagem = I < static_cast<qsizetype>(Imagens.size()) ? Imagens[I] : -1;
            // Marks where this folder's actions begin; ResolverLinks works from here to the end of
            // the list.
            int S = AActionList->ActionCount();
            for (const TnPerModulo M : Modulos) {
                const QString D = ComBarra(F) + nUtilModulo::PegarNomeModulo(M) + u'/';
                // Numbering restarts for each module, so a first file without a number gets 0.
                Integer Ordem = -1;
                for (const QString& P : ArquivosDe(D, Mascaras)) {
                    // Cutting at D.size() relies on the listed paths beginning with D.
                    const TnPartesArquivo Partes = SepararCaminhoArquivo(P, D.size(), ACategoria, Ordem);
                    auto* A = new TnActionPower(AActionList);
                    A->SetActionList(AActionList);
                    A->SetCategory(Partes.Categoria);
                    A->SetCaption(Partes.Caption);
                    A->SetTipo(ATipo);
                    // Keeps the action's own file even for a link, whose NomeArquivo will later
                    // name the target.
                    A->SetHint(P);
                    A->SetCriarHTTP(ACriarHTTP);
                    if (M == TnPerModulo(4)) {
                        A->SetDadoAdicional(TnMenuRelatorio::PegarDadoAdicionalRelatorio(P));
                    }
                    const QString Nome = QStringLiteral("act") + Partes.NomeInterno;
                    if (!AExtensaoLink.isEmpty() && P.endsWith(SufixoLink, Qt::CaseInsensitive)) {
                        bool Inteiro = true;
                        const QString Conteudo = LerLink(P, Inteiro).trimmed();
                        A->SetNomeArquivo(Conteudo.isEmpty() ? Nome : Conteudo);
                        A->SetTag(Conteudo.isEmpty() ? -1 : -2);
                        // Marks a link too long to be written back (cleared when resolved).
                        A->SetHashArquivo(Inteiro ? 0 : 1);
                        // A link does not push another action off a name; it takes a numbered one,
                        // and may lose its name later to a real file.
                        NomearAcaoLivre(A, Nome);
                        A->SetEnabled(false);
                    } else {
                        // Must come before NomearAcaoArquivo, which compares file dates through
                        // it.
                        A->SetNomeArquivo(P);
                        A->SetEnabled(QFileInfo(P).isFile());
                        int Liberada = -1;
                        if (!NomearAcaoArquivo(A, Nome, &Liberada)) {
                            // A was freed by NomearAcaoArquivo, so the settings below must not run
                            // on it.
                            continue;
                        }
                        // An older action of an earlier folder freed moves this folder's start.
                        if (Liberada >= 0 && Liberada < S) {
                            // With S at 20 and position 7 freed, the later actions move down by
                            // one and this folder starts at 19. A position from S on leaves the
                            // start where it is.
                            --S;
                        }
                    }
                    A->SetCaptionName(Partes.CaminhoRelativo);
                    A->OnExecute = AOnExecute;
                    A->SetMenuIndex(Ordem);
                    A->SetMenuSeparador(Partes.Separador);
                    A->SetImageIndex(Imagem);
                }
            }
            // Runs after the folder's last module, so a link may name a file in a module subfolder
            // listed after its own.
            ResolverLinks(AActionList, S, F, Indice);
        }
    } catch (const std::exception& E) {
        // An exception ends the loop over the folders, so the ones after it are not read for this
        // kind.
        Erros += rtl::ExceptionMessage(E) + CRLF + CRLF;
    }
    if (!Erros.isEmpty()) {
        nDialogs::nMessageDlg(Erros, mtWarning, QStringList{QStringLiteral("Ok")}, 0);
    }
}

namespace {

// The folders of "PowerCaminhos" and the user-folder file.
class TnCaminhosPower {
public:
    explicit TnCaminhosPower(const TnConnectionIni& AConexao)
        : FConexao(AConexao), FPrograma(QFileInfo(nUtil::ArquivoPrograma()).path() + u'/') {}

    // Opens the product ini; with AGravar the missing keys of AChaves get their defaults.
    void Abrir(const QStringList& AChaves, bool AGravar) {
        // Ler needs the ini opened here, and Fechar frees it again, so values must be read between
        // the two.
        FIni = nUtilArquivo::AbrirIniBase();
        if (!AGravar) {
            return;
        }
        for (const QString& Chave : AChaves) {
            if (!FIni->ValueExists(Secao(), Chave)) {
                // A key that exists but is blank is left as it is; Ler deals with it. The new
                // values stay in memory until Fechar saves them.
                FIni->WriteString(Secao(), Chave, Padrao(Chave));
            }
        }
    }
    void Fechar(bool AGravar) {
        if (AGravar) {
            nUtilArquivo::GravarIni(*FIni);
        }
        FIni.reset();
    }
    // A personal folder from the user-folder file first; a blank value of the first six keys
    // reads as its default.
    QString Ler(const QString& AChave) const {
        const QString Pessoal = DoArquivoConexao(AChave);
        if (!Pessoal.isEmpty()) {
            return Pessoal;
        }
        // A missing key also reads as its default, so Ler works when Abrir wrote nothing. A blank
        // value of the other keys is returned blank, and CriarActionsArquivos skips blank folders.
        const QString Valor = FIni->ReadString(Secao(), AChave, Padrao(AChave));
        static const QStringList ComPadrao{QStringLiteral("Relatorio"),       QStringLiteral("UsuRelatorio"),
                                           QStringLiteral("RelatorioSeq"),    QStringLiteral("UsuRelatorioSeq"),
                                           QStringLiteral("Consultas"),       QStringLiteral("UsuConsultas")};
        return Valor.trimmed().isEmpty() && ComPadrao.contains(AChave) ? Padrao(AChave) : Valor;
    }
    // Joins the common folder and the personal one in the form CriarActionsArquivos splits. With
    // the defaults and a program in "C:/P", "Consultas" gives
    // "C:/P/Consultas|C:/P/Usuario/Consultas".
    QString Par(const QString& AChave) const { return Ler(AChave) + u'|' + Ler(QStringLiteral("Usu") + AChave); }

private:
    static QString Secao() { return QStringLiteral("PowerCaminhos"); }
    QString Padrao(const QString& AChave) const {
        return AChave.startsWith(QStringLiteral("Usu")) ? FPrograma + QStringLiteral("Usuario/") + AChave.mid(3)
                                                         : FPrograma + AChave;
    }
    QString DoArquivoConexao(const QString& AChave) const {
        // A key without an entry here gives an empty text, which sends Ler on to the ini.
        if (AChave == u"UsuRelatorio") return FConexao.UsuRelatorio();
        if (AChave == u"UsuRelatorioSeq") return FConexao.UsuRelatorioSeq();
        if (AChave == u"UsuConsultas") return FConexao.UsuConsultas();
        if (AChave == u"UsuPlanilhaCTB") return FConexao.UsuPlanilhaCTB();
        if (AChave == u"UsuProcessos") return FConexao.UsuProcessos();
        return QString();
    }

    const TnConnectionIni& FConexao;
    QString FPrograma;
    std::unique_ptr<TMemIniFile> FIni;
};

// Query kinds and their extension suffixes ("ncp" + suffix).
struct TnTipoConsulta {
    Byte Tipo;
    const char* Sufixo;
};
// Kind 7, for example, reads the files "*.ncpnfis".
constexpr TnTipoConsulta TiposConsulta[] = {{7, "nfis"},  {8, "nctb"},  {9, "ngem"},  {10, "npat"}, {11, "nctr"},
                                           {12, "ninv"}, {13, "nfin"}, {14, "nfpa"}, {15, "nTamsa"}};

}  // namespace

void CriarActionsPrincipais(TnActionList* AActionList, const TNotifyEvent& AOnExecute) {
    if (AActionList == nullptr) {
        return;
    }
    TnPerModulos Todos;
    for (int M = 0; M < TnPerModuloCount; ++M) {
        Todos.Include(TnPerModulo(M));
    }
    const std::vector<TClass> Classes =
        GanchoListaClasses.Atribuido() ? GanchoListaClasses() : nUtilForm::ListaClasses();
    for (const TClass Classe : Classes) {
        if (Classe != nullptr &&
            (Classe->InheritsFrom(TnFrm::StaticClass()) || Classe->InheritsFrom(TnDM::StaticClass()))) {
            // A fresh copy for each class, so a change GerarPrincAction makes to the set does not
            // reach the next one.
            TnPerModulos Modulos = Todos;
            nOperacoesClasse::De(Classe).GerarPrincAction(AActionList, AOnExecute, Modulos);
        }
    }
    // Must be declared before Caminhos, which keeps a reference to it.
    const TnConnectionIni Conexao;
    TnCaminhosPower Caminhos(Conexao);
    const bool Cloud = nUtil::EhCloud();
    const bool CloudSemTela = nUtil::EhCloudSemTela();
    const auto Criar = [&](const QString& Pastas, Byte Tipo, const QString& Categoria, const QString& Ext,
                           const QString& ExtLink, const QString& Imagens, bool CriarHTTP) {
        CriarActionsArquivos(Pastas, AActionList, AOnExecute, Todos, Tipo, Categoria, Ext, ExtLink, Imagens,
                             CriarHTTP);
    };
    if (nDMConexao_U::nDMConexao == nullptr || nDMConexao_U::nDMConexao->CarregarRelatorios) {
        Caminhos.Abrir({QStringLiteral("Relatorio"), QStringLiteral("UsuRelatorio"), QStringLiteral("RelatorioSeq"),
                        QStringLiteral("UsuRelatorioSeq"), QStringLiteral("Consultas"), QStringLiteral("UsuConsultas")},
                       true);
        const QString Relatorio = Caminhos.Ler(QStringLiteral("Relatorio"));
        const QString UsuRelatorio = Caminhos.Ler(QStringLiteral("UsuRelatorio"));
        const QString Sequencias = Caminhos.Par(QStringLiteral("RelatorioSeq"));
        const QString Consultas = Caminhos.Par(QStringLiteral("Consultas"));
        // In the mode without a screen the defaults serve this run but are not saved.
        Caminhos.Fechar(!CloudSemTela);

        TnMenuRelatorio::MontarMenuXML(AActionList, Relatorio, AOnExecute, Todos);
        const QString Relatorios = QStringLiteral("100 Relatórios");
        // Just the personal folder is scanned for reports; the common one went to MontarMenuXML
        // above.
        Criar(UsuRelatorio, 0, Relatorios, QStringLiteral("nrw"), QStringLiteral("nrl"), QStringLiteral("97"), true);
        Criar(UsuRelatorio, 4, Relatorios, QStringLiteral("fr3"), QStringLiteral("nfl"), QStringLiteral("97"), true);
        const QString Seq = QStringLiteral("100 Relatórios\\100 -Seqüências");
        Criar(Sequencias, 3, Seq, QStringLiteral("nrs"), QStringLiteral("nrk"), QString(), true);
        Criar(Sequencias, 6, Seq, QStringLiteral("frs"), QStringLiteral("nfk"), QString(), true);
        for (const TnTipoConsulta& T : TiposConsulta) {
            if (T.Tipo == 14 && Cloud) {
                continue;
            }
            // The images follow the order of Par: -1 for the common folder, 97 for the personal
            // one.
            Criar(Consultas, T.Tipo, QStringLiteral("100 Consultas\\001 Consultas Personalizadas"),
                  QStringLiteral("ncp") + QLatin1String(T.Sufixo), QString(), QStringLiteral("-1|97"), true);
        }
        if (!CloudSemTela) {
            Caminhos.Abrir({QStringLiteral("PlanilhaCTB"), QStringLiteral("UsuPlanilhaCTB")}, true);
            const QString Planilhas = Caminhos.Par(QStringLiteral("PlanilhaCTB"));
            Caminhos.Fechar(true);
            Criar(Planilhas, 1, QStringLiteral("99 Planilhas"), QStringLiteral("nxs"), QStringLiteral("nxl"), QString(),
                  false);
        }
    }
    // With module 1, or without a screen, processes are added in the cloud alone, from an ini that
    // is read but not changed. Otherwise they go under another category and the missing keys are
    // saved.
    if (nUtilModulo::PegarModuloAtual() == TnPerModulo(1) || CloudSemTela) {
        if (Cloud) {
            Caminhos.Abrir({}, false);
            const QString Processos = Caminhos.Par(QStringLiteral("Processos"));
            Caminhos.Fechar(false);
            Criar(Processos, 255, QStringLiteral("02 Movimentos\\03 Lançamentos Automáticos"), QStringLiteral("ndl"),
                  QStringLiteral("nll"), QString(), true);
        }
    } else {
        Caminhos.Abrir({QStringLiteral("Processos"), QStringLiteral("UsuProcessos")}, true);
        const QString Processos = Caminhos.Par(QStringLiteral("Processos"));
        Caminhos.Fechar(true);
        Criar(Processos, 255, QStringLiteral("08 Utilitários\\200 Processos Personalizados\\20 Processos"),
              QStringLiteral("ndl"), QStringLiteral("nll"), QString(), true);
    }
    ConfigurarActionsMegaMenu(AActionList);
}

}  // namespace nUtilAction
