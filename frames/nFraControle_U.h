#pragma once
// Field frames: a caption label and one input control, bound to a field whose definition says
// how it is shown. TnFraControle is the base; the unbound frames (TnFraCtrlND...) create and own
// a stand-alone field. Parameter screens and record forms stack them top-down in a parent.
//
//   auto* Fra = new TnFraCtrlNDEdit(Form);
//   Fra->SetParent(ScrollBox);
//   Fra->CriarField(ftString)->SetDisplayLabel("Data");
//   Fra->Configurar();
//   Fra->Alinhar(Fra->nLabelMaxWidth());
//   Fra->SetText("01/02/2026");
#include <QString>
#include <memory>

#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nFraControleIntf.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"

class TnLabel;
class TnMaskEdit;
class TComboBox;
class TnCheckListBox;
class TStringList;

// An error of a frame: "Quadro: <caption>\r\n<message>".
class EnFraControle : public Exception {
public:
    EnFraControle(const class TnFraControle* AFra, const QString& Msg);
};

class TnFraControle : public TFrame, public InFraControle {
    TARNEX_CLASS(TnFraControle, TFrame)
public:
    explicit TnFraControle(TComponent* AOwner = nullptr);

    // The input control; nil in the base.
    virtual TWinControl* GetControl() const { return nullptr; }
    TWinControl* Control() const { return GetControl(); }
    TField* Field() const override { return nullptr; }
    // The field's definition; nil without field or definition.
    TnFieldDefinicao* FieldDefinicao() const override;
    // The text as the frame shows it; writing may raise for a value the frame refuses.
    QString Text() const override { return GetFrameText(); }
    void SetText(const QString& Value) { SetFrameText(Value); }

    // Caption, bold when required, control width, hint, enabled state and the definition's
    // events; descendants call it first.
    virtual void Configurar();
    // Labels of a column end at max(ALabelWidth, label width) + 4; the control follows.
    virtual void Alinhar(Integer ALabelWidth);
    // Places what lies right of the control at ADistancia from it (nothing but the control yet).
    void AlinharOutros(Integer ADistancia);
    // The label's width in bold (the style is restored).
    Integer nLabelMaxWidth() const;
    virtual void Clear() {}
    // Focuses the input when it can take the focus and its form is showing.
    void CheckSetFocus();
    // The frame and its children follow.
    void SetEnabled(bool Value) override;

    virtual void SetControlOnChange(const TNotifyEvent& Value) { (void)Value; }
    virtual TNotifyEvent ControlOnChange() const { return {}; }
    // A key-down handler called after the frame's own (Alt+Down is not bound: no button yet).
    TKeyEvent ControlOnKeyDown;

    Integer InicialWidth() const { return FInicialWidth; }
    void SetInicialWidth(Integer Value) { FInicialWidth = Value; }

    TnLabel* nLabel = nullptr;

protected:
    virtual QString GetFrameText() const { return QString(); }
    virtual void SetFrameText(const QString& Value) { (void)Value; }
    void Resize() override;
    void DoEnter() override;
    // Enter moves on to the next tab stop (Shift: back) after the change expressions; a
    // character outside the field's valid characters is dropped.
    void ControlKeyPress(TObject* Sender, QChar& Key);
    void ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The definition's OnChangeExpressions with the frame as sender.
    void ExecutarExpressoesAlteracao();
    void FrameResize();

private:
    Integer FInicialWidth = 0;
};

// A frame that owns a stand-alone field.
class TnFraCtrlND : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlND, TnFraControle)
public:
    explicit TnFraCtrlND(TComponent* AOwner = nullptr);
    ~TnFraCtrlND() override;
    // Creates (and owns) an owner-less field of the default class for the type; a field made
    // before is freed. Raises when the type has no field class with a definition.
    TField* CriarField(TFieldType ADataType);
    TField* Field() const override { return FField.get(); }
    virtual bool ReadOnly() const { return false; }
    virtual void SetReadOnly(bool Value) { (void)Value; }

private:
    std::unique_ptr<TField> FField;
};

// A masked edit. Date fields take only dates (blank clears); multiple selection drops "'".
class TnFraCtrlNDEdit : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDEdit, TnFraCtrlND)
public:
    explicit TnFraCtrlNDEdit(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    void Configurar() override;
    void Clear() override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;

    TnMaskEdit* nMaskEdit = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
};

// A list of names; the text is the value of the chosen name ("Nome=0" shows Nome, reads "0").
class TnFraCtrlNDComboBox : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDComboBox, TnFraCtrlND)
public:
    explicit TnFraCtrlNDComboBox(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDComboBox() override;
    TWinControl* GetControl() const override;
    // Items rebuilt from the definition's NomesValores.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;
    void AddValorNomes(const QString& AValor, const QString& ANome);
    void ClearItems();
    TStringList* Valores() const { return FValores.get(); }

    TComboBox* nComboBox = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;

private:
    std::unique_ptr<TStringList> FValores;
};

// A list of check boxes; the text is the checked values joined by ";".
class TnFraCtrlNDCheckListBox : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDCheckListBox, TnFraCtrlND)
public:
    explicit TnFraCtrlNDCheckListBox(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDCheckListBox() override;
    TWinControl* GetControl() const override;
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    // All unchecked.
    void Clear() override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    void AddValorNomes(const QString& AValor, const QString& ANome);
    void ClearItems();

    TnCheckListBox* nCheckListBox = nullptr;

protected:
    QString GetFrameText() const override;
    // Each ";" part checks the item of that caption, else of that value.
    void SetFrameText(const QString& Value) override;

private:
    void AlinharItems();
    std::unique_ptr<TStringList> FValores;
};
