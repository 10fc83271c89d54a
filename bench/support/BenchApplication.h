#pragma once
// The widgets application of a benchmark program: created once, on the offscreen platform.
#include <QApplication>
#include <QByteArray>

namespace tarnexbench {
inline void EnsureApplication() {
    static QApplication* App = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int Argc = 1;
        static char Name[] = "tarnex_bench";
        static char* Argv[] = {Name, nullptr};
        return new QApplication(Argc, Argv);
    }();
    (void)App;
}
}  // namespace tarnexbench
