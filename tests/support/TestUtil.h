#pragma once
// Small helpers shared by the test suites.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"

// GoogleTest prints QString values as quoted UTF-8 text.
inline void PrintTo(const QString& S, std::ostream* Os) {
    *Os << '"' << S.toStdString() << '"';
}

namespace testutil {

// Counts the objects made and not yet freed while it is installed (one at a time).
class TLiveObjects {
public:
    TLiveObjects() : FOld(rtl::SetObjectLifetimeHook(&Hook)) { Count = 0; }
    TLiveObjects(const TLiveObjects&) = delete;
    TLiveObjects& operator=(const TLiveObjects&) = delete;
    ~TLiveObjects() { rtl::SetObjectLifetimeHook(FOld); }
    int Alive() const { return Count; }

private:
    static void Hook(TObject*, bool Created) noexcept { Count += Created ? 1 : -1; }
    static inline std::atomic<int> Count = 0;
    rtl::TObjectLifetimeHook FOld;
};

// A path inside the run's private temporary folder.
// Polls Condicao every 10 ms until it holds (True) or Ms milliseconds pass (False).
inline bool Aguardar(const std::function<bool()>& Condicao, int Ms = 10000) {
    QDeadlineTimer Prazo(Ms);
    while (!Condicao()) {
        if (Prazo.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

inline QString TempPath(const QString& Name) {
    return QDir(qEnvironmentVariable("TMPDIR")).filePath(Name);
}

// The value of an environment variable of scripts/test-env; a failure of the test when it is unset.
inline QString RequireEnv(const char* Name) {
    const QString Value = qEnvironmentVariable(Name);
    if (Value.isEmpty()) {
        ADD_FAILURE() << Name << " is not set: run the tests through scripts/test, or start scripts/test-env "
                      << "and load its variables with eval \"$(scripts/test-env env)\"";
    }
    return Value;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadAll(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

// The message of an exception: the platform's Message, else what().
inline QString MessageOf(const std::exception& E) {
    return rtl::ExceptionMessage(E);
}

// The message of the exception Call raises, "<none>" when it returns.
template <class F>
QString RaisedMessage(F&& Call) {
    try {
        Call();
    } catch (const std::exception& E) {
        return MessageOf(E);
    }
    return QStringLiteral("<none>");
}

// "<class>: <message>" of the platform exception Call raises, "none" when it returns.
template <class F>
QString RaisedClassAndMessage(F&& Call) {
    try {
        Call();
    } catch (const Exception& E) {
        return QString::fromLatin1(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
    return QStringLiteral("none");
}

inline void WriteAll(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    ASSERT_EQ(File.write(Bytes), Bytes.size()) << Path.toStdString();
}

// Sets an environment variable (a null Value removes it) for the life of the object, then puts
// back what was there.
class TScopedEnv {
public:
    TScopedEnv(const char* Name, const QString& Value)
        : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name)) {
        if (Value.isNull()) {
            qunsetenv(Name);
        } else {
            qputenv(Name, QFile::encodeName(Value));
        }
    }
    ~TScopedEnv() {
        if (FHad) {
            qputenv(FName, FOld);
        } else {
            qunsetenv(FName);
        }
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// What a program run by ExecutarPrograma did.
struct TExecucao {
    int Codigo = -1;  // -1 when it crashed or did not finish
    QString Saida;
    QString Erros;  // "<did not finish>" after 60 s
};

// Runs Programa with Argumentos in Ambiente (no shell), for at most 60 seconds.
inline TExecucao ExecutarPrograma(const QString& Programa, const QStringList& Argumentos,
                                  const QProcessEnvironment& Ambiente) {
    QProcess Processo;
    Processo.setProcessEnvironment(Ambiente);
    Processo.start(Programa, Argumentos);
    TExecucao Resultado;
    if (!Processo.waitForFinished(60000)) {
        Processo.kill();
        Processo.waitForFinished();
        Resultado.Erros = QStringLiteral("<did not finish>");
        return Resultado;
    }
    Resultado.Codigo = Processo.exitStatus() == QProcess::NormalExit ? Processo.exitCode() : -1;
    Resultado.Saida = QString::fromUtf8(Processo.readAllStandardOutput());
    Resultado.Erros = QString::fromUtf8(Processo.readAllStandardError());
    return Resultado;
}

// Runs python3 with Script (arguments after it); its standard output, or "<python failed: ...>"
// with the error output.
inline QString RunPython(const QString& Script, const QStringList& Arguments = {}) {
    QProcess P;
    P.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), Script} + Arguments);
    if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        return QStringLiteral("<python failed: %1>").arg(QString::fromUtf8(P.readAllStandardError()));
    }
    return QString::fromUtf8(P.readAllStandardOutput());
}

// Runs a program of the system (no shell) with the process's environment; its standard output.
// The test fails when the program is missing or exits with an error.
inline QString RunTool(const QString& Program, const QStringList& Arguments) {
    const TExecucao R = ExecutarPrograma(Program, Arguments, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(R.Codigo, 0) << Program.toStdString() << " " << Arguments.join(QLatin1Char(' ')).toStdString()
                           << ": " << R.Erros.toStdString();
    return R.Saida;
}

// argc and argv for a program's main block run in-process: this program's path, then Argumentos.
class TArgv {
public:
    explicit TArgv(const QStringList& Argumentos) {
        FTextos.push_back(QFile::encodeName(QCoreApplication::applicationFilePath()));
        for (const QString& A : Argumentos)
            FTextos.push_back(QFile::encodeName(A));
        for (QByteArray& T : FTextos)
            FArgv.push_back(T.data());
        FArgv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(FTextos.size()); }
    char** argv() { return FArgv.data(); }

private:
    std::vector<QByteArray> FTextos;
    std::vector<char*> FArgv;
};

}  // namespace testutil
