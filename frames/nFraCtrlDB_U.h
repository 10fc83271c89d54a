#pragma once
// Data-bound field frames: the control shows and edits a field of a dataset through a data
// source, and writes through its data link (the record form's Post, a scroll).
//
//   auto* Fra = new TnFraCtrlDBEdit(Form);
//   Fra->SetParent(ScrollBox);
//   Fra->SetDataSource(dsClientes);
//   Fra->SetarField(QStringLiteral("NOME"));  // binds, then Configurar
//   Fra->Alinhar(Fra->nLabelMaxWidth());
#include "frames/nFraControle_U.h"

class TnDBEdit;

// A data-aware masked edit; the field's mask and size come through the data link.
class TnFraCtrlDBEdit : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlDBEdit, TnFraControle)
public:
    explicit TnFraCtrlDBEdit(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    // The edit's data field becomes the field's name, then Configurar.
    void SetarField(TField* AField) override;
    // Alignment from the field; case, password character and maximum length from the definition.
    void Configurar() override;
    void Clear() override;
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    // The edit's colour: clWindow enabled, clBtnFace disabled.
    bool SetCorEdicao(bool AHabilitado) override;
    // Into the edit itself, as typed.
    void RestaurarTexto(const QString& ATexto) override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;

    TnDBEdit* nDBEdit = nullptr;

protected:
    // The edit's text, dates completed and numbers unmasked as the unbound edit reads them.
    QString GetFrameText() const override;
    // Puts the dataset into edit, and the field receives Value through its text conversion.
    void SetFrameText(const QString& Value) override;

private:
    // The frame's key handling, then the field's key filter.
    void nDBEditKeyPress(TObject* Sender, QChar& Key);
};
