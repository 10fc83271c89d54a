// Named SQL scripts from "sql.zip" in the program folder; archives made by Info-ZIP's zip and by
// Python's zipfile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "data/util/nUtilDB.h"
#include "platform/os/Process.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;

// The tests put a zip archive at one fixed path, ask nUtilDB::CarregarSQL for a script by name and
// compare the text, or the error in the form "Class: message". What was read from the archive
// stays in process-wide state, so the fixture deletes the file and calls ReiniciarScriptsSQL
// before and after every test. Without that reset a newly written archive would go unnoticed.
// Archives come from Rodar and ArquivoPython, or as raw bytes from Gravar when a broken file is
// wanted.
QString Pasta() { return rtl::ProgramFolder(); }
QString ArquivoSQL() { return QDir(Pasta()).filePath(QStringLiteral("sql.zip")); }

// Runs a program of the system in Pasta; the test fails when it is missing or fails.
void Rodar(const QString& Programa, const QStringList& Argumentos) {
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    const auto R = testutil::ExecutarPrograma(Programa, Argumentos, Ambiente);
    // ASSERT_EQ needs a void function and leaves only this helper; the calling test goes on with
    // whatever archive is there.
    ASSERT_EQ(R.Codigo, 0) << Programa.toStdString() << ": " << R.Erros.toStdString();
}

// "sql.zip" written by Python's zipfile from the entries given as a Python expression
// (a list of (name, bytes) pairs).
void ArquivoPython(const QString& Entradas) {
    // The single arg call fills %1 and does not scan the inserted text, so entries may themselves
    // hold Python formats such as 's%d.sql'%i. With -c, sys.argv[1] is the archive's path.
    Rodar(QStringLiteral("python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys,zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED,compresslevel=1) as z:\n"
                          "    for n,d in %1: z.writestr(n,d)\n")
               .arg(Entradas),
           ArquivoSQL()});
}

void Gravar(const QString& Caminho, const QByteArray& Dados) {
    // WriteOnly truncates an existing file, and the destructor closes it, so the bytes are on disk
    // once the helper returns.
    QFile F(Caminho);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Dados);
}

class ScriptsSQLTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ArquivoSQL());
        nUtilDB::ReiniciarScriptsSQL();
    }
    void TearDown() override {
        QFile::remove(ArquivoSQL());
        nUtilDB::ReiniciarScriptsSQL();
    }
};

TEST_F(ScriptsSQLTest, TextsWithBlanksOrLineBreaksAreSQLWithoutTheArchive) {
    for (const QString& SQL : {QStringLiteral("select 1"), QStringLiteral("a\rb"), QStringLiteral("a\nb"),
                               QStringLiteral("a\tb")})
        EXPECT_EQ(nUtilDB::CarregarSQL(SQL), SQL);
    // A name with no archive: the file error, and afterwards only "not found".
    EXPECT_TRUE(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("x")); }).startsWith(QStringLiteral("EFOpenError")));
    // The failed open counted as the one read: the archive now behaves as empty, and ".sql" is
    // added to the name asked for.
    EXPECT_EQ(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("x")); }),
              QStringLiteral("Exception: Arquivo não encontrado no arquivo sql.zip : x.sql"));
}

TEST_F(ScriptsSQLTest, ScriptNamesInAnyLetterCaseReadOncePerProcess) {
    const QString Fonte = QDir(Pasta()).filePath(QStringLiteral("fonte"));
    QDir().mkpath(Fonte);
    // The accented letters are single bytes, E7 for ç and E3 for ã, not UTF-8; loading has to
    // decode them into the text compared below.
    Gravar(QDir(Fonte).filePath(QStringLiteral("Consulta.sql")), QByteArray("select 'a\xE7\xE3o' from t\r\n"));
    Gravar(QDir(Fonte).filePath(QStringLiteral("OUTRA.SQL")), QByteArray("select 2"));
    // -j drops the folder, so the entry is "Consulta.sql" and is found by its bare name.
    Rodar(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), ArquivoSQL(),
                                  QDir(Fonte).filePath(QStringLiteral("Consulta.sql")),
                                  QDir(Fonte).filePath(QStringLiteral("OUTRA.SQL"))});
    const QString Texto = QStringLiteral("select 'ação' from t\r\n");
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("consulta")), Texto);
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("CONSULTA")), Texto);
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("Outra")), QStringLiteral("select 2"));
    EXPECT_EQ(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("x")); }),
              QStringLiteral("Exception: Arquivo não encontrado no arquivo sql.zip : x.sql"));
    // The archive is not read again.
    ASSERT_TRUE(QFile::remove(ArquivoSQL()));
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("outra")), QStringLiteral("select 2"));
}

TEST_F(ScriptsSQLTest, AFailedReadKeepsWhatWasReadAndIsNotRetried) {
    // Entries are taken in order: B.sql and a.sql are stored, A.SQL collides with a.sql once case
    // is ignored, and C.sql is not reached. The first call reports the duplicate although it asked
    // for another name.
    ArquivoPython(QStringLiteral("[('B.sql',b'select 1'),('a.sql',b'x'),('A.SQL',b'y'),('C.sql',b'select 3')]"));
    EXPECT_EQ(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("c")); }),
              QStringLiteral("EListError: Entrada duplicada no arquivo sql.zip: A.SQL"));
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("b")), QStringLiteral("select 1"));
    // This archive does hold C.sql, yet the name stays unknown because no second read takes place.
    ArquivoPython(QStringLiteral("[('C.sql',b'select 3')]"));
    EXPECT_EQ(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("c")); }),
              QStringLiteral("Exception: Arquivo não encontrado no arquivo sql.zip : c.sql"));
}

TEST_F(ScriptsSQLTest, BadArchivesGiveTheZipLayersError) {
    struct Caso {
        const char* Nome;
        std::function<void()> Fazer;
        QString Erro;
    };
    // The sizes sit just past the limits: (16<<20)+1 is 16777217 bytes, one too many for an entry.
    // Seventeen entries of exactly 16777216 bytes pass that check but add up to 285212672, over
    // 268435456; sixteen would just fit.
    const std::vector<Caso> Casos = {
        {"empty file", [] { Gravar(ArquivoSQL(), QByteArray()); },
         QStringLiteral("EZipError: Arquivo zip inválido ou danificado.")},
        {"not a zip", [] { Gravar(ArquivoSQL(), QByteArray(4000, 'z')); },
         QStringLiteral("EZipError: Arquivo zip inválido ou danificado.")},
        {"entry over 16 MB",
         [] { ArquivoPython(QStringLiteral("[('grande.sql',b' '*((16<<20)+1)),('a.sql',b'select 1')]")); },
         QStringLiteral("EZipError: Entrada \"grande.sql\" do arquivo zip maior que o limite de 16777216 bytes.")},
        {"over 256 MB in all",
         [] { ArquivoPython(QStringLiteral("[('s%d.sql'%i,bytes(16<<20)) for i in range(17)]")); },
         QStringLiteral("EZipError: Arquivo zip com conteúdo maior que o limite de 268435456 bytes.")},
    };
    for (const Caso& C : Casos) {
        // Needed on every pass, or the failed read of the previous case would stop this archive
        // from being opened.
        nUtilDB::ReiniciarScriptsSQL();
        C.Fazer();
        EXPECT_EQ(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("a")); }), C.Erro) << C.Nome;
        // Nothing was kept.
        EXPECT_EQ(ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("a")); }),
                  QStringLiteral("Exception: Arquivo não encontrado no arquivo sql.zip : a.sql"))
            << C.Nome;
    }
}

TEST_F(ScriptsSQLTest, EntryNamesWithFoldersAreOnlyKeys) {
    ArquivoPython(QStringLiteral("[('../fora.sql',b'select 1'),('pasta/dentro.sql',b'select 2')]"));
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("../FORA")), QStringLiteral("select 1"));
    EXPECT_EQ(nUtilDB::CarregarSQL(QStringLiteral("pasta/dentro")), QStringLiteral("select 2"));
    // These are the places where unpacking to disk would have left something.
    EXPECT_FALSE(QFile::exists(QDir(Pasta()).filePath(QStringLiteral("../fora.sql"))));
    EXPECT_FALSE(QDir(QDir(Pasta()).filePath(QStringLiteral("pasta"))).exists());
}

TEST_F(ScriptsSQLTest, ThreadsShareOneRead) {
    ArquivoPython(QStringLiteral("[('s%d.sql'%i,('select %d'%i).encode()) for i in range(50)]"));
    std::vector<std::thread> Linhas;
    std::atomic<int> Certos{0};
    for (int T = 0; T < 8; ++T) {
        Linhas.emplace_back([&, T] {
            for (int I = 0; I < 50; ++I) {
                // Every thread asks for all 50 names from its own starting point; thread 3 begins
                // at S3 and wraps to S0 at I = 47.
                const int N = (I + T) % 50;
                if (nUtilDB::CarregarSQL(QStringLiteral("S%1").arg(N)) == QStringLiteral("select %1").arg(N))
                    ++Certos;
            }
        });
    }
    // The threads use Certos by reference, so they must end before it is read or destroyed.
    for (std::thread& L : Linhas)
        L.join();
    EXPECT_EQ(Certos.load(), 8 * 50);
}

}  // namespace
