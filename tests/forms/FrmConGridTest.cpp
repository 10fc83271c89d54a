// The grid consultation form over a client list of 50 rows with a city lookup, offscreen with a
// real grid: ordering by title clicks (mouse and Ctrl+digit), title colours, the type-ahead, the
// grid's focus shortcuts and paging, closing, multi-selection and its inclusion text, zebra
// drawing checked on the painted pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Mdi.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConGrid_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "core/nTimer_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/ActnList.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nDBGrid_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using testforms::Flush;
using testforms::Pressionar;

// Drives a consultation form against in-memory data and reads the outcome back from the form, the
// dataset, the grid and the painted image. SetUp gives each test a fresh city table, client
// dataset and form, and the form stays hidden until Mostrar, so a test can set an order or a
// handler before it appears. Input arrives as simulated clicks and keys or as direct calls of the
// form's handlers; the click and show helpers end with Flush so that results are read afterwards.
// Row n of the unsorted list carries code n, which is how Codigo tells where a search or a move
// landed.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

class FrmConGridTest : public testutil::TScriptedFixture {
protected:
    // Runs once for the whole suite, before the first SetUp creates datasets and a form, and not
    // again for each test.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }

    // Builds from the inside out: the city table first, because the lookup field points at it,
    // then the owner and the client dataset with its fields, then the rows, and the form last,
    // over a dataset that is already filled.
    void SetUp() override {
        Cidades = std::make_unique<TClientDataSet>();
        Cidades->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Cidades->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
        Cidades->CreateDataSet();
        Cidades->AppendRecord({1, QStringLiteral("São Paulo")});
        Cidades->AppendRecord({2, QStringLiteral("Curitiba")});

        Dono = std::make_unique<TComponent>(nullptr);
        Dono->SetName(QStringLiteral("dmCad_Cliente"));
        // Dono owns this dataset as a component while the unique_ptr holds it too, so the dataset
        // must be destroyed before Dono. The owner's name matters as well: the form's help keyword
        // is derived from it.
        Dados = std::make_unique<TnClientDataSet>(Dono.get());
        Dados->SetName(QStringLiteral("cdsCliente"));
        // Names and labels a field before attaching it to the dataset, and returns it so that the
        // caller can chain a size. The fields are created with the dataset as owner, so nothing
        // here deletes them.
        const auto Campo = [this](TField* F, const char* Nome, const char* Rotulo) {
            F->SetFieldName(QString::fromLatin1(Nome));
            F->SetDisplayLabel(QString::fromUtf8(Rotulo));
            F->SetDataSet(Dados.get());
            return F;
        };
        Campo(new TnIntegerField(Dados.get()), "CODIGO", "Código");
        Campo(new TnStringField(Dados.get()), "NOME", "Nome")->SetSize(30);
        Campo(new TnStringField(Dados.get()), "CIDADE", "Cidade")->SetSize(20);
        Campo(new TnIntegerField(Dados.get()), "CODCID", "Cód. cidade");
        TField* Busca = Campo(new TnStringField(Dados.get()), "CIDADENOME", "Nome da cidade");
        Busca->SetSize(30);
        // The lookup takes CODCID from the client row, finds the city whose CODIGO equals it and
        // shows that city's NOME. Row 7 has CODCID 2 and so reads "Curitiba". The field holds no
        // value of its own, which is why the rows appended below give four values for five fields.
        Busca->SetFieldKind(fkLookup);
        Busca->SetKeyFields(QStringLiteral("CODCID"));
        Busca->SetLookupDataSet(Cidades.get());
        Busca->SetLookupKeyFields(QStringLiteral("CODIGO"));
        Busca->SetLookupResultField(QStringLiteral("NOME"));
        Dados->CreateDataSet();
        // Names starting with S at rows 12, 20 and 30; a "s" at row 40.
        for (int I = 1; I <= 50; ++I) {
            // The number is padded to two digits so that text order agrees with numeric order:
            // "Cliente 02" comes before "Cliente 10", which would not hold for "Cliente 2".
            QString Nome = QStringLiteral("Cliente %1").arg(I, 2, 10, QChar(u'0'));
            if (I == 12) Nome = QStringLiteral("Silva");
            if (I == 20) Nome = QStringLiteral("Souza");
            if (I == 30) Nome = QStringLiteral("Santos");
            if (I == 40) Nome = QStringLiteral("sá");
            // Every third row is in "Leste" and the others in "Oeste"; the city code alternates
            // between 2 for odd rows and 1 for even ones. Row 6 gets "Leste" and 1, row 7 gets
            // "Oeste" and 2.
            Dados->AppendRecord(QVariantList{I, Nome, I % 3 == 0 ? QStringLiteral("Leste") : QStringLiteral("Oeste"),
                                             1 + I % 2});
        }
        Dados->First();
        // Created without an owner, so the unique_ptr alone decides when the form goes away.
        Form.reset(rtl::CreateForm<TnFrmConGrid>(nullptr));
        // The size is fixed because paging depends on how many rows fit in the grid.
        Form->SetBounds(0, 0, 800, 600);
        Form->SetClientDataSet(Dados.get());
        Form->Configurar();
    }
    // The order is the reverse of the dependencies. The form goes first because it is bound to
    // Dados; Dados goes before Dono, which would otherwise delete it as an owned component and
    // leave the unique_ptr to delete it a second time; the city table goes after the lookup that
    // reads it.
    void TearDown() override {
        Form.reset();
        Dados.reset();
        Dono.reset();
        Cidades.reset();
        testutil::TScriptedFixture::TearDown();
    }

    TnDBGrid* Grade() const { return Form->nDBGrid(); }
    // Finds the first column whose field name matches exactly, letter case included, and gives
    // nullptr when there is none. IndiceColuna turns that into -1.
    TColumn* Coluna(const char* Nome) const {
        for (Integer I = 0; I < Grade()->Columns()->Count(); ++I) {
            if (Grade()->Columns()->Items(I)->FieldName() == QLatin1String(Nome)) {
                return Grade()->Columns()->Items(I);
            }
        }
        return nullptr;
    }
    Integer IndiceColuna(const char* Nome) const { return Coluna(Nome) != nullptr ? Coluna(Nome)->Index() : -1; }
    // Activates the window explicitly, since offscreen there is no window manager to do it, and
    // keyboard focus in Qt needs an active window.
    void Mostrar() {
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        Flush();
    }
    // A mouse click on the column's title.
    void ClicarTitulo(const char* Nome, Qt::KeyboardModifiers Teclas = Qt::NoModifier) {
        QHeaderView* H = Grade()->TableView()->horizontalHeader();
        const int Secao = IndiceColuna(Nome);
        // A failed ASSERT here returns from this helper only; the test that called it carries on,
        // already marked as failed.
        ASSERT_GE(Secao, 0) << Nome;
        // Aims at the middle of the header section, away from the edges where a press would start
        // resizing the column. The column's index is used as the section number.
        const QPoint P(H->sectionViewportPosition(Secao) + H->sectionSize(Secao) / 2, H->height() / 2);
        QTest::mouseClick(H->viewport(), Qt::LeftButton, Teclas, P);
        Flush();
    }
    QString Nome() const { return Dados->FieldByName(QStringLiteral("NOME"))->AsString(); }
    Integer Codigo() const { return Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(); }
    // Counts rows from the first one, so it reaches the record with that code only while the list
    // is in its original order and no filter hides a lower code. IrPara(5) moves 4 rows on from
    // row 1.
    void IrPara(int Codigo) {
        Dados->First();
        Dados->MoveBy(Codigo - 1);
    }
    // Lists the fields with a yellow title in the order of the grid's columns, not in the order
    // they were clicked. An ordering "CIDADE;CODIGO" therefore reads "CODIGO,CIDADE" here.
    QString Titulos() const {
        QStringList L;
        for (Integer I = 0; I < Grade()->Columns()->Count(); ++I) {
            TColumn* C = Grade()->Columns()->Items(I);
            if (C->Title()->Color() == clYellow) {
                L << C->FieldName();
            }
        }
        return L.join(u',');
    }

    std::unique_ptr<TClientDataSet> Cidades;
    std::unique_ptr<TComponent> Dono;
    std::unique_ptr<TnClientDataSet> Dados;
    std::unique_ptr<TnFrmConGrid> Form;
};

// ---- Ordering by the titles ----------------------------------------------------------------------

TEST_F(FrmConGridTest, TitleClicksOrderAscendingThenDescendingAndCtrlAddsAColumn) {
    Mostrar();
    ASSERT_GE(Grade()->Columns()->Count(), 4);
    // The first click on a title orders ascending, and further clicks on the same title switch the
    // direction back and forth. The record is moved to the first row before each check, so the
    // name read is the one the new order puts on top.
    ClicarTitulo("NOME");
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "NOME");
    EXPECT_EQ(S(Form->DescFields()), "");
    Dados->First();
    EXPECT_EQ(S(Nome()), "Cliente 01");
    EXPECT_EQ(S(Titulos()), "NOME");

    ClicarTitulo("NOME");
    EXPECT_EQ(S(Form->DescFields()), "NOME");
    // A descending order goes through a named index, while the ascending ones show up in
    // IndexFieldNames.
    EXPECT_EQ(S(Dados->IndexName()), "ixDescField");
    Dados->First();
    // "sá" is the last name in ascending order, so reversing the list brings it to the top.
    EXPECT_EQ(S(Nome()), "sá");

    ClicarTitulo("NOME");
    EXPECT_EQ(S(Form->DescFields()), "");
    Dados->First();
    EXPECT_EQ(S(Nome()), "Cliente 01");

    ClicarTitulo("CIDADE", Qt::ControlModifier);
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "NOME;CIDADE");
    EXPECT_EQ(S(Dados->IndexFieldNames()), "NOME;CIDADE");
    EXPECT_EQ(S(Titulos()), "NOME,CIDADE");

    // CIDADE is already the second field of the order, yet a plain click neither reverses it nor
    // keeps NOME: the order becomes CIDADE alone, ascending, with "Leste" ahead of "Oeste".
    ClicarTitulo("CIDADE");
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "CIDADE");
    Dados->First();
    EXPECT_EQ(S(Dados->FieldByName(QStringLiteral("CIDADE"))->AsString()), "Leste");
    EXPECT_EQ(S(Titulos()), "CIDADE");

    // The switch acts as Ctrl.
    Form->AddNewColunaNoFiltro = true;
    ClicarTitulo("CODIGO");
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "CIDADE;CODIGO");
    // The colours stay after a data change.
    Dados->Next();
    Flush();
    EXPECT_EQ(S(Titulos()), "CODIGO,CIDADE");
    EXPECT_EQ(Coluna("NOME")->Title()->Color(), clBtnFace);
}

// The digit counts columns from 1, so Ctrl+2 stands for Items(1). The shortcuts take the same path
// as the mouse, which the second half confirms by having both reach the caller's handler.
TEST_F(FrmConGridTest, CtrlDigitsClickTheTitlesAndACallersHandlerReplacesTheOrdering) {
    Mostrar();
    ASSERT_EQ(Grade()->Columns()->Items(1)->FieldName(), QLatin1String("NOME"));
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+2")));
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "NOME");
    // Ctrl+Num 3: the third column.
    EXPECT_TRUE(rtl::DispatchShortCut(*Form, VK_NUMPAD3, TShiftState{ssCtrl}));
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), S(Grade()->Columns()->Items(2)->FieldName()));
    // Column 9 is missing: nothing changes.
    const QString Antes = Form->IndexFieldNamesForm();
    Pressionar(*Form, QStringLiteral("Ctrl+9"));
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), S(Antes));

    QStringList Clicadas;
    // Once a caller sets this handler, the form leaves the ordering to it: the two title actions
    // below are recorded and the index fields stay at the value saved in Antes.
    Form->SetOnTitleClick([&](TColumn* C) { Clicadas << C->FieldName(); });
    ClicarTitulo("CODIGO");
    Pressionar(*Form, QStringLiteral("Ctrl+2"));
    EXPECT_EQ(S(Clicadas.join(u',')), "CODIGO,NOME");
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), S(Antes));
}

// ---- Type-ahead ----------------------------------------------------------------------------------

TEST_F(FrmConGridTest, TypingALetterGoesToTheNextRecordStartingWithItAndWraps) {
    Mostrar();
    Grade()->SetFocus();
    Flush();
    // The selected column decides which field the typed letter is compared with.
    Grade()->SetSelectedIndex(IndiceColuna("NOME"));
    bool Proprio = false;
    // Stands for a handler the dataset had before the search. The search borrows OnFilterRecord
    // for its own matching, so the test keeps a flag by which it can recognise this handler
    // afterwards.
    Dados->OnFilterRecord = [&](TDataSet*, bool& Accept) {
        Proprio = true;
        Accept = true;
    };
    const auto Teclar = [&](char C) {
        QTest::keyClick(Grade()->TableView(), C);
        Flush();
        return Codigo();
    };
    // Each repeat of the same letter continues after the current match, through rows 12, 20, 30
    // and 40, and then starts over at 12. Typing "s" in lower case continues the same search.
    EXPECT_EQ(Teclar('S'), 12);
    EXPECT_EQ(Teclar('S'), 20);
    EXPECT_EQ(Teclar('s'), 30);
    EXPECT_EQ(Teclar('S'), 40);  // "sá": upper case compared
    EXPECT_EQ(Teclar('S'), 12);  // past the last: the first again
    EXPECT_EQ(Teclar('C'), 1);   // another key starts anew from the first
    // Another column starts anew too.
    Grade()->SetSelectedIndex(IndiceColuna("CIDADE"));
    EXPECT_EQ(Teclar('L'), 3);
    EXPECT_EQ(Teclar('L'), 6);
    // The dataset's own handler is back.
    Proprio = false;
    ASSERT_TRUE(static_cast<bool>(Dados->OnFilterRecord));
    bool Aceito = false;
    // The flag was cleared just before, so only this direct call can set it, which shows that the
    // handler in place is the test's own and not one left by the search.
    Dados->OnFilterRecord(Dados.get(), Aceito);
    EXPECT_TRUE(Proprio);
}

TEST_F(FrmConGridTest, ATypeAheadSearchThatRaisesGivesTheDatasetsOwnFilterHandlerBack) {
    Mostrar();
    Grade()->SetSelectedIndex(IndiceColuna("NOME"));
    bool Proprio = false;
    Dados->OnFilterRecord = [&](TDataSet*, bool& Accept) {
        Proprio = true;
        Accept = true;
    };
    bool Falhar = true;
    // Makes the displayed text of NOME fail at row 5. A search for "S" has to pass that row before
    // its first match at row 12, so the exception surfaces while the search has its own filter
    // handler in place.
    Dados->FieldByName(QStringLiteral("NOME"))->OnGetText = [&](TField* Sender, QString& Texto, bool) {
        if (Falhar && Sender->DataSet()->FieldByName(QStringLiteral("CODIGO"))->AsInteger() == 5) {
            throw Exception(QStringLiteral("texto ilegível"));
        }
        Texto = Sender->AsString();
    };
    QChar Tecla(u'S');
    // The key handler is called directly, not through a simulated key, because Qt does not support
    // exceptions passing through its event dispatch.
    EXPECT_THROW(Form->nDBGridKeyPress(Grade(), Tecla), Exception);
    ASSERT_TRUE(static_cast<bool>(Dados->OnFilterRecord));
    bool Aceito = false;
    Dados->OnFilterRecord(Dados.get(), Aceito);
    EXPECT_TRUE(Proprio);
    // The search works again once the text reads.
    Falhar = false;
    Form->nDBGridKeyPress(Grade(), Tecla);
    EXPECT_EQ(Codigo(), 12);
}

TEST_F(FrmConGridTest, OnDemandALookupTitleOrdersOnlyWhenTheCommandTextHasTheTableAlias) {
    // The list belongs, for this test, to a table module that fetches on demand (from nowhere:
    // its fetches are counted).
    struct TModulo : TnDMClientDataSet {
        void FetchRegistros(const QString&, const QString&, const QString&, const QString&, const QString&,
                            const QString&, const QString&, Integer, Integer) override {
            ++Buscas;
        }
        int Buscas = 0;
    } Modulo;
    Modulo.SetName(QStringLiteral("dmCad_Demanda"));
    Modulo.SetPerfCadNaoTrazNada(nmfDemanda);
    Modulo.nSQLDataSet->SetCommandText(QStringLiteral("select c.* from CLIENTE c"));
    Dono->RemoveComponent(Dados.get());
    Modulo.InsertComponent(Dados.get());
    // Moves the dataset back to its former owner when the test ends, also when an ASSERT leaves
    // early. Declared after Modulo, it is destroyed before it; otherwise Modulo would take the
    // dataset with it as an owned component and the fixture would delete it again.
    struct TVolta {
        TComponent* De;
        TComponent* Para;
        TComponent* C;
        ~TVolta() {
            De->RemoveComponent(C);
            Para->InsertComponent(C);
        }
    } Volta{&Modulo, Dono.get(), Dados.get()};
    Mostrar();
    // The command names its table "c", so a click on the lookup column is ignored as a whole: no
    // order, no coloured title and no fetch. With the alias T_T in the command the same click
    // orders by the lookup field.
    ClicarTitulo("CIDADENOME");
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "");
    EXPECT_EQ(S(Titulos()), "");
    EXPECT_EQ(Modulo.Buscas, 0);
    Modulo.nSQLDataSet->SetCommandText(QStringLiteral("select T_T.* from CLIENTE T_T"));
    ClicarTitulo("CIDADENOME");
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "CIDADENOME");
    EXPECT_EQ(S(Titulos()), "CIDADENOME");
}

// ---- Grid focus, paging and closing --------------------------------------------------------------

TEST_F(FrmConGridTest, TheGridsFocusSwapsTheNavigationShortcutsAndPagesByItsVisibleRows) {
    Form->SetarIndice(QStringLiteral("NOME"));
    Mostrar();
    // The shortcuts in force outside the grid are kept here to compare with after the focus leaves
    // it again.
    const TShortCut Anterior = Form->actDataSetPrior()->ShortCut();
    const TShortCut Proximo = Form->actDataSetNext()->ShortCut();
    // Ctrl+D toggles between the parameters and the grid, so the focus has to start on the
    // parameter side for the first press to enter the grid.
    Form->nScrollBoxParam()->SetFocus();
    Flush();
    Pressionar(*Form, QStringLiteral("Ctrl+D"));
    Flush();
    ASSERT_TRUE(Grade()->Focused());
    EXPECT_FALSE(Grade()->Options().Contains(dgRowSelect));
    EXPECT_EQ(Form->actDataSetPrior()->ShortCut(), rtl::TextToShortCut(QStringLiteral("Up")));
    EXPECT_EQ(Form->actDataSetNext()->ShortCut(), rtl::TextToShortCut(QStringLiteral("Down")));
    EXPECT_EQ(Form->actIncluirInclusionNext()->ShortCut(), rtl::TextToShortCut(QStringLiteral("Shift+Down")));
    // While the arrows are on the action, its usual shortcut stays registered with the form and
    // still works. Once the focus leaves, that registration is withdrawn, because the action has
    // the shortcut itself again.
    EXPECT_TRUE(Form->ShortCutEhRegistrado(Anterior));

    Dados->First();
    Flush();
    // A page is whatever number of rows is visible, so the expectation is computed from the grid.
    // With 20 visible rows, PgDn would go from record 1 to record 21.
    const Integer Pagina = Grade()->VisibleRowCount();
    ASSERT_GT(Pagina, 2);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("PgDn")));
    EXPECT_EQ(Dados->RecNo(), 1 + Pagina);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("PgUp")));
    EXPECT_EQ(Dados->RecNo(), 1);
    // In NOME order the first three records are 1, 2 and 3.

    // Shift+Down toggles the row (multi-selection on) and moves.
    Form->SetMultiSelecao(true);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Shift+Down")));
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Shift+Down")));
    EXPECT_EQ(Codigo(), 3);
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGO"), nullptr)), "1..2");
    // Shift+Down toggled rows 1 and 2 and stopped on row 3, still unselected. Shift+Up toggles the
    // row it starts from as well, so row 3 joins and the text grows from "1..2" to "1..3".
    Pressionar(*Form, QStringLiteral("Shift+Up"));
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGO"), nullptr)), "1..3");

    // Leaving the grid gives everything back.
    Pressionar(*Form, QStringLiteral("Ctrl+D"));
    Flush();
    EXPECT_FALSE(Grade()->Focused());
    EXPECT_TRUE(Grade()->Options().Contains(dgRowSelect));
    EXPECT_EQ(Form->actDataSetPrior()->ShortCut(), Anterior);
    EXPECT_EQ(Form->actDataSetNext()->ShortCut(), Proximo);
    EXPECT_EQ(Form->actPageDown()->ShortCut(), TShortCut(0));
    EXPECT_FALSE(Form->ShortCutEhRegistrado(Anterior));
}

TEST_F(FrmConGridTest, TheWheelOverTheFormTurnsTheGrid) {
    Mostrar();
    Dados->First();
    QWidget* Painel = Form->Widget();
    const QPointF P(5, 5);
    // The event goes to the form's own widget, near its corner, and not to the grid. An angle
    // delta of -120 is one notch of an ordinary wheel towards the user, and +120 one notch back.
    QWheelEvent Abaixo(P, Painel->mapToGlobal(P), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(Painel, &Abaixo);
    const Integer Descida = Dados->RecNo();
    EXPECT_GT(Descida, 1);
    QWheelEvent Acima(P, Painel->mapToGlobal(P), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Painel, &Acima);
    EXPECT_EQ(Dados->RecNo(), 1);
}

TEST_F(FrmConGridTest, ConfirmingRunsAPendingSearchFirstAndClosesWithOk) {
    Form->SetarIndice(QStringLiteral("NOME"));
    Mostrar();
    auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(Form->FramesParametros().value(0));
    ASSERT_NE(Fra, nullptr);
    Fra->nMaskEdit->SetText(QStringLiteral("Santos"));
    // Calls the change handler by hand. It starts the timer without searching yet, which leaves
    // the search pending that Ctrl+Enter must complete before it closes.
    Fra->ControlOnChange()(Fra->nMaskEdit);
    ASSERT_TRUE(Form->nTimer()->Enabled());
    EXPECT_NE(Codigo(), 30);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Enter")));
    EXPECT_FALSE(Form->nTimer()->Enabled());
    EXPECT_EQ(Codigo(), 30);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    // Clears the result of the first confirmation, so the next check can pass only if the double
    // click sets mrOk itself.
    Form->SetModalResult(mrNone);
    Form->nDBGridDblClick(Grade());
    EXPECT_EQ(Form->ModalResult(), mrOk);
    // The module's name: its first 4 characters, "DM", the rest from the 7th.
    EXPECT_EQ(S(Form->GridHelpKeyword()), "dmCaDMCliente");
}

TEST_F(FrmConGridTest, OnAnMdiChildConfirmingDoesNothingUntilTheFormIsMadeNormal) {
    TForm Menu;
    Menu.SetBounds(0, 0, 1000, 800);
    rtl::Application().SetMainForm(&Menu);
    // Declared after Menu and so destroyed before it: the application stops referring to the main
    // form while that form still exists.
    struct TRestaurar {
        ~TRestaurar() { rtl::Application().SetMainForm(nullptr); }
    } Restaurar;
    rtl::AttachMDIChild(&Menu, Form.get());
    Menu.Show();
    Flush();
    ASSERT_EQ(rtl::FindMDIClient(&Menu)->MDIChildCount(), 1);
    // Three ways of confirming are tried, by key, by double click and by action, and none may set
    // a modal result while the form is an MDI child.
    Pressionar(*Form, QStringLiteral("Ctrl+Enter"));
    Form->nDBGridDblClick(Grade());
    Form->actFecharOK()->Execute();
    EXPECT_EQ(Form->ModalResult(), mrNone);
    // What the hand-off does before showing it modally.
    Form->TornarFormNormal();
    // Becoming a normal form means leaving the MDI client, being hidden and being centred on the
    // main form. From then on FecharOK sets its result as usual.
    EXPECT_EQ(rtl::FindMDIClient(&Menu)->MDIChildCount(), 0);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->Position(), poMainFormCenter);
    Form->FecharOK();
    EXPECT_EQ(Form->ModalResult(), mrOk);
}

// ---- Multi-selection -----------------------------------------------------------------------------

TEST_F(FrmConGridTest, MultiSelectionKeysAndTheInclusionTextOfTheChosenRows) {
    Mostrar();
    // Off: Ins does nothing, the current row answers.
    IrPara(5);
    Pressionar(*Form, QStringLiteral("Ins"));
    EXPECT_EQ(Grade()->SelectedRows()->Count(), 0);
    // The dataset has no field CODIGOEMPRESA, and the text is built from CODIGO alone. A list in
    // which no field exists raises instead, as a later test shows.
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGOEMPRESA;CODIGO"), nullptr)), "5");

    Form->SetMultiSelecao(true);
    EXPECT_TRUE(Form->GetMultiSelecao());
    Grade()->SelectedRows()->Clear();
    IrPara(5);
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGOEMPRESA;CODIGO"), nullptr)), "5");
    // Starts again from an empty selection, so the text expected below can hold only keys picked
    // in the loop.
    Grade()->SelectedRows()->Clear();
    // The rows are picked out of order on purpose. The text comes out sorted, with neighbouring
    // keys joined into a range: 7, 2, 1, 3 gives "1..3;7".
    for (int C : {7, 2, 1, 3}) {
        IrPara(C);
        EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ins")));
    }
    IrPara(9);
    Pressionar(*Form, QStringLiteral("Ins"));
    Pressionar(*Form, QStringLiteral("Ins"));  // toggled off again
    // Puts a filter on before asking for the text, which must be as active after the call as
    // before it. The picked rows all satisfy it.
    Dados->SetFilter(QStringLiteral("CODIGO < 40"));
    Dados->SetFiltered(true);
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGOEMPRESA;CODIGO"), nullptr)), "1..3;7");
    EXPECT_TRUE(Dados->Filtered());

    // Rows whose key the ignore dataset holds are left out.
    TClientDataSet Ignorar;
    Ignorar.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Ignorar.CreateDataSet();
    Ignorar.SetIndexFieldNames(QStringLiteral("CODIGO"));
    Ignorar.AppendRecord({2});
    Ignorar.AppendRecord({7});
    // With 2 and 7 ignored, the remaining keys 1 and 3 are no longer neighbours and are written
    // apart.
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGO"), &Ignorar)), "1;3");

    // Ctrl+Ins: from the current record to the end; Ctrl+Del clears.
    Dados->SetFiltered(false);
    // Row 47 can be reached because the filter was switched off just above. The keys picked
    // earlier are not in the text afterwards, which holds the four rows from 47 to 50 alone.
    IrPara(47);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Ins")));
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGO"), nullptr)), "47..50");
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Del")));
    EXPECT_EQ(Grade()->SelectedRows()->Count(), 0);
    Form->SetMultiSelecao(false);
    EXPECT_FALSE(Form->GetMultiSelecao());
}

TEST_F(FrmConGridTest, MultiSelecaoValorGivesTheFilteringBackWhenReadingFails) {
    Form->SetMultiSelecao(true);
    Dados->SetFilter(QStringLiteral("CODIGO > 10"));
    Dados->SetFiltered(true);
    Dados->First();
    EXPECT_ANY_THROW(Form->MultiSelecaoValor(QStringLiteral("NAOEXISTE"), nullptr));
    EXPECT_TRUE(Dados->Filtered());
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST_F(FrmConGridTest, RowsAreDrawnInZebraWithTheCurrentRowInLightBlue) {
    Mostrar();
    Form->SetMultiSelecao(true);
    // Row 6 is even and would be grey if it were not selected. The current record then moves to 3,
    // so the selected row and the current row are different ones.
    IrPara(6);
    Grade()->SelectedRows()->SetCurrentRowSelected(true);
    IrPara(3);
    Grade()->SetFocus();
    Grade()->SetSelectedIndex(IndiceColuna("NOME"));
    Flush();
    ASSERT_TRUE(Grade()->Focused());
    QTableView* V = Grade()->TableView();
    const QImage Imagem = V->viewport()->grab().toImage();
    // The colour of a cell's inner pixel, as a TColor ($BBGGRR).
    const auto Cor = [&](int Linha, const char* Campo) {
        // Linha is the record number counted from 1, while the model counts its rows from 0.
        const QRect R = V->visualRect(V->model()->index(Linha - 1, IndiceColuna(Campo)));
        // Samples just inside the top edge of the cell, clear of the text drawn around its middle.
        const QColor C = Imagem.pixelColor(R.center().x(), R.top() + 1);
        // Red goes in the lowest byte and blue in the highest: red A0, green AC and blue FE make
        // 0xFEACA0.
        return static_cast<TColor>(C.red() | (C.green() << 8) | (C.blue() << 16));
    };
    EXPECT_EQ(Cor(3, "CODIGO"), TColor(0xFEACA0));   // the current row's other cells
    EXPECT_NE(Cor(3, "NOME"), TColor(0xFEACA0));     // the focused cell: default
    EXPECT_EQ(Cor(2, "NOME"), TColor(0xE2E2E2));     // even record number
    EXPECT_EQ(Cor(4, "CIDADE"), TColor(0xE2E2E2));
    EXPECT_EQ(Cor(1, "NOME"), Cor(5, "NOME"));
    EXPECT_NE(Cor(5, "NOME"), TColor(0xE2E2E2));     // odd: default
    EXPECT_NE(Cor(6, "NOME"), TColor(0xE2E2E2));     // even but multi-selected: default
}

}  // namespace
