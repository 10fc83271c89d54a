#pragma once
// TnFrmSplashPrelvo: the report launcher's splash: "GERADOR DE RELATÓRIOS" and the suite's seven
// module areas.
#include "launcher/nFrmSplashTarnex_U.h"

class TnFrmSplashPrelvo : public TnFrmSplashTarnex {
    TARNEX_CLASS(TnFrmSplashPrelvo, TnFrmSplashTarnex)
public:
    explicit TnFrmSplashPrelvo(TComponent* AOwner = nullptr) : TnFrmSplashTarnex(AOwner) {}
    QStringList GetListaSplashItens() override;
    QString GetAppName() override;
};
