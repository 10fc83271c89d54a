// Grid columns from field definitions and the column manager over offscreen TnDBGrids bound to
// client datasets of typed fields: the weighted sizing with limits, the column configuration by
// field type and definition, the per-form settings, the lookup-description columns, the Enter
// navigation and the three value helpers.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <vector>

#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilMini/Modos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nUtilGrid.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nDBGrid_U.h"

namespace {

using camposui::Campo;

TnFieldDefinicao* Def(TField* F) {
    return nClientDataSet_U::DefinicaoDe(F);
}

// Base of the grid tests. The usual order is: make fields on CDS, call Abrir, set the column
// widths that matter, fix the free width, and create the manager last, because it reads widths and
// definitions when it gets the grid.
class UtilGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { nDataModules::Inicializar(); }

    void SetUp() override {
        // The settings file outlives a test. A ColunaAuto or a width left by one test would change
        // how the next manager starts, so the file is removed here and again in TearDown.
        ApagarIni();
        Form = std::make_unique<TForm>();
        Form->SetName(QStringLiteral("frmPedidos"));
        Form->SetBounds(0, 0, 1000, 400);
        Grade = new TnDBGrid(Form.get());
        Grade->SetName(QStringLiteral("Grade"));
        Grade->SetParent(Form.get());
        // A fixed font, also used by TM, keeps the expected widths and the grid's own measurements
        // on the same basis.
        Grade->Font()->SetName(QStringLiteral("Liberation Sans"));
        Grade->SetBounds(0, 0, 900, 300);
    }
    // The manager refers to the grid and the grid belongs to the form, hence this order. CDS is a
    // plain member and keeps its fields, which matters to a test that calls TearDown itself.
    void TearDown() override {
        Gerente.reset();
        Form.reset();
        ApagarIni();
    }

    static void ApagarIni() { QFile::remove(nUtilArquivo::AbrirIniPrograma()->FileName()); }
    // The default "-" marks a key that is absent, so tests can tell it from one stored with an
    // empty value.
    static QString Lido(const QString& Secao, const QString& Chave) {
        return nUtilArquivo::AbrirIniPrograma()->ReadString(Secao, Chave, QStringLiteral("-"));
    }
    // WriteString changes the opened object; GravarIni then saves it, so that a later opening of
    // the file finds the value.
    static void Gravar(const QString& Secao, const QString& Chave, const QString& Valor) {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteString(Secao, Chave, Valor);
        nUtilArquivo::GravarIni(*Ini);
    }

    // Opens CDS with its fields made by the caller, binds the grid and adds one persistent column
    // per visible field.
    void Abrir(int Registros = 0) {
        CDS.CreateDataSet();
        for (int I = 0; I < Registros; ++I) {
            CDS.Append();
            // Numbers the records 1, 2, 3 in the first field. It is written as text, so that field
            // may be a string or an integer.
            CDS.Fields()->Fields(0)->SetAsString(QString::number(I + 1));
            CDS.Post();
        }
        CDS.First();
        Fonte.SetDataSet(&CDS);
        Grade->SetDataSource(&Fonte);
        for (TField* F : *CDS.Fields()) {
            if (F->Visible()) {
                Grade->Columns()->Add()->SetFieldName(F->FieldName());
            }
        }
    }
    // Gives null for an unknown name. The tests use the result directly, so the column must exist.
    TnColumn* Coluna(const QString& Nome) const {
        for (int I = 0; I < Grade->Columns()->Count(); ++I) {
            if (Grade->Columns()->Items(I)->FieldName() == Nome) {
                return Grade->Columns()->Items(I);
            }
        }
        return nullptr;
    }
    TnMetricasTexto TM() const { return TnMetricasTexto(Grade->Font()->ToQFont()); }
    // Width of N zeros plus Extra pixels. If a zero were 7 pixels wide, Digitos(10, 8) would be
    // 78.
    Integer Digitos(Integer N, Integer Extra) const { return TM().LarguraZero() * N + Extra; }
    // The grid's width for a free width F (no indicator nor column lines).
    void LarguraLivre(Integer F) {
        Grade->SetOptions(TDBGridOptions{dgTitles, dgEditing, dgTabs});
        // The client area becomes F + 18, since the sizing leaves 18 pixels out of what it shares.
        // With F = 800 the client area is 818 and the columns add up to 800. The difference
        // between Width and ClientWidth covers the border.
        Grade->SetWidth(F + 18 + (Grade->Width() - Grade->ClientWidth()));
    }
    // Widths in column order, hidden columns included.
    std::vector<Integer> Larguras() const {
        std::vector<Integer> R;
        for (int I = 0; I < Grade->Columns()->Count(); ++I) {
            R.push_back(Grade->Columns()->Items(I)->Width());
        }
        return R;
    }

    std::unique_ptr<TForm> Form;
    // Owned by Form and freed with it.
    TnDBGrid* Grade = nullptr;
    TnClientDataSet CDS;
    TDataSource Fonte;
    std::unique_ptr<TnGerenteDBGrid> Gerente;
};

// ---- Sizing -------------------------------------------------------------------------------------------

struct TCasoTamanho {
    const char* Nome;
    // The expected widths fit this rule: initial width plus a part of (free width - sum of the
    // initial widths), in proportion to initial width x weight. For 100 and 100 with weights 1 and
    // 2 in 300, the 100 left over splits 33 and 67, giving 133 and 167.
    std::vector<Integer> Iniciais;
    std::vector<Double> Pesos;
    std::vector<Integer> Minimos;
    Integer Livre;
    std::vector<Integer> Esperadas;
};

TEST_F(UtilGridTest, FreeWidthSharedByWeightsAndLimits) {
    const std::vector<TCasoTamanho> Casos{
        {"equal weights", {100, 100, 200}, {1, 1, 1}, {10, 10, 10}, 800, {200, 200, 400}},
        {"weights 1 and 2", {100, 100}, {1, 2}, {10, 10}, 300, {133, 167}},
        {"minimum reached leaves, the rest shared again", {100, 100, 200}, {1, 1, 1}, {80, 10, 10}, 200, {80, 40, 80}},
        {"narrower than the minimums", {100, 100}, {1, 1}, {50, 50}, -40, {50, 50}},
    };
    for (const TCasoTamanho& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Gives each case a new form, grid and settings file. The dataset is not renewed by this,
        // so it is closed and its fields are cleared by hand before the next case adds its own.
        TearDown();
        SetUp();
        CDS.Close();
        CDS.Fields()->Clear();
        for (std::size_t I = 0; I < C.Iniciais.size(); ++I) {
            Campo<TnStringField>(&CDS, QStringLiteral("CAMPO%1").arg(I).toLatin1().constData(), 10);
        }
        Abrir();
        LarguraLivre(C.Livre);
        Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
        for (std::size_t I = 0; I < C.Iniciais.size(); ++I) {
            TnGerenteDBGridItem* It = Gerente->Items(static_cast<Integer>(I));
            // The arguments are minimum, maximum, weight and whether the column takes part. A
            // maximum of 0 sets no limit: the first case grows a column to 400.
            It->Configurar(C.Minimos[I], 0, C.Pesos[I], true);
            // Replaces the initial width that the manager took from the column when it was
            // created, so the case's numbers do not depend on the font.
            It->SetWidthInitial(C.Iniciais[I]);
        }
        Gerente->SetAutoSize(true);
        EXPECT_EQ(Larguras(), C.Esperadas);
    }
}

TEST_F(UtilGridTest, FixedHiddenAndTinyColumnsStayOutOfTheSharing) {
    Campo<TnStringField>(&CDS, "FIXA", 10);
    Campo<TnStringField>(&CDS, "OCULTA", 10);
    Campo<TnStringField>(&CDS, "A", 10);
    Campo<TnStringField>(&CDS, "B", 10);
    Campo<TnStringField>(&CDS, "X", 1);  // one-character title and field: tiny
    Abrir();
    // Caption and width are set before the manager exists, because it decides on creation that the
    // column is tiny. The check below finds AutoSize off without a call to Configurar.
    Coluna("X")->Title()->SetCaption(QStringLiteral("X"));
    Coluna("X")->SetWidth(15);
    LarguraLivre(15 + 150 + 400);
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    EXPECT_FALSE(Gerente->ItemDoCampo("X")->AutoSize());
    Gerente->ItemDoCampo("FIXA")->Configurar(10, 0, 1, false);
    Coluna("FIXA")->SetWidth(150);
    Coluna("OCULTA")->SetVisible(false);
    for (const char* N : {"A", "B"}) {
        Gerente->ItemDoCampo(N)->SetWidthInitial(100);
        Gerente->ItemDoCampo(N)->Configurar(10, 0, 1, true);
    }
    const Integer Oculta = Coluna("OCULTA")->Width();
    // The hidden column's width is taken off as well.
    Grade->SetWidth(Grade->Width() + Oculta);
    // The free width is 15 + 150 + 400 plus the hidden column's width. Taking off X, FIXA and
    // OCULTA leaves 400, which A and B share equally from the same initial width of 100.
    Gerente->SetAutoSize(true);
    EXPECT_EQ(Coluna("A")->Width(), 200);
    EXPECT_EQ(Coluna("B")->Width(), 200);
    EXPECT_EQ(Coluna("FIXA")->Width(), 150);
    EXPECT_EQ(Coluna("X")->Width(), 15);
    EXPECT_EQ(Coluna("OCULTA")->Width(), Oculta);
}

TEST_F(UtilGridTest, SizingWaitsForTheOuterEndUpdateAndFollowsTheFormResize) {
    Campo<TnStringField>(&CDS, "A", 10);
    Campo<TnStringField>(&CDS, "B", 10);
    Abrir();
    LarguraLivre(400);
    // Anchored on both sides, the grid widens with the form, so a form resize reaches the columns.
    Grade->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    int ProprioResize = 0;
    std::vector<Integer> NoResize;
    // Installed before the manager is created, as the manager puts its own handler in this place
    // and calls this one after sizing. NoResize keeps the widths seen at that moment.
    Form->OnResize = [&](TObject*) {
        ++ProprioResize;
        NoResize = Larguras();
    };
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    for (int I = 0; I < 2; ++I) {
        Grade->Columns()->Items(I)->SetWidth(100);
        Gerente->Items(I)->SetWidthInitial(100);
        Gerente->Items(I)->Configurar(10, 0, 1, true);
    }
    // Two locks are taken. SetAutoSize(true) is remembered but changes nothing while the count is
    // 2 or 1; the second EndUpdate brings it to 0 and shares the 400 as 200 each. The third one
    // leaves it at 0.
    Gerente->BeginUpdate();
    Gerente->BeginUpdate();
    Gerente->SetAutoSize(true);
    Gerente->EndUpdate();
    EXPECT_EQ(Larguras(), (std::vector<Integer>{100, 100}));
    Gerente->EndUpdate();
    EXPECT_EQ(Larguras(), (std::vector<Integer>{200, 200}));
    Gerente->EndUpdate();  // never below 0
    EXPECT_EQ(Gerente->UpdateLock(), 0);

    // The form grows by 200: the grid with it, the columns sized before the form's own handler.
    Form->SetWidth(Form->Width() + 200);
    // The free width goes from 400 to 600, hence 300 for each of the two columns.
    EXPECT_EQ(Larguras(), (std::vector<Integer>{300, 300}));
    EXPECT_EQ(ProprioResize, 1);
    EXPECT_EQ(NoResize, (std::vector<Integer>{300, 300}));

    // Letting the grid go gives the form its handler back.
    Gerente->SetGrid(nullptr);
    Form->SetWidth(Form->Width() - 100);
    EXPECT_EQ(ProprioResize, 2);
    // Sharing the reduced width would have given 250 each. The widths stay at 300 because the
    // manager no longer follows the form, while the form's own handler still counts the second
    // resize.
    EXPECT_EQ(Larguras(), (std::vector<Integer>{300, 300}));
}

// Changing column widths closes or moves a cell editor, so the manager has to bring it back. The
// form is shown and the grid focused first, since the editor needs a live window.
TEST_F(UtilGridTest, AnOpenEditorIsShownAgainAfterSizing) {
    Campo<TnStringField>(&CDS, "A", 10);
    Campo<TnStringField>(&CDS, "B", 10);
    Abrir(2);
    LarguraLivre(400);
    Grade->SetOptions(TDBGridOptions{dgTitles, dgEditing, dgTabs});
    Form->Show();
    Grade->SetFocus();
    Gerente = std::make_unique<TnGerenteDBGrid>();
    nUtilGrid::ConfigurarGrid(Grade, Gerente.get());
    Grade->SetSelectedIndex(1);
    Grade->SetEditorMode(true);
    ASSERT_TRUE(Grade->EditorMode());
    const Integer Antes = Coluna("B")->Width();
    Grade->SetWidth(Grade->Width() + 100);
    // Asks for the sizing directly. The 100 pixels gained are shared by A and B, so B must have
    // grown while its editor was open.
    Gerente->DoAutoSize();
    EXPECT_GT(Coluna("B")->Width(), Antes);
    EXPECT_TRUE(Grade->EditorMode());
    // Changing the visibility of lookup columns also lays the grid out again, and the editor has
    // to survive that too, even with no such column here.
    Gerente->SetLookupVisible(false);
    EXPECT_TRUE(Grade->EditorMode());
}

TEST_F(UtilGridTest, ManyColumnsAndEmptyGridsNeverFail) {
    for (int I = 0; I < 500; ++I) {
        Campo<TnStringField>(&CDS, QStringLiteral("C%1").arg(I).toLatin1().constData(), 5);
    }
    Abrir(3);
    Gerente = std::make_unique<TnGerenteDBGrid>();
    nUtilGrid::ConfigurarGrid(Grade, Gerente.get());
    EXPECT_EQ(Gerente->Count(), 500);
    // No width here can hold 500 columns. The minimum takes priority over fitting, so the columns
    // together become wider than the grid.
    for (Integer W : {0, 1, 50}) {
        Grade->SetWidth(W);
        Gerente->DoAutoSize();
        for (int I = 0; I < Gerente->Count(); ++I) {
            ASSERT_GE(Gerente->Items(I)->Width(), Gerente->Items(I)->MinWidth()) << W;
        }
    }
    // A grid without dataset, and a manager without grid.
    auto* Vazia = new TnDBGrid(Form.get());
    // Moves the manager from the large grid to one without a dataset; the call just has to return.
    nUtilGrid::ConfigurarGrid(Vazia, Gerente.get());
    // Without a grid there are no columns to size and no form to name a settings section, so these
    // calls must leave the manager empty.
    TnGerenteDBGrid Sozinho;
    Sozinho.DoAutoSize();
    Sozinho.GravarIni();
    Sozinho.LerIni(false);
    EXPECT_EQ(Sozinho.Count(), 0);
}

// ---- Column configuration -------------------------------------------------------------------------

TEST_F(UtilGridTest, ColumnWidthsAndDigitsByFieldType) {
    auto* Sm = Campo<TnSmallIntField>(&CDS, "SM");
    auto* Fl = Campo<TnFloatField>(&CDS, "FL");
    auto* Bc = Campo<TnBCDField>(&CDS, "BC");
    auto* Fm = Campo<TnFMTBCDField>(&CDS, "FM");
    auto* Dt = Campo<TnDateField>(&CDS, "DT");
    auto* Dh = Campo<TnSQLTimeStampField>(&CDS, "DH");
    auto* Mes = Campo<TnDateField>(&CDS, "MES");
    Def(Mes)->SetTipoData(ntdMesAno);
    Abrir();
    // Starting widths the manager corrects: SM goes from 64 to 32, FL from 64 to 84, BC and FM
    // from 202 to 84. The 70 of MES is kept, as its partial date is not sized by the ten digits of
    // a full one.
    Coluna("SM")->SetWidth(64);
    Coluna("FL")->SetWidth(64);
    Coluna("BC")->SetWidth(202);
    Coluna("FM")->SetWidth(202);
    Coluna("MES")->SetWidth(70);
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    struct TCaso {
        TField* Campo;
        Integer Largura;
    };
    // A date takes 10 digits, as in 05/03/2024, and a timestamp 18, both with 8 pixels more. The
    // corrected width also becomes the initial width from which sizing starts.
    for (const TCaso& C : {TCaso{Sm, 32}, {Fl, 84}, {Bc, 84}, {Fm, 84}, {Dt, Digitos(10, 8)}, {Dh, Digitos(18, 8)},
                           {Mes, 70}}) {
        SCOPED_TRACE(C.Campo->FieldName().toStdString());
        TnGerenteDBGridItem* It = Gerente->ItemDoCampo(C.Campo->FieldName());
        EXPECT_EQ(Coluna(C.Campo->FieldName())->Width(), C.Largura);
        EXPECT_EQ(It->WidthInitial(), C.Largura);
        EXPECT_TRUE(It->AutoSize());
    }
    // Corrected widths are remembered as the definition's original width.
    EXPECT_EQ(Def(Sm)->ColumnWidthOriginal(), 32);
    EXPECT_EQ(Def(Bc)->ColumnWidthOriginal(), 84);
    // Digits give the limits: minimum by the digits, maximum at least the title's width.
    EXPECT_EQ(Gerente->ItemDoCampo("DH")->MinWidth(), Digitos(18, 4));
    EXPECT_EQ(Gerente->ItemDoCampo("DH")->MaxWidth(), Digitos(18, 4));
    // A partial date (TipoData) shows and reads its text through the definition.
    CDS.Append();
    EXPECT_TRUE(bool(Mes->OnGetText));
    EXPECT_TRUE(bool(Mes->OnSetText));
    EXPECT_FALSE(bool(Dt->OnGetText));
    // Every date column completes what is typed; configuring again chains nothing twice.
    EXPECT_EQ(Dt->OnSetText, MakeEvent(Def(Dt), &TnFieldDefinicao::FieldDateSetTextEvent));
    // This event would hold a handler found on the field before configuring. It must stay empty
    // after ReConfigurarColunas as well: had the definition's own handler been stored there, it
    // would end up calling itself.
    EXPECT_FALSE(bool(Def(Dt)->FOnFieldDateSetTextEvent));
    Gerente->ReConfigurarColunas();
    EXPECT_FALSE(bool(Def(Dt)->FOnFieldDateSetTextEvent));
    Dt->SetEditText(QStringLiteral("05/03/2024"));
    EXPECT_EQ(Dt->AsString(), QStringLiteral("05/03/2024"));

    // A column added later gets its item through the recreated-columns event; a closed dataset
    // drops them all.
    const Integer Itens = Gerente->Count();
    // The field name is set inside the layout bracket, so the new column already has its field
    // when EndLayout reports the change and the manager makes the item.
    Grade->BeginLayout();
    Grade->Columns()->Add()->SetFieldName(QStringLiteral("FL"));
    Grade->EndLayout();
    EXPECT_EQ(Gerente->Count(), Itens + 1);
    EXPECT_EQ(Gerente->ItemDaColuna(Grade->Columns()->Items(Itens))->Width(), 84);
    // Drops the record appended above, so that closing has no pending insert to deal with.
    CDS.Cancel();
    CDS.Close();
    Gerente->ReConfigurarColunas();
    EXPECT_EQ(Gerente->Count(), 0);
}

// Each field differs from a plain one in its definition or in being required. SIMPLES has nothing
// set and serves as the reference for title, tab stop, button and width.
TEST_F(UtilGridTest, TitleTabStopButtonsAndValueListsFromTheDefinition) {
    auto* Obrig = Campo<TnStringField>(&CDS, "OBRIG", 8);
    Obrig->SetRequired(true);
    auto* SemTab = Campo<TnStringField>(&CDS, "SEMTAB", 8);
    Def(SemTab)->SetTabStop(false);
    auto* Desab = Campo<TnStringField>(&CDS, "DESAB", 8);
    Def(Desab)->SetEnabled(false);
    auto* Link = Campo<TnIntegerField>(&CDS, "LINK");
    // LINK, RET and BOTAO reach the ellipsis by three ways: the control type, the edit style and
    // the mere presence of a click handler.
    Def(Link)->SetTipoControle(ntcLinkEdit);
    auto* Ret = Campo<TnStringField>(&CDS, "RET", 8);
    Def(Ret)->SetGridEditStyle(esEllipsis);
    auto* Botao = Campo<TnStringField>(&CDS, "BOTAO", 8);
    Def(Botao)->OnButtonClick = [](TObject*) {};
    auto* Uf = Campo<TnStringField>(&CDS, "UF", 2);
    // Each line is name=value: the field stores what follows the sign and the grid shows what
    // precedes it.
    Def(Uf)->NomesValores()->SetText(QStringLiteral("Pernambuco muito longo=PE\nParaíba=PB"));
    auto* Lista = Campo<TnStringField>(&CDS, "LISTA", 10);
    Def(Lista)->SetTipoControle(ntcCheckListBox);
    Def(Lista)->NomesValores()->SetText(QStringLiteral("Primeiro=1\nSegundo=2\nTerceiro=3"));
    auto* Simples = Campo<TnStringField>(&CDS, "SIMPLES", 8);
    Abrir();
    // Measured before the manager exists, so it is the default width of an eight-character column,
    // free of any correction.
    const Integer Largura8 = Coluna("SIMPLES")->Width();
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);

    EXPECT_TRUE(Coluna("OBRIG")->TituloNegrito());
    EXPECT_FALSE(Coluna("SIMPLES")->TituloNegrito());
    EXPECT_FALSE(Coluna("SEMTAB")->TabStop());
    EXPECT_FALSE(Coluna("DESAB")->Enabled());
    EXPECT_TRUE(Coluna("SIMPLES")->TabStop());
    for (const char* N : {"LINK", "RET", "BOTAO"}) {
        EXPECT_EQ(Coluna(N)->ButtonStyle(), cbsEllipsis) << N;
    }
    EXPECT_EQ(Coluna("SIMPLES")->ButtonStyle(), cbsNone);
    // The button's 20 pixels come on top of the width needed.
    EXPECT_EQ(Coluna("RET")->Width(), Largura8 + 20);
    // The button's 20 pixels are not part of the minimum, so sizing may shrink the column to the
    // text's width.
    EXPECT_EQ(Gerente->ItemDoCampo("RET")->MinWidth(), Largura8);

    // A value list: left aligned, a pick list of the names, the combo conversions.
    EXPECT_EQ(Coluna("UF")->Alignment(), taLeftJustify);
    ASSERT_EQ(Coluna("UF")->PickList()->Count(), 2);
    EXPECT_EQ(Coluna("UF")->PickList()->Strings(0), QStringLiteral("Pernambuco muito longo"));
    EXPECT_EQ(Coluna("UF")->PickList()->Strings(1), QStringLiteral("Paraíba"));
    // The field holds 2 characters, but the width has to fit the longest name, because names are
    // what the cell shows.
    EXPECT_GE(Coluna("UF")->Width(), TM().Largura(QStringLiteral("Pernambuco muito longo")));
    CDS.Append();
    Uf->SetAsString(QStringLiteral("PB"));
    EXPECT_EQ(Uf->Text(), QStringLiteral("Paraíba"));
    // A check list: as wide as all its names, the check-list text.
    EXPECT_GE(Coluna("LISTA")->Width(), TM().Largura(QStringLiteral("Primeiro, ")) +
                                            TM().Largura(QStringLiteral("Segundo, ")) +
                                            TM().Largura(QStringLiteral("Terceiro, ")));
    EXPECT_TRUE(Coluna("LISTA")->PickList()->Count() == 0);
    EXPECT_TRUE(bool(Lista->OnGetText));
    // Text is converted for display but not back: there is no handler to read typed names in a
    // check list.
    EXPECT_FALSE(bool(Lista->OnSetText));
    (void)Simples;
}

TEST_F(UtilGridTest, LimitsAndWeightsByLength) {
    struct TCaso {
        const char* Nome;
        Integer Tamanho;
        Integer MaxLength;
        Integer Caracteres;  // the minimum width's characters
        Double Peso;
    };
    // The minimum is a third of the length, rounded: 10 gives 3, 50 gives 17, 80 gives 27. For 150
    // it stops at 35 instead of 50. M45 shows that a MaxLength of 45 replaces the size of 10: 45 /
    // 3 = 15, and its weight matches that length. A MaxLength of 0 leaves the size in charge.
    const std::vector<TCaso> Casos{
        {"S10", 10, 0, 3, 1.0}, {"S30", 30, 0, 10, 1.5}, {"S50", 50, 0, 17, 2.0},
        {"S80", 80, 0, 27, 3.0}, {"S150", 150, 0, 35, 4.0}, {"M45", 10, 45, 15, 2.0},
    };
    for (const TCaso& C : Casos) {
        Campo<TnStringField>(&CDS, C.Nome, C.Tamanho);
    }
    Campo<TnIntegerField>(&CDS, "INT");
    Abrir();
    for (const TCaso& C : Casos) {
        // Set before the manager is created, which reads it when working out limits and weight.
        Def(CDS.FieldByName(C.Nome))->SetMaxLength(C.MaxLength);
    }
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        TnGerenteDBGridItem* It = Gerente->ItemDoCampo(C.Nome);
        // The minimum is capped by the initial width, so a narrow column does not start below its
        // own limit.
        EXPECT_EQ(It->MinWidth(), std::min(It->WidthInitial(), Digitos(C.Caracteres, 4)));
        EXPECT_DOUBLE_EQ(It->Indice(), C.Peso);
    }
    // Integers: at least 7 characters.
    EXPECT_EQ(Gerente->ItemDoCampo("INT")->MinWidth(),
              std::min(Gerente->ItemDoCampo("INT")->WidthInitial(), Digitos(7, 4)));
}

TEST_F(UtilGridTest, LookupFieldsHaveNoButtonNoTabStopAndDoubleWeight) {
    TkbmMemTable Cidades;
    Cidades.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Cidades.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Cidades.Open();
    Campo<TnIntegerField>(&CDS, "CIDADE");
    auto* Nome = Campo<TnStringField>(&CDS, "NOMECIDADE", 30);
    Nome->SetFieldKind(fkLookup);
    Nome->SetLookupDataSet(&Cidades);
    Nome->SetKeyFields(QStringLiteral("CIDADE"));
    Nome->SetLookupKeyFields(QStringLiteral("ID"));
    Nome->SetLookupResultField(QStringLiteral("NOME"));
    // Asks for an automatic button, so the cbsNone found later shows that being a lookup field
    // overrides the definition.
    Def(Nome)->SetGridButtonStyle(cbsAuto);
    Abrir();
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    EXPECT_EQ(Coluna("NOMECIDADE")->ButtonStyle(), cbsNone);
    EXPECT_FALSE(Coluna("NOMECIDADE")->TabStop());
    // The tab stop is turned off in the definition too, not just in the grid's column.
    EXPECT_FALSE(Def(Nome)->TabStop());
    // A plain field of 30 characters weighs 1.5, as S30 does in the test above; the lookup field
    // gets twice that.
    EXPECT_DOUBLE_EQ(Gerente->ItemDoCampo("NOMECIDADE")->Indice(), 3.0);
    // The minimum is much smaller than for a plain field of 30: the integer division 10 / 3 gives
    // 3 characters instead of 10.
    EXPECT_EQ(Gerente->ItemDoCampo("NOMECIDADE")->MinWidth(),
              std::min(Gerente->ItemDoCampo("NOMECIDADE")->WidthInitial(), Digitos(10 / 3, 4)));
}

TEST_F(UtilGridTest, ConfigureEventsRunAroundAndFieldsGetTheGridAsControl) {
    auto* A = Campo<TnStringField>(&CDS, "A", 10);
    Abrir();
    QStringList Ordem;
    Def(A)->AntesConfigurar = [&](TnFieldDefinicao*, TComponent* Dono, TComponent*, Integer&, Integer&) {
        Ordem << QStringLiteral("antes %1 %2").arg(Dono == Grade).arg(Coluna("A")->Width());
        // Narrows the column to 3 before the configuration proper. The later handler finds at
        // least 20, which proves that the width was worked out between the two events.
        Coluna("A")->SetWidth(3);
    };
    Def(A)->DepoisConfigurar = [&](TnFieldDefinicao*, TComponent* Dono, TComponent*, Integer&, Integer&) {
        Ordem << QStringLiteral("depois %1 %2").arg(Dono == Grade).arg(Coluna("A")->Width() >= 20);
    };
    // Called without a manager, so the columns can be configured from the definitions alone.
    nUtilGrid::ConfigurarGrid(Grade);
    EXPECT_EQ(Ordem.size(), 2);
    // Just the beginning is compared, because the width that follows depends on the font.
    EXPECT_TRUE(Ordem[0].startsWith(QStringLiteral("antes 1")));
    EXPECT_EQ(Ordem[1], QStringLiteral("depois 1 1"));
    EXPECT_EQ(Def(A)->Control(), Grade);
}

TEST_F(UtilGridTest, FieldClassWithoutDefinitionRaises) {
    // A platform field class, whatever the default field classes are.
    TClientDataSet Simples;
    Campo<TStringField>(&Simples, "NOME", 10);
    Simples.CreateDataSet();
    TDataSource F;
    F.SetDataSet(&Simples);
    EXPECT_EQ(testutil::RaisedClassAndMessage([&] {
                  Grade->SetDataSource(&F);
                  nUtilGrid::ConfigurarGrid(Grade);
              }),
              QStringLiteral("EPropertyError: Propriedade Definicao não existe"));

    // F and Simples are locals and end before TearDown frees the form, so the grid has to let go
    // of them here.
    Grade->SetDataSource(nullptr);
}

// ---- Settings -----------------------------------------------------------------------------------------

TEST_F(UtilGridTest, SettingsKeepFlagsAndOnlyManualWidths) {
    Campo<TnStringField>(&CDS, "A", 10);
    Campo<TnStringField>(&CDS, "B", 10);
    Abrir();
    Gerente = std::make_unique<TnGerenteDBGrid>();
    nUtilGrid::ConfigurarGrid(Grade, Gerente.get());  // no settings yet: automatic sizing
    EXPECT_TRUE(Gerente->AutoSize());
    // With automatic sizing on, the two flags are stored and the widths are not, as they would be
    // worked out again anyway. The "-" for A shows that its key is missing.
    Gerente->GravarIni();
    EXPECT_EQ(Lido("frmPedidos", "ColunaAuto"), QStringLiteral("1"));
    EXPECT_EQ(Lido("frmPedidos", "LookupVisible"), QStringLiteral("1"));
    EXPECT_EQ(Lido("frmPedidos", "A"), QStringLiteral("-"));

    // Switching it off stores every width under its field name.
    Coluna("A")->SetWidth(123);
    Coluna("B")->SetWidth(77);
    Gerente->SetAutoSize(false);
    EXPECT_EQ(Lido("frmPedidos", "ColunaAuto"), QStringLiteral("0"));
    EXPECT_EQ(Lido("frmPedidos", "A"), QStringLiteral("123"));
    EXPECT_EQ(Lido("frmPedidos", "B"), QStringLiteral("77"));

    // A new manager reads both flags and the widths back; a value that is no number is ignored.
    Gravar("frmPedidos", "LookupVisible", "0");
    Gravar("frmPedidos", "B", "largo");
    // The replaced manager is gone before the file is read again, so the flags checked below come
    // from the settings and not from memory.
    Gerente = std::make_unique<TnGerenteDBGrid>();
    // Widths unlike the stored ones, so that 123 can come from nowhere but the file.
    Coluna("A")->SetWidth(10);
    Coluna("B")->SetWidth(11);
    nUtilGrid::ConfigurarGrid(Grade, Gerente.get());
    EXPECT_FALSE(Gerente->AutoSize());
    EXPECT_FALSE(Gerente->LookupVisible());
    EXPECT_EQ(Coluna("A")->Width(), 123);
    EXPECT_NE(Coluna("B")->Width(), 77);

    // Back to automatic: only the two flags remain; VoltarInicial gives the initial widths.
    Gerente->SetAutoSize(true);
    EXPECT_EQ(Lido("frmPedidos", "A"), QStringLiteral("-"));
    EXPECT_EQ(Lido("frmPedidos", "ColunaAuto"), QStringLiteral("1"));
    // Restores the widths the manager noted when configuring, whatever the sizing made of them
    // since.
    Gerente->VoltarInicial();
    EXPECT_EQ(Coluna("A")->Width(), Gerente->ItemDoCampo("A")->WidthInitial());
}

TEST_F(UtilGridTest, GridWithoutFormUsesPadraoAndServersNeitherReadNorWrite) {
    Campo<TnStringField>(&CDS, "A", 10);
    Abrir();
    // The form still owns the grid; without a parent, though, no form is found to name the
    // section, and "Padrao" is used.
    Grade->SetParent(nullptr);
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    Gerente->SetAutoSize(true);
    Gerente->SetAutoSize(false);
    EXPECT_EQ(Lido("Padrao", "ColunaAuto"), QStringLiteral("0"));
    // Removes what the first half wrote, so that a "-" in the second half means nothing was
    // written in server mode.
    ApagarIni();

    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, true);
    // The execution mode is global to the program. The destructor puts it back even if the test
    // leaves early, so later tests can use the settings again.
    struct TFim {
        ~TFim() { nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, false); }
    } Fim;
    // The test's own helper writes regardless of the mode. The value 99 is the bait: LerIni would
    // apply it to the column if it still read the file.
    Gravar("Padrao", "A", "99");
    Gerente->SetAutoSize(true);
    Gerente->SetAutoSize(false);
    EXPECT_EQ(Lido("Padrao", "ColunaAuto"), QStringLiteral("-"));
    Gerente->LerIni(false);
    EXPECT_NE(Coluna("A")->Width(), 99);
}

// ---- Lookup-description columns --------------------------------------------------------------------

TEST_F(UtilGridTest, LookupVisibleHidesDescriptionsOfShownKeys) {
    TkbmMemTable Cidades;
    Cidades.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Cidades.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Cidades.Open();
    Campo<TnIntegerField>(&CDS, "CIDADE");
    Campo<TnIntegerField>(&CDS, "UF");
    for (const char* N : {"NOMECIDADE", "NOMEUF"}) {
        auto* L = Campo<TnStringField>(&CDS, N, 30);
        L->SetFieldKind(fkLookup);
        L->SetLookupDataSet(&Cidades);
        // NOMECIDADE depends on two keys and NOMEUF on one. With UF hidden and CIDADE shown,
        // NOMECIDADE is still hidden below, so one shown key is enough, while NOMEUF has none and
        // stays.
        L->SetKeyFields(QLatin1String(N) == QLatin1String("NOMECIDADE") ? QStringLiteral("UF;CIDADE")
                                                                          : QStringLiteral("UF"));
        L->SetLookupKeyFields(QLatin1String(N) == QLatin1String("NOMECIDADE") ? QStringLiteral("ID;ID")
                                                                                : QStringLiteral("ID"));
        L->SetLookupResultField(QStringLiteral("NOME"));
    }
    Campo<TnStringField>(&CDS, "OBS", 30);
    Abrir();
    Coluna("UF")->SetVisible(false);  // a hidden key keeps its description shown
    LarguraLivre(600);
    Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
    Gerente->SetAutoSize(true);
    Gerente->SetLookupVisible(false);
    EXPECT_FALSE(Coluna("NOMECIDADE")->Visible());
    EXPECT_TRUE(Coluna("NOMEUF")->Visible());
    // OBS is no lookup field and is not touched by the switch.
    EXPECT_TRUE(Coluna("OBS")->Visible());
    Gerente->SetLookupVisible(true);
    EXPECT_TRUE(Coluna("NOMECIDADE")->Visible());
}

// ---- Enter navigation -------------------------------------------------------------------------------

class UtilGridNavegacaoTest : public UtilGridTest {
protected:
    // Lays out four columns: 0 COD, 1 SEMTAB, 2 NOME and 3 CONT. Those at 1 and 3 have no tab
    // stop, so a move goes between 0 and 2, and column 2 counts as the end although CONT follows
    // it.
    void SetUp() override {
        UtilGridTest::SetUp();
        Campo<TnStringField>(&CDS, "COD", 5);
        auto* Calc = Campo<TnStringField>(&CDS, "SEMTAB", 5);
        Def(Calc)->SetTabStop(false);
        Campo<TnStringField>(&CDS, "NOME", 10);
        Contador = Campo<TnIntegerField>(&CDS, "CONT");
        Def(Contador)->SetTabStop(false);
        Abrir(3);
        Form->Show();
        for (auto [Acao, Nome] : {std::pair{&Inserir, "insert"}, {&Proximo, "next"}, {&Anterior, "prior"},
                                  {&Gravar, "post"}}) {
            const QString N = QLatin1String(Nome);
            // N is captured by value because the handler runs long after the loop variable is
            // gone. The name is logged before the dataset acts, so Log gives the order of the
            // calls.
            Acao->OnExecute = [this, N](TObject*) {
                Log << N;
                if (N == QLatin1String("insert")) CDS.Append();
                if (N == QLatin1String("next")) CDS.Next();
                if (N == QLatin1String("prior")) CDS.Prior();
                // The move runs the post action even while browsing, where Post would raise, so
                // the handler checks the state itself.
                if (N == QLatin1String("post") && (CDS.State() == dsEdit || CDS.State() == dsInsert)) CDS.Post();
            };
        }
        // Each move runs the clear then the value expressions: a counter as value expression.
        Def(Contador)->Expressoes()->SetExpressaoValue(QStringLiteral("1"));
    }
    void Mover(bool Avancar) {
        // Empties the log first, so that it describes this one move.
        Log.clear();
        nUtilGrid::MoverColunaGrid(Grade, Avancar, &Inserir, &Proximo, &Anterior, &Gravar);
    }
    TAction Inserir;
    TAction Proximo;
    TAction Anterior;
    // Within this fixture the name hides the base class's helper that writes to the settings file.
    TAction Gravar;
    TField* Contador = nullptr;
    QStringList Log;
};

// Starts at record 1 of 3. The first move goes from column 0 to 2 without running an action,
// because there is still a tab stop ahead in the same record.
TEST_F(UtilGridNavegacaoTest, EnterWalksTabStopsPostsAndMovesTheRecord) {
    nUtilGrid::SelecionarPrimeiraColuna(Grade);
    EXPECT_EQ(Grade->SelectedIndex(), 0);
    Mover(true);
    EXPECT_EQ(Grade->SelectedField()->FieldName(), QStringLiteral("NOME"));  // SEMTAB skipped
    EXPECT_TRUE(Log.isEmpty());

    // Browsing: past the last tab stop, post and the next record, first column.
    Mover(true);
    EXPECT_EQ(Log, (QStringList{"post", "next"}));
    EXPECT_EQ(CDS.RecNo(), 2);
    EXPECT_EQ(Grade->SelectedIndex(), 0);

    // Shift+Enter on the first column: post, prior record, last column with a tab stop.
    Mover(false);
    EXPECT_EQ(Log, (QStringList{"post", "prior"}));
    EXPECT_EQ(CDS.RecNo(), 1);
    // Going back lands on column 2 and not on 3, since the last column has no tab stop.
    EXPECT_EQ(Grade->SelectedField()->FieldName(), QStringLiteral("NOME"));

    // Inserting: past the end posts and appends; the value expression fills the new record.
    CDS.Append();
    CDS.FieldByName("COD")->SetAsString(QStringLiteral("9"));
    // Placed on the last tab stop by hand, so that a single move passes the end.
    Grade->SetSelectedIndex(2);
    Mover(true);
    EXPECT_EQ(Log, (QStringList{"post", "insert"}));
    EXPECT_EQ(CDS.State(), dsInsert);
    // The three records plus the posted one; the new record still being inserted is not counted.
    EXPECT_EQ(CDS.RecordCount(), 4);
    EXPECT_EQ(Contador->AsInteger(), 1);
}

TEST_F(UtilGridNavegacaoTest, WithoutTabStopsTheColumnStays) {
    // Changes the columns after they were made, since the definitions were read earlier.
    for (int I = 0; I < Grade->Columns()->Count(); ++I) {
        Grade->Columns()->Items(I)->SetTabStop(false);
    }
    Grade->SetSelectedIndex(2);
    // With no column to stop at, the search must end by itself and leave the selection where it
    // was, instead of going round without end.
    Mover(true);
    EXPECT_EQ(Grade->SelectedIndex(), 2);
    nUtilGrid::SelecionarPrimeiraColuna(Grade);  // started outside: gives up after the rounds
    EXPECT_EQ(Grade->SelectedIndex(), 2);
}

// ---- Value helpers ------------------------------------------------------------------------------------

TEST_F(UtilGridTest, FieldNamesAndValuesTravelThroughTheGrid) {
    Campo<TnStringField>(&CDS, "COD", 5);
    Campo<TnStringField>(&CDS, "NOME", 10);
    Abrir(1);
    CDS.Edit();
    CDS.FieldByName("NOME")->SetAsString(QStringLiteral("Ana"));
    QStringList V;
    nUtilGrid::PegarCamposGrid(Grade, V);
    // The first entry tells what the list holds, "C" for field names and "V" for values; the
    // columns follow from position 1.
    EXPECT_EQ(V, (QStringList{"C", "COD", "NOME"}));
    nUtilGrid::PegarValoresGrid(Grade, V);
    EXPECT_EQ(V, (QStringList{"V", "1", "Ana"}));
    const QStringList Nomes{"NOME", "NADA"};
    // With a list of names, the values come in that list's order. NADA has no field and gives an
    // empty text, which keeps the positions aligned.
    nUtilGrid::PegarValoresGrid(Grade, V, &Nomes);
    EXPECT_EQ(V, (QStringList{"V", "Ana", ""}));

    const QStringList Outros{"NADA", "NOME"};
    // Values pair with names by position: "x" belongs to NADA and is dropped, "Bia" goes to NOME.
    // Without names, as in the next call, they follow the columns. The record is already in edit
    // from above.
    nUtilGrid::SetarValoresGrid(Grade, QStringList{"V", "x", "Bia"}, &Outros);
    EXPECT_EQ(CDS.FieldByName("NOME")->AsString(), QStringLiteral("Bia"));
    nUtilGrid::SetarValoresGrid(Grade, QStringList{"V", "7", "Cid"});
    EXPECT_EQ(CDS.FieldByName("COD")->AsString(), QStringLiteral("7"));
    EXPECT_EQ(CDS.FieldByName("NOME")->AsString(), QStringLiteral("Cid"));
    // A list of names and an empty list are both refused with the same message: the "V" mark is
    // required before values are written.
    for (const QStringList& Ruim : {QStringList{"C", "COD"}, QStringList{}}) {
        EXPECT_EQ(testutil::RaisedClassAndMessage([&] { nUtilGrid::SetarValoresGrid(Grade, Ruim); }),
                  QStringLiteral("Exception: Registro nao é de valores"));
    }
}

}  // namespace
