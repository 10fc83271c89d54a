/*
 * Shows a yes/no field as a data-bound check box that stores "1" when checked and "0" when not.
 * The box itself holds the binding: Field and DataSource read it from there, and the setters pass
 * changes on to it. Configurar moves the label's caption onto the box and Alinhar measures it
 * there, so layout has to follow configuration.
 */
#include "frames/nFraCtrlDBCheck_U.h"

#include <QFontMetrics>
#include <algorithm>

#include "platform/db/Fields.h"
#include "platform/widgets/DBCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBCheckBox) {}

TnFraCtrlDBCheckBox::TnFraCtrlDBCheckBox(TComponent* AOwner) : TnFraControle(AOwner) {
    SetBounds(Left(), Top(), 359, 25);
    DBCheckBox = new TDBCheckBox(this);
    DBCheckBox->SetName(QStringLiteral("DBCheckBox"));
    DBCheckBox->SetParent(this);
    DBCheckBox->SetBounds(64, 1, 97, 17);
    DBCheckBox->SetTabOrder(1);
    // These two values must stay the same as the texts used by GetFrameText and SetFrameText.
    DBCheckBox->SetValueChecked(QStringLiteral("1"));
    DBCheckBox->SetValueUnchecked(QStringLiteral("0"));
    DBCheckBox->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBCheckBox::ControlKeyPress);
    // In other frames clicks are not reported until Configurar attaches the handler.
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        DBCheckBox->OnClick = MakeEvent(this, &TnFraCtrlDBCheckBox::DBCheckBoxClick);
    }
    SetInicialWidth(DBCheckBox->Width());
}

TWinControl* TnFraCtrlDBCheckBox::GetControl() const {
    return DBCheckBox;
}

TField* TnFraCtrlDBCheckBox::Field() const {
    return DBCheckBox->Field();
}

TDataSource* TnFraCtrlDBCheckBox::DataSource() const {
    return DBCheckBox->DataSource();
}

void TnFraCtrlDBCheckBox::SetDataSource(TDataSource* Value) {
    TnFraControle::SetDataSource(Value);
    DBCheckBox->SetDataSource(Value);
}

void TnFraCtrlDBCheckBox::SetarField(TField* AField) {
    // A null field gives an empty name, which unbinds the box. The box is set first because
    // Field() reads from it.
    DBCheckBox->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraControle::SetarField(AField);
}

void TnFraCtrlDBCheckBox::Configurar() {
    TnFraControle::Configurar();
    // The caption must be copied before the label is emptied, or the box would be left without
    // text.
    DBCheckBox->SetCaption(nLabel->Caption());
    nLabel->SetCaption(QString());
    DBCheckBox->OnClick = MakeEvent(this, &TnFraCtrlDBCheckBox::DBCheckBoxClick);
}

void TnFraCtrlDBCheckBox::Alinhar(Integer ALabelWidth) {
    TnFraControle::Alinhar(ALabelWidth);
    // A caption 60 pixels wide gives a box of 85; an empty one counts as 20 and gives 45.
    const Integer Largura =
        std::max<Integer>(QFontMetrics(nLabel->Font()->ToQFont()).horizontalAdvance(DBCheckBox->Caption()), 20);
    SetClientHeight(DBCheckBox->Height() + 3);
    SetInicialWidth(Largura + 25);
    DBCheckBox->SetWidth(InicialWidth());
    SetHeight(24);
}

void TnFraCtrlDBCheckBox::FrameResize() {
    // The constructor sets the frame's bounds before the box exists.
    if (DBCheckBox == nullptr) {
        return;
    }
    const Integer R = nBtnClique->Visible() ? nBtnClique->Width() : 0;
    // At an initial width of 97 and Left 64, a client width of 120 cuts the box to 56.
    DBCheckBox->SetWidth(std::min<Integer>(InicialWidth(), ClientWidth() - DBCheckBox->Left() - R));
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(DBCheckBox->Left() + DBCheckBox->Width());
    }
}

void TnFraCtrlDBCheckBox::Clear() {
    TnFraControle::Clear();
    DBCheckBox->SetChecked(false);
}

void TnFraCtrlDBCheckBox::SelectAll() {
    DBCheckBox->SetChecked(true);
}

QString TnFraCtrlDBCheckBox::GetFrameText() const {
    return DBCheckBox->Checked() ? QStringLiteral("1") : QStringLiteral("0");
}

void TnFraCtrlDBCheckBox::SetFrameText(const QString& Value) {
    // Only the exact text "1" checks the box; an empty text or anything else unchecks it.
    DBCheckBox->SetChecked(Value == QLatin1String("1"));
}

void TnFraCtrlDBCheckBox::DBCheckBoxClick(TObject* Sender) {
    AvisarClique(FOnChange, Sender);
}
