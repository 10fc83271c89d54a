/*
 * Puts restrictions into SQL text: conditions for chosen parameters, and value filters per field
 * that limit the rows a statement reaches. Filter lines are parsed into FFixa and FFixaBloqueio
 * and merged into FAllFixa. For a given statement PrepararAllFixa has to run first, to resolve the
 * entries' fields against the dataset, the text or the table catalogue; IncluirFiltros then writes
 * the conditions of the entries it marked usable. Abrir does this for one dataset, while
 * DoSQLConverte takes a statement apart by UNION, sub-select or block and filters the pieces.
 * FTrava guards this shared state and must be recursive, because locked methods call one another.
 */
#include "datamodules/nSelecao_U.h"

#include <QStringView>
#include <algorithm>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilSQLToken_U.h"
#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "datamodules/nUtilInclusao.h"
#include "platform/classes/SQLTokenizer.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"

namespace {
// Registers the class during static initialisation; the comma expression merely turns the call
// into a value the constant can hold.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnSelecao::StaticClass()), true);

const QString CRLF = QStringLiteral("\r\n");

QString MsgNaoFoiPossivel(const QString& AOriginal) {
    return QStringLiteral(
               "TnSelecao.DoSQLConverte: Não foi possível incluir os direitos de usuário em um comando SQL. "
               "Contate o suporte.\r\nCommando: ") +
           AOriginal;
}

// Sub-selects one level may take out, and levels of nesting, before the statement is refused.
constexpr Integer MaxPassos = 100;

// --- Tokens -----------------------------------------------------------------------------------------

// One token of the SQL token reader with its place in the text.
struct TTok {
    TnTokenSQL Tipo = ntkFim;
    qsizetype Ini = 0;  // first character
    qsizetype Fim = 0;  // one past the last
    // Parenthesis depth; for "(" and ")" the depth outside them.
    Integer Prof = 0;
    // A comma stands between the previous token and this one.
    bool Virgula = false;
    // A name right after "." (qualified by the token before it).
    bool AposPonto = false;
};
using TToks = std::vector<TTok>;

// A comma counts as blank space here; Tokens notes it in Virgula on the token that follows.
bool EhSeparador(QChar C) {
    return C == u' ' || C == u',' || C == u'\n' || C == u'\r' || C == u'\t';
}

// The reader moves P past a token but does not report where the token began, so the start is found
// by skipping the same separators from the old P. "A.B, C" gives A at 0 to 1, B at 2 to 3 with
// AposPonto, and C at 5 to 6 with Virgula.
TToks Tokens(const QString& S) {
    TToks R;
    // A rough guess of one token per six characters; a wrong guess costs time or memory, not
    // correctness.
    R.reserve(static_cast<size_t>(S.size() / 6 + 4));
    const qsizetype N = S.size();
    qsizetype P = 0;
    Integer Prof = 0;
    TnTokenSQL Clausula = ntkDesconhecido;
    QString Token;
    while (true) {
        TTok T;
        qsizetype I = P;
        while (I < N && EhSeparador(S.at(I))) {
            T.Virgula = T.Virgula || S.at(I) == u',';
            ++I;
        }
        // The dot stays outside the token, so whoever rebuilds a qualified name has to write it
        // again.
        if (I < N && S.at(I) == u'.') {
            T.AposPonto = true;
            ++I;
        }
        T.Tipo = nUtilSQLToken_U::LerTokenSQL(S, P, Token, Clausula, idKeepQuotes);
        if (T.Tipo == ntkFim) {
            break;
        }
        T.Ini = I;
        // The reader stops a block comment before its "*/".
        if (T.Tipo == ntkComentario && QStringView(S).mid(I, 2) == u"/*" &&
            QStringView(S).mid(P, 2) == u"*/") {
            P += 2;
        }
        T.Fim = P;
        // Both parentheses of a pair carry the depth outside them, which is how Fechamento matches
        // them: in "A (B (C))" the depths are A 0, "(" 0, B 1, "(" 1, C 2, ")" 1, ")" 0.
        if (T.Tipo == ntkAbreParenteses) {
            T.Prof = Prof++;
        } else if (T.Tipo == ntkFechaParenteses) {
            // A surplus ")" leaves the depth at 0 instead of taking it negative, so the tokens
            // after it still count as top level.
            Prof = std::max<Integer>(0, Prof - 1);
            T.Prof = Prof;
        } else {
            T.Prof = Prof;
        }
        // The last clause seen goes back into the reader as context for the tokens after it.
        if (nUtilSQLToken_U::EhClausula(T.Tipo)) {
            Clausula = T.Tipo;
        }
        R.push_back(T);
    }
    return R;
}

QStringView Texto(const QString& S, const TTok& T) {
    return QStringView(S).mid(T.Ini, T.Fim - T.Ini);
}

// Numbers are values too; the apostrophe tells a text literal from them.
bool EhLiteral(const QString& S, const TTok& T) {
    return T.Tipo == ntkValor && Texto(S, T).contains(u'\'');
}

// The length test comes before the character access, so an empty token at the end of the text
// reads nothing out of range.
bool EhCitado(const QString& S, const TTok& T) {
    return (T.Tipo == ntkValor || T.Tipo == ntkNomeTabela || T.Tipo == ntkNomeCampo) && T.Fim > T.Ini &&
           S.at(T.Ini) == u'"';
}

// A name: a word of the reader or a double-quoted identifier.
bool EhNome(const QString& S, const TTok& T) {
    return T.Tipo == ntkNomeTabela || T.Tipo == ntkNomeCampo || EhCitado(S, T);
}

// Compares the text with its quotes, so a double-quoted "LIMIT" is not the word LIMIT. Words that
// have a token type of their own, such as FROM and WHERE, do not match here and must be tested by
// type.
bool EhPalavra(const QString& S, const TTok& T, QStringView Palavra) {
    return (T.Tipo == ntkNomeTabela || T.Tipo == ntkNomeCampo) &&
           Texto(S, T).compare(Palavra, Qt::CaseInsensitive) == 0;
}

bool EhLinhaComentario(const QString& S, const TTok& T) {
    return T.Tipo == ntkComentario && !Texto(S, T).startsWith(u"/*");
}

// The name without its double quotes.
QString SemAspas(QStringView Nome) {
    // Doubled quotes inside the name stand for one: "A""B" becomes A"B. A name quoted at one end
    // only is returned unchanged.
    if (Nome.size() >= 2 && Nome.front() == u'"' && Nome.back() == u'"') {
        return Nome.mid(1, Nome.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return Nome.toString();
}

// The index of the ")" that closes the "(" at I; -1 when none does.
qsizetype Fechamento(const TToks& T, qsizetype I) {
    // Pairs nested inside carry a greater depth, so the first ")" of equal depth is the partner.
    for (qsizetype J = I + 1; J < qsizetype(T.size()); ++J) {
        if (T[J].Tipo == ntkFechaParenteses && T[J].Prof == T[I].Prof) {
            return J;
        }
    }
    return -1;
}

void MaiusculasAscii(QString& S, qsizetype De, qsizetype Ate) {
    // data() detaches S from strings sharing its buffer, so the text it was copied from stays as
    // it was. Only a to z are changed, one character for one, which keeps token positions valid.
    QChar* D = S.data();
    for (qsizetype I = De; I < Ate; ++I) {
        const char16_t C = D[I].unicode();
        if (C >= u'a' && C <= u'z') {
            D[I] = QChar(char16_t(C - 32));
        }
    }
}

// The text upper-cased (ASCII) except its quoted literals, double-quoted identifiers and comments.
QString MaiusculasForaDeAspas(const QString& S) {
    QString R = S;
    // The positions come from S and are applied to R, which works because upper-casing here does
    // not change the length.
    for (const TTok& T : Tokens(S)) {
        if (T.Tipo != ntkComentario && !EhLiteral(S, T) && !EhCitado(S, T)) {
            MaiusculasAscii(R, T.Ini, T.Fim);
        }
    }
    return R;
}

// The first leading words (comments skipped), upper-cased.
QStringList PrimeirasPalavras(const QString& S, Integer Quantas) {
    QStringList R;
    qsizetype P = 0;
    QString Token;
    while (R.size() < Quantas) {
        const TnTokenSQL Tipo = nUtilSQLToken_U::LerTokenSQL(S, P, Token, ntkDesconhecido, idKeepQuotes);
        if (Tipo == ntkFim) {
            break;
        }
        if (Tipo == ntkComentario) {
            if (QStringView(S).mid(P, 2) == u"*/") {
                P += 2;
            }
            continue;
        }
        R << Token.toUpper();
    }
    return R;
}

// CREATE, DROP or ALTER: the command kind of the statement's first command word.
bool EhDDL(const QString& S) {
    // The order matters: the test below takes positions 4 to 6 (CREATE, DROP, ALTER) as the DDL
    // commands.
    static const QStringList Comandos = {QStringLiteral("DELETE"), QStringLiteral("INSERT"),
                                         QStringLiteral("UPDATE"), QStringLiteral("SELECT"),
                                         QStringLiteral("CREATE"), QStringLiteral("DROP"),
                                         QStringLiteral("ALTER"),  QStringLiteral("BEGIN")};
    qsizetype P = 0;
    QString Token;
    while (true) {
        const TnTokenSQL Tipo = nUtilSQLToken_U::LerTokenSQL(S, P, Token, ntkDesconhecido, idKeepQuotes);
        if (Tipo == ntkFim) {
            return false;
        }
        if (Tipo == ntkComentario || Tipo == ntkValor) {
            if (QStringView(S).mid(P, 2) == u"*/") {
                P += 2;
            }
            continue;
        }
        // Words outside the list are passed over; the first one in it decides. "SELECT" is at
        // position 3 and gives false, "ALTER" at 6 gives true.
        const qsizetype I = Comandos.indexOf(Token.toUpper());
        if (I >= 0) {
            return I >= 4 && I <= 6;
        }
    }
}

// INSERT, also as the first statement of a block.
bool EhInsert(const QString& S) {
    // Five words are enough for the longest prefix below, EXECUTE BLOCK AS BEGIN INSERT. A longer
    // prefix would need a larger count.
    const QStringList W = PrimeirasPalavras(S, 5);
    const auto Comeca = [&](const QStringList& Prefixo) {
        if (W.size() < Prefixo.size()) {
            return false;
        }
        for (qsizetype I = 0; I < Prefixo.size(); ++I) {
            if (W[I] != Prefixo[I]) {
                return false;
            }
        }
        return true;
    };
    return Comeca({QStringLiteral("INSERT")}) ||
           Comeca({QStringLiteral("DO"), QStringLiteral("$$"), QStringLiteral("BEGIN"),
                   QStringLiteral("INSERT")}) ||
           Comeca({QStringLiteral("EXECUTE"), QStringLiteral("BLOCK"), QStringLiteral("AS"),
                   QStringLiteral("BEGIN"), QStringLiteral("INSERT")}) ||
           Comeca({QStringLiteral("BEGIN"), QStringLiteral("INSERT")});
}

// A statement that reads or changes rows of tables: SELECT, WITH, UPDATE, DELETE, a UNION part
// (ALL, DISTINCT) or a parenthesised query. Calls of procedures and the like are left alone.
bool EhComandoFiltravel(const QString& S) {
    static const QStringList Palavras = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                         QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                         QStringLiteral("ALL"),    QStringLiteral("DISTINCT"),
                                         QStringLiteral("(")};
    const QStringList W = PrimeirasPalavras(S, 1);
    return !W.isEmpty() && Palavras.contains(W[0]);
}

// A procedural block: PostgreSQL's DO (also when its BEGIN is on the next line), EXECUTE BLOCK, or
// a statement starting "begin ".
bool EhBloco(const QString& S) {
    // The answer decides how ConverterPartes splits the text: at ";" with a line break for a
    // block, at UNION otherwise. "execute block" counts anywhere in the text, "begin " only at its
    // very start.
    const QString Minusculo = S.toLower();
    if (nTipos::TipoConAtual() == TTipoCon::PostgreSQL &&
        (Minusculo.contains(u"/**/ do $$ begin ") ||
         PrimeirasPalavras(S, 1) == QStringList{QStringLiteral("DO")})) {
        return true;
    }
    return Minusculo.contains(u"execute block") || Minusculo.startsWith(u"begin ");
}

// MERGE INTO as tokens.
bool EhMerge(const QString& S, const TToks& T) {
    for (size_t I = 0; I + 1 < T.size(); ++I) {
        if (EhPalavra(S, T[I], u"MERGE") && EhPalavra(S, T[I + 1], u"INTO")) {
            return true;
        }
    }
    return false;
}

// The index of the first "(" followed by SELECT; -1 when none.
qsizetype PrimeiroSubSelect(const QString& S, const TToks& T, size_t De = 0) {
    // De lets ConverterSubSelects go on searching behind a sub-select it has already taken out.
    for (size_t I = De; I + 1 < T.size(); ++I) {
        if (T[I].Tipo == ntkAbreParenteses &&
            (T[I + 1].Tipo == ntkSelect || EhPalavra(S, T[I + 1], u"WITH"))) {
            return qsizetype(I);
        }
    }
    return -1;
}

// CR LF before "(" and ")" vanish, the others become blanks.
QString UmaLinha(QString S) {
    // The two parenthesis cases must come first, since the last replacement leaves no line break
    // for them to find. "(A=1" + CR LF + ")" becomes "(A=1)".
    S.replace(QStringLiteral("\r\n("), QStringLiteral("("));
    S.replace(QStringLiteral("\r\n)"), QStringLiteral(")"));
    S.replace(CRLF, QStringLiteral(" "));
    return S;
}

// The condition's text without its outer parentheses, as one line.
QString Nucleo(const QString& N) {
    // Strips the run of parentheses at either end without pairing them: "((A=1) AND (B=2)) " gives
    // "A=1) AND (B=2". The result may be unbalanced and serves for searching, not for building
    // SQL.
    QString C = N.trimmed();
    qsizetype I = 0;
    while (I < C.size() && C.at(I) == u'(') {
        ++I;
    }
    qsizetype F = C.size();
    while (F > I && C.at(F - 1) == u')') {
        --F;
    }
    return UmaLinha(C.mid(I, F - I).trimmed());
}

// Conditions joined from left to right: an AND after an OR takes what came before in parentheses,
// so that no alternative escapes a later restriction.
class TCondicao {
public:
    void E(const QString& Peca) { Juntar(Peca, false); }
    void Ou(const QString& Peca) { Juntar(Peca, true); }
    bool Vazia() const { return FTexto.isEmpty(); }
    const QString& Texto() const { return FTexto; }

private:
    void Juntar(const QString& Peca, bool Ou) {
        // The first piece is taken as it is, so its joiner has no effect.
        if (FTexto.isEmpty()) {
            FTexto = Peca;
            return;
        }
        // E(A), Ou(B), E(C) gives "(A OR B) AND C". Once in parentheses the text is a single term,
        // so the flag is cleared and a further AND adds no new pair.
        if (!Ou && FTemOu) {
            FTexto = u'(' + FTexto + u')';
            FTemOu = false;
        }
        FTexto += CRLF + (Ou ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + Peca;
        FTemOu = FTemOu || Ou;
    }
    QString FTexto;
    bool FTemOu = false;
};

// V without its first term "null" (outside quotes); true when there was one.
bool RetirarNull(QString& V) {
    // The search is for lower-case "null". Separators around it stay, so "1;null;3" becomes "1;;3"
    // and the interval reader receives the empty place.
    bool Aspas = false;
    for (qsizetype I = 0; I + 4 <= V.size(); ++I) {
        const QChar C = V.at(I);
        // A doubled apostrophe inside a literal flips the flag twice and so leaves it as it was.
        if (C == u'\'') {
            Aspas = !Aspas;
        } else if (!Aspas && QStringView(V).mid(I, 4) == u"null") {
            V.remove(I, 4);
            return true;
        }
    }
    return false;
}

// The parameter names the statement already uses as ":NAME", upper-cased.
QSet<QString> ParametrosUsados(const QString& S) {
    // Upper-cased because callers look names up with toUpper(), which makes the comparison
    // independent of case.
    QSet<QString> R;
    for (const QString& Nome : rtl::ParseSQLMarkers(S, true).Names) {
        R.insert(Nome.toUpper());
    }
    return R;
}

// The field as the statement writes it: its first token of that name (quoted or not, case
// ignored), with the alias written before it; empty when the statement does not name it.
QString CampoNoTexto(const QString& S, const TToks& T, const QString& Campo) {
    // The first usable occurrence wins, at whatever parenthesis depth and in whatever clause it
    // stands.
    for (size_t K = 0; K < T.size(); ++K) {
        const TTok& Tk = T[K];
        if (!EhNome(S, Tk)) {
            continue;
        }
        const QStringView V = Texto(S, Tk);
        if (SemAspas(V).compare(Campo, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // A qualifier or a function of that name is not the field.
        if (Tk.Fim < S.size() && S.at(Tk.Fim) == u'.') {
            continue;
        }
        // Only a "(" that touches the name makes it a function; with a blank between them the name
        // is still accepted as a field.
        if (K + 1 < T.size() && T[K + 1].Tipo == ntkAbreParenteses && T[K + 1].Ini == Tk.Fim) {
            continue;
        }
        // The previous token is the qualifier when one character, the dot, lies between them: in
        // "C.ID" C ends at 1 and ID starts at 2. The result is "C.ID".
        if (Tk.AposPonto && K > 0 && T[K - 1].Fim == Tk.Ini - 1) {
            return Texto(S, T[K - 1]).toString() + u'.' + V.toString();
        }
        return V.toString();
    }
    return QString();
}

// --- Tables a statement reads or writes -------------------------------------------------------------

struct TTabela {
    QString Schema;
    QString Nome;
    // A quoted name keeps its case when the catalogue is asked; an unquoted one is folded to the
    // database's case.
    bool Citado = false;
    QString Escrita;  // as written, with its schema
    QString Alias;
};

bool NaoEhAlias(const QString& S, const TTok& T) {
    // Words that may follow a table name directly. Without this list "FROM A LEFT JOIN B" would
    // read LEFT as the alias of A.
    static const char16_t* const Palavras[] = {u"LEFT",      u"RIGHT",   u"FULL",    u"INNER", u"OUTER",
                                               u"CROSS",     u"NATURAL", u"JOIN",    u"ON",    u"USING",
                                               u"LIMIT",     u"OFFSET",  u"ROWS",    u"FETCH", u"SET",
                                               u"RETURNING", u"WINDOW",  u"LATERAL", u"WITH"};
    if (!EhNome(S, T)) {
        return true;
    }
    for (const char16_t* P : Palavras) {
        if (EhPalavra(S, T, P)) {
            return true;
        }
    }
    return false;
}

// A table item at K (a name, schema.name or a quoted name), with its alias; K moves past it. False
// when K holds no table name (a sub-query, a function).
bool LerTabela(const QString& S, const TToks& T, size_t& K, TTabela& Tab) {
    // Here K stays where it was, and Tabelas relies on that to know that it must step forward
    // itself.
    if (K >= T.size() || !EhNome(S, T[K]) || NaoEhAlias(S, T[K])) {
        return false;
    }
    size_t I = K;
    QString Primeiro = Texto(S, T[I]).toString();
    QString Nome = Primeiro;
    Tab.Escrita = Primeiro;
    // The dot must touch both names. With "S.T" the first name becomes the schema and Escrita
    // keeps "S.T" for use as a qualifier.
    if (I + 1 < T.size() && T[I + 1].AposPonto && T[I + 1].Ini == T[I].Fim + 1 && EhNome(S, T[I + 1])) {
        ++I;
        Tab.Schema = SemAspas(Primeiro);
        Nome = Texto(S, T[I]).toString();
        Tab.Escrita += u'.' + Nome;
    }
    // A name followed by "(" is a function. K moves on to the parenthesis, so the caller's loop
    // makes progress without a further step.
    if (I + 1 < T.size() && T[I + 1].Tipo == ntkAbreParenteses) {
        K = I + 1;
        return false;
    }
    Tab.Citado = Nome.startsWith(u'"');
    Tab.Nome = SemAspas(Nome);
    ++I;
    // In "FROM A, B" the comma before B keeps it from being read as the alias of A; the depth test
    // does the same for a ")" that closes an outer level and what follows it.
    if (I < T.size() && T[I].Prof == T[K].Prof && !T[I].Virgula) {
        if (EhPalavra(S, T[I], u"AS") && I + 1 < T.size() && EhNome(S, T[I + 1])) {
            Tab.Alias = Texto(S, T[I + 1]).toString();
            I += 2;
        } else if (!NaoEhAlias(S, T[I])) {
            Tab.Alias = Texto(S, T[I]).toString();
            ++I;
        }
    }
    K = I;
    return true;
}

// Top-level clauses that end a WHERE condition.
bool EhClausulaAposWhere(TnTokenSQL Tipo) {
    switch (Tipo) {
        case ntkGroupBy:
        case ntkHaving:
        case ntkUnion:
        case ntkPlan:
        case ntkOrderBy:
        case ntkForUpdate:
            return true;
        default:
            return false;
    }
}

// Words that end a table list or a condition after the FROM.
bool EhPalavraFinal(const QString& S, const TTok& T) {
    // EhPalavra compares plain name tokens by their text, so these words are recognised by
    // spelling and not by token type as the clauses above are.
    return EhPalavra(S, T, u"LIMIT") || EhPalavra(S, T, u"OFFSET") || EhPalavra(S, T, u"ROWS") ||
           EhPalavra(S, T, u"FETCH") || EhPalavra(S, T, u"RETURNING") || EhPalavra(S, T, u"WINDOW");
}

bool FimDaListaFrom(const QString& S, const TTok& T) {
    return T.Tipo == ntkWhere || EhClausulaAposWhere(T.Tipo) || EhPalavraFinal(S, T) ||
           EhPalavra(S, T, u"SET");
}

// The tables of the statement's top-level FROM list (joins included) and of its UPDATE.
QList<TTabela> Tabelas(const QString& S, const TToks& T) {
    QList<TTabela> R;
    for (size_t K = 0; K < T.size(); ++K) {
        // Tables inside parentheses belong to sub-queries, whose fields must not be taken for
        // fields of this statement.
        if (T[K].Prof != 0) {
            continue;
        }
        if (EhPalavra(S, T[K], u"UPDATE")) {
            size_t I = K + 1;
            TTabela Tab;
            if (LerTabela(S, T, I, Tab)) {
                R << Tab;
            }
            continue;
        }
        if (T[K].Tipo != ntkFrom) {
            continue;
        }
        size_t I = K + 1;
        // Espera is true while a table item is due: after FROM, a top-level comma or JOIN. In
        // "FROM A X JOIN B ON X.ID = B.ID, C" it is true at A, B and C, and the tokens of the ON
        // condition are skipped.
        bool Espera = true;
        while (I < T.size()) {
            const TTok& Tk = T[I];
            if (Tk.Prof == 0 && FimDaListaFrom(S, Tk)) {
                break;
            }
            if (Tk.Prof == 0 && (Tk.Virgula || EhPalavra(S, Tk, u"JOIN"))) {
                Espera = true;
                // JOIN is a word of its own and is stepped over; a comma is only a mark on the
                // token, which is itself the start of the next table.
                if (!Tk.Virgula) {
                    ++I;
                    continue;
                }
            }
            if (Espera && Tk.Prof == 0) {
                if (Tk.Tipo == ntkAbreParenteses) {
                    // A derived table is skipped whole and adds no entry, so its fields are not
                    // looked up in the catalogue. Without a closing parenthesis the list ends
                    // here.
                    const qsizetype F = Fechamento(T, qsizetype(I));
                    I = F < 0 ? T.size() : size_t(F) + 1;
                    Espera = false;
                    continue;
                }
                if (EhPalavra(S, Tk, u"LATERAL") || EhPalavra(S, Tk, u"ONLY")) {
                    ++I;
                    continue;
                }
                TTabela Tab;
                const size_t Antes = I;
                if (LerTabela(S, T, I, Tab)) {
                    R << Tab;
                    Espera = false;
                    continue;
                }
                // LerTabela left the index alone, so it is advanced here; otherwise the loop would
                // stay on this token for ever.
                if (I == Antes) {
                    ++I;
                }
                Espera = false;
                continue;
            }
            ++I;
        }
        // The loop's own increment then lands on the token that ended the list, so that token is
        // still examined.
        K = I == 0 ? 0 : I - 1;
    }
    return R;
}

}  // namespace

// --- Parameter names ----------------------------------------------------------------------------------

namespace nSelecao_U {

QString CampoDoParametro(const QString& NomeParametro) {
    // The first underscore ends the field name, so "DATA_MAIOR" gives DATA and a field whose own
    // name has an underscore cannot be addressed this way. Without one the whole name is the
    // field.
    const qsizetype P = NomeParametro.indexOf(u'_');
    return P < 0 ? NomeParametro : NomeParametro.left(P);
}

QString OperadorDoParametro(const QString& NomeParametro) {
    // Only the second part counts: "DATA_MAIOR_2" gives ">" on DATA, so several parameters can
    // restrict one field. An unknown word, or none, means "=".
    const QStringList Partes = NomeParametro.split(u'_');
    if (Partes.size() < 2) {
        return QStringLiteral("=");
    }
    const QString W = Partes[1].toUpper();
    if (W == u"DIFERENTE")
        return QStringLiteral("<>");
    if (W == u"MAIOR")
        return QStringLiteral(">");
    if (W == u"MAIORIGUAL")
        return QStringLiteral(">=");
    if (W == u"MENOR")
        return QStringLiteral("<");
    if (W == u"MENORIGUAL")
        return QStringLiteral("<=");
    // This operator and the next take no value; callers write them without a ":NAME" and join them
    // with OR.
    if (W == u"ISNULL")
        return QStringLiteral("IS NULL");
    if (W == u"ISNOTNULL")
        return QStringLiteral("IS NOT NULL");
    return QStringLiteral("=");
}

}  // namespace nSelecao_U

// --- Component ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnSelecao) {
    P.Collection("Params", &TnSelecao::Params, &TnSelecao::SetParams);
    P.String("Fixa", &TnSelecao::Fixa, &TnSelecao::SetFixa);
    P.String("FixaBloqueio", &TnSelecao::FixaBloqueio, &TnSelecao::SetFixaBloqueio);
    P.Boolean("UsaFixaBloqueio", &TnSelecao::UsaFixaBloqueio, &TnSelecao::SetUsaFixaBloqueio).Default(true);
    P.Component("SQLConnection", &TnSelecao::SQLConnection, &TnSelecao::SetSQLConnection);
}

TnSelecao::TnSelecao(TComponent* AOwner) : TComponent(AOwner), FParams(std::make_unique<TParams>(this)) {}

TnSelecao::~TnSelecao() {
    // The reference goes first: when the connection is in the field cache, SetSQLConnection asks
    // for its notification again, and the loop below then withdraws it. The other order would
    // leave a notification pointing at a destroyed object.
    SetSQLConnection(nullptr);
    for (const auto& [Conexao, Campos] : FCamposTabelas) {
        (void)Campos;
        Conexao->RemoveFreeNotification(this);
    }
}

TParams* TnSelecao::Params() const {
    return FParams.get();
}

void TnSelecao::SetParams(TParams* Value) {
    std::lock_guard Trava(FTrava);
    // Copies the contents into the collection this component owns; the argument stays the
    // caller's.
    FParams->Assign(Value);
}

void TnSelecao::SetSQLConnection(TnSQLConnection* Value) {
    std::lock_guard Trava(FTrava);
    TComponent* Antes = FSQLConnection;
    // The cache is keyed by connection pointer. If the old connection stopped reporting its
    // destruction, its entry would outlive it and could be found again under a reused address.
    if (SetReference(FSQLConnection, Value) && Antes != nullptr &&
        FCamposTabelas.count(static_cast<TFDConnection*>(Antes))) {
        // The cache keeps its own notification on the old connection.
        Antes->FreeNotification(this);
    }
}

void TnSelecao::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    std::lock_guard Trava(FTrava);
    // Each place that holds the pointer is cleared: the reference, the cache key and the
    // connection of a conversion in progress. Keys are compared by address and not dereferenced.
    if (AComponent == FSQLConnection) {
        FSQLConnection = nullptr;
    }
    for (auto I = FCamposTabelas.begin(); I != FCamposTabelas.end();) {
        I = static_cast<TComponent*>(I->first) == AComponent ? FCamposTabelas.erase(I) : std::next(I);
    }
    if (static_cast<TComponent*>(FConexaoAtual) == AComponent) {
        FConexaoAtual = nullptr;
    }
}

// --- Filter texts -------------------------------------------------------------------------------------

namespace {

QString EscreverFiltro(const TnSelecaoFixa& Lista) {
    QStringList Linhas;
    // Writes the form LerFiltro reads: an entry on A and B that is joined by OR, negated and has
    // the values 1;2 becomes "+-A;B=1;2".
    for (const TnSelecaoFixaItem& E : Lista) {
        Linhas << (E.EhOr ? QStringLiteral("+") : QString()) + (E.EhNot ? QStringLiteral("-") : QString()) +
                      E.Campos.join(u';') + u'=' + E.Inclusao;
    }
    return Linhas.join(CRLF);
}

bool MesmosCampos(const QStringList& A, const QStringList& B) {
    // The order of the fields matters, since the values of an entry belong to them by position:
    // "A;B" and "B;A" are different lists.
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (A[I].compare(B[I], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString TnSelecao::Fixa() const {
    std::lock_guard Trava(FTrava);
    return EscreverFiltro(FFixa);
}

QString TnSelecao::FixaBloqueio() const {
    std::lock_guard Trava(FTrava);
    return EscreverFiltro(FFixaBloqueio);
}

void TnSelecao::SetFixa(const QString& Value) {
    std::lock_guard Trava(FTrava);
    LerFiltro(FFixa, Value);
}

void TnSelecao::SetFixaBloqueio(const QString& Value) {
    std::lock_guard Trava(FTrava);
    LerFiltro(FFixaBloqueio, Value);
}

void TnSelecao::SetUsaFixaBloqueio(bool Value) {
    std::lock_guard Trava(FTrava);
    // DoSQLConverte calls this for each statement, so the combined list is rebuilt only when the
    // switch really changes.
    if (Value != FUsaFixaBloqueio) {
        FUsaFixaBloqueio = Value;
        MontarAllFixa();
    }
}

void TnSelecao::LerFiltro(TnSelecaoFixa& ALista, const QString& ATexto) {
    // Reads one entry per line as "+-FIELD;FIELD=values", where "+" means OR and "-" means NOT.
    // Lines without "=", without values or with an empty field name are dropped without an error.
    // The new text replaces the old list completely.
    ALista.clear();
    for (const QString& Linha : ATexto.split(u'\n')) {
        const QString L = Linha.endsWith(u'\r') ? Linha.chopped(1) : Linha;
        // Split at the first "=": the interval reader judges the rest.
        const qsizetype Igual = L.indexOf(u'=');
        if (L.trimmed().isEmpty() || Igual < 0) {
            continue;
        }
        QString Esquerda = L.left(Igual).trimmed();
        const QString Valores = L.mid(Igual + 1);
        if (Valores.trimmed().isEmpty()) {
            continue;
        }
        bool EhOr = false;
        bool EhNot = false;
        // The signs may come in either order and may be repeated; each one is removed before the
        // names are split.
        while (Esquerda.startsWith(u'+') || Esquerda.startsWith(u'-')) {
            if (Esquerda.startsWith(u'+')) {
                Esquerda.remove(0, 1);
                EhOr = true;
            }
            if (Esquerda.startsWith(u'-')) {
                Esquerda.remove(0, 1);
                EhNot = true;
            }
        }
        QStringList Campos;
        for (const QString& C : Esquerda.split(u';')) {
            Campos << C.trimmed();
        }
        if (std::any_of(Campos.cbegin(), Campos.cend(), [](const QString& C) { return C.isEmpty(); })) {
            continue;
        }
        // Negated and plain entries on the same fields stay apart, because their values cannot be
        // merged into one interval list.
        auto Existente = std::find_if(ALista.begin(), ALista.end(), [&](const TnSelecaoFixaItem& E) {
            return E.EhNot == EhNot && MesmosCampos(E.Campos, Campos);
        });
        if (Existente != ALista.end()) {
            // "A=1" followed by "A=5" becomes one entry with "1;5". The entry stays an OR only if
            // both lines had the plus sign.
            Existente->Inclusao += u';' + Valores;
            Existente->EhOr = Existente->EhOr && EhOr;
            continue;
        }
        TnSelecaoFixaItem E;
        E.Campos = Campos;
        // Held by shared pointer, so the copy of the entry in FAllFixa uses the same data, and
        // types found during one conversion survive a rebuild of that list. The three lists have
        // one place per field, which lets later code index them by field position.
        E.Dados = std::make_shared<TnSelecaoCampos>();
        E.Dados->CamposCompl = QStringList(Campos.size(), QString());
        E.Dados->ixCampos = QList<Integer>(Campos.size(), 0);
        E.Dados->Tipos = TnpqDnyATypeInclusionExV(Campos.size(), tiUnknown);
        E.Inclusao = Valores;
        E.EhOr = EhOr;
        E.EhNot = EhNot;
        ALista.append(E);
    }
    // FAllFixa holds copies of the entries, so it must be rebuilt whenever either source list
    // changes.
    MontarAllFixa();
}

void TnSelecao::MontarAllFixa() {
    // The order is part of the meaning, since conditions are joined from left to right: FFixa
    // comes first, then the FFixaBloqueio entries while the switch is on.
    FAllFixa = FFixa;
    if (FUsaFixaBloqueio) {
        FAllFixa += FFixaBloqueio;
    }
}

// --- Fields of the entries ----------------------------------------------------------------------------

TFDConnection* TnSelecao::ConexaoDe(TDataSet* ADataSet) const {
    // The dataset's own connection goes before the component's; a dataset of another class, a null
    // one or one without a connection gets the component's, which may be null.
    if (auto* Q = dynamic_cast<TFDDataSet*>(ADataSet); Q != nullptr && Q->Connection() != nullptr) {
        return Q->Connection();
    }
    return FSQLConnection;
}

QSet<QString> TnSelecao::CamposDaTabela(TFDConnection* AConexao, const QString& ASchema,
                                        const QString& ATabela) {
    std::lock_guard Trava(FTrava);
    if (AConexao == nullptr || ATabela.isEmpty()) {
        return {};
    }
    // The key uses the names as the caller folded them; a table without a schema is stored as
    // ".TABLE".
    const QString Chave = ASchema + u'.' + ATabela;
    auto Conexao = FCamposTabelas.find(AConexao);
    if (Conexao != FCamposTabelas.end()) {
        const auto Achado = Conexao->second.constFind(Chave);
        if (Achado != Conexao->second.constEnd()) {
            return *Achado;
        }
    }
    TStringList Lista;
    try {
        if (ASchema.isEmpty() && dynamic_cast<TnSQLConnection*>(AConexao) != nullptr) {
            static_cast<TnSQLConnection*>(AConexao)->GetFieldNames(ATabela, &Lista);
        } else {
            AConexao->GetFieldNames(QString(), ASchema, ATabela, QString(), &Lista);
        }
    } catch (const std::exception&) {
        // A failed query of the catalogue counts as "no such fields" and is not cached, so the
        // next statement asks again.
        return {};
    }
    QSet<QString> Campos;
    for (Integer I = 0; I < Lista.Count(); ++I) {
        Campos.insert(Lista.Strings(I).toUpper());
    }
    // A name the catalog does not know (a view of the statement's own, a table made later) is
    // asked again next time.
    if (!Campos.isEmpty()) {
        // The notification is requested once, when a connection enters the cache, so that
        // Notification can drop its entry when it is destroyed.
        if (Conexao == FCamposTabelas.end()) {
            Conexao = FCamposTabelas.emplace(AConexao, QHash<QString, QSet<QString>>()).first;
            AConexao->FreeNotification(this);
        }
        Conexao->second.insert(Chave, Campos);
    }
    return Campos;
}

void TnSelecao::TipoDoBanco(const QString& ACampo, const QString& ASQL, TnpqTypeInclusionExV& ATipo) {
    if (FSQLConnection == nullptr) {
        return;
    }
    // Asks the database for the field's type through a query on the statement's table. On failure
    // or with no result ATipo keeps the guess the caller put there.
    try {
        TnSQLDataSet Q;
        Q.GetMetadata = false;
        Q.SetSQLConnection(FSQLConnection);
        // SQL conversion is switched off just while the text of this probe is set. The former
        // setting is put back on both ways out, since leaving it off would let later statements
        // through unfiltered.
        const bool Ligado = nUtil::ConverterSQLLigado();
        nUtil::SetConverterSQLLigado(false);
        try {
            Q.SetCommandText(QStringLiteral("Select ") + ACampo + QStringLiteral(" from ") +
                             rtl::GetTableNameFromSQL(ASQL));
        } catch (...) {
            nUtil::SetConverterSQLLigado(Ligado);
            throw;
        }
        nUtil::SetConverterSQLLigado(Ligado);
        Q.FieldDefs()->Update();
        if (Q.FieldDefs()->Count() > 0) {
            ATipo = nUtilInclusao::FieldTypeToTypeInclusion(Q.FieldDefs()->Items(0)->DataType());
        }
    } catch (const std::exception&) {
        // The type stays as guessed from the values.
    }
}

// Marks in FAllFixa which entries apply to this statement and under what field names;
// IncluirFiltros and ChecarInclusao depend on the result. True when at least one field was found.
// The marks hold for the last statement prepared, so a new piece of SQL needs a new call.
bool TnSelecao::PrepararAllFixa(TDataSet* ADataSet, const QString& ASQL) {
    std::lock_guard Trava(FTrava);
    bool Resultado = false;
    const TToks T = Tokens(ASQL);
    // With fields at hand the dataset decides and gives exact types and indexes; the text is
    // consulted only for the way the field is written.
    if (ADataSet != nullptr && ADataSet->FieldCount() > 0) {
        for (TnSelecaoFixaItem& E : FAllFixa) {
            E.Usar = 0;
            for (qsizetype I = 0; I < E.Campos.size(); ++I) {
                TField* F = ADataSet->FindField(E.Campos[I]);
                if (F == nullptr) {
                    // Usar counts the leading fields found. With A, B and C where B is missing it
                    // is 1 and C is not looked at, because the condition is built from a prefix of
                    // the field list.
                    break;
                }
                ++E.Usar;
                E.Dados->Tipos[I] = nUtilInclusao::FieldTypeToTypeInclusion(F->DataType());
                const QString Escrito = CampoNoTexto(ASQL, T, E.Campos[I]);
                E.Dados->CamposCompl[I] = Escrito.isEmpty() ? E.Campos[I] : Escrito;
                E.Dados->ixCampos[I] = F->Index();
                Resultado = true;
            }
        }
        return Resultado;
    }
    // An INSERT has no rows to restrict. The counts are cleared so that marks from an earlier
    // statement do not carry over.
    if (EhInsert(ASQL)) {
        for (TnSelecaoFixaItem& E : FAllFixa) {
            E.Usar = 0;
        }
        return false;
    }
    // Pieces of a statement are prepared with a null dataset, so DoSQLConverte leaves the right
    // connection in FConexaoAtual for them.
    TFDConnection* Conexao = FConexaoAtual != nullptr ? FConexaoAtual : ConexaoDe(ADataSet);
    bool TabelasLidas = false;
    QList<TTabela> Tabs;
    QList<QSet<QString>> CamposTabs;
    // Finds a field the text does not name. The tables are read on the first such field and reused
    // for the others, so a statement that names its fields costs no catalogue query.
    const auto NasTabelas = [&](const QString& Campo) -> QString {
        if (!TabelasLidas) {
            TabelasLidas = true;
            if (Conexao != nullptr) {
                Tabs = Tabelas(ASQL, T);
                const bool PG = nTipos::TipoConAtual() == TTipoCon::PostgreSQL;
                for (const TTabela& Tab : Tabs) {
                    // Unquoted names are folded the way the database stores them: lower case in
                    // PostgreSQL, upper case elsewhere.
                    const QString Nome = Tab.Citado ? Tab.Nome : PG ? Tab.Nome.toLower() : Tab.Nome.toUpper();
                    CamposTabs << CamposDaTabela(Conexao, Tab.Schema, Nome);
                }
            }
        }
        const QString Maiusculo = Campo.toUpper();
        for (qsizetype I = 0; I < Tabs.size(); ++I) {
            if (CamposTabs[I].contains(Maiusculo)) {
                // For a field ID, "FROM CLI C" gives C.ID, "FROM CLI, PED" gives CLI.ID if CLI has
                // it, and "FROM CLI" alone gives ID. The first table in the list that has the
                // field wins.
                const QString Qualificador = !Tabs[I].Alias.isEmpty() ? Tabs[I].Alias
                                             : Tabs.size() > 1        ? Tabs[I].Escrita
                                                                      : QString();
                return Qualificador.isEmpty() ? Campo : Qualificador + u'.' + Campo;
            }
        }
        return QString();
    };
    for (TnSelecaoFixaItem& E : FAllFixa) {
        E.Usar = 0;
        for (qsizetype I = 0; I < E.Campos.size(); ++I) {
            QString Escrito = CampoNoTexto(ASQL, T, E.Campos[I]);
            if (Escrito.isEmpty()) {
                Escrito = NasTabelas(E.Campos[I]);
            }
            if (Escrito.isEmpty()) {
                break;
            }
            ++E.Usar;
            E.Dados->CamposCompl[I] = Escrito;
            if (E.Dados->Tipos[I] == tiUnknown) {
                // The guess looks at the first character of the values: "'A';'B'" is text, "1;5"
                // is numeric. It is made once per field, because afterwards the type is no longer
                // unknown.
                E.Dados->Tipos[I] = E.Inclusao.startsWith(u'\'') ? tiString : tiNumeric;
                if (dynamic_cast<TnSQLDataSet*>(ADataSet) != nullptr) {
                    TipoDoBanco(E.Campos[I], ASQL, E.Dados->Tipos[I]);
                }
            }
            // A negative index means that the field came from the text and not from a dataset;
            // ChecarInclusao skips such entries.
            E.Dados->ixCampos[I] = -2;
            Resultado = true;
        }
    }
    return Resultado;
}

// --- Conditions on one statement ----------------------------------------------------------------------

namespace {

QString MontarFiltroMaster(const QString& Alias, const QSet<QString>& Usados, const TParams* Params) {
    QString R;
    for (Integer I = 0; I < Params->Count(); ++I) {
        const QString Nome = Params->Items(I)->Name();
        // A parameter the statement already mentions was placed by its author and gets no second
        // condition.
        if (Usados.contains(Nome.toUpper())) {
            continue;
        }
        const QString Campo = nSelecao_U::CampoDoParametro(Nome);
        const QString Op = nSelecao_U::OperadorDoParametro(Nome);
        if (Op == u"IS NULL" || Op == u"IS NOT NULL") {
            nUtil::ConcatenarComSeparador(R, u'(' + Alias + u'.' + Campo + u' ' + Op + u')',
                                          QStringLiteral(" or "));
        } else {
            // With alias t_m the parameter DATA_MAIOR becomes "t_m.DATA > :DATA_MAIOR"; the full
            // name stays as the marker so that the value can be found by name.
            nUtil::ConcatenarComSeparador(R, Alias + u'.' + Campo + u' ' + Op + QStringLiteral(" :") + Nome,
                                          QStringLiteral(" and "));
        }
    }
    return R;
}

// Where the condition goes: before the first of these at the top level.
bool EhFimDoFiltro(const QString& S, const TTok& T, bool DepoisDoFrom) {
    // Words such as LIMIT or ROWS count only once FROM or WHERE has passed, since before that they
    // may be column names.
    return EhClausulaAposWhere(T.Tipo) || (DepoisDoFrom && EhPalavraFinal(S, T));
}

const char16_t* PalavraChave(TnTokenSQL Tipo) {
    switch (Tipo) {
        case ntkFrom:
            return u"FROM";
        case ntkWhere:
            return u"WHERE";
        case ntkGroupBy:
            return u"GROUP BY";
        case ntkOrderBy:
            return u"ORDER BY";
        default:
            return nullptr;
    }
}

// The statement with Condicao (a parenthesised condition and a blank) in its top-level WHERE; empty
// when the WHERE already holds it. The layout of the rewrite: CR LF between tokens become blanks
// (those ending a line comment stay), FROM, WHERE, GROUP BY and ORDER BY get a blank before them.
QString ColocarCondicao(const QString& S, const TToks& T, const QString& Condicao) {
    // Writes the statement anew token by token, and notes where the WHERE and the first clause
    // after the condition land in the new text. The positions belong to Saida, not to S, because
    // blanks and keywords change the lengths.
    QString Saida;
    Saida.reserve(S.size() + Condicao.size() + 16);
    qsizetype Copiado = 0;
    // Copies what lies between tokens, including dots and commas, which are in no token.
    const auto CopiarAte = [&](qsizetype Ate) {
        for (qsizetype I = Copiado; I < Ate; ++I) {
            if (S.at(I) == u'\r' && I + 1 < Ate && S.at(I + 1) == u'\n') {
                Saida += u' ';
                ++I;
            } else {
                Saida += S.at(I);
            }
        }
        Copiado = std::max(Copiado, Ate);
    };
    qsizetype PosWhere = -1;
    qsizetype PosFim = -1;
    bool FimComBranco = false;
    bool DepoisDoFrom = false;
    for (const TTok& Tk : T) {
        CopiarAte(Tk.Ini);
        const char16_t* Chave = PalavraChave(Tk.Tipo);
        if (Chave != nullptr) {
            Saida += u' ';
        }
        const qsizetype Inicio = Saida.size();
        if (Chave != nullptr) {
            Saida += QStringView(Chave);
        } else {
            Saida += Texto(S, Tk);
        }
        Copiado = Tk.Fim;
        if (EhLinhaComentario(S, Tk)) {
            // The rest of the statement must stay out of the comment.
            if (QStringView(S).mid(Tk.Fim, 2) == CRLF) {
                // An existing line break is copied as it is and marked as done, or CopiarAte would
                // turn it into a blank. If the comment ends the text, a break is added for the
                // condition that may follow.
                Saida += CRLF;
                Copiado = Tk.Fim + 2;
            } else if (Tk.Fim >= S.size() || (S.at(Tk.Fim) != u'\n' && S.at(Tk.Fim) != u'\r')) {
                Saida += CRLF;
            }
        }
        // WHERE and ORDER BY inside parentheses belong to sub-queries and must not attract the
        // condition.
        if (Tk.Prof != 0) {
            continue;
        }
        if (Tk.Tipo == ntkFrom || Tk.Tipo == ntkWhere) {
            DepoisDoFrom = true;
        }
        // Only a WHERE met before the end position counts, so PosWhere is smaller than PosFim
        // whenever both are set.
        if (Tk.Tipo == ntkWhere && PosWhere < 0 && PosFim < 0) {
            PosWhere = Inicio;
        } else if (PosFim < 0 && EhFimDoFiltro(S, Tk, DepoisDoFrom)) {
            PosFim = Inicio;
            FimComBranco = Chave != nullptr;
        }
    }
    CopiarAte(S.size());

    if (PosWhere >= 0) {
        // The text is flattened in the same way as the condition, so that a difference in line
        // breaks does not hide a match. Without this check a statement filtered earlier would
        // receive the same condition again.
        QString Plano = S;
        Plano.replace(CRLF, QStringLiteral(" "));
        if (Plano.contains(Nucleo(Condicao), Qt::CaseInsensitive)) {
            return QString();
        }
    }
    const QString N = UmaLinha(Condicao);
    // The ")" closes the parenthesis opened after WHERE further down. "WHERE A=1 OR B=2" with
    // "(C=3)" becomes "WHERE( A=1 OR B=2) AND (C=3)", so the old OR cannot bypass the new
    // condition.
    const QString Insercao = PosWhere >= 0 ? QStringLiteral(") AND ") + N : QStringLiteral(" WHERE ") + N;
    if (PosFim >= 0) {
        // Before a rewritten keyword a blank was already added, and the text goes in front of it;
        // before other ends, such as UNION or LIMIT, the insertion brings its own.
        const qsizetype Quebra = FimComBranco ? PosFim - 1 : PosFim;
        Saida.insert(Quebra, FimComBranco ? Insercao : Insercao + u' ');
    } else {
        Saida += Insercao;
    }
    if (PosWhere >= 0) {
        // Done last, because inserting here first would shift PosFim. The 5 is the length of
        // WHERE.
        Saida.insert(PosWhere + 5, u'(');
    }
    return Saida;
}

}  // namespace

QString TnSelecao::IncluirFiltros(const QString& ASQL, TParams* AParams, const QString& ASelecionar,
                                  const QString& AMasterSelecionar, const QString& AIndexSelecionar,
                                  bool AFixa) {
    std::lock_guard Trava(FTrava);
    // An empty ASelecionar switches the parameter conditions off even if AParams has items. An
    // empty result means that nothing was added and the caller keeps its text.
    const bool ComParametros = AParams != nullptr && AParams->Count() > 0 && !ASelecionar.isEmpty();
    if (!ComParametros && !AFixa) {
        return QString();
    }
    const QSet<QString> Usados = ParametrosUsados(ASQL);
    // Reached only with parameters present, since without them and without AFixa the method has
    // already returned; AParams is therefore not null here.
    if (!AMasterSelecionar.isEmpty() && !AFixa) {
        QString Campos = AMasterSelecionar;
        // Takes the table name off the front of the list; Campos keeps the names after it.
        const QString Tabela = nUtil::RetirarToken(Campos, QStringLiteral(";"));
        const QString Condicao = MontarFiltroMaster(QStringLiteral("t_m"), Usados, AParams);
        if (Condicao.isEmpty()) {
            return QString();
        }
        return MaiusculasForaDeAspas(nUtil::IncluirLeftJoins(Tabela, Campos, AIndexSelecionar, ASQL, Condicao,
                                                             QStringLiteral("t_m"), QStringLiteral("t_t")));
    }
    const TToks T = Tokens(ASQL);
    TCondicao L;
    if (ComParametros) {
        for (Integer I = 0; I < AParams->Count(); ++I) {
            const QString Nome = AParams->Items(I)->Name();
            if (Usados.contains(Nome.toUpper())) {
                continue;
            }
            const QString Campo = nSelecao_U::CampoDoParametro(Nome);
            const QString Op = nSelecao_U::OperadorDoParametro(Nome);
            QString F = CampoNoTexto(ASQL, T, Campo);
            // A field the text does not name is used bare, with no qualifier.
            if (F.isEmpty()) {
                F = Campo;
            }
            // Null tests widen the selection and are joined by OR, comparisons narrow it by AND.
            // VALOR_MAIORIGUAL becomes "VALOR>=:VALOR_MAIORIGUAL".
            if (Op == u"IS NULL" || Op == u"IS NOT NULL") {
                L.Ou(u'(' + F + u' ' + Op + u')');
            } else {
                L.E(F + Op + u':' + Nome);
            }
        }
    }
    if (AFixa) {
        for (const TnSelecaoFixaItem& E : FAllFixa) {
            // Usar was set by PrepararAllFixa for this statement; 0 means that not even the
            // entry's first field was found.
            if (E.Usar <= 0) {
                continue;
            }
            QString V = E.Inclusao;
            // The interval reader gets the values without "null", which is written below as a
            // separate "is null" test.
            const bool AdmiteNull = RetirarNull(V);
            const QString C =
                nUtilInclusao::FilterIntervalQuant(E.Dados->CamposCompl, V, E.Dados->Tipos, false, 0, E.Usar)
                    .trimmed();
            // An empty condition admits every value: the entry restricts nothing.
            if (C.isEmpty() && !AdmiteNull) {
                continue;
            }
            // NOT covers the values alone. With "null" listed, a negated entry becomes "(NOT ...
            // OR (F is null))", so null rows are admitted either way.
            QString Peca = C.isEmpty() ? QString() : E.EhNot ? QStringLiteral("NOT ") + C : C;
            if (AdmiteNull) {
                QStringList Nulos;
                for (Integer I = 0; I < E.Usar; ++I) {
                    Nulos << u'(' + E.Dados->CamposCompl[I] + QStringLiteral(" is null)");
                }
                Peca = u'(' + (Peca.isEmpty() ? QString() : Peca + QStringLiteral(" OR ")) +
                       Nulos.join(QStringLiteral(" OR ")) + u')';
            }
            if (E.EhOr) {
                L.Ou(Peca);
            } else {
                L.E(Peca);
            }
        }
    }
    if (L.Vazia()) {
        return QString();
    }
    // This outer pair of parentheses and the trailing blank are the form ColocarCondicao expects;
    // the pair keeps an inner OR from mixing with the statement's own condition.
    const QString Condicao = u'(' + L.Texto().trimmed() + QStringLiteral(") ");
    QString R = ColocarCondicao(ASQL, T, Condicao);
    if (R.isEmpty()) {
        return R;
    }
    R += CRLF;
    // A text with an apostrophe anywhere in it keeps its letter case.
    return R.contains(u'\'') ? R : MaiusculasForaDeAspas(R);
}

// --- Datasets -----------------------------------------------------------------------------------------

namespace {

// The command text of a client dataset, the SQL text of a query; false for other classes.
bool PegarSQL(TDataSet* ADataSet, QString& SQL) {
    if (auto* C = dynamic_cast<TClientDataSet*>(ADataSet)) {
        SQL = C->CommandText();
        return true;
    }
    // Tested before TFDQuery, so an object that is both is read through CommandText. GravarSQL
    // follows the same order and so writes to the property that was read.
    if (auto* Q = dynamic_cast<TnFDQuery*>(ADataSet)) {
        SQL = Q->CommandText();
        return true;
    }
    if (auto* Q = dynamic_cast<TFDQuery*>(ADataSet)) {
        SQL = Q->SQL()->Text();
        return true;
    }
    return false;
}

void GravarSQL(TDataSet* ADataSet, const QString& SQL) {
    if (auto* C = dynamic_cast<TClientDataSet*>(ADataSet)) {
        C->SetCommandText(SQL);
    } else if (auto* Q = dynamic_cast<TnFDQuery*>(ADataSet)) {
        Q->SetCommandText(SQL);
    } else if (auto* F = dynamic_cast<TFDQuery*>(ADataSet)) {
        F->SQL()->SetText(SQL);
    }
}

// Null for other classes and for a null dataset, since dynamic_cast of a null pointer yields null;
// callers use this as the test for compatibility.
TParams* ParametrosDe(TDataSet* ADataSet) {
    if (auto* C = dynamic_cast<TClientDataSet*>(ADataSet)) {
        return C->Params();
    }
    if (auto* Q = dynamic_cast<TFDQuery*>(ADataSet)) {
        return Q->Params();
    }
    return nullptr;
}

// The dataset's parameters take the values of Valores by name; a client dataset, which sends its
// parameters to its provider, also receives those it does not have yet.
void PassarValores(TDataSet* ADataSet, const TParams* Valores) {
    TParams* Destino = ParametrosDe(ADataSet);
    if (Destino == nullptr) {
        return;
    }
    const bool Criar = dynamic_cast<TClientDataSet*>(ADataSet) != nullptr;
    for (Integer I = 0; I < Valores->Count(); ++I) {
        TParam* Origem = Valores->Items(I);
        TParam* P = Destino->FindParam(Origem->Name());
        // A query takes values only for parameters it already has, so a name its SQL does not use
        // is left out.
        if (P == nullptr && Criar) {
            P = Destino->CreateParam(Origem->DataType(), Origem->Name(), ptInput);
        }
        if (P != nullptr) {
            P->Assign(Origem);
        }
    }
}

bool NaLista(const QString& Nome, const QString& Lista) {
    // The semicolons around both sides force whole names: ";ID;" is not found in ";NOME;IDADE;".
    // Blanks are not trimmed, so the list must be written without them.
    return (u';' + Lista.toUpper() + u';').contains(u';' + Nome.toUpper() + u';');
}

void RetirarNaoSelecionados(TParams* Params, const QString& ASelecionar) {
    // Goes backwards because deleting an item takes it out of the collection and moves the later
    // ones down.
    for (Integer I = Params->Count() - 1; I >= 0; --I) {
        if (!NaLista(Params->Items(I)->Name(), ASelecionar)) {
            delete Params->Items(I);
        }
    }
}

}  // namespace

// Rewrites the dataset's SQL with the conditions and hands over the parameter values; it does not
// open the dataset, which is left to the caller. Other dataset classes, null and a blank text
// raise an exception.
void TnSelecao::Abrir(TDataSet* ADataSet, const QString& ASelecionar, const QString& AMasterSelecionar,
                      const QString& AIndexSelecionar, bool AFixa, bool ACriarTodosSelecionar) {
    std::lock_guard Trava(FTrava);
    QString Original;
    if (ADataSet == nullptr || !PegarSQL(ADataSet, Original) || Original.trimmed().isEmpty()) {
        throw Exception(
            QStringLiteral("TnSelecao.Abrir _ADataSet ") +
            (ADataSet != nullptr ? QString::fromLatin1(ADataSet->ClassName()) : QStringLiteral("nil")) +
            QStringLiteral(" que é incompatível."));
    }
    // A working copy, so that dropping or adding parameters does not touch FParams. With an empty
    // ASelecionar it stays empty and only the fixed filters apply.
    TParams Trabalho;
    if (!ASelecionar.isEmpty() && !ACriarTodosSelecionar) {
        Trabalho.Assign(FParams.get());
    }
    const QString S = MaiusculasForaDeAspas(Original);
    if (!ASelecionar.isEmpty()) {
        if (ACriarTodosSelecionar) {
            for (const QString& Nome : ASelecionar.split(u';', Qt::SkipEmptyParts)) {
                // In this mode each listed name becomes a parameter even if FParams lacks it. The
                // type comes from the dataset field of exactly that name, and the value from
                // FParams when there is one.
                const TField* F = ADataSet->FindField(Nome);
                TParam* P = Trabalho.CreateParam(F != nullptr ? F->DataType() : ftUnknown, Nome, ptInput);
                if (const TParam* Valor = FParams->FindParam(Nome)) {
                    P->SetValue(Valor->Value());
                }
            }
        } else {
            RetirarNaoSelecionados(&Trabalho, ASelecionar);
        }
    }
    // Each part of a UNION has its own tables and WHERE and must be filtered by itself.
    const TnStringArray Partes = nUtil::SepararSQLPorToken(S, {stUnion});
    QStringList Novas;
    bool Mudou = false;
    for (const QString& Parte : Partes) {
        // Must run just before IncluirFiltros on the same part, which reads the marks left in
        // FAllFixa. When only parameters apply, the counts are 0 and the fixed entries are skipped
        // there.
        const bool Fixa = AFixa && PrepararAllFixa(ADataSet, Parte);
        QString R;
        if (Trabalho.Count() > 0 || Fixa) {
            R = IncluirFiltros(Parte, &Trabalho, ASelecionar, AMasterSelecionar, AIndexSelecionar, AFixa);
        }
        Mudou = Mudou || !R.isEmpty();
        Novas << (R.isEmpty() ? Parte : R);
    }
    // With no condition added, neither the text nor the parameter values of the dataset are
    // touched.
    if (!Mudou) {
        return;
    }
    // The text goes first, because a query gets the parameters of the new conditions from it;
    // PassarValores then finds them by name.
    GravarSQL(ADataSet, Novas.join(QStringLiteral(" UNION ")));
    PassarValores(ADataSet, &Trabalho);
}

void TnSelecao::Atualizar(TDataSet* ADataSet, const QString& ASelecionar) {
    std::lock_guard Trava(FTrava);
    if (ASelecionar.isEmpty()) {
        return;
    }
    if (ParametrosDe(ADataSet) == nullptr) {
        throw Exception(
            QStringLiteral("TnSelecao.Atualizar _ADataSet ") +
            (ADataSet != nullptr ? QString::fromLatin1(ADataSet->ClassName()) : QStringLiteral("nil")) +
            QStringLiteral(" que é incompativel."));
    }
    // Refreshes values without touching the SQL, for a dataset whose text already has the
    // conditions. Selected names missing from FParams are simply not passed.
    TParams Copia;
    Copia.Assign(FParams.get());
    RetirarNaoSelecionados(&Copia, ASelecionar);
    PassarValores(ADataSet, &Copia);
}

void TnSelecao::ChecarInclusao(TDataSet* ADataSet) {
    std::lock_guard Trava(FTrava);
    QString SQL;
    PegarSQL(ADataSet, SQL);
    // Normally the dataset has fields, and their indexes are then used below to read the current
    // record.
    PrepararAllFixa(ADataSet, SQL);
    // Entries are combined from left to right like the SQL condition: a first entry that fails,
    // then an OR entry that holds, then an AND entry that fails give false, true, false.
    bool Ok = true;
    bool Primeira = true;
    for (const TnSelecaoFixaItem& E : FAllFixa) {
        // An index below 0 means that the field was found in the text alone, so there is no record
        // value to test.
        if (E.Usar <= 0 || E.Dados->ixCampos[0] < 0) {
            continue;
        }
        QVariant Valor;
        bool Nulo = false;
        // An entry of one field is tested as a plain value, one of several fields as a list, even
        // if just its first field was found.
        if (E.Campos.size() < 2) {
            Valor = ADataSet->Fields()->Fields(E.Dados->ixCampos[0])->Value();
            Nulo = rtl::VarIsNull(Valor) || rtl::VarIsEmpty(Valor);
        } else {
            QVariantList Valores;
            for (Integer I = 0; I < E.Usar; ++I) {
                const QVariant V = ADataSet->Fields()->Fields(E.Dados->ixCampos[I])->Value();
                // A single null or empty field is enough to satisfy the whole entry, negated or
                // not.
                Nulo = Nulo || rtl::VarIsNull(V) || rtl::VarIsEmpty(V);
                Valores << V;
            }
            Valor = Valores;
        }
        QString V = E.Inclusao;
        // Nulls have been dealt with above, so the word is taken out before the values are
        // compared.
        RetirarNull(V);
        bool Satisfeito = Nulo;
        if (!Satisfeito) {
            const bool Dentro = nUtilInclusao::ValorNaInclusao(Valor, V, E.Dados->Tipos, E.Usar);
            Satisfeito = E.EhNot ? !Dentro : Dentro;
        }
        // The first entry decides alone, as in the SQL condition, whatever its joiner.
        Ok = Primeira ? Satisfeito : E.EhOr ? Ok || Satisfeito : Ok && Satisfeito;
        Primeira = false;
    }
    if (!Ok) {
        // The message shows the entries of FFixa, although FFixaBloqueio entries may have taken
        // part in the decision.
        throw EnDireitoUsuario(QStringLiteral("Você não possui direito de inclusão com o filtro:") + CRLF +
                               u'"' + EscreverFiltro(FFixa) + QStringLiteral("\" ") + CRLF +
                               QStringLiteral("Contate o administrador do sistema."));
    }
}

// --- The SQL hook -------------------------------------------------------------------------------------

void TnSelecao::DoSQLConverte(TDataSet* ADataSet, QString& ASQL) {
    std::lock_guard Trava(FTrava);
    // Has to come before the test for an empty list, since the switch decides whether the
    // FFixaBloqueio entries belong to FAllFixa.
    SetUsaFixaBloqueio(nUtil::UsaFixaBloqueio.load());
    if (FAllFixa.isEmpty() || EhDDL(ASQL)) {
        return;
    }
    // Datasets owned by a component whose class name starts with TdicDD, in any case, keep their
    // SQL unfiltered.
    if (ADataSet != nullptr && ADataSet->Owner() != nullptr &&
        QString::fromLatin1(ADataSet->Owner()->ClassName())
                .left(6)
                .compare(QStringLiteral("TdicDD"), Qt::CaseInsensitive) == 0) {
        return;
    }
    // The former value is restored on both ways out, so a conversion started within another one
    // does not change the connection of the outer one.
    TFDConnection* const Antes = FConexaoAtual;
    FConexaoAtual = ConexaoDe(ADataSet);
    try {
        const QString Original = ASQL;
        // Work is done on a copy, so ASQL stays unchanged if the conversion throws. Original
        // travels down the recursion for the error message.
        QString T = ASQL;
        Converter(ADataSet, T, 0, Original);
        ASQL = T;
    } catch (...) {
        FConexaoAtual = Antes;
        throw;
    }
    FConexaoAtual = Antes;
}

void TnSelecao::Converter(TDataSet* ADataSet, QString& ASQL, Integer ANivel, const QString& AOriginal) {
    // Bounds the recursion between Converter, ConverterPartes and ConverterSubSelects; a statement
    // nested deeper is refused rather than run without its filters.
    if (ANivel > MaxPassos) {
        throw Exception(MsgNaoFoiPossivel(AOriginal));
    }
    const bool Bloco = EhBloco(ASQL);
    // In a MERGE only the select inside its parentheses is filtered; the statement around it stays
    // as written.
    if (!Bloco && EhMerge(ASQL, Tokens(ASQL))) {
        ConverterSelectInterno(ADataSet, ASQL, ANivel, AOriginal);
        return;
    }
    ConverterPartes(ASQL, Bloco, ANivel, AOriginal);
}

void TnSelecao::ConverterSelectInterno(TDataSet* ADataSet, QString& ASQL, Integer ANivel,
                                       const QString& AOriginal) {
    const TToks T = Tokens(ASQL);
    qsizetype I = PrimeiroSubSelect(ASQL, T);
    // With no "(SELECT" or "(WITH" the first parenthesis is taken. If there is none at all, the
    // index equals the token count and the missing pair raises the exception below.
    if (I < 0) {
        I = std::find_if(T.cbegin(), T.cend(), [](const TTok& Tk) { return Tk.Tipo == ntkAbreParenteses; }) -
            T.cbegin();
    }
    const qsizetype F = I < qsizetype(T.size()) ? Fechamento(T, I) : -1;
    if (F < 0) {
        throw Exception(
            QStringLiteral("TnSelecao.DoSQLConverteSelectInterno: Parênteses final do select interno não "
                           "encontrado, revisar o comando: ") +
            CRLF + ASQL);
    }
    // From just after "(" to just before ")", so both parentheses stay in place around the
    // converted text.
    const qsizetype P = T[size_t(I)].Fim;
    const qsizetype Q = T[size_t(F)].Ini;
    QString Dentro = ASQL.mid(P, Q - P);
    Converter(ADataSet, Dentro, ANivel + 1, AOriginal);
    ASQL = ASQL.left(P) + Dentro + ASQL.mid(Q);
}

// Replaces each sub-select by a marker, converts the outer text alone and puts the converted
// sub-selects back. "B IN (SELECT C FROM U)" becomes "B IN (%!0%!)" meanwhile, so fields of the
// sub-select cannot be mistaken for fields of the outer statement.
void TnSelecao::ConverterSubSelects(QString& ASQL, Integer ANivel, const QString& AOriginal) {
    // Markers that no text of the statement holds.
    QString Prefixo = QStringLiteral("%!");
    while (ASQL.contains(Prefixo)) {
        Prefixo += u'!';
    }
    // The closing "%!" keeps marker 1 from matching the start of marker 10. Markers contain no
    // letters, so the upper-casing in IncluirFiltros does not alter them.
    const auto Marcador = [&](qsizetype I) { return Prefixo + QString::number(I) + QStringLiteral("%!"); };
    const TToks T = Tokens(ASQL);
    QStringList Lista;
    QString Fora;
    qsizetype Copiado = 0;
    size_t De = 0;
    while (true) {
        const qsizetype I = PrimeiroSubSelect(ASQL, T, De);
        if (I < 0) {
            break;
        }
        const qsizetype F = Fechamento(T, I);
        // With the limit of 100, up to 99 sub-selects are accepted at one level and the next one
        // is refused.
        if (F < 0 || Lista.size() + 1 >= MaxPassos) {
            throw Exception(MsgNaoFoiPossivel(AOriginal));
        }
        const qsizetype P = T[size_t(I)].Fim;
        const qsizetype Q = T[size_t(F)].Ini;
        QString Sub = ASQL.mid(P, Q - P);
        // Sub-selects nested inside this one are handled by the recursion, with marks and markers
        // of their own, before the outer text is prepared.
        Converter(nullptr, Sub, ANivel + 1, AOriginal);
        Fora += QStringView(ASQL).mid(Copiado, P - Copiado);
        Fora += Marcador(Lista.size());
        Lista << Sub;
        Copiado = Q;
        // The search goes on at the closing parenthesis, so what was inside is not taken out a
        // second time.
        De = size_t(F);
    }
    Fora += QStringView(ASQL).mid(Copiado);
    // With its sub-selects gone the outer text no longer leads back here for them, which is what
    // ends the recursion.
    Converter(nullptr, Fora, ANivel + 1, AOriginal);
    for (qsizetype I = 0; I < Lista.size(); ++I) {
        Fora.replace(Marcador(I), Lista[I]);
    }
    ASQL = Fora;
}

void TnSelecao::ConverterPartes(QString& ASQL, bool ABloco, Integer ANivel, const QString& AOriginal) {
    // A block is cut into its statements at ";" followed by a line break. The same separator is
    // used for joining at the end, so both uses must stay in step.
    const QString Separador = ABloco ? QStringLiteral(";") + CRLF : QStringLiteral("UNION");
    const TnStringArray Partes =
        ABloco ? nUtil::StrToStrArray(ASQL, Separador) : nUtil::SepararSQLPorToken(ASQL, {stUnion});
    QStringList Novas;
    bool Mudou = false;
    for (const QString& Parte : Partes) {
        QString Nova = Parte;
        // Several parts go through Converter one by one; a single part with a sub-select goes to
        // ConverterSubSelects; what is left is simple enough to take its condition directly.
        // Pieces of a block go straight to that last step.
        if (Partes.size() > 1 && !ABloco) {
            Converter(nullptr, Nova, ANivel + 1, AOriginal);
        } else if (!ABloco && PrimeiroSubSelect(Parte, Tokens(Parte)) >= 0) {
            ConverterSubSelects(Nova, ANivel, AOriginal);
        } else if ((ABloco || EhComandoFiltravel(Parte)) && PrepararAllFixa(nullptr, Parte)) {
            // PrepararAllFixa has just marked the entries for this part in the condition above. An
            // empty result leaves the part as it was.
            const QString R = IncluirFiltros(Parte, nullptr, QString(), QString(), QString(), true);
            if (!R.isEmpty()) {
                Nova = R;
            }
        }
        Mudou = Mudou || Nova != Parte;
        Novas << Nova;
    }
    // If no part changed, the original text stays exactly as written, including the spacing around
    // its separators.
    if (Mudou) {
        ASQL = Novas.join(u' ' + Separador + u' ');
    }
}
