#pragma once
// TnFrmTempo: the small tool window of the usage-time manager ("Tempo de uso atual"): which
// company and activity are counted and the time of the current pair. Its position is kept in
// section "TnFrmTempo" of the base ini file ("Left", "Top").
#include <QString>

#include "platform/widgets/Forms.h"

class TLabel;
class TImage;
class TnDM;

class TnFrmTempo : public TForm {
    TARNEX_CLASS(TnFrmTempo, TForm)
public:
    explicit TnFrmTempo(TComponent* AOwner = nullptr);
    // Writes "Left" and "Top" back and frees the activity module it made.
    ~TnFrmTempo() override;

    // "Empresa selecionada" / "Global", the activity's description / "Atividade: Global", and
    // "Tempo: hh:mm:ss,zzz".
    void SetarInfos(SmallInt AEmpresa, SmallInt AAtividade, Int64 ATempo);
    // "Atividade: <code>", or "000 " + DESCRATIVIDADE from the module "TnOrgDCAtividade" (made once
    // by name; when it cannot be made it is never tried again).
    QString DescricaoAtividade(SmallInt AAtividade);
    bool NaoTemDCAtividade() const { return FNaoTemDCAtividade; }

    TLabel* nLabel1 = nullptr;
    TLabel* nLabel2 = nullptr;
    TLabel* nLabel3 = nullptr;
    TImage* nImgTempo = nullptr;

private:
    bool FNaoTemDCAtividade = false;
    TnDM* FDCAtividade = nullptr;
};
