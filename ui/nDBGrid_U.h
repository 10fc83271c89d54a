#pragma once
// TnDBGrid: the framework's data-bound grid. Each field it shows carries a field definition in its
// published "Definicao" property; the grid reads the definition's published properties by name
// (TabStop, CharCase, MaxLength, NomesValores, Hint, OnChange, OnEnter, OnExit), so this unit
// needs nothing of the data layer. A field class without "Definicao" makes those reads raise
// EPropertyError. It adds disabled columns, a title colour per column, a wheel step of 10
// records, Ctrl+E (text) / Ctrl+Alt+E (delimited) export through core's export hooks, and
// DepoisRecriarColunas after the columns were rebuilt.
#include <QString>
#include <memory>

#include "platform/widgets/DBGrids.h"

class TField;
class TnDBGrid;
class TnColumn;

class TnDBGridColumns : public TDBGridColumns {
    TARNEX_CLASS(TnDBGridColumns, TDBGridColumns)
public:
    explicit TnDBGridColumns(TDBGrid* Grid);
    TnColumn* Items(int Index) const;
    void SetItems(int Index, TnColumn* Value);
    TnDBGrid* Grid() const;
};

class TnColumn : public TColumn {
    TARNEX_CLASS(TnColumn, TColumn)
public:
    explicit TnColumn(TCollection* Collection);

    bool Enabled() const { return fEnabled; }
    // Disabled: grey font (the colour saved once), read-only, no tab stop; enabled: the saved
    // colour (0 when it was never disabled), editable, tab stop.
    void SetEnabled(bool Value);
    // The grid's tab stop of this column; writing also sets the field definition's TabStop, so it
    // survives the next layout.
    bool TabStop() const;
    void SetTabStop(bool Value);
    // The title's font bold (a required field); not streamed.
    bool TituloNegrito() const;
    void SetTituloNegrito(bool Value);
    TnDBGrid* Grid() const;

private:
    bool fEnabled = true;
    TColor fNotEnabledColor = 0;
};

// The grid's editor: letter case, hint and change event from the field definition, the lookup
// data list for lookup fields, Alt+Down for the ellipsis button, Ctrl+Enter swallowed.
class TDBGridInplaceEdit : public TInplaceEditList {
    TARNEX_CLASS(TDBGridInplaceEdit, TInplaceEditList)
public:
    explicit TDBGridInplaceEdit(TDBGrid* Grid);
    ~TDBGridInplaceEdit() override;

    void UpdateContents() override;
    void DropDown() override;
    void CloseUp(bool Accept) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // Created on the first lookup column edited.
    TDBLookupListBox* DataList() const { return FDataList.get(); }

private:
    std::unique_ptr<TDBLookupListBox> FDataList;
};

class TnDBGrid : public TDBGrid {
    TARNEX_CLASS(TnDBGrid, TDBGrid)
public:
    explicit TnDBGrid(TComponent* AOwner = nullptr);

    TnDBGridColumns* Columns() const;
    void SetColumns(TnDBGridColumns* Value) { TDBGrid::SetColumns(Value); }

    TNotifyEvent DepoisRecriarColunas;
    // The help topic of the grid (published); empty: its name.
    const QString& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& Value) { FHelpKeyword = Value; }
    TGridDrawingStyle nDrawingStyle() const { return FnDrawingStyle; }
    void SetnDrawingStyle(TGridDrawingStyle Value) { FnDrawingStyle = Value; }
    // Assigning a handler also sets DrawingStyle to nDrawingStyle.
    const TDrawColumnCellEvent& GetOnDrawColumnCell() const { return TDBGrid::OnDrawColumnCell; }
    void SetOnDrawColumnCell(const TDrawColumnCellEvent& Value);
    const TDrawDataCellEvent& GetOnDrawDataCell() const { return TDBGrid::OnDrawDataCell; }
    void SetOnDrawDataCell(const TDrawDataCellEvent& Value);

    // Also needs its form (when on one) to be visible and able to take the focus.
    bool CanFocus() const override;
    void LayoutChanged() override;
    virtual void DoDepoisRecriarColunas();

    // The field definition of Field (its published "Definicao"); EPropertyError when its class
    // has none.
    static TComponent* DefinicaoDoCampo(const TField* Field);

protected:
    std::unique_ptr<TInplaceEditList> CreateEditor() override;
    void SetColumnAttributes() override;
    void DrawCell(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) override;
    void ColEnter() override;
    void ColExit() override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    Integer GetEditLimit() const override;

private:
    void Exportar(bool Delimitado);
    void ChamarEventoDefinicao(const char* Nome);

    TGridDrawingStyle FnDrawingStyle = gdsClassic;
    QString FHelpKeyword;
};

namespace nDBGrid_U {
// The column of a TnDBGrid Control that shows Field; nullptr when Control is no such grid or no
// column shows it. The grid column hook of the field definitions (the data modules install it).
TCollectionItem* ColunaDoCampo(TComponent* Control, const TField* Field);
// A field counts as read-only for the grid when ReadOnly is set; a lookup field also when its
// key field (of its own dataset, named by KeyFields) is read-only or missing.
bool CampoSomenteLeitura(const TField* Field);
}  // namespace nDBGrid_U
