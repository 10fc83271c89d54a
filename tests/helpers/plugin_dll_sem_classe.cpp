// A plug-in library without "GetClass".
extern "C" __attribute__((visibility("default"))) int DllSemClasseVersao() {
    return 3;
}
