// The data-bound HTML frame over a client dataset on an offscreen form: its tag commands with
// scripted prompts, the link list beside the program, the table command and the preview file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nDBRichEdit_U.h"
#include "frames/nFraCtrlDBHtml_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImgList.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nListBox_U.h"
#include "ui/nPanel_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Stands in for the program's image module. Both overrides return the same list, which this class
// creates empty, so the buttons receive a list but find no picture at their index.
class TImagensTeste : public TnDMImage {
public:
    TImagensTeste() : FLista(std::make_unique<TImageList>(nullptr)) {}
    TImageList* ImageList() const override { return FLista.get(); }
    TImageList* ImageListDialogo() const override { return FLista.get(); }

private:
    std::unique_ptr<TImageList> FLista;
};

// Form owns the scroll box and the frames, while Dono owns the dataset and the data source. Tests
// build a frame with Quadro, queue the dialog answers in Script and then click, because each
// dialog is answered from inside the click that opens it.
class FraCtrlDBHtmlTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        // Runs once, before the first SetUp of the suite, so the data and frame layers are
        // initialised before a dataset or a frame is created.
        nData::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        // The raw pointer does not own the box: Form is passed as its owner and frees it in
        // TearDown.
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 690, 490);
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        // The field definition has to come before CreateDataSet, which builds the table from the
        // definitions, and the record can be appended only once the dataset is open.
        Dados->FieldDefs()->Add(QStringLiteral("HTML"), ftMemo);
        Dados->CreateDataSet();
        Dados->AppendRecord({QStringLiteral("ola mundo")});
        Dados->First();
        // Replaces the opener of addresses, so a preview is recorded in Abertos and no browser
        // starts. Returning true reports the opening as done. The lambda holds this fixture's
        // address, so TearDown has to reset the opener before the fixture is destroyed.
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& U) {
            Abertos.push_back(U);
            return true;
        });
        // The link list lies in the program's folder and outlives a test. A copy left by an
        // interrupted run would make the link command show a list where the tests expect two
        // prompts, so it is removed before as well as after each test.
        QFile::remove(ArquivoLinks());
    }

    void TearDown() override {
        QFile::remove(ArquivoLinks());
        // Form goes first and takes the frames with it while the data source they are bound to
        // still exists. Dono then frees the dataset and the source.
        Form.reset();
        Dono.reset();
        // The registered module may be a local of the test body, already destroyed at this point.
        // The global pointer is cleared so that the next test starts without a module.
        nDMImage_U::DefinirDMImage(nullptr);
        nUtilHelp::ReiniciarAjuda();
        testutil::TScriptedFixture::TearDown();
    }

    static QString ArquivoLinks() { return QDir(rtl::ProgramFolder()).filePath(QStringLiteral("ListaLinks.txt")); }

    // Builds a frame bound to the HTML field of the current record, "ola mundo". The data source
    // is set before the field name, since the field is looked up through it. Form owns the result,
    // so a test need not delete it, though it may do so earlier.
    TnFraCtrlDBHtml* Quadro() {
        auto* Fra = new TnFraCtrlDBHtml(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("HTML"));
        // The frame gets its own label width back, so the editor's left edge follows this frame's
        // label and not that of another frame on the form.
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    // The next input box: its caption, prompt and starting text checked, then Resposta confirmed
    // (nullptr: cancelled).
    void Responder(const char* Titulo, const char* Prompt, const char* Inicial, const char* Resposta) {
        // This only queues the answer; the handler runs later, when the command opens its dialog
        // and Responder has already returned. The arguments are therefore captured by value, and
        // the texts they point to must live until then, as literals do. Calls are made in the
        // order in which the prompts appear.
        Script.ExpectModal(QString::fromUtf8(Titulo)).Do([=](TModalWindow& W) {
            TLiveWindow L(W);
            auto* Rotulo = dynamic_cast<TForm&>(W).FindComponent(QStringLiteral("lblPrompt"));
            ASSERT_NE(Rotulo, nullptr);
            EXPECT_EQ(S(dynamic_cast<TnLabel*>(Rotulo)->Caption()), Prompt);
            auto* Edit = dynamic_cast<TForm&>(W).FindComponent(QStringLiteral("edtValor"));
            EXPECT_EQ(S(dynamic_cast<TControl*>(Edit)->Text()), Inicial) << Prompt;
            // Null and an empty string are different cases: null closes the dialog with mrCancel,
            // while "" is typed in and confirmed with OK.
            if (Resposta == nullptr) {
                L.Close(mrCancel);
                return;
            }
            dynamic_cast<TControl*>(Edit)->SetText(QString::fromUtf8(Resposta));
            L.Click("btnOK");
        });
    }

    // Selects [Inicio, Inicio + Tamanho) of the editor.
    static void Selecionar(TnFraCtrlDBHtml* Fra, Integer Inicio, Integer Tamanho) {
        // The start is set before the length because the length counts from it. A length of 0
        // leaves just a caret.
        Fra->nDBRichEdit->SetSelStart(Inicio);
        Fra->nDBRichEdit->SetSelLength(Tamanho);
    }

    // Members are destroyed in reverse order of declaration, which would free Dono before Form.
    // TearDown resets both explicitly to get the opposite order.
    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    // Filled by the opener installed in SetUp, one entry for each address the frame asks to open,
    // in order.
    std::vector<QUrl> Abertos;
};

TEST_F(FraCtrlDBHtmlTest, TheNineButtonsShowTheirActionsHintsAndPictures) {
    // The rows hold pointers to members and not to objects, so one table serves both frames built
    // below. The row order is also the expected order of the buttons on the bar.
    struct TBotao {
        TnSpeedButton* TnFraCtrlDBHtml::*Botao;
        TAction* TnFraCtrlDBHtml::*Acao;
        const char* Dica;
        Integer Imagem;
    };
    const TBotao Tabela[] = {
        {&TnFraCtrlDBHtml::btnHtmlVisualizar, &TnFraCtrlDBHtml::actHtmlVisualizar, "Visualizar", 125},
        {&TnFraCtrlDBHtml::btnHtmlLink, &TnFraCtrlDBHtml::actHtmlLink, "Acrescentar Link", 147},
        {&TnFraCtrlDBHtml::btnHtmlLinkEmail, &TnFraCtrlDBHtml::actHtmlLinkEmail, "Acrescentar Link para e-mail", 66},
        {&TnFraCtrlDBHtml::btnHtmlPalavraChave, &TnFraCtrlDBHtml::actHtmlPalavraChave,
         "Acrescentar Palavra Chave (Âncora)", 152},
        {&TnFraCtrlDBHtml::btnHtmlTable, &TnFraCtrlDBHtml::avtHtmlTable, "Inserir código para tabela", 151},
        {&TnFraCtrlDBHtml::btnHtmlColor, &TnFraCtrlDBHtml::actHtmlColor, "Altera a Cor do Texto Selecionado", 251},
        {&TnFraCtrlDBHtml::btnHtmlNegrito, &TnFraCtrlDBHtml::actHtmlNegrito, "Acrescentar formatação de negrito", 148},
        {&TnFraCtrlDBHtml::btnHtmlItalico, &TnFraCtrlDBHtml::actHtmlItalico, "Acrescentar formatação de itálico", 149},
        {&TnFraCtrlDBHtml::btnHtmlSublinhado, &TnFraCtrlDBHtml::actHtmlSublinhado,
         "Acrescentar formatação de sublinhado", 150},
    };
    // Built before an image module is registered, so its action list has no images and its buttons
    // have to show captions.
    auto* Sem = Quadro();
    EXPECT_EQ(Sem->nActionListHtml->Images(), nullptr) << "no image module: no pictures";
    // Flat buttons without pictures would not be seen: each keeps a short caption then.
    for (const TBotao& B : Tabela) {
        EXPECT_FALSE((Sem->*B.Botao)->Caption().isEmpty()) << B.Dica;
    }
    EXPECT_TRUE(Sem->btnHtmlNegrito->Font()->Style().Contains(fsBold));
    TImagensTeste Imagens;
    nDMImage_U::DefinirDMImage(&Imagens);
    // A second frame is needed because the first was built without the module, and the pictures
    // are checked on one built after DefinirDMImage.
    auto* Fra = Quadro();
    EXPECT_EQ(Fra->nActionListHtml->Images(), Imagens.ImageList());
    // Starts below 0 so that a first button placed at 0 still passes the strict comparison.
    Integer Esquerda = -1;
    for (const TBotao& B : Tabela) {
        TnSpeedButton* Botao = Fra->*B.Botao;
        TAction* Acao = Fra->*B.Acao;
        EXPECT_EQ(S(Acao->Hint()), B.Dica);
        EXPECT_EQ(S(Botao->Hint()), B.Dica);
        EXPECT_EQ(Acao->ImageIndex(), B.Imagem) << B.Dica;
        EXPECT_EQ(Botao->ImageIndexDefault(), B.Imagem) << B.Dica;
        EXPECT_EQ(Botao->Images(), Imagens.ImageList());
        // A caption is dropped only when the picture exists, that is, when its index lies below
        // the list's count. With an empty list, 125 < 0 is false, so "Visualizar" must keep its
        // caption even though a list is assigned.
        EXPECT_EQ(Botao->Caption().isEmpty(), B.Imagem < Imagens.ImageList()->Count()) << B.Dica;
        EXPECT_EQ(S(Acao->Category()), "Html");
        EXPECT_EQ(Acao->ActionList(), Fra->nActionListHtml);
        EXPECT_EQ(Botao->Parent(), Fra->npActions);
        EXPECT_GT(Botao->Left(), Esquerda) << "left to right, as in the table";
        Esquerda = Botao->Left();
    }
    // The bar keeps the editor's left and width.
    for (Integer Largura : {420, 640}) {
        // The second width is larger than the first, so the layout is checked both after the frame
        // was narrow and after it grew again.
        Fra->SetWidth(Largura);
        EXPECT_EQ(Fra->npActions->Left(), Fra->nDBRichEdit->Left());
        EXPECT_EQ(Fra->npActions->Width(), Fra->nDBRichEdit->Width());
        // The editor ends one pixel before the frame's right edge. With a left of 100 and a client
        // width of 420, for example, it would be 319 wide.
        EXPECT_EQ(Fra->nDBRichEdit->Width(), Fra->ClientWidth() - Fra->nDBRichEdit->Left() - 1);
    }
    EXPECT_TRUE(Fra->nDBRichEdit->WordWrap());
}

TEST_F(FraCtrlDBHtmlTest, TagCommandsWrapTheSelectionOrGoInAtTheCaret) {
    auto* Fra = Quadro();
    Selecionar(Fra, 3, 0);  // "ola| mundo"
    Fra->btnHtmlNegrito->Click();
    EXPECT_EQ(S(Fra->Text()), "ola<b></b> mundo");
    EXPECT_EQ(Dados->State(), dsEdit) << "the command edits the record";
    Fra->SetText(QStringLiteral("ola mundo"));
    struct TCaso {
        TAction* TnFraCtrlDBHtml::*Acao;
        const char* Texto;
    };
    for (const TCaso& C : {TCaso{&TnFraCtrlDBHtml::actHtmlItalico, "<i>ola</i> mundo"},
                           TCaso{&TnFraCtrlDBHtml::actHtmlSublinhado, "<u>ola</u> mundo"},
                           TCaso{&TnFraCtrlDBHtml::actHtmlNegrito, "<b>ola</b> mundo"}}) {
        // Each command leaves its tags in the text, so the text is put back before the next one.
        // Otherwise the positions 0 to 3 would no longer cover "ola".
        Fra->SetText(QStringLiteral("ola mundo"));
        Selecionar(Fra, 0, 3);
        (Fra->*C.Acao)->Execute();
        EXPECT_EQ(S(Fra->Text()), C.Texto);
    }
    // White from the colour dialog.
    Fra->SetText(QStringLiteral("ola mundo"));
    // Position 4 is the "m" after "ola " and 5 characters reach the end, so "mundo" is selected.
    Selecionar(Fra, 4, 5);
    // Queued before the click, because the dialog is modal and the click does not return until it
    // is closed.
    Script.ExpectModal(QStringLiteral("Cor")).Do([](TModalWindow& W) {
        dynamic_cast<TColorDialogForm&>(W).SetCor(clWhite);
        TLiveWindow(W).Click("ButtonOK");
    });
    Fra->btnHtmlColor->Click();
    EXPECT_EQ(S(Fra->Text()), "ola <span style=\"color:ffffff\">mundo</span>");
    Selecionar(Fra, 0, 3);
    Script.ExpectModal(QStringLiteral("Cor")).Cancel();
    Fra->btnHtmlColor->Click();
    EXPECT_EQ(S(Fra->Text()), "ola <span style=\"color:ffffff\">mundo</span>") << "cancelled: nothing";
    // The dataset is still in edit from the earlier commands, the cancelled dialog included. Post
    // stores the editor's text in the field, which is then read without going through the frame.
    Dados->Post();
    EXPECT_EQ(S(Dados->FieldByName("HTML")->AsString()), "ola <span style=\"color:ffffff\">mundo</span>");
}

TEST_F(FraCtrlDBHtmlTest, AnchorAndMailPromptsBuildTheirTagsAndAnEmptyAnswerChangesNothing) {
    auto* Fra = Quadro();
    Selecionar(Fra, 0, 3);
    // The selected "ola" is offered as the starting text, and the answer "topo" replaces it
    // between the tags.
    Responder("Inserir Âncora", "Informe a palavra para âncora:", "ola", "topo");
    Fra->btnHtmlPalavraChave->Click();
    EXPECT_EQ(S(Fra->Text()), "<index>topo</index> mundo");

    Fra->SetText(QStringLiteral("escreva"));
    Selecionar(Fra, 0, 7);
    // The mail command asks twice: the address starts from the selection, the link text starts
    // empty. The finished tag takes the place of the 7 selected characters.
    Responder("Inserir Link para E-mail", "Informe o endereço de e-mail:", "escreva", "a@b.c");
    Responder("Inserir Link para E-mail", "Informe o texto para o link:", "", "Fale conosco");
    Fra->btnHtmlLinkEmail->Click();
    EXPECT_EQ(S(Fra->Text()), "<a href=\"mailto:a@b.c\">Fale conosco</a>");

    // Empty answers end the commands without a change.
    Fra->SetText(QStringLiteral("x"));
    // A caret after the "x" with nothing selected, so the prompts below start empty.
    Selecionar(Fra, 1, 0);
    Responder("Inserir Âncora", "Informe a palavra para âncora:", "", "");
    Fra->btnHtmlPalavraChave->Click();
    // The address is valid here and the second prompt is cancelled. One missing answer is enough
    // to leave the text alone.
    Responder("Inserir Link para E-mail", "Informe o endereço de e-mail:", "", "a@b.c");
    Responder("Inserir Link para E-mail", "Informe o texto para o link:", "", nullptr);
    Fra->btnHtmlLinkEmail->Click();
    // A single prompt is queued because an empty link text ends the command before it asks for the
    // address.
    Responder("Inserir Link", "Informe o texto para o link:", "", "");
    Fra->btnHtmlLink->Click();
    EXPECT_EQ(S(Fra->Text()), "x");
}

TEST_F(FraCtrlDBHtmlTest, TheLinkListBesideTheProgramOffersItsNamesSorted) {
    auto* Fra = Quadro();
    // Without the file: text, then address.
    Selecionar(Fra, 0, 3);
    Responder("Inserir Link", "Informe o texto para o link:", "ola", "Site");
    Responder("Inserir Link", "Informe o endereço para o link:", "", "http://s.t");
    Fra->btnHtmlLink->Click();
    EXPECT_EQ(S(Fra->Text()), "<a href=\"http://s.t\">Site</a> mundo");

    {
        // The block closes the file at its end, so its content is on disk before the command reads
        // it.
        QFile F(ArquivoLinks());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("Receita|http://a.b\r\n\r\nhttp://c.d\r\nSem barra\r\nDupla|http://e.f|g\r\n");
    }
    struct TCaso {
        const char* Nome;
        const char* Texto;
    };
    for (const TCaso& C : {TCaso{"Receita", "<a href=\"http://a.b\">Receita</a>"},
                           TCaso{"http://c.d", "<a href=\"http://c.d\">http://c.d</a>"},
                           TCaso{"Dupla", "<a href=\"http://e.f|g\">Dupla</a>"}}) {
        // Starts from an empty editor, so the text afterwards is exactly the inserted tag.
        Fra->SetText(QString());
        Script.ExpectModal(QStringLiteral("Inserir Link")).Do([&C](TModalWindow& W) {
            auto& Lista = dynamic_cast<TnListBoxForm&>(W);
            QStringList Nomes;
            for (Integer I = 0; I < Lista.nListBox()->Items()->Count(); ++I) {
                Nomes << Lista.nListBox()->Items()->Strings(I);
            }
            EXPECT_EQ(S(Nomes.join(u',')), ",Dupla,http://c.d,Receita,Sem barra") << "sorted, case ignored";
            Lista.nListBox()->SetItemIndex(Nomes.indexOf(QString::fromLatin1(C.Nome)));
            TLiveWindow(W).Click("ButtonOK");
        });
        Fra->btnHtmlLink->Click();
        EXPECT_EQ(S(Fra->Text()), C.Texto);
    }
    Script.ExpectModal(QStringLiteral("Inserir Link")).Cancel();
    Fra->SetText(QStringLiteral("y"));
    Fra->btnHtmlLink->Click();
    EXPECT_EQ(S(Fra->Text()), "y");

    // A list of 100,000 lines.
    {
        QFile F(ArquivoLinks());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int I = 0; I < 100000; ++I) {
            F.write(QStringLiteral("Nome %1|http://n%1.b\r\n").arg(I, 6, 10, QLatin1Char('0')).toLatin1());
        }
    }
    Script.ExpectModal(QStringLiteral("Inserir Link")).Do([](TModalWindow& W) {
        auto& Lista = dynamic_cast<TnListBoxForm&>(W);
        EXPECT_EQ(Lista.nListBox()->Items()->Count(), 100000);
        Lista.nListBox()->SetItemIndex(99999);
        TLiveWindow(W).Click("ButtonOK");
    });
    Fra->SetText(QString());
    Fra->btnHtmlLink->Click();
    EXPECT_EQ(S(Fra->Text()), "<a href=\"http://n099999.b\">Nome 099999</a>");
}

TEST_F(FraCtrlDBHtmlTest, TheTableCommandBuildsRowsOfCellsAndRefusesBadSizes) {
    // The first argument is the number of columns and the second the number of rows: 3 and 2 give
    // two rows of three cells.
    EXPECT_EQ(S(nFraCtrlDBHtml::TextoTabela(3, 2)),
              "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"> \r\n"
              " <tr>\r\n  <td></td>\r\n  <td></td>\r\n  <td></td>\r\n </tr>\r\n"
              " <tr>\r\n  <td></td>\r\n  <td></td>\r\n  <td></td>\r\n </tr>\r\n"
              "</table>\r\n");
    auto* Fra = Quadro();
    Fra->SetText(QString());
    Responder("Inserir Tabela", "Informe o número de colunas:", "2", "3");
    Responder("Inserir Tabela", "Informe o número de linhas:", "2", "2");
    Fra->btnHtmlTable->Click();
    // The editor's text has "\n" where the builder writes "\r\n", so the expected text is
    // converted before comparing.
    EXPECT_EQ(S(Fra->Text()), S(nFraCtrlDBHtml::TextoTabela(3, 2).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));

    struct TCaso {
        const char* Colunas;
        const char* Linhas;  // nullptr: not asked
        const char* Mensagem;
    };
    // Two kinds of refusal. Text that is no number, or a zero, is dropped silently, and the rows
    // are still asked for after a bad column count. A value out of range shows a message at once,
    // so "1001" and "-3" never reach the second prompt. "99999999999" does not fit in 32 bits and
    // must be refused as well, not wrap to some accepted number.
    for (const TCaso& C : {TCaso{"x", "2", nullptr}, TCaso{"0", "2", nullptr}, TCaso{"2", "0", nullptr},
                           TCaso{"2", "abc", nullptr}, TCaso{"1001", nullptr, "Número de colunas inválido."},
                           TCaso{"-3", nullptr, "Número de colunas inválido."},
                           TCaso{"2", "99999999999", "Número de linhas inválido."}}) {
        Fra->SetText(QStringLiteral("z"));
        Responder("Inserir Tabela", "Informe o número de colunas:", "2", C.Colunas);
        if (C.Linhas != nullptr) {
            Responder("Inserir Tabela", "Informe o número de linhas:", "2", C.Linhas);
        }
        if (C.Mensagem != nullptr) {
            // Queued after the prompts because the message appears once the offending answer has
            // been given.
            testutil::ExpectMessage(Script, QString::fromUtf8(C.Mensagem), QStringLiteral("button0"));
        }
        Fra->btnHtmlTable->Click();
        EXPECT_EQ(S(Fra->Text()), "z") << C.Colunas << " " << (C.Linhas ? C.Linhas : "-");
    }
    // Cancelling a prompt takes its default "2".
    Fra->SetText(QString());
    Responder("Inserir Tabela", "Informe o número de colunas:", "2", nullptr);
    Responder("Inserir Tabela", "Informe o número de linhas:", "2", "1");
    Fra->btnHtmlTable->Click();
    // The cancelled column prompt counts as 2 and the answered row prompt as 1, hence a table of
    // one row with two cells.
    EXPECT_EQ(S(Fra->Text()), S(nFraCtrlDBHtml::TextoTabela(2, 1).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
}

TEST_F(FraCtrlDBHtmlTest, ThePreviewIsANewPrivateFileOpenedAndRemovedWithTheFrame) {
    auto* Fra = Quadro();
    // Three characters that need care in the file: a line break, a NUL and a letter outside ASCII.
    Fra->SetText(QStringLiteral("a\nb") + QChar(0) + QStringLiteral("ç"));
    Fra->btnHtmlVisualizar->Click();
    Fra->btnHtmlVisualizar->Click();
    ASSERT_EQ(Fra->ArquivosVisualizacao().size(), 2);
    ASSERT_EQ(Abertos.size(), 2u);
    const QString Primeiro = Fra->ArquivosVisualizacao().at(0);
    EXPECT_NE(S(Primeiro), S(Fra->ArquivosVisualizacao().at(1))) << "a new file each time";
    EXPECT_EQ(S(Abertos[0].toLocalFile()), S(Primeiro));
    EXPECT_FALSE(QFileInfo(Primeiro).absolutePath() == QDir::currentPath());
    EXPECT_EQ(QFileInfo(Primeiro).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0)
        << "mode 0600";
    QFile F(Primeiro);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Bytes = F.readAll();
    // The line break turns into a paragraph boundary, the NUL into a blank, and "ç" into the
    // single byte of the Windows-1252 code page.
    EXPECT_EQ(Bytes, rtl::codepage::Encode(QStringLiteral(
                         "<html><body><p align=\"justify\">a</p><p align=\"justify\">b ç</body></html>")))
        << "Windows-1252, one line";
    EXPECT_FALSE(Bytes.contains('\n'));
    // Copied before the delete, since the frame's own list goes away with it.
    const QStringList Arquivos = Fra->ArquivosVisualizacao();
    // Deleting the frame also takes it off Form's list of owned components, so resetting Form in
    // TearDown does not free it again.
    delete Fra;
    for (const QString& A : Arquivos) {
        EXPECT_FALSE(QFileInfo::exists(A)) << S(A);
    }
}

TEST_F(FraCtrlDBHtmlTest, EnterMakesALineAndOtherKeysStillReachTheFrame) {
    auto* Fra = Quadro();
    // The form has to be visible before the editor can take the focus, and the key press goes to
    // the focused control.
    Form->SetVisible(true);
    TLiveWindow Janela(*Form);
    Fra->nDBRichEdit->SetFocus();
    Fra->nDBRichEdit->SetSelStart(3);
    Janela.PressKey(VK_RETURN);
    EXPECT_EQ(S(Fra->Text()), "ola\n mundo");
    EXPECT_TRUE(Fra->nDBRichEdit->Focused()) << "Enter stays in the editor";
    Janela.Type("nDBRichEdit", QStringLiteral("x"));
    EXPECT_EQ(S(Fra->Text()), "ola\nx mundo");
    Dados->Post();
    // The field stores the line break as "\r\n", although the editor's text showed "\n".
    EXPECT_EQ(S(Dados->FieldByName("HTML")->AsString()), "ola\r\nx mundo");
}

}  // namespace
