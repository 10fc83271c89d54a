#include "core/nUtil/Inicializacao.h"

#include <QtGlobal>
#include <exception>
#include <mutex>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/RegistroProgramas.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMemoria.h"
#include "platform/os/Process.h"
#include "platform/rtl/StrUtils.h"

namespace nUtil {

namespace {

std::mutex ContagemLock;
int Contagem = 0;

// "nome" names a folder under "temp/": a path or "." / ".." would leave it.
void ValidarNomeServidor(const QString& Nome) {
    if (Nome.contains(u'/') || Nome.contains(u'\\') || Nome == u"." || Nome == u"..") {
        throw EnInicializacaoUtil(
            QStringLiteral(
                "O argumento \"nome\" (\"%1\") não pode conter pastas: ele dá nome à pasta temporária "
                "do servidor.")
                .arg(Nome));
    }
}

void PosicionarDirTemp() {
    TnConfig& Config = nUtilConfig::nConfig();
    if (Config.EhTSPlus())
        DefinirDirTemp(rtl::IncludeTrailingPathDelimiter(Config.DirUsu()) + QStringLiteral("Temp/"));
    if (EhProgramaServidor()) {
        const QString Nome = GetCmdLineArg(QStringLiteral("nome"), QStringLiteral("-/\\"), u':');
        ValidarNomeServidor(Nome);
        // Without a name the folder is "temp/" itself (not "temp//").
        const QString Pasta =
            rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("temp/");
        DefinirDirTemp(Nome.isEmpty() ? Pasta : Pasta + Nome + QStringLiteral("/"));
    }
}

// Frees what the start-up created (after the report of objects never destroyed, when asked),
// every step even when one raises; the first failure is raised again at the end.
void Liberar(bool AGravarRelatorio) {
    std::exception_ptr Falha;
    const auto Passo = [&Falha](auto&& Acao) {
        try {
            Acao();
        } catch (...) {
            if (!Falha)
                Falha = std::current_exception();
        }
    };
    if (AGravarRelatorio)
        Passo([] { GravarObjetosNaoDestruidos(); });
    Passo([] { FinalizarVerificacaoMemoria(); });
    Passo([] { LiberarRegistroProgramas(); });
    Passo([] { LimparClientDataSetsTeste(); });
    Passo([] { nUtilLogar::LiberarLogs(); });
    Passo([] { LimparProdutoEscolhido(); });
    Passo([] { LimparUltimaMensagem(); });
    Passo([] { GanchoPegarMemoriaAlocada.Limpar(); });
    if (Falha)
        std::rethrow_exception(Falha);
}

void Inicializar() {
    PosicionarDirTemp();
    try {
        // The test-mode list exists from the start (core/nUtil/Utilitarios.h).
        nUtilLogar::CriarLogs();
        IniciarVerificacaoMemoria();
        CriarRegistroProgramas();
        // The memory unit's counter, for the status bars and progress frames.
        GanchoPegarMemoriaAlocada.Definir(&nUtilMemoria::PegarMemoriaAlocada);
    } catch (...) {
        try {
            Liberar(false);
        } catch (...) {
            // The start-up failure is the one to report.
        }
        throw;
    }
}

}  // namespace

void InicializarUnidade() {
    std::lock_guard Guard(ContagemLock);
    if (Contagem == 0)
        Inicializar();
    ++Contagem;
}

void FinalizarUnidade() {
    std::lock_guard Guard(ContagemLock);
    if (Contagem == 0)
        return;
    if (--Contagem == 0)
        Liberar(true);
}

TnUnidadeUtil::~TnUnidadeUtil() {
    try {
        FinalizarUnidade();
    } catch (const std::exception& E) {
        qCritical("FinalizarUnidade: %s", E.what());
    }
}

int ContagemInicializacao() {
    std::lock_guard Guard(ContagemLock);
    return Contagem;
}

}  // namespace nUtil
