#include "platform/widgets/TabSet.h"

#include <QSignalBlocker>
#include <QTabBar>

#include "platform/widgets/Application.h"

TARNEX_IMPLEMENT_CLASS(TTabSet) {
    P.Integer("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex).Default(-1);
}

TTabSet::TTabSet(TComponent* AOwner) : TWinControl(AOwner), FTabs(std::make_unique<TStringList>()) {
    FBar = new QTabBar;
    FBar->setShape(QTabBar::RoundedSouth);
    FBar->setExpanding(false);
    FBar->setDrawBase(false);
    SetWidget(FBar);
    SetBounds(0, 0, 185, 21);
    FTabs->SetOnChange(MakeEvent(this, &TTabSet::TabsChanged));
    QObject::connect(FBar, &QTabBar::currentChanged, FBar, [this](int Index) {
        if (FSyncing) {
            return;
        }
        rtl::GuardEvent(this, [&] {
            const Integer Old = FTabIndex;
            SetTabIndex(Index);
            if (FTabIndex != Index || FTabIndex == Old) {
                ShowTabIndex();
            }
        });
    });
}

TTabSet::~TTabSet() {
    FTabs->SetOnChange(TNotifyEvent());
    DetachWidget();
}

void TTabSet::SetTabIndex(Integer Value) {
    if (Value < -1 || Value >= FTabs->Count() || Value == FTabIndex) {
        return;
    }
    bool Allow = true;
    if (OnChange) {
        OnChange(this, Value, Allow);
    }
    if (Allow) {
        FTabIndex = Value;
    }
    ShowTabIndex();
}

void TTabSet::TabsChanged(TObject*) {
    const QSignalBlocker Block(FBar);
    FSyncing = true;
    while (FBar->count() > 0) {
        FBar->removeTab(FBar->count() - 1);
    }
    for (Integer I = 0; I < FTabs->Count(); ++I) {
        FBar->addTab(FTabs->Strings(I));
    }
    FSyncing = false;
    if (FTabIndex >= FTabs->Count()) {
        FTabIndex = FTabs->Count() - 1;
    }
    ShowTabIndex();
}

void TTabSet::ShowTabIndex() {
    const QSignalBlocker Block(FBar);
    FSyncing = true;
    FBar->setCurrentIndex(FTabIndex);
    FSyncing = false;
}
