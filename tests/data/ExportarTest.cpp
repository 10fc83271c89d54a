// Dataset exports on client datasets in memory.
#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>

#include "core/nUtil/Modos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/Component.h"
#include "platform/db/Fields.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"

namespace {

using testutil::ReadAll;
using testutil::RunPython;
using testutil::TempPath;
using testutil::WriteAll;

const QString CRLF = QStringLiteral("\r\n");

// The last line gets a break too, and the text becomes bytes in the ANSI code page, so the
// comparisons cover encoding and line ends as well as the words.
QByteArray Ansi(const QStringList& Linhas) {
    return rtl::codepage::Encode(Linhas.join(CRLF) + CRLF);
}

struct TCampo {
    const char* Nome;
    TFieldType Tipo;
    // Length for strings, but number of decimals for ftBCD: 2 makes 1234.5 read as 1234,50.
    Integer Tamanho = 0;
    Integer Largura = 0;  // display width; 0 keeps the default
    // Null leaves the field's own label.
    const char* Rotulo = nullptr;
};

// The order matters: definitions first, then CreateDataSet, and only then the display settings,
// which need the fields to exist. Each row lists its values in the order of Campos. Appending
// leaves the cursor on the last row, so First puts it back at the start.
void Criar(TnClientDataSet& D, std::initializer_list<TCampo> Campos, const QList<QVariantList>& Linhas) {
    for (const TCampo& C : Campos) {
        D.FieldDefs()->Add(QString::fromUtf8(C.Nome), C.Tipo, C.Tamanho);
    }
    D.CreateDataSet();
    for (const TCampo& C : Campos) {
        TField* F = D.FieldByName(QString::fromUtf8(C.Nome));
        if (C.Largura > 0) {
            F->SetDisplayWidth(C.Largura);
        }
        if (C.Rotulo) {
            F->SetDisplayLabel(QString::fromUtf8(C.Rotulo));
        }
    }
    for (const QVariantList& L : Linhas) {
        D.AppendRecord(L);
    }
    D.First();
}

// CODIGO, NOME and VALOR (BCD with two decimals) with three clients.
void Clientes(TnClientDataSet& D) {
    // Each row has its purpose: plain values, then markup characters with a null amount, then a
    // character that the ANSI code page lacks.
    Criar(D,
          {{"CODIGO", ftInteger, 0, 0, "Código"}, {"NOME", ftString, 30, 0, "Nome"}, {"VALOR", ftBCD, 2, 0, "Valor"}},
          {{1, QStringLiteral("Ana"), 1234.5},
           {2, QStringLiteral("<b>Beto</b> & \"Cia\""), rtl::Null()},
           {3, QStringLiteral("Joa☃"), 7.25}});
}

// Makes reading NOME raise on the second record.
void FalharNoSegundo(TDataSet& D) {
    D.FieldByName(QStringLiteral("NOME"))->OnGetText = [](TField* F, QString& Texto, bool) {
        // Failing on the second record means that one record has already been read, so the tests
        // see an export broken off halfway.
        if (F->DataSet()->RecNo() == 2) {
            throw Exception(QStringLiteral("falha de leitura"));
        }
        Texto = F->AsString();
    };
}

int ArquivosAbertos() {
    // Each entry is an open descriptor of this process. Listing the folder may itself hold one
    // open, so compare two counts and don't rely on the number alone.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Answers the save dialogs from a script and keeps the last request.
class TInteracao : public TScriptedInteraction {
public:
    std::optional<TFileRequest> Pedido;

protected:
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override {
        // Kept before the script answers, so the request is recorded even when the dialog is
        // cancelled.
        Pedido = Request;
        return TScriptedInteraction::DoSelectFiles(Request);
    }
};

class ExportarEmArquivoTest : public ::testing::Test {
protected:
    // Declared before the guard that refers to it, so it also outlives the guard on destruction.
    TInteracao Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);

    void TearDown() override {
        // Takes the script out of use before asking it for a verdict. An empty text means that it
        // has nothing to complain about.
        Guarda.reset();
        EXPECT_EQ(Script.Verify().toStdString(), "");
    }
};

}  // namespace

TEST_F(ExportarEmArquivoTest, WritesTheVisibleFieldsAsAnHtmlTable) {
    TnClientDataSet D;
    Clientes(D);
    const QString Arquivo = TempPath(QStringLiteral("clientes.xls"));
    Script.ExpectSaveFile(QStringLiteral("Exportar em Arquivo")).Answer(Arquivo);
    nUtilDB::ExportarEmArquivo(&D, QStringLiteral("Clientes & cia"));

    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(Script.Pedido);
    EXPECT_TRUE(Script.Pedido->Save);
    EXPECT_EQ(Script.Pedido->Filter, QStringLiteral("Microsoft Excel (*.xls)|*.xls|Página Internet (*.htm)|*.htm"));
    EXPECT_EQ(Script.Pedido->DefaultExt, QStringLiteral("xls"));
    EXPECT_EQ(Script.Pedido->InitialDir, rtl::ProgramFolder());
    // The colspan of 3 is the number of visible fields. Numeric columns get a right alignment;
    // text gets an empty attribute, which leaves the space in "<td >". The null amount becomes an
    // empty cell. Markup characters are escaped, and U+2603, which the code page lacks, is written
    // as its decimal reference 9731.
    EXPECT_EQ(ReadAll(Arquivo),
              Ansi({QStringLiteral("<html><head></head><body>"),
                    QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">"),
                    QStringLiteral("<tr><td colspan=\"3\"></td></tr>"),
                    QStringLiteral("<tr><td colspan=\"3\" align=\"Center\"><b>Clientes &amp; cia</b></td></tr>"),
                    QStringLiteral("<tr><td align=\"Right\">Código</td><td >Nome</td><td align=\"Right\">Valor</td></tr>"),
                    QStringLiteral("<tr><td colspan=\"3\" align=\"Center\">&nbsp</td></tr>"),
                    QStringLiteral("<tr><td align=\"Right\">1</td><td >Ana</td><td align=\"Right\">1234,50</td></tr>"),
                    QStringLiteral("<tr><td align=\"Right\">2</td><td >&lt;b&gt;Beto&lt;/b&gt; &amp; &quot;Cia&quot;</td>"
                                   "<td align=\"Right\"></td></tr>"),
                    QStringLiteral("<tr><td align=\"Right\">3</td><td >Joa&#9731;</td><td align=\"Right\">7,25</td></tr>"),
                    QStringLiteral("</table></body></html>")}));
    // This export leaves the dataset at its end and doesn't return to the starting record.
    EXPECT_TRUE(D.Eof());
    EXPECT_FALSE(D.ControlsDisabled());

    // A browser's reading of the cells.
    EXPECT_EQ(RunPython(QStringLiteral("import sys,html.parser\n"
                                       "class P(html.parser.HTMLParser):\n"
                                       " rows=[];cell=False\n"
                                       " def handle_starttag(s,t,a):\n"
                                       "  if t=='tr': s.rows.append([])\n"
                                       "  if t=='td': s.rows[-1].append('');s.cell=True\n"
                                       " def handle_endtag(s,t):\n"
                                       "  if t=='td': s.cell=False\n"
                                       " def handle_data(s,d):\n"
                                       "  if s.cell: s.rows[-1][-1]+=d\n"
                                       "p=P();p.feed(open(sys.argv[1],encoding='cp1252',newline='').read())\n"
                                       "sys.stdout.buffer.write('\\n'.join('|'.join(r) for r in p.rows[2:]).encode())\n"),
                        {Arquivo}),
              QStringLiteral("Código|Nome|Valor\n\u00a0\n1|Ana|1234,50\n2|<b>Beto</b> & \"Cia\"|\n3|Joa☃|7,25"));
    // No column in the table is centred, so this alignment is checked directly.
    EXPECT_EQ(nUtilDB::AtributoAlinhamento(taCenter), QStringLiteral("align=\"Center\""));
}

TEST_F(ExportarEmArquivoTest, NoVisibleFieldCancelAndDotXlsName) {
    TnClientDataSet D;
    Clientes(D);
    for (Integer I = 0; I < D.Fields()->Count(); ++I) {
        D.Fields()->Fields(I)->SetVisible(false);
    }
    // The name is nothing but the extension, and the file must still land on exactly this path.
    const QString Arquivo = TempPath(QStringLiteral(".xls"));
    Script.ExpectSaveFile().Answer(Arquivo);
    nUtilDB::ExportarEmArquivo(&D, QStringLiteral("T"));
    // With no visible field the colspan is 0, and the header row and each of the three records
    // become empty rows.
    EXPECT_EQ(ReadAll(Arquivo),
              Ansi({QStringLiteral("<html><head></head><body>"),
                    QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">"),
                    QStringLiteral("<tr><td colspan=\"0\"></td></tr>"),
                    QStringLiteral("<tr><td colspan=\"0\" align=\"Center\"><b>T</b></td></tr>"), QStringLiteral("<tr></tr>"),
                    QStringLiteral("<tr><td colspan=\"0\" align=\"Center\">&nbsp</td></tr>"), QStringLiteral("<tr></tr>"),
                    QStringLiteral("<tr></tr>"), QStringLiteral("<tr></tr>"), QStringLiteral("</table></body></html>")}));

    // Cancelled: nothing written, the dataset stays where it was.
    QFile::remove(Arquivo);
    // The export above ended past the last record. Going back to the first makes the check on
    // RecNo meaningful: a cancelled export that still walked the data would not leave it at 1.
    D.First();
    Script.ExpectSaveFile().Cancel();
    nUtilDB::ExportarEmArquivo(&D, QStringLiteral("T"));
    EXPECT_FALSE(QFile::exists(Arquivo));
    EXPECT_EQ(D.RecNo(), 1);
}

TEST_F(ExportarEmArquivoTest, FailureWhileReadingLeavesTheFileAndEnablesControls) {
    TnClientDataSet D;
    Clientes(D);
    FalharNoSegundo(D);
    const QString Arquivo = TempPath(QStringLiteral("antigo.xls"));
    // Old content stands in the way of the export. It survives only if the file is left untouched
    // until every record has been read.
    WriteAll(Arquivo, "antigo");
    Script.ExpectSaveFile().Answer(Arquivo);
    EXPECT_THROW(nUtilDB::ExportarEmArquivo(&D, QStringLiteral("T")), Exception);
    EXPECT_EQ(ReadAll(Arquivo), QByteArray("antigo"));
    EXPECT_FALSE(D.ControlsDisabled());

    // With the reading failure gone, the missing folder is the only thing left to fail, and it
    // shows as EFCreateError.
    D.FieldByName(QStringLiteral("NOME"))->OnGetText = nullptr;
    Script.ExpectSaveFile().Answer(TempPath(QStringLiteral("sem/pasta.xls")));
    EXPECT_THROW(nUtilDB::ExportarEmArquivo(&D, QStringLiteral("T")), EFCreateError);
}

TEST(ExportarDataSetTexto, FixedWidthColumnsBcdCutAndRecordRestored) {
    TnClientDataSet D;
    Criar(D,
          {{"CODIGO", ftInteger, 0, 4}, {"NOME", ftString, 20, 6}, {"VALOR", ftBCD, 2, 8}, {"uf", ftString, 2, 1}},
          {{1, QStringLiteral("Ana"), 1234.5, QStringLiteral("SP")},
           {2, QStringLiteral("Bernardo"), 123456789.12, rtl::Null()},
           {3, QString(), rtl::Null(), QStringLiteral("RJ")}});
    // Record 2 is neither the first nor the last, so finding the cursor there afterwards can't be
    // the chance result of walking the data.
    D.Next();
    const QString Arquivo = TempPath(QStringLiteral("fixo.txt"));
    nUtilDB::ExportarDataSetTexto(&D, Arquivo, false);
    // A column is as wide as the larger of its display width and its name: CODIGO asks for 4 and
    // gets 6, uf asks for 1 and gets 2. Names are put in capitals. Numbers are set to the right,
    // text to the left and cut, so Bernardo becomes Bernar. An amount too long for its 8 places
    // keeps 7 characters after a space: 123456789,12 becomes 1234567, which looks like a valid but
    // smaller number.
    EXPECT_EQ(ReadAll(Arquivo), Ansi({QStringLiteral("CODIGO|NOME  |   VALOR|UF"),
                                      QStringLiteral("     1|Ana   | 1234,50|SP"),
                                      QStringLiteral("     2|Bernar| 1234567|  "),
                                      QStringLiteral("     3|      |        |RJ")}));
    EXPECT_EQ(D.RecNo(), 2);

    // No name: temporary folder + owner + dataset + the clock's stamp.
    TComponent Dono;
    Dono.SetName(QStringLiteral("Modulo"));
    TnClientDataSet Nomeado(&Dono);
    Nomeado.SetName(QStringLiteral("Clientes"));
    Criar(Nomeado, {{"A", ftInteger}}, {{1}});
    // A fixed clock makes the file name predictable. Each part of the stamp is padded, so 4
    // seconds and 32 milliseconds end it with 04032.
    rtl::SetClock([] { return QDateTime(QDate(2026, 3, 9), QTime(7, 5, 4, 32)); });
    nUtilDB::ExportarDataSetTexto(&Nomeado, QString(), false);
    // An empty function takes the fixed clock away again, before the check, so later tests don't
    // inherit it.
    rtl::SetClock({});
    EXPECT_TRUE(QFile::exists(nUtil::PegarDirTemp() + QStringLiteral("ModuloClientes260309070504032.txt")));
}

TEST(ExportarDataSetTexto, BlobSideFilesAndFailures) {
    TnClientDataSet D;
    // The values cover a zero byte in the middle, nulls, and zeros at the end, which the side
    // files treat differently.
    Criar(D, {{"CODIGO", ftInteger}, {"OBS", ftMemo}, {"FOTO", ftBlob}, {"NOTA", ftWideMemo}},
          {{1, QStringLiteral("abc"), QByteArray("\x81\x00\xff", 3), QStringLiteral("w")},
           {2, rtl::Null(), rtl::Null(), rtl::Null()},
           {3, QStringLiteral("xy") + QChar(u'\0'), QByteArray(1, '\0'), QStringLiteral("w")}});
    const int Abertos = ArquivosAbertos();
    const QString Arquivo = TempPath(QStringLiteral("lat.txt"));
    nUtilDB::ExportarDataSetTexto(&D, Arquivo, true);
    // For each record the side file gets eight digits of length and then the data, with no
    // separator. So abc gives 00000003abc, the null gives 00000000, and xy followed by a zero
    // character gives 00000002xy, without the zero.
    EXPECT_EQ(ReadAll(TempPath(QStringLiteral("lat.OBS.txt"))), QByteArray("00000003abc0000000000000002xy"));
    // The explicit 11 is 8 digits plus 3 bytes; without it the literal would end at its inner
    // zero, which the export keeps. The null and the single zero byte both give length 0, so the
    // file can't tell them apart.
    EXPECT_EQ(ReadAll(TempPath(QStringLiteral("lat.FOTO.txt"))),
              QByteArray("00000003\x81\x00\xff", 11) + QByteArray("0000000000000000"));
    // A wide memo gets no side file.
    EXPECT_FALSE(QFile::exists(TempPath(QStringLiteral("lat.NOTA.txt"))));
    // One break for the header and one for each of the three records.
    EXPECT_EQ(ReadAll(Arquivo).count("\r\n"), 4);
    EXPECT_EQ(ArquivosAbertos(), Abertos);

    // A side file that cannot take the data is dropped; the rest goes on.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), TempPath(QStringLiteral("cheio.FOTO.txt"))));
    nUtilDB::ExportarDataSetTexto(&D, TempPath(QStringLiteral("cheio.txt")), true);
    EXPECT_EQ(ReadAll(TempPath(QStringLiteral("cheio.OBS.txt"))), QByteArray("00000003abc0000000000000002xy"));
    EXPECT_EQ(ReadAll(TempPath(QStringLiteral("cheio.txt"))).count("\r\n"), 4);
    EXPECT_EQ(ArquivosAbertos(), Abertos);

    // A failure while reading: the record comes back and every file is closed.
    TnClientDataSet C;
    Clientes(C);
    // Starts on record 3, away from the failing record 2, so the check on RecNo proves that the
    // position was restored and not just left at the failure.
    C.Last();
    FalharNoSegundo(C);
    EXPECT_THROW(nUtilDB::ExportarDataSetTexto(&C, TempPath(QStringLiteral("falha.txt")), true), Exception);
    EXPECT_EQ(C.RecNo(), 3);
    EXPECT_EQ(ArquivosAbertos(), Abertos);
    // The reading failure is still in place, yet EFCreateError comes out: this export opens its
    // file before it reaches the second record.
    EXPECT_THROW(nUtilDB::ExportarDataSetTexto(&C, TempPath(QStringLiteral("sem/pasta.txt")), false), EFCreateError);
}

TEST(ExportarDataSetDelimitado, NamesThenValuesWrittenAtTheEnd) {
    TnClientDataSet D;
    Clientes(D);
    const QString Arquivo = TempPath(QStringLiteral("delim.txt"));
    nUtilDB::ExportarDataSetDelimitado(&D, Arquivo);
    // Values are neither padded nor escaped, and a null leaves nothing after its separator. The
    // character that the code page lacks becomes a question mark here, as plain text has no
    // reference to put in its place.
    EXPECT_EQ(ReadAll(Arquivo), Ansi({QStringLiteral("CODIGO|NOME|VALOR"), QStringLiteral("1|Ana|1234,50"),
                                      QStringLiteral("2|<b>Beto</b> & \"Cia\"|"), QStringLiteral("3|Joa?|7,25")}));
    EXPECT_TRUE(D.Eof());

    // The good file from above is still there. The next export fails on the second record, so a
    // file written row by row would end up short.
    FalharNoSegundo(D);
    EXPECT_THROW(nUtilDB::ExportarDataSetDelimitado(&D, Arquivo), Exception);
    // The header is 17 characters long. Together with the four line breaks it shows that the
    // earlier file is still whole.
    EXPECT_EQ(ReadAll(Arquivo).left(17), QByteArray("CODIGO|NOME|VALOR"));
    EXPECT_EQ(ReadAll(Arquivo).count("\r\n"), 4);
}

TEST(DataSetParaTexto, HeaderThenEachRecordAfterALineBreak) {
    TnClientDataSet D;
    Criar(D, {{"Codigo", ftInteger, 0, 6}, {"Nome", ftString, 10, 5}}, {});
    // With no records the result is the header and one line break. Names keep their case here and
    // are padded to the column, so Nome gets one space to fill its 5 places.
    EXPECT_EQ(nUtilDB::DataSetParaTexto(&D), QStringLiteral("Codigo|Nome \r\n"));
    D.AppendRecord({1, QStringLiteral("Ana")});
    D.AppendRecord({2, QStringLiteral("Bia")});
    // Each record brings a break before it, on top of the one that ends the header. That leaves an
    // empty line after the header and no break after the last record.
    EXPECT_EQ(nUtilDB::DataSetParaTexto(&D), QStringLiteral("Codigo|Nome \r\n\r\n     1|Ana  \r\n     2|Bia  "));
    // The walk ends past the last record and the cursor is not put back, unlike in the fixed-width
    // export to a file.
    EXPECT_TRUE(D.Eof());
}
