// Routine-file actions: names read from paths, folders per module, links and their rewriting,
// duplicate names, the kinds of the main action list and the "PowerCaminhos" folders.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDM_U.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilAction.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}
// Name of the folder that holds module M's files. The build looks for files in folder/Sub(M)/...,
// so the tests put a Sub() level under each scanned folder.
QString Sub(int M) {
    return nUtilModulo::PegarNomeModulo(TnPerModulo(M));
}
// Goes into the version info as ProductName and also names the two settings files in the program
// folder. The three must agree, or the settings a test writes would not be the ones the build
// reads.
const QString Produto = QStringLiteral("TarnexAcoesArq");

// A form and a data module class that add one main action each.
class TFrmAcoesTeste : public TnFrm {
    TARNEX_CLASS(TFrmAcoesTeste, TnFrm)
public:
    using TnFrm::TnFrm;
    // The action is created with L as owner and then put in L's action list. The name is "act"
    // plus the class name, which is how the tests find out which classes were visited.
    static void GerarPrincAction(TnActionList* L, const TNotifyEvent&, TnPerModulos&) {
        auto* A = new TnAction(L);
        A->SetName(QStringLiteral("actTFrmAcoesTeste"));
        A->SetActionList(L);
    }
};
class TDMAcoesTeste : public TnDM {
    TARNEX_CLASS(TDMAcoesTeste, TnDM)
public:
    using TnDM::TnDM;
    static void GerarPrincAction(TnActionList* L, const TNotifyEvent&, TnPerModulos&) {
        auto* A = new TnAction(L);
        A->SetName(QStringLiteral("actTDMAcoesTeste"));
        A->SetActionList(L);
    }
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TFrmAcoesTeste) {}
TARNEX_IMPLEMENT_CLASS(TDMAcoesTeste) {}

namespace {

// Stands in for the registered class list. TObject has no operations table here and adds no
// action. The data module comes before the form, and the main list is expected to keep that order.
std::vector<TClass> ClassesTeste() {
    return {TObject::StaticClass(), TDMAcoesTeste::StaticClass(), TFrmAcoesTeste::StaticClass()};
}

// Gives each test an empty folder tree, an empty action list and a fake running program inside the
// tree. Much of what the build consults is process-wide (module range, hooks, execution mode,
// connection pointer, product data), so SetUp puts it in a known state and TearDown undoes it,
// keeping one test from changing the next.
class AcoesArquivosTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRaiz.isValid());
        // Kept so that TearDown can put the process's own range back after the 0 to 10 used here.
        // With that range a file under Sub(10) can be found and one under Sub(11) cannot.
        FLow = nUtilModulo::FnPerModuloLow;
        FHigh = nUtilModulo::FnPerModuloHigh;
        nUtilModulo::FnPerModuloLow = 0;
        nUtilModulo::FnPerModuloHigh = 10;
        Programa(3);
        Lista = std::make_unique<TnActionList>();
        // The kinds table is the process's: the runs here record nothing in it unless a test asks.
        nUtilAction::GanchoSetActionPowerInfoListas.Definir([](Byte, const QString&) {});
    }
    // The list goes first, while the state it was built under is still in place, and the base
    // fixture closes last.
    void TearDown() override {
        Lista.reset();
        nUtilModulo::FnPerModuloLow = FLow;
        nUtilModulo::FnPerModuloHigh = FHigh;
        nUtilAction::GanchoListaClasses.Limpar();
        nUtilAction::GanchoSetActionPowerInfoListas.Limpar();
        // The cloud mode flag is global. A test that switches it on would otherwise change which
        // kinds later tests get.
        nUtil::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudComTela, false);
        // One test points this at a local object, so it must not outlive that test even if the
        // test ends early.
        nDMConexao_U::nDMConexao = nullptr;
        // Both settings files lie in the program folder, not under FRaiz, so removing the
        // temporary folder does not take them away. Left behind, their keys would replace the
        // default folders in the next test.
        QFile::remove(BaseIni());
        QFile::remove(rtl::ProgramFolder() + u'/' + Produto + QStringLiteral(".Conexao.ini"));
        nUtil::ReiniciarProduto();
        testutil::TScriptedFixture::TearDown();
    }
    // The running program: current module M.
    void Programa(int M) {
        // The module is written by its enumeration name, not its number, taken from the same type
        // information the program uses for TnPerModulo.
        testutil::WriteAll(FRaiz.path() + QStringLiteral("/Programa.versioninfo"),
                           "[041604E4]\r\nProductName=" + Produto.toUtf8() + "\r\nModulo=" +
                               EnumInfoOf(TnPerModulo{}).NameOf(M).toUtf8() + "\r\n");
        // The path is given before the reset and again after it, so the program path points into
        // FRaiz at the end whatever the reset does with it. The default folders of the main list
        // are derived from this path.
        nUtil::DefinirArquivoPrograma(FRaiz.path() + QStringLiteral("/Programa"));
        nUtil::ReiniciarProduto();
        nUtil::DefinirArquivoPrograma(FRaiz.path() + QStringLiteral("/Programa"));
    }
    static QString BaseIni() { return rtl::ProgramFolder() + u'/' + Produto + QStringLiteral(".ini"); }
    QString P(const QString& Rel) const { return FRaiz.path() + u'/' + Rel; }
    // The folders are made first because writing a file does not create them. The absolute path is
    // returned in the form the tests later compare with Hint and NomeArquivo.
    QString Arquivo(const QString& Rel, const QByteArray& Conteudo = "x") const {
        QDir().mkpath(QFileInfo(P(Rel)).path());
        testutil::WriteAll(P(Rel), Conteudo);
        return P(Rel);
    }
    // The defaults describe a personal report: kind 0, extension nrw, links in nrl, image 97.
    // Pastas takes several folders separated by "|", and Imagens gives one image per folder in the
    // same order. The base category is fixed, so expected categories begin with "100 Relatórios\".
    void Criar(const QString& Pastas, Byte Tipo = 0, const QString& Ext = QStringLiteral("nrw"),
               const QString& Link = QStringLiteral("nrl"), const QString& Imagens = QStringLiteral("97"),
               bool Http = true, const TnPerModulos& Modulos = TodosModulos()) {
        nUtilAction::CriarActionsArquivos(Pastas, Lista.get(), TNotifyEvent(), Modulos, Tipo,
                                          QStringLiteral("100 Relatórios"), Ext, Link, Imagens, Http);
    }
    // With the full set, the module range set in SetUp is what limits the scan. Tests pass a
    // smaller set to see the set itself at work.
    static TnPerModulos TodosModulos() {
        TnPerModulos M;
        for (int I = 0; I < TnPerModuloCount; ++I) M.Include(TnPerModulo(I));
        return M;
    }
    // Null means either that no component has the name or that it is not a TnActionPower. A plain
    // TnAction called actSIMPLES, for example, also gives null.
    TnActionPower* Acao(const QString& Nome) const {
        return dynamic_cast<TnActionPower*>(Lista->FindComponent(Nome));
    }
    // "name caption index" of every action, in list order.
    std::string Resumo() const {
        QStringList L;
        for (int I = 0; I < Lista->ActionCount(); ++I) {
            // Used without a null check, so it relies on the list holding nothing but TnAction and
            // its descendants.
            auto* A = dynamic_cast<TnAction*>(Lista->Actions(I));
            L << A->Name() + u' ' + A->Caption() + u' ' + QString::number(A->MenuIndex());
        }
        return S(L.join(u','));
    }

    QTemporaryDir FRaiz{testutil::TempPath(QStringLiteral("acoesarq-XXXXXX"))};
    // A test that builds twice replaces the list in between, so that the second result is not
    // mixed with names already taken by the first.
    std::unique_ptr<TnActionList> Lista;
    Byte FLow = 0;
    Byte FHigh = 0;
};

TEST(SepararCaminhoArquivo, ReadsOrderNameCaptionAndCategory) {
    struct TCaso {
        const char* Caminho;
        Integer Anterior;
        const char* Esperado;  // name|caption|category|order|separator
    };
    // An order of its own wins over Anterior; without one the file gets Anterior + 1, so 30 gives
    // 31 and -1 gives 0. The first word becomes the internal name and the rest the caption; a lone
    // word serves as both. A "-" before the caption is dropped and sets the separator. In the
    // name, accents are removed, other characters become "_" and so does a leading digit: "1x"
    // gives "_x".
    const TCaso Casos[] = {
        {"/r/M/030 BALMENSAL Balancete mensal.nrw", -1, "BALMENSAL|Balancete mensal|P\\|30|0"},
        {"/r/M/Fechamento -Fim do mês.nrw", 30, "Fechamento|Fim do mês|P\\|31|1"},
        {"/r/M/X.nrw", -1, "X|X|P\\|0|0"},
        {"/r/M/010 Fiscal/Sub/020 BAL Balanço.nrw", 5, "BAL|Balanço|P\\010 Fiscal\\Sub\\|20|0"},
        {"/r/M/030.nrw", -1, "|030|P\\|30|0"},  // a number alone is the caption
        {"/r/M/1x Relatório-é.nrw", 7, "_x|Relatório-é|P\\|8|0"},
        {"/r/M/Relatório-é.nrw", -1, "Relatorio_e|Relatório-é|P\\|0|0"},
        {"/r/M/-9 A B.nrw", -1, "A|B|P\\|-9|0"},
        {"/r/M/99999999999 A.nrw", 0, "_9999999999|A|P\\|1|0"},  // past 32 bits: a name
    };
    for (const TCaso& C : Casos) {
        // Passed by reference: it goes in as the order of the previous file and comes out as the
        // order of this one.
        Integer Ordem = C.Anterior;
        // 5 is the length of "/r/M/", the part up to and including the module folder. Folders
        // after it are appended to the category "P" with backslashes, so "010 Fiscal/Sub/" gives
        // "P\010 Fiscal\Sub\".
        const auto R = nUtilAction::SepararCaminhoArquivo(QString::fromUtf8(C.Caminho), 5, QStringLiteral("P"), Ordem);
        const QString Texto = QStringList{R.NomeInterno, R.Caption, R.Categoria, QString::number(Ordem),
                                          QString::number(R.Separador)}
                                  .join(u'|');
        EXPECT_EQ(S(Texto), C.Esperado) << C.Caminho;
    }
    // Despite its name it returns the internal name, "VENDAS", and not the caption text "Vendas do
    // mês".
    EXPECT_EQ(S(nUtilAction::PegarCaptionArquivo(QStringLiteral("/x/y/01 VENDAS Vendas do mês.nrw"))), "VENDAS");
    // The integrity check asks it through core's hook.
    nForms::Inicializar();
    EXPECT_EQ(S(nUtilArquivo::PegarCaptionArquivo(QStringLiteral("/x/y/01 VENDAS Vendas do mês.nrw"))), "VENDAS");
}

TEST_F(AcoesArquivosTest, APersonalReportGivesItsAction) {
    const QString Pasta = P(QStringLiteral("Usu"));
    const QString Bal = Arquivo(QStringLiteral("Usu/") + Sub(1) + QStringLiteral("/010 Fiscal/020 BAL Balanço.nrw"));
    Arquivo(QStringLiteral("Usu/") + Sub(1) + QStringLiteral("/DIR Direto.nrw"));
    // Its extension is not the requested one, so it must not raise the count of two below.
    Arquivo(QStringLiteral("Usu/") + Sub(1) + QStringLiteral("/outro.txt"));
    Criar(Pasta);
    ASSERT_EQ(Lista->ActionCount(), 2);
    TnActionPower* A = Acao(QStringLiteral("actBAL"));
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(S(A->Caption()), "Balanço");
    EXPECT_EQ(S(A->Category()), "100 Relatórios\\010 Fiscal\\");
    EXPECT_EQ(A->MenuIndex(), 20);
    EXPECT_EQ(A->ImageIndex(), 97);
    EXPECT_EQ(A->Tipo(), 0);
    EXPECT_TRUE(A->CriarHTTP());
    EXPECT_TRUE(A->Enabled());
    // For a real file, Hint and NomeArquivo are the same path. They differ for a link, where Hint
    // stays on the link and NomeArquivo is the target.
    EXPECT_EQ(S(A->Hint()), S(Bal));
    EXPECT_EQ(S(A->NomeArquivo()), S(Bal));
    // Path relative to the module folder, with the order numbers and the extension still in it.
    EXPECT_EQ(S(A->CaptionName()), "010 Fiscal/020 BAL Balanço.nrw");
    EXPECT_EQ(A->Tag(), 0);
    EXPECT_EQ(S(Acao(QStringLiteral("actDIR"))->Category()), "100 Relatórios\\");
}

// Inside one module folder the files are taken as A, B/010 X, C. A has no number and gets 0, X
// brings its own 10, and C continues with 11. The count starts over for module 2 (D gets 0) and
// for the next folder (E gets 0).
TEST_F(AcoesArquivosTest, UnnumberedFilesCountOnInSortedOrderPerModuleAndFolder) {
    for (const char* N : {"C", "A", "B/010 X"}) {
        Arquivo(QStringLiteral("F1/") + Sub(1) + u'/' + QLatin1String(N) + QStringLiteral(".nrw"));
    }
    Arquivo(QStringLiteral("F1/") + Sub(2) + QStringLiteral("/D.nrw"));
    Arquivo(QStringLiteral("F2/") + Sub(1) + QStringLiteral("/E.nrw"));
    Arquivo(QStringLiteral("F1/") + Sub(11) + QStringLiteral("/FORA.nrw"));  // beyond the range
    // The two images pair with the two folders: actions from F1 get -1 and those from F2 get 97.
    Criar(P(QStringLiteral("F1")) + u'|' + P(QStringLiteral("F2")), 0, QStringLiteral("nrw"), QString(),
          QStringLiteral("-1|97"));
    EXPECT_EQ(Resumo(), "actA A 0,actX X 10,actC C 11,actD D 0,actE E 0");
    EXPECT_EQ(Acao(QStringLiteral("actA"))->ImageIndex(), -1);
    EXPECT_EQ(Acao(QStringLiteral("actE"))->ImageIndex(), 97);

    // Modules outside the set give nothing.
    Lista = std::make_unique<TnActionList>();
    Criar(P(QStringLiteral("F1")), 0, QStringLiteral("nrw"), QString(), QString(), true, TnPerModulos{TnPerModulo(2)});
    EXPECT_EQ(Resumo(), "actD D 0");
}

TEST_F(AcoesArquivosTest, AFolderGivenTwiceIsScannedOnceAndMissingFoldersGiveNothing) {
    Arquivo(QStringLiteral("Rel/") + Sub(1) + QStringLiteral("/A.nrw"));
    // The hook is handed the kind and the folder list still joined by "|".
    nUtilAction::GanchoSetActionPowerInfoListas.Definir([](Byte Tipo, const QString& Pastas) {
        EXPECT_EQ(Tipo, 3);
        EXPECT_TRUE(Pastas.contains(u'|'));
    });
    const QString Rel = P(QStringLiteral("Rel"));
    // The same folder is given plain, with a trailing slash and in upper case, followed by a
    // missing folder and empty entries. If the upper-case path is a different one on this file
    // system it simply does not exist, so a single action is right either way. A second scan would
    // show up as an extra action.
    Criar(Rel + u'|' + Rel + QStringLiteral("/|") + Rel.toUpper() + QStringLiteral("|") + P(QStringLiteral("Nada")) +
              QStringLiteral("||"),
          3);
    EXPECT_EQ(Resumo(), "actA A 0");
}

// A link holds two lines: the internal name of its target, and the target's path relative to the
// scanned folder, with backslashes. The path is tried first, then the name among this folder's
// actions, then the other modules of the range. When the path was not what found the target, the
// link is written again with the right one.
TEST_F(AcoesArquivosTest, LinksRunTheirTargetAndAreRewrittenWhenItMoved) {
    const QString F = P(QStringLiteral("Usu"));
    const QString M1 = QStringLiteral("Usu/") + Sub(1);
    // Target present where line 2 says.
    const QString Bal = Arquivo(M1 + QStringLiteral("/010 Fiscal/020 BAL Balanço.nrw"));
    // Encoded in the program's code page because the path has accents. The same bytes are compared
    // later to show the file was left alone.
    const QByteArray Direto =
        rtl::codepage::Encode(QStringLiteral("BAL\r\n") + Sub(1) + QStringLiteral("\\010 Fiscal\\020 BAL Balanço.nrw"));
    const QString Lnk = Arquivo(M1 + QStringLiteral("/020 LNK Atalho.nrl"), Direto);
    // Target moved: found as actMOV among this folder's actions.
    const QString Mov = Arquivo(M1 + QStringLiteral("/Novo/MOV Movido.nrw"));
    const QString LnkMov = Arquivo(M1 + QStringLiteral("/030 LMOV Atalho movido.nrl"), "MOV\r\n" + Sub(1).toUtf8() + "\\Velho\\MOV Movido.nrw");
    // An empty link names its target by its own internal name.
    Arquivo(M1 + QStringLiteral("/040 MOV Vazio.nrl"), "  \r\n");
    // Found nowhere.
    Arquivo(M1 + QStringLiteral("/050 SUMIU Perdido.nrl"), "SUMIU\r\nx\\SUMIU.nrw");
    // Two links of one name.
    Arquivo(M1 + QStringLiteral("/060 LNK Outro.nrl"), Direto);
    // An empty link to a file of a module of the range left out of the set: found by the
    // fallback, rewritten with both lines.
    const QString Fora = Arquivo(QStringLiteral("Usu/") + Sub(5) + QStringLiteral("/FORA Fora.nrw"));
    const QString LnkFora = Arquivo(M1 + QStringLiteral("/070 FORA Vazio.nrl"), "");
    // Module 5 is left out of the set but lies inside the range 0 to 10, so FORA can be reached by
    // the fallback and gets no action from the normal scan.
    Criar(F, 0, QStringLiteral("nrw"), QStringLiteral("nrl"), QStringLiteral("97"), true,
          TnPerModulos{TnPerModulo(1), TnPerModulo(2)});

    TnActionPower* A = Acao(QStringLiteral("actLNK"));
    ASSERT_NE(A, nullptr);
    EXPECT_TRUE(A->Enabled());
    EXPECT_EQ(S(A->NomeArquivo()), S(Bal));
    EXPECT_EQ(S(A->Hint()), S(Lnk));
    EXPECT_EQ(testutil::ReadAll(Lnk), Direto) << "a link that resolves is not written";
    // Both links ask for actLNK. The second gets a numbered name instead of replacing the first,
    // although both run the same file.
    ASSERT_NE(Acao(QStringLiteral("actLNK_1")), nullptr);
    EXPECT_EQ(S(Acao(QStringLiteral("actLNK_1"))->NomeArquivo()), S(Bal));

    A = Acao(QStringLiteral("actLMOV"));
    EXPECT_TRUE(A->Enabled());
    EXPECT_EQ(S(A->NomeArquivo()), S(Mov));
    // The name line is kept and the path line now says Novo. There is no line break after the last
    // line.
    EXPECT_EQ(testutil::ReadAll(LnkMov), "MOV\r\n" + Sub(1).toUtf8() + "\\Novo\\MOV Movido.nrw");

    // The real file keeps its name; the empty link gets the next one and runs it.
    EXPECT_EQ(S(Acao(QStringLiteral("actMOV"))->NomeArquivo()), S(Mov));
    A = Acao(QStringLiteral("actMOV_1"));
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(S(A->NomeArquivo()), S(Mov));
    EXPECT_TRUE(A->Enabled());

    // A link without a target still gets its action, so the user can see it: an asterisk is added
    // to the caption, the action is disabled and there is no file to run.
    A = Acao(QStringLiteral("actSUMIU"));
    EXPECT_EQ(S(A->Caption()), "Perdido*");
    EXPECT_FALSE(A->Enabled());
    EXPECT_EQ(S(A->NomeArquivo()), "");

    A = Acao(QStringLiteral("actFORA"));
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(S(A->NomeArquivo()), S(Fora));
    EXPECT_TRUE(A->Enabled());
    // The name line comes from the link's own file name, "070 FORA Vazio", since the link had no
    // content to take it from.
    EXPECT_EQ(testutil::ReadAll(LnkFora), "FORA\r\n" + Sub(5).toUtf8() + "\\FORA Fora.nrw");
    for (int I = 0; I < Lista->ActionCount(); ++I) {
        EXPECT_EQ(Lista->Actions(I)->Tag(), 0);
    }
}

TEST_F(AcoesArquivosTest, ALinkThatCannotBeWrittenIsReportedAndTheBuildGoesOn) {
    const QString M1 = QStringLiteral("Usu/") + Sub(1);
    Arquivo(QStringLiteral("Usu/") + Sub(2) + QStringLiteral("/ALVO Alvo.nrw"));  // outside the set
    // A link into a folder that does not exist: found, unreadable and unwritable.
    QDir().mkpath(P(M1));
    const QString Link = P(M1 + QStringLiteral("/ALVO Quebrado.nrl"));
    // A symbolic link whose target folder is missing: the directory listing shows it, but it can
    // be neither opened nor created. With nothing read, it is treated like an empty link and looks
    // for ALVO by its own name, which the fallback finds in module 2.
    ASSERT_TRUE(QFile::link(P(QStringLiteral("nada/nada.nrl")), Link));
    Arquivo(M1 + QStringLiteral("/ZZ Depois.nrw"));
    // Must be registered before the build, because the message is raised while Criar runs.
    Script.ExpectMessage(QStringLiteral("Não foi possível gravar o link: \r\n") + Link + QStringLiteral("\r\n"));
    Criar(P(QStringLiteral("Usu")), 0, QStringLiteral("nrw"), QStringLiteral("nrl"), QStringLiteral("97"), true,
          TnPerModulos{TnPerModulo(1)});
    // ZZ sorts after the link, so its action shows that the scan continued past the failed write.
    EXPECT_NE(Acao(QStringLiteral("actZZ")), nullptr);
    ASSERT_NE(Acao(QStringLiteral("actALVO")), nullptr);
    EXPECT_TRUE(Acao(QStringLiteral("actALVO"))->Enabled()) << "the link still runs its target";
}

// When two files of the same kind claim one name, the later modification time wins, and on a tie
// the first one found stays. DUP is newer in B, so B wins; IGUAL has equal times, so A stays;
// VELHO is newer in A, so A stays. The order of the folders matters only for the tie.
TEST_F(AcoesArquivosTest, DuplicateFilesKeepTheNewerAndOtherHoldersGiveAFreeNumber) {
    const QString A1 = Arquivo(QStringLiteral("A/") + Sub(1) + QStringLiteral("/DUP Antigo.nrs"));
    const QString B1 = Arquivo(QStringLiteral("B/") + Sub(1) + QStringLiteral("/DUP Novo.nrs"));
    const QString A2 = Arquivo(QStringLiteral("A/") + Sub(1) + QStringLiteral("/IGUAL Primeiro.nrs"));
    const QString B2 = Arquivo(QStringLiteral("B/") + Sub(1) + QStringLiteral("/IGUAL Segundo.nrs"));
    const QString A3 = Arquivo(QStringLiteral("A/") + Sub(1) + QStringLiteral("/VELHO Novo.nrs"));
    const QString B3 = Arquivo(QStringLiteral("B/") + Sub(1) + QStringLiteral("/VELHO Antigo.nrs"));
    // Two days back, so that T plus one day is still in the past and every time is set explicitly,
    // not left to the moment of writing.
    const QDateTime T = QDateTime::currentDateTime().addDays(-2);
    auto Data = [](const QString& Arq, const QDateTime& Quando) {
        QFile F(Arq);
        // The file has to be open for its time to be set. A failed ASSERT here leaves the lambda
        // alone, not the whole test.
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(Quando, QFileDevice::FileModificationTime));
    };
    Data(A1, T);
    Data(B1, T.addDays(1));
    Data(A2, T);
    Data(B2, T);
    Data(A3, T.addDays(1));
    Data(B3, T);
    // A plain action holding a name.
    auto* Simples = new TnAction(Lista.get());
    Simples->SetName(QStringLiteral("actSIMPLES"));
    Simples->SetActionList(Lista.get());
    Arquivo(QStringLiteral("A/") + Sub(1) + QStringLiteral("/SIMPLES Arquivo.nrs"));

    Criar(P(QStringLiteral("A")) + u'|' + P(QStringLiteral("B")), 3, QStringLiteral("nrs"), QStringLiteral("nrk"), QString());
    EXPECT_EQ(S(Acao(QStringLiteral("actDUP"))->NomeArquivo()), S(B1));
    EXPECT_EQ(S(Acao(QStringLiteral("actIGUAL"))->NomeArquivo()), S(A2));
    EXPECT_EQ(S(Acao(QStringLiteral("actVELHO"))->NomeArquivo()), S(A3));
    // The name is held by an action that does not come from a file, so there are no times to
    // compare; the file takes the next free number and the plain action is untouched.
    EXPECT_EQ(S(Acao(QStringLiteral("actSIMPLES_1"))->NomeArquivo()),
              S(P(QStringLiteral("A/") + Sub(1) + QStringLiteral("/SIMPLES Arquivo.nrs"))));
    // Five: DUP, IGUAL, VELHO, the plain SIMPLES and SIMPLES_1. The losing files leave no numbered
    // action behind.
    EXPECT_EQ(Lista->ActionCount(), 5) << Resumo();
    EXPECT_TRUE(QFileInfo::exists(A1)) << "a discarded file stays";
}

TEST_F(AcoesArquivosTest, HostileLinksAndNamesDoNoHarm) {
    const QString M1 = QStringLiteral("Usu/") + Sub(1);
    Arquivo(M1 + QStringLiteral("/GRANDE Grande.nrl"), QByteArray(10 * 1024 * 1024, 'A'));
    QByteArray Binario(4096, '\0');
    // 37 is odd, so I * 37 runs through all 256 byte values before repeating. The link therefore
    // contains zeros, line breaks and bytes that are not valid text.
    for (int I = 0; I < Binario.size(); ++I) Binario[I] = char(I * 37);
    Arquivo(M1 + QStringLiteral("/BIN Binario.nrl"), Binario);
    Arquivo(M1 + QStringLiteral("/A;B Ponto e vírgula.nrw"));
    Arquivo(M1 + QStringLiteral("/C|D Barra.nrw"));
    // 251 letters plus ".nrw" make 255 characters, the usual limit for a file name. The action
    // name is longer still and must not be cut.
    Arquivo(M1 + u'/' + QString(251, u'L') + QStringLiteral(".nrw"));
    Criar(P(QStringLiteral("Usu")));
    // One action for each of the five files, the two unusable links included.
    EXPECT_EQ(Lista->ActionCount(), 5) << Resumo();
    EXPECT_NE(Acao(QStringLiteral("actA_B")), nullptr);
    // "|" separates folders in the list given to Criar, but in a file name it is just another
    // character that becomes "_".
    EXPECT_NE(Acao(QStringLiteral("actC_D")), nullptr);
    EXPECT_NE(Acao(QStringLiteral("act") + QString(251, u'L')), nullptr);
    EXPECT_EQ(QFileInfo(P(M1 + QStringLiteral("/GRANDE Grande.nrl"))).size(), 10 * 1024 * 1024)
        << "a link longer than what is read is never written";
    EXPECT_FALSE(Acao(QStringLiteral("actGRANDE"))->Enabled());
}

// The text between the infoadic marks is taken from module 4 files. The same content under module
// 1 leaves the field empty, so the folder decides, not the content.
TEST_F(AcoesArquivosTest, Module4FilesCarryTheirAdditionalData) {
    Arquivo(QStringLiteral("Usu/") + Sub(4) + QStringLiteral("/FIS Fiscal.nrw"), "a {infoadic}SPED{/infoadic} b");
    Arquivo(QStringLiteral("Usu/") + Sub(1) + QStringLiteral("/CTB Contábil.nrw"), "a {infoadic}SPED{/infoadic} b");
    Criar(P(QStringLiteral("Usu")));
    EXPECT_EQ(S(Acao(QStringLiteral("actFIS"))->DadoAdicional()), "SPED");
    EXPECT_EQ(S(Acao(QStringLiteral("actCTB"))->DadoAdicional()), "");
}

// ---- The main action list -----------------------------------------------------------------------

class AcoesPrincipaisTest : public AcoesArquivosTest {
protected:
    // The base runs first because it creates the list and the module range. Registering a class's
    // table is what lets the main build reach its static GerarPrincAction.
    void SetUp() override {
        AcoesArquivosTest::SetUp();
        nOperacoesClasse::Registrar(TFrmAcoesTeste::StaticClass(), nOperacoesClasse::TabelaDe<TFrmAcoesTeste>());
        nOperacoesClasse::Registrar(TDMAcoesTeste::StaticClass(), nOperacoesClasse::TabelaDe<TDMAcoesTeste>());
        nUtilAction::GanchoListaClasses.Definir(&ClassesTeste);
    }
    // The registry belongs to the process, so the classes are removed here, before the base undoes
    // the rest.
    void TearDown() override {
        nOperacoesClasse::Desregistrar(TFrmAcoesTeste::StaticClass());
        nOperacoesClasse::Desregistrar(TDMAcoesTeste::StaticClass());
        AcoesArquivosTest::TearDown();
    }
    void Principais() { nUtilAction::CriarActionsPrincipais(Lista.get(), TNotifyEvent()); }
    // One file per kind, in the default folders.
    void ArquivosDeCadaTipo(int M) {
        // The paths follow the default folders, which hang from the folder of the running program,
        // here FRaiz, so no settings file is needed. The extension separates kinds that share a
        // folder: nrw is kind 0 and fr3 is kind 4, both in Usuario/Relatorio.
        const QString Sm = Sub(M);
        Arquivo(QStringLiteral("Usuario/Relatorio/") + Sm + QStringLiteral("/REL Relatório.nrw"));
        Arquivo(QStringLiteral("Usuario/Relatorio/") + Sm + QStringLiteral("/FR3 Relatório FR.fr3"));
        Arquivo(QStringLiteral("RelatorioSeq/") + Sm + QStringLiteral("/SEQ Sequência.nrs"));
        Arquivo(QStringLiteral("Usuario/RelatorioSeq/") + Sm + QStringLiteral("/FRS Sequência FR.frs"));
        Arquivo(QStringLiteral("Consultas/") + Sm + QStringLiteral("/CON Consulta.ncpnctb"));
        Arquivo(QStringLiteral("Usuario/Consultas/") + Sm + QStringLiteral("/CONU Consulta pessoal.ncpnctb"));
        Arquivo(QStringLiteral("Consultas/") + Sm + QStringLiteral("/FPA Folha.ncpnfpa"));
        Arquivo(QStringLiteral("PlanilhaCTB/") + Sm + QStringLiteral("/PLA Planilha.nxs"));
        Arquivo(QStringLiteral("Processos/") + Sm + QStringLiteral("/PRO Processo.ndl"));
    }
    // Gives "kind|category|image|http" for one action, or "-" when it does not exist, so a missing
    // action shows as a plain mismatch and not as a null access.
    std::string Tipo(const QString& Nome) const {
        TnActionPower* A = Acao(Nome);
        if (A == nullptr) return "-";
        return S(QStringList{QString::number(A->Tipo()), A->Category(), QString::number(A->ImageIndex()),
                             QString::number(A->CriarHTTP())}
                     .join(u'|'));
    }
};

TEST_F(AcoesPrincipaisTest, BuildsClassesThenEveryKindThenTheMenuFile) {
    // The running program is module 3, yet files of module 2 are expected in the list: the main
    // build is not limited to the current module.
    ArquivosDeCadaTipo(2);
    Principais();
    ASSERT_GE(Lista->ActionCount(), 2);
    EXPECT_EQ(S(Lista->Actions(0)->Name()), "actTDMAcoesTeste");
    EXPECT_EQ(S(Lista->Actions(1)->Name()), "actTFrmAcoesTeste");
    // Image 97 marks personal reports and personal queries: CONU has it while CON, from the shared
    // folder, has -1. Sequences get -1 from either folder. Spreadsheets are the one kind here with
    // CriarHTTP off.
    EXPECT_EQ(Tipo(QStringLiteral("actREL")), "0|100 Relatórios\\|97|1");
    EXPECT_EQ(Tipo(QStringLiteral("actFR3")), "4|100 Relatórios\\|97|1");
    EXPECT_EQ(Tipo(QStringLiteral("actSEQ")), "3|100 Relatórios\\100 -Seqüências\\|-1|1");
    EXPECT_EQ(Tipo(QStringLiteral("actFRS")), "6|100 Relatórios\\100 -Seqüências\\|-1|1");
    EXPECT_EQ(Tipo(QStringLiteral("actCON")), "8|100 Consultas\\001 Consultas Personalizadas\\|-1|1");
    EXPECT_EQ(Tipo(QStringLiteral("actCONU")), "8|100 Consultas\\001 Consultas Personalizadas\\|97|1");
    EXPECT_EQ(Tipo(QStringLiteral("actFPA")), "14|100 Consultas\\001 Consultas Personalizadas\\|-1|1");
    EXPECT_EQ(Tipo(QStringLiteral("actPLA")), "1|99 Planilhas\\|-1|0");
    EXPECT_EQ(Tipo(QStringLiteral("actPRO")), "255|08 Utilitários\\200 Processos Personalizados\\20 Processos\\|-1|1");
    // The menu file ran last, over the file actions too (its built-in entry without a file).
    EXPECT_EQ(S(Acao(QStringLiteral("actPRO"))->CaminhoMegaMenu()), "99 Operações");
    EXPECT_EQ(Acao(QStringLiteral("actPRO"))->IndiceMegaMenu(), 999);

    // Missing keys were written with their defaults and saved.
    const TMemIniFile Ini(BaseIni());
    const QString E = QFileInfo(nUtil::ArquivoPrograma()).path() + u'/';
    EXPECT_EQ(S(Ini.ReadString(QStringLiteral("PowerCaminhos"), QStringLiteral("Relatorio"), QString())), S(E + "Relatorio"));
    EXPECT_EQ(S(Ini.ReadString(QStringLiteral("PowerCaminhos"), QStringLiteral("UsuRelatorio"), QString())),
              S(E + "Usuario/Relatorio"));
    EXPECT_EQ(S(Ini.ReadString(QStringLiteral("PowerCaminhos"), QStringLiteral("UsuPlanilhaCTB"), QString())),
              S(E + "Usuario/PlanilhaCTB"));
    EXPECT_EQ(S(Ini.ReadString(QStringLiteral("PowerCaminhos"), QStringLiteral("Processos"), QString())), S(E + "Processos"));
}

// As programs run: no replacement routines, so the classes are the form factory's registered ones
// and a kind's folder list is recorded in its kinds table.
TEST_F(AcoesPrincipaisTest, WithoutReplacementsTheFactorysRegistryAndKindsTableAreUsed) {
    nUtilAction::GanchoListaClasses.Limpar();
    nUtilForm::RegistrarClasse(TDMAcoesTeste::StaticClass());
    // A guard object, so the class leaves the factory's registry on every way out of the test,
    // including an exception. TearDown does not undo this registration.
    struct TDesregistrar {
        ~TDesregistrar() { nUtilForm::DesregistrarClasse(TDMAcoesTeste::StaticClass()); }
    } Desregistrar;
    ArquivosDeCadaTipo(2);
    Principais();
    EXPECT_NE(Lista->FindAction(QStringLiteral("actTDMAcoesTeste")), nullptr);
    // The form still has its operations table from SetUp, but without being in the factory's
    // registry it is not visited.
    EXPECT_EQ(Lista->FindAction(QStringLiteral("actTFrmAcoesTeste")), nullptr);

    // Cleared only now: the empty routine from SetUp kept the first build from recording anything,
    // so what is read below comes from this Criar.
    nUtilAction::GanchoSetActionPowerInfoListas.Limpar();
    Lista = std::make_unique<TnActionList>();
    const QString Pastas = P(QStringLiteral("RelatorioSeq")) + u'|' + P(QStringLiteral("Nada"));
    Criar(Pastas, 3, QStringLiteral("nrs"));
    // The list is recorded as given, with the missing folder "Nada" still in it.
    EXPECT_EQ(S(nUtilForm::GetActionPowerInfoListas(3)), S(Pastas));
    EXPECT_NE(Acao(QStringLiteral("actSEQ")), nullptr);
}

// Processes of module 1 need cloud mode, while kind 14 needs it off. The same files are built
// twice with only the mode changed, so the differences come from the mode.
TEST_F(AcoesPrincipaisTest, ModuleOneAndCloudModeDecideProcessesAndQueries) {
    ArquivosDeCadaTipo(1);
    Programa(1);
    Principais();
    EXPECT_EQ(Tipo(QStringLiteral("actPRO")), "-") << "module 1 outside cloud mode";
    EXPECT_EQ(Tipo(QStringLiteral("actFPA")).substr(0, 3), "14|");

    Lista = std::make_unique<TnActionList>();
    nUtil::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudComTela, true);
    Principais();
    // In module 1 processes go under "02 Movimentos"; in module 3 the same kind goes under "08
    // Utilitários".
    EXPECT_EQ(Tipo(QStringLiteral("actPRO")), "255|02 Movimentos\\03 Lançamentos Automáticos\\|-1|1");
    EXPECT_EQ(Tipo(QStringLiteral("actFPA")), "-") << "kind 14 is skipped in cloud mode";
    EXPECT_EQ(Tipo(QStringLiteral("actCON")).substr(0, 2), "8|");
}

TEST_F(AcoesPrincipaisTest, FoldersComeFromTheUserFileThenTheKeysBlankReadsAsDefault) {
    // Written before the build, which would otherwise create the missing keys with their defaults.
    // A blank value counts as present: it is not filled in, and it gives no folder, so PLA in the
    // default folder is not found.
    testutil::WriteAll(BaseIni(), "[PowerCaminhos]\r\nRelatorio=  \r\nUsuRelatorio=" + P("Chave").toUtf8() +
                                      "\r\nPlanilhaCTB=\r\nUsuPlanilhaCTB=" + P("Plan").toUtf8() + "\r\n");
    Arquivo(QStringLiteral("Chave/") + Sub(2) + QStringLiteral("/CHAVE Da chave.nrw"));
    Arquivo(QStringLiteral("Pessoal/") + Sub(2) + QStringLiteral("/PESSOAL Do arquivo.nrw"));
    Arquivo(QStringLiteral("PlanilhaCTB/") + Sub(2) + QStringLiteral("/PLA Planilha.nxs"));  // blank key: no folder
    Arquivo(QStringLiteral("Plan/") + Sub(2) + QStringLiteral("/PLU Planilha pessoal.nxs"));
    Principais();
    EXPECT_NE(Acao(QStringLiteral("actCHAVE")), nullptr);
    EXPECT_EQ(Acao(QStringLiteral("actPLA")), nullptr);
    EXPECT_NE(Acao(QStringLiteral("actPLU")), nullptr);
    const TMemIniFile Ini(BaseIni());
    // The "?" tells the two cases apart: a missing key would return it, a blank one returns an
    // empty string.
    EXPECT_EQ(S(Ini.ReadString(QStringLiteral("PowerCaminhos"), QStringLiteral("Relatorio"), QStringLiteral("?"))), "")
        << "a present key is not rewritten";

    // The user-folder file wins over the key.
    testutil::WriteAll(rtl::ProgramFolder() + u'/' + Produto + QStringLiteral(".Conexao.ini"),
                       "[]\r\nUsuRelatorio=" + P("Pessoal").toUtf8() + "\r\n");
    Lista = std::make_unique<TnActionList>();
    Principais();
    // The base settings still point UsuRelatorio to Chave. The user-folder value takes its place
    // and is not added to it, so CHAVE disappears.
    EXPECT_EQ(Acao(QStringLiteral("actCHAVE")), nullptr);
    EXPECT_NE(Acao(QStringLiteral("actPESSOAL")), nullptr);
}

TEST_F(AcoesPrincipaisTest, AFailingKindIsShownAndTheOthersStay) {
    ArquivosDeCadaTipo(2);
    // Throwing from the hook makes one kind fail in the middle of the build. Kind 0 reads the same
    // folder as kind 4, so its action shows that the failure is held to the kind and not to the
    // folder.
    nUtilAction::GanchoSetActionPowerInfoListas.Definir([](Byte Tipo, const QString&) {
        if (Tipo == 4) throw Exception(QStringLiteral("Falhou o tipo 4"));
    });
    // The exception text is shown with two line breaks after it, and the script answers with the
    // first button. It has to be registered before Principais, which shows it.
    testutil::ExpectMessage(Script, QStringLiteral("Falhou o tipo 4\r\n\r\n"), QStringLiteral("button0"));
    Principais();
    EXPECT_NE(Acao(QStringLiteral("actREL")), nullptr);
    EXPECT_EQ(Acao(QStringLiteral("actFR3")), nullptr);
    EXPECT_NE(Acao(QStringLiteral("actSEQ")), nullptr);
}

TEST_F(AcoesPrincipaisTest, WithoutTheLoadReportsFlagOnlyProcessesAreRead) {
    ArquivosDeCadaTipo(2);
    TnDMConexao Conexao;
    Conexao.CarregarRelatorios = false;
    // In the other tests this pointer is null and the reports are read, so it takes a connection
    // with the flag off to skip them.
    nDMConexao_U::nDMConexao = &Conexao;
    Principais();
    EXPECT_EQ(Acao(QStringLiteral("actREL")), nullptr);
    EXPECT_EQ(Acao(QStringLiteral("actPLA")), nullptr);
    EXPECT_NE(Acao(QStringLiteral("actPRO")), nullptr);
    // Conexao is destroyed when this scope ends, before TearDown runs, so the global pointer is
    // cleared while the object still exists.
    nDMConexao_U::nDMConexao = nullptr;
}

}  // namespace
