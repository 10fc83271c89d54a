/*
 * Shows a set of child frames flowing like words in a scroll box and turns their values into one
 * text and back. FControleDetalhe creates the frames; without it, Atualizar and SetFrameText leave
 * the box empty. Both delete the existing children first, so pointers to them must not be kept
 * across these calls.
 */
#include "frames/nFraCtrlNDScrollbox_U.h"

#include <climits>

#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"

namespace nFraScrollBoxFrase {

QString ValorFrame(TnFraControle* AFrame) {
    // Link frames derive from TnFraCtrlNDEdit too, so they also give the text exactly as it stands
    // in the edit.
    if (auto* Edit = dynamic_cast<TnFraCtrlNDEdit*>(AFrame)) {
        return Edit->nMaskEdit->Text();
    }
    return AFrame->Text();
}

// Places the controls left to right in child order, wrapping when the next one does not fit. In a
// client width of 200, a label 80 wide and 13 high goes to 0, a frame 100 wide and 21 high to 80,
// and a label 60 wide wraps, as 180 + 60 > 200. Its line starts at max(13 + 5, 21) = 21, and its
// top is 26. INT_MIN is never added to Topo, since a wrap needs an earlier control that has
// already set Altura.
void Fluir(TWinControl* ABox) {
    Integer Topo = 0;
    Integer Altura = INT_MIN;
    TControl* Anterior = nullptr;
    for (int I = 0; I < ABox->ControlCount(); ++I) {
        TControl* C = ABox->Controls(I);
        Integer Esquerda = 0;
        if (Anterior != nullptr) {
            const Integer Direita = Anterior->Left() + Anterior->Width();
            if (C->Width() + Direita > ABox->ClientWidth()) {
                Topo += Altura;
                Altura = INT_MIN;
            } else {
                Esquerda = Direita;
            }
        }
        const bool EhFrame = dynamic_cast<TnFraControle*>(C) != nullptr;
        const Integer Desvio = EhFrame ? 0 : 5;
        C->SetBounds(Esquerda, Topo + Desvio, C->Width(), C->Height());
        Altura = std::max(Altura, C->Height() + Desvio);
        Anterior = C;
    }
}

void LiberarControles(TWinControl* ABox) {
    // Backwards, because deleting a child takes it out of the list and shifts those after it.
    for (int I = ABox->ControlCount() - 1; I >= 0; --I) {
        delete ABox->Controls(I);
    }
}

}  // namespace nFraScrollBoxFrase

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDScrollbox) {}

TnFraCtrlNDScrollbox::TnFraCtrlNDScrollbox(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(122);
    nScrollBox = new TnScrollBox(this);
    nScrollBox->SetName(QStringLiteral("nScrollBox"));
    nScrollBox->SetParent(this);
    nScrollBox->SetBounds(46, 0, 246, 121);
    nScrollBox->SetTabOrder(1);
    nScrollBox->OnResize = MakeEvent(this, &TnFraCtrlNDScrollbox::nScrollBoxResize);
}

TnFraCtrlNDScrollbox::~TnFraCtrlNDScrollbox() = default;

TWinControl* TnFraCtrlNDScrollbox::GetControl() const {
    return nScrollBox;
}

void TnFraCtrlNDScrollbox::SetControleDetalhe(TnFraCtrlNDScrollBoxControleDetalhe* Value) {
    // Takes ownership and frees the previous object. The children stay as they are until Atualizar
    // or SetFrameText builds them again.
    FControleDetalhe.reset(Value);
}

void TnFraCtrlNDScrollbox::Clear() {
    TnFraCtrlND::Clear();
    for (int I = 0; I < nScrollBox->ControlCount(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(nScrollBox->Controls(I))) {
            Fra->Clear();
        }
    }
}

void TnFraCtrlNDScrollbox::Atualizar() {
    nFraScrollBoxFrase::LiberarControles(nScrollBox);
    if (FControleDetalhe) {
        FControleDetalhe->CriarControles(nScrollBox);
    }
}

QString TnFraCtrlNDScrollbox::GetFrameText() const {
    QString R;
    for (int I = 0; I < nScrollBox->ControlCount(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(nScrollBox->Controls(I))) {
            // SetFrameText searches by Name(), so GetNameControle must return that same name for a
            // value to find its frame again.
            const QString Nome = FControleDetalhe ? FControleDetalhe->GetNameControle(Fra) : Fra->Name();
            // Frames COR and TAM holding "Azul" and "G" give "COR:Azul|TAM:G|".
            R += Nome + u':' + nFraScrollBoxFrase::ValorFrame(Fra) + u'|';
        }
    }
    return R;
}

void TnFraCtrlNDScrollbox::SetFrameText(const QString& Value) {
    TnFraCtrlND::SetFrameText(Value);
    nFraScrollBoxFrase::LiberarControles(nScrollBox);
    if (!FControleDetalhe) {
        return;
    }
    FControleDetalhe->CriarControles(nScrollBox);
    // Empties the new frames, so one that Value does not mention ends up blank.
    Clear();
    if (Value.isEmpty()) {
        return;
    }
    for (const QString& Parte : Value.split(u'|')) {
        // Only the first colon separates: "HORA:10:30" gives HORA the text "10:30". The empty part
        // after the last "|" has no name and matches no frame.
        const qsizetype P = Parte.indexOf(u':');
        const QString Nome = P < 0 ? Parte : Parte.left(P);
        for (int I = 0; I < nScrollBox->ControlCount(); ++I) {
            auto* Fra = dynamic_cast<TnFraControle*>(nScrollBox->Controls(I));
            if (Fra == nullptr || Fra->Name() != Nome || Nome.isEmpty()) {
                continue;
            }
            try {
                Fra->SetText(P < 0 ? QString() : Parte.mid(P + 1));
            } catch (const std::exception&) {
                // A text the frame refuses blanks that frame only; the remaining parts are still
                // applied.
                Fra->Clear();
            }
            break;
        }
    }
}

void TnFraCtrlNDScrollbox::nScrollBoxResize(TObject*) {
    // The width comes first because Fluir wraps against the box's client width.
    nScrollBox->SetWidth(Width() - nScrollBox->Left() - 1);
    nFraScrollBoxFrase::Fluir(nScrollBox);
}
