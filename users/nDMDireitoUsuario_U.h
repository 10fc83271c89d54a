#pragma once
// TnDMDireitoUsuario: the logged user's rights. Creating it logs the user in against USUARIO
// (the connection module's user and password first, then the login dialog until a user is
// accepted or the dialog is cancelled), asks once for the terms, and merges the rights of the
// user's groups for the running module (all modules for the launcher) into one list sorted by key.
//
//   auto* D = new TnDMDireitoUsuario(Application, true);   // nDMDireitoUsuario_U::nDMDireitoUsuario
//   if (!D->LoginOk) ...                                    // the dialog was cancelled
//   D->PegarDireito("dirPemtor") == 56                      // 1: not granted, 56: everything
//
// Administrators ("administrador" in any case, or a member of a group described ADMINISTRADOR,
// blanks and case ignored) have every right 56 and every text right "". Typed names reach the
// database only as bound parameters. Main thread only.
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "ui/nFrmLogin_U.h"
#include "users/nDadosDireito_U.h"

class TnAction;
class TnActionList;
class TnDMClientDataSet;
class TnGerenteDadosTreeView;
class TTreeView;
class TWinControl;

class TStringList;

TARNEX_DECLARE_EXCEPTION(EnDireitoUsuarioLogin, Exception)

namespace nDMDireitoUsuario_U {
// A module's hook adds further rights of its module to the catalogue; nothing here fills one.
using TnGanchoDireitoModulo = void (*)(TnActionList* AActionList);
using TnGanchosDireitoModulo = std::array<TnGanchoDireitoModulo, TnPerModuloCount>;

// The rights catalogue, built into an empty list (a list with actions is left as it is). Per
// module of the program's range but 10 and 14: the main actions of every registered form and
// data-module class for that module alone (tag 1 for a record form's, else 0), the module's
// hook, "dirInclusao" (tag 2), "dirLinks" and "dirLog10"/"dirLog11" (tag 3, captioned from
// LOGOPERACAO, each code read once), in module 2 the process sequences; each category gets the
// module's title and "\" in front, each name its identifier and "_". Then the central server's
// access profiles under module 49 (its errors ignored) and the report, sequence, spreadsheet,
// process and custom-query files of "PowerCaminhos" and the user folders, prefixed the same way
// (the last three only in the base product). Errors pass, leaving what was built.
void MontarCatalogoDireitos(TnActionList* AActionList, const TnGanchosDireitoModulo& AGanchos);
}  // namespace nDMDireitoUsuario_U

// One user of the user-switching cache.
struct TCacheUsuarioList {
    QString Usuario;
    QString UsuarioEmail;
    QString Senha;
    QString PAPIRAAUTH;
    QString FiltroEmpresa;
    bool Administrador = false;
    TnListaDadosDireito ListDireitos;
};

class TnDMDireitoUsuario : public TnDM, public InDMDireitoUsuario {
    TARNEX_CLASS(TnDMDireitoUsuario, TnDM)
public:
    // The retry dialog: gets the user name and the failure message, returns false when cancelled,
    // else the new user name and password (the placeholder "xkxkxkx" keeps the previous one).
    using TDialogoLogin = std::function<bool(QString& AUsuario, QString& ASenha, const QString& AErro)>;
    // The terms dialog: true when the user accepted.
    using TDialogoTermo = std::function<bool()>;

    // ALogar false: no login at creation (tests, user switching set up by the caller).
    explicit TnDMDireitoUsuario(TComponent* AOwner = nullptr, bool ACarregarTodosModulos = false,
                                bool ALogar = true);
    ~TnDMDireitoUsuario() override;

    // --- InDMDireitoUsuario ---------------------------------------------------------------------
    bool Administrador() const override { return FAdministrador; }
    Word PegarDireito(const QString& ANome) override;

    Word PegarDireito(Int64 AKey) const;
    QString PegarDireitoStr(const QString& ANome) const;
    QString PegarDireitoStr(Int64 AKey) const;
    // nil when no group row was read.
    const TnListaDadosDireito* ListaDireito() const { return FListDireitos; }
    const QString& FiltroEmpresa() const { return FFiltroEmpresa; }

    // The action list's hash: the CRC-32 of the text from its ninth character on.
    static Int64 nActionListGerarHash(TObject* Sender, const QString& AStr);
    // 56 for an administrator, else the action's right; 56 for anyone under "...\UsoInterno".
    void nActionListPegarDireito(TObject* Sender, TnAction* AAction, Word& ADireito);
    // The rights editor's menu action, for module sets with 0, 15, 18, 50 or 76.
    static void GerarPrincAction(TnActionList* AActionList, const TNotifyEvent& AOnExecute,
                                 TnPerModulos& AModulos);
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    // The module has no form of its own.
    static TCustomForm* CriarForm(TComponent* AOwner);

    // --- Login ----------------------------------------------------------------------------------
    void FazerLogon(bool ACarregarListaDireito, bool AAceitarTermo);
    bool CarregarUsuarioLogado(const QString& AUsuario, const QString& ASenha);
    void CarregarListaDireito(const QString& AUsuario, TnPerModulo AModulo);
    void SetarDMSelecaoFixa();
    void SetarUsuarioSession(Integer ACodigo, const QString& AUsuario, const QString& ASenha);

    // The stored SENHAUSUARIO deciphers (raw form, or text form when not empty) to the typed one.
    static bool SenhaConfere(const QString& ASenhaGravada, const QString& ASenha);
    // The current-date column of the user query for the connection's database kind.
    static QString ColunaDataAtual();

    // ---- Rights editor ---------------------------------------------------------------------------
    // The catalogue, owned; its hash is nActionListGerarHash (the name past the module prefix).
    TnActionList* nActionList = nullptr;
    // The module hooks handed to the catalogue (192 slots, none filled here).
    nDMDireitoUsuario_U::TnGanchosDireitoModulo GanchosModulo{};
    // Loads the packages of the program's folder (once), then builds the catalogue; when that
    // fails, every action of the list goes and the error is shown with "Favor contatar o suporte e
    // não usar esta rotina.\r\n" in front.
    void MontarCatalogo();
    // The packages loaded for the catalogue; they stay loaded in the process's package list.
    TStringList* Pacotes() const { return FPacotes.get(); }

    // The editor's manager (its list on, its actions the catalogue).
    TnGerenteDadosTreeView* nGerenteDadosTreeView() const { return FnGerenteDadosTreeView.get(); }
    const TNotifyEvent& OnChangeDados() const;
    void SetOnChangeDados(const TNotifyEvent& Value);
    // The group edited.
    SmallInt CodigoGrupoUsuario = 0;
    // MontarCatalogo, then the editor's controls in AParent (owned by AOwner); the tree view.
    TTreeView* CriarControles(TComponent* AOwner, TWinControl* AParent);
    // Frees the nodes' data.
    void LimparControles();
    // The group's rows of GRUPOUSUARIODIREITO into the tree, module by module (a top node's
    // title gives its module number); a right without entry is not specified.
    void AbrirNodes();
    // Per module the specified values sorted by key into the group's row (appended when
    // missing, DIREITO null without rights), applied at once; a failed apply raises the
    // reconcile message.
    void GravarNodes();
    // The table module over GRUPOUSUARIODIREITO, made on first use.
    TnDMClientDataSet* TabelaDireitos();

    bool LoginOk = false;
    // The running module; ModuloNenhum: nUtilModulo::PegarModuloAtual at the login.
    TnPerModulo Modulo = TnPerModulo(255);
    // Unset: the login form of ClasseLogin (TnFrmLogin when none) and TnFrmTermo.
    TDialogoLogin DialogoLogin;
    TDialogoTermo DialogoTermo;
    TnFrmLoginClass ClasseLogin;
    // The login form of every rights module without a ClasseLogin of its own (a program's product
    // form, set at its start-up); unset: TnFrmLogin.
    static TnFrmLoginClass& ClasseLoginPadrao();
    // 1 after a failed attempt under "auto" (the launcher's exit code).
    Integer CodigoSaida = 0;

private:
    TnPerModulo ModuloAtual() const;
    // One attempt; AMensagem and ADataBaixa say why it failed.
    bool ChecarUsuario(const QString& AUsuario, const QString& ASenha, bool ALeituraCompleta,
                       bool& ASenhaBanco, QString& AEmail, QString& APapira, double& ADataBaixa);
    bool ChecarTermo(QString& AMensagem);
    bool MostrarLogin(QString& AUsuario, QString& ASenha, const QString& AErro);
    void GravarAceite(Integer ACodigo);
    void EsvaziarLista();
    void CachearUsuarioAtual();

    QString FFiltroEmpresa;
    bool FAdministrador = false;
    bool FAceitarTermo = false;
    bool FCarregarTodosModulos = false;
    // Owned unless a cache entry holds it.
    TnListaDadosDireito* FListDireitos = nullptr;
    std::unique_ptr<TnListaDadosDireito> FListaPropria;
    std::unique_ptr<TnFrmLogin> FFrmLogin;
    std::unique_ptr<TStringList> FPacotes;
    std::unique_ptr<TnGerenteDadosTreeView> FnGerenteDadosTreeView;
    TnDMClientDataSet* FTabelaDireitos = nullptr;
    std::unique_ptr<std::map<Integer, std::unique_ptr<TCacheUsuarioList>>> FSectionListDireitos;
};

namespace nDMDireitoUsuario_U {
// The process's rights module; nil when none was created. The constructor sets it, the
// destructor clears it, together with the form factory's and the support report's hooks.
inline TnDMDireitoUsuario* nDMDireitoUsuario = nullptr;
// Merges AValor into the sorted list (AssignMax on an entry of the same key).
void MesclarDireito(TnListaDadosDireito& ALista, std::unique_ptr<TnDadosDireito> AValor);
// Merges a whole list into the sorted one (one pass when AOutra is sorted too).
void MesclarLista(TnListaDadosDireito& ALista, TnListaDadosDireito&& AOutra);
// The entry of the key, nil when absent (bisection on KeyHash).
const TnDadosDireito* BuscarDireito(const TnListaDadosDireito& ALista, Int64 AKey);
}  // namespace nDMDireitoUsuario_U
