#pragma once
// Data-bound field frames: the control shows and edits a field of a dataset through a data
// source, and writes through its data link (the record form's Post, a scroll).
//
//   auto* Fra = new TnFraCtrlDBEdit(Form);
//   Fra->SetParent(ScrollBox);
//   Fra->SetDataSource(dsClientes);
//   Fra->SetarField(QStringLiteral("NOME"));  // binds, then Configurar
//   Fra->Alinhar(Fra->nLabelMaxWidth());
#include <memory>

#include "frames/nFraControle_U.h"

class TnDBEdit;
class TnDBMemo;
class TnDBComboBox;
class TnDBScrollBox;
class TnPopupMenu;
class TMenuItem;
class TStringList;

namespace nFraCtrlDB {
// The field's dataset in edit (or insert); nothing without one.
void EditarDataSet(TField* F);
// Writes Value as the user would: the dataset in edit, the control's text, then the link writes
// the field (through its own text conversion).
template <class Control>
void EscreverPeloLink(Control* C, const QString& Value) {
    TField* F = C->Field();
    EditarDataSet(F);
    C->SetText(Value);
    if (F != nullptr) {
        C->DataLink()->Modified();
        C->DataLink()->UpdateRecord();
    }
}
// The definition's NomesValores, sorted, in the list dialog ACaption; true when one was chosen.
bool EscolherVariavel(TnFieldDefinicao* Def, QString& Escolhido, const QString& ACaption = QStringLiteral("Parâmetros"));
// What a variable line inserts: from its first "[" on, the whole line without one.
QString ParteVariavel(const QString& Linha);
// Appends to Menu an item per line of the definition's NomesValores, sorted, clicking AoClicar.
void CriarMenuVariaveis(TnFieldDefinicao* Def, TnPopupMenu* Menu, TComponent* Dono, const TNotifyEvent& AoClicar);
// The control up to 1 pixel before the frame's edge; with the "[ ]" button visible the button's
// width less, the button 3 pixels left of the control.
void AjustarComBotaoAEsquerda(TnFraControle* Fra, TWinControl* Controle);
}  // namespace nFraCtrlDB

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

// The base of the frames that share a record form's free height (memo, rich text, HTML, scroll
// box): 122 high, the control fills the width up to the "..." button.
class TnFraMultiText : public TnFraControle {
    TARNEX_CLASS(TnFraMultiText, TnFraControle)
public:
    explicit TnFraMultiText(TComponent* AOwner = nullptr);
    bool PodeConfigurarAltura() const { return FPodeConfigurarAltura; }
    void SetPodeConfigurarAltura(bool Value) { FPodeConfigurarAltura = Value; }
    // Height (ADisponivel - AAlturaFixos) div AQuantidade, at least 122; nothing when the height
    // available is the fixed one or PodeConfigurarAltura is off.
    void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) override;

protected:
    void FrameResize() override;

private:
    bool FPodeConfigurarAltura = true;
};

// A data-aware memo. With the definition's NomesValores (variables or parameters) the "[ ]"
// button under the label and a pop-up menu list the lines; a chosen line goes in at the caret
// from its first "[" on.
class TnFraCtrlDBMemo : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlDBMemo, TnFraMultiText)
public:
    explicit TnFraCtrlDBMemo(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    void Configurar() override;
    // The button right-aligned with the label, under it.
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    // The definition's OnChange is on the memo itself.
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override;
    // The frame's and the memo's pop-up menu: nPopupMenu while the definition has lines.
    TnPopupMenu* PopupMenu() const { return FPopupAtivo ? nPopupMenu : nullptr; }

    TnDBMemo* nDBMemo = nullptr;
    TnPopupMenu* nPopupMenu = nullptr;
    TMenuItem* miExibirListaVar = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    // Enter in a memo that wants returns stays there; the rest as in every frame.
    void nDBMemoKeyPress(TObject* Sender, QChar& Key);
    // The lines in the list dialog "Parâmetros"; the chosen one goes in.
    void nBtnCliqueClick(TObject* Sender);
    void PopupMenuClick(TObject* Sender);
    void miExibirListaVarClick(TObject* Sender);
    void CriarListaPopupMenu();
    void Inserir(const QString& ATexto);
    bool FPopupAtivo = false;
};

// A combo of the definition's names that stores their values ("Ativo=A" shows Ativo, stores A).
class TnFraCtrlDBComboBox : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlDBComboBox, TnFraControle)
public:
    explicit TnFraCtrlDBComboBox(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBComboBox() override;
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    void Configurar() override;
    // Width: the widest item (at least 20) + 25.
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    void SetControlOnChange(const TNotifyEvent& Value) override { FComboboxOnChange = Value; }
    bool SetCorEdicao(bool AHabilitado) override;
    TNotifyEvent ControlOnChange() const override { return FComboboxOnChange; }
    void AddValorNomes(const QString& AValor, const QString& ANome);
    void ClearItems();
    // The items again from Valores (a line's name, or the line without one); with lines, the
    // field's text events translate between values and names.
    void AtualizaComboBoxLista();
    void SetarEventosField();
    TStringList* Valores() const { return FValores.get(); }
    void SetValores(TStringList* Value);
    // The value part of the selected item's "name=value" line.
    QString ValorItemSelecionado() const override;

    TnDBComboBox* nDBComboBox = nullptr;

protected:
    // The value of the chosen line, else the combo's text, else the field's.
    QString GetFrameText() const override;
    // A value selects the (last) line with it, a "name=value" the item of that text; then the
    // field takes the frame's text.
    void SetFrameText(const QString& Value) override;
    QString GetDisplayText() const override;

private:
    // The field takes the value of the item chosen (the data layer's message for one it refuses).
    void nDBComboBoxClick(TObject* Sender);
    // A read-only field keeps the list closed.
    void nDBComboBoxDropDown(TObject* Sender, bool& Allow);
    // The combo's OnChange: the change expressions (not re-entered), then the frame's event.
    void ComboBoxChange(TObject* Sender);
    std::unique_ptr<TStringList> FValores;
    TNotifyEvent FOnButtonClickField;
    TNotifyEvent FComboboxOnChange;
};

// The base of the frames whose editor is a set of controls in a scroll box bound to the field:
// the box hands the field's text to the frame's Text on every record and stores the frame's Text
// when the record is written. Subclasses override the text accessors and call DoChange after a
// change the user makes inside.
class TnFraCtrlDBScrollBox : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlDBScrollBox, TnFraMultiText)
public:
    explicit TnFraCtrlDBScrollBox(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override { return FControlOnChange; }
    // The multi-line rule; then a frame of 122 or less is made 195 high.
    void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) override;
    // The frame's change event, then the box's (the record is marked, unless the box is loading).
    void DoChange(TObject* Sender);

    TnDBScrollBox* nDBScrollBox = nullptr;

protected:
    TNotifyEvent FControlOnChange;

private:
    void nDBScrollBoxLoadData(TObject* Sender, const QString& AText, bool& ALoaded);
    void nDBScrollBoxSaveData(TObject* Sender, QString& AText);
};
