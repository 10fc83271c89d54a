// The label sheet catalogue and its chooser, and the page setup dialog reached through the
// definition's ShowSetup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "TarnexPaths.h"
#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqSetup.h"
#include "queryeditor/nrwLabel.h"
#include "report/nrwClass.h"
#include "tests/query/QueryFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"
#include "ui/npqCtrls.h"

namespace {

using nrwLabel::TLabelFormat;
using testutil::FormOf;
using testutil::THelpRecorder;

// Builds one sheet in memory. The defaults describe a 3 by 10 sheet with lengths that a float
// holds exactly (0.1875, 2.625), so tests can compare them with EXPECT_EQ. The gutters are not
// parameters: 0.125 between columns and 0 between rows in whatever sheet is made here.
TLabelFormat Sheet(Byte Category, const QString& Name, float Top = 0.5f, float Left = 0.1875f,
                   float Height = 1.0f, float Width = 2.625f, Byte Across = 3, Byte Down = 10) {
    TLabelFormat F;
    F.Category = Category;
    F.Name = Name;
    F.MarginTop = Top;
    F.MarginLeft = Left;
    F.LabelHeight = Height;
    F.LabelWidth = Width;
    F.GutterAcross = 0.125f;
    F.GutterDown = 0;
    F.NumberAcross = Across;
    F.NumberDown = Down;
    return F;
}

// Joins the encoded records with no header or separator, so a catalogue of n sheets is n times 63
// bytes and the file order is the argument order.
QByteArray Records(std::initializer_list<TLabelFormat> Formats) {
    QByteArray Data;
    for (const TLabelFormat& F : Formats) {
        Data += nrwLabel::EncodeFormat(F);
    }
    return Data;
}

// The catalogue beside the program while it lives.
class TCatalogue {
public:
    // The local QFile closes when the constructor returns, so the data is on disk before the test
    // body opens the same path. A failed open is only recorded by EXPECT_TRUE; the test goes on.
    explicit TCatalogue(const QByteArray& Data) {
        QFile File(Path());
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Data);
    }
    // Removes whatever lies at the path by then, including a file the test has rewritten in the
    // meantime, so the next test starts without a catalogue.
    ~TCatalogue() { QFile::remove(Path()); }
    // Not copyable, since the first copy to be destroyed would delete the file under the other
    // one.
    TCatalogue(const TCatalogue&) = delete;
    TCatalogue& operator=(const TCatalogue&) = delete;
    // Static, so that the fixture can clear the path and tests can rewrite the file without
    // holding an instance.
    static QString Path() { return rtl::ProgramFolder() + QStringLiteral("/nrwLabel.slf"); }
};

// The four sheets of the chooser's tests: categories 0, 2, 0, 1.
QByteArray FourSheets() {
    // Two sheets share category 0 and are not neighbours, which lets a test see that filtering
    // keeps file order. The left margins 0.1875 and 0.15625 need more than three decimals, so they
    // also show the rounding of the displayed lengths.
    return Records({Sheet(0, QStringLiteral("5160 Endereço"), 0.5f, 0.1875f, 1.0f, 2.625f, 3, 10),
                    Sheet(2, QStringLiteral("L7160"), 0.6f, 0.28f, 1.5f, 2.5f, 3, 7),
                    Sheet(0, QStringLiteral("5163 Remessa"), 0.5f, 0.15625f, 2.0f, 4.0f, 2, 5),
                    Sheet(1, QStringLiteral("Mini 1"), 0.25f, 0.25f, 0.5f, 1.75f, 2, 8)});
}

// A list's lines, each ended by "\n".
std::string Lines(TStrings* List) {
    // The list's text may use CRLF; it is reduced to "\n" so that expected values can be written
    // as plain literals. An empty line still counts: eight empty cells give eight "\n".
    return S(List->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Takes the wording of a failed conversion from StrToFloat itself, so the expected messages follow
// the runtime library instead of repeating its text. Text that does convert gives an empty string.
QString ConversionMessage(const QString& Text) {
    try {
        rtl::StrToFloat(Text);
    } catch (const Exception& E) {
        return E.Message();
    }
    return QString();
}

// Fixture for the tests that show windows. They queue the expected windows in Script before the
// call that opens them, because a modal call returns only after its scripted actions have closed
// the window.
class LabelSetup : public testutil::TScriptedFixture {
protected:
    // Installs the dialogs behind the editor hooks, without which ShowSetup raises, and deletes a
    // catalogue left by a run that ended before TCatalogue could clean up. A leftover file would
    // change which rows the chooser lists.
    void SetUp() override {
        npqQueryEditor::InstallQueryEditorDialogs();
        QFile::remove(TCatalogue::Path());
    }
};

// ---- Catalogue ----------------------------------------------------------------------------------

TEST(LabelCatalogue, ReadsItsCategoryInFileOrderAndSkipsWhatIsNotARecord) {
    // Good records come first and the damaged ones are appended, so the expected lists show both
    // that the damaged ones are handled and that they do not disturb the others.
    QByteArray Data = FourSheets();
    // A length byte of 4 before 35 filled bytes, and one above 35.
    QByteArray Short = nrwLabel::EncodeFormat(Sheet(3, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678")));
    // Byte 0 of a record is the category and byte 1 the length of the name. The name has exactly
    // 35 characters, filling its field, so a length of 4 must cut it to "ABCD" although the other
    // bytes are still there.
    Short[1] = 4;
    QByteArray Long = Short;
    // A length of 200 would run past the 35-byte name into the numbers behind it. The parser must
    // limit it to 35, which gives back the whole name.
    Long[1] = char(200);
    // A category above 4 and a length that is not a number.
    TLabelFormat Nan = Sheet(3, QStringLiteral("nan"));
    // One field that is not finite is enough to drop the whole record: neither "nan" nor "inf"
    // appears in the expected names of category 3, while "sete" is still found under category 7.
    Nan.LabelWidth = std::numeric_limits<float>::quiet_NaN();
    TLabelFormat Inf = Sheet(3, QStringLiteral("inf"));
    Inf.GutterDown = std::numeric_limits<float>::infinity();
    Data += Short + Long + Records({Sheet(7, QStringLiteral("sete")), Nan, Inf});
    Data += QByteArray(62, 'x');  // short of a record

    struct TCase {
        Integer Category;
        const char* Names;
    } Cases[] = {{0, "5160 Endereço|5163 Remessa"},
                 {1, "Mini 1"},
                 {2, "L7160"},
                 {3, "ABCD|ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"},
                 {4, ""},
                 {7, "sete"}};
    // Joining the names with "|" checks count, order and text in one comparison. Category 4 has no
    // record, so its joined string is empty.
    for (const TCase& C : Cases) {
        QStringList Names;
        for (const TLabelFormat& F : nrwLabel::ParseCatalogue(Data, C.Category)) {
            Names.append(F.Name);
        }
        EXPECT_EQ(S(Names.join(u'|')), C.Names) << C.Category;
    }
    // The record's fields at their offsets, little-endian.
    const QByteArray One = nrwLabel::EncodeFormat(Sheet(2, QStringLiteral("Ç"), 1.125f));
    // The size adds up as 1 byte of category, 1 of name length, 35 of name, six 4-byte floats and
    // 2 count bytes: 1 + 1 + 35 + 24 + 2 = 63. It is an ASSERT because the checks below read at
    // fixed offsets into the record.
    ASSERT_EQ(One.size(), 63);
    // Length 1, then "Ç" as the single byte C7. In UTF-8 it would take two bytes and the length
    // would no longer match the number of characters.
    EXPECT_EQ(QByteArray(One.constData() + 1, 2).toHex(), "01c7");
    // The first float, the top margin, starts at 37, right after the name field (2 + 35). 1.125f
    // is 0x3F900000, stored with the lowest byte first.
    EXPECT_EQ(QByteArray(One.constData() + 37, 4).toHex(), "0000903f");  // 1.125f
    // The last two bytes are the counts across and down, here the defaults 3 and 10 of Sheet.
    EXPECT_EQ(QByteArray(One.constData() + 61, 2).toHex(), "030a");
}

// Runs over the real data file instead of a made-up one, so a bad edit of that file fails here. A
// size that is not a multiple of the record size means that a record is cut or shifted.
TEST(LabelCatalogue, TheShippedCatalogueHasSheetsOfEveryCategory) {
    const QString File = QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/../../apps/data/nrwLabel.slf");
    QFile Data(File);
    ASSERT_TRUE(Data.open(QIODevice::ReadOnly));
    EXPECT_EQ(Data.size() % nrwLabel::RecordSize, 0);
    for (Integer Category = 0; Category < 5; ++Category) {
        const auto Formats = nrwLabel::ReadCatalogue(File, Category);
        // The chooser offers five categories, and one without sheets would leave the user with an
        // empty list.
        EXPECT_FALSE(Formats.empty()) << Category;
        for (const TLabelFormat& F : Formats) {
            EXPECT_FALSE(F.Name.isEmpty());
            EXPECT_GT(F.LabelHeight, 0);
            // The product is zero as soon as either count is zero, so one check covers both.
            EXPECT_GT(F.NumberAcross * F.NumberDown, 0) << S(F.Name);
        }
    }
}

TEST(LabelCatalogue, RefusesLargeAndUnreadableFiles) {
    QTemporaryDir Dir;
    const QString Big = Dir.filePath(QStringLiteral("big.slf"));
    QFile File(Big);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // One byte above the limit is the smallest size that must be refused. The refusal is an
    // EnpqError that names the file.
    File.write(QByteArray(nrwLabel::MaxCatalogueSize + 1, '\0'));
    File.close();
    try {
        nrwLabel::ReadCatalogue(Big, 0);
        // Reached only if nothing was raised. The try block is used instead of EXPECT_THROW
        // because the message text is checked as well.
        ADD_FAILURE();
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), S(QStringLiteral("Erro: Arquivo de etiquetas inválido: ") + Big));
    }
    // A file that cannot be opened raises EInOutError, a different type from the EnpqError of an
    // oversized one, so callers can tell the two apart. The next line does the same with a folder,
    // which exists but cannot be read as a file.
    EXPECT_THROW(nrwLabel::ReadCatalogue(Dir.filePath(QStringLiteral("none.slf")), 0), EInOutError);
    EXPECT_THROW(nrwLabel::ReadCatalogue(Dir.path(), 0), EInOutError);
}

// ---- Chooser ------------------------------------------------------------------------------------

TEST_F(LabelSetup, ChooserListsTheCategoryAndOpensReportHelp) {
    // Must exist before the form is shown, since it collects the help requests that are compared
    // at the end.
    THelpRecorder Help;
    // Has to be written before the form is created: creation already fills the grid, and without a
    // catalogue it would show an error message that the script does not expect.
    TCatalogue Catalogue(FourSheets());
    auto Model = MakeClientModel();
    std::unique_ptr<TfrmnrwLabel> Form(rtl::CreateForm<TfrmnrwLabel>(nullptr));
    Form->DataModel = Model.get();
    EXPECT_EQ(S(Form->Caption() + u'|' + Form->labCategory->Caption() + u'|' + Form->cmdOK->Caption() + u'|' +
                Form->cmdCancel->Caption() + u'|' + Form->cmdHelp->Caption()),
              "Escolha Formato de Etiqueta|&Categoria|&OK|&Cancelar|&Ajuda");
    EXPECT_EQ(Lines(Form->cmbCategory->Items()),
              "Padrão de Avery\nAvery Mini\nAvery A4\nAvery A4 Mini\nAvery Continuous\n");
    EXPECT_EQ(Form->cmbCategory->ItemIndex(), 0);
    TStringGrid* Grid = Form->grdLabels;
    // Name, category and the eight measures of a sheet. Only the name column is visible; the
    // others have negative widths and merely carry the values that the setup dialog copies later.
    EXPECT_EQ(Grid->ColCount(), 10);
    EXPECT_EQ(Grid->DefaultRowHeight(), 17);
    EXPECT_TRUE(Grid->Options().Contains(goRowSelect));
    EXPECT_EQ(Grid->FixedCols() + Grid->FixedRows(), 0);
    EXPECT_GT(Grid->ColWidths(0), 0);
    for (Integer C = 1; C < 10; ++C) {
        EXPECT_LT(Grid->ColWidths(C), 0) << C;
    }
    // Category 0: the first and third records; lengths "0.###" with the locale's separator.
    ASSERT_EQ(Grid->RowCount(), 2);
    // The row reads name, category, top, left, height, width, gutter across, gutter down, across,
    // down. The left margin 0.1875 appears as "0,188", while 2.625 fits into three decimals
    // unchanged.
    QStringList Row0;
    for (Integer C = 0; C < 10; ++C) {
        Row0.append(Grid->Cells(C, 0));
    }
    EXPECT_EQ(S(Row0.join(u'|')), "5160 Endereço|0|0,5|0,188|1|2,625|0,125|0|3|10");
    // The third record of the file lands in row 1 because the category 2 sheet between them is
    // skipped. 0.15625 is shown as "0,156" and the height 2.0 without decimals.
    EXPECT_EQ(S(Grid->Cells(0, 1) + u'|' + Grid->Cells(3, 1) + u'|' + Grid->Cells(4, 1)), "5163 Remessa|0,156|2");
    EXPECT_EQ(S(nrwLabel::FormatLength(0.5) + u'|' + nrwLabel::FormatLength(1.125) + u'|' +
                nrwLabel::FormatLength(2)),
              "0,5|1,125|2");

    // The actions are only queued here; they run inside ShowModal below.
    Script.ExpectModal(QStringLiteral("frmnrwLabel")).Do([](TModalWindow& W) {
        auto& Chooser = FormOf<TfrmnrwLabel>(W);
        Chooser.cmbCategory->SetItemIndex(2);
        // The handler is called directly after setting the index, so that the grid is filled again
        // for the new category.
        Chooser.cmbCategoryChange(Chooser.cmbCategory);
        EXPECT_EQ(Chooser.grdLabels->RowCount(), 1);
        EXPECT_EQ(S(Chooser.grdLabels->Cells(0, 0) + u'|' + Chooser.grdLabels->Cells(1, 0)), "L7160|2");
        Chooser.cmbCategory->SetItemIndex(3);
        Chooser.cmbCategoryChange(Chooser.cmbCategory);
        // None of the four sheets has category 3. The cell must be blank and not keep "L7160" from
        // the category shown before.
        EXPECT_EQ(S(Chooser.grdLabels->Cells(0, 0)), "");
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdHelp"));
        Live.PressKey(VK_F1);
        // Scrolling brings the focused column back to 0.
        TStringGrid* Grid = Chooser.grdLabels;
        // 200 rows are far more than fit into the grid, which gives the scroll bar a range to move
        // in. Column 5 is then focused so that the return to column 0 can be seen.
        Grid->SetRowCount(200);
        Grid->SetCol(5);
        QScrollBar* Bar = Grid->TableView()->verticalScrollBar();
        EXPECT_GT(Bar->maximum(), 0);
        Bar->setValue(Bar->maximum());
        EXPECT_EQ(Grid->Col(), 0);
        Live.Click(QStringLiteral("cmdOK"));
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    // One entry for the button and one for F1, both leading to the same topic.
    EXPECT_EQ(S(Help.Opened.join(u'|')), "nrwUSER.HLP?contexto=43|nrwUSER.HLP?contexto=43");

}

TEST_F(LabelSetup, ChooserWithoutACatalogueOrWithABadOneKeepsItsList) {
    // No catalogue and no help folder: the bare name, trailing blank kept.
    testutil::ExpectMessage(Script, QStringLiteral("Erro: Não foi possível encontrar o formato da etiqueta nrwLabel.slf "),
                            QStringLiteral("button0"));
    // Creating the form already looks for the catalogue, so the message has to be queued above
    // this line. The grid is left with one blank row, not with none.
    std::unique_ptr<TfrmnrwLabel> Form(rtl::CreateForm<TfrmnrwLabel>(nullptr));
    EXPECT_EQ(Form->grdLabels->RowCount(), 1);
    EXPECT_EQ(S(Form->grdLabels->Cells(0, 0)), "");

    // The help folder of "X.INI" is the second place; its path is the one the message names.
    QTemporaryDir HelpDir;
    // The inner blocks below close each file before FillLabels reads it; without them the text
    // could still sit in the write buffer.
    const QString Ini = rtl::ProgramFolder() + QStringLiteral("/X.INI");
    {
        QFile File(Ini);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("[Settings]\nHELP=" + HelpDir.path().toUtf8() + "\n");
    }
    testutil::ExpectMessage(Script,
                            QStringLiteral("Erro: Não foi possível encontrar o formato da etiqueta %1/nrwLabel.slf ")
                                .arg(HelpDir.path()),
                            QStringLiteral("button0"));
    // The folder is configured now but still has no catalogue, so the search fails again and the
    // message carries the full path of that second place instead of the bare name.
    Form->FillLabels();
    {
        QFile File(HelpDir.filePath(QStringLiteral("nrwLabel.slf")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Records({Sheet(0, QStringLiteral("Da ajuda"))}));
    }
    Form->FillLabels();
    // Deleted as soon as the last lookup through it is done, since it lies beside the program and
    // would redirect the catalogue search of later tests.
    QFile::remove(Ini);
    EXPECT_EQ(S(Form->grdLabels->Cells(0, 0)), "Da ajuda");

    // Beside the program it comes first.
    TCatalogue Catalogue(FourSheets());
    Form->FillLabels();
    EXPECT_EQ(Form->grdLabels->RowCount(), 2);
    // Too large now: the message, and the two rows stay.
    {
        // Overwrites the catalogue at its own path, so the destructor of Catalogue still removes
        // it.
        QFile File(TCatalogue::Path());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(QByteArray(nrwLabel::MaxCatalogueSize + 63, '\0'));
    }
    testutil::ExpectMessage(Script, QStringLiteral("Erro: Arquivo de etiquetas inválido: ") + TCatalogue::Path(),
                            QStringLiteral("button0"));
    Form->FillLabels();
    // Row 1 still holds the second sheet of the previous fill: a catalogue that cannot be read
    // must not cost the user the list already shown.
    EXPECT_EQ(S(Form->grdLabels->Cells(0, 1)), "5163 Remessa");
}

// ---- Setup dialog -------------------------------------------------------------------------------

// A report definition with one selection, in label mode when Labels is set.
struct TReportDefinition {
    // Declared before Report, so it is destroyed after it. Report is given only the raw pointer
    // and must not outlive the model.
    std::unique_ptr<TnpqModel> Model = MakeClientModel();
    TnrwReport Report;
    // With Labels the measures equal the defaults of Sheet: top 0.5, left 0.1875, height 1, width
    // 2.625, 3 across and 10 down. The two margins belong to the page and not to the labels, so
    // they are set there. Without Labels the report stays a simple one.
    explicit TReportDefinition(bool Labels) {
        Report.SetDataModel(Model.get());
        Report.AddQuery(QStringLiteral("Step_1"));
        if (Labels) {
            TnpqLabels* L = Report.Labels();
            L->Active = true;
            L->LabelHeight = 1;
            L->LabelWidth = 2.625;
            L->GutterAcross = 0.125;
            L->NumberAcross = 3;
            L->NumberDown = 10;
            Report.Page()->SetMarginTop(0.5);
            Report.Page()->SetMarginLeft(0.1875);
        }
    }
};

// Stands for a choice made by the user: sets the index and then runs the attached change handler,
// which does the dependent work such as filling in the paper size.
void UserPicks(TComboBox* Combo, Integer Index) {
    Combo->SetItemIndex(Index);
    Combo->OnChange(Combo);
}

// Writes the value column from row 0 down, in the order top, left, height, width, gutter across,
// gutter down, across, down. Column 0 holds the captions and is left alone; a list shorter than
// eight leaves the remaining rows as they were.
void SetRows(TfrmnpqSetup& Form, const QStringList& Values) {
    for (Integer R = 0; R < Values.size(); ++R) {
        Form.grdLabels->SetCells(1, R, Values[R]);
    }
}

TEST_F(LabelSetup, SetupShowsItsPagesControlsAndLists) {
    // Created directly and given no definition, so this is the dialog's initial state with its
    // four pages. ShowSetup is what removes pages to suit the definition.
    std::unique_ptr<TfrmnpqSetup> Form(rtl::CreateForm<TfrmnpqSetup>(nullptr));
    EXPECT_EQ(S(Form->Caption()), "Configurar");
    QStringList Pages;
    for (Integer P = 0; P < Form->tabMain->PageCount(); ++P) {
        Pages.append(Form->tabMain->Pages(P)->Caption());
    }
    EXPECT_EQ(S(Pages.join(u'|')), "&Página|&Títulos|&Etiquetas|&Opções");
    EXPECT_EQ(S(Form->cmdOk->Caption() + u'|' + Form->cmdCancel->Caption() + u'|' + Form->cmdHelp->Caption() +
                u'|' + Form->ButtonTamanhoPadrao->Caption() + u'|' + Form->grpPaper->Caption() + u'|' +
                Form->grpMargins->Caption() + u'|' + Form->cmdRecordFont->Caption() + u'|' +
                Form->chkStandard->Caption() + u'|' + Form->chkLabel->Caption() + u'|' +
                Form->cmdLabels->Caption() + u'|' + Form->grpQuery->Caption() + u'|' + Form->grpLayout->Caption()),
              "&OK|&Cancelar|&Ajuda|Tamanho padrão|Tamanho de Página|Definição de &Margens|Configurar fonte para "
              "Relatório de &Registros|Este é um relatório simples|Este é um relatório de etiqueta|Escolha "
              "&Formato da Etiqueta|&Seleção|Leiaute");
    EXPECT_TRUE(Form->chkStandard->Checked());
    // No handler for the default size is attached, and without one the button has nothing to run.
    EXPECT_FALSE(Form->ButtonTamanhoPadrao->Enabled());
    // These captions also open the validation messages, as in "Altura Etiqueta erro: ...", so a
    // changed caption changes those texts too.
    EXPECT_EQ(Lines(Form->grdLabels->Cols(0)),
              "Margem Superior\nMargem esquerda\nAltura Etiqueta\nLargura Etiqueta\nEntre colunas\nEntre "
              "linhas\nNúmero Colunas\nNúmero Linhas\n");
    // The order matters: the tests use TnpqPageSize values directly as indexes into this list, for
    // example npqPageA4 for the A4 line.
    EXPECT_EQ(Lines(Form->cmbPageSize->Items()),
              "Personalizado\nCarta 8.5\" x 11\"\n8.5 \" x 14 \" legal\nTablóide 11 \" x 17 \"\nA3 11.693 \" x "
              "16.535 \"\nA4 8.268 \" x 11.693 \"\nA5 5.827 \" x 8.268 \"\nMini 4.25 \" x 5 \"\n");
    EXPECT_EQ(Lines(Form->cmbPageOrientation->Items()), "Retrato\nPaisagem\n");
    // The line index is the select type itself, as the query test relies on when it sets the index
    // to npqsSelectDistinct.
    EXPECT_EQ(Lines(Form->cbxSelectType->Items()),
              "Seleção\nSeleção Distinta\nSub-Seleção\nSub-Seleção Distinta\n");
    EXPECT_DOUBLE_EQ(Form->txtMarginTop->Increment(), 0.1);
    EXPECT_DOUBLE_EQ(Form->txtPageHeight->Increment(), 1.0);

    // Its own help topic, from the button and from F1.
    THelpRecorder Help;
    QTemporaryDir HelpDir;
    // The help location is shared by the process; it is kept here and put back after the dialog
    // closes so that later tests find it unchanged.
    const QString PreviousHelp = nUtilHelp::ArquivoAjuda();
    nUtilHelp::DefinirArquivoAjuda(HelpDir.path());
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdHelp"));
        Live.PressKey(VK_F1);
        Live.Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    nUtilHelp::DefinirArquivoAjuda(PreviousHelp);
    // An ASSERT, because the next lines index both entries.
    ASSERT_EQ(Help.Opened.size(), 2);
    EXPECT_TRUE(Help.Opened[0].startsWith(QStringLiteral("frmnpqSetup.htm"))) << S(Help.Opened[0]);
    EXPECT_EQ(S(Help.Opened[0]), S(Help.Opened[1]));
}

TEST_F(LabelSetup, ShowSetupRaisesWithoutTheEditorAndFollowsTheProtocol) {
    TClientDefinition C;
    // The hook table is shared too. The hook is emptied only for one call and then restored;
    // EXPECT_THROW does not leave the test when it fails, so the restoring line is still reached.
    const auto Hook = npqEditor::Hooks().Setup;
    npqEditor::Hooks().Setup = nullptr;
    EXPECT_THROW(C.Def.ShowSetup(false, {}), EnpqError);
    npqEditor::Hooks().Setup = Hook;

    // A query definition: no labels page, the layout group hidden, the query group wider; OK saves.
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        EXPECT_EQ(Form.tabMain->PageCount(), 3);
        // For a query definition the labels page and its controls are gone, not just hidden, and
        // their pointers are null. Code of the form that touches them has to check for that first.
        EXPECT_EQ(Form.tabLabels, nullptr);
        EXPECT_EQ(Form.grdLabels, nullptr);
        EXPECT_FALSE(Form.grpLayout->Visible());
        EXPECT_GT(Form.grpQuery->Width(), 190);
        EXPECT_EQ(Form.cbxSelectType->ItemIndex(), 0);
        Form.cbxSelectType->SetItemIndex(npqsSelectDistinct);
        Form.txtTitleCaption->SetText(QStringLiteral("Clientes"));
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    EXPECT_TRUE(C.Def.ShowSetup(false, {}));
    EXPECT_EQ(C.Q->SelectType(), npqsSelectDistinct);
    EXPECT_EQ(S(C.Def.Page()->TitleCaption()), "Clientes");

    // Cancel changes nothing.
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        Form.txtTitleCaption->SetText(QStringLiteral("Outro"));
        // Runs the paper handler as well, so the cancel is tested after the dialog has already
        // filled in other sizes. The definition must still say Letter afterwards.
        UserPicks(Form.cmbPageSize, npqPageA4);
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_FALSE(C.Def.ShowSetup(false, {}));
    EXPECT_EQ(S(C.Def.Page()->TitleCaption()), "Clientes");
    EXPECT_EQ(C.Def.Page()->PageSize(), npqPageLetter);

    // Only the page: page 0 without its margins; the captions and select type stay.
    TReportDefinition R(true);
    R.Report.Page()->SetTitleCaption(QStringLiteral("Etiquetas"));
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        EXPECT_EQ(Form.tabMain->PageCount(), 1);
        EXPECT_FALSE(Form.grpMargins->Visible());
        UserPicks(Form.cmbPageSize, npqPageA4);
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    // The first argument asks for the page settings only. OK then writes the paper, while title,
    // label measures and margins must keep the values they had, even though their controls are not
    // on view.
    EXPECT_TRUE(R.Report.ShowSetup(true, {}));
    EXPECT_EQ(R.Report.Page()->PageSize(), npqPageA4);
    EXPECT_EQ(R.Report.Page()->PageWidth(), 8.268);
    EXPECT_EQ(R.Report.Page()->PageHeight(), 11.693);
    EXPECT_EQ(S(R.Report.Page()->TitleCaption()), "Etiquetas");
    EXPECT_TRUE(R.Report.Labels()->Active);
    EXPECT_EQ(R.Report.Labels()->NumberDown, 10);
    EXPECT_EQ(R.Report.Page()->MarginTop(), 0.5);
}

TEST_F(LabelSetup, DefaultSizeButtonRunsItsHandlerAndReloads) {
    TClientDefinition C;
    TObject* Sender = nullptr;
    // Writes to the definition and not to the dialog, so the new margin becomes visible only if
    // the dialog loads its values again after the call.
    TNotifyEvent Handler = [&](TObject* S) {
        Sender = S;
        C.Def.Page()->SetMarginTop(1.25);
    };
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([&](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        EXPECT_TRUE(Form.ButtonTamanhoPadrao->Enabled());
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("ButtonTamanhoPadrao"));
        // The handler receives the form as its sender, not the button that was clicked.
        EXPECT_EQ(Sender, &Form);
        EXPECT_EQ(Form.LengthValue(Form.txtMarginTop), 1.25);
        // The handler has already changed the definition itself, before any OK, so leaving by
        // Cancel is no longer offered.
        EXPECT_FALSE(Form.cmdCancel->Enabled());
        // An empty handler switches the button off at once, also while the dialog is open.
        Form.SetOnTamanhoPadrao({});
        EXPECT_FALSE(Form.ButtonTamanhoPadrao->Enabled());
        Live.Click(QStringLiteral("cmdOk"));
    });
    EXPECT_TRUE(C.Def.ShowSetup(false, Handler));
}

TEST_F(LabelSetup, PaperSizeAndOrientationFillTheExactSize) {
    TClientDefinition C;
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        // The sizes can be typed only for custom paper; a new definition starts with a standard
        // one.
        EXPECT_FALSE(Form.txtPageWidth->Enabled());
        UserPicks(Form.cmbPageSize, npqPageA4);
        UserPicks(Form.cmbPageOrientation, npqPageLandscape);
        // A4 is 8.268 by 11.693 upright, and landscape swaps the two. LengthValue returns the full
        // number, whereas the edit shows only two decimals, "11,69".
        EXPECT_EQ(Form.LengthValue(Form.txtPageWidth), 11.693);
        EXPECT_EQ(Form.LengthValue(Form.txtPageHeight), 8.268);
        EXPECT_EQ(S(Form.txtPageWidth->Text()), "11,69");
        EXPECT_FALSE(Form.imgPortrait->Visible());
        EXPECT_TRUE(Form.imgLandscape->Visible());
        UserPicks(Form.cmbPageSize, npqPageCustom);
        EXPECT_TRUE(Form.txtPageWidth->Enabled());
        EXPECT_TRUE(Form.txtPageHeight->Enabled());
        // Custom keeps what is there; typing replaces the exact value.
        EXPECT_EQ(Form.LengthValue(Form.txtPageWidth), 11.693);
        Form.txtPageHeight->SetText(QStringLiteral("9,5"));
        EXPECT_EQ(Form.LengthValue(Form.txtPageHeight), 9.5);
        // Returning to A4 replaces the typed 9.5 and locks the edits again. Landscape is still
        // selected, hence the saved size of 11.693 by 8.268.
        UserPicks(Form.cmbPageSize, npqPageA4);
        EXPECT_FALSE(Form.txtPageWidth->Enabled());
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    EXPECT_TRUE(C.Def.ShowSetup(false, {}));
    // Not rounded to the two decimals shown.
    EXPECT_EQ(C.Def.Page()->PageWidth(), 11.693);
    EXPECT_EQ(C.Def.Page()->PageHeight(), 8.268);
    EXPECT_EQ(C.Def.Page()->PageOrientation(), npqPageLandscape);
}

TEST_F(LabelSetup, StandardModeClearsTheLabelsAndChooserFillsThem) {
    // One sheet for each category, so the chooser's first row is the expected one without
    // selecting it. The last sheet differs from the defaults in its measures and uses 255, the
    // largest count a byte can hold.
    TCatalogue Catalogue(Records({Sheet(0, QStringLiteral("Carta")), Sheet(1, QStringLiteral("Mini")),
                                  Sheet(2, QStringLiteral("A4")), Sheet(3, QStringLiteral("A4 Mini")),
                                  Sheet(4, QStringLiteral("Contínuo"), 0.5f, 0.25f, 1.5f, 3.5f, 1, 255)}));
    TReportDefinition R(false);
    std::unique_ptr<TfrmnpqSetup> Form(rtl::CreateForm<TfrmnpqSetup>(nullptr));
    // LoadValues reads from PowerQuery, so it has to be set first.
    Form->PowerQuery = &R.Report;
    Form->LoadValues();
    EXPECT_FALSE(Form->grdLabels->Enabled());
    Form->chkLabel->SetChecked(true);
    EXPECT_TRUE(Form->IsLabel);
    EXPECT_TRUE(Form->cmdLabels->Enabled());

    // Each category's paper; the chooser's columns 2 to 9 into the rows.
    const TnpqPageSize Papers[] = {npqPageLetter, npqPageMini, npqPageA4, npqPageLetter, npqPageLetter};
    for (Integer Category = 0; Category < 5; ++Category) {
        // Legal is not among the expected papers, so the check below passes only if the chooser's
        // result really changed the paper, also where two categories both lead to Letter.
        UserPicks(Form->cmbPageSize, npqPageLegal);
        Script.ExpectModal(QStringLiteral("frmnrwLabel")).Do([Category](TModalWindow& W) {
            auto& Chooser = FormOf<TfrmnrwLabel>(W);
            UserPicks(Chooser.cmbCategory, Category);
            TLiveWindow(W).Click(QStringLiteral("cmdOK"));
        });
        Form->cmdLabelsClick(Form->cmdLabels);
        EXPECT_EQ(Form->cmbPageSize->ItemIndex(), Papers[Category]) << Category;
    }
    // The values come from the last round, the category 4 sheet. They are the chooser's columns 2
    // to 9 turned into rows 0 to 7, with its formatting: "0" and not "0,0".
    EXPECT_EQ(Lines(Form->grdLabels->Cols(1)), "0,5\n0,25\n1,5\n3,5\n0,125\n0\n1\n255\n");
    EXPECT_EQ(Form->LengthValue(Form->txtPageWidth), 8.5);
    // Cancel changes nothing.
    UserPicks(Form->cmbPageSize, npqPageA3);
    Script.ExpectModal(QStringLiteral("frmnrwLabel")).Cancel();
    Form->cmdLabelsClick(Form->cmdLabels);
    EXPECT_EQ(Form->cmbPageSize->ItemIndex(), npqPageA3);
    EXPECT_EQ(S(Form->grdLabels->Cells(1, 7)), "255");

    // Back to simple: column 1 emptied, grid and button off, margins 0.3.
    Form->txtMarginTop->SetValue(1);
    Form->chkStandard->SetChecked(true);
    EXPECT_FALSE(Form->IsLabel);
    EXPECT_EQ(Lines(Form->grdLabels->Cols(1)), "\n\n\n\n\n\n\n\n");
    EXPECT_FALSE(Form->grdLabels->Enabled());
    EXPECT_FALSE(Form->cmdLabels->Enabled());
    for (TnpqSpinEdit* Edit : {Form->txtMarginTop, Form->txtMarginBottom, Form->txtMarginLeft, Form->txtMarginRight}) {
        EXPECT_EQ(S(Edit->Text()), "0,3");
        EXPECT_EQ(Form->LengthValue(Edit), 0.3);
    }
}

TEST_F(LabelSetup, ValidateLabelsNamesTheBadRowAndSetsTheMargins) {
    TReportDefinition R(true);
    std::unique_ptr<TfrmnpqSetup> Form(rtl::CreateForm<TfrmnpqSetup>(nullptr));
    Form->PowerQuery = &R.Report;
    Form->LoadValues();
    EXPECT_TRUE(Form->chkLabel->Checked());
    // Values loaded from a report show at least one decimal for lengths ("1,0", "0,0") and none
    // for the two counts; the chooser writes "1" and "0" instead. Both forms must be accepted on
    // validation.
    EXPECT_EQ(Lines(Form->grdLabels->Cols(1)), "0,5\n0,188\n1,0\n2,625\n0,125\n0,0\n3\n10\n");

    struct TCase {
        Integer Row;
        const char* Text;
        QString Message;
    } Cases[] = {
        {2, "abc", QStringLiteral("Altura Etiqueta erro: ") + ConversionMessage(QStringLiteral("abc"))},
        {0, "", QStringLiteral("Margem Superior erro: ") + ConversionMessage(QString())},
        {6, "2,5", QStringLiteral("Número Colunas erro: ")},
        {7, "300", QStringLiteral("Número Linhas erro: '300' não está entre 0 e 255")},
    };
    // The text ends in "\n", so the split gives nine parts, the last one empty; mid(0, 8) below
    // drops it.
    const QStringList Good = QString::fromStdString(Lines(Form->grdLabels->Cols(1))).split(u'\n');
    for (const TCase& C : Cases) {
        // Restores all rows before spoiling one, so the message can only be about the row of this
        // case and not about one left over from the case before.
        SetRows(*Form, Good.mid(0, 8));
        Form->grdLabels->SetCells(1, C.Row, QString::fromUtf8(C.Text));
        Script.ExpectModal().Do([&C](TModalWindow& W) {
            auto* Message = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Message, nullptr);
            EXPECT_TRUE(Message->GetMessage().startsWith(C.Message)) << S(Message->GetMessage());
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
        EXPECT_FALSE(Form->ValidateLabels()) << C.Row;
    }

    // Leaving the labels page with a bad row brings it back.
    Form->tabMain->SetActivePage(Form->tabLabels);
    // Runs the change handler once on the labels page, so the dialog knows this page as the
    // current one before the test leaves it.
    Form->tabMainChange(Form->tabMain);
    testutil::ExpectMessage(Script, QStringLiteral("Número Linhas erro: '300' não está entre 0 e 255"),
                            QStringLiteral("button0"));
    // Goes through the Qt tab widget, as a click on the tab would. The bad row 7 is left from the
    // last case above, and the failed check puts the labels page back in front.
    Form->tabMain->TabWidget()->setCurrentIndex(0);
    EXPECT_EQ(Form->tabMain->ActivePage(), Form->tabLabels);

    // Top 0.5 and height 1 on an 11-inch page: bottom 9.5; the right margin from the width.
    SetRows(*Form, {"0,5", "0,25", "1", "2,5", "0", "0", "3", "10"});
    EXPECT_TRUE(Form->ValidateLabels());
    EXPECT_EQ(S(Form->txtMarginTop->Text() + u'|' + Form->txtMarginLeft->Text() + u'|' +
                Form->txtMarginBottom->Text() + u'|' + Form->txtMarginRight->Text()),
              "0,5|0,25|9,5|5,75");
    Form->tabMain->TabWidget()->setCurrentIndex(0);
    EXPECT_EQ(Form->tabMain->ActivePage(), Form->tabPage);

    // Not a report: nothing to check.
    TClientDefinition Q;
    // The same form now points to a query definition. The unreadable "abc" is accepted without a
    // message, because label rows matter only to a report.
    Form->PowerQuery = &Q.Def;
    Form->grdLabels->SetCells(1, 0, QStringLiteral("abc"));
    EXPECT_TRUE(Form->ValidateLabels());
}

TEST_F(LabelSetup, OkAsksBeforeConvertingAndChecksAKeptLabelReport) {
    const QString ToLabels = QStringLiteral(
        "Converter este relatório para um formato de etiqueta? \r\n\r\nObs: Isto apagará todas as seções e "
        "objetos existentes.");
    // Simple to labels: No keeps the dialog open, Yes closes.
    TReportDefinition Simple(false);
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        Form.chkLabel->SetChecked(true);
        // A simple report has no label measures to load, so the rows must be filled before OK can
        // succeed.
        SetRows(Form, {"0,5", "0,25", "1", "2,5", "0", "0", "3", "10"});
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdOk"));
        // The first question is answered No: the click sets no modal result and the dialog can be
        // used further. The second click asks again.
        EXPECT_EQ(Live.ModalResult(), mrNone);
        Live.Click(QStringLiteral("cmdOk"));
    });
    // Answers are used up in the order they are queued: button1 is No for the first click, button0
    // is Yes for the second.
    testutil::ExpectMessage(Script, ToLabels, QStringLiteral("button1"));
    testutil::ExpectMessage(Script, ToLabels, QStringLiteral("button0"));
    EXPECT_TRUE(Simple.Report.ShowSetup(false, {}));
    EXPECT_TRUE(Simple.Report.Labels()->Active);
    EXPECT_EQ(Simple.Report.Labels()->LabelWidth, 2.5);
    // Converting goes through the label check, which also computes the margins: 11 - 0.5 - 1 =
    // 9.5.
    EXPECT_EQ(Simple.Report.Page()->MarginBottom(), 9.5);

    // Labels to simple: No keeps it; Yes sets the defaults.
    TReportDefinition Labels(true);
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        Form.chkStandard->SetChecked(true);
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdOk"));
        EXPECT_EQ(Live.ModalResult(), mrNone);
        Live.Click(QStringLiteral("cmdOk"));
    });
    testutil::ExpectMessage(Script, QStringLiteral("Converter este relatório para um formato simples?"),
                            QStringLiteral("button1"));
    testutil::ExpectMessage(Script, QStringLiteral("Converter este relatório para um formato simples?"),
                            QStringLiteral("button0"));
    EXPECT_TRUE(Labels.Report.ShowSetup(false, {}));
    EXPECT_FALSE(Labels.Report.Labels()->Active);
    // The old count of 10 is cleared too, so no label measures stay behind in a simple report.
    EXPECT_EQ(Labels.Report.Labels()->NumberDown, 0);

    // Kept in label mode with a bad row: the error and the dialog stays; nothing was written.
    TReportDefinition Kept(true);
    Kept.Report.Page()->SetTitleCaption(QStringLiteral("Antes"));
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        Form.txtTitleCaption->SetText(QStringLiteral("Depois"));
        // A value that the margin calculation would replace, so the check below can tell whether
        // it ran.
        Form.txtMarginBottom->SetText(QStringLiteral("2"));
        // 256 is the first count that no longer fits into a byte.
        Form.grdLabels->SetCells(1, 6, QStringLiteral("256"));
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdOk"));
        EXPECT_EQ(Live.ModalResult(), mrNone);
        // No margin update on this path.
        EXPECT_EQ(S(Form.txtMarginBottom->Text()), "2");
        Live.Click(QStringLiteral("cmdCancel"));
    });
    testutil::ExpectMessage(Script, QStringLiteral("Número Colunas erro: '256' não está entre 0 e 255"),
                            QStringLiteral("button0"));
    EXPECT_FALSE(Kept.Report.ShowSetup(false, {}));
    EXPECT_EQ(S(Kept.Report.Page()->TitleCaption()), "Antes");

    // SaveValues called directly with a bad row raises before writing anything.
    std::unique_ptr<TfrmnpqSetup> Form(rtl::CreateForm<TfrmnpqSetup>(nullptr));
    Form->PowerQuery = &Kept.Report;
    Form->LoadValues();
    Form->txtTitleCaption->SetText(QStringLiteral("Depois"));
    // An empty width cannot be converted. All label rows have to be read before the first write;
    // otherwise the new title would already be in the report when the exception leaves SaveValues.
    Form->grdLabels->SetCells(1, 3, QString());
    EXPECT_THROW(Form->SaveValues(), EConvertError);
    EXPECT_EQ(S(Kept.Report.Page()->TitleCaption()), "Antes");
}

TEST_F(LabelSetup, SaveValuesRecordsHowFarTheMarginsMoved) {
    TClientDefinition C;
    C.Def.Page()->SetMarginTop(0.5);
    std::unique_ptr<TfrmnpqSetup> Form(rtl::CreateForm<TfrmnpqSetup>(nullptr));
    Form->PowerQuery = &C.Def;
    Form->LoadValues();
    // Saving untouched values must give a shift of exactly zero, which is why these checks use
    // EXPECT_EQ and not a tolerance.
    Form->SaveValues();
    EXPECT_EQ(C.Def.Page()->ChangeTop, 0);
    EXPECT_EQ(C.Def.Page()->ChangeLeft, 0);
    Form->txtMarginTop->SetText(QStringLiteral("0,75"));
    Form->SaveValues();
    // The shift is new minus old: 0.75 - 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(C.Def.Page()->ChangeTop, 0.25);
    EXPECT_EQ(C.Def.Page()->ChangeLeft, 0);
    // Loads the saved margins as the new starting point, so the top shift falls back to 0. The
    // left margin goes from 0.3 to 0.2, a shift of -0.1 that is not exact in binary and is
    // compared with EXPECT_DOUBLE_EQ.
    Form->LoadValues();
    Form->txtMarginLeft->SetText(QStringLiteral("0,2"));
    Form->SaveValues();
    EXPECT_EQ(C.Def.Page()->ChangeTop, 0);
    EXPECT_DOUBLE_EQ(C.Def.Page()->ChangeLeft, -0.1);
}

TEST_F(LabelSetup, FontButtonsHideTheSetupAndChangeOnlyTheirCopy) {
    TClientDefinition C;
    C.Def.Page()->TitleFont()->SetName(QStringLiteral("Times New Roman"));
    C.Def.Page()->TitleFont()->SetSize(10);
    const QString Header = C.Def.Page()->HeaderFont()->Name();
    // Filled in by the setup's script and read by the font dialog's. That is valid because the
    // font dialog opens from a click inside the setup, which is still alive then.
    TfrmnpqSetup* Setup = nullptr;
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([&](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        Setup = &Form;
        Form.tabMain->SetActivePage(Form.tabTitles);
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdTitleFont"));
        // The setup hides while the font dialog is open and must be back once it closes, before
        // the next button is clicked.
        EXPECT_TRUE(Form.Visible());
        Live.Click(QStringLiteral("cmdHeaderFont"));
        Live.Click(QStringLiteral("cmdOk"));
    });
    // The two font windows are queued in the order of the clicks, title first and header second.
    // The title font is accepted and the header font cancelled.
    Script.ExpectModal(QStringLiteral("dlgFont")).Do([&](TModalWindow& W) {
        EXPECT_FALSE(Setup->Visible());
        auto& Dlg = FormOf<TFontDialogForm>(W);
        EXPECT_EQ(S(Dlg.lstFace->Items()->Strings(Dlg.lstFace->ItemIndex())), "Times New Roman");
        EXPECT_EQ(S(Dlg.txtSize->Text()), "10");
        EXPECT_GE(Dlg.lstFace->Items()->IndexOf(QStringLiteral("Arial")), 0);
        Dlg.lstFace->SetItemIndex(Dlg.lstFace->Items()->IndexOf(QStringLiteral("Arial")));
        Dlg.txtSize->SetText(QStringLiteral("12"));
        Dlg.chkBold->SetChecked(true);
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    Script.ExpectModal(QStringLiteral("dlgFont")).Do([](TModalWindow& W) {
        auto& Dlg = FormOf<TFontDialogForm>(W);
        Dlg.txtSize->SetText(QStringLiteral("30"));
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_TRUE(C.Def.ShowSetup(false, {}));
    const TFont* Title = C.Def.Page()->TitleFont();
    EXPECT_EQ(S(Title->Name()), "Arial");
    EXPECT_EQ(Title->Size(), 12);
    EXPECT_TRUE(Title->Style().Contains(fsBold));
    // The size 30 typed into the cancelled font dialog must not reach the definition, although the
    // setup itself was closed with OK.
    EXPECT_EQ(S(C.Def.Page()->HeaderFont()->Name()), S(Header));
    EXPECT_NE(C.Def.Page()->HeaderFont()->Size(), 30);
}

TEST_F(LabelSetup, ReportSavedWithLabelsKeepsThemThroughTheSetup) {
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("etiquetas.nrw"));
    {
        // The report is destroyed at the end of this block, so everything checked later can only
        // come from the file.
        TReportDefinition R(true);
        ASSERT_TRUE(R.Report.SaveToFile(File));
    }
    // Starts as a simple report, so label mode and measures must be brought in by the load.
    TReportDefinition Back(false);
    ASSERT_TRUE(Back.Report.LoadFromFile(File));
    Script.ExpectModal(QStringLiteral("frmnpqSetup")).Do([](TModalWindow& W) {
        auto& Form = FormOf<TfrmnpqSetup>(W);
        EXPECT_TRUE(Form.chkLabel->Checked());
        EXPECT_EQ(Lines(Form.grdLabels->Cols(1)), "0,5\n0,188\n1,0\n2,625\n0,125\n0,0\n3\n10\n");
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    EXPECT_TRUE(Back.Report.ShowSetup(false, {}));
    const TnpqLabels* L = Back.Report.Labels();
    EXPECT_TRUE(L->Active);
    EXPECT_EQ(L->LabelWidth, 2.625);
    EXPECT_EQ(L->NumberAcross, 3);
    EXPECT_EQ(L->NumberDown, 10);
    EXPECT_EQ(Back.Report.Page()->MarginTop(), 0.5);
    // The grid showed this margin rounded, as "0,188", and yet OK keeps 0.1875. Opening and
    // accepting the dialog without edits must not replace stored lengths by their displayed text.
    EXPECT_EQ(Back.Report.Page()->MarginLeft(), 0.1875);
}

}  // namespace
