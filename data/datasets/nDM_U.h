#pragma once
// TnDM: the base data module. It keeps who created it (FFrmClient, FAction, FForm), its fixed
// activity and the usage-time switch, and the open-notice flag; subclasses refresh their data
// and name the selection fields they depend on. Every live module is in one process-wide list.
//
//   for (TnDM* DM : TnDM::ModulosVivos()) DM->Refresh();
//
// Threads: modules belong to the main thread; the list itself is safe to read from any thread.
#include <QString>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/Component.h"

class TnDM : public TComponent {
    TARNEX_CLASS(TnDM, TComponent)
public:
    explicit TnDM(TComponent* AOwner = nullptr);
    ~TnDM() override;

    // Component name of the form that was active when the module was created; empty when none.
    QString FFrmClient;
    // Fixed activity: non-zero overrides every other source of the activity.
    SmallInt FAtividadeFixa = 0;
    // The action that opened the module and the form that presents it (not owned; nullptr when
    // none).
    TComponent* FAction = nullptr;
    TComponent* FForm = nullptr;
    // The notices of the open moment were already fetched for this module.
    bool JaAvisouEntrada = false;

    // Inverts the per-company decision of the usage-time control.
    bool ControleTempoInvertido() const { return FControleTempoInvertido; }
    void SetControleTempoInvertido(bool Value) { FControleTempoInvertido = Value; }

    // Reloads the module's data; nothing in the base.
    virtual void Refresh();
    // The selection fields the module depends on, separated by ";"; empty in the base.
    virtual QString PegarVerificaSelecao();

    // Any published property of the module's class read and written by name, by the rules of
    // nUtilRTTI; an unknown name raises "TnDM.GetRttiProperty: Propriedade <name> não encontrada."
    // (SetRttiProperty likewise) and changes nothing. Implemented in nDMPropriedades_U.cpp.
    QVariant GetRttiProperty(const QString& AProperty);
    void SetRttiProperty(const QString& AProperty, const QVariant& AValor);

    // The modules alive now, in creation order.
    static std::vector<TnDM*> ModulosVivos();

private:
    bool FControleTempoInvertido = false;
};

namespace nDM_U {
// Checks that the user may run the action (raises EnDireitoUsuario when not); empty: allowed.
inline constinit nUtil::TGanchoRotina<void(TComponent* Acao)> GanchoChecarDireitoAcao;

// The data module of the registered class NomeClasse: the live module named NomeClasse without its
// first letter ("T") + Sufixo when there is one, else a new one of that name owned as the ad-hoc
// query modules are (nUtilDB::DonoModulos). Criado tells which. The action's rights are checked
// first when an action is given. An unknown class raises EClassNotFound; a class that is not a
// TnDM, "A classe %s não deriva de TnDM!".
TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao, const QString& Sufixo, bool& Criado);
TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao = nullptr, const QString& Sufixo = QString());
}  // namespace nDM_U
