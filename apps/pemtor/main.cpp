/*
 * Hands the command line to PemtorMain and returns its result as exit code.
 */
#include "apps/pemtor/Pemtor.h"

int main(int argc, char** argv) {
    return PemtorMain(argc, argv);
}
