// The consultation form over a table module that fetches on demand, on embedded Firebird and
// PostgreSQL, offscreen: every search one fetch with the typed filter, the order and the row
// limit; the status label; Esc cancelling a fetch and closing the idle form; an unchanged filter
// fetched once; a fetch asked during another run after it; the default filter and join record;
// typed texts kept inside literals; a server error shown in the status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/TestUtil.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"

namespace {

// Checks how typed parameters become server fetches, by recording each fetch the module is asked
// for and each status text the form shows. A search goes from a parameter frame through the
// timer's handler to the form, then to the module's FetchRegistros, which notes the call and runs
// it. The timer's interval is set to an hour, so searches start when a test calls for them. This
// variable carries the command text to the module's constructor and must be filled before a module
// is created. The fixture's parameter selects the database.
QString SQLCliente;

// Gives the statements with a {s} mark in front of the table name, to be filled in by the database
// fixture, so the same list serves both servers.
QStringList Tabelas() {
    QStringList L{QStringLiteral("create table {s}CLIENTE (CODIGO integer not null primary key, NOME varchar(40), "
                                 "CIDADE varchar(20), DATACAD date)")};
    // 100 rows; 12 in "LAPA"; row 13 has quotes and comment marks in its name.
    for (int I = 1; I <= 100; ++I) {
        // The doubled quote belongs to the SQL literal: the name stored is O'BRIEN --;X, with one
        // quote. This leaves 99 rows whose names start with "CLIENTE".
        const QString Nome = I == 13 ? QStringLiteral("O''BRIEN --;X") : QStringLiteral("CLIENTE %1").arg(I, 3, 10, QChar(u'0'));
        L << QStringLiteral("insert into {s}CLIENTE values (%1, '%2', '%3', '2020-01-%4')")
                 .arg(I)
                 .arg(Nome, I <= 12 ? QStringLiteral("LAPA") : QStringLiteral("SANTOS"))
                 .arg(1 + I % 28, 2, 10, QChar(u'0'));
    }
    return L;
}

// Holds the arguments of one fetch as the module received them, so tests can look at what the form
// asked for as well as at the rows that came back.
struct TChamada {
    QString Filtro, OrderBy, TabMaster, MasterFields, IndexFieldNames, AliasMaster, Alias;
    Integer First = 0, Skip = 0;
};

class TdmClienteDemanda : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteDemanda, TnDMClientDataSet)
public:
    // Reads SQLCliente at this moment, so a later change of that variable does not reach a module
    // already made.
    explicit TdmClienteDemanda(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConPersonalizado);
        nClientDataSet->ClassForm = TnFrmConsulta::StaticClass();
        // The order of these definitions matters: the form takes the first one as its initial
        // order, which is why the tests start with two parameter frames, NOME and CIDADE.
        nClientDataSet->IndexDefs()->Add(QStringLiteral("ixNome"), QStringLiteral("NOME;CIDADE"));
        nClientDataSet->IndexDefs()->Add(QStringLiteral("ixCodDesc"), QStringLiteral("CODIGO"), {ixDescending});
        nClientDataSet->IndexDefs()->Add(QStringLiteral("ixData"), QStringLiteral("DATACAD"));
        SetPerfCadNaoTrazNadaManual(nmfDemanda);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    // Every fetch asked of the module; a join is recorded only (there is no master table here).
    void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                        const QString& _AMasterFields, const QString& _AIndexFieldNames, const QString& _AAliasMaster,
                        const QString& _AAlias, Integer _AFirst, Integer _ASkip) override {
        // The call is noted before it is carried out, so a fetch that ends in a server error is
        // still counted.
        Chamadas.push_back({_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames, _AAliasMaster,
                            _AAlias, _AFirst, _ASkip});
        if (_ATabMaster.isEmpty()) {
            TnDMClientDataSet::FetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                              _AAliasMaster, _AAlias, _AFirst, _ASkip);
        }
    }
    std::vector<TChamada> Chamadas;
};
TARNEX_IMPLEMENT_CLASS(TdmClienteDemanda) {}
TARNEX_CLASS_OPERATIONS(TdmClienteDemanda)

// Records every status text shown.
class TConsultaStatus : public TnFrmConsulta {
    TARNEX_CLASS(TConsultaStatus, TnFrmConsulta)
public:
    using TnFrmConsulta::TnFrmConsulta;
    // Notes the text before passing it on. The list therefore also holds texts that the form keeps
    // away from the label for a while.
    void MostrarStatus(const QString& _ATexto) override {
        Textos << _ATexto;
        TnFrmConsulta::MostrarStatus(_ATexto);
    }
    QStringList Textos;
};
TARNEX_IMPLEMENT_CLASS(TConsultaStatus) {}

class FrmConsultaDemandaTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        rtl::RegisterClasses({TdmClienteDemanda::StaticClass(), TConsultaStatus::StaticClass()});
        // Must come before the module is constructed, because its constructor copies the command
        // text from here. The alias t_t is the one the orders and filters in these tests refer to.
        SQLCliente = Banco.Texto(
            QStringLiteral("select t_t.CODIGO, t_t.NOME, t_t.CIDADE, t_t.DATACAD from {s}CLIENTE t_t"));
        Banco.DM->nSQLConnection->Open();
        Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
        Banco.DM->PerfCadNaoTrazNadaCon = nmfDemanda;
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        DM = std::make_unique<TdmClienteDemanda>();
        DM->SetName(QStringLiteral("dmClienteDemanda"));
        DM->SetNaoGravarIni(true);
        DM->nClientDataSetOpen();
        // Replaces the form class set in the module's constructor by the recording one. CriarForm
        // is called right after and reads it.
        DM->nClientDataSet->ClassForm = TConsultaStatus::StaticClass();
        Form.reset(dynamic_cast<TConsultaStatus*>(DM->CriarForm()));
        ASSERT_NE(Form, nullptr);
        // An hour is far longer than a test takes, so the timer cannot start a search of its own
        // and upset the fetch counts.
        Form->nTimer()->SetInterval(3600000);
        Form->Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        Form.reset();
        DM.reset();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    }
    TnClientDataSet* CDS() const { return DM->nClientDataSet; }
    InFraComboBox* Combo(TControl* F) const { return dynamic_cast<InFraComboBox*>(F); }
    // Checks that the quantity is on offer before selecting it; a missing text would give index -1
    // and select nothing. Selecting does not search, so the limit counts from the next fetch.
    void Quant(const char* Texto) {
        ASSERT_TRUE(Combo(Form->nFraCtrlNDComboBoxQuant())->Itens().contains(QString::fromLatin1(Texto)));
        Combo(Form->nFraCtrlNDComboBoxQuant())
            ->SetItemIndex(static_cast<Integer>(Combo(Form->nFraCtrlNDComboBoxQuant())->Itens().indexOf(QString::fromLatin1(Texto))));
    }
    void Escrever(int I, const QString& Texto) {
        auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(Form->FramesParametros().value(I));
        ASSERT_NE(Fra, nullptr);
        Fra->nMaskEdit->SetText(Texto);
        Fra->ControlOnChange()(Fra->nMaskEdit);
    }
    // The search the timer would start now.
    void Buscar(int I, const QString& Texto) {
        // Just the frame named here is changed. What an earlier search left in the other frame
        // stays and takes part in the filter too.
        Escrever(I, Texto);
        Form->nTimerTimer(Form->nTimer());
    }
    std::string Status() const { return Form->PegarStatus().toStdString(); }
    size_t Fetches() const { return DM->Chamadas.size(); }
    // Runs A on the SQL dataset's scroll number N of the next fetch (posted: the fetch's
    // message processing runs it).
    void NaLinha(int N, std::function<void()> A) {
        // The counter is shared because the handler goes on living after this function returns.
        auto Conta = std::make_shared<int>(0);
        DM->nSQLDataSet->AfterScroll = [Conta, N, A](TDataSet*) {
            // The count keeps rising after N and is not reset between fetches, so the action is
            // posted a single time, even if a second fetch follows.
            if (++*Conta == N) {
                // Queued so that the action runs from the event processing inside the fetch, as a
                // real key press would, and not from within the dataset's scroll notification.
                QMetaObject::invokeMethod(qApp, A, Qt::QueuedConnection);
            }
        };
    }

    // A member initializer, so the database is ready before SetUp starts, and it is destroyed
    // after TearDown has released the form and the modules.
    moduloteste::TBancoModulo Banco{GetParam(), Tabelas()};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TdmClienteDemanda> DM;
    std::unique_ptr<TConsultaStatus> Form;
};

TEST_P(FrmConsultaDemandaTest, OnDemandTheSelectorsShowTheQuantityAndTheFilterSwitchIsFixed) {
    EXPECT_EQ(Combo(Form->nFraCtrlNDComboBoxFiltrar())->ItemIndex(), 0);
    EXPECT_FALSE(Form->nFraCtrlNDComboBoxFiltrar()->Enabled());
    EXPECT_TRUE(Form->nFraCtrlNDComboBoxQuant()->Visible());
    EXPECT_TRUE(Form->nLabelTem()->Visible());
    // The method leaves the switch alone.
    Combo(Form->nFraCtrlNDComboBoxMetodo())->SetItemIndex(1);
    Form->nFraCtrlNDComboBoxMetodonComboBoxChange(nullptr);
    EXPECT_EQ(Combo(Form->nFraCtrlNDComboBoxFiltrar())->ItemIndex(), 0);
    // The first predefined index is the order: its fields qualified by the command's alias.
    EXPECT_EQ(Form->PegarOrderBy().toUpper().toStdString(), "T_T.NOME, T_T.CIDADE");
    ASSERT_EQ(Form->FramesParametros().size(), 2);
}

TEST_P(FrmConsultaDemandaTest, EachSearchIsOneFetchLimitedByTheQuantityWithItsStatus) {
    Quant("30");
    Buscar(0, QStringLiteral("CLIENTE"));
    // Exactly one fetch also means that opening the module and showing the form sent none.
    ASSERT_EQ(Fetches(), 1u);
    EXPECT_EQ(DM->Chamadas[0].First, 30);
    EXPECT_EQ(DM->Chamadas[0].OrderBy.toUpper().toStdString(), "T_T.NOME, T_T.CIDADE");
    EXPECT_TRUE(DM->Chamadas[0].Filtro.contains(QStringLiteral("CLIENTE%")));
    EXPECT_EQ(CDS()->RecordCount(), 30);
    // 99 names match but 30 rows were allowed, so the status says that some were brought. A result
    // under the limit says all, as with the 12 rows further down.
    EXPECT_EQ(Status(), "Alguns:30");
    EXPECT_TRUE(Form->Textos.contains(QStringLiteral("Preparando")));
    // Progress is reported in steps of 20 rows while they arrive.
    EXPECT_TRUE(Form->Textos.contains(QStringLiteral("Baix:20")));
    EXPECT_EQ(CDS()->FieldByName(QStringLiteral("NOME"))->AsString().toStdString(), "CLIENTE 001");

    // Under the limit: every row.
    Quant("500");
    Form->Textos.clear();
    // Empties the name left by the previous search; otherwise "CLIENTE" would still be combined
    // with the city.
    Buscar(0, QString());
    Buscar(1, QStringLiteral("LAPA"));
    EXPECT_EQ(CDS()->RecordCount(), 12);
    EXPECT_EQ(Status(), "Todos:12");

    // The same search again: nothing sent.
    const size_t Antes = Fetches();
    Buscar(1, QStringLiteral("LAPA"));
    EXPECT_EQ(Fetches(), Antes);
    // An unchanged search leaves the rows already fetched in place and says so in the status.
    EXPECT_EQ(Status(), "Filtro igual");
    EXPECT_EQ(CDS()->RecordCount(), 12);

    // F5 forgets the previous filter: the same search fetches again.
    Form->actDataSetRefresh()->Execute();
    EXPECT_EQ(Fetches(), Antes + 1);
    EXPECT_EQ(CDS()->RecordCount(), 12);
}

TEST_P(FrmConsultaDemandaTest, DescendingOrdersAndDatesReachTheServerAsOrderByAndLiterals) {
    auto* Indice = Combo(Form->nFraCtrlNDComboBoxIndice());
    // Selects the index by its name and then calls the click handler, which sets the order and the
    // parameter frames for it.
    Indice->SetItemIndex(static_cast<Integer>(Indice->Itens().indexOf(QStringLiteral("ixCodDesc"))));
    Form->nFraCtrlNDComboBoxIndicenComboBoxClick(nullptr);
    EXPECT_EQ(Form->PegarOrderBy().toUpper().toStdString(), "T_T.CODIGO DESC");
    Quant("30");
    Buscar(0, QString());
    ASSERT_EQ(Fetches(), 1u);
    EXPECT_EQ(CDS()->RecordCount(), 30);
    CDS()->First();
    // The limit is applied after the server's ordering, so the 30 rows are the highest codes, 100
    // down to 71. Sorting after an unordered fetch could have missed row 100.
    EXPECT_EQ(CDS()->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 100);

    // A date that is none: the error in the status, nothing sent.
    Indice->SetItemIndex(static_cast<Integer>(Indice->Itens().indexOf(QStringLiteral("ixData"))));
    Form->nFraCtrlNDComboBoxIndicenComboBoxClick(nullptr);
    Buscar(0, QStringLiteral("99/99/9999"));
    // The count is still 1: an invalid date stops the search while the filter is being built,
    // before anything reaches the module.
    EXPECT_EQ(Fetches(), 1u) << DM->Chamadas.back().Filtro.toStdString();
    EXPECT_EQ(Status(), "Erro:MontarFiltro: Data \"99/99/9999\" inválida.");
    EXPECT_EQ(Form->Status(), 5);
    Buscar(0, QStringLiteral("05/01/2020"));
    EXPECT_EQ(Fetches(), 2u);
    // The text is read as day, month, year. Day 5 belongs to rows where I % 28 is 4, that is 4,
    // 32, 60 and 88.
    EXPECT_EQ(CDS()->RecordCount(), 4);
}

TEST_P(FrmConsultaDemandaTest, EscStopsARunningFetchAndClosesTheIdleForm) {
    Quant("1000");
    // Presses Esc once 40 rows have arrived, while the search below is still running.
    NaLinha(40, [this] { testforms::Pressionar(*Form, QStringLiteral("Esc")); });
    Buscar(0, QStringLiteral("CLIENTE"));
    // Buscar returns only after the fetch has stopped, so the outcome can be read at once. The
    // first Esc cancels the fetch and leaves the form open.
    EXPECT_EQ(Status(), "Cancelado");
    EXPECT_TRUE(CDS()->CancelarFetchRecords);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->Status(), 0);

    // Removes the row handler, so the second Esc meets a form with no fetch running and closes it.
    DM->nSQLDataSet->AfterScroll = {};
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Esc")));
    QApplication::processEvents();
    EXPECT_FALSE(Form->Visible());
}

TEST_P(FrmConsultaDemandaTest, WhileRowsArriveTheLabelTakesACountAtMostEvery40MsButTheStatusIsCurrent) {
    Quant("1000");
    // Rows 41 and 61 read the status and the label's caption: the first count went to the
    // label at once, the next ones (within the interval, an hour here) only to the status.
    Form->SetIntervaloStatus(3600000);
    QStringList Lidos;
    int Linha = 0;
    DM->nSQLDataSet->AfterScroll = [this, &Lidos, &Linha](TDataSet*) {
        ++Linha;
        if (Linha == 41 || Linha == 61) {
            Lidos << Form->PegarStatus() + u'/' + Form->nLabelTem()->Caption();
        }
    };
    // At row 41 the status already says 40, while the label still shows the 20 it took first; at
    // row 61 the status has moved on to 60 and the label has not.
    Buscar(0, QStringLiteral("CLIENTE"));
    EXPECT_EQ(Lidos.join(u' ').toStdString(), "Baix:40/Baix:20 Baix:60/Baix:20");
    EXPECT_TRUE(Form->Textos.contains(QStringLiteral("Baix:40")));
    // The end of the fetch reaches the label whole.
    EXPECT_EQ(Status(), "Todos:99");
    EXPECT_EQ(Form->nLabelTem()->Caption().toStdString(), "Todos:99");
    EXPECT_EQ(Form->nLabelTem()->Hint().toStdString(), "Todos:99");
    // Outside a fetch every text goes to the label at once.
    Form->MostrarStatus(QStringLiteral("Filtro igual"));
    EXPECT_EQ(Form->nLabelTem()->Caption().toStdString(), "Filtro igual");
}

TEST_P(FrmConsultaDemandaTest, ASearchAskedDuringAFetchRunsOnceAfterItStops) {
    Quant("1000");
    int Reentradas = 0;
    // Inside the running fetch, clears the name and asks for the city, as a user typing ahead
    // would. The request is held until the first fetch has been cancelled.
    NaLinha(20, [this, &Reentradas] {
        ++Reentradas;
        Escrever(0, QString());
        Buscar(1, QStringLiteral("LAPA"));
    });
    Buscar(0, QStringLiteral("CLIENTE"));
    EXPECT_EQ(Reentradas, 1);
    // Two fetches in all: the one that was interrupted and the one asked for during it. The second
    // is complete, with the 12 "LAPA" rows.
    ASSERT_EQ(Fetches(), 2u);
    EXPECT_TRUE(DM->Chamadas[1].Filtro.contains(QStringLiteral("LAPA")));
    EXPECT_EQ(CDS()->RecordCount(), 12);
    EXPECT_EQ(Status(), "Todos:12");
    EXPECT_TRUE(Form->Textos.contains(QStringLiteral("Cancelado")));
}

TEST_P(FrmConsultaDemandaTest, TheDefaultFilterFetchesAndTheJoinRecordPassesItsMasterPartsWhole) {
    Form->SetarFiltroPadrao(QStringLiteral("t_t.CIDADE = 'LAPA'"), true);
    ASSERT_EQ(Fetches(), 1u);
    EXPECT_EQ(DM->Chamadas[0].Filtro.toStdString(), "t_t.CIDADE = 'LAPA'");
    EXPECT_EQ(CDS()->RecordCount(), 12);
    EXPECT_EQ(Status(), "Todos:12");
    // The typed search still compares with its own last filter, not the default one.
    Buscar(0, QString());
    // The typed search is empty and the default filter is unchanged, yet a fetch is sent: the
    // fetch made for the default filter does not count as the last typed search.
    EXPECT_EQ(Fetches(), 2u);

    struct TCaso {
        const char* Tabelas;
        const char* Campos;
        const char* Indices;
        bool Passa;
    } Casos[] = {{"PEDIDO", "CODCLI", "CODIGO", true},
                 {"", "CODCLI", "CODIGO", false},
                 {"PEDIDO", "", "CODIGO", false},
                 {"PEDIDO", "CODCLI", "", false}};
    // The first case has the master table, its fields and the index fields and is passed on with
    // both aliases. Each of the others lacks one of the three, and then all five parts must arrive
    // empty, never a part of a join.
    for (const TCaso& C : Casos) {
        TnMontarJoin J;
        J.Filtro = QStringLiteral("t_m.CODIGO = 1");
        J.MasterTables = QString::fromLatin1(C.Tabelas);
        J.MasterFields = QString::fromLatin1(C.Campos);
        J.IndexFieldNames = QString::fromLatin1(C.Indices);
        J.AliasMaster = QStringLiteral("t_m");
        J.Alias = QStringLiteral("t_t");
        // Emptied for each case so that the call under test is always entry 0.
        DM->Chamadas.clear();
        try {
            Form->FetchRegistros(J);
        } catch (const std::exception&) {
            // t_m is unknown to the server without the join.
        }
        // Holds also when the fetch raised, because the module notes a call before running it.
        ASSERT_EQ(Fetches(), 1u) << C.Tabelas << C.Campos << C.Indices;
        const TChamada& R = DM->Chamadas[0];
        EXPECT_EQ(R.Skip, -1);
        EXPECT_EQ(R.TabMaster.isEmpty(), !C.Passa);
        EXPECT_EQ(R.MasterFields.isEmpty(), !C.Passa);
        EXPECT_EQ(R.IndexFieldNames.isEmpty(), !C.Passa);
        EXPECT_EQ(R.AliasMaster.isEmpty(), !C.Passa);
        EXPECT_EQ(R.Alias.isEmpty(), !C.Passa);
    }
}

TEST_P(FrmConsultaDemandaTest, TypedTextsStayInsideLiteralsAndServerErrorsShowInTheStatus) {
    // Typed with a single quote, the text matches the stored O'BRIEN --;X as a prefix. The quote,
    // the dashes and the semicolon are all compared as characters of the name.
    Buscar(0, QStringLiteral("O'BRIEN --;"));
    EXPECT_EQ(CDS()->RecordCount(), 1);
    EXPECT_EQ(CDS()->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 13);
    // A thousand quotes have to give an empty result and a normal status, not a syntax error from
    // the server.
    Buscar(0, QString(1000, u'\''));
    EXPECT_EQ(CDS()->RecordCount(), 0);
    EXPECT_EQ(Status(), "Todos:0");

    Form->SetarFiltroPadrao(QStringLiteral("t_t.NAOEXISTE = 1"), false);
    Buscar(0, QStringLiteral("CLIENTE"));
    // rfind with position 0 tests whether the status begins with "Erro:"; the rest is the server's
    // own wording and differs between the two databases.
    EXPECT_EQ(Status().rfind("Erro:", 0), 0u) << Status();
    EXPECT_EQ(Form->Status(), 0);
    // Still usable.
    Form->SetarFiltroPadrao(QString(), false);
    Buscar(0, QStringLiteral("CLIENTE 00"));
    // The prefix covers "CLIENTE 001" to "CLIENTE 009", which is nine rows.
    EXPECT_EQ(CDS()->RecordCount(), 9);
}

TEST_P(FrmConsultaDemandaTest, AModuleThatKeepsNoSettingsLeavesTheFileAloneAndShowAndCloseResetIt) {
    const QString Arquivo = nUtilArquivo::AbrirIniPrograma()->FileName();
    {
        // Writes a section that belongs to another form, so the later comparison also shows that
        // nothing of it was lost. The inner block closes the file before it is read back.
        QFile F(Arquivo);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("[frmOutro]\r\nX=1\r\n");
    }
    const QByteArray Antes = testutil::ReadAll(Arquivo);
    Form->SetPodeSalvarArquivoIni(false);
    Form->Close();
    // Switched off while the form is closed; showing the form again must turn it back on.
    DM->SetPodeConfigurarVisual(false);
    Combo(Form->nFraCtrlNDComboBoxMetodo())->SetItemIndex(1);
    Form->Show();
    EXPECT_TRUE(DM->PodeConfigurarVisual());
    Buscar(0, QStringLiteral("CLIENTE"));
    // The dataset form's own height gate is another matter: the section's settings keys are
    // what this module keeps from the file.
    Form->Close();
    // Compares the bytes of the whole file, after a method was changed, a search was made and the
    // form was closed.
    EXPECT_EQ(testutil::ReadAll(Arquivo), Antes) << testutil::ReadAll(Arquivo).toStdString();
    // The module has a key: closing went back to the default order.
    EXPECT_EQ(CDS()->IndexName().toStdString(), "DEFAULT_ORDER");
    // Removes the settings file so that its content does not carry over to the tests that follow.
    QFile::remove(Arquivo);
}

// Runs each test of the fixture twice, with false and with true, and names each run through
// NomeBanco.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmConsultaDemandaTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
