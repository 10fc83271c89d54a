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
#include "ui/nDBScrollBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nStaticText_U.h"

namespace {

std::string S(const QString& T) {
    return T.toStdString();
}

void RegistrarDicionario() {
    static TComponent* Modelos = [] {
        auto* M = new TnClientDataSetMem(nullptr);
        if (nUtilDicionario::FieldsClassInfo()->FindField(QStringLiteral("HISTNUMERONF")) == nullptr) {
            auto* N = new TnIntegerField(M);
            N->SetFieldName(QStringLiteral("HISTNUMERONF"));
            N->SetDataSet(M);
            auto* D = new TnDateField(M);
            D->SetFieldName(QStringLiteral("HISTDATA"));
            D->SetDataSet(M);
            nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
        }
        return M;
    }();
    (void)Modelos;
}

class FraNDHistorioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
        RegistrarDicionario();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 400);
        Fra = new TnFraCtrlNDHistorio(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetWidth(600);
        Fra->CriarField(ftString)->SetSize(60);
        Fra->Configurar();
        Fra->OnGetHistorico = [this](TObject*, QString& H) {
            ++Pedidos;
            H = Modelo;
        };
    }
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
    Fra->SetText(QStringLiteral("123|abc|"));
    EXPECT_EQ(Frames()[0], Antes) << "the same template keeps the frames";
    EXPECT_EQ(S(Fra->Text()), "123||") << "the refused date is cleared, NF kept";
    Fra->SetText(QStringLiteral("7|"));
    EXPECT_EQ(S(Fra->Text()), "7||") << "fewer parts leave the rest empty";
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "||");
}

TEST_F(FraNDHistorioTest, ANewTemplateRebuildsTheLine) {
    Fra->SetText(QStringLiteral("1|02/03/2021|"));
    Modelo = QStringLiteral("Nota [HISTNUMERONF]");
    Fra->SetText(QStringLiteral("9|"));
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(S(Fra->Text()), "9|");
    Fra->OnGetHistorico = nullptr;
    Fra->SetHistorio(QStringLiteral("Em [HISTDATA] nota [HISTNUMERONF]"));
    ASSERT_EQ(Frames().size(), 2u);
    EXPECT_EQ(S(Frames()[0]->LabelCaption()), "Em");
    EXPECT_EQ(S(Fra->Historio()), "Em [HISTDATA] nota [HISTNUMERONF]");
}

TEST_F(FraNDHistorioTest, HeightsOfOneLineBecome195) {
    struct Caso {
        Integer Fixos, N, Disponivel, Esperado;
    };
    for (const Caso& C : {Caso{100, 2, 300, 195}, Caso{100, 1, 223, 123}, Caso{100, 1, 500, 400}, Caso{300, 1, 300, 125}}) {
        Fra->SetHeight(125);
        Fra->ConfigurarAltura(C.Fixos, C.N, C.Disponivel);
        EXPECT_EQ(Fra->Height(), C.Esperado) << C.Fixos << " " << C.N << " " << C.Disponivel;
    }
}

class FraDBHistorioTest : public FraNDHistorioTest {
protected:
    void SetUp() override {
        FraNDHistorioTest::SetUp();
        rtl::SetBeepHandler([this] { ++Beeps; });
        Dono = std::make_unique<TComponent>(nullptr);
        Tabela = new TnClientDataSetMem(Dono.get());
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
        DB->OnGetHistorico = [this](TObject*, QString& H) { H = Modelo; };
        DB->SetDataSource(Fonte);
        DB->SetarField(QStringLiteral("HIST"));
        Form->Show();
    }
    void TearDown() override {
        Form.reset();
        Dono.reset();
        rtl::SetBeepHandler(nullptr);
    }
    std::vector<TnFraCtrlNDEdit*> Edits() const {
        std::vector<TnFraCtrlNDEdit*> R;
        for (int I = 0; I < DB->nDBScrollBox->ControlCount(); ++I) {
            if (auto* E = dynamic_cast<TnFraCtrlNDEdit*>(DB->nDBScrollBox->Controls(I))) {
                R.push_back(E);
            }
        }
        return R;
    }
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
    Tabela->Edit();
    Hist->SetAsString(QStringLiteral("1|2|3|"));
    DB->ValidarDado();
    EXPECT_EQ(S(Hist->AsString()), "1|2|");
}

TEST_F(FraDBHistorioTest, TypingIntoEditNeitherRebuildsNorResets) {
    TnFraCtrlNDEdit* NF = Edits()[0];
    NF->nMaskEdit->SetText(QStringLiteral("999"));
    Tabela->Edit();
    EXPECT_EQ(Edits()[0], NF);
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "999");
}

TEST_F(FraDBHistorioTest, TheKeyFilterStopsAtTheFieldsSizeAndRefusesTheBar) {
    TnFraCtrlNDEdit* NF = Edits()[0];
    Tabela->Edit();
    NF->nMaskEdit->SetText(QStringLiteral("1234"));  // "1234|01/02/2020|": 16
    NF->nMaskEdit->SetSelStart(4);
    Digitar(NF, u'5');
    Digitar(NF, u'6');
    Digitar(NF, u'7');
    Digitar(NF, u'8');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "12345678") << "with 19 characters one more is taken";
    EXPECT_EQ(Beeps, 0);
    Digitar(NF, u'0');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "12345678") << "at 20 the key is dropped";
    EXPECT_EQ(Beeps, 1);
    NF->nMaskEdit->SetSelStart(0);
    NF->nMaskEdit->SetSelLength(1);
    Digitar(NF, u'9');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "92345678") << "a replaced selection is taken";
    NF->nMaskEdit->SetText(QStringLiteral("1"));
    NF->nMaskEdit->SetSelStart(1);
    Digitar(NF, u'|');
    EXPECT_EQ(S(NF->nMaskEdit->Text()), "1") << "a bar would shift the values after it";
    EXPECT_EQ(Beeps, 2);
}

}  // namespace
