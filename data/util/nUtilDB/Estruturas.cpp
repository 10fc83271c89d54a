/*
 * Builds the catalog query that lists one kind of database object, opens it as an indexed dataset,
 * and can also load the same datasets from saved files. MontarSQLEstrutura takes the current
 * connection's kind, picks an entry from that kind's constant table and lets TMontador join its
 * fragments with the name filter and the history exclusion. AbrirEstrutura runs the text and
 * indexes the result, and CarregarEstruturas repeats that for each selected slot.
 * CarregarEstruturasXML fills the same slots from files and infers the database kind from column
 * widths. PegarTabelaDoIndice reuses the index query to find an index's table.
 */
#include "data/util/nUtilDB/Estruturas.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <memory>

#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nFiltroEstruturaBuilder_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Consultas.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

namespace nUtilDB {

namespace {

// Only the ASCII letters change case.
QString CaixaCatalogo(const QString& Texto, bool Minusculas) {
    // Works on a copy, so the caller's text is untouched. Digits, '_', '$' and '%' pass through,
    // which leaves wildcards and catalog prefixes in a filter intact: with Minusculas false,
    // "tb_Item%1" becomes "TB_ITEM%1". QString::toUpper would also change accented letters.
    QString R = Texto;
    for (QChar& C : R) {
        const char16_t U = C.unicode();
        if (Minusculas && U >= u'A' && U <= u'Z') {
            // The two ASCII cases lie 32 apart: 'A' is 65 and 'a' is 97. The sum is an int, hence
            // the cast back to char16_t. The range tests before it keep the result inside the
            // ASCII letters.
            C = QChar(char16_t(U + 32));
        } else if (!Minusculas && U >= u'a' && U <= u'z') {
            C = QChar(char16_t(U - 32));
        }
    }
    return R;
}

// How the parts of a catalog query follow each other.
enum class TForma {
    // Normal and FiltroAntes need an Inicio that already holds a where, because the history text,
    // Meio and the filter are appended as further "and" conditions. An Inicio without a where,
    // such as the view queries of Oracle and MSSQL, has to use Onde.
    Normal,       // Inicio, history exclusion, Meio, name filter, Fim
    FiltroAntes,  // Inicio, name filter, Meio, history exclusion, Fim
    Onde,         // Inicio, the name filter of Filtro[0] after " where" (nothing when empty), Fim
};

// The catalog query of one kind of object on one database kind; none without Inicio.
struct TConsulta {
    // Inicio follows the table list's head in the kind's catalog names (Firebird's
    // "Select RDB$RELATION_NAME TAB_KEY from RDB$RELATIONS").
    bool Catalogo = false;
    // Null is the mark for "no query for this kind", and it is what an entry written as {} gets.
    // Montar then answers with an empty text. The fragments are joined with no separator, so the
    // blanks at their ends are what keep the words apart; check both neighbours when editing one.
    const char* Inicio = nullptr;
    // Left out with the include-history flag.
    const char* Historico = "";
    // Conditions that stay whatever the history flag says. As the history text may be left out,
    // Meio has to read correctly both after it and directly after Inicio: MSSQL's "and
    // tabfld.TABLE_NAME <> ..." has no leading blank and relies on both of those ending in one.
    const char* Meio = "";
    // The name filter's columns: table, field and index level.
    std::array<const char*, 3> Filtro{};
    // Closes the query, usually with the ordering, and in some entries with last conditions before
    // it: Oracle's table list still excludes SQLPLUS% and HELP here. The order by clauses use
    // column numbers, so moving a column in Inicio changes the sort.
    const char* Fim = "";
    // Entries that say nothing get Normal. Montar does not check that the form suits the
    // fragments, so a wrong choice only shows up when the server parses the statement.
    TForma Forma = TForma::Normal;
};

// The name filter and the history flag of one query.
class TMontador {
public:
    // AFiltro must already be in the letter case of the catalog, since nothing here folds it;
    // MontarSQLEstrutura does that before it builds this object. The kind given here goes to the
    // filter builder and must be the same one that is later passed to Montar, or filter and query
    // would follow different dialects.
    TMontador(const QString& Filtro, bool FiltroNegativo, bool IncluirHistorico, TTipoCon Kind)
        : FFiltro(Filtro, FiltroNegativo, Kind), FHistorico(IncluirHistorico) {}

    // FiltroCampo and FiltroIndice give the condition for a single column. They serve the
    // PostgreSQL foreign-key column query, which needs its conditions at several places inside the
    // joins and so cannot go through Montar's single filter position.
    QString FiltroCampo(const QString& Campo) const { return FFiltro.BuildFiltroCampo(Campo); }
    QString FiltroIndice(const QString& Campo) const { return FFiltro.BuildFiltroIndice(Campo); }
    // The flag works in reverse of the text: with history included the exclusion is dropped,
    // otherwise it is added. History objects are known by their name's ending alone, HS for tables
    // and triggers or HSEMP for foreign keys. The entries for views, sequences and procedures
    // carry no such text, so the flag does not change them.
    QString Historico(const char* Texto) const { return FHistorico ? QString() : QString::fromLatin1(Texto); }

    // Puts one entry together in the order its Forma asks for. Every step only appends to the
    // text, so the result is a complete statement only if the fragments fit each other; no syntax
    // is checked here.
    QString Montar(const TConsulta& C, TTipoCon Kind) const {
        // An empty text is the agreed answer for an object kind this database has no query for.
        // AbrirEstrutura relies on it to return null instead of sending an empty statement to the
        // server.
        if (C.Inicio == nullptr) {
            return {};
        }
        QString SQL;
        if (C.Catalogo) {
            // Only the list of tables starts this way. The head is written in Firebird's names and
            // translated, while Inicio continues in the target's own names, so both must refer to
            // the same catalog relation: Oracle's where on TABLE_NAME needs the translated head to
            // select from a relation with that column. The alias TAB_KEY is the same for every
            // kind.
            SQL = QStringLiteral("Select ") + TraduzirCatalogo(QStringLiteral("RDB$RELATION_NAME"), Kind) +
                  QStringLiteral(" TAB_KEY from ") + TraduzirCatalogo(QStringLiteral("RDB$RELATIONS"), Kind);
        }
        SQL += QLatin1String(C.Inicio);
        QStringList Campos;
        // Unused places of the array are null and are skipped, so the builder gets just as many
        // columns as the entry names. Their order is kept and matters, because each column stands
        // for one level of the filter: Oracle's table fields pass one column, Firebird's pass
        // table and field.
        for (const char* Campo : C.Filtro) {
            if (Campo != nullptr) {
                Campos << QString::fromLatin1(Campo);
            }
        }
        const QString Filtro = FFiltro.BuildFiltro(Campos);
        switch (C.Forma) {
            case TForma::Normal:
                // For MSSQL's table list without history this gives the where of Inicio, then the
                // '%HS' exclusion, then the sysdiagrams exclusion, then the name filter; " order
                // by 1" follows at the return. With history included the second part is simply
                // absent.
                SQL += Historico(C.Historico) + QLatin1String(C.Meio) + Filtro;
                break;
            case TForma::FiltroAntes:
                // For Oracle's table fields the name filter comes right after Inicio, then the
                // HELP and BACKUP exclusions of Meio, then the '%HS' exclusion. Inicio must
                // therefore end in a state where the filter's " and" can follow, and Meio must be
                // able to follow the filter.
                SQL += Filtro + QLatin1String(C.Meio) + Historico(C.Historico);
                break;
            case TForma::Onde:
                // Without its leading " and".
                if (!Filtro.isEmpty()) {
                    // Four characters are cut, the length of " and", and the blank after it stays
                    // to separate the words: " and X = 1" becomes " where X = 1". If the builder's
                    // prefix changed its length, this cut would damage the condition. Historico
                    // and Meio are not used in this form, so an entry with Onde must not rely on
                    // them.
                    SQL += QStringLiteral(" where") + Filtro.mid(4);
                }
                break;
        }
        return SQL + QLatin1String(C.Fim);
    }

private:
    TnFiltroEstruturaBuilder FFiltro;
    // True keeps history objects in the result, false adds the exclusion text of the entry.
    bool FHistorico;
};

// The column pairs of the foreign keys on PostgreSQL: the field and index filters go into its
// joins' conditions.
QString ChavesEstrangeirasCampoPostgreSQL(const TMontador& M) {
    // Both key sides are joined by equal ordinal position, so a key of two columns gives two rows,
    // 1 with 1 and 2 with 2, instead of four combinations. The conditions sit in the ON parts of
    // LEFT JOINs: a constraint they reject still gives a row, with its column names and positions
    // null. In the WHERE part such rows would disappear. The filters must begin with their own
    // "and", as they continue an ON condition.
    return QStringLiteral("SELECT rc.constraint_name fk_key, fkcu.column_name fld1_key, pkcu.column_name fld2_key, "
                          "fkcu.ordinal_position pos1, pkcu.ordinal_position pos2 FROM "
                          "information_schema.referential_constraints rc LEFT JOIN information_schema.key_column_usage "
                          "fkcu ON fkcu.constraint_catalog = rc.constraint_catalog AND fkcu.constraint_schema = "
                          "rc.constraint_schema and fkcu.constraint_name = rc.constraint_name ") +
           M.FiltroIndice(QStringLiteral("rc.constraint_name")) + M.FiltroCampo(QStringLiteral("fkcu.column_name")) +
           QStringLiteral("LEFT JOIN information_schema.key_column_usage pkcu ON  pkcu.constraint_catalog = "
                          "rc.unique_constraint_catalog AND pkcu.constraint_schema = rc.unique_constraint_schema AND "
                          "pkcu.constraint_name = rc.unique_constraint_name AND fkcu.ordinal_position = "
                          "pkcu.ordinal_position ") +
           M.FiltroCampo(QStringLiteral("pkcu.column_name")) +
           QStringLiteral("WHERE rc.constraint_catalog = CURRENT_DATABASE() and rc.constraint_schema = 'public' ") +
           M.Historico("and (NOT rc.constraint_name LIKE '%hsemp') ") + QStringLiteral("ORDER BY 1, 2, 3");
}

// The queries of each kind of object, in TnPegarEstrutura order, per database kind.

// Firebird 3 has no built-in RTRIM: trailing blanks go with TRIM(TRAILING FROM ...).
constexpr TConsulta ConsultasFireBird[TnPegarEstruturaCount] = {
    // npeTabela
    {
        .Catalogo = true,
        .Inicio = " where (RDB$VIEW_BLR IS NULL) and (RDB$RELATION_NAME <> 'DIC') and (not RDB$RELATION_NAME "
                  "like '%BACKUP%')",
        .Historico = " and (NOT TRIM(TRAILING FROM RDB$RELATION_NAME) LIKE '%HS') ",
        .Filtro = {"RDB$RELATION_NAME"},
        .Fim = " and RDB$SYSTEM_FLAG = 0 order by 1",
    },
    // npeTabelaCampo
    {
        .Inicio = "Select  tabfld.RDB$RELATION_NAME TAB_KEY, tabfld.RDB$FIELD_NAME FLD_KEY, "
                  "COALESCE(tabfld.RDB$NULL_FLAG ,0) NULO, ft.RDB$TYPE_NAME TIPO, "
                  "COALESCE(fld.RDB$FIELD_LENGTH,0) TAM, COALESCE(fld.RDB$FIELD_PRECISION,0) ESC, "
                  "COALESCE(fld.RDB$FIELD_SCALE,0) PRE, COALESCE(fts.RDB$TYPE_NAME,'BINARY') S_TIPO, "
                  "tabfld.RDB$FIELD_POSITION POS from RDB$RELATION_FIELDS tabfld join RDB$RELATIONS rel ON "
                  "rel.RDB$VIEW_BLR IS NULL and rel.RDB$RELATION_NAME = tabfld.RDB$RELATION_NAME join "
                  "RDB$FIELDS fld ON  tabfld.RDB$FIELD_SOURCE = fld.RDB$FIELD_NAME left join RDB$TYPES ft on "
                  "fld.RDB$FIELD_TYPE = ft.RDB$TYPE and ft.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' left join "
                  "RDB$TYPES fts on fld.RDB$FIELD_SUB_TYPE = fts.RDB$TYPE and fts.RDB$FIELD_NAME = "
                  "'RDB$FIELD_SUB_TYPE' where (RDB$VIEW_BLR IS NULL) and (rel.RDB$RELATION_NAME <> 'DIC') "
                  "and (not rel.RDB$RELATION_NAME like '%BACKUP%')",
        .Historico = " AND (NOT TRIM(TRAILING FROM rel.RDB$RELATION_NAME) LIKE '%HS') ",
        .Filtro = {"rel.RDB$RELATION_NAME", "tabfld.RDB$FIELD_NAME"},
        .Fim = " and tabfld.RDB$SYSTEM_FLAG = 0 order by 1, 2",
    },
    // npeTabelaChavePrimaria
    {
        .Inicio = "Select  tabcon.RDB$RELATION_NAME TAB_KEY, tabcon.RDB$CONSTRAINT_NAME IDX_KEY, "
                  "COALESCE(idxseg.RDB$FIELD_POSITION,0) POS_KEY, idxseg.RDB$FIELD_NAME FLD FROM "
                  "RDB$RELATION_CONSTRAINTS tabcon join RDB$INDEX_SEGMENTS idxseg on tabcon.RDB$INDEX_NAME = "
                  "idxseg.RDB$INDEX_NAME WHERE tabcon.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and (not "
                  "tabcon.RDB$RELATION_NAME like '%BACKUP%') ",
        .Historico = " AND (NOT TRIM(TRAILING FROM tabcon.RDB$RELATION_NAME) LIKE '%HS') ",
        .Filtro = {"tabcon.RDB$RELATION_NAME"},
        .Fim = " ORDER BY 1, 2, 3",
    },
    // npeIndice
    {
        .Inicio = "Select  IDX.RDB$RELATION_NAME TAB_KEY, IDX.RDB$INDEX_NAME IDX_KEY, "
                  "COALESCE(idxseg.RDB$FIELD_POSITION,0) POS_KEY, case COALESCE(IDX.RDB$UNIQUE_FLAG,0)  when "
                  "0 then 'NONUNIQUE' else 'UNIQUE' end UNICO, case COALESCE(IDX.RDB$INDEX_TYPE,0)  when 0 "
                  "then 'ASC' else 'DESC' end TIPO, idxseg.RDB$FIELD_NAME FLD, cast(0 as smallint) "
                  "INDICE_UNICO  FROM RDB$INDICES IDX JOIN RDB$RELATIONS RELC ON IDX.RDB$RELATION_NAME = "
                  "RELC.RDB$RELATION_NAME join RDB$INDEX_SEGMENTS idxseg on IDX.RDB$INDEX_NAME = "
                  "idxseg.RDB$INDEX_NAME WHERE (RELC.RDB$SYSTEM_FLAG <> 1 OR RELC.RDB$SYSTEM_FLAG IS NULL) ",
        .Historico = " AND (NOT TRIM(TRAILING FROM IDX.RDB$RELATION_NAME) LIKE '%HS') ",
        .Meio = " AND NOT EXISTS (SELECT * FROM RDB$RELATION_CONSTRAINTS RC WHERE RC.RDB$INDEX_NAME = "
                "IDX.RDB$INDEX_NAME and RDB$CONSTRAINT_TYPE <> 'UNIQUE')",
        .Filtro = {"IDX.RDB$RELATION_NAME", "IDX.RDB$INDEX_NAME", "idxseg.RDB$FIELD_NAME"},
        .Fim = " ORDER BY 1, 2, 3",
    },
    // npeChaveEstrangeira
    {
        .Inicio = "Select  RELC1.RDB$CONSTRAINT_NAME FK_KEY, RELC1.RDB$RELATION_NAME TAB1, "
                  "RELC2.RDB$RELATION_NAME TAB2, RELC1.RDB$INDEX_NAME IDX1, RELC2.RDB$INDEX_NAME IDX2, "
                  "REFC.RDB$DELETE_RULE DEL, REFC.RDB$UPDATE_RULE UPD, case when IND.RDB$STATISTICS is null "
                  "then 1 else COALESCE(IND.RDB$INDEX_INACTIVE, 0) end INATIVO  FROM RDB$REF_CONSTRAINTS "
                  "REFC, RDB$RELATION_CONSTRAINTS RELC1, RDB$RELATION_CONSTRAINTS RELC2, RDB$INDICES IND "
                  "WHERE RELC1.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND REFC.RDB$CONST_NAME_UQ = "
                  "RELC2.RDB$CONSTRAINT_NAME AND REFC.RDB$CONSTRAINT_NAME = RELC1.RDB$CONSTRAINT_NAME AND "
                  "IND.RDB$INDEX_NAME = RELC1.RDB$INDEX_NAME AND  IND.RDB$RELATION_NAME = "
                  "RELC1.RDB$RELATION_NAME AND  (RELC2.RDB$CONSTRAINT_TYPE = 'UNIQUE' OR "
                  "RELC2.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')",
        .Historico = " and (NOT TRIM(TRAILING FROM RELC1.RDB$CONSTRAINT_NAME) LIKE '%HSEMP') ",
        .Filtro = {"RELC1.RDB$CONSTRAINT_NAME"},
        .Fim = " ORDER BY 1",
    },
    // npeChaveEstrangeiraCampo
    {
        .Inicio = "Select  RELC1.RDB$CONSTRAINT_NAME FK_KEY, idx1.RDB$FIELD_NAME FLD1_KEY, "
                  "idx2.RDB$FIELD_NAME FLD2_KEY, COALESCE(idx1.RDB$FIELD_POSITION,0) POS1, "
                  "COALESCE(idx2.RDB$FIELD_POSITION,0  ) POS2 FROM RDB$REF_CONSTRAINTS REFC, "
                  "RDB$RELATION_CONSTRAINTS RELC1, RDB$RELATION_CONSTRAINTS RELC2, RDB$INDEX_SEGMENTS idx1, "
                  "RDB$INDEX_SEGMENTS idx2 WHERE RELC1.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND "
                  "REFC.RDB$CONST_NAME_UQ = RELC2.RDB$CONSTRAINT_NAME AND REFC.RDB$CONSTRAINT_NAME = "
                  "RELC1.RDB$CONSTRAINT_NAME AND (RELC2.RDB$CONSTRAINT_TYPE = 'UNIQUE' OR "
                  "RELC2.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') and RELC1.RDB$INDEX_NAME = idx1.RDB$INDEX_NAME "
                  "and RELC2.RDB$INDEX_NAME = idx2.RDB$INDEX_NAME and idx1.RDB$FIELD_POSITION = "
                  "idx2.RDB$FIELD_POSITION",
        .Historico = " and (NOT TRIM(TRAILING FROM RELC1.RDB$CONSTRAINT_NAME) LIKE '%HSEMP') ",
        .Filtro = {"RELC1.RDB$CONSTRAINT_NAME", "idx1.RDB$FIELD_NAME", "idx2.RDB$FIELD_NAME"},
        .Fim = " ORDER BY 1, 2, 3",
    },
    // npeVisao
    {
        .Inicio = "Select  RDB$RELATION_NAME VIE_KEY, RDB$VIEW_SOURCE FONTE from RDB$RELATIONS where NOT "
                  "RDB$VIEW_BLR IS NULL and RDB$SYSTEM_FLAG = 0",
        .Filtro = {"RDB$RELATION_NAME"},
        .Fim = " order by 1",
    },
    // npeGatilho
    {
        .Inicio = "Select  tr.RDB$TRIGGER_NAME TRI_KEY , tr.RDB$RELATION_NAME TAB , case when "
                  "tr.RDB$TRIGGER_TYPE =    1 then 'BEFORE INSERT'         when tr.RDB$TRIGGER_TYPE =    2 "
                  "then 'AFTER INSERT'         when tr.RDB$TRIGGER_TYPE =    3 then 'BEFORE UPDATE'         "
                  "when tr.RDB$TRIGGER_TYPE =    4 then 'AFTER UPDATE'         when tr.RDB$TRIGGER_TYPE =    "
                  "5 then 'BEFORE DELETE'         when tr.RDB$TRIGGER_TYPE =    6 then 'AFTER DELETE'        "
                  " when tr.RDB$TRIGGER_TYPE =   17 then 'BEFORE INSERT OR UPDATE'         when "
                  "tr.RDB$TRIGGER_TYPE =   18 then 'AFTER INSERT OR UPDATE'         when tr.RDB$TRIGGER_TYPE "
                  "=   25 then 'BEFORE INSERT OR DELETE'         when tr.RDB$TRIGGER_TYPE =   26 then 'AFTER "
                  "INSERT OR DELETE'         when tr.RDB$TRIGGER_TYPE =   27 then 'BEFORE UPDATE OR DELETE'  "
                  "       when tr.RDB$TRIGGER_TYPE =   28 then 'AFTER UPDATE OR DELETE'         when "
                  "tr.RDB$TRIGGER_TYPE =  113 then 'BEFORE INSERT OR UPDATE OR DELETE'         when "
                  "tr.RDB$TRIGGER_TYPE =  114 then 'AFTER INSERT OR UPDATE OR DELETE'         when "
                  "tr.RDB$TRIGGER_TYPE = 8192 then 'ON CONNECT'         when tr.RDB$TRIGGER_TYPE = 8193 then "
                  "'ON DISCONNECT'         when tr.RDB$TRIGGER_TYPE = 8194 then 'ON TRANSACTION START'       "
                  "  when tr.RDB$TRIGGER_TYPE = 8195 then 'ON TRANSACTION COMMIT'         when "
                  "tr.RDB$TRIGGER_TYPE = 8196 then 'ON TRANSACTION ROLLBACK'    end TIP  , "
                  "tr.RDB$TRIGGER_SOURCE FONTE_FB from RDB$TRIGGERS tr left join RDB$TYPES ty on "
                  "ty.RDB$FIELD_NAME = 'RDB$TRIGGER_TYPE' and tr.RDB$TRIGGER_TYPE = ty.RDB$TYPE WHERE "
                  "(tr.RDB$SYSTEM_FLAG = 0 or tr.RDB$SYSTEM_FLAG is null)",
        .Historico = " AND (NOT TRIM(TRAILING FROM tr.RDB$TRIGGER_NAME) LIKE '%HS') ",
        .Meio = " AND (NOT TRIM(TRAILING FROM tr.RDB$TRIGGER_NAME) LIKE 'USR%') ",
        .Filtro = {"tr.RDB$RELATION_NAME", "tr.RDB$TRIGGER_NAME"},
        .Fim = " order by 1",
    },
    // npeSequencia
    {
        .Inicio = "Select  RDB$GENERATOR_NAME SEQ_KEY from RDB$GENERATORS where RDB$SYSTEM_FLAG <> 1 and "
                  "RDB$GENERATOR_NAME not like 'DYN_%' ",
        .Filtro = {"RDB$GENERATOR_NAME"},
        .Fim = " order by 1",
    },
    // npeProcedure
    {
        .Inicio = "Select RDB$PROCEDURE_NAME PRO_KEY,RDB$PROCEDURE_INPUTS "
                  "PROCEDURE_INPUTS,coalesce(RDB$PROCEDURE_OUTPUTS, 0) "
                  "PROCEDURE_OUTPUTS,RDB$PROCEDURE_SOURCE PROCEDURE_SOURCE from RDB$PROCEDURES where "
                  "RDB$SYSTEM_FLAG <> 1",
        .Filtro = {"RDB$PROCEDURE_NAME"},
        .Fim = " order by 1",
    },
    // npeProcedureCampo
    {
        .Inicio = "Select par.RDB$PROCEDURE_NAME PRO_KEY, par.RDB$PARAMETER_NAME PAR_KEY, "
                  "par.RDB$PARAMETER_NUMBER PARAMETER_NUMBER, par.RDB$PARAMETER_TYPE PARAMETER_TYPE, "
                  "COALESCE(fld.RDB$FIELD_LENGTH,0) TAM, COALESCE(fld.RDB$FIELD_PRECISION,0) ESC, "
                  "COALESCE(fld.RDB$FIELD_SCALE,0) PRE, ft.RDB$TYPE_NAME TIPO, COALESCE(fts.RDB$TYPE_NAME, "
                  "'BINARY') S_TIPO from RDB$PROCEDURE_PARAMETERS par join RDB$FIELDS fld ON "
                  "par.RDB$FIELD_SOURCE = fld.RDB$FIELD_NAME left join RDB$TYPES ft on fld.RDB$FIELD_TYPE = "
                  "ft.RDB$TYPE and ft.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' left join RDB$TYPES fts on "
                  "fld.RDB$FIELD_SUB_TYPE = fts.RDB$TYPE and fts.RDB$FIELD_NAME = 'RDB$FIELD_SUB_TYPE' where "
                  "par.RDB$SYSTEM_FLAG <> 1 ",
        .Filtro = {"par.RDB$PROCEDURE_NAME", "par.RDB$PARAMETER_NAME"},
        .Fim = " order by 1,2 ",
    },
};

// Same column aliases as the Firebird queries, so readers can use one set of names. Oracle counts
// positions from 1, and the queries subtract 1 to start at 0 as Firebird does: the first column of
// an index gets POS_KEY 0. NULLABLE 'N' becomes NULO '1'. A descending index column leaves FLD
// empty and is described by EXP, because Oracle stores it as an expression under a generated
// column name.
constexpr TConsulta ConsultasOracle[TnPegarEstruturaCount] = {
    // npeTabela
    {
        .Catalogo = true,
        .Inicio = " where TABLE_NAME NOT LIKE '%$%' AND TABLE_NAME NOT LIKE 'LOGMNR%' and TABLE_NAME NOT "
                  "LIKE '%BACKUP%'",
        .Historico = " and (NOT RTRIM(TABLE_NAME) LIKE '%HS') ",
        .Filtro = {"TABLE_NAME"},
        .Fim = " AND TABLE_NAME NOT LIKE 'SQLPLUS%' AND TABLE_NAME <> 'HELP' order by 1",
    },
    // npeTabelaCampo
    {
        .Inicio = "Select  tabfld.TABLE_NAME TAB_KEY , tabfld.COLUMN_NAME FLD_KEY, "
                  "DECODE(tabfld.NULLABLE,'N','1','0') NULO, tabfld.DATA_TYPE TIPO, tabfld.DATA_LENGTH TAM, "
                  "tabfld.DATA_PRECISION ESC, tabfld.DATA_SCALE PRE, cast('' as varchar(93)) S_TIPO, "
                  "(tabfld.COLUMN_ID - 1) POS from USER_TAB_COLS tabfld join USER_TABLES rel on "
                  "tabfld.TABLE_NAME = rel.TABLE_NAME where tabfld.TABLE_NAME NOT LIKE '%$%' and "
                  "tabfld.COLUMN_NAME NOT LIKE '%$%' AND tabfld.TABLE_NAME NOT LIKE 'LOGMNR%' AND "
                  "tabfld.TABLE_NAME NOT LIKE 'SQLPLUS%'",
        .Historico = " AND (NOT RTRIM(tabfld.TABLE_NAME) LIKE '%HS') ",
        .Meio = " AND tabfld.TABLE_NAME <> 'HELP' and (not tabfld.TABLE_NAME like '%BACKUP%') ",
        .Filtro = {"tabfld.TABLE_NAME"},
        .Fim = " order by 1, 2",
        .Forma = TForma::FiltroAntes,
    },
    // npeTabelaChavePrimaria
    {
        .Inicio = "Select  tabcon.table_name TAB_KEY, tabcon.constraint_name IDX_KEY, idxseg.position -1 "
                  "POS_KEY, idxseg.column_name FLD FROM USER_CONSTRAINTS tabcon, USER_CONS_COLUMNS idxseg "
                  "where tabcon.CONSTRAINT_NAME = idxseg.CONSTRAINT_NAME AND tabcon.CONSTRAINT_TYPE IN ('P') "
                  "AND tabcon.TABLE_NAME NOT LIKE '%$%' AND tabcon.TABLE_NAME NOT LIKE 'LOGMNR%' AND "
                  "tabcon.TABLE_NAME NOT LIKE 'SQLPLUS%'",
        .Historico = " AND (NOT RTRIM(tabcon.TABLE_NAME) LIKE '%HS') ",
        .Filtro = {"tabcon.TABLE_NAME"},
        .Fim = " AND tabcon.TABLE_NAME <> 'HELP' order by 1, 2, 3",
    },
    // npeIndice
    {
        .Inicio = "Select  IDX.TABLE_NAME TAB_KEY, IDX.INDEX_NAME IDX_KEY, idxseg.COLUMN_POSITION -1 "
                  "POS_KEY, IDX.UNIQUENESS UNICO , idxseg.DESCEND TIPO, CASE idxseg.DESCEND WHEN 'ASC' THEN "
                  "idxseg.COLUMN_NAME ELSE '' END FLD , IE.COLUMN_EXPRESSION EXP, cast(0 as smallint) "
                  "INDICE_UNICO  FROM USER_INDEXES IDX JOIN USER_IND_COLUMNS idxseg ON IDX.INDEX_NAME = "
                  "idxseg.INDEX_NAME LEFT JOIN USER_IND_EXPRESSIONS IE ON IDX.INDEX_NAME = IE.INDEX_NAME AND "
                  "idxseg.COLUMN_POSITION = IE.COLUMN_POSITION WHERE IDX.INDEX_NAME NOT LIKE 'FK%' ",
        .Historico = " AND (NOT RTRIM(IDX.TABLE_NAME) LIKE '%HS') ",
        .Filtro = {"IDX.TABLE_NAME", "IDX.INDEX_NAME"},
        .Fim = " ORDER BY 1, 2, 3 ",
        .Forma = TForma::FiltroAntes,
    },
    // npeChaveEstrangeira
    {
        .Inicio = "Select  RELC1.CONSTRAINT_NAME FK_KEY, RELC1.TABLE_NAME TAB1, RELC2.TABLE_NAME TAB2, "
                  "RELC1.CONSTRAINT_NAME IDX1, RELC2.INDEX_NAME IDX2, case RELC1.DELETE_RULE  when 'NO "
                  "ACTION' then 'RESTRICT' else RELC1.DELETE_RULE end DEL FROM USER_CONSTRAINTS RELC1, "
                  "USER_CONSTRAINTS RELC2 WHERE RELC1.CONSTRAINT_TYPE = 'R'   AND RELC1.R_CONSTRAINT_NAME = "
                  "RELC2.CONSTRAINT_NAME   AND (RELC2.CONSTRAINT_TYPE = 'P' or RELC2.CONSTRAINT_TYPE = 'U'   "
                  ")AND RELC1.CONSTRAINT_NAME NOT LIKE '%$%'   AND RELC1.CONSTRAINT_NAME <> "
                  "'AGENT_MUST_BE_CREATED'",
        .Historico = " and (NOT RTRIM(RELC1.CONSTRAINT_NAME) LIKE '%HSEMP') ",
        .Filtro = {"RELC1.CONSTRAINT_NAME"},
        .Fim = "    ORDER BY 1",
    },
    // npeChaveEstrangeiraCampo
    {
        .Inicio = "Select  RELC1.CONSTRAINT_NAME FK_KEY, UCC1.COLUMN_NAME FLD1_KEY, UCC2.COLUMN_NAME "
                  "FLD2_KEY, UCC1.POSITION -1 POS1, UCC2.POSITION -1 POS2 FROM USER_CONSTRAINTS RELC1, "
                  "USER_CONS_COLUMNS UCC1, USER_CONS_COLUMNS UCC2 WHERE RELC1.CONSTRAINT_NAME = "
                  "UCC1.CONSTRAINT_NAME AND RELC1.R_CONSTRAINT_NAME = UCC2.CONSTRAINT_NAME AND UCC1.POSITION "
                  "= UCC2.POSITION AND RELC1.TABLE_NAME NOT LIKE '%$%' AND RELC1.TABLE_NAME NOT LIKE "
                  "'LOGMNR%' AND RELC1.TABLE_NAME NOT LIKE 'SQLPLUS%' AND RELC1.TABLE_NAME <> 'HELP'",
        .Historico = " and (NOT RTRIM(RELC1.CONSTRAINT_NAME) LIKE '%HSEMP') ",
        .Filtro = {"RELC1.CONSTRAINT_NAME", "UCC1.COLUMN_NAME", "UCC2.COLUMN_NAME"},
        .Fim = " order by 1, 2, 3",
    },
    // npeVisao
    {
        .Inicio = "Select  VIEW_NAME VIE_KEY , TEXT FONTE from USER_VIEWS",
        .Filtro = {"VIEW_NAME"},
        .Fim = " ORDER BY 1",
        .Forma = TForma::Onde,
    },
    // npeGatilho
    {
        .Inicio = "Select  tr.TRIGGER_NAME TRI_KEY , tr.TABLE_NAME TAB , tr.TRIGGER_TYPE || ' ' || "
                  "tr.TRIGGERING_EVENT TIP , tr.TRIGGER_BODY FONTE_OR from USER_TRIGGERS tr  WHERE not "
                  "substr(tr.TRIGGER_NAME, length(tr.TRIGGER_NAME), 1) in ('1', '2', '3')",
        .Historico = " AND (NOT RTRIM(tr.TRIGGER_NAME) LIKE '%HS') ",
        .Filtro = {"tr.TABLE_NAME", "tr.TRIGGER_NAME"},
        .Fim = " ORDER BY 1",
    },
    // npeSequencia
    {
        .Inicio = "Select  SEQUENCE_NAME SEQ_KEY from USER_SEQUENCES where SEQUENCE_NAME not like 'DYN_%' ",
        .Filtro = {"SEQUENCE_NAME"},
        .Fim = " ORDER BY 1",
    },
    // npeProcedure
    {
        .Inicio = "Select OBJECT_NAME PRO_KEY,  object_type from user_objects where (object_type = "
                  "'FUNCTION' or object_type = 'PROCEDURE') ",
        .Filtro = {"OBJECT_NAME"},
        .Fim = "order by 1 ",
    },
    // npeProcedureCampo
    {
        .Inicio = "Select NAME PRO_KEY, LINE PAR_KEY, TEXT from user_source where (type = 'FUNCTION' or type "
                  "= 'PROCEDURE') ",
        .Filtro = {"NAME", "LINE"},
        .Fim = "order by 1,2",
    },
};

// Positions are taken as the server counts them, so the first key column has POS_KEY 1 where
// Firebird and Oracle give 0. SYSCOMMENTS splits long sources into several rows: views, triggers
// and procedures return one row per piece, ordered by COLID as ID_KEY, and a reader has to join
// the pieces in that order. Triggers also give a row per event, so two pieces and two events make
// four rows.
constexpr TConsulta ConsultasMSSQL[TnPegarEstruturaCount] = {
    // npeTabela
    {
        .Catalogo = true,
        .Inicio = " where TABLE_type = 'BASE TABLE' and TABLE_NAME NOT LIKE '%BACKUP%' and TABLE_NAME NOT "
                  "LIKE '%GETMACADDRESS%'",
        .Historico = " and (NOT RTRIM(TABLE_NAME) LIKE '%HS') ",
        .Meio = " and TABLE_NAME <> 'sysdiagrams'",
        .Filtro = {"TABLE_NAME"},
        .Fim = " order by 1",
    },
    // npeTabelaCampo
    {
        .Inicio = "Select rel.TABLE_NAME TAB_KEY , tabfld.COLUMN_NAME FLD_KEY , cast( case "
                  "tabfld.is_nullable when 'YES' then '0' else '1' end as varchar(1)) NULO , "
                  "tabfld.DATA_TYPE TIPO , COALESCE(tabfld.CHARACTER_MAXIMUM_LENGTH,0) TAM , "
                  "COALESCE(tabfld.NUMERIC_PRECISION,0) ESC , COALESCE(tabfld.NUMERIC_SCALE,0) PRE , cast('' "
                  "as varchar(128)) S_TIPO , tabfld.ORDINAL_POSITION POS, CHARACTER_OCTET_LENGTH, "
                  "CHARACTER_SET_NAME, TABLE_TYPE  from INFORMATION_SCHEMA.COLUMNS tabfld join "
                  "INFORMATION_SCHEMA.TABLES rel on rel.TABLE_NAME = tabfld.TABLE_NAME and TABLE_type = "
                  "'BASE TABLE' where (tabfld.TABLE_NAME <> 'DIC') and (not tabfld.TABLE_NAME like "
                  "'%BACKUP%')  and (not tabfld.TABLE_NAME like '%GETMACADDRESS%') ",
        .Historico = " AND (NOT tabfld.table_name LIKE '%HS') ",
        .Meio = "and tabfld.TABLE_NAME <> 'sysdiagrams' ",
        .Filtro = {"rel.TABLE_NAME", "tabfld.COLUMN_NAME"},
        .Fim = " order by 1, 2",
    },
    // npeTabelaChavePrimaria
    {
        .Inicio = "Select  o.name TAB_KEY , idx.name IDX_KEY , idxseg.key_ordinal POS_KEY , c.NAME FLD from "
                  "sys.indexes idx join sys.objects o on o.object_id = idx.object_id join sys.index_columns "
                  "idxseg on idxseg.object_id = idx.object_id and idxseg.index_id = idx.index_id join "
                  "sys.columns c on c.object_id = idxseg.object_id and c.column_id = idxseg.column_id join "
                  "INFORMATION_SCHEMA.TABLES tabcon on o.name = tabcon.TABLE_NAME where idx.is_primary_key = "
                  "1  and O.NAME <> 'sysdiagrams' ",
        .Historico = " AND (NOT RTRIM(O.NAME) LIKE '%HS') ",
        .Filtro = {"o.name"},
        .Fim = "ORDER BY 1, 2, 3",
    },
    // npeIndice
    {
        .Inicio = "Select o.name TAB_KEY , idx.name IDX_KEY , idxseg.key_ordinal POS_KEY , case "
                  "COALESCE(IDX.is_unique,0)  when 0 then 'NONUNIQUE' else 'UNIQUE' end UNICO , case "
                  "COALESCE(idxseg.is_descending_key,0)  when 0 then 'ASC' else 'DESC' end TIPO , c.NAME FLD "
                  ", CAST(has_filter AS SMALLINT) INDICE_UNICO from sys.indexes idx join sys.objects o on "
                  "o.object_id = idx.object_id join sys.index_columns idxseg on idxseg.object_id = "
                  "idx.object_id and idxseg.index_id = idx.index_id join sys.columns c on c.object_id = "
                  "idxseg.object_id and c.column_id = idxseg.column_id where idx.is_primary_key = 0 and "
                  "o.type = 'U' and idx.name NOT LIKE 'FK%' ",
        .Historico = " AND (NOT RTRIM(o.name) LIKE '%HS') ",
        .Filtro = {"o.name", "idx.name"},
        .Fim = "ORDER BY 1, 2, 3 ",
        .Forma = TForma::FiltroAntes,
    },
    // npeChaveEstrangeira
    {
        .Inicio = "Select REFC.NAME FK_KEY , RELC1.NAME TAB1 , RELC2.NAME TAB2 , idx1.NAME IDX1 , idx2.NAME "
                  "IDX2 , case REFC.delete_referential_action_desc when 'NO_ACTION' then 'RESTRICT' when "
                  "'SET_NULL' then 'SET NULL' else REFC.delete_referential_action_desc end DEL , case "
                  "REFC.update_referential_action_desc when 'NO_ACTION' then 'RESTRICT' when 'SET_NULL' then "
                  "'SET NULL' else REFC.update_referential_action_desc end UPD from sys.foreign_keys REFC "
                  "join sys.objects RELC1 on REFC.parent_object_id = RELC1.object_id join sys.objects RELC2 "
                  "on REFC.referenced_object_id = RELC2.object_id join sys.indexes idx2 on RELC2.object_id = "
                  "idx2.object_id and idx2.is_primary_key = 1 left join sys.indexes idx1 on RELC1.object_id "
                  "= idx1.object_id and idx1.name = REFC.NAME where REFC.type = 'F' ",
        .Historico = " and (NOT RTRIM(REFC.NAME) LIKE '%HSEMP') ",
        .Filtro = {"RELC1.NAME"},
        .Fim = "ORDER BY 1",
    },
    // npeChaveEstrangeiraCampo
    {
        .Inicio = "Select  REFC.NAME FK_KEY ,COLU1.NAME FLD1_KEY ,COLU2.NAME FLD2_KEY "
                  ",FKCOL.CONSTRAINT_COLUMN_ID POS1 ,FKCOL.CONSTRAINT_COLUMN_ID POS2 FROM SYS.FOREIGN_KEYS "
                  "REFC JOIN SYS.OBJECTS RELC1 ON REFC.PARENT_OBJECT_ID = RELC1.OBJECT_ID JOIN SYS.OBJECTS "
                  "RELC2 ON REFC.REFERENCED_OBJECT_ID = RELC2.OBJECT_ID JOIN SYS.INDEXES IDX2 ON "
                  "RELC2.OBJECT_ID = IDX2.OBJECT_ID AND IDX2.IS_PRIMARY_KEY = 1 LEFT JOIN SYS.INDEXES IDX1 "
                  "ON RELC1.OBJECT_ID = IDX1.OBJECT_ID AND IDX1.NAME = REFC.NAME JOIN "
                  "SYS.FOREIGN_KEY_COLUMNS FKCOL ON FKCOL.CONSTRAINT_OBJECT_ID = REFC.OBJECT_ID JOIN "
                  "SYS.COLUMNS COLU1 ON FKCOL.PARENT_OBJECT_ID = COLU1.OBJECT_ID AND FKCOL.PARENT_COLUMN_ID "
                  "= COLU1.COLUMN_ID JOIN SYS.COLUMNS COLU2 ON FKCOL.REFERENCED_OBJECT_ID = COLU2.OBJECT_ID "
                  "AND FKCOL.REFERENCED_COLUMN_ID = COLU2.COLUMN_ID WHERE REFC.TYPE = 'F' ",
        .Historico = " and (NOT RTRIM(REFC.NAME) LIKE '%hsemp') ",
        .Filtro = {"REFC.NAME", "COLU1.NAME", "COLU2.NAME"},
        .Fim = " ORDER BY 1, 2, 3",
    },
    // npeVisao
    {
        .Inicio = "Select V.NAME VIE_KEY, C.COLID ID_KEY, C.TEXT FONTE FROM SYS.VIEWS V JOIN SYS.SYSCOMMENTS "
                  "C ON C.ID = V.OBJECT_ID ",
        .Filtro = {"V.NAME"},
        .Fim = " ORDER BY 1,2",
        .Forma = TForma::Onde,
    },
    // npeGatilho
    {
        .Inicio = "Select TR.NAME TRI_KEY, C.COLID ID_KEY, T.NAME TAB, TRE.TYPE_DESC TIP, C.TEXT FONTE_MSSQL "
                  "FROM SYS.TRIGGERS TR JOIN SYS.TABLES T ON TR.PARENT_ID = T.OBJECT_ID JOIN "
                  "SYS.TRIGGER_EVENTS TRE ON TRE.OBJECT_ID = TR.OBJECT_ID JOIN SYS.SYSCOMMENTS C ON C.ID = "
                  "TR.OBJECT_ID WHERE TR.PARENT_CLASS = 1 ",
        .Historico = " AND (NOT RTRIM(TR.NAME) LIKE '%HS') ",
        .Filtro = {"T.NAME", "TR.NAME"},
        .Fim = " ORDER BY 1,2",
    },
    // npeSequencia
    {
        .Inicio = "Select NAME SEQ_KEY from SYS.SEQUENCES where NAME not like 'DYN_%' ",
        .Filtro = {"NAME"},
        .Fim = " ORDER BY 1",
    },
    // npeProcedure
    {
        .Inicio = "Select P.NAME PRO_KEY, C.COLID ID_KEY, C.TEXT PROCEDURE_SOURCE FROM SYS.OBJECTS P JOIN "
                  "SYS.SYSCOMMENTS C ON C.ID = P.OBJECT_ID where P.TYPE in ('FN', 'P') and P.NAME not like "
                  "'SP_%' and P.NAME not like 'fn_%' ",
        .Filtro = {"P.NAME"},
        .Fim = "order by 1,2 ",
    },
    // npeProcedureCampo
    {
        .Inicio = "Select P.NAME PRO_KEY FROM SYS.PROCEDURES P where P.NAME not like 'DYN_%' and P.NAME not "
                  "like 'SP_%' and P.NAME not like 'fn_%' ",
        .Filtro = {"p.Name"},
        .Fim = "order by 1 ",
    },
};

// npeIndice reads each column's option by its position in the index (bit 0: descending);
// npeGatilho gives one row per trigger, its events joined in the order INSERT, UPDATE, DELETE.
constexpr TConsulta ConsultasPostgreSQL[TnPegarEstruturaCount] = {
    // npeTabela
    {
        .Catalogo = true,
        .Inicio = " where TABLE_type = 'BASE TABLE' AND table_catalog = CURRENT_DATABASE()  and table_schema "
                  "= 'public' and TABLE_NAME NOT LIKE '%backup%'",
        .Historico = " and (NOT TABLE_NAME LIKE '%hs') ",
        .Filtro = {"table_name"},
        .Fim = " order by 1",
    },
    // npeTabelaCampo
    {
        .Inicio = "Select tabfld.table_name tab_key, tabfld.column_name fld_key, cast( case "
                  "tabfld.is_nullable WHEN 'NO' THEN '1' ELSE '0' END as varchar(1)) nulo, cast( "
                  "tabfld.data_type as varchar(32)) tipo, tabfld.character_maximum_length tam, "
                  "tabfld.numeric_precision esc, tabfld.numeric_scale pre, CAST('' AS VARCHAR(64)) s_tipo, "
                  "tabfld.ordinal_position pos FROM information_schema.columns tabfld join "
                  "information_schema.tables rel on rel.table_name = tabfld.table_name WHERE "
                  "tabfld.table_catalog = CURRENT_DATABASE() AND tabfld.table_schema = 'public' AND (NOT "
                  "tabfld.table_name LIKE '%backup%') and rel.TABLE_type = 'BASE TABLE' ",
        .Historico = "AND (NOT tabfld.table_name LIKE '%hs') ",
        .Filtro = {"tabfld.table_name", "tabfld.column_name"},
        .Fim = "ORDER BY 1,2",
    },
    // npeTabelaChavePrimaria
    {
        .Inicio = "Select idx.table_name tab_key, tabcon.constraint_name idx_key, idx.ordinal_position "
                  "pos_key, idx.column_name fld FROM information_schema.table_constraints tabcon JOIN "
                  "information_schema.key_column_usage idx ON idx.constraint_catalog = "
                  "tabcon.constraint_catalog AND idx.constraint_name = tabcon.constraint_name AND "
                  "idx.constraint_schema = tabcon.constraint_schema WHERE tabcon.constraint_type = 'PRIMARY "
                  "KEY' AND tabcon.constraint_catalog = CURRENT_DATABASE() AND tabcon.constraint_schema = "
                  "'public' ",
        .Historico = " AND (NOT idx.table_name LIKE '%hs') ",
        .Filtro = {"idx.table_name"},
        .Fim = " ORDER BY 1, 2, 3",
    },
    // npeIndice
    {
        .Inicio = "SELECT DISTINCT tc.tablename tab_key, idx.relname idx_key, att.attnum pos_key, cast(CASE "
                  "pgidx.indisunique WHEN TRUE THEN 'UNIQUE' ELSE 'NOUNIQUE' END as varchar(10)) unico, "
                  "cast(CASE i.opt & 1 WHEN 0 THEN 'ASC' ELSE 'DESC' END as varchar(4)) tipo, att.attname "
                  "fld, CAST(0 AS SMALLINT) indice_unico FROM pg_catalog.pg_tables tc JOIN "
                  "pg_catalog.pg_class cl1 ON cl1.relname = tc.tablename JOIN pg_catalog.pg_index pgidx ON "
                  "pgidx.indrelid = cl1.oid AND pgidx.indisprimary = FALSE JOIN pg_catalog.pg_class idx ON "
                  "pgidx.indexrelid = idx.oid LEFT JOIN pg_namespace ns ON ns.oid = cl1.relnamespace LEFT "
                  "JOIN pg_tablespace ts ON ts.oid = idx.reltablespace JOIN pg_attribute att ON att.attrelid "
                  "= pgidx.indexrelid LEFT JOIN (SELECT x.indrelid, x.indexrelid, o.opt, o.ord FROM "
                  "pg_catalog.pg_index x, unnest(x.indoption::int2[]) WITH ORDINALITY o(opt, ord)) i ON "
                  "i.indrelid = pgidx.indrelid AND i.indexrelid = pgidx.indexrelid AND i.ord = att.attnum "
                  "WHERE ns.nspname = 'public' ",
        .Historico = " AND (NOT tc.tablename LIKE '%hs') ",
        .Filtro = {"tc.tablename", "idx.relname"},
        .Fim = "ORDER BY 1, 2, 3",
        .Forma = TForma::FiltroAntes,
    },
    // npeChaveEstrangeira
    {
        .Inicio = "Select tabfld1.constraint_name fk_key, tabfld1.table_name tab1, tabfld2.table_name tab2, "
                  "tabfld1.constraint_name  idx1, tabfld2.constraint_name  idx2, cast(CASE rel.delete_rule "
                  "WHEN 'NO ACTION' THEN 'RESTRICT'  ELSE  rel.delete_rule  END as varchar(10))  del, "
                  "cast(CASE    rel.update_rule  WHEN  'NO ACTION' THEN 'RESTRICT' ELSE rel.update_rule END "
                  "as varchar(10)) upd FROM information_schema.table_constraints tabfld1 JOIN "
                  "information_schema.referential_constraints rel ON tabfld1.constraint_catalog = "
                  "rel.constraint_catalog AND tabfld1.constraint_schema = rel.constraint_schema AND "
                  "tabfld1.constraint_name = rel.constraint_name JOIN information_schema.table_constraints "
                  "tabfld2 ON rel.unique_constraint_catalog = tabfld2.constraint_catalog AND "
                  "rel.unique_constraint_schema = tabfld2.constraint_schema AND rel.unique_constraint_name = "
                  "tabfld2.constraint_name WHERE tabfld1.constraint_catalog = CURRENT_DATABASE() AND "
                  "tabfld1.constraint_schema = 'public' AND (NOT tabfld1.table_name LIKE '%backup%') ",
        .Historico = " and (NOT tabfld1.constraint_name LIKE '%hsemp') ",
        .Filtro = {"tabfld1.table_name"},
        .Fim = " ORDER BY 1",
    },
    {},  // npeChaveEstrangeiraCampo: ChavesEstrangeirasCampoPostgreSQL
    // npeVisao
    {
        .Inicio = "Select table_name vie_key, view_definition::\"text\" fonte FROM information_schema.views "
                  "WHERE table_catalog = CURRENT_DATABASE() AND table_schema='public' ",
        .Filtro = {"table_name"},
        .Fim = " ORDER BY 1",
    },
    // npeGatilho
    {
        .Inicio = "SELECT tr.trigger_name tri_key, tr.event_object_table tab, CAST(tr.action_timing || ' ' "
                  "|| tr.action_orientation || ' ' || string_agg(tr.event_manipulation, ' OR ' ORDER BY CASE "
                  "tr.event_manipulation WHEN 'INSERT' THEN 1 WHEN 'UPDATE' THEN 2 ELSE 3 END) AS "
                  "VARCHAR(50)) tip, CAST(pg_get_triggerdef(t.oid) AS varchar(4000)) fonte_pg FROM "
                  "information_schema.triggers tr JOIN pg_catalog.pg_trigger t ON t.tgname = tr.trigger_name "
                  "JOIN pg_catalog.pg_class tc ON tc.oid = t.tgrelid AND tc.relname = tr.event_object_table "
                  "JOIN pg_catalog.pg_namespace tn ON tn.oid = tc.relnamespace AND tn.nspname = "
                  "tr.event_object_schema WHERE tr.trigger_catalog = CURRENT_DATABASE() AND "
                  "tr.trigger_schema = 'public' ",
        .Historico = " AND (NOT tr.trigger_name LIKE '%hs') ",
        .Filtro = {"tr.event_object_table", "tr.trigger_name"},
        .Fim = " GROUP BY tr.trigger_name, tr.event_object_table, tr.action_timing, tr.action_orientation, "
               "t.oid ORDER BY 1",
    },
    // npeSequencia
    {
        .Inicio = "Select sequence_name seq_key FROM information_schema.sequences WHERE sequence_catalog = "
                  "CURRENT_DATABASE() AND sequence_name NOT LIKE 'dyn_%'",
        .Filtro = {"sequence_name"},
        .Fim = " AND sequence_schema = 'public'",
    },
    // npeProcedure
    {
        .Inicio = "SELECT proc.proname pro_key, pg_get_functiondef(proc.oid) PROCEDURE_SOURCE FROM "
                  "pg_catalog.pg_proc proc JOIN pg_catalog.pg_namespace ns ON proc.pronamespace = ns.oid "
                  "WHERE (proc.prokind='p' OR proc.prokind='f') AND ns.nspname='public' AND proc.proname NOT "
                  "LIKE ('uuid%') ",
        .Filtro = {"proc.proname"},
        .Fim = "ORDER BY 1",
    },
    {},  // npeProcedureCampo
};

}  // namespace

// Writes into SQL the catalog query for one object kind in the dialect of the current connection.
// An empty result means that this database kind has no query for Tipo; callers must test for it
// before running the text.
void MontarSQLEstrutura(QString& SQL, TnPegarEstrutura Tipo, const QString& Filtro, bool FiltroNegativo,
                        bool IncluirHistorico) {
    // Read once, so that the filter's letter case, the filter builder and the chosen table all
    // follow the same database kind within this call.
    const TTipoCon Kind = nDMConexao_U::TipoCon();
    // PostgreSQL stores unquoted names in lower case, Firebird and Oracle in upper case, and their
    // comparisons distinguish case. A filter "Cliente" is therefore looked up as "cliente" on
    // PostgreSQL and as "CLIENTE" on the others.
    const TMontador M(CaixaCatalogo(Filtro, Kind == TTipoCon::PostgreSQL), FiltroNegativo, IncluirHistorico, Kind);
    // Clearing first matters for the branches that assign nothing: a text left by the caller would
    // otherwise pass for the query of Tipo.
    SQL.clear();
    switch (Kind) {
        case TTipoCon::FireBird:
            // Tipo is the direct index into the table, with no range check. The entries must stay
            // in the order of TnPegarEstrutura, and a new enumerator needs its entry at the same
            // place in all four tables; one missing at the end still compiles and counts as "no
            // query".
            SQL = M.Montar(ConsultasFireBird[Tipo], Kind);
            break;
        case TTipoCon::Oracle:
            SQL = M.Montar(ConsultasOracle[Tipo], Kind);
            break;
        case TTipoCon::MSSQL:
            SQL = M.Montar(ConsultasMSSQL[Tipo], Kind);
            break;
        case TTipoCon::PostgreSQL:
            // The table's entry for foreign-key columns is empty on PostgreSQL because its filters
            // belong inside the joins. Without this branch that kind would yield an empty text and
            // look unsupported. The remaining empty entry, procedure fields, does give an empty
            // text.
            SQL = Tipo == npeChaveEstrangeiraCampo ? ChavesEstrangeirasCampoPostgreSQL(M)
                                                   : M.Montar(ConsultasPostgreSQL[Tipo], Kind);
            break;
        case TTipoCon::OpenOdbc:
            // Only the list of tables exists for this kind. The text is fixed: name filter,
            // negation and history flag have no effect on it, and the other object kinds leave SQL
            // empty.
            if (Tipo == npeTabela) {
                SQL = QStringLiteral("Select RDB$RELATION_NAME TAB_KEY from RDB$RELATIONS order by 1");
            }
            break;
    }
}

// Opens the structure of one object kind on Conexao and hands the dataset to the caller, who must
// release it. The dialect comes from the program's current connection kind and not from Conexao,
// so Conexao has to be a connection to the same kind of database.
TnClientDataSet* AbrirEstrutura(TnPegarEstrutura Tipo, TnSQLConnection* Conexao, const QString& Filtro,
                                bool FiltroNegativo, bool IncluirHistorico) {
    QString SQL;
    MontarSQLEstrutura(SQL, Tipo, Filtro, FiltroNegativo, IncluirHistorico);
    if (SQL.isEmpty()) {
        // Null means the database kind has no query for Tipo. That differs from an open dataset
        // without rows, where the query ran and nothing matched, so callers must test the pointer
        // before they look at rows.
        return nullptr;
    }
    TDataSet* D = AbrirSQLParams(SQL, nullptr, true, false, -1, QString(), Conexao, true);
    TnClientDataSet* C = nullptr;
    try {
        C = CDS(D);
        nEstruturas::IndexarEstrutura(C, Tipo, nDMConexao_U::TipoCon());
        // Placed after the indexing, so the caller starts on the first row in index order and not
        // wherever the cursor stood before.
        C->First();
    } catch (...) {
        // D is released and not C, because C is still null when the conversion itself throws. From
        // the opening up to the return this function is the sole holder of the dataset, so leaving
        // without the release would leak it.
        LiberarDataSet(D);
        throw;
    }
    return C;
}

// Refreshes all slots of Linha from the database. Slots that are not selected are emptied as well,
// unlike in CarregarEstruturasXML, which leaves them alone. If a query throws, the slots before it
// already hold new data and those after it still hold the old, so the caller keeps a usable but
// mixed set to release.
void CarregarEstruturas(TnPegarEstruturas Estruturas, TnEstruturas& Linha, TnSQLConnection* Conexao,
                        const QString& Filtro, bool FiltroNegativo, bool IncluirHistorico) {
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        const auto Tipo = static_cast<TnPegarEstrutura>(I);
        // The old dataset goes before the new query opens, so pointers taken from Linha earlier
        // must not be used after this call.
        LiberarDataSet(Linha[I]);
        if (nEstruturas::Selecionada(Estruturas, Tipo)) {
            // May store null, when the database kind has no query for this object kind. Readers of
            // a selected slot still have to check it.
            Linha[I] = AbrirEstrutura(Tipo, Conexao, Filtro, FiltroNegativo, IncluirHistorico);
        }
    }
}

namespace {

// The kind a first column of this width and type stands for; false when the width does not decide.
bool TipoPelaLargura(const TnClientDataSet* D, TTipoCon& Tipo) {
    // A file without field definitions cannot decide anything. On every path that returns false
    // Tipo keeps its value, which lets the caller preset a default and try the next file.
    if (D->FieldDefs()->Count() == 0) {
        return false;
    }
    const TFieldDef* Def = D->FieldDefs()->Items(0);
    // Only the first column is looked at, which in the queries here is the object's name. A width
    // outside this list is no error, it just leaves the question open.
    switch (Def->Size()) {
        case 30:
            Tipo = TTipoCon::Oracle;
            return true;
        case 62:
        case 93:
            Tipo = TTipoCon::FireBird;
            return true;
        case 64:
            Tipo = TTipoCon::PostgreSQL;
            return true;
        case 128:
            // Width 128 occurs for two kinds, so the type settles it: a wide string column means
            // MSSQL, any other type Oracle.
            Tipo = Def->DataType() == ftWideString ? TTipoCon::MSSQL : TTipoCon::Oracle;
            return true;
        case 256:
            Tipo = TTipoCon::MSSQL;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Loads the selected structures from files in Pasta and returns the database kind they appear to
// come from. Slots that are not selected stay untouched. No connection is needed, since the kind
// is taken from the files themselves.
TTipoCon CarregarEstruturasXML(const QString& Pasta, TnPegarEstruturas Estruturas, TnEstruturas& Linha) {
    // Adds the separator only when it is missing, so "dados" and "dados/" lead to the same folder.
    // An empty Pasta becomes "/", the root folder.
    const QString Dir = Pasta.endsWith(u'/') ? Pasta : Pasta + u'/';
    // This default is also the result when no file decides, so a caller cannot tell "recognised as
    // Firebird" from "not recognised".
    TTipoCon Tipo = TTipoCon::FireBird;
    bool Decidido = false;
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        const auto Kind = static_cast<TnPegarEstrutura>(I);
        if (!nEstruturas::Selecionada(Estruturas, Kind)) {
            continue;
        }
        // Released before the file is looked for, so a missing file does not leave old data in the
        // slot. The second pass tests the slot for null and thus needs this call to leave it null.
        LiberarDataSet(Linha[I]);
        const QString Arquivo = Dir + nEstruturas::NomeArquivoEstrutura(Kind);
        if (!QFileInfo::exists(Arquivo)) {
            continue;
        }
        // Held by a unique_ptr while loading: if LoadFromFile throws, the half-loaded dataset is
        // freed and never reaches Linha. Files loaded earlier stay in their slots for the caller
        // to release.
        auto D = std::make_unique<TnClientDataSet>();
        D->LoadFromFile(Arquivo);
        // The first file whose width decides fixes the kind for all of them. If the first has an
        // unlisted width and the second has 64, the result is PostgreSQL, and later files are not
        // examined.
        if (!Decidido) {
            Decidido = TipoPelaLargura(D.get(), Tipo);
        }
        // Ownership moves to the slot here, so a failure in a later step no longer frees this
        // dataset; the owner of Linha does.
        Linha[I] = D.release();
    }
    // A second pass is needed because the indexes depend on the kind, and the file that decides it
    // may come after others. Indexing during loading would treat the earlier files as Firebird.
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        const auto Kind = static_cast<TnPegarEstrutura>(I);
        if (nEstruturas::Selecionada(Estruturas, Kind) && Linha[I] != nullptr) {
            // Uses the kind found in the files, not that of the current connection, which may be a
            // different database from the one that wrote them.
            nEstruturas::IndexarEstrutura(Linha[I], Kind, Tipo);
            Linha[I]->First();
        }
    }
    return Tipo;
}

// Finds the table an index belongs to, or returns an empty text when the index query does not list
// it. That query sets its own limits: indexes of tables ending in HS are left out, and on Firebird
// so are those behind primary and foreign keys.
QString PegarTabelaDoIndice(const QString& Indice) {
    QString SQL;
    MontarSQLEstrutura(SQL, npeIndice, QString(), true, false);
    // The condition refers to the alias IDX, so the index query of each database kind has to keep
    // that alias for the relation with the index name. The given name is trimmed and put in upper
    // case before it becomes a literal: on Firebird " ix_item " is compared as IX_ITEM.
    const QString Condicao = QStringLiteral("IDX.") + TraduzirCatalogoAtual(QStringLiteral("RDB$INDEX_NAME")) +
                             QStringLiteral(" = ") + nUtil::ValorParaSQL(CaixaCatalogo(Indice.trimmed(), false));
    // The query already ends in its ORDER BY, so the condition cannot simply be appended; the
    // helper has to place it among the conditions.
    SQL = nUtil::AdicionarFiltroSQL(Condicao, SQL);
    // Checked before use because the lookup runs through the program's shared SQL module. A clear
    // exception replaces what would be a call through a null pointer.
    if (nDMSQLDataSet_U::nDMSQLDataSet == nullptr) {
        throw Exception(QStringLiteral("nUtilDB.PegarTabelaDoIndice: o módulo SQL do programa não existe."));
    }
    TnClientDataSet* D = nullptr;
    QString Tabela;
    try {
        // An index of three columns gives three rows with the same TAB_KEY, so a single record is
        // enough. The name is trimmed because Firebird pads catalog names with blanks, which would
        // spoil later comparisons.
        if (nDMSQLDataSet_U::nDMSQLDataSet->PegarRegistroSQL(SQL, D)) {
            Tabela = D->FieldByName(QStringLiteral("TAB_KEY"))->AsString().trimmed();
        }
    } catch (...) {
        // D belongs to this function once the call has filled it, also when reading the field
        // throws afterwards. It starts as null, and deleting null does nothing, so both exits may
        // delete it without a test.
        delete D;
        throw;
    }
    delete D;
    return Tabela;
}

}  // namespace nUtilDB
