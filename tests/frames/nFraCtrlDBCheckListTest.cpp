// The data-bound check list over a client dataset: loading each record, user clicks that edit
// and write at once, the popup, the layout and the horizontal variant.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <memory>

#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "frames/nFraCtrlDBCheckListBox_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nScrollBox_U.h"

#include "tests/data/BancoCatalogoTeste.h"
#include "tests/frames/CliqueLista.h"

namespace {

// Comparing std::string values lets a failed check print readable text, and the expected side can
// be a plain literal.
std::string Txt(const QString& T) {
    return T.toStdString();
}

// The table lives in memory, so these tests need no database. Two owners split the objects: Form
// owns the panel and the frames, Dono owns the table and the data source. The raw pointers below
// only refer to objects held by one of the two.
class FraDBCheckListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Painel = new TnScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 690, 490);
        Dono = std::make_unique<TComponent>(nullptr);
        Tabela = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Tabela);
        Tabela->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Tabela->FieldDefs()->Add(QStringLiteral("ESCOLHA"), ftString, 200);
        Tabela->CreateDataSet();
        Tabela->AppendRecord({1, QStringLiteral("2")});
        Tabela->AppendRecord({2, QVariant()});
        // An untidy value on purpose: it has an empty part, a 9 that no list here defines, a
        // repeated 1, and an order unlike that of the items. With the items 1, 2 and 3 it loads as
        // "1;3".
        Tabela->AppendRecord({3, QStringLiteral("3;;1;9;1")});
        Tabela->First();
    }
    // The form goes first, so the frames are destroyed while the data source and table they are
    // bound to still exist.
    void TearDown() override {
        Form.reset();
        Dono.reset();
    }
    TField* Campo() { return Tabela->FieldByName(QStringLiteral("ESCOLHA")); }
    // A bound frame of the kind over ESCOLHA, its definition's lines given as "a|b".
    template <class T = TnFraCtrlDBCheckListBox>
    T* Quadro(const QString& Lista, TnTipoControle Tipo = ntcCheckListBox) {
        // The class is looked up by kind in the frame table and not named directly, so the test
        // also covers that the kind maps to T.
        auto* Fra = dynamic_cast<T*>(nUtilFrame::ClasseFraControle(Tipo, ntcdSim)->CreateInstance(Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Painel);
        Fra->SetAlign(alTop);
        TStringList L;
        // Each "|" becomes a line break, so "Sim=1|Não=2" turns into two lines, one for each item.
        L.SetText(QString(Lista).replace(u'|', QLatin1String("\r\n")));
        // The items are read from the field's definition, so it is filled before SetarField binds
        // the frame.
        dynamic_cast<ICampoDefinido*>(Campo())->Definicao()->SetNomesValores(&L);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("ESCOLHA"));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    std::unique_ptr<TForm> Form;
    TnScrollBox* Painel = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Tabela = nullptr;
    TDataSource* Fonte = nullptr;
};

// Walks the three records and checks that showing a value leaves the dataset in browse and
// unmodified. If loading were taken for a click, merely moving through the table would mark each
// record as changed.
TEST_F(FraDBCheckListTest, EachRecordLoadsItsTextAndLoadingMarksNothing) {
    auto* Fra = Quadro(QStringLiteral("Sim=1|Não=2|Talvez=3"));
    Integer Cliques = 0;
    Fra->SetControlOnChange([&](TObject*) { ++Cliques; });
    // The first record was loaded before the items existed: Configurar loads it again.
    for (const char* Esperado : {"2", "", "1;3"}) {
        EXPECT_EQ(Txt(Fra->Text()), Esperado);
        EXPECT_EQ(Tabela->State(), dsBrowse) << Esperado;
        EXPECT_FALSE(Tabela->Modified()) << Esperado;
        Tabela->Next();
    }
    // The last Next was called on the third record and had nowhere to go, so the frame still shows
    // "1;3", and 2 is the one value left unchecked.
    EXPECT_EQ(Txt(Fra->UnChecked()), "2");
    EXPECT_EQ(Cliques, 0) << "loading runs no click handler";
    EXPECT_EQ(Fra->nCheckListBox->Items()->Count(), 3);
    // The values come in item order, one to a line, with a line break after the last one too.
    EXPECT_EQ(Txt(Fra->Valores()->Text()), "1\r\n2\r\n3\r\n");
}

// The record starts as "2". Checking the first item gives "1;2", unchecking the second gives "1",
// and checking it again gives "1;2". The field is read after each click with no Post between,
// which proves that a click writes straight away.
TEST_F(FraDBCheckListTest, AUserClickEditsMarksAndWritesAtOnceKeepingTheFirstClick) {
    auto* Fra = Quadro(QStringLiteral("Sim=1|Não=2"));
    QList<TObject*> Remetentes;
    Fra->SetControlOnChange([&](TObject* Sender) { Remetentes << Sender; });
    // The form is shown and its pending events are run, so the list is laid out before it is
    // clicked.
    Form->Show();
    QApplication::processEvents();
    QListWidget* Lista = Fra->nCheckListBox->ListWidget();
    ASSERT_EQ(Tabela->State(), dsBrowse);
    ClicarCaixa(Lista, 0);
    EXPECT_EQ(Tabela->State(), dsEdit);
    EXPECT_TRUE(Tabela->Modified());
    EXPECT_TRUE(Fra->nCheckListBox->Checked(0)) << "the click entering edit is kept";
    EXPECT_EQ(Txt(Campo()->AsString()), "1;2") << "written at once";
    ASSERT_EQ(Remetentes.size(), 1);
    EXPECT_EQ(Remetentes[0], Fra->nCheckListBox);
    ClicarCaixa(Lista, 1);
    EXPECT_EQ(Txt(Campo()->AsString()), "1");
    ClicarCaixa(Lista, 1);
    EXPECT_EQ(Txt(Campo()->AsString()), "1;2");
    Tabela->Post();
    // Moves to the null record and back, so the text checked last is loaded from the posted record
    // and is not what the clicks left on screen.
    Tabela->Next();
    EXPECT_EQ(Txt(Fra->Text()), "");
    Tabela->First();
    EXPECT_EQ(Txt(Fra->Text()), "1;2");
    // Three clicks gave three notices; the Post and the two moves between records added none.
    EXPECT_EQ(Remetentes.size(), 3);
}

// Each command starts from "2" alone. Marking all gives "1;2;3", unmarking all gives an empty
// text, and inverting gives "1;3". Only the first two call the handler, so the table of cases
// states that difference for each.
TEST_F(FraDBCheckListTest, ThePopupMarksTheRecordAndItsFirstTwoItemsRunTheClickHandler) {
    auto* Fra = Quadro(QStringLiteral("Sim=1|Não=2|Talvez=3"));
    QList<TObject*> Remetentes;
    Fra->SetControlOnChange([&](TObject* Sender) { Remetentes << Sender; });
    ASSERT_EQ(Fra->PopupMenu->Items()->Count(), 3);
    struct TCaso {
        TMenuItem* Item;
        const char* Caption;
        const char* Depois;
        bool Avisa;
    };
    for (const TCaso& C : {TCaso{Fra->MarcarTodos1, "&Marcar Todos", "1;2;3", true},
                           TCaso{Fra->DesmarcarTodos1, "&Desmarcar Todos", "", true},
                           TCaso{Fra->InverterSeleo1, "&Inverter Seleção", "1;3", false}}) {
        Tabela->First();
        // Restores the starting value, since the case before has posted its own result in this
        // same record.
        Tabela->Edit();
        Campo()->SetAsString(QStringLiteral("2"));
        Tabela->Post();
        ASSERT_EQ(Txt(Fra->Text()), "2");
        // Cleared after the record is restored, so the list holds only what the menu click itself
        // causes.
        Remetentes.clear();
        EXPECT_EQ(Txt(C.Item->Caption()), C.Caption);
        C.Item->Click();
        EXPECT_EQ(Txt(Fra->Text()), C.Depois) << C.Caption;
        EXPECT_EQ(Tabela->State(), dsEdit) << C.Caption;
        // The sender is the menu item and not the list box, unlike a click on an item.
        EXPECT_EQ(Remetentes, C.Avisa ? QList<TObject*>{C.Item} : QList<TObject*>{}) << C.Caption;
        Tabela->Post();
        EXPECT_EQ(Txt(Campo()->AsString()), C.Depois) << "the field marked, posting writes it: " << C.Caption;
    }
}

// The expected height is 13 for each item plus 9, and it stops growing at 15 items: 1 gives 22, 2
// gives 35, and both 15 and 20 give 204. The frame adds 3 to that.
TEST_F(FraDBCheckListTest, TheListIsAsHighAsItsItemsUpToFifteenAndAsWideAsTheWidestCaption) {
    struct TCaso {
        Integer Itens;
        Integer Lista;
    };
    for (const TCaso& C : {TCaso{1, 13 + 9}, TCaso{2, 2 * 13 + 9}, TCaso{15, 15 * 13 + 9}, TCaso{20, 15 * 13 + 9}}) {
        QStringList Linhas;
        for (Integer I = 1; I <= C.Itens; ++I) {
            Linhas << QStringLiteral("Escolha %1=%1").arg(I);
        }
        // The long caption is added and the first line removed, so the count stays equal to
        // C.Itens. With 1 item only the long one remains; with 20 it is the last, beyond the 15
        // that set the height, and the width must still follow it.
        Linhas << QStringLiteral("Uma escolha bem mais comprida que as outras=0");
        Linhas.removeAt(0);
        auto* Fra = Quadro(Linhas.join(u'|'));
        // Measured with the list's own font, so the expected width holds whatever font the machine
        // provides.
        const QFontMetrics Medida(Fra->nCheckListBox->Widget()->font());
        EXPECT_EQ(Fra->nCheckListBox->Height(), C.Lista) << C.Itens;
        EXPECT_EQ(Fra->ClientHeight(), C.Lista + 3) << C.Itens;
        EXPECT_EQ(Fra->nCheckListBox->Width(),
                  Medida.horizontalAdvance(QStringLiteral("Uma escolha bem mais comprida que as outras")) + 25)
            << C.Itens;
        // Removed before the next case, so that only one frame at a time sits in the panel and is
        // bound to ESCOLHA.
        delete Fra;
    }
    // With no items the list keeps a fixed size. The text is empty although the current record
    // holds "2", because no item carries that value.
    auto* Vazio = Quadro(QString());
    EXPECT_EQ(Vazio->Height(), 24);
    EXPECT_EQ(Vazio->nCheckListBox->Width(), 65);
    EXPECT_EQ(Vazio->nCheckListBox->Height(), 21);
    EXPECT_EQ(Txt(Vazio->Text()), "");
    // A narrow caption still gets 20 + 25.
    auto* Estreito = Quadro(QStringLiteral("i=1"));
    EXPECT_EQ(Estreito->nCheckListBox->Width(), 45);
}

// The six items share one row when there is room, and are laid out again when the frame gets
// narrower. The last lines check that the relayout has not cut the frame off from its record.
TEST_F(FraDBCheckListTest, TheHorizontalVariantLaysTheItemsInColumnsAndStaysBound) {
    auto* Fra = Quadro<TnFraCtrlDBCheckListBoxHorizontal>(QStringLiteral("A=1|B=2|C=3|D=4|E=5|F=6"),
                                                          ntcCheckListBoxHorizontal);
    // A control aligned to the top takes its width from its parent, so the alignment has to go
    // before the width of 2000 can hold.
    Fra->SetAlign(alNone);
    Fra->SetWidth(2000);
    Fra->Alinhar(40);
    EXPECT_EQ(Fra->nCheckListBox->Top(), 2);
    EXPECT_EQ(Fra->nCheckListBox->Columns(), 6) << "all in one row";
    // The column width is taken from the layout just made and not assumed. Two columns plus 5
    // pixels leave no room for a third, so six items need three rows, which is the height checked
    // below.
    const Integer Coluna = Fra->nCheckListBox->Width() / 6;
    Fra->SetWidth(Fra->nCheckListBox->Left() + 2 * Coluna + 5);
    EXPECT_EQ(Fra->nCheckListBox->Columns(), 2) << "after a resize";
    EXPECT_EQ(Fra->nCheckListBox->Height(), 3 * Fra->nCheckListBox->ItemHeight() + 4);
    Tabela->Last();
    EXPECT_EQ(Txt(Fra->Text()), "1;3");
    EXPECT_EQ(Tabela->State(), dsBrowse);
}

// Clicked, posted, applied to the database and read back by a client dataset opened again.
class FraDBCheckListBanco : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nFrames::Inicializar();
    }
};

// The same path as in the memory tests, carried on to a real table. The second item is clicked
// before the first, yet the stored text is "1;2": the order follows the items and not the clicks.
TEST_P(FraDBCheckListBanco, TheCheckedItemsArePostedAndReadBackFromTheDatabase) {
    bancoteste::TBancoCatalogo Banco(
        GetParam(), {QStringLiteral("create table PESSOA (CODIGO integer not null primary key, ESCOLHA varchar(40))"),
                     QStringLiteral("insert into PESSOA values (1, null)")});
    TnSQLDataSet Origem;
    Origem.SetSQLConnection(Banco.DM->nSQLConnection);
    // Supplies only the columns; the command text of Dados, let through by poAllowCommandText,
    // brings the rows.
    Origem.SetCommandText(QStringLiteral("select * from PESSOA where 1 = 0"));
    TnDataSetProvider Provedor;
    Provedor.SetDataSet(&Origem);
    Provedor.SetOptions(TProviderOptions{poPropogateChanges, poAllowCommandText});
    // Runs at each opening, when the fields exist, and marks CODIGO as the key by which the
    // changed row is found.
    Origem.AfterOpen = [&Origem](TDataSet*) {
        Origem.FieldByName(QStringLiteral("CODIGO"))->SetProviderFlags(TProviderFlags{pfInUpdate, pfInWhere, pfInKey});
    };
    TnClientDataSet Dados;
    Dados.SetProvider(&Provedor);
    Dados.SetLogChanges(true);
    Dados.SetCommandText(QStringLiteral("select * from PESSOA order by CODIGO"));
    Dados.Open();
    TDataSource Fonte;
    Fonte.SetDataSet(&Dados);
    TStringList Linhas;
    Linhas.SetText(QStringLiteral("Sim=1\r\nNão=2"));
    // Filled once the dataset is open, since the field must exist, and before the frame is bound
    // to it.
    dynamic_cast<ICampoDefinido*>(Dados.FieldByName(QStringLiteral("ESCOLHA")))->Definicao()->SetNomesValores(&Linhas);

    TForm Form;
    Form.SetBounds(0, 0, 600, 300);
    auto* Fra = new TnFraCtrlDBCheckListBox(&Form);
    Fra->SetParent(&Form);
    Fra->SetDataSource(&Fonte);
    Fra->SetarField(QStringLiteral("ESCOLHA"));
    Fra->Alinhar(100);
    Form.SetVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(Txt(Fra->Text()), "");
    ClicarCaixa(Fra->nCheckListBox->ListWidget(), 1);
    ClicarCaixa(Fra->nCheckListBox->ListWidget(), 0);
    Dados.Post();
    ASSERT_EQ(Dados.ApplyUpdates(0), 0);

    // The frame stays bound while the dataset is closed and opened, so the checks below cover both
    // the stored value and the frame loading it again.
    Dados.Close();
    Dados.Open();
    EXPECT_EQ(Txt(Dados.FieldByName(QStringLiteral("ESCOLHA"))->AsString()), "1;2");
    EXPECT_EQ(Txt(Fra->Text()), "1;2");
    EXPECT_TRUE(Fra->nCheckListBox->Checked(0) && Fra->nCheckListBox->Checked(1));
    Form.SetVisible(false);
}

// Gives each run a readable suffix: false is Firebird, true is PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Bancos, FraDBCheckListBanco, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
                         });

}  // namespace
