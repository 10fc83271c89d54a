#include "data/util/nUtilDB/TiposSQL.h"

#include <algorithm>
#include <unordered_map>

#include "data/connection/nDMConexao_U.h"
#include "platform/classes/Object.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilDB {

namespace {

const QString CollateSQLServer = QStringLiteral(" COLLATE Latin1_General_CS_AS ");

QString Num(int N) {
    return QString::number(N);
}

QString Entre(const char* Antes, int N, const char* Depois = ")") {
    return QLatin1String(Antes) + Num(N) + QLatin1String(Depois);
}

QString Decimal(const char* Tipo, int Precisao, int Escala) {
    return QLatin1String(Tipo) + u'(' + Num(Precisao) + u',' + Num(Escala) + u')';
}

bool EhDecimal(TFieldType ATipo) {
    return ATipo == ftBCD || ATipo == ftFMTBcd;
}

// Oracle and PostgreSQL size a decimal by its digits before the point, the other kinds by its precision.
bool PelosDigitosInteiros(TTipoCon ATipoCon) {
    return ATipoCon == TTipoCon::Oracle || ATipoCon == TTipoCon::PostgreSQL;
}

// Whether the catalog form sizes a decimal of ATipoCon by its digits before the point: Oracle read
// while the current kind is Firebird gets Firebird's precision instead.
bool LidoPelosDigitosInteiros(TTipoCon ATipoCon) {
    if (ATipoCon == TTipoCon::Oracle)
        return nDMConexao_U::TipoCon() != TTipoCon::FireBird;
    return PelosDigitosInteiros(ATipoCon);
}

}  // namespace

// --- Field type to column type ------------------------------------------------------------------

QString GetSQLType(TFieldType ATipo, SmallInt ATamanho, SmallInt AEscala, TTipoCon ATipoCon) {
    const bool Oracle = ATipoCon == TTipoCon::Oracle;
    const bool MSSQL = ATipoCon == TTipoCon::MSSQL;
    const bool PG = ATipoCon == TTipoCon::PostgreSQL;
    const bool FB = ATipoCon == TTipoCon::FireBird;  // ODBC shares Firebird's texts but for BIT
    const int N = ATamanho;
    const int S = AEscala;
    switch (ATipo) {
    case ftString:
    case ftWideString:
        if (Oracle)
            return N > 0 ? Entre("VARCHAR2(", N) : QStringLiteral("VARCHAR2");
        if (MSSQL && ATipo == ftString)
            return Entre("VARCHAR(", std::min(N, 7999)) + CollateSQLServer;
        // nvarchar holds at most 4000 characters unless it is nvarchar(max).
        if (MSSQL)
            return N == -1 ? QStringLiteral("NVARCHAR(max)") : Entre("NVARCHAR(", std::min(N, 4000));
        return Entre("VARCHAR(", N);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftBoolean:
        // Firebird 3 and PostgreSQL have a true Boolean type; PostgreSQL's BIT is a bit string.
        if (FB || PG)
            return QStringLiteral("BOOLEAN");
        if (!Oracle)
            return QStringLiteral("BIT");
        break;
    case ftFloat:
        return Oracle ? QStringLiteral("NUMBER") : QStringLiteral("DOUBLE PRECISION");
    case ftLargeint:
        return Oracle ? QStringLiteral("NUMBER") : QStringLiteral("BIGINT");
    case ftBCD:
    case ftFMTBcd:
        if (Oracle)
            return Decimal("NUMBER", N + S, S);
        return Decimal("NUMERIC", PG ? N + S : N, S);
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return Oracle ? QStringLiteral("DATE") : QStringLiteral("TIME");
    case ftDateTime:
    case ftTimeStamp:
        if (Oracle)
            return ATipo == ftTimeStamp ? QStringLiteral("DATE") : rtl::FieldTypeName(ATipo);
        return MSSQL ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
    case ftBlob:
        if (MSSQL)
            return QStringLiteral("IMAGE");
        return PG ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case ftMemo:
        if (Oracle)
            return QStringLiteral("CLOB");
        if (MSSQL || PG)
            return QStringLiteral("TEXT");
        return N == 80 ? QStringLiteral("BLOB SUB_TYPE TEXT") : Entre("BLOB SUB_TYPE TEXT SEGMENT SIZE ", N, "");
    case ftFixedChar:
    case ftFixedWideChar:
        if (Oracle)
            return ATipo == ftFixedChar ? Entre("VARCHAR2(", N) : rtl::FieldTypeName(ATipo);
        return MSSQL ? Entre("CHAR(", N) + CollateSQLServer : Entre("CHAR(", N);
    default:
        break;
    }
    return rtl::FieldTypeName(ATipo);
}

QString GetSQLType(const TFieldDef& ADef, TTipoCon ATipoCon) {
    if (EhDecimal(ADef.DataType())) {
        const auto Escala = static_cast<SmallInt>(ADef.Size());
        return GetSQLType(ADef.DataType(), TamanhoSQL(ADef.DataType(), ADef.Precision(), Escala, ATipoCon), Escala,
                          ATipoCon);
    }
    return GetSQLType(ADef.DataType(), static_cast<SmallInt>(ADef.Size()), 0, ATipoCon);
}

QString GetSQLTypeAtual(TFieldType ATipo, SmallInt ATamanho, SmallInt AEscala) {
    return GetSQLType(ATipo, ATamanho, AEscala, nDMConexao_U::TipoCon());
}

QString GetSQLTypeAtual(const TFieldDef& ADef) {
    return GetSQLType(ADef, nDMConexao_U::TipoCon());
}

// --- Catalog type name to field type ------------------------------------------------------------

void GetSQLType(const QString& ANome, const QString& ATamanho, const QString& APrecisao, const QString& AEscala,
                const QString& ASubTipo, TTipoCon ATipoCon, TFieldType& ATipo, SmallInt& AOutTamanho,
                SmallInt& AOutEscala) {
    ATipo = ftUnknown;
    AOutTamanho = 0;
    AOutEscala = 0;
    const QStringView Nome(ANome);
    const auto Comeca = [&](const char* Prefixo) { return Nome.startsWith(QLatin1StringView(Prefixo)); };
    // The 1-based character I of the name is C.
    const auto Letra = [&](qsizetype I, char16_t C) { return Nome.size() >= I && Nome[I - 1] == C; };
    const auto Tamanho = [&] { AOutTamanho = static_cast<SmallInt>(rtl::StrToIntDef(ATamanho, 0)); };
    const auto Escala = [&] {
        const int E = rtl::StrToIntDef(AEscala, 0);
        AOutEscala = static_cast<SmallInt>(ATipoCon == TTipoCon::FireBird ? -E : E);
    };
    // Sets size and scale; gives the precision as read. The size is what GetSQLType takes for the
    // kind: Oracle into Firebird keeps within Firebird's 18 digits.
    const auto Precisao = [&] {
        Escala();
        const int P = rtl::StrToIntDef(APrecisao, 0);
        int Out = P;
        if (LidoPelosDigitosInteiros(ATipoCon))
            Out = P - AOutEscala;
        else if (ATipoCon == TTipoCon::Oracle)
            Out = std::clamp(P, 1, 18);
        AOutTamanho = static_cast<SmallInt>(Out);
        return P;
    };
    // Firebird's integer types: a scale makes them decimals.
    const auto Inteiro = [&](TFieldType Tipo) {
        Precisao();
        ATipo = AOutEscala != 0 ? ftFMTBcd : Tipo;
    };

    switch (ATipoCon) {
    case TTipoCon::Oracle:
        if (Comeca("B")) {
            ATipo = ftBlob;
        } else if (Comeca("CH")) {
            ATipo = ftFixedChar;
            Tamanho();
        } else if (Comeca("CL")) {
            ATipo = ftMemo;
        } else if (Comeca("D")) {
            ATipo = ftDate;
        } else if (Comeca("I")) {
            ATipo = ftInteger;
        } else if (Comeca("N")) {
            if (rtl::Trim(AEscala).isEmpty()) {
                ATipo = ftFloat;
            } else {
                const int P = Precisao();
                ATipo = P == 0 || P == 38 ? ftInteger : ftFMTBcd;
                if (ATipo == ftInteger)
                    AOutTamanho = 0;
            }
        } else if (Comeca("V")) {
            ATipo = ftString;
            Tamanho();
        }
        break;
    case TTipoCon::MSSQL:
        if (Comeca("big")) {
            // bigint, which GetSQLType writes for ftLargeint; "b" alone is bit.
            ATipo = ftLargeint;
        } else if (Comeca("b")) {
            ATipo = ftBoolean;
        } else if (Comeca("c")) {
            ATipo = ftFixedChar;
            Tamanho();
        } else if (Comeca("d")) {
            ATipo = rtl::Trim(ANome).size() == 4 ? ftDate : ftDateTime;
        } else if (Comeca("f")) {
            ATipo = ftFloat;
        } else if (Comeca("im")) {
            ATipo = ftBlob;
        } else if (Comeca("in")) {
            ATipo = ftInteger;
        } else if (Comeca("nv")) {
            ATipo = ftWideString;
            Tamanho();
        } else if (Comeca("n")) {
            ATipo = ftBCD;
            Precisao();
        } else if (Comeca("s")) {
            ATipo = ftSmallint;
        } else if (Comeca("te")) {
            ATipo = ftMemo;
        } else if (Comeca("ti")) {
            ATipo = ftTime;
        } else if (Comeca("v")) {
            ATipo = ftString;
            Tamanho();
        }
        break;
    case TTipoCon::PostgreSQL:
        if (Comeca("by")) {
            ATipo = ftBlob;
        } else if (Comeca("bo")) {
            ATipo = ftBoolean;
        } else if (Comeca("b")) {
            ATipo = ftLargeint;
        } else if (Comeca("c")) {
            ATipo = Letra(11, u'v') ? ftString : ftFixedChar;
            Tamanho();
        } else if (Comeca("da")) {
            ATipo = ftDate;
        } else if (Comeca("d")) {
            ATipo = ftFloat;
        } else if (Comeca("i")) {
            ATipo = ftInteger;
        } else if (Comeca("n")) {
            ATipo = ftBCD;
            Precisao();
        } else if (Comeca("s")) {
            ATipo = ftSmallint;
        } else if (Comeca("te")) {
            ATipo = ftMemo;
        } else if (Comeca("ti")) {
            if (Letra(6, u't'))
                ATipo = ftDateTime;
            else if (Letra(6, u'w'))
                ATipo = ftTime;
        }
        break;
    case TTipoCon::FireBird:
    case TTipoCon::OpenOdbc:
        if (Comeca("BOO")) {
            ATipo = ftBoolean;
        } else if (Comeca("FLOAT")) {
            ATipo = ftFloat;
        } else if (Comeca("B")) {
            ATipo = ASubTipo.startsWith(u'T') ? ftMemo : ftBlob;
        } else if (Comeca("DA")) {
            ATipo = ftDate;
        } else if (Comeca("DO")) {
            ATipo = ftFloat;
        } else if (Comeca("I")) {
            Inteiro(ftLargeint);
        } else if (Comeca("L")) {
            Inteiro(ftInteger);
        } else if (Comeca("S")) {
            Inteiro(ftSmallint);
        } else if (Comeca("TE")) {
            ATipo = ftFixedChar;
            Tamanho();
        } else if (Comeca("TI")) {
            ATipo = Letra(5, u'S') ? ftTimeStamp : ftTime;
        } else if (Comeca("V")) {
            ATipo = ftString;
            Tamanho();
        }
        break;
    }
    if (ATipo == ftUnknown)
        throw Exception(QStringLiteral("GetSQLType: ") + ANome + QStringLiteral(" desconhecido, tipo banco: ") +
                        EnumInfoOf(ATipoCon).NameOf(static_cast<int>(ATipoCon)) + u'.');
}

// --- Decimal sizes between the forms ------------------------------------------------------------

Integer PrecisaoLida(TFieldType ATipo, SmallInt ATamanho, SmallInt AEscala, TTipoCon ATipoCon) {
    return EhDecimal(ATipo) && LidoPelosDigitosInteiros(ATipoCon) ? ATamanho + AEscala : ATamanho;
}

SmallInt TamanhoSQL(TFieldType ATipo, Integer APrecisao, SmallInt AEscala, TTipoCon ATipoCon) {
    return static_cast<SmallInt>(EhDecimal(ATipo) && PelosDigitosInteiros(ATipoCon) ? APrecisao - AEscala : APrecisao);
}

// --- Triggers -----------------------------------------------------------------------------------

Integer PegarTipoTrigger(const QString& ATexto, TTipoCon ATipoCon) {
    // Catalog texts may come padded (CHAR columns).
    const QString Texto = rtl::TrimRight(ATexto);
    const qsizetype T = Texto.size();
    if (ATipoCon == TTipoCon::FireBird) {
        if (T < 2)
            return 0;
        Integer Tipo = 0;
        switch (Texto[T - 2].unicode()) {
        case u'F':
            Tipo = 3;
            break;
        case u'R':
            Tipo = 1;
            break;
        case u'S':
            Tipo = 5;
            break;
        default:
            return 0;
        }
        return Texto[1] == u'O' ? Tipo + 1 : Tipo;
    }
    if (ATipoCon == TTipoCon::Oracle) {
        // The first letter of the closing INSERT, UPDATE or DELETE.
        if (T < 6)
            return 0;
        Integer Tipo = 0;
        switch (Texto[T - 6].unicode()) {
        case u'D':
            Tipo = 5;
            break;
        case u'I':
            Tipo = 1;
            break;
        case u'U':
            Tipo = 3;
            break;
        default:
            return 0;
        }
        return Texto.startsWith(u'A') || Texto.startsWith(u'I') ? Tipo + 1 : Tipo;
    }
    return 0;
}

QString ConverterFonteTrigger(const QString& AFonte, TTipoCon ADe, TTipoCon APara) {
    QString Fonte = rtl::Trim(AFonte);
    if (ADe == APara)
        return Fonte;
    if (ADe == TTipoCon::FireBird) {
        Fonte.replace(QLatin1String("NEW."), QLatin1String(":NEW."), Qt::CaseInsensitive);
        Fonte.replace(QLatin1String("OLD."), QLatin1String(":OLD."), Qt::CaseInsensitive);
        if (Fonte.startsWith(QLatin1String("AS"), Qt::CaseInsensitive))
            Fonte.remove(0, 2);
        if (!Fonte.isEmpty() && !Fonte.endsWith(u';'))
            Fonte += u';';
    } else if (ADe == TTipoCon::Oracle) {
        Fonte.replace(QLatin1String(":NEW."), QLatin1String("NEW."), Qt::CaseInsensitive);
        Fonte.replace(QLatin1String(":OLD."), QLatin1String("OLD."), Qt::CaseInsensitive);
        if (!Fonte.startsWith(QLatin1String("AS"), Qt::CaseInsensitive))
            Fonte.prepend(QLatin1String("AS "));
        if (Fonte.endsWith(u';'))
            Fonte.chop(1);
    }
    return Fonte;
}

// --- Catalog names ------------------------------------------------------------------------------

namespace {

// Names compared ignoring ASCII case, as the platform compares identifiers (the names are ASCII).
using TCatalogo = std::unordered_map<QString, QString, rtl::detail::TAsciiCaseHash, rtl::detail::TAsciiCaseEqual>;

struct TLinhaCatalogo {
    const char* Firebird;
    const char* Oracle;
    const char* SQLServer;
    const char* PostgreSQL;
};

// Firebird's names in the other kinds' terms; the first line of a name wins.
constexpr TLinhaCatalogo LinhasCatalogo[] = {
    {"RDB$RELATION_NAME", "TABLE_NAME", "TABLE_NAME", "TABLE_NAME"},
    {"RDB$RELATIONS", "USER_TABLES", "INFORMATION_SCHEMA.TABLES", "INFORMATION_SCHEMA.TABLES"},
    {"RDB$RELATION_FIELDS", "USER_TAB_COLUMNS", "INFORMATION_SCHEMA.COLUMNS", "INFORMATION_SCHEMA.COLUMNS"},
    {"RDB$FIELD_NAME", "COLUMN_NAME", "COLUMN_NAME", "COLUMN_NAME"},
    {"RDB$RELATION_CONSTRAINTS", "USER_CONSTRAINTS", "sys.objects", "INFORMATION_SCHEMA.constraint_column_usage"},
    {"RDB$CONSTRAINT_NAME", "CONSTRAINT_NAME", "NAME", "constraint_name"},
    {"RDB$INDICES", "USER_INDEXES", "sys.indexes", "pg_catalog.pg_class"},
    {"RDB$INDEX_NAME", "INDEX_NAME", "NAME", "relname"},
    {"RDB$TRIGGER_NAME", "TRIGGER_NAME", "NAME", "trigger_name"},
    {"RDB$TRIGGERS", "USER_TRIGGERS", "sys.objects", "INFORMATION_SCHEMA.triggers"},
    {"RDB$GENERATORS", "USER_SEQUENCES", "sys.objects", "INFORMATION_SCHEMA.sequences"},
    {"RDB$GENERATOR_NAME", "SEQUENCE_NAME", "NAME", "sequence_name"},
    {"RDB$VIEW_NAME", "VIEW_NAME", "NAME", "table_name"},
    {"RDB$VIEW_RELATIONS", "USER_VIEWS", "sys.objects", "INFORMATION_SCHEMA.views"},
    {"RDB$PROCEDURE_NAME", "OBJECT_NAME", "NAME", "proname"},
    {"RDB$PROCEDURES", "user_objects", "SYS.OBJECTS", "pg_catalog.pg_proc"},
    {"RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE"},
    {"RDB$INDICES", "RDB$INDICES", "RDB$INDICES", "RDB$INDICES"},
};

TCatalogo MontarCatalogo(TTipoCon ATipoCon) {
    TCatalogo Catalogo;
    for (const TLinhaCatalogo& L : LinhasCatalogo) {
        const char* Valor = ATipoCon == TTipoCon::Oracle ? L.Oracle
                            : ATipoCon == TTipoCon::MSSQL ? L.SQLServer
                                                          : L.PostgreSQL;
        Catalogo.try_emplace(QString::fromLatin1(L.Firebird), QString::fromLatin1(Valor));
    }
    return Catalogo;
}

// The list of a kind, built on its first use.
const TCatalogo* CatalogoDe(TTipoCon ATipoCon) {
    switch (ATipoCon) {
    case TTipoCon::Oracle: {
        static const TCatalogo C = MontarCatalogo(ATipoCon);
        return &C;
    }
    case TTipoCon::MSSQL: {
        static const TCatalogo C = MontarCatalogo(ATipoCon);
        return &C;
    }
    case TTipoCon::PostgreSQL: {
        static const TCatalogo C = MontarCatalogo(ATipoCon);
        return &C;
    }
    default:
        return nullptr;
    }
}

}  // namespace

QString TraduzirCatalogo(const QString& ANome, TTipoCon ATipoCon) {
    const TCatalogo* Catalogo = CatalogoDe(ATipoCon);
    if (!Catalogo)
        return ANome;
    const auto I = Catalogo->find(ANome);
    return I == Catalogo->end() ? ANome : I->second;
}

QString TraduzirCatalogoAtual(const QString& ANome) {
    return TraduzirCatalogo(ANome, nDMConexao_U::TipoCon());
}

}  // namespace nUtilDB
