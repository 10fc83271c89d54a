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

}  // namespace nUtilInclusao
