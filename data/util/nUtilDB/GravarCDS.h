#pragma once
// The records of a client dataset written into a table through prepared statements: missing
// records inserted, existing ones updated, optionally in one transaction (with a savepoint per
// record on PostgreSQL), failing records collected in an error dataset or an error list instead
// of ending the run.
//
//   Integer N = nUtilDB::GravarCDS("CLIENTE", &Origem, true, "CODIGOEMPRESA, CODIGO", true,
//                                  false, true, true);   // update, insert, transaction, test
//
// Threads: runs on the caller's thread, like the connection it writes through.
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/rtl/Types.h"

class InFraProgresso;
class TClientDataSet;
class TField;
class TnClientDataSet;
class TnSQLConnection;
class TStrings;

namespace nUtilDB {

// True accepts the field for the insert (AInsert) or for the update statement.
using TnFiltroCampoGravar = std::function<bool(TField* ACampo, bool AInsert)>;
// Sets the value an automatic field takes on insert.
using TnValorCampoAutomatico = std::function<void(QVariant& AValor, TField* ACampo)>;

// Tries of one record whose insert keeps violating the key while the value provider supplies
// new values; then the record counts as failed.
inline constexpr Integer MaxTentativasChave = 100;

// Writes ACDS (from its first record, or record ARegistroInicial when above 1, to its end) into
// ATabela and answers the rows affected by every insert and update.
// Fields take part when their Tag is 0. AChaves names the key fields separated by ", " (whole
// names, any letter case); an empty list means every record goes to the insert path. Before
// anything is prepared: a table that is not a name of the connection's kind (owner or schema
// first allowed, nUtilDB::NomeObjetoSQL) raises "Nome de tabela inválido: " + the name, a field
// taking part that is not one "Nome de coluna inválido: " + the name, and a key that is not a
// field taking part "Campo chave não encontrado: " + the name. With
// ATestarExistencia a "select 1 testevazio" on the keys decides between insert (AInserir) and
// update (AAtualizar, only when a field is not a key). ARemover deletes from ACDS every record
// written or left alone and logs failing records instead of raising. ATransacao wraps the run in
// the connection module's nested transaction (id 1), or, with another statement connection
// AConexao, in a transaction of that connection when none runs there; any error leaving the run
// rolls it back. Failures go to ACDSErros (created from ACDS's definitions on first use, with a
// line in the thread log named after ATabela), else to AErros (inserts only; key violations are
// skipped, or retried with a new value from AValorAutomatico), else raise.
// AProg: "Configurar...", then "Importando..." over the records, the rate at most once a second.
Integer GravarCDS(const QString& ATabela, TnClientDataSet* ACDS, bool AAtualizar, const QString& AChaves,
                  bool AInserir, bool ARemover, bool ATransacao, bool ATestarExistencia,
                  InFraProgresso* AProg = nullptr, TStrings* AErros = nullptr, TnSQLConnection* AConexao = nullptr,
                  TClientDataSet* ACDSErros = nullptr, Integer ARegistroInicial = 0,
                  const TnFiltroCampoGravar& AFiltroCampo = {},
                  const TnValorCampoAutomatico& AValorAutomatico = {});

// The statement texts GravarCDS builds from the field names, in their order.
QString TextoInsertGravar(const QString& ATabela, const QStringList& ACampos);
// Empty without update fields or key fields.
QString TextoUpdateGravar(const QString& ATabela, const QStringList& ACampos, const QStringList& AChaves);
QString TextoTesteGravar(const QString& ATabela, const QStringList& AChaves);

}  // namespace nUtilDB
