/*
 * Checks how mode flags and command line switches together decide the way the program runs, and
 * where its temporary folder lies. Flags, arguments, configuration and the installed switch reader
 * are process-wide, so the fixture resets state before and after each test, and the table tests
 * set up their inputs afresh for each row. Most tests set flags or arguments and then ask the
 * predicates, which read switches through the installed reader or, without one, from the command
 * line.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <initializer_list>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "platform/os/Process.h"
#include "tests/support/TestUtil.h"

namespace {

using nUtilMini::TModoExecucao;

class ModosTest : public ::testing::Test {
protected:
    void SetUp() override { Reiniciar(); }
    void TearDown() override {
        // Deleted before the reset, so that the next test does not find the marker when it reads
        // again.
        QFile::remove(QDir(rtl::ProgramFolder()).filePath(QStringLiteral("uso.interno")));
        Reiniciar();
    }
    static void Reiniciar() {
        nUtilMini::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
        rtl::ResetParams();
    }
    // Only switches flags on; those set earlier stay on until ReiniciarModos.
    static void Flags(std::initializer_list<TModoExecucao> Ligados) {
        for (const TModoExecucao Modo : Ligados)
            nUtil::DefinirModoExecucao(Modo, true);
    }
};

// The answer is true unless the value, once trimmed and lower-cased, is exactly "false". A missing
// switch, an empty value and "0" therefore all leave it true.
TEST_F(ModosTest, PodeGravarIniParamsFalseOnlyForTheWordFalse) {
    struct Case {
        QStringList Args;
        bool Esperado;
    };
    const Case Cases[] = {
        {{}, true},
        {{"/PodeGravarIniParams: FALSE "}, false},  // trimmed and lower-cased
        {{"/PodeGravarIniParams:false"}, false},
        {{"-podegravariniparams:False"}, false},     // switch name ignores case
        {{"/PodeGravarIniParams", "false"}, false},  // value as the next argument
        {{"/PodeGravarIniParams:0"}, true},          // only the word counts
        {{"/PodeGravarIniParams:no"}, true},
        {{"/PodeGravarIniParams:"}, true},
        {{"/PodeGravarIniParamsX:false"}, true},  // the value is "X:false"
        {{"/PodeGravarIniParamsfalse"}, false},   // appended without ":"
        {{"PodeGravarIniParams:false"}, true},    // no switch character
        {{"\\PodeGravarIniParams:false"}, true},  // the platform's search knows "-" and "/" only
    };
    for (const Case& C : Cases) {
        // Replaces the whole argument list, so nothing carries over from the previous row.
        rtl::SetParams(C.Args);
        EXPECT_EQ(nUtil::PodeGravarIniParams(), C.Esperado) << C.Args.join(' ').toStdString();
    }
}

TEST_F(ModosTest, PredicatesCombineFlagsAndArguments) {
    struct Case {
        const char* Nome;
        std::vector<TModoExecucao> Flags;
        QStringList Args;
        // Rows fill these by position, so a new field or a changed order means editing every row.
        bool Servidor, Cloud, Job, PathLog, Automatica, SemDesktop, SemInterface;
    };
    using M = TModoExecucao;
    // In these rows Automatica is Job or PathLog, and SemDesktop is Servidor, Cloud or Job.
    // SemInterface follows the two SemTela flags themselves: with CloudSemTela and "/Jobs:true",
    // Cloud turns false but SemInterface stays true. The Job flag counts only beside a server
    // flag, while the Jobs switch needs none. For switches, "1" also means true, a following
    // argument that is itself a switch is not taken as the value, and the first of two equal
    // switches wins.
    const Case Cases[] = {
        {"nothing", {}, {}, false, false, false, false, false, false, false},
        {"Jobs true", {}, {"/Jobs:true"}, false, false, true, false, true, true, false},
        {"Jobs true beats cloud",
         {M::CloudSemTela},
         {"/Jobs:true"},
         false,
         false,
         true,
         false,
         true,
         true,
         true},
        {"Jobs true beats cloud with browser",
         {M::CloudComTela},
         {"-JOBS:True"},
         false,
         false,
         true,
         false,
         true,
         true,
         false},
        {"Jobs false keeps cloud",
         {M::CloudSemTela},
         {"/Jobs:false"},
         false,
         true,
         false,
         false,
         false,
         true,
         true},
        {"cloud with browser", {M::CloudComTela}, {}, false, true, false, false, false, true, false},
        {"server without interface", {M::ServidorSemTela}, {}, true, false, false, false, false, true, true},
        {"server job", {M::ServidorSemTela, M::Job}, {}, true, false, true, false, true, true, true},
        {"server with interface, job",
         {M::ServidorComTela, M::Job},
         {},
         true,
         false,
         true,
         false,
         true,
         true,
         false},
        {"job flag alone", {M::Job}, {}, false, false, false, false, false, false, false},
        {"executor flag alone", {M::ExecutorJobs}, {}, false, false, false, false, false, false, false},
        {"PathLog", {}, {"/PathLog:x"}, false, false, false, true, true, false, false},
        {"PathLog empty", {}, {"/PathLog:"}, false, false, false, false, false, false, false},
        {"Jobs as next argument", {}, {"-jobs", "1"}, false, false, true, false, true, true, false},
        {"next argument that is a switch",
         {},
         {"/Jobs", "/PathLog:x"},
         false,
         false,
         false,
         true,
         true,
         false,
         false},
        {"value appended without colon", {}, {"/jobsTRUE"}, false, false, true, false, true, true, false},
        {"first of two", {}, {"/Jobs:false", "/Jobs:true"}, false, false, false, false, false, false, false},
    };
    for (const Case& C : Cases) {
        // Flags add up, so without this reset a row would inherit those of the rows before it.
        nUtilMini::ReiniciarModos();
        for (const TModoExecucao Modo : C.Flags)
            nUtil::DefinirModoExecucao(Modo, true);
        rtl::SetParams(C.Args);
        // EXPECT rather than ASSERT lets the remaining predicates and rows run after a mismatch;
        // the row name tells which one failed.
        EXPECT_EQ(nUtil::EhServidor(), C.Servidor) << C.Nome;
        EXPECT_EQ(nUtil::EhCloud(), C.Cloud) << C.Nome;
        EXPECT_EQ(nUtil::EhJob(), C.Job) << C.Nome;
        EXPECT_EQ(nUtil::TemPathLog(), C.PathLog) << C.Nome;
        EXPECT_EQ(nUtil::EhExecucaoAutomatica(), C.Automatica) << C.Nome;
        EXPECT_EQ(nUtil::EhSemDesktop(), C.SemDesktop) << C.Nome;
        EXPECT_EQ(nUtil::EhSemInterface(), C.SemInterface) << C.Nome;
    }
}

TEST_F(ModosTest, EachFlagHasItsOwnPredicate) {
    struct Case {
        TModoExecucao Modo;
        bool (*Predicado)();
    };
    using M = TModoExecucao;
    // The Job flag is absent because EhJob does not follow it alone: it also needs a server flag
    // or the Jobs switch.
    const Case Cases[] = {
        {M::ServidorSemTela, nUtil::EhServidorSemTela}, {M::ServidorComTela, nUtil::EhServidorComTela},
        {M::CloudSemTela, nUtil::EhCloudSemTela},       {M::CloudComTela, nUtil::EhCloudComTela},
        {M::ExecutorJobs, nUtil::EhExecutorJobs},       {M::ModoExecucao7, nUtil::EhModoExecucao7},
    };
    // One flag is on at a time and all six predicates are asked, 36 checks in total, so a
    // predicate wired to the wrong flag shows up both as a missing and as an unexpected true.
    for (const Case& Ligado : Cases) {
        nUtilMini::ReiniciarModos();
        nUtil::DefinirModoExecucao(Ligado.Modo, true);
        for (const Case& C : Cases)
            EXPECT_EQ(C.Predicado(), C.Modo == Ligado.Modo) << int(Ligado.Modo) << " asked " << int(C.Modo);
    }
}

// The installed reader, recording what it was asked.
QString ChavePedida, CaracteresPedidos;
QChar SeparadorPedido;
// Answers for PathLog alone and gives an empty value for other switches, so a predicate that still
// looked at the command line would be noticed.
void LeitorDeTeste(QString& Result, const QString& Switch, const QString& SwitchChars, QChar Separator) {
    ChavePedida = Switch;
    CaracteresPedidos = SwitchChars;
    SeparadorPedido = Separator;
    Result = Switch == u"PathLog" ? QStringLiteral("do leitor") : QString();
}

TEST_F(ModosTest, InstalledReaderReplacesTheCommandLineSearch) {
    rtl::SetParams({"/PathLog:da linha"});
    // No reader is installed yet, so the value comes from the arguments.
    EXPECT_EQ(nUtil::GetCmdLineArg("PathLog", "-/", ':'), "da linha");

    // Returns the reader it replaces; null means the built-in search was in use.
    EXPECT_EQ(nUtil::DefinirGetCmdLineArgProc(LeitorDeTeste), nullptr);
    // The arguments now hold Jobs and no PathLog, the reverse of what the reader answers, so each
    // result shows which source was used.
    rtl::SetParams({"/Jobs:true"});
    EXPECT_TRUE(nUtil::TemPathLog());
    // Checked before EhJob is called, because another question to the reader would overwrite the
    // recorded values.
    EXPECT_EQ(ChavePedida, "PathLog");
    // The predicates also offer the backslash as a switch character, and an installed reader
    // receives it, although the built-in search does not accept it.
    EXPECT_EQ(CaracteresPedidos, "-/\\");
    EXPECT_EQ(SeparadorPedido, u':');
    EXPECT_FALSE(nUtil::EhJob()) << "the reader answers, not the command line";

    EXPECT_EQ(nUtil::DefinirGetCmdLineArgProc(nullptr), &LeitorDeTeste);
    // The arguments were not touched, so "/Jobs:true" counts again once the reader is gone.
    EXPECT_TRUE(nUtil::EhJob());
}

TEST_F(ModosTest, TemporaryFolderIsTheOverrideOrTempUnderTheProgram) {
    // The expected default ends in a delimiter, as callers append file names directly to the
    // folder.
    const QString Padrao = rtl::ProgramFolder() + QStringLiteral("/Temp/");
    struct Case {
        QString Override, Esperado;
    };
    const Case Cases[] = {
        {"", Padrao},
        {"/var/tarnex/temp", "/var/tarnex/temp/"},  // a trailing delimiter is added
        {"/var/tarnex/temp/", "/var/tarnex/temp/"},
    };
    for (const Case& C : Cases) {
        nUtil::DefinirDirTemp(C.Override);
        EXPECT_EQ(nUtil::PegarDirTemp(), C.Esperado) << C.Override.toStdString();
    }
    // The last row left an override in place, so getting the default back proves that the reset
    // clears it.
    nUtil::ReiniciarModos();
    EXPECT_EQ(nUtil::PegarDirTemp(), Padrao);
}

TEST_F(ModosTest, InternalUseIsReadOnceAndOffWithoutInterface) {
    const QString Marcador = QDir(rtl::ProgramFolder()).filePath(QStringLiteral("uso.interno"));
    testutil::WriteAll(Marcador, "");
    EXPECT_TRUE(nUtil::EhUsoInterno());

    QFile::remove(Marcador);
    // With the marker gone and the configuration reset, a fresh read would give false; the true
    // below can only be the remembered answer.
    nUtilConfig::ReiniciarConfig();
    EXPECT_TRUE(nUtil::EhUsoInterno()) << "kept for the rest of the run";

    // The flag is tested against a remembered true, which shows that it outranks that answer and
    // not just the file.
    Flags({TModoExecucao::CloudSemTela});
    EXPECT_FALSE(nUtil::EhUsoInterno()) << "never without interface";

    // The configuration was already reset above without effect on the answer, so it is this call
    // that makes the marker be looked for again.
    nUtil::ReiniciarModos();
    EXPECT_FALSE(nUtil::EhUsoInterno()) << "read again after a reset, file now absent";
}

}  // namespace
