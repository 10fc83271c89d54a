/*
 * Builds a five-page demonstration report in a page store's temporary files and packs it into one
 * report file. GravarRelatorioDemo begins each page, has Moldura write the common frame, runs that
 * page's function and ends the page. They all write through one TEscritor, which saves a text or
 * picture first and then an item holding its position and length. The writer also counts the items
 * of the current page and remembers any failure. Global data follows the pages because it carries
 * their count, and packing happens only if every step succeeded.
 */
#include "apps/demo/RelatorioDemo.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <exception>
#include <functional>

#include "platform/richtext/RichTextDocument.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nRichEditPrinter_U.h"
#include "viewer/nrwComp.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace lorvikdemo {

namespace {

// Label alignment and line-wrap flags as the engine stores them.
constexpr Byte AlinhaEsquerda = 0;
constexpr Byte AlinhaCentro = 1;
constexpr Byte AlinhaDireita = 2;
constexpr Byte AlinhaJustificado = 7;
constexpr Byte QuebraPalavras = 16;

constexpr Integer Branco = 0xFFFFFF;
// Colours are stored as the platform's 0x00BBGGRR.
constexpr Integer Azul = 0x8B4513;
constexpr Integer Cinza = 0xE0E0E0;
// The low byte is red: 0x3030C0 is red 192, green 48, blue 48, the same colour that
// PaginaTextoRico declares in its colour table.
constexpr Integer Vermelho = 0x3030C0;
constexpr Integer Verde = 0x30A030;

// The face a report of the suite names (drawn with its metric-compatible stand-in).
const QString Fonte = QStringLiteral("Arial");

// One page's items, written into the store as the engine writes them.
class TEscritor {
public:
    // Keeps only a reference, so the store must outlive the writer.
    explicit TEscritor(TnrwPageStore& Store) : FStore(Store) {}

    bool Ok() const { return FOk; }
    Integer Itens() const { return FItens; }
    // Clears only the item count. FOk is left alone, so a failure on an earlier page still blocks
    // the packing.
    void Reiniciar() { FItens = 0; }

    // Returns the position reported by the store, for use in an item's start field. The matching
    // length fields count QString's UTF-16 units, not bytes.
    Int64 Texto(const QString& Valor) {
        Int64 Inicio = -1;
        Checar(FStore.SaveString(Valor, Inicio));
        return Inicio;
    }
    // Counts the item even if saving it failed, so the count is meaningful only while Ok() holds.
    void Item(const TnrwItemRecord& I) {
        Checar(FStore.SaveItem(I));
        ++FItens;
    }
    // Label items have no font fields, so callers write a font item ahead of the labels it is
    // meant for. Estilo takes the values listed in PaginaTextos, such as 1 for bold and 2 for
    // italic.
    void Fonte(SmallInt Tamanho, Byte Estilo = 0, Integer Cor = 0) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemFont);
        I.SetFontSize(Tamanho);
        I.SetFontStyle(Estilo);
        I.SetFontColor(Cor);
        // The qualifier is required: inside the class, plain Fonte names this method and not the
        // constant with the face name.
        I.SetFontStart(Texto(lorvikdemo::Fonte));
        I.SetFontLength(static_cast<Integer>(lorvikdemo::Fonte.size()));
        Item(I);
    }
    // Fundo is the label's own background and defaults to white, so a label lying on a coloured
    // band has to pass the band's colour. The text colour comes from the font item instead.
    void Rotulo(const QString& Valor, SmallInt L, SmallInt T, SmallInt R, SmallInt B,
                Byte Alinhamento = AlinhaEsquerda, Byte Quebra = 0, Integer Fundo = Branco) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        I.SetLabelLeft(L);
        I.SetLabelTop(T);
        I.SetLabelRight(R);
        I.SetLabelBottom(B);
        I.SetAlignment(Alinhamento);
        I.SetLineWrap(Quebra);
        I.SetBackgroundColor(Fundo);
        I.SetLabelStart(Texto(Valor));
        I.SetLabelLength(static_cast<Integer>(Valor.size()));
        Item(I);
    }
    // Tipo is the letter stored in the record. PaginaFormas shows them in use: 'R' under the
    // caption for a rectangle, 'C' for an ellipse, 'H' and 'V' for lines. Callers pass bsClear
    // where the inside must stay unfilled.
    void Forma(QChar Tipo, SmallInt L, SmallInt T, SmallInt R, SmallInt B, Integer Caneta, Integer Pincel,
               TBrushStyle Estilo = bsSolid, SmallInt Largura = 1) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemShape);
        I.SetShapeType(Tipo);
        I.SetShapeLeft(L);
        I.SetShapeTop(T);
        I.SetShapeRight(R);
        I.SetShapeBottom(B);
        I.SetPenColor(Caneta);
        I.SetPenMode(Byte(pmCopy));
        I.SetPenStyle(Byte(psSolid));
        I.SetPenWidth(Largura);
        I.SetBrushColor(Pincel);
        I.SetBrushStyle(Byte(Estilo));
        Item(I);
    }
    // Pictures, barcodes and charts share the record's image fields and differ only in the item
    // type. Inicio and Tamanho must be the values the store reported when it saved the content.
    void Carga(TnrwItemType Tipo, Int64 Inicio, Integer Tamanho, SmallInt L, SmallInt T, SmallInt R,
               SmallInt B) {
        TnrwItemRecord I;
        I.SetItemType(Tipo);
        I.SetImageStart(Inicio);
        I.SetImageLength(Tamanho);
        I.SetImageLeft(L);
        I.SetImageTop(T);
        I.SetImageRight(R);
        I.SetImageBottom(B);
        Item(I);
    }
    // The content is saved first because the item needs its position and size. If that fails, no
    // item is written, which avoids one pointing at position -1 with length 0; Barras and Grafico
    // work the same way.
    void Imagem(TBitmap& Figura, SmallInt L, SmallInt T, SmallInt R, SmallInt B) {
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        if (Checar(FStore.SaveImage(Figura, Inicio, Tamanho)))
            Carga(nrwItemImage, Inicio, Tamanho, L, T, R, B);
    }
    void Barras(TnBarcode& Codigo, SmallInt L, SmallInt T, SmallInt R, SmallInt B) {
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        if (Checar(FStore.SaveBarCode(Codigo, Inicio, Tamanho)))
            Carga(nrwItemBarcode, Inicio, Tamanho, L, T, R, B);
    }
    void Grafico(TnrwDBChart& Grafico, SmallInt L, SmallInt T, SmallInt R, SmallInt B) {
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        if (Checar(FStore.SaveGrafico(Grafico, Inicio, Tamanho)))
            Carga(nrwItemGrafico, Inicio, Tamanho, L, T, R, B);
    }
    // A rich text in one chunk, then its item (index 1 of the page), as high as its text needs
    // (at most Altura), as the engine measures it.
    void TextoRico(const QString& Rtf, SmallInt L, SmallInt T, SmallInt Largura, SmallInt Altura) {
        {
            // Measures the text on a page of the maximum height, trims the blank space and takes
            // what is left as the height. With a limit of 76, a measured 50 gives 50 and a
            // measured 90 gives 76. Altura must be at least 1, since std::clamp needs its lower
            // bound not to exceed the upper one.
            TRichTextDocument Medida;
            Medida.LoadFromRtf(rtl::codepage::Encode(Rtf));
            Medida.SetDefaultPageHeight(Altura);
            Medida.SetPageHeight(Altura);
            Medida.SetPageWHPix(Largura, Altura);
            TnRichEditPrinter Impressor(Largura, Altura);
            Impressor.SetModoRich(mrNovo);
            Impressor.RemoverEspacoEmBrancoPagina(Medida);
            Altura = static_cast<SmallInt>(std::clamp(Medida.PageHeight(), 1, int(Altura)));
        }
        // The chunk holds the RTF source and the item after it holds the box; index 1 links them.
        // As that index is fixed, a page can call this method only once: a second call would
        // produce two chunks with the same index. Each call adds two to the item count.
        TnrwItemRecord Pedaco;
        Pedaco.SetItemType(nrwItemTextRichText);
        Pedaco.SetTextRichTextTextStart(Texto(Rtf));
        Pedaco.SetTextRichTextTextLength(static_cast<Integer>(Rtf.size()));
        Pedaco.SetTextRichTextIndex(1);
        Pedaco.SetTextRichTextlast(1);
        Pedaco.SetTextRichTextLastPage(1);
        Item(Pedaco);
        TnrwItemRecord I;
        I.SetItemType(nrwItemRichText);
        I.SetRichTextLeft(L);
        I.SetRichTextTop(T);
        I.SetRichTextRight(L + Largura);
        I.SetRichTextBottom(T + Altura);
        I.SetRichTextHeightEdit(Altura);
        I.SetRichTextRtfIndex(1);
        I.SetRichEditWidth(Largura);
        I.SetHeaderPageHeight(1058);
        I.SetHeaderDefaultPageHeight(1058);
        I.SetModoRich(Integer(mrNovo));
        Item(I);
    }
    // Each page function calls this last. The caption must match the entry at the same place in
    // SeparadoresDemo.
    void Separador(const QString& Caption, const QString& Atributos) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemCaption);
        I.SetCaptionStart(Texto(Caption));
        I.SetCaptionLength(static_cast<Integer>(Caption.size()));
        I.SetAtributosStart(Texto(Atributos));
        I.SetAtributosLength(static_cast<Integer>(Atributos.size()));
        Item(I);
    }

    // Once a step fails, FOk stays false whatever follows, while the return value tells only about
    // the current step. Callers can therefore skip what depends on this step and leave the overall
    // verdict to Ok(). It is public because GravarRelatorioDemo passes the store's page calls
    // through it too.
    bool Checar(bool Resultado) {
        FOk = FOk && Resultado;
        return Resultado;
    }

private:
    TnrwPageStore& FStore;
    Integer FItens = 0;
    bool FOk = true;
};

// Header, title and footer of every page.
void Moldura(TEscritor& E, Integer Pagina, Integer Total, const QString& Assunto) {
    // The labels on this band pass Azul as their background; with the white default each would cut
    // a white box into it. The frame leaves the area between 110 and 1000 to the page functions,
    // which keep within 40 to 778 across.
    E.Forma(u'R', 40, 30, 778, 70, Azul, Azul);
    E.Fonte(14, 1, Branco);
    E.Rotulo(QStringLiteral("Tarnex Reports - relatório de demonstração"), 50, 38, 768, 62, AlinhaEsquerda, 0,
             Azul);
    E.Fonte(10, 0, Branco);
    E.Rotulo(QStringLiteral("Folha %1 de %2").arg(Pagina).arg(Total), 600, 40, 768, 60, AlinhaDireita, 0,
             Azul);
    // Omitting the colour returns to black. Without this item the subject would still have the
    // white font of the band, on a white background.
    E.Fonte(12, 1);
    E.Rotulo(Assunto, 40, 84, 778, 104);
    E.Forma(u'H', 40, 106, 778, 110, Azul, Azul, bsClear, 2);
    E.Forma(u'H', 40, 1000, 778, 1004, Cinza, Cinza);
    E.Fonte(8, 2);
    E.Rotulo(QStringLiteral("Gerado pelo programa de demonstração do visualizador Lorvik"), 40, 1008, 778,
             1024, AlinhaCentro);
}

void PaginaTextos(TEscritor& E) {
    const QString Frase = QStringLiteral("Balancete de verificação: ação, opção e lançamento");
    const struct {
        const char* Nome;
        Byte Alinhamento;
    } Alinhamentos[] = {
        {"à esquerda", AlinhaEsquerda},
        {"centralizado", AlinhaCentro},
        {"à direita", AlinhaDireita},
        {"justificado", AlinhaJustificado},
    };
    // Four rows of 40 run from 130 to 250 and leave Topo at 290. The paragraph and the list of
    // styles both start 10 below that, at 300, side by side.
    SmallInt Topo = 130;
    for (const auto& A : Alinhamentos) {
        E.Fonte(9, 2, 0x606060);
        E.Rotulo(QStringLiteral("Alinhado %1:").arg(QString::fromUtf8(A.Nome)), 40, Topo, 260, Topo + 16);
        // The outline reaches 4 pixels past the label on the left and right, which makes the
        // alignment inside the box visible.
        E.Forma(u'R', 264, Topo - 2, 778, Topo + 20, Cinza, Branco, bsClear);
        E.Fonte(11);
        E.Rotulo(Frase, 268, Topo, 774, Topo + 18, A.Alinhamento);
        Topo += 40;
    }
    E.Fonte(10);
    E.Rotulo(
        QStringLiteral("Um parágrafo longo quebra as linhas nas palavras dentro do retângulo do rótulo, como "
                       "fazem as observações e notas explicativas dos relatórios contábeis; o texto continua "
                       "na linha seguinte sem sair da área reservada para ele."),
        40, Topo + 10, 420, Topo + 110, AlinhaEsquerda, QuebraPalavras);
    const struct {
        Byte Estilo;
        const char* Nome;
    } Estilos[] = {{0, "Normal"}, {1, "Negrito"}, {2, "Itálico"}, {4, "Sublinhado"}, {8, "Riscado"}};
    // Five styles at steps of 22 start at 300, 322, 344, 366 and 388, so the list ends at 406.
    SmallInt Y = Topo + 10;
    for (const auto& S : Estilos) {
        E.Fonte(11, S.Estilo, S.Estilo == 1 ? Vermelho : 0);
        E.Rotulo(QString::fromUtf8(S.Nome), 460, Y, 778, Y + 18);
        Y += 22;
    }
    E.Separador(QStringLiteral("Textos"), QStringLiteral("Secao=Textos"));
}

void PaginaFormas(TEscritor& E) {
    E.Fonte(10);
    E.Rotulo(QStringLiteral("Retângulo"), 40, 130, 240, 148, AlinhaCentro);
    E.Forma(u'R', 40, 150, 240, 270, Azul, 0xF0D0B0);
    E.Rotulo(QStringLiteral("Elipse"), 300, 130, 500, 148, AlinhaCentro);
    E.Forma(u'C', 300, 150, 500, 270, Vermelho, 0xC0C0FF);
    E.Rotulo(QStringLiteral("Linhas"), 560, 130, 778, 148, AlinhaCentro);
    E.Forma(u'H', 560, 150, 778, 210, Verde, Verde, bsClear, 3);
    E.Forma(u'V', 560, 150, 778, 270, Verde, Verde, bsClear, 3);
    E.Forma(u'R', 40, 290, 778, 330, Cinza, Cinza, bsDiagCross);
    E.Rotulo(QStringLiteral("Figura"), 40, 350, 400, 368);
    // The picture has the size of its box, 280 - 40 = 240 by 530 - 370 = 160, so it needs no
    // scaling.
    QImage Quadro(240, 160, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is handed to the bitmap; a QImage
        // should not be read while a painter is still active on it.
        QPainter P(&Quadro);
        QLinearGradient G(0, 0, 240, 160);
        G.setColorAt(0, QColor(20, 60, 140));
        G.setColorAt(1, QColor(240, 200, 60));
        // A new QImage has undefined pixels, so the gradient has to cover the whole rectangle
        // before anything else is drawn.
        P.fillRect(Quadro.rect(), G);
        P.setPen(QPen(Qt::white, 6));
        P.drawEllipse(QPoint(120, 80), 50, 50);
    }
    TBitmap Figura;
    Figura.AssignImage(Quadro);
    E.Imagem(Figura, 40, 370, 280, 530);
    E.Separador(QStringLiteral("Formas e figura"), QStringLiteral("Secao=Formas"));
}

void PaginaBarrasGrafico(TEscritor& E) {
    E.Fonte(10);
    E.Rotulo(QStringLiteral("EAN-13"), 40, 130, 300, 148);
    TnBarcode Ean;
    Ean.Bar_CodeType = EAN_13;
    // These are the twelve data digits. The thirteenth digit of an EAN-13 is its check digit:
    // weighting these by 1 and 3 in turn gives 135, and 5 completes it to 140.
    Ean.Bar_Caption = QStringLiteral("789123456789");
    Ean.Bar_ModuleWidth = 2;  // 95 modules fill the 190-pixel box
    E.Barras(Ean, 40, 150, 230, 220);
    E.Rotulo(QStringLiteral("Code 128"), 400, 130, 778, 148);
    TnBarcode Codigo;
    Codigo.Bar_CodeType = CODE128_B;
    // In set B each character takes 11 modules: 11 for the start, 11 x 11 for the text, 11 for the
    // checksum and 13 for the stop make 156. At 2 pixels each that is 312, the box from 400 to
    // 712, so a text of another length needs another box width.
    Codigo.Bar_Caption = QStringLiteral("TARNEX-2024");
    Codigo.Bar_ModuleWidth = 2;  // 156 modules
    E.Barras(Codigo, 400, 150, 712, 220);

    E.Rotulo(QStringLiteral("Receitas e despesas do semestre"), 40, 250, 778, 268, AlinhaCentro);
    TnrwDBChart Grafico;
    Grafico.Title = QStringLiteral("Semestre");
    Grafico.View3D = false;
    const char* Meses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun"};
    const double Receitas[] = {120, 135, 128, 150, 162, 170};
    const double Despesas[] = {90, 110, 95, 120, 118, 125};
    // The series are created on the chart and are not deleted here; R and D are used only while
    // Grafico exists.
    auto* R = new TBarSeries(&Grafico);
    R->Title = QStringLiteral("Receitas");
    R->SeriesColor = Azul;
    auto* D = new TBarSeries(&Grafico);
    D->Title = QStringLiteral("Despesas");
    D->SeriesColor = Vermelho;
    // Both series use the same X, 1 to 6, so the two bars of a month belong together. The bound
    // must match the length of the three arrays.
    for (int I = 0; I < 6; ++I) {
        R->AddXY(I + 1, Receitas[I], QString::fromUtf8(Meses[I]));
        D->AddXY(I + 1, Despesas[I], QString::fromUtf8(Meses[I]));
    }
    E.Grafico(Grafico, 40, 270, 778, 620);
    E.Separador(QStringLiteral("Códigos de barras e gráfico"), QStringLiteral("Secao=Graficos"));
}

void PaginaTextoRico(TEscritor& E) {
    // Accented letters are written as \'xx escapes, such as \'e7 for ç, so the text is plain ASCII
    // and encoding it loses nothing. \fs counts half points: \fs28 is 14 points. \cf1 selects the
    // first colour after the empty default entry.
    const QString Rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red192\\green48\\blue48;}"
        "\\f0\\fs28\\b Notas explicativas\\b0\\par"
        "\\fs22 As demonstra\\'e7\\'f5es foram elaboradas de acordo com as pr\\'e1ticas cont\\'e1beis "
        "adotadas no Brasil. O texto rico mant\\'e9m \\i it\\'e1lico\\i0 , \\b negrito\\b0  e "
        "\\cf1 cores\\cf0  dentro do seu ret\\'e2ngulo.\\par}");
    // The width 738 from 40 ends at 778, the right edge of the frame. The 76 is only the upper
    // limit for the height, as TextoRico shrinks the box to the text.
    E.TextoRico(Rtf, 40, 130, 738, 76);
    E.Separador(QStringLiteral("Texto rico"), QStringLiteral("Secao=TextoRico"));
}

void PaginaListagem(TEscritor& E) {
    E.Fonte(10, 1);
    E.Forma(u'R', 40, 128, 778, 148, Cinza, Cinza);
    E.Rotulo(QStringLiteral("Conta"), 44, 130, 140, 146, AlinhaEsquerda, 0, Cinza);
    E.Rotulo(QStringLiteral("Descrição"), 150, 130, 520, 146, AlinhaEsquerda, 0, Cinza);
    E.Rotulo(QStringLiteral("Débito"), 530, 130, 650, 146, AlinhaDireita, 0, Cinza);
    E.Rotulo(QStringLiteral("Crédito"), 656, 130, 774, 146, AlinhaDireita, 0, Cinza);
    const char* Contas[] = {"Caixa",
                            "Bancos conta movimento",
                            "Clientes",
                            "Estoques",
                            "Fornecedores",
                            "Salários a pagar",
                            "Impostos a recolher",
                            "Capital social",
                            "Receita de serviços",
                            "Despesas administrativas"};
    // Returns to the normal style; otherwise the rows would keep the bold of the headings.
    E.Fonte(10);
    SmallInt Y = 152;
    // Forty rows of 20 start at 152, so the last one covers 932 to 948 and stays above the footer
    // line at 1000. The bound and the step must be changed together with that in mind.
    for (int I = 0; I < 40; ++I) {
        const QString Conta = QStringLiteral("1.1.%1").arg(I + 1, 3, 10, QLatin1Char('0'));
        // For I = 15 this gives 1000 + 2055 = 3055 and 105 % 100 = 5, written as "3055,05".
        // Without the padding to two digits it would read "3055,5".
        const QString Valor =
            QStringLiteral("%1,%2").arg(1000 + I * 137).arg((I * 7) % 100, 2, 10, QLatin1Char('0'));
        E.Rotulo(Conta, 44, Y, 140, Y + 16);
        E.Rotulo(QString::fromUtf8(Contas[I % 10]), 150, Y, 520, Y + 16);
        // Even rows fill the debit column and odd rows the credit column, with the same left and
        // right edges as the headings.
        if (I % 2 == 0)
            E.Rotulo(Valor, 530, Y, 650, Y + 16, AlinhaDireita);
        else
            E.Rotulo(Valor, 656, Y, 774, Y + 16, AlinhaDireita);
        Y += 20;
    }
    E.Separador(QStringLiteral("Listagem"), QStringLiteral("Secao=Listagem"));
}

using TPagina = std::function<void(TEscritor&)>;

// Assunto is the heading that Moldura prints; the separator caption is a different text, set by
// the page function itself.
struct TDefinicao {
    QString Assunto;
    TPagina Escrever;
};

// The order here gives the page numbers, and the size gives the total shown on each page. A new
// page also needs its caption in SeparadoresDemo.
std::vector<TDefinicao> Paginas() {
    return {
        {QStringLiteral("Textos em todos os alinhamentos"), PaginaTextos},
        {QStringLiteral("Formas e figura"), PaginaFormas},
        {QStringLiteral("Códigos de barras e gráfico"), PaginaBarrasGrafico},
        {QStringLiteral("Texto rico"), PaginaTextoRico},
        {QStringLiteral("Listagem de contas"), PaginaListagem},
    };
}

}  // namespace

// Repeats the captions that the page functions pass to Separador, in page order. Nothing ties the
// two together, so a caption changed in one place must be changed in the other.
QStringList SeparadoresDemo() {
    return {QStringLiteral("Textos"), QStringLiteral("Formas e figura"),
            QStringLiteral("Códigos de barras e gráfico"), QStringLiteral("Texto rico"),
            QStringLiteral("Listagem")};
}

// The result is empty when the report was written and otherwise holds the message to show.
QString GravarRelatorioDemo(const QString& Arquivo) {
    TnrwPageStore Store;
    QStringList Erros;
    // Errors the store reports through this callback are collected as text, so they can be
    // returned after the store has been closed.
    Store.OnErro = [&Erros](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
    if (!Store.BeginTemp(QString(), nrwTempOptional))
        return Erros.join(u'\n');
    TEscritor E(Store);
    const std::vector<TDefinicao> Lista = Paginas();
    const Integer Total = static_cast<Integer>(Lista.size());
    TnrwPageRecord Pagina;
    Integer Numero = 0;
    for (const TDefinicao& D : Lista) {
        // One record serves all the pages, so it is cleared to keep values of the previous page
        // out of the next.
        Pagina.Clear();
        Pagina.SetPageType(nrwPagePage);
        Pagina.SetPageNumber(++Numero);
        Pagina.SetGridX(8);
        Pagina.SetGridY(16);
        E.Reiniciar();
        // A page that cannot be begun ends the loop but not the function: the store is still
        // closed and its temporary files ended below, and the lowered flag prevents packing.
        if (!E.Checar(Store.BeginPage(Pagina)))
            break;
        Moldura(E, Numero, Total, D.Assunto);
        D.Escrever(E);
        // The number of items is known only now, after the frame and the content. The rich text
        // page, for example, has 11 items from Moldura, 2 from TextoRico and 1 separator, 14 in
        // all.
        Pagina.SetNumberOfObjects(E.Itens());
        E.Checar(Store.EndPage(Pagina));
    }
    TnrwPageRecord Global;
    Global.SetPageType(nrwPageGlobal);
    Global.SetPaperType(Byte(npqPageA4));
    // A4 in inches. At 96 pixels per inch the page is about 794 by 1122 pixels, so the coordinates
    // used above, up to 778 and 1024, lie inside it.
    Global.SetPaperWidth(8.27f);
    Global.SetPaperHeight(11.69f);
    Global.SetPageCount(Numero);
    Global.SetPixelsPerInch(96);
    Global.SetLayoutTechnologyIsChar(Byte(nrwtiGrafico));
    E.Checar(Store.SaveGlobalData(Global));
    // Closed before packing, because PackReport is given the file's path and works on it outside
    // the store.
    E.Checar(Store.CloseTemp());
    QString Erro;
    if (E.Ok()) {
        try {
            const TnrwFilePtr F = Store.pTempFile();
            // Reached only when every save succeeded, so a failed build leaves an earlier report
            // in place. When there is no earlier file, remove just returns false.
            QFile::remove(Arquivo);
            // mid(5, 3) takes the sixth to eighth characters of the page file's name: "ABCDEFGHIJ"
            // would give "FGH". The call depends on how the store forms that name.
            nrwComp::PackReport(Arquivo, F->FilePath, F->PageFileName.mid(5, 3), QString(), 0, 2, true);
        } catch (const std::exception& X) {
            // The message is kept rather than returned here, so that EndTemp still runs after a
            // failed packing.
            Erro = QString::fromUtf8(X.what());
        }
    }
    Store.EndTemp();
    // The store's own messages come first because they tell the cause; the general text serves
    // when a step failed without one. Erro is then either the packing error or empty for success.
    if (!Erros.isEmpty())
        return Erros.join(u'\n');
    if (!E.Ok())
        return QStringLiteral("Não foi possível gravar as páginas do relatório.");
    return Erro;
}

}  // namespace lorvikdemo
