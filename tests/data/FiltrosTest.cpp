// Filters built from field frames (test frames bound to the fields of table modules) on embedded
// Firebird and on a PostgreSQL database of the test's own: every built WHERE runs and returns its
// rows; dates, the walk, lookup joins; the equality over the preceding index fields, "is null"
// and the companies of a processing group.
#include <gtest/gtest.h>

#include <memory>

#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancoCatalogoTeste.h"

namespace {

using bancoteste::ErroDe;

// A field frame as the filter builder sees it.
class TFrameTeste : public InFraControle {
public:
    // Keeps the field pointer without owning it; the field has to outlive the frame.
    TFrameTeste(TField* Campo, const QString& Texto) : FCampo(Campo), FTexto(Texto) {}
    TField* Field() const override { return FCampo; }
    QString Text() const override { return FTexto; }
    // Looked up at each call, so a test can change the field's definition after the frame was
    // made.
    TnFieldDefinicao* FieldDefinicao() const override { return nUtilDB::Definicao(FCampo); }
    // Lets one frame serve several filters of a test.
    void SetTexto(const QString& T) { FTexto = T; }

private:
    TField* FCampo;
    QString FTexto;
};

// The rows are picked for the searches. "abc" is in two names of company 1, one with it at the
// start and one in capitals in the middle. Company 3 has one name with "%" and one with "_". Code
// 1 exists in three companies, so a code alone does not identify a client. The orders point to
// clients 1, 5 and 3 of company 1.
QStringList Esquema() {
    QStringList C{
        QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, NOME "
                       "varchar(60), CIDADE varchar(30), DATA date, primary key (CODIGOEMPRESA, CODIGO))"),
        QStringLiteral("create table PEDIDO (CODIGOEMPRESA integer not null, NUMERO integer not null, CODCLI "
                       "integer, primary key (CODIGOEMPRESA, NUMERO))"),
        QStringLiteral("insert into CLIENTE values (1, 1, 'abc corp', 'Lins', '2019-03-05')"),
        QStringLiteral("insert into CLIENTE values (1, 2, 'ação ltda', 'Bauru', null)"),
        QStringLiteral("insert into CLIENTE values (1, 3, 'x123y', 'Lins', null)"),
        QStringLiteral("insert into CLIENTE values (1, 4, 'a\\b', 'Tupã', null)"),
        QStringLiteral("insert into CLIENTE values (1, 5, 'ZABCZ', 'Bauru', null)"),
        QStringLiteral("insert into CLIENTE values (2, 1, 'bia', 'Lins', null)"),
        QStringLiteral("insert into CLIENTE values (3, 1, '50% off', 'Lins', null)"),
        QStringLiteral("insert into CLIENTE values (3, 2, '5_0 x', 'Lins', null)"),
        QStringLiteral("create table EMPRESA (CODIGO integer not null primary key, RAZAO varchar(30))"),
        QStringLiteral("insert into EMPRESA values (1, 'Alfa')"),
        QStringLiteral("insert into EMPRESA values (2, 'Beta')"),
        QStringLiteral("insert into PEDIDO values (1, 1, 1)"),
        QStringLiteral("insert into PEDIDO values (1, 2, 5)"),
        QStringLiteral("insert into PEDIDO values (1, 3, 3)"),
    };
    return C;
}

// The alias t_t matters: in SQL mode the expected conditions qualify the columns with it.
const QString SQLClientes = QStringLiteral("select t_t.* from CLIENTE t_t");

// The clients' table module of the lookups: key CODIGO of company 1.
class TdmClienteFiltro : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteFiltro, TnDMClientDataSet)
public:
    explicit TdmClienteFiltro(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // The fixed company in this where clause has to hold in a join too, which is why the
        // joined queries of the test repeat "CODIGOEMPRESA = 1".
        nSQLDataSet->SetCommandText(
            QStringLiteral("select CODIGO, NOME, CIDADE from CLIENTE where CODIGOEMPRESA = 1 order by CODIGO"));
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteFiltro) {}

// The same table written with the alias t_t, the company unqualified.
class TdmClienteFiltroT : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteFiltroT, TnDMClientDataSet)
public:
    explicit TdmClienteFiltroT(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // CODIGO is written with the alias and CODIGOEMPRESA without it, both being key fields.
        // The difference decides which of them take part in the join.
        nSQLDataSet->SetCommandText(QStringLiteral(
            "select t_t.CODIGO, CODIGOEMPRESA, t_t.NOME from CLIENTE t_t where CODIGOEMPRESA = 1"));
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGOEMPRESA;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteFiltroT) {}

// The companies' table module.
class TdmEmpresaFiltro : public TnDMClientDataSet {
    TARNEX_CLASS(TdmEmpresaFiltro, TnDMClientDataSet)
public:
    explicit TdmEmpresaFiltro(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select CODIGO, RAZAO from EMPRESA"));
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmEmpresaFiltro) {}

// Clients whose company's name is itself a lookup (RAZAO through dmEmpresaFiltro).
class TdmClienteFiltroN : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteFiltroN, TnDMClientDataSet)
public:
    explicit TdmClienteFiltroN(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(
            QStringLiteral("select CODIGOEMPRESA, CODIGO from CLIENTE where CODIGOEMPRESA = 1"));
        // The fields are created by hand so that the lookup below finds its key field before the
        // dataset is opened.
        for (const char* Nome : {"CODIGOEMPRESA", "CODIGO"}) {
            auto* F = new TnIntegerField(this);
            F->SetFieldName(QLatin1String(Nome));
            F->SetDataSet(nClientDataSet);
        }
        // The result field RAZAO does not come from this module's own query, so a filter on it
        // needs a second join.
        nUtilDB::AddFieldLookup(nClientDataSet, "CODIGOEMPRESA", "dmEmpresaFiltro", "CODIGO", "RAZAO");
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteFiltroN) {}

// The parameter picks the server: true is PostgreSQL, false is Firebird.
class Filtros : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        // Once for both suites of the fixture.
        static const bool Registrado = [] {
            // Lookups name their modules by text, such as "dmClienteFiltro", so the classes must
            // be registered before a lookup is added.
            RegisterClasses({TdmClienteFiltro::StaticClass(), TdmClienteFiltroT::StaticClass(),
                             TdmEmpresaFiltro::StaticClass(), TdmClienteFiltroN::StaticClass()});
            return true;
        }();
        (void)Registrado;
    }
    void SetUp() override {
        Clientes->nSQLDataSet->SetCommandText(SQLClientes);
        Clientes->nClientDataSetOpen();
    }
    // The orders go first because their lookup fields use the modules deleted after them. The
    // prefix "dmClienteFiltro" also covers the modules ending in T and N. Without this a module
    // made by one test would still be alive in the next one.
    void TearDown() override {
        Pedidos.reset();
        for (TnDM* DM : TnDM::ModulosVivos()) {
            if (DM->Name().startsWith(QStringLiteral("dmClienteFiltro")) ||
                DM->Name().startsWith(QStringLiteral("dmEmpresaFiltro"))) {
                delete DM;
            }
        }
    }

    bool PG() const { return GetParam(); }
    // A column as the server names the fields (lower case on PostgreSQL).
    QString N(const char* Nome) const {
        // PostgreSQL folds unquoted names to lower case, so the fields of an opened query are
        // called "nome" there and NOME on Firebird.
        return PG() ? QString::fromUtf8(Nome).toLower() : QString::fromUtf8(Nome);
    }
    TField* C(const char* Nome) const { return Clientes->nClientDataSet->FieldByName(QLatin1String(Nome)); }
    // Rows of SQL + " where " + Filtro.
    Integer Linhas(const QString& SQL, const QString& Filtro) {
        // The filtered query is wrapped as a subquery, so the server has to parse the whole
        // condition; a malformed one fails here even if its text was expected.
        TDataSet* D = nUtilDB::AbrirSQL(QStringLiteral("select count(*) from (") + SQL + QStringLiteral(" where ") +
                                            Filtro + QStringLiteral(") x"),
                                        rtl::Null());
        // The count is read before the dataset is released, since the field goes with it.
        const Integer R = D->Fields()->Fields(0)->AsInteger();
        nUtilDB::LiberarDataSet(D);
        return R;
    }
    // Shortcut for the tests that care about the text alone: no stop frame, no event, and the last
    // frame used is discarded.
    QString Filtro(const QList<InFraControle*>& Frames, bool ModoSQL = true, bool SemCoringa = false) {
        InFraControle* Ultimo = nullptr;
        return nUtilDB::MontarFiltroDlg(Frames, Ultimo, nullptr, SemCoringa, SQLClientes, ModoSQL, {});
    }

    // Declared before the modules, so the database exists when they are built and is destroyed
    // after them. GetParam can be used here because the parameter is set before the fixture is
    // constructed.
    bancoteste::TBancoCatalogo Banco{GetParam(), Esquema()};
    std::unique_ptr<TnDMClientDataSet> Clientes = std::make_unique<TnDMClientDataSet>();
    std::unique_ptr<TnDMClientDataSet> Pedidos;
};

TEST_P(Filtros, EachFrameValueBecomesALiteralOnlyAndTheWhereReturnsItsRows) {
    // Far longer than the 60 characters of NOME: the condition must still run and find nothing.
    const QString Mil(1000, u'x');
    // Built by the routine for SQL literals, so the expected text follows the form it gives for
    // the current server.
    const QString Data = nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(rtl::EncodeDate(2019, 3, 5)), ftDate);
    // Texts with letters are compared through upper on both sides; "123" and "-- '" have none and
    // go without it. In "ação" the two accented letters become "_", which matches one character
    // each, so the search does not depend on how the server capitalises them. A quote is doubled.
    // A backslash is doubled on PostgreSQL, but on Firebird only when the escape clause is
    // present. Numbers and dates use plain equality.
    const struct {
        const char* Campo;
        QString Texto;
        // Drops the leading "%" and keeps the final one: 'abc%' finds "abc corp" but not "ZABCZ",
        // so the count falls from 2 to 1.
        bool SemCoringa;
        QString Esperado;
        // The count shows that wildcards are literal: "0%" finds "50% off" alone and "_0" finds
        // "5_0 x" alone, while unescaped they would match more rows.
        Integer Linhas;
    } Casos[] = {
        {"NOME", "abc", false, "upper(t_t.NOME) like upper('%abc%')", 2},
        {"NOME", "123", false, "(t_t.NOME) like ('%123%')", 1},
        {"NOME", "abc", true, "upper(t_t.NOME) like upper('abc%')", 1},
        {"NOME", "ação", false, "upper(t_t.NOME) like upper('%a__o%')", 1},
        {"NOME", "a\\b", false, PG() ? "upper(t_t.NOME) like upper('%a\\\\b%')" : "upper(t_t.NOME) like upper('%a\\b%')", 1},
        {"NOME", "o'x", false, "upper(t_t.NOME) like upper('%o''x%')", 0},
        {"NOME", "-- '", false, "(t_t.NOME) like ('%-- ''%')", 0},
        {"NOME", Mil, false, "upper(t_t.NOME) like upper('%" + Mil + "%')", 0},
        // Typed "%" and "_" match only themselves: a backslash escapes them (PostgreSQL's default
        // LIKE escape), on Firebird with an ESCAPE clause.
        {"NOME", "0%", false,
         PG() ? "(t_t.NOME) like ('%0\\%%')" : "(t_t.NOME) like ('%0\\%%') escape '\\'", 1},
        {"NOME", "_0", false,
         PG() ? "(t_t.NOME) like ('%\\_0%')" : "(t_t.NOME) like ('%\\_0%') escape '\\'", 1},
        {"NOME", "a\\b_", false,
         PG() ? "upper(t_t.NOME) like upper('%a\\\\b\\_%')" : "upper(t_t.NOME) like upper('%a\\\\b\\_%') escape '\\'", 0},
        {"CODIGO", "5", false, "t_t.CODIGO = 5", 1},
        {"DATA", "05/03/2019", false, "t_t.DATA = " + Data, 1},
    };
    for (const auto& Caso : Casos) {
        TFrameTeste Frame(C(Caso.Campo), Caso.Texto);
        QString Esperado = Caso.Esperado;
        // The cases are written with upper-case names; this turns the column into the server's
        // spelling and changes nothing on Firebird.
        Esperado.replace(QLatin1String(Caso.Campo), N(Caso.Campo));
        const QString F = Filtro({&Frame}, true, Caso.SemCoringa);
        // The value is shortened in the message, or the case of 1000 characters would flood the
        // output.
        EXPECT_EQ(F, Esperado) << Caso.Texto.left(20).toStdString();
        EXPECT_EQ(Linhas(SQLClientes, F), Caso.Linhas) << F.left(60).toStdString();
    }
}

TEST_P(Filtros, OutsideSqlModeBareNamesAndFilterLiteralsFollowWhatFiltroHeld) {
    TFrameTeste Nome(C("NOME"), QStringLiteral("abc"));
    TFrameTeste Codigo(C("CODIGO"), QStringLiteral("5"));
    TFrameTeste Data(C("DATA"), QStringLiteral("05/03/2019"));
    TnMontarJoin Join;
    // A condition already in Filtro is kept, and the new ones are added behind it with " and ".
    Join.Filtro = QStringLiteral("CODIGOEMPRESA = 1");
    InFraControle* Ultimo = nullptr;
    // Without SQL mode the text is meant for a dataset filter: the columns lose the t_t alias and
    // the date is quoted as it was typed.
    nUtilDB::MontarFiltro(Join, {&Nome, &Codigo, &Data}, Ultimo, nullptr, false, SQLClientes, false, {});
    EXPECT_EQ(Join.Filtro, QStringLiteral("CODIGOEMPRESA = 1 and upper(%1) like upper('%abc%') and %2 = 5 and %3 = "
                                          "'05/03/2019'")
                               .arg(N("NOME"), N("CODIGO"), N("DATA")));
    // The last frame that gave a condition is reported back to the caller.
    EXPECT_EQ(Ultimo, &Data);
    // Plain fields need no join, so the join lists stay empty.
    EXPECT_TRUE(Join.MasterTables.isEmpty());
    // In SQL mode the two conditions run together.
    Codigo.SetTexto(QStringLiteral("1"));
    const QString F = Filtro({&Nome, &Codigo});
    EXPECT_EQ(F, QStringLiteral("upper(t_t.%1) like upper('%abc%') and t_t.%2 = 1").arg(N("NOME"), N("CODIGO")));
    // Company 1's "abc corp" has code 1. The other clients with that code have other names, so the
    // two conditions leave one row.
    EXPECT_EQ(Linhas(SQLClientes, F), 1);
}

TEST_P(Filtros, AnInvalidDateTimeOrTimeStampStopsTheFilter) {
    TFrameTeste Codigo(C("CODIGO"), QStringLiteral("1"));
    // Well formed, but February has no 31st day. The frame sits between two good ones to show what
    // was built before the error and what was not.
    TFrameTeste Data(C("DATA"), QStringLiteral("31/02/2020"));
    TFrameTeste Nome(C("NOME"), QStringLiteral("abc"));
    TnMontarJoin Join;
    InFraControle* Ultimo = nullptr;
    EXPECT_EQ(ErroDe([&] {
                  nUtilDB::MontarFiltro(Join, {&Codigo, &Data, &Nome}, Ultimo, nullptr, false, SQLClientes, true, {});
              }),
              QStringLiteral("EConvertError: MontarFiltro: Data \"31/02/2020\" inválida."));
    // The condition of the first frame is already in Filtro when the error is raised, and nothing
    // comes after it. A caller that catches the error must not use this partial filter.
    EXPECT_EQ(Join.Filtro, QStringLiteral("t_t.%1 = 1").arg(N("CODIGO")));
    TnFieldDefinicao* D = nUtilDB::Definicao(C("DATA"));
    // The check follows the type set in the definition, not the column's own, so one date column
    // can serve for all three messages.
    D->SetTipoDadoOriginal(ftTime);
    Data.SetTexto(QStringLiteral("25:61"));
    EXPECT_EQ(ErroDe([&] { Filtro({&Data}); }), QStringLiteral("EConvertError: MontarFiltro: Time \"25:61\" inválida."));
    D->SetTipoDadoOriginal(ftTimeStamp);
    Data.SetTexto(QStringLiteral("ontem"));
    EXPECT_EQ(ErroDe([&] { Filtro({&Data}); }),
              QStringLiteral("EConvertError: MontarFiltro: TimeStamp \"ontem\" inválida."));
    D->SetTipoDadoOriginal(ftDate);
}

TEST_P(Filtros, TheWalkSkipsEmptyFramesStopsAtAFilledStopFrameAndAsksTheEvent) {
    TFrameTeste Vazio(C("NOME"), QString());
    TFrameTeste Codigo(C("CODIGO"), QStringLiteral("1"));
    TFrameTeste Parada(C("CIDADE"), QString());
    TFrameTeste Nome(C("NOME"), QStringLiteral("bia"));
    // The empty frame stands at both ends: the first must not leave a stray " and " and the last
    // must not count as the last one used.
    const QList<InFraControle*> Frames{&Vazio, &Codigo, &Parada, &Nome, &Vazio};
    // Starts at a frame that cannot be the answer, so the check below proves that the call has set
    // it.
    InFraControle* Ultimo = &Vazio;
    // An empty stop frame does not stop; the empty last frame leaves the last one used.
    QString F = nUtilDB::MontarFiltroDlg(Frames, Ultimo, &Parada, false, SQLClientes, true, {});
    EXPECT_EQ(F, QStringLiteral("t_t.%1 = 1 and upper(t_t.%2) like upper('%bia%')").arg(N("CODIGO"), N("NOME")));
    EXPECT_EQ(Ultimo, &Nome);
    // Code 1 exists in three companies, and the name "bia" leaves the one of company 2.
    EXPECT_EQ(Linhas(SQLClientes, F), 1);
    // A filled stop frame ends the walk.
    Parada.SetTexto(QStringLiteral("Lins"));
    F = nUtilDB::MontarFiltroDlg(Frames, Ultimo, &Parada, false, SQLClientes, true, {});
    // The stop frame's own condition is part of the filter; the name frame behind it is not
    // reached.
    EXPECT_EQ(F, QStringLiteral("t_t.%1 = 1 and upper(t_t.%2) like upper('%Lins%')").arg(N("CODIGO"), N("CIDADE")));
    EXPECT_EQ(Ultimo, &Parada);
    // The event sees each frame and its expression; False drops the condition, a changed one stays.
    QStringList Vistos;
    const auto Evento = [&](InFraControle* Frame, const QString& Campo, QString& Condicao, bool ModoSQL) {
        Vistos << Campo;
        EXPECT_TRUE(ModoSQL);
        // Returning false drops the condition. The frame is still listed in Vistos, since the
        // event was asked before the decision.
        if (Frame == &Codigo) {
            return false;
        }
        Condicao = u'(' + Condicao + u')';
        return true;
    };
    F = nUtilDB::MontarFiltroDlg(Frames, Ultimo, nullptr, false, SQLClientes, true, TnMontarFiltroEvento(Evento));
    // The event gets the qualified column names in frame order, and is not called for the two
    // empty frames.
    EXPECT_EQ(Vistos, (QStringList{"t_t." + N("CODIGO"), "t_t." + N("CIDADE"), "t_t." + N("NOME")}));
    EXPECT_EQ(F, QStringLiteral("(upper(t_t.%1) like upper('%Lins%')) and (upper(t_t.%2) like upper('%bia%'))")
                     .arg(N("CIDADE"), N("NOME")));
    // List frames need the interval routines of the data modules.
    nUtilDB::Definicao(C("CIDADE"))->SetTipoControle(ntcComboBox);
    EXPECT_EQ(ErroDe([&] { Filtro({&Parada}); }),
              QStringLiteral("Exception: MontarFiltro: filtro de intervalo não disponível."));
    nUtilDB::Definicao(C("CIDADE"))->SetTipoControle(ntcEdit);
}

// The joined query is checked on Firebird.
class FiltrosLookup : public Filtros {};

TEST_P(FiltrosLookup, LookupFieldsJoinTheirTablesUnderOneAliasEach) {
    Pedidos = std::make_unique<TnDMClientDataSet>();
    Pedidos->SetName(QStringLiteral("dmPedido"));
    Pedidos->nSQLDataSet->SetCommandText(QStringLiteral("select t_t.* from PEDIDO t_t"));
    // These fields must exist before the lookups are added, because the lookups use CODCLI and
    // CODIGOEMPRESA as their key fields.
    for (const char* Nome : {"CODIGOEMPRESA", "NUMERO", "CODCLI"}) {
        auto* F = new TnIntegerField(Pedidos.get());
        F->SetFieldName(QLatin1String(Nome));
        F->SetDataSet(Pedidos->nClientDataSet);
    }
    TDataSet* P = Pedidos->nClientDataSet;
    // The routine returns a list; value(0) gives null for an empty one, so a failed lookup ends at
    // an assertion and not in an index error.
    TField* Nome = nUtilDB::AddFieldLookup(P, "CODCLI", "dmClienteFiltro", "CODIGO", "NOME").value(0);
    TField* Cidade = nUtilDB::AddFieldLookup(P, "CODCLI", "dmClienteFiltro", "CODIGO", "CIDADE").value(0);
    ASSERT_NE(Nome, nullptr);
    // A lookup whose query writes "t_t.".
    TField* NomeT = nUtilDB::AddFieldLookup(P, "CODIGOEMPRESA;CODCLI", "dmClienteFiltroT", "CODIGOEMPRESA;CODIGO", "NOME").value(0);
    // A lookup whose result is a lookup of the lookup dataset.
    TScriptedInteraction Script;
    // While the guard lives, user prompts go to the script, so a message raised while a module is
    // made cannot block the run. The assertion below prints what the script recorded.
    rtl::TInteractionGuard Guarda{Script};
    TField* Razao = nUtilDB::AddFieldLookup(P, "CODCLI", "dmClienteFiltroN", "CODIGO", "RAZAO").value(0);
    ASSERT_NE(Cidade, nullptr);
    ASSERT_NE(NomeT, nullptr);
    ASSERT_NE(Razao, nullptr) << Script.Verify().toStdString();
    // Opened once all lookups are in place, so the dataset starts with its complete set of fields.
    Pedidos->nClientDataSetOpen();

    TFrameTeste FNome(Nome, QStringLiteral("abc"));
    TFrameTeste FCidade(Cidade, QStringLiteral("lins"));
    TnMontarJoin Join;
    InFraControle* Ultimo = nullptr;
    nUtilDB::MontarFiltro(Join, {&FNome, &FCidade}, Ultimo, nullptr, false, Pedidos->nSQLDataSet->CommandText(), true, {});
    // The alias of a join is "t_m_" plus the CRC16 of the result field's name. Two results from
    // the same table therefore get two joins, each under its own alias.
    const QString A1 = QStringLiteral("t_m_") + nUtilArquivo::CRC16Texto(QStringLiteral("NOME"));
    const QString A2 = QStringLiteral("t_m_") + nUtilArquivo::CRC16Texto(QStringLiteral("CIDADE"));
    // The lists of the join are parallel texts cut by this separator: the first parts of all of
    // them describe the first join, the second parts the second.
    const QString Sep = QStringLiteral("{__Separador__}");
    EXPECT_EQ(Join.MasterTables, "CLIENTE" + Sep + "CLIENTE");
    EXPECT_EQ(Join.MasterFields, "CODIGO" + Sep + "CODIGO");
    EXPECT_EQ(Join.IndexFieldNames, "CODCLI" + Sep + "CODCLI");
    EXPECT_EQ(Join.AliasMaster, A1 + Sep + A2);
    EXPECT_EQ(Join.Alias, "t_t" + Sep + "t_t");
    // An order without a matching client has nulls in a left join; coalesce turns them into an
    // empty text for the comparison.
    EXPECT_EQ(Join.Filtro, QStringLiteral("upper(coalesce(%1.NOME, '')) like upper('%abc%') and upper(coalesce(%2.CIDADE, "
                                          "'')) like upper('%lins%')")
                               .arg(A1, A2));
    // The joins the table module would add, and the rows.
    const QString SQL = QStringLiteral(
                            "select t_t.* from PEDIDO t_t left join CLIENTE %1 on %1.CODIGOEMPRESA = 1 and %1.CODIGO = "
                            "t_t.CODCLI left join CLIENTE %2 on %2.CODIGOEMPRESA = 1 and %2.CODIGO = t_t.CODCLI")
                            .arg(A1, A2);
    // The orders lead to "abc corp" in Lins, "ZABCZ" in Bauru and "x123y" in Lins. Name and city
    // together leave the first order; without the city, below, the second one is found as well.
    EXPECT_EQ(Linhas(SQL, Join.Filtro), 1);
    FCidade.SetTexto(QString());
    EXPECT_EQ(Linhas(SQL, Filtro({&FNome, &FCidade})), 2);

    // Of the lookup whose query writes "t_t.", only the keys written so join.
    TFrameTeste FNomeT(NomeT, QStringLiteral("x"));
    TnMontarJoin JoinT;
    nUtilDB::MontarFiltro(JoinT, {&FNomeT}, Ultimo, nullptr, false, QString(), true, {});
    // The lookup pairs two keys, CODIGOEMPRESA with CODIGOEMPRESA and CODIGO with CODCLI; the
    // first pair is missing from both lists.
    EXPECT_EQ(JoinT.MasterFields, QStringLiteral("CODIGO"));
    EXPECT_EQ(JoinT.IndexFieldNames, QStringLiteral("CODCLI"));
    EXPECT_EQ(JoinT.MasterTables, QStringLiteral("CLIENTE"));

    // The nested lookup joins the companies to the clients' alias, under an alias of its own.
    TFrameTeste FRazao(Razao, QStringLiteral("alfa"));
    TnMontarJoin JoinN;
    nUtilDB::MontarFiltro(JoinN, {&FRazao}, Ultimo, nullptr, false, QString(), true, {});
    const QString R = QStringLiteral("t_m_") + nUtilArquivo::CRC16Texto(QStringLiteral("RAZAO"));
    // The suffix keeps the second table of the chain apart, as both aliases come from the same
    // field name, RAZAO.
    const QString R2 = R + QStringLiteral("_2");
    EXPECT_EQ(JoinN.MasterTables, "CLIENTE" + Sep + "EMPRESA");
    EXPECT_EQ(JoinN.MasterFields, "CODIGO" + Sep + "CODIGO");
    EXPECT_EQ(JoinN.IndexFieldNames, "CODCLI" + Sep + "CODIGOEMPRESA");
    EXPECT_EQ(JoinN.AliasMaster, R + Sep + R2);
    // The left side of each join: the clients hang on the main query's t_t, the companies on the
    // clients' alias. The order of the entries matters, since the second join uses an alias that
    // the first one introduces.
    EXPECT_EQ(JoinN.Alias, "t_t" + Sep + R);
    // The condition refers to the end of the chain, the companies' alias, and not to the clients.
    EXPECT_EQ(JoinN.Filtro, QStringLiteral("upper(coalesce(%1.RAZAO, '')) like upper('%alfa%')").arg(R2));
    const QString SQLN = QStringLiteral(
                             "select t_t.* from PEDIDO t_t left join CLIENTE %1 on %1.CODIGOEMPRESA = 1 and %1.CODIGO = "
                             "t_t.CODCLI left join EMPRESA %2 on %2.CODIGO = %1.CODIGOEMPRESA")
                             .arg(R, R2);
    // All three orders belong to clients of company 1, whose name is "Alfa"; "beta", below, finds
    // none.
    EXPECT_EQ(Linhas(SQLN, JoinN.Filtro), 3);
    FRazao.SetTexto(QStringLiteral("beta"));
    EXPECT_EQ(Linhas(SQLN, Filtro({&FRazao})), 0);
}

TEST_P(Filtros, EqualityOverTheIndexFieldsBeforeAField) {
    TnClientDataSet* D = Clientes->nClientDataSet;
    // The index order defines what "before" means, and First moves to the record whose values are
    // used, company 1 with client 1.
    D->SetIndexFieldNames(N("CODIGOEMPRESA") + u';' + N("CODIGO"));
    D->First();
    EXPECT_EQ(nUtilDB::MontarFiltroIndiceAnterior(C("CODIGO")), N("CODIGOEMPRESA") + QStringLiteral("=1"));
    // The first field of the index has nothing before it, and NOME is not in the index at all;
    // both give an empty text.
    EXPECT_EQ(nUtilDB::MontarFiltroIndiceAnterior(C("CODIGOEMPRESA")), QString());
    EXPECT_EQ(nUtilDB::MontarFiltroIndiceAnterior(C("NOME")), QString());
    // Clear needs a record in edit state. The null must become "is null", as an SQL comparison
    // with "=" against null is not true for any row; Cancel then restores the company.
    D->Edit();
    C("CODIGOEMPRESA")->Clear();
    EXPECT_EQ(nUtilDB::MontarFiltroIndiceAnterior(C("CODIGO")), N("CODIGOEMPRESA") + QStringLiteral(" is null"));
    D->Cancel();
    // With a source field the values come from its dataset.
    TnClientDataSet Origem;
    Origem.FieldDefs()->Add(N("CODIGOEMPRESA"), ftInteger);
    Origem.FieldDefs()->Add(N("CODIGO"), ftInteger);
    Origem.CreateDataSet();
    // Company 2 differs from the current client's company 1, so the result "=2" shows which
    // dataset was read. The 9 does not appear, because CODIGO itself is not among the fields
    // before it.
    Origem.AppendRecord({2, 9});
    EXPECT_EQ(nUtilDB::MontarFiltroIndiceAnterior(C("CODIGO"), Origem.FieldByName(N("CODIGO"))),
              N("CODIGOEMPRESA") + QStringLiteral("=2"));
}

TEST_P(Filtros, CompaniesOfAProcessingGroupFromTheScript) {
    TFDConnection Con;
    Banco.Configurar(Con);
    Con.ExecSQL(QStringLiteral("create table GRUPOEMP (CODIGOGRUPOPROC integer, CODIGOEMPRESAPROC integer)"));
    // Inserted out of order on purpose: the result "1..3" has to be sorted and joined into a
    // range.
    for (int E : {3, 1, 2}) {
        Con.ExecSQL(QStringLiteral("insert into GRUPOEMP values (5, %1)").arg(E));
    }
    Con.Close();
    // Supplies the query under its script name; the group number takes the place of the parameter
    // CodigoGrupoProc.
    bancoteste::Scripts(QStringLiteral(
        "[('GRUPOEMPRESA01.SQL', 'select CODIGOEMPRESAPROC from GRUPOEMP where CODIGOGRUPOPROC = :CodigoGrupoProc')]"));
    EXPECT_EQ(nUtilDB::PegarEmpresasGrupoProc(5, QString(), true), QStringLiteral("1..3"));
    // The last argument decides what a group without companies means: true raises the error, false
    // returns "0".
    EXPECT_EQ(ErroDe([] { nUtilDB::PegarEmpresasGrupoProc(7, QString(), true); }),
              QStringLiteral("Exception: Grupo de processamento não encontrado: 7"));
    EXPECT_EQ(nUtilDB::PegarEmpresasGrupoProc(7, QString(), false), QStringLiteral("0"));
}

TEST(FiltrosTextos, GroupZeroTakesACheckedCompanyList) {
    // Blanks and line ends around the list are trimmed, while the inner text stays as written,
    // including the space after the comma. Both separators and the ".." range are accepted.
    EXPECT_EQ(nUtilDB::PegarEmpresasGrupoProc(0, QStringLiteral(" 1, 2 "), true), QStringLiteral("1, 2"));
    EXPECT_EQ(nUtilDB::PegarEmpresasGrupoProc(0, QStringLiteral("1;2..4\r\n"), true), QStringLiteral("1;2..4"));
    // Parentheses, words, a comment mark and quotes do not belong to a list of numbers. The
    // refusal comes even with the last argument false, so that argument does not switch the check
    // off.
    for (const char* Ruim : {"1) or (1=1", "1, 2 -- x", "1,'2'"}) {
        EXPECT_EQ(ErroDe([&] { nUtilDB::PegarEmpresasGrupoProc(0, QString::fromLatin1(Ruim), false); }),
                  QStringLiteral("Exception: PegarEmpresasGrupoProc: lista de empresas inválida: ") + QLatin1String(Ruim));
    }
}

TEST(FiltrosTextos, EqualNullBecomesIsNullOutsideLiterals) {
    // The replacement takes "=" with at most one space on each side, in any letter case. It leaves
    // quoted texts alone, where a doubled quote does not end the literal, and also words that just
    // begin with null, such as nullif. The operators "<=", ">=" and "!=" are not touched, and two
    // spaces before null prevent a match.
    const std::pair<const char*, const char*> Casos[] = {
        {"A = null", "A is null"},
        {"A=NULL", "A is null"},
        {"A = Null and B=null", "A is null and B is null"},
        {"X = 'a = null'", "X = 'a = null'"},
        {"X = 'it''s' and Y=null", "X = 'it''s' and Y is null"},
        {"A = nullif(B, 0)", "A = nullif(B, 0)"},
        {"A <= null or A >= null or A != null", "A <= null or A >= null or A != null"},
        {"A =  null", "A =  null"},
    };
    for (const auto& [Texto, Esperado] : Casos) {
        EXPECT_EQ(nUtilDB::CorrigirIgualNull(QString::fromLatin1(Texto)), QString::fromLatin1(Esperado)) << Texto;
    }
}

// The value false stands for Firebird, so the joined queries run on that server alone.
INSTANTIATE_TEST_SUITE_P(Firebird, FiltrosLookup, ::testing::Values(false));
// Bool gives both values, so each test of the suite runs once per server. The function names the
// runs after the server, which makes a failure readable and lets a filter select one of them.
INSTANTIATE_TEST_SUITE_P(Bancos, Filtros, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
});

}  // namespace
