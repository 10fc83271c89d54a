// A library in a manager's place that exports none of the manager's calls.
extern "C" __attribute__((visibility("default"))) int GerenteVazioNada() {
    return 0;
}
