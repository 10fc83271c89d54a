/*
 * Lets the user pick a colour in a modal form built around Qt's colour picker. Execute loads
 * FColor into the picker, shows the form and copies the colour back when the result is mrOk;
 * otherwise FColor stays as it was.
 */
#include "platform/widgets/ColorDialog.h"

#include <QColorDialog>
#include <QVBoxLayout>
#include <memory>

#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TColorDialogForm) {}

TColorDialogForm::TColorDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("ColorDialog"));
    SetCaption(QStringLiteral("Cor"));
    SetBounds(0, 0, 540, 420);
    FSeletor = new QColorDialog(ClientWidget());
    // A QDialog is a window of its own even with a parent; this flag embeds it in the form. It
    // must come before show().
    FSeletor->setWindowFlags(Qt::Widget);
    // The form has its own buttons, and a native dialog could not be embedded.
    FSeletor->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    FSeletor->setGeometry(0, 0, 540, 370);
    FSeletor->setObjectName(QStringLiteral("Seletor"));
    FSeletor->show();
    FOK = new TButton(this);
    FOK->SetName(QStringLiteral("ButtonOK"));
    FOK->SetParent(this);
    FOK->SetCaption(QStringLiteral("&OK"));
    FOK->SetModalResult(mrOk);
    FOK->SetDefault(true);
    FOK->SetBounds(370, 380, 75, 25);
    FCancelar = new TButton(this);
    FCancelar->SetName(QStringLiteral("ButtonCancelar"));
    FCancelar->SetParent(this);
    FCancelar->SetCaption(QStringLiteral("&Cancelar"));
    FCancelar->SetModalResult(mrCancel);
    FCancelar->SetCancel(true);
    FCancelar->SetBounds(455, 380, 75, 25);
}

TColor TColorDialogForm::Cor() const {
    return rtl::QColorToColor(FSeletor->currentColor());
}

void TColorDialogForm::SetCor(TColor Value) {
    FSeletor->setCurrentColor(rtl::ColorToQColor(rtl::ColorToRGB(Value)));
}

TARNEX_IMPLEMENT_CLASS(TColorDialog) {}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
    // The form is freed on both return paths, so the colour is read before leaving.
    auto Form = std::make_unique<TColorDialogForm>(nullptr);
    Form->SetCor(FColor);
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    FColor = Form->Cor();
    return true;
}
