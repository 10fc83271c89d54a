/*
 * Keeps the data a database login needs and turns it into connection parameter lines. Derived
 * forms fill the properties, where choosing a driver name can also pick its libraries; building
 * the list then resolves the database kind from that name, checks the values for line breaks and
 * NUL, and writes location and credentials in the layout of that kind. LoginOk ties the form to
 * the program's life: it has to be set before the form closes, or closing terminates the
 * application. A small class wrapper controls creation, admitting login form classes and running
 * the creation handler once the object is complete.
 */
#include "ui/nFrmLogin_U.h"

#include <QStringList>

#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"

namespace {

// Characters that would split a parameter line or cut it short.
bool QuebraLinhaOuNulo(const QString& Valor) {
    for (const QChar C : Valor) {
        const char16_t U = C.unicode();
        // U+0085, U+2028 and U+2029 are Unicode's next line, line separator and paragraph
        // separator; a check for CR and LF alone would let them through.
        if (U == 0 || U == u'\r' || U == u'\n' || U == 0x0085 || U == 0x2028 || U == 0x2029) {
            return true;
        }
    }
    return false;
}

// The value goes into a parameter line: refused with the field's name (never its value, which may
// be a password).
void ChecarValor(const QString& Valor, const char* Campo) {
    if (QuebraLinhaOuNulo(Valor)) {
        throw EnFrmLogin(QStringLiteral("O campo \"%1\" do login contém quebra de linha ou caractere nulo, "
                                        "que os parâmetros de conexão não aceitam.")
                             .arg(QString::fromUtf8(Campo)));
    }
}

}  // namespace

namespace nFrmLogin_U {

QString SenhaAdministradorPadrao() {
    QString Senha;
    GanchoSenhaAdministradorPadrao(Senha);
    return Senha;
}

QString DriverLibrary(TTipoCon ATipo) {
    switch (ATipo) {
        case TTipoCon::FireBird:
            return QStringLiteral("dbxfb.dll");
        case TTipoCon::Oracle:
            return QStringLiteral("dbxora.dll");
        case TTipoCon::MSSQL:
            return QStringLiteral("dbxmss.dll");
        case TTipoCon::PostgreSQL:
            return QStringLiteral("dbxopg.dll");
        case TTipoCon::OpenOdbc:
            return QStringLiteral("dbxoodbc.dll");
    }
    return QString();
}

std::optional<TTipoCon> TipoConDoNome(const QString& Name) {
    const int Valor = EnumInfoOf(TTipoCon{}).ValueOf(Name);
    // A negative number means the name is unknown; it has to be caught before the cast, which
    // would turn it into a kind that does not exist.
    if (Valor < 0) {
        return std::nullopt;
    }
    return static_cast<TTipoCon>(Valor);
}

}  // namespace nFrmLogin_U

// --- TnFrmLogin ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFrmLogin) {
    P.String("SenhaUsuarioBancoDados", &TnFrmLogin::SenhaUsuarioBancoDados,
             &TnFrmLogin::SetSenhaUsuarioBancoDados);
    P.String("BaseDados", &TnFrmLogin::BaseDados, &TnFrmLogin::SetBaseDados);
    P.String("UsuarioBancoDados", &TnFrmLogin::UsuarioBancoDados, &TnFrmLogin::SetUsuarioBancoDados);
    P.String("UsuarioSistema", &TnFrmLogin::UsuarioSistema, &TnFrmLogin::SetUsuarioSistema);
    P.String("NomeServidor", &TnFrmLogin::NomeServidor, &TnFrmLogin::SetNomeServidor);
    P.String("SenhaUsuarioSistema", &TnFrmLogin::SenhaUsuarioSistema, &TnFrmLogin::SetSenhaUsuarioSistema);
    P.String("DriveName", &TnFrmLogin::DriveName, &TnFrmLogin::SetDriveName);
    P.String("LibraryName", &TnFrmLogin::LibraryName, &TnFrmLogin::SetLibraryName);
    P.String("VendorLib", &TnFrmLogin::VendorLib, &TnFrmLogin::SetVendorLib);
    P.String("PortaServidor", &TnFrmLogin::PortaServidor, &TnFrmLogin::SetPortaServidor);
    // The defaults declared from here on repeat the member initialisers of the class, so a change
    // to one has to be made in the other.
    P.Enum("PerfCadNaoTrazNada", &TnFrmLogin::PerfCadNaoTrazNada, &TnFrmLogin::SetPerfCadNaoTrazNada)
        .Default(nqNenhum);
    P.Enum("PerfCadNaoTrazNadaCon", &TnFrmLogin::PerfCadNaoTrazNadaCon, &TnFrmLogin::SetPerfCadNaoTrazNadaCon)
        .Default(nqNenhum);
    P.Boolean("PerfConNaoAtualizarDCLookup", &TnFrmLogin::PerfConNaoAtualizarDCLookup,
              &TnFrmLogin::SetPerfConNaoAtualizarDCLookup)
        .Default(false);
    P.String("NomeConexao", &TnFrmLogin::NomeConexao, &TnFrmLogin::SetNomeConexao);
    P.Boolean("UsuarioBancoSistema", &TnFrmLogin::UsuarioBancoSistema, &TnFrmLogin::SetUsuarioBancoSistema)
        .Default(false);
    P.Boolean("UsarZebedee", &TnFrmLogin::UsarZebedee, &TnFrmLogin::SetUsarZebedee).Default(false);
    P.Integer("PortaZebedee", &TnFrmLogin::PortaZebedee, &TnFrmLogin::SetPortaZebedee).Default(0);
    P.String("MaisOpcoesZebedee", &TnFrmLogin::MaisOpcoesZebedee, &TnFrmLogin::SetMaisOpcoesZebedee);
    P.Boolean("UIntCarregarRelatorios", &TnFrmLogin::UIntCarregarRelatorios,
              &TnFrmLogin::SetUIntCarregarRelatorios)
        .Default(false);
    P.Boolean("KeepConnection", &TnFrmLogin::KeepConnection, &TnFrmLogin::SetKeepConnection).Default(false);
    P.Boolean("MemLiberarCacheMemoria", &TnFrmLogin::MemLiberarCacheMemoria,
              &TnFrmLogin::SetMemLiberarCacheMemoria)
        .Default(false);
    P.Boolean("MemDestruirDMCadastro", &TnFrmLogin::MemDestruirDMCadastro,
              &TnFrmLogin::SetMemDestruirDMCadastro)
        .Default(false);
    P.Boolean("PadronizaTamanhoControles", &TnFrmLogin::PadronizaTamanhoControles,
              &TnFrmLogin::SetPadronizaTamanhoControles)
        .Default(false);
    P.Boolean("SomenteLogin", &TnFrmLogin::SomenteLogin, &TnFrmLogin::setSomenteLogin).Default(false);
    P.Boolean("LoginOk", &TnFrmLogin::LoginOk, &TnFrmLogin::SetLoginOk).Default(false);
    P.Method("FormKeyPress", &TnFrmLogin::FormKeyPress);
}

TnFrmLogin::TnFrmLogin(TComponent* AOwner) : TnFrm(AOwner) {
    QString Nome = QStringLiteral("nFrmLogin");
    for (int I = 1; AOwner != nullptr && AOwner->FindComponent(Nome) != nullptr; ++I) {
        Nome = QStringLiteral("nFrmLogin_%1").arg(I);
    }
    SetName(Nome);
    SetCaption(QStringLiteral("nFrmLogin"));
    SetBorderStyle(bsDialog);
    SetBounds(Left(), Top(), 394, 145);
    SetPosition(poScreenCenter);
    SetHint(QStringLiteral(" "));
    OnKeyPress = MakeEvent(this, &TnFrmLogin::FormKeyPress);
}

TnFrmLogin::~TnFrmLogin() {
    // Runs while the TnFrmLogin part is still whole; once this destructor has finished, virtual
    // calls reach the base versions of the handlers.
    BeforeDestruction();
}

// The comparison ignores case but does not trim, so " oracle" with a leading blank changes no
// library. A match replaces both library names, so a custom one has to be set after the driver
// name.
void TnFrmLogin::SetDriveName(const QString& Value) {
    FDriveName = Value;
    const auto Definir = [this](TTipoCon ATipo, const char* AVendorLib) {
        FLibraryName = nFrmLogin_U::DriverLibrary(ATipo);
        FVendorLib = QString::fromLatin1(AVendorLib);
    };
    if (Value.compare(QLatin1String("FIREBIRD"), Qt::CaseInsensitive) == 0) {
        Definir(TTipoCon::FireBird, "fbclient.dll");
    } else if (Value.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0) {
        Definir(TTipoCon::Oracle, "oci.dll");
    } else if (Value.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0) {
        Definir(TTipoCon::MSSQL, "oledb");
    } else if (Value.compare(QLatin1String("OpenODBC"), Qt::CaseInsensitive) == 0) {
        Definir(TTipoCon::OpenOdbc, "odbc32.dll");
    }
}

std::optional<TTipoCon> TnFrmLogin::TipoCon() const {
    return nFrmLogin_U::TipoConDoNome(FDriveName);
}

TStrings* TnFrmLogin::GetConexaoLoginParams() {
    // Emptied before the checks, so that a throw cannot leave the lines and password of an earlier
    // call in the list.
    FConexaoLoginParams.Clear();
    const std::optional<TTipoCon> Tipo = TipoCon();
    if (!Tipo) {
        // Trimming serves only to pick the message: a name of blanks counts as not given, while
        // "xyz" is quoted back as unknown.
        throw EnFrmLogin(
            FDriveName.trimmed().isEmpty()
                ? QStringLiteral("Tipo de banco de dados não informado no login.")
                : QStringLiteral("Tipo de banco de dados desconhecido: \"%1\".").arg(FDriveName));
    }
    // The default password is stored in the field, so later reads find it filled and do not ask
    // the hook again. It is checked first, and a refused one is not kept.
    if (*Tipo == TTipoCon::FireBird && FSenhaUsuarioBancoDados.isEmpty()) {
        const QString SenhaPadrao = nFrmLogin_U::SenhaAdministradorPadrao();
        ChecarValor(SenhaPadrao, "Senha padrão do administrador do banco de dados");
        FSenhaUsuarioBancoDados = SenhaPadrao;
    }

    ChecarValor(FNomeServidor, "Servidor");
    ChecarValor(FPortaServidor, "Porta");
    ChecarValor(FBaseDados, "Base de dados");
    // One flag picks both user and password, so the pair stays together, and the same flag picks
    // the labels for the error messages.
    const QString& Usuario = FUsuarioBancoSistema ? FUsuarioSistema : FUsuarioBancoDados;
    const QString& Senha = FUsuarioBancoSistema ? FSenhaUsuarioSistema : FSenhaUsuarioBancoDados;
    ChecarValor(Usuario, FUsuarioBancoSistema ? "Usuário do sistema" : "Usuário do banco de dados");
    ChecarValor(Senha, FUsuarioBancoSistema ? "Senha do sistema" : "Senha do banco de dados");

    const bool ComPorta = !FPortaServidor.isEmpty();
    QStringList Linhas;
    // No server, whatever the kind: port "3050" and base "/dados/base.fdb" give
    // "Database=/3050:/dados/base.fdb"; without a port only the base follows "Database=".
    if (FNomeServidor.isEmpty()) {
        Linhas << QStringLiteral("Database=") +
                      (ComPorta ? QStringLiteral("/") + FPortaServidor + QStringLiteral(":") : QString()) +
                      FBaseDados;
    } else if (*Tipo == TTipoCon::MSSQL) {
        // Server and port share a line, parted by a comma: "srv" and "1433" give
        // "HostName=srv,1433", and an empty port drops the comma too.
        Linhas << QStringLiteral("HostName=") + FNomeServidor +
                      (ComPorta ? QStringLiteral(",") + FPortaServidor : QString())
               << QStringLiteral("Database=") + FBaseDados;
    } else if (*Tipo == TTipoCon::PostgreSQL) {
        // The port has its own line here, written even when empty, as "Server Port=".
        Linhas << QStringLiteral("HostName=") + FNomeServidor
               << QStringLiteral("Server Port=") + FPortaServidor << QStringLiteral("Database=") + FBaseDados;
    } else if (*Tipo == TTipoCon::OpenOdbc) {
        // The server field carries a whole ODBC connection string; the port is checked above but
        // not sent.
        Linhas << QStringLiteral("Custom String=") + FNomeServidor
               << QStringLiteral("Database=") + FBaseDados;
    } else {
        // Firebird and Oracle end up here; "srv" without a port and "/dados/base.fdb" give
        // "Database=srv:/dados/base.fdb".
        Linhas << QStringLiteral("Database=") + FNomeServidor +
                      (ComPorta ? QStringLiteral("/") + FPortaServidor : QString()) + QStringLiteral(":") +
                      FBaseDados;
    }
    Linhas << QStringLiteral("USER_NAME=") + Usuario << QStringLiteral("PASSWORD=") + Senha;
    FConexaoLoginParams.AddStrings(Linhas);
    // The caller gets the form's own list: the next call rewrites it and FormDestroy empties it,
    // so a caller that needs the lines longer must copy them.
    return &FConexaoLoginParams;
}

void TnFrmLogin::setSomenteLogin(bool Value) {
    FSomenteLogin = Value;
}

QString TnFrmLogin::GetLoginError() const {
    return QString();
}

void TnFrmLogin::SetLoginError(const QString&) {}

bool TnFrmLogin::ChecarAutoConectar() {
    return false;
}

void TnFrmLogin::DesconfigurarAutoConectar() {}

void TnFrmLogin::FormCreate(TObject* Sender) {
    TnFrm::FormCreate(Sender);
    // Replaces the false of the initialiser; a derived form that wants another value has to assign
    // it after calling this handler.
    FUIntCarregarRelatorios = true;
    FLoginOk = false;
    FConexaoLoginParams.Clear();
}

void TnFrmLogin::FormKeyPress(TObject*, QChar& Key) {
    if (Key == QLatin1Char('\r')) {
        SelectNext(FocusedControl(), true, true);
        Key = QChar();
    }
}

void TnFrmLogin::FormClose(TObject* Sender, TCloseAction& Action) {
    TnFrm::FormClose(Sender, Action);
    if (!FLoginOk) {
        rtl::Application().Terminate();
    }
}

void TnFrmLogin::FormDestroy(TObject* Sender) {
    TnFrm::FormDestroy(Sender);
    FConexaoLoginParams.Clear();
}

// --- TnFrmLoginClass ----------------------------------------------------------------------------------

TnFrmLoginClass::TnFrmLoginClass(TClass AClass) : FClass(AClass) {
    // A null class passes here and is refused later in Create, so an empty reference can be held
    // and tested.
    if (AClass != nullptr && !AClass->InheritsFrom(TnFrmLogin::StaticClass())) {
        throw EInvalidCast(
            QStringLiteral("A classe %1 não é um formulário de login").arg(AClass->ClassName()));
    }
}

TnFrmLogin* TnFrmLoginClass::Create(TComponent* AOwner) const {
    if (FClass == nullptr || FClass->IsAbstract()) {
        throw EInvalidOperation(QStringLiteral("Classe do formulário de login não informada ou abstrata"));
    }
    auto* Form = dynamic_cast<TnFrmLogin*>(FClass->CreateInstance(AOwner));
    try {
        Form->AfterConstruction();
    } catch (...) {
        // A failing creation handler must not leave a half-prepared form behind; it is deleted and
        // the same exception goes on to the caller.
        delete Form;
        throw;
    }
    return Form;
}
