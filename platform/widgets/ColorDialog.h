#pragma once
// The colour dialog: a modal window of ours (so it goes through the user-interaction service and
// tests can pick the colour) holding Qt's colour picker, with OK and Cancel.
//
//   auto* Cor = new TColorDialog(this);
//   Cor->SetColor(clBlack);
//   if (Cor->Execute()) Usar(Cor->Color());
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"

class QColorDialog;
class TButton;

// The window Execute shows: name "ColorDialog", caption "Cor".
class TColorDialogForm : public TForm {
    TARNEX_CLASS(TColorDialogForm, TForm)
public:
    explicit TColorDialogForm(TComponent* AOwner = nullptr);
    TColor Cor() const;
    void SetCor(TColor Value);
    QColorDialog* Seletor() const { return FSeletor; }
    TButton* ButtonOK() const { return FOK; }
    TButton* ButtonCancelar() const { return FCancelar; }

private:
    QColorDialog* FSeletor;
    TButton* FOK;
    TButton* FCancelar;
};

class TColorDialog : public TComponent {
    TARNEX_CLASS(TColorDialog, TComponent)
public:
    explicit TColorDialog(TComponent* AOwner = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Shows the window starting at Color; true, with Color the colour picked, when confirmed.
    bool Execute();

private:
    TColor FColor = clBlack;
};
