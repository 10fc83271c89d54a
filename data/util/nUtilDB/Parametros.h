#pragma once
// Query parameters filled from values, from another parameter list and from fields, each call
// answering whether anything changed, so that callers re-open a query only when its parameters
// really changed:
//
//   if (nUtilDB::SetarParamSQL(CDS->Params(), rtl::VarArrayOf({Codigo, Data})))
//       CDS->Refresh();
//
// Two kinds of list: the platform's (TParams, client datasets; one name may occur several times)
// and FireDAC's (TFDParams, the queries and SQL datasets; names unique). Values are one Variant:
// a single value for the first parameter, a 0-based array for the parameters in order, or Null
// for none (the call answers True and changes nothing).
//
// The changed flag: values are compared with the parameters' own in order; parameters before the
// first difference keep their (equal) values untouched, every parameter from it on is assigned.
// A parameter without value counts as a difference; so does a value the Variant comparison
// cannot compare with the parameter's.
#include <QString>
#include <QVariant>

class TDataSet;
class TFields;
class TParams;
class TFDParams;

namespace nUtilDB {

// The values into a platform list. With more parameters than values only the first parameter of
// each name (case ignored) takes one. Errors: "SetarParamSQL quantidade de parametros menor que
// de valores." (more values than parameters, nothing assigned) and "... maior que de valores."
// (more names than values; the parameters before keep their new values).
//
// Dates: a date for an untyped parameter types it ftDate (ftDateTime when it has a time of day);
// on an Oracle connection the parameter is typed ftWideString and every date value goes as its
// text (DateTimeToStr). Null for an untyped parameter types it ftString.
bool SetarParamSQL(TParams* Params, const QVariant& Valores);
// The same on a FireDAC list, where every parameter is the first of its name; Oracle dates go as
// DateToStr; one-byte integers go as 32-bit integers.
bool SetarParamSQLFD(TFDParams* Params, const QVariant& Valores);
// The dataset's published "Params": FireDAC lists to SetarParamSQLFD, platform lists to
// SetarParamSQL, other objects True. A dataset without the property raises the platform's error
// with "DataSet sem params.\r\n" in front.
bool SetarParamSQL(TDataSet* DataSet, const QVariant& Valores);

// Each parameter of Origem into the parameter of Destino named Prefixo + its name (case ignored;
// none: skipped), through the accessor of the source's data type; a null source gives the target
// its type and clears it. Without Origem (or Destino): True.
bool CopiarParams(TParams* Destino, const TParams* Origem, const QString& Prefixo);
// The same into a FireDAC list; memos pass through Windows-1252 (a character the page lacks
// becomes "?"), blobs keep every byte.
bool CopiarParamsFD(TFDParams* Destino, const TParams* Origem, const QString& Prefixo);
// The dataset's "Params" as SetarParamSQL(TDataSet) reads it; an empty or absent Origem: True.
bool CopiarParams(TDataSet* DataSet, const TParams* Origem, const QString& Prefixo);

// Each field into the parameter named Prefixo + its name, when there is one: the field's type and
// value; the parameter keeps its name. A failure gets " em " + the field name on its message.
// False once the fields are walked (also for none); True without a field list.
bool SetarParamsDosCampos(TParams* Params, TFields* Campos, const QString& Prefixo);
// Into the dataset's "Params", which must be a platform list (a FireDAC list is refused with the
// "DataSet sem params.\r\n" prefix). Without fields or with none: True.
bool SetarParamsDosCampos(TDataSet* DataSet, TFields* Campos, const QString& Prefixo);

// The parameters' values joined by "|" (Null as "null"); a value that cannot be read as text
// gives the parameter's name + ":" + the error message.
QString ParamsFDParaTexto(const TFDParams* Params);

}  // namespace nUtilDB
