/*
 * Free helper functions used by the report and query code: message and input dialogs, canvas text,
 * string grid editing, SQL words and literals, dataset properties, packed text resources and
 * fixed-pitch text lines. They hold no state of their own, but several depend on the global
 * screen, printer and format settings. Text printing runs from PlaceAlignedText through
 * PlaceTextInLine and PadTextChar to JustifyText, each step narrowing the work to one line of a
 * given width. The grid functions share small row, column and cell primitives, and the
 * GridShowCell group turns the grid's own editor off before laying a control over a cell. Problems
 * the user should see go through ShowMessageDlg, which lets an installed hook answer in place of
 * the dialog.
 */
#include "viewer/npqUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/nTimer_U.h"
#include "core/nUtilConfig.h"
#include "core/nUtilMini/Textos.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/os/Process.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "ui/npqCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqWords.h"
#include "viewer/nrwScapes.h"

namespace npqUtil {

namespace {

// The keyword at a position of the list; empty when the list could not be loaded.
QString Keyword(Integer Position) {
    // A position outside the list gives an empty string instead of an error, so with an unloaded
    // list a plain operator comes out empty and a negated one keeps only its joining space.
    const TStrings* Words = npqWords::GetKeywords();
    return Position >= 0 && Position < Words->Count() ? Words->Strings(Position) : QString();
}

// Goes through ShowMessageDlg, so a hook installed for modal dialogs can also swallow these error
// messages.
void ShowError(const QString& Msg) {
    ShowMessageDlg(Msg, mtError, TMsgDlgButtons{mbOK});
}

// Copies text and object pointer together, column 0 included. The source row keeps both, so until
// it is emptied or overwritten two cells refer to the same object.
void CopyRow(TStringGrid* Grid, Integer From, Integer To) {
    for (Integer C = 0; C < Grid->ColCount(); ++C) {
        Grid->SetCells(C, To, Grid->Cells(C, From));
        Grid->SetObjects(C, To, Grid->Objects(C, From));
    }
}

void CopyCol(TStringGrid* Grid, Integer From, Integer To) {
    for (Integer R = 0; R < Grid->RowCount(); ++R) {
        Grid->SetCells(To, R, Grid->Cells(From, R));
        Grid->SetObjects(To, R, Grid->Objects(From, R));
    }
}

// Drops only the cell's reference to its object. The object is not deleted here, which is what
// lets rows be moved by copying them first and emptying the source afterwards.
void EmptyCell(TStringGrid* Grid, Integer C, Integer R) {
    Grid->SetCells(C, R, QString());
    Grid->SetObjects(C, R, nullptr);
}

// The style follows from the size: 13 gives a regular font, 14 a bold one. IsDefaultFont repeats
// this rule, so the two must be changed together.
void SetDefaultFont(TFont* Font, const QString& Name, Integer Size) {
    if (Font == nullptr) {
        return;
    }
    Font->SetColor(clBlack);
    Font->SetName(Name);
    Font->SetSize(Size);
    Font->SetStyle(Size > 13 ? TFontStyles{fsBold} : TFontStyles{});
}

// A missing font counts as default. The name is compared ignoring case, but colour, size and the
// whole style set must match what SetDefaultFont would have set.
bool IsDefaultFont(const TFont* Font, const QString& Name, Integer Size) {
    if (Font == nullptr) {
        return true;
    }
    const TFontStyles Expected = Size > 13 ? TFontStyles{fsBold} : TFontStyles{};
    return Font->Color() == clBlack && rtl::SameText(Font->Name(), Name) && Font->Size() == Size &&
           Font->Style() == Expected;
}

// The resource Name of type "TnpqResource" among the program's Qt resources, both ignoring case.
QString FindResourcePath(const QString& Name) {
    static const QString Type = QStringLiteral("TnpqResource");
    const QDir Root(QStringLiteral(":/"));
    // Qt resource paths are case-sensitive, so the folders and files are listed and compared
    // instead of opening a path built from Name. The result carries the real spelling, and a
    // matching folder without the file does not end the search.
    for (const QString& Folder : Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (Folder.compare(Type, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QDir Dir(QStringLiteral(":/") + Folder);
        for (const QString& File : Dir.entryList(QDir::Files)) {
            if (File.compare(Name, Qt::CaseInsensitive) == 0) {
                return Dir.filePath(File);
            }
        }
    }
    return QString();
}

// Position of the year among the numbers of a date text under the current short date format.
int YearField() {
    // Order 2 means the year comes first. With day or month first the year is taken as the third
    // number, index 2.
    return GetDateOrder() == 2 ? 0 : 2;
}

// True when the year of Text is written with one or two digits.
bool HasShortYear(const QString& Text) {
    // Collects the runs of digits, whatever separates them. With the day first, "05/03/49" gives
    // 05, 03 and 49, and the two-digit 49 makes the result true; "05/03/2049" gives false, and so
    // does a text with fewer than three numbers.
    QStringList Numbers;
    QString Current;
    for (const QChar C : Text) {
        if (C.isDigit()) {
            Current += C;
        } else if (!Current.isEmpty()) {
            Numbers.append(Current);
            Current.clear();
        }
    }
    // A number at the very end has no separator after it to store it, and with the year last that
    // number is the one being looked for.
    if (!Current.isEmpty()) {
        Numbers.append(Current);
    }
    const int Field = YearField();
    return Numbers.size() >= 3 && Numbers.at(Field).size() <= 2;
}

}  // namespace

// ---- Dialogs ----------------------------------------------------------------------------------

TModalResult ShowMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    // The form belongs to this function and is destroyed on every way out, so the hook must not
    // keep the pointer it is given.
    std::unique_ptr<TnMessageForm> Form(nDialogs::nCreateMessageDialogBtns(Msg, DlgType, Buttons));
    if (nUtil::RespostaDialogoModal.Atribuido()) {
        // GoOn starts true: a hook that leaves it alone lets the dialog appear and its answer is
        // ignored. Only by setting it to false does the hook replace the dialog, which is then
        // neither scaled nor shown.
        bool GoOn = true;
        const Integer Answer = nUtil::RespostaDialogoModal(Form.get(), GoOn);
        if (!GoOn) {
            return Answer;
        }
    }
    const int Ppi = rtl::Screen().PixelsPerInch();
    // The layout is made for 96 pixels per inch. At 120 the form grows by 120/96, a factor of
    // 1.25; at 96 there is nothing to do, and a resolution of 0 must not shrink it to nothing.
    if (Ppi > 0 && Ppi != 96) {
        Form->ScaleBy(Ppi, 96);
    }
    return Form->ShowModal();
}

TModalResult ShowMessageDlgFmt(const QString& Fmt, const QVariantList& Args, TMsgDlgType DlgType,
                               TMsgDlgButtons Buttons) {
    return ShowMessageDlg(rtl::Format(Fmt, Args), DlgType, Buttons);
}

// Builds the dialog in code and runs it modally. Value fills the edit at the start and is changed
// only when the user confirms with OK.
bool InputQueryBox(const QString& ACaption, const QString& APrompt, QString& Value) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetName(QStringLiteral("frmInputQueryBox"));
    Form->Font()->SetName(QStringLiteral("MS Sans Serif"));
    Form->Font()->SetSize(8);
    Form->Font()->SetStyle(TFontStyles{});
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(ACaption);
    Form->SetPosition(poScreenCenter);

    // A one-pixel image is enough to get a canvas for measuring the font before the form has been
    // shown.
    QImage Probe(1, 1, QImage::Format_RGB32);
    TCanvas Canvas(&Probe);
    Canvas.SetFont(Form->Font());
    const TSize Units = GetAverageCharSize(&Canvas);
    Canvas.ReleaseHandle();
    // Positions are given in dialog units, a quarter of the average character width across and an
    // eighth of the character height down, so the layout follows the font. With characters of 6 by
    // 13 pixels, H(180) is 270 and V(63) is 102.
    const auto H = [&](Integer V) { return rtl::MulDiv(V, Units.cx, 4); };
    const auto V = [&](Integer U) { return rtl::MulDiv(U, Units.cy, 8); };
    Form->SetClientWidth(H(180));
    Form->SetClientHeight(V(63));

    // The form owns the label, the edit and the buttons and frees them with itself, so the raw
    // pointers need no delete. SetParent is a separate step that makes each one appear on the
    // form.
    auto* Prompt = new TLabel(Form.get());
    Prompt->SetName(QStringLiteral("lblPrompt"));
    Prompt->SetParent(Form.get());
    Prompt->SetAutoSize(true);
    Prompt->SetCaption(APrompt);
    Prompt->SetLeft(H(8));
    Prompt->SetTop(V(8));

    auto* Edit = new TEdit(Form.get());
    Edit->SetName(QStringLiteral("edtValue"));
    Edit->SetParent(Form.get());
    Edit->SetBounds(Prompt->Left(), V(19), H(164), Edit->Height());
    Edit->SetMaxLength(255);
    Edit->SetText(Value);
    Edit->SelectAll();

    const Integer ButtonTop = V(41);
    const Integer ButtonWidth = H(50);
    const Integer ButtonHeight = V(14);
    auto* Ok = new TButton(Form.get());
    Ok->SetName(QStringLiteral("btnOK"));
    Ok->SetParent(Form.get());
    Ok->SetCaption(QStringLiteral("&OK"));
    // A button with a modal result ends ShowModal with that value, so no click handlers are
    // needed.
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->SetBounds(H(38), ButtonTop, ButtonWidth, ButtonHeight);
    auto* Cancel = new TButton(Form.get());
    Cancel->SetName(QStringLiteral("btnCancelar"));
    Cancel->SetParent(Form.get());
    Cancel->SetCaption(QStringLiteral("&Cancelar"));
    Cancel->SetModalResult(mrCancel);
    Cancel->SetCancel(true);
    Cancel->SetBounds(H(92), ButtonTop, ButtonWidth, ButtonHeight);
    Form->SetActiveControl(Edit);

    // Cancel, Escape and closing the window all end here, with Value untouched.
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Value = Edit->Text();
    return true;
}

// ---- Canvas and text --------------------------------------------------------------------------

TSize GetAverageCharSize(TCanvas* Canvas) {
    // Averages over the 26 capitals and 26 small letters; the divisor 52 must stay equal to the
    // number of letters. The division drops the fraction, so a width of 313 gives 6.
    static const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const TSize Extent = Canvas->TextExtent(Letters);
    return TSize{Extent.cx / 52, Extent.cy};
}

void TextOutAngle(TCanvas* Canvas, Integer X, Integer Y, Integer Angle, const QString& Text) {
    QPainter* P = Canvas->Handle();
    if (P == nullptr) {
        return;
    }
    // Converted to device coordinates first, because the painter is then moved and turned around
    // that point.
    const TPoint Origin = Canvas->LPtoDP(TPoint{X, Y});
    const QFont Font = Canvas->Font()->ToQFont();
    // The save and the restore after drawing keep the font, pen and rotation from leaking into
    // later drawing on the same canvas.
    P->save();
    P->setFont(Font);
    P->setPen(rtl::ColorToQColor(Canvas->Font()->Color()));
    P->translate(Origin.X, Origin.Y);
    // Angle counts tenths of a degree counterclockwise, while QPainter turns clockwise, hence the
    // sign. An Angle of 900 becomes -90 and the text runs upwards.
    P->rotate(-Angle / 10.0);
    // The text's top left sits on the origin, as TextOut places it.
    P->drawText(0, QFontMetrics(Font).ascent(), Text);
    P->restore();
}

void DrawCellText(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer DY, const QString& Text,
                  TAlignment Alignment) {
    // DX applies to left-aligned text only; right alignment keeps a fixed gap of 3 pixels instead.
    // In a cell from 10 to 110 with a text 40 wide, right alignment starts at 67 and centring at
    // 40.
    Integer X = Rect.Left + DX;
    if (Alignment == taRightJustify) {
        X = Rect.Right - Canvas->TextWidth(Text) - 3;
    } else if (Alignment == taCenter) {
        X = Rect.Left + Rect.Width() / 2 - Canvas->TextWidth(Text) / 2;
    }
    const Integer Y = Rect.Top + DY;
    Canvas->TextRect(Rect, X, Y, Text.size() >= 255 ? Text.left(255) : Text);
}

Cardinal AlignmentToDrawFlags(TnpqAlignment Alignment) {
    // These codes (0 left, 1 centre, 2 right, 7 justified) are the ones AlignmentToFillMode reads
    // back, so both switches must agree.
    switch (Alignment) {
        case npqaRightJustify:
            return 2;
        case npqaCenter:
            return 1;
        case npqaJustification:
            return 7;
        case npqaLeftJustify:
            break;
    }
    return 0;
}

Integer ScaleToScreen(Integer Value) {
    // Multiplies before dividing to keep precision, then drops the fraction: 10 at 120 pixels per
    // inch is 1200 / 96, which gives 12.
    return Value * rtl::Screen().PixelsPerInch() / 96;
}

bool IsBlank(const QString& Text) {
    // An empty text counts as blank, since there is no character to fail the test. A tab or line
    // break is not a space and makes the text non-blank.
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar C) { return C == u' '; });
}

QString RepeatChar(QChar Char, Integer Count) {
    // Zero and negative counts give an empty string, so callers can pass a computed difference
    // directly.
    return Count > 0 ? QString(Count, Char) : QString();
}

bool IsNumberText(const QString& Text) {
    // Looks at the characters only, not at their order: an empty text and "--," both pass, while a
    // plus sign or a space does not. True is therefore no promise that the text converts to a
    // number.
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar C) {
        return (C >= u'0' && C <= u'9') || C == u',' || C == u'-' || C == u'.';
    });
}

QString NormalizeDecimalSeparator(const QString& Text) {
    if (IsBlank(Text)) {
        return QStringLiteral("0");
    }
    const QChar Separator = rtl::FormatSettings().DecimalSeparator;
    // A text that already has the current separator is left as it is, so with a comma as separator
    // the grouping point in "1.234,5" survives.
    if (Text.contains(Separator)) {
        return Text;
    }
    QString Result = Text;
    QChar Other;
    if (Separator == u',') {
        Other = u'.';
    } else if (Separator == u'.') {
        Other = u',';
    } else {
        return Result;
    }
    // Only the first occurrence is replaced: with a comma as separator, "12.5" becomes "12,5".
    const qsizetype At = Result.indexOf(Other);
    if (At >= 0) {
        Result[At] = Separator;
    }
    return Result;
}

// ---- Integers and rectangles ------------------------------------------------------------------

Integer IntMin(Integer A, Integer B) {
    return A < B ? A : B;
}
Integer IntMax(Integer A, Integer B) {
    return A > B ? A : B;
}
// Both ends count as inside. When Low is above High no value fits and the result is false.
bool IsBetween(Integer Value, Integer Low, Integer High) {
    return Low <= Value && Value <= High;
}

Integer IncIndex(Integer& Counter, Integer Step) {
    Counter += Step;
    return Counter;
}

// All four edges count as inside, the right and bottom ones included.
bool PointInBounds(Integer X, Integer Y, Integer Left, Integer Top, Integer Right, Integer Bottom) {
    return Left <= X && X <= Right && Top <= Y && Y <= Bottom;
}

void OffsetRectBy(TRect& Rect, Integer DX, Integer DY) {
    Rect.Left += DX;
    Rect.Right += DX;
    Rect.Top += DY;
    Rect.Bottom += DY;
}

Integer MatchingSectionIndex(Integer Index) {
    // Pairs 0 to 7 with 51 to 44, so the function is its own inverse: 3 gives 48 and 48 gives 3.
    // Numbers outside both ranges have no partner and give -1.
    if (Index >= 0 && Index <= 7) {
        return 51 - Index;
    }
    if (Index >= 44 && Index <= 51) {
        return 51 - Index;
    }
    return -1;
}

// ---- Files, fonts, controls -------------------------------------------------------------------

QString FindSystemFile(const QString& FileName) {
    // When the program folder has no such file, the bare name comes back unchanged. FindHelpFile
    // uses that to tell that the file was not found.
    const QString Path = rtl::ProgramFolder() + u'/' + FileName;
    return QFileInfo(Path).isFile() ? Path : FileName;
}

QString FindHelpFile(const QString& HelpFile) {
    static const QString IniName = QStringLiteral("X.INI");
    const QString Ini = FindSystemFile(IniName);
    // An unchanged name means the settings file is not in the program folder, so the help file is
    // used as given.
    if (Ini == IniName) {
        return HelpFile;
    }
    const QString Folder =
        TIniFile(Ini).ReadString(QStringLiteral("Settings"), QStringLiteral("HELP"), QString());
    if (Folder.isEmpty()) {
        return HelpFile;
    }
    // Both kinds of slash are accepted as the end of the path. Without any slash the position is
    // -1 and mid(0) keeps the whole name. With the folder "D:/help", "docs\rel.hlp" becomes
    // "D:/help/rel.hlp".
    const qsizetype Slash = std::max(HelpFile.lastIndexOf(u'/'), HelpFile.lastIndexOf(u'\\'));
    return Folder + u'/' + HelpFile.mid(Slash + 1);
}

// The face name here must stay the same as in IsDefaultFixedFont, or a font just set would no
// longer be recognised as the default. The label font pair below has the same tie.
void SetDefaultFixedFont(TFont* Font, Integer Size) {
    SetDefaultFont(Font, QStringLiteral("Courier New"), Size);
}
bool IsDefaultFixedFont(const TFont* Font, Integer Size) {
    return IsDefaultFont(Font, QStringLiteral("Courier New"), Size);
}
void SetDefaultLabelFont(TFont* Font, Integer Size) {
    SetDefaultFont(Font, QStringLiteral("Times New Roman"), Size);
}
bool IsDefaultLabelFont(const TFont* Font, Integer Size) {
    return IsDefaultFont(Font, QStringLiteral("Times New Roman"), Size);
}

bool ListBoxHasSelection(const TListBox* ListBox) {
    return ListBox->ItemIndex() >= 0;
}

// Collects the components directly owned by the screen's forms and data modules, descendants of
// Class included. The forms themselves and components owned by other components are not looked at.
// The list is emptied first and receives borrowed pointers.
void ListComponentsOfClass(TClass Class, QList<TComponent*>& List) {
    List.clear();
    const auto Collect = [&](const TComponent* Owner) {
        for (int I = 0; I < Owner->ComponentCount(); ++I) {
            TComponent* const C = Owner->Components(I);
            if (C->InheritsFrom(Class)) List.append(C);
        }
    };
    TScreen& S = rtl::Screen();
    for (int I = 0; I < S.FormCount(); ++I) Collect(S.Forms(I));
    for (int I = 0; I < S.DataModuleCount(); ++I) Collect(S.DataModules(I));
}

void SetupToolbar(TWinControl*) {}

// ---- Value grids ------------------------------------------------------------------------------

void GridInsertRow(TStringGrid* Grid, bool SelectNew) {
    if (Grid == nullptr) {
        return;
    }
    // With SelectNew the selection moves down one first, so the empty row lands below the current
    // one; otherwise it takes the current row's place and pushes that row down.
    Grid->SetRowCount(Grid->RowCount() + 1);
    if (SelectNew) {
        Grid->SetRow(Grid->Row() + 1);
    }
    const Integer Current = Grid->Row();
    // Works from the bottom up so that each row is copied before it is overwritten. The loop
    // includes the new row itself, which thereby receives a copy of the row above; R > 0 keeps row
    // 0 from reading row -1.
    for (Integer R = Grid->RowCount() - 1; R >= Current && R > 0; --R) {
        CopyRow(Grid, R - 1, R);
    }
    // Starts at column 1, so the new row keeps in column 0 the text copied from the row above.
    // GridDrawCell leaves rows with a blank column 0 undrawn.
    for (Integer C = 1; C < Grid->ColCount(); ++C) {
        EmptyCell(Grid, C, Current);
    }
}

void GridDeleteRow(TStringGrid* Grid) {
    if (Grid == nullptr) {
        return;
    }
    const Integer Last = Grid->RowCount() - 1;
    // Deletes the selected row by moving the later rows up, top first so that no row is
    // overwritten before it is copied.
    for (Integer R = Grid->Row(); R < Last; ++R) {
        CopyRow(Grid, R + 1, R);
    }
    // The last row is now a duplicate of the one above it; it is emptied, column 0 included,
    // before the row count drops.
    for (Integer C = 0; C < Grid->ColCount(); ++C) {
        EmptyCell(Grid, C, Last);
    }
    Grid->SetRowCount(Grid->RowCount() - 1);
}

void GridMoveRow(TStringGrid* Grid, Integer From, Integer To) {
    if (Grid == nullptr || From == To) {
        return;
    }
    Grid->SetRow(To);
    // Moving down inserts after To, moving up inserts at To, so that the row ends up at To once
    // its old place is gone. From 1 to 3: the new row is 4, row 1 is copied there and deleted, and
    // the copy slides up to 3.
    GridInsertRow(Grid, From < To);
    const Integer Inserted = Grid->Row();
    // Inserting pushed down the rows from Inserted on, so a source there is now one further. From
    // 3 to 1: the new row is 1 and the source is found at 4.
    const Integer Source = From >= Inserted ? From + 1 : From;
    CopyRow(Grid, Source, Inserted);
    Grid->SetRow(Source);
    GridDeleteRow(Grid);
    // Deleting a source above the inserted row moved that row up by one, so the selection follows
    // it.
    Grid->SetRow(Source < Inserted ? Inserted - 1 : Inserted);
}

void GridInsertCol(TStringGrid* Grid, Integer Col, bool Select) {
    if (Grid == nullptr) {
        return;
    }
    Grid->SetColCount(Grid->ColCount() + 1);
    if (Select) {
        Grid->SetCol(Col);
    }
    // Copies from the right so that no column is lost. The selection does not influence where the
    // column goes: unlike GridInsertRow, the place is always Col.
    for (Integer C = Grid->ColCount() - 1; C > Col; --C) {
        CopyCol(Grid, C - 1, C);
    }
    // Every row is emptied, headings in row 0 included, so the caller has to fill in the new
    // column's title.
    for (Integer R = 0; R < Grid->RowCount(); ++R) {
        EmptyCell(Grid, Col, R);
    }
}

void GridDeleteCol(TStringGrid* Grid, Integer Col) {
    if (Grid == nullptr) {
        return;
    }
    const Integer Last = Grid->ColCount() - 1;
    // Removes the column given by Col, not the selected one, by moving the later columns left.
    for (Integer C = Col; C < Last; ++C) {
        CopyCol(Grid, C + 1, C);
    }
    for (Integer R = 0; R < Grid->RowCount(); ++R) {
        EmptyCell(Grid, Last, R);
    }
    Grid->SetColCount(Grid->ColCount() - 1);
}

void GridClearCells(TStringGrid* Grid, Integer Col, Integer Row) {
    if (Grid == nullptr) {
        return;
    }
    // Empties everything from the given cell to the bottom right corner. Negative starts count as
    // 0, and the numbers of rows and columns stay as they are.
    for (Integer R = std::max(Row, 0); R < Grid->RowCount(); ++R) {
        for (Integer C = std::max(Col, 0); C < Grid->ColCount(); ++C) {
            EmptyCell(Grid, C, R);
        }
    }
}

void GridEnableEditing(TStringGrid* Grid) {
    if (Grid == nullptr) {
        return;
    }
    // Options is a changed copy, so it has to be set back to take effect; the grid's other options
    // are kept.
    TGridOptions Options = Grid->Options();
    Options.Include(goEditing).Include(goAlwaysShowEditor);
    Grid->SetOptions(Options);
}

void GridDisableEditing(TStringGrid* Grid) {
    if (Grid == nullptr) {
        return;
    }
    // The GridShowCell functions call this first so that the grid's own editor does not compete
    // with the control placed over the cell. They do not turn editing on again; that takes
    // GridEnableEditing.
    TGridOptions Options = Grid->Options();
    Options.Exclude(goEditing).Exclude(goAlwaysShowEditor);
    Grid->SetOptions(Options);
}

void GridDrawCell(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
    // A row whose first column is blank counts as unused and none of its cells are drawn here.
    if (Grid == nullptr || Grid->Canvas() == nullptr || IsBlank(Grid->Cells(0, ARow))) {
        return;
    }
    TCanvas* Canvas = Grid->Canvas();
    if (ACol == 0) {
        Canvas->Brush()->SetColor(clBtnFace);
    }
    // A "-1" in column 2 marks the row, and its first column is then written in bold navy even
    // when selected. The other cells get a regular font, white on the selection and black
    // elsewhere.
    if (ACol == 0 && Grid->Cells(2, ARow) == QStringLiteral("-1")) {
        Canvas->Font()->SetStyle(TFontStyles{fsBold});
        Canvas->Font()->SetColor(clNavy);
    } else {
        Canvas->Font()->SetStyle(TFontStyles{});
        Canvas->Font()->SetColor(State.Contains(gdSelected) ? clWhite : clBlack);
    }
    DrawCellText(Canvas, Rect, 2, 3, Grid->Cells(ACol, ARow), taLeftJustify);
}

void GridShowCellButton(TStringGrid* Grid, const TRect& Rect, TControl* Button) {
    if (Grid == nullptr) {
        return;
    }
    GridDisableEditing(Grid);
    // Rect is relative to the grid, so the grid's position is added and the button must have the
    // same parent as the grid. The right edges line up: with Rect.Right 110, the grid at 5 and a
    // button 20 wide, Left is 96.
    Button->SetBounds(Rect.Right + Grid->Left() - Button->Width() + 1, Rect.Top + Grid->Top(),
                      Button->Width(), Rect.Height() + 1);
    Button->Show();
}

void GridShowCellComboBox(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TComboBox* ComboBox) {
    if (Grid == nullptr) {
        return;
    }
    GridDisableEditing(Grid);
    ComboBox->SetBounds(Rect.Left + Grid->Left(), Rect.Top + Grid->Top(), Rect.Width(), Rect.Height());
    // A cell text that is not among the items gives -1, which leaves the box without a selection.
    ComboBox->SetItemIndex(ComboBox->Items()->IndexOf(Grid->Cells(ACol, ARow)));
    ComboBox->Show();
}

void GridShowCellCheckBox(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TCheckBox* CheckBox) {
    if (Grid == nullptr) {
        return;
    }
    GridDisableEditing(Grid);
    CheckBox->SetBounds(Rect.Left + Grid->Left() + 4, Rect.Top + Grid->Top() + 2, Rect.Width() - 3,
                        Rect.Height() - 2);
    // "Sim" in any case means checked; every other text, an empty one included, means unchecked.
    CheckBox->SetChecked(rtl::SameText(Grid->Cells(ACol, ARow), QStringLiteral("Sim")));
    CheckBox->SetColor(Grid->Color());
    CheckBox->Show();
}

namespace {

// Editing off and the spin edit over the cell, a blank cell first "1"; False for no grid.
bool PlaceCellSpinEdit(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect, TControl* SpinEdit) {
    if (Grid == nullptr) {
        return false;
    }
    GridDisableEditing(Grid);
    SpinEdit->SetBounds(Rect.Left + Grid->Left(), Rect.Top + Grid->Top(), Rect.Width(), Rect.Height());
    // The "1" is written into the grid itself, so merely showing the spin edit on a blank cell
    // already gives the cell a value.
    if (IsBlank(Grid->Cells(ACol, ARow))) {
        Grid->SetCells(ACol, ARow, QStringLiteral("1"));
    }
    return true;
}

}  // namespace

// For cells that are blank or hold an integer: StrToInt throws on other text, and the spin edit is
// then not shown. The TnpqSpinEdit overload falls back to the minimum instead.
void GridShowCellSpinEdit(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TSpinEdit* SpinEdit) {
    if (PlaceCellSpinEdit(Grid, ACol, ARow, Rect, SpinEdit)) {
        SpinEdit->SetValue(rtl::StrToInt(Grid->Cells(ACol, ARow)));
        SpinEdit->Show();
    }
}

void GridShowCellSpinEdit(TStringGrid* Grid, Integer ACol, Integer ARow, const TRect& Rect,
                          TnpqSpinEdit* SpinEdit) {
    if (PlaceCellSpinEdit(Grid, ACol, ARow, Rect, SpinEdit)) {
        SetSpinEditCell(SpinEdit, Grid->Cells(ACol, ARow));
        SpinEdit->Show();
    }
}

void SetSpinEditCell(TnpqSpinEdit* SpinEdit, const QString& Cell) {
    Integer Value = 0;
    // The number is written back in plain form, so " 007" shows as 7. A cell that is no integer
    // shows the smallest allowed value without its fraction.
    if (rtl::TryStrToInt(Cell.trimmed(), Value)) {
        SpinEdit->SetText(QString::number(Value));
    } else {
        SpinEdit->SetText(QString::number(static_cast<Integer>(SpinEdit->MinValue())));
    }
}

// Owner decides the item's lifetime and Parent only where it appears; Parent must not be null. A
// null Name leaves the item unnamed.
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const char* Name, const QString& Caption,
                       TNotifyEvent OnClick) {
    auto* Item = new TMenuItem(Owner);
    if (Name != nullptr) {
        Item->SetName(QString::fromLatin1(Name));
    }
    Item->SetCaption(Caption);
    Item->OnClick = std::move(OnClick);
    Parent->Add(Item);
    return Item;
}

bool ToggleFormStayOnTop(TCustomForm* Form, TMenuItem* Item) {
    // The item's check mark is the state: it is flipped first, and the form then follows it.
    Item->SetChecked(!Item->Checked());
    SetFormStayOnTop(Form, Item->Checked());
    return Item->Checked();
}

void SetFormStayOnTop(TCustomForm* Form, bool Value) {
    if (QWidget* W = Form != nullptr ? Form->Widget() : nullptr) {
        // Qt hides a window when its flags change, so visibility is read beforehand and a visible
        // form is shown again. A hidden form stays hidden.
        const bool Shown = W->isVisible();
        W->setWindowFlag(Qt::WindowStaysOnTopHint, Value);
        if (Shown) {
            W->show();
        }
    }
}

// ---- Captions ---------------------------------------------------------------------------------

QString GetShowCaption(TnpqShow Show) {
    // The switch has no default, so a compiler can warn when a new value is left out. npqShow and
    // unknown values reach the last return.
    switch (Show) {
        case npqShowGroup:
            return QStringLiteral("Grupo");
        case npqShowSum:
            return QStringLiteral("Soma");
        case npqShowCount:
            return QStringLiteral("Contar");
        case npqShowMin:
            return QStringLiteral("Mín");
        case npqShowMax:
            return QStringLiteral("Máx");
        case npqShowAverage:
            return QStringLiteral("Média");
        case npqHide:
            return QStringLiteral("Oculto");
        case npqHideGroup:
            return QStringLiteral("Grupo (Oculto)");
        case npqHideSum:
            return QStringLiteral("Soma (Oculta)");
        case npqHideCount:
            return QStringLiteral("Contar (Oculta)");
        case npqHideMin:
            return QStringLiteral("Mín (Oculto)");
        case npqHideMax:
            return QStringLiteral("Máx (Oculto)");
        case npqHideAverage:
            return QStringLiteral("Média (Oculta)");
        case npqShow:
            break;
    }
    return QStringLiteral("Mostrar");
}

QString GetSortCaption(TnpqSort Sort, bool WithNone) {
    switch (Sort) {
        case npqSortAscending:
            return QStringLiteral("Ascendente");
        case npqSortDescending:
            return QStringLiteral("Descendente");
        case npqSortNone:
            break;
    }
    return WithNone ? QStringLiteral("Sem ordem") : QString();
}

QString GetAlignmentCaption(TAlignment Alignment) {
    switch (Alignment) {
        case taRightJustify:
            return QStringLiteral("Direita");
        case taCenter:
            return QStringLiteral("Centro");
        case taLeftJustify:
            break;
    }
    return QStringLiteral("Esquerda");
}

// ---- SQL words --------------------------------------------------------------------------------

QString GetFilterOperSQL(TnpqFilterOper Oper) {
    // The numbers are fixed positions in the keyword list of npqWords. Inserting or reordering
    // words there changes the generated SQL without any compile error. Negated operators put the
    // word at 71 and a space in front of the plain one.
    switch (Oper) {
        case npqFilterEqual:
            return Keyword(2);
        case npqFilterBetween:
            return Keyword(229);
        case npqFilterGT:
            return Keyword(3);
        case npqFilterGE:
            return Keyword(32);
        case npqFilterLT:
            return Keyword(1);
        case npqFilterLE:
            return Keyword(31);
        case npqFilterLike:
            return Keyword(104);
        case npqFilterNotEqual:
            return Keyword(33);
        case npqFilterNotBetween:
            return Keyword(71) + u' ' + Keyword(229);
        case npqFilterNotLike:
            return Keyword(71) + u' ' + Keyword(104);
        case npqFilterInclusion:
            return QStringLiteral("INCLUSION");
        case npqFilterExists:
            return QStringLiteral("EXISTS");
        case npqFilterNotExists:
            return Keyword(71) + QStringLiteral(" EXISTS");
    }
    return QString();
}

QString GetAggregateFunctions(TnpqShow Show, bool WithHidden) {
    const bool Hidden = Show >= npqHideSum && Show <= npqHideAverage;
    if (Hidden && !WithHidden) {
        return QString();
    }
    // A hidden aggregate is mapped to its visible twin by distance, npqHideSum to npqShowSum and
    // so on. Both runs of the enum must therefore stay unbroken and in the same order.
    switch (Hidden ? static_cast<TnpqShow>(Show - npqHideSum + npqShowSum) : Show) {
        case npqShowSum:
            // The bracket is left open: the caller adds the column and closes it. An empty result
            // means there is no function and so nothing to close.
            return QStringLiteral("SUM(");
        case npqShowCount:
            return QStringLiteral("COUNT(");
        case npqShowMin:
            return QStringLiteral("MIN(");
        case npqShowMax:
            return QStringLiteral("MAX(");
        case npqShowAverage:
            return QStringLiteral("AVG(");
        default:
            return QString();
    }
}

QString GetComparisonOperators(TnpqJoinOper Oper) {
    // The spaces on both sides belong to the result, so it can be put straight between two names.
    // GetJoinKeyword gives only a trailing space.
    switch (Oper) {
        case npqJoinEqual:
            return QStringLiteral(" = ");
        case npqJoinGT:
            return QStringLiteral(" > ");
        case npqJoinGE:
            return QStringLiteral(" >= ");
        case npqJoinLT:
            return QStringLiteral(" < ");
        case npqJoinLE:
            return QStringLiteral(" <= ");
        case npqJoinNotEqual:
            return QStringLiteral(" <> ");
    }
    return QString();
}

QString GetJoinKeyword(TnpqJoinType JoinType) {
    switch (JoinType) {
        case npqJoinInner:
            return QStringLiteral("INNER JOIN ");
        case npqJoinLeft:
            return QStringLiteral("LEFT OUTER JOIN ");
        case npqJoinRight:
            return QStringLiteral("RIGHT OUTER JOIN ");
    }
    return QString();
}

bool IsQuotedFieldType(TFieldType Type) {
    // An unknown type is treated as text and quoted. Types in neither this list nor that of
    // IsNumericFieldType give false from both, so false here does not mean numeric.
    switch (Type) {
        case ftUnknown:
        case ftString:
        case ftBoolean:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftMemo:
        case ftFmtMemo:
        case ftFixedChar:
        case ftWideString:
            return true;
        default:
            return false;
    }
}

bool IsNumericFieldType(TFieldType Type) {
    switch (Type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftFMTBcd:
            return true;
        default:
            return false;
    }
}

// ---- Names and literals -----------------------------------------------------------------------

QString QuoteName(const QString& Name, TnpqQuoteType QuoteType) {
    const auto Wrap = [&](QChar Open, QChar Close) {
        QString Inner = Name;
        // Only the closing mark is doubled inside the name, since it alone could end the name
        // early: in brackets a]b becomes [a]]b].
        Inner.replace(Close, QString(2, Close));
        return Open + Inner + Close;
    };
    switch (QuoteType) {
        case npqQuoteSingle:
            return Wrap(u'\'', u'\'');
        case npqQuoteDouble:
            return Wrap(u'"', u'"');
        case npqQuoteBracket:
            return Wrap(u'[', u']');
        case npqQuoteNone:
            break;
    }
    return Name;
}

QString FormatDateLiteral(const QString& Format, const QString& Quote, const QString& Text) {
    QString Result;
    try {
        TDateTime Date = rtl::StrToDate(Text);
        Word Year = 0;
        Word Month = 0;
        Word Day = 0;
        rtl::DecodeDate(Date, Year, Month, Day);
        // A short year that was read as 2050 or later is moved back a century: "75" read as 2075
        // becomes 1975, while a written 2075 stays. 29 February stays valid, because the leap
        // years 2052 to 2096 map to 1952 to 1996.
        if (Year >= 2050 && HasShortYear(Text)) {
            Date = rtl::EncodeDate(static_cast<Word>(Year - 100), Month, Day);
        }
        Result = rtl::FormatDateTime(Format, Date);
    } catch (const EAbort&) {
        // An abort is silent by convention and passes on without a message.
        throw;
    } catch (const Exception& E) {
        // The user sees the reason once, then Abort unwinds the caller silently. The return below
        // is therefore reached only with a formatted date.
        ShowError(E.Message());
        rtl::Abort();
    }
    return WrapWithQuote(Result, Quote);
}

QString WrapWithQuote(const QString& Text, const QString& Quote) {
    // A semicolon divides Quote into an opening and a closing part: "{d ';'}" around 2024-01-31
    // gives {d '2024-01-31'}. Without one the same text goes on both sides, as in #2024-01-31#.
    // Only the first semicolon divides.
    const qsizetype Semicolon = Quote.indexOf(u';');
    if (Semicolon >= 0) {
        return Quote.left(Semicolon) + Text + Quote.mid(Semicolon + 1);
    }
    return Quote + Text + Quote;
}

Integer GetDateOrder() {
    // The first date letter decides: "dd/MM/yyyy" gives 1 for day first, a month gives 0 and a
    // year or era gives 2. A format without any of these letters counts as month first.
    for (const QChar C : rtl::FormatSettings().ShortDateFormat) {
        switch (C.toUpper().unicode()) {
            case u'D':
                return 1;
            case u'E':
            case u'Y':
                return 2;
            case u'M':
                return 0;
            default:
                break;
        }
    }
    return 0;
}

// ---- Datasets by published property -----------------------------------------------------------

TStrings* GetDataSetSQL(const TDataSet* DataSet) {
    if (DataSet == nullptr) {
        return nullptr;
    }
    // Looked up by name at run time, so any dataset class that publishes a string list called SQL
    // works without a common base. The list still belongs to the dataset; nullptr means there is
    // none.
    const TPropInfo* Prop = rtl::GetPropInfo(DataSet, QStringLiteral("SQL"));
    if (Prop == nullptr || Prop->Kind != tkClass) {
        return nullptr;
    }
    return dynamic_cast<TStrings*>(Prop->GetObject(DataSet));
}

namespace {
const TPropInfo* DatabaseNameProp(const TDataSet* DataSet) {
    if (DataSet == nullptr) {
        return nullptr;
    }
    const TPropInfo* Prop = rtl::GetPropInfo(DataSet, QStringLiteral("DatabaseName"));
    return Prop != nullptr && Prop->IsString() ? Prop : nullptr;
}
}  // namespace

bool HasDataSetDatabaseName(const TDataSet* DataSet) {
    const TPropInfo* Prop = DatabaseNameProp(DataSet);
    // False only when the dataset has the property and it is empty. A dataset without the
    // property, or no dataset, gives true, so true does not promise that GetDataSetDatabaseName
    // returns a name.
    return Prop == nullptr || !Prop->GetStr(DataSet).isEmpty();
}

QString GetDataSetDatabaseName(const TDataSet* DataSet) {
    const TPropInfo* Prop = DatabaseNameProp(DataSet);
    return Prop != nullptr ? Prop->GetStr(DataSet) : QString();
}

// ---- Resources --------------------------------------------------------------------------------

void ReadResourceText(const QByteArray& Data, QString& Text, const QString& Name, Integer Id,
                      TStrings* List) {
    // Builds the exception without throwing it, so that each check below throws at its own place.
    const auto Damaged = [&]() {
        return EnpqError::CreateFmt(QStringLiteral("Erro: Recurso de caracter [%s] danificado"), {Name});
    };
    // Through unsigned char, because a plain char may be signed and a byte above 127 would then
    // turn negative in the id or length.
    const auto Byte = [&](qsizetype At) { return static_cast<unsigned char>(Data.at(At)); };
    qsizetype Pos = 0;
    // The next entry; false at id 0 or at the end of the data.
    const auto Next = [&](Integer& EntryId, QString& EntryText) {
        if (Pos == Data.size()) {
            return false;
        }
        if (Data.size() - Pos < 2) {
            throw Damaged();
        }
        // An entry is a two-byte id with the low byte first, one length byte and the text. The
        // bytes 44 and 1 make the id 44 + 256 = 300.
        EntryId = Byte(Pos) | (Byte(Pos + 1) << 8);
        Pos += 2;
        if (EntryId == 0) {
            return false;
        }
        if (Data.size() - Pos < 1) {
            throw Damaged();
        }
        const qsizetype Length = Byte(Pos);
        Pos += 1;
        // Checked before reading, because mid would quietly return a shorter text. The length
        // counts bytes before decoding, not characters.
        if (Data.size() - Pos < Length) {
            throw Damaged();
        }
        EntryText = rtl::codepage::Decode(Data.mid(Pos, Length));
        Pos += Length;
        return true;
    };

    Text.clear();
    Integer EntryId = 0;
    QString EntryText;
    // With a list, Id is ignored and Text stays empty. The texts are gathered first and added
    // together, so damaged data adds nothing to the list.
    if (List != nullptr) {
        QStringList Texts;
        while (Next(EntryId, EntryText)) {
            Texts.append(EntryText);
        }
        List->AddStrings(Texts);
        return;
    }
    bool Found = false;
    // Stops at the first entry with the id, so damage further on goes unnoticed here.
    while (Next(EntryId, EntryText)) {
        if (EntryId == Id) {
            Found = true;
            break;
        }
    }
    // An entry that exists but has an empty text is reported like a missing one.
    if (!Found || EntryText.isEmpty()) {
        throw EnpqError::CreateFmt(QStringLiteral("Erro: Caracter [%d] não existe em recurso [%s]"),
                                   {Id, Name});
    }
    Text = EntryText;
}

void GetResourceText(QString& Text, const QString& Name, Integer Id, TStrings* List) {
    Text.clear();
    const QString Path = FindResourcePath(Name);
    // A resource that is missing or cannot be opened throws to the caller. Errors inside its data
    // are handled below: the user sees the message and the caller gets an empty Text without an
    // exception.
    if (Path.isEmpty()) {
        throw EnpqError::CreateFmt(
            QStringLiteral("Erro: Não foi possível encontrar recurso de caracter [%s]"), {Name});
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        throw EOutOfResources::CreateFmt(
            QStringLiteral("Erro: Não foi possível carregar recurso de caracter [%s]"), {Name});
    }
    const QByteArray Data = File.readAll();
    try {
        ReadResourceText(Data, Text, Name, List != nullptr ? 0 : Id, List);
    } catch (const Exception& E) {
        Text.clear();
        ShowError(E.Message());
    }
}

// ---- "table.field" names and prefixes in braces -----------------------------------------------

void SplitTableField(const QString& Text, QString& Table, QString& Field) {
    // Only the first dot divides: "a.b.c" gives table "a" and field "b.c". Text is read again
    // after Table has been assigned, so the two must not be the same variable.
    const qsizetype Dot = Text.indexOf(u'.');
    if (Dot < 0) {
        Table.clear();
        Field = Text;
        return;
    }
    Table = Text.left(Dot);
    Field = Text.mid(Dot + 1);
}

QString GetTablePart(const QString& Text) {
    QString Table;
    QString Field;
    SplitTableField(Text, Table, Field);
    return Table;
}

QString GetFieldPart(const QString& Text) {
    QString Table;
    QString Field;
    SplitTableField(Text, Table, Field);
    return Field;
}

QString JoinTableField(const QString& Table, const QString& Field) {
    // Without a table no dot is written, so a plain field name survives a split and a join
    // unchanged.
    return Table.isEmpty() ? Field : Table + u'.' + Field;
}

bool SplitBracePrefix(const QString& Text, QString& Prefix, QString& Rest) {
    Prefix.clear();
    Rest = Text;
    if (!Text.startsWith(u'{')) {
        return false;
    }
    // "{AB}Nome" gives the prefix "AB" and the rest "Nome". With no closing brace the prefix stays
    // empty and the rest is the whole text, yet the result is still true.
    const qsizetype Close = Text.indexOf(u'}');
    if (Close >= 0) {
        Prefix = Text.mid(1, Close - 1);
        Rest = Text.mid(Close + 1);
    }
    // After a text that is only a prefix, such as "{AB}", the rest is one space instead of
    // nothing. JoinBracePrefix trims it away again.
    if (Rest.isEmpty()) {
        Rest = QStringLiteral(" ");
    }
    return true;
}

QString JoinBracePrefix(const QString& Prefix, const QString& Text) {
    const QString P = rtl::Trim(Prefix);
    const QString T = rtl::Trim(Text);
    return P.isEmpty() ? T : u'{' + P + u'}' + T;
}

// ---- Lists and texts --------------------------------------------------------------------------

QString PairLists(const QStringList& Left, const QStringList& Right, bool Swap) {
    QStringList Pairs;
    // Items without a partner in the shorter list are dropped. The lists a, b and x, y give
    // "a=x;b=y", or "x=a;y=b" with Swap.
    const qsizetype Count = std::min(Left.size(), Right.size());
    for (qsizetype I = 0; I < Count; ++I) {
        Pairs.append(Swap ? Right.at(I) + u'=' + Left.at(I) : Left.at(I) + u'=' + Right.at(I));
    }
    return Pairs.join(u';');
}

QString PairListsDefault(const QStringList& Left, const QStringList& Right) {
    return PairLists(Left, Right, false);
}

QString SplitTwoTextsToList(const QString& LeftText, const QString& RightText, const QString& Separator) {
    return PairListsDefault(nUtilMini::StrToStrArray(LeftText, Separator),
                            nUtilMini::StrToStrArray(RightText, Separator));
}

QString EnumNamesToLines(const TEnumInfo& Info) {
    QStringList Names;
    for (const QString& Member : Info.Names()) {
        Names.append(Member);
    }
    return Names.join(QStringLiteral("\r\n"));
}

Integer FindListItem(const QList<void*>& List, void* Context, const TnpqListCompare& Compare, Integer First,
                     Integer Last) {
    const Integer Count = static_cast<Integer>(List.size());
    // -1 stands for the start or the end of the list; other bounds are clamped to it and both are
    // included. In an empty list Last stays -1, so Compare is not called.
    if (First == -1) {
        First = 0;
    }
    if (Last == -1) {
        Last = Count - 1;
    }
    First = std::max(First, 0);
    Last = std::min(Last, Count - 1);
    // A plain search in list order, so the list need not be sorted and the first match wins.
    // Compare gets Context as its first argument and reports a match with 0.
    for (Integer I = First; I <= Last; ++I) {
        if (Compare(Context, List.at(I)) == 0) {
            return I;
        }
    }
    return -1;
}

QString PadText(const QString& Fill, const QString& Text, Integer Width, Integer Mode) {
    // Only the first character of Fill is used, and an empty Fill means a space.
    return PadTextChar(Fill.isEmpty() ? QChar(u' ') : Fill.at(0), Text, Width, Mode);
}

QString PadTextChar(QChar Fill, const QString& Text, Integer Width, Integer Mode) {
    // A negative width means no limit: the text comes back uncut and unpadded. Otherwise it is cut
    // to Width before any filling, and an unknown mode does just that cut.
    if (Width < 0) {
        return Text;
    }
    QString Result = Text.left(Width);
    if (Mode == 3) {
        return JustifyText(Fill, Result, Width);
    }
    const Integer Missing = Width - static_cast<Integer>(Result.size());
    switch (Mode) {
        case 0:
            return Result + RepeatChar(Fill, Missing);
        case 1:
            return RepeatChar(Fill, Missing) + Result;
        case 2:
            for (Integer I = 0; I < Missing; ++I) {
                // Fills alternately, starting on the left, so an odd character goes to the left:
                // "ab" in 5 columns gets two before and one after.
                if (I % 2 == 0) {
                    Result.prepend(Fill);
                } else {
                    Result.append(Fill);
                }
            }
            return Result;
        default:
            return Result;
    }
}

QString JustifyText(QChar Fill, const QString& Text, Integer Width) {
    if (Text.isEmpty()) {
        return QString();
    }
    // Leading fill characters are an indent. They are set aside, taken off the width and put back
    // at the end, so only the gaps between words grow: "  a b" in 7 columns becomes "  a   b".
    qsizetype Lead = 0;
    while (Lead < Text.size() && Text.at(Lead) == Fill) {
        ++Lead;
    }
    // No fill character after the indent means a single word with no gap to widen. The text comes
    // back as it is, possibly shorter than Width.
    if (Text.indexOf(Fill, Lead) < 0) {
        return Text;
    }
    Width -= static_cast<Integer>(Lead);
    QString S = rtl::Trim(Text);
    if (S.size() > Width) {
        return S;
    }
    // Only trailing fill characters were there: no gap to widen.
    if (!S.contains(Fill)) {
        return RepeatChar(Fill, static_cast<Integer>(Lead)) + S;
    }
    // P counts from 1, as the gaps are found from the right.
    qsizetype P = S.size();
    bool Mark = false;
    const auto At = [&](qsizetype Index) { return S.at(Index - 1); };
    // Each round adds one fill character to every gap, from right to left, until the width is
    // reached, so the right gaps get the surplus: "a b c" in 8 columns ends with gaps of 2 and 3.
    // It ends because S is not longer than Width and contains at least one gap.
    while (S.size() != Width) {
        // Mark says that the previous step stopped on a gap; the insertion happens one step later,
        // at that position.
        if (Mark) {
            S.insert(P - 1, Fill);
        }
        --P;
        // Past the left end the search starts again at the right for the next round.
        if (P == 0) {
            P = S.size();
        }
        if (!Mark) {
            Mark = At(P) == Fill;
        } else {
            // Skips the rest of a gap that is already wider, so it is not widened twice in the
            // same round.
            while (P > 1 && At(P) == Fill) {
                --P;
            }
            Mark = false;
        }
    }
    return RepeatChar(Fill, static_cast<Integer>(Lead)) + S;
}

// ---- Fixed-pitch text lines -------------------------------------------------------------------

Integer AlignmentToFillMode(Byte Alignment) {
    // Reads the codes AlignmentToDrawFlags produces; every other code counts as left.
    switch (Alignment) {
        case 1:
            return npqFillCenter;
        case 2:
            return npqFillRight;
        case 7:
            return npqFillJustify;
        default:
            return npqFillLeft;
    }
}

QString PlaceTextInLine(const QString& Line, const QString& Text, Integer Column, Integer Width,
                        Integer Mode) {
    QString Result = Line;
    // 64-bit: -Column - 1 must not overflow for the smallest Integer.
    qint64 Col = Column;
    if (Col < 0) {
        // A negative column shifts the existing line right and writes the text at its start:
        // column -4 puts 3 spaces in front.
        Result.prepend(QString(static_cast<qsizetype>(-Col - 1), u' '));
        Col = 1;
    }
    // Column 0 is written like column 1 instead of pushing the whole line right.
    if (Col == 0) {
        Col = 1;
    }
    // A short line is filled up to and including the target column, and the text then goes in
    // before that last space. With "abc" and column 6 the line becomes 6 long, the text starts at
    // column 6 and one space remains behind it.
    if (Result.size() < Col) {
        Result.append(QString(static_cast<qsizetype>(Col - Result.size()), u' '));
    } else if (Width > 0) {
        // Takes out the columns the text will fill, so what stands to the right keeps its place:
        // "X" at column 3, width 2, turns "abcdef" into "abX ef". With a negative width nothing is
        // removed and the text pushes the rest right.
        Result.remove(static_cast<qsizetype>(Col - 1), Width);
    }
    QString Padded = PadTextChar(u' ', Text, Width, Mode);
    // A text justification cannot widen (one word) still fills its columns, left-aligned.
    if (Width >= 0 && Padded.size() < Width) {
        Padded.append(QString(Width - Padded.size(), u' '));
    }
    Result.insert(static_cast<qsizetype>(Col - 1), Padded);
    return Result;
}

QString PlaceAlignedText(const QString& Line, const QString& Text, Integer Column, Integer Width,
                         Byte Alignment) {
    return PlaceTextInLine(Line, Text, Column, Width, AlignmentToFillMode(Alignment));
}

void RemoveAccents(QString& Text) {
    // Plain letter of each code point from 192 to 255; 0 keeps the character.
    static constexpr char16_t Plain[64] = {
        u'A', u'A', u'A', u'A', u'A', 0,    0,    u'C',  // 192-199
        u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I',  // 200-207
        0,    u'N', u'O', u'O', u'O', u'O', u'O', 0,     // 208-215
        0,    u'U', u'U', u'U', u'U', u'Y', 0,    0,     // 216-223
        u'a', u'a', u'a', u'a', u'a', 0,    0,    u'c',  // 224-231
        u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',  // 232-239
        0,    u'n', u'o', u'o', u'o', u'o', u'o', 0,     // 240-247
        0,    u'u', u'u', u'u', u'u', u'y', 0,    u'y',  // 248-255
    };
    // Each character is replaced by exactly one other, so the length and the columns of a printed
    // line do not change. Accents stored as separate combining characters are outside the table
    // and stay.
    for (qsizetype I = Text.size() - 1; I >= 0; --I) {
        const char16_t C = Text.at(I).unicode();
        // 170 and 186 are the ordinal signs ª and º; a point stands in for them.
        if (C == 170 || C == 186) {
            Text[I] = u'.';
        } else if (C >= 192 && C <= 255 && Plain[C - 192] != 0) {
            Text[I] = QChar(Plain[C - 192]);
        }
    }
}

bool LoadDriverEscapes(QStringList& Sequences, Integer PrinterIndex) {
    // The generic text-only driver keeps its sequences in "tty.dat" or in the registry value
    // "TTY DeviceConfig"; neither exists here (nor on current Windows versions).
    Q_UNUSED(PrinterIndex);
    Sequences.clear();
    return false;
}

bool LoadDriverEscapes(TnrwScapes& Set, Integer PrinterIndex) {
    Q_UNUSED(PrinterIndex);
    // SelectEscapeSet ignores the result and relies on the set being empty after this call.
    Set.Clear();
    return false;
}

bool IsTextPrinter() {
    // Asks the printer selected at the moment, so the answer can change when another printer is
    // chosen.
    return (rtl::Printer().DeviceCaps(TECHNOLOGY) & DT_CHARSTREAM) != 0;
}

void SelectEscapeSet(TnrwScapes& Set, const TnrwScapesList& List, Integer Index, Integer PrinterIndex) {
    // Index 0 means the printer driver's own set and 1 to Count the sets of the list, whose items
    // count from 0. Any other index leaves Set empty instead of keeping the earlier one.
    if (Index == 0) {
        LoadDriverEscapes(Set, PrinterIndex);
    } else if (Index >= 1 && Index <= List.Count()) {
        Set.assign(List.ScapesItem(Index - 1));
    } else {
        Set.Clear();
    }
}

QString GetEnvVar(const QString& Name) {
    // A variable that is not set gives an empty string, the same as one set to nothing.
    return qEnvironmentVariable(Name.toLocal8Bit().constData());
}

bool CanChoosePrintMode() {
    return true;
}

void FilterFlagsCode(QString& ACode, bool& ACompound, bool& AInWhere, const QString& AText) {
    // Works in both directions. A text is decoded from its first character: 2 stands for compound,
    // 1 for in-where and 3 for both, so "3x" sets both flags. Another character clears both flags
    // but is still returned as the code.
    if (!AText.isEmpty()) {
        ACode = AText.left(1);
        ACompound = ACode == u"2" || ACode == u"3";
        AInWhere = ACode == u"1" || ACode == u"3";
        return;
    }
    // With no text the flags are encoded instead: compound alone gives "2", neither gives "0".
    ACode = QString::number((ACompound ? 2 : 0) + (AInWhere ? 1 : 0));
}

bool CanFocusChain(const TWinControl* AControl) {
    // A control can take the focus only when its parents can too, so the whole chain up to the top
    // is checked and one refusal is enough.
    for (const TWinControl* C = AControl; C != nullptr; C = C->Parent()) {
        if (!C->CanFocus()) {
            return false;
        }
        // The top control (a form) must be on screen too.
        if (C->Parent() == nullptr && (C->Widget() == nullptr || !C->Widget()->isVisible())) {
            return false;
        }
    }
    // The loop does not run for a null control, which must give false; any other control that gets
    // here has passed every check.
    return AControl != nullptr;
}

bool EhNovoPapira() {
    return nUtilConfig::nConfig().EhNovoPapira();
}

}  // namespace npqUtil
