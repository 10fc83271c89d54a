// The parameter screen: frames per visible parameter, their initial values, reading them back
// into the values and the ini, the modal parameter window driven by a script, change events and
// the frame access of the hosts' expressions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "forms/nFrmDlgScrollBox_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/query/QueryFixture.h"
#include "tests/query/SqlFixture.h"
#include "tests/support/TestUtil.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"

namespace {

// Common ground for the screen tests: a form with a scroll box to build on, one parameter set tied
// to a model, and a script that answers modal windows. The hooks, the ini and the test mode
// outlive a test, so SetUp and TearDown put them in order.
class ParamScreen : public ::testing::Test {
protected:
    void SetUp() override {
        nData::Inicializar();
        // The hooks are shared by the whole program. They are copied before the dialogs are
        // installed over them, so that TearDown can put the earlier ones back.
        FHooks = npqEditor::Hooks();
        npqQueryEditor::InstallQueryEditorDialogs();
        Form = std::make_unique<TForm>(nullptr);
        // The form owns the scroll box, so Panel is a plain pointer that ends with Form.
        Panel = new TScrollBox(Form.get());
        Panel->SetName("Panel");
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 600, 800);
        // The model answers from External. A name with no entry gets the incoming Value back,
        // which leaves the parameter's other sources in force.
        Model.OnGetExternalVar = [this](TObject*, const QString& Name, QString& Value, bool&) {
            Value = External.value(Name, Value);
        };
        Set.SetDataModel(&Model);
        // The caption doubles as the ini section of this set, so it must match the name used by
        // EraseIni and WriteIni.
        Set.SetCaption("Tela");
        // The ini lies on disk, and values left by an interrupted run would otherwise turn up as
        // initial values.
        EraseIni();
    }
    void TearDown() override {
        npqEditor::Hooks() = FHooks;
        EraseIni();
        nUtil::DefinirModoTeste(false);
        // An empty text from Verify means the script has no complaint. This is what catches an
        // expected window that did not open.
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // Change edits the definition before it is added, so settings such as the kind of control are
    // in place when the item is created.
    TnpqParamItem* Add(const QString& Alias, const QString& Value, const QString& Caption = QString(),
                       std::function<void(TnpqParamDef&)> Change = {}) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Value = Value;
        Def.Caption = Caption;
        Def.ParType = npqptUser;
        if (Change) {
            Change(Def);
        }
        TnpqParamItem* Item = Set.Params(Set.AddParam(Def));
        // Count is read after the item was added, so positions run 1, 2, 3 in the order of the
        // calls. That leaves 0 free for a test that wants to put one in front.
        Item->SetPosition(static_cast<SmallInt>(Set.Count()));
        return Item;
    }
    TnFraCtrlND* Frame(const QString& Alias) { return Set.EdFindFieldControl(Alias); }
    std::unique_ptr<TMemIniFile> Ini() { return nUtilArquivo::AbrirIniPrograma(); }
    // The opened ini is a copy in memory; without GravarIni the erased section would still be on
    // disk.
    void EraseIni() {
        auto File = Ini();
        File->EraseSection("Tela");
        nUtilArquivo::GravarIni(*File);
    }
    // Writes entries of the screen's section into the per-program ini.
    void WriteIni(const QHash<QString, QString>& Entries) {
        auto File = Ini();
        for (auto It = Entries.begin(); It != Entries.end(); ++It) {
            File->WriteString("Tela", It.key(), It.value());
        }
        nUtilArquivo::GravarIni(*File);
    }
    // Counts direct children of the panel, descendants of the class included. A frame that sits
    // inside another container is not found.
    Integer Count(const TMetaClass* Class) const {
        Integer N = 0;
        for (int I = 0; I < Panel->ControlCount(); ++I) {
            N += Panel->Controls(I)->ClassType()->InheritsFrom(Class) ? 1 : 0;
        }
        return N;
    }

    npqEditor::THooks FHooks;
    TScriptedInteraction Script;
    // Guard is declared after Script because members are destroyed in reverse order: the guard
    // lets go while the script still exists.
    rtl::TInteractionGuard Guard{Script};
    QHash<QString, QString> External;
    TnpqModel Model;
    TnpqPowerParam Set;
    // Declared after Set and Model so that the form, and the frames it owns, are destroyed before
    // the parameters those frames refer to.
    std::unique_ptr<TForm> Form;
    TScrollBox* Panel = nullptr;
};

// A frame's name is P, or O for an order parameter, then a running number over the frames built,
// then the suffix. Positions 0, 1 and 3 thus give P0, P1 and O2.
TEST_F(ParamScreen, VisibleParametersGetNamedFramesTopDownInPositionOrder) {
    Set.SetSufixoFrames("_x");
    TnpqParamItem* B = Add("pB", "b", "Segundo");
    TnpqParamItem* A = Add("pA", "a", "Primeiro");
    A->SetPosition(0);
    Add("pOrdem", "1", "Ordem", [](TnpqParamDef& D) { D.ParType = npqptOrderBy; });
    TnpqParamItem* Hidden = Add("pOculto", "x", "", [](TnpqParamDef& D) { D.Visible = false; });
    TnpqParamItem* Report = Add("pModo", "1", "Modo", [](TnpqParamDef& D) { D.ParType = npqptReportFor; });
    TnpqParamItem* Gone = Add("pFora", "1", "Fora");
    Gone->IsDeleted = true;
    // A hidden parameter gets no frame, but its value is still fetched from outside during the
    // build.
    External["pOculto"] = "de fora";

    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(S(A->Control()->Name()), "P0_x");
    EXPECT_EQ(S(B->Control()->Name()), "P1_x");
    EXPECT_EQ(S(Set.Param("pOrdem")->Control()->Name()), "O2_x");
    EXPECT_EQ(A->Control()->Owner(), Form.get());
    EXPECT_LT(A->Control()->Top(), B->Control()->Top());
    EXPECT_EQ(Hidden->Control(), nullptr);
    EXPECT_EQ(S(Hidden->Value()), "de fora");
    EXPECT_EQ(Report->Control(), nullptr) << "the print mode shows only with memo text";
    EXPECT_EQ(Gone->Control(), nullptr);
    EXPECT_EQ(S(Frame("pA")->nLabel->Caption()), "Primeiro");
    // ParamOfControl leads from the input inside a frame back to its parameter; the change
    // handlers further down rely on that link.
    EXPECT_EQ(TnpqPowerParam::ParamOfControl(Frame("pA")->Control()), A);

    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(Count(TnFraControle::StaticClass()), 3) << "a second build frees the frames of the same names";
}

TEST_F(ParamScreen, NoParentOrNoVisibleParameterBuildsNothing) {
    EXPECT_FALSE(Set.DisplayParamsMake(nullptr));
    // The build returns false, yet the hidden parameter's value has been worked out: the word
    // TODAY is replaced by the current date as text.
    Add("pOculto", "TODAY", "", [](TnpqParamDef& D) { D.Visible = false; });
    nUtil::DefinirModoTeste(true);
    EXPECT_FALSE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(S(Set.Values("pOculto")), S(rtl::DateToStr(nUtil::DataHoraAtual())));
    EXPECT_TRUE(Set.DisplayParams()) << "no window without a visible parameter";
}

// CtrlType selects the frame class. For lists, CtrlNameValues pairs the shown text with the stored
// value, so a parameter of value 0 shows Nome while ControlValue still gives 0.
TEST_F(ParamScreen, FrameKindsAndLabels) {
    Add("pTipo", "0", "Tipo", [](TnpqParamDef& D) {
        D.CtrlType = ntcComboBox;
        D.CtrlNameValues = "Nome=0;Codigo=1";
    });
    Add("pSit", "A", "Situação", [](TnpqParamDef& D) {
        D.CtrlType = ntcCheckListBox;
        D.CtrlNameValues = "Ativo=A;Inativo=I";
    });
    Add("pLista", "", "", [](TnpqParamDef& D) {
        D.CtrlType = ntcLinkEdit;
        D.ConsultMultSelect = true;
        D.Mask = "999";
    });
    // Being required shows as a bold label, which is checked below.
    Set.Param("pLista")->SetRequerid(true);
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    auto* Combo = dynamic_cast<TnFraCtrlNDComboBox*>(Frame("pTipo"));
    ASSERT_NE(Combo, nullptr);
    EXPECT_EQ(S(Combo->nComboBox->Text()), "Nome");
    EXPECT_EQ(S(Set.ControlValue("pTipo")), "0");
    ASSERT_NE(dynamic_cast<TnFraCtrlNDCheckListBox*>(Frame("pSit")), nullptr);
    EXPECT_EQ(S(Set.ControlValue("pSit")), "A");
    auto* Lista = dynamic_cast<TnFraCtrlNDEdit*>(Frame("pLista"));
    ASSERT_NE(Lista, nullptr) << "a kind without its own frame gets the edit frame";
    EXPECT_EQ(S(Lista->nLabel->Caption()), "Plista") << "the alias, capitalised, without a caption";
    // The missing caption is filled from the alias unchanged; the capital letter appears in the
    // label alone.
    EXPECT_EQ(S(Set.Param("pLista")->Caption()), "pLista");
    EXPECT_EQ(S(Lista->nMaskEdit->EditMask()), "") << "multiple selection drops the mask";
    EXPECT_TRUE(Lista->nLabel->Font()->Style().Contains(fsBold));
    // One label column: every control starts at the same place.
    EXPECT_EQ(Combo->Control()->Left(), Lista->Control()->Left());
    // The check list has the longest caption text, so this holds only if the column width is
    // worked out over the frames together and not per frame.
    EXPECT_EQ(Frame("pSit")->Control()->Left(), Lista->Control()->Left());
}

TEST_F(ParamScreen, SeparatorsAndAccordions) {
    struct TCase {
        QStringList Captions;
        Integer Separators;
    };
    // A separator is added when the caption differs, ignoring case, from that of the parameter
    // before. Two spellings of one caption share a separator, while A, B, A needs three because
    // the second A does not follow the first.
    for (const TCase& C : {TCase{{"Período", "período"}, 1}, TCase{{"A", "B", "A"}, 3}}) {
        TnpqPowerParam Local;
        // Owner is declared after Local and so is destroyed first, taking the frames away while
        // their parameters still exist.
        TForm Owner(nullptr);
        auto* Parent = new TScrollBox(&Owner);
        Parent->SetParent(&Owner);
        for (const QString& Caption : C.Captions) {
            TnpqParamDef Def;
            // Count is read before the item is added, which gives the distinct aliases p0, p1 and
            // so on.
            Def.Alias = "p" + QString::number(Local.Count());
            Def.CaptionSeparador = Caption;
            Local.AddParam(Def);
        }
        ASSERT_TRUE(Local.DisplayParamsMake(Parent));
        Integer N = 0;
        for (int I = 0; I < Parent->ControlCount(); ++I) {
            N += dynamic_cast<TnFraGrupoSeparador*>(Parent->Controls(I)) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(N, C.Separators) << S(C.Captions.join(","));
    }

    // Both outer parameters name the same accordion. They land in one box in their own order,
    // although pMeio stands between them without one.
    auto Geral = [](TnpqParamDef& D) { D.CaptionAccordion = "Dados Gerais"; };
    Add("pUm", "1", "Um", Geral);
    Add("pMeio", "2", "Meio");
    Add("pDois", "3", "Dois", Geral);
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // The box's component name is its caption without the space, and it is looked up among the
    // panel's components. That name is how a second build finds the box again.
    auto* Box = dynamic_cast<TnFraAccordion*>(Panel->FindComponent("DadosGerais"));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(S(Box->Caption()), "Dados Gerais");
    ASSERT_EQ(Box->Controles().size(), 2u);
    EXPECT_EQ(Box->Controles()[0], Frame("pUm"));
    EXPECT_EQ(Box->Controles()[1], Frame("pDois"));
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(Panel->FindComponent("DadosGerais"), Box) << "reused";
    EXPECT_EQ(Box->Controles().size(), 2u) << "emptied first";
}

// A value from outside comes before the ini, and a name ending in _Pad comes before the
// parameter's own value. pExt has all of these and shows the outside one.
TEST_F(ParamScreen, InitialValuesComeFromOutsideTheIniOrTheValue) {
    nUtil::DefinirModoTeste(true);
    const QString Today = rtl::DateToStr(nUtil::DataHoraAtual());
    Add("pExt", "valor", "Externo");
    Add("pIni", "valor", "Ini");
    Add("pPad", "valor", "Padrão");
    Add("pValor", " valor ", "Valor");
    Add("pOrdem", "5", "Ordem", [](TnpqParamDef& D) { D.ParType = npqptOrderBy; });
    // With NaoGravarValorIni the frame starts empty: neither the ini's entry nor the parameter's
    // own text is shown.
    Add("pSemIni", "valor", "Sem ini", [](TnpqParamDef& D) { D.NaoGravarValorIni = true; });
    // The date word outranks the ini, so the stored date of 2000 must not appear.
    Add("pHoje", "Today", "Hoje");
    External["pExt"] = "de fora";
    External["pExt_Pad"] = "padrão";
    External["pPad_Pad"] = " padrão ";
    // Characters that would disturb an ini line are stored as codes in braces: {#39} is read back
    // as an apostrophe and {#13#10} as a line break. The order parameter keeps its 5 in spite of
    // the -2 stored here.
    WriteIni({{"pExt", "do ini"}, {"pIni", "It{#39}s{#13#10}ok"}, {"pOrdem", "-2"}, {"pSemIni", "do ini"},
              {"pHoje", "01/01/2000"}});
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    const std::pair<const char*, QString> Expected[] = {
        {"pExt", "de fora"}, {"pIni", "It's\r\nok"}, {"pPad", "padrão"}, {"pValor", "valor"},
        {"pOrdem", "5"},     {"pSemIni", ""},        {"pHoje", Today},
    };
    for (const auto& [Alias, Text] : Expected) {
        EXPECT_EQ(S(Set.ControlValue(Alias)), S(Text)) << Alias;
    }
}

TEST_F(ParamScreen, AValueTheFrameRefusesIsReportedAndLeavesTheFrameEmpty) {
    TnDateField Data(nullptr);
    Data.SetFieldName("Data");
    // Parameters whose alias begins with pData are given a date field as their dictionary, which
    // makes their frames refuse text that is no date. Data is captured by reference and must live
    // through the build.
    Model.OnGetDicionario = [&Data](TObject*, TObject* Param) -> TField* {
        return static_cast<TnpqParamItem*>(Param)->Alias().startsWith(u"pData") ? &Data : nullptr;
    };
    Add("pDataExt", "", "Data");
    Add("pDataIni", "", "Data");
    Add("pDataBoa", "", "Data");
    // This value is 65536 control characters long, so the expected message below gives just its
    // beginning.
    External["pDataExt"] = QString(65536, u'\x01');
    // Day 32 of month 13 does not exist, whereas 02/03/2026 goes through and shows that the two
    // failures do not affect the next frame.
    WriteIni({{"pDataIni", "32/13/2026"}, {"pDataBoa", "02/03/2026"}});
    Script.ExpectModal("O parâmetro \"Data\" contém valor inválido.\r\n'\x01").Answer(mrOk);
    Script.ExpectModal("O parâmetro \"Data\" contém valor inválido.\r\n'32/13/2026'").Answer(mrOk);
    ASSERT_TRUE(Set.DisplayParamsMake(Panel)) << "the build goes on";
    // Blanks left in the input are trimmed away first, so an input holding spaces counts as empty.
    EXPECT_EQ(S(Set.ControlValue("pDataExt").trimmed()), "");
    EXPECT_EQ(S(Set.ControlValue("pDataIni").trimmed()), "");
    EXPECT_EQ(S(Set.ControlValue("pDataBoa")), "02/03/2026");
    EXPECT_EQ(S(Set.Param("pDataBoa")->Dicionario()), "Data");
}

// Saving has two stages: the frames' texts go into values and ini first, and the required
// parameters are judged afterwards. pData and pOutra are both empty, and the error names Data, the
// first in order.
TEST_F(ParamScreen, ReadingBackStoresEverythingThenRaisesTheFirstRequiredOne) {
    Add("pNome", "", "Nome");
    Add("pData", "", "Data", [](TnpqParamDef& D) { D.Mask = "!99/99/0000;1;_"; });
    Add("pOutra", "", "Outra");
    Add("pSenha", "", "Senha");
    Add("pFixo", "", "Fixo", [](TnpqParamDef& D) { D.NaoGravarValorIni = true; });
    Set.Param("pData")->SetRequerid(true);
    Set.Param("pOutra")->SetRequerid(true);
    WriteIni({{"pSenha", "antiga"}, {"pFixo", "guardado"}});
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // The password character is set after the build, when the old text has already been loaded.
    // Saving recognises the input by it, marks the parameter Secreto and removes the old ini
    // entry.
    dynamic_cast<TnFraCtrlNDEdit*>(Frame("pSenha"))->nMaskEdit->SetPasswordChar(u'*');
    Set.SetControlValue("pNome", "  It's\r\n ");
    Set.SetControlValue("pSenha", "segredo");
    Set.SetControlValue("pFixo", "novo");

    Set.DisplayParamsSave(Panel, false);  // no error without validation
    // An empty masked input is stored as a single blank, and for a required parameter that still
    // counts as missing.
    EXPECT_EQ(S(Set.Values("pData")), " ");
    try {
        Set.DisplayParamsSave(Panel, true);
        FAIL() << "required";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "Parâmetro 'Data' requerido.");
    }
    // pNome was stored although the save ended in an exception. The value keeps its blanks and
    // line break, while the ini entry is trimmed and its apostrophe coded.
    EXPECT_EQ(S(Set.Values("pNome")), "  It's\r\n ");
    EXPECT_EQ(S(Set.Values("pSenha")), "segredo");
    auto File = Ini();
    EXPECT_EQ(S(File->ReadRawString("Tela", "pNome", "?")), "It{#39}s");
    EXPECT_FALSE(File->ValueExists("Tela", "pSenha")) << "a password is never kept";
    // NaoGravarValorIni leaves the existing entry as it was: it is neither overwritten with novo
    // nor erased.
    EXPECT_EQ(S(File->ReadString("Tela", "pFixo", "?")), "guardado");
    EXPECT_TRUE(Set.Param("pSenha")->Secreto());
    EXPECT_FALSE(Set.GetParamsToIni("").contains("segredo")) << "no writer stores it afterwards";
}

// The script's entries are used up in order: window, error message, window again. DisplayParams
// returns only after the second OK, when the required value has been typed.
TEST_F(ParamScreen, TheWindowComesBackAfterAnErrorAndCancelChangesNothing) {
    Add("pData", "", "Data");
    Set.Param("pData")->SetRequerid(true);
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click("cmdOk"); });
    Script.ExpectModal("Parâmetro 'Data' requerido.").Answer(mrOk);
    Script.ExpectModal().Do([](TModalWindow& W) {
        TLiveWindow L(W);
        L.Type("nMaskEdit", "depois");
        L.Click("cmdOk");
    });
    EXPECT_TRUE(Set.DisplayParams());
    EXPECT_EQ(S(Set.Values("pData")), "depois");

    // Cancel discards the text typed into the frame; the value from the first round stays.
    Script.ExpectModal().Do([](TModalWindow& W) {
        TLiveWindow L(W);
        L.Type("nMaskEdit", "outro");
        L.Click("cmdCancel");
    });
    EXPECT_FALSE(Set.DisplayParams());
    EXPECT_EQ(S(Set.Values("pData")), "depois");
}

TEST_F(ParamScreen, AnOrderParameterChoosesItsSelectionsSequence) {
    TClientDefinition C;
    TnpqPowerOrderBy* O = C.Q->OrderBy();
    O->Seqs(O->AddSeq("Nome", false))->AddField("Nome", npqSortFldAscending, false);
    O->Seqs(O->AddSeq("UF", false))->AddField("UF", npqSortFldAscending, false);
    // Compiling the parameters adds the selection's order parameter, whose alias is o followed by
    // the query name Step_1.
    C.Def.CompileParamsMake(false);
    TnpqPowerParam* Params = C.Def.Params();
    ASSERT_TRUE(Params->DisplayParamsMake(Panel));
    ASSERT_NE(dynamic_cast<TnFraCtrlNDComboBox*>(Params->EdFindFieldControl("oStep_1")), nullptr);
    EXPECT_EQ(S(Params->EdFindFieldControl("oStep_1")->Name()), "O0");
    struct TCase {
        const char* Chosen;
        Integer Selected;
    };
    // The combo shows sequence names, and saving turns the chosen name into an index for the
    // selection: UF is 1, Nome is 0. Nenhum and an empty text both give -1.
    for (const TCase& Case : {TCase{"UF", 1}, TCase{"Nome", 0}, TCase{"Nenhum", -1}, TCase{"", -1}}) {
        // 5 is none of the expected results, so a save that fails to write Selected is noticed in
        // each round.
        O->SetSelected(5);
        Params->SetControlValue("oStep_1", Case.Chosen);
        Params->DisplayParamsSave(Panel, false);
        EXPECT_EQ(O->Selected(), Case.Selected) << Case.Chosen;
    }
}

// BuildQuery opens the parameter window first because SetDisplayParams is on. Cancel ends the
// build before any SQL is written, and the same definition can be built again afterwards.
TEST_F(ParamScreen, CancellingTheWindowOfADefinitionsRunFailsItsBuild) {
    TSqlDefinition C;
    C.Q->AddTable("CLIENTE", "Cli");
    C.Column(C.Q, "Cli", "NOME", "Nome");
    TnpqParamDef User;
    User.Alias = "pUser";
    User.Value = "u";
    User.ParType = npqptUser;
    C.Def.Params()->AddParam(User);
    C.Def.SetDisplayParams(true);
    Script.ExpectModal().Do([](TModalWindow& W) {
        TLiveWindow L(W);
        L.Type("nMaskEdit", "outro");
        L.Click("cmdCancel");
    });
    EXPECT_FALSE(C.Def.BuildQuery());
    EXPECT_EQ(S(C.Def.Params()->Values("pUser")), "u");
    EXPECT_EQ(C.Q->SQL()->Count(), 0) << "no statement written";
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click("cmdOk"); });
    EXPECT_TRUE(C.Def.BuildQuery());
    EXPECT_GT(C.Q->SQL()->Count(), 0);
}

// The hook is a callable shared by the runs, tested here for being set. Calling it opens the modal
// window for the given set and passes on false for Cancel.
TEST_F(ParamScreen, TheRunsScreenHookIsTheWindowFromTheStart) {
    ASSERT_TRUE(TnpqPowerFilter::ParamScreen);
    Add("pValor", "1", "Valor");
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click("cmdCancel"); });
    EXPECT_FALSE(TnpqPowerFilter::ParamScreen(&Set));
    EXPECT_EQ(S(Set.Values("pValor")), "1");
}

// While the frames are being set up, change events are held back. Afterwards each frame gets one,
// and an exception from the handler is shown with the parameter's caption instead of ending the
// build.
TEST_F(ParamScreen, ChangeEventsCarryTheParameterAndAFailingHandlerIsShown) {
    Add("pA", "a", "Primeiro");
    Add("pB", "0", "Segundo", [](TnpqParamDef& D) {
        D.CtrlType = ntcComboBox;
        D.CtrlNameValues = "Nome=0;Codigo=1";
    });
    std::vector<std::pair<TObject*, TnpqParamItem*>> Changes;
    std::vector<TObject*> Expressions;
    bool Fail = true;
    Set.OnParamChange = [&](TObject* Sender, TnpqParamItem* Param) {
        Changes.emplace_back(Sender, Param);
        // The exchange throws for the first event of pA and clears the flag, so the later change
        // of the same parameter goes through.
        if (Param->Alias() == u"pA" && std::exchange(Fail, false)) {
            throw Exception("falhou");
        }
    };
    Set.OnConfigurarFieldDef = [&](TnpqParamItem*, TnFieldDefinicao*) {
        // This runs for both parameters, yet the list of changes ends up with two entries and not
        // four.
        Set.DoParamChange(nullptr);  // swallowed while configuring
    };
    Set.OnChangeExpressions = [&](TObject* Sender) { Expressions.push_back(Sender); };
    Script.ExpectModal("Problema na execução \"OnParamChange\" do parâmetro Primeiro.\r\n\r\nfalhou").Answer(mrOk);
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    ASSERT_EQ(Changes.size(), 2u) << "once per frame, the loop going on after the error";
    EXPECT_EQ(Changes[0].second, Set.Param("pA"));
    // The sender is the input inside the frame, not the frame itself.
    EXPECT_EQ(Changes[0].first, Frame("pA")->Control());
    EXPECT_EQ(Changes[1].second, Set.Param("pB"));
    ASSERT_EQ(Expressions.size(), 1u) << "a combo change runs the expressions first";
    EXPECT_EQ(Expressions[0], Set.Param("pB"));

    Changes.clear();
    // Setting the text from code raises the same event as typing would, and once only.
    Set.SetControlValue("pA", "novo");  // the edit's change
    ASSERT_EQ(Changes.size(), 1u);
    EXPECT_EQ(Changes[0].second, Set.Param("pA"));
}

// Records the order of the notifications: before and after for one frame, then for the next, then
// the change events, then the module's step.
TEST_F(ParamScreen, EachFramesDefinitionHearsOfItsConfigurationAndTheModuleAtTheEnd) {
    Add("pA", "a", "Primeiro");
    Add("pB", "b", "Segundo");
    QStringList Steps;
    Set.OnConfigurarFieldDef = [&](TnpqParamItem* Item, TnFieldDefinicao* Def) {
        // Item and Def are captured by value because they are parameters of the outer handler,
        // which has returned by the time this one runs.
        Def->AntesConfigurar = [&, Item, Def](TnFieldDefinicao* Sender, TComponent* Owner, TComponent* Parent,
                                              Integer& Width, Integer& Top) {
            EXPECT_EQ(Sender, Def);
            EXPECT_EQ(Owner, Form.get());
            EXPECT_EQ(Parent, Panel);
            EXPECT_EQ(Top, Item->Control()->Top());
            // Width is passed by reference and carries on from frame to frame, so widening it here
            // moves the whole column. The larger of the two is taken to keep a label that is
            // already wider.
            Width = std::max(Width, 300);
            Steps << "antes " + Item->Alias();
        };
        Def->DepoisConfigurar = [&, Item](TnFieldDefinicao*, TComponent*, TComponent*, Integer& Width, Integer& Top) {
            // By now Top has moved on to the lower edge of the input, where the notification
            // before it still had the upper edge.
            EXPECT_EQ(Top, Item->Control()->Top() + Item->Control()->Height());
            EXPECT_GE(Width, 300);
            Steps << "depois " + Item->Alias() + "=" + Set.ControlValue(Item->Alias());
        };
        Def->DepoisConfigurarDM = [&](TObject* Sender) {
            Steps << "dm " + TnpqPowerParam::ParamOfControl(Sender)->Alias();
        };
    };
    Set.OnParamChange = [&](TObject*, TnpqParamItem* Param) { Steps << "change " + Param->Alias(); };
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // The value is already in the frame when its second notification comes, as pA=a shows. The dm
    // steps wait until the change events of both frames are through.
    EXPECT_EQ(S(Steps.join(u',')), "antes pA,depois pA=a,antes pB,depois pB=b,change pA,change pB,dm pA,dm pB");
    // The inputs start 8 to the right of the 300 wide label column.
    EXPECT_EQ(Frame("pA")->Control()->Left(), 308) << "the label column the notification widened";
    EXPECT_EQ(Frame("pB")->Control()->Left(), 308);
}

TEST_F(ParamScreen, FrameAccess) {
    Add("pData", "01/02/2026", "Data");
    TnpqParamItem* Hidden = Add("pOculto", "x", "", [](TnpqParamDef& D) { D.Visible = false; });
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));

    // EdEnabledField sets the new state and returns the former one. The first call gives true and
    // disables; the next gives false and enables again.
    EXPECT_TRUE(Set.EdEnabledField("pData", false));
    EXPECT_FALSE(Frame("pData")->Enabled());
    EXPECT_FALSE(Set.EdEnabledField("pData", true));
    EXPECT_FALSE(Set.EdEnabledField(Hidden, true)) << "without frame";
    EXPECT_FALSE(Set.EdVisibleField(Hidden));

    // Here too the former state comes back: false, although the parameter is required afterwards.
    // Without a frame the hidden parameter is left unchanged.
    EXPECT_FALSE(Set.EdRequiredField("pData", true));
    EXPECT_TRUE(Set.Param("pData")->Requerid());
    EXPECT_TRUE(Frame("pData")->nLabel->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(Set.EdRequiredField(Hidden, true));
    EXPECT_FALSE(Hidden->Requerid());

    EXPECT_TRUE(Set.EdFocusedField("pData", false)) << "the value is ignored";
    Set.EdEnabledField("pData", false);
    // A disabled input cannot take the focus, so the answer is false whatever value is passed.
    EXPECT_FALSE(Set.EdFocusedField("pData", true));
    // An unknown alias raises an error, unlike a known parameter without a frame, which just gives
    // false.
    EXPECT_THROW(Set.EdEnabledField("pNada"), EnpqError);

    EXPECT_EQ(S(Set.ControlValue("pData")), "01/02/2026");
    Set.SetControlValue("pData", "03/04/2026");
    EXPECT_EQ(S(Set.Values("pData")), "01/02/2026") << "the value follows on save";
    Set.Param("pData")->SetValue("  ");
    // Loads one parameter's value into its frame, the opposite direction to saving. The blanks of
    // the value are trimmed on the way.
    Set.DisplayParamLoadSingle("pData");
    EXPECT_EQ(S(Set.ControlValue("pData")), "");

    // pData was disabled further up, and loading from text respects that: the value stays at two
    // blanks instead of becoming 09/09/2026.
    Set.LoadParamFromText("[Tela]\r\npData=09/09/2026\r\n", "");
    EXPECT_EQ(S(Set.Values("pData")), "  ") << "a disabled frame is skipped";
}

// Creating the exception with its parameter moves the focus to that parameter's input, so the user
// lands where the error is. The focus is put on Nome first to make the move visible.
TEST_F(ParamScreen, AParameterErrorCarriesItsParameterAndFocusesItsInput) {
    TnpqParamItem* Nome = Add("pNome", "", "Nome");
    TnpqParamItem* Data = Add("pData", "", "Data");
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    Form->Show();
    Set.SetControlFocus("pNome");
    EXPECT_TRUE(Set.EdFocusedField(Nome));
    try {
        throw EnParam(Data, "É necessário selecionar algum item.");
    } catch (const EnParam& E) {
        EXPECT_EQ(E.Param(), Data);
        EXPECT_EQ(S(E.Message()), "É necessário selecionar algum item.");
    }
    EXPECT_TRUE(Set.EdFocusedField(Data));
    EXPECT_FALSE(Set.EdFocusedField(Nome));
}

TEST_F(ParamScreen, DefaultsFromTheModelReachValuesAndFrames) {
    // For the lookup of its default, the alias is cut at zsepz: pEmpresazsepzR1 asks for
    // pEmpresa_Pad.
    TnpqParamItem* Merged = Add("pEmpresazsepzR1", "", "Empresa");
    External["pEmpresa_Pad"] = " 7 ";
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // The build has already used the default, so the frame is set to 1 to show whether a later
    // load brings 7 back.
    Set.SetControlValue("pEmpresazsepzR1", "1");
    Set.DisplayParamsLoad_Pad(nullptr);
    EXPECT_EQ(S(Set.ControlValue("pEmpresazsepzR1")), "1") << "no parent and no Control: nothing";
    Set.DisplayParamsLoad_Pad(Panel);
    // The default is trimmed and goes into the value as well as the frame, without a save in
    // between.
    EXPECT_EQ(S(Merged->Value()), "7");
    EXPECT_EQ(S(Set.ControlValue("pEmpresazsepzR1")), "7");
}

// Saving runs with validation on. The last frame and one from the middle are read back, to show
// that numbering and lookup hold over a long list.
TEST_F(ParamScreen, AThousandParametersBuild) {
    for (int I = 0; I < 1000; ++I) {
        Add("p" + QString::number(I), QString::number(I), "Parâmetro " + QString::number(I));
    }
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(S(Set.ControlValue("p999")), "999");
    Set.DisplayParamsSave(Panel, true);
    EXPECT_EQ(S(Set.Values("p500")), "500");
}

// Two definitions on one screen and one ini: each its own section, named after the report; an
// older ini's [Padrao] fills both until they are saved.
TEST_F(ParamScreen, TwoDefinitionsOnOneScreenKeepTheirOwnValuesInTheIni) {
    // Clears the three sections before writing the given ones, so a call with an empty hash is a
    // plain clean-up. EraseIni would not do, since it handles Tela only.
    const auto Secoes = [this](const QHash<QString, QString>& Entries) {
        auto File = Ini();
        for (const char* Secao : {"Padrao", "Vendas", "Compras"}) {
            File->EraseSection(Secao);
        }
        for (auto It = Entries.begin(); It != Entries.end(); ++It) {
            File->WriteString(It.key(), "pEmpresa", It.value());
        }
        nUtilArquivo::GravarIni(*File);
    };
    Secoes({{"Padrao", "3"}});
    TnpqPowerQuery Vendas;
    TnpqPowerQuery Compras;
    Vendas.ReportName = "Vendas";
    Compras.ReportName = "Compras";
    for (TnpqPowerQuery* Def : {&Vendas, &Compras}) {
        TnpqParamDef D;
        D.Alias = "pEmpresa";
        D.Caption = "Empresa";
        D.ParType = npqptUser;
        Def->Params()->AddParam(D);
        // Both sets name their first frame P0, and a build frees frames of the same name. The
        // suffix keeps the second definition from removing the first one's frame.
        Def->Params()->SetSufixoFrames(Def->ReportName);
    }
    const auto Montar = [&] {
        ASSERT_TRUE(Vendas.Params()->DisplayParamsMake(Panel));
        ASSERT_TRUE(Compras.Params()->DisplayParamsMake(Panel));
    };
    Montar();
    // Neither report has a section of its own yet, so both start from the 3 in Padrao.
    EXPECT_EQ(S(Vendas.Params()->ControlValue("pEmpresa")), "3");
    EXPECT_EQ(S(Compras.Params()->ControlValue("pEmpresa")), "3");

    Vendas.Params()->SetControlValue("pEmpresa", "1");
    Compras.Params()->SetControlValue("pEmpresa", "2");
    Vendas.Params()->DisplayParamsSave(Panel, true);
    Compras.Params()->DisplayParamsSave(Panel, true);
    {
        auto File = Ini();
        EXPECT_EQ(S(File->ReadString("Vendas", "pEmpresa", "")), "1");
        EXPECT_EQ(S(File->ReadString("Compras", "pEmpresa", "")), "2");
        EXPECT_EQ(S(File->ReadString("Padrao", "pEmpresa", "")), "3");  // kept
    }
    EXPECT_EQ(S(Compras.Params()->GetParamsToIni("")), "[Compras]\r\npEmpresa=2\r\n");
    // The values are emptied so that the 1 and 2 after the next build can have come only from the
    // ini.
    Vendas.Params()->SetValues("pEmpresa", "");
    Compras.Params()->SetValues("pEmpresa", "");
    Montar();
    EXPECT_EQ(S(Vendas.Params()->ControlValue("pEmpresa")), "1");
    EXPECT_EQ(S(Compras.Params()->ControlValue("pEmpresa")), "2");
    Secoes({});
}

TEST_F(ParamScreen, AModuleThatSaysNaoGravarIniParamsLeavesTheIniAlone) {
    TTesteModuloParams Modulo;
    Modulo.NaoGravar = true;
    // The module is passed as owner and frees the set. Its class name serves as the ini section,
    // as the entry written below shows.
    auto* DoModulo = new TnpqPowerParam(&Modulo);
    TnpqParamDef D;
    D.Alias = "pEmpresa";
    D.Value = "5";
    D.ParType = npqptUser;
    DoModulo->AddParam(D);
    {
        auto File = Ini();
        File->WriteString("TTesteModuloParams", "pEmpresa", "9");
        nUtilArquivo::GravarIni(*File);
    }
    ASSERT_TRUE(DoModulo->DisplayParamsMake(Panel));
    // The switch covers reading too: the frame shows the parameter's 5 and not the 9 in the ini.
    EXPECT_EQ(S(DoModulo->ControlValue("pEmpresa")), "5");
    DoModulo->SetControlValue("pEmpresa", "6");
    DoModulo->DisplayParamsSave(Panel, true);
    // The value itself is still updated by the save; just the write to the ini is left out.
    EXPECT_EQ(S(DoModulo->Values("pEmpresa")), "6");
    auto File = Ini();
    EXPECT_EQ(S(File->ReadString("TTesteModuloParams", "pEmpresa", "")), "9");
    // This section lies outside what TearDown erases, so the test removes it itself.
    File->EraseSection("TTesteModuloParams");
    nUtilArquivo::GravarIni(*File);
}

// Every item's frame goes with it, a live or a removed one, or none when it was freed before;
// the set builds a new screen afterwards.
TEST_F(ParamScreen, ClearAndDestroyControlsFreesTheFramesWithTheParameters) {
    const auto Frames = [this] { return Count(TnFraControle::StaticClass()); };
    const auto Build = [this] {
        Add("pA", "1", "A");
        Add("pB", "2", "B");
        Add("pC", "3", "C");
        Add("pOculto", "4", "Oculto", [](TnpqParamDef& D) { D.Visible = false; });
    };
    Build();
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(Frames(), 3);
    delete Frame("pB");
    // Deleting a frame directly clears the parameter's link to it, so no pointer to freed memory
    // remains.
    EXPECT_EQ(Set.Param("pB")->Control(), nullptr);
    Set.Param("pC")->IsDeleted = true;
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(Frames(), 3);  // the removed one's frame stays until the parameters go

    Set.ClearAndDestroyControls();
    EXPECT_EQ(Set.Count(), 0);
    EXPECT_EQ(Frames(), 0);
    // The names must be free again in the form, because the next build gives its frames the same
    // ones.
    for (const char* Name : {"P0", "P1", "P2"}) {
        EXPECT_EQ(Form->FindComponent(Name), nullptr) << Name;
    }

    Build();
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    EXPECT_EQ(Frames(), 3);
    EXPECT_EQ(S(Set.ControlValue("pC")), "3");
    Set.ClearAndDestroyControls();
    EXPECT_EQ(Frames(), 0);
}

// Saving in internal use offers to empty parameter values: every visible parameter is listed,
// all but combo boxes checked; OK empties exactly the checked ones, Cancel none.
class ClearParamsOnSave : public ParamScreen {
protected:
    TnpqPowerQuery Query;

    void SetUp() override {
        // The base sets up first, since Query is tied to the model prepared there.
        ParamScreen::SetUp();
        Query.SetDataModel(&Model);
        const auto Param = [this](const char* Alias, const char* Value, std::function<void(TnpqParamDef&)> Change) {
            TnpqParamDef Def;
            Def.Alias = QString::fromLatin1(Alias);
            Def.Value = QString::fromLatin1(Value);
            Def.ParType = npqptUser;
            if (Change) {
                Change(Def);
            }
            Query.Params()->AddParam(Def);
        };
        Param("pA", "a", {});
        // The indexes matter to the dialog: pA is 0, this hidden one 1, the combo pB 2 and pC 3.
        Param("pOculto", "h", [](TnpqParamDef& D) { D.Visible = false; });
        Param("pB", "1", [](TnpqParamDef& D) {
            D.CtrlType = ntcComboBox;
            D.CtrlNameValues = "Um=1;Dois=2";
        });
        Param("pC", "c", {});
    }
    void TearDown() override {
        // Internal use is switched off before the base cleans up; the marker file would otherwise
        // remain in the program folder for later tests.
        SetInternalUse(false);
        ParamScreen::TearDown();
    }
    static void SetInternalUse(bool On) {
        // Internal use is decided by whether this empty file exists in the program folder.
        const QString Mark = QDir(rtl::ProgramFolder()).filePath("uso.interno");
        if (On) {
            testutil::WriteAll(Mark, "");
        } else {
            QFile::remove(Mark);
        }
        // Modes and configuration are remembered once read, so both are reset to make the program
        // look at the file again.
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
    }
    // Hidden parameters are listed as well, so a test also sees when one of them has been emptied
    // by mistake.
    QString Values() const {
        QStringList All;
        for (Integer I = 0; I < Query.Params()->Count(); ++I) {
            All << Query.Params()->Params(I)->Alias() + u'=' + Query.Params()->Params(I)->Value();
        }
        return All.join(u',');
    }
    // The dialog as it opens: its size and the list's checks, then OK or Cancel.
    void ExpectDialog(TModalResult Answer) {
        Script.ExpectModal()
            .Do([Answer](TModalWindow& W) {
                auto* Dlg = dynamic_cast<TnFrmDlgScrollBox*>(&W);
                ASSERT_NE(Dlg, nullptr);
                EXPECT_EQ(S(Dlg->Caption()), "Limpeza Parâmetros");
                EXPECT_EQ(Dlg->Width(), 550);
                EXPECT_EQ(Dlg->Height(), 139);
                TnFraCtrlNDCheckListBox* List = nullptr;
                for (Integer I = 0; I < Dlg->ComponentCount() && List == nullptr; ++I) {
                    List = dynamic_cast<TnFraCtrlNDCheckListBox*>(Dlg->Components(I));
                }
                ASSERT_NE(List, nullptr);
                // The frame's label capitalises the caption's words.
                EXPECT_EQ(S(List->nLabel->Caption().toLower()), "parâmetros que devem ser limpos");
                // The list's text holds the indexes of the checked entries: 0 for pA and 3 for pC.
                // The hidden parameter at 1 is not offered, and the combo at 2 is offered
                // unchecked.
                EXPECT_EQ(S(List->Text()), "0;3");
                (Answer == mrOk ? Dlg->nBtnOk : Dlg->nBtnCancel)->Click();
            })
            .Answer(Answer);
    }
};

// SaveFileItems succeeds either way: Cancel skips the emptying and not the save. After OK the
// hidden and the combo parameter keep h and 1.
TEST_F(ClearParamsOnSave, OkEmptiesTheCheckedParametersAndCancelNone) {
    SetInternalUse(true);
    ASSERT_TRUE(nUtil::EhUsoInterno());
    ExpectDialog(mrCancel);
    ASSERT_TRUE(Query.SaveFileItems());
    EXPECT_EQ(S(Values()), "pA=a,pOculto=h,pB=1,pC=c");
    ExpectDialog(mrOk);
    ASSERT_TRUE(Query.SaveFileItems());
    EXPECT_EQ(S(Values()), "pA=,pOculto=h,pB=1,pC=");
}

// Each call lacks a different condition: first internal use, then the permission, then a visible
// parameter. No window is scripted, and the values must come through unchanged.
TEST_F(ClearParamsOnSave, NoDialogOutsideInternalUseWithoutVisibleParametersOrWhenNotAllowed) {
    SetInternalUse(false);
    Query.VerificaLimparValorParametros();
    SetInternalUse(true);
    Query.SetPodeLimparParams(false);
    Query.VerificaLimparValorParametros();
    // The permission is given back so that the last call depends on the missing visible parameters
    // alone.
    Query.SetPodeLimparParams(true);
    for (Integer I = 0; I < Query.Params()->Count(); ++I) {
        Query.Params()->Params(I)->SetVisible(false);
    }
    Query.VerificaLimparValorParametros();
    EXPECT_EQ(S(Values()), "pA=a,pOculto=h,pB=1,pC=c");
}

}  // namespace
