#pragma once
// Variant values turned into the texts filters, parameters and fields expect: the selected values
// of a multi-selection as an inclusion filter with ranges, outside values (JSON, parameter files)
// in the Brazilian form a field of a given type accepts, and parameter display texts.
//
//   QVariant V = rtl::VarArrayOf({8, 1, 3, 2, 5, 7});
//   nUtilVariants::MontarInclusao(V);                                     // "1..3;5;7..8", V sorted
//   nUtilVariants::NormalizarValorParam("2019-03-05", ftDate, ntdNenhum, ""); // "05/03/2019"
#include <QString>
#include <QVariant>
#include <functional>

#include "core/U_Funcoes.h"
#include "core/nTipos.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"

namespace nUtilVariants {

// -1, 0 or 1: arrays element by element, raising when their dimensions or bounds differ or when
// only one is an array; Unassigned below everything else.
using U_Funcoes::CompareVariant;
// CompareVariant of two values that are not arrays: the Variant type's own order, Unassigned
// first, two Unassigned equal.
Integer CompararValorSimples(const QVariant& A, const QVariant& B);

// Compares the entries I and J of V (Trocar false: below, equal to or above zero) or exchanges
// them (Trocar true: 0). Dados carries what the callback needs besides the array.
using TCompararTrocar =
    std::function<Integer(QVariant& V, const QVariant& Dados, Integer I, Integer J, bool Trocar)>;

// Quicksort of the entries L..R of V (middle pivot); nothing when R < L. Recursion goes into the
// smaller part only, so its depth stays logarithmic.
void OrdenarVariant(QVariant& V, const QVariant& Dados, Integer L, Integer R, const TCompararTrocar& Comparar);
// Elements I and J of a one-dimensional array, compared with CompareVariant.
Integer CompararTrocarElementos(QVariant& V, const QVariant& Dados, Integer I, Integer J, bool Trocar);
// Rows I and J of a two-dimensional array over the columns Dados[0]..Dados[1]: every column
// exchanged, or the first non-zero column comparison.
Integer CompararTrocarLinhas(QVariant& V, const QVariant& Dados, Integer I, Integer J, bool Trocar);

// The filter list of the values of V, sorted in place first: Null gives ""; one dimension (or two
// with one column) gives the literals of nUtil::ValorParaFiltro separated by ";", consecutive
// numbers folded into ranges ("1..3;5;7..8") when the first value is numeric; rows of several
// columns give "(1;'A');(2;'B')". Exception for more than two dimensions, the Variant-array
// error for a value that is not an array.
QString MontarInclusao(QVariant& V);

// An outside value as the text a field of type ATipo accepts: ISO dates and time stamps as
// "dd/mm/yyyy" and "dd/mm/yyyy hh:mm:ss", a year for the name "DICANO" as its first of January
// (EConvertError when it is not a number), minutes through nUtil::CompletarTipoData, decimal
// numbers with a decimal comma and no thousands separators, integers as their digits (Null
// without digits), texts with "&nbsp" as a blank. Other types keep V.
QVariant NormalizarValorParam(const QVariant& V, TFieldType ATipo, TnTipoData ATipoData, const QString& ANome);
// The display text of a parameter value: ISO dates and time stamps in the Brazilian form, a
// number written with thousands separators without them.
QString VariantParaTextoParam(const QVariant& V);
// nUtil::nVarToStr.
QString VarToStrSeparado(const QVariant& V, const QString& ASeparador);

}  // namespace nUtilVariants
