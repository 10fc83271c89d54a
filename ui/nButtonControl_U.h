#pragma once
// The framework's flat push button: a rounded rectangle painted in the colours of its style
// (nType), which change when it is highlighted (mouse over it, or Active) or disabled, with a
// soft shadow (TnShadowBox, borders 5, weight 180) under it while it is enabled and Active.
//
// Active: the button acts on Enter. It is the focused TnButtonControl of its form, or, while no
// TnButtonControl has the focus, any button with Default set. Keys (through the form's dialog
// keys): Enter clicks the Active button, Escape the Cancel button, neither with Shift, Ctrl or
// Alt held; Alt plus the caption's accelerator clicks the button (rtl::IsAccel, once the shortcuts
// of the form it was typed in had the key). Click sets the parent form's ModalResult to the
// button's, then runs OnClick (or the Action).
//
// The caption is upper-cased with the locale's rules ("&Não" shows and reads back "&NÃO").
//
//   auto* Ok = new TnButtonControl(Form);
//   Ok->SetParent(Form);
//   Ok->SetCaption("&Ok");
//   Ok->SetDefault(true);
//   Ok->SetModalResult(mrOk);
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Controls.h"
#include "ui/nButtonControlConfigManager_U.h"
#include "ui/nButtonControlConfigTypes_U.h"

class TCanvas;
class TnShadowBox;

class TnButtonControl : public TWinControl {
    TARNEX_CLASS(TnButtonControl, TWinControl)
public:
    // tbcPrimary, not Default, a tab stop, 75 x 25, Font a copy of the style's DefaultFont.
    explicit TnButtonControl(TComponent* AOwner = nullptr);
    // Frees its shadow too.
    ~TnButtonControl() override;

    bool Default() const { return FDefault; }
    // Every TnButtonControl of the form takes its Active state again.
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TnTypeBtnConfig nType() const { return FnType; }
    // A new style loads its configuration, renews the shadow and repaints (Font stays); the
    // current style does nothing.
    void SetnType(TnTypeBtnConfig Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The mouse is over the button.
    bool ShowHoverColor() const { return FShowHoverColor; }
    void SetShowHoverColor(bool Value);
    bool Active() const;
    TCustomAction* Action() const { return FActionLink.Action(); }
    void SetAction(TCustomAction* Value) { FActionLink.SetAction(Value); }

    // The configuration of the current style.
    const TnButtonControlConfig& BtnConfig() const { return FBtnConfig; }
    // The shadow while there is one, else nullptr.
    TnShadowBox* ShadowBox() const { return FShadowBox; }

    virtual bool IsDisabled() const;
    // ShowHoverColor or Active.
    virtual bool IsHighlighted() const;

    void Click() override;
    bool DialogKey(Word Key, TShiftState Shift) override;
    // The caption's accelerator (the character after a single "&"), upper case; null when none.
    QChar Accelerator() const;
    bool DialogChar(QChar Char) override;
    // A character typed on the focused button is the form's accelerator.
    bool WantsChars() const override { return false; }
    void SetEnabled(bool Value) override;
    void SetParent(TWinControl* AParent) override;
    void DoEnter() override;
    void DoExit() override;

    // Paints the button on Canvas over its client rectangle.
    void Paint(TCanvas& Canvas);

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    class TButtonWidget;
    friend class TButtonWidget;

    // Creates or removes the shadow as the state asks.
    void SyncShadow();
    void RemoveShadow();
    // The focus moved within the form, or Default changed: every button takes its state again.
    void FocusChanged();
    static void NotifyFocusChanged(TWinControl* Root);
    // A press that would focus the button: false when the focus did not move here.
    bool TakeFocusForPress();
    void Repaint();

    TButtonWidget* FButton;
    TControlActionLink FActionLink;
    TnButtonControlConfigManager FButtonControlConfigManager;
    TnButtonControlConfig FBtnConfig;
    TnShadowBox* FShadowBox = nullptr;
    QString FCaption;
    TModalResult FModalResult = mrNone;
    TnTypeBtnConfig FnType = tbcPrimary;
    bool FShowHoverColor = false;
    bool FDefault = false;
    bool FCancel = false;
    bool FWordWrap = false;
    bool FSyncQueued = false;
};
