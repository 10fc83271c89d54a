#include "runners/nFrmPowerParam_U.h"

#include <algorithm>

#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilDll.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "ui/nActionList_U.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmPowerParam) {}
TARNEX_CLASS_OPERATIONS(TnFrmPowerParam)

namespace {
const QString ChaveAltura = QStringLiteral("nScrollBoxParamHeight");
constexpr Integer AlturaMinima = 30;
}  // namespace

TnFrmPowerParam::TnFrmPowerParam(TComponent* AOwner, TnAction* _AAction) : TnFrmVisRepPower(AOwner, _AAction) {
    FPopupMenuRelatorio = new TPopupMenu(this);
    FPopupMenuRelatorio->SetName(QStringLiteral("nPopupMenuRelatorio"));
    FActRelatorios = new TnAction(this);
    FActRelatorios->SetName(QStringLiteral("ActRelatorios"));
    FActRelatorios->SetActionList(ListaAcoes());
    FActRelatorios->SetCaption(QStringLiteral("Relatórios"));
    FActRelatorios->SetHint(QStringLiteral("Lista de relatórios"));
    FActRelatorios->SetImageIndex(43);
    FActRelatorios->SetShortCut(rtl::TextToShortCut(QStringLiteral("F10")));
    FActRelatorios->SetControlaDireito(false);
    FActRelatorios->OnExecute = MakeEvent(this, &TnFrmPowerParam::ActRelatoriosExecute);
    Constraints()->SetMinHeight(AlturaMinima);
    OnCloseQuery = MakeEvent(this, &TnFrmPowerParam::FormCloseQuery);
}

TnFrmPowerParam::~TnFrmPowerParam() {
    TnDMPower* Rotina = DMPower();
    if (Rotina == nullptr) {
        return;
    }
    nUtilDll::THandleDll Dll = Rotina->DllHandle();
    SetDMPower(nullptr);
    delete Rotina;
    if (Dll != nUtilDll::THandleDll{}) {
        nUtilDll::LiberarDll(Dll);
    }
}

TnDMPowerParam* TnFrmPowerParam::DMPowerParam() const {
    return dynamic_cast<TnDMPowerParam*>(DMPower());
}

void TnFrmPowerParam::Configurar() {
    TnFrmVisRepPower::Configurar();
    TnDMPowerParam* Rotina = DMPowerParam();
    if (Rotina == nullptr) {
        return;
    }
    SetCaption(Rotina->npqPowerParam->Caption());
    Rotina->npqPowerParam->SetControl(nScrollBoxParam());
    Rotina->npqPowerParam->DisplayParamsMake(nScrollBoxParam());
    Rotina->LimparParamsINI();
    const QStringList Relatorios = Rotina->PegarRelatorios();
    if (Relatorios.isEmpty()) {
        FActRelatorios->SetEnabled(false);
        return;
    }
    nUtilForm::AdicionarRelatoriosPopup(FPopupMenuRelatorio, Relatorios, ListaAcoes(),
                                        [Rotina](TObject* Sender) { Rotina->OnExecuteReport(Sender); });
    nUtilForm::DiferenciarItensPopup(FPopupMenuRelatorio);
}

void TnFrmPowerParam::ActRelatoriosExecute(TObject* /*Sender*/) {
    TMenuItem* Itens = FPopupMenuRelatorio->Items();
    if (Itens->Count() == 1) {
        Itens->Items(0)->Click();
    } else if (Itens->Count() > 1) {
        FPopupMenuRelatorio->Popup(Left(), Top());
    }
}

void TnFrmPowerParam::FormShow(TObject* Sender) {
    TnFrmVisRepPower::FormShow(Sender);
    TnScrollBox* Caixa = nScrollBoxParam();
    try {
        if (!FIgnorarHeghtIni) {
            const auto Ini = nUtilArquivo::AbrirIniPrograma();
            Caixa->SetHeight(std::max(AlturaMinima, Ini->ReadInteger(Name(), ChaveAltura, Caixa->Height())));
        } else if (Caixa->ControlCount() > 0) {
            TControl* Ultimo = Caixa->Controls(Caixa->ControlCount() - 1);
            Caixa->SetHeight(Ultimo->Top() + Ultimo->Height() + 5);
        }
    } catch (...) {
        // The stored height is a convenience: a broken ini leaves the box as it is.
    }
}

void TnFrmPowerParam::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
    CanClose = true;
    try {
        if (nScrollBoxParam()->Align() == alTop) {
            const auto Ini = nUtilArquivo::AbrirIniPrograma();
            Ini->WriteInteger(Name(), ChaveAltura, nScrollBoxParam()->Height());
            nUtilArquivo::GravarIni(*Ini);
        }
    } catch (...) {
        // Never refuses closing.
    }
}
