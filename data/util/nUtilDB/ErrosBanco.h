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
#include <exception>

#include "core/nTipos.h"

namespace nUtilDB {

// The user text of AMensagem; ATipo receives its kind, ANome the object it names (empty when none).
QString TraduzirErroBanco(const QString& AMensagem, TnDBErros& ATipo, QString& ANome);
// The same for a database exception (an update or reconcile error: the statement's exception
// it wraps). On PostgreSQL the server error's SQLSTATE decides, whatever language the server
// speaks: 23505 the primary-key text (a constraint the catalog declares the primary key; without
// the connection module one named pk... or ..._pkey) or the unique-index text, 23503 the
// foreign-key texts, 40001, 40P01 and 55P03 the record changed by another user; tables come from
// the module's catalog. Anything else: TraduzirErroBanco of the message.
QString TraduzirErroBanco(const std::exception& E, TnDBErros& ATipo, QString& ANome);
QString MensagemErroBanco(const std::exception& E);
// TraduzirErroBanco without kind and name; ATipo is not read (the kind comes from the message).
QString MensagemErroBanco(const QString& AMensagem, TnDBErros ATipo);

}  // namespace nUtilDB
