// The data suite runs with the data library started, as programs start it, and finds the server
// manager plug-ins in their build folder.
#include <gtest/gtest.h>

#include "core/nUtilDll.h"
#include "data/nDataInicializacao.h"

namespace {
class TDataEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        nData::Inicializar();
        nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_GERENTES_DIR)});
    }
};

[[maybe_unused]] ::testing::Environment* const Ambiente =
    ::testing::AddGlobalTestEnvironment(new TDataEnvironment);
}  // namespace
