/*
 * Prints an active query's records as a table on the printer, using the margins, fonts and
 * captions of the definition's page. PrintQuery checks the input, shows the print dialog and opens
 * the job, while TListing lays out and draws the pages. The print position, line height and page
 * number live in the definition itself, so InitPageMetrics has to run before PrintPages. Each
 * column's left edge is kept in its field's Tag: the column titles write it and the record lines
 * read it back.
 */
#include "queryeditor/npqPrint.h"

#include <memory>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/printing/PrintDialog.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "query/npqClass/npqPowerQuery.h"
#include "viewer/npqUtil.h"

namespace {

// At most this much of a cell's text is drawn.
constexpr qsizetype MaxCellText = 255;

// The definition and field names of the run on this thread.
struct TRunState {
    TnpqPowerQuery* Definition = nullptr;
    QStringList FieldNames;
    // Tells "no list given", which prints the dataset's fields, from an empty list, which prints
    // no columns.
    bool HasFieldNames = false;
};
thread_local TRunState tlRun;

// Keeps the run's state on this thread while it lives.
class TRunScope {
public:
    // FPrevious is saved before the body overwrites tlRun, so a nested run gives the outer one its
    // state back. The names are copied, not referenced.
    TRunScope(TnpqPowerQuery* Definition, const QStringList* FieldNames) : FPrevious(tlRun) {
        tlRun.Definition = Definition;
        tlRun.HasFieldNames = FieldNames != nullptr;
        tlRun.FieldNames = FieldNames != nullptr ? *FieldNames : QStringList();
    }
    ~TRunScope() { tlRun = FPrevious; }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TRunState FPrevious;
};

bool IsBlank(const QString& Text) {
    return Text.trimmed().isEmpty();
}

Integer Pixels(double Inches, Integer Ppi) {
    return static_cast<Integer>(rtl::Round(Inches * Ppi));
}

Cardinal AlignmentFormat(TAlignment Alignment) {
    switch (Alignment) {
        case taRightJustify:
            return DT_RIGHT;
        case taCenter:
            return DT_CENTER;
        default:
            return DT_LEFT;
    }
}

// One listing on the printer, with the definition's print state as its cursor.
class TListing {
public:
    // Definition.Page() is dereferenced here, so the definition must have a page. The field
    // pointers are borrowed from the dataset.
    TListing(TnpqPowerQuery& Definition, TDataSet& Data, std::vector<TField*> Fields)
        : Q(Definition), Page(*Definition.Page()), Data(Data), Fields(std::move(Fields)) {}

    // Turns the page's inches into printer pixels and finds where record lines must stop.
    // FooterStart leaves room for the bottom margin, three record lines and one footer line: with
    // a 6600 pixel page, a margin of 300, record lines of 100 and footer lines of 80, it is 6600 -
    // 600 - 80 = 5920.
    void InitPageMetrics(Integer Ppi) {
        Q.PixelsPerInch = Ppi;
        Q.PagePixels = TPoint(Pixels(Page.PageWidth(), Ppi), Pixels(Page.PageHeight(), Ppi));
        Q.MarginPixels = TRect(Pixels(Page.MarginLeft(), Ppi), Pixels(Page.MarginTop(), Ppi),
                               Pixels(Page.MarginRight(), Ppi), Pixels(Page.MarginBottom(), Ppi));
        Q.SetPageNo(0);
        Q.GutterWidth = static_cast<Integer>(rtl::Round(Ppi * 0.15));
        SelectFont(Page.RecordFont());
        Q.FooterStart = Q.PagePixels.Y - (Q.MarginPixels.Bottom + 3 * Q.LineHeight);
        SelectFont(Page.FooterFont());
        Q.FooterStart -= Q.LineHeight;
    }

    // Steps 5 to 6 of a run: every page of the listing on the open job.
    void PrintPages() {
        // The title is drawn ahead of the loop, so it appears on the first page only and the
        // header continues below it.
        PageStart();
        if (!IsBlank(Page.TitleCaption())) {
            SelectFont(Page.TitleFont());
            Canvas()->TextOut(Q.MarginPixels.Left, Q.PagePoint.Y, Page.TitleCaption());
            NextLine();
        }
        Integer Record = 1;
        // The body runs before the test, so an empty result set still gives one page with titles
        // and footer.
        do {
            Q.SetPageNo(Q.PageNo() + 1);
            // BeginDoc has already opened page 1; the count starts from the 0 set in
            // InitPageMetrics.
            if (Q.PageNo() > 1) {
                rtl::Printer().NewPage();
            }
            if (!IsBlank(Page.HeaderCaption())) {
                SelectFont(Page.HeaderFont());
                Canvas()->TextOut(Q.MarginPixels.Left, Q.PagePoint.Y, Page.HeaderCaption());
                NextLine();
            }
            PrintColumnTitles();
            // The column titles leave a bold font behind; this brings back the plain one and its
            // line height.
            SelectFont(Page.RecordFont());
            // The first line of a page always prints; an empty result set prints none.
            while (!Data.Eof()) {
                PrintRecordLine(Record++);
                NextLine();
                Data.Next();
                // Tested after the move to the next record, so a page filled exactly by the last
                // record is not followed by an empty one.
                if (Q.PagePoint.Y >= Q.FooterStart) {
                    break;
                }
            }
            PrintFooter();
            PageStart();
        } while (!Data.Eof());
    }

private:
    static TCanvas* Canvas() { return rtl::Printer().Canvas(); }

    // Also resets LineHeight, so NextLine and Cell follow the font selected last. The size is set
    // again after the resolution so that it applies at the printer's pixels per inch.
    void SelectFont(TFont* Font) {
        TFont* Target = Canvas()->Font();
        Target->Assign(Font);
        Target->SetPixelsPerInch(Q.PixelsPerInch);
        Target->SetSize(Font->Size());
        Q.LineHeight = Canvas()->TextHeight(QStringLiteral("Tg"));
    }

    // TextWidth for the field's display width; True when the column does not fit beside
    // PagePoint.X.
    bool ColumnOverflows(const npqPrint::TnpqFieldInfoRec& Info) {
        const Integer Width = Info.DisplayWidth > 0 ? Info.DisplayWidth : 0;
        Q.TextWidth = Width * Canvas()->TextWidth(QStringLiteral("T"));
        Q.TextWidth -= static_cast<Integer>(rtl::Round(Q.TextWidth * 0.25));
        return Q.PagePoint.X + Q.TextWidth >= Q.PagePixels.X - Q.MarginPixels.Right;
    }

    void NextLine() { Q.PagePoint.Y += Q.LineHeight; }
    void NextColumn() { Q.PagePoint.X += Q.TextWidth + Q.GutterWidth; }
    void LineStart() { Q.PagePoint.X = Q.MarginPixels.Left; }
    void PageStart() {
        Q.PagePoint.Y = Q.MarginPixels.Top;
        LineStart();
    }
    TRect Cell() const {
        return TRect(Q.PagePoint.X, Q.PagePoint.Y, Q.PagePoint.X + Q.TextWidth, Q.PagePoint.Y + Q.LineHeight);
    }

    void PrintColumnTitles() {
        SelectFont(Page.RecordFont());
        if (!IsBlank(Page.HeaderCaption()) || (Q.PageNo() == 1 && !IsBlank(Page.TitleCaption()))) {
            NextLine();
        }
        LineStart();
        // First pass, in the plain font: stores every column's left edge in its Tag.
        // ColumnOverflows is called only for the TextWidth it sets.
        for (TField* Field : Fields) {
            const npqPrint::TnpqFieldInfoRec Info = npqPrint::GetFieldInfoRec(Field, 0, 3);
            Field->SetTag(Q.PagePoint.X);
            ColumnOverflows(Info);
            NextColumn();
        }
        TCanvas* C = Canvas();
        C->Font()->SetStyle(C->Font()->Style() + TFontStyles{fsBold});
        for (TField* Field : Fields) {
            Q.PagePoint.X = static_cast<Integer>(Field->Tag());
            // The first column that does not fit ends the row, so the ones after it are dropped as
            // well.
            if (ColumnOverflows(npqPrint::GetFieldInfoRec(Field, 0, 3))) {
                break;
            }
            const TRect R = Cell();
            C->TextRect(R, R.Left, R.Top, Field->DisplayLabel());
            C->MoveTo(R.Left, R.Bottom);
            C->LineTo(R.Right, R.Bottom);
        }
        NextLine();
        Q.PagePoint.Y += static_cast<Integer>(rtl::Round(Q.LineHeight / 3.0));
    }

    void PrintRecordLine(Integer Record) {
        for (TField* Field : Fields) {
            Q.PagePoint.X = static_cast<Integer>(Field->Tag());
            const npqPrint::TnpqFieldInfoRec Info = npqPrint::GetFieldInfoRec(Field, Record, 0);
            if (ColumnOverflows(Info)) {
                break;
            }
            DrawCellText(Cell(), Info);
        }
    }

    static void DrawCellText(TRect Rect, const npqPrint::TnpqFieldInfoRec& Info) {
        if (IsBlank(Info.DisplayText)) {
            return;
        }
        // DT_NOPREFIX prints an ampersand as it is instead of underlining the next letter.
        rtl::DrawText(Canvas(), Info.DisplayText.left(MaxCellText), Rect,
                      DT_SINGLELINE | DT_NOPREFIX | AlignmentFormat(Info.Alignment));
    }

    void PrintFooter() {
        LineStart();
        // LineHeight is still the record font's here. A record line that starts above FooterStart
        // therefore ends above this rule: with 5920 and 100 the rule is at 6020.
        Q.PagePoint.Y = Q.FooterStart + Q.LineHeight;
        TCanvas* C = Canvas();
        C->MoveTo(Q.MarginPixels.Left, Q.PagePoint.Y);
        C->LineTo(Q.PagePixels.X - Q.MarginPixels.Right, Q.PagePoint.Y);
        SelectFont(Page.FooterFont());
        Q.PagePoint.Y += static_cast<Integer>(rtl::Round(Q.LineHeight / 2.0));
        C->TextOut(Q.MarginPixels.Left, Q.PagePoint.Y, Page.FooterCaption());
    }

    TnpqPowerQuery& Q;
    TnpqPage& Page;
    TDataSet& Data;
    std::vector<TField*> Fields;
};

std::vector<TField*> PrintedFields(TDataSet& Data) {
    std::vector<TField*> Fields;
    if (tlRun.HasFieldNames) {
        for (const QString& Name : tlRun.FieldNames) {
            Fields.push_back(Data.FieldByName(Name));
        }
    } else {
        for (Integer I = 0; I < Data.FieldCount(); ++I) {
            Fields.push_back(Data.Fields()->Fields(I));
        }
    }
    return Fields;
}

// The printer's vertical resolution; 0 after showing why it cannot be read.
Integer ReadPixelsPerInch() {
    try {
        const Integer Ppi = rtl::Printer().DeviceCaps(LOGPIXELSY);
        if (Ppi > 0) {
            return Ppi;
        }
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Resolução da impressora inválida: %1").arg(Ppi), mtError,
                                {mbOK});
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, {mbOK});
    }
    return 0;
}

}  // namespace

namespace npqPrint {

// Record number and mode are ignored: the text comes from the record the dataset stands on.
TnpqFieldInfoRec GetFieldInfoRec(TField* AField, Integer /*ARecord*/, Integer /*AMode*/) {
    return {AField->DisplayText(), AField->Alignment(), AField->DisplayWidth()};
}

// Returns false when the run is refused, cancelled in the dialog or has no usable resolution;
// errors while printing are rethrown to the caller.
bool PrintQuery(TnpqPowerQuery* ADefinition, Integer /*AFirst*/, Integer /*ALast*/, const QStringList* AFieldNames,
                void* /*AUser*/) {
    TPrinter& Printer = rtl::Printer();
    if (Printer.Printing() || ADefinition == nullptr || ADefinition->DataQuery() == nullptr ||
        !ADefinition->DataQuery()->Active()) {
        return false;
    }
    {
        std::unique_ptr<TPrintDialog> Dialog;
        {
            // The inner block ends the hourglass before the dialog opens.
            const TCursorGuard Busy(crHourGlass);
            Dialog = std::make_unique<TPrintDialog>();
            Dialog->SetOptions({poWarning});
        }
        if (!Dialog->Execute()) {
            return false;
        }
    }
    // Must exist before PrintedFields is called, which takes the field names from tlRun.
    const TRunScope Run(ADefinition, AFieldNames);
    TDataSet& Data = *ADefinition->DataQuery();
    TListing Listing(*ADefinition, Data, PrintedFields(Data));
    const Integer Ppi = ReadPixelsPerInch();
    if (Ppi <= 0) {
        return false;
    }
    const TCursorGuard Busy(crHourGlass);
    Listing.InitPageMetrics(Ppi);

    const TPrinterOrientation Orientation = Printer.Orientation();
    // Puts the printer's orientation back on every way out, including an exception from BeginDoc,
    // which is outside the try block.
    struct TOrientationBack {
        TPrinter& Printer;
        TPrinterOrientation Value;
        ~TOrientationBack() { Printer.SetOrientation(Value); }
    } OrientationBack{Printer, Orientation};
    Printer.SetOrientation(ADefinition->Page()->PageOrientation() == npqPageLandscape ? poLandscape : poPortrait);
    Printer.BeginDoc();
    bool Disabled = false;
    try {
        Data.DisableControls();
        Disabled = true;
        Data.First();
        Listing.PrintPages();
        // Leaves the dataset on its first record, not on the one it had before the run.
        Data.First();
        // Cleared before the call, so a failure in EnableControls or EndDoc does not make the
        // handler enable the controls a second time.
        Disabled = false;
        Data.EnableControls();
        Printer.EndDoc();
    } catch (...) {
        if (Printer.Printing()) {
            Printer.Abort();
        }
        if (Disabled) {
            Data.EnableControls();
        }
        throw;
    }
    return true;
}

}  // namespace npqPrint
