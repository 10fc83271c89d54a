/*
 * Combines process-wide flags with command-line arguments to tell what kind of run this is. Apart
 * from the internal-use answer, the predicates cache nothing: they look at the flags and arguments
 * again on each call, so a later DefinirModoExecucao or another reader changes what they return.
 * Arguments come through the installed reader or, without one, through ProcurarChave. The shared
 * state is atomic, except for the folder text, which a mutex guards.
 */
#include "core/nUtilMini/Modos.h"

#include <array>
#include <atomic>
#include <mutex>

#include "core/nUtilConfig.h"
#include "platform/os/Process.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilMini {

namespace {

// One slot for each TModoExecucao value, at value - 1. Accesses may be relaxed because a flag
// publishes no other data between threads.
std::array<std::atomic<bool>, 7> Flags{};

std::mutex DirTempLock;
QString DirTempDefinido;

std::atomic<TGetCmdLineArgProc> GetCmdLineArgProc{nullptr};

// Internal-use answer: -1 until read, then 0 or 1.
std::atomic<int> UsoInterno{-1};

const QString& CaracteresChave() {
    static const QString Caracteres = QStringLiteral("-/\\");
    return Caracteres;
}

QString Argumento(const QString& Nome) {
    return GetCmdLineArg(Nome, CaracteresChave(), u':');
}

bool ArgumentoVerdadeiro(const QString& Nome) {
    return rtl::StrToBoolDef(Argumento(Nome), false);
}

// The platform's switch search: "-" or "/" in front, the name compared ignoring case; the value
// is the next argument when the name stands alone (unless that argument is a switch itself), or
// else what follows the name in the same argument, after a ":" or directly ("-p:v", "-pv").
QString ProcurarChave(const QString& Chave) {
    const auto EhChave = [](const QString& S) { return S.startsWith(u'-') || S.startsWith(u'/'); };
    const Integer Qtde = rtl::ParamCount();
    for (Integer I = 1; I <= Qtde; ++I) {
        const QString Parametro = rtl::ParamStr(I);
        if (!EhChave(Parametro))
            continue;
        const QString Nome = Parametro.mid(1);
        if (rtl::SameText(Nome, Chave)) {
            const QString Proximo = rtl::ParamStr(I + 1);
            // A name that stands last or before another switch has no value, so a bare "-Jobs"
            // reads as empty and counts as false. "-5" looks like a switch here and is not taken
            // as a value either.
            return I < Qtde && !EhChave(Proximo) ? Proximo : QString();
        }
        // For Chave "Jobs", "Jobs:true" has ':' at index 4 and gives mid(5) = "true"; "Jobstrue"
        // has none and gives mid(4), the same text.
        if (Nome.size() > Chave.size() && rtl::SameText(Nome.left(Chave.size()), Chave))
            return Nome.mid(Chave.size() + (Nome[Chave.size()] == u':' ? 1 : 0));
    }
    return QString();
}

}  // namespace

void DefinirModoExecucao(TModoExecucao Modo, bool Valor) {
    // Modo must be one of the enumerators 1 to 7, as the index is not checked.
    Flags[static_cast<std::size_t>(Modo) - 1].store(Valor, std::memory_order_relaxed);
}

bool ModoExecucao(TModoExecucao Modo) {
    return Flags[static_cast<std::size_t>(Modo) - 1].load(std::memory_order_relaxed);
}

bool EhServidorSemTela() {
    return ModoExecucao(TModoExecucao::ServidorSemTela);
}

bool EhServidorComTela() {
    return ModoExecucao(TModoExecucao::ServidorComTela);
}

bool EhCloudSemTela() {
    return ModoExecucao(TModoExecucao::CloudSemTela);
}

bool EhCloudComTela() {
    return ModoExecucao(TModoExecucao::CloudComTela);
}

bool EhExecutorJobs() {
    return ModoExecucao(TModoExecucao::ExecutorJobs);
}

bool EhModoExecucao7() {
    return ModoExecucao(TModoExecucao::ModoExecucao7);
}

bool EhServidor() {
    return EhServidorSemTela() || EhServidorComTela();
}

bool EhCloud() {
    return (EhCloudSemTela() || EhCloudComTela()) && !ArgumentoVerdadeiro(QStringLiteral("Jobs"));
}

bool EhJob() {
    if (ArgumentoVerdadeiro(QStringLiteral("Jobs")))
        return true;
    // The Job flag counts only together with a server flag; the argument above makes a job of any
    // run.
    return EhServidor() && ModoExecucao(TModoExecucao::Job);
}

bool TemPathLog() {
    return !Argumento(QStringLiteral("PathLog")).isEmpty();
}

bool EhExecucaoAutomatica() {
    return EhJob() || TemPathLog();
}

bool EhSemDesktop() {
    return EhJob() || EhCloud() || EhServidor();
}

bool EhSemInterface() {
    return EhServidorSemTela() || EhCloudSemTela();
}

bool PodeGravarIniParams() {
    return rtl::LowerCase(rtl::Trim(Argumento(QStringLiteral("PodeGravarIniParams")))) != u"false";
}

bool EhUsoInterno() {
    // Tested before the cache, so a run without interface neither reads the configuration nor
    // stores an answer.
    if (EhSemInterface())
        return false;
    int Valor = UsoInterno.load(std::memory_order_acquire);
    if (Valor < 0) {
        const int Lido = nUtilConfig::nConfig().EhUsoInterno() ? 1 : 0;
        // The first answer stored wins, so every caller sees the same one.
        UsoInterno.compare_exchange_strong(Valor, Lido, std::memory_order_acq_rel);
        // The exchange updates Valor only when it fails; after a success it still holds -1, so the
        // stored answer is read again.
        Valor = UsoInterno.load(std::memory_order_acquire);
    }
    return Valor == 1;
}

QString PegarDirTemp() {
    {
        std::lock_guard Guard(DirTempLock);
        // The returned text is built while the lock is held, so DefinirDirTemp cannot replace the
        // override halfway.
        if (!DirTempDefinido.isEmpty())
            return rtl::IncludeTrailingPathDelimiter(DirTempDefinido);
    }
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("Temp/");
}

void DefinirDirTemp(const QString& Dir) {
    std::lock_guard Guard(DirTempLock);
    DirTempDefinido = Dir;
}

TGetCmdLineArgProc DefinirGetCmdLineArgProc(TGetCmdLineArgProc Proc) {
    return GetCmdLineArgProc.exchange(Proc);
}

QString GetCmdLineArg(const QString& Switch, const QString& SwitchChars, QChar Separator) {
    QString Result;
    // One load serves both the test and the call, so a reader removed in between cannot leave a
    // null pointer to call. SwitchChars and Separator matter only to the reader; ProcurarChave has
    // its own fixed ones.
    if (const TGetCmdLineArgProc Proc = GetCmdLineArgProc.load())
        Proc(Result, Switch, SwitchChars, Separator);
    else
        Result = ProcurarChave(Switch);
    return Result;
}

void ReiniciarModos() {
    for (auto& Flag : Flags)
        Flag.store(false);
    DefinirDirTemp(QString());
    GetCmdLineArgProc.store(nullptr);
    UsoInterno.store(-1);
}

}  // namespace nUtilMini
