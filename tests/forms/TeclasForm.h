#pragma once
// Helpers of the form tests: pending events run, a shortcut pressed on a form, and a fixture
// with a form "frmClientes" of class F over an empty help folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/nUtilHelp.h"
#include "tests/support/MessageScript.h"

#include "platform/os/Keys.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"

namespace testforms {

inline void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// True when the form (or the main form) took the shortcut.
inline bool Pressionar(TCustomForm& Form, const QString& Atalho) {
    Word Key = 0;
    TShiftState Shift;
    rtl::ShortCutToKey(rtl::TextToShortCut(Atalho), Key, Shift);
    return rtl::DispatchShortCut(Form, Key, Shift);
}

template <class F>
class TFormAjudaFixture : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        Pasta = std::make_unique<QTemporaryDir>();
        nUtilHelp::DefinirArquivoAjuda(Pasta->path());
        Form.reset(rtl::CreateForm<F>(nullptr));
        Form->SetName(QStringLiteral("frmClientes"));
        Form->SetBounds(0, 0, 640, 400);
    }
    void TearDown() override {
        Form.reset();
        nUtilHelp::ReiniciarAjuda();
        testutil::TScriptedFixture::TearDown();
    }
    // Shows the form with C focused.
    void Focar(TWinControl* C) {
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        Flush();
        C->SetFocus();
        Flush();
        ASSERT_EQ(QApplication::focusWidget(), C->Widget());
    }

    std::unique_ptr<QTemporaryDir> Pasta;
    std::unique_ptr<F> Form;
};

}  // namespace testforms
