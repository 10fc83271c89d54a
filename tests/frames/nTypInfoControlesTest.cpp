// Property frames over a test object on an offscreen form: which frames the builder makes and
// where, the lists, the keys, values in and out, and the collection's Add and Del.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <memory>

#include "core/nTypInfo.h"
#include "data/nDataInicializacao.h"
#include "frames/nTypInfoControles.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/frames/nTIClassesTeste.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nEdit_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMemo_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Sends the characters to the widget as key presses ("\r": Enter).
void Digitar(QWidget* W, const QString& Texto, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    // Both events are sent synchronously, so the widget has finished with one character before the
    // next is built, and a key filter sees the text the earlier keys left.
    for (const QChar Ch : Texto) {
        int Key = Ch.unicode();
        // The carriage return is code 13, which is not the key code Qt uses for Enter, so it needs
        // a mapping of its own.
        if (Ch == u'\r') {
            Key = Qt::Key_Return;
        } else if (Ch.isLetter()) {
            // Qt numbers its letter keys from Key_A in alphabetical order: 'x' becomes 'X', 23
            // places after 'A', and gives Key_X. Digits and ASCII punctuation keep their character
            // code, which is also their key code.
            Key = Qt::Key_A + (Ch.toUpper().unicode() - u'A');
        }
        QKeyEvent Press(QEvent::KeyPress, Key, Mods, QString(Ch));
        QCoreApplication::sendEvent(W, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Key, Mods, QString(Ch));
        QCoreApplication::sendEvent(W, &Release);
    }
}

// Builds frames for Obj through Info onto Painel and records their change events. The form owns
// the panel and the frames, while the object and its class information belong to the fixture, so
// the order in which they are released matters.
class TypInfoControlesTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() { nData::Inicializar(); }
    void SetUp() override {
        // The number tests expect a decimal comma, so settings changed by an earlier test must not
        // leak in.
        rtl::ResetFormatSettings();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 500, 900);
        Painel = new TPanel(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 480, 880);
        Obj = std::make_unique<TnTesteA>();
        Obj->Nome = QStringLiteral("abc");
        Obj->Linhas()->Add(QStringLiteral("um"));
        // The items get widths 10, 20 and 30 and titles T0, T1 and T2. Distinct values let a test
        // tell which item is left after a deletion has renumbered them.
        for (int I = 0; I < 3; ++I) {
            auto* C = static_cast<TnTesteColuna*>(Obj->Colunas()->Add());
            C->Largura = 10 * (I + 1);
            C->Titulo = QStringLiteral("T%1").arg(I);
        }
        Info = std::make_unique<TnClassInfo>(Obj.get());
    }
    void TearDown() override {
        // The form goes first so that its frames die while Obj and Info still exist. Left to the
        // members' own destruction, which runs in reverse order of declaration, Info and Obj would
        // go before the form.
        Form.reset();
        testutil::TScriptedFixture::TearDown();
    }

    // The result is the right edge of the widest label, or SemControles when no frame is made.
    // With Ignorar true the names in Lista are left out; with false only the listed names get a
    // frame.
    Integer Criar(TStrings* Lista = nullptr, bool Ignorar = true, bool Qualificado = false,
                  const QString& Prefixo = QString()) {
        return nTypInfoControles::CriarControles(Info.get(), Form.get(), Painel, Lista, Ignorar, Qualificado,
                                                 QString(), 0, 8, Prefixo, MakeEvent(this, &TypInfoControlesTest::Mudou));
    }
    // Keeps the sender of each event, so a test can check both how many were raised and which
    // frame raised them.
    void Mudou(TObject* Sender) { Mudancas.push_back(Sender); }

    // The cast is unchecked and relies on the panel holding nothing but property frames. The index
    // is also the vertical position, which ConferirLayout checks.
    TnTIFra* Fra(int I) const { return static_cast<TnTIFra*>(Painel->Controls(I)); }
    // Returns the first frame with exactly this caption, prefix included, or null when there is
    // none. An item's property therefore has to be asked for by its full path, such as
    // Colunas[1].Titulo.
    TnTIFra* Fra(const QString& Caption) const {
        for (int I = 0; I < Painel->ControlCount(); ++I) {
            if (Fra(I)->nLabel->Caption() == Caption) {
                return Fra(I);
            }
        }
        return nullptr;
    }
    QStringList Captions() const {
        QStringList L;
        for (int I = 0; I < Painel->ControlCount(); ++I) {
            L << Fra(I)->nLabel->Caption();
        }
        return L;
    }
    // Every frame 1 under the one before, every inner control at the widest label + 4.
    void ConferirLayout(int Inicio = 0) const {
        // Repeats the builder's own measure from the labels as they now stand, so it also holds
        // after Add or Del. Labels ending at 60 and 92 give 92, and the inner controls must then
        // start at 96.
        Integer Max = nTypInfoControles::SemControles;
        for (int I = 0; I < Painel->ControlCount(); ++I) {
            Max = std::max(Max, Fra(I)->nLabel->Left() + Fra(I)->nLabel->Width());
        }
        // Each frame is compared with the one before it, so the loop can't start below 1. A frame
        // at top 1 with height 24 puts the next one at 26.
        for (int I = std::max(Inicio, 1); I < Painel->ControlCount(); ++I) {
            EXPECT_EQ(Fra(I)->Top(), Fra(I - 1)->Top() + Fra(I - 1)->Height() + 1) << S(Fra(I)->nLabel->Caption());
        }
        for (int I = 0; I < Painel->ControlCount(); ++I) {
            TControl* C = Fra(I)->Controle();
            // A collection frame is measured by its Add button. Frames whose Controle is null have
            // nothing to align and are passed over.
            if (auto* Col = dynamic_cast<TnTIFraCollection*>(Fra(I))) {
                C = Col->sbAdd;
            }
            if (C != nullptr) {
                EXPECT_EQ(C->Left(), Max + 4) << S(Fra(I)->nLabel->Caption());
            }
        }
    }
    // Finds a frame by caption and checks that it is a T or derives from it. EXPECT is used
    // because ASSERT returns without a value, which a function with a result can't do, so after a
    // failure the caller gets null.
    template <class T>
    T* Quadro(const QString& Caption) const {
        auto* F = dynamic_cast<T*>(Fra(Caption));
        EXPECT_NE(F, nullptr) << S(Caption);
        return F;
    }
    // The input box "Deletar": its default text is checked, then Resposta is typed and confirmed.
    void Responder(const QString& Resposta, const char* Padrao) {
        // Has to be called before the click that opens the box, because the modal call doesn't
        // return until it is answered. The lambda runs later, so it captures its arguments by
        // value.
        Script.ExpectModal(QStringLiteral("Deletar")).Do([Resposta, Padrao](TModalWindow& W) {
            TLiveWindow L(W);
            auto* Edit = qobject_cast<QLineEdit*>(L.FindControl(QStringLiteral("edtValor")));
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(S(Edit->text()), Padrao);
            // Emptied first so that the confirmed answer is exactly Resposta, with nothing left of
            // the default range.
            Edit->clear();
            L.Type(QStringLiteral("edtValor"), Resposta);
            L.Click(QStringLiteral("btnOK"));
        });
    }
    // Tests that move the focus call this first, since a control on a hidden form can't become the
    // focused one.
    void Mostrar() {
        Form->SetVisible(true);
    }

    std::unique_ptr<TForm> Form;
    TPanel* Painel = nullptr;
    std::unique_ptr<TnTesteA> Obj;
    std::unique_ptr<TnClassInfo> Info;
    std::vector<TObject*> Mudancas;
};

TEST_F(TypInfoControlesTest, OneFramePerPropertySortedNestedAndAlignedToTheWidestLabel) {
    const Integer Borda = Criar();
    // Ten properties of the object, two for each of three items and one of the sub-object make 17
    // frames. The read-only integer and the event get none. An item's property carries its path in
    // the caption, while the sub-object's Cor stands bare.
    EXPECT_EQ(Captions(), (QStringList{"Ativo", "Colunas", "Colunas[0].Largura", "Colunas[0].Titulo",
                                       "Colunas[1].Largura", "Colunas[1].Titulo", "Colunas[2].Largura",
                                       "Colunas[2].Titulo", "Dono", "Estilo", "Fator", "Fonte", "Cor", "Linhas",
                                       "Name", "Nome", "Tag"}));
    struct TCaso {
        const char* Caption;
        TClass Classe;
        Integer Left;
    };
    // Labels start at 8 on the top level and 12 further in, at 20, for properties of an item or a
    // sub-object. The object properties, filled or null, get the plain base frame.
    for (const TCaso& C : {TCaso{"Ativo", TnTIFraComboBox::StaticClass(), 8},
                           TCaso{"Colunas", TnTIFraCollection::StaticClass(), 8},
                           TCaso{"Colunas[0].Largura", TnTIFraEditInteiro::StaticClass(), 20},
                           TCaso{"Colunas[2].Titulo", TnTIFraEdit::StaticClass(), 20},
                           TCaso{"Dono", TnTIFra::StaticClass(), 8},
                           TCaso{"Estilo", TnTIFraCheckListBox::StaticClass(), 8},
                           TCaso{"Fator", TnTIFraEditReal::StaticClass(), 8},
                           TCaso{"Fonte", TnTIFra::StaticClass(), 8},
                           TCaso{"Cor", TnTIFraEditInteiro::StaticClass(), 20},
                           TCaso{"Linhas", TnTIFraMemo::StaticClass(), 8},
                           TCaso{"Nome", TnTIFraEdit::StaticClass(), 8}}) {
        TnTIFra* F = Fra(QString::fromLatin1(C.Caption));
        ASSERT_NE(F, nullptr) << C.Caption;
        // Compares the exact class, so a frame of a derived class can't pass for its base.
        EXPECT_EQ(F->ClassType(), C.Classe) << C.Caption;
        EXPECT_EQ(F->nLabel->Left(), C.Left) << C.Caption;
        EXPECT_EQ(F->Owner(), Form.get());
        // All the frames share the form as owner, and components under one owner may not have
        // equal names, so they are left unnamed.
        EXPECT_TRUE(F->Name().isEmpty());
    }
    EXPECT_EQ(Fra(0)->Top(), 1);
    ConferirLayout();
    Integer Max = 0;
    for (int I = 0; I < Painel->ControlCount(); ++I) {
        Max = std::max(Max, Fra(I)->nLabel->Left() + Fra(I)->nLabel->Width());
    }
    EXPECT_EQ(Borda, Max);
    auto* Col = Quadro<TnTIFraCollection>("Colunas");
    EXPECT_EQ(Col->sbDel->Left(), Col->sbAdd->Left() + Col->sbAdd->Width() + 4);
    // FraUltimo is the last frame that belongs to the collection, here the last property of the
    // third item. Add places new frames after it.
    EXPECT_EQ(Col->FraUltimo, Fra("Colunas[2].Titulo"));
    EXPECT_EQ(Col->ItemInfoCount(), 3);
    // False is entry 0 and True entry 1, so the item index can stand for the boolean.
    EXPECT_EQ(S(Quadro<TnTIFraComboBox>("Ativo")->nComboBox->Items()->Text()), "False\r\nTrue\r\n");
    // The inner controls reach the frame's right edge less 2.
    auto* Nome = Quadro<TnTIFraEdit>("Nome");
    EXPECT_EQ(Nome->nEdit->Left() + Nome->nEdit->Width(), Nome->ClientWidth() - 2);
    // Every frame got the change event.
    Nome->nEdit->SetText(QStringLiteral("x"));
    // A single event in the list also shows that building the frames and loading their values
    // raised none.
    EXPECT_EQ(Mudancas.size(), 1u);
}

TEST_F(TypInfoControlesTest, ListsFilterByQualifiedNamesAndTheCaptionPrefixGoesFirst) {
    struct TCaso {
        const char* Lista;
        bool Ignorar;
        bool Qualificado;
        QStringList Esperado;
    };
    const QStringList Todos{"Ativo", "Colunas", "Dono", "Estilo", "Fator", "Fonte", "Cor", "Linhas"};
    // Qualified names are matched by path, so Cor has to be listed as Fonte.Cor. Listing that
    // alone makes nothing, because Fonte itself is not listed and its properties are never
    // reached. In the third case, leaving out Colunas takes its items' frames with it.
    for (const TCaso& C : {TCaso{"Fonte;Fonte.Cor", false, true, {"Fonte", "Cor"}},
                           TCaso{"Fonte.Cor", false, true, {}},
                           TCaso{"Nome;Colunas;Name;Tag", true, false, {"Ativo", "Dono", "Estilo", "Fator", "Fonte", "Cor", "Linhas"}},
                           // Unqualified, the sub-object's names are bare.
                           TCaso{"Fonte;Cor", false, false, {"Fonte", "Cor"}}}) {
        while (Painel->ControlCount() > 0) {
            // A destroyed control leaves its parent's list, which is what ends the loop. Each case
            // then starts from an empty panel.
            delete Painel->Controls(Painel->ControlCount() - 1);
        }
        TStringList Lista;
        Lista.SetText(QString::fromLatin1(C.Lista).replace(u';', QStringLiteral("\r\n")));
        const Integer Borda = Criar(&Lista, C.Ignorar, C.Qualificado);
        EXPECT_EQ(Captions(), C.Esperado) << C.Lista;
        if (C.Esperado.isEmpty()) {
            // With no label to measure, the builder reports SemControles instead of an edge.
            EXPECT_EQ(Borda, nTypInfoControles::SemControles);
        }
    }
    while (Painel->ControlCount() > 0) {
        delete Painel->Controls(Painel->ControlCount() - 1);
    }
    Criar(nullptr, true, false, QStringLiteral("Cfg: "));
    EXPECT_EQ(Captions().first(), QStringLiteral("Cfg: Ativo"));
    // Inside an item the item's prefix takes its place.
    EXPECT_TRUE(Fra("Colunas[1].Titulo") != nullptr);
    // A sub-object's property keeps the caller's prefix, unlike the properties of a collection
    // item.
    EXPECT_TRUE(Fra("Cfg: Cor") != nullptr);
}

TEST_F(TypInfoControlesTest, EnterMovesOnAndNumberFramesFilterTheirKeys) {
    Criar();
    Mostrar();
    auto* Fator = Quadro<TnTIFraEditReal>("Fator");
    auto* Nome = Quadro<TnTIFraEdit>("Nome");
    auto* Cor = Quadro<TnTIFraEditInteiro>("Cor");
    // Enter and Shift+Enter.
    Fator->nEdit->SetFocus();
    Digitar(Fator->nEdit->LineEdit(), QStringLiteral("\r"));
    // Between Fator and Cor lies the frame of Fonte, which has no editor, so Enter passes over it.
    EXPECT_EQ(Form->ActiveControl(), Quadro<TnTIFraEditInteiro>("Cor")->nEdit);
    Digitar(Cor->nEdit->LineEdit(), QStringLiteral("\r"), Qt::ShiftModifier);
    EXPECT_EQ(Form->ActiveControl(), Fator->nEdit);

    // The live window looks controls up by name, so the two edits are named before anything is
    // typed into them.
    Fator->nEdit->SetName(QStringLiteral("edtFator"));
    Cor->nEdit->SetName(QStringLiteral("edtCor"));
    TLiveWindow Janela(*Form);
    // Either key must leave the decimal comma of the current settings: "1.5" typed shows as "1,5"
    // and is stored as 1.5.
    for (const char* Separador : {",", "."}) {
        Fator->nEdit->SetFocus();
        Fator->nEdit->SetText(QString());
        Janela.Type(QStringLiteral("edtFator"), u'1' + QLatin1String(Separador) + u'5');
        EXPECT_EQ(S(Fator->nEdit->Text()), "1,5") << Separador;
        // Moving the focus away is what writes the text to the object; until then only the edit
        // has changed.
        Nome->nEdit->SetFocus();
        EXPECT_DOUBLE_EQ(Obj->Fator, 1.5) << Separador;
    }
    Cor->nEdit->SetFocus();
    Cor->nEdit->SetText(QString());
    // The letter is dropped as it is typed, so "4x2" leaves "42".
    Janela.Type(QStringLiteral("edtCor"), QStringLiteral("4x2"));
    EXPECT_EQ(S(Cor->nEdit->Text()), "42");
    Nome->nEdit->SetFocus();
    EXPECT_EQ(Obj->Fonte()->Cor, 42);

    // "-" alone: the property refuses it, the focus stays.
    Cor->nEdit->SetFocus();
    Cor->nEdit->SetText(QString());
    Janela.Type(QStringLiteral("edtCor"), QStringLiteral("-"));
    // Leaving the edit tries to write "-", which is no integer. The conversion error comes out of
    // the SetFocus call, the focus doesn't move, and the property keeps the 42 written before.
    EXPECT_THROW(Nome->nEdit->SetFocus(), EConvertError);
    EXPECT_EQ(Form->ActiveControl(), Cor->nEdit);
    EXPECT_EQ(Obj->Fonte()->Cor, 42);
}

TEST_F(TypInfoControlesTest, FocusInReadsAndFocusOutWritesEveryKind) {
    Criar();
    Mostrar();
    auto* Nome = Quadro<TnTIFraEdit>("Nome");
    auto* Ativo = Quadro<TnTIFraComboBox>("Ativo");
    auto* Estilo = Quadro<TnTIFraCheckListBox>("Estilo");
    auto* Linhas = Quadro<TnTIFraMemo>("Linhas");
    // The values are already in the controls after building, before any of them has had the focus.
    EXPECT_EQ(S(Nome->nEdit->Text()), "abc");
    EXPECT_EQ(Ativo->nComboBox->ItemIndex(), 0);
    EXPECT_EQ(S(Linhas->nMemo->Lines()->Text()), "um\r\n");

    // The object wins over what the control shows when the focus comes in.
    Nome->nEdit->SetText(QStringLiteral("digitado"));
    // Changes the object behind the frame's back, so the edit and the property disagree until the
    // focus comes in.
    Obj->Nome = QStringLiteral("do objeto");
    Nome->nEdit->SetFocus();
    EXPECT_EQ(S(Nome->nEdit->Text()), "do objeto");
    Nome->nEdit->SetText(QStringLiteral("novo"));
    Ativo->nComboBox->SetFocus();
    EXPECT_EQ(S(Obj->Nome), "novo");

    Ativo->nComboBox->SetItemIndex(1);
    Estilo->nCheckListBox->SetFocus();
    EXPECT_TRUE(Obj->Ativo);

    // The first two entries are fsBold and fsItalic. They reach the property when the focus goes
    // to the memo.
    Estilo->nCheckListBox->SetChecked(0, true);
    Estilo->nCheckListBox->SetChecked(1, true);
    Linhas->nMemo->SetFocus();
    // Read through new class information on the object, so the result can't come from anything the
    // frame holds.
    EXPECT_EQ(S(TnClassInfo(Obj.get()).PropertyByName("Estilo")->AsString()), "[fsBold,fsItalic]");

    // The write must fill the object's existing list, not put another in its place, so the pointer
    // is compared afterwards. The text read back ends in a line break because a string list closes
    // each line with one.
    TStringList* Antes = Obj->Linhas();
    Linhas->nMemo->Lines()->SetText(QStringLiteral("a\r\nb"));
    Nome->nEdit->SetFocus();
    EXPECT_EQ(Obj->Linhas(), Antes);
    EXPECT_EQ(S(Obj->Linhas()->Text()), "a\r\nb\r\n");
    EXPECT_EQ(Linhas->FStrings, Antes);
}

TEST_F(TypInfoControlesTest, ASetMemberIsCheckedOnlyByItsWholeName) {
    TnTesteOpcoesObj Opcoes;
    Opcoes.Opcoes.Include(AlwaysShowEditor);
    TnClassInfo I(&Opcoes);
    nTypInfoControles::CriarControles(&I, Form.get(), Painel, nullptr, true, false, QString(), 0, 8, QString(), {});
    auto* F = Quadro<TnTIFraCheckListBox>("Opcoes");
    // The set's text holds AlwaysShowEditor, which contains the letters of Edit. A plain substring
    // search would check this entry too.
    EXPECT_FALSE(F->nCheckListBox->Checked(0));  // Edit
    EXPECT_TRUE(F->nCheckListBox->Checked(1));   // AlwaysShowEditor
}

TEST_F(TypInfoControlesTest, AddPutsTheNewItemUnderTheCollectionAndMovesTheRestDown) {
    // Starts from an empty collection, where FraUltimo is the collection's own frame and the first
    // new item goes directly below it.
    Obj->Colunas()->Clear();
    Criar();
    auto* Col = Quadro<TnTIFraCollection>("Colunas");
    EXPECT_EQ(Col->FraUltimo, Col);
    const Integer LeftNome = Fra("Nome")->nLabel->Left();
    Col->sbAdd->Click();
    ASSERT_EQ(Obj->Colunas()->Count(), 1);
    EXPECT_EQ(Captions().mid(0, 5),
              (QStringList{"Ativo", "Colunas", "Colunas[0].Largura", "Colunas[0].Titulo", "Dono"}));
    EXPECT_EQ(Fra("Colunas[0].Largura")->nLabel->Left(), Col->nLabel->Left() + 12);
    EXPECT_EQ(Fra("Colunas[0].Largura")->Top(), Col->Top() + Col->Height() + 1);
    EXPECT_EQ(Fra("Nome")->nLabel->Left(), LeftNome);
    EXPECT_EQ(Col->FraUltimo, Fra("Colunas[0].Titulo"));
    // The new labels may be the widest, so Add has to realign the inner controls of the old frames
    // as well as move the lower ones down.
    ConferirLayout();
    // Adding counts as one change, sent by the collection's frame; the frames made for the item
    // raise none of their own.
    ASSERT_EQ(Mudancas.size(), 1u);
    EXPECT_EQ(Mudancas[0], Col);

    // The new item's frames edit the new item.
    auto* Titulo = Quadro<TnTIFraEdit>("Colunas[0].Titulo");
    Titulo->nEdit->SetText(QStringLiteral("Novo"));
    // Writes the edit's text directly. The form isn't shown in this test, so no focus change does
    // it.
    Titulo->GravarProp();
    EXPECT_EQ(S(static_cast<TnTesteColuna*>(Obj->Colunas()->Items(0))->Titulo), "Novo");

    // A second one goes after the first.
    Col->AddItem();
    // Ativo, Colunas and the first item's two frames fill positions 0 to 3, so the second item
    // must take 4 and 5 and push Dono to 6.
    EXPECT_EQ(Captions().mid(4, 3), (QStringList{"Colunas[1].Largura", "Colunas[1].Titulo", "Dono"}));
    EXPECT_EQ(Fra("Colunas[1].Largura")->nLabel->Left(), Col->nLabel->Left() + 12);
    ConferirLayout();
}

TEST_F(TypInfoControlesTest, DelAsksForAnIndexAndRenumbersTheItemsAfterIt) {
    Criar();
    auto* Col = Quadro<TnTIFraCollection>("Colunas");
    struct TCaso {
        const char* Resposta;
        int Itens;
    };
    // The answers are not a number, past the last index and below zero. Each leaves the three
    // items and all 17 frames alone, yet the change event is still raised once.
    for (const TCaso& C : {TCaso{"abc", 3}, TCaso{"7", 3}, TCaso{"-1", 3}}) {
        Responder(QString::fromLatin1(C.Resposta), "0..2");
        const size_t Antes = Mudancas.size();
        Col->sbDel->Click();
        EXPECT_EQ(Obj->Colunas()->Count(), C.Itens) << C.Resposta;
        EXPECT_EQ(Mudancas.size(), Antes + 1) << C.Resposta;
        EXPECT_EQ(Painel->ControlCount(), 17);
    }
    Responder(QStringLiteral("1"), "0..2");
    Col->sbDel->Click();
    ASSERT_EQ(Obj->Colunas()->Count(), 2);
    // Removing index 1 takes out the item of width 20, so the one of width 30 moves down from
    // index 2 to 1.
    EXPECT_EQ(static_cast<TnTesteColuna*>(Obj->Colunas()->Items(1))->Largura, 30);
    EXPECT_EQ(Captions().mid(1, 6), (QStringList{"Colunas", "Colunas[0].Largura", "Colunas[0].Titulo",
                                                 "Colunas[1].Largura", "Colunas[1].Titulo", "Dono"}));
    EXPECT_EQ(Col->FraUltimo, Fra("Colunas[1].Titulo"));
    EXPECT_EQ(Col->ItemInfoCount(), 2);
    ConferirLayout();
    // The renumbered frames still edit the item that was third.
    EXPECT_EQ(S(Quadro<TnTIFraEdit>("Colunas[1].Titulo")->nEdit->Text()), "T2");

    // Deleting the last item moves FraUltimo back, and Add then goes after it.
    Responder(QStringLiteral("1"), "0..1");
    // Two items are left, so the box now offers "0..1".
    Col->sbDel->Click();
    EXPECT_EQ(Col->FraUltimo, Fra("Colunas[0].Titulo"));
    EXPECT_EQ(Captions().mid(1, 4), (QStringList{"Colunas", "Colunas[0].Largura", "Colunas[0].Titulo", "Dono"}));
    ConferirLayout();
}

}  // namespace
