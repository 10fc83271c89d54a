#pragma once
// A shown form with a focused edit, for tests that press keys and click on its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

class FormWithEdit : public ::testing::Test {
public:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(40, 40, 400, 300);
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 250, 120, 21);
        Form->Show();
        QApplication::processEvents();
        Edit->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override { Form.reset(); }

    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
};
