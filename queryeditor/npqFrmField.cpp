#include "queryeditor/npqFrmField.h"

#include "queryeditor/npqFormParts.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqField) {}

TfrmnpqField::TfrmnpqField(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqField"));
    SetCaption(QStringLiteral("Editar Campos"));
    SetPosition(poScreenCenter);
    SetClientWidth(600);
    SetClientHeight(300);
    npqFormParts::NewButton(this, "cmdOk", QStringLiteral("&OK"), 436, 268)->SetModalResult(mrOk);
    TButton* Cancel = npqFormParts::NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 518, 268);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetCancel(true);
}

void TfrmnpqField::LoadFields() {
    IsChanged = false;
}
