/*
 * Puts one popup menu over a table view and the editors it opens, and reports scrolling. A
 * polished child of the viewport reaches CreateEditor through WidgetEvent and is kept in FEditor;
 * SetPopupMenu sets the menu policy of viewport and editor alike, and a right click on either ends
 * in PopupAt. CellRect, ScrollInView and CommitEdit go straight to the view and its model.
 */
#include "queryeditor/nStringGrid.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

#include "platform/widgets/Menus.h"

TARNEX_IMPLEMENT_CLASS(TnStringGrid) {
    P.Event("OnTopLeftChanged", &TnStringGrid::OnTopLeftChanged);
}

TnStringGrid::TnStringGrid(TComponent* AOwner) : TStringGrid(AOwner) {
    QTableView* View = TableView();
    for (QScrollBar* Bar : {View->verticalScrollBar(), View->horizontalScrollBar()}) {
        // The handler is tested at each signal, so it may be set, replaced or emptied after
        // construction.
        QObject::connect(Bar, &QScrollBar::valueChanged, View, [this] {
            if (OnTopLeftChanged) {
                OnTopLeftChanged(this);
            }
        });
    }
    QWidget* Port = View->viewport();
    // Qt sends this signal only under Qt::CustomContextMenu, so the connection stays idle until
    // ApplyMenuPolicy finds a menu.
    QObject::connect(Port, &QWidget::customContextMenuRequested, Port,
                     [this, Port](const QPoint& Pos) { PopupAt(Port, Pos); });
}

TnStringGrid::~TnStringGrid() {
    OnTopLeftChanged.Clear();
}

void TnStringGrid::SetPopupMenu(TPopupMenu* Value) {
    if (!SetReference(FPopupMenu, Value)) {
        return;
    }
    ApplyMenuPolicy(TableView()->viewport());
    if (QWidget* Editor = InplaceEditor()) {
        ApplyMenuPolicy(Editor);
    }
}

void TnStringGrid::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) {
        // Emptied before ApplyMenuPolicy, which reads FPopupMenu to choose the policy.
        FPopupMenu = nullptr;
        ApplyMenuPolicy(TableView()->viewport());
    }
}

void TnStringGrid::ApplyMenuPolicy(QWidget* Target) {
    Target->setContextMenuPolicy(FPopupMenu != nullptr ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TnStringGrid::PopupAt(QWidget* Source, const QPoint& Pos) {
    if (FPopupMenu != nullptr) {
        const QPoint Global = Source->mapToGlobal(Pos);
        FPopupMenu->Popup(Global.x(), Global.y());
    }
}

TRect TnStringGrid::CellRect(Integer ACol, Integer ARow) const {
    QTableView* View = TableView();
    const QRect Cell = View->visualRect(View->model()->index(ARow, ACol));
    if (!Cell.isValid()) {
        return TRect();
    }
    // The viewport lies inside the view's frame and headers, so its offset is added. A cell at
    // (40, 20), 100 wide, in a viewport at (1, 1) spans x from 41 to 141, the right edge
    // exclusive.
    const QPoint At = View->viewport()->mapTo(View, Cell.topLeft());
    return TRect(At.x(), At.y(), At.x() + Cell.width(), At.y() + Cell.height());
}

void TnStringGrid::ScrollInView(Integer ACol, Integer ARow) {
    QTableView* View = TableView();
    View->scrollTo(View->model()->index(ARow, ACol));
}

void TnStringGrid::CommitEdit() {
    QTableView* View = TableView();
    if (FEditor != nullptr && FEditor->isVisible() && View->currentIndex().isValid()) {
        View->itemDelegate()->setModelData(FEditor, View->model(), View->currentIndex());
    }
}

QWidget* TnStringGrid::InplaceEditor() const {
    return FEditor.data();
}

void TnStringGrid::CreateEditor(QWidget* Editor) {
    FEditor = Editor;
    ApplyMenuPolicy(Editor);
    // With Editor as context object, the connection ends when the editor is destroyed.
    QObject::connect(Editor, &QWidget::customContextMenuRequested, Editor,
                     [this, Editor](const QPoint& Pos) { PopupAt(Editor, Pos); });
}

bool TnStringGrid::WidgetEvent(QObject* Watched, QEvent* Event) {
    // The item view makes its cell editors as children of the viewport.
    if (Event->type() == QEvent::ChildPolished && Watched == TableView()->viewport()) {
        auto* Child = static_cast<QChildEvent*>(Event)->child();
        // The mark lets each child through once; a second pass would connect its menu signal
        // again.
        if (Child->isWidgetType() && Child->property("tnEditor").isNull()) {
            Child->setProperty("tnEditor", true);
            CreateEditor(static_cast<QWidget*>(Child));
        }
    }
    return inherited::WidgetEvent(Watched, Event);
}
