// Raw jobs through a real CUPS server: the private one of scripts/test-env, whose raw queue writes
// the bytes it receives into a file. Only CupsQueue.RawJobReachesTheDeviceByteForByte prints on
// that queue (a raw job, then a file of a detected type) and compares its file (ctest runs tests in parallel and the queue has one file).
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/printing/Printers.h"

namespace {

struct TCupsEnv {
    std::string Server;
    QString Queue;
    QString Output;
};

// The server scripts/test-env started; a failure telling how to start it when it is missing.
bool ReadEnv(TCupsEnv& Env) {
    const auto Read = [](const char* Name, std::string& Value) {
        const char* V = std::getenv(Name);
        if (!V || !*V) {
            ADD_FAILURE() << Name << " is not set: run the tests through scripts/test, or start "
                          << "scripts/test-env and load its variables with eval \"$(scripts/test-env env)\"";
            return false;
        }
        Value = V;
        return true;
    };
    std::string Queue, Output;
    if (!Read("TARNEX_TEST_CUPS_SERVER", Env.Server) || !Read("TARNEX_TEST_CUPS_QUEUE", Queue) ||
        !Read("TARNEX_TEST_CUPS_OUTPUT", Output)) {
        return false;
    }
    Env.Queue = QString::fromStdString(Queue);
    Env.Output = QString::fromStdString(Output);
    return true;
}

// Runs Call on a new thread whose CUPS server is Server: CUPS keeps its server per thread, so the
// rest of the process keeps its own.
void OnServer(const std::string& Server, const std::function<void()>& Call) {
    std::thread T([&] {
        cupsSetServer(Server.c_str());
        Call();
        cupsSetServer(nullptr);
    });
    T.join();
}

QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

struct TJobEnd {
    // Completed, cancelled or aborted; IPP_JSTATE_PENDING when the job is not found or still
    // pending or processing after the wait.
    ipp_jstate_t State = IPP_JSTATE_PENDING;
    // Whether the server ever started printing it (sent it to the device).
    bool Processed = false;
};

// How the newest job titled Title on Queue ended, polling for at most 30 seconds.
TJobEnd WaitForJob(const QString& Queue, const QByteArray& Title) {
    const QByteArray Name = Queue.toUtf8();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        cups_job_t* Jobs = nullptr;
        const int Count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &Jobs, Name.constData(), 0, CUPS_WHICHJOBS_ALL);
        int Id = 0;
        TJobEnd End;
        for (int I = 0; I < Count; ++I) {
            if (Jobs[I].title && Title == Jobs[I].title && Jobs[I].id > Id) {
                Id = Jobs[I].id;
                End.State = Jobs[I].state;
                End.Processed = Jobs[I].processing_time != 0;
            }
        }
        cupsFreeJobs(Count, Jobs);
        if (End.State >= IPP_JSTATE_CANCELED) {
            return End;
        }
        if (std::chrono::steady_clock::now() > Deadline) {
            End.State = IPP_JSTATE_PENDING;
            return End;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The queue as the server lists it, made the current printer; -1 when it is not listed.
qsizetype UseListedQueue(const TCupsEnv& Env, TPrinterInfo& Info) {
    const QList<TPrinterInfo> Listed = rtl::CupsPrinters();
    for (qsizetype I = 0; I < Listed.size(); ++I) {
        if (Listed[I].Name == Env.Queue) {
            Info = Listed[I];
            rtl::Printer().SetPrinterIndex(static_cast<Integer>(I));
            return I;
        }
    }
    return -1;
}

// Every byte value, in an order no line-ending or charset conversion would keep.
QByteArray BinaryPage(int Size) {
    QByteArray Data(Size, '\0');
    quint32 X = 2463534242u;
    for (int I = 0; I < Size; ++I) {
        X ^= X << 13;
        X ^= X >> 17;
        X ^= X << 5;
        Data[I] = static_cast<char>(I < 256 ? I : static_cast<int>(X & 0xFF));
    }
    return Data;
}

class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override { rtl::ResetPrinters(); }
    void TearDown() override { rtl::ResetPrinters(); }
};

TEST_F(CupsQueue, RawJobReachesTheDeviceByteForByte) {
    TCupsEnv Env;
    if (!ReadEnv(Env)) {
        return;
    }
    const QByteArray Tag = QByteArray::number(static_cast<qlonglong>(getpid()));
    OnServer(Env.Server, [&] {
        // The queue is listed from the server as a raw one, so it is a text printer.
        TPrinterInfo Info;
        ASSERT_GE(UseListedQueue(Env, Info), 0)
            << "queue " << Env.Queue.toStdString() << " not listed by " << Env.Server;
        EXPECT_TRUE(Info.Raw) << Info.Driver.toStdString();
        EXPECT_TRUE(Info.Port.endsWith(Env.Output)) << Info.Port.toStdString();
        EXPECT_EQ(rtl::Printer().Kind(), pkText);

        const QByteArray Begin("\x1b@\x0f", 3);
        const QByteArray Page1 =
            QByteArray("Relat\xa2rio de concilia\x87\x84o\r\n") + QByteArray(3, '\0') + "\xff\r\n";
        const QByteArray FormFeed("\x0c");
        const QByteArray Page2 = BinaryPage(200000);
        const QByteArray Finish("\x12\x1b@", 3);
        const QByteArray Title = "CupsQueue " + Tag;
        {
            TRawPrinterJob Job(Env.Queue);
            Job.Start(QString::fromLatin1(Title));
            Job.Write(Begin);
            Job.StartPage();
            Job.Write(Page1);
            Job.Write(FormFeed);
            Job.EndPage();
            Job.StartPage();
            Job.Write(Page2.left(65536));
            Job.Write(Page2.mid(65536));
            Job.EndPage();
            Job.Write(Finish);
            Job.End();
            EXPECT_EQ(Job.BytesWritten(), Begin.size() + Page1.size() + 1 + Page2.size() + Finish.size());
            ASSERT_EQ(Job.Pages().size(), 2);
            EXPECT_EQ(Job.Pages()[0].Start, Begin.size());
            EXPECT_EQ(Job.Pages()[1].Start, Job.Pages()[0].End);
            EXPECT_EQ(Job.Pages()[1].End, Begin.size() + Page1.size() + 1 + Page2.size());
        }
        ASSERT_EQ(WaitForJob(Env.Queue, Title).State, IPP_JSTATE_COMPLETED) << cupsLastErrorString();
        const QByteArray Expected = Begin + Page1 + FormFeed + Page2 + Finish;
        const QByteArray Printed = ReadAll(Env.Output);
        EXPECT_EQ(Printed.size(), Expected.size());
        EXPECT_TRUE(Printed == Expected)
            << "the device received other bytes than the job wrote; first at " << [&] {
                   qsizetype I = 0;
                   while (I < Printed.size() && I < Expected.size() && Printed[I] == Expected[I]) {
                       ++I;
                   }
                   return I;
               }();

        // A file whose type the server detects: the queue takes it as it is.
        const QString Arquivo = QString::fromLocal8Bit(std::getenv("TMPDIR")) + "/nota " + QString::fromLatin1(Tag) + ".pdf";
        const QByteArray Pdf = QByteArray("%PDF-1.4\n") + BinaryPage(5000) + "\n%%EOF\n";
        {
            QFile F(Arquivo);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            F.write(Pdf);
        }
        rtl::PrintFile(Arquivo, Env.Queue);
        const QByteArray Titulo = QFileInfo(Arquivo).fileName().toUtf8();
        ASSERT_EQ(WaitForJob(Env.Queue, Titulo).State, IPP_JSTATE_COMPLETED) << cupsLastErrorString();
        EXPECT_TRUE(ReadAll(Env.Output) == Pdf) << "the detected-type job reached the device changed";
    });
}

TEST_F(CupsQueue, AbortedJobIsCancelledBeforeItPrints) {
    TCupsEnv Env;
    if (!ReadEnv(Env)) {
        return;
    }
    const QByteArray Tag = QByteArray::number(static_cast<qlonglong>(getpid()));
    OnServer(Env.Server, [&] {
        TPrinterInfo Info;
        ASSERT_GE(UseListedQueue(Env, Info), 0)
            << "queue " << Env.Queue.toStdString() << " not listed by " << Env.Server;
        const QByteArray Dropped = "CupsQueue aborted " + Tag;
        const QByteArray Marker = "nada disto chega ao dispositivo " + Tag;
        {
            TRawPrinterJob Job(Env.Queue);
            Job.Start(QString::fromLatin1(Dropped));
            Job.Write("\x1b@");
            Job.StartPage();
            Job.Write(Marker);
            Job.Abort();
            EXPECT_TRUE(Job.Aborted());
            EXPECT_FALSE(Job.Started());
            EXPECT_NO_THROW(Job.Write("x")) << "writes after Abort are ignored";
            EXPECT_NO_THROW(Job.End());
        }
        const TJobEnd End = WaitForJob(Env.Queue, Dropped);
        EXPECT_EQ(End.State, IPP_JSTATE_CANCELED);
        // Started and then cancelled, the job may have reached the device already: a printer
        // would print it.
        EXPECT_FALSE(End.Processed) << "the aborted job was sent to the device before it was cancelled";
        EXPECT_FALSE(ReadAll(Env.Output).contains(Marker)) << "the aborted job's bytes reached the device";
    });
}

TEST_F(CupsQueue, ServerRefusingTheJobRaisesItsReason) {
    TCupsEnv Env;
    if (!ReadEnv(Env)) {
        return;
    }
    // A queue the server does not have: Create-Job is refused, nothing is left started.
    TPrinterInfo Missing;
    Missing.Name = QStringLiteral("FilaQueNaoExiste");
    Missing.Port =
        QStringLiteral("ipp://") + QString::fromStdString(Env.Server) + "/printers/FilaQueNaoExiste";
    Missing.Raw = true;
    rtl::SetPrinterSource([Missing] { return QList<TPrinterInfo>{Missing}; });
    OnServer(Env.Server, [&] {
        TRawPrinterJob Job(Missing.Name);
        try {
            Job.Start("recusado");
            ADD_FAILURE() << "the server accepted a job for a queue it does not have";
        } catch (const EPrinter& E) {
            EXPECT_TRUE(E.Message().startsWith(
                "Não foi possível criar o trabalho de impressão em FilaQueNaoExiste: "))
                << E.Message().toStdString();
            EXPECT_GT(
                E.Message().size(),
                QStringLiteral("Não foi possível criar o trabalho de impressão em FilaQueNaoExiste: ").size())
                << "CUPS's reason is part of the message";
        }
        EXPECT_FALSE(Job.Started());
    });
}

}  // namespace
