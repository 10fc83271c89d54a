// The unbound history frame over dictionary fields: the sentence laid out, values stored with
// "|", refused values, the template from its event and its property, and the height rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraCtrlNDHistorio_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Spin.h"
#include "ui/nButton_U.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/DesktopInteraction.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nStaticText_U.h"

namespace {

// Converts to std::string so that a failed comparison prints readable text.
std::string S(const QString& T) {
    return T.toStdString();
}

// Puts three model fields into the shared field dictionary, which the templates then name in
// square brackets. The work sits in the initialiser of a static local, so it runs once per process
// however many suites call it. The model dataset has no owner and is not deleted here, so the
// registered fields stay valid for the whole run.
void RegistrarDicionario() {
    static TComponent* Modelos = [] {
        auto* M = new TnClientDataSetMem(nullptr);
        // HISTNUMERONF stands for all three fields: when it is already known, none of them is
        // registered. A field added to this block is therefore also skipped in that case.
        if (nUtilDicionario::FieldsClassInfo()->FindField(QStringLiteral("HISTNUMERONF")) == nullptr) {
            auto* N = new TnIntegerField(M);
            N->SetFieldName(QStringLiteral("HISTNUMERONF"));
            N->SetDataSet(M);
            auto* D = new TnDateField(M);
            D->SetFieldName(QStringLiteral("HISTDATA"));
            D->SetDataSet(M);
            auto* T = new TnStringField(M);
            T->SetFieldName(QStringLiteral("HISTTEXTO"));
            T->SetSize(30);
            T->SetDataSet(M);
            nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
        }
        return M;
    }();
    (void)Modelos;
}

class FraNDHistorioTest : public ::testing::Test {
protected:
    // The data-bound fixture below inherits this, so it runs once for each of the two suites. The
    // static in RegistrarDicionario keeps the second run from registering the fields again.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
        RegistrarDicionario();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 400);
        // The form owns the frame, so this raw pointer is valid only as long as Form is, and
        // nothing here deletes it.
        Fra = new TnFraCtrlNDHistorio(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetWidth(600);
        Fra->CriarField(ftString)->SetSize(60);
        Fra->Configurar();
        // The frame asks for its template through this handler. A test switches templates by
        // assigning Modelo before the next SetText.
        Fra->OnGetHistorico = [this](TObject*, QString& H) {
            ++Pedidos;
            H = Modelo;
        };
    }
    // Returns the value frames of the line in control order. The cast skips plain static texts, so
    // an index here counts values, not controls. Call it again after a template change, because
    // the line is then rebuilt.
    std::vector<TnFraControle*> Frames() const {
        std::vector<TnFraControle*> R;
        for (int I = 0; I < Fra->nScrollBox->ControlCount(); ++I) {
            if (auto* F = dynamic_cast<TnFraControle*>(Fra->nScrollBox->Controls(I))) {
                R.push_back(F);
            }
        }
        return R;
    }
    std::unique_ptr<TForm> Form;
    TnFraCtrlNDHistorio* Fra = nullptr;
    QString Modelo = QStringLiteral("Pagamento NF [HISTNUMERONF] de [HISTDATA]");
    int Pedidos = 0;
};

TEST_F(FraNDHistorioTest, TheSentenceIsLaidOutAndTheValuesStoredWithBars) {
    // The template's leading word becomes a static text, while the word just before each bracket
    // becomes that frame's label. So "NF" labels the number and "de" the date, and the two stored
    // parts go to them in that order.
    Fra->SetText(QStringLiteral("123|01/02/2020|"));
    const auto F = Frames();
    ASSERT_EQ(F.size(), 2u);
    auto* Texto = dynamic_cast<TnStaticText*>(Fra->nScrollBox->Controls(0));
    ASSERT_NE(Texto, nullptr);
    EXPECT_EQ(S(Texto->Caption()), "Pagamento");
    EXPECT_EQ(S(F[0]->LabelCaption()), "NF");
    EXPECT_EQ(S(F[1]->LabelCaption()), "de");
    EXPECT_EQ(S(Fra->Text()), "123|01/02/2020|");
    EXPECT_EQ(Texto->Top(), F[0]->Top() + 5) << "static texts sit lower";

    const TnFraControle* Antes = F[0];
    // "abc" is no date, so only the second value is emptied. Its bar stays, because the position
    // between bars is what ties a value to its frame.
    Fra->SetText(QStringLiteral("123|abc|"));
    EXPECT_EQ(Frames()[0], Antes) << "the same template keeps the frames";
    EXPECT_EQ(S(Fra->Text()), "123||") << "the refused date is cleared, NF kept";
    Fra->SetText(QStringLiteral("7|"));
    EXPECT_EQ(S(Fra->Text()), "7||") << "fewer parts leave the rest empty";
    // Clearing empties the values, not the structure: two frames still give two bars.
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "||");
}

TEST_F(FraNDHistorioTest, ANewTemplateRebuildsTheLine) {
    Fra->SetText(QStringLiteral("1|02/03/2021|"));
    // The changed template is picked up by the next SetText, which then lays out one frame and
    // gives it the single part "9".
    Modelo = QStringLiteral("Nota [HISTNUMERONF]");
    Fra->SetText(QStringLiteral("9|"));
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(S(Fra->Text()), "9|");
    // Without the handler, the template can come only from the property set on the next line.
    Fra->OnGetHistorico = nullptr;
    Fra->SetHistorio(QStringLiteral("Em [HISTDATA] nota [HISTNUMERONF]"));
    ASSERT_EQ(Frames().size(), 2u);
    // The date frame now comes first, so the order follows the template and not the order in which
    // the fields were registered.
    EXPECT_EQ(S(Frames()[0]->LabelCaption()), "Em");
    EXPECT_EQ(S(Fra->Historio()), "Em [HISTDATA] nota [HISTNUMERONF]");
}

// The expected heights follow from the space left after the fixed part, shared among N.
// (300-100)/2 is 100 and becomes 195, while 223-100 = 123 and 500-100 = 400 are taken as they are.
// 300-300 leaves nothing, and the height stays as it was.
TEST_F(FraNDHistorioTest, HeightsOfOneLineBecome195) {
    struct Caso {
        Integer Fixos, N, Disponivel, Esperado;
    };
    for (const Caso& C : {Caso{100, 2, 300, 195}, Caso{100, 1, 223, 123}, Caso{100, 1, 500, 400}, Caso{300, 1, 300, 125}}) {
        // Set again for each case, because the last one expects an unchanged 125 and would
        // otherwise find the 400 of the case before it.
        Fra->SetHeight(125);
        Fra->ConfigurarAltura(C.Fixos, C.N, C.Disponivel);
        EXPECT_EQ(Fra->Height(), C.Esperado) << C.Fixos << " " << C.N << " " << C.Disponivel;
    }
}

// Repeats the setting for the data-bound frame on an in-memory table. The base SetUp also runs, so
// the unbound frame Fra sits on the same form, and DB is the one under test here.
class FraDBHistorioTest : public FraNDHistorioTest {
public:
    TScriptedInteraction Script;
    // Declared after Script and built from it, so it is destroyed first and does not outlive the
    // script it refers to.
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
protected:
protected:
    void SetUp() override {
        FraNDHistorioTest::SetUp();
        // Beeps are counted instead of sounded, which lets a test see that a key was refused and
        // not merely ignored.
        rtl::SetBeepHandler([this] { ++Beeps; });
        Dono = std::make_unique<TComponent>(nullptr);
        Tabela = new TnClientDataSetMem(Dono.get());
        // The 20 characters bound the whole stored text, bars included, and not each value. The
        // key filter test depends on this size.
        Tabela->FieldDefs()->Add(QStringLiteral("HIST"), ftString, 20);
        Tabela->CreateDataSet();
        Hist = Tabela->FieldByName(QStringLiteral("HIST"));
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Tabela);
        Tabela->Append();
        Hist->SetAsString(QStringLiteral("123|01/02/2020|"));
        Tabela->Post();
        DB = new TnFraCtrlDBHistorio(Form.get());
        DB->SetParent(Form.get());
        DB->SetWidth(600);
        // The template handler is in place before the source and field are set, so the record
        // already has a template when the frame is bound to it.
        DB->OnGetHistorico = [this](TObject*, QString& H) { H = Modelo; };
        DB->SetDataSource(Fonte);
        DB->SetarField(QStringLiteral("HIST"));
        Form->Show();
    }
    // The form goes first because its frame is bound to the source and table that Dono owns. The
    // beep handler is removed too, since it captures this fixture and would otherwise be left
    // pointing at a destroyed object.
    void TearDown() override {
        Form.reset();
        Dono.reset();
        rtl::SetBeepHandler(nullptr);
    }
    // Counterpart of Frames for the data-bound frame, which keeps its line in nDBScrollBox. The
    // result is in control order, and the pointers should be fetched again after a rebuild.
    std::vector<TnFraCtrlNDEdit*> Edits() const {
        std::vector<TnFraCtrlNDEdit*> R;
        for (int I = 0; I < DB->nDBScrollBox->ControlCount(); ++I) {
            if (auto* E = dynamic_cast<TnFraCtrlNDEdit*>(DB->nDBScrollBox->Controls(I))) {
                R.push_back(E);
            }
        }
        return R;
    }
    // Sends a key press that carries only its text, with key code 0, straight to the inner widget.
    // The event is handled before the call returns, so the text and the beep count can be checked
    // at once, without focus.
    void Digitar(TnFraCtrlNDEdit* E, QChar C) {
        QWidget* W = E->nMaskEdit->Widget();
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
        QApplication::sendEvent(W, &Press);
    }
    int Beeps = 0;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Tabela = nullptr;
    TField* Hist = nullptr;
    TDataSource* Fonte = nullptr;
    TnFraCtrlDBHistorio* DB = nullptr;
};

TEST_F(FraDBHistorioTest, TheRecordsTextFillsTheLineAndValidationTrimsExtraValues) {
    const auto E = Edits();
    ASSERT_EQ(E.size(), 2u);
    EXPECT_EQ(S(E[0]->LabelCaption()), "NF");
    EXPECT_EQ(S(DB->Text()), "123|01/02/2020|");
    EXPECT_EQ(DB->ContarCampos(), 2);
    // The field is written while the table is in edit state, as a dataset requires.
    Tabela->Edit();
    Hist->SetAsString(QStringLiteral("1|2|3|"));
    // The line has two frames, so validation keeps the first two parts of "1|2|3|" and cuts the
    // third from the field itself.
    DB->ValidarDado();
    EXPECT_EQ(S(Hist->AsString()), "1|2|");
}

TEST_F(FraDBHistorioTest, TypingIntoEditNeitherRebuildsNorResets) {
    TnFraCtrlNDEdit* NF = Edits()[0];
    NF->nMaskEdit->SetText(QStringLiteral("999"));
    // Entering edit state notifies the bound frame. The same pointer and the text "999" afterwards
    // show that this notification neither rebuilds the line nor reloads the old "123" from the
    // record.
    Tabela->Edit();
    EXPECT_EQ(Edits()[0], NF);
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "999");
}

TEST_F(FraDBHistorioTest, TheKeyFilterStopsAtTheFieldsSizeAndRefusesTheBar) {
    TnFraCtrlNDEdit* NF = Edits()[0];
    Tabela->Edit();
    NF->nMaskEdit->SetText(QStringLiteral("1234"));  // "1234|01/02/2020|": 16
    NF->nMaskEdit->SetSelStart(4);
    // The filter measures the whole line that would be stored. It stands at 4+1+10+1 = 16, so four
    // more keys bring it to exactly 20.
    Digitar(NF, u'5');
    Digitar(NF, u'6');
    Digitar(NF, u'7');
    Digitar(NF, u'8');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "12345678") << "with 19 characters one more is taken";
    EXPECT_EQ(Beeps, 0);
    Digitar(NF, u'0');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "12345678") << "at 20 the key is dropped";
    EXPECT_EQ(Beeps, 1);
    // One character is selected, so the key replaces it and the total stays at 20. The limit
    // applies to the resulting length, and the beep count does not move.
    NF->nMaskEdit->SetSelStart(0);
    NF->nMaskEdit->SetSelLength(1);
    Digitar(NF, u'9');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "92345678") << "a replaced selection is taken";
    // "1|01/02/2020|" is only 13 characters, so there is plenty of room and the bar itself is the
    // reason for the refusal below.
    NF->nMaskEdit->SetText(QStringLiteral("1"));
    NF->nMaskEdit->SetSelStart(1);
    Digitar(NF, u'|');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "1") << "a bar would shift the values after it";
    EXPECT_EQ(Beeps, 2);
}

TEST_F(FraDBHistorioTest, VariablesGoIntoTheActiveEdit) {
    EXPECT_FALSE(DB->nBtnClique->Visible()) << "no variables, no button";
    EXPECT_EQ(DB->PopupMenu(), nullptr);
    // The list belongs to the field's definition, one variable per line with its token in
    // brackets. The frame takes it up in the Configurar call that follows.
    dynamic_cast<ICampoDefinido*>(Hist)->Definicao()->NomesValores()->SetText(
        QStringLiteral("Um [A]\nDois [B]"));
    DB->Configurar();
    ASSERT_TRUE(DB->nBtnClique->Visible());
    EXPECT_EQ(S(DB->nBtnClique->Hint()), "Lista de variáveis disponíveis para o complemento do histótico");
    ASSERT_NE(DB->PopupMenu(), nullptr);
    ASSERT_EQ(DB->nPopupMenu->Items()->Count(), 3) << "the hidden item and the sorted lines";
    EXPECT_EQ(S(rtl::StripHotkey(DB->nPopupMenu->Items()->Items(1)->Caption())), "Dois [B]");

    Tabela->Edit();
    // The parts are matched by position to the template set below: "123" goes to HISTTEXTO and "7"
    // to HISTNUMERONF.
    Hist->SetAsString(QStringLiteral("123|7|"));
    Tabela->Post();
    Modelo = QStringLiteral("Obs [HISTTEXTO] NF [HISTNUMERONF]");
    DB->SetHistorio(Modelo);
    // With this template the first edit is the one for HISTTEXTO, whatever the variable is called.
    TnFraCtrlNDEdit* NF = Edits()[0];
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "123");
    // Raises the scroll box's enter event by hand, so that NF counts as the active edit and
    // receives the variable.
    DB->nDBScrollBox->OnEnterControle(DB->nDBScrollBox, NF);
    // The answer is queued before the click, because the click opens the modal list and returns
    // only once it is closed.
    Script.ExpectModal("Variáveis").Do([](TModalWindow& W) {
        auto& Lista = dynamic_cast<TnListBoxForm&>(W);
        Lista.nListBox()->SetItemIndex(Lista.nListBox()->Items()->IndexOf(QStringLiteral("Um [A]")));
        TLiveWindow(W).Click("ButtonOK");
    });
    DB->nBtnClique->Click();
    // Only the bracketed token of "Um [A]" is inserted, and the caption before it is dropped.
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "123[A]");
    EXPECT_EQ(Tabela->State(), dsEdit);
    EXPECT_EQ(S(Hist->AsString()), "123[A]|7|") << "the button writes the field";

    NF->nMaskEdit->SetText(QStringLiteral("abc"));
    NF->nMaskEdit->SetSelStart(1);
    NF->nMaskEdit->SetSelLength(1);
    // Item 1 is "Dois [B]" after sorting, item 0 being the hidden one. With "b" selected in "abc",
    // its token takes the place of that letter.
    DB->nPopupMenu->Items()->Items(1)->Click();
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "a[B]c") << "a popup line replaces the selection";
    EXPECT_EQ(S(Script.Verify()), "");
}

TEST_F(FraDBHistorioTest, AltDownInAnInnerEditAppendsTheChosenVariableOnly) {
    // No variables: Alt+Down shows nothing.
    const auto AltBaixo = [](TnFraCtrlNDEdit* E) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
        QApplication::sendEvent(E->nMaskEdit->Widget(), &Press);
    };
    TnFraCtrlNDEdit* NF = Edits()[0];
    NF->nMaskEdit->SetFocus();
    // Lets pending focus events be handled before the key arrives.
    QApplication::processEvents();
    AltBaixo(NF);
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "123");
    EXPECT_EQ(S(Script.Verify()), "");

    dynamic_cast<ICampoDefinido*>(Hist)->Definicao()->NomesValores()->SetText(QStringLiteral("Um [A]\nDois [B]"));
    DB->Configurar();
    // Fetched again because Configurar may have rebuilt the line.
    NF = Edits()[0];
    DB->nDBScrollBox->OnEnterControle(DB->nDBScrollBox, NF);
    NF->nMaskEdit->SetFocus();
    QApplication::processEvents();
    // "12" is selected on purpose: if the choice replaced the selection, the result would be
    // "[B]3" instead of "123[B]".
    NF->nMaskEdit->SetSelStart(0);
    NF->nMaskEdit->SetSelLength(2);
    Script.ExpectModal("Variáveis").Do([](TModalWindow& W) {
        auto& Lista = dynamic_cast<TnListBoxForm&>(W);
        Lista.nListBox()->SetItemIndex(Lista.nListBox()->Items()->IndexOf(QStringLiteral("Dois [B]")));
        TLiveWindow(W).Click("ButtonOK");
    });
    AltBaixo(NF);
    EXPECT_EQ(S(Script.Verify()), "");
    // Appended after the text, the selection left in place; the field is written on the next
    // read, not by the key.
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "123[B]");
    EXPECT_EQ(Tabela->State(), dsEdit);
    EXPECT_EQ(S(Hist->AsString()), "123|01/02/2020|");
}

TEST_F(FraDBHistorioTest, EachRecordsTemplateRebuildsTheLineOnlyWhenItChanges) {
    // The template follows the record: NF and date for a text with a date, else a note.
    DB->OnGetHistorico = [this](TObject*, QString& H) {
        // The handler reads the current record, so moving through the table changes the template:
        // a slash in the text selects the two-value line, its absence the single note.
        H = Hist->AsString().contains(u'/') ? Modelo : QStringLiteral("Obs [HISTTEXTO]");
    };
    Tabela->Append();
    Hist->SetAsString(QStringLiteral("nota|"));
    Tabela->Post();
    Tabela->Append();
    Hist->SetAsString(QStringLiteral("outra|"));
    Tabela->Post();
    Tabela->First();
    ASSERT_EQ(Edits().size(), 2u);
    EXPECT_EQ(S(DB->Text()), "123|01/02/2020|");
    Tabela->Next();
    ASSERT_EQ(Edits().size(), 1u);
    TnFraCtrlNDEdit* Obs = Edits()[0];
    EXPECT_EQ(S(Obs->LabelCaption()), "Obs");
    EXPECT_EQ(S(DB->Text()), "nota|");
    // The same template on the next record: the frames stay, only the values change.
    Tabela->Next();
    ASSERT_EQ(Edits().size(), 1u);
    // Pointer identity is the check here: "nota|" and "outra|" share a template, so the edit must
    // be the same object with a new value.
    EXPECT_EQ(Edits()[0], Obs);
    EXPECT_EQ(S(DB->Text()), "outra|");
    // Going back changes the template once more, so the two-frame line must be built again and
    // filled from the first record.
    Tabela->First();
    ASSERT_EQ(Edits().size(), 2u);
    EXPECT_EQ(S(Edits()[0]->LabelCaption()), "NF");
    EXPECT_EQ(S(DB->Text()), "123|01/02/2020|");
}

}  // namespace
