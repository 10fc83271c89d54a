#pragma once
// What the two manager plug-ins share: the first column of every row of a query on the module's
// connection, and a tool run with its password in the environment.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TnDMConexao;

namespace gerente {
// The rows of SQL on DM's connection, each column as text joined with "\t".
QStringList Linhas(TnDMConexao* DM, const QString& SQL);
// Runs Programa with Argumentos and Ambiente added to this process's environment; raises
// std::runtime_error with the tool's output when it cannot start or ends with an error.
void Executar(const QString& Programa, const QStringList& Argumentos, const QProcessEnvironment& Ambiente);
// The server part ("host/port", empty for a local file) and the database of a connection key.
void SepararChave(const QString& Chave, QString& Servidor, QString& Banco);
}  // namespace gerente
