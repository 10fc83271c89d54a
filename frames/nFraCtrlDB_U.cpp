#include "frames/nFraCtrlDB_U.h"

#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "ui/nButton_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nLabel_U.h"

namespace {
// The field's dataset in edit (or insert); nothing without one.
void EditarDataSet(TField* F) {
    TDataSet* Dados = F != nullptr ? F->DataSet() : nullptr;
    if (Dados != nullptr && Dados->State() != dsEdit && Dados->State() != dsInsert) {
        Dados->Edit();
    }
}
}  // namespace

// ---- TnFraCtrlDBEdit ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEdit) {}

TnFraCtrlDBEdit::TnFraCtrlDBEdit(TComponent* AOwner) : TnFraControle(AOwner) {
    nDBEdit = new TnDBEdit(this);
    nDBEdit->SetName(QStringLiteral("nDBEdit"));
    nDBEdit->SetParent(this);
    nDBEdit->SetBounds(72, 2, 65, 21);
    nDBEdit->SetTabStop(true);
    nDBEdit->SetTabOrder(0);
    nDBEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBEdit::ControlKeyDown);
    nDBEdit->OnKeyPress = MakeEvent(this, &TnFraCtrlDBEdit::nDBEditKeyPress);
    nBtnClique->SetTabOrder(1);
    nLabel->SetFocusControl(nDBEdit);
    SetInicialWidth(nDBEdit->Width());
}

TWinControl* TnFraCtrlDBEdit::GetControl() const {
    return nDBEdit;
}

TField* TnFraCtrlDBEdit::Field() const {
    return nDBEdit->Field();
}

TDataSource* TnFraCtrlDBEdit::DataSource() const {
    return nDBEdit->DataSource();
}

void TnFraCtrlDBEdit::SetDataSource(TDataSource* Value) {
    nDBEdit->SetDataSource(Value);
}

void TnFraCtrlDBEdit::SetarField(TField* AField) {
    nDBEdit->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraControle::SetarField(AField);
}

void TnFraCtrlDBEdit::Configurar() {
    TnFraControle::Configurar();
    TField* F = FieldValido();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nDBEdit->SetAlignment(F->Alignment());
    nDBEdit->SetCharCase(Def->CharCase());
    nDBEdit->SetPasswordChar(Def->PasswordChar());
    nDBEdit->SetMaxLength(nFraEdit::TamanhoMaximo(F, Def));
}

void TnFraCtrlDBEdit::Clear() {
    nDBEdit->SetText(QString());
}

void TnFraCtrlDBEdit::SelectAll() {
    nDBEdit->SelectAll();
}

bool TnFraCtrlDBEdit::SetCorEdicao(bool AHabilitado) {
    nDBEdit->SetColor(AHabilitado ? clWindow : clBtnFace);
    return true;
}

void TnFraCtrlDBEdit::RestaurarTexto(const QString& ATexto) {
    if (nDBEdit->Text() != ATexto) {
        nDBEdit->SetText(ATexto);
    }
}

void TnFraCtrlDBEdit::SetControlOnChange(const TNotifyEvent& Value) {
    nDBEdit->OnChange = Value;
}

TNotifyEvent TnFraCtrlDBEdit::ControlOnChange() const {
    return nDBEdit->OnChange;
}

QString TnFraCtrlDBEdit::GetFrameText() const {
    const QString S = nDBEdit->Text();
    TnFieldDefinicao* Def = FieldDefinicao();
    if (Field() == nullptr || Def == nullptr || Def->LinkLookupMultiSelecao()) {
        return S;
    }
    return nFraEdit::LerTexto(Def, S, nDBEdit->EditMask());
}

void TnFraCtrlDBEdit::SetFrameText(const QString& Value) {
    TField* F = Field();
    EditarDataSet(F);
    nDBEdit->SetText(Value);
    if (F != nullptr) {
        nDBEdit->DataLink()->Modified();
        nDBEdit->DataLink()->UpdateRecord();
    }
}

void TnFraCtrlDBEdit::nDBEditKeyPress(TObject* Sender, QChar& Key) {
    ControlKeyPress(Sender, Key);
    if (Key.unicode() >= 32 && Field() != nullptr) {
        nUtilFrame::FiltrarTeclasHoras(nDBEdit, Field(), Key);
    }
}
