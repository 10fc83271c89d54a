// The launcher's side of the connection module: the package list (unloaded by kind through the
// two unloaders), the registered packages loaded with the plug-in loader from the test helpers'
// folder (bare names only), and the creation with the login.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// QStringLiteral takes a literal at compile time, so the build has to define the macro as a quoted
// path.
const QString Ajudantes = QStringLiteral(TARNEX_TEST_HELPERS_DIR);

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The unload calls in the order they came: 'P' for the package unloader, 'B' for the library one,
// with the handle received. It is global because the unloaders are plain functions with nowhere to
// carry state; SetUp empties it.
std::vector<std::pair<char, std::uintptr_t>> Descargas;
void DescarregarPacoteTeste(std::uintptr_t Handle) {
    Descargas.emplace_back('P', Handle);
}
void DescarregarBibliotecaTeste(std::uintptr_t Handle) {
    Descargas.emplace_back('B', Handle);
}

// Thrown by the halt handler in place of ending the process, so that a test can see a constructor
// give up and read the exit code.
struct TFimPrograma {
    Integer Codigo;
};

class nDMConexaoPacotesTest : public ::testing::Test {
protected:
    // The plug-in folders belong to the whole process, so the former ones are kept for TearDown to
    // put back.
    void SetUp() override {
        Descargas.clear();
        PastasAntes = nUtilDll::PastasPlugins();
        nUtilDll::DefinirPastasPlugins({Ajudantes});
    }
    // The recording unloaders come off before the list is closed. With them still in place,
    // FecharPacotes would only write the handles down and leave real libraries loaded.
    void TearDown() override {
        nDMConexao_U::DefinirDescarregadores(nullptr, nullptr);
        nDMConexao_U::FecharPacotes();
        nUtilDll::DefinirPastasPlugins(PastasAntes);
        rtl::ResetHalt();
    }
    QStringList PastasAntes;
    // The temporary QLibrary never calls load(), so asking does not itself bring the library in.
    static bool Carregada(const QString& Dll) { return QLibrary(nUtilDll::LocalizarDll(Dll)).isLoaded(); }
};

TEST_F(nDMConexaoPacotesTest, ClosingUnloadsRunTimePackagesAndLibrariesEachTheirWayThenFreesTheList) {
    nDMConexao_U::DefinirDescarregadores(&DescarregarPacoteTeste, &DescarregarBibliotecaTeste);
    nDMConexao_U::FecharPacotes();  // no list: nothing
    EXPECT_TRUE(Descargas.empty());

    // The handles are mere numbers, which only the recording unloaders may receive. The extension
    // tells the kind, in any case: .BPL goes to 'P' and .DLL to 'B'.
    EXPECT_TRUE(nDMConexao_U::AdicionarPacote(QStringLiteral("nBase.BPL"), 11));
    EXPECT_TRUE(nDMConexao_U::AdicionarPacote(QStringLiteral("b.DLL"), 12));
    EXPECT_FALSE(nDMConexao_U::AdicionarPacote(QStringLiteral("B.dll"), 13)) << "a listed name, any case";
    ASSERT_EQ(nDMConexao_U::ListaPacotes()->Count(), 2);
    EXPECT_EQ(nDMConexao_U::HandlePacote(1), 12u);
    nDMConexao_U::FecharPacotes();
    // 13 is absent because its name was refused and never entered the list.
    EXPECT_EQ(Descargas, (std::vector<std::pair<char, std::uintptr_t>>{{'P', 11}, {'B', 12}}));
    EXPECT_EQ(nDMConexao_U::ListaPacotes()->Count(), 0) << "a new list";
    Descargas.clear();
    nDMConexao_U::FecharPacotes();
    EXPECT_TRUE(Descargas.empty());
}

TEST_F(nDMConexaoPacotesTest, RegisteredPackagesAreLoadedOnceListedAndUnloadedAtTheEnd) {
    TnDMConexao DM;
    TStringList Nomes;
    Nomes.AddStrings(QStringList{"dll_sem_classe.dll", "DLL_SEM_CLASSE.dll", " ", "dll_classe.dll"});
    // Four lines leave two names: the second repeats the first in capitals and the third is blank.
    // The order of registration is kept.
    DM.RegistarPacote(Nomes);
    EXPECT_EQ(DM.PacotesRegistrados(), QStringList({"dll_sem_classe.dll", "dll_classe.dll"}));

    // A package a form-framework loader listed already is left to it.
    nUtilDll::THandleDll Deles = 0;
    nUtilDll::CarregarClasseDll(QStringLiteral("dll_classe.dll"), Deles);
    ASSERT_NE(Deles, 0u);
    // Listed before AbrirPacotes, this name takes index 0, which puts the package loaded by the
    // module at index 1.
    ASSERT_TRUE(nDMConexao_U::AdicionarPacote(QStringLiteral("dll_classe.dll"), Deles));

    DM.AbrirPacotes();
    TStringList* Lista = nDMConexao_U::ListaPacotes();
    ASSERT_EQ(Lista->Count(), 2);
    EXPECT_EQ(Lista->Strings(1), "dll_sem_classe.dll");
    EXPECT_NE(nDMConexao_U::HandlePacote(1), 0u);
    EXPECT_NE(nDMConexao_U::HandlePacote(1), Deles);
    EXPECT_TRUE(Carregada(QStringLiteral("dll_sem_classe.dll")));
    DM.AbrirPacotes();  // again: nothing new
    EXPECT_EQ(Lista->Count(), 2);

    // The entry added by hand is unloaded as well, so whoever lists a handle must not free it
    // again. Lista is not used from here on, because closing replaces the list.
    nDMConexao_U::FecharPacotes();
    EXPECT_FALSE(Carregada(QStringLiteral("dll_sem_classe.dll")));
    EXPECT_FALSE(Carregada(QStringLiteral("dll_classe.dll")));
}

TEST_F(nDMConexaoPacotesTest, OnlyBareNamesFromThePluginFoldersAreLoaded) {
    // The same library reached through a folder, "..", an absolute path or a missing name.
    const QString Irmao = QDir(Ajudantes).dirName();
    TnDMConexao DM;
    TStringList Nomes;
    // The good name stands last, so its loading also shows that the five refusals before it do not
    // stop the loop.
    Nomes.AddStrings(QStringList{"../" + Irmao + "/dll_sem_classe.dll", Ajudantes + "/libdll_sem_classe.so",
                                 "sub/dll_sem_classe.dll", "..", "nao_existe.dll", "dll_sem_classe.dll"});
    DM.RegistarPacote(Nomes);
    // The error is raised once, after the whole list was tried, with the refused names joined in
    // the order of registration.
    EXPECT_EQ(S(bancoteste::ErroDe([&] { DM.AbrirPacotes(); })),
              S("Exception: Não foi possível carregar os pacotes: ../" + Irmao + "/dll_sem_classe.dll, " +
                Ajudantes + "/libdll_sem_classe.so, sub/dll_sem_classe.dll, .., nao_existe.dll."));
    // The good one is loaded all the same.
    ASSERT_EQ(nDMConexao_U::ListaPacotes()->Count(), 1);
    EXPECT_EQ(nDMConexao_U::ListaPacotes()->Strings(0), "dll_sem_classe.dll");
}

TEST_F(nDMConexaoPacotesTest, TheProgramGoesOnOnlyWhenTheLoginConnected) {
    moduloteste::TBancoModulo Banco(false, {});
    const QString Banco1 = Banco.DM->nSQLConnection->Params()->Values(QStringLiteral("Database"));
    // The handler throws, so control does not return to the constructor that asked to halt.
    // ResetHalt in TearDown takes it off again.
    rtl::SetHaltHandler([](Integer Codigo) { throw TFimPrograma{Codigo}; });
    TComponent Dono;
    int Logins = 0;
    // The login runs inside the constructor. It has to work on M, as DM has no value until the
    // constructor returns.
    auto* DM = new TnDMConexao(&Dono, [&](TnDMConexao& M) {
        ++Logins;
        bancoteste::ConfigurarFirebird(*M.nSQLConnection, Banco1);
        M.ModoTeste = true;
        M.nSQLConnection->Open();
    });
    EXPECT_EQ(Logins, 1);
    EXPECT_EQ(DM->Owner(), &Dono);
    EXPECT_TRUE(DM->nSQLConnection->Connected());
    delete DM;

    bool Terminou = false;
    try {
        // This login counts itself but opens nothing, so the constructor halts with code 0. The
        // object is never completed and its destructor does not run.
        TnDMConexao Recusado(nullptr, [&](TnDMConexao&) { ++Logins; });
    } catch (const TFimPrograma& F) {
        Terminou = true;
        EXPECT_EQ(F.Codigo, 0);
    }
    EXPECT_TRUE(Terminou);
    EXPECT_EQ(Logins, 2);
}

}  // namespace
