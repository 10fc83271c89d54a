/*
 * Turns one stored page into lines of single-byte text laid on a character grid. RenderPage reads
 * the page's items in sequence: a font item adds escape sequences to a prefix, a label is scaled
 * to a grid cell and laid into AStr, and at the end the lines are joined into bytes with the
 * prefix in front. AStr is rebuilt for each page while fScapes lives on, so a page rendered twice
 * in one job carries its sequences only the first time.
 */
#include "viewer/nrwTextRender.h"

#include <algorithm>
#include <cmath>

#include "core/nUtil/Formatacao.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Graphics.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"

namespace {
constexpr Byte cJustified = 7;
constexpr Byte cNoWrap = 32;
// Code 1 tags the end of a paragraph through the word wrap in LabelItem and is stripped again
// before the line is placed.
const QChar cParagraphMark(1);

// Rounds to the nearest integer, ties to even; false for a value that is not finite or
// outside -Limit..Limit.
bool RoundCapped(Double Value, Integer Limit, Integer& Out) {
    if (!std::isfinite(Value)) {
        return false;
    }
    const Double R = std::nearbyint(Value);
    if (R < -Limit || R > Limit) {
        return false;
    }
    Out = static_cast<Integer>(R);
    return true;
}

// The grid steps are used as divisors, so zero, negative, infinite and NaN values are refused.
bool ValidGrid(Double G) {
    return std::isfinite(G) && G > 0.0;
}

void CutTrailingBlanks(QString& Line) {
    qsizetype N = Line.size();
    while (N > 0 && Line.at(N - 1) == QLatin1Char(' ')) {
        --N;
    }
    Line.truncate(N);
}
}  // namespace

TnrwTextRender::TnrwTextRender(TnrwPageStore& Store, TnrwFontsMan& Fonts, const TnrwScapes& ScapStr)
    : FStore(Store), FFonts(Fonts), FScapStr(ScapStr) {}

// Each encoded byte becomes the character of the same code, so one column of AStr is one byte and
// toLatin1 in RenderPage gives the same bytes back.
QString TnrwTextRender::ToBytes(const QString& Text) const {
    using rtl::codepage::TCodePage;
    const QByteArray B = rtl::codepage::Encode(Text, FOEMConvert ? TCodePage::CP850 : TCodePage::Windows1252);
    return QString::fromLatin1(B);
}

void TnrwTextRender::EnsureLine(Integer Row) {
    while (AStr.size() <= Row) {
        AStr.append(QString());
    }
}

// Loads the item into the font manager's backup font, looks for a conversion of it and derives the
// sequences from the converted font if there is one, otherwise from the item's own. Sequences
// already in fScapes are left out, and those returned are recorded there at once.
QString TnrwTextRender::FontItem(const TnrwItemRecord& Item) {
    TFont* Backup = FFonts.FontBackup();
    TFontStyles Styles;
    if (!fIgnoreStyles) {
        Styles = TFontStyles::FromBits(Item.FontStyle() & 0x0F);
    }
    if (Item.FontLength() > 0) {
        Backup->SetName(FStore.ReadString(Item.FontStart(), Item.FontLength()));
    }
    Backup->SetSize(Item.FontSize());
    Backup->SetStyle(Styles);

    const TFont* Decide = Backup;
    const Integer Index = FFonts.FindFont(Backup);
    if (Index >= 0) {
        if (const TFont* Conv = FFonts.FontsConv(Index)) {
            Decide = Conv;
        }
    }
    static const TnrwScapesType Pitches[] = {nrwscEsc10cpp, nrwscEsc12cpp, nrwscEsc17cpp, nrwscEsc20cpp};
    TSet<TnrwScapesType> Flags;
    for (Integer I = 0; I < TnrwFontsMan::TextFontCount; ++I) {
        if (Decide->Name().compare(TnrwFontsMan::TextFontName(I), Qt::CaseInsensitive) == 0) {
            Flags.Include(Pitches[I]);
            break;
        }
    }
    if (Decide->Style().Contains(fsBold)) {
        Flags.Include(nrwscEscNegritoOn);
    }
    if (Decide->Style().Contains(fsUnderline)) {
        Flags.Include(nrwscEscSublinhadoOn);
    }
    QString Prefix;
    for (TnrwScapesType T :
         {nrwscEsc10cpp, nrwscEsc12cpp, nrwscEsc17cpp, nrwscEscNegritoOn, nrwscEscSublinhadoOn}) {
        if (Flags.Contains(T) && !fScapes.Contains(T)) {
            Prefix += FScapStr.Scapes(T);
            fScapes.Include(T);
        }
    }
    return Prefix;
}

bool TnrwTextRender::LabelItem(const TnrwItemRecord& Item) {
    QString Text = FStore.ReadString(Item.LabelStart(), Item.LabelLength());
    if (fExcluiAcentos) {
        npqUtil::RemoveAccents(Text);
    }
    Text = ToBytes(Text);

    Integer Top = Item.LabelTop(), Left = Item.LabelLeft(), Right = Item.LabelRight(),
            Bottom = Item.LabelBottom();
    const Integer Gen = FStore.fPixelsPerInch;
    if (Gen > 0 && Gen != ScreenPixelsPerInch) {
        // Multiplying before dividing keeps the precision: at 600 pixels per inch a Left of 1250
        // becomes 1250 * 96 / 600 = 200, whereas 96 / 600 on its own would be 0.
        Top = Top * ScreenPixelsPerInch / Gen;
        Left = Left * ScreenPixelsPerInch / Gen;
        Right = Right * ScreenPixelsPerInch / Gen;
        Bottom = Bottom * ScreenPixelsPerInch / Gen;
    }
    const Double GX = FStore.fGridX, GY = FStore.fGridY;
    if (!ValidGrid(GX) || !ValidGrid(GY)) {
        return false;
    }
    Integer W = 0, H = 0, C = 0, R = 0;
    // With grid steps of 8 and 16, a Left of 200 and a Top of 40 give column 25 and row 2, since
    // 2.5 goes to the even neighbour.
    if (!RoundCapped((Right - Left) / GX, MaxColumns, W) || !RoundCapped((Bottom - Top) / GY, MaxLines, H) ||
        !RoundCapped(Left / GX, MaxColumns, C) || !RoundCapped(Top / GY, MaxLines, R)) {
        return false;
    }
    if (R < 0) {
        return true;  // above the page: dropped, not an error
    }
    if (R >= MaxLines || C < 0 || C + W > MaxColumns) {
        return false;
    }
    const Byte Alignment = Item.Alignment();
    if (H < 2 || Item.LineWrap() == cNoWrap) {
        EnsureLine(R);
        AStr[R] = npqUtil::PlaceAlignedText(AStr[R], Text, C, W, Alignment);
        return true;
    }
    QStringList Paragraphs =
        QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    // After wrapping, a line broken for width looks the same as the end of a paragraph. The mark
    // tells them apart, so that a paragraph's last line goes out with alignment 0 instead of
    // justified.
    if (Alignment == cJustified) {
        for (QString& P : Paragraphs) {
            P += cParagraphMark;
        }
    }
    const QStringList Wrapped =
        nUtil::QuebrarLinhasCRLF(Paragraphs.join(QStringLiteral("\r\n")), W).split(QStringLiteral("\r\n"));
    // Lines beyond the label's height are cut without a report: a label 3 rows high with 5 wrapped
    // lines keeps the first 3.
    for (Integer I = 0; I < H && I < Wrapped.size() && R + I < MaxLines; ++I) {
        QString Line = Wrapped.at(I);
        Byte LineAlignment = Alignment;
        if (Alignment == cJustified) {
            if (Line.endsWith(cParagraphMark)) {
                Line.chop(1);
                LineAlignment = 0;
            }
            if (I + 1 >= H) {
                LineAlignment = 0;
            }
        }
        Line.remove(cParagraphMark);
        EnsureLine(R + I);
        AStr[R + I] = npqUtil::PlaceAlignedText(AStr[R + I], Line, C, W, LineAlignment);
    }
    return true;
}

QByteArray TnrwTextRender::RenderPage(Integer PageNumber) {
    AStr.clear();
    QString Prefix;
    TnrwPageRecord Page;
    if (!FStore.ReadPageData(PageNumber, Page)) {
        return {};
    }
    Integer MinLines = 0;
    // A height of 1056 with a grid step of 16 gives at least 66 lines, however few labels the page
    // has. Comparing with MaxLines first keeps a huge quotient out of the integer conversion.
    if (ValidGrid(FStore.fGridY) && std::isfinite(fPixelHeight)) {
        const Double Rows = fPixelHeight / FStore.fGridY;
        MinLines = Rows >= MaxLines ? MaxLines : static_cast<Integer>(std::nearbyint(std::max(Rows, 0.0)));
    }
    if (MinLines > 0) {
        EnsureLine(MinLines - 1);
    }
    bool Dropped = false;
    for (Integer N = 0; N < Page.NumberOfObjects(); ++N) {
        TnrwItemRecord Item;
        if (!FStore.ReadItem(Item)) {
            break;
        }
        switch (Item.ItemTypeByte()) {
            case nrwItemFont:
                Prefix += FontItem(Item);
                break;
            case nrwItemCaption:
                fSeparadorCaption = FStore.ReadString(Item.CaptionStart(), Item.CaptionLength());
                fAtributos = FStore.ReadString(Item.AtributosStart(), Item.AtributosLength());
                break;
            case nrwItemLabel:
                if (!LabelItem(Item)) {
                    Dropped = true;
                }
                break;
            default:
                break;
        }
    }
    if (Dropped && OnErro) {
        OnErro(
            QStringLiteral("Página %1: textos fora da grade de caracteres foram ignorados.").arg(PageNumber));
    }
    if (FScapStr.Name().compare(QStringLiteral("Arquivo"), Qt::CaseInsensitive) != 0) {
        for (QString& L : AStr) {
            CutTrailingBlanks(L);
        }
    }
    if (AStr.isEmpty()) {
        AStr.append(QString());
    }
    AStr[0].prepend(Prefix);
    QByteArray Out;
    for (const QString& L : AStr) {
        Out += L.toLatin1();
        Out += "\r\n";
    }
    return Out;
}

void TnrwTextRender::PrintPageText(Integer PageNumber, TRawPrinterJob& Job) {
    Job.Write(RenderPage(PageNumber));
}
