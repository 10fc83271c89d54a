/*
 * Shares one list by pointer; callers must not free it.
 */
#include "core/nUtil/ValoresExternos.h"

#include "platform/classes/StringList.h"

namespace nUtil {

TStringList* ValoresExternos() {
    static TStringList Lista;
    return &Lista;
}

}  // namespace nUtil
