/*
 * Keeps a chart as a component that owns its series, saves and loads it as signed text, and draws
 * it with Qt Charts. A load goes through a separate chart that is copied into the caller's once
 * everything has been accepted. Drawing starts at PaintTo, which maps the chart's Width x Height
 * to device units; Desenhar then has TMontagem turn the series into a QChart inside a temporary
 * scene and renders that scene. TMontagem first sorts the series and fixes how many points of each
 * may be drawn, and the later steps read those results, so its order of calls matters. The stored
 * data is never altered by drawing.
 */
#include "viewer/nrwDBChart.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Bitmap.h"

// Color -1 means the point has no colour of its own: drawing then falls back to the series' colour
// and, failing that, to the palette.
TARNEX_IMPLEMENT_CLASS(TChartValue) {
    P.Float("X", &TChartValue::X);
    P.Float("Y", &TChartValue::Y);
    P.String("Label", &TChartValue::Label);
    P.Integer("Color", &TChartValue::Color).Default(-1);
}

// SeriesColor -1 asks for a palette colour. A series with Active off keeps its points in the file
// but is left out of the drawing.
TARNEX_IMPLEMENT_CLASS(TChartSeries) {
    P.String("Title", &TChartSeries::Title);
    P.Integer("SeriesColor", &TChartSeries::SeriesColor).Default(-1);
    P.Boolean("Active", &TChartSeries::Active).Default(true);
    P.Boolean("ShowInLegend", &TChartSeries::ShowInLegend).Default(true);
    P.Boolean("Marks", &TChartSeries::Marks).Default(false);
    P.Collection("Data", &TChartSeries::Data);
}

// The kinds publish nothing of their own: the class alone tells them apart, and TMontagem::Separar
// chooses the drawing by it. A new kind must be added there and in RegistrarClasses.
TARNEX_IMPLEMENT_CLASS(TBarSeries) {}
TARNEX_IMPLEMENT_CLASS(THorizBarSeries) {}
TARNEX_IMPLEMENT_CLASS(TLineSeries) {}
TARNEX_IMPLEMENT_CLASS(TAreaSeries) {}
TARNEX_IMPLEMENT_CLASS(TPointSeries) {}
TARNEX_IMPLEMENT_CLASS(TPieSeries) {}

// Width and Height are neither published here nor copied by Assign, so a loaded chart is drawn at
// the size of the chart it is loaded into. The series are not in this list either: GetChildren
// hands them out.
TARNEX_IMPLEMENT_CLASS(TnrwDBChart) {
    P.String("Title", &TnrwDBChart::Title);
    P.String("Foot", &TnrwDBChart::Foot);
    P.Boolean("LegendVisible", &TnrwDBChart::LegendVisible).Default(true);
    P.Boolean("View3D", &TnrwDBChart::View3D).Default(true);
    P.Integer("BackColor", &TnrwDBChart::BackColor).Default(0xFFFFFF);
    P.String("LeftAxisTitle", &TnrwDBChart::LeftAxisTitle);
    P.String("BottomAxisTitle", &TnrwDBChart::BottomAxisTitle);
}

void TChartValue::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TChartValue*>(Source)) {
        X = S->X;
        Y = S->Y;
        Label = S->Label;
        Color = S->Color;
        return;
    }
    inherited::Assign(Source);
}

// The collection is created for TChartValue items, which is what makes the static_casts in AddXY
// and Values valid.
TChartSeries::TChartSeries(TComponent* AOwner)
    : TComponent(AOwner), FData(std::make_unique<TOwnedCollection>(this, TChartValue::StaticClass())) {}

TChartSeries::~TChartSeries() = default;

// Copies settings and points but cannot change the class of this series, so a faithful copy needs
// an object of the source's class first, as TnrwDBChart::Assign creates.
void TChartSeries::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TChartSeries*>(Source);
    if (!S) {
        inherited::Assign(Source);
        return;
    }
    Title = S->Title;
    SeriesColor = S->SeriesColor;
    Active = S->Active;
    ShowInLegend = S->ShowInLegend;
    Marks = S->Marks;
    Clear();
    for (int I = 0; I < S->Count(); ++I) {
        FData->Add()->Assign(S->Values(I));
    }
}

// For bars X does not place the point: its index does, and X merely names the category when no bar
// series has a label at that index.
void TChartSeries::AddXY(double X, double Y, const QString& Label, Integer Color) {
    auto* V = static_cast<TChartValue*>(FData->Add());
    V->X = X;
    V->Y = Y;
    V->Label = Label;
    V->Color = Color;
}

int TChartSeries::Count() const {
    return FData->Count();
}

TChartValue* TChartSeries::Values(int Index) const {
    return static_cast<TChartValue*>(FData->Items(Index));
}

void TChartSeries::Clear() {
    FData->Clear();
}

TnrwDBChart::TnrwDBChart(TComponent* AOwner) : TComponent(AOwner) {}

// The owned components go while this object is still a TnrwDBChart; once the base destructor runs,
// virtual calls no longer reach this class.
TnrwDBChart::~TnrwDBChart() {
    DestroyComponents();
}

// Series are appended to those already here, not exchanged for them; a caller wanting an exact
// copy calls FreeAllSeries first, as LerGrafico does.
void TnrwDBChart::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnrwDBChart*>(Source);
    if (!S) {
        inherited::Assign(Source);
        return;
    }
    // Needed for more than speed: on itself the loop below would add a series per pass to the very
    // list it counts and would not end.
    if (S == this) {
        return;
    }
    Title = S->Title;
    Foot = S->Foot;
    LegendVisible = S->LegendVisible;
    View3D = S->View3D;
    BackColor = S->BackColor;
    LeftAxisTitle = S->LeftAxisTitle;
    BottomAxisTitle = S->BottomAxisTitle;
    for (int I = 0; I < S->SeriesCount(); ++I) {
        TChartSeries* Origem = S->Series(I);
        // Created in the source's own class, so that a pie stays a pie; Assign then fills it.
        AddSeries(Origem->ClassType())->Assign(Origem);
    }
}

// Owned components that are not series are passed over, so a series index is not an index into
// Components.
int TnrwDBChart::SeriesCount() const {
    int N = 0;
    for (int I = 0; I < ComponentCount(); ++I) {
        N += dynamic_cast<TChartSeries*>(Components(I)) != nullptr;
    }
    return N;
}

TChartSeries* TnrwDBChart::Series(int Index) const {
    for (int I = 0; I < ComponentCount(); ++I) {
        // Index goes down only at a series, because the cast is tested first. With a series,
        // another component and a series, Index 1 passes the first, ignores the second and returns
        // the third. A negative Index never meets 0 and ends in the exception.
        if (auto* S = dynamic_cast<TChartSeries*>(Components(I)); S && Index-- == 0) {
            return S;
        }
    }
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

TChartSeries* TnrwDBChart::AddSeries(TClass SeriesClass) {
    // Checked before the instance exists: the static_cast below relies on it, and a null class is
    // refused here too.
    if (!SeriesClass || !SeriesClass->InheritsFrom(TChartSeries::StaticClass())) {
        throw EnrwDBChartFormato(QStringLiteral("Classe de série inválida"));
    }
    return static_cast<TChartSeries*>(SeriesClass->CreateInstance(this));
}

void TnrwDBChart::FreeAllSeries() {
    // Backwards, so that a series leaving the list does not shift the positions still to be
    // visited.
    for (int I = ComponentCount() - 1; I >= 0; --I) {
        if (auto* S = dynamic_cast<TChartSeries*>(Components(I))) {
            delete S;
        }
    }
}

// Only series are offered as children; anything else the chart may own is left out.
void TnrwDBChart::GetChildren(const TGetChildProc& Proc, TComponent*) {
    for (int I = 0; I < ComponentCount(); ++I) {
        if (auto* S = dynamic_cast<TChartSeries*>(Components(I))) {
            Proc(S);
        }
    }
}

namespace nrwDBChart {
namespace {
// Without the terminating zero of the literal, which is not written to the stream.
constexpr qsizetype TamanhoAssinatura = sizeof(Assinatura) - 1;

// The one refusal for input that is not a chart, so that callers meet the same exception whichever
// check failed.
[[noreturn]] void Recusar() {
    throw EnrwDBChartFormato(QStringLiteral("Gráfico em formato desconhecido"));
}
}  // namespace

// May be called repeatedly, as LerGrafico does on every load: a class name already registered is
// skipped.
void RegistrarClasses() {
    for (TClass C : {TnrwDBChart::StaticClass(), TBarSeries::StaticClass(), THorizBarSeries::StaticClass(),
                     TLineSeries::StaticClass(), TAreaSeries::StaticClass(), TPointSeries::StaticClass(),
                     TPieSeries::StaticClass()}) {
        if (!rtl::GetClass(C->ClassName())) {
            rtl::RegisterClass(C);
        }
    }
}

// The signature comes first and the component text right after it; LerGrafico reads them in the
// same order from the stream's current position.
void GravarGrafico(TnrwDBChart& Chart, TStream& Stream) {
    Stream.WriteBuffer(Assinatura, TamanhoAssinatura);
    rtl::WriteComponentText(Stream, &Chart);
}

void GravarGraficoArquivo(TnrwDBChart& Chart, const QString& Arquivo) {
    TFileStream Arq(Arquivo, fmCreate);
    GravarGrafico(Chart, Arq);
}

// Reads into a chart of its own and touches Chart only at the end, so refused input leaves the
// caller's series and titles as they were. Reading starts at the stream's current position.
void LerGrafico(TStream& Stream, TnrwDBChart& Chart) {
    char Cabecalho[TamanhoAssinatura];
    const Int64 Lidos = Stream.Read(Cabecalho, TamanhoAssinatura);
    // The count is tested first: after a short read the rest of the buffer holds nothing that
    // could be compared.
    if (Lidos != TamanhoAssinatura || QByteArray(Cabecalho, TamanhoAssinatura) != QByteArray(Assinatura)) {
        static const QByteArray Prefixo("TARNEX-CHART ");
        // The right prefix with a different ending is a chart of another version and gets a
        // message of its own; input without the prefix is merely unknown. The length test keeps
        // the comparison within the bytes read.
        if (Lidos >= Prefixo.size() && QByteArray(Cabecalho, Prefixo.size()) == Prefixo) {
            throw EnrwDBChartFormato(
                QStringLiteral("Versão de gráfico não suportada! Atualize a versão deste aplicativo."));
        }
        Recusar();
    }
    const rtl::TStreamOriginalFormat Forma = rtl::TestStreamFormat(Stream);
    // Only the two text forms are taken; a binary component stream is refused even behind a valid
    // signature.
    if (Forma != rtl::sofText && Forma != rtl::sofUTF8Text) {
        Recusar();
    }
    RegistrarClasses();
    int Registros = 0;
    TReadOptions Opcoes;
    Opcoes.RootClass = TnrwDBChart::StaticClass();
    Opcoes.MaxDepth = 8;
    // Registros counts the classes asked about. The first must be exactly TnrwDBChart, a
    // descendant being refused; later ones must be series, so a chart nested in a chart is refused
    // as well.
    Opcoes.AllowClass = [&Registros](TClass C) {
        const bool Raiz = Registros++ == 0;
        return Raiz ? C == TnrwDBChart::StaticClass() : C->InheritsFrom(TChartSeries::StaticClass());
    };
    // Owns the tree that was read, so it is freed on the normal way out and when Recusar throws.
    std::unique_ptr<TComponent> Lido;
    // Reader errors and unknown classes become the format exception; other exceptions pass
    // unchanged.
    try {
        Lido.reset(rtl::ReadComponentText(Stream, nullptr, Opcoes));
    } catch (const EReadError&) {
        Recusar();
    } catch (const EClassNotFound&) {
        Recusar();
    }
    auto* Novo = dynamic_cast<TnrwDBChart*>(Lido.get());
    if (!Novo) {
        Recusar();
    }
    // Assign appends, so the old series have to go first.
    Chart.FreeAllSeries();
    Chart.Assign(Novo);
}

void LerGraficoArquivo(const QString& Arquivo, TnrwDBChart& Chart) {
    // Others may still read the file while it is open here, but not write to it.
    TFileStream Arq(Arquivo, fmOpenRead | fmShareDenyWrite);
    LerGrafico(Arq, Chart);
}
}  // namespace nrwDBChart

// --- Drawing -----------------------------------------------------------------------------------

namespace {
using rtl::ColorToQColor;

// Largest width and height accepted: beyond it PaintTo draws nothing and CreateBitmap returns an
// empty bitmap.
constexpr Integer TamanhoMaximo = 10000;
// Counts positions in the chart, inactive series included: the 65th series is not drawn even when
// earlier ones are off.
constexpr int MaximoSeries = 64;
// Points drawn, so that a hostile payload cannot take seconds: lines and areas are cheap, a
// bar, mark or slice is an item of its own with a label.
constexpr int MaximoPontosLinha = 10000;   // of each line or area series
constexpr int MaximoPontosLinhas = 50000;  // of all of them
constexpr int MaximoItens = 2000;          // bars and point marks of all series
constexpr int MaximoFatias = 256;          // slices of the pie
constexpr qsizetype MaximoTexto = 255;     // characters of titles, labels and the foot
constexpr double MaximoValor = 1e150;      // ranges stay finite
constexpr int Margem = 6;

// The lower bound matters as much as the upper one: PaintTo divides by both sides.
bool TamanhoValido(Integer W, Integer H) {
    return W >= 1 && H >= 1 && W <= TamanhoMaximo && H <= TamanhoMaximo;
}

// NaN and the infinities become 0 and the rest is clamped, so 1e200 is drawn as 1e150. Coordinates
// and slice sizes pass through here before reaching Qt.
double Valor(double V) {
    return std::isfinite(V) ? std::clamp(V, -MaximoValor, MaximoValor) : 0.0;
}

QString Texto(const QString& S) {
    return S.left(MaximoTexto);
}

// Pixel sizes, so that the layout is the same on every device.
QFont Fonte(int Pixels, bool Negrito = false) {
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(Pixels);
    F.setBold(Negrito);
    return F;
}

// Posicao counts from 0 within the whole chart, so an untitled series at position 2 is called
// "Série 3" even when an earlier one is inactive.
QString NomeSerie(const TChartSeries* S, int Posicao) {
    const QString T = Texto(S->Title);
    return T.isEmpty() ? QStringLiteral("Série %1").arg(Posicao + 1) : T;
}

// Ten significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
QString Numero(double V) {
    return QString::number(V, 'g', 10);
}

// Colours of series (and of pie slices) without a colour of their own, by position.
QColor Automatica(int Posicao) {
    static const QRgb Paleta[] = {0x209FDF, 0x99CA53, 0xF6A625, 0x6D5FD5, 0xBF593E,
                                  0x2EB8A6, 0xE8545A, 0x8C8C8C, 0xF2D43D, 0x1F4E99};
    constexpr int N = sizeof(Paleta) / sizeof(Paleta[0]);
    // Positions past the ten colours start over: position 12 takes the third colour again.
    return QColor::fromRgb(Paleta[Posicao % N]);
}

// A running minimum and maximum. Vazia marks that nothing was included yet, so the first value
// sets both ends; without it the initial 0 would be part of every range.
struct TFaixa {
    double Min = 0;
    double Max = 0;
    bool Vazia = true;
    void Incluir(double V) {
        Min = Vazia ? V : std::min(Min, V);
        Max = Vazia ? V : std::max(Max, V);
        Vazia = false;
    }
    // Folga: a part of the span left free at each end, so that marks at the ends show whole.
    void Aplicar(QValueAxis* Eixo, double Folga = 0) const {
        // An axis needs a span: with no values it runs from 0 to 1, and a lone value 5 gives 4 to
        // 6.
        double A = Vazia ? 0 : Min;
        double B = Vazia ? 1 : Max;
        if (A == B) {
            A -= 1;
            B += 1;
        }
        // The free part does not cross 0, where bars and areas stand.
        const double D = (B - A) * Folga;
        // With values from 2 to 102 and Folga 0.05, D is 5: the lower end would be -3 and stops at
        // 0, the upper one becomes 107. From -10 to 10, D is 1 and both ends move, to -11 and 11.
        Eixo->setRange(A >= 0 ? std::max(0.0, A - D) : A - D, B <= 0 ? std::min(0.0, B + D) : B + D);
        // Comes after setRange because it rounds the range already set to even tick values.
        Eixo->applyNiceNumbers();
    }
};

// Fills one QChart from one TnrwDBChart. It keeps references to both, so they must outlive it, and
// Montar is meant for a single call: the lists it fills are not cleared.
class TMontagem {
public:
    TMontagem(const TnrwDBChart& Origem, QChart& Chart) : FOrigem(Origem), FChart(Chart) {}

    void Montar() {
        // The scene is rendered in the same call, before an animation could advance past its
        // opening frame.
        FChart.setAnimationOptions(QChart::NoAnimation);
        FChart.setBackgroundRoundness(0);
        FChart.setDropShadowEnabled(false);
        FChart.layout()->setContentsMargins(0, 0, 0, 0);
        FChart.setMargins(QMargins(Margem, Margem, Margem, Margem));
        FChart.setBackgroundBrush(ColorToQColor(FOrigem.BackColor, clWhite));
        FChart.setBackgroundPen(Qt::NoPen);
        FChart.setLocalizeNumbers(true);
        if (!FOrigem.Title.isEmpty()) {
            FChart.setTitleFont(Fonte(13, true));
            FChart.setTitleBrush(Qt::black);
            FChart.setTitle(Texto(FOrigem.Title));
        }
        // Has to come first: it fills the lists, the point limits and the colours that the steps
        // below read.
        Separar();
        // An active pie takes the whole chart: bars, lines and points beside it are not drawn.
        if (FPizza) {
            MontarPizza();
        } else {
            MontarEixos();
        }
        // After the series, since the legend has no markers for them until the chart holds them.
        MontarLegenda();
        // Adds to the bottom margin set above, so it must follow setMargins.
        MontarRodape();
    }

private:
    // What was decided for one series, found again by its pointer through Limite.
    struct TLimite {
        const TChartSeries* S;
        int Pontos;  // drawn
        QColor Cor;
    };

    // The active series by kind, in the chart's order, and how many points of each are drawn.
    void Separar() {
        const int N = FOrigem.SeriesCount();
        int Linhas = MaximoPontosLinhas;
        int Itens = MaximoItens;
        const auto Limitar = [this](const TChartSeries* S, int& Saldo, int Maximo) {
            // Saldo is what remains for all series sharing the budget. Two bar series of 1,500 and
            // 800 points draw 1,500 and 500: the first leaves 500 of the 2,000 items. A series
            // that finds nothing left is kept with 0 points.
            const int K = std::min({S->Count(), Saldo, Maximo});
            Saldo -= K;
            // The palette position counts the series recorded so far, so inactive ones use up no
            // colour.
            const int Posicao = static_cast<int>(FLimites.size());
            FLimites.push_back(
                {S, K, S->SeriesColor == -1 ? Automatica(Posicao) : ColorToQColor(S->SeriesColor)});
        };
        for (int I = 0; I < N && I < MaximoSeries; ++I) {
            const TChartSeries* S = FOrigem.Series(I);
            if (!S->Active) {
                continue;
            }
            if (dynamic_cast<const TPieSeries*>(S)) {
                // The first active pie wins; later ones are dropped and get no entry in FLimites.
                if (!FPizza) {
                    FPizza = S;
                    FPosicaoPizza = I;
                    // The slices have a budget of their own and take nothing from the bars and
                    // marks.
                    int Fatias = MaximoFatias;
                    Limitar(S, Fatias, MaximoFatias);
                }
            } else if (dynamic_cast<const TBarSeries*>(S)) {
                FBarras.push_back({S, I});
                Limitar(S, Itens, MaximoItens);
            } else if (dynamic_cast<const THorizBarSeries*>(S)) {
                FHorizontais.push_back({S, I});
                Limitar(S, Itens, MaximoItens);
            } else if (dynamic_cast<const TPointSeries*>(S)) {
                FXY.push_back({S, I});
                Limitar(S, Itens, MaximoItens);
            } else if (dynamic_cast<const TLineSeries*>(S) || dynamic_cast<const TAreaSeries*>(S)) {
                FXY.push_back({S, I});
                Limitar(S, Linhas, MaximoPontosLinha);
            }
        }
    }

    // Returns nullptr for a series that Separar did not record. The pointer goes into the vector,
    // so it holds only while no entry is added.
    const TLimite* Limite(const TChartSeries* S) const {
        for (const TLimite& L : FLimites) {
            if (L.S == S) {
                return &L;
            }
        }
        return nullptr;
    }

    // The drawing loops run up to this and not to Count(), which is how the limits take effect.
    int Pontos(const TChartSeries* S) const {
        const TLimite* L = Limite(S);
        return L ? L->Pontos : 0;
    }

    // SeriesColor, else the palette's colour for the series' position among those drawn.
    QColor CorSerie(const TChartSeries* S) const {
        const TLimite* L = Limite(S);
        return L ? L->Cor : ColorToQColor(S->SeriesColor);
    }

    void MontarPizza() {
        auto* Pizza = new QPieSeries;
        Pizza->setName(NomeSerie(FPizza, FPosicaoPizza));
        QList<QPieSlice*> Fatias;
        for (int I = 0; I < Pontos(FPizza); ++I) {
            const TChartValue* V = FPizza->Values(I);
            // Slices have no sign: -30 is drawn as large as 30, though without a label its text
            // still says -30. A value of 0, or one that is not finite, leaves no slice.
            const double Y = std::abs(Valor(V->Y));
            if (Y > 0) {
                const QString Rotulo = Texto(V->Label);
                auto* Fatia = new QPieSlice(Rotulo.isEmpty() ? Numero(V->Y) : Rotulo, Y);
                // Set before the theme comes: it keeps what was set.
                const Integer Propria = V->Color != -1 ? V->Color : FPizza->SeriesColor;
                // The palette goes by slices kept, so skipped points leave no gap in the colours.
                Fatia->setColor(Propria != -1 ? ColorToQColor(Propria) : Automatica(Fatias.size()));
                Fatia->setLabelFont(Fonte(11));
                Fatias << Fatia;
            }
        }
        Pizza->append(Fatias);  // at once: every append lays out the slices again
        FChart.addSeries(Pizza);
        // Applies to the slices the series already has, hence after the append.
        Pizza->setLabelsVisible(FPizza->Marks);
        FLegenda.push_back({Pizza, FPizza->ShowInLegend});
    }

    // Handles three cases: bars give a category axis and a value axis, which lines and points
    // share; lines and points alone get two value axes; no series gives no axes. The ranges are
    // gathered while the series are built and applied once at the end.
    void MontarEixos() {
        // Vertical bars win: horizontal ones are drawn when there is no active vertical series, as
        // both cannot share the axes.
        const bool Vertical = !FBarras.empty();
        const auto& Barras = Vertical ? FBarras : FHorizontais;
        QAbstractAxis* EixoX = nullptr;  // along the bottom
        QAbstractAxis* EixoY = nullptr;  // along the left
        QBarCategoryAxis* Categorias = nullptr;
        QValueAxis* Valores = nullptr;
        TFaixa FaixaValores;
        QAbstractBarSeries* SerieBarras = nullptr;
        if (!Barras.empty()) {
            Categorias = new QBarCategoryAxis;
            Categorias->append(NomesCategorias(Barras));
            // Ticks and grid lines closer than a few units are not all laid out by Qt Charts and
            // leave a dot at the chart's corner: such an axis goes without line, ticks and grid.
            const int Lado = Vertical ? FOrigem.Width : FOrigem.Height;
            // 200 categories on a chart 640 wide have less than 4 units each (800 > 640) and lose
            // line and grid.
            if (Categorias->count() * 4 > Lado) {
                Categorias->setLineVisible(false);
                Categorias->setGridLineVisible(false);
            }
            Valores = new QValueAxis;
            // The axes join the chart before any series is attached to them.
            FChart.addAxis(Categorias, Vertical ? Qt::AlignBottom : Qt::AlignLeft);
            FChart.addAxis(Valores, Vertical ? Qt::AlignLeft : Qt::AlignBottom);
            EixoX = Vertical ? static_cast<QAbstractAxis*>(Categorias) : Valores;
            EixoY = Vertical ? static_cast<QAbstractAxis*>(Valores) : Categorias;
            // Bars stand on 0, so values from 50 to 60 still give an axis that includes 0.
            FaixaValores.Incluir(0);
            SerieBarras = MontarBarras(Barras, Vertical, FaixaValores);
            SerieBarras->attachAxis(Categorias);
            SerieBarras->attachAxis(Valores);
        }
        TFaixa FaixaX;
        TFaixa FaixaY;
        for (const auto& [S, Posicao] : FXY) {
            // The two ranges grow over all these series together, because they share one pair of
            // axes.
            MontarXY(S, Posicao, !Barras.empty(), Vertical, FaixaX, FaixaY);
        }
        if (!FSeriesXY.empty() && !EixoX) {
            auto* AX = new QValueAxis;
            auto* AY = new QValueAxis;
            FChart.addAxis(AX, Qt::AlignBottom);
            FChart.addAxis(AY, Qt::AlignLeft);
            EixoX = AX;
            EixoY = AY;
        }
        for (QAbstractSeries* Q : FSeriesXY) {
            Q->attachAxis(EixoX);
            Q->attachAxis(EixoY);
        }
        if (Valores) {
            // Lines over bars share the value axis.
            TFaixa& Outra = Vertical ? FaixaY : FaixaX;
            if (!Outra.Vazia) {
                FaixaValores.Incluir(Outra.Min);
                FaixaValores.Incluir(Outra.Max);
            }
            if (FMarcasBarras && !FaixaValores.Vazia) {
                // Room for the marks above the ends of the bars.
                const double D = (FaixaValores.Max - FaixaValores.Min) * 0.1;
                FaixaValores.Incluir(FaixaValores.Max > 0 ? FaixaValores.Max + D : FaixaValores.Max);
                FaixaValores.Incluir(FaixaValores.Min < 0 ? FaixaValores.Min - D : FaixaValores.Min);
            }
            FaixaValores.Aplicar(Valores);
        } else if (EixoX) {
            const bool Marcas = std::any_of(FXY.begin(), FXY.end(), [](const auto& S) {
                return dynamic_cast<const TPointSeries*>(S.first) != nullptr;
            });
            // Without bars both axes are the QValueAxis pair made above, so the casts hold. Lines
            // run to both sides of the plot; point marks need room there or they would be cut in
            // half.
            FaixaX.Aplicar(static_cast<QValueAxis*>(EixoX), Marcas ? 0.05 : 0);
            FaixaY.Aplicar(static_cast<QValueAxis*>(EixoY), 0.05);
        }
        for (QAbstractAxis* Eixo : {EixoX, EixoY}) {
            // Both pointers are null when nothing was drawn, and qobject_cast passes null through.
            // A category axis shows names and takes no number format.
            if (auto* Numeros = qobject_cast<QValueAxis*>(Eixo)) {
                Numeros->setLabelFormat(QStringLiteral("%.6g"));
            }
            if (Eixo) {
                Eixo->setLabelsFont(Fonte(11));
                Eixo->setTitleFont(Fonte(11, true));
            }
        }
        if (EixoY && !FOrigem.LeftAxisTitle.isEmpty()) {
            EixoY->setTitleText(Texto(FOrigem.LeftAxisTitle));
        }
        if (EixoX && !FOrigem.BottomAxisTitle.isEmpty()) {
            EixoX->setTitleText(Texto(FOrigem.BottomAxisTitle));
        }
    }

    // A category per point index: the first label given at that index, else the X value.
    // Categories must differ, so repeated names get invisible zero-width spaces.
    QStringList NomesCategorias(const std::vector<std::pair<const TChartSeries*, int>>& Barras) const {
        int N = 0;
        for (const auto& B : Barras) {
            // The longest series decides how many categories there are; shorter ones simply have
            // no bar in the last ones.
            N = std::max(N, Pontos(B.first));
        }
        QStringList Nomes;
        QSet<QString> Usados;
        QHash<QString, int> Repeticoes;
        for (int I = 0; I < N; ++I) {
            QString Nome;
            for (const auto& B : Barras) {
                if (I < Pontos(B.first) && !B.first->Values(I)->Label.isEmpty()) {
                    Nome = Texto(B.first->Values(I)->Label);
                    break;
                }
            }
            if (Nome.isEmpty()) {
                for (const auto& B : Barras) {
                    if (I < Pontos(B.first)) {
                        // Taken from the first series that reaches this index.
                        Nome = Numero(Valor(B.first->Values(I)->X));
                        break;
                    }
                }
            }
            // The n-th repetition carries n in base 4 written with invisible characters.
            QString Unico = Nome;
            // A second "A" has K = 1 and gets U+200C, a third has K = 2 and gets U+200D; a fifth
            // has K = 4, digits 0 and 1, lowest first. Repeticoes remembers where to go on, so
            // earlier suffixes are not tried again. The loop tests again because a label may
            // itself contain these characters.
            for (int Vez = Repeticoes.value(Nome); Usados.contains(Unico); ++Vez) {
                static const QChar Invisiveis[] = {QChar(0x200B), QChar(0x200C), QChar(0x200D),
                                                   QChar(0x2060)};
                Unico = Nome;
                for (int K = Vez + 1; K > 0; K /= 4) {
                    Unico += Invisiveis[K % 4];
                }
                Repeticoes[Nome] = Vez + 1;
            }
            Usados.insert(Unico);
            Nomes << Unico;
        }
        return Nomes;
    }

    // Several bar series stand side by side, a QBarSet each. A lone bar series whose points
    // carry two or more colours of their own is stacked instead: a set per colour, holding the
    // points of that colour and zeros elsewhere, so that every bar shows its colour.
    QAbstractBarSeries* MontarBarras(const std::vector<std::pair<const TChartSeries*, int>>& Barras,
                                     bool Vertical, TFaixa& Faixa) {
        // Several series leave this empty, which keeps them side by side.
        const std::vector<Integer> Cores =
            Barras.size() == 1 ? CoresProprias(Barras[0].first) : std::vector<Integer>();
        // Each set has an item per point: the stacked form only while that stays small.
        const bool Empilhar =
            Cores.size() >= 2 &&
            (static_cast<Int64>(Cores.size()) + 1) * Pontos(Barras[0].first) <= 2 * MaximoItens;
        // Three point colours make four sets: with 1,000 points that is 4,000 items, just within
        // the limit of 4,000. With 1,001 points the bars stay unstacked, and CoresPontos can show
        // just one of the colours.
        QAbstractBarSeries* Serie = nullptr;
        if (Empilhar) {
            Serie = Vertical ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                             : static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries);
        } else {
            Serie = Vertical ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                             : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
        }
        struct TConjunto {
            QBarSet* Set;
            const TChartSeries* S;
            std::optional<Integer> Cor;  // the set of a point colour
        };
        std::vector<TConjunto> Conjuntos;
        bool Marcas = false;
        for (const auto& Barra : Barras) {
            // Named copies: lambdas cannot capture structured bindings on every compiler here.
            const auto S = Barra.first;
            const auto Posicao = Barra.second;
            Marcas = Marcas || S->Marks;
            // Builds one set; an empty Cor stands for the points in the series' own colour. Points
            // 5, 7 and 9 with only the 7 in another colour give the sets 5, 0, 9 and 0, 7, 0.
            // Having one real value per category, the stack is as tall as that value.
            const auto Novo = [&](std::optional<Integer> Cor) {
                auto* Conjunto = new QBarSet(NomeSerie(S, Posicao));
                QList<qreal> Lista;
                Lista.reserve(Pontos(S));
                for (int I = 0; I < Pontos(S); ++I) {
                    const double Y = Valor(S->Values(I)->Y);
                    const bool Meu = !Empilhar || CorPropria(S, I) == Cor;
                    Lista << (Meu ? Y : 0.0);
                    if (Meu) {
                        Faixa.Incluir(Y);
                    }
                }
                Conjunto->append(Lista);
                Serie->append(Conjunto);
                Conjuntos.push_back({Conjunto, S, Cor});
            };
            // The set in the series' own colour comes first and is the one that may appear in the
            // legend.
            Novo(std::nullopt);
            for (const Integer Cor : Empilhar ? Cores : std::vector<Integer>()) {
                Novo(Cor);
            }
        }
        // Decorated before the chart takes the series: the theme keeps what was set, and nothing
        // is laid out again for each setting.
        for (const TConjunto& C : Conjuntos) {
            C.Set->setColor(C.Cor ? ColorToQColor(*C.Cor) : CorSerie(C.S));
            // Flat bars: a point's own colour reaches its edges.
            C.Set->setPen(Qt::NoPen);
            // Stacked sets already carry the point colours as their own.
            if (!Empilhar) {
                CoresPontos(C.S, C.Set);
            }
            C.Set->setLabelFont(Fonte(11));
            // Labels are switched on for the whole bar series at once, so a series without marks
            // hides its own by a transparent colour.
            C.Set->setLabelColor(C.S->Marks ? QColor(Qt::black) : QColor(Qt::transparent));
            // Hidden sets are entered too: MontarLegenda pairs the n-th null entry with the n-th
            // bar marker. Sets of a point colour stay hidden, so a stacked series has one legend
            // entry.
            FLegenda.push_back({nullptr, C.S->ShowInLegend && !C.Cor});
        }
        // Tells MontarEixos to widen the value range for the labels.
        FMarcasBarras = Marcas;
        if (Marcas) {
            Serie->setLabelsPosition(Empilhar ? QAbstractBarSeries::LabelsInsideEnd
                                              : QAbstractBarSeries::LabelsOutsideEnd);
            Serie->setLabelsVisible(true);
        }
        FChart.addSeries(Serie);
        FBarrasLegenda = Serie;
        return Serie;
    }

    // The colour of point I when it differs from its series' (nullopt: the series' own).
    std::optional<Integer> CorPropria(const TChartSeries* S, int I) const {
        // Compared with the stored SeriesColor and not with the palette: in a series left at -1,
        // any colour on a point counts as its own.
        const Integer C = S->Values(I)->Color;
        return C == -1 || C == S->SeriesColor ? std::nullopt : std::optional<Integer>(C);
    }

    // The points' own colours, in the order they first appear.
    std::vector<Integer> CoresProprias(const TChartSeries* S) const {
        std::vector<Integer> Cores;
        for (int I = 0; I < Pontos(S); ++I) {
            if (const auto C = CorPropria(S, I);
                C && std::find(Cores.begin(), Cores.end(), *C) == Cores.end()) {
                Cores.push_back(*C);
            }
        }
        return Cores;
    }

    // A bar set beside others has one colour besides its own: its selection's. The most frequent
    // point colour that differs from the set's takes it.
    void CoresPontos(const TChartSeries* S, QBarSet* Conjunto) const {
        // Ordered by colour number, and max_element keeps the first of equals: if two colours have
        // three points each, the lower number wins every time.
        std::map<Integer, QList<int>> PorCor;
        for (int I = 0; I < Pontos(S); ++I) {
            const Integer C = S->Values(I)->Color;
            if (C != -1 && C != S->SeriesColor) {
                PorCor[C].append(I);
            }
        }
        const auto Maior = std::max_element(PorCor.begin(), PorCor.end(), [](const auto& A, const auto& B) {
            return A.second.size() < B.second.size();
        });
        // With no differing colours the map is empty and nothing is selected.
        if (Maior != PorCor.end()) {
            Conjunto->setSelectedColor(ColorToQColor(Maior->first));
            // Points in the remaining colours keep the colour of the set.
            Conjunto->selectBars(Maior->second);
        }
    }

    // Over bars, the points go by their index along the categories.
    void MontarXY(const TChartSeries* S, int Posicao, bool SobreBarras, bool Vertical, TFaixa& FaixaX,
                  TFaixa& FaixaY) {
        QList<QPointF> Lista;
        Lista.reserve(Pontos(S));
        const bool Area = dynamic_cast<const TAreaSeries*>(S) != nullptr;
        for (int I = 0; I < Pontos(S); ++I) {
            const TChartValue* V = S->Values(I);
            QPointF P(Valor(V->X), Valor(V->Y));
            if (SobreBarras) {
                // The third point with Y 40 goes to (2, 40) over vertical bars and to (40, 2) over
                // horizontal ones; its X is not used for the position.
                P = Vertical ? QPointF(I, P.y()) : QPointF(P.y(), I);
            }
            Lista << P;
            FaixaX.Incluir(P.x());
            FaixaY.Incluir(P.y());
        }
        // An area reaches down to 0, so its value axis must show 0. An empty area adds nothing and
        // does not stretch the axis of the others.
        if (Area && !Lista.isEmpty()) {
            (Vertical || !SobreBarras ? FaixaY : FaixaX).Incluir(0);
        }
        const QString Nome = NomeSerie(S, Posicao);
        const auto Cor = CorSerie(S);
        // Decorated before the chart takes the series, as the bars.
        QAbstractSeries* Adicionada = nullptr;
        if (Area) {
            // Filled down to 0 (without a lower line Qt Charts fills to the axis' minimum).
            auto* Borda = new QLineSeries;
            Borda->append(Lista);
            QLineSeries* Base = nullptr;
            if (Vertical || !SobreBarras) {
                Base = new QLineSeries;
                // The lower line repeats the X of every border point at height 0, so negative
                // stretches are filled up to 0.
                for (const QPointF& P : Lista) {
                    Base->append(P.x(), 0);
                }
            }
            auto* A = new QAreaSeries(Borda, Base);
            // As children of the area series, both lines are freed together with it.
            Borda->setParent(A);
            if (Base) {
                Base->setParent(A);
            }
            A->setName(Nome);
            A->setColor(Cor);
            A->setBorderColor(Cor.darker(130));
            A->setPointLabelsVisible(S->Marks);
            A->setPointLabelsFormat(QStringLiteral("@yPoint"));
            A->setPointLabelsFont(Fonte(11));
            Adicionada = A;
            FChart.addSeries(A);
        } else {
            QXYSeries* Q = nullptr;
            if (dynamic_cast<const TPointSeries*>(S)) {
                auto* Dispersao = new QScatterSeries;
                Dispersao->setMarkerSize(9);
                Q = Dispersao;
            } else {
                Q = new QLineSeries;
            }
            Q->append(Lista);
            Q->setName(Nome);
            if (qobject_cast<QScatterSeries*>(Q)) {
                Q->setColor(Cor);
            } else {
                Q->setPen(QPen(Cor, 2));
            }
            if (auto* Dispersao = qobject_cast<QScatterSeries*>(Q)) {
                Dispersao->setBorderColor(Cor);
                for (int I = 0; I < Lista.size(); ++I) {
                    if (S->Values(I)->Color != -1) {
                        Q->setPointConfiguration(I, QXYSeries::PointConfiguration::Color,
                                                 ColorToQColor(S->Values(I)->Color));
                    }
                }
            }
            Q->setPointLabelsVisible(S->Marks);
            Q->setPointLabelsFormat(QStringLiteral("@yPoint"));
            Q->setPointLabelsFont(Fonte(11));
            Q->setPointLabelsClipping(true);
            Adicionada = Q;
            FChart.addSeries(Q);
        }
        // Attached later by MontarEixos, because the axes may not exist yet.
        FSeriesXY.push_back(Adicionada);
        FLegenda.push_back({Adicionada, S->ShowInLegend});
    }

    void MontarLegenda() {
        QLegend* Legenda = FChart.legend();
        if (!FOrigem.LegendVisible) {
            Legenda->hide();
            return;
        }
        Legenda->setAlignment(Qt::AlignRight);
        Legenda->setFont(Fonte(11));
        Legenda->setLabelColor(Qt::black);
        bool Alguma = false;
        // Bar sets are marked in the order of their series.
        const QList<QLegendMarker*> MarcasBarras =
            FBarrasLegenda ? Legenda->markers(FBarrasLegenda) : QList<QLegendMarker*>();
        int Conjunto = 0;
        for (const auto& [Serie, Mostrar] : FLegenda) {
            // An entry with a series asks for that series' markers, which for a pie are one per
            // slice; a null entry takes the next bar marker, or none when they run out.
            const QList<QLegendMarker*> Marcas =
                Serie ? Legenda->markers(Serie)
                      : (Conjunto < MarcasBarras.size() ? QList<QLegendMarker*>{MarcasBarras[Conjunto]}
                                                        : QList<QLegendMarker*>());
            // Counted even when the set is hidden, or the sets after it would take the wrong
            // marker.
            if (!Serie) {
                ++Conjunto;
            }
            for (QLegendMarker* M : Marcas) {
                M->setVisible(Mostrar);
                Alguma = Alguma || Mostrar;
            }
        }
        // With no marker to show, the legend is hidden rather than left empty.
        Legenda->setVisible(Alguma);
    }

    void MontarRodape() {
        const QString Rodape = Texto(FOrigem.Foot);
        if (Rodape.isEmpty()) {
            return;
        }
        // A child of the chart, so it is painted and freed with it; the chart's layout knows
        // nothing of it and the space is reserved by hand below.
        auto* Item = new QGraphicsSimpleTextItem(Rodape, &FChart);
        const QFont F = Fonte(11);
        Item->setFont(F);
        Item->setBrush(Qt::black);
        const QRectF R = Item->boundingRect();
        const qreal W = FOrigem.Width;
        const qreal H = FOrigem.Height;
        // At a height of 300 a text 14 high starts at 283, ending 3 above the edge. A text wider
        // than the chart starts at 0 instead of at a negative position.
        Item->setPos(std::max<qreal>(0, (W - R.width()) / 2), H - Margem / 2.0 - R.height());
        QMargins M = FChart.margins();
        // Rounded up so that the plot does not touch the text: 6 + 14 leaves a bottom margin of
        // 20.
        M.setBottom(M.bottom() + static_cast<int>(std::ceil(R.height())));
        FChart.setMargins(M);
    }

    const TnrwDBChart& FOrigem;
    QChart& FChart;
    const TChartSeries* FPizza = nullptr;
    int FPosicaoPizza = 0;
    // Each pair keeps the position in the whole chart, used for the default name. The palette goes
    // by position among the drawn series: after an inactive first series, the second is "Série 2"
    // with the first colour.
    std::vector<std::pair<const TChartSeries*, int>> FBarras;
    std::vector<std::pair<const TChartSeries*, int>> FHorizontais;
    std::vector<std::pair<const TChartSeries*, int>> FXY;
    std::vector<TLimite> FLimites;
    std::vector<QAbstractSeries*> FSeriesXY;
    // Series in the legend's order with their ShowInLegend (nullptr: the next bar set).
    std::vector<std::pair<QAbstractSeries*, bool>> FLegenda;
    // The single Qt series holding the sets of every bar series; null without bars.
    QAbstractBarSeries* FBarrasLegenda = nullptr;
    bool FMarcasBarras = false;
};

// The chart laid out at Width x Height and drawn into (0, 0, Width, Height) of Painter's
// coordinates.
void Desenhar(const TnrwDBChart& Origem, QPainter& Painter) {
    const QRectF Area(0, 0, Origem.Width, Origem.Height);
    QGraphicsScene Cena;
    // The scene is rendered once and dropped, so an item index would not pay for itself.
    Cena.setItemIndexMethod(QGraphicsScene::NoIndex);
    auto* Chart = new QChart;
    // The scene takes ownership of the chart, which is why it is not deleted here.
    Cena.addItem(Chart);
    TMontagem(Origem, *Chart).Montar();
    Chart->setGeometry(Area);
    // No event loop runs between here and render, so a pending layout has to be forced now.
    Chart->layout()->activate();
    Cena.setSceneRect(Area);
    // Source and target are the same rectangle; any scaling comes from the transform PaintTo set
    // on the painter.
    Cena.render(&Painter, Area, Area, Qt::IgnoreAspectRatio);
}
}  // namespace

// Draws nothing, without an error, for a null canvas, a size out of range or a process without a
// QApplication, which the graphics scene needs.
void TnrwDBChart::PaintTo(TCanvas* Canvas, Integer X, Integer Y) const {
    if (Canvas == nullptr || !TamanhoValido(Width, Height) ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    // Keeps X + Width within 32 bits: 1,073,741,824 + 10,000 still fits.
    constexpr Integer Limite = 1 << 30;
    X = std::clamp(X, -Limite, Limite);
    Y = std::clamp(Y, -Limite, Limite);
    // The device rectangle; a mirroring mapping does not turn the chart over.
    const TPoint A0 = Canvas->LPtoDP(TPoint(X, Y));
    const TPoint B0 = Canvas->LPtoDP(TPoint(X + Width, Y + Height));
    const TPoint A(std::min(A0.X, B0.X), std::min(A0.Y, B0.Y));
    const TPoint B(std::max(A0.X, B0.X), std::max(A0.Y, B0.Y));
    // A chart that maps to no device width or height would be scaled to nothing, so it ends here
    // before OnChanging is called.
    if (A.X == B.X || A.Y == B.Y) {
        return;
    }
    QPainter* P = Canvas->Handle();
    if (P == nullptr) {
        return;
    }
    if (Canvas->OnChanging) {
        Canvas->OnChanging(Canvas);
    }
    // Paired with restore, so the canvas's painter keeps its own mode, opacity and transform
    // afterwards.
    P->save();
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    P->setOpacity(1);
    QTransform T;
    T.translate(A.X, A.Y);
    // A chart 400 wide mapped to 800 device units is drawn at twice the scale; the two directions
    // scale independently.
    T.scale(static_cast<double>(B.X - A.X) / Width, static_cast<double>(B.Y - A.Y) / Height);
    // True combines T with the transform the painter already has instead of replacing it.
    P->setWorldTransform(T, true);
    Desenhar(*this, *P);
    P->restore();
    if (Canvas->OnChange) {
        Canvas->OnChange(Canvas);
    }
}

// Never returns null: a size out of range gives a bitmap that was not sized, so callers test its
// dimensions.
std::unique_ptr<TBitmap> TnrwDBChart::CreateBitmap() const {
    auto Bitmap = std::make_unique<TBitmap>();
    if (!TamanhoValido(Width, Height)) {
        return Bitmap;
    }
    Bitmap->SetSize(Width, Height);
    TCanvas* Canvas = Bitmap->Canvas();
    PaintTo(Canvas, 0, 0);
    // The handle PaintTo asked for is given up before the bitmap goes to the caller.
    Canvas->ReleaseHandle();
    return Bitmap;
}
