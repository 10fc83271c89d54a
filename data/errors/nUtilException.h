#pragma once
// Database errors as one of five kinds, and the report of the exception being handled.
//
// The kind follows the current database kind (nDMConexao_U::TipoCon): a Firebird primary-key
// violation is neKeyViolation only when the constraint's quoted name begins with PK, any other
// unique constraint or index is neIndexUnico; ODBC messages are all neDesconhecido.
//
//   try { Query.ExecSQL(); } catch (const EDatabaseError& E) {
//       if (nUtilException::PegarTipoErroExcecao(E) != neIndexUnico) throw;
//   }
//
// The classifiers take any text and never raise; they keep no state and run on any thread.
#include <QString>
#include <exception>

#include "core/nTipos.h"

namespace nUtilException {

// The classifier of the current database kind (OpenOdbc: neDesconhecido).
TnDBErros PegarTipoErro(const QString& AMensagem);
// Firebird: by the CRC-32 of the message's first 36 characters (the "[FireDAC][Phys][FB]" prefix
// removed); an update conflict is neRegistroNaoEncontrado.
TnDBErros PegarTipoErroFirebird(const QString& AMensagem);
// Oracle: by the CRC-32 of the first 11 characters ("ORA-00001:", "ORA-02291:").
TnDBErros PegarTipoErroOracle(const QString& AMensagem);
// SQL Server: by the constraint words of the message, else its error number.
TnDBErros PegarTipoErroMSSQL(const QString& AMensagem);
// PostgreSQL: "violates foreign key", "unique constraint" (a name beginning with pk: the key);
// a lock timeout or refused lock (55P03), a concurrent update (40001) and the provider's "Record
// not found or changed by another user": neRegistroNaoEncontrado.
TnDBErros PegarTipoErroPostgreSQL(const QString& AMensagem);
// The driver's error kind of a database exception first (duplicate, foreign key, lock
// conflict), then the error code of an update or reconcile error (the provider's "Record not
// found or changed by another user" on every database kind, ODBC too), then PegarTipoErro of
// the message.
TnDBErros PegarTipoErroExcecao(const std::exception& E);

// A Firebird message without the lock-conflict line a NO WAIT transaction puts in front.
QString SemConflitoBloqueio(const QString& AMensagem);

// ---- Diagnostics --------------------------------------------------------------------------------
// The stack block: "----- StackList ------", then, when the exception being handled on this
// thread carries the stack of its creation, its lines and the same line again.
void PegarStackList(QString& S);
// The report of the exception being handled on this thread (empty outside a handler): its
// address, class, message and module, then the stack block. Never raises: a failure ends the
// report with "--Erro: " and its message.
QString DescreverUltimaExcecao();
// The address relative to the start of its module, and the module's file name (unknown: the
// program, the address less 4096).
quintptr PegarModuloEndereco(const void* AEndereco, QString& AModulo);

// Points core's hooks GanchoDescreverUltimaExcecao and GanchoPegarStackList at the routines
// above (the data library's start-up), and empties them again.
void InstalarGanchos();
void RemoverGanchos();

}  // namespace nUtilException
