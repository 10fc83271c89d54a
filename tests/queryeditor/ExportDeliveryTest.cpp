// The export dialog's delivery pages: the e-mail page and its separated twin, the portal pages
// and their publication fields, the destination table of the separated sends and the sends
// themselves (mail through a stand-in handler, the portal through a recording client). The
// report is a stand-in preview with separator captions, attributes and generated files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "core/nZuviRelatorios_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DBClient.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFile2.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/KeyDictionary.h"
#include "tests/queryeditor/MailStandIn.h"
#include "tests/queryeditor/MessageLog.h"
#include "tests/queryeditor/PortalRobo.h"
#include "tests/queryeditor/StandInPreview.h"
#include "tests/support/MessageScript.h"
#include "tests/support/ProgramaTeste.h"
#include "tests/support/TestUtil.h"
#include "ui/nLabel_U.h"

namespace {

// Turns Qt text into UTF-8 std::string so that EXPECT_EQ compares it by content with plain
// literals and prints it legibly when a check fails.
std::string S(const QString& T) {
    return T.toStdString();
}

// The portal client standing in for the sending subsystem.
struct TPortal {
    // These are static because the hooks are global and a test reads them after its dialog has
    // closed. Instalar empties them, so each fixture test starts from no sends and no requests.
    static inline QList<npqEnvioPortal::TDocumento> Enviados;
    static inline QStringList Pedidos;
    static inline bool Falhar = false;
    static inline Integer Versao = 1;
    static void Instalar() {
        Enviados.clear();
        Pedidos.clear();
        Falhar = false;
        Versao = 1;
        // The lambda reads Versao at call time, so a test may change it after SetUp. The new value
        // counts for dialogs configured afterwards.
        npqEnvioPortal::PegarVersao.Definir([] { return Versao; });
        npqEnvioPortal::PegarTiposDocumento.Definir([](QStringList& L, bool Cache, bool Colab) {
            // The request is logged before the simulated failure, so a refused request appears in
            // Pedidos too.
            Pedidos << QStringLiteral("cache=%1 colab=%2").arg(Cache).arg(Colab);
            if (Falhar) {
                throw Exception(QStringLiteral("Portal fora do ar"));
            }
            // Entries are name=value pairs: the combo lists the name and GetTipo answers the
            // value, so "Guia" on screen is "2" in the document sent.
            L << QStringLiteral("Nota=1") << QStringLiteral("Guia=2");
        });
        npqEnvioPortal::EnviarDocumento.Definir([](const npqEnvioPortal::TDocumento& D) { Enviados << D; });
    }
    static void Remover() {
        // Clears the three hooks that Instalar defines and no others. A test that defines
        // RoboAtivo or NomeGrupoImposto has to clear them itself.
        npqEnvioPortal::PegarVersao.Limpar();
        npqEnvioPortal::PegarTiposDocumento.Limpar();
        npqEnvioPortal::EnviarDocumento.Limpar();
    }
};

// The companies: the separator's values and the lookup of their registration numbers.
class TdmEmp : public TnDM {
    TARNEX_CLASS(TdmEmp, TnDM)
public:
    explicit TdmEmp(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        // The module owns the table, so deleting the module in TearDown frees the table with it.
        auto* T = new TkbmMemTable(this);
        T->SetName(QStringLiteral("nClientDataSet"));
        T->FieldDefs()->Add(QStringLiteral("CodigoEmpresa"), ftInteger, 0);
        T->FieldDefs()->Add(QStringLiteral("INSCRFEDERAL"), ftString, 20);
        T->Open();
        // Codes 1 and 2 match the numbers in the "Empresa = 1" and "Empresa = 2" captions. A
        // portal send to both is therefore expected to carry "111" and "222".
        T->AppendRecord({1, QStringLiteral("111")});
        T->AppendRecord({2, QStringLiteral("222")});
    }
};
TARNEX_IMPLEMENT_CLASS(TdmEmp) {}

// The key dictionary and the companies' module.
void RegistrarChaves() {
    // SetUp calls this for every test, but the initialiser of a function-local static runs once
    // per process, so the classes and dictionary keys are registered a single time.
    static const bool Feito = [] {
        RegisterClasses({TdmEmp::StaticClass()});
        testutil::RegistrarChavesDicionario();
        return true;
    }();
    (void)Feito;
}

// Collects the captions of the page's field frames in control order and skips other controls, such
// as memos and buttons. Tests can thus compare a page's whole field layout as one joined string.
QStringList Legendas(TTabSheet* Page) {
    QStringList L;
    for (Integer I = 0; I < Page->ControlCount(); ++I) {
        if (auto* F = dynamic_cast<TnFraControle*>(Page->Controls(I))) {
            L << F->nLabel->Caption();
        }
    }
    return L;
}

// Holds the report, its parameters and the dialog under test. Tests take one of two paths:
// Configure prepares a dialog without showing it, for calling its methods directly, while Run
// shows it modally and drives it from a callback up to OK. Both keep the dialog in Dlg, which
// TearDown destroys before the portal hooks and the company module go away.
class ExportDelivery : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nData::Inicializar();
        nFrames::Inicializar();
        // The module is chosen before any dialog exists, because it decides which portal pages a
        // dialog offers. Ordinal 1 leaves the collaboration pages hidden; a test that wants them
        // switches to 2 before creating its dialog.
        Modulo(1);
        RegistrarChaves();
        TPortal::Instalar();
        // Exported files land in the fixture's own temporary folder, so tests can list them and
        // they vanish with the fixture.
        Rec.Temp = Out.path();
        // A report split by company.
        TnpqParamDef Def;
        // One separating parameter, the company. Its alias, dictionary key and consulted module
        // tie the captions, the key column of the destination table and the TdmEmp lookup
        // together.
        Def.Alias = "pEmpresa";
        Def.Caption = "Empresa";
        Def.Dicionario = "CodigoEmpresa";
        Def.ParType = npqptUser;
        Def.CtrlType = ntcLink;
        Def.Consult = "dmEmp";
        Def.ConsultFields = "CodigoEmpresa";
        Def.TipoSeparar = npqtsNormal;
        Params.AddParam(Def);
        Params.SetSeparadoresUsar(true);
        // A fatal failure here makes gtest skip the test body, so no test runs against a report
        // whose separators were not built.
        ASSERT_TRUE(Params.MontarSeparadores());
        // Three pages in two runs: pages one and two belong to company 1 and page three to company
        // 2. Separated output is therefore two files and two destination rows, not three.
        Rec.Captions = {"Empresa = 1", "Empresa = 1", "Empresa = 2"};
        // Parallel to Captions, one entry per page. Pages of the same run carry the same attribute
        // here, so it does not matter which of them supplies the row's value.
        Rec.PageAttributes = {"{\"E\":1}", "{\"E\":1}", "{\"E\":2}"};
    }
    void TearDown() override {
        // The dialog goes first because it points at Rec and Params and may still use the modules
        // deleted below.
        Dlg.reset();
        TPortal::Remover();
        for (TnDM* DM : TnDM::ModulosVivos()) {
            if (dynamic_cast<TdmEmp*>(DM) != nullptr) {
                delete DM;
            }
        }
        // Puts back the program path that Modulo replaced, so the simulated module does not carry
        // over into the next test.
        nUtil::DefinirArquivoPrograma(Anterior);
        TScriptedFixture::TearDown();
    }
    // A new dialog set up in report mode as ShowExportDialog2 does, not shown.
    TfrmnpqExport& Configure(TnrwTipoEnvio Kind, bool WithParams = true) {
        // The new form is created before reset deletes the previous one. A reference returned by
        // an earlier Configure or held from Dlg is dead afterwards, so a test that configures
        // twice must go on with the second reference.
        Dlg.reset(rtl::CreateForm<TfrmnpqExport>(nullptr));
        // Null parameters stand for a report without separators or keys; the tests use this to
        // reach the plain portal page.
        Dlg->PowerParam = WithParams ? &Params : nullptr;
        Dlg->Preview = &Rec;
        Dlg->TipoEnvio = Kind;
        Dlg->Configurar2();
        Dlg->SetarTipoEnvio(Kind);
        return *Dlg;
    }
    // Shows the dialog on the kind; Steps runs inside it and should close it.
    bool Run(TnrwTipoEnvio Kind, const std::function<void(TfrmnpqExport&, TLiveWindow&)>& Steps,
             bool WithParams = true) {
        // The expectation is queued before the show, since ShowExportDialog2 does not return until
        // the modal dialog closes. Capturing Steps by reference is sound for the same reason: Run
        // is still on the stack while the callback runs.
        Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Steps(testutil::FormOf<TfrmnpqExport>(W), Live);
        });
        Dlg.reset(rtl::CreateForm<TfrmnpqExport>(nullptr));
        // The result is the dialog's own answer, not proof of delivery: a portal send refused for
        // lack of a recipient still gives true. The form stays alive in Dlg afterwards.
        return Dlg->ShowExportDialog2(nullptr, &Rec, WithParams ? &Params : nullptr, Kind);
    }
    static void Choose(TfrmnpqExport& F, TnrwExportType T) { F.SetTipoArquivo(T, true); }
    // The running module.
    void Modulo(int Ordinal) {
        testutil::DefinirModuloPrograma(Out.path(), Ordinal);
        // ASSERT_EQ leaves this helper only. A test that calls it goes on with the failure
        // recorded; when SetUp calls it, gtest still skips the test body.
        ASSERT_EQ(static_cast<int>(nUtilModulo::PegarModuloAtual()), Ordinal);
    }
    // Captured while the fixture is being constructed, before SetUp changes the path, so it holds
    // the value TearDown must restore.
    QString Anterior = nUtil::ArquivoPrograma();

    testutil::TStandInPreview Rec;
    TnpqPowerParam Params;
    // Declared after Rec and Params. Members are destroyed in reverse order, so the dialog never
    // outlives the objects it points at.
    std::unique_ptr<TfrmnpqExport> Dlg;
    QTemporaryDir Out;
};

// Needs no fixture, because DicionarioSep is static and works from the two ordinals alone.
TEST(ExportDeliveryKeys, KeyListByProductAndModule) {
    const struct {
        Integer Produto, Modulo;
        const char* Lista;
    } Casos[] = {{2, 7, "CodigoPessoaFin"},
                 {2, 0, "CodigoPessoaFin"},
                 {0, 7, "CodigoCliente"},
                 {1, 76, "CodigoCliente"},
                 {0, 77, "CodigoCliente"},
                 {0, 2, "CodigoEmpresa;CodigoEstab"},
                 {0, 78, "CodigoEmpresa;CodigoEstab"},
                 {255, 255, "CodigoEmpresa;CodigoEstab"}};
    for (const auto& C : Casos) {
        EXPECT_EQ(S(TfrmnpqExport::DicionarioSep(C.Produto, C.Modulo)), C.Lista)
            << C.Produto << "/" << C.Modulo;
    }
}

TEST_F(ExportDelivery, WithoutThePortalClientBothPortalPairsStayHidden) {
    // SetUp has already installed the client, so it is removed before Configure builds the pages.
    TPortal::Remover();
    TfrmnpqExport& F = Configure(nrwteEmail);
    for (TTabSheet* P : {F.TabSheetPapira, F.TabSheetPapiraSep, F.TabSheetNexalo, F.TabSheetNexaloSep}) {
        EXPECT_FALSE(P->TabVisible()) << S(P->Name());
        EXPECT_TRUE(Legendas(P).isEmpty());
    }
    // With the box cleared, the plain twins take over. The e-mail page must then appear while the
    // portal page stays hidden, so unticking cannot bring back a page that has no client behind
    // it.
    F.nCheckBoxSeperar->SetChecked(false);
    F.nCheckBoxSeperarClick(F.nCheckBoxSeperar);
    EXPECT_FALSE(F.TabSheetPapira->TabVisible());
    EXPECT_TRUE(F.TabSheetEmail->TabVisible());
}

TEST_F(ExportDelivery, DocumentPortalFieldsByGenerationAlignedToTheWidestLabel) {
    TfrmnpqExport& F = Configure(nrwtePapira);
    // The plain page asks for the company and branch keys, because the user names one recipient
    // there. The separated twin omits them, since its recipients come from the destination table.
    EXPECT_EQ(S(Legendas(F.TabSheetPapira).join(u'|')),
              "Tipo|Expira em|Assunto|Descrição|Codigoempresa|Codigoestab");
    EXPECT_EQ(S(Legendas(F.TabSheetPapiraSep).join(u'|')), "Tipo|Expira em|Assunto|Descrição");
    // Every control starts at the same column.
    QList<Integer> Lefts;
    // FraList holds the frames of more than one page, so the parent check keeps only the six of
    // this page.
    for (TnFraControle* Fra : F.FraList()) {
        if (Fra->Parent() == F.TabSheetPapira) {
            Lefts << Fra->GetControl()->Left();
        }
    }
    ASSERT_EQ(Lefts.size(), 6);
    // Counting how often the first position occurs and getting all six proves that every control
    // shares one left edge.
    EXPECT_EQ(Lefts.count(Lefts.first()), 6);
    for (TnFraControle* Fra : F.FraList()) {
        EXPECT_TRUE(Fra->Field()->Required()) << S(Fra->nLabel->Caption());
    }
    // Not module Doz: the collaboration pages are never shown.
    EXPECT_FALSE(F.TabSheetNexalo->TabVisible() || F.TabSheetNexaloSep->TabVisible());
    EXPECT_TRUE(Legendas(F.TabSheetNexalo).isEmpty());

    // The generation has to change before the second Configure, since the fields belong to the
    // dialog built there. Generation 2 drops "Expira em", and the expiry getter then answers 0.
    TPortal::Versao = 2;
    TfrmnpqExport& G = Configure(nrwtePapira);
    EXPECT_EQ(S(Legendas(G.TabSheetPapira).join(u'|')), "Tipo|Assunto|Descrição|Codigoempresa|Codigoestab");
    EXPECT_EQ(G.GetPapiraData(), 0);
}

TEST_F(ExportDelivery, SeparateBoxSwapsTheTwinsAndPlacesTheDestinationButton) {
    TfrmnpqExport& F = Configure(nrwteEmail);
    // The fixture's report has separators in use, so the box starts ticked and enabled without any
    // click.
    ASSERT_TRUE(F.nCheckBoxSeperar->Checked() && F.nCheckBoxSeperar->Enabled());
    // There is a single text memo, which moves between the two e-mail pages. Text typed on one
    // twin is therefore still there after the box is toggled.
    EXPECT_EQ(F.MemoTextoEmail->Parent(), F.TabSheetEmailSep);
    EXPECT_TRUE(F.TabSheetEmailSep->TabVisible() && F.TabSheetPapiraSep->TabVisible());
    EXPECT_FALSE(F.TabSheetEmail->TabVisible() || F.TabSheetPapira->TabVisible());
    // Below the last control, 5 pixels apart, centred, as wide as its caption plus 10.
    TButton* B = F.BtnDestinoPapira;
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(S(B->Caption()), "Configurar destinos");
    // The button is the last control on the page, so the one at ControlCount() - 2 is the field it
    // must sit below.
    const TControl* Above = F.TabSheetPapiraSep->Controls(F.TabSheetPapiraSep->ControlCount() - 2);
    EXPECT_EQ(B->Top(), Above->Top() + Above->Height() + 5);
    // The centre is compared doubled to stay in whole numbers, and a difference of 1 allows for
    // the halved remainder. With 400 usable pixels and a button 121 wide, Left is 139 and 2 * 139
    // + 121 = 399. The 8 is what the page control's width loses to its borders.
    EXPECT_LE(std::abs(B->Left() * 2 + B->Width() - (F.PageControlTipo->Width() - 8)), 1);
    EXPECT_EQ(F.BtnDestinoEmail->Parent(), F.TabSheetEmailSep);
    EXPECT_EQ(F.BtnDestinoNexalo, nullptr);

    // Page 0 serves files with or without separation. Each other kind owns two neighbouring pages,
    // the plain one and then the separated one, so ticking the box adds 1: e-mail 1 or 2, document
    // portal 3 or 4, collaboration 5 or 6.
    const struct {
        TnrwTipoEnvio Kind;
        bool Sep;
        Integer Page;
    } Casos[] = {{nrwteArquivo, false, 0}, {nrwteArquivo, true, 0}, {nrwteEmail, false, 1},
                 {nrwteEmail, true, 2},    {nrwtePapira, false, 3}, {nrwtePapira, true, 4},
                 {nrwteNexalo, false, 5},  {nrwteNexalo, true, 6}};
    for (const auto& C : Casos) {
        F.nCheckBoxSeperar->SetChecked(C.Sep);
        F.SetarTipoEnvio(C.Kind);
        EXPECT_EQ(F.PageControlTipo->ActivePage(), F.PageControlTipo->Pages(C.Page)) << C.Kind << C.Sep;
        EXPECT_EQ(F.TipoEnvio, C.Kind);
        // Changing the recipient makes sense only where the page names a single one, that is on
        // the two plain portal pages.
        EXPECT_EQ(F.BtnTrocarDestinatario->Visible(), C.Page == 3 || C.Page == 5);
    }
    F.nCheckBoxSeperar->SetChecked(false);
    F.nCheckBoxSeperarClick(F.nCheckBoxSeperar);
    EXPECT_EQ(F.MemoTextoEmail->Parent(), F.TabSheetEmail);
}

TEST_F(ExportDelivery, TypesFromThePortalTheirFailureAndTheFixedType) {
    testutil::TMessageLog Messages;
    TfrmnpqExport& F = Configure(nrwtePapira, false);
    TnFraControle* Tipo = TfrmnpqExport::Campo(F.TabSheetPapira, "Tipo");
    auto* Combo = dynamic_cast<TnFraCtrlNDComboBox*>(Tipo);
    ASSERT_NE(Combo, nullptr);
    // Only the names of the portal's pairs are listed; the values "1" and "2" come out through
    // GetTipo.
    EXPECT_EQ(S(Combo->Itens().join(u'|')), "Nota|Guia");
    // The first load accepts cached types and asks for the document portal, not the collaboration
    // one.
    EXPECT_EQ(S(TPortal::Pedidos.first()), "cache=1 colab=0");
    // Loaded once; the frame's button reloads, forced.
    const qsizetype Pedidos = TPortal::Pedidos.size();
    F.SetarTipoEnvio(nrwtePapira);
    EXPECT_EQ(TPortal::Pedidos.size(), Pedidos);
    F.AtualizarTipoClick(nullptr);
    EXPECT_EQ(S(TPortal::Pedidos.last()), "cache=0 colab=0");

    // A known name selects its entry and locks the field, giving the value "2" from "Guia=2". An
    // unknown one such as "Outro" unlocks it again, so the user can still choose.
    F.SetTipo("Guia");
    EXPECT_EQ(S(F.GetTipo()), "2");
    EXPECT_FALSE(Tipo->Enabled());
    F.SetTipo("Outro");
    EXPECT_TRUE(Tipo->Enabled());
    // Underscores and dots become spaces in the subject, and passing false locks it. The lock is
    // checked on the separated page to show that the setter reaches both twins.
    F.SetAssunto("Vendas_por.mes", false);
    EXPECT_EQ(S(F.GetAssunto()), "Vendas por mes");
    EXPECT_FALSE(TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Assunto")->Enabled());

    // The portal's error is shown as a message rather than thrown out of the click, and the old
    // types do not linger in the list.
    TPortal::Falhar = true;
    F.AtualizarTipoClick(nullptr);
    EXPECT_EQ(Messages.Take(), QStringList{"E:Portal fora do ar"});
    EXPECT_TRUE(Combo->Itens().isEmpty());

    // The set-up's subject and description.
    TPortal::Falhar = false;
    TfrmnpqExport& G = Configure(nrwtePapira, false);
    EXPECT_EQ(S(G.GetAssunto()), "Vendas por mes");
    // Line ends are unified before comparing. Unlike the subject, the description keeps the
    // report's name as it is, underscore and dot included.
    EXPECT_EQ(S(G.GetDescricao().replace("\r\n", "\n")), "Relatório\nVendas_por.mes");
}

TEST_F(ExportDelivery, ReportParametersLockOrFreeTheFieldsAndTheRecipientChange) {
    TfrmnpqExport& F = Configure(nrwtePapira);
    TnFraControle* Empresa = TfrmnpqExport::Campo(F.TabSheetPapira, "CodigoEmpresa");
    ASSERT_NE(Empresa, nullptr);
    // Only a single value identifies a recipient, so "1" fills and locks the company. A range such
    // as "1..3", even with spaces around it, or a list such as "1;2" leaves the field empty and
    // free for the user.
    const struct {
        const char* Valor;
        bool Enabled;
        const char* Texto;
    } Casos[] = {{"1", false, "1"}, {" 1..3 ", true, ""}, {"1;2", true, ""}};
    for (const auto& C : Casos) {
        Params.Params(0)->SetValue(QString::fromUtf8(C.Valor));
        // A value and state that none of the cases expects, so each one must really write the
        // text, and "1" must really lock the field.
        Empresa->SetText("9");
        Empresa->SetEnabled(true);
        F.AplicarParametros();
        EXPECT_EQ(Empresa->Enabled(), C.Enabled) << C.Valor;
        EXPECT_EQ(S(Empresa->Text()), C.Texto) << C.Valor;
    }
    EXPECT_TRUE(TfrmnpqExport::Campo(F.TabSheetPapira, "Assunto")->Enabled());

    // The loop ended on the list, which leaves the field free. Going back to a single value locks
    // it, so that the question below has something to unlock.
    Params.Params(0)->SetValue("1");
    F.AplicarParametros();
    const QString Pergunta =
        "Deseja realmente enviar para um destinatário diferente do selecionado no Documento/Relatório?";
    // The answer is queued before the click because the question is modal. Answering no leaves the
    // lock in place.
    testutil::ExpectMessage(Script, Pergunta, "button1");  // "Não"
    F.BtnTrocarDestinatarioClick(nullptr);
    EXPECT_FALSE(Empresa->Enabled());
    testutil::ExpectMessage(Script, Pergunta, "button0");  // "Sim"
    F.BtnTrocarDestinatarioClick(nullptr);
    EXPECT_TRUE(Empresa->Enabled());
    // Answering yes frees every field in the list, not just the company.
    for (TnFraControle* Fra : F.FraList()) {
        EXPECT_TRUE(Fra->Enabled());
    }
}

TEST_F(ExportDelivery, DestinationTableOneRowPerSeparatorRunBuiltOncePerKind) {
    // Company 1 comes back after company 2, so there are three runs and three rows. The distinct
    // attributes tell the two rows of company 1 apart.
    Rec.Captions = {"Empresa = 1", "Empresa = 2", "Empresa = 1"};
    Rec.PageAttributes = {"{\"E\":1}", "{\"E\":2}", "{\"E\":3}"};
    TfrmnpqExport& F = Configure(nrwtePapira);
    TnDMClientDataSet* DM = F.DMDestino(nrwtePapira);
    ASSERT_NE(DM, nullptr);
    TDataSet* D = DM->nClientDataSet;
    QStringList Cols;
    for (Integer I = 0; I < D->Fields()->Count(); ++I) {
        Cols << D->Fields()->Fields(I)->FieldName();
    }
    EXPECT_EQ(S(Cols.join(u'|')), "NomeDescricao|CodigoEmpresa|CodigoEstab|Atributos");
    QStringList Rows;
    for (D->First(); !D->Eof(); D->Next()) {
        Rows << D->FieldByName("NomeDescricao")->AsString() + u',' +
                    D->FieldByName("CodigoEmpresa")->AsString() + u',' +
                    D->FieldByName("CodigoEstab")->AsString() + u',' +
                    D->FieldByName("Atributos")->AsString();
    }
    // Only consecutive repeats collapse; the table is ordered by the caption.
    EXPECT_EQ(S(Rows.join(u'|')),
              "Empresa = 1,1,1,{\"E\":1}|Empresa = 1,1,1,{\"E\":3}|Empresa = 2,2,1,{\"E\":2}");
    // Attributes are joined in table order, not page order: the third page's {"E":3} comes before
    // the second page's {"E":2}, because both rows of company 1 sort first.
    EXPECT_EQ(S(F.GetAtributos()), "{\"E\":1}{__Separador__}{\"E\":3}{__Separador__}{\"E\":2}");
    // Leaving the kind and returning must give the same module; a rebuilt table would lose the
    // destinations the user had edited.
    F.SetarTipoEnvio(nrwteEmail);
    F.SetarTipoEnvio(nrwtePapira);
    EXPECT_EQ(F.DMDestino(nrwtePapira), DM);
    // The e-mail kind without contact consultation gets an address column.
    TnDMClientDataSet* Mail = F.DMDestino(nrwteEmail);
    ASSERT_NE(Mail, nullptr);
    EXPECT_NE(Mail->nClientDataSet->FindField("Email"), nullptr);
    EXPECT_EQ(Mail->nClientDataSet->RecordCount(), 3);
}

TEST_F(ExportDelivery, TheCompanyColumnIsTheFirstKeyOnBothLayouts) {
    // Third from the end would be "NomeDescricao" with a single key or the collaboration layout.
    const struct {
        std::vector<const char*> Cols;
        const char* Chave;
    } Casos[] = {
        {{"NomeDescricao", "CodigoPessoaFin", "Atributos"}, "CodigoPessoaFin"},
        {{"NomeDescricao", "CodigoEmpresa", "CodigoEstab", "CODIGOFUNCCONTR", "Atributos"}, "CodigoEmpresa"},
        {{"NomeDescricao", "CodigoEmpresa", "CodigoEstab", "Atributos"}, "CodigoEmpresa"}};
    // In all three layouts the wanted key is the column right after "NomeDescricao", however many
    // columns follow. The tables stay empty, as only the column order matters.
    for (const auto& C : Casos) {
        TnDMClientDataSet DM;
        for (const char* Col : C.Cols) {
            DM.nClientDataSet->FieldDefs()->Add(QLatin1String(Col), ftString, 20);
        }
        DM.nClientDataSet->CreateDataSet();
        EXPECT_EQ(S(TfrmnpqExport::ColunaChaveDestino(&DM)), C.Chave);
    }
}

TEST_F(ExportDelivery, MailNotSeparatedOneRunWithTheNoteForTheWholeReport) {
    // In place before the dialog is shown, so the send started by OK is recorded instead of
    // reaching a real mail program.
    testutil::TMailStandIn Mail;
    testutil::TMessageLog Messages;
    ASSERT_TRUE(Run(nrwteEmail, [](TfrmnpqExport& F, TLiveWindow& L) {
        F.nCheckBoxSeperar->SetChecked(false);
        F.nCheckBoxSeperarClick(nullptr);
        // The index is set and the change handler called directly; FileType must follow from the
        // handler before OK exports.
        F.cmbType->SetItemIndex(0);
        F.cmbTypeChange(nullptr);
        ASSERT_EQ(F.FileType, npqExportN);
        // The doubled semicolon leaves an empty entry, which must not turn into a recipient: two
        // addresses are expected, not three.
        F.EditEmail->SetText("a@x.com;;b@y.com");
        F.MemoTextoEmail->Lines()->SetText("Segue");
        ASSERT_EQ(F.PageControlTipo->ActivePage(), F.TabSheetEmail);
        L.Click("cmdOK");
        EXPECT_EQ(F.ModalResult(), mrOk);
    }));
    const QList<QStringList> Runs = Mail.Runs();
    ASSERT_EQ(Runs.size(), 1);
    const QStringList& A = Runs[0];
    // Guards the lookups below: three options with a value each plus two addresses make eight
    // arguments.
    ASSERT_GE(A.size(), 8);
    // The subject replaces the dot in "Vendas_por.mes" with an underscore, whereas the attached
    // file's name further down keeps it.
    EXPECT_EQ(S(A[A.indexOf("--subject") + 1]), "Vendas_por_mes");
    EXPECT_EQ(
        S(A[A.indexOf("--body") + 1]),
        "Segue\r\n\r\nUtilize o Lorvik para visualizar e/ou imprimir.\r\n\r\nSe você não tiver o Lorvik, "
        "clique no link para fazer o download e maiores instruções sobre o visualizador. ");
    EXPECT_TRUE(A[A.indexOf("--attach") + 1].startsWith(Out.path() + "/Vendas_por.mes"));
    // The recipients close the argument list, and both share the one run because the report was
    // not separated.
    EXPECT_EQ(S(A.mid(A.size() - 2).join(u'|')), "a@x.com|b@y.com");
    EXPECT_EQ(Messages.Take(), QStringList());
}

TEST_F(ExportDelivery, SeparatedMailOneRunPerFileToItsRowsAddress) {
    testutil::TMailStandIn Mail;
    ASSERT_TRUE(Run(nrwteEmail, [](TfrmnpqExport& F, TLiveWindow& L) {
        ASSERT_TRUE(F.nCheckBoxSeperar->Checked());
        Choose(F, nrwexPDF);
        TDataSet* D = F.DMDestino(nrwteEmail)->nClientDataSet;
        // Each row needs its own Edit and Post. The loop can move on safely because the table is
        // ordered by the caption and only the address changes.
        for (D->First(); !D->Eof(); D->Next()) {
            D->Edit();
            D->FieldByName("Email")->SetAsString(D->FieldByName("NomeDescricao")->AsString().right(1) +
                                                 "@x.com");
            D->Post();
        }
        L.Click("cmdOK");
    }));
    const QList<QStringList> Runs = Mail.Runs();
    // Three pages but two companies, hence two files and two runs, in the order of the rows.
    ASSERT_EQ(Runs.size(), 2);
    for (int I = 0; I < 2; ++I) {
        const QStringList& A = Runs[I];
        EXPECT_EQ(S(A.last()), QStringLiteral("%1@x.com").arg(I + 1).toStdString());
        EXPECT_TRUE(A[A.indexOf("--attach") + 1].endsWith(QStringLiteral("Empresa = %1.pdf").arg(I + 1)));
    }
}

// The separated document portal's fields filled, then OK.
void Publicar(TfrmnpqExport& F, TLiveWindow& L) {
    // Campo finds a frame by its caption here; other tests pass the key's field name, such as
    // "CodigoEmpresa". These four are all the fields of the separated page, and each is required
    // before OK goes through.
    TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Assunto")->SetText("Vendas");
    TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Descrição")->SetText("Desc");
    TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Expira em")->SetText("31/12/2030");
    TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Tipo")->SetText("Nota");
    L.Click("cmdOK");
}

TEST_F(ExportDelivery, SeparatedPortalSendMatchesJpegPagesToRowsAndDropsDeletedRows) {
    ASSERT_TRUE(Run(nrwtePapira, [&](TfrmnpqExport& F, TLiveWindow& L) {
        // JPEG writes one image per page, so a company with two pages has two files that must stay
        // together in one entry.
        Choose(F, nrwexJpeg);
        Publicar(F, L);
    }));
    ASSERT_EQ(TPortal::Enviados.size(), 1);
    const npqEnvioPortal::TDocumento& D = TPortal::Enviados[0];
    // Destinations are the registration numbers looked up in TdmEmp, not the company codes shown
    // in the table.
    EXPECT_EQ(S(D.Destinos), "111{__Separador__}222");
    // Two levels of separator: the long mark divides destinations, and a semicolon divides the
    // files of one destination. Company 1 therefore holds two images, the second numbered _002.
    const QStringList Entradas = D.Arquivos.split("{__Separador__}");
    ASSERT_EQ(Entradas.size(), 2);
    EXPECT_EQ(Entradas[0].split(u';').size(), 2);
    EXPECT_TRUE(Entradas[0].endsWith("Empresa = 1_002.jpg"));
    EXPECT_EQ(S(D.Atributos), "{\"E\":1}{__Separador__}{\"E\":2}");
    EXPECT_EQ(S(D.Assunto + u'|' + D.Descricao + u'|' + D.Tipo), "Vendas|Desc|1");
    EXPECT_GT(D.Expiracao, 0);
    EXPECT_FALSE(D.Colaboracao);

    // A row deleted in the table: its file entry is not sent.
    TPortal::Enviados.clear();
    ASSERT_TRUE(Run(nrwtePapira, [&](TfrmnpqExport& F, TLiveWindow& L) {
        Choose(F, nrwexPDF);
        TDataSet* T = F.DMDestino(nrwtePapira)->nClientDataSet;
        // The row is deleted before OK. Destinations and files must then lose the same entry, or
        // company 2 would receive the file of company 1.
        ASSERT_TRUE(T->Locate("NomeDescricao", "Empresa = 1", TLocateOptions()));
        T->Delete();
        Publicar(F, L);
    }));
    ASSERT_EQ(TPortal::Enviados.size(), 1);
    EXPECT_EQ(S(TPortal::Enviados[0].Destinos), "222");
    EXPECT_TRUE(TPortal::Enviados[0].Arquivos.endsWith("Empresa = 2.pdf"));
}

TEST_F(ExportDelivery, PortalOkChecksRequiredFieldsAndRefusesASendWithoutRecipient) {
    testutil::TMessageLog Messages;
    // The send is refused; the dialog's answer is the export's.
    ASSERT_TRUE(Run(
        nrwtePapira,
        [](TfrmnpqExport& F, TLiveWindow& L) {
            Choose(F, nrwexPDF);
            // Fills every field but the subject with text that satisfies the required check. The
            // company and branch are then set to plausible codes.
            for (const char* C : {"Tipo", "Descrição", "Expira em", "CodigoEmpresa", "CodigoEstab"}) {
                TfrmnpqExport::Campo(F.TabSheetPapira, QString::fromUtf8(C))
                    ->SetText(QString::fromUtf8(C) == u"Expira em" ? "31/12/2030" : "Nota");
            }
            TfrmnpqExport::Campo(F.TabSheetPapira, "CodigoEmpresa")->SetText("1");
            TfrmnpqExport::Campo(F.TabSheetPapira, "CodigoEstab")->SetText("1");
            TfrmnpqExport::Campo(F.TabSheetPapira, "Assunto")->SetText("");
            L.Click("cmdOK");
            // An empty required field cancels the OK and keeps the dialog open, which is why the
            // same callback can fill the subject and click again.
            EXPECT_EQ(F.ModalResult(), mrNone);
            TfrmnpqExport::Campo(F.TabSheetPapira, "Assunto")->SetText("Vendas");
            L.Click("cmdOK");
        },
        false));
    const QStringList M = Messages.Take();
    ASSERT_EQ(M.size(), 2);
    EXPECT_TRUE(M[0].endsWith("\nValor do campo Assunto não pode ser Nulo!")) << S(M[0]);
    // The second OK passes the field check and fails later, at the send: without parameters the
    // codes typed in the fields do not lead to a recipient.
    EXPECT_EQ(S(M[1]), "E:Erro: Não foi possível identificar o destinatário da publicação.");
    EXPECT_TRUE(TPortal::Enviados.isEmpty());
    // The export stays in the preview's temporary folder.
    EXPECT_EQ(QDir(Out.path()).entryList({"*.pdf"}, QDir::Files).size(), 1);
}

TEST_F(ExportDelivery, ContactChoiceWithoutTheContactModule) {
    TfrmnpqExport& F = Configure(nrwteEmail);
    try {
        F.ButtonEmailClick(nullptr);
        FAIL() << "no error";
    } catch (const Exception& E) {
        // The module named in the message depends on the product, so the expected text is chosen
        // from the one currently running.
        const QString Modulo = nUtil::PegarProduto() == TnProduto(0) ? "Dud" : "Dav";
        EXPECT_TRUE(E.Message().startsWith("Você não possui o módulo \"" + Modulo + "\".\r\n\r\n"))
            << S(E.Message());
    }
}

}  // namespace

namespace {

TEST_F(ExportDelivery, RobotFilterKeyIsTheFileNameFromTheFirstSeparatorCaption) {
    TfrmnpqExport& F = Configure(nrwtePapira);
    // The name is cut where the separator's caption starts: "RelEmpresa = 2.pdf" loses "Rel" and
    // the extension.
    EXPECT_EQ(S(F.BuscarFiltroZuvi(Out.path() + "/RelEmpresa = 2.pdf")), "Empresa = 2");
    // With no separator caption in the name, the whole base name is kept and only the last
    // extension is dropped, giving "Rel.x".
    EXPECT_EQ(S(F.BuscarFiltroZuvi(Out.path() + "/Rel.x.pdf")), "Rel.x");
    TfrmnpqExport& G = Configure(nrwtePapira, false);
    EXPECT_EQ(S(G.BuscarFiltroZuvi(Out.path() + "/RelEmpresa = 2.pdf")), "");
}

}  // namespace

namespace {

TEST_F(ExportDelivery, RobotCodesComeFromTheTableOnlyForTheEntrysOwnRow) {
    TfrmnpqExport& F = Configure(nrwtePapira);
    TDataSet* D = F.DMDestino(nrwtePapira)->nClientDataSet;
    // Puts the table on company 2. The calls below read whichever row is current, so this position
    // decides the first result.
    ASSERT_TRUE(D->Locate("NomeDescricao", "Empresa = 2", TLocateOptions()));
    // Found: the current row is the entry's own.
    F.CarregarDadosZuvi("a.pdf", "{\"InscrFederal\":\"12.345/6\"}", "7;8", true);
    // Not found: the current row belongs to another entry; only the destinations count.
    F.CarregarDadosZuvi("b.pdf", "{}", "7;8", false);
    F.CarregarDadosZuvi("c.pdf", "{}", "7", false);
    ASSERT_EQ(F.ZuviDocumento().size(), 3);
    const auto Codigos = [&](int I) {
        const TnZuviRelatorios& R = F.ZuviDocumento()[I];
        return S(R.CodigoEmpresa + u'|' + R.CodigoEstab + u'|' + R.InscrFederal + u'|' +
                 (R.TemConfiguracao ? "c" : "-"));
    };
    // The codes 2 and 1 come from the row and the destinations "7;8" are ignored. The registration
    // number keeps its digits only: "12.345/6" becomes "123456".
    EXPECT_EQ(Codigos(0), "2|1|123456|-");
    // Without a row of its own, the entry takes both codes from the destinations, "7;8" giving
    // company 7 and branch 8. A lone "7" is not such a pair and leaves both empty.
    EXPECT_EQ(Codigos(1), "7|8||-");
    EXPECT_EQ(Codigos(2), "|||-");
}

}  // namespace

namespace {

TEST_F(ExportDelivery, ModuleDozShowsTheCollaborationPagesWithTheirWarningAndType) {
    Modulo(2);
    // Built by hand instead of through Configure, because the initial types must be given before
    // Configurar2 runs.
    Dlg.reset(rtl::CreateForm<TfrmnpqExport>(nullptr));
    TfrmnpqExport& F = *Dlg;
    F.SetTipoInicial({QStringLiteral("Nota"), QStringLiteral("Guia")});
    F.PowerParam = &Params;
    F.Preview = &Rec;
    F.TipoEnvio = nrwteNexalo;
    F.Configurar2();
    F.nCheckBoxSeperar->SetChecked(false);
    F.nCheckBoxSeperarClick(nullptr);
    EXPECT_TRUE(F.TabSheetNexalo->TabVisible());
    EXPECT_EQ(F.PageControlTipo->ActivePage(), F.TabSheetNexalo);
    ASSERT_NE(F.LabelAvisoNexalo, nullptr);
    EXPECT_EQ(
        S(F.LabelAvisoNexalo->Caption()),
        "PARA PUBLICAÇÃO DOS DOCUMENTOS NO MÓDULO NEXALO, É NECESSÁRIO MARCAR AS OPÇÕES DE SEPARAR NO CHECK "
        "BOX: EMPRESA - FILIAL - CONTRATO DE EMPREGADO");
    EXPECT_EQ(F.LabelAvisoNexalo->Font()->Color(), clRed);
    // The first five captions are compared by name and the sixth only by the total count below.
    EXPECT_EQ(S(Legendas(F.TabSheetNexalo).mid(0, 5).join(u'|')),
              "Tipo|Assunto|Descrição|Codigoempresa|Codigoestab");
    EXPECT_EQ(Legendas(F.TabSheetNexalo).size(), 6);
    EXPECT_EQ(S(Legendas(F.TabSheetNexaloSep).join(u'|')), "Tipo|Assunto|Descrição");
    // The collaboration type is the second initial type, fetched for the collaboration portal.
    EXPECT_EQ(S(F.GetTipo()), "2");
    EXPECT_TRUE(TPortal::Pedidos.contains("cache=1 colab=1"));
}

}  // namespace

namespace {

// A separated publication that a robot configuration takes: no upload, one robot document per
// company file with the codes and attributes of its own destination row.
TEST_F(ExportDelivery, SeparatedRobotSendKeepsOneDocumentPerCompanyFile) {
    testutil::DefinirModuloPrograma(Out.path(), 1, QStringLiteral("Tarnex"));
    moduloteste::TBancoModulo Banco(false, testutil::TabelasRobo);
    Banco.AbrirNoEsquema();
    // Replaces the fixture's type list with one holding "Guias", whose value equals its name.
    // TearDown clears this hook along with the other portal ones.
    npqEnvioPortal::PegarTiposDocumento.Definir(
        [](QStringList& L, bool, bool) { L << QStringLiteral("Nota=1") << QStringLiteral("Guias=Guias"); });
    npqEnvioPortal::RoboAtivo.Definir([] { return true; });
    npqEnvioPortal::NomeGrupoImposto.Definir([](const QString&) { return QStringLiteral("Federais"); });
    const QString Darf = testutil::AtributoDarf;
    const QString Outra = QStringLiteral("{\"Action\":\"actOutra\",\"InscrFederal\":\"33.3\"}");
    // Company 1's two pages share one attribute and company 2 has another, so mixing up rows or
    // files would show in the summaries.
    Rec.PageAttributes = {Darf, Darf, Outra};
    ASSERT_TRUE(Run(nrwtePapira, [&](TfrmnpqExport& F, TLiveWindow& L) {
        EXPECT_TRUE(F.EnviarPapiraViaZuvi());
        EXPECT_EQ(S(TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Tipo")->Text()), "Guias");
        TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Descrição")->SetText("Desc");
        TfrmnpqExport::Campo(F.TabSheetPapiraSep, "Expira em")->SetText("31/12/2030");
        L.Click("cmdOK");
    }));
    EXPECT_TRUE(TPortal::Enviados.isEmpty());
    ASSERT_TRUE(Params.ParamExists("pZuviReportPapira"));
    // The robot's documents travel back as text in a report parameter and are parsed here, instead
    // of being caught by the portal client.
    const QList<TnZuviRelatorios> Docs =
        nZuviRelatorios_U::LerRelatorios(Params.Param("pZuviReportPapira")->AsString());
    ASSERT_EQ(Docs.size(), 2);
    // Puts the fields to compare on one line and drops the folder and report prefix from the file,
    // since the temporary path differs on each run.
    const auto Resumo = [](const TnZuviRelatorios& R) {
        return S(R.Arquivo.mid(R.Arquivo.lastIndexOf("Empresa")) + u'|' + R.Atributo + u'|' +
                 R.CategoriaPapira + u'|' + R.CodigoEmpresa + u'|' + R.InscrFederal + u'|' +
                 (R.TemConfiguracao ? "c" : "-"));
    };
    EXPECT_EQ(Resumo(Docs[0]), S("Empresa = 1.pdf|" + Darf + "|Guias|1|12345678000195|c"));
    // Company 2's attribute matches no configuration, so its category is empty and the flag is
    // "-". It still gets its own document, with "33.3" reduced to "333".
    EXPECT_EQ(Resumo(Docs[1]), S("Empresa = 2.pdf|" + Outra + "||2|333|-"));
    // TPortal::Remover does not touch these two hooks. Left defined, they would make later tests
    // behave as if the robot were active.
    npqEnvioPortal::RoboAtivo.Limpar();
    npqEnvioPortal::NomeGrupoImposto.Limpar();
    nUtil::ReiniciarProduto();
}

}  // namespace
