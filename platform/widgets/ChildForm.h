#pragma once
// TChildForm: a form that lives inside a control (the platform's form with the child style): a
// caption bar, a sizeable border and no border icons. Its client area is what the bar and the
// border leave, so Height - ClientHeight is the title height. Dragging the caption bar moves it,
// dragging its border resizes it; either way, and by code, Moved and Resize follow.
//
//   auto* Win = new TChildForm(Canvas);
//   Win->SetParent(Canvas);
//   Win->SetCaption("CLIENTE");
//   Win->OnMove = ...;                   // after the position changed
//   Win->Close();                        // OnCloseQuery, then OnClose (caFree frees it)
#include <QString>

#include "platform/widgets/Forms.h"

class QWidget;

class TChildForm : public TWinControl {
    TARNEX_CLASS(TChildForm, TWinControl)
public:
    explicit TChildForm(TComponent* AOwner = nullptr);
    ~TChildForm() override;

    // Caption bar and border in pixels.
    static constexpr Integer BorderWidth = 3;
    static constexpr Integer CaptionHeight = 18;

    QWidget* ClientWidget() const override;
    TRect ClientRect() const override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    Integer PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value > 0 ? Value : 96; }

    // Above its siblings.
    void BringToFront();
    // OnCloseQuery (CanClose starts true); when allowed, OnClose (caHide by default): caHide
    // hides, caFree frees the window once the event being handled is over.
    void Close();
    virtual bool CloseQuery();
    // Frees the window once the event being handled is over.
    void Release();

    TNotifyEvent OnMove;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    // After the position changed: OnMove.
    virtual void Moved();
    void SetWidgetText(const QString& Value) override;

private:
    friend class TChildFormWidget;
    QWidget* FClient = nullptr;
    TPosition FPosition = poDesigned;
    TFormBorderStyle FBorderStyle = bsSizeable;
    Integer FPixelsPerInch = 96;
};
