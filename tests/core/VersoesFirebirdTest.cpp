// Versioned copies of the Firebird client files: version readers, the best-matching copy and
// putting a copy in place of the file in use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "core/nUtil/Datas.h"
#include "core/nUtilArquivo.h"
#include "core/nUtilMini/Textos.h"
#include "platform/os/Process.h"

namespace {

// Returns a marker text for a file that cannot be opened, so a missing file differs from an empty
// one in a failed comparison.
QByteArray Ler(const QString& Arquivo) {
    QFile F(Arquivo);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<ausente>");
}

// Creates the folders on the way and closes the file on return, so the code under test sees the
// full contents. A failed ASSERT ends this function, not the calling test.
void Escrever(const QString& Arquivo, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Arquivo).path());
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Arquivo.toStdString();
    F.write(Bytes);
}

// The version sidecar as the build writes it (UTF-8 mark, FixedFileInfo first).
void EscreverVersao(const QString& Arquivo, const QByteArray& Versao) {
    Escrever(Arquivo + ".versioninfo", "\xEF\xBB\xBF[FixedFileInfo]\nFileVersion=" + Versao +
                                           "\n\n[041604E4]\nFileVersion=" + Versao + "\n");
}

// A message file whose fifth byte is Byte.
QByteArray Msg(char Byte) {
    // The explicit lengths keep the zero byte of the tail; built from a plain C string the array
    // would end before it and the tail would be empty.
    return QByteArray("\x01\x02\x03\x04", 4) + Byte + QByteArray("\x00\x10mensagens", 11);
}

// GuardarMensagem is a free function that cannot reach a fixture, so the list lives here for all
// tests and SetUp empties it.
QStringList Mensagens;
void GuardarMensagem(const QString& Texto) {
    Mensagens << Texto;
}

// Works in a fresh folder inside the program folder (where replacing is allowed); messages are
// collected and waits counted, never slept.
class VersoesFirebirdFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // cleanPath drops a trailing slash, so paths built from FDir compare equal to those in the
        // reported messages; the test's name keeps the folders of the tests apart.
        FDir = QDir::cleanPath(rtl::ProgramFolder()) + "/fb_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(FDir).removeRecursively();
        QDir().mkpath(FDir);
        Mensagens.clear();
        FProcAnterior = nUtilMini::SetMostrarMensagemProc(&GuardarMensagem);
        // The handler captures this fixture, so TearDown has to take it out before the object is
        // gone.
        rtl::SetSleepHandler([this](Cardinal Ms) { FEsperas.push_back(Ms); });
    }
    void TearDown() override {
        rtl::ResetSleep();
        nUtilMini::SetMostrarMensagemProc(FProcAnterior);
        nUtil::DefinirModoTeste(false);
        // Deleting entries needs write permission on the folder, so it is given back before the
        // removal.
        QFile::setPermissions(FDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(FDir).removeRecursively();
    }
    QString Nome(const QString& Relativo) const { return FDir + "/" + Relativo; }
    // Root passes permission checks, so the tests that rely on a denied access ask this first and
    // skip.
    static bool EhRoot() { return ::geteuid() == 0; }

    QString FDir;
    std::vector<Cardinal> FEsperas;
    nUtilMini::TMostrarMensagemProc FProcAnterior = nullptr;
};

// ---- Version readers -----------------------------------------------------------------------

using PegarVersaoFirebirdMsg = VersoesFirebirdFixture;

TEST_F(PegarVersaoFirebirdMsg, FifthByteByTheFullAndTheShortTable) {
    struct Case {
        char Byte;
        const char* Completa;
        const char* Curta;
    };
    // nUtilArquivo reads with the full table, nUtilArquivoMini with the short one, which stops
    // before the 3.0 codes. An unknown code gives an empty text outside test mode. In Windows-1252
    // 0x9C and 0x8C are the small and capital form of one letter, so a comparison that ignored
    // case would take 0x8C for 2.1.0.
    const Case Cases[] = {
        {'\xAC', "1.5", "1.5"},
        {'\xD0', "2.0", "2.0"},
        {'\x9C', "2.1.0", "2.1.0"},
        {'\xD4', "2.1.2", "2.1.2"},
        {'\xC8', "2.1.3", "2.1.3"},
        {'\xF4', "2.5.0", "2.5.0"},
        {'\x3C', "2.5.1", "2.5.1"},
        {'\x04', "2.5.2", "2.5.2"},
        {'\xB0', "2.5.5", "2.5.5"},
        {'\xC0', "3.0.0", ""},
        {'\x0C', "3.0.2", ""},
        {'\x80', "3.0.4", ""},
        {'A', "", ""},
        {'\x8C', "", ""},  // 0x8C is U+0152, not U+009C
    };
    const QString Arquivo = Nome("firebird.msg");
    for (const Case& C : Cases) {
        Escrever(Arquivo, Msg(C.Byte));
        const int Byte = static_cast<unsigned char>(C.Byte);
        EXPECT_EQ(nUtilArquivo::PegarVersaoFirebirdMsg(Arquivo), QString::fromLatin1(C.Completa)) << Byte;
        EXPECT_EQ(nUtilArquivoMini::PegarVersaoFirebirdMsg(Arquivo), QString::fromLatin1(C.Curta)) << Byte;
    }
}

TEST_F(PegarVersaoFirebirdMsg, TestModeShowsUnknownCodesInHexadecimal) {
    struct Case {
        char Byte;
        const char* Completa;
        const char* Curta;
    };
    // The byte is first turned into its Windows-1252 character, and an unknown one is shown as
    // that character's code with at least two digits: 0x05 gives 05, 0x9F gives 178 and 0x80 gives
    // 20AC. Known codes give their version as before.
    const Case Cases[] = {
        {'A', "41", "41"},         {'\x05', "05", "05"}, {'\x9F', "178", "178"},  // U+0178
        {'\x81', "81", "81"},       // undefined in Windows-1252: the byte's own value
        {'\x80', "3.0.4", "20AC"},  // outside the short table like any other character
        {'\xAC', "1.5", "1.5"},
    };
    nUtil::DefinirModoTeste(true);
    const QString Arquivo = Nome("firebird.msg");
    for (const Case& C : Cases) {
        Escrever(Arquivo, Msg(C.Byte));
        const int Byte = static_cast<unsigned char>(C.Byte);
        EXPECT_EQ(nUtilArquivo::PegarVersaoFirebirdMsg(Arquivo), QString::fromLatin1(C.Completa)) << Byte;
        EXPECT_EQ(nUtilArquivoMini::PegarVersaoFirebirdMsg(Arquivo), QString::fromLatin1(C.Curta)) << Byte;
    }
    // No fifth byte, or no file: nothing, test mode or not.
    Escrever(Arquivo, "\x01\x02\x03\x04");
    EXPECT_EQ(nUtilArquivo::PegarVersaoFirebirdMsg(Arquivo), QString());
    EXPECT_EQ(nUtilArquivo::PegarVersaoFirebirdMsg(Nome("nao_existe.msg")), QString());
    EXPECT_EQ(nUtilArquivo::PegarVersaoFirebirdMsg(FDir), QString());
}

using PegarVersaoArquivo = VersoesFirebirdFixture;

TEST_F(PegarVersaoArquivo, FixedFileInfoOfTheSidecar) {
    struct Case {
        QByteArray Sidecar;
        const char* Esperado;
    };
    const Case Cases[] = {
        {"\xEF\xBB\xBF[FixedFileInfo]\nFileVersion=2.5.9.27139\n", "2.5.9.27139"},
        {"[FixedFileInfo]\r\nFileVersion= 02.05.0.1 \r\n", "2.5.0.1"},
        {"[FixedFileInfo]\nFileVersion=65535.0.0.65535\n", "65535.0.0.65535"},
        {"[FixedFileInfo]\nFileVersion=1.2.3.65536\n", ""},  // each part is 16 bits
        {"[FixedFileInfo]\nFileVersion=1.2.3\n", ""},
        {"[FixedFileInfo]\nFileVersion=1.2.3.4.5\n", ""},
        {"[FixedFileInfo]\nFileVersion=1.2.-3.4\n", ""},
        {"[FixedFileInfo]\nFileVersion=V1.2.3.4\n", ""},
        {"[041604E4]\nFileVersion=1.2.3.4\n", ""},  // string blocks do not count
        {"", ""},
        {QByteArray(70 * 1024, 'x'), ""},  // too large to be a sidecar
    };
    const QString Arquivo = Nome("fbclient.dll");
    // The contents stay the same while the sidecar changes, so the version has to come from the
    // sidecar.
    Escrever(Arquivo, "MZ");
    for (const Case& C : Cases) {
        Escrever(Arquivo + ".versioninfo", C.Sidecar);
        EXPECT_EQ(nUtilArquivo::PegarVersaoArquivo(Arquivo), QString::fromLatin1(C.Esperado))
            << C.Sidecar.left(60).toStdString();
    }
    EXPECT_EQ(nUtilArquivoMini::PegarVersaoArquivo(Nome("sem_sidecar.dll")), QString());
    EXPECT_EQ(nUtilArquivoMini::PegarVersaoArquivo(QString()), QString());
}

// ---- Best matching copy --------------------------------------------------------------------

using PegarArquivoVersaoAproximada = VersoesFirebirdFixture;

TEST_F(PegarArquivoVersaoAproximada, ExactCopiesLongestPrefixFirstThenTheFallback) {
    struct Case {
        QStringList Copias;
        const char* Versao;
        const char* Esperado;  // "" when none
        const char* Motivo;
    };
    const Case Cases[] = {
        {{"fbclient_2.5.dll", "fbclient_2.5.9.27139.dll"},
         "2.5.9.27139",
         "fbclient_2.5.9.27139.dll",
         "all four"},
        {{"fbclient_2.5.dll", "fbclient_2.5.9.27139.dll"}, "2.5.8.1", "fbclient_2.5.dll", "two numbers"},
        {{"fbclient_2.dll", "fbclient_2.5.dll", "fbclient_2.5.9.dll"},
         "2.5.9.27139",
         "fbclient_2.5.9.dll",
         "longer prefix beats shorter"},
        {{"fbclient_2.5.9.10.dll", "fbclient_2.5.dll"},
         "2.5.9.1",
         "fbclient_2.5.dll",
         "an exact copy beats a fallback found earlier"},
        {{"fbclient_2.5.9.27139.dll"}, "2.5.8.1", "fbclient_2.5.9.27139.dll", "fallback"},
        {{"fbclient_2.5.1.dll", "fbclient_2.5.9.dll", "fbclient_2.5.3.dll"},
         "2.5.7.1",
         "fbclient_2.5.9.dll",
         "the last fallback by name"},
        {{"fbclient_2.5.7.12.dll", "fbclient_2.9.dll"},
         "2.5.7.1",
         "fbclient_2.5.7.12.dll",
         "the fallback of the longest prefix that has one"},
        // fallbacks compare part by part as numbers, not as names
        {{"fbclient_2.5.9.dll", "fbclient_2.5.10.dll", "fbclient_2.5.1.dll"},
         "2.5.7.1",
         "fbclient_2.5.10.dll",
         "2.5.10 is newer than 2.5.9"},
        {{"fbclient_2.5.9.27139.dll", "fbclient_2.5.9.100000.dll", "fbclient_2.5.09.5.dll"},
         "2.5.9",
         "fbclient_2.5.9.100000.dll",
         "longer numbers are larger"},
        {{"fbclient_2.5.9.dll", "fbclient_2.5.9.1.dll"},
         "2.5.8",
         "fbclient_2.5.9.1.dll",
         "more parts are newer"},
        {{"fbclient_2.50.dll", "fbclient_2.5x.dll", "fbclient_2.5.beta.dll", "fbclient_2.5.1.dll"},
         "2.5.7",
         "fbclient_2.5.1.dll",
         "only versions that go on from the prefix"},
        {{"fbclient_2.50.1.dll", "fbclient_2.5.0.dll"},
         "2.5.7",
         "fbclient_2.5.0.dll",
         "2.50 is no copy of 2.5"},
        {{"fbclient_2.5.dll"}, "2.5", "fbclient_2.5.dll", "a shorter version"},
        {{"fbclient_2.5.9.27139.dll"},
         "2.5.9.27139.1",
         "fbclient_2.5.9.27139.dll",
         "numbers after four ignored"},
        {{"fbclient_3.0.dll", "fbclient_2.5.so"}, "2.5.9.1", "", "other versions and extensions"},
        {{"fbclient_2.5.dll"}, "", "", "no version"},
        {{"fbclient_2.5.dll"}, "WI-V2.5.9", "", "not dotted numbers"},
        {{"fbclient_2.5.dll"}, "2..5", "", "an empty number"},
        {{"firebird_3.0.4.msg", "firebird_2.5.5.msg"}, "3.0.4.33054", "", "another base name"},
    };
    for (const Case& C : Cases) {
        // Copies of the case before would be candidates too, so each case starts from an empty
        // folder.
        QDir(FDir).removeRecursively();
        QDir().mkpath(FDir);
        for (const QString& Copia : C.Copias)
            Escrever(Nome(Copia), "copia");
        // An empty expectation must stay an empty path; passed through Nome it would become the
        // folder with a slash.
        const QString Esperado = *C.Esperado ? Nome(QString::fromLatin1(C.Esperado)) : QString();
        EXPECT_EQ(
            nUtilArquivo::PegarArquivoVersaoAproximada(QString::fromLatin1(C.Versao), Nome("fbclient.dll")),
            Esperado)
            << C.Motivo;
    }
}

TEST_F(PegarArquivoVersaoAproximada, BareNamesSearchTheCurrentFolder) {
    Escrever(Nome("firebird_3.0.4.msg"), "copia");
    Escrever(Nome("firebird_2.5.5.msg"), "copia");
    const QString Anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FDir));
    const QString Exato = nUtilArquivo::PegarArquivoVersaoAproximada(QStringLiteral("3.0.4.33054"),
                                                                     QStringLiteral("firebird.msg"));
    const QString Aproximado = nUtilArquivo::PegarArquivoVersaoAproximada(QStringLiteral("2.5.9.27139"),
                                                                          QStringLiteral("firebird.msg"));
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked.
    QDir::setCurrent(Anterior);
    // A bare name in gives a bare name out, so the result is good just for the same current
    // folder.
    EXPECT_EQ(Exato, QStringLiteral("firebird_3.0.4.msg"));
    // There is no exact copy for 2.5.9.27139, 2.5.9 or 2.5, so 2.5.5 is taken as the fallback that
    // goes on from 2.5.
    EXPECT_EQ(Aproximado, QStringLiteral("firebird_2.5.5.msg"));
    // With the folder, the same copies.
    EXPECT_EQ(nUtilArquivo::PegarArquivoVersaoAproximada(QStringLiteral("2.5.9.27139"), Nome("firebird.msg")),
              Nome("firebird_2.5.5.msg"));
}

// ---- Replacement ---------------------------------------------------------------------------

using RenomearArqVerAproximada = VersoesFirebirdFixture;

TEST_F(RenomearArqVerAproximada, TargetReplacedAndKeptBesideUnderItsVersion) {
    const QString Alvo = Nome("fbclient.dll"), Origem = Nome("fbclient_3.0.4.33054.dll");
    Escrever(Alvo, "velho");
    EscreverVersao(Alvo, "2.5.9.27139");
    Escrever(Origem, "novo");
    EscreverVersao(Origem, "3.0.4.33054");
    // Escrever creates files without execute bits, so equal permissions below mean that they were
    // taken from the source.
    ASSERT_TRUE(QFile::setPermissions(
        Origem, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));

    // The old target goes to base name, underscore, version and extension, the source is copied
    // and stays, and the sidecars go along with both. That makes the six files counted below:
    // target, source and backup, each with its sidecar.
    EXPECT_TRUE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Origem));
    EXPECT_EQ(Ler(Alvo), "novo");
    EXPECT_EQ(nUtilArquivo::PegarVersaoArquivo(Alvo), QStringLiteral("3.0.4.33054"));
    EXPECT_EQ(QFileInfo(Alvo).permissions(), QFileInfo(Origem).permissions());
    const QString Copia = Nome("fbclient_2.5.9.27139.dll");
    EXPECT_EQ(Ler(Copia), "velho");
    EXPECT_EQ(nUtilArquivo::PegarVersaoArquivo(Copia), QStringLiteral("2.5.9.27139"));
    EXPECT_EQ(Ler(Origem), "novo");
    EXPECT_EQ(Mensagens, QStringList());
    EXPECT_TRUE(FEsperas.empty());
    // Nothing else left behind (no temporary files).
    EXPECT_EQ(QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 6);

    // The copy found next time is the one just made; a source without a sidecar takes the
    // target's away, so the old version is not claimed for the new file.
    EXPECT_EQ(nUtilArquivo::PegarArquivoVersaoAproximada(QStringLiteral("2.5.9.27139"), Alvo), Copia);
    Escrever(Nome("outro.dll"), "outro");
    // The target held "novo" as 3.0.4.33054, so its backup name is that of the first source; the
    // contents agree whether or not that name is written again.
    EXPECT_TRUE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Nome("outro.dll")));
    EXPECT_EQ(Ler(Alvo), "outro");
    EXPECT_EQ(nUtilArquivo::PegarVersaoArquivo(Alvo), QString());
    EXPECT_EQ(Ler(Nome("fbclient_3.0.4.33054.dll")), "novo");

    // A source that bears the target's own version is not overwritten by the backup.
    EscreverVersao(Alvo, "3.0.4.33054");
    Escrever(Nome("fbclient_3.0.4.33054.dll"), "mesma versão");
    // The backup name of the target is here the path of the source. A backup made over it would
    // put "outro" there, and the copy would then bring "outro" back into the target.
    EXPECT_TRUE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Nome("fbclient_3.0.4.33054.dll")));
    EXPECT_EQ(Ler(Alvo), "mesma versão");
    EXPECT_EQ(Ler(Nome("fbclient_3.0.4.33054.dll")), "mesma versão");
}

TEST_F(RenomearArqVerAproximada, BackupNamesByTheShortMessageTable) {
    struct Case {
        const char* Alvo;
        QByteArray Conteudo;
        const char* Copia;
    };
    // For a .msg target the version comes from the fifth byte by the short table, so 0x80 counts
    // as unknown and leaves nothing after the underscore. The extension is recognised in capitals
    // as well, and the name keeps its case.
    const Case Cases[] = {
        {"firebird.msg", Msg('\x80'), "firebird_.msg"},  // 3.0.4 only in the full table
        {"firebird.msg", Msg('\xB0'), "firebird_2.5.5.msg"},
        {"FIREBIRD.MSG", Msg('\xF4'), "FIREBIRD_2.5.0.MSG"},
        {"fbclient.dll", "sem versão", "fbclient_.dll"},
        {"fbclient", "sem extensão", "fbclient_"},
    };
    for (const Case& C : Cases) {
        QDir(FDir).removeRecursively();
        QDir().mkpath(FDir);
        const QString Alvo = Nome(QString::fromLatin1(C.Alvo));
        Escrever(Alvo, C.Conteudo);
        Escrever(Nome("origem.bin"), "novo");
        EXPECT_TRUE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Nome("origem.bin"))) << C.Alvo;
        EXPECT_EQ(Ler(Alvo), "novo") << C.Alvo;
        EXPECT_EQ(Ler(Nome(QString::fromLatin1(C.Copia))), C.Conteudo) << C.Alvo;
    }
}

TEST_F(RenomearArqVerAproximada, MissingSourceRaisesAndEmptyNamesDoNothing) {
    const QString Alvo = Nome("fbclient.dll"), Origem = Nome("fbclient_3.0.dll");
    Escrever(Alvo, "velho");
    try {
        nUtilArquivo::RenomearArqVerAproximada(Alvo, Origem);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "RenomearArqVerAproximada: Arquivo não existe: " + Origem);
    }
    EXPECT_THROW(nUtilArquivo::RenomearArqVerAproximada(Alvo, FDir), Exception);  // a folder is no file
    // Origem does not exist yet, so false without an exception shows that empty names are checked
    // before the source is looked for.
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(QString(), Origem));
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Alvo, QString()));
    EXPECT_EQ(Ler(Alvo), "velho");
    // The source is checked before the target is touched: no backup and no temporary file appears.
    EXPECT_EQ(QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"fbclient.dll"});

    // A target that does not exist yet is simply created.
    Escrever(Origem, "novo");
    EXPECT_TRUE(nUtilArquivo::RenomearArqVerAproximada(Nome("gds32.dll"), Origem));
    EXPECT_EQ(Ler(Nome("gds32.dll")), "novo");
    EXPECT_EQ(Mensagens, QStringList());
}

TEST_F(RenomearArqVerAproximada, SystemAndOutsideTargetsAreRefused) {
    const QString Origem = Nome("fbclient_3.0.dll");
    Escrever(Origem, "novo");
    // Outside the program folder's tree.
    const QString Fora = QDir::cleanPath(rtl::TempFolder()) + "/fb_fora/fbclient.dll";
    Escrever(Fora, "velho");
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Fora, Origem));
    EXPECT_EQ(Ler(Fora), "velho");
    // Having no sidecar, the target would get this backup name, so its absence shows that the
    // refusal came before the first move.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Fora).path() + "/fbclient_.dll"));
    QDir(QFileInfo(Fora).path()).removeRecursively();
    // A link in the program folder to a folder outside does not widen the tree.
    QDir().mkpath(QDir::cleanPath(rtl::TempFolder()) + "/fb_fora");
    // The path below lies in the program folder by its text, so it is refused just because links
    // are followed before the comparison.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(rtl::TempFolder()) + "/fb_fora", Nome("link")));
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Nome("link/fbclient.dll"), Origem));
    EXPECT_FALSE(QFileInfo::exists(Nome("link/fbclient.dll")));
    QDir(QDir::cleanPath(rtl::TempFolder()) + "/fb_fora").removeRecursively();

    // System folders, even when the program folder would hold them (a target that does not
    // exist there: had it not been refused, the failure would have shown the message).
    const QByteArray Home = qgetenv("TARNEX_HOME");
    // With the root as home every absolute path lies inside the program folder, which leaves the
    // rule on system folders as the one that can refuse.
    qputenv("TARNEX_HOME", "/");
    const QString Sistema[] = {"/usr/lib/libtarnex_nao_existe.so", "/etc/tarnex_nao_existe.msg",
                               "/lib/../usr/tarnex_nao_existe.dll"};
    for (const QString& Alvo : Sistema) {
        EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Origem)) << Alvo.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Alvo)) << Alvo.toStdString();
        QFile::remove(Alvo);
    }
    qputenv("TARNEX_HOME", Home);
    EXPECT_EQ(Mensagens, QStringList());
}

// ---- Targets that cannot be replaced (permissions: not as root) ---------------------------

TEST_F(RenomearArqVerAproximada, ReadOnlyFolderTellsTheUserExceptForTheMessageFile) {
    if (EhRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    const QString Pasta = Nome("cliente");
    const QString Origem = Nome("fbclient_3.0.dll");
    Escrever(Pasta + "/fbclient.dll", "velho");
    Escrever(Pasta + "/firebird.msg", Msg('\xB0'));
    Escrever(Origem, "novo");
    // Creating or renaming an entry needs write permission on the folder, so neither a temporary
    // copy nor a backup can be made although the files themselves are writable.
    ASSERT_TRUE(QFile::setPermissions(Pasta, QFile::ReadOwner | QFile::ExeOwner));

    const bool Dll = nUtilArquivo::RenomearArqVerAproximada(Pasta + "/fbclient.dll", Origem);
    const bool Firebird = nUtilArquivo::RenomearArqVerAproximada(Pasta + "/firebird.msg", Origem);
    // Comes before the checks because TearDown gives permission back to FDir alone, and emptying
    // this subfolder needs its own.
    QFile::setPermissions(Pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(Dll);
    EXPECT_FALSE(Firebird);
    EXPECT_EQ(Ler(Pasta + "/fbclient.dll"), "velho");
    EXPECT_EQ(Ler(Pasta + "/firebird.msg"), Msg('\xB0'));
    // Access denied ends the renaming at once; only the client library is reported.
    EXPECT_TRUE(FEsperas.empty());
    // Both calls failed but one message came, that for the DLL. The error text is built with the
    // same function, so its wording may change without breaking the test.
    EXPECT_EQ(
        Mensagens,
        QStringList{"RenomearArqVerAproximada: " + nUtilArquivoMini::DescreverErroWindows(EACCES) +
                    "\r\n\r\nImpossível copiar o arquivo " + Origem + " para " + Pasta +
                    "/fbclient.dll.\r\nSolicite ao administrador copiar manualmente o arquivo ou liberar "
                    "permissão total na pasta para o sistema funcionar corretamente."});
    EXPECT_EQ(QDir(Pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"fbclient.dll", "firebird.msg"}));
}

TEST_F(RenomearArqVerAproximada, RenamingTriesThirtyOneTimesWithWaitsBetween) {
    // A name so long that neither a temporary copy beside it nor its backup name can be made:
    // every try fails with neither access denied nor an existing name.
    const QString Alvo = Nome(QString(246, u'f') + ".msg");
    const QString Origem = Nome("firebird_3.0.4.msg");
    Escrever(Alvo, Msg('\xB0'));
    Escrever(Origem, Msg('\x80'));
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Origem));
    // 31 tries have 30 gaps, each a wait of 100; the parentheses make 30 elements of value 100.
    // The sleep handler of the fixture records them, so the test does not wait.
    EXPECT_EQ(FEsperas, std::vector<Cardinal>(30, 100));
    EXPECT_EQ(Ler(Alvo), Msg('\xB0'));
    EXPECT_EQ(Mensagens, QStringList{"RenomearArqVerAproximada: " +
                                     nUtilArquivoMini::DescreverErroWindows(ENAMETOOLONG) +
                                     "\r\n\r\nImpossível copiar o arquivo " + Origem + " para " + Alvo +
                                     ".\r\nSolicite ao administrador copiar manualmente o arquivo ou liberar "
                                     "permissão total na pasta para o sistema funcionar corretamente."});
}

TEST_F(RenomearArqVerAproximada, UnreadableSourceMovesTheTargetAsideAndTellsTheUser) {
    if (EhRoot())
        GTEST_SKIP() << "root reads unreadable files";
    const QString Alvo = Nome("fbclient.dll"), Origem = Nome("fbclient_3.0.dll");
    Escrever(Alvo, "velho");
    Escrever(Origem, "novo");
    // The source still exists, so the check for a missing file passes and the failure comes later,
    // when it is read.
    ASSERT_TRUE(QFile::setPermissions(Origem, QFile::WriteOwner));
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Origem));
    // The target was moved to its backup name before the copy failed and is not moved back, so the
    // old contents are found under fbclient_.dll.
    EXPECT_FALSE(QFileInfo::exists(Alvo));
    EXPECT_EQ(Ler(Nome("fbclient_.dll")), "velho");
    EXPECT_TRUE(FEsperas.empty());
    ASSERT_EQ(Mensagens.size(), 1);
    EXPECT_TRUE(Mensagens[0].startsWith(
        "RenomearArqVerAproximada: " + nUtilArquivoMini::DescreverErroWindows(EACCES) + "\r\n\r\n"))
        << Mensagens[0].toStdString();
}

TEST_F(RenomearArqVerAproximada, AnOccupiedBackupNameMovesTheTargetToTheNextNumber) {
    // A target of no version whose name leaves no room for a temporary copy beside it, so it
    // cannot be replaced in place; its backup name is a folder that cannot be deleted, and the
    // next name, "-1", a stale file.
    const QString Tronco = QString(246, u'f');
    const QString Alvo = Nome(Tronco + ".dll"), Origem = Nome("fbclient_3.0.dll");
    Escrever(Alvo, "velho");
    // Writing a file inside makes the backup name a folder that is not empty, which a plain delete
    // cannot remove.
    Escrever(Nome(Tronco + "_.dll/dentro"), "x");
    Escrever(Nome(Tronco + "_-1.dll"), "antigo");
    Escrever(Origem, "novo");

    // Moving the target aside succeeds here, but the copy still needs the temporary name that is
    // too long, so the call fails and reports that error.
    EXPECT_FALSE(nUtilArquivo::RenomearArqVerAproximada(Alvo, Origem));
    EXPECT_FALSE(QFileInfo::exists(Alvo));
    // The stale file was replaced: "antigo" is gone and the old target has its name.
    EXPECT_EQ(Ler(Nome(Tronco + "_-1.dll")), "velho");
    EXPECT_EQ(Ler(Nome(Tronco + "_.dll/dentro")), "x");
    EXPECT_TRUE(FEsperas.empty());  // an existing name moves on at once
    ASSERT_EQ(Mensagens.size(), 1);
    EXPECT_TRUE(Mensagens[0].startsWith("RenomearArqVerAproximada: " +
                                        nUtilArquivoMini::DescreverErroWindows(ENAMETOOLONG)))
        << Mensagens[0].toStdString();
}

}  // namespace
