// Run-time packages by module: the list read from the product's packages ini and the loading of
// the libraries whose modules meet the program's range, from real plug-in files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/nUtil/Produto.h"
#include "core/nUtilDll.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/StringList.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nFraProgresso_U.h"

#include "TarnexPaths.h"
#include "ui/nGauge_U.h"

namespace {

// Each load of the test package, with the progress the frame showed at that moment.
struct TCarga {
    // -1 in both fields means that no progress frame existed at the time of the load.
    int Posicao = -1;
    int Maximo = -1;
};
// Filled by the hook below, one entry per load, so its size counts the loads. It is global and has
// to be cleared for each test.
std::vector<TCarga> Cargas;

}  // namespace

// Exported with C linkage so that a library loaded at run time can find it by its plain name.
extern "C" __attribute__((visibility("default"))) void TarnexTestePacoteCarregado() {
    TCarga Carga;
    if (TnFraProgresso* Fra = nFraProgresso_U::FraProgressoPadrao()) {
        Carga.Posicao = Fra->pgTotal->Progress();
        Carga.Maximo = Fra->pgTotal->MaxValue();
    }
    Cargas.push_back(Carga);
}

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

QString Codigo(int I) {
    return nUtilModulo::PegarCodigoModulo(TnPerModulo(I));
}
QString Nome(int I) {
    return EnumInfoOf(TnPerModulo{}).NameOf(I);
}

class PacotesTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes its files
        // without a valid folder.
        ASSERT_TRUE(FPasta.isValid());
        // The product name read from here is the first part of the ini's name, Tarnex.Pacotes.ini.
        // Only this version file is written; Prog itself is not created.
        testutil::WriteAll(Caminho(QStringLiteral("Prog.versioninfo")), "[041604E4]\r\nProductName=Tarnex\r\n");
        nUtil::DefinirArquivoPrograma(Caminho(QStringLiteral("Prog")));
        Cargas.clear();
    }
    void TearDown() override {
        // The loaded packages and the module range are state of the whole process, so both are put
        // back for the next test: packages closed, range from 0 to the last module.
        nDMConexao_U::FecharPacotes();
        nUtilModulo::FnPerModuloLow = 0;
        nUtilModulo::FnPerModuloHigh = TnPerModuloCount - 1;
        nUtil::ReiniciarProduto();
        testutil::TScriptedFixture::TearDown();
    }
    QString Pasta() const { return FPasta.path(); }
    QString Caminho(const QString& Nome) const { return FPasta.path() + u'/' + Nome; }
    void Ini(const QByteArray& Texto) { testutil::WriteAll(Caminho(QStringLiteral("Tarnex.Pacotes.ini")), Texto); }
    // lib<Nome>.so, a copy of the test package declaring Modulo (none when null).
    void Pacote(const QString& Nome, const QString& Modulo, bool Valido = true) {
        const QString Arquivo = Caminho(QStringLiteral("lib") + Nome + QStringLiteral(".so"));
        if (Valido) {
            // The packages of a test are copies of one library under different names. QFile::copy
            // does not overwrite, so a name can be used once per test, and a failure here leaves
            // only Pacote, not the test.
            ASSERT_TRUE(QFile::copy(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/libpacote_modulo.so"), Arquivo));
        } else {
            // The file exists but holds plain text, so finding it succeeds and loading it fails.
            testutil::WriteAll(Arquivo, "não é uma biblioteca");
        }
        // Null and empty differ: null writes no version file at all, while an empty text would
        // write an empty Modulo entry.
        if (!Modulo.isNull()) {
            testutil::WriteAll(Arquivo + QStringLiteral(".versioninfo"), "[041604E4]\r\nModulo=" + Modulo.toUtf8() + "\r\n");
        }
    }
    // The object slot of an entry carries the library's handle as a number; 0 means this call did
    // not load it.
    static quintptr Handle(const TStrings& Lista, int I) { return reinterpret_cast<quintptr>(Lista.Objects(I)); }

    // Removed with the fixture object, that is, after TearDown has closed the packages loaded from
    // it.
    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("pacotes-XXXXXX"))};
};

TEST_F(PacotesTest, PegarListaPacotesTakesEachModuleOfTheSetAscendingOnceEach) {
    Ini("[Pacotes]\r\n" + Codigo(3).toUtf8() + "=pacoteC;pacoteA\r\n" + Codigo(0).toUtf8() +
        "=pacoteA;pacoteB.bpl\r\n" + Codigo(5).toUtf8() + "=a;;b;../fora;\x01;" + QByteArray(200, 'n') + "\r\n" +
        Codigo(6).toUtf8() + "=" + QByteArray(64 * 1024, 'z') + "\r\n");
    TStringList Lista;
    // Module 0 comes first although the set names 3 first: pacoteA and pacoteB, then pacoteC. The
    // second pacoteA is skipped, and both a missing extension and .bpl turn into .dll.
    nUtilForm::PegarListaPacotes(Pasta(), {TnPerModulo(3), TnPerModulo(0)}, &Lista);
    EXPECT_EQ(S(Lista.ToStringList().join(u',')), "pacoteA.dll,pacoteB.dll,pacoteC.dll");

    TStringList Hostil;
    nUtilForm::PegarListaPacotes(Pasta(), {TnPerModulo(5), TnPerModulo(6), TnPerModulo(7)}, &Hostil);
    // Module 5 gives a, b and the long name; the empty entry, the one with a path and the control
    // character are left out. Module 6 gives one huge name and module 7, which has no key,
    // nothing.
    ASSERT_EQ(Hostil.Count(), 4);
    EXPECT_EQ(S(Hostil.Strings(0)), "a.dll");
    EXPECT_EQ(S(Hostil.Strings(1)), "b.dll");
    // 200 letters plus the four characters of ".dll"; the next line adds the same four to 65536.
    EXPECT_EQ(Hostil.Strings(2).size(), 204);
    EXPECT_EQ(Hostil.Strings(3).size(), 64 * 1024 + 4);

    // The program's range.
    nUtilModulo::FnPerModuloLow = 1;
    nUtilModulo::FnPerModuloHigh = 3;
    TStringList Faixa;
    nUtilForm::PegarListaPacotesFaixa(Pasta(), &Faixa);
    // Of the modules 1 to 3 only 3 has a key, so its entries appear in the order of the ini.
    // pacoteB belongs to module 0 and stays out.
    EXPECT_EQ(S(Faixa.ToStringList().join(u',')), "pacoteC.dll,pacoteA.dll");

    EXPECT_EQ(S(testutil::RaisedMessage([&] { nUtilForm::PegarListaPacotes(Pasta(), {TnPerModulo(0)}, nullptr); })),
              "PegarListaPacotes _APacotes não pode esta nil.");
}

TEST_F(PacotesTest, WithoutThePackagesIniTheListStaysEmpty) {
    TStringList Lista;
    // No test file stands in for the ini here: a missing one is an empty list and not an error.
    nUtilForm::PegarListaPacotesFaixa(Pasta(), &Lista);
    EXPECT_EQ(Lista.Count(), 0);
    nUtilForm::AbrirPacotesPasta(Pasta(), &Lista);  // nothing to load, no notice
    EXPECT_EQ(Lista.Count(), 0);
    EXPECT_TRUE(Cargas.empty());
}

TEST_F(PacotesTest, AbrirPacotesPastaLoadsOnlyWhatMeetsTheRangeAndIsNotListed) {
    nUtilModulo::FnPerModuloLow = 2;
    nUtilModulo::FnPerModuloHigh = 4;
    // One module inside the range 2 to 4 is enough: 3 lets pacA in although 50 lies outside. pacB
    // declares only 50 and is refused.
    Pacote(QStringLiteral("pacA"), Nome(50) + u';' + Nome(3));
    Pacote(QStringLiteral("pacB"), Nome(50));
    Pacote(QStringLiteral("pacC"), Nome(2));
    Pacote(QStringLiteral("pacD"), Nome(4), false);
    Pacote(QStringLiteral("pacE"), QString());
    // The ini lists pacB under module 2, but what counts for loading is the module that the
    // library itself declares.
    Ini("[Pacotes]\r\n" + Codigo(2).toUtf8() + "=pacB;pacC;pacD\r\n" + Codigo(3).toUtf8() + "=pacA.bpl;pacE\r\n");
    // An invented number, so that the check further down can tell that the entry for pacC was left
    // untouched.
    const quintptr HandleC = 999999;
    ASSERT_TRUE(nDMConexao_U::AdicionarPacote(QStringLiteral("pacC.dll"), HandleC));
    // pacE declares no module: the developer notice, shown while the frame counts its entry.
    int PosicaoNoAviso = -1;
    // Runs inside AbrirPacotesPasta, when the notice opens. The position is saved here because the
    // frame no longer exists once the call has returned.
    Script.ExpectModal().Do([&](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_TRUE(Form->GetMessage().startsWith(QStringLiteral("function PegarModuloAtual(_AFileName = '")));
        EXPECT_TRUE(Form->GetMessage().contains(QStringLiteral("libpacE.so")));
        if (TnFraProgresso* Fra = nFraProgresso_U::FraProgressoPadrao()) {
            PosicaoNoAviso = Fra->pgTotal->Progress();
        }
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });

    TStringList Lista;
    // Lista goes in empty and comes back filled from the ini: the entries of module 2, then those
    // of module 3.
    nUtilForm::AbrirPacotesPasta(Pasta(), &Lista);
    ASSERT_EQ(S(Lista.ToStringList().join(u',')), "pacB.dll,pacC.dll,pacD.dll,pacA.dll,pacE.dll");
    EXPECT_EQ(Handle(Lista, 0), 0u);  // out of range
    EXPECT_EQ(Handle(Lista, 1), 0u);  // listed already
    EXPECT_EQ(Handle(Lista, 2), 0u);  // no library
    EXPECT_NE(Handle(Lista, 3), 0u);  // loaded
    EXPECT_EQ(Handle(Lista, 4), 0u);  // no module
    ASSERT_EQ(Cargas.size(), 1u);
    EXPECT_EQ(Cargas[0].Maximo, 5);
    // pacB, pacC and pacD come before pacA, which makes 3 steps; pacA itself makes it 4 when pacE
    // brings up its notice.
    EXPECT_EQ(Cargas[0].Posicao, 3);  // one step per entry before it, loaded or not
    EXPECT_EQ(PosicaoNoAviso, 4);
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr);
    // The class is known by name only because loading pacA registered it.
    EXPECT_NE(GetClass(QStringLiteral("TPacoteModuloTeste")), nullptr);

    TStringList* Carregados = nDMConexao_U::ListaPacotes();
    // The list is searched without regard to case.
    const Integer IndiceA = Carregados->IndexOf(QStringLiteral("PACA.DLL"));
    ASSERT_GE(IndiceA, 0);
    EXPECT_EQ(nDMConexao_U::HandlePacote(IndiceA), Handle(Lista, 3));
    EXPECT_EQ(nDMConexao_U::HandlePacote(Carregados->IndexOf(QStringLiteral("pacC.dll"))), HandleC);
    // A library that fails to load is not entered among the loaded packages.
    EXPECT_LT(Carregados->IndexOf(QStringLiteral("pacD.dll")), 0);

    // Again: everything listed now or out of range, nothing loaded.
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("button0")); });
    // pacE never entered the list of loaded packages, so its notice comes up a second time and
    // needs the modal scripted above.
    nUtilForm::AbrirPacotesPasta(Pasta(), &Lista);
    // The slot tells what this call loaded, so pacA falls back to 0 although it is still open.
    EXPECT_EQ(Handle(Lista, 3), 0u);
    EXPECT_EQ(Cargas.size(), 1u);
}

TEST_F(PacotesTest, ARunTimePackageThatDoesNotLoadEndsTheLoopAndFreesTheFrame) {
    Pacote(QStringLiteral("quebrado"), Nome(1), false);
    Pacote(QStringLiteral("depois"), Nome(1));
    TStringList Lista;
    // The .bpl ending decides how a failure is treated: here it raises, while the broken pacD.dll
    // of the previous test was just passed over.
    Lista.Add(QStringLiteral("quebrado.bpl"));
    Lista.Add(QStringLiteral("depois.dll"));
    EXPECT_EQ(S(testutil::RaisedMessage([&] { nUtilForm::AbrirPacotesPasta(Pasta(), &Lista); })),
              "Não foi possível carregar o pacote quebrado.bpl.");
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr);
    // depois.dll could be loaded but comes after the failure, so the loop never reached it.
    EXPECT_TRUE(Cargas.empty());

    // A run-time package that loads is a plug-in library of its stem.
    Lista.Clear();
    // The ending is recognised in capitals too, and "depois.BPL" leads to libdepois.so.
    Lista.Add(QStringLiteral("depois.BPL"));
    nUtilForm::AbrirPacotesPasta(Pasta(), &Lista);
    EXPECT_NE(Handle(Lista, 0), 0u);
    EXPECT_EQ(Cargas.size(), 1u);
}

}  // namespace
