#pragma once
// Runs a check in a child process whose address space is limited, to show that code reserves only
// what it needs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace testutil {

// Runs Body in a child process whose address space may grow by at most Margem bytes; its result
// is the child's exit code: 0 when Body returned true, 1 false, 2 an exception, 3 when the limit
// could not be set, 4 when the limit did not stop a larger allocation (the check proves nothing).
inline int RunWithAddressSpaceMargin(std::size_t Margem, bool (*Body)(const QString&), const QString& Arg) {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        long Pages = 0;
        if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(Statm, "%ld", &Pages) != 1) {
                Pages = 0;
            }
            std::fclose(Statm);
        }
        const rlim_t Limite = rlim_t(Pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + Margem;
        const rlimit L{Limite, Limite};
        if (Pages <= 0 || ::setrlimit(RLIMIT_AS, &L) != 0) {
            ::_exit(3);
        }
        if (void* Grande = std::malloc(Margem * 2)) {
            std::free(Grande);
            ::_exit(4);
        }
        int Codigo = 2;
        try {
            Codigo = Body(Arg) ? 0 : 1;
        } catch (...) {
        }
        ::_exit(Codigo);
    }
    int Status = 0;
    if (Pid < 0 || ::waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status)) {
        return -1;
    }
    return WEXITSTATUS(Status);
}

}  // namespace testutil
