/*
 * Packs bytes with nUtilZip, unpacks them again and checks the archives with TZipReader and, in
 * places, with external zip tools and Python. The helpers Zip and Unzip go from byte array to byte
 * array; tests about stream positions or a failed call's target use the streams directly. The
 * password picks the path: "~" means no encryption, an empty one means the configured default, and
 * other text is used as its Windows-1252 bytes. That default is read from an environment variable
 * or else from a file beside the program, state that the test setting it has to clear again.
 */
#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include "core/nUtilArquivo/Arquivos.h"
#include "data/util/nUtilZip.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Zip.h"
#include "platform/os/Process.h"

namespace {

using testutil::ReadAll;
using testutil::RunPython;
using testutil::RunTool;
using testutil::TempPath;
using testutil::TScopedEnv;
using testutil::WriteAll;

// Returns the whole stream, wherever its position stands after a write.
QByteArray Contents(const TBytesStream& S) {
    return S.Bytes();
}

// Without Nome the entry is called "trelmo". Errors pass through as EZipError, which the tests
// below rely on.
QByteArray Zip(const QByteArray& Data, const QString& Senha, const QString& Nome = QString()) {
    TBytesStream Origem(Data);
    TBytesStream Destino;
    nUtilZip::CompactarStream(Origem, Destino, Senha, Nome);
    return Contents(Destino);
}

QByteArray Unzip(const QByteArray& Archive, const QString& Senha, const QString& Nome = QString()) {
    TBytesStream Origem(Archive);
    TBytesStream Destino;
    nUtilZip::DescompactarStream(Origem, Destino, Senha, Nome);
    return Contents(Destino);
}

// Despite its name this is no archive: it holds the raw bytes of the default password. It lies in
// the program's folder, so two runs from that folder at once would disturb each other.
QString SenhaZipArquivo() {
    return QDir(rtl::ProgramFolder()).filePath(QStringLiteral("senha.zip"));
}

}  // namespace

TEST(nUtilZip, WithoutPasswordTheOneEntryIsTrelmoAndRoundTrips) {
    // The buffer starts uninitialized because the loop writes every byte; the fixed seed repeats
    // the same data on each run.
    QByteArray Random(1 << 20, Qt::Uninitialized);
    QRandomGenerator G(11);
    for (char& C : Random) {
        C = char(G.bounded(256));
    }
    // Covers no data, one byte, 1 MiB that hardly compresses and over 10 MB that compresses very
    // well, so sizes before and after packing differ widely in both directions.
    const QByteArray Samples[] = {QByteArray(), QByteArray("x"), Random,
                                  QByteArray("Relatório de vendas; linha de texto\r\n").repeated(280000)};
    for (const QByteArray& Data : Samples) {
        const QByteArray Archive = Zip(Data, QStringLiteral("~"));
        TZipReader R(Archive);
        ASSERT_EQ(R.Entries().size(), 1);
        EXPECT_EQ(R.Entries()[0].Name, QStringLiteral("trelmo"));
        EXPECT_FALSE(R.Entries()[0].Encrypted);
        EXPECT_EQ(Unzip(Archive, QStringLiteral("~")), Data) << Data.size();
    }

    // As other tools read it.
    const QString Path = TempPath(QStringLiteral("trelmo.zip"));
    WriteAll(Path, Zip(QByteArray("abc"), QStringLiteral("~")));
    // The leading space and the line end make the match cover the whole entry name; the archive's
    // own trelmo.zip in the heading does not satisfy it.
    EXPECT_TRUE(RunTool(QStringLiteral("unzip"), {QStringLiteral("-l"), Path}).contains(QStringLiteral(" trelmo\n")));
    const QString Info = RunTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), Path});
    EXPECT_TRUE(Info.contains(QStringLiteral("file security status:                           not encrypted")))
        << Info.toStdString();
    // Bit 0 of the flags marks an encrypted entry, so the 0 confirms that Python needs no
    // password.
    EXPECT_EQ(RunPython(QStringLiteral("import zipfile,sys;z=zipfile.ZipFile(sys.argv[1]);"
                                       "print([(i.filename,i.flag_bits&1) for i in z.infolist()],z.read('trelmo'))"),
                        {Path}),
              QStringLiteral("[('trelmo', 0)] b'abc'\n"));
}

TEST(nUtilZip, PasswordIsItsWindows1252Bytes) {
    const QByteArray Data("dados do usuário");
    const QByteArray Archive = Zip(Data, QStringLiteral("Olá"), QStringLiteral("dados.bin"));
    TZipReader R(Archive);
    ASSERT_EQ(R.Entries().size(), 1);
    EXPECT_EQ(R.Entries()[0].Name, QStringLiteral("dados.bin"));
    EXPECT_TRUE(R.Entries()[0].Encrypted);
    // "Olá" is three bytes in Windows-1252 but four in UTF-8, so extracting with these raw bytes
    // pins the encoding.
    EXPECT_EQ(R.Extract(0, QByteArray("Ol\xE1", 3)), Data);
    EXPECT_EQ(Unzip(Archive, QStringLiteral("Olá"), QStringLiteral("dados.bin")), Data);

    const QString Path = TempPath(QStringLiteral("ola.zip"));
    WriteAll(Path, Archive);
    // The password reaches unzip as bytes, so no locale can encode it again. With check=True a
    // failing unzip raises in the script instead of printing a result.
    EXPECT_EQ(RunPython(QStringLiteral("import zipfile,sys,subprocess;z=zipfile.ZipFile(sys.argv[1]);"
                                       "a=z.read('dados.bin',pwd=b'Ol\\xe1');"
                                       "b=subprocess.run([b'unzip',b'-p',b'-P',b'Ol\\xe1',sys.argv[1].encode(),"
                                       "b'dados.bin'],capture_output=True,check=True).stdout;"
                                       "print(a==b==sys.argv[2].encode())"),
                        {Path, QString::fromUtf8(Data)}),
              QStringLiteral("True\n"));

    // Asking for no password on an encrypted entry is an error and does not hand back the
    // encrypted bytes.
    EXPECT_THROW(Unzip(Archive, QStringLiteral("~"), QStringLiteral("dados.bin")), EZipError);
    // Characters without a Windows-1252 byte are refused. Replacing them would let different
    // passwords open the same archive.
    try {
        Zip(Data, QStringLiteral("日本"));
        ADD_FAILURE() << "a password outside Windows-1252 was accepted";
    } catch (const EZipError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Senha de compactação com caractere fora da página Windows-1252."));
    }
}

TEST(nUtilZip, EmptyPasswordIsTheInstallationDefault) {
    const QByteArray Data("direitos");
    {
        // Each source of the default has its own block, so the two Env objects never overlap.
        TScopedEnv Env("TARNEX_SENHA_ZIP", QStringLiteral("kç"));
        const QByteArray Archive = Zip(Data, QString());
        EXPECT_EQ(Unzip(Archive, QString()), Data);
        EXPECT_EQ(TZipReader(Archive).Extract(0, QByteArray("k\xE7", 2)), Data);
    }
    {
        // Without the variable, the file beside the program holds the password's bytes.
        TScopedEnv Env("TARNEX_SENHA_ZIP", QString());
        // The file's bytes are used as they are, with no conversion. The archive made next is
        // reused below: it is valid, so the errors there can come only from the setting.
        WriteAll(SenhaZipArquivo(), QByteArray("k\xE7", 2));
        const QByteArray Archive = Zip(Data, QString());
        EXPECT_EQ(TZipReader(Archive).Extract(0, QByteArray("k\xE7", 2)), Data);

        struct Case {
            const char* What;
            QByteArray File;  // null: no file
            QString Message;
        };
        const QString Invalida = QStringLiteral("Senha padrão de compactação inválida em %1: são necessários 2 "
                                                "caracteres da página Windows-1252.")
                                     .arg(SenhaZipArquivo());
        // QByteArray("") is empty but not null, so it writes an empty file, which counts as no
        // setting. "ab\n" is refused because the line end counts as a third character; an editor
        // that adds one makes the file invalid.
        const Case Cases[] = {
            {"no setting", QByteArray(), QStringLiteral("Senha padrão de compactação não configurada.")},
            {"empty file", QByteArray(""), QStringLiteral("Senha padrão de compactação não configurada.")},
            {"three characters", QByteArray("ab\n"), Invalida},
            {"one character", QByteArray("a"), Invalida},
        };
        for (const Case& C : Cases) {
            // Removed before each case, so that "no setting" does not find the file of an earlier
            // step.
            QFile::remove(SenhaZipArquivo());
            if (!C.File.isNull()) {
                WriteAll(SenhaZipArquivo(), C.File);
            }
            // Packing and unpacking both have to check the setting and report it with the same
            // message.
            for (const bool Compactar : {true, false}) {
                try {
                    Compactar ? Zip(Data, QString()) : Unzip(Archive, QString());
                    ADD_FAILURE() << C.What << ": no error";
                } catch (const EZipError& E) {
                    EXPECT_EQ(E.Message(), C.Message) << C.What;
                }
            }
        }
        QFile::remove(SenhaZipArquivo());
    }
}

TEST(nUtilZip, FolderStyleEntryIsFoundByItsName) {
    // Info-ZIP: a real folder entry, and a stream entry renamed "dados/"; Python: "dados/" with data.
    const QString Work = TempPath(QStringLiteral("pastas"));
    ASSERT_TRUE(QDir().mkpath(Work + QStringLiteral("/dados")));
    // The backslashes are halved twice, by C++ and by Python, so printf receives \n and writes two
    // lines: "@ -" names the entry read from standard input and "@=dados/" gives its new name.
    EXPECT_EQ(RunPython(QStringLiteral("import subprocess,zipfile,sys;w=sys.argv[1]\n"
                                       "subprocess.run(['zip','-q','folder.zip','dados'],cwd=w,check=True)\n"
                                       "subprocess.run('printf abc | zip -q renamed.zip - && "
                                       "printf \"@ -\\\\n@=dados/\\\\n\" | zipnote -w renamed.zip',"
                                       "shell=True,cwd=w,check=True)\n"
                                       "z=zipfile.ZipFile(w+'/python.zip','w');z.writestr('dados/',b'xyz');z.close()\n"),
                        {Work}),
              QString());
    struct Case {
        const char* File;
        QByteArray Data;
    };
    const Case Cases[] = {{"folder.zip", QByteArray()}, {"renamed.zip", "abc"}, {"python.zip", "xyz"}};
    for (const Case& C : Cases) {
        const QByteArray Archive = ReadAll(Work + QLatin1Char('/') + QLatin1String(C.File));
        // value(0) yields a default entry for an empty list, so an unreadable archive fails this
        // check instead of indexing past the end.
        ASSERT_EQ(TZipReader(Archive).Entries().value(0).Name, QStringLiteral("dados/")) << C.File;
        EXPECT_EQ(Unzip(Archive, QStringLiteral("~"), QStringLiteral("dados")), C.Data) << C.File;
    }

    // An exact name wins over the folder-style one; neither present is an error.
    TZipWriter W;
    // The folder-style entry is added first, so a lookup that took the first match of either kind
    // would return "pasta".
    W.Add(QStringLiteral("dados/"), QByteArray("pasta"));
    W.Add(QStringLiteral("dados"), QByteArray("arquivo"));
    EXPECT_EQ(Unzip(W.Bytes(), QStringLiteral("~"), QStringLiteral("dados")), QByteArray("arquivo"));
    TBytesStream Origem(W.Bytes());
    TBytesStream Destino;
    try {
        nUtilZip::DescompactarStream(Origem, Destino, QStringLiteral("~"), QStringLiteral("x"));
        ADD_FAILURE() << "missing entry found";
    } catch (const EZipError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Entrada \"x\" não encontrada no arquivo zip."));
    }
    // A missing entry must be noticed before anything is written to the target.
    EXPECT_EQ(Destino.Size(), 0);
}

TEST(nUtilZip, StreamsStayTheCallersAndAreUsedAtTheirPositions) {
    TBytesStream Origem(QByteArray("ignorado|conteúdo"));
    // "ignorado|" is 9 bytes, so packing starts at "conteúdo".
    Origem.SetPosition(9);
    TBytesStream Zip;
    // The length is 10 for nine letters because ç takes two bytes in UTF-8. The archive therefore
    // begins at offset 10, where the position is set before unpacking.
    Zip.WriteBuffer("cabeçalho", 10);
    nUtilZip::CompactarStream(Origem, Zip, QStringLiteral("~"), QString());
    EXPECT_EQ(Origem.Position(), Origem.Size());
    EXPECT_TRUE(Zip.Bytes().startsWith("cabeçalho"));

    Zip.SetPosition(10);
    TBytesStream Destino;
    Destino.WriteBuffer("antes:", 6);
    for (int Vez = 0; Vez < 2; ++Vez) {  // Origem comes back where it was, so it reads again
        nUtilZip::DescompactarStream(Zip, Destino, QStringLiteral("~"), QString());
        EXPECT_EQ(Zip.Position(), 10);
    }
    // Both passes append at Destino's position: 6 bytes, then twice the 9 bytes of "conteúdo", 24
    // in all.
    EXPECT_EQ(Destino.Bytes(), QByteArray("antes:conteúdoconteúdo"));

    // A damaged archive raises the archive's error and leaves Destino and Origem's position alone.
    TBytesStream Ruim(QByteArray("PK\x03\x04 nada"));
    // A start other than 0 lets the check tell a restored position from a rewound one.
    Ruim.SetPosition(2);
    EXPECT_THROW(nUtilZip::DescompactarStream(Ruim, Destino, QStringLiteral("~"), QString()), EZipError);
    EXPECT_EQ(Ruim.Position(), 2);
    EXPECT_EQ(Destino.Size(), 6 + 2 * 9);
}

// The data library gives the file utilities their zip routine: one entry named like the file.
TEST(nUtilZip, FileUtilitiesZipThroughIt) {
    TBytesStream Dados(QByteArray("xx|relatório"));
    Dados.SetPosition(3);
    // The target takes the extension .zip while the entry keeps the name relatorio.txt. The stream
    // is packed from position 3, which leaves out "xx|".
    nUtilArquivo::GravarStreamZip(Dados, TempPath(QStringLiteral("relatorio.txt")), true);
    TZipReader R(ReadAll(TempPath(QStringLiteral("relatorio.zip"))));
    ASSERT_EQ(R.Entries().size(), 1);
    EXPECT_EQ(R.Entries()[0].Name, QStringLiteral("relatorio.txt"));
    EXPECT_FALSE(R.Entries()[0].Encrypted);
    EXPECT_EQ(R.Extract(0), QByteArray("relatório"));
}
