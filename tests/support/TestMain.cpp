// Shared main of every test executable. Each run gets a fresh TARNEX_HOME (the program
// folder), TMPDIR, XDG_RUNTIME_DIR, XDG_CONFIG_HOME and TARNEX_REGISTRY_DIR inside one private
// temporary folder, removed at exit, so nothing is written into the source or build tree or the
// user's settings, and nothing leaks between runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#if defined(TARNEX_TEST_APP_CORE)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#elif defined(TARNEX_TEST_APP_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif defined(TARNEX_TEST_APP_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#endif

namespace {
// A test that ends the program (std::exit, as rtl::Halt does) before the run is over would
// otherwise leave exit code 0 and count as passed: such an early end exits with code 3.
pid_t MainPid = 0;
bool RunOver = false;
void EndedEarly() {
    if (!RunOver && ::getpid() == MainPid) {
        std::fprintf(stderr, "the test program ended before its tests finished (exit called)\n");
        std::fflush(stderr);
        ::_exit(3);
    }
}

std::filesystem::path MakePrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/tarnex-test-XXXXXX";
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return templ;
}
}

int main(int argc, char** argv) {
    const std::filesystem::path root = MakePrivateFolder();
    const std::filesystem::path home = root / "home";
    const std::filesystem::path tmp = root / "tmp";
    const std::filesystem::path runtime = root / "runtime";
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(tmp);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("TARNEX_HOME", home.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Settings and the registry stand-in stay inside the private folder too.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("TARNEX_REGISTRY_DIR", (root / "registry").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(internal_run_death_test).empty()) {
        RunOver = true;  // a death test's own process: its exit is the test
    }
    MainPid = ::getpid();
    std::atexit(EndedEarly);
    int rc;
    {
#if defined(TARNEX_TEST_APP_CORE) || defined(TARNEX_TEST_APP_GUI) || defined(TARNEX_TEST_APP_WIDGETS)
        TestApplication app(argc, argv);
#endif
        rc = RUN_ALL_TESTS();
    }
    RunOver = true;
    if (!std::getenv("TARNEX_KEEP_TEST_HOME")) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    } else {
        std::fprintf(stderr, "test folder kept: %s\n", root.c_str());
    }
    return rc;
}
