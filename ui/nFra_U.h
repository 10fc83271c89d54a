#pragma once
// TnFra: the framework's base frame. It adds nothing to TFrame but a common class and its design
// name and size, so that the progress frame, the field frames and the message-list frames share
// one base to stream and extend.
//
//   auto* Fra = new TnFra(Form);     // named "nFra" (or "nFra_1", ... when Form has one), 320 x 240
//   Fra->SetParent(Form);
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

class TnFra : public TFrame {
    TARNEX_CLASS(TnFra, TFrame)
public:
    explicit TnFra(TComponent* AOwner = nullptr);

protected:
    // Names the frame ABase, or ABase + "_1", "_2" ... when the owner already holds that name.
    void NomearUnico(const QString& ABase);
};
