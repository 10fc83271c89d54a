// tarnex-assinador: lists the keys of the user's key store and signs PDF files with them.
//   tarnex-assinador -kst WINDOWS-MY -lk
//   tarnex-assinador <pdf> -kst WINDOWS-MY -ka <alias> [--append] [--disable-modify-content]
//                    --out-directory <folder>
// Results and errors go to standard output; exit code 0 on success, 1 on failure, 2 on a bad
// command line.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>

#include "apps/assinador/AssinadorPdf.h"

namespace {

constexpr int ExitFalha = 1;
constexpr int ExitUso = 2;

// Writes the line as UTF-8 bytes rather than in the console's encoding. The flush after each line
// lets a program reading the output through a pipe see it at once instead of when the buffer
// fills.
void Escrever(const QString& Linha) {
    const QByteArray Utf8 = Linha.toUtf8() + '\n';
    std::fwrite(Utf8.constData(), 1, static_cast<std::size_t>(Utf8.size()), stdout);
    std::fflush(stdout);
}

int Uso() {
    Escrever(
        QStringLiteral("usage: tarnex-assinador -kst WINDOWS-MY -lk\n"
                       "       tarnex-assinador <file.pdf> -kst WINDOWS-MY -ka <alias> [--append]\n"
                       "                        [--disable-modify-content] --out-directory <folder>"));
    return ExitUso;
}

// Appends the arguments as one compact JSON array line to $TARNEX_ASSINADOR_REGISTRO.
void Registrar(const QStringList& Argumentos) {
    // An unset and an empty variable both turn the record off. A file that cannot be opened is
    // passed over silently, so recording never changes the result or the exit code.
    const QString Caminho = qEnvironmentVariable("TARNEX_ASSINADOR_REGISTRO");
    if (Caminho.isEmpty()) {
        return;
    }
    QFile Registro(Caminho);
    if (Registro.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Registro.write(QJsonDocument(QJsonArray::fromStringList(Argumentos)).toJson(QJsonDocument::Compact) +
                       '\n');
    }
}

// An empty optional means the option was not given, which differs from an empty text given as its
// value. Analisar relies on this to detect repeated and missing options.
struct TLinhaComando {
    std::optional<QString> Pdf;
    std::optional<QString> TipoRepositorio;
    std::optional<QString> Alias;
    std::optional<QString> PastaSaida;
    bool Listar = false;
    bool Anexar = false;
    bool SemAlterarConteudo = false;
};

// False on an unknown, repeated or incomplete option.
bool Analisar(const QStringList& Argumentos, TLinhaComando& Linha) {
    for (qsizetype I = 0; I < Argumentos.size(); ++I) {
        const QString& A = Argumentos[I];
        // A recognised option points exactly one of these at its target field: Valor if it takes a
        // value, Marca if it is a switch. The shared code after the chain then checks for
        // repetition and stores the result.
        std::optional<QString>* Valor = nullptr;
        bool* Marca = nullptr;
        if (A == QLatin1String("-kst") || A == QLatin1String("--keystore-type")) {
            Valor = &Linha.TipoRepositorio;
        } else if (A == QLatin1String("-ka") || A == QLatin1String("--key-alias")) {
            Valor = &Linha.Alias;
        } else if (A == QLatin1String("-d") || A == QLatin1String("--out-directory")) {
            Valor = &Linha.PastaSaida;
        } else if (A == QLatin1String("-lk") || A == QLatin1String("--list-keys")) {
            Marca = &Linha.Listar;
        } else if (A == QLatin1String("-a") || A == QLatin1String("--append")) {
            Marca = &Linha.Anexar;
        } else if (A == QLatin1String("--disable-modify-content")) {
            Marca = &Linha.SemAlterarConteudo;
        } else if (A.startsWith(QLatin1Char('-')) && A.size() > 1) {
            // A lone "-" does not reach this branch, because its size is 1; it is taken as the PDF
            // path.
            return false;
        } else {
            Valor = &Linha.Pdf;
            if (Valor->has_value()) {
                return false;
            }
            *Valor = A;
            continue;
        }
        if (Marca != nullptr) {
            if (*Marca) {
                return false;
            }
            *Marca = true;
        } else {
            if (Valor->has_value() || I + 1 >= Argumentos.size()) {
                return false;
            }
            *Valor = Argumentos[++I];
        }
    }
    // An empty optional is unequal to any text, so this also refuses a command line without -kst.
    if (Linha.TipoRepositorio != QStringLiteral("WINDOWS-MY")) {
        return false;
    }
    if (Linha.Listar) {
        return !Linha.Pdf && !Linha.Alias && !Linha.PastaSaida && !Linha.Anexar && !Linha.SemAlterarConteudo;
    }
    return Linha.Pdf && Linha.Alias && Linha.PastaSaida;
}

int Executar(const QStringList& Argumentos) {
    TLinhaComando Linha;
    if (!Analisar(Argumentos, Linha)) {
        return Uso();
    }
    const QString Pasta = assinador::PastaCertificados();
    const QByteArray Senha = assinador::SenhaCertificados();
    if (Linha.Listar) {
        for (const QString& Alias : assinador::ListarAliases(Pasta, Senha)) {
            Escrever(Alias);
        }
        return 0;
    }
    // Each handler prints one line and falls through to the failure return. Handlers are tried in
    // order, and std::bad_alloc derives from std::exception, so it must stand before that one to
    // keep its own message.
    try {
        const auto Chave = assinador::TChave::Carregar(Pasta, Senha, *Linha.Alias);
        if (!Chave) {
            Escrever(QStringLiteral("No private key was found."));
            return ExitFalha;
        }
        assinador::TOpcoesAssinatura Opcoes;
        // --append switches certification off; a run without it asks for a certifying signature.
        Opcoes.Certificar = !Linha.Anexar;
        const QString Destino = assinador::AssinarArquivo(*Linha.Pdf, *Linha.PastaSaida, *Chave, Opcoes);
        Escrever(QStringLiteral("Finished: signature created in %1").arg(Destino));
        return 0;
    } catch (const assinador::EArquivoIlegivel& E) {
        Escrever(QStringLiteral("File %1 is not readable by the application.").arg(E.Message()));
    } catch (const Exception& E) {
        Escrever(QStringLiteral("java.security.SignatureException: ") + E.Message());
    } catch (const std::bad_alloc&) {
        Escrever(QStringLiteral("java.security.SignatureException: memória insuficiente"));
    } catch (const std::exception& E) {
        Escrever(QStringLiteral("java.security.SignatureException: ") + QString::fromUtf8(E.what()));
    }
    return ExitFalha;
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList Argumentos;
    for (int I = 1; I < argc; ++I) {
        Argumentos << QFile::decodeName(argv[I]);
    }
    // Recorded before any parsing, so a command line that ends in the usage text is recorded too.
    // The program's own name, argv[0], is left out.
    Registrar(Argumentos);
    const QCoreApplication App(argc, argv);
    return Executar(Argumentos);
}
