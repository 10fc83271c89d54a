// The binding stand-in: "ori"/"dest" property paths, conversion through Variants, bindings that
// go away, and the expressions it refuses.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/Bindings.h"
#include "platform/classes/Component.h"
#include "platform/classes/IniFile.h"

namespace {

class TBnFont : public TPersistent {
    TARNEX_CLASS(TBnFont, TPersistent)
public:
    QString Name;
};
TARNEX_IMPLEMENT_CLASS(TBnFont) {
    P.String("Name", &TBnFont::Name);
}

class TBnObject : public TComponent {
    TARNEX_CLASS(TBnObject, TComponent)
public:
    QString Value;
    Integer Size = 0;
    TBnFont* Font() const { return FFont.get(); }

private:
    std::unique_ptr<TBnFont> FFont = std::make_unique<TBnFont>();
};
TARNEX_IMPLEMENT_CLASS(TBnObject) {
    P.String("Value", &TBnObject::Value);
    P.Integer("Size", &TBnObject::Size);
    P.Object("Font", &TBnObject::Font);
}

TEST(Bindings, CopiesAlongPropertyPathsOnNotify) {
    TBnObject Ori, Dest, Other;
    TBindingExpression ToFont(&Ori, &Dest, "ori.Value", "dest.Font.Name");
    TBindingExpression ToSize(&Ori, &Dest, "ORI.Value", "dest.Size");
    Ori.Value = "12";
    EXPECT_EQ(Dest.Font()->Name, "");  // nothing until notified
    TBindings::Notify(&Other);
    EXPECT_EQ(Dest.Size, 0);
    TBindings::Notify(&Ori);
    EXPECT_EQ(Dest.Font()->Name, "12");
    EXPECT_EQ(Dest.Size, 12);
    { TBindingExpression Gone(&Ori, &Other, "ori.Value", "dest.Value"); }
    Ori.Value = "7";
    TBindings::Notify(&Ori);  // the freed binding is not evaluated
    EXPECT_EQ(Other.Value, "");
    EXPECT_EQ(Dest.Size, 7);
}

TEST(Bindings, AFreedOutputStopsTheBinding) {
    TBnObject Ori;
    auto Dest = std::make_unique<TBnObject>();
    TBindingExpression B(&Ori, Dest.get(), "ori.Value", "dest.Value");
    Dest.reset();
    Ori.Value = "x";
    TBindings::Notify(&Ori);  // no write into the freed object
    EXPECT_EQ(B.Dest(), nullptr);
}

TEST(Bindings, RefusesWhatIsNotAScopeAndAPath) {
    TBnObject Ori, Dest;
    for (const char* Bad :
         {"dest.Value", "ori", "ori.", "ori.Value + 1", "ori.Nada", "ori.Value.Name", "Format(ori.Value)"}) {
        EXPECT_THROW(TBindingExpression(&Ori, &Dest, Bad, "dest.Value"), EBindingError) << Bad;
    }
    EXPECT_THROW(TBindingExpression(&Ori, &Dest, "ori.Value", "ori.Value"), EBindingError);
    EXPECT_THROW(TBindingExpression(&Ori, nullptr, "ori.Value", "dest.Value"), EBindingError);
}

TEST(MemIniText, TextInAndOut) {
    TMemIniFile Ini(QString{});
    Ini.SetText("; nota\n[A]\nx = 1\r\n[B]\ny=\"q\"\n");
    EXPECT_EQ(Ini.ReadString("a", "X", ""), "1");
    EXPECT_EQ(Ini.ReadRawString("B", "y", ""), "\"q\"");
    Ini.WriteString("A", "z", "2");
    EXPECT_EQ(Ini.Text(), "; nota\r\n[A]\r\nx = 1\r\nz=2\r\n[B]\r\ny=\"q\"\r\n");
    Ini.SetText("");
    EXPECT_EQ(Ini.Text(), "");
}

}  // namespace
