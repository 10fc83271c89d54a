// The rights blob in GRUPOUSUARIODIREITO.DIREITO on embedded Firebird and PostgreSQL: written and
// read back equal, and a group without rights keeps the column null.
#include <gtest/gtest.h>

#include <QVariant>
#include <memory>

#include "data/connection/nSQLConnection_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"
#include "users/nDadosDireito_U.h"

namespace {

// The bool parameter picks the database: true is PostgreSQL with a bytea column, false is Firebird
// with a blob column.
class nDadosDireitoBancoTest : public ::testing::TestWithParam<bool> {
protected:
    // The types must be registered before a blob is read back, because the reader finds each
    // entry's class by its Tipo.
    void SetUp() override {
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
        Banco.AbrirNoEsquema();
    }

    // The insert names no columns, so the values must follow the table's order: CODIGOGRUPO, then
    // DIREITO.
    void Gravar(int Grupo, const TnListaDadosDireito& L) {
        Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("insert into GRUPOUSUARIODIREITO values (:G, :D)"),
                                          {Grupo, nDadosDireito_U::ValorColunaDireitos(L)});
    }
    // The column's bytes, Null for null.
    QVariant Ler(int Grupo) {
        TDataSet* D = nUtilDB::AbrirSQLParams(
            QStringLiteral("select DIREITO from GRUPOUSUARIODIREITO where CODIGOGRUPO = %1").arg(Grupo), nullptr);
        TField* F = D->FieldByName(QStringLiteral("DIREITO"));
        // Null is tested apart from the bytes, since AsBytes alone could not tell a null column
        // from an empty one.
        const QVariant V = F->IsNull() ? QVariant() : QVariant(F->AsBytes());
        // The caller frees the dataset, and only after V has taken the bytes.
        nUtilDB::LiberarDataSet(D);
        return V;
    }

    moduloteste::TBancoModulo Banco{
        GetParam(), {GetParam() ? QStringLiteral("create table {s}GRUPOUSUARIODIREITO (CODIGOGRUPO integer, DIREITO bytea)")
                                : QStringLiteral("create table {s}GRUPOUSUARIODIREITO (CODIGOGRUPO integer, DIREITO blob)")}};
};

}  // namespace

TEST_P(nDadosDireitoBancoTest, BlobRoundTripsAndNoRightsLeaveTheColumnNull) {
    testutil::TScopedEnv Senha("TARNEX_SENHA_ZIP", QStringLiteral("k9"));
    TnListaDadosDireito L;
    // Keys from 4000000000 up exceed a signed 32-bit integer and take nine bytes each in the
    // stream, so these 300 entries make about 3900 bytes of it.
    for (int I = 0; I < 300; ++I) {
        auto D = std::make_unique<TnDadosDirWord>();
        D->Tipo = 1;
        D->KeyHash = 4000000000LL + I;
        D->Direito = static_cast<Word>(8 * (I % 8));
        L.push_back(std::move(D));
    }
    auto S = std::make_unique<TnDadosDirString>();
    S->Tipo = 2;
    S->Direito = QStringLiteral("Empresas 1;2;3 — ação");
    L.push_back(std::move(S));
    Gravar(1, L);
    Gravar(2, {});

    const QVariant Blob = Ler(1);
    ASSERT_FALSE(Blob.isNull());
    const TnListaDadosDireito Lido = nDadosDireito_U::LerBlobDireitos(Blob.toByteArray());
    // The lists hold pointers, so equality is checked on their streams, which cover class index,
    // key, value and order.
    EXPECT_EQ(nDadosDireito_U::StreamDireitos(Lido), nDadosDireito_U::StreamDireitos(L));
    EXPECT_TRUE(Ler(2).isNull());
    EXPECT_TRUE(nDadosDireito_U::LerBlobDireitos(Ler(2).toByteArray()).empty());
}

INSTANTIATE_TEST_SUITE_P(Bancos, nDadosDireitoBancoTest, ::testing::Values(false, true), moduloteste::NomeBanco);
