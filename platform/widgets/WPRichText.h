#pragma once
// A small paged word processor over the rich edit and the rich-text engine: the data-aware
// editor TDBWPRichText shows its document as pages on white paper (the page size and margins
// are the document's own, \paperw ... \margb, A4 with 2.5 cm margins by default), with a tool
// bar, a centimetre ruler for indents and tab stops, a vertical ruler, a list of default actions,
// a page-properties dialog and one process-wide table of Portuguese texts.
//
//   auto* Editor = new TDBWPRichText(Form);
//   auto* Barra = new TWPToolBar(Form);
//   Barra->SetRtfEdit(Editor);            // its buttons act on the editor and follow the caret
//   Editor->DoCommand(wpcInsertRow);      // what each button runs
//
// Tables are QTextTables with fixed column widths; the commands act on the table at the caret.
#include <QHash>
#include <QMargins>
#include <QString>
#include <functional>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/GraphicControl.h"
#include "platform/widgets/RichEdit.h"

class QTextTable;
class QWidget;
class TColorBox;
class TPopupMenu;
class TComboBox;
class TDBWPRichText;
class TToolButton;

// What the tool bar's buttons and the default actions run.
TARNEX_ENUM(TWPCommand, wpcNew, wpcOpen, wpcSave, wpcPrint, wpcPrintSetup, wpcZoomIn, wpcZoomOut, wpcUndo,
            wpcRedo, wpcCopy, wpcCut, wpcPaste, wpcFind, wpcReplace, wpcCreateTable, wpcSelectRow,
            wpcInsertRow, wpcDeleteRow, wpcInsertColumn, wpcDeleteColumn, wpcSelectColumn, wpcSplitCell,
            wpcCombineCells, wpcBordersOff, wpcBordersOn, wpcBordersInner, wpcBordersOuter, wpcBorderLeft,
            wpcBorderRight, wpcBorderTop, wpcBorderBottom, wpcBullets, wpcNumbering, wpcBold, wpcItalic,
            wpcUnderline, wpcLeft, wpcRight, wpcJustify, wpcCenter)
TARNEX_ENUM(TWPLayoutMode, wplayNormal, wplayFullLayout)

namespace rtl {
// The word processor's Portuguese texts by key ("Bold" -> "Negrito"): one table for the
// process, never installed or freed by a window. A key the table lacks answers itself.
QString WPText(const QString& Key);
const QHash<QString, QString>& WPTexts();
// The key of each command's hint and action caption ("Bold", "InsertRow"...).
QString WPCommandKey(TWPCommand Command);
// Twips and pixels at 96 per inch (15 twips a pixel); a centimetre is 567 twips.
inline double TwipsToPixels(double Twips) { return Twips / 15.0; }
inline int PixelsToTwips(double Pixels) { return static_cast<int>(Pixels * 15.0 + (Pixels < 0 ? -0.5 : 0.5)); }
inline constexpr double PixelsPerCm = 96.0 / 2.54;
}  // namespace rtl

// The holder of the Portuguese table for a form: Active and Language are kept for the form's
// settings; the texts are always the process's (rtl::WPText).
class TWPLanguageControl : public TComponent {
    TARNEX_CLASS(TWPLanguageControl, TComponent)
public:
    explicit TWPLanguageControl(TComponent* AOwner = nullptr);
    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    const QString& Language() const { return FLanguage; }
    void SetLanguage(const QString& Value) { FLanguage = Value; }
    QString Text(const QString& Key) const { return rtl::WPText(Key); }

private:
    bool FActive = true;
    QString FLanguage = QStringLiteral("BR");
};

// The writing attributes at the caret (what it types next, or the selection).
class TWPWritingAttributes {
public:
    explicit TWPWritingAttributes(TDBWPRichText* Edit) : FEdit(Edit) {}
    bool HasStyle(TFontStyle Style) const;
    void AddStyle(TFontStyle Style);
    void RemoveStyle(TFontStyle Style);
    TParaAlignment Alignment() const;
    void SetAlignment(TParaAlignment Value);

private:
    TDBWPRichText* FEdit;
};

class TWPToolBar;
class TWPRuler;
class TWPVertRuler;

class TDBWPRichText : public TDBRichEdit {
    TARNEX_CLASS(TDBWPRichText, TDBRichEdit)
public:
    // A4 with 2.5 cm margins, in twips.
    static constexpr int DefaultPaperWidth = 11906;
    static constexpr int DefaultPaperHeight = 16838;
    static constexpr int DefaultMargin = 1418;

    explicit TDBWPRichText(TComponent* AOwner = nullptr);
    ~TDBWPRichText() override;

    // ---- Pages ----
    TWPLayoutMode LayoutMode() const { return FLayoutMode; }
    void SetLayoutMode(TWPLayoutMode Value);
    TColor PaperColor() const { return FPaperColor; }
    void SetPaperColor(TColor Value);
    // Room around the pages and between them, in twips (144 by default).
    int PageOffset() const { return FPageOffset; }
    void SetPageOffset(int Twips);
    int PageGap() const { return FPageGap; }
    void SetPageGap(int Twips);
    // The document's page size and margins, in twips (the defaults where the text gives none).
    rtl::TRtfPageSetup PageSetup() const;
    // Written into the document (and so into its RTF); the record goes into edit.
    void SetPageSetup(const rtl::TRtfPageSetup& Value);
    // Pages the editor shows.
    int PageCount() const;
    // Page N (0-based) in the viewport's coordinates: the paper's rectangle.
    QRect PageRect(int Page) const;
    // Where the text area starts horizontally, in the viewport's coordinates.
    int TextLeft() const;
    int Zoom() const { return FZoom; }

    // ---- Writing attributes and commands ----
    TWPWritingAttributes* WritingAttributes() { return &FAttributes; }
    // Refreshes the linked tool bar and rulers from the caret.
    void ShowFocusValues();
    // Runs a command; false when it did nothing (no table at the caret, record not editable...).
    bool DoCommand(TWPCommand Command);
    // Puts the record into edit for a change; false when it cannot be changed.
    bool BeginChange();
    // A table of Cols x Rows at the caret, fixed column widths sharing the text width, borders on.
    bool InsertTable(int Cols, int Rows);
    QTextTable* CurrentTable() const;
    // Column and row sizes of the table at the caret, in pixels.
    bool SetColumnWidth(int Column, double Pixels);
    bool SetRowHeight(int Row, double Pixels);
    // The x of the right edge of a column of T in the viewport, and the column whose edge is at X
    // (within 3 pixels; -1: none). A press there drags the edge.
    int ColumnEdge(QTextTable* T, int Column) const;
    int ColumnEdgeAt(QTextTable* T, int X) const;
    // The same for a row's bottom edge (y in the viewport), and the table's top.
    int RowEdge(QTextTable* T, int Row) const;
    int RowEdgeAt(QTextTable* T, int Y) const;
    int TableTop(QTextTable* T) const;
    // Sets the left indent of the paragraphs at the caret, in pixels.
    void SetLeftIndentPixels(double Pixels);
    void AddTabStop(double Pixels, QTextOption::TabType Kind = QTextOption::LeftTab);

    // ---- Pictures ----
    // Selects the picture at Pos; false when none is there.
    bool SelectPicture(Integer Pos);
    // The picture selected alone; its position or -1.
    Integer SelectedPicture() const;
    // Width and height in pixels; with KeepRatio the height follows the width.
    bool ResizePicture(double Width, double Height, bool KeepRatio);
    // Moves the selected picture to the character position To (as counted before the move).
    bool MovePicture(Integer To);
    bool DeletePicture();

    // ---- Links and merge fields ----
    // The link being hovered (-1: none), by start position.
    Integer HotLink() const { return FHotLink; }
    // The character format the link at Pos shows with (blue, red while hot, underlined).
    QColor LinkColorAt(Integer Pos) const;
    // Sets the text of every merge field from OnMailMergeGetText (while loading: no change).
    void MergeText();
    TEvent<void(TObject* Sender, const QString& FieldName, QString& Text)> OnMailMergeGetText;

    // ---- Files and printing ----
    // The text on the current printer as a job named Caption, one printer page per page shown.
    void PrintPages(const QString& Caption);
    // The print dialog, then the pages; false when cancelled.
    bool PrintWithDialog(const QString& Caption);

    TActionList* ActionList() const { return FActionList; }
    void SetActionList(TActionList* Value) { FActionList = Value; }
    TWPToolBar* WPToolBar() const { return FToolBar; }
    void SetWPToolBar(TWPToolBar* Value) { FToolBar = Value; }
    TWPRuler* WPRuler() const { return FRuler; }
    void SetWPRuler(TWPRuler* Value) { FRuler = Value; }
    TWPVertRuler* VertRuler() const { return FVertRuler; }
    void SetVertRuler(TWPVertRuler* Value) { FVertRuler = Value; }
    // Lays the pages out again (page size, margins, paper).
    void ApplyPageLayout();

    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void SetWidgetText(const QString& Value) override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void PlaceGaps();
    void FindLinks();
    void ShowLinks();
    bool TableCommand(TWPCommand Command);
    bool BorderCommand(TWPCommand Command);
    void FocusValuesChanged();
    friend class TWPWritingAttributes;
    TWPWritingAttributes FAttributes{this};
    TWPLayoutMode FLayoutMode = wplayFullLayout;
    TColor FPaperColor = clWhite;
    int FPageOffset = 144;
    int FPageGap = 144;
    int FZoom = 100;
    bool FApplying = false;
    TActionList* FActionList = nullptr;
    TWPToolBar* FToolBar = nullptr;
    TWPRuler* FRuler = nullptr;
    TWPVertRuler* FVertRuler = nullptr;
    std::vector<QWidget*> FGaps;  // grey bands over the page gaps and beside the paper
    struct TLinkRange {
        Integer Start;
        Integer Length;
    };
    std::vector<TLinkRange> FLinkRanges;
    Integer FHotLink = -1;
    // A column (or row) edge being dragged from FDragX (y for a row) at FDragWidth (height).
    int FDragColumn = -1;
    int FDragRow = -1;
    int FDragX = 0;
    double FDragWidth = 0;
};

// The tool bar: lists (font, size from 10, font, background and paragraph colours), the state
// buttons and the action, edit, table and outline buttons, hints from the Portuguese table.
class TWPToolBar : public TPanel {
    TARNEX_CLASS(TWPToolBar, TPanel)
public:
    explicit TWPToolBar(TComponent* AOwner = nullptr);
    TDBWPRichText* RtfEdit() const { return FEdit; }
    void SetRtfEdit(TDBWPRichText* Value);
    // The button of a command; nullptr when the bar has none.
    TToolButton* Button(TWPCommand Command) const;
    TComboBox* FontName() const { return FFontName; }
    TComboBox* FontSize() const { return FFontSize; }
    TColorBox* FontColor() const { return FFontColor; }
    TColorBox* BackColor() const { return FBackColor; }
    TColorBox* ParColor() const { return FParColor; }
    // The two rows of buttons (0: lists, states and outline; 1: actions, edit and tables).
    TToolBar* Row(int Index) const { return Index == 0 ? FRow1 : FRow2; }
    // The state buttons, lists and enabled commands from the editor's caret.
    void UpdateStates();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Clicked(TObject* Sender);
    void ListChanged(TObject* Sender);
    TDBWPRichText* FEdit = nullptr;
    TToolBar* FRow1 = nullptr;
    TToolBar* FRow2 = nullptr;
    std::vector<std::pair<TWPCommand, TToolButton*>> FButtons;
    TComboBox* FFontName = nullptr;
    TComboBox* FFontSize = nullptr;
    TColorBox* FFontColor = nullptr;
    TColorBox* FBackColor = nullptr;
    TColorBox* FParColor = nullptr;
    bool FUpdating = false;
};

// The horizontal ruler in centimetres: the left, first-line and right indent markers of the
// paragraph at the caret, its tab stops, and interval marks. Dragging a marker sets its indent;
// a click elsewhere sets a tab stop of TabKind there.
class TWPRuler : public TGraphicControl {
    TARNEX_CLASS(TWPRuler, TGraphicControl)
public:
    explicit TWPRuler(TComponent* AOwner = nullptr);
    TDBWPRichText* RtfEdit() const { return FEdit; }
    void SetRtfEdit(TDBWPRichText* Value);
    QTextOption::TabType TabKind() const { return FTabKind; }
    void SetTabKind(QTextOption::TabType Value) { FTabKind = Value; }
    // The ruler x of a length from the text's left edge, in pixels, and back.
    int XOf(double Pixels) const;
    double PixelsAt(int X) const;
    // The left indent marker's x.
    int LeftIndentX() const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDBWPRichText* FEdit = nullptr;
    QTextOption::TabType FTabKind = QTextOption::LeftTab;
    int FDragStart = -1;
    int FDragX = -1;
};

// The vertical ruler in centimetres: each shown page's margins, following page and scroll.
class TWPVertRuler : public TGraphicControl {
    TARNEX_CLASS(TWPVertRuler, TGraphicControl)
public:
    explicit TWPVertRuler(TComponent* AOwner = nullptr);
    TDBWPRichText* RtfEdit() const { return FEdit; }
    void SetRtfEdit(TDBWPRichText* Value);
    // The first page shown and where its paper starts on the ruler.
    int FirstPage() const;
    int PageTop() const;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDBWPRichText* FEdit = nullptr;
};

// The default actions: one action per command ("WPABold1", "WPACopy1", "WPAPaste1", ...) in an
// action list of their own, acting on RtfEdit, and the editor's menu of the clipboard and table
// actions.
class TWPDefaultActions : public TComponent {
    TARNEX_CLASS(TWPDefaultActions, TComponent)
public:
    explicit TWPDefaultActions(TComponent* AOwner = nullptr);
    TActionList* ActionList() const { return FList; }
    TDBWPRichText* RtfEdit() const { return FEdit; }
    // Gives the editor the action list and the menu.
    void SetRtfEdit(TDBWPRichText* Value);
    TAction* Action(const QString& Name) const;
    TPopupMenu* PopupMenu() const { return FMenu; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TActionList* FList = nullptr;
    TPopupMenu* FMenu = nullptr;
    TDBWPRichText* FEdit = nullptr;
};

// The page-properties dialog: paper width and height and the four margins in centimetres
// ("Propriedades da página"), through the interaction service.
class TWPPagePropDlg : public TComponent {
    TARNEX_CLASS(TWPPagePropDlg, TComponent)
public:
    explicit TWPPagePropDlg(TComponent* AOwner = nullptr);
    TDBWPRichText* RtfEdit() const { return FEdit; }
    void SetRtfEdit(TDBWPRichText* Value);
    // Asks each value; true when all were answered and applied. A value that is not a number
    // of centimetres (0 to 55,88) refuses the whole dialog with "Valor inválido: <text>".
    bool Execute();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDBWPRichText* FEdit = nullptr;
};
