// TDBEdit and TnDBEdit over a client dataset, typed into through the live window: the field's
// text on every record, typing that puts the dataset into edit, the value written on Post or a
// scroll and never on Cancel, the read-only rules, the mask, Shift+Backspace and free notices.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBMemo_U.h"

namespace {

// QString becomes std::string so that a failed comparison prints as readable text.
std::string S(const QString& T) {
    return T.toStdString();
}

// Customers (NOME, CEP) shown in an edit bound to NOME on a visible form.
class nDBEdit_UTest : public ::testing::Test {
protected:
    // The field definitions have to exist before CreateDataSet, and the records before the edits
    // are bound. First puts the cursor on Ana, where the tests start. The window comes last, over
    // a form that already holds both edits and is visible.
    void SetUp() override {
        Dados = new TClientDataSet(&Dono);
        Dados->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 8);
        Dados->FieldDefs()->Add(QStringLiteral("CEP"), ftString, 9);
        Dados->CreateDataSet();
        Dados->AppendRecord({QStringLiteral("Ana"), QStringLiteral("80000-000")});
        // The null CEP is what the mask test scrolls to in order to see an empty postal code.
        Dados->AppendRecord({QStringLiteral("Bruno"), QVariant()});
        Dados->First();
        Fonte = new TDataSource(&Dono);
        Fonte->SetDataSet(Dados);
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 300, 200);
        Edit = Novo(QStringLiteral("edNome"), QStringLiteral("NOME"), 0);
        Outro = Novo(QStringLiteral("edCep"), QStringLiteral("CEP"), 30);
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
    }
    // The live window was built on *Form, so it goes first. The form then frees its edits while
    // Dono still holds the dataset and the source they are bound to.
    void TearDown() override {
        Janela.reset();
        Form.reset();
    }
    // The form passed to the constructor owns the edit, so nothing here deletes it. The name
    // matters: Janela->Type finds its target by it.
    TnDBEdit* Novo(const QString& Nome, const QString& Campo, Integer Top) {
        auto* E = new TnDBEdit(Form.get());
        E->SetName(Nome);
        E->SetParent(Form.get());
        E->SetTop(Top);
        E->SetDataSource(Fonte);
        E->SetDataField(Campo);
        return E;
    }
    // Reads the value stored in the current record, not the edit's text. Comparing the two shows
    // whether typed text has been written yet, and after a scroll the test must return to the
    // record before asking.
    QString Nome() const { return Dados->FieldByName(QStringLiteral("NOME"))->AsString(); }

    // Declared first and so destroyed last; it owns Dados and Fonte.
    TComponent Dono;
    TClientDataSet* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    std::unique_ptr<TForm> Form;
    TnDBEdit* Edit = nullptr;
    TnDBEdit* Outro = nullptr;
    std::unique_ptr<TLiveWindow> Janela;
};

TEST_F(nDBEdit_UTest, ShowsTheRecordAndTypingReachesTheFieldOnPostOrScrollNeverOnCancel) {
    EXPECT_EQ(S(Edit->Text()), "Ana");
    EXPECT_EQ(Edit->MaxLength(), 8) << "a text field's size";
    Dados->Next();
    EXPECT_EQ(S(Edit->Text()), "Bruno");
    Dados->First();
    EXPECT_TRUE(Edit->LineEdit()->isReadOnly()) << "browsing: the widget waits for the link";

    // The key changes only the edit's text. The field keeps Ana until a write, so Cancel has
    // nothing to undo in the field and only needs to show it again.
    Janela->Type(QStringLiteral("edNome"), QStringLiteral("x"));
    EXPECT_EQ(Dados->State(), dsEdit) << "typing puts the dataset into edit (AutoEdit)";
    EXPECT_EQ(S(Nome()), "Ana") << "the field waits for the record's write";
    Dados->Cancel();
    EXPECT_EQ(S(Nome()), "Ana");
    EXPECT_EQ(S(Edit->Text()), "Ana") << "Cancel shows the field again";

    Janela->Type(QStringLiteral("edNome"), QStringLiteral("y"));
    Dados->Post();
    EXPECT_EQ(Nome().right(1).toStdString(), "y");
    // Three letters of Ana plus y make 4; the x typed earlier went away with Cancel.
    EXPECT_EQ(Nome().size(), 4);

    Janela->Type(QStringLiteral("edNome"), QStringLiteral("z"));
    Dados->Next();  // a scroll writes the record
    // Nome() reads the current record, so the cursor must come back from Bruno first. The length
    // is now 4 + 1 = 5, from Anay to Anayz.
    Dados->First();
    EXPECT_EQ(Nome().size(), 5);
    EXPECT_EQ(Nome().right(1).toStdString(), "z");
}

// Each case switches on one obstacle, tries a letter and a Backspace, and expects the dataset to
// stay in browse with the text unchanged.
TEST_F(nDBEdit_UTest, AReadOnlyFieldLinkOrSourceWithoutAutoEditRefusesTyping) {
    struct TCaso {
        // Appended to the assertions, so a failure tells which case broke.
        const char* Nome;
        std::function<void()> Ajuste;
    };
    const TCaso Casos[] = {
        {"read-only field", [&] { Dados->FieldByName(QStringLiteral("NOME"))->SetReadOnly(true); }},
        {"read-only link", [&] { Edit->SetReadOnly(true); }},
        {"no AutoEdit", [&] { Fonte->SetAutoEdit(false); }},
    };
    for (const TCaso& C : Casos) {
        C.Ajuste();
        Janela->Type(QStringLiteral("edNome"), QStringLiteral("x"));
        Janela->PressKey(VK_BACK);
        EXPECT_EQ(Dados->State(), dsBrowse) << C.Nome;
        EXPECT_EQ(S(Edit->Text()), "Ana") << C.Nome;
        // All three settings are restored whichever one the case changed, so the next case meets a
        // single obstacle.
        Dados->FieldByName(QStringLiteral("NOME"))->SetReadOnly(false);
        Edit->SetReadOnly(false);
        Fonte->SetAutoEdit(true);
    }
    // Already editing, a source without AutoEdit still takes the keys.
    Fonte->SetAutoEdit(false);
    // AutoEdit only governs whether typing may start an edit. With the state already dsEdit the
    // key goes in and Post writes it.
    Dados->Edit();
    Janela->Type(QStringLiteral("edNome"), QStringLiteral("k"));
    Dados->Post();
    EXPECT_EQ(Nome().right(1).toStdString(), "k");
}

TEST_F(nDBEdit_UTest, TheMaskComesFromTheFieldAnEmptyPostalCodeReadsEmptyAndShiftBackspaceSetsNull) {
    TField* Cep = Dados->FieldByName(QStringLiteral("CEP"));
    // Five digits, a literal dash and three digits. The 1 in the second part keeps the dash in the
    // text, so a full code takes exactly the 9 characters CEP holds; the underscore stands for
    // each blank position.
    Cep->SetEditMask(QStringLiteral("00000\\-000;1;_"));
    // Leaving the record and coming back has the edit load the field again, now with the mask.
    Dados->Next();
    Dados->First();
    EXPECT_EQ(S(Outro->EditMask()), "00000\\-000;1;_");
    EXPECT_EQ(S(Outro->Text()), "80000-000");
    Dados->Next();  // null postal code: only the literal shows
    // EditText is what is seen, blanks and dash included, while Text reduces a mask with no digits
    // to an empty string. That keeps a lone dash from passing for a value.
    EXPECT_EQ(S(Outro->EditText()), "_____-___");
    EXPECT_EQ(S(Outro->Text()), "");
    Dados->First();

    int Teclas = 0;
    Outro->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++Teclas; };
    // PressKey names no control, unlike Type, so the focus decides who gets the key.
    Outro->SetFocus();
    // Unlike typed text, which waits for the write, Shift+Backspace puts the dataset into edit and
    // makes the field null at once: IsNull is already true before Post.
    Janela->PressKey(VK_BACK, TShiftState{ssShift});
    EXPECT_EQ(Dados->State(), dsEdit);
    EXPECT_TRUE(Cep->IsNull());
    EXPECT_EQ(S(Outro->Text()), "");
    Dados->Post();
    EXPECT_TRUE(Cep->IsNull());

    // Typing fills the mask from the caret (kept while the dataset goes into edit at the first
    // key) and the field takes its text on Post.
    Janela->PressKey(VK_HOME);
    // The mask is blank after the null was posted. With the caret at the start, 12345 fills the
    // first five places, the dash is stepped over and 678 fills the rest.
    Janela->Type(QStringLiteral("edCep"), QStringLiteral("12345678"));
    EXPECT_EQ(S(Outro->Text()), "12345-678");
    EXPECT_EQ(Dados->State(), dsEdit);
    Dados->Post();
    EXPECT_EQ(S(Cep->AsString()), "12345-678");

    // Read-only: nothing changes and the key is still consumed.
    Outro->SetReadOnly(true);
    // Taken from the Qt widget rather than from Text(), so the comparison covers what is on
    // screen, mask characters included.
    QString Antes = Outro->LineEdit()->text();
    // Earlier keys may have been counted; from zero, only the next one matters.
    Teclas = 0;
    Janela->PressKey(VK_BACK, TShiftState{ssShift});
    EXPECT_EQ(Dados->State(), dsBrowse);
    EXPECT_EQ(S(Cep->AsString()), "12345-678");
    EXPECT_EQ(Outro->LineEdit()->text(), Antes);
    EXPECT_EQ(Teclas, 0) << "Shift+Backspace reaches no OnKeyDown";
}

TEST_F(nDBEdit_UTest, AlignmentPlacesTheText) {
    // With left last, its case starts from a centred edit and passes only if the setter really
    // changes the widget.
    for (auto [A, Q] : {std::pair{taRightJustify, Qt::AlignRight}, std::pair{taCenter, Qt::AlignHCenter},
                        std::pair{taLeftJustify, Qt::AlignLeft}}) {
        Edit->SetAlignment(A);
        EXPECT_EQ(Edit->Alignment(), A);
        // QLineEdit's alignment can also carry a vertical flag, so the horizontal one is tested as
        // a bit and not by equality.
        EXPECT_TRUE(Edit->LineEdit()->alignment() & Q) << static_cast<int>(A);
        EXPECT_EQ(S(Edit->Text()), "Ana");
    }
}

TEST_F(nDBEdit_UTest, FreeingTheDatasetTheSourceOrTheEditFirstLeavesNoDanglingLink) {
    // Dono owns this dataset and must forget it here, or it would free it a second time at its own
    // end. The fixture's pointer is left dangling, so no later line may use Dados; the same holds
    // for Fonte below.
    delete Dados;  // the source loses its dataset; the edit empties
    EXPECT_EQ(Edit->Field(), nullptr);
    EXPECT_EQ(S(Edit->Text()), "");
    delete Fonte;  // the edits lose their source
    EXPECT_EQ(Edit->DataSource(), nullptr);
    EXPECT_EQ(Outro->DataSource(), nullptr);

    // An edit freed before its source leaves it.
    TClientDataSet D;
    // This dataset and source live on the stack, independent of the fixture's pair just deleted.
    // The edit is on the heap so that it can be freed while both are still alive.
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 8);
    D.CreateDataSet();
    D.AppendRecord({QStringLiteral("Caio")});
    TDataSource F;
    F.SetDataSet(&D);
    auto* E = new TnDBEdit(Form.get());
    E->SetDataSource(&F);
    E->SetDataField(QStringLiteral("NOME"));
    EXPECT_EQ(F.DataLinkCount(), 1);
    delete E;
    // The edit's destructor has to take its link out of the source. A link left behind would be
    // notified by the scroll that follows.
    EXPECT_EQ(F.DataLinkCount(), 0);
    D.Next();  // no notice reaches the freed edit
}

}  // namespace

namespace {

// The other data-aware controls over one record set: ATIVO ("1"/"0"), NOME.
class DBCtrlsTest : public ::testing::Test {
protected:
    // Ana has ATIVO "1" and Bruno "0", so one Next shows both states of the check box and both
    // items of the combo.
    void SetUp() override {
        Dados.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        Dados.FieldDefs()->Add(QStringLiteral("ATIVO"), ftString, 1);
        Dados.CreateDataSet();
        Dados.AppendRecord({QStringLiteral("Ana"), QStringLiteral("1")});
        Dados.AppendRecord({QStringLiteral("Bruno"), QStringLiteral("0")});
        Dados.First();
        Fonte.SetDataSet(&Dados);
    }
    TField* F(const char* N) { return Dados.FieldByName(QString::fromLatin1(N)); }
    TClientDataSet Dados;
    TDataSource Fonte;
    // Declared last and so destroyed first: the controls it owns go before the source and dataset
    // they are bound to.
    TForm Form;
};

TEST_F(DBCtrlsTest, TheCheckBoxStoresItsValuesAndTheTextShowsTheDisplayText) {
    auto* Caixa = new TDBCheckBox(&Form);
    Caixa->SetParent(&Form);
    Caixa->SetDataSource(&Fonte);
    Caixa->SetDataField(QStringLiteral("ATIVO"));
    auto* Rotulo = new TDBText(&Form);
    Rotulo->SetParent(&Form);
    Rotulo->SetDataSource(&Fonte);
    Rotulo->SetDataField(QStringLiteral("NOME"));
    // No checked value was set, so this relies on the default of "1".
    EXPECT_TRUE(Caixa->Checked());
    EXPECT_EQ(S(Rotulo->Caption()), "Ana");
    Dados.Next();
    EXPECT_FALSE(Caixa->Checked());
    EXPECT_EQ(S(Rotulo->Caption()), "Bruno");
    auto* Widget = qobject_cast<QAbstractButton*>(Caixa->Widget());
    ASSERT_NE(Widget, nullptr);
    // On Bruno the box goes from "0" to checked. The field holds "1" right after the click,
    // without waiting for Post as the edit's text does.
    Widget->click();  // the user's click
    EXPECT_EQ(Dados.State(), dsEdit);
    EXPECT_TRUE(Caixa->Checked());
    EXPECT_EQ(S(F("ATIVO")->AsString()), "1");
    Widget->click();
    EXPECT_EQ(S(F("ATIVO")->AsString()), "0");
    Dados.Cancel();
    // A read-only field: the click is undone.
    F("ATIVO")->SetReadOnly(true);
    // A Qt button toggles itself when clicked, so the control has to set it back after the field
    // refuses the change.
    Widget->click();
    EXPECT_FALSE(Caixa->Checked());
    EXPECT_EQ(Dados.State(), dsBrowse);
    // Custom values.
    F("ATIVO")->SetReadOnly(false);
    Caixa->SetValueChecked(QStringLiteral("S"));
    Caixa->SetValueUnchecked(QStringLiteral("N"));
    // The field still holds "0", which is neither custom value; the click writes "S".
    Widget->click();
    EXPECT_EQ(S(F("ATIVO")->AsString()), "S");
    Dados.Post();
    EXPECT_EQ(S(Rotulo->Caption()), "Bruno");
}

TEST_F(DBCtrlsTest, TheMemoAndTheComboWriteOnPostAndNeverOnCancel) {
    auto* Memo = new TDBMemo(&Form);
    Memo->SetParent(&Form);
    Memo->SetDataSource(&Fonte);
    Memo->SetDataField(QStringLiteral("NOME"));
    auto* Combo = new TDBComboBox(&Form);
    Combo->SetParent(&Form);
    // The order gives the indexes used below: item 0 is "1" and item 1 is "0", so Ana's record
    // selects index 0.
    Combo->Items()->Add(QStringLiteral("1"));
    Combo->Items()->Add(QStringLiteral("0"));
    Combo->SetStyle(csDropDownList);
    Combo->SetDataSource(&Fonte);
    Combo->SetDataField(QStringLiteral("ATIVO"));
    EXPECT_EQ(S(Memo->Text()), "Ana");
    EXPECT_EQ(Combo->ItemIndex(), 0);
    Memo->SetSelText(QStringLiteral(">"));  // as a paste at the caret
    // Emitting activated stands for the user's choice. The signal alone does not move the combo's
    // current item, so the control must act on the index it carries.
    emit Combo->ComboBox()->activated(1);
    EXPECT_EQ(Dados.State(), dsEdit);
    Dados.Cancel();
    EXPECT_EQ(S(Memo->Text()), "Ana");
    EXPECT_EQ(Combo->ItemIndex(), 0);
    Memo->SetSelText(QStringLiteral(">"));
    emit Combo->ComboBox()->activated(1);
    Dados.Post();
    // The caret was at the start of the memo, so the inserted character comes before Ana.
    EXPECT_EQ(S(F("NOME")->AsString()), ">Ana");
    EXPECT_EQ(S(F("ATIVO")->AsString()), "0");
    // Read-only: nothing goes in, the combo shows the field again.
    Memo->SetReadOnly(true);
    Combo->SetReadOnly(true);
    Memo->SetSelText(QStringLiteral("!"));
    emit Combo->ComboBox()->activated(0);
    EXPECT_EQ(Dados.State(), dsBrowse);
    EXPECT_EQ(S(Memo->Text()), ">Ana");
    // Index 1 is the "0" just posted; the refused choice of item 0 left no trace.
    EXPECT_EQ(Combo->ItemIndex(), 1);
}

}  // namespace

namespace {

TEST(DBCtrlsRegistry, FormsNameTheDataAwareClassesAndTheirDataField) {
    // A program that uses the classes links their units (and so registers them).
    (void)TnDBMemo::StaticClass();
    // No data source is named in the text, so the DataField names must be kept as read, without
    // any field to check them against.
    const QByteArray Text =
        "object Tela: TPanel\r\n"
        "  object edNome: TnDBEdit\r\n    DataField = 'NOME'\r\n  end\r\n"
        "  object mmNota: TnDBMemo\r\n    DataField = 'NOTA'\r\n  end\r\n"
        "  object cbTipo: TnDBComboBox\r\n    DataField = 'TIPO'\r\n  end\r\n"
        "  object ckAtivo: TDBCheckBox\r\n    DataField = 'ATIVO'\r\n    ValueChecked = 'S'\r\n  end\r\n"
        "  object lbNome: TDBText\r\n    DataField = 'NOME'\r\n  end\r\n"
        "end\r\n";
    TBytesStream In(Text);
    // Root owns the components read beneath it, so releasing it frees them all; the pointers found
    // below are only borrowed.
    const std::unique_ptr<TComponent> Root(rtl::ReadComponentText(In));
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(S(dynamic_cast<TnDBEdit*>(Root->FindComponent(QStringLiteral("edNome")))->DataField()), "NOME");
    EXPECT_EQ(S(dynamic_cast<TnDBMemo*>(Root->FindComponent(QStringLiteral("mmNota")))->DataField()), "NOTA");
    EXPECT_EQ(S(dynamic_cast<TnDBComboBox*>(Root->FindComponent(QStringLiteral("cbTipo")))->DataField()), "TIPO");
    auto* Caixa = dynamic_cast<TDBCheckBox*>(Root->FindComponent(QStringLiteral("ckAtivo")));
    ASSERT_NE(Caixa, nullptr);
    EXPECT_EQ(S(Caixa->ValueChecked()), "S");
    // ValueUnchecked is absent from the text and so keeps its default.
    EXPECT_EQ(S(Caixa->ValueUnchecked()), "0");
    EXPECT_NE(dynamic_cast<TDBText*>(Root->FindComponent(QStringLiteral("lbNome"))), nullptr);
    TBytesStream Out;
    // Writing the tree back shows that the class name and DataField survive the round trip.
    // Nesting indents by two spaces, so the object line has two and its property four.
    rtl::WriteComponentText(Out, Root.get());
    EXPECT_TRUE(Out.Bytes().contains("  object cbTipo: TnDBComboBox\r\n"));
    EXPECT_TRUE(Out.Bytes().contains("    DataField = 'TIPO'\r\n"));
}

}  // namespace
