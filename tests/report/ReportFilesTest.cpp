// Report definition files: loading a definition file, its lines, a stream or a string; what the
// report writes; margins fixed after reading; refused texts; the legacy keyword lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TarnexPaths.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqQuery.h"
#include "query/npqClass/npqTables.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

using reporttest::S;

namespace {

// The tests below rely on what this definition holds: five active bands, eight items, a print-mode
// value of 2 and GridY 12. A change to the file has to be matched in those counts. Its base name
// also matters, since ReportName is expected to come out as "Vendas".
const QString Fixture = QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/Vendas.nrw");

// The file is opened without text mode, so CR LF pairs reach the comparison untouched. If the file
// cannot be opened, the failure is recorded and an empty array comes back, because EXPECT does not
// leave the function.
QByteArray FileBytes(const QString& Path) {
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << S(Path);
    return F.readAll();
}

// A failed ASSERT returns from this helper only, and the calling test goes on. The file is closed
// when F goes out of scope, so its bytes are on disk before the report under test opens it.
void WriteFile(const QString& Path, const QByteArray& Bytes) {
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
}

// A minimal report text: the root line, then Body (lines ending in CR LF), then "end".
QByteArray ReportText(const QByteArray& Root, const QByteArray& Body) {
    // Root is given without a line ending, while Body must bring its own: a last line without CR
    // LF would run into "end". An empty Body is allowed and gives "object TnrwReport", CR LF,
    // "end", CR LF.
    return Root + "\r\n" + Body + "end\r\n";
}

class ReportFilesTest : public reporttest::ReportFixture {
protected:
    // Every test has its own folder, deleted with the fixture object, so a name such as Vendas.nrw
    // can be written here without meeting the file of another test.
    QTemporaryDir Dir;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    // The next dialog is an error whose text holds Part.
    void ExpectErrorHolding(const QString& Part, TnMsgDlgType Kind = nmtError) {
        // Must be called before the step that opens the dialog, because the handler only runs once
        // the window is up. Part and Kind are captured by value, as this function has returned by
        // then. An empty Part is contained in any text, so it accepts whatever message is shown
        // and checks only the kind.
        Script.ExpectModal().Do([Part, Kind](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            // A failed ASSERT leaves the handler only, and it does so before the button is
            // pressed. The null check has to come first because the next lines use Form.
            ASSERT_NE(Form, nullptr);
            EXPECT_TRUE(Form->GetMessage().contains(Part)) << S(Form->GetMessage()) << " / " << S(Part);
            EXPECT_EQ(Form->Tipo(), Kind);
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }

    // R with one label and the five default bands, so a clearing shows.
    void FillLayout() {
        R->ClearSections(true);
        R->AddLabel(QStringLiteral("Antigo"), QStringLiteral("x"), true, 0, 0, 10, 10);
    }

    Integer ActiveCount() const {
        Integer N = 0;
        // The report keeps its slots whether or not a band uses them, so SectionCount() says
        // nothing about the layout; IsActive tells which slots hold a band.
        for (Integer I = 0; I < R->SectionCount(); ++I) {
            N += R->GetSections(I)->IsActive ? 1 : 0;
        }
        return N;
    }

    QStringList SavedLines(TnrwReport& Report) {
        // Saving writes the definition into FileItems, replacing any text placed there to be read.
        // Splitting at CR LF leaves lines without a carriage return, so tests can look for exact
        // lines or join them with a plain line feed.
        EXPECT_TRUE(Report.SaveFileItems());
        return Report.FileItems.Text().split(QStringLiteral("\r\n"));
    }
};

TEST_F(ReportFilesTest, TheFixtureLoadsSavesByteForByteAndReadsBackTheSame) {
    ASSERT_TRUE(R->LoadFromFile(Fixture));
    EXPECT_EQ(S(R->ReportName), "Vendas");
    EXPECT_EQ(ActiveCount(), 5);
    EXPECT_EQ(R->GridY, 12);
    EXPECT_EQ(S(R->ChaveQuebraPagina()), "[CLIENTE]");
    EXPECT_EQ(S(R->ReportForParam()->Value()), "2");
    ASSERT_EQ(R->ObjectCount(), 8);
    TnpqLabel* Title = R->LabelByName(QStringLiteral("Titulo"));
    EXPECT_EQ(S(Title->Caption()), "Olá [CLIENTE]");
    EXPECT_EQ(Title->Font()->Color(), clRed);
    EXPECT_EQ(R->MemoByName(QStringLiteral("Notas"))->Memo()->Count(), 3);
    EXPECT_EQ(S(R->BarcodeByName(QStringLiteral("Codigo"))->Barcode()->Bar_Caption), "7891234567895");
    TnrwDBChart* Chart = R->GraficoByName(QStringLiteral("Grafico"))->Chart();
    ASSERT_EQ(Chart->SeriesCount(), 2);
    EXPECT_STREQ(Chart->Series(1)->ClassName(), "TPieSeries");
    EXPECT_DOUBLE_EQ(R->TamanhoOriginal(), R->Page()->PageHeight());

    const QString Saved = PathOf(QStringLiteral("Copia.nrw"));
    ASSERT_TRUE(R->SaveToFile(Saved));
    // The strictest check of the writer: a change in property order, number format, indentation or
    // line ending shows here, even when the definition would still read back the same.
    EXPECT_EQ(FileBytes(Saved), FileBytes(Fixture));

    TnrwReport Again;
    ASSERT_TRUE(Again.LoadFromFile(Saved));
    // The two files were just found equal byte for byte, yet the names differ: "Vendas" before,
    // "Copia" now. ReportName therefore follows the file name and not the text.
    EXPECT_EQ(S(Again.ReportName), "Copia");
    // The loop covers all slots and not just the five active ones, so a band that came back in the
    // wrong slot would fail twice, at the slot it left and at the one it took.
    for (Integer I = 0; I < TnrwReport::SlotCount; ++I) {
        EXPECT_EQ(Again.GetSections(I)->IsActive, R->GetSections(I)->IsActive) << I;
        EXPECT_EQ(Again.GetSections(I)->Position(), R->GetSections(I)->Position()) << I;
    }
    ASSERT_EQ(Again.ObjectCount(), R->ObjectCount());
    // Items are compared by index, so their order has to survive the round trip as well as their
    // class, name, type and rectangle.
    for (Integer I = 0; I < R->ObjectCount(); ++I) {
        TnpqObject* A = R->GetObjects(I);
        TnpqObject* B = Again.GetObjects(I);
        EXPECT_STREQ(A->ClassName(), B->ClassName());
        EXPECT_EQ(S(A->Name()), S(B->Name()));
        EXPECT_EQ(A->ObjectType(), B->ObjectType());
        EXPECT_EQ(QRect(A->Left(), A->Top(), A->Width(), A->Height()),
                  QRect(B->Left(), B->Top(), B->Width(), B->Height()));
    }
    EXPECT_EQ(Again.LabelByName(QStringLiteral("Titulo"))->Font()->Color(), clRed);
    EXPECT_EQ(S(Again.LabelByName(QStringLiteral("Titulo"))->Font()->Name()), S(Title->Font()->Name()));
    TMemoryStream BitsA;
    TMemoryStream BitsB;
    R->ImageByName(QStringLiteral("Logo"))->Image()->SaveToStream(BitsA);
    Again.ImageByName(QStringLiteral("Logo"))->Image()->SaveToStream(BitsB);
    // Two images that both failed to load would give equal empty streams; asking for a size above
    // zero keeps the comparison below from passing that way.
    ASSERT_GT(BitsA.Size(), 0);
    EXPECT_EQ(QByteArray(static_cast<const char*>(BitsA.Memory()), BitsA.Size()),
              QByteArray(static_cast<const char*>(BitsB.Memory()), BitsB.Size()));
    EXPECT_EQ(Again.BarcodeByName(QStringLiteral("Codigo"))->Barcode()->Bar_CodeType, CODE128_B);
    TnrwDBChart* ChartB = Again.GraficoByName(QStringLiteral("Grafico"))->Chart();
    EXPECT_EQ(S(ChartB->Title), "Mensal");
    ASSERT_EQ(ChartB->SeriesCount(), 2);
    EXPECT_EQ(S(ChartB->Series(0)->Title), "Vendas");
    EXPECT_STREQ(ChartB->Series(1)->ClassName(), "TPieSeries");
}

TEST_F(ReportFilesTest, TheWrittenTextPutsSectionsItemsAndThePrintModeParameterInOrder) {
    ASSERT_TRUE(R->LoadFromFile(Fixture));
    const QStringList Lines = SavedLines(*R);
    QStringList Objects;
    for (const QString& Line : Lines) {
        // Nested objects are indented by depth, so the line is trimmed before its start is
        // compared.
        if (Line.trimmed().startsWith(QLatin1String("object "))) {
            Objects << Line.trimmed();
        }
    }
    // After the root come the selection, its order and a parameter, then five sections and the
    // eight items. TnBarcode, TnrwDBChart and the two series are parts nested in their items and
    // do not add to the eight. The print-mode parameter closes the list, after the last item.
    EXPECT_EQ(S(Objects.join(u'|')),
              "object TnrwReport|object TnpqQuery|object TnpqPowerOrderBy|object TnpqParamItem|object TnpqSection|object TnpqSection|object TnpqSection|"
              "object TnpqSection|object TnpqSection|object TnpqLabel|object TnpqLabel|object TnpqMemo|"
              "object TnpqRichText|object TnpqShape|object TnpqImage|object TnpqBarcode|object TnBarcode|"
              "object TnpqGrafico|object TnrwDBChart|object TBarSeries|object TPieSeries|object TnpqParamItem");
    // Sections carry their slot, items their name; the plain label writes no font.
    const QString Text = Lines.join(u'\n');
    EXPECT_TRUE(Text.contains(QLatin1String("    SectionIndex = 51\n")));
    EXPECT_TRUE(Text.contains(QLatin1String("    Name = 'Simples'\n")));
    const qsizetype Simples = Text.indexOf(QLatin1String("Name = 'Simples'"));
    // Cuts the text from this label's name to the next object, so that the font lines of the other
    // items, which do exist, cannot disturb the check.
    const qsizetype Next = Text.indexOf(QLatin1String("object "), Simples);
    EXPECT_FALSE(Text.mid(Simples, Next - Simples).contains(QLatin1String("Font.")));
    EXPECT_TRUE(Text.contains(QLatin1String("Font.Color = clRed")));
    EXPECT_FALSE(Text.contains(QLatin1String("Preview = ")));
    EXPECT_FALSE(Text.contains(QLatin1String("PixelsPerInch")));
}

TEST_F(ReportFilesTest, ADefinitionReadAtAnotherResolutionIsWrittenAtTheScreens) {
    R->FileItems.SetText(QString::fromLatin1(
        ReportText("object TnrwReport", "  PixelsPerInch = 120\r\n  object TnpqLabel\r\n    Name = 'A'\r\n"
                                        "    Color = 255\r\n    Top = 0\r\n    Left = 0\r\n    Height = 10\r\n"
                                        "    Width = 10\r\n  end\r\n")));
    // The second argument is False for a full reading; True takes the layout only and keeps the
    // selection the report already has. The file name is only passed along here, as the text comes
    // from FileItems.
    ASSERT_TRUE(R->OpenFileItems(QStringLiteral("A.nrw"), false));
    EXPECT_EQ(R->DefinitionPixelsPerInch(), 120);
    // A TColor holds red in its lowest byte, so 255 is 0x0000FF, pure red.
    EXPECT_EQ(R->LabelByName(QStringLiteral("A"))->Color, clRed);  // a colour by number
    const QStringList Lines = SavedLines(*R);
    EXPECT_TRUE(Lines.contains(QStringLiteral("  PixelsPerInch = 96"))) << S(Lines.join(u'\n'));
}

// The kind of text comes from its first line.
TEST_F(ReportFilesTest, TheFirstLineTellsReportQueryAndLegacyTextsApart) {
    // Error is null when no dialog is expected, and Items is the number of items left after the
    // call, whether or not it succeeded.
    struct Case {
        const char* Text;
        bool Result;
        Integer Items;
        const char* Error;
    };
    const QByteArray Label = "  object TnpqLabel\r\n    Name = 'L'\r\n    Top = 0\r\n    Left = 0\r\n"
                             "    Height = 10\r\n    Width = 10\r\n  end\r\n";
    // These three strings need names of their own: Case stores bare pointers, and c_str() of a
    // temporary would dangle once the table was built.
    const std::string Plain = ReportText("object TnrwReport", Label).toStdString();
    const std::string Named = ReportText("object Relatorio1: TnrwReport", Label).toStdString();
    const std::string Query = ReportText("object TnpqPowerQuery", "  DllName = 'vendas.so'\r\n").toStdString();
    const Case Cases[] = {
        {Plain.c_str(), true, 1, nullptr},
        {Named.c_str(), true, 1, nullptr},
        {Query.c_str(), true, 0, nullptr},
        {"\r\nobject TnrwReport\r\nend\r\n", false, 0, "Erro: A primeira linha do relatório é em branco"},
        {"", false, 0, nullptr},
        // Any other text goes to the legacy readers, and the sectioned one reads the file itself.
        {"[RELATORIO]\r\nTITULO=Vendas\r\n", false, 0, "Erro: O arquivo x.nrw não existe"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        // Each round starts with a label and active bands, so the zeros below prove that the old
        // layout was cleared, also when the text is refused or empty. An item count of 1 can then
        // only be the label of the text itself.
        FillLayout();
        R->FileItems.SetText(QString::fromUtf8(C.Text));
        if (C.Error != nullptr) {
            ExpectError(QString::fromUtf8(C.Error));
        }
        EXPECT_EQ(R->OpenFileItems(QStringLiteral("x.nrw"), false), C.Result);
        EXPECT_EQ(R->ObjectCount(), C.Items);
        EXPECT_EQ(ActiveCount(), 0);
    }
}

TEST_F(ReportFilesTest, MarginsAreFixedAfterReading) {
    const QByteArray Filler = "  Atividade = 1\r\n";
    struct Case {
        const char* Name;
        QByteArray Body;
        double Left;
        double Top;
    };
    const Case Cases[] = {
        // "PixelsPerInch" near the top: margins it does not name are 0.
        {"resolution, no left margin", "  PixelsPerInch = 96\r\n  Page.MarginTop = 0.5\r\n", 0, 0.5},
        // Without it, only the stored "unset" margin becomes 0.
        {"unset top margin", "  Page.MarginTop = 1E-18\r\n", 0.3, 0},
        {"stored top margin", "  Page.MarginTop = 0.5\r\n", 0.3, 0.5},
        // Past the fiftieth line it is not seen.
        {"resolution too late", Filler.repeated(58) + "  PixelsPerInch = 96\r\n", 0.3, 0.3},
        // Only a line that sets the property counts, not a name or a caption holding its name.
        {"resolution in a name", "  object TnpqLabel\r\n    Name = 'lblPixelsPerInch'\r\n  end\r\n", 0.3, 0.3},
        {"margin in a caption",
         "  PixelsPerInch = 96\r\n  Page.MarginTop = 0.5\r\n  object TnpqLabel\r\n    Name = 'A'\r\n"
         "    Caption = 'Page.MarginLeft = 0.7'\r\n  end\r\n",
         0, 0.5},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new report for each case, so that 0.3 means the default margin and not a value left by
        // the case before.
        TnrwReport Report;
        Report.FileItems.SetText(QString::fromLatin1(ReportText("object TnrwReport", "  Atividade = 1\r\n" + C.Body)));
        ASSERT_TRUE(Report.OpenFileItems(QStringLiteral("x.nrw"), false));
        EXPECT_DOUBLE_EQ(Report.Page()->MarginLeft(), C.Left);
        EXPECT_DOUBLE_EQ(Report.Page()->MarginTop(), C.Top);
    }
}

// A definition read at another resolution is written with it, and so with every margin: the
// margins read back as they were, defaults included.
TEST_F(ReportFilesTest, ADefinitionAtAnotherResolutionReadsBackWithItsMargins) {
    // Starting from 120 makes the writer put PixelsPerInch = 96 in the text, and a reader that
    // sees this line takes margins not named as 0. A left margin of 0.3 left out for being the
    // default would come back as 0, so it has to be written.
    R->FileItems.SetText(QString::fromLatin1(ReportText("object TnrwReport", "  PixelsPerInch = 120\r\n")));
    ASSERT_TRUE(R->OpenFileItems(QStringLiteral("A.nrw"), false));
    TnpqPage* P = R->Page();
    P->SetMarginTop(0.5);
    P->SetMarginBottom(0);
    P->SetMarginLeft(0.3);
    P->SetMarginRight(0.3);
    const QStringList Lines = SavedLines(*R);
    ASSERT_TRUE(Lines.contains(QStringLiteral("  PixelsPerInch = 96"))) << S(Lines.join(u'\n'));

    TnrwReport Read;
    Read.FileItems.SetText(Lines.join(QStringLiteral("\r\n")));
    ASSERT_TRUE(Read.OpenFileItems(QStringLiteral("A.nrw"), false));
    EXPECT_DOUBLE_EQ(Read.Page()->MarginTop(), 0.5);
    EXPECT_DOUBLE_EQ(Read.Page()->MarginBottom(), 0);
    EXPECT_DOUBLE_EQ(Read.Page()->MarginLeft(), 0.3) << S(Lines.join(u'\n'));  // the second line
    EXPECT_DOUBLE_EQ(Read.Page()->MarginRight(), 0.3);

    // At the screen's resolution the defaults stay unwritten.
    TnrwReport Plain;
    // Without a PixelsPerInch line, a margin that is not named reads as 0.3, so leaving the
    // defaults out loses nothing.
    EXPECT_FALSE(SavedLines(Plain).join(u'\n').contains(QLatin1String("Margin")));
}

TEST_F(ReportFilesTest, FileNamesThatDoNotLoad) {
    // A blank name answers False with no dialog scripted, unlike the missing file below, which
    // reports its error.
    EXPECT_FALSE(R->LoadFromFile(QStringLiteral("  ")));

    ExpectError(QStringLiteral("Erro: O arquivo /x/Vendas.nrw não existe"));
    EXPECT_FALSE(R->LoadFromFile(QStringLiteral("/x/Vendas.nrw")));

    // Too large to read: its reason as information, before any line is taken.
    const QString Big = PathOf(QStringLiteral("Grande.nrw"));
    // The value alone is 9 * 1024 * 1024 = 9,437,184 bytes on a single line. The text is otherwise
    // well formed, so its size is the reason for the refusal.
    WriteFile(Big, "object TnrwReport\r\n  ChaveQuebraPagina = '" + QByteArray(9 * 1024 * 1024, 'a') + "'\r\nend\r\n");
    ExpectErrorHolding(QStringLiteral("Erro: A definição passa de"), nmtInformation);
    EXPECT_FALSE(R->LoadFromFile(Big));
    // The name is still empty because the file was refused before its lines were taken. Compare
    // the next case, where the lines are read, the definition fails and the name is set.
    EXPECT_TRUE(R->ReportName.isEmpty());

    // Read but not valid: the name and the page height are taken all the same.
    const QString Bad = PathOf(QStringLiteral("Vendas.nrw"));
    WriteFile(Bad, "object TnrwReport\r\n  Inexistente = 1\r\nend\r\n");
    FillLayout();
    ExpectErrorHolding(QStringLiteral("Inexistente"));
    EXPECT_FALSE(R->LoadFromFile(Bad));
    EXPECT_EQ(S(R->ReportName), "Vendas");
    EXPECT_DOUBLE_EQ(R->TamanhoOriginal(), R->Page()->PageHeight());
    EXPECT_EQ(R->ObjectCount(), 0);
    EXPECT_EQ(ActiveCount(), 0);

    // The failed load above has emptied the layout, so it is filled again. The single item still
    // there at the end shows that FileOpen and FileSave answer False without touching the layout,
    // even for a file that LoadFromFile accepts.
    FillLayout();
    EXPECT_FALSE(R->FileOpen(Fixture));
    EXPECT_FALSE(R->FileSave());
    EXPECT_EQ(R->ObjectCount(), 1);
}

TEST_F(ReportFilesTest, LayoutOnlyKeepsTheFirstSelectionAndCompilesTheLayout) {
    TnpqQuery* First = R->GetQueries(0);
    // The table serves as a marker on the selection. It is still counted after the layout-only
    // reading and gone after the full one, which brings in the fixture's selection, with no
    // tables.
    First->AddTable(QStringLiteral("VENDAS"), QStringLiteral("V"));
    R->FileItems.LoadFromFile(Fixture);
    ASSERT_TRUE(R->OpenFileItems(Fixture, true));
    EXPECT_EQ(R->GetQueries(0)->TableCount(), 1);
    EXPECT_EQ(R->ObjectCount(), 8);
    // Sections compiled: items know their band; captions compiled.
    EXPECT_EQ(R->LabelByName(QStringLiteral("Titulo"))->SectionIndex, 0);
    // Compiled tokens show that the layout-only call also prepared the captions; this test makes
    // no compile call of its own.
    EXPECT_GT(R->LabelByName(QStringLiteral("Titulo"))->TokenCount, 0);

    R->FileItems.LoadFromFile(Fixture);
    ASSERT_TRUE(R->OpenFileItems(Fixture, false));
    EXPECT_EQ(R->GetQueries(0)->TableCount(), 0);
}

TEST_F(ReportFilesTest, StreamsAndStringsAreReadFromTheirStart) {
    const QByteArray Text = FileBytes(Fixture);
    TBytesStream Stream(Text);
    // Leaves the position in the middle of the text. A reader that began from there would miss the
    // root line and could not recognise the definition.
    Stream.Seek(100, soBeginning);
    ASSERT_TRUE(R->OpenFromStream(Stream));
    EXPECT_EQ(R->ObjectCount(), 8);

    // Without the layout in PostType, sections and items stay.
    TnrwReport Other;
    // Takes the layout out of the set of parts to be read. The reading still succeeds, but the
    // label added next stays the only item, and GridY keeps 16 instead of the fixture's 12.
    Other.PostType = Other.PostType - TnpqPostTypes{npqpstReport};
    Other.AddLabel(QStringLiteral("Fica"), QString(), true, 0, 0, 10, 10);
    ASSERT_TRUE(Other.OpenFromString(QString::fromLatin1(Text)));
    EXPECT_EQ(Other.ObjectCount(), 1);
    EXPECT_EQ(Other.GridY, 16);

    // An empty string gives an error dialog here, whereas an empty FileItems passed to
    // OpenFileItems answers False with no dialog scripted.
    ExpectErrorHolding(QString());
    EXPECT_FALSE(R->OpenFromString(QString()));
}

TEST_F(ReportFilesTest, APrintModeParameterReadInTheReportReplacesItsOwn) {
    R->FileItems.LoadFromFile(Fixture);
    ASSERT_TRUE(R->OpenFileItems(Fixture, false));
    EXPECT_EQ(S(R->ReportForParam()->Value()), "2");

    TnrwReport Direct;
    const QByteArray Text = ReportText("object TnrwReport", "  object TnpqParamItem\r\n    Value = '2'\r\n  end\r\n");
    TBytesStream Stream(Text);
    // Reads straight into the component, without the steps of OpenFileItems, so the replacement
    // must happen while the child is being read. The parameter ends with no Owner, so no owning
    // component will free it along with its children.
    rtl::ReadComponentText(Stream, &Direct);
    EXPECT_EQ(S(Direct.ReportForParam()->Value()), "2");
    EXPECT_EQ(Direct.ReportForParam()->Owner(), nullptr);
}

// A print-mode parameter that fails to read is freed by the reader after it replaced the
// report's own: the report gets a new one instead of keeping a freed one.
TEST_F(ReportFilesTest, APrintModeParameterThatFailsToReadLeavesANewOne) {
    const QString Path = QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/ParametroIlegivel.nrw");
    // Both ways in are tried, the stream and the file, since each has to leave the report with a
    // usable parameter after the failure.
    for (const bool FromStream : {false, true}) {
        SCOPED_TRACE(FromStream);
        auto Report = std::make_unique<TnrwReport>();
        ExpectErrorHolding(QStringLiteral("ForcXrValor"));
        if (FromStream) {
            TBytesStream Stream(FileBytes(Path));
            EXPECT_FALSE(Report->OpenFromStream(Stream));
        } else {
            EXPECT_FALSE(Report->LoadFromFile(Path));
        }
        ASSERT_NE(Report->ReportForParam(), nullptr);
        EXPECT_EQ(S(Report->ReportForParam()->Value()), "");
        // The print-mode parameter is part of what is written, so saving uses the new object, and
        // the reset after it runs the report's destructor inside this round. A pointer to the
        // freed parameter would be touched at one of these two points.
        EXPECT_TRUE(Report->SaveFileItems());
        Report.reset();
    }
}

// Texts that must not load: the reader's message, False, the layout cleared.
TEST_F(ReportFilesTest, BadTextsAreRefusedWithTheReadersMessage) {
    // No label is closed, so each one opens inside the one before it: 200 levels below the root.
    const QByteArray Deep = [] {
        QByteArray B = "object TnrwReport\r\n";
        for (int I = 0; I < 200; ++I) {
            B += "object TnpqLabel\r\n";
        }
        return B;
    }();
    // Message is a part of the expected text. Where it is empty, any wording is accepted and the
    // case only asks for an error dialog, a False answer and a cleared layout.
    struct Case {
        const char* Name;
        QByteArray Text;
        const char* Message;
    };
    const Case Cases[] = {
        {"unknown class", ReportText("object TnrwReport", "  object TNada\r\n  end\r\n"), "TNada"},
        {"registered form", ReportText("object TnrwReport", "  object TForm\r\n  end\r\n"),
         "A classe TForm não é permitida"},
        {"registered component", ReportText("object TnrwReport", "  object TTimer\r\n  end\r\n"),
         "A classe TTimer não é permitida"},
        {"unknown property", ReportText("object TnrwReport", "  Cor = 1\r\n"), "Cor"},
        {"no last end", "object TnrwReport\r\n  Atividade = 1\r\n", ""},
        {"bad hexadecimal", ReportText("object TnrwReport", "  object TnpqImage\r\n    Image.Data = {\r\n      0G}\r\n  end\r\n"), ""},
        {"too deep", Deep, ""},
        {"line too long",
         ReportText("object TnrwReport", "  TipoRelatorio = '" + QByteArray(9 * 1024 * 1024, 'a') + "'\r\n"),
         "Erro: A definição passa de"},
        {"text after the end", ReportText("object TnrwReport", "") + "object TnrwReport\r\nend\r\n",
         "Texto após o fim"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillLayout();
        R->FileItems.SetText(QString::fromLatin1(C.Text));
        // The default kind, nmtError, applies to all cases. The text over the size limit is thus
        // expected as an error here, while the same message from LoadFromFile is expected as
        // information.
        ExpectErrorHolding(QString::fromUtf8(C.Message));
        EXPECT_FALSE(R->OpenFileItems(QStringLiteral("x.nrw"), false));
        EXPECT_EQ(R->ObjectCount(), 0);
        EXPECT_EQ(ActiveCount(), 0);
    }
}

// Definitions made with the original chart kit: its own properties and series inside a chart
// are left out, the rest of the chart is read.
TEST_F(ReportFilesTest, AChartSkipsTheChartKitsOwnPropertiesAndSeries) {
    // What is skipped comes in several shapes: dotted properties, a collection in angle brackets
    // with its own "end", and a whole series with an unknown object inside. Ordinary properties
    // follow each of the first two, so a skip that stopped too early or too late would lose them
    // or break the nesting.
    const QByteArray Body =
        "  object TnpqGrafico\r\n"
        "    Name = 'Grafico'\r\n"
        "    Top = 0\r\n    Left = 0\r\n    Height = 100\r\n    Width = 200\r\n"
        "    object TnrwDBChart\r\n"
        "      Legend.Alignment = laBottom\r\n"
        "      Title = 'Mensal'\r\n"
        "      BottomAxis.Grid.Visible = False\r\n"
        "      Gradient.Colors = <\r\n"
        "        item\r\n"
        "          Color = clRed\r\n"
        "        end>\r\n"
        "      View3D = False\r\n"
        "      object Series1: TBarSeries\r\n"
        "        Marks.Arrow.Visible = True\r\n"
        "        ValueFormat = \r\n"
        "          '#,##0.00 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +\r\n"
        "          'bbbb'\r\n"
        "        Title = 'Vendas'\r\n"
        "      end\r\n"
        "      object Series2: TFastLineSeries\r\n"
        "        Title = 'Linha'\r\n"
        "        object TQualquer\r\n"
        "        end\r\n"
        "      end\r\n"
        "    end\r\n"
        "  end\r\n";
    R->FileItems.SetText(QString::fromLatin1(ReportText("object TnrwReport", Body)));
    ASSERT_TRUE(R->OpenFileItems(QStringLiteral("x.nrw"), false));
    TnrwDBChart* Chart = R->GraficoByName(QStringLiteral("Grafico"))->Chart();
    EXPECT_EQ(S(Chart->Title), "Mensal");
    // View3D stands right after the Gradient.Colors collection, so reading it as False shows that
    // the skip ended exactly at the closing bracket.
    EXPECT_FALSE(Chart->View3D);
    // Only the TBarSeries remains. The TFastLineSeries is dropped together with the object nested
    // in it, and its "end" lines do not close the chart early. The title checked next follows a
    // string value continued over two lines.
    ASSERT_EQ(Chart->SeriesCount(), 1);
    EXPECT_EQ(S(Chart->Series(0)->Title), "Vendas");

    // Outside the chart the same kind of property fails the definition.
    R->FileItems.SetText(QString::fromLatin1(ReportText(
        "object TnrwReport", "  object TnpqGrafico\r\n    Legend.Alignment = laBottom\r\n  end\r\n")));
    // The property now sits on the item around the chart and not in the chart itself, so the
    // leniency does not reach it and the whole definition is refused.
    ExpectErrorHolding(QStringLiteral("Legend"));
    EXPECT_FALSE(R->OpenFileItems(QStringLiteral("x.nrw"), false));
}

TEST(ReportKeywordsTest, TheLegacyKeywordListsComeFromTheirResourcesOnce) {
    const TStringList& Objects = nrwClass::ObjectKeywords();
    // The exact count is asserted first because the checks below go by index: a keyword added or
    // removed would shift those after it.
    ASSERT_EQ(Objects.Count(), 23);
    EXPECT_EQ(S(Objects.Strings(14)), "REPORT");
    EXPECT_EQ(S(Objects.Strings(17)), "Wobrix REPORT WIZARD");
    const TStringList& Properties = nrwClass::PropertyKeywords();
    ASSERT_EQ(Properties.Count(), 102);
    EXPECT_EQ(S(Properties.Strings(0)), "Across");
    EXPECT_EQ(S(Properties.Strings(101)), "DataModel");
    // The same address on a second call shows that the list is kept and not built again, so
    // references such as Objects stay usable between calls.
    EXPECT_EQ(&nrwClass::ObjectKeywords(), &Objects);
}

}  // namespace
