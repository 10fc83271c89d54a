#pragma once
// The framework's memo.
#include "platform/widgets/StdCtrls.h"

class TnMemo : public TMemo {
    TARNEX_CLASS(TnMemo, TMemo)
public:
    explicit TnMemo(TComponent* AOwner = nullptr);
    // 0: no limit; a typed character beyond it is dropped.
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    void SelectAll();
    void KeyPress(QChar& Key) override;

private:
    Integer FMaxLength = 0;
};
