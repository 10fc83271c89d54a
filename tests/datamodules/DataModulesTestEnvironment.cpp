// The suite runs with the data library started, as programs start it.
#include <gtest/gtest.h>

#include "data/nDataInicializacao.h"

namespace {
class TDataModulesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { nData::Inicializar(); }
};

[[maybe_unused]] ::testing::Environment* const Ambiente =
    ::testing::AddGlobalTestEnvironment(new TDataModulesEnvironment);
}  // namespace
