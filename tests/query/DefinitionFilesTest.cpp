// Definition files: the filtered component text a definition is saved as, and loading it back
// from a file, a string or a stream (whole or not at all).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <random>

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/query/QueryFixture.h"

namespace {

// Saves into FileItems first and then hands out a copy, so a list taken before a load can be
// compared with one taken after it.
QStringList Items(TnpqPowerQuery& Def) {
    EXPECT_TRUE(Def.SaveFileItems());
    return Def.FileItems.ToStringList();
}

std::string Joined(const QStringList& Lines) {
    return S(Lines.join(u'\n'));
}

// Reads without text translation, so the CR LF pairs and the Latin-1 bytes stay visible to the
// comparisons.
QByteArray FileBytes(const QString& Name) {
    QFile F(Name);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << S(Name);
    return F.readAll();
}

// Three selections (two of them unions of the first), parameters with expressions and a sort
// order with its parameter.
void FillRich(TClientDefinition& C) {
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Nome"), QString());
    // The literal holds the name of a property that saving drops. It must survive, because only a
    // line's own property name may decide whether the line goes.
    C.Q->AddValue(QString(), QStringLiteral("'DataModel = ' || 1"), QStringLiteral("Texto"));
    // The unions are given by name here, before the selections Q2 and Q3 exist; the loop further
    // down adds them.
    C.Q->Unions()->Add(QStringLiteral("Q2"));
    C.Q->Unions()->Add(QStringLiteral("Q3"));
    TnpqOrderBySeq* Seq = C.Q->OrderBy()->Seqs(C.Q->OrderBy()->AddSeq(QStringLiteral("Nome"), false));
    Seq->AddField(QStringLiteral("Nome"), npqSortFldAscending, false);
    C.Q->OrderBy()->ConfigParams();
    // Conditions with every kind of piece: a default, a blank, a consult with its fields, a
    // list, a pattern, a literal.
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString());
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Codigo"), QString());
    // AddValue writes the column's index here. Both calls can share the variable because only the
    // returned columns are used.
    Integer Index = -1;
    TnpqFilterValue* Uf = C.Q->Filter()->AddValue(0, QString(), QStringLiteral("UF"), Index);
    TnpqFilterValue* Cod = C.Q->Filter()->AddValue(1, QString(), QStringLiteral("Codigo"), Index);
    Uf->AddFilter(1, npqFilterEqual, QStringLiteral("[DATAINI]=01/01/2023|[VAZIO]|"), false, true);
    Cod->AddFilter(1, npqFilterEqual, QStringLiteral("{CLI.Nome}[CODCLI]|{CLI.UF}|"), false, true);
    Uf->AddFilter(2, npqFilterInclusion, QStringLiteral("[LISTA]|"), true, true);
    Uf->AddFilter(3, npqFilterLike, QStringLiteral("[PARTE]|"), false, false);
    Cod->AddFilter(2, npqFilterEqual, QStringLiteral("'1'|"), false, true);
    // Comes after the last AddFilter, so that every condition above is in place when the filter's
    // parameters are compiled.
    C.Q->Filter()->CompileParams();
    for (const char* Name : {"Q2", "Q3"}) {
        TnpqQuery* Q = C.Def.Queries(C.Def.AddQuery(QString::fromLatin1(Name)));
        Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
        Q->AddValue(QStringLiteral("Ped"), QStringLiteral("Numero"), QString());
    }
    TnpqParamDef P;
    P.Alias = QStringLiteral("pData");
    P.Value = QStringLiteral("01/02/2020");
    P.ParType = npqptUser;
    P.Caption = QStringLiteral("Data de emissão");
    P.ExpressaoVisible = QStringLiteral("pTipo.Value = 'A'");
    P.ExpressaoValue = QStringLiteral("Date()");
    C.Def.Params()->AddParam(P);
    // Both measures differ from the defaults, 11 and 0.3, so the saved text has a line for each of
    // them.
    C.Def.Page()->SetPageHeight(14);
    C.Def.Page()->SetMarginTop(0.5);
}

TEST(DefinitionSave, FileNamesTakeTheExtensionOfTheirKind) {
    QTemporaryDir Dir;
    TClientDefinition C;
    const QString Base = Dir.filePath(QStringLiteral("Vendas"));
    ASSERT_TRUE(C.Def.SaveToFile(Base));
    EXPECT_TRUE(QFile::exists(Base + QStringLiteral(".npq")));
    C.Def.IsReport = true;
    ASSERT_TRUE(C.Def.SaveToFile(Base));
    EXPECT_TRUE(QFile::exists(Base + QStringLiteral(".nrw")));
    // IsReport is still set, but ".v2" already counts as an extension, so the name is used as it
    // stands and no ".nrw" is added.
    ASSERT_TRUE(C.Def.SaveToFile(Dir.filePath(QStringLiteral("Vendas.v2"))));
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("Vendas.v2"))));

    TDialogRecorder Dialogs;
    // A name of blanks only is refused silently: false comes back, no message is shown, and the
    // directory still holds just the three files written above.
    EXPECT_FALSE(C.Def.SaveToFile(QStringLiteral("   ")));
    EXPECT_TRUE(Dialogs.Texts.isEmpty());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 3);
    // What was written is what FileItems holds, CR LF after each line.
    EXPECT_EQ(
        FileBytes(Base + QStringLiteral(".nrw")),
        (C.Def.FileItems.ToStringList().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

TEST(DefinitionSave, RootLineLinksAndPageMeasures) {
    TClientDefinition C;
    // With the parameter screen switched off, the loop over the never-written names below shows
    // that this setting stays out of the saved text.
    C.Def.SetDisplayParams(false);
    QStringList Lines = Items(C.Def);
    // A definition without a name has only its class on the root line; once named, the line takes
    // the form "name: class".
    EXPECT_EQ(S(Lines.first()), "object TnpqPowerQuery");
    C.Def.SetName(QStringLiteral("Rel1"));
    EXPECT_EQ(S(Items(C.Def).first()), "object Rel1: TnpqPowerQuery");

    struct Case {
        const char* What;
        double Height;
        double Margin;
        QStringList Present;
        QStringList Absent;
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const Case Cases[] = {
        {"whole height gets .0", 14, 0.5, {"  Page.PageHeight = 14.0", "  Page.MarginTop = 0.5"}, {}},
        {"defaults are not written", 11, 0.3, {}, {"  Page.PageHeight", "  Page.MarginTop"}},
        {"a zero margin is written", 11, 0, {"  Page.MarginTop = 0.0"}, {}},
    };
    // One definition serves all the cases, so each sets both measures; a value left from the case
    // before would otherwise add or hide a line.
    for (const Case& K : Cases) {
        C.Def.Page()->SetPageHeight(K.Height);
        C.Def.Page()->SetMarginTop(K.Margin);
        const QString Text = Items(C.Def).join(u'\n');
        for (const QString& P : K.Present) {
            // The line break is part of the search, so the value must end there: "14.0" would not
            // be found in a line ending in "14.05".
            EXPECT_TRUE(Text.contains(P + u'\n')) << K.What << "\n" << S(Text);
        }
        for (const QString& A : K.Absent) {
            EXPECT_FALSE(Text.contains(A)) << K.What;
        }
        for (const char* Never : {"DataModel =", "DataQuery =", "DisplayParams =", "Font.Charset ="}) {
            EXPECT_FALSE(Text.contains(QString::fromLatin1(Never))) << K.What << ": " << Never;
        }
    }

    // A margin that is not a number is saved as 1E-18 and reads back as that.
    QTemporaryDir Dir;
    C.Def.Page()->SetMarginTop(NaN);
    // The name has no extension and the definition is no report, so the file becomes "nan.npq",
    // the name it is loaded by below.
    ASSERT_TRUE(C.Def.SaveToFile(Dir.filePath(QStringLiteral("nan"))));
    EXPECT_TRUE(C.Def.FileItems.ToStringList().contains(QStringLiteral("  Page.MarginTop = 1E-18")));
    TClientDefinition Back;
    ASSERT_TRUE(Back.Def.LoadFromFile(Dir.filePath(QStringLiteral("nan.npq"))));
    EXPECT_EQ(Back.Def.Page()->MarginTop(), 1e-18);
}

TEST(DefinitionSave, FilterDropsOnlyThePropertiesOfTheLinks) {
    TStringList Lines;
    // Links and character sets are dropped at either depth: Preview goes although it stands inside
    // the nested object. The ".0" is added only to the root's own measures, so "Page.MarginTop =
    // 1" under TnpqQuery and "NotPage.MarginTop = 1" stay as they are. Values that already have a
    // fraction or an exponent, such as 9.5 and 1E-18, are not touched, and text inside a quoted
    // string is never taken for a property.
    for (const char* L :
         {"object Rel1: TnpqPowerQuery", "  DataModel = Modelo", "  DataQuery = Q", "  DisplayParams = False",
          "  Page.TitleFont.Charset = DEFAULT_CHARSET", "  Page.TitleFont.Name = 'Arial'",
          "  Page.MarginLeft = 1", "  Page.MarginRight = -2", "  Page.MarginBottom = 1E-18",
          "  Page.PageWidth = 9.5", "  Labels.LabelWidth = 3", "  Caption = 'DataModel = x; Preview = y'",
          "  NotPage.MarginTop = 1", "  object TnpqQuery", "    Page.MarginTop = 1", "    Preview = True",
          "  end", "end"}) {
        Lines.Add(QString::fromLatin1(L));
    }
    // Works in place: the same list holds the filtered lines afterwards.
    npqUtil::FilterDefinitionText(Lines);
    EXPECT_EQ(S(Lines.ToStringList().join(u'\n')),
              "object Rel1: TnpqPowerQuery\n"
              "  Page.TitleFont.Name = 'Arial'\n"
              "  Page.MarginLeft = 1.0\n"
              "  Page.MarginRight = -2.0\n"
              "  Page.MarginBottom = 1E-18\n"
              "  Page.PageWidth = 9.5\n"
              "  Labels.LabelWidth = 3.0\n"
              "  Caption = 'DataModel = x; Preview = y'\n"
              "  NotPage.MarginTop = 1\n"
              "  object TnpqQuery\n"
              "    Page.MarginTop = 1\n"
              "  end\n"
              "end");
}

TEST(DefinitionLoad, SaveLoadSaveGivesTheSameText) {
    QTemporaryDir Dir;
    TClientDefinition C;
    FillRich(C);
    const QString File = Dir.filePath(QStringLiteral("Vendas.npq"));
    ASSERT_TRUE(C.Def.SaveToFile(File));
    const QByteArray First = FileBytes(File);
    // The property names inside quoted literals must have come through the filter on saving;
    // without this check, a loss could go unnoticed in the comparisons below, since both sides
    // would lack the text.
    EXPECT_TRUE(First.contains("'DataModel = '"));
    EXPECT_TRUE(First.contains("Filter = '[LISTA]|'"));

    TClientDefinition Back;
    // The target starts with four selections, its first and these three, while the file holds
    // three. A count of 3 after loading shows that the load replaces the old selections and does
    // not add to them.
    Back.Def.AddQuery(QStringLiteral("Velha2"));
    Back.Def.AddQuery(QStringLiteral("Velha3"));
    Back.Def.AddQuery(QStringLiteral("Velha4"));
    ASSERT_TRUE(Back.Def.LoadFromFile(File));
    EXPECT_EQ(Back.Def.QueryCount(), 3);
    // The report's name comes from the file name, without directory or extension.
    EXPECT_EQ(S(Back.Def.ReportName), "Vendas");
    EXPECT_EQ(S(Back.Def.Queries(2)->QueryName()), "Q3");
    EXPECT_EQ(Back.Def.Queries(0)->Filter()->ValueCount(), 2);
    EXPECT_EQ(S(Back.Def.Params()->Param(QStringLiteral("pData"))->Expressoes()->ExpressaoVisible()),
              "pTipo.Value = 'A'");
    const QString Again = Dir.filePath(QStringLiteral("Again.npq"));
    ASSERT_TRUE(Back.Def.SaveToFile(Again));
    // Compared byte by byte, so a changed order, number format, line end or accented letter would
    // also fail, not just a lost property.
    EXPECT_EQ(FileBytes(Again), First);

    // From a string, the same.
    TClientDefinition FromString;
    ASSERT_TRUE(FromString.Def.LoadFromString(QString::fromLatin1(First)));
    // C's FileItems still holds the text of its save above, so the string load is measured against
    // the same source as the file load.
    EXPECT_EQ(Joined(Items(FromString.Def)), Joined(C.Def.FileItems.ToStringList()));
}

TEST(DefinitionLoad, LocaleValuesAreTheLocalesAfterLoading) {
    TClientDefinition C;
    const QChar Locale = rtl::FormatSettings().DateSeparator;
    // Picks a separator that differs from the locale's, or the test could not tell which one won.
    // With "/" in the locale the text says "-", and "/" must still be there after loading.
    const QChar Other = Locale == u'/' ? u'-' : u'/';
    QByteArray Text = "object TnpqPowerQuery\r\n  DateSeparator = '";
    Text += QString(Other).toLatin1() + "'\r\nend\r\n";
    ASSERT_TRUE(C.Def.LoadFromString(QString::fromLatin1(Text)));
    EXPECT_EQ(C.Def.DateSeparator(), Locale);
}

TEST(DefinitionLoad, MissingFilesAndForeignRootsChangeNothing) {
    TClientDefinition C;
    FillRich(C);
    const QStringList Before = Items(C.Def);
    TDialogRecorder Dialogs;
    // A missing file gives one message. The empty name below fails without any, so the count stays
    // at 1 until the foreign root raises it to 2.
    EXPECT_FALSE(C.Def.LoadFromFile(QStringLiteral("/x/V.npq")));
    ASSERT_EQ(Dialogs.Texts.size(), 1);
    EXPECT_EQ(S(Dialogs.Texts[0]), "Erro: O arquivo /x/V.npq não existe");
    EXPECT_FALSE(C.Def.LoadFromFile(QString()));
    EXPECT_EQ(Dialogs.Texts.size(), 1);

    EXPECT_FALSE(C.Def.LoadFromString(QStringLiteral("object TnpqModel\r\nend\r\n")));
    EXPECT_EQ(Dialogs.Texts.size(), 2);
    // Compared after all three failed loads, so a change made by any one of them would show here.
    EXPECT_EQ(Joined(Items(C.Def)), Joined(Before));
}

TEST(DefinitionLoad, UntrustedTextIsRefusedWhole) {
    TClientDefinition C;
    FillRich(C);
    const QStringList Before = Items(C.Def);
    const QString Head = QStringLiteral("object TnpqPowerQuery\r\n");
    // Each of these selections is well formed and closed, as is the root; it is their number that
    // the load has to refuse.
    QString Many = Head;
    for (int I = 0; I < 100000; ++I) {
        Many += QStringLiteral("  object TnpqQuery\r\n  end\r\n");
    }
    Many += QStringLiteral("end\r\n");
    // Opens 2000 objects, each inside the one before, and closes none of them.
    QString Deep = Head;
    for (int I = 0; I < 2000; ++I) {
        Deep += QStringLiteral("object TnpqQuery\r\n");
    }
    const QString Huge = Head + QStringLiteral("  DllName = '") + QString(10 * 1024 * 1024, u'x') +
                         QStringLiteral("'\r\nend\r\n");
    const struct {
        const char* What;
        QString Text;
    } Cases[] = {
        {"unknown class", Head + QStringLiteral("  object TNaoExiste\r\n  end\r\nend\r\n")},
        {"class outside the definition's", Head + QStringLiteral("  object TStringList\r\n  end\r\nend\r\n")},
        {"unknown property", Head + QStringLiteral("  Inventada = 1\r\nend\r\n")},
        {"no end", Head + QStringLiteral("  object TnpqQuery\r\n    QueryName = 'X'\r\n")},
        {"end too many", Head + QStringLiteral("end\r\nend\r\n")},
        {"a selection then garbage",
         Head + QStringLiteral("  object TnpqQuery\r\n    QueryName = 'Nova'\r\n  end\r\n  ???\r\nend\r\n")},
        {"100,000 selections", Many},
        {"deep nesting", Deep},
        {"a 10 MB string", Huge},
        {"empty", QString()},
    };
    // The same definition goes through every case and must equal the first snapshot each time. The
    // case with the selection "Nova" matters most: a valid object comes before the bad line, so a
    // loader that filled the definition as it read would leave that selection behind.
    for (const auto& K : Cases) {
        // A new recorder for each case, so the count of one message belongs to that case alone.
        TDialogRecorder Dialogs;
        EXPECT_FALSE(C.Def.LoadFromString(K.Text)) << K.What;
        EXPECT_EQ(Dialogs.Texts.size(), 1) << K.What;
        EXPECT_EQ(Joined(Items(C.Def)), Joined(Before)) << K.What;
    }
}

// A binary definition holding a float the text form cannot hold is refused, not opened as a
// definition that could never be saved again.
TEST(DefinitionLoad, ABinaryFloatThatIsNoFiniteDoubleIsRefused) {
    TClientDefinition Source;
    FillRich(Source);
    // 1.25 has an exact binary form, so the ten bytes built below match those in the stream, and
    // the value can be compared exactly after loading.
    Source.Def.Page()->SetMarginTop(1.25);
    TBytesStream Binary;
    rtl::WriteComponent(Binary, &Source.Def);
    Byte Good[10];
    rtl::DoubleToExtended(1.25, Good);
    const QByteArray Margin(reinterpret_cast<const char*>(Good), 10);
    // The bytes must occur exactly once: replace() changes every occurrence, and a second one
    // would damage some other property as well.
    ASSERT_EQ(Binary.Bytes().count(Margin), 1);

    TClientDefinition C;
    FillRich(C);
    const QStringList Before = Items(C.Def);
    // Each entry is ten bytes long, like the value it replaces, so everything after it in the
    // stream keeps its place and only the margin is bad.
    const char* Bad[] = {"0000000000000080ff7f", "00000000000000c0ff7f", "00000000000000802f45",
                         "0000000000000040ff3f"};
    for (const char* Hex : Bad) {
        // Replaces in a copy, so Binary stays intact for the next round and for the good load at
        // the end.
        TBytesStream In(QByteArray(Binary.Bytes()).replace(Margin, QByteArray::fromHex(Hex)));
        TDialogRecorder Dialogs;
        EXPECT_FALSE(C.Def.LoadFromStream(In)) << Hex;
        EXPECT_EQ(S(Dialogs.Texts.join('|')),
                  "Erro ao ler TnpqPowerQuery.Page.MarginTop: Valor de ponto flutuante inválido no fluxo")
            << Hex;
        EXPECT_EQ(Joined(Items(C.Def)), Joined(Before)) << Hex;
    }
    // The unaltered stream loads into the same definition, which shows that the refusals above
    // came from the replaced bytes and left it usable.
    TBytesStream In(Binary.Bytes());
    ASSERT_TRUE(C.Def.LoadFromStream(In));
    EXPECT_EQ(C.Def.Page()->MarginTop(), 1.25);
}

// Mutated definition texts (fixed seed): each loads whole, or fails and changes nothing.
TEST(DefinitionLoad, MutatedTextsLoadWholeOrNotAtAll) {
    TClientDefinition Source;
    FillRich(Source);
    const QByteArray Good = Items(Source.Def).join(QStringLiteral("\r\n")).toLatin1();
    // The standard fixes this generator's sequence for a given seed. Taking remainders, and not a
    // library distribution, keeps the mutations the same on every platform, so a failing round can
    // be repeated by its number.
    std::mt19937 Random(72);
    int Loaded = 0;
    for (int Round = 0; Round < 300; ++Round) {
        QByteArray Text = Good;
        const int Changes = 1 + static_cast<int>(Random() % 4);
        for (int C = 0; C < Changes; ++C) {
            // The text must not be empty here, or the remainder would divide by zero. A round
            // removes at most 4 times 39 bytes, 156 in all, which is far less than the saved
            // definition holds.
            const auto At = static_cast<qsizetype>(Random() % static_cast<unsigned>(Text.size()));
            switch (Random() % 3) {
                case 0:
                    Text[At] = static_cast<char>(Random() % 128);
                    break;
                case 1:
                    Text.remove(At, static_cast<qsizetype>(Random() % 40));
                    break;
                default:
                    // Inserts up to 30 bytes of the good text at the chosen place. Such pieces
                    // look like real definition text, so they get further into the reader than
                    // random bytes would.
                    Text.insert(
                        At,
                        Good.mid(static_cast<qsizetype>(Random() % static_cast<unsigned>(Good.size())), 30));
                    break;
            }
        }
        TClientDefinition Target;
        // The target is filled before the load, so that a failed load has something to damage and
        // a partial change can be seen.
        FillRich(Target);
        const QStringList Before = Items(Target.Def);
        TDialogRecorder Dialogs;
        TBytesStream Stream(Text);
        if (Target.Def.LoadFromStream(Stream)) {
            ++Loaded;
            // What loaded saves and loads again to the same text.
            const QStringList After = Items(Target.Def);
            TClientDefinition Again;
            // A mutation may load as a different but valid definition, so the result is compared
            // with its own saved text and not with the source.
            ASSERT_TRUE(Again.Def.LoadFromString(After.join(QStringLiteral("\r\n")))) << Round;
            EXPECT_EQ(Joined(Items(Again.Def)), Joined(After)) << Round;
        } else {
            EXPECT_EQ(Joined(Items(Target.Def)), Joined(Before)) << Round;
        }
    }
    // Both outcomes must occur. If every round loaded, or none did, one of the two branches above
    // would never have been tested.
    EXPECT_GT(Loaded, 0);
    EXPECT_LT(Loaded, 300);
}

TEST(DefinitionLoad, OnlyTheQueryModelsClassesAreCreated) {
    for (const char* Name :
         {"TnpqFilterItem", "TnpqFilterValue", "TnpqPowerFilter", "TnpqJoin", "TnpqJoinField",
          "TnpqDataModelField", "TnpqDataModelTable", "TnpqModel", "TnpqQuery", "TnpqQueryTable",
          "TnpqQueryValue", "TnpqPowerQuery", "TnpqParamItem", "TnpqPowerParam", "TnpqOrderByField",
          "TnpqOrderBySeq", "TnpqPowerOrderBy"}) {
        EXPECT_NE(rtl::GetClass(QString::fromLatin1(Name)), nullptr) << Name;
    }
    // A registered component class outside the query model is refused before it is made.
    ASSERT_NE(rtl::GetClass(QStringLiteral("TTestSchema")), nullptr);
    TClientDefinition C;
    TDialogRecorder Dialogs;
    EXPECT_FALSE(C.Def.LoadFromString(
        QStringLiteral("object TnpqPowerQuery\r\n  object TTestSchema\r\n  end\r\nend\r\n")));
    EXPECT_EQ(Dialogs.Texts.size(), 1);
}

TEST(DefinitionLoad, EveryLoadChecksTheChoiceLists) {
    TClientDefinition C;
    const Integer Uf = C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString());
    C.Q->Values(Uf)->SetCtrlNames(QStringLiteral("São Paulo"));
    C.Q->Values(Uf)->SetCtrlValues(QStringLiteral("SP"));
    const QStringList Text = Items(C.Def);
    // Created after the lists are set and the text is saved, so only the messages of the load
    // itself are counted.
    TDialogRecorder Dialogs;
    ASSERT_TRUE(C.Def.LoadFromString(Text.join(QStringLiteral("\r\n"))));
    // Once by the stream reader, once more by the string loader.
    EXPECT_EQ(Dialogs.Texts.size(), 2);
    // value(0) gives an empty string when there is no message, so a wrong count above ends in a
    // failed check and not in an access past the end.
    EXPECT_TRUE(Dialogs.Texts.value(0).startsWith(QStringLiteral("Quantidade de itens do combobox difere")));
}

}  // namespace
