/*
 * Shows a caption in a QLabel and keeps the control's size fitted to it. The label gets the result
 * of DisplayText, with the accelerator marks already worked out, and not the raw caption in FText.
 * Changes of text, font, border or ShowAccelChar end in AdjustSize, which leaves the size alone
 * while AutoSize is off.
 */
#include "platform/widgets/StaticText.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
Qt::Alignment LabelAlignment(TAlignment Value) {
    switch (Value) {
        case taRightJustify:
            return Qt::AlignRight | Qt::AlignTop;
        case taCenter:
            return Qt::AlignHCenter | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TStaticText) {
    P.Enum("Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment).Default(taLeftJustify);
    P.Boolean("AutoSize", &TStaticText::AutoSize, &TStaticText::SetAutoSize).Default(true);
    P.Enum("BorderStyle", &TStaticText::BorderStyle, &TStaticText::SetBorderStyle).Default(sbsNone);
    P.String("Caption", &TStaticText::Caption, &TStaticText::SetCaption);
    P.Component("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl);
    P.Boolean("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true);
}

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
    FLabel = new QLabel;
    // Otherwise Qt would guess the format and might show a caption containing tags as rich text.
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setAlignment(LabelAlignment(FAlignment));
    SetWidget(FLabel);
    SetBounds(0, 0, 65, 17);
    AdjustSize();
}

TStaticText::~TStaticText() {
    DetachWidget();
}

QString TStaticText::DisplayText() const {
    const QString& S = FText;
    if (!FShowAccelChar) {
        return S;
    }
    QString Result;
    // "Save && &Exit" gives "Save & Exit": the pair adds one "&" and skips its second half, and
    // the single mark before "E" is dropped. A mark at the very end is dropped too.
    for (qsizetype I = 0; I < S.size(); ++I) {
        if (S.at(I) == u'&') {
            if (I + 1 < S.size() && S.at(I + 1) == u'&') {
                Result += u'&';
                ++I;
            }
            continue;
        }
        Result += S.at(I);
    }
    return Result;
}

void TStaticText::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    FLabel->setAlignment(LabelAlignment(Value));
}

void TStaticText::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustSize();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle Value) {
    FBorderStyle = Value;
    switch (Value) {
        case sbsSingle:
            FLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
            break;
        case sbsSunken:
            FLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            break;
        default:
            FLabel->setFrameStyle(QFrame::NoFrame);
            break;
    }
    // The style changes the label's frame width, which is part of the fitted size.
    AdjustSize();
}

void TStaticText::SetShowAccelChar(bool Value) {
    FShowAccelChar = Value;
    FLabel->setText(DisplayText());
    AdjustSize();
}

void TStaticText::SetFocusControl(TWinControl* Value) {
    SetReference(FFocusControl, Value);
}

void TStaticText::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // The control is not owned here, so the pointer must go when that control does.
    if (Operation == opRemove && AComponent == FFocusControl) {
        FFocusControl = nullptr;
    }
}

// The parameter is not used: DisplayText reads FText, which must hold the new caption before this
// runs.
void TStaticText::SetWidgetText(const QString&) {
    FLabel->setText(DisplayText());
    AdjustSize();
}

void TStaticText::FontChanged() {
    inherited::FontChanged();
    AdjustSize();
}

void TStaticText::AdjustSize() {
    if (!FAutoSize) {
        return;
    }
    const QFontMetrics Metrics(Font()->ToQFont());
    // The frame takes its width on both sides: a text of 40 x 15 with a 1-pixel frame needs 42 x
    // 17.
    const int Frame = 2 * FLabel->frameWidth();
    SetBounds(Left(), Top(), Metrics.horizontalAdvance(DisplayText()) + Frame, Metrics.height() + Frame);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool StaticTextClassesRegistered =
    (rtl::RegisterClasses({TStaticText::StaticClass()}), true);
}  // namespace
