#pragma once
// TJvDBImage: a picture bound to a blob field (any format Qt reads), through a field data link;
// it shows the field's picture after every record or field change. Delete clears the field when
// the link can edit it. A picture loaded from a file is held and written to the field when the
// record is saved; ClearPicture empties what is shown, not the field.
#include <QString>
#include <memory>

#include "platform/db/DataSource.h"
#include "platform/widgets/Controls.h"

class QLabel;

class TJvDBImage : public TWinControl {
    TARNEX_CLASS(TJvDBImage, TWinControl)
public:
    explicit TJvDBImage(TComponent* AOwner = nullptr);
    ~TJvDBImage() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
    TField* Field() const { return FDataLink->Field(); }
    // The control's data link (the platform's query for it).
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    // The picture shows something.
    bool HasPicture() const;
    // The bytes of the picture held (the field's, or the file loaded).
    const QByteArray& Picture() const { return FPicture; }
    // Reads the file (EInvalidGraphic "Imagem inválida" when Qt cannot decode it, the file error
    // when it cannot be read), shows it and marks the link modified; the link must be editing.
    void LoadFromFile(const QString& FileName);
    void ClearPicture();

    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void LoadPicture();
    void ShowPicture();
    QLabel* FLabel;
    QByteArray FPicture;
    std::unique_ptr<TFieldDataLink> FDataLink;
};
