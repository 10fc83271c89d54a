// TnPopupMenu takes part in the memory check: a menu never freed is in the report, a freed one
// is not.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <memory>

#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "platform/classes/Component.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "ui/nPopupMenu_U.h"

namespace {

// Runs the memory check over two menus of the same owner, one freed and one still alive, and reads
// the report it writes. The list of watched classes has to lie beside the program before the
// configuration is restarted. Clean-up ends the check first, then removes the list and restarts
// the configuration, so that later tests do not inherit it.
QString ListaClasses() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("Check.memory");
}

class nPopupMenuMemoria : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59)); });
        // The pinned clock gives every run the same report name, so a report left by an earlier
        // run must go first.
        QDir(nUtil::PegarDirTemp()).removeRecursively();
        QFile Arquivo(ListaClasses());
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
        Arquivo.write("TnPopupMenu\r\n");
        Arquivo.close();
        nUtilConfig::ReiniciarConfig();
        ASSERT_TRUE(nUtilConfig::nConfig().CheckMemory());
    }
    void TearDown() override {
        nUtil::FinalizarVerificacaoMemoria();
        QFile::remove(ListaClasses());
        nUtilConfig::ReiniciarConfig();
        rtl::SetClock(nullptr);
    }
};

TEST_F(nPopupMenuMemoria, AMenuNeverFreedIsReportedAndAFreedOneIsNot) {
    TComponent Form;
    Form.SetName("frmTeste");
    auto Vivo = std::make_unique<TnPopupMenu>(&Form);
    // Same class and owner as the live menu: if this one were reported too, the line counted below
    // would appear twice.
    delete new TnPopupMenu(&Form);
    nUtil::GravarObjetosNaoDestruidos();
    // The digits are the pinned clock's time, two each for year, month, day, hour, minute and
    // second.
    QFile Relatorio(nUtil::PegarDirTemp() + QFileInfo(rtl::ParamStr(0)).completeBaseName() +
                    QStringLiteral("memoryleaknClass24_05_17_14_03_59.txt"));
    ASSERT_TRUE(Relatorio.open(QIODevice::ReadOnly));
    const QString Texto = rtl::codepage::Decode(Relatorio.readAll());
    // The owner chain as it was when the menu was made (it had no name yet).
    EXPECT_EQ(Texto.count(QStringLiteral("TnPopupMenu: frmTeste\r\n")), 1) << Texto.toStdString();
}

}  // namespace
