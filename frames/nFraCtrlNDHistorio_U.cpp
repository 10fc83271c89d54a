#include "frames/nFraCtrlNDHistorio_U.h"

#include "core/nUtil/Formatacao.h"
#include "frames/nFraCtrlNDScrollbox_U.h"
#include "frames/nUtilFrame.h"
#include "ui/nScrollBox_U.h"

namespace nFraHistorio {

namespace {
template <class F>
void CadaFrame(TWinControl* ABox, F&& Fazer) {
    for (int I = 0; I < ABox->ControlCount(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(ABox->Controls(I))) {
            Fazer(Fra);
        }
    }
}
}  // namespace

QString Juntar(TWinControl* ABox) {
    QString R;
    CadaFrame(ABox, [&R](TnFraControle* Fra) { R += nFraScrollBoxFrase::ValorFrame(Fra) + u'|'; });
    return R;
}

void LimparFrames(TWinControl* ABox) {
    CadaFrame(ABox, [](TnFraControle* Fra) { Fra->Clear(); });
}

void Distribuir(TWinControl* ABox, const QString& AValor) {
    LimparFrames(ABox);
    if (AValor.isEmpty()) {
        return;
    }
    const QStringList Partes = AValor.split(u'|');
    qsizetype I = 0;
    CadaFrame(ABox, [&](TnFraControle* Fra) {
        if (I >= Partes.size()) {
            return;
        }
        try {
            Fra->SetText(Partes[I]);
        } catch (const std::exception&) {
            Fra->Clear();
        }
        ++I;
    });
}

}  // namespace nFraHistorio

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDHistorio) {}

TnFraCtrlNDHistorio::TnFraCtrlNDHistorio(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(125);
    nScrollBox = new TnScrollBox(this);
    nScrollBox->SetName(QStringLiteral("nScrollBox"));
    nScrollBox->SetParent(this);
    nScrollBox->SetBounds(72, 0, 249, 121);
    nScrollBox->SetColor(clWindow);
    nScrollBox->OnResize = MakeEvent(this, &TnFraCtrlNDHistorio::nScrollBoxResize);
}

TWinControl* TnFraCtrlNDHistorio::GetControl() const {
    return nScrollBox;
}

void TnFraCtrlNDHistorio::Clear() {
    TnFraCtrlND::Clear();
    nFraHistorio::LimparFrames(nScrollBox);
}

void TnFraCtrlNDHistorio::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    if (ADisponivel == AAlturaFixos || AQuantidade <= 0) {
        return;
    }
    Integer H = std::max<Integer>((ADisponivel - AAlturaFixos) / AQuantidade, 122);
    if (H <= 122) {
        H = 195;
    }
    if (H != Height()) {
        SetHeight(H);
    }
}

void TnFraCtrlNDHistorio::SetControlOnChange(const TNotifyEvent& Value) {
    TnFraCtrlND::SetControlOnChange(Value);
    FControlOnChange = Value;
}

void TnFraCtrlNDHistorio::SetHistorio(const QString& Value) {
    if (Value == FHistorio) {
        return;
    }
    FEmSetHistorio = true;
    struct TRestaurar {
        bool& Flag;
        ~TRestaurar() { Flag = false; }
    } Restaurar{FEmSetHistorio};
    FHistorio = Value;
    MontarControles();
}

void TnFraCtrlNDHistorio::MontarControles() {
    QString Modelo = FHistorio;
    if (!FEmSetHistorio) {
        Modelo.clear();
        if (OnGetHistorico) {
            OnGetHistorico(this, Modelo);
        }
        if (Modelo == FHistorio) {
            return;
        }
        FHistorio = Modelo;
    }
    nFraScrollBoxFrase::LiberarControles(nScrollBox);
    nUtilFrame::CriarControlsFraFrase(nUtil::QuebrarTextoColchetes(Modelo), nScrollBox, nScrollBox, ntcdNao);
    for (int I = 0; I < nScrollBox->ControlCount(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(nScrollBox->Controls(I))) {
            Fra->SetControlOnChange(FControlOnChange);
        }
    }
    nScrollBoxResize(nScrollBox);
}

QString TnFraCtrlNDHistorio::GetFrameText() const {
    return nFraHistorio::Juntar(nScrollBox);
}

void TnFraCtrlNDHistorio::SetFrameText(const QString& Value) {
    TnFraCtrlND::SetFrameText(Value);
    MontarControles();
    nFraHistorio::Distribuir(nScrollBox, Value);
}

void TnFraCtrlNDHistorio::nScrollBoxResize(TObject*) {
    nScrollBox->SetWidth(Width() - nScrollBox->Left() - 1);
    nFraScrollBoxFrase::Fluir(nScrollBox);
}
