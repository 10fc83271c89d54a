/*
 * Gives the SQL text for a script name, or returns the argument itself when it already is SQL.
 * Names are looked up in one process-wide cache that the first lookup fills from the archive. A
 * shared lock covers lookups and an exclusive one covers filling and clearing, so the flag and the
 * map are never touched without the lock.
 */
#include "data/util/nUtilDB/ScriptsSQL.h"

#include <QHash>
#include <mutex>
#include <shared_mutex>

#include "platform/classes/Stream.h"
#include "platform/classes/Zip.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"

namespace nUtilDB {
namespace {

struct TCacheScripts {
    std::shared_mutex Trava;
    // The archive was read (or reading it failed): it is not read again.
    bool Lido = false;
    QHash<QString, QString> Scripts;
};

TCacheScripts& Cache() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static TCacheScripts C;
    return C;
}

QString MaiusculasAscii(const QString& Texto) {
    QString R = Texto;
    for (QChar& C : R) {
        // Accented letters are left alone: "ação" becomes "AçãO", so they must match the entry's
        // name exactly.
        if (C >= u'a' && C <= u'z') {
            C = QChar(C.unicode() - (u'a' - u'A'));
        }
    }
    return R;
}

// Fills C.Scripts from the archive; what was read before a failure stays.
void LerArquivo(TCacheScripts& C) {
    TFileStream Arquivo(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("sql.zip"),
                        fmOpenRead | fmShareDenyNone);
    TZipReader Zip(Arquivo, TZipLimits{TamanhoMaximoScriptSQL, TamanhoMaximoArquivoSQL});
    for (int I = 0; I < Zip.Entries().size(); ++I) {
        const TZipEntry& Entrada = Zip.Entries()[I];
        if (Entrada.Directory) {
            continue;
        }
        const QString Chave = MaiusculasAscii(Entrada.Name);
        // Checked explicitly because a plain insert would silently replace the earlier script.
        if (C.Scripts.contains(Chave)) {
            throw EListError(QStringLiteral("Entrada duplicada no arquivo sql.zip: ") + Entrada.Name);
        }
        C.Scripts.insert(Chave, rtl::codepage::Decode(Zip.Extract(I)));
    }
}

// The script Nome, under a lock held by the caller.
QString Buscar(const TCacheScripts& C, const QString& Nome) {
    const auto Achado = C.Scripts.constFind(MaiusculasAscii(Nome + QStringLiteral(".SQL")));
    if (Achado == C.Scripts.cend()) {
        throw Exception(QStringLiteral("Arquivo não encontrado no arquivo sql.zip : ") + Nome + QStringLiteral(".sql"));
    }
    // Returned by value, so the text stays valid after the caller releases the lock.
    return *Achado;
}

}  // namespace

bool EhTextoSQL(const QString& Texto) {
    for (const QChar C : Texto) {
        if (C == u' ' || C == u'\r' || C == u'\n' || C == u'\t') {
            return true;
        }
    }
    return false;
}

QString CarregarSQL(const QString& NomeOuTexto) {
    if (EhTextoSQL(NomeOuTexto)) {
        return NomeOuTexto;
    }
    TCacheScripts& C = Cache();
    {
        std::shared_lock Leitura(C.Trava);
        if (C.Lido) {
            return Buscar(C, NomeOuTexto);
        }
    }
    {
        std::unique_lock Escrita(C.Trava);
        // Tested again because another thread may have filled the cache between the release of the
        // shared lock and the grant of this one.
        if (!C.Lido) {
            // Set before reading, so that an exception from LerArquivo still leaves the archive
            // marked as read.
            C.Lido = true;
            LerArquivo(C);
        }
    }
    std::shared_lock Leitura(C.Trava);
    return Buscar(C, NomeOuTexto);
}

void ReiniciarScriptsSQL() {
    TCacheScripts& C = Cache();
    std::unique_lock Escrita(C.Trava);
    C.Lido = false;
    C.Scripts.clear();
}

}  // namespace nUtilDB
