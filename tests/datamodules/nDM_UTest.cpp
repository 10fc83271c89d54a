// TnDM: the base answers of a module that overrides nothing, class operations on class
// references through the per-class table, the selection items and the usage-time switch, the
// activity, the action seen from construction on, creation and destruction logging, the active
// form's name, notices, report launch, the progress frame with the real TnFraProgresso, and the
// delayed release on the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilAviso.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Textos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "tests/datamodules/LacoEventos.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nFrm_U.h"

namespace {

// gtest cannot stream a QString in a failure message, so texts go through this UTF-8 conversion
// first.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The second call sends what the first one posted while it ran, so work queued by a test is done
// before the hooks it may use are reset.
void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

using testedm::RodarLaco;
using testedm::Vivo;

// Goes null when the frame (its window) is freed.
QPointer<QWidget> Janela(TnFraProgresso* Fra) {
    // Call it while the frame is still alive: the widget is read here, and afterwards the QPointer
    // can be tested even though Fra itself dangles.
    return QPointer<QWidget>(Fra->Widget());
}

// Overrides nothing and has no table of its own.
class TdmNada : public TnDM {
    TARNEX_CLASS(TdmNada, TnDM)
public:
    using TnDM::TnDM;
};
// Without TARNEX_CLASS_OPERATIONS the class gets no table, so a lookup for it has to climb to
// TnDM's.
TARNEX_IMPLEMENT_CLASS(TdmNada) {}

// Names its selection items and counts the reads of its activity.
class TdmSelecao : public TnDM {
    TARNEX_CLASS(TdmSelecao, TnDM)
public:
    using TnDM::TnDM;
    // Static because PegarAtividade is static and is reached through the class table without an
    // instance. It outlives a test, so SetUp sets it back to 0.
    static inline int LeiturasAtividade = 0;
    static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEmpresa;CodigoEstab"); }
    static SmallInt PegarAtividade() {
        ++LeiturasAtividade;
        return 12;
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoRelatorio; }
};
TARNEX_IMPLEMENT_CLASS(TdmSelecao) {}
// Builds the class's table from its static members. Statics are not virtual, so without this line
// the lookup would end at TnDM's table and the three answers above would stay unseen.
TARNEX_CLASS_OPERATIONS(TdmSelecao)

// No table: its ancestor's answers.
class TdmSelecaoFilho : public TdmSelecao {
    TARNEX_CLASS(TdmSelecaoFilho, TdmSelecao)
public:
    using TdmSelecao::TdmSelecao;
};
TARNEX_IMPLEMENT_CLASS(TdmSelecaoFilho) {}

// A table of its own with one new member: the others are the nearest ancestor's statics.
class TdmRotina : public TdmSelecao {
    TARNEX_CLASS(TdmRotina, TdmSelecao)
public:
    using TdmSelecao::TdmSelecao;
    // Extends the base text instead of replacing it: "Abrir=1" plus a CR LF and one more line. The
    // call names TnDM because an unqualified ListaAvisos would be this very function.
    static QString ListaAvisos() { return TnDM::ListaAvisos() + QStringLiteral("\r\nSalvar Parâmetros=5"); }
};
TARNEX_IMPLEMENT_CLASS(TdmRotina) {}
// Needed for the new ListaAvisos to count: without its own table the class would answer with
// TdmSelecao's, whose list is just "Abrir=1".
TARNEX_CLASS_OPERATIONS(TdmRotina)

// Records the action its constructor sees.
class TdmVeAcao : public TnDM {
    TARNEX_CLASS(TdmVeAcao, TnDM)
public:
    explicit TdmVeAcao(TComponent* AOwner = nullptr, TComponent* AAction = nullptr) : TnDM(AOwner, AAction) {
        // Read in the constructor body, right after TnDM's constructor. An action assigned to the
        // module after construction would come too late and leave this field null.
        AcaoNaCriacao = Action();
    }
    TComponent* AcaoNaCriacao = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TdmVeAcao) {}

// Supplies report parameters.
class TdmRelatorio : public TnDM {
    TARNEX_CLASS(TdmRelatorio, TnDM)
public:
    using TnDM::TnDM;
    // One list for both queries, with a prefix for each kind, so that a test can check the order
    // in which they were made as well as the report name.
    QStringList Pedidos;
    bool Modal = false;
    bool Ocultar = false;
    TnStringArray Valores;
    TnStringArray PegarParamRelatorios(const QString& ARelatorio) override {
        Pedidos << QStringLiteral("valores ") + ARelatorio;
        return Valores;
    }
    TnStringArray PegarParamRelatoriosLimpar(const QString& ARelatorio) override {
        Pedidos << QStringLiteral("limpar ") + ARelatorio;
        // A fixed, recognizable entry: finding it in the hook's ALimpar shows that this answer was
        // passed on and not mixed up with Valores.
        return {QStringLiteral("DATAINI")};
    }
    bool PegarEhShowModal() override { return Modal; }
    bool PegarOcultarParametros() override { return Ocultar; }
};
TARNEX_IMPLEMENT_CLASS(TdmRelatorio) {}

// The notice service of the tests: records every request.
class TAvisosTeste : public TnUtilAviso {
public:
    // The fields stand in the order of PegarAvisos' parameters, which the brace initialization
    // there depends on.
    struct TPedido {
        Int64 Objeto;
        QChar Quando;
        Integer Codigo1, Codigo2;
        TDateTime Inicio, Fim;
    };
    std::vector<TPedido> Pedidos;
    TnAvisos PegarAvisos(Int64 AObjeto, QChar AQuando, Integer ACodigo1, Integer ACodigo2, TDateTime AInicio,
                         TDateTime AFim) override {
        Pedidos.push_back({AObjeto, AQuando, ACodigo1, ACodigo2, AInicio, AFim});
        // Answers with one notice numbered by the request count, so the third request gives number
        // 3. An empty result in a test therefore means that the module did not ask this service.
        return {{static_cast<Int64>(Pedidos.size()), QStringLiteral("aviso")}};
    }
    // Gives back the default button without showing anything, so no test waits for a user.
    Integer ShowAvisos(const TnAvisos&, const QStringList&, Integer ABotaoPadrao) override {
        return ABotaoPadrao;
    }
};

// One call of a report hook.
struct TChamadaRelatorio {
    // The template argument of the recorder that was called, which tells the two report hooks
    // apart.
    int Gancho;
    QString Relatorio;
    bool ShowModal, TemParametros, OcultarParametros;
    TnStringArray Valores;
    bool Flag;
    TnStringArray Limpar;
    QString Texto;
};
std::vector<TChamadaRelatorio> ChamadasRelatorio;
// The hooks share one signature and pass nothing that identifies them. Each value of Gancho makes
// a separate function that stamps its own number on the record.
template <int Gancho>
void GravarRelatorio(const QString& ARelatorio, bool AShowModal, bool ATemParametros, bool AOcultarParametros,
                     const QVector<QString>& AValores, bool AFlag, const QVector<QString>& ALimpar,
                     const QString& ATexto) {
    ChamadasRelatorio.push_back({Gancho, ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores,
                                 AFlag, ALimpar, ATexto});
}

// At namespace scope because the message procedures in the tests are lambdas without captures and
// need somewhere to leave their results.
QStringList MensagensMostradas;
void GravarMensagem(const QString& Msg) {
    MensagensMostradas << Msg;
}

// Does nothing when called; the usage-time test needs just its address, to see that the hook
// receives the same manager.
class TGerenteTempoTeste : public InGerenteTempo {
public:
    void SetTodos(bool) override {}
    void SetAtividadeFixa(SmallInt) override {}
    void Reiniciar(bool) override {}
};

struct TChamadaCfg {
    TnDM* Modulo;
    InGerenteTempo* Gerente;
};
std::vector<TChamadaCfg> ChamadasCfg;

// A plain new runs the constructors alone, so AfterConstruction is called here by hand. The caller
// owns the form; with a null owner it must delete it.
template <class T, class... A>
T* CriarForm(A... Args) {
    T* Form = new T(Args...);
    Form->AfterConstruction();
    return Form;
}

class nDM_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::Screen().SetPixelsPerInch(96);
        // Installed before each test, since TearDown resets nUtil's hooks and a test may clear one
        // itself. No test can count on what an earlier one left.
        nFrm_U::InstalarGanchoContarAcao();
        nFraProgresso_U::InstalarGanchoProgresso();
        ChamadasRelatorio.clear();
        MensagensMostradas.clear();
        ChamadasCfg.clear();
        TdmSelecao::LeiturasAtividade = 0;
    }
    void TearDown() override {
        // Comes first: events still queued may reach the hooks and services that the next lines
        // remove.
        Flush();
        // The service is a local of a test body and is gone by now. A failed ASSERT leaves the
        // body before its own reset, so the pointer is dropped here too.
        nUtilAviso::DefinirUtilAviso(nullptr);
        nUtilAviso::GanchoPegarValoresSelecao.Limpar();
        nDM_U::GanchoShowCfgControleTempo.Limpar();
        nUtilMini::SetMostrarMensagemProc(nullptr);
        nUtil::ReiniciarGanchos();
        nUtilLogar::ReiniciarLogar();
        // A surviving frame would be borrowed by the modules of the next test, which would then
        // not make their own, so the test that left it is the one that fails.
        ASSERT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr) << "a test left a frame behind";
    }
};

// --- Base answers and class operations ---------------------------------------------------------------

TEST_F(nDM_UTest, AModuleThatOverridesNothingGivesTheBaseAnswersAndItsClassAnswersWithoutAnInstance) {
    // Registered just long enough to be found by name. The reference stays valid after
    // UnRegisterClass because it points at the static class description.
    RegisterClass(TdmNada::StaticClass());
    const TClass Classe = FindClass(QStringLiteral("TdmNada"));
    UnRegisterClass(TdmNada::StaticClass());
    EXPECT_FALSE(nOperacoesClasse::TemPropria(Classe));
    // Checked before the class operations run, so that the same check after them proves that none
    // of them created a module.
    EXPECT_TRUE(TnDM::ModulosVivos().empty());

    const TnOperacoesClasse& Ops = nOperacoesClasse::De(Classe);
    // Compares addresses: the answer has to be TnDM's table itself, not another one with equal
    // contents.
    EXPECT_EQ(&Ops, nOperacoesClasse::Procurar(TnDM::StaticClass())) << "TnDM's table answers";
    EXPECT_EQ(Ops.ListaAvisos(), "Abrir=1");
    EXPECT_EQ(Ops.PegarVerificaSelecao(), "");
    EXPECT_EQ(Ops.PegarMasterVerificaSelecao(), "");
    // Starts with module 3 in the set to show that the base answer empties the caller's set as
    // well as returning 0.
    TnPerModulos Modulos{TnPerModulo(3)};
    EXPECT_EQ(Ops.PegarModulos(Modulos), TnPerModulo(0));
    EXPECT_TRUE(Modulos.Empty());
    EXPECT_EQ(Ops.PegarDireitoAdicional(), 1);
    EXPECT_EQ(Ops.PegarTipoObjeto(), ntoDesconhecido);
    EXPECT_EQ(Ops.PegarAtividade(), 0);
    // In contrast to PegarModulos, the base GerarPrincAction leaves the set as it found it, so 5
    // is still there. It also accepts a null first argument and an empty event.
    TnPerModulos Outros{TnPerModulo(5)};
    Ops.GerarPrincAction(nullptr, TNotifyEvent(), Outros);
    EXPECT_TRUE(Outros.Contains(TnPerModulo(5)));
    EXPECT_TRUE(TnDM::ModulosVivos().empty()) << "no instance was made";
    // A table entry has no instance to ask, so the class whose name is wanted is passed as an
    // argument besides being used to pick the table.
    EXPECT_EQ(nOperacoesClasse::De(TnDMSQLDataSet::StaticClass())
                  .NomeArquivoImportador(TnDMSQLDataSet::StaticClass()),
              "DataSet");

    TdmNada DM;
    EXPECT_EQ(DM.CriarForm(), nullptr);
    EXPECT_TRUE(DM.PegarParamRelatorios(QStringLiteral("Vendas")).isEmpty());
    EXPECT_TRUE(DM.PegarParamRelatoriosLimpar(QStringLiteral("Vendas")).isEmpty());
    EXPECT_FALSE(DM.PegarEhShowModal());
    EXPECT_FALSE(DM.PegarOcultarParametros());
    // A refused read or write must not touch the caller's variant: 42 goes in and is still there
    // after both calls.
    QVariant Valor(42);
    EXPECT_FALSE(DM.PegarValor(QStringLiteral("CODIGO"), Valor));
    EXPECT_FALSE(DM.SetarValor(QStringLiteral("CODIGO"), Valor));
    EXPECT_EQ(Valor, QVariant(42));
    EXPECT_EQ(DM.Atividade(), 0);
    EXPECT_EQ(DM.IDRequest(), 0);
    EXPECT_EQ(DM.ProgressoVisivel(), npvMultiplo);
    EXPECT_FALSE(DM.TemProgresso());
    EXPECT_FALSE(DM.LiberacaoPendente());
    for (const char* Campo : {"CodigoEmpresa", "Qualquer"}) {
        EXPECT_TRUE(DM.ControleTempoEhGlobal(QString::fromLatin1(Campo))) << Campo;
    }
    // Inversion negates the answer: the same field that was global in the loop above no longer is.
    DM.SetControleTempoInvertido(true);
    EXPECT_FALSE(DM.ControleTempoEhGlobal(QStringLiteral("CodigoEmpresa")));
    EXPECT_TRUE(dynamic_cast<InDMForm*>(&DM) != nullptr) << "forms reach it as their data module";

    TnDMSQLDataSet SQL;
    // The keyword is the class name without its leading T, so TnDMSQLDataSet gives nDMSQLDataSet
    // and TdmNada gives dmNada.
    EXPECT_EQ(SQL.GetHelpKeyword(), "nDMSQLDataSet");
    EXPECT_EQ(DM.GetHelpKeyword(), "dmNada");
}

TEST_F(nDM_UTest, AClassWithoutATableAnswersWithItsAncestorsAndATableTakesTheNearestStaticMembers) {
    struct TCaso {
        TClass Classe;
        // The table that the lookup should end at, compared by address. For TdmSelecaoFilho it is
        // the parent's.
        const TnOperacoesClasse* Tabela;
        const char* Avisos;
    };
    const TCaso Casos[] = {
        {TdmSelecao::StaticClass(), nOperacoesClasse::Procurar(TdmSelecao::StaticClass()), "Abrir=1"},
        {TdmSelecaoFilho::StaticClass(), nOperacoesClasse::Procurar(TdmSelecao::StaticClass()), "Abrir=1"},
        {TdmRotina::StaticClass(), nOperacoesClasse::Procurar(TdmRotina::StaticClass()),
         "Abrir=1\r\nSalvar Parâmetros=5"},
    };
    for (const TCaso& C : Casos) {
        const TnOperacoesClasse& Ops = nOperacoesClasse::De(C.Classe);
        EXPECT_EQ(&Ops, C.Tabela) << S(C.Classe->ClassName());
        EXPECT_EQ(Ops.PegarVerificaSelecao(), "CodigoEmpresa;CodigoEstab") << S(C.Classe->ClassName());
        EXPECT_EQ(Ops.PegarTipoObjeto(), ntoRelatorio) << S(C.Classe->ClassName());
        EXPECT_EQ(Ops.ListaAvisos(), QString::fromUtf8(C.Avisos)) << S(C.Classe->ClassName());
        // None of these classes defines PegarDireitoAdicional, so the 1 comes from TnDM even
        // through TdmRotina's own table, two levels up.
        EXPECT_EQ(Ops.PegarDireitoAdicional(), 1) << S(C.Classe->ClassName());
    }
    // The forms' base has its table too; a class outside both trees gets the neutral answers.
    EXPECT_EQ(nOperacoesClasse::De(TnFrm::StaticClass()).ListaAvisos(), "Abrir=1");
    // De and Procurar differ for a class with no table in its ancestry: De still returns usable
    // answers, Procurar returns null and has to be checked. De also takes a null class.
    EXPECT_EQ(nOperacoesClasse::De(TComponent::StaticClass()).PegarTipoObjeto(), ntoDesconhecido);
    EXPECT_EQ(nOperacoesClasse::Procurar(TComponent::StaticClass()), nullptr);
    EXPECT_EQ(nOperacoesClasse::De(nullptr).ListaAvisos(), "Abrir=1");

    // A module reaches its own class's table.
    TdmSelecaoFilho DM;
    // The lookup goes by the module's actual class and climbs from there, giving the same table as
    // the class reference did.
    EXPECT_EQ(&DM.OperacoesClasse(), nOperacoesClasse::Procurar(TdmSelecao::StaticClass()));
}

TEST_F(nDM_UTest, SelectionItemsAreASubstringTestAndDecideTheUsageTimeSwitch) {
    // The subclass without a table is used on purpose: the selection text has to arrive through
    // the ancestor's table.
    TdmSelecaoFilho DM;
    struct TCaso {
        const char* Campo;
        bool NaSelecao;
    };
    // Estab is found inside CodigoEstab, while codigoestab fails because case counts. The whole
    // text matches too, semicolon included, so the items are not split and compared one by one.
    for (const TCaso& C : {TCaso{"CodigoEstab", true}, TCaso{"CodigoEmpresa", true}, TCaso{"Codigo", false},
                           TCaso{"Estab", true}, TCaso{"codigoestab", false},
                           TCaso{"CodigoEmpresa;CodigoEstab", true}, TCaso{"", true}}) {
        const QString Campo = QString::fromLatin1(C.Campo);
        EXPECT_EQ(DM.EstaEmVerificaSelecao(Campo), C.NaSelecao) << C.Campo;
        // The module is shared by the cases, so the switch is set before both readings. For
        // CodigoEstab, which is in the selection, the field is not global with the switch off and
        // global with it on.
        DM.SetControleTempoInvertido(false);
        EXPECT_EQ(DM.ControleTempoEhGlobal(Campo), !C.NaSelecao) << C.Campo;
        DM.SetControleTempoInvertido(true);
        EXPECT_EQ(DM.ControleTempoEhGlobal(Campo), C.NaSelecao) << C.Campo;
    }
}

TEST_F(nDM_UTest, TheFixedActivityWinsTheLoadedOneFollowsAndOtherwiseTheClassIsAskedAtEveryRead) {
    TdmSelecao DM;
    DM.SetAtividadeFixa(7);
    EXPECT_EQ(DM.Atividade(), 7);
    // Zero means that nothing is fixed. The read counter is still 0 here, so the fixed 7 was
    // answered without asking the class.
    DM.SetAtividadeFixa(0);
    EXPECT_EQ(TdmSelecao::LeiturasAtividade, 0);
    EXPECT_EQ(DM.Atividade(), 12);
    EXPECT_EQ(DM.Atividade(), 12);
    EXPECT_EQ(DM.AtividadeNormal(), 12);
    // Two reads of Atividade and one of AtividadeNormal make three calls, so neither keeps the
    // class's answer. A class may thus change it between reads.
    EXPECT_EQ(TdmSelecao::LeiturasAtividade, 3) << "never remembered";
    EXPECT_FALSE(DM.AtivCarregada());

    // From here the loaded value stands in for the class's answer, and the counter stays at 3 to
    // the end of the test.
    DM.SetAtividade(5);
    EXPECT_TRUE(DM.AtivCarregada());
    EXPECT_EQ(DM.Atividade(), 5);
    DM.SetAtividadeFixa(7);
    EXPECT_EQ(DM.Atividade(), 7);
    // AtividadeNormal passes over the fixed value: Atividade gives 7 while this one gives the
    // loaded 5.
    EXPECT_EQ(DM.AtividadeNormal(), 5);
    EXPECT_EQ(TdmSelecao::LeiturasAtividade, 3);
}

// --- Creation --------------------------------------------------------------------------------------------

TEST_F(nDM_UTest, TheConstructorsOfSubclassesSeeTheActionAlsoWhenTheFactoryMakesTheModule) {
    TnAction Acao;
    Acao.SetName(QStringLiteral("actVendas"));
    {
        TdmVeAcao Direto(nullptr, &Acao);
        EXPECT_EQ(Direto.AcaoNaCriacao, &Acao);
    }
    // The factory finds the class by its name, so it must be registered before the first
    // CriarDMSufixo call and stay so until the last.
    RegisterClass(TdmVeAcao::StaticClass());
    // Starts false so that a true afterwards can have come from the factory alone.
    bool Criado = false;
    auto* PelaFabrica =
        dynamic_cast<TdmVeAcao*>(nDM_U::CriarDMSufixo(QStringLiteral("TdmVeAcao"), &Acao, "", Criado));
    ASSERT_NE(PelaFabrica, nullptr);
    EXPECT_TRUE(Criado);
    EXPECT_EQ(PelaFabrica->AcaoNaCriacao, &Acao);
    // The name is derived from the class name without its T.
    EXPECT_EQ(PelaFabrica->Name(), "dmVeAcao");
    // The next module made without the factory sees none.
    TdmVeAcao Solto;
    EXPECT_EQ(Solto.AcaoNaCriacao, nullptr);
    // A module made without an action by the factory sees none either.
    auto* SemAcao = dynamic_cast<TdmVeAcao*>(nDM_U::CriarDMSufixo(QStringLiteral("TdmVeAcao"), nullptr, "2"));
    ASSERT_NE(SemAcao, nullptr);
    EXPECT_EQ(SemAcao->AcaoNaCriacao, nullptr);
    delete SemAcao;
    UnRegisterClass(TdmVeAcao::StaticClass());

    // The action freed first: the module forgets it.
    auto* Passageira = new TnAction;
    TdmNada DM(nullptr, Passageira);
    EXPECT_EQ(DM.Action(), Passageira);
    delete Passageira;
    EXPECT_EQ(DM.Action(), nullptr);
    // A notice request goes through the action, so after the delete it must find null and give up
    // rather than read freed memory.
    EXPECT_TRUE(DM.PegarAviso(QLatin1Char('5')).isEmpty());
    delete PelaFabrica;
}

TEST_F(nDM_UTest, CreationAndDestructionAreLoggedAndTheActiveFormNamesTheCreator) {
    // The order matters: the unit is started, the logs are created, and then the general log can
    // be fetched and switched on. The module has to be made after that to be recorded.
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(true);
    {
        TdmNada SemForm;
        EXPECT_EQ(SemForm.FFrmClient, "");
        EXPECT_EQ(SemForm.FrmClient(), "");
    }
    // Read after the block above has closed, so that the destruction is in the file. The bytes are
    // decoded from the log's code page before searching.
    const QString Texto = rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogGeral()->EhLogarFileName()));
    const qsizetype Criado = Texto.indexOf(QStringLiteral("TnDM.DataModuleCreate"));
    const qsizetype Destruido = Texto.indexOf(QStringLiteral("TnDM.DataModuleDestroy"));
    EXPECT_GE(Criado, 0) << S(Texto);
    // indexOf gives -1 for a missing text. With Criado at 0 or more, this one comparison proves
    // both that the destruction was logged and that it came later.
    EXPECT_GT(Destruido, Criado) << S(Texto);

    auto* Form = CriarForm<TnFrm>(nullptr);
    Form->SetName(QStringLiteral("frmTeste"));
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    // Activation arrives through the event loop, so the test waits up to 2000 ms for it. ASSERT
    // stops here because the form name cannot be checked without an active window.
    ASSERT_TRUE(RodarLaco(2000, [&] { return QApplication::activeWindow() == Form->Widget(); }));
    {
        TdmNada DM;
        EXPECT_EQ(DM.FFrmClient, "frmTeste");
    }
    // Without the UI's hook (a program without forms) the name is empty.
    nUtil::GanchoNomeFormAtivo.Limpar();
    {
        TdmNada DM;
        EXPECT_EQ(DM.FFrmClient, "");
    }
    delete Form;
}

// --- Notices ---------------------------------------------------------------------------------------------

TEST_F(nDM_UTest, OpenNoticesComeOnceSaveNoticesEveryTimeAndOtherMomentsNever) {
    TAvisosTeste Servico;
    nUtilAviso::DefinirUtilAviso(&Servico);
    const TDateTime Inicio = rtl::EncodeDate(2026, 1, 1);
    const TDateTime Fim = rtl::EncodeDate(2026, 1, 31);
    // The values that the module has to pass on to the service: codes 3 and 4 and the month of
    // January. The dates are encoded again because the lambda captures nothing.
    nUtilAviso::GanchoPegarValoresSelecao.Definir([] {
        return TnValoresAviso{3, 4, rtl::EncodeDate(2026, 1, 1), rtl::EncodeDate(2026, 1, 31)};
    });
    TnAction Acao;
    Acao.SetName(QStringLiteral("actVendas"));
    Acao.SetHash(987654321);
    TdmNada DM(nullptr, &Acao);

    // The first request reaches the service and sets JaAvisouEntrada; the second stops at that
    // flag. The service would have answered it, so the empty result and the count of 1 show that
    // it was not asked.
    EXPECT_EQ(DM.PegarAviso(QLatin1Char('1')).size(), 1);
    EXPECT_TRUE(DM.JaAvisouEntrada);
    EXPECT_TRUE(DM.PegarAviso(QLatin1Char('1')).isEmpty());
    ASSERT_EQ(Servico.Pedidos.size(), 1u);
    EXPECT_EQ(Servico.Pedidos[0].Objeto, Acao.GerarHash());
    EXPECT_EQ(Servico.Pedidos[0].Quando, QLatin1Char('1'));
    EXPECT_EQ(Servico.Pedidos[0].Codigo1, 3);
    EXPECT_EQ(Servico.Pedidos[0].Codigo2, 4);
    EXPECT_EQ(Servico.Pedidos[0].Inicio, Inicio);
    EXPECT_EQ(Servico.Pedidos[0].Fim, Fim);

    // Requests for 5 leave no mark on the module: two of them bring the service's count from 1 to
    // 3.
    EXPECT_EQ(DM.PegarAviso(QLatin1Char('5')).size(), 1);
    EXPECT_EQ(DM.PegarAviso(QLatin1Char('5')).size(), 1);
    ASSERT_EQ(Servico.Pedidos.size(), 3u);
    EXPECT_EQ(Servico.Pedidos[2].Quando, QLatin1Char('5'));
    // These moments end in the module itself, as the unchanged count of 3 after the loop shows.
    for (const char Momento : {'2', '4', '0'}) {
        EXPECT_TRUE(DM.PegarAviso(QLatin1Char(Momento)).isEmpty()) << Momento;
    }
    EXPECT_EQ(Servico.Pedidos.size(), 3u);

    // Without an action (or with a component that is no action): nothing, and nothing asked.
    TComponent NaoAcao;
    TdmNada SemAcao;
    TdmNada ComComponente(nullptr, &NaoAcao);
    // Moment 1 is asked twice, so an empty answer is checked both before and after a first
    // request.
    for (TdmNada* M : {&SemAcao, &ComComponente}) {
        for (const char Momento : {'1', '1', '5'}) {
            EXPECT_TRUE(M->PegarAviso(QLatin1Char(Momento)).isEmpty());
        }
    }
    EXPECT_EQ(Servico.Pedidos.size(), 3u);

    // Without a service: nothing, but the open notices still count as fetched.
    nUtilAviso::DefinirUtilAviso(nullptr);
    TdmNada SemServico(nullptr, &Acao);
    EXPECT_TRUE(SemServico.PegarAviso(QLatin1Char('1')).isEmpty());
    // The flag does not depend on getting an answer, so a service set later would not bring this
    // module's open notices.
    EXPECT_TRUE(SemServico.JaAvisouEntrada);
}

// --- Report launch ---------------------------------------------------------------------------------------

TEST_F(nDM_UTest, AReportActionLaunchesItsReportThroughTheHookOfItsKind) {
    nUtil::GanchoExecutarRelatorio.Definir(&GravarRelatorio<1>);
    nUtil::GanchoExecutarRelatorioFR.Definir(&GravarRelatorio<2>);
    TdmRelatorio DM;
    TnActionPower Rel;
    // The report name is the action name without the act prefix: actRelVendas launches RelVendas.
    Rel.SetName(QStringLiteral("actRelVendas"));

    struct TCaso {
        int Tipo;
        bool Modal, Ocultar;
        TnStringArray Valores;
        // The number of the recorder expected to be called: type 4 goes to the second hook, types
        // 0 and 3 to the first.
        int Gancho;
    };
    const TCaso Casos[] = {
        {0, false, false, {}, 1},
        {0, true, true, {QStringLiteral("CODIGO"), QStringLiteral("5")}, 1},
        {4, false, true, {QStringLiteral("X")}, 2},
        {3, true, false, {}, 1},
    };
    for (const TCaso& C : Casos) {
        // Emptied for each case, so that a size of 1 below means exactly one launch and the other
        // hook was left alone.
        ChamadasRelatorio.clear();
        Rel.SetTipo(static_cast<Byte>(C.Tipo));
        DM.Modal = C.Modal;
        DM.Ocultar = C.Ocultar;
        DM.Valores = C.Valores;
        DM.DoExecuteReport(&Rel);
        ASSERT_EQ(ChamadasRelatorio.size(), 1u) << C.Tipo;
        const TChamadaRelatorio& R = ChamadasRelatorio[0];
        EXPECT_EQ(R.Gancho, C.Gancho) << C.Tipo;
        EXPECT_EQ(R.Relatorio, "RelVendas");
        EXPECT_EQ(R.ShowModal, C.Modal);
        // Derived from the values and not asked separately: an empty array gives false, the single
        // X of the third case gives true.
        EXPECT_EQ(R.TemParametros, !C.Valores.isEmpty());
        EXPECT_EQ(R.OcultarParametros, C.Ocultar);
        EXPECT_EQ(R.Valores, C.Valores);
        EXPECT_TRUE(R.Flag);
        EXPECT_EQ(R.Limpar, TnStringArray{QStringLiteral("DATAINI")});
        EXPECT_EQ(R.Texto, "");
    }
    // Pedidos grows over the four cases, so its first two entries belong to the first. They show
    // that the values are asked for before the list to clear.
    EXPECT_EQ(DM.Pedidos.mid(0, 2), QStringList({"valores RelVendas", "limpar RelVendas"}));

    // A plain action goes to the first hook.
    TnAction Simples;
    Simples.SetName(QStringLiteral("actFolha"));
    ChamadasRelatorio.clear();
    DM.DoExecuteReport(&Simples);
    ASSERT_EQ(ChamadasRelatorio.size(), 1u);
    EXPECT_EQ(ChamadasRelatorio[0].Gancho, 1);
    EXPECT_EQ(ChamadasRelatorio[0].Relatorio, "Folha");

    // No hook installed: nothing.
    nUtil::GanchoExecutarRelatorio.Limpar();
    nUtil::GanchoExecutarRelatorioFR.Limpar();
    ChamadasRelatorio.clear();
    // One type for each hook, so both empty hooks are tried; the launch has to pass quietly over
    // them.
    for (const int Tipo : {0, 4}) {
        Rel.SetTipo(static_cast<Byte>(Tipo));
        DM.DoExecuteReport(&Rel);
    }
    EXPECT_TRUE(ChamadasRelatorio.empty());
}

// --- Usage-time settings ---------------------------------------------------------------------------------

TEST_F(nDM_UTest, TheUsageTimeSettingsRunThroughTheHookOnlyWithTheConnectionModulesManager) {
    TdmNada DM;
    DM.ShowCfgControleTempo();  // no hook, no connection module
    // The hook gets the module and the manager as two pointers, which the test compares with its
    // own objects at the end.
    nDM_U::GanchoShowCfgControleTempo.Definir([](TnDM* M, InGerenteTempo* G) {
        ChamadasCfg.push_back({M, G});
        return true;
    });
    DM.ShowCfgControleTempo();  // no connection module
    EXPECT_TRUE(ChamadasCfg.empty());

    // Declared before Conexao and so destroyed after it: the connection module never holds a
    // manager that is already gone.
    TGerenteTempoTeste Gerente;
    auto Conexao = std::make_unique<TnDMConexao>();
    nDMConexao_U::nDMConexao = Conexao.get();
    DM.ShowCfgControleTempo();  // a connection module without a manager
    EXPECT_TRUE(ChamadasCfg.empty());
    Conexao->GerenteTempo = &Gerente;
    DM.ShowCfgControleTempo();
    // Cleared before the ASSERT, which may leave the test. Otherwise the global would keep
    // pointing at a module that the unique_ptr has freed.
    nDMConexao_U::nDMConexao = nullptr;
    ASSERT_EQ(ChamadasCfg.size(), 1u);
    EXPECT_EQ(ChamadasCfg[0].Modulo, &DM);
    EXPECT_EQ(ChamadasCfg[0].Gerente, &Gerente);
}

// --- Progress frame --------------------------------------------------------------------------------------

TEST_F(nDM_UTest, WithoutAProgramWideFrameTheModuleMakesItsOwnAndShowsItByItsMode) {
    auto* Form = CriarForm<TnFrm>(nullptr);
    Form->Show();
    {
        TdmNada DM;
        // Set before the first call of Progresso(), which makes the frame and places it on this
        // form.
        DM.FForm = Form;
        InFraProgresso* Lido = DM.Progresso();
        auto* Fra = dynamic_cast<TnFraProgresso*>(Lido);
        ASSERT_NE(Fra, nullptr);
        // The module owns the frame it made, so the frame is freed with it at the end of the
        // block, while the form is still alive.
        EXPECT_EQ(Fra->Owner(), &DM);
        EXPECT_EQ(DM.Progresso(), Lido) << "read once, held";
        EXPECT_TRUE(DM.TemProgresso());
        EXPECT_EQ(Fra->Visivel(), npvMultiplo);
        EXPECT_EQ(Fra->Parent(), Form);

        DM.SetProgressoVisivel(npvSimples);
        EXPECT_EQ(Fra->Visivel(), npvSimples);
        DM.SetProgressoVisivel(npvOculto);
        EXPECT_EQ(Fra->Visivel(), npvOculto);
        DM.SetProgressoVisivel(npvMultiplo);
        EXPECT_EQ(Fra->Visivel(), npvMultiplo);

        // Another frame in its place frees the module's own; the new one's visibility is kept.
        const QPointer<QWidget> Proprio = Janela(Fra);
        auto* Outro = nFraProgresso_U::CriarFraProgresso(nullptr);
        Outro->MostrarSimples(Form);
        DM.SetProgresso(Outro);
        EXPECT_TRUE(Proprio.isNull());
        EXPECT_EQ(DM.Progresso(), static_cast<InFraProgresso*>(Outro));
        EXPECT_EQ(Outro->Visivel(), npvSimples);
        // Freed elsewhere: the module forgets it and never touches it again.
        delete Outro;
        // Asked with TemProgresso because that does not create anything; Progresso() would make or
        // borrow a frame again.
        EXPECT_FALSE(DM.TemProgresso());
        DM.SetProgresso(nullptr);
        EXPECT_FALSE(DM.TemProgresso());
    }
    delete Form;
}

TEST_F(nDM_UTest, TheProgramWideFrameIsBorrowedWithItsVisibilityAndOutlivesTheModule) {
    auto* Form = CriarForm<TnFrm>(nullptr);
    Form->Show();
    auto* Padrao = nFraProgresso_U::CriarFraProgresso(nullptr);
    // A frame made without an owner becomes the program-wide one, which the modules below then
    // find before making their own.
    ASSERT_EQ(nFraProgresso_U::FraProgressoPadrao(), Padrao);
    // Shown in simple mode, unlike the modules' npvMultiplo, so that a module forcing its own mode
    // on the frame would be noticed.
    Padrao->MostrarSimples(Form);
    const QPointer<QWidget> Emprestado = Janela(Padrao);
    {
        TdmNada A;
        TdmNada B;
        A.FForm = Form;
        EXPECT_EQ(A.Progresso(), static_cast<InFraProgresso*>(Padrao));
        EXPECT_EQ(B.Progresso(), static_cast<InFraProgresso*>(Padrao));
        EXPECT_EQ(A.ComponentCount(), 0) << "no second frame";
        EXPECT_EQ(B.ComponentCount(), 0);
        // Shown as it was (simple), not by the module's mode (multiple).
        EXPECT_EQ(Padrao->Visivel(), npvSimples);
        EXPECT_EQ(A.ProgressoVisivel(), npvMultiplo);
        A.SetProgresso(nullptr);
        EXPECT_FALSE(Emprestado.isNull()) << "a borrowed frame is only let go";
    }
    // B still held the frame when the block closed, so this covers destruction of a borrower as
    // well as the explicit release by A.
    EXPECT_FALSE(Emprestado.isNull());
    // Uses the frame after both modules are gone, to show that it still works and not just that
    // its window exists.
    Padrao->SetTexto(QStringLiteral("ainda aqui"));
    delete Padrao;
    delete Form;
}

// --- Delayed release -------------------------------------------------------------------------------------

TEST_F(nDM_UTest, TheDelayedReleaseFreesTheModuleFromTheEventLoopAfterTheFirstTick) {
    // On the heap and without a delete in this test: the module frees itself, which an object on
    // the stack could not survive.
    auto* DM = new TdmNada;
    DM->LiberarAposIntervalo(2000);
    auto* Timer = dynamic_cast<TnTimer*>(DM->FindComponent(QStringLiteral("TimerLife")));
    ASSERT_NE(Timer, nullptr);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_EQ(Timer->Interval(), 2000u);
    EXPECT_TRUE(DM->LiberacaoPendente());
    // RodarLaco returns false when the condition did not come true in time, so this proves the
    // module is still there well before the 2000 ms. From the next call on, DM may dangle and is
    // just handed to Vivo.
    EXPECT_FALSE(RodarLaco(500, [&] { return !Vivo(DM); }));
    EXPECT_TRUE(RodarLaco(5000, [&] { return !Vivo(DM); }));
}

TEST_F(nDM_UTest, ACancelledReleaseKeepsTheModuleAndAnotherScheduleReplacesThePendingOne) {
    TdmNada DM;
    DM.LiberarAposIntervalo(2000);
    DM.LiberarAposIntervalo(2000);  // the second replaces the first (one "TimerLife")
    EXPECT_EQ(DM.ComponentCount(), 1);
    DM.CancelarLiberacao();
    EXPECT_FALSE(DM.LiberacaoPendente());
    EXPECT_EQ(DM.FindComponent(QStringLiteral("TimerLife")), nullptr);
    // Runs 500 ms longer than the interval, so a timer that survived the cancellation would have
    // fired by now.
    RodarLaco(2500);
    EXPECT_TRUE(Vivo(&DM));
    DM.CancelarLiberacao();  // nothing pending: nothing happens
}

TEST_F(nDM_UTest, InInternalUseTheReleaseMessageIsShownBeforeTheModuleGoesAndACancelThenKeepsIt) {
    struct TReinicio {
        // A destructor, so that it also runs when the ASSERT below leaves the test. The file goes
        // first; resetting the modes and the configuration then lets them be read again without
        // it.
        ~TReinicio() {
            QFile::remove(QDir(rtl::ProgramFolder()).filePath("uso.interno"));
            nUtil::ReiniciarModos();
            nUtilConfig::ReiniciarConfig();
        }
    } Reinicio;
    // The file marks internal use and must exist before the two resets, after which the mode is
    // determined anew.
    testutil::WriteAll(QDir(rtl::ProgramFolder()).filePath("uso.interno"), "");
    nUtil::ReiniciarModos();
    nUtilConfig::ReiniciarConfig();
    ASSERT_TRUE(nUtil::EhUsoInterno());

    // Static so that the message procedures, lambdas without captures, can reach them.
    static TnDM* Liberado = nullptr;
    static bool VivoAoMostrar = false;
    auto* DM = new TdmNada;
    Liberado = DM;
    DM->FMsgFreeLife = QStringLiteral("Liberando dmNada");
    nUtilMini::SetMostrarMensagemProc([](const QString& Msg) {
        GravarMensagem(Msg);
        // Noted at the moment of the message: after the loop the module is gone, and its order
        // relative to the message could no longer be told.
        VivoAoMostrar = Vivo(Liberado);
    });
    DM->LiberarAposIntervalo(50);
    EXPECT_TRUE(RodarLaco(5000, [&] { return !Vivo(DM); }));
    EXPECT_EQ(MensagensMostradas, QStringList({"Liberando dmNada"}));
    EXPECT_TRUE(VivoAoMostrar);

    // Without a text nothing is shown.
    MensagensMostradas.clear();
    auto* Calado = new TdmNada;
    Calado->LiberarAposIntervalo(50);
    EXPECT_TRUE(RodarLaco(5000, [&] { return !Vivo(Calado); }));
    EXPECT_TRUE(MensagensMostradas.isEmpty());

    // Reused while the message shows (after the tick): the queued release is dropped.
    TdmNada Reusado;
    Reusado.FMsgFreeLife = QStringLiteral("Liberando de novo");
    Liberado = &Reusado;
    nUtilMini::SetMostrarMensagemProc([](const QString& Msg) {
        GravarMensagem(Msg);
        Liberado->CancelarLiberacao();
    });
    Reusado.LiberarAposIntervalo(50);
    // Waits for the message, whose handler cancels the release. The 200 ms after it give a release
    // that is still queued the chance to run and be noticed.
    RodarLaco(2000, [] { return MensagensMostradas.size() == 1; });
    RodarLaco(200);
    EXPECT_EQ(MensagensMostradas, QStringList({"Liberando de novo"}));
    EXPECT_TRUE(Vivo(&Reusado));
    EXPECT_FALSE(Reusado.LiberacaoPendente());
    EXPECT_EQ(Reusado.ComponentCount(), 0) << "the timer went after its tick";
    // The static outlives Reusado, so its address is dropped before the module goes out of scope.
    Liberado = nullptr;
}

}  // namespace
