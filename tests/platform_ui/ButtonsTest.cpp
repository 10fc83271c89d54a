// TBitBtn kinds and their modal results on a modal form; TSpeedButton's Down and radio groups;
// the published properties of the other standard controls.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"

TEST(ButtonsBitBtn, KindSetsCaptionModalResultDefaultAndCancel) {
    struct Case {
        TBitBtnKind Kind;
        const char* Caption;
        TModalResult Result;
        bool Default, Cancel;
    };
    const Case Cases[] = {
        {bkOK, "OK", mrOk, true, false},
        {bkCancel, "Cancelar", mrCancel, false, true},
        {bkYes, "&Sim", mrYes, true, false},
        {bkNo, "&Não", mrNo, false, true},
        {bkHelp, "&Ajuda", mrNone, false, false},
        {bkClose, "&Fechar", mrNone, false, false},
        {bkAbort, "Abortar", mrAbort, false, false},
        {bkRetry, "&Repetir", mrRetry, false, false},
        {bkIgnore, "&Ignorar", mrIgnore, false, false},
        {bkAll, "&Todos", mrAll, false, false},
    };
    for (const Case& C : Cases) {
        TBitBtn Button;
        Button.SetKind(C.Kind);
        const std::string Name = rtl::GetEnumName(EnumInfoOf(C.Kind), C.Kind).toStdString();
        EXPECT_EQ(Button.Caption().toStdString(), C.Caption) << Name;
        EXPECT_EQ(qobject_cast<QPushButton*>(Button.Widget())->text().toStdString(), C.Caption) << Name;
        EXPECT_EQ(Button.ModalResult(), C.Result) << Name;
        EXPECT_EQ(Button.Default(), C.Default) << Name;
        EXPECT_EQ(Button.Cancel(), C.Cancel) << Name;
    }
    TBitBtn Custom;
    Custom.SetCaption("Gravar");
    Custom.SetKind(bkCustom);
    EXPECT_EQ(Custom.Caption().toStdString(), "Gravar");
    EXPECT_EQ(Custom.ModalResult(), mrNone);
}

TEST(ButtonsBitBtn, ClickOnAModalFormEndsItWithTheKindsResult) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
    struct Case {
        TBitBtnKind Kind;
        TModalResult Result;
        int Clicks;  // a Close button closes the form without OnClick, as on the platform
    };
    for (const Case& C : {Case{bkYes, mrYes, 1}, Case{bkRetry, mrRetry, 1}, Case{bkClose, mrCancel, 0}}) {
        TForm Form;
        Form.SetName("frmTeste");
        auto* Button = new TBitBtn(&Form);
        Button->SetName("btnAcao");
        Button->SetParent(&Form);
        Button->SetKind(C.Kind);
        int Clicks = 0;
        Button->OnClick = [&](TObject*) { ++Clicks; };
        Script.ExpectModal("frmTeste").Do([](TModalWindow& W) { TLiveWindow(W).Click("btnAcao"); });
        EXPECT_EQ(Form.ShowModal(), C.Result) << C.Kind;
        EXPECT_EQ(Clicks, C.Clicks) << C.Kind;
    }
    EXPECT_EQ(Script.Verify().toStdString(), "");
}

TEST(ButtonsBitBtn, GlyphShowsAsTheIconAndIsCopied) {
    TBitBtn Button;
    EXPECT_TRUE(qobject_cast<QPushButton*>(Button.Widget())->icon().isNull());
    TBitmap Picture;
    Picture.SetSize(32, 16);
    Button.SetNumGlyphs(2);
    Button.SetGlyph(&Picture);
    EXPECT_EQ(Button.Glyph()->Width(), 32);
    EXPECT_NE(Button.Glyph(), &Picture);
    EXPECT_FALSE(qobject_cast<QPushButton*>(Button.Widget())->icon().isNull());
    Button.SetNumGlyphs(7);
    EXPECT_EQ(Button.NumGlyphs(), 1);
}

namespace {
class ButtonsSpeedGroup : public ::testing::Test {
protected:
    ButtonsSpeedGroup() {
        for (TSpeedButton*& B : Buttons) {
            B = new TSpeedButton(&Panel);
            B->SetParent(&Panel);
            B->SetGroupIndex(1);
        }
    }
    std::string Downs() const {
        std::string S;
        for (const TSpeedButton* B : Buttons) {
            S += B->Down() ? '1' : '0';
            EXPECT_EQ(B->ToolButton()->isChecked(), B->Down());
        }
        return S;
    }
    TPanel Panel;
    TSpeedButton* Buttons[3];
};
}  // namespace

TEST_F(ButtonsSpeedGroup, GroupActsAsRadioButtons) {
    struct Step {
        const char* What;
        std::function<void(TSpeedButton**)> Do;
        const char* Downs;
    };
    const Step Steps[] = {
        {"click 0", [](TSpeedButton** B) { B[0]->Click(); }, "100"},
        {"click 2", [](TSpeedButton** B) { B[2]->Click(); }, "001"},
        {"click 2 again stays down", [](TSpeedButton** B) { B[2]->Click(); }, "001"},
        {"Down false refused", [](TSpeedButton** B) { B[2]->SetDown(false); }, "001"},
        {"Down on 1", [](TSpeedButton** B) { B[1]->SetDown(true); }, "010"},
        {"AllowAllUp shared", [](TSpeedButton** B) { B[0]->SetAllowAllUp(true); }, "010"},
        {"click 1 goes up", [](TSpeedButton** B) { B[1]->Click(); }, "000"},
        {"user click", [](TSpeedButton** B) { B[0]->ToolButton()->click(); }, "100"},
        {"another group",
         [](TSpeedButton** B) {
             B[1]->SetGroupIndex(2);
             B[1]->SetDown(true);
         },
         "110"},
        {"group 0 never down",
         [](TSpeedButton** B) {
             B[2]->SetGroupIndex(0);
             B[2]->Click();
         },
         "110"},
    };
    for (const Step& S : Steps) {
        S.Do(Buttons);
        EXPECT_EQ(Downs(), S.Downs) << S.What;
    }
    EXPECT_TRUE(Buttons[2]->AllowAllUp());
}

TEST(ButtonsSpeedButton, DoesNotTakeTheFocusAndFiresOnClick) {
    TSpeedButton Button;
    EXPECT_EQ(Button.Width(), 23);
    EXPECT_EQ(Button.Height(), 22);
    EXPECT_EQ(Button.Widget()->focusPolicy(), Qt::NoFocus);
    int Clicks = 0;
    Button.OnClick = [&](TObject*) { ++Clicks; };
    Button.ToolButton()->click();
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(Button.Down());
    Button.SetFlat(true);
    EXPECT_TRUE(Button.ToolButton()->autoRaise());
}

TEST(ButtonsPublished, TheOtherControlsPublishWithThePlatformsDefaults) {
    struct Case {
        TClass Class;
        const char* Name;
        bool HasDefault;
        Int64 Default;
    };
    const Case Cases[] = {
        {TBitBtn::StaticClass(), "Kind", true, bkCustom},
        {TBitBtn::StaticClass(), "Spacing", true, 4},
        {TBitBtn::StaticClass(), "Margin", true, -1},
        {TBitBtn::StaticClass(), "ModalResult", true, mrNone},
        {TBitBtn::StaticClass(), "Glyph", false, 0},
        {TSpeedButton::StaticClass(), "GroupIndex", true, 0},
        {TSpeedButton::StaticClass(), "Flat", true, 0},
        {TCheckListBox::StaticClass(), "AllowGrayed", true, 0},
        {TCheckListBox::StaticClass(), "OnClickCheck", false, 0},
        {TStringGrid::StaticClass(), "ColCount", true, 5},
        {TStringGrid::StaticClass(), "FixedRows", true, 1},
        {TStringGrid::StaticClass(), "DefaultRowHeight", true, 24},
        {TStringGrid::StaticClass(), "Options", true, 0x1F},
        {TTreeView::StaticClass(), "Indent", true, 19},
        {TTreeView::StaticClass(), "ShowRoot", true, 1},
        {TTreeView::StaticClass(), "Images", false, 0},
        {TToolButton::StaticClass(), "ImageIndex", true, -1},
        {TToolButton::StaticClass(), "Style", true, tbsButton},
        {TToolBar::StaticClass(), "ButtonWidth", true, 23},
        {TToolBar::StaticClass(), "ButtonHeight", true, 22},
    };
    for (const Case& C : Cases) {
        const TPropInfo* Prop = C.Class->FindProperty(QString::fromLatin1(C.Name));
        ASSERT_NE(Prop, nullptr) << C.Class->ClassName().toStdString() << "." << C.Name;
        EXPECT_EQ(Prop->HasDefault, C.HasDefault) << C.Name;
        if (C.HasDefault) {
            EXPECT_EQ(Prop->Default, C.Default) << C.Name;
        }
    }
    TBitBtn Button;
    rtl::SetPropValue(&Button, "Kind", QStringLiteral("bkCancel"));
    EXPECT_EQ(Button.Caption().toStdString(), "Cancelar");
    TStringGrid Grid;
    EXPECT_EQ(rtl::GetPropValue(&Grid, "Options").toString().toStdString(),
              "goFixedVertLine,goFixedHorzLine,goVertLine,goHorzLine,goRangeSelect");
}
