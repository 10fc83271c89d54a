// TnFrmLogin: the connection parameter lines per database kind, the credentials sent, the default
// administrator password, DriveName and its libraries, values refused, the form as created from a
// class reference, Enter moving to the next field and the termination request on close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"
#include "ui/nFrmLogin_U.h"

// A product login form as the higher subsystems write one: it extends the login-only flag and
// keeps its login errors.
class TfrmLoginTeste : public TnFrmLogin {
    TARNEX_CLASS(TfrmLoginTeste, TnFrmLogin)
public:
    explicit TfrmLoginTeste(TComponent* AOwner = nullptr) : TnFrmLogin(AOwner) {}
    // Runs the inherited writer first, so the flag is really stored, then counts the call. The
    // count lets a test tell that a write reached this override and not just the base version.
    void setSomenteLogin(bool Value) override {
        TnFrmLogin::setSomenteLogin(Value);
        ++SomenteLoginEscritas;
    }
    // LoginError() reads through this virtual getter. The plain form answers an empty text, so
    // keeping an error is up to the derived class.
    QString GetLoginError() const override { return FErro; }
    void SetLoginError(const QString& Value) override { FErro = Value; }
    int SomenteLoginEscritas = 0;

private:
    QString FErro;
};
TARNEX_IMPLEMENT_CLASS(TfrmLoginTeste) {}

namespace {

// Lets pending window events take effect before a test goes on, such as focus changes after a key
// or events left behind by a destroyed form.
void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Copies the lines out, because the form rebuilds one and the same list on each read and a kept
// pointer would show the newer content.
QStringList Linhas(const TStrings* Lista) {
    QStringList L;
    for (Integer I = 0; I < Lista->Count(); ++I) {
        L << Lista->Strings(I);
    }
    return L;
}

// The connection settings as they answer the default administrator password.
class TConfigConexaoTeste : public TObject {
public:
    QString Senha;
    // Gives the result through the reference parameter, the shape the hook calls. It reads Senha
    // at the time of the call, so a test can change the password after installing the hook.
    void PegarSenha(QString& AResultado) { AResultado = Senha; }
};

class nFrmLogin_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the scale, so that the pixel sizes checked below do not depend on the screen the
        // tests run on.
        rtl::Screen().SetPixelsPerInch(96);
        Form.reset(TnFrmLoginClass::Of<TnFrmLogin>().Create(nullptr));
    }
    void TearDown() override {
        // The hook is shared by the whole program and points to this fixture's Config. Left in
        // place, it would call a destroyed object in a later test.
        nFrmLogin_U::GanchoSenhaAdministradorPadrao.Limpar();
        Form.reset();
        Flush();
    }
    // Stores the password before installing the hook. Config must outlive the hook, which TearDown
    // sees to.
    void DefinirSenhaAdministrador(const QString& Senha) {
        Config.Senha = Senha;
        nFrmLogin_U::GanchoSenhaAdministradorPadrao.Definir(
            MakeEvent(&Config, &TConfigConexaoTeste::PegarSenha));
    }
    std::unique_ptr<TnFrmLogin> Form;
    TConfigConexaoTeste Config;
};

// --- Parameter lines ----------------------------------------------------------------------------------

TEST_F(nFrmLogin_UTest, LocationLinesFollowTheKindServerAndPort) {
    struct Case {
        const char* Name;
        const char* Drive;
        const char* Servidor;
        const char* Porta;
        const char* Base;
        QStringList Esperado;  // before USER_NAME= and PASSWORD=
    };
    // The rows show how the kind shapes the location. Firebird and Oracle pack it into one value:
    // "srv", "3050" and "/dados/base.fdb" give "srv/3050:/dados/base.fdb", and a port without a
    // server still gives "/3050:". MSSQL joins the port to the host with a comma and drops the
    // HostName line when there is no server. PostgreSQL writes "Server Port=" even when the port
    // is empty. ODBC sends the server field as the custom string, its own "=" and ";" untouched.
    const Case Cases[] = {
        {"firebird local", "FIREBIRD", "", "", "/dados/base.fdb", {"Database=/dados/base.fdb"}},
        {"firebird local with port",
         "FIREBIRD",
         "",
         "3050",
         "/dados/base.fdb",
         {"Database=/3050:/dados/base.fdb"}},
        {"firebird server and port",
         "FIREBIRD",
         "srv",
         "3050",
         "/dados/base.fdb",
         {"Database=srv/3050:/dados/base.fdb"}},
        {"firebird server",
         "firebird",
         "srv",
         "",
         "C:\\dados\\base.fdb",
         {"Database=srv:C:\\dados\\base.fdb"}},
        {"oracle server and port", "ORACLE", "ora", "1521", "orcl", {"Database=ora/1521:orcl"}},
        {"sql server with port", "MSSQL", "srv", "1433", "base", {"HostName=srv,1433", "Database=base"}},
        {"sql server without port", "MSSQL", "srv", "", "base", {"HostName=srv", "Database=base"}},
        {"sql server without server", "MSSQL", "", "", "base", {"Database=base"}},
        {"postgres without port",
         "PostgreSQL",
         "srv",
         "",
         "base",
         {"HostName=srv", "Server Port=", "Database=base"}},
        {"postgres with port",
         "postgresql",
         "srv",
         "5432",
         "base",
         {"HostName=srv", "Server Port=5432", "Database=base"}},
        {"odbc",
         "OpenODBC",
         "DSN=Tarnex;UID=x",
         "",
         "base",
         {"Custom String=DSN=Tarnex;UID=x", "Database=base"}},
        {"value holding = and ;", "FIREBIRD", "srv", "", "/a=b;c.fdb", {"Database=srv:/a=b;c.fdb"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // One form serves all the rows, so every field is written again in each pass, the empty
        // ones too. A skipped setter would carry the previous row's value over.
        Form->SetDriveName(QString::fromLatin1(C.Drive));
        Form->SetNomeServidor(QString::fromLatin1(C.Servidor));
        Form->SetPortaServidor(QString::fromLatin1(C.Porta));
        Form->SetBaseDados(QString::fromLatin1(C.Base));
        Form->SetUsuarioBancoDados(QStringLiteral("SYSDBA"));
        Form->SetSenhaUsuarioBancoDados(QStringLiteral("segredo"));
        // The credentials come last, in this order, whatever the kind.
        EXPECT_EQ(Linhas(Form->ConexaoLoginParams()),
                  C.Esperado + QStringList({"USER_NAME=SYSDBA", "PASSWORD=segredo"}));
    }
}

TEST_F(nFrmLogin_UTest, CredentialsAndTheDefaultAdministratorPassword) {
    struct Case {
        const char* Name;
        const char* Drive;
        bool UsuarioBancoSistema;
        const char* SenhaBanco;
        std::optional<QString> SenhaAdministrador;  // no value: hook empty
        QStringList Esperado;
    };
    // Order of choice: with UsuarioBancoSistema the system user and password are sent and the
    // database password plays no part. Otherwise the database password is used, and only for
    // Firebird does an empty one fall back to the administrator's.
    const Case Cases[] = {
        {"database user", "FIREBIRD", false, "db", "masterkey", {"USER_NAME=dbuser", "PASSWORD=db"}},
        {"system user as database user",
         "FIREBIRD",
         true,
         "db",
         "masterkey",
         {"USER_NAME=JOAO", "PASSWORD=sis"}},
        {"firebird without password takes the administrator's",
         "FIREBIRD",
         false,
         "",
         "masterkey",
         {"USER_NAME=dbuser", "PASSWORD=masterkey"}},
        {"no administrator password configured",
         "FIREBIRD",
         false,
         "",
         std::nullopt,
         {"USER_NAME=dbuser", "PASSWORD="}},
        {"other kinds keep the empty password",
         "MSSQL",
         false,
         "",
         "masterkey",
         {"USER_NAME=dbuser", "PASSWORD="}},
        {"system credentials beside an empty database password",
         "FIREBIRD",
         true,
         "",
         "masterkey",
         {"USER_NAME=JOAO", "PASSWORD=sis"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Clears what the previous row installed; without this the row with no administrator
        // password would still find "masterkey".
        nFrmLogin_U::GanchoSenhaAdministradorPadrao.Limpar();
        if (C.SenhaAdministrador) {
            DefinirSenhaAdministrador(*C.SenhaAdministrador);
        }
        Form->SetDriveName(QString::fromLatin1(C.Drive));
        // Without a server both kinds used here write a single location line, "Database=base".
        // That is why mid(1) below leaves just the two credential lines.
        Form->SetNomeServidor(QString());
        Form->SetBaseDados(QStringLiteral("base"));
        Form->SetUsuarioBancoDados(QStringLiteral("dbuser"));
        // Needed in each pass because the form keeps an administrator password it has taken. After
        // the third row the field holds "masterkey", and the fourth expects it empty.
        Form->SetSenhaUsuarioBancoDados(QString::fromLatin1(C.SenhaBanco));
        Form->SetUsuarioSistema(QStringLiteral("JOAO"));
        Form->SetSenhaUsuarioSistema(QStringLiteral("sis"));
        Form->SetUsuarioBancoSistema(C.UsuarioBancoSistema);
        const QStringList L = Linhas(Form->ConexaoLoginParams());
        EXPECT_EQ(L.mid(1), C.Esperado);
    }
}

TEST_F(nFrmLogin_UTest, TheAdministratorPasswordBecomesTheDatabasePassword) {
    DefinirSenhaAdministrador(QStringLiteral("masterkey"));
    Form->SetDriveName(QStringLiteral("FIREBIRD"));
    Form->SetBaseDados(QStringLiteral("base"));
    EXPECT_EQ(nFrmLogin_U::SenhaAdministradorPadrao(), QStringLiteral("masterkey"));
    // Called for its side effect: building the lines fills the empty database password from the
    // hook.
    Form->ConexaoLoginParams();
    EXPECT_EQ(Form->SenhaUsuarioBancoDados(), QStringLiteral("masterkey"));

    // Read again after the settings changed: the form keeps the password it took.
    Config.Senha = QStringLiteral("outra");
    // The field is no longer empty, so the fallback does not apply and the new value "outra" is
    // not used.
    EXPECT_EQ(Linhas(Form->ConexaoLoginParams()).last(), QStringLiteral("PASSWORD=masterkey"));

    nFrmLogin_U::GanchoSenhaAdministradorPadrao.Limpar();
    // An empty hook answers an empty text and raises no error.
    EXPECT_EQ(nFrmLogin_U::SenhaAdministradorPadrao(), QString());
}

TEST_F(nFrmLogin_UTest, EachReadRebuildsTheLines) {
    Form->SetDriveName(QStringLiteral("MSSQL"));
    Form->SetNomeServidor(QStringLiteral("srv"));
    Form->SetBaseDados(QStringLiteral("base"));
    const TStrings* Primeira = Form->ConexaoLoginParams();
    // HostName, Database, USER_NAME and PASSWORD. Removing the server below takes away the
    // HostName line and leaves three.
    EXPECT_EQ(Primeira->Count(), 4);
    Form->SetNomeServidor(QString());
    const TStrings* Segunda = Form->ConexaoLoginParams();
    // A caller must not free this list, nor expect it to keep its lines after the next read:
    // Primeira now shows the second result too.
    EXPECT_EQ(Primeira, Segunda);  // the form's own list
    EXPECT_EQ(Linhas(Segunda), (QStringList{"Database=base", "USER_NAME=", "PASSWORD="}));
}

// --- Database kind and libraries ----------------------------------------------------------------------

TEST_F(nFrmLogin_UTest, DriveNameSetsTheLibrariesIgnoringCase) {
    struct Case {
        const char* Drive;
        const char* Library;  // nullptr: left as it was
        const char* Vendor;
    };
    // The last three rows expect no change: neither an unknown kind, an empty one nor PostgreSQL
    // touches the two library fields.
    const Case Cases[] = {
        {"FIREBIRD", "dbxfb.dll", "fbclient.dll"},
        {"firebird", "dbxfb.dll", "fbclient.dll"},
        {"Oracle", "dbxora.dll", "oci.dll"},
        {"mssql", "dbxmss.dll", "oledb"},
        {"OpenODBC", "dbxoodbc.dll", "odbc32.dll"},
        {"OPENODBC", "dbxoodbc.dll", "odbc32.dll"},
        {"PostgreSQL", nullptr, nullptr},
        {"Interbase", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Drive);
        // Marker values written before DriveName, because setting the kind overwrites them. They
        // also tell a field left alone from one that was cleared.
        Form->SetLibraryName(QStringLiteral("antes.dll"));
        Form->SetVendorLib(QStringLiteral("antes-cliente.dll"));
        Form->SetDriveName(QString::fromLatin1(C.Drive));
        // The kind is matched without regard to case, but the text is kept as it was given.
        EXPECT_EQ(Form->DriveName(), QString::fromLatin1(C.Drive));
        EXPECT_EQ(Form->LibraryName(),
                  C.Library ? QString::fromLatin1(C.Library) : QStringLiteral("antes.dll"));
        EXPECT_EQ(Form->VendorLib(),
                  C.Vendor ? QString::fromLatin1(C.Vendor) : QStringLiteral("antes-cliente.dll"));
    }
    // DriverLibrary has an answer for PostgreSQL, although setting DriveName to that kind leaves
    // LibraryName alone.
    EXPECT_EQ(nFrmLogin_U::DriverLibrary(TTipoCon::PostgreSQL), QStringLiteral("dbxopg.dll"));
}

TEST_F(nFrmLogin_UTest, TipoConNamesTheKindOrNone) {
    struct Case {
        const char* Drive;
        std::optional<TTipoCon> Tipo;
    };
    // Case is ignored but blanks are not trimmed: "FIREBIRD " with a trailing space names no kind.
    // An unknown name gives an empty optional, not an exception.
    const Case Cases[] = {
        {"FIREBIRD", TTipoCon::FireBird},     {"firebird", TTipoCon::FireBird},
        {"ORACLE", TTipoCon::Oracle},         {"MsSql", TTipoCon::MSSQL},
        {"PostgreSQL", TTipoCon::PostgreSQL}, {"OpenODBC", TTipoCon::OpenOdbc},
        {"Interbase", std::nullopt},          {"", std::nullopt},
        {"FIREBIRD ", std::nullopt},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Drive);
        Form->SetDriveName(QString::fromLatin1(C.Drive));
        EXPECT_EQ(Form->TipoCon(), C.Tipo);
    }
}

TEST_F(nFrmLogin_UTest, AnUnknownKindBuildsNoLines) {
    Form->SetDriveName(QStringLiteral("FIREBIRD"));
    Form->SetBaseDados(QStringLiteral("base"));
    const TStrings* Lista = Form->ConexaoLoginParams();
    // Database, USER_NAME and PASSWORD. The list must hold lines at this point, or the count of
    // zero below would prove nothing.
    ASSERT_EQ(Lista->Count(), 3);
    const struct {
        const char* Drive;
        const char* Mensagem;
    } Cases[] = {
        {"Interbase", "Tipo de banco de dados desconhecido: \"Interbase\"."},
        {"", "Tipo de banco de dados não informado no login."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Drive);
        Form->SetDriveName(QString::fromLatin1(C.Drive));
        // Setting an unknown kind is accepted; the error comes only when the lines are requested.
        // An empty kind has a message of its own.
        try {
            Form->GetConexaoLoginParams();
            ADD_FAILURE() << "no error";
        } catch (const EnFrmLogin& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(C.Mensagem));
        }
        // Lista is the form's own list, so this shows that it is emptied even when the build ends
        // in an exception.
        EXPECT_EQ(Lista->Count(), 0);  // nothing stale left for the connection
    }
}

// --- Values refused -----------------------------------------------------------------------------------

TEST_F(nFrmLogin_UTest, ValuesWithLineBreaksOrNulAreRefused) {
    using TSetter = void (TnFrmLogin::*)(const QString&);
    struct Case {
        const char* Name;
        // A pointer to the setter, so that one loop body can put the bad value into a different
        // field for each row.
        TSetter Set;
        // The system user and password reach the lines only when this is true, so their rows need
        // it to be checked at all.
        bool UsuarioBancoSistema;
        const char* Campo;
    };
    const Case Cases[] = {
        {"server", &TnFrmLogin::SetNomeServidor, false, "Servidor"},
        {"port", &TnFrmLogin::SetPortaServidor, false, "Porta"},
        {"database", &TnFrmLogin::SetBaseDados, false, "Base de dados"},
        {"database user", &TnFrmLogin::SetUsuarioBancoDados, false, "Usuário do banco de dados"},
        {"database password", &TnFrmLogin::SetSenhaUsuarioBancoDados, false, "Senha do banco de dados"},
        {"system user", &TnFrmLogin::SetUsuarioSistema, true, "Usuário do sistema"},
        {"system password", &TnFrmLogin::SetSenhaUsuarioSistema, true, "Senha do sistema"},
    };
    // Each value could break the form of one "key=value" per line. The first would add a PASSWORD
    // line of its own. The others cover a lone carriage return, a null character in the middle,
    // and the Unicode line separator U+2028.
    const QString Quebras[] = {QStringLiteral("a\nPASSWORD=x"), QStringLiteral("a\r"),
                               QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"),
                               QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b")};
    for (const Case& C : Cases) {
        for (const QString& Valor : Quebras) {
            // Shows the value in hexadecimal, because line breaks and null characters would not be
            // readable in the test output.
            SCOPED_TRACE(std::string(C.Name) + " " + Valor.toUtf8().toHex().toStdString());
            // A new form for each value, so the field under test is the only bad one and the
            // message can name no other.
            std::unique_ptr<TnFrmLogin> F(TnFrmLoginClass::Of<TnFrmLogin>().Create(nullptr));
            // PostgreSQL writes server, port and database each on its own line and does not ask
            // for the administrator password.
            F->SetDriveName(QStringLiteral("PostgreSQL"));
            F->SetNomeServidor(QStringLiteral("srv"));
            F->SetBaseDados(QStringLiteral("base"));
            F->SetUsuarioBancoSistema(C.UsuarioBancoSistema);
            ((*F).*C.Set)(Valor);
            // The setter call stands outside the try: the field takes the value, and the refusal
            // comes when the lines are built.
            try {
                F->GetConexaoLoginParams();
                ADD_FAILURE() << "accepted";
            } catch (const EnFrmLogin& E) {
                EXPECT_EQ(
                    E.Message(),
                    QStringLiteral("O campo \"%1\" do login contém quebra de linha ou caractere nulo, que os "
                                   "parâmetros de conexão não aceitam.")
                        .arg(QString::fromUtf8(C.Campo)));
                EXPECT_FALSE(E.Message().contains(Valor));  // a password never shows
            }
        }
    }
}

TEST_F(nFrmLogin_UTest, AnAdministratorPasswordWithALineBreakIsRefused) {
    // With the database password empty and the kind Firebird, the value from the hook is the one
    // that would be sent, so it has to pass the same check as typed fields.
    DefinirSenhaAdministrador(QStringLiteral("master\nUSER_NAME=outro"));
    Form->SetDriveName(QStringLiteral("FIREBIRD"));
    Form->SetBaseDados(QStringLiteral("base"));
    try {
        Form->GetConexaoLoginParams();
        ADD_FAILURE() << "accepted";
    } catch (const EnFrmLogin& E) {
        // The message names the administrator password as the source, not the database password
        // field, which the user left empty.
        EXPECT_TRUE(
            E.Message().contains(QStringLiteral("\"Senha padrão do administrador do banco de dados\"")))
            << E.Message().toStdString();
    }
    // The check comes before the value is stored. Otherwise the form would keep the bad password
    // and fail again even after the settings were corrected.
    EXPECT_EQ(Form->SenhaUsuarioBancoDados(), QString());  // not taken
}

// --- The form ------------------------------------------------------------------------------------------

TEST_F(nFrmLogin_UTest, CreatedAsTheLoginResourceSays) {
    // A common owner is needed to see the second form renamed; the fixture's Form has no owner and
    // does not affect the names.
    TComponent Dono;
    TnFrmLogin* Primeiro = TnFrmLoginClass::Of<TnFrmLogin>().Create(&Dono);
    TnFrmLogin* Segundo = TnFrmLoginClass::Of<TnFrmLogin>().Create(&Dono);
    EXPECT_EQ(Primeiro->Name(), QStringLiteral("nFrmLogin"));
    EXPECT_EQ(Segundo->Name(), QStringLiteral("nFrmLogin_1"));
    EXPECT_EQ(Primeiro->Caption(), QStringLiteral("nFrmLogin"));
    EXPECT_EQ(Primeiro->BorderStyle(), bsDialog);
    EXPECT_EQ(Primeiro->Position(), poScreenCenter);
    EXPECT_EQ(Primeiro->Width(), 394);
    EXPECT_EQ(Primeiro->Height(), 145);
    // The hint is a single blank, not an empty text.
    EXPECT_EQ(Primeiro->Hint(), QStringLiteral(" "));
    // OnCreate ran, the base form's handler included.
    EXPECT_TRUE(Primeiro->UIntCarregarRelatorios());
    EXPECT_FALSE(Primeiro->LoginOk());
    Primeiro->ShortCutRegistrar(scCtrl | 'L');
    EXPECT_TRUE(Primeiro->ShortCutEhRegistrado(scCtrl | 'L'));
    EXPECT_TRUE(Primeiro->OnKeyPress == MakeEvent(Primeiro, &TnFrmLogin::FormKeyPress));
    // FormClose belongs to TnFrm, so the object is cast to that type to build an equal event. The
    // check shows that closing still runs the base form's handler.
    EXPECT_TRUE(Primeiro->OnClose == MakeEvent(static_cast<TnFrm*>(Primeiro), &TnFrm::FormClose));
    EXPECT_EQ(Primeiro->LoginError(), QString());
    EXPECT_FALSE(Primeiro->ChecarAutoConectar());
    // Published for the connection module and the derived forms' resources.
    EXPECT_EQ(rtl::GetPropValue(Primeiro, QStringLiteral("UIntCarregarRelatorios")).toBool(), true);
    EXPECT_NE(rtl::GetPropInfo(Primeiro, QStringLiteral("DriveName")), nullptr);
    // Each form leaves its owner's list when it is deleted, so Dono does not delete it a second
    // time.
    delete Segundo;
    delete Primeiro;
}

TEST_F(nFrmLogin_UTest, AClassReferenceCreatesTheDerivedForm) {
    // Holds the derived class behind the base reference type, so Create returns a TnFrmLogin
    // pointer to a TfrmLoginTeste object.
    const TnFrmLoginClass Classe(TfrmLoginTeste::StaticClass());
    std::unique_ptr<TnFrmLogin> F(Classe.Create(nullptr));
    // Also guards the static_cast below, which is valid only if the object really is a
    // TfrmLoginTeste.
    ASSERT_STREQ(F->ClassName(), "TfrmLoginTeste");
    F->setSomenteLogin(true);
    F->SetLoginError(QStringLiteral("Senha inválida"));
    EXPECT_TRUE(F->SomenteLogin());
    EXPECT_EQ(static_cast<TfrmLoginTeste*>(F.get())->SomenteLoginEscritas, 1);
    EXPECT_EQ(F->LoginError(), QStringLiteral("Senha inválida"));
    // The published writer goes through the virtual one as well.
    rtl::SetPropValue(F.get(), QStringLiteral("SomenteLogin"), false);
    EXPECT_EQ(static_cast<TfrmLoginTeste*>(F.get())->SomenteLoginEscritas, 2);

    // TnFrm is the base of the login form, not a descendant, so the reference refuses it on
    // construction, before any Create.
    EXPECT_THROW(static_cast<void>(TnFrmLoginClass(TnFrm::StaticClass())), EInvalidCast);
    // A reference without a class tests as false, and Create on it raises an exception instead of
    // returning null.
    EXPECT_FALSE(TnFrmLoginClass());
    EXPECT_THROW(TnFrmLoginClass().Create(nullptr), EInvalidOperation);
}

TEST_F(nFrmLogin_UTest, EnterMovesToTheNextFieldAndIsConsumed) {
    auto* Usuario = new TEdit(Form.get());
    // Created between the two edits so that Enter has something to skip: a label cannot take the
    // focus.
    auto* Rotulo = new TLabel(Form.get());
    auto* Senha = new TEdit(Form.get());
    for (TControl* C :
         {static_cast<TControl*>(Usuario), static_cast<TControl*>(Rotulo), static_cast<TControl*>(Senha)}) {
        C->SetParent(Form.get());
    }
    Usuario->SetTabStop(true);
    Senha->SetTabStop(true);
    // Counts the Enter characters that reach a field's own handler. The handler assigned to both
    // edits captures this variable by reference, so they share one count.
    int EnterNoCampo = 0;
    Usuario->OnKeyPress = [&](TObject*, QChar& Key) { EnterNoCampo += Key == QLatin1Char('\r') ? 1 : 0; };
    Senha->OnKeyPress = Usuario->OnKeyPress;
    // Gives the form's OnKeyPress each character before the focused edit sees it. That is what
    // lets the form move the focus and consume Enter.
    Form->SetKeyPreview(true);  // as the derived forms' resources have it
    Form->Show();
    // Focus is given within the active window, so the form is shown and activated before SetFocus
    // and the first key.
    QApplication::setActiveWindow(Form->Widget());
    Usuario->SetFocus();
    Flush();
    // Sends the key straight to the given edit's widget, then runs pending events so the focus is
    // settled before it is checked.
    const auto Enter = [](TWinControl* Alvo) {
        QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(Alvo->Widget(), &Tecla);
        Flush();
    };
    Enter(Usuario);
    EXPECT_EQ(Form->FocusedControl(), Senha);
    Enter(Senha);
    EXPECT_EQ(Form->FocusedControl(), Usuario);  // around to the first field
    EXPECT_EQ(EnterNoCampo, 0);

    // Other characters reach the field.
    QKeyEvent Letra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(Usuario->Widget(), &Letra);
    // Exactly "a": the letter passed through the form, and the earlier Enter left nothing in the
    // text.
    EXPECT_EQ(Usuario->Text(), QStringLiteral("a"));
}

TEST_F(nFrmLogin_UTest, ClosingWithoutLoginOkRequestsTermination) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard(Script);
    // The flag belongs to the application, not to the form, so an earlier test could have left it
    // set. The scope guard resets it again however this test ends, because the last step sets it.
    rtl::Application().ResetTerminated();
    const auto Restaurar = qScopeGuard([] { rtl::Application().ResetTerminated(); });
    // The connection module opens the connection while the form is up, then it closes.
    Script.ExpectModal(QStringLiteral("nFrmLogin")).Do([&](TModalWindow&) {
        // LoginOk, not the modal result, is what tells the close that the login succeeded; mrOk
        // only ends ShowModal.
        Form->SetLoginOk(true);
        Form->SetModalResult(mrOk);
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_FALSE(rtl::Application().Terminated());

    // A failed login, then the user gives up.
    Form->SetLoginOk(false);
    Script.ExpectModal(QStringLiteral("nFrmLogin")).Cancel();
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    // Closing with LoginOk false asks the application to end. ShowModal still returns normally,
    // with mrCancel, so the caller has to look at Terminated.
    EXPECT_TRUE(rtl::Application().Terminated());
    EXPECT_EQ(Script.Verify(), QString());
}

}  // namespace
