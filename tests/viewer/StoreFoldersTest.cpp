// The page stores' per-process folders: a folder a killed run left (kill -9 of a real child
// process holding a store) is removed by the next program that makes a store there, a live run's
// folder never, and a reused pid is told apart by the start time its owner file records.
// The children are this test program itself, run with a filter on the StoreFoldersChild tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <memory>

#include "tests/support/TestUtil.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwStoreFolders.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

const char* const VarBase = "TARNEX_TESTE_PASTAS_BASE";
const char* const VarPronto = "TARNEX_TESTE_PASTAS_PRONTO";

// A store with one page in the base folder of the environment.
bool EscreverLoja(TnrwPageStore& Store) {
    if (!Store.BeginTemp(qEnvironmentVariable(VarBase), nrwTempRequired)) {
        return false;
    }
    TnrwPageRecord P;
    P.SetPageType(nrwPagePage);
    P.SetPageNumber(1);
    return Store.BeginPage(P) && Store.EndPage(P) && Store.CloseTemp() && Store.OpenTemp();
}

// --- The children --------------------------------------------------------------------------------------

// A run that holds its store until it is killed (two minutes at most); it names its folder in the
// ready file.
TEST(StoreFoldersChild, HoldsAStoreUntilKilled) {
    if (qEnvironmentVariableIsEmpty(VarBase)) {
        GTEST_SKIP() << "only as a child of StoreFolders";
    }
    TnrwPageStore Store;
    Store.OnErro = [](const std::exception& E) { ADD_FAILURE() << E.what(); };
    ASSERT_TRUE(EscreverLoja(Store));
    testutil::WriteAll(qEnvironmentVariable(VarPronto), Store.pTempFile()->FilePath.toUtf8());
    for (int I = 0; I < 1200; ++I) {
        QThread::msleep(100);
    }
}

// A program that makes a store and ends normally.
TEST(StoreFoldersChild, MakesAStoreAndEnds) {
    if (qEnvironmentVariableIsEmpty(VarBase)) {
        GTEST_SKIP() << "only as a child of StoreFolders";
    }
    TnrwPageStore Store;
    Store.OnErro = [](const std::exception& E) { ADD_FAILURE() << E.what(); };
    ASSERT_TRUE(EscreverLoja(Store));
    EXPECT_TRUE(Store.EndTemp());
}

// --- The parent ----------------------------------------------------------------------------------------

class StoreFolders : public ::testing::Test {
protected:
    void SetUp() override {
        Base = testutil::TempPath("varredura-" + QString::number(++Serie));
        ASSERT_TRUE(QDir().mkpath(Base));
    }
    void TearDown() override {
        for (auto& P : Filhos) {
            if (P->state() != QProcess::NotRunning) {
                P->kill();
                P->waitForFinished(5000);
            }
        }
        QDir(Base).removeRecursively();
    }

    // A child running one of the StoreFoldersChild tests; it has started when this returns.
    QProcess* Filho(const char* Teste, const QString& Pronto = QString()) {
        auto P = std::make_unique<QProcess>();
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(VarBase, Base);
        Env.insert(VarPronto, Pronto);
        P->setProcessEnvironment(Env);
        P->setProcessChannelMode(QProcess::MergedChannels);
        P->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=StoreFoldersChild.") + Teste});
        EXPECT_TRUE(P->waitForStarted(10000)) << Teste;
        Filhos.push_back(std::move(P));
        return Filhos.back().get();
    }
    // A child holding its store; its folder (ending in "/"), empty when it did not get there.
    QString FilhoComLoja(QProcess*& P) {
        const QString Pronto = Base + "/pronto-" + QString::number(Filhos.size());
        P = Filho("HoldsAStoreUntilKilled", Pronto);
        for (int I = 0; I < 600 && !QFileInfo::exists(Pronto); ++I) {
            if (P->state() == QProcess::NotRunning) {
                ADD_FAILURE() << "the child ended: " << P->readAll().toStdString();
                return QString();
            }
            QThread::msleep(50);
        }
        const QString Pasta = QString::fromUtf8(testutil::ReadAll(Pronto));
        QFile::remove(Pronto);
        return Pasta;
    }
    void Matar(QProcess* P) {
        ::kill(static_cast<pid_t>(P->processId()), SIGKILL);
        ASSERT_TRUE(P->waitForFinished(10000));
        EXPECT_EQ(P->exitStatus(), QProcess::CrashExit);
    }
    // A folder as a run would leave it: a part file and, when given, an owner file's text.
    QString Pasta(const QString& Nome, const QByteArray* Dono = nullptr) {
        const QString P = Base + "/" + Nome;
        EXPECT_TRUE(QDir().mkpath(P));
        testutil::WriteAll(P + "/~nhz1fff.tmp", "parte");
        if (Dono != nullptr) {
            testutil::WriteAll(P + "/" + nrwStoreFolders::ArquivoDono, *Dono);
        }
        return P;
    }
    static bool Existe(const QString& P) { return QFileInfo::exists(P); }

    static inline int Serie = 0;
    QString Base;
    std::vector<std::unique_ptr<QProcess>> Filhos;
};

TEST_F(StoreFolders, AKilledRunsFolderGoesWithTheNextProgramThatMakesAStoreALiveOneStays) {
    QProcess* Morto = nullptr;
    const QString PastaMorta = FilhoComLoja(Morto);
    ASSERT_FALSE(PastaMorta.isEmpty());
    QProcess* Vivo = nullptr;
    const QString PastaViva = FilhoComLoja(Vivo);
    ASSERT_FALSE(PastaViva.isEmpty());
    ASSERT_NE(PastaMorta, PastaViva);
    EXPECT_TRUE(Existe(PastaMorta + "~nhz1fff.tmp"));
    EXPECT_TRUE(Existe(PastaMorta + nrwStoreFolders::ArquivoDono));
    const qint64 PidMorto = Morto->processId();
    const qint64 PidVivo = Vivo->processId();
    Matar(Morto);
    EXPECT_TRUE(Existe(PastaMorta + "~nhz1fff.tmp")) << "nothing removes it before a program starts";

    // Folders of other runs: an older version's without an owner file, of a dead and of a live
    // pid; one whose owner file records the live pid with another start time (the pid was reused
    // by the live run); and entries that are no store folders.
    const QByteArray Boot = testutil::ReadAll("/proc/sys/kernel/random/boot_id").trimmed();
    const QByteArray Reusado = QByteArray::number(PidVivo) + " 1 " + Boot + "\n";
    const QString AntigaMorta = Pasta("Lorvik_" + QString::number(PidMorto) + ".~nhz");
    const QString AntigaViva = Pasta("Lorvik_" + QString::number(PidVivo) + ".~nhz");
    const QString PidReusado = Pasta("relatorio_" + QString::number(PidVivo) + ".~nhz", &Reusado);
    const QString Alheia = Pasta("Lorvik_" + QString::number(PidMorto) + ".guardar");
    const QString Alvo = Pasta("alvo");
    const QString Ligacao = Base + "/Ligada_" + QString::number(PidMorto) + ".~nhz";
    ASSERT_EQ(::symlink(QFile::encodeName(Alvo).constData(), QFile::encodeName(Ligacao).constData()), 0);

    // The next start of a program that makes a store there.
    QProcess* Proximo = Filho("MakesAStoreAndEnds");
    ASSERT_TRUE(Proximo->waitForFinished(60000));
    EXPECT_EQ(Proximo->exitCode(), 0) << Proximo->readAll().toStdString();

    EXPECT_FALSE(Existe(PastaMorta)) << S(PastaMorta);
    EXPECT_FALSE(Existe(AntigaMorta));
    EXPECT_FALSE(Existe(PidReusado)) << "a reused pid does not keep a dead run's folder";
    EXPECT_TRUE(Existe(PastaViva + "~nhz1fff.tmp")) << "a live run's folder is never touched";
    EXPECT_TRUE(Existe(PastaViva + nrwStoreFolders::ArquivoDono));
    EXPECT_TRUE(Existe(AntigaViva + "/~nhz1fff.tmp"));
    EXPECT_TRUE(Existe(Alheia + "/~nhz1fff.tmp"));
    EXPECT_TRUE(Existe(Alvo + "/~nhz1fff.tmp")) << "a link is not followed";
    EXPECT_EQ(QDir(Base).entryList({"*.~nhz"}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot).size(), 3)
        << S(QDir(Base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(" "))
        << ": the live run's, the older one of its pid and the link (the ended program's went with it)";

    // Once the live run is killed too, its folders go as well.
    Matar(Vivo);
    EXPECT_EQ(nrwStoreFolders::LimparAbandonadas(Base), 2);
    EXPECT_FALSE(Existe(PastaViva));
    EXPECT_FALSE(Existe(AntigaViva));
    EXPECT_TRUE(Existe(Ligacao));
}

// The process's own folders, and a folder whose recorded owner still runs, are kept even when
// their owner file is not locked; a held folder's owner file cannot be locked by anyone else.
TEST_F(StoreFolders, HeldFoldersAndLiveOwnersAreKept) {
    TnrwPageStore Store;
    QStringList Erros;
    Store.OnErro = [&Erros](const std::exception& E) { Erros << rtl::ExceptionMessage(E); };
    ASSERT_TRUE(Store.BeginTemp(Base, nrwTempRequired));
    const QString Propria = Store.pTempFile()->FilePath;
    const QString Dono = Propria + nrwStoreFolders::ArquivoDono;
    const QByteArray Registro = testutil::ReadAll(Dono);
    const QList<QByteArray> Campos = Registro.trimmed().split(' ');
    ASSERT_EQ(Campos.size(), 3) << Registro.toStdString();
    EXPECT_EQ(Campos[0].toLongLong(), ::getpid());
    EXPECT_GT(Campos[1].toULongLong(), 0u) << "the start time";
    const int Fd = ::open(QFile::encodeName(Dono).constData(), O_RDWR);
    ASSERT_GE(Fd, 0);
    EXPECT_NE(::flock(Fd, LOCK_EX | LOCK_NB), 0) << "the owner holds the lock";
    ::close(Fd);

    // Another folder recording this very process (same start time), without its lock.
    const QString Copia = Pasta("Copia_" + QString::number(::getpid()) + ".~nhz", &Registro);
    EXPECT_EQ(nrwStoreFolders::LimparAbandonadas(Base), 0);
    EXPECT_TRUE(Existe(Propria + "~nhz1fff.tmp"));
    EXPECT_TRUE(Existe(Copia + "/~nhz1fff.tmp"));

    // A second store shares the folder; the folder goes with the last one.
    TnrwPageStore Segunda;
    Segunda.OnErro = Store.OnErro;
    ASSERT_TRUE(Segunda.BeginTemp(Base, nrwTempRequired));
    EXPECT_EQ(Segunda.pTempFile()->FilePath, Propria);
    ASSERT_TRUE(Store.EndTemp());
    EXPECT_TRUE(Existe(Dono));
    ASSERT_TRUE(Segunda.EndTemp());
    EXPECT_FALSE(Existe(Propria));
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

}  // namespace
