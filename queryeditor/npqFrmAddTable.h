#pragma once
// TfrmnpqAddTable: the non-modal "Adicionar Tabela" window of the joins canvas: a database list
// and its tables, dragged (or double-clicked) onto the canvas. Closing it tells the canvas
// (AddTableStatus) once.
#include "platform/widgets/Forms.h"

class TComboBox;
class TListBox;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TnpqJoinsEditor;

class TfrmnpqAddTable : public TForm {
    TARNEX_CLASS(TfrmnpqAddTable, TForm)
public:
    explicit TfrmnpqAddTable(TComponent* AOwner = nullptr);
    ~TfrmnpqAddTable() override;

    TPanel* pnlMain = nullptr;
    TComboBox* cmbDatabase = nullptr;
    TListBox* lstTables = nullptr;
    TPopupMenu* popMenu = nullptr;
    TMenuItem* mnuStayOnTop = nullptr;
    TMenuItem* mnuHide = nullptr;
    TMenuItem* mnuSystemTables = nullptr;
    TMenuItem* mnuHelp = nullptr;
    // Set once the window told the canvas that it closes.
    bool IsClosing = false;
    // Data-model mode: the selected database's tables from the data model, sorted; an error
    // is shown and the list keeps what it got.
    void cmbDatabaseClick(TObject* Sender);
    // Left button: a drag starts past the drag distance (not for an empty list or an error
    // line); right button: the popup menu.
    void lstTablesMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // The selected table, dropped on the canvas at (10, 10).
    void lstTablesDblClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void mnuStayOnTopClick(TObject* Sender);
    void mnuHideClick(TObject* Sender);
    void mnuSystemTablesClick(TObject* Sender);
    // The data model's help, topic 1015 (also F1).
    void mnuHelpClick(TObject* Sender);

    // Whether the window is kept above the others ("&Sempre visível").
    bool StayOnTop() const { return FStayOnTop; }
    TnpqJoinsEditor* JoinsEditor() const;

private:
    void SetStayOnTop(bool Value);
    bool FStayOnTop = false;
};
