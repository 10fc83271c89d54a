// A plug-in library needing a routine no program provides: it must fail to load.
extern "C" int DllRotinaQueNenhumProgramaTem();

extern "C" __attribute__((visibility("default"))) int GetClass() {
    return DllRotinaQueNenhumProgramaTem();
}
