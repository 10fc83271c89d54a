/*
 * Keeps the state of two glyph buttons in the controls and pushes it to the Qt widgets that show
 * them. A bitmap change or a new glyph count leads to GlyphChanged, which rebuilds the icon
 * through GlyphIcon. For the speed button FDown is what counts: Qt toggles its own checked flag on
 * a click, and SyncWidget then sets that flag back to FDown. Buttons sharing a nonzero group index
 * find each other through their parent's control list, so there is no separate group object to
 * maintain.
 */
#include "platform/widgets/Buttons.h"

#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"

namespace {
// The first of NumGlyphs images, with the bottom-left pixel's colour transparent as the
// platform draws glyphs.
QIcon GlyphIcon(const TBitmap& Glyph, Integer NumGlyphs) {
    // The null icon returned here also removes an icon shown earlier, since GlyphChanged passes it
    // on to the widget.
    if (Glyph.Empty()) {
        return {};
    }
    const QImage Source = Glyph.ToImage();
    // A strip 32 pixels wide with NumGlyphs 2 gives W = 16. The inner max keeps the divisor above
    // 0; the outer one keeps one column when the strip is narrower than the count.
    const int W = std::max(1, Source.width() / std::max(1, NumGlyphs));
    // This format stores a pixel as one QRgb, which the cast of the scan lines below depends on,
    // and has an alpha channel to clear.
    QImage Image = Source.copy(0, 0, W, Source.height()).convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, because the loop clears this pixel too.
    const QRgb Transparent = Image.pixel(0, Image.height() - 1);
    for (int Y = 0; Y < Image.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Image.width(); ++X) {
            if (Line[X] == Transparent) {
                Line[X] = 0;
            }
        }
    }
    return QIcon(QPixmap::fromImage(Image));
}

Integer CheckNumGlyphs(Integer Value) {
    return Value >= 1 && Value <= 4 ? Value : 1;
}
}  // namespace

namespace rtl {
QString BitBtnCaption(TBitBtnKind Kind) {
    switch (Kind) {
        case bkOK:
            return QStringLiteral("OK");
        case bkCancel:
            return QStringLiteral("Cancelar");
        case bkHelp:
            return QStringLiteral("&Ajuda");
        case bkYes:
            return QStringLiteral("&Sim");
        case bkNo:
            return QStringLiteral("&Não");
        case bkClose:
            return QStringLiteral("&Fechar");
        case bkAbort:
            return QStringLiteral("Abortar");
        case bkRetry:
            return QStringLiteral("&Repetir");
        case bkIgnore:
            return QStringLiteral("&Ignorar");
        case bkAll:
            return QStringLiteral("&Todos");
        case bkCustom:
            break;
    }
    return {};
}

// bkHelp and bkClose share mrNone with bkCustom, so switching to them through SetKind clears a
// modal result left by an earlier kind.
TModalResult BitBtnModalResult(TBitBtnKind Kind) {
    switch (Kind) {
        case bkOK:
            return mrOk;
        case bkCancel:
            return mrCancel;
        case bkYes:
            return mrYes;
        case bkNo:
            return mrNo;
        case bkAbort:
            return mrAbort;
        case bkRetry:
            return mrRetry;
        case bkIgnore:
            return mrIgnore;
        case bkAll:
            return mrAll;
        case bkCustom:
        case bkHelp:
        case bkClose:
            break;
    }
    return mrNone;
}
}  // namespace rtl

// --- TBitBtn ------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBitBtn) {
    P.Object("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    P.Enum("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
    P.Enum("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    P.Integer("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
    P.Integer("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
    P.Integer("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    // A change the bitmap reports reaches the icon through this handler, so SetGlyph does not
    // refresh the icon itself.
    FGlyph->OnChange = MakeEvent(this, &TBitBtn::GlyphChanged);
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetKind(TBitBtnKind Value) {
    FKind = Value;
    // Going to bkCustom keeps the caption, modal result and Default and Cancel flags as they are.
    if (Value == bkCustom) {
        return;
    }
    // Both flags are written for every other kind: going from bkOK to bkCancel turns Default off
    // as well as Cancel on.
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
    SetCaption(rtl::BitBtnCaption(Value));
    SetModalResult(rtl::BitBtnModalResult(Value));
}

void TBitBtn::SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value);
}

void TBitBtn::SetNumGlyphs(Integer Value) {
    FNumGlyphs = CheckNumGlyphs(Value);
    // The bitmap has not changed and so reports nothing; the icon must be rebuilt by hand.
    GlyphChanged(nullptr);
}

void TBitBtn::Click() {
    // As on the platform a Close button on a form closes it without firing OnClick.
    if (FKind == bkClose) {
        // Without a parent form the click goes on to the inherited handling below.
        if (TCustomForm* Form = rtl::GetParentForm(this)) {
            Form->Close();
            return;
        }
    }
    inherited::Click();
}

void TBitBtn::GlyphChanged(TObject*) {
    if (auto* Button = qobject_cast<QPushButton*>(Widget())) {
        Button->setIcon(GlyphIcon(*FGlyph, FNumGlyphs));
    }
}

// --- TSpeedButton -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSpeedButton) {
    P.Boolean("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    P.Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    P.Boolean("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    P.String("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
    P.Boolean("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    P.Object("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    P.Enum("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    P.Integer("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    P.Integer("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    P.Integer("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
    P.Event("OnClick", &TSpeedButton::OnClick);
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FButton = new QToolButton;
    FButton->setFocusPolicy(Qt::NoFocus);
    // Checkable lets the widget show Down, but Qt then toggles it on a click even with group index
    // 0; Click undoes that.
    FButton->setCheckable(true);
    FButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(FButton, &QToolButton::clicked, FButton, rtl::EventSlot(this, [this] { Click(); }));
    FGlyph->OnChange = MakeEvent(this, &TSpeedButton::GlyphChanged);
    SetWidget(FButton);
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() {
    DetachWidget();
}

// Calls Proc for the other buttons of the group, not for this one. Proc must not add or remove
// controls of the parent, since the loop walks them by index.
template <class F>
void TSpeedButton::ForGroup(F Proc) {
    if (FGroupIndex == 0 || Parent() == nullptr) {
        return;
    }
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        auto* Other = dynamic_cast<TSpeedButton*>(Parent()->Controls(I));
        if (Other != nullptr && Other != this && Other->FGroupIndex == FGroupIndex) {
            Proc(Other);
        }
    }
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    FAllowAllUp = Value;
    ForGroup([Value](TSpeedButton* Other) { Other->FAllowAllUp = Value; });
}

void TSpeedButton::SetGroupIndex(Integer Value) {
    FGroupIndex = Value;
    if (Value == 0) {
        // Written directly, because SetDown(false) refuses to raise a down button without
        // AllowAllUp.
        FDown = false;
        SyncWidget();
    }
    // A button that is already down when it joins a group puts the others up.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
    if (FGroupIndex == 0) {
        Value = false;
    }
    if (Value != FDown) {
        // The refusal still syncs the widget, which may already have toggled itself.
        if (FDown && !FAllowAllUp) {
            SyncWidget();
            return;
        }
        FDown = Value;
        UpdateExclusive();
    }
    SyncWidget();
}

void TSpeedButton::UpdateExclusive() {
    if (!FDown) {
        return;
    }
    // Sets the fields of the others directly: SetDown would refuse to raise the down button when
    // AllowAllUp is off.
    ForGroup([this](TSpeedButton* Other) {
        Other->FDown = false;
        Other->FAllowAllUp = FAllowAllUp;
        Other->SyncWidget();
    });
}

void TSpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    FButton->setAutoRaise(Value);
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value);
}

void TSpeedButton::SetNumGlyphs(Integer Value) {
    FNumGlyphs = CheckNumGlyphs(Value);
    GlyphChanged(nullptr);
}

void TSpeedButton::Click() {
    if (FGroupIndex != 0) {
        // Up gives true. Down with AllowAllUp gives false. Down without it gives true, which
        // changes nothing.
        SetDown(!(FDown && FAllowAllUp));
    }
    // Needed for group index 0, where SetDown is not called and the widget has toggled itself.
    SyncWidget();
    inherited::Click();
}

bool TSpeedButton::DialogChar(QChar Char) {
    if (rtl::IsAccel(Char, Caption()) && Enabled() && Showing()) {
        Click();
        return true;
    }
    return false;
}

void TSpeedButton::SetWidgetText(const QString& Value) {
    // setText makes Qt derive a shortcut from an ampersand in the text, so the shortcut has to be
    // cleared after it, on each change.
    FButton->setText(Value);
    FButton->setShortcut(QKeySequence());  // the accelerator goes through DialogChar, not Qt
}

void TSpeedButton::SyncWidget() {
    if (Widget() != nullptr) {
        FButton->setChecked(FDown);
    }
}

void TSpeedButton::GlyphChanged(TObject*) {
    if (Widget() != nullptr) {
        FButton->setIcon(GlyphIcon(*FGlyph, FNumGlyphs));
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ButtonsClassesRegistered =
    (rtl::RegisterClasses({TBitBtn::StaticClass(), TSpeedButton::StaticClass()}), true);
}  // namespace
