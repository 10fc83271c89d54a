#pragma once
// SQL literals and parameter texts per database kind: values as SQL and filter literals for the
// current database kind (read at every call), conditions from fields, display texts of Variants,
// log texts of parameters, parameter normalisation before execution, the SQL preparation with its
// hook and the SQL Server rewrite, connection texts and alias lookup of fields in SQL texts.
//
//   nTipos::SetTipoConAtual(TTipoCon::MSSQL);
//   nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(D), ftTimeStamp);  // "'31-12-2024 13:05:09'"
//   nUtil::CampoParaSQL(Campo, "=", true);                             // "CODIGO=5"
#include <QString>
#include <QVariant>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/TiposCampo.h"
#include "platform/classes/Events.h"
#include "platform/db/DB.h"

class TDataSet;
class TField;
class TParams;

namespace nUtil {

// --- Literals -----------------------------------------------------------------------------------

// The SQL literal of Valor as a value of type Tipo for the current database kind: "null", numbers
// with a decimal point, quoted dates and time stamps in the kind's fixed form, quoted texts with
// doubled quotes (blank texts give "null"), blobs, '1'/'0' for Booleans. Any other type raises
// Exception "Erro: ValorParaSQL tipo não suportado: " + the type's name.
QString ValorParaSQLPorTipo(const QVariant& Valor, TFieldType Tipo);
// ValorParaSQLPorTipo with the type VarTypeParaFieldType gives for Valor's type code; a code
// without one raises "ValorParaSQL: Tipo de dado variant desconhecido: " + the code.
QString ValorParaSQL(const QVariant& Valor);
// The literal of a client-side filter expression: dates as 'dd/mm/yyyy' (with ' hh:mm:ss' when a
// time stamp has a time), decimals with the regional separator, the rest as ValorParaSQLPorTipo.
QString ValorParaFiltroPorTipo(const QVariant& Valor, TFieldType Tipo);
// ValorParaFiltroPorTipo by the value's type code ("... variant desconecido: " + the code for a
// code without a field type).
QString ValorParaFiltro(const QVariant& Valor);

// The literal of the field's value; with an operator, Operador + literal (" is null" for null);
// with ComNome too, the field's name in front ("CODIGO=5", "CODIGO is null").
QString CampoParaSQL(const TField* Campo, const QString& Operador, bool ComNome);
QString CampoParaFiltro(const TField* Campo, const QString& Operador, bool ComNome);

// A Variant holding Texto; Null for an empty text.
QVariant StrParaVariant(const QString& Texto);
// The display text of a value, or of a one- or two-dimensional array (elements joined with
// Separador; rows of two dimensions as "a | b | "). Element errors give "Erro[i]: message"; three
// or more dimensions raise "nVarToStr: Só pode ser menos que duas dimenções.".
QString nVarToStr(const QVariant& Valor, const QString& Separador);
// The Text of the named field, or for names separated by ";" a 0-based array of each one's Text.
// An unknown name raises the dataset's error.
QVariant PegarValoresCampos(const TDataSet* DataSet, const QString& Campos);

// --- Parameters ---------------------------------------------------------------------------------

// "1|null|x": each value as text, "null" for null, name + ":" + message for an unreadable one;
// empty for nullptr.
QString ParametrosParaTexto(const TParams* Params);
// The same with the type names: "ftInteger:1|ftString:null".
QString FDParametrosParaTexto(const TParams* Params);
// The packed form of parameters: a 0-based array with one element per parameter, each a 0-based
// array (name, value, field type ordinal, parameter type ordinal).
QVariant EmpacotarParametros(const TParams* Params);
// Unpacks into Params (emptied first); a value that is not the packed form leaves Params empty.
void DesempacotarParametros(const QVariant& Pacote, TParams* Params);
// ParametrosParaTexto of the unpacked parameters.
QString ParamsVariantParaTexto(const QVariant& Pacote);
// Null for nullptr, else a 0-based array of the values (name + ":" + message for unreadable ones).
QVariant ParametrosParaVariant(const TParams* Params);
// Normalises the parameters in place before execution: null values as Null, empty texts cleared,
// small integers as Integer, Booleans as "0"/"1", ftExtended as FMTBcd; then the types each
// database kind needs (Oracle numbers ftFMTBcd, dates ftTimeStamp ...). Conversion errors pass.
void PrepararParametros(TParams* Params);

// --- SQL preparation ----------------------------------------------------------------------------

// The SQL hook: receives the dataset and the SQL text to change it; the selection module installs
// its converter here.
using TConverterSQLMetodo = TEvent<void(TDataSet* ADataSet, QString& ASQL)>;
inline constinit TGanchoMetodo<TConverterSQLMetodo> GanchoConverterSQL;
// The hook's on/off flag, on at start; callers save it, switch it off around queries of their own
// and restore it.
bool ConverterSQLLigado();
void SetConverterSQLLigado(bool Valor);
// Empties the SQL hook and switches its flag on again (tests).
void ReiniciarConverterSQL();

// ConverterSQLParaMSSQL, then the SQL hook while its flag is on.
void PrepararSQL(TDataSet* DataSet, QString& SQL);
// The dialect rewrite for the current database kind: PostgreSQL gets "/**/ " in front; SQL Server
// statements get "+" for "||", the dbo. user functions, the server's date-time for current_date,
// the function escapes, the alias forms of DELETE and UPDATE and the ";" of MERGE. Quoted literals
// are never changed. The other kinds are left as they are.
void ConverterSQLParaMSSQL(QString& SQL);
// Does nothing: the data-access layer calls it right before executing any query.
void PontoParada();

// --- Connection texts and aliases ---------------------------------------------------------------

// "srv/3050:/dados/base.fdb" gives srv, 3050, /dados/base.fdb; a text without host part (or with a
// drive letter such as "C:") gives empty server and port and the whole text as path.
void SepararDatabase(const QString& Database, QString& Servidor, QString& Porta, QString& Caminho);
// The database text for the current database kind ("srv/3050:base.fdb"); SQL Server and ODBC give
// the database and put the server into Extra ("HostName=srv,1433", "Custom String=srv").
QString MontarDatabase(const QString& Servidor, const QString& Porta, const QString& Database,
                       QString& Extra);
// The field name qualified with the alias written before it in SQL ("A.CODIGO"), or Campo as given.
QString PegarCampoComAlias(const QString& Campo, const QString& SQL);
// Each ";"-separated name through PegarCampoComAlias, joined with ";".
QString PegarCamposComAlias(const QString& Campos, const QString& SQL);

}  // namespace nUtil
