// The classes stored forms name are registered by their units: a form naming each one reads
// into a new root and writes back under the same names.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ScrollBar.h"
#include "ui/nButton_U.h"
#include "ui/nCoolBar_U.h"
#include "ui/nGauge_U.h"
#include "ui/nImage_U.h"
#include "ui/nLabel_U.h"
#include "ui/nListBox_U.h"
#include "ui/nPanel_U.h"
#include "ui/nProgressRadial_U.h"
#include "ui/nSpinEdit_U.h"
#include "ui/nStaticText_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"

namespace {

// Composes the text of a form with a panel as root and one child per table row, reads it into a
// component tree, checks each child's class and parent, and writes the tree out again. A second
// pass starts from that output, so the writer's text must also be readable. The other test covers
// colour properties in both directions: values set in code must appear by name in the text, and
// names in a text must become the same values on an object.
TEST(ClassRegistry, AFormNamingEveryStoredClassStreamsInAndOut) {
    const struct {
        const char* Name;
        TClass Class;
    } Children[] = {
        {"nLabel", TnLabel::StaticClass()},           {"nSpinEdit", TnSpinEdit::StaticClass()},
        {"nStaticText", TnStaticText::StaticClass()}, {"nImage", TnImage::StaticClass()},
        {"nCoolBar", TnCoolBar::StaticClass()},       {"nStatusBar", TnStatusBar::StaticClass()},
        {"nListBox", TnListBox::StaticClass()},       {"nButton", TnButton::StaticClass()},
        {"nPanel", TnPanel::StaticClass()},           {"barPage", TScrollBar::StaticClass()},
        {"pntPage", TPaintBox::StaticClass()},        {"bevGauge", TBevel::StaticClass()},
        {"panFrame", TCustomPanel::StaticClass()},
    };
    QByteArray Text = "object Tela: TPanel\r\n";
    for (const auto& C : Children) {
        // The row for nLabel, for instance, gives a line starting "  object nLabel: " and ending
        // in its class name. The two leading spaces are the first nesting level, which the check
        // on the output expects as well.
        Text += QByteArray("  object ") + C.Name + ": " + C.Class->ClassNameChars() + "\r\n";
        if (C.Class == TnCoolBar::StaticClass()) {
            Text += "    object nToolBar: TnToolBar\r\n    end\r\n";
        }
        Text += "  end\r\n";
    }
    Text += "end\r\n";

    for (int Pass = 0; Pass < 2; ++Pass) {
        TBytesStream In(Text);
        const std::unique_ptr<TComponent> Root(rtl::ReadComponentText(In));
        // Also catches a null root, since the cast of null gives null; the lines below dereference
        // Root, so the test has to stop here.
        ASSERT_NE(dynamic_cast<TPanel*>(Root.get()), nullptr);
        for (const auto& C : Children) {
            const TComponent* Child = Root->FindComponent(QString::fromLatin1(C.Name));
            ASSERT_NE(Child, nullptr) << C.Name;
            // Compares the exact class, so a child created as a base class or a descendant fails,
            // which a dynamic_cast would let through.
            EXPECT_EQ(Child->ClassType(), C.Class) << C.Name;
            // The static_cast is unchecked: every class added to the table must descend from
            // TControl.
            EXPECT_EQ(static_cast<const TControl*>(Child)->Parent(), Root.get()) << C.Name;
        }
        // The tool bar is nested inside nCoolBar in the text, yet it is looked up from the root by
        // name; only its parent differs from that of the other children.
        const auto* Tools = dynamic_cast<TControl*>(Root->FindComponent(QStringLiteral("nToolBar")));
        ASSERT_NE(Tools, nullptr);
        EXPECT_EQ(Tools->ClassType(), TnToolBar::StaticClass());
        EXPECT_EQ(Tools->Parent(), Root->FindComponent(QStringLiteral("nCoolBar")));

        TBytesStream Out;
        rtl::WriteComponentText(Out, Root.get());
        for (const auto& C : Children) {
            // Must match byte for byte, indentation and line end included, so a child written at
            // another depth fails too.
            const QByteArray Header =
                QByteArray("  object ") + C.Name + ": " + C.Class->ClassNameChars() + "\r\n";
            EXPECT_TRUE(Out.Bytes().contains(Header)) << Header.toStdString();
        }
        EXPECT_TRUE(Out.Bytes().contains("    object nToolBar: TnToolBar\r\n"));
        Text = Out.Bytes();  // the second pass reads what the first one wrote
    }
}

// The framework's own colour properties are colours: written by name, read back from it.
TEST(ClassRegistry, FrameworkColourPropertiesStreamByName) {
    TnGauge Gauge(nullptr);
    Gauge.SetForeColor(clRed);
    Gauge.SetBackColor(clBtnFace);
    TnProgressRadial Radial(nullptr);
    Radial.SetColor(clHighlight);
    const struct {
        TComponent* Instance;
        std::vector<const char*> Lines;
    } Cases[] = {
        {&Gauge, {"  ForeColor = clRed\r\n", "  BackColor = clBtnFace\r\n"}},
        {&Radial, {"  Color = clHighlight\r\n"}},
    };
    for (const auto& C : Cases) {
        TBytesStream Out;
        rtl::WriteComponentText(Out, C.Instance);
        // Looks for single lines rather than comparing the whole text, so other properties may be
        // written beside them.
        for (const char* Line : C.Lines)
            EXPECT_TRUE(Out.Bytes().contains(Line)) << Line << "\n" << Out.Bytes().toStdString();
    }

    // The reading half uses its own text and other colours than the writing half, so it does not
    // depend on what the writer produced.
    TnGauge Read(nullptr);
    TBytesStream In(
        QByteArray("object G: TnGauge\r\n  ForeColor = clMaroon\r\n  BackColor = clWindow\r\nend\r\n"));
    // Fills the existing object, whereas the one-argument call in the test above returns a new
    // root for the caller to own.
    rtl::ReadComponentText(In, &Read);
    EXPECT_EQ(Read.ForeColor(), clMaroon);
    EXPECT_EQ(Read.BackColor(), clWindow);
}

}  // namespace
