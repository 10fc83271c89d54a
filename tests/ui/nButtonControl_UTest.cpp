// The flat button: its style colours, what it paints in each state, its shadow, the upper-case
// caption, the keys and clicks that press it, and the modal result it gives its form.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <memory>
#include <string>

#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButtonControlConfigManager_U.h"
#include "ui/nButtonControlFontConfigManager_U.h"
#include "ui/nButtonControl_U.h"
#include "ui/nShadowBox_U.h"

namespace {

// Gives "r,g,b" text, for example "72,66,66", so that a failed comparison prints readable
// channels. The overload below yields the same format, which lets a configured TColor be compared
// with a grabbed pixel.
std::string Rgb(TColor C) {
    return std::to_string(rtl::GetRValue(C)) + "," + std::to_string(rtl::GetGValue(C)) + "," +
           std::to_string(rtl::GetBValue(C));
}

// Alpha is left out: only red, green and blue take part in pixel comparisons.
std::string Rgb(const QColor& C) {
    return std::to_string(C.red()) + "," + std::to_string(C.green()) + "," + std::to_string(C.blue());
}

std::string Name(TnTypeBtnConfig Type) {
    return rtl::GetEnumName(EnumInfoOf(Type), Type).toStdString();
}

// Sends straight to Widget, whatever has the focus. sendEvent is synchronous, so the handlers of
// both press and release have run when this returns and the caller can check the outcome at once.
// Widget has to survive the press, because the release goes to it as well.
void SendKey(QWidget* Widget, int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             const QString& Text = QString()) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}

// Presses and releases the left button at the widget's centre, synchronously. The global position
// is worked out once, before the press, so both events carry the same point.
void ClickMouse(QWidget* Widget) {
    const QPointF At(Widget->width() / 2.0, Widget->height() / 2.0);
    const QPointF Global = Widget->mapToGlobal(At);
    QMouseEvent Press(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Press);
    // Qt's buttons argument is the state after the event, hence NoButton here while the press
    // above passes LeftButton.
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Release);
}

// Counts the paints a widget gets.
class TPaintCounter : public QObject {
public:
    // Counting starts here, so paints still pending at this moment are counted too; drain the
    // event queue first. The counter can be a local, since Qt drops an event filter when the
    // filter object is destroyed.
    explicit TPaintCounter(QWidget* W) { W->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            ++Count;
        }
        // False passes the event on, so the widget still paints as usual while being counted.
        return false;
    }
};

// A shown form with an edit and two buttons: Ok (default) and Cancelar (cancel).
class ButtonControlTest : public ::testing::Test {
protected:
    // Builds the form but does not show it; each test calls ShowWithFocusOn when it is ready. That
    // leaves room to add more buttons before the first show.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("frmTeste");
        Form->SetBounds(0, 0, 400, 200);
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 120, 21);
        Ok = NewButton("btnOk", "&Ok", 20, 100);
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        // The accelerator comes from the caption, not the name: this button answers to N, which
        // the Alt+N cases rely on.
        Cancelar = NewButton("btnCancelar", "&Não", 160, 100);
        Cancelar->SetCancel(true);
        Cancelar->SetModalResult(mrCancel);
        // Each handler appends its name, so Clicks records order and number: a click handled twice
        // would read "Ok;Ok;".
        Ok->OnClick = [this](TObject*) { Clicks += "Ok;"; };
        Cancelar->OnClick = [this](TObject*) { Clicks += "Cancelar;"; };
    }
    // The form is always the owner and frees the button, even when Parent places it on another
    // container. The fixed size of 100 x 30 means valid pixels run from 0 to 99 across and 0 to 29
    // down, which the edge samples in the paint test depend on.
    TnButtonControl* NewButton(const QString& AName, const QString& Caption, Integer Left, Integer Top,
                               TWinControl* Parent = nullptr) {
        auto* B = new TnButtonControl(Form.get());
        B->SetName(AName);
        B->SetParent(Parent != nullptr ? Parent : Form.get());
        B->SetBounds(Left, Top, 100, 30);
        B->SetCaption(Caption);
        return B;
    }
    // Pending show events are handled before SetFocus, so the test starts from a visible form with
    // a known focus. Which button is active follows from that focus, so the choice of Control
    // matters.
    void ShowWithFocusOn(TWinControl* Control) {
        Form->SetActiveControl(Control);
        Form->Show();
        QApplication::processEvents();
        Control->SetFocus();
    }
    // The form's pixel at (X, Y) of Control.
    QColor PixelOf(const TControl* Control, int X, int Y) {
        // The whole form is grabbed, not the control alone, so what lies behind rounded corners is
        // in the picture. Left and Top are relative to the parent, so this works for controls
        // placed directly on the form.
        const QImage Shot = Form->Widget()->grab().toImage();
        return Shot.pixelColor(Control->Left() + X, Control->Top() + Y);
    }
    // Looks for an exact colour match inside the control, leaving out a 2 pixel rim so that the
    // straight borders do not count. For a 100 x 30 button it scans columns 2 to 97 and rows 2 to
    // 27. Blended edge pixels of the text do not match.
    bool HasPixel(const TControl* Control, TColor Color) {
        const QImage Shot = Form->Widget()->grab().toImage();
        const QColor Wanted = rtl::ColorToQColor(Color);
        for (int Y = Control->Top() + 2; Y < Control->Top() + Control->Height() - 2; ++Y) {
            for (int X = Control->Left() + 2; X < Control->Left() + Control->Width() - 2; ++X) {
                if (Shot.pixelColor(X, Y) == Wanted) {
                    return true;
                }
            }
        }
        return false;
    }

    // Owns the controls below through the component tree. The raw pointers must not be used once
    // the form is gone, and a test that deletes one of them sets it to null itself.
    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    TnButtonControl* Ok = nullptr;
    TnButtonControl* Cancelar = nullptr;
    std::string Clicks;
};

}  // namespace

TEST(ButtonControlConfig, ColoursAndFontsOfEachStyle) {
    using rtl::RGB;
    // One row per style: fill, border and font colour, each for the default, disabled and hover
    // state.
    struct Case {
        TnTypeBtnConfig Type;
        TColor Default, Disabled, Hover, DefaultBorder, DisabledBorder, HoverBorder;
        TColor DefaultFont, DisabledFont, HoverFont;
    };
    const TColor Orange = RGB(220, 93, 52), Dark = RGB(72, 66, 66), Grey = RGB(142, 142, 145),
                 Light = RGB(250, 250, 250);
    // The styles differ in what hover changes: primary darkens fill and border, secondary keeps
    // its light fill and turns border and font orange, while main and tertiary look the same as in
    // their default state.
    const Case Cases[] = {
        {tbcMain, Orange, RGB(248, 163, 135), Orange, Orange, RGB(248, 163, 135), Orange, Light, Light,
         Light},
        {tbcPrimary, Dark, Grey, RGB(36, 30, 30), Dark, Grey, RGB(36, 30, 30), Light, Light, Light},
        {tbcSecondary, Light, Light, Light, Dark, Grey, Orange, Dark, Grey, Orange},
        {tbcTertiary, RGB(207, 207, 207), RGB(241, 241, 241), RGB(207, 207, 207), RGB(207, 207, 207),
         RGB(241, 241, 241), RGB(207, 207, 207), Dark, Grey, Dark},
    };
    TnButtonControlConfigManager Manager;
    for (const Case& C : Cases) {
        const TnButtonControlConfig Got = Manager.Get(C.Type);
        const std::string N = Name(C.Type);
        EXPECT_EQ(Rgb(Got.DefaultColor), Rgb(C.Default)) << N;
        EXPECT_EQ(Rgb(Got.DisabledColor), Rgb(C.Disabled)) << N;
        EXPECT_EQ(Rgb(Got.HoverColor), Rgb(C.Hover)) << N;
        EXPECT_EQ(Rgb(Got.DefaultBorderColor), Rgb(C.DefaultBorder)) << N;
        EXPECT_EQ(Rgb(Got.DisabledBorderColor), Rgb(C.DisabledBorder)) << N;
        EXPECT_EQ(Rgb(Got.HoverBorderColor), Rgb(C.HoverBorder)) << N;
        const TnButtonControlFontConfig& F = Got.ConfigFont;
        // ASSERT rather than EXPECT, because the fonts are dereferenced right after; a null ends
        // the test here instead of crashing it.
        ASSERT_NE(F.DefaultFont, nullptr);
        ASSERT_NE(F.DisabledFont, nullptr);
        ASSERT_NE(F.HoverFont, nullptr);
        EXPECT_EQ(Rgb(F.DefaultFont->Color()), Rgb(C.DefaultFont)) << N;
        EXPECT_EQ(Rgb(F.DisabledFont->Color()), Rgb(C.DisabledFont)) << N;
        EXPECT_EQ(Rgb(F.HoverFont->Color()), Rgb(C.HoverFont)) << N;
        for (const TFont* Font : {F.DefaultFont, F.DisabledFont, F.HoverFont}) {
            EXPECT_EQ(Font->Name().toStdString(), "Tahoma") << N;
            EXPECT_EQ(Font->Size(), 8) << N;
        }
        // Built once: the same fonts on the next request.
        EXPECT_EQ(Manager.Get(C.Type).ConfigFont.DefaultFont, F.DefaultFont) << N;
    }
    // Compares pointers, not looks. Main and primary have the same light Tahoma 8 hover font in
    // the table above, so only the object's identity shows that each style has its own font and
    // that repeated requests return the same one.
    TnButtonControlFontConfigManager Fonts;
    EXPECT_EQ(Fonts.Get(tbcMain).HoverFont, Fonts.Get(tbcMain).HoverFont);
    EXPECT_NE(Fonts.Get(tbcMain).HoverFont, Fonts.Get(tbcPrimary).HoverFont);
}

TEST(ButtonControlDefaults, StartsAsAPrimaryTabStopWithTheStylesFont) {
    TnButtonControl Button;
    EXPECT_EQ(Button.nType(), tbcPrimary);
    EXPECT_FALSE(Button.Default());
    EXPECT_FALSE(Button.Cancel());
    EXPECT_EQ(Button.ModalResult(), mrNone);
    EXPECT_TRUE(Button.TabStop());
    EXPECT_FALSE(Button.WordWrap());
    EXPECT_EQ(Button.Font()->Name().toStdString(), "Tahoma");
    EXPECT_EQ(Rgb(Button.Font()->Color()), "250,250,250");
    // A new style keeps the control's Font.
    Button.SetnType(tbcSecondary);
    // Secondary's own default font is 72,66,66, so a colour still at 250,250,250 shows that
    // SetnType left the Font alone. The style's colours are read separately, through BtnConfig.
    EXPECT_EQ(Rgb(Button.Font()->Color()), "250,250,250");
    EXPECT_EQ(Rgb(Button.BtnConfig().DefaultBorderColor), "72,66,66");

    const TClass Class = TnButtonControl::StaticClass();
    // Expected property metadata. Booleans and enums are stored as Integer defaults, so TabStop's
    // true is 1. Where HasDefault is false the row only demands that the property exists.
    struct Prop {
        const char* Name;
        bool HasDefault;
        Integer Default;
    };
    for (const Prop& P :
         {Prop{"nType", true, tbcPrimary}, Prop{"TabStop", true, 1}, Prop{"WordWrap", true, 0},
          Prop{"Enabled", true, 1}, Prop{"Visible", true, 1}, Prop{"Caption", false, 0},
          Prop{"Action", false, 0}, Prop{"OnClick", false, 0}, Prop{"Font", false, 0}}) {
        const TPropInfo* Info = Class->FindProperty(P.Name);
        ASSERT_NE(Info, nullptr) << P.Name;
        if (P.HasDefault) {
            EXPECT_TRUE(Info->HasDefault) << P.Name;
            EXPECT_EQ(Info->Default, P.Default) << P.Name;
        }
    }
}

TEST_F(ButtonControlTest, PaintsTheStyleColoursOfEachState) {
    auto* Plain = NewButton("btnPlain", "Gravar", 20, 150);
    // Wide letters give thick strokes, which helps HasPixel find pixels in the pure font colour
    // further down.
    auto* Secondary = NewButton("btnSec", "MMMM", 160, 150);
    Secondary->SetnType(tbcSecondary);
    ShowWithFocusOn(Edit);
    // Reference for the bare form, taken near the top right of the 400 pixel wide form, clear of
    // the edit, the buttons and the shadow.
    const QColor Background = Form->Widget()->grab().toImage().pixelColor(390, 5);
    // Fill and Border are the colours expected after Hover and Enabled have been applied to
    // Button.
    struct Case {
        const char* What;
        TnButtonControl* Button;
        bool Hover, Enabled;
        TColor Fill, Border;
    };
    // Two precedences show in the rows: disabled wins over hover, and an active button is painted
    // in its hover colours without any mouse. Ok is active because it is the default button and
    // the focus is in the edit, so it expects 36,30,30 where Plain expects 72,66,66.
    const Case Cases[] = {
        {"primary", Plain, false, true, rtl::RGB(72, 66, 66), rtl::RGB(72, 66, 66)},
        {"primary under the mouse", Plain, true, true, rtl::RGB(36, 30, 30), rtl::RGB(36, 30, 30)},
        {"primary default (active)", Ok, false, true, rtl::RGB(36, 30, 30), rtl::RGB(36, 30, 30)},
        {"primary disabled", Plain, false, false, rtl::RGB(142, 142, 145), rtl::RGB(142, 142, 145)},
        {"primary disabled under the mouse", Plain, true, false, rtl::RGB(142, 142, 145),
         rtl::RGB(142, 142, 145)},
        {"default disabled under the mouse", Ok, true, false, rtl::RGB(142, 142, 145),
         rtl::RGB(142, 142, 145)},
        {"secondary", Secondary, false, true, rtl::RGB(250, 250, 250), rtl::RGB(72, 66, 66)},
        {"secondary under the mouse", Secondary, true, true, rtl::RGB(250, 250, 250), rtl::RGB(220, 93, 52)},
        {"secondary disabled", Secondary, false, false, rtl::RGB(250, 250, 250), rtl::RGB(142, 142, 145)},
    };
    for (const Case& C : Cases) {
        // Sets the hover state directly, with no mouse event; the test after this one covers the
        // events.
        C.Button->SetShowHoverColor(C.Hover);
        C.Button->SetEnabled(C.Enabled);
        // This point and the next lie inside the fill near opposite corners, away from the middle.
        // The four after them are the midpoints of the top, left, right and bottom edges of a 100
        // x 30 button.
        EXPECT_EQ(Rgb(PixelOf(C.Button, 6, 6)), Rgb(C.Fill)) << C.What;
        EXPECT_EQ(Rgb(PixelOf(C.Button, 90, 24)), Rgb(C.Fill)) << C.What;
        EXPECT_EQ(Rgb(PixelOf(C.Button, 50, 0)), Rgb(C.Border)) << C.What;
        EXPECT_EQ(Rgb(PixelOf(C.Button, 0, 15)), Rgb(C.Border)) << C.What;
        EXPECT_EQ(Rgb(PixelOf(C.Button, 99, 15)), Rgb(C.Border)) << C.What;
        EXPECT_EQ(Rgb(PixelOf(C.Button, 50, 29)), Rgb(C.Border)) << C.What;
        // Ok is left out because its shadow box reaches 5 pixels beyond it on each side while it
        // is active, so its corners lie over the shadow's area and not over the plain background.
        if (C.Button != Ok) {
            // Outside the rounded corners the parent shows.
            EXPECT_EQ(Rgb(PixelOf(C.Button, 0, 0)), Rgb(Background)) << C.What;
            EXPECT_EQ(Rgb(PixelOf(C.Button, 99, 29)), Rgb(Background)) << C.What;
        }
        // The rows share the same buttons, so hover and enabled go back to normal before the next
        // row.
        C.Button->SetShowHoverColor(false);
        C.Button->SetEnabled(true);
    }
    // The caption takes the state's font colour.
    EXPECT_TRUE(HasPixel(Secondary, rtl::RGB(72, 66, 66)));
    // Orange is also the hover border colour, so the search relies on HasPixel skipping the rim:
    // it is the caption that should change from dark to orange.
    EXPECT_FALSE(HasPixel(Secondary, rtl::RGB(220, 93, 52)));
    Secondary->SetShowHoverColor(true);
    EXPECT_TRUE(HasPixel(Secondary, rtl::RGB(220, 93, 52)));
}

TEST_F(ButtonControlTest, MouseOverTheButtonHighlightsIt) {
    ShowWithFocusOn(Edit);
    // The events are sent by hand, so the real pointer's position plays no part. Cancelar is used
    // because it is neither focused nor default: its highlight can come only from the mouse, not
    // from being active.
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(Cancelar->Widget(), &Enter);
    EXPECT_TRUE(Cancelar->ShowHoverColor());
    EXPECT_TRUE(Cancelar->IsHighlighted());
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Cancelar->Widget(), &Leave);
    EXPECT_FALSE(Cancelar->ShowHoverColor());
    EXPECT_FALSE(Cancelar->IsHighlighted());
}

// Walks the shadow through each change that can move it: focus to another flat button and back,
// enabled off and on, default off and on. The shadow is a separate control that exists only while
// its button is both active and enabled, so ShadowBox is null otherwise.
TEST_F(ButtonControlTest, ShadowFollowsTheActiveEnabledButton) {
    auto* Other = NewButton("btnOutro", "Outro", 20, 150);
    ShowWithFocusOn(Edit);
    // Focus elsewhere: the default button is active and has the shadow.
    EXPECT_TRUE(Ok->Active());
    EXPECT_FALSE(Cancelar->Active());
    TnShadowBox* Shadow = Ok->ShadowBox();
    ASSERT_NE(Shadow, nullptr);
    EXPECT_EQ(Shadow->Control(), Ok);
    EXPECT_EQ(Shadow->Owner(), Form.get());
    EXPECT_EQ(Shadow->BorderHeight(), (TnBorderHeight{5, 5, 5, 5}));
    EXPECT_EQ(Shadow->BorderWeight(), 180);
    // The button's bounds (20, 100, 100, 30) grown by the border of 5 on each side: left 20 - 5,
    // top 100 - 5, width 100 + 10, height 30 + 10.
    EXPECT_EQ(Shadow->BoundsRect(), rtl::Bounds(15, 95, 110, 40));
    EXPECT_EQ(Cancelar->ShadowBox(), nullptr);

    // Another flat button takes the focus: it is the active one now.
    Other->SetFocus();
    EXPECT_TRUE(Other->Active());
    EXPECT_FALSE(Ok->Active());
    EXPECT_EQ(Ok->ShadowBox(), nullptr);
    ASSERT_NE(Other->ShadowBox(), nullptr);
    // An edit is no flat button, so the active role falls back to the default button and the
    // shadow moves with it.
    Edit->SetFocus();
    EXPECT_TRUE(Ok->Active());
    EXPECT_EQ(Other->ShadowBox(), nullptr);
    ASSERT_NE(Ok->ShadowBox(), nullptr);

    // Disabled: no shadow, even as the default button.
    Ok->SetEnabled(false);
    EXPECT_EQ(Ok->ShadowBox(), nullptr);
    // Hover must not bring the shadow back while the button is disabled.
    Ok->SetShowHoverColor(true);
    EXPECT_EQ(Ok->ShadowBox(), nullptr);
    Ok->SetEnabled(true);
    ASSERT_NE(Ok->ShadowBox(), nullptr);

    // Default off and on again.
    Ok->SetDefault(false);
    EXPECT_FALSE(Ok->Active());
    EXPECT_EQ(Ok->ShadowBox(), nullptr);
    Ok->SetDefault(true);
    EXPECT_NE(Ok->ShadowBox(), nullptr);
}

TEST_F(ButtonControlTest, TheCurrentStyleAgainRepaintsNothingAndKeepsTheShadow) {
    ShowWithFocusOn(Edit);
    // Handles paints left over from showing the form, so that the counter created next starts from
    // a quiet widget.
    QApplication::processEvents();
    TPaintCounter Paints(Ok->Widget());
    TnShadowBox* Shadow = Ok->ShadowBox();
    ASSERT_NE(Shadow, nullptr);
    // Ok is primary already, so this must be a no-op: no paint, and the very same shadow object
    // rather than a rebuilt one.
    Ok->SetnType(tbcPrimary);
    QApplication::processEvents();
    EXPECT_EQ(Paints.Count, 0);
    EXPECT_EQ(Ok->ShadowBox(), Shadow);
    // A real change of style has to repaint. The shadow may be a new object here, so only its
    // presence is checked.
    Ok->SetnType(tbcMain);
    QApplication::processEvents();
    EXPECT_GT(Paints.Count, 0);
    EXPECT_NE(Ok->ShadowBox(), nullptr);
    EXPECT_EQ(Rgb(PixelOf(Ok, 6, 6)), "220,93,52");
}

// Button and shadow refer to each other, so each must cope with the other being destroyed first.
// This covers both orders, then a change of parent, then the form taking down everything at once.
TEST_F(ButtonControlTest, EitherTheButtonOrItsShadowMayGoFirst) {
    ShowWithFocusOn(Edit);
    TnShadowBox* Shadow = Ok->ShadowBox();
    ASSERT_NE(Shadow, nullptr);
    delete Shadow;
    EXPECT_EQ(Ok->ShadowBox(), nullptr);
    // Ok is the default already; setting it again still recreates the missing shadow.
    Ok->SetDefault(true);
    ASSERT_NE(Ok->ShadowBox(), nullptr);
    const int Before = Form->ControlCount();
    delete Ok;
    // The form no longer owns the deleted button, and the null keeps the fixture from holding a
    // stale pointer.
    Ok = nullptr;
    EXPECT_EQ(Form->ControlCount(), Before - 2);  // the button and its shadow
    // Moving the panel of a button to another parent renews its shadow there.
    auto* Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(0, 0, 400, 200);
    auto* Inner = NewButton("btnInner", "x", 10, 10, Panel);
    // Ok is gone and the edit keeps the focus, so the new default button becomes the active one
    // and gets a shadow.
    Inner->SetDefault(true);
    ASSERT_NE(Inner->ShadowBox(), nullptr);
    EXPECT_EQ(Inner->ShadowBox()->Parent(), Panel);
    // The shadow must be a sibling of its button, so it has to follow to the new parent.
    Inner->SetParent(Form.get());
    ASSERT_NE(Inner->ShadowBox(), nullptr);
    EXPECT_EQ(Inner->ShadowBox()->Parent(), Form.get());
    Form.reset();  // everything goes with the form
}

TEST(ButtonControlCaption, IsUpperCasedWithTheLocaleRules) {
    struct Case {
        const char* Set;
        const char* Read;
        char16_t Accelerator;  // 0: none
    };
    // The ampersands stay in the caption and only the letters change case, accented ones included.
    // A single & marks the next character, and && is a literal ampersand: in "&&a&b" the pair is
    // skipped and the later &b gives B. In "fim&" nothing follows the mark, so there is no
    // accelerator.
    const Case Cases[] = {
        {"&Não", "&NÃO", u'N'}, {"ok", "OK", 0},          {"Opção &série", "OPÇÃO &SÉRIE", u'S'},
        {"a&&b", "A&&B", 0},    {"&&a&b", "&&A&B", u'B'}, {"fim&", "FIM&", 0},
    };
    for (const Case& C : Cases) {
        TnButtonControl Button;
        Button.SetCaption(QString::fromUtf8(C.Set));
        EXPECT_EQ(Button.Caption().toStdString(), C.Read) << C.Set;
        EXPECT_EQ(Button.Accelerator(), QChar(C.Accelerator)) << C.Set;
    }
}

TEST_F(ButtonControlTest, KeysClickTheActiveTheCancelOrTheAcceleratorsButton) {
    auto* Other = NewButton("btnOutro", "Ou&tro", 20, 150);
    Other->OnClick = [this](TObject*) { Clicks += "Outro;"; };
    ShowWithFocusOn(Edit);
    // Key, Modifiers and Text describe the event sent to the widget of Focus; Clicked is the
    // Clicks log expected afterwards.
    struct Case {
        const char* What;
        TWinControl* Focus;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        const char* Clicked;
    };
    // Enter goes to the active button: Ok while an edit has the focus, but the focused flat button
    // otherwise, even if that is the cancel button. Escape goes to the cancel button wherever the
    // focus is. Alt+N reaches Cancelar through "&Não" and Alt+Shift+T reaches Outro through
    // "Ou&tro", so Shift does not get in the way of an accelerator.
    const Case Cases[] = {
        {"Enter in an edit", Edit, Qt::Key_Return, Qt::NoModifier, "\r", "Ok;"},
        {"keypad Enter in an edit", Edit, Qt::Key_Enter, Qt::KeypadModifier, "\r", "Ok;"},
        {"Escape in an edit", Edit, Qt::Key_Escape, Qt::NoModifier, "\x1b", "Cancelar;"},
        {"Shift+Enter", Edit, Qt::Key_Return, Qt::ShiftModifier, "\r", ""},
        {"Shift+Escape", Edit, Qt::Key_Escape, Qt::ShiftModifier, "\x1b", ""},
        {"Ctrl+Enter", Edit, Qt::Key_Return, Qt::ControlModifier, "", ""},
        {"Enter on another flat button", Other, Qt::Key_Return, Qt::NoModifier, "\r", "Outro;"},
        {"Enter on the cancel button", Cancelar, Qt::Key_Return, Qt::NoModifier, "\r", "Cancelar;"},
        {"Escape on another flat button", Other, Qt::Key_Escape, Qt::NoModifier, "\x1b", "Cancelar;"},
        {"Alt+accelerator in an edit", Edit, Qt::Key_N, Qt::AltModifier, "n", "Cancelar;"},
        {"Alt+Shift+accelerator", Edit, Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier, "T", "Outro;"},
        {"accelerator without Alt", Edit, Qt::Key_N, Qt::NoModifier, "n", ""},
        {"Ctrl+Alt+accelerator", Edit, Qt::Key_N, Qt::AltModifier | Qt::ControlModifier, "", ""},
        {"Space on a flat button", Other, Qt::Key_Space, Qt::NoModifier, " ", "Outro;"},
    };
    for (const Case& C : Cases) {
        // Focus is set anew for each row, since a row may leave it elsewhere and it decides which
        // button is active. The log is cleared after that, just before the key.
        C.Focus->SetFocus();
        Clicks.clear();
        QWidget* Target = C.Focus->Widget();
        SendKey(Target, C.Key, C.Modifiers, QString::fromLatin1(C.Text));
        EXPECT_EQ(Clicks, C.Clicked) << C.What;
    }
    // A disabled or hidden button takes no key.
    Edit->SetFocus();
    // Disabling Ok takes away the target of Enter, and hiding Cancelar takes away that of both
    // Escape and Alt+N.
    Ok->SetEnabled(false);
    Cancelar->Hide();
    Clicks.clear();
    SendKey(Edit->Widget(), Qt::Key_Return, Qt::NoModifier, "\r");
    SendKey(Edit->Widget(), Qt::Key_Escape, Qt::NoModifier, "\x1b");
    SendKey(Edit->Widget(), Qt::Key_N, Qt::AltModifier, "n");
    EXPECT_EQ(Clicks, "");
}

TEST_F(ButtonControlTest, OneMouseClickClicksOnceAndTakesTheFocus) {
    ShowWithFocusOn(Edit);
    ClickMouse(Cancelar->Widget());
    EXPECT_EQ(Clicks, "Cancelar;");
    EXPECT_TRUE(Cancelar->Focused());
    EXPECT_TRUE(Cancelar->Active());
    EXPECT_FALSE(Ok->Active());

    // A press that cannot move the focus here does not click.
    Edit->SetFocus();
    // Sends the focus straight back whenever the edit loses it, so the press on Ok cannot complete
    // its focus change.
    Edit->OnExit = [this](TObject*) { Edit->SetFocus(); };
    Clicks.clear();
    ClickMouse(Ok->Widget());
    EXPECT_EQ(Clicks, "");
    EXPECT_TRUE(Edit->Focused());
    // Removes the handler so that it does not pull the focus back while the fixture is torn down.
    Edit->OnExit = TNotifyEvent();
}

TEST_F(ButtonControlTest, ClickSetsTheFormsModalResult) {
    ShowWithFocusOn(Edit);
    // Starts from a non-zero result, so the mrNone read below proves that a button without a modal
    // result writes its zero too, rather than leaving the form's value as it was.
    Form->SetModalResult(mrOk);
    auto* Zero = NewButton("btnZero", "Zero", 20, 150);
    Zero->Click();
    EXPECT_EQ(Form->ModalResult(), mrNone);
    Cancelar->Click();
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_EQ(Clicks, "Cancelar;");
}

TEST(ButtonControlModal, AClickEndsAModalFormWithItsResultUnlessItIsZero) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
    TForm Form;
    Form.SetName("frmTeste");
    auto* Sim = new TnButtonControl(&Form);
    Sim->SetName("btnSim");
    Sim->SetParent(&Form);
    Sim->SetModalResult(mrYes);
    auto* Nada = new TnButtonControl(&Form);
    Nada->SetName("btnNada");
    Nada->SetParent(&Form);
    int NadaClicks = 0;
    Nada->OnClick = [&](TObject*) { ++NadaClicks; };
    // The steps are scripted before ShowModal, which does not return until the form closes; they
    // run while it is open. Nada's zero result leaves the form open, so the second click is still
    // possible, and Sim's mrYes ends it and becomes ShowModal's return value.
    Script.ExpectModal("frmTeste").Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click("btnNada");
        EXPECT_EQ(Live.ModalResult(), mrNone);  // still open
        Live.Click("btnSim");
    });
    EXPECT_EQ(Form.ShowModal(), mrYes);
    EXPECT_EQ(NadaClicks, 1);
    EXPECT_EQ(Script.Verify().toStdString(), "");
}

// The button takes caption and enabled state from its action, and the caption still passes through
// the upper-casing. A click runs the action and sets the form's modal result as well.
TEST_F(ButtonControlTest, AnActionGivesItsCaptionAndRunsOnClick) {
    TAction Salvar(Form.get());
    Salvar.SetCaption("&Salvar");
    int Runs = 0;
    Salvar.OnExecute = [&](TObject*) { ++Runs; };
    Ok->SetAction(&Salvar);
    EXPECT_EQ(Ok->Action(), &Salvar);
    EXPECT_EQ(Ok->Caption().toStdString(), "&SALVAR");
    Ok->Click();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    Salvar.SetEnabled(false);
    EXPECT_FALSE(Ok->Enabled());
    // Detaches while the action still exists: Salvar is a local and is destroyed before the
    // fixture's form and its button.
    Ok->SetAction(nullptr);
}

TEST_F(ButtonControlTest, AnAcceleratorActsOnlyInTheWindowItWasTypedIn) {
    ShowWithFocusOn(Edit);
    rtl::SetShortCutMainForm(Form.get());
    // Clears the global shortcut form on any way out, including the early return of a failed
    // ASSERT, and before the fixture destroys the form it points to.
    struct TMainFormReset {
        ~TMainFormReset() { rtl::SetShortCutMainForm(nullptr); }
    } Reset;
    TForm Other;
    Other.SetBounds(50, 50, 200, 100);
    auto* OtherEdit = new TEdit(&Other);
    OtherEdit->SetParent(&Other);
    Other.Show();
    QApplication::processEvents();
    OtherEdit->SetFocus();
    QApplication::processEvents();
    // The test has meaning only if the second window is really the active one, so it stops here
    // otherwise.
    ASSERT_EQ(QApplication::activeWindow(), Other.Widget());
    // N is the accelerator of Cancelar on the first form. Being the registered shortcut form must
    // not let that form pick up a key typed in another window.
    SendKey(OtherEdit->Widget(), Qt::Key_N, Qt::AltModifier, "n");
    EXPECT_EQ(Clicks, "");
}
