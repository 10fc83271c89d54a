// The detail scroll-box frame with a test provider: "name:value|" texts, skipped parts, refused
// values, no provider, and the left-to-right flow of its children.
#include <gtest/gtest.h>

#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlNDScrollbox_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/widgets/Forms.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nStaticText_U.h"

namespace {

// Checks how one memo text is spread over child frames and gathered again. A provider creates the
// children, SetText hands each named part to its child, and Text joins the children in creation
// order. The last test needs no provider: it places controls of known sizes in a plain scroll box
// and checks the positions that Fluir gives them.
std::string S(const QString& T) {
    return T.toStdString();
}

// Children "name" (text), "other" (text) and "data" (a date, which refuses other texts).
class TDetalheTeste : public TnFraCtrlNDScrollBoxControleDetalhe {
public:
    void CriarControles(TnScrollBox* AScrollBox) override {
        ++Criacoes;
        for (const auto& [Nome, Tipo] : {std::pair{"name", ftString}, std::pair{"other", ftString},
                                         std::pair{"data", ftDate}}) {
            auto* Fra = new TnFraCtrlNDEdit(AScrollBox);
            // Name and label get the same word, so these tests do not tell which of them a part is
            // matched by.
            Fra->SetName(QLatin1String(Nome));
            Fra->SetParent(AScrollBox);
            Fra->CriarField(Tipo)->SetDisplayLabel(QLatin1String(Nome));
            Fra->Configurar();
        }
    }
    int Criacoes = 0;
};

class FraNDScrollboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Fra = new TnFraCtrlNDScrollbox(Form.get());
        Fra->SetParent(Form.get());
        Fra->CriarField(ftMemo);
    }
    std::unique_ptr<TForm> Form;
    TnFraCtrlNDScrollbox* Fra = nullptr;
};

TEST_F(FraNDScrollboxTest, NamedPartsFillTheirChildrenAndReadBack) {
    auto* D = new TDetalheTeste;
    Fra->SetControleDetalhe(D);
    // No child is called nobody, so that part is dropped; data gets no part, yet reads back as an
    // empty one.
    Fra->SetText(QStringLiteral("name:alpha|nobody:x|other:beta|"));
    EXPECT_EQ(S(Fra->Text()), "name:alpha|other:beta|data:|");
    Fra->SetText(Fra->Text());
    EXPECT_EQ(S(Fra->Text()), "name:alpha|other:beta|data:|") << "the text reads back the same";
    // Setting the provider creates nothing; the two SetText calls do. The count of 3 below, not 6,
    // shows that the old children went.
    EXPECT_EQ(D->Criacoes, 2) << "every write rebuilds the children";
    EXPECT_EQ(Fra->nScrollBox->ControlCount(), 3);

    // The refused date comes first, yet name after it is still filled. The beta written earlier is
    // gone, because other had no part this time.
    Fra->SetText(QStringLiteral("data:abc|name:n|"));
    EXPECT_EQ(S(Fra->Text()), "name:n|other:|data:|") << "a refused value clears only its frame";
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "name:|other:|data:|");
}

TEST_F(FraNDScrollboxTest, WithoutProviderNothingShows) {
    // The text is not kept for later: with no children to hold it, it reads back empty.
    Fra->SetText(QStringLiteral("name:alpha|"));
    EXPECT_EQ(Fra->nScrollBox->ControlCount(), 0);
    EXPECT_EQ(S(Fra->Text()), "");
}

TEST(FraScrollBoxFraseTest, TheFlowWrapsPastTheClientWidthAndTextsSitLower) {
    nData::Inicializar();
    TForm Form(nullptr);
    auto* Box = new TnScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 300, 200);
    const Integer W = Box->ClientWidth();
    auto* Texto = new TnStaticText(Box);
    Texto->SetParent(Box);
    Texto->SetBounds(0, 0, 60, 13);
    auto* A = new TnFraCtrlNDEdit(Box);
    A->SetParent(Box);
    // Sized from the client width, so that 60 + (W - 60) ends exactly at W. B then starts a line
    // at 21, since A's 21 exceeds the text's 5 + 13 = 18, and Texto2 sits at 21 + 5 = 26.
    A->SetBounds(0, 0, W - 60, 21);
    auto* B = new TnFraCtrlNDEdit(Box);
    B->SetParent(Box);
    B->SetBounds(0, 0, 50, 25);
    auto* Texto2 = new TnStaticText(Box);
    Texto2->SetParent(Box);
    Texto2->SetBounds(0, 0, 40, 13);
    nFraScrollBoxFrase::Fluir(Box);
    EXPECT_EQ(Texto->Left(), 0);
    EXPECT_EQ(Texto->Top(), 5);
    EXPECT_EQ(A->Left(), 60) << "fits exactly";
    EXPECT_EQ(A->Top(), 0);
    EXPECT_EQ(B->Left(), 0) << "wraps";
    EXPECT_EQ(B->Top(), 21) << "the line was as high as its highest child";
    EXPECT_EQ(Texto2->Left(), 50);
    EXPECT_EQ(Texto2->Top(), 26);
}

}  // namespace
