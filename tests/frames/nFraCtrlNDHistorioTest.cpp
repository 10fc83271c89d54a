// The unbound history frame over dictionary fields: the sentence laid out, values stored with
// "|", refused values, the template from its event and its property, and the height rule.
#include <gtest/gtest.h>

#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraCtrlNDHistorio_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/widgets/Forms.h"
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

}  // namespace
