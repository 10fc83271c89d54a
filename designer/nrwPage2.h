#pragma once
// TfrmnrwDesign: the Page Designer tool window of the design surface, on four tabs: the section
// list ("&Organizar"), the placing tools and the field, parameter and variable lists
// ("&Adicionar"), the property grid and the caption editor ("&Personalizar") and four report
// attributes ("Layout"). It changes the layout only through the surface's operations.
//
//   TnrwLayout L(Form);
//   L.SetDesigner(nrwDesignerShow);        // creates the window, fills its lists, shows it
//   L.DesignerForm()->cmdLabel->Click();   // the next click on the page places a label
#include <QString>
#include <array>

#include "designer/nrwPage1.h"
#include "platform/widgets/Grids.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TColorDialog;
class TComboBox;
class TEdit;
class TFontDialog;
class TLabel;
class TListBox;
class TMenuItem;
class TNotebook;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TStringGrid;
class TSynEdit;
class TTabSet;
class TTabSheet;

// One row the property grid can show.
struct TnrwDesignProperty {
    QString Name;  // at most 10 characters
    Byte Category = 0;
    TnrwValueType Kind = nrwValueName;
    Word ItemMask = 0;
};

class TfrmnrwDesign : public TForm {
    TARNEX_CLASS(TfrmnrwDesign, TForm)
public:
    static constexpr int ToolCount = 14;
    static constexpr Integer CaptionLimit = 240;

    explicit TfrmnrwDesign(TComponent* AOwner = nullptr);
    ~TfrmnrwDesign() override;

    // The surface the window works on (not owned).
    TnrwLayout* Layout() const { return fLayout; }
    void SetLayout(TnrwLayout* Value) { fLayout = Value; }

    // The armed tool (a tool button), none for the pointer.
    TObject* PlaceSender = nullptr;

    // When different: stored and every cell editor hidden.
    void SetSelectedCount(int Value);
    int SelectedCount() const { return fSelectedCount; }
    // Fills the property grid for the item (none clears it).
    void SetSelectedObject(TnrwControl* Value);
    TnrwControl* SelectedObject() const { return fSelectedObject; }
    // The names of the page's items, sorted.
    void LoadNames();
    // The section list from the surface's slots.
    void LoadSections();
    // Shows main page Page; with Caption the caption editor (caret at the start), else the
    // property page when Page is 2.
    void ShowPage(Integer Page, bool Caption = false);
    // The three lists through the surface's LoadFields ('F', 'P' sorted, 'V').
    void LoadLists();
    // The Layout page's boxes from the surface's attributes ("" for Atividade 0).
    void FillLayoutBoxes();

    // The 14 tools in the window's order.
    std::array<TSpeedButton*, ToolCount> Tools() const;

    // Event handlers, public so that the surface and scripts can drive them.
    void FormShow(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    // The grids, names list, caption editor and calculate box follow the window; the cell
    // editors and the section button are hidden.
    void FormResize(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void tabMainChange(TObject* Sender);
    void grdSectionsSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    // Both grids: navy bold headings in the first column (the editors follow the selection).
    void GridDrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
    void cmdSectionsClick(TObject* Sender);
    void cmdAddClick(TObject* Sender);
    void cmdDeleteClick(TObject* Sender);
    void TabSet1Change(TObject* Sender, Integer NewTab, bool& AllowChange);
    void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ListDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    // The hint of the entry under the point (parameters: caption " - " hint).
    void ListMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void EditLayoutChange(TObject* Sender);
    void ButtonTipoRelatorioClick(TObject* Sender);
    void ButtonAtividadeClick(TObject* Sender);
    void mnuTopClick(TObject* Sender);
    void mnuHideClick(TObject* Sender);
    void mnuSetupClick(TObject* Sender);
    void mnuFontClick(TObject* Sender);
    void mnuHelpClick(TObject* Sender);
    void grdValuesSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    // Key filter of the number rows: digits only, and none that would overflow an integer.
    void grdValuesKeyPress(TObject* Sender, QChar& Key);
    // Applies a typed cell text at once.
    void grdValuesSetEditText(TObject* Sender, Integer ACol, Integer ARow, const QString& Value);
    void cmbEnabledChange(TObject* Sender);
    void cmbAlignChange(TObject* Sender);
    void cmbColorChange(TObject* Sender);
    void cmbShapeStyleChange(TObject* Sender);
    void cmbBarcodeStyleChange(TObject* Sender);
    void cmdNameClick(TObject* Sender);
    void cmdFontClick(TObject* Sender);
    void cmdFileClick(TObject* Sender);
    // The chart editor on the chart item; confirmed, the report is marked changed.
    void cmdEditGraficoClick(TObject* Sender);
    void cmbNamesChange(TObject* Sender);
    void tabValuesChange(TObject* Sender, Integer NewTab, bool& AllowChange);
    // The caption editor's key filter (240 characters for labels and rich texts).
    void memCaptionKeyPress(TObject* Sender, QChar& Key);
    // Commits a modified caption editor to the shown item.
    void CommitCaption();

    // The colour entry's index (0..15) or 16 for any other colour, and an entry's colour.
    static Integer ColorIndex(TColor Color);
    static TColor IndexColor(Integer Index);

    TPageControl* tabMain = nullptr;
    TStringGrid* grdSections = nullptr;
    TSpeedButton* cmdSections = nullptr;
    TPanel* panSections = nullptr;
    TButton* cmdAdd = nullptr;
    TButton* cmdDelete = nullptr;
    TPanel* panObjects = nullptr;
    TSpeedButton* cmdPointer = nullptr;
    TSpeedButton* cmdLabel = nullptr;
    TSpeedButton* cmdMemo = nullptr;
    TSpeedButton* cmdRectangle = nullptr;
    TSpeedButton* cmdCircle = nullptr;
    TSpeedButton* cmdHorzLine = nullptr;
    TSpeedButton* cmdVertLine = nullptr;
    TSpeedButton* cmdImage = nullptr;
    TSpeedButton* cmdDate = nullptr;
    TSpeedButton* cmdTime = nullptr;
    TSpeedButton* cmdPageNo = nullptr;
    TSpeedButton* cmdPageCount = nullptr;
    TSpeedButton* cmdGrafico = nullptr;
    TSpeedButton* cmdBarCode = nullptr;
    TSpeedButton* cmdRichEditor = nullptr;
    TPanel* panFields1 = nullptr;
    TListBox* lstFields = nullptr;
    TListBox* lstParams = nullptr;
    TListBox* lstVars = nullptr;
    TPanel* panFields2 = nullptr;
    TCheckBox* chkCaption = nullptr;
    TLabel* labCalculate = nullptr;
    TComboBox* cmbCalculate = nullptr;
    TTabSet* TabSet1 = nullptr;
    TPanel* panNames = nullptr;
    TComboBox* cmbNames = nullptr;
    TNotebook* nbkValues = nullptr;
    TStringGrid* grdValues = nullptr;
    TSynEdit* memCaption = nullptr;
    TTabSet* tabValues = nullptr;
    TComboBox* cmbEnabled = nullptr;
    TComboBox* cmbAlign = nullptr;
    TComboBox* cmbColor = nullptr;
    TComboBox* cmbShapeStyle = nullptr;
    TComboBox* cmbBarcodeStyle = nullptr;
    TSpeedButton* cmdName = nullptr;
    TSpeedButton* cmdFont = nullptr;
    TSpeedButton* cmdFile = nullptr;
    TSpeedButton* cmdEditGrafico = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EditAtividade = nullptr;
    TButton* ButtonAtividade = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* EditTipoRelatorio = nullptr;
    TButton* ButtonTipoRelatorio = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EditExpressao = nullptr;
    TLabel* LabelAtributos = nullptr;
    TEdit* EditAtributosConfig = nullptr;
    TFontDialog* dlgFont = nullptr;
    TColorDialog* dlgColor = nullptr;
    TPopupMenu* popMenu = nullptr;
    TMenuItem* mnuTop = nullptr;
    TMenuItem* mnuHide = nullptr;
    TMenuItem* mnuSetup = nullptr;
    TMenuItem* mnuFont = nullptr;
    TMenuItem* mnuHelp = nullptr;

    const TnrwDesignProperty& Property(Integer Index) const { return fProperty[static_cast<std::size_t>(Index)]; }

private:
    void ToolClick(TObject* Sender);
    void HideEditors();
    // The editor of the row's kind over the property cell (col 1, ARow).
    void ShowEditor(Integer ARow);
    // The kind in the hidden column of a row, -1 on group and empty rows.
    Integer RowKind(Integer ARow) const;
    void SetSecondTab(const QString& Text);
    void RemoveSecondTab();
    void ApplyColor(Integer Kind, TColor Color);

    int fSelectedCount = -1;
    TnrwControl* fSelectedObject = nullptr;
    std::array<QString, 10> fCategory;  // 1..9
    std::array<TnrwDesignProperty, 18> fProperty;
    TnrwLayout* fLayout = nullptr;
    bool fFillingLayout = false;
    bool fFilling = false;
};
