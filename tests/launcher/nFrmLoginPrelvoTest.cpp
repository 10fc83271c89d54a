// The launcher's login form without a database: the module box from the package list file, the
// module chosen by "/Mod:", the saved module and the automatic login, the package files of the
// chosen module, login-only mode and the focus, and what the form hands the connection module
// when it goes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "data/connection/nDMConexao_U.h"
#include "launcher/nFrmConfigConexaoPrelvo_U.h"
#include "launcher/nFrmLoginPrelvo_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/launcher/LauncherTeste.h"

namespace {

using launcherteste::Escrever;
using launcherteste::Pasta;

// The list's text ends in a line break, which would give an extra empty entry if empty parts were
// kept. As a result, a blank item in the list would not show up here either.
QStringList Itens(const TStrings* L) {
    return L->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The modules stand in neither alphabetical nor box order, and the entries mix the awkward cases:
// no extension, two dots, an empty entry between two semicolons, a folder in the name, and repeats
// within a module and across modules.
const QString Pacotes = QStringLiteral(
    "[Pacotes]\r\n"
    "Fiscal=pkgA.pkg;pkgB;DevExpressGrid.pkg;pkgA.dll\r\n"
    "Ética=../fora.pkg;sub/dentro.bpl;y.pkg\r\n"
    "contabil=y.pkg;;z.old.pkg\r\n"
    "Vazio=\r\n");

// Most tests write files, set the program's arguments and only then create the form. Tests that
// pass a connection module as owner look at what the form leaves in it after being destroyed.
class nFrmLoginPrelvoTest : public launcherteste::TFixture {
protected:
    // The pointer destroys the form even when Dono is given, so the form must go before its owner.
    // Destroying it is also what hands its values to a TnDMConexao owner.
    std::unique_ptr<TnFrmLoginPrelvo> Criar(TComponent* Dono = nullptr) {
        return std::unique_ptr<TnFrmLoginPrelvo>(rtl::CreateForm<TnFrmLoginPrelvo>(Dono));
    }
};

TEST_F(nFrmLoginPrelvoTest, ModuleBoxListsAllFirstThenModulesIgnoringCaseAndAccents) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    const auto F = Criar();
    // Sorted without regard to case and accents, "contabil" comes before "Ética" and "Ética"
    // before "Fiscal", although the file lists Fiscal first. Vazio is listed too, even though it
    // names no packages.
    EXPECT_EQ(Itens(F->nCBoxSelecModulo->Items()),
              (QStringList{"Todos", "contabil", "Ética", "Fiscal", "Vazio"}));
    EXPECT_EQ(F->nCBoxSelecModulo->Style(), csDropDownList);
    EXPECT_EQ(F->nLbSelecModulo->Caption(), QStringLiteral("&Módulo"));
    EXPECT_EQ(F->nLbSelecModulo->FocusControl(), F->nCBoxSelecModulo);
}

TEST_F(nFrmLoginPrelvoTest, PackagesOfTheChosenModule) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    const auto F = Criar();
    struct Caso {
        const char* Modulo;  // nullptr: nothing chosen
        QStringList Esperado;
    };
    const Caso Casos[] = {
        // extension made .dll (none: appended), DevExpress skipped, the second pkgA.dll a repeat
        {"Fiscal", {"pkgA.dll", "pkgB.dll"}},
        // only the file name's extension counts; a name with a folder is kept for the loader,
        // which refuses it by name
        {"Ética", {"../fora.dll", "sub/dentro.dll", "y.dll"}},
        {"contabil", {"y.dll", "z.old.dll"}},
        {"Vazio", {}},
        // every module in box order, each name once
        {"Todos", {"y.dll", "z.old.dll", "../fora.dll", "sub/dentro.dll", "pkgA.dll", "pkgB.dll"}},
        {nullptr, {}},
    };
    for (const Caso& C : Casos) {
        // Index -1 clears the selection, which is how the last row asks for the packages of no
        // module at all.
        F->nCBoxSelecModulo->SetItemIndex(
            C.Modulo ? F->nCBoxSelecModulo->Items()->IndexOf(QString::fromUtf8(C.Modulo)) : -1);
        // The list belongs to the caller, so it is held in a unique_ptr and freed on each pass.
        const std::unique_ptr<TStringList> Lista(F->CarregarListaPacotes());
        EXPECT_EQ(Itens(Lista.get()), C.Esperado) << (C.Modulo ? C.Modulo : "(nenhum)");
    }
}

TEST_F(nFrmLoginPrelvoTest, ModuleChosenBySwitchSavedSettingOrAutomaticLogin) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    struct Caso {
        const char* Nome;
        QStringList Argumentos;
        const char* Salvo;  // "Modulo" of [Login]; nullptr: no settings file
        bool Automatico;    // ChecarAutoConectar is asked, as the login does with "Aut"
        QString Esperado;   // the box's text; empty: nothing selected
    };
    const Caso Casos[] = {
        {"switch ignores case", {"/Mod:fiscal"}, nullptr, false, "Fiscal"},
        {"switch beats the saved module", {"-MOD:Contabil"}, "Fiscal", false, "contabil"},
        {"unknown module selects nothing", {"/Mod:Folha"}, "Fiscal", false, ""},
        {"saved module", {}, "FISCAL", false, "Fiscal"},
        {"saved Todos", {}, "Todos", false, "Todos"},
        {"nothing saved", {}, nullptr, false, ""},
        {"automatic login, unknown module: Todos", {"/Auto", "/Mod:Folha"}, "Fiscal", true, "Todos"},
        {"automatic login without Mod: Todos", {"\\AUTOMATICO"}, "Fiscal", true, "Todos"},
        {"automatic login with Mod", {"-aut", "/Mod:ética"}, nullptr, true, "Ética"},
    };
    for (const Caso& C : Casos) {
        // Rows without a saved module need the settings file gone, since an earlier row may have
        // written one.
        QFile::remove(Pasta() + "Tarnex.ini");
        if (C.Salvo) {
            Escrever(QStringLiteral("Tarnex.ini"), QStringLiteral("[Login]\r\nModulo=%1\r\n").arg(C.Salvo));
        }
        // The arguments have to be set before the form is created, because the rows without
        // automatic login check the box straight after creation.
        rtl::SetParams(C.Argumentos);
        const auto F = Criar();
        if (C.Automatico) {
            // No connection is configured, so the product form does not connect.
            EXPECT_FALSE(F->ChecarAutoConectar()) << C.Nome;
        }
        EXPECT_EQ(F->nCBoxSelecModulo->Text(), C.Esperado) << C.Nome;
    }
}

TEST_F(nFrmLoginPrelvoTest, WithoutAutSwitchTheAutomaticLoginIsNotAsked) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    rtl::SetParams({"/Mod:Nada", "Auto"});  // "Auto" without a switch character does not count
    const auto F = Criar();
    EXPECT_FALSE(F->ChecarAutoConectar());
    EXPECT_EQ(F->nCBoxSelecModulo->ItemIndex(), -1);
}

TEST_F(nFrmLoginPrelvoTest, SavesTheModuleWithTheProductItems) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    Escrever(QStringLiteral("Tarnex.ini"), QStringLiteral("[Pemtor]\r\nDataModel=m.ndm\r\n"));
    const auto F = Criar();
    F->nCBoxSelecModulo->SetItemIndex(0);
    F->nEdUsuario->SetText(QStringLiteral("ana"));
    F->GravarConfiguracao();
    // The connection key is written even though none was chosen, with an empty value. The
    // launcher's own key follows the two of the product form, and the other section keeps its
    // line.
    EXPECT_EQ(Secao("Tarnex.ini", "Login"), (QStringList{"Conexao=", "Usuario=ana", "Modulo=Todos"}));
    EXPECT_EQ(Secao("Tarnex.ini", "Pemtor"), (QStringList{"DataModel=m.ndm"}));
}

TEST_F(nFrmLoginPrelvoTest, LoginOnlyModeDisablesTheModuleBox) {
    const auto F = Criar();
    // The mode disables the connection box together with the module box, and turning it off has to
    // give the module box back.
    F->setSomenteLogin(true);
    EXPECT_TRUE(F->SomenteLogin());
    EXPECT_FALSE(F->nCBoxSelecModulo->Enabled());
    EXPECT_FALSE(F->nCBoxConexao->Enabled());
    F->setSomenteLogin(false);
    EXPECT_TRUE(F->nCBoxSelecModulo->Enabled());
}

TEST_F(nFrmLoginPrelvoTest, FocusStartsOnTheModuleBoxWhenNoModuleIsChosen) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    for (const bool Escolhido : {false, true}) {
        rtl::SetParams(Escolhido ? QStringList{"/Mod:Fiscal"} : QStringList{});
        const auto F = Criar();
        F->Show();
        // The focus is first moved away from the module box, so that where it ends up is the work
        // of FormActivate. The form is shown beforehand because a hidden window cannot take the
        // focus.
        F->nEdUsuario->SetFocus();
        F->FormActivate(F.get());
        // With "/Mod:Fiscal" the focus stays on the user box; without it the module box takes
        // over.
        EXPECT_EQ(F->nCBoxSelecModulo->Focused(), !Escolhido) << Escolhido;
        F->Hide();
    }
}

TEST_F(nFrmLoginPrelvoTest, WithoutFilesOnlyTodosNoPackagesAndTheDefaults) {
    // The module is declared outside the inner block so that it outlives the form. Its values are
    // read after the closing brace, when the form has been destroyed and has handed them over.
    TnDMConexao DM;
    {
        const auto F = Criar(&DM);
        EXPECT_EQ(Itens(F->nCBoxSelecModulo->Items()), QStringList{"Todos"});
    }
    EXPECT_EQ(DM.DataModel, QString());
    EXPECT_EQ(DM.DirBaseDll, Pasta() + "Relatorio/DLL");
    EXPECT_EQ(DM.DirBaseFontes(), Pasta() + "Relatorio/DLL");
    EXPECT_EQ(DM.DllRepVar(), QString());
    EXPECT_TRUE(DM.PacotesRegistrados().isEmpty());
    // No message: the scripted fixture fails on any prompt.
}

TEST_F(nFrmLoginPrelvoTest, OnDestroyTheConnectionModuleGetsSettingsDefaultsAndPackages) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    // The newest data model and report-variables library beside the program are the defaults.
    const QDateTime Antes = QDateTime::currentDateTime().addSecs(-600);
    // DataModel.txt is there as a decoy: it matches by name but not by extension, so it must not
    // be taken for a data model.
    for (const char* Nome : {"DataModelVelho.ndm", "DataModelNovo.ndm", "DataModel.txt", "Quellvar.dll"}) {
        Escrever(QString::fromLatin1(Nome), QStringLiteral("x"));
    }
    // Files written one right after the other may carry the same time, so the older one is set
    // back ten minutes explicitly. The file has to be open for setFileTime to work.
    QFile Velho(Pasta() + "DataModelVelho.ndm");
    ASSERT_TRUE(Velho.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Velho.setFileTime(Antes, QFileDevice::FileModificationTime));
    Velho.close();

    struct Caso {
        const char* Nome;
        QString Pemtor;        // the section's lines
        QStringList Esperado;  // DataModel, DirBaseDll, DirBaseFontes, DllRepVar
    };
    // The last row leaves out DirBaseFontes. It then follows DirBaseDll, which is present but
    // empty, so the sources folder is expected empty and not as Relatorio/DLL.
    const Caso Casos[] = {
        {"defaults",
         "",
         {Pasta() + "DataModelNovo.ndm", Pasta() + "Relatorio/DLL", Pasta() + "Relatorio/DLL",
          Pasta() + "Quellvar.dll"}},
        {"only DirBaseDll",
         "DirBaseDll=/r/dll\r\n",
         {Pasta() + "DataModelNovo.ndm", "/r/dll", "/r/dll", Pasta() + "Quellvar.dll"}},
        {"everything set",
         "DataModel=/m/x.ndm\r\nDirBaseDll=/r/dll\r\nDirBaseFontes=/r/src\r\nDllRepVar=/r/v.so\r\n",
         {"/m/x.ndm", "/r/dll", "/r/src", "/r/v.so"}},
        // a key that is there but empty is read as empty, not as the default
        {"empty values", "DataModel=\r\nDirBaseDll=\r\nDllRepVar=\r\n", {"", "", "", ""}},
    };
    for (const Caso& C : Casos) {
        Escrever(QStringLiteral("Tarnex.ini"), "[Login]\r\nModulo=Fiscal\r\n[Pemtor]\r\n" + C.Pemtor);
        // A new module for each row keeps values handed over by the previous form from passing as
        // results of this one.
        TnDMConexao DM;
        // The form is created and destroyed in one statement, since only its destruction is of
        // interest. The saved module Fiscal decides which packages are registered.
        Criar(&DM).reset();
        EXPECT_EQ((QStringList{DM.DataModel, DM.DirBaseDll, DM.DirBaseFontes(), DM.DllRepVar()}), C.Esperado)
            << C.Nome;
        EXPECT_EQ(DM.PacotesRegistrados(), (QStringList{"pkgA.dll", "pkgB.dll"})) << C.Nome;
    }
}

TEST_F(nFrmLoginPrelvoTest, PackageNamesWithAFolderAreNeverLoadedAndNamedOnce) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"),
             QStringLiteral("[Pacotes]\r\nA=../fora.pkg;sub/dentro.pkg;/abs/x.pkg\r\nB=../fora.pkg\r\n"));
    rtl::SetParams({"/Auto"});  // "Todos"
    TnDMConexao DM;
    {
        const auto F = Criar(&DM);
        EXPECT_FALSE(F->ChecarAutoConectar());
    }
    try {
        // The message lists all three refused names, so the loading may not stop at the first one.
        DM.AbrirPacotes();
        ADD_FAILURE() << "loaded";
    } catch (const Exception& E) {
        EXPECT_EQ(
            E.Message(),
            QStringLiteral("Não foi possível carregar os pacotes: ../fora.dll, sub/dentro.dll, /abs/x.dll."));
    }
    EXPECT_EQ(nDMConexao_U::ListaPacotes()->Count(), 0);
    // The package list belongs to the unit and not to DM, so it is closed here rather than left to
    // the next test.
    nDMConexao_U::FecharPacotes();
}

TEST_F(nFrmLoginPrelvoTest, AFormNotOwnedByAConnectionModuleHandsNothingOn) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), Pacotes);
    TComponent Dono;
    // A plain pointer is used because the deletion itself is under test. It happens while the
    // owner, an ordinary component with nothing to receive the values, is still alive.
    auto* F = rtl::CreateForm<TnFrmLoginPrelvo>(&Dono);
    F->nCBoxSelecModulo->SetItemIndex(0);
    EXPECT_NO_THROW(delete F);
}

TEST_F(nFrmLoginPrelvoTest, SettingsOpenedFromTheLoginCarryTheLaunchersTab) {
    const auto F = Criar();
    // The login form opens whatever class this method returns, so comparing the class is enough
    // and no window has to be shown.
    EXPECT_EQ(F->GetFrmConfigConexao(), TnFrmConfigConexaoPrelvo::StaticClass());
}

}  // namespace
