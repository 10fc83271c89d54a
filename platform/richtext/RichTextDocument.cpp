#include "platform/richtext/RichTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtMath>
#include <algorithm>
#include <optional>

#include "platform/richtext/Rebreak.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/Fonts.h"

namespace {

// Lines pushed to the next page start exactly at its top; this absorbs rounding of row borders.
constexpr double TopTolerance = 0.5;

// Page sizes whose measurements are kept for one text.
constexpr std::size_t KeptMeasures = 8;

QFont StandardFont() {
    QFont Font;
    Font.setFamilies(rtl::FontFamiliesFor(QStringLiteral("Times New Roman")));
    Font.setPointSize(12);
    rtl::ApplyTextSettings(Font);
    return Font;
}

// A paint device at 96 pixels per inch (3779.5 per metre; the image rounds it back to 96), for
// layouts that must not follow the screen.
QImage LayoutDevice() {
    QImage Device(1, 1, QImage::Format_RGB32);
    Device.setDotsPerMeterX(3780);
    Device.setDotsPerMeterY(3780);
    return Device;
}

// A row starts cleanly when no cell of it comes down from an earlier row.
bool RowStartsClean(const QTextTable& Table, int Row) {
    for (int Column = 0; Column < Table.columns(); ++Column) {
        if (Table.cellAt(Row, Column).row() != Row) {
            return false;
        }
    }
    return true;
}

double FirstLineTop(const QAbstractTextDocumentLayout& Layout, const QTextBlock& Block) {
    const QRectF Rect = Layout.blockBoundingRect(Block);
    const QTextLayout* Lines = Block.layout();
    return Lines != nullptr && Lines->lineCount() > 0 ? Rect.top() + Lines->lineAt(0).y() : Rect.top();
}

// The top-level table whose row Row begins at Position, or nullptr.
QTextTable* TableRowAt(QTextDocument& Document, int Position, int& Row) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Position);
    QTextTable* Table = Cursor.currentTable();
    if (Table == nullptr) {
        return nullptr;
    }
    while (QTextTable* Outer = qobject_cast<QTextTable*>(Table->parentFrame())) {
        Table = Outer;
    }
    const QTextTableCell Cell = Table->cellAt(Position);
    if (!Cell.isValid() || Cell.column() != 0 || Cell.firstPosition() != Position) {
        return nullptr;
    }
    Row = Cell.row();
    return Table;
}

// Removes [From, To), both outside tables. A block cut by From keeps its format and stays apart
// from what follows To; a block that From starts takes the format of the block To is in.
void RemoveText(QTextDocument& Document, int From, int To) {
    const QTextBlock FromBlock = Document.findBlock(From);
    const QTextBlock ToBlock = Document.findBlock(To);
    QTextCursor Cursor(&Document);
    Cursor.setPosition(From);
    Cursor.setPosition(To, QTextCursor::KeepAnchor);
    if (FromBlock == ToBlock) {
        Cursor.removeSelectedText();
        return;
    }
    const bool StartsBlock = From == FromBlock.position();
    const bool ToBlockGoes = To == ToBlock.position() + ToBlock.length() - 1;  // only its mark stays
    const QTextBlockFormat FromFormat = FromBlock.blockFormat();
    const QTextCharFormat FromMark = FromBlock.charFormat();
    const QTextBlockFormat ToFormat = ToBlock.blockFormat();
    const QTextCharFormat ToMark = ToBlock.charFormat();
    Cursor.removeSelectedText();
    Cursor.setBlockFormat(StartsBlock ? ToFormat : FromFormat);
    Cursor.setBlockCharFormat(StartsBlock ? ToMark : FromMark);
    if (!StartsBlock && !ToBlockGoes) {
        Cursor.insertBlock(ToFormat, ToMark);
    }
}

bool HasBorders(const QTextBlockFormat& F) {
    for (int S = 0; S < 4; ++S) {
        if (F.hasProperty(rtl::RtfParagraphBorderProperty + 3 * S)) {
            return true;
        }
    }
    return false;
}

bool SameBorders(const QTextBlockFormat& A, const QTextBlockFormat& B) {
    for (int P = rtl::RtfParagraphBorderProperty; P < rtl::RtfParagraphBorderProperty + 12; ++P) {
        if (A.property(P) != B.property(P)) {
            return false;
        }
    }
    return true;
}

// A neighbour block with the same borders, in the same frame: the borders enclose both.
bool JoinsBorders(const QTextBlock& Block, const QTextBlock& Other) {
    return Other.isValid() && HasBorders(Other.blockFormat()) &&
           Block.document()->frameAt(Block.position()) == Other.document()->frameAt(Other.position()) &&
           SameBorders(Block.blockFormat(), Other.blockFormat());
}

void DrawBorderLine(QPainter& Painter, const QLineF& Line, double Width, int Style, const QColor& Color,
                    const QPointF& Inward) {
    if (Style == QTextFrameFormat::BorderStyle_Double) {
        // Two lines of a third of the width each, at the border's outer and inner edge.
        const double Third = Width / 3;
        Painter.setPen(QPen(Color, Third, Qt::SolidLine, Qt::FlatCap));
        Painter.drawLine(Line.translated(-Inward * Third));
        Painter.drawLine(Line.translated(Inward * Third));
        return;
    }
    const Qt::PenStyle Pen = Style == QTextFrameFormat::BorderStyle_Dotted       ? Qt::DotLine
                             : Style == QTextFrameFormat::BorderStyle_Dashed     ? Qt::DashLine
                             : Style == QTextFrameFormat::BorderStyle_DotDash    ? Qt::DashDotLine
                             : Style == QTextFrameFormat::BorderStyle_DotDotDash ? Qt::DashDotDotLine
                                                                                 : Qt::SolidLine;
    Painter.setPen(QPen(Color, Width, Pen, Qt::FlatCap));
    Painter.drawLine(Line);
}

// Borders around a paragraph, in the room its margins keep for them, one pixel off its text;
// paragraphs with the same borders one after another share one box.
void DrawParagraphBorders(QPainter& Painter, const QAbstractTextDocumentLayout& Layout,
                          const QTextBlock& Block) {
    const QTextLayout* Lines = Block.layout();
    if (Lines == nullptr || Lines->lineCount() == 0) {
        return;
    }
    const QTextBlockFormat F = Block.blockFormat();
    const QRectF Rect = Layout.blockBoundingRect(Block);
    const QTextLine First = Lines->lineAt(0);
    const double Left = Lines->position().x() + F.leftMargin() - rtl::RtfBorderSpace(F, 1);
    const double Right = Lines->position().x() + First.x() + First.width() + rtl::RtfBorderSpace(F, 3);
    const bool JoinsBefore = JoinsBorders(Block, Block.previous());
    const bool JoinsAfter = JoinsBorders(Block, Block.next());
    // The layout drops the top margin of a frame's first paragraph: its top border lies on the
    // text's first line.
    const QTextBlock Previous = Block.previous();
    const bool FirstInFrame = !Previous.isValid() || Previous.document()->frameAt(Previous.position()) !=
                                                         Block.document()->frameAt(Block.position());
    const double Top = JoinsBefore    ? Layout.blockBoundingRect(Previous).bottom()
                       : FirstInFrame ? Rect.top()
                                      : Rect.top() - rtl::RtfBorderSpace(F, 0);
    const double Bottom = JoinsAfter ? Rect.bottom() : Rect.bottom() + rtl::RtfBorderSpace(F, 2);
    const QLineF Edges[] = {QLineF(Left, Top, Right, Top), QLineF(Left, Top, Left, Bottom),
                            QLineF(Left, Bottom, Right, Bottom), QLineF(Right, Top, Right, Bottom)};
    const QPointF Inward[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (int S = 0; S < 4; ++S) {
        const int Base = rtl::RtfParagraphBorderProperty + 3 * S;
        if (!F.hasProperty(Base) || (S == 0 && JoinsBefore) || (S == 2 && JoinsAfter)) {
            continue;
        }
        const double Width = F.doubleProperty(Base);
        DrawBorderLine(Painter, Edges[S].translated(Inward[S] * Width / 2), Width, F.intProperty(Base + 1),
                       F.colorProperty(Base + 2), Inward[S]);
    }
}

// Leaders of a paragraph's tabs: dots, hyphens or lines over the space each tab leaves, from the
// stop the tab reaches.
void DrawTabLeaders(QPainter& Painter, const QTextBlock& Block) {
    const QTextLayout* Lines = Block.layout();
    if (Lines == nullptr) {
        return;
    }
    const QTextBlockFormat F = Block.blockFormat();
    const QList<QTextOption::Tab> Tabs = F.tabPositions();
    const QList<int> Leaders = F.property(rtl::RtfTabLeadersProperty).value<QList<int>>();
    const QString Text = Block.text();
    const QPointF Origin = Lines->position();
    Painter.setPen(Qt::NoPen);
    for (int L = 0; L < Lines->lineCount(); ++L) {
        const QTextLine Line = Lines->lineAt(L);
        const int End = Line.textStart() + Line.textLength();
        for (int I = Line.textStart(); I < End && I < Text.size(); ++I) {
            if (Text.at(I) != u'\t') {
                continue;
            }
            const double X1 = Line.cursorToX(I);
            const double X2 = Line.cursorToX(I + 1);
            // The stop the tab reaches: the first one past where it starts.
            int Stop = 0;
            while (Stop < Tabs.size() && Tabs[Stop].position <= X1 + 0.5) {
                ++Stop;
            }
            if (Stop >= Tabs.size() || Stop >= Leaders.size() || Leaders[Stop] == rtl::RtfLeaderNone) {
                continue;
            }
            const double From = Origin.x() + X1 + 2;
            const double To = Origin.x() + X2 - 2;
            const double Base = Origin.y() + Line.y() + Line.ascent();
            const double Middle = Base - Line.ascent() / 3;
            Painter.setBrush(Qt::black);
            switch (Leaders[Stop]) {
                case rtl::RtfLeaderDot:
                case rtl::RtfLeaderMiddleDot:
                    for (double X = From; X + 1 <= To; X += 4) {
                        Painter.drawRect(
                            QRectF(X, (Leaders[Stop] == rtl::RtfLeaderDot ? Base - 1 : Middle), 1, 1));
                    }
                    break;
                case rtl::RtfLeaderHyphen:
                    for (double X = From; X + 3 <= To; X += 6) {
                        Painter.drawRect(QRectF(X, Middle, 3, 1));
                    }
                    break;
                case rtl::RtfLeaderUnderline:
                    Painter.drawRect(QRectF(From, Base, To - From, 1));
                    break;
                case rtl::RtfLeaderThick:
                    Painter.drawRect(QRectF(From, Base, To - From, 2));
                    break;
                case rtl::RtfLeaderEqual:
                    Painter.drawRect(QRectF(From, Middle - 1, To - From, 1));
                    Painter.drawRect(QRectF(From, Middle + 1, To - From, 1));
                    break;
                default:
                    break;
            }
        }
    }
}

// Bar stops of a paragraph: a vertical line at each, from its first line's top to its last line's
// bottom.
void DrawTabBars(QPainter& Painter, const QTextBlock& Block) {
    const QTextLayout* Lines = Block.layout();
    if (Lines == nullptr || Lines->lineCount() == 0) {
        return;
    }
    const QTextBlockFormat F = Block.blockFormat();
    const QList<QTextOption::Tab> Tabs = F.tabPositions();
    const QList<int> Bars = F.property(rtl::RtfTabBarsProperty).value<QList<int>>();
    const QPointF Origin = Lines->position();
    const QTextLine First = Lines->lineAt(0);
    const QTextLine Last = Lines->lineAt(Lines->lineCount() - 1);
    const double Top = Origin.y() + First.y();
    const double Bottom = Origin.y() + Last.y() + Last.height();
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::black);
    for (int I = 0; I < Tabs.size() && I < Bars.size(); ++I) {
        if (Bars[I] != 0) {
            Painter.drawRect(QRectF(Origin.x() + Tabs[I].position, Top, 1, Bottom - Top));
        }
    }
}

}  // namespace

TRichTextDocument::TRichTextDocument(int Width, int Height)
    : FDocument(std::make_unique<QTextDocument>()),
      FLayoutDevice(LayoutDevice()),
      FPageWidth(std::max(1, Width)),
      FPageHeight(std::max(1, Height)),
      FDefaultPageHeight(FPageHeight) {
    FDocument->documentLayout()->setPaintDevice(&FLayoutDevice);
    FDocument->setDefaultFont(StandardFont());
    FDocument->setUndoRedoEnabled(false);
    QObject::connect(FDocument.get(), &QTextDocument::contentsChange, [this] { Forget(); });
    ApplyPageSize();
}

TRichTextDocument::~TRichTextDocument() = default;

QTextDocument& TRichTextDocument::Document() {
    // Whatever the caller changes through it is taken as a change of the text.
    ApplyPageSize();
    Forget();
    return *FDocument;
}

const QTextDocument& TRichTextDocument::Document() const {
    ApplyPageSize();
    return *FDocument;
}

void TRichTextDocument::Forget() {
    FBreaksValid = false;
    FMeasures.clear();
    FRebreak.reset();
    FRebreakTaken = false;
}

bool TRichTextDocument::ApplyPageSize() const {
    FDocument->setDocumentMargin(0);
    QTextFrameFormat Root = FDocument->rootFrame()->frameFormat();
    if (Root.leftMargin() != FMargins.left() || Root.topMargin() != FMargins.top() ||
        Root.rightMargin() != FMargins.right() || Root.bottomMargin() != FMargins.bottom()) {
        // The sides' own margins outlive the document margin: each is set.
        Root.setLeftMargin(FMargins.left());
        Root.setTopMargin(FMargins.top());
        Root.setRightMargin(FMargins.right());
        Root.setBottomMargin(FMargins.bottom());
        FDocument->rootFrame()->setFrameFormat(Root);
        FBreaksValid = false;
        FMeasures.clear();
    }
    // Setting the page size lays the whole text out again, even when it stays the same.
    const QSizeF Size(FPageWidth, FPageHeight);
    if (FDocument->pageSize() == Size) {
        return false;
    }
    FBreaksValid = false;
    FDocument->setPageSize(Size);
    return true;
}

void TRichTextDocument::EnsureLayout() const {
    ApplyPageSize();
    // Asking for the size lays out whatever is not laid out yet.
    FDocument->documentLayout()->documentSize();
}

TRichTextDocument::TMeasure TRichTextDocument::Measure() const {
    for (const TMeasure& M : FMeasures) {
        if (M.Width == FPageWidth && M.Height == FPageHeight) {
            return M;
        }
    }
    // A second size of the same text: from now on its lines are broken again where the replay
    // follows the text, from the layout it has.
    if (!FMeasures.empty() && !FRebreakTaken) {
        FRebreakTaken = true;
        FRebreak = rtl::TRebreak::Capture(*FDocument);
    }
    std::optional<rtl::TRebreak::TResult> Quick;
    if (FRebreak != nullptr) {
        Quick = FRebreak->Measure(FPageWidth, FPageHeight);
    }
    TMeasure M{FPageWidth, FPageHeight, 0, 0};
    if (Quick) {
        M.Pages = Quick->Pages;
        M.ContentHeight = Quick->ContentHeight;
    } else {
        EnsureLayout();
        const rtl::TRebreak::TResult Laid = rtl::TRebreak::Laid(*FDocument);
        M.Pages = Laid.Pages;
        M.ContentHeight = Laid.ContentHeight;
        // Tables that lie within a page here give the replay their heights.
        if (FRebreak != nullptr && !FRebreak->Follow()) {
            FRebreak.reset();
        }
    }
    if (FMeasures.size() == KeptMeasures) {
        FMeasures.erase(FMeasures.begin());
    }
    FMeasures.push_back(M);
    return M;
}

void TRichTextDocument::LoadFromRtf(const QByteArray& Rtf) {
    // The reader measures row heights in the layout: at the page width in force.
    ApplyPageSize();
    rtl::RtfToDocument(Rtf, *FDocument);
    ApplyPageSize();
}

QByteArray TRichTextDocument::SaveToRtf() const {
    return rtl::DocumentToRtf(*FDocument);
}

QByteArray TRichTextDocument::SavePageToRtf(int Page) const {
    const auto [Start, End] = PageRange(Page);
    // The writer keeps a table row whole when the range touches it; page ranges cut tables only
    // at row starts, so no row is written twice.
    return rtl::DocumentToRtf(*FDocument, Start, End);
}

void TRichTextDocument::Clear() {
    FDocument->clear();
    FPageHeight = FDefaultPageHeight;
    ApplyPageSize();  // cheap on an empty text
}

bool TRichTextDocument::IsEmpty() const {
    return FDocument->isEmpty();
}

void TRichTextDocument::ReformatAll() {
    if (!ApplyPageSize()) {
        FBreaksValid = false;
        FDocument->markContentsDirty(0, FDocument->characterCount());
    }
    EnsureLayout();
}

int TRichTextDocument::PageCount() const {
    return Measure().Pages;
}

int TRichTextDocument::EndPosition() const {
    return FDocument->characterCount() - 1;
}

const std::vector<TRichTextDocument::TBreak>& TRichTextDocument::Breaks() const {
    EnsureLayout();
    if (FBreaksValid) {
        return FBreaks;
    }
    const QAbstractTextDocumentLayout& Layout = *FDocument->documentLayout();
    std::vector<TBreak>& Result = FBreaks;
    Result.clear();
    QTextFrame* Root = FDocument->rootFrame();
    for (QTextFrame::iterator It = Root->begin(); !It.atEnd(); ++It) {
        if (QTextFrame* Frame = It.currentFrame()) {
            auto* Table = qobject_cast<QTextTable*>(Frame);
            if (Table == nullptr) {
                // Any other frame moves as a whole.
                Result.push_back({Frame->firstPosition() - 1, Layout.frameBoundingRect(Frame).top()});
                continue;
            }
            for (int Row = 0; Row < Table->rows(); ++Row) {
                if (!RowStartsClean(*Table, Row)) {
                    continue;
                }
                double Top = -1;
                for (int Column = 0; Column < Table->columns(); ++Column) {
                    const QTextTableCell Cell = Table->cellAt(Row, Column);
                    const double CellTop = FirstLineTop(Layout, Cell.firstCursorPosition().block());
                    Top = Column == 0 ? CellTop : std::min(Top, CellTop);
                }
                // At the first cell, so that the page before keeps the mark that ends the
                // paragraph before the table.
                Result.push_back({Table->cellAt(Row, 0).firstPosition(), Top});
            }
            continue;
        }
        const QTextBlock Block = It.currentBlock();
        const QTextLayout* Lines = Block.layout();
        const double BlockTop = Layout.blockBoundingRect(Block).top();
        if (Lines == nullptr || Lines->lineCount() == 0) {
            Result.push_back({Block.position(), BlockTop});
            continue;
        }
        for (int Line = 0; Line < Lines->lineCount(); ++Line) {
            const QTextLine TextLine = Lines->lineAt(Line);
            Result.push_back({Block.position() + TextLine.textStart(), BlockTop + TextLine.y()});
        }
    }
    FBreaksValid = true;
    return Result;
}

std::pair<int, int> TRichTextDocument::PageRange(int Page) const {
    const int End = EndPosition();
    const int Count = PageCount();
    if (Page < 1 || Page > Count) {
        return {End, End};
    }
    const std::vector<TBreak>& All = Breaks();
    const auto StartOf = [&](int N) {
        if (N == 1) {
            return 0;
        }
        if (N > Count) {
            return End;
        }
        const double PageTop = double(N - 1) * FPageHeight - TopTolerance;
        const auto It =
            std::find_if(All.begin(), All.end(), [&](const TBreak& B) { return B.Top >= PageTop; });
        return It == All.end() ? End : std::max(0, It->Position);
    };
    const int First = StartOf(Page);
    return {First, std::max(First, StartOf(Page + 1))};
}

void TRichTextDocument::RemoveRange(int Start, int End) {
    if (Start >= End) {
        return;
    }
    QTextDocument& Doc = *FDocument;
    if (Start == 0 && End >= EndPosition()) {
        Doc.clear();
        ApplyPageSize();
        return;
    }
    int StartRow = 0;
    int EndRow = 0;
    QTextTable* StartTable = TableRowAt(Doc, Start, StartRow);
    QTextTable* EndTable = TableRowAt(Doc, End, EndRow);
    // A cut at a table's first row is a cut before the table, at the mark that starts it.
    if (StartTable != nullptr && StartRow == 0) {
        Start = StartTable->firstPosition() - 1;
        StartTable = nullptr;
    }
    if (EndTable != nullptr && EndRow == 0) {
        End = EndTable->firstPosition() - 1;
        EndTable = nullptr;
    }
    if (StartTable != nullptr && StartTable == EndTable) {
        StartTable->removeRows(StartRow, EndRow - StartRow);
        return;
    }
    // Work from the end, so that earlier positions hold; the tail is counted from the end.
    int TailLength = Doc.characterCount() - End;
    if (EndTable != nullptr) {
        EndTable->removeRows(0, EndRow);
        TailLength = Doc.characterCount() - (EndTable->firstPosition() - 1);
    }
    int From = Start;
    if (StartTable != nullptr) {
        StartTable->removeRows(StartRow, StartTable->rows() - StartRow);
        From = StartTable->lastPosition() + 1;
    }
    const int To = Doc.characterCount() - TailLength;
    if (From < To) {
        RemoveText(Doc, From, To);
    }
}

void TRichTextDocument::DeletePage(int Page) {
    if (Page < 1 || Page > PageCount()) {
        return;
    }
    const auto [Start, End] = PageRange(Page);
    RemoveRange(Start, End);
}

void TRichTextDocument::SetPageHeight(int Value) {
    FPageHeight = std::max(1, Value);
}

void TRichTextDocument::SetDefaultPageHeight(int Value) {
    FDefaultPageHeight = std::max(1, Value);
}

void TRichTextDocument::SetPageWHPix(int Width, int Height) {
    FPageWidth = std::max(1, Width);
    FPageHeight = std::max(1, Height);
    FDefaultPageHeight = FPageHeight;
}

QFont TRichTextDocument::DefaultFont() const {
    return FDocument->defaultFont();
}

void TRichTextDocument::SetDefaultFont(const QFont& Font) {
    Forget();
    FDocument->setDefaultFont(Font);
}

int TRichTextDocument::DefaultLineHeight() const {
    // An empty paragraph in the default font, laid out as this document lays out.
    QImage Device = LayoutDevice();
    QTextDocument Probe;
    Probe.documentLayout()->setPaintDevice(&Device);
    Probe.setDefaultFont(FDocument->defaultFont());
    Probe.setDocumentMargin(0);
    return qCeil(Probe.size().height());
}

double TRichTextDocument::ContentHeight() const {
    return Measure().ContentHeight;
}

void TRichTextDocument::SetMargins(const QMargins& Value) {
    if (Value == FMargins) {
        return;
    }
    FMargins = Value;
    Forget();
}

void TRichTextDocument::CopyFrom(const TRichTextDocument& Source) {
    if (&Source == this) {
        return;
    }
    CopyHeaderSettings(Source);
    if (Source.IsEmpty()) {
        Clear();
    } else {
        LoadFromRtf(Source.SaveToRtf());
    }
}

void TRichTextDocument::CopyHeaderSettings(const TRichTextDocument& Source) {
    FPageWidth = Source.FPageWidth;
    FPageHeight = Source.FPageHeight;
    FDefaultPageHeight = Source.FDefaultPageHeight;
    if (FDocument->defaultFont() != Source.DefaultFont()) {
        SetDefaultFont(Source.DefaultFont());
    }
}

void TRichTextDocument::PaintPageOnPainter(int Page, QPainter& Painter, double DotsPerInch) const {
    if (Page < 1 || Page > PageCount() || DotsPerInch <= 0) {
        return;
    }
    const double Scale = DotsPerInch / LayoutPixelsPerInch;
    const QRectF PageRect(0, double(Page - 1) * FPageHeight, FPageWidth, FPageHeight);
    Painter.save();
    Painter.scale(Scale, Scale);
    Painter.setClipRect(QRectF(0, 0, FPageWidth, FPageHeight), Qt::IntersectClip);
    Painter.translate(0, -PageRect.top());
    EnsureLayout();
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.clip = PageRect;
    Context.palette.setColor(QPalette::Text, Qt::black);
    const QAbstractTextDocumentLayout& Layout = *FDocument->documentLayout();
    FDocument->documentLayout()->draw(&Painter, Context);
    // What the layout does not draw: paragraph borders, tab leaders and bar stops.
    for (QTextBlock Block = FDocument->begin(); Block.isValid(); Block = Block.next()) {
        const QTextBlockFormat F = Block.blockFormat();
        const bool Borders = HasBorders(F);
        const bool Leaders = F.hasProperty(rtl::RtfTabLeadersProperty);
        const bool Bars = F.hasProperty(rtl::RtfTabBarsProperty);
        if (!Borders && !Leaders && !Bars) {
            continue;
        }
        if (!Layout.blockBoundingRect(Block).adjusted(-4, -4, 4, 4).intersects(PageRect)) {
            continue;
        }
        if (Borders) {
            DrawParagraphBorders(Painter, Layout, Block);
        }
        if (Leaders) {
            DrawTabLeaders(Painter, Block);
        }
        if (Bars) {
            DrawTabBars(Painter, Block);
        }
    }
    Painter.restore();
}

QImage TRichTextDocument::PaintPage(int Page, int Resolution) const {
    const int Factor = std::max(1, Resolution);
    QImage Image(FPageWidth * Factor, FPageHeight * Factor, QImage::Format_RGB32);
    Image.setDotsPerMeterX(qRound(3779.5 * Factor));
    Image.setDotsPerMeterY(qRound(3779.5 * Factor));
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    PaintPageOnPainter(Page, Painter, double(LayoutPixelsPerInch) * Factor);
    return Image;
}
