#include "platform/widgets/JvDBImage.h"

#include <QLabel>
#include <QPixmap>

#include "platform/db/Fields.h"
#include "platform/os/Keys.h"

TARNEX_IMPLEMENT_CLASS(TJvDBImage) {
    P.Component("DataSource", &TJvDBImage::DataSource, &TJvDBImage::SetDataSource);
    P.String("DataField", &TJvDBImage::DataField, &TJvDBImage::SetDataField);
    P.Boolean("ReadOnly", &TJvDBImage::ReadOnly, &TJvDBImage::SetReadOnly).Default(false);
}

TJvDBImage::TJvDBImage(TComponent* AOwner)
    : TWinControl(AOwner), FLabel(new QLabel), FDataLink(std::make_unique<TFieldDataLink>()) {
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setFocusPolicy(Qt::StrongFocus);
    FDataLink->OnDataChange = [this](TObject*) { LoadPicture(); };
    FDataLink->OnActiveChange = [this](TObject*) { LoadPicture(); };
    SetWidget(FLabel);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 105, 105);
}

TJvDBImage::~TJvDBImage() {
    DetachWidget();
    FDataLink->SetDataSource(nullptr);
}

void TJvDBImage::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSourceOf(this, Value);
    LoadPicture();
}

void TJvDBImage::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) {
        FDataLink->SetDataSource(nullptr);
    }
}

bool TJvDBImage::HasPicture() const {
    return !FLabel->pixmap().isNull();
}

void TJvDBImage::LoadPicture() {
    QPixmap Imagem;
    if (TField* F = Field(); F != nullptr && F->IsBlob() && !F->IsNull()) {
        Imagem.loadFromData(F->AsBytes());
    }
    FLabel->setPixmap(Imagem);
}

void TJvDBImage::KeyDown(Word& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_DELETE && Shift.Empty()) {
        if (FDataLink->Edit()) {
            Field()->Clear();
        }
        Key = 0;
    }
}
