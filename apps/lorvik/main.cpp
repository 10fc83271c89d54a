/*
 * Hands the command line to LorvikMain and returns its result as exit code.
 */
#include "apps/lorvik/Lorvik.h"

int main(int argc, char** argv) {
    return LorvikMain(argc, argv);
}
