// Text-printer detection and the choice of the escape set of a text job (npqUtil).
#include <gtest/gtest.h>

#include <QDir>
#include <QList>
#include <QString>
#include <string>
#include <vector>

#include "platform/classes/Registry.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "viewer/npqTypes.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwScapes.h"

namespace {

// Printers of this fixture only: no CUPS queue of the machine takes part.
class TextPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    }
    void TearDown() override { rtl::ResetPrinters(); }

    static QString Sink(const QString& Name) {
        return QDir::tempPath() + QStringLiteral("/") + Name + QStringLiteral(".prn");
    }
};

// Every string of the set filled, so "emptied" shows on each of them.
void FillAll(TnrwScapes& Set, const QString& Prefix) {
    for (int I = 0; I < nrwScapesCount; ++I) {
        Set.SetScapesData(static_cast<TnrwScapesType>(I), Prefix + QString::number(I));
    }
}

std::string FirstFilled(const TnrwScapes& Set) {
    for (int I = 0; I < nrwScapesCount; ++I) {
        if (!Set.Data()[I].isEmpty()) {
            return nrwScapes::ScapesKey(static_cast<TnrwScapesType>(I)).toStdString() + "=" +
                   Set.Data()[I].toStdString();
        }
    }
    return {};
}

TEST_F(TextPrinterTest, IsTextPrinterFollowsTheCurrentPrinter) {
    rtl::AddFilePrinter(QStringLiteral("Matricial"), Sink("matricial"), pkText);
    rtl::AddFilePrinter(QStringLiteral("Laser"), Sink("laser"), pkGraphic, 600);
    rtl::AddFilePrinter(QStringLiteral("Jato\\Escritorio"), Sink("jato"), pkGraphic);
    // A graphic queue the user marked as a text printer (each "\" of the name written as ",").
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Tarnex\\Impressoras\\Jato,Escritorio"), true));
        Reg.WriteInteger(QStringLiteral("Texto"), 1);
    }
    rtl::Printer().Refresh();

    struct Case {
        const char* Name;
        bool Text;
    };
    const std::vector<Case> Cases = {
        {"Laser", false},
        {"Matricial", true},
        {"Jato\\Escritorio", true},
        {"Laser", false},  // back from a text printer
    };
    const QStringList Names = rtl::Printer().Printers();
    for (const Case& C : Cases) {
        const Integer Index = static_cast<Integer>(Names.indexOf(QString::fromUtf8(C.Name)));
        ASSERT_GE(Index, 0) << C.Name;
        rtl::Printer().SetPrinterIndex(Index);
        EXPECT_EQ(npqUtil::IsTextPrinter(), C.Text) << C.Name;
    }
}

TEST_F(TextPrinterTest, IsTextPrinterWithoutAnyPrinterRaisesThePrinterError) {
    ASSERT_TRUE(rtl::Printer().Printers().isEmpty());
    try {
        npqUtil::IsTextPrinter();
        FAIL() << "no error without a printer";
    } catch (const EPrinter& E) {
        EXPECT_EQ(E.Message().toStdString(), "Não há impressora padrão selecionada");
    }
}

TEST_F(TextPrinterTest, SelectEscapeSetByIndex) {
    rtl::AddFilePrinter(QStringLiteral("Matricial"), Sink("matricial"), pkText);
    TnrwScapesList List;
    List.InitDefault();
    ASSERT_EQ(List.Count(), 4);

    struct Case {
        Integer Index;
        Integer PrinterIndex;
        // The list item copied, -1 for an empty set.
        Integer Item;
    };
    const std::vector<Case> Cases = {
        {0, -1, -1},  // driver sequences: none on this platform
        {0, 0, -1},   {1, -1, 0},     {2, -1, 1}, {4, 0, 3}, {5, -1, -1},  // above the count
        {-1, -1, -1}, {1000, -1, -1},
    };
    for (const Case& C : Cases) {
        TnrwScapes Set;
        FillAll(Set, QStringLiteral("velho"));
        npqUtil::SelectEscapeSet(Set, List, C.Index, C.PrinterIndex);
        if (C.Item < 0) {
            EXPECT_EQ(FirstFilled(Set), "") << "index " << C.Index << ", printer " << C.PrinterIndex;
        } else {
            EXPECT_TRUE(Set.Data() == List.ScapesItem(C.Item)->Data())
                << "index " << C.Index << " gave " << Set.Name().toStdString();
        }
    }

    // The set is a copy: changing it leaves the list's set as it was.
    TnrwScapes Set;
    npqUtil::SelectEscapeSet(Set, List, 2, -1);
    EXPECT_EQ(Set.Name().toStdString(), "Epson (1/8\")");
    Set.SetScapesData(nrwscEsc10cpp, QStringLiteral("mudou"));
    EXPECT_NE(List.ScapesItem(1)->Scapes(nrwscEsc10cpp).toStdString(), "mudou");

    // An empty list has no set to copy, not even at index 1.
    TnrwScapesList Empty;
    FillAll(Set, QStringLiteral("velho"));
    npqUtil::SelectEscapeSet(Set, Empty, 1, -1);
    EXPECT_EQ(FirstFilled(Set), "");
}

TEST_F(TextPrinterTest, LoadDriverEscapesEmptiesTheSetAndAnswersFalse) {
    rtl::AddFilePrinter(QStringLiteral("Matricial"), Sink("matricial"), pkText);
    for (const Integer PrinterIndex : {-1, 0, 7}) {
        TnrwScapes Set;
        FillAll(Set, QStringLiteral("velho"));
        EXPECT_FALSE(npqUtil::LoadDriverEscapes(Set, PrinterIndex)) << PrinterIndex;
        EXPECT_EQ(FirstFilled(Set), "") << PrinterIndex;
    }
}

}  // namespace
