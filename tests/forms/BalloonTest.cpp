// Balloon help of the visual form: the help page's element for the focused frame (its key, "a.b"
// falling back to "a", else "CorpoAjuda") wrapped at 75 under the frame's control with its label,
// the control's hint without a page, and hiding by a second press, Esc and deactivation; the
// dataset form's key from a data-bound combo's or check list's selected item.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "forms/nFrmVisDataSet_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDBCheckListBox_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nBalloonControle_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBMemo_U.h"
#include "ui/nLabel_U.h"
#include "ui/nWebBrowser_U.h"
#include "forms/nUtilForm.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

using testforms::Flush;
using testforms::Pressionar;

// The result of the cast is used unchecked, so F must be a field whose class implements
// ICampoDefinido, as the field that CreateDataSet makes here has to.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

// Longer than 75 characters, so it has to wrap, and with single blanks between its words, so that
// wrapped lines joined by one blank give it back exactly.
const QString Longo = QStringLiteral(
    "Nome completo do cliente como consta no cadastro da Receita, sem abreviações, usado nas notas e "
    "nos relatórios do escritório.");

// A test writes its pages with Pagina, puts a frame on the form with Quadro, focuses the control
// and then reads the balloon through Balao.
class BalloonTest : public testforms::TFormAjudaFixture<TnFrmVisDataSet> {
protected:
    // Google Test runs this once per suite, before the first SetUp, and BalloonDBTest inherits it,
    // so both start-up calls must bear being repeated in one process.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    // Replaces a page of the same name. The file closes when F goes out of scope, so the text is
    // on disk before the form looks for it. A failed open leaves only this helper, not the calling
    // test.
    void Pagina(const QString& Nome, const QString& Corpo) {
        QFile F(Pasta->path() + u'/' + Nome);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write((QStringLiteral("<html><body>") + Corpo + QStringLiteral("</body></html>")).toUtf8());
    }
    // The form owns the frame, so it goes with the form unless a test deletes it earlier. ARotulo
    // becomes the balloon's header, and AKeyword the last part of the help address.
    TnFraCtrlNDEdit* Quadro(const QString& AKeyword, const QString& ARotulo) {
        auto* Fra = new TnFraCtrlNDEdit(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetTop(60);
        Fra->CriarField(ftString)->SetDisplayLabel(ARotulo);
        Fra->Configurar();
        Fra->SetHelpKeyword(AKeyword);
        return Fra;
    }
    // Asked of the form at each use and not kept, because the answer changes once a main menu form
    // lends its own balloon.
    TnBalloonHint* Balao() { return Form->BalloonHint(); }
};

TEST_F(BalloonTest, ThePagesElementWrappedUnderTheFrameAndHiddenByASecondPressEscOrDeactivation) {
    // The "outro" paragraph lies outside the element and must not reach the balloon. The keyword
    // NOME.htm is looked up as the file Clientes_NOME.html, although the address below reads
    // Clientes.NOME.htm.
    Pagina(QStringLiteral("Clientes_NOME.html"), QStringLiteral("<p>outro</p><div id=\"CorpoAjuda\">") + Longo +
                                                      QStringLiteral("</div>"));
    TnFraCtrlNDEdit* Fra = Quadro(QStringLiteral("NOME.htm"), QStringLiteral("Nome"));
    Focar(Fra->GetControl());
    EXPECT_EQ(S(Form->GetUrlHelpFile()),
              S(QStringLiteral("mk:@MSITStore:") + Pasta->path() + QStringLiteral("::Clientes.NOME.htm")));

    ASSERT_TRUE(Pressionar(*Form, QStringLiteral("Shift+Alt+I")));
    ASSERT_TRUE(Balao()->Active());
    EXPECT_EQ(S(Balao()->Header()), "Nome");
    EXPECT_EQ(Balao()->Icone(), nbiInfo);
    EXPECT_EQ(Balao()->Control(), Fra->GetControl());
    // Lines are parted by CR LF. Each break takes the place of one blank, so joining with a blank
    // proves that no word was cut, lost or doubled.
    const QStringList Linhas = Balao()->Text().split(QStringLiteral("\r\n"));
    EXPECT_GT(Linhas.size(), 1);
    for (const QString& L : Linhas) {
        EXPECT_LE(L.size(), 75) << S(L);
    }
    EXPECT_EQ(S(Linhas.join(u' ')), S(Longo));
    EXPECT_TRUE(Fra->BalloonCtrlAtivo());
    // Under the control, and no time-out.
    const QPoint Baixo = Fra->GetControl()->Widget()->mapToGlobal(QPoint(0, Fra->GetControl()->Height()));
    // The control's lower edge was mapped to screen coordinates, the ones a window of its own is
    // placed in; the comparison allows a gap below the control.
    EXPECT_GE(Balao()->Janela()->y(), Baixo.y());

    Pressionar(*Form, QStringLiteral("Shift+Alt+I"));
    EXPECT_FALSE(Balao()->Active()) << "pressed again";
    // The frame keeps a flag of its own, which must fall together with the balloon, whether a
    // second press or a deactivation closes it.
    EXPECT_FALSE(Fra->BalloonCtrlAtivo());

    Pressionar(*Form, QStringLiteral("Shift+Alt+I"));
    ASSERT_TRUE(Balao()->Active()) << "the page is already there: shown at once";
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Esc")));
    EXPECT_FALSE(Balao()->Active());
    EXPECT_TRUE(Form->Visible()) << "Esc over the balloon only hides it";

    Pressionar(*Form, QStringLiteral("Shift+Alt+I"));
    ASSERT_TRUE(Balao()->Active());
    // The handler is called directly, so the check does not depend on the window system really
    // moving the activation elsewhere.
    Form->FormDeactivate(Form.get());
    EXPECT_FALSE(Balao()->Active());
    EXPECT_FALSE(Fra->BalloonCtrlAtivo());
}

TEST_F(BalloonTest, WithoutThePageOrItsElementTheControlsHintShows) {
    TnFraCtrlNDEdit* Fra = Quadro(QStringLiteral("CPF.htm"), QStringLiteral("CPF"));
    Fra->GetControl()->SetHint(QStringLiteral("Só os números"));
    Focar(Fra->GetControl());
    Form->ExibirBalloonControle();  // no page in the help folder
    ASSERT_TRUE(Balao()->Active());
    EXPECT_EQ(S(Balao()->Text()), "Só os números");
    EXPECT_EQ(S(Balao()->Header()), "CPF");
    // Hidden between the steps, so that the next Active() can only be true through the next call.
    Form->OcultarBalloonControle();

    // The element holds a single blank, which counts as empty. The filled one has another id and
    // must not be taken in its place.
    Pagina(QStringLiteral("Clientes_CPF.html"), QStringLiteral("<div id=\"Outro\">x</div><div id=\"CorpoAjuda\"> </div>"));
    Form->ExibirBalloonControle();
    ASSERT_TRUE(Balao()->Active()) << "an empty element gives the hint too";
    EXPECT_EQ(S(Balao()->Text()), "Só os números");
    Form->OcultarBalloonControle();

    // Neither: nothing shows.
    Fra->GetControl()->SetHint(QString());
    // The page with the blank element is still in the folder, so now the page and the hint are
    // both empty.
    Form->ExibirBalloonControle();
    EXPECT_FALSE(Balao()->Active());
    EXPECT_FALSE(Fra->BalloonCtrlAtivo());
}

TEST_F(BalloonTest, NothingOutsideAFieldFrame) {
    auto* Fra = Quadro(QStringLiteral("NOME.htm"), QStringLiteral("Nome"));
    // The form itself has a page with text, so the missing balloon below comes from the missing
    // frame and not from a missing page.
    Pagina(QStringLiteral("Clientes.html"), QStringLiteral("<div id=\"CorpoAjuda\">ajuda</div>"));
    Focar(Fra->GetControl());
    // The form stays alive while its focused frame goes. Flush lets the pending events run, after
    // which FraControle must be null and not point at the freed frame.
    delete Fra;  // the focus leaves with it
    Flush();
    Form->ExibirBalloonControle();
    EXPECT_FALSE(Balao()->Active());
    EXPECT_EQ(Form->FraControle(), nullptr);
}

// The main menu form sharing its browser and balloon.
class TFrmMenuAjuda : public TnFrm, public InFrmMenu {
public:
    // Both are owned by the form, so the pointers handed out stay valid just as long as the form
    // does.
    TFrmMenuAjuda() : TnFrm(nullptr), FNav(new TnWebBrowser(this)), FBalao(new TnBalloonHint(this)) {}
    TnWebBrowser* Nav() const override { return FNav; }
    TnBalloonHint* BalloonHint() const override { return FBalao; }

private:
    TnWebBrowser* FNav;
    TnBalloonHint* FBalao;
};

TEST_F(BalloonTest, TheMainMenuFormsBrowserAndBalloonAreShared) {
    TFrmMenuAjuda Menu;
    rtl::Application().SetMainForm(&Menu);
    struct TRestaurar {
        // Declared after Menu and so destroyed before it: the application stops pointing at the
        // menu form before that form goes, also when an assertion leaves the test early.
        ~TRestaurar() { rtl::Application().SetMainForm(nullptr); }
    } Restaurar;
    // Form was made before Menu, so it has to look for the main form when asked and not once in
    // its construction.
    EXPECT_EQ(Form->Nav(), Menu.Nav());
    EXPECT_EQ(Form->BalloonHint(), Menu.BalloonHint());
    Pagina(QStringLiteral("Clientes_NOME.html"), QStringLiteral("<div id=\"CorpoAjuda\">ajuda do nome</div>"));
    TnFraCtrlNDEdit* Fra = Quadro(QStringLiteral("NOME.htm"), QStringLiteral("Nome"));
    Focar(Fra->GetControl());
    Form->ExibirBalloonControle();
    ASSERT_TRUE(Menu.BalloonHint()->Active());
    EXPECT_EQ(S(Menu.BalloonHint()->Text()), "ajuda do nome");
    Form->OcultarBalloonControle();
    EXPECT_FALSE(Menu.BalloonHint()->Active());
    // A page loaded after the form is gone reaches no handler of it.
    Form.reset();
    // The browser belongs to Menu and outlives Form, so a handler left in it would call into a
    // freed form at the next page, which the navigation below loads.
    EXPECT_FALSE(static_cast<bool>(Menu.Nav()->OnDocumentComplete));
    Menu.Nav()->Navigate(QStringLiteral("about:blank"));
}

// Adds a one-row dataset in memory with the field SITUACAO, to which QuadroDB binds frames whose
// list of values gives the help key.
class BalloonDBTest : public BalloonTest {
protected:
    void SetUp() override {
        BalloonTest::SetUp();
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        // The definition must be there before CreateDataSet, which builds the fields from it;
        // records can be appended only after that.
        Dados->FieldDefs()->Add(QStringLiteral("SITUACAO"), ftString, 10);
        Dados->CreateDataSet();
        Dados->AppendRecord({QStringLiteral("A")});
        Dados->First();
    }
    // The reverse of SetUp: the form's side goes first, because its frames point at Fonte, and the
    // owner of the data source and dataset last.
    void TearDown() override {
        BalloonTest::TearDown();
        Dono.reset();
    }
    // ALinhas is written "label=value;label=value". The blocks become lines, so
    // "Ativo=A;Inativo=I" gives two rows with the values A and I. The replacement works on a copy,
    // as it changes the string in place. The values go into the field's definition before the
    // frame is bound to that field.
    template <class T>
    T* QuadroDB(const QString& ALinhas) {
        TStringList L;
        L.SetText(QString(ALinhas).replace(u';', QLatin1String("\r\n")));
        Def(Dados->FieldByName(QStringLiteral("SITUACAO")))->SetNomesValores(&L);
        auto* Fra = new T(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetTop(60);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("SITUACAO"));
        Fra->SetHelpKeyword(QStringLiteral("SITUACAO.htm"));
        return Fra;
    }

    std::unique_ptr<TComponent> Dono;
    // Owned by Dono, as Fonte is; these pointers are never deleted themselves.
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
};

TEST_F(BalloonDBTest, AComboGivesTheSelectedValueAsKeyAndADottedKeyFallsBackToItsFirstPart) {
    Pagina(QStringLiteral("Clientes_SITUACAO.html"),
           QStringLiteral("<div id=\"CorpoAjuda\">geral</div><div id=\"I\">Cliente inativo</div>"
                          "<div id=\"B\">Bloqueado</div>"));
    auto* Combo = QuadroDB<TnFraCtrlDBComboBox>(QStringLiteral("Ativo=A;Inativo=I;Bloqueado=B.2;Outro=Z"));
    Focar(Combo->GetControl());
    struct Caso {
        Integer Indice;
        const char* Chave;
        const char* Texto;
    };
    // Index 1 gives the key I, which has its own element. Index 2 gives B.2, which has none, so
    // the part before the dot, B, is used. Index 3 gives Z, with neither element nor dot, and
    // index -1 an empty key: both end at CorpoAjuda, "geral".
    for (const Caso& C : {Caso{1, "I", "Cliente inativo"}, Caso{2, "B.2", "Bloqueado"}, Caso{3, "Z", "geral"},
                          Caso{-1, "", "geral"}}) {
        Combo->nDBComboBox->SetItemIndex(C.Indice);
        Form->GetUrlHelpFile();
        EXPECT_EQ(S(Form->PegarChaveAjuda()), C.Chave) << C.Indice;
        Form->ExibirBalloonControle();
        ASSERT_TRUE(Balao()->Active()) << C.Indice;
        EXPECT_EQ(S(Balao()->Text()), C.Texto) << C.Indice;
        Form->OcultarBalloonControle();
    }
}

TEST_F(BalloonDBTest, ACheckListGivesTheSelectedRowsValue) {
    auto* Lista = QuadroDB<TnFraCtrlDBCheckListBox>(QStringLiteral("Ativo=A;Inativo=I"));
    Lista->Configurar();
    Focar(Lista->GetControl());
    // The record still holds A, yet the key is empty: it comes from the selected row, not from the
    // field's value.
    Lista->nCheckListBox->SetItemIndex(-1);
    Form->GetUrlHelpFile();
    EXPECT_EQ(S(Form->PegarChaveAjuda()), "") << "no row selected";
    Lista->nCheckListBox->SetItemIndex(1);
    // The key follows the new selection without another GetUrlHelpFile, so it is read at the time
    // of the call.
    EXPECT_EQ(S(Form->PegarChaveAjuda()), "I");
}

}  // namespace
