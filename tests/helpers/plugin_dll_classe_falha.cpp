// A plug-in library whose "GetClass" raises.
#include <stdexcept>

#include "platform/classes/Object.h"

extern "C" __attribute__((visibility("default"))) TClass GetClass() {
    throw std::runtime_error("GetClass falhou");
}
