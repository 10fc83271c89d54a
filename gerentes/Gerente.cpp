/*
 * Reads a query into tab-joined text lines, runs an external tool to its end, and splits a
 * connection key into server and database; the three functions share no state.
 */
#include "gerentes/Gerente.h"

#include <QProcess>
#include <memory>
#include <stdexcept>

#include "data/connection/nDMConexao_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace gerente {

QStringList Linhas(TnDMConexao* DM, const QString& SQL) {
    const std::unique_ptr<TDataSet> DS(DM->AbrirCommand(SQL));
    QStringList Resultado;
    while (!DS->Eof()) {
        QStringList Colunas;
        for (Integer I = 0; I < DS->Fields()->Count(); ++I) {
            Colunas << DS->Fields()->Fields(I)->AsString().trimmed();
        }
        // An empty column still gets its tab, so callers can split the line and pick columns by
        // position.
        Resultado << Colunas.join(u'\t');
        DS->Next();
    }
    return Resultado;
}

void Executar(const QString& Programa, const QStringList& Argumentos, const QProcessEnvironment& Ambiente) {
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(Ambiente);
    P.setProcessEnvironment(Env);
    // Error text joins normal output in Saida, which becomes the exception message after a crash
    // or non-zero exit.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Programa, Argumentos);
    if (!P.waitForStarted(30000)) {
        throw std::runtime_error((Programa + QStringLiteral(": não foi possível executar.")).toStdString());
    }
    // A tool that prompts gets end of input instead of waiting for a reply, which matters because
    // the next wait has no time limit.
    P.closeWriteChannel();
    P.waitForFinished(-1);
    const QString Saida = QString::fromLocal8Bit(P.readAll()).trimmed();
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        throw std::runtime_error((Saida.isEmpty() ? Programa + QStringLiteral(": falhou.") : Saida).toStdString());
    }
}

void SepararChave(const QString& Chave, QString& Servidor, QString& Banco) {
    // "host/port:path"; a local path holds no ":" before its first "/".
    const qsizetype DoisPontos = Chave.indexOf(u':');
    // "srv/3050:/d/a.fdb" gives "srv/3050" and "/d/a.fdb"; "/d/a:b" starts with a slash, so it
    // stays whole in Banco.
    if (DoisPontos > 0 && !Chave.left(DoisPontos).startsWith(u'/')) {
        Servidor = Chave.left(DoisPontos);
        Banco = Chave.mid(DoisPontos + 1);
    } else {
        Servidor.clear();
        Banco = Chave;
    }
}

}  // namespace gerente
