// Inner reports: report code prints another report into the same store as a continuation of
// the current output, then both reports get their state back.
#include <QScopeGuard>
#include <memory>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

const QString ReportProperty = QStringLiteral("nrwReport");

// Parameters held across a run that may free them: each freed one leaves the list.
class THeldParams : public TComponent {
public:
    explicit THeldParams(std::vector<TnpqParamItem*> Items) : FItems(std::move(Items)) {
        for (TnpqParamItem* Item : FItems) {
            Item->FreeNotification(this);
        }
    }
    ~THeldParams() override {
        for (TnpqParamItem* Item : FItems) {
            Item->RemoveFreeNotification(this);
        }
    }
    THeldParams(const THeldParams&) = delete;
    THeldParams& operator=(const THeldParams&) = delete;

    const std::vector<TnpqParamItem*>& Items() const { return FItems; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) {
            std::erase(FItems, AComponent);
        }
    }

private:
    std::vector<TnpqParamItem*> FItems;
};

}  // namespace

void TnrwReport::nrwReportAfterParams(TObject* Sender) {
    auto* Inner = dynamic_cast<TnrwReport*>(Sender);
    if (Inner != nullptr && !Inner->DisplayParams()) {
        Inner->CompileParamsSave(false);
    }
}

void TnrwReport::RepInterno(TComponent* _AnDM) {
    if (_AnDM == nullptr) {
        return;
    }
    const TPropInfo* Prop = rtl::GetPropInfo(_AnDM, ReportProperty);
    TnrwReport* R = Prop != nullptr && Prop->Kind == tkClass ? dynamic_cast<TnrwReport*>(Prop->GetObject(_AnDM)) : nullptr;
    if (R == nullptr) {
        throw EnpqError(QStringLiteral("Erro: %1 não tem um relatório publicado em nrwReport.").arg(_AnDM->ClassName()));
    }
    // A report inside itself, or inside a report it is running, would recurse without end.
    if (R == this || R->FInnerActive) {
        throw EnpqError(QStringLiteral("Erro: O relatório %1 já está em execução e não pode ser executado dentro de "
                                       "outro relatório.")
                            .arg(R->ReportName));
    }
    if (!FCSLIsPageEnd) {
        SetCSLIsPageEnd(true);
    }
    TnrwPreview* Shared = Preview();
    // What the inner report lends, and what the outer report and the preview give up.
    const TNotifyEvent InnerAfterParams = R->OnAfterParams;
    TnrwPreview* const InnerPreview = R->Preview();
    TnFraListaMensagem* const InnerMessages = R->nFraListaMensagem();
    TnpqPowerParam* const InnerSet = R->Params();
    // The inner report's own separators, which its run may free.
    const THeldParams InnerSeparators(InnerSet != nullptr ? InnerSet->SeparadoresLista()
                                                          : std::vector<TnpqParamItem*>());
    const bool InnerSeparatorsUsed = InnerSet != nullptr && InnerSet->SeparadoresUsar();
    const double PreviewGridX = Shared != nullptr ? Shared->Store().fGridX : 0;
    const double PreviewGridY = Shared != nullptr ? Shared->Store().fGridY : 0;
    FInnerActive = true;
    R->FInnerActive = true;
    // The inner report writes its page keys into the outer list; the outer holds the inner's
    // own list meanwhile.
    R->FChaveQuebraPaginaListas.swap(FChaveQuebraPaginaListas);
    const auto Restore = qScopeGuard([&, R, SavedGridX = GridX, SavedGridY = GridY] {
        R->SetDisplayParams(true);
        R->ActualPageNo = 0;
        R->PageCount = 0;
        R->IgnorarInicio = false;
        R->IgnorarFinal = false;
        R->SetPreview(InnerPreview);
        // The shared preview's handlers are the outer report's again.
        BindPreviewEvents(Preview(), true);
        R->OnAfterParams = InnerAfterParams;
        R->SetnFraListaMensagem(InnerMessages);
        R->FChaveQuebraPaginaListas.swap(FChaveQuebraPaginaListas);
        if (InnerSet != nullptr) {
            InnerSet->SeparadoresAssign(InnerSeparators.Items());
            InnerSet->SetSeparadoresUsar(InnerSeparatorsUsed);
        }
        GridX = SavedGridX;
        GridY = SavedGridY;
        if (Preview() != nullptr) {
            Preview()->Store().fGridX = PreviewGridX;
            Preview()->Store().fGridY = PreviewGridY;
        }
        R->FInnerActive = false;
        FInnerActive = false;
    });
    R->SetDisplayParams(false);
    R->SetPreview(Shared);
    R->OnAfterParams = [this](TObject* Sender) { nrwReportAfterParams(Sender); };
    R->IgnorarInicio = true;
    R->IgnorarFinal = true;
    R->ActualPageNo = ActualPageNo;
    R->SetDelphiIni(DelphiIni());
    R->SetnFraListaMensagem(nFraListaMensagem());
    // The inner report's captions name the outer report's split values.
    if (InnerSet != nullptr) {
        InnerSet->SeparadoresAssign(Params() != nullptr ? Params()->SeparadoresLista()
                                                        : std::vector<TnpqParamItem*>());
    }
    // Configured first, so that its first configuration does not put back "1".
    R->ReportForConfigParams();
    R->ReportForParam()->SetValue(ReportForParam()->Value());
    GridX = R->GridX;
    GridY = R->GridY;
    if (Shared != nullptr) {
        Shared->Store().fGridX = R->GridX;
        Shared->Store().fGridY = R->GridY;
    }
    if (!IsPageCounted) {
        R->PageCount = PageCount;
    }
    R->Execute(QString());
    SetDelphiIni(R->DelphiIni());
    ActualPageNo = R->ActualPageNo;
    if (!IsPageCounted) {
        PageCount = R->PageCount;
    }
}

void TnrwReport::RepInterno(const QString& _AClassName) {
    const TClass Class = rtl::GetClass(_AClassName);
    if (Class == nullptr || !Class->InheritsFrom(TComponent::StaticClass())) {
        throw EnpqError(QStringLiteral("Erro: Classe %1 não registrada como módulo de relatório.").arg(_AClassName));
    }
    const std::unique_ptr<TObject> Module(Class->CreateInstance(nullptr));
    RepInterno(static_cast<TComponent*>(Module.get()));
}
