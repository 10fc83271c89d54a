#include "platform/widgets/JvDBImage.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Graphics.h"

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
    FDataLink->OnUpdateData = [this](TObject*) {
        if (TField* F = Field()) {
            F->SetAsBytes(FPicture);
        }
    };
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
    FPicture.clear();
    if (TField* F = Field(); F != nullptr && F->IsBlob() && !F->IsNull()) {
        FPicture = F->AsBytes();
    }
    ShowPicture();
}

void TJvDBImage::ShowPicture() {
    QPixmap Imagem;
    if (!FPicture.isEmpty()) {
        Imagem.loadFromData(FPicture);
    }
    FLabel->setPixmap(Imagem);
}

void TJvDBImage::LoadFromFile(const QString& FileName) {
    QFile Arquivo(FileName);
    if (!Arquivo.open(QIODevice::ReadOnly)) {
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(FileName, Arquivo.errorString()));
    }
    const QByteArray Bytes = Arquivo.readAll();
    if (QImage::fromData(Bytes).isNull()) {
        throw EInvalidGraphic(QStringLiteral("Imagem inválida"));
    }
    FPicture = Bytes;
    ShowPicture();
    FDataLink->Modified();
}

void TJvDBImage::ClearPicture() {
    FPicture.clear();
    FLabel->setPixmap(QPixmap());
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
