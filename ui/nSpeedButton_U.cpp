/*
 * Shows one picture while the mouse is over a button and another otherwise, both taken from an
 * image list by index. BuildGlyph joins the images into a strip once and keeps it, and ShowGlyph
 * hands the strip to the button. An index setter therefore drops the strips it affects before
 * building again. Click blocks repeated clicks while the handler runs.
 */
#include "ui/nSpeedButton_U.h"

#include <QImage>
#include <QPainter>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ImgList.h"

TARNEX_IMPLEMENT_CLASS(TnSpeedButton) {
    P.Component("Images", &TnSpeedButton::Images, &TnSpeedButton::SetImages);
    P.Integer("ImageIndexDefault", &TnSpeedButton::ImageIndexDefault, &TnSpeedButton::SetImageIndexDefault)
        .Default(-1);
    P.Integer("ImageIndexHover", &TnSpeedButton::ImageIndexHover, &TnSpeedButton::SetImageIndexHover)
        .Default(-1);
    P.Integer("ImageIndexDisabled", &TnSpeedButton::ImageIndexDisabled, &TnSpeedButton::SetImageIndexDisabled)
        .Default(-1);
}

TnSpeedButton::TnSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {
    SetFlat(true);
}

TnSpeedButton::~TnSpeedButton() {
    SetImages(nullptr);
}

void TnSpeedButton::SetImages(TImageList* Value) {
    SetReference(FImages, Value);
}

void TnSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
    }
}

void TnSpeedButton::SetImageIndexDefault(Integer Value) {
    if (Value == FImageIndexDefault) {
        return;
    }
    FImageIndexDefault = Value;
    FImageDefault.reset();
    ShowDefault();
}

void TnSpeedButton::SetImageIndexHover(Integer Value) {
    FImageIndexHover = Value;
    FImageHover.reset();
    BuildGlyph(FImageHover, FImageIndexHover);
    ShowDefault();
}

// Both strips contain the disabled image, so both are dropped. This also builds the strips that
// could not be made while this index was still -1, whatever order the properties are set in.
void TnSpeedButton::SetImageIndexDisabled(Integer Value) {
    FImageIndexDisabled = Value;
    FImageDefault.reset();
    FImageHover.reset();
    BuildGlyph(FImageHover, FImageIndexHover);
    ShowDefault();
}

void TnSpeedButton::BuildGlyph(std::unique_ptr<TBitmap>& Glyph, Integer StateIndex) {
    // An existing strip is kept as it is; a new one needs the list and both indexes.
    if (Glyph != nullptr || FImages == nullptr || StateIndex == -1 || FImageIndexDisabled == -1) {
        return;
    }
    TBitmap State;
    TBitmap Disabled;
    FImages->GetBitmap(StateIndex, &State);
    FImages->GetBitmap(FImageIndexDisabled, &Disabled);
    const QImage Up = State.ToImage();
    const QImage Gray = Disabled.ToImage();
    // Three cells side by side: normal, disabled, normal again. Images 16 wide give a strip of 48
    // with cells at 0, 16 and 32.
    QImage Strip(Up.width() * 2 + Gray.width(), Up.height(), QImage::Format_RGB32);
    Strip.fill(Qt::black);
    {
        QPainter Painter(&Strip);
        Painter.drawImage(0, 0, Up);
        Painter.drawImage(Up.width(), 0, Gray);
        Painter.drawImage(Up.width() + Gray.width(), 0, Up);
    }
    Glyph = std::make_unique<TBitmap>();
    Glyph->AssignImage(Strip);
}

// Without a strip the button keeps the picture it has.
void TnSpeedButton::ShowGlyph(const std::unique_ptr<TBitmap>& Glyph) {
    if (Glyph == nullptr) {
        return;
    }
    // The count changes while the button holds an empty picture, so neither the old picture nor
    // the new strip is split by a wrong count.
    TBitmap Empty;
    SetGlyph(&Empty);
    if (NumGlyphs() != 3) {
        SetNumGlyphs(3);
    }
    SetGlyph(Glyph.get());
}

void TnSpeedButton::ShowDefault() {
    BuildGlyph(FImageDefault, FImageIndexDefault);
    ShowGlyph(FImageDefault);
}

void TnSpeedButton::ShowHover() {
    BuildGlyph(FImageHover, FImageIndexHover);
    ShowGlyph(FImageHover);
}

void TnSpeedButton::Click() {
    if (FClicking) {
        return;
    }
    // Must come before the button is disabled: MouseLeave does nothing on a disabled button, so
    // the hover picture would stay if the mouse left during the handler.
    ShowDefault();
    // Stops a second click that arrives while the handler runs, for example when it processes
    // events. The handler must not free the button, because its members are written afterwards.
    FClicking = true;
    SetEnabled(false);
    try {
        inherited::Click();
    } catch (...) {
        // The button is made usable again before the handler's exception goes on to the caller.
        FClicking = false;
        SetEnabled(true);
        throw;
    }
    FClicking = false;
    SetEnabled(true);
}

void TnSpeedButton::MouseEnter() {
    inherited::MouseEnter();
    if (Enabled()) {
        ShowHover();
    }
}

void TnSpeedButton::MouseLeave() {
    inherited::MouseLeave();
    if (Enabled()) {
        ShowDefault();
    }
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnSpeedButton::StaticClass()), true);
}  // namespace
