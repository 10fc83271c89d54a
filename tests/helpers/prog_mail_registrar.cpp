// Stands in for the desktop's mail handler: after TARNEX_MAIL_ESPERA milliseconds (none when
// unset) writes its arguments to the file named by TARNEX_MAIL_REGISTRO, one per line with CR and
// LF inside an argument written as "\r" and "\n", closed by a line "--fim--" (written aside and
// renamed, so the file appears whole), then exits with TARNEX_MAIL_SAIDA (0 when unset).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (const char* const Espera = std::getenv("TARNEX_MAIL_ESPERA"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(Espera)));
    const char* const Arquivo = std::getenv("TARNEX_MAIL_REGISTRO");
    if (Arquivo != nullptr && *Arquivo != '\0') {
        const std::string Provisorio = std::string(Arquivo) + ".tmp";
        if (std::FILE* const F = std::fopen(Provisorio.c_str(), "wb")) {
            for (int i = 1; i < argc; ++i) {
                std::string Linha;
                for (const char* P = argv[i]; *P != '\0'; ++P) {
                    if (*P == '\n')
                        Linha += "\\n";
                    else if (*P == '\r')
                        Linha += "\\r";
                    else
                        Linha += *P;
                }
                std::fprintf(F, "%s\n", Linha.c_str());
            }
            std::fprintf(F, "--fim--\n");
            std::fclose(F);
            std::rename(Provisorio.c_str(), Arquivo);
        }
    }
    const char* const Saida = std::getenv("TARNEX_MAIL_SAIDA");
    return Saida != nullptr ? std::atoi(Saida) : 0;
}
