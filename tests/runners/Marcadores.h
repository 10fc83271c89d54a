#pragma once
// Marker files of the switch folder for the runners' tests: internal-use mode and the agenda
// integration, each removed again (with the caches of modes and switches) at the end of scope.
#include <QDir>
#include <QFile>
#include <QString>

#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "platform/os/Process.h"
#include "tests/support/TestUtil.h"

namespace runnerstest {

class TMarcador {
public:
    explicit TMarcador(const QString& ANome) : FCaminho(QDir(rtl::ProgramFolder()).filePath(ANome)) {
        testutil::WriteAll(FCaminho, "");
        Reiniciar();
    }
    ~TMarcador() {
        QFile::remove(FCaminho);
        Reiniciar();
    }
    TMarcador(const TMarcador&) = delete;
    TMarcador& operator=(const TMarcador&) = delete;

    static void Reiniciar() {
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
    }

private:
    QString FCaminho;
};

}  // namespace runnerstest
