// The multi-data frame over a memo field of a memory table: the type list (built in and from
// the test plug-in "nMinhaDef"), loading, editing and saving the object, switching its class,
// texts the reader refuses, "Gerar", and the plug-in's ignore list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nDefBaseDll.h"
#include "frames/nFraCtrlDBMultData_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nTypInfoControles.h"
#include "frames/nUtilInspetor.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "tests/frames/nTIClassesTeste.h"
#include "tests/support/MessageScript.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nEdit_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPageControl_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The result of the cast is used without a test, so the field has to implement ICampoDefinido, as
// the fields of the memory table here do.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

const QString TEXTO_A = QStringLiteral("object TnTesteA\r\n  Nome = 'abc'\r\n  Fator = 2.5\r\nend\r\n");

// Tests follow one order: Tipos sets the permitted classes on the field, Registro stores an
// object's text, and Quadro builds a frame that loads it. Some tests add records while a frame
// exists, and the frame then follows the current record.
class FraCtrlDBMultDataTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
        // Makes TnTesteA a class of the program itself, in contrast to TnMinhaDef, which becomes
        // known when its library is loaded.
        RegisterClass(TnTesteA::StaticClass());
    }

    void SetUp() override {
        rtl::ResetFormatSettings();
        ASSERT_TRUE(Pasta.isValid());
        // The first folder holds the test libraries. The temporary one receives what a test
        // writes, such as an ignore list, and is empty at the start of each test.
        nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_TEST_HELPERS_DIR), Pasta.path()});
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("CONFIG"), ftMemo);
        Dados->CreateDataSet();
        // Needs the field, so it comes after CreateDataSet. The third name has no class behind it
        // and must be left out of the frame's list.
        Tipos(QStringLiteral("TnTesteA\r\nTnMinhaDef\r\nTnSemClasse"));
    }

    void TearDown() override {
        // The frames go first: they use the data source, and freeing them unloads the plug-in
        // libraries while the plug-in folders are still set.
        Form.reset();
        Dono.reset();
        nUtilDll::RestaurarPastasPlugins();
        testutil::TScriptedFixture::TearDown();
    }

    TField* Campo() const { return Dados->FieldByName(QStringLiteral("CONFIG")); }
    void Tipos(const QString& Texto) {
        TStringList L;
        L.SetText(Texto);
        Def(Campo())->SetNomesValores(&L);
    }
    // The appended record stays current after Post, so a frame that already exists reloads from
    // Texto, and one built next starts with it.
    void Registro(const QString& Texto) {
        Dados->Append();
        Campo()->SetAsString(Texto);
        Dados->Post();
    }
    template <class T = TnFraCtrlDBMultData>
    T* Quadro() {
        // T selects the plain frame or its inspector variant; both are set up by the same steps.
        // The field name comes last, when the source is in place, and the object has been read by
        // the time the frame is returned.
        auto* Fra = new T(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetAlign(alClient);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("CONFIG"));
        return Fra;
    }
    // Finds a property's editor by the caption of its label among the direct children of the
    // scroll box. Children of another type are skipped, and null means that the property has no
    // editor, which is how the tests detect a hidden one.
    static TnTIFra* Frame(TnFraCtrlDBMultData* Fra, const QString& Caption) {
        for (int I = 0; I < Fra->nDBScrollBox->ControlCount(); ++I) {
            auto* F = dynamic_cast<TnTIFra*>(Fra->nDBScrollBox->Controls(I));
            if (F != nullptr && F->nLabel->Caption() == Caption) {
                return F;
            }
        }
        return nullptr;
    }
    // Acts as a user's choice: the item is selected and the change handler is then called
    // directly. Tipo has to be in the list, because IndexOf gives -1 otherwise.
    static void Escolher(TnFraCtrlDBMultData* Fra, const QString& Tipo) {
        TComboBox* C = Fra->nFraCtrlNDComboBoxTipos->nComboBox;
        C->SetItemIndex(C->Items()->IndexOf(Tipo));
        Fra->nFraCtrlNDComboBoxTiposnComboBoxChange(C);
    }
    // The file is named after the class and holds one property per line. It has to be written
    // before the frame is built, and it is closed when F leaves scope.
    void Ignorar(const QByteArray& Linhas) {
        QFile F(QDir(Pasta.path()).filePath(QStringLiteral("TnMinhaDef.ign.txt")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Linhas);
    }

    QTemporaryDir Pasta;
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
};

TEST_F(FraCtrlDBMultDataTest, TheTypeListHoldsBuiltInAndPlugInClassesAndFreeingUnloadsTheLibraries) {
    Registro(TEXTO_A);
    const QString Atual = QDir::currentPath();
    auto* Fra = Quadro();
    EXPECT_EQ(S(QDir::currentPath()), S(Atual));  // the type list does not move the current folder
    EXPECT_EQ(Fra->Tipos(), (QStringList{"TnTesteA", "TnMinhaDef"}));
    // A handle of 0 marks a class built into the program; one that came from a library carries
    // that library's handle.
    EXPECT_EQ(Fra->TipoInfo(QStringLiteral("TnTesteA"))->Handle, 0u);
    const TDataDllInfo* Minha = Fra->TipoInfo(QStringLiteral("TnMinhaDef"));
    ASSERT_NE(Minha, nullptr);
    EXPECT_NE(Minha->Handle, 0u);
    EXPECT_EQ(S(Minha->Classe->ClassName()), "TnMinhaDef");
    // While the frame lives, the plug-in's class is registered globally and can be found by name.
    EXPECT_EQ(GetClass(QStringLiteral("TnMinhaDef")), Minha->Classe);
    EXPECT_TRUE(nUtilDll::DllCarregada(QStringLiteral("nMinhaDef.dll")));
    EXPECT_EQ(Fra->nFraCtrlNDComboBoxTipos->nComboBox->Items()->Count(), 2);
    EXPECT_EQ(Fra->nPageControl->ActivePage(), Fra->TabSheetSynEdit);
    EXPECT_TRUE(nTesteMultData::RealceDfm(Fra));
    EXPECT_EQ(S(nTesteMultData::TextoEditor(Fra)), S(QString(TEXTO_A).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));

    // Unregisters the class and unloads its library. The class pointer in Minha must not be used
    // afterwards, so the checks below go by name.
    delete Fra;
    EXPECT_EQ(GetClass(QStringLiteral("TnMinhaDef")), nullptr);
    EXPECT_FALSE(nUtilDll::DllCarregada(QStringLiteral("nMinhaDef.dll")));

    // A file named by the list gives the names.
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("tipos.txt"));
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("TnMinhaDef\r\nTnTesteA\r\n");
    // Closed explicitly because F stays in scope, and the frame must find the content on disk.
    F.close();
    // The list now consists of one line that is a path, so the names are read from that file. They
    // keep the file's order, the reverse of the earlier one.
    Tipos(Arquivo);
    auto* Outro = Quadro();
    EXPECT_EQ(Outro->Tipos(), (QStringList{"TnMinhaDef", "TnTesteA"}));
}

TEST_F(FraCtrlDBMultDataTest, AFieldBuildsTheObjectsFramesAndPostWritesOnlyWhatDiffers) {
    Registro(TEXTO_A);
    auto* Fra = Quadro();
    EXPECT_EQ(S(Fra->nFraCtrlNDComboBoxTipos->Text()), "TnTesteA");
    auto* Cliente = dynamic_cast<TnTesteA*>(Fra->ClientClass());
    ASSERT_NE(Cliente, nullptr);
    EXPECT_EQ(S(Cliente->Nome), "abc");
    EXPECT_DOUBLE_EQ(Cliente->Fator, 2.5);
    ASSERT_GT(Fra->nDBScrollBox->ControlCount(), 0);
    auto* Primeiro = dynamic_cast<TnTIFra*>(Fra->nDBScrollBox->Controls(0));
    ASSERT_NE(Primeiro, nullptr);
    // The first editor sits one pixel below the top of the box, with its label two pixels from the
    // left.
    EXPECT_EQ(Primeiro->Top(), 1);
    EXPECT_EQ(Primeiro->nLabel->Left(), 2);
    auto* Nome = dynamic_cast<TnTIFraEdit*>(Frame(Fra, QStringLiteral("Nome")));
    ASSERT_NE(Nome, nullptr);
    EXPECT_EQ(S(Nome->nEdit->Text()), "abc");

    // An edit marks the record; the reload it starts does not rebuild the frames.
    Nome->nEdit->SetText(QStringLiteral("xyz"));
    EXPECT_EQ(Dados->State(), dsEdit);
    // The same pointer means the same control. If the reload rebuilt the editors, the user would
    // lose focus and caret after the first change, and Nome would point to a freed object.
    EXPECT_EQ(Frame(Fra, QStringLiteral("Nome")), Nome);
    Dados->Post();
    // Written against a fresh instance, the text form says "inherited".
    EXPECT_EQ(S(Campo()->AsString()), "inherited TnTesteA\r\n  Nome = 'xyz'\r\n  Fator = 2.5\r\nend\r\n");
    // And reads back.
    Registro(QStringLiteral("object TnTesteA\r\nend\r\n"));
    // The object is fetched from the frame again because moving to another record replaces it;
    // Cliente may no longer be used. An empty text gives the default, an empty Nome.
    EXPECT_EQ(S(dynamic_cast<TnTesteA*>(Fra->ClientClass())->Nome), "");
    Dados->First();
    ASSERT_NE(dynamic_cast<TnTesteA*>(Fra->ClientClass()), nullptr);
    EXPECT_EQ(S(dynamic_cast<TnTesteA*>(Fra->ClientClass())->Nome), "xyz");
}

TEST_F(FraCtrlDBMultDataTest, SwitchingTheClassKeepsSharedValuesAndThePlugInsIgnoreListHidesSenha) {
    Ignorar("Senha\r\n");
    Registro(TEXTO_A);
    auto* Fra = Quadro();
    const QString Antes = Campo()->AsString();
    // The class the field holds already, in any case: nothing.
    Fra->nFraCtrlNDComboBoxTipos->nComboBox->SetItemIndex(0);
    // Item 0 is TnTesteA, the class already stored, so choosing it must neither rewrite the field
    // nor put the record in edit.
    Fra->nFraCtrlNDComboBoxTiposnComboBoxChange(nullptr);
    EXPECT_EQ(S(Campo()->AsString()), S(Antes));
    EXPECT_EQ(Dados->State(), dsBrowse);

    // The values move by property name: Nome and Fator exist in both classes and are carried over.
    // The field takes the new text at once, before Post.
    Escolher(Fra, QStringLiteral("TnMinhaDef"));
    EXPECT_EQ(S(Fra->ClientClass()->ClassName()), "TnMinhaDef");
    const QString Novo = Campo()->AsString();
    EXPECT_TRUE(Novo.startsWith(QStringLiteral("inherited TnMinhaDef\r\n"))) << S(Novo);
    EXPECT_TRUE(Novo.contains(QStringLiteral("Nome = 'abc'"))) << S(Novo);
    EXPECT_TRUE(Novo.contains(QStringLiteral("Fator = 2.5"))) << S(Novo);
    EXPECT_NE(Frame(Fra, QStringLiteral("Nome")), nullptr);
    EXPECT_NE(Frame(Fra, QStringLiteral("Fator")), nullptr);
    EXPECT_EQ(Frame(Fra, QStringLiteral("Senha")), nullptr);
    Dados->Post();
    EXPECT_TRUE(Campo()->AsString().startsWith(QStringLiteral("inherited TnMinhaDef")));

    // Read back from the field, the plug-in's object shows no Senha either.
    Dados->Last();
    // The class name is in lower case and still finds TnMinhaDef, so names are compared without
    // regard to case.
    Registro(QStringLiteral("object tnminhadef\r\n  Senha = 's'\r\nend\r\n"));
    EXPECT_EQ(S(Fra->ClientClass()->ClassName()), "TnMinhaDef");
    EXPECT_EQ(Frame(Fra, QStringLiteral("Senha")), nullptr);
    EXPECT_NE(Frame(Fra, QStringLiteral("Nome")), nullptr);
}

TEST_F(FraCtrlDBMultDataTest, TextsTheReaderRefusesShowItsErrorAndLeaveNoEditorsAndTheFieldAsItWas) {
    // Opens a list inside a list 1000 times without closing one, so that the reader's handling of
    // depth is tested along with the missing ends.
    QString Fundo = QStringLiteral("object TnTesteA\r\n");
    for (int I = 0; I < 1000; ++I) {
        Fundo += QStringLiteral("  Linhas.Strings = (\r\n");
    }
    // Mensagem tells whether an error dialog is expected; the handler is queued just for those
    // cases, since a queued dialog that does not appear would fail Verify.
    struct TCaso {
        const char* Nome;
        QString Texto;
        bool Mensagem;
    };
    const std::vector<TCaso> Casos{
        {"propriedade desconhecida", QStringLiteral("object TnTesteA\r\n  Xyz = 1\r\nend\r\n"), true},
        {"valor de outro tipo", QStringLiteral("object TnTesteA\r\n  Ativo = 'sim'\r\nend\r\n"), true},
        {"binário", QString::fromLatin1("object TnTesteA\r\n\x01\x02\x03TPF0\xff\xfe"), true},
        {"1000 níveis", Fundo, true},
        {"10 MB", QStringLiteral("object TnTesteA\r\n") + QString(10 * 1024 * 1024, u'x'), true},
        // A class outside the type list is never created, nor its library loaded.
        {"fora da lista", QStringLiteral("object TDllComponenteTeste\r\n  Valor = 1\r\nend\r\n"), false},
    };
    TnFraCtrlDBMultData* Fra = nullptr;
    QStringList Mensagens;
    for (const TCaso& C : Casos) {
        // The previous frame is deleted before the next record is added. It would otherwise follow
        // that record and show the error itself, before an answer is queued. In the first pass the
        // pointer is null, which delete accepts.
        delete Fra;
        Registro(C.Texto);
        if (C.Mensagem) {
            // Queued before Quadro because the error is shown while the frame loads the field. The
            // message text is kept for the checks after the loop.
            Script.ExpectModal().Do([&Mensagens](TModalWindow& W) {
                auto* Form = dynamic_cast<TnMessageForm*>(&W);
                ASSERT_NE(Form, nullptr);
                Mensagens << Form->GetMessage();
                TLiveWindow(W).Click(QStringLiteral("button0"));
            });
        }
        Fra = Quadro();
        EXPECT_EQ(Fra->ClientClass(), nullptr) << C.Nome;
        EXPECT_EQ(Fra->nDBScrollBox->ControlCount(), 0) << C.Nome;
        // The whole text is compared, the control bytes and the 10 MB included, so a refused
        // object must not be cut or rewritten in the field.
        EXPECT_EQ(Campo()->AsString(), C.Texto) << C.Nome;
        EXPECT_EQ(S(Script.Verify()), "") << C.Nome;
    }
    EXPECT_FALSE(nUtilDll::DllCarregada(QStringLiteral("dll_classe.dll")));
    // Five of the six cases show a message; the class outside the list is passed over in silence.
    ASSERT_EQ(Mensagens.size(), 5);
    for (const QString& M : Mensagens) {
        EXPECT_TRUE(M.startsWith(QStringLiteral("TnFraCtrlDBMultData: Criando objeto dos dados do campo:\r\n"))) << S(M);
    }
    EXPECT_TRUE(Mensagens[0].endsWith(QStringLiteral("A propriedade Xyz não existe na classe TnTesteA"))) << S(Mensagens[0]);
    // Saving while nothing was read keeps the stored text.
    Dados->Edit();
    // Imitates a change report from the box while the record is in edit. With no object to write,
    // saving must not replace the text by an empty one.
    Fra->nDBScrollBox->DoChange(Fra->nDBScrollBox);
    Dados->Post();
    EXPECT_EQ(S(Campo()->AsString()), S(Casos.back().Texto));
}

TEST_F(FraCtrlDBMultDataTest, GerarNeedsAnExistingFolderAndRunsThePlugInsGerar) {
    Registro(QStringLiteral("object TnMinhaDef\r\nend\r\n"));
    auto* Fra = Quadro();
    ASSERT_NE(dynamic_cast<TnBaseDef*>(Fra->ClientClass()), nullptr);
    // The loop variable hides the fixture's Pasta inside the loop; after it, the name means the
    // temporary folder again. An empty path and a missing folder give the same error.
    for (const QString& Pasta : {QString(), QStringLiteral("/nao/existe")}) {
        Fra->nFraCtrlNDEditGerar->SetText(Pasta);
        try {
            Fra->btnGerarClick(nullptr);
            ADD_FAILURE() << S(Pasta);
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()), "Pasta inválida! Indique a pasta do pacote para este processo.");
        }
    }
    Fra->nFraCtrlNDEditGerar->SetText(Pasta.path());
    Fra->btnGerarClick(nullptr);
    QFile Gerado(QDir(Pasta.path()).filePath(QStringLiteral("gerado.txt")));
    ASSERT_TRUE(Gerado.open(QIODevice::ReadOnly));
    // The content comes from the plug-in's own method, so this shows that the call reached the
    // library with the chosen folder.
    EXPECT_EQ(Gerado.readAll(), QByteArray("pacote"));
}

TEST_F(FraCtrlDBMultDataTest, TheWheelScrollsTheBox20PixelsANotch) {
    QString Texto = QStringLiteral("object TnTesteA\r\n  Colunas = <");
    for (int I = 0; I < 20; ++I) {
        // Items with widths 1 to 20, enough rows to make the content taller than the box.
        Texto += QStringLiteral("\r\n    item\r\n      Largura = %1\r\n    end").arg(I + 1);
    }
    Texto += QStringLiteral(">\r\nend\r\n");
    Registro(Texto);
    auto* Fra = Quadro();
    Form->SetVisible(true);
    // The box's page is brought to the front of a visible form so that it is laid out and its
    // scroll range is known.
    Fra->nPageControl->SetActivePage(Fra->TabSheetMulti);
    auto* Area = qobject_cast<QScrollArea*>(Fra->nDBScrollBox->Widget());
    ASSERT_NE(Area, nullptr);
    // The test scrolls to 40, so the range has to exceed that by some margin; otherwise the value
    // would be clamped at the maximum and prove nothing.
    ASSERT_GT(Area->verticalScrollBar()->maximum(), 60);
    // A notch is 120 units and a negative delta scrolls down: -240 is two notches, from 0 to 40.
    // The +120 that follows goes one notch back, to 20.
    Fra->nDBScrollBoxMouseWheel(nullptr, -240);
    EXPECT_EQ(Area->verticalScrollBar()->value(), 40);
    Fra->nDBScrollBoxMouseWheel(nullptr, 120);
    EXPECT_EQ(Area->verticalScrollBar()->value(), 20);
}

// ---- Inspector ---------------------------------------------------------------------------------

const QString TEXTO_COLUNAS = QStringLiteral(
    "object TnTesteA\r\n  Nome = 'abc'\r\n  Linhas.Strings = (\r\n    'um'\r\n    'dois')\r\n  Colunas = <\r\n"
    "    item\r\n      Largura = 10\r\n    end\r\n    item\r\n      Largura = 20\r\n    end\r\n"
    "    item\r\n      Largura = 30\r\n    end>\r\nend\r\n");

TEST_F(FraCtrlDBMultDataTest, TheInspectorShowsARowPerPropertyAndAChangeMarksTheRecord) {
    Registro(TEXTO_COLUNAS);
    auto* Fra = Quadro<TnFraCtrlDBMultDataJvInspector>();
    TnInspetor* Insp = Fra->JvInspector;
    EXPECT_EQ(Insp->Divider(), 110);
    // Nested properties get rows of their own under a dotted name, as "Fonte.Cor" shows.
    for (const char* Nome : {"Ativo", "Colunas", "Estilo", "Fator", "Fonte", "Fonte.Cor", "Linhas", "Nome"}) {
        EXPECT_NE(Insp->ItemPorNome(QString::fromLatin1(Nome)), nullptr) << Nome;
    }
    // An event gets no row in the inspector.
    EXPECT_EQ(Insp->ItemPorNome(QStringLiteral("OnMudar")), nullptr);
    TnInspetorItem* Linhas = Insp->ItemPorNome(QStringLiteral("Linhas"));
    EXPECT_NE(dynamic_cast<TnInspetorTStringsItem*>(Linhas), nullptr);
    EXPECT_TRUE(Linhas->MultiLine());
    // A row of several lines is at least 90 pixels high, against 16 for a row of one line.
    EXPECT_GE(Linhas->RowHeight(), 90);
    EXPECT_EQ(S(Linhas->DisplayValue()), "um\ndois");
    EXPECT_EQ(Insp->ItemPorNome(QStringLiteral("Nome"))->RowHeight(), 16);

    // Setting the row's text changes the object and puts the record in edit; the stored text
    // follows at Post.
    Insp->ItemPorNome(QStringLiteral("Nome"))->SetDisplayValue(QStringLiteral("novo"));
    EXPECT_EQ(Dados->State(), dsEdit);
    EXPECT_NE(Insp->ItemPorNome(QStringLiteral("Nome")), nullptr);  // not rebuilt by the reload
    Dados->Post();
    EXPECT_TRUE(Campo()->AsString().contains(QStringLiteral("Nome = 'novo'"))) << S(Campo()->AsString());
}

TEST_F(FraCtrlDBMultDataTest, TheInspectorsCollectionRowShowsOneItemAndTakesCommands) {
    Registro(TEXTO_COLUNAS);
    auto* Fra = Quadro<TnFraCtrlDBMultDataJvInspector>();
    auto* Col = dynamic_cast<TnInspetorCollectionItem*>(Fra->JvInspector->ItemPorNome(QStringLiteral("Colunas")));
    ASSERT_NE(Col, nullptr);
    auto* Obj = static_cast<TnTesteA*>(Fra->ClientClass());
    // Looks the row up on each call, so it reads the width of whichever item the collection row
    // shows at that moment.
    const auto Largura = [Col]() { return Col->Inspector()->ItemPorNome(QStringLiteral("Colunas.Largura"))->DisplayValue(); };
    // The two commands come first, followed by one entry per item. Entries count from 1 and Index
    // from 0, so "ix2" selects index 1.
    EXPECT_EQ(Col->ValueList(), (QStringList{"(ADD)", "(DEL)", "ix1", "ix2", "ix3"}));
    EXPECT_TRUE(Col->DisplayValue().endsWith(QStringLiteral(" : 1/3"))) << S(Col->DisplayValue());
    EXPECT_EQ(S(Largura()), "10");

    Col->SetDisplayValue(QStringLiteral("ix2"));
    EXPECT_EQ(Col->Index(), 1);
    EXPECT_EQ(S(Largura()), "20");
    Col->SetDisplayValue(QStringLiteral("IX3"));
    EXPECT_EQ(S(Largura()), "30");
    // Text that is neither an entry nor a command is ignored: the third item stays selected and
    // the count stays 3.
    Col->SetDisplayValue(QStringLiteral("zz"));
    EXPECT_EQ(Col->Index(), 2);
    EXPECT_EQ(Obj->Colunas()->Count(), 3);

    // "+0" inserts an item at the front and selects it. The widths 10, 20, 30 become 0, 10, 20,
    // 30, so the old first item is now at index 1.
    Col->SetDisplayValue(QStringLiteral("+0"));
    ASSERT_EQ(Obj->Colunas()->Count(), 4);
    EXPECT_EQ(Col->Index(), 0);
    EXPECT_EQ(static_cast<TnTesteColuna*>(Obj->Colunas()->Items(1))->Largura, 10);
    EXPECT_EQ(S(Largura()), "0");

    // "-3" deletes the third item (Largura 20 now) without asking.
    Col->SetDisplayValue(QStringLiteral("-3"));
    ASSERT_EQ(Obj->Colunas()->Count(), 3);
    EXPECT_EQ(static_cast<TnTesteColuna*>(Obj->Colunas()->Items(2))->Largura, 30);

    // "(DEL)" asks: cancelled, nothing; answered, that item goes.
    const QString Caption = Col->DisplayValue() + QStringLiteral(": Deletar item:");
    Script.ExpectModal(Caption).Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("btnCancelar")); });
    Col->SetDisplayValue(QStringLiteral("(DEL)"));
    EXPECT_EQ(Obj->Colunas()->Count(), 3);
    Script.ExpectModal(Caption).Do([](TModalWindow& W) {
        TLiveWindow L(W);
        auto* Edit = qobject_cast<QLineEdit*>(L.FindControl(QStringLiteral("edtValor")));
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(S(Edit->text()), "(del)");
        // The prompt opens with the command as its text, which has to be removed or the typed "1"
        // would be added to it.
        Edit->clear();
        L.Type(QStringLiteral("edtValor"), QStringLiteral("1"));
        L.Click(QStringLiteral("btnOK"));
    });
    Col->SetDisplayValue(QStringLiteral("(del)"));
    ASSERT_EQ(Obj->Colunas()->Count(), 2);
    // Item 1 was the inserted one with width 0. From 0, 10, 30 remain 10 and 30, so 10 is first
    // again.
    EXPECT_EQ(static_cast<TnTesteColuna*>(Obj->Colunas()->Items(0))->Largura, 10);
    EXPECT_EQ(Dados->State(), dsEdit);
}

TEST_F(FraCtrlDBMultDataTest, TheInspectorHidesTheRowsThePlugInsIgnoreFileNames) {
    Ignorar("Senha\r\n");
    Registro(QStringLiteral("object TnMinhaDef\r\n  Senha = 'x'\r\nend\r\n"));
    auto* Fra = Quadro<TnFraCtrlDBMultDataJvInspector>();
    ASSERT_NE(Fra->JvInspector->ItemPorNome(QStringLiteral("Senha")), nullptr);
    // The inspector creates the row and hides it, unlike the plain frame, which builds no editor
    // for an ignored property.
    EXPECT_TRUE(Fra->JvInspector->ItemPorNome(QStringLiteral("Senha"))->Hidden());
    EXPECT_FALSE(Fra->JvInspector->ItemPorNome(QStringLiteral("Nome"))->Hidden());
    // Freeing the inspector variant has to release the plug-in's library just as the plain frame
    // does.
    delete Fra;
    EXPECT_FALSE(nUtilDll::DllCarregada(QStringLiteral("nMinhaDef.dll")));
}

}  // namespace
