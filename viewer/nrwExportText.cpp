// The text and CSV writers: the texts of a report on its character grid, one line per grid row,
// written as Windows-1252 with CR LF.
//
// Hostile input from the store is bounded here: a grid cell that is not a positive number falls
// back to 8 x 16 pixels, rows and columns beyond MaxGrid are dropped, widths and heights are cut
// at the grid's edge. Control characters never reach the output: in the text writer they become
// blanks, and a line break inside a one-line label becomes a blank too (the label keeps its grid
// row); in a wrapped label line breaks start new paragraphs. In CSV, line breaks inside a text
// stay inside its quoted field as CR LF (one field, a multi-line cell) and other control
// characters become blanks; quotes inside a quoted field are doubled.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <cmath>

#include "core/nUtil/Formatacao.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwExport.h"

namespace {

// Rows and columns of a page the writers keep; beyond them a text is dropped or cut.
constexpr Integer MaxGrid = 4000;
// The cell taken when the page's grid is not a positive number.
constexpr Double DefaultGridX = 8;
constexpr Double DefaultGridY = 16;

constexpr QChar MarcaFimParagrafo = QChar(1);
const QString CRLF = QStringLiteral("\r\n");

Double SafeGrid(Double Value, Double Default) {
    return (std::isfinite(Value) && Value > 0) ? Value : Default;
}

// Round(Value) with ties to even, clamped to -MaxGrid - 1 .. MaxGrid + 1 (so that anything out of
// range stays out of range without overflowing); NaN gives -MaxGrid - 1.
Integer GridRound(Double Value) {
    if (std::isnan(Value)) {
        return -MaxGrid - 1;
    }
    const Double R = std::nearbyint(Value);
    if (R < -MaxGrid - 1) {
        return -MaxGrid - 1;
    }
    if (R > MaxGrid + 1) {
        return MaxGrid + 1;
    }
    return static_cast<Integer>(R);
}

bool IsControl(char16_t C) {
    return C < 0x20 || (C >= 0x7F && C <= 0x9F);
}

// One character per text position: control characters become blanks (line breaks too, when
// KeepTabs is false the tab as well), a surrogate pair becomes one "?" (the code page cannot hold it
// and the grid counts one column), a lone surrogate "?" as well.
QString CleanText(const QString& Text, bool KeepTabs) {
    bool Clean = true;
    for (const QChar C : Text) {
        if (IsControl(C.unicode()) || C.isSurrogate()) {
            Clean = false;
            break;
        }
    }
    if (Clean) {
        return Text;
    }
    QString Out;
    Out.reserve(Text.size());
    for (qsizetype K = 0; K < Text.size(); ++K) {
        const char16_t C = Text[K].unicode();
        if (QChar::isHighSurrogate(C) && K + 1 < Text.size() &&
            QChar::isLowSurrogate(Text[K + 1].unicode())) {
            Out += QLatin1Char('?');
            ++K;
        } else if (QChar::isSurrogate(C)) {
            Out += QLatin1Char('?');
        } else if (C == u'\t' && KeepTabs) {
            Out += QChar(C);
        } else if (IsControl(C)) {
            Out += QLatin1Char(' ');
        } else {
            Out += QChar(C);
        }
    }
    return Out;
}

// The text split at CR LF, CR and LF.
QStringList SplitLines(const QString& Text) {
    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype K = 0; K < Text.size(); ++K) {
        const QChar C = Text[K];
        if (C == u'\r' || C == u'\n') {
            Lines << Text.mid(Start, K - Start);
            if (C == u'\r' && K + 1 < Text.size() && Text[K + 1] == u'\n') {
                ++K;
            }
            Start = K + 1;
        }
    }
    if (Start < Text.size()) {
        Lines << Text.mid(Start);
    }
    return Lines;
}

// Lines grown with empty ones to at least Count.
void GrowTo(TStringList& Lines, Integer Count) {
    while (Lines.Count() < Count) {
        Lines.Add(QString());
    }
}

// The lines written with CR LF each (nothing without an open output).
void WriteLines(TStream* Stream, const TStringList& Lines) {
    if (Stream == nullptr || Lines.Count() == 0) {
        return;
    }
    QString Page;
    for (Integer K = 0; K < Lines.Count(); ++K) {
        Page += Lines[K];
        Page += CRLF;
    }
    const QByteArray Bytes = rtl::codepage::Encode(Page);
    Stream->WriteBuffer(Bytes.constData(), Bytes.size());
}

// Trailing blanks cut from every line.
void TrimLines(TStringList& Lines) {
    for (Integer K = 0; K < Lines.Count(); ++K) {
        const QString Line = Lines[K];
        qsizetype End = Line.size();
        while (End > 0 && Line[End - 1] <= QLatin1Char(' ')) {
            --End;
        }
        if (End != Line.size()) {
            Lines.Put(K, Line.left(End));
        }
    }
}

// A CSV field in double quotes, quotes inside doubled; line breaks as CR LF inside the field.
QString QuotedField(const QString& Text) {
    QString Out;
    Out.reserve(Text.size() + 2);
    Out += QLatin1Char('"');
    for (qsizetype K = 0; K < Text.size(); ++K) {
        const char16_t C = Text[K].unicode();
        if (C == u'"') {
            Out += QStringLiteral("\"\"");
        } else if (C == u'\r' || C == u'\n') {
            Out += CRLF;
            if (C == u'\r' && K + 1 < Text.size() && Text[K + 1] == u'\n') {
                ++K;
            }
        } else if (QChar::isHighSurrogate(C) && K + 1 < Text.size() &&
                   QChar::isLowSurrogate(Text[K + 1].unicode())) {
            Out += QLatin1Char('?');
            ++K;
        } else if (QChar::isSurrogate(C)) {
            Out += QLatin1Char('?');
        } else if (IsControl(C)) {
            Out += QLatin1Char(' ');
        } else {
            Out += QChar(C);
        }
    }
    Out += QLatin1Char('"');
    return Out;
}

// Digits and "(", ")", "+", ",", "-", ".", "/" only: written bare.
bool IsBareNumber(const QString& Text) {
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (!((U >= u'0' && U <= u'9') || U == u'(' || U == u')' || U == u'+' || U == u',' || U == u'-' ||
              U == u'.' || U == u'/')) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Text ------------------------------------------------------------------------------------------

TnrwExportLinhas::TnrwExportLinhas() : FStringList(std::make_unique<TStringList>()) {}
TnrwExportLinhas::~TnrwExportLinhas() = default;

void TnrwExportLinhas::StartDocument() {
    OpenAndListOutput();
}

void TnrwExportLinhas::StartPage() {
    FStringList->Clear();
}

void TnrwExportLinhas::FinishPage() {
    TrimLines(*FStringList);
    DropHeaderFooterLines(*FStringList);
    WriteLines(Stream(), *FStringList);
}

void TnrwExportLinhas::FinishDocument() {
    TnrwExportBase::FinishDocument();
    CloseDestination();
}

TnrwExportText::TnrwExportText() : FWordWrapString(std::make_unique<TStringList>()) {}
TnrwExportText::~TnrwExportText() = default;

QString TnrwExportText::GetDesc() {
    return QStringLiteral("Texto (simples)");
}
QString TnrwExportText::GetExt() {
    return QStringLiteral("txt");
}

void TnrwExportText::WriteText(const QString& Text, const TRect& Rect) {
    const Double GX = SafeGrid(GridX(), DefaultGridX);
    const Double GY = SafeGrid(GridY(), DefaultGridY);
    const Integer Row = GridRound(Rect.Top / GY);
    const Integer Column = std::max<Integer>(0, GridRound(Rect.Left / GX));
    if (Row < 0 || Row >= MaxGrid || Column > MaxGrid) {
        return;
    }
    // The text ends at the grid's last column at the latest.
    const Integer Width = std::min(GridRound((Double(Rect.Right) - Double(Rect.Left)) / GX),
                                   MaxGrid - std::max<Integer>(Column, 1) + 1);
    const Integer Lines = std::min(GridRound((Double(Rect.Bottom) - Double(Rect.Top)) / GY), MaxGrid - Row);
    const TnrwItemRecord& Item = CurrentItem();
    const Byte Alignment = Item.Alignment();

    if (Lines < 2 || Item.LineWrap() == 32) {
        GrowTo(*FStringList, Row + 1);
        if (Width > 0) {
            FStringList->Put(Row, npqUtil::PlaceAlignedText(FStringList->Strings(Row), CleanText(Text, false),
                                                            Column, Width, Alignment));
        }
        return;
    }

    const bool Justified = Alignment == 7;
    FWordWrapString->Clear();
    for (const QString& Paragraph : SplitLines(Text)) {
        // A marker inside the text itself must not end a paragraph early: it is cleaned first.
        FWordWrapString->Add(Justified ? CleanText(Paragraph, true) + MarcaFimParagrafo
                                       : CleanText(Paragraph, true));
    }
    if (FWordWrapString->Count() == 0) {
        return;
    }
    QString Joined;
    for (Integer K = 0; K < FWordWrapString->Count(); ++K) {
        if (K > 0) {
            Joined += CRLF;
        }
        Joined += FWordWrapString->Strings(K);
    }
    const QString Wrapped =
        nUtil::QuebrarLinhas(Joined, CRLF, QStringLiteral("\t -."), std::max<Integer>(Width, 0));
    const QStringList Parts = SplitLines(Wrapped);
    const Integer Last = Row + Lines - 1;
    for (Integer K = 0; K < Parts.size(); ++K) {
        const Integer GridLine = Row + K;
        QString Line = Parts[K];
        Byte LineAlignment = Alignment;
        if (Justified) {
            if (Line.endsWith(MarcaFimParagrafo)) {
                Line.chop(1);
                LineAlignment = 0;
            }
            if (GridLine == Last) {
                LineAlignment = 0;
            }
        }
        Line.remove(MarcaFimParagrafo);
        Line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        GrowTo(*FStringList, GridLine + 1);
        if (Width > 0) {
            FStringList->Put(GridLine, npqUtil::PlaceAlignedText(FStringList->Strings(GridLine), Line, Column,
                                                                 Width, LineAlignment));
        }
        if (GridLine >= Last) {
            break;
        }
    }
}

void TnrwExportText::WriteRichText(const TnrwItemRecord&) {}

// ---- CSV -------------------------------------------------------------------------------------------

QString TnrwExportCSV::GetDesc() {
    return QStringLiteral("CSV (Somente os textos para abrir no excel)");
}
QString TnrwExportCSV::GetExt() {
    return QStringLiteral("csv");
}

void TnrwExportCSV::WriteText(const QString& Text, const TRect& Rect) {
    const Integer Row = GridRound(Rect.Top / SafeGrid(GridY(), DefaultGridY));
    if (Row < 0 || Row >= MaxGrid) {
        return;
    }
    GrowTo(*FStringList, Row + 1);
    QString Line = FStringList->Strings(Row);
    QString Field;
    if (Text == QLatin1String(")")) {
        Line += QLatin1Char(')');
        Field = QStringLiteral("\"\"");
    } else if (!IsBareNumber(Text)) {
        Field = QuotedField(Text);
    } else {
        Field = Text;
    }
    if (!Line.isEmpty()) {
        Line += QLatin1Char(';');
    }
    Line += Field;
    if (Line.isEmpty()) {
        Line = QStringLiteral("\"\"");
    }
    FStringList->Put(Row, Line);
}

void TnrwExportCSV::WriteRichText(const TnrwItemRecord& Item) {
    const Integer Indice = Item.RichTextRtfIndex() - 1;
    if (Indice < 0 || Indice >= Integer(FTextRich.size()) || FTextRich[std::size_t(Indice)].isEmpty()) {
        return;
    }
    QStringList Linhas;
    try {
        TRichTextDocument Documento;
        Documento.LoadFromRtf(rtl::codepage::Encode(FTextRich[std::size_t(Indice)]));
        QString Plain = Documento.Document().toPlainText();
        Plain.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
        Plain.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
        Linhas = SplitLines(Plain);
    } catch (const ERtfError&) {
        return;
    }
    const Integer Top = GridRound(Item.RichTextTop() / SafeGrid(GridY(), DefaultGridY));
    for (Integer K = 0; K < Linhas.size(); ++K) {
        const Integer Row = Top + K;
        if (Row < 0) {
            continue;
        }
        if (Row >= MaxGrid) {
            break;
        }
        GrowTo(*FStringList, Row + 1);
        FStringList->Put(Row, QuotedField(Linhas[K]));
    }
}
