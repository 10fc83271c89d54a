#include <gtest/gtest.h>

#include "tests/support/AddressSpace.h"
#include "tests/support/TestUtil.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <ostream>

#include "platform/classes/Stream.h"


namespace {

using testutil::ReadAll;
using testutil::TempPath;
using testutil::WriteAll;

QByteArray Contents(TMemoryStream& S) {
    return QByteArray(static_cast<const char*>(S.Memory()), static_cast<qsizetype>(S.Size()));
}

}  // namespace

TEST(Stream_Memory, SeekPositionAndSize) {
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(s.Size(), 6);
    struct Case { Int64 offset; TSeekOrigin origin; Int64 expected; };
    const Case cases[] = {
        {2, soFromBeginning, 2},
        {1, soFromCurrent, 3},
        {-1, soFromEnd, 5},
        {0, soEnd, 6},
        {-6, soCurrent, 0},
        {10, soBeginning, 10},   // past the end is allowed
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset << " " << c.origin;
    char buf[4];
    EXPECT_EQ(s.Read(buf, 4), 0);  // nothing past the end
    s.WriteBuffer("Z", 1);         // the gap is filled with zeros
    EXPECT_EQ(Contents(s), QByteArray("abcdef\0\0\0\0Z", 11));

    s.SetPosition(8);
    s.SetSize(4);  // position past the new end moves to it
    EXPECT_EQ(s.Position(), 4);
    s.SetPosition(1);
    s.SetSize(20);  // growing keeps the position and zero-fills
    EXPECT_EQ(s.Position(), 1);
    EXPECT_EQ(Contents(s), QByteArray("abcd", 4) + QByteArray(16, '\0'));
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_THROW(s.SetSize(-1), EStreamError);
}

TEST(Stream_Memory, ShortTransfersRaise) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    s.SetPosition(1);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 2);  // Read gives what there is
    s.SetPosition(1);
    try {
        s.ReadBuffer(buf, 3);
        ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Erro de leitura do fluxo");
    }
    s.SetPosition(-1);
    EXPECT_EQ(s.Write("x", 1), 0);
    try {
        s.WriteBuffer("x", 1);
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Erro de gravação do fluxo");
    }
    s.SetPosition(0);
    EXPECT_NO_THROW(s.ReadBuffer(buf, 0));
    EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
}

TEST(Stream_Binary, LittleEndianValuesRoundTrip) {
    TMemoryStream s;
    s.WriteByte(0xAB);
    s.WriteWord(0x1234);
    s.WriteInteger(-2);
    s.WriteInt64(0x0102030405060708LL);
    s.WriteSingle(1.5f);
    s.WriteDouble(-0.1);
    const QByteArray expected = QByteArray("\xAB\x34\x12\xFE\xFF\xFF\xFF\x08\x07\x06\x05\x04\x03\x02\x01", 15) +
                                QByteArray("\x00\x00\xC0\x3F", 4) +
                                QByteArray("\x9A\x99\x99\x99\x99\x99\xB9\xBF", 8);
    EXPECT_EQ(Contents(s), expected);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadByte(), 0xAB);
    EXPECT_EQ(s.ReadWord(), 0x1234);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(s.ReadSingle(), 1.5f);
    EXPECT_EQ(s.ReadDouble(), -0.1);
    EXPECT_THROW(s.ReadByte(), EReadError);
    s.SetPosition(s.Size() - 3);
    EXPECT_THROW(s.ReadInteger(), EReadError);  // three bytes left
}

TEST(Stream_CopyFrom, CountZeroCopiesAllFromTheStart) {
    TBytesStream source(QByteArray("0123456789"));
    source.SetPosition(7);
    TMemoryStream dest;
    EXPECT_EQ(dest.CopyFrom(source, 0), 10);
    EXPECT_EQ(Contents(dest), "0123456789");

    source.SetPosition(3);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 4), 4);
    EXPECT_EQ(Contents(part), "3456");
    EXPECT_EQ(source.Position(), 7);
    EXPECT_THROW(part.CopyFrom(source, 4), EReadError);  // only three left

    // Larger than one internal chunk.
    QByteArray big(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    TBytesStream bigSource(big);
    TMemoryStream bigDest;
    bigDest.CopyFrom(bigSource, 0);
    EXPECT_EQ(Contents(bigDest), big);
}

TEST(Stream_String, EncodingsOfDataString) {
    struct Case { QString text; TTextEncoding encoding; QByteArray bytes; };
    const Case cases[] = {
        {"Ação", TTextEncoding::ANSI, QByteArray("A\xE7\xE3o")},
        {"Ação", TTextEncoding::UTF8, QByteArray("A\xC3\xA7\xC3\xA3o")},  // no mark in a string stream
        {"Ação", TTextEncoding::OEM, QByteArray("A\x87\xC6o")},
        {"€", TTextEncoding::ANSI, QByteArray("\x80")},
        {"", TTextEncoding::ANSI, QByteArray()},
    };
    for (const auto& c : cases) {
        TStringStream s(c.text, c.encoding);
        EXPECT_EQ(s.Bytes(), c.bytes) << c.text.toStdString();
        EXPECT_EQ(s.DataString(), c.text) << c.text.toStdString();
        EXPECT_EQ(s.Position(), 0);
    }
    TStringStream s;
    s.WriteString("olá ");
    s.WriteString("mundo");
    EXPECT_EQ(s.DataString(), "olá mundo");
    EXPECT_EQ(s.Size(), 9);
    s.SetPosition(2);
    EXPECT_EQ(s.ReadString(2), "á ");
    EXPECT_EQ(s.ReadString(100), "mundo");
    EXPECT_EQ(s.ReadString(1), "");
}

TEST(Stream_File, OpenModes) {
    const QString path = TempPath("modes.bin");
    {
        TFileStream f(path, fmCreate);
        EXPECT_EQ(f.FileName(), path);
        f.WriteBuffer("hello", 5);
        f.SetPosition(0);
        char buf[5];
        f.ReadBuffer(buf, 5);  // fmCreate also reads
        EXPECT_EQ(QByteArray(buf, 5), "hello");
    }
    EXPECT_EQ(ReadAll(path), "hello");
    {
        TFileStream f(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.Size(), 5);
        EXPECT_EQ(f.Write("x", 1), 0);  // read-only
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
        f.Seek(-2, soFromEnd);
        char buf[3];
        EXPECT_EQ(f.Read(buf, 3), 2);
        EXPECT_THROW(f.ReadBuffer(buf, 1), EReadError);
    }
    {
        TFileStream f(path, fmOpenWrite | fmShareExclusive);  // share modes are accepted
        f.Seek(0, soEnd);
        f.WriteBuffer(" world", 6);
        char buf[1];
        EXPECT_EQ(f.Read(buf, 1), 0);  // write-only
    }
    EXPECT_EQ(ReadAll(path), "hello world");
    {
        TFileStream f(path, fmOpenReadWrite | fmShareDenyNone);
        f.SetPosition(6);
        f.WriteBuffer("W", 1);
        f.SetSize(7);
        EXPECT_EQ(f.Position(), 7);
        EXPECT_EQ(f.Size(), 7);
    }
    EXPECT_EQ(ReadAll(path), "hello W");
    {
        TFileStream f(path, fmCreate | fmShareDenyWrite);  // truncates
        EXPECT_EQ(f.Size(), 0);
    }
    EXPECT_EQ(ReadAll(path), "");
}

TEST(Stream_File, FailuresNameTheFile) {
    const QString missing = TempPath("nada/nao-existe.txt");
    try {
        TFileStream f(missing, fmOpenRead);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Não é possível abrir o arquivo \"" + missing +
                                   "\". O sistema não pode encontrar o caminho especificado.");
    }
    const QString missingFile = TempPath("nao-existe.txt");
    try {
        TFileStream f(missingFile, fmOpenReadWrite);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains("\"" + missingFile + "\"")) << e.what();
        EXPECT_TRUE(e.Message().contains("não pode encontrar o arquivo")) << e.what();
    }
    try {
        TFileStream f(missing, fmCreate);
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().startsWith("Não é possível criar o arquivo \"" + missing + "\".")) << e.what();
    }
    // A folder is not a file, even though Linux would open it for reading.
    EXPECT_THROW(TFileStream(qEnvironmentVariable("TMPDIR"), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream("", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(TempPath("x"), 0x0003), EFOpenError);  // no such open mode
}

TEST(Stream_Memory, LoadAndSaveFiles) {
    const QString path = TempPath("memory.bin");
    QByteArray data(70000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    WriteAll(path, data);
    TMemoryStream s;
    s.LoadFromFile(path);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(Contents(s), data);
    s.SetPosition(100);
    s.SaveToFile(path + ".copy");  // whole contents whatever the position
    EXPECT_EQ(ReadAll(path + ".copy"), data);

    TBytesStream other(QByteArray("xyz"));
    other.SetPosition(2);
    s.LoadFromStream(other);  // reads the source from its start
    EXPECT_EQ(Contents(s), "xyz");
    EXPECT_EQ(s.Position(), 3);  // the position 100 was past the new end

    EXPECT_THROW(s.LoadFromFile(TempPath("none.bin")), EFOpenError);
    WriteAll(path, QByteArray());
    s.LoadFromFile(path);
    EXPECT_EQ(s.Size(), 0);
}

TEST(Stream_Encoding, DetectsMarks) {
    struct Case { QByteArray bytes; TTextEncoding asked, found; qsizetype mark; };
    const Case cases[] = {
        {"\xEF\xBB\xBFx", TTextEncoding::Default, TTextEncoding::UTF8, 3},
        {"\xFF\xFEx\0", TTextEncoding::Default, TTextEncoding::Unicode, 2},
        {"plain", TTextEncoding::Default, TTextEncoding::ANSI, 0},
        {"\xEF\xBB", TTextEncoding::Default, TTextEncoding::ANSI, 0},    // cut mark
        {"\xEF\xBB\xBFx", TTextEncoding::ANSI, TTextEncoding::ANSI, 0},  // ANSI has no mark to skip
        {"\xEF\xBB\xBFx", TTextEncoding::UTF8NoBOM, TTextEncoding::UTF8NoBOM, 3},
        {"x", TTextEncoding::UTF8, TTextEncoding::UTF8, 0},
    };
    for (const auto& c : cases) {
        qsizetype mark = -1;
        EXPECT_EQ(rtl::DetectEncoding(c.bytes, c.asked, mark), c.found) << c.bytes.toHex().toStdString();
        EXPECT_EQ(mark, c.mark) << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(rtl::DecodeText(QByteArray("a\xFF" "b"), TTextEncoding::UTF8), QString("a\uFFFD" "b"));
    EXPECT_EQ(rtl::EncodeText("Aç", TTextEncoding::Unicode), QByteArray("A\0\xE7\0", 4));
    EXPECT_EQ(rtl::DecodeText(QByteArray("A\0\xE7\0!", 5), TTextEncoding::Unicode), "Aç");  // odd byte dropped
}

namespace {
bool ReadsTheSmallFileUnderAHugeLimit(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) && rtl::ReadUpTo(F, qint64(1) << 30) == "curto";
}
}  // namespace

// ReadUpTo gives what the file holds up to the limit, and holds no buffer of the limit's size.
TEST(ReadUpTo, GivesWhatTheFileHoldsUpToTheLimit) {
    QByteArray Big(200 * 1024, 'x');
    for (int I = 0; I < Big.size(); I += 997)
        Big[I] = char('a' + I % 26);
    const struct {
        const char* Name;
        QByteArray Content;
        qint64 Limit;
    } Cases[] = {
        {"empty file", {}, 10},
        {"under the limit", "abc", 10},
        {"exactly the limit", "abcdefghij", 10},
        {"over the limit", "abcdefghijk", 10},
        {"several pieces", Big, Big.size() + 1},
        {"cut inside a piece", Big, 70000},
        {"zero limit", "abc", 0},
    };
    for (const auto& C : Cases) {
        const QString Path = testutil::TempPath(QStringLiteral("upto.bin"));
        testutil::WriteAll(Path, C.Content);
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << C.Name;
        bool Failed = true;
        EXPECT_EQ(rtl::ReadUpTo(F, C.Limit, &Failed), C.Content.left(C.Limit)) << C.Name;
        EXPECT_FALSE(Failed) << C.Name;
    }
    const QString Small = testutil::TempPath(QStringLiteral("curto.txt"));
    testutil::WriteAll(Small, "curto");
    EXPECT_EQ(
        testutil::RunWithAddressSpaceMargin(std::size_t(96) << 20, &ReadsTheSmallFileUnderAHugeLimit, Small),
        0);
    QFile Closed(Small);
    bool Failed = false;
    EXPECT_TRUE(rtl::ReadUpTo(Closed, 10, &Failed).isEmpty());
    EXPECT_TRUE(Failed);
}

TEST(Stream_File, ReplaceFileContentsKeepsTheOldFileOnFailure) {
    const QString path = TempPath("troca/arquivo.txt");
    QDir().mkpath(TempPath("troca"));
    ReplaceFileContents(path, "primeiro");
    EXPECT_EQ(ReadAll(path), "primeiro");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ReplaceFileContents(path, QByteArray());
    EXPECT_EQ(ReadAll(path), "");
    struct stat Info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    ReplaceFileContents(path, "segundo");
    EXPECT_EQ(ReadAll(path), "segundo");

    // A folder that cannot be written: the old contents stay and nothing is left beside them.
    QFile::setPermissions(TempPath("troca"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        try {
            ReplaceFileContents(path, "terceiro");
            ADD_FAILURE() << "no exception";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Não é possível criar o arquivo \"" + path + "\". Acesso negado.");
        }
        EXPECT_EQ(ReadAll(path), "segundo");
    }
    QFile::setPermissions(TempPath("troca"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(TempPath("troca")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QString missing = TempPath("nada/nao-existe.txt");
    EXPECT_THROW(ReplaceFileContents(missing, "x"), EFCreateError);
    EXPECT_THROW(ReplaceFileContents(TempPath("troca"), "x"), EFCreateError);  // a folder
    EXPECT_THROW(ReplaceFileContents("", "x"), EFCreateError);
}
