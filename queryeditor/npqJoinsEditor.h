#pragma once
// TnpqJoinsEditor: the joins diagram of the query builder and of the data-model window. Each live
// table of the schema is a TnpqTableForm window on a scrollable canvas (its geometry kept in the
// table), each live join field pair a four-point line with an arrowhead at the right table. A
// click selects a pair, the canvas menu adds, renames and removes tables and edits and removes
// joins, and tables dragged from the add-table window land where they are dropped.
//
//   auto* Joins = new TnpqJoinsEditor(Panel);
//   Joins->SetParent(Panel);
//   Joins->SetDataModel(Model);            // where the tables come from
//   Joins->SetSchema(Query);               // a TnpqQuery, or the model itself with IsDataModel
//
// Without a schema (or, for adding, a data model) every operation does nothing.
#include <QString>
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/CanvasBox.h"

class TPopupMenu;
class TMenuItem;
class TnpqSchema;
class TnpqModel;
class TnpqJoinField;
class TnpqTableForm;
class TfrmnpqJoin;
class TfrmnpqField;
class TfrmnpqAddTable;

TARNEX_ENUM(TnpqDialogStatus, npqDialogClose, npqDialogShow, npqDialogHide)

using TnpqRenameTableEvent = TEvent<void(TObject* Sender, const QString& sTableAlias, const QString& sTableRename)>;

class TnpqJoinsEditor : public TCanvasScrollBox {
    TARNEX_CLASS(TnpqJoinsEditor, TCanvasScrollBox)
public:
    explicit TnpqJoinsEditor(TComponent* AOwner = nullptr);
    ~TnpqJoinsEditor() override;

    // Canvas constants.
    static constexpr Integer DefaultTableWidth = 115;
    static constexpr Integer DefaultTableHeight = 165;
    static constexpr Integer StubLength = 10;
    static constexpr Integer ArrowSize = 5;
    static constexpr double SlantTolerance = 3.0;

    TnpqSchema* Schema() const { return fSchema; }
    // Clears the windows, then shows Value's live tables (unless nullptr).
    void SetSchema(TnpqSchema* Value);
    TnpqModel* DataModel() const { return fDataModel; }
    void SetDataModel(TnpqModel* Value) { fDataModel = Value; }
    bool IsDataModel() const { return fIsDataModel; }
    // "Editar Campos" and its separator show only in data-model mode.
    void SetIsDataModel(bool Value);
    TnpqDialogStatus AddTableStatus() const { return fAddTableStatus; }
    void SetAddTableStatus(TnpqDialogStatus Value);

    bool IsChanged = false;
    TNotifyEvent OnDeleteTable;
    TNotifyEvent OnDblClickField;
    TnpqRenameTableEvent OnRenameTable;

    TPopupMenu* popMenu = nullptr;
    TMenuItem* popAddTable = nullptr;
    TMenuItem* popRemoveTable = nullptr;
    TMenuItem* popRenameTable = nullptr;
    TMenuItem* popLine1 = nullptr;
    TMenuItem* popEditJoin = nullptr;
    TMenuItem* popRemoveJoin = nullptr;
    TMenuItem* popLine2 = nullptr;
    TMenuItem* popEditFields = nullptr;
    TMenuItem* popLine3 = nullptr;
    TMenuItem* popHelp = nullptr;

    void LoadSchema();
    // Frees every table window (last first); the dialogs stay.
    void ClearTables();
    // A window for table sTableName (bIsNew: a data-model table the schema takes in first, else
    // an alias of the schema) at (iLeft, iTop); 0 for a size: 115 x 165.
    void AddTable(const QString& sTableName, bool bIsNew, Integer iLeft, Integer iTop, Integer iHeight,
                  Integer iWidth);
    TnpqTableForm* GetTableForm(const QString& sTableAlias) const;
    // The window whose field list has a selected row.
    TnpqTableForm* GetSelectedTableForm() const;
    // The points of every live pair whose two windows show, then the lines painted.
    void CalcJoins();
    void SetWorkspace(Integer iWidth, Integer iHeight);
    // The workspace and the lines on Canvas.
    void PaintJoins(TCanvas* Canvas);
    // The pair under the client point (X, Y) selected, every other one cleared; the pair hit or
    // nullptr. Nothing is painted.
    TnpqJoinField* HitTest(Integer X, Integer Y);
    bool RemoveJoin();
    // True only when the user confirmed and the table went.
    bool RemoveTable();
    void ShowJoinsEditor(bool bShowMessage);
    void ShowFieldsEditor();
    void ShowRenameEditor();
    void ShowPopupMenu(TObject* Sender, Integer X, Integer Y);
    void UpdateFieldStatus(const QString& sTableAlias, const QString& sFieldAlias, bool IsActive);
    void DragDropEvent(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void UpdateTable() {}
    void UpdateAllTable() {}

    // The dialogs once made (nullptr before).
    TfrmnpqJoin* JoinForm() const { return fJoinForm; }
    TfrmnpqField* FieldForm() const { return fFieldForm; }
    TfrmnpqAddTable* AddTableForm() const { return fAddTableForm; }
    // The canvas's drawing surface (lent the paint device while the canvas paints).
    TControlCanvas* JoinsCanvas() const { return fCanvas.get(); }
    // Where ShowPopupMenu last opened the menu, on the screen.
    TPoint LastPopupPoint;

    // Canvas events, public for the windows and tests: a press of any button at (X, Y) selects;
    // the right button opens the menu there.
    void JoinsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void JoinsDblClick(TObject* Sender);
    void JoinsDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);

protected:
    void PaintWindow(TCanvas* Canvas) override;
    // Focusing a table window never scrolls the canvas.
    void ScrollInView(TControl*) override {}

private:
    friend class TnpqTableForm;
    friend class TfrmnpqAddTable;
    // The row's y in the window: inside the list, in the caption bar for a row scrolled above the
    // top, at the list's bottom for one below; -1 for an alias not listed.
    Integer FieldRowY(TnpqTableForm* Form, const QString& sFieldAlias, Integer iItemHeight, Integer iTitleHeight) const;
    void ShowAddTable();
    void ShowRenameQuery(TnpqTableForm* Form);
    void ShowRenameDataModel(TnpqTableForm* Form);
    void MenuAddTable(TObject*);
    void MenuRemoveTable(TObject*);
    void MenuRenameTable(TObject*);
    void MenuEditJoin(TObject*);
    void MenuRemoveJoin(TObject*);
    void MenuEditFields(TObject*);
    void MenuHelp(TObject*);

    std::unique_ptr<TControlCanvas> fCanvas;
    TnpqSchema* fSchema = nullptr;
    TnpqModel* fDataModel = nullptr;
    bool fIsDataModel = false;
    TfrmnpqJoin* fJoinForm = nullptr;
    TfrmnpqField* fFieldForm = nullptr;
    TfrmnpqAddTable* fAddTableForm = nullptr;
    TnpqDialogStatus fAddTableStatus = npqDialogClose;
};
