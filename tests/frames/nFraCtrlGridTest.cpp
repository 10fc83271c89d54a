// The grid frames over their in-memory table and a bound client dataset: columns from the
// definition, the text in its three loaded forms, failures, keys, the dialog, heights, and the
// JSON converter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <sys/resource.h>
#include <memory>

#include "core/nUtilMini/Modos.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraCtrlDBGrid_U.h"
#include "frames/nFraCtrlNDGrid_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nJSONDatasetLoader_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Forms.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nDBGrid_U.h"

namespace {

// Gives UTF-8 text, so accented captions and messages compare byte for byte with the literals.
std::string S(const QString& T) {
    return T.toStdString();
}

// The column definition used by most tests: one line per column, the name followed by its settings
// in brackets. CODIGO comes first, which matters for the plain code list, as that fills the first
// column.
const char* const Colunas =
    "CODIGO[DataType=ftInteger]\nNOME[DataType=ftString,Size=60,DisplayLabel=Nome]";

void Tecla(QWidget* W, int Key, Qt::KeyboardModifiers Mod = Qt::NoModifier, const QString& Texto = QString()) {
    // sendEvent delivers the key at once, without the event loop, so the effect can be checked on
    // the next line. Characters are sent with key 0 and only their text; F3, Enter and the like go
    // by their key code.
    QKeyEvent Press(QEvent::KeyPress, Key, Mod, Texto);
    QApplication::sendEvent(W, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Mod, Texto);
    QApplication::sendEvent(W, &Release);
}

// Rows as "CODIGO:NOME;..." from the frame's table.
std::string Linhas(TnClientDataSet* Cds) {
    // Walks the dataset with its own cursor and leaves it at the end, so a test that goes on
    // editing has to position it again. Empty values give empty parts: a row with code 2 and no
    // name reads "2:".
    QStringList L;
    Cds->First();
    while (!Cds->Eof()) {
        QStringList Campos;
        for (Integer I = 0; I < Cds->Fields()->Count(); ++I) {
            Campos << Cds->Fields()->Fields(I)->AsString();
        }
        L << Campos.join(u':');
        Cds->Next();
    }
    return S(L.join(u';'));
}

// Base for the grid tests: a form that owns the frames made on it. The suite set-up also runs for
// the bound fixture derived from this one.
class FraGridTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 900, 500);
    }
    // Builds an unbound grid frame from column lines. The field is a memo because it holds the
    // whole table as text, and its NomesValores holds the columns; both must be filled in before
    // Configurar, which creates the columns from them.
    TnFraCtrlNDGrid* NovoND(const QString& Linhas) {
        auto* Fra = new TnFraCtrlNDGrid(Form.get());
        Fra->SetParent(Form.get());
        TField* F = Fra->CriarField(ftMemo);
        F->SetDisplayLabel(QStringLiteral("Itens"));
        dynamic_cast<ICampoDefinido*>(F)->Definicao()->NomesValores()->SetText(Linhas);
        Fra->Configurar();
        return Fra;
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(FraGridTest, ColumnsComeFromTheDefinitionAndTheTextIsAPacket) {
    TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
    TnClientDataSet* Cds = Fra->Grade().nCds;
    ASSERT_EQ(Cds->Fields()->Count(), 2);
    EXPECT_EQ(Cds->Fields()->Fields(0)->DataType(), ftInteger);
    EXPECT_EQ(Cds->Fields()->Fields(1)->Size(), 60);
    EXPECT_EQ(S(Fra->Grade().nDBGrid->Columns()->Items(1)->Title()->Caption()), "Nome");
    // The short form, a plain list of codes: each becomes a row with only the first column filled,
    // so two rows are expected in the packet.
    Fra->SetText(QStringLiteral("1,2"));
    const QString Texto = Fra->Text();
    EXPECT_TRUE(Texto.startsWith(u"<?xml")) << S(Texto);
    // The space after FIELD matters: without it the enclosing FIELDS tag would be counted as well.
    EXPECT_EQ(Texto.count(QStringLiteral("<FIELD ")), 2);
    // Read back by a plain client dataset that knows nothing of the frame, which shows that the
    // packet carries its own structure and rows.
    TClientDataSet Leitor;
    Leitor.SetXMLData(Texto);
    EXPECT_EQ(Leitor.Fields()->Count(), 2);
    EXPECT_EQ(Leitor.RecordCount(), 2);
    EXPECT_EQ(S(Fra->ControleInterno() == Fra->Grade().nDBGrid ? QStringLiteral("grid") : QString()), "grid");
}

TEST_F(FraGridTest, ALineWithoutUsableTypeStopsConfigurar) {
    // Four ways to end up without a type: an unknown type name, other settings only, no settings
    // at all, and a dictionary name that was never registered. Each must stop with the same
    // message.
    for (const char* Linha : {"CODIGO[DataType=ftNothing]", "CODIGO[Size=3]", "CODIGO", "CODIGO[Dicionario=NAOEXISTE]"}) {
        auto* Fra = new TnFraCtrlNDGrid(Form.get());
        TField* F = Fra->CriarField(ftMemo);
        // NovoND is not used here because it calls Configurar itself, and the exception has to be
        // caught around that call alone.
        dynamic_cast<ICampoDefinido*>(F)->Definicao()->NomesValores()->SetText(QString::fromUtf8(Linha));
        try {
            Fra->Configurar();
            // Reached only when Configurar raised nothing.
            ADD_FAILURE() << Linha;
        } catch (const std::exception& E) {
            EXPECT_NE(std::string(E.what()).find(
                          "É necessário configurar o DataType ou o Dicionário para frames do tipo ntcGrid"),
                      std::string::npos)
                << Linha << ": " << E.what();
        }
    }
}

TEST_F(FraGridTest, ADictionaryEntryTakesTheFieldsClassAndSettings) {
    // A function-local static, so the model is registered once even if the test is repeated in the
    // same process. The dataset has no owner and is never freed, which keeps its field alive for
    // as long as the dictionary may refer to it.
    static TComponent* Modelos = [] {
        auto* M = new TnClientDataSetMem(nullptr);
        auto* F = new TnStringField(M);
        F->SetFieldName(QStringLiteral("GRADECLIENTE"));
        F->SetSize(33);
        F->SetDisplayLabel(QStringLiteral("Cliente"));
        F->SetDataSet(M);
        nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
        return M;
    }();
    (void)Modelos;
    TnFraCtrlNDGrid* Fra = NovoND(QStringLiteral("CLI[Dicionario=GRADECLIENTE]"));
    TField* F = Fra->Grade().nCds->FindField(QStringLiteral("CLI"));
    ASSERT_NE(F, nullptr);
    // The definition line names no type at all: both the class and the label "Cliente" can only
    // come from the registered model field.
    EXPECT_NE(dynamic_cast<TnStringField*>(F), nullptr);
    EXPECT_EQ(S(F->DisplayLabel()), "Cliente");
}

TEST_F(FraGridTest, TextsLoadByTheirForm) {
    TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
    TnClientDataSet* Cds = Fra->Grade().nCds;
    // JSON objects are matched to the columns by name; the second has no NOME, so that cell stays
    // empty.
    Fra->SetText(QStringLiteral(R"([{"CODIGO":"1","NOME":"A"},{"CODIGO":"2"}])"));
    EXPECT_EQ(Linhas(Cds), "1:A;2:");
    Fra->SetText(QString());
    EXPECT_EQ(Linhas(Cds), "1:A;2:") << "an empty text keeps the rows";
    // A list replaces the rows instead of adding to them, and fills only CODIGO.
    Fra->SetText(QStringLiteral("1,2,3"));
    EXPECT_EQ(Linhas(Cds), "1:;2:;3:");

    // A packet of as many columns replaces the table; one of three is copied by name.
    TnFraCtrlNDGrid* Outro = NovoND(QString::fromUtf8(Colunas));
    Outro->SetText(QStringLiteral(R"([{"CODIGO":"7","NOME":"Sete"}])"));
    // One frame's text is another's input: this packet has the grid's two columns, so it can be
    // taken over whole.
    Fra->SetText(Outro->Text());
    EXPECT_EQ(Linhas(Cds), "7:Sete");
    // Three columns in another order. Copying by position would put "x" into CODIGO; copying by
    // name gives "9:Nove" and drops EXTRA, so the grid still has its own two columns.
    TnFraCtrlNDGrid* Tres = NovoND(QStringLiteral("EXTRA[DataType=ftString,Size=5]\nNOME[DataType=ftString,Size=60]\n"
                                                  "CODIGO[DataType=ftInteger]"));
    Tres->SetText(QStringLiteral(R"([{"EXTRA":"x","NOME":"Nove","CODIGO":"9"}])"));
    Fra->SetText(Tres->Text());
    EXPECT_EQ(Linhas(Cds), "9:Nove");
    ASSERT_EQ(Cds->Fields()->Count(), 2);
}

TEST_F(FraGridTest, ATextThatDoesNotLoadLeavesTheColumnsEmpty) {
    TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
    TnClientDataSet* Cds = Fra->Grade().nCds;
    // Arrays nested 200,000 deep: the reader has to refuse them without exhausting the stack.
    const QString Profundo = QString(200000, u'[') + QString(200000, u']');
    const QByteArray Invalido("[{\"NOME\":\"\xff\xfe\"}", 15);
    for (const QString& Ruim : {QStringLiteral("<?xml version=\"1.0\"?><DATAPACKET"), QStringLiteral("[{\"CODIGO\":"),
                                QStringLiteral(R"([{"CODIGO":"1"},2])"), Profundo, QStringLiteral("{\"a\":1}"),
                                QString::fromLatin1(Invalido), QStringLiteral("[\"\0\"]")}) {
        // Rows are loaded before each bad text, so the count of 0 shows that the failed load
        // emptied the table and not that it was empty from the start.
        Fra->SetText(QStringLiteral("1,2"));
        Fra->SetText(Ruim);
        // A failed load must leave a usable grid: the dataset open, without rows, and with both
        // defined columns, even if the reader had already begun to replace the structure.
        EXPECT_TRUE(Cds->Active()) << S(Ruim.left(40));
        EXPECT_EQ(Cds->RecordCount(), 0) << S(Ruim.left(40));
        EXPECT_EQ(Cds->Fields()->Count(), 2) << S(Ruim.left(40));
    }
}

// The process's peak resident memory so far.
long PicoMemoriaKB() {
    struct rusage R {};
    // On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls, so a short
    // spike between two calls still shows in the difference.
    getrusage(RUSAGE_SELF, &R);
    return R.ru_maxrss;
}

// A packet of the frame's structure, rows of ANome up to Bytes; without its closing tags when
// Quebrado.
QString Pacote(TnFraCtrlNDGrid* Fra, const QString& ANome, qsizetype Bytes, bool Quebrado) {
    // The frame itself writes a one-row packet, which is then cut into head, row and tail. The row
    // is repeated between them, so the large text has exactly the structure the frame produces.
    Fra->SetText(QStringLiteral(R"([{"CODIGO":"1","NOME":"%1"}])").arg(ANome));
    const QString Um = Fra->Text();
    // With the trailing space this finds the first row and not the ROWDATA tag in front of it.
    const qsizetype Inicio = Um.indexOf(QStringLiteral("<ROW "));
    const qsizetype Fim = Um.indexOf(QStringLiteral("</ROWDATA>"));
    EXPECT_GT(Inicio, 0);
    EXPECT_GT(Fim, Inicio);
    const QString Linha = Um.mid(Inicio, Fim - Inicio);
    QString P = Um.left(Inicio);
    // Room for the last row's overshoot and the tail. Without it the string would be reallocated
    // as it grows, and the copies would count in the peak memory measured by the test.
    P.reserve(Bytes + Um.size());
    while (P.size() < Bytes) {
        P += Linha;
    }
    // From Fim on come the closing tags. Leaving them out gives a text whose rows are all well
    // formed and whose error shows only at its very end.
    if (!Quebrado) {
        P += Um.mid(Fim);
    }
    return P;
}

TEST_F(FraGridTest, FullSizeBadTextsLeaveAnEmptyGridAndWideOnesLoadByName) {
    TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
    TnClientDataSet* Cds = Fra->Grade().nCds;
    constexpr qsizetype MB50 = 50LL * 1024 * 1024;
    // Taken before the first large text is made. As the value is a peak, the final difference
    // covers the largest moment of the whole test, building the texts included.
    const long Antes = PicoMemoriaKB();
    // 50 MB of rows whose packet never closes, and the same in JSON; each text made in turn.
    const auto Recusado = [&](const QString& Ruim) {
        SCOPED_TRACE(S(Ruim.left(20)));
        Fra->SetText(QStringLiteral("1,2"));
        Fra->SetText(Ruim);
        EXPECT_TRUE(Cds->Active());
        EXPECT_EQ(Cds->RecordCount(), 0);
        EXPECT_EQ(Cds->Fields()->Count(), 2);
    };
    const QString Nome60(60, u'n');
    // The packet is a temporary, freed when the call ends, so it is not in memory together with
    // the JSON text built next.
    Recusado(Pacote(Fra, Nome60, MB50, true));
    {
        // The text ends in a comma without the closing bracket, so the reader goes through some 50
        // MB of valid objects before it can find the error. The block frees the text before the
        // next case.
        QString Json = QStringLiteral("[");
        const QString Objeto = QStringLiteral(R"({"CODIGO":"1","NOME":"%1"},)").arg(Nome60);
        Json.reserve(MB50 + Objeto.size());
        while (Json.size() < MB50) {
            Json += Objeto;
        }
        Recusado(Json);
    }
    {
        // One value of 50 MB in a column of 60: the frame goes on, with the column's size.
        Fra->SetText(QStringLiteral(R"([{"CODIGO":"1","NOME":")") + QString(MB50, u'x') + QStringLiteral(R"("}])"));
        EXPECT_EQ(Cds->Fields()->Count(), 2);
        // Both outcomes are accepted: the row refused, or kept with its value cut to at most 60
        // characters. More than one row, or a longer value, is not.
        ASSERT_LE(Cds->RecordCount(), 1);
        if (Cds->RecordCount() == 1) {
            EXPECT_LE(Cds->FieldByName(QStringLiteral("NOME"))->AsString().size(), 60);
        }
    }
    {
        // 10,000 columns, CODIGO and NOME among them: a packet is refused by the packet reader
        // (past its field limit), so the grid is left empty; JSON objects of 10,000 members are
        // read by the grid's two names.
        QString Campos, Linha1 = QStringLiteral(R"(<ROW CODIGO="1" NOME="A")"),
                        Linha2 = QStringLiteral(R"(<ROW CODIGO="2" NOME="B")");
        QString Objeto1 = QStringLiteral(R"({"CODIGO":"1","NOME":"A")"), Objeto2 = QStringLiteral(R"({"CODIGO":"2","NOME":"B")");
        // 9,998 extra columns together with CODIGO and NOME make 10,000.
        for (int I = 0; I < 9998; ++I) {
            Campos += QStringLiteral(R"(<FIELD attrname="C%1" fieldtype="string" WIDTH="4"/>)").arg(I);
            Linha1 += QStringLiteral(R"( C%1="z")").arg(I);
            Objeto1 += QStringLiteral(R"(,"C%1":"z")").arg(I);
            Objeto2 += QStringLiteral(R"(,"C%1":"")").arg(I);
        }
        const QString Largo =
            QStringLiteral(R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                           R"(<FIELD attrname="CODIGO" fieldtype="i4"/><FIELD attrname="NOME" fieldtype="string" WIDTH="60"/>)") +
            Campos + QStringLiteral("</FIELDS></METADATA><ROWDATA>") + Linha1 + QStringLiteral("/>") + Linha2 +
            QStringLiteral("/></ROWDATA></DATAPACKET>");
        // Two rows again first, so the 0 afterwards comes from the refused packet.
        Fra->SetText(QStringLiteral("1,2"));
        Fra->SetText(Largo);
        EXPECT_EQ(Cds->RecordCount(), 0);
        ASSERT_EQ(Cds->Fields()->Count(), 2);
        // Each object is still open and gets its closing brace here. Of its 10,000 members only
        // the two the grid knows are taken, and the columns stay two.
        Fra->SetText(u'[' + Objeto1 + QStringLiteral("},") + Objeto2 + QStringLiteral("}]"));
        EXPECT_EQ(Linhas(Cds), "1:A;2:B");
        ASSERT_EQ(Cds->Fields()->Count(), 2);
        // Without either name: a row of empty values.
        Fra->SetText(QStringLiteral("[{") + Objeto1.mid(Objeto1.indexOf(QStringLiteral(R"("C0")"))) + QStringLiteral("}]"));
        EXPECT_EQ(Linhas(Cds), ":");
    }
    // What the readers hold stays within a few times the text (a 50 MB text is 100 MB here).
    EXPECT_LT(PicoMemoriaKB() - Antes, 700L * 1024);
}

TEST_F(FraGridTest, TypingInATimeColumnPassesTheHourFilter) {
    TnFraCtrlNDGrid* Fra = NovoND(QStringLiteral("CODIGO[DataType=ftInteger]\nMINUTOS[DataType=ftInteger,TipoData=ntdMinutoParaHoras]"));
    // The cell editor and the focus need a visible form.
    Form->Show();
    TnClientDataSet* Cds = Fra->Grade().nCds;
    TnDBGrid* G = Fra->Grade().nDBGrid;
    TField* Minutos = Cds->FieldByName(QStringLiteral("MINUTOS"));
    // First makes sure the setting reached the column, since the filter depends on it; otherwise
    // the cases below would fail without showing why.
    ASSERT_EQ(dynamic_cast<ICampoDefinido*>(Minutos)->Definicao()->TipoData(), ntdMinutoParaHoras);
    // Up to three digits of hours and two of minutes, the colon put in once a fourth digit
    // arrives. "12:67" loses its typed colon, the digits 1267 remain and become "126:7". In
    // "123456" the sixth digit finds no place and is dropped.
    struct TCaso {
        const char* Digitado;
        const char* Editor;
    } Casos[] = {
        {"1234", "123:4"},
        // The field takes digits and signs: a typed separator or letter is refused by the grid
        // (the filter puts the ":" in itself).
        {"12,", "12"},
        {"12:67", "126:7"},
        {"1a2", "12"},
        {"12345", "123:45"},
        {"123456", "123:45"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Digitado);
        // Drops the unfinished row of the previous case, so each case types into a fresh row.
        Cds->Cancel();
        Cds->Append();
        G->SetFocus();
        // Column 1 is MINUTOS; the editor opened next belongs to the selected column.
        G->SetSelectedIndex(1);
        G->SetEditorMode(true);
        ASSERT_NE(G->InplaceEditor(), nullptr);
        QWidget* W = G->InplaceEditor()->Widget();
        ASSERT_NE(W, nullptr);
        G->InplaceEditor()->SetText(QString());
        for (const QChar Ch : QString::fromLatin1(C.Digitado)) {
            // One key event per character, because the filter works on each key as it arrives;
            // setting the whole text at once would bypass it.
            Tecla(W, 0, Qt::NoModifier, QString(Ch));
        }
        // Read while the editor is still open, so this is the filtered text itself and not what
        // the field would make of it.
        EXPECT_EQ(S(G->InplaceEditor()->Text()), C.Editor);
    }
    // The other column takes its keys as they come.
    Cds->Cancel();
    Cds->Append();
    G->SetSelectedIndex(0);
    G->SetEditorMode(true);
    G->InplaceEditor()->SetText(QString());
    for (const QChar Ch : QStringLiteral("1234")) {
        Tecla(G->InplaceEditor()->Widget(), 0, Qt::NoModifier, QString(Ch));
    }
    // In the filtered column the same keys gave "123:4", so the filter has to follow the selected
    // column and not the grid.
    EXPECT_EQ(S(G->InplaceEditor()->Text()), "1234");
    Cds->Cancel();
}

TEST_F(FraGridTest, ClearEmptiesTheTableAndCloudModeGivesJson) {
    TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
    Fra->SetText(QStringLiteral(R"([{"CODIGO":"1","NOME":"A"}])"));
    // The mode is set by a free function and not on the frame, so it is switched off again
    // straight after the one reading, before any check. It decides only the form of the text: JSON
    // here, the XML packet otherwise.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, true);
    const QString Json = Fra->Text();
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, false);
    EXPECT_EQ(S(Json), R"([{"CODIGO":"1","NOME":"A"}])");
    Fra->Clear();
    EXPECT_EQ(Fra->Grade().nCds->RecordCount(), 0);
}

TEST_F(FraGridTest, HeightsFollowTheSharedRule) {
    struct Caso {
        Integer Fixos, N, Disponivel, Esperado;
    };
    // In the second case one grid gets all that is left: 500 - 100 = 400. In the third the fixed
    // part uses everything, 300 - 300 = 0, and the frame still gets a height of 125.
    for (const Caso& C : {Caso{100, 2, 300, 122}, Caso{100, 1, 500, 400}, Caso{300, 1, 300, 125}}) {
        TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
        Fra->ConfigurarAltura(C.Fixos, C.N, C.Disponivel);
        EXPECT_EQ(Fra->Height(), C.Esperado) << C.Fixos << " " << C.N << " " << C.Disponivel;
    }
    TnFraCtrlNDGrid* Fra = NovoND(QString::fromUtf8(Colunas));
    Fra->SetWidth(600);
    TnDBGrid* G = Fra->Grade().nDBGrid;
    // One pixel stays free at the right: 600 - 1 = 599.
    EXPECT_EQ(G->Left() + G->Width(), 599);
    // With a click handler set, the frame's button takes room beside the grid. The new width lays
    // the frame out again, and the grid now ends where the button begins.
    Fra->SetOnButtonClick([](TObject*) {});
    Fra->SetWidth(700);
    EXPECT_EQ(G->Left() + G->Width(), 699 - Fra->nBtnClique->Width());
    EXPECT_EQ(Fra->nBtnClique->Left(), G->Left() + G->Width());
}

class FraDBGridTest : public FraGridTest {
protected:
    // Builds a one-record table whose memo field holds the grid's rows as text. The column lines
    // go into the field's definition and the record is posted before the frame exists, because
    // binding it with SetarField both creates the columns and loads the rows.
    void SetUp() override {
        FraGridTest::SetUp();
        Dono = std::make_unique<TComponent>(nullptr);
        Tabela = new TnClientDataSetMem(Dono.get());
        Tabela->FieldDefs()->Add(QStringLiteral("ITENS"), ftMemo, 0);
        Tabela->CreateDataSet();
        Item = Tabela->FieldByName(QStringLiteral("ITENS"));
        dynamic_cast<ICampoDefinido*>(Item)->Definicao()->NomesValores()->SetText(QString::fromUtf8(Colunas));
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Tabela);
        Tabela->Append();
        Item->SetAsString(QStringLiteral(R"([{"CODIGO":"1","NOME":"A"}])"));
        Tabela->Post();
        Fra = new TnFraCtrlDBGrid(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("ITENS"));
        Form->Show();
    }
    // The frame refers to the data source and the field, so the form is destroyed before the owner
    // of both.
    void TearDown() override {
        Form.reset();
        Dono.reset();
        FraGridTest::TearDown();
    }
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Tabela = nullptr;
    TField* Item = nullptr;
    TDataSource* Fonte = nullptr;
    TnFraCtrlDBGrid* Fra = nullptr;
};

TEST_F(FraDBGridTest, BindingLoadsTheFieldAndSetTextWritesIt) {
    TnClientDataSet* Cds = Fra->Grade().nCds;
    EXPECT_EQ(Linhas(Cds), "1:A");
    Fra->SetText(QStringLiteral("5,6"));
    // The field receives the text exactly as given, not the packet the frame would produce from
    // its rows.
    EXPECT_EQ(S(Item->AsString()), "5,6");
    EXPECT_EQ(Tabela->State(), dsEdit);
    // Grid and field part ways here: the grid is emptied by the failed load, while the stored text
    // is kept, so a bad text does not cost the record its data.
    Fra->SetText(QStringLiteral("[{\"CODIGO\":"));
    EXPECT_EQ(S(Item->AsString()), "5,6") << "a text that does not load leaves the field";
    EXPECT_EQ(Cds->RecordCount(), 0);
}

TEST_F(FraDBGridTest, KeysAndToolsWriteThePacketIntoTheField) {
    TnClientDataSet* Cds = Fra->Grade().nCds;
    QWidget* W = Fra->Grade().nDBGrid->Widget();
    // The keys go to the grid's own widget, where its shortcuts are handled.
    Tecla(W, Qt::Key_F3);
    EXPECT_EQ(Cds->State(), dsInsert) << "F3 appends a row";
    Cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(2);
    Cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B"));
    Tecla(W, Qt::Key_F4);
    EXPECT_EQ(Cds->State(), dsBrowse) << "F4 posts";
    // The post in the grid only puts the outer record into edit; saving that record remains a
    // separate step.
    EXPECT_EQ(Tabela->State(), dsEdit);
    {
        TClientDataSet Leitor;
        // The field began as JSON and now holds a packet, so a plain client dataset can read it to
        // count the stored rows.
        Leitor.SetXMLData(Item->AsString());
        EXPECT_EQ(Leitor.RecordCount(), 2) << "the post reached the field";
    }
    // Ctrl+Delete removes the current row without a question; no message is announced to the
    // script for it.
    Tecla(W, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Cds->RecordCount(), 1);
    {
        TClientDataSet Leitor;
        Leitor.SetXMLData(Item->AsString());
        EXPECT_EQ(Leitor.RecordCount(), 1) << "the delete reached the field";
    }
    // The answer has to be queued before the action runs, as the question is modal. Here button1
    // is Não and button0, used below, is the confirmation.
    testutil::ExpectMessage(Script, QStringLiteral("Deseja excluir todos registros ?"), QStringLiteral("button1"));
    Fra->Grade().DataSetClear->Execute();
    EXPECT_EQ(Cds->RecordCount(), 1) << "Não keeps the rows";
    testutil::ExpectMessage(Script, QStringLiteral("Deseja excluir todos registros ?"), QStringLiteral("button0"));
    // This time through the toolbar button, which has to ask the same question and do the same as
    // the action.
    Fra->Grade().ToolButton1->Click();
    EXPECT_EQ(Cds->RecordCount(), 0);
    TClientDataSet Leitor;
    Leitor.SetXMLData(Item->AsString());
    EXPECT_EQ(Leitor.RecordCount(), 0) << "Excluir Todos reached the field";
}

TEST_F(FraDBGridTest, EnterWalksTheColumnsAndPostsPastTheLast) {
    TnClientDataSet* Cds = Fra->Grade().nCds;
    TnDBGrid* G = Fra->Grade().nDBGrid;
    QWidget* W = G->Widget();
    G->SetFocus();
    Cds->First();
    G->SetSelectedIndex(0);
    // The row is put into edit and changed by hand, so that the second Enter has something to
    // post.
    Cds->Edit();
    Cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Z"));
    Tecla(W, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(G->SelectedIndex(), 1);
    Tecla(W, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_NE(Cds->State(), dsEdit) << "past the last column the row is posted";
    // Posting by Enter has to reach the bound field just as F4 does.
    EXPECT_TRUE(Item->AsString().contains(u'Z')) << S(Item->AsString());
}

TEST_F(FraDBGridTest, TheRowsFollowTheRecordSoAnEditNeverWritesAnotherRecordsRows) {
    TnClientDataSet* Cds = Fra->Grade().nCds;
    // A second record with other rows. The grid reloads as the table's cursor moves, without any
    // call to the frame.
    Tabela->Append();
    Item->SetAsString(QStringLiteral(R"([{"CODIGO":"7","NOME":"G"},{"CODIGO":"8","NOME":"H"}])"));
    Tabela->Post();
    EXPECT_EQ(Linhas(Cds), "7:G;8:H") << "the new record's rows";
    Tabela->Append();
    Tabela->Post();
    EXPECT_EQ(Cds->RecordCount(), 0) << "a record without rows shows none";
    // Back from the record without rows to the first one, whose rows must return.
    Tabela->First();
    EXPECT_EQ(Linhas(Cds), "1:A");
    // An edit in the grid writes this record's rows, not the last shown ones.
    Cds->First();
    Cds->Edit();
    Cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Z"));
    Cds->Post();
    // The edit must not move the outer table: it is still at record 1, and the text checked next
    // belongs to that record.
    EXPECT_EQ(Tabela->RecNo(), 1);
    {
        TClientDataSet Leitor;
        Leitor.SetXMLData(Item->AsString());
        EXPECT_EQ(Leitor.RecordCount(), 1);
        EXPECT_EQ(S(Leitor.FieldByName(QStringLiteral("NOME"))->AsString()), "Z");
    }
    // A cancel brings the stored rows back.
    Tabela->Cancel();
    EXPECT_EQ(Linhas(Cds), "1:A");
    // The second record still has its own rows, so the edit in the first one did not spill over.
    Tabela->Next();
    EXPECT_EQ(Linhas(Cds), "7:G;8:H");
}

TEST(JSONDatasetLoaderTest, RowsBecomeFlatObjectsOfText) {
    // These tests use no fixture, so they initialise the data layer themselves.
    nData::Inicializar();
    TnClientDataSetMem T;
    T.FieldDefs()->Add(QStringLiteral("DATA"), ftDateTime, 0);
    T.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat, 0);
    T.FieldDefs()->Add(QStringLiteral("ATIVO"), ftBoolean, 0);
    T.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    T.CreateDataSet();
    T.Append();
    T.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(14, 30, 0, 0));
    T.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(2.5);
    T.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(true);
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Ação"));
    T.Post();
    // A second row with every field empty, to show how the converter writes missing values.
    T.Append();
    T.Post();
    const QString J = TnJSONDatasetLoader::DatasetToJSONArray(&T);
    // Every value is written as text: the date in ISO form without its 14:30, the number with a
    // decimal comma, the boolean as "True". In the empty row the date member is left out
    // altogether, while the other fields appear as empty strings.
    EXPECT_EQ(S(J), S(QStringLiteral(R"([{"DATA":"2024-03-15","VALOR":"2,5","ATIVO":"True","NOME":"Ação"},)"
                                     R"({"VALOR":"","ATIVO":"","NOME":""}])")));
    // The converter walks the dataset with its own cursor and leaves it at the end.
    EXPECT_TRUE(T.Eof());

    // Back into the same structure: ISO dates and texts through the parameter normalisation.
    TnClientDataSetMem Copia;
    // A narrower table: VALOR and ATIVO have no field here and are passed over when loading.
    Copia.FieldDefs()->Add(QStringLiteral("DATA"), ftDate, 0);
    Copia.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    Copia.CreateDataSet();
    TnJSONDatasetLoader::LoadDatasetFromJSONArray(&Copia, J);
    ASSERT_EQ(Copia.RecordCount(), 2);
    Copia.First();
    EXPECT_EQ(S(Copia.FieldByName(QStringLiteral("DATA"))->AsString()), "15/03/2024");
    EXPECT_EQ(S(Copia.FieldByName(QStringLiteral("NOME"))->AsString()), "Ação");
    // A single object is not an array: it raises before any existing row is touched.
    EXPECT_THROW(TnJSONDatasetLoader::LoadDatasetFromJSONArray(&Copia, QStringLiteral("{}")), std::exception);
    EXPECT_EQ(Copia.RecordCount(), 2) << "existing rows stay";
}

TEST(JSONDatasetLoaderTest, ADatasetWithoutFieldsGetsOneStringFieldPerMember) {
    nData::Inicializar();
    TClientDataSet T;
    // An empty text is no error, but it gives no structure either, so the dataset stays closed.
    TnJSONDatasetLoader::LoadDatasetFromJSON(&T, QString());
    EXPECT_FALSE(T.Active());
    // The first object decides the fields, A and B. The number 2 is stored as the text "2", the C
    // of the second object has no field and is dropped, and its missing B is left empty.
    TnJSONDatasetLoader::LoadDatasetFromJSON(&T, QStringLiteral(R"([{"A":"um","B":2},{"A":"dois","C":"x"}])"));
    ASSERT_TRUE(T.Active());
    ASSERT_EQ(T.Fields()->Count(), 2);
    EXPECT_EQ(S(T.Fields()->Fields(0)->FieldName()), "A");
    EXPECT_EQ(S(T.Fields()->Fields(1)->FieldName()), "B");
    ASSERT_EQ(T.RecordCount(), 2);
    T.First();
    EXPECT_EQ(S(T.Fields()->Fields(1)->AsString()), "2");
    T.Next();
    EXPECT_EQ(S(T.Fields()->Fields(0)->AsString()), "dois");
    EXPECT_TRUE(T.Fields()->Fields(1)->AsString().isEmpty());
}

}  // namespace
