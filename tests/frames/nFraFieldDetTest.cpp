// The field detail frame on a database of the test's own (embedded Firebird and PostgreSQL): a
// record form over CLIENTE whose field CODEND shows the record form of the address module
// (ENDERECO, key CODEND) embedded; the key loaded, typed into and saved as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Datas.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFraFieldDet_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/DebugViewer.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nCoolBar_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nScrollBox_U.h"

namespace {

// Statements that build the database, in the order they have to run. Client 1 points to address 7
// and client 2 to none, while address 8 belongs to nobody and serves as a key to switch to.
QStringList Tabelas() {
    return {QStringLiteral("create table ENDERECO (CODEND integer not null, RUA varchar(40))"),
            QStringLiteral("create unique index IX_ENDERECO on ENDERECO (CODEND)"),
            QStringLiteral("insert into ENDERECO values (7, 'Rua Sete')"),
            QStringLiteral("insert into ENDERECO values (8, 'Rua Oito')"),
            QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), CODEND integer)"),
            QStringLiteral("insert into CLIENTE values (1, 'Ana', 7)"),
            QStringLiteral("insert into CLIENTE values (2, 'Bia', null)")};
}

class TdmEndereco : public TnDMClientDataSet {
    TARNEX_CLASS(TdmEndereco, TnDMClientDataSet)
public:
    explicit TdmEndereco(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from ENDERECO"));
        nClientDataSet->SetCommandText(QStringLiteral("select * from ENDERECO"));
        nClientDataSet->Caption = QStringLiteral("Endereços");
        // -1 fetches all rows at once, so a key can be looked up and the records counted without a
        // further packet.
        nClientDataSet->SetPacketRecords(-1);
        // The text given to the detail frame is looked up through this index, and a key that is
        // not found is written into its last field.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODEND"));
        // Set on opening, when the fields exist. This is what makes validation refuse an address
        // with an empty RUA.
        nClientDataSet->AfterOpen = [this](TDataSet*) {
            nClientDataSet->FieldByName(QStringLiteral("RUA"))->SetRequired(true);
        };
        ++Criados;
    }
    ~TdmEndereco() override { --Criados; }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEND"); }
    // Modules alive at this moment, raised in the constructor and lowered in the destructor. The
    // tests use it to see that a frame makes exactly one module and takes it along when it goes.
    static inline int Criados = 0;
};
TARNEX_IMPLEMENT_CLASS(TdmEndereco) {}
TARNEX_CLASS_OPERATIONS(TdmEndereco)

class TdmClienteDet : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteDet, TnDMClientDataSet)
public:
    explicit TdmClienteDet(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // The order is fixed so that First is client 1, with an address, and Next is client 2,
        // without one.
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE order by CODIGO"));
        nClientDataSet->SetCommandText(QStringLiteral("select * from CLIENTE order by CODIGO"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetPacketRecords(-1);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteDet) {}
TARNEX_CLASS_OPERATIONS(TdmClienteDet)

TnFieldDefinicao* Def(TField* F) {
    return nClientDataSet_U::DefinicaoDe(F);
}

// Runs against either database, chosen by the parameter. DM and Form stand for the outer record;
// the address module and its embedded form are made by the frame under test.
class FraFieldDet : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        rtl::RegisterClasses({TdmEndereco::StaticClass(), TdmClienteDet::StaticClass()});
        // Only the address module is looked up by name, from the link of the field. The client
        // module is created directly and needs no entry here.
        nUtilForm::RegistrarClasse(TdmEndereco::StaticClass());
        // The record form the modules make by kind is registered by the program, not the library.
        if (nUtilForm::AcharClasse(QStringLiteral("TnFrmCadScrollBox")) == nullptr) {
            // Registered only when absent, since another suite in the same process may have done
            // it before.
            nUtilForm::RegistrarClasse(TnFrmCadScrollBox::StaticClass());
        }
    }
    void SetUp() override {
        // The embedded record form is made by the module without an action, as in tests.
        nUtil::DefinirModoTeste(true);
        Banco = std::make_unique<bancoteste::TBancoCatalogo>(GetParam(), Tabelas());
        Banco->DM->SetUsuarioNaoNivel2(true);
        // Grants full rights to every action that asks, so none of the form's commands is refused
        // for lack of permission.
        Lista.OnPegarDireito = [](TObject*, TnAction*, Word& ADireito) { ADireito = nActionList_U::DireitoTotal; };
        Acao.SetName(QStringLiteral("actClienteDet"));
        Acao.SetActionList(&Lista);
        DM = std::make_unique<TdmClienteDet>();
        DM->SetName(QStringLiteral("dmClienteDet"));
        // The fields exist only once the dataset is open, so their definitions are filled in after
        // this and before the form is configured.
        DM->nClientDataSetOpen();
        Def(Campo("CODEND"))->SetTipoControle(ntcFieldDet);
        // The name leads to the class TdmEndereco: the lookup puts a T in front, as the error for
        // "dmNenhum" in the last test shows.
        Def(Campo("CODEND"))->SetLinkLookupCadastro(QStringLiteral("dmEndereco"));
        Form.reset(new TnFrmCadScrollBox(nullptr, &Acao));
        // Called by hand because a plain C++ new does not run this second stage of construction.
        Form->AfterConstruction();
        Form->SetClientDataSet(DM->nClientDataSet);
    }
    void TearDown() override {
        // The form goes first because its controls use the dataset of the module, and the module
        // goes before the database it reads from.
        Form.reset();
        DM.reset();
        Banco.reset();
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
        // Checked last, when everything that could own an address module has been released.
        EXPECT_EQ(TdmEndereco::Criados, 0);
    }
    TField* Campo(const char* Nome) const { return DM->nClientDataSet->FieldByName(QString::fromLatin1(Nome)); }
    // Lets the form build its frames and then searches the scroll box for the detail frame.
    // Answers null when there is none, so the tests assert on the result before using it.
    TnFraFieldDet* Configurar() {
        Form->Configurar();
        for (TControl* C : nGanchosFrame::FramesDe(Form->nScrollBox)) {
            if (auto* F = dynamic_cast<TnFraFieldDet*>(C)) {
                return F;
            }
        }
        return nullptr;
    }
    // The detail frame of the embedded form's field.
    TnFraCtrlDBEdit* FrameDetalhe(TnFraFieldDet* Fra, const char* Nome) const {
        // Goes from the field of the detail dataset to its definition and from there to the frame
        // attached to it. Null if that frame is of another class.
        return dynamic_cast<TnFraCtrlDBEdit*>(Def(Fra->ClientDataSet()->FieldByName(QString::fromLatin1(Nome)))->Control());
    }
    // Asks over a connection of its own, so the answer comes from the database and not from the
    // records held by the client datasets. "<nenhum>" marks a missing row, as distinct from an
    // empty street.
    QString RuaNoBanco(int CodEnd) const {
        TFDConnection C;
        Banco->Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(QStringLiteral("select RUA from ENDERECO where CODEND = %1").arg(CodEnd));
        Q.Open();
        return Q.Eof() ? QStringLiteral("<nenhum>") : Q.Fields()->Fields(0)->AsString();
    }

    std::unique_ptr<bancoteste::TBancoCatalogo> Banco;
    TnActionList Lista;
    // Declared after Lista because it is constructed with a pointer to it, and so it is also
    // destroyed before it.
    TnAction Acao{&Lista};
    std::unique_ptr<TdmClienteDet> DM;
    std::unique_ptr<TnFrmCadScrollBox> Form;
};

TEST_P(FraFieldDet, TheAddressModulesRecordFormIsEmbeddedOnTheRecordOfTheKey) {
    TnFraFieldDet* Fra = Configurar();
    ASSERT_NE(Fra, nullptr);
    EXPECT_EQ(Fra->Control(), Fra->nDBScrollBox);
    TnDMClientDataSet* Detalhe = Fra->DMClientDataSet();
    ASSERT_NE(Detalhe, nullptr);
    EXPECT_STREQ(Detalhe->ClassName(), "TdmEndereco");
    // An unnamed module is a fresh one of the frame's own, not an instance found by its name.
    EXPECT_EQ(Detalhe->Name(), QString()) << "a new unnamed module";
    EXPECT_EQ(TdmEndereco::Criados, 1);
    TnFrmCadScrollBox* Embutido = Fra->Form();
    ASSERT_NE(Embutido, nullptr);
    EXPECT_EQ(Embutido->Parent(), Fra->nDBScrollBox);
    EXPECT_EQ(Embutido->Align(), alClient);
    EXPECT_EQ(Embutido->BorderStyle(), bsNone);
    EXPECT_TRUE(Embutido->Visible());
    EXPECT_EQ(Embutido->FormPai(), Form.get());
    EXPECT_FALSE(Embutido->nCoolBar()->Visible());
    // 0 means no shortcut, which leaves the insert key to the outer form.
    EXPECT_EQ(Embutido->actDataSetInsert()->ShortCut(), 0);
    EXPECT_FALSE(Fra->ClientDataSet()->AutoInsert);
    EXPECT_EQ(Fra->ClientDataSet(), Detalhe->nClientDataSet);

    // The record of client 1 shows address 7; client 2 has none: a blank address is started.
    DM->nClientDataSet->First();
    // Nobody touches the detail here: the outer record changes, the frame receives 7 as its text
    // and moves the address dataset to that key.
    EXPECT_EQ(Fra->ClientDataSet()->FieldByName(QStringLiteral("RUA"))->AsString(), QStringLiteral("Rua Sete"));
    DM->nClientDataSet->Next();
    // A null CODEND reaches the frame as an empty text, which starts a blank address.
    EXPECT_EQ(Fra->ClientDataSet()->State(), dsInsert);
    DM->nClientDataSet->First();
    EXPECT_EQ(Fra->ClientDataSet()->State(), dsBrowse) << "the blank record untouched goes";
    EXPECT_EQ(Fra->ClientDataSet()->FieldByName(QStringLiteral("CODEND"))->AsInteger(), 7);
    // A second Configurar of the record form makes no second module.
    Form->Configurar();
    EXPECT_EQ(TdmEndereco::Criados, 1);
}

TEST_P(FraFieldDet, SetTextLocatesAppendsOrStays) {
    TnFraFieldDet* Fra = Configurar();
    ASSERT_NE(Fra, nullptr);
    TnClientDataSet* D = Fra->ClientDataSet();
    TField* CodEnd = D->FieldByName(QStringLiteral("CODEND"));
    TField* Rua = D->FieldByName(QStringLiteral("RUA"));
    DM->nClientDataSet->First();

    // 8 is in the table, so the frame only moves to the row and the dataset stays in browse.
    Fra->SetText(QStringLiteral("8"));
    EXPECT_EQ(D->State(), dsBrowse);
    EXPECT_EQ(Rua->AsString(), QStringLiteral("Rua Oito"));

    // The same key again leaves an edit alone.
    D->Edit();
    Rua->SetAsString(QStringLiteral("Rua Oito B"));
    // Locating again would drop the pending edit, so an unchanged key has to be left alone.
    Fra->SetText(QStringLiteral("8"));
    EXPECT_EQ(D->State(), dsEdit);
    EXPECT_EQ(Rua->AsString(), QStringLiteral("Rua Oito B"));
    D->Cancel();

    // Counted beforehand to show that cancelling the new record for key 99 leaves no row behind.
    const Integer Linhas = D->RecordCount();
    Fra->SetText(QStringLiteral("99"));
    EXPECT_EQ(D->State(), dsInsert);
    EXPECT_EQ(CodEnd->AsInteger(), 99) << "the key goes into the last index field";
    D->Cancel();
    EXPECT_EQ(D->RecordCount(), Linhas);

    // A text that is no key of the index's type is refused; the detail stays.
    Fra->SetText(QStringLiteral("7"));
    // Starts with a valid number but is no integer as a whole, so it has to raise and not be cut
    // down to 7.
    EXPECT_FALSE(testutil::RaisedMessage([&] { Fra->SetText(QStringLiteral("7 or 1=1")); }).isEmpty());
    EXPECT_EQ(D->State(), dsBrowse);
    EXPECT_EQ(CodEnd->AsInteger(), 7);

    // "" on a record that is not new: one blank record, and no other while it is inserted.
    ASSERT_EQ(D->State(), dsBrowse);
    Fra->SetText(QString());
    ASSERT_EQ(D->State(), dsInsert);
    EXPECT_TRUE(CodEnd->IsNull());
    // Typed so that a second blank record would be noticed: it would take this text off the
    // screen.
    Rua->SetAsString(QStringLiteral("Digitada"));
    Fra->SetText(QString());
    EXPECT_EQ(D->State(), dsInsert);
    EXPECT_EQ(Rua->AsString(), QStringLiteral("Digitada")) << "no second blank record";
    D->Cancel();
}

TEST_P(FraFieldDet, TypingInTheEmbeddedFormMarksTheOuterFieldAndSavingPostsTheDetail) {
    // Has to be listening before the frame is configured, as the messages are sent while the frame
    // works.
    testutil::TDebugViewer Visor;
    ASSERT_TRUE(Visor.Ok());
    TnFraFieldDet* Fra = Configurar();
    ASSERT_NE(Fra, nullptr);
    Form->SetBounds(0, 0, 900, 700);
    // Typing needs a visible form and the focus; the events are processed so that both are in
    // effect.
    Form->Show();
    QApplication::processEvents();
    DM->nClientDataSet->First();
    // The result is dropped: the call is there to leave the messages of the set-up out of the
    // later check.
    Visor.Textos();

    TnFraCtrlDBEdit* Rua = FrameDetalhe(Fra, "RUA");
    ASSERT_NE(Rua, nullptr);
    // The live window finds its target by name, so the inner edit gets one of its own.
    Rua->nDBEdit->SetName(QStringLiteral("edRuaDetalhe"));
    Rua->nDBEdit->SetFocus();
    Rua->nDBEdit->SelectAll();
    TLiveWindow(*Form).Type(QStringLiteral("edRuaDetalhe"), QStringLiteral("Rua Nova"));
    EXPECT_EQ(DM->nClientDataSet->State(), dsEdit) << "the outer record goes into edit";
    EXPECT_EQ(Fra->ClientDataSet()->State(), dsEdit);

    // The outer save reads the text: the detail is posted (and applied by its form) first.
    ASSERT_TRUE(Form->actDataSetPost()->Execute());
    EXPECT_EQ(DM->nClientDataSet->State(), dsBrowse);
    EXPECT_EQ(Fra->ClientDataSet()->State(), dsBrowse);
    EXPECT_EQ(Campo("CODEND")->AsInteger(), 7);
    EXPECT_EQ(RuaNoBanco(7), QStringLiteral("Rua Nova"));
    // PostgreSQL names its fields in lower case.
    const QStringList Textos = Visor.Textos().join(u'|').toUpper().split(u'|');
    EXPECT_TRUE(Textos.contains(QStringLiteral("CODENDGETTEXT = 7"))) << Textos.join(u'|').toStdString();

    Visor.Textos();
    // Leaving for client 2 and coming back makes the outer field hand 7 to the frame again.
    DM->nClientDataSet->Next();
    DM->nClientDataSet->First();
    EXPECT_TRUE(Visor.Textos().join(u'|').toUpper().split(u'|').contains(QStringLiteral("CODENDSETTEXT(7)")));
    Form->Close();
}

TEST_P(FraFieldDet, ADetailItsValidationRefusesStopsTheOuterSave) {
    TnFraFieldDet* Fra = Configurar();
    ASSERT_NE(Fra, nullptr);
    DM->nClientDataSet->First();
    TnClientDataSet* D = Fra->ClientDataSet();
    D->Edit();
    // RUA was marked as required when the module opened its dataset, so this address can no longer
    // be posted.
    D->FieldByName(QStringLiteral("RUA"))->Clear();
    DM->nClientDataSet->Edit();
    // Reading the text is not passive: it posts the pending detail, and the validation error comes
    // out of that. The value itself is of no interest here.
    const QString Erro = testutil::RaisedMessage([&] { (void)Fra->Text(); });
    EXPECT_TRUE(Erro.toUpper().contains(QStringLiteral("'RUA'"))) << Erro.toStdString();
    EXPECT_EQ(D->State(), dsEdit);
    // Nothing was typed, so the change is announced by hand, as typing in the embedded form would
    // do. The Post that follows then asks the frame for its text and meets the same refusal.
    Fra->nDBScrollBox->DoChange(Fra);
    EXPECT_FALSE(testutil::RaisedMessage([&] { DM->nClientDataSet->Post(); }).isEmpty());
    EXPECT_EQ(DM->nClientDataSet->State(), dsEdit) << "the outer save stops";
    EXPECT_EQ(RuaNoBanco(7), QStringLiteral("Rua Sete"));
    D->Cancel();
    DM->nClientDataSet->Cancel();
}

TEST_P(FraFieldDet, FreeingTheFrameFreesTheModuleAndBadSetUpsFailInConfigurar) {
    TnFraFieldDet* Fra = Configurar();
    ASSERT_NE(Fra, nullptr);
    ASSERT_EQ(TdmEndereco::Criados, 1);
    TnFraCtrlDBEdit* Rua = FrameDetalhe(Fra, "RUA");
    // The frames inside the embedded form have a change handler attached, so deleting the outer
    // frame has to cope with live links between the two.
    ASSERT_TRUE(bool(Rua->ControlOnChange()));
    delete Fra;
    EXPECT_EQ(TdmEndereco::Criados, 0);

    // An owner that is not a record form, a module name that is registered nowhere.
    TDataSource Fonte;
    Fonte.SetDataSet(DM->nClientDataSet);
    // A plain form and not a record form, so the frame's cast of its owner fails.
    TForm Outro;
    auto* Solto = new TnFraFieldDet(&Outro);
    Solto->SetParent(&Outro);
    Solto->SetDataSource(&Fonte);
    EXPECT_EQ(testutil::RaisedClassAndMessage([&] { Solto->SetarField(QStringLiteral("CODEND")); }),
              QStringLiteral("EInvalidCast: Invalid class typecast"));
    // The failed set-up leaves no address module behind.
    EXPECT_EQ(TdmEndereco::Criados, 0);
    Def(Campo("CODEND"))->SetLinkLookupCadastro(QStringLiteral("dmNenhum"));
    // This one has the right kind of owner, so it gets past the cast and fails on looking up the
    // module.
    auto* SemModulo = new TnFraFieldDet(Form.get());
    SemModulo->SetParent(Form->nScrollBox);
    SemModulo->SetDataSource(&Fonte);
    EXPECT_EQ(testutil::RaisedMessage([&] { SemModulo->SetarField(QStringLiteral("CODEND")); }),
              QStringLiteral("Formulário 'TdmNenhum' não encontrado!"));
}

// Bool() supplies false and true, so each test runs once per database. The names become part of
// the test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Bancos, FraFieldDet, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? std::string("PostgreSQL") : std::string("FirebirdEmbutido");
});

}  // namespace
