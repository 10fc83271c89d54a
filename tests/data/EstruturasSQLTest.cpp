// The structure model and the catalog query texts of every database kind (no server: the texts
// that run are exercised in EstruturasServidorTest.cpp).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

class EstruturasSQL : public ::testing::Test {
protected:
    void TearDown() override { nTipos::ResetTipoConAtual(); }
    static QString Montar(TTipoCon Kind, TnPegarEstrutura Tipo, const QString& Filtro = QString(),
                          bool Negativo = false, bool Historico = false) {
        nTipos::SetTipoConAtual(Kind);
        QString SQL = QStringLiteral("lixo");
        nUtilDB::MontarSQLEstrutura(SQL, Tipo, Filtro, Negativo, Historico);
        return SQL;
    }
};

TEST_F(EstruturasSQL, SelectionMaskAndFileNames) {
    const TnPegarEstruturas Sel{npeTabela, npeIndice, npeProcedureCampo};
    EXPECT_EQ(nEstruturas::MascaraEstruturas(Sel), 1 + 8 + 1024);
    EXPECT_EQ(nEstruturas::EstruturasDaMascara(1536), (TnPegarEstruturas{npeProcedure, npeProcedureCampo}));
    // Bits beyond the last kind are not kinds.
    EXPECT_EQ(nEstruturas::MascaraEstruturas(nEstruturas::EstruturasDaMascara(0xFFFF)), 0x07FF);
    EXPECT_TRUE(nEstruturas::Selecionada({}, npeGatilho));
    EXPECT_FALSE(nEstruturas::Selecionada(Sel, npeGatilho));

    EXPECT_EQ(nEstruturas::NomeArquivoEstrutura(npeTabelaCampo), u"npeTabelaCampo.xml");
    EXPECT_EQ(nEstruturas::NomeArquivoEstrutura(npeProcedureCampo), u"npeProcedureCampo.xml");
    EXPECT_EQ(nEstruturas::NomeArquivoDiferenca(npeIndice, ncecDel), u"npeIndice_ncecDel.xml");
    EXPECT_EQ(nEstruturas::NomeArquivoDiferenca(npeVisao, ncecUpdCerta), u"npeVisao_ncecUpdCerta.xml");
}

TEST_F(EstruturasSQL, KeyColumnsPerKind) {
    using nEstruturas::ColunasChave;
    EXPECT_EQ(ColunasChave(npeIndice, TTipoCon::PostgreSQL).join(u';'), u"TAB_KEY;IDX_KEY;POS_KEY");
    EXPECT_EQ(ColunasChave(npeChaveEstrangeiraCampo, TTipoCon::FireBird).join(u';'), u"FK_KEY;FLD1_KEY;FLD2_KEY");
    EXPECT_EQ(ColunasChave(npeVisao, TTipoCon::MSSQL).join(u';'), u"VIE_KEY;ID_KEY");
    EXPECT_EQ(ColunasChave(npeVisao, TTipoCon::Oracle).join(u';'), u"VIE_KEY");
    EXPECT_EQ(ColunasChave(npeProcedureCampo, TTipoCon::MSSQL).join(u';'), u"PRO_KEY");
    EXPECT_EQ(ColunasChave(npeProcedureCampo, TTipoCon::Oracle).join(u';'), u"PRO_KEY;PAR_KEY");
    EXPECT_TRUE(ColunasChave(npeProcedureCampo, TTipoCon::PostgreSQL).isEmpty());
    EXPECT_EQ(ColunasChave(npeTabela, TTipoCon::OpenOdbc).join(u';'), u"TAB_KEY");
    EXPECT_TRUE(ColunasChave(npeTabelaCampo, TTipoCon::OpenOdbc).isEmpty());
}

// Lower-case aliases are found, rows come in key order whatever order they were added in, and
// the matrix gives back every dataset it holds (LeakSanitizer sees the rest).
TEST_F(EstruturasSQL, DatasetsIndexedOnKeysAndMatrixFreed) {
    TnEstruturasComparacao M{};
    auto* D = new TnClientDataSet;
    D->FieldDefs()->Add(QStringLiteral("tab_key"), ftString, 64);
    D->FieldDefs()->Add(QStringLiteral("fld_key"), ftString, 64);
    D->FieldDefs()->Add(QStringLiteral("pos"), ftInteger);
    D->CreateDataSet();
    D->AppendRecord({QStringLiteral("pedido"), QStringLiteral("codigo"), 1});
    D->AppendRecord({QStringLiteral("cliente"), QStringLiteral("nome"), 2});
    D->AppendRecord({QStringLiteral("cliente"), QStringLiteral("codigo"), 1});
    M[ncecCerta][npeTabelaCampo] = D;
    EXPECT_EQ(nEstruturas::IndexarEstrutura(D, npeTabelaCampo, TTipoCon::PostgreSQL), u"tab_key;fld_key");
    QStringList Ordem;
    for (D->First(); !D->Eof(); D->Next()) {
        Ordem << D->FieldByName(QStringLiteral("TAB_KEY"))->AsString() + u'.' +
                     D->FieldByName(QStringLiteral("FLD_KEY"))->AsString();
    }
    EXPECT_EQ(Ordem.join(u' '), u"cliente.codigo cliente.nome pedido.codigo");

    for (int Papel = 0; Papel < TnCompareEstruturaCDSCount; Papel += 2) {
        auto* T = new TnClientDataSet;
        T->FieldDefs()->Add(QStringLiteral("TAB_KEY"), ftString, 31);
        T->CreateDataSet();
        M[Papel][npeTabela] = T;
    }
    nEstruturas::LiberarEstruturas(M);
    for (const TnEstruturas& Linha : M) {
        for (const TnClientDataSet* E : Linha) {
            EXPECT_EQ(E, nullptr);
        }
    }
}

// Key texts order by code unit whatever order the rows came in (upper case before lower case,
// '_' after the upper-case letters, accented letters after the ASCII ones), and key search
// follows that order.
TEST_F(EstruturasSQL, DatasetsOrderKeyTextsByCodeUnit) {
    TnClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("TAB_KEY"), ftString, 64);
    D.CreateDataSet();
    for (const char* Nome : {"cliente", "CLIENTE_HS", "CLIENTEHS", "Ação", "CLIENTE", "USR_X", "ACAO"})
        D.AppendRecord({QString::fromUtf8(Nome)});
    EXPECT_EQ(nEstruturas::IndexarEstrutura(&D, npeTabela, TTipoCon::FireBird), u"TAB_KEY");
    EXPECT_TRUE(D.OrdinalKeys());
    QStringList Ordem;
    for (D.First(); !D.Eof(); D.Next())
        Ordem << D.FieldByName(QStringLiteral("TAB_KEY"))->AsString();
    EXPECT_EQ(Ordem.join(u' '), QString::fromUtf8("ACAO A\u00e7\u00e3o CLIENTE CLIENTEHS CLIENTE_HS USR_X cliente"));
    EXPECT_TRUE(D.FindKey({QStringLiteral("CLIENTE_HS")}));
    EXPECT_EQ(D.RecNo(), 5);
    EXPECT_TRUE(D.Locate(QStringLiteral("TAB_KEY"), QStringLiteral("CLIENTE"), {loPartialKey}));
    EXPECT_EQ(D.RecNo(), 3);
}

// The kind of a structure folder comes from the first column's width of the first loaded dataset
// that decides; a width that does not decide passes the question on.
TEST_F(EstruturasSQL, StructureFolderKindFromTheFirstColumnWidth) {
    const QString Pasta = QDir::tempPath() + QStringLiteral("/larguras");
    // A dataset of one kind whose first column has that type and width.
    const auto Gravar = [&](TnPegarEstrutura Tipo, TFieldType Campo, int Largura) {
        TnClientDataSet D;
        D.FieldDefs()->Add(QStringLiteral("NOME"), Campo, Largura);
        D.FieldDefs()->Add(QStringLiteral("OUTRO"), ftInteger);
        D.CreateDataSet();
        D.AppendRecord({QStringLiteral("X"), 1});
        D.SaveToFile(Pasta + u'/' + nEstruturas::NomeArquivoEstrutura(Tipo), dfXMLUTF8);
    };
    const struct {
        std::initializer_list<std::pair<TFieldType, int>> Larguras;  // kinds 0, 1, ...
        TTipoCon Esperado;
    } Casos[] = {
        {{{ftString, 30}}, TTipoCon::Oracle},
        {{{ftString, 62}, {ftString, 256}}, TTipoCon::FireBird},
        {{{ftString, 93}}, TTipoCon::FireBird},
        {{{ftString, 64}}, TTipoCon::PostgreSQL},
        {{{ftWideString, 128}}, TTipoCon::MSSQL},
        {{{ftString, 128}}, TTipoCon::Oracle},
        {{{ftWideString, 256}}, TTipoCon::MSSQL},
        {{{ftString, 31}, {ftString, 64}}, TTipoCon::PostgreSQL},
        {{{ftString, 31}, {ftString, 40}}, TTipoCon::FireBird},
    };
    for (const auto& Caso : Casos) {
        QDir(Pasta).removeRecursively();
        QDir().mkpath(Pasta);
        int Tipo = 0;
        for (const auto& [Campo, Largura] : Caso.Larguras) {
            Gravar(static_cast<TnPegarEstrutura>(Tipo++), Campo, Largura);
        }
        TnEstruturas Linha{};
        EXPECT_EQ(nUtilDB::CarregarEstruturasXML(Pasta, {}, Linha), Caso.Esperado)
            << Caso.Larguras.begin()->second;
        EXPECT_EQ(Linha[Tipo], nullptr);
        nEstruturas::LiberarEstruturas(Linha);
    }
    // No file at all: Firebird, every entry nil.
    QDir(Pasta).removeRecursively();
    TnEstruturas Linha{};
    EXPECT_EQ(nUtilDB::CarregarEstruturasXML(Pasta, {}, Linha), TTipoCon::FireBird);
    EXPECT_EQ(Linha[npeTabela], nullptr);
}

// A dataset that tells when it is freed.
class TConjuntoVigiado : public TnClientDataSet {
public:
    explicit TConjuntoVigiado(int& Liberados) : FLiberados(Liberados) {}
    ~TConjuntoVigiado() override { ++FLiberados; }

private:
    int& FLiberados;
};

// A selected entry that already holds a dataset gets the file's dataset, or nil without a file, and
// the dataset it held is freed; an entry not selected keeps its dataset.
TEST_F(EstruturasSQL, StructureFolderFreesTheEntriesItReplaces) {
    const QString Pasta = QDir::tempPath() + QStringLiteral("/substituidas");
    QDir(Pasta).removeRecursively();
    QDir().mkpath(Pasta);
    {
        TnClientDataSet D;
        D.FieldDefs()->Add(QStringLiteral("TAB_KEY"), ftString, 62);
        D.CreateDataSet();
        D.AppendRecord({QStringLiteral("CLIENTE")});
        D.SaveToFile(Pasta + u'/' + nEstruturas::NomeArquivoEstrutura(npeTabela), dfXMLUTF8);
    }
    int Liberados = 0;
    TnEstruturas Linha{};
    Linha[npeTabela] = new TConjuntoVigiado(Liberados);  // replaced by the file
    Linha[npeVisao] = new TConjuntoVigiado(Liberados);   // no file: nil
    TnClientDataSet* Fora = new TConjuntoVigiado(Liberados);
    Linha[npeSequencia] = Fora;  // not selected: kept
    nUtilDB::CarregarEstruturasXML(Pasta, {npeTabela, npeVisao}, Linha);
    EXPECT_EQ(Liberados, 2);
    ASSERT_NE(Linha[npeTabela], nullptr);
    EXPECT_EQ(dynamic_cast<TConjuntoVigiado*>(Linha[npeTabela]), nullptr);
    EXPECT_EQ(Linha[npeTabela]->RecordCount(), 1);
    EXPECT_EQ(Linha[npeVisao], nullptr);
    EXPECT_EQ(Linha[npeSequencia], Fora);
    // Loading again frees the datasets of the first load.
    nUtilDB::CarregarEstruturasXML(Pasta, {}, Linha);
    EXPECT_EQ(Liberados, 3);
    EXPECT_EQ(Linha[npeSequencia], nullptr);
    nEstruturas::LiberarEstruturas(Linha);
    QDir(Pasta).removeRecursively();
}

// Packets that are not whole or not packets: the reader's error, no dataset in the entry.
TEST_F(EstruturasSQL, HostileStructureFilesRaise) {
    const QString Pasta = QDir::tempPath() + QStringLiteral("/hostis");
    QDir().mkpath(Pasta);
    const QByteArray Textos[] = {
        "",
        "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>",
        "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"TAB_KEY\" "
        "fieldtype=\"string\" WIDTH=\"-5\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
        "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"TAB_KEY\" "
        "fieldtype=\"string\" WIDTH=\"99999999999\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><DATAPACKET>&a;&a;</DATAPACKET>",
        "nao e xml",
    };
    for (const QByteArray& Texto : Textos) {
        QFile F(Pasta + QStringLiteral("/npeTabela.xml"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Texto);
        F.close();
        TnEstruturas Linha{};
        bool Levantou = false;
        try {
            nUtilDB::CarregarEstruturasXML(Pasta, {npeTabela}, Linha);
        } catch (const Exception&) {
            Levantou = true;
        }
        EXPECT_TRUE(Levantou) << Texto.left(60).toStdString();
        EXPECT_EQ(Linha[npeTabela], nullptr);
        nEstruturas::LiberarEstruturas(Linha);
    }
    QDir(Pasta).removeRecursively();
}

TEST_F(EstruturasSQL, OdbcHasOnlyTheTableList) {
    EXPECT_EQ(Montar(TTipoCon::OpenOdbc, npeTabela, QStringLiteral("CLIENTE"), false, false),
              u"Select RDB$RELATION_NAME TAB_KEY from RDB$RELATIONS order by 1");
    for (int I = 1; I < TnPegarEstruturaCount; ++I) {
        EXPECT_EQ(Montar(TTipoCon::OpenOdbc, static_cast<TnPegarEstrutura>(I)), QString()) << I;
    }
    EXPECT_EQ(Montar(TTipoCon::PostgreSQL, npeProcedureCampo), QString());
}

// The table list's names come from the catalog-name translation.
TEST_F(EstruturasSQL, TableListNamesPerKind) {
    EXPECT_TRUE(Montar(TTipoCon::Oracle, npeTabela).startsWith(u"Select TABLE_NAME TAB_KEY from USER_TABLES where"));
    EXPECT_TRUE(Montar(TTipoCon::MSSQL, npeTabela)
                    .startsWith(u"Select TABLE_NAME TAB_KEY from INFORMATION_SCHEMA.TABLES where"));
    EXPECT_TRUE(Montar(TTipoCon::PostgreSQL, npeTabela)
                    .startsWith(u"Select TABLE_NAME TAB_KEY from INFORMATION_SCHEMA.TABLES where"));
    EXPECT_TRUE(Montar(TTipoCon::FireBird, npeTabela)
                    .startsWith(u"Select RDB$RELATION_NAME TAB_KEY from RDB$RELATIONS where"));
}

// Oracle's and SQL Server's views have no other condition: the filter follows " where".
TEST_F(EstruturasSQL, ViewsWithoutOtherConditionsTakeWhere) {
    EXPECT_EQ(Montar(TTipoCon::Oracle, npeVisao), u"Select  VIEW_NAME VIE_KEY , TEXT FONTE from USER_VIEWS ORDER BY 1");
    EXPECT_EQ(Montar(TTipoCon::Oracle, npeVisao, QStringLiteral("cliente")),
              u"Select  VIEW_NAME VIE_KEY , TEXT FONTE from USER_VIEWS where ((VIEW_NAME = 'CLIENTE') ) ORDER BY 1");
    EXPECT_EQ(Montar(TTipoCon::MSSQL, npeVisao, QStringLiteral("USR.USR.USR"), true),
              u"Select V.NAME VIE_KEY, C.COLID ID_KEY, C.TEXT FONTE FROM SYS.VIEWS V JOIN SYS.SYSCOMMENTS C ON "
              u"C.ID = V.OBJECT_ID  where ((V.NAME not like 'USR%') ) ORDER BY 1,2");
}

// A negative prefix with "_" is literal in every kind's catalog query (SQL Server's included).
TEST_F(EstruturasSQL, NegativePrefixesEscapeLikeCharacters) {
    EXPECT_EQ(Montar(TTipoCon::MSSQL, npeVisao, QStringLiteral("TMP_.TMP_.TMP_"), true),
              u"Select V.NAME VIE_KEY, C.COLID ID_KEY, C.TEXT FONTE FROM SYS.VIEWS V JOIN SYS.SYSCOMMENTS C ON "
              u"C.ID = V.OBJECT_ID  where ((V.NAME not like 'TMP\\_%' escape '\\') ) ORDER BY 1,2");
    EXPECT_TRUE(Montar(TTipoCon::MSSQL, npeTabela, QStringLiteral("tmp_"), true)
                    .contains(u"((TABLE_NAME not like 'TMP\\_%' escape '\\') )"));
    EXPECT_TRUE(Montar(TTipoCon::FireBird, npeTabela, QStringLiteral("tmp_"), true)
                    .contains(u"((RDB$RELATION_NAME not like 'TMP\\_%' escape '\\') )"));
    EXPECT_TRUE(Montar(TTipoCon::PostgreSQL, npeTabela, QStringLiteral("TMP_"), true)
                    .contains(u"not like 'tmp\\_%' escape '\\') )"));
}

// The filter comes to the catalog's case, A to Z only.
TEST_F(EstruturasSQL, FilterCaseFollowsTheCatalog) {
    EXPECT_TRUE(Montar(TTipoCon::FireBird, npeSequencia, QStringLiteral("gen_çé")).contains(u"'GEN_çé'"));
    EXPECT_TRUE(Montar(TTipoCon::MSSQL, npeSequencia, QStringLiteral("gen_x")).contains(u"'GEN_X'"));
    EXPECT_TRUE(Montar(TTipoCon::PostgreSQL, npeSequencia, QStringLiteral("GEN_ÇÉ")).contains(u"'gen_ÇÉ'"));
}

// Without the history flag every kind that has history objects leaves them out; the others never do.
TEST_F(EstruturasSQL, HistoryExclusionPerKind) {
    const TTipoCon Kinds[] = {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::MSSQL, TTipoCon::PostgreSQL};
    for (const TTipoCon Kind : Kinds) {
        for (int I = 0; I < TnPegarEstruturaCount; ++I) {
            const auto Tipo = static_cast<TnPegarEstrutura>(I);
            const QString Sem = Montar(Kind, Tipo);
            const QString Com = Montar(Kind, Tipo, QString(), false, true);
            const bool TemHistorico = Tipo <= npeChaveEstrangeiraCampo || Tipo == npeGatilho;
            const bool Fk = Tipo == npeChaveEstrangeira || Tipo == npeChaveEstrangeiraCampo;
            const QString Padrao = Fk ? QStringLiteral("HSEMP') ") : QStringLiteral("HS') ");
            const auto Caso = QStringLiteral("%1 %2").arg(int(Kind)).arg(I).toStdString();
            EXPECT_EQ(Sem.contains(Padrao, Qt::CaseInsensitive), TemHistorico) << Caso;
            EXPECT_FALSE(Com.contains(Padrao, Qt::CaseInsensitive)) << Caso;
            // Firebird 3 has no RTRIM unless declared as an external function.
            if (Kind == TTipoCon::FireBird) {
                EXPECT_FALSE(Sem.contains(u"RTRIM")) << Caso;
            }
        }
    }
}

// Every query of the four dialects, with no filter, a positive and a negative one, history off
// and on, against tests/fixtures/estrutura/golden (TARNEX_UPDATE_GOLDEN rewrites them).
TEST_F(EstruturasSQL, QueryTextsMatchGoldenFiles) {
    const struct {
        TTipoCon Kind;
        const char* Arquivo;
    } Kinds[] = {{TTipoCon::FireBird, "firebird.sql"},
                 {TTipoCon::Oracle, "oracle.sql"},
                 {TTipoCon::MSSQL, "mssql.sql"},
                 {TTipoCon::PostgreSQL, "postgresql.sql"}};
    const struct {
        const char* Filtro;
        bool Negativo;
    } Filtros[] = {{"", false}, {"CLIENTE", false}, {"USR.USR.USR", true}};
    for (const auto& K : Kinds) {
        QString Texto;
        for (int I = 0; I < TnPegarEstruturaCount; ++I) {
            const auto Tipo = static_cast<TnPegarEstrutura>(I);
            for (const auto& F : Filtros) {
                for (const bool Historico : {false, true}) {
                    Texto += QStringLiteral("-- %1 filtro='%2' negativo=%3 historico=%4\n")
                                 .arg(EnumInfoOf(Tipo).NameOf(Tipo), QString::fromLatin1(F.Filtro))
                                 .arg(int(F.Negativo))
                                 .arg(int(Historico));
                    Texto += Montar(K.Kind, Tipo, QString::fromLatin1(F.Filtro), F.Negativo, Historico) + u'\n';
                }
            }
        }
        const QString Caminho =
            QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/estrutura/golden/") + QString::fromLatin1(K.Arquivo);
        if (qEnvironmentVariableIsSet("TARNEX_UPDATE_GOLDEN")) {
            QFile Saida(Caminho);
            ASSERT_TRUE(Saida.open(QIODevice::WriteOnly));
            Saida.write(Texto.toUtf8());
        }
        QFile Entrada(Caminho);
        ASSERT_TRUE(Entrada.open(QIODevice::ReadOnly)) << Caminho.toStdString();
        EXPECT_EQ(QString::fromUtf8(Entrada.readAll()), Texto) << K.Arquivo;
    }
}

}  // namespace
