#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"

#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string S(const QString& Text) {
    return Text.toStdString();
}

using testutil::TScopedEnv;

class Registry : public ::testing::Test {
protected:
    Registry() : FDir(QDir::tempPath() + "/registro-XXXXXX"), FEnv("TARNEX_REGISTRY_DIR", FDir.path()) {}

    QString FileText(const char* Root = "HKEY_CURRENT_USER") const {
        QFile file(FDir.filePath(QString(Root) + ".ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void PutFile(const QByteArray& Bytes, const char* Root = "HKEY_CURRENT_USER") const {
        QFile file(FDir.filePath(QString(Root) + ".ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
    }

    static QStringList Keys(const TRegistry& Reg) {
        TStringList list;
        Reg.GetKeyNames(list);
        return list.ToStringList();
    }

    static QStringList Values(const TRegistry& Reg) {
        TStringList list;
        Reg.GetValueNames(list);
        return list.ToStringList();
    }

    QTemporaryDir FDir;
    TScopedEnv FEnv;
};

// The message of the ERegistryException that Action raises, or "(nothing raised)".
std::string RaisedBy(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const ERegistryException& e) {
        return S(e.Message());
    }
    return "(nothing raised)";
}
}

TEST_F(Registry, StorageFollowsTheEnvironment) {
    const bool machine = QFileInfo("/var/lib/tarnex/registry").isDir() &&
                         ::access("/var/lib/tarnex/registry", W_OK) == 0;
    const QString machineFolder = machine ? "/var/lib/tarnex/registry" : "/xdg/tarnex/registry";
    struct Case { QString registryDir, xdg, home; HKEY root; QString expected; };
    const Case cases[] = {
        {"/reg", "/xdg", "/casa", HKEY_CURRENT_USER, "/reg/HKEY_CURRENT_USER.ini"},
        {"/reg", "/xdg", "/casa", HKEY_LOCAL_MACHINE, "/reg/HKEY_LOCAL_MACHINE.ini"},
        {"/reg", "/xdg", "/casa", HKEY_CLASSES_ROOT, "/reg/HKEY_CLASSES_ROOT.ini"},
        {"/reg", "/xdg", "/casa", HKEY_USERS, "/reg/HKEY_USERS.ini"},
        {QString(), "/xdg", "/casa", HKEY_CURRENT_USER, "/xdg/tarnex/registry/HKEY_CURRENT_USER.ini"},
        {QString(), QString(), "/casa", HKEY_CURRENT_USER, "/casa/.config/tarnex/registry/HKEY_CURRENT_USER.ini"},
        {QString(), "/xdg", "/casa", HKEY_USERS, "/xdg/tarnex/registry/HKEY_USERS.ini"},
        {QString(), "/xdg", "/casa", HKEY_LOCAL_MACHINE, machineFolder + "/HKEY_LOCAL_MACHINE.ini"},
        {QString(), "/xdg", "/casa", HKEY_CLASSES_ROOT, machineFolder + "/HKEY_CLASSES_ROOT.ini"},
        {"/reg", "/xdg", "/casa", 0x80000005u, ""},  // a root without storage
    };
    for (const Case& c : cases) {
        const TScopedEnv registryDir("TARNEX_REGISTRY_DIR", c.registryDir);
        const TScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const TScopedEnv home("HOME", c.home);
        EXPECT_EQ(S(TRegistry::StorageFileName(c.root)), S(c.expected)) << S(c.registryDir) << " " << S(c.xdg) << " " << c.root;
    }
}

TEST_F(Registry, TypedValuesRoundTripInAReadableForm) {
    const QByteArray bytes("\x00\x01\xff ", 4);
    struct Case {
        const char* what;
        QString name;
        std::function<void(TRegistry&)> write;
        QString storedLine;
        std::function<void(const TRegistry&)> check;
    };
    const Case cases[] = {
        {"string", "Caminho", [](TRegistry& r) { r.WriteString("Caminho", "C:\\Tarnex \"novo\""); },
         "Caminho=\"C:\\\\Tarnex \\\"novo\\\"\"",
         [](const TRegistry& r) { EXPECT_EQ(S(r.ReadString("caminho")), "C:\\Tarnex \"novo\""); }},
        {"string with breaks, nul and blanks", "Texto",
         [](TRegistry& r) { r.WriteString("Texto", QString::fromUtf16(u"  a\r\nb\0c  ", 10)); },
         "Texto=\"  a\\r\\nb\\0c  \"",
         [](const TRegistry& r) { EXPECT_EQ(r.ReadString("Texto"), QString::fromUtf16(u"  a\r\nb\0c  ", 10)); }},
        {"unicode string", "Nome", [](TRegistry& r) { r.WriteString("Nome", "Ação ☃"); }, "Nome=\"Ação ☃\"",
         [](const TRegistry& r) { EXPECT_EQ(S(r.ReadString("Nome")), "Ação ☃"); }},
        {"empty string", "Vazio", [](TRegistry& r) { r.WriteString("Vazio", ""); }, "Vazio=\"\"",
         [](const TRegistry& r) {
             EXPECT_TRUE(r.ValueExists("Vazio"));
             EXPECT_EQ(r.GetDataType("Vazio"), rdString);
             EXPECT_EQ(r.GetDataSize("Vazio"), 2);
         }},
        {"expand string", "Pasta", [](TRegistry& r) { r.WriteExpandString("Pasta", "%HOME%\\x"); },
         "Pasta=expand:\"%HOME%\\\\x\"",
         [](const TRegistry& r) {
             EXPECT_EQ(r.GetDataType("Pasta"), rdExpandString);
             EXPECT_EQ(S(r.ReadString("Pasta")), "%HOME%\\x");
         }},
        {"integer", "Versao", [](TRegistry& r) { r.WriteInteger("Versao", 42); }, "Versao=dword:0000002a",
         [](const TRegistry& r) {
             EXPECT_EQ(r.ReadInteger("Versao"), 42);
             EXPECT_EQ(r.GetDataType("Versao"), rdInteger);
             EXPECT_EQ(r.GetDataSize("Versao"), 4);
         }},
        {"negative integer", "Saldo", [](TRegistry& r) { r.WriteInteger("Saldo", -2); }, "Saldo=dword:fffffffe",
         [](const TRegistry& r) { EXPECT_EQ(r.ReadInteger("Saldo"), -2); }},
        {"bool", "Ativo", [](TRegistry& r) { r.WriteBool("Ativo", true); }, "Ativo=dword:00000001",
         [](const TRegistry& r) { EXPECT_TRUE(r.ReadBool("Ativo")); }},
        {"binary", "Dados", [&](TRegistry& r) { r.WriteBinaryData("Dados", bytes); }, "Dados=hex:00,01,ff,20",
         [&](const TRegistry& r) {
             EXPECT_EQ(r.ReadBinaryData("Dados"), bytes);
             char buffer[8] = {};
             EXPECT_EQ(r.ReadBinaryData("Dados", buffer, sizeof buffer), 4);
             EXPECT_EQ(QByteArray(buffer, 4), bytes);
             EXPECT_EQ(r.GetDataType("Dados"), rdBinary);
         }},
        {"empty binary", "Nada", [](TRegistry& r) { r.WriteBinaryData("Nada", nullptr, 0); }, "Nada=hex:",
         [](const TRegistry& r) {
             EXPECT_EQ(r.GetDataType("Nada"), rdBinary);
             EXPECT_EQ(r.GetDataSize("Nada"), 0);
         }},
        {"default value", "", [](TRegistry& r) { r.WriteString("", "padrão"); }, "@=\"padrão\"",
         [](const TRegistry& r) { EXPECT_EQ(S(r.ReadString("")), "padrão"); }},
        {"name that looks like the default", "@", [](TRegistry& r) { r.WriteInteger("@", 1); }, "%40=dword:00000001",
         [](const TRegistry& r) { EXPECT_EQ(r.ReadInteger("@"), 1); }},
        {"name with = and %", "a=b%c", [](TRegistry& r) { r.WriteInteger("a=b%c", 2); }, "a%3Db%25c=dword:00000002",
         [](const TRegistry& r) { EXPECT_EQ(r.ReadInteger("a=b%c"), 2); }},
        {"name like a comment or header", ";[x]", [](TRegistry& r) { r.WriteInteger(";[x]", 3); }, "%3B[x]=dword:00000003",
         [](const TRegistry& r) { EXPECT_EQ(r.ReadInteger(";[x]"), 3); }},
        {"name with blanks at the ends", " n ", [](TRegistry& r) { r.WriteInteger(" n ", 4); }, "%20n%20=dword:00000004",
         [](const TRegistry& r) {
             EXPECT_EQ(r.ReadInteger(" n "), 4);
             EXPECT_FALSE(r.ValueExists("n"));
         }},
    };
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Tarnex", true));
        for (const Case& c : cases) {
            c.write(reg);
        }
    }
    const QStringList lines = FileText().split("\r\n");
    TRegistry reader(KEY_READ);
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\SOFTWARE\\tarnex"));
    QStringList names;
    for (const Case& c : cases) {
        EXPECT_TRUE(lines.contains(c.storedLine)) << c.what << ": " << S(c.storedLine) << "\n" << S(FileText());
        c.check(reader);
        names.append(c.name);
    }
    EXPECT_EQ(Values(reader), names);  // in the order written
}

TEST_F(Registry, ReadingTheWrongTypeOrAMissingValue) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", true));
        reg.WriteString("Texto", "12");
        reg.WriteInteger("Numero", 12);
        reg.WriteBinaryData("Dados", QByteArray("abc"));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", false));
    auto message = [](const char* Fmt, const char* Name) { return S(QString(Fmt).arg(Name)); };
    struct Case { const char* what; std::function<void()> action; std::string expected; };
    const Case cases[] = {
        {"integer of a string", [&] { reg.ReadInteger("Texto"); }, message("Tipo de dado inválido para '%1'", "Texto")},
        {"bool of a string", [&] { reg.ReadBool("Texto"); }, message("Tipo de dado inválido para '%1'", "Texto")},
        {"string of an integer", [&] { reg.ReadString("Numero"); }, message("Tipo de dado inválido para '%1'", "Numero")},
        {"expand string of binary", [&] { reg.ReadExpandString("Dados"); }, message("Tipo de dado inválido para '%1'", "Dados")},
        {"binary of a string", [&] { reg.ReadBinaryData("Texto"); }, message("Tipo de dado inválido para '%1'", "Texto")},
        {"binary larger than the buffer",
         [&] {
             char small[2];
             reg.ReadBinaryData("Dados", small, sizeof small);
         },
         message("Tipo de dado inválido para '%1'", "Dados")},
        {"missing integer", [&] { reg.ReadInteger("Falta"); }, message("Falha ao obter os dados de '%1'", "Falta")},
        {"missing bool", [&] { reg.ReadBool("Falta"); }, message("Falha ao obter os dados de '%1'", "Falta")},
        {"missing string", [&] { EXPECT_EQ(reg.ReadString("Falta"), ""); }, "(nothing raised)"},
        {"missing binary", [&] { EXPECT_EQ(reg.ReadBinaryData("Falta", nullptr, 0), 0); }, "(nothing raised)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RaisedBy(c.action), c.expected) << c.what;
    }
    struct TypeCase { const char* name; TRegDataType type; Integer size; };
    const TypeCase types[] = {
        {"Texto", rdString, 6}, {"Numero", rdInteger, 4}, {"Dados", rdBinary, 3}, {"Falta", rdUnknown, -1}};
    for (const TypeCase& t : types) {
        EXPECT_EQ(reg.GetDataType(t.name), t.type) << t.name;
        EXPECT_EQ(reg.GetDataSize(t.name), t.size) << t.name;
    }
}

TEST_F(Registry, KeyPathsAreRelativeAndIgnoreCase) {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_FALSE(reg.OpenKey("Software\\Tarnex", false));  // nothing created
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath("HKEY_CURRENT_USER.ini")));
    ASSERT_TRUE(reg.CreateKey("Software\\Tarnex\\Lorvik"));
    EXPECT_EQ(reg.CurrentKey(), 0u);  // CreateKey opens nothing

    struct Case { const char* open; bool canCreate; bool opened; const char* path; };
    const Case steps[] = {
        {"SOFTWARE\\tarnex", false, true, "SOFTWARE\\tarnex"},                   // as asked, not as stored
        {"Lorvik", false, true, "SOFTWARE\\tarnex\\Lorvik"},                     // relative to the open key
        {"Falta", false, false, "SOFTWARE\\tarnex\\Lorvik"},                     // a failed open keeps the key
        {"\\Software\\Tarnex\\Pemtor\\", true, true, "Software\\Tarnex\\Pemtor"}, // absolute, created
        {"\\", false, true, ""},                                                 // the root itself
        {"Software\\\\Tarnex", false, true, "Software\\Tarnex"},                 // empty parts dropped
    };
    for (const Case& c : steps) {
        EXPECT_EQ(reg.OpenKey(c.open, c.canCreate), c.opened) << c.open;
        EXPECT_EQ(S(reg.CurrentPath()), c.path) << c.open;
        EXPECT_NE(reg.CurrentKey(), 0u) << c.open;
    }

    // Keys created under a differently spelt parent keep the parent's stored case.
    ASSERT_TRUE(reg.OpenKey("\\software\\TARNEX\\Nova", true));
    const QString text = FileText();
    EXPECT_TRUE(text.contains("[Software\\Tarnex\\Nova]")) << S(text);
    EXPECT_FALSE(text.contains("[software", Qt::CaseSensitive)) << S(text);

    struct ExistsCase { const char* key; bool exists; };
    reg.OpenKey("\\Software", false);
    const ExistsCase exists[] = {
        {"tarnex\\LORVIK", true}, {"\\Software\\Tarnex", true}, {"Lorvik", false}, {"\\Lorvik", false}, {"", true}};
    for (const ExistsCase& e : exists) {
        EXPECT_EQ(reg.KeyExists(e.key), e.exists) << e.key;
    }
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_TRUE(reg.KeyExists("Software\\Tarnex\\Lorvik"));  // relative to the root again
}

TEST_F(Registry, ListsAndDeletesKeysAndValues) {
    TRegistry reg;
    for (const char* key : {"Raiz\\beta", "Raiz\\Alfa\\Fundo", "Raiz\\gama", "Raiz\\ALFA\\Outro", "RaizX"}) {
        ASSERT_TRUE(reg.CreateKey(key));
    }
    ASSERT_TRUE(reg.OpenKey("Raiz", false));
    EXPECT_EQ(Keys(reg), QStringList({"Alfa", "beta", "gama"}));  // alphabetical, ignoring case
    EXPECT_TRUE(reg.HasSubKeys());
    reg.WriteInteger("z", 1);
    reg.WriteInteger("a", 2);
    reg.WriteInteger("Z", 3);  // same value as "z"
    EXPECT_EQ(Values(reg), QStringList({"z", "a"}));
    EXPECT_EQ(reg.ReadInteger("z"), 3);
    EXPECT_TRUE(reg.DeleteValue("Z"));
    EXPECT_FALSE(reg.DeleteValue("Z"));
    EXPECT_FALSE(reg.ValueExists("z"));

    EXPECT_TRUE(reg.DeleteKey("alfa"));  // with everything below it
    EXPECT_FALSE(reg.KeyExists("Alfa\\Fundo"));
    EXPECT_FALSE(reg.DeleteKey("Alfa"));
    EXPECT_EQ(Keys(reg), QStringList({"beta", "gama"}));
    EXPECT_TRUE(reg.DeleteKey("\\Raiz"));
    EXPECT_FALSE(reg.KeyExists("\\Raiz"));
    EXPECT_TRUE(reg.KeyExists("\\RaizX"));  // a name that merely starts the same stays
    EXPECT_FALSE(reg.DeleteKey("\\"));       // the root cannot go

    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(Keys(reg), QStringList({"RaizX"}));
    ASSERT_TRUE(reg.OpenKey("RaizX", false));
    EXPECT_FALSE(reg.HasSubKeys());
    EXPECT_EQ(Values(reg), QStringList());
}

TEST_F(Registry, ReadOnlyKeysRefuseChanges) {
    {
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey("K", true));
        writer.WriteString("v", "1");
    }
    const QString before = FileText();
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly("Falta"));
    EXPECT_FALSE(reg.KeyExists("Falta"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("K"));
    EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);  // the object's access stays
    EXPECT_EQ(RaisedBy([&] { reg.WriteString("v", "2"); }), "Falha ao gravar os dados de 'v'");
    EXPECT_EQ(RaisedBy([&] { reg.WriteInteger("n", 2); }), "Falha ao gravar os dados de 'n'");
    EXPECT_FALSE(reg.DeleteValue("v"));
    EXPECT_EQ(S(reg.ReadString("v")), "1");
    EXPECT_EQ(FileText(), before);

    TRegistry closed;  // no key open: nothing to write to
    EXPECT_EQ(RaisedBy([&] { closed.WriteString("v", "2"); }), "Falha ao gravar os dados de 'v'");
    EXPECT_FALSE(closed.ValueExists("v"));

    TRegistry unknownRoot;
    unknownRoot.SetRootKey(0x80000005u);
    EXPECT_FALSE(unknownRoot.OpenKey("K", true));
    EXPECT_EQ(RaisedBy([&] { unknownRoot.CreateKey("K"); }), "Falha ao criar a chave K");
}

TEST_F(Registry, RootsAreSeparateFiles) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Comum", true));
    reg.WriteInteger("Usuario", 1);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.CurrentKey(), 0u);  // changing the root closes the key
    EXPECT_FALSE(reg.KeyExists("Comum"));
    ASSERT_TRUE(reg.OpenKey("Comum", true));
    reg.WriteInteger("Maquina", 2);
    EXPECT_FALSE(reg.ValueExists("Usuario"));
    EXPECT_TRUE(FileText("HKEY_CURRENT_USER").contains("Usuario=dword:00000001"));
    EXPECT_TRUE(FileText("HKEY_LOCAL_MACHINE").contains("Maquina=dword:00000002"));
    EXPECT_FALSE(FileText("HKEY_LOCAL_MACHINE").contains("Usuario"));
}

TEST_F(Registry, ReadsFilesWrittenByHand) {
    PutFile("\xEF\xBB\xBF[Software\\Solta\\Filha]\r\n"
            "Livre = texto sem aspas \r\n"
            "Ruim=dword:xyz\r\n"
            "Longo=dword:123456789\r\n"
            "Quebrado=hex:0g\r\n"
            "Aberto=\"sem fim\r\n"
            "Maiusculo=DWORD:0000000A\r\n"
            "@=\"padr\xC3\xA3o\"\r\n"
            "a%3Db=\"escapado\"\r\n");
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists("Software\\Solta"));  // a parent seen only through its child
    ASSERT_TRUE(reg.OpenKey("Software", false));
    EXPECT_EQ(Keys(reg), QStringList({"Solta"}));
    ASSERT_TRUE(reg.OpenKey("Solta\\Filha", false));
    struct Case { const char* name; TRegDataType type; };
    const Case cases[] = {{"Livre", rdString},   {"Ruim", rdUnknown},      {"Longo", rdUnknown},
                          {"Quebrado", rdUnknown}, {"Aberto", rdUnknown}, {"Maiusculo", rdInteger}};
    for (const Case& c : cases) {
        EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
    }
    EXPECT_EQ(S(reg.ReadString("Livre")), "texto sem aspas");
    EXPECT_EQ(reg.ReadInteger("Maiusculo"), 10);
    EXPECT_EQ(RaisedBy([&] { reg.ReadInteger("Ruim"); }), "Tipo de dado inválido para 'Ruim'");
    EXPECT_EQ(S(reg.ReadString("")), "padrão");
    EXPECT_EQ(S(reg.ReadString("a=b")), "escapado");
    EXPECT_EQ(Values(reg), QStringList({"Livre", "Ruim", "Longo", "Quebrado", "Aberto", "Maiusculo", "", "a=b"}));

    // Without the mark the file is Windows-1252; a change rewrites it as UTF-8 with the mark.
    PutFile("[K]\r\nv=\"a\xE7\xE3o\"\r\n");
    ASSERT_TRUE(reg.OpenKey("\\K", false));
    EXPECT_EQ(S(reg.ReadString("v")), "ação");
    reg.WriteString("w", "☃");
    QFile file(FDir.filePath("HKEY_CURRENT_USER.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF[K]\r\nv=\"a\xC3\xA7\xC3\xA3o\"\r\nw=\"\xE2\x98\x83\"\r\n"));
}

TEST_F(Registry, ExpandStringsTakeTheEnvironment) {
    const TScopedEnv var("TARNEX_TESTE_PASTA", "/opt/tarnex");
    const TScopedEnv missing("TARNEX_TESTE_AUSENTE", QString());
    struct Case { const char* stored; const char* expanded; };
    const Case cases[] = {
        {"%TARNEX_TESTE_PASTA%\\bin", "/opt/tarnex\\bin"},
        {"a%TARNEX_TESTE_PASTA%b%TARNEX_TESTE_PASTA%", "a/opt/tarnexb/opt/tarnex"},
        {"%TARNEX_TESTE_AUSENTE%\\x", "%TARNEX_TESTE_AUSENTE%\\x"},  // unknown names stay
        {"100%", "100%"},
        {"%%", "%%"},
        {"%TARNEX_TESTE_AUSENTE%TARNEX_TESTE_PASTA%", "%TARNEX_TESTE_AUSENTE%TARNEX_TESTE_PASTA%"},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Env", true));
    for (const Case& c : cases) {
        reg.WriteExpandString("v", c.stored);
        EXPECT_EQ(S(reg.ReadExpandString("v")), c.expanded) << c.stored;
        EXPECT_EQ(S(reg.ReadString("v")), c.stored) << c.stored;  // ReadString leaves it as stored
    }
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int PerProcess = 200;
    pid_t children[2] = {};
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                TRegistry reg;
                if (!reg.OpenKey("Software\\Concorrente", true)) {
                    rc = 2;
                }
                for (int i = 0; i < PerProcess && rc == 0; ++i) {
                    reg.WriteInteger(QString("p%1_%2").arg(p).arg(i), p * 1000 + i);
                }
            } catch (...) {
                rc = 3;
            }
            _exit(rc);
        }
        children[p] = pid;
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Concorrente"));
    EXPECT_EQ(Values(reg).size(), 2 * PerProcess);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < PerProcess; ++i) {
            const QString name = QString("p%1_%2").arg(p).arg(i);
            ASSERT_TRUE(reg.ValueExists(name)) << S(name);
            EXPECT_EQ(reg.ReadInteger(name), p * 1000 + i) << S(name);
        }
    }
    // Only the file and its lock are left in the folder.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"HKEY_CURRENT_USER.ini", "HKEY_CURRENT_USER.ini.lock"}));
}
