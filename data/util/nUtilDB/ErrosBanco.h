#pragma once
// Database errors as Portuguese user messages. The kind comes from the message
// (nUtilException::PegarTipoErro, current database kind); the text names the constraint, index
// or table the server's message names, and the server's message follows after a blank line:
//
//   TnDBErros Tipo; QString Nome;
//   const QString Texto = nUtilDB::TraduzirErroBanco(E.Message(), Tipo, Nome);
//   // "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: T\r\n\r\n..."
//
// A Firebird key constraint the server named (INTEG_n) reads as the table's primary key when the
// connection module's catalog declares it one (a primary key declared without a name; read on the
// module's thread only, else, or for a unique constraint, the unique-index text). Unknown errors give "\r\n\r\n" + the message; PostgreSQL's
// have no text of their own but for a lock timeout or concurrent update, which reads as
// Firebird's update conflict.
#include <QString>

#include "core/nTipos.h"

namespace nUtilDB {

// The user text of AMensagem; ATipo receives its kind, ANome the object it names (empty when none).
QString TraduzirErroBanco(const QString& AMensagem, TnDBErros& ATipo, QString& ANome);
// TraduzirErroBanco without kind and name; ATipo is not read (the kind comes from the message).
QString MensagemErroBanco(const QString& AMensagem, TnDBErros ATipo);

}  // namespace nUtilDB
