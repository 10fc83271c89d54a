/*
 * Gives streaming code a set of components to write and read back. Each class holds plain fields,
 * and its TARNEX_IMPLEMENT_CLASS block publishes them under the names used in a stream. TFlWidget
 * also owns sub-objects and records its constructions and Loaded calls, so a test can see what
 * reading did to it. RegisterFilerTestClasses has to run before anything looks up these classes or
 * the TFlShade names, and UnRegisterFilerTestClasses removes the classes again.
 */
#pragma once
// Classes that the streaming tests and the streaming fuzz target read and write: every kind of
// published property, a root with published methods, a root whose constructor makes a child,
// and an abstract class. Include once per program.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"

namespace {

TARNEX_ENUM(TFlColor, tcRed, tcGreen, tcBlue)
TARNEX_ENUM(TFlStyle, tsBold, tsItalic, tsUnderline)
using TFlStyles = TSet<TFlStyle>;

// An integer type with named values, streamed by name like the platform's colours.
constexpr rtl::TIdentMapEntry FlShades[] = {{1, "shLight"}, {2, "shDark"}};
// Looks the name up in FlShades, so "shDark" sets Value to 2; the result tells whether the name
// was found.
inline bool IdentToFlShade(const QString& Ident, Integer& Value) {
    return rtl::IdentToInt(Ident, Value, FlShades);
}
// The way back: 2 gives "shDark". A value with no entry, such as the 0 that Shade starts with, has
// no name.
inline bool FlShadeToIdent(Integer Value, QString& Ident) {
    return rtl::IntToIdent(Value, Ident, FlShades);
}

class TFlFont : public TPersistent {
    TARNEX_CLASS(TFlFont, TPersistent)
public:
    QString Name;
    Integer Size = 10;
    TFlStyles Style;
};

TARNEX_IMPLEMENT_CLASS(TFlFont) {
    P.String("Name", &TFlFont::Name);
    // Keep this equal to the initializer of Size. A property at its default can be left out of a
    // stream, and the reader's new object then supplies the value itself.
    P.Integer("Size", &TFlFont::Size).Default(10);
    P.Set("Style", &TFlFont::Style).Default(TFlStyles{});
}

class TFlItem : public TCollectionItem {
    TARNEX_CLASS(TFlItem, TCollectionItem)
public:
    explicit TFlItem(TCollection* Collection) : TCollectionItem(Collection) {}
    QString Caption;
    Integer Width = 50;
    TComponent* Target = nullptr;
};

TARNEX_IMPLEMENT_CLASS(TFlItem) {
    P.String("Caption", &TFlItem::Caption);
    P.Integer("Width", &TFlItem::Width).Default(50);
    P.Component("Target", &TFlItem::Target);
}

class TFlWidget : public TComponent {
    TARNEX_CLASS(TFlWidget, TComponent)
public:
    // Destruction does not lower Created, so compare it before and after an action. The Header
    // child of a TFlPanel counts too.
    explicit TFlWidget(TComponent* AOwner = nullptr) : TComponent(AOwner) { ++Created; }
    static inline int Created = 0;

    // This and the next two getters lend pointers; the widget keeps ownership, so they last only
    // as long as it does.
    TFlFont* Font() const { return FFont.get(); }
    TStringList* Lines() const { return FLines.get(); }
    TOwnedCollection* Items() const { return FItems.get(); }

    Integer Width = 115;
    Int64 Big = 0;
    bool Visible = true;
    TFlColor Color = tcRed;
    // Starts non-empty, which makes the empty set a non-default value.
    TFlStyles Styles{tsBold};
    char Letter = '\0';
    QChar Wide;
    double Ratio = 0;
    Single Scale = 0;
    Currency Price;
    TDateTime When;
    QString Caption;
    QVariant Extra;
    TFlWidget* Buddy = nullptr;
    TNotifyEvent OnChange;
    Integer Shade = 0;
    QByteArray Blob;  // defined binary data

    int LoadedCalls = 0;
    bool LoadingSeen = false;
    TFlWidget* BuddyAtLoaded = nullptr;

    // Samples the state before the inherited call, because that call is what ends loading.
    // BuddyAtLoaded keeps the reference as it was at this moment, so a test can tell whether Buddy
    // was resolved before Loaded or only later.
    void Loaded() override {
        ++LoadedCalls;
        LoadingSeen = ComponentState().Contains(csLoading);
        BuddyAtLoaded = Buddy;
        inherited::Loaded();
    }
    void DefineProperties(TFiler* Filer) override {
        inherited::DefineProperties(Filer);
        // The last argument is worked out when this method runs: an empty Blob declares that there
        // is no data to write. Both lambdas capture this, so they must not outlive the widget.
        Filer->DefineBinaryProperty(
            QStringLiteral("Blob"),
            [this](TStream& Stream) {
                // The whole size of the stream is taken as the blob's length, and ReadBuffer needs
                // that much memory in place first.
                Blob.resize(Stream.Size());
                Stream.ReadBuffer(Blob.data(), Blob.size());
            },
            [this](TStream& Stream) { Stream.WriteBuffer(Blob.constData(), Blob.size()); }, !Blob.isEmpty());
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        // Buddy is not owned, so it would dangle if it were kept after its component goes away.
        if (Operation == opRemove && AComponent == Buddy) {
            Buddy = nullptr;
        }
        inherited::Notification(AComponent, Operation);
    }

private:
    std::unique_ptr<TFlFont> FFont = std::make_unique<TFlFont>();
    std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
    // Member initializers run after the TComponent base is built, so this can already serve as the
    // collection's owner.
    std::unique_ptr<TOwnedCollection> FItems = std::make_unique<TOwnedCollection>(this, TFlItem::StaticClass());
};

TARNEX_IMPLEMENT_CLASS(TFlWidget) {
    P.Integer("Width", &TFlWidget::Width).Default(115);
    P.Int64("Big", &TFlWidget::Big).Default(0);
    P.Boolean("Visible", &TFlWidget::Visible).Default(true);
    P.Enum("Color", &TFlWidget::Color).Default(tcRed);
    P.Set("Styles", &TFlWidget::Styles).Default(TFlStyles{tsBold});
    P.Char("Letter", &TFlWidget::Letter).Default('\0');
    P.WChar("Wide", &TFlWidget::Wide).Default(QChar());
    P.Float("Ratio", &TFlWidget::Ratio);
    P.Single("Scale", &TFlWidget::Scale);
    P.Currency("Price", &TFlWidget::Price);
    P.DateTime("When", &TFlWidget::When);
    P.String("Caption", &TFlWidget::Caption);
    P.Variant("Extra", &TFlWidget::Extra);
    P.Object("Font", &TFlWidget::Font);
    P.Strings("Lines", &TFlWidget::Lines);
    P.Collection("Items", &TFlWidget::Items);
    P.Component("Buddy", &TFlWidget::Buddy);
    P.Event("OnChange", &TFlWidget::OnChange);
    // The type name must match the one given to RegisterIntegerConsts, or the converters are not
    // found for this property.
    P.Integer("Shade", &TFlWidget::Shade).Default(0).TypeName("TFlShade");
}

// A root with published methods that streams bind events to.
class TFlForm : public TComponent {
    TARNEX_CLASS(TFlForm, TComponent)
public:
    explicit TFlForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    void Tratar(TObject*) { ++Calls; }
    void Outro(TObject*) {}
    // Takes an int where the other two handlers take a TObject*, so its name resolves to a method
    // that does not fit TNotifyEvent.
    void Contar(int) {}
    TNotifyEvent OnShow;
    QString Title;
    int Calls = 0;
    int LoadedCalls = 0;
    void Loaded() override {
        ++LoadedCalls;
        inherited::Loaded();
    }
};

TARNEX_IMPLEMENT_CLASS(TFlForm) {
    P.String("Title", &TFlForm::Title);
    P.Event("OnShow", &TFlForm::OnShow);
    P.Method("Tratar", &TFlForm::Tratar);
    P.Method("Outro", &TFlForm::Outro);
    P.Method("Contar", &TFlForm::Contar);
}

// Creates a child in its constructor, as forms with designed children do.
class TFlPanel : public TComponent {
    TARNEX_CLASS(TFlPanel, TComponent)
public:
    explicit TFlPanel(TComponent* AOwner = nullptr) : TComponent(AOwner) {
        // The panel owns Header, so nothing here deletes it. The child already exists, with its
        // name, before a stream can be read into the panel.
        auto* Header = new TFlWidget(this);
        Header->SetName(QStringLiteral("Header"));
    }
};

TARNEX_IMPLEMENT_CLASS(TFlPanel) {}

class TFlAbstract : public TComponent {
    TARNEX_CLASS(TFlAbstract, TComponent)
public:
    explicit TFlAbstract(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Being pure, this keeps the class from being instantiated, although its name is registered.
    virtual void Run() = 0;
};

TARNEX_IMPLEMENT_CLASS(TFlAbstract) {}

inline void RegisterFilerTestClasses() {
    rtl::RegisterIntegerConsts(QStringLiteral("TFlShade"), &IdentToFlShade, &FlShadeToIdent);
    // TFlItem is not listed because the collection receives its class directly in the TFlWidget
    // initializer.
    RegisterClasses({TFlWidget::StaticClass(), TFlForm::StaticClass(), TFlPanel::StaticClass(),
                     TFlAbstract::StaticClass(), TFlFont::StaticClass()});
}

// Keep this list in step with the one above. The TFlShade converters stay registered.
inline void UnRegisterFilerTestClasses() {
    UnRegisterClasses({TFlWidget::StaticClass(), TFlForm::StaticClass(), TFlPanel::StaticClass(),
                       TFlAbstract::StaticClass(), TFlFont::StaticClass()});
}

}  // namespace
