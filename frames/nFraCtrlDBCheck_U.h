#pragma once
// TnFraCtrlDBCheckBox: a data-aware check box holding the field's caption; it stores "1" / "0"
// in the field (a user's click puts the record in edit and writes at once). Text is "1" or "0";
// writing "1" checks, anything else unchecks. SelectAll checks, and so edits the record.
#include "frames/nFraControle_U.h"

class TDBCheckBox;

class TnFraCtrlDBCheckBox : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlDBCheckBox, TnFraControle)
public:
    explicit TnFraCtrlDBCheckBox(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    // The box's data field becomes the field's name, then Configurar.
    void SetarField(TField* AField) override;
    // The caption moves from the label into the box.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    void SetControlOnChange(const TNotifyEvent& Value) override { FOnChange = Value; }
    TNotifyEvent ControlOnChange() const override { return FOnChange; }

    TDBCheckBox* DBCheckBox = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // The box at most its initial width, up to the "..." button.
    void FrameResize() override;

private:
    // The change event, the change expressions and the balloon.
    void DBCheckBoxClick(TObject* Sender);
    TNotifyEvent FOnChange;
};
