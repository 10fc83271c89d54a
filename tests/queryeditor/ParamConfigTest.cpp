// The parameter configuration window of a definition over the VENDAS table, driven by the script:
// the rows and what each kind lets the user change, the editors stored into the rows' copies,
// adding, renaming, deleting and moving, the consult, dictionary and data-type lookups, the keys,
// and what OK writes back into the set. Headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nUtilForm.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/MemTable.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqCfgParams.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"
#include "ui/nFrm_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"

// Classes the consult lookup finds in the registry.
class TConsVendas : public TnFrm {
    TARNEX_CLASS(TConsVendas, TnFrm)
public:
    explicit TConsVendas(TComponent* AOwner = nullptr) : TnFrm(AOwner) {}
    // Being of kind ntoConsulta is what gets the class offered in the "Consultas" list, where it
    // appears as "ConsVendas", without the leading T.
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
};
// The counterexample: registered like the others, but of kind ntoCadastro, so the consult list
// must leave it out.
class TCadVendas : public TnFrm {
    TARNEX_CLASS(TCadVendas, TnFrm)
public:
    explicit TCadVendas(TComponent* AOwner = nullptr) : TnFrm(AOwner) {}
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
};
// A consultation that is a TnDM and not a TnFrm. The list has to offer it too, as "DMClientes",
// which shows that the declared kind counts and not the base class.
class TDMClientes : public TnDM {
    TARNEX_CLASS(TDMClientes, TnDM)
public:
    explicit TDMClientes(TComponent* AOwner = nullptr) : TnDM(AOwner) {}
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
};
// Declares no kind at all, and gets no TARNEX_CLASS_OPERATIONS below. The list still offers it as
// "Avulsa": a class is left out for having another kind, not for having none.
class TAvulsa : public TComponent {
    TARNEX_CLASS(TAvulsa, TComponent)
public:
    explicit TAvulsa(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};
TARNEX_IMPLEMENT_CLASS(TConsVendas) {}
TARNEX_IMPLEMENT_CLASS(TCadVendas) {}
TARNEX_IMPLEMENT_CLASS(TDMClientes) {}
TARNEX_IMPLEMENT_CLASS(TAvulsa) {}
TARNEX_CLASS_OPERATIONS(TConsVendas)
TARNEX_CLASS_OPERATIONS(TCadVendas)
TARNEX_CLASS_OPERATIONS(TDMClientes)

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// The user's click on row Row of the list: the focus moves to the list (the exits run; an error
// goes to the message box and keeps the focus where it was), the row is selected and the button
// released over it.
void ClickRow(TnpqFormCfgParam& F, int Row) {
    // Works on the Qt tree behind the list, so the click passes through the same event handling as
    // a real one.
    QTreeWidget* Tree = F.lvParams->TreeWidget();
    QTreeWidgetItem* Item = Tree->topLevelItem(Row);
    // RowOf gives -1 for an unknown caption, and topLevelItem(-1) is null, so a misspelt caption
    // fails here. The assertion leaves this helper but not the caller's steps.
    ASSERT_NE(Item, nullptr) << Row;
    // Two ways to be refused: the guard reports that an exit handler raised an error, or the focus
    // did not end up on the list. In both cases the row must not change, as the user's click would
    // not have reached it.
    if (!rtl::GuardEvent(F.lvParams, [&F] { F.lvParams->SetFocus(); }) || F.ActiveControl() != F.lvParams) {
        return;
    }
    // The row becomes current before the release is sent, because the event sent here is a release
    // without a press and so cannot be relied on to select anything.
    Tree->setCurrentItem(Item);
    // visualItemRect is in viewport coordinates. That is why the event goes to the viewport and
    // its global position is mapped from there.
    const QPoint At = Tree->visualItemRect(Item).center();
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Tree->viewport()->mapToGlobal(At), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Tree->viewport(), &Release);
}

// The user enters the control (the exits of the one left run; an error goes to the message box) and
// types Text into it.
void TypeInto(TLiveWindow& L, TWinControl* Control, const QString& Text) {
    // Focus first, text second: the exit of the control left behind may store or check its own
    // value, and that must happen before this one changes.
    rtl::GuardEvent(Control, [Control] { Control->SetFocus(); });
    L.Type(Control->Name(), Text);
}

// The captions in row order. Most checks on adding, moving and deleting compare this list joined
// with commas.
QStringList Captions(const TnpqFormCfgParam& F) {
    QStringList Out;
    for (Integer I = 0; I < F.lvParams->Items()->Count(); ++I) {
        Out << F.lvParams->Items()->Item(I)->Caption();
    }
    return Out;
}

// The live parameters of the set as "alias@position", in list order.
std::string Live(TnpqPowerParam* Set) {
    // Deleted parameters stay in the set as flagged entries, so they are skipped. The order is
    // that of the list and not of the positions; call Ordenar first where the two may differ.
    QStringList Out;
    for (Integer I = 0; I < Set->Count(); ++I) {
        const TnpqParamItem* P = Set->Params(I);
        if (!P->IsDeleted) {
            Out << P->Alias() + u'@' + QString::number(P->Position());
        }
    }
    return S(Out.join(u'|'));
}

// The next prompt is an error message with exactly Text.
void ExpectError(TScriptedInteraction& Script, const QString& Text) {
    // Messages are matched in the order they are scripted, so a test that provokes several errors
    // calls this once for each, in the order of the steps that cause them.
    Script.ExpectMessage(Text).OfType(mtError).Answer(mrOk);
}

// A definition on table VENDAS (ID, CLIENTE, VALOR): a condition on CLIENTE asking [pCliente], a
// sort order on CLIENTE (its parameter oStep_1) and the user parameters pUser1 and pUser2.
class ParamConfig : public testutil::TScriptedFixture {
protected:
    // Taken at construction, before SetUp installs the dialogs. One test clears the ConfigParams
    // hook, so restoring this copy matters beyond the installation.
    npqEditor::THooks Hooks = npqEditor::Hooks();
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;

    void SetUp() override {
        npqQueryEditor::InstallQueryEditorDialogs();
        // The table and its columns are described by hand, so no connection is needed. CreateTable
        // gives an index, which Tables turns into the table itself.
        TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"),
                                                      QStringLiteral("VENDAS")));
        T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
        T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
        T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
        Def.SetDataModel(&Model);
        Q = Def.Queries(0);
        Q->AddTable(QStringLiteral("VENDAS"), QStringLiteral("VENDAS"));
        Q->AddValue(QStringLiteral("VENDAS"), QStringLiteral("ID"), QString());
        Q->AddValue(QStringLiteral("VENDAS"), QStringLiteral("CLIENTE"), QString());
        Integer Index = -1;
        TnpqFilterValue* V = Q->Filter()->AddValue(0, QString(), QStringLiteral("CLIENTE"), Index);
        ASSERT_NE(V, nullptr);
        // The bracketed name is the source of the filter parameter pCliente; nothing adds it to
        // the set by hand, unlike the user parameters below.
        V->AddFilter(1, npqFilterEqual, QStringLiteral("[pCliente]|"), false, true);
        TnpqPowerOrderBy* O = Q->OrderBy();
        O->Seqs(O->AddSeq(QStringLiteral("Cliente"), false))
            ->AddField(QStringLiteral("CLIENTE"), npqSortFldAscending, false);
        // After the filter's (1) and the sort order's (50) parameters.
        SmallInt Position = 60;
        for (const char* Alias : {"pUser1", "pUser2"}) {
            TnpqParamDef User;
            User.Alias = QString::fromLatin1(Alias);
            User.Value = QStringLiteral("u");
            User.ParType = npqptUser;
            // pUser1 gets 60 and pUser2 gets 61. With the filter's 1 and the sort order's 50 this
            // gives the starting rows pCliente, oStep_1, pUser1, pUser2, which many tests take for
            // granted.
            Def.Params()->Params(Def.Params()->AddParam(User))->SetPosition(Position++);
        }
    }
    void TearDown() override {
        npqEditor::Hooks() = Hooks;
        testutil::TScriptedFixture::TearDown();
    }

    // The definition's text as streamed.
    std::string Streamed() {
        // Compared before and after a cancelled window, the text reveals a change in whatever the
        // definition streams, not just in the properties a test thinks to look at.
        TStringStream Text;
        rtl::WriteComponentText(Text, &Def);
        return S(Text.DataString());
    }
    // The window, driven by Steps (which close it, or leave it to the step's answer); the
    // prompts it opens are expected after this.
    void ExpectForm(const std::function<void(TnpqFormCfgParam&, TLiveWindow&)>& Steps,
                    TModalResult Otherwise = mrCancel) {
        // Steps is copied into the script because it runs when the window opens, after this call
        // has returned. Otherwise is the window's result if Steps leaves it open; it defaults to a
        // cancel.
        Script.ExpectModal(QStringLiteral("npqFormCfgParam"))
            .Do([Steps](TModalWindow& W) {
                TLiveWindow L(W);
                Steps(testutil::FormOf<TnpqFormCfgParam>(W), L);
            })
            .Answer(Otherwise);
    }
    // CompileParamsConfig with the window driven by Steps.
    bool Configure(const std::function<void(TnpqFormCfgParam&, TLiveWindow&)>& Steps,
                   TModalResult Otherwise = mrCancel) {
        // Opens the window at once, which leaves no room to script further prompts. Tests that
        // expect messages or lists call ExpectForm, add those prompts, and then call
        // CompileParamsConfig themselves.
        ExpectForm(Steps, Otherwise);
        return Def.CompileParamsConfig(false);
    }
    // The row of that caption.
    static int RowOf(const TnpqFormCfgParam& F, const char* Caption) {
        // The first row with that caption, or -1 if there is none. Rows are looked up again after
        // moves and deletions, since an index does not follow its parameter.
        return static_cast<int>(Captions(F).indexOf(QString::fromLatin1(Caption)));
    }
};

// The form is built directly and not shown, so no script is needed. It has no parameters loaded,
// which is the state checked at the end.
TEST_F(ParamConfig, CaptionsLabelsAndListsAndAnEmptyPanelAtStart) {
    TnpqFormCfgParam F(&Def);
    EXPECT_EQ(S(F.Caption()), "Configurar Parâmetros");
    EXPECT_TRUE(F.KeyPreview());
    QStringList Labels;
    for (TLabel* L : {F.labAlias, F.labValue, F.labCaption, F.labDicionario, F.labCtrlType, F.labComboStyle,
                      F.labMask, F.labItens, F.labHint, F.labCaptionSeparador, F.labCaptionAccordion, F.labConsult,
                      F.labConsultFields, F.labDataTypes, F.labConsultFiltroAdic}) {
        Labels << L->Caption();
    }
    for (TLabel* L : F.labExpressao) {
        Labels << L->Caption();
    }
    // The last six come from labExpressao and fix the index of each expression: 0 is Enabled, 5 is
    // Mask. Other tests use edtExpressao[0] and [5] on that basis.
    EXPECT_EQ(S(Labels.join(u'|')),
              "Apelido|Valor|Legenda|Dicionário|Tipo controle|Tipo combo|Máscara|Itens|Hint|Leg. Separador|"
              "Leg. Accordion|Consulta|Campos|Tipos de retornos|Filtro Adicional Cons.|Expressão Enabled|"
              "Expressão Required|Expressão Value|Expressão Visible|Expressão Clear|Expressão Mask");
    QStringList Boxes;
    for (TCheckBox* C : {F.chkConsultMultSelect, F.chkVisible, F.chkRequerid, F.chkExpansivel, F.chkForcarValor}) {
        Boxes << C->Caption();
    }
    EXPECT_EQ(S(Boxes.join(u'|')), "Seleção Múltipla|Visível|Requerido|Expansível|Forçar Valor");
    // The two spaces between "sugere" and "o valor" belong to the expected hint; joining the two
    // literals adds nothing of its own.
    EXPECT_EQ(S(F.chkForcarValor->Hint()), "Informe se o valor deve ser forçado ou não. Quando não, somente sugere  "
                                           "o valor quando o mesmo está nulo.");
    QStringList Buttons;
    for (TButton* B : {F.cmdOk, F.cmdCancel, F.cmdAdd, F.cmdDelete, F.cmdUp, F.cmdDown}) {
        Buttons << B->Caption();
    }
    EXPECT_EQ(S(Buttons.join(u'|')), "&OK|&Cancelar|&Adicionar|A&pagar|/\\|\\/");
    for (TSpeedButton* B : {F.btnDicionario, F.btnConsult, F.btnDataTypes}) {
        EXPECT_EQ(S(B->Caption()), "...");
    }
    for (TSpeedButton* B : F.btnExpressao) {
        EXPECT_EQ(S(B->Caption()), "...");
    }
    EXPECT_EQ(S(F.cbxCtrlType->Items()->Strings(0)), "ntcEdit");
    // The list has one entry per value of the enumeration, in the same order, so an item's index
    // can serve as the control kind. The first entry and ntcLinkEdit are checked as samples.
    EXPECT_EQ(F.cbxCtrlType->Items()->Count(), EnumInfoOf(TnTipoControle{}).Count());
    EXPECT_EQ(S(F.cbxCtrlType->Items()->Strings(ntcLinkEdit)), "ntcLinkEdit");
    // The order matters as well as the names: the combo style is chosen by index, and another test
    // selects csSimple by passing the constant as the item index.
    EXPECT_EQ(S(F.cbxComboStyle->Items()->CommaText()),
              "csDropDown,csSimple,csDropDownList,csOwnerDrawFixed,csOwnerDrawVariable");
    EXPECT_EQ(F.edtAlias->MaxLength(), 128);

    // No current row: everything empty and disabled, "Visível" ticked, both lists at 0.
    EXPECT_EQ(F.CurrentItem(), nullptr);
    // An empty panel must also be a disabled one: without a current row there is no parameter that
    // typed text could be stored into.
    for (TEdit* E : {F.edtAlias, F.edtValue, F.edtCaption, F.edtDicionario, F.edtMask, F.edtConsult,
                     F.edtDataTypes, F.edtExpressao[5]}) {
        EXPECT_TRUE(E->Text().isEmpty()) << S(E->Name());
        EXPECT_FALSE(E->Enabled()) << S(E->Name());
    }
    EXPECT_TRUE(F.chkVisible->Checked());
    EXPECT_FALSE(F.chkVisible->Enabled());
    EXPECT_FALSE(F.chkRequerid->Checked());
    EXPECT_EQ(F.cbxCtrlType->ItemIndex(), 0);
    EXPECT_EQ(F.cbxComboStyle->ItemIndex(), 0);
    EXPECT_FALSE(F.cbxComboStyle->Enabled());
}

TEST_F(ParamConfig, OneRowPerLiveParameterInPositionOrderWithItsKindsIcon) {
    // Brings the filter's and the sort order's parameters into the set beside the two user ones.
    // It has to come first, so that all four are there when the form loads.
    Def.CompileParamsMake(false);
    TnpqPowerParam* Set = Def.Params();
    Set->Param(QStringLiteral("pUser1"))->SetPosition(9);
    // The positions are now -5 for pUser2, 1 for pCliente, 9 for pUser1 and 50 for oStep_1, hence
    // the expected rows. A negative position is allowed and simply sorts first.
    Set->Param(QStringLiteral("pUser2"))->SetPosition(-5);
    TnpqParamDef Gone;
    Gone.Alias = QStringLiteral("pVelho");
    Gone.ParType = npqptUser;
    Set->Params(Set->AddParam(Gone))->IsDeleted = true;
    // The entry just added is the last one. Position 0 would place pVelho second, between -5 and
    // 1, so its absence from the rows is due to the deleted flag and not to its place.
    Set->Params(Set->Count() - 1)->SetPosition(0);

    TnpqFormCfgParam F(&Def);
    F.LoadFromParam(Set);
    EXPECT_EQ(F.DataModel(), &Model);
    EXPECT_EQ(S(Captions(F).join(u',')), "pUser2,pCliente,pUser1,oStep_1");
    // Used for two checks: the parameter's kind, and the image index, which must be the same
    // number. The order of the images is therefore tied to the order of TnpqParamType.
    const TnpqParamType Kinds[] = {npqptUser, npqptFilter, npqptUser, npqptOrderBy};
    for (int Row = 0; Row < 4; ++Row) {
        const TListItem* Item = F.lvParams->Items()->Item(Row);
        EXPECT_EQ(Item->ImageIndex(), Kinds[Row]) << Row;
        // Copies, not the set's own parameters.
        ASSERT_NE(TnpqFormCfgParam::ParamOf(Item), nullptr);
        // The form must edit copies, or a cancel could not leave the set untouched.
        EXPECT_NE(TnpqFormCfgParam::ParamOf(Item), Set->Param(Item->Caption()));
        EXPECT_EQ(TnpqFormCfgParam::ParamOf(Item)->ParType(), Kinds[Row]);
    }
    EXPECT_EQ(F.imlParams->Count(), 4);
    EXPECT_EQ(F.lvParams->SmallImages(), F.imlParams);
}

// A filter parameter allows neither change, a sort order's allows the value, a user's allows both.
// The same steps run for each kind, and Tab from the list must land on the first editor the user
// may change.
TEST_F(ParamConfig, TheRowsKindDecidesWhetherAliasAndValueCanBeChanged) {
    Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        const struct {
            const char* Row;
            bool Alias;
            bool Value;
            const char* AfterTab;  // where Tab from the list lands
        } Cases[] = {{"pCliente", false, false, "edtCaption"},
                     {"oStep_1", false, true, "edtValue"},
                     {"pUser1", true, true, "edtAlias"}};
        for (const auto& C : Cases) {
            ClickRow(F, RowOf(F, C.Row));
            ASSERT_NE(F.CurrentItem(), nullptr) << C.Row;
            EXPECT_EQ(S(F.CurrentItem()->Caption()), C.Row);
            EXPECT_EQ(S(F.edtAlias->Text()), C.Row);
            // A locked alias stays enabled and becomes read-only, so it can still be read. It
            // loses its tab stop as well, which is why Tab moves past it.
            EXPECT_TRUE(F.edtAlias->Enabled());
            EXPECT_EQ(F.edtAlias->ReadOnly(), !C.Alias) << C.Row;
            EXPECT_EQ(F.edtAlias->TabStop(), C.Alias) << C.Row;
            EXPECT_EQ(F.edtValue->ReadOnly(), !C.Value) << C.Row;
            EXPECT_EQ(F.edtValue->TabStop(), C.Value) << C.Row;
            // The click leaves the focus on the list, the starting point the Tab below depends on.
            EXPECT_EQ(F.ActiveControl(), F.lvParams);
            L.PressKey(VK_TAB);
            ASSERT_NE(F.ActiveControl(), nullptr);
            EXPECT_EQ(S(F.ActiveControl()->Name()), C.AfterTab) << C.Row;
        }
        L.Click(QStringLiteral("cmdCancel"));
    });
}

TEST_F(ParamConfig, ADictionaryDisablesControlKindComboStyleAndMask) {
    // Set on the definition before the window opens, so that one row already has a dictionary when
    // it is shown, in addition to the case where the name is typed.
    Def.Params()->Param(QStringLiteral("pUser2"))->SetDicionario(QStringLiteral("CPF"));
    Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        // Reads the three editors, each followed by its label, as one string, so a single
        // comparison also catches a label that does not follow its editor.
        const auto Free = [&F] {
            QStringList States;
            for (TControl* C : std::initializer_list<TControl*>{F.cbxCtrlType, F.labCtrlType, F.cbxComboStyle,
                                                                F.labComboStyle, F.edtMask, F.labMask}) {
                States << (C->Enabled() ? QStringLiteral("on") : QStringLiteral("off"));
            }
            return S(States.join(u','));
        };
        ClickRow(F, RowOf(F, "pUser1"));
        EXPECT_EQ(Free(), "on,on,on,on,on,on");
        // A single letter is enough: the rule reacts to the text as it changes and not to leaving
        // the edit. Clearing the text below lifts it again with the focus still there.
        TypeInto(L, F.edtDicionario, QStringLiteral("N"));
        EXPECT_EQ(Free(), "off,off,off,off,off,off");
        F.edtDicionario->SetText(QString());
        EXPECT_EQ(Free(), "on,on,on,on,on,on");
        // Showing a row with a dictionary applies the rule, and one without lifts it.
        ClickRow(F, RowOf(F, "pUser2"));
        EXPECT_EQ(S(F.edtDicionario->Text()), "CPF");
        EXPECT_EQ(Free(), "off,off,off,off,off,off");
        // The dictionary takes over the three settings above; the hint stays editable.
        EXPECT_TRUE(F.edtHint->Enabled());
        ClickRow(F, RowOf(F, "pCliente"));
        EXPECT_EQ(Free(), "on,on,on,on,on,on");
        L.Click(QStringLiteral("cmdCancel"));
    });
}

TEST_F(ParamConfig, LeavingThePanelStoresTheEditorsAndCancelLeavesTheSetAlone) {
    // Opening the window compiles the parameters into the set. Doing it beforehand puts them into
    // Before already, so a difference at the end could come only from the edits.
    Def.CompileParamsMake(false);
    const std::string Before = Streamed();
    EXPECT_FALSE(Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pUser1"));
        // The copy belonging to this row. The pointer is kept to see when the editors reach it,
        // which works because no row is deleted in this test.
        TnpqParamItem* Copy = TnpqFormCfgParam::ParamOf(F.CurrentItem());
        TypeInto(L, F.edtCaption, QStringLiteral("Primeiro"));
        F.edtValue->SetText(QStringLiteral("7"));
        // The index is the enumeration value itself, as the combo lists the kinds in that order;
        // the same goes for csSimple below.
        F.cbxCtrlType->SetItemIndex(ntcMemo);
        F.cbxComboStyle->SetItemIndex(csSimple);
        TypeInto(L, F.edtItens, QStringLiteral("A=1;B=2"));
        TypeInto(L, F.edtConsultFiltroAdic, QStringLiteral("ATIVO = 1"));
        TypeInto(L, F.edtDataTypes, QStringLiteral("tiNumeric;tiDate"));
        // The blanks around the two expressions are there to be trimmed: "  x > 1 " must be stored
        // as "x > 1" and " 99 " as "99".
        F.edtExpressao[0]->SetText(QStringLiteral("  x > 1 "));
        TypeInto(L, F.edtExpressao[5], QStringLiteral(" 99 "));
        F.chkRequerid->SetChecked(true);
        F.chkVisible->SetChecked(false);
        F.chkForcarValor->SetChecked(true);
        // Nothing is stored while the focus stays in the panel.
        EXPECT_TRUE(Copy->Caption().isEmpty());
        // Moving to another row takes the focus to the list, and leaving the panel is what stores
        // the editors. They must go into pUser1's copy, not into the row clicked.
        ClickRow(F, RowOf(F, "pCliente"));
        EXPECT_EQ(S(Copy->Caption()), "Primeiro");
        EXPECT_EQ(S(Copy->Value()), "7");
        EXPECT_EQ(Copy->CtrlType(), ntcMemo);
        EXPECT_EQ(Copy->ComboBoxStyle(), csSimple);
        EXPECT_EQ(S(Copy->CtrlNameValues()), "A=1;B=2");
        EXPECT_EQ(S(Copy->ConsultFiltroAdic()), "ATIVO = 1");
        EXPECT_EQ(S(Copy->DataTypesAsString()), "tiNumeric;tiDate");
        EXPECT_EQ(S(Copy->Expressoes()->ExpressaoEnabled()), "x > 1");
        EXPECT_EQ(S(Copy->Expressoes()->ExpressaoMask()), "99");
        EXPECT_TRUE(Copy->Requerid());
        EXPECT_FALSE(Copy->Visible());
        EXPECT_TRUE(Copy->Expressoes()->ForcarValor());
        // Back on the row, the editors show what was stored.
        ClickRow(F, RowOf(F, "pUser1"));
        EXPECT_EQ(S(F.edtExpressao[5]->Text()), "99");
        EXPECT_FALSE(F.chkVisible->Checked());
        L.Click(QStringLiteral("cmdCancel"));
    }));
    // The row's copy did change, as checked above, yet after the cancel the definition streams
    // exactly the same text.
    EXPECT_EQ(Streamed(), Before);
}

// The script holds three refusals in the order they occur: Tab with "5", OK with "5", and Tab with
// "PUSER1". Being refused leaves the window open with the user in the alias, ready to correct it.
TEST_F(ParamConfig, AddingNamesTheRowByItsNumberAndDuplicateAliasesAreRefused) {
    ExpectForm([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ASSERT_EQ(F.lvParams->Items()->Count(), 4);
        L.Click(QStringLiteral("cmdAdd"));
        // The new alias is the number of rows including itself: four rows make the next one "5",
        // and the one after that "6".
        EXPECT_EQ(S(Captions(F).join(u',')), "pCliente,oStep_1,pUser1,pUser2,5");
        EXPECT_EQ(F.lvParams->Selected(), F.lvParams->Items()->Item(4));
        EXPECT_EQ(F.CurrentItem(), F.lvParams->Items()->Item(4));
        EXPECT_EQ(S(F.edtAlias->Text()), "5");
        EXPECT_FALSE(F.edtAlias->ReadOnly());
        EXPECT_EQ(F.ActiveControl(), F.edtAlias);
        EXPECT_EQ(TnpqFormCfgParam::ParamOf(F.CurrentItem())->ParType(), npqptUser);

        L.Click(QStringLiteral("cmdAdd"));
        EXPECT_EQ(S(F.edtAlias->Text()), "6");
        F.edtAlias->SetText(QStringLiteral("5"));
        // Leaving the edit: refused, the focus back in it.
        L.PressKey(VK_TAB);
        // The edit keeps the rejected text, so pressing OK next runs into the same duplicate and
        // gives the second message.
        EXPECT_EQ(F.ActiveControl(), F.edtAlias);
        // OK: refused, the window stays.
        L.Click(QStringLiteral("cmdOk"));
        EXPECT_EQ(L.ModalResult(), mrNone);
        // Compared ignoring case.
        F.edtAlias->SetText(QStringLiteral("PUSER1"));
        L.PressKey(VK_TAB);
        EXPECT_EQ(F.ActiveControl(), F.edtAlias);
        // Once the alias is free, leaving the edit stores it, and the row's caption follows.
        F.edtAlias->SetText(QStringLiteral("pNovo"));
        L.PressKey(VK_TAB);
        EXPECT_EQ(S(F.CurrentItem()->Caption()), "pNovo");
        L.Click(QStringLiteral("cmdOk"));
    });
    ExpectError(Script, QStringLiteral("Parâmetro [5] já existe."));
    ExpectError(Script, QStringLiteral("Parâmetro [5] já existe."));
    ExpectError(Script, QStringLiteral("Parâmetro [PUSER1] já existe."));
    EXPECT_TRUE(Def.CompileParamsConfig(false));
    // OK numbers the parameters by row from 0, so the 1, 50, 60 and 61 they had before are
    // replaced by 0 to 3, and the two new rows get 4 and 5.
    EXPECT_EQ(Live(Def.Params()), "pCliente@0|oStep_1@1|pUser1@2|pUser2@3|5@4|pNovo@5");
    EXPECT_EQ(Def.Params()->Param(QStringLiteral("pNovo"))->ParType(), npqptUser);
}

TEST_F(ParamConfig, OnlyUserRowsAreDeletedAndOkStoresTheListsOrderAsPositions) {
    EXPECT_TRUE(Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pCliente"));
        // Nothing happens to a filter row, not even a message: the script expects none here.
        L.Click(QStringLiteral("cmdDelete"));
        EXPECT_EQ(S(Captions(F).join(u',')), "pCliente,oStep_1,pUser1,pUser2");
        // The first row does not go up, the last does not go down.
        L.Click(QStringLiteral("cmdUp"));
        ClickRow(F, 3);
        L.Click(QStringLiteral("cmdDown"));
        EXPECT_EQ(S(Captions(F).join(u',')), "pCliente,oStep_1,pUser1,pUser2");
        ClickRow(F, RowOf(F, "pUser1"));
        L.Click(QStringLiteral("cmdDelete"));
        EXPECT_EQ(S(Captions(F).join(u',')), "pCliente,oStep_1,pUser2");
        ClickRow(F, RowOf(F, "pUser2"));
        // pUser2 starts in the third of three rows. The first press gives pCliente, pUser2,
        // oStep_1 and the second pUser2, pCliente, oStep_1; the second works without another click
        // because the selection moves along.
        L.Click(QStringLiteral("cmdUp"));
        L.Click(QStringLiteral("cmdUp"));
        EXPECT_EQ(S(Captions(F).join(u',')), "pUser2,pCliente,oStep_1");
        // The selection and the shown row follow the parameter; captions and icons go with it.
        EXPECT_EQ(F.lvParams->Selected(), F.lvParams->Items()->Item(0));
        EXPECT_EQ(F.CurrentItem(), F.lvParams->Items()->Item(0));
        EXPECT_EQ(S(TnpqFormCfgParam::ParamOf(F.CurrentItem())->Alias()), "pUser2");
        EXPECT_EQ(F.lvParams->Items()->Item(0)->ImageIndex(), npqptUser);
        EXPECT_EQ(F.lvParams->Items()->Item(1)->ImageIndex(), npqptFilter);
        L.Click(QStringLiteral("cmdDown"));
        EXPECT_EQ(S(Captions(F).join(u',')), "pCliente,pUser2,oStep_1");
        L.Click(QStringLiteral("cmdOk"));
    }));
    TnpqPowerParam* Set = Def.Params();
    // Live reads in list order, so the set is sorted by position first to make the stored
    // positions visible.
    Set->Ordenar();
    EXPECT_EQ(Live(Set), "pCliente@0|pUser2@1|oStep_1@2");
    // Deleting the row counts as deleting the parameter: the set no longer finds pUser1 by name.
    EXPECT_EQ(Set->ParamExists(QStringLiteral("pUser1")), false);
}

TEST_F(ParamConfig, EnterTabsShiftEnterGoesBackCtrlEnterConfirmsAndF1OpensTheTopic) {
    testutil::THelpRecorder Help;
    // A folder of its own under the temporary directory stands in for the help files. Both the
    // help setting and the folder are undone after the window has closed.
    const QString Folder = QDir::temp().filePath(QStringLiteral("ajuda_cfgparam"));
    QDir().mkpath(Folder);
    nUtilHelp::DefinirArquivoAjuda(Folder);
    EXPECT_TRUE(Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pUser1"));
        TypeInto(L, F.edtCaption, QStringLiteral("Um"));
        L.PressKey(VK_RETURN);
        // Enter moves to the next editor, from the caption to the dictionary. The two Shift+Enter
        // below go back by way of the caption to the value.
        EXPECT_EQ(F.ActiveControl(), F.edtDicionario);
        L.PressKey(VK_RETURN, TShiftState{ssShift});
        L.PressKey(VK_RETURN, TShiftState{ssShift});
        EXPECT_EQ(F.ActiveControl(), F.edtValue);
        // Swallowed: the edit does not see it.
        EXPECT_EQ(S(F.edtCaption->Text()), "Um");
        L.PressKey(VK_F1);
        // Ends the window as OK does: Configure returns true and the caption "Um" is found in the
        // set.
        L.PressKey(VK_RETURN, TShiftState{ssCtrl});
    }));
    nUtilHelp::ReiniciarAjuda();
    QDir(Folder).removeRecursively();
    // One entry exactly, so F1 opened a single topic.
    EXPECT_EQ(S(Help.Opened.join(u'|')), "Pemtor_Selecao_06.html?");
    EXPECT_EQ(S(Def.Params()->Param(QStringLiteral("pUser1"))->Caption()), "Um");
}

// The button is pressed once and Alt+Down twice, so three lists are scripted below in that order:
// tiDate picked, tiString picked, and one cancelled.
TEST_F(ParamConfig, DataTypesAreAppendedFromTheList) {
    ExpectForm([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pUser1"));
        TypeInto(L, F.edtDataTypes, QStringLiteral("tiNumeric"));
        L.Click(QStringLiteral("btnDataTypes"));
        // Appended to what is there, with a semicolon between. With the edit emptied, the next
        // pick gives plain "tiString", without a leading separator.
        EXPECT_EQ(S(F.edtDataTypes->Text()), "tiNumeric;tiDate");
        // Alt+Down presses the button.
        F.edtDataTypes->SetText(QString());
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
        EXPECT_EQ(S(F.edtDataTypes->Text()), "tiString");
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
        EXPECT_EQ(S(F.edtDataTypes->Text()), "tiString");
        L.Click(QStringLiteral("cmdCancel"));
    });
    Script.ExpectModal(QStringLiteral("Adicionar Tipo")).Do([](TModalWindow& W) {
        auto& List = dynamic_cast<TnListBoxForm&>(W);
        QStringList Items;
        for (Integer I = 0; I < List.nListBox()->Items()->Count(); ++I) {
            Items << List.nListBox()->Items()->Strings(I);
        }
        EXPECT_EQ(S(Items.join(u',')), "tiUnknown,tiNumeric,tiString,tiDate,tiTime,tiDateTime,tiDate01_MM_AAAA,"
                                       "tiDateDD_MM_ATUAL,tiDateDD_MM_2000,tiDateAAAAMM");
        // Counting from 0 in the list above, 3 is tiDate; the next list picks 2, tiString.
        List.nListBox()->SetItemIndex(3);
        TLiveWindow(W).Click(QStringLiteral("ButtonOK"));
    });
    Script.ExpectModal(QStringLiteral("Adicionar Tipo")).Do([](TModalWindow& W) {
        dynamic_cast<TnListBoxForm&>(W).nListBox()->SetItemIndex(2);
        TLiveWindow(W).Click(QStringLiteral("ButtonOK"));
    });
    Script.ExpectModal(QStringLiteral("Adicionar Tipo")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click(QStringLiteral("ButtonCancelar"));
    });
    EXPECT_FALSE(Def.CompileParamsConfig(false));
}

// ---- Consults and dictionaries ------------------------------------------------------------------

class ParamConfigLookups : public ParamConfig {
protected:
    void SetUp() override {
        ParamConfig::SetUp();
        // The class registry is shared by the process. TearDown removes the same classes again,
        // both loops going through Classes() so that the two cannot drift apart.
        for (TClass C : Classes()) {
            nUtilForm::RegistrarClasse(C);
        }
    }
    void TearDown() override {
        for (TClass C : Classes()) {
            nUtilForm::DesregistrarClasse(C);
        }
        // The dictionary is global, and one test starts by relying on an empty one, which accepts
        // whatever name is typed. Fields left here would change that.
        nUtilDicionario::FieldsClassInfo()->Clear();
        ParamConfig::TearDown();
    }
    static std::vector<TClass> Classes() {
        return {TConsVendas::StaticClass(), TCadVendas::StaticClass(), TDMClientes::StaticClass(),
                TAvulsa::StaticClass()};
    }
    // The field dictionary with NOME and CPF.
    void FillDictionary() {
        for (const char* F : {"NOME", "CPF"}) {
            auto* Field = new TnStringField(&Templates);
            Field->SetFieldName(QString::fromLatin1(F));
            // The label shows up in the dictionary's list, which reads "CPF - Rótulo CPF".
            Field->SetDisplayLabel(QStringLiteral("Rótulo ") + QString::fromLatin1(F));
            Field->SetDataSet(&Templates);
        }
        nUtilDicionario::FieldsClassInfo()->RegistrarFields(&Templates);
    }
    TkbmMemTable Templates;
};

TEST_F(ParamConfigLookups, TheRegistryAloneAnswersWhetherAConsultExists) {
    QString Name = QStringLiteral("ConsVendas");
    // The name is given without the class's leading T: "ConsVendas" finds TConsVendas.
    EXPECT_TRUE(Model.CheckCosult(Name, false));
    // Near misses and odd input: a path, an empty name, a blank inside, a suffix on a name that
    // exists. None may match, and an unknown name raises an exception instead of returning false.
    for (const char* Unknown : {"NaoExiste", "../x", "", "Cons Vendas", "ConsVendas_1"}) {
        Name = QString::fromUtf8(Unknown);
        EXPECT_THROW(Model.CheckCosult(Name, false), EnClassNotFound) << Unknown;
    }
}

// The name goes through four stages: picked from the list, kept after a cancelled list, refused
// when unknown (once by Tab, once by OK), and finally corrected and confirmed.
TEST_F(ParamConfigLookups, TheConsultListOffersConsultationsAndAnUnknownNameIsRefusedOnce) {
    ExpectForm([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pUser1"));
        TypeInto(L, F.edtConsult, QStringLiteral("ConsVendas"));
        L.Click(QStringLiteral("btnConsult"));
        EXPECT_EQ(S(F.edtConsult->Text()), "DMClientes");
        // Alt+Down, cancelled: the name stays.
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
        EXPECT_EQ(S(F.edtConsult->Text()), "DMClientes");
        // A name taken from the list passes the check on leaving, so the focus moves on.
        L.PressKey(VK_TAB);
        EXPECT_EQ(F.ActiveControl(), F.edtConsultFields);

        // Enters the edit again; the unknown name is then set while the focus is in it, so that
        // the Tab below is what triggers the check.
        TypeInto(L, F.edtConsult, QString());
        F.edtConsult->SetText(QStringLiteral("NaoExiste"));
        L.PressKey(VK_TAB);
        EXPECT_EQ(F.ActiveControl(), F.edtConsult);
        // The name is still wrong, so OK must refuse as well and leave the result at mrNone. This
        // is the second of the two scripted messages.
        L.Click(QStringLiteral("cmdOk"));
        EXPECT_EQ(L.ModalResult(), mrNone);
        F.edtConsult->SetText(QStringLiteral("ConsVendas"));
        L.Click(QStringLiteral("cmdOk"));
    });
    Script.ExpectModal(QStringLiteral("Consultas")).Do([](TModalWindow& W) {
        auto& List = dynamic_cast<TnListBoxForm&>(W);
        QStringList Items;
        for (Integer I = 0; I < List.nListBox()->Items()->Count(); ++I) {
            Items << List.nListBox()->Items()->Strings(I);
        }
        EXPECT_TRUE(Items.contains(QStringLiteral("ConsVendas")));
        EXPECT_TRUE(Items.contains(QStringLiteral("DMClientes")));
        EXPECT_TRUE(Items.contains(QStringLiteral("Avulsa")));
        EXPECT_FALSE(Items.contains(QStringLiteral("CadVendas")));
        QStringList Sorted = Items;
        Sorted.sort(Qt::CaseInsensitive);
        // The list must be sorted without regard to case. The index picked below is looked up by
        // name, so other registered classes in the list do no harm.
        EXPECT_EQ(Items, Sorted);
        // Opens on the current name.
        EXPECT_EQ(S(List.nListBox()->Items()->Strings(List.nListBox()->ItemIndex())), "ConsVendas");
        List.nListBox()->SetItemIndex(static_cast<Integer>(Items.indexOf(QStringLiteral("DMClientes"))));
        TLiveWindow(W).Click(QStringLiteral("ButtonOK"));
    });
    Script.ExpectModal(QStringLiteral("Consultas")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click(QStringLiteral("ButtonCancelar"));
    });
    // One message of the form's own for each refusal, not the registry's.
    ExpectError(Script, QStringLiteral("Consulta [NaoExiste] não encontrada."));
    ExpectError(Script, QStringLiteral("Consulta [NaoExiste] não encontrada."));
    EXPECT_TRUE(Def.CompileParamsConfig(false));
    EXPECT_EQ(S(Def.Params()->Param(QStringLiteral("pUser1"))->Consult()), "ConsVendas");
}

TEST_F(ParamConfigLookups, OkWithAnUnknownConsultWritesNothing) {
    Def.CompileParamsMake(false);
    const std::string Before = Streamed();
    ExpectForm([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pUser2"));
        TypeInto(L, F.edtCaption, QStringLiteral("Mudou"));
        // The caption above is already stored when the focus comes here, so the refusal happens
        // with a valid change pending in the row's copy.
        TypeInto(L, F.edtConsult, QStringLiteral("Nada"));
        L.Click(QStringLiteral("cmdOk"));
        EXPECT_EQ(L.ModalResult(), mrNone);
        // Cancelling must work with the bad name still in the edit and without complaining again:
        // just one message is scripted.
        L.Click(QStringLiteral("cmdCancel"));
    });
    ExpectError(Script, QStringLiteral("Consulta [Nada] não encontrada."));
    EXPECT_FALSE(Def.CompileParamsConfig(false));
    EXPECT_EQ(Streamed(), Before);
}

TEST_F(ParamConfigLookups, DictionaryNamesArePickedAndCheckedOnceTheDictionaryHasFields) {
    ExpectForm([this](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pUser1"));
        // An empty dictionary takes any name.
        TypeInto(L, F.edtDicionario, QStringLiteral("QUALQUER"));
        L.PressKey(VK_TAB);
        // Control kind, combo style and mask are off: Tab goes past them.
        EXPECT_EQ(F.ActiveControl(), F.edtItens);
        // Filled in the middle of the steps to compare both states in one window: the same edit
        // took "QUALQUER" while the dictionary was empty and must refuse "RG" from here on.
        FillDictionary();
        TypeInto(L, F.edtDicionario, QString());
        L.PressKey(VK_DOWN, TShiftState{ssAlt});
        // The name alone goes into the edit, not the "name - label" text of the list's row.
        EXPECT_EQ(S(F.edtDicionario->Text()), "NOME");
        F.edtDicionario->SetText(QStringLiteral("RG"));
        L.PressKey(VK_TAB);
        EXPECT_EQ(F.ActiveControl(), F.edtDicionario);
        // Accepted without regard to case, and stored as typed: the set ends up with "cpf" and not
        // "CPF".
        F.edtDicionario->SetText(QStringLiteral("cpf"));
        L.Click(QStringLiteral("cmdOk"));
    });
    Script.ExpectModal(QStringLiteral("Consultas")).Do([](TModalWindow& W) {
        auto& List = dynamic_cast<TnListBoxForm&>(W);
        EXPECT_EQ(List.nListBox()->Items()->Count(), 2);
        // Sorted by name, as NOME was registered first. Index 1, picked below, is therefore NOME.
        EXPECT_EQ(S(List.nListBox()->Items()->Strings(0)), "CPF - Rótulo CPF");
        List.nListBox()->SetItemIndex(1);
        TLiveWindow(W).Click(QStringLiteral("ButtonOK"));
    });
    ExpectError(Script, QStringLiteral("Dicionário [RG] não encontrado."));
    EXPECT_TRUE(Def.CompileParamsConfig(false));
    EXPECT_EQ(S(Def.Params()->Param(QStringLiteral("pUser1"))->Dicionario()), "cpf");
}

// ---- Writing back -------------------------------------------------------------------------------

TEST_F(ParamConfig, SaveToParamUpdatesLiveAliasesReusesFreeSlotsAndSkipsEmptyAliases) {
    // A set of its own, apart from the definition's, so that its entries are exactly the two added
    // here.
    TnpqPowerParam Set;
    const auto Add = [&Set](const char* Alias, TnpqParamType Kind, SmallInt Position) {
        TnpqParamDef D;
        D.Alias = QString::fromLatin1(Alias);
        D.ParType = Kind;
        TnpqParamItem* P = Set.Params(Set.AddParam(D));
        P->SetPosition(Position);
        return P;
    };
    TnpqParamItem* A = Add("A", npqptFilter, 5);
    TnpqParamItem* Z = Add("Z", npqptUser, 6);
    // Z is a free slot: still an entry of the set, but available for a new parameter. It has no
    // row in the form.
    Z->IsDeleted = true;
    // The form has no editor for this flag among those tested here; it has to survive the writing
    // back.
    A->SetNaoGravarValorIni(true);

    TnpqFormCfgParam F(&Def);
    F.LoadFromParam(&Set);
    ASSERT_EQ(S(Captions(F).join(u',')), "A");
    TnpqParamItem* CopyA = TnpqFormCfgParam::ParamOf(F.lvParams->Items()->Item(0));
    CopyA->SetCaption(QStringLiteral("Legenda A"));
    // Changed on the copy in letter case alone. The write back must still recognise "a" as the
    // set's A and not treat it as a new parameter.
    CopyA->SetAlias(QStringLiteral("a"));
    F.cmdAdd->Click();
    // This row is left with an empty alias when the next one is added, which makes it the one to
    // skip.
    F.edtAlias->SetText(QString());
    F.cmdAdd->Click();
    F.edtAlias->SetText(QStringLiteral("B"));
    F.edtCaption->SetText(QStringLiteral("Legenda B"));
    // Called directly, because the form is not shown and no change of focus follows to store the
    // last row's editors.
    F.SaveParam();
    ASSERT_EQ(F.lvParams->Items()->Count(), 3);

    F.SaveToParam(&Set);
    // A (found ignoring case) took the copy; B went into Z's free slot; the row without alias
    // wrote nothing.
    ASSERT_EQ(Set.Count(), 2);
    // Pointers are compared, since the entries have to be the same objects updated in place, and
    // not new ones with equal content.
    EXPECT_EQ(Set.Params(0), A);
    EXPECT_EQ(S(A->Caption()), "Legenda A");
    EXPECT_TRUE(A->NaoGravarValorIni());
    EXPECT_EQ(A->Position(), 0);
    EXPECT_EQ(Set.Params(1), Z);
    EXPECT_FALSE(Z->IsDeleted);
    EXPECT_EQ(S(Z->Alias()), "B");
    EXPECT_EQ(S(Z->Caption()), "Legenda B");
    // The position is the row's index, counting the skipped row: A is 0, the row without alias
    // would be 1, and B is 2.
    EXPECT_EQ(Z->Position(), 2);
    EXPECT_TRUE(Set.ShowError);
}

TEST_F(ParamConfig, ConfigurationWritesBackOnlyOnOkAndTheFormIsFreedEveryTime) {
    // The number of forms before the first window. It is compared after each of the three endings,
    // so a form that is not freed shows up at once.
    const Integer Forms = rtl::Screen().FormCount();
    Def.CompileParamsMake(false);
    const QString Caption = Q->Filter()->Params()->Param(QStringLiteral("pCliente"))->Caption();
    // Cancel: False, the filter's parameter untouched.
    EXPECT_FALSE(Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pCliente"));
        TypeInto(L, F.edtCaption, QStringLiteral("Nunca"));
        L.Click(QStringLiteral("cmdCancel"));
    }));
    EXPECT_EQ(rtl::Screen().FormCount(), Forms);
    EXPECT_EQ(Q->Filter()->Params()->Param(QStringLiteral("pCliente"))->Caption(), Caption);
    // The window closed otherwise than by OK: False as well.
    EXPECT_FALSE(Configure([](TnpqFormCfgParam&, TLiveWindow&) {}, mrAbort));
    EXPECT_EQ(rtl::Screen().FormCount(), Forms);

    EXPECT_TRUE(Configure([](TnpqFormCfgParam& F, TLiveWindow& L) {
        ClickRow(F, RowOf(F, "pCliente"));
        TypeInto(L, F.edtCaption, QString());
        F.edtCaption->SetText(QStringLiteral("Cliente"));
        ClickRow(F, RowOf(F, "oStep_1"));
        // The value of a sort order's parameter is the index of the chosen sequence, so "0" has to
        // arrive as Selected() 0 once the parameters are written back.
        F.edtValue->SetText(QStringLiteral("0"));
        L.Click(QStringLiteral("cmdOk"));
    }));
    EXPECT_EQ(rtl::Screen().FormCount(), Forms);
    // CompileParamsSave gave the filter and the sort order their entries back.
    EXPECT_EQ(S(Q->Filter()->Params()->Param(QStringLiteral("pCliente"))->Caption()), "Cliente");
    EXPECT_EQ(Q->OrderBy()->Selected(), 0);

    // Without the editor's hook the model says so.
    npqEditor::Hooks().ConfigParams = nullptr;
    // With the window's hook gone the call raises an error instead of quietly returning false,
    // which would look like a cancel. TearDown puts the hook back.
    EXPECT_THROW(Def.CompileParamsConfig(false), EnpqError);
}

}  // namespace
