// Delegates: equality, save / replace / chain / restore, published methods bound by name.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"

namespace {

using TTextEvent = TEvent<void(TObject* Sender, QString& Text)>;
using TCountEvent = TEvent<int(int Value)>;

class TEvButton : public TComponent {
    TARNEX_CLASS(TEvButton, TComponent)
public:
    using TComponent::TComponent;
    TNotifyEvent OnClick;
    const TTextEvent& OnText() const { return FOnText; }
    void SetOnText(const TTextEvent& Value) { FOnText = Value; }
    void Click() { OnClick(this); }

private:
    TTextEvent FOnText;
};

TARNEX_IMPLEMENT_CLASS(TEvButton) {
    P.Event("OnClick", &TEvButton::OnClick);
    P.Event("OnText", &TEvButton::OnText, &TEvButton::SetOnText);
}

// A root with published handlers, as a form whose stream binds them by name.
class TEvForm : public TComponent {
    TARNEX_CLASS(TEvForm, TComponent)
public:
    using TComponent::TComponent;
    QStringList Log;
    void ButtonClick(TObject* Sender) {
        Log << QStringLiteral("click:") + static_cast<TComponent*>(Sender)->Name();
    }
    void OtherClick(TObject*) { Log << QStringLiteral("other"); }
    void TextChanged(TObject*, QString& Text) { Text += QStringLiteral("!"); }
    virtual void Hook(TObject*) { Log << QStringLiteral("base hook"); }
    int Double(int Value) { return Value * 2; }
};

TARNEX_IMPLEMENT_CLASS(TEvForm) {
    P.Method("ButtonClick", &TEvForm::ButtonClick);
    P.Method("OtherClick", &TEvForm::OtherClick);
    P.Method("TextChanged", &TEvForm::TextChanged);
    P.Method("Hook", &TEvForm::Hook);
}

class TEvDerivedForm : public TEvForm {
    TARNEX_CLASS(TEvDerivedForm, TEvForm)
public:
    using TEvForm::TEvForm;
    void Hook(TObject*) override { Log << QStringLiteral("derived hook"); }
    void Extra(TObject*) { Log << QStringLiteral("extra"); }
};

TARNEX_IMPLEMENT_CLASS(TEvDerivedForm) {
    P.Method("Extra", &TEvDerivedForm::Extra);
}

}  // namespace

TEST(Events_Delegate, Equality) {
    TEvForm A;
    TEvForm B;
    const auto Lambda = [](TObject*) {};
    const TNotifyEvent FromLambda = Lambda;
    const TNotifyEvent CopyOfLambda = FromLambda;
    struct Case {
        const char* What;
        TNotifyEvent X;
        TNotifyEvent Y;
        bool Equal;
    };
    const Case Cases[] = {
        {"empty, empty", TNotifyEvent(), nullptr, true},
        {"same object and method", MakeEvent(&A, &TEvForm::ButtonClick), MakeEvent(&A, &TEvForm::ButtonClick),
         true},
        {"other object", MakeEvent(&A, &TEvForm::ButtonClick), MakeEvent(&B, &TEvForm::ButtonClick), false},
        {"other method", MakeEvent(&A, &TEvForm::ButtonClick), MakeEvent(&A, &TEvForm::OtherClick), false},
        {"bound, empty", MakeEvent(&A, &TEvForm::ButtonClick), TNotifyEvent(), false},
        {"lambda, its copy", FromLambda, CopyOfLambda, true},
        {"lambda, same lambda made again", FromLambda, TNotifyEvent(Lambda), false},
        {"lambda, bound", FromLambda, MakeEvent(&A, &TEvForm::ButtonClick), false},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(C.X == C.Y, C.Equal) << C.What;
        EXPECT_EQ(C.Y == C.X, C.Equal) << C.What;
    }
    const TNotifyEvent Bound = MakeEvent(&A, &TEvForm::ButtonClick);
    EXPECT_TRUE(Bound.IsMethod());
    EXPECT_EQ(Bound.Data(), &A);
    EXPECT_FALSE(FromLambda.IsMethod());
    EXPECT_EQ(FromLambda.Data(), nullptr);
    EXPECT_TRUE(Bound.HasSignature(typeid(void(TObject*))));
    EXPECT_TRUE(TNotifyEvent().HasSignature(typeid(void(TObject*))));  // empty, still typed
}

TEST(Events_Delegate, SaveReplaceChainRestore) {
    TEvForm Form;
    TEvButton Button;
    Button.SetName("Button1");
    Button.OnClick = MakeEvent(&Form, &TEvForm::ButtonClick);

    const TNotifyEvent Saved = Button.OnClick;
    EXPECT_EQ(Button.OnClick, MakeEvent(&Form, &TEvForm::ButtonClick));  // "already installed?"

    // Chain: the new handler keeps the old one and calls it.
    Button.OnClick = [&Form, Old = Saved](TObject* Sender) {
        Form.Log << QStringLiteral("before");
        Old(Sender);
    };
    EXPECT_NE(Button.OnClick, Saved);
    Button.Click();
    EXPECT_EQ(Form.Log, (QStringList{"before", "click:Button1"}));

    // Replace, then restore.
    Button.OnClick = MakeEvent(&Form, &TEvForm::OtherClick);
    Button.Click();
    Button.OnClick = Saved;
    EXPECT_EQ(Button.OnClick, MakeEvent(&Form, &TEvForm::ButtonClick));
    Button.Click();
    EXPECT_EQ(Form.Log, (QStringList{"before", "click:Button1", "other", "click:Button1"}));

    Button.OnClick.Clear();
    EXPECT_FALSE(Button.OnClick);
    Button.Click();  // an empty delegate does nothing
    EXPECT_EQ(Form.Log.size(), 4);
}

TEST(Events_Delegate, ResultsReferencesAndVirtualMethods) {
    TEvDerivedForm Form;
    const TCountEvent Doubler = MakeEvent(&Form, &TEvForm::Double);
    EXPECT_EQ(Doubler(21), 42);
    EXPECT_EQ(TCountEvent()(21), 0);  // empty: value-initialised result

    TTextEvent OnText = MakeEvent(&Form, &TEvForm::TextChanged);
    QString Text = QStringLiteral("Olá");
    OnText(nullptr, Text);
    EXPECT_EQ(Text, QStringLiteral("Olá!"));

    // A pointer to a virtual method calls the override, and stays equal to itself.
    const TNotifyEvent Hook = MakeEvent(&Form, &TEvForm::Hook);
    Hook(nullptr);
    EXPECT_EQ(Form.Log, QStringList{"derived hook"});
    EXPECT_EQ(Hook, MakeEvent(static_cast<TEvForm*>(&Form), &TEvForm::Hook));
}

TEST(Events_Delegate, TypeErasedRoundTrip) {
    TEvForm Form;
    const TEventBase Base = MakeEvent(&Form, &TEvForm::ButtonClick);
    EXPECT_EQ(TNotifyEvent::FromBase(Base), MakeEvent(&Form, &TEvForm::ButtonClick));
    EXPECT_FALSE(TTextEvent::FromBase(TEventBase()));
    EXPECT_THROW(TTextEvent::FromBase(Base), EEventTypeError);
}

TEST(Events_Published, FoundByNameAndBoundEqualToMakeEvent) {
    const TClass C = TEvDerivedForm::StaticClass();
    struct Case {
        const char* Name;
        const char* Found;
        TClass Owner;
    };
    const Case Cases[] = {
        {"ButtonClick", "ButtonClick", TEvForm::StaticClass()},
        {"buttonclick", "ButtonClick", TEvForm::StaticClass()},  // letter case ignored
        {"EXTRA", "Extra", TEvDerivedForm::StaticClass()},
        {"Missing", nullptr, nullptr},
    };
    for (const Case& K : Cases) {
        const TPublishedMethod* M = C->FindMethod(QString::fromUtf8(K.Name));
        if (K.Found == nullptr) {
            EXPECT_EQ(M, nullptr) << K.Name;
            continue;
        }
        ASSERT_NE(M, nullptr) << K.Name;
        EXPECT_EQ(M->Name, QString::fromUtf8(K.Found)) << K.Name;
        EXPECT_EQ(M->OwnerClass, K.Owner) << K.Name;
    }
    EXPECT_EQ(TEvForm::StaticClass()->FindMethod("Extra"), nullptr);  // descendants' methods stay theirs
    EXPECT_EQ(C->Methods().size(), 5u);

    TEvDerivedForm Form;
    const TEventBase Bound = C->FindMethod("ButtonClick")->Bind(&Form);
    EXPECT_EQ(Bound, MakeEvent(&Form, &TEvForm::ButtonClick));
    EXPECT_EQ(Bound.Data(), &Form);
    EXPECT_EQ(*C->FindMethod("TextChanged")->Signature, typeid(void(TObject*, QString&)));
}

TEST(Events_Published, BindIntoEventPropertyChecksTheSignature) {
    TEvForm Form;
    TEvButton Button;
    Button.SetName("Ok");
    const TClass Root = Form.ClassType();
    const TPropInfo* OnClick = Button.ClassType()->FindProperty("OnClick");
    const TPropInfo* OnText = Button.ClassType()->FindProperty("ontext");

    // What a reader does with "OnClick = ButtonClick".
    const TPublishedMethod* Method = Root->FindMethod("ButtonClick");
    ASSERT_NE(Method, nullptr);
    ASSERT_TRUE(*Method->Signature == *OnClick->EventType);
    OnClick->SetMethod(&Button, Method->Bind(&Form));
    Button.Click();
    EXPECT_EQ(Form.Log, QStringList{"click:Ok"});
    EXPECT_EQ(OnClick->GetMethod(&Button), MakeEvent(&Form, &TEvForm::ButtonClick));

    OnText->SetMethod(&Button, Root->FindMethod("TextChanged")->Bind(&Form));
    QString Text = QStringLiteral("a");
    Button.OnText()(&Button, Text);
    EXPECT_EQ(Text, QStringLiteral("a!"));

    // A handler of another signature is refused and leaves the event as it was.
    try {
        OnText->SetMethod(&Button, Method->Bind(&Form));
        FAIL() << "no exception";
    } catch (const EPropertyError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Tipo de evento incompatível com a propriedade OnText"));
    }
    EXPECT_EQ(OnText->GetMethod(&Button), MakeEvent(&Form, &TEvForm::TextChanged));
    EXPECT_EQ(Root->FindMethod("NoSuchHandler"), nullptr);

    OnClick->SetMethod(&Button, TEventBase());  // empty clears
    EXPECT_FALSE(Button.OnClick);
}

TEST(Events_Published, ReverseLookupForTheWriter) {
    TEvDerivedForm Form;
    TEvForm Other;
    const TClass Root = Form.ClassType();
    struct Case {
        const char* What;
        TEventBase Event;
        const char* Name;
    };
    const Case Cases[] = {
        {"own published method", MakeEvent(&Form, &TEvDerivedForm::Extra), "Extra"},
        {"inherited published method", MakeEvent(&Form, &TEvForm::ButtonClick), "ButtonClick"},
        {"same code on another object", MakeEvent(&Other, &TEvForm::OtherClick), "OtherClick"},
        {"unpublished method", MakeEvent(&Form, &TEvForm::Double), ""},
        {"lambda", TNotifyEvent([](TObject*) {}), ""},
        {"empty", TNotifyEvent(), ""},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Root->MethodName(C.Event), QString::fromUtf8(C.Name)) << C.What;
    }
    EXPECT_EQ(Root->FindMethodOf(MakeEvent(&Form, &TEvForm::Hook)), Root->FindMethod("Hook"));
}
