#pragma once
// SQL token reader: splits an SQL text into classified tokens (clause keywords, names, values,
// numbers, operators, comments and, unlike the class library's tokenizer, parentheses), and reads
// the table of a SELECT. Also the function-to-escape rewriting for SQL Server (TnTrocaFunctionPorMacro).
// Stateless: every call works on its arguments only and never raises.
//
// The position is a 0-based index into the text: the next character to read (0 .. SQL.size()).
//
//   qsizetype P = 0; QString Tok; TnTokenSQL Clausula = ntkDesconhecido, T;
//   while ((T = nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Tok, Clausula)) != ntkFim)
//       if (nUtilSQLToken_U::EhClausula(T)) Clausula = T;
#include <QString>
#include <cstdint>

#include "platform/classes/SQLTokenizer.h"
#include "platform/rtl/Types.h"

// Token kinds. The numbers matter: callers compare kinds by number and test ranges.
enum TnTokenSQL : std::uint8_t {
    ntkDesconhecido = 0,  // no clause yet
    ntkNomeTabela = 1,    // word in FROM, word followed by ".", quoted name followed by "."
    ntkNomeCampo = 2,     // any other word, or a word after a leading "."
    ntkAscendente = 3,    // ASC, ASCENDING
    ntkDescendente = 4,   // DESC, DESCENDING
    ntkSelect = 5,
    ntkFrom = 6,
    ntkWhere = 7,
    ntkGroupBy = 8,
    ntkHaving = 9,
    ntkUnion = 10,
    ntkPlan = 11,
    ntkOrderBy = 12,
    ntkForUpdate = 13,
    ntkFim = 14,        // end of text (empty token)
    ntkPredicado = 15,  // run of "<", "=", ">"
    ntkValor = 16,      // quoted text, NULL, IS without (NOT) NULL
    ntkIsNull = 17,
    ntkIsNotNull = 18,
    ntkLike = 19,
    ntkAnd = 20,
    ntkOr = 21,
    ntkNumero = 22,
    ntkTodosCampos = 23,  // "*" in the SELECT clause
    ntkComentario = 24,
    ntkDistinct = 25,  // DISTINCT in the SELECT clause
    ntkAbreParenteses = 26,
    ntkFechaParenteses = 27
};

namespace nUtilSQLToken_U {

// Kinds SELECT .. FOR UPDATE: a caller keeping the current clause sets it to these.
constexpr bool EhClausula(TnTokenSQL T) {
    return T >= ntkSelect && T <= ntkForUpdate;
}

// ProximoTokenSQLOpcao with idMixCase.
TnTokenSQL ProximoTokenSQL(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL ClausulaAtual);
// LerTokenSQL.
TnTokenSQL ProximoTokenSQLOpcao(const QString& SQL, qsizetype& Posicao, QString& Token,
                                TnTokenSQL ClausulaAtual, IDENTIFIEROption Opcao);
// Reads the token at Posicao (blanks, tabs, "," and line breaks skipped first) and leaves Posicao
// on the first character not consumed; at the end of the text answers ntkFim with an empty token
// and does not move. Two-word keywords (GROUP BY, ORDER BY, FOR UPDATE, IS [NOT] NULL) come back
// as one token, the words joined by one blank. Comments: "--" and "//" to the end of the line,
// "/*" up to (not including) the next "*/".
TnTokenSQL LerTokenSQL(const QString& SQL, qsizetype& Posicao, QString& Token, TnTokenSQL ClausulaAtual,
                       IDENTIFIEROption Opcao);
// Kind of a finished word token; may read ahead from Posicao for the second word of a keyword (and
// then moves Posicao past it). Ponto: the word followed a leading ".".
TnTokenSQL ClassificarTokenSQL(const QString& SQL, qsizetype& Posicao, QString& Token,
                               TnTokenSQL ClausulaAtual, IDENTIFIEROption Opcao, bool Ponto);
// Reads the next token; when it equals Palavra (ignoring case), appends " " + it to Token, leaves
// Posicao past it and answers true; otherwise Posicao stays.
bool ProximoTokenEh(const QString& SQL, qsizetype& Posicao, QString& Token, const QString& Palavra,
                    TnTokenSQL ClausulaAtual, IDENTIFIEROption Opcao);
// Lower- or upper-cases table and field names for idMakeLowerCase / idMakeUpperCase.
void AjustarCaixaIdentificador(QString& Token, TnTokenSQL Tipo, IDENTIFIEROption Opcao);

// For a text containing "select" (any case) the table of its top-level FROM; otherwise the text.
QString PegarTabelaSQL(const QString& Texto);
// PegarNomeTabelaSQLOpcao with idMixCase.
QString PegarNomeTabelaSQL(const QString& SQL);
// The first table of the top-level FROM ("schema.table" whole, one trailing ";" dropped); empty
// without a top-level FROM or when the parentheses do not balance.
QString PegarNomeTabelaSQLOpcao(const QString& SQL, IDENTIFIEROption Opcao);

}  // namespace nUtilSQLToken_U

// Rewrites a statement of the reference dialect into FireDAC escapes for SQL Server.
class TnTrocaFunctionPorMacro {
public:
    // TrocarStrlen(TrocarExtract(RemoverEspacosDuplos(ASql))).
    static QString Trocar(const QString& ASql);
    // Runs of blanks (code 32 only) collapse to one outside single-quoted literals.
    static QString RemoverEspacosDuplos(const QString& S);
    // 1-based position of the ")" closing an already open "(" in T; -1 when none. Quotes ignored.
    static Integer PosicaoFechaParenteses(const QString& T);
    // EXTRACT(part FROM value) -> {EXTRACT(part,value)}; existing {EXTRACT(...)} escapes kept
    // (upper-cased keyword). S unchanged after 100 passes.
    static QString TrocarExtract(const QString& S);
    // STRLEN(value) -> {LENGTH(value)}, nested calls too. S unchanged after 100 passes.
    static QString TrocarStrlen(const QString& S);
};
