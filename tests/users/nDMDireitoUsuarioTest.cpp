// The rights module on embedded Firebird and PostgreSQL: the login against USUARIO (password rule,
// write-off date, the database-password administrator, the retry dialog, the terms step), the
// merge of the groups' rights and the rights answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtilCripto.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "core/nUtil/LiteraisSQL.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/FDConnection.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"
#include "ui/nActionList_U.h"
#include "ui/nFrmLogin_U.h"
#include "ui/nPanel_U.h"
#include "users/nFrmTermo_U.h"
#include "users/nServidorCentral_U.h"
#include "core/nUtilArquivo/Processos.h"
#include "tests/data/BancosTeste.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nUtilAviso.h"

namespace {

// Encrypts the code page bytes of the password and turns the result back into text, so that it
// fits the varchar column. It uses the internal key, which must be set before the call.
QString Cifrar(const QString& Senha, bool ModoTexto = false) {
    return rtl::codepage::Decode(nUtilCripto::Criptografar(rtl::codepage::Encode(Senha), ModoTexto, false));
}

// The right keeps the hash of its name and not the name itself, so PegarDireito can find it only
// if it is asked with the same text.
std::unique_ptr<TnDadosDireito> Direito(const QString& Nome, Word Valor) {
    auto D = std::make_unique<TnDadosDirWord>();
    D->Tipo = 0;
    D->KeyHash = nDadosDireito_U::GerarHash(Nome);
    D->Direito = Valor;
    return D;
}

// The two databases differ in the binary type of the DIREITO column: bytea on PostgreSQL, where Pg
// is true, and blob on Firebird.
QStringList Esquema(bool Pg) {
    const QString Blob = Pg ? QStringLiteral("bytea") : QStringLiteral("blob");
    return {QStringLiteral("create table {s}USUARIO (CODIGOUSUARIO integer, NOMEUSUARIO varchar(60), "
                           "SENHAUSUARIO varchar(100), NIVELUSUARIO varchar(1), FILTROEMPRESA varchar(200), "
                           "FORMAAVISOAGENDA varchar(1), DATABAIXAUSUARIO date, EMAILUSUARIO varchar(100), "
                           "PAPIRAAUTH varchar(200), ACEITETERMO integer, NOMEUSUARIOCOMPL varchar(60), "
                           "CUSTOHORA integer, PAPIRACONSULTARDOCSRECEBIDOS integer, DATAALTERACAO timestamp, "
                           "HABILITARCHATONLINE integer, STATUSSINCKIVO integer)"),
            QStringLiteral("create table {s}USUARIOGRUPOUSU (CODIGOUSUARIO integer, CODIGOGRUPOUSUARIO integer)"),
            QStringLiteral("create table {s}GRUPOUSUARIO (CODIGOGRUPOUSUARIO integer, DESCRGRUPOUSUARIO varchar(60))"),
            QStringLiteral("create table {s}GRUPOUSUARIODIREITO (CODIGOGRUPOUSUARIO smallint, CODIGOMODULO smallint, "
                           "DIREITO ") + Blob + u')'};
}

class nDMDireitoUsuarioTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The key comes first because both the stored passwords and the login check depend on it.
        nUtilCripto::DefinirChaveInterna("chave-teste");
        // Clearing before registering gives every test the same set of right types, whatever ran
        // before it in the process.
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
        Banco.AbrirNoEsquema();
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open || Info.Kind == TFDTraceKind::Execute) {
                Consultas << Info.Text;
            }
        });
    }
    void TearDown() override {
        // The order counts: the trace goes first so that nothing more is recorded, then the rights
        // module, and then the data set it works with.
        Banco.DM->nSQLConnection->SetTrace(nullptr);
        D.reset();
        SQL.reset();
        nUtilCripto::ResetarChaveInterna();
    }

    // Runs on the traced connection, so the rows a test prepares are recorded in Consultas too.
    // Tests that measure queries clear the list first.
    void Exec(const QString& S, const QVariantList& P = {}) { Banco.DM->nSQLConnection->ExecSQL(S, P); }
    // Extra is pasted into the SQL as an expression and not bound, which is what allows
    // "current_date + 1"; left empty, it becomes null. The row has its terms accepted, so these
    // users are not asked about them.
    void Usuario(int Codigo, const QString& Nome, const QString& Senha, const QString& Extra = QString()) {
        Exec(QStringLiteral("insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO, SENHAUSUARIO, NIVELUSUARIO, "
                            "ACEITETERMO, DATABAIXAUSUARIO) values (:C, :N, :S, '1', 1, %1)")
                 .arg(Extra.isEmpty() ? QStringLiteral("null") : Extra),
             {Codigo, Nome, Senha});
    }
    // Creates the group and puts one user in it. The tables have no foreign keys, so the member's
    // code need not exist in USUARIO.
    void Grupo(int Codigo, const QString& Descr, int Membro) {
        Exec(QStringLiteral("insert into GRUPOUSUARIO values (:C, :D)"), {Codigo, Descr});
        Exec(QStringLiteral("insert into USUARIOGRUPOUSU values (:U, :G)"), {Membro, Codigo});
    }
    // A group has one row per module, with the whole list of rights packed into a single column
    // value.
    void Direitos(int Grupo, int Modulo, std::vector<std::unique_ptr<TnDadosDireito>> L) {
        Exec(QStringLiteral("insert into GRUPOUSUARIODIREITO values (:G, :M, :D)"),
             {Grupo, Modulo, nDadosDireito_U::ValorColunaDireitos(L)});
    }
    // Replaces the module held by the fixture. A reference returned by an earlier call is dead
    // from here on and must not be used again.
    TnDMDireitoUsuario& Modulo(bool Todos = false) {
        D = std::make_unique<TnDMDireitoUsuario>(nullptr, Todos, false);
        D->Modulo = TnPerModulo(1);
        return *D;
    }
    // User 5 "novo", password "n", terms not accepted.
    void UsuarioSemTermo() {
        Exec(QStringLiteral("insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO, SENHAUSUARIO) values (5, 'novo', :S)"),
             {Cifrar(QStringLiteral("n"))});
    }
    // A cancelled login dialog that keeps the failure message in ErroLogin.
    void SemDialogoLogin(TnDMDireitoUsuario& M) {
        // Returning false stands for a cancelled dialog and ends the login. The lambda refers to
        // the fixture, which outlives the module because TearDown resets D.
        M.DialogoLogin = [this](QString&, QString&, const QString& E) {
            ErroLogin = E;
            return false;
        };
    }
    // The list is filled with push_back because an initializer list would have to copy the
    // unique_ptr, which cannot be copied.
    std::vector<std::unique_ptr<TnDadosDireito>> Um(const QString& Nome, Word V) {
        std::vector<std::unique_ptr<TnDadosDireito>> L;
        L.push_back(Direito(Nome, V));
        return L;
    }

    testutil::TScopedEnv SenhaZip{"TARNEX_SENHA_ZIP", QStringLiteral("k9")};
    moduloteste::TBancoModulo Banco{GetParam(), Esquema(GetParam())};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TnDMDireitoUsuario> D;
    QStringList Consultas;
    QString ErroLogin;
};

}  // namespace

TEST_P(nDMDireitoUsuarioTest, GroupsMergeInCodeOrderAndMissingRightsAreNotGranted) {
    struct Caso {
        const char* Nome;
        Word Primeiro, Segundo, Esperado;
    };
    // dirA and dirB hold the same pair in opposite order and give 16 and 20, so the result depends
    // on group 1 being merged before group 2. It is not a plain maximum, which would give 16 for
    // dirB, nor a bitwise or, which would give 20 for dirA.
    const Caso Casos[] = {{"dirA", 4, 16, 16}, {"dirB", 16, 4, 20}, {"dirC", 2, 56, 56}};
    Usuario(1, QStringLiteral("joao"), Cifrar(QStringLiteral("x")));
    Grupo(1, QStringLiteral("Fiscal"), 1);
    Grupo(2, QStringLiteral("Contábil"), 1);
    std::vector<std::unique_ptr<TnDadosDireito>> G1, G2;
    for (const Caso& C : Casos) {
        G1.push_back(Direito(QString::fromLatin1(C.Nome), C.Primeiro));
        G2.push_back(Direito(QString::fromLatin1(C.Nome), C.Segundo));
    }
    // The cases are listed by name and not by hash, so both lists are put in key order before they
    // are stored.
    std::sort(G1.begin(), G1.end(), [](auto& A, auto& B) { return A->KeyHash < B->KeyHash; });
    std::sort(G2.begin(), G2.end(), [](auto& A, auto& B) { return A->KeyHash < B->KeyHash; });
    Direitos(1, 1, std::move(G1));
    Direitos(2, 1, std::move(G2));
    // This right belongs to module 3 alone, so it tells a load of one module from a load of them
    // all.
    Direitos(2, 3, Um(QStringLiteral("dirOutro"), 56));

    TnDMDireitoUsuario& M = Modulo();
    // The stored name is in lower case, so finding the user shows that case is ignored.
    M.CarregarListaDireito(QStringLiteral("JOAO"), TnPerModulo(1));
    for (const Caso& C : Casos) {
        EXPECT_EQ(M.PegarDireito(QString::fromLatin1(C.Nome)), C.Esperado) << C.Nome;
    }
    // A right that was not loaded answers 1 as a number and "~" as text; neither is an error.
    EXPECT_EQ(M.PegarDireito(QStringLiteral("dirOutro")), 1);
    EXPECT_EQ(M.PegarDireitoStr(QStringLiteral("dirNenhum")), QStringLiteral("~"));
    EXPECT_FALSE(M.Administrador());

    TnDMDireitoUsuario& T = Modulo(true);
    T.CarregarListaDireito(QStringLiteral("joao"), TnPerModulo(1));
    EXPECT_EQ(T.PegarDireito(QStringLiteral("dirOutro")), 56);
    EXPECT_EQ(T.PegarDireito(QStringLiteral("dirA")), 16);
}

TEST_P(nDMDireitoUsuarioTest, UserWithoutRowsHasNoListAndAdministratorsHaveEverything) {
    Usuario(1, QStringLiteral("ana"), Cifrar(QStringLiteral("x")));
    Usuario(2, QStringLiteral("bia"), Cifrar(QStringLiteral("x")));
    // The blanks and the lower case are deliberate: the group must still count as the
    // administrator group, which makes user 2 an administrator through membership.
    Grupo(9, QStringLiteral(" administrador "), 2);
    TnDMDireitoUsuario& M = Modulo();
    M.CarregarListaDireito(QStringLiteral("ana"), TnPerModulo(1));
    // Without rows the list is a null pointer and not an empty list, so code that reads it has to
    // allow for that. The two questions below must still be answered.
    EXPECT_EQ(M.ListaDireito(), nullptr);
    EXPECT_EQ(M.PegarDireito(QStringLiteral("dirPemtor")), 1);
    EXPECT_EQ(M.PegarDireitoStr(QStringLiteral("dirInclusao")), QStringLiteral("~"));
    // Cleared so that the check covers the next load alone: the administrator is recognised by
    // name, in any mix of case, without a query.
    Consultas.clear();
    M.CarregarListaDireito(QStringLiteral("aDMINISTRADOR"), TnPerModulo(1));
    EXPECT_TRUE(Consultas.isEmpty()) << Consultas.join(u'\n').toStdString();
    // One is an administrator by name and the other through group 9. Both get 56 and an empty text
    // where a user without rights gets 1 and "~".
    for (const QString& Nome : {QStringLiteral("Administrador"), QStringLiteral("bia")}) {
        M.CarregarListaDireito(Nome, TnPerModulo(1));
        EXPECT_TRUE(M.Administrador()) << Nome.toStdString();
        EXPECT_EQ(M.PegarDireito(QStringLiteral("dirPemtor")), 56);
        EXPECT_EQ(M.PegarDireitoStr(QStringLiteral("dirInclusao")), QString());
    }
    // The module makes itself known through nUtilForm, so other code reaches the same object by
    // its interface.
    EXPECT_EQ(nUtilForm::nDMDireitoUsuario(), static_cast<InDMDireitoUsuario*>(&M));
}

TEST_P(nDMDireitoUsuarioTest, LoginChecksPasswordNameAndWriteOffAndRetriesThroughTheDialog) {
    // The apostrophe would end a quoted SQL text, so this user can log in only if the name is
    // handled as data.
    Usuario(1, QStringLiteral("o'brien"), Cifrar(QStringLiteral("s1")));
    // Today's date already shuts the user out, while tomorrow's, on the next row, still lets the
    // user in.
    Usuario(2, QStringLiteral("baixado"), Cifrar(QStringLiteral("s2")), QStringLiteral("current_date"));
    Usuario(3, QStringLiteral("amanha"), Cifrar(QStringLiteral("s3")), QStringLiteral("current_date + 1"));
    Usuario(4, QStringLiteral("vazio"), QString());
    TnDMDireitoUsuario& M = Modulo();
    QStringList Erros;
    // The dialog is handed a fixed placeholder in place of the password that failed. The checks
    // inside run on each failed login below.
    M.DialogoLogin = [&](QString& U, QString& S, const QString& E) {
        Erros << E;
        EXPECT_EQ(S, QStringLiteral("xkxkxkx"));
        return false;
    };
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("O'BRIEN"), QStringLiteral("s1")));
    EXPECT_EQ(Banco.DM->CodigoUsuario(), 1);
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("amanha"), QStringLiteral("s3")));
    // An empty password is accepted when the stored one is empty too.
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("vazio"), QString()));
    EXPECT_TRUE(Erros.isEmpty());

    // The name matched "O'BRIEN" above, but the password is compared with regard to case.
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("o'brien"), QStringLiteral("S1")));
    // The percent sign and, below, the underscore are wildcards in a LIKE comparison. Both logins
    // must fail, so the name has to be matched literally.
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("%"), QStringLiteral("s1")));
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("o_brien"), QStringLiteral("s1")));
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("ninguem"), QStringLiteral("s1")));
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("baixado"), QStringLiteral("s2")));
    ASSERT_EQ(Erros.size(), 5);
    // A wrong password and an unknown name give the same message, so the dialog does not tell
    // which of the two was wrong.
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Erros[I], QStringLiteral("Usuário ou Senha inválida!!"));
    }
    // The fifth login had the right password; the refusal comes from the date, and the message
    // names that date.
    EXPECT_EQ(Erros[4], QStringLiteral("Usuário baixado em ") + rtl::DateToStr(rtl::Date()) + QStringLiteral("!!"));

    int Tentativas = 0;
    // The password is passed by reference: the dialog writes the new one into it, and returning
    // true makes the login try again with it.
    M.DialogoLogin = [&](QString& U, QString& S, const QString&) {
        ++Tentativas;
        EXPECT_EQ(U, QStringLiteral("o'brien"));
        S = QStringLiteral("s1");
        return true;
    };
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("o'brien"), QStringLiteral("errada")));
    EXPECT_EQ(Tentativas, 1);
    // The connection module ends up with the password that worked, not with the one first given.
    EXPECT_EQ(Banco.DM->Senha(), QStringLiteral("s1"));
}

TEST_P(nDMDireitoUsuarioTest, TheDefaultLoginFormRetriesWithThePlaceholderAndLoginOnlyMode) {
    Usuario(1, QStringLiteral("ana"), Cifrar(QStringLiteral("s1")));
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    // The step must be queued before FazerLogon, because the dialog opens and closes inside that
    // call. No DialogoLogin is set here, so the module falls back to its own TnFrmLogin.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* F = dynamic_cast<TnFrmLogin*>(&W);
        // A failed ASSERT leaves the lambda and not the test, but it does keep the null pointer
        // from being used below.
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->UsuarioSistema(), QStringLiteral("ana"));
        EXPECT_EQ(F->SenhaUsuarioSistema(), QStringLiteral("xkxkxkx"));
        EXPECT_TRUE(F->SomenteLogin());
        F->SetSenhaUsuarioSistema(QStringLiteral("s1"));
        F->SetLoginOk(true);
        TLiveWindow(W).Close(mrOk);
    });
    // FazerLogon has no name or password among its arguments; it takes both from the connection
    // module.
    Banco.DM->SetUsuario(QStringLiteral("ana"));
    Banco.DM->SetSenha(QStringLiteral("errada"));
    TnDMDireitoUsuario& M = Modulo();
    M.FazerLogon(false, false);
    EXPECT_TRUE(M.LoginOk);
    EXPECT_EQ(Banco.DM->Senha(), QStringLiteral("s1"));
    EXPECT_EQ(Script.Verify().toStdString(), "");
}

TEST_P(nDMDireitoUsuarioTest, DatabasePasswordAdministratorGetsCodeZeroAndTermsAreRecorded) {
    // The administrator's row has no password of its own. The login further down succeeds with the
    // password of the database connection.
    Exec(QStringLiteral("insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO, SENHAUSUARIO) values (0, 'ADMINISTRADOR', null)"));
    UsuarioSemTermo();
    TnDMDireitoUsuario& M = Modulo();
    bool Aceita = false;
    int Perguntas = 0;
    // Both locals are captured by reference, so changing Aceita between logins changes the answer
    // given by the same dialog.
    M.DialogoTermo = [&] {
        ++Perguntas;
        return Aceita;
    };
    SemDialogoLogin(M);
    // The password is right, yet declining the terms makes the whole login fail with a message of
    // its own.
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("novo"), QStringLiteral("n")));
    EXPECT_EQ(ErroLogin, QStringLiteral("Necessário o aceite dos termos para prosseguir."));
    Aceita = true;
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("novo"), QStringLiteral("n")));
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("novo"), QStringLiteral("n")));
    // Three logins asked twice: once declined and once accepted. The third found the acceptance on
    // the user's row.
    EXPECT_EQ(Perguntas, 2);

    const QString SenhaBanco = Banco.DM->nSQLConnection->Params()->Values(QStringLiteral("PASSWORD"));
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("Administrador"), SenhaBanco));
    EXPECT_EQ(Banco.DM->CodigoUsuario(), 0);
    EXPECT_FALSE(Banco.DM->UsuarioNaoNivel2());
    // Recorded on row 0: the next login asks nothing.
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("administrador"), SenhaBanco));
    // The administrator's first login added one question to the earlier two and the second added
    // none.
    EXPECT_EQ(Perguntas, 3);
    EXPECT_EQ(SQL->PegarValorCampo(QStringLiteral("USUARIO"), QStringLiteral("ACEITETERMO"),
                                   QStringLiteral("CODIGOUSUARIO = 0")).toInt(), 1);
}

TEST_P(nDMDireitoUsuarioTest, TermsDialogRecordsTheAcceptanceOnlyWhenAccepted) {
    UsuarioSemTermo();
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    // The steps are used in order: this one cancels the first terms dialog, and the next accepts
    // the second.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* F = dynamic_cast<TnFrmTermo*>(&W);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->Caption(), QStringLiteral("   Termos de Uso e Privacidade"));
        EXPECT_EQ(F->ClientWidth(), 673);
        EXPECT_EQ(F->ClientHeight(), 432);
        EXPECT_EQ(F->Panel1->Caption(), QStringLiteral("Aceitar"));
        EXPECT_EQ(F->Panel1->Width(), 131);
        EXPECT_EQ(F->Panel1->Height(), 37);
        EXPECT_TRUE(F->MemoHtml.contains(QStringLiteral("13.709/2018")));
        TLiveWindow(W).Close(mrCancel);
    });
    // The cast to a reference throws if another window opens, where the pointer form above is
    // tested by hand. The click on the panel is what accepts; the dialog is not closed directly
    // here.
    Script.ExpectModal().Do([](TModalWindow& W) { dynamic_cast<TnFrmTermo&>(W).Panel1->Click(); });
    TnDMDireitoUsuario& M = Modulo();
    SemDialogoLogin(M);
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("novo"), QStringLiteral("n")));
    EXPECT_EQ(ErroLogin, QStringLiteral("Necessário o aceite dos termos para prosseguir."));
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("novo"), QStringLiteral("n")));
    // The value is read back from the table, so the test proves that the acceptance was stored and
    // not just remembered.
    EXPECT_EQ(SQL->PegarValorCampo(QStringLiteral("USUARIO"), QStringLiteral("ACEITETERMO"),
                                   QStringLiteral("CODIGOUSUARIO = 5")).toInt(), 1);
    EXPECT_EQ(Script.Verify().toStdString(), "");

    // FazerLogon(..., True) records without asking.
    Banco.DM->StartTransaction(9);
    // The acceptance is taken away and committed under the same transaction number that was
    // started, so the login below finds the terms open again.
    Exec(QStringLiteral("update USUARIO set ACEITETERMO = null"));
    Banco.DM->Commit(9);
    Banco.DM->SetUsuario(QStringLiteral("novo"));
    Banco.DM->SetSenha(QStringLiteral("n"));
    // Switched off first, so that finding it on afterwards can be credited to FazerLogon.
    nUtilAviso::PegarServicoAviso()->SetAtivarAviso(false);
    // Both scripted dialogs have been used by now, so the script has no answer ready for another
    // one.
    M.FazerLogon(false, true);
    EXPECT_TRUE(M.LoginOk);
    EXPECT_TRUE(nUtilAviso::PegarServicoAviso()->AtivarAviso());
    EXPECT_EQ(SQL->PegarValorCampo(QStringLiteral("USUARIO"), QStringLiteral("ACEITETERMO"),
                                   QStringLiteral("CODIGOUSUARIO = 5")).toInt(), 1);
}

TEST_P(nDMDireitoUsuarioTest, UnattendedFailureWritesTheErrorFileBesideTheProgram) {
    QTemporaryDir Pasta;
    // The program folder is a level below the temporary one, which leaves room to see whether a
    // file lands outside it.
    const QString Programa = Pasta.path() + QStringLiteral("/prog");
    QDir().mkpath(Programa);
    testutil::TScopedEnv Home("TARNEX_HOME", Programa);
    rtl::SetParams({QStringLiteral("/auto"), QStringLiteral("/xx")});
    // Used as it stands in a file name, this connection name would climb out of the program folder
    // to Pasta/fora.login.erro.txt, which is checked for below.
    Banco.DM->NomeConexao = QStringLiteral("../fora");
    TnDMDireitoUsuario& M = Modulo();
    bool Dialogo = false;
    // The assignment both notes that the dialog was called and returns true.
    M.DialogoLogin = [&](QString&, QString&, const QString&) { return Dialogo = true; };
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("ninguem"), QStringLiteral("x")));
    // The parameters belong to the whole process, so they are restored before the first ASSERT
    // could end the test early.
    rtl::ResetParams();
    EXPECT_FALSE(Dialogo);
    // An unattended failure is reported through the exit code and a file, since no dialog may wait
    // for an answer.
    EXPECT_EQ(M.CodigoSaida, 1);
    EXPECT_FALSE(QFile::exists(Pasta.path() + QStringLiteral("/fora.login.erro.txt")));
    // Hidden files are listed as well, because a name derived from "../fora" might start with a
    // dot and go uncounted.
    const QStringList Arquivos = QDir(Programa).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(Arquivos.size(), 1);
    EXPECT_TRUE(Arquivos[0].endsWith(QStringLiteral(".login.erro.txt"))) << Arquivos[0].toStdString();
    QFile F(Programa + u'/' + Arquivos[0]);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // The file is written in the application's code page, so its bytes are decoded before they are
    // compared.
    EXPECT_EQ(rtl::codepage::Decode(F.readAll()), QStringLiteral("Usuário ou Senha inválida!!"));
}

TEST_P(nDMDireitoUsuarioTest, SwitchingBackToACachedUserRunsNoQuery) {
    Usuario(1, QStringLiteral("ana"), Cifrar(QStringLiteral("a")));
    Usuario(2, QStringLiteral("rui"), Cifrar(QStringLiteral("r")));
    Exec(QStringLiteral("update USUARIO set EMAILUSUARIO = 'ana@x' where CODIGOUSUARIO = 1"));
    Grupo(1, QStringLiteral("Fiscal"), 1);
    Direitos(1, 1, Um(QStringLiteral("dirA"), 16));
    TnDMDireitoUsuario& M = Modulo();
    // The code is set to one that neither user has, so the first switch cannot take user 1 for the
    // current user.
    Banco.DM->SetCodigoUsuario(-1);
    M.SetarUsuarioSession(1, QStringLiteral("ana"), QStringLiteral("a"));
    EXPECT_EQ(M.PegarDireito(QStringLiteral("dirA")), 16);
    // Changed after the login and not stored in the table. It can come back later only if the
    // state of user 1 is kept when the session moves on.
    Banco.DM->PapiraAuth = QStringLiteral("token-ana");
    M.SetarUsuarioSession(2, QStringLiteral("rui"), QStringLiteral("r"));
    EXPECT_EQ(Banco.DM->Usuario(), QStringLiteral("rui"));
    // User 2 belongs to no group, so the right of user 1 must not linger after the switch.
    EXPECT_EQ(M.PegarDireito(QStringLiteral("dirA")), 1);
    Consultas.clear();
    // The name and password given here are wrong on purpose. User 1 is already cached, so the code
    // alone decides and the kept values are restored.
    M.SetarUsuarioSession(1, QStringLiteral("ignorado"), QStringLiteral("ignorada"));
    EXPECT_TRUE(Consultas.isEmpty()) << Consultas.join(u'\n').toStdString();
    EXPECT_EQ(Banco.DM->CodigoUsuario(), 1);
    EXPECT_EQ(Banco.DM->Usuario(), QStringLiteral("ana"));
    EXPECT_EQ(Banco.DM->Senha(), QStringLiteral("a"));
    EXPECT_EQ(Banco.DM->UsuarioEmail, QStringLiteral("ana@x"));
    EXPECT_EQ(Banco.DM->PapiraAuth, QStringLiteral("token-ana"));
    EXPECT_EQ(M.PegarDireito(QStringLiteral("dirA")), 16);
}

TEST_P(nDMDireitoUsuarioTest, CompanyFilterGoesToTheSelectionWithTheSQLHook) {
    const QString Filtro = QStringLiteral("CODIGOEMPRESA=1;2");
    const QString Cifrado = rtl::codepage::Decode(nUtilCripto::CriptografarComChave(
        rtl::codepage::Encode(Filtro), QByteArray("7").repeated(12), true, false));
    Usuario(7, QStringLiteral("rui"), Cifrar(QStringLiteral("r")));
    // The update needs no condition, since the test has inserted a single user.
    Exec(QStringLiteral("update USUARIO set FILTROEMPRESA = :F"), {Cifrado});
    Exec(QStringLiteral("create table SITUACAOMODULO (CODIGOEMPRESA integer, CODIGOESTAB integer, "
                        "CODIGOMODULO integer, SITUACAOMODULO integer, MOTIVO varchar(60))"));
    // The selection module has to exist before SetarDMSelecaoFixa is called, which writes the
    // filter into it.
    auto Sel = std::make_unique<TnDMSelecao>();
    // The hook is global; starting without one means that finding it assigned below is the work of
    // this test.
    nUtil::ReiniciarConverterSQL();
    TnDMDireitoUsuario& M = Modulo();
    ASSERT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("rui"), QStringLiteral("r")));
    // The column holds the encrypted form, so getting the plain filter back shows that the login
    // decrypted it.
    EXPECT_EQ(M.FiltroEmpresa(), Filtro);
    M.SetarDMSelecaoFixa();
    EXPECT_EQ(Sel->nSelecao->Fixa(), Filtro);
    EXPECT_TRUE(nUtil::GanchoConverterSQL.Atribuido());
    // Taken off again so that SQL run by later tests does not go through it.
    nUtil::ReiniciarConverterSQL();
    Sel->LimparSelecao();
}

TEST_P(nDMDireitoUsuarioTest, Module18ReadsOnlyCodePasswordAndLevelAndSkipsTheWriteOff) {
    Usuario(2, QStringLiteral("baixado"), Cifrar(QStringLiteral("s2")), QStringLiteral("current_date"));
    TnDMDireitoUsuario& M = Modulo();
    // Modulo() sets module 1, so this assignment has to follow it and come before the login.
    M.Modulo = TnPerModulo(18);
    // The insert above was traced too; clearing the list makes the first entry the login's own
    // query.
    Consultas.clear();
    // The same kind of user is refused under module 1. The query checked below does not read
    // DATABAIXAUSUARIO, so no write-off date is there to refuse on.
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("baixado"), QStringLiteral("s2")));
    ASSERT_FALSE(Consultas.isEmpty());
    EXPECT_TRUE(Consultas[0].contains(QStringLiteral("select CODIGOUSUARIO, SENHAUSUARIO, NIVELUSUARIO from USUARIO")))
        << Consultas[0].toStdString();
}

TEST_P(nDMDireitoUsuarioTest, AnUnreadableRightsBlobFailsTheLogin) {
    Usuario(1, QStringLiteral("ana"), Cifrar(QStringLiteral("a")));
    Grupo(1, QStringLiteral("Fiscal"), 1);
    // The bytes are inserted directly and not through ValorColunaDireitos, so the column holds
    // something that cannot be unpacked as a list of rights.
    Exec(QStringLiteral("insert into GRUPOUSUARIODIREITO values (1, 1, :D)"), {QByteArray("nao e um zip")});
    TnDMDireitoUsuario& M = Modulo();
    Banco.DM->SetUsuario(QStringLiteral("ana"));
    Banco.DM->SetSenha(QStringLiteral("a"));
    nUtilAviso::PegarServicoAviso()->SetAtivarAviso(false);
    // The name and password are right, so the exception must come from reading the rights. It has
    // to reach the caller instead of leaving a user logged in without rights.
    EXPECT_ANY_THROW(M.FazerLogon(true, false));
    EXPECT_FALSE(M.LoginOk);
    // A successful FazerLogon turns this on, so finding it still off shows that the failed call
    // did not get that far.
    EXPECT_FALSE(nUtilAviso::PegarServicoAviso()->AtivarAviso());
}

// The parameter false runs the suite on Firebird and true on PostgreSQL, as Esquema reads it.
INSTANTIATE_TEST_SUITE_P(Bancos, nDMDireitoUsuarioTest, ::testing::Values(false, true), moduloteste::NomeBanco);

TEST(nDMDireitoUsuario, ActionRightsAndTheEditorAction) {
    TnDMDireitoUsuario M(nullptr, false, false);
    TnActionList Lista;
    TnAction* A = new TnAction(&Lista);
    A->SetActionList(&Lista);
    A->SetName(QStringLiteral("actTeste"));
    struct Caso {
        const char* Categoria;
        Word Esperado;
    };
    for (const Caso& C : {Caso{"Cadastros\\Clientes", 1}, Caso{"Cadastros\\usointerno", 56},
                          Caso{"Cadastros:UsoInterno", 56}, Caso{"UsoInterno\\Clientes", 1}}) {
        A->SetCategory(QString::fromUtf8(C.Categoria));
        // Starts at 0, which is none of the expected results, so the handler must have written the
        // value.
        Word Direito = 0;
        M.nActionListPegarDireito(nullptr, A, Direito);
        EXPECT_EQ(Direito, C.Esperado) << C.Categoria;
    }

    TnActionList Menu;
    // Module 3 alone yields no action. Adding module 50 yields one, so 50 is what brings the
    // rights editor into the menu.
    TnPerModulos Nenhum{TnPerModulo(3)};
    TnDMDireitoUsuario::GerarPrincAction(&Menu, TNotifyEvent(), Nenhum);
    EXPECT_EQ(Menu.ActionCount(), 0);
    TnPerModulos Com{TnPerModulo(3), TnPerModulo(50)};
    TnDMDireitoUsuario::GerarPrincAction(&Menu, TNotifyEvent(), Com);
    ASSERT_EQ(Menu.ActionCount(), 1);
    auto* P = dynamic_cast<TnAction*>(Menu.Actions(0));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Name(), QStringLiteral("actTnDMDireitoUsuario"));
    EXPECT_EQ(P->Category(), QStringLiteral("15 Utilitários\\01 Usuários"));
    EXPECT_EQ(P->Caption(), QStringLiteral("Direitos de Usuários"));
    EXPECT_EQ(P->MenuIndex(), 4);
    EXPECT_FALSE(P->CriarMenu());
    EXPECT_FALSE(P->ControlaDireito());
}

TEST(nDMDireitoUsuario, MergingAListSortedOrNotKeepsKeyOrderAndTakesTheMaximum) {
    for (bool Ordenada : {true, false}) {
        TnListaDadosDireito L;
        for (int I : {1, 3, 5}) {
            L.push_back(Direito(QString(), 4));
            // The key is overwritten after the right is built, so the test can use small readable
            // keys instead of hashes.
            L.back()->KeyHash = I;
        }
        TnListaDadosDireito Outra;
        // The same keys are given in order and out of order, and both runs must end in the same
        // result.
        for (int I : Ordenada ? std::vector<int>{0, 3, 6} : std::vector<int>{6, 0, 3}) {
            Outra.push_back(Direito(QString(), 16));
            Outra.back()->KeyHash = I;
        }
        // Takes over the second list, which must not be used after this call. The first list is in
        // key order on entry and has to stay so.
        nDMDireitoUsuario_U::MesclarLista(L, std::move(Outra));
        QStringList Chaves;
        for (const auto& D : L) {
            Chaves << QStringLiteral("%1:%2").arg(D->KeyHash).arg(D->AsInteger());
        }
        // Keys 0 and 6 are added at the two ends, 1 and 5 keep their 4, and key 3, present in both
        // lists with 4 and 16, appears once with 16.
        EXPECT_EQ(Chaves.join(u' '), QStringLiteral("0:16 1:4 3:16 5:4 6:16")) << Ordenada;
    }
}

TEST(nDMDireitoUsuario, CurrentDateColumnByDatabaseKind) {
    const std::pair<TTipoCon, const char*> Casos[] = {{TTipoCon::MSSQL, "CURRENT_TIMESTAMP DATA"},
                                                      {TTipoCon::Oracle, "SYSDATE DATA"},
                                                      {TTipoCon::PostgreSQL, "CURRENT_DATE as DATA"},
                                                      {TTipoCon::FireBird, "CURRENT_DATE DATA"},
                                                      {TTipoCon::OpenOdbc, "CURRENT_DATE DATA"}};
    // Every form names the column DATA, so the value can be read under one name on all databases.
    // The database kind is global state and is reset after the loop.
    for (const auto& [Tipo, Esperado] : Casos) {
        nTipos::SetTipoConAtual(Tipo);
        EXPECT_EQ(TnDMDireitoUsuario::ColunaDataAtual(), QString::fromUtf8(Esperado));
    }
    nTipos::ResetTipoConAtual();
}

TEST(nDMDireitoUsuario, PasswordRuleAndActionHash) {
    // These tests have no fixture, so the key is set and reset by hand around the password checks.
    nUtilCripto::DefinirChaveInterna("chave-teste");
    EXPECT_TRUE(TnDMDireitoUsuario::SenhaConfere(QString(), QString()));
    EXPECT_TRUE(TnDMDireitoUsuario::SenhaConfere(Cifrar(QStringLiteral("abc")), QStringLiteral("abc")));
    // Passwords stored in either of the two encryption modes must be accepted.
    EXPECT_TRUE(TnDMDireitoUsuario::SenhaConfere(Cifrar(QStringLiteral("abc"), true), QStringLiteral("abc")));
    EXPECT_FALSE(TnDMDireitoUsuario::SenhaConfere(Cifrar(QStringLiteral("abc")), QStringLiteral("ABC")));
    nUtilCripto::ResetarChaveInterna();

    // The name is exactly as long as the eight-character prefix, so nothing is left to hash and
    // the answer is 0.
    EXPECT_EQ(TnDMDireitoUsuario::nActionListGerarHash(nullptr, QStringLiteral("TnDMDire")), 0);
    // "Modulo01" is eight characters long; cutting it off leaves "actTeste".
    EXPECT_EQ(TnDMDireitoUsuario::nActionListGerarHash(nullptr, QStringLiteral("Modulo01actTeste")),
              nDadosDireito_U::GerarHash(QStringLiteral("actTeste")));
    // A try block is used instead of EXPECT_THROW because the message is checked as well; FAIL
    // covers the case where nothing is thrown.
    try {
        TnDMDireitoUsuario::CriarForm(nullptr);
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("TnDMDireitoUsuario.CriarForm nao suportado"));
    }
}

namespace {

// The central database: a second embedded Firebird file, and "Tarnex.New.ini" beside the program.
class nAtendenteTest : public nDMDireitoUsuarioTest {
protected:
    void SetUp() override {
        // The base part has to run first: Cifrar needs the internal key, and the Exec and Grupo
        // calls below need the open local database.
        nDMDireitoUsuarioTest::SetUp();
        SenhaAna = Cifrar(QStringLiteral("s3nha"));
        QDir().mkpath(Programa);
        // The central database is Firebird whichever database the parameter selects for the local
        // one. Its four users are a valid one, one with code 10001, one written off today and one
        // without a password.
        bancoteste::CriarFirebirdEmbutido(
            ArquivoCentral,
            {QStringLiteral("create table USUARIO (CODIGOUSUARIO integer, NOMEUSUARIO varchar(60), "
                            "SENHAUSUARIO varchar(100), NOMEUSUARIOCOMPL varchar(60), DATABAIXAUSUARIO date)"),
             QStringLiteral("insert into USUARIO values (7, 'ana', '%1', 'Ana Suporte', null)").arg(SenhaAna),
             QStringLiteral("insert into USUARIO values (10001, 'alto', '%1', 'x', null)").arg(SenhaAna),
             QStringLiteral("insert into USUARIO values (8, 'baixa', '%1', 'x', current_date)").arg(SenhaAna),
             QStringLiteral("insert into USUARIO values (9, 'semsenha', null, 'x', null)")});
        Exec(QStringLiteral("create table OPCAOSISTEMA (PERMITEACESSOSATENDENTE integer)"));
        Exec(QStringLiteral("insert into OPCAOSISTEMA values (1)"));
        // A new local attendant is put in this group. Its member 99 is not a user of the test and
        // just fills the helper's argument.
        Grupo(3, QStringLiteral("Administrador"), 99);
        EscreverIni(ArquivoCentral, QStringLiteral("Usar=s\n"));
    }
    void TearDown() override {
        // The central connection is released before its file is removed, and the base part runs
        // last because it closes the local side and resets the key.
        nServidorCentral_U::LiberarConexaoServidorCentral();
        nUtilArquivo::DefinirProgramaZebedee(QString());
        QFile::remove(ArquivoCentral);
        nDMDireitoUsuarioTest::TearDown();
    }
    // Encrypts in text mode, so that the result can stand in a line of the ini file.
    static QString C(const char* S) {
        return rtl::codepage::Decode(nUtilCripto::Criptografar(S, true, false));
    }
    void EscreverIni(const QString& Banco, const QString& Zebedee) {
        QFile F(Programa + QStringLiteral("/Tarnex.New.ini"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Section name, keys and values are all encrypted, except in the zebedee section. The
        // strings go into one arg call, which replaces every marker in a single pass; chained
        // calls could take a percent sign inside an encrypted text for a marker.
        F.write(QStringLiteral("[%1]\n%2=%3\n%4=%5\n%6=%7\n[zebedee]\n%8")
                    .arg(C("987"), C("123"), C(Banco.toUtf8().constData()), C("456"), C("SYSDBA"), C("789"), C("masterkey"), Zebedee)
                    .toUtf8());
        F.close();
        // The file is left readable and writable by its owner alone. A login test below shows that
        // settings which the group may write are refused.
        F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    Integer Usuarios() { return SQL->PegarQtdRegistro(QStringLiteral("USUARIO"), QStringLiteral("*"), QString()); }

    QTemporaryDir Pasta;
    QString Programa = Pasta.path() + QStringLiteral("/prog");
    // The fixture's base members, Banco included, are built before this variable is set, but SetUp
    // runs after it. Programa must be declared first because its path is used here.
    testutil::TScopedEnv Home{"TARNEX_HOME", Programa};
    // The process number keeps test runs in parallel from sharing a file. Tests within one process
    // reuse the name, so TearDown has to delete it.
    QString ArquivoCentral = testutil::RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/central_%1.fdb").arg(getpid());
    QString SenhaAna;
};

}  // namespace

TEST_P(nAtendenteTest, FirstLoginCreatesTheLocalAdministratorAndTheNextFindsIt) {
    // The SQL hook would spoil the central query.
    nUtil::GanchoConverterSQL.Definir(nUtil::TConverterSQLMetodo([](TDataSet*, QString& S) {
        // Ruins any statement containing 10000 that passes through the hook. The login can succeed
        // only if the hook is off while the central database is queried.
        if (S.contains(QStringLiteral("10000"))) {
            S = QStringLiteral("quebrado");
        }
    }));
    TnDMDireitoUsuario& M = Modulo();
    SemDialogoLogin(M);
    // The part before the # is looked up in the central database, while the full name becomes the
    // local user.
    ASSERT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("ana#escritorio"), QStringLiteral("s3nha"))) << ErroLogin.toStdString();
    // The hook must be switched on again once the central query is done.
    EXPECT_TRUE(nUtil::ConverterSQLLigado());
    const QVariant Linha = SQL->PegarValorCampo(
        QStringLiteral("USUARIO"), QStringLiteral("CODIGOUSUARIO, NIVELUSUARIO, ACEITETERMO, SENHAUSUARIO, NOMEUSUARIOCOMPL"),
        QStringLiteral("NOMEUSUARIO = 'ana#escritorio'"));
    // Several columns come back as one list, and its size is checked before the entries are used
    // by index.
    ASSERT_EQ(Linha.toList().size(), 5);
    EXPECT_EQ(Linha.toList()[1].toString(), QStringLiteral("2"));
    // The new row counts as having accepted the terms, so an attendant is not asked.
    EXPECT_EQ(Linha.toList()[2].toInt(), 1);
    // The stored password is the central one, copied in its encrypted form.
    EXPECT_EQ(Linha.toList()[3].toString(), SenhaAna);
    EXPECT_EQ(Linha.toList()[4].toString(), QStringLiteral("Ana Suporte"));
    EXPECT_EQ(Banco.DM->CodigoUsuario(), Linha.toList()[0].toInt());
    EXPECT_EQ(SQL->PegarValorCampo(QStringLiteral("USUARIOGRUPOUSU"), QStringLiteral("CODIGOGRUPOUSUARIO"),
                                   QStringLiteral("CODIGOUSUARIO = ") + Linha.toList()[0].toString()).toInt(), 3);
    const Integer Antes = Usuarios();
    EXPECT_TRUE(M.CarregarUsuarioLogado(QStringLiteral("ana#escritorio"), QStringLiteral("s3nha")));
    // The second login finds the local row and updates or reuses it; the unchanged count shows
    // that no duplicate is inserted.
    EXPECT_EQ(Usuarios(), Antes);
    nUtil::ReiniciarConverterSQL();
}

TEST_P(nAtendenteTest, RefusedAttendantsAreInvalidUsers) {
    TnDMDireitoUsuario& M = Modulo();
    SemDialogoLogin(M);
    // The cases are a code above 10000, a user written off, a user without a password and, for the
    // last name, a wrong password.
    for (const char* Nome : {"alto#x", "baixa#x", "semsenha#x", "ana#x"}) {
        // Emptied on each round so that a message from the previous name cannot satisfy the check.
        ErroLogin.clear();
        const QString Senha = QString::fromUtf8(Nome) == QStringLiteral("ana#x") ? QStringLiteral("errada") : QStringLiteral("s3nha");
        EXPECT_FALSE(M.CarregarUsuarioLogado(QString::fromUtf8(Nome), Senha)) << Nome;
        EXPECT_EQ(ErroLogin, QStringLiteral("Usuário ou Senha inválida!!")) << Nome;
    }
    // With the option off, even the attendant with the right password is refused, and with the
    // same message as an unknown user.
    Exec(QStringLiteral("update OPCAOSISTEMA set PERMITEACESSOSATENDENTE = 0"));
    EXPECT_FALSE(M.CarregarUsuarioLogado(QStringLiteral("ana#x"), QStringLiteral("s3nha")));
    EXPECT_EQ(ErroLogin, QStringLiteral("Usuário ou Senha inválida!!"));
    // None of the refused logins may leave a local user behind.
    EXPECT_EQ(Usuarios(), 0);
}

TEST_P(nAtendenteTest, FailingTunnelFallsBackToTheDirectConnection) {
    // No program of this name is expected to exist, so the tunnel cannot start. The connection
    // must then be made directly instead of failing.
    nUtilArquivo::DefinirProgramaZebedee(QStringLiteral("zebedee-ausente"));
    EscreverIni(ArquivoCentral, QStringLiteral("Usar=S\nPorta=45999\n"));
    EXPECT_TRUE(nServidorCentral_U::PegarConexaoServidorCentral()->Connected());
}

TEST_P(nAtendenteTest, UnreachableServerOrUnsafeSettingsFailTheLoginAndInsertNothing) {
    TnDMDireitoUsuario& M = Modulo();
    SemDialogoLogin(M);
    // The settings can be read, but the database path does not exist. This raises an exception,
    // unlike a refused attendant, who just gets false.
    EscreverIni(QStringLiteral("/nao/existe/central.fdb"), QString());
    try {
        M.CarregarUsuarioLogado(QStringLiteral("ana#x"), QStringLiteral("s3nha"));
        FAIL();
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().startsWith(
            QStringLiteral("Problema na conexão com o servidor do dorvel, favor informa o suporte.\r\n")))
            << E.Message().toStdString();
    }
    // The hook has to be switched back on also when the central connection ends in an exception.
    EXPECT_TRUE(nUtil::ConverterSQLLigado());
    // The path is valid again, so the next failure can be due only to the file permissions.
    // EscreverIni sets them to the owner alone, and the group's write right is added afterwards.
    EscreverIni(ArquivoCentral, QString());
    QFile(Programa + QStringLiteral("/Tarnex.New.ini"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
    EXPECT_THROW(M.CarregarUsuarioLogado(QStringLiteral("ana#x"), QStringLiteral("s3nha")), Exception);
    EXPECT_EQ(Usuarios(), 0);
}

TEST_P(nAtendenteTest, WithoutAnAdministratorGroupTheErrorPropagates) {
    // Without an administrator group there is nowhere to put the new user, although the central
    // check succeeds.
    Exec(QStringLiteral("delete from GRUPOUSUARIO"));
    TnDMDireitoUsuario& M = Modulo();
    SemDialogoLogin(M);
    EXPECT_THROW(M.CarregarUsuarioLogado(QStringLiteral("ana#x"), QStringLiteral("s3nha")), Exception);
    // The exception must not leave behind a user who belongs to no group.
    EXPECT_EQ(Usuarios(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bancos, nAtendenteTest, ::testing::Values(false, true), moduloteste::NomeBanco);
