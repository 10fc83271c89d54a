#pragma once
// TnFrmLoginTarnex: the product's login form. It lists the connections of the connections file
// (product + ".Conexao.ini" in the ini folder, one section per connection, keys named as
// TnFrmLogin's properties, "SenhaUsuarioBancoDados" enciphered with nUtilCripto::Criptografar in
// text form), asks for the user and the password, and "Conectar" opens its owner's connection
// (a TnDMConexao) with ConexaoLoginParams. The last connection and user are kept in section
// "Login" of the settings file (product + ".ini" beside the program). "/Auto" with "/Con:" and
// "/Usu:" connects without asking.
//
//   nFrmLoginTarnex_U::Logar(DM, TnFrmLoginClass::Of<TnFrmLoginPrelvo>());  // TnDMConexao's login
//
// Preparing (OnCreate): ConfigurarVisual, LerListaConfiguracao, LerIniItems(settings),
// ConfigurarModulo, PosicionarJanela. Descendants add their items after the inherited call.
#include <QString>
#include <memory>

#include "platform/classes/TypeInfo.h"
#include "ui/nFrmLogin_U.h"

class TButton;
class TComboBox;
class TCustomIniFile;
class TEdit;
class TLabel;
class TMemIniFile;
class TPanel;
class TStrings;
class TnDMConexao;

class TnFrmLoginTarnex : public TnFrmLogin {
    TARNEX_CLASS(TnFrmLoginTarnex, TnFrmLogin)
public:
    // Caption "Tarnex - Login", client 630 x 465: the picture strip Panel1 (300 wide) beside Panel2.
    explicit TnFrmLoginTarnex(TComponent* AOwner = nullptr);
    ~TnFrmLoginTarnex() override;

    // --- Controls (on Panel2) ---------------------------------------------------------------
    TPanel* Panel1 = nullptr;  // the picture strip on the left
    TPanel* Panel2 = nullptr;  // the login controls
    TLabel* nLbConexao = nullptr;
    TComboBox* nCBoxConexao = nullptr;  // connection names, drop-down list
    TLabel* nLbUsuario = nullptr;
    TEdit* nEdUsuario = nullptr;
    TLabel* nLbMensagem = nullptr;  // the login error
    TLabel* nLbSenha = nullptr;
    TEdit* nEdSenha = nullptr;
    TButton* nBtnConectar = nullptr;    // "Conectar"
    TButton* nBtnSair = nullptr;        // "Sair"
    TButton* nBtnConfigurar = nullptr;  // opens the connection settings (GetFrmConfigConexao)

    // --- Virtual operations --------------------------------------------------------------------
    // The class of the connection-settings form (a TnFrmConfigConexao); base TnFrmConfigConexao.
    virtual TClass GetFrmConfigConexao();
    // Fills nCBoxConexao with the sections of the connections file, in OrdenarLista order.
    virtual void LerListaConfiguracao();
    // Section "Login": "Conexao" (the chosen connection) and "Usuario" (the user typed).
    virtual void GravarIniItems(TCustomIniFile& Ini);
    // Selects the saved connection ("/Con:" first) and fills the user ("/Usu:" first).
    virtual void LerIniItems(TCustomIniFile& Ini);
    virtual void ConfigurarVisual();
    virtual void ConfigurarModulo();
    // Centres the form on the screen.
    virtual void PosicionarJanela();

    // Login-only mode disables the connection box and the settings button.
    void setSomenteLogin(bool Value) override;
    QString GetLoginError() const override;
    // Shown in nLbMensagem.
    void SetLoginError(const QString& Value) override;
    // True, unless switched off (DesconfigurarAutoConectar), when "/Auto" is on the command line
    // and a connection is chosen ("/Con:" naming one of the list, else the saved one); "/Usu:"
    // fills the user.
    bool ChecarAutoConectar() override;
    void DesconfigurarAutoConectar() override;

    // The lines of Texto (one entry a line) sorted ignoring case and accents, ties by their text;
    // the lines joined with CR LF.
    static QString OrdenarLista(const QString& Texto);

    // Reads section Nome of the connections file into the properties (NomeConexao := Nome);
    // False, with the login error set, when there is no such section.
    bool AplicarConexao(const QString& Nome);
    // What "Conectar" does: in login-only mode takes the user and password and sets LoginOk.
    // Otherwise applies the chosen connection, takes the user and password and, with a
    // TnDMConexao owner, hands them to it (NomeConexao, SetUsuario, SetSenha), fills its
    // connection with DriveName and ConexaoLoginParams and opens it; a failure goes to the
    // module's TratarExcecao and becomes the login error (False). On success LoginOk is set and
    // the "Login" items are saved.
    virtual bool Conectar();
    // Writes GravarIniItems to the settings file.
    void GravarConfiguracao();

    // Handlers.
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormActivate(TObject* Sender) override;
    void nBtnConectarClick(TObject* Sender);
    void nBtnSairClick(TObject* Sender);
    void nBtnConfigurarClick(TObject* Sender);

private:
    QString FLoginError;
    bool FAutoConectarDesligado = false;
};

namespace nFrmLoginTarnex_U {
// The settings file: program folder + product name + ".ini" (the caller owns it; nothing is
// written until UpdateFile).
std::unique_ptr<TMemIniFile> AbrirConfiguracao();
// The connections file: product name + ".Conexao.ini" in the ini folder.
std::unique_ptr<TMemIniFile> AbrirConexoes();
// The login of a TnDMConexao: a form of Classe owned by DM; with "/Auto" and ChecarAutoConectar
// it connects at once, otherwise it is shown modally until it connects or the user leaves. The
// form is freed before returning (its OnDestroy runs), whatever the outcome; the caller tests
// DM.nSQLConnection->Connected().
void Logar(TnDMConexao& DM, const TnFrmLoginClass& Classe);
// A database password as the connections file keeps it (text-form cipher of the built-in key,
// Windows-1252) and back; an empty text stays empty. ECriptoSemChave without a key.
QString CifrarSenha(const QString& Senha);
QString DecifrarSenha(const QString& Cifrada);
// The position of the line of Lista equal to Texto ignoring case; -1 when none.
Integer IndiceSemCaixa(const TStrings& Lista, const QString& Texto);
}  // namespace nFrmLoginTarnex_U
