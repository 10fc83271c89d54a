/*
 * Replays the vertical stacking of a laid-out document to get its page count and content height.
 * Capture turns the root frame into a list of paragraph and table items, then has Follow run the
 * replay once at the document's own page size and compare the result with the real layout. Measure
 * runs the same code at other sizes without that comparison. Run passes on from item to item the
 * running Y, the end of the current page, the last table's bottom and the previous paragraph's
 * format. The items refer to blocks and tables of the document, so an instance serves only as long
 * as the text stays as it was captured.
 */
#include "platform/richtext/Rebreak.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtMath>
#include <algorithm>

#include "platform/richtext/Rtf.h"

namespace rtl {
namespace {

// Qt's text layout counts in 1/64 pixel, truncating reals and rounding quotients; the replay
// counts as it does, so that it lands on the same pixels.
struct TFixed {
    int V = 0;
    // Cuts towards zero: 10.99 becomes 703, which reads back as 10.984375.
    static TFixed Real(double R) { return {int(R * 64.0)}; }
    double ToReal() const { return V / 64.0; }
    int Truncate() const { return V >> 6; }
    friend TFixed operator+(TFixed A, TFixed B) { return {A.V + B.V}; }
    friend TFixed operator-(TFixed A, TFixed B) { return {A.V - B.V}; }
    friend TFixed operator*(int I, TFixed A) { return {I * A.V}; }
    friend TFixed operator/(TFixed A, TFixed B) {
        // A zero divisor gives the largest value instead of a division fault.
        if (B.V == 0) {
            return {0x7FFFFFFF};
        }
        bool Negative = false;
        qint64 N = A.V;
        qint64 D = B.V;
        if (N < 0) {
            N = -N;
            Negative = true;
        }
        if (D < 0) {
            D = -D;
            Negative = !Negative;
        }
        // Half the divisor is added to round to nearest, on magnitudes so that both signs round
        // alike: 2 / 3 is (8192 + 96) / 192 = 43, where the exact value is 42.67.
        const int Q = int(((N << 6) + (D >> 1)) / D);
        return {Negative ? -Q : Q};
    }
    friend auto operator<=>(TFixed A, TFixed B) = default;
};

// What the layout takes as the screen's vertical resolution when it scales margins.
int DefaultDpiY() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        return 96;
    }
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        return qRound(Screen->logicalDotsPerInchY());
    }
    return 100;
}

// Run starts at Y 0 and breaks lines against the full page width, so room taken by the root frame
// would shift its results.
bool AllZero(const QTextFrameFormat& F) {
    return F.topMargin() == 0 && F.bottomMargin() == 0 && F.leftMargin() == 0 && F.rightMargin() == 0 &&
           F.border() == 0 && F.padding() == 0;
}

// A table whose height does not follow the page width: fixed column widths, no page breaks of
// its own, in the flow.
bool FixedTable(const QTextTable& Table) {
    const QTextTableFormat F = Table.format();
    if (F.position() != QTextFrameFormat::InFlow || F.pageBreakPolicy() != QTextFormat::PageBreak_Auto ||
        F.width().type() != QTextLength::VariableLength || F.height().type() != QTextLength::VariableLength) {
        return false;
    }
    const QList<QTextLength> Widths = F.columnWidthConstraints();
    // The size test matters by itself: all_of is true for an empty list, so a table without
    // constraints would otherwise pass.
    return Widths.size() == Table.columns() &&
           std::all_of(Widths.begin(), Widths.end(),
                       [](const QTextLength& L) { return L.type() == QTextLength::FixedLength; });
}

// Room below a table, inside its page, that keeps its cells' lines clear of the page end.
constexpr double TableClearance = 2;

}  // namespace

// Defined here because QTextLayout, owned by the items, is only forward-declared in the header.
TRebreak::~TRebreak() = default;

TRebreak::TResult TRebreak::Laid(const QTextDocument& Doc) {
    // The document always ends with a paragraph of the top level, after any table; its bottom
    // border is drawn below it.
    const QTextBlock Last = Doc.lastBlock();
    return {std::max(1, Doc.pageCount()),
            Doc.documentLayout()->blockBoundingRect(Last).bottom() + RtfBorderSpace(Last.blockFormat(), 2)};
}

std::unique_ptr<TRebreak> TRebreak::Capture(const QTextDocument& Doc) {
    const QTextFrame* Root = Doc.rootFrame();
    const QAbstractTextDocumentLayout* DocLayout = Doc.documentLayout();
    const QPaintDevice* Device = DocLayout->paintDevice();
    // The paint device gives the margin scale, and Run divides by the page height, so neither may
    // be missing.
    if (Device == nullptr || Doc.pageSize().width() <= 0 || Doc.pageSize().height() <= 0 ||
        !AllZero(Root->frameFormat()) ||
        (Doc.defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)) {
        return nullptr;
    }
    std::unique_ptr<TRebreak> R(new TRebreak);
    R->FDocument = &Doc;
    // A device at 96 dots on a screen of 120 gives 0.8, so a margin of 10 counts as 8.
    R->FMarginScale = qreal(Device->logicalDpiY()) / qreal(DefaultDpiY());
    R->FIndentWidth = Doc.indentWidth();
    DocLayout->documentSize();  // the layout complete
    const QTextTable* Previous = nullptr;
    for (QTextFrame::iterator It = Root->begin(); !It.atEnd(); ++It) {
        TItem Item;
        if (QTextFrame* Frame = It.currentFrame()) {
            auto* Table = qobject_cast<QTextTable*>(Frame);
            if (Table == nullptr || !FixedTable(*Table)) {
                return nullptr;
            }
            Item.Kind = TKind::Table;
            Item.Table = Table;
            R->FItems.push_back(std::move(Item));
            Previous = Table;
            continue;
        }
        const QTextBlock Block = It.currentBlock();
        const QTextBlockFormat F = Block.blockFormat();
        const QString Text = Block.text();
        // An inline object such as a picture stands in the text as the object replacement
        // character, so one search finds it.
        if (!Block.isVisible() || Block.textList() != nullptr || Block.textDirection() != Qt::LeftToRight ||
            Text.contains(QChar::ObjectReplacementCharacter) || Block.layout() == nullptr) {
            return nullptr;
        }
        QTextFrame::iterator Next = It;
        ++Next;
        const auto* NextTable = Next.atEnd() ? nullptr : qobject_cast<const QTextTable*>(Next.currentFrame());
        const bool AfterPrevious = Previous != nullptr && Previous->lastPosition() == Block.position() - 1;
        // A length of 1 means that the paragraph holds only its mark. Directly before a table, as
        // at position 10 with the table's first position at 11, Run drops its line height. This is
        // tested first, so an empty paragraph between two tables counts as the one before the
        // second.
        if (NextTable != nullptr && Block.length() == 1 &&
            !F.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
            !F.hasProperty(QTextFormat::BackgroundBrush) &&
            NextTable->firstPosition() == Block.position() + 1) {
            Item.Kind = TKind::BeforeTable;
        } else if (AfterPrevious && Block.length() == 1) {
            Item.Kind = TKind::AfterTable;
        } else if (AfterPrevious && Text.startsWith(QChar::LineSeparator)) {
            return nullptr;
        }
        // The options the layout gives the block; its alignment as the layout resolved it.
        QTextOption Option = Doc.defaultTextOption();
        Option.setTextDirection(Qt::LeftToRight);
        Option.setTabs(F.tabPositions());
        Option.setAlignment(Block.layout()->textOption().alignment());
        if (F.nonBreakableLines()) {
            Option.setWrapMode(QTextOption::ManualWrap);
        }
        Item.Block = Block;
        Item.Format = F;
        Item.Option = Option;
        Item.Layout = std::make_unique<QTextLayout>(Block);
        Item.Layout->setTextOption(Option);
        // Kept in layout: lines are cleared and made again on the glyphs shaped here.
        Item.Layout->beginLayout();
        R->FItems.push_back(std::move(Item));
        Previous = nullptr;
    }
    // Run reads the last item's text layout, which a table item lacks. Follow comes last because
    // it needs the complete list; it also stores the first table heights.
    if (R->FItems.empty() || R->FItems.back().Kind == TKind::Table || !R->Follow()) {
        return nullptr;
    }
    return R;
}

// The document must be laid out at its page size. Table heights may already be updated when this
// returns false, so the instance is then to be dropped, as TRichTextDocument does.
bool TRebreak::Follow() {
    // Whole pixels, as TRichTextDocument sets them.
    const QSizeF Size = FDocument->pageSize();
    if (Size != QSizeF(Size.toSize())) {
        return false;
    }
    const std::optional<TResult> Result = Run(Size.toSize().width(), Size.toSize().height(), true);
    if (!Result) {
        return false;
    }
    const TResult Layout = Laid(*FDocument);
    return Result->Pages == Layout.Pages && Result->ContentHeight == Layout.ContentHeight;
}

// Depends on table heights stored by an earlier Follow: a table that has not yet lain within one
// page still has -1 and yields nothing. The caller then falls back to the real layout.
std::optional<TRebreak::TResult> TRebreak::Measure(int Width, int Height) {
    return Run(Width, Height, false);
}

std::optional<TRebreak::TResult> TRebreak::Run(int Width, int Height, bool Check) {
    const QAbstractTextDocumentLayout& DocLayout = *FDocument->documentLayout();
    const TFixed Right = TFixed::Real(Width);
    const TFixed PageHeight = TFixed::Real(Height);
    const double Scaling = FMarginScale;
    TFixed Y;
    TFixed PageBottom = PageHeight;
    // Moves the page end on by one page and Y at least to that page's top: with pages of 100, Y 95
    // becomes 100 and the end 200. A Y already further down stays.
    const auto NewPage = [&] {
        PageBottom = PageBottom + PageHeight;
        Y = std::max(Y, PageBottom - PageHeight);
    };
    TFixed TableBottom;
    const QTextBlockFormat* Previous = nullptr;
    for (TItem& Item : FItems) {
        if (Item.Kind == TKind::Table) {
            const TFixed Top = Y;
            const auto WithinPage = [&](double TableHeight) {
                return Top >= PageBottom - PageHeight &&
                       Top + TFixed::Real(TableHeight) + TFixed::Real(TableClearance) <= PageBottom;
            };
            double TableHeight = Item.Height;
            if (Check) {
                // Its height, where no page end bore on it. (The rectangle's top is its first
                // cell's text; the paragraphs after the table check where it lies.)
                TableHeight = DocLayout.frameBoundingRect(Item.Table).height();
                // A height that touched a page end still moves Y in this run, but is not stored,
                // since it may include the effect of the break.
                if (WithinPage(TableHeight)) {
                    Item.Height = TableHeight;
                }
            } else if (Item.Height < 0 || !WithinPage(Item.Height)) {
                return std::nullopt;
            }
            Y = Top + TFixed::Real(TableHeight);
            // The page that holds the table's bottom: at Y 250 with pages of 100 the quotient is
            // 2.5, cut to 2, and the end becomes 300.
            PageBottom = ((Y / PageHeight).Truncate() + 1) * PageHeight;
            TableBottom = Y;
            Previous = nullptr;
            continue;
        }
        const QTextBlockFormat& F = Item.Format;
        QTextLayout& L = *Item.Layout;
        if (F.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            NewPage();
        }
        // Saved before the margin is added, so that an empty paragraph beside a table can be taken
        // back out of the flow.
        const TFixed OriginalY = Y;
        const TFixed OriginalPageBottom = PageBottom;
        // Neighbouring margins collapse to the larger one: 6 below and 10 above give 10, then
        // scaled. The first paragraph, and one after a table, get no top margin.
        if (Previous != nullptr) {
            qreal Margin = qMax(F.topMargin(), Previous->bottomMargin());
            if (Margin > 0) {
                Margin *= Scaling;
            }
            Y = Y + TFixed::Real(Margin);
        }
        const TFixed Indent = F.indent() == 0 ? TFixed() : TFixed::Real(F.indent() * Scaling * FIndentWidth);
        const TFixed LeftMargin = TFixed::Real(F.leftMargin()) + Indent;
        const TFixed RightMargin = TFixed::Real(F.rightMargin());
        L.setPosition(QPointF(0, Y.ToReal()));
        // A working copy: an overlong word leaves the wrap mode at WordWrap for the rest of the
        // paragraph, so each run has to start from the item's own option.
        QTextOption Option = Item.Option;
        L.setTextOption(Option);
        const bool WordOrAnywhere = Option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
        const TFixed BlockY = Y;
        const TFixed Left0 = std::max(TFixed(), LeftMargin);
        const TFixed Right0 = std::min(Right, Right - RightMargin);
        TFixed Bottom;
        L.clearLayout();
        bool FirstLine = true;
        for (QTextLine Line = L.createLine(); Line.isValid(); Line = L.createLine()) {
            Line.setLeadingIncluded(true);
            TFixed TextIndent;
            if (FirstLine) {
                TextIndent = TFixed::Real(F.textIndent());
                FirstLine = false;
            }
            // A negative text indent makes a hanging first line: a margin of 40 with an indent of
            // -20 starts it at 20 and widens it by 20.
            const TFixed LineLeft = Left0 + TextIndent;
            const TFixed Available = Right0 - LineLeft;
            Line.setLineWidth(Available.ToReal());
            if (TFixed::Real(Line.naturalTextWidth()) > Available) {
                Line.setLineWidth(Available.ToReal());
                // A line still too wide after a second try is set at its natural width, with
                // breaks anywhere allowed for that call if the paragraph's mode permits them. The
                // lines after it wrap at words only.
                if (TFixed::Real(Line.naturalTextWidth()) > Available) {
                    if (WordOrAnywhere) {
                        Option.setWrapMode(QTextOption::WrapAnywhere);
                        L.setTextOption(Option);
                    }
                    Line.setLineWidth(qMax<qreal>(Line.naturalTextWidth(), Available.ToReal()));
                    if (WordOrAnywhere) {
                        Option.setWrapMode(QTextOption::WordWrap);
                        L.setTextOption(Option);
                    }
                }
            }
            const qreal Raw = qCeil(Line.ascent() + Line.descent() + Line.leading());
            // LineHeight moves Y on to the next line, while LineBottom is where this line ends;
            // after the loop the larger of the two closes the paragraph.
            const TFixed LineHeight = TFixed::Real(F.lineHeight(Raw, Scaling));
            const TFixed LineBottom = TFixed::Real(F.lineHeight(Line.height(), Scaling));
            TFixed BreakHeight = TFixed::Real(Line.height());
            TFixed Adjustment;
            if (F.lineHeightType() == QTextBlockFormat::FixedHeight) {
                BreakHeight = LineBottom;
                // Puts the baseline at four fifths of the fixed height: for a height of 15 and an
                // ascent of 16 without leading, 16 - 12 = 4, so the line moves up by 4.
                Adjustment = TFixed::Real(Line.ascent() + qMax(Line.leading(), qreal(0))) -
                             TFixed{(LineHeight.V * 4) / 5};
            } else if (F.lineHeightType() == QTextBlockFormat::MinimumHeight) {
                BreakHeight = LineBottom;
                // Extra room goes above the text: a line of 15 with a minimum of 20 gives -5 and
                // sits 5 lower.
                Adjustment = TFixed::Real(Line.height()) - LineHeight;
            }
            // The second condition ends the loop for a line taller than a page, which would fit on
            // none. Otherwise a line of 15 at Y 90 on a page of 100 moves to 100.
            while (Y + BreakHeight > PageBottom && PageHeight >= BreakHeight) {
                NewPage();
            }
            // Relative to the paragraph's start, so a line pushed to the next page keeps its gap
            // within the paragraph.
            Line.setPosition(QPointF(LineLeft.ToReal(), (Y - BlockY - Adjustment).ToReal()));
            Bottom = Y + LineBottom;
            Y = Y + LineHeight;
        }
        Y = std::max(Y, Bottom);
        if (Item.Kind == TKind::BeforeTable) {
            // Only the larger margin remains, here without the scale, and a page change caused by
            // the dropped line is undone.
            const qreal Above = Previous != nullptr ? Previous->bottomMargin() : 0.0;
            Y = OriginalY + TFixed::Real(qMax(Above, F.topMargin()));
            PageBottom = OriginalPageBottom;
        } else {
            if (Item.Kind == TKind::AfterTable) {
                // The empty paragraph ends level with the table's bottom and takes no room: with
                // the bottom at 200 and a height of 15 it lies at 185, and Y stays as it was.
                L.setPosition(QPointF(L.position().x(), TableBottom.ToReal() - L.boundingRect().height()));
                Y = OriginalY;
                PageBottom = OriginalPageBottom;
            }
            if (F.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) {
                NewPage();
            }
        }
        Previous = &F;
        if (Check) {
            const QTextLayout* Laid = Item.Block.layout();
            // Compared exactly, without tolerance: a difference in one paragraph would carry on
            // into those below it.
            if (Laid->position().y() != L.position().y() || Laid->lineCount() != L.lineCount()) {
                return std::nullopt;
            }
            for (int I = 0; I < L.lineCount(); ++I) {
                const QTextLine A = Laid->lineAt(I);
                const QTextLine B = L.lineAt(I);
                if (A.textStart() != B.textStart() || A.textLength() != B.textLength() || A.y() != B.y() ||
                    A.height() != B.height()) {
                    return std::nullopt;
                }
            }
        }
    }
    const TItem& Last = FItems.back();
    const QRectF Lines = Last.Layout->boundingRect();
    // Y 200 on pages of 100 gives 2 pages and 201 gives 3. The height is read from the last
    // layout's position, not from Y, because an empty paragraph after a table lies above Y.
    return TResult{std::max(1, qCeil(Y.ToReal() / Height)),
                   Last.Layout->position().y() + Lines.height() + RtfBorderSpace(Last.Format, 2)};
}

}  // namespace rtl
