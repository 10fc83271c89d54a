// The suite runs with the data and data-modules libraries started, as programs start them.
#include <gtest/gtest.h>

#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"

namespace {
class TSelecaoEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        nData::Inicializar();
        nDataModules::Inicializar();
    }
};

[[maybe_unused]] ::testing::Environment* const Ambiente =
    ::testing::AddGlobalTestEnvironment(new TSelecaoEnvironment);
}  // namespace
