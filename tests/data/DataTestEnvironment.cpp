// The data suite runs with the data library started, as programs start it, and finds the server
// manager plug-ins in their build folder. With TARNEX_TEST_LOGS=1 every test runs with the log
// markers present (the one-shot "Logar", "LogarTempo", "LogarSumario" and the plain logging
// switches), as a support technician leaves them in the program folder.
#include <gtest/gtest.h>

#include <QFile>

#include "TarnexPaths.h"
#include "core/nUtilConfig.h"
#include "core/nUtilDll.h"
#include "data/nDataInicializacao.h"

namespace {

const char* const MarcadoresLog[] = {"Logar", "LogarTempo", "LogarSumario", "logar.logar.txt", "logar.nao.pausar",
                                     "Log.Jobs", "loghttp"};

class TMarcadoresLog : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        for (const char* Nome : MarcadoresLog) {
            QFile F(nUtilConfig::nConfig().DirUsu() + QString::fromLatin1(Nome));
            if (!F.open(QIODevice::WriteOnly)) {
                ADD_FAILURE() << "marker not created: " << F.fileName().toStdString();
            }
        }
        nUtilConfig::nConfig().LimparCache();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const char* Nome : MarcadoresLog) {
            QFile::remove(nUtilConfig::nConfig().DirUsu() + QString::fromLatin1(Nome));
        }
        nUtilConfig::nConfig().LimparCache();
    }
};

class TDataEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        nData::Inicializar();
        nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_GERENTES_DIR)});
        const QByteArray Logs = qgetenv("TARNEX_TEST_LOGS");
        if (!Logs.isEmpty() && Logs != "0") {
            ::testing::UnitTest::GetInstance()->listeners().Append(new TMarcadoresLog);
        }
    }
};

[[maybe_unused]] ::testing::Environment* const Ambiente =
    ::testing::AddGlobalTestEnvironment(new TDataEnvironment);
}  // namespace
