// Split runs without a database: which parameters may split, the key values read from a data
// module's dataset (filtered by the value and by the company frame, as filter literals), the
// odometer over the combinations and the values from before the split, the captions and the
// value a caption gives back; on the screen (offscreen) the split check box, the link frames'
// extra filter, the parameters behind key fields, and the definition's separator hook.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QString>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/MemTable.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "ui/nCheckBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// Data modules whose nClientDataSet holds the rows given.
class TdmSepBase : public TnDM {
    TARNEX_CLASS(TdmSepBase, TnDM)
public:
    explicit TdmSepBase(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        Tabela = new TkbmMemTable(this);
        // TnDM knows nothing of the member Tabela; the component name is what leads from the
        // module to its rows.
        Tabela->SetName(QStringLiteral("nClientDataSet"));
    }
    TkbmMemTable* Tabela = nullptr;

protected:
    // Declares the columns, opens the table and then appends the rows. The columns must be known
    // before Open, and the values of a row match them by position. Strings get 20 characters; the
    // other types take no size.
    void Linhas(const std::vector<std::pair<QString, TFieldType>>& Campos, const std::vector<QVariantList>& Valores) {
        for (const auto& [Nome, Tipo] : Campos) {
            Tabela->FieldDefs()->Add(Nome, Tipo, Tipo == ftString ? 20 : 0);
        }
        Tabela->Open();
        for (const QVariantList& V : Valores) {
            Tabela->AppendRecord(V);
        }
    }
};
TARNEX_IMPLEMENT_CLASS(TdmSepBase) {}

class TdmA : public TdmSepBase {
    TARNEX_CLASS(TdmA, TdmSepBase)
public:
    explicit TdmA(TComponent* AOwner = nullptr) : TdmSepBase(AOwner) {
        // The third row has a null key, which must not become a value of the split: this module
        // yields 1 and 2.
        Linhas({{"A", ftInteger}}, {{1}, {2}, {QVariant()}});
    }
};
TARNEX_IMPLEMENT_CLASS(TdmA) {}

class TdmB : public TdmSepBase {
    TARNEX_CLASS(TdmB, TdmSepBase)
public:
    explicit TdmB(TComponent* AOwner = nullptr) : TdmSepBase(AOwner) { Linhas({{"B", ftInteger}}, {{1}, {2}, {3}}); }
};
TARNEX_IMPLEMENT_CLASS(TdmB) {}

class TdmUm : public TdmSepBase {
    TARNEX_CLASS(TdmUm, TdmSepBase)
public:
    // A single key, for the case in which a separator has nothing to split.
    explicit TdmUm(TComponent* AOwner = nullptr) : TdmSepBase(AOwner) { Linhas({{"U", ftInteger}}, {{9}}); }
};
TARNEX_IMPLEMENT_CLASS(TdmUm) {}

// Clients of two companies in the module's own order (not the key's), with a text and a date key.
class TdmCli : public TdmSepBase {
    TARNEX_CLASS(TdmCli, TdmSepBase)
public:
    explicit TdmCli(TComponent* AOwner = nullptr) : TdmSepBase(AOwner) {
        // The codes stand as 7, 2, 3, 1, 9, so that sorted keys and keys in row order can be told
        // apart. "A" and the 31st of January occur twice, one name holds a quote, and the last row
        // has no date. Code 2 is the sole row of company 1.
        Linhas({{"CODIGOEMPRESA", ftInteger}, {"CODIGO", ftInteger}, {"SIGLA", ftString}, {"DATA", ftDate}},
               {{2, 7, "B", rtl::VarFromDateTime(rtl::EncodeDate(2024, 1, 31))},
                {1, 2, "A", rtl::VarFromDateTime(rtl::EncodeDate(2024, 2, 1))},
                {2, 3, "D'Avila", rtl::VarFromDateTime(rtl::EncodeDate(2024, 3, 1))},
                {2, 1, "A", rtl::VarFromDateTime(rtl::EncodeDate(2024, 1, 31))},
                {2, 9, "C", QVariant()}});
    }
};
TARNEX_IMPLEMENT_CLASS(TdmCli) {}

// Deletes the live modules built on TdmSepBase and leaves others alone. The next test then starts
// with fresh rows and without a filter left on a table.
void Liberar() {
    for (TnDM* DM : TnDM::ModulosVivos()) {
        if (dynamic_cast<TdmSepBase*>(DM) != nullptr) {
            delete DM;
        }
    }
}

class Separadores : public ::testing::Test {
protected:
    // The parameters name their modules as text, such as "dmA", so the classes have to be
    // registered before a test asks for one.
    static void SetUpTestSuite() {
        RegisterClasses({TdmA::StaticClass(), TdmB::StaticClass(), TdmUm::StaticClass(), TdmCli::StaticClass()});
    }
    void SetUp() override {
        nData::Inicializar();
        Set.SetSeparadoresUsar(true);
        // The screen tests use this caption as the name of the ini section.
        Set.SetCaption("Separar");
    }
    void TearDown() override {
        Liberar();
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // A link parameter split on the key Chave of the module "dm" + Modulo (no table: the name is
    // under seven characters).
    TnpqParamItem* Link(const QString& Alias, const QString& Caption, const QString& Modulo, const QString& Chave,
                        const QString& Valor = QString()) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Caption = Caption;
        Def.Value = Valor;
        Def.ParType = npqptUser;
        Def.CtrlType = ntcLink;
        Def.Consult = QStringLiteral("dm") + Modulo;
        Def.ConsultFields = Chave;
        // The parameter splits from the start, without a box to tick. The screen tests that need
        // the box unticked set this back to npqtsNenhuma before they build the screen.
        Def.TipoSeparar = npqtsNormal;
        // AddParam gives an index, which is turned into the item itself. The set keeps the item,
        // so the pointer is good until the set is cleared.
        return Set.Params(Set.AddParam(Def));
    }
    // The runs' values, "a,b" per run.
    std::vector<std::string> Runs() {
        std::vector<std::string> R;
        for (bool Mais = Set.SeparadoresFirst(); Mais; Mais = Set.SeparadoresNext()) {
            QStringList Linha;
            for (Integer I = 0; I < Set.SeparadoresCount(); ++I) {
                Linha << Set.Separadores(I)->Value();
            }
            R.push_back(S(Linha.join(u',')));
        }
        return R;
    }

    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
    TnpqPowerParam Set;
};

TEST_F(Separadores, OnlyLinkKindsOfASplittingSetWithoutTaxNamesMaySplit) {
    const struct {
        bool Usar;
        TnTipoControle Tipo;
        const char* Alias;
        const char* Dicionario;
        bool Normal;
    } Casos[] = {
        {true, ntcLink, "pCliente", "", true},
        {true, ntcLinkEdit, "pCliente", "CODIGO", true},
        {true, ntcLinkLookupComboBox, "pCliente", "", true},
        {true, ntcEdit, "pCliente", "", false},
        {true, ntcComboBox, "pCliente", "", false},
        {false, ntcLink, "pCliente", "", false},
        {true, ntcLink, "pCodigoImposto", "", false},
        {true, ntcLink, "pTabela", "CSTPISCOFINS", false},
        {true, ntcLink, "pTabela", "Variacao", false},
        {true, ntcLink, "pVARIACAOx", "", false},
    };
    for (const auto& C : Casos) {
        // A fresh set for each case, because the flag belongs to the set and not to the parameter.
        TnpqPowerParam P;
        P.SetSeparadoresUsar(C.Usar);
        TnpqParamDef Def;
        Def.Alias = C.Alias;
        Def.CtrlType = C.Tipo;
        Def.Dicionario = C.Dicionario;
        TnpqParamItem* Item = P.Params(P.AddParam(Def));
        EXPECT_EQ(Item->SeparadorComporta(), TnpqTipoSeparars{C.Normal ? npqtsNormal : npqtsNenhuma})
            << C.Alias << " " << C.Dicionario << " " << int(C.Tipo);
    }
}

TEST_F(Separadores, TwoSeparatorsGiveEveryCombinationTheLastFastestThenTheValuesFromBefore) {
    TnpqParamItem* A = Link("pA", "A", "A", "A", "1..2");
    TnpqParamItem* B = Link("pB", "B", "B", "B", "1..3");
    TLabel Rotulo(nullptr);
    // The bound label shows which changes of value are announced: those of the runs are, the final
    // return to the typed text is not.
    Set.BindValue("pB", &Rotulo, "Caption");
    ASSERT_TRUE(Set.MontarSeparadores());
    ASSERT_EQ(Set.SeparadoresCount(), 2);
    EXPECT_EQ(A->SeparadorValoresCount(), 2) << "a null key is left out";
    std::vector<bool> Ultimos;
    std::vector<std::string> Vistos;
    // This is the loop that a caller writes. First loads the first combination, Next moves on, and
    // the Next that finds no more returns false and puts the typed values back.
    for (bool Mais = Set.SeparadoresFirst(); Mais; Mais = Set.SeparadoresNext()) {
        Vistos.push_back(S(A->Value() + u',' + B->Value()));
        Ultimos.push_back(Set.SeparadoresUltimo());
        EXPECT_EQ(S(Rotulo.Caption()), S(B->Value()));
    }
    // With 2 values for A and 3 for B there are 6 runs. B moves at each step; when it passes its
    // last value it starts again and A moves on, so 1,3 is followed by 2,1.
    EXPECT_EQ(Vistos, (std::vector<std::string>{"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"}));
    EXPECT_EQ(Ultimos, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(S(A->Value()), "1..2");
    EXPECT_EQ(S(B->Value()), "1..3");
    EXPECT_EQ(S(Rotulo.Caption()), "3") << "the values come back without telling the bindings";
    // One more Next after the end is harmless: it returns false again and the index stays at 0.
    EXPECT_FALSE(Set.SeparadoresNext());
    EXPECT_EQ(Set.SeparadorIndex(), 0);

    // The values are put back once: a value set after the run survives the next build.
    B->SetValue("novo");
    Set.SeparadoresClear();
    EXPECT_EQ(S(B->Value()), "novo");
    EXPECT_EQ(Set.SeparadoresCount(), 0);
}

TEST_F(Separadores, ARunOfSingleValuesIsNotSplitAndWithoutSeparatorsNothingRuns) {
    // Key 9 is the module's only row and the second parameter counts as one value, so there is one
    // combination and the list of separators stays empty.
    TnpqParamItem* U = Link("pU", "U", "Um", "U", "9");
    Link("pSemLista", "S", "Um", "", "fixo");  // no keys: its value is its only one
    EXPECT_FALSE(Set.MontarSeparadores());
    EXPECT_EQ(Set.SeparadoresCount(), 0);
    EXPECT_EQ(S(U->Value()), "9");
    // With the list empty, the calls of the loop answer false and the caption is empty, so a
    // caller can go through the loop without asking first.
    EXPECT_FALSE(Set.SeparadoresFirst());
    EXPECT_FALSE(Set.SeparadoresUltimo());
    EXPECT_FALSE(Set.SeparadoresNext());
    EXPECT_EQ(S(Set.SeparadoresCaption()), "");
    try {
        // Reading an item by index is different: outside the list it raises an error that carries
        // the index.
        Set.Separadores(5);
        ADD_FAILURE();
    } catch (const EListError& E) {
        EXPECT_EQ(S(E.Message()), "Índice da lista fora dos limites (5)");
    }
    Set.SetSeparadoresUsar(false);
    // This parameter has the keys 1 and 2 and would split, so the false below comes from the set's
    // flag alone.
    Link("pA", "A", "A", "A");
    EXPECT_FALSE(Set.MontarSeparadores()) << "a set that does not split";
}

TEST_F(Separadores, AssignSharesTheItemsAndAnItemThatGoesLeavesTheList) {
    Link("pA", "A", "A", "A");
    ASSERT_TRUE(Set.MontarSeparadores());
    // Outro receives the same item pointers, not copies. When Set.Clear() drops the items, both
    // lists must lose them, or Outro would keep pointers to items that are gone.
    TnpqPowerParam Outro;
    Outro.SeparadoresAssign(&Set);
    EXPECT_TRUE(Outro.SeparadoresUsar());
    ASSERT_EQ(Outro.SeparadoresCount(), 1);
    EXPECT_EQ(Outro.Separadores(0), Set.Separadores(0));
    Set.Clear();
    EXPECT_EQ(Outro.SeparadoresCount(), 0);
    EXPECT_EQ(Set.SeparadoresCount(), 0);
}

TEST_F(Separadores, TheValueAndTheModulesOrderPickTheKeysAsFilterLiteralsAndTheFilterComesBack) {
    // No company frame exists here, so the company part of the key filters nothing and code 2 of
    // company 1 is taken too.
    TnpqParamItem* Codigo = Link("pCodigo", "Cliente", "Cli", "CODIGOEMPRESA;CODIGO", "1..3;9");
    // The value is already a list of literals: texts with special characters stand in quotes, and
    // a quote inside them is doubled.
    TnpqParamItem* Sigla = Link("pSigla", "Sigla", "Cli", "SIGLA", "A;'D''Avila'");
    TnpqParamItem* Data = Link("pData", "Data", "Cli", "DATA");
    // The type is set before the value is used. It decides how the text is read and how the keys
    // are written, here as quoted dates.
    Data->SetDataTypes(0, tiDate);
    Data->SetValue("31/01/2024");
    Codigo->SetDataTypes(0, tiNumeric);
    // The module is made ahead of the split, so that its table already has a filter text that is
    // not switched on. Both the text and the off state must be the same afterwards.
    TDataSet* DS = dynamic_cast<TdmSepBase*>(nDM_U::CriarDMSufixo("TdmCli"))->Tabela;
    DS->SetFilter("CODIGO > 0");
    ASSERT_TRUE(Set.MontarSeparadores());
    auto Valores = [](TnpqParamItem* P) {
        QStringList L;
        for (Integer I = 0; I < P->SeparadorValoresCount(); ++I) {
            L << P->SeparadorValores(I);
        }
        return S(L.join(u','));
    };
    // Of the rows 7, 2, 3, 1, 9 the text 1..3;9 drops only the 7.
    EXPECT_EQ(Valores(Codigo), "2,3,1,9") << "the module's order, every company";
    // Keys read from a dataset are taken row by row, so the two rows with "A" give two values. The
    // date parameter behaves the same way for its two equal dates.
    EXPECT_EQ(Valores(Sigla), "'A','D''Avila','A'");
    EXPECT_EQ(Valores(Data), "'31/01/2024','31/01/2024'");
    EXPECT_EQ(S(DS->Filter()), "CODIGO > 0");
    EXPECT_FALSE(DS->Filtered());
    // The pieces of the caption are joined by an underscore, and this takes the second one. No run
    // has begun, so it shows the text as typed.
    EXPECT_EQ(S(Set.SeparadoresCaption().section(u'_', 1, 1)), "Sigla = A;'D''Avila'");
}

TEST_F(Separadores, AValueThatIsNoTextOfItsTypeIsRefusedBeforeAnythingIsRead) {
    TnpqParamItem* Codigo = Link("pCodigo", "Cliente", "Cli", "CODIGO", "1 or 1=1");
    // The numeric type is what makes this text invalid; MontarSeparadores checks it before it asks
    // for the module.
    Codigo->SetDataTypes(0, tiNumeric);
    EXPECT_THROW(Set.MontarSeparadores(), Exception);
    for (TnDM* DM : TnDM::ModulosVivos()) {
        EXPECT_EQ(dynamic_cast<TdmCli*>(DM), nullptr) << "the module was not even made";
    }
}

TEST_F(Separadores, TheCaptionNamesEachSeparatorAndGivesBackTheValueOfAField) {
    Link("pCliente", "Cliente", "A", "A");
    Link("pFilial", "Filial", "B", "B");
    ASSERT_TRUE(Set.MontarSeparadores());
    Set.SeparadoresFirst();
    // Overwrites the run's values to show that the caption reads the current value of each
    // separator.
    Set.Separadores(0)->SetValue("12");
    Set.Separadores(1)->SetValue("3");
    EXPECT_EQ(S(Set.SeparadoresCaption()), "Cliente = 12_Filial = 3");

    TnpqPowerParam P;
    auto Add = [&P](const char* Alias, const char* Caption, const char* Dicionario) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Caption = Caption;
        Def.Dicionario = Dicionario;
        P.AddParam(Def);
    };
    // Three ways to be found: pInq through its dictionary name, pMes through its alias without the
    // leading p, and pCodigoFilial likewise although its caption is just Filial.
    Add("pInq", "Inquilino", "CodigoInquilino");
    Add("pMes", "Mês", "");
    Add("pCodigoFilial", "Filial", "");
    const struct {
        const char* Campo;
        const char* Caption;
        const char* Valor;
    } Casos[] = {
        {"CodigoPessoaFin", "Inquilino = 15_Mês = 01/2021", "15"},
        {"codigoinquilino", "Inquilino = 15_Mês = 01/2021", "15"},
        {"Mes", "Inquilino = 15_Mês = 01/2021", "01/2021"},
        {"CodigoFilial", "Filial = 3 ", "3"},
        {"pInq", "pinq=4", "4"},
        {"CodigoProprietario", "Inquilino = 15", ""},
        {"Mes", "Ano = 2021_Mês = 02/2021", "02/2021"},
        {"Mes", "Ano = 2021", ""},
        {"CodigoPessoaFin", "", ""},
        {"CodigoPessoaFin", "_Inquilino = 15", ""},
    };
    for (const auto& C : Casos) {
        EXPECT_EQ(S(P.SeparadoresCaptionParaCodigo(C.Campo, C.Caption)), C.Valor) << C.Campo << " / " << C.Caption;
    }
}

// ---- On the screen ------------------------------------------------------------------------------

class TelaSeparadores : public Separadores {
protected:
    void SetUp() override {
        Separadores::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Panel = new TScrollBox(Form.get());
        Panel->SetName("Panel");
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 600, 800);
        Set.SetControl(Panel);
        // Comes before any screen is built, since DisplayParamsMake reads the split setting from
        // the ini and would tick a box left over from another test.
        EraseIni();
    }
    void TearDown() override {
        EraseIni();
        // The frames go before the base class deletes the modules that they may look into.
        Form.reset();
        Separadores::TearDown();
    }
    // Removes the section named after the set's caption. The ini is the program's own file and
    // lasts beyond a test, which is why it is erased before and after.
    void EraseIni() {
        auto File = nUtilArquivo::AbrirIniPrograma();
        File->EraseSection("Separar");
        nUtilArquivo::GravarIni(*File);
    }
    TnFraCtrlND* Frame(const QString& Alias) { return Set.EdFindFieldControl(Alias); }
    TnMaskEdit* Edit(const QString& Alias) { return dynamic_cast<TnFraCtrlNDEdit*>(Frame(Alias))->nMaskEdit; }
    // A plain parameter.
    TnpqParamItem* Plain(const QString& Alias, const QString& Caption) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Caption = Caption;
        Def.ParType = npqptUser;
        return Set.Params(Set.AddParam(Def));
    }
    // Left is measured inside the frame, so labels of different frames can be compared as long as
    // the frames lay out alike.
    Integer LabelRight(const QString& Alias) {
        TnLabel* L = Frame(Alias)->nLabel;
        return L->Left() + L->Width();
    }

    std::unique_ptr<TForm> Form;
    TScrollBox* Panel = nullptr;
};

TEST_F(TelaSeparadores, ALinkParameterGetsTheSplitBoxBesideItsLabel) {
    TnpqParamItem* Cli = Link("pCliente", "Cliente", "Cli", "CODIGO");
    // Turned off first: the box depends on whether the parameter may split, not on whether it does
    // so now, and it starts unticked.
    Cli->SetTipoSeparar(npqtsNenhuma);
    // A plain neighbour gives the measures to compare with, as its label has no box to make room
    // for.
    Plain("pNome", "Nome de quem pede");
    Link("pCodigoImposto", "Imposto", "Cli", "CODIGO");
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    TnCheckBox* Box = Cli->SeparadorCheck();
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Set.Param("pCodigoImposto")->SeparadorCheck(), nullptr);
    EXPECT_EQ(Set.Param("pNome")->SeparadorCheck(), nullptr);
    EXPECT_EQ(S(Box->Hint()), "Separar? (Ctrl+Q)");
    EXPECT_EQ(Box->Width(), 13);
    EXPECT_EQ(Box->Top(), Frame("pCliente")->Control()->Top() + 1);
    EXPECT_FALSE(Box->TabStop());
    EXPECT_EQ(Box->Parent(), Frame("pCliente"));
    EXPECT_FALSE(Box->Checked());
    // With the plain label ending at 100, this one ends at 86. The box starts 3 further on, at 89,
    // and with its width of 13 ends at 102, which must still be left of the input.
    EXPECT_EQ(LabelRight("pCliente"), LabelRight("pNome") - 14);
    EXPECT_EQ(Box->Left(), LabelRight("pCliente") + 3);
    EXPECT_LT(Box->Left() + Box->Width(), Frame("pCliente")->Control()->Left()) << "the box stands before the input";
    EXPECT_EQ(Frame("pCliente")->Control()->Left(), Frame("pNome")->Control()->Left());
}

TEST_F(TelaSeparadores, TheLabelAndCtrlQToggleTheBoxWhichOpensTheInputToListsAndRestoresIt) {
    TnpqParamItem* Cli = Link("pCliente", "Cliente", "Cli", "CODIGO", "5");
    Cli->SetTipoSeparar(npqtsNenhuma);
    // The mask, the maximum length and the permitted characters below are three separate limits,
    // and any one of them would stop a text such as 1..3;7.
    Cli->SetMask("!9999;1;_");
    int Mudancas = 0;
    Set.OnParamChange = [&Mudancas](TObject*, TnpqParamItem*) { ++Mudancas; };
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    TnFraCtrlND* Fra = Frame("pCliente");
    TnFieldDefinicao* Def = Fra->FieldDefinicaoValido();
    Def->SetMaxLength(4);
    TFieldChars Digitos;
    for (char C = '0'; C <= '9'; ++C) {
        Digitos.set(static_cast<unsigned char>(C));
    }
    Fra->Field()->SetValidChars(Digitos);
    // Read back from the field and not copied from the parameter, because the comparison at the
    // end needs the mask as the frame holds it.
    const QString Mascara = Fra->Field()->EditMask();
    ASSERT_FALSE(Mascara.isEmpty());

    Fra->nLabel->Click();
    ASSERT_TRUE(Cli->SeparadorCheck()->Checked());
    EXPECT_EQ(Cli->TipoSeparar(), npqtsNormal);
    // A maximum length of 0 means no limit. The mask has to go from the field and from the edit,
    // as each holds its own.
    EXPECT_EQ(Def->MaxLength(), 0);
    EXPECT_TRUE(Def->LinkLookupMultiSelecao());
    EXPECT_EQ(S(Fra->Field()->EditMask()), "");
    EXPECT_EQ(S(Edit("pCliente")->EditMask()), "");
    for (const char C : {'(', ')', '.', ';', '7'}) {
        EXPECT_TRUE(Fra->Field()->ValidChars().test(static_cast<unsigned char>(C))) << C;
    }
    Fra->SetText("1..3;7");
    EXPECT_EQ(S(Fra->Text()), "1..3;7");
    // The text set above may have counted already; zeroing here ties the count to the change to
    // 1..4.
    Mudancas = 0;
    Fra->SetText("1..4");
    EXPECT_GE(Mudancas, 1) << "the screen's change handler stays after the frame is configured again";

    // Sends the key press straight to the input's widget, so the test needs neither focus nor a
    // visible window.
    auto Tecla = [Fra](Qt::KeyboardModifiers Mod) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Q, Mod, QStringLiteral("q"));
        QCoreApplication::sendEvent(Fra->Control()->Widget(), &Press);
    };
    Tecla(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Cli->SeparadorCheck()->Checked()) << "Ctrl+Shift+Q is not the toggle";
    Tecla(Qt::ControlModifier);
    ASSERT_FALSE(Cli->SeparadorCheck()->Checked());
    EXPECT_EQ(Cli->TipoSeparar(), npqtsNenhuma);
    // Each limit comes back as it was before the tick, not as a default: length 4, the digits
    // alone and the same mask.
    EXPECT_EQ(Def->MaxLength(), 4);
    EXPECT_FALSE(Def->LinkLookupMultiSelecao());
    EXPECT_EQ(S(Fra->Field()->EditMask()), S(Mascara));
    EXPECT_EQ(Fra->Field()->ValidChars(), Digitos);
    // The list 1..4 does not fit the restored limits, so the text held when the box was ticked
    // returns.
    EXPECT_EQ(S(Fra->Text().trimmed()), "5") << "a list gives way to the text from before";

    // The same round trip with 8, which is one value and fits the mask, so there is no reason to
    // bring the 5 back.
    Fra->nLabel->Click();
    Fra->SetText("8");
    Fra->nLabel->Click();
    EXPECT_EQ(S(Fra->Text().trimmed()), "8") << "a single value stays";
}

TEST_F(TelaSeparadores, TheIniTicksTheBoxAndAMultiSelectParameterOnlyChangesItsSetting) {
    Link("pCliente", "Cliente", "Cli", "CODIGO")->SetTipoSeparar(npqtsNenhuma);
    TnpqParamItem* Multi = Link("pVarios", "Vários", "Cli", "CODIGO", "1;2");
    // This parameter takes lists with or without a split. Unticking must therefore leave both its
    // multiple selection and its list alone, unlike pCliente in the test before.
    Multi->SetConsultMultSelect(true);
    Multi->SetTipoSeparar(npqtsNenhuma);
    {
        auto File = nUtilArquivo::AbrirIniPrograma();
        // The key is the alias followed by .TipoSeparar and the value is the name of the setting.
        // It has to be written before DisplayParamsMake, and it wins over the npqtsNenhuma set in
        // code.
        File->WriteString("Separar", "pCliente.TipoSeparar", "npqtsNormal");
        nUtilArquivo::GravarIni(*File);
    }
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_TRUE(Set.Param("pCliente")->SeparadorCheck()->Checked());
    EXPECT_TRUE(Frame("pCliente")->FieldDefinicaoValido()->LinkLookupMultiSelecao());
    Frame("pVarios")->nLabel->Click();
    EXPECT_EQ(Multi->TipoSeparar(), npqtsNormal);
    Frame("pVarios")->nLabel->Click();
    EXPECT_EQ(Multi->TipoSeparar(), npqtsNenhuma);
    EXPECT_TRUE(Frame("pVarios")->FieldDefinicaoValido()->LinkLookupMultiSelecao());
    EXPECT_EQ(S(Frame("pVarios")->Text()), "1;2");
}

TEST_F(TelaSeparadores, LinkFramesGetTheExtraFilterUnlessTheyHaveTheirOwn) {
    TnpqParamItem* Cli = Link("pCliente", "Cliente", "Cli", "CODIGO");
    Cli->SetConsultFiltroAdic("ATIVO = 'S'");
    Link("pOutro", "Outro", "Cli", "CODIGO");
    TnpqParamItem* Proprio = Link("pProprio", "Próprio", "Cli", "CODIGO");
    Proprio->SetConsultFiltroAdic("X = 1");
    Set.OnConfigurarFieldDef = [](TnpqParamItem* P, TnFieldDefinicao* Def) {
        if (P->Alias() == u"pProprio") {
            // The host puts its handler in place while the frame is being configured. The set must
            // leave it there, so X = 1 never reaches this frame's filter.
            dynamic_cast<TnFraCtrlNDLink*>(Def->Control())->DepoisCriarFiltro = [](TObject*, QString& F) {
                F = "meu";
            };
        }
    };
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // Plays the part of the frame: passes a filter to the handler and returns what the handler
    // made of it.
    auto Filtro = [this](const QString& Alias, QString F) {
        auto* Link = dynamic_cast<TnFraCtrlNDLink*>(Frame(Alias));
        EXPECT_TRUE(static_cast<bool>(Link->DepoisCriarFiltro));
        Link->DepoisCriarFiltro(Link, F);
        return S(F);
    };
    EXPECT_EQ(Filtro("pCliente", "CODIGOEMPRESA = 1"), "CODIGOEMPRESA = 1 and ATIVO = 'S'");
    // An empty filter must not leave a leading "and" behind.
    EXPECT_EQ(Filtro("pCliente", ""), "ATIVO = 'S'");
    EXPECT_EQ(Filtro("pOutro", "A = 1"), "A = 1");
    EXPECT_EQ(Filtro("pProprio", "A = 1"), "meu");
}

TEST_F(TelaSeparadores, TheCompanyFrameFiltersTheModulesKeysAndFieldNamesLeadToTheirParameters) {
    TnIntegerField Empresa(nullptr);
    Empresa.SetFieldName("CODIGOEMPRESA");
    TnIntegerField Codigo(nullptr);
    Codigo.SetFieldName("CODIGO");
    TnpqModel Model;
    // Gives the two parameters their dictionary fields, whose names are what the key fields of the
    // link are matched with. Other aliases get no field.
    Model.OnGetDicionario = [&](TObject*, TObject* P) -> TField* {
        const QString Alias = static_cast<TnpqParamItem*>(P)->Alias();
        return Alias == u"pEmpresa" ? &Empresa : Alias == u"pCodigo" ? &Codigo : nullptr;
    };
    Set.SetDataModel(&Model);
    // The company frame takes lists, as a filter's would.
    TnpqParamItem* Emp = Plain("pEmpresa", "Empresa");
    Emp->SetValue("2");
    Emp->SetConsultMultSelect(true);
    // The company is the first part of this key and comes from the other frame; the last part,
    // CODIGO, is the one that the value 1..8 selects.
    TnpqParamItem* Cli = Link("pCodigo", "Cliente", "Cli", "CODIGOEMPRESA;CODIGO", "1..8");
    Set.OnConfigurarFieldDef = [](TnpqParamItem* P, TnFieldDefinicao* Def) {
        if (P->Alias() == u"pCodigo") {
            Def->SetTipoControle(ntcLink);
            Def->SetLinkKeyFields("CODIGOEMPRESA;CODIGO");
            Def->SetLinkLookupKeyFields("CODIGOEMPRESA;CODIGO");
            Def->SetLinkLookupDataSetNome("dmCli");
        }
    };
    Codigo.Definicao()->SetTipoControle(ntcLink);
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    ASSERT_NE(dynamic_cast<TnFraCtrlNDLink*>(Frame("pCodigo")), nullptr);

    // Each key field is replaced by the alias of the parameter that stands for it, in the same
    // order. A name without one, such as X below, is an error that names the field.
    EXPECT_EQ(S(Set.GetParamNamesByFlds(Cli, "CODIGOEMPRESA;CODIGO")), "pEmpresa;pCodigo");
    try {
        Set.GetParamNamesByFlds(Cli, "CODIGOEMPRESA;X");
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Controle do campo \"X\" não encontrado.");
    }
    // The filter holds the company alone. The parameter's own key is left to the split, which adds
    // the condition for 1..8 itself.
    EXPECT_EQ(S(Set.MontarFiltroLookupSeparador(Cli)), "(CODIGOEMPRESA = 2)");
    Set.DisplayParamsSave(Panel, false);
    ASSERT_TRUE(Set.MontarSeparadores());
    QStringList L;
    for (Integer I = 0; I < Cli->SeparadorValoresCount(); ++I) {
        L << Cli->SeparadorValores(I);
    }
    // Company 2 has the codes 7, 3, 1 and 9 in this order. 9 lies outside the range, and 2 lies
    // inside it but belongs to company 1.
    EXPECT_EQ(S(L.join(u',')), "7,3,1") << "company 2 only, keys 1..8, in the module's order";
    ASSERT_TRUE(Set.SeparadoresFirst());
    // The first run has set the parameter to 7, and the row of company 2 with code 7 has the text
    // B.
    EXPECT_EQ(S(rtl::VarToStr(Set.EdFindValueDataSetLookup("pCodigo", "SIGLA"))), "B")
        << "a lookup during the run finds the run's record";
    EXPECT_EQ(S(Cli->Value()), "7");
    // Runs to the end on purpose: the last call is the one that puts 1..8 back.
    while (Set.SeparadoresNext()) {
    }
    EXPECT_EQ(S(Cli->Value()), "1..8");

    // The filter is read from the frame as it stands, without saving the screen first. A list
    // becomes an IN, and simplified() makes the comparison independent of the blanks between the
    // parts.
    Frame("pEmpresa")->SetText("1;2");
    EXPECT_EQ(S(Set.MontarFiltroLookupSeparador(Cli).simplified()), "( (CODIGOEMPRESA IN (1, 2)))");
    Frame("pEmpresa")->SetText("");
    EXPECT_EQ(S(Set.MontarFiltroLookupSeparador(Cli)), "") << "an empty key frame puts nothing";

    // Without a screen there are no frames to search, so the names come back unchanged and X
    // raises no error.
    Set.SetControl(nullptr);
    EXPECT_EQ(S(Set.GetParamNamesByFlds(Cli, "CODIGOEMPRESA;X")), "CODIGOEMPRESA;X");
}

TEST_F(Separadores, TheDefinitionHandsItsSeparatorHookTheFlagOnlyWithSeparators) {
    TnpqPowerQuery Def;
    Def.SetDisplayParams(false);
    TnpqPowerParam* P = Def.Params();
    P->SetSeparadoresUsar(true);
    int Chamadas = 0;
    // The flag goes in as true, and what the handler leaves in it becomes the result of
    // CompileParams.
    Def.OnListaValueParamsSeparador = [&](TObject* Q, bool& Gerar) {
        ++Chamadas;
        EXPECT_EQ(Q, &Def);
        EXPECT_TRUE(Gerar);
        Gerar = false;
    };
    // Splitting is switched on but no separators have been built, so the hook is passed over and
    // the compile succeeds.
    EXPECT_TRUE(Def.CompileParams(false));
    EXPECT_EQ(Chamadas, 0);
    TnpqParamDef D;
    D.Alias = "pA";
    D.ParType = npqptUser;
    D.CtrlType = ntcLink;
    D.Consult = "dmA";
    D.ConsultFields = "A";
    D.TipoSeparar = npqtsNormal;
    P->AddParam(D);
    // The keys 1 and 2 of the module make a real split, and from here on CompileParams asks the
    // hook.
    ASSERT_TRUE(P->MontarSeparadores());
    EXPECT_FALSE(Def.CompileParams(false)) << "the flag as the handler left it";
    EXPECT_EQ(Chamadas, 1);
}

}  // namespace
