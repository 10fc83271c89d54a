/*
 * Exercises the zip writer and reader against each other, against Info-ZIP and Python, and against
 * archives damaged on purpose. The helpers at the top make repeatable data, build one-entry
 * archives in memory and falsify the sizes in their headers. A test then opens the bytes or a
 * stream with TZipReader and extracts entries by index, either to a byte array or into a stream at
 * its current position. Failures are expected as EZipError, several with their exact Portuguese
 * text, so rewording a message in the library breaks these tests. The interoperability test needs
 * unzip, zipinfo, zip and Python on the machine.
 */
#include <gtest/gtest.h>

#include "tests/support/AddressSpace.h"
#include "tests/support/TestUtil.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/classes/Stream.h"
#include "platform/classes/Zip.h"

namespace {

using testutil::MessageOf;
using testutil::ReadAll;
using testutil::RunPython;
using testutil::RunTool;
using testutil::TempPath;
using testutil::WriteAll;

// Kept as raw bytes because passwords are compared byte for byte: the same word in UTF-8 takes
// four bytes and is a different password.
const QByteArray Ola("Ol\xE1", 3);  // "Olá" in Windows-1252

// The same size and seed give the same bytes, so a test can call this again for the expected value
// instead of keeping a copy. Random data hardly compresses, which keeps an archive about as long
// as its content.
QByteArray RandomBytes(qsizetype Size, quint32 Seed) {
    QByteArray B(Size, Qt::Uninitialized);
    QRandomGenerator G(Seed);
    for (qsizetype I = 0; I < Size; ++I) {
        B[I] = char(G.bounded(256));
    }
    return B;
}

// Sets the uncompressed size of every local and central header of the archive to Size.
void SetDeclaredSize(QByteArray& Zip, quint32 Size) {
    // Writes the four bytes lowest first, as zip headers store numbers: 1000 is 0x3E8 and becomes
    // E8 03 00 00.
    const auto Put = [&](qsizetype At) {
        for (int I = 0; I < 4; ++I) {
            Zip[At + I] = char((Size >> (8 * I)) & 0xFF);
        }
    };
    // Headers are found by signature, not by parsing, so the same four bytes inside an entry's
    // data would be overwritten too; use this on archives with simple repeated content. The size
    // lies 22 bytes into a local header and 24 into a central one. Both are changed so that they
    // agree with each other, while the checksum and compressed size stay true.
    for (qsizetype P = Zip.indexOf("PK\x03\x04"); P >= 0; P = Zip.indexOf("PK\x03\x04", P + 4)) {
        Put(P + 22);
    }
    for (qsizetype P = Zip.indexOf("PK\x01\x02"); P >= 0; P = Zip.indexOf("PK\x01\x02", P + 4)) {
        Put(P + 24);
    }
}

QByteArray OneEntry(const QString& Name, const QByteArray& Data, const QByteArray& Password = {}) {
    TZipWriter W;
    W.Add(Name, Data, Password);
    return W.Bytes();
}

}  // namespace

TEST(Zip, EntriesRoundTripThroughStreamsAtTheirPositions) {
    const QByteArray Big = RandomBytes(1 << 20, 7);
    TZipWriter W;
    W.Add(QStringLiteral("vazio"), QByteArray());
    W.Add(QStringLiteral("um"), QByteArray("x"));
    W.Add(QStringLiteral("pasta/Ação.bin"), Big);
    W.Add(QStringLiteral("segredo"), QByteArray("conteúdo"), Ola);
    // A name already added and an empty name are both refused. The count of four entries further
    // down shows that a refused Add leaves nothing behind and the writer still usable.
    EXPECT_THROW(W.Add(QStringLiteral("um"), QByteArray()), EZipError);
    EXPECT_THROW(W.Add(QString(), QByteArray()), EZipError);

    // The archive is written at Dest's position and read from Source's position.
    TMemoryStream S;
    S.WriteBuffer("prefixo", 7);
    W.SaveToStream(S);
    // Goes back to where the archive starts, just after the 7 bytes of "prefixo". Offsets inside
    // the archive must therefore count from this position and not from the start of the stream.
    S.SetPosition(7);
    TZipReader R(S);

    ASSERT_EQ(R.Entries().size(), 4);
    struct Want { const char* Name; Int64 Size; bool Encrypted; };
    // Sizes are in bytes of plain content: "conteúdo" has 8 letters but 9 bytes, since ú takes two
    // in UTF-8. What encryption adds is not counted.
    const Want Wanted[] = {{"vazio", 0, false}, {"um", 1, false}, {"pasta/Ação.bin", Big.size(), false},
                           {"segredo", 9, true}};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(R.Entries()[I].Name, QString::fromUtf8(Wanted[I].Name));
        EXPECT_EQ(R.Entries()[I].Size, Wanted[I].Size) << Wanted[I].Name;
        EXPECT_EQ(R.Entries()[I].Encrypted, Wanted[I].Encrypted) << Wanted[I].Name;
        EXPECT_FALSE(R.Entries()[I].Directory);
    }
    EXPECT_EQ(R.IndexOf(QStringLiteral("pasta/Ação.bin")), 2);
    // Lookup is case-sensitive, and a name that is not found gives -1.
    EXPECT_EQ(R.IndexOf(QStringLiteral("PASTA/Ação.bin")), -1);

    EXPECT_EQ(R.Extract(0), QByteArray());
    EXPECT_EQ(R.Extract(1), QByteArray("x"));
    EXPECT_EQ(R.Extract(2), Big);
    EXPECT_EQ(R.Extract(3, Ola), QByteArray("conteúdo"));
    TMemoryStream D;
    D.WriteBuffer("ab", 2);
    // Position 1 is on the "b", so the single byte extracted replaces it: "ab" becomes "ax" and
    // the size stays 2.
    D.SetPosition(1);
    R.ExtractTo(1, D);
    EXPECT_EQ(QByteArray(static_cast<const char*>(D.Memory()), D.Size()), QByteArray("ax"));

    // An archive with no entry is still an archive.
    TZipWriter Empty;
    EXPECT_TRUE(TZipReader(Empty.Bytes()).Entries().isEmpty());
}

TEST(Zip, PasswordsAreCheckedAndWrongOnesRefused) {
    const QByteArray Zip = OneEntry(QStringLiteral("e"), RandomBytes(5000, 3), Ola);
    TZipReader R(Zip);
    EXPECT_EQ(R.Extract(0, Ola), RandomBytes(5000, 3));
    TMemoryStream D;
    try {
        R.ExtractTo(0, D);
        ADD_FAILURE() << "no password accepted";
    } catch (const EZipError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("A entrada \"e\" do arquivo zip é protegida por senha."));
    }
    // The first has a plain "a" as its last letter; the second ends in the two bytes C3 A1 where
    // the real password has the single byte E1.
    for (const QByteArray& Wrong : {QByteArray("Ola"), QByteArray("Olá")}) {  // the second is UTF-8
        try {
            R.ExtractTo(0, D, Wrong);
            ADD_FAILURE() << "wrong password accepted: " << Wrong.toStdString();
        } catch (const EZipError& E) {
            // One wrong password in 256 passes the header check and fails on the checksum.
            EXPECT_TRUE(E.Message().contains(QStringLiteral("enha incorreta"))) << E.Message().toStdString();
        }
    }
    // D was the destination of each refused attempt above, so size 0 proves that none of them
    // wrote even part of the entry.
    EXPECT_EQ(D.Size(), 0);
    // The explicit length keeps the zero byte and the "b" after it in the password.
    EXPECT_THROW(R.Extract(0, QByteArray("a\0b", 3)), EZipError);
}

// Our archives as Info-ZIP and Python read them, and theirs as we read them.
TEST(Zip, ArchivesAgreeWithInfoZipAndPython) {
    // Pure ASCII, 15 bytes repeated to 15000, so passing through tool output and QString
    // conversions cannot alter it.
    const QByteArray Text = QByteArray("linha de texto ").repeated(1000);
    const QString Plain = TempPath(QStringLiteral("plain.zip"));
    const QString Secret = TempPath(QStringLiteral("secret.zip"));
    WriteAll(Plain, OneEntry(QStringLiteral("dados.txt"), Text));
    WriteAll(Secret, OneEntry(QStringLiteral("dados.txt"), Text, Ola));

    EXPECT_TRUE(RunTool(QStringLiteral("unzip"), {QStringLiteral("-l"), Plain}).contains(QStringLiteral("dados.txt")));
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), Plain}).toUtf8(), Text);
    EXPECT_TRUE(RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), Plain}).contains(QStringLiteral("No errors")));
    EXPECT_TRUE(RunTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), Secret}).contains(QStringLiteral("encrypted")));
    // The password goes to unzip and Python as the Windows-1252 bytes.
    EXPECT_EQ(RunPython(QStringLiteral("import subprocess,sys;sys.stdout.write(subprocess.run([b'unzip',b'-p',b'-P',"
                                    "b'Ol\\xe1',sys.argv[1].encode()],capture_output=True,check=True).stdout.decode())"),
                     {Secret})
                  .toUtf8(),
              Text);
    // Bit 0 of the flags marks an encrypted entry, hence the 1 in the expected output; True means
    // that Python decrypted the whole text.
    EXPECT_EQ(RunPython(QStringLiteral("import zipfile,sys;z=zipfile.ZipFile(sys.argv[1]);i=z.infolist()[0];"
                                    "print(i.filename,i.flag_bits&1,z.read(i,pwd=b'Ol\\xe1')==b'linha de texto '*1000)"),
                     {Secret}),
              QStringLiteral("dados.txt 1 True\n"));

    // Info-ZIP: stored and deflated entries, one enciphered with the Windows-1252 password;
    // Python: entries with data descriptors (written to a stream that cannot seek).
    const QString Dir = TempPath(QStringLiteral("src"));
    EXPECT_EQ(RunPython(QStringLiteral("import os,sys;os.makedirs(sys.argv[1]);"
                                       "open(sys.argv[1]+'/a.txt','wb').write(b'abc'*500)"),
                        {Dir}),
              QString());
    const QString InfoZip = TempPath(QStringLiteral("infozip.zip"));
    const QString InfoZipSecret = TempPath(QStringLiteral("infozip-secret.zip"));
    const QString Py = TempPath(QStringLiteral("python.zip"));
    // Running zip inside the directory makes the entry name plain "a.txt". The archive paths are
    // then resolved from that directory as well, so they have to be absolute.
    EXPECT_EQ(RunPython(QStringLiteral("import subprocess,sys;d=sys.argv[1];"
                                       "subprocess.run(['zip','-q','-0',sys.argv[2],'a.txt'],cwd=d,check=True);"
                                       "subprocess.run([b'zip',b'-q',b'-P',b'Ol\\xe1',sys.argv[3].encode(),b'a.txt'],"
                                       "cwd=d,check=True)"),
                        {Dir, InfoZip, InfoZipSecret}),
              QString());
    // S offers only write and flush. Lacking tell and seek, zipfile cannot go back to fill in a
    // header and puts sizes and checksum after the data. The "dados/" entry is a directory by its
    // final slash and yet carries 5 bytes, which must still be extractable.
    EXPECT_EQ(RunPython(QStringLiteral("import zipfile,sys\n"
                                       "class S:\n"
                                       " def __init__(s,f): s.f=f\n"
                                       " def write(s,b): return s.f.write(b)\n"
                                       " def flush(s): pass\n"
                                       "with open(sys.argv[1],'wb') as f:\n"
                                       " with zipfile.ZipFile(S(f),'w',zipfile.ZIP_DEFLATED) as z:\n"
                                       "  z.writestr('dados/',b'pasta')\n"
                                       "  with z.open('b.txt','w') as e: e.write(b'xyz'*1000)\n"),
                        {Py}),
              QString());

    TZipReader A(ReadAll(InfoZip));
    ASSERT_EQ(A.Entries().size(), 1);
    EXPECT_EQ(A.Extract(0), QByteArray("abc").repeated(500));
    TZipReader B(ReadAll(InfoZipSecret));
    ASSERT_EQ(B.Entries().size(), 1);
    EXPECT_TRUE(B.Entries()[0].Encrypted);
    EXPECT_EQ(B.Extract(0, Ola), QByteArray("abc").repeated(500));
    TZipReader C(ReadAll(Py));
    ASSERT_EQ(C.Entries().size(), 2);
    EXPECT_TRUE(C.Entries()[0].Directory);
    EXPECT_EQ(C.Extract(C.IndexOf(QStringLiteral("dados/"))), QByteArray("pasta"));
    EXPECT_EQ(C.Extract(C.IndexOf(QStringLiteral("b.txt"))), QByteArray("xyz").repeated(1000));
}

// Every fault ends in one EZipError and leaves the destination as it was.
TEST(Zip, DamagedOversizedAndLyingArchivesRaiseOneClearError) {
    const QByteArray Good = OneEntry(QStringLiteral("x"), RandomBytes(100000, 5));
    QByteArray Flipped = Good;
    // XOR with a nonzero value always changes the byte. The middle of this archive lies in the
    // entry's data, away from the headers, so the archive still opens and the error names the
    // entry.
    Flipped[Flipped.size() / 2] = char(Flipped[Flipped.size() / 2] ^ 0x55);
    QByteArray Huge = OneEntry(QStringLiteral("x"), QByteArray(100, 'a'));
    // 256 MiB is 268435456, so this declares one byte over the default cap. Only 100 bytes are
    // really there, which shows that the declared size alone is enough for refusal.
    SetDeclaredSize(Huge, (256u << 20) + 1);
    QByteArray Lying = OneEntry(QStringLiteral("x"), QByteArray(2000000, 'a'));
    // Declares 1000 bytes for 2000000, which passes the caps; the lie shows only while the data is
    // being unpacked.
    SetDeclaredSize(Lying, 1000);

    struct Case {
        const char* What;
        QByteArray Archive;
        TZipLimits Limits;
        QString Message;
    };
    const QString Invalid = QStringLiteral("Arquivo zip inválido ou danificado.");
    // Limits holds the cap for one entry, then the cap for the whole archive. Each capped case
    // leaves the other cap roomy so that just one can trip: the 100000 bytes of Good exceed 50000
    // in the first, and in the second fit under 1048576 but pass the total of 99999.
    const Case Cases[] = {
        {"empty", QByteArray(), {}, Invalid},
        {"not a zip", RandomBytes(3000, 1), {}, Invalid},
        {"truncated at the end", Good.left(Good.size() - 10), {}, Invalid},
        {"truncated at half", Good.left(Good.size() / 2), {}, Invalid},
        {"damaged data", Flipped, {}, QStringLiteral("Entrada \"x\" do arquivo zip danificada.")},
        {"declared over the default cap", Huge, {},
         QStringLiteral("Entrada \"x\" do arquivo zip maior que o limite de 268435456 bytes.")},
        {"over a smaller cap", Good, {50000, Int64(1) << 40},
         QStringLiteral("Entrada \"x\" do arquivo zip maior que o limite de 50000 bytes.")},
        {"over the total cap", Good, {Int64(1) << 20, 99999},
         QStringLiteral("Arquivo zip com conteúdo maior que o limite de 99999 bytes.")},
        {"more data than declared", Lying, {},
         QStringLiteral("Entrada \"x\" do arquivo zip com mais dados que o tamanho declarado.")},
    };
    for (const Case& C : Cases) {
        TMemoryStream D;
        // The position is left at 4, so any partial output would be appended and push the size
        // past 4.
        D.WriteBuffer("keep", 4);
        try {
            // Opening and extracting share one try block, since a fault may be reported at either
            // step.
            TZipReader R(C.Archive, C.Limits);
            R.ExtractTo(0, D);
            ADD_FAILURE() << C.What << ": no error";
        } catch (const EZipError& E) {
            EXPECT_EQ(E.Message(), C.Message) << C.What;
        } catch (const std::exception& E) {
            // An error of another type counts as a failure even if its text fits: callers should
            // need to catch only EZipError.
            ADD_FAILURE() << C.What << ": " << MessageOf(E).toStdString();
        }
        EXPECT_EQ(D.Size(), 4) << C.What;
    }
    TZipReader R(Good);
    EXPECT_THROW(R.Extract(1), EZipError);
    // -1 is also what IndexOf returns for an unknown name, so passing that result straight to
    // Extract raises the error too.
    EXPECT_THROW(R.Extract(-1), EZipError);
}

// An entry that inflates far past its declared size is stopped after one block, well before its
// data could fill memory.
TEST(Zip, LyingEntryIsStoppedWithinBoundedMemory) {
    QByteArray Bomb = OneEntry(QStringLiteral("x"), QByteArray(100 << 20, '\0'));
    SetDeclaredSize(Bomb, 1000);
    const QString Path = TempPath(QStringLiteral("bomb.zip"));
    WriteAll(Path, Bomb);
    // Releases the in-memory archive before the limited run, which reads it back from disk.
    Bomb.clear();
    // The margin is 32 MiB against 100 MiB of unpacked zeros, so a reader that inflated the whole
    // entry before checking its size would run out of address space.
    const int Result = testutil::RunWithAddressSpaceMargin(
        std::size_t(32) << 20,
        [](const QString& File) {
            // Only the "more data than declared" error gives true. A normal return from Extract
            // gives false, and a failed allocation is not an EZipError, so it is not caught here.
            try {
                TFileStream S(File, fmOpenRead);
                TZipReader R(S);
                R.Extract(0);
            } catch (const EZipError& E) {
                return E.Message().contains(QStringLiteral("mais dados"));
            }
            return false;
        },
        Path);
    EXPECT_EQ(Result, 0);
}
