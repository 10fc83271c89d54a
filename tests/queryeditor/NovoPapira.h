#pragma once
// The new portal flow's marker beside the program, set (or removed) for one scope; the marker is
// gone and the cached configuration dropped at its end.
#include <QFile>
#include <QString>

#include "core/nUtilConfig.h"
#include "platform/os/Process.h"

namespace testutil {

class TNovoPapira {
public:
    explicit TNovoPapira(bool Ligado) {
        QFile F(Marcador());
        if (Ligado) {
            F.open(QIODevice::WriteOnly);
        } else {
            F.remove();
        }
        nUtilConfig::nConfig().LimparCache();
    }
    ~TNovoPapira() {
        QFile::remove(Marcador());
        nUtilConfig::nConfig().LimparCache();
    }
    TNovoPapira(const TNovoPapira&) = delete;
    TNovoPapira& operator=(const TNovoPapira&) = delete;

private:
    static QString Marcador() {
        return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + "novo.papira";
    }
};

}  // namespace testutil
