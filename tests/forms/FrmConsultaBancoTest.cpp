// The consultation form made by a table module over an embedded Firebird client table of 200
// rows: created through the module's form factory and bound to its dataset, searching the rows the
// module fetched, and going back to the default order on the same record when the module has a
// key (and without looking for one when it has none).
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "ui/nMaskEdit_U.h"

namespace {

// Runs the form a table module creates over a real database, with all rows fetched at once, so
// searching and filtering happen in the client dataset. Tabelas gives the statements that fill the
// table, the module class defined here says which form class to make, and SetUp connects the two
// through CriarForm. Tests write into the parameter frames and call the timer's handler
// themselves, so no test waits for an interval. The module's key name is shared static state,
// which SetUp puts back before each test.
QStringList Tabelas() {
    QStringList L{QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                                 "CIDADE varchar(20), DATACAD date, CODCID integer)")};
    for (int I = 1; I <= 200; ++I) {
        QString Nome = QStringLiteral("Cliente %1").arg(I, 3, 10, QChar(u'0'));
        // Three names break the pattern so that searches have known answers: one with an accent
        // and capitals, and two that share the prefix "Sil".
        if (I == 50) Nome = QStringLiteral("JOÃO");
        if (I == 120) Nome = QStringLiteral("Silva");
        if (I == 121) Nome = QStringLiteral("Silveira");
        // Days stop at 28, so each date exists in whatever month it falls. Row 120 gets "Par",
        // 2019-1-9 and city code 1.
        L << QStringLiteral("insert into CLIENTE values (%1, '%2', '%3', '2019-%4-%5', %6)")
                 .arg(I)
                 .arg(Nome, I % 2 == 0 ? QStringLiteral("Par") : QStringLiteral("Impar"))
                 .arg(1 + I % 12)
                 .arg(1 + I % 28)
                 .arg(1 + I % 3);
    }
    return L;
}

class TdmClienteConsulta : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteConsulta, TnDMClientDataSet)
public:
    explicit TdmClienteConsulta(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        // The custom form type goes together with ClassForm on the next line, and CriarForm then
        // makes a TnFrmConsulta.
        nClientDataSet->SetTipoForm(ntfConPersonalizado);
        nClientDataSet->ClassForm = TnFrmConsulta::StaticClass();
        // Every row in one packet: the form filters and searches what was fetched.
        nClientDataSet->SetPacketRecords(-1);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return Chave; }
    // Static and changeable so that a test can take the key away: "~" stands for no key. The value
    // outlives the module, so it has to be set again for the next test.
    static inline QString Chave = QStringLiteral("CODIGO");
};
TARNEX_IMPLEMENT_CLASS(TdmClienteConsulta) {}
TARNEX_CLASS_OPERATIONS(TdmClienteConsulta)

class FrmConsultaBancoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        rtl::RegisterClasses({TdmClienteConsulta::StaticClass()});
        TdmClienteConsulta::Chave = QStringLiteral("CODIGO");
        // The database must exist and be open before the module is created; false selects
        // Firebird.
        Banco = std::make_unique<moduloteste::TBancoModulo>(false, Tabelas());
        Banco->DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global points at this test's object for as long as the test runs, and TearDown sets
        // it back to null once the object is gone.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        DM = std::make_unique<TdmClienteConsulta>();
        DM->SetName(QStringLiteral("dmClienteConsulta"));
        // The cast gives null if the factory made some other class of form, which the first test
        // asserts against.
        Form.reset(dynamic_cast<TnFrmConsulta*>(DM->CriarForm()));
    }
    // Takes things down from the user to the used: the form, then the module whose dataset it
    // shows, then the SQL module, and the database last.
    void TearDown() override {
        Form.reset();
        DM.reset();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        Banco.reset();
    }
    TnClientDataSet* CDS() const { return DM->nClientDataSet; }
    TField* F(const char* Nome) const { return CDS()->FieldByName(QString::fromLatin1(Nome)); }
    void Escrever(int I, const QString& Texto) {
        auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(Form->FramesParametros().value(I));
        ASSERT_NE(Fra, nullptr);
        Fra->nMaskEdit->SetText(Texto);
        Fra->ControlOnChange()(Fra->nMaskEdit);
    }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TdmClienteConsulta> DM;
    std::unique_ptr<TnFrmConsulta> Form;
};

TEST_F(FrmConsultaBancoTest, TheModulesFactoryMakesTheFormBoundToItsRows) {
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->GetClientDataSet(), CDS());
    EXPECT_EQ(Form->DM(), DM.get());
    EXPECT_EQ(CDS()->RecordCount(), 200);

    // Two index fields give two parameter frames in the same order, so frame 0 searches NOME and
    // frame 1 CIDADE.
    Form->SetarIndice(QStringLiteral("NOME;CIDADE"));
    ASSERT_EQ(Form->FramesParametros().size(), 2);
    // "Sil" is a prefix of both "Silva" and "Silveira"; the search stops on the first of them in
    // the order.
    Escrever(0, QStringLiteral("Sil"));
    Form->nTimerTimer(nullptr);
    EXPECT_EQ(F("NOME")->AsString().toStdString(), "Silva");

    // Filtering by contained text on what the module fetched: without lookups the dataset's
    // filter does it, an accented letter typed standing for any letter.
    Escrever(0, QStringLiteral("joão"));
    // Item 1 is the contained-text method. The change handler is called by hand afterwards,
    // because setting the index in code stands in for the user's choice.
    dynamic_cast<InFraComboBox*>(Form->nFraCtrlNDComboBoxMetodo())->SetItemIndex(1);
    Form->nFraCtrlNDComboBoxMetodonComboBoxChange(nullptr);
    Form->nTimerTimer(nullptr);
    EXPECT_EQ(CDS()->RecordCount(), 1);
    EXPECT_EQ(F("CODIGO")->AsInteger(), 50);
}

TEST_F(FrmConsultaBancoTest, RetornarAoPadraoKeepsTheRecordWhenTheModuleHasAKey) {
    // Starts from a list with an order, a filter and a current record in the middle, so each thing
    // the reset has to undo or keep is present. Rows 101 to 200 pass the filter, hence 100
    // records.
    Form->SetarIndice(QStringLiteral("NOME"));
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 100"), false);
    ASSERT_EQ(CDS()->RecordCount(), 100);
    ASSERT_TRUE(CDS()->Locate(QStringLiteral("CODIGO"), 121));
    Form->RetornarAoPadrao();
    EXPECT_EQ(CDS()->Filter().toStdString(), "");
    EXPECT_FALSE(CDS()->Filtered());
    EXPECT_EQ(CDS()->IndexFieldNames().toStdString(), "");
    EXPECT_EQ(CDS()->RecordCount(), 200);
    // The record is found again by its key, 121, although removing the filter brought back 100
    // rows ahead of it.
    EXPECT_EQ(F("CODIGO")->AsInteger(), 121);

    // No key declared: reset, nothing looked for.
    TdmClienteConsulta::Chave = QStringLiteral("~");
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 100"), false);
    // The position after this second reset is not checked; only the filter and the row count are.
    CDS()->Locate(QStringLiteral("CODIGO"), 150);
    Form->RetornarAoPadrao();
    EXPECT_EQ(CDS()->Filter().toStdString(), "");
    EXPECT_EQ(CDS()->RecordCount(), 200);
}

}  // namespace
