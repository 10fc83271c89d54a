// Repairing a structure from the differences of two hand-built structures, through a recording
// conversion module: which operations run, in which order, their script lines and the report.
#include <gtest/gtest.h>

#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nCompararEstruturas.h"
#include "data/structure/nCriarEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/EstruturaTeste.h"
#include "tests/support/ConvGravador.h"

namespace {

using bancoteste::ErroDe;
using estruturateste::Conjunto;

// A structure as the rows of each kind.
struct TModelo {
    // Each text is one row with its values split by "|", in the column order that Montar names. A
    // test takes these defaults and changes just the rows it needs, so any difference found comes
    // from that change.
    QStringList Tabela{"CLIENTE|0", "PEDIDO|0"};
    // CLIENTE|NOME|0|VARYING|60|0|0|~|2 reads as table CLIENTE, field NOME, nullable, VARYING of
    // 60, at position 2. Positions count from 0 and start again in each table.
    QStringList Campo{"CLIENTE|CODIGOEMPRESA|1|LONG|4|0|0|~|0", "CLIENTE|CODIGO|1|LONG|4|0|0|~|1",
                      "CLIENTE|NOME|0|VARYING|60|0|0|~|2",      "CLIENTE|OBS|0|BLOB|8|0|0|TEXT|3",
                      "PEDIDO|CODIGOEMPRESA|1|LONG|4|0|0|~|0",  "PEDIDO|NUMERO|1|LONG|4|0|0|~|1",
                      "PEDIDO|CODCLI|0|LONG|4|0|0|~|2"};
    QStringList Chave{"CLIENTE|PK_CLIENTE|0|CODIGOEMPRESA", "CLIENTE|PK_CLIENTE|1|CODIGO",
                      "PEDIDO|PK_PEDIDO|0|CODIGOEMPRESA", "PEDIDO|PK_PEDIDO|1|NUMERO"};
    QStringList Indice{"CLIENTE|IX_NOME|0|NONUNIQUE|ASC|NOME|0", "PEDIDO|IX_PED|0|NONUNIQUE|ASC|CODCLI|0"};
    QStringList FK{"FK_PED_CLI|PEDIDO|CLIENTE|FK_PED_CLI|PK_CLIENTE|CASCADE|RESTRICT"};
    // One row per column pair, tied to its foreign key by the name in front: CODCLI of PEDIDO
    // points to CODIGO of CLIENTE, as the second pair.
    QStringList FKCampo{"FK_PED_CLI|CODIGOEMPRESA|CODIGOEMPRESA|0|0", "FK_PED_CLI|CODCLI|CODIGO|1|1"};

    // Puts a new dataset in each of the six slots of L. The slots are plain pointers and assigning
    // one frees nothing, so a structure already filled must go through LiberarEstruturas before it
    // is built again.
    void Montar(TnEstruturas& L) const {
        L[npeTabela] = Conjunto({"TAB_KEY", "X"}, 1, Tabela);
        L[npeTabelaCampo] =
            Conjunto({"TAB_KEY", "FLD_KEY", "NULO#", "TIPO", "TAM", "ESC", "PRE", "S_TIPO", "POS#"}, 2, Campo);
        L[npeTabelaChavePrimaria] = Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY#", "FLD"}, 3, Chave);
        L[npeIndice] =
            Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY#", "UNICO", "TIPO", "FLD", "INDICE_UNICO#"}, 3, Indice);
        L[npeChaveEstrangeira] = Conjunto({"FK_KEY", "TAB1", "TAB2", "IDX1", "IDX2", "DEL", "UPD"}, 1, FK);
        L[npeChaveEstrangeiraCampo] = Conjunto({"FK_KEY", "FLD1_KEY", "FLD2_KEY", "POS1#", "POS2#"}, 3, FKCampo);
    }
    // Rows of a list without those that start with Prefixo.
    static void Tirar(QStringList& Linhas, const QString& Prefixo) {
        // Prefixes are passed with their closing "|", so that "CLIENTE|OBS|" cannot also take a
        // column whose name merely starts with OBS.
        Linhas.erase(std::remove_if(Linhas.begin(), Linhas.end(), [&](const QString& L) { return L.startsWith(Prefixo); }),
                     Linhas.end());
    }
    // Replaces rows equal to the whole of De. A text that matches no row changes nothing and gives
    // no error, so De must follow the defaults above to the letter.
    static void Trocar(QStringList& Linhas, const QString& De, const QString& Para) {
        for (QString& L : Linhas) {
            if (L == De) {
                L = Para;
            }
        }
    }
};

// Fixture with the compared structures in M, one set per role, and the module that records the
// calls. Arrumar fills the current and the right structure, the comparison fills the roles that
// hold the differences, and the repair turns those into calls on Conv. Tests that repair twice
// release M and clear the recorded calls in between.
class ArrumaEstruturaTest : public ::testing::Test {
protected:
    void SetUp() override { Conv.ModoGerarFonte = true; }
    void TearDown() override { nEstruturas::LiberarEstruturas(M); }
    // The current structure against Certa, then the repair; the report.
    QString Arrumar(const TModelo& Certa, TTipoCon Tipo = TTipoCon::FireBird, const TModelo& Atual = TModelo()) {
        Atual.Montar(M[ncecAtual]);
        Certa.Montar(M[ncecCerta]);
        // The comparison has to run first, since the repair works from the difference sets it
        // leaves in M.
        EXPECT_TRUE(nUtilDB::CompararEstruturas(M, Tipo, Tipo));
        // Starts with a text of its own, so a repair that appended to the caller's report instead
        // of replacing it would fail the tests that expect "".
        QString Relatorio = "lixo";
        // The macro takes Relatorio by reference and compares after the call, so this checks that
        // the returned text and the output parameter agree.
        EXPECT_EQ(nUtilDB::ArrumaEstrutura(Relatorio, M, &Conv, Tipo, Tipo), Relatorio);
        return Relatorio;
    }
    // Value-initialised, so that the slots start as null pointers.
    TnEstruturasComparacao M{};
    TConvGravador Conv;
};

TEST_F(ArrumaEstruturaTest, DroppedColumnIsOneScriptLine) {
    TModelo Certa;
    // The column is missing from the right structure but present in the current one, which makes
    // it a column to drop.
    TModelo::Tirar(Certa.Campo, "CLIENTE|OBS|");
    EXPECT_EQ(Arrumar(Certa), "");
    // The script line quotes its arguments and calls through _ADM, while the recorded call below
    // shows the same arguments bare.
    EXPECT_EQ(Conv.Fonte, QStringList{"  _ADM.DeletarCampo('CLIENTE', 'OBS');"});
    EXPECT_EQ(Conv.Chamadas, QStringList{"DeletarCampo(CLIENTE, OBS)"});
}

// Whole tables are handled as units: no separate call drops the columns, key or index of PEDIDO.
// Its foreign key does go first, in a call of its own.
TEST_F(ArrumaEstruturaTest, DroppedAndCreatedTablesGoWhole) {
    TModelo Certa;
    for (QStringList* L : {&Certa.Tabela, &Certa.Campo, &Certa.Chave, &Certa.Indice}) {
        TModelo::Tirar(*L, "PEDIDO|");
    }
    // The foreign key rows start with the name of the key and not of the table, so the "PEDIDO|"
    // prefix does not reach them and they are cleared here.
    Certa.FK.clear();
    Certa.FKCampo.clear();
    Certa.Tabela << "NOVA|0";
    Certa.Campo << "NOVA|ID|1|LONG|4|0|0|~|0" << "NOVA|NOME|0|VARYING|20|0|0|~|1";
    Certa.Chave << "NOVA|PK_NOVA|0|ID";
    EXPECT_EQ(Arrumar(Certa), "");
    // The new table is built between CTIniciar and CTFinalizar, which takes the primary key
    // column. ID has 1 in NULO# and so gets True for not null; NOME has 0 and gets False.
    EXPECT_EQ(Conv.Chamadas, (QStringList{"DeletarCONSTRAINTS(PEDIDO, FK_PED_CLI)", "DeletarTabela(PEDIDO)",
                                          "CTIniciar(NOVA)", "CTCampo(ID, ftInteger, 0, 0, True, )",
                                          "CTCampo(NOME, ftString, 20, 0, False, )", "CTFinalizar(ID)"}));
    // The script holds just the two drops. The calls that create NOVA are recorded but add no line
    // here.
    EXPECT_EQ(Conv.Fonte, (QStringList{"  _ADM.DeletarCONSTRAINTS('PEDIDO', 'FK_PED_CLI');",
                                       "  _ADM.DeletarTabela('PEDIDO');"}));
}

// A foreign key that lost a column and a changed index are dropped on their steps and built again
// at the end, the foreign key first.
TEST_F(ArrumaEstruturaTest, RebuildsComeLast) {
    TModelo Certa;
    // The foreign key's own row stays equal on both sides; what differs is the missing pair, so
    // the key must be rebuilt with CODIGOEMPRESA alone.
    TModelo::Tirar(Certa.FKCampo, "FK_PED_CLI|CODCLI|");
    TModelo::Trocar(Certa.Indice, "CLIENTE|IX_NOME|0|NONUNIQUE|ASC|NOME|0", "CLIENTE|IX_NOME|0|NONUNIQUE|DESC|NOME|0");
    // A new column, whose creation falls between the two drops and so shows the order of the
    // steps.
    Certa.Campo << "CLIENTE|EMAIL|0|VARYING|80|0|0|~|4";
    EXPECT_EQ(Arrumar(Certa), "");
    // The actions are translated too: CASCADE on delete becomes ncaCASCADE, and RESTRICT on update
    // becomes ncaNaoPassar.
    EXPECT_EQ(Conv.Chamadas,
              (QStringList{"DeletarCONSTRAINTS(PEDIDO, FK_PED_CLI)",
                           "CriarCampo(CLIENTE, EMAIL, ftString, 80, 0, 4, False, False, , )",
                           "DeletarIndice(IX_NOME, CLIENTE)",
                           "CriarCONSTRAINTS(PEDIDO, FK_PED_CLI, CODIGOEMPRESA, CLIENTE, CODIGOEMPRESA, ncaCASCADE, "
                           "ncaNaoPassar, False, trcNao, True)",
                           "CriarIndice(IX_NOME, CLIENTE, DESC, [NOME])"}));

    // A changed foreign key (step 25) comes before the index rebuild too.
    nEstruturas::LiberarEstruturas(M);
    // The recorder keeps adding to the same list, so the calls of the first repair are cleared
    // before the second.
    Conv.Chamadas.clear();
    TModelo Outra;
    TModelo::Trocar(Outra.FK, Outra.FK[0], "FK_PED_CLI|PEDIDO|CLIENTE|FK_PED_CLI|PK_CLIENTE|SET NULL|RESTRICT");
    TModelo::Trocar(Outra.Indice, "CLIENTE|IX_NOME|0|NONUNIQUE|ASC|NOME|0", "CLIENTE|IX_NOME|0|NONUNIQUE|DESC|NOME|0");
    EXPECT_EQ(Arrumar(Outra), "");
    // Here the index is dropped before the foreign key, the reverse of the case above, because a
    // changed key is handled on a later step than one that lost a column. The key is still created
    // before the index, now with both column pairs in order.
    EXPECT_EQ(Conv.Chamadas,
              (QStringList{"DeletarIndice(IX_NOME, CLIENTE)", "DeletarCONSTRAINTS(PEDIDO, FK_PED_CLI)",
                           "CriarCONSTRAINTS(PEDIDO, FK_PED_CLI, CODIGOEMPRESA, CODCLI, CLIENTE, CODIGOEMPRESA, CODIGO, "
                           "ncaSET_NULL, ncaNaoPassar, False, trcNao, True)",
                           "CriarIndice(IX_NOME, CLIENTE, DESC, [NOME])"}));
}

TEST_F(ArrumaEstruturaTest, ChangedColumns) {
    // The type cannot change in place: reconnect, through a temporary column, back to its place.
    TModelo Certa;
    TModelo::Trocar(Certa.Campo, "CLIENTE|NOME|0|VARYING|60|0|0|~|2", "CLIENTE|NOME|0|VARYING|80|0|0|~|2");
    // A failure is a piece of call text with its message. This one stops at the False flag, so it
    // hits the first attempt and lets the second, made with True, go through.
    Conv.Falhas = {{"MudarTipoCampo(CLIENTE, NOME, ftString, 80, 0, False", "em uso"}};
    EXPECT_EQ(Arrumar(Certa), "");
    // Positions in the structure count from 0 and those of the call from 1, so position 2 becomes
    // 3.
    EXPECT_EQ(Conv.Chamadas, (QStringList{"MudarTipoCampo(CLIENTE, NOME, ftString, 80, 0, False, )",
                                          "Reconectar(100, True)", "MudarTipoCampo(CLIENTE, NOME, ftString, 80, 0, True, )",
                                          "MudarPosicaoCampo(CLIENTE, NOME, 3)"}));
    // The attempt that failed leaves no line in the script, which holds just the steps that
    // worked.
    EXPECT_EQ(Conv.Fonte, (QStringList{"  _ADM.Reconectar(100, True);",
                                       "  _ADM.MudarTipoCampo('CLIENTE', 'NOME', ftString, 80, 0, True, );",
                                       "  _ADM.MudarPosicaoCampo('CLIENTE', 'NOME', 3);"}));

    // NOT NULL set, with the default of the expected type; a move only on Firebird.
    const struct {
        TTipoCon Tipo;
        QStringList Chamadas;
    } Casos[] = {
        {TTipoCon::FireBird,
         {"MudarNotNullCampo(CLIENTE, NOME, False, ?, , ftUnknown, -1, -1)", "MudarPosicaoCampo(CLIENTE, NOME, 6)"}},
        {TTipoCon::PostgreSQL, {"MudarNotNullCampo(CLIENTE, NOME, False, ?, , ftUnknown, -1, -1)"}},
    };
    // Each round starts from released structures, no recorded calls and no forced failures, so
    // that nothing of the round before shows in its result.
    for (const auto& C : Casos) {
        nEstruturas::LiberarEstruturas(M);
        Conv.Chamadas.clear();
        Conv.Falhas.clear();
        // The column types as each kind's catalog names them.
        const QString Tipo = C.Tipo == TTipoCon::FireBird ? "VARYING" : "character varying";
        TModelo Atual;
        // Both sides get the same type name, or the comparison would see a type change besides the
        // two differences under test.
        TModelo::Trocar(Atual.Campo, "CLIENTE|NOME|0|VARYING|60|0|0|~|2", "CLIENTE|NOME|0|" + Tipo + "|60|0|0|~|2");
        TModelo Outra;
        // One row carries both differences: NULO# goes from 0 to 1 and the position from 2 to 5,
        // which the move call gives as 6.
        TModelo::Trocar(Outra.Campo, "CLIENTE|NOME|0|VARYING|60|0|0|~|2", "CLIENTE|NOME|1|" + Tipo + "|60|0|0|~|5");
        EXPECT_EQ(Arrumar(Outra, C.Tipo, Atual), "");
        EXPECT_EQ(Conv.Chamadas, C.Chamadas);
    }
}

TEST_F(ArrumaEstruturaTest, ReportOfFailures) {
    TModelo Certa;
    TModelo::Tirar(Certa.Campo, "CLIENTE|OBS|");
    TModelo::Trocar(Certa.Indice, "CLIENTE|IX_NOME|0|NONUNIQUE|ASC|NOME|0", "CLIENTE|IX_NOME|0|NONUNIQUE|DESC|NOME|0");
    // A change in the table row itself has no repair, so it must appear in the report as not
    // implemented while the other steps go on.
    TModelo::Trocar(Certa.Tabela, "CLIENTE|0", "CLIENTE|1");
    Conv.Falhas = {{"DeletarCampo(", "coluna em uso"}, {"DeletarIndice(", "índice em uso"}};
    // Entries are parted by an empty line and follow the order of the steps: column, table, index.
    // A failed call gives its text and then the message.
    EXPECT_EQ(Arrumar(Certa), "DeletarCampo(CLIENTE, OBS)\r\ncoluna em uso\r\n\r\nAlterar TABs: CLIENTENão implementado."
                              "\r\n\r\nDeletarIndice(IX_NOME)\r\níndice em uso");
    // A failing creation is reported with its message alone.
    EXPECT_EQ(Conv.Chamadas.last(), "CriarIndice(IX_NOME, CLIENTE, DESC, [NOME])");
}

TEST_F(ArrumaEstruturaTest, ErrorsThatStopTheRepair) {
    // Column pairs out of step: the pairs before are done.
    TModelo().Montar(M[ncecAtual]);
    TModelo().Montar(M[ncecCerta]);
    // Equal structures leave the difference sets empty but in place, ready for the rows that Par
    // adds by hand.
    nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird);
    // Appends one row to the columns of the given role, setting the values by position, so Linha
    // must have them in the order of the Campo rows.
    const auto Par = [&](TnCompareEstruturaCDS Papel, const QString& Linha) {
        TnClientDataSet* D = M[Papel][npeTabelaCampo];
        const QStringList V = Linha.split(u'|');
        D->Append();
        for (int I = 0; I < V.size(); ++I) {
            D->Fields()->Fields(I)->SetAsString(V[I]);
        }
        D->Post();
    };
    // The two sets are read in step, row by row. The first pair names the same column and differs
    // in NULO#; the second has OBS under CLIENTE on one side and under PEDIDO on the other, which
    // stops the repair.
    Par(ncecUpdAtual, "CLIENTE|NOME|0|VARYING|60|0|0|~|2");
    Par(ncecUpdCerta, "CLIENTE|NOME|1|VARYING|60|0|0|~|2");
    Par(ncecUpdAtual, "CLIENTE|OBS|0|BLOB|8|0|0|TEXT|3");
    Par(ncecUpdCerta, "PEDIDO|OBS|1|BLOB|8|0|0|TEXT|3");
    QString Relatorio;
    EXPECT_EQ(ErroDe([&] { nUtilDB::ArrumaEstrutura(Relatorio, M, &Conv, TTipoCon::FireBird, TTipoCon::FireBird); }),
              "Exception: ArrumaEstrutura: Alterar FLDs: _AEstruts[ncecCerta][npeTabelaCampo] e "
              "_AEstruts[ncecCerta][ncecUpdAtual] estão desincronizadas.");
    // Nothing is undone when the error comes: the first pair has already been changed.
    EXPECT_EQ(Conv.Chamadas, QStringList{"MudarNotNullCampo(CLIENTE, NOME, False, ?, , ftUnknown, -1, -1)"});

    // A foreign key that lost a column, without current foreign keys or not among them.
    nEstruturas::LiberarEstruturas(M);
    TModelo Certa;
    TModelo::Tirar(Certa.FKCampo, "FK_PED_CLI|CODCLI|");
    TModelo().Montar(M[ncecAtual]);
    Certa.Montar(M[ncecCerta]);
    nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird);
    // Kept aside so that the dataset can return to its slot, where LiberarEstruturas will find it.
    TnClientDataSet* Atuais = M[ncecAtual][npeChaveEstrangeira];
    M[ncecAtual][npeChaveEstrangeira] = nullptr;
    EXPECT_EQ(ErroDe([&] { nUtilDB::ArrumaEstrutura(Relatorio, M, &Conv, TTipoCon::FireBird, TTipoCon::FireBird); }),
              "Exception: ArrumaEstrutura: _AEstruts[ncecAtual][npeChaveEstrangeira]: não pode ser nil");
    // Renaming the one current foreign key makes the search for FK_PED_CLI fail although the
    // dataset is there.
    Atuais->First();
    Atuais->Edit();
    Atuais->Fields()->Fields(0)->SetAsString("FK_X");
    Atuais->Post();
    M[ncecAtual][npeChaveEstrangeira] = Atuais;
    EXPECT_EQ(ErroDe([&] { nUtilDB::ArrumaEstrutura(Relatorio, M, &Conv, TTipoCon::FireBird, TTipoCon::FireBird); }),
              "Exception: ArrumaEstrutura: _AEstruts[ncecAtual][npeChaveEstrangeira]: \"FK_PED_CLI\" não encontrada.");

    // Not a conversion module.
    TComponent Outro;
    // M still holds the state that raised the error above, so getting the cast error instead shows
    // that the module's class is checked before the foreign keys.
    EXPECT_EQ(ErroDe([&] { nUtilDB::ArrumaEstrutura(Relatorio, M, &Outro, TTipoCon::FireBird, TTipoCon::FireBird); }),
              "EInvalidCast: Conversão de classe inválida: TComponent não é TnDMConvBase");
}

}  // namespace
