// TnBaseDef: the list of properties for the editing frame and its ignore file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "core/nUtilDll.h"
#include "frames/nDefBaseDll.h"
#include "platform/classes/StringList.h"

namespace {

// A minimal concrete class over the abstract TnBaseDef, so that the tests can construct one and
// watch what the base does. The class matters as well as the method: the base looks for an ignore
// file named after the object's own class, here "TnDefTeste.ign.txt", loads it during construction
// and again on CarregarLista.
class TnDefTeste : public TnBaseDef {
    TARNEX_CLASS(TnDefTeste, TnBaseDef)
public:
    // A null AClass is replaced by this class's own StaticClass(), so the base receives TnDefTeste
    // and not its own class.
    explicit TnDefTeste(TComponent* AOwner = nullptr, TClass AClass = nullptr)
        : TnBaseDef(AOwner, AClass != nullptr ? AClass : StaticClass()) {}
    QString Gerar(const QString& ADirBase, bool AAlterarPacote) override {
        // "/saida" with true gives "/saida/pacote"; with false the folder comes back unchanged.
        return ADirBase + (AAlterarPacote ? QStringLiteral("/pacote") : QString());
    }
};

TARNEX_IMPLEMENT_CLASS(TnDefTeste) {}

// Runs each test with a fresh plug-in folder; the current folder is another one.
class nDefBaseDll_TnBaseDef : public ::testing::Test {
protected:
    void SetUp() override {
        FOld = QDir::currentPath();
        // Count is static and goes up before use, so the tests of one run get def-1, def-2 and so
        // on, and a file written by one test is not found by the next.
        FFolder = QDir(qEnvironmentVariable("TMPDIR")).filePath(QStringLiteral("def-%1").arg(++Count));
        QDir().mkpath(FFolder);
        QDir().mkpath(FFolder + QStringLiteral("-cwd"));
        // The sibling "-cwd" folder keeps the current folder apart from the plug-in folder;
        // without it a file read from the wrong place would go unnoticed.
        QDir::setCurrent(FFolder + QStringLiteral("-cwd"));
        nUtilDll::DefinirPastasPlugins({FFolder});
    }
    void TearDown() override {
        // Both settings outlive the fixture object, so they are put back before another test runs.
        nUtilDll::RestaurarPastasPlugins();
        QDir::setCurrent(FOld);
    }
    void WriteCwdFile(const QString& Name, const QByteArray& Bytes) {
        QFile File(QDir::current().filePath(Name));
        // A failed open ends this helper but not the test that called it.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    void WriteFile(const QString& Name, const QByteArray& Bytes) {
        QFile File(QDir(FFolder).filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }

    QString FOld;
    QString FFolder;
    static inline int Count = 0;
};

TEST_F(nDefBaseDll_TnBaseDef, StartsEmptyAndIgnoringWithoutAFile) {
    TnDefTeste Def;
    EXPECT_EQ(Def.List()->Count(), 0);
    EXPECT_TRUE(Def.ListIsIgnore());
    EXPECT_FALSE(Def.ListIsFull());
    EXPECT_EQ(Def.Gerar(QStringLiteral("/saida"), true), QStringLiteral("/saida/pacote"));
}

TEST_F(nDefBaseDll_TnBaseDef, LoadsTheIgnoreFileOfItsOwnClass) {
    WriteFile(QStringLiteral("TnDefTeste.ign.txt"), "Name\r\nTag\r\nFonte.Tamanho\r\n");
    // A decoy: if the base class's name were used for the lookup, "Outro" would turn up in the
    // list.
    WriteFile(QStringLiteral("TnBaseDef.ign.txt"), "Outro\r\n");
    TnDefTeste Def;
    EXPECT_EQ(Def.List()->ToStringList(), (QStringList{"Name", "Tag", "Fonte.Tamanho"}));

    // CarregarLista reloads the file as it is now.
    WriteFile(QStringLiteral("TnDefTeste.ign.txt"), "Caption\r\n");
    Def.CarregarLista();
    EXPECT_EQ(Def.List()->ToStringList(), QStringList{"Caption"});
}

TEST_F(nDefBaseDll_TnBaseDef, AnIgnoreFileInTheCurrentFolderIsNotRead) {
    WriteCwdFile(QStringLiteral("TnDefTeste.ign.txt"), "Senha\r\n");
    TnDefTeste Def;
    EXPECT_EQ(Def.List()->Count(), 0);
    Def.CarregarLista();
    EXPECT_EQ(Def.List()->Count(), 0);
}

TEST_F(nDefBaseDll_TnBaseDef, ListSetterCopies) {
    TnDefTeste Def;
    TStringList Source;
    Source.Add(QStringLiteral("A"));
    Source.Add(QStringLiteral("B"));
    Def.SetList(&Source);
    // Emptying the source after the call shows whether the lines were copied or merely referred
    // to.
    Source.Clear();
    EXPECT_EQ(Def.List()->ToStringList(), (QStringList{"A", "B"}));
    EXPECT_NE(Def.List(), &Source);
    EXPECT_THROW(Def.SetList(nullptr), EConvertError);
    Def.SetListIsIgnore(false);
    Def.SetListIsFull(true);
    EXPECT_FALSE(Def.ListIsIgnore());
    EXPECT_TRUE(Def.ListIsFull());
}

TEST_F(nDefBaseDll_TnBaseDef, IsAbstractAndOwned) {
    EXPECT_TRUE(TnBaseDef::StaticClass()->IsAbstract());
    TComponent Owner;
    // No delete follows, since Def is registered with Owner, which holds it as its single
    // component.
    auto* Def = new TnDefTeste(&Owner);
    EXPECT_EQ(Owner.ComponentCount(), 1);
    EXPECT_EQ(Def->Owner(), &Owner);
}

}  // namespace
