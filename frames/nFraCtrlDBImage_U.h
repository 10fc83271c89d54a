#pragma once
// TnFraCtrlDBImage: a picture in a blob field, scaled into a square; "..." (Alt+Down) loads a file.
// With the definition's "largura=N" a JPEG is first reduced to N on its longer side, on a private
// temporary copy. Modules 50 and 52 take ".jpg" files only. Saving the record stores the picture.
#include "frames/nFraControle_U.h"

class TnDBImage;
class TnSpeedButton;

class TnFraCtrlDBImage : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlDBImage, TnFraControle)
public:
    explicit TnFraCtrlDBImage(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    // The picture shown goes; the field stays.
    void Clear() override;
    void Alinhar(Integer ALabelWidth) override;
    // Chooses a file and loads it (see the header).
    void nSpeedButtonClick(TObject* Sender);
    const QString& NomeArquivo() const { return FNomeArquivo; }

    TnSpeedButton* nSpeedButton = nullptr;
    TnDBImage* nDBImage = nullptr;

protected:
    // "(" + the field's display label + ")".
    QString GetFrameText() const override;

private:
    void nDBImageKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void CarregarArquivo(const QString& AArquivo, bool ASomenteJpg);
    QString FNomeArquivo;
};
