// The dataset form: its navigation actions and their enabling, the counter, the state text, the
// caption by form kind, the binding (a dataset freed under it, BeforeDelete given back), details
// and the master filter, and the alias rewrite the details fetch with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"

#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/classes/IniFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nPageControl_U.h"
#include "forms/nFrmVisDataSet_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Provider.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "tests/support/MessageScript.h"
#include "ui/nCoolBar_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"

// A consultation module that counts its refreshes and lookup updates.
class TdmConsultaContada : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConsultaContada, TnDMClientDataSet)
public:
    explicit TdmConsultaContada(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {}
    // Marks the module as a consultation; the refresh test binds its form to a module of this
    // kind.
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    // Records the call without running the inherited refresh, so no data is fetched and the list
    // shows the order in which the form called the module.
    void Refresh() override { Passos << QStringLiteral("Refresh"); }
    void AtualizarDCLookup() override { Passos << QStringLiteral("AtualizarDCLookup"); }
    QStringList Passos;
};
TARNEX_IMPLEMENT_CLASS(TdmConsultaContada) {}
TARNEX_CLASS_OPERATIONS(TdmConsultaContada)

// A browse form stand-in: what its filter hooks were asked.
class TFrmConsultaContada : public TnFrmVisDataSet {
public:
    // Keeps a reference to the caller's list, so the list must outlive the form. The refresh test
    // declares the module that holds it before the form.
    explicit TFrmConsultaContada(QStringList& APassos) : TnFrmVisDataSet(nullptr), FPassos(APassos) {}
    // The flag is formatted as a number, so a call with true is recorded as "AtualizarFiltro(1)".
    void AtualizarFiltro(bool AFiltered) override { FPassos << QStringLiteral("AtualizarFiltro(%1)").arg(AFiltered); }

protected:
    void LimparFiltroAnterior() override { FPassos << QStringLiteral("LimparFiltroAnterior"); }

private:
    QStringList& FPassos;
};

namespace {

// Gives UTF-8 bytes, which compare directly with the accented literals of the expectations and
// print readably when one fails.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

void Preencher(TClientDataSet& D, int N) {
    D.FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("CODFIL"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    D.CreateDataSet();
    for (int I = 1; I <= N; ++I) {
        D.AppendRecord({I, I * 10, QStringLiteral("n%1").arg(I)});
    }
    // The tests count their steps from the first row, so the cursor goes back there after the
    // appends; the counter test relies on it to read "1 de 10" on binding.
    D.First();
}

class FrmVisDataSetTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override { Form.reset(rtl::CreateForm<TnFrmVisDataSet>(nullptr)); }
    // Frees the form before the scripted fixture is torn down, so the script still exists while
    // the form is destroyed. A test that has already reset the form is fine, since resetting an
    // empty pointer does nothing.
    void TearDown() override {
        Form.reset();
        testutil::TScriptedFixture::TearDown();
    }
    QString Contador() const { return Form->pRecordCount()->Caption(); }
    QString Estado() const { return Form->nStatusBar()->Panels()->Items(0)->Text(); }
    std::unique_ptr<TnFrmVisDataSet> Form;
};

TEST_F(FrmVisDataSetTest, ActionsButtonsAndPanels) {
    struct Linha {
        const char* Nome;
        const char* Caption;
        const char* Atalho;
        Integer Imagem;
    };
    // Each row gives an action's name, caption, shortcut text and image index. Shortcuts are
    // compared through TextToShortCut, so both sides are key codes and not spellings.
    for (const Linha& L : {Linha{"actDataSetRefresh", "Atualizar", "F5", 11}, Linha{"actDataSetFirst", "Primeiro", "Ctrl+PgUp", 1},
                           Linha{"actDataSetPrior", "Anterior", "PgUp", 2}, Linha{"actDataSetNext", "Próximo", "PgDn", 3},
                           Linha{"actDataSetLast", "Último", "Ctrl+PgDn", 4}}) {
        auto* A = dynamic_cast<TnAction*>(Form->nActionList()->FindAction(QString::fromUtf8(L.Nome)));
        // A fatal check, because the lines after it dereference the action; a missing name or
        // another action class ends the test here.
        ASSERT_NE(A, nullptr) << L.Nome;
        EXPECT_EQ(S(A->Caption()), L.Caption);
        EXPECT_EQ(A->ShortCut(), rtl::TextToShortCut(QString::fromUtf8(L.Atalho))) << L.Nome;
        EXPECT_EQ(A->ImageIndex(), L.Imagem);
        EXPECT_EQ(S(A->Category()), "Dataset");
    }
    QStringList Ultimos;
    TToolBar* Barra = Form->nToolBar();
    // Only the last six buttons are compared, so the check covers the navigation group and its
    // order without depending on how many buttons stand before it.
    for (Integer I = Barra->ButtonCount() - 6; I < Barra->ButtonCount(); ++I) {
        Ultimos << Barra->Buttons(I)->Name();
    }
    EXPECT_EQ(S(Ultimos.join(u',')), "ToolBtnDataSetRefresh,ToolSepDataSetRefresh,ToolBtnDataSetFirst,"
                                     "ToolBtnDataSetPrior,ToolBtnDataSetNext,ToolBtnDataSetLast");
    ASSERT_EQ(Form->nStatusBar()->Panels()->Count(), 2);
    EXPECT_EQ(Form->nStatusBar()->Panels()->Items(0)->Width(), 100);
    EXPECT_FALSE(Form->nPanelDireita()->Visible());
    EXPECT_EQ(S(Contador()), "0 de 0");
    // The hint goes to the last panel, the state stays in the first.
    Form->SetActiveHint(QStringLiteral("dica"));
    EXPECT_EQ(S(Form->nStatusBar()->Panels()->Items(1)->Text()), "dica");
}

TEST_F(FrmVisDataSetTest, NavigationMovesAndKeepsEnablingCounterAndStateInStep) {
    TnClientDataSet Dados(nullptr);
    Dados.Caption = QStringLiteral("Clientes");
    Preencher(Dados, 10);
    int Expressoes = 0;
    // The handler checks that the sender is the bound dataset and counts the notifications. It
    // captures locals by reference, so it must not fire after this test returns.
    Form->SetOnChangeExpressions(TNotifyEvent([&](TObject* S) {
        EXPECT_EQ(S, &Dados);
        ++Expressoes;
    }));
    Form->SetClientDataSet(&Dados);
    EXPECT_EQ(S(Contador()), "1 de 10");
    EXPECT_FALSE(Form->actDataSetFirst()->Enabled());
    EXPECT_FALSE(Form->actDataSetPrior()->Enabled());
    EXPECT_TRUE(Form->actDataSetNext()->Enabled());
    // On row 1 the First action is disabled and yet its key is registered with the form. Once the
    // cursor moves off that row the action is enabled and the registration is gone, so the two
    // states are opposites.
    EXPECT_TRUE(Form->ShortCutEhRegistrado(Form->actDataSetFirst()->ShortCut()));

    Form->actDataSetNext()->Execute();
    Form->actDataSetNext()->Execute();
    EXPECT_EQ(S(Contador()), "3 de 10");
    EXPECT_TRUE(Form->actDataSetPrior()->Enabled());
    EXPECT_FALSE(Form->ShortCutEhRegistrado(Form->actDataSetFirst()->ShortCut()));
    // From row 3 this goes to row 10, the end, where Next and Last have nowhere left to go and are
    // disabled.
    Form->actDataSetLast()->Execute();
    EXPECT_EQ(S(Contador()), "10 de 10");
    EXPECT_FALSE(Form->actDataSetNext()->Enabled());
    EXPECT_FALSE(Form->actDataSetLast()->Enabled());
    Form->actDataSetFirst()->Execute();
    EXPECT_EQ(Dados.RecNo(), 1);
    // Four is the number of moves executed so far: Next twice, Last and First. A notification on
    // binding as well would make it five.
    EXPECT_EQ(Expressoes, 4);

    // An action with a Tag is its owner's.
    Form->actDataSetNext()->SetTag(1);
    Form->actDataSetNext()->SetEnabled(false);
    Form->actDataSetPrior()->Execute();
    Form->actDataSetLast()->Execute();
    EXPECT_FALSE(Form->actDataSetNext()->Enabled());

    EXPECT_EQ(S(Estado()), "Paginando");
    // The dataset is driven directly here and not through the form, so the state text has to
    // follow the dataset's own changes.
    Dados.Edit();
    EXPECT_EQ(S(Estado()), "Editando");
    Dados.Cancel();
    Dados.Append();
    EXPECT_EQ(S(Estado()), "Inserindo");
    // A record being inserted has no position yet, so the counter shows a word in place of "n de
    // total" until the insert is posted or cancelled.
    EXPECT_EQ(S(Contador()), "Novo");
    Dados.Cancel();
    EXPECT_EQ(S(Estado()), "Paginando");
    Dados.Close();
    EXPECT_EQ(S(Contador()), "0 de 0");
    EXPECT_FALSE(Form->actDataSetRefresh()->Enabled());
    // The dataset and the counter captured above are locals that die before TearDown frees the
    // form, so the form is unbound while they still exist.
    Form->SetClientDataSet(nullptr);
}

TEST_F(FrmVisDataSetTest, CounterShowsRowsTheProviderStillHolds) {
    TClientDataSet Origem(nullptr);
    Preencher(Origem, 25);
    TDataSetProvider Provedor(nullptr);
    Provedor.SetDataSet(&Origem);
    TnClientDataSet Dados(nullptr);
    Dados.SetProvider(&Provedor);
    // Packets of 10 out of 25 rows leave 15 with the provider after the first fetch, which is the
    // condition the trailing dots report.
    Dados.SetPacketRecords(10);
    Dados.Open();
    Form->SetClientDataSet(&Dados);
    Form->actDataSetNext()->Execute();
    Form->actDataSetNext()->Execute();
    // Two steps from row 1 reach row 3, still inside the first packet. The total is therefore the
    // 10 rows fetched, not 25, and the dots say that more can come.
    EXPECT_EQ(S(Contador()), "3 de 10...");
    Form->SetClientDataSet(nullptr);
}

TEST_F(FrmVisDataSetTest, CaptionByFormKind) {
    TnClientDataSet Dados(nullptr);
    Dados.Caption = QStringLiteral("Clientes");
    // The dataset is bound without being opened or given fields: the form's caption needs only the
    // dataset's Caption and form kind.
    Form->SetClientDataSet(&Dados);
    struct Caso {
        TnTipoForm Tipo;
        const char* Texto;
    };
    for (const Caso& C : {Caso{ntfCadScrollBox, "Cadastro: Clientes"}, Caso{ntfCadGrid, "Grade: Clientes"},
                          Caso{ntfConGrid, "Consulta: Clientes"},
                          Caso{ntfCadPersonalizado, "Cadastro Personalizado: Clientes"},
                          Caso{ntfConPersonalizado, "Consulta Personalizado: Clientes"},
                          Caso{ntfCadPage, "Cadastro Paginado: Clientes"},
                          Caso{ntfCadCxGrid, "Grade DevExpress: Clientes"}}) {
        // The kind belongs to the dataset, and the form's caption is checked after Configurar
        // runs, so each case sets the one and calls the other. The result is a prefix for the
        // kind, a colon and the dataset's caption.
        Dados.SetTipoForm(C.Tipo);
        Form->Configurar();
        EXPECT_EQ(S(Form->Caption()), C.Texto);
    }
    Form->SetExibirRecordCountVisible(false);
    Form->Configurar();
    EXPECT_FALSE(Form->nCoolBarRecords()->Visible());
    Form->SetClientDataSet(nullptr);
}

TEST_F(FrmVisDataSetTest, BindingSurvivesTheDatasetAndGivesBeforeDeleteBack) {
    int Proprio = 0;
    {
        auto Dados = std::make_unique<TnClientDataSet>(nullptr);
        // Two rows, because the test deletes one while the form is bound and another after
        // unbinding.
        Preencher(*Dados, 2);
        // The dataset's own handler is set before binding, since the form has to find it there in
        // order to call it and to give it back later.
        Dados->BeforeDelete = TDataSetNotifyEvent([&](TDataSet*) { ++Proprio; });
        Form->SetClientDataSet(Dados.get());
        Dados->Delete();
        EXPECT_EQ(Proprio, 1) << "the form's handler calls the dataset's own";
        Form->SetClientDataSet(nullptr);
        Dados->Delete();
        EXPECT_EQ(Proprio, 2) << "given back on unbinding";
        // Bound once more so that the dataset is destroyed at the end of this block while the form
        // still points to it. The checks below then show that the form and its data source both
        // dropped the pointer.
        Form->SetClientDataSet(Dados.get());
    }
    EXPECT_EQ(Form->ClientDataSet(), nullptr);
    EXPECT_EQ(Form->nDatasource()->DataSet(), nullptr);
    EXPECT_EQ(S(Contador()), "0 de 0");
    Form->actDataSetNext()->Execute();  // nothing bound: nothing happens

    // A pending edit is cancelled when the form goes, BeforeDelete given back.
    TnClientDataSet Outro(nullptr);
    Preencher(Outro, 1);
    Form->SetClientDataSet(&Outro);
    Outro.Edit();
    // The form goes while the dataset is in edit state and still alive, so its destruction has to
    // end the edit and detach from the dataset.
    Form.reset();
    EXPECT_EQ(Outro.State(), dsBrowse);
    // This dataset had no handler of its own, so giving it back leaves the event empty. A handler
    // left behind would refer to a form that no longer exists.
    EXPECT_FALSE(static_cast<bool>(Outro.BeforeDelete));
}

TEST_F(FrmVisDataSetTest, DetailsLeaveTheListWhenFreedAndRefreshWithTheMaster) {
    TnClientDataSet Mestre(nullptr), DadosDetalhe(nullptr);
    Preencher(Mestre, 1);
    Preencher(DadosDetalhe, 1);
    Form->SetClientDataSet(&Mestre);
    // Created without an owner, so the raw pointer belongs to the test, which deletes it below to
    // see the master's list react.
    auto* Detalhe = rtl::CreateForm<TnFrmVisDataSet>(nullptr);
    Detalhe->SetClientDataSet(&DadosDetalhe);
    Form->DetalheRegister(Detalhe);
    // The second registration of the same form is on purpose: the list keeps one entry for it, so
    // the count stays at 1.
    Form->DetalheRegister(Detalhe);
    ASSERT_EQ(Form->DetalheCount(), 1);
    EXPECT_EQ(Form->GetDetalhes(0), Detalhe);
    // An index past the end gives null instead of failing; the list has one entry here, at index
    // 0.
    EXPECT_EQ(Form->GetDetalhes(5), nullptr);
    int Refrescos = 0;
    // Replaces the detail's refresh handler with a counter, so a refresh of the master shows up as
    // one execution of the detail's action.
    Detalhe->actDataSetRefresh()->OnExecute = TNotifyEvent([&](TObject*) { ++Refrescos; });
    Form->actDataSetRefresh()->Execute();
    EXPECT_EQ(Refrescos, 1);
    // Deleted without unregistering first. The master must drop the entry by itself, or the
    // refresh below would run on a freed form.
    delete Detalhe;
    EXPECT_EQ(Form->DetalheCount(), 0);
    Form->actDataSetRefresh()->Execute();
    EXPECT_EQ(Refrescos, 1);
    Form->SetClientDataSet(nullptr);
}

TEST_F(FrmVisDataSetTest, MasterFilterOfTheCurrentMasterRecord) {
    EXPECT_EQ(S(Form->PegarFiltroMaster()), "");
    TnClientDataSet Mestre(nullptr);
    Preencher(Mestre, 1);
    TDataSource Fonte(nullptr);
    Fonte.SetDataSet(&Mestre);
    TnClientDataSet Detalhe(nullptr);
    // The detail has no rows, which shows that the values in the filter come from the master's
    // record and not from the detail.
    Preencher(Detalhe, 0);
    Form->SetClientDataSet(&Detalhe);
    EXPECT_EQ(S(Form->PegarFiltroMaster()), "") << "no master";
    Detalhe.SetMasterFields(QStringLiteral("CODEMP;CODFIL"));
    Detalhe.SetMasterSource(&Fonte);
    Mestre.Edit();
    // The only master row starts as CODEMP 1 and CODFIL 10. Changing CODFIL to 2 shows that the
    // filter reads the current values: "CODEMP = 1 and CODFIL = 2", in the order of the master
    // fields.
    Mestre.FieldByName("CODFIL")->SetAsInteger(2);
    Mestre.Post();
    EXPECT_EQ(S(Form->PegarFiltroMaster()), "CODEMP = 1 and CODFIL = 2");
    Form->SetClientDataSet(nullptr);
}

TEST_F(FrmVisDataSetTest, PositionFollowsTheMainFormOnlyForATopLevelForm) {
    TnFrm Principal(nullptr);
    Principal.SetBounds(40, 30, 900, 700);
    Form->SetBounds(0, 0, 300, 200);
    int Depois = 0;
    Form->DoAfterConfigurarPosicao = TOnDoForm([&](TnFrmVisDataSet* F) {
        EXPECT_EQ(F, Form.get());
        ++Depois;
    });
    Form->ConfigurarPosicao();  // no main form
    EXPECT_EQ(Form->Width(), 300);
    rtl::Application().SetMainForm(&Principal);
    // Clears the main form when the test ends. It is declared after Principal and so destroyed
    // before it, which keeps the application from holding a pointer to a dead form.
    struct TRestaurar {
        ~TRestaurar() { rtl::Application().SetMainForm(nullptr); }
    } Restaurar;
    Form->ConfigurarPosicao();
    EXPECT_EQ(std::tuple(Form->Left(), Form->Top(), Form->Width(), Form->Height()), std::tuple(40, 30, 900, 700));
    TnPanel Recipiente(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    // Giving the form a parent is what makes it embedded; the main form's 900 by 700 is then
    // ignored and the width of 300 stays.
    Form->SetParent(&Recipiente);
    Form->ConfigurarPosicao();
    EXPECT_EQ(Form->Width(), 300) << "an embedded form keeps its bounds";
    // The container is a local and the form outlives it, so the form leaves it before the end of
    // the test.
    Form->SetParent(nullptr);
    // The hook ran on all three calls, including the two that left the bounds alone: without a
    // main form and with a parent.
    EXPECT_EQ(Depois, 3);
}

TEST_F(FrmVisDataSetTest, FetchModeOfTheTableModuleAndDeclaredDetails) {
    EXPECT_EQ(Form->PegarPerfCadNaoTrazNada(), nmfDesconhecido) << "no dataset";
    TnClientDataSet Solto(nullptr);
    Form->SetClientDataSet(&Solto);
    EXPECT_EQ(Form->PegarPerfCadNaoTrazNada(), nmfDesconhecido) << "no module";
    {
        // The module lives only in this block, so the form is unbound from the module's dataset
        // before the block closes.
        TnDMClientDataSet Modulo(nullptr);
        Modulo.SetPerfCadNaoTrazNada(nmfDemanda);
        Form->SetClientDataSet(Modulo.nClientDataSet);
        EXPECT_EQ(Form->DM(), &Modulo);
        EXPECT_EQ(Form->PegarPerfCadNaoTrazNada(), nmfDemanda);
        Form->SetClientDataSet(nullptr);
    }
    EXPECT_TRUE(Form->ChecarRegistroPendente(nullptr));

    Form->AddInfoDetalhe("TnFrmItens", "i", "Itens", "CODEMP;CODIGO", "CODEMP;CODPED", "ATIVO = 1");
    // The returned pointer is the entry kept in the form's list, as the identity check below
    // shows; the form owns it, so the test must not delete it.
    TInfoDetalheCadastroTool* Tool = Form->AddInfoDetalheTool("TnFrmParcelas", "p", "Parcelas", "CODIGO", "CODPED", "");
    ASSERT_EQ(Form->InfoDetalhes().size(), 2u);
    const TInfoDetalheCadastro& I = *Form->InfoDetalhes()[0];
    EXPECT_EQ(S(QStringList{I.ClasseDetalhe, I.Alias, I.NomeDetalhe, I.MasterFields, I.DetailFields, I.FiltroFixo}
                    .join(u'|')),
              "TnFrmItens|i|Itens|CODEMP;CODIGO|CODEMP;CODPED|ATIVO = 1");
    // The two calls create different types: the plain one gives the base entry, which does not
    // cast to the tool variant, and they are kept in the order of the calls.
    EXPECT_EQ(dynamic_cast<TInfoDetalheCadastroTool*>(Form->InfoDetalhes()[0].get()), nullptr);
    EXPECT_EQ(Form->InfoDetalhes()[1].get(), Tool);
    EXPECT_EQ(S(Tool->NomeDetalhe), "Parcelas");
}

TEST_F(FrmVisDataSetTest, RefreshOfAnOnDemandConsultationReadsItsFilterAgain) {
    TdmConsultaContada Modulo(nullptr);
    TFrmConsultaContada Consulta(Modulo.Passos);
    Consulta.FormCreate(&Consulta);
    Consulta.SetClientDataSet(Modulo.nClientDataSet);
    auto* Detalhe = rtl::CreateForm<TnFrmVisDataSet>(nullptr);
    std::unique_ptr<TnFrmVisDataSet> DonoDetalhe(Detalhe);
    TnClientDataSet DadosDetalhe(nullptr);
    Preencher(DadosDetalhe, 1);
    Detalhe->SetClientDataSet(&DadosDetalhe);
    Detalhe->actDataSetRefresh()->OnExecute = TNotifyEvent([&](TObject*) { Modulo.Passos << QStringLiteral("detalhe"); });
    Consulta.DetalheRegister(Detalhe);
    struct Caso {
        TnModoFetch Modo;
        const char* Passos;
    };
    // Lookups are updated first and details refreshed last in both modes. Between them, the
    // on-demand mode clears the earlier filter and applies a new one, while the normal mode
    // refreshes the module; neither does both.
    for (const Caso& C : {Caso{nmfDemanda, "AtualizarDCLookup,LimparFiltroAnterior,AtualizarFiltro(1),detalhe"},
                          Caso{nmfNormal, "AtualizarDCLookup,Refresh,detalhe"}}) {
        // Drops the steps left by the binding or the previous case, so each case compares only its
        // own refresh.
        Modulo.Passos.clear();
        Modulo.SetPerfCadNaoTrazNada(C.Modo);
        Consulta.actDataSetRefreshExecute(nullptr);
        EXPECT_EQ(S(Modulo.Passos.join(u',')), C.Passos);
    }
    // The detail is unregistered and both forms unbound in this order while the forms, the module
    // and the datasets all still exist.
    Consulta.DetalheUnRegister(Detalhe);
    Detalhe->SetClientDataSet(nullptr);
    Consulta.SetClientDataSet(nullptr);
}

class FrmVisDataSetIniTest : public FrmVisDataSetTest {
protected:
    void SetUp() override {
        // Removes the INI before the form is created, so no height saved by another test can reach
        // this one.
        ApagarIni();
        FrmVisDataSetTest::SetUp();
        // The form's name is the INI section its values are kept under, so it must match the
        // section the tests write and read.
        Form->SetName(QStringLiteral("frmClientes"));
    }
    void TearDown() override {
        // The form is destroyed first and the INI removed after it, so anything written while the
        // form goes is removed too.
        FrmVisDataSetTest::TearDown();
        ApagarIni();
    }
    static void ApagarIni() { QFile::remove(nUtilArquivo::AbrirIniPrograma()->FileName()); }
    static void Gravar(const QString& Secao, const QString& Chave, const QString& Valor) {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteString(Secao, Chave, Valor);
        nUtilArquivo::GravarIni(*Ini);
    }
    // Opens the INI again on each call, so it sees what was saved. A missing key gives "-", which
    // tells it apart from an empty value.
    static QString Lido(const QString& Secao, const QString& Chave) {
        return nUtilArquivo::AbrirIniPrograma()->ReadString(Secao, Chave, QStringLiteral("-"));
    }
};

TEST_F(FrmVisDataSetIniTest, HeightRestoredOnShowAndSavedOnCloseQueryBehindItsGates) {
    Form->SetHeight(200);
    Gravar("frmClientes", "Height", "330");
    // With loading off, the stored 330 is ignored on Show and the height stays 200. The form is
    // then hidden because the value is read on showing.
    Form->SetPodeCarregarArquivoIni(false);
    Form->Show();
    EXPECT_EQ(Form->Height(), 200);
    Form->Hide();
    Form->SetPodeCarregarArquivoIni(true);
    Form->Show();
    EXPECT_EQ(Form->Height(), 330);
    Form->SetHeight(280);
    Form->SetPodeSalvarArquivoIni(false);
    Form->Close();
    EXPECT_EQ(S(Lido("frmClientes", "Height")), "330");
    Form->SetPodeSalvarArquivoIni(true);
    Form->Show();
    // Showing the form loaded the stored 330 again, so 280 has to be set a second time before the
    // close that is allowed to save it.
    Form->SetHeight(280);
    Form->Close();
    EXPECT_EQ(S(Lido("frmClientes", "Height")), "280");

    Gravar("frmClientes", "Height", "alto");  // not a number: the height stays
    Form->Show();
    EXPECT_EQ(Form->Height(), 280);
    Form->Close();
}

TEST_F(FrmVisDataSetIniTest, DetailOnAPageKeepsThePageControlHeightAndPagesTurnWrapping) {
    // The page control's height is stored as a percentage of the screen's, so without a screen
    // there is nothing to compute or compare.
    if (rtl::Screen().Height() <= 0) {
        GTEST_SKIP() << "no screen";
    }
    auto* Paginas = new TnPageControl(Form.get());
    Paginas->SetParent(Form.get());
    Paginas->SetHeight(150);
    auto* Aba0 = new TTabSheet(Form.get());
    Aba0->SetPageControl(Paginas);
    auto* Aba1 = new TTabSheet(Form.get());
    Aba1->SetPageControl(Paginas);
    auto* Aba2 = new TTabSheet(Form.get());
    Aba2->SetPageControl(Paginas);
    // The hidden third page is there for the turning checks below, which must pass over index 2 in
    // both directions.
    Aba2->SetTabVisible(false);
    auto* Detalhe = rtl::CreateForm<TnFrmVisDataSet>(Form.get());
    Detalhe->SetName(QStringLiteral("frmContatos"));
    Detalhe->SetParent(Aba0);
    Form->DetalheRegister(Detalhe);

    Gravar("frmContatos", "PageControlHeight", "0");
    Form->Show();
    EXPECT_EQ(Paginas->Height(), 150) << "0 leaves the height";
    // The value is a percentage of the screen height: 50 on a screen 1080 high gives 540.
    Gravar("frmContatos", "PageControlHeight", "50");
    Form->Hide();
    Form->Show();
    EXPECT_EQ(Paginas->Height(), rtl::Screen().Height() / 2);

    // The page actions came with the detail on a tab sheet.
    ASSERT_NE(Form->nActionList()->FindAction("actNextPage"), nullptr);
    Paginas->SetActivePageIndex(0);
    Form->NextPage(nullptr);
    EXPECT_EQ(Paginas->ActivePageIndex(), 1);
    Form->NextPage(nullptr);
    EXPECT_EQ(Paginas->ActivePageIndex(), 0) << "the hidden page is passed over, wrapping";
    // Going back from page 0 wraps to page 2, which is hidden, and so on to page 1.
    Form->PrevPage(nullptr);
    EXPECT_EQ(Paginas->ActivePageIndex(), 1);
    auto* Proxima = dynamic_cast<TCustomAction*>(Form->nActionList()->FindAction("actNextPage"));
    EXPECT_EQ(Proxima->ShortCut(), rtl::TextToShortCut(QStringLiteral("Ctrl+.")));

    Paginas->SetHeight(rtl::Screen().Height() / 4);
    Form->Close();
    // A quarter of the screen is saved as about 25. The tolerance covers the integer division
    // above: 1050 / 4 is 262, or 24.95 percent.
    EXPECT_NEAR(Lido("frmContatos", "PageControlHeight").toDouble(), 25.0, 0.5);
    // Closing the master also saved the detail's own height, under the detail's section; "-" would
    // mean that nothing was written.
    EXPECT_NE(S(Lido("frmContatos", "Height")), "-");
}

class PerguntarCancelarTest : public testutil::TScriptedFixture {};

TEST_F(PerguntarCancelarTest, AsksOnlyAUserBelowLevelTwoWithAConnection) {
    EXPECT_FALSE(nFrmVisDataSet_U::PerguntarCancelarAlteracoes(QStringLiteral("x"))) << "no connection module";
    TnDMConexao Conexao(nullptr);
    nDMConexao_U::nDMConexao = &Conexao;
    struct TRestaurar {
        ~TRestaurar() { nDMConexao_U::nDMConexao = nullptr; }
    } Restaurar;
    // No message is scripted for this call, so the false answer is expected without a question
    // being put to the user.
    Conexao.SetUsuarioNaoNivel2(false);
    EXPECT_FALSE(nFrmVisDataSet_U::PerguntarCancelarAlteracoes(QStringLiteral("x"))) << "level 2";
    Conexao.SetUsuarioNaoNivel2(true);
    const QString Texto = QStringLiteral(
        "O registro está incomplento e não é possível gravá-lo.\r\nProblema: Campo NOME obrigatório\r\n"
        "Deseja cancelar as alterações?");
    // The first button confirms the cancelling and gives true, the second declines and gives
    // false.
    for (const auto& [Botao, Resposta] : {std::pair{"button0", true}, std::pair{"button1", false}}) {
        // The answer is scripted before the call, because the question is asked and answered
        // inside it. The whole text is compared, with the problem inserted between the fixed
        // lines.
        testutil::ExpectMessage(Script, Texto, QString::fromLatin1(Botao));
        EXPECT_EQ(nFrmVisDataSet_U::PerguntarCancelarAlteracoes(QStringLiteral("Campo NOME obrigatório")), Resposta)
            << Botao;
    }
}

TEST(FrmVisDataSetFiltroTest, OnlyTheDetailAliasIsRewritten) {
    struct Caso {
        const char* Filtro;
        const char* Mestre;
    };
    // Only the alias t_t followed by a dot changes, and its letter case is kept: T_T. becomes T_M.
    // Text in quotes is left alone, even past a doubled quote as in 'it''s t_t.', and at_t.X stays
    // because there t_t is only the tail of a longer name.
    for (const Caso& C : {
             Caso{"t_t.CODEMP = 1", "t_m.CODEMP = 1"},
             Caso{"(T_T.CODEMP = 1) and t_t.DT_TIPO = 'A'", "(T_M.CODEMP = 1) and t_m.DT_TIPO = 'A'"},
             Caso{"DT_TIPO = 't_t.x' and t_t.DT_TIPO = 2", "DT_TIPO = 't_t.x' and t_m.DT_TIPO = 2"},
             Caso{"at_t.X = 1 and 'it''s t_t.' = t_t.Y", "at_t.X = 1 and 'it''s t_t.' = t_m.Y"},
             Caso{"DT_TIPO = 't_t'", "DT_TIPO = 't_t'"},
             Caso{"", ""},
         }) {
        EXPECT_EQ(S(nFrmVisDataSet_U::FiltroParaMestre(QString::fromUtf8(C.Filtro))), C.Mestre) << C.Filtro;
    }
}

}  // namespace
