#include "data/util/nUtilDB/TiposSQL.h"

#include <algorithm>
#include <span>
#include <string_view>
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

namespace {

// What a catalog type name's row reads besides its field type.
enum class TLeitura {
    Nada,
    Tamanho,   // the size text
    Precisao,  // precision and scale (decimal sizes as GetSQLType takes them)
    Inteiro,   // Firebird's integer types: precision and scale; a scale makes them ftFMTBcd
    Numero,    // Oracle's NUMBER: ftFloat without a scale, ftInteger for precision 0 or 38, else ftFMTBcd
    Blob,      // Firebird: ftMemo for a sub-type beginning with "T", else ftBlob
};

// A name beginning with Prefixo (SQL Server: equal to it) is Tipo; with Letra at the 1-based place
// Posicao it is TipoSe. A row that gives ftUnknown lets the next row answer.
struct TNomeCatalogo {
    std::string_view Prefixo;
    TFieldType Tipo;
    TLeitura Leitura = TLeitura::Nada;
    qsizetype Posicao = 0;
    char16_t Letra = 0;
    TFieldType TipoSe = ftUnknown;
};

constexpr TNomeCatalogo NomesOracle[] = {
    {"B", ftBlob},
    {"CH", ftFixedChar, TLeitura::Tamanho},
    {"CL", ftMemo},
    {"D", ftDate},
    {"I", ftInteger},
    {"N", ftFMTBcd, TLeitura::Numero},
    {"V", ftString, TLeitura::Tamanho},
};
// SQL Server's names are read whole: first letters mistake "decimal" for a date, "tinyint" for a
// time and "nchar" for a decimal. Compared without case, trimmed.
constexpr TNomeCatalogo NomesMSSQL[] = {
    {"bigint", ftLargeint},
    {"binary", ftBlob},
    {"bit", ftBoolean},
    {"char", ftFixedChar, TLeitura::Tamanho},
    {"date", ftDate},
    {"datetime", ftDateTime},
    {"datetime2", ftDateTime},
    {"decimal", ftBCD, TLeitura::Precisao},
    {"double precision", ftFloat},  // what GetSQLType writes; the catalog says "float"
    {"float", ftFloat},
    {"image", ftBlob},
    {"int", ftInteger},
    {"integer", ftInteger},  // written by GetSQLType; the catalog says "int"
    {"money", ftBCD, TLeitura::Precisao},
    {"nchar", ftFixedWideChar, TLeitura::Tamanho},
    {"ntext", ftMemo},
    {"numeric", ftBCD, TLeitura::Precisao},
    {"nvarchar", ftWideString, TLeitura::Tamanho},
    {"real", ftFloat},
    {"smalldatetime", ftDateTime},
    {"smallint", ftSmallint},
    {"smallmoney", ftBCD, TLeitura::Precisao},
    {"text", ftMemo},
    {"time", ftTime},
    {"tinyint", ftSmallint},
    {"varbinary", ftBlob},
    {"varchar", ftString, TLeitura::Tamanho},
};
constexpr TNomeCatalogo NomesPostgreSQL[] = {
    {"by", ftBlob},
    {"bo", ftBoolean},
    {"b", ftLargeint},
    {"c", ftFixedChar, TLeitura::Tamanho, 11, u'v', ftString},  // character varying
    {"da", ftDate},
    {"d", ftFloat},
    {"i", ftInteger},
    {"n", ftBCD, TLeitura::Precisao},
    {"s", ftSmallint},
    {"te", ftMemo},
    {"ti", ftUnknown, TLeitura::Nada, 6, u't', ftDateTime},  // timestamp
    {"ti", ftUnknown, TLeitura::Nada, 6, u'w', ftTime},      // time without time zone
};
// Firebird's RDB$TYPES names, also for ODBC.
constexpr TNomeCatalogo NomesFireBird[] = {
    {"BOO", ftBoolean},
    {"FLOAT", ftFloat},
    {"B", ftBlob, TLeitura::Blob},
    {"DA", ftDate},
    {"DO", ftFloat},
    {"I", ftLargeint, TLeitura::Inteiro},
    {"L", ftInteger, TLeitura::Inteiro},
    {"S", ftSmallint, TLeitura::Inteiro},
    {"TE", ftFixedChar, TLeitura::Tamanho},
    {"TI", ftTime, TLeitura::Nada, 5, u'S', ftTimeStamp},
    {"V", ftString, TLeitura::Tamanho},
};

std::span<const TNomeCatalogo> NomesDe(TTipoCon ATipoCon) {
    switch (ATipoCon) {
    case TTipoCon::Oracle:
        return NomesOracle;
    case TTipoCon::MSSQL:
        return NomesMSSQL;
    case TTipoCon::PostgreSQL:
        return NomesPostgreSQL;
    case TTipoCon::FireBird:
    case TTipoCon::OpenOdbc:
        break;
    }
    return NomesFireBird;
}

}  // namespace

void GetSQLType(const QString& ANome, const QString& ATamanho, const QString& APrecisao, const QString& AEscala,
                const QString& ASubTipo, TTipoCon ATipoCon, TFieldType& ATipo, SmallInt& AOutTamanho,
                SmallInt& AOutEscala) {
    ATipo = ftUnknown;
    AOutTamanho = 0;
    AOutEscala = 0;
    const QStringView Nome(ANome);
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

    const bool NomeInteiro = ATipoCon == TTipoCon::MSSQL;
    const QStringView Aparado = Nome.trimmed();
    for (const TNomeCatalogo& N : NomesDe(ATipoCon)) {
        const QLatin1StringView Prefixo(N.Prefixo.data(), static_cast<qsizetype>(N.Prefixo.size()));
        if (NomeInteiro ? Aparado.compare(Prefixo, Qt::CaseInsensitive) != 0 : !Nome.startsWith(Prefixo))
            continue;
        ATipo = N.Posicao > 0 && Nome.size() >= N.Posicao && Nome[N.Posicao - 1] == N.Letra ? N.TipoSe : N.Tipo;
        switch (N.Leitura) {
        case TLeitura::Nada:
            break;
        case TLeitura::Tamanho:
            AOutTamanho = static_cast<SmallInt>(rtl::StrToIntDef(ATamanho, 0));
            break;
        case TLeitura::Precisao:
            Precisao();
            break;
        case TLeitura::Inteiro:
            Precisao();
            if (AOutEscala != 0)
                ATipo = ftFMTBcd;
            break;
        case TLeitura::Numero:
            if (rtl::Trim(AEscala).isEmpty()) {
                ATipo = ftFloat;
            } else if (const int P = Precisao(); P == 0 || P == 38) {
                ATipo = ftInteger;
                AOutTamanho = 0;
            }
            break;
        case TLeitura::Blob:
            if (ASubTipo.startsWith(u'T'))
                ATipo = ftMemo;
            break;
        }
        if (ATipo != ftUnknown)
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

namespace {

// Firebird's number of the event whose letter C stands among Letras (insert, update, delete): 1, 3
// or 5; 0 for none.
Integer Evento(QChar C, std::u16string_view Letras) {
    const auto I = Letras.find(C.unicode());
    return I == std::u16string_view::npos ? 0 : static_cast<Integer>(1 + 2 * I);
}

}  // namespace

Integer PegarTipoTrigger(const QString& ATexto, TTipoCon ATipoCon) {
    // Catalog texts may come padded (CHAR columns).
    const QString Texto = rtl::TrimRight(ATexto);
    const qsizetype T = Texto.size();
    if (ATipoCon == TTipoCon::FireBird) {
        // The letter before the last of STORE, MODIFY or ERASE; "POST_" is after.
        const Integer Tipo = T < 2 ? 0 : Evento(Texto[T - 2], u"RFS");
        return Tipo != 0 && Texto[1] == u'O' ? Tipo + 1 : Tipo;
    }
    if (ATipoCon == TTipoCon::Oracle) {
        // The first letter of the closing INSERT, UPDATE or DELETE; "AFTER" and "INSTEAD OF" are after.
        const Integer Tipo = T < 6 ? 0 : Evento(Texto[T - 6], u"IUD");
        return Tipo != 0 && (Texto.startsWith(u'A') || Texto.startsWith(u'I')) ? Tipo + 1 : Tipo;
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

TCatalogo MontarCatalogo(const char* TLinhaCatalogo::*Coluna) {
    TCatalogo Catalogo;
    for (const TLinhaCatalogo& L : LinhasCatalogo)
        Catalogo.try_emplace(QString::fromLatin1(L.Firebird), QString::fromLatin1(L.*Coluna));
    return Catalogo;
}

// The list of a kind; the lists are built on the first use.
const TCatalogo* CatalogoDe(TTipoCon ATipoCon) {
    static const TCatalogo Oracle = MontarCatalogo(&TLinhaCatalogo::Oracle);
    static const TCatalogo SQLServer = MontarCatalogo(&TLinhaCatalogo::SQLServer);
    static const TCatalogo PostgreSQL = MontarCatalogo(&TLinhaCatalogo::PostgreSQL);
    switch (ATipoCon) {
    case TTipoCon::Oracle:
        return &Oracle;
    case TTipoCon::MSSQL:
        return &SQLServer;
    case TTipoCon::PostgreSQL:
        return &PostgreSQL;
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
