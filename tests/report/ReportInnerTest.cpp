// Inner reports: the Pascal library rel_etiquetas (tests/helpers/pascal) of an outer listing
// prints two pages, runs the listing a registered module publishes as "nrwReport" and prints one
// more page, on VENDAS (100 sales) in embedded Firebird and PostgreSQL.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Events.h"
#include "query/npqClass/npqParams.h"
#include "tests/report/ReportRunFixture.h"
#include "ui/nFraListaMensagem_U.h"

namespace {

using namespace runtest;

// A report module as report code names it: made by its class name, it publishes the report the
// test holds.
class TDMInternoTeste : public TComponent {
    TARNEX_CLASS(TDMInternoTeste, TComponent)
public:
    explicit TDMInternoTeste(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Static because the module is made by its class name during the run, where the test has no
    // instance to hand the report to. It does not own the report, so it has to be cleared before
    // the report it points to is freed.
    static inline TnrwReport* Relatorio = nullptr;
    TnrwReport* nrwReport() const { return Relatorio; }
    void SetnrwReport(TnrwReport* Value) { Relatorio = Value; }
};

TARNEX_IMPLEMENT_CLASS(TDMInternoTeste) {
    // Getter and setter both work on the static pointer, so whichever instance is made publishes
    // the same report.
    P.Component("nrwReport", &TDMInternoTeste::nrwReport, &TDMInternoTeste::SetnrwReport);
}

// What the inner report saw when its run began.
struct TVisto {
    // The starting values differ from what the tests expect, so a hook that was not reached cannot
    // pass for a correct run.
    bool DisplayParams = true;
    bool IgnorarInicio = false;
    QString ReportFor;
    TnFraListaMensagem* Mensagens = nullptr;
    std::vector<TnpqParamItem*> Separadores;
    double OuterGridX = 0;
    double PreviewGridX = 0;
    // Counts the hook calls; the other fields are overwritten by each call and so show the last
    // one.
    Integer Chamadas = 0;
};

class ReportInnerTest : public ReportRunFixture {
protected:
    // The query and the preview are declared before Inner, which points to both, so they also
    // outlive it in destruction order.
    TFDQuery InnerData;
    TnrwPreview InnerPreview;
    std::unique_ptr<TnrwReport> Inner = std::make_unique<TnrwReport>();
    TnFraListaMensagem Mensagens;
    TVisto Visto;
    Integer InnerAfterParams = 0;

    void SetUp() override {
        ReportRunFixture::SetUp();
        rtl::RegisterClass(TDMInternoTeste::StaticClass());
        // The expected page counts depend on the number of rows.
        Exec(QStringLiteral("delete from VENDAS where ID > 100"));
        InnerData.SetConnection(Base);
        Inner->SetDataModel(&Model);
        ASSERT_TRUE(Inner->LoadFromFile(Fixture(QStringLiteral("Listagem.nrw"))));
        Inner->SetDataQuery(&InnerData);
        // A preview other than the outer one, so that ExpectRestored can tell whether it was given
        // back.
        Inner->SetPreview(&InnerPreview);
        Inner->SetChaveQuebraPagina(QStringLiteral("interna @PAGENO"));
        // Differs from the 6 of the outer report, which lets the tests see the value reach the
        // outer report and its preview and then be undone.
        Inner->GridX = 8;
        Inner->OnAfterParams = [this](TObject*) { ++InnerAfterParams; };
        // The values have to be taken while the inner run is starting, because the borrowed
        // settings are put back by the time Execute returns.
        Inner->OnBeforeReport = [this](TObject*) {
            ++Visto.Chamadas;
            Visto.DisplayParams = Inner->DisplayParams();
            Visto.IgnorarInicio = Inner->IgnorarInicio;
            Visto.ReportFor = Inner->Params()->Values(QStringLiteral("ReportFor"));
            Visto.Mensagens = Inner->nFraListaMensagem();
            Visto.Separadores = Inner->Params()->SeparadoresLista();
            Visto.OuterGridX = R->GridX;
            Visto.PreviewGridX = Preview.Store().fGridX;
        };
        TDMInternoTeste::Relatorio = Inner.get();
    }
    void TearDown() override {
        // The static pointer is cleared first so that it does not dangle; then the report goes
        // before the query it uses.
        TDMInternoTeste::Relatorio = nullptr;
        Inner.reset();
        InnerData.Close();
        ReportRunFixture::TearDown();
    }

    void LoadOuter(const QString& Acao) {
        Load(QStringLiteral("Listagem.nrw"));
        // The action and the module's class name travel as one text, such as "interno
        // TDMInternoTeste".
        UseCode(QStringLiteral("rel_etiquetas"), Acao + QStringLiteral(" TDMInternoTeste"));
        R->SetChaveQuebraPagina(QStringLiteral("externa @PAGENO"));
        R->SetnFraListaMensagem(&Mensagens);
        R->ReportForConfigParams();
        R->ReportForParam()->SetValue(QStringLiteral("2"));
        // A split value of the outer run; the inner report has a separator of its own, not in use.
        R->Params()->SeparadoresAssign({R->ReportForParam()});
        Inner->Params()->SeparadoresAssign({Inner->ReportForParam()});
        Inner->Params()->SetSeparadoresUsar(false);
    }

    // The inner report and the preview as they were before the call.
    void ExpectRestored(TStringList* OwnKeys) {
        EXPECT_TRUE(Inner->DisplayParams());
        EXPECT_EQ(Inner->Preview(), &InnerPreview);
        // Compares pointers: the same list object must be back, not another one with equal
        // content.
        EXPECT_EQ(Inner->ChaveQuebraPaginaListas(), OwnKeys);
        EXPECT_FALSE(Inner->IgnorarInicio);
        EXPECT_FALSE(Inner->IgnorarFinal);
        EXPECT_EQ(Inner->ActualPageNo, 0);
        EXPECT_EQ(Inner->PageCount, 0);
        EXPECT_EQ(Inner->nFraListaMensagem(), nullptr);
        EXPECT_EQ(Inner->Params()->SeparadoresLista(), std::vector<TnpqParamItem*>{Inner->ReportForParam()});
        EXPECT_FALSE(Inner->Params()->SeparadoresUsar());
        EXPECT_EQ(R->Params()->SeparadoresLista(), std::vector<TnpqParamItem*>{R->ReportForParam()});
        // The hook is a lambda with nothing to compare it to, so it is called once and must raise
        // its own counter by one.
        const Integer Before = InnerAfterParams;
        Inner->OnAfterParams(Inner.get());
        EXPECT_EQ(InnerAfterParams, Before + 1) << "its own OnAfterParams";
        EXPECT_EQ(R->GridX, 6.0);
        EXPECT_TRUE(Preview.OnAfterPrintInterno == MakeEvent(R.get(), &TnrwReport::DoAfterPrint));
    }
};

TEST_P(ReportInnerTest, TheInnerReportContinuesThePagesAndBothGetTheirStateBack) {
    // Inner is the same object in both rounds, so the second round also runs on a report whose
    // state has already been borrowed and returned. The outer report is made anew.
    for (const char* Acao : {"interno", "pendente"}) {
        SCOPED_TRACE(Acao);
        R = std::make_unique<TnrwReport>();
        // Without this reset the call count would reach 4 in the second round, since each Execute
        // starts the inner report twice.
        Visto = TVisto();
        InnerAfterParams = 0;
        LoadOuter(QString::fromLatin1(Acao));
        TStringList* OwnKeys = Inner->ChaveQuebraPaginaListas();
        ASSERT_TRUE(R->Execute(QString()));

        const auto P = Pages();
        ASSERT_EQ(P.size(), 5u) << "a pending page end ends the outer page once";
        for (Integer N = 0; N < 5; ++N) {
            EXPECT_EQ(P[std::size_t(N)].Registro.PageNumber(), N + 1);
        }
        // The inner report's own page numbers start again at 1.
        EXPECT_TRUE(S(Texts(P[2], QStringLiteral("Página")).value(0)).starts_with("Página 1 de"));
        EXPECT_TRUE(S(Texts(P[3], QStringLiteral("Página")).value(0)).starts_with("Página 2 de"));
        EXPECT_EQ(Texts(P[2], QStringLiteral("1")).value(0), QStringLiteral("1"));
        QStringList Chaves;
        for (Integer I = 0; I < R->ChaveQuebraPaginaListas()->Count(); ++I) {
            Chaves << R->ChaveQuebraPaginaListas()->Strings(I);
        }
        // The outer list collects the keys of both reports in page order. "externa 3" is the fifth
        // page: the outer page number leaves the inner pages out, while ActualPageNo takes them
        // in.
        EXPECT_EQ(S(Chaves.join(u',')), "externa 1,externa 2,interna 1,interna 2,externa 3");
        EXPECT_EQ(R->ActualPageNo, 5);

        // "@PAGECOUNT": a counting pass first, whose count takes the inner pages in.
        EXPECT_EQ(Visto.Chamadas, 2);
        EXPECT_EQ(S(Texts(P[0], QStringLiteral("Página")).join(u',')), "Página 1 de 5");
        EXPECT_EQ(S(Texts(P[4], QStringLiteral("Página")).join(u',')), "Página 3 de 5");
        EXPECT_FALSE(Visto.DisplayParams);
        EXPECT_TRUE(Visto.IgnorarInicio);
        EXPECT_EQ(S(Visto.ReportFor), "2");
        EXPECT_EQ(Visto.Mensagens, &Mensagens);
        EXPECT_EQ(Visto.Separadores, std::vector<TnpqParamItem*>{R->ReportForParam()});
        EXPECT_EQ(Visto.OuterGridX, 8.0);
        EXPECT_EQ(Visto.PreviewGridX, 8.0);
        EXPECT_EQ(InnerAfterParams, 0) << "the outer report's hook in its place";
        ExpectRestored(OwnKeys);
    }
}

// A separator of the inner report's own that its run frees is not given back.
TEST_P(ReportInnerTest, AnOwnSeparatorFreedDuringTheInnerRunIsNotGivenBack) {
    LoadOuter(QStringLiteral("interno"));
    auto* Own = new TnpqParamItem();
    // Replaces the list set by LoadOuter. The run sets this list aside and Own is deleted
    // meanwhile, so putting it back unchecked would leave a dangling pointer in it.
    Inner->Params()->SeparadoresAssign({Inner->ReportForParam(), Own});
    Inner->Params()->SetSeparadoresUsar(false);
    // A copy of the hook from SetUp, so the recording still happens before the delete. The new
    // lambda captures locals by reference and must not be called after this test returns.
    const TNotifyEvent Before = Inner->OnBeforeReport;
    Inner->OnBeforeReport = [&](TObject* Sender) {
        Before(Sender);
        delete Own;
        // The hook runs in the counting pass and again in the printing pass; null turns the second
        // delete into a no-op.
        Own = nullptr;
    };
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(Own, nullptr);
    EXPECT_EQ(Inner->Params()->SeparadoresLista(), std::vector<TnpqParamItem*>{Inner->ReportForParam()});
    EXPECT_FALSE(Inner->Params()->SeparadoresUsar());
    EXPECT_EQ(Inner->Params()->SeparadoresCaption(), Inner->ReportForParam()->Caption() + QStringLiteral(" = ") +
                                                         Inner->ReportForParam()->Value());
}

TEST_P(ReportInnerTest, AnInnerReportThatRaisesStillGivesTheStateBack) {
    LoadOuter(QStringLiteral("interno"));
    TStringList* OwnKeys = Inner->ChaveQuebraPaginaListas();
    // Takes the place of the recording hook, so Visto keeps its defaults here. The error has to
    // come out through the script and the outer Execute with its text unchanged.
    Inner->OnBeforeReport = [](TObject*) { throw EnpqError(QStringLiteral("interno falhou")); };
    try {
        R->Execute(QString());
        ADD_FAILURE() << "no error";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "interno falhou");
    }
    ExpectRestored(OwnKeys);
}

TEST_P(ReportInnerTest, NilDoesNothingAndWhatHoldsNoOtherReportIsRefused) {
    Load(QStringLiteral("Listagem.nrw"));
    // The cast selects the component overload, as RepInterno also takes a class name.
    R->RepInterno(static_cast<TComponent*>(nullptr));
    EXPECT_EQ(Preview.Store().fPageCount, 0);
    TComponent Plain;
    EXPECT_THROW(R->RepInterno(&Plain), EnpqError);
    EXPECT_THROW(R->RepInterno(QStringLiteral("TClasseQueNaoExiste")), EnpqError);
    // A report cannot run inside itself.
    TDMInternoTeste::Relatorio = R.get();
    EXPECT_THROW(R->RepInterno(QStringLiteral("TDMInternoTeste")), EnpqError);
    EXPECT_EQ(Preview.Store().fPageCount, 0);
}

TEST_P(ReportInnerTest, TheAfterParamsHookSavesOnlyParametersNotDisplayed) {
    for (const bool Displayed : {false, true}) {
        // The parameter starts at "1" and the value set through the list is "2". The hook carries
        // "2" into the parameter when parameters are not displayed; otherwise "1" stays.
        Inner->ReportForParam()->SetValue(QStringLiteral("1"));
        Inner->Params()->SetValues(QStringLiteral("ReportFor"), QStringLiteral("2"));
        Inner->SetDisplayParams(Displayed);
        R->nrwReportAfterParams(Inner.get());
        EXPECT_EQ(S(Inner->ReportForParam()->Value()), Displayed ? "1" : "2") << Displayed;
    }
}

// Runs each test above once per database.
INSTANTIATE_TEST_SUITE_P(Bancos, ReportInnerTest, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
