// The form and data-module factory: the class registry, creation and reuse by name, the action,
// selection-free and module-block checks, routine actions, the main action's module code, the
// kinds table, the report hooks and the form state.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "core/nUtilLogar.h"
#include "core/nUtilModulo.h"
#include "core/nFieldExpressions_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDMSelecao_U.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadPage_U.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nUtilForm.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/forms/SelecaoRecusada.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"

// Classes opened by name (global, as the registry sees them).
class TnFrmReport : public TnFrm {
    // The class macros supply StaticClass(), the handle under which SetUp registers the class. The
    // class sits outside the anonymous namespace, and its bare name "TnFrmReport" is what the
    // look-ups use.
    TARNEX_CLASS(TnFrmReport, TnFrm)
public:
    // The caption starts empty, so the "Relatório" that ShowFormOfAPlainAction reads later has to
    // come from the opening itself.
    explicit TnFrmReport(TComponent* AOwner = nullptr) : TnFrm(AOwner) { SetCaption(QString()); }
};
TARNEX_IMPLEMENT_CLASS(TnFrmReport) {}

class TnFrmPowerParam : public TnFrm {
    TARNEX_CLASS(TnFrmPowerParam, TnFrm)
public:
    explicit TnFrmPowerParam(TComponent* AOwner = nullptr) : TnFrm(AOwner) {}
};
TARNEX_IMPLEMENT_CLASS(TnFrmPowerParam) {}

namespace outro {
// A second class of the same name.
class TnFrmReport : public TnFrm {
    // The namespace keeps the two C++ types apart, but the registry sees the same name
    // "TnFrmReport" for both. That makes the order of registration visible.
    TARNEX_CLASS(TnFrmReport, TnFrm)
public:
    explicit TnFrmReport(TComponent* AOwner = nullptr) : TnFrm(AOwner) {}
};
}  // namespace outro
TARNEX_IMPLEMENT_CLASS(outro::TnFrmReport) {}

// A data module whose form is a plain TnFrm named "frm" + its name.
class TnDMX : public TnDM {
    TARNEX_CLASS(TnDMX, TnDM)
public:
    explicit TnDMX(TComponent* AOwner = nullptr) : TnDM(AOwner) {}
    // Makes the form once and keeps it in FForm, so a second call gives back the same one. Module
    // "nDMX1" gets form "frmnDMX1", the name under which AcharForm and a later CriarForm find it.
    // The application owns the form, not the module.
    TComponent* CriarForm() override {
        if (FForm == nullptr) {
            auto* F = new TnFrm(&rtl::Application());
            F->SetName(QStringLiteral("frm") + Name());
            FForm = F;
        }
        return FForm;
    }
};
TARNEX_IMPLEMENT_CLASS(TnDMX) {}

// A form for a table module's custom form kind.
class TFrmVisPersonalizado : public TnFrm, public InFrmVisDataSet {
    TARNEX_CLASS(TFrmVisPersonalizado, TnFrm)
public:
    explicit TFrmVisPersonalizado(TComponent* AOwner = nullptr) : TnFrm(AOwner) {}
    TnClientDataSet* GetClientDataSet() const override { return nullptr; }
    void SetClientDataSet(TnClientDataSet*) override {}
    void Configurar() override {}
    // Forwards to TnFrm, so the keyword still reaches the form; the other setters here drop their
    // value.
    void SetHelpKeyword(const QString& Value) override { TnFrm::SetHelpKeyword(Value); }
    TComponent* nActionList() const override { return nullptr; }
    void SetOnChangeExpressions(const TNotifyEvent&) override {}
};
TARNEX_IMPLEMENT_CLASS(TFrmVisPersonalizado) {}

// A work-area module: its form asks it to open the class of the action.
class TFrmArea : public TnFrm {
public:
    TFrmArea(TComponent* AOwner, TComponent* ADM) : TnFrm(AOwner), FDM(ADM) {}
    // Leads from the form back to its module. The pointer is borrowed: the form does not free the
    // module.
    TComponent* DM() const override { return FDM; }
    // Runs BeforeDestruction while the object is still a TFrmArea. Once this destructor has ended,
    // a virtual call to DM() would go to the base version and FDM would be gone.
    ~TFrmArea() override { BeforeDestruction(); }

private:
    TComponent* FDM;
};

class TnDMArea : public TnDM, public IAreaTrabalho {
    TARNEX_CLASS(TnDMArea, TnDM)
public:
    explicit TnDMArea(TComponent* AOwner = nullptr) : TnDM(AOwner) {}
    TComponent* CriarForm() override {
        if (FForm == nullptr) {
            auto* F = new TFrmArea(&rtl::Application(), this);
            F->SetName(QStringLiteral("frm") + Name());
            FForm = F;
        }
        return FForm;
    }
    // Opens nothing and notes the request as "class/wizard", for example
    // "TnFrmReport/TnAssistente", so the test can see both what was asked and how often.
    void AbrirClasse(const QString& AClasse, const QString& AClassWizard) override {
        Pedidos << AClasse + u'/' + AClassWizard;
    }
    QStringList Pedidos;
};
TARNEX_IMPLEMENT_CLASS(TnDMArea) {}

// A table module that counts what is synchronised into it.
class TDMSincro : public TnDMClientDataSet {
public:
    int Inseridos = 0;
    QString Deletados;
    void SincroInserirOuAlterar(TDataSet*) override { ++Inseridos; }
    // Joins keys and value into one text: "CODIGO" and 7 become "CODIGO=7". A later call
    // overwrites it, so a deletion that reached this module under another module's name would
    // show.
    void SincroDeletar(const QString& AChaves, const QVariant& AValores) override {
        Deletados = AChaves + u'=' + AValores.toString();
    }
};

// Registered like the others but neither a form nor a TnDM. It drives the refusals of a class that
// is known by name yet cannot be opened.
class TFoo : public TComponent {
    TARNEX_CLASS(TFoo, TComponent)
public:
    explicit TFoo(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};
TARNEX_IMPLEMENT_CLASS(TFoo) {}

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The message of what F raises (empty when nothing).
template <class F>
QString Falha(F&& Funcao) {
    // Only Exception and its descendants are turned into text; anything else passes through and
    // fails the test. An exception with an empty message would look like success, so tests that
    // care about the type catch it themselves.
    try {
        Funcao();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QString();
}

// Actions whose right is fixed.
template <class A>
class TComDireito : public A {
public:
    explicit TComDireito(TComponent* AOwner = nullptr) : A(AOwner) {}
    // The "this->" is required: A is a template parameter, so a bare DefinirDireito would not be
    // looked up in the base class.
    void Fixar(Word Valor) { this->DefinirDireito(Valor); }
};
using TAcao = TComDireito<TnAction>;
using TAcaoPower = TComDireito<TnActionPower>;

// The main-menu form with its action list.
class TFrmMenuTeste : public TnFrm, public InFrmMenu {
public:
    // The form has no owner because the fixture's Menu pointer holds it. The list and the actions
    // made by Acao belong to the form and go with it.
    TFrmMenuTeste() : TnFrm(nullptr) {
        SetName(QStringLiteral("frmMenuTeste"));
        Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionList"));
    }
    // Adds an action to the main list, where MainAction looks. The default right 56 passes the
    // check, while 1 and 2 are refused, so a test passes a right only when it wants a refusal.
    TAcao* Acao(const QString& ANome, Word ADireito = 56) {
        auto* A = new TAcao(this);
        A->SetName(ANome);
        A->SetActionList(Lista);
        A->Fixar(ADireito);
        return A;
    }
    TnActionList* Lista;
};

class TUsuario : public InDMDireitoUsuario {
public:
    bool Admin = false;
    std::map<QString, Word> Direitos;
    bool Administrador() const override { return Admin; }
    // A name missing from the map answers 1, a right too low to pass, so a test has to grant
    // explicitly what it needs.
    Word PegarDireito(const QString& ANome) override {
        auto It = Direitos.find(ANome);
        return It != Direitos.end() ? It->second : 1;
    }
};

// The data-bound form the form state reads.
class TFrmVis : public TnFrm, public InFrmVisDataSet {
public:
    // Owned by the application and not by the test; TearDown finds it on the screen's list and
    // deletes it. The dataset may be null, which PegarEstadoForm reads as dsInactive.
    explicit TFrmVis(TnClientDataSet* ACDS) : TnFrm(&rtl::Application()), CDS(ACDS) {}
    TnClientDataSet* GetClientDataSet() const override { return CDS; }
    void SetClientDataSet(TnClientDataSet* Value) override { CDS = Value; }
    void Configurar() override {}
    void SetHelpKeyword(const QString& Value) override { TnFrm::SetHelpKeyword(Value); }
    TComponent* nActionList() const override { return nullptr; }
    void SetOnChangeExpressions(const TNotifyEvent&) override {}
    TnClientDataSet* CDS;
};

// Shared by the whole program, not by one test: whoever sets it to false has to set it back to
// true before ending.
bool Autorizado = true;
bool ObjetoAutorizadoTeste(TnTipoObjeto, TComponent*) {
    return Autorizado;
}
QString MotivoTeste() {
    return QStringLiteral("Módulo bloqueado");
}

class FabricaTest : public testutil::TScriptedFixture {
protected:
    // The initialisers and the registration come first, then the snapshot of open forms and living
    // modules. Whatever appears after the snapshot counts as made by the test, and TearDown
    // removes it.
    void SetUp() override {
        nData::Inicializar();
        nForms::Inicializar();
        for (TClass C : {TnFrmReport::StaticClass(), TnFrmPowerParam::StaticClass(), TnDMX::StaticClass(),
                         TFoo::StaticClass(), TnDMArea::StaticClass()}) {
            nUtilForm::RegistrarClasse(C);
        }
        for (int I = 0; I < rtl::Screen().FormCount(); ++I) {
            Antes.push_back(rtl::Screen().Forms(I));
        }
        ModulosAntes = TnDM::ModulosVivos();
    }
    // Undoes the test in a set order. The application lets go of the main form before Menu deletes
    // it, so it does not keep a pointer to a freed form.
    void TearDown() override {
        rtl::Application().SetMainForm(nullptr);
        Menu.reset();
        for (TClass C : {TnFrmReport::StaticClass(), TnFrmPowerParam::StaticClass(), TnDMX::StaticClass(),
                         TFoo::StaticClass(), TnDMArea::StaticClass()}) {
            nUtilForm::DesregistrarClasse(C);
        }
        // The new forms are collected first and deleted afterwards, since deleting a form takes it
        // off the screen's list and would shift the entries under the index.
        std::vector<TCustomForm*> Novos;
        for (int I = 0; I < rtl::Screen().FormCount(); ++I) {
            TCustomForm* F = rtl::Screen().Forms(I);
            if (std::find(Antes.begin(), Antes.end(), F) == Antes.end()) {
                Novos.push_back(F);
            }
        }
        // Forms go before modules, so that a form pointing to its module, as TFrmArea does, does
        // not outlive it.
        for (TCustomForm* F : Novos) {
            delete F;
        }
        for (TnDM* D : TnDM::ModulosVivos()) {
            if (std::find(ModulosAntes.begin(), ModulosAntes.end(), D) == ModulosAntes.end()) {
                delete D;
            }
        }
        // These hooks outlast the test, while the user object and the variables captured by the
        // report lambda are locals of the test body, already destroyed by now. Leaving them set
        // would give the next test dangling pointers.
        nUtilForm::DefinirDMDireitoUsuario(nullptr);
        nUtilBloqueioModulo_U::GanchoObjetoAutorizado.Limpar();
        nUtilBloqueioModulo_U::GanchoMensagemRestricao.Limpar();
        nUtilForm::ExecutarRelatorioProc = nullptr;
        testutil::TScriptedFixture::TearDown();
    }
    // Installs the main action list. Without it MainAction finds nothing and ChecarDireitoAcao
    // lets everything through, so tests of rights have to call this first.
    TFrmMenuTeste* PorMenu() {
        Menu = std::make_unique<TFrmMenuTeste>();
        rtl::Application().SetMainForm(Menu.get());
        return Menu.get();
    }
    // A net figure against the snapshot of SetUp: a module made and then freed no longer shows.
    int NovosModulos() const { return int(TnDM::ModulosVivos().size() - ModulosAntes.size()); }

    std::vector<TCustomForm*> Antes;
    std::vector<TnDM*> ModulosAntes;
    std::unique_ptr<TFrmMenuTeste> Menu;
};

// ---- Registry ----

TEST_F(FabricaTest, PegarClasseFindsByNameOrThePartBeforeTheUnderscoreIgnoringCase) {
    // "TnFrmReport_2" is not registered as it stands, so PegarClasse tries "TnFrmReport", the part
    // before the underscore. AcharClasse has no such second try and answers null instead of
    // raising.
    EXPECT_EQ(nUtilForm::PegarClasse(QStringLiteral("TnFrmReport_2")), TnFrmReport::StaticClass());
    EXPECT_EQ(nUtilForm::PegarClasse(QStringLiteral("TNFRMREPORT")), TnFrmReport::StaticClass());
    EXPECT_EQ(nUtilForm::AcharClasse(QStringLiteral("TnFrmReport_2")), nullptr);
    // The table module's hook reaches the same registry.
    EXPECT_EQ(nFrmDataSetIntf::AcharClasse(QStringLiteral("tndmx")), TnDMX::StaticClass());

    // Names that have to fail: an unknown one, an empty one, two with nothing before the
    // underscore, and one of 1000 characters. The message quotes the name in full, including the
    // part after the underscore.
    for (const QString& Nome : {QStringLiteral("Xyz"), QString(), QStringLiteral("_"), QString(1000, u'T'),
                                QStringLiteral("_TnFrmReport")}) {
        // Caught by hand and not through Falha, because the exception type matters here as well as
        // its text.
        try {
            nUtilForm::PegarClasse(Nome);
            ADD_FAILURE() << S(Nome.left(20));
        } catch (const EnClassNotFound& E) {
            EXPECT_EQ(S(E.Message()), S(QStringLiteral("Formulário '%1' não encontrado!").arg(Nome)));
        }
    }
}

// A class registered second waits behind the first instead of replacing it, and comes forward when
// the first is removed. Registering the first again puts it at the back, so the order of
// registration decides, not the class.
TEST_F(FabricaTest, TheFirstOfTwoClassesOfOneNameWinsUntilItIsRemoved) {
    nUtilForm::RegistrarClasse(outro::TnFrmReport::StaticClass());
    EXPECT_EQ(nUtilForm::AcharClasse(QStringLiteral("TnFrmReport")), TnFrmReport::StaticClass());
    nUtilForm::DesregistrarClasse(TnFrmReport::StaticClass());
    EXPECT_EQ(nUtilForm::AcharClasse(QStringLiteral("TnFrmReport")), outro::TnFrmReport::StaticClass());
    nUtilForm::RegistrarClasse(TnFrmReport::StaticClass());
    EXPECT_EQ(nUtilForm::AcharClasse(QStringLiteral("TnFrmReport")), outro::TnFrmReport::StaticClass());
    // Also cleans up: TearDown removes the global TnFrmReport but not this one, which would
    // otherwise stay registered for later tests.
    nUtilForm::DesregistrarClasse(outro::TnFrmReport::StaticClass());
    EXPECT_EQ(nUtilForm::AcharClasse(QStringLiteral("TnFrmReport")), TnFrmReport::StaticClass());
}

// ---- Forms ----

TEST_F(FabricaTest, CriarFormReusesByNameAndSuffixSetsTheHelpKeywordAndLogs) {
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(true);
    bool Criado = false;
    // The name is "frm", the class without its leading T, and the suffix: "TnFrmReport" with "2"
    // gives "frmnFrmReport2". The help keyword leaves the suffix out, so copies of one form share
    // the same help page.
    TCustomForm* A = nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, nullptr, QStringLiteral("2"));
    ASSERT_NE(A, nullptr);
    EXPECT_TRUE(Criado);
    EXPECT_EQ(S(A->Name()), "frmnFrmReport2");
    EXPECT_EQ(A->Owner(), &rtl::Application());
    auto* Frm = dynamic_cast<TnFrmReport*>(A);
    ASSERT_NE(Frm, nullptr);
    EXPECT_EQ(S(Frm->HelpKeyword()), "nFrmReport");

    // Emptied on purpose: finding "nFrmReport" again after the second call shows that the keyword
    // is also set on a reused form.
    Frm->SetHelpKeyword(QString());
    EXPECT_EQ(nUtilForm::CriarForm(QStringLiteral("tnfrmreport"), Criado, nullptr, QStringLiteral("2")), A);
    EXPECT_FALSE(Criado);
    EXPECT_EQ(S(Frm->HelpKeyword()), "nFrmReport");

    TCustomForm* B = nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, nullptr, QStringLiteral("3"));
    EXPECT_TRUE(Criado);
    EXPECT_NE(B, A);
    EXPECT_EQ(S(B->Name()), "frmnFrmReport3");

    // The text is read before ReiniciarLogar, while LogGeral() still names the file this test
    // wrote to.
    const QString Log = QString::fromUtf8(testutil::ReadAll(nUtilLogar::LogGeral()->EhLogarFileName()));
    nUtilLogar::ReiniciarLogar();
    EXPECT_TRUE(Log.contains(QStringLiteral("CriarForm (TnFrmReport"))) << S(Log);
    EXPECT_TRUE(Log.contains(QStringLiteral("CriarForm. (TnFrmReport fim novo:True"))) << S(Log);
    EXPECT_TRUE(Log.contains(QStringLiteral("CriarForm. (tnfrmreport fim novo:False"))) << S(Log);
}

// For a data-module class, CriarForm finds or makes the module and then asks it for its form.
// Criado speaks of the form and not of the module: it is True here although the module existed
// beforehand.
TEST_F(FabricaTest, ADataModuleClassGivesItsReusedModulesForm) {
    TAcao Acao;
    Acao.SetName(QStringLiteral("actTnDMX"));
    // Opened first without an action: the module takes the next one given.
    TnDM* Modulo = nUtilForm::CriarDMSufixo(QStringLiteral("TnDMX"), nullptr, QStringLiteral("1"));
    EXPECT_EQ(S(Modulo->Name()), "nDMX1");
    EXPECT_EQ(Modulo->Action(), nullptr);

    bool Criado = false;
    TCustomForm* F = nUtilForm::CriarForm(QStringLiteral("TnDMX"), Criado, &Acao, QStringLiteral("1"));
    ASSERT_NE(F, nullptr);
    EXPECT_TRUE(Criado);
    EXPECT_EQ(F, Modulo->FForm);
    EXPECT_EQ(S(F->Name()), "frmnDMX1");
    EXPECT_EQ(Modulo->Action(), &Acao);
    EXPECT_EQ(S(dynamic_cast<TnFrm*>(F)->HelpKeyword()), "nDMX");
    EXPECT_EQ(NovosModulos(), 1);

    // Its form open: that form, not created.
    EXPECT_EQ(nUtilForm::CriarForm(QStringLiteral("TnDMX"), Criado, &Acao, QStringLiteral("1")), F);
    EXPECT_FALSE(Criado);
    // The form gone: the module stays and makes a new one, created True.
    delete F;
    // TnDMX::CriarForm decides by this pointer. Left set, it would hand back the form just deleted
    // instead of making a new one.
    Modulo->FForm = nullptr;
    TCustomForm* G = nUtilForm::CriarForm(QStringLiteral("TnDMX"), Criado, &Acao, QStringLiteral("1"));
    EXPECT_TRUE(Criado);
    EXPECT_EQ(G, Modulo->FForm);
    EXPECT_EQ(NovosModulos(), 1);

    EXPECT_EQ(S(Falha([&] { nUtilForm::CriarForm(QStringLiteral("TFoo"), Criado, nullptr, QString()); })),
              "actShowForm: Class desconhecida: TFoo");
}

// CriarDMSufixo names its module and finds it again by that name in any case. CriarDMAcao leaves
// the name empty, so two calls give two modules and neither can be found by name later.
TEST_F(FabricaTest, CriarDMReusesCriarDMAcaoMakesNewOnesAndLiberarDMFreesByItsForm) {
    TnDM* A = nUtilForm::CriarDMSufixo(QStringLiteral("TnDMX"));
    EXPECT_EQ(nUtilForm::CriarDMSufixo(QStringLiteral("tndmx")), A);
    EXPECT_EQ(S(A->Name()), "nDMX");
    TnDM* B = nUtilForm::CriarDMAcao(QStringLiteral("TnDMX"));
    TnDM* C = nUtilForm::CriarDMAcao(QStringLiteral("TnDMX"));
    EXPECT_NE(B, A);
    EXPECT_NE(B, C);
    EXPECT_TRUE(B->Name().isEmpty());
    EXPECT_EQ(NovosModulos(), 3);
    EXPECT_EQ(S(Falha([] { nUtilForm::CriarDMSufixo(QStringLiteral("TnFrmReport")); })),
              "A classe TnFrmReport não deriva de TnDM!");

    // With a form: the form goes, the module (no TnDMDataSet) stays.
    auto* Form = A->CriarForm();
    // LiberarDM takes the variable by reference and sets it to null. A keeps the address, because
    // the module survives this first call and is used again below.
    TnDM* Var = A;
    nUtilForm::LiberarDM(Var);
    EXPECT_EQ(Var, nullptr);
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmnDMX")), nullptr);
    (void)Form;
    EXPECT_EQ(NovosModulos(), 3);
    // Without a form: the module goes.
    A->FForm = nullptr;
    // With no form to free, the module itself is deleted this time: the count falls from 3 to 2,
    // leaving B and C.
    Var = A;
    nUtilForm::LiberarDM(Var);
    EXPECT_EQ(NovosModulos(), 2);
    nUtilForm::LiberarDM(Var);  // nil: nothing
    // The module named "nDMX" is gone and B and C have no name, so there is nothing to find. With
    // suffix "9" the name is "nDMX9", which the line before the next check has just created.
    EXPECT_FALSE(nUtilForm::DestruirDM(QStringLiteral("TnDMX")));
    nUtilForm::CriarDMSufixo(QStringLiteral("TnDMX"), nullptr, QStringLiteral("9"));
    EXPECT_TRUE(nUtilForm::DestruirDM(QStringLiteral("TnDMX"), QStringLiteral("9")));
    EXPECT_EQ(NovosModulos(), 2);
}

// CriarDM checks the file before it makes anything, for kind 5 too, whereas ShowForm opens that
// kind without a file. Both kinds get a class first, so that the missing file is the only reason
// to fail.
TEST_F(FabricaTest, RoutineActionsNeedTheirFileAndTheClassOfTheirKind) {
    nUtilForm::SetActionPowerInfoClass(5, TnDMX::StaticClass());
    nUtilForm::SetActionPowerInfoClass(0, TnDMX::StaticClass());
    for (Byte Tipo : {Byte(0), Byte(5)}) {
        TAcaoPower P;
        P.SetName(QStringLiteral("actRel"));
        P.SetTipo(Tipo);
        P.SetNomeArquivo(QStringLiteral("f.npq"));
        bool Novo = false;
        EXPECT_EQ(S(Falha([&] { nUtilForm::CriarDM(QStringLiteral("TnDMX"), Novo, &P); })),
                  "Arquivo \"f.npq\" não existe.");
    }
    // CriarDM of a routine action: named by the action, of its kind's class.
    QTemporaryDir Pasta;
    const QString Arquivo = Pasta.filePath(QStringLiteral("rel.npq"));
    testutil::WriteAll(Arquivo, "x");
    TAcaoPower P;
    P.SetName(QStringLiteral("actRel"));
    P.SetNomeArquivo(Arquivo);
    // "TQualquer" is registered nowhere and does not matter: for a routine action the class comes
    // from the kind, here 0. The name is the action's with the suffix, "actRel" and "_1", and
    // keeps its "act".
    TnDM* DM = nUtilForm::CriarDMSufixo(QStringLiteral("TQualquer"), &P, QStringLiteral("_1"));
    EXPECT_EQ(DM->ClassType(), TnDMX::StaticClass());
    EXPECT_EQ(S(DM->Name()), "actRel_1");
    EXPECT_EQ(DM->Action(), &P);
}

TEST_F(FabricaTest, ShowFormOfARoutineAction) {
    nUtilForm::SetActionPowerInfoClass(5, TnDMX::StaticClass());
    nUtilForm::SetActionPowerInfoClass(0, TnDMX::StaticClass());
    TFrmMenuTeste* M = PorMenu();
    // Kind 5 opens without a file; the screen then holds two forms: maximised.
    auto* Cinco = new TAcaoPower(M);
    Cinco->SetName(QStringLiteral("actRotina5"));
    Cinco->SetTipo(5);
    Cinco->Fixar(56);
    // The main-menu form is the one extra. The routine's form then makes two, the number at which
    // ShowForm maximises, so the state is checked only when no form was open before the test.
    ASSERT_EQ(rtl::Screen().FormCount(), int(Antes.size()) + 1);
    TCustomForm* F = nUtilForm::ShowForm(Cinco);
    ASSERT_NE(F, nullptr);
    // ShowForm drops the "act" before naming: "actRotina5" gives "frmRotina5". Calling it again
    // finds the form by that name.
    EXPECT_EQ(S(F->Name()), "frmRotina5");
    if (Antes.empty()) {
        EXPECT_EQ(F->WindowState(), wsMaximized);
    }
    EXPECT_TRUE(F->Visible());
    EXPECT_EQ(nUtilForm::ShowForm(Cinco), F);

    // Another kind without its file fails before the rights check (right 2 here).
    auto* Zero = new TAcaoPower(M);
    Zero->SetName(QStringLiteral("actRotina0"));
    Zero->SetNomeArquivo(QStringLiteral("/nao/existe.nrw"));
    // Right 2 would be refused as well, so getting the file's message shows which check runs
    // first.
    Zero->Fixar(2);
    EXPECT_EQ(S(Falha([&] { nUtilForm::ShowForm(Zero); })), "Arquivo \"/nao/existe.nrw\" não existe.");

    // A kind without class.
    auto* Nove = new TAcaoPower(M);
    Nove->SetName(QStringLiteral("actRotina9"));
    Nove->SetTipo(9);
    Nove->SetCaption(QStringLiteral("Consulta X"));
    QTemporaryDir Pasta;
    // The file exists and the right suffices, which leaves the missing class of kind 9 as the
    // cause. The message quotes the action's caption, not its name.
    Nove->SetNomeArquivo(Pasta.filePath(QStringLiteral("c.npq")));
    testutil::WriteAll(Nove->NomeArquivo(), "x");
    Nove->Fixar(56);
    EXPECT_EQ(S(Falha([&] { nUtilForm::ShowForm(Nove); })), "Class não encontrada para abrir: Consulta X");
}

TEST_F(FabricaTest, ARoutineOfKind255ComesFromItsPlugInLibrary) {
    nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_TEST_HELPERS_DIR)});
    // Puts the plug-in folders back when the test ends, including when an ASSERT leaves it early.
    struct TRestaurar {
        ~TRestaurar() { nUtilDll::RestaurarPastasPlugins(); }
    } Restaurar;
    TAcaoPower P;
    P.SetName(QStringLiteral("actDll"));
    P.SetTipo(255);
    P.SetCaption(QStringLiteral("Rotina"));
    P.SetNomeArquivo(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/libdm_rotina.so"));
    EXPECT_EQ(nUtilForm::ShowForm(&P, QStringLiteral("1")), nullptr);  // the module makes no form
    // The module is named from the action without "act" plus the suffix: "actDll" and "1" give
    // "Dll1". It exists although ShowForm returned null, since that result stands for the form.
    auto* DM = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("Dll1")));
    ASSERT_NE(DM, nullptr);
    EXPECT_EQ(S(DM->ClassName()), "TDMRotinaDll");
    auto* Power = dynamic_cast<InDMPower*>(DM);
    ASSERT_NE(Power, nullptr);
    EXPECT_NE(Power->DllHandle(), 0u);
    EXPECT_EQ(DM->Action(), &P);
    // The module goes before the library could be unloaded.
    delete DM;

    // A library without "GetClass".
    TAcaoPower Sem;
    Sem.SetName(QStringLiteral("actSem"));
    Sem.SetTipo(255);
    Sem.SetCaption(QStringLiteral("Sem classe"));
    Sem.SetNomeArquivo(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/libdll_sem_classe.so"));
    EXPECT_EQ(S(Falha([&] { nUtilForm::ShowForm(&Sem); })), "Class não encontrada para abrir: Sem classe");
}

TEST_F(FabricaTest, ShowFormOfAPlainAction) {
    EXPECT_EQ(S(Falha([] { nUtilForm::ShowForm(nullptr); })), "ShowForm: _AAction = nil");

    TAcao Acao;
    Acao.SetName(QStringLiteral("actTnFrmReport"));
    Acao.SetCaption(QStringLiteral("Relatório"));
    // The class is read from the action's name: "actTnFrmReport" without "act" is "TnFrmReport".
    // The opened form takes over the action and its caption.
    TCustomForm* F = nUtilForm::ShowForm(&Acao);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(S(F->Name()), "frmnFrmReport");
    EXPECT_EQ(S(F->Caption()), "Relatório");
    EXPECT_EQ(dynamic_cast<TnFrm*>(F)->Action(), &Acao);
    EXPECT_TRUE(F->Visible());

    TAcao Consulta;
    Consulta.SetName(QStringLiteral("actTnFrmConsulta"));
    // With taConsulta the class comes from ConsultaCadastro and not from the action's name, whose
    // "TnFrmConsulta" is not registered by this fixture. The form is marked with toCadastro and
    // does not receive the action.
    Consulta.SetTipoAbertura(taConsulta);
    Consulta.SetConsultaCadastro(QStringLiteral("TnFrmPowerParam"));
    auto* G = dynamic_cast<TnFrm*>(nUtilForm::ShowForm(&Consulta, QStringLiteral("C")));
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(S(G->Name()), "frmnFrmPowerParamC");
    EXPECT_EQ(G->Origem(), toCadastro);
    EXPECT_EQ(G->Action(), nullptr);
}

// The class of the work area is opened in place of the action's class, and that area's form is the
// result. The action's class is passed on to AbrirClasse as a name; no form of it is made here and
// the area does not take the action.
TEST_F(FabricaTest, AnActionWithAWorkAreaOpensItThere) {
    TAcao Acao;
    Acao.SetName(QStringLiteral("actTnFrmReport"));
    Acao.SetCaption(QStringLiteral("Vendas"));
    Acao.SetClassAreaTrabalho(QStringLiteral("TnDMArea"));
    Acao.SetClassWizard(QStringLiteral("TnAssistente"));
    TCustomForm* F = nUtilForm::ShowForm(&Acao);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(S(F->Name()), "frmnDMArea");
    auto* Area = dynamic_cast<TnDMArea*>(nUtilForm::AcharDM(QStringLiteral("nDMArea")));
    ASSERT_NE(Area, nullptr);
    EXPECT_EQ(Area->Pedidos, QStringList{QStringLiteral("TnFrmReport/TnAssistente")});
    EXPECT_EQ(Area->Action(), nullptr);
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmnFrmReport")), nullptr);
}

TEST_F(FabricaTest, SynchronisingReachesOnlyATableModuleOfThatName) {
    TDMSincro Sincro;
    Sincro.SetName(QStringLiteral("dmSincro"));
    TnDMX Outro;
    Outro.SetName(QStringLiteral("dmOutro"));
    TnClientDataSet Origem;
    // Three calls, one hit: the first matches ignoring case, the second finds a module that is not
    // a table module, the third has no name to look for. The misses are silent, so the counter has
    // to stay at 1.
    nUtilForm::SincronizarInserirOuAlterar(QStringLiteral("DMSINCRO"), &Origem);
    nUtilForm::SincronizarInserirOuAlterar(QStringLiteral("dmOutro"), &Origem);
    nUtilForm::SincronizarInserirOuAlterar(QString(), &Origem);
    EXPECT_EQ(Sincro.Inseridos, 1);
    nUtilForm::SincronizarDeletar(QStringLiteral("dmSincro"), QStringLiteral("CODIGO"), 7);
    nUtilForm::SincronizarDeletar(QStringLiteral("dmOutro"), QStringLiteral("X"), 1);
    EXPECT_EQ(S(Sincro.Deletados), "CODIGO=7");
}

// ---- Action check ----

TEST_F(FabricaTest, TheActionMustMatchTheClassAndHoldARight) {
    TFrmMenuTeste* M = PorMenu();
    TAcao* Principal = M->Acao(QStringLiteral("actTnFrmReport"));
    struct TCaso {
        const char* Acao;
        Word Direito;
        const char* Classe;
        bool Recusa;
    };
    // The name after "act" may continue past the class name, so "actTnFrmReportSeq" still fits
    // TnFrmReport. An action for TnFrmReport used with TnFrmPowerParam is refused despite its
    // right of 56.
    for (const TCaso& C : {TCaso{"actTnFrmReport", 56, "TnFrmReport", false},
                           TCaso{"actTnFrmReportSeq", 56, "TnFrmReport", false},
                           TCaso{"actTnFrmReport", 56, "TnFrmPowerParam", true}}) {
        TAcao A;
        A.SetName(QString::fromLatin1(C.Acao));
        A.Fixar(C.Direito);
        // ChecarDireitoAcao takes the action by reference, since it may fill in a null one from
        // the main list. The pointer therefore needs a variable of its own.
        TnAction* Var = &A;
        const QString Msg = Falha([&] { nUtilForm::ChecarDireitoAcao(QString::fromLatin1(C.Classe), Var); });
        if (C.Recusa) {
            EXPECT_EQ(S(Msg), S(QStringLiteral("O action não condiz com a classe '") + C.Classe + "'.\r\n" +
                                nUtilForm::PegarInfoAcao(&A) + "\r\nContate o administrador do sistema."));
        } else {
            EXPECT_EQ(S(Msg), "") << C.Acao;
        }
    }
    // Right 2 or less.
    bool Criado = false;
    for (Word Direito : {Word(1), Word(2)}) {
        TAcao Sem;
        Sem.SetName(QStringLiteral("actTnFrmReport"));
        Sem.Fixar(Direito);
        try {
            nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, &Sem, QString());
            ADD_FAILURE();
        } catch (const EnDireitoUsuario& E) {
            EXPECT_EQ(S(E.Message()), S(QStringLiteral("Você não possui direito da ação.") +
                                        nUtilForm::PegarInfoAcao(&Sem) + "\r\nContate o administrador do sistema."));
        }
    }
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmnFrmReport")), nullptr);
    // No action: the main list's.
    auto* F = dynamic_cast<TnFrm*>(nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, nullptr, QString()));
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Action(), Principal);
}

// The action neither fits the class nor holds a sufficient right, yet it passes, because there is
// no main form whose list could be consulted. The variable keeps its value, null included.
TEST_F(FabricaTest, WithoutAMainListNothingIsChecked) {
    TAcao A;
    A.SetName(QStringLiteral("actOutraCoisa"));
    A.Fixar(2);
    TnAction* Var = &A;
    EXPECT_EQ(S(Falha([&] { nUtilForm::ChecarDireitoAcao(QStringLiteral("TnFrmReport"), Var); })), "");
    EXPECT_EQ(Var, &A);
    TnAction* Nenhuma = nullptr;
    nUtilForm::ChecarDireitoAcao(QStringLiteral("TnFrmReport"), Nenhuma);
    EXPECT_EQ(Nenhuma, nullptr);
}

TEST_F(FabricaTest, ANonAdministratorsRoutineFileIsCheckedUnlessKinds7To15HoldBothRights) {
    PorMenu();
    QTemporaryDir Pasta;
    const QString Arquivo = Pasta.filePath(QStringLiteral("rel.nrw"));
    testutil::WriteAll(Arquivo, "alterado");
    TUsuario Usuario;
    nUtilForm::DefinirDMDireitoUsuario(&Usuario);
    // The test program declares no module: its name is empty, and each look-up of it shows the
    // developer notice.
    const QString Modulo;
    struct TCaso {
        Byte Tipo;
        bool Admin;
        Word Direito1, Direito2;
        bool Recusa;
    };
    // Kinds 7 and 15 are the two ends of the exempt range, and 0 and 16 lie outside it. Kind 7
    // with rights 56 and 1 is still refused, as both rights are needed. An administrator passes
    // even with rights of 1.
    for (const TCaso& C : {TCaso{0, false, 56, 56, true}, TCaso{0, true, 1, 1, false}, TCaso{7, false, 56, 56, false},
                           TCaso{15, false, 56, 56, false}, TCaso{7, false, 56, 1, true},
                           TCaso{16, false, 56, 56, true}}) {
        nUtilForm::SetActionPowerInfoListas(C.Tipo, Pasta.path());
        // Same condition as the exemption: only then is the right that carries the module's name
        // looked up, which shows the notice. The answer has to be scripted before the check runs,
        // because the notice is modal.
        if (!C.Admin && C.Tipo >= 7 && C.Tipo <= 15) {
            Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("button0")); });
        }
        Usuario.Admin = C.Admin;
        Usuario.Direitos = {{QStringLiteral("actExecutarConsultaPerso"), C.Direito1},
                            {QStringLiteral("actT") + Modulo + QStringLiteral("DPConfiguradorConsultaPersonalizada"),
                             C.Direito2}};
        TAcaoPower P;
        P.SetName(QStringLiteral("actRel"));
        P.SetTipo(C.Tipo);
        P.SetNomeArquivo(Arquivo);
        P.Fixar(56);
        TnAction* Var = &P;
        const QString Msg = Falha([&] { nUtilForm::ChecarDireitoAcao(QStringLiteral("Rel"), Var); });
        EXPECT_EQ(!Msg.isEmpty(), C.Recusa) << int(C.Tipo) << " " << S(Msg);
    }
}

TEST_F(FabricaTest, AModuleBlockRefusesAUserAndWarnsAnAdministrator) {
    Autorizado = false;
    nUtilBloqueioModulo_U::GanchoObjetoAutorizado.Definir(&ObjetoAutorizadoTeste);
    nUtilBloqueioModulo_U::GanchoMensagemRestricao.Definir(&MotivoTeste);
    bool Criado = false;
    // No user object is set, which counts as an ordinary user, so the block raises. The data
    // module is created before its block is checked, hence one module remains afterwards.
    EXPECT_EQ(S(Falha([&] { nUtilForm::CriarForm(QStringLiteral("TnDMX"), Criado, nullptr, QString()); })),
              "Acesso negado!\r\n\r\nMódulo bloqueado");
    // The module made before the refusal stays, and is reused.
    EXPECT_EQ(NovosModulos(), 1);
    TUsuario Admin;
    Admin.Admin = true;
    nUtilForm::DefinirDMDireitoUsuario(&Admin);
    testutil::ExpectMessage(
        Script, QStringLiteral("Administrador, o item acessado possui restrições para outros usuários.\r\n\r\nMódulo bloqueado"),
        QStringLiteral("button0"));
    // For an administrator the same block is just a message: once it is answered the form opens,
    // using the module left over from the refusal.
    EXPECT_NE(nUtilForm::CriarForm(QStringLiteral("TnDMX"), Criado, nullptr, QString()), nullptr);
    EXPECT_EQ(NovosModulos(), 1);
    // The flag outlives the fixture, and TearDown clears the hooks but not this value.
    Autorizado = true;
}

TEST_F(FabricaTest, ARefusedSelectionEndsTheOpeningSilently) {
    TConexaoSelecaoRecusada Ambiente;
    TDMSelecaoRecusada* Sel = Ambiente.Selecao;
    Sel->CriarParam(QStringLiteral("CodigoEmpresa"), QVariant());
    // Counted after Ambiente is set up, so that modules belonging to the environment are not taken
    // for ones made by the refused openings.
    const int Modulos = NovosModulos();

    TAcao Acao;
    Acao.SetName(QStringLiteral("actTnFrmReport"));
    Acao.SetVerificaSelecao(QStringLiteral("CodigoEmpresa"));
    bool Criado = false;
    // EAbort is the exception that ends an operation without showing a message. The parameter has
    // no value, so the selection is asked for, refused, and the opening stops before a form or
    // module exists.
    EXPECT_THROW(nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, &Acao, QString()), EAbort);
    EXPECT_THROW(nUtilForm::CriarDMSufixo(QStringLiteral("TnDMX"), &Acao), EAbort);
    EXPECT_EQ(Sel->Perguntas, 2);
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmnFrmReport")), nullptr);
    EXPECT_EQ(NovosModulos(), Modulos);

    // With a value present the question is skipped and the form opens; Perguntas stays at 2, one
    // for each of the refused attempts above.
    Sel->CriarParam(QStringLiteral("CodigoEmpresa"), 7);
    EXPECT_NE(nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, &Acao, QString()), nullptr);
    // Without an action nothing is asked.
    Sel->CriarParam(QStringLiteral("CodigoEmpresa"), QVariant());
    EXPECT_NE(nUtilForm::CriarForm(QStringLiteral("TnFrmPowerParam"), Criado, nullptr, QString()), nullptr);
    EXPECT_EQ(Sel->Perguntas, 2);
}

// Goes through the refusals first (dataset without owner, custom class that is not a form) and
// then the kinds that work. A custom kind takes its class from ClassForm, a predefined one looks
// its form class up in the registry by name.
TEST_F(FabricaTest, CriarFormDataSetMakesTheFormOfTheDatasetsKind) {
    TnClientDataSet SemDono;
    EXPECT_EQ(S(Falha([&] { nUtilForm::CriarFormDataSet(&SemDono, nullptr); })),
              "function CriarForm(_ADataSet: TnClientDataSet; _AAction: TnAction): TnFrm;\r\n_ADataSet.Owner = nil");
    TComponent Dono;
    auto* CDS = new TnClientDataSet(&Dono);
    CDS->SetTipoForm(ntfCadPersonalizado);
    CDS->ClassForm = TFoo::StaticClass();
    EXPECT_EQ(S(Falha([&] { nUtilForm::CriarFormDataSet(CDS, nullptr); })),
              "CriarForm: Classes personalizada dever ser derivada de TnFrm e não TFoo");
    CDS->ClassForm = TFrmVisPersonalizado::StaticClass();
    TAcao Acao;
    // Through the table module's hook, as its CriarForm asks.
    auto* Form = dynamic_cast<TFrmVisPersonalizado*>(nFrmDataSetIntf::CriarFormDataSet(CDS, &Acao, QString()));
    ASSERT_NE(Form, nullptr);
    // Forms made for a dataset stay unnamed and hidden, so they cannot be found or reused by name
    // as those of CriarForm are.
    EXPECT_TRUE(Form->Name().isEmpty());
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->Action(), &Acao);
    EXPECT_EQ(Form->Owner(), &rtl::Application());
    // A fixed kind whose form class is not registered.
    CDS->SetTipoForm(ntfCadPage);
    nUtilForm::DesregistrarClasse(TnFrmCadPage::StaticClass());
    EXPECT_EQ(S(Falha([&] { nUtilForm::CriarFormDataSet(CDS, nullptr); })),
              "Formulário 'TnFrmCadPage' não encontrado!");
    // Put back at once: SetUp and TearDown do not handle this class themselves, and the next
    // creation needs it.
    nUtilForm::RegistrarClasse(TnFrmCadPage::StaticClass());
    // Held by pointers declared after Dono and Acao, so these forms are destroyed first, while
    // their dataset and action still exist.
    std::unique_ptr<TComponent> Paginado(nUtilForm::CriarFormDataSet(CDS, &Acao));
    EXPECT_NE(dynamic_cast<TnFrmCadPage*>(Paginado.get()), nullptr);
    // The scroll-box record form is, with the action handed in.
    CDS->SetTipoForm(ntfCadScrollBox);
    std::unique_ptr<TComponent> Cad(nUtilForm::CriarFormDataSet(CDS, &Acao));
    ASSERT_NE(dynamic_cast<TnFrmCadScrollBox*>(Cad.get()), nullptr);
    EXPECT_EQ(static_cast<TnFrmCadScrollBox*>(Cad.get())->Action(), &Acao);
}

// ---- Main action ----

TEST_F(FabricaTest, MainActionFallsBackToTheActionOfTheModuleCode) {
    QStringList Nomes;
    // Fills the table with names such as "nmoM3x", so that the positions not set below cannot
    // match a piece of an action's name by accident.
    for (int I = 0; I < TnPerModuloCount; ++I) {
        Nomes << QStringLiteral("nmoM%1x").arg(I);
    }
    Nomes[0] = QStringLiteral("nmoGeral");
    Nomes[1] = QStringLiteral("nmoCont");
    Nomes[2] = QStringLiteral("nmoFisc");
    Nomes[5] = QStringLiteral("nmoXxxx");
    Nomes[12] = QStringLiteral("nmoEscr");
    nUtilModulo::DefinirTabelaModulos(Nomes);
    struct TRestaurar {
        ~TRestaurar() { nUtilModulo::DefinirTabelaModulos(QStringList()); }
    } Restaurar;

    TFrmMenuTeste* M = PorMenu();
    TAcao* Exata = M->Acao(QStringLiteral("actTnFrmX"));
    struct TCaso {
        const char* Nome;
        const char* Achada;
    };
    // Worked through: "actContA" has "Cont" at characters 4 to 7, which matches "nmoCont", so
    // "actContA_nmoCont" is looked up. "actXxxxD" does match a table entry, at position 5, but
    // that one is not accepted and the general module is used instead.
    const std::vector<TCaso> Casos = {
        {"actContA", "actContA_nmoCont"},      // characters 4 to 7
        {"actXFiscB", "actXFiscB_nmoFisc"},    // 5 to 8
        {"actEscrC", "actEscrC_nmoEscr"},      // value 12
        {"actXxxxD", "actXxxxD_nmoGeral"},     // value 5 is none of the codes
        {"actQqQqQqE", "actQqQqQqE_nmoGeral"}, // no code
    };
    for (const TCaso& C : Casos) {
        // Only the suffixed action is added to the list, so finding it proves the fallback; an
        // action with the plain name would be found directly.
        TAcao* Alvo = M->Acao(QString::fromLatin1(C.Achada));
        EXPECT_EQ(nUtilForm::MainAction(QString::fromLatin1(C.Nome)), Alvo) << C.Nome;
    }
    EXPECT_EQ(nUtilForm::MainAction(QStringLiteral("ACTTNFRMX")), Exata);
    EXPECT_EQ(nUtilForm::MainAction(QStringLiteral("actNada")), nullptr);
    // The application lets go of the form before Menu is freed; after that there is no list to
    // search, and even the exact name gives null.
    rtl::Application().SetMainForm(nullptr);
    Menu.reset();
    EXPECT_EQ(nUtilForm::MainAction(QStringLiteral("actTnFrmX")), nullptr);
}

// ---- Kinds, hooks, form state ----

TEST_F(FabricaTest, TheKindsTableGrowsOnDemandAndRefusesKindsBeyondIt) {
    nUtilForm::SetActionPowerInfoListas(3, QStringLiteral("/a|/b"));
    EXPECT_EQ(S(nUtilForm::GetActionPowerInfoListas(3)), "/a|/b");
    nUtilForm::SetActionPowerInfoClass(3, TnDMX::StaticClass());
    EXPECT_EQ(S(nUtilForm::GetActionPowerInfoListas(3)), "");
    EXPECT_EQ(nUtilForm::GetActionPowerInfoClass(3), TnDMX::StaticClass());
    // The count is the first index outside the table. Keeping it below 250 lets N + 3 still fit in
    // a Byte; otherwise the index would wrap round to a valid kind.
    const int N = nUtilForm::ActionPowerInfoCount();
    ASSERT_LT(N, 250);
    EXPECT_EQ(S(Falha([&] { nUtilForm::GetActionPowerInfoClass(Byte(N)); })),
              S(QStringLiteral("GetActionPowerInfoClass index %1 não existe!").arg(N)));
    EXPECT_EQ(S(Falha([&] { nUtilForm::GetActionPowerInfoListas(Byte(N + 3)); })),
              S(QStringLiteral("GetActionPowerInfoListas index %1 não existe!").arg(N + 3)));
}

TEST_F(FabricaTest, ExecutarRelatorioHookPassesTheFiveFlags) {
    // With no procedure installed the hook answers null instead of failing.
    EXPECT_EQ(nUtilForm::ExecutarRelatorioHook(QStringLiteral("R"), true, true, false, {}, true, {}, QString()), nullptr);
    std::vector<bool> Recebidas;
    QString Nome, Sufixo;
    QStringList Valores;
    TnFrm Form(nullptr);
    // Captures the locals by reference, so it is valid only while this test runs; TearDown removes
    // it.
    nUtilForm::ExecutarRelatorioProc = [&](const QString& R, bool, bool, bool, const QStringList& V, bool,
                                           const QStringList&, bool F1, bool F2, bool F3, bool F4, bool F5,
                                           const QString& Suf) -> TCustomForm* {
        Nome = R;
        Valores = V;
        Sufixo = Suf;
        Recebidas = {F1, F2, F3, F4, F5};
        return &Form;
    };
    EXPECT_EQ(nUtilForm::ExecutarRelatorioHook(QStringLiteral("Vendas"), false, true, false, {QStringLiteral("1")},
                                               true, {}, QStringLiteral("x")),
              &Form);
    // The five flags are not arguments of the hook: it adds them itself, the first true and the
    // other four false. The name, the values and the suffix pass through unchanged.
    EXPECT_EQ(Recebidas, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(S(Nome), "Vendas");
    EXPECT_EQ(S(Sufixo), "x");
    EXPECT_EQ(Valores, QStringList{QStringLiteral("1")});
}

TEST_F(FabricaTest, PegarEstadoFormReadsTheDataBoundFormOfTheName) {
    // With no such form open the answer is dsBrowse, not an error. A form that is open but not
    // data-bound does raise, as the next check shows.
    EXPECT_EQ(nFieldExpressions_U::PegarEstadoForm(QStringLiteral("TnCadNada")), dsBrowse);
    bool Criado = false;
    nUtilForm::CriarForm(QStringLiteral("TnFrmReport"), Criado, nullptr, QString());
    EXPECT_EQ(S(Falha([] { nUtilForm::PegarEstadoForm(QStringLiteral("TnFrmReport")); })),
              "Formulário não herda de TnFrmVisDataSet: frmnFrmReport");

    auto* Vis = new TFrmVis(nullptr);
    Vis->SetName(QStringLiteral("frmCadX"));
    // Both spellings lead to "frmCadX": "TCadX" loses its T, and the quoted "CadX" loses its
    // quotes. The form has no dataset, which reads as dsInactive.
    EXPECT_EQ(nUtilForm::PegarEstadoForm(QStringLiteral("TCadX")), dsInactive);
    EXPECT_EQ(nUtilForm::PegarEstadoForm(QStringLiteral("\"CadX\"")), dsInactive);
}

}  // namespace
