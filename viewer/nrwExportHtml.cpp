// The HTML writer: one table per report. The first pass over the pages measures the column grid
// (the distinct left edges of the row with the most of them; a row ends at its page's end) and
// the row height; the second writes the cells. Texts are escaped; the output is Windows-1252
// with CR LF, and its head says so.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "platform/classes/Stream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nrwExport.h"

namespace {

// Absurd rectangles must not build huge tables: at most this many columns, and rows only
// while rows x columns stays within the cell budget.
constexpr Integer MaxColunas = 1024;
constexpr Integer MaxLinhas = 4096;
constexpr Integer MaxCelulas = 1 << 20;

const QString Nbsp = QStringLiteral("&nbsp;");
const QChar A0 = QChar(0x00A0);
const QString FimLinha = QStringLiteral("\r\n");
const QString Recuo = QStringLiteral("\r\n  ");

// Rounded to the nearest integer, ties to even; Fallback for what does not fit an Integer.
Integer RoundSeguro(double X, Integer Fallback) {
    if (!std::isfinite(X) || X <= INT_MIN || X >= INT_MAX)
        return Fallback;
    return static_cast<Integer>(rtl::Round(X));
}

bool EhBranco(QChar C) {
    return C.unicode() <= 0x20;
}

// Only "_" once the blanks and control characters at both ends are cut.
bool SoSublinhados(const QString& Text) {
    qsizetype I = 0;
    qsizetype J = Text.size();
    while (I < J && EhBranco(Text[I]))
        ++I;
    while (J > I && EhBranco(Text[J - 1]))
        --J;
    if (I == J)
        return false;
    for (qsizetype K = I; K < J; ++K) {
        if (Text[K] != QLatin1Char('_'))
            return false;
    }
    return true;
}

// The text as HTML: "&", "<", ">" and '"' become entities, line breaks "<br>", other control
// characters a blank; then the blanks as the no-break space (UsarA0) or every pair as " &nbsp;".
QString TextoHtml(const QString& Text, bool UsarA0) {
    QString R;
    R.reserve(Text.size() + 16);
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = Text[I];
        switch (C.unicode()) {
            case '&':
                R += QLatin1String("&amp;");
                break;
            case '<':
                R += QLatin1String("&lt;");
                break;
            case '>':
                R += QLatin1String("&gt;");
                break;
            case '"':
                R += QLatin1String("&quot;");
                break;
            case '\r':
                if (I + 1 < N && Text[I + 1] == QLatin1Char('\n'))
                    ++I;
                R += QLatin1String("<br>");
                break;
            case '\n':
                R += QLatin1String("<br>");
                break;
            default:
                if (C.unicode() < 0x20 || C.unicode() == 0x7F)
                    R += QLatin1Char(' ');
                else
                    R += C;
        }
    }
    if (UsarA0)
        R.replace(QLatin1Char(' '), A0);
    else
        R.replace(QLatin1String("  "), QLatin1String(" &nbsp;"));
    return R;
}

// HTML font size of a point size.
Integer TamanhoHtml(Integer Points) {
    const Integer S = std::abs(Points);
    if (S < 9)
        return 1;
    if (S <= 10)
        return 2;
    if (S <= 12)
        return 3;
    if (S <= 17)
        return 4;
    if (S <= 23)
        return 5;
    if (S <= 35)
        return 6;
    return 7;
}

QString Hex2(Byte B) {
    return QString::number(B, 16).rightJustified(2, QLatin1Char('0'));
}

bool EhHtml(const QString& Cell) {
    return !Cell.isEmpty() && Cell != QLatin1String(".");
}

}  // namespace

TnrwExportHtml::TnrwExportHtml() = default;
TnrwExportHtml::~TnrwExportHtml() = default;

QString TnrwExportHtml::GetDesc() {
    return QStringLiteral("Html (Publicar na internet e abrir no excel)");
}

QString TnrwExportHtml::GetExt() {
    return QStringLiteral("html");
}

void TnrwExportHtml::ExportPages() {
    FPreProcessar = true;
    FLinhaAnterior = -1;
    FUltimaColuna = -1;
    FUltimaColunaMaior = -1;
    FAlturaLinha = INT_MAX;
    FColunas.clear();
    FColunasMaior.clear();
    try {
        TnrwExportBase::ExportPages();
    } catch (...) {
        // The run's FinishDocument closes what the second pass would have written.
        FPreProcessar = false;
        throw;
    }
    FecharLinhaMedida();
    if (static_cast<Integer>(FColunasMaior.size()) > MaxColunas)
        FColunasMaior.resize(MaxColunas);
    FColunas.clear();
    if (FAlturaLinha <= 0)
        FAlturaLinha = std::max<Integer>(1, RoundSeguro(GridY(), 1));
    FPreProcessar = false;
    // With Separar the first page of the second pass opens the first group again: the group
    // state the walk kept in the first pass is closed without writing.
    if (FSeparar)
        TnrwExportBase::FinishDocument();
    SeparadorAnterior.clear();
    TnrwExportBase::ExportPages();
}

void TnrwExportHtml::StartDocument() {
    if (FPreProcessar)
        return;
    OpenAndListOutput();
    FFontSize = -1;
    FCabecaEscrita = false;
    if (TStream* S = Stream()) {
        static const QByteArray Head(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
            "</head><body><table width=98% border=0>");
        S->WriteBuffer(Head.constData(), Head.size());
        FCabecaEscrita = true;
    }
}

void TnrwExportHtml::StartPage() {
    if (FPreProcessar) {
        // A row never goes on over a page end: the next page's first row at the same top is a
        // row of its own, and the gap between pages is no row height.
        FecharLinhaMedida();
        FColunas.clear();
        FLinhaAnterior = -1;
        FUltimaColuna = -1;
        return;
    }
    FTabela.clear();
}

void TnrwExportHtml::FinishPage() {
    if (FPreProcessar)
        return;
    TStream* S = Stream();
    // Pages before the first separator caption have no output.
    if (!FCabecaEscrita || S == nullptr) {
        FTabela.clear();
        return;
    }
    const Integer LastRow = static_cast<Integer>(FTabela.size()) - 1;
    const Integer Page = PageNumber();
    Integer First = 0;
    if (Page != iFirstPage && FIgnorarCabecalho > 0)
        First = std::min(LastRow, FIgnorarCabecalho);
    Integer Last = LastRow;
    if (Page != iLastPage && FIgnorarRodape > 0)
        Last = LastRow - FIgnorarRodape;
    First = std::max<Integer>(First, 0);
    if (Last < First) {
        FTabela.clear();
        return;
    }
    const QString Vazia =
        FUsarA0 ? QStringLiteral("<td>") + A0 + QStringLiteral("</td>") : QStringLiteral("<td>&nbsp;</td>");
    QString Out;
    Out.reserve((Last - First + 1) * 64);
    for (Integer R = First; R <= Last; ++R) {
        Out += QLatin1String("<tr");
        if (R == 0 && Page != iFirstPage)
            Out += QLatin1String(" style='page-break-before:always'");
        Out += QLatin1Char('>');
        for (const QString& Cell : FTabela[static_cast<std::size_t>(R)]) {
            if (Cell.isEmpty()) {
                Out += Recuo;
                Out += Vazia;
            } else if (Cell != QLatin1String(".")) {
                Out += Recuo;
                Out += Cell;
            }
        }
        Out += FimLinha;
        Out += QLatin1String("</tr>");
        Out += FimLinha;
    }
    FTabela.clear();
    const QByteArray Bytes = rtl::codepage::Encode(Out);
    S->WriteBuffer(Bytes.constData(), Bytes.size());
}

void TnrwExportHtml::FinishDocument() {
    if (FPreProcessar)
        return;
    TnrwExportBase::FinishDocument();
    if (FCabecaEscrita) {
        FCabecaEscrita = false;
        if (TStream* S = Stream()) {
            static const QByteArray Tail("</table></body></html>");
            S->WriteBuffer(Tail.constData(), Tail.size());
        }
    }
    CloseDestination();
}

void TnrwExportHtml::WriteText(const QString& Text, const TRect& Rect) {
    if (FPreProcessar)
        MedirTexto(Rect);
    else
        PreencherCelula(Text, Rect);
}

void TnrwExportHtml::WriteRichText(const TnrwItemRecord&) {}

// First pass: one label of the row being measured (rows start where the top changes).
void TnrwExportHtml::MedirTexto(const TRect& Rect) {
    const Integer L = Rect.Left;
    const Integer T = Rect.Top;
    const Integer Direita = Rect.Right;
    if (T != FLinhaAnterior) {
        if (FLinhaAnterior != -1) {
            const Integer Delta =
                static_cast<Integer>(std::min<Int64>(std::llabs(Int64(T) - FLinhaAnterior), INT_MAX));
            FAlturaLinha = std::min(Delta, FAlturaLinha);
        }
        FecharLinhaMedida();
        FColunas.clear();
        FLinhaAnterior = T;
        FUltimaColuna = -1;
    }
    FUltimaColuna = std::max(Direita, FUltimaColuna);
    // Texts at one left edge share their column.
    const auto Onde = std::lower_bound(FColunas.begin(), FColunas.end(), L);
    if (Onde == FColunas.end() || *Onde != L)
        FColunas.insert(Onde, L);
}

// The row in progress becomes the grid when it has more column starts.
void TnrwExportHtml::FecharLinhaMedida() {
    if (FColunas.size() > FColunasMaior.size()) {
        std::swap(FColunas, FColunasMaior);
        FUltimaColunaMaior = FUltimaColuna;
    }
}

// Second pass: the label's cell in the table of the page.
void TnrwExportHtml::PreencherCelula(const QString& Text, const TRect& Rect) {
    if (FFontSize == -1)
        FFontSize = FontAtual->Size();
    const Integer Row = RoundSeguro(static_cast<double>(Rect.Top) / FAlturaLinha, -1);
    if (Row < 0)
        return;
    const Integer Count = static_cast<Integer>(FColunasMaior.size());
    const Integer Linhas =
        std::min(MaxLinhas, std::max<Integer>(1, MaxCelulas / std::max<Integer>(Count, 1)));
    if (Row >= Linhas)
        return;
    if (static_cast<Integer>(FTabela.size()) <= Row)
        FTabela.resize(static_cast<std::size_t>(Row) + 1,
                       std::vector<QString>(static_cast<std::size_t>(Count)));
    std::vector<QString>& Linha = FTabela[static_cast<std::size_t>(Row)];
    if (Linha.empty())
        return;

    const Integer L = Rect.Left;
    const Integer X = Rect.Right - 1;
    const auto Inicio = FColunasMaior.begin();
    const auto Fim = FColunasMaior.end();

    Integer First;
    if (L > FUltimaColunaMaior) {
        First = Count - 1;
    } else {
        const auto It = std::lower_bound(Inicio, Fim, L);
        if (It == Fim) {
            // Past the last column start: the last column.
            First = Count - 1;
        } else {
            First = static_cast<Integer>(It - Inicio);
            if (*It > L)
                --First;
        }
    }
    Integer Last;
    if (X >= FUltimaColunaMaior - 1) {
        Last = Count - 1;
    } else {
        const auto It = std::upper_bound(Inicio, Fim, X);
        if (It == Inicio) {
            Last = -1;
        } else {
            Last = static_cast<Integer>(It - Inicio) - 1;
            if (FColunasMaior[static_cast<std::size_t>(Last)] < X)
                --Last;
        }
    }
    First = std::clamp(First, 0, Count - 1);
    Last = std::clamp(Last, 0, Count - 1);

    QString Cell = QStringLiteral("<td");
    if (Last > First)
        Cell += QStringLiteral(" colspan=") + QString::number(Last - First + 1);
    if (Text.isEmpty()) {
        Cell += QLatin1Char('>');
        if (FUsarA0)
            Cell += A0;
        else
            Cell += Nbsp;
        Cell += QLatin1String("</td>");
    } else {
        const QString Corpo = SoSublinhados(Text) ? QStringLiteral("<hr>") : TextoHtml(Text, FUsarA0);
        const Byte Alignment = CurrentItem().Alignment();
        if (Alignment == 1)
            Cell += QLatin1String(" align=Center");
        else if (Alignment == 2)
            Cell += QLatin1String(" align=Right");
        Cell += QLatin1Char('>');
        const Byte Estilos = Styles();
        if (Estilos & 1)
            Cell += QLatin1String("<b>");
        if (Estilos & 2)
            Cell += QLatin1String("<i>");
        if (Estilos & 4)
            Cell += QLatin1String("<u>");
        QString Fonte;
        const TColor Cor = rtl::ColorToRGB(FontAtual->Color()) & 0xFFFFFF;
        if (Cor != clBlack) {
            Fonte += QStringLiteral(" color=#") + Hex2(rtl::GetRValue(Cor)) + Hex2(rtl::GetGValue(Cor)) +
                     Hex2(rtl::GetBValue(Cor));
        }
        const Integer Tamanho = FontAtual->Size();
        if (Tamanho != FFontSize)
            Fonte += QStringLiteral(" size=") + QString::number(TamanhoHtml(Tamanho));
        if (!Fonte.isEmpty())
            Cell += QStringLiteral("<font") + Fonte + QLatin1Char('>');
        Cell += Corpo;
        if (!Fonte.isEmpty())
            Cell += QLatin1String("</font>");
        Cell += QLatin1String("</td>");
    }

    QString& Alvo = Linha[static_cast<std::size_t>(First)];
    if (EhHtml(Alvo))
        Alvo += Cell;
    else
        Alvo = std::move(Cell);
    for (Integer C = First + 1; C <= Last; ++C) {
        QString& Coberta = Linha[static_cast<std::size_t>(C)];
        if (Coberta.isEmpty())
            Coberta = QStringLiteral(".");
    }
}
