/*
 * Checks two ini file classes behind one interface: TMemIniFile, which keeps changes in memory
 * until UpdateFile, and TIniFile, which writes to disk with each change and sees changes made by
 * others. The fixture gives each test its own folder, and Put and Get move raw bytes so that
 * encodings and line ends are compared exactly. Reading rules run on both classes through Open.
 * The remaining tests cover what a save keeps, how it replaces the file, what happens when it
 * fails, and how damaged or very large input is read.
 */
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/AddressSpace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// gtest prints a std::string as plain text, which keeps accented messages readable when a
// comparison fails.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Turns each CRLF into the visible text \r\n followed by a real line break, so a failure prints
// line by line. A lone LF stays bare, which means a wrong line end still makes the two sides
// differ. Both sides of a comparison go through here.
std::string Visible(const QByteArray& Bytes) {
    QByteArray text = Bytes;
    text.replace("\r\n", "\\r\\n\n");
    return text.toStdString();
}

// gtest builds a new fixture for each test, so no ini file carries over from one to the next.
class IniFile : public ::testing::Test {
protected:
    QString Path(const QString& Name = QStringLiteral("teste.ini")) const { return FDir.filePath(Name); }

    // Opening with WriteOnly empties an existing file, so a second Put replaces the content. No
    // text mode is used, so the bytes land as given. A failed ASSERT here leaves Put but not the
    // calling test.
    void Put(const QByteArray& Bytes, const QString& Name = QStringLiteral("teste.ini")) const {
        QFile file(Path(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(Bytes), Bytes.size());
    }

    // A missing file and an empty one both give an empty array.
    QByteArray Get(const QString& Name = QStringLiteral("teste.ini")) const {
        QFile file(Path(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The folder and what is in it are removed when the fixture is destroyed. teste.ini does not
    // exist until a test puts or saves it.
    QTemporaryDir FDir;
};

// Both kinds of ini file, so that every reading rule is checked on each.
enum class TKind { Mem, Direct };

// Callers work through the base class and must end their changes with UpdateFile, since the Mem
// kind does not reach the disk without it.
std::unique_ptr<TCustomIniFile> Open(TKind Kind, const QString& FileName) {
    if (Kind == TKind::Mem) {
        return std::make_unique<TMemIniFile>(FileName);
    }
    return std::make_unique<TIniFile>(FileName);
}

// The bytes are Windows-1252 without a mark: \xE1 is á, \xC1 is Á, \xE7\xE3 is çã. The oddities
// are deliberate, such as the duplicate key, the second [geral] and the single line that ends in
// LF, and the cases of the next test depend on them.
const QByteArray SampleFile =
    "; coment\xE1rio inicial\r\n"
    "antes=do primeiro\r\n"
    "[Geral]\r\n"
    "Nome = Tarnex  \r\n"
    "  Caminho=\"C:\\Tarnex\\\"  \r\n"
    "Apelido='entre aspas'\r\n"
    "Meio=\"a\" e \"b\"\r\n"
    "SoUma=\"aberta\r\n"
    "Misturada=\"x'\r\n"
    "Vazio=\r\n"
    "Igual=a=b\r\n"
    "Nome=segundo\r\n"
    ";Comentada=1\r\n"
    "sem sinal de igual\r\n"
    "\xC1RVORE=acentuada\r\n"
    "[ Outra ] texto depois\r\n"
    "chave=1\n"
    "[geral]\r\n"
    "Extra=da se\xE7\xE3o repetida\r\n";
}

TEST_F(IniFile, ReadsValuesLikeTheProfileRoutines) {
    Put(SampleFile);
    struct Case { const char* section; const char* key; QString expected; };
    // The reads pass "padrão" as the default, so a row that expects it says the key must not be
    // found.
    const Case cases[] = {
        {"Geral", "Nome", "Tarnex"},               // blanks trimmed; first of duplicate keys
        {"GERAL", "nome", "Tarnex"},               // ASCII case ignored in both names
        {" Geral ", " Nome ", "Tarnex"},           // blanks around the names asked
        {"Geral", "Caminho", "C:\\Tarnex\\"},      // quotes removed after trimming
        {"Geral", "Apelido", "entre aspas"},       // single quotes too
        {"Geral", "Meio", "a\" e \"b"},            // only the outer pair goes
        {"Geral", "SoUma", "\"aberta"},            // unbalanced quote kept
        {"Geral", "Misturada", "\"x'"},            // different quote characters kept
        {"Geral", "Vazio", ""},                    // present and empty, not the default
        {"Geral", "Igual", "a=b"},                 // split at the first '='
        {"Geral", "Comentada", "padrão"},          // a comment is not a key
        {"Geral", ";Comentada", "padrão"},
        {"Geral", "sem sinal de igual", "padrão"}, // a line without '=' is not a key
        {"Geral", "ÁRVORE", "acentuada"},
        {"Geral", "árvore", "padrão"},             // only ASCII letters fold
        {"Outra", "Chave", "1"},                   // text after ']' ignored, LF line end accepted
        {"Geral", "Extra", "padrão"},              // a repeated section is not read
        {"", "antes", "padrão"},                   // lines before the first section belong to none
        {"Ausente", "Nome", "padrão"},
    };
    for (const TKind kind : {TKind::Mem, TKind::Direct}) {
        const auto ini = Open(kind, Path());
        for (const Case& c : cases) {
            EXPECT_EQ(ini->ReadString(c.section, c.key, "padrão"), c.expected)
                << (kind == TKind::Mem ? "mem " : "direct ") << c.section << "/" << c.key;
        }
    }
}

TEST_F(IniFile, ReadsIntegersAndBooleansLikeThePlatform) {
    struct Case { const char* text; Integer integer; bool boolean; };
    // Default 7 / true: a case giving them read bad text.
    const Case cases[] = {
        {"42", 42, true},
        {"0", 0, false},
        {"-17", -17, true},
        {"+5", 5, true},
        {"$1F", 31, true},
        {"0x1f", 31, true},
        {"X10", 16, true},
        {"$0", 0, false},
        {"-$10", -16, true},
        {"$FFFFFFFF", -1, true},          // hexadecimal covers 32 bits
        {"$100000000", 7, true},          // past 32 bits
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", 7, true},          // past Integer
        {"12abc", 7, true},
        {"1.5", 7, true},
        {"$", 7, true},
        {"", 7, true},
        {"true", 7, true},                // words are not booleans
        {"false", 7, true},
        {"\"12\"", 12, true},             // quotes go before the number is read
    };
    for (const Case& c : cases) {
        // The braces matter: with QString() in their place this line would declare a function. The
        // object is used in memory and not saved.
        TMemIniFile ini(QString{});
        ini.WriteString("S", "K", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "K", 7), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.boolean) << c.text;
        // Tells a real true from a default. "12abc" is bad text and has 7 and true in its row, so
        // with false as default it must give false; "42" stays true because its integer is not 7.
        // A valid row holding the number 7 would break this test.
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.boolean && c.integer != 7) << c.text;
    }
}

TEST_F(IniFile, FloatsAndDatesUseTheFormatSettings) {
    // The three values share one day and time, and their milliseconds are zero. The text stops at
    // seconds, so this is what lets the comparisons below be exact.
    const TDateTime day = rtl::EncodeDate(2024, 12, 31);
    const TDateTime moment = rtl::EncodeDateTime(2024, 12, 31, 13, 45, 10, 0);
    const TDateTime time = rtl::EncodeTime(13, 45, 10, 0);
    TMemIniFile ini(QString{});
    ini.WriteFloat("S", "f", 1.5);
    ini.WriteDate("S", "d", day);
    ini.WriteDateTime("S", "dt", moment);
    // A date with a time of midnight is written as the date alone, without 00:00:00.
    ini.WriteDateTime("S", "meianoite", day);
    ini.WriteTime("S", "t", time);
    struct Written { const char* key; const char* text; };
    const Written written[] = {
        {"f", "1,5"}, {"d", "31/12/2024"}, {"dt", "31/12/2024 13:45:10"}, {"meianoite", "31/12/2024"}, {"t", "13:45:10"}};
    for (const Written& w : written) {
        EXPECT_EQ(S(ini.ReadString("S", w.key, "")), w.text) << w.key;
    }
    EXPECT_EQ(ini.ReadFloat("S", "f", 0), 1.5);
    // The casts make gtest compare and print plain numbers.
    EXPECT_EQ(double(ini.ReadDate("S", "d", 0)), double(day));
    EXPECT_EQ(double(ini.ReadDateTime("S", "dt", 0)), double(moment));
    EXPECT_EQ(double(ini.ReadTime("S", "t", 0)), double(time));

    struct Bad { const char* text; };
    // Each text has to fail all four readers, so an entry that is valid for one of them does not
    // belong here. "1.5" fails as a float because the decimal separator is a comma, "31/02/2024"
    // names a day that does not exist, and "25:00" an hour that does not.
    const Bad bad[] = {{""}, {"1.5"}, {"abc"}, {"2024-12-31"}, {"31/02/2024"}, {"25:00"}};
    for (const Bad& b : bad) {
        ini.WriteString("S", "x", b.text);
        EXPECT_EQ(ini.ReadFloat("S", "x", -1.25), -1.25) << b.text;
        EXPECT_EQ(double(ini.ReadDate("S", "x", 7)), 7.0) << b.text;
        EXPECT_EQ(double(ini.ReadDateTime("S", "x", 7)), 7.0) << b.text;
        EXPECT_EQ(double(ini.ReadTime("S", "x", 7)), 7.0) << b.text;
    }
}

TEST_F(IniFile, RewriteKeepsLinesOrderAndComments) {
    // The literal is split after \xE7 because the following a is a hexadecimal digit and would be
    // taken into the escape. The last line has no line end on purpose: the save must add one
    // before it appends keys.
    Put("; cabe\xE7" "alho\r\n"
        "[Geral]\r\n"
        "; sobre o nome\r\n"
        "Nome = antigo\r\n"
        "Outro=x\r\n"
        "\r\n"
        "[Vazia]\r\n"
        "\r\n"
        "[Fim]\r\n"
        "a=1");
    {
        TMemIniFile ini(Path());
        ini.WriteString("geral", "NOME", "novo");     // stored key spelling kept
        ini.WriteString("Geral", "Novo", "valor");    // after the last key, before the blank
        // The section has no keys, so the new one goes right under its header and before the blank
        // line.
        ini.WriteInteger("Vazia", "N", -3);
        ini.WriteBool("Fim", "Ativo", true);
        ini.WriteBool("Fim", "Inativo", false);
        ini.WriteString("Nova", "Chave", "texto");    // new section at the end
        ini.UpdateFile();
    }
    // The line of a changed key loses the blanks around '=', as "Nome = antigo" becomes
    // "Nome=novo", while comments, blank lines and keys that were not written stay in place. A new
    // section is set off by a blank line.
    EXPECT_EQ(Visible(Get()), Visible("; cabe\xE7" "alho\r\n"
                                      "[Geral]\r\n"
                                      "; sobre o nome\r\n"
                                      "Nome=novo\r\n"
                                      "Outro=x\r\n"
                                      "Novo=valor\r\n"
                                      "\r\n"
                                      "[Vazia]\r\n"
                                      "N=-3\r\n"
                                      "\r\n"
                                      "[Fim]\r\n"
                                      "a=1\r\n"
                                      "Ativo=1\r\n"
                                      "Inativo=0\r\n"
                                      "\r\n"
                                      "[Nova]\r\n"
                                      "Chave=texto\r\n"));
}

TEST_F(IniFile, SectionListsAndRemoval) {
    for (const TKind kind : {TKind::Mem, TKind::Direct}) {
        // Written again for each kind, because the previous round left the file with its sections
        // erased. It has a duplicate key, a section without keys and a second spelling of [A].
        Put("[A]\r\nx=1\r\nY= 'dois' \r\nx=repetida\r\n;c=3\r\n[B]\r\n[a]\r\nz=9\r\n[C]\r\nk=v\r\n");
        const auto ini = Open(kind, Path());
        const char* name = kind == TKind::Mem ? "mem" : "direct";
        TStringList list;
        list.Add("lixo");  // the lists are cleared first
        ini->ReadSections(list);
        // A repeated name is listed once, in its first spelling, and the empty section B is listed
        // although SectionExists denies it below.
        EXPECT_EQ(list.ToStringList(), QStringList({"A", "B", "C"})) << name;
        ini->ReadSection("a", list);
        EXPECT_EQ(list.ToStringList(), QStringList({"x", "Y"})) << name;
        ini->ReadSectionValues("A", list);
        // Values are trimmed and unquoted here as in ReadString, so " 'dois' " becomes dois. The
        // duplicate x and the comment are left out.
        EXPECT_EQ(list.ToStringList(), QStringList({"x=1", "Y=dois"})) << name;
        ini->ReadSection("Ausente", list);
        EXPECT_EQ(list.Count(), 0) << name;

        EXPECT_TRUE(ini->SectionExists("a")) << name;
        EXPECT_FALSE(ini->SectionExists("B")) << name;  // no keys: does not exist, like the platform
        EXPECT_TRUE(ini->ValueExists("A", "X")) << name;
        EXPECT_FALSE(ini->ValueExists("A", "c")) << name;

        ini->DeleteKey("A", "X");  // every line of the key
        EXPECT_FALSE(ini->ValueExists("A", "x")) << name;
        EXPECT_EQ(ini->ReadString("A", "y", ""), "dois") << name;
        ini->EraseSection("A");    // both sections of the name
        ini->ReadSections(list);
        EXPECT_EQ(list.ToStringList(), QStringList({"B", "C"})) << name;
        // Removing something that is absent has to pass quietly and change nothing.
        ini->DeleteKey("Ausente", "x");
        ini->EraseSection("Ausente");
        // Needed for the Mem kind; the direct one has already written its changes.
        ini->UpdateFile();
        // The comment inside [A] goes away with its section.
        EXPECT_EQ(Visible(Get()), Visible("[B]\r\n[C]\r\nk=v\r\n")) << name;
    }
}

TEST_F(IniFile, EncodingFollowsTheFile) {
    struct Case { const char* name; QByteArray content; TIniEncoding encoding; QByteArray saved; };
    // The three files hold the same text. The euro sign is the byte \x80 in Windows-1252 and
    // \xE2\x82\xAC in UTF-8, so a wrong choice of encoding shows in the value. Without a mark the
    // file is taken as Ansi, and a mark is kept on saving. The LF file comes back with CRLF
    // throughout.
    const Case cases[] = {
        {"ansi", "[S]\r\nk=a\xE7\xE3o \x80\r\n", TIniEncoding::Ansi, "[S]\r\nk=a\xE7\xE3o \x80\r\nn=\xE9\r\n"},
        {"utf-8 with mark", "\xEF\xBB\xBF[S]\r\nk=a\xC3\xA7\xC3\xA3o \xE2\x82\xAC\r\n", TIniEncoding::Utf8,
         "\xEF\xBB\xBF[S]\r\nk=a\xC3\xA7\xC3\xA3o \xE2\x82\xAC\r\nn=\xC3\xA9\r\n"},
        {"lf only", "[S]\nk=a\xE7\xE3o \x80\n", TIniEncoding::Ansi, "[S]\r\nk=a\xE7\xE3o \x80\r\nn=\xE9\r\n"},
    };
    for (const Case& c : cases) {
        Put(c.content);
        TMemIniFile ini(Path());
        EXPECT_EQ(ini.Encoding(), c.encoding) << c.name;
        EXPECT_EQ(ini.ReadString("S", "K", ""), QStringLiteral("ação €")) << c.name;
        // Adding é shows that the save uses the encoding found on loading: one byte \xE9 for Ansi,
        // \xC3\xA9 for UTF-8.
        ini.WriteString("S", "n", QStringLiteral("é"));
        ini.UpdateFile();
        EXPECT_EQ(Visible(Get()), Visible(c.saved)) << c.name;
    }
}

TEST_F(IniFile, NewFileEncoding) {
    struct Case { TIniEncoding encoding; QByteArray saved; };
    const Case cases[] = {
        {TIniEncoding::Ansi, "[S]\r\nk=\xE9?\r\n"},  // outside Windows-1252 becomes '?'
        {TIniEncoding::Utf8, "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\xE2\x98\x83\r\n"},
    };
    for (const Case& c : cases) {
        // Each round needs a missing file, so that the encoding passed to the constructor is the
        // one that counts and not the one of the file just saved.
        QFile::remove(Path());
        TIniFile ini(Path(), c.encoding);
        ini.WriteString("S", "k", QStringLiteral("é☃"));
        EXPECT_EQ(Visible(Get()), Visible(c.saved));
    }
}

TEST_F(IniFile, WriteToMissingFolderFails) {
    const QString missing = FDir.filePath("nao/existe/config.ini");
    const QString expected = QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\"").arg(missing);
    try {
        TIniFile ini(missing);
        // The constructor and the read must not throw, so the exception expected below can come
        // from nothing but the write.
        EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");  // reading a missing file is fine
        ini.WriteString("S", "K", "v");
        ADD_FAILURE() << "TIniFile wrote nowhere";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(S(e.Message()), S(expected));
    }
    TMemIniFile mem(missing);
    // Outside the try block on purpose: a write to memory has to succeed, and the error is due at
    // UpdateFile.
    mem.WriteString("S", "K", "v");
    try {
        mem.UpdateFile();
        ADD_FAILURE() << "TMemIniFile wrote nowhere";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(S(e.Message()), S(expected));
    }
    // A failed save must not leave behind part of the folder path.
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath("nao")));
}

TEST_F(IniFile, DirectWritesReachTheFileAndOtherReaders) {
    // Two objects on one path act like two programs sharing the file: what one writes, the other
    // must return on its next read.
    TIniFile writer(Path());
    TIniFile reader(Path());
    EXPECT_EQ(reader.ReadString("S", "k", "nada"), "nada");
    writer.WriteString("S", "k", "1");
    EXPECT_EQ(Visible(Get()), Visible("[S]\r\nk=1\r\n"));
    EXPECT_EQ(reader.ReadString("S", "K", "nada"), "1");

    // A change made behind both objects' backs, with the same size, is seen as well.
    Put("[S]\r\nk=2\r\n");
    EXPECT_EQ(reader.ReadString("S", "k", ""), "2");
    writer.WriteString("S", "j", "3");  // merged into what is on disk now
    EXPECT_EQ(Visible(Get()), Visible("[S]\r\nk=2\r\nj=3\r\n"));

    // Once the file is gone the reader must fall back to the default and not answer from what it
    // read earlier.
    QFile::remove(Path());
    EXPECT_EQ(reader.ReadString("S", "k", "nada"), "nada");
}

TEST_F(IniFile, MemoryCopyWaitsForUpdateFile) {
    Put("[S]\r\nk=disco\r\n");
    TMemIniFile ini(Path());
    ini.WriteString("S", "k", "memoria");
    // Changes the file after the write to memory, so the object, the disk and the first content
    // now hold three different values.
    Put("[S]\r\nk=outro\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "memoria");
    EXPECT_EQ(Visible(Get()), Visible("[S]\r\nk=outro\r\n"));
    // The memory copy replaces the file, and the "outro" written in between is lost. This differs
    // from TIniFile, which merges its change into the current file.
    ini.UpdateFile();
    EXPECT_EQ(Visible(Get()), Visible("[S]\r\nk=memoria\r\n"));
    ini.Clear();
    EXPECT_EQ(ini.ReadString("S", "k", "limpo"), "limpo");
}

TEST_F(IniFile, SaveReplacesTheFileWholeAndLeavesNoTemporaries) {
    Put("[S]\r\nk=1\r\n");
    // A second name for the old file: a save that wrote in place would change it too.
    ASSERT_EQ(::link(QFile::encodeName(Path()).constData(), QFile::encodeName(Path("antigo.ini")).constData()), 0);
    // Neither 0600 nor 0644, the usual modes of a newly created file, so keeping it takes a
    // deliberate step in the save.
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0640), 0);
    TIniFile ini(Path());
    ini.WriteString("S", "k", "2");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the new file keeps the old one's permissions
    EXPECT_EQ(Visible(Get("antigo.ini")), Visible("[S]\r\nk=1\r\n"));
    EXPECT_EQ(Visible(Get()), Visible("[S]\r\nk=2\r\n"));
    // Removed so that the folder listing below can expect teste.ini alone.
    QFile::remove(Path("antigo.ini"));

    TMemIniFile mem(Path());
    // Two objects take turns saving the same file, 40 saves in all, so a temporary file left by
    // any of them would show in the listing.
    for (int i = 0; i < 20; ++i) {
        ini.WriteInteger("S", QString("k%1").arg(i), i);
        mem.WriteInteger("M", QString("k%1").arg(i), i);
        mem.UpdateFile();
    }
    // Hidden files are included because a temporary name may begin with a dot.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"teste.ini"}));
    // mem saves last in every round, so its final key must be on disk.
    EXPECT_EQ(TMemIniFile(Path()).ReadInteger("M", "k19", -1), 19);
}

TEST_F(IniFile, ValuesWithLineBreaksStayOnOneLine) {
    TMemIniFile ini(Path());
    // Written as it stands, this value would come back as a section [Invasora] with a key b. Each
    // break character becomes one blank instead, which gives two blanks for \r\n and one for \n.
    ini.WriteString("S", "k", "a\r\n[Invasora]\nb=c");
    ini.UpdateFile();
    // A new object, so the checks look at what was saved and not at the memory of the first one.
    TMemIniFile again(Path());
    TStringList sections;
    again.ReadSections(sections);
    EXPECT_EQ(sections.ToStringList(), QStringList({"S"}));
    EXPECT_EQ(again.ReadString("S", "k", ""), "a  [Invasora] b=c");
}

TEST_F(IniFile, BadInputLoadsWithoutCrashing) {
    // The array holds NUL bytes, so its length has to be passed on explicitly; sizeof counts the
    // closing NUL of the literal as well, hence the minus 1.
    static const char withNul[] = "[S]\r\nk=a\0b\r\n\0\0\r\nj=ok\r\n";
    // The value is 10 << 20, or 10485760, characters long, and the key after it shows that reading
    // goes on past such a line.
    const QByteArray longLine = "[Longa]\r\nk=" + QByteArray(10 << 20, 'x') + "\r\ndepois=1\r\n";
    struct Case { const char* name; QByteArray content; const char* section; const char* key; QString expected; };
    // The rows ask for a key after the damaged spot where there is one, so that a load which stops
    // early fails. The header without ']' opens no section, which leaves its j outside [S] and
    // gives the default.
    const Case cases[] = {
        {"invalid utf-8 after mark", "\xEF\xBB\xBF[S]\r\nk=\xC3\x28\xFF\r\nj=ok\r\n", "S", "j", "ok"},
        {"nul bytes", QByteArray(withNul, sizeof withNul - 1), "S", "j", "ok"},
        {"10 MB line", longLine, "Longa", "depois", "1"},
        {"only a mark", "\xEF\xBB\xBF", "S", "j", "padrão"},
        {"unterminated header", "[S\r\nj=ok\r\n", "S", "j", "padrão"},
        {"empty", "", "S", "j", "padrão"},
    };
    for (const Case& c : cases) {
        Put(c.content);
        TMemIniFile ini(Path());
        EXPECT_EQ(ini.ReadString(c.section, c.key, "padrão"), c.expected) << c.name;
        TIniFile direct(Path());
        EXPECT_EQ(direct.ReadString(c.section, c.key, "padrão"), c.expected) << c.name;
    }
    Put(longLine);
    // The long value must come back whole, not just be skipped without harm.
    EXPECT_EQ(TMemIniFile(Path()).ReadString("Longa", "k", "").size(), 10 << 20);
    // The 12 counts the bytes: five for the header line, five for k=a, NUL and b, and two for the
    // line end. Without it the array would end at the NUL.
    Put(QByteArray("[S]\r\nk=a\0b\r\n", 12));
    EXPECT_EQ(TMemIniFile(Path()).ReadString("S", "k", ""), QString::fromUtf16(u"a\0b", 3));
}

namespace {
// Answers with a bool instead of gtest checks because it is handed to RunWithAddressSpaceMargin as
// a plain function.
bool ReadsBothKinds(const QString& FileName) {
    return TMemIniFile(FileName).ReadString("S", "k", "") == "v" &&
           TIniFile(FileName).ReadString("S", "k", "") == "v";
}
}  // namespace

TEST_F(IniFile, ReadingReservesOnlyWhatTheFileHolds) {
    // Ini files may hold up to 256 MB; a small one must load in a process that could not
    // reserve that much.
    Put("[S]\r\nk=v\r\n");
    // The margin is 96 MB: ample for a file of a few bytes, but too little for a buffer of the 256
    // MB maximum.
    EXPECT_EQ(testutil::RunWithAddressSpaceMargin(std::size_t(96) << 20, &ReadsBothKinds, Path()), 0);
}
