// Label text of the page painter: fCaption in fRect, plain or word-justified.
#include <QChar>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "platform/widgets/Canvas.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwRecords.h"

namespace {

constexpr Byte AlignJustify = 7;
constexpr Byte WrapWordBreak = 16;
// Characters the text call receives at most.
constexpr qsizetype MaxDrawnChars = 255;
// The line height of a label is the height of this text.
const QString LineSample = QStringLiteral("Wpgt,_jy");

// At most MaxDrawnChars UTF-16 units, never ending inside a surrogate pair.
QString CutForDrawing(const QString& S) {
    if (S.size() <= MaxDrawnChars) {
        return S;
    }
    qsizetype N = MaxDrawnChars;
    if (S[N - 1].isHighSurrogate()) {
        --N;
    }
    return S.left(N);
}

void DrawClipped(TCanvas* Canvas, const QString& Text, TRect Rect, Byte LineWrap, Cardinal AlignFlag) {
    if (Text.isEmpty()) {
        return;
    }
    // DT_TABSTOP would read the format's second byte as a tab size and drop DT_NOPREFIX with it:
    // a damaged store's flag byte must not bring prefixes back.
    const Cardinal Format = ((Cardinal(LineWrap) | AlignFlag) & ~DT_TABSTOP) | DT_NOPREFIX;
    rtl::DrawText(Canvas, CutForDrawing(Text), Rect, Format);
}

// A word of a justified label, kept inside the label's rectangle Box: a text wider than its box
// would otherwise push words past its edges. A centred word (its rectangle as wide as the word)
// that loses one side is aligned to the side it keeps, so it stays where it was placed.
void DrawWord(TCanvas* Canvas, const QString& Word, const TRect& Rect, const TRect& Box, Byte LineWrap,
              Cardinal AlignFlag) {
    TRect Inside(std::max(Rect.Left, Box.Left), Rect.Top, std::min(Rect.Right, Box.Right), Rect.Bottom);
    if (Inside.Right <= Inside.Left) {
        return;
    }
    if (AlignFlag == DT_CENTER && Inside.Left != Rect.Left) {
        AlignFlag = DT_RIGHT;
    } else if (AlignFlag == DT_CENTER && Inside.Right != Rect.Right) {
        AlignFlag = DT_LEFT;
    }
    DrawClipped(Canvas, Word, Inside, LineWrap, AlignFlag);
}

}  // namespace

void TnrwPagePainter::PaintLabelText(const TnrwItemRecord& Item) {
    TCanvas* const C = Canvas();
    if (C == nullptr) {
        return;
    }
    Byte Alignment = Item.Alignment();
    const Byte LineWrap = Item.LineWrap();
    QString Text = fCaption;

    bool Justify = Alignment == AlignJustify && !Text.isEmpty();
    if (Justify && LineWrap == WrapWordBreak) {
        Justify = false;
        Alignment = 0;
    }

    Integer Indent = 0;
    Integer Gaps = 0;
    Integer Free = 0;
    if (Justify) {
        Alignment = 0;
        Text = rtl::TrimRight(Text);
        qsizetype Leading = 0;
        while (Leading < Text.size() && Text[Leading] == QLatin1Char(' ')) {
            ++Leading;
        }
        if (Leading >= 2) {
            Indent = C->TextWidth(QString(Leading, QLatin1Char(' ')));
        }
        Text = rtl::Trim(Text);
        for (const QChar Ch : Text) {
            if (Ch == QLatin1Char(' ') || Ch.unicode() == 0xA0) {
                ++Gaps;
            }
        }
        if (Gaps == 0) {
            Justify = false;
        } else {
            QString Packed = Text;
            Packed.remove(QLatin1Char(' '));
            Free = fRect.Width() - Indent - C->TextWidth(Packed);
        }
    }

    Text = CutForDrawing(Text);
    if (!Text.isEmpty()) {
        const Integer LineHeight = C->TextHeight(LineSample);
        if (LineHeight > 0) {
            const Int64 Lines = (Int64(fRect.Bottom) - fRect.Top) / LineHeight;
            if (Lines > 0) {
                fRect.Bottom = Integer(std::min<Int64>(fRect.Bottom, fRect.Top + LineHeight * Lines));
            }
        }
    }

    if (!Justify) {
        DrawClipped(C, Text, fRect, LineWrap, Alignment);
        return;
    }

    // Each gap gets Free div Gaps pixels; the fractions Frac(Free / Gaps) accumulate and give a
    // middle word one more pixel once they pass 1. Kept in Gaps-ths, so exactly.
    const Integer Share = Free / Gaps;
    const Integer Fraction = Free % Gaps;
    Integer Accumulated = 0;
    const TRect R0 = fRect;
    const QStringList Words = Text.split(QLatin1Char(' '));
    for (qsizetype I = 0; I < Words.size(); ++I) {
        Accumulated += Fraction;
        const QString& Word = Words[I];
        const Integer Width = C->TextWidth(Word);
        Cardinal Flag;
        if (I == 0) {
            fRect.Left += Indent;
            fRect.Right = fRect.Left + Width;
            Flag = DT_LEFT;
        } else if (I == Words.size() - 1) {
            fRect.Left = R0.Right - Width - 2;
            fRect.Right = R0.Right;
            Flag = DT_RIGHT;
        } else {
            Integer Extra = 0;
            if (Accumulated > Gaps) {
                Extra = 1;
                Accumulated -= Gaps;
            }
            fRect.Left = fRect.Right + Share + Extra;
            fRect.Right = fRect.Left + Width;
            Flag = DT_CENTER;
        }
        DrawWord(C, Word, fRect, R0, LineWrap, Flag);
    }
}
