#pragma once
// TnFrmSplashTarnex: the product's start-up form: borderless, a background picture nImageFundo
// (700 x 467) with the application name and the item texts over it. Shown without waiting.
//
//   auto* Splash = rtl::CreateForm<TnFrmSplashPrelvo>(nullptr);
//   Splash->Show();
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/nFrm_U.h"

class QImage;
class TImage;
class TLabel;

class TnFrmSplashTarnex : public TnFrm {
    TARNEX_CLASS(TnFrmSplashTarnex, TnFrm)
public:
    explicit TnFrmSplashTarnex(TComponent* AOwner = nullptr);
    ~TnFrmSplashTarnex() override;

    TImage* nImageFundo = nullptr;
    TLabel* nLbAppName = nullptr;
    // One label per item, in order (made when the form is created).
    std::vector<TLabel*> nLbItens;

    // The item texts presented; base none.
    virtual QStringList GetListaSplashItens();
    // The application name presented; base "TARNEX".
    virtual QString GetAppName();

    // Fills the picture, the name and the items.
    void FormCreate(TObject* Sender) override;
};

namespace nFrmSplashTarnex_U {
// Our splash picture: a 700 x 467 gradient with the suite's mark, drawn in code.
QImage ImagemFundo();
}  // namespace nFrmSplashTarnex_U
