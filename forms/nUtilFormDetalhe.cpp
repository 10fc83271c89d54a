// Detail forms docked into their master, and tab sheets with a free accelerator.
#include <QStringList>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "forms/nFrmVisDataSet_U.h"
#include "forms/nFrmVisual_U.h"
#include "forms/nUtilForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nFrm_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nSplitter_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"

namespace nUtilForm {

namespace {

// The character after the first "&" of the caption; none for a caption without one.
void AdicionarAtalho(QStringList& AUsados, const QString& ACaption) {
    const qsizetype P = ACaption.indexOf(u'&');
    // A trailing "&" has no character after it and adds nothing. The accelerator keeps the case of
    // the caption, because DefinirAtalho compares ignoring case.
    if (P >= 0 && P + 1 < ACaption.size()) {
        AUsados << QString(ACaption[P + 1]);
    }
}

// The main form's main menu; nil.
TMainMenu* MenuPrincipal() {
    TCustomForm* Principal = rtl::Application().MainForm();
    if (Principal == nullptr) {
        return nullptr;
    }
    // Looks only at components the main form owns directly, and takes the first menu in creation
    // order.
    for (int I = 0; I < Principal->ComponentCount(); ++I) {
        if (auto* M = dynamic_cast<TMainMenu*>(Principal->Components(I))) {
            return M;
        }
    }
    return nullptr;
}

// The suffix of the master's module: "T" + its name without its class name ("nDMX2" of TnDMX: "2").
QString SufixoDoMestre(TCustomForm* AMestre) {
    auto* Frm = dynamic_cast<TnFrm*>(AMestre);
    TComponent* M = Frm != nullptr ? Frm->DM() : nullptr;
    if (M == nullptr) {
        return QString();
    }
    QString Nome = QStringLiteral("T") + M->Name();
    const qsizetype P = Nome.indexOf(QString::fromLatin1(M->ClassName()), 0, Qt::CaseInsensitive);
    // A module whose name does not contain its class keeps the whole text: the name "Itens" gives
    // the suffix "TItens". A module named exactly like its class without the "T" gives an empty
    // suffix.
    if (P >= 0) {
        Nome.remove(P, static_cast<qsizetype>(qstrlen(M->ClassName())));
    }
    return Nome;
}

// Docks AForm by the container; the splitter, when one is made, links to the form when ALigar.
void Posicionar(TCustomForm* AForm, TCustomForm* AMestre, const QString& AClasse, TWinControl* AContainer,
                bool ALigar) {
    AForm->SetBorderStyle(bsNone);
    if (AContainer == nullptr) {
        AForm->SetParent(AMestre);
        // Starting at the lower edge of the client area puts the form below whatever the master
        // already has docked at the bottom. Parent and top are therefore set before the alignment.
        AForm->SetTop(AMestre->ClientHeight());
        AForm->SetWindowState(wsNormal);
        AForm->SetAlign(alBottom);
        AForm->Show();
        AForm->SetHeight(AMestre->Height() / 2);
        // Made after the form has its final height, so the top copied below is the docked one and
        // the bar lands on the form's upper edge. The master is its owner and frees it.
        auto* Barra = new TnSplitter(AMestre);
        Barra->SetParent(AMestre);
        Barra->SetAlign(alBottom);
        Barra->SetTop(AForm->Top());
        if (ALigar) {
            Barra->SetLinkedControl(AForm);
        }
        return;
    }
    TWinControl* Destino = AContainer;
    if (auto* Paginas = dynamic_cast<TnPageControl*>(AContainer)) {
        const QString Caption = AForm->Caption();
        // "Pedido: Itens" has the colon at 6, so the title starts at 8 and is "Itens".
        const qsizetype P = Caption.indexOf(u':');
        // After the ":" and its blank; a caption without ":" whole (not without its first letter).
        const QString Titulo = P >= 0 ? Caption.mid(P + 2) : Caption;
        TTabSheet* Folha = CriarTabSheet(Paginas, Titulo);
        // Class "TdmItens" names the sheet "tabdmItens".
        Folha->SetName(QStringLiteral("tab") + AClasse.mid(1));
        Destino = Folha;
    }
    AForm->SetParent(Destino);
    AForm->SetWindowState(wsNormal);
    AForm->SetAlign(alClient);
    AForm->Show();
    AForm->SetHeight(Destino->Height() / 2);
}

// The master closes its details: no close action nor its separator.
void SemFechar(TCustomForm* AForm) {
    auto* V = dynamic_cast<TnFrmVisual*>(AForm);
    if (V == nullptr) {
        return;
    }
    // Disabled as well as hidden, since an action that is only invisible can still be run by its
    // shortcut.
    if (V->ActClose() != nullptr) {
        V->ActClose()->SetEnabled(false);
        V->ActClose()->SetVisible(false);
    }
    TComponent* Sep = V->FindComponent(QStringLiteral("ToolSepClose"));
    // FindComponent searches one owner only, and the separator may belong to the form or to its
    // toolbar.
    if (Sep == nullptr && V->nToolBar() != nullptr) {
        Sep = V->nToolBar()->FindComponent(QStringLiteral("ToolSepClose"));
    }
    if (auto* C = dynamic_cast<TControl*>(Sep)) {
        C->SetVisible(false);
    }
}

// A record form needs an action: the main one that opens the class, else the master's.
TnAction* AcaoDoDetalhe(const QString& AClasse, TCustomForm* AMestre) {
    // For "TdmItens" the action looked up is "actTdmItens". The result is nil when neither that
    // action nor a TnFrm master with an action exists.
    if (TnAction* A = MainAction(QStringLiteral("act") + AClasse)) {
        return A;
    }
    auto* Frm = dynamic_cast<TnFrm*>(AMestre);
    return Frm != nullptr ? Frm->Action() : nullptr;
}

TCustomForm* FormDoModulo(TnDM* AModulo) {
    // A module that returns no form and one that returns another kind of component both end in the
    // exception, so callers can use the result unchecked. AModulo itself must not be nil.
    auto* F = dynamic_cast<TCustomForm*>(AModulo->CriarForm());
    if (F == nullptr) {
        throw EInvalidCast(QStringLiteral("O módulo %1 não criou um formulário.").arg(AModulo->Name()));
    }
    return F;
}

}  // namespace

// With "P" used, "Pedido" becomes "P&edido". With all five letters of "Itens" used it becomes
// "Itens(&0)", or "Itens(&1)" when "0" is used too. Accented letters above code 192, such as "ç",
// are passed over.
QString DefinirAtalho(const QStringList& AUsados, const QString& ACaption) {
    const auto Livre = [&AUsados](QChar C) {
        return C.unicode() >= 1 && C.unicode() <= 192 && C != u' ' && !AUsados.contains(QString(C), Qt::CaseInsensitive);
    };
    for (qsizetype I = 0; I < ACaption.size(); ++I) {
        if (Livre(ACaption[I])) {
            return ACaption.left(I) + u'&' + ACaption.mid(I);
        }
    }
    static const QString Reserva = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (const QChar C : Reserva) {
        if (Livre(C)) {
            return ACaption + QStringLiteral("(&") + C + u')';
        }
    }
    return ACaption;
}

// A list given by the caller is only read: to make several sheets with one list, the caller must
// add each new accelerator itself. An empty list means that nothing is used, while nil means the
// accelerators are collected here.
TTabSheet* CriarTabSheet(TPageControl* APageControl, const QString& ACaption, const QStringList* AUsados) {
    QStringList Temporaria;
    if (AUsados == nullptr) {
        if (TMainMenu* Menu = MenuPrincipal()) {
            for (int I = 0; I < Menu->Items()->Count(); ++I) {
                AdicionarAtalho(Temporaria, Menu->Items()->Items(I)->Caption());
            }
        }
        // Runs before the new sheet exists, so only the captions of earlier pages count.
        for (Integer I = 0; I < APageControl->PageCount(); ++I) {
            AdicionarAtalho(Temporaria, APageControl->Pages(I)->Caption());
        }
        AUsados = &Temporaria;
    }
    auto* Folha = new TTabSheet(APageControl);
    Folha->SetCaption(DefinirAtalho(*AUsados, ACaption));
    Folha->SetPageControl(APageControl);
    Folha->SetTabStop(false);
    return Folha;
}

// ADetalhe works both ways: a module passed in is used as it is and the suffix plays no part,
// while a nil one receives the module made here. AClasse is still needed with an existing module,
// as it names the sheet.
TCustomForm* CriarFormDetalhe(const QString& AClasse, const QString& ACamposMestre, TCustomForm* AMestre,
                              TnDMClientDataSet*& ADetalhe, const QString& ASufixo, TWinControl* AContainer,
                              bool AFetchDemanda) {
    QString Sufixo = ASufixo;
    if (Sufixo.isEmpty()) {
        Sufixo = SufixoDoMestre(AMestre);
    }
    if (ADetalhe == nullptr) {
        TnDM* M = CriarDMSufixo(AClasse, AcaoDoDetalhe(AClasse, AMestre), Sufixo);
        ADetalhe = dynamic_cast<TnDMClientDataSet*>(M);
        // Also reached when CriarDMSufixo returns nil, as the cast of nil is nil.
        if (ADetalhe == nullptr) {
            throw EInvalidCast(QStringLiteral("%1 não é um módulo de cadastro.").arg(AClasse));
        }
    }
    // The fetch modes are set before the module is tied to the master and its form is made; the
    // matching Refresh waits until the form is docked.
    if (AFetchDemanda) {
        ADetalhe->SetPerfCadNaoTrazNada(nmfDemanda);
        ADetalhe->SetPerfCadNaoTrazNadaManual(nmfDemanda);
    }
    auto* MestreDados = dynamic_cast<TnFrmVisDataSet*>(AMestre);
    // A master that is no data form is accepted here: the detail is docked without following any
    // rows, and ACamposMestre is ignored.
    if (MestreDados != nullptr) {
        ADetalhe->nClientDataSet->SetMasterFields(ACamposMestre);
        ADetalhe->nClientDataSet->SetMasterSource(MestreDados->nDatasource());
    }
    TCustomForm* Form = FormDoModulo(ADetalhe);
    if (auto* D = dynamic_cast<TnFrmVisDataSet*>(Form); D != nullptr && MestreDados != nullptr) {
        MestreDados->DetalheRegister(D);
    }
    auto* VisDetalhe = dynamic_cast<TnFrmVisual*>(Form);
    if (auto* VisMestre = dynamic_cast<TnFrmVisual*>(AMestre); VisDetalhe != nullptr && VisMestre != nullptr) {
        // The handler holds a plain pointer to the master, so the master must outlive the detail
        // form or the event must be cleared first.
        VisDetalhe->AfterSetHintEvent = [VisMestre](const QString& AHint) { VisMestre->OnAfterSetHintEvent(AHint); };
        if (VisDetalhe->nStatusBar() != nullptr) {
            VisDetalhe->nStatusBar()->SetVisible(false);
        }
    }
    Posicionar(Form, AMestre, AClasse, AContainer, true);
    SemFechar(Form);
    if (AFetchDemanda) {
        ADetalhe->Refresh();
    }
    Form->SetColor(AMestre->Color());
    return Form;
}

// An empty suffix is not derived from the master here. As modules are reused by name and suffix,
// docking the same class twice needs different suffixes.
TCustomForm* CriarFormDetalhePagina(const QString& AClasse, TCustomForm* AMestre, const QString& ASufixo,
                                    TWinControl* AContainer) {
    TnDM* M = CriarDMSufixo(AClasse, AcaoDoDetalhe(AClasse, AMestre), ASufixo);
    if (M == nullptr) {
        throw EnClassNotFound(QStringLiteral("Formulário '%1' não encontrado!").arg(AClasse));
    }
    TCustomForm* Form = FormDoModulo(M);
    // Only a data form demands a data-bound master; any other form can be docked into any master.
    if (auto* D = dynamic_cast<TnFrmVisDataSet*>(Form)) {
        auto* MestreDados = dynamic_cast<TnFrmVisDataSet*>(AMestre);
        if (MestreDados == nullptr) {
            throw EInvalidCast(QStringLiteral("O formulário mestre não é um formulário de dados."));
        }
        MestreDados->DetalheRegister(D);
    }
    Posicionar(Form, AMestre, AClasse, AContainer, false);
    SemFechar(Form);
    return Form;
}

}  // namespace nUtilForm
