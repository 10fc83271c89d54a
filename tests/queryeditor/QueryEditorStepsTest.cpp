// The query builder's step tabs, select type and model tools over a two-step definition on a
// TnpqDBXDataModel on embedded Firebird (CLIENTES and PEDIDOS joined on CODCLI): the grid written
// back before a step change, the configuration forms reached through the definition, and the
// data-model editor whose removals are soft-deleted in every step before the SQL runs on the server.
// Also models in memory for the table bindings and a model that refuses the edited copy.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

// The component that shows the builder's window, offering its save method.
class TEditorHost : public TComponent, public InpqSaveMethodOwner {
    TARNEX_CLASS(TEditorHost, TComponent)
public:
    explicit TEditorHost(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // The panel's owner is asked for this when the data-model editor opens. Method is public so
    // that a test can switch it between two openings.
    TnpqSaveMethod EditorSaveMethod() const override { return Method; }
    TnpqSaveMethod Method = npqSaveFile;
};

TARNEX_IMPLEMENT_CLASS(TEditorHost) {}

// A model that refuses to take another model's tables while Refuse is set.
class TRefusingModel : public TnpqModel {
    TARNEX_CLASS(TRefusingModel, TnpqModel)
public:
    explicit TRefusingModel(TComponent* AOwner = nullptr) : TnpqModel(AOwner) {}
    void Assign(TPersistent* Source) override {
        // Throws before the base class copies anything, so a refused model keeps the tables it
        // had.
        if (Refuse) {
            throw EnpqError(QStringLiteral("Erro: Nome de tabela não pode ser em branco."));
        }
        TnpqModel::Assign(Source);
    }
    bool Refuse = false;
};

TARNEX_IMPLEMENT_CLASS(TRefusingModel) {}

namespace {

using qetest::Describe;
using qetest::FieldAlias;
using qetest::Windows;

// Runs during static initialisation, so the class can be found by name before the first test. The
// comma operator gives the variable its value whatever the call returns.
[[maybe_unused]] const bool Registered = (RegisterClasses({TRefusingModel::StaticClass()}), true);

// Scripts the data-model window: Edit runs on it (its canvas's model is the working copy), then
// it closes; a changed canvas is not saved to a file (file mode) and, in form mode, the changes
// are kept.
void ScriptDataModel(TScriptedInteraction& Script, std::function<void(TfrmnpqDataModel&)> Edit,
                     bool Changed = true, bool FormMode = false) {
    // The expectations are queued in the order they must occur: the window first, then its
    // questions. Edit and Changed are captured by value because the lambda runs after this
    // function has returned.
    Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([Edit, Changed](TModalWindow& W) {
        auto* Form = dynamic_cast<TfrmnpqDataModel*>(&W);
        ASSERT_NE(Form, nullptr);
        if (Edit) Edit(*Form);
        // Set after Edit, so the flag has the value the test asked for whatever the edit did to
        // the canvas.
        Form->npqJoinsEditor->IsChanged = Changed;
        TLiveWindow(W).Close(mrOk);
    });
    // The question about saving comes only for a changed canvas, with wording that depends on the
    // save method. button1 declines, so nothing is written to a file or form.
    if (Changed) {
        testutil::ExpectMessage(Script, FormMode ? QStringLiteral("Salvar mudanças?")
                                                 : QStringLiteral("Salvar mudanças para:Sem Título"),
                                QStringLiteral("button1"));
    }
    // In form mode the question about the current model comes even when the canvas is unchanged,
    // so it does not depend on Changed. button0 accepts.
    if (FormMode) {
        testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"),
                                QStringLiteral("button0"));
    }
}

// The working copy's table of that alias.
TnpqTable* CopyTable(TfrmnpqDataModel& Form, const QString& Alias) {
    // The canvas's model is the working copy, not the fixture's Model. The table belongs to that
    // copy, so the pointer must not be used after the dialog has closed.
    TnpqModel* Copy = Form.npqJoinsEditor->DataModel();
    return Copy->Tables(Copy->GetTableAliasIndex(Alias));
}

class QueryEditorSteps : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        TnpqPowerQuery::InstallSelectBuilder();
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("qes"));
        // The connection type is global state. It has to match the test database before any SQL is
        // built, and TearDown resets it for the tests that follow.
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODCLI integer, NOME %1, FONE %2)").arg(Banco->Texto(30), Banco->Texto(15)),
            QStringLiteral("create table PEDIDOS (NUMERO integer, CODCLI integer, VALOR integer)"),
            QStringLiteral("insert into CLIENTES values (1, 'Ana', '1111')"),
            QStringLiteral("insert into CLIENTES values (2, 'Bia', '2222')"),
            QStringLiteral("insert into PEDIDOS values (10, 1, 100)"),
            QStringLiteral("insert into PEDIDOS values (11, 2, 200)"),
        });
        // Host owns the window, and the window owns the panel. That chain of owners is how the
        // panel finds the save method, so a window without such an owner behaves differently.
        Window = new TForm(&Host);
        Window->SetBounds(0, 0, 1200, 800);
        TnSQLConnection* Base = qetest::OpenBase(*Window, *Banco);
        Editor = new TnpqQueryEditor(Window);
        Editor->SetParent(Window);
        Editor->SetAlign(alClient);
        Window->Show();
        TnpqTable* C = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        TnpqTable* P = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDOS")));
        // A failed assertion here returns from SetUp before the null pointer is used.
        ASSERT_NE(C, nullptr);
        ASSERT_NE(P, nullptr);
        // The model chooses the aliases, so they are read back and kept. The tests go through
        // these members and never spell an alias out.
        Cli = C->TableAlias();
        Ped = P->TableAlias();
        for (const char* F : {"CODCLI", "NOME", "FONE"}) Field[F] = FieldAlias(C, QString::fromLatin1(F));
        for (const char* F : {"NUMERO", "VALOR"}) Field[F] = FieldAlias(P, QString::fromLatin1(F));
        // CODCLI exists in both tables. The map has room for one entry of that name, which is the
        // CLIENTES field, so the PEDIDOS one has its own member.
        PedCodCli = FieldAlias(P, QStringLiteral("CODCLI"));
        Model.ModelName = QStringLiteral("Vendas");
        Def.SetDataModel(&Model);
        auto* DataSet = new TnSQLDataSet(Window);
        DataSet->SetName(QStringLiteral("Principal"));
        DataSet->SetSQLConnection(Base);
        Def.SetDataQuery(DataSet);
        Def.SetDisplayParams(false);
        // Step 0 reads NOME, FONE and VALOR, and step 1 reads CODCLI and NUMERO. Both use both
        // tables, so removing one table leaves columns in each step.
        Step(Def.Queries(0), {"NOME", "FONE"}, {"VALOR"});
        Def.Queries(0)->SetQueryName(QStringLiteral("Clientes"));
        Step(Def.Queries(Def.AddQuery(QStringLiteral("Pedidos"))), {"CODCLI"}, {"NUMERO"});
        Integer Index = -1;
        // VALOR must be at least 100 in step 0. It comes after Step because Alias can find the
        // column only once it exists. When PEDIDOS is removed this condition has to go too.
        Def.Queries(0)->Filter()->AddValue(2, QString(), Alias(0, "VALOR"), Index)->AddFilter(1, npqFilterGE, "100|", false, true);
        Editor->SetPowerQuery(&Def);
    }
    void TearDown() override {
        // The hook table is global, so whatever a test filled or emptied is put back first.
        npqEditor::Hooks() = Hooks;
        // The window, panel, data set and connection go before the database is released, so
        // nothing is still connected to it.
        Host.DestroyComponents();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        testutil::TScriptedFixture::TearDown();
    }
    // CLIENTES and PEDIDOS joined CODCLI = CODCLI, with columns of each.
    void Step(TnpqQuery* Q, std::initializer_list<const char*> OfCli, std::initializer_list<const char*> OfPed) {
        // Both tables go in before the join that names them. They keep their model aliases, so one
        // string serves for the model and for each step.
        Q->AddTable(Cli, Cli);
        Q->AddTable(Ped, Ped);
        const Integer J = Q->AddJoin(Cli, npqJoinInner, Ped, 0, QString());
        Q->Joins(J)->AddField(Field["CODCLI"], npqJoinEqual, PedCodCli);
        // The empty alias leaves the choice of a column alias to the query, which is why the tests
        // ask Alias() for it.
        for (const char* F : OfCli) Q->AddValue(Cli, Field[F], QString());
        for (const char* F : OfPed) Q->AddValue(Ped, Field[F], QString());
    }
    // The alias of the step's live column reading that field, else empty.
    QString Alias(Integer Step, const char* F) {
        // Matches on the expression alone and skips deleted values. A removed column therefore
        // gives an empty string, and an alias needed after a removal must be read before it. at()
        // throws for a field that SetUp did not register.
        const TnpqQuery* Q = Def.Queries(Step);
        for (Integer I = 0; I < Q->ValueCount(); ++I) {
            const TnpqQueryValue* V = Q->Values(I);
            if (!V->IsDeleted && V->Expression() == Field.at(F)) return V->ValueAlias();
        }
        return QString();
    }
    // The grid's Alias cells, "|" between.
    QString GridAliases() const {
        QStringList Names;
        // Starts at 1 because column 0 holds the captions. Unused columns have an empty alias and
        // are skipped, so the result lists the live columns from left to right.
        for (Integer C = 1; C < Editor->grdValues->ColCount(); ++C) {
            if (!Editor->grdValues->Cells(C, npqGridRow::Alias).isEmpty()) Names << Editor->grdValues->Cells(C, npqGridRow::Alias);
        }
        return Names.join(u'|');
    }
    // Runs the definition on the server; the result columns of each step.
    QStringList Run() {
        // The run answers through a plain headless interaction for this scope instead of the
        // test's script. Logged lines are collected so that a failure can show what was reported.
        THeadlessInteraction Quiet;
        const rtl::TInteractionGuard Unscripted(Quiet);
        QStringList Shown;
        const rtl::TInteractionLog Log = rtl::SetInteractionLog([&](const QString& Line) { Shown << Line; });
        const bool Ok = Def.Execute(QString());
        // The earlier log comes back before the check, since the temporary one refers to the local
        // list.
        rtl::SetInteractionLog(Log);
        EXPECT_TRUE(Ok) << S(Shown.join(u'\n'));
        QStringList Steps;
        for (Integer Q = 0; Ok && Q < Def.QueryCount(); ++Q) {
            TDataSet* D = Def.Queries(Q)->DataQuery();
            EXPECT_TRUE(D != nullptr && D->Active()) << Q;
            // The expectation above records a failure but does not stop, so this skips the step
            // before the pointer is used.
            if (D == nullptr || !D->Active()) continue;
            QStringList Names;
            for (int F = 0; F < D->Fields()->Count(); ++F) Names << D->Fields()->Fields(F)->FieldName().toUpper();
            Steps << Names.join(u',');
            // The column names have been copied by now, and closing leaves the data set ready for
            // another run.
            D->Close();
        }
        return Steps;
    }

    // The hook table as it was; the tests fill or empty the configuration forms' entries.
    const npqEditor::THooks Hooks = npqEditor::Hooks();
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    // Declared before Model and Def, so it would be destroyed after them. TearDown therefore
    // destroys its components by hand while both still exist.
    TEditorHost Host;
    TForm* Window = nullptr;
    TnpqQueryEditor* Editor = nullptr;
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;
    QString Cli, Ped, PedCodCli;
    std::map<std::string, QString> Field;
};

TEST_F(QueryEditorSteps, ASwitchWritesTheGridBackFirstAndKeepsIsChanged) {
    Editor->SetValueEditorStatus(npqDialogShow);
    ASSERT_NE(Editor->ValueEditor(), nullptr);
    // The flag is tested both ways because writing the grid back and loading the next step could
    // each set or clear it. The caption differs in each pass, so the text of the first pass can't
    // satisfy the second.
    for (const bool Changed : {false, true}) {
        const QString Caption = QStringLiteral("Nome %1").arg(Changed);
        Editor->grdValues->SetCells(1, npqGridRow::Caption, Caption);
        Editor->SetIsChanged(Changed);
        // The current cell is in column 2, which is FONE in step 0 and NUMERO in step 1. The value
        // editor must stay on column 2 but show the other value.
        Editor->grdValues->SetCol(2);
        Editor->grdValues->SetRow(0);
        Editor->tabSteps->SetTabIndex(1);
        EXPECT_EQ(Def.QueryIndex(), 1);
        EXPECT_EQ(Editor->tabSteps->TabIndex(), 1);
        EXPECT_EQ(S(GridAliases()), S(Alias(1, "CODCLI") + u'|' + Alias(1, "NUMERO")));
        // The new caption was typed into the grid only, so finding it in step 0 proves that the
        // grid was saved before step 1 replaced it.
        EXPECT_EQ(S(Def.Queries(0)->Values(0)->GetCaption()), S(Caption));
        EXPECT_EQ(Editor->IsChanged(), Changed);
        // The value editor follows the current cell into the new step.
        EXPECT_EQ(Editor->ValueEditor()->fGrid, 2);
        EXPECT_EQ(Editor->ValueEditor()->fValue, Def.Queries(1)->GetValueAliasIndex(Alias(1, "NUMERO")));

        Editor->tabSteps->SetTabIndex(0);
        EXPECT_EQ(Def.QueryIndex(), 0);
        EXPECT_EQ(S(Editor->grdValues->Cells(1, npqGridRow::Caption)), S(Caption));
        EXPECT_EQ(Editor->IsChanged(), Changed);
    }
    Editor->SetValueEditorStatus(npqDialogClose);
    rtl::Application().ProcessMessages();
}

TEST_F(QueryEditorSteps, AGridTheStepRefusesKeepsTheTabAndItsEdits) {
    const QString Nome = Alias(0, "NOME");
    Editor->grdValues->SetCells(1, npqGridRow::Caption, QStringLiteral("editada"));
    // Column 2 now has the alias of column 1, and the step refuses duplicate aliases. The caption
    // typed in column 1 shows whether the user's other edits survive the refusal.
    Editor->grdValues->SetCells(2, npqGridRow::Alias, Nome);
    const QString Duplicate = QStringLiteral("Erro: O Cabeçalho [%1]  é duplicado").arg(Nome);
    testutil::ExpectMessage(Script, Duplicate, QStringLiteral("button0"));
    Editor->tabSteps->SetTabIndex(1);
    // The failed save cancels the switch: tab and definition both stay on step 0 and nothing is
    // reloaded over the edited cells.
    EXPECT_EQ(Editor->tabSteps->TabIndex(), 0);
    EXPECT_EQ(Def.QueryIndex(), 0);
    EXPECT_EQ(S(Editor->grdValues->Cells(2, npqGridRow::Alias)), S(Nome));
    EXPECT_EQ(S(Editor->grdValues->Cells(1, npqGridRow::Caption)), "editada");

    // The data-model editor stops there too: no window, the grid as it was.
    testutil::ExpectMessage(Script, Duplicate, QStringLiteral("button0"));
    // No modal window is scripted here, so one that opened would not find an expectation.
    Editor->EditorDataModel();
    EXPECT_EQ(S(Editor->grdValues->Cells(2, npqGridRow::Alias)), S(Nome));
    EXPECT_EQ(S(Editor->grdValues->Cells(1, npqGridRow::Caption)), "editada");
}

TEST_F(QueryEditorSteps, SelectTypeIsTheCurrentQuerys) {
    Editor->SetSelectType(npqsSelectDistinct);
    EXPECT_EQ(Def.Queries(0)->SelectType(), npqsSelectDistinct);
    // Step 0 was made distinct just before. Reading npqsSelect now shows that the panel asks the
    // new step and does not keep the old value.
    Editor->tabSteps->SetTabIndex(1);
    EXPECT_EQ(Editor->SelectType(), npqsSelect);
    Def.Queries(1)->SetSelectType(npqsSubQuery);
    EXPECT_EQ(Editor->SelectType(), npqsSubQuery);
    Editor->SetSelectType(npqsSubQueryDistinct);
    EXPECT_EQ(Def.Queries(1)->SelectType(), npqsSubQueryDistinct);
    // The write went to step 1 alone; step 0 keeps its own type.
    EXPECT_EQ(Def.Queries(0)->SelectType(), npqsSelectDistinct);
}

// The two configuration tools and the hook entry behind each; a stand-in form answers Answer and
// records what it was given.
struct TConfigTool {
    const char* Name;
    std::function<bool(TnpqQueryEditor*)> Call;
    const char* Error;
    std::function<void(std::function<bool(TnpqPowerQuery&)>)> Fill;
};

const TConfigTool ConfigTools[] = {
    {"params", [](TnpqQueryEditor* E) { return E->CompileParamsConfig(); },
     "Erro: A configuração de parâmetros precisa do editor de consultas",
     [](std::function<bool(TnpqPowerQuery&)> Form) {
         npqEditor::Hooks().ConfigParams = Form ? [Form](TnpqPowerQuery& D, TnpqPowerParam&) { return Form(D); }
                                                : std::function<bool(TnpqPowerQuery&, TnpqPowerParam&)>();
     }},
    {"order", [](TnpqQueryEditor* E) { return E->OrderByConfig(); },
     "Erro: A configuração de ordenação precisa do editor de consultas",
     [](std::function<bool(TnpqPowerQuery&)> Form) { npqEditor::Hooks().OrderByConfig = Form; }},
};

TEST_F(QueryEditorSteps, ConfigurationToolsSaveTheGridThenAConfirmedFormMarksTheChange) {
    for (const TConfigTool& T : ConfigTools) {
        for (const bool Answer : {true, false}) {
            for (const bool Changed : {false, true}) {
                const QString Caption = QStringLiteral("%1 %2 %3").arg(T.Name).arg(Answer).arg(Changed);
                Editor->grdValues->SetCells(1, npqGridRow::Caption, Caption);
                Editor->SetIsChanged(Changed);
                std::vector<TnpqPowerQuery*> Calls;
                T.Fill([&](TnpqPowerQuery& D) {
                    Calls.push_back(&D);
                    // Checked while the form is open, so the caption must already have been saved
                    // from the grid at that moment.
                    EXPECT_EQ(S(D.Queries(0)->Values(0)->GetCaption()), S(Caption)) << T.Name;
                    return Answer;
                });
                EXPECT_EQ(T.Call(Editor), Answer) << T.Name;
                EXPECT_EQ(Calls, std::vector<TnpqPowerQuery*>{&Def}) << T.Name;
                // A confirmed form raises the flag and a cancelled one leaves it. With Changed
                // false and Answer false it stays false; the other three combinations end true.
                EXPECT_EQ(Editor->IsChanged(), Changed || Answer) << T.Name << Answer << Changed;
            }
        }
    }
}

TEST_F(QueryEditorSteps, ConfigurationToolsWithoutTheirFormsRaiseAfterSavingTheGrid) {
    for (const TConfigTool& T : ConfigTools) {
        // A null function empties the hook entry, which is the state of a program without that
        // form.
        T.Fill(nullptr);
        for (const bool Changed : {false, true}) {
            const QString Caption = QStringLiteral("%1 %2").arg(T.Name).arg(Changed);
            Editor->grdValues->SetCells(1, npqGridRow::Caption, Caption);
            Editor->SetIsChanged(Changed);
            // The error comes after the save: the caption has reached the step, while the flag and
            // the grid cell are as they were.
            EXPECT_EQ(ErrorOf([&] { T.Call(Editor); }), T.Error);
            EXPECT_EQ(Editor->IsChanged(), Changed) << T.Name;
            EXPECT_EQ(S(Def.Queries(0)->Values(0)->GetCaption()), S(Caption));
            EXPECT_EQ(S(Editor->grdValues->Cells(1, npqGridRow::Caption)), S(Caption));
        }
        // From a menu the error reaches the user as a message.
        Script.ExpectMessage(QString::fromUtf8(T.Error));
        // GuardEvent catches the error, shows its text as a message and returns false, so nothing
        // reaches the test.
        EXPECT_FALSE(rtl::GuardEvent(Editor, [&] { T.Call(Editor); }));
    }
    // A grid the step refuses does not keep the form from opening.
    Editor->grdValues->SetCells(2, npqGridRow::Alias, Alias(0, "NOME"));
    testutil::ExpectMessage(Script, QStringLiteral("Erro: O Cabeçalho [%1]  é duplicado").arg(Alias(0, "NOME")),
                            QStringLiteral("button0"));
    EXPECT_EQ(ErrorOf([&] { Editor->CompileParamsConfig(); }), ConfigTools[0].Error);
}

TEST_F(QueryEditorSteps, TheDataModelEditorWorksOnACopyWithTheHostsSaveMethod) {
    const TNotifyEvent Open = [](TObject*) {};
    const TnpqSaveDialogEvent Save = [](TObject*, bool) {};
    Model.OnOpenDialog = Open;
    Model.OnSaveDialog = Save;
    // The count is compared after each round, so a working copy or dialog still owned by the panel
    // would show as a difference.
    const int Owned = Editor->ComponentCount();
    // npqSaveForm comes first because the host starts with npqSaveFile; the first round can't pass
    // on the initial value.
    for (const TnpqSaveMethod Method : {npqSaveForm, npqSaveFile}) {
        Host.Method = Method;
        ScriptDataModel(
            Script,
            [&](TfrmnpqDataModel& Form) {
                EXPECT_EQ(Form.fSaveMethod, Method);
                TnpqModel* Copy = Form.npqJoinsEditor->DataModel();
                EXPECT_NE(Copy, &Model);
                // The copy has the model's own class, not the base class, so it can do what that
                // class does.
                EXPECT_NE(dynamic_cast<TnpqDBXDataModel*>(Copy), nullptr);
                EXPECT_EQ(S(Copy->ModelName), "Vendas");
                EXPECT_TRUE(Copy->OnOpenDialog == Open);
                EXPECT_TRUE(Copy->OnSaveDialog == Save);
                EXPECT_EQ(S(Describe(*Copy)), S(Describe(Model)));
            },
            false, Method == npqSaveForm);
        Editor->EditorDataModel();
        // The working copy and the dialog are gone.
        EXPECT_EQ(Editor->ComponentCount(), Owned);
    }

    // A window whose owner offers nothing: the dialog's own method.
    TForm Plain(nullptr);
    // The plain form does not offer a save method, so the dialog must be left with its own. The
    // definition is shared with the fixture's panel.
    auto* Other = new TnpqQueryEditor(&Plain);
    Other->SetPowerQuery(&Def);
    ScriptDataModel(Script, [](TfrmnpqDataModel& Form) { EXPECT_EQ(Form.fSaveMethod, npqSaveFile); }, false);
    Other->EditorDataModel();
}

TEST_F(QueryEditorSteps, ARemovedTableLeavesEveryStepAndTheSqlRuns) {
    // The second step's join names the tables in other cases.
    Def.Queries(1)->Joins(0)->IsDeleted = true;
    const Integer J = Def.Queries(1)->AddJoin(Cli.toUpper(), npqJoinInner, Ped.toLower(), 0, QString());
    Def.Queries(1)->Joins(J)->AddField(Field["CODCLI"], npqJoinEqual, PedCodCli);
    // If the join had corrected the case of its alias, the test would prove nothing, so this is
    // checked first.
    ASSERT_EQ(S(Def.Queries(1)->Joins(J)->RightTableAlias()), S(Ped.toLower()));
    Editor->LoadQuery();
    // Alias() skips deleted values, so the names are read while the columns are live.
    const QString Nome = Alias(0, "NOME"), Fone = Alias(0, "FONE"), CodCli = Alias(1, "CODCLI");

    ScriptDataModel(Script, [this](TfrmnpqDataModel& Form) {
        EXPECT_TRUE(Form.npqJoinsEditor->DataModel()->RemoveTable(Ped));
    });
    Editor->EditorDataModel();
    EXPECT_TRUE(Editor->IsChanged());
    for (Integer Q = 0; Q < 2; ++Q) {
        TnpqQuery* Query = Def.Queries(Q);
        for (Integer T = 0; T < Query->TableCount(); ++T) {
            // Table deletion must match in both directions: PEDIDOS is marked and CLIENTES is not.
            // The values get the same two-way check below.
            EXPECT_EQ(Query->Tables(T)->IsDeleted, Query->Tables(T)->TableAlias() == Ped) << Q << " " << T;
        }
        for (Integer I = 0; I < Query->JoinCount(); ++I) EXPECT_TRUE(Query->Joins(I)->IsDeleted) << Q << " " << I;
        for (Integer V = 0; V < Query->ValueCount(); ++V) {
            EXPECT_EQ(Query->Values(V)->IsDeleted, Query->Values(V)->TableAlias() == Ped) << Q << " " << V;
        }
        // Error reporting is off during the removals, so this checks that it is on again in each
        // step, and below in the model.
        EXPECT_TRUE(Query->ShowError);
    }
    EXPECT_TRUE(Model.ShowError);
    EXPECT_TRUE(Def.Queries(0)->Filter()->Values(0)->IsDeleted);  // the conditions on VALOR
    EXPECT_EQ(Model.GetTableAliasIndex(Cli), 0);
    EXPECT_EQ(S(Describe(Model)).find(S(Ped)), std::string::npos);
    // Grid and canvas show what is left of the current step.
    EXPECT_EQ(S(GridAliases()), S(Nome + u'|' + Fone));
    EXPECT_EQ(S(Windows(Editor->npqJoins)), S(Cli));

    const QStringList Columns = Run();
    // Each step keeps its CLIENTES columns: two in the first and one in the second. A leftover
    // join or condition on PEDIDOS would name a table that is no longer in the SQL.
    EXPECT_EQ(Columns, (QStringList{(Nome + u',' + Fone).toUpper(), CodCli.toUpper()}));
}

TEST_F(QueryEditorSteps, ARemovedFieldTakesTheValuesOfThatExpression) {
    const QString Nome = Alias(0, "NOME"), Valor = Alias(0, "VALOR");
    ScriptDataModel(Script, [this](TfrmnpqDataModel& Form) {
        TnpqTable* Clientes = CopyTable(Form, Cli);
        // The field is only marked deleted, so the copy still contains it. The editor has to treat
        // the mark as a removal.
        Clientes->Fields(Clientes->GetFieldAliasIndex(Field["FONE"]))->IsDeleted = true;
    });
    Editor->EditorDataModel();
    EXPECT_TRUE(Editor->IsChanged());
    EXPECT_TRUE(Alias(0, "FONE").isEmpty());
    EXPECT_EQ(S(Alias(0, "NOME")), S(Nome));
    EXPECT_EQ(S(GridAliases()), S(Nome + u'|' + Valor));
    const QStringList Columns = Run();
    // value(0) gives an empty string when the run returned nothing, so a failed run shows as a
    // mismatch and not as an index error.
    EXPECT_EQ(Columns.value(0), (Nome + u',' + Valor).toUpper());
}

TEST_F(QueryEditorSteps, ConfirmingWithoutRemovalsKeepsIsChangedAndTheModelTakesTheCopy) {
    for (const bool Changed : {false, true}) {
        Editor->SetIsChanged(Changed);
        QString Edited;
        ScriptDataModel(Script, [&](TfrmnpqDataModel& Form) {
            // Moving a table changes the model but removes nothing. The canvas counts as changed,
            // yet the panel's flag must keep its value, because the steps are untouched. The two
            // positions differ so that the second pass can't pass on the first one's result.
            CopyTable(Form, Cli)->SetLeft(Changed ? 333 : 222);
            // Described while the dialog is open, since the working copy is gone when
            // EditorDataModel returns.
            Edited = Describe(*Form.npqJoinsEditor->DataModel());
        });
        Editor->EditorDataModel();
        EXPECT_EQ(Editor->IsChanged(), Changed);
        EXPECT_EQ(Model.Tables(Model.GetTableAliasIndex(Cli))->Left(), Changed ? 333 : 222);
        EXPECT_EQ(S(Describe(Model)), S(Edited));
        EXPECT_EQ(S(GridAliases()), S(Alias(0, "NOME") + u'|' + Alias(0, "FONE") + u'|' + Alias(0, "VALOR")));
    }
}

TEST_F(QueryEditorSteps, CursorModeDropsTheModelFiltersVanishedColumns) {
    Def.SetUseTable(nrwCursor);
    TnpqPowerFilter* Filter = Model.Filter();
    Integer Index = -1;
    TnpqFilterValue* Fone = Filter->AddValue(0, Cli, Field["FONE"], Index);
    TnpqFilterValue* Nome = Filter->AddValue(1, Cli, Field["NOME"], Index);
    TnpqFilterValue* Valor = Filter->AddValue(2, Ped, Field["VALOR"], Index);
    // This value names the FONE column but computes UPPER(NOME). It must survive the removal of
    // FONE, whereas the plain FONE value at position 0 must not.
    TnpqFilterValue* Expr = Filter->AddValue(3, Cli, Field["FONE"], Index, QStringLiteral("UPPER(NOME)"));
    ASSERT_TRUE(Fone && Nome && Valor && Expr);
    ASSERT_TRUE(Expr->IsExpression());
    Editor->LoadQuery();
    ScriptDataModel(Script, [this](TfrmnpqDataModel& Form) {
        TnpqTable* Clientes = CopyTable(Form, Cli);
        // One field is marked and one table is removed, so both kinds of removal are tested
        // against the model's filter in a single pass.
        Clientes->Fields(Clientes->GetFieldAliasIndex(Field["FONE"]))->IsDeleted = true;
        Form.npqJoinsEditor->DataModel()->RemoveTable(Ped);
    });
    Editor->EditorDataModel();
    // The pointers were taken before the dialog. The values are marked in place, so they still
    // show the result after the model took the copy.
    EXPECT_TRUE(Fone->IsDeleted);
    EXPECT_FALSE(Nome->IsDeleted);
    EXPECT_TRUE(Valor->IsDeleted);
    EXPECT_FALSE(Expr->IsDeleted);  // an expression keeps its column
    EXPECT_TRUE(Editor->IsChanged());
    // In cursor mode the grid shows the model filter's values, named by their headers, so the two
    // survivors make up the whole row.
    EXPECT_EQ(S(GridAliases()), S(Nome->Header() + u'|' + Expr->Header()));
    EXPECT_TRUE(Model.ShowError);
}

// Models in memory: three tables A, B and C with fields of their own.
class QueryEditorModelTools : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        Window.SetBounds(0, 0, 900, 600);
        Editor = new TnpqQueryEditor(&Window);
        Editor->SetParent(&Window);
        Model.AutoJoin = false;
        for (const char* Name : {"A", "B", "C"}) {
            const QString T = QString::fromLatin1(Name);
            TnpqTable* Table = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), T, T));
            // The field names carry their table's letter, A1 to C2, so a table bound to the wrong
            // model table shows at once in the name.
            for (int F = 1; F <= 2; ++F) Table->CreateField(T + QString::number(F), T + QString::number(F), ftInteger, 4);
        }
        Def.SetDataModel(&Model);
        TnpqQuery* Q = Def.Queries(0);
        for (const char* Name : {"A", "B", "C"}) Q->AddTable(QString::fromLatin1(Name), QString::fromLatin1(Name));
        // One column from each table, in grid columns 1 to 3. B uses its second field, so the
        // columns don't all read the first one.
        Q->AddValue(QStringLiteral("A"), QStringLiteral("A1"), QString());
        Q->AddValue(QStringLiteral("B"), QStringLiteral("B2"), QString());
        Q->AddValue(QStringLiteral("C"), QStringLiteral("C1"), QString());
        Editor->SetPowerQuery(&Def);
    }

    TForm Window{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    TRefusingModel Model;
    TnpqPowerQuery Def;
};

TEST_F(QueryEditorModelTools, TheQueryTablesBindAgainAfterTheModelTookTheCopy) {
    TnpqQuery* Q = Def.Queries(0);
    // Asking for a field binds the query's table to index 2 in the model. Once A is gone, C is at
    // index 1 and the remembered 2 is past the end, so the tables must be bound again.
    ASSERT_NE(Q->Tables(2)->GetFields(0), nullptr);  // bound by index
    ScriptDataModel(Script, [](TfrmnpqDataModel& Form) { Form.npqJoinsEditor->DataModel()->RemoveTable(QStringLiteral("A")); });
    Editor->EditorDataModel();
    // A missing field gives a text that matches no alias, so a lost binding fails the comparison
    // instead of crashing.
    const auto FieldOf = [Q](Integer T, Integer F) {
        const TnpqField* Field = Q->Tables(T)->GetFields(F);
        return Field != nullptr ? S(Field->FieldAlias()) : std::string("(nenhum)");
    };
    EXPECT_TRUE(Q->Tables(0)->IsDeleted);
    EXPECT_EQ(FieldOf(1, 0), "B1");
    EXPECT_EQ(FieldOf(2, 1), "C2");
    EXPECT_NE(Q->Tables(2)->FieldByAlias(QStringLiteral("C1")), nullptr);
    // The column of A goes with its table; the other two stay although their tables moved in the
    // model.
    EXPECT_TRUE(Q->Values(0)->IsDeleted);
    EXPECT_FALSE(Q->Values(1)->IsDeleted);
    EXPECT_FALSE(Q->Values(2)->IsDeleted);
}

TEST_F(QueryEditorModelTools, AModelErrorReachesTheCallerWithTheFlagsBackAndTheGridReloaded) {
    TnpqQuery* Q = Def.Queries(0);
    ScriptDataModel(Script, [this](TfrmnpqDataModel& Form) {
        Form.npqJoinsEditor->DataModel()->RemoveTable(QStringLiteral("C"));
        // Set while the dialog is open, when the working copy has already been made. The refusal
        // therefore falls on the step where the model takes the edited copy.
        Model.Refuse = true;
    });
    EXPECT_EQ(ErrorOf([this] { Editor->EditorDataModel(); }), "Erro: Nome de tabela não pode ser em branco.");
    Model.Refuse = false;
    EXPECT_TRUE(Q->ShowError);
    EXPECT_TRUE(Model.ShowError);
    EXPECT_EQ(Model.TableCount(), 3);  // the model as it stands
    // The steps are updated before the model is, so C's column is already marked when the error
    // comes. The steps have lost C while the model still has three tables.
    EXPECT_TRUE(Q->Values(2)->IsDeleted);
    EXPECT_EQ(S(Editor->grdValues->Cells(1, npqGridRow::Alias)), S(Q->Values(0)->ValueAlias()));
    EXPECT_EQ(S(Editor->grdValues->Cells(2, npqGridRow::Alias)), S(Q->Values(1)->ValueAlias()));
    // The reload happens despite the error, so the grid and the canvas show the step as it now is,
    // with A and B.
    EXPECT_EQ(S(Editor->grdValues->Cells(3, npqGridRow::Alias)), "");
    EXPECT_EQ(S(Windows(Editor->npqJoins)), "A|B");
    // The step did lose a column, so the change is reported even though the call ended in an
    // error.
    EXPECT_TRUE(Editor->IsChanged());
}

}  // namespace
