// The launcher's splash (name, the seven area texts, our picture, no border) and the start-up
// check of the client-dataset engine with its seam.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "data/util/nUtilDB/Midas.h"
#include "launcher/nFrmSplashPrelvo_U.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"

namespace {

TEST(nFrmSplashPrelvoTest, ShowsTheLaunchersNameAndSevenAreas) {
    rtl::Screen().SetPixelsPerInch(96);
    std::unique_ptr<TnFrmSplashPrelvo> F(rtl::CreateForm<TnFrmSplashPrelvo>(nullptr));
    EXPECT_EQ(F->GetAppName(), QStringLiteral("GERADOR DE RELATÓRIOS"));
    const QStringList Itens = F->GetListaSplashItens();
    ASSERT_EQ(Itens.size(), 7);
    EXPECT_EQ(QSet<QString>(Itens.begin(), Itens.end()).size(), 7);
    EXPECT_FALSE(Itens.contains(QString()));
    EXPECT_EQ(F->nLbAppName->Caption(), F->GetAppName());
    ASSERT_EQ(F->nLbItens.size(), 7u);
    for (int I = 0; I < 7; ++I) {
        EXPECT_EQ(F->nLbItens[I]->Caption(), Itens[I]);
    }
    EXPECT_EQ(F->BorderStyle(), bsNone);
    EXPECT_EQ(F->nImageFundo->Picture()->Width(), 700);
    EXPECT_EQ(F->nImageFundo->Picture()->Height(), 467);
    // Shown without waiting, it stays up while the program goes on.
    F->Show();
    EXPECT_TRUE(F->Visible());
}

TEST(nFrmSplashPrelvoTest, TheProductSplashHasNoItems) {
    std::unique_ptr<TnFrmSplashTarnex> F(rtl::CreateForm<TnFrmSplashTarnex>(nullptr));
    EXPECT_TRUE(F->nLbItens.empty());
    EXPECT_EQ(F->nLbAppName->Caption(), QStringLiteral("TARNEX"));
}

TEST(nUtilDBChecarMidasTest, AnswersTrueUnlessTheSeamSaysOtherwise) {
    EXPECT_TRUE(nUtilDB::ChecarMidas());
    nUtilDB::DefinirChecarMidas([] { return false; });
    EXPECT_FALSE(nUtilDB::ChecarMidas());
    nUtilDB::DefinirChecarMidas(nullptr);
    EXPECT_TRUE(nUtilDB::ChecarMidas());
}

}  // namespace
