// The 52 slots: construction, default bands and their geometry, which slot a new band takes and
// every refusal, item membership, the group-field check and sections put into their slots.
#include <gtest/gtest.h>

#include "report/nrwClass.h"
#include "tests/report/CaptionFixture.h"
#include "tests/report/ReportFixture.h"

namespace {

using reporttest::S;

// Empty subclass, so the suite gets its own name while each TEST_F still works on the fixture's
// report R. The checks read the layout through ActiveSlots(), whose text lists the active slots as
// "slot:position" in slot order. A position is the bottom edge of a band, not its top.
class ReportSectionsTest : public reporttest::ReportFixture {};

TEST_F(ReportSectionsTest, SlotsAreMadeWithTheirKindModeAndSwitchedOff) {
    struct TRange {
        Integer First, Last;
        TnpqSectionType Type;
        TnpqSectionMode Mode;
    };
    // The ranges cover the slots without gaps: 1 + 1 + 6 + 36 + 6 + 1 + 1 = 52. Group headers and
    // footers mirror each other around the details, so header slot h belongs with footer slot 51 -
    // h (2 with 49, 7 with 44). Details carry the header mode, as they have no footer counterpart.
    const TRange Ranges[] = {{0, 0, npqReport, npqHeader},   {1, 1, npqPage, npqHeader},
                             {2, 7, npqGroup, npqHeader},    {8, 43, npqDetail, npqHeader},
                             {44, 49, npqGroup, npqFooter},  {50, 50, npqPage, npqFooter},
                             {51, 51, npqReport, npqFooter}};
    ASSERT_EQ(R->SectionCount(), 52);
    for (const TRange& Range : Ranges) {
        for (Integer I = Range.First; I <= Range.Last; ++I) {
            SCOPED_TRACE(I);
            const TnpqSection* Sec = R->GetSections(I);
            ASSERT_NE(Sec, nullptr);
            EXPECT_EQ(Sec->SectionIndex, I);
            EXPECT_EQ(Sec->SectionType, Range.Type);
            EXPECT_EQ(Sec->SectionMode, Range.Mode);
            EXPECT_FALSE(Sec->IsActive);
            EXPECT_TRUE(Sec->IsPrinted);
            EXPECT_EQ(Sec->Parent(), R.get());
            EXPECT_EQ(Sec->PrintOnEndText, I == 51);
        }
    }
    // An index just outside either end gives null and no exception, unlike LoadSection, which
    // throws for the same indexes.
    EXPECT_EQ(R->GetSections(52), nullptr);
    EXPECT_EQ(R->GetSections(-1), nullptr);
}

TEST_F(ReportSectionsTest, DefaultBandsOnZeroMarginsAndTheirCompiledHeights) {
    R->ClearSections(true);
    // Each default band adds its height to the bottom of the one before: 50, then four bands of 20
    // give 70, 90, 110 and 130.
    EXPECT_EQ(ActiveSlots(), "0:50 1:70 8:90 50:110 51:130");
    ASSERT_TRUE(R->CompileSections());
    for (const Integer Slot : {0, 1, 8, 50, 51}) {
        EXPECT_EQ(R->GetSections(Slot)->Height, Slot == 0 ? 50 : 20) << Slot;
    }
    // Letter: 11 inches of 96 pixels, less the page footer.
    EXPECT_EQ(R->FooterStart, 1036);
    EXPECT_EQ(R->GetSectionTop(0), 0);
    EXPECT_EQ(R->GetSectionTop(8), 70);
    // Slot 7 is switched off. Its top is still answered, with the bottom of the nearest active
    // slot before it, here the page header at 70. Only an index outside 0 to 51 gives -1.
    EXPECT_EQ(R->GetSectionTop(7), 70);
    EXPECT_EQ(R->GetSectionBottom(8), 90);
    EXPECT_EQ(R->GetSectionTop(52), -1);
    EXPECT_EQ(R->GetSectionBottom(-1), -1);
    EXPECT_EQ(R->GetSectionBottom(52), -1);
}

TEST_F(ReportSectionsTest, TheFirstDefaultBandStartsBelowTheTopMargin) {
    // 0.3 inch is 28.8 pixels: 29.
    R->Page()->SetMarginTop(0.3);
    // 0.5 inch is 48 pixels. The bottom margin moves no band; it only raises the line where the
    // page footer starts.
    R->Page()->SetMarginBottom(0.5);
    R->ClearSections(true);
    EXPECT_EQ(ActiveSlots(), "0:79 1:99 8:119 50:139 51:159");
    ASSERT_TRUE(R->CompileSections());
    // The top margin is not part of the first band's height: 79 - 29 = 50. If compiling measured
    // from 0, the report header would grow to 79.
    EXPECT_EQ(R->GetSections(0)->Height, 50);
    EXPECT_EQ(R->GetSections(51)->Height, 20);
    EXPECT_EQ(R->GetSectionTop(0), 29);
    // 1056 is the page height in pixels (11 * 96), 48 the bottom margin and 20 the page footer's
    // height, which leaves 988.
    EXPECT_EQ(R->FooterStart, 1056 - 48 - 20);
}

TEST_F(ReportSectionsTest, ClearingKeepsTheSlotSettingsAndLabelSheetsGetNoBands) {
    R->ClearSections(true);
    TnpqSection* Footer = R->GetSections(50);
    // These values all differ from what the slot should hold after clearing or from its initial
    // state, so the checks below can tell a reset setting from a kept one. StartPage is the one
    // that is reset; the column count and the two print flags survive.
    Footer->StartPage = true;
    Footer->ColumnCount = 3;
    Footer->PrintOnEndText = true;
    R->GetSections(8)->IsPrinted = false;
    // Must be set before the second ClearSections call, which looks at it to decide whether to put
    // in default bands. With labels active, even the argument true leaves every slot off.
    R->Labels()->Active = true;
    R->ClearSections(true);
    EXPECT_EQ(ActiveSlots(), "");
    EXPECT_EQ(Footer->Position(), 0);
    EXPECT_FALSE(Footer->StartPage);
    EXPECT_EQ(Footer->ColumnCount, 3);
    EXPECT_TRUE(Footer->PrintOnEndText);
    EXPECT_FALSE(R->GetSections(8)->IsPrinted);
}

TEST_F(ReportSectionsTest, RefusedBandsShowOneErrorAndChangeNoSlot) {
    R->ClearSections(true);
    ASSERT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("A")), 2);
    // Taken after group "A" has been added, so the snapshot holds six bands and the refusal of a
    // second header on that field can be tested against it.
    const std::string Before = ActiveSlots();
    struct TCase {
        TnpqSectionType Type;
        TnpqSectionMode Mode;
        const char* Field;
        const char* Message;
    };
    // The order of the checks shows here. The page header slot is already taken, yet the "CLIENTE"
    // case reports the unwanted field, so the field is checked before free slots are looked for. A
    // field of blanks counts as missing, and "a" collides with "A" because field names ignore
    // case, while the message quotes the name as it was passed.
    const TCase Cases[] = {
        {npqDetail, npqFooter, "", "Erro: Seções de detalhe não podem ter rodapés."},
        {npqPage, npqHeader, "CLIENTE",
         "Erro: O Relatório, Página e Seções de Detalhe não usam o valor de Campo de Grupo."},
        {npqGroup, npqHeader, "  ", "Erro: Seções de grupo requer uma coluna de Campo de Grupo."},
        {npqGroup, npqFooter, "", "Erro: Seções de grupo requer uma coluna de Campo de Grupo."},
        {npqGroup, npqHeader, "a",
         "Erro: O número de máximo de Group Headers para o campo [a]  já existe. \r\n\r\nA seção não foi somada."},
        {npqReport, npqHeader, "", "Erro: O número de máximo de Report Headers já existe. \r\n\r\nA seção não foi somada."},
        {npqPage, npqFooter, "", "Erro: O número de máximo de Page Footers já existe. \r\n\r\nA seção não foi somada."},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        // The expected message has to be announced before the call that shows it.
        ExpectError(QString::fromUtf8(C.Message));
        EXPECT_EQ(R->AddSection(C.Type, C.Mode, 20, QString::fromUtf8(C.Field)), -1);
        EXPECT_EQ(ActiveSlots(), Before);
    }
}

TEST_F(ReportSectionsTest, GroupBandsPairWithTheirPartnerSlot) {
    // A footer on "a" in slot 45: a header on "A" takes its partner 6, not the free slot 2.
    TnpqSection* Footer = R->GetSections(45);
    // The footer is set up by hand because AddSection would choose 49 for the first footer. Slot
    // 45 forces the header to follow its partner, 51 - 45 = 6, rather than take the first free
    // slot.
    Footer->SetGroupField(QStringLiteral("a"));
    Footer->IsActive = true;
    EXPECT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("A")), 6);
    const std::string Paired = ActiveSlots();
    // A second header on the field is refused, although slot 2 is free.
    ExpectError(QStringLiteral(
        "Erro: O número de máximo de Group Headers para o campo [A]  já existe. \r\n\r\nA seção não foi somada."));
    EXPECT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("A")), -1);
    EXPECT_EQ(ActiveSlots(), Paired);
    // Another field takes slot 2 (its partner 49 is free), and its footer goes to 49.
    EXPECT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("B")), 2);
    EXPECT_EQ(R->AddSection(npqGroup, npqFooter, 10, QStringLiteral("b")), 49);
    // A new footer walks down from 49 and passes over slots whose header is open (48's partner
    // 3 is free: taken).
    EXPECT_EQ(R->AddSection(npqGroup, npqFooter, 10, QStringLiteral("C")), 48);
    // A new header passes over 3 (its partner 48 is open now) and takes 4.
    EXPECT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("D")), 4);
}

TEST_F(ReportSectionsTest, ANewBandSitsBelowTheNearestActiveBandAbove) {
    R->ClearSections(true);
    // Group header 2 below the page header (70), detail 9 below detail 8 (90); later bands stay.
    EXPECT_EQ(R->AddSection(npqGroup, npqHeader, 15, QStringLiteral("A")), 2);
    EXPECT_EQ(R->GetSections(2)->Position(), 85);
    EXPECT_EQ(R->AddSection(npqDetail, npqHeader, 30, QString()), 9);
    EXPECT_EQ(R->GetSections(9)->Position(), 120);
    EXPECT_EQ(R->GetSections(50)->Position(), 110);
    // The first band of an empty layout has just its height.
    R->ClearSections(false);
    EXPECT_EQ(R->AddSection(npqPage, npqFooter, 40, QString()), 50);
    EXPECT_EQ(R->GetSections(50)->Position(), 40);
    // The sum is kept whole past 16 bits.
    EXPECT_EQ(R->AddSection(npqReport, npqFooter, 65535, QString()), 51);
    // 40 + 65535 = 65575. Held in 16 bits, the sum would wrap to 39 and the band would land above
    // the page footer.
    EXPECT_EQ(R->GetSections(51)->Position(), 65575);
}

TEST_F(ReportSectionsTest, ThirtySixDetailsFitAndTheNextIsRefused) {
    for (Integer I = 0; I < 36; ++I) {
        ASSERT_EQ(R->AddSection(npqDetail, npqHeader, 10, QString()), 8 + I);
    }
    // No band is active above the details, so the first starts at 0 and the 36 bands of 10 end at
    // 360.
    EXPECT_EQ(R->GetSections(43)->Position(), 360);
    ExpectError(
        QStringLiteral("Erro: O número de máximo de Detail Sections já existe. \r\n\r\nA seção não foi somada."));
    EXPECT_EQ(R->AddSection(npqDetail, npqHeader, 10, QString()), -1);
    // A detail is not removed by naming its kind: the call returns false and the last detail stays
    // on.
    EXPECT_EQ(R->RemoveSection(npqDetail, npqHeader, QString()), false);
    EXPECT_TRUE(R->GetSections(43)->IsActive);
}

TEST_F(ReportSectionsTest, SevenGroupHeadersOnNewFieldsAreOneTooMany) {
    // F0 to F5 fill slots 2 to 7. The seventh field is new, so its refusal comes from the lack of
    // a header slot, not from a duplicate, although the message is the same in both cases.
    for (Integer I = 0; I < 6; ++I) {
        ASSERT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("F%1").arg(I)), 2 + I);
    }
    ExpectError(QStringLiteral(
        "Erro: O número de máximo de Group Headers para o campo [F6]  já existe. \r\n\r\nA seção não foi somada."));
    EXPECT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("F6")), -1);
}

TEST_F(ReportSectionsTest, ItemsBelongToTheFirstActiveSectionHoldingThemWhole) {
    R->ClearSections(true);  // 0:0-50 1:50-70 8:70-90 50:90-110 51:110-130
    // The last four numbers include top and height in second and third place, so this label spans
    // 50 to 70. That is exactly the page header, which shows that touching both edges still counts
    // as inside.
    const Integer Exact = R->AddLabel(QStringLiteral("exato"), QString(), true, 0, 50, 20, 60);
    const Integer Below = R->AddLabel(QStringLiteral("abaixo"), QString(), true, 0, 51, 20, 60);
    const Integer Across = R->AddLabel(QStringLiteral("atravessa"), QString(), true, 0, 45, 20, 60);
    const Integer Memo = R->AddMemo(QStringLiteral("memo"), nullptr, true, 0, 0, 50, 60);
    const Integer Rich = R->AddRichText(QStringLiteral("rico"), nullptr, true, 0, 112, 10, 60);
    // Spans 125 to 145 and so runs past the last band's bottom at 130; it belongs to no section in
    // either compile.
    const Integer Off = R->AddRectangle(QStringLiteral("fora"), true, 0, 125, 20, 60);
    // The Add calls return the item's index in the object list, and GetObjects gives the common
    // base type. The casts hold only because each index comes from the Add call for that very
    // class.
    auto* Label = static_cast<TnpqLabel*>(R->GetObjects(Exact));
    auto* M = static_cast<TnpqMemo*>(R->GetObjects(Memo));
    auto* RT = static_cast<TnpqRichText*>(R->GetObjects(Rich));
    // Stale run values are planted so that the -1 found after compiling proves a reset rather than
    // an untouched default.
    Label->MemoStart = 4;
    M->MemoStart = 2;
    RT->PageStart = 3;
    ASSERT_TRUE(R->CompileSections());
    EXPECT_EQ(Label->SectionIndex, 1);
    EXPECT_EQ(Label->MemoStart, -1);
    // 51..71 passes the page header's bottom (70) and lies in no later band whole.
    EXPECT_EQ(R->GetObjects(Below)->SectionIndex, -1);
    EXPECT_EQ(R->GetObjects(Across)->SectionIndex, -1);
    EXPECT_EQ(M->SectionIndex, 0);
    EXPECT_EQ(M->MemoStart, -1);
    EXPECT_EQ(RT->SectionIndex, 51);
    EXPECT_EQ(RT->PageStart, -1);
    EXPECT_EQ(R->GetObjects(Off)->SectionIndex, -1);

    // A page footer ending above its top (45) lets the report footer start at 45: the item one
    // pixel past the page header now lies whole in that later band, and an item inside both
    // the detail and the report footer keeps the lower slot.
    const Integer Both = R->AddLabel(QStringLiteral("ambos"), QString(), true, 0, 72, 16, 60);
    R->GetSections(50)->SetPosition(45);
    ASSERT_TRUE(R->CompileSections());
    // The height is 130 - 45 = 85, measured from the page footer's new position, the active band
    // just before it.
    EXPECT_EQ(R->GetSections(51)->Height, 85);
    EXPECT_EQ(R->GetObjects(Below)->SectionIndex, 51);
    // The item spans 72 to 88, inside the detail (70 to 90) and also inside the report footer (45
    // to 130). The search goes up through the slots and stops at the first match.
    EXPECT_EQ(R->GetObjects(Both)->SectionIndex, 8);
    EXPECT_EQ(R->GetObjects(Off)->SectionIndex, -1);
}

TEST_F(ReportSectionsTest, CompilingResetsTheRunStateOfEverySection) {
    R->ClearSections(true);
    TnpqSection* Detail = R->GetSections(8);
    Detail->GroupValue = QStringLiteral("x");
    Detail->GroupIndexTab = 3;
    Detail->IsStartPending = true;
    ASSERT_TRUE(R->CompileSections());
    // The start value is "~", which differs from an empty text, so an empty group value can be
    // told from no value read so far.
    EXPECT_EQ(S(Detail->GroupValue), "~");
    EXPECT_EQ(Detail->GroupIndexTab, -1);
    EXPECT_EQ(Detail->GroupIndexFld, -1);
    EXPECT_FALSE(Detail->IsStartPending);
    EXPECT_EQ(Detail->ColumnItem(), 0);
}

TEST_F(ReportSectionsTest, AGroupFieldMissingFromTheSelectionStopsCompilingWhileErrorsShow) {
    R->ClearSections(true);
    ASSERT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("X")), 2);
    // Adding the group header at 80 shrinks the detail to 80 to 90. This label spans 82 to 90 and
    // fits it, so only the early stop can leave it without a section.
    const Integer Late = R->AddLabel(QStringLiteral("tarde"), QString(), true, 0, 82, 8, 60);
    ExpectError(QStringLiteral("Erro: O campo [X] de seção de grupo não existe no resultado de seleção"));
    EXPECT_FALSE(R->CompileSections());
    EXPECT_TRUE(R->ShowError);
    // Compiling stopped at slot 2: the detail's item was not placed.
    EXPECT_EQ(R->GetObjects(Late)->SectionIndex, -1);

    // With errors switched off the missing field no longer stops compiling. The band keeps -1 as
    // its column index, and the later slots are worked through as usual.
    R->ShowError = false;
    EXPECT_TRUE(R->CompileSections());
    EXPECT_EQ(R->GetSections(2)->GroupIndexFld, -1);
    EXPECT_EQ(R->GetObjects(Late)->SectionIndex, 8);
    EXPECT_FALSE(R->ShowError);

    // Columns of the selection: a bare name (any case) or "selection.column".
    R->ShowError = true;
    TnpqQuery* Q = R->GetQueries(0);
    // The order of the two calls fixes the column indexes checked below: NOME becomes 0 and X
    // becomes 1.
    ASSERT_GE(Q->AddValue(QString(), QStringLiteral("NOME"), QStringLiteral("NOME")), 0);
    ASSERT_GE(Q->AddValue(QString(), QStringLiteral("X"), QStringLiteral("X")), 0);
    ASSERT_EQ(R->AddSection(npqGroup, npqHeader, 5, Q->QueryName() + QStringLiteral(".nome")), 3);
    EXPECT_TRUE(R->CompileSections());
    EXPECT_EQ(R->GetSections(2)->GroupIndexTab, 0);
    EXPECT_EQ(R->GetSections(2)->GroupIndexFld, 1);
    EXPECT_EQ(R->GetSections(3)->GroupIndexTab, 0);
    EXPECT_EQ(R->GetSections(3)->GroupIndexFld, 0);
}

TEST_F(ReportSectionsTest, InCursorModeAGroupFieldIsLookedUpInTheDataModelsCursor) {
    auto Vendas = captiontest::NovaVendas();
    TMemCursorModel Model;
    Model.Tables = {Vendas.get()};
    R->SetDataModel(&Model);
    R->SetUseTable(nrwCursor);
    R->ClearSections(true);
    ASSERT_EQ(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("VENDAS.cliente")), 2);
    // The table name is the qualifier in this mode, and "cliente" matches the column whatever its
    // case.
    ASSERT_TRUE(R->CompileSections());
    EXPECT_EQ(R->GetSections(2)->GroupIndexTab, 0);
    EXPECT_EQ(R->GetSections(2)->GroupIndexFld, captiontest::fCLIENTE);

    ASSERT_GE(R->AddSection(npqGroup, npqHeader, 10, QStringLiteral("NADA")), 0);
    ExpectError(QStringLiteral("Erro: O campo [NADA] de seção de grupo não existe no resultado de seleção"));
    EXPECT_FALSE(R->CompileSections());
    // The report belongs to the fixture and outlives the local Model, so it must let go of the
    // pointer before Model is destroyed.
    R->SetDataModel(nullptr);
}

TEST_F(ReportSectionsTest, LoadingASectionReplacesItsSlotOrFailsLeavingTheSlots) {
    // Created with new and not deleted here, since the report keeps this very object in slot 8
    // instead of copying it.
    auto* Read = new TnpqSection();
    Read->SectionIndex = 8;
    Read->SetPosition(300);
    // Deliberately wrong for slot 8: the slot's number decides type and mode, and what the section
    // brought along is overwritten.
    Read->SectionType = npqReport;
    R->LoadSection(Read);
    EXPECT_EQ(R->GetSections(8), Read);
    EXPECT_EQ(Read->SectionType, npqDetail);
    EXPECT_EQ(Read->SectionMode, npqHeader);
    EXPECT_TRUE(Read->IsActive);
    EXPECT_EQ(Read->Parent(), R.get());

    for (const Integer Bad : {60, -1, 52}) {
        SCOPED_TRACE(Bad);
        // A refused section is not taken over by the report, so it can live on the stack. The
        // indexes include the nearest values beyond both ends, -1 and 52.
        TnpqSection Stray;
        Stray.SectionIndex = Bad;
        try {
            R->LoadSection(&Stray);
            ADD_FAILURE() << "no error";
        } catch (const EnpqError& E) {
            EXPECT_EQ(S(E.Message()), "Erro: Índice da lista fora dos limites (" + std::to_string(Bad) + ")");
        }
        EXPECT_EQ(ActiveSlots(), "8:300");
    }
}

}  // namespace
