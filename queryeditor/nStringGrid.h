#pragma once
// TnStringGrid: the property grids of the query builder's tool windows. A string grid with a
// popup menu of its own that the in-place cell editor takes too (right click inside a cell being
// edited opens the grid's menu, not the editor's), the cell rectangles the cell editors are
// placed over, and OnTopLeftChanged when the grid scrolls.
//
//   auto* Grid = new TnStringGrid(Form);
//   Grid->SetParent(Form);
//   Grid->SetPopupMenu(popMenu);
//   Grid->OnTopLeftChanged = [](TObject*) { /* hide the cell editors */ };
#include <QPointer>
#include <QWidget>

#include "platform/widgets/Grids.h"

class QObject;
class QPoint;
class TPopupMenu;

class TnStringGrid : public TStringGrid {
    TARNEX_CLASS(TnStringGrid, TStringGrid)
public:
    explicit TnStringGrid(TComponent* AOwner = nullptr);
    ~TnStringGrid() override;

    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    // The cell (ACol, ARow) in the grid's client coordinates (empty for a cell out of view).
    TRect CellRect(Integer ACol, Integer ARow) const;
    // Scrolls the grid so that the cell shows (OnTopLeftChanged when it moved).
    void ScrollInView(Integer ACol, Integer ARow);
    // The text of an open in-place editor goes into its cell now (the cell takes it otherwise
    // only when the editor closes).
    void CommitEdit();
    // The in-place editor made last while it lives, else nullptr.
    QWidget* InplaceEditor() const;

    // The grid scrolled.
    TNotifyEvent OnTopLeftChanged;

protected:
    // An in-place editor was made for a cell: it takes the grid's popup menu.
    virtual void CreateEditor(QWidget* Editor);
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void PopupAt(QWidget* Source, const QPoint& Pos);
    void ApplyMenuPolicy(QWidget* Target);
    TPopupMenu* FPopupMenu = nullptr;
    QPointer<QWidget> FEditor;
};
