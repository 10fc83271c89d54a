#pragma once
// TNotebook: pages shown one at a time, chosen by name (the page's caption) or by index, with no
// tabs. Each page is a container filling the notebook; only the active page is visible.
//
//   auto* Paginas = new TNotebook(Form);
//   Paginas->SetParent(Form);
//   Paginas->SetAlign(alClient);
//   TPage* Resumo = Paginas->AddPage("Resumo");
//   Paginas->AddPage("Detalhe");
//   Paginas->SetActivePage("Detalhe");
#include <QString>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"

class TNotebook;

// One page of a notebook; its caption is the name the notebook finds it by.
class TPage : public TWinControl {
    TARNEX_CLASS(TPage, TWinControl)
public:
    explicit TPage(TComponent* AOwner = nullptr);
    TNotebook* Notebook() const;
};

class TNotebook : public TWinControl {
    TARNEX_CLASS(TNotebook, TWinControl)
public:
    // 150 x 150, no pages.
    explicit TNotebook(TComponent* AOwner = nullptr);

    // A new last page owned by the notebook's owner (the notebook without one). The first page
    // added becomes the active one.
    TPage* AddPage(const QString& Caption);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // EListError out of range.
    TPage* Pages(int Index) const;
    // The page of that caption (ignoring case); -1 / nullptr when none.
    int IndexOfPage(const QString& Caption) const;
    TPage* FindPage(const QString& Caption) const;

    // -1 without pages. A value out of range changes nothing, as on the platform.
    Integer PageIndex() const { return FPageIndex; }
    void SetPageIndex(Integer Value);
    // The caption of the active page ("" without pages); an unknown name changes nothing.
    QString ActivePage() const;
    void SetActivePage(const QString& Value);

    // After the active page changed.
    TNotifyEvent OnPageChanged;

protected:
    void Resize() override;
    void ControlInserted(TControl* AControl) override;
    void ControlRemoving(TControl* AControl) override;

private:
    void ShowActive();
    void PlacePages();
    std::vector<TPage*> FPages;
    Integer FPageIndex = -1;
};
