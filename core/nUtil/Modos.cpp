/*
 * Forwards three run switches to the configuration object, which is asked again at each call and
 * never cached here.
 */
#include "core/nUtil/Modos.h"

#include "core/nUtilConfig.h"

namespace nUtil {

bool EhProcurarVencimentoAntecipaPosterga() {
    return nUtilConfig::nConfig().EhProcurarVencimentoAntecipaPosterga();
}

bool EhNovoPapira() {
    return nUtilConfig::nConfig().EhNovoPapira();
}

bool LogJobs() {
    return nUtilConfig::nConfig().LogJobs();
}

}  // namespace nUtil
