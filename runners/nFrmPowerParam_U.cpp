/*
 * Builds the window of a parameterised process around the routine it holds, and remembers the
 * height of the parameter box between sessions. The constructor prepares the report action, its
 * button and an empty pop-up. Configurar then needs the routine in place: it draws the parameter
 * frames and fills the pop-up from the routine's report list. FormShow and FormCloseQuery read and
 * write the box height in the program ini under the form's name. The form owns the routine, and
 * its destructor frees it together with the library it came from.
 */
#include "runners/nFrmPowerParam_U.h"

#include <algorithm>

#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilDll.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "platform/classes/IniFile.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "ui/nActionList_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nCheckTreeView_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nUtilFoco.h"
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
    FToolBtnRelatorio = NovoBotao(QStringLiteral("ToolBtnRelatorio"), FActRelatorios, false);
    FToolBtnRelatorio->SetStyle(tbsDropDown);
    FToolSepRelatorio = NovoBotao(QStringLiteral("ToolSepRelatorio"), nullptr, true);
    TabSheetParam()->SetTabVisible(false);
    Constraints()->SetMinHeight(AlturaMinima);
    // Hooked here because closing is the moment when the box height is saved.
    OnCloseQuery = MakeEvent(this, &TnFrmPowerParam::FormCloseQuery);
}

// The order matters. The library handle is read while the routine still exists, the form forgets
// the routine before it is deleted, and the library goes last, because the routine's own code, its
// destructor included, may live in it.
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

// Null both when the form has no routine and when the routine is of another kind, so callers test
// the result before using it.
TnDMPowerParam* TnFrmPowerParam::DMPowerParam() const {
    return dynamic_cast<TnDMPowerParam*>(DMPower());
}

// Without a parameterised routine just the inherited set-up takes place. Otherwise the parameter
// set is tied to the box before its frames are made there.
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
    nPageControl()->SetActivePageIndex(0);
    // The report button at 116; the bar orders its buttons by Left and lays them out again, so
    // the separator (139 with the bar's own buttons) goes right after it wherever it landed.
    FToolBtnRelatorio->SetLeft(116);
    FToolSepRelatorio->SetLeft(FToolBtnRelatorio->Left() + 1);
    const QStringList Relatorios = Rotina->PegarRelatorios();
    // With no reports the action is disabled and the pop-up stays empty, so neither F10 nor the
    // button has anything to open.
    if (Relatorios.isEmpty()) {
        FActRelatorios->SetEnabled(false);
        return;
    }
    // The menu items keep a plain pointer to the routine. It stays valid because the routine is
    // held by this form until the form is destroyed.
    nUtilForm::AdicionarRelatoriosPopup(FPopupMenuRelatorio, Relatorios, ListaAcoes(),
                                        [Rotina](TObject* Sender) { Rotina->OnExecuteReport(Sender); });
    nUtilForm::DiferenciarItensPopup(FPopupMenuRelatorio);
}

void TnFrmPowerParam::ActRelatoriosExecute(TObject* /*Sender*/) {
    TMenuItem* Itens = FPopupMenuRelatorio->Items();
    if (Itens->Count() == 1) {
        Itens->Items(0)->Click();
    } else if (Itens->Count() > 1) {
        // Under the report button.
        QWidget* W = FToolBtnRelatorio->Widget();
        // Without a native widget there is no button position to map, so the menu opens at the
        // form's own corner.
        if (W == nullptr) {
            FPopupMenuRelatorio->Popup(Left(), Top());
            return;
        }
        const QPoint P = W->mapToGlobal(QPoint(0, W->height()));
        FPopupMenuRelatorio->Popup(P.x(), P.y());
    }
}

QString TnFrmPowerParam::PegarChaveAjuda() {
    TnDMPowerParam* Rotina = DMPowerParam();
    TnFraControle* Frame = nullptr;
    // Focus usually sits on an inner edit or list, so the search climbs the parents until it meets
    // the enclosing parameter frame.
    for (TControl* C = nUtil::ControleAtivoTela(); C != nullptr && Frame == nullptr; C = C->Parent()) {
        Frame = dynamic_cast<TnFraControle*>(C);
    }
    if (Rotina == nullptr || Frame == nullptr || !nScrollBoxParam()->ContainsControl(Frame)) {
        return QString();
    }
    bool Ok = false;
    // The frame's name carries the parameter's position: "P3" loses its letter and gives 3. A name
    // that leaves no number falls back to 1, and the range test below then refuses an index the
    // parameter set does not have.
    Integer Indice = QString(Frame->Name()).remove(QChar(u'P'), Qt::CaseInsensitive).toInt(&Ok);
    if (!Ok) {
        Indice = 1;
    }
    if (Indice < 0 || Indice >= Rotina->npqPowerParam->Count()) {
        return QString();
    }
    const QString Alias = Rotina->npqPowerParam->Params(Indice)->Alias();
    QString Item;
    bool Lista = true;
    if (auto* Arvore = dynamic_cast<TnFraCtrlNDCheckTreeView*>(Frame)) {
        TTreeNode* No = Arvore->nCheckTreeView->Selected();
        Item = No != nullptr ? No->Text() : QString();
    } else if (auto* Combo = dynamic_cast<TnFraCtrlNDComboBox*>(Frame)) {
        const Integer I = Combo->nComboBox->ItemIndex();
        Item = I >= 0 && I < Combo->nComboBox->Items()->Count() ? Combo->nComboBox->Items()->Strings(I) : QString();
    } else if (auto* Marcas = dynamic_cast<TnFraCtrlNDCheckListBox*>(Frame)) {
        const Integer I = Marcas->nCheckListBox->ItemIndex();
        Item = I >= 0 && I < Marcas->nCheckListBox->Items()->Count() ? Marcas->nCheckListBox->Items()->Strings(I)
                                                                      : QString();
    } else {
        Lista = false;
    }
    // With alias "Filial" and the selected item "Matriz" the key is "Filial.Matriz". With no item
    // selected, or in a frame that is not a list, it is just "Filial".
    return Lista && !Item.isEmpty() ? Alias + QLatin1Char('.') + Item : Alias;
}

QString TnFrmPowerParam::SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) {
    return TnFrmVisRepPower::SelfTest(AValores, ACampos) + QStringLiteral("#OK");
}

void TnFrmPowerParam::FormShow(TObject* Sender) {
    TnFrmVisRepPower::FormShow(Sender);
    TnScrollBox* Caixa = nScrollBoxParam();
    try {
        if (!FIgnorarHeghtIni) {
            const auto Ini = nUtilArquivo::AbrirIniPrograma();
            // The current height is the default when nothing is stored, and the result is not
            // allowed below the minimum: a stored 12 opens at 30, a stored 180 at 180.
            Caixa->SetHeight(std::max(AlturaMinima, Ini->ReadInteger(Name(), ChaveAltura, Caixa->Height())));
        } else if (Caixa->ControlCount() > 0) {
            // Fits the box to its contents, taking the last control as the lowest one: a control
            // at top 200 with height 25 gives a box of 230.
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
        // A top-aligned box has a height of its own, which the user can change. Under an alignment
        // that stretches it, the height would just mirror the window and is not worth storing.
        if (nScrollBoxParam()->Align() == alTop) {
            const auto Ini = nUtilArquivo::AbrirIniPrograma();
            Ini->WriteInteger(Name(), ChaveAltura, nScrollBoxParam()->Height());
            nUtilArquivo::GravarIni(*Ini);
        }
    } catch (...) {
        // Never refuses closing.
    }
}
