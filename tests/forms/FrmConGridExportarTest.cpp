// The grid consultation form's export menu over a small list whose texts carry accents, "<", "&",
// quotes, ";", CR LF and 10,000 characters: the menu under its button, the save question of each
// format, and every file read back by an outside reader (Python's csv and html.parser, xmllint,
// our RTF reader, a client dataset). A failed export leaves the file that was there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nUtilExportarGrid.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DBClient.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nDBGrid_U.h"

namespace {

using testforms::Flush;
using testforms::Pressionar;

// Fits the 12000 characters of the TEXTO field, yet is far longer than its display width of 20, so
// an export cutting text at the column width would fail the comparisons.
const QString Longo = QString(10000, u'x');
// Row 2 holds every character a format must escape.
const QString Especial = QStringLiteral("Ação <b>&amp; \"aspas\"; fim\r\nlinha 2");

// Runs the form over a three-row client dataset held in memory, with no database. Script takes the
// place of the user: each dialog a test will cause is announced with its answer before the action
// that opens it.
class FrmConGridExportarTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        Dono = std::make_unique<TComponent>(nullptr);
        Dono->SetName(QStringLiteral("dmExp_Cliente"));
        Dados = std::make_unique<TnClientDataSet>(Dono.get());
        // Creates one persistent field and returns it so that callers can go on setting it. The
        // fields belong to Dados and are attached before CreateDataSet, which builds the dataset's
        // structure from them.
        const auto Campo = [this](TField* F, const char* Nome, const char* Rotulo) {
            F->SetFieldName(QString::fromLatin1(Nome));
            F->SetDisplayLabel(QString::fromUtf8(Rotulo));
            F->SetDataSet(Dados.get());
            return F;
        };
        Campo(new TnIntegerField(Dados.get()), "CODIGO", "Código");
        Texto = Campo(new TnStringField(Dados.get()), "TEXTO", "Descrição; \"título\"");
        Texto->SetSize(12000);
        Texto->SetDisplayWidth(20);
        // A hidden field separates the two kinds of export: the CSV, HTML, XML and Word files must
        // leave it out, while the client dataset's own XML must keep it.
        Campo(new TnStringField(Dados.get()), "OCULTO", "Oculto")->SetVisible(false);
        Dados->CreateDataSet();
        Dados->AppendRecord({1, QStringLiteral("São João"), QStringLiteral("a")});
        Dados->AppendRecord({2, Especial, QStringLiteral("b")});
        Dados->AppendRecord({3, Longo, QStringLiteral("c")});
        // Appending leaves the cursor on the last row. Going back to the first gives the CSV test
        // a known position to find again after the export.
        Dados->First();
        Form.reset(rtl::CreateForm<TnFrmConGrid>(nullptr));
        Form->SetBounds(0, 0, 800, 600);
        Form->SetClientDataSet(Dados.get());
        Form->Configurar();
        // The caption becomes the title inside the exported files, so it too carries characters
        // that HTML and XML must escape.
        Form->SetCaption(QStringLiteral("Clientes & <Cia>"));
        Pasta = std::make_unique<QTemporaryDir>();
    }
    // The form goes before the dataset it shows. Dados is owned by Dono as well as held by a
    // unique_ptr, so it must be freed before its owner; in the other order Dono would delete it
    // and the pointer would delete it again.
    void TearDown() override {
        Form.reset();
        Dados.reset();
        Dono.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // Finds a menu entry by its exact caption, whether visible or not. Returns null when there is
    // none.
    TMenuItem* Item(const char* Caption) const {
        TMenuItem* Raiz = Form->nPopupMenuSalvar()->Items();
        for (int I = 0; I < Raiz->Count(); ++I) {
            if (Raiz->Items(I)->Caption() == QString::fromUtf8(Caption)) {
                return Raiz->Items(I);
            }
        }
        return nullptr;
    }
    // Chooses the entry, answering the save question with Nome (no extension) in the folder.
    QString Exportar(const char* Caption, const QString& Nome) {
        const QString Caminho = Pasta->filePath(Nome);
        // The answer has to be queued before the click, because the question is asked inside
        // ExportarGridClick.
        Script.ExpectSaveFile(QStringLiteral("Exportar em Arquivo")).Answer(Caminho);
        TMenuItem* I = Item(Caption);
        // EXPECT with a null check is used since ASSERT macros can only return from void
        // functions.
        EXPECT_NE(I, nullptr) << Caption;
        if (I != nullptr) {
            Form->ExportarGridClick(I);
        }
        // This is the path as answered, without extension. Callers append the one the form adds,
        // so "lista" exported as CSV is read from "lista.csv".
        return Caminho;
    }
    // What python3 prints for the file (JSON).
    QJsonDocument Python(const QString& Script, const QString& Arquivo) {
        // Here Script is the Python source given as parameter; it hides the fixture's dialog
        // script of the same name.
        const QString Saida = testutil::RunPython(Script, {Arquivo});
        QJsonParseError Erro;
        const QJsonDocument D = QJsonDocument::fromJson(Saida.toUtf8(), &Erro);
        // Output that is not JSON fails here and shows what Python printed. The returned document
        // is then empty, so the size assertions of the callers stop the test before any row is
        // indexed.
        EXPECT_EQ(Erro.error, QJsonParseError::NoError) << Saida.toStdString();
        return D;
    }

    std::unique_ptr<TComponent> Dono;
    std::unique_ptr<TnClientDataSet> Dados;
    TField* Texto = nullptr;
    std::unique_ptr<TnFrmConGrid> Form;
    std::unique_ptr<QTemporaryDir> Pasta;
};

// Flattens a JSON array of rows into one string per row with the cells joined by a bar: [["1","São
// João"]] becomes "1|São João". A cell that is not a JSON string becomes empty text.
QStringList Linhas(const QJsonArray& A) {
    QStringList L;
    for (const QJsonValue& V : A) {
        QStringList Celulas;
        for (const QJsonValue& C : V.toArray()) {
            Celulas << C.toString();
        }
        L << Celulas.join(u'|');
    }
    return L;
}

// For the formats that store a line break as markup, where the reader gives back a single LF. CSV
// and XML are compared with the CR LF intact.
QString SemCR(QString Texto) {
    return Texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

TEST_F(FrmConGridExportarTest, CtrlEPopsTheMenuUnderItsButtonWithItsEntries) {
    Form->Show();
    Flush();
    QStringList Itens;
    TMenuItem* Raiz = Form->nPopupMenuSalvar()->Items();
    for (int I = 0; I < Raiz->Count(); ++I) {
        // Describes each entry as caption:tag:visible, so one comparison covers order, tags and
        // visibility. "XML:4:0" is the entry that exists but is not shown.
        Itens << QStringLiteral("%1:%2:%3").arg(Raiz->Items(I)->Caption()).arg(Raiz->Items(I)->Tag()).arg(
                     Raiz->Items(I)->Visible() ? 1 : 0);
    }
    EXPECT_EQ(Itens.join(u',').toStdString(),
              "Html (modelo 1):-1:1,XML (ClientDataSet):5:1,Word:0:1,Excel:1:1,Html (modelo 2):2:1,CSV:3:1,XML:4:0");
    // The form was shown and its events processed first, since the key press and the popup's
    // position need a real window on screen.
    ASSERT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+E")));
    Flush();
    EXPECT_EQ(Form->nPopupMenuSalvar()->PopupComponent(), Form->ToolBtnExportarArquivo());
    QWidget* Menu = QApplication::activePopupWidget();
    ASSERT_NE(Menu, nullptr);
    QWidget* Botao = Form->ToolBtnExportarArquivo()->Widget();
    // Right under the button (the screen may push it sideways).
    EXPECT_EQ(Menu->pos().y(), Botao->mapToGlobal(QPoint(0, Botao->height())).y());
    Menu->close();
    // The office check answers True: Word and Excel stay.
    EXPECT_TRUE(Item("Word")->Visible());
    EXPECT_TRUE(Item("Excel")->Visible());
}

TEST_F(FrmConGridExportarTest, EachFormatAsksWithItsFilterAndCancellingWritesNothing) {
    struct TCaso {
        const char* Caption;
        const char* Extensao;
    };
    // "XML" is hidden in the menu but can still be exported, because the test passes the item
    // straight to ExportarGridClick.
    for (const TCaso& C : {TCaso{"CSV", "csv"}, TCaso{"Word", "doc"}, TCaso{"Excel", "xls"},
                           TCaso{"Html (modelo 2)", "html"}, TCaso{"XML", "xml"}, TCaso{"XML (ClientDataSet)", "xml"}}) {
        Script.ExpectSaveFile().Cancel();
        Form->ExportarGridClick(Item(C.Caption));
        const TPromptRecord R = Script.Records().back();
        const QString Ext = QString::fromLatin1(C.Extensao);
        EXPECT_EQ(R.Kind, pkSaveFile);
        EXPECT_EQ(R.Caption.toStdString(), "Exportar em Arquivo");
        EXPECT_TRUE(R.Details.contains(QString::fromUtf8(C.Caption) + QStringLiteral(" (*.") + Ext + QStringLiteral(")|*.") +
                                       Ext + QStringLiteral("|Todos arquivos (*.*)|*.*")))
            << R.Details.toStdString();
    }
    // "Html (modelo 1)" is the browse form's export, with its own question.
    Script.ExpectSaveFile().Cancel();
    Form->ExportarGridClick(Item("Html (modelo 1)"));
    EXPECT_TRUE(Script.Records().back().Details.contains(QStringLiteral("Microsoft Excel (*.xls)|*.xls")));
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be
    // noticed.
    EXPECT_TRUE(QDir(Pasta->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The default extension is added to a name given without one.
    EXPECT_TRUE(QFile::exists(Exportar("CSV", QStringLiteral("lista")) + QStringLiteral(".csv")));
}

TEST_F(FrmConGridExportarTest, CsvReadsBackInPythonWithTheVisibleColumnsAndEveryText) {
    const QString Arquivo = Exportar("CSV", QStringLiteral("lista")) + QStringLiteral(".csv");
    // Opening with newline='' hands line ends to the csv module untouched, which keeps the CR LF
    // inside a quoted cell. The file is read as cp1252, so accents written in another encoding
    // would not compare equal.
    const QJsonDocument D = Python(QStringLiteral("import csv,json,sys\n"
                                                  "r=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),"
                                                  "delimiter=';'))\nprint(json.dumps(r))"),
                                   Arquivo);
    const QStringList L = Linhas(D.array());
    // One heading row and three records. ASSERT is needed because the rows are indexed below.
    ASSERT_EQ(L.size(), 4);
    EXPECT_EQ(L[0].toStdString(), "Código|Descrição; \"título\"");
    EXPECT_EQ(L[1].toStdString(), "1|São João");
    // This cell holds the delimiter, quotes and a line break, so it only comes back as one cell if
    // it was quoted and its inner quotes were doubled.
    EXPECT_EQ(L[2], QStringLiteral("2|") + Especial);
    EXPECT_EQ(L[3], QStringLiteral("3|") + Longo);
    // The current record is where it was.
    EXPECT_EQ(Dados->RecNo(), 1);
}

TEST_F(FrmConGridExportarTest, HtmlModelo2ParsesWithTheCaptionAsTitleAndOneRowPerRecord) {
    const QString Arquivo = Exportar("Html (modelo 2)", QStringLiteral("lista")) + QStringLiteral(".html");
    // The parser collects the title and the cells of each row, turning a br inside a cell into LF.
    // It decodes entities itself, so "&lt;b&gt;" arrives as "<b>". Text may come in several
    // pieces, hence the appending, and text outside the title and the cells is dropped.
    const QJsonDocument D = Python(
        QStringLiteral("import html.parser,json,sys\n"
                       "class P(html.parser.HTMLParser):\n"
                       "  def __init__(s):\n"
                       "    super().__init__(); s.t=''; s.em=None; s.rows=[]; s.cell=None\n"
                       "  def handle_starttag(s,tag,a):\n"
                       "    if tag=='title': s.em='t'\n"
                       "    elif tag=='tr': s.rows.append([])\n"
                       "    elif tag in('td','th'): s.cell=''\n"
                       "    elif tag=='br' and s.cell is not None: s.cell+='\\n'\n"
                       "  def handle_endtag(s,tag):\n"
                       "    if tag=='title': s.em=None\n"
                       "    elif tag in('td','th'): s.rows[-1].append(s.cell); s.cell=None\n"
                       "  def handle_data(s,d):\n"
                       "    if s.em=='t': s.t+=d\n"
                       "    elif s.cell is not None: s.cell+=d\n"
                       "p=P(); p.feed(open(sys.argv[1],encoding='cp1252').read())\n"
                       "print(json.dumps({'title':p.t,'rows':p.rows}))"),
        Arquivo);
    EXPECT_EQ(D.object().value(QStringLiteral("title")).toString().toStdString(), "Clientes & <Cia>");
    const QStringList L = Linhas(D.object().value(QStringLiteral("rows")).toArray());
    ASSERT_EQ(L.size(), 4);
    EXPECT_EQ(L[0].toStdString(), "Código|Descrição; \"título\"");
    EXPECT_EQ(L[2], QStringLiteral("2|") + SemCR(Especial));
    EXPECT_EQ(L[3], QStringLiteral("3|") + Longo);
}

TEST_F(FrmConGridExportarTest, XmlPassesXmllintAndKeepsEveryText) {
    const QString Arquivo = Exportar("XML", QStringLiteral("lista")) + QStringLiteral(".xml");
    // With --noout xmllint only parses the file, so this checks well-formedness on its own before
    // the contents are compared.
    testutil::RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Arquivo});
    // Puts the root's titulo attribute in front as a row of its own, followed by one row per
    // Registro. The four rows expected below are therefore the title and three records, with no
    // headings among them.
    const QJsonDocument D = Python(QStringLiteral("import xml.etree.ElementTree as E,json,sys\n"
                                                  "t=E.parse(sys.argv[1]).getroot()\n"
                                                  "print(json.dumps([[t.get('titulo')]]+[[c.text or '' for c in r] "
                                                  "for r in t.findall('Registro')]))"),
                                   Arquivo);
    const QStringList L = Linhas(D.array());
    ASSERT_EQ(L.size(), 4);
    EXPECT_EQ(L[0].toStdString(), "Clientes & <Cia>");
    // An XML parser turns a literal CR LF into LF, so getting the CR back requires it to be
    // written as a character reference.
    EXPECT_EQ(L[2], QStringLiteral("2|") + Especial);
    EXPECT_EQ(L[3], QStringLiteral("3|") + Longo);
}

TEST_F(FrmConGridExportarTest, WordIsAnRtfDocumentWhoseTableOurReaderReadsBack) {
    const QString Arquivo = Exportar("Word", QStringLiteral("lista")) + QStringLiteral(".doc");
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Rtf = F.readAll();
    EXPECT_TRUE(Rtf.startsWith("{\\rtf1"));
    QTextDocument Doc;
    rtl::RtfToDocument(Rtf, Doc);
    QTextTable* Tabela = nullptr;
    // Keeps the first table found among the top-level frames and ignores later ones.
    for (QTextFrame* Q : Doc.rootFrame()->childFrames()) {
        Tabela = Tabela != nullptr ? Tabela : qobject_cast<QTextTable*>(Q);
    }
    ASSERT_NE(Tabela, nullptr);
    ASSERT_EQ(Tabela->rows(), 4);
    ASSERT_EQ(Tabela->columns(), 2);
    // Reads a cell by selecting from its first to its last cursor position. Qt marks breaks in
    // selected text with the Unicode line and paragraph separators, so both are mapped to LF
    // before comparing.
    const auto Celula = [&](int L, int C) {
        QTextCursor A = Tabela->cellAt(L, C).firstCursorPosition();
        A.setPosition(Tabela->cellAt(L, C).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return A.selectedText().replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    };
    EXPECT_EQ(Celula(0, 1).toStdString(), "Descrição; \"título\"");
    EXPECT_EQ(Celula(1, 1).toStdString(), "São João");
    EXPECT_EQ(Celula(2, 1), SemCR(Especial));
    EXPECT_EQ(Celula(3, 1), Longo);
    // The caption must stand as text ahead of the table.
    EXPECT_TRUE(Doc.toPlainText().startsWith(QStringLiteral("Clientes & <Cia>")));
}

TEST_F(FrmConGridExportarTest, ExcelIsAnEscapedHtmlTableAndTheClientDataSetXmlLoadsBack) {
    const QString Excel = Exportar("Excel", QStringLiteral("lista")) + QStringLiteral(".xls");
    QFile F(Excel);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Bytes = F.readAll();
    EXPECT_TRUE(Bytes.contains("<table"));
    // Checked as raw cp1252 bytes, where ç is E7 and ã is E3. The data already contains the text
    // "&amp;", which must be escaped once more to "&amp;amp;" to be shown as it was, and the CR LF
    // becomes one br tag.
    EXPECT_TRUE(Bytes.contains("A\xe7\xe3o &lt;b&gt;&amp;amp; &quot;aspas&quot;; fim<br>linha 2"));
    EXPECT_EQ(Bytes.count("<tr>"), 5);  // the title, the headings and three records

    const QString Pacote = Exportar("XML (ClientDataSet)", QStringLiteral("pacote")) + QStringLiteral(".xml");
    TClientDataSet Lido;
    Lido.LoadFromFile(Pacote);
    ASSERT_EQ(Lido.RecordCount(), 3);
    // Three fields, not two: this format carries the hidden OCULTO as well, being a copy of the
    // data rather than of the grid.
    ASSERT_EQ(Lido.FieldCount(), 3);
    // Walks both datasets in step, so the records must come back in the same order as well as with
    // the same texts.
    for (Lido.First(), Dados->First(); !Lido.Eof(); Lido.Next(), Dados->Next()) {
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Lido.Fields()->Fields(I)->AsString(), Dados->Fields()->Fields(I)->AsString());
        }
    }
}

TEST_F(FrmConGridExportarTest, AFailedExportLeavesTheFileThatWasThereAndRaisesInPortuguese) {
    // A good file first; then reading the third record fails halfway through the export.
    const QString Arquivo = Exportar("CSV", QStringLiteral("lista")) + QStringLiteral(".csv");
    QFile Antes(Arquivo);
    ASSERT_TRUE(Antes.open(QIODevice::ReadOnly));
    const QByteArray Bom = Antes.readAll();
    Antes.close();
    // Lets the first two records through with their normal text and throws on the one with CODIGO
    // 3, so the failure comes after part of the output has been produced.
    Texto->OnGetText = [](TField* Sender, QString& T, bool) {
        if (Sender->DataSet()->FieldByName(QStringLiteral("CODIGO"))->AsInteger() == 3) {
            throw Exception(QStringLiteral("falha de leitura"));
        }
        T = Sender->AsString();
    };
    // Every format is pointed at the same existing CSV file. Its bytes must be unchanged after
    // each failure, which rules out writing straight over the target.
    for (const char* C : {"CSV", "Word", "Html (modelo 2)"}) {
        Script.ExpectSaveFile().Answer(Arquivo);
        EXPECT_THROW(Form->ExportarGridClick(Item(C)), Exception) << C;
        QFile Depois(Arquivo);
        ASSERT_TRUE(Depois.open(QIODevice::ReadOnly));
        EXPECT_EQ(Depois.readAll(), Bom) << C;
    }
    // Reading works again from here on, so the errors below can only come from writing.
    Texto->OnGetText = {};
    // The good file must be the only one in the folder: the three failures may leave no partial or
    // temporary file, hidden ones included.
    EXPECT_EQ(QDir(Pasta->path()).entryList(QDir::Files | QDir::Hidden).join(u',').toStdString(), "lista.csv");

    // A folder that cannot be written: the writer's error, in Portuguese, and no file.
    const QString Faltando = Pasta->filePath(QStringLiteral("nao/existe/lista.csv"));
    Script.ExpectSaveFile().Answer(Faltando);
    try {
        Form->ExportarGridClick(Item("CSV"));
        // Reached only when the export returns normally, which would otherwise pass unnoticed. An
        // exception of a type other than EnExportacaoGrid is not caught here and also fails the
        // test.
        ADD_FAILURE() << "no error";
    } catch (const EnExportacaoGrid& E) {
        EXPECT_TRUE(rtl::ExceptionMessage(E).startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + Faltando))
            << rtl::ExceptionMessage(E).toStdString();
    }
    EXPECT_FALSE(QFile::exists(Faltando));
    // The same missing folder for the client dataset's format, where only some Exception is
    // required, not the exporter's own type or message.
    Script.ExpectSaveFile().Answer(Faltando);
    EXPECT_THROW(Form->ExportarGridClick(Item("XML (ClientDataSet)")), Exception);
    EXPECT_FALSE(QFile::exists(Faltando));
}

TEST_F(FrmConGridExportarTest, AnErrorOfTheMenusExportIsShownToTheUserInPortuguese) {
    Form->Show();
    Flush();
    ASSERT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+E")));
    Flush();
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(Menu, nullptr);
    QAction* Csv = nullptr;
    for (QAction* A : Menu->actions()) {
        // Menu texts may carry an ampersand marking the shortcut letter, so it is removed before
        // comparing. The text is a copy, and the action itself stays unchanged.
        Csv = A->text().remove(u'&') == QLatin1String("CSV") ? A : Csv;
    }
    ASSERT_NE(Csv, nullptr);
    const QString Faltando = Pasta->filePath(QStringLiteral("nao/existe/lista.csv"));
    Script.ExpectSaveFile().Answer(Faltando);
    // Both dialogs are announced in the order they appear: first the save question, then the error
    // message. Both must be queued before the trigger, which runs the export.
    Script.ExpectMessage(QStringLiteral("Não foi possível gravar o arquivo"));
    // Goes through the menu action as a user's click would, unlike the direct calls above. The
    // error has to end in a message to the user instead of reaching the test as an exception.
    Csv->trigger();
    Flush();
    Menu->close();
    EXPECT_FALSE(QFile::exists(Faltando));
}

}  // namespace
