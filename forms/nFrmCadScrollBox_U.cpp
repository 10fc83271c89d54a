#include "forms/nFrmCadScrollBox_U.h"

#include "datamodules/nGanchosFrame.h"
#include "platform/widgets/ActnList.h"
#include "ui/nActionList_U.h"
#include "ui/nCoolBar_U.h"
#include "platform/rtl/Exceptions.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmCadScrollBox) {
    P.Method("nScrollBoxResize", &TnFrmCadScrollBox::nScrollBoxResize);
}

TnFrmCadScrollBox::TnFrmCadScrollBox(TComponent* AOwner, TnAction* _AAction) : TnFrmCadastro(AOwner, _AAction) {
    nScrollBox = new TnScrollBox(this);
    nScrollBox->SetName(QStringLiteral("nScrollBox"));
    nScrollBox->SetParent(this);
    nScrollBox->SetAlign(alClient);
    nScrollBox->SetVisible(false);
    nScrollBox->Constraints()->SetMinHeight(80);
    nScrollBox->OnResize = MakeEvent(this, &TnFrmCadScrollBox::nScrollBoxResize);
}

void TnFrmCadScrollBox::Configurar() {
    CriarControles();
    TnFrmCadastro::Configurar();
}

void TnFrmCadScrollBox::CriarControles() {
    if (!nGanchosFrame::GanchoCriarControlsFraFields.Atribuido()) {
        throw Exception(QStringLiteral("TnFrmCadScrollBox.CriarControles: quadros de campo não disponíveis."));
    }
    if (nScrollBox->ControlCount() == 0) {
        nGanchosFrame::GanchoCriarControlsFraFields(nDatasource(), this, nScrollBox, ntcdSim, false);
    } else {
        nGanchosFrame::ReconfigurarControlsFra(nScrollBox);
    }
    if (FCompAltura == 0) {
        CalcularAlturas();
    }
    nScrollBox->SetVisible(true);
}

void TnFrmCadScrollBox::CalcularAlturas() {
    FCompAltura = 0;
    FCompAutoAlt = 0;
    for (Integer I = 0; I < nScrollBox->ControlCount(); ++I) {
        TControl* C = nScrollBox->Controls(I);
        if (nGanchosFrame::GanchoFrameAlturaAutomatica(C)) {
            ++FCompAutoAlt;
        } else {
            FCompAltura += C->Height();
        }
    }
}

void TnFrmCadScrollBox::nScrollBoxResize(TObject*) {
    if (FCompAutoAlt == 0) {
        return;
    }
    for (TControl* Frame : nGanchosFrame::FramesDe(nScrollBox)) {
        nGanchosFrame::GanchoConfigurarAlturaFrame(Frame, FCompAltura, FCompAutoAlt, nScrollBox->Height() - 5);
    }
}

void TnFrmCadScrollBox::PegarCampos(TnStringArray& ACampos) {
    TnFrmCadastro::PegarCampos(ACampos);
    nGanchosFrame::GanchoPegarCamposControles(nScrollBox, ACampos);
}

void TnFrmCadScrollBox::PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmCadastro::PegarValores(AValores, ACampos);
    nGanchosFrame::GanchoPegarValoresControles(nScrollBox, AValores, ACampos);
}

void TnFrmCadScrollBox::SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmCadastro::SetarValores(AValores, ACampos);
    nGanchosFrame::GanchoSetarValoresControles(nScrollBox, AValores, ACampos);
}

void TnFrmCadScrollBox::SetFormPai(TnFrmCadScrollBox* Value) {
    FFormPai = Value;
    if (Value == nullptr) {
        return;
    }
    if (TnActionList* Lista = nActionList()) {
        for (int I = 0; I < Lista->ActionCount(); ++I) {
            if (auto* A = dynamic_cast<TCustomAction*>(Lista->Actions(I))) {
                A->SetShortCut(0);
            }
        }
    }
    if (nCoolBar() != nullptr) {
        nCoolBar()->SetVisible(false);
    }
}

void TnFrmCadScrollBox::FormShow(TObject* Sender) {
    TnFrmCadastro::FormShow(Sender);
    if (FFormPai != nullptr && ActClose() != nullptr) {
        ActClose()->SetShortCut(0);
    }
}

