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

// One line per program attached to the database: its client host ("local" over a socket); this
// program first. The backends of one program carry its station mark (dbdriver::PGStationMark,
// "Tarnex " + the process id) and count once per client address; any other backend counts alone.
extern "C" __attribute__((visibility("default"))) void PegarUsuarios(TnDMConexao* DM, TStringList* Lista) {
    const QStringList L = gerente::Linhas(
        DM, QStringLiteral("with E as (select pid, coalesce(client_hostname, host(client_addr), 'local') estacao, "
                           "case when application_name ~ '^Tarnex [0-9]+$' then "
                           "coalesce(host(client_addr), 'local') || '/' || application_name "
                           "else 'pid ' || pid end programa from pg_stat_activity "
                           "where datname = current_database() and backend_type = 'client backend') "
                           "select estacao from E group by programa, estacao "
                           "order by bool_or(pid = pg_backend_pid()) desc, min(pid)"));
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
