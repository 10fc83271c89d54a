#pragma once
// Page count and content height of a laid-out text at another page size, without laying the
// document out again. Each top-level paragraph keeps a QTextLayout of its own over the document's
// block, shaped once and kept in layout: at a new width only its lines are broken again (by
// Qt's own line breaking, on the kept glyphs) and stacked as the document layout stacks them
// (margins, line heights, page ends). Tables have fixed column widths, so their height does not
// follow the page width: it is taken from the layout while the table lies within one page, and a
// size at which a table would meet a page end is left to the layout.
//
// Capture refuses what it does not follow (frames other than tables, lists, pictures, right to
// left text, ...) and any text whose current layout it does not give back exactly, paragraph by
// paragraph and line by line.
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextOption>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;
class QTextLayout;
class QTextTable;

namespace rtl {

class TRebreak {
public:
    struct TResult {
        int Pages;
        double ContentHeight;  // bottom of the last paragraph, its bottom border's room included
    };

    // Pages and content height of Doc as its layout has them (laid out at its page size).
    static TResult Laid(const QTextDocument& Doc);
    // From Doc as laid out at its page size; nullptr when the text is not followed.
    static std::unique_ptr<TRebreak> Capture(const QTextDocument& Doc);
    ~TRebreak();
    TRebreak(const TRebreak&) = delete;
    TRebreak& operator=(const TRebreak&) = delete;

    // Pages and content height at Width x Height; nothing when a table would meet a page end.
    std::optional<TResult> Measure(int Width, int Height);
    // Replays the document's layout at its page size, taking the heights of the tables that lie
    // within one page; false when the replay differs from the layout (the text is then not
    // followed).
    bool Follow();

private:
    enum class TKind { Block, BeforeTable, AfterTable, Table };
    struct TItem {
        TKind Kind = TKind::Block;
        QTextBlock Block;
        QTextBlockFormat Format;
        std::unique_ptr<QTextLayout> Layout;
        QTextOption Option;
        QTextTable* Table = nullptr;
        double Height = -1;  // of a table, from a layout where it lay within one page
    };
    TRebreak() = default;
    // The replay; with Check, compared with the document's layout, which must be at that size
    // (and table heights taken from it): nothing on a difference.
    std::optional<TResult> Run(int Width, int Height, bool Check);

    const QTextDocument* FDocument = nullptr;
    std::vector<TItem> FItems;
    double FMarginScale = 1;
    double FIndentWidth = 0;
};

}  // namespace rtl
