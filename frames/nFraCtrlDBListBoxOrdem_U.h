#pragma once
// TnFraCtrlDBListBoxOrdem: a fixed set of choices (the definition's NomesValores) in the order
// the user arranges them: the arrow buttons, Alt+Up / Alt+Down and dragging an entry onto
// another move the selected entry (the first up goes last, the last down first). The bound text
// field holds every value in the chosen order, joined by ";"; a narrow list numbers the
// positions "1º", "2º", ... Loading "3;1" over A=1, B=2, C=3 gives C, A, B: each known part
// takes its position, unknown ones keep theirs, and the rest follow in their order.
#include <memory>

#include "frames/nFraCtrlDB_U.h"
#include "platform/widgets/Drag.h"

class TnSpeedButton;
class TnPanel;
class TnListBox;
class TStringList;

class TnFraCtrlDBListBoxOrdem : public TnFraCtrlDBScrollBox {
    TARNEX_CLASS(TnFraCtrlDBListBoxOrdem, TnFraCtrlDBScrollBox)
public:
    explicit TnFraCtrlDBListBoxOrdem(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBListBoxOrdem() override;
    TWinControl* GetControl() const override;
    // The entries in definition order; a field without default expression gets that order.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    void SetEnabled(bool Value) override;
    void AdicionarItem(const QString& ACaption, const QString& AValor);
    // Marks the change, then moves the entry and selects it.
    void MoverItem(Integer ADe, Integer APara);
    void SBUpClick(TObject* Sender);
    void SBdownClick(TObject* Sender);
    TStringList* Valores() const { return FValores.get(); }
    void SetValores(TStrings* Value);

    TnSpeedButton* SBUp = nullptr;
    TnSpeedButton* SBdown = nullptr;
    TnPanel* nPanel = nullptr;
    TnListBox* nListBox = nullptr;
    TnListBox* nListBoxIndex = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    void nListBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void nListBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void nListBoxDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void nListBoxDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    Integer FNumX = 0;
    Integer FNumY = 0;
    bool FCarregando = false;
    std::unique_ptr<TStringList> FValores;
};
