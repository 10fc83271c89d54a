// The grid consultation form made by a table module of kind ntfConGrid over a client table of 50
// rows, on embedded Firebird and on PostgreSQL: the factory's form bound to the module's rows,
// title clicks ordering what was fetched, and the inclusion text of multi-selected rows.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConGrid_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "ui/nDBGrid_U.h"

namespace {

// Builds one create statement and then 50 inserts. The two-digit padding makes text order follow
// number order, so "Cliente 09" comes before "Cliente 10".
QStringList Tabelas() {
    QStringList L{QStringLiteral("create table {s}CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                                 "CIDADE varchar(20))")};
    for (int I = 1; I <= 50; ++I) {
        QString Nome = QStringLiteral("Cliente %1").arg(I, 2, 10, QChar(u'0'));
        // Starts with Z, so row 12 sorts behind every "Cliente NN": last in ascending order of
        // NOME, first in descending order.
        if (I == 12) Nome = QStringLiteral("Zé");
        L << QStringLiteral("insert into {s}CLIENTE values (%1, '%2', '%3')")
                 .arg(I)
                 .arg(Nome, I % 3 == 0 ? QStringLiteral("Leste") : QStringLiteral("Oeste"));
    }
    return L;
}

class TdmClienteConGrid : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteConGrid, TnDMClientDataSet)
public:
    explicit TdmClienteConGrid(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // Tabela is read while the module is being constructed, so it must hold the table name
        // before any instance is made.
        nSQLDataSet->SetCommandText(QStringLiteral("select * from ") + Tabela);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConGrid);
        // A packet size of -1 fetches all rows on opening, which lets the test expect a
        // RecordCount of 50.
        nClientDataSet->SetPacketRecords(-1);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    static inline QString Tabela;
};
TARNEX_IMPLEMENT_CLASS(TdmClienteConGrid) {}
TARNEX_CLASS_OPERATIONS(TdmClienteConGrid)

class FrmConGridBancoTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    // The order matters: the connection is opened first, then the table name and the global SQL
    // module are set, and only then is the module built, whose constructor reads Tabela. The form
    // comes last because the module makes it.
    void SetUp() override {
        rtl::RegisterClasses({TdmClienteConGrid::StaticClass()});
        Banco = std::make_unique<moduloteste::TBancoModulo>(GetParam(), Tabelas());
        Banco->DM->nSQLConnection->Open();
        TdmClienteConGrid::Tabela = Banco->Texto(QStringLiteral("{s}CLIENTE"));
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        DM = std::make_unique<TdmClienteConGrid>();
        DM->SetName(QStringLiteral("dmClienteGrade"));
        // The cast gives null when the module makes a form of another class, and the test asserts
        // against that first.
        Form.reset(dynamic_cast<TnFrmConGrid*>(DM->CriarForm()));
    }
    // Tears down in reverse order of dependence: the form shows the module's rows, and the
    // database goes last.
    void TearDown() override {
        Form.reset();
        DM.reset();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        Banco.reset();
    }
    TnClientDataSet* CDS() const { return DM->nClientDataSet; }
    TField* F(const char* Nome) const { return CDS()->FieldByName(QString::fromLatin1(Nome)); }
    // Compares without case because Firebird reports unquoted column names in upper case and
    // PostgreSQL in lower case. Returns -1 when no column shows the field.
    Integer Coluna(const char* Nome) const {
        for (Integer I = 0; I < Form->nDBGrid()->Columns()->Count(); ++I) {
            if (Form->nDBGrid()->Columns()->Items(I)->FieldName().compare(QLatin1String(Nome), Qt::CaseInsensitive) == 0) {
                return I;
            }
        }
        return -1;
    }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TdmClienteConGrid> DM;
    std::unique_ptr<TnFrmConGrid> Form;
};

TEST_P(FrmConGridBancoTest, TheModulesGridFormOrdersByTitlesAndGivesTheChosenKeys) {
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->GetClientDataSet(), CDS());
    EXPECT_EQ(CDS()->RecordCount(), 50);
    ASSERT_GE(Coluna("NOME"), 0);
    ASSERT_EQ(Form->nDBGrid()->Columns()->Count(), 3);

    // The first choice of the column orders ascending, so "Zé" is the last record; choosing it
    // again reverses the order and brings it to the front.
    Form->SelecionarColuna(Coluna("NOME"));
    CDS()->Last();
    EXPECT_EQ(F("NOME")->AsString().toStdString(), "Zé");
    Form->SelecionarColuna(Coluna("NOME"));
    CDS()->First();
    EXPECT_EQ(F("NOME")->AsString().toStdString(), "Zé");
    // Only the title of the ordering column is yellow; the title of CODIGO keeps the plain button
    // colour.
    EXPECT_EQ(Form->nDBGrid()->Columns()->Items(Coluna("NOME"))->Title()->Color(), clYellow);
    EXPECT_EQ(Form->nDBGrid()->Columns()->Items(Coluna("CODIGO"))->Title()->Color(), clBtnFace);

    Form->SelecionarColuna(Coluna("CODIGO"));
    Form->SetMultiSelecao(true);
    // Each pass moves to a record and includes it in the selection. Keys 1, 2 and 3 are
    // consecutive and collapse to "1..3"; 7 stands alone, giving "1..3;7".
    for (int C : {1, 2, 3, 7}) {
        ASSERT_TRUE(CDS()->Locate(QStringLiteral("CODIGO"), C, {}));
        Form->actIncluirInclusion()->Execute();
    }
    // Leaves the cursor on a record outside the selection, so the last check shows that building
    // the text does not move it.
    CDS()->Locate(QStringLiteral("CODIGO"), 5, {});
    EXPECT_EQ(Form->MultiSelecaoValor(QStringLiteral("CODIGOEMPRESA;CODIGO"), nullptr).toStdString(), "1..3;7");
    EXPECT_EQ(F("CODIGO")->AsInteger(), 5);
}

// The parameter picks the database, false for Firebird and true for PostgreSQL. Names given to
// googletest may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmConGridBancoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return std::string(I.param ? "PostgreSQL" : "FirebirdEmbutido");
                         });

}  // namespace
