/*
 * Checks how a client dataset is written to data packets and read back, in binary and in XML, and
 * what the readers refuse. The Packets fixture fills one dataset with a column of each type in
 * Types and leaves an edit, a deletion and an insertion pending. Its tests save that dataset to
 * streams, files or text, and the round trips load the result into a new dataset and compare the
 * Dump texts of both. Further tests feed packets built by hand, through a dataset or straight to
 * the cds::packet readers, and expect given values or an EDatabaseError. The stored fuzzer inputs
 * at the end must be refused or settle into a stable written form.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <memory>

#include "TarnexPaths.h"
#include "platform/classes/Stream.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataPacket.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

using testutil::ReadAll;
using testutil::TempPath;
using testutil::WriteAll;

// Comparisons go through std::string so that a failed expectation prints readable text.
std::string Text(const QString& S) {
    return S.toStdString();
}

// One field of each type the packets carry.
struct TTypeCase {
    const char* Name;
    TFieldType Type;
    // Characters for the text types, decimals for the two BCD types; 0 where the type takes no
    // size. FIXO with 4 here comes out as DECIMALS="4" in the XML.
    Integer Size;
    // Total digits of the BCD types, written as WIDTH: FIXO with 18 gives WIDTH="18".
    Integer Precision;
};

// The order matters: SetUp makes the columns in this order and its AppendRecord calls give values
// by position, so a type added in the middle shifts every later value. XmlForms also expects SMALL
// to be the first field written.
const TTypeCase Types[] = {
    {"SMALL", ftSmallint, 0, 0},     {"INTEIRO", ftInteger, 0, 0},     {"AUTO", ftAutoInc, 0, 0},
    {"PALAVRA", ftWord, 0, 0},       {"GRANDE", ftLargeint, 0, 0},     {"REAL", ftFloat, 0, 0},
    {"DINHEIRO", ftCurrency, 0, 0},  {"LOGICO", ftBoolean, 0, 0},      {"TEXTO", ftString, 40, 0},
    {"UNI", ftWideString, 30, 0},    {"FIXO", ftBCD, 4, 18},           {"FMT", ftFMTBcd, 6, 24},
    {"DATA", ftDate, 0, 0},          {"HORA", ftTime, 0, 0},           {"MOMENTO", ftDateTime, 0, 0},
    {"CARIMBO", ftTimeStamp, 0, 0},  {"MEMO", ftMemo, 0, 0},           {"WMEMO", ftWideMemo, 0, 0},
    {"BLOB", ftBlob, 0, 0},          {"IMAGEM", ftGraphic, 0, 0},
};

// Builds a date-time variant from plain ints, which the casts narrow to the Word parameters of
// EncodeDateTime. With 1899-12-30, day zero of the date-time count, the value holds only a time,
// and at midnight it is exactly 0.
QVariant Moment(int Y, int M, int D, int H, int N, int S, int Ms) {
    return rtl::VarFromDateTime(rtl::EncodeDateTime(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D),
                                                    static_cast<Word>(H), static_cast<Word>(N), static_cast<Word>(S),
                                                    static_cast<Word>(Ms)));
}

// The rows and pending changes are built anew for each test, so a test may move the cursor or save
// at will.
class Packets : public ::testing::Test {
protected:
    void SetUp() override {
        // Error messages begin with the dataset's name, as the refusal tests further down check.
        D.SetName(QStringLiteral("Dados"));
        for (const TTypeCase& T : Types) {
            TFieldDef* Def = D.FieldDefs()->Add(QString::fromLatin1(T.Name), T.Type, T.Size);
            Def->SetPrecision(T.Precision);
        }
        // Item 1 is INTEIRO. From here on a posted row needs a value there, which is why even the
        // shortest rows below give two values.
        D.FieldDefs()->Items(1)->SetRequired(true);
        D.CreateDataSet();
        // A text of 1,048,576 characters for WMEMO, so that long values are carried too; Dump
        // shortens it to its size and a digest.
        const QString Big = QString(1 << 20, QLatin1Char('x'));
        // The length is given because the data begins with a zero byte, at which a constructor
        // that looks for the end of the string would stop.
        const QByteArray Bytes("\x00\x01\xFF<&>\r\n", 8);
        // Values at the edges of their types: the lowest smallint, the highest integer and word.
        // GRANDE is -(2^53 + 1), which a double cannot hold, so a detour through floating point
        // would show. The raw currency 123456789012345678 stands for 12345678901234.5678 and fills
        // the 18 digits of FIXO. DATA is day zero at midnight, a value of 0 that must not turn
        // into null.
        D.AppendRecord({-32768, 2147483647, 1, 65535, QVariant::fromValue<qint64>(-9007199254740993LL), 0.1,
                        1234.56, true, "aspas \" e '<&>'", "linha\r\ndois", QVariant::fromValue(Currency::FromRaw(123456789012345678)),
                        QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-1,000001"))),
                        Moment(1899, 12, 30, 0, 0, 0, 0), Moment(1899, 12, 30, 13, 5, 9, 0),
                        Moment(2024, 1, 31, 23, 59, 58, 5), Moment(9999, 12, 31, 23, 59, 59, 999),
                        "linha 1\r\nlinha 2 Olá €", Big, Bytes, QByteArray("GIF89a")});
        // Zero, false and empty text stand beside nulls here, so a packet that mixes up empty and
        // null changes the dump. The clef in UNI lies beyond U+FFFF and takes two UTF-16 units.
        D.AppendRecord({rtl::Null(), 0, 2, 0, 0, -1.5e300, 0.0, false, "", "Olá\t€ 𝄞", "0", "0", rtl::Null(), rtl::Null(),
                        rtl::Null(), rtl::Null(), "", "Olá\t€ 𝄞", QByteArray(), rtl::Null()});
        // Values not given stay null, so nearly the whole row is null.
        D.AppendRecord(QVariantList{rtl::Null(), 3});
        // Makes the three rows the base state. Without it they would count as pending insertions,
        // and the change count of 3 expected by RoundTripInEveryForm would not hold.
        D.MergeChangeLog();
        // Pending changes of each kind travel too.
        D.First();
        // The first change is an edit, which the packet carries as two rows: the original with
        // RowState 1 and the modified one with RowState 8.
        D.Edit();
        D.FieldByName(QStringLiteral("TEXTO"))->SetAsString(QStringLiteral("mudado"));
        D.Post();
        D.Last();
        // The second change deletes the third row, which leaves the visible rows but travels with
        // RowState 2.
        D.Delete();
        // The third change is an insertion, RowState 4. Three rows are visible again, and
        // CancelUpdates also gives three, but a different three.
        D.AppendRecord(QVariantList{7, 8});
    }

    // Every value of every record, with its update status, and the original values of changes.
    static QString Dump(TClientDataSet& DS) {
        // The field definitions come first, so two datasets with equal rows but another type,
        // size, precision or required flag still give different texts.
        QStringList Out;
        for (Integer i = 0; i < DS.FieldDefs()->Count(); ++i) {
            const TFieldDef* F = DS.FieldDefs()->Items(i);
            Out << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(F->Name(), rtl::FieldTypeName(F->DataType()))
                       .arg(F->Size())
                       .arg(F->Precision())
                       .arg(F->Required());
        }
        // The delta is a dataset of its own, and this pointer keeps it alive while the loop walks
        // over it. It brings in what the visible rows leave out, such as the deleted row and the
        // text before the edit.
        std::unique_ptr<TClientDataSet> Delta = DS.Delta();
        // Walks each set from its first row to the end, so the dumped dataset's cursor is left at
        // the end; callers that need a certain record must position it again.
        for (TClientDataSet* Set : {&DS, Delta.get()}) {
            Set->First();
            while (!Set->Eof()) {
                // The status goes first, so a row that lost its state as inserted or modified
                // differs even when its values agree.
                QStringList Row{QString::number(Set->UpdateStatus())};
                for (TField* F : *Set->Fields()) {
                    const QVariant V = F->Value();
                    // Null gets a mark of its own to keep it apart from empty text, and bytes are
                    // shown in hexadecimal because they may hold zeros and non-text values.
                    QString Shown = rtl::VarIsNull(V)                        ? QStringLiteral("<null>")
                                    : V.typeId() == QMetaType::QByteArray ? QString::fromLatin1(V.toByteArray().toHex())
                                                                          : F->AsString();
                    if (Shown.size() > 100)  // a long memo: its size and digest
                        Shown = QStringLiteral("%1:%2").arg(Shown.size()).arg(QString::fromLatin1(
                                    QCryptographicHash::hash(Shown.toUtf8(), QCryptographicHash::Md5).toHex()));
                    Row << Shown;
                    // The number behind the moment is added with 17 significant digits, enough to
                    // tell any two doubles apart, so a lost millisecond shows whatever the text
                    // form displays.
                    if (F->DataType() == ftDateTime || F->DataType() == ftTimeStamp || F->DataType() == ftTime)
                        Row << QString::number(F->AsDateTime().Value, 'g', 17);
                }
                Out << Row.join(QLatin1Char('|'));
                Set->Next();
            }
        }
        return Out.join(QLatin1Char('\n'));
    }

    static QByteArray Saved(TClientDataSet& DS, TDataPacketFormat Format) {
        TMemoryStream S;
        DS.SaveToStream(S, Format);
        return QByteArray(static_cast<const char*>(S.Memory()), static_cast<qsizetype>(S.Size()));
    }

    // Writing leaves the stream at its end, so it must be set back to 0 or the load would find
    // nothing to read.
    static void Load(TClientDataSet& DS, const QByteArray& Bytes) {
        TMemoryStream S;
        S.WriteBuffer(Bytes.constData(), Bytes.size());
        S.SetPosition(0);
        DS.LoadFromStream(S);
    }

    TClientDataSet D;
};

// Goes through save, load, compare and save again for each format. The load is not told the
// format; it has to find it from the bytes.
TEST_F(Packets, RoundTripInEveryForm) {
    const QString Before = Dump(D);
    for (TDataPacketFormat Format : {dfBinary, dfXML, dfXMLUTF8}) {
        SCOPED_TRACE(static_cast<int>(Format));
        const QByteArray Bytes = Saved(D, Format);
        TClientDataSet Copy;
        Load(Copy, Bytes);
        EXPECT_EQ(Text(Dump(Copy)), Text(Before));
        // One edit, one deletion and one insertion.
        EXPECT_EQ(Copy.ChangeCount(), 3);
        EXPECT_EQ(Saved(Copy, Format), Bytes);  // our own files come back byte for byte
        // Undoing works only if the original values travelled in the packet: the deleted row comes
        // back, the inserted one goes, and TEXTO returns from "mudado" to its first text. The byte
        // comparison has to come before this, since the changes are gone afterwards.
        Copy.CancelUpdates();
        EXPECT_EQ(Copy.RecordCount(), 3);
        Copy.First();
        EXPECT_EQ(Copy.FieldByName(QStringLiteral("TEXTO"))->AsString(), "aspas \" e '<&>'");
    }
}

TEST_F(Packets, XmlForms) {
    const QByteArray Ascii = Saved(D, dfXML);
    const QByteArray Utf8 = Saved(D, dfXMLUTF8);
    EXPECT_TRUE(Ascii.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    EXPECT_TRUE(Utf8.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    // The cast is needed where char is signed: a byte of 0x80 or more would then be negative and
    // pass the comparison.
    EXPECT_TRUE(std::all_of(Ascii.begin(), Ascii.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }));
    // In the ASCII form the clef is a single reference to its code point, 0x1D11E or 119070, not
    // two references to surrogates.
    EXPECT_TRUE(Ascii.contains("Ol&#225;&#9;&#8364; &#119070;"));
    // The tab remains a reference even in UTF-8, because an XML reader turns a bare tab in an
    // attribute value into a space. The same holds for the CR LF expected below as &#13;&#10;.
    EXPECT_TRUE(Utf8.contains("Olá&#9;€ 𝄞"));
    // Fragments checked for type names, widths and value forms. UNI has 30 characters and WIDTH
    // 60, two bytes each. Milliseconds follow the seconds with no separator, so 23:59:58.005 ends
    // in 58005. A null is left out of its row, as in the inserted one with only SMALL and INTEIRO,
    // while empty text is written as TEXTO="".
    for (const char* Expected :
         {"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"SMALL\" fieldtype=\"i2\"/>",
          "<FIELD attrname=\"INTEIRO\" fieldtype=\"i4\" required=\"true\"/>",
          "<FIELD attrname=\"AUTO\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\"/>",
          "<FIELD attrname=\"DINHEIRO\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>",
          "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"40\"/>",
          "<FIELD attrname=\"UNI\" fieldtype=\"string.uni\" WIDTH=\"60\"/>",
          "<FIELD attrname=\"FIXO\" fieldtype=\"fixed\" DECIMALS=\"4\" WIDTH=\"18\"/>",
          "<FIELD attrname=\"FMT\" fieldtype=\"fixedFMT\" DECIMALS=\"6\" WIDTH=\"24\"/>",
          "<FIELD attrname=\"MEMO\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>",
          "<FIELD attrname=\"IMAGEM\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphic\"/>", "<ROW RowState=\"1\" ",
          "<ROW RowState=\"8\" ", "<ROW RowState=\"2\" ", "<ROW RowState=\"4\" SMALL=\"7\" INTEIRO=\"8\"/>",
          "LOGICO=\"TRUE\"", "DATA=\"18991230\"", "HORA=\"13:05:09000\"", "MOMENTO=\"20240131T23:59:58005\"",
          "CARIMBO=\"99991231T23:59:59999\"", "TEXTO=\"\"", "linha&#13;&#10;dois"}) {
        EXPECT_TRUE(Utf8.contains(Expected)) << Expected;
    }

    // xmllint accepts every form we write.
    const QString Lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing tool fails the test instead of skipping it, so a machine without it can't pass
    // unnoticed.
    ASSERT_FALSE(Lint.isEmpty()) << "xmllint (libxml2-utils) is missing";
    for (const QByteArray& Bytes : {Ascii, Utf8}) {
        const QString Path = TempPath(QStringLiteral("pacote.xml"));
        WriteAll(Path, Bytes);
        QProcess P;
        P.start(Lint, {QStringLiteral("--noout"), Path});
        // Waits up to 30 seconds; the exit code means nothing before the process has ended.
        ASSERT_TRUE(P.waitForFinished(30000));
        EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    }
}

TEST_F(Packets, FilesAndData) {
    const QString Path = TempPath(QStringLiteral("dados.xml"));
    D.SaveToFile(Path, dfXMLUTF8);
    TClientDataSet FromFile;
    FromFile.LoadFromFile(Path);
    EXPECT_EQ(Text(Dump(FromFile)), Text(Dump(D)));
    // The text comes from the dataset that was loaded, so this shows both that XMLData gives the
    // UTF-8 form and that loading and writing again changes nothing.
    EXPECT_EQ(Text(FromFile.XMLData()), Text(QString::fromUtf8(ReadAll(Path))));

    TClientDataSet FromText;
    FromText.SetXMLData(D.XMLData());
    EXPECT_EQ(Text(Dump(FromText)), Text(Dump(D)));

    TClientDataSet FromData;
    FromData.SetData(D.Data());
    EXPECT_EQ(Text(Dump(FromData)), Text(Dump(D)));
    D.SaveToFile(Path, dfBinary);
    // Data is the binary file form exactly, with nothing put before or after it.
    EXPECT_EQ(ReadAll(Path), D.Data());
}

TEST(DataPacketAppend, AppendsRowsToTheOpenDataset) {
    TClientDataSet A;
    A.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    A.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    A.CreateDataSet();
    A.AddIndex(QStringLiteral("PorNome"), QStringLiteral("NOME"));
    // With this index active the rows are read by name, so the check on the first record also
    // shows that appended rows enter the index.
    A.SetIndexName(QStringLiteral("PorNome"));
    A.AppendRecord({1, "c"});
    // Clears A's own pending insertion, so the count of 0 expected after the append speaks for the
    // appended rows alone.
    A.MergeChangeLog();
    TClientDataSet B;
    B.FieldDefs()->Assign(A.FieldDefs());
    B.CreateDataSet();
    B.AppendRecord({2, "b"});
    B.AppendRecord({3, "a"});
    // B's rows are still pending insertions in its packet, yet they arrive in A without becoming
    // changes. The names are then a, b and c, which puts ID 3 first.
    A.AppendData(B.Data(), true);
    EXPECT_TRUE(A.HitEOF());
    EXPECT_EQ(A.RecordCount(), 3);
    EXPECT_EQ(A.ChangeCount(), 0);
    A.First();
    EXPECT_EQ(A.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);

    TClientDataSet Other;
    Other.FieldDefs()->Add(QStringLiteral("X"), ftFloat);
    Other.CreateDataSet();
    // A packet with other fields is refused, and the three rows already there remain.
    EXPECT_THROW(A.AppendData(Other.Data(), false), EDatabaseError);
    EXPECT_EQ(A.RecordCount(), 3);
}

TEST(DataPacketPlatform, HandWrittenPacketsLoad) {
    // The platform's own form in Latin-1, with attribute names in other cases.
    const QByteArray Latin1 = QString::fromUtf8(
                                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                                  "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                  "<FIELD attrname=\"CodigoRelatorio\" fieldtype=\"i4\"/>"
                                  "<FIELD ATTRNAME=\"NomeRelatorio\" FieldType=\"string\" width=\"60\"/>"
                                  "<FIELD attrname=\"MenuCaption\" fieldtype=\"string.uni\" WIDTH=\"200\"/>"
                                  "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" LCID=\"1046\"/></METADATA>"
                                  "<ROWDATA><ROW CodigoRelatorio=\"10\" NomeRelatorio=\"Relação de Clientes\" "
                                  "menucaption=\"&amp;Relatórios\"/></ROWDATA></DATAPACKET>")
                                  .toLatin1();
    QByteArray Cp1252 = Latin1;
    // The same bytes under another declared encoding. The caption then gets a 0x80 byte, the euro
    // sign in windows-1252 but a control character in Latin-1.
    Cp1252.replace("ISO-8859-1", "windows-1252");
    Cp1252.replace("&amp;Relat\xF3rios", "\x80 Relat\xF3rios");
    for (const QByteArray& Bytes : {Latin1, Cp1252}) {
        TClientDataSet D;
        TMemoryStream S;
        S.WriteBuffer(Bytes.constData(), Bytes.size());
        S.SetPosition(0);
        D.LoadFromStream(S);
        ASSERT_EQ(D.FieldCount(), 3);
        EXPECT_EQ(D.FieldDefs()->Items(0)->DataType(), ftInteger);
        EXPECT_EQ(D.FieldDefs()->Items(1)->DataType(), ftString);
        EXPECT_EQ(D.FieldDefs()->Items(1)->Size(), 60);
        EXPECT_EQ(D.FieldDefs()->Items(2)->DataType(), ftWideString);
        // WIDTH counts bytes for string.uni, so 200 gives 100 characters, while the plain string
        // keeps its 60.
        EXPECT_EQ(D.FieldDefs()->Items(2)->Size(), 100);
        ASSERT_EQ(D.RecordCount(), 1);
        EXPECT_EQ(D.FieldByName(QStringLiteral("CodigoRelatorio"))->AsInteger(), 10);
        EXPECT_EQ(Text(D.FieldByName(QStringLiteral("NomeRelatorio"))->AsString()), "Relação de Clientes");
        // Only the ending is compared because the two variants begin differently, one with an
        // ampersand and the other with the euro sign.
        EXPECT_TRUE(D.FieldByName(QStringLiteral("MenuCaption"))->AsString().endsWith(QStringLiteral("Relatórios")));
        const QString Again = D.XMLData();
        // Parameters that came with the packet are kept and written out again.
        EXPECT_TRUE(Again.contains(QStringLiteral("<PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" LCID=\"1046\"/>")));
    }
}

// Comments, processing instructions, either quote, blanks in tags, references, line breaks and
// tabs in values (read as spaces), elements inside a row (skipped) and names beyond ASCII, in
// UTF-8 (with and without a byte order mark) and UTF-16 of either order.
TEST(DataPacketPlatform, WellFormedXmlReadsInEveryEncoding) {
    // Starts with a line break, so a declaration has to be put before it and never after. The ID
    // has a blank in front and a no-break space behind, both dropped to give 12. In Descrição the
    // bare tab and the CR LF each become one space, while &#9; and &#10; stay a real tab and line
    // feed.
    const QString Body = QString::fromUtf8(
        "\n<!-- gerado à mão -->\n<?tarnex nada?>\n"
        "<DATAPACKET Version='2.0'><METADATA><FIELDS>"
        "<FIELD attrname='ID' fieldtype='i4'/>"
        "<FIELD attrname = \"Descrição\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"VALOR\" fieldtype=\"r8\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>\n"
        "  <ROW ID=\" 12&#160;\" Descrição=\"a\tb\r\nc&#9;d&#10;&apos;&quot;&lt;&gt;&amp;\" VALOR='1.5e3'>"
        "<extra x=\"1\"><mais/></extra></ROW >\n"
        "</ROWDATA ></DATAPACKET>\n<!-- fim -->\n");
    // Writes the byte order mark and then each 16-bit unit with its low or high byte first.
    auto Utf16 = [](const QString& Text, bool Little) {
        QByteArray Out = Little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar C : Text) {
            const char Low = static_cast<char>(C.unicode() & 0xFF);
            const char High = static_cast<char>(C.unicode() >> 8);
            Out += Little ? Low : High;
            Out += Little ? High : Low;
        }
        return Out;
    };
    const QString Utf16Decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    const QByteArray Forms[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Body.toUtf8(),
        "\xEF\xBB\xBF" + Body.toUtf8(),
        Utf16(Utf16Decl + Body, true),
        Utf16(Utf16Decl + Body, false),
    };
    for (const QByteArray& Bytes : Forms) {
        SCOPED_TRACE(Bytes.left(8).toHex().toStdString());
        // Reads into the bare record store, so the values are checked as the reader leaves them,
        // without any field object converting them.
        const std::shared_ptr<cds::TStore> Store = cds::packet::Read(Bytes);
        ASSERT_EQ(Store->Defs.size(), 3u);
        EXPECT_EQ(Text(Store->Defs[1].Name), "Descrição");
        ASSERT_EQ(Store->Order.size(), 1u);
        const TRecordValues& V = Store->Order[0]->Values;
        EXPECT_EQ(V[0], QVariant(12));
        EXPECT_EQ(Text(V[1].toString()), "a b c\td\n'\"<>&");
        EXPECT_EQ(V[2], QVariant(1500.0));
    }
}

TEST(DataPacketWidths, StructureWidthsByKind) {
    // A 31-character wide text (Firebird's RDB$RELATION_NAME) and a 64-byte text (PostgreSQL's
    // table_name); names that are not XML names keep theirs in fieldname.
    TClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("RDB$RELATION_NAME"), ftWideString, 31);
    D.FieldDefs()->Add(QStringLiteral("table_name"), ftString, 64);
    D.CreateDataSet();
    D.AppendRecord({"CLIENTES", "clientes"});
    const QString Xml = D.XMLData();
    // The dollar sign can't stand in an XML name, so attrname carries it as _x0024_ and fieldname
    // keeps the real name. The 31 wide characters give WIDTH 62.
    EXPECT_TRUE(Xml.contains(QStringLiteral(
        "<FIELD fieldname=\"RDB$RELATION_NAME\" attrname=\"RDB_x0024_RELATION_NAME\" fieldtype=\"string.uni\" WIDTH=\"62\"/>")))
        << Text(Xml);
    EXPECT_TRUE(Xml.contains(QStringLiteral("<FIELD attrname=\"table_name\" fieldtype=\"string\" WIDTH=\"64\"/>")));
    TClientDataSet Back;
    Back.SetXMLData(Xml);
    // Found under its real name, so reading prefers fieldname over the escaped attrname.
    EXPECT_EQ(Back.FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), "CLIENTES");
    EXPECT_EQ(Back.FieldDefs()->Items(0)->Size(), 31);
}

// --- Bad input -------------------------------------------------------------------------------------------

QByteArray Packet(const char* Fields, const char* Rows) {
    return QByteArray("<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>") + Fields +
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" + Rows + "</ROWDATA></DATAPACKET>";
}

TEST(DataPacketBadInput, RefusedWholeAndNamed) {
    const char* Id = "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>";
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    };
    // Each message is a fragment. The odd width 7 is refused because a wide character takes two
    // bytes, 11 decimals because they exceed the 10 digits, and RowState 1 and 8 because each is
    // valid only together with the other.
    const TCase Cases[] = {
        {"malformed", "<?xml version=\"1.0\"?>\n<DATAPACKET><METADATA>", "linha"},
        {"unknown type", Packet("<FIELD attrname=\"X\" fieldtype=\"nested\"/>", ""), "tipo de campo desconhecido 'nested'"},
        {"row attribute", Packet(Id, "<ROW ID=\"1\" OUTRO=\"2\"/>"), "atributo 'OUTRO' não corresponde a nenhum campo"},
        {"duplicate", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"id\" fieldtype=\"i2\"/>", ""),
         "Nome de campo duplicado 'id'"},
        {"width", Packet("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"0\"/>", ""), "WIDTH fora dos limites"},
        {"odd width", Packet("<FIELD attrname=\"S\" fieldtype=\"string.uni\" WIDTH=\"7\"/>", ""), "WIDTH fora dos limites"},
        {"decimals",
         Packet("<FIELD attrname=\"N\" fieldtype=\"fixedFMT\" WIDTH=\"10\" DECIMALS=\"11\"/>", ""), "DECIMALS fora dos limites"},
        {"row state", Packet(Id, "<ROW RowState=\"3\" ID=\"1\"/>"), "RowState inválido: 3"},
        {"modified alone", Packet(Id, "<ROW RowState=\"8\" ID=\"1\"/>"), "linha modificada sem a original"},
        {"original alone", Packet(Id, "<ROW RowState=\"1\" ID=\"1\"/>"), "linha original sem a modificada"},
        {"bad value", Packet(Id, "<ROW ID=\"um\"/>"), "Valor inválido para o campo 'ID'"},
        {"default order", QByteArray("<DATAPACKET><METADATA><FIELDS>") + Id +
                              "</FIELDS><PARAMS DEFAULT_ORDER=\"2\"/></METADATA><ROWDATA/></DATAPACKET>",
         "DEFAULT_ORDER fora dos limites"},
        {"dtd",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<DATAPACKET/>",
         "DTD e entidades não são aceitos"},
        {"platform binary", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8), "Formato de pacote de dados não suportado"},
        {"not a packet", QByteArray("abc"), "Formato de pacote de dados não suportado"},
    };
    TClientDataSet D;
    D.SetName(QStringLiteral("Dados"));
    D.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    D.CreateDataSet();
    // Left unmerged, so the record and its place in the change log must both survive each refused
    // load. The same dataset serves all cases.
    D.AppendRecord({42});
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMemoryStream S;
        S.WriteBuffer(C.Bytes.constData(), C.Bytes.size());
        S.SetPosition(0);
        try {
            D.LoadFromStream(S);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& E) {
            // Only EDatabaseError is caught, so another exception type fails the test. The prefix
            // is the dataset's name.
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Dados: "))) << Text(E.Message());
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Message))) << Text(E.Message());
        }
        // The former data stays, whole.
        ASSERT_TRUE(D.Active());
        EXPECT_EQ(D.RecordCount(), 1);
        EXPECT_EQ(D.ChangeCount(), 1);
    }
}

// What the XML reader refuses, with the line it names (CR LF and a lone CR end a line each).
TEST(DataPacketBadInput, MalformedXmlNamesTheLine) {
    const char* Id = "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>";
    const char* S = "<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"9\"/>";
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        int Line;
        const char* Message;
    };
    const TCase Cases[] = {
        {"end tag", Packet(Id, "<ROW ID=\"1\"></ROWX>"), 2, "fim de elemento 'ROWX' fora de lugar"},
        {"unclosed", "<?xml version=\"1.0\"?>\n<DATAPACKET><METADATA>\n", 3, "fim inesperado"},
        {"attribute twice", Packet(Id, "<ROW ID=\"1\" ID=\"2\"/>"), 2, "atributo 'ID' repetido"},
        {"no blank", Packet(Id, "<ROW ID=\"1\"RowState=\"4\"/>"), 2, "espaço esperado antes do atributo"},
        {"unquoted", Packet(Id, "<ROW ID=1/>"), 2, "valor de atributo sem aspas"},
        {"< in value", Packet(Id, "<ROW ID=\"<\"/>"), 2, "'<' em valor de atributo"},
        {"entity", Packet(Id, "<ROW ID=\"&e;\"/>"), 2, "entidade não declarada 'e'"},
        {"reference to NUL", Packet(Id, "<ROW ID=\"&#0;\"/>"), 2, "referência a caractere inválida"},
        {"reference to a surrogate", Packet(Id, "<ROW ID=\"&#xD800;\"/>"), 2, "referência a caractere inválida"},
        {"reference beyond Unicode", Packet(Id, "<ROW ID=\"&#x110000;\"/>"), 2, "referência a caractere inválida"},
        {"unended reference", Packet(Id, "<ROW ID=\"&amp\"/>"), 2, "referência inválida"},
        {"bad UTF-8", Packet(S, "<ROW S=\"\xC3\x28\"/>"), 2, "UTF-8 inválido"},
        {"overlong UTF-8", Packet(S, "<ROW S=\"\xC0\xAF\"/>"), 2, "UTF-8 inválido"},
        {"UTF-8 surrogate", Packet(S, "<ROW S=\"\xED\xA0\x80\"/>"), 2, "UTF-8 inválido"},
        {"cut UTF-8", Packet(S, "<ROW S=\"\xE2\x82\"/>"), 2, "UTF-8 inválido"},
        {"control character", Packet(S, "<ROW S=\"\x01\"/>"), 2, "caractere inválido"},
        {"U+FFFE", Packet(S, "<ROW S=\"\xEF\xBF\xBE\"/>"), 2, "caractere inválido"},
        {"text", Packet(Id, "x"), 2, "texto fora de lugar"},
        {"CDATA", Packet(Id, "<![CDATA[ ]]>"), 2, "texto fora de lugar"},
        {"comment", Packet(Id, "<!-- a -- b -->"), 2, "'--' dentro de comentário"},
        {"second root", Packet(Id, "") + "\n<DATAPACKET/>", 3, "conteúdo após o elemento raiz"},
        {"late declaration", " <?xml version=\"1.0\"?><DATAPACKET/>", 1, "declaração XML fora do início"},
        {"version", "<?xml version=\"2.0\"?>\n<DATAPACKET/>", 1, "declaração XML inválida"},
        {"encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<DATAPACKET/>", 1,
         "codificação não suportada 'Shift_JIS'"},
        {"UTF-16 declared in UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<DATAPACKET/>", 1,
         "codificação não suportada 'UTF-16'"},
        {"line breaks", "<?xml version=\"1.0\"?>\r\n<!-- \r -->\r\n<DATAPACKET><X/></DATAPACKET>", 4,
         "elemento inesperado 'X'"},
        {"later row", Packet(Id, "\n<ROW ID=\"1\"/>\n<ROW ID=\"x\"/>"), 4, "Valor inválido para o campo 'ID'"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            // Calls the XML reader directly, with no dataset or format detection in between.
            cds::packet::ReadXml(C.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& E) {
            const QString Expected = QStringLiteral("linha %1: %2").arg(C.Line).arg(QString::fromUtf8(C.Message));
            EXPECT_TRUE(E.Message().contains(Expected)) << Text(E.Message());
        }
    }
}

TEST(DataPacketBadInput, BinaryTruncatedOrOversized) {
    TClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.CreateDataSet();
    D.AppendRecord({1, "um"});
    D.AppendRecord({2, "dois"});
    const QByteArray Good = D.Data();
    TClientDataSet Target;
    // Each proper prefix is tried, the empty one included, so the end of the data is met at every
    // possible byte.
    for (qsizetype Cut = 0; Cut < Good.size(); ++Cut)
        EXPECT_THROW(Target.SetData(Good.left(Cut)), EDatabaseError) << Cut;
    // One byte too many is refused as well: a packet must end exactly with its last row.
    EXPECT_THROW(Target.SetData(Good + "x"), EDatabaseError);
    // A row count far beyond the bytes: refused before anything is reserved.
    QByteArray Huge = Good;
    // The rows: a state byte, then a null flag and a value per field ("um", "dois" in UTF-16).
    const qsizetype RowBytes = (1 + 5 + 1 + 4 + 4) + (1 + 5 + 1 + 4 + 8);
    // The count is an 8-byte number just before the rows. Those take 15 and 19 bytes, 34 in all,
    // so it starts 42 bytes before the end. A change to the binary layout or to the two rows must
    // be followed here, or the patch lands on other bytes.
    const qsizetype CountAt = Good.size() - RowBytes - 8;
    // Low byte first, this is the largest signed 64-bit number, so it is not refused merely for
    // being negative.
    Huge.replace(CountAt, 8, QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8));
    try {
        Target.SetData(Huge);
        FAIL() << "oversized count";
    } catch (const EDatabaseError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("truncado"))) << Text(E.Message());
    }
    // None of the refused packets may have opened the dataset, and after them it must still take
    // the good one.
    EXPECT_FALSE(Target.Active());
    Target.SetData(Good);
    EXPECT_EQ(Target.RecordCount(), 2);

    // Values neither form holds are refused on writing, naming the field.
    TClientDataSet Odd;
    Odd.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
    Odd.CreateDataSet();
    // The dataset itself accepts NaN; the refusal comes only when it is saved.
    Odd.AppendRecord({std::numeric_limits<double>::quiet_NaN()});
    for (TDataPacketFormat Format : {dfBinary, dfXML}) {
        TMemoryStream S;
        try {
            Odd.SaveToStream(S, Format);
            ADD_FAILURE() << "NaN written";
        } catch (const EDatabaseError& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("VALOR"))) << Text(E.Message());
        }
    }
}

}  // namespace

namespace {

// Inputs the fuzzer found (first byte: even XML, odd binary): each is refused with
// EDatabaseError or reads, writes and reads back to the same bytes.
TEST(DataPacketBadInput, FuzzFindings) {
    const QDir Dir(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/datapacket"));
    const QStringList Files = Dir.entryList(QDir::Files);
    // Without this an empty or missing folder would let the test pass with nothing checked.
    ASSERT_FALSE(Files.isEmpty());
    for (const QString& Name : Files) {
        SCOPED_TRACE(Text(Name));
        const QByteArray Input = ReadAll(Dir.filePath(Name));
        ASSERT_FALSE(Input.isEmpty());
        const QByteArray Packet = Input.mid(1);
        std::shared_ptr<cds::TStore> Store;
        try {
            // The first byte only selects the reader and is cut off before the rest is parsed.
            Store = (Input[0] & 1) == 0 ? cds::packet::ReadXml(Packet) : cds::packet::ReadBinary(Packet);
        } catch (const EDatabaseError&) {
            // A refusal is a good outcome. Any other exception escapes and fails the test.
            continue;
        }
        // Whatever was read has to be writable in both forms, whichever form it came in.
        for (const auto Format : {cds::packet::TFormat::Binary, cds::packet::TFormat::XmlUtf8}) {
            const QByteArray Once = cds::packet::Write(*Store, Format);
            // Compared with the first writing and not with the input, which may spell the same
            // data in another way.
            EXPECT_EQ(cds::packet::Write(*cds::packet::Read(Once), Format), Once);
        }
    }
}

}  // namespace
