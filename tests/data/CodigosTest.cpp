// Generated codes and random values: when a field needs a code, its largest value per type and
// definition, next codes within the preceding index fields on embedded Firebird and PostgreSQL,
// random values from an injected source and AutoRandom through link frames and lookup data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancoCatalogoTeste.h"

namespace {

using bancoteste::ErroDe;

// A memory client dataset with the given fields, open.
struct TCampoTeste {
    const char* Nome;
    TFieldType Tipo;
    // Counts for types that have a size, such as 5 for a ftString; the others pass 0.
    Integer Tamanho;
};
// The definitions have to be complete before CreateDataSet, which builds the fields from them.
void Criar(TnClientDataSet& D, std::initializer_list<TCampoTeste> Campos) {
    for (const TCampoTeste& C : Campos) {
        D.FieldDefs()->Add(QLatin1String(C.Nome), C.Tipo, C.Tamanho);
    }
    D.CreateDataSet();
}

// Returns the definition attached to the field, so what a test sets through it is what the
// functions under test read later.
TnFieldDefinicao* Def(TDataSet& D, const char* Nome) {
    return nUtilDB::Definicao(D.FieldByName(QLatin1String(Nome)));
}

// During an insert a value already present does not matter: CODIGO holds 4 and still needs a code.
// In edit only a null counts, and in browse, after Post, the answer is false. OUTRO lacks the
// AutoIncrementar mark and a null pointer is accepted; both give false.
TEST(Codigos, ACodeIsNeededWhileInsertingOrForANullFieldInEdit) {
    TnClientDataSet D;
    Criar(D, {{"CODIGO", ftInteger, 0}, {"OUTRO", ftInteger, 0}});
    Def(D, "CODIGO")->SetAutoIncrementar(true);
    TField* Codigo = D.FieldByName(QStringLiteral("CODIGO"));
    TField* Outro = D.FieldByName(QStringLiteral("OUTRO"));
    D.Append();
    Codigo->SetAsInteger(4);
    EXPECT_TRUE(nUtilDB::PrecisaAutoIncrementar(Codigo));
    EXPECT_FALSE(nUtilDB::PrecisaAutoIncrementar(Outro));
    D.Post();
    EXPECT_FALSE(nUtilDB::PrecisaAutoIncrementar(Codigo));
    D.Edit();
    EXPECT_FALSE(nUtilDB::PrecisaAutoIncrementar(Codigo));
    Codigo->Clear();
    EXPECT_TRUE(nUtilDB::PrecisaAutoIncrementar(Codigo));
    D.Cancel();
    EXPECT_FALSE(nUtilDB::PrecisaAutoIncrementar(nullptr));
}

TEST(Codigos, LargestValuePerTypeAndDefinition) {
    TnClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("I4"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("I2"), ftSmallint);
    D.FieldDefs()->Add(QStringLiteral("DEC"), ftBCD, 2)->SetPrecision(15);
    D.FieldDefs()->Add(QStringLiteral("DEC20"), ftBCD, 2)->SetPrecision(15);
    D.FieldDefs()->Add(QStringLiteral("TXT"), ftString, 10);
    D.FieldDefs()->Add(QStringLiteral("MAXV"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("I8"), ftLargeint);
    D.FieldDefs()->Add(QStringLiteral("I8D"), ftLargeint);
    D.CreateDataSet();
    // A length sets the number of nines, so 4 gives 9999, but the type caps it: 9 digits on a
    // smallint still give 32767. DEC has 15 digits with 2 decimals, which leaves 13 nines, and a
    // length of 20 does not raise that. A text field takes its 6 digits from DadoEscala, not from
    // its size of 10.
    Def(D, "I4")->SetMaxLength(4);
    Def(D, "I2")->SetMaxLength(9);
    Def(D, "DEC20")->SetMaxLength(20);
    Def(D, "TXT")->SetDadoEscala(6);
    static_cast<TIntegerField*>(D.FieldByName(QStringLiteral("MAXV")))->SetMaxValue(500);
    // Without a length a large integer stops at the 32-bit maximum, 2147483647. With 30 digits
    // asked for it stops at 18 nines, as 19 would not fit into 64 bits.
    Def(D, "I8D")->SetMaxLength(30);
    const std::pair<const char*, Int64> Casos[] = {
        {"I4", 9999},           {"I2", 32767},    {"DEC", 9999999999999}, {"DEC20", 9999999999999},
        {"TXT", 999999},        {"MAXV", 500},    {"I8", 2147483647},     {"I8D", 999999999999999999},
    };
    for (const auto& [Nome, Maximo] : Casos) {
        EXPECT_EQ(nUtilDB::PegarValorMaximoCampo(D.FieldByName(QLatin1String(Nome))), Maximo) << Nome;
    }
    // Oracle keeps the digits of a 2-byte field.
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    EXPECT_EQ(nUtilDB::PegarValorMaximoCampo(D.FieldByName(QStringLiteral("I2"))), 999999999);
    // The kind is global state; leaving it at Oracle would change the limits and statements seen
    // by later tests.
    nTipos::ResetTipoConAtual();
    TnDMClientDataSet Modulo;
    EXPECT_EQ(Modulo.PegarAutoIncMaximo(D.FieldByName(QStringLiteral("I4"))), 9999);
}

class CodigosServidor : public ::testing::TestWithParam<bool> {
protected:
    // Company 2 uses codes 1 to 3, and company 3 uses 1 to 9 except 5. Together they cover the
    // plain next code, the gap search and, once 5 is inserted, the full range.
    static QStringList Esquema() {
        QStringList C{QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                                     "NOME varchar(20), primary key (CODIGOEMPRESA, CODIGO))")};
        for (int Codigo : {1, 2, 3}) {
            C << QStringLiteral("insert into CLIENTE values (2, %1, 'x')").arg(Codigo);
        }
        for (int Codigo : {1, 2, 3, 4, 6, 7, 8, 9}) {
            C << QStringLiteral("insert into CLIENTE values (3, %1, 'y')").arg(Codigo);
        }
        return C;
    }
    // The trace comes after the module has opened its dataset, so that first query is not counted.
    void SetUp() override {
        Modulo.nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE"));
        Modulo.nClientDataSetOpen();
        // The index order defines the scope of a code: CODIGOEMPRESA stands before CODIGO, so
        // codes are numbered within one company.
        D()->SetIndexFieldNames(QStringLiteral("CODIGOEMPRESA;CODIGO"));
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open) {
                ++Consultas;
            }
        });
    }
    TnClientDataSet* D() { return Modulo.nClientDataSet; }
    TField* Campo(const char* Nome) { return D()->FieldByName(QLatin1String(Nome)); }
    // A new record of the company, its code to be generated.
    void Novo(int Empresa) {
        D()->Append();
        // The company must be filled before a code is asked for, since it limits the search.
        Campo("CODIGOEMPRESA")->SetAsInteger(Empresa);
    }

    // Declared before Modulo, so the database exists when the module is constructed and is
    // destroyed after it.
    bancoteste::TBancoCatalogo Banco{GetParam(), Esquema()};
    TnDMClientDataSet Modulo;
    int Consultas = 0;
};

TEST_P(CodigosServidor, NextCodesWithinTheCompanyAndTheFieldsLargestValue) {
    Novo(2);
    Consultas = 0;
    EXPECT_EQ(nUtilDB::ProximoCodigoCampoSomente(Campo("CODIGO")), 4);
    EXPECT_EQ(nUtilDB::ProximoCodigoCampo(Campo("CODIGO")), 4);
    // Each of the two calls ran its own query, so the second did not reuse a remembered value and
    // sees rows added in the meantime.
    EXPECT_EQ(Consultas, 2);
    D()->Cancel();
    Novo(9);
    // Company 9 has no rows, so numbering starts at 1.
    EXPECT_EQ(nUtilDB::ProximoCodigoCampo(Campo("CODIGO")), 1);
    D()->Cancel();

    // Codes 1..4 and 6..9 of company 3 in use, at most 9: the gap.
    nUtilDB::Definicao(Campo("CODIGO"))->SetMaxLength(1);
    Novo(3);
    // This function just adds 1 to the largest code, 9 + 1 = 10, and pays no heed to the limit.
    // The next one keeps within 1..9 and returns the free 5.
    EXPECT_EQ(nUtilDB::ProximoCodigoCampoSomente(Campo("CODIGO")), 10);
    EXPECT_EQ(nUtilDB::ProximoCodigoCampo(Campo("CODIGO")), 5);
    Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("insert into CLIENTE values (3, 5, 'z')"));
    // With 5 taken as well, no code is left in 1..9, and the call raises an error naming the range
    // instead of returning a code beyond it.
    EXPECT_EQ(ErroDe([&] { nUtilDB::ProximoCodigoCampo(Campo("CODIGO")); }),
              QStringLiteral("Exception: Não existem mais valores disponíveis no intervalo 1..9"));
    D()->Cancel();
}

INSTANTIATE_TEST_SUITE_P(Bancos, CodigosServidor, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
});

// The random source is global, so it is reset after each test; otherwise later draws would go on
// returning a fixed value.
class Aleatorios : public ::testing::Test {
protected:
    void TearDown() override { rtl::ResetRandom(); }
    // Every draw gives V.
    static void Sempre(Double V) {
        // V is captured by copy because the source is called long after this function has
        // returned.
        rtl::SetRandomSource([V] { return V; });
    }
};

TEST_F(Aleatorios, RandomValuesPerKindAtTheEndsOfTheirRanges) {
    TnClientDataSet D;
    Criar(D, {{"LISTA", ftInteger, 0},
              {"I3", ftInteger, 0},
              {"I0", ftInteger, 0},
              {"DEC", ftFloat, 0},
              {"TXT", ftString, 5},
              {"DIA", ftDate, 0},
              {"HORA", ftTime, 0},
              {"QUANDO", ftTimeStamp, 0},
              {"OBS", ftMemo, 0},
              {"SIM", ftBoolean, 0}});
    // The part after "=" is the value drawn, so the results are 1, 0 or 7 and not the captions.
    Def(D, "LISTA")->NomesValores()->SetText(QStringLiteral("Ativo=1\r\nInativo=0\r\nOutro=7"));
    Def(D, "I3")->SetMaxLength(3);
    const auto Valor = [&](const char* Nome) { return nUtilDB::GerarValorAleatorio(D.FieldByName(QLatin1String(Nome))); };
    // Draws lie from 0 up to but not including 1, so a value just under 1 reaches the upper end of
    // a range.
    const Double Quase = 1 - 1e-12;
    Sempre(0);
    EXPECT_EQ(Valor("LISTA").toString(), QStringLiteral("1"));
    // Three digits give 1 to 998: a draw of 0 gives 1, 0.5 gives 1 + 499 = 500, and one just under
    // 1 gives 998. Neither 0 nor 999 comes up.
    EXPECT_EQ(Valor("I3").toLongLong(), 1);
    EXPECT_EQ(Valor("DEC").toDouble(), 0.0);
    EXPECT_EQ(Valor("TXT").toString(), QStringLiteral("AAAAA"));
    EXPECT_EQ(Valor("DIA").toInt(), 0);
    EXPECT_EQ(rtl::VarToDateTime(Valor("HORA")).Value, 0.0);
    Sempre(Quase);
    EXPECT_EQ(Valor("LISTA").toString(), QStringLiteral("7"));
    EXPECT_EQ(Valor("I3").toLongLong(), 998);
    // Without a length the integer behaves as if it had nine digits, again ending one below the
    // largest.
    EXPECT_EQ(Valor("I0").toLongLong(), 999999998);
    EXPECT_DOUBLE_EQ(Valor("DEC").toDouble(), 9999.99);
    EXPECT_EQ(Valor("TXT").toString(), QStringLiteral("ZZZZZ"));
    // The upper date is excluded, so the last day possible is 30 December 2050. Times end at
    // 23:00, hence 23/24 of a day, and a timestamp is the sum of both parts.
    EXPECT_EQ(Valor("DIA").toInt(), int(rtl::EncodeDate(2050, 12, 31).Value) - 1);
    EXPECT_DOUBLE_EQ(rtl::VarToDateTime(Valor("HORA")).Value, 23.0 / 24.0);
    EXPECT_DOUBLE_EQ(rtl::VarToDateTime(Valor("QUANDO")).Value, rtl::EncodeDate(2050, 12, 30).Value + 23.0 / 24.0);
    EXPECT_EQ(Valor("OBS").toString(), QStringLiteral("bblloobb"));
    // A type with no generator, here a boolean, yields null rather than an error.
    EXPECT_TRUE(rtl::VarIsNull(Valor("SIM")));
    // A value list wins over the type, whatever the draw.
    for (Double V : {0.1, 0.4, 0.7}) {
        Sempre(V);
        EXPECT_TRUE((QStringList{"1", "0", "7"}).contains(Valor("LISTA").toString()));
    }
    // AutoRandom sets it.
    Sempre(0.5);
    // The dataset must be in an inserting or editing state, since AutoRandom writes into the
    // field.
    D.Append();
    nUtilDB::AutoRandom(D.FieldByName(QStringLiteral("I3")));
    EXPECT_EQ(D.FieldByName(QStringLiteral("I3"))->AsInteger(), 500);
    D.Cancel();
}

// A link frame whose consultation offers the given dataset.
class TLinkTeste : public TComponent, public InFraCtrlLink {
public:
    explicit TLinkTeste(TnClientDataSet* Consulta) : FConsulta(Consulta) {}
    void PrepararConsulta() override { Passos << QStringLiteral("preparar"); }
    TnClientDataSet* ConsultaDataSet() const override { return FConsulta; }
    void OkConsulta(bool AOk) override {
        // The record number is read at the moment of confirmation, so the log shows which record
        // the draw had selected by then.
        Passos << QStringLiteral("ok %1 no %2").arg(AOk).arg(FConsulta->RecNo());
    }
    QStringList Passos;

private:
    // Not owned; the dataset must outlive the frame.
    TnClientDataSet* FConsulta;
};

TEST_F(Aleatorios, ALinkFrameTakesARandomRecordOfItsConsultation) {
    TnClientDataSet Consulta;
    Criar(Consulta, {{"CODIGO", ftInteger, 0}});
    for (int I = 1; I <= 3; ++I) {
        Consulta.AppendRecord({I});
    }
    TnClientDataSet D;
    Criar(D, {{"CODCLI", ftInteger, 0}});
    // The lookup field has no dataset of its own here, so the records come from the frame's
    // consultation.
    TStringField Lookup;
    TLinkTeste Link(&Consulta);
    Def(D, "CODCLI")->SetFieldLookup(&Lookup);
    Def(D, "CODCLI")->SetControl(&Link);
    Sempre(0.5);
    nUtilDB::AutoRandom(D.FieldByName(QStringLiteral("CODCLI")));
    // A draw of 0.5 over three records skips one (0.5 * 3 = 1.5, cut to 1) and lands on record 2.
    // The consultation has to be prepared before it is moved and confirmed.
    EXPECT_EQ(Link.Passos, (QStringList{"preparar", "ok 1 no 2"}));
    // Link and Lookup are declared after D and so are destroyed before it; the definition must not
    // keep pointers to them.
    Def(D, "CODCLI")->SetControl(nullptr);
    Def(D, "CODCLI")->SetFieldLookup(nullptr);
}

// The companies share no client code, 1 and 2 against 7 and 8, so the chosen code alone tells
// which company it came from.
class AleatoriosFirebird : public Aleatorios {
protected:
    bancoteste::TBancoCatalogo Banco{
        false,
        {QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, primary key "
                        "(CODIGOEMPRESA, CODIGO))"),
         QStringLiteral("insert into CLIENTE values (1, 1)"), QStringLiteral("insert into CLIENTE values (1, 2)"),
         QStringLiteral("insert into CLIENTE values (2, 7)"), QStringLiteral("insert into CLIENTE values (2, 8)")}};
};

TEST_F(AleatoriosFirebird, ACompositeLinkKeyPicksAClientOfTheFilledCompany) {
    TDataSet* Clientes = nUtilDB::AbrirSQL(QStringLiteral("select CODIGOEMPRESA, CODIGO from CLIENTE order by 1, 2"),
                                           rtl::Null(), true);
    // Lets the four rows through and serves as a marker: AutoRandom narrows the dataset to one
    // company and must put this filter back afterwards.
    Clientes->SetFilter(QStringLiteral("CODIGO > 0"));
    Clientes->SetFiltered(true);
    TnClientDataSet Pedido;
    Criar(Pedido, {{"CODIGOEMPRESA", ftInteger, 0}, {"CODCLI", ftInteger, 0}});
    TField* CodCli = Pedido.FieldByName(QStringLiteral("CODCLI"));
    CodCli->SetDisplayLabel(QStringLiteral("Cliente"));
    TStringField Lookup;
    Lookup.SetLookupDataSet(Clientes);
    TnFieldDefinicao* D = nUtilDB::Definicao(CodCli);
    D->SetFieldLookup(&Lookup);
    // The two lists are paired by position: CODIGOEMPRESA with CODIGOEMPRESA, and CODCLI with the
    // client's CODIGO.
    D->SetLinkKeyFields(QStringLiteral("CODIGOEMPRESA;CODCLI"));
    D->SetLinkLookupKeyFields(QStringLiteral("CODIGOEMPRESA;CODIGO"));
    // Checks the filter text, its switch and the row count; four rows mean that no company
    // restriction was left behind.
    const auto Restaurado = [&] {
        EXPECT_EQ(Clientes->Filter(), QStringLiteral("CODIGO > 0"));
        EXPECT_TRUE(Clientes->Filtered());
        EXPECT_EQ(Clientes->RecordCount(), 4);
    };

    Pedido.Append();
    Pedido.FieldByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(2);
    // The two draws reach both ends of company 2's clients: 0.0 picks the first, 7, and 0.99 the
    // last, 8. The company already entered stays as it is.
    for (Double V : {0.0, 0.99}) {
        Sempre(V);
        nUtilDB::AutoRandom(CodCli);
        EXPECT_EQ(Pedido.FieldByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 2);
        EXPECT_EQ(CodCli->AsInteger(), V == 0.0 ? 7 : 8);
        Restaurado();
    }
    // Without a company any client, its company copied too.
    Pedido.FieldByName(QStringLiteral("CODIGOEMPRESA"))->Clear();
    // With the company null the four rows are candidates, and a draw of 0 takes the first in query
    // order, company 1 with client 1.
    Sempre(0.0);
    nUtilDB::AutoRandom(CodCli);
    EXPECT_EQ(Pedido.FieldByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 1);
    EXPECT_EQ(CodCli->AsInteger(), 1);
    Restaurado();

    // An unknown lookup field makes the call fail midway, which tests that the filter is restored
    // on the error path too.
    D->SetLinkLookupKeyFields(QStringLiteral("CODIGOEMPRESA;NADA"));
    const QString Erro = ErroDe([&] { nUtilDB::AutoRandom(CodCli); });
    // The class name before ": " is skipped, so only the message counts. It names the field by its
    // display label, Cliente, and not by CODCLI.
    EXPECT_TRUE(Erro.mid(Erro.indexOf(QStringLiteral(": ")) + 2).startsWith(QStringLiteral("Erro no AutoRandom do campo \"Cliente\"\r\n")))
        << Erro.toStdString();
    Restaurado();
    Pedido.Cancel();
    D->SetFieldLookup(nullptr);
    // The dataset from AbrirSQL belongs to the caller and has to be released here, after the
    // definition has let go of the lookup field.
    nUtilDB::LiberarDataSet(Clientes);
}

}  // namespace
