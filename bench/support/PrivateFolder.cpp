// Built into every benchmark program: the run gets a private folder, and TMPDIR, XDG_RUNTIME_DIR,
// TARNEX_HOME (the program folder), the settings and the registry stand-in point into it, so
// page stores, exported files and settings written by a run are removed with the folder when the
// program ends. A run cut short (a signal) cannot clean up: the next run removes the folders of
// runs whose process is gone.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const std::string Prefix = "tarnex-bench-";

// Folders "tarnex-bench-<pid>-XXXXXX" in Base whose process no longer runs.
void RemoveAbandoned(const fs::path& Base) {
    std::error_code Ec;
    for (fs::directory_iterator It(Base, Ec), End; !Ec && It != End; It.increment(Ec)) {
        const std::string Name = It->path().filename().string();
        if (Name.rfind(Prefix, 0) != 0 || !It->is_directory(Ec)) {
            continue;
        }
        char* Rest = nullptr;
        const long Pid = std::strtol(Name.c_str() + Prefix.size(), &Rest, 10);
        if (Pid <= 0 || Rest == nullptr || *Rest != '-') {
            continue;
        }
        if (::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH) {
            std::error_code Ignored;
            fs::remove_all(It->path(), Ignored);
        }
    }
}

class TPrivateFolder {
public:
    TPrivateFolder() {
        const char* Tmp = std::getenv("TMPDIR");
        const fs::path Base = Tmp != nullptr && *Tmp != 0 ? Tmp : "/tmp";
        RemoveAbandoned(Base);
        std::string Template = (Base / (Prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(Template.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        FRoot = Template;
        std::error_code Ec;
        for (const char* Part : {"home", "tmp", "runtime"}) {
            fs::create_directory(FRoot / Part, Ec);
        }
        fs::permissions(FRoot / "runtime", fs::perms::owner_all, Ec);
        ::setenv("TARNEX_HOME", (FRoot / "home").c_str(), 1);
        ::setenv("TMPDIR", (FRoot / "tmp").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (FRoot / "runtime").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
        ::setenv("TARNEX_REGISTRY_DIR", (FRoot / "registry").c_str(), 1);
    }
    ~TPrivateFolder() {
        std::error_code Ec;
        fs::remove_all(FRoot, Ec);
    }
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

private:
    fs::path FRoot;
};

// Made before, and removed after, every other static object of the program.
TPrivateFolder Folder __attribute__((init_priority(101)));

}  // namespace
