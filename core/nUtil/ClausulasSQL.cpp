#include "core/nUtil/ClausulasSQL.h"

#include <algorithm>

#include "core/nUtil/Textos.h"
#include "core/nUtilSQLToken_U.h"
#include "platform/classes/ObjectText.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtil {

namespace {

bool EhBranco(const QString& S) {
    return rtl::Trim(S).isEmpty();
}

bool EhLetraAscii(QChar C) {
    const char16_t U = C.unicode();
    return (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z');
}

bool EhDigito(QChar C) {
    return C.unicode() >= u'0' && C.unicode() <= u'9';
}

// Words of the component-text reader, over a string: identifiers are returned, quoted texts
// ('..' pieces and #nnn codes) are skipped, every other character is a one-character token. A
// quoted piece that meets a line break or the end of the text raises EParserError like the
// component-text reader; a NUL ends the text, as the platform's parser reads it.
class TLeitorPalavras {
public:
    explicit TLeitorPalavras(QStringView Texto) : FTexto(Texto) {
        const qsizetype Nulo = FTexto.indexOf(QChar(u'\0'));
        if (Nulo >= 0) {
            FTexto = FTexto.first(Nulo);
        }
    }

    // The next identifier; false at the end of the text.
    bool ProximaPalavra(QStringView& Palavra) {
        for (;;) {
            PularBrancos();
            if (FP >= FTexto.size()) {
                return false;
            }
            const QChar C = FTexto[FP];
            if (EhInicioIdent(C)) {
                const qsizetype Inicio = FP;
                while (FP < FTexto.size() && (EhInicioIdent(FTexto[FP]) || EhDigito(FTexto[FP]))) {
                    ++FP;
                }
                Palavra = FTexto.sliced(Inicio, FP - Inicio);
                return true;
            }
            if (C == u'\'' || (C == u'#' && FP + 1 < FTexto.size() && EhDigito(FTexto[FP + 1]))) {
                PularTexto();
            } else {
                ++FP;
            }
        }
    }

private:
    static bool EhInicioIdent(QChar C) { return EhLetraAscii(C) || C == u'_' || C.unicode() >= 0x80; }

    void PularBrancos() {
        while (FP < FTexto.size() && FTexto[FP].unicode() <= u' ') {
            if (FTexto[FP] == u'\n') {
                ++FLinha;
            }
            ++FP;
        }
    }

    void PularTexto() {
        for (;;) {
            if (FP < FTexto.size() && FTexto[FP] == u'\'') {
                ++FP;
                while (FP < FTexto.size() && FTexto[FP] != u'\'' && FTexto[FP] != u'\r' &&
                       FTexto[FP] != u'\n') {
                    ++FP;
                }
                if (FP >= FTexto.size() || FTexto[FP] != u'\'') {
                    throw EParserError(QStringLiteral("Texto não terminado na linha %1").arg(FLinha));
                }
                ++FP;
            } else if (FP + 1 < FTexto.size() && FTexto[FP] == u'#' && EhDigito(FTexto[FP + 1])) {
                ++FP;
                while (FP < FTexto.size() && EhDigito(FTexto[FP])) {
                    ++FP;
                }
            } else {
                return;
            }
        }
    }

    QStringView FTexto;
    qsizetype FP = 0;
    int FLinha = 1;
};

bool ValorServeParaNome(const QString& Valor) {
    for (const QChar C : Valor) {
        if (!EhLetraAscii(C) && !EhDigito(C) && C != u'_') {
            return false;
        }
    }
    return true;
}

// Clause kinds the routines look for.
enum class TPeca {
    Outro,
    Identificador,
    Comentario,
    Where,
    GroupBy,
    Having,
    Union,
    Plan,
    OrderBy,
    ForUpdate,
    From,
    Abre,
    Fecha,
    Fim
};

bool EhClausulaDoFiltro(TPeca K) {
    return K == TPeca::Where || K == TPeca::GroupBy || K == TPeca::Having || K == TPeca::Union ||
           K == TPeca::Plan || K == TPeca::OrderBy;
}

TPeca Peca(TnTokenSQL K) {
    switch (K) {
        case ntkWhere:
            return TPeca::Where;
        case ntkGroupBy:
            return TPeca::GroupBy;
        case ntkHaving:
            return TPeca::Having;
        case ntkUnion:
            return TPeca::Union;
        case ntkPlan:
            return TPeca::Plan;
        case ntkOrderBy:
            return TPeca::OrderBy;
        case ntkForUpdate:
            return TPeca::ForUpdate;
        case ntkFrom:
            return TPeca::From;
        case ntkFim:
            return TPeca::Fim;
        case ntkAbreParenteses:
            return TPeca::Abre;
        case ntkFechaParenteses:
            return TPeca::Fecha;
        case ntkComentario:
            return TPeca::Comentario;
        case ntkNomeTabela:
        case ntkNomeCampo:
            return TPeca::Identificador;
        default:
            return TPeca::Outro;
    }
}

// Positions below are 0-based indexes into the statement, as the token reader keeps them: the
// text before position P is its first P characters.
QString Ate(const QString& S, qsizetype Posicao) {
    return S.left(Posicao);
}
QString De(const QString& S, qsizetype Posicao) {
    return Posicao >= S.size() ? QString() : S.mid(Posicao);
}
QString Entre(const QString& S, qsizetype Inicio, qsizetype Fim) {
    return S.mid(Inicio, Fim - Inicio);
}
// A line break after a text that ends inside a line comment, so that what follows stays out of it.
QString FimDeLinha(bool EmComentarioDeLinha) {
    return EmComentarioDeLinha ? QStringLiteral("\n") : QString();
}

// Whether a comment token of the reader runs to the end of its line ("--", "//").
bool EhComentarioDeLinha(const QString& Token) {
    if (Token.startsWith(u"--")) {
        return true;
    }
    const qsizetype Barras = Token.indexOf(u"//");
    const qsizetype Bloco = Token.indexOf(u"/*");
    return Barras >= 0 && (Bloco < 0 || Barras < Bloco);
}

// Reads a statement with the SQL token reader, without a current clause, keeping the parenthesis
// depth, so that the clauses of sub-queries can be passed over; quoted texts and comments hold no
// keywords. Antes is the position before the last token read (right after the one before it). A
// block comment is read with its closing "*/". AntesEmComentario and EmComentario tell whether the
// text before Antes and before Posicao ends inside a line comment.
class TLeitorSQL {
public:
    explicit TLeitorSQL(const QString& SQL) : FSQL(SQL) {}

    TnTokenSQL ProximoTipo() {
        Antes = Posicao;
        AntesEmComentario = EmComentario;
        TnTokenSQL Tipo = nUtilSQLToken_U::ProximoTokenSQL(FSQL, Posicao, FToken, ntkDesconhecido);
        if (Posicao <= Antes || Posicao > FSQL.size()) {
            Tipo = ntkFim;  // nothing consumed: the text has ended
            Posicao = std::clamp<qsizetype>(Posicao, Antes, FSQL.size());
        }
        if (Tipo != ntkFim) {
            EmComentario = Tipo == ntkComentario && EhComentarioDeLinha(FToken);
        }
        if (Tipo == ntkComentario && QStringView(FSQL).sliced(Posicao).startsWith(u"*/")) {
            Posicao += 2;
        } else if (Tipo == ntkAbreParenteses) {
            ++Profundidade;
        } else if (Tipo == ntkFechaParenteses) {
            --Profundidade;
        }
        return Tipo;
    }
    TPeca Proximo() { return Peca(ProximoTipo()); }
    // The next token that is not a comment.
    TPeca ProximoSemComentario() {
        TPeca K;
        do {
            K = Proximo();
        } while (K == TPeca::Comentario);
        return K;
    }
    // Reads on until the end or a top-level token for which Parar holds.
    template <class F>
    TPeca AteNoTopo(F Parar) {
        for (;;) {
            const TPeca K = Proximo();
            if (K == TPeca::Fim || (Profundidade == 0 && Parar(K))) {
                return K;
            }
        }
    }
    const QString& Token() const { return FToken; }
    // The statement before the token Ultimo just read (all of it when that is the end of the text),
    // with a line break when it ends inside a line comment.
    QString TextoAntes(TPeca Ultimo) const {
        const qsizetype Corte = Ultimo == TPeca::Fim ? FSQL.size() : Antes;
        return Ate(FSQL, Corte) + FimDeLinha(AntesEmComentario && Antes == Corte);
    }

    qsizetype Posicao = 0;
    qsizetype Antes = 0;
    Integer Profundidade = 0;
    bool AntesEmComentario = false;
    bool EmComentario = false;

private:
    const QString& FSQL;
    QString FToken;  // reused, so its buffer is too
};

// Reads the first table after FROM: a name (with its schema), a quoted name or a parenthesised
// sub-query. False when the text ends first.
bool LerPrimeiraTabela(TLeitorSQL& Leitor, const QString& SQL) {
    const TPeca K = Leitor.ProximoSemComentario();
    if (K == TPeca::Fim) {
        return false;
    }
    if (K == TPeca::Abre) {
        return Leitor.AteNoTopo([](TPeca P) { return P == TPeca::Fecha; }) == TPeca::Fecha;
    }
    while (Leitor.Posicao < SQL.size() && SQL[Leitor.Posicao] == u'.' && Leitor.Proximo() != TPeca::Fim) {
    }
    return true;
}

// Words after the first table that begin a join, not an alias.
bool IniciaJuncao(const QString& Palavra) {
    static const char* const Palavras[] = {"left", "full", "right", "inner", "join", "cross", "natural"};
    return std::any_of(std::begin(Palavras), std::end(Palavras),
                       [&](const char* P) { return rtl::SameText(Palavra, QLatin1StringView(P)); });
}

}  // namespace

QString AdicionarFiltroSQL(const QString& Filtro, const QString& SQL) {
    if (EhBranco(Filtro)) {
        return SQL;
    }
    TLeitorSQL Leitor(SQL);
    const TPeca K = Leitor.AteNoTopo(EhClausulaDoFiltro);
    if (K == TPeca::Where) {
        // The new filter and the old condition each in parentheses, so an OR in either stays inside.
        const qsizetype Marca = Leitor.Posicao;
        Leitor.AteNoTopo(
            [](TPeca P) { return P != TPeca::Where && (EhClausulaDoFiltro(P) || P == TPeca::ForUpdate); });
        const qsizetype FimCondicao = Leitor.Antes;
        return Ate(SQL, Marca) + QStringLiteral(" (") + Filtro + QStringLiteral(") and (") +
               Entre(SQL, Marca, FimCondicao) + FimDeLinha(Leitor.AntesEmComentario) + u')' +
               De(SQL, FimCondicao);
    }
    return Leitor.TextoAntes(K) + u' ' + QStringLiteral(" where ") + Filtro +
           (K == TPeca::Fim ? QString() : De(SQL, Leitor.Antes));
}

QString TrocarOrderBy(const QString& Lista, const QString& SQL) {
    if (EhBranco(Lista)) {
        return SQL;
    }
    return RemoverOrderBy(SQL) + QStringLiteral(" order by ") + Lista;
}

QString RemoverOrderBy(const QString& SQL) {
    TLeitorSQL Leitor(SQL);
    return Leitor.TextoAntes(Leitor.AteNoTopo([](TPeca P) { return P == TPeca::OrderBy; })) + u' ';
}

TnStringArray SepararSQLPorToken(const QString& SQL, const TSQLTokens& Tipos) {
    TnStringArray Pecas;
    if (Tipos.IsEmpty()) {
        Pecas.append(SQL);
        return Pecas;
    }
    TLeitorSQL Leitor(SQL);
    qsizetype Corte = 0;
    for (;;) {
        // The reader's kinds up to DISTINCT are the class library's, by number.
        const TnTokenSQL Tipo = Leitor.ProximoTipo();
        if (Tipo == ntkFim) {
            break;
        }
        if (Leitor.Profundidade == 0 && Tipo <= ntkDistinct && Tipos.Contains(static_cast<TSQLToken>(Tipo))) {
            Pecas.append(Entre(SQL, Corte, Leitor.Antes));
            Corte = Leitor.Posicao;
        }
    }
    Pecas.append(De(SQL, Corte));
    return Pecas;
}

QString IncluirCondicaoWhere(const QString& Guarda, const QString& Condicao, const QString& SQL) {
    if (Guarda.isEmpty()) {
        return SQL;
    }
    TLeitorSQL Leitor(SQL);
    TPeca Ultimo = Leitor.AteNoTopo(EhClausulaDoFiltro);
    const bool TinhaWhere = Ultimo == TPeca::Where;
    qsizetype Marca = Leitor.Antes;
    QString Palavra;  // the keyword written in front of the kept clause
    if (TinhaWhere) {
        Marca = Leitor.Posicao;
        Ultimo = Leitor.AteNoTopo([](TPeca P) { return P == TPeca::GroupBy || P == TPeca::OrderBy; });
    }
    switch (Ultimo) {
        case TPeca::OrderBy:
            Palavra = QStringLiteral(" ORDER BY");
            break;
        case TPeca::Having:
            Palavra = QStringLiteral(" HAVING");
            break;
        case TPeca::Union:
            Palavra = QStringLiteral(" UNION");
            break;
        case TPeca::Plan:
            Palavra = QStringLiteral(" PLAN");
            break;
        default:
            Palavra = QStringLiteral(" GROUP BY");
            break;
    }
    const QStringView Resto = QStringView(SQL).sliced(std::min(Marca, SQL.size()));
    const bool Parenteses = Resto.contains(u'(') && Resto.contains(u')');
    const QString Depois = Ultimo == TPeca::Fim ? QString() : De(SQL, Leitor.Posicao);
    QString Resultado = Ate(SQL, Marca) + FimDeLinha(!TinhaWhere && Leitor.AntesEmComentario);
    if (!Condicao.isEmpty()) {
        if (!TinhaWhere) {
            Resultado += QStringLiteral(" WHERE ");
        }
        Resultado += Parenteses ? u'(' + Condicao + u')' : u' ' + Condicao;
    }
    if (!Depois.isEmpty()) {
        Resultado += Palavra + Depois;
    }
    return Resultado;
}

QString IncluirLeftJoins(const QString& Tabelas, const QString& CamposTabela, const QString& CamposOutro,
                         const QString& SQL, const QString& Filtro, const QString& Aliases,
                         const QString& AliasesOutro) {
    QString Resultado = SQL;
    if (!EhBranco(Tabelas) && !EhBranco(CamposTabela) && !EhBranco(CamposOutro)) {
        TLeitorSQL Leitor(SQL);
        qsizetype Insercao = -1;  // none: no top-level FROM or no table after it
        if (Leitor.AteNoTopo([](TPeca P) { return P == TPeca::From; }) == TPeca::From &&
            LerPrimeiraTabela(Leitor, SQL)) {
            Insercao = Leitor.Posicao;
            // The table's alias, with or without AS, when one follows.
            if (Leitor.ProximoSemComentario() == TPeca::Identificador && !IniciaJuncao(Leitor.Token())) {
                if (!rtl::SameText(Leitor.Token(), QStringLiteral("as"))) {
                    Insercao = Leitor.Posicao;
                } else if (Leitor.ProximoSemComentario() == TPeca::Identificador) {
                    Insercao = Leitor.Posicao;
                }
            }
        }
        if (Insercao >= 0) {
            const QString Separador = QStringLiteral("{__Separador__}");
            const QString Maiusculo = rtl::UpperCase(SQL);
            QString RestoTabelas = Tabelas, RestoCampos = CamposTabela, RestoOutros = CamposOutro;
            QString RestoAliases = Aliases, RestoAliasesOutro = AliasesOutro;
            QString Joins;
            do {
                const QString Tabela = RetirarToken(RestoTabelas, Separador);
                QString Campos = RetirarToken(RestoCampos, Separador);
                QString Outros = RetirarToken(RestoOutros, Separador);
                const QString Alias = RetirarToken(RestoAliases, Separador);
                const QString AliasOutro = RetirarToken(RestoAliasesOutro, Separador);
                if (Maiusculo.contains(rtl::UpperCase(QStringLiteral("JOIN ") + Tabela + u' ' + Alias))) {
                    continue;  // already joined; the loop condition still decides
                }
                QString Condicao;
                for (Integer Rodada = ContarCaracter(u';', Campos, true) + 1; Rodada > 0; --Rodada) {
                    const QString Campo = RetirarToken(Campos, QStringLiteral(";"));
                    const QString Outro = RetirarToken(Outros, QStringLiteral(";"));
                    if (!EhBranco(Campo) && !EhBranco(Outro)) {
                        if (!Condicao.isEmpty()) {
                            Condicao += QStringLiteral(" and ");
                        }
                        Condicao += Alias + u'.' + Campo + QStringLiteral(" = ") + AliasOutro + u'.' + Outro;
                    }
                }
                Joins += ConcatenarSeNaoVazio(QStringLiteral(" left join "),
                                              Tabela + u' ' + Alias + QStringLiteral(" on ") + Condicao,
                                              QString());
            } while (!EhBranco(RestoTabelas) && !EhBranco(RestoCampos) && !EhBranco(RestoOutros));
            Resultado = Ate(SQL, Insercao) + Joins + De(SQL, Insercao);
        }
    }
    if (!EhBranco(Filtro)) {
        Resultado = AdicionarFiltroSQL(Filtro, Resultado);
    }
    return Resultado;
}

QString RemoverAliasCampos(const QString& Texto) {
    QString Resultado;
    Resultado.reserve(Texto.size());
    bool EmLiteral = false;
    for (const QChar C : Texto) {
        if (C == u'\'') {
            EmLiteral = !EmLiteral;
            Resultado += C;
            continue;
        }
        if (EmLiteral || C != u'.') {
            Resultado += C;
            continue;
        }
        // Look back over the alias: blanks until a name character, then letters, "_" and digits.
        qsizetype Inicio = Resultado.size();
        bool ViuIdent = false;
        while (Inicio > 0) {
            const QChar Anterior = Resultado[Inicio - 1];
            if (Anterior == u' ') {
                if (ViuIdent) {
                    break;
                }
            } else if (EhLetraAscii(Anterior) || Anterior == u'_') {
                ViuIdent = true;
            } else if (!EhDigito(Anterior)) {
                break;
            }
            --Inicio;
        }
        if (ViuIdent) {
            Resultado.truncate(Inicio);
        } else {
            Resultado += C;
        }
    }
    return Resultado;
}

Integer PegarTipoComandoSQL(const QString& SQL) {
    struct TPalavra {
        QLatin1StringView Texto;
        Integer Tipo;
    };
    static constexpr TPalavra Palavras[] = {
        {QLatin1StringView("DELETE"), 4}, {QLatin1StringView("INSERT"), 2}, {QLatin1StringView("UPDATE"), 3},
        {QLatin1StringView("SELECT"), 1}, {QLatin1StringView("CREATE"), 5}, {QLatin1StringView("DROP"), 5},
        {QLatin1StringView("ALTER"), 5},  {QLatin1StringView("BEGIN"), 6},
    };
    TLeitorPalavras Leitor(QStringView(SQL).first(std::min<qsizetype>(SQL.size(), 2000)));
    QStringView Palavra;
    while (Leitor.ProximaPalavra(Palavra)) {
        for (const TPalavra& P : Palavras) {
            if (Palavra.compare(P.Texto, Qt::CaseInsensitive) == 0) {
                return P.Tipo;
            }
        }
    }
    return 0;
}

QString PegarCampoDataHoraSistema() {
    switch (nTipos::TipoConAtual()) {
        case TTipoCon::FireBird:
            return QStringLiteral("Current_Date+Current_Time");
        case TTipoCon::Oracle:
            return QStringLiteral("SYSDATE");
        case TTipoCon::MSSQL:
            return QStringLiteral("cast(SYSDATETIME() as DATETIME)");
        case TTipoCon::PostgreSQL:
            return QStringLiteral("CURRENT_TIMESTAMP");
        default:
            return QStringLiteral("PegarCampoDataHoraSistema");
    }
}

QString MontarNomeSequence(const QString& Padrao, const TDataSet* DataSet) {
    const QString Dentro = PegarTextoEntre(Padrao, QStringLiteral("("), QStringLiteral(")"));
    if (Dentro.isEmpty()) {
        return Padrao;
    }
    QString Resultado = rtl::Copy(Padrao, 1, rtl::Pos(QStringLiteral("("), Padrao) - 1);
    for (const QString& Nome : StrToStrArray(Dentro, QStringLiteral(","))) {
        const TField* const Campo = DataSet != nullptr ? DataSet->FindField(Nome) : nullptr;
        if (Campo == nullptr) {
            throw Exception(
                QStringLiteral("TnDMClientDataSet.MontarNomeSequence: Campo %1 não encontrado!").arg(Nome));
        }
        const QString Valor = Campo->AsString();
        if (!ValorServeParaNome(Valor)) {
            throw Exception(
                QStringLiteral("TnDMClientDataSet.MontarNomeSequence: O valor do campo %1 tem caracteres "
                               "que não servem para nome de sequence (só letras, números e \"_\")!")
                    .arg(Nome));
        }
        Resultado += u'_' + Valor;
    }
    return Resultado;
}

QString RemoverVogais(const QString& Texto) {
    QString Resultado = rtl::UpperCase(Texto);
    Resultado.removeIf([](QChar C) { return C == u'A' || C == u'E' || C == u'I' || C == u'O' || C == u'U'; });
    return Resultado;
}

QString TratarTextoSQL(const QString& SQL) {
    return SQL;
}

}  // namespace nUtil
