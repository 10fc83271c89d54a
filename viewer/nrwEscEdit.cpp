/*
 * Converts at every call through nrwScapes; the edit's own text is the single state, with no raw
 * copy kept.
 */
#include "viewer/nrwEscEdit.h"

#include "viewer/nrwScapes.h"

TARNEX_IMPLEMENT_CLASS(TnrwEscEdit) {}

TnrwEscEdit::TnrwEscEdit(TComponent* AOwner) : TEdit(AOwner) {}

QString TnrwEscEdit::Escapes() const {
    return nrwScapes::DecodeEscapes(Text());
}

void TnrwEscEdit::SetEscapes(const QString& Value) {
    SetText(nrwScapes::EncodeEscapes(Value));
}
