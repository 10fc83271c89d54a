// TnDBGrid over a client dataset of typed fields: tab stops from the field definitions, the
// recreated-columns event, the editor's limits, case, events and lists, disabled columns, title
// colours, the export keys, the wheel, focus and custom drawing; driven through keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Spin.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nDBGrid_U.h"

namespace {

// Runs the action and gives back what it raised as one string, in the form "EPropertyError:
// message", so a test checks class and text together.
template <class F>
QString Raised(F&& Action) {
    return testutil::RaisedClassAndMessage(std::forward<F>(Action));
}

// Shortcut to the definition attached to a field, through which the tests change tab stop, length,
// case and events.
TnFieldDefinicao* Def(TField* F) {
    return nClientDataSet_U::DefinicaoDe(F);
}

using camposui::Campo;

// Cities (lookup source) and customers: CODIGO, NOME, UF (pick list), CALC (calculated), TRAVADO
// (read-only), SEMTAB (definition without tab stop), CIDADE (key) and NOMECIDADE (lookup).
class nDBGridTeste : public ::testing::Test {
protected:
    // The order matters: the cities are open before the lookup refers to them, the fields exist
    // before CreateDataSet, and the form is shown before the grid takes the focus that the key
    // tests need.
    void SetUp() override {
        nDataModules::Inicializar();
        Cidades.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Cidades.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        Cidades.Open();
        Cidades.AppendRecord({1, "Recife"});
        Cidades.AppendRecord({2, "Olinda"});
        Cidades.AppendRecord({3, "Caruaru"});

        Codigo = Campo<TnIntegerField>(&CDS, "CODIGO");
        Nome = Campo<TnStringField>(&CDS, "NOME", 30);
        Uf = Campo<TnStringField>(&CDS, "UF", 2);
        Calc = Campo<TnStringField>(&CDS, "CALC", 10);
        Calc->SetFieldKind(fkCalculated);
        Travado = Campo<TnStringField>(&CDS, "TRAVADO", 10);
        SemTab = Campo<TnStringField>(&CDS, "SEMTAB", 10);
        Def(SemTab)->SetTabStop(false);
        Cidade = Campo<TnIntegerField>(&CDS, "CIDADE");
        NomeCidade = Campo<TnStringField>(&CDS, "NOMECIDADE", 20);
        // NOMECIDADE stores nothing of its own: the value of CIDADE is searched in the cities' ID
        // and the matching NOME is shown. Key 1 gives Recife.
        NomeCidade->SetFieldKind(fkLookup);
        NomeCidade->SetLookupDataSet(&Cidades);
        NomeCidade->SetKeyFields(QStringLiteral("CIDADE"));
        NomeCidade->SetLookupKeyFields(QStringLiteral("ID"));
        NomeCidade->SetLookupResultField(QStringLiteral("NOME"));
        CDS.CreateDataSet();
        for (int I = 1; I <= 30; ++I) {
            // The values follow the order in which the fields were created. The null fills the
            // place of CALC, the last 1 is CIDADE, and NOMECIDADE gets no value because it is
            // looked up.
            CDS.AppendRecord({I, QStringLiteral("Cliente %1").arg(I), "PE", QVariant(), "x", "y", 1});
        }
        CDS.First();
        Travado->SetReadOnly(true);  // the client dataset clears the flags when it opens
        Fonte.SetDataSet(&CDS);

        Form = std::make_unique<TForm>();
        Form->SetName(QStringLiteral("frmTeste"));
        Form->SetBounds(0, 0, 900, 400);
        Grade = new TnDBGrid(Form.get());
        // The export test expects this name in the suggested file, Grade1.txt.
        Grade->SetName(QStringLiteral("Grade1"));
        Grade->SetParent(Form.get());
        Grade->SetBounds(0, 0, 880, 380);
        Grade->SetDataSource(&Fonte);
        Form->Show();
        Grade->SetFocus();
    }
    // The grid goes with its form while the source and the datasets are still alive.
    void TearDown() override { Form.reset(); }

    // Searches again on every call, because a layout can replace the column objects and leave an
    // older pointer dangling. Returns null when the field has no column, as when it is hidden.
    TnColumn* Coluna(const char* Nome) const {
        for (int I = 0; I < Grade->Columns()->Count(); ++I) {
            if (Grade->Columns()->Items(I)->FieldName() == QLatin1String(Nome)) {
                return Grade->Columns()->Items(I);
            }
        }
        return nullptr;
    }
    // Keys go where the user's would: the open editor, else the grid.
    QWidget* Alvo() const { return Grade->EditorMode() ? static_cast<QWidget*>(Editor()) : Grade->Widget(); }
    void Tecla(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(Alvo(), K, M); }
    // The target is chosen once for the whole string. If the first letter opens the editor, the
    // others still go to the widget chosen before; Tecla chooses anew for each key.
    void Digitar(const QString& Texto) { QTest::keyClicks(Alvo(), Texto); }
    // Persistent columns, one per field.
    void Persistentes() {
        for (TField* F : *CDS.Fields()) {
            Grade->Columns()->Add()->SetFieldName(F->FieldName());
        }
    }
    // The column must exist, since Coluna's result is used without a null check.
    void IrPara(const char* NomeCampo) { Grade->SetSelectedIndex(Coluna(NomeCampo)->Index()); }
    void Uf_Visivel(bool Valor) {
        // Changing the field is followed by an explicit layout, so the columns are rebuilt with or
        // without UF before the caller looks.
        Uf->SetVisible(Valor);
        Grade->LayoutChanged();
    }
    // Null until the grid has created its editor. An editor that exists may still be closed, which
    // only EditorMode tells.
    QLineEdit* Editor() const { return Grade->InplaceEditor() == nullptr ? nullptr : Grade->InplaceEditor()->Widget(); }

    TkbmMemTable Cidades;
    TnClientDataSet CDS;
    TDataSource Fonte;
    TField* Codigo = nullptr;
    TField* Nome = nullptr;
    TField* Uf = nullptr;
    TField* Calc = nullptr;
    TField* Travado = nullptr;
    TField* SemTab = nullptr;
    TField* Cidade = nullptr;
    TField* NomeCidade = nullptr;
    std::unique_ptr<TForm> Form;
    TnDBGrid* Grade = nullptr;
};

TEST_F(nDBGridTeste, TabStopsFollowColumnFieldAndDefinition) {
    struct TCaso {
        const char* Campo;
        bool Parada;
    };
    // NOMECIDADE is a stop although it is a lookup, because its key field CIDADE can be written.
    // CALC is calculated, TRAVADO read-only and SEMTAB switched off in its definition.
    for (const TCaso& C : {TCaso{"CODIGO", true}, {"NOME", true}, {"UF", true}, {"CALC", false}, {"TRAVADO", false},
                           {"SEMTAB", false}, {"CIDADE", true}, {"NOMECIDADE", true}}) {
        EXPECT_EQ(Coluna(C.Campo)->TabStop(), C.Parada) << C.Campo;
    }
    EXPECT_EQ(Grade->ColWidths(0), 11);

    // A lookup whose key field is read-only gets none; a read-only column neither.
    Cidade->SetReadOnly(true);
    // Choosing a city would write CIDADE, so making that field read-only closes both columns.
    EXPECT_FALSE(Coluna("NOMECIDADE")->TabStop());
    EXPECT_FALSE(Coluna("CIDADE")->TabStop());
    Persistentes();
    Coluna("UF")->SetReadOnly(true);
    EXPECT_TRUE(Coluna("UF")->TabStop());  // until the next layout
    // An empty layout block is enough to have the tab stops worked out again.
    Grade->BeginLayout();
    Grade->EndLayout();
    EXPECT_FALSE(Coluna("UF")->TabStop());

    // Tab walks the tab stops only, wrapping to the next record.
    EXPECT_EQ(Grade->SelectedIndex(), 0);
    QStringList Visitadas;
    // Only CODIGO and NOME are still stops. From CODIGO the first Tab reaches NOME, the second
    // wraps to CODIGO of record 2 and the third reaches NOME there.
    for (int I = 0; I < 3; ++I) {
        Tecla(Qt::Key_Tab);
        Visitadas << Grade->SelectedColumn()->FieldName();
    }
    EXPECT_EQ(Visitadas, (QStringList{"NOME", "CODIGO", "NOME"}));
    EXPECT_EQ(CDS.RecNo(), 2);
    // The way back mirrors it: CODIGO of record 2, then NOME of record 1.
    Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Grade->SelectedColumn()->FieldName(), "NOME");
    EXPECT_EQ(CDS.RecNo(), 1);
}

TEST_F(nDBGridTeste, TabStopFalseSurvivesRebuiltColumns) {
    TnColumn* Antes = Coluna("NOME");
    // The column passes the value on to the field's definition. The rebuilt column takes it from
    // there, which is why it outlives this object.
    Antes->SetTabStop(false);
    EXPECT_FALSE(Def(Nome)->TabStop());
    Grade->LayoutChanged();
    ASSERT_NE(Coluna("NOME"), nullptr);
    // Only the addresses are compared; Antes may already be freed and must not be dereferenced.
    EXPECT_NE(Coluna("NOME"), Antes);
    EXPECT_FALSE(Coluna("NOME")->TabStop());
    EXPECT_TRUE(Coluna("CODIGO")->TabStop());
}

TEST_F(nDBGridTeste, DepoisRecriarColunasOnlyWhenColumnsWereRebuilt) {
    int Vezes = 0;
    TObject* Quem = nullptr;
    Grade->DepoisRecriarColunas = [&](TObject* Sender) {
        ++Vezes;
        Quem = Sender;
    };
    // Automatic columns: a layout change makes new column objects.
    Grade->LayoutChanged();
    EXPECT_EQ(Vezes, 1);
    EXPECT_EQ(Quem, Grade);

    // Persistent columns, same count and first column: only inside one layout block.
    Grade->Columns()->Add()->SetFieldName(QStringLiteral("NOME"));
    // Counting restarts here, so whatever adding the column caused is left out.
    Vezes = 0;
    Grade->LayoutChanged();
    EXPECT_EQ(Vezes, 0);
    // With the columns kept, the event comes from the LayoutChanged inside the block. The nested
    // block raises it no second time, so the count stays at 1.
    Grade->BeginLayout();
    Grade->LayoutChanged();
    EXPECT_EQ(Vezes, 1);
    Grade->BeginLayout();
    Grade->LayoutChanged();
    EXPECT_EQ(Vezes, 1);
    Grade->EndLayout();
    Grade->EndLayout();

    // No columns before and after.
    TnDBGrid Vazia(Form.get());
    int VezesVazia = 0;
    Vazia.DepoisRecriarColunas = [&](TObject*) { ++VezesVazia; };
    Vazia.LayoutChanged();
    EXPECT_EQ(VezesVazia, 0);
}

TEST_F(nDBGridTeste, EditorLimitsCaseAndEventsFromTheDefinition) {
    // Tighter than the field's own size of 30, so the definition's limit is the one that cuts
    // eight letters down to five.
    Def(Nome)->SetMaxLength(5);
    IrPara("NOME");
    Tecla(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->clear();
    Digitar(QStringLiteral("abcdefgh"));
    EXPECT_EQ(Editor()->text(), "abcde");
    Tecla(Qt::Key_Escape);

    // A value list lifts the limit.
    Def(Nome)->NomesValores()->Add(QStringLiteral("A=1"));
    Tecla(Qt::Key_F2);
    Editor()->clear();
    Digitar(QStringLiteral("abcdefgh"));
    EXPECT_EQ(Editor()->text(), "abcdefgh");
    EXPECT_EQ(Grade->InplaceEditor()->MaxLength(), 0);
    Tecla(Qt::Key_Escape);
    Def(Nome)->NomesValores()->Clear();
    // Zero means no limit from the definition; the editor falls back to the field's size, the 30
    // expected below.
    Def(Nome)->SetMaxLength(0);

    // Letter case, hint, change event; the text is written when the cell is left.
    int Mudancas = 0;
    Def(Nome)->SetCharCase(ecUpperCase);
    Def(Nome)->SetHint(QStringLiteral("Nome do cliente"));
    Def(Nome)->OnChange = [&](TObject*) { ++Mudancas; };
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Grade->InplaceEditor()->MaxLength(), 30);
    EXPECT_EQ(Editor()->toolTip(), "Nome do cliente");
    Editor()->clear();
    Digitar(QStringLiteral("ana"));
    EXPECT_EQ(Editor()->text(), "ANA");
    // One change for each letter typed; the clear() done by the test is not counted.
    EXPECT_EQ(Mudancas, 3);
    EXPECT_EQ(CDS.State(), dsEdit);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Nome->AsString(), "ANA");

    // A right-aligned field aligns the editor.
    IrPara("CODIGO");
    // CODIGO is an integer field, and its alignment is passed on to the editor.
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Grade->InplaceEditor()->Alignment(), taRightJustify);
}

TEST_F(nDBGridTeste, EnteringAndLeavingColumnsCallTheDefinitionWithTheColumn) {
    QStringList Chamadas;
    // Builds a handler that notes its event and the column's field. Evento is captured by value
    // because the parameter is gone when the handler runs; a sender that is not a TnColumn would
    // show as "?".
    auto Registrar = [&](const char* Evento) {
        return [&Chamadas, Evento](TObject* Sender) {
            auto* C = dynamic_cast<TnColumn*>(Sender);
            Chamadas << QLatin1String(Evento) + QStringLiteral(":") + (C == nullptr ? QStringLiteral("?") : C->FieldName());
        };
    };
    Def(Codigo)->OnExit = Registrar("sai");
    Def(Nome)->OnEnter = Registrar("entra");
    Def(Nome)->OnExit = Registrar("sai");
    // Tab goes from CODIGO to NOME, giving an exit and then an entry. Right goes on to UF, which
    // has no handler, so only NOME's exit is added.
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_Right);
    EXPECT_EQ(Chamadas, (QStringList{"sai:CODIGO", "entra:NOME", "sai:NOME"}));
}

TEST_F(nDBGridTeste, AWidthGivenToAnAutomaticColumnSurvivesTheNextLayout) {
    ASSERT_EQ(Grade->Columns()->State(), csDefault);
    // Giving a width must not turn the automatic columns into persistent ones, so the state is
    // checked again afterwards.
    Coluna("NOME")->SetWidth(150);
    EXPECT_EQ(Grade->Columns()->State(), csDefault);
    EXPECT_EQ(Coluna("NOME")->Width(), 150);
    // This local hides the fixture's field of the same name; Uf_Visivel still works on the field.
    const Integer Uf = Coluna("UF")->Width();
    // Another layout: a field hidden and shown again, the dataset reopened.
    Uf_Visivel(false);
    EXPECT_EQ(Coluna("UF"), nullptr);
    EXPECT_EQ(Coluna("NOME")->Width(), 150);
    Uf_Visivel(true);
    EXPECT_EQ(Coluna("UF")->Width(), Uf);
}

TEST_F(nDBGridTeste, TheEditorRefusesWhatTheColumnsFieldRefusesWithABeep) {
    int Beeps = 0;
    // The handler is global and refers to a local counter, so it has to be removed before the test
    // returns, as the last line does.
    rtl::SetBeepHandler([&Beeps] { ++Beeps; });
    IrPara("CODIGO");
    Tecla(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->clear();
    // The a and the comma are refused, one beep each. Keys are judged one by one, so 12-3 stays in
    // the editor although it is no valid integer; Esc then discards it.
    Digitar(QStringLiteral("1a2,-3"));
    EXPECT_EQ(Editor()->text(), "12-3") << "an integer takes digits and signs";
    EXPECT_EQ(Beeps, 2);
    Tecla(Qt::Key_Escape);
    // A letter starting the edit is refused too.
    Tecla(Qt::Key_Escape);
    Digitar(QStringLiteral("x"));
    // Either outcome is accepted, a closed editor or an open one, as long as the letter did not
    // get in.
    EXPECT_FALSE(Grade->EditorMode() && Editor()->text() == QLatin1String("x"));
    EXPECT_EQ(Beeps, 3);
    Tecla(Qt::Key_Escape);
    // An empty set (as the dictionary leaves fields) takes every key.
    Codigo->SetValidChars(TFieldChars());
    Tecla(Qt::Key_F2);
    Editor()->clear();
    Digitar(QStringLiteral("1a"));
    EXPECT_EQ(Editor()->text(), "1a");
    EXPECT_EQ(Beeps, 3);
    Tecla(Qt::Key_Escape);
    rtl::SetBeepHandler(nullptr);
}

TEST_F(nDBGridTeste, LookupAndPickListDropDownsWriteTheirValues) {
    IrPara("NOMECIDADE");
    Tecla(Qt::Key_F2);
    // The drop-down lists belong to this derived editor, so the plain in-place editor type is not
    // enough.
    auto* Ed = dynamic_cast<TDBGridInplaceEdit*>(Grade->InplaceEditor());
    ASSERT_NE(Ed, nullptr);
    Tecla(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Ed->ListVisible());
    ASSERT_NE(Ed->DataList(), nullptr);
    EXPECT_EQ(Ed->DataList()->Count(), 3);
    // The list opens on the current key: CIDADE is 1, hence Recife. Two Downs pass Olinda and
    // reach Caruaru.
    EXPECT_EQ(Ed->DataList()->Text(Ed->DataList()->ItemIndex()), "Recife");
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Return);
    EXPECT_FALSE(Ed->ListVisible());
    // Return writes the chosen key, 3, to CIDADE, and the lookup field follows with the name.
    EXPECT_EQ(Cidade->AsInteger(), 3);
    EXPECT_EQ(NomeCidade->AsString(), "Caruaru");
    CDS.Post();

    Coluna("UF")->PickList()->Add(QStringLiteral("PE"));
    Coluna("UF")->PickList()->Add(QStringLiteral("SP"));
    IrPara("UF");
    Tecla(Qt::Key_F2);
    Tecla(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Ed->ListVisible());
    // The same editor serves both kinds of column; for UF the active list is the one of fixed
    // strings.
    EXPECT_EQ(Ed->ActiveList(), Ed->PickList());
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Uf->AsString(), "SP");

    // Esc closes the list without a choice.
    Tecla(Qt::Key_Down, Qt::AltModifier);
    // Up moves the highlight off SP first. Without it, Esc and an accepted choice would leave the
    // same value.
    Tecla(Qt::Key_Up);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(Uf->AsString(), "SP");
}

TEST_F(nDBGridTeste, EllipsisColumnAltDownPressesTheButtonAndCtrlEnterIsSwallowed) {
    Grade->Columns()->Add()->SetFieldName(QStringLiteral("NOME"));
    Grade->Columns()->Items(0)->SetButtonStyle(cbsEllipsis);
    int Botao = 0;
    Grade->OnEditButtonClick = [&](TObject*) { ++Botao; };
    Tecla(Qt::Key_F2);
    ASSERT_TRUE(Grade->EditorMode());
    // An ellipsis column has no list to open, so Alt+Down raises the button event instead.
    Tecla(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Botao, 1);
    Digitar(QStringLiteral("z"));
    // Ctrl+Enter neither closes the editor nor writes the cell: the field still reads Cliente 1
    // while the editor holds the added z. The plain Return then writes it.
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(Grade->EditorMode());
    EXPECT_EQ(Nome->AsString(), "Cliente 1");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Nome->AsString(), "Cliente 1z");
}

TEST_F(nDBGridTeste, DisablingAndEnablingColumns) {
    TnColumn* C = Coluna("NOME");
    // A colour other than the default shows that enabling brings back the saved one.
    C->Font()->SetColor(clRed);
    C->SetEnabled(false);
    EXPECT_EQ(C->Font()->Color(), clGrayText);
    EXPECT_TRUE(C->ReadOnly());
    EXPECT_FALSE(C->TabStop());
    C->SetEnabled(false);  // already grey: the saved colour stays
    C->SetEnabled(true);
    EXPECT_EQ(C->Font()->Color(), clRed);
    EXPECT_FALSE(C->ReadOnly());
    EXPECT_TRUE(C->TabStop());

    // This column was never disabled, so there is no saved colour to return to and enabling sets 0
    // in place of blue.
    TnColumn* Nunca = Coluna("UF");
    Nunca->Font()->SetColor(clBlue);
    Nunca->SetEnabled(true);
    EXPECT_EQ(Nunca->Font()->Color(), 0);

    // A disabled column takes no editor.
    C->SetEnabled(false);
    IrPara("NOME");
    Tecla(Qt::Key_F2);
    EXPECT_FALSE(Grade->EditorMode());
}

// Records the fixed colour each title is painted with; the column named Falhar raises.
class TGradeTitulos : public TnDBGrid {
public:
    using TnDBGrid::TnDBGrid;
    QString Falhar;
    std::vector<std::pair<QString, TColor>> Pintados;

protected:
    // Notes the colour before raising, so the failing title is recorded too. The grid's fixed
    // colour at this moment is the title's own, because the grid sets it around this call.
    void DrawTitleCell(TColumn* Column, const TRect& Rect) override {
        Pintados.emplace_back(Column->FieldName(), FixedColor());
        if (Column->FieldName() == Falhar) {
            throw Exception(QStringLiteral("falha ao pintar"));
        }
        TnDBGrid::DrawTitleCell(Column, Rect);
    }
};

TEST_F(nDBGridTeste, TitlesPaintInTheirColourAndTheFixedColourComesBack) {
    auto* G = new TGradeTitulos(Form.get());
    G->SetParent(Form.get());
    G->SetBounds(0, 0, 600, 200);
    G->SetFixedColor(clBtnFace);
    G->SetDataSource(&Fonte);
    G->Columns()->Items(0)->Title()->SetColor(clYellow);
    G->Columns()->Items(1)->Title()->SetColor(clAqua);
    // The second title fails in mid-paint, which makes the later check on clBtnFace prove that the
    // colour is restored after an exception as well.
    G->Falhar = QStringLiteral("NOME");
    TScriptedInteraction Roteiro;
    Roteiro.ExpectMessage(QStringLiteral("falha ao pintar"));
    rtl::TInteractionGuard Guarda(Roteiro);
    // Rendering the header into a pixmap paints the titles at once, without waiting for a paint
    // event.
    G->TableView()->horizontalHeader()->grab();
    ASSERT_GE(G->Pintados.size(), 2U);
    EXPECT_EQ(G->Pintados[0], std::make_pair(QStringLiteral("CODIGO"), clYellow));
    EXPECT_EQ(G->Pintados[1], std::make_pair(QStringLiteral("NOME"), clAqua));
    EXPECT_EQ(G->FixedColor(), clBtnFace);
    QApplication::processEvents();  // the paint's error is reported afterwards
    EXPECT_EQ(Roteiro.Verify(), "");
}

TEST_F(nDBGridTeste, CtrlEExportsAfterAskingForTheFile) {
    TScriptedInteraction Roteiro;
    const QString Pasta = QDir::tempPath();
    // The first answer has no extension and the file is later found as clientes.txt, so the export
    // adds it. The second already ends in .txt and is used as given.
    Roteiro.ExpectSaveFile().Answer(Pasta + QStringLiteral("/clientes"));
    Roteiro.ExpectSaveFile().Answer(Pasta + QStringLiteral("/delimitado.txt"));
    rtl::TInteractionGuard Guarda(Roteiro);

    // Three key combinations meet two scripted answers, and exactly two prompts are recorded: one
    // combination asks for no file.
    Tecla(Qt::Key_E, Qt::ControlModifier);
    Tecla(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    Tecla(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Roteiro.Verify(), "");
    const std::vector<TPromptRecord> R = Roteiro.Records();
    ASSERT_EQ(R.size(), 2U);
    EXPECT_EQ(R[0].Caption, "Exportar em Arquivo");
    EXPECT_EQ(R[0].Text, "Grade1.txt");
    EXPECT_EQ(R[0].Details, "Texto (*.txt)|");

    QFile Texto(Pasta + QStringLiteral("/clientes.txt"));
    ASSERT_TRUE(Texto.open(QIODevice::ReadOnly));
    // Finding the last of the 30 records shows that the export goes through the whole dataset, not
    // only the visible rows.
    EXPECT_TRUE(Texto.readAll().contains("Cliente 30"));
    QFile Delimitado(Pasta + QStringLiteral("/delimitado.txt"));
    ASSERT_TRUE(Delimitado.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Delimitado.readLine().startsWith("CODIGO|NOME|"));

    // Without an active dataset nothing is asked.
    CDS.Close();
    Tecla(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Roteiro.Verify(), "");
}

TEST_F(nDBGridTeste, WheelStepsTenRecordsFocusAndDrawingStyle) {
    QWidget* V = Grade->TableView()->viewport();
    // Sends the event straight to the viewport. Only the angle delta is filled in; 120 is one
    // notch, and a negative value scrolls down.
    auto Roda = [&](int Delta) {
        QWheelEvent E(QPointF(20, 40), V->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(V, &E);
    };
    Roda(-120);
    // One notch moves ten records, from 1 to 11. Two more would reach 31 and stop at the last, 30;
    // one notch up then gives 20.
    EXPECT_EQ(CDS.RecNo(), 11);
    Roda(-120);
    Roda(-120);
    EXPECT_EQ(CDS.RecNo(), 30);
    Roda(120);
    EXPECT_EQ(CDS.RecNo(), 20);

    EXPECT_TRUE(Grade->CanFocus());
    // The grid itself is unchanged; hiding its form is enough to deny it the focus.
    Form->Hide();
    EXPECT_FALSE(Grade->CanFocus());

    Grade->SetnDrawingStyle(gdsGradient);
    // Even a null handler goes through this setter, and the style read afterwards is gdsThemed,
    // not the gradient just chosen.
    Grade->SetOnDrawDataCell(nullptr);
    EXPECT_EQ(Grade->DrawingStyle(), gdsThemed);
    rtl::SetPropValue(Grade, QStringLiteral("nDrawingStyle"), QStringLiteral("gdsClassic"));
    const TPropInfo* P = rtl::GetPropInfo(Grade, QStringLiteral("OnDrawColumnCell"));
    ASSERT_NE(P, nullptr);
    // Assigned through the property information, found by name, instead of by a direct call; the
    // getter below confirms that the handler arrived.
    P->SetMethod(Grade, TDrawColumnCellEvent([](TObject*, const TRect&, Integer, TColumn*, TGridDrawState) {}));
    EXPECT_EQ(Grade->DrawingStyle(), gdsClassic);
    EXPECT_TRUE(Grade->GetOnDrawColumnCell());
}

TEST_F(nDBGridTeste, TheColumnHookFindsTheGridColumnOfAField) {
    // The definition finds its column through the control it is given. With the grid it returns
    // the column of NOME; with a form, which has no columns, it returns null.
    Def(Nome)->SetControl(Grade);
    EXPECT_EQ(Def(Nome)->Column(), Coluna("NOME"));
    Def(Nome)->SetControl(Form.get());
    EXPECT_EQ(Def(Nome)->Column(), nullptr);
}

TEST(nDBGridEntradaRuim, FieldsWithoutDefinitionAndLookupsWithoutSource) {
    // A platform field has no Definicao: the grid's read names the property.
    TClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("A"), ftString, 10);
    D.CreateDataSet();
    D.AppendRecord({"x"});
    TDataSource Fonte;
    Fonte.SetDataSet(&D);
    TForm Form;
    auto* G = new TnDBGrid(&Form);
    G->SetParent(&Form);
    // Attaching the source makes the grid read each field's definition, so the error comes out of
    // this call. The dataset stays open.
    EXPECT_EQ(Raised([&] { G->SetDataSource(&Fonte); }), "EPropertyError: Propriedade Definicao não existe");
    EXPECT_TRUE(D.Active());

    // A lookup without a key field of its dataset counts as read-only; the dataset refuses to
    // open one without lookup dataset.
    TnClientDataSet C;
    Campo<TnIntegerField>(&C, "K");
    auto* L = Campo<TnStringField>(&C, "L", 10);
    L->SetFieldKind(fkLookup);
    L->SetKeyFields(QStringLiteral("NAOEXISTE"));
    // The named key field does not exist in the dataset, so there is nothing a choice could write
    // to. Naming K, a writable field, makes the lookup editable.
    EXPECT_TRUE(nDBGrid_U::CampoSomenteLeitura(L));
    L->SetKeyFields(QStringLiteral("K"));
    EXPECT_FALSE(nDBGrid_U::CampoSomenteLeitura(L));
    EXPECT_EQ(Raised([&] { C.CreateDataSet(); }), "EDatabaseError: Informações de pesquisa do campo 'L' estão incompletas");
}

TEST(nDBGridEntradaRuim, ManyRowsAndColumnsAndClosingDuringLayout) {
    TnClientDataSet C;
    for (int I = 0; I < 500; ++I) {
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        Campo<TnIntegerField>(&C, QStringLiteral("C%1").arg(I).toLatin1().constData());
    }
    C.CreateDataSet();
    QVariantList Linha;
    // One value for each of the 500 fields; the same row is then appended 200 times.
    for (int I = 0; I < 500; ++I) {
        Linha << I;
    }
    for (int R = 0; R < 200; ++R) {
        C.AppendRecord(Linha);
    }
    TDataSource Fonte;
    Fonte.SetDataSet(&C);
    TForm Form;
    Form.SetBounds(0, 0, 400, 300);
    auto* G = new TnDBGrid(&Form);
    G->SetParent(&Form);
    G->SetBounds(0, 0, 400, 300);
    G->SetDataSource(&Fonte);
    Form.Show();
    EXPECT_EQ(G->Columns()->Count(), 500);
    G->Widget()->grab();
    G->SetFocus();
    QTest::keyClick(G->Widget(), Qt::Key_End, Qt::ControlModifier);
    // Far more pages may be asked for than there are rows; the cursor must stop at record 200.
    for (int I = 0; I < 30; ++I) {
        QTest::keyClick(G->Widget(), Qt::Key_PageDown);
    }
    EXPECT_EQ(C.RecNo(), 200);
    // The dataset closes while the layout is held, so the columns go when the block ends. The
    // final grab paints the grid with none left.
    G->BeginLayout();
    C.Close();
    G->EndLayout();
    EXPECT_EQ(G->Columns()->Count(), 0);
    G->Widget()->grab();
}

}  // namespace
