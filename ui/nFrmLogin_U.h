#pragma once
// The base class of the database login forms. It shows nothing of its own: the product's and the
// launcher's login forms derive from it, add the controls and fill the properties; the connection
// module creates the form from a TnFrmLoginClass, reads the properties and ConexaoLoginParams,
// and sets LoginOk once the connection opens. Closed without LoginOk, the form asks the
// application to terminate.
//
//   TnFrmLogin* Form = TnFrmLoginClass::Of<TfrmLoginProduto>().Create(nullptr);
//   Form->SetDriveName("firebird");                  // LibraryName dbxfb.dll, VendorLib fbclient.dll
//   Form->SetNomeServidor("srv");
//   Form->SetPortaServidor("3050");
//   Form->SetBaseDados("/dados/base.fdb");
//   const TStrings* Params = Form->ConexaoLoginParams();   // "Database=srv/3050:/dados/base.fdb", ...
//
// The default administrator password that a Firebird login without a database password sends
// comes from the connection settings through nFrmLogin_U::GanchoSenhaAdministradorPadrao.
#include <QChar>
#include <QString>
#include <optional>
#include <type_traits>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "ui/nFrm_U.h"

// A login value the connection parameters cannot carry, or a database kind that is none of
// TTipoCon.
TARNEX_DECLARE_EXCEPTION(EnFrmLogin, Exception)

namespace nFrmLogin_U {
// The configured default password of the database server's administrator (result by
// reference). The connection settings fill it; while empty the password is an empty text.
inline constinit nUtil::TGanchoMetodo<nUtil::TPegarTextoMetodo> GanchoSenhaAdministradorPadrao;
// The hook's password, or an empty text while it is empty.
QString SenhaAdministradorPadrao();

// Driver library by database kind ("dbxfb.dll" ...).
QString DriverLibrary(TTipoCon ATipo);
// The database kind named Name ignoring ASCII case ("firebird", "OpenODBC"); no value for a name
// that is none of them, which callers must handle.
std::optional<TTipoCon> TipoConDoNome(const QString& Name);
}  // namespace nFrmLogin_U

class TnFrmLogin : public TnFrm {
    TARNEX_CLASS(TnFrmLogin, TnFrm)
public:
    // Named "nFrmLogin" (or "nFrmLogin_1", ... when the owner has one), caption "nFrmLogin",
    // dialog border, client 394 x 145, centred on the screen, hint " "; OnKeyPress bound to
    // FormKeyPress, the base form's handlers kept.
    explicit TnFrmLogin(TComponent* AOwner = nullptr);
    ~TnFrmLogin() override;

    // Text properties store the value unchanged; DriveName also sets the libraries (FIREBIRD,
    // ORACLE, MSSQL and OpenODBC, ignoring case; any other name leaves them as they are).
    const QString& SenhaUsuarioBancoDados() const { return FSenhaUsuarioBancoDados; }
    void SetSenhaUsuarioBancoDados(const QString& Value) { FSenhaUsuarioBancoDados = Value; }
    const QString& BaseDados() const { return FBaseDados; }
    void SetBaseDados(const QString& Value) { FBaseDados = Value; }
    const QString& UsuarioBancoDados() const { return FUsuarioBancoDados; }
    void SetUsuarioBancoDados(const QString& Value) { FUsuarioBancoDados = Value; }
    const QString& UsuarioSistema() const { return FUsuarioSistema; }
    void SetUsuarioSistema(const QString& Value) { FUsuarioSistema = Value; }
    // Host name, or the connection string of an ODBC connection.
    const QString& NomeServidor() const { return FNomeServidor; }
    void SetNomeServidor(const QString& Value) { FNomeServidor = Value; }
    const QString& SenhaUsuarioSistema() const { return FSenhaUsuarioSistema; }
    void SetSenhaUsuarioSistema(const QString& Value) { FSenhaUsuarioSistema = Value; }
    const QString& DriveName() const { return FDriveName; }
    void SetDriveName(const QString& Value);
    const QString& LibraryName() const { return FLibraryName; }
    void SetLibraryName(const QString& Value) { FLibraryName = Value; }
    const QString& VendorLib() const { return FVendorLib; }
    void SetVendorLib(const QString& Value) { FVendorLib = Value; }
    const QString& PortaServidor() const { return FPortaServidor; }
    void SetPortaServidor(const QString& Value) { FPortaServidor = Value; }
    const QString& NomeConexao() const { return FNomeConexao; }
    void SetNomeConexao(const QString& Value) { FNomeConexao = Value; }

    // The database kind DriveName names, ignoring case; no value when it names none.
    std::optional<TTipoCon> TipoCon() const;

    // The connection parameter lines, rebuilt on each read (the list stays the form's).
    const TStrings* ConexaoLoginParams() { return GetConexaoLoginParams(); }

    // Preferences the derived forms fill from the connection settings; stored only.
    TnQuantos PerfCadNaoTrazNada() const { return FPerfCadNaoTrazNada; }
    void SetPerfCadNaoTrazNada(TnQuantos Value) { FPerfCadNaoTrazNada = Value; }
    TnQuantos PerfCadNaoTrazNadaCon() const { return FPerfCadNaoTrazNadaCon; }
    void SetPerfCadNaoTrazNadaCon(TnQuantos Value) { FPerfCadNaoTrazNadaCon = Value; }
    bool PerfConNaoAtualizarDCLookup() const { return FPerfConNaoAtualizarDCLookup; }
    void SetPerfConNaoAtualizarDCLookup(bool Value) { FPerfConNaoAtualizarDCLookup = Value; }
    // The system user and password are also the database credentials.
    bool UsuarioBancoSistema() const { return FUsuarioBancoSistema; }
    void SetUsuarioBancoSistema(bool Value) { FUsuarioBancoSistema = Value; }
    // The tunnel program: used, its port, extra options.
    bool UsarZebedee() const { return FUsarZebedee; }
    void SetUsarZebedee(bool Value) { FUsarZebedee = Value; }
    Integer PortaZebedee() const { return FPortaZebedee; }
    void SetPortaZebedee(Integer Value) { FPortaZebedee = Value; }
    const QString& MaisOpcoesZebedee() const { return FMaisOpcoesZebedee; }
    void SetMaisOpcoesZebedee(const QString& Value) { FMaisOpcoesZebedee = Value; }
    bool UIntCarregarRelatorios() const { return FUIntCarregarRelatorios; }
    void SetUIntCarregarRelatorios(bool Value) { FUIntCarregarRelatorios = Value; }
    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool Value) { FKeepConnection = Value; }
    bool MemLiberarCacheMemoria() const { return FMemLiberarCacheMemoria; }
    void SetMemLiberarCacheMemoria(bool Value) { FMemLiberarCacheMemoria = Value; }
    bool MemDestruirDMCadastro() const { return FMemDestruirDMCadastro; }
    void SetMemDestruirDMCadastro(bool Value) { FMemDestruirDMCadastro = Value; }
    bool PadronizaTamanhoControles() const { return FPadronizaTamanhoControles; }
    void SetPadronizaTamanhoControles(bool Value) { FPadronizaTamanhoControles = Value; }

    // The form only logs in (no choice of connection); written through setSomenteLogin.
    bool SomenteLogin() const { return FSomenteLogin; }
    // The connection opened; set by the connection module.
    bool LoginOk() const { return FLoginOk; }
    void SetLoginOk(bool Value) { FLoginOk = Value; }
    // The last login error, through GetLoginError / SetLoginError; the base keeps none.
    QString LoginError() const { return GetLoginError(); }

    // Clears and refills the parameter lines: for a Firebird login without a database password
    // the password becomes SenhaAdministradorPadrao(); then the location line(s) of the kind and
    // USER_NAME= / PASSWORD= (the system user's with UsuarioBancoSistema). EnFrmLogin, with the
    // list left empty, when DriveName names no kind or a value sent holds a line break or NUL.
    virtual TStrings* GetConexaoLoginParams();
    virtual void setSomenteLogin(bool Value);
    virtual QString GetLoginError() const;
    virtual void SetLoginError(const QString& Value);
    // The form must connect without the user; base False.
    virtual bool ChecarAutoConectar();
    // Switches automatic connection off; base nothing.
    virtual void DesconfigurarAutoConectar();

    // Handlers. FormCreate: inherited, then UIntCarregarRelatorios True and LoginOk False.
    // FormKeyPress: Enter moves the focus to the next tab stop and is consumed. FormClose:
    // inherited, then without LoginOk rtl::Application().Terminate(). FormDestroy: inherited, then
    // the parameter lines are emptied.
    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDestroy(TObject* Sender) override;
    virtual void FormKeyPress(TObject* Sender, QChar& Key);

private:
    QString FSenhaUsuarioBancoDados;
    QString FBaseDados;
    QString FUsuarioBancoDados;
    QString FUsuarioSistema;
    QString FNomeServidor;
    TStringList FConexaoLoginParams;
    QString FSenhaUsuarioSistema;
    QString FDriveName;
    QString FLibraryName;
    QString FVendorLib;
    QString FPortaServidor;
    TnQuantos FPerfCadNaoTrazNada = nqNenhum;
    TnQuantos FPerfCadNaoTrazNadaCon = nqNenhum;
    bool FPerfConNaoAtualizarDCLookup = false;
    QString FNomeConexao;
    bool FUsuarioBancoSistema = false;
    bool FUsarZebedee = false;
    Integer FPortaZebedee = 0;
    QString FMaisOpcoesZebedee;
    bool FUIntCarregarRelatorios = false;
    bool FKeepConnection = false;
    bool FMemLiberarCacheMemoria = false;
    bool FMemDestruirDMCadastro = false;
    bool FPadronizaTamanhoControles = false;
    bool FSomenteLogin = false;
    bool FLoginOk = false;
};

// A reference to TnFrmLogin or one of its descendants, as the program hands it to the connection
// module.
class TnFrmLoginClass {
public:
    constexpr TnFrmLoginClass() noexcept = default;
    // EInvalidCast when AClass is neither TnFrmLogin nor a descendant; nullptr: no class.
    TnFrmLoginClass(TClass AClass);
    template <class T>
    requires std::is_base_of_v<TnFrmLogin, T>
    static TnFrmLoginClass Of() { return TnFrmLoginClass(T::StaticClass()); }

    TClass ClassType() const noexcept { return FClass; }
    explicit operator bool() const noexcept { return FClass != nullptr; }
    friend bool operator==(const TnFrmLoginClass& A, const TnFrmLoginClass& B) noexcept = default;

    // A new form of the class, OnCreate run. EInvalidOperation without a class or for an
    // abstract one.
    TnFrmLogin* Create(TComponent* AOwner) const;

private:
    TClass FClass = nullptr;
};
