#pragma once
// SQL clause helpers of the utility unit: stateless text edits of SQL statements (filters, ORDER BY,
// the top-level WHERE, LEFT JOINs, splitting at keywords, alias stripping, command kinds, sequence
// names). They find clause boundaries with the SQL token reader (core/nUtilSQLToken_U.h) and cut
// and join the text around them; the rest of a statement is copied unchanged. Clauses are those of
// the outer statement: keywords inside parentheses (sub-queries, function arguments), quoted texts
// and comments are passed over.
#include <QString>
#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "core/nTipos.h"
#include "platform/classes/SQLTokenizer.h"

class TDataSet;

namespace nUtil {

// A set of the class library's token kinds (numbered like the SQL token reader's).
class TSQLTokens {
public:
    constexpr TSQLTokens() = default;
    constexpr TSQLTokens(std::initializer_list<TSQLToken> Tipos) {
        for (const TSQLToken Tipo : Tipos) {
            FBits |= std::uint32_t{1} << Tipo;
        }
    }
    constexpr bool Contains(TSQLToken Tipo) const { return ((FBits >> Tipo) & 1u) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }

private:
    std::uint32_t FBits = 0;
};

// Adds Filtro to the statement. With a top-level WHERE the result is the text up to "where" +
// " (" + Filtro + ") and (" + the old condition up to the next top-level clause + ")" + the rest;
// before a top-level GROUP BY, HAVING, UNION, PLAN or ORDER BY: " " + " where " + Filtro is put in
// front of that clause; otherwise it is appended at the end. Keywords inside parentheses are passed
// over. A blank Filtro returns the statement unchanged.
QString AdicionarFiltroSQL(const QString& Filtro, const QString& SQL);

// The statement up to its top-level ORDER BY + " " + " order by " + Lista (everything from the old
// ORDER BY on is dropped); without one, the statement + that. A blank Lista changes nothing.
QString TrocarOrderBy(const QString& Lista, const QString& SQL);
// The statement up to its top-level ORDER BY + " ", or the whole statement + " " without one.
QString RemoverOrderBy(const QString& SQL);

// The pieces of the statement between its top-level tokens of the given kinds (names read as the
// class library's tokenizer reads them without a current clause): each piece ends before the
// blanks in front of its delimiting token, the next starts right after it; pieces are not trimmed.
// {stUnion} splits a statement into its united SELECTs. No kinds give the whole statement as the
// one piece.
TnStringArray SepararSQLPorToken(const QString& SQL, const TSQLTokens& Tipos);

// With a non-empty Guarda, the statement whose top-level WHERE condition is Condicao (added with
// " WHERE " when there is none); the old condition up to GROUP BY or ORDER BY is dropped, and the
// clause after it is kept as " ORDER BY" / " GROUP BY" + its text. The condition goes in
// parentheses, right after the keyword, when the text from the condition on holds both "(" and ")".
QString IncluirCondicaoWhere(const QString& Guarda, const QString& Condicao, const QString& SQL);

// Inserts " left join <table> <alias> on <alias>.<key> = <other alias>.<other key> [and ...]" after
// the first table of the top-level FROM (a name with its schema, a quoted name or a sub-query in
// parentheses), after its alias when one follows, with or without AS (left, full, right, inner,
// join, cross and natural begin a join and are no alias), for every table of Tabelas;
// the per-join texts are joined by "{__Separador__}", the key fields of one join by ";". A join
// whose "JOIN <table> <alias>" the statement already holds is skipped. Nothing is inserted unless
// Tabelas, CamposTabela and CamposOutro are all non-blank, nor into a statement without FROM. A
// non-blank Filtro is then added with AdicionarFiltroSQL.
QString IncluirLeftJoins(const QString& Tabelas, const QString& CamposTabela, const QString& CamposOutro,
                         const QString& SQL, const QString& Filtro, const QString& Aliases,
                         const QString& AliasesOutro);

// The text without alias qualifiers: a name of ASCII letters, "_" and digits (with blanks before it)
// followed by "." loses both; decimal numbers and everything inside single quotes stay.
QString RemoverAliasCampos(const QString& Texto);

// The command kind of the statement's first 2000 characters, by its first word among: DELETE 4,
// INSERT 2, UPDATE 3, SELECT 1, CREATE/DROP/ALTER 5, BEGIN 6; 0 when none. Words are read by the
// component-text rules: quoted texts are skipped, and one left open within those characters raises
// EParserError.
Integer PegarTipoComandoSQL(const QString& SQL);

// The server's current date-time expression for the current database kind; any other kind gives
// the text "PegarCampoDataHoraSistema".
QString PegarCampoDataHoraSistema();

// The pattern's text before "(" + "_" + the value of each field named in the parentheses (comma
// separated, untrimmed), read from DataSet: "NAME(A,B)" with A = 1 and B = X gives "NAME_1_X". A
// missing field, or a value with characters other than ASCII letters, digits and "_", raises
// Exception. A pattern with nothing between the parentheses comes back unchanged.
QString MontarNomeSequence(const QString& Padrao, const TDataSet* DataSet);

// Upper case without the vowels A, E, I, O and U (accented vowels stay).
QString RemoverVogais(const QString& Texto);

// The statement, unchanged: the step every statement passes through before it is prepared.
QString TratarTextoSQL(const QString& SQL);

// Whether the selection's fixed blocking filter goes into prepared statements: process-wide, True
// at start; a query whose owner asks to leave the filter out clears it for the length of one SQL
// rewrite on its thread.
inline std::atomic<bool> UsaFixaBloqueio{true};

}  // namespace nUtil
