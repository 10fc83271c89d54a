#pragma once
// Shared routines of the report viewer, the query model, the query editor, the report designer and
// the report engine: message and input dialogs, canvas and text helpers, small integer helpers,
// file lookup, default report fonts, the value-grid helpers, and the SQL vocabulary (captions,
// operator and aggregate words, name quoting, date literals, dataset SQL by published property,
// the reader of the "TnpqResource" resources and text helpers).
//
//   QString Sql = npqUtil::GetFilterOperSQL(npqFilterNotLike);          // "NOT LIKE"
//   QString Nome = npqUtil::QuoteName("Ano]Mes", npqQuoteBracket);       // "[Ano]]Mes]"
//
// Every routine is stateless and runs on the main thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/Grids.h"

class TCanvas;
class TCustomForm;
class TComboBox;
class TCheckBox;
class TComponent;
class TControl;
class TDataSet;
class TFont;
class TListBox;
class TMenuItem;
class TnpqSpinEdit;
class TnrwScapes;
class TnrwScapesList;
class TSpinEdit;
class TStrings;
class TWinControl;

// The exception of the query model; its messages begin "Erro: ".
TARNEX_DECLARE_EXCEPTION(EnpqError, Exception)

// Output, grouping and aggregate kind of a column.
TARNEX_ENUM(TnpqShow, npqShow, npqShowGroup, npqShowSum, npqShowCount, npqShowMin, npqShowMax, npqShowAverage,
            npqHide, npqHideGroup, npqHideSum, npqHideCount, npqHideMin, npqHideMax, npqHideAverage)
TARNEX_ENUM(TnpqSort, npqSortNone, npqSortAscending, npqSortDescending)
// Condition operators of filters, in their streamed order.
TARNEX_ENUM(TnpqFilterOper, npqFilterEqual, npqFilterBetween, npqFilterGT, npqFilterGE, npqFilterLT,
            npqFilterLE, npqFilterLike, npqFilterNotEqual, npqFilterNotBetween, npqFilterNotLike,
            npqFilterInclusion, npqFilterExists, npqFilterNotExists)
TARNEX_ENUM(TnpqJoinOper, npqJoinEqual, npqJoinGT, npqJoinGE, npqJoinLT, npqJoinLE, npqJoinNotEqual)
TARNEX_ENUM(TnpqJoinType, npqJoinInner, npqJoinLeft, npqJoinRight)
TARNEX_ENUM(TnpqQuoteType, npqQuoteNone, npqQuoteSingle, npqQuoteDouble, npqQuoteBracket)
TARNEX_ENUM(TnpqAlignment, npqaLeftJustify, npqaRightJustify, npqaCenter, npqaJustification)
// Fill modes of npqUtil::PadText and npqUtil::PlaceTextInLine.
enum TnpqFillMode : Integer { npqFillLeft = 0, npqFillRight = 1, npqFillCenter = 2, npqFillJustify = 3 };

namespace npqUtil {

// ---- Dialogs ----------------------------------------------------------------------------------

// The message form of nDialogs::nCreateMessageDialogBtns. When nUtil::RespostaDialogoModal is
// filled it sees the form first; when it clears its show flag, its answer is the result and the
// form is freed unshown. Otherwise the form is scaled to the screen, shown modally and freed; the
// result is its modal result.
TModalResult ShowMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
TModalResult ShowMessageDlgFmt(const QString& Fmt, const QVariantList& Args, TMsgDlgType DlgType,
                               TMsgDlgButtons Buttons);
// The input box (dialog units of "MS Sans Serif" 8): True and the edit's text in Value when
// confirmed with "&OK"; otherwise Value is kept.
bool InputQueryBox(const QString& ACaption, const QString& APrompt, QString& Value);

// ---- Canvas and text --------------------------------------------------------------------------

// Width of "A".."Z" + "a".."z" divided by 52, and their height, in the canvas font.
TSize GetAverageCharSize(TCanvas* Canvas);
// Text at (X, Y) in a copy of the canvas font turned by Angle tenths of a degree (counter-clockwise).
void TextOutAngle(TCanvas* Canvas, Integer X, Integer Y, Integer Angle, const QString& Text);
// The text (its first 255 characters) placed in Rect by Alignment, opaque, clipped to Rect:
// left at Rect.Left + DX, right at Rect.Right - width - 3, centred on the middle; top Rect.Top + DY.
void DrawCellText(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer DY, const QString& Text,
                  TAlignment Alignment);
// DrawText flags: left 0, right 2, centre 1, justification 7.
Cardinal AlignmentToDrawFlags(TnpqAlignment Alignment);
// Pixels at 96 dots per inch on the screen: Value * PixelsPerInch div 96.
Integer ScaleToScreen(Integer Value);
// Empty or only blanks (character 32).
bool IsBlank(const QString& Text);
QString RepeatChar(QChar Char, Integer Count);
// Every character a digit, ",", "-" or "." (True for an empty text).
bool IsNumberText(const QString& Text);
// "0" for a blank text; without the current decimal separator in the text, its first "." (or ",")
// becomes the separator when the separator is "," (or ".").
QString NormalizeDecimalSeparator(const QString& Text);

// ---- Integers and rectangles ------------------------------------------------------------------

Integer IntMin(Integer A, Integer B);
Integer IntMax(Integer A, Integer B);
bool IsBetween(Integer Value, Integer Low, Integer High);
// Adds Step to Counter and returns the new value.
Integer IncIndex(Integer& Counter, Integer Step);
bool PointInBounds(Integer X, Integer Y, Integer Left, Integer Top, Integer Right, Integer Bottom);
void OffsetRectBy(TRect& Rect, Integer DX, Integer DY);
// A report section's header index and its footer's: 0..7 <-> 51..44; -1 for any other index.
Integer MatchingSectionIndex(Integer Index);

// ---- Files, fonts, controls -------------------------------------------------------------------

// The program folder's file of that name when it exists, else the name as given.
QString FindSystemFile(const QString& FileName);
// With "X.INI" found in the program folder and a value "HELP" in its section "Settings":
// that value + "/" + the file name without folder; else the name as given.
QString FindHelpFile(const QString& HelpFile);
// Black "Courier New" of Size, bold above 13 points (nothing for no font).
void SetDefaultFixedFont(TFont* Font, Integer Size);
// True for no font, or for exactly what SetDefaultFixedFont makes (the name ignoring case).
bool IsDefaultFixedFont(const TFont* Font, Integer Size);
// The same with "Times New Roman", the default font of report labels.
void SetDefaultLabelFont(TFont* Font, Integer Size);
bool IsDefaultLabelFont(const TFont* Font, Integer Size);
bool ListBoxHasSelection(const TListBox* ListBox);
// List emptied, then every component owned by a form of the screen and then by a data module
// of the screen that is of Class or inherits from it, in ownership order.
void ListComponentsOfClass(TClass Class, QList<TComponent*>& List);
// Called after the editors and the preview have built their tool bars; nothing to adjust here.
void SetupToolbar(TWinControl* ToolBar);

// ---- Value grids (nothing happens for no grid) ------------------------------------------------

// Adds a row; with SelectNew the current row moves one down. The rows from the current one on
// move down one; the current row is emptied except column 0 (a copy of the row above).
void GridInsertRow(TStringGrid* Grid, bool SelectNew);
// Removes the current row: the rows below move up one.
void GridDeleteRow(TStringGrid* Grid);
// Moves row From to index To and selects it there.
void GridMoveRow(TStringGrid* Grid, Integer From, Integer To);
// Adds a column at Col (emptied in every row); with Select it becomes the current column.
void GridInsertCol(TStringGrid* Grid, Integer Col, bool Select);
void GridDeleteCol(TStringGrid* Grid, Integer Col);
// Empties every cell from Col and Row to the last column and row.
void GridClearCells(TStringGrid* Grid, Integer Col, Integer Row);
void GridEnableEditing(TStringGrid* Grid);
void GridDisableEditing(TStringGrid* Grid);
// Owner draw of the value grids: nothing for a row with blank column 0; column 0 on the button
// face, bold navy when column 2 holds "-1"; selected cells in white; text at (2, 3), left.
void GridDrawCell(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
// Editing off, then the editor control placed over (or beside) the cell and shown. Rect is the
// cell in the grid; the controls share the grid's parent.
void GridShowCellButton(TStringGrid* Grid, const TRect& Rect, TControl* Button);
void GridShowCellComboBox(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TComboBox* ComboBox);
// Checked when the cell holds "Sim" (ignoring case).
void GridShowCellCheckBox(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TCheckBox* CheckBox);
// A blank cell first becomes "1"; the spin edit takes the cell's integer value.
void GridShowCellSpinEdit(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TSpinEdit* SpinEdit);
// The same over the query builder's spin edit (SetSpinEditCell).
void GridShowCellSpinEdit(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TnpqSpinEdit* SpinEdit);
// The spin edit shows a cell's integer as it is; a cell that is no integer shows its minimum.
void SetSpinEditCell(TnpqSpinEdit* SpinEdit, const QString& Cell);
// Keeps a tool window above the others (or not); a shown window stays shown.
void SetFormStayOnTop(TCustomForm* Form, bool Value);
// A menu item owned by Owner, appended to Parent; Name may be nullptr (no name).
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const char* Name, const QString& Caption,
                       TNotifyEvent OnClick);
// The menu item's check flipped, the window kept above the others while it is checked; the check.
bool ToggleFormStayOnTop(TCustomForm* Form, TMenuItem* Item);

// ---- Captions ---------------------------------------------------------------------------------

QString GetShowCaption(TnpqShow Show);
// "Sem ordem" for npqSortNone only WithNone; empty otherwise.
QString GetSortCaption(TnpqSort Sort, bool WithNone);
QString GetAlignmentCaption(TAlignment Alignment);

// ---- SQL words --------------------------------------------------------------------------------

// The operator's SQL, keywords taken from npqWords::GetKeywords by position.
QString GetFilterOperSQL(TnpqFilterOper Oper);
// "SUM(", "COUNT(", "MIN(", "MAX(", "AVG("; hidden kinds only WithHidden; other kinds empty.
QString GetAggregateFunctions(TnpqShow Show, bool WithHidden);
// The operator with a blank on each side (" >= ").
QString GetComparisonOperators(TnpqJoinOper Oper);
// "INNER JOIN ", "LEFT OUTER JOIN ", "RIGHT OUTER JOIN ".
QString GetJoinKeyword(TnpqJoinType JoinType);
// Types whose literals are written in quotes.
bool IsQuotedFieldType(TFieldType Type);
bool IsNumericFieldType(TFieldType Type);

// ---- Names and literals -----------------------------------------------------------------------

// The name in single quotes, double quotes or brackets; the closing character inside the name is
// doubled (names come from files).
QString QuoteName(const QString& Name, TnpqQuoteType QuoteType);
// Text read as a date under the current settings (a year written with one or two digits at 2050
// or later goes back a century) and written with Format, then wrapped by WrapWithQuote. A text
// that does not read shows its error and ends the operation silently (rtl::Abort).
QString FormatDateLiteral(const QString& Format, const QString& Quote, const QString& Text);
// Quote with a ";": the part before it in front, the part after it behind; else Quote both sides.
QString WrapWithQuote(const QString& Text, const QString& Quote);
// From the short date format's first D, E, Y or M: 1 day first, 2 year first, 0 month first.
Integer GetDateOrder();

// ---- Datasets by published property -----------------------------------------------------------

// The published object property "SQL" as a list of texts; nullptr without one.
TStrings* GetDataSetSQL(const TDataSet* DataSet);
// False only when the published text property "DatabaseName" exists and is empty.
bool HasDataSetDatabaseName(const TDataSet* DataSet);
QString GetDataSetDatabaseName(const TDataSet* DataSet);

// ---- Resources --------------------------------------------------------------------------------

// Reads the program's resource of type "TnpqResource" and name Name (both ignoring case): with a
// list, every entry's text is added until id 0 and Text stays empty; without one, Text is the
// entry with id Id. Missing ids and damaged resources are shown in an error dialog and leave Text
// empty; a resource that is not there raises EnpqError.
void GetResourceText(QString& Text, const QString& Name, Integer Id, TStrings* List);
// The walk over a resource's bytes: entries of a 16-bit little-endian id (0 ends), a length byte
// and that many Windows-1252 characters. Raises EnpqError for a missing id or an entry that runs
// past the end (nothing is added to List then).
void ReadResourceText(const QByteArray& Data, QString& Text, const QString& Name, Integer Id, TStrings* List);

// ---- "table.field" names and prefixes in braces -----------------------------------------------

// Split at the first "."; without one the table is empty and the field is the text.
void SplitTableField(const QString& Text, QString& Table, QString& Field);
QString GetTablePart(const QString& Text);
QString GetFieldPart(const QString& Text);
QString JoinTableField(const QString& Table, const QString& Field);
// True when Text starts with "{"; with a "}" the prefix is what is between and the rest what follows
// (a single blank when empty); without one the prefix is empty and the rest is Text.
bool SplitBracePrefix(const QString& Text, QString& Prefix, QString& Rest);
QString JoinBracePrefix(const QString& Prefix, const QString& Text);

// ---- Lists and texts --------------------------------------------------------------------------

// "l=r" pairs up to the shorter list ("r=l" with Swap), joined by ";".
QString PairLists(const QStringList& Left, const QStringList& Right, bool Swap);
QString PairListsDefault(const QStringList& Left, const QStringList& Right);
QString SplitTwoTextsToList(const QString& LeftText, const QString& RightText, const QString& Separator);
// The value names of an enumeration, joined by CR LF.
QString EnumNamesToLines(const TEnumInfo& Info);
// 0 from Compare means found.
using TnpqListCompare = std::function<Integer(void* Context, void* Item)>;
// The first index from First to Last (-1: the list's first or last) whose item Compare answers
// with 0; -1 when none or the range is empty.
Integer FindListItem(const QList<void*>& List, void* Context, const TnpqListCompare& Compare, Integer First,
                     Integer Last);
// The text cut to Width and filled with the first character of Fill: mode 0 behind, 1 in front,
// 2 alternating (the first in front), 3 JustifyText; a negative width leaves the text.
QString PadText(const QString& Fill, const QString& Text, Integer Width, Integer Mode);
QString PadTextChar(QChar Fill, const QString& Text, Integer Width, Integer Mode);
// Widens the gaps of Fill between words, the rightmost first, until the text is Width long.
QString JustifyText(QChar Fill, const QString& Text, Integer Width);

// ---- Fixed-pitch text lines (text printing and the text export) -------------------------------

// The fill mode of a stored label's alignment byte: 1 centred, 2 right, 7 justified, else left.
Integer AlignmentToFillMode(Byte Alignment);
// Line with Text written over the 1-based columns Column .. Column + Width - 1, padded by Mode.
// A short line is first filled with blanks up to Column (so it ends with one blank after the
// text); a longer one loses Width characters there. Column 0 writes from column 1; a negative
// Column puts -Column - 1 blanks in front of the line and writes from column 1. A justified text
// that cannot be widened (a single word) is padded behind, so the rest of the line keeps its place.
// A negative Width inserts the text uncut and unpadded. Never fails; the caller bounds Column and
// Width.
//
//   PlaceTextInLine("abcdefgh", "XY", 3, 4, npqFillRight);   // "ab  XYgh"
QString PlaceTextInLine(const QString& Line, const QString& Text, Integer Column, Integer Width,
                        Integer Mode);
// PlaceTextInLine with the mode of AlignmentToFillMode.
QString PlaceAlignedText(const QString& Line, const QString& Text, Integer Column, Integer Width,
                         Byte Alignment);

// Replaces accented Latin-1 letters by their plain letter and "ª", "º" by "."; letters without a
// plain form (Å, Æ, Ø, å, æ, ø...) stay.
void RemoveAccents(QString& Text);

// The sequences of the generic text-only printer driver, by escape-set ordinal (13 entries,
// the 20 cpi one empty) when the data was read completely. That driver data does not exist on
// this platform: the list is emptied and the answer is False, so the "Nenhum" choice prints on a
// text printer without any sequence. PrinterIndex -1 is the current printer.
bool LoadDriverEscapes(QStringList& Sequences, Integer PrinterIndex);
// The same into an escape set: the set (its name too) is emptied and the answer is False here.
bool LoadDriverEscapes(TnrwScapes& Set, Integer PrinterIndex);

// True when the current printer of rtl::Printer() is a character-stream device (TECHNOLOGY with
// bit 2 set), False for a raster printer. EPrinter when there is no printer.
bool IsTextPrinter();

// The escape set of a text job: Index 0 the driver's sequences (LoadDriverEscapes with
// PrinterIndex, so an empty set here), 1 .. List.Count() a copy of List item Index - 1, any other
// Index an empty set.
void SelectEscapeSet(TnrwScapes& Set, const TnrwScapesList& List, Integer Index, Integer PrinterIndex);

// The value of an environment variable; empty when it is not set.
QString GetEnvVar(const QString& Name);

// Whether the report model lets reports with memo texts offer the print-mode parameter (text or
// graphic printing): always True.
bool CanChoosePrintMode();

// A filter item's two flags as one character: "0" neither, "1" inside WHERE only, "2" compound
// only, "3" both. A non-empty AText decodes its first character into the flags; an empty one
// encodes the flags given.
void FilterFlagsCode(QString& ACode, bool& ACompound, bool& AInWhere, const QString& AText);

// The control and every parent up to the top can take the focus, and the top one is showing.
bool CanFocusChain(const TWinControl* AControl);

// Whether the new document-portal flow is on (the marker switch of the configuration).
bool EhNovoPapira();

}  // namespace npqUtil
