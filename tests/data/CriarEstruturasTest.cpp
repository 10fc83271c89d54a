// Creating objects from structure datasets through a recording conversion module: the order of
// the operations, their arguments, the dialects of procedures and triggers, and errors.
#include <gtest/gtest.h>

#include <QDir>

#include "core/nUtilConfig.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nCriarEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/os/Process.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/EstruturaTeste.h"
#include "tests/support/ConvGravador.h"
#include "tests/support/TestUtil.h"

namespace {

using bancoteste::ErroDe;
using estruturateste::Conjunto;

// Names for the values of the rows below, in order and split at "|". The # is not part of the
// field's name. "CLIENTE|NOME|0|VARYING|60|0|0|~|2" thus reads as NULO 0, TIPO VARYING, TAM 60 and
// POS 2.
const QStringList ColunasCampo{"TAB_KEY", "FLD_KEY", "NULO#", "TIPO", "TAM", "ESC", "PRE", "S_TIPO", "POS#"};
const QStringList ColunasChave{"TAB_KEY", "IDX_KEY", "POS_KEY#", "FLD"};
const QStringList ColunasIndice{"TAB_KEY", "IDX_KEY", "POS_KEY#", "UNICO", "TIPO", "FLD", "INDICE_UNICO#", "EXP"};
const QStringList ColunasFK{"FK_KEY", "TAB1", "TAB2", "IDX1", "IDX2", "DEL", "UPD"};
const QStringList ColunasFKCampo{"FK_KEY", "FLD1_KEY", "FLD2_KEY", "POS1#", "POS2#"};

// Each test fills the entries of E it needs, runs a creation against Conv and compares the calls
// Conv recorded, in order. No database is involved.
class CriarEstruturasTest : public ::testing::Test {
protected:
    // E holds plain pointers to the datasets the tests create, so they are released here. Tests
    // also call this midway to start again with an empty E.
    void TearDown() override { nEstruturas::LiberarEstruturas(E); }
    // Runs the selection with Nomes, recording the calls.
    QStringList Criar(TTipoCon Tipo, TnPegarEstruturas Tipos, const TnNomesEstrutura& Nomes = {},
                      const TnErroCriacao& Erro = nullptr) {
        Conv.Chamadas.clear();
        nUtilDB::CriarEstruturas(E, &Conv, Tipo, Tipos, Nomes, Erro);
        return Conv.Chamadas;
    }
    // Covers whatever kinds E holds, not a chosen few. No callback is passed, so a failure comes
    // out as an exception.
    QStringList Tudo(TTipoCon Tipo = TTipoCon::FireBird) {
        Conv.Chamadas.clear();
        nUtilDB::GerarScriptCriacao(E, &Conv, Tipo, nullptr);
        return Conv.Chamadas;
    }
    // CLIENTE's columns are listed against their POS order, so a correct result needs sorting.
    // VAZIA has a column but no key row.
    void Tabelas() {
        E[npeTabela] = Conjunto({"TAB_KEY"}, 1, {"CLIENTE", "PEDIDO", "VAZIA"});
        E[npeTabelaCampo] = Conjunto(ColunasCampo, 2,
                                     {"CLIENTE|NOME|0|VARYING|60|0|0|~|2", "CLIENTE|CODIGO|1|LONG|4|0|0|~|1",
                                      "CLIENTE|CODIGOEMPRESA|1|LONG|4|0|0|~|0", "PEDIDO|NUMERO|1|LONG|4|0|0|~|0",
                                      "VAZIA|X|0|SHORT|2|0|0|~|0"});
        E[npeTabelaChavePrimaria] =
            Conjunto(ColunasChave, 3,
                     {"CLIENTE|PK_CLIENTE|0|CODIGOEMPRESA", "CLIENTE|PK_CLIENTE|1|CODIGO", "PEDIDO|PK_PEDIDO|0|NUMERO"});
    }
    // The braces null the entries, and a null entry means that the kind is absent.
    TnEstruturas E{};
    TConvGravador Conv;
};

TEST_F(CriarEstruturasTest, TablesWithTheirColumnsAndKeys) {
    Tabelas();
    // For a table that already exists only CTIniciar is recorded: its columns and key are not
    // sent.
    Conv.Existentes = {"PEDIDO"};
    // Columns follow POS, so CODIGOEMPRESA (0) comes first though it was given last. NULO 1
    // becomes True. The size is passed for text only: NOME keeps 60, while the 4 of a LONG becomes
    // 0. VAZIA is finished with an empty key.
    EXPECT_EQ(Tudo(), (QStringList{"CTIniciar(CLIENTE)", "CTCampo(CODIGOEMPRESA, ftInteger, 0, 0, True, )",
                                   "CTCampo(CODIGO, ftInteger, 0, 0, True, )", "CTCampo(NOME, ftString, 60, 0, False, )",
                                   "CTFinalizar(CODIGOEMPRESA, CODIGO)", "CTIniciar(PEDIDO)", "CTIniciar(VAZIA)",
                                   "CTCampo(X, ftSmallint, 0, 0, False, )", "CTFinalizar(~)"}));
    // One table by name.
    TnNomesEstrutura Nomes{};
    Nomes[npeTabela] = "VAZIA";
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeTabela}, Nomes).first(), "CTIniciar(VAZIA)");
    // The start, the single column X and the finish.
    EXPECT_EQ(Conv.Chamadas.size(), 3);
    // Without the key dataset no table is made.
    nUtilDB::LiberarDataSet(E[npeTabelaChavePrimaria]);
    EXPECT_EQ(Tudo(), QStringList{});
}

TEST_F(CriarEstruturasTest, ColumnsAndPrimaryKeysByName) {
    Tabelas();
    TnNomesEstrutura Nomes{};
    // A column is named as TABLE.COLUMN.
    Nomes[npeTabelaCampo] = "CLIENTE.NOME";
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeTabelaCampo}, Nomes),
              QStringList{"CriarCampo(CLIENTE, NOME, ftString, 60, 0, 2, False, False, , )"});
    Nomes[npeTabelaCampo] = "CLIENTE.CODIGO";
    // A required column carries an update that replaces nulls with 0, because existing rows would
    // otherwise break the constraint. NOME, which accepts nulls, has that argument empty. The 1
    // after the sizes is the column's POS.
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeTabelaCampo}, Nomes),
              QStringList{"CriarCampo(CLIENTE, CODIGO, ftInteger, 0, 0, 1, True, False, "
                          "update CLIENTE set CODIGO = 0 where CODIGO is null, )"});
    // No dot, nothing after the dot, an unknown column and an unknown table all select nothing.
    // None is an error: without a callback it would have been raised.
    for (const char* Nome : {"CLIENTE", "CLIENTE.", "CLIENTE.NADA", "NADA.NOME"}) {
        Nomes[npeTabelaCampo] = Nome;
        EXPECT_EQ(Criar(TTipoCon::FireBird, {npeTabelaCampo}, Nomes), QStringList{}) << Nome;
    }
    // Every column in table and position order; one key per table.
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeTabelaCampo, npeTabelaChavePrimaria}).filter("CriarPRIMARYKEY"),
              (QStringList{"CriarPRIMARYKEY(CLIENTE, CODIGOEMPRESA, CODIGO)", "CriarPRIMARYKEY(PEDIDO, NUMERO)"}));
    EXPECT_EQ(Conv.Chamadas.filter("CriarCampo").size(), 5);
    EXPECT_TRUE(Conv.Chamadas[0].startsWith("CriarCampo(CLIENTE, CODIGOEMPRESA,"));
    EXPECT_TRUE(Conv.Chamadas[2].startsWith("CriarCampo(CLIENTE, NOME,"));
    // Names are looked up by kind, so the "NADA.NOME" left over from the loop has no effect when
    // only keys are requested.
    Nomes[npeTabelaChavePrimaria] = "PEDIDO";
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeTabelaChavePrimaria}, Nomes), QStringList{"CriarPRIMARYKEY(PEDIDO, NUMERO)"});
}

TEST_F(CriarEstruturasTest, ANotNullColumnWhoseNameIsNotAnIdentifierNeverReachesTheUpdateText) {
    E[npeTabela] = Conjunto({"TAB_KEY"}, 1, {"CLIENTE"});
    // Both columns are required, so both names would go into an update text like the one for
    // CODIGO in the previous test. The invalid one has the lower POS and is met first, so the call
    // for NOME shows that the run goes on after the error.
    E[npeTabelaCampo] = Conjunto(ColunasCampo, 2,
                                 {"CLIENTE|CODIGO = 0; drop table CLIENTE; --|1|LONG|4|0|0|~|1",
                                  "CLIENTE|NOME|1|VARYING|60|0|0|~|2"});
    QStringList Erros;
    const QStringList Chamadas =
        Criar(TTipoCon::FireBird, {npeTabelaCampo}, {}, [&](const QString& Texto) { Erros << Texto; });
    // The rejected column makes no call at all and is reported once, through the callback.
    ASSERT_EQ(Chamadas.size(), 1);
    EXPECT_TRUE(Chamadas[0].startsWith("CriarCampo(CLIENTE, NOME,")) << Chamadas[0].toStdString();
    ASSERT_EQ(Erros.size(), 1);
    EXPECT_TRUE(Erros[0].contains("Nome de coluna inválido: CODIGO = 0; drop table CLIENTE; --"))
        << Erros[0].toStdString();
}

TEST_F(CriarEstruturasTest, IndexesAndForeignKeys) {
    E[npeTabela] = Conjunto({"TAB_KEY"}, 1, {"CLIENTE", "PEDIDO"});
    // The two rows of UQ_A form one constraint over both fields. A unique entry becomes a
    // constraint when INDICE_UNICO is "~" and a unique index when it is 1, as in UX_B. IX_EXP has
    // no field and uses its expression, without the outer quotes. SUMIDA is not among the tables,
    // so IX_X is skipped.
    E[npeIndice] = Conjunto(ColunasIndice, 3,
                            {"CLIENTE|IX_NOME|0|NONUNIQUE|DESC|NOME|0|~", "CLIENTE|UQ_A|0|UNIQUE|ASC|CODIGOEMPRESA|~|~",
                             "CLIENTE|UQ_A|1|UNIQUE|ASC|NOME|~|~", "CLIENTE|UX_B|0|UNIQUE|ASC|NOME|1|~",
                             "CLIENTE|IX_EXP|0|NONUNIQUE|ASC||0|\"UPPER(NOME)\"", "SUMIDA|IX_X|0|NONUNIQUE|ASC|A|0|~"});
    // RESTRICT and an empty rule give the same value, ncaNaoPassar. Comparing by name keeps a
    // failure readable.
    const struct {
        const char* Regra;
        const char* Nome;
    } Regras[] = {{"CASCADE", "ncaCASCADE"},   {"SET NULL", "ncaSET_NULL"},   {"SET DEFAULT", "ncaSET_DEFAULT"},
                  {"NO ACTION", "ncaNOACTION"}, {"RESTRICT", "ncaNaoPassar"}, {"", "ncaNaoPassar"}};
    for (const auto& R : Regras) {
        EXPECT_EQ(EnumInfoOf(nUtilDB::RegraChaveEstrangeira(R.Regra)).NameOf(nUtilDB::RegraChaveEstrangeira(R.Regra)),
                  R.Nome)
            << R.Regra;
    }
    // FK_B refers to SUMIDA, which is not among the tables, and has no column rows either, so
    // nothing is created for it.
    E[npeChaveEstrangeira] = Conjunto(ColunasFK, 1,
                                      {"FK_A|PEDIDO|CLIENTE|FK_A|PK_CLIENTE|CASCADE|SET NULL",
                                       "FK_B|PEDIDO|SUMIDA|FK_B|PK_S|CASCADE|~"});
    // Given in reverse: POS 0 puts CODIGOEMPRESA ahead of CODCLI on both sides of the key.
    E[npeChaveEstrangeiraCampo] = Conjunto(ColunasFKCampo, 3,
                                           {"FK_A|CODCLI|CODIGO|1|1", "FK_A|CODIGOEMPRESA|CODIGOEMPRESA|0|0"});
    // Indexes come out by name whatever the row order, and foreign keys follow after the last of
    // them.
    EXPECT_EQ(Tudo(), (QStringList{"CriarIndice(IX_EXP, CLIENTE, ASC, [UPPER(NOME)])",
                                   "CriarIndice(IX_NOME, CLIENTE, DESC, [NOME])",
                                   "CriarCONSTRAINTSUnico(UQ_A, CLIENTE, [CODIGOEMPRESA; NOME])",
                                   "CriarIndiceUnico(UX_B, CLIENTE, ASC, [NOME], False)",
                                   "CriarCONSTRAINTS(PEDIDO, FK_A, CODIGOEMPRESA, CODCLI, CLIENTE, CODIGOEMPRESA, CODIGO, "
                                   "ncaCASCADE, ncaSET_NULL, False, trcNao, True)"}));
    // Without UPD the update rule is the delete rule; orphans may go with the switch on.
    nUtilDB::LiberarDataSet(E[npeChaveEstrangeira]);
    E[npeChaveEstrangeira] =
        Conjunto({"FK_KEY", "TAB1", "TAB2", "IDX1", "IDX2", "DEL"}, 1, {"FK_A|PEDIDO|CLIENTE|FK_A|PK|SET DEFAULT"});
    // The switch is an empty file beside the program: its presence is enough.
    testutil::WriteAll(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + "delete.reg.fk", "");
    // The earlier run may have cached the answer for this switch, so the cache is emptied after
    // the file appears and again once it is gone.
    nUtilConfig::nConfig().LimparCache();
    // The False after the two rules in the previous run is now True. EXPECT, not ASSERT, lets the
    // cleanup below run even if the comparison fails.
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeChaveEstrangeira}),
              QStringList{"CriarCONSTRAINTS(PEDIDO, FK_A, CODIGOEMPRESA, CODCLI, CLIENTE, CODIGOEMPRESA, CODIGO, "
                          "ncaSET_DEFAULT, ncaSET_DEFAULT, True, trcNao, True)"});
    QFile::remove(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + "delete.reg.fk");
    nUtilConfig::nConfig().LimparCache();
    // Without the column dataset no foreign key is made.
    nUtilDB::LiberarDataSet(E[npeChaveEstrangeiraCampo]);
    EXPECT_EQ(Criar(TTipoCon::FireBird, {npeChaveEstrangeira}), QStringList{});
}

TEST_F(CriarEstruturasTest, ViewsSequencesProceduresAndTriggers) {
    // V1 is stored in two pieces, joined in row order with nothing between them: "select A, " and
    // "B from T".
    E[npeVisao] = Conjunto({"VIE_KEY", "FONTE"}, 1, {"V1|select A, ", "V1|B from T", "V2|select 2"});
    E[npeSequencia] = Conjunto({"SEQ_KEY"}, 1, {"S"});
    E[npeProcedure] = Conjunto({"PRO_KEY", "PROCEDURE_SOURCE"}, 1, {"PR|begin end", "PX|begin end"});
    // PARAMETER_TYPE 0 is an input and 1 an output. The rows are given with R first, yet B,
    // numbered 0, has to lead. TEXT matters only in the Oracle case below.
    E[npeProcedureCampo] = Conjunto({"PRO_KEY", "PAR_KEY", "PARAMETER_NUMBER#", "PARAMETER_TYPE#", "TAM", "ESC", "PRE",
                                     "TIPO", "S_TIPO", "TEXT"},
                                    2, {"PR|R|1|1|4|0|0|LONG|~|b", "PR|B|0|0|4|0|0|LONG|~|a"});
    E[npeGatilho] = Conjunto({"TRI_KEY", "TAB", "TIP", "FONTE_FB"}, 1, {"TG|T|BEFORE INSERT OR UPDATE|as begin end"});
    Conv.Existentes = {"PX"};
    // The kinds run in a fixed order: procedures, views, sequences, triggers. PX already exists,
    // so nothing follows its CPIniciar. "BEFORE INSERT OR UPDATE" splits into one moment and two
    // events, and the final True goes with a source taken from FONTE_FB.
    EXPECT_EQ(Tudo(), (QStringList{"CPIniciar(PR)", "CPParamIn(B, ftInteger, 0, 0)", "CPParamOut(R, ftInteger, 0, 0)",
                                   "CPFinalizar(begin end)", "CPIniciar(PX)", "CriarVisao(V1, select A, B from T, False, )",
                                   "CriarVisao(V2, select 2, False, )", "CriarGENERATOR(S, -1)",
                                   "CriarTRIGGER(TG, T, teBEFORE, [tcINSERT; tcUPDATE], as begin end, True)"}));
    // Procedures by database kind.
    EXPECT_EQ(Criar(TTipoCon::Oracle, {npeProcedure}),
              (QStringList{"ProcedureExiste(PR)", "ExecutarSQL( CREATE ab, False)", "ProcedureExiste(PX)"}));
    // These two kinds send the stored source unchanged, each procedure in a transaction of its
    // own. An existing one is left before the transaction starts.
    for (const TTipoCon T : {TTipoCon::PostgreSQL, TTipoCon::MSSQL}) {
        EXPECT_EQ(Criar(T, {npeProcedure}), (QStringList{"ProcedureExiste(PR)", "StartTransaction(1)",
                                                          "ExecutarSQL(begin end, False)", "Commit(1)",
                                                          "ProcedureExiste(PX)"}));
    }
    EXPECT_EQ(Criar(TTipoCon::OpenOdbc, {npeProcedure}), QStringList{});
    // A failure is keyed by the start of a recorded call, paired with the message to raise.
    Conv.Falhas = {{"ExecutarSQL(begin end", "sintaxe"}};
    QStringList Erros;
    EXPECT_EQ(Criar(TTipoCon::PostgreSQL, {npeProcedure}, {}, [&](const QString& T) { Erros << T; }),
              (QStringList{"ProcedureExiste(PR)", "StartTransaction(1)", "ExecutarSQL(begin end, False)", "RollBack(1)",
                           "ProcedureExiste(PX)"}));
    EXPECT_EQ(Erros, QStringList{"CriarProcedure(PR)\r\nsintaxe"});
}

TEST_F(CriarEstruturasTest, TriggerSourcesByDialect) {
    // A SQL Server source over three rows is one trigger; the next starts at the fourth row.
    E[npeGatilho] = Conjunto({"TRI_KEY", "ID_KEY#", "TAB", "TIP", "FONTE_MSSQL"}, 2,
                             {"TA|1|T|AFTER DELETE|a", "TA|2|T|AFTER DELETE|b", "TA|3|T|AFTER DELETE|c",
                              "TB|1|T|INSTEAD OF|d"});
    // INSTEAD OF matches neither a known moment nor an event, so both arguments fall to their
    // unknown values and the trigger is still created.
    EXPECT_EQ(Tudo(TTipoCon::MSSQL), (QStringList{"CriarTRIGGER(TA, T, teAFTER, [tcDELETE], abc, False)",
                                                  "CriarTRIGGER(TB, T, teDesconhecido, [tcDesconhecido], d, False)"}));
    nUtilDB::LiberarDataSet(E[npeGatilho]);
    E[npeGatilho] = Conjunto({"TRI_KEY", "TAB", "TIP", "FONTE_PG"}, 1, {"TP|t|BEFORE ROW INSERT|CREATE TRIGGER tp"});
    // The stored text is already a whole CREATE TRIGGER, so it is executed as it stands; TAB and
    // TIP do not take part.
    EXPECT_EQ(Tudo(TTipoCon::PostgreSQL),
              (QStringList{"StartTransaction(1)", "ExecutarSQL(CREATE TRIGGER tp, False)", "Commit(1)"}));
    // Without a source column: an empty source in the given kind's dialect.
    nUtilDB::LiberarDataSet(E[npeGatilho]);
    // Lower case does not hinder the event, which is found as tcUPDATE, but "after each row" is
    // not taken for teAFTER.
    E[npeGatilho] = Conjunto({"TRI_KEY", "TAB", "TIP"}, 1, {"TO|T|after each row update"});
    EXPECT_EQ(Tudo(TTipoCon::Oracle), QStringList{"CriarTRIGGER(TO, T, teDesconhecido, [tcUPDATE], , False)"});
}

TEST_F(CriarEstruturasTest, ErrorsWithAndWithoutCallback) {
    E[npeTabela] = Conjunto({"TAB_KEY"}, 1, {"T"});
    E[npeIndice] = Conjunto(ColunasIndice, 3, {"T|IX|0|NONUNIQUE|ASC|NOME|0|~", "T|IY|0|NONUNIQUE|ASC|A|0|~"});
    // The comma ends the name, so only the call for IX fails and IY goes through.
    Conv.Falhas = {{"CriarIndice(IX,", "sem espaço"}};
    QStringList Erros;
    nUtilDB::GerarScriptCriacao(E, &Conv, TTipoCon::FireBird, [&](const QString& T) { Erros << T; });
    // The reported text is the creation's own, with the columns as plain NOME; the brackets in [A]
    // below belong to the recorder.
    EXPECT_EQ(Erros, QStringList{"CriarIndice(IX, T, ASC, NOME)\r\nsem espaço"});
    EXPECT_EQ(Conv.Chamadas.last(), "CriarIndice(IY, T, ASC, [A])");
    // Emptied by hand because this test calls GerarScriptCriacao directly, and the count below
    // must cover the second run alone.
    Conv.Chamadas.clear();
    EXPECT_EQ(ErroDe([&] { nUtilDB::GerarScriptCriacao(E, &Conv, TTipoCon::FireBird, nullptr); }),
              "Exception: CriarIndice(IX, T, ASC, NOME)\r\nsem espaço");
    // The failing call is itself recorded; IY is never reached, as the exception ends the run.
    EXPECT_EQ(Conv.Chamadas.size(), 1);

    nEstruturas::LiberarEstruturas(E);
    // With no table dataset in E the tables are not used as a filter, so the key goes ahead
    // although PEDIDO and CLIENTE are listed nowhere.
    E[npeChaveEstrangeira] =
        Conjunto({"FK_KEY", "TAB1", "TAB2", "IDX1", "IDX2", "DEL"}, 1, {"FK_PED_CLI|PEDIDO|CLIENTE|FK|PK|CASCADE"});
    E[npeChaveEstrangeiraCampo] = Conjunto(ColunasFKCampo, 3, {"FK_PED_CLI|CODIGOEMPRESA|CODIGOEMPRESA|0|0",
                                                               "FK_PED_CLI|CODCLI|CODIGO|1|1"});
    Conv.Falhas = {{"CriarCONSTRAINTS(", "falhou"}};
    // There is no UPD column, so the delete rule appears twice in the text. The columns are shown
    // in POS order, paired across the two tables.
    EXPECT_EQ(ErroDe([&] { nUtilDB::GerarScriptCriacao(E, &Conv, TTipoCon::FireBird, nullptr); }),
              "Exception: CriarCONSTRAINTS(PEDIDO, FK_PED_CLI, [CODIGOEMPRESA; CODCLI], CLIENTE, "
              "[CODIGOEMPRESA; CODIGO], ncaCASCADE, ncaCASCADE)\r\nfalhou");

    // A failing table start is not guarded.
    nEstruturas::LiberarEstruturas(E);
    Conv.Falhas = {{"CTIniciar(", "conexão"}};
    E[npeTabela] = Conjunto({"TAB_KEY"}, 1, {"T", "U"});
    // The column and key datasets are present but empty: without the key dataset no table would be
    // started and the failure would not occur.
    E[npeTabelaCampo] = Conjunto(ColunasCampo, 2, {});
    E[npeTabelaChavePrimaria] = Conjunto(ColunasChave, 3, {});
    // A callback is given, yet the error reaches the caller with its bare text, lacking the call
    // description seen above.
    EXPECT_EQ(ErroDe([&] { nUtilDB::GerarScriptCriacao(E, &Conv, TTipoCon::FireBird, [](const QString&) {}); }),
              "Exception: conexão");
}

TEST_F(CriarEstruturasTest, BadInput) {
    // A required column missing: the dataset's field error; an optional one may be missing.
    E[npeIndice] = Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY#", "UNICO", "TIPO", "FLD"}, 3, {"T|IX|0|UNIQUE|ASC|A"});
    // EXP is missing here as well, but only INDICE_UNICO is reported, because that one is read as
    // a required field.
    EXPECT_EQ(ErroDe([&] { Tudo(); }), "EDatabaseError: Campo 'INDICE_UNICO' não encontrado");
    nEstruturas::LiberarEstruturas(E);
    E[npeIndice] = Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY#", "UNICO", "TIPO", "FLD", "INDICE_UNICO#"}, 3,
                            {"T|IX|0|UNIQUE|ASC||~"});
    // With neither a field nor an expression the constraint is still requested, with an empty
    // column list.
    EXPECT_EQ(Tudo(), QStringList{"CriarCONSTRAINTSUnico(IX, T, [])"});
    // Firebird procedures need their parameters.
    E[npeProcedure] = Conjunto({"PRO_KEY", "PROCEDURE_SOURCE"}, 1, {"P|x"});
    EXPECT_EQ(ErroDe([&] { Tudo(); }),
              "Exception: CriarEstruturas: a estrutura npeProcedureCampo não pode ser nil.");
    // Not a conversion module.
    TComponent Outro;
    // E still holds the procedure without parameters that failed just before. Getting the cast
    // error instead shows that the module is checked first.
    EXPECT_EQ(ErroDe([&] { nUtilDB::GerarScriptCriacao(E, &Outro, TTipoCon::FireBird, nullptr); }),
              "EInvalidCast: Conversão de classe inválida: TComponent não é TnDMConvBase");
}

}  // namespace
