/*
 * Splits SQL text into typed tokens, finds the main table of a query and rewrites EXTRACT and
 * STRLEN calls as brace escapes. The reader keeps no state between calls: the caller passes
 * position and current clause back in, and the clause decides whether a plain word is a table or a
 * field. Ler cuts the token and Classificar types it, reading ahead for pairs such as GROUP BY.
 * The rewriting swaps calls for numbered markers, so that a finished one is not found again, and
 * puts the escapes in at the end.
 */
#include "core/nUtilSQLToken_U.h"

#include <QStringList>
#include <algorithm>

#include "platform/rtl/StrUtils.h"

namespace nUtilSQLToken_U {

namespace {

// Outside quotes and comments a comma just separates, like a blank, and gives no token. A
// semicolon is not listed, so it stays attached to the word before it.
bool EhSeparador(QChar C) {
    return C == u' ' || C == u',' || C == u'\n' || C == u'\r' || C == u'\t';
}

bool EhPredicado(QChar C) {
    return C == u'<' || C == u'=' || C == u'>';
}

bool EhDigito(QChar C) {
    return C >= u'0' && C <= u'9';
}

// Token := the n characters of S from i, reusing the token's buffer.
void Atribuir(QString& Token, const QString& S, qsizetype i, qsizetype n) {
    Token.resize(0);
    Token.append(QStringView(S).mid(i, n));
}

bool Igual(const QString& A, const char16_t* B) {
    return A.compare(QStringView(B), Qt::CaseInsensitive) == 0;
}

// Quoted text from Inicio (a prefix of other characters may come first) to the closing quote at
// Fim; the quotes go unless the option keeps them.
QString TextoCitado(const QString& SQL, qsizetype Inicio, qsizetype Abre, qsizetype Fim,
                    IDENTIFIEROption Opcao) {
    // The prefix is kept in both cases. Without idKeepQuotes, "[CLI ENTE]" with Abre 0 and Fim 9
    // gives the 8 characters from index 1, "CLI ENTE".
    if (Opcao == idKeepQuotes)
        return SQL.mid(Inicio, Fim - Inicio + 1);
    const QString Prefixo = SQL.mid(Inicio, Abre - Inicio);
    const QChar Aspa = SQL.at(Abre);
    if (Aspa == u'[')
        return Prefixo + SQL.mid(Abre + 1, Fim - Abre - 1);
    const QString Citado = SQL.mid(Abre, Fim - Abre + 1);
    qsizetype De = 0;
    return Prefixo + rtl::ExtractQuotedStr(Citado, De, Aspa);
}

// The position of the first line break from De on, or the end of the text.
qsizetype FimDaLinha(const QString& SQL, qsizetype De) {
    while (De < SQL.size() && SQL.at(De) != u'\n' && SQL.at(De) != u'\r')
        ++De;
    return De;
}

// The closing quote of the quote at Abre: the next Aspa not doubled; -1 when there is none.
qsizetype FechaAspa(const QString& SQL, qsizetype Abre, QChar Aspa) {
    // For 'a''b' with Abre 0, the quote at 2 is followed by another, so both are skipped and the
    // quote at 5 is the answer.
    const qsizetype N = SQL.size();
    for (qsizetype i = Abre + 1; i < N; ++i) {
        if (SQL.at(i) != Aspa)
            continue;
        if (i + 1 < N && SQL.at(i + 1) == Aspa) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

TnTokenSQL Ler(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL Clausula,
               IDENTIFIEROption Opcao, bool Juntar);

TnTokenSQL Classificar(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL Clausula,
                       IDENTIFIEROption Opcao, bool Ponto, bool Juntar);

bool Seguido(const QString& SQL, qsizetype& Posicao, QString& Token, const char16_t* Palavra,
             TnTokenSQL Clausula, IDENTIFIEROption Opcao) {
    // The second word is read without looking further ahead: only its text is compared, and a run
    // of keywords must not nest reads.
    qsizetype P = Posicao;
    QString Proximo;
    Ler(SQL, P, Proximo, Clausula, Opcao, false);
    if (!Igual(Proximo, Palavra))
        return false;
    // The words are joined by one blank whatever stood between them, so GROUP and BY on separate
    // lines give "GROUP BY". On a miss, Token and Posicao stay as they were.
    Token += u' ' + Proximo;
    Posicao = P;
    return true;
}

// Keywords the classification knows; kwNenhuma for any other word.
enum Chave {
    kwNenhuma,
    kwDistinct,
    kwAsc,
    kwDesc,
    kwSelect,
    kwAnd,
    kwOr,
    kwLike,
    kwIs,
    kwFrom,
    kwWhere,
    kwGroup,
    kwHaving,
    kwUnion,
    kwPlan,
    kwFor,
    kwOrder,
    kwNull
};

// The bounds 2 and 10 are the lengths of the shortest and longest keywords, such as OR and
// DESCENDING, and must be widened for a keyword outside them. The lower one also keeps at(0) off
// an empty text.
Chave AcharChave(const QString& T) {
    // Dispatch on length and first letter before comparing, so plain names cost one switch.
    if (T.size() < 2 || T.size() > 10)
        return kwNenhuma;
    // Setting this bit turns an ASCII capital into its small letter, 'S' 0x53 into 0x73. Other
    // characters may land on a letter too, but the full comparison that follows rejects them.
    const char16_t C = T.at(0).unicode() | 0x20;
    const auto E = [&](const char16_t* K, Chave R) { return Igual(T, K) ? R : kwNenhuma; };
    switch (C) {
        case u'a':
            if (T.size() == 3) {
                const Chave R = E(u"ASC", kwAsc);
                return R != kwNenhuma ? R : E(u"AND", kwAnd);
            }
            return T.size() == 9 ? E(u"ASCENDING", kwAsc) : kwNenhuma;
        case u'd':
            if (T.size() == 8)
                return E(u"DISTINCT", kwDistinct);
            return T.size() == 4 ? E(u"DESC", kwDesc) : T.size() == 10 ? E(u"DESCENDING", kwDesc) : kwNenhuma;
        case u's':
            return E(u"SELECT", kwSelect);
        case u'o':
            return T.size() == 2 ? E(u"OR", kwOr) : E(u"ORDER", kwOrder);
        case u'l':
            return E(u"LIKE", kwLike);
        case u'i':
            return E(u"IS", kwIs);
        case u'f':
            return T.size() == 4 ? E(u"FROM", kwFrom) : E(u"FOR", kwFor);
        case u'w':
            return E(u"WHERE", kwWhere);
        case u'g':
            return E(u"GROUP", kwGroup);
        case u'h':
            return E(u"HAVING", kwHaving);
        case u'u':
            return E(u"UNION", kwUnion);
        case u'p':
            return E(u"PLAN", kwPlan);
        case u'n':
            return E(u"NULL", kwNull);
        default:
            return kwNenhuma;
    }
}

TnTokenSQL Classificar(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL Clausula,
                       IDENTIFIEROption Opcao, bool Ponto, bool Juntar) {
    if (Token.isEmpty())
        return ntkFim;
    // Tested before the dot, so that both "*" and the star of "T.*" mean all fields in a select
    // list; elsewhere a star is typed like other words.
    if (Token == u"*" && Clausula == ntkSelect)
        return ntkTodosCampos;
    // A word after a dot is a field even when it spells a keyword, as in T.ORDER.
    if (Ponto)
        return ntkNomeCampo;
    const Chave K = AcharChave(Token);
    switch (K) {
        case kwDistinct:
            if (Clausula == ntkSelect)
                return ntkDistinct;
            break;
        case kwAsc:
            return ntkAscendente;
        case kwDesc:
            return ntkDescendente;
        case kwSelect:
            return ntkSelect;
        case kwAnd:
            return ntkAnd;
        case kwOr:
            return ntkOr;
        case kwLike:
            return ntkLike;
        case kwIs:
            if (Juntar) {
                if (Seguido(SQL, Posicao, Token, u"NULL", Clausula, Opcao))
                    return ntkIsNull;
                // NOT may match and NULL then fail, with Token and Posicao already moved on. In
                // "IS NOT DISTINCT" the token has grown to "IS NOT"; it is put back to "IS", and
                // NOT is left for the next read.
                const qsizetype Antes = Posicao;
                const QString TokenAntes = Token;
                if (Seguido(SQL, Posicao, Token, u"NOT", Clausula, Opcao) &&
                    Seguido(SQL, Posicao, Token, u"NULL", Clausula, Opcao))
                    return ntkIsNotNull;
                Posicao = Antes;
                Token = TokenAntes;
            }
            return ntkValor;
        case kwFrom:
            return ntkFrom;
        case kwWhere:
            return ntkWhere;
        case kwGroup:
            if (Juntar && Seguido(SQL, Posicao, Token, u"BY", Clausula, Opcao))
                return ntkGroupBy;
            break;
        case kwHaving:
            return ntkHaving;
        case kwUnion:
            return ntkUnion;
        case kwPlan:
            return ntkPlan;
        case kwFor:
            if (Juntar && Seguido(SQL, Posicao, Token, u"UPDATE", Clausula, Opcao))
                return ntkForUpdate;
            break;
        case kwOrder:
            if (Juntar && Seguido(SQL, Posicao, Token, u"BY", Clausula, Opcao))
                return ntkOrderBy;
            break;
        case kwNull:
            return ntkValor;
        case kwNenhuma:
            break;
    }
    // Unrecognised words are typed by the clause alone, so in "from CLIENTE C" both the table and
    // its alias come out as ntkNomeTabela.
    return Clausula == ntkFrom ? ntkNomeTabela : ntkNomeCampo;
}

TnTokenSQL Ler(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL Clausula,
               IDENTIFIEROption Opcao, bool Juntar) {
    const qsizetype N = SQL.size();
    qsizetype P = qBound<qsizetype>(0, Posicao, N);
    // Stays -1 while no token has begun. Numbers and predicates are recognised just in that state,
    // so the digits of CAMPO1 remain part of the name.
    qsizetype Inicio = -1;
    bool Ponto = false;

    // Ends the pending word just before P without consuming the character there. Posicao is moved
    // first because Classificar reads on from it for joined keywords, and the letter case waits
    // for the type, since it changes for table and field names alone.
    const auto Terminar = [&]() {
        Atribuir(Token, SQL, Inicio, P - Inicio);
        Posicao = P;
        const TnTokenSQL Tipo = Classificar(SQL, Posicao, Token, Clausula, Opcao, Ponto, Juntar);
        AjustarCaixaIdentificador(Token, Tipo, Opcao);
        return Tipo;
    };

    while (true) {
        if (P >= N) {
            // A word that runs to the end of the text is delivered first; the next call then gives
            // ntkFim with an empty Token.
            if (Inicio >= 0)
                return Terminar();
            Token.clear();
            Posicao = N;
            return ntkFim;
        }
        const QChar C = SQL.at(P);
        if (EhSeparador(C)) {
            if (Inicio >= 0)
                return Terminar();
            while (P < N && EhSeparador(SQL.at(P)))
                ++P;
            continue;
        }
        if (C == u'\'' || C == u'"' || C == u'`' || C == u'[') {
            if (Inicio < 0)
                Inicio = P;
            const qsizetype Fim = C == u'[' ? SQL.indexOf(u']', P + 1) : FechaAspa(SQL, P, C);
            // With no closing quote, this one counts as an ordinary character of the word and the
            // scan goes on after it.
            if (Fim < 0) {
                ++P;
                continue;
            }
            Token = TextoCitado(SQL, Inicio, P, Fim, Opcao);
            Posicao = Fim + 1;
            // Quoted text is not matched against keywords and keeps its letter case whatever Opcao
            // says. The dots around it decide its type: "CLIENTE"."NOME" gives a table and then a
            // field, while quoted text with no dot is a value.
            if (Ponto)
                return ntkNomeCampo;
            if (Posicao < N && SQL.at(Posicao) == u'.')
                return ntkNomeTabela;
            return ntkValor;
        }
        if (C == u'(' || C == u')') {
            if (Inicio >= 0)
                return Terminar();
            Token = C;
            Posicao = P + 1;
            return C == u'(' ? ntkAbreParenteses : ntkFechaParenteses;
        }
        if (C == u'.') {
            // The word before a dot is a table, without a keyword test. The position stays on the
            // dot, so that the next read sets Ponto from it and PegarNomeTabelaSQLOpcao can see
            // that the name goes on.
            if (Inicio >= 0) {
                Atribuir(Token, SQL, Inicio, P - Inicio);
                Posicao = P;
                AjustarCaixaIdentificador(Token, ntkNomeTabela, Opcao);
                return ntkNomeTabela;
            }
            Ponto = true;
            ++P;
            continue;
        }
        if (C == u'/') {
            if (Inicio < 0)
                Inicio = P;
            const QChar Prox = P + 1 < N ? SQL.at(P + 1) : QChar();
            if (Prox == u'*') {
                qsizetype Fim = SQL.indexOf(u"*/", P + 2);
                if (Fim < 0)
                    Fim = N;
                Atribuir(Token, SQL, Inicio, Fim - Inicio);
                Posicao = Fim;
                return ntkComentario;
            }
            if (Prox == u'/') {
                const qsizetype Fim = FimDaLinha(SQL, P + 2);
                Atribuir(Token, SQL, Inicio, Fim - Inicio);
                Posicao = Fim;
                return ntkComentario;
            }
            ++P;
            continue;
        }
        if (C == u'-' && P + 1 < N && SQL.at(P + 1) == u'-') {
            // "--" starts a comment to the end of the line, also right after a word.
            if (Inicio >= 0)
                return Terminar();
            const qsizetype Fim = FimDaLinha(SQL, P + 2);
            Atribuir(Token, SQL, P, Fim - P);
            Posicao = Fim;
            return ntkComentario;
        }
        if (Inicio < 0 && EhDigito(C)) {
            qsizetype Fim = P;
            // Dots are taken here, so 10.5 is one number and is not split like a table and its
            // field.
            while (Fim < N && (EhDigito(SQL.at(Fim)) || SQL.at(Fim) == u'.'))
                ++Fim;
            Atribuir(Token, SQL, P, Fim - P);
            Posicao = Fim;
            return ntkNumero;
        }
        if (Inicio < 0 && EhPredicado(C)) {
            qsizetype Fim = P;
            while (Fim < N && EhPredicado(SQL.at(Fim)))
                ++Fim;
            Atribuir(Token, SQL, P, Fim - P);
            Posicao = Fim;
            return ntkPredicado;
        }
        if (Inicio < 0)
            Inicio = P;
        ++P;
    }
}

}  // namespace

// idMixCase leaves names as written but still drops quotes, which idKeepQuotes alone preserves.
TnTokenSQL ProximoTokenSQL(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL ClausulaAtual) {
    return ProximoTokenSQLOpcao(SQL, Posicao, Token, ClausulaAtual, idMixCase);
}

TnTokenSQL ProximoTokenSQLOpcao(const QString& SQL, qsizetype& Posicao, QString& Token,
                                TnTokenSQL ClausulaAtual, IDENTIFIEROption Opcao) {
    return LerTokenSQL(SQL, Posicao, Token, ClausulaAtual, Opcao);
}

TnTokenSQL LerTokenSQL(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL ClausulaAtual,
                       IDENTIFIEROption Opcao) {
    return Ler(SQL, Posicao, Token, ClausulaAtual, Opcao, true);
}

// Token must already be read and Posicao stand right after it, because IS, GROUP, ORDER and FOR
// look for their next word from there and may extend both.
TnTokenSQL ClassificarTokenSQL(const QString& SQL, qsizetype& Posicao, QString& Token,
                               TnTokenSQL ClausulaAtual, IDENTIFIEROption Opcao, bool Ponto) {
    return Classificar(SQL, Posicao, Token, ClausulaAtual, Opcao, Ponto, true);
}

bool ProximoTokenEh(const QString& SQL, qsizetype& Posicao, QString& Token, const QString& Palavra,
                    TnTokenSQL ClausulaAtual, IDENTIFIEROption Opcao) {
    qsizetype P = Posicao;
    QString Proximo;
    Ler(SQL, P, Proximo, ClausulaAtual, Opcao, false);
    if (Proximo.compare(Palavra, Qt::CaseInsensitive) != 0)
        return false;
    // Token and Posicao change just on a match, so after a false result the caller can test
    // another word from the same place.
    Token += u' ' + Proximo;
    Posicao = P;
    return true;
}

void AjustarCaixaIdentificador(QString& Token, TnTokenSQL Tipo, IDENTIFIEROption Opcao) {
    if (Tipo != ntkNomeTabela && Tipo != ntkNomeCampo)
        return;
    if (Opcao == idMakeLowerCase)
        Token = Token.toLower();
    else if (Opcao == idMakeUpperCase)
        Token = Token.toUpper();
}

QString PegarTabelaSQL(const QString& Texto) {
    if (Texto.contains(u"select", Qt::CaseInsensitive))
        return PegarNomeTabelaSQL(Texto);
    return Texto;
}

QString PegarNomeTabelaSQL(const QString& SQL) {
    return PegarNomeTabelaSQLOpcao(SQL, idMixCase);
}

QString PegarNomeTabelaSQLOpcao(const QString& SQL, IDENTIFIEROption Opcao) {
    TnTokenSQL Clausula = ntkDesconhecido;
    qsizetype P = 0;
    // Parenthesis depth, used to find the FROM of the outer query. In "select (select max(X) from
    // B) from A" it is 1 at the first FROM, so the search goes on to the second, at depth 0, and
    // the answer is A.
    qsizetype Profundidade = 0;
    QString Token;
    TnTokenSQL Tipo;
    while (true) {
        Tipo = LerTokenSQL(SQL, P, Token, Clausula, Opcao);
        if (EhClausula(Tipo))
            Clausula = Tipo;
        if (Tipo == ntkAbreParenteses)
            ++Profundidade;
        else if (Tipo == ntkFechaParenteses)
            --Profundidade;
        else if (Tipo == ntkFim)
            return QString();
        else if (Tipo == ntkFrom && Profundidade == 0)
            break;
    }
    while (true) {
        Tipo = LerTokenSQL(SQL, P, Token, Clausula, Opcao);
        if (EhClausula(Tipo))
            Clausula = Tipo;
        // A quoted table name with no dot after it comes out as ntkValor, so both types are
        // accepted.
        if (Tipo == ntkNomeTabela || Tipo == ntkValor) {
            if (Token.endsWith(u';'))
                Token.chop(1);
            QString Result = Token.trimmed();
            // Collects qualified names: for DONO.CLIENTE the first token is DONO with P on the
            // dot, and the next read gives CLIENTE as a field, joined again as DONO.CLIENTE.
            while (P < SQL.size() && SQL.at(P) == u'.' && Tipo != ntkFim) {
                Tipo = LerTokenSQL(SQL, P, Token, Clausula, Opcao);
                Result += u'.' + Token;
            }
            return Result;
        }
        // Another clause, or the end of the text, before a name means there is no table to give.
        if (Clausula != ntkFrom || Tipo == ntkFim)
            return QString();
    }
}

}  // namespace nUtilSQLToken_U

// --- TnTrocaFunctionPorMacro ------------------------------------------------------------------

namespace {

// The platform's Copy: 1-based start, a count below 1 gives an empty text.
QString Copiar(const QString& S, qsizetype Indice, qsizetype Quantidade) {
    if (Indice < 1)
        Indice = 1;
    if (Quantidade < 1 || Indice > S.size())
        return QString();
    return S.mid(Indice - 1, Quantidade);
}

// N is the 1-based place in the caller's list: 3 gives "!<s3>!" for EXTRACT and "!{s3}!" for
// STRLEN, so the two kinds are not mixed up.
QString Marcador(const char16_t* Abre, qsizetype N, const char16_t* Fecha) {
    return QString::fromUtf16(Abre) + QString::number(N) + QString::fromUtf16(Fecha);
}

// Bounds both the replacements made in one text and the nesting of STRLEN calls.
constexpr int MaxPassagens = 100;

QString TrocarStrlenNivel(const QString& S, int Nivel);

}  // namespace

QString TnTrocaFunctionPorMacro::Trocar(const QString& ASql) {
    return TrocarStrlen(TrocarExtract(RemoverEspacosDuplos(ASql)));
}

QString TnTrocaFunctionPorMacro::RemoverEspacosDuplos(const QString& S) {
    if (S.isEmpty())
        return S;
    QString Invertido;
    Invertido.reserve(S.size());
    bool Literal = false;
    // Runs backwards and drops a blank that has another before it, so the first of a run stays:
    // "a", two blanks, "b" becomes "a b". Blanks between single quotes are left alone, and a
    // doubled quote flips Literal twice, which leaves the state as it was.
    for (qsizetype i = S.size() - 1; i >= 1; --i) {
        const QChar C = S.at(i);
        if (C == u'\'')
            Literal = !Literal;
        if (!Literal && C == u' ' && S.at(i - 1) == u' ')
            continue;
        Invertido.append(C);
    }
    Invertido.append(S.at(0));
    std::reverse(Invertido.begin(), Invertido.end());
    return Invertido;
}

Integer TnTrocaFunctionPorMacro::PosicaoFechaParenteses(const QString& T) {
    // T starts right after a parenthesis that is already open, and the result is 1-based: "A(B))"
    // gives 5, and the 4 characters before it are the argument.
    Integer Profundidade = 0;
    for (qsizetype i = 0; i < T.size(); ++i) {
        const QChar C = T.at(i);
        if (C == u'(') {
            ++Profundidade;
        } else if (C == u')') {
            if (Profundidade > 0)
                --Profundidade;
            else
                return static_cast<Integer>(i + 1);
        }
    }
    return -1;
}

QString TnTrocaFunctionPorMacro::TrocarExtract(const QString& S) {
    static const QString Chave = QStringLiteral("EXTRACT(");
    // Searched without regard to case in the text itself: an upper-cased copy may differ in length.
    QString Result = S;
    if (!Result.contains(Chave, Qt::CaseInsensitive))
        return Result;
    QStringList Partes;
    QStringList Valores;
    int Passagens = 0;
    qsizetype P;
    while ((P = Result.indexOf(Chave, 0, Qt::CaseInsensitive)) >= 0) {
        const QString Resto = Result.mid(P + Chave.size());
        const Integer K = PosicaoFechaParenteses(Resto);
        if (K != -1) {
            if (P > 0 && Result.at(P - 1) == u'{') {
                // An escape already written: kept, with its keyword upper-cased.
                const QString Interno = Resto.left(K + 1);
                Partes.append(Interno);
                // Marks an entry that is put back without a comma and value; its part already
                // holds the closing parenthesis and the character after it.
                Valores.append(QStringLiteral("~"));
                Result.replace(Result.mid(P - 1, Chave.size() + 1) + Interno,
                               Marcador(u"!<s", Partes.size(), u">!"));
            } else {
                // For "YEAR FROM DATA)" F is 6 and K is 15: the part is "YEAR " and the value "
                // DATA", blanks included, which ends as "{EXTRACT(YEAR , DATA)}".
                const qsizetype F = Resto.indexOf(QLatin1StringView("FROM"), 0, Qt::CaseInsensitive) + 1;
                Partes.append(Copiar(Resto, 1, F - 1));
                Valores.append(Copiar(Resto, F + 4, K - (F + 4)));
                // Equal calls are replaced together, so they share one marker and one list entry.
                Result.replace(Result.mid(P, Chave.size()) + Resto.left(K),
                               Marcador(u"!<s", Partes.size(), u">!"));
            }
        }
        // A call with no closing parenthesis is not replaced and would be found again forever.
        // Past the limit the text is returned as it came, without partial changes.
        if (++Passagens > MaxPassagens)
            return S;
    }
    // Later entries may hold the markers of earlier ones: put them back from the last.
    for (qsizetype n = Partes.size(); n >= 1; --n) {
        const QString& Parte = Partes.at(n - 1);
        const QString& Valor = Valores.at(n - 1);
        const QString Escape =
            Valor == u"~" ? QStringLiteral("{EXTRACT(") + Parte
                          : QStringLiteral("{EXTRACT(") + Parte + u',' + Valor + QStringLiteral(")}");
        Result.replace(Marcador(u"!<s", n, u">!"), Escape);
    }
    return Result;
}

QString TnTrocaFunctionPorMacro::TrocarStrlen(const QString& S) {
    return TrocarStrlenNivel(S, 0);
}

namespace {

QString TrocarStrlenNivel(const QString& S, int Nivel) {
    static const QString Chave = QStringLiteral("STRLEN(");
    // Searched without regard to case in the text itself: an upper-cased copy may differ in length.
    QString Result = S;
    if (!Result.contains(Chave, Qt::CaseInsensitive))
        return Result;
    QStringList Argumentos;
    int Passagens = 0;
    qsizetype P;
    while ((P = Result.indexOf(Chave, 0, Qt::CaseInsensitive)) >= 0) {
        const QString Resto = Result.mid(P + Chave.size());
        const Integer K = TnTrocaFunctionPorMacro::PosicaoFechaParenteses(Resto);
        // With no closing parenthesis the replacement below leaves this call in place, so the
        // passes run out and S is returned unchanged.
        const QString Argumento = K == -1 ? QString() : Resto.left(K - 1);
        Argumentos.append(Argumento);
        Result.replace(Result.mid(P, Chave.size()) + Argumento + u')',
                       Marcador(u"!{s", Argumentos.size(), u"}!"));
        if (++Passagens > MaxPassagens)
            return S;
    }
    // Goes from the last because an argument can hold an earlier marker. In
    // "STRLEN(A)+STRLEN(B||STRLEN(A))" both STRLEN(A) become "!{s1}!" in one pass, so argument 2
    // is "B||!{s1}!" and must be back in the text before marker 1 is replaced.
    for (qsizetype n = Argumentos.size(); n >= 1; --n) {
        // Nested calls; past the pass limit in depth the argument stays as written.
        const QString Argumento =
            Nivel < MaxPassagens ? TrocarStrlenNivel(Argumentos.at(n - 1), Nivel + 1) : Argumentos.at(n - 1);
        Result.replace(Marcador(u"!{s", n, u"}!"),
                       QStringLiteral("{LENGTH(") + Argumento + QStringLiteral(")}"));
    }
    return Result;
}

}  // namespace
