// Breaking multi-line texts into the lines that fit an item: characters on the report's grid in
// text mode, a word-wrapping layout in the item's font otherwise.
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "core/nUtil/Formatacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "report/nrwClass.h"

namespace {

// The lines a rich edit of that width shows for Text: word wrap at blanks, a word wider than
// the control broken anywhere.
QStringList LayoutLines(const QString& Text, const QFont& Font, Integer Width) {
    QStringList Lines;
    // Splitting at the line feed alone accepts both LF and CRLF texts; the carriage return left
    // over from CRLF is cut off below.
    const QStringList Paragraphs = Text.split(u'\n');
    for (QString Paragraph : Paragraphs) {
        if (Paragraph.endsWith(u'\r')) {
            Paragraph.chop(1);
        }
        // The end mark takes no room: laid out without it, it goes back on the last line.
        const bool Marca = Paragraph.endsWith(QChar(u'\x01'));
        if (Marca) {
            Paragraph.chop(1);
        }
        if (Paragraph.isEmpty()) {
            // An empty paragraph still takes up one line, and its end mark must survive on that
            // line.
            Lines << (Marca ? QString(QChar(u'\x01')) : QString());
            continue;
        }
        QTextLayout Layout(Paragraph, Font);
        QTextOption Option;
        Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        Layout.setTextOption(Option);
        Layout.beginLayout();
        for (QTextLine L = Layout.createLine(); L.isValid(); L = Layout.createLine()) {
            // The width has to be set before the line's length is read: it decides where this line
            // breaks and so where the next createLine begins.
            L.setLineWidth(std::max(1, Width));
            Lines << Paragraph.mid(L.textStart(), L.textLength());
        }
        Layout.endLayout();
        if (Marca) {
            Lines.last() += QChar(u'\x01');
        }
    }
    return Lines;
}

}  // namespace

void TnrwReport::SetupWrapMemo() {
    if (!FWrapCanvas) {
        FWrapCanvas = std::make_unique<TCanvas>();
    }
}

void TnrwReport::WrapText(TStrings* _AStrings, TnpqLabel* cLabel, bool _ANaoPorChar1, bool _APegarDiferencaMemo) {
    WrapLines(_AStrings, cLabel, _ANaoPorChar1, _APegarDiferencaMemo, true);
}

void TnrwReport::WrapTextFixa(TStrings* _AStrings, TnpqLabel* cLabel, bool _ANaoPorChar1) {
    WrapLines(_AStrings, cLabel, _ANaoPorChar1, true, false);
}

// Replaces the contents of Lines with the wrapped ones. Unless NaoPorChar1 is set, every incoming
// line first gets an end mark, so that afterwards a real line end can be told from a break made by
// wrapping.
void TnrwReport::WrapLines(TStrings* Lines, TnpqLabel* cLabel, bool NaoPorChar1, bool Margem, bool Escalar) {
    SetupWrapMemo();
    if (!NaoPorChar1) {
        for (Integer I = 0; I < Lines->Count(); ++I) {
            Lines->Put(I, Lines->Strings(I) + QChar(u'\x01'));
        }
    }
    try {
        if (fLayoutTechnologyIsChar == nrwtiTexto) {
            const Integer Coluna = GridX > 0 ? static_cast<Integer>(std::lround(cLabel->Width() / GridX)) : 0;
            QString Texto = Lines->Text();
            // Text() closes the last line with CRLF as well; left in place, it would add an empty
            // line at the end.
            Texto.chop(2);
            Lines->SetText(nUtil::QuebrarLinhasCRLF(Texto, Coluna));
            return;
        }
        FWrapCanvas->SetFont(cLabel->Font());
        Integer Margin = 0;
        if (Margem) {
            const TFont* F = cLabel->Font();
            const Integer W = cLabel->Width();
            // The margin is measured as a run of the letter m in the item's font: 2 up to a width
            // of 100, 5 up to 350, 9 above, but 7 for Times New Roman 8 at whatever width.
            const QString Ms = F->Name() == QStringLiteral("Times New Roman") && F->Size() == 8 ? QStringLiteral("mmmmmmm")
                               : W <= 100                                                       ? QStringLiteral("mm")
                               : W > 350 ? QStringLiteral("mmmmmmmmm")
                                         : QStringLiteral("mmmmm");
            Margin = FWrapCanvas->TextWidth(Ms);
        }
        Int64 Width = Int64(cLabel->Width()) - Margin;
        const double Altura = Page()->PageHeight();
        if (Escalar && FTamanhoOriginal != 0 && FTamanhoOriginal != Altura) {
            // Scales the width by the present page height over the original one, both in
            // thousandths. A width of 400 with heights 500 and 1000 gives 400 * 500000 / 1000000 =
            // 200. The product is formed in Int64 because it can pass 32 bits.
            const Int64 P = std::llround(Altura * 1000);
            const Int64 O = std::llround(FTamanhoOriginal * 1000);
            if (O != 0) {
                Width = std::llround(double(Width * P) / double(O));
            }
        }
        QString Texto = Lines->Text();
        Texto.chop(2);
        // On a narrow item the margin can exceed the width, so the result is raised to at least 1.
        const QStringList Result =
            LayoutLines(Texto, cLabel->Font()->ToQFont(), static_cast<Integer>(std::clamp<Int64>(Width, 1, 1 << 24)));
        Lines->Clear();
        for (const QString& L : Result) {
            Lines->Add(L);
        }
    } catch (const Exception& E) {
        // The message takes the place of the text, so a failure shows up in the item itself and
        // the caller goes on.
        Lines->Clear();
        Lines->Add(QStringLiteral("#Erro: %1").arg(E.Message()));
    }
}
