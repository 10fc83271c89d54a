#pragma once
// The builder's tool windows (value editor, add-table) as the editor windows that host the
// builder drive them.
#include "queryeditor/npqQueryEditor.h"

namespace npqToolWindows {

// Shown ones are hidden off the Query page; hidden ones come back on it.
inline void FollowPage(TnpqQueryEditor* Editor, bool OnQueryPage) {
    const auto Next = [OnQueryPage](TnpqDialogStatus S) {
        if (!OnQueryPage && S == npqDialogShow) return npqDialogHide;
        if (OnQueryPage && S == npqDialogHide) return npqDialogShow;
        return S;
    };
    if (Next(Editor->ValueEditorStatus()) != Editor->ValueEditorStatus()) {
        Editor->SetValueEditorStatus(Next(Editor->ValueEditorStatus()));
    }
    if (Next(Editor->AddTableStatus()) != Editor->AddTableStatus()) {
        Editor->SetAddTableStatus(Next(Editor->AddTableStatus()));
    }
}

// Closes both; with OnlyShown, only a shown one (a minimised window).
inline void Close(TnpqQueryEditor* Editor, bool OnlyShown) {
    if (!OnlyShown || Editor->ValueEditorStatus() == npqDialogShow) {
        Editor->SetValueEditorStatus(npqDialogClose);
    }
    if (!OnlyShown || Editor->AddTableStatus() == npqDialogShow) {
        Editor->SetAddTableStatus(npqDialogClose);
    }
}

}  // namespace npqToolWindows
