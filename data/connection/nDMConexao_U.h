#pragma once
// The connection data module: TnDMConexao owns the program's connection (nSQLConnection), runs
// the checks that follow every connect (conversion lock, transaction counter, server and client
// versions), registers the pooled connection definition "tarnex", makes commands and second
// connections, nests transactions, fetches pending rows before a commit or a close, closes the
// connection when the user is idle and reconnects. docs/data-connection.md tells the story.
//
//   nDMConexao_U::nDMConexao = new TnDMConexao;            // the launcher; the viewer has none
//   nDMConexao_U::nDMConexao->nSQLConnection->Params()->...  // the login fills the parameters
//   nDMConexao_U::nDMConexao->nSQLConnection->Open();        // after-connect checks run here
//
// Programs without a connection module (the report viewer) leave nDMConexao empty, and the unit
// routines answer with their defaults:
//
//   if (nDMConexao_U::TipoCon() == TTipoCon::PostgreSQL) { ... }
//
// Threads: the module and its connection belong to the main thread (the worker connection,
// nUtilConnectionThread_U.h, calls in while holding its own lock).
#include <QString>
#include <utility>
#include <vector>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/rtl/DateTime.h"
#include "data/datasets/nDM_U.h"

class TDataSet;
class TFDDataSet;
class TnSQLConnection;
class TnSQLDataSet;
class QEvent;
class QObject;
class TnTimer;
class TnTimerThread;
class TStringList;
class TStrings;
class InGerenteTempo;

class TnDMConexao;

namespace nDMConexao_U {

// The program's connection module; null while the program has none. The module's destructor
// empties it when it points there.
inline TnDMConexao* nDMConexao = nullptr;

// The database kind of the module's connection; without a module the process-wide current kind
// (nTipos::TipoConAtual).
TTipoCon TipoCon();
// The server version class set after connect; without a module FireBirdODS10_1v1_5.
TVerCon VerCon();
// Whether the connection stays open between statements (False marks an idle close); without a
// module True.
bool ManterConexao();

// The session settings an Oracle connection runs after connect, in order.
QStringList ComandosSessaoOracle();

// Fills core's hooks that answer for the program's module (nDMConexao): the support report's
// connection, server-version and connected-stations lines and the proxy's private query (a
// NovaConexao opened with its read-only transaction, closed when freed). Every module's
// constructor runs it; while nDMConexao is empty they answer as without a module.
void InstalarGanchosCore();

}  // namespace nDMConexao_U

class TnDMConexao : public TnDM {
    TARNEX_CLASS(TnDMConexao, TnDM)
public:
    // Named "nDMConexao" (its connection then sets the process-wide kind), with nSQLConnection
    // in its design settings: no login prompt, transactions logged, the design parameters but
    // the credentials, which the login fills.
    explicit TnDMConexao(TComponent* AOwner = nullptr);
    ~TnDMConexao() override;

    // --- Exception messages and session (nDMConexao_Excecao.cpp, nDMConexao_Sessao.cpp) --------
    // Turns a database exception into a message an accounting office understands: reports it to
    // the activity event (kind 9, but for EnField and EnParam) and the general log, then the
    // first rule whose text occurs in the message (ASCII case ignored) shows its dialog,
    // reconnects (closes and Reconectar(0)) or ends the program; a message no rule knows is
    // shown as it is. Raises only what the dialogs and Reconectar raise. Sender may be nil.
    void TratarExcecao(TObject* Sender, const std::exception& E);
    // Whether the database answers: the first row of VERSAO can be read (LerValorCampo).
    bool BancoAcessivel();
    // TnDMSQLDataSet::PegarValorCampo of the program's SQL module, else of a throw-away one on
    // nSQLConnection; database errors pass.
    QVariant LerValorCampo(const QString& ATabela, const QString& ACampo, const QString& AFiltro);

    // Who logged in, set by the rights module's login. SetUsuario writes "inicio " + the name to
    // the general log; the password stays in memory only, never logged, shown nor streamed.
    const QString& Usuario() const { return FUsuario; }
    void SetUsuario(const QString& Value);
    Integer CodigoUsuario() const { return FCodigoUsuario; }
    void SetCodigoUsuario(Integer Value) { FCodigoUsuario = Value; }
    const QString& Senha() const { return FSenha; }
    void SetSenha(const QString& Value) { FSenha = Value; }
    // The user's NIVELUSUARIO is not "2"; the user's FORMAAVISOAGENDA is "1".
    bool UsuarioNaoNivel2() const { return FUsuarioNaoNivel2; }
    void SetUsuarioNaoNivel2(bool Value) { FUsuarioNaoNivel2 = Value; }
    bool FormaAvisoAgenda() const { return FFormaAvisoAgenda; }
    void SetFormaAvisoAgenda(bool Value) { FFormaAvisoAgenda = Value; }
    // The chosen connection configuration and the document-portal token, set at login; the
    // "/CarRel:" switch, set at creation.
    QString NomeConexao;
    QString PapiraAuth;
    // The logged user's e-mail (USUARIO.EMAILUSUARIO), set by the rights module's login.
    QString UsuarioEmail;
    bool CarregarRelatorios = false;
    // A database conversion is running (record forms then open without an action).
    bool ConvertendoBanco = false;
    // A record form that may free its data module does so when it goes (on by default).
    bool DestruirDMComForm = true;
    // Field frames round their control widths to steps of doubling widths (off by default).
    bool ArredondarLarguraControles = false;
    // The launcher's report tools: data-model file and report DLL folder (set by its login form),
    // folder of the DLL sources and the report-variables DLL.
    QString DataModel;
    QString DirBaseDll;
    const QString& DirBaseFontes() const { return FDirBaseFontes; }
    void SetDirBaseFontes(const QString& Value) { FDirBaseFontes = Value; }
    const QString& DllRepVar() const { return FDllRepVar; }
    void SetDllRepVar(const QString& Value) { FDllRepVar = Value; }
    // The text of the last database-conversion error.
    const QString& ErroConversao() const { return FErroConversao; }
    void SetErroConversao(const QString& Value) { FErroConversao = Value; }
    // The selection data module (not owned; nil when it goes). Setting one binds its selection to
    // nSQLConnection and lets the rights module re-apply the user's fixed selection, through the
    // two hooks of nDMConexao_U.
    TnDM* DMSelecao() const { return FDMSelecao; }
    void SetDMSelecao(TnDM* Value);
    // The connection-wide fetch defaults of record modules and of consultation modules
    // (nmfDesconhecido: none).
    TnModoFetch PerfCadNaoTrazNada = nmfDesconhecido;
    TnModoFetch PerfCadNaoTrazNadaCon = nmfDesconhecido;
    // The table modules leave their lookup datasets as they are (TnDMClientDataSet::AtualizarDCLookup).
    bool PerfConNaoAtualizarDCLookup = false;
    // The document-portal token: PapiraAuth; in cloud mode USUARIO.PAPIRAAUTH of CodigoUsuario
    // (null as empty) deciphered with the field key (nUtilCripto::ChaveCampo).
    QString PegarPapiraAuth();
    // The switches that start another program of the suite for this session: "/Auto",
    // "/Con:" + NomeConexao, "/Mod:" + the running module's name (GanchoNomeModuloAtual),
    // "/Usu:" + Usuario and, in internal-use mode, "/CarRel:Sim" or "/CarRel:Não" by
    // CarregarRelatorios. A name holding '"' or a control character raises (it would change the
    // switches). MontarLinhaComando is the same as one text, names in double quotes, separated
    // by blanks; the programs' runners take the argument list.
    QStringList MontarParametrosLinhaComando();
    QString MontarLinhaComando();

    // Creates the module and runs the login (the launcher's login form) on it; the program ends
    // (rtl::Halt(0)) when nSQLConnection is not connected afterwards.
    TnDMConexao(TComponent* AOwner, const std::function<void(TnDMConexao&)>& Login);
    // Takes the package file names the launcher's login form collected for the chosen module,
    // blanks and repeated names (case ignored) left out, in place of the ones taken before.
    void RegistarPacote(const TStrings& Pacotes);
    const QStringList& PacotesRegistrados() const { return FPacotesRegistrados; }
    // Loads the registered packages not yet in the package list with the plug-in loader (bare
    // names, from its plug-in folders only) and lists each one loaded, so that
    // nDMConexao_U::FecharPacotes unloads it. The packages that could not be loaded raise one
    // error naming them, after the others are loaded.
    void AbrirPacotes();

    // The usage-time manager (not owned; the users subsystem sets it at creation).
    InGerenteTempo* GerenteTempo = nullptr;
    // After the user confirms a new fixed selection: Campos, the changed selection fields
    // separated by ";" (MudouEmpresa: CODIGOEMPRESA among them). Nothing when Campos is empty.
    // The usage-time manager restarts; then every live data module, newest first, behind a
    // progress display and with TnDMClientDataSet::Reconfigurando raised: a table module
    // without client dataset is freed, an inactive one left, an active one refreshed when it
    // PodeRefresh or depends on a changed field (VerificaSelecaoManual, else
    // PegarVerificaSelecao; "~" none); any other module has its time control and fixed
    // activity reset and is refreshed. A module whose refresh fails (EAbort aside) is freed,
    // with its form, and named in one warning at the end. Never raises for one module.
    void ReconfigurarDM(const QString& Campos, bool MudouEmpresa);
    // Whether a name of the ";"-list Nomes equals one of Campos, case ignored.
    static bool AlgumCampoAlterado(const QStringList& Campos, const QString& Nomes);
    // The warning's line for a module that failed with Mensagem: a TnDM names the form that
    // created it (" (Criado por frmX)" or " (Criador Desconhecido)") and ends the name with
    // CR LF, any other module with a blank; then "-> Mensagem: " + Mensagem + CR LF.
    static QString RegistrarErroReconfigurar(TComponent* AModulo, const QString& Mensagem);

private:
    QString FUsuario;
    Integer FCodigoUsuario = 0;
    QString FSenha;
    bool FUsuarioNaoNivel2 = false;
    bool FFormaAvisoAgenda = false;
    QString FDirBaseFontes;
    QString FDllRepVar;
    QString FErroConversao;
    TnDM* FDMSelecao = nullptr;
    QStringList FPacotesRegistrados;

public:

    // The program's connection, owned by the module; AfterConnect is nSQLConnectionAfterConnect.
    TnSQLConnection* nSQLConnection = nullptr;

    // Server version class and text found after connect.
    TVerCon VerCon = FireBirdODS10_1v1_5;
    QString VersaoServidor;
    // File version of the Firebird client library; while it is not empty the Firebird version
    // checks are not repeated.
    QString VersaoBibliotecaCliente;
    void SetVersaoBibliotecaCliente(const QString& Value) { VersaoBibliotecaCliente = Value; }
    // The transaction counter was checked (once per module).
    bool TransacoesVerificadas = false;
    // Skips the conversion lock and the version re-check.
    bool ModoTeste = false;

    // --- Idle-connection control -------------------------------------------------------------------
    // A few seconds after the user's last input the connection is closed when nothing stands in
    // the way; the next dataset access reconnects (and the after-connect re-arms the timer).
    //
    //   DM->ControleConexao(false);            // a record form before a post
    //   try { ...; } catch (...) { DM->ControleConexao(!DM->SemControleConexao); throw; }
    //   DM->ControleConexao(!DM->SemControleConexao);

    // The idle timer: a TnTimer owned by the module, named "nDMConexaoControleConexaoTimer"; a
    // TnTimerThread in a server process. Both nullptr while the idle control is off.
    TnTimer* TimerControleConexao = nullptr;
    std::unique_ptr<TnTimerThread> TimerThreadControleConexao;
    // Tick counts (rtl::GetTickCount): when the timer was last armed, and when the idle check
    // last ran from the timer path.
    Cardinal InicioControleConexao = 0;
    Cardinal UltimaVerificacaoConexao = 0;
    // Suspensions not yet resumed (never below 0).
    Integer ContadorControleConexao = 0;
    // True: the idle control never runs (False at creation).
    bool SemControleConexao = false;
    // Logs "ControleConexao" + "True"/"False"; nothing more with SemControleConexao or without
    // PodeDesconectar. False suspends (KeepConnection True, the counter up, the input handler
    // removed and the timer freed, disabled in run mode 7); True resumes once the counter is
    // back at 0: the input handler named after the class, the timer created when missing
    // (5000 ms, 60000 for product 3) and armed.
    void ControleConexao(bool Ativar);
    // The timer tick, the idle check: logged "TnDMConexao.DoTimerControleConexao INICIO"; nothing
    // unless PodeDesconectar. A dataset with a BlockReadSize stops it ("... não Pode " + name +
    // CR LF + SQL). Inside a transaction of the module it only logs and re-arms; in one opened
    // outside the counter LastAll(True) and CommitAll. Otherwise the timer stops, LastAll(True),
    // the connection closes with KeepConnection False, and "... FIM desconectado" (or
    // "conectado", the timer re-armed, when it stayed open).
    void DoTimerControleConexao(TObject* Sender);
    // The input handler: the input counted for the active form (nUtil::GanchoContarAcaoFormAtivo),
    // then RenovarControleConexao.
    void DoMessageControleConexao(QObject* Receptor, const QEvent* Evento, bool& Handled);
    // At most every 10 s: the timer restarted from now (UltimoLastAll too); after 5 minutes
    // without an idle check the check runs at once ("Forcado LastAll inicio"/"... fim").
    void RenovarControleConexao();
    // Arms the timer again from now.
    void ReiniciarTimerControleConexao();
    // Enables or disables whichever timer exists.
    void SetTimerControleConexaoAtivo(bool Ativo);

    // --- Nested transactions ----------------------------------------------------------------------
    // Only the outermost start and the matching last commit or rollback reach nSQLConnection;
    // the others count. Every call logs its name and the new depth ("TnDMConexao.Commit 0").
    //
    //   DM->StartTransaction(1);
    //   try { ...; DM->Commit(1); } catch (...) { DM->RollBack(1); throw; }
    //
    // Outermost start: a transaction already open (outside the counter) is used and left alone
    // by the outermost commit or rollback; a read-write start while the open one is read-only
    // runs LastAll(True) first and starts read-write when nothing is left open. The mark of the
    // outermost start is kept; an inner start with another mark shows the "falha no controle de
    // transações" box with the call stack in internal use (not in test mode). A start below 0
    // raises.
    void StartTransaction(Integer Id, bool Marca = true, bool SomenteLeitura = false);
    void StartTransactionRO(Integer Id) { StartTransaction(Id, true, true); }
    // Counter - 1; at 0 the physical commit (then, on Firebird with LastAllAoComitar, LastAll
    // (False) at most every 30 s); below 0 back to 0. After a rollback at an inner level the
    // outermost commit rolls back instead and raises "TnDMConexao.Commit: a transação foi
    // desfeita num nível interno.".
    void Commit(Integer Id);
    void CommitRO(Integer Id) { Commit(Id); }
    // Counter - 1; at 0 the physical rollback; above 0 the transaction becomes rollback-only.
    void RollBack(Integer Id);
    void RollBackRO(Integer Id) { RollBack(Id); }
    // Commits every level, then a transaction still open (one opened outside the counter).
    void CommitAll(Integer Id);
    // Commits the open read-write transaction of a marked outermost start and starts it again
    // (100 ms apart), logging "ForceCommitStartTransaction" and its summary line; the counter
    // stays. Nothing on Oracle without "ForceTran.txt", while DatasetPendente, in a read-only,
    // unmarked or rollback-only transaction.
    void ForceCommitStartTransaction(Integer Id);
    // ForceCommitStartTransaction at most once per PegarTempoCTMilSeg milliseconds; never with 0.
    void ForceCommitStartTransactionPorTempo(Integer Id);
    // OPCAOSISTEMA.TEMPOCTMILSEG, read once on a second connection (so that a failing read
    // leaves the module's transaction alone): null 0, a failing read 10000.
    Integer PegarTempoCTMilSeg();
    // True when a dataset of the connection may still hold unread rows (logged, then
    // LastAll(True)): a table module's active client dataset not at ProviderEOF, or an active
    // dataset with BlockReadSize 0 or 50.
    bool DatasetPendente();
    // Nesting depth of the module's transactions (0 at rest).
    Integer TransactionCount() const { return FTransactionCount; }
    // The outermost start found a transaction open; the mark of the outermost start.
    bool TransacaoExterna() const { return FTransacaoExterna; }
    bool MarcaTransacao() const { return FMarcaTransacao; }
    // Commit runs LastAll on Firebird (False at creation).
    bool LastAllAoComitar = false;
    // Tick counts (rtl::GetTickCount) of the last LastAll of Commit and of the last forced commit.
    Cardinal UltimoLastAll = 0;
    Cardinal UltimoForceCommit = 0;

    // --- Connection upkeep ------------------------------------------------------------------------
    // Whether the connection may be closed and reopened: always on Firebird, on the other kinds
    // unless the switch "nao.desconectar" is on.
    bool PodeDesconectar() const;
    // Fetches the rest of every open result of nSQLConnection, so that a commit or a close
    // loses no rows: logs "LastAll" (and "LastAll. fim"); nothing more unless connected and
    // PodeDesconectar. Per dataset of the connection: an inactive one is unprepared; the query
    // of a table data module whose client dataset is in browse or edit and has rows to come has
    // them fetched (position kept, an edit kept and put back in edit with its values; a failing
    // fetch is logged, not raised); any other active one is reported to the activity hook
    // ("LastAll.Active " + name + " " + command text), closed and unprepared.
    void LastAll(bool MostrarProgresso);
    // Closes and reopens the connection, Milissegundos apart (rtl::Sleep), after LastAll when
    // connected; nothing unless PodeDesconectar. Inside a transaction of the module it writes
    // the call stack to PegarDirTemp() + "erro_reconectar_transacao_aberta.txt" and raises,
    // leaving the connection as it is.
    void Reconectar(Integer Milissegundos);

    // The executable file name of the suite's SQL tool, whose connection stays open after a
    // version problem (compared ignoring case); empty: no program is that tool.
    static inline QString NomeFerramentaSQL;
    // Whether the running program is that tool.
    static bool EhFerramentaSQL();

    // --- Character-set check (nDMConexao_Charset.cpp) --------------------------------------------
    // The first step after every connect, once per module: a PostgreSQL database whose LC_CTYPE
    // is not pt_BR.UTF-8 ("UTF8" taken as "UTF-8", case ignored), an Oracle one whose
    // NLS_CHARACTERSET is neither WE8MSWIN1252 nor WE8ISO8859P1, or an SQL Server one whose
    // collation is not Latin1_General_CI_AS ends the program (rtl::Halt): with the command-line
    // switch "auto" the warning, "\r" as blanks, goes to ProgramFolder() +
    // "/Erro_Charset_BancoDados.erro.txt" (Windows-1252) and the exit code is 1; otherwise it is
    // shown and the exit code is 0. Nothing with the marker "NaoValidarCharset", in the SQL tool
    // (NomeFerramentaSQL), on Firebird and ODBC, or when CharsetVerificado. The query runs through
    // nUtilDB::AbrirSQLParams: a failing one is shown there and its EAbort leaves the connect,
    // CharsetVerificado already set.
    void VerificarCharset();
    bool CharsetVerificado = false;
    // The query of a kind (empty: no check), the recommendation line for the upper-cased value
    // read (empty: accepted) and the warning text.
    static QString ConsultaCharset(TTipoCon Tipo);
    static QString RecomendacaoCharset(TTipoCon Tipo, const QString& Charset);
    static QString AvisoCharset(const QString& Charset, const QString& Recomendacao);

    // --- Connect events ---------------------------------------------------------------------------
    // The checks after every connect, in order: VerificarCharset; log line; Oracle session
    // settings; after an idle close (KeepConnection False) only the timer is re-armed and
    // KeepConnection set again; the conversion lock; Firebird: transaction counter and versions, Oracle and SQL Server: the
    // version; the pooled definition "tarnex". Problems show a message, close the connection or
    // end the program; they never raise.
    void nSQLConnectionAfterConnect(TObject* Sender);
    // The schema-migration module's AfterConnect: nSQLConnectionAfterConnect, then, unless
    // ModoTeste or internal use, ends the program when the database version is below the
    // program's.
    void VerificarVersaoAposConectar(TObject* Sender);

    // --- Commands ---------------------------------------------------------------------------------
    // nSQLConnection->ExecuteDirect; a failure raises the same exception with "\r\n\r\nNo sql:\r\n"
    // and the SQL text appended to its message.
    Integer ExecuteDirect(const QString& SQL);
    // A dataset on nSQLConnection, no owner (the caller frees it), no parameter check, not
    // prepared, forward-only unless the switch "createcommand.bidirecional" is on.
    TnSQLDataSet* CreateCommand();
    // CreateCommand with SQL as its text; freed when setting the text raises.
    TnSQLDataSet* CreateCommandSQL(const QString& SQL);
    // CreateCommandSQL, open; freed when opening raises. The caller frees it.
    TDataSet* AbrirCommand(const QString& SQL);
    // A clone of nSQLConnection (not connected; the caller frees it) with a read-only
    // TnFDTransaction of its own, owned by the module, named "Transaction_" + a counter; the
    // module frees the transaction when the clone goes.
    TnSQLConnection* NovaConexao();

    // --- Server manager (nDMConexao_Gerente.cpp) ---------------------------------------------------
    // The per-kind manager plug-in, loaded for one call and unloaded after it, by its bare name
    // from the plug-in folders (nUtilDll): "Gerente" + the kind's name + ".dll", which the loader
    // finds as "libGerenteFireBird.so". Its exports have C linkage and take this module:
    //   QString Versao(TnDMConexao*);  void PegarUsuarios(TnDMConexao*, TStringList*);
    //   void Backup(Banco, Usuario, Senha, Destino, Local, Progresso, Opcao1, False,
    //               VersaoCliente, BibliotecaCliente, Opcao2)  (see TGerenteBackup).
    using TGerenteVersao = QString (*)(TnDMConexao* DM);
    using TGerentePegarUsuarios = void (*)(TnDMConexao* DM, TStringList* Lista);
    using TGerenteBackup = void (*)(const QString& Banco, const QString& Usuario, const QString& Senha,
                                    const QString& Destino, bool Local, nUtil::InProgressoSimples* Progresso,
                                    bool Opcao1, bool Reservado, const QString& VersaoCliente,
                                    const QString& BibliotecaCliente, bool Opcao2);
    // The program folder + "Gerente" + the name of nSQLConnection's kind + ".dll".
    QString PegarDllGerente();
    // The server's version text from the plug-in, kept for the life of the module once not
    // empty. Without the plug-in: empty after a warning (asked again next time); a plug-in
    // without "Versao" raises. A result holding "Erro: " leaves the plug-in loaded.
    virtual QString Versao();
    // One line per attachment to the database, each the station's name; the caller owns the list.
    // Opens nSQLConnection; without the plug-in an empty list after a warning.
    TStringList* PegarUsuarios();
    // The lines of PegarUsuarios, this station included; -1, after an error box, when it fails.
    virtual Integer PegarQuantEstacoes();
    // One line per distinct station (case ignored), in order of first appearance: name + ": " +
    // its attachments. The caller owns the list.
    TStringList* PegarEstacoesConectadas();
    // PegarEstacoesConectadas joined with CR LF.
    QString PegarTextoEstacoesConectadas();
    // Raises "Há n estação(ões) utilizando o banco de dados. ..." when another station uses the
    // database; a failing station list is shown and counts as no obstacle. Afterwards the
    // connection is closed unless Oracle. "SohDorvel.txt" in the program folder skips the check.
    void VerificarAcessoExclusivo();
    // A backup through the plug-in: on Firebird the connection is closed first and opened again
    // at the end (also after a failure). Destino gets " {confira o destino do backup}" when the
    // configured folder failed and the database's own folder was used.
    void FazerBackup(QString& Destino, bool Local, const QString& Senha, nUtil::InProgressoSimples* Progresso,
                     bool Opcao1, bool Opcao2);
    void ExecutarBackup(const QString& Banco, const QString& Usuario, const QString& Senha, QString& Destino,
                        bool Local, nUtil::InProgressoSimples* Progresso, bool Opcao1, bool Reservado,
                        const QString& VersaoCliente, const QString& BibliotecaCliente, bool Opcao2);
    // The backup file for the database key Banco at Momento: Destino given (a folder when it ends
    // with "/" or "\": the database's file name appended); else, Local, the configured folder
    // DestinoOpcao (null: the database's own folder); else the program folder. The file name's
    // extension becomes "_yymmdd_hhnnss.fbk". "/" in the key or Destino keeps "/" as separator.
    static QString MontarDestinoBackup(const QString& Banco, const QString& Destino, bool Local,
                                       const QVariant& DestinoOpcao, TDateTime Momento);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The Firebird transaction counter and the database's ODS major version.
    struct TContadorTransacoes {
        Int64 Proxima = 0;
        Integer OdsMajor = 0;
    };
    virtual TContadorTransacoes LerContadorTransacoes();
    // The first row of SQL's result (empty without rows), read on a clone of nSQLConnection
    // freed afterwards.
    QVariantList LerPrimeiraLinhaCopia(const QString& SQL);

    // The steps of the after-connect sequence.
    void VerificarConversao();
    void VerificarTransacoes();
    void VerificarVersoesFirebird();
    void AlinharArquivosClienteFirebird();
    void VerificarVersaoOracle();
    void VerificarVersaoMSSQL();
    void RegistrarDefinicaoConexao();

private:
    // The database version as the conversion lock and the re-check read it; false when null.
    bool LerVersaoBanco(Cardinal& Versao);
    // Closes nSQLConnection unless it is Oracle's (and, with ExcetoFerramenta, unless this is
    // the SQL tool).
    void FecharConexao(bool ExcetoFerramenta);
    // LastAll's keeping of an edit in progress: in dsEdit the record's values (after
    // UpdateRecord) and the edit cancelled; Null otherwise. Back in edit with them afterwards.
    static QVariant GuardarEdicao(TDataSet* DataSet);
    // LastAll's work on one dataset of the connection; Mostrado: the progress was shown.
    void LastAllDataSet(TFDDataSet* DS, nUtil::InProgressoSimples* Progresso, bool& Mostrado);
    // Back in edit with the values, the focused edit box's caret at its end.
    static void RestaurarEdicao(TDataSet* DataSet, const QVariant& Valores);
    // GuardarEdicao for the dataset of every detail form of AForm (the module's form); the
    // details and their values, in order.
    static std::vector<std::pair<TDataSet*, QVariant>> GuardarEdicaoDetalhes(TComponent* AForm);
    static void RestaurarEdicaoDetalhes(const std::vector<std::pair<TDataSet*, QVariant>>& AEdicoes);

    // The outermost commit or rollback (Confirmar: commit).
    void EncerrarTransacao(Integer Id, bool Confirmar);

    Integer FTransactionCount = 0;
    bool FTransacaoExterna = false;
    bool FMarcaTransacao = true;
    // An inner level rolled back: the outermost commit must roll back.
    bool FDesfeitaNivelInterno = false;
    Integer FTempoCTMilSeg = -1;
    QString FVersaoCache;
    Cardinal FContadorTransacoesNovas = 0;
    // The clones of NovaConexao alive, with their transactions.
    std::map<TComponent*, TComponent*> FTransacoesNovas;
};

// --- Exception messages and session ------------------------------------------------------------
namespace nDMConexao_U {
// The object the activity event of TratarExcecao names: the active form's data module when the
// active form is a framework form, else the active form. The form framework fills it; nil while
// empty.
inline constinit nUtil::TGanchoRotina<TObject*()> GanchoRemetenteExcecao;
// Puts the screen cursor back to the default (TratarExcecao, before its dialogs); the data-modules
// library fills it (nDataModules::Inicializar).
inline constinit nUtil::TGanchoRotina<void()> GanchoCursorPadrao;
// The display name of the running module (the module helpers' PegarNomeModulo of
// PegarModuloAtual); empty, as for an unknown module, while empty.
inline constinit nUtil::TGanchoRotina<QString()> GanchoNomeModuloAtual;
// SetDMSelecao's hooks: the selection module binds its selection object to the connection; the
// rights module re-applies the user's fixed selection (nothing while it has no module).
inline constinit nUtil::TGanchoRotina<void(TnDM* ADMSelecao, TnSQLConnection* AConexao)> GanchoVincularSelecao;
inline constinit nUtil::TGanchoRotina<void()> GanchoSetarDMSelecaoFixa;
// Closes the form of the screen with that component name, when there is one (the form
// framework's AcharForm); ReconfigurarDM's way to close a failed module's form.
inline constinit nUtil::TGanchoRotina<void(const QString& ANome)> GanchoFecharForm;

// The package list: module file names without folder, each with its handle; created on first
// call, case ignored. The form framework's package loaders add to it (AdicionarPacote) too.
TStringList* ListaPacotes();
// Adds Nome with Handle; False, with nothing added, when the name is listed already.
// Handles are the plug-in loader's (nUtilDll::THandleDll).
bool AdicionarPacote(const QString& Nome, std::uintptr_t Handle);
// The handle of the list's line Indice.
std::uintptr_t HandlePacote(Integer Indice);
// The file extension of the platform's run-time packages (compared ignoring case).
inline const QString ExtensaoPacote = QStringLiteral(".bpl");
// Unloads every module of the list from the first, run-time packages (ExtensaoPacote) with the
// package unloader and the others with the library unloader, then frees the list; nothing
// without a list. The end of the program frees the list without unloading.
void FecharPacotes();
// The two unloaders. Both are nUtilDll::LiberarDll, a run-time package being a plug-in library
// on this platform, until replaced (tests); nullptr puts LiberarDll back.
using TDescarregarModulo = void (*)(std::uintptr_t Handle);
void DefinirDescarregadores(TDescarregarModulo Pacote, TDescarregarModulo Biblioteca);
}  // namespace nDMConexao_U

// The usage-time manager as the connection module drives it (the users subsystem's
// TnGerenteTempo).
class InGerenteTempo {
public:
    virtual ~InGerenteTempo() = default;
    virtual void SetTodos(bool Value) = 0;
    virtual void SetAtividadeFixa(SmallInt Value) = 0;
    // Restarts the recording.
    virtual void Reiniciar(bool MudouEmpresa) = 0;
};
