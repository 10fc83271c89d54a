#pragma once
// Interval texts: the notation in which users, parameters and rights state admitted values of a
// field or of a key of several fields ("1;3;10..20", "..31/12/2022", "(1;2);(1;5)..(3;0)"). Read
// into typed terms, ordered and merged, tested for membership and written as SQL or client-filter
// conditions; the SQL literal of one typed value text.
//
//   nUtilInclusao::FilterIntervalIdent({"CODIGO"}, "1;3;10..20", {tiNumeric}, true, 0);
//   // "\r\nAND (CODIGO BETWEEN 10 AND 20\r\n OR CODIGO IN (1, 3))"
//   nUtilInclusao::ValorNaInclusao(15, "1;3;10..20", {tiNumeric});   // true
//
// Values of a single field are scalar Variants (Int64 or double numbers, strings, dates); those
// of a key are 0-based Variant arrays with one element per field, an element Unassigned when the
// tuple named fewer values. Every failure is an Exception in Portuguese (or the platform's
// conversion error of a value); no routine keeps state, but the text routines read the
// process-wide format settings, so they belong to the main thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/util/nUtilDB/Inclusao.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"

class TDataSet;

TARNEX_ENUM(TnpqPairExType, xpetEqual, xpetBetween, xpetLesser, xpetGreater)

// One term. Val1 is the lower and Val2 the upper value; an open term (xpetLesser, xpetGreater)
// holds its one bound in both, xpetEqual its value in both.
struct TnpqVariantPairEx {
    TnpqPairExType Typ = xpetEqual;
    QVariant Val1;
    QVariant Val2;
};
using TnpqDynAVariantPairEx = QList<TnpqVariantPairEx>;

// One field of a bound of a key: the column as the SQL names it and the SQL literal of its value.
struct TnpqFilterCompostValue {
    QString Field;
    QVariant Value;
};
using TnpqDynAFilterCompostValue = QList<TnpqFilterCompostValue>;

namespace nUtilInclusao {

// --- Reading and membership ----------------------------------------------------------------------

// The terms of ATexto in text order (ATermos is cleared first), each value read by the type of
// its field. Raises "O tipo de dados não foi passado." without types, the format error
// "Formato de caracter de inclusão inválido: \"<text>\"" and the range error
// "Inclusão inválida entre <a> e <b> em caracter \"<text>\"" (a closed range whose bounds are
// reversed); for a key the text quoted is the one with its tuples rewritten as quoted texts.
void InterpretarInclusao(TnpqDynAVariantPairEx& ATermos, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos);
// The terms ordered and merged in place: contained and overlapping terms become one, "a..;..b"
// becomes a..b, "a..;..a" goes away, adjacent values stay apart ("1..4;5..8").
void NormalizarInclusao(TnpqDynAVariantPairEx& ATermos);
// AValor lies in one of the terms of ATexto; with AQuant >= 0 a key value and the terms are
// compared on their first AQuant fields only.
bool ValorNaInclusao(const QVariant& AValor, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                     Integer AQuant = -1);
// -1, 0 or 1 by the platform's comparison of values (rtl::VarCompare); two arrays of the same
// shape element by element. Arrays of other shapes, or an array beside a value, raise.
Integer CompareVariant(const QVariant& A, const QVariant& B);
// The year of nUtil::DataAtual in four digits.
QString AnoAtual();

// --- Conditions ----------------------------------------------------------------------------------

// The condition that ATexto puts on AFields (one field, or the fields of a key in order), empty
// when the text admits nothing. Single values come last as one IN list; ranges are BETWEEN (in
// filter mode ">= ... AND <="), open ends ">=" and "<="; alternatives are joined by CR LF +
// indentation + " OR ", and the whole is CR LF + indentation + "AND (" ... ")" (without AComAnd
// "   (" ... ")"). Values are literals of the current database kind (nUtil::ValorParaSQLPorTipo;
// in filter mode nUtil::ValorParaFiltroPorTipo). AQuant (-1 all) limits a key to its leading
// fields. Raises "É necessário passar um tipo.", "A quantia de tipos é diferente dos campos.",
// "FilterInterval: _AQuant maior que a quantidade de items." before reading the text.
QString FilterInterval(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                       bool AComAnd, Integer AIdentacao, Integer AQuant, bool AFiltro);
// FilterInterval in SQL mode.
QString FilterIntervalQuant(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                            bool AComAnd, Integer AIdentacao, Integer AQuant);
// FilterIntervalQuant over all fields.
QString FilterIntervalIdent(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                            bool AComAnd, Integer AIdentacao);
// FilterIntervalIdent with the AND flag, no indentation.
QString FilterIntervalPadrao(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos);

// The lexicographic comparison of a key with the bound AValores under AOperador (">=", "<=", ...):
// " (A > 1)" CR LF "  or ((A = 1) and (B >= 2))" for A = 1, B = 2 and ">=". Entries whose Value is
// "", Null or "''" are first moved out of the front of AValores (its length stays) and left out.
QString FilterCompost(TnpqDynAFilterCompostValue& AValores, const QString& AOperador, Integer AIdentacao);

// --- Types and literals --------------------------------------------------------------------------

// Texts, Booleans and variants tiString, numbers tiNumeric, dates tiDate, times tiTime, date-times
// and time stamps tiDateTime; any other type raises "Erro: Tipo de dados incompatível".
TnpqTypeInclusionExV FieldTypeToTypeInclusion(TFieldType AFieldType);
// FieldTypeToTypeInclusion of each named field of ADataSet (an unknown name raises the dataset's
// error).
TnpqDnyATypeInclusionExV PegarTiposInclusao(const TDataSet* ADataSet, const QStringList& ANomes);
// The SQL literal of ATexto read as a value of ATipo: numbers as in interval texts, texts quoted
// (a blank text "null"), dates also in their short forms (month/year, day/month of the current
// year or of 2000, yyyymm) and in the current connection's own date-literal form. A text that is
// not a value of its type raises the conversion error.
QString ConverterTextoParaVariant(const QString& ATexto, TnpqTypeInclusionExV ATipo);

}  // namespace nUtilInclusao
