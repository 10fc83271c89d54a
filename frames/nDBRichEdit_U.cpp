#include "frames/nDBRichEdit_U.h"

#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "platform/db/Fields.h"

TARNEX_IMPLEMENT_CLASS(TnDBRichEdit) {}

TnDBRichEdit::TnDBRichEdit(TComponent* AOwner) : TDBRichEdit(AOwner) {}

bool TnDBRichEdit::Cifrado() const {
    auto* Def = dynamic_cast<TnFieldDefinicao*>(nUtil::PegarDefinicao(Field()));
    return Def != nullptr && Def->Criptografar();
}

void TnDBRichEdit::LoadMemo() {
    if (!MemoLoaded() && Field() != nullptr && Field()->IsBlob() && !Field()->IsNull() && Cifrado()) {
        try {
            CarregarTexto(Field()->DisplayText());
            SetMemoLoaded(true);
        } catch (const Exception& E) {
            // Never the stored cipher text as if it were the text, and nothing to write back.
            CarregarTexto(QStringLiteral("(%1)").arg(E.Message()));
        }
        UpdateReadOnly();
    } else {
        inherited::LoadMemo();
    }
    onLoadMemo(this, Field(), Lines());
}

void TnDBRichEdit::UpdateData() {
    if (Field() == nullptr || !MemoLoaded()) {
        return;
    }
    if (Cifrado()) {
        Field()->SetEditText(Text());
    } else {
        inherited::UpdateData();
    }
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassesRegistered = (RegisterClass(TnDBRichEdit::StaticClass()), true);
}  // namespace
