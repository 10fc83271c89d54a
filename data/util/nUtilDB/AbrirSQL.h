#pragma once
// The ad-hoc query road: an SQL text (or the name of a script of "sql.zip", ScriptsSQL.h) gives
// an open dataset, read and handed back for release. Behind each dataset stands a throw-away
// table data module (TnDMClientDataSet) owned by the application's main form (through
// nUtil::GanchoFormPrincipal; without it, by an owner of the data library freed at exit).
//
//   TDataSet* D = nUtilDB::AbrirSQL("select NOME from CLIENTE where CODIGO = :C", 5, true);
//   ... D->FieldByName("NOME")->AsString() ...
//   nUtilDB::LiberarDataSet(D);                    // frees the module; D is nil
//
// Errors of AbrirSQL and AbrirSQLParams are shown to the user (the SQL appended to the message;
// TnDMConexao::TratarExcecao when the connection module exists, else the data layer's error box)
// and end in the silent EAbort, so callers do not show them again.
//
// Threads: main thread only. ExecutarSQL with values runs on the program's SQL module, which is
// shared: it is not re-entrant.
#include <QString>
#include <QVariant>
#include <exception>
#include <type_traits>

#include "platform/rtl/Types.h"

class TComponent;
class TDataSet;
class TParams;
class TnSQLConnection;
class TnDMClientDataSet;

namespace nUtilDB {

// Shows an error as the routines here do: the connection module's TratarExcecao when it exists,
// else the data layer's error box.
void MostrarErroSQL(const std::exception& E);

// The owner of the modules made here: the main form, else the data library's own owner.
TComponent* DonoModulos();

// A new table data module (the caller owns it; it is also a component of DonoModulos()) with its
// client dataset in ntfConGrid. With the marker "ativar.stack.dbmodel" it is named "X" + the tick
// count ("_2", "_3"... when that name is taken) and the call stack and SQL are written to
// PegarDirTemp() + "StackDBModel/" + name + ".txt" (mode 0600). The text is resolved by
// CarregarSQL (a script name goes to the client dataset's Caption) and becomes:
// - with UsarCDS and not Executar: the client dataset's command text (and the SQL dataset's with
//   SetarSDS); the client dataset's Params get one parameter per marker name of the text;
// - otherwise the SQL dataset's command text; Executar runs it at once (directly without
//   SetarSDS, prepared with it).
// A connection given goes to the SQL dataset. With a temporary table name the text's rows are
// copied into that table first and the text becomes a SELECT over it (MontarCreateTableDoSelect,
// TabelaDoSelect.h, temporary form asked). Errors free the module and raise "GerarDBModel (" + caption + ")\r\n" + message +
// "\r\n\r\n" + the command text set (or the SQL argument).
TnDMClientDataSet* GerarDBModel(const QString& SQL, bool UsarCDS, bool SetarSDS, bool Executar,
                                const QString& TabelaTemporaria, TnSQLConnection* Conexao);
inline TnDMClientDataSet* GerarDMClientDataSet(const QString& SQL, bool UsarCDS, bool SetarSDS, bool Executar,
                                               const QString& TabelaTemporaria, TnSQLConnection* Conexao) {
    return GerarDBModel(SQL, UsarCDS, SetarSDS, Executar, TabelaTemporaria, Conexao);
}

// The open dataset of a new module: its client dataset (PacketRecords applied, Params copied
// from Params by CopiarParams) with UsarCDS, else its SQL dataset (parameters by CopiarParamsFD;
// forward-only when Unidirecional). Every field and field definition is made writable, so rows
// of joins and views can be edited in memory. Release it with LiberarDataSet.
TDataSet* AbrirSQLParams(const QString& SQL, const TParams* Params, bool UsarCDS = false, bool SetarSDS = false,
                         Integer PacketRecords = -1, const QString& TabelaTemporaria = QString(),
                         TnSQLConnection* Conexao = nullptr, bool Unidirecional = false);
// The same with the values as one Variant (SetarParamSQL / SetarParamSQLFD).
TDataSet* AbrirSQL(const QString& SQL, const QVariant& Valores, bool UsarCDS = false, bool SetarSDS = false,
                   Integer PacketRecords = -1, const QString& TabelaTemporaria = QString(),
                   TnSQLConnection* Conexao = nullptr, bool Unidirecional = false);

namespace detail {
void LiberarDataSet(TDataSet* DataSet);
}

// Frees the module behind a dataset of a table module (its nClientDataSet or nSQLDataSet), of a
// SQLite local-table module (nFDTable, nSQLDataSet) or of a memory-table module
// (nClientDataSetMem); any other dataset alone. The variable is nil afterwards; nil is fine.
template <class T>
void LiberarDataSet(T*& DataSet) {
    static_assert(std::is_base_of_v<TDataSet, T>, "LiberarDataSet takes a dataset variable");
    TDataSet* const D = DataSet;
    DataSet = nullptr;
    detail::LiberarDataSet(D);
}

// Applies the values to the dataset's Params (SetarParamSQL; Null counts as a change), opens a
// closed dataset or refreshes an open one when the values changed it or Forcar, then goes to the
// first record of a client dataset, or of a query at its end (forward-only ones stay). True when
// the values changed the parameters.
bool AbrirOuAtualizar(TDataSet* DataSet, const QVariant& Valores, bool Forcar = false);
// The same with a parameter list copied by name (CopiarParams); nil or empty counts as a change.
bool AbrirOuAtualizarParams(TDataSet* DataSet, const TParams* Params, bool Forcar = false);

// Opens a dataset. A table data module's client dataset is opened by its module
// (nClientDataSetOpen, with the module's checks and settings); any other dataset is opened with
// the connection module's idle-connection control suspended (ControleConexao(false)) and resumed
// afterwards, also when opening fails (ControleConexao(!SemControleConexao)), when the module
// exists. Nil raises "nUtilDB.AbrirDataSet: DataSet é nil".
void AbrirDataSet(TDataSet* DataSet);

// Null values: the text as it is, through the connection module's connection (ExecuteDirect; an
// error without the module). Otherwise the resolved text (CarregarSQL) on the program's SQL
// module (nDMSQLDataSet_U::nDMSQLDataSet), the values applied by SetarParamSQLFD, prepared. The
// rows affected; database errors pass unchanged.
Integer ExecutarSQL(const QString& SQL, const QVariant& Valores);
Integer ExecutarSQL(const QString& SQL);

}  // namespace nUtilDB
