// Writes what its arguments say, in order, for tests of the process runners:
//   --pid            writes its process id and LF
//   --erro / --saida the chunks that follow go to standard error / standard output
//   --pausa MS       waits MS milliseconds before each later chunk
//   --repetir N      writes the next chunk N times
//   --ignorar-term   ignores SIGTERM from here on
//   --esperar S      waits S seconds here
//   --codigo N       exit code (0 unless given)
//   anything else    a chunk, with the escapes \r \n \t \\ and \xHH, written at once
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string Decodificar(const char* Texto) {
    std::string R;
    for (const char* P = Texto; *P; ++P) {
        if (*P != '\\' || P[1] == 0) {
            R += *P;
            continue;
        }
        ++P;
        switch (*P) {
            case 'r':
                R += '\r';
                break;
            case 'n':
                R += '\n';
                break;
            case 't':
                R += '\t';
                break;
            case 'x':
                if (P[1] && P[2]) {
                    const char Hex[3] = {P[1], P[2], 0};
                    R += char(std::strtol(Hex, nullptr, 16));
                    P += 2;
                }
                break;
            default:
                R += *P;
                break;
        }
    }
    return R;
}

void Escrever(int Fd, const std::string& Bytes) {
    size_t Feito = 0;
    while (Feito < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.data() + Feito, Bytes.size() - Feito);
        if (N <= 0)
            std::exit(3);
        Feito += size_t(N);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int Fd = STDOUT_FILENO;
    int Pausa = 0;
    long Repetir = 1;
    int Codigo = 0;
    bool Primeiro = true;
    for (int i = 1; i < argc; ++i) {
        const std::string A = argv[i];
        const bool TemValor = i + 1 < argc;
        if (A == "--pid") {
            Escrever(Fd, std::to_string(::getpid()) + "\n");
        } else if (A == "--erro") {
            Fd = STDERR_FILENO;
        } else if (A == "--saida") {
            Fd = STDOUT_FILENO;
        } else if (A == "--pausa" && TemValor) {
            Pausa = std::atoi(argv[++i]);
        } else if (A == "--repetir" && TemValor) {
            Repetir = std::atol(argv[++i]);
        } else if (A == "--ignorar-term") {
            ::signal(SIGTERM, SIG_IGN);
        } else if (A == "--esperar" && TemValor) {
            std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[++i])));
        } else if (A == "--codigo" && TemValor) {
            Codigo = std::atoi(argv[++i]);
        } else {
            if (!Primeiro && Pausa > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(Pausa));
            Primeiro = false;
            const std::string Peca = Decodificar(argv[i]);
            std::string Tudo;
            for (long n = 0; n < Repetir; ++n)
                Tudo += Peca;
            Repetir = 1;
            Escrever(Fd, Tudo);
        }
    }
    return Codigo;
}
