// The PDF writer: every page of the report drawn into a PDF document (texts with their own line
// breaking and justification, shapes as paths, pictures and rendered rich texts as image
// objects); a report that names certificates has its PDF file signed.
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"
#include "platform/pdf/PdfDoc.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nAssinadorPDF_U.h"
#include "viewer/nRichEditPrinter_U.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"

namespace {

// Label alignments of the store: 1 centre, 2 right, 7 justified (others left).
constexpr Byte AlinhaCentro = 1;
constexpr Byte AlinhaDireita = 2;
constexpr Byte AlinhaJustificado = 7;
// Page sides of a rich text in pixels, as the painter takes them.
constexpr Integer MaxLadoRico = 2000;
// Blanks justification inserts into one line at most (a huge box and a tiny font).
constexpr qsizetype MaxBrancosJustificados = 100000;
// A paper side beyond this many inches is no report page.
constexpr double MaxPolegadas = 200.0;

// Pixels of the screen page to PDF units: 748/1000 across and 749/1000 down at 96 pixels per
// inch, scaled by 96 / pixels per inch at other resolutions; the PDF axis points up.
struct TGeometria {
    double Fator = 1.0;  // 96 / pixels per inch
    double Hpx = 0;      // page height in pixels

    double X(double x) const { return x / 1000.0 * 748.0 * Fator; }
    double Y(double y) const { return ((Hpx - y + 25.0) / 1000.0 * 749.0 - 20.0) * Fator; }
};

double Polegadas(double Valor) {
    return std::isfinite(Valor) && Valor > 0 ? std::min(Valor, MaxPolegadas) : 0.0;
}

Integer PixelsPagina(Integer Ppi, double PolegadasPagina) {
    return static_cast<Integer>(rtl::Round(Ppi * Polegadas(PolegadasPagina)));
}

TGeometria Geometria(Integer Ppi, double AlturaPolegadas) {
    TGeometria G;
    G.Fator = 96.0 / Ppi;
    G.Hpx = PixelsPagina(Ppi, AlturaPolegadas);
    return G;
}

// The screen's resolution (96 when none is known).
Integer PixelsPorPolegadaDe(Integer Ppi) {
    return Ppi > 0 ? Ppi : 96;
}

bool EhBranco(QChar C) {
    return C == QLatin1Char(' ');
}

// The longest prefix of Linha whose width is at most Largura (widths of prefixes only grow).
// Measured on prefixes of growing length, then halved, so a long text costs about what fits.
qsizetype PrefixoQueCabe(const TPdfCanvas& Canvas, const QString& Linha, double Largura) {
    const auto Cabe = [&](qsizetype N) { return Canvas.TextWidth(Linha.left(N)) <= Largura; };
    const qsizetype Tamanho = Linha.size();
    qsizetype Sim = 0;   // Linha.left(Sim) fits
    qsizetype Nao = -1;  // Linha.left(Nao) does not (-1: not known yet)
    for (qsizetype N = 64; N < Tamanho; N *= 2) {
        if (!Cabe(N)) {
            Nao = N;
            break;
        }
        Sim = N;
    }
    if (Nao < 0) {
        if (Cabe(Tamanho)) {
            return Tamanho;
        }
        Nao = Tamanho;
    }
    while (Nao - Sim > 1) {
        const qsizetype Meio = Sim + (Nao - Sim) / 2;
        if (Cabe(Meio)) {
            Sim = Meio;
        } else {
            Nao = Meio;
        }
    }
    return Sim;
}

// Widens Linha until it is wider than Livre: one more blank in front of a gap (blanks followed by
// a non-blank) at a time, the gaps taken from the right to the left and again from the right.
// A line without a gap stays as it is.
void Justificar(const TPdfCanvas& Canvas, QString& Linha, double Livre) {
    std::vector<qsizetype> Vaos;  // the position of each gap's last blank, right to left
    bool NaoBranco = false;
    for (qsizetype I = Linha.size() - 1; I >= 0; --I) {
        if (!EhBranco(Linha[I])) {
            NaoBranco = true;
        } else if (NaoBranco) {
            Vaos.push_back(I);
            NaoBranco = false;
        }
    }
    if (Vaos.empty()) {
        return;
    }
    const double Branco = Canvas.TextWidth(QStringLiteral(" "));
    const double Largura = Canvas.TextWidth(Linha);
    if (!(Branco > 0) || Largura > Livre) {
        return;
    }
    // Each blank adds its width: the loop inserts blanks while the line is at most Livre wide.
    double Conta = std::floor((Livre - Largura) / Branco) + 1;
    Conta = std::min(Conta, static_cast<double>(MaxBrancosJustificados));
    const auto Total = static_cast<qsizetype>(Conta);
    const auto N = static_cast<qsizetype>(Vaos.size());
    // The K-th gap from the right gets Total / N blanks, one more for the first Total % N.
    for (qsizetype K = 0; K < N; ++K) {
        const qsizetype Mais = Total / N + (K < Total % N ? 1 : 0);
        if (Mais > 0) {
            Linha.insert(Vaos[static_cast<std::size_t>(K)], QString(Mais, QLatin1Char(' ')));
        }
    }
}

// A stored rectangle at the screen's resolution (as the page walk scales them).
TRect Escalar(const TnrwPageStore& Store, const TnrwPagePainter& Painter, SmallInt Left, SmallInt Top,
              SmallInt Right, SmallInt Bottom) {
    if (Store.fPixelsMatch) {
        return TRect(Left, Top, Right, Bottom);
    }
    return TRect(Painter.ConvertUnit(Left), Painter.ConvertUnit(Top), Painter.ConvertUnit(Right),
                 Painter.ConvertUnit(Bottom));
}

Integer LadoRico(Integer Valor) {
    return std::clamp<Integer>(Valor, 1, MaxLadoRico);
}

}  // namespace

TnrwExportPDF::TnrwExportPDF() : FDoc(std::make_unique<TPdfDoc>()) {
    FDoc->SetCompressionMethod(TPdfCompressionMethod::cmFlateDecode);
}

TnrwExportPDF::~TnrwExportPDF() = default;

QString TnrwExportPDF::GetDesc() {
    return QStringLiteral("PDF");
}

QString TnrwExportPDF::GetExt() {
    return QStringLiteral("pdf");
}

void TnrwExportPDF::SetComprimir(bool Value) {
    FComprimir = Value;
    FDoc->SetCompressionMethod(Value ? TPdfCompressionMethod::cmFlateDecode : TPdfCompressionMethod::cmNone);
}

void TnrwExportPDF::NovoDocumentoPdf() {
    FDoc = std::make_unique<TPdfDoc>();
    FDoc->SetCompressionMethod(FComprimir ? TPdfCompressionMethod::cmFlateDecode
                                          : TPdfCompressionMethod::cmNone);
}

TPdfCanvas* TnrwExportPDF::CanvasPdf() const {
    return FDocumentoPdfAberto ? FDoc->Canvas() : nullptr;
}

void TnrwExportPDF::StartDocument() {
    FDocumentoPdfAberto = false;
    OpenAndListOutput();
    FDoc->NewDoc();
    FDocumentoPdfAberto = true;
    FFontColor = clNone;
}

void TnrwExportPDF::StartPage() {
    if (FDocumentoPdfAberto) {
        NovaPagina();
    }
}

void TnrwExportPDF::NovaPagina() {
    const Integer Ppi = PixelsPorPolegadaDe(ScreenPixelsPerInch());
    const Integer Wpx = FPreview != nullptr ? PixelsPagina(Ppi, Pv().PageWidth()) : 0;
    const Integer Hpx = FPreview != nullptr ? PixelsPagina(Ppi, Pv().PageHeight()) : 0;
    // The page in pixels at 96 per inch, 2 more, times 748/1000 and 749/1000 (half away from
    // zero), so a letter page is 612 x 792 at every resolution; the canvas clamps what no page
    // can be.
    const double Fator = 96.0 / Ppi;
    FDoc->SetDefaultPageWidth(static_cast<Integer>(std::round((Wpx * Fator + 2) * 748 / 1000)));
    FDoc->SetDefaultPageHeight(static_cast<Integer>(std::round((Hpx * Fator + 2) * 749 / 1000)));
    try {
        FDoc->AddPage();
    } catch (const Exception&) {
        // Once more in the same document (the pages made so far stay); a second failure ends
        // the export.
        FDoc->AddPage();
    }
    FDoc->Canvas()->SetLineWidth(0.5);
    // A new page starts without a font and with black text: the current ones are set again.
    FFontColor = clNone;
    FontChanged();
}

void TnrwExportPDF::FinishDocument() {
    TnrwExportBase::FinishDocument();
    if (!FDocumentoPdfAberto) {
        return;
    }
    TStream* Saida = Stream();
    if (Saida == nullptr) {
        FDocumentoPdfAberto = false;
        NovoDocumentoPdf();
        return;
    }
    QString Arquivo;
    if (const auto* F = dynamic_cast<const TFileStream*>(Saida)) {
        Arquivo = F->FileName();
    }
    try {
        // A report without pages (the run still starts and finishes its document) gives one
        // blank page of the report's size: readers refuse a PDF whose page tree is empty.
        if (FDoc->PageCount() == 0) {
            NovaPagina();
        }
        FDoc->SaveToStream(*Saida);
    } catch (...) {
        FDocumentoPdfAberto = false;
        CloseDestination();
        NovoDocumentoPdf();
        throw;
    }
    FDocumentoPdfAberto = false;
    CloseDestination();
    NovoDocumentoPdf();
    // A document cut short by an error is saved as far as it went, but not signed.
    if (!Arquivo.isEmpty() && !ExportacaoFalhou()) {
        AssinarArquivo(Arquivo);
    }
}

void TnrwExportPDF::AssinarArquivo(const QString& Arquivo) {
    if (rtl::Trim(FCertificados).isEmpty()) {
        return;
    }
    QStringList Nomes;
    for (const QString& Parte : FCertificados.split(QLatin1Char(';'))) {
        const QString Nome = rtl::Trim(Parte);
        if (!Nome.isEmpty()) {
            Nomes << Nome;
        }
    }
    if (Nomes.isEmpty()) {
        return;
    }
    // A report that came from a file was made elsewhere: the user's keys sign only when asked.
    if (FPreview != nullptr && !Pv().FileName().isEmpty() && FRespostaAssinar < 0) {
        const QString Pergunta = QStringLiteral(
                                     "Este relatório pede a assinatura do arquivo PDF com os "
                                     "certificados: ") +
                                 Nomes.join(QStringLiteral("; ")) +
                                 QStringLiteral(".\r\n\r\nAssinar o arquivo?");
        // One answer for every file of the export (one per group with Separar).
        FRespostaAssinar = nDialogs::nMessageDlg(Pergunta, mtConfirmation,
                                                 {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) == 0
                               ? 1
                               : 0;
    }
    if (FRespostaAssinar == 0) {
        return;
    }
    TnAssinadorPDF Assinador;
    for (const QString& Nome : Nomes) {
        Assinador.AddCertificado(std::make_unique<TnCertificadoPDFWinStore>(Nome));
    }
    // Failures are shown by the signer; the PDF stays as written and the export as done.
    Assinador.Assinar(Arquivo);
}

void TnrwExportPDF::FontChanged() {
    TPdfCanvas* C = CanvasPdf();
    if (C == nullptr) {
        return;
    }
    const TFontStyles Estilos = FontAtual->Style();
    QString Estilo;
    if (Estilos.Contains(fsBold)) {
        Estilo += QStringLiteral("Bold");
    }
    if (Estilos.Contains(fsItalic)) {
        Estilo += QStringLiteral("Italic");
    }
    const QString Reserva =
        Estilo.isEmpty() ? QStringLiteral("Times-Roman") : QStringLiteral("Times-") + Estilo;
    const QString Face = FontAtual->Name();
    QString Nome;
    if (Face.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0) {
        Nome = Reserva;
    } else {
        Nome = Estilo.isEmpty() ? Face : Face + QLatin1Char('-') + Estilo;
    }
    // Size in points; a font of height 0 paints at 8 points.
    Integer Pontos = std::abs(FontAtual->Size());
    if (Pontos == 0) {
        Pontos = 8;
    }
    try {
        C->SetFont(Nome, Pontos);
    } catch (const EPdfError&) {
        C->SetFont(Reserva, Pontos);
    }
}

void TnrwExportPDF::CorDoTexto(TPdfCanvas& C) {
    const TColor Cor = FontAtual->Color();
    if (Cor != FFontColor) {
        FFontColor = Cor;
        C.SetRGBFillColor(Cor);
    }
}

void TnrwExportPDF::WriteText(const QString& Text, const TRect& Rect) {
    TPdfCanvas* C = CanvasPdf();
    if (C == nullptr || FPreview == nullptr) {
        return;
    }
    const TnrwItemRecord& Item = CurrentItem();
    if (static_cast<TColor>(Item.BackgroundColor()) != clWhite) {
        WriteShape(Rect, QLatin1Char('R'), Item.BackgroundColor(), clWhite, psClear, 0);
    }
    CorDoTexto(*C);

    const Integer L = Rect.Left;
    const Integer T = Rect.Top;
    const Integer R = Rect.Right;
    const Integer B = Rect.Bottom;
    const TGeometria G = Geometria(PixelsPorPolegadaDe(ScreenPixelsPerInch()), Pv().PageHeight());
    const double Largura = G.X(R - 2) - G.X(L - 2);
    const Byte Alinhamento = Item.Alignment();
    const TPdfAlignment Alinha = Alinhamento == AlinhaDireita  ? TPdfAlignment::paRightJustify
                                 : Alinhamento == AlinhaCentro ? TPdfAlignment::paCenter
                                                               : TPdfAlignment::paLeftJustify;
    bool Justifica = Alinhamento == AlinhaJustificado && !rtl::Trim(Text).isEmpty();
    const Integer H = std::abs(FontAtual->Height());
    const Int64 Linhas = rtl::Round(static_cast<double>(B - T) / (H + 1));

    QString Linha = Text;
    QString Resto = Text;
    for (Int64 I = 0; I < Linhas; ++I) {
        if (Linha.isEmpty()) {
            if (Resto.isEmpty()) {
                break;  // nothing more to draw
            }
            Linha = Resto;  // after an empty paragraph
            continue;
        }
        // What fits the box.
        const qsizetype Cabe = PrefixoQueCabe(*C, Linha, Largura);
        if (Cabe < Linha.size()) {
            Linha.truncate(Cabe);
            Justifica = false;
        }
        QString Salva;
        const qsizetype Quebra = Linha.indexOf(QLatin1String("\r\n"));
        const bool FimDeParagrafo = Quebra >= 0;
        if (FimDeParagrafo) {
            Linha = Linha.left(Quebra) + QLatin1Char(' ');
            Salva = Linha;
            Resto = Resto.mid(Quebra + 2);
        } else {
            Salva = Linha;
            Resto = Resto.mid(Linha.size());
        }
        // A rule takes the whole label.
        if (Linha.startsWith(QLatin1Char('_')) && Linha.endsWith(QLatin1Char('_'))) {
            Resto.clear();
        }
        // Words are not cut: back to the last blank or hyphen.
        qsizetype Corte = Linha.size();
        if (!Resto.isEmpty() && !EhBranco(Resto[0])) {
            while (Corte > 0 && !EhBranco(Linha[Corte - 1]) && Linha[Corte - 1] != QLatin1Char('-')) {
                --Corte;
            }
        }
        if (Corte < Linha.size()) {
            Resto.prepend(Linha.mid(Corte));
            Linha.truncate(Corte);
        }
        if (Linha.startsWith(QLatin1Char(' '))) {
            Linha.remove(0, 1);
        }
        if (Linha.isEmpty() && !FimDeParagrafo) {
            // One word wider than the box: what fits of it, and nothing after.
            Linha = Salva;
            Resto.clear();
            Justifica = false;
        }
        // (An empty paragraph is an empty line: the text goes on after it.)
        if (Justifica && !Linha.contains(QLatin1Char(' '))) {
            Justifica = false;
        }
        if (Justifica) {
            Justificar(*C, Linha, Largura - C->TextWidth(QStringLiteral("    ")));
        }
        if (!Linha.isEmpty()) {
            C->TextRect(
                {G.X(L - 2), G.Y(T + static_cast<double>(H) * static_cast<double>(I)), G.X(R - 2), G.Y(B)},
                Linha, Alinha, false);
        }
        Linha = Resto;
    }
}

void TnrwExportPDF::WriteShape(const TRect& Rect, QChar ShapeType, TColor BrushColor, TColor PenColor,
                               TPenStyle PenStyle, Integer PenWidth) {
    TPdfCanvas* C = CanvasPdf();
    if (C == nullptr) {
        return;
    }
    const TGeometria G =
        Geometria(PixelsPorPolegadaDe(ScreenPixelsPerInch()), FPreview != nullptr ? Pv().PageHeight() : 0.0);
    double x1 = G.X(Rect.Left - 2);
    double y1 = G.Y(Rect.Top);
    double x2 = G.X(Rect.Right - 2);
    double y2 = G.Y(Rect.Bottom);
    double w = x2 - x1;
    double hgt = y1 - y2;
    if (ShapeType == QLatin1Char('H')) {
        y1 = y1 - hgt / 2;
        y2 = y1;
        hgt = 0;
    } else if (ShapeType == QLatin1Char('V')) {
        x1 = x1 + w / 2;
        x2 = x1;
        w = 0;
    }
    if (w > 1) {
        x2 = x2 - 1;
    }
    const bool Area = w > 1 && hgt > 1;
    const bool ComCaneta = PenColor != clNone;
    const bool CanetaInvisivel = !ComCaneta || PenStyle == psClear;
    if (w <= 1 && hgt <= 1) {
        return;
    }
    if (CanetaInvisivel && !Area) {
        return;
    }
    switch (PenStyle) {
        case psSolid:
        case psInsideFrame:
            C->SetDash({0}, 0);
            break;
        case psDash:
            C->SetDash({16, 8}, 0);
            break;
        case psDot:
            C->SetDash({3}, 0);
            break;
        case psDashDot:
            C->SetDash({8, 7, 2, 7}, 0);
            break;
        case psDashDotDot:
            C->SetDash({8, 4, 2, 4, 2, 4}, 0);
            break;
        default:
            break;  // the dash stays as it was
    }
    // Colours and width before the path: a PDF path takes no state changes between its
    // construction and its painting.
    if (BrushColor != clNone && Area) {
        C->SetRGBFillColor(BrushColor);
        // The next text sets its colour again.
        FFontColor = static_cast<TColor>(static_cast<quint32>(FontAtual->Color()) + 1u);
    }
    if (ComCaneta) {
        C->SetRGBStrokeColor(PenColor);
        C->SetLineWidth(PenWidth / 2.0);
    }
    C->MoveTo(x1, y1);
    if (ShapeType == QLatin1Char('C')) {
        C->Ellipse(x1, y1, x2 - x1, y2 - y1);
    } else {
        if (w > 1) {
            C->LineTo(x2, y1);
            if (hgt > 1) {
                C->LineTo(x2, y2);
            }
        }
        if (hgt > 1) {
            C->LineTo(x1, y2);
        }
    }
    if (ComCaneta) {
        if (Area) {
            if (PenStyle != psClear) {
                C->ClosepathFillStroke();
            } else {
                C->Closepath();
                C->Fill();
            }
        } else {
            C->Stroke();
            C->NewPath();
        }
    } else if (Area) {
        C->ClosePathStroke();
    } else {
        C->Stroke();
        C->NewPath();
    }
}

void TnrwExportPDF::WriteImage(const TRect& Rect) {
    TPdfCanvas* C = CanvasPdf();
    if (C == nullptr || FPreview == nullptr) {
        return;
    }
    // The page walk loads every picture kind into one bitmap: its creator is the bitmap's.
    TBitmap& Imagem = Picture();
    const TPdfImageCreator* Criador = PdfImageCreator(QStringLiteral("Pdf-Bitmap"));
    if (Criador == nullptr || Imagem.Empty()) {
        return;
    }
    ++FCountImg;
    const QString Nome = QStringLiteral("Img%1").arg(FCountImg);
    try {
        if (FDoc->GetXObject(Nome) == nullptr) {
            FDoc->AddXObject(Nome, Criador->CreateImage(*FDoc, Imagem));
        }
    } catch (const EPdfError& E) {
        Painter().ReportOnce(E);  // the picture is left out
        return;
    }
    const TGeometria G = Geometria(PixelsPorPolegadaDe(ScreenPixelsPerInch()), Pv().PageHeight());
    const double Esquerda = G.X(Rect.Left - 2);
    const double Base = G.Y(Rect.Bottom);
    C->DrawXObject(Esquerda, Base, G.X(Rect.Right - 2) - Esquerda, G.Y(Rect.Top) - Base, Nome);
}

void TnrwExportPDF::WriteRichText(const TnrwItemRecord& Item) {
    if (CanvasPdf() == nullptr || FPreview == nullptr) {
        return;
    }
    TnrwPageStore& S = Store();
    TnrwPagePainter& Pt = Painter();
    TBitmap& Imagem = Picture();
    // The stored picture stands in when the source cannot be rendered.
    const bool TemGuardada = S.LoadImage(Item.RichTextImageStart(), Item.RichTextImageLength(), Imagem);
    Pt.fRect =
        Escalar(S, Pt, Item.RichTextLeft(), Item.RichTextTop(), Item.RichTextRight(), Item.RichTextBottom());
    const TRect Area = Pt.fRect;

    bool Renderizada = false;
    const Integer Indice = Item.RichTextRtfIndex();
    if (Indice >= 1 && Indice <= static_cast<Integer>(FTextRich.size()) &&
        !FTextRich[static_cast<std::size_t>(Indice - 1)].isEmpty()) {
        const Integer Largura = LadoRico(Item.RichEditWidth());
        const Integer Altura = LadoRico(Item.HeaderPageHeight());
        try {
            TRichTextDocument& Editor = *fRichEdit;
            Editor.Clear();
            Editor.LoadFromRtf(rtl::codepage::Encode(FTextRich[static_cast<std::size_t>(Indice - 1)]));
            Editor.SetDefaultPageHeight(LadoRico(Item.HeaderDefaultPageHeight()));
            Editor.SetPageHeight(Altura);
            Editor.SetPageWHPix(Largura, Altura);
            const std::unique_ptr<TImage> Alvo = std::make_unique<TImage>(FPreview);
            TnRichEditPrinter Impressor(Largura, Altura);
            Impressor.SetModoRich(Item.ModoRich() == mrNovo ? mrNovo : mrDefault);
            Impressor.PrintImageToCanvas(Editor, Alvo.get(), GetCanvas(), ScreenPixelsPerInch(), 2);
            Imagem.Assign(Alvo->Picture()->Bitmap());
            Renderizada = true;
        } catch (const ERtfError& E) {
            Pt.ReportOnce(E);
        }
    }
    if ((Renderizada || TemGuardada) && !Area.IsEmpty()) {
        WriteImage(Area);
    }
}
