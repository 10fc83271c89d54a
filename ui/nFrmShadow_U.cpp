/*
 * Dims the main form with a translucent grey form, which FormCreate fits to it through OnCreate.
 */
#include "ui/nFrmShadow_U.h"

#include "platform/widgets/Application.h"

TARNEX_IMPLEMENT_CLASS(TnFrmShadow) {
    P.Method("FormCreate", &TnFrmShadow::FormCreate);
}

TnFrmShadow::TnFrmShadow(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("nFrmShadow"));
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("Shadow"));
    SetColor(clGray);
    SetAlphaBlend(true);
    SetAlphaBlendValue(130);
    SetClientWidth(862);
    SetClientHeight(606);
    OnCreate = MakeEvent(this, &TnFrmShadow::FormCreate);
}

void TnFrmShadow::FormCreate(TObject*) {
    // The bounds are copied once, so later moves are not followed; without a main form the
    // constructor's size stays.
    if (const TCustomForm* Principal = rtl::Application().MainForm())
        SetBounds(Principal->Left(), Principal->Top(), Principal->Width(), Principal->Height());
}
