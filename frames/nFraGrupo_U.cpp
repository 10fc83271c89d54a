#include "frames/nFraGrupo_U.h"

#include <QRegularExpression>

#include "core/nUtil/Formatacao.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraGrupoSeparador) {}
TARNEX_IMPLEMENT_CLASS(TnFraAccordion) {}

namespace {

constexpr Integer AlturaTitulo = 18;

bool EhIdentificador(const QString& Nome) {
    static const QRegularExpression Padrao(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return Padrao.match(Nome).hasMatch();
}

}  // namespace

TnFraGrupoSeparador::TnFraGrupoSeparador(TComponent* AOwner, TField* AField, const QString& ATituloGrupo)
    : TnFraControle(AOwner), FTituloGrupo(ATituloGrupo), FFieldGrupo(AField) {
    SetHeight(17);
    nLabel->SetTop(2);
    nLabel->SetAlignment(taLeftJustify);
    nLabel->Font()->SetColor(TColor(12615680));
    nPanel = new TnPanel(this);
    nPanel->SetName(QStringLiteral("nPanel"));
    nPanel->SetParent(this);
    nPanel->SetCaption(QString());
    nPanel->SetBounds(48, 9, Width() - 56, 2);
    nPanel->SetBevelOuter(bvLowered);
    nPanel->SetAnchors({akLeft, akTop, akRight});
    if (AField != nullptr) {
        const QString Dono = AField->Owner() != nullptr
                                 ? AField->Owner()->Name()
                                 : QString(nUtil::RemoverAcentos(AField->FieldName())).replace(u' ', u'_');
        QString Nome = QStringLiteral("nFraGrupo_") + Dono + u'_' + AField->Name();
        nUtil::LimparTexto(Nome, true);
        if (EhIdentificador(Nome) && (AOwner == nullptr || AOwner->FindComponent(Nome) == nullptr)) {
            SetName(Nome);
        }
    }
}

void TnFraGrupoSeparador::Configurar() {
    if (Parent() == nullptr && FFieldGrupo != nullptr) {
        auto* Campo = dynamic_cast<ICampoDefinido*>(FFieldGrupo);
        auto* Quadro = Campo != nullptr && Campo->Definicao() != nullptr
                           ? dynamic_cast<TControl*>(Campo->Definicao()->Control())
                           : nullptr;
        if (Quadro != nullptr && Quadro->Parent() != nullptr) {
            SetParent(Quadro->Parent());
            SetTop(Quadro->Top() - 1);
            SetAlign(Quadro->Align());
        }
    }
    nLabel->SetLeft(10);
    nLabel->SetCaption(FTituloGrupo);
    nPanel->SetLeft(nLabel->Left() + nLabel->Width() + 8);
    nPanel->SetWidth(std::max(0, Width() - nPanel->Left() - 8));
}

TnFraAccordion::TnFraAccordion(TComponent* AOwner) : TGroupBox(AOwner) {
    SetAlign(alTop);
    SetHeight(AlturaTitulo);
}

void TnFraAccordion::Clear() {
    FControles.clear();
    SetHeight(AlturaTitulo);
}

void TnFraAccordion::AddControle(TControl* AControle, bool APossuiSeparador) {
    auto* Quadro = dynamic_cast<TnFraControle*>(AControle);
    if (Quadro == nullptr) {
        return;
    }
    FControles.push_back(Quadro);
    SetHeight(Height() + Quadro->Height() + (APossuiSeparador ? AlturaTitulo : 0));
    if (FControles.size() == 1) {
        if (Quadro->Parent() != nullptr && Quadro->Parent() != Parent()) {
            SetParent(Quadro->Parent());
        }
        SetTop(Quadro->Top());
        SetTabOrder(Quadro->TabOrder());
    }
    if (TWinControl* C = Quadro->Control()) {
        C->SetLeft(C->Left() - 2);
    }
    Quadro->nLabel->SetLeft(Quadro->nLabel->Left() - 2);
    Quadro->SetParent(this);
    Quadro->SetTop(Height());
}
