#pragma once
// A report on margins of 0 (Letter, 96 pixels per inch in tests), with its dialogs answered by
// script: every message must be expected, and each error dialog is checked for its text and its
// one OK button.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Bitmap.h"
#include "report/nrwClass.h"
#include "tests/support/MessageScript.h"
#include "ui/nMessageDlg_U.h"

namespace reporttest {

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

// A white 24-bit BMP of Width x Height at Path.
inline QString WriteBitmap(const QString& Path, Integer Width, Integer Height) {
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(Width, Height);
    B.SaveToFile(Path);
    return Path;
}

// The component text C writes.
inline QString WriteText(TComponent* C) {
    TMemoryStream Stream;
    rtl::WriteComponentText(Stream, C);
    return QString::fromUtf8(static_cast<const char*>(Stream.Memory()), static_cast<int>(Stream.Size()));
}

class ReportFixture : public testutil::TScriptedFixture {
protected:
    std::unique_ptr<TnrwReport> R = std::make_unique<TnrwReport>();

    void SetUp() override {
        TnpqPage* P = R->Page();
        P->SetMarginTop(0);
        P->SetMarginBottom(0);
        P->SetMarginLeft(0);
        P->SetMarginRight(0);
    }

    // The next prompt is an error dialog with exactly Text and an OK button, which is clicked.
    void ExpectError(const QString& Text) {
        Script.ExpectModal().Do([Text](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            EXPECT_EQ(Form->Tipo(), nmtError);
            EXPECT_EQ(Form->Botoes().size(), 1u);
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }

    // Active slots with their positions, "slot:position" joined by blanks.
    std::string ActiveSlots() const {
        QStringList Parts;
        for (Integer I = 0; I < R->SectionCount(); ++I) {
            const TnpqSection* Sec = R->GetSections(I);
            if (Sec->IsActive) {
                Parts << QStringLiteral("%1:%2").arg(I).arg(Sec->Position());
            }
        }
        return S(Parts.join(u' '));
    }
};

}  // namespace reporttest
