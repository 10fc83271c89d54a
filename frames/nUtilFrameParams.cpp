// Frames for the items of a parameter list, each from the dictionary field of its name, and the
// alignment of a column of frames.
#include <climits>

#include <algorithm>

#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/Params.h"
#include "ui/nMessageDlg_U.h"

namespace nUtilFrame {

namespace {

TnFieldDefinicao* DefinicaoDe(TField* AField) {
    auto* Campo = dynamic_cast<ICampoDefinido*>(AField);
    return Campo != nullptr ? Campo->Definicao() : nullptr;
}

// One unbound frame with a field of its own copied from the dictionary field.
TnFraControle* CriarFraControleDicionario(TField* ADicionario, TComponent* AOwner, TWinControl* AParent,
                                          Integer& ALabelWidth, Integer& ATop, TnTipoControleDados ATipo) {
    TnFieldDefinicao* Origem = DefinicaoDe(ADicionario);
    if (Origem != nullptr) {
        Origem->DoAntesConfigurar(AOwner, AParent, ALabelWidth, ATop);
    }
    const TnTipoControle Tipo = Origem != nullptr ? Origem->TipoControle() : ntcEdit;
    if (ATipo != ntcdNao) {
        // No data-bound frame exists yet, and a parameter has no data source anyway.
        nDialogs::nMessageDlg(QStringLiteral("Não existe frame para o tipo %1\r\npara tipo de dado %2")
                                  .arg(rtl::GetEnumName(EnumInfoOf(TnTipoControle{}), Tipo),
                                       rtl::GetEnumName(EnumInfoOf(TnTipoControleDados{}), ATipo)),
                              mtError, {QStringLiteral("Ok")}, 0);
        return nullptr;
    }
    auto* Fra = dynamic_cast<TnFraCtrlND*>(CriarFraControleND(Tipo, AOwner));
    if (Fra == nullptr) {
        return nullptr;
    }
    TField* Campo = Fra->CriarField(ADicionario->DataType());
    nUtilDicionario::FieldsClassInfo()->Configurar(Campo, ADicionario);
    Campo->SetFieldName(ADicionario->FieldName());
    TnFieldDefinicao* Def = Fra->FieldDefinicaoValido();
    Def->SetTipoControle(Tipo);
    Def->SetControl(Fra);
    Fra->SetName(QString());
    Fra->SetParent(AParent);
    Fra->SetTop(ATop);
    Fra->SetAlign(alTop);
    Fra->Configurar();
    ATop = Fra->Top() + Fra->Height();
    ALabelWidth = std::max(ALabelWidth, Fra->nLabelMaxWidth());
    Def->DoDepoisConfigurar(AOwner, AParent, ALabelWidth, ATop);
    return Fra;
}

}  // namespace

void CriarControlsFraParams(TParams* AParams, TComponent* AOwner, TWinControl* AParent, TnTipoControleDados ATipo,
                            bool AIgnorarSemDicionario) {
    Integer LabelWidth = INT_MIN;
    Integer Top = 0;
    TField* Dicionario = nullptr;
    try {
        for (int I = 0; AParams != nullptr && I < AParams->Count(); ++I) {
            TParam* P = AParams->Items(I);
            Dicionario = nUtilDicionario::FieldsClassInfo()->FindField(P->Name());
            if (Dicionario == nullptr) {
                if (!AIgnorarSemDicionario) {
                    throw Exception(QStringLiteral("CriarControlsFraFields: Dicionário não encontrado para o "
                                                   "parâmetro: \"%1\".")
                                        .arg(P->Name()));
                }
                continue;
            }
            if (Dicionario->Lookup()) {
                continue;
            }
            if (TnFraControle* Fra = CriarFraControleDicionario(Dicionario, AOwner, AParent, LabelWidth, Top, ATipo)) {
                Fra->SetText(P->AsString());
            }
        }
        Dicionario = nullptr;
        AlinharControlsFra(AParent, LabelWidth);
    } catch (const std::exception& E) {
        throw Exception(QStringLiteral("CriarControlsFraFields\r\nOwner: %1\r\nParent: %2\r\n%3\r\n%4")
                            .arg(AOwner != nullptr ? AOwner->Name() : QString(),
                                 AParent != nullptr ? AParent->Name() : QString(),
                                 Dicionario != nullptr ? QStringLiteral("FieldName: ") + Dicionario->FieldName()
                                                       : QString(),
                                 QString::fromUtf8(E.what())));
    }
}

void AlinharControlsFra(TWinControl* AParent, Integer ALabelWidth) {
    if (AParent == nullptr) {
        return;
    }
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I));
        if (Fra != nullptr && dynamic_cast<TnFraGrupoSeparador*>(Fra) == nullptr) {
            Fra->Alinhar(ALabelWidth);
            Fra->AlinharOutros(5);
        }
    }
}

}  // namespace nUtilFrame
