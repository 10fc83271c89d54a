// The table module's consultation hand-off (ShowCadCons) on embedded Firebird and on PostgreSQL:
// a record module over CLIENTE (50 rows) opens the grid consultation of its CadCons through the
// form factory; the filter or its own rows go to the consultation, the confirmed record comes
// back (fetched on demand, after a refresh without a declared key), the rows multi-selected on
// demand are fetched, and a composite key with texts that look like SQL compares each value with
// its own field.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nDBGrid_U.h"

namespace {

using testforms::Pressionar;

// The statements that create and fill the test tables. The {s} mark stays in the text here; the
// queries of the tests carry the same mark and pass through Banco->Texto.
QStringList Tabelas() {
    QStringList L{QStringLiteral("create table {s}CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                                 "CIDADE varchar(20))"),
                  QStringLiteral("create table {s}CLIENTEEMP (CODIGOEMPRESA integer not null, CODIGO varchar(20) "
                                 "not null, NOME varchar(30), primary key (CODIGOEMPRESA, CODIGO))")};
    // Codes divisible by 3 are in Leste, 16 of the 50, and the rest in Oeste. Names are padded to
    // two digits, as in "Cliente 07".
    for (int I = 1; I <= 50; ++I) {
        L << QStringLiteral("insert into {s}CLIENTE values (%1, 'Cliente %2', '%3')")
                 .arg(I)
                 .arg(I, 2, 10, QChar(u'0'))
                 .arg(I % 3 == 0 ? QStringLiteral("Leste") : QStringLiteral("Oeste"));
    }
    // The same codes in both companies; two of them look like SQL and like interval texts.
    for (int E = 1; E <= 2; ++E) {
        // The doubled quote is SQL escaping, so the stored code is O'B) or (1=1. With five codes
        // in each of two companies, a code alone does not identify a row.
        for (const char* C : {"1", "2", "3", "O''B) or (1=1", "a;b..c"}) {
            L << QStringLiteral("insert into {s}CLIENTEEMP values (%1, '%2', 'Empresa %1 %2')").arg(E).arg(QLatin1String(C));
        }
    }
    return L;
}

// What the modules of a test read.
struct TConfig {
    // The form factory builds the consultation module with nothing but an owner, so its settings
    // travel through this global. The SQL is read once, in the constructors, and has to be set
    // before them; the keys are read at each call.
    QString SQLCad, SQLCons, ChaveCad, ChaveCons;
    // Looked at on each fetch, so a test can switch it on after the record module is open.
    bool FalharFetch = false;
    // The filter as the hook last received it, before FiltroAcrescimo was appended.
    QString FiltroVisto;
    QString FiltroAcrescimo;
};
TConfig Config;

// The record module.
class TdmCadSC : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadSC, TnDMClientDataSet)
public:
    explicit TdmCadSC(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(Config.SQLCad);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        // Links the two modules: ShowCadCons without a name of its own opens the consultation
        // named here.
        nClientDataSet->CadCons = QStringLiteral("dmConsSC");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return Config.ChaveCad; }
    void AntesSetarFiltroConsulta(TComponent* _AForm, QString& _AFiltro) override {
        // Recorded before the addition, so a test sees what ShowCadCons passed and not its own
        // suffix.
        Config.FiltroVisto = _AFiltro;
        _AFiltro += Config.FiltroAcrescimo;
        // The form has to be a TnFrmConGrid, as the result of the inner cast is used directly.
        // Only the outer cast, on the form's module, may fail, and then nothing is set.
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(dynamic_cast<TnFrmConGrid*>(_AForm)->DM())) {
            M->SetNaoGravarIni(true);
        }
    }
    void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                        const QString& _AMasterFields, const QString& _AIndexFieldNames, const QString& _AAliasMaster,
                        const QString& _AAlias, Integer _AFirst, Integer _ASkip) override {
        // Logged before a possible failure, so Filtros counts the attempts and not just the
        // fetches that succeeded.
        Filtros << _AFiltro;
        if (Config.FalharFetch) {
            // Thrown before the inherited fetch, so no row reaches the dataset.
            throw Exception(QStringLiteral("falha na busca"));
        }
        TnDMClientDataSet::FetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                          _AAliasMaster, _AAlias, _AFirst, _ASkip);
    }
    QStringList Filtros;
};
TARNEX_IMPLEMENT_CLASS(TdmCadSC) {}
TARNEX_CLASS_OPERATIONS(TdmCadSC)

// The consultation module its CadCons names.
class TdmConsSC : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConsSC, TnDMClientDataSet)
public:
    // Reads Config when the factory creates it, so a test has to finish its settings before
    // calling ShowCadCons.
    explicit TdmConsSC(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(Config.SQLCons);
        nClientDataSet->Caption = QStringLiteral("Consulta de clientes");
        // Makes the factory show this module in a grid consultation, the form type that NaConsulta
        // expects.
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return Config.ChaveCons; }
};
TARNEX_IMPLEMENT_CLASS(TdmConsSC) {}
TARNEX_CLASS_OPERATIONS(TdmConsSC)

class ShowCadConsBancoTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        // Only the consultation needs registering, because it is created by name. The record
        // module is constructed directly.
        nUtilForm::RegistrarClasse(TdmConsSC::StaticClass());
        // Each test gets its own database module with freshly filled tables: PostgreSQL when the
        // parameter is true, embedded Firebird when it is false.
        Banco = std::make_unique<moduloteste::TBancoModulo>(GetParam(), Tabelas());
        Banco->DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        // Clears what the previous test left in the global. The query texts come after Banco
        // because its Texto has to prepare them.
        Config = TConfig();
        Config.SQLCad = Banco->Texto(QStringLiteral("select C.CODIGO, C.NOME, C.CIDADE from {s}CLIENTE C"));
        Config.SQLCons = Banco->Texto(QStringLiteral("select T.CODIGO, T.NOME, T.CIDADE from {s}CLIENTE T"));
        Config.ChaveCad = Config.ChaveCons = QStringLiteral("CODIGO");
    }
    void TearDown() override {
        // The consultation outlives ShowCadCons, so it is released here first, while its
        // connection still exists. When a test never opened it, the cast gives null and nothing is
        // done.
        if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("dmConsSC")))) {
            nUtilForm::LiberarDM(M);
        }
        // The datasets go before Banco, which holds the connection they use. The class is
        // unregistered last, after its instance is gone.
        Cad.reset();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        Banco.reset();
        nUtilForm::DesregistrarClasse(TdmConsSC::StaticClass());
        testutil::TScriptedFixture::TearDown();
    }
    // The record module, opened; on demand when asked.
    void AbrirCadastro(bool Demanda, const QString& Indice = QString()) {
        Banco->DM->PerfCadNaoTrazNada = Demanda ? nmfDemanda : nmfDesconhecido;
        // Created from the current Config, so SQLCad has to be changed before this helper is
        // called.
        Cad = std::make_unique<TdmCadSC>();
        Cad->SetName(QStringLiteral("dmCadSC"));
        Cad->SetPerfCadNaoTrazNadaManual(Demanda ? nmfDemanda : nmfNormal);
        if (!Indice.isEmpty()) {
            // Has to be in place before the dataset is opened.
            Cad->nClientDataSet->SetIndexFieldNames(Indice);
        }
        Cad->nClientDataSetOpen();
        // Makes sure that the requested mode really took effect, since the on-demand tests would
        // otherwise prove nothing. A failure leaves only this helper, not the test.
        ASSERT_EQ(Cad->PerfCadNaoTrazNada() == nmfDemanda, Demanda);
    }
    // The next consultation shown: AAcao acts on it (its rows, keys).
    void NaConsulta(std::function<void(TnFrmConGrid& F, TnClientDataSet& C)> AAcao) {
        // Only registers the step; it runs later, inside ShowCadCons, when the form opens. AAcao
        // is therefore captured by value.
        Script.ExpectModal().Do([this, AAcao](TModalWindow& W) {
            auto* F = dynamic_cast<TnFrmConGrid*>(&W);
            ASSERT_NE(F, nullptr);
            // Kept so that a test can look at the form after it has closed.
            Consulta = F;
            ASSERT_NE(F->GetClientDataSet(), nullptr);
            // The search the first frame's focus armed on show has run by the time a user acts.
            if (F->nTimer()->Enabled()) {
                // Calls the timer's handler directly, so the pending search is done now and cannot
                // move the row after the test has chosen one.
                F->nTimerTimer(F->nTimer());
            }
            AAcao(*F, *F->GetClientDataSet());
        });
    }
    // Goes to the row of CODIGO and confirms with Ctrl+Enter.
    static void Confirmar(TnFrmConGrid& F, TnClientDataSet& C, int Codigo) {
        // The cursor has to stand on the wanted row first, because Ctrl+Enter confirms the current
        // one.
        ASSERT_TRUE(C.Locate(QStringLiteral("CODIGO"), Codigo, {}));
        EXPECT_TRUE(Pressionar(F, QStringLiteral("Ctrl+Enter")));
    }
    QString Codigos() const {
        QStringList L;
        TnClientDataSet* C = Cad->nClientDataSet;
        // Walks with the dataset's own cursor, so the current row changes.
        for (C->First(); !C->Eof(); C->Next()) {
            L << C->FieldByName(QStringLiteral("CODIGO"))->AsString();
        }
        // Makes the result independent of the order of fetching. The codes are sorted as text, so
        // "10" would come before "2".
        L.sort();
        return L.join(u',');
    }
    Integer Atual() const { return Cad->nClientDataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger(); }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TdmCadSC> Cad;
    TnFrmConGrid* Consulta = nullptr;
};

TEST_P(ShowCadConsBancoTest, WithoutANameNothingOpensAndAnUnknownOneReachesTheCaller) {
    AbrirCadastro(false);
    // With CadCons empty and no name in the call there is nothing to open: the answer is False,
    // and neither module nor form is created.
    Cad->nClientDataSet->CadCons.clear();
    EXPECT_FALSE(Cad->ShowCadCons(QStringLiteral("CIDADE = 'Leste'"), QString()));
    EXPECT_EQ(nUtilForm::AcharDM(QStringLiteral("dmConsSC")), nullptr);
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmdmConsSC")), nullptr);
    // An unknown name is not treated like a missing one: the factory's exception passes through
    // ShowCadCons.
    EXPECT_THROW(Cad->ShowCadCons(QString(), QStringLiteral("dmNaoExisteSC")), EnClassNotFound);
}

TEST_P(ShowCadConsBancoTest, TheFilterBecomesTheDefaultFilterAndCtrlEnterBringsTheRecord) {
    AbrirCadastro(false);
    // Appended to the filter by the hook, so it starts with " and" and relies on the brackets
    // around the condition passed below.
    Config.FiltroAcrescimo = QStringLiteral(" and (CODIGO < 20)");
    Integer Vistos = -1;
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        Vistos = C.RecordCount();
        Confirmar(F, C, 9);
    });
    ASSERT_TRUE(Cad->ShowCadCons(QStringLiteral("(CIDADE = 'Leste')"), QString()));
    EXPECT_EQ(Config.FiltroVisto.toStdString(), "(CIDADE = 'Leste')");
    // The six multiples of 3 below 20. Without the hook's addition all 16 rows of Leste would
    // show.
    EXPECT_EQ(Vistos, 6);  // 3, 6, ..., 18
    EXPECT_EQ(Atual(), 9);
    // The form stays, in its default state.
    ASSERT_NE(Consulta, nullptr);
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmdmConsSC")), Consulta);
    EXPECT_EQ(Consulta->GetClientDataSet()->Filter(), QString());
    // All 50 rows again: the filter belonged to that one call and does not stay on the kept form.
    EXPECT_EQ(Consulta->GetClientDataSet()->RecordCount(), 50);

    // Esc: False, and the record stays.
    Config.FiltroAcrescimo.clear();
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        // Moves to another row before Esc, so a record wrongly taken over would show as 30 and not
        // 9.
        ASSERT_TRUE(C.Locate(QStringLiteral("CODIGO"), 30, {}));
        Pressionar(F, QStringLiteral("Esc"));
    });
    EXPECT_FALSE(Cad->ShowCadCons(QString(), QString()));
    EXPECT_EQ(Atual(), 9);
}

TEST_P(ShowCadConsBancoTest, AFilterOnAFieldTheConsultationLacksShowsThisModulesRows) {
    Config.SQLCad = Banco->Texto(
        QStringLiteral("select C.CODIGO, C.NOME, C.CIDADE, C.NOME as APELIDO from {s}CLIENTE C where C.CODIGO <= 5"));
    AbrirCadastro(false);
    ASSERT_EQ(Cad->nClientDataSet->RecordCount(), 5);
    QStringList Vistos;
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        for (C.First(); !C.Eof(); C.Next()) {
            Vistos << C.FieldByName(QStringLiteral("CODIGO"))->AsString();
        }
        Confirmar(F, C, 4);
    });
    EXPECT_TRUE(Cad->ShowCadCons(QStringLiteral("APELIDO = 'x'"), QString()));
    EXPECT_EQ(Vistos.join(u',').toStdString(), "1,2,3,4,5");
    // The condition on APELIDO never reached the hook; the five rows were handed over in its
    // place.
    EXPECT_TRUE(Config.FiltroVisto.isEmpty());
    EXPECT_EQ(Atual(), 4);
}

TEST_P(ShowCadConsBancoTest, OnDemandTheConfirmedRecordIsFetched) {
    AbrirCadastro(true);
    ASSERT_EQ(Cad->nClientDataSet->RecordCount(), 0);
    bool Multi = false;
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        // Read while the form is open and checked after the call, because the form returns to its
        // defaults on the way out.
        Multi = F.GetMultiSelecao();
        Confirmar(F, C, 17);
    });
    ASSERT_TRUE(Cad->ShowCadCons(QString(), QString()));
    EXPECT_TRUE(Multi);
    // Only the confirmed row was brought in; the other 49 stay in the database.
    EXPECT_EQ(Codigos().toStdString(), "17");
    EXPECT_EQ(Atual(), 17);
}

TEST_P(ShowCadConsBancoTest, OnDemandTheMultiSelectedRowsAreFetchedOnceEach) {
    AbrirCadastro(true);
    // Row 2 is loaded already: it is not fetched again.
    ASSERT_TRUE(Cad->LocateFetch(QStringLiteral("CODIGO"), 2));
    // Drops whatever loading row 2 logged, so the count below covers only the fetches made by
    // ShowCadCons.
    Cad->Filtros.clear();
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        for (int Codigo : {1, 2, 3, 7}) {
            ASSERT_TRUE(C.Locate(QStringLiteral("CODIGO"), Codigo, {}));
            // Puts the current row into the multi-selection, so each row has to be located first.
            F.actIncluirInclusion()->Execute();
        }
        EXPECT_TRUE(Pressionar(F, QStringLiteral("Ctrl+Enter")));
    });
    ASSERT_TRUE(Cad->ShowCadCons(QString(), QString()));
    EXPECT_EQ(Codigos().toStdString(), "1,2,3,7");
    EXPECT_EQ(Atual(), 7);
    // The missing rows 1, 3 and 7 come in a single fetch with one combined filter, not one by one.
    ASSERT_EQ(Cad->Filtros.size(), 1);
    // The field carries the alias of the record module's query, C, and not the T of the
    // consultation.
    EXPECT_TRUE(Cad->Filtros.first().contains(QStringLiteral("C.CODIGO"))) << Cad->Filtros.first().toStdString();
    // Ends in its default state: the multi-selection cleared.
    EXPECT_EQ(Consulta->nDBGrid()->SelectedRows()->Count(), 0);
}

TEST_P(ShowCadConsBancoTest, ACompositeKeyComparesEachValueWithItsOwnField) {
    Config.SQLCad = Banco->Texto(QStringLiteral("select E.CODIGOEMPRESA, E.CODIGO, E.NOME from {s}CLIENTEEMP E"));
    Config.SQLCons = Banco->Texto(QStringLiteral("select T.CODIGOEMPRESA, T.CODIGO, T.NOME from {s}CLIENTEEMP T"));
    Config.ChaveCad = Config.ChaveCons = QStringLiteral("CODIGOEMPRESA;CODIGO");
    AbrirCadastro(true);
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        for (const auto& [Empresa, Codigo] : {std::pair{1, "O'B) or (1=1"}, std::pair{2, "a;b..c"}, std::pair{1, "2"}}) {
            // Both fields are needed, since each code exists in both companies. The quote is
            // single here because this is a value and not SQL text.
            ASSERT_TRUE(C.Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{Empresa, QString::fromLatin1(Codigo)}, {}));
            F.actIncluirInclusion()->Execute();
        }
        EXPECT_TRUE(Pressionar(F, QStringLiteral("Ctrl+Enter")));
    });
    ASSERT_TRUE(Cad->ShowCadCons(QString(), QString()));
    QStringList L;
    TnClientDataSet* C = Cad->nClientDataSet;
    for (C->First(); !C->Eof(); C->Next()) {
        L << C->FieldByName(QStringLiteral("CODIGOEMPRESA"))->AsString() + u'/' + C->FieldByName(QStringLiteral("CODIGO"))->AsString();
    }
    L.sort();
    // Company 2 also has a code 2. Comparing companies and codes as two separate lists would have
    // brought in 2/2 as well.
    EXPECT_EQ(L.join(u',').toStdString(), "1/2,1/O'B) or (1=1,2/a;b..c");
    ASSERT_FALSE(Cad->Filtros.isEmpty());
    const QString Filtro = Cad->Filtros.first();
    // Three rows make three bracketed groups, joined by two "or".
    EXPECT_EQ(Filtro.count(QStringLiteral(" or (E.")), 2) << Filtro.toStdString();
    // The quote inside the first code is doubled in the filter, so the text after it stays part of
    // the value. In the same way ";" and ".." are compared as plain characters and do not split
    // the second code.
    for (const char* Parte : {"(E.CODIGOEMPRESA = 1 and E.CODIGO = 'O''B) or (1=1')",
                              "(E.CODIGOEMPRESA = 2 and E.CODIGO = 'a;b..c')", "(E.CODIGOEMPRESA = 1 and E.CODIGO = '2')"}) {
        EXPECT_TRUE(Filtro.contains(QLatin1String(Parte))) << Parte << " in " << Filtro.toStdString();
    }
}

TEST_P(ShowCadConsBancoTest, WithoutADeclaredKeyARecordNotLoadedHereIsFoundAfterTheRefresh) {
    // Stands for a module without a declared key; CODIGO is given as the index field instead.
    Config.ChaveCad = QStringLiteral("~");
    AbrirCadastro(false, QStringLiteral("CODIGO"));
    {
        TFDConnection Outra;
        Banco->Configurar(Outra);
        // Inserted over a second connection after the record module was opened, so that module
        // lacks row 51, while the consultation, opened later, has it. The block closes this
        // connection before the consultation starts.
        Outra.ExecSQL(Banco->Texto(QStringLiteral("insert into {s}CLIENTE values (51, 'Novo', 'Norte')")));
    }
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) { Confirmar(F, C, 51); });
    ASSERT_TRUE(Cad->ShowCadCons(QString(), QString()));
    EXPECT_EQ(Atual(), 51);
}

TEST_P(ShowCadConsBancoTest, AFailingFetchReachesTheCallerAndTheFormIsBackToItsDefaults) {
    AbrirCadastro(true);
    // Set after opening, so that only the fetch made by ShowCadCons can fail.
    Config.FalharFetch = true;
    NaConsulta([&](TnFrmConGrid& F, TnClientDataSet& C) {
        ASSERT_TRUE(C.Locate(QStringLiteral("CODIGO"), 5, {}));
        F.actIncluirInclusion()->Execute();
        EXPECT_TRUE(Pressionar(F, QStringLiteral("Ctrl+Enter")));
    });
    EXPECT_THROW(Cad->ShowCadCons(QString(), QString()), Exception);
    ASSERT_NE(Consulta, nullptr);
    // The form is cleaned up on the error path as well; otherwise row 5 would still be selected
    // the next time it is shown.
    EXPECT_EQ(Consulta->nDBGrid()->SelectedRows()->Count(), 0);
    EXPECT_EQ(Cad->nClientDataSet->RecordCount(), 0);
}

// Runs each test twice, once per database.
INSTANTIATE_TEST_SUITE_P(Bancos, ShowCadConsBancoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             // The text becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return std::string(I.param ? "PostgreSQL" : "FirebirdEmbutido");
                         });

}  // namespace
