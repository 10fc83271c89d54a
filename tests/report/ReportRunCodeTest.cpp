// Runs driven by report code: the Pascal library rel_pascal (tests/helpers/pascal) walks VENDAS
// through the service table's cursor and prints the detail per record; the pages must be those
// of the record-driven run of the same layout, item for item. The ends of such runs: nothing
// printed, report code that fails, a detail no page holds.
#include <gtest/gtest.h>

#include "TarnexPaths.h"
#include "platform/widgets/Buttons.h"
#include "query/npqClass/npqParams.h"
#include "tests/report/ReportRunFixture.h"

namespace {

using namespace runtest;

class ReportRunCodeTest : public ReportRunFixture {
protected:
    void LoadWithCode(const QString& Name, const QString& Acao) {
        Load(Name);
        TStringList Folders;
        Folders.Add(QStringLiteral(TARNEX_TEST_HELPERS_DIR));
        Model.SetDirBaseDLL(&Folders);
        R->SetDllName(QStringLiteral("rel_pascal"));
        R->SetTipoRelatorio(Acao);
    }
    QByteArray ItemStream() {
        QByteArray All;
        for (const TPagina& P : Pages()) {
            for (const TnrwItemRecord& I : P.Itens) {
                All.append(reinterpret_cast<const char*>(I.Data()), 45);
            }
        }
        return All;
    }
};

TEST_P(ReportRunCodeTest, PascalCodeWalkingTheCursorGivesTheRecordDrivenItemStream) {
    Load(QStringLiteral("Grupos.nrw"));
    ASSERT_TRUE(R->Execute(QString()));
    const QByteArray ByRecords = ItemStream();
    const std::vector<TPagina> Expected = Pages();
    ASSERT_GT(Expected.size(), 1u);

    R = std::make_unique<TnrwReport>();
    LoadWithCode(QStringLiteral("Grupos.nrw"), QStringLiteral("vendas"));
    ASSERT_TRUE(R->Execute(QString()));
    const std::vector<TPagina> Got = Pages();
    ASSERT_EQ(Got.size(), Expected.size());
    for (std::size_t N = 0; N < Got.size(); ++N) {
        EXPECT_EQ(Got[N].Textos, Expected[N].Textos) << "page " << N + 1;
    }
    EXPECT_EQ(ItemStream(), ByRecords);
    EXPECT_TRUE(R->FDelphiEof);
}

TEST_P(ReportRunCodeTest, CodeThatPrintsNothingGivesOneEmptyPage) {
    LoadWithCode(QStringLiteral("Listagem.nrw"), QString());
    ASSERT_TRUE(R->Execute(QString()));
    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 1u);
    EXPECT_TRUE(P[0].Textos.isEmpty());
    EXPECT_FALSE(R->DelphiIni());
}

TEST_P(ReportRunCodeTest, FailingCodeLeavesTheOpenPageReadableAndRaisesItsMessage) {
    // Failing after a detail, and before printing anything.
    const struct {
        const char* Acao;
        bool Detail;
    } Cases[] = {{"meio", true}, {"falhar", false}};
    for (const auto& C : Cases) {
        R = std::make_unique<TnrwReport>();
        LoadWithCode(QStringLiteral("Grupos.nrw"), QString::fromLatin1(C.Acao));
        try {
            R->Execute(QString());
            ADD_FAILURE() << "no error";
        } catch (const EnpqError& E) {
            EXPECT_EQ(S(E.Message()), "falhou");
        }
        // The store was finished: its page can be read.
        const std::vector<TPagina> P = Pages();
        ASSERT_EQ(P.size(), 1u) << C.Acao;
        // The page header, the group header and the detail of the first record; no footer.
        EXPECT_EQ(Texts(P[0]).size(), C.Detail ? 4 : 0) << C.Acao;
        EXPECT_FALSE(R->FDelphiCanFinishPage);
        // The toolbar left its printing mode.
        EXPECT_FALSE(Toolbar.cmdCancel->Visible());
    }
}

TEST_P(ReportRunCodeTest, ADetailTallerThanAnEmptyPageIsShownOnceAndEndsTheRun) {
    LoadWithCode(QStringLiteral("Listagem.nrw"), QStringLiteral("vendas"));
    TnpqSection* Detail = R->GetSections(8);
    Detail->SetPosition(Detail->Position() + 2000);
    for (Integer I = 9; I < R->SectionCount(); ++I) {
        if (R->GetSections(I)->IsActive) {
            R->GetSections(I)->SetPosition(R->GetSections(I)->Position() + 2000);
        }
    }
    ExpectError(QStringLiteral("Erro: As seções são muito altas para ajustar em uma página."));
    EXPECT_FALSE(R->Execute(QString()));
    EXPECT_TRUE(R->FDelphiAbortado);
    EXPECT_GE(Pages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Bancos, ReportRunCodeTest, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
