/*
 * Checks two units: file associations and help pages. Each association test starts without its
 * class keys and with XDG_DATA_HOME in a temporary folder, calls nUtilArquivo, then reads back
 * both the registry and the desktop, MIME and default-application files it wrote. The help tests
 * put a recorder in place of the URL opener and compare the page names it collected. Registry and
 * help settings live outside the fixtures, so tests clear what they depend on first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <vector>

#include "core/nUtilArquivo/Registro.h"
#include "core/nUtilHelp.h"
#include "platform/classes/Component.h"
#include "platform/classes/Registry.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// A control with a help keyword, as the help routines see it through its published properties.
class TControleAjuda : public TComponent {
    // Goes with TARNEX_IMPLEMENT_CLASS at the end of the file, which publishes HelpKeyword. The
    // help code gets a plain TComponent pointer and can reach the field only through that entry.
    TARNEX_CLASS(TControleAjuda, TComponent)
public:
    using TComponent::TComponent;
    QString HelpKeyword;
};

// A missing key gives "<sem chave>", so a failed comparison shows whether the key or only its
// value was absent. Without Valor the key's default value is read.
QString Ler(HKEY Raiz, const QString& Chave, const QString& Valor = QString()) {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(Raiz);
    if (!Reg.OpenKeyReadOnly(Chave))
        return QStringLiteral("<sem chave>");
    return Reg.ReadString(Valor);
}

bool Existe(HKEY Raiz, const QString& Chave) {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(Raiz);
    return Reg.KeyExists(Chave);
}

// The true passed to OpenKey creates the key when absent. A failed ASSERT_TRUE leaves only this
// helper, not the calling test, which then goes on without the value.
void Escrever(HKEY Raiz, const QString& Chave, const QString& Nome, const QString& Valor) {
    TRegistry Reg;
    Reg.SetRootKey(Raiz);
    ASSERT_TRUE(Reg.OpenKey(Chave, true));
    Reg.WriteString(Nome, Valor);
}

// The outcome of DeleteKey is not asserted, because SetUp calls this whether or not an earlier
// test left the key.
void Apagar(HKEY Raiz, const QString& Chave) {
    TRegistry Reg;
    Reg.SetRootKey(Raiz);
    Reg.DeleteKey(Chave);
}

// Ends with a backslash so that an extension with its dot can follow directly, as in FileExts +
// ".nhz\\UserChoice".
const QString FileExts = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\");

class RegistroAssociacaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its data folder.
        ASSERT_TRUE(FDados.isValid());
        Apagar(HKEY_CLASSES_ROOT, "Tarnex.Relatorio");
        Apagar(HKEY_CLASSES_ROOT, ".nhz");
    }
    QString Dados(const QString& Nome) const { return FDados.path() + u'/' + Nome; }

    // Must stay declared before FEnv, whose initializer reads FDados.path(). Destruction runs the
    // other way round, so FEnv goes before the folder it names.
    QTemporaryDir FDados{testutil::TempPath(QStringLiteral("xdgdata-XXXXXX"))};
    testutil::TScopedEnv FEnv{"XDG_DATA_HOME", FDados.path()};
};

TEST_F(RegistroAssociacaoTest, AssociarExtensaoWritesClassKeysAndDesktopFiles) {
    // An earlier user choice for .nhz must be gone after the association. The .pdf key beside it
    // shows that the removal is limited to the extension given.
    Escrever(HKEY_CURRENT_USER, FileExts + ".nhz\\UserChoice", "Progid", "Outro");
    Escrever(HKEY_CURRENT_USER, FileExts + ".pdf", "", "x");
    nUtilArquivo::AssociarExtensao("", "Tarnex.Relatorio", "/opt/t/Lorvik", "nhz", "/p");

    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, "Tarnex.Relatorio"), "Tarnex.Relatorio");
    // The program path is quoted and "%1" holds the file's place; the print command adds the
    // parameters after it. The extension is passed as "nhz" and gets its dot in the key.
    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\shell\\open\\command"), "\"/opt/t/Lorvik\" \"%1\"");
    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\shell\\print\\command"),
              "\"/opt/t/Lorvik\" \"%1\" /p");
    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, ".nhz"), "Tarnex.Relatorio");
    EXPECT_FALSE(Existe(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\DefaultIcon"));
    EXPECT_FALSE(Existe(HKEY_CURRENT_USER, FileExts + ".nhz"));
    EXPECT_TRUE(Existe(HKEY_CURRENT_USER, FileExts + ".pdf"));  // other extensions stay

    const QString Desktop =
        QString::fromUtf8(testutil::ReadAll(Dados("applications/Tarnex.Relatorio.desktop")));
    // The MIME type is the class name in lower case behind "application/x-", so Tarnex.Relatorio
    // becomes application/x-tarnex.relatorio. The same name must appear in the desktop entry, the
    // MIME package and mimeapps.list, or the three would not refer to each other.
    EXPECT_TRUE(Desktop.startsWith("[Desktop Entry]\n")) << Desktop.toStdString();
    EXPECT_TRUE(Desktop.contains("\nExec=/opt/t/Lorvik %f\n")) << Desktop.toStdString();
    EXPECT_TRUE(Desktop.contains("\nMimeType=application/x-tarnex.relatorio;\n"));
    EXPECT_TRUE(Desktop.contains("[Desktop Action Imprimir]\nName=Imprimir\nExec=/opt/t/Lorvik %f /p\n"));
    EXPECT_FALSE(Desktop.contains("Icon="));
    const QString Mime = QString::fromUtf8(testutil::ReadAll(Dados("mime/packages/Tarnex.Relatorio.xml")));
    EXPECT_TRUE(Mime.contains("<mime-type type=\"application/x-tarnex.relatorio\">"));
    EXPECT_TRUE(Mime.contains("<glob pattern=\"*.nhz\"/>"));
    const QString Padroes = QString::fromUtf8(
        testutil::ReadAll(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list")));
    EXPECT_TRUE(Padroes.contains(
        "[Default Applications]\napplication/x-tarnex.relatorio=Tarnex.Relatorio.desktop;\n"))
        << Padroes.toStdString();

    // Again, with an icon and without print parameters: the print command stays, one default line.
    nUtilArquivo::AssociarExtensao("/opt/t/icone.png", "Tarnex.Relatorio", "/opt/meu prog/Lor\"vik", "nhz",
                                   "");
    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\DefaultIcon"), "/opt/t/icone.png");
    // The registry keeps the first program's print command, while the open command is replaced.
    // The desktop file is written anew as a whole, so its Imprimir action disappears.
    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\shell\\print\\command"),
              "\"/opt/t/Lorvik\" \"%1\" /p");
    EXPECT_EQ(Ler(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\shell\\open\\command"),
              "\"/opt/meu prog/Lor\"vik\" \"%1\"");
    const QString Desktop2 =
        QString::fromUtf8(testutil::ReadAll(Dados("applications/Tarnex.Relatorio.desktop")));
    // The space makes quotes necessary, and the inner quote is escaped twice: first to \" as a
    // quoted argument, then its backslash is doubled as a desktop file string. The file therefore
    // holds Lor\\"vik.
    EXPECT_TRUE(Desktop2.contains("\nExec=\"/opt/meu prog/Lor\\\\\"vik\" %f\n")) << Desktop2.toStdString();
    EXPECT_TRUE(Desktop2.contains("\nIcon=/opt/t/icone.png\n"));
    EXPECT_FALSE(Desktop2.contains("Imprimir"));
    const QString Padroes2 = QString::fromUtf8(
        testutil::ReadAll(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list")));
    // The second association must replace the line for this type; appending would give a count of
    // 2.
    EXPECT_EQ(Padroes2.count("application/x-tarnex.relatorio="), 1);
}

TEST_F(RegistroAssociacaoTest, ExtensaoAssociadaHoldsUntilSomethingIsMissingOrNamesAnotherProgram) {
    // Asks with the same arguments that Associar registers, so a false answer can come only from a
    // change made to the stored state.
    const auto Associada = [] {
        return nUtilArquivo::ExtensaoAssociada("", "Tarnex.Relatorio", "/opt/t/Lorvik", "nhz", "/p");
    };
    const auto Associar = [] {
        nUtilArquivo::AssociarExtensao("", "Tarnex.Relatorio", "/opt/t/Lorvik", "nhz", "/p");
    };
    EXPECT_FALSE(Associada());
    Associar();
    EXPECT_TRUE(Associada());
    EXPECT_FALSE(nUtilArquivo::ExtensaoAssociada("", "Tarnex.Relatorio", "/opt/outro/Lorvik", "nhz", "/p"));
    // The request names an icon although none was registered, so the icon takes part in the
    // comparison too.
    EXPECT_FALSE(
        nUtilArquivo::ExtensaoAssociada("/opt/t/i.png", "Tarnex.Relatorio", "/opt/t/Lorvik", "nhz", "/p"));

    const QString MimeApps = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
    // Each Mudar spoils a single part of a complete association. The cases cover the registry
    // keys, the Explorer choice and the files, since one wrong part is enough for the answer to be
    // false.
    const struct {
        const char* Nome;
        std::function<void()> Mudar;
    } Casos[] = {
        {"open command of another program",
         [] {
             Escrever(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\shell\\open\\command", "",
                      "\"/velho/Lorvik\" \"%1\"");
         }},
        {"print command missing", [] { Apagar(HKEY_CLASSES_ROOT, "Tarnex.Relatorio\\shell\\print"); }},
        {"extension of another type", [] { Escrever(HKEY_CLASSES_ROOT, ".nhz", "", "Outro"); }},
        {"Explorer choice",
         [] { Escrever(HKEY_CURRENT_USER, FileExts + ".nhz\\UserChoice", "Progid", "Outro"); }},
        {"desktop entry missing", [this] { QFile::remove(Dados("applications/Tarnex.Relatorio.desktop")); }},
        {"desktop entry of another program",
         [this] {
             const QByteArray Velho = testutil::ReadAll(Dados("applications/Tarnex.Relatorio.desktop"));
             testutil::WriteAll(Dados("applications/Tarnex.Relatorio.desktop"),
                                QByteArray(Velho).replace("/opt/t/Lorvik", "/velho/Lorvik"));
         }},
        {"MIME type missing", [this] { QFile::remove(Dados("mime/packages/Tarnex.Relatorio.xml")); }},
        {"another default application",
         [MimeApps] {
             testutil::WriteAll(MimeApps,
                                "[Default Applications]\napplication/x-tarnex.relatorio=outro.desktop;\n");
         }},
    };
    // Associar runs again at the end of each round, so the next case starts from a complete
    // association. It also proves that a new call repairs the damage just done.
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        C.Mudar();
        EXPECT_FALSE(Associada());
        Associar();
        EXPECT_TRUE(Associada());
    }
}

TEST_F(RegistroAssociacaoTest, FailureNamesTheExtension) {
    // The registry's folder lies below a plain file: nothing can be written.
    testutil::WriteAll(Dados("arquivo"), "x");
    // Overrides the registry folder for this test alone; the object ends with the test's scope.
    testutil::TScopedEnv Registro("TARNEX_REGISTRY_DIR", Dados("arquivo/registro"));
    try {
        nUtilArquivo::AssociarExtensao("", "Tarnex.Relatorio", "/opt/t/Lorvik", "nhz", "/p");
        FAIL() << "no exception";
    } catch (const Exception& E) {
        // Only the start is compared, because what follows "Msg Original: " is the text of the
        // underlying failure.
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral(
            "Não foi possível criar o registro da extensão nhz! Verifique os direitos de usuário do "
            "Sistema Operacional.\r\nMsg Original: ")))
            << E.Message().toStdString();
    }
}

TEST_F(RegistroAssociacaoTest, RegistryReadersGiveFoldersOrNothing) {
    // Removes the whole branch so that both readers first meet missing keys, for which they must
    // return an empty string and not raise.
    Apagar(HKEY_LOCAL_MACHINE, "SOFTWARE");
    EXPECT_EQ(nUtilArquivo::PegarDirProgramFiles(), QString());
    EXPECT_EQ(nUtilArquivo::PegarDirInstalacaoFirebird(), QString());
    Escrever(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
             "/opt/programas/");
    Escrever(HKEY_LOCAL_MACHINE, "SOFTWARE\\Firebird Project\\Firebird Server\\Instances", "DefaultInstance",
             "/usr/lib/firebird/3.0/");
    // The two readers differ on the final slash: "/opt/programas/" loses it, while the Firebird
    // folder is returned as stored.
    EXPECT_EQ(nUtilArquivo::PegarDirProgramFiles(), "/opt/programas");
    EXPECT_EQ(nUtilArquivo::PegarDirInstalacaoFirebird(), "/usr/lib/firebird/3.0/");
    {
        // The block ends Reg's life before the reader opens the same key. The integer then stands
        // where text is expected, and the reader must answer with an empty string.
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(Reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false));
        Reg.WriteInteger("ProgramFilesDir", 1);  // a value of another type
    }
    EXPECT_EQ(nUtilArquivo::PegarDirProgramFiles(), QString());
    Apagar(HKEY_LOCAL_MACHINE, "SOFTWARE");
}

// Replaces the URL opener with one that only records, so no browser starts. FAbertos keeps the
// order of the calls, which the tests compare as a list.
class AjudaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPasta.isValid());
        nUtilHelp::ReiniciarAjuda();
        // The lambda holds this, so it must not be called after the fixture is destroyed; TearDown
        // therefore calls ReiniciarAjuda first.
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
            FAbertos.push_back(Url);
            return true;
        });
    }
    void TearDown() override { nUtilHelp::ReiniciarAjuda(); }
    // The page names opened, without the help folder.
    QStringList Paginas() const {
        // The extra 1 skips the slash after the folder: with /tmp/ajuda-ab12, 15 characters long,
        // mid(16) turns /tmp/ajuda-ab12/a_b.html into a_b.html.
        QStringList R;
        for (const QUrl& U : FAbertos)
            R << U.toLocalFile().mid(FPasta.path().size() + 1);
        return R;
    }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("ajuda-XXXXXX"))};
    std::vector<QUrl> FAbertos;
};

TEST_F(AjudaTest, TopicsOpenTheirPageInTheHelpFolder) {
    // A topic loses ".htm", its remaining dots become underscores and ".html" is added:
    // rel.vendas.htm gives rel.vendas, then rel_vendas.html.
    nUtilHelp::DefinirArquivoAjuda(FPasta.path());
    nUtilHelp::AbrirAjuda("rel.vendas.htm");
    nUtilHelp::AbrirAjuda("nFrmCadastro.htm");
    nUtilHelp::AbrirAjuda("semExtensao");
    nUtilHelp::AbrirAjuda("a.htm.b.htm");  // every occurrence of the extension goes
    TComponent Form;
    Form.SetName("frmCadastro");
    // A plain TComponent publishes no HelpKeyword, so its name serves as the topic. A keyword that
    // is not empty takes precedence over the name, as Controle shows next.
    nUtilHelp::AbrirAjudaComponente(&Form);
    TControleAjuda Controle;
    Controle.SetName("edtBusca");
    Controle.HelpKeyword = "nFrmBusca.htm";
    nUtilHelp::AbrirAjudaComponente(&Controle);
    Controle.HelpKeyword.clear();
    nUtilHelp::AbrirAjudaComponente(&Controle);  // an empty keyword: the name
    TComponent SemNome;
    nUtilHelp::AbrirAjudaComponente(&SemNome);  // nothing to open
    // Eight calls give seven pages, because the component with neither keyword nor name opens
    // none.
    EXPECT_EQ(Paginas(), QStringList({"rel_vendas.html", "nFrmCadastro.html", "semExtensao.html", "a_b.html",
                                      "frmCadastro.html", "nFrmBusca.html", "edtBusca.html"}));
    EXPECT_TRUE(FAbertos.front().isLocalFile());
}

TEST_F(AjudaTest, MissingHelpFileRaises) {
    // Covers both an unset help folder and one that does not exist. ADD_FAILURE, unlike FAIL, does
    // not return, so the second case still runs if the first raises nothing.
    for (const QString& Arquivo : {QString(), FPasta.path() + "/nao_existe"}) {
        nUtilHelp::DefinirArquivoAjuda(Arquivo);
        try {
            nUtilHelp::AbrirAjuda("a.htm");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Arquivo de ajuda não encontrado!"));
        }
    }
    EXPECT_TRUE(FAbertos.empty());
}

}  // namespace

// Without this entry AbrirAjudaComponente would find no keyword on Controle and fall back to its
// name, opening edtBusca.html in place of nFrmBusca.html.
TARNEX_IMPLEMENT_CLASS(TControleAjuda) {
    P.String("HelpKeyword", &TControleAjuda::HelpKeyword);
}
