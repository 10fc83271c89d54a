// The PostgreSQL manager plug-in (libGerentePostgreSQL.so): server version, client backends of
// the database and pg_dump backups (custom format). Local, Opcao1, Opcao2 and the reserved flag
// of Backup are accepted and unused.
#include <QProcessEnvironment>
#include <QString>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "gerentes/Gerente.h"
#include "platform/classes/StringList.h"

extern "C" __attribute__((visibility("default"))) QString Versao(TnDMConexao* DM) {
    const QStringList L = gerente::Linhas(DM, QStringLiteral("select version()"));
    return L.isEmpty() ? QStringLiteral("Erro: sem versão do servidor") : L.first();
}

// One line per client backend of the database: its client host ("local" over a socket); this
// backend first.
extern "C" __attribute__((visibility("default"))) void PegarUsuarios(TnDMConexao* DM, TStringList* Lista) {
    const QStringList L = gerente::Linhas(
        DM, QStringLiteral("select coalesce(client_hostname, host(client_addr), 'local') from pg_stat_activity "
                           "where datname = current_database() and backend_type = 'client backend' "
                           "order by (pid = pg_backend_pid()) desc, pid"));
    for (const QString& Linha : L) {
        Lista->Add(Linha);
    }
}

extern "C" __attribute__((visibility("default"))) void Backup(const QString& Banco, const QString& Usuario,
                                                              const QString& Senha, const QString& Destino, bool,
                                                              nUtil::InProgressoSimples* Progresso, bool, bool,
                                                              const QString&, const QString&, bool) {
    QString Servidor;
    QString Base;
    gerente::SepararChave(Banco, Servidor, Base);
    if (Progresso != nullptr) {
        Progresso->Mostrar(QStringLiteral("Backup ") + Destino);
    }
    QStringList Argumentos{QStringLiteral("-Fc"), QStringLiteral("-f"), Destino, QStringLiteral("-U"), Usuario};
    if (!Servidor.isEmpty()) {
        Argumentos << QStringLiteral("-h") << Servidor.section(u'/', 0, 0);
        if (!Servidor.section(u'/', 1, 1).isEmpty()) {
            Argumentos << QStringLiteral("-p") << Servidor.section(u'/', 1, 1);
        }
    }
    Argumentos << QStringLiteral("-d") << Base;
    QProcessEnvironment Ambiente;
    Ambiente.insert(QStringLiteral("PGPASSWORD"), Senha);
    gerente::Executar(QStringLiteral("pg_dump"), Argumentos, Ambiente);
    if (Progresso != nullptr) {
        Progresso->IncTotal();
    }
}
