#pragma once
// TnFrmCadScrollBox: the ordinary record form, one data-bound field frame per visible field of its
// client dataset stacked in a scroll box. The frames that grow with the window (memo, HTML,
// multi-data) share the box's free height on every resize. A second Configurar configures the
// existing frames again instead of making new ones. The frames come through nGanchosFrame;
// without the frames library CriarControles raises. Embedded in another record form (FormPai)
// it keeps no shortcuts and hides its cool bar.
//
//   auto* Form = new TnFrmCadScrollBox(nullptr, Acao);
//   Form->AfterConstruction();
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->Configurar();
#include "forms/nFrmCadastro_U.h"

class TnScrollBox;

class TnFrmCadScrollBox : public TnFrmCadastro {
    TARNEX_CLASS(TnFrmCadScrollBox, TnFrmCadastro)
public:
    explicit TnFrmCadScrollBox(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // CriarControles, then the record form's own.
    void Configurar() override;
    // The frames (made once, configured again later), their heights, the box shown.
    virtual void CriarControles();
    // Every frame gets its share of the free height: the fixed frames' sum, the number of
    // growing frames and the box's height - 5; nothing while no frame grows.
    void nScrollBoxResize(TObject* Sender);

    // The inherited lists, then the scroll box's name ("C") and value ("V") lists.
    void PegarCampos(TnStringArray& ACampos) override;
    void PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) override;
    void SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) override;

    // The record form this one is embedded in; nil for a stand-alone form. Set: no action keeps
    // a shortcut and the cool bar is hidden.
    TnFrmCadScrollBox* FormPai() const { return FFormPai; }
    void SetFormPai(TnFrmCadScrollBox* Value);
    // Embedded: the close action also loses the shortcut the base form gives it on show.
    void FormShow(TObject* Sender) override;

    // Sum of the fixed-height children's heights; number of growing frames.
    Integer CompAltura() const { return FCompAltura; }
    Integer CompAutoAlt() const { return FCompAutoAlt; }

    // Client-aligned, hidden until its frames exist; minimum height 80.
    TnScrollBox* nScrollBox = nullptr;

private:
    void CalcularAlturas();

    TnFrmCadScrollBox* FFormPai = nullptr;
    Integer FCompAltura = 0;
    Integer FCompAutoAlt = 0;
};
