// The server manager plug-ins of TnDMConexao: server version, stations attached and backup.
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilDll.h"
#include "core/nUtilMini/Textos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"

namespace {

const QString TextoSairSistema =
    QStringLiteral("Favor solicitar aos usuários que saiam do sistema para possibilitar a conversão.\r\n"
                   "Clique em avançar para tentar fazer a conversão novamente.\r\n");
// Built from TextoSairSistema, which must stay defined above it: globals of one file are
// initialised in the order they are written.
const QString TextoSemQuantidade =
    QStringLiteral("Não foi possível determinar a quantidade de estações utilizando o banco de dados.\r\n") +
    TextoSairSistema;

// Shows E's message behind Prefixo as an error.
void MostrarComPrefixo(const QString& Prefixo, const std::exception& E) {
    // A new Exception carries only the joined text; the class of E is not kept.
    nDialogosDados::MostrarExcecao(Exception(Prefixo + rtl::ExceptionMessage(E)));
}

// The manager plug-in loaded for the length of one call.
class TGerente {
public:
    // Only the file name is passed to CarregarDll; the folder in Caminho is dropped. A failed load
    // is not raised here, so callers test Carregado before Funcao.
    explicit TGerente(const QString& Caminho)
        : FNome(QFileInfo(Caminho).fileName()), FHandle(nUtilDll::CarregarDll(FNome)) {}
    ~TGerente() { Liberar(); }
    // A copy would hold the same handle and unload the library a second time.
    TGerente(const TGerente&) = delete;
    TGerente& operator=(const TGerente&) = delete;
    bool Carregado() const { return FHandle != 0; }
    // F must match the exported function's real signature, since the cast checks nothing. The
    // pointer is valid only while the library stays loaded, so it must not be kept beyond this
    // object.
    template <typename F>
    F Funcao(const char* Nome) const {
        auto* P = nUtilDll::ProcurarFuncaoDll(FHandle, Nome);
        if (P == nullptr) {
            throw Exception(QStringLiteral("Method \"") + QString::fromLatin1(Nome) +
                            QStringLiteral("\" not found or not exported."));
        }
        return reinterpret_cast<F>(P);
    }
    void Liberar() { nUtilDll::LiberarDll(FHandle); }
    // Leaves the library loaded after this object goes.
    void Manter() { FHandle = 0; }

private:
    // Must stay declared before FHandle, whose initialiser reads it; members are initialised in
    // declaration order.
    QString FNome;
    nUtilDll::THandleDll FHandle;
};

// A file path cut at its last "\": folder (with the "\") and file name.
QString NomeArquivo(const QString& Caminho) {
    // "C:\dados\BASE.FDB" gives "BASE.FDB". Without a "\" lastIndexOf returns -1, the cut starts
    // at 0 and the whole text comes back.
    return Caminho.mid(Caminho.lastIndexOf(u'\\') + 1);
}

// The file name with its extension replaced by "_yymmdd_hhnnss.fbk".
QString NomeBackup(const QString& Arquivo, TDateTime Momento) {
    // "BASE.FDB" becomes "BASE" plus the stamp and ".fbk". A dot in first position is not taken as
    // the start of an extension, so ".FDB" is kept whole before the stamp.
    const qsizetype Ponto = Arquivo.lastIndexOf(u'.');
    return (Ponto > 0 ? Arquivo.left(Ponto) : Arquivo) + rtl::FormatDateTime(QStringLiteral("_yymmdd_hhnnss"), Momento) +
           QStringLiteral(".fbk");
}

bool ComBarra(const QString& S) {
    return S.endsWith(u'\\');
}

}  // namespace

// The enumerator's name is part of the file name, so renaming a TTipoCon value changes the library
// looked for.
QString TnDMConexao::PegarDllGerente() {
    return rtl::ProgramFolder() + QStringLiteral("/Gerente") +
           rtl::GetEnumName(EnumInfoOf(TTipoCon{}), static_cast<int>(nSQLConnection->TipoCon())) + QStringLiteral(".dll");
}

// The plug-in is asked only while the cache is empty. When the library is not found nothing is
// cached, so the next call tries again and repeats the warning.
QString TnDMConexao::Versao() {
    if (!FVersaoCache.isEmpty()) {
        return FVersaoCache;
    }
    const QString Caminho = PegarDllGerente();
    TGerente Gerente(Caminho);
    if (!Gerente.Carregado()) {
        nDialogosDados::MostrarOk(QStringLiteral("Dll para Versao não encontrada: ") + Caminho, mtWarning);
        return QString();
    }
    const auto Funcao = Gerente.Funcao<TGerenteVersao>("Versao");
    FVersaoCache = Funcao(this);
    // Manter sets the handle to 0, so the destructor does not unload the plug-in after an answer
    // holding "Erro: ".
    if (FVersaoCache.contains(QStringLiteral("Erro: "))) {
        Gerente.Manter();
    }
    return FVersaoCache;
}

// The caller owns the list returned. When the plug-in is not found the user is warned and the list
// comes back empty, not null, so a count of 0 can also mean that nothing was asked.
TStringList* TnDMConexao::PegarUsuarios() {
    auto Lista = std::make_unique<TStringList>();
    nSQLConnection->Open();
    // From here on the end notice must be sent on both ways out, which is why the handler below
    // sends it and rethrows. Open stands before this line, so a failed connection sends neither
    // notice.
    nUtil::NotificarInicioPegarUsuarios();
    try {
        const QString Caminho = PegarDllGerente();
        TGerente Gerente(Caminho);
        if (!Gerente.Carregado()) {
            nDialogosDados::MostrarOk(QStringLiteral("Dll para PegarUsuarios não encontrada: ") + Caminho, mtWarning);
        } else {
            Gerente.Funcao<TGerentePegarUsuarios>("PegarUsuarios")(this, Lista.get());
        }
    } catch (...) {
        nUtil::NotificarFimPegarUsuarios();
        throw;
    }
    nUtil::NotificarFimPegarUsuarios();
    return Lista.release();
}

// A failure is shown to the user and answered with -1, which no real count can be.
Integer TnDMConexao::PegarQuantEstacoes() {
    try {
        const std::unique_ptr<TStringList> Lista(PegarUsuarios());
        return Lista->Count();
    } catch (const std::exception& E) {
        MostrarComPrefixo(TextoSemQuantidade, E);
        return -1;
    }
}

TStringList* TnDMConexao::PegarEstacoesConectadas() {
    // The program's own module is asked when there is one, even if the call was made on another
    // instance.
    const std::unique_ptr<TStringList> Usuarios(nDMConexao_U::nDMConexao ? nDMConexao_U::nDMConexao->PegarUsuarios()
                                                                         : PegarUsuarios());
    QStringList Nomes;
    QList<Integer> Contagens;
    for (Integer I = 0; I < Usuarios->Count(); ++I) {
        const QString Nome = Usuarios->Strings(I);
        qsizetype J = 0;
        // Linear search ignoring case; the first spelling met is the one kept. "PC1", "pc1", "PC2"
        // end as "PC1: 2" and "PC2: 1", in order of first appearance.
        while (J < Nomes.size() && Nomes.at(J).compare(Nome, Qt::CaseInsensitive) != 0) {
            ++J;
        }
        if (J == Nomes.size()) {
            J = -1;
        }
        if (J < 0) {
            Nomes << Nome;
            Contagens << 1;
        } else {
            ++Contagens[J];
        }
    }
    auto Lista = std::make_unique<TStringList>();
    for (qsizetype I = 0; I < Nomes.size(); ++I) {
        Lista->Add(Nomes.at(I) + QStringLiteral(": ") + QString::number(Contagens.at(I)));
    }
    return Lista.release();
}

QString TnDMConexao::PegarTextoEstacoesConectadas() {
    const std::unique_ptr<TStringList> Lista(PegarEstacoesConectadas());
    QStringList Linhas;
    for (Integer I = 0; I < Lista->Count(); ++I) {
        Linhas << Lista->Strings(I);
    }
    return Linhas.join(QStringLiteral("\r\n"));
}

// Raises when other stations are attached, which stops the caller's work; a failure to list them
// is only shown. Once the stations are asked for, the connection is closed on each way out, while
// the marker file skips the check and leaves the connection as it was.
void TnDMConexao::VerificarAcessoExclusivo() {
    if (QFileInfo::exists(rtl::ProgramFolder() + QStringLiteral("/SohDorvel.txt"))) {
        nDialogosDados::MostrarMensagem(QStringLiteral("SohDorvel.txt achado"));
        return;
    }
    nUtil::NotificarAntesContarEstacoes();
    std::unique_ptr<TStringList> Lista;
    try {
        Lista.reset(PegarUsuarios());
    } catch (const std::exception& E) {
        FecharConexao(false);
        MostrarComPrefixo(TextoSemQuantidade, E);
        return;
    }
    try {
        // The list includes this program's own connection, so one entry means exclusive use and
        // three are reported as 2 stations. The text asks for the users again, so the connection
        // may be closed only after the message is built.
        if (Lista->Count() > 1) {
            throw Exception(QStringLiteral("Há ") + QString::number(Lista->Count() - 1) +
                            QStringLiteral(" estação(ões) utilizando o banco de dados.\r\n") + TextoSairSistema +
                            QStringLiteral("\r\nLista de estação(ões):\r\n") + PegarTextoEstacoesConectadas());
        }
    } catch (...) {
        FecharConexao(false);
        throw;
    }
    FecharConexao(false);
}

// Destino goes in as the wish of the caller, possibly empty, and comes back as the path used. On
// Firebird the module's connection is closed while the backup runs and opened again afterwards.
void TnDMConexao::FazerBackup(QString& Destino, bool Local, const QString& Senha, nUtil::InProgressoSimples* Progresso,
                              bool Opcao1, bool Opcao2) {
    const bool Firebird = nDMConexao_U::TipoCon() == TTipoCon::FireBird;
    if (Firebird) {
        nSQLConnection->Close();
    }
    try {
        ExecutarBackup(nSQLConnection->GetDATABASENAME_KEY(), nSQLConnection->Params()->Values(QStringLiteral("USER_NAME")),
                       Senha, Destino, Local, Progresso, Opcao1, false, VersaoBibliotecaCliente,
                       nSQLConnection->VendorLib, Opcao2);
    } catch (...) {
        if (Firebird) {
            // Reopened before the rethrow, so the caller gets the error with the connection
            // working again; if Open itself raises, that exception takes the place of the first.
            nSQLConnection->Open();
        }
        throw;
    }
    if (Firebird) {
        nSQLConnection->Open();
    }
}

// Works with "\" throughout and turns the result back to "/" at the end if a path it used had one.
// An empty Destino means the program's folder, or for a local backup the folder in DestinoOpcao or
// else that of the database. It only builds text: no folder is created or checked.
QString TnDMConexao::MontarDestinoBackup(const QString& Banco, const QString& Destino, bool Local,
                                         const QVariant& DestinoOpcao, TDateTime Momento) {
    // Noted before the replacement below wipes out the evidence.
    bool Barra = Banco.contains(u'/');
    QString Caminho = Banco;
    Caminho.replace(u'/', u'\\');
    const QString Arquivo = NomeArquivo(Caminho);
    QString Resultado;
    if (Destino.isEmpty() && !Local) {
        QString Pasta = rtl::ProgramFolder();
        Pasta.replace(u'/', u'\\');
        Barra = Barra || rtl::ProgramFolder().contains(u'/');
        Resultado = Pasta + (ComBarra(Pasta) ? QString() : QStringLiteral("\\")) + NomeBackup(Arquivo, Momento);
    } else if (Destino.isEmpty()) {
        if (!DestinoOpcao.isNull() && !DestinoOpcao.toString().isEmpty()) {
            QString Pasta = DestinoOpcao.toString();
            Barra = Barra || Pasta.contains(u'/');
            Pasta.replace(u'/', u'\\');
            Resultado = Pasta + (ComBarra(Pasta) ? QString() : QStringLiteral("\\")) + NomeBackup(Arquivo, Momento);
        } else {
            // The path on the server: the key without its "server:" part; a one-letter part is a
            // drive letter. A key without ":" is the path itself.
            QString Resto = Caminho;
            // "srv:C:\dados\base.fdb" splits into "srv" and "C:\dados\base.fdb", and the server is
            // dropped. "C:\dados\base.fdb" splits into "C" and "\dados\base.fdb", so the
            // one-letter part is put back.
            const QString Parte = nUtilMini::RetirarToken(Resto, QStringLiteral(":"));
            if (Resto.isEmpty()) {
                Resto = Parte;
            } else if (Parte.size() == 1) {
                Resto = Parte + u':' + Resto;
            }
            // The folder is cut after its last "\"; without one it is empty and the result is the
            // bare backup name.
            Resultado = Resto.left(Resto.lastIndexOf(u'\\') + 1) + NomeBackup(NomeArquivo(Resto), Momento);
        }
    } else {
        Resultado = Destino;
        Barra = Barra || Resultado.contains(u'/');
        Resultado.replace(u'/', u'\\');
        // A trailing separator marks a folder, which gets a stamped name; any other Destino is
        // taken as the exact file name, without a stamp.
        if (ComBarra(Resultado)) {
            Resultado += NomeBackup(Arquivo, Momento);
        }
    }
    if (Barra) {
        Resultado.replace(u'\\', u'/');
    }
    return Resultado;
}

void TnDMConexao::ExecutarBackup(const QString& Banco, const QString& Usuario, const QString& Senha, QString& Destino,
                                 bool Local, nUtil::InProgressoSimples* Progresso, bool Opcao1, bool Reservado,
                                 const QString& VersaoCliente, const QString& BibliotecaCliente, bool Opcao2) {
    const QString Caminho = PegarDllGerente();
    TGerente Gerente(Caminho);
    if (!Gerente.Carregado()) {
        nDialogosDados::MostrarOk(QStringLiteral("Dll para backup não encontrada: ") + Caminho, mtWarning);
        return;
    }
    const auto Backup = Gerente.Funcao<TGerenteBackup>("Backup");
    // Only a local backup with no destination given passes without the connection's password.
    // Checked before any folder is made or the plug-in's backup is run.
    if ((!Local || !Destino.isEmpty()) && Senha != nSQLConnection->Params()->Values(QStringLiteral("PASSWORD"))) {
        throw Exception(QStringLiteral("É obrigatório a senha para backup local ou em local específico no servidor"));
    }
    QVariant DestinoOpcao;
    if (Destino.isEmpty() && Local) {
        DestinoOpcao = LerValorCampo(QStringLiteral("OPCAOSISTEMA"), QStringLiteral("DESTINOBACKUP"), QString());
    }
    // Remembers that the folder came from the system option, the one case in which a failed backup
    // is tried elsewhere.
    const bool DaOpcao = Destino.isEmpty() && Local && !DestinoOpcao.isNull() && !DestinoOpcao.toString().isEmpty();
    // Taken once, so that a second attempt carries the same stamp in its name as the first.
    const TDateTime Momento = nUtil::DataHoraAtual();
    QString Arquivo = MontarDestinoBackup(Banco, Destino, Local, DestinoOpcao, Momento);
    // Tests Destino and not Arquivo, which already has the file name added. mkpath also succeeds
    // when the folder exists.
    if (!Local && (Destino.endsWith(u'/') || Destino.endsWith(u'\\'))) {
        // A folder given: it is made here unless the backup is local to the server.
        const QString Pasta = QFileInfo(Arquivo).absolutePath();
        if (!QDir().mkpath(Pasta)) {
            throw Exception(QStringLiteral("Não foi possível criar a pasta ") + Pasta + u'.');
        }
    }
    bool Refeito = false;
    try {
        Backup(Banco, Usuario, Senha, Arquivo, Local, Progresso, Opcao1, Reservado, VersaoCliente, BibliotecaCliente,
               Opcao2);
    } catch (const std::exception& E) {
        // Spaces, tabs and line breaks are removed and case is levelled, so a path or phrase
        // wrapped over two lines still matches: "cannot open\r\nbackup file" becomes
        // "CANNOTOPENBACKUPFILE".
        const auto Normalizar = [](QString S) {
            S = S.toUpper();
            S.remove(u' ');
            S.remove(u'\r');
            S.remove(u'\n');
            S.remove(u'\t');
            return S;
        };
        const QString Msg = Normalizar(rtl::ExceptionMessage(E));
        // Only a message about the backup file itself justifies another folder; other errors, and
        // those for a destination the caller chose, go up unchanged.
        if (!DaOpcao || (!Msg.contains(Normalizar(QStringLiteral("gbak: ERROR: cannot open backup file ") + Arquivo)) &&
                         !Msg.contains(Normalizar(QStringLiteral("either missing or incorrect for file"))))) {
            throw;
        }
        // A null option makes MontarDestinoBackup fall back to the database's own folder. A
        // failure of this second attempt is not caught here.
        Arquivo = MontarDestinoBackup(Banco, Destino, Local, QVariant(), Momento);
        Backup(Banco, Usuario, Senha, Arquivo, Local, Progresso, Opcao1, Reservado, VersaoCliente, BibliotecaCliente,
               Opcao2);
        Refeito = true;
    }
    Gerente.Liberar();
    // Assigned only after a backup succeeded, so on an exception the caller's value is unchanged.
    Destino = Arquivo;
    if (Refeito) {
        // After a second attempt Destino carries this note behind the path, so it can be shown but
        // not opened as a file name.
        Destino += QStringLiteral(" {confira o destino do backup}");
    }
}
