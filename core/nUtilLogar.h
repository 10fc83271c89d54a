#pragma once
// Named logs: text files in the framework's temporary folder, one per log and run, off unless a
// one-shot marker file named like the log lies in the switch folder when the log is first asked
// whether it is on. The utility unit keeps three of them (general, timing, summary) and offers
// wrappers in nUtil:
//
//   if (nUtil::EhLogar())
//       nUtil::Logar(this, QStringLiteral("Abrindo ") + Nome);
//
// Any thread may log: each log serialises its entries under its own lock, so lines are never
// torn or lost and the counter follows the order of the lines in the file.
//
// The file stays open while the log is on and each entry goes out in one write(2), with no
// buffer in the process, so an entry is in the file even when the process dies right after it.
// Before an entry, when a tenth of a second has passed since the last look, the file name is
// looked up again: a file rotated or replaced under the log is reopened by name, and a name that
// no longer opens (removed, renamed away) fails the entry as a write error. Until that look,
// entries still go to the file the log has open.
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/nTipos.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TnLogar : public TObject {
public:
    // Undecided and off, in the temporary folder (nUtilMini::PegarDirTemp), masking on.
    explicit TnLogar(const QString& ANome);
    TnLogar(const TnLogar&) = delete;
    TnLogar& operator=(const TnLogar&) = delete;
    ~TnLogar() override;

    const char* ClassName() const override { return "TnLogar"; }

    const QString& Nome() const { return FNome; }

    // Whether the log is on. The first read decides it from the one-shot marker file of the log's
    // name (deleted when found; a file is started when on); later reads answer the stored state.
    // False while the unit is not initialised (nUtilLogar::IniciarUnidade).
    bool Eh();
    // Decides the state; True starts a new file.
    void SetEh(bool Value);
    // Whether the state has been decided (by the marker file or by SetEh).
    bool Decidido() const;

    // Writes one entry while the log is on; does not read the marker (ask Eh first).
    void Logar(const TObject* AObject, const QString& ALog);

    // Suspends the log (the entry "Pausar" first) and resumes it (the entry "Retomar" after);
    // neither acts while the switch "logar.nao.pausar" is on. Pausar also does nothing on an
    // undecided or already paused log, Retomar on a log that is not paused.
    void Pausar();
    void Retomar();

    // Folder of the files, with a trailing "/".
    QString Dir() const;
    void SetDir(const QString& Value);
    // Date-time format of the file name, "yy_mm_dd_hh_nn_ss_zzz" at first; a new value starts a
    // new file while the log is on.
    QString MascaraDateTime() const;
    void SetMascaraDateTime(const QString& Value);
    // Mask user and password values in entries (on by default).
    bool OcultarDadosSigilosos() const;
    void SetOcultarDadosSigilosos(bool Value);

    // The current file ("" until one is started) and the entries written to it.
    QString EhLogarFileName() const;
    Integer EhLogarCount() const;
    // The state saved by Pausar; nlNenhum while not paused.
    TnLogico EhLogarBackup() const;

    // How long entries go to the open file before its name is looked up again.
    static constexpr std::chrono::milliseconds IntervaloVerificacao{100};

    // Holds the log's lock, so that the entries written meanwhile by this thread stay together.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Travar() const;

    // ALog with user names and passwords masked. First every value given to a name holding
    // PASSWORD, PWD or SENHA (any case: SENHA_USUARIO, a JSON key "senha"; after "=", ":", "<>",
    // IN, LIKE with blanks or line breaks around, or after the bare word and blanks) becomes
    // "****", a quoted value keeping its quotes, a list item by item; so do the credentials of
    // "Authorization:" (after the scheme word) and the token after "Bearer ". Then the values
    // after the first "USER" and the first "PASSWORD" (exact case) are replaced by "'****'".
    static QString OcultarDados(const QString& ALog);

private:
    // Each of these expects FLock held; a failure leaves its message in Erro, shown by the
    // caller once the lock is released.
    void DefinirEh(bool Value, QString& Erro);
    void IniciarArquivo(QString& Erro);
    void Escrever(const QString& ADescricao, const QString& ATexto, QString& Erro);
    void LogarGravar(const QString& AEntrada, QString& Erro);
    // FEhLogarFileName open for appending, reopened when the name, looked up at most every
    // IntervaloVerificacao, now leads to another file; false with errno set when it does not open.
    bool AbrirParaGravar();
    // Opens FCaminho for appending (AFlags added), never through a symbolic link, and records
    // which file it is.
    bool Abrir(int AFlags);
    void FecharArquivo();
    // "hh:nn:ss " of the clock (rtl::CurrentDateTime), reused while the system clock stays in the
    // second it was read for.
    const QString& Hora();

    const QString FNome;
    mutable std::recursive_mutex FLock;
    QString FDir;
    QString FMascaraDateTime;
    std::atomic<bool> FOcultarDadosSigilosos{true};
    std::atomic<bool> FEhLogar{false};
    std::atomic<bool> FEhLogarPegou{false};
    TnLogico FEhLogarBackup = nlNenhum;
    Integer FEhLogarCount = 0;
    QString FEhLogarFileName;
    TnTempo FTempoPegarLog;
    bool FTempoIniciado = false;
    // FEhLogarFileName in the system's encoding, the open file (-1: none) and the device and
    // inode it had when opened.
    QByteArray FCaminho;
    int FArquivo = -1;
    unsigned long long FArquivoDispositivo = 0;
    unsigned long long FArquivoInode = 0;
    // When the name was last looked up (steady clock).
    std::chrono::steady_clock::time_point FVerificadoEm;
    // Hora's text and the second since the epoch of the clock reading it came from.
    QString FHora;
    qint64 FHoraSegundo = -1;
};

namespace nUtilMini {
// The description of the object that logged: "$" + its address as 16 upper-case hex digits, then
// " " + class name + ":" + component name for a component, " " + class name for any other
// object, " nil" for none. Never raises.
QString DescreverObjeto(const TObject* AObject);
}  // namespace nUtilMini

namespace nUtilLogar {
// The unit flag: until IniciarUnidade every Eh answers False. CriarLogs sets it too.
void IniciarUnidade();
void FinalizarUnidade();
bool UnidadeIniciada();

// Creates the framework's logs "Logar", "LogarTempo" and "LogarSumario", in this order, after
// IniciarUnidade; logs that exist already are kept.
void CriarLogs();
// Frees the three logs and the list read from "HashStack.txt".
void LiberarLogs();
// The framework's logs; null before CriarLogs and after LiberarLogs.
std::shared_ptr<TnLogar> LogGeral();
std::shared_ptr<TnLogar> LogTempo();
std::shared_ptr<TnLogar> LogSumario();

// Whether AHash is a line of "HashStack.txt" in the program folder (ignoring case), the file
// read once (at most 1 MiB) on first use; an absent file lists nothing.
bool HashComPilha(const QString& AHash);

// The program name in the file names: the base name of nUtil::ArquivoPrograma.
QString NomePrograma();

// Frees the logs, forgets the hash list and clears the unit flag (for tests).
void ReiniciarLogar();
}  // namespace nUtilLogar

namespace nUtil {
// Eh of the general, summary and timing log (False when the log does not exist).
bool EhLogar();
bool EhLogarSumario();
bool EhLogarTempo();
// Logar of the general log.
void Logar(const TObject* ASender, const QString& ALog);
// When the timing log is on: ALog, with CR LF and the current call stack when AComPilha.
void LogarTempo(const TObject* ASender, const QString& ALog, bool AComPilha = false);
// One summary entry: APreFixo + ". " + the count ("00000") + " " + ATempo + " " + AHash + " " +
// ALog with CR LF as " -> "; a second entry with the call stack when AHash is listed in
// "HashStack.txt". Nothing while the summary log is off.
void LogarSumario(const TObject* AObject, const QString& AHash, const QString& APreFixo, const QString& ALog,
                  const QString& ATempo, Integer AContadorRegistros);
// Pausar and Retomar of the general log.
void PausarLogar();
void RetomarLogar();
// ASQL trimmed with every CR LF as one blank, and CR LF + AParametros when those are not empty.
QString FormatarSQLParaLog(const QString& ASQL, const QString& AParametros);

// To the debug viewer, information kind: with an object its description in front.
void EnviarDebug(const QString& ATexto, const TObject* AObject = nullptr);
void EnviarDebugTexto(const QString& ATexto);
}  // namespace nUtil
