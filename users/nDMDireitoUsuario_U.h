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
#include <functional>
#include <map>
#include <memory>

#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "ui/nFrmLogin_U.h"
#include "users/nDadosDireito_U.h"

class TnAction;
class TnActionList;

TARNEX_DECLARE_EXCEPTION(EnDireitoUsuarioLogin, Exception)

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

    bool LoginOk = false;
    // The running module; ModuloNenhum: nUtilModulo::PegarModuloAtual at the login.
    TnPerModulo Modulo = TnPerModulo(255);
    // Unset: the login form of ClasseLogin (TnFrmLogin when none) and TnFrmTermo.
    TDialogoLogin DialogoLogin;
    TDialogoTermo DialogoTermo;
    TnFrmLoginClass ClasseLogin;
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
