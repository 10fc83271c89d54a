// A filter dialog's frames made in filter mode and read back as a WHERE over their scroll box,
// run on an embedded Firebird file and on a PostgreSQL database of the test's own.
#include <gtest/gtest.h>

#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "frames/nUtilFrameFiltro.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "ui/nScrollBox_U.h"

namespace {

// The same select goes to the filter builder and to the counting query, so the condition built for
// it also fits the query it is run in.
const QString SQLPedidos = QStringLiteral("select t_t.* from PEDIDO t_t");

QStringList Esquema() {
    QStringList C{QStringLiteral("create table PEDIDO (CODIGO integer not null primary key, TIPO varchar(1), "
                                 "NOME varchar(30))")};
    // Every third row is an N, so codes 3, 6, 9 and 12 are N and the other eight are P. The
    // expected counts below rest on this.
    for (int I = 1; I <= 12; ++I) {
        C << QStringLiteral("insert into PEDIDO values (%1, '%2', 'Cliente %1')").arg(I).arg(I % 3 == 0 ? QStringLiteral("N") : QStringLiteral("P"));
    }
    return C;
}

// Each test runs once per database kind. The frames are built from an in-memory dataset that only
// supplies the field definitions, while the rows counted come from Banco.
class FiltroFrames : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 700, 500);
        Dados = std::make_unique<TnClientDataSetMem>(nullptr);
        Dados->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger, 0);
        Dados->FieldDefs()->Add(QStringLiteral("TIPO"), ftString, 1);
        Dados->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
        Dados->CreateDataSet();
        // The definition is completed before the frames are made, because the builder picks the
        // frame from it. A combo box field with a value list becomes a check list in filter mode.
        auto* Tipo = dynamic_cast<ICampoDefinido*>(Dados->FieldByName(QStringLiteral("TIPO")))->Definicao();
        Tipo->SetTipoControle(ntcComboBox);
        TStringList Itens;
        // Each line pairs the text shown with the value stored, so Pedido stands for P in the
        // table.
        Itens.SetText(QStringLiteral("Pedido=P\r\nNota=N"));
        Tipo->SetNomesValores(&Itens);
        nUtilFrame::CriarControlsFraFieldsDlg(Dados.get(), Form.get(), Caixa, ntcdNao, false, true, true);
    }

    TnFraControle* Quadro(const char* Nome) {
        return nUtilFrame::PegarControleCampo(Caixa, QString::fromLatin1(Nome), nullptr);
    }
    Integer Linhas(const QString& Filtro) {
        // Wrapping the filtered select in a count makes the database itself parse and run the
        // condition, so a syntax one of the two doesn't accept fails here.
        TDataSet* D = nUtilDB::AbrirSQL(QStringLiteral("select count(*) from (") + SQLPedidos +
                                            QStringLiteral(" where ") + Filtro + QStringLiteral(") x"),
                                        rtl::Null());
        // The count is copied out before the dataset is released.
        const Integer R = D->Fields()->Fields(0)->AsInteger();
        nUtilDB::LiberarDataSet(D);
        return R;
    }

    // Declared first, so the database exists before the other members are made and goes after
    // them.
    bancoteste::TBancoCatalogo Banco{GetParam(), Esquema()};
    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    std::unique_ptr<TnClientDataSetMem> Dados;
};

TEST_P(FiltroFrames, ValueListsRangesAndCheckedValuesBringTheirRows) {
    ASSERT_NE(dynamic_cast<TnFraCtrlNDCheckListBox*>(Quadro("TIPO")), nullptr);
    struct TCaso {
        const char* Codigo;
        const char* Tipo;
        const char* Nome;
        Integer Linhas;
    };
    // Codes 1 to 9 hold the N rows 3, 6 and 9, hence 3. The name "cliente 1" finds Cliente 1, 10,
    // 11 and 12, hence 4, and shows that case is ignored and that a partial name is enough.
    for (const TCaso& C : {TCaso{"1..9", "", "", 9}, TCaso{"1;5;7", "", "", 3}, TCaso{"1..9", "N", "", 3},
                           TCaso{"", "P", "", 8}, TCaso{"", "N;P", "cliente 1", 4}, TCaso{"4", "", "", 1}}) {
        // All three frames are set for each case, so an empty string clears what the last case
        // left.
        Quadro("CODIGO")->SetText(QString::fromLatin1(C.Codigo));
        Quadro("TIPO")->SetText(QString::fromLatin1(C.Tipo));
        Quadro("NOME")->SetText(QString::fromLatin1(C.Nome));
        InFraControle* Ultimo = nullptr;
        const QString Filtro = nUtilDB::MontarFiltroDlg(Caixa, Ultimo, nullptr, false, SQLPedidos, true, {});
        EXPECT_EQ(Linhas(Filtro), C.Linhas) << Filtro.toStdString();
    }
}

// The parameter is turned into a readable suffix, so a failure names the database it came from.
INSTANTIATE_TEST_SUITE_P(Bancos, FiltroFrames, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
});

}  // namespace
