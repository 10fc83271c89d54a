// A stand-in server program for the service-control tests. It writes its arguments, one per
// line, to $TMPDIR/<servicename>.args (servicename from its "/servicename:" argument), then
// behaves after its own file name:
//   ..._sair     exits at once with code 3;
//   ..._mudo     runs until SIGTERM without listening;
//   ..._teimoso  listens on its "/porta:" port and ignores SIGTERM;
//   otherwise    listens on 127.0.0.1 at its "/porta:" port until SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Valor(int argc, char** argv, const char* Opcao) {
    const std::size_t N = std::strlen(Opcao);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], Opcao, N) == 0)
            return argv[i] + N;
    return std::string();
}

void GravarArgumentos(int argc, char** argv) {
    const char* Tmp = std::getenv("TMPDIR");
    const std::string Nome = Valor(argc, argv, "/servicename:");
    if (!Tmp || Nome.empty())
        return;
    const std::string Arquivo = std::string(Tmp) + "/" + Nome + ".args";
    const std::string Parcial = Arquivo + ".parcial";
    FILE* F = std::fopen(Parcial.c_str(), "w");
    if (!F)
        return;
    for (int i = 1; i < argc; ++i)
        std::fprintf(F, "%s\n", argv[i]);
    std::fclose(F);
    std::rename(Parcial.c_str(), Arquivo.c_str());
}

bool Escutar(int Porta) {
    const int S = ::socket(AF_INET, SOCK_STREAM, 0);
    if (S < 0)
        return false;
    const int Um = 1;
    ::setsockopt(S, SOL_SOCKET, SO_REUSEADDR, &Um, sizeof Um);
    sockaddr_in End{};
    End.sin_family = AF_INET;
    End.sin_port = htons(static_cast<uint16_t>(Porta));
    End.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::bind(S, reinterpret_cast<sockaddr*>(&End), sizeof End) == 0 && ::listen(S, 8) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Programa = argv[0];
    const std::string Base = Programa.substr(Programa.find_last_of('/') + 1);
    GravarArgumentos(argc, argv);
    if (Base.find("_sair") != std::string::npos)
        return 3;
    if (Base.find("_teimoso") != std::string::npos)
        ::signal(SIGTERM, SIG_IGN);
    if (Base.find("_mudo") == std::string::npos) {
        const int Porta = std::atoi(Valor(argc, argv, "/porta:").c_str());
        if (Porta <= 0 || !Escutar(Porta))
            return 2;
    }
    for (;;)
        ::pause();
}
