#pragma once
// TfrmnpqValueEditor: the "Editor de Coluna" tool window of the query builder panel, which owns
// it and drives it through ValueEditorStatus. This is the part the panel needs: the list of the
// grid's column aliases, the three pages, the column being edited, and the close that tells the
// panel once (IsClosing) and frees the window.
#include "platform/widgets/Forms.h"

class TComboBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TnpqQueryEditor;

class TfrmnpqValueEditor : public TForm {
    TARNEX_CLASS(TfrmnpqValueEditor, TForm)
public:
    explicit TfrmnpqValueEditor(TComponent* AOwner = nullptr);
    ~TfrmnpqValueEditor() override;

    TPanel* panNames = nullptr;
    TComboBox* cmbNames = nullptr;
    TPageControl* tabMain = nullptr;
    TTabSheet* tsValue = nullptr;
    TTabSheet* tsFilter = nullptr;
    TTabSheet* tsExpression = nullptr;

    // Set once the window told the panel that it closes.
    bool IsClosing = false;
    // The values-grid column being edited (0: none).
    Integer fGrid = 0;

    // The panel that owns the window, else nullptr.
    TnpqQueryEditor* QueryEditor() const;
    // The tables of the panel's current selection (the expression page's tree, later).
    void LoadTables();
    // The values-grid row selected and the column's model index (-1: an empty column).
    Integer fRow = 0;
    Integer fIndex = -1;
    // Takes values-grid column ACol as the column being edited.
    void LoadValue(Integer ACol);
    void LoadValue(Integer ACol, Integer ARow, Integer AIndex);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
