#pragma once
// TnFraFieldDet (ntcFieldDet, data-bound only): the record form of another table module shown
// inside a record form, on the record whose key the bound field holds. The field definition's
// LinkLookupCadastro names the module ("T" + name, a new unnamed instance per frame); its form is
// embedded without border in the frame's scroll box, and typing in it puts the outer record into
// edit with the field modified, so saving the outer record posts the detail record and stores its
// key in the field.
//
//   Def->SetTipoControle(ntcFieldDet);
//   Def->SetLinkLookupCadastro(QStringLiteral("dmEndereco"));   // the record form's own frames
#include <QString>

#include "frames/nFraCtrlDB_U.h"

class TnClientDataSet;
class TnDMClientDataSet;
class TnFrmCadScrollBox;

class TnFraFieldDet : public TnFraCtrlDBScrollBox {
    TARNEX_CLASS(TnFraFieldDet, TnFraCtrlDBScrollBox)
public:
    explicit TnFraFieldDet(TComponent* AOwner = nullptr);
    // The embedded frames' change events unhooked; the module (and its form) freed.
    ~TnFraFieldDet() override;

    // Made on first read: a new unnamed module of class "T" + LinkLookupCadastro (the factory's
    // error for a name of no registered module; EInvalidCast for a module of no table).
    TnDMClientDataSet* DMClientDataSet();
    // The module's client dataset; nil without module.
    TnClientDataSet* ClientDataSet() const;
    // The module's record form, embedded.
    TnFrmCadScrollBox* Form() const;

    // The inherited; then the module's form embedded (the frame's owner, which must be a
    // TnFrmCadScrollBox, is its FormPai), the detail without AutoInsert and the frames of the
    // detail's fields reporting their changes to this frame.
    void Configurar() override;

protected:
    // The detail record posted when edited; its field of the frame field's name.
    QString GetFrameText() const override;
    // Stays on the record of that key, else moves to it, else appends one with the key (blank
    // key: one blank record, not another while it is being inserted).
    void SetFrameText(const QString& Value) override;

private:
    // The frames of the detail's fields get OnChange (nil: unhooked).
    void LigarFrames(bool ALigar);
    TnDMClientDataSet* FDMClientDataSet = nullptr;
};
