// The memo annotation frames on a database of the test's own (embedded Firebird and PostgreSQL):
// FRASE (CODEMPRESA, CODIGO, TEXTO) read by its table module dmFrase, whose browse form is
// answered as a user would (a row picked, OK or Cancel). The data-bound frame writes into an
// order record (CODEMPRESA, CODFRASE, OBS); the unbound one sits among parameter frames.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCursor>
#include <algorithm>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "datamodules/nUtilInclusao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraCtrlNDMemoAnnotation_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nButton_U.h"
#include "ui/nDBMemo_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nMemo_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

using camposui::Campo;

std::string S(const QString& T) {
    return T.toStdString();
}

// The counts of rows matter to the tests: company 1 has one phrase, company 2 three and company 3
// one, five in all. Code 1 exists in all three companies, so a phrase is identified by company and
// code together, not by the code alone.
QStringList Tabelas() {
    return {QStringLiteral("create table FRASE (CODEMPRESA integer not null, CODIGO integer not null, "
                           "TEXTO varchar(60), primary key (CODEMPRESA, CODIGO))"),
            QStringLiteral("insert into FRASE values (1, 1, 'Frase um')"),
            QStringLiteral("insert into FRASE values (2, 1, 'Bom dia')"),
            QStringLiteral("insert into FRASE values (2, 2, 'Boa tarde')"),
            QStringLiteral("insert into FRASE values (2, 3, 'Obrigado')"),
            QStringLiteral("insert into FRASE values (3, 1, 'Outra')")};
}

// The phrases' module; on demand when Demanda is set before it is made.
class TdmFrase : public TnDMClientDataSet {
    TARNEX_CLASS(TdmFrase, TnDMClientDataSet)
public:
    // The mode is read here, in the constructor, so changing Demanda later has no effect on a
    // module already made. PrepararBanco sets it before anything can create the module.
    explicit TdmFrase(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // The alias t_t is part of what the tests expect: a condition meant for this query comes
        // out as t_t.CODEMPRESA, while a bare CODEMPRESA is used where the bound frame filters
        // rows already fetched.
        const QString SQL = QStringLiteral("select t_t.CODEMPRESA, t_t.CODIGO, t_t.TEXTO from FRASE t_t");
        nSQLDataSet->SetCommandText(SQL);
        nClientDataSet->SetCommandText(SQL);
        nClientDataSet->Caption = QStringLiteral("Frases");
        nClientDataSet->SetTipoForm(ntfConGrid);
        nClientDataSet->SetPacketRecords(-1);
        SetNaoGravarIni(true);
        if (Demanda) {
            SetPerfCadNaoTrazNadaManual(nmfDemanda);
        }
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMPRESA;CODIGO"); }
    // Shared by the whole process and not by one test, so TearDown puts it back to false.
    static inline bool Demanda = false;
};
TARNEX_IMPLEMENT_CLASS(TdmFrase) {}
TARNEX_CLASS_OPERATIONS(TdmFrase)

// What the browse form showed when it was answered.
struct TVisto {
    QString Filtro;
    // One entry for each row in the browse, in its order, so {2, 2, 2} means three phrases of
    // company 2 and not one company repeated by mistake.
    QList<int> Empresas;
    bool MultiSelecao = false;
    TOrigem Origem = toCadastro;
    // Turns true when the scripted answer runs on a browse form and is not reset within a test, so
    // a check that nothing opened has to come before the first browse that does.
    bool Mostrado = false;
};

// The parameter picks the database: true runs on PostgreSQL, false on embedded Firebird. Every
// test below therefore runs twice with the same expectations.
class MemoAnnotationBase : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Called once for each suite built on this fixture, so the initialisers and the registrations
    // are repeated within one process. The definitions know the module by the text dmFrase alone,
    // hence it must be registered before any frame looks it up.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        rtl::RegisterClasses({TdmFrase::StaticClass()});
        nUtilForm::RegistrarClasse(TdmFrase::StaticClass());
    }
    void PrepararBanco(bool ADemanda) {
        // Set ahead of the database and the window, since the module copies the flag when it is
        // built.
        TdmFrase::Demanda = ADemanda;
        Banco = std::make_unique<bancoteste::TBancoCatalogo>(GetParam(), Tabelas());
        if (ADemanda) {
            Banco->DM->PerfCadNaoTrazNada = nmfDemanda;
            Banco->DM->PerfCadNaoTrazNadaCon = nmfDemanda;
        }
        Janela = std::make_unique<TForm>();
        Janela->SetBounds(0, 0, 700, 400);
    }
    // The order counts. The window goes first with the frames that may still refer to the browse
    // form, then the module that owns its datasets, and the database last, once nothing reads from
    // it. Freeing the module also makes the next test build a new one, in its own mode and on its
    // own database.
    void TearDown() override {
        Janela.reset();
        // A test that opened no browse may have left no module; the cast of a null pointer then
        // gives null and the release is skipped.
        if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("dmFrase")))) {
            nUtilForm::LiberarDM(M);
        }
        Banco.reset();
        TdmFrase::Demanda = false;
        testutil::TScriptedFixture::TearDown();
    }
    // The next browse form: what it shows noted, the row of the company and code picked.
    void Escolher(int Empresa, int Codigo, TModalResult Resposta = mrOk) {
        // Must be called before the click: the form is modal, so the click does not return until
        // the form is answered. The step runs while the form is open, and the answer is given
        // after it.
        Script.ExpectModal().Do([this, Empresa, Codigo](TModalWindow& W) {
            auto* C = dynamic_cast<TnFrmConsulta*>(&W);
            ASSERT_NE(C, nullptr);
            Visto.Mostrado = true;
            Visto.Filtro = C->FiltroPadrao();
            Visto.MultiSelecao = C->GetMultiSelecao();
            Visto.Origem = C->Origem();
            // Visto lives through the whole test, so the rows of an earlier browse are dropped
            // before these are noted.
            Visto.Empresas.clear();
            TDataSet* D = C->ClientDataSet();
            for (D->First(); !D->Eof(); D->Next()) {
                Visto.Empresas << D->FieldByName(QStringLiteral("CODEMPRESA"))->AsInteger();
            }
            // Comes after the loop, which leaves the dataset at its end; the row located here is
            // the one current when the form is answered. It also fails the test if the filter has
            // hidden the wanted row.
            ASSERT_TRUE(D->Locate(QStringLiteral("CODEMPRESA;CODIGO"), QVariantList{Empresa, Codigo}));
        }).Answer(Resposta);
    }
    // Gives null both when the module has not been made and when it has no browse form yet, which
    // lets a test show that a stopped command did not get that far.
    TnFrmConsulta* ConsultaDoModulo() const {
        auto* M = dynamic_cast<TnDMClientDataSet*>(nUtilForm::AcharDM(QStringLiteral("dmFrase")));
        return M != nullptr ? dynamic_cast<TnFrmConsulta*>(M->FForm) : nullptr;
    }
    // The anchor is put at De and the cursor moved to Ate, so 6 and 8 on "Nota: xx" select "xx",
    // and equal positions only place the caret. The cursor is a copy, so nothing changes in the
    // editor until it is set back.
    static void Selecionar(QPlainTextEdit* E, int De, int Ate) {
        QTextCursor C = E->textCursor();
        C.setPosition(De);
        C.setPosition(Ate, QTextCursor::KeepAnchor);
        E->setTextCursor(C);
    }

    std::unique_ptr<bancoteste::TBancoCatalogo> Banco;
    std::unique_ptr<TForm> Janela;
    TVisto Visto;
};

// ---- Data-bound ----------------------------------------------------------------------------------

class MemoAnnotationDB : public MemoAnnotationBase {
protected:
    // The fields must exist before CreateDataSet, and Obs before Definir, which writes into that
    // field's definition. The frame is bound last, when the record, its source and the definition
    // are ready.
    void Montar(bool ADemanda = false) {
        PrepararBanco(ADemanda);
        Empresa = Campo<TnIntegerField>(&Pedido, "CODEMPRESA");
        CodFrase = Campo<TnIntegerField>(&Pedido, "CODFRASE");
        Obs = Campo<TnStringField>(&Pedido, "OBS", 1000);
        Pedido.CreateDataSet();
        // The starting record has company 2, no phrase code and a memo whose last two characters
        // are there to be replaced.
        Pedido.AppendRecord({2, QVariant(), QStringLiteral("Nota: xx")});
        Fonte.SetDataSet(&Pedido);
        // The two lists are paired by position: CODEMPRESA with CODEMPRESA, CODIGO with CODFRASE,
        // TEXTO with OBS. The last pair carries the text put into the memo, the ones before it are
        // the keys copied into the record.
        Definir("dmFrase", "CODEMPRESA;CODIGO;TEXTO", "CODEMPRESA;CODFRASE;OBS");
        Def()->SetLinkLookupMultiSelecao(true);
        Fra = new TnFraCtrlDBMemoAnnotation(Janela.get());
        Fra->SetParent(Janela.get());
        Fra->SetBounds(0, 0, 600, 122);
        Fra->SetDataSource(&Fonte);
        Fra->SetarField(QStringLiteral("OBS"));
        Fra->Alinhar(60);
    }
    // The frame is bound to Pedido through Fonte, so the window is destroyed before the dataset is
    // closed. The base class resets the window again, which does nothing on an empty pointer.
    void TearDown() override {
        Janela.reset();
        Pedido.Close();
        MemoAnnotationBase::TearDown();
    }
    TnFieldDefinicao* Def() const { return nClientDataSet_U::DefinicaoDe(Obs); }
    // Tests call this again after the frame is bound and expect the next click to follow the new
    // texts, so the frame must not keep the ones it saw when the field was set.
    void Definir(const char* Modulo, const char* Lookup, const char* Chaves) {
        Def()->SetLinkLookupDataSetNome(QString::fromLatin1(Modulo));
        Def()->SetLinkLookupKeyFields(QString::fromLatin1(Lookup));
        Def()->SetLinkKeyFields(QString::fromLatin1(Chaves));
    }
    QPlainTextEdit* Editor() const { return Fra->nDBMemo->PlainTextEdit(); }

    TnClientDataSet Pedido;
    TDataSource Fonte;
    TField* Empresa = nullptr;
    TField* CodFrase = nullptr;
    TField* Obs = nullptr;
    // Owned by the window given to its constructor; the pointer is dead once Janela is reset.
    TnFraCtrlDBMemoAnnotation* Fra = nullptr;
};

TEST_P(MemoAnnotationDB, ThePickedPhraseReplacesTheSelectionAndItsKeysAreCopied) {
    Montar();
    // Positions 6 to 8 hold "xx", so the phrase has to replace those two characters and leave
    // "Nota: " in front of it.
    Selecionar(Editor(), 6, 8);
    Escolher(2, 2);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Visto.Filtro.toUpper()), "(CODEMPRESA = 2)");
    EXPECT_EQ(Visto.Empresas, (QList<int>{2, 2, 2})) << "only company 2's phrases";
    EXPECT_TRUE(Visto.MultiSelecao) << "the definition's multiple selection while it is open";
    // The pick puts the record into edit and leaves it there; posting is left to the user, here to
    // the Post below.
    EXPECT_EQ(Pedido.State(), dsEdit);
    EXPECT_EQ(Empresa->AsInteger(), 2);
    EXPECT_EQ(CodFrase->AsInteger(), 2);
    EXPECT_EQ(S(Fra->nDBMemo->Text()), "Nota: Boa tarde");
    Pedido.Post();
    EXPECT_EQ(S(Obs->AsString()), "Nota: Boa tarde");
    TnFrmConsulta* C = ConsultaDoModulo();
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(Fra->Consulta(), C) << "the module's own browse form";
    EXPECT_FALSE(C->GetMultiSelecao()) << "given back";
    EXPECT_EQ(S(C->ClientDataSet()->Filter()), "") << "back to its defaults";

    // Cancel changes nothing and gives the same back.
    Escolher(2, 3, mrCancel);
    Fra->nSpeedButton->Click();
    EXPECT_TRUE(Visto.MultiSelecao);
    // The record was posted before this second browse, so dsBrowse shows that a cancelled pick
    // does not even start an edit.
    EXPECT_EQ(Pedido.State(), dsBrowse);
    EXPECT_EQ(CodFrase->AsInteger(), 2);
    EXPECT_EQ(S(Fra->nDBMemo->Text()), "Nota: Boa tarde");
    EXPECT_FALSE(C->GetMultiSelecao());
    EXPECT_EQ(S(C->ClientDataSet()->Filter()), "");
}

TEST_P(MemoAnnotationDB, OnDemandTheFilterIsAliasQualifiedAndTheServerSendsOnlyThatCompany) {
    Montar(true);
    Escolher(2, 3);
    Fra->nSpeedButton->Click();
    // Here the condition is sent with the module's query, so it carries that query's alias; the
    // fetch-all test above expects the same condition without it.
    EXPECT_EQ(S(Visto.Filtro.toUpper()), "(T_T.CODEMPRESA = 2)");
    EXPECT_EQ(Visto.Empresas, (QList<int>{2, 2, 2}));
    EXPECT_EQ(CodFrase->AsInteger(), 3);
    // No selection was made in this test, so it checks that the phrase arrived and not where in
    // the memo it went.
    EXPECT_TRUE(Fra->nDBMemo->Text().contains(QStringLiteral("Obrigado")));
}

TEST_P(MemoAnnotationDB, AKeyTextReachesTheServerOnlyInsideItsLiteral) {
    Montar(true);
    // A text key of 1,000 characters made of quotes and conditions.
    QString Chave;
    // Each piece has 13 characters: 76 of them make 988, the 77th makes 1001, and the cut to 1000
    // takes the final space. The result fills the OBS field exactly.
    while (Chave.size() < 1000) {
        Chave += QStringLiteral("x' or '1'='1 ");
    }
    Chave.truncate(1000);
    Pedido.Edit();
    Obs->SetAsString(Chave);
    Pedido.Post();
    // Now OBS supplies the value looked for in TEXTO. CODFRASE is null in this record, so its pair
    // adds no condition and the expected filter is the one on TEXTO alone.
    Definir("dmFrase", "TEXTO;CODIGO", "OBS;CODFRASE");
    // Makes sure the field kept all 1000 characters; a shortened key would weaken the check of the
    // filter.
    ASSERT_EQ(Obs->AsString(), Chave);
    QString Dobrada = Chave;
    // A quote inside an SQL literal is written twice, so x' or becomes x'' or and the whole key
    // stays one value.
    Dobrada.replace(u'\'', QStringLiteral("''"));
    // Escolher cannot serve here: it insists on locating a row, and this browse is expected to be
    // empty.
    Script.ExpectModal().Do([this](TModalWindow& W) {
        auto* C = dynamic_cast<TnFrmConsulta*>(&W);
        ASSERT_NE(C, nullptr);
        Visto.Filtro = C->FiltroPadrao();
        Visto.Empresas.clear();
        TDataSet* D = C->ClientDataSet();
        for (D->First(); !D->Eof(); D->Next()) {
            Visto.Empresas << D->FieldByName(QStringLiteral("CODEMPRESA"))->AsInteger();
        }
    }).Answer(mrCancel);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Visto.Filtro.toUpper()), S((QStringLiteral("(t_t.TEXTO = '") + Dobrada + QStringLiteral("')")).toUpper()));
    EXPECT_TRUE(Visto.Empresas.isEmpty()) << "no phrase has that text";
}

TEST_P(MemoAnnotationDB, EdgeCasesOfTheKeys) {
    Montar();
    struct TCaso {
        const char* Nome;
        const char* Lookup;
        const char* Chaves;
        // An invalid QVariant stands for null, in this field and in the two expected values
        // further down.
        QVariant EmpresaAntes;
        bool EmpresaSoLeitura;
        bool ObsSoLeitura;
        int PegaEmpresa, PegaCodigo;
        const char* Filtro;
        QVariant EmpresaDepois;
        QVariant CodFraseDepois;
        const char* ObsDepois;
    };
    // The picked row often differs from the record on purpose. In the first case company 3 is
    // picked while the record has 2, and 2 must remain, as a single pair brings the text and no
    // keys. In the last, the code is still copied although the memo refuses the text.
    const TCaso Casos[] = {
        {"one lookup key: no filter, text only", "TEXTO", "OBS", 2, false, false, 3, 1, "", 2, QVariant(), "Outra"},
        {"a null key: no condition", "CODEMPRESA;CODIGO;TEXTO", "CODEMPRESA;CODFRASE;OBS", QVariant(), false, false, 1, 1,
         "", 1, 1, "Frase um"},
        {"a read-only key is skipped", "CODEMPRESA;CODIGO;TEXTO", "CODEMPRESA;CODFRASE;OBS", QVariant(), true, false, 3, 1,
         "", QVariant(), 1, "Outra"},
        {"the memo's own key read-only: nothing inserted", "CODEMPRESA;CODIGO;TEXTO", "CODEMPRESA;CODFRASE;OBS", 2, false,
         true, 2, 1, "(CODEMPRESA = 2)", 2, 1, ""},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // The flags left by the previous case are lifted first, since the preparation below writes
        // to these same fields.
        Empresa->SetReadOnly(false);
        Obs->SetReadOnly(false);
        Pedido.Edit();
        if (C.EmpresaAntes.isValid()) {
            Empresa->SetValue(C.EmpresaAntes);
        } else {
            Empresa->Clear();
        }
        CodFrase->Clear();
        Obs->Clear();
        Pedido.Post();
        // Set after the Post, so that the read-only flag meets the frame's writing and not the
        // test's own.
        Empresa->SetReadOnly(C.EmpresaSoLeitura);
        Obs->SetReadOnly(C.ObsSoLeitura);
        Definir("dmFrase", C.Lookup, C.Chaves);
        Escolher(C.PegaEmpresa, C.PegaCodigo);
        Fra->nSpeedButton->Click();
        EXPECT_EQ(S(Visto.Filtro.toUpper()), C.Filtro);
        // A null field and an invalid QVariant both turn into an empty text, so one comparison
        // serves null and filled values alike.
        EXPECT_EQ(S(Empresa->AsString()), S(C.EmpresaDepois.toString()));
        EXPECT_EQ(S(CodFrase->AsString()), S(C.CodFraseDepois.toString()));
        EXPECT_EQ(S(Fra->nDBMemo->Text()), C.ObsDepois);
        // A pick may have left the record in edit; dropping that brings the dataset back to
        // browsing before the next case edits it.
        Pedido.Cancel();
    }
    Empresa->SetReadOnly(false);
    Obs->SetReadOnly(false);
}

TEST_P(MemoAnnotationDB, AltDownClicksTheButtonOnlyWhileItIsEnabled) {
    Montar();
    Fra->nSpeedButton->SetEnabled(false);
    Word Tecla = VK_DOWN;
    Fra->nDBMemo->KeyDown(Tecla, TShiftState{ssAlt});
    EXPECT_FALSE(Visto.Mostrado);
    Fra->nSpeedButton->SetEnabled(true);
    Escolher(2, 1, mrCancel);
    // Given again so that the second press does not depend on what the first call left in the
    // variable.
    Tecla = VK_DOWN;
    Fra->nDBMemo->KeyDown(Tecla, TShiftState{ssAlt});
    EXPECT_TRUE(Visto.Mostrado);
}

TEST_P(MemoAnnotationDB, MissingSetUpIsTheFramesErrorAndARaisingBrowseChangesNothing) {
    Montar();
    // The frame puts its own label in front of each set-up error, on a line of its own, so the
    // user can tell which control is meant.
    const QString Quadro = QStringLiteral("Quadro: ") + Fra->LabelCaption() + QStringLiteral("\r\n");
    Def()->SetLinkLookupDataSetNome(QString());
    EXPECT_THROW(Fra->nSpeedButtonClick(nullptr), EnFraControle);
    EXPECT_EQ(S(testutil::RaisedMessage([&] { Fra->nSpeedButtonClick(nullptr); })),
              S(Quadro + QStringLiteral("falta a clientdataset")));
    // A lookup dataset of no table module, without a browse-form class.
    TnClientDataSet Solta;
    // With a dataset given directly the first check passes, and the click goes on to fail at the
    // missing form class.
    Fra->SetClientDataSet(&Solta);
    EXPECT_EQ(S(testutil::RaisedMessage([&] { Fra->nSpeedButtonClick(nullptr); })),
              S(Quadro + QStringLiteral("falta a FConsultaClass")));
    // Solta ends with this test body while the frame lives until TearDown, so the frame must let
    // go of it here.
    Fra->SetClientDataSet(nullptr);

    // A browse form of the class given, which refuses the multiple selection asked: nothing shown,
    // nothing changed, the form back to its defaults.
    Def()->SetLinkLookupDataSetNome(QStringLiteral("dmFrase"));
    // A given class makes the frame build a form of its own in place of the module's, which is why
    // the owner and the identity of the form are compared below.
    Fra->SetConsultaClass(TnFrmConsulta::StaticClass());
    // With "Nota" selected, a phrase inserted in spite of the error would show in the memo's text.
    Selecionar(Editor(), 0, 4);
    EXPECT_TRUE(testutil::RaisedMessage([&] { Fra->nSpeedButton->Click(); }).contains(QStringLiteral("multiselecao")));
    ASSERT_NE(Fra->Consulta(), nullptr);
    EXPECT_EQ(Fra->Consulta()->Owner(), Fra) << "a form of the class is the frame's";
    EXPECT_NE(Fra->Consulta(), ConsultaDoModulo());
    EXPECT_EQ(Pedido.State(), dsBrowse);
    EXPECT_TRUE(CodFrase->IsNull());
    EXPECT_EQ(S(Fra->nDBMemo->Text()), "Nota: xx");
    EXPECT_EQ(S(Fra->Consulta()->ClientDataSet()->Filter()), "") << "back to its defaults";
}

TEST_P(MemoAnnotationDB, TheButtonFollowsTheMemo) {
    Montar();
    EXPECT_EQ(S(Fra->nSpeedButton->Caption()), "...");
    EXPECT_EQ(Fra->nSpeedButton->Width(), 19);
    EXPECT_EQ(Fra->nSpeedButton->Height(), 19);
    EXPECT_TRUE(Fra->nSpeedButton->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Fra->nSpeedButton->Left(), Fra->nLabel->Left() + Fra->nLabel->Width() + Fra->nDBMemo->Width() + 5);
    // With the "[ ]" button of the definition's lines: + 3.
    TStringList Linhas;
    Linhas.Add(QStringLiteral("[DATA]"));
    Def()->SetNomesValores(&Linhas);
    // The frame has to read the definition again before the click button appears; the Alinhar that
    // follows then places both buttons with the narrower gap.
    Fra->Configurar();
    ASSERT_TRUE(Fra->nBtnClique->Visible());
    Fra->Alinhar(60);
    EXPECT_EQ(Fra->nSpeedButton->Left(), Fra->nLabel->Left() + Fra->nLabel->Width() + Fra->nDBMemo->Width() + 3);
}

// ---- Unbound --------------------------------------------------------------------------------------

class MemoAnnotationND : public MemoAnnotationBase {
protected:
    // No dataset here: three frames share one window, and each one's field bears the name of a
    // key, which is how the memo frame can match its siblings to the key list.
    void Montar(bool ADemanda = false) {
        PrepararBanco(ADemanda);
        Empresa = Quadro(new TnFraCtrlNDEdit(Janela.get()), "CODEMPRESA", ftInteger, 0);
        CodFrase = Quadro(new TnFraCtrlNDEdit(Janela.get()), "CODFRASE", ftInteger, 30);
        Fra = Quadro(new TnFraCtrlNDMemoAnnotation(Janela.get()), "OBS", ftString, 60);
        TnFieldDefinicao* D = Fra->FieldDefinicao();
        D->SetLinkLookupDataSetNome(QStringLiteral("dmFrase"));
        D->SetLinkLookupKeyFields(QStringLiteral("CODEMPRESA;CODIGO;TEXTO"));
        D->SetLinkKeyFields(QStringLiteral("CODEMPRESA;CODFRASE;OBS"));
    }
    // The company frame of a filter screen: lists and ranges stay as typed.
    void EmpresaMultipla() {
        Empresa->FieldDefinicao()->SetLinkLookupMultiSelecao(true);
        // The definition is changed after the frame was set up, so the frame is configured again
        // to take it in.
        Empresa->Configurar();
    }
    template <class T>
    T* Quadro(T* F, const char* Nome, TFieldType Tipo, Integer Top) {
        F->SetParent(Janela.get());
        F->SetBounds(0, Top, 600, F->Height());
        // The field is created, then named and sized, and Configurar comes last so that the frame
        // sees a complete field. The local name hides the Campo helper used elsewhere.
        TField* Campo = F->CriarField(Tipo);
        Campo->SetFieldName(QString::fromLatin1(Nome));
        if (Tipo == ftString) {
            Campo->SetSize(200);
        }
        F->Configurar();
        return F;
    }
    QString Texto() const { return Fra->nMemo->Text(); }

    TnFraCtrlNDEdit* Empresa = nullptr;
    TnFraCtrlNDEdit* CodFrase = nullptr;
    TnFraCtrlNDMemoAnnotation* Fra = nullptr;
};

TEST_P(MemoAnnotationND, ASiblingsValueFiltersAndThePickFillsTheSiblingsAndTheCaret) {
    Montar(true);
    Empresa->SetText(QStringLiteral("2"));
    Fra->nMemo->SetText(QStringLiteral("Obs: "));
    // An empty selection at position 5, after "Obs: ", so the phrase must be added at the caret
    // without removing anything.
    Selecionar(Fra->nMemo->PlainTextEdit(), 5, 5);
    Escolher(2, 3);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Visto.Filtro.toUpper()), "(T_T.CODEMPRESA = 2)");
    EXPECT_EQ(Visto.Empresas, (QList<int>{2, 2, 2}));
    // Visto starts as toCadastro, so this value can only come from the form that was opened.
    EXPECT_EQ(Visto.Origem, toLookup);
    EXPECT_EQ(S(CodFrase->Text()), "3");
    EXPECT_EQ(S(Empresa->Text()), "2");
    EXPECT_EQ(S(Texto()), "Obs: Obrigado");

    // Cancel: nothing.
    Escolher(2, 1, mrCancel);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(CodFrase->Text()), "3");
    EXPECT_EQ(S(Texto()), "Obs: Obrigado");
}

TEST_P(MemoAnnotationND, ListsAndRangesGoThroughTheIntervalBuilder) {
    Montar(true);
    EmpresaMultipla();
    // The expected companies are counted by rows: "1;3" gives one phrase each, while "1..2" gives
    // one of company 1 and three of company 2.
    const std::pair<const char*, QList<int>> Casos[] = {{"1;3", {1, 3}}, {"1..2", {1, 2, 2, 2}}};
    for (const auto& [T, Empresas] : Casos) {
        SCOPED_TRACE(T);
        Empresa->SetText(QString::fromLatin1(T));
        Escolher(1, 1, mrCancel);
        Fra->nSpeedButton->Click();
        // The filter's text is compared with what the shared builder makes of the same input, so
        // the frame is held to using it; the rows below check the result independently.
        const QString Esperado =
            u'(' + nUtilInclusao::FilterInterval({QStringLiteral("t_t.CODEMPRESA")}, QString::fromLatin1(T), {tiNumeric},
                                                 false, 0, -1, false) +
            u')';
        EXPECT_EQ(S(Visto.Filtro.toUpper()), S(Esperado.toUpper()));
        QList<int> Vistas = Visto.Empresas;
        // The module's query has no order by, so the rows may arrive in any order and are sorted
        // before they are compared.
        std::sort(Vistas.begin(), Vistas.end());
        EXPECT_EQ(Vistas, Empresas) << "the server sent only those companies";
    }
}

TEST_P(MemoAnnotationND, TypedTextsReachTheFilterOnlyAsValues) {
    Montar(true);
    EmpresaMultipla();
    // A text that is no number of the key's type is refused before any browse opens.
    for (const char* T : {"1 or 1=1", "2 --", "1x"}) {
        SCOPED_TRACE(T);
        Empresa->SetText(QString::fromLatin1(T));
        EXPECT_FALSE(testutil::RaisedMessage([&] { Fra->nSpeedButton->Click(); }).isEmpty());
        EXPECT_FALSE(Visto.Mostrado);
    }
    // Interval texts: refused, or conditions of numbers only (quotes are literals).
    const QRegularExpression Permitido(QStringLiteral(R"(^[\s()=<>,0-9]*$)"));
    // Empty items, a range without a start, a lone bracket pair, a number of 1000 digits and a
    // quote followed by a condition.
    for (const QString& T : {QStringLiteral("1;;;"), QStringLiteral("..5"), QStringLiteral(")("),
                             QString(1000, u'9') + u';', QStringLiteral("1;2') or (1=1")}) {
        SCOPED_TRACE(S(T.left(20)));
        Empresa->SetText(T);
        QString Filtro;
        bool Salvou = false;
        try {
            // The filter is built without a click, so no browse opens and its text can be examined
            // directly.
            Filtro = Fra->MontarFiltro(nullptr, Salvou);
        } catch (const std::exception&) {
            // A refusal is as good as a harmless filter here, so the loop goes on to the next
            // text.
            continue;
        }
        QString Resto = Filtro.toUpper();
        // Literals go first, so that their contents are not judged as SQL. A filter such as
        // (T_T.CODEMPRESA IN (1,3)) then loses its column and its IN, leaving brackets, digits and
        // a comma, which pass; any other word would fail.
        Resto.remove(QRegularExpression(QStringLiteral("'[^']*'")));
        for (const char* P : {"T_T.CODEMPRESA", "IN", "OR", "AND"}) {
            Resto.remove(QString::fromLatin1(P));
        }
        EXPECT_TRUE(Permitido.match(Resto).hasMatch()) << S(Filtro);
    }
}

TEST_P(MemoAnnotationND, ADatasetParameterOfTheKeyTakesTheTextAndGetsItsValueBack) {
    Montar();
    // The browse form's dataset has a parameter named like the lookup key.
    TnFrmConsulta* C = Fra->Consulta();
    ASSERT_NE(C, nullptr);
    TParams* P = C->ClientDataSet() != nullptr ? dynamic_cast<TnClientDataSet*>(C->ClientDataSet())->Params() : nullptr;
    ASSERT_NE(P, nullptr);
    // The value 1 differs from the 2 typed in the frame, so both the change during the browse and
    // the return afterwards can be seen.
    P->CreateParam(ftInteger, QStringLiteral("CODEMPRESA"), ptInput)->SetValue(1);
    Empresa->SetText(QStringLiteral("2"));
    QString Durante;
    // Read while the form is open, because the old value is already back when the click returns.
    Script.ExpectModal().Do([&](TModalWindow&) { Durante = P->FindParam(QStringLiteral("CODEMPRESA"))->Value().toString(); })
        .Answer(mrCancel);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Durante), "2");
    EXPECT_EQ(P->FindParam(QStringLiteral("CODEMPRESA"))->Value().toInt(), 1) << "its value back";
    EXPECT_EQ(S(C->FiltroPadrao()), "") << "no condition for it";
}

TEST_P(MemoAnnotationND, WithoutSiblingsThereIsNoFilterAndTheLastKeyIsInserted) {
    Montar();
    // Empresa must not be used after this. The CODFRASE frame remains, yet without the first key's
    // frame it is not filled either, as the last check shows.
    delete Empresa;
    Escolher(3, 1);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Visto.Filtro), "");
    EXPECT_EQ(Visto.Empresas.size(), 5);
    EXPECT_EQ(S(Texto()), "Outra");
    EXPECT_EQ(S(CodFrase->Text()), "") << "no sibling list: none filled";
}

TEST_P(MemoAnnotationND, TheButtonSitsRightOfTheMemoOrGivesWayToTheClickButton) {
    Montar();
    Fra->SetWidth(500);
    // The button starts 1 pixel after the memo, and the 4 taken off here leave 3 pixels free at
    // its right: with a width of 500 it ends at 497.
    EXPECT_EQ(Fra->nMemo->Width(), 500 - Fra->nMemo->Left() - Fra->nSpeedButton->Width() - 4);
    EXPECT_EQ(Fra->nSpeedButton->Left(), Fra->nMemo->Left() + Fra->nMemo->Width() + 1);
    // Having a handler is what makes the click button visible; the next change of width lays the
    // frame out again around it.
    Fra->SetOnButtonClick([](TObject*) {});
    ASSERT_TRUE(Fra->nBtnClique->Visible());
    Fra->SetWidth(480);
    // The click button touches the memo, and the 1 taken off is left free at the right: with a
    // width of 480 it ends at 479.
    EXPECT_EQ(Fra->nMemo->Width(), 480 - Fra->nMemo->Left() - Fra->nBtnClique->Width() - 1);
    EXPECT_EQ(Fra->nBtnClique->Left(), Fra->nMemo->Left() + Fra->nMemo->Width());
}

// Becomes the last part of each test's name, so it must hold only letters, digits and underscores.
std::string NomeBanco(const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? "PostgreSQL" : "FirebirdEmbutido";
}
INSTANTIATE_TEST_SUITE_P(Bancos, MemoAnnotationDB, ::testing::Bool(), NomeBanco);
INSTANTIATE_TEST_SUITE_P(Bancos, MemoAnnotationND, ::testing::Bool(), NomeBanco);

}  // namespace

namespace {

// Gives the fetch-all cases a suite of their own on the same fixture; each of its tests calls
// Montar with false.
class MemoAnnotationNDNormal : public MemoAnnotationND {};

TEST_P(MemoAnnotationNDNormal, AModuleThatFetchesAllFiltersTheRowsItHas) {
    Montar(false);
    Empresa->SetText(QStringLiteral("2"));
    Escolher(2, 1);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(Visto.Empresas, (QList<int>{2, 2, 2})) << S(Visto.Filtro);
    EXPECT_EQ(S(CodFrase->Text()), "1");
    EXPECT_EQ(S(Texto()), "Bom dia");
}

// A module of the parameter screen whose class checks the company among the selection items.
class TdmPedidoSel : public TnDM {
    TARNEX_CLASS(TdmPedidoSel, TnDM)
public:
    explicit TdmPedidoSel(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        Dados = new TnClientDataSet(this);
        Campo<TnStringField>(Dados, "OBS", 200);
        Dados->CreateDataSet();
    }
    // Two names are listed but the test creates a parameter for the company alone, written in
    // another case. The filter is still expected to hold that one condition, so the match ignores
    // case and a name without a parameter adds nothing.
    static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEstab;codempresa"); }
    TnClientDataSet* Dados = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TdmPedidoSel) {}
TARNEX_CLASS_OPERATIONS(TdmPedidoSel)

TEST_P(MemoAnnotationNDNormal, WithoutSiblingsTheCheckedSelectionItemsFilterAndAnErrorThereFiltersNothing) {
    Montar(false);
    delete Empresa;
    TdmPedidoSel Modulo;
    TnDMSelecao Sel;
    TParam* P = Sel.CriarParam(QStringLiteral("CODEMPRESA"), 2);
    // Binding another field brings that field's definition, so the lookup texts given in Montar no
    // longer apply and are set again below.
    Fra->SetarField(Modulo.Dados->FieldByName(QStringLiteral("OBS")));
    TnFieldDefinicao* D = Fra->FieldDefinicao();
    D->SetLinkLookupDataSetNome(QStringLiteral("dmFrase"));
    D->SetLinkLookupKeyFields(QStringLiteral("CODEMPRESA;CODIGO;TEXTO"));
    D->SetLinkKeyFields(QStringLiteral("CODEMPRESA;CODFRASE;OBS"));
    Escolher(2, 2);
    Fra->nSpeedButton->Click();
    // The alias appears although the module fetches everything, unlike in the bound frame's
    // fetch-all test.
    EXPECT_EQ(S(Visto.Filtro.toUpper()), "(T_T.CODEMPRESA = 2)");
    EXPECT_EQ(Visto.Empresas, (QList<int>{2, 2, 2}));
    EXPECT_EQ(S(Texto()), "Boa tarde");

    // A value that has no literal: an unfiltered browse.
    P->SetDataType(ftUnknown);
    Escolher(1, 1, mrCancel);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Visto.Filtro), "");
    EXPECT_EQ(Visto.Empresas.size(), 5);
}

// The main-menu form of a program: the lookup's main action lives in its list.
class TFrmMenuAnotacao : public TnFrm, public InFrmMenu {
public:
    // The action is tied to the lookup by its name, act followed by the module's class name. Full
    // rights are granted so that the selection check alone decides whether the browse opens.
    TFrmMenuAnotacao() : TnFrm(nullptr) {
        SetName(QStringLiteral("frmMenuAnotacao"));
        Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionList"));
        Lista->OnPegarDireito = [](TObject*, TnAction*, Word& ADireito) { ADireito = nActionList_U::DireitoTotal; };
        Acao = new TnAction(this);
        Acao->SetName(QStringLiteral("actTdmFrase"));
        Acao->SetActionList(Lista);
        Acao->SetVerificaSelecao(QStringLiteral("CODEMPRESA"));
        Acao->SetControlaDireito(true);
    }
    TnActionList* Lista;
    TnAction* Acao;
};

TEST_P(MemoAnnotationNDNormal, UnderAMainMenuTheActionsSelectionMustPassOrNothingOpens) {
    Montar(false);
    TFrmMenuAnotacao Menu;
    rtl::Application().SetMainForm(&Menu);
    // Declared after Menu and so destroyed before it: however the test ends, the application stops
    // pointing at the form before the form is gone.
    struct TFim {
        ~TFim() { rtl::Application().SetMainForm(nullptr); }
    } Fim;
    TnDMSelecao Sel;
    Sel.SetIgnoreSeSemDicionario(true);
    // A null company makes the action's check ask for the selection, which is the modal form
    // cancelled next.
    TParam* P = Sel.CriarParam(QStringLiteral("CODEMPRESA"), rtl::Null());
    // The selection asked for is cancelled: the command stops, silently.
    Script.ExpectModal().Answer(mrCancel);
    // The handler is called directly so that the EAbort arrives at the check itself.
    EXPECT_THROW(Fra->nSpeedButtonClick(nullptr), EAbort);
    EXPECT_FALSE(Visto.Mostrado);
    EXPECT_EQ(ConsultaDoModulo(), nullptr);
    // With a value in place the check passes without asking, so the only form scripted from here
    // on is the browse.
    P->SetValue(2);
    Escolher(2, 1);
    Fra->nSpeedButtonClick(nullptr);
    EXPECT_TRUE(Visto.Mostrado);
    EXPECT_EQ(S(Texto()), "Bom dia");
}

INSTANTIATE_TEST_SUITE_P(Bancos, MemoAnnotationNDNormal, ::testing::Bool(), NomeBanco);

}  // namespace
