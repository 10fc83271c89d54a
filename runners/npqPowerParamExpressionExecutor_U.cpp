/*
 * Evaluates the expressions of a parameter set in two passes over the list. The first registers
 * the current values by alias, so an expression can also use a parameter that stands later in the
 * list. The second applies the results one parameter at a time and registers each filled value
 * again, so list order matters there. ValorAtual and GravarValor hide whether a value lives in a
 * screen frame or in the parameter itself.
 */
#include "runners/npqPowerParamExpressionExecutor_U.h"

#include "core/nUtil/Textos.h"
#include "core/nUtil/TiposCampo.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "platform/db/Fields.h"
#include "platform/rtl/EditMask.h"
#include "platform/rtl/Variant.h"
#include "query/npqClass/npqParams.h"

namespace {

// Null both when the parameter has no control and when its control is some other type; callers
// then fall back to the stored value.
TnFraControle* FrameDe(TnpqParamItem* AItem) {
    return dynamic_cast<TnFraControle*>(AItem->Control());
}

bool EhCheckBox(TnpqParamItem* AItem) {
    return dynamic_cast<TnFraCtrlNDCheckBox*>(AItem->Control()) != nullptr;
}

// The frame's text while a screen shows the parameter, else the stored value.
QString ValorAtual(TnpqParamItem* AItem) {
    if (TnFraControle* Frame = FrameDe(AItem)) {
        return Frame->Text();
    }
    return AItem->Value();
}

void GravarValor(TnpqParamItem* AItem, const QString& ATexto) {
    if (TnFraControle* Frame = FrameDe(AItem)) {
        Frame->SetText(ATexto);
    } else {
        AItem->SetValue(ATexto);
    }
}

// A null result counts as false and is never passed to the conversion.
bool Flag(TnFieldExpressionExecutor& X, const QString& AExpressao) {
    const QVariant R = X.Execute(AExpressao, ftString);
    return !rtl::VarIsNull(R) && rtl::VarToBool(R);
}

}  // namespace

void TParamExpressionExecutor::ExecuteExpressions(TnpqPowerParam* _APowerParam) {
    const Integer Quantidade = _APowerParam->Count();
    for (Integer I = 0; I < Quantidade; ++I) {
        TnpqParamItem* Item = _APowerParam->Params(I);
        if (EhCheckBox(Item)) {
            continue;
        }
        try {
            FFieldExpression.RegistrarValor(Item->Alias(), ValorAtual(Item));
        } catch (const std::exception&) {
            // a value that cannot be read is left out; the others still count
        }
    }
    for (Integer I = 0; I < Quantidade; ++I) {
        TnpqParamItem* Item = _APowerParam->Params(I);
        const TnExpressoesField* E = Item->Expressoes();
        TnFraControle* Frame = FrameDe(Item);
        if (Frame != nullptr && !Item->IsDeleted && !EhCheckBox(Item)) {
            if (!E->ExpressaoEnabled().isEmpty()) {
                _APowerParam->EdEnabledField(Item, Flag(FFieldExpression, E->ExpressaoEnabled()));
            }
            if (!E->ExpressaoRequired().isEmpty()) {
                _APowerParam->EdRequiredField(Item, Flag(FFieldExpression, E->ExpressaoRequired()));
            }
            if (!E->ExpressaoVisible().isEmpty()) {
                _APowerParam->EdVisibleField(Item, Flag(FFieldExpression, E->ExpressaoVisible()));
            }
            if (!E->ExpressaoClear().isEmpty() && Flag(FFieldExpression, E->ExpressaoClear())) {
                Frame->Clear();
            }
            if (!E->ExpressaoMask().isEmpty()) {
                AplicarMascara(Frame, rtl::VarToStr(FFieldExpression.Execute(E->ExpressaoMask(), ftString)));
            }
        }
        // Stands outside the frame test, so check boxes, deleted parameters and those without a
        // frame are filled too. The value is read afresh here, after Clear and Mask have acted,
        // and a text of spaces alone counts as blank.
        if (!E->ExpressaoValue().isEmpty() && (ValorAtual(Item).trimmed().isEmpty() || E->ForcarValor())) {
            GravarValor(Item, rtl::VarToStr(FFieldExpression.Execute(E->ExpressaoValue(), ftString)));
            // Registers what is read back, not the raw result, since a frame may hold the text in
            // another form.
            FFieldExpression.RegistrarValor(Item->Alias(), ValorAtual(Item));
        }
    }
}

void TParamExpressionExecutor::AplicarMascara(TnFraControle* AFrame, const QString& AMascara) {
    TField* Campo = AFrame->FieldValido();
    if (nUtil::EhTipoNumerico(Campo->DataType())) {
        if (auto* Numerico = dynamic_cast<TNumericField*>(Campo)) {
            Numerico->SetDisplayFormat(AMascara);
        }
        AFrame->SetText(AFrame->Text());
        return;
    }
    if (Campo->EditMask() != AMascara) {
        Campo->SetEditMask(AMascara);
    }
    QString Digitos = nUtil::SomenteNumeros(AFrame->Text());
    // Only the part before the first ";" holds positions: "99/99;1;_" gives "99/99", which has
    // four.
    const QString Mascara = Campo->EditMask().section(u';', 0, 0);
    const qsizetype Posicoes = Mascara.count(u'9');
    QString Resultado = Digitos;
    // Eight positions in "99999-999" turn "1310100" into "01310100" and then "01310-100"; from
    // "123456789" the last eight digits stay. A mask without any "9" leaves the bare digits.
    if (Posicoes > 0) {
        if (Digitos.size() < Posicoes) {
            Digitos = QString(Posicoes - Digitos.size(), u'0') + Digitos;
        } else if (Digitos.size() > Posicoes) {
            Digitos = Digitos.right(Posicoes);
        }
        Resultado = rtl::FormatMaskText(Mascara + QStringLiteral(";0;0"), Digitos);
    }
    // An equal text is not written again, as this code runs on changes of the set and a needless
    // write could start another round.
    if (Resultado != AFrame->Text()) {
        AFrame->SetText(Resultado);
    }
}
