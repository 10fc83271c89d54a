// The rights catalogue over a module range on embedded Firebird and PostgreSQL: the classes' main
// actions with their right types, the fixed rights of every module, log descriptions read once,
// the process sequences of module 2, the module prefixes, the files of the report folders per
// product and user folder, a second build, and a class that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/db/FDConnection.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/users/ModulosTeste.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nTreeView_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nDadosDireito_U.h"

namespace {

// A record form of modules 2 and 3, and a process module of module 2.
class TfrmCatalogoCadastro : public TnFrm {
    TARNEX_CLASS(TfrmCatalogoCadastro, TnFrm)
public:
    using TnFrm::TnFrm;
    // The type returned here ends up as the tag of the class's action: the first test expects tag
    // 1 for this ntoCadastro class and tag 0 for the ntoProcesso module below.
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    // The name is set without a module prefix. The tests find the action as mod002Z_act... and
    // mod003Z_act..., so the prefix comes from the catalogue build.
    static void GerarPrincAction(TnActionList* L, const TNotifyEvent&, TnPerModulos& M) {
        // The throw comes before an action is created, so this class leaves nothing of its own
        // behind. What the failing test sees removed was added by the rest of the build.
        if (Falhar) {
            throw Exception(QStringLiteral("classe quebrada"));
        }
        if (M.Contains(TnPerModulo(2)) || M.Contains(TnPerModulo(3))) {
            auto* A = new TnAction(L);
            A->SetActionList(L);
            A->SetName(QStringLiteral("actTfrmCatalogoCadastro"));
            A->SetCategory(QStringLiteral("01 Cadastros"));
            A->SetCaption(QStringLiteral("Clientes"));
        }
    }
    // Static because GerarPrincAction has no instance to ask. The value outlives a test, which is
    // why TearDown clears it.
    static inline bool Falhar = false;
};

class TdmCatalogoProcesso : public TnDM {
    TARNEX_CLASS(TdmCatalogoProcesso, TnDM)
public:
    using TnDM::TnDM;
    static TnTipoObjeto PegarTipoObjeto() { return ntoProcesso; }
    static void GerarPrincAction(TnActionList* L, const TNotifyEvent&, TnPerModulos& M) {
        // Module 2 alone gets this action, which gives the first test a name that must be absent
        // for module 3. No caption is set, so Dados shows an empty field: "Título 2\02
        // Processos||0|0".
        if (M.Contains(TnPerModulo(2))) {
            auto* A = new TnAction(L);
            A->SetActionList(L);
            A->SetName(QStringLiteral("actTdmCatalogoProcesso"));
            A->SetCategory(QStringLiteral("02 Processos"));
        }
    }
};

}  // namespace

// These macros stand at file scope, so the anonymous namespace is closed before them and opened
// again afterwards.
TARNEX_IMPLEMENT_CLASS(TfrmCatalogoCadastro) {}
TARNEX_IMPLEMENT_CLASS(TdmCatalogoProcesso) {}
TARNEX_CLASS_OPERATIONS(TfrmCatalogoCadastro)
TARNEX_CLASS_OPERATIONS(TdmCatalogoProcesso)

namespace {

// Each table is created before its rows, so the order of the list matters. Log codes 10 and 11
// become dirLog10 and dirLog11 in the modules that have rights, and sequence 7 becomes the action
// whose name ends in Processos7.
QStringList Esquema() {
    return {QStringLiteral("create table {s}LOGOPERACAO (CODIGOLOGOPERACAO integer, DESCRLOGOPERACAO varchar(60))"),
            QStringLiteral("insert into {s}LOGOPERACAO values (10, 'Inclusão')"),
            QStringLiteral("insert into {s}LOGOPERACAO values (11, 'Exclusão')"),
            QStringLiteral("create table {s}SequenciaProcessos (CodigoSequencia integer, NomeSequencia varchar(60))"),
            QStringLiteral("insert into {s}SequenciaProcessos values (7, 'Folha')")};
}

QString Sub(int M) {
    return nUtilModulo::PegarNomeModulo(TnPerModulo(M));
}

class nCatalogoDireitosTest : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override {
        nForms::Inicializar();
        ASSERT_TRUE(Raiz.isValid());
        // The range 2 to 14 holds modules 10 and 14, which are expected to have no rights, while
        // module 15 lies just outside it.
        Modulos = std::make_unique<modulosteste::TTabelaModulos>(2, 14);
        Produto(QStringLiteral("Tarnex"));
        Banco.AbrirNoEsquema();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global is a plain pointer to an object that the fixture owns, so TearDown sets it to
        // null before it frees the object.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        // Open and Execute are the trace kinds recorded, so Quantas counts statements and not
        // other traffic. The trace is set after AbrirNoEsquema, which keeps whatever ran earlier
        // out of the counts.
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open || Info.Kind == TFDTraceKind::Execute) {
                Consultas << Info.Text;
            }
        });
        nUtilForm::RegistrarClasse(TfrmCatalogoCadastro::StaticClass());
        nUtilForm::RegistrarClasse(TdmCatalogoProcesso::StaticClass());
        // This hook cuts the eight-character prefix before hashing: "mod003Z_dirInclusao" gives
        // the hash of "dirInclusao", so a right has the same key in every module.
        Lista.OnGerarHash = TOnGerarHash(&TnDMDireitoUsuario::nActionListGerarHash);
    }
    void TearDown() override {
        TfrmCatalogoCadastro::Falhar = false;
        nUtilForm::DesregistrarClasse(TfrmCatalogoCadastro::StaticClass());
        nUtilForm::DesregistrarClasse(TdmCatalogoProcesso::StaticClass());
        // The lambda writes to Consultas, which is declared after Banco and so destroyed before
        // it. Removing the trace here stops a late statement from reaching a dead list.
        Banco.DM->nSQLConnection->SetTrace(nullptr);
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        SQL.reset();
        Modulos.reset();
        // Both ini files lie in the program folder and not under Raiz, so the temporary directory
        // does not take them away. Removing a file that a test did not write just returns false.
        QFile::remove(rtl::ProgramFolder() + QStringLiteral("/Tarnex.Conexao.ini"));
        QFile::remove(rtl::ProgramFolder() + QStringLiteral("/Tarnex.ini"));
        nUtil::DefinirArquivoPrograma(QString());
        nUtil::ReiniciarProduto();
    }
    // Points the program path at a fake program inside Raiz, with its product name in a file
    // beside it. A later call overwrites that file and changes the product in the middle of a
    // test. The path is set on both sides of ReiniciarProduto, so it holds whatever the reset does
    // to it.
    void Produto(const QString& Nome) {
        testutil::WriteAll(Raiz.path() + QStringLiteral("/Programa.versioninfo"),
                           "[041604E4]\r\nProductName=" + Nome.toUtf8() + "\r\nModulo=mod002Z\r\n");
        nUtil::DefinirArquivoPrograma(Raiz.path() + QStringLiteral("/Programa"));
        nUtil::ReiniciarProduto();
        nUtil::DefinirArquivoPrograma(Raiz.path() + QStringLiteral("/Programa"));
    }
    // The content does not matter to these tests. The folder gives the category and module, the
    // first word of the file name gives the action name and the rest the caption: "REL
    // Relatório.nrw" becomes actREL with the caption "Relatório".
    void Arquivo(const QString& Rel) const {
        const QString P = Raiz.path() + u'/' + Rel;
        QDir().mkpath(QFileInfo(P).path());
        testutil::WriteAll(P, "x");
    }
    // A dynamic_cast of null is null, so an unknown name and an action of another class both come
    // back as nullptr.
    TnAction* Acao(const QString& Nome) const { return dynamic_cast<TnAction*>(Lista.FindAction(Nome)); }
    // Category, caption, tag and menu index.
    std::string Dados(const QString& Nome) const {
        TnAction* A = Acao(Nome);
        // A lookup that fails yields "-", so the comparison reports a mismatch instead of the test
        // crashing on a null pointer.
        if (A == nullptr) {
            return "-";
        }
        return QStringList{A->Category(), A->Caption(), QString::number(A->Tag()), QString::number(A->MenuIndex())}
            .join(u'|')
            .toStdString();
    }
    // Counts the statements that contain the text, not its occurrences, and ignores case because
    // the SQL may be spelled either way.
    int Quantas(const QString& Trecho) const {
        int N = 0;
        for (const QString& C : Consultas) {
            N += C.contains(Trecho, Qt::CaseInsensitive) ? 1 : 0;
        }
        return N;
    }
    // Builds into the same Lista on each call, so actions of an earlier build stay unless the test
    // deletes them.
    void Montar() { nDMDireitoUsuario_U::MontarCatalogoDireitos(&Lista, {}); }

    QTemporaryDir Raiz;
    testutil::TScopedEnv SemCentral{"TARNEX_SERVIDOR_CENTRAL", QString()};
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used in a
    // member initializer. SemCentral is declared earlier and is therefore in force while Banco is
    // built.
    moduloteste::TBancoModulo Banco{GetParam(), Esquema()};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    TnActionList Lista;
    QStringList Consultas;
    std::unique_ptr<modulosteste::TTabelaModulos> Modulos;
};

TEST_P(nCatalogoDireitosTest, EveryModuleGetsItsRightsWithPrefixesAndTypes) {
    Montar();
    // Modules 9 and 13 are the neighbours of 10 and 14, which must stay empty, so a range shifted
    // by one would show up here.
    for (int M : {2, 3, 9, 13}) {
        const QString Id = QStringLiteral("mod%1Z_").arg(M, 3, 10, QChar(u'0'));
        const std::string T = QStringLiteral("Título %1\\").arg(M).toStdString();
        EXPECT_EQ(Dados(Id + QStringLiteral("dirInclusao")), T + "Dados|Inclusao|2|99") << M;
        EXPECT_EQ(Dados(Id + QStringLiteral("dirLinks")), T + "Links|Pode inclucir/alterar links|3|99") << M;
        EXPECT_EQ(Dados(Id + QStringLiteral("dirLog10")), T + "Log|Fazer Log de: Inclusão|3|99") << M;
        EXPECT_EQ(Dados(Id + QStringLiteral("dirLog11")), T + "Log|Fazer Log de: Exclusão|3|99") << M;
    }
    // Each log code was read once for the whole run.
    EXPECT_EQ(Quantas(QStringLiteral("from LOGOPERACAO")), 2) << Consultas.join(u'\n').toStdString();
    // Modules 10 and 14 have no rights.
    for (const char* Nome : {"mod010Z_dirInclusao", "mod014Z_dirInclusao", "mod015Z_dirInclusao"}) {
        // Module 15 fails the range, whereas 10 and 14 are inside it and still get no fixed
        // rights.
        EXPECT_EQ(Acao(QString::fromLatin1(Nome)), nullptr) << Nome;
    }
    // The classes' actions: a record form is a data-entry right, the rest three-state.
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actTfrmCatalogoCadastro")), "Título 2\\01 Cadastros|Clientes|1|0");
    EXPECT_EQ(Dados(QStringLiteral("mod003Z_actTfrmCatalogoCadastro")), "Título 3\\01 Cadastros|Clientes|1|0");
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actTdmCatalogoProcesso")), "Título 2\\02 Processos||0|0");
    EXPECT_EQ(Acao(QStringLiteral("mod003Z_actTdmCatalogoProcesso")), nullptr);
    // The key skips the module prefix.
    EXPECT_EQ(Acao(QStringLiteral("mod003Z_dirInclusao"))->GerarHash(), nDadosDireito_U::GerarHash(QStringLiteral("dirInclusao")));

    // Process sequences of module 2 only.
    auto* S = dynamic_cast<TnActionPower*>(Acao(QStringLiteral("mod002Z_actTnDozDMSequenciaProcessos7")));
    // The cast gives null for an absent action and also for one that is not a TnActionPower. The
    // checks below dereference S, so the test has to stop here.
    ASSERT_NE(S, nullptr);
    // The sequence code appears three times: at the end of the action name, in the caption "7 -
    // Folha" and as NomeArquivo "7".
    EXPECT_EQ(Dados(S->Name()), "Título 2\\120 Processos|7 - Folha|0|17");
    EXPECT_EQ(S->Tipo(), 5);
    EXPECT_EQ(S->NomeArquivo(), QStringLiteral("7"));
    // One read serves the whole range of 13 modules. This must be checked before the
    // PegarValorCampo call below, which queries the same table and would raise the count to 2.
    EXPECT_EQ(Quantas(QStringLiteral("SequenciaProcessos")), 1);

    // The connection goes on serving the editor.
    EXPECT_EQ(SQL->PegarValorCampo(QStringLiteral("SequenciaProcessos"), QStringLiteral("NomeSequencia"),
                                   QStringLiteral("CodigoSequencia = 7"))
                  .toString(),
              QStringLiteral("Folha"));

    // A second build adds nothing.
    const int N = Lista.ActionCount();
    // Clearing the list first means that the empty check below covers the second build alone: log
    // descriptions and sequences must not be read again.
    Consultas.clear();
    Montar();
    EXPECT_EQ(Lista.ActionCount(), N);
    EXPECT_TRUE(Consultas.isEmpty());
}

TEST_P(nCatalogoDireitosTest, FolderFilesGetTheirCategoriesPerProductAndUserFolder) {
    const QString S2 = Sub(2);
    Arquivo(QStringLiteral("Usuario/Relatorio/") + S2 + QStringLiteral("/REL Relatório.nrw"));
    Arquivo(QStringLiteral("RelatorioSeq/") + S2 + QStringLiteral("/SEQ Sequência.nrs"));
    Arquivo(QStringLiteral("PlanilhaCTB/") + S2 + QStringLiteral("/PLA Planilha.nxs"));
    Arquivo(QStringLiteral("Processos/") + S2 + QStringLiteral("/PRO Processo.ndl"));
    Arquivo(QStringLiteral("Usuario/Consultas/") + S2 + QStringLiteral("/CON Consulta.ncpnfis"));
    // Module 5 has its own subfolder, which shows that the folder decides the module prefix.
    Arquivo(QStringLiteral("Usuario/Relatorio/") + Sub(5) + QStringLiteral("/CINCO Outro.nrw"));
    Montar();
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actREL")), "Título 2\\Relatórios\\|Relatório|0|0");
    // The category is spelled "Seqüência" and the caption "Sequência". The caption is taken from
    // the file name and the category is not, so neither spelling may be changed to match the
    // other.
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actSEQ")), "Título 2\\Relatórios\\Seqüência\\|Sequência|0|0");
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actPLA")), "Título 2\\Planilha\\|Planilha|0|0");
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actPRO")), "Título 2\\Processos\\|Processo|0|0");
    EXPECT_EQ(Dados(QStringLiteral("mod002Z_actCON")), "Título 2\\Consultas\\Consultas Personalizadas\\|Consulta|0|0");
    EXPECT_EQ(Dados(QStringLiteral("mod005Z_actCINCO")), "Título 5\\Relatórios\\|Outro|0|0");

    // Another product has no spreadsheets, processes or custom queries.
    for (int I = Lista.ActionCount() - 1; I >= 0; --I) {
        // Deleting an action takes it out of the list, so the loop runs from the end; going
        // upwards would skip entries. Without this step the actions of the first product would
        // still be found below.
        delete Lista.Actions(I);
    }
    Produto(QStringLiteral("Produto01"));
    Montar();
    EXPECT_NE(Acao(QStringLiteral("mod002Z_actREL")), nullptr);
    EXPECT_NE(Acao(QStringLiteral("mod002Z_actSEQ")), nullptr);
    for (const char* Nome : {"mod002Z_actPLA", "mod002Z_actPRO", "mod002Z_actCON"}) {
        EXPECT_EQ(Acao(QString::fromLatin1(Nome)), nullptr) << Nome;
    }
}

// Three folders hold one file each, and the name that turns up tells which setting won: REL for
// the default folder, INI for Tarnex.ini and PES for the connection file.
TEST_P(nCatalogoDireitosTest, UserFoldersComeFromTheConnectionFileElsePowerCaminhos) {
    Arquivo(QStringLiteral("Usuario/Relatorio/") + Sub(2) + QStringLiteral("/REL Relatório.nrw"));
    Arquivo(QStringLiteral("Pessoal/") + Sub(2) + QStringLiteral("/PES Pessoal.nrw"));
    Arquivo(QStringLiteral("DoIni/") + Sub(2) + QStringLiteral("/INI Do ini.nrw"));
    testutil::WriteAll(rtl::ProgramFolder() + QStringLiteral("/Tarnex.ini"),
                       "[PowerCaminhos]\r\nUsuRelatorio=" + Raiz.path().toUtf8() + "/DoIni\r\n");
    Montar();
    EXPECT_NE(Acao(QStringLiteral("mod002Z_actINI")), nullptr);
    // The configured folder replaces the default one and is not searched in addition to it.
    EXPECT_EQ(Acao(QStringLiteral("mod002Z_actREL")), nullptr);
    for (int I = Lista.ActionCount() - 1; I >= 0; --I) {
        delete Lista.Actions(I);
    }
    // The section bears the name of the current connection. Tarnex.ini is still in place, so
    // finding PES and not INI proves which file comes first.
    testutil::WriteAll(rtl::ProgramFolder() + QStringLiteral("/Tarnex.Conexao.ini"),
                       "[" + Banco.DM->NomeConexao.toUtf8() + "]\r\nUsuRelatorio=" + Raiz.path().toUtf8() +
                           "/Pessoal\r\n");
    Montar();
    EXPECT_NE(Acao(QStringLiteral("mod002Z_actPES")), nullptr);
    EXPECT_EQ(Acao(QStringLiteral("mod002Z_actINI")), nullptr);
}

TEST_P(nCatalogoDireitosTest, AFailingClassEmptiesTheCatalogueAndTheErrorIsShown) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    TfrmCatalogoCadastro::Falhar = true;
    // This module builds its own nActionList; the fixture's Lista plays no part in this test.
    TnDMDireitoUsuario D(nullptr, false, false);
    QString Mostrada;
    // The handler holds a reference to the local Mostrada, so it is taken off again as soon as the
    // controls are built.
    rtl::Application().OnException = [&](TObject*, Exception& E) { Mostrada = E.Message(); };
    // The editor is built all the same, on an empty catalogue.
    TForm Form(nullptr);
    TTreeView* Arvore = D.CriarControles(&Form, &Form);
    rtl::Application().OnException = nullptr;
    // The process class is registered as well and does not throw, yet the count is zero: a failure
    // discards the whole catalogue instead of leaving part of it.
    EXPECT_EQ(D.nActionList->ActionCount(), 0);
    // The shown text is a fixed sentence, a line break and then the message of the original
    // exception.
    EXPECT_EQ(Mostrada, QStringLiteral("Favor contatar o suporte e não usar esta rotina.\r\nclasse quebrada"));
    ASSERT_NE(Arvore, nullptr);
    EXPECT_EQ(Arvore->Items()->Count(), 0);
    EXPECT_EQ(Script.Verify(), QString());
}

INSTANTIATE_TEST_SUITE_P(Bancos, nCatalogoDireitosTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
