// A record edited only by typing into its data-bound frames, posted and applied to an embedded
// Firebird file and to a PostgreSQL database of the test's own, then read back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QString>
#include <memory>

#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "frames/nFraCtrlDBGrid_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDQuery.h"
#include "platform/widgets/ActnList.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBMemo_U.h"

namespace {

// The bool parameter picks the database: false runs on embedded Firebird, true on PostgreSQL.
// Suite setup runs the three initialisations once, before a test builds its first dataset or
// frame.
class FraCtrlDBBanco : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nFrames::Inicializar();
    }
};

// A client dataset over a table keyed by CODIGO, through an SQL dataset and its provider.
struct TTabela {
    // Only wires the three parts together and opens nothing; the tests open Dados themselves.
    // Origem's own command has "where 1 = 0", which yields the columns of the table and no rows.
    // The rows come from the command text given to Dados, which poAllowCommandText lets the
    // provider run in place of Origem's.
    TTabela(const bancoteste::TBancoCatalogo& Banco, const QString& ATabela) {
        Origem.SetSQLConnection(Banco.DM->nSQLConnection);
        Origem.SetCommandText(QStringLiteral("select * from %1 where 1 = 0").arg(ATabela));
        Provedor.SetDataSet(&Origem);
        Provedor.SetOptions(TProviderOptions{poPropogateChanges, poAllowCommandText});
        // The fields exist only once the dataset is open, so the flags are set in this handler and
        // not in the constructor body. pfInKey marks CODIGO as the column that identifies a row
        // when an update is written. The handler captures this, so a TTabela must stay at the
        // address where it was built.
        Origem.AfterOpen = [this](TDataSet*) {
            Origem.FieldByName(QStringLiteral("CODIGO"))->SetProviderFlags(TProviderFlags{pfInUpdate, pfInWhere, pfInKey});
        };
        Dados.SetProvider(&Provedor);
        // ApplyUpdates sends what the change log holds, so the log has to be on before the first
        // edit.
        Dados.SetLogChanges(true);
        Dados.SetCommandText(QStringLiteral("select * from %1 order by CODIGO").arg(ATabela));
    }
    // The order of the members matters: destruction runs backwards, so Dados goes before the
    // provider it uses, and the provider before Origem.
    TnSQLDataSet Origem;
    TnDataSetProvider Provedor;
    TnClientDataSet Dados;
};

// Field values are never set from code here: each one enters through a control, and the assertions
// look at what the database returns. One pass covers a replaced text, a date typed without leading
// zeros, a decimal number and a choice from a list.
TEST_P(FraCtrlDBBanco, ARecordTypedIntoItsFramesIsAppliedAndReadsBackAsTyped) {
    // The row starts with NASCIMENTO and SALDO null, so those two edits are empty when typing
    // begins, while NOME already holds "Ana".
    bancoteste::TBancoCatalogo Banco(
        GetParam(), {QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                                    "NASCIMENTO date, SALDO numeric(12,2), SITUACAO varchar(1))"),
                     QStringLiteral("insert into CLIENTE values (1, 'Ana', null, null, 'A')")});
    TTabela T(Banco, QStringLiteral("CLIENTE"));
    TnClientDataSet& Dados = T.Dados;
    Dados.Open();
    ASSERT_EQ(Dados.RecordCount(), 1);
    // Declared after the table and before the form, so at the end of the test the form and its
    // frames go first, then the source, then the datasets.
    TDataSource Fonte;
    Fonte.SetDataSet(&Dados);

    TForm Form;
    Form.SetBounds(0, 0, 600, 300);
    // Binds a frame in a fixed order: parent, position, data source, field, and last the layout.
    // It returns the pointer with its own type, so the callers can reach nDBEdit or nDBComboBox.
    // The form is the owner of each frame, and nothing here deletes them.
    auto Quadro = [&](auto* Fra, const char* Campo, Integer Top) {
        Fra->SetParent(&Form);
        Fra->SetTop(Top);
        Fra->SetDataSource(&Fonte);
        Fra->SetarField(QString::fromLatin1(Campo));
        Fra->Alinhar(100);
        return Fra;
    };
    // As the dictionary leaves them: every character valid (the key filter turns "." into ",").
    for (Integer I = 0; I < Dados.FieldCount(); ++I) {
        Dados.Fields()->Fields(I)->SetValidChars(TFieldChars());
    }
    TField* Situacao = Dados.FieldByName(QStringLiteral("SITUACAO"));
    TStringList Linhas;
    Linhas.SetText(QStringLiteral("Ativo=A\r\nInativo=I"));
    // The list shows the name and the field stores the value: "Inativo=I" shows Inativo and writes
    // I. The definition belongs to the field and is filled before the combo frame is bound to it.
    dynamic_cast<ICampoDefinido*>(Situacao)->Definicao()->SetNomesValores(&Linhas);
    dynamic_cast<ICampoDefinido*>(Situacao)->Definicao()->SetComboBoxStyle(csDropDownList);
    auto* Nome = Quadro(new TnFraCtrlDBEdit(&Form), "NOME", 0);
    auto* Nascimento = Quadro(new TnFraCtrlDBEdit(&Form), "NASCIMENTO", 30);
    auto* Saldo = Quadro(new TnFraCtrlDBEdit(&Form), "SALDO", 60);
    auto* Combo = Quadro(new TnFraCtrlDBComboBox(&Form), "SITUACAO", 90);
    // Janela.Type finds its target by this name, so the names must match the strings used in the
    // typing below.
    Nome->nDBEdit->SetName(QStringLiteral("edNome"));
    Nascimento->nDBEdit->SetName(QStringLiteral("edNascimento"));
    Saldo->nDBEdit->SetName(QStringLiteral("edSaldo"));
    Form.SetVisible(true);
    TLiveWindow Janela(Form);

    Nome->nDBEdit->SetFocus();
    // With the old text selected, typing replaces it; otherwise "Ana Maria" would be mixed with
    // the "Ana" already there.
    Nome->nDBEdit->SelectAll();
    Janela.Type(QStringLiteral("edNome"), QStringLiteral("Ana Maria"));
    Janela.Type(QStringLiteral("edNascimento"), QStringLiteral("5/3/1990"));
    Janela.Type(QStringLiteral("edSaldo"), QStringLiteral("1234.56"));
    // Stands for the user picking the second entry. Index 1 is the line "Inativo=I", so SITUACAO
    // should become "I". Emitting the signal does not itself move the box's current index.
    emit Combo->nDBComboBox->ComboBox()->activated(1);  // Inativo
    Nome->nDBEdit->SetFocus();  // leaving the last edit writes it
    Dados.Post();
    // The argument is the number of errors tolerated and the result is the number that occurred,
    // so 0 means the update was accepted.
    ASSERT_EQ(Dados.ApplyUpdates(0), 0);

    // Reopening fetches the row again, so the checks below see what the database stored and not
    // what the client dataset kept in memory.
    Dados.Close();
    Dados.Open();
    EXPECT_EQ(Dados.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(Dados.FieldByName(QStringLiteral("NASCIMENTO"))->AsString(), QStringLiteral("05/03/1990"))
        << "the date completed";
    EXPECT_DOUBLE_EQ(Dados.FieldByName(QStringLiteral("SALDO"))->AsFloat(), 1234.56) << "the typed cents";
    EXPECT_EQ(Dados.FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("I"));
    Form.SetVisible(false);
}

// The rows of the grid have no table of their own: they are stored together as one packet in the
// text field ITENS of a single PEDIDO row. The test goes from a null field to two rows, reads them
// back, then deletes one and checks the stored packet itself.
TEST_P(FraCtrlDBBanco, RowsTypedIntoAGridFrameAreAppliedAsItsPacketAndReadBack) {
    // The two databases name their long text column type differently, so the create statement
    // takes it from the parameter.
    const QString Texto = GetParam() ? QStringLiteral("text") : QStringLiteral("blob sub_type text");
    bancoteste::TBancoCatalogo Banco(
        GetParam(), {QStringLiteral("create table PEDIDO (CODIGO integer not null primary key, ITENS %1)").arg(Texto),
                     QStringLiteral("insert into PEDIDO values (1, null)")});
    TTabela T(Banco, QStringLiteral("PEDIDO"));
    TnClientDataSet& Dados = T.Dados;
    // The column list is kept in the definition of the ITENS field, so it is given again after
    // each opening. SetarField must come later, since the grid's three columns come from this
    // list.
    const auto Abrir = [&] {
        Dados.Open();
        dynamic_cast<ICampoDefinido*>(Dados.FieldByName(QStringLiteral("ITENS")))
            ->Definicao()
            ->NomesValores()
            ->SetText(QStringLiteral("PRODUTO[DataType=ftInteger]\nHORA[DataType=ftTime]\n"
                                     "DESCRICAO[DataType=ftString,Size=40]"));
    };
    Abrir();
    TDataSource Fonte;
    Fonte.SetDataSet(&Dados);
    TForm Form;
    Form.SetBounds(0, 0, 900, 300);
    auto* Fra = new TnFraCtrlDBGrid(&Form);
    Fra->SetParent(&Form);
    Fra->SetDataSource(&Fonte);
    Fra->SetarField(QStringLiteral("ITENS"));
    Form.SetVisible(true);
    // This is the grid's inner dataset, separate from Dados. The pointer is taken after
    // SetarField, and taken again once the frame has been bound a second time.
    TnClientDataSet* Grade = Fra->Grade().nCds;
    ASSERT_EQ(Grade->Fields()->Count(), 3);
    EXPECT_EQ(Grade->RecordCount(), 0) << "a null field: no rows";
    // Writes only to the inner dataset. Its Post is what carries the rows into ITENS and puts
    // Dados in edit, as the check after the two calls shows.
    const auto Linha = [&](int Produto, const QString& Hora, const QString& Descricao) {
        Grade->Append();
        Grade->FieldByName(QStringLiteral("PRODUTO"))->SetAsInteger(Produto);
        Grade->FieldByName(QStringLiteral("HORA"))->SetAsString(Hora);
        Grade->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(Descricao);
        Grade->Post();
    };
    Linha(10, QStringLiteral("08:30:00"), QStringLiteral("Café"));
    // Quotes, an ampersand and angle brackets have a meaning in XML, and the packet is XML, so
    // this text returns intact only if it is escaped on writing and restored on reading. The
    // accents do the same for the character encoding.
    Linha(20, QStringLiteral("13:05:00"), QStringLiteral("Pão \"francês\" & <manteiga>"));
    EXPECT_EQ(Dados.State(), dsEdit) << "each row post writes the field";
    Dados.Post();
    ASSERT_EQ(Dados.ApplyUpdates(0), 0);

    // Another read of the table: the rows come back from the stored packet.
    Fra->SetDataSource(nullptr);
    // The frame stays unbound while the dataset closes and its column list is filled again;
    // afterwards it is bound with the same two calls as at the start.
    Dados.Close();
    Abrir();
    Fra->SetDataSource(&Fonte);
    Fra->SetarField(QStringLiteral("ITENS"));
    Grade = Fra->Grade().nCds;
    ASSERT_EQ(Grade->RecordCount(), 2);
    Grade->First();
    EXPECT_EQ(Grade->FieldByName(QStringLiteral("PRODUTO"))->AsInteger(), 10);
    // Only hours and minutes are compared, so the check does not depend on whether the seconds are
    // shown.
    EXPECT_EQ(Grade->FieldByName(QStringLiteral("HORA"))->AsString().left(5), QStringLiteral("08:30"));
    EXPECT_EQ(Grade->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("Café"));
    // Leaves the cursor on the second row, so the delete below removes product 20 and keeps
    // product 10.
    Grade->Next();
    EXPECT_EQ(Grade->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("Pão \"francês\" & <manteiga>"));
    // A delete in the grid (Ctrl+Del) reaches the database the same way.
    Fra->Grade().DataSetDelete->Execute();
    EXPECT_EQ(Dados.State(), dsEdit);
    Dados.Post();
    ASSERT_EQ(Dados.ApplyUpdates(0), 0);
    // Reads the column with a plain query, without the provider, Dados or the frame, and loads the
    // raw text into a separate client dataset. One row there proves that the delete reached the
    // stored packet.
    TFDQuery Consulta;
    Consulta.SetConnection(Banco.DM->nSQLConnection);
    Consulta.SQL()->SetText(QStringLiteral("select ITENS from PEDIDO where CODIGO = 1"));
    Consulta.Open();
    TClientDataSet Leitor;
    Leitor.SetXMLData(Consulta.Fields()->Fields(0)->AsString());
    EXPECT_EQ(Leitor.RecordCount(), 1);
    Form.SetVisible(false);
}

// Bool() yields false and true, so each test above runs twice, and the suffix tells which database
// failed.
INSTANTIATE_TEST_SUITE_P(Bancos, FraCtrlDBBanco, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
});

}  // namespace
