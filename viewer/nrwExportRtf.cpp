// RTF writers: every line of report text one paragraph with tab stops at the texts' positions,
// pictures as drawing shapes holding a Windows metafile; the pure variant puts rich texts in as
// their own RTF text.
#include <QImage>
#include <cmath>

#include "platform/classes/Stream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Metafile.h"
#include "viewer/nrwExport.h"

namespace {

// Pixel coordinates are kept to the page store's 16-bit range, so every twips value fits.
constexpr Integer MaxCoord = 32767;
constexpr Integer MinCoord = -32768;
// Largest picture put into the document: what RTF readers (ours included) take in one picture.
constexpr qint64 MaxPicturePixels = 16'000'000;
// The platform's error codes the error paragraph shows.
constexpr Integer ErrorNotEnoughMemory = 8;
constexpr Integer ErrorInvalidData = 13;

// Values outside the 16-bit range stick to its nearer end, so 40000 becomes 32767. With both edges
// of a rectangle kept in this range, their difference also fits an Integer easily.
Integer Clamp(Integer Value) {
    return Value < MinCoord ? MinCoord : (Value > MaxCoord ? MaxCoord : Value);
}

TRect Clamped(const TRect& R) {
    return TRect(Clamp(R.Left), Clamp(R.Top), Clamp(R.Right), Clamp(R.Bottom));
}

const char HexLower[] = "0123456789abcdef";

// Text as RTF: "\", "{" and "}" escaped, characters from 127 as their Windows-1252 byte
// (\'hh) or, outside that page, as \uN? (N the signed 16-bit code); control characters are
// dropped, a tab becomes a blank.
void AppendEscaped(QString& Out, QStringView Text) {
    // Reserves for the unescaped length only; escapes make the string grow further. Out is
    // appended to, so text already gathered in it stays.
    Out.reserve(Out.size() + Text.size());
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U == u'\\') {
            Out += QLatin1String("\\\\");
        } else if (U == u'{') {
            Out += QLatin1String("\\{");
        } else if (U == u'}') {
            Out += QLatin1String("\\}");
        } else if (U < 32) {
            if (U == u'\t')
                Out += QLatin1Char(' ');
        } else if (U < 127) {
            Out += C;
        } else if (rtl::codepage::InPage(U)) {
            // The euro sign, for instance, is byte 80 hex in this page and leaves as \'80.
            const unsigned char B = rtl::codepage::ToByte(U);
            Out += QLatin1String("\\'");
            Out += QLatin1Char(HexLower[B >> 4]);
            Out += QLatin1Char(HexLower[B & 15]);
        } else {
            Out += QLatin1String("\\u");
            Out += QString::number(static_cast<qint16>(U));
            Out += QLatin1Char('?');
        }
    }
}

QString Escaped(QStringView Text) {
    QString Out;
    AppendEscaped(Out, Text);
    return Out;
}

// The 8-bit form of RTF text (only rich-text sources may hold characters above 127).
QByteArray Bytes(const QString& Text) {
    for (const QChar C : Text) {
        if (C.unicode() >= 128)
            return rtl::codepage::Encode(Text);
    }
    // Below 128 Latin-1 and Windows-1252 agree, so plain text needs no code page conversion.
    return Text.toLatin1();
}

// True for text made of underscores alone. Empty text is no rule, so WriteText does not resize it
// as one.
bool OnlyRule(QStringView Text) {
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text) {
        if (C != u'_')
            return false;
    }
    return true;
}

// Longest start of Text whose width on Canvas is at most Max (the text shortened from its end).
// Widths grow with the length, so a binary search gives what cutting one character at a time
// would.
qsizetype FittingLength(TCanvas* Canvas, const QString& Text, Integer Max) {
    if (Canvas->TextWidth(Text) <= Max)
        return Text.size();
    if (Max < 0)
        return 0;
    qsizetype Lo = 0;                // fits: the empty text
    qsizetype Hi = Text.size() - 1;  // longest candidate
    while (Lo < Hi) {
        // Rounds up so that the range shrinks at each step: with Lo 3 and Hi 4, Mid is 4 and
        // either Lo becomes 4 or Hi becomes 3. Rounded down, Mid would be 3 and a fitting text
        // would loop forever.
        const qsizetype Mid = Lo + (Hi - Lo + 1) / 2;
        if (Canvas->TextWidth(Text.left(Mid)) <= Max)
            Lo = Mid;
        else
            Hi = Mid - 1;
    }
    // Never half a surrogate pair.
    if (Lo > 0 && Text.at(Lo - 1).isHighSurrogate())
        --Lo;
    return Lo;
}

// A rich text's RTF source without its head, closed so that the document stays balanced: Depth
// groups are open before it.
QString Balanced(const QString& Source, int Depth) {
    QString Out;
    Out.reserve(Source.size() + Depth);
    for (qsizetype I = 0; I < Source.size(); ++I) {
        const QChar C = Source.at(I);
        // A backslash and the character after it are copied as a pair, so the escaped braces \{
        // and \} are not counted as groups.
        if (C == u'\\' && I + 1 < Source.size()) {
            Out += C;
            Out += Source.at(++I);
            continue;
        }
        if (C == u'{') {
            ++Depth;
        } else if (C == u'}') {
            // A closing brace with no group left to close would end the document's own group, so
            // it is dropped.
            if (Depth == 0)
                continue;
            --Depth;
        }
        Out += C;
    }
    if (Out.endsWith(u'\\'))
        Out.chop(1);
    // One brace for each group still open; none when the source closed them all itself.
    Out += QString(Depth, u'}');
    return Out;
}

}  // namespace

// Pixels become twips at the screen's resolution and are then reduced to 91 percent. At 96 pixels
// per inch, 100 pixels are 1500 twips and come out as 1365. Tab stops, paragraph gaps and shape
// edges all go through here, which keeps them on one scale.
Integer TnrwExportRtf::Twips(Integer Pixels) const {
    return rtl::MulDiv(rtl::MulDiv(Clamp(Pixels), 1440, ScreenPixelsPerInch()), 91, 100);
}

TnrwExportRtf::TnrwExportRtf() = default;
TnrwExportRtf::~TnrwExportRtf() = default;

QString TnrwExportRtf::GetDesc() {
    return QStringLiteral("Rich Text (Abrir no Word)");
}

QString TnrwExportRtf::GetExt() {
    return QStringLiteral("rtf");
}

void TnrwExportRtf::AddRichTextPart(const TnrwItemRecord&) {
    // Rich texts are drawn as their pictures: the sources are not kept.
    FTextRich.clear();
    FRichIndex = 0;
}

// Hands the gathered bytes to the output stream and empties the buffer. Without an open output the
// bytes are discarded, so the buffer does not grow from page to page.
void TnrwExportRtf::Descarregar() {
    if (FSaida.isEmpty())
        return;
    if (TStream* S = FSaidaAberta ? Stream() : nullptr)
        S->WriteBuffer(FSaida.constData(), FSaida.size());
    FSaida.clear();
}

void TnrwExportRtf::StartDocument() {
    OpenAndListOutput();
    // Has to follow OpenAndListOutput, because the stream it tests is the one opened there.
    FSaidaAberta = Stream() != nullptr;
    FSaida.clear();
    // Turns a page measure into twips at 1440 to the unit. Zero, negative and non-finite values
    // give 0, and the cap of 200 keeps the result at 288000 or less, so the conversion to Integer
    // cannot overflow.
    const auto Inches = [](double Value) -> Integer {
        if (!std::isfinite(Value) || Value <= 0)
            return 0;
        return static_cast<Integer>(rtl::Round(std::min(Value, 200.0) * 1440));
    };
    const Integer Largura = Inches(FPreview ? Pv().PageWidth() : 0);
    const Integer Altura = Inches(FPreview ? Pv().PageHeight() : 0);
    FSaida += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046\\deflangfe1053\\paperw";
    // The paper is written 3 percent wider and 15 percent higher than the page: a width of 8.5
    // gives 12240 and is written as 12607, a height of 11 gives 15840 and is written as 18216.
    FSaida += QByteArray::number(rtl::MulDiv(Largura, 103, 100));
    FSaida += "\\paperh";
    FSaida += QByteArray::number(rtl::MulDiv(Altura, 115, 100));
    FSaida += "\\margl403\\margr403\\margt403\\margb203\\psz9";
    // The group opened by the header stays open until FinishDocument closes it. The font table is
    // still to come: this flag makes the first FontChanged write it, so that call has to precede
    // any text.
    FEhPrimeira = true;
    FFontSize = 0;
    // 12 points is the RTF default size, in force until a size word is written.
    FTamanhoEscrito = 12;
    FPrimeiraPaginaDoc = true;
    // In these position fields -1 means none yet: no tab stop in the line, no line on the page.
    FTabAnt = -1;
    FLinhaTop = FLinhaBottom = FLinhaBottomAnt = -1;
    FTabs.clear();
    FTabsAnt.clear();
    FTextos.clear();
}

void TnrwExportRtf::StartPage() {
    if (!FPrimeiraPaginaDoc && FIncluirQuebraPagina)
        FSaida += "\\page";
    FPrimeiraPaginaDoc = false;
    // Forgetting the last tab stops makes the page's first paragraph with tabs write \pard and its
    // stops again.
    FTabsAnt.clear();
    FLinhaTop = FLinhaBottom = FLinhaBottomAnt = -1;
}

void TnrwExportRtf::FinishPage() {
    // A line is written only when a text with another top arrives, so the page's last line needs a
    // made-up one 20 pixels lower. On a page without texts FLinhaTop is -1, nothing is written,
    // and StartPage resets the position.
    FlushLine(TRect(0, FLinhaTop + 20, 0, 0));
    Descarregar();
}

void TnrwExportRtf::FinishDocument() {
    TnrwExportBase::FinishDocument();
    if (FSaidaAberta) {
        // A line left by an error, then the continuation lines still waiting.
        if (!FTextos.isEmpty() || !FTabs.isEmpty())
            WriteParagraph(0, FTabs, FTextos);
        for (const auto& P : FListCaptionPendente)
            WriteParagraph(0, P->Tabs, P->Texto);
        // The brace closes the group opened by the header in StartDocument.
        FSaida += "\\par\r\n}";
        Descarregar();
    }
    FSaidaAberta = false;
    FSaida.clear();
    FListCaptionPendente.clear();
    FTabs.clear();
    FTextos.clear();
    // Comes last, since Descarregar above still writes to the stream.
    CloseDestination();
}

void TnrwExportRtf::FontChanged() {
    QString Trecho;
    if (FEhPrimeira) {
        QString Nome = FontAtual->Name();
        // A semicolon ends a font table entry, so one inside the name would cut it short.
        Nome.remove(u';');
        Trecho = QStringLiteral("{\\fonttbl{\\f0\\fnil ") + Escaped(Nome) +
                QStringLiteral(";}}\r\n\\viewkind1\\uc1\\pard\\f0\r\n");
        FEhPrimeira = false;
    }
    Integer Size = FontAtual->Size();
    // RTF counts sizes in half points; the upper limit gives \fs3276. Zero and negative sizes
    // become 1.
    Size = Size < 1 ? 1 : (Size > 1638 ? 1638 : Size);
    if (Size != 12)
        Trecho += QStringLiteral("\\fs") + QString::number(Size * 2);
    // Back to 12 points: "\plain" alone drops the size word in force.
    if (!Trecho.isEmpty() || FTamanhoEscrito != 12)
        FSaida += "\\plain" + Bytes(Trecho);
    FTamanhoEscrito = Size;
}

// Writes one line as a paragraph. Rows of a table mostly share their tab stops, so these are
// written only when they differ from those of the paragraph before, which stay in force otherwise.
void TnrwExportRtf::WriteParagraph(Integer Space, const QString& Tabs, const QString& Textos) {
    QByteArray Sb;
    if (Space > 0)
        Sb = "\\sb" + QByteArray::number(Twips(Space));
    if (Tabs != FTabsAnt) {
        FSaida += "\\pard";
        // The space word must follow \pard, which would reset it.
        FSaida += Sb;
        FSaida += Bytes(Tabs);
        FSaida += "\r\n";
        FTabsAnt = Tabs;
    } else {
        FSaida += Sb;
    }
    // The group keeps character formatting of the line from reaching the next paragraph.
    FSaida += '{';
    FSaida += Bytes(Textos);
    FSaida += "\\par}\r\n";
}

// Rect belongs to the text about to be added. The same top means it joins the waiting line;
// another top means that line is complete and is written first. A negative top does neither, so
// WriteText adds such a text to the line in progress.
void TnrwExportRtf::FlushLine(const TRect& Rect) {
    const Integer Top = Rect.Top;
    if (Top < 0)
        return;
    if (FLinhaTop == -1) {
        FLinhaTop = Top;
    } else if (Top == FLinhaTop) {
        FFontSize = std::max(FFontSize, FontAtual->Size());
    } else if (!FTextos.isEmpty() || !FTabs.isEmpty()) {
        // The gap above the waiting line is its own top less the bottom held for the line before:
        // top 60 after bottom 45 gives 15 pixels. It is 0 while no earlier bottom is held.
        Integer Space = FLinhaBottomAnt <= -1 ? 0 : FLinhaTop - FLinhaBottomAnt;
        FLinhaBottomAnt = FLinhaBottom;
        FLinhaBottom = Rect.Bottom;
        if (FFontSize == 8)
            Space += 4;
        FLinhaTop = Top;
        WriteParagraph(Space, FTabs, FTextos);
        FTabs.clear();
        FTextos.clear();
        FFontSize = 0;
        FTabAnt = -1;
    }
}

// Queues text for a later line. WriteText takes entries from the front, one for each new line, and
// FinishDocument writes those left over as paragraphs of their own.
void TnrwExportRtf::AddPendente(const TRect& Rect, const QString& TabWord, const QString& Texto) {
    auto P = std::make_unique<TLabelPendente>();
    P->Rect = Rect;
    P->Tabs = TabWord;
    P->Texto = Texto;
    FListCaptionPendente.push_back(std::move(P));
}

void TnrwExportRtf::WriteText(const QString& Text, const TRect& ARect) {
    const TRect Rect = Clamped(ARect);
    const Integer L = Rect.Left;
    const Integer T = Rect.Top;
    const Integer R = Rect.Right;
    const Integer B = Rect.Bottom;
    // Must be worked out before FlushLine, which may set FLinhaTop to T and so hide that a new
    // line starts.
    const bool Merge = !FListCaptionPendente.empty() && T != FLinhaTop;
    FlushLine(Rect);

    Int64 Lines = 1;
    const double Grid = FPreview ? GridY() : 0;
    if (Grid > 0 && std::isfinite(Grid)) {
        // The height in grid rows decides whether text that does not fit may continue below: 34
        // pixels on a grid of 17 are 2 rows. A quotient that cannot be used counts as 2, so the
        // rest of the text is kept.
        const double Q = (B - T) / Grid;
        Lines = std::isfinite(Q) && std::fabs(Q) < 1e12 ? rtl::Round(Q) : 2;
    }

    if (Merge) {
        std::unique_ptr<TLabelPendente> P = std::move(FListCaptionPendente.front());
        FListCaptionPendente.erase(FListCaptionPendente.begin());
        if (L >= P->Rect.Left) {
            FTabs = P->Tabs + FTabs;
            FTextos = P->Texto + FTextos;
        } else {
            FTabs += P->Tabs;
            FTextos += P->Texto;
        }
    }

    const Byte Alignment = FPreview ? CurrentItem().Alignment() : 0;
    QChar Kind = u'l';
    Integer Pos = L;
    if (Alignment == 1) {
        Kind = u'c';
        // The tab stop sits where its alignment needs it: for a text from 100 to 200 at 100 when
        // left, 150 when centred and 200 when right aligned.
        Pos = L + (R - L) / 2;
    } else if (Alignment == 2) {
        Kind = u'r';
        Pos = R;
    }
    // Each \tab moves on to the next stop, so the stops of a line must rise in the order of its
    // texts. After a stop at 300, a text wanting 250 gets 302.
    if (FTabAnt >= Pos)
        Pos = FTabAnt + 2;
    FTabAnt = Pos;
    const QString TabWord =
        QStringLiteral("\\tq") + Kind + QStringLiteral("\\tx") + QString::number(Twips(Pos));
    FTabs += TabWord;

    const TFontStyles Style = FontAtual->Style();
    QString Abre;
    QString Fecha;
    if (Style.Contains(fsBold)) {
        Abre += QLatin1String("\\b");
        // Closing words are put in front of one another and so mirror the opening ones: bold
        // italic text becomes \b\i text\i0\b0.
        Fecha.prepend(QLatin1String("\\b0"));
    }
    if (Style.Contains(fsItalic)) {
        Abre += QLatin1String("\\i");
        Fecha.prepend(QLatin1String("\\i0"));
    }
    if (Style.Contains(fsUnderline)) {
        Abre += QLatin1String("\\ul");
        Fecha.prepend(QLatin1String("\\ul0"));
    }
    if (Style.Contains(fsStrikeOut)) {
        Abre += QLatin1String("\\striked1");
        Fecha.prepend(QLatin1String("\\striked0"));
    }
    // Puts a remainder in the queue with this text's tab stop and style, trimmed so that the blank
    // at the break does not shift it.
    const auto Continuation = [&](QStringView Rest) {
        QString Texto = FTextos;
        Texto += QLatin1String("\\tab");
        Texto += Abre;
        Texto += QLatin1Char(' ');
        AppendEscaped(Texto, rtl::Trim(Rest.toString()));
        Texto += Fecha;
        AddPendente(Rect, TabWord, Texto);
    };

    const qsizetype Quebra = Text.indexOf(QLatin1String("\r\n"));
    const QString Primeira = Quebra < 0 ? Text : Text.left(Quebra);
    QString Ajustado = Primeira;
    TCanvas* Canvas = FPreview ? GetCanvas() : nullptr;
    if (!Primeira.isEmpty() && Canvas) {
        // Only 98 percent of the width is used, leaving a margin for a reader's slightly different
        // text widths.
        const qsizetype N = FittingLength(Canvas, Primeira, rtl::MulDiv(R - L, 98, 100));
        if (N < Primeira.size()) {
            Ajustado = Primeira.left(N);
            // In a field one row high the part that does not fit is dropped.
            if (Lines != 1)
                Continuation(QStringView(Primeira).mid(N));
        }
        if (OnlyRule(Primeira)) {
            const Integer Traco = Canvas->TextWidth(QStringLiteral("_"));
            // A rule is sized by count and may reach 103 percent of the width: at 200 pixels with
            // underscores of 8, 206 / 8 gives 25. It is only shortened, never made longer than the
            // text.
            const Integer Max = Traco > 0 ? rtl::MulDiv(R - L, 103, 100) / Traco : 0;
            Ajustado = Primeira.left(std::max(Max, 0));
        }
    }
    if (Quebra >= 0 && Lines != 1) {
        // The first line stays in this row and each further one is queued in order, after any
        // remainder of the first. With "A\r\nB\r\nC", B and C wait for the next two lines.
        qsizetype Inicio = Quebra + 2;
        while (true) {
            const qsizetype Fim = Text.indexOf(QLatin1String("\r\n"), Inicio);
            Continuation(QStringView(Text).mid(Inicio, Fim < 0 ? -1 : Fim - Inicio));
            if (Fim < 0)
                break;
            Inicio = Fim + 2;
        }
    }

    FTextos += QLatin1String("\\tab");
    FTextos += Abre;
    // The blank ends the control word before it and is not shown; without it the text's first
    // letters would be read as part of \tab or the style word.
    FTextos += QLatin1Char(' ');
    AppendEscaped(FTextos, Ajustado);
    FTextos += Fecha;
}

// The message goes straight to FSaida in a group of its own and does not wait for the line being
// gathered. The line break after the code is ignored by RTF readers.
void TnrwExportRtf::WriteErro(Integer Code, const QString& Description, const QString& Origem) {
    FSaida += "{\\tab ERRO: ";
    FSaida += "System Error.  Code: " + QByteArray::number(Code) + ".\r\n";
    FSaida += Bytes(Escaped(Description) + Escaped(Origem));
    FSaida += "\\par}";
}

void TnrwExportRtf::WriteImage(const TRect& ARect) {
    if (!FSaidaAberta || !FPreview)
        return;
    const TRect Rect = Clamped(ARect);
    TBitmap& Pic = Picture();
    const Integer W = Pic.Width();
    const Integer H = Pic.Height();
    const Integer Dpi = ScreenPixelsPerInch();
    // Multiplied in 64 bits, because the product of two large sides can exceed 32. A picture of
    // exactly 4000 x 4000 pixels is still accepted.
    if (Int64(W) * Int64(H) > MaxPicturePixels) {
        WriteErro(ErrorNotEnoughMemory,
                  QStringLiteral("Imagem grande demais para o documento: %1 x %2 pixels.").arg(W).arg(H),
                  QStringLiteral("MetafileHandle"));
        return;
    }
    // The metafile's size in hundredths of a millimetre: 96 pixels at 96 per inch are 2540.
    const Integer Ew = rtl::MulDiv(W, 2540, Dpi);
    const Integer Eh = rtl::MulDiv(H, 2540, Dpi);
    QByteArray Wmf;
    try {
        // Built before any word of the shape is written, so a failure leaves no half-open group,
        // only the error paragraph.
        Wmf = rtl::BitmapMetafile(Pic.ToImage(), Ew, Eh);
    } catch (const Exception& E) {
        WriteErro(ErrorInvalidData, E.Message(), QStringLiteral("MetafileHandle"));
        return;
    }
    FSaida += "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(Twips(Rect.Left));
    // Top and bottom are both raised by 30 pixels, so the shape keeps its height.
    FSaida += "\\shptop" + QByteArray::number(Twips(Rect.Top - 30));
    FSaida += "\\shpright" + QByteArray::number(Twips(Rect.Right));
    FSaida += "\\shpbottom" + QByteArray::number(Twips(Rect.Bottom - 30));
    FSaida +=
        "\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1"
        "\\shpz0\\shplid1026\r\n"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
        "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picw";
    FSaida += QByteArray::number(Ew) + "\\pich" + QByteArray::number(Eh);
    FSaida += "\\picwgoal" + QByteArray::number(rtl::MulDiv(W, 1440, Dpi));
    FSaida += "\\pichgoal" + QByteArray::number(rtl::MulDiv(H, 1440, Dpi)) + " \r\n";
    FSaida += Wmf.toHex().toUpper();
    // Closes, from the inside out, the groups pict, sv, sp, shpinst and shp.
    FSaida += " }}}}}";
}

// Writes nothing, in keeping with AddRichTextPart above, which leaves no sources to insert.
void TnrwExportRtf::WriteRichText(const TnrwItemRecord&) {}

QString TnrwExportRtfPuro::GetDesc() {
    return QStringLiteral("Rich Text Puro (Abrir no Word)");
}

void TnrwExportRtfPuro::AddRichTextPart(const TnrwItemRecord& Item) {
    // Goes past the direct base's version, which would empty the FTextRich list that WriteRichText
    // reads.
    TnrwExportBase::AddRichTextPart(Item);
}

void TnrwExportRtfPuro::WriteRichText(const TnrwItemRecord& Item) {
    // The item's index counts from 1, so 0 turns into -1 and is left out like one beyond the list.
    const Integer Index = Item.RichTextRtfIndex() - 1;
    if (Index < 0 || Index >= static_cast<Integer>(FTextRich.size()))
        return;
    QString S = FTextRich[static_cast<std::size_t>(Index)];
    // Cuts the source inside its font table: {\rtf1\ansi{\fonttbl{\f0 Arial;}}Hi} becomes
    // \fonttbl{\f0 Arial;}}Hi}. The two braces it lost are those opened again below, hence the
    // depth of 2 given to Balanced.
    qsizetype P = S.indexOf(QLatin1String("\\rtf1\\"));
    if (P >= 0)
        S.remove(0, P + 6);
    P = S.indexOf(u'{');
    if (P >= 0)
        S.remove(0, P + 1);
    FTextos += QLatin1String("{\\par{");
    FTextos += Balanced(S, 2);
}
