// Bulk maintenance of CLIENTE (2,000 rows; PEDIDO holds an order of client 1) on embedded Firebird
// and PostgreSQL: the maintenance instance and its tools, saving in slices of 501 records (and
// a save failing in the second slice, mended and saved again), copying to all, deleting all with
// a refused row, reverting and closing.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTableView>
#include <QStringList>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nUtilForm.h"
#include "forms/nUtilManutDados_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/FDQuery.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nLabel_U.h"

namespace {

using cadastroteste::TTipoBanco;

// gtest prints std::string readably and compares it with a char literal by content. toStdString
// gives UTF-8, so accented literals match too.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The newest progress frame shown on the screen's active form or on the grid form; nullptr when
// none.
TnFraProgresso* Progresso(TComponent* AForm) {
    // The active form is searched first because the frame may belong to whichever form is on
    // screen. When both are the same form it is only searched twice, with the same result.
    for (TComponent* Dono : {static_cast<TComponent*>(nUtilForm::FormAtivoTela()), AForm}) {
        // A null owner starts the index at -1, so its loop never runs. Otherwise the walk goes
        // from the last component back, which makes the newest visible frame win.
        for (int I = Dono == nullptr ? -1 : Dono->ComponentCount() - 1; I >= 0; --I) {
            if (auto* P = dynamic_cast<TnFraProgresso*>(Dono->Components(I)); P != nullptr && P->Visible()) {
                return P;
            }
        }
    }
    // The tests rely on nullptr to prove that the frame is gone once the work ends, so a hidden
    // frame counts as none.
    return nullptr;
}

// The pixels of row ARow (1-based) of the grid's cells drawn in the colour: pure red, or the
// dark green of a changed row.
int PixelsDaCor(const QImage& AImagem, QTableView* AView, int ARow, bool AVermelho) {
    int N = 0;
    for (int Col = 0; Col < AView->model()->columnCount(); ++Col) {
        // visualRect works in viewport coordinates, so AImagem must be a picture of the view's
        // viewport and not of the whole grid. The 1-based ARow becomes model row ARow - 1. A
        // hidden column yields an empty rectangle and adds nothing.
        const QRect R = AView->visualRect(AView->model()->index(ARow - 1, Col));
        for (int Y = R.top(); Y <= R.bottom(); ++Y) {
            for (int X = R.left(); X <= R.right(); ++X) {
                const QColor C = AImagem.pixelColor(X, Y);
                // Each comparison adds 0 or 1. The margins are wide enough for slightly blended
                // text pixels but leave out greys, black and white, where the three channels are
                // close together. For example, (255, 0, 0) counts as red and (0, 128, 0) as green.
                N += AVermelho ? (C.red() > 200 && C.green() < 60 && C.blue() < 60)
                               : (C.green() > 90 && C.red() < 50 && C.blue() < 50);
            }
        }
    }
    return N;
}

// A switch of the switch folder, on for the scope.
class TChaveLigada {
public:
    // Only the file's presence matters, so it is created empty in the folder DirUsu gives.
    // FArquivo keeps the full path, which lets the destructor remove the same file.
    explicit TChaveLigada(const QString& ANome) : FArquivo(nUtilConfig::nConfig().DirUsu() + ANome) {
        QFile F(FArquivo);
        F.open(QIODevice::WriteOnly);
        // The configuration caches what it read, so without this an answer from before the file
        // existed could still be used.
        nUtilConfig::nConfig().LimparCache();
    }
    // Runs on every way out of the scope, including a failed ASSERT, so that the switch does not
    // leak into the next test. The cache is cleared after the removal, for the same reason as in
    // the constructor.
    ~TChaveLigada() {
        QFile::remove(FArquivo);
        nUtilConfig::nConfig().LimparCache();
    }

private:
    QString FArquivo;
};

// Each test gets its own fixture, with the database given by the parameter. Tests call Abrir
// first, which fills Manut and CDS, and queue the expected dialogs in Script before the action
// that opens them, in the order in which they will appear.
class UtilManutDadosTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<TTipoBanco> {
protected:
    static void SetUpTestSuite() {
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        nUtil::DefinirModoTeste(true);
        // The maintenance instance is built from the class name "TdmCadCliente", so the class has
        // to be registered before any call of Abrir. TearDown undoes this.
        nUtilForm::RegistrarClasse(cadastroteste::TdmCadCliente::StaticClass());
        TFDConnection C;
        Banco.Configurar(C);
        // One transaction holds all 1,997 inserts, which avoids a commit per row. Nothing is
        // visible to the module's own connection until the Commit below.
        C.StartTransaction();
        // Clients 1 to 3 come with the test database, so 4 to 2000 bring the table to 2,000 rows.
        // arg replaces every %1, so I = 4 gives the row 4, 'N4', 'C4'. The CPF is thus different
        // for each client, which the unique violation test depends on.
        for (int I = 4; I <= 2000; ++I) {
            C.ExecSQL(Banco.Banco.Texto(QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF, UF, ATIVO) "
                                                       "values (%1, 'N%1', 'C%1', 'MG', 1)")
                                            .arg(I)));
        }
        C.Commit();
    }
    void TearDown() override {
        // The instance goes first, while its module class is still registered and the base fixture
        // is still set up. CDS must not be used after this.
        Manut.reset();
        nUtilForm::DesregistrarClasse(cadastroteste::TdmCadCliente::StaticClass());
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    void Abrir(const QString& Filtro) {
        // If the constructor throws, the assignment does not happen: Manut keeps its former value
        // and CDS is not touched. The test of the failing fetch relies on this.
        Manut = std::make_unique<TnUtilManutDados>(QStringLiteral("TdmCadCliente"), Filtro);
        // Borrowed from the instance, so it is valid only while Manut lives.
        CDS = Manut->ClientDataSetManut();
    }
    // Every row's NOME becomes "M" + its code.
    void MudarNomes(Integer ACodigoCPF = 0) {
        for (CDS->First(); !CDS->Eof(); CDS->Next()) {
            CDS->Edit();
            // The default code 0 matches no client, so a plain call changes names only. With a
            // code, that one row also takes the CPF that SetUp gave client 1500. Each Post leaves
            // one changed record, so a pass over 1,200 rows makes ChangeCount 1,200.
            if (CDS->FieldByName(QStringLiteral("CODIGO"))->AsInteger() == ACodigoCPF) {
                CDS->FieldByName(QStringLiteral("CPF"))->SetAsString(QStringLiteral("C1500"));
            }
            CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("M") + CDS->FieldByName(QStringLiteral("CODIGO"))->AsString());
            CDS->Post();
        }
    }
    // Counts in the database and not in CDS, so edits that are still pending do not show. This is
    // what tells a saved row from one merely changed on the client.
    Integer NoServidor(const QString& Condicao) const {
        return Banco.Contar(QStringLiteral("{s}CLIENTE where ") + Condicao);
    }
    // On PostgreSQL (where a row's xmin is the savepoint's) every update of CLIENTE notes its
    // top-level transaction; Firebird keeps it in the row.
    void AnotarTransacoes() const {
        if (GetParam() != TTipoBanco::PostgreSQL) {
            return;
        }
        // Call this before the save to be measured. The trigger fires only after updates, so the
        // rows SetUp inserted leave no note. The table and the function must exist before the
        // trigger that uses them.
        Banco.Executar(QStringLiteral("create table {s}GRAVACOES (X bigint)"));
        Banco.Executar(QStringLiteral("create function {s}ANOTAR() returns trigger language plpgsql as $$ begin "
                                      "insert into {s}GRAVACOES values (txid_current()); return new; end $$"));
        Banco.Executar(QStringLiteral("create trigger CLIENTE_ANOTAR after update on {s}CLIENTE for each row "
                                      "execute function {s}ANOTAR()"));
    }
    // The committed transactions that wrote the rows of the condition, as the server records them.
    Integer TransacoesQueGravaram(const QString& Condicao) const {
        // The condition is ignored here: every update noted since AnotarTransacoes counts. The
        // notes are written inside the updating transaction, so those of a rolled back one
        // disappear with it. Many rows of one transaction give a single distinct X.
        if (GetParam() == TTipoBanco::PostgreSQL) {
            return Banco.Contar(QStringLiteral("(select distinct X from {s}GRAVACOES) T"));
        }
        // rdb$record_version gives the transaction that wrote the row's current version, so the
        // distinct values are the transactions. The condition must pick only the saved rows, or
        // the transaction of SetUp's inserts would count as well.
        return Banco.Contar(QStringLiteral("(select distinct rdb$record_version as V from {s}CLIENTE where %1) T").arg(Condicao));
    }
    // The general log's lines of the outermost commits since the logs were started.
    static Integer CommitsNoLog() {
        // The pattern is anchored at both ends, so only level 0 matches. A nested
        // "TnDMConexao.Commit 1" is left out.
        return static_cast<Integer>(bancoteste::Geral().filter(QRegularExpression(QStringLiteral("^TnDMConexao\\.Commit 0$"))).size());
    }
    // Call it right before the action to be measured, because CommitsNoLog counts everything
    // logged from here on. The general log is switched on only after CriarLogs has made the logs.
    static void IniciarLogs() {
        nUtilLogar::ReiniciarLogar();
        nUtilLogar::CriarLogs();
        nUtilLogar::LogGeral()->SetEh(true);
    }
    // Ticks the fields named in the copy's choice dialog, then OK.
    void EscolherParaCopia(const QStringList& ANomes) {
        // This only queues the answer, so it must come before the action that opens the dialog.
        Script.ExpectModal().Do([ANomes](TModalWindow& W) {
            auto* Lista = dynamic_cast<TnCheckListBox*>(dynamic_cast<TComponent&>(W).FindComponent(QStringLiteral("CamposDisponiveis")));
            // A failed ASSERT leaves only this lambda, not the test, and leaves the dialog without
            // its click.
            ASSERT_NE(Lista, nullptr);
            for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
                // Each item is set explicitly, so one that was ticked beforehand and is not named
                // gets unticked. The item is compared in upper case, so ANomes must hold
                // upper-case names.
                Lista->SetChecked(I, ANomes.contains(Lista->Items()->Strings(I).toUpper()));
            }
            TLiveWindow(W).Click(QStringLiteral("nBtnOk"));
        });
    }

    // Declared before Manut, so it is destroyed after it. The database therefore outlives the
    // instance that uses it.
    cadastroteste::TBanco Banco{GetParam()};
    std::unique_ptr<TnUtilManutDados> Manut;
    TnClientDataSet* CDS = nullptr;
};

TEST_P(UtilManutDadosTest, TheInstanceHoldsOnlyTheFilteredRowsWithTheFiveToolsAndNoInsert) {
    Abrir(QStringLiteral("CODIGO <= 30"));
    EXPECT_EQ(S(Manut->DMManutDados()->Name()), "TdmCadCliente_Manut");
    ASSERT_NE(Manut->Form(), nullptr);
    EXPECT_EQ(CDS->RecordCount(), 30);
    struct {
        TnAction* Acao;
        const char* Caption;
        const char* Hint;
        const char* Atalho;
    } const Casos[] = {
        {Manut->ActExcluirTodos, "Excluir Todos Registros", "Exclui todos os registros demonstrados", "Ctrl+Alt+D"},
        {Manut->ActCopiarTodos, "Copiar para todos", "Copia o valor do campo atual para todos os registros", "Ctrl+Q"},
        {Manut->ActCancelarRegistro, "Cancelar Alteração Registro",
         "Cancela as alterações efetuadas no registro selecionado", "Ctrl+U"},
        {Manut->ActCancelarTodas, "Cancelar Todas Alterações", "Cancela todas as alterações efetuadas nos registros",
         "Ctrl+Alt+W"},
        {Manut->ActSalvar, "Salvar Alterações", "Grava as alterações efetuadas no banco de dados", "Ctrl+Alt+S"},
    };
    for (const auto& C : Casos) {
        ASSERT_NE(C.Acao, nullptr) << C.Caption;
        EXPECT_EQ(S(C.Acao->Caption()), C.Caption);
        EXPECT_EQ(S(C.Acao->Hint()), C.Hint);
        EXPECT_EQ(C.Acao->ShortCut(), rtl::TextToShortCut(QString::fromUtf8(C.Atalho))) << C.Caption;
    }
    EXPECT_FALSE(Manut->Form()->actDataSetInsert()->Enabled());
    EXPECT_FALSE(Manut->Form()->actManut()->Enabled());
    EXPECT_FALSE(Manut->ActSalvar->Enabled());
    EXPECT_FALSE(Manut->ActCancelarTodas->Enabled());
    EXPECT_FALSE(Manut->ActCancelarRegistro->Enabled());

    // The refusal must happen before a row is added: the exception alone is not enough, so the
    // count is checked as well.
    EXPECT_THROW(CDS->Append(), EAbort);
    EXPECT_EQ(CDS->RecordCount(), 30);

    CDS->First();
    CDS->Edit();
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Outro"));
    CDS->Post();
    // Saving and reverting all depend on the whole change log, whereas reverting one record
    // depends on the current row. This is why only the latter goes off when the cursor moves to an
    // untouched row below.
    EXPECT_TRUE(Manut->ActSalvar->Enabled());
    EXPECT_TRUE(Manut->ActCancelarTodas->Enabled());
    EXPECT_TRUE(Manut->ActCancelarRegistro->Enabled());
    // The style codes seen in these tests are 0 for an untouched row, 1 for a changed one and 2
    // for one being deleted.
    EXPECT_EQ(Manut->EstiloLinha(false), 1);
    CDS->Next();
    EXPECT_FALSE(Manut->ActCancelarRegistro->Enabled());
    EXPECT_EQ(Manut->EstiloLinha(false), 0);
    CDS->First();
    // The only change is undone, so the change log is empty and saving must be disabled again.
    Manut->CancelarRegistroExecute(nullptr);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_FALSE(Manut->ActSalvar->Enabled());
}

TEST_P(UtilManutDadosTest, ASaveOf1200ChangesCommitsInThreeSlicesAndGivesTheProviderHandlerBack) {
    Abrir(QStringLiteral("CODIGO <= 1200"));
    ASSERT_EQ(CDS->RecordCount(), 1200);
    MudarNomes();
    ASSERT_EQ(CDS->ChangeCount(), 1200);
    auto* DM = dynamic_cast<TnDMClientDataSet*>(Manut->DMManutDados());
    int Proprio = 0;
    // Counts its calls and ignores its arguments. It stands for a handler the module already had,
    // which the save must keep calling for each record and leave in place afterwards.
    const auto Original = [&Proprio](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool&) { ++Proprio; };
    DM->nDataSetProvider->BeforeUpdateRecord = Original;
    // button0 answers "Sim" to this question. The answer is queued before SalvarExecute because
    // the dialog opens inside that call.
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente aplicar as alterações?"), QStringLiteral("button0"));
    Manut->SalvarExecute(nullptr);
    // The 1,200 changes split into 501 + 501 + 198, which makes three commits.
    EXPECT_EQ(Manut->CommitsUltimaGravacao(), 3);
    EXPECT_EQ(Proprio, 1200);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 1200);
    EXPECT_FALSE(Manut->ActSalvar->Enabled());
    // The handler is the provider's own again.
    bool Aplicado = false;
    Proprio = 0;
    // The null arguments are harmless because the lambda reads none of them. The count reaches 1
    // only if the provider still reaches this handler after the save.
    DM->nDataSetProvider->BeforeUpdateRecord(nullptr, nullptr, nullptr, ukModify, Aplicado);
    EXPECT_EQ(Proprio, 1);
}

TEST_P(UtilManutDadosTest, AFailedSaveRollsItsSliceBackAndTheNextSaveAppliesEveryRowOnce) {
    Abrir(QStringLiteral("CODIGO <= 1200"));
    // Row 700 (the 700th change) takes the CPF of client 1500, outside the filter: a unique
    // violation in the second slice.
    MudarNomes(700);
    // The module shows the server's error; the save then fails.
    Script.ExpectModal().Do([](TModalWindow& W) {
        EXPECT_TRUE(W.ModalCaption().size() >= 0);
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    // AplicarAlteracoes is called directly and asks no confirmation, so the error dialog is the
    // only one queued.
    EXPECT_ANY_THROW(Manut->AplicarAlteracoes());
    // The first slice stays committed, the second is undone.
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 501);
    // The single match is client 1500 itself; client 700 did not get the value.
    EXPECT_EQ(NoServidor(QStringLiteral("CPF = 'C1500'")), 1);
    EXPECT_GT(CDS->ChangeCount(), 0);
    // A failed slice must not leave its transaction open, or the next save would start inside it.
    EXPECT_EQ(nDMConexao_U::nDMConexao->nSQLConnection->InTransaction(), false);
    // The committed slice has left the change log already: rows 502 to 1,200 stay pending.
    EXPECT_EQ(CDS->ChangeCount(), 699);
    // Rows 501 and 502 lie on either side of the slice border. The committed one keeps its new
    // name but counts as unmodified, so it will not be sent again.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 501, {}));
    EXPECT_EQ(CDS->UpdateStatus(), usUnmodified);
    EXPECT_EQ(S(CDS->FieldByName(QStringLiteral("NOME"))->AsString()), "M501");
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 502, {}));
    EXPECT_EQ(CDS->UpdateStatus(), usModified);

    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 700, {}));
    CDS->Edit();
    // Any CPF no other client has would do; this one also differs from the original 'C700', so the
    // last check can find it.
    CDS->FieldByName(QStringLiteral("CPF"))->SetAsString(QStringLiteral("C700b"));
    CDS->Post();
    // Only the rows not committed before are sent: 502 to 1,200.
    int Enviados = 0;
    dynamic_cast<TnDMClientDataSet*>(Manut->DMManutDados())->nDataSetProvider->BeforeUpdateRecord =
        [&Enviados](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool&) { ++Enviados; };
    EXPECT_NO_THROW(Manut->AplicarAlteracoes());
    // The 699 records are 1,200 less the 501 already committed. A larger number would mean that
    // the first slice was sent twice.
    EXPECT_EQ(Enviados, 699);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 1200);
    EXPECT_EQ(NoServidor(QStringLiteral("CPF = 'C700b'")), 1);
    // Mending and saving again must neither lose nor duplicate a client.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 2000);
}

TEST_P(UtilManutDadosTest, CopyToAllChangesOnlyTheRowsThatDiffer) {
    Abrir(QStringLiteral("CODIGO <= 10"));
    CDS->First();  // client 1: UF "SP"; client 2 too.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Lista = dynamic_cast<TnCheckListBox*>(dynamic_cast<TComponent&>(W).FindComponent(QStringLiteral("CamposDisponiveis")));
        ASSERT_NE(Lista, nullptr);
        EXPECT_EQ(S(W.ModalCaption()), "Informe de quais campos copiar os valores");
        QStringList Itens;
        for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
            Itens << Lista->Items()->Strings(I).toUpper();
        }
        // The key is not offered, since copying it would give all the rows the same code.
        EXPECT_FALSE(Itens.contains(QStringLiteral("CODIGO")));
        ASSERT_TRUE(Itens.contains(QStringLiteral("UF")));
        // Itens was filled in the order of the list, so its index is the list's index.
        Lista->SetChecked(static_cast<Integer>(Itens.indexOf(QStringLiteral("UF"))), true);
        TLiveWindow(W).Click(QStringLiteral("nBtnOk"));
    });
    Manut->CopiarTodosExecute(nullptr);
    // Clients 1 and 2 already have "SP" and are passed over. Clients 3 to 10 had "MG", which gives
    // 8 changes.
    EXPECT_EQ(CDS->ChangeCount(), 8);
    for (CDS->First(); !CDS->Eof(); CDS->Next()) {
        EXPECT_EQ(S(CDS->FieldByName(QStringLiteral("UF"))->AsString()), "SP");
    }
    // Nothing chosen: nothing changes.
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("nBtnOk")); });
    Manut->CopiarTodosExecute(nullptr);
    EXPECT_EQ(CDS->ChangeCount(), 8);

    // Reverting all asks and fetches the filter again; closing then asks nothing.
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente cancelar as alterações?"), QStringLiteral("button0"));
    // The record count is checked as well as the change count, because the rows are fetched anew
    // and must still obey the filter.
    Manut->CancelarTodasExecute(nullptr);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(CDS->RecordCount(), 10);
}

TEST_P(UtilManutDadosTest, CancellingTheCopyWithSimStopsAfterTheCurrentRow) {
    Abrir(QStringLiteral("CODIGO <= 10"));
    CDS->First();
    // The dialogs are queued in the order they open: the field choice first, then the question
    // about cancelling, which appears in the middle of the copy.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Lista = dynamic_cast<TnCheckListBox*>(dynamic_cast<TComponent&>(W).FindComponent(QStringLiteral("CamposDisponiveis")));
        ASSERT_NE(Lista, nullptr);
        for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
            // Only NOME is ticked, a field whose value differs from row to row, so there are more
            // than three rows to change when the copy is stopped.
            Lista->SetChecked(I, Lista->Items()->Strings(I).compare(QLatin1String("NOME"), Qt::CaseInsensitive) == 0);
        }
        TLiveWindow(W).Click(QStringLiteral("nBtnOk"));
    });
    // The user presses the progress frame's cancel button while the third row is saved.
    int Gravados = 0;
    CDS->AfterPost = [this, &Gravados](TDataSet*) {
        // AfterPost runs once the row is in the change log, so the third row is kept and the
        // fourth is never posted. That gives 3 changes, not 2.
        if (++Gravados == 3) {
            Manut->CancelarCopiaClick(nullptr);
        }
    };
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente cancelar a cópia dos valores?"), QStringLiteral("button0"));
    Manut->CopiarTodosExecute(nullptr);
    EXPECT_EQ(CDS->ChangeCount(), 3);
}

TEST_P(UtilManutDadosTest, ClosingWithPendingChangesSavesOnlyOnSim) {
    Abrir(QStringLiteral("CODIGO <= 10"));
    MudarNomes();
    const QString Pergunta = QStringLiteral("Existem alterações pendentes, deseja salvar as mesmas?");
    // "Não" leaves the database unchanged, and closing is not prevented.
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button1"));
    // The query starts as true and must still be true after either answer: neither "Não" nor "Sim"
    // holds the form open.
    bool Pode = true;
    Manut->FormCloseQuery(nullptr, Pode);
    EXPECT_TRUE(Pode);
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 0);
    // "Sim" saves them.
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button0"));
    // The first answer left the changes pending in CDS, so the same instance can be asked again
    // and has the ten rows to save.
    Manut->FormCloseQuery(nullptr, Pode);
    EXPECT_TRUE(Pode);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 10);
    // Nothing pending: no question.
    Manut->FormCloseQuery(nullptr, Pode);
    EXPECT_TRUE(Pode);
}

TEST_P(UtilManutDadosTest, DeleteAllNeedsBothAnswersAndPassesOverAClientWithOrders) {
    Abrir(QStringLiteral("CODIGO <= 5"));
    // "Não" to the first question, then "Concordo" refused by "Não" on the second.
    const QString Atencao = QStringLiteral("**Muita atenção** Após efetuar a exclusão esta operação será "
                                                   "irreversível, realizar BACKUP antes da confirmação.");
    // Only one message is queued because "Não" here must end the deletion before the second
    // question.
    testutil::ExpectMessage(Script, Atencao,
                            QStringLiteral("button1"));
    Manut->ExcluirTodosExecute(nullptr);
    testutil::ExpectMessage(Script, Atencao, QStringLiteral("button0"));
    // The buttons of this second question are in the opposite order: button0 is the refusal and
    // button1 goes ahead. The first question accepts with button0.
    testutil::ExpectMessage(Script, QStringLiteral("Tem certeza disto? Isto excluirá todos os registros filtrados."),
                            QStringLiteral("button0"));
    Manut->ExcluirTodosExecute(nullptr);
    EXPECT_EQ(NoServidor(QStringLiteral("CODIGO <= 5")), 5);

    testutil::ExpectMessage(Script, Atencao, QStringLiteral("button0"));
    Script.ExpectModal().Do([this](TModalWindow& W) {
        // The rows already have the deletion style while the question is open, before anything has
        // been deleted.
        EXPECT_EQ(Manut->EstiloLinha(false), 2);
        TLiveWindow(W).Click(QStringLiteral("button1"));
    });
    // The error comes at the end and not at the refused row: client 1, which has an order, is the
    // first row, yet clients 2 to 5 are deleted as well. One of the five rows remains.
    try {
        Manut->ExcluirTodosExecute(nullptr);
        ADD_FAILURE() << "no error for the refused row";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Alguns registros não puderam ser excluídos, verificar manualmente.");
    }
    EXPECT_EQ(NoServidor(QStringLiteral("CODIGO <= 5")), 1);
    EXPECT_EQ(NoServidor(QStringLiteral("CODIGO = 1")), 1);
    // The style must go back to normal even though the deletion ended with an exception.
    EXPECT_EQ(Manut->EstiloLinha(false), 0);
}

TEST_P(UtilManutDadosTest, TheToolsAnswerTheirKeysOnTheShownForm) {
    Abrir(QStringLiteral("CODIGO <= 10"));
    // The keys are sent to the form, so it must be shown and its pending events handled before
    // they are pressed.
    Manut->Form()->Show();
    testforms::Flush();
    MudarNomes();
    CDS->First();
    // Ctrl+U reverts the current row only.
    EXPECT_TRUE(testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+U")));
    // Of the ten changes only client 1's is undone. For the same reason the save below writes 9
    // names and not 10.
    EXPECT_EQ(CDS->ChangeCount(), 9);
    // Ctrl+Alt+S asks and saves; "Não" saves nothing.
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente aplicar as alterações?"), QStringLiteral("button1"));
    EXPECT_TRUE(testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+Alt+S")));
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 0);
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente aplicar as alterações?"), QStringLiteral("button0"));
    EXPECT_TRUE(testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+Alt+S")));
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 9);
    // Nothing pending: Ctrl+Alt+W asks nothing.
    testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+Alt+W"));
    Manut->Form()->Hide();
}

TEST_P(UtilManutDadosTest, TheSlicesAreOutermostCommitsInTheLogAndOnTheServer) {
    // The trigger has to be in place before the save, since earlier updates are not noted.
    AnotarTransacoes();
    Abrir(QStringLiteral("CODIGO <= 1200"));
    MudarNomes();
    // Started after the edits and right before the save, so the three commits counted are those of
    // the save alone.
    IniciarLogs();
    Manut->AplicarAlteracoes();
    EXPECT_EQ(CommitsNoLog(), 3);
    // The log is the program's own account, so the server is asked too. Slices nested in one outer
    // transaction would give 1 here.
    EXPECT_EQ(TransacoesQueGravaram(QStringLiteral("NOME like 'M%'")), 3);
    nUtilLogar::ReiniciarLogar();
}

TEST_P(UtilManutDadosTest, WithTheSwitchOffTheSaveIsOneApplyWithoutSlices) {
    // Set before the instance is opened and kept until the test body ends, so it holds for the
    // whole save.
    TChaveLigada Chave(QStringLiteral("ctrlkintermitente.desligar"));
    AnotarTransacoes();
    Abrir(QStringLiteral("CODIGO <= 1200"));
    MudarNomes();
    auto* DM = dynamic_cast<TnDMClientDataSet*>(Manut->DMManutDados());
    int Proprio = 0;
    DM->nDataSetProvider->BeforeUpdateRecord = [&Proprio](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool&) { ++Proprio; };
    Manut->AplicarAlteracoes();
    EXPECT_EQ(Proprio, 1200);
    // The counter refers to slices, so it stays 0 although the server shows one transaction for
    // all 1,200 rows below.
    EXPECT_EQ(Manut->CommitsUltimaGravacao(), 0);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(NoServidor(QStringLiteral("NOME like 'M%'")), 1200);
    EXPECT_EQ(TransacoesQueGravaram(QStringLiteral("NOME like 'M%'")), 1);
}

TEST_P(UtilManutDadosTest, AFetchThatFailsInTheConstructorLeavesNoModuleBehind) {
    const size_t Vivos = TnDM::ModulosVivos().size();
    // Noted before the attempt, to show that the connection's fetch policy is the same after a
    // constructor that failed.
    const TnModoFetch Politica = nDMConexao_U::nDMConexao->PerfCadNaoTrazNada;
    // The condition lacks its right side, so the query is invalid and the fetch fails while the
    // instance is being built.
    EXPECT_ANY_THROW(Abrir(QStringLiteral("CODIGO <= ")));
    EXPECT_EQ(Manut, nullptr);
    EXPECT_EQ(TnDM::ModulosVivos().size(), Vivos);
    EXPECT_EQ(nDMConexao_U::nDMConexao->PerfCadNaoTrazNada, Politica);
    // A good filter builds the instance again under the same name.
    Abrir(QStringLiteral("CODIGO <= 3"));
    EXPECT_EQ(S(Manut->DMManutDados()->Name()), "TdmCadCliente_Manut");
    // Exactly one more module than at the start: the good one, with nothing left over from the
    // failed attempt.
    EXPECT_EQ(TnDM::ModulosVivos().size(), Vivos + 1);
}

TEST_P(UtilManutDadosTest, CtrlQCopiesWithTheGridDetachedAndCtrlAltDDeletesWithItsProgress) {
    Abrir(QStringLiteral("CODIGO <= 10"));
    Manut->Form()->Show();
    testforms::Flush();
    TDataSource* Fonte = Manut->Form()->nDBGrid->DataSource();
    ASSERT_NE(Fonte, nullptr);
    // The record form's column choice survives the grid's detaching.
    TDBGridColumns* Colunas = Manut->Form()->nDBGrid->Columns();
    const Integer QtdeColunas = Colunas->Count();
    ASSERT_GT(QtdeColunas, 1);
    // Hiding the last column leaves a mark that can be checked afterwards. Columns rebuilt with
    // their defaults would show it again.
    Colunas->Items(QtdeColunas - 1)->SetVisible(false);
    CDS->First();  // UF "SP"; from client 3 on "MG".
    // While the copy runs: the grid off its source, the controls disabled, the progress shown.
    int Postados = 0;
    // Both flags start as true and are combined with && at each post, so a single row posted with
    // the grid attached or the controls enabled makes the test fail.
    bool Desligada = true;
    bool Desabilitados = true;
    QString Texto;
    CDS->AfterPost = [&](TDataSet*) {
        ++Postados;
        Desligada = Desligada && Manut->Form()->nDBGrid->DataSource() == nullptr;
        Desabilitados = Desabilitados && CDS->ControlsDisabled();
        if (TnFraProgresso* P = Progresso(Manut->Form())) {
            Texto = P->lblTotal->Caption();
        }
    };
    EscolherParaCopia({QStringLiteral("UF")});
    EXPECT_TRUE(testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+Q")));
    // Eight posts, for clients 3 to 10. This also shows that the handler really ran, without which
    // the flags would prove nothing.
    EXPECT_EQ(Postados, 8);
    EXPECT_TRUE(Desligada);
    EXPECT_TRUE(Desabilitados);
    EXPECT_TRUE(Texto.startsWith(QString::fromUtf8("Aplicando alterações..."))) << S(Texto);
    EXPECT_EQ(Manut->Form()->nDBGrid->DataSource(), Fonte);
    // The count is asserted first because the next line indexes the last column.
    ASSERT_EQ(Colunas->Count(), QtdeColunas);
    EXPECT_FALSE(Colunas->Items(QtdeColunas - 1)->Visible());
    EXPECT_FALSE(CDS->ControlsDisabled());
    EXPECT_EQ(Progresso(Manut->Form()), nullptr);
    EXPECT_EQ(CDS->ChangeCount(), 8);
    EXPECT_TRUE(Manut->ActSalvar->Enabled());

    // Ctrl+Alt+D: "Não" to the first question deletes nothing; then both answered, each delete
    // (applied at once, with the copy's changes) runs under the progress.
    const QString Atencao = QStringLiteral("**Muita atenção** Após efetuar a exclusão esta operação será "
                                           "irreversível, realizar BACKUP antes da confirmação.");
    testutil::ExpectMessage(Script, Atencao, QStringLiteral("button1"));
    EXPECT_TRUE(testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+Alt+D")));
    EXPECT_EQ(CDS->RecordCount(), 10);
    QStringList Textos;
    auto* DM = dynamic_cast<TnDMClientDataSet*>(Manut->DMManutDados());
    DM->nDataSetProvider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet*, TUpdateKind K, bool&) {
        // The changes of the copy go to the server with the deletes and pass through this handler
        // too, so only deletes are noted.
        if (K == ukDelete) {
            TnFraProgresso* P = Progresso(Manut->Form());
            // The first two words are kept and whatever follows them, which may vary by row, is
            // cut off. A missing frame is noted as "-", so it shows up in the comparison below.
            Textos << (P == nullptr ? QStringLiteral("-") : P->lblTotal->Caption().section(QLatin1Char(' '), 0, 1));
        }
    };
    testutil::ExpectMessage(Script, Atencao, QStringLiteral("button0"));
    testutil::ExpectMessage(Script, QStringLiteral("Tem certeza disto? Isto excluirá todos os registros filtrados."),
                            QStringLiteral("button1"));
    try {
        testforms::Pressionar(*Manut->Form(), QStringLiteral("Ctrl+Alt+D"));
        ADD_FAILURE() << "no error for the client with orders";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Alguns registros não puderam ser excluídos, verificar manualmente.");
    }
    // Ten texts for nine rows deleted: the handler runs before the record is sent, so the refused
    // client 1 is noted as well.
    EXPECT_EQ(Textos, QStringList(10, QStringLiteral("Excluindo registros...")));
    EXPECT_EQ(Progresso(Manut->Form()), nullptr);
    EXPECT_FALSE(CDS->ControlsDisabled());
    EXPECT_EQ(NoServidor(QStringLiteral("CODIGO <= 10")), 1);
    Manut->Form()->Hide();
}

TEST_P(UtilManutDadosTest, ChangedRowsArePaintedGreenAndRowsBeingDeletedRed) {
    Abrir(QStringLiteral("CODIGO <= 5"));
    Manut->Form()->Show();
    testforms::Flush();
    TnDBGrid* Grade = Manut->Form()->nDBGrid;
    QTableView* V = Grade->TableView();
    // Grabs the viewport because PixelsDaCor takes its rectangles in viewport coordinates.
    const auto Foto = [V] { return V->viewport()->grab().toImage(); };
    CDS->First();
    CDS->Next();
    CDS->Edit();
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Outro"));
    CDS->Post();
    // Moves off the changed row so that row 2 is painted without the cursor on it. Row 3 becomes
    // the one the single delete acts on.
    CDS->Next();  // the current row: 3
    testforms::Flush();
    QImage Imagem = Foto();
    EXPECT_GT(PixelsDaCor(Imagem, V, 2, false), 0);
    EXPECT_EQ(PixelsDaCor(Imagem, V, 1, false), 0);
    EXPECT_EQ(PixelsDaCor(Imagem, V, 3, false), 0);
    for (int Linha = 1; Linha <= 5; ++Linha) {
        EXPECT_EQ(PixelsDaCor(Imagem, V, Linha, true), 0) << Linha;
    }

    // A single delete: the row turns red, whole-row selected, while the delete question asks.
    nUtil::DefinirModoTeste(false);
    Script.ExpectModal().Do([&](TModalWindow& W) {
        EXPECT_TRUE(Grade->Options().Contains(dgRowSelect));
        const QImage Durante = Foto();
        EXPECT_GT(PixelsDaCor(Durante, V, 3, true), 0);
        EXPECT_EQ(PixelsDaCor(Durante, V, 1, true), 0);
        EXPECT_EQ(PixelsDaCor(Durante, V, 4, true), 0);
        // Only the row being deleted turns red; the changed row 2 keeps its green.
        EXPECT_GT(PixelsDaCor(Durante, V, 2, false), 0);
        // In this question button1 refuses, so Delete ends in EAbort and the five rows remain.
        TLiveWindow(W).Click(QStringLiteral("button1"));
    });
    EXPECT_THROW(CDS->Delete(), EAbort);
    nUtil::DefinirModoTeste(true);
    EXPECT_FALSE(Grade->Options().Contains(dgRowSelect));
    EXPECT_EQ(CDS->RecordCount(), 5);
    EXPECT_EQ(PixelsDaCor(Foto(), V, 3, true), 0);

    // Deleting all: every row red while the second question asks; "Não" restores the grid.
    testutil::ExpectMessage(Script, QStringLiteral("**Muita atenção** Após efetuar a exclusão esta operação será "
                                                   "irreversível, realizar BACKUP antes da confirmação."),
                            QStringLiteral("button0"));
    // Answered through a lambda and not ExpectMessage, because the grid has to be photographed
    // while the question is open.
    Script.ExpectModal().Do([&](TModalWindow& W) {
        EXPECT_TRUE(Grade->Options().Contains(dgRowSelect));
        const QImage Durante = Foto();
        for (int Linha = 1; Linha <= 5; ++Linha) {
            // This includes row 2, so red takes precedence over the green of a changed row.
            EXPECT_GT(PixelsDaCor(Durante, V, Linha, true), 0) << Linha;
        }
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    Manut->ExcluirTodosExecute(nullptr);
    EXPECT_FALSE(Grade->Options().Contains(dgRowSelect));
    // The refusal takes the red away, and row 2 shows its green again because its change is still
    // pending.
    Imagem = Foto();
    EXPECT_EQ(PixelsDaCor(Imagem, V, 1, true), 0);
    EXPECT_GT(PixelsDaCor(Imagem, V, 2, false), 0);
    Manut->Form()->Hide();
}

// Every test above runs once per database, and NomeTipo supplies the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(Bancos, UtilManutDadosTest,
                         ::testing::Values(TTipoBanco::FirebirdEmbutido, TTipoBanco::PostgreSQL),
                         cadastroteste::NomeTipo);

}  // namespace
