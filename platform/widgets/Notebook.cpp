/*
 * Stacks pages on top of one another and shows only the active one. Giving a TPage the notebook as
 * its parent is what adds it: ControlInserted lists it in FPages and ControlRemoving takes it out,
 * so AddPage only creates, captions and parents it. FPageIndex is an index into that list, -1 once
 * the last page is gone, and ShowActive must follow each change to it or to the list.
 */
#include "platform/widgets/Notebook.h"

#include <QWidget>
#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

TARNEX_IMPLEMENT_CLASS(TPage) {}

TPage::TPage(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    SetBounds(0, 0, 150, 150);
}

TNotebook* TPage::Notebook() const {
    return dynamic_cast<TNotebook*>(Parent());
}

TARNEX_IMPLEMENT_CLASS(TNotebook) {
    P.Integer("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex);
    P.Event("OnPageChanged", &TNotebook::OnPageChanged);
}

TNotebook::TNotebook(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    SetBounds(0, 0, 150, 150);
}

TPage* TNotebook::AddPage(const QString& Caption) {
    // The page gets the notebook's own owner, so both belong to the same component; a notebook
    // without an owner owns the page itself.
    auto* Page = new TPage(Owner() != nullptr ? Owner() : this);
    Page->SetCaption(Caption);
    Page->SetParent(this);
    return Page;
}

TPage* TNotebook::Pages(int Index) const {
    if (Index < 0 || Index >= PageCount()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return FPages[static_cast<std::size_t>(Index)];
}

int TNotebook::IndexOfPage(const QString& Caption) const {
    for (int I = 0; I < PageCount(); ++I) {
        if (rtl::SameText(FPages[static_cast<std::size_t>(I)]->Caption(), Caption)) {
            return I;
        }
    }
    return -1;
}

TPage* TNotebook::FindPage(const QString& Caption) const {
    const int Index = IndexOfPage(Caption);
    return Index < 0 ? nullptr : FPages[static_cast<std::size_t>(Index)];
}

void TNotebook::SetPageIndex(Integer Value) {
    // An unknown caption given to SetActivePage arrives here as -1 and so changes nothing. Adding
    // or removing pages bypasses this method and does not fire OnPageChanged.
    if (Value < 0 || Value >= PageCount() || Value == FPageIndex) {
        return;
    }
    FPageIndex = Value;
    ShowActive();
    OnPageChanged(this);
}

QString TNotebook::ActivePage() const {
    return FPageIndex < 0 ? QString() : FPages[static_cast<std::size_t>(FPageIndex)]->Caption();
}

void TNotebook::SetActivePage(const QString& Value) {
    SetPageIndex(IndexOfPage(Value));
}

void TNotebook::Resize() {
    PlacePages();
    inherited::Resize();
}

void TNotebook::ControlInserted(TControl* AControl) {
    inherited::ControlInserted(AControl);
    auto* Page = dynamic_cast<TPage*>(AControl);
    if (Page == nullptr) {
        return;
    }
    FPages.push_back(Page);
    const TRect R = ClientRect();
    Page->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    // The first page becomes active; later ones are hidden by ShowActive until chosen.
    if (FPageIndex < 0) {
        FPageIndex = 0;
    }
    ShowActive();
}

void TNotebook::ControlRemoving(TControl* AControl) {
    const auto It = std::find(FPages.begin(), FPages.end(), AControl);
    if (It != FPages.end()) {
        const auto Index = static_cast<Integer>(It - FPages.begin());
        FPages.erase(It);
        // Keeps the same page active where it can. With A, B, C and B active at 1, removing A
        // moves B to 0, while removing B makes C active, now at 1. With C active, removing C
        // leaves B.
        if (FPageIndex >= PageCount()) {
            FPageIndex = PageCount() - 1;
        } else if (Index < FPageIndex) {
            --FPageIndex;
        }
        ShowActive();
    }
    inherited::ControlRemoving(AControl);
}

void TNotebook::ShowActive() {
    for (int I = 0; I < PageCount(); ++I) {
        FPages[static_cast<std::size_t>(I)]->SetVisible(I == FPageIndex);
    }
}

void TNotebook::PlacePages() {
    const TRect R = ClientRect();
    for (TPage* Page : FPages) {
        Page->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool NotebookClassesRegistered =
    (rtl::RegisterClasses({TNotebook::StaticClass(), TPage::StaticClass()}), true);
}  // namespace
