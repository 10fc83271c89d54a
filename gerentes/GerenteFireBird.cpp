// The Firebird manager plug-in (libGerenteFireBird.so): server version, attachments and gbak
// backups. Local, Opcao1, Opcao2 and the reserved flag of Backup are accepted and unused.
#include <QProcessEnvironment>
#include <QString>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "gerentes/Gerente.h"
#include "platform/classes/StringList.h"

// Failure to get a row is reported as text starting with "Erro:", not as an exception; errors
// raised by the query itself pass through to the caller.
extern "C" __attribute__((visibility("default"))) QString Versao(TnDMConexao* DM) {
    const QStringList L = gerente::Linhas(
        DM, QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION'), MON$ODS_MAJOR, MON$ODS_MINOR "
                           "from MON$DATABASE"));
    if (L.isEmpty()) {
        return QStringLiteral("Erro: sem versão do servidor");
    }
    const QStringList C = L.first().split(u'\t');
    const QString Motor = C.value(0);
    // An engine version a.b.c with ODS x and y gives "LI-Va.b.c Firebird a.b ODS x.y"; value()
    // yields an empty string for a missing column, so a short row cannot index out of range.
    return QStringLiteral("LI-V") + Motor + QStringLiteral(" Firebird ") + Motor.split(u'.').mid(0, 2).join(u'.') +
           QStringLiteral(" ODS ") + C.value(1) + u'.' + C.value(2);
}

// One line per user attachment: its client host (the address without its port, "local" for
// an embedded one); the attachments of this process count once.
extern "C" __attribute__((visibility("default"))) void PegarUsuarios(TnDMConexao* DM, TStringList* Lista) {
    // The slash appended before position() guarantees a match: "host/50123" is cut at position 5
    // to "host", and a plain "host" gives the same. PROCESSO joins that address with the process
    // id, and the second column is 1 for rows sharing this connection's PROCESSO.
    const QStringList L = gerente::Linhas(
        DM, QStringLiteral(
                "with E as (select MON$ATTACHMENT_ID ID, MON$SYSTEM_FLAG SISTEMA, "
                "coalesce(MON$REMOTE_HOST, substring(MON$REMOTE_ADDRESS from 1 for "
                "position('/' in MON$REMOTE_ADDRESS || '/') - 1), 'local') ESTACAO, "
                "coalesce(substring(MON$REMOTE_ADDRESS from 1 for position('/' in MON$REMOTE_ADDRESS || '/') - 1), '') "
                "|| '/' || coalesce(MON$REMOTE_PID, 0) PROCESSO "
                "from MON$ATTACHMENTS) "
                "select E.ESTACAO, case when E.PROCESSO = (select P.PROCESSO from E P where P.ID = CURRENT_CONNECTION) "
                "then 1 else 0 end from E where E.SISTEMA = 0 order by E.ID"));
    // Set by the first row flagged 1. Later flagged rows are skipped, so flags 0, 1, 1, 0 add
    // three lines, while other programs keep one line per attachment.
    bool Proprio = false;
    for (const QString& Linha : L) {
        const QStringList C = Linha.split(u'\t');
        if (C.value(1) == u"1") {
            if (Proprio) {
                continue;
            }
            Proprio = true;
        }
        Lista->Add(C.value(0));
    }
}

extern "C" __attribute__((visibility("default"))) void Backup(const QString& Banco, const QString& Usuario,
                                                              const QString& Senha, const QString& Destino, bool,
                                                              nUtil::InProgressoSimples* Progresso, bool, bool,
                                                              const QString&, const QString&, bool) {
    if (Progresso != nullptr) {
        Progresso->Mostrar(QStringLiteral("Backup ") + Destino);
    }
    QProcessEnvironment Ambiente;
    // User and password travel in the environment, which keeps them out of gbak's argument list.
    Ambiente.insert(QStringLiteral("ISC_USER"), Usuario);
    Ambiente.insert(QStringLiteral("ISC_PASSWORD"), Senha);
    // Banco goes in whole, since gbak itself understands the "host/port:path" form; -g skips
    // garbage collection during the backup. Executar throws on failure, so the progress step below
    // is reached only after a successful run.
    gerente::Executar(QStringLiteral("gbak"), {QStringLiteral("-b"), QStringLiteral("-g"), Banco, Destino}, Ambiente);
    if (Progresso != nullptr) {
        Progresso->IncTotal();
    }
}
