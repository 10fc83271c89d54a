#pragma once
// TfrmnpqAddTable: the non-modal "Adicionar Tabela" window of the joins canvas: a database list
// and its tables, dragged onto the canvas. Closing it tells the canvas (AddTableStatus) once.
#include "platform/widgets/Forms.h"

class TComboBox;
class TListBox;
class TnpqJoinsEditor;

class TfrmnpqAddTable : public TForm {
    TARNEX_CLASS(TfrmnpqAddTable, TForm)
public:
    explicit TfrmnpqAddTable(TComponent* AOwner = nullptr);
    ~TfrmnpqAddTable() override;

    TComboBox* cmbDatabase = nullptr;
    TListBox* lstTables = nullptr;
    // Set once the window told the canvas that it closes.
    bool IsClosing = false;
    // Data-model mode: the selected database's tables from the data model.
    void cmbDatabaseClick(TObject* Sender);
    // Left button: a table drags from the list.
    void lstTablesMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TnpqJoinsEditor* JoinsEditor() const;
};
