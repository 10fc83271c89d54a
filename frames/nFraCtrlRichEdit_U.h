#pragma once
// The data-bound rich-edit frame: a plain-text rich edit bound to the field. With the
// definition's NomesValores (variables the text may hold) the "[ ]" button and a pop-up menu list
// the lines; a chosen line goes in at the caret from its first "[" on.
#include "frames/nFraCtrlDB_U.h"

class TnDBRichEdit;
class TnPopupMenu;
class TMenuItem;
class TFont;

class TnFraCtrlRichEdit : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlRichEdit, TnFraMultiText)
public:
    explicit TnFraCtrlRichEdit(TComponent* AOwner = nullptr);
    TFont* GetFonteControle() const;
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    void Configurar() override;
    // The button right-aligned with the label.
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    void SelectAll();
    // The definition's OnChange is on the rich edit itself.
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override;
    // The frame's and the rich edit's pop-up menu: nPopupMenu while the definition has lines.
    TnPopupMenu* PopupMenu() const { return FPopupAtivo ? nPopupMenu : nullptr; }

    TnDBRichEdit* nDBRichEdit = nullptr;
    TnPopupMenu* nPopupMenu = nullptr;
    TMenuItem* miExibirListaVar = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // The rich edit up to the frame's edge, the button left of it.
    void FrameResize() override;

private:
    // The frame's key handling; then a plain Enter is dropped.
    void nDBRichEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void nBtnCliqueClick(TObject* Sender);
    void PopupMenuClick(TObject* Sender);
    void miExibirListaVarClick(TObject* Sender);
    void CriarListaPopupMenu();
    void Inserir(const QString& ATexto);
    bool FPopupAtivo = false;
};
