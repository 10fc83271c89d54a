#pragma once
// The fixture of the designer wizards' tests: an empty surface at 96 ppi whose host lists the
// given field names, and the wizard W made on it (as the surface makes it) with its selection
// helper.
#include <QStringList>
#include <memory>

#include "designer/nrwPage1.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/report/ReportFixture.h"

namespace wizardtest {

template <class TWizard>
class WizardFixture : public reporttest::ReportFixture {
protected:
    explicit WizardFixture(QStringList Fields) : fFields(std::move(Fields)) {}
    void SetUp() override {
        ReportFixture::SetUp();
        rtl::Screen().SetPixelsPerInch(96);
        L = std::make_unique<TnrwLayout>();
        L->SetReport(R.get());
        L->ResetLayout(false);
        L->OnRequestHelp = [this](Integer Context) { Help.push_back(Context); };
        L->OnRequestFields = [this](QChar, TListBox* List) {
            List->Items()->Clear();
            for (const QString& N : fFields) {
                List->Items()->Add(N);
            }
        };
        W = new TWizard(L.get());
        W->Layout = L.get();
    }
    void TearDown() override {
        L.reset();
        ReportFixture::TearDown();
    }
    // Only the given rows of the list selected.
    static void Select(TListBox* List, std::initializer_list<Integer> Rows) {
        for (Integer i = 0; i < List->Items()->Count(); ++i) {
            List->SetSelected(i, false);
        }
        for (Integer r : Rows) {
            List->SetSelected(r, true);
        }
    }

    std::unique_ptr<TnrwLayout> L;
    TWizard* W = nullptr;
    std::vector<Integer> Help;

private:
    QStringList fFields;
};

}  // namespace wizardtest
