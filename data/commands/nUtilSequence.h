#pragma once
// Sequences (Firebird generators) of the current database kind (nDMConexao_U::TipoCon): the
// next-value expression, the next value, reserved ranges, creating a missing sequence and setting
// one to a value. A missing sequence is created on first use.
//
//   QString E = nUtilSequence::ExpressaoProximoValor("SEQ_CLIENTE");   // "GEN_ID(SEQ_CLIENTE, 1)"
//   Int64 V = nUtilSequence::PegarProximoValor("SEQ_CLIENTE");         // created when missing
//   QList<Int64> F = nUtilSequence::PegarFaixaValores("SEQ_CLIENTE", 50, Conexao);
//
// Names must be identifiers (letters, digits, "_", "$"); any other raises "Nome de sequência
// inválido: " + the name before SQL is built.
//
// Threads: PegarFaixaValores and PegarProximoValorConexao run on the worker connection and may be
// called from worker threads; the rest belongs to the thread of the connection module.
#include <QList>
#include <QString>

#include "platform/rtl/Types.h"

class TnSQLConnection;

namespace nUtilSequence {

// Letters, digits, "_" and "$", not empty.
bool EhIdentificador(const QString& ANome);
// Raises AMensagem ("Nome de sequência inválido: ", "Nome de tabela inválido: ", ...) + ANome
// when ANome is not an identifier.
void ValidarIdentificador(const QString& ANome, const QString& AMensagem);
inline void ValidarNomeSequencia(const QString& ANome) {
    ValidarIdentificador(ANome, QStringLiteral("Nome de sequência inválido: "));
}

QString ExpressaoProximoValor(const QString& ANome);
// ATabela "~" means a select without a table.
void MontarSelectProximoValor(const QString& ANome, QString& ATabela, QString& AExpressao);
// In a module transaction; a missing sequence is created and read again. Other failures raise
// "Erro ao buscar incremento da sequência " + ANome + "\r\n" + the cause.
Int64 PegarProximoValor(const QString& ANome);
// On AConexao, else on the connection module's connection (in a transaction of its own when none
// runs); then AjustarSequenciaLctoCtb.
void CriarSequence(const QString& ANome, TnSQLConnection* AConexao = nullptr);
// The next generated value becomes AValor + 1 on Firebird and AValor on the other kinds
// (PostgreSQL: at least 1). A missing sequence is created (on AConexao when given) and set;
// other failures raise "Erro ao atualizar sequência " + ANome + "\r\n" + the cause.
void AtualizarSequence(const QString& ANome, Int64 AValor, TnSQLConnection* AConexao = nullptr);
// For "DYN_GENCHAVELCTOCTB_" + company: the generator moved past the company's largest
// LCTOCTB.CHAVELCTOCTB; a non-numeric company raises the conversion error.
void AjustarSequenciaLctoCtb(const QString& ANome);
// The statement that reserves AQuantidade values (column GEN); ODBC raises "Tipo de Conexão não
// Tratado!".
QString MontarSQLFaixa(const QString& ANome, Integer AQuantidade);
// AQuantidade values (at least 1), ascending, in a worker transaction on AConexao. Failures raise
// "Erro ao carregar a sequência " + ANome + "\r\n" + the cause; a missing sequence is not created.
QList<Int64> PegarFaixaValores(const QString& ANome, Integer AQuantidade, TnSQLConnection* AConexao);
// The first value of a range of one; no row raises "Erro ao carregar a sequência " + ANome +
// "\r\nnenhum valor retornado".
Int64 PegarProximoValorConexao(const QString& ANome, TnSQLConnection* AConexao);

}  // namespace nUtilSequence
