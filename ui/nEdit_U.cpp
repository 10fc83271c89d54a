#include "ui/nEdit_U.h"

#include <QLineEdit>

namespace {
Qt::Alignment AlinhamentoQt(TAlignment Value) {
    switch (Value) {
        case taRightJustify:
            return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnEdit) {
    P.Enum("Alignment", &TnEdit::Alignment, &TnEdit::SetAlignment).Default(taLeftJustify);
}

TnEdit::TnEdit(TComponent* AOwner) : TEdit(AOwner) {
    LineEdit()->setAlignment(AlinhamentoQt(FAlignment));
}

void TnEdit::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    LineEdit()->setAlignment(AlinhamentoQt(Value));
}
