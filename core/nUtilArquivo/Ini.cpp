/*
 * Names, opens and saves the settings files and reads switches from the command line. The opening
 * functions build on each other: the base ini lies in a fixed folder and may name the folder of
 * the others, whose names are then put together from product, suffix, program and user. Every one
 * of them ends in a single creation routine, which picks the per-user store or a plain ini object
 * and adds the file name to any error. Hooks supply the user name and the store, so this code does
 * not depend on the units behind them. A static object registers the command-line reader on
 * loading and withdraws it on unloading.
 */
#include "core/nUtilArquivo/Ini.h"

#include <QFileInfo>

#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilMini/Modos.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilArquivo {

namespace {

QString NomeProduto() {
    return nUtil::PegarVersionInfo(QStringLiteral("ProductName"));
}

QString NomePrograma() {
    // Only the last extension is dropped: "app.v2.exe" gives "app.v2".
    return QFileInfo(nUtil::ArquivoPrograma()).completeBaseName();
}

// The logged user's name as a part of a file name; empty without a connection module.
bool UsuarioConexao(QString& Usuario) {
    if (!GanchoUsuarioConexao(Usuario))
        return false;
    // Cleaned so that the name stays a single part of the file name: "../ana" becomes "__ana".
    Usuario = NomeArquivoSeguro(Usuario);
    return true;
}

std::unique_ptr<TMemIniFile> Criar(const QString& Arquivo, bool PorUsuario) {
    try {
        if (PorUsuario) {
            // The cache is emptied before the object is created, so that the new one does not
            // start from sections loaded earlier.
            if (nUtilMini::EhCloud())
                GanchoLimparRepCfgUsuario();
            // The hook hands over a raw pointer that is owned from here on; a null result falls
            // through to the plain ini object.
            if (TMemIniFile* Ini = GanchoCriarMemIniFile(Arquivo))
                return std::unique_ptr<TMemIniFile>(Ini);
        }
        return std::make_unique<TMemIniFile>(Arquivo);
    } catch (Exception& E) {
        // arg fills only the fixed text, before the original message is appended, so a "%1" inside
        // that message stays as it is. The bare throw below raises the same object again and so
        // keeps its derived class.
        E.SetMessage(
            QStringLiteral("Não foi possível acessar informações do arquivo(%1)!\r\nÉ necessário que o "
                           "usuário do Sistema Operacional tenha autorização para acessar esta pasta ou "
                           "arquivo, para melhor funcionamento do Sistema. Se necessário peça para "
                           "administrador do Sistema Operacional autorizar acessos de leitura.")
                .arg(Arquivo) +
            QStringLiteral("\r\n") + E.Message());
        throw;
    }
}

// Must not call PegarDirIni: that function opens the base ini, which is located through this
// folder, and the two would recurse.
QString PastaBase() {
    return nUtilMini::EhServidor() ? rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder())
                                   : PegarDirUsuario();
}

bool ParametroExaminado(const QString& Parametro, const QString& Caracteres) {
    // With "-/" as Caracteres, "-x" is examined while "-" and "x" are skipped.
    return Caracteres.isEmpty() || (Parametro.size() >= 2 && Caracteres.contains(Parametro[0]));
}

// Adapts GetCmdLineArg to the hook's signature, which returns through a reference. Its address
// also tells RemoverLeitorLinhaComando whether the installed reader is this one.
void Leitor(QString& Result, const QString& Switch, const QString& SwitchChars, QChar Separator) {
    Result = GetCmdLineArg(Switch, SwitchChars, Separator);
}

// The unit's initialisation: installs the reader while the unit is loaded.
struct TUnidadeIni {
    TUnidadeIni() { InstalarLeitorLinhaComando(); }
    ~TUnidadeIni() { RemoverLeitorLinhaComando(); }
} UnidadeIni;

}  // namespace

std::unique_ptr<TMemIniFile> AbrirIni(const QString& Pasta, const QString& Nome, bool PorUsuario) {
    QString Arquivo = rtl::IncludeTrailingPathDelimiter(Pasta) + Nome;
    // The suffix is what follows the last dot, so "Prod.App" becomes "Prod.App.ini" while
    // "Prod.INI" is kept.
    if (!rtl::SameText(QFileInfo(Nome).suffix(), QStringLiteral("ini")))
        Arquivo += QStringLiteral(".ini");
    return Criar(Arquivo, PorUsuario);
}

std::unique_ptr<TMemIniFile> AbrirIniBase(const QString& Sufixo) {
    return Criar(PastaBase() + NomeProduto() + Sufixo + QStringLiteral(".ini"), false);
}

QString PegarDirIni() {
    if (nUtilMini::EhServidor())
        return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
    const QString Padrao = PegarDirUsuario();
    // The base ini is opened anew on each call and released at the end of this statement. The
    // default covers a missing key; a key holding only blanks is caught by the Trim below.
    QString Pasta = AbrirIniBase()->ReadString(QStringLiteral("Caminhos"), QStringLiteral("INI"), Padrao);
    Pasta.replace(u'\\', u'/');
    return rtl::Trim(Pasta).isEmpty() ? Padrao : Pasta;
}

std::unique_ptr<TMemIniFile> AbrirIniProduto(const QString& Sufixo, bool PorUsuario) {
    return AbrirIni(PegarDirIni(), NomeProduto() + Sufixo, PorUsuario);
}

std::unique_ptr<TMemIniFile> AbrirIniPrograma() {
    QString Nome = NomePrograma();
    QString Usuario;
    if (UsuarioConexao(Usuario))
        Nome += u'.' + Usuario;
    // With product "P", program "App" and user "ana" the file is "P.App.ana.ini".
    // PegarNomeBaseIniConexao builds the same name without ".ini", so change both together.
    return AbrirIniProduto(u'.' + Nome, GanchoGuardarIniUsuarioBanco());
}

QString PegarNomeBaseIni() {
    return NomeProduto() + u'.' + NomePrograma();
}

QString PegarNomeBaseIniConexao() {
    QString Result = PegarNomeBaseIni();
    QString Usuario;
    if (UsuarioConexao(Usuario))
        Result += u'.' + Usuario;
    return Result;
}

QString NomeArquivoSeguro(QString Nome) {
    // ".." goes first and single dots stay: "a/../b" becomes "a/_/b" and then "a___b".
    Nome.replace(QStringLiteral(".."), QStringLiteral("_"));
    Nome.replace(u'/', u'_');
    Nome.replace(u'\\', u'_');
    return Nome;
}

QString PegarSecaoIni(const QString& Nome) {
    return Nome;
}

// The result is true even when writing is skipped, so it does not prove that the file was saved; a
// failed write shows only as an exception.
bool GravarIni(TCustomIniFile& Ini) {
    if (!nUtilMini::PodeGravarIniParams())
        return true;
    if (nUtilMini::EhCloudComTela() && !GanchoEhMemIniFile(&Ini))
        return true;
    try {
        Ini.UpdateFile();
    } catch (Exception& E) {
        E.SetMessage(
            QStringLiteral("Não foi possível gravar informações no aquivo(%1)!\r\nÉ necessário que o "
                           "usuário do Sistema Operacional tenha autorização para gravar esta pasta ou "
                           "arquivo, para melhor funcionamento do Sistema. Se necessário peça para "
                           "administrador do Sistema Operacional autorizar acessos de escrita.")
                .arg(Ini.FileName()) +
            QStringLiteral("\r\n") + E.Message());
        throw;
    }
    return true;
}

bool FindCmdLineSwitch(const QString& Switch, const QString& Caracteres, bool IgnoreCase) {
    const Integer Qtde = rtl::ParamCount();
    for (Integer I = 1; I <= Qtde; ++I) {
        const QString Parametro = rtl::ParamStr(I);
        if (!ParametroExaminado(Parametro, Caracteres))
            continue;
        // Copy counts from 1, so this takes as many characters as the switch has, after the prefix
        // character. An empty Switch therefore matches the first parameter examined.
        const QString Parte = rtl::Copy(Parametro, 2, Switch.size());
        if (IgnoreCase ? rtl::AnsiSameText(Parte, Switch) : Parte == Switch)
            return true;
    }
    return false;
}

QString GetCmdLineArg(const QString& Switch, const QString& Caracteres, QChar Separador) {
    const Integer Qtde = rtl::ParamCount();
    for (Integer I = 1; I <= Qtde; ++I) {
        const QString Parametro = rtl::ParamStr(I);
        if (!ParametroExaminado(Parametro, Caracteres))
            continue;
        if (Separador == u' ' || Separador == QChar(0)) {
            // A switch in last place has no value and is passed over. The next parameter is
            // returned as it stands, even if it looks like a switch itself.
            if (rtl::AnsiSameText(rtl::Copy(Parametro, 2, Switch.size()), Switch) && I < Qtde)
                return rtl::ParamStr(I + 1);
            continue;
        }
        // Only the first separator splits: "/Cfg=a=b" with "=" gives the name "Cfg" and the value
        // "a=b". The whole name must match here, not just its start. "/Cfg" alone returns "/Cfg",
        // while "/Cfg=" returns an empty text, the same as an absent switch.
        const qsizetype P = Parametro.indexOf(Separador);
        const QString Nome = (P >= 0 ? Parametro.left(P) : Parametro).mid(1);
        if (rtl::AnsiSameText(Nome, Switch))
            return P >= 0 ? Parametro.mid(P + 1) : Parametro;
    }
    return QString();
}

void InstalarLeitorLinhaComando() {
    nUtilMini::DefinirGetCmdLineArgProc(&Leitor);
}

void RemoverLeitorLinhaComando() {
    // The current reader is learned by swapping in null; if another one had been installed
    // meanwhile, it is put back.
    const nUtilMini::TGetCmdLineArgProc Anterior = nUtilMini::DefinirGetCmdLineArgProc(nullptr);
    if (Anterior != &Leitor)
        nUtilMini::DefinirGetCmdLineArgProc(Anterior);
}

}  // namespace nUtilArquivo
