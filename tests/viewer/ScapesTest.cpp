// Escape-sequence sets: the notation, the list with its built-in sets, "ESC-Sequencia.ini"
// and the editor form (offscreen).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtilHelp.h"
#include "platform/classes/ObjectText.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/nrwCfgScapes.h"
#include "viewer/nrwEscEdit.h"
#include "viewer/nrwScapes.h"

namespace {

// The text goes out as UTF-8, so gtest prints accented messages readably and compares them with
// the plain literals of the tables byte for byte.
std::string Txt(const QString& S) {
    return S.toStdString();
}

// "1B 50 12" -> the characters of those codes.
QString Bytes(const char* Hex) {
    // Each code becomes one UTF-16 unit: "1B" is read in base 16 as 27.
    QString Result;
    // Skipping empty parts makes "" give an empty string, which the case tables use for a sequence
    // that has to be blank.
    for (const QString& Part : QString::fromLatin1(Hex).split(u' ', Qt::SkipEmptyParts)) {
        Result += QChar(static_cast<char16_t>(Part.toUShort(nullptr, 16)));
    }
    return Result;
}

// The codes of a string as "1B 50 12", for messages.
std::string Hex(const QString& S) {
    QStringList Parts;
    for (const QChar C : S) {
        // Two digits at least, so code 15 shows as "0F"; larger codes keep their length, 937 shows
        // as "3A9". Comparing this form makes control characters visible in a failure.
        Parts << QString::number(C.unicode(), 16).toUpper().rightJustified(2, u'0');
    }
    return Txt(Parts.join(u' '));
}

// The directory macro must expand to a string literal, because it is joined with "/scapes/" at
// compile time.
QString Fixture(const QString& Name) {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/scapes/") +
           Name;
}

QString TempFile(const QString& Name) {
    return QDir::temp().filePath(Name);
}

// A file that cannot be opened reads as empty, the same as a file without content, so a caller
// that depends on the content has to check for that. The file is opened without text mode, which
// keeps the CR LF pairs that the tests compare.
QByteArray ReadAll(const QString& FileName) {
    QFile F(FileName);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper only; the calling test records the failure and runs on. The
// file is closed when F goes out of scope, so the data is complete before the caller loads it.
void WriteAll(const QString& FileName, const QByteArray& Data) {
    QFile F(FileName);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Data);
}

// Joins the names in list order. An unnamed set leaves an empty piece, as in "|B"; an empty list
// and a list of one unnamed set both give "".
std::string Names(const TnrwScapesList& List) {
    QStringList R;
    for (Integer I = 0; I < List.Count(); ++I) {
        R << List.ScapesItem(I)->Name();
    }
    return Txt(R.join(u'|'));
}

// --- notation -------------------------------------------------------------------------------

TEST(ScapesNotation, EncodesAndDecodesBack) {
    // Each row is checked in both directions, so Text has to be the exact spelling the encoder
    // writes and not just one the decoder accepts.
    struct TCaso {
        QString Value;
        const char* Text;
    };
    // Characters from the blank to the tilde stand in quotes and the others as # with the decimal
    // code, with nothing between the pieces. An apostrophe counts as a code too: it closes the
    // quoted run, is written as #39, and a new run opens, which turns d'agua into 'd'#39'agua'. 7F
    // is 127, the first code after the tilde, so it is no longer quoted.
    const TCaso Casos[] = {
        {Bytes("1B 28 73 31 36 2E 36 37 48"), "#27'(s16.67H'"},
        {Bytes("1B 50 12"), "#27'P'#18"},
        {QStringLiteral("gota d'agua"), "'gota d'#39'agua'"},
        {QString(), ""},
        {QStringLiteral("'"), "#39"},
        {QStringLiteral("Epson"), "'Epson'"},
        {QStringLiteral(" ~"), "' ~'"},
        {Bytes("7F 80 E9 FF"), "#127#128#233#255"},
        {QStringLiteral("Ω"), "#937"},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(Txt(nrwScapes::EncodeEscapes(C.Value)), C.Text) << Hex(C.Value);
        EXPECT_EQ(Hex(nrwScapes::DecodeEscapes(QString::fromUtf8(C.Text))), Hex(C.Value)) << C.Text;
    }
}

TEST(ScapesNotation, EveryCharacterUpTo255SurvivesTheRoundTrip) {
    // Code 0 is part of the string, so neither direction may take it for the end of the text.
    QString All;
    for (int C = 0; C < 256; ++C) {
        All += QChar(static_cast<char16_t>(C));
    }
    EXPECT_EQ(Hex(nrwScapes::DecodeEscapes(nrwScapes::EncodeEscapes(All))), Hex(All));
}

// The decoder accepts more spellings than the encoder writes, so these rows run in one direction
// only: blanks between pieces, a doubled apostrophe, hexadecimal codes in either case and words
// without quotes.
TEST(ScapesNotation, ReadsWhatTheTextFormParserReads) {
    struct TCaso {
        const char* Text;
        QString Value;
    };
    // In the hexadecimal row $1B is 27 and $0f is 15, with the quoted M between them. The row ''
    // is an empty quoted text and gives no character at all, not an apostrophe.
    const TCaso Casos[] = {
        {" #27 'P' #18 ", Bytes("1B 50 12")},
        {"'it''s'", QStringLiteral("it's")},
        {"''", QString()},
        {"#$1B'M'#$0f", Bytes("1B 4D 0F")},
        {"Epson (1/8\")", QStringLiteral("Epson(1/8\")")},  // bare tokens join without the blank
        {"#27 12.5 abc", Bytes("1B") + QStringLiteral("12.5abc")},
        {"#300", QString(QChar(300))},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(Hex(nrwScapes::DecodeEscapes(QString::fromUtf8(C.Text))), Hex(C.Value)) << C.Text;
    }
}

// The messages are compared in full, line number included, so changing the wording of the parser
// breaks this test.
TEST(ScapesNotation, MalformedTextRaisesTheParsersError) {
    struct TCaso {
        QString Text;
        const char* Message;
    };
    // A quoted text may not run over a line break, and the error names the line where the text
    // began. Both # and #$ need at least one digit. The value 99999999999 does not even fit in 32
    // bits. A raw character 0 outside quotes is refused, although code 0 written as a number is
    // accepted by the round trip above.
    const TCaso Casos[] = {
        {QStringLiteral("#27'P"), "Texto não terminado na linha 1"},
        {QStringLiteral("'a\nb'"), "Texto não terminado na linha 1"},
        {QStringLiteral("'P'#"), "Número esperado na linha 1"},
        {QStringLiteral("#$"), "Número esperado na linha 1"},
        {QStringLiteral("#99999999999"), "Valor de caractere inválido na linha 1"},
        {QStringLiteral("'a'") + QChar(0), "Caractere inválido na linha 1"},
    };
    for (const TCaso& C : Casos) {
        // The message has to be checked as well as the type, hence the try block; without
        // ADD_FAILURE a text that decodes quietly would pass.
        try {
            nrwScapes::DecodeEscapes(C.Text);
            ADD_FAILURE() << "no error for " << Txt(C.Text);
        } catch (const EParserError& E) {
            EXPECT_EQ(Txt(E.Message()), C.Message) << Txt(C.Text);
        }
    }
}

// --- sets and list --------------------------------------------------------------------------

TEST(ScapesList, InitDefaultGivesTheFourBuiltInSets) {
    TnrwScapesList List;
    // A set is added first so that the names checked below also show that InitDefault empties the
    // list before it fills it: "velho" must be gone.
    List.AddNew()->SetScapesData(nrwscName, QStringLiteral("velho"));
    List.InitDefault();
    EXPECT_EQ(Names(List), "Epson|Epson (1/8\")|HP|Arquivo");
    struct TCaso {
        Integer Set;
        TnrwScapesType Tipo;
        const char* Bytes;
    };
    // The codes spell out printer commands: 1B 50 12 is ESC, P and code 18, while 1B 28 73 31 36
    // 2E 36 37 48 is ESC followed by "(s16.67H". A row with "" states that the set leaves this
    // sequence blank.
    const TCaso Casos[] = {
        {0, nrwscInicioPagina, ""},
        {0, nrwscEsc10cpp, "1B 50 12"},
        {0, nrwscEsc12cpp, "1B 4D 12"},
        {0, nrwscEsc17cpp, "1B 50 0F"},
        {0, nrwscEsc20cpp, "1B 4D 0F"},
        {0, nrwscEscNegritoOn, "1B 47"},
        {0, nrwscEscNegritoOff, "1B 48"},
        {0, nrwscEscSublinhadoOn, "1B 2D 31"},
        {0, nrwscEscSublinhadoOff, "1B 2D 30"},
        {1, nrwscInicioPagina, "1B 30"},
        {1, nrwscFimPagina, "1B 32"},
        {1, nrwscTamanho, ""},
        {1, nrwscEscSublinhadoOff, "1B 2D 30"},
        {2, nrwscEsc10cpp, "1B 28 73 31 30 48"},
        {2, nrwscEsc17cpp, "1B 28 73 31 36 2E 36 37 48"},
        {2, nrwscEsc20cpp, "1B 28 73 32 30 48"},
        {2, nrwscEscNegritoOff, "1B 28 73 2D 33 42"},
        {2, nrwscEscSublinhadoOn, ""},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(Hex(List.ScapesItem(C.Set)->Scapes(C.Tipo)), Hex(Bytes(C.Bytes)))
            << "set " << C.Set << " " << Txt(nrwScapes::ScapesKey(C.Tipo));
    }
    // Index 0 is the name, which "Arquivo" does have, so the check for blank sequences starts at
    // 1.
    for (int T = 1; T < nrwScapesCount; ++T) {
        EXPECT_TRUE(List.ScapesItem(3)->Scapes(static_cast<TnrwScapesType>(T)).isEmpty()) << T;
    }
}

TEST(ScapesList, AddReplacesTheSetOfTheSameNameIgnoringCase) {
    TnrwScapesList List;
    List.InitDefault();
    const QString X = Bytes("1B 78");
    // The arguments follow the order of TnrwScapesType: the name comes first, the second is
    // nrwscInicioPagina and the sixth nrwscEsc10cpp. The result is the index of the set, here 0,
    // because "epson" matches "Epson" and takes its place.
    EXPECT_EQ(List.Add("epson", X, {}, {}, {}, X, {}, {}, {}, {}, {}, {}, {}), 0);
    EXPECT_EQ(Names(List), "epson|Epson (1/8\")|HP|Arquivo");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscInicioPagina)), "1B 78");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscEscNegritoOn)), "");  // all 13 replaced

    // A name that is not in the list yet is appended: the four sets hold indexes 0 to 3, so this
    // one gets 4.
    TnrwScapes Novo;
    Novo.SetScapesData(nrwscName, QStringLiteral("Oki"));
    EXPECT_EQ(List.Add(Novo), 4);
    EXPECT_EQ(List.Find(QStringLiteral("OKI")), 4);
    // Find compares whole names; the beginning of a name is no match.
    EXPECT_EQ(List.Find(QStringLiteral("Ok")), -1);
    // Novo is changed after it was added, so the list holds the new sequence only once Add has run
    // again. The name is known by then, and index 4 is used a second time.
    Novo.SetScapesData(nrwscEsc10cpp, X);
    EXPECT_EQ(List.Add(Novo), 4);
    EXPECT_EQ(Hex(List.ScapesItem(4)->Scapes(nrwscEsc10cpp)), "1B 78");
    EXPECT_NE(List.ScapesItem(4), &Novo);  // a copy
    // Only ASCII letters fold.
    Novo.SetScapesData(nrwscName, QStringLiteral("ação"));
    List.Add(Novo);
    // Ç and Ã do not match ç and ã, so this spelling is not found. In the next one only A and O
    // differ in case, and it finds the set at index 5.
    EXPECT_EQ(List.Find(QStringLiteral("AÇÃO")), -1);
    EXPECT_EQ(List.Find(QStringLiteral("AçãO")), 5);
}

TEST(ScapesList, IndexesOutsideTheListAndForeignSourcesRaise) {
    TnrwScapesList List;
    List.InitDefault();
    // The values lie just before the first set, just past the last of four, and far outside. The
    // message has to repeat the index that was asked for.
    for (const Integer Index : {-1, 4, 1000}) {
        try {
            List.ScapesItem(Index);
            ADD_FAILURE() << Index;
        } catch (const EListError& E) {
            EXPECT_EQ(Txt(E.Message()),
                      Txt(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index)));
        }
    }
    // The index equal to the count raises as well: SetScapesItem replaces a set and does not
    // append one.
    EXPECT_THROW(List.SetScapesItem(4, TnrwScapes()), EListError);
    TnrwScapes Set;
    // A set can be assigned from another set only. An unrelated object and a null pointer raise
    // the same exception type.
    TObject Outro;
    EXPECT_THROW(Set.assign(&Outro), EInvalidCast);
    EXPECT_THROW(Set.assign(nullptr), EInvalidCast);

    // SetScapesItem does not look at names as Add does, so "Epson" may now stand in the list
    // twice.
    List.SetScapesItem(3, *List.ScapesItem(0));
    EXPECT_EQ(Names(List), "Epson|Epson (1/8\")|HP|Epson");
    EXPECT_NE(List.ScapesItem(3), List.ScapesItem(0));
    // Clear blanks the name and the sequences but leaves the item in the list. Set 0 keeps its
    // codes, which shows that the assignment copied the contents and did not share them.
    List.ScapesItem(3)->Clear();
    EXPECT_EQ(Names(List), "Epson|Epson (1/8\")|HP|");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscEscNegritoOn)), "1B 47");
}

// --- ini file -------------------------------------------------------------------------------

TEST(ScapesIni, InitDefaultSavesExactlyTheGoldenFile) {
    const QString FileName = TempFile("ESC-Sequencia.ini");
    // Saving keeps sections that are already in the file, so a file left from an earlier run could
    // change the bytes compared below.
    QFile::remove(FileName);
    TnrwScapesList List;
    List.InitDefault();
    List.SaveToFile(FileName);
    const QByteArray Golden = ReadAll(Fixture("ESC-Sequencia.ini"));
    // A fixture that cannot be opened reads as empty. Stopping here gives a plain failure and
    // keeps two empty files from passing as equal.
    ASSERT_FALSE(Golden.isEmpty());
    EXPECT_EQ(ReadAll(FileName).toStdString(), Golden.toStdString());
}

// The second name comes back without the blank that the built-in set has, so the names are
// compared with a literal and only the sequences with the default list.
TEST(ScapesIni, TheGoldenFileLoadsBackWithTheSecondNameJoined) {
    TnrwScapesList Default;
    Default.InitDefault();
    TnrwScapesList List;
    List.LoadFromFile(Fixture("ESC-Sequencia.ini"));
    EXPECT_EQ(Names(List), "Epson|Epson(1/8\")|HP|Arquivo");
    for (Integer I = 0; I < 4; ++I) {
        // Starting at 1 leaves out the name, the one value that is expected to differ after
        // loading.
        for (int T = 1; T < nrwScapesCount; ++T) {
            const auto Tipo = static_cast<TnrwScapesType>(T);
            EXPECT_EQ(Hex(List.ScapesItem(I)->Scapes(Tipo)), Hex(Default.ScapesItem(I)->Scapes(Tipo)))
                << I << " " << Txt(nrwScapes::ScapesKey(Tipo));
        }
    }
}

// Loading looks up the keys S0 up to S(Count - 1). Each one that has a value names the section
// from which one set is read.
TEST(ScapesIni, CountAndTheSKeysDecideWhichSetsAreRead) {
    struct TCaso {
        const char* Name;
        const char* Ini;
        const char* Sets;  // "-": the list as it was
    };
    // In the row on index order Count is 3: s0 gives A whatever its case, S1 does not exist and is
    // passed over, S2 gives B, and the result is "A|B". With Count=1000000 the last index is
    // 999999, so S1000000 stays unread. Zero and a missing Count keep the old list, while a
    // negative one empties it.
    const TCaso Casos[] = {
        {"empty S1 is skipped",
         "[scapes]\r\nCount=2\r\nS0=A\r\nS1=\r\n[A]\r\nnrwscName='A'\r\nnrwscEsc10cpp=#27'P'\r\n", "A"},
        {"no section", "[outra]\r\nCount=2\r\n", "-"},
        {"Count 0", "[scapes]\r\nCount=0\r\nS0=A\r\n[A]\r\nnrwscName='A'\r\n", "-"},
        {"Count missing", "[scapes]\r\nS0=A\r\n[A]\r\nnrwscName='A'\r\n", "-"},
        {"the name is the decoded key, not the section",
         "[scapes]\r\nCount=1\r\nS0=A\r\n[A]\r\nnrwscName='Outro'\r\n", "Outro"},
        {"a missing section gives an empty set",
         "[scapes]\r\nCount=2\r\nS0=A\r\nS1=B\r\n[B]\r\nnrwscName='B'\r\n", "|B"},
        {"keys past Count are not read",
         "[scapes]\r\nCount=1\r\nS0=A\r\nS1=B\r\n[A]\r\nnrwscName='A'\r\n[B]\r\nnrwscName='B'\r\n", "A"},
        {"index order, not file order; S01 is no S1 key",
         "[scapes]\r\nCount=3\r\nS2=B\r\nS01=C\r\ns0=A\r\n[A]\r\nnrwscName='A'\r\n[B]\r\nnrwscName='B'\r\n"
         "[C]\r\nnrwscName='C'\r\n",
         "A|B"},
        {"a huge Count reads the keys there are",
         "[scapes]\r\nCount=1000000\r\nS0=A\r\nS999999=B\r\nS1000000=C\r\n[A]\r\nnrwscName='A'\r\n"
         "[B]\r\nnrwscName='B'\r\n[C]\r\nnrwscName='C'\r\n",
         "A|B"},
        {"a negative Count empties the list", "[scapes]\r\nCount=-3\r\nS0=A\r\n", ""},
    };
    const QString FileName = TempFile("casos.ini");
    for (const TCaso& C : Casos) {
        WriteAll(FileName, C.Ini);
        TnrwScapesList List;
        // The list starts with the built-in sets, so that a load which leaves it alone can be told
        // from one that empties or replaces it.
        List.InitDefault();
        List.LoadFromFile(FileName);
        const std::string Esperado = std::string(C.Sets) == "-" ? "Epson|Epson (1/8\")|HP|Arquivo" : C.Sets;
        EXPECT_EQ(Names(List), Esperado) << C.Name;
    }
    TnrwScapesList List;
    // A file that does not exist raises nothing, and a new list stays empty.
    List.LoadFromFile(TempFile("nao-existe.ini"));
    EXPECT_EQ(List.Count(), 0);
}

// Loading is all or nothing. Set A decodes well before set B fails, yet A must not show up in the
// list, so the sets read may enter it only after the last value has been decoded.
TEST(ScapesIni, AValueThatDoesNotParseRaisesAndKeepsTheList) {
    const QString FileName = TempFile("ruim.ini");
    WriteAll(FileName,
             "[scapes]\r\nCount=2\r\nS0=A\r\nS1=B\r\n[A]\r\nnrwscName='A'\r\n[B]\r\nnrwscName='B'\r\n"
             "nrwscEscNegritoOn=#27'G\r\n");
    TnrwScapesList List;
    List.InitDefault();
    try {
        List.LoadFromFile(FileName);
        ADD_FAILURE() << "no error";
    } catch (const EParserError& E) {
        EXPECT_EQ(Txt(E.Message()), "Texto não terminado na linha 1");
    }
    EXPECT_EQ(Names(List), "Epson|Epson (1/8\")|HP|Arquivo");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscEscNegritoOn)), "1B 47");
}

TEST(ScapesIni, LongValuesAndWideCharactersSurviveSaveAndLoad) {
    const QString FileName = TempFile("largo.ini");
    QFile::remove(FileName);
    TnrwScapesList List;
    TnrwScapes* Set = List.AddNew();
    Set->SetScapesData(nrwscName, QStringLiteral("Longa"));
    QString Longo;
    // Every third character is code 27 and the others are letters, which breaks the quoted runs
    // all the time: the text begins #27'BC'#27'EF'. Three characters take seven in the file, so
    // the 300 become 700, far more than a field of the editor accepts.
    for (int I = 0; I < 300; ++I) {
        Longo += QChar(static_cast<char16_t>(I % 3 == 0 ? 27 : 'A' + I % 26));
    }
    Set->SetScapesData(nrwscEsc10cpp, Longo);
    Set->SetScapesData(nrwscEsc12cpp, QStringLiteral("Ω€"));
    List.SaveToFile(FileName);
    // The file is checked before loading, since a load alone would not show that Ω and € are
    // written as the codes 937 and 8364.
    EXPECT_TRUE(ReadAll(FileName).contains("nrwscEsc12cpp=#937#8364\r\n"));
    TnrwScapesList Lida;
    Lida.LoadFromFile(FileName);
    ASSERT_EQ(Lida.Count(), 1);
    EXPECT_EQ(Hex(Lida.ScapesItem(0)->Scapes(nrwscEsc10cpp)), Hex(Longo));
    EXPECT_EQ(Hex(Lida.ScapesItem(0)->Scapes(nrwscEsc12cpp)), Hex(QStringLiteral("Ω€")));

    // Code points above 255 written by hand as codes or (in a UTF-8 file) as text.
    WriteAll(FileName,
             "\xEF\xBB\xBF[scapes]\r\nCount=1\r\nS0=W\r\n[W]\r\nnrwscName='W'\r\n"
             "nrwscEsc10cpp=#70000'\xCE\xA9'\r\n");
    // The same list is loaded a second time; a count of 1 shows that the new content replaced the
    // old set and was not added to it.
    Lida.LoadFromFile(FileName);
    ASSERT_EQ(Lida.Count(), 1);
    // 70000 is above 65535 and takes two UTF-16 units, so the expected codes are D804 DD70,
    // followed by 3A9 for the Ω that the file holds as UTF-8 text after its byte order mark.
    const char32_t Alto = 70000;
    EXPECT_EQ(Hex(Lida.ScapesItem(0)->Scapes(nrwscEsc10cpp)),
              Hex(QString::fromUcs4(&Alto, 1) + QStringLiteral("Ω")));
}

TEST(ScapesIni, SavingKeepsOtherSectionsAndWritesNamesWithApostrophes) {
    const QString FileName = TempFile("nomes.ini");
    // The file already lists two sets and has a section of its own, so the test can tell what
    // saving overwrites from what it leaves.
    WriteAll(FileName, "[scapes]\r\nCount=2\r\nS0=Velho\r\nS1=Outro\r\n[Velho]\r\nnrwscName='Velho'\r\n");
    TnrwScapesList List;
    List.Add("O'Brien", {}, {}, {}, {}, Bytes("1B 40"), {}, {}, {}, {}, {}, {}, {});
    List.SaveToFile(FileName);
    const QByteArray Texto = ReadAll(FileName);
    // Count and S0 are rewritten in place, while S1 stays behind from the old file. The key and
    // the section header hold the name as it is; only the value of nrwscName is in the notation.
    EXPECT_TRUE(Texto.startsWith("[scapes]\r\nCount=1\r\nS0=O'Brien\r\nS1=Outro\r\n")) << Texto.toStdString();
    EXPECT_TRUE(Texto.contains("[Velho]\r\nnrwscName='Velho'\r\n")) << Texto.toStdString();
    EXPECT_TRUE(Texto.contains("[O'Brien]\r\nnrwscName='O'#39'Brien'\r\n")) << Texto.toStdString();
    EXPECT_TRUE(Texto.contains("nrwscEsc10cpp=#27'@'\r\n")) << Texto.toStdString();
    TnrwScapesList Lida;
    Lida.LoadFromFile(FileName);
    // The S1 key is still in the file but lies outside Count=1, so just one set is read.
    ASSERT_EQ(Lida.Count(), 1);
    EXPECT_EQ(Hex(Lida.ScapesItem(0)->Scapes(nrwscEsc10cpp)), "1B 40");
}

// --- editor ---------------------------------------------------------------------------------

std::string Items(const TfrmCfgScapes& Form) {
    // The items are joined like the names of a list, so the form and the saved list can be checked
    // against the same texts.
    return Txt(Form.lboxEsc->Items()->ToStringList().join(u'|'));
}

// Every test starts with a form that has loaded the four built-in sets from List. The form edits
// its own copies; List changes only when a test calls SaveToESCList, so both sides can be
// compared.
class ScapesEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler is set before the form exists, so that exceptions from its event handlers
        // end up in Erros. A test can then count them or require that there were none.
        rtl::Application().OnException = [this](TObject*, Exception& E) { Erros << E.Message(); };
        Form.reset(rtl::CreateForm<TfrmCfgScapes>(nullptr));
        List.InitDefault();
        Form->LoadFromESCList(List);
    }
    void TearDown() override {
        // The form goes first, while the handler and the members it refers to still exist. The
        // handler must then be cleared, because it belongs to the application and captures this
        // fixture.
        Form.reset();
        rtl::Application().OnException.Clear();
    }
    TnrwScapesList List;
    std::unique_ptr<TfrmCfgScapes> Form;
    QStringList Erros;
};

TEST_F(ScapesEditor, LoadsCopiesAndShowsTheFirstSet) {
    EXPECT_EQ(Txt(Form->Caption()), "Configurar ESC-Seqüência");
    EXPECT_EQ(Items(*Form), "Epson|Epson (1/8\")|HP|Arquivo");
    EXPECT_EQ(Form->lboxEsc->ItemIndex(), 0);
    // The Tag of the panel holds the index of the set shown in the fields, and -1 when there is
    // none.
    EXPECT_EQ(Form->panData->Tag(), 0);
    EXPECT_EQ(Txt(Form->edtName->Text()), "Epson");
    EXPECT_EQ(Txt(Form->EscEdit(nrwscEsc10cpp)->Text()), "#27'P'#18");
    EXPECT_EQ(Txt(Form->EscEdit(nrwscInicioPagina)->Text()), "");
    // The name has a field of its own, edtName, so EscEdit gives null for it and callers have to
    // treat that value separately.
    EXPECT_EQ(Form->EscEdit(nrwscName), nullptr);
    EXPECT_NE(Form->ItemScapes(0), List.ScapesItem(0));
    EXPECT_EQ(Form->edtName->MaxLength(), 200);
    EXPECT_EQ(Form->EscEdit(nrwscEscSublinhadoOff)->MaxLength(), 200);

    Form->lboxEsc->SetItemIndex(2);
    // The test calls the click handler itself after moving the selection; this is what brings the
    // chosen set into the fields.
    Form->lboxEscClick(Form->lboxEsc);
    EXPECT_EQ(Form->panData->Tag(), 2);
    EXPECT_EQ(Txt(Form->EscEdit(nrwscEsc17cpp)->Text()), "#27'(s16.67H'");
    // Text is the notation as shown, Escapes the characters it stands for.
    EXPECT_EQ(Hex(Form->EscEdit(nrwscEsc17cpp)->Escapes()), "1B 28 73 31 36 2E 36 37 48");
    EXPECT_EQ(Items(*Form), "Epson|Epson (1/8\")|HP|Arquivo");  // showing renames nothing
}

TEST_F(ScapesEditor, AdicionarTwiceMakesEsc4AndEsc5) {
    // The number in a new name equals the count of sets before the click: four sets give ESC4 and
    // five give ESC5.
    Form->btnAdicionar->Click();
    Form->btnAdicionar->Click();
    EXPECT_EQ(Items(*Form), "Epson|Epson (1/8\")|HP|Arquivo|ESC4|ESC5");
    // The added set is selected and shown at once, with its sequences blank.
    EXPECT_EQ(Form->lboxEsc->ItemIndex(), 5);
    EXPECT_EQ(Form->panData->Tag(), 5);
    EXPECT_EQ(Txt(Form->edtName->Text()), "ESC5");
    EXPECT_EQ(Txt(Form->EscEdit(nrwscEsc10cpp)->Text()), "");
    Form->SaveToESCList(List);
    EXPECT_EQ(Names(List), "Epson|Epson (1/8\")|HP|Arquivo|ESC4|ESC5");
}

TEST_F(ScapesEditor, LeavingAFieldRewritesItsTextInTheNotation) {
    // The form is shown because the cases below work by moving the focus from one field to
    // another.
    Form->Show();
    TnrwScapesList Vazia;
    TnrwEscEdit* Edit = Form->EscEdit(nrwscEsc10cpp);
    struct TCaso {
        const char* Typed;
        const char* Shown;
        int Errors;
    };
    // A text that parses is decoded and encoded again on leaving the field: 'a''b' stands for a,
    // apostrophe, b and comes back as 'a'#39'b'.
    const TCaso Casos[] = {
        {"#27 'P'", "#27'P'", 0},
        {" #27 'P' #18 ", "#27'P'#18", 0},
        {"'a''b'", "'a'#39'b'", 0},
        {"#27'P", "#27'P", 1},  // the parser's error; the text stays as typed
    };
    for (const TCaso& C : Casos) {
        // Cleared for each case, so the size counts the errors of that case alone. After the loop
        // the list holds just the error of the last row, which is checked below.
        Erros.clear();
        Form->FocusControl(Edit);
        Edit->SetText(QString::fromUtf8(C.Typed));
        Form->FocusControl(Form->EscEdit(nrwscEsc12cpp));
        EXPECT_EQ(Txt(Edit->Text()), C.Shown) << C.Typed;
        EXPECT_EQ(Erros.size(), C.Errors) << C.Typed;
    }
    EXPECT_EQ(Txt(Erros.join(u'|')), "Texto não terminado na linha 1");
    // Leaving the panel for the list stored the last text that parsed into the set.
    Form->EscEdit(nrwscEsc10cpp)->SetText(QStringLiteral("#27'Q'"));
    // Moving the focus to the list leaves the whole panel, and this writes the fields to the set
    // shown. Q is code 51 in hexadecimal.
    Form->FocusControl(Form->lboxEsc);
    EXPECT_EQ(Hex(Form->ItemScapes(0)->Scapes(nrwscEsc10cpp)), "1B 51");
    Form->Hide();
}

TEST_F(ScapesEditor, SaveToEscListJoinsItemsOfOneNameAtTheFirstPlace) {
    Form->lboxEsc->SetItemIndex(2);
    Form->lboxEscClick(Form->lboxEsc);
    Form->edtName->SetText(QStringLiteral("epson"));  // renames the item as it is typed
    EXPECT_EQ(Items(*Form), "Epson|Epson (1/8\")|epson|Arquivo");
    // The field is not left before saving, so SaveToESCList has to take over the current texts of
    // the fields itself.
    Form->EscEdit(nrwscEscNegritoOn)->SetText(QStringLiteral("#27'E'"));
    // The form may hold "Epson" and "epson" side by side, but the list joins them as Add does: the
    // third item replaces the set at index 0, and "Arquivo" moves up to index 2. The first place
    // therefore has the name and sequences of the former HP set.
    Form->SaveToESCList(List);
    EXPECT_EQ(Names(List), "epson|Epson (1/8\")|Arquivo");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscEscNegritoOn)), "1B 45");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscEsc10cpp)), "1B 28 73 31 30 48");

    // A field that does not parse leaves the caller's list alone.
    Form->EscEdit(nrwscEscNegritoOn)->SetText(QStringLiteral("#27'E"));
    EXPECT_THROW(Form->SaveToESCList(List), EParserError);
    EXPECT_EQ(Names(List), "epson|Epson (1/8\")|Arquivo");
}

TEST_F(ScapesEditor, ApagarRemovesTheSelectedSet) {
    Form->lboxEsc->SetItemIndex(3);
    Form->lboxEscClick(Form->lboxEsc);
    // Deleting the last of four items selects the new last one, index 2, and shows its data.
    Form->btnApagar->Click();
    EXPECT_EQ(Items(*Form), "Epson|Epson (1/8\")|HP");
    EXPECT_EQ(Form->panData->Tag(), 2);
    EXPECT_EQ(Txt(Form->edtName->Text()), "HP");
    for (int I = 0; I < 3; ++I) {
        Form->btnApagar->Click();
    }
    EXPECT_EQ(Items(*Form), "");
    EXPECT_EQ(Form->panData->Tag(), -1);
    Form->btnApagar->Click();  // nothing selected: nothing happens
    // With no set shown, typing a name has no item to rename and must not create one.
    Form->edtName->SetText(QStringLiteral("x"));
    EXPECT_EQ(Items(*Form), "");
    // Saving an empty form empties the caller's list; the sets it held before are not kept.
    Form->SaveToESCList(List);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_TRUE(Erros.isEmpty());
}

TEST_F(ScapesEditor, KeystrokesRenameTheItemAndTabRewritesTheField) {
    // The script is declared outside the block, so it outlives the guard that refers to it and can
    // still be verified afterwards.
    TScriptedInteraction Script;
    {
        rtl::TInteractionGuard Guard{Script};
        // The steps are registered before ShowModal, which does not return until the form is
        // closed; they run while it is open.
        Script.ExpectModal("frmCfgScapes").Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Form->EscEdit(nrwscEsc10cpp)->Clear();  // typing appends
            Form->FocusControl(Form->EscEdit(nrwscEsc10cpp));
            Live.Type("edtEsc10cpp", QStringLiteral("#27 'P' #15"));
            // Tab moves the focus out of the field, which triggers the same rewriting as a focus
            // change made by code.
            Live.PressKey(VK_TAB);
            EXPECT_EQ(Txt(Form->EscEdit(nrwscEsc10cpp)->Text()), "#27'P'#15");
            // The X is appended to the "Epson" already in the field, and the list item follows
            // while typing.
            Live.Type("edtName", QStringLiteral("X"));
            EXPECT_EQ(Items(*Form), "EpsonX|Epson (1/8\")|HP|Arquivo");
            Live.Click("btnOk");
        });
        EXPECT_EQ(Form->ShowModal(), mrOk);
    }
    EXPECT_EQ(Txt(Script.Verify()), "");
    Form->SaveToESCList(List);
    EXPECT_EQ(Names(List), "EpsonX|Epson (1/8\")|HP|Arquivo");
    EXPECT_EQ(Hex(List.ScapesItem(0)->Scapes(nrwscEsc10cpp)), "1B 50 0F");
    EXPECT_TRUE(Erros.isEmpty()) << Txt(Erros.join(u'|'));
}

TEST_F(ScapesEditor, TheFieldsCarryTheLabelsOfTheirStrings) {
    // The labels are looked up by the numeric value of TnrwScapesType, so their order here has to
    // follow that enumeration.
    const char* const Rotulos[nrwScapesCount] = {"Nome",
                                                 "Início Página",
                                                 "Fim Página",
                                                 "Tamanho",
                                                 "Orientação",
                                                 "Normal (10cpp)",
                                                 "Elite (12cpp)",
                                                 "Compactado (17cpp)",
                                                 "Elite Compactado (20cpp)",
                                                 "Negrito ativado",
                                                 "Negrito desativado",
                                                 "Sublinhado ativado",
                                                 "Sublinhado desativado"};
    for (int T = 0; T < nrwScapesCount; ++T) {
        // Dropping the first five characters, "nrwsc", leaves the part shared by the component
        // names: nrwscEsc10cpp gives lblEsc10cpp and edtEsc10cpp. Renaming a component or a key on
        // one side only makes the lookup fail.
        const QString Sufixo = nrwScapes::ScapesKey(static_cast<TnrwScapesType>(T)).mid(5);
        auto* Rotulo = dynamic_cast<TLabel*>(Form->FindComponent(QStringLiteral("lbl") + Sufixo));
        ASSERT_NE(Rotulo, nullptr) << Txt(Sufixo);
        EXPECT_EQ(Txt(Rotulo->Caption()), Rotulos[T]);
        auto* Edit = dynamic_cast<TEdit*>(Form->FindComponent(QStringLiteral("edt") + Sufixo));
        ASSERT_NE(Edit, nullptr) << Txt(Sufixo);
        EXPECT_EQ(Edit->Parent(), Form->panData) << Txt(Sufixo);
        EXPECT_EQ(T == 0 ? Edit == Form->edtName : Edit == Form->EscEdit(static_cast<TnrwScapesType>(T)),
                  true);
    }
    struct TCaso {
        TButton* Botao;
        const char* Caption;
        TModalResult Resultado;
    };
    // The buttons for adding and deleting carry mrNone, so that a click on them leaves the dialog
    // open; only the other two end it.
    for (const TCaso& C :
         {TCaso{Form->btnAdicionar, "&Adicionar", mrNone}, TCaso{Form->btnApagar, "A&pagar", mrNone},
          TCaso{Form->btnOk, "Ok", mrOk}, TCaso{Form->btnCancelar, "Cancelar", mrCancel}}) {
        EXPECT_EQ(Txt(C.Botao->Caption()), C.Caption);
        EXPECT_EQ(C.Botao->ModalResult(), C.Resultado) << C.Caption;
    }
}

TEST_F(ScapesEditor, F1OpensTheHelpTopic) {
    const QString Pasta = QDir::temp().filePath("ajuda_scapes");
    QDir().mkpath(Pasta);
    nUtilHelp::DefinirArquivoAjuda(Pasta);
    QStringList Abertos;
    // The replacement opener records the path and returns true to report the page as opened, so no
    // browser is started. It refers to the local list Abertos.
    nUtilHelp::DefinirAbridorUrl([&](const QUrl& Url) {
        Abertos << Url.toLocalFile();
        return true;
    });
    TScriptedInteraction Script;
    {
        rtl::TInteractionGuard Guard{Script};
        Script.ExpectModal("frmCfgScapes").Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Live.PressKey(VK_F1);
            // F1 must not set a modal result, or the form would close along with the help call.
            EXPECT_EQ(Live.ModalResult(), mrNone);
            Live.Click("btnOk");
        });
        EXPECT_EQ(Form->ShowModal(), mrOk);
    }
    EXPECT_EQ(Txt(Script.Verify()), "");
    EXPECT_EQ(Txt(Abertos.join(u'|')),
              Txt(QDir(Pasta).filePath(nUtilHelp::PaginaAjuda("Pemtor.Impressao_02.htm"))));
    EXPECT_TRUE(Erros.isEmpty());
    // The help folder and the opener are global settings. They are reset before Abertos goes out
    // of scope, since the opener still refers to it.
    nUtilHelp::ReiniciarAjuda();
    QDir(Pasta).removeRecursively();
}

}  // namespace
