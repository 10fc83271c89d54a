#pragma once
// The chart of chart items: its settings and its series (each of a registered series class, with
// its data points), kept in payloads of our own versioned format: the line "TARNEX-CHART 1" and
// the chart's component text (docs/chart-payload.md). Drawn through Qt Charts (PaintTo,
// CreateBitmap; the mapping of every setting is in the same document).
//
//   TnrwDBChart C;
//   auto* S = new TBarSeries(&C);           // owned by the chart: one of its series
//   S->AddXY(1, 10, "Jan");
//   nrwDBChart::GravarGraficoArquivo(C, Nome);
//   nrwDBChart::LerGraficoArquivo(Nome, Outro);   // EnrwDBChartFormato when not our format
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"

class TBitmap;
class TCanvas;
class TStream;

TARNEX_DECLARE_EXCEPTION(EnrwDBChartFormato, Exception)

// One data point. Color -1 takes the series' colour.
class TChartValue : public TCollectionItem {
    TARNEX_CLASS(TChartValue, TCollectionItem)
public:
    explicit TChartValue(TCollection* Collection) : TCollectionItem(Collection) {}
    void Assign(TPersistent* Source) override;

    double X = 0;
    double Y = 0;
    QString Label;
    Integer Color = -1;
};

// A series: owned by its chart, streamed inside it under its class name.
class TChartSeries : public TComponent {
    TARNEX_CLASS(TChartSeries, TComponent)
public:
    explicit TChartSeries(TComponent* AOwner = nullptr);
    ~TChartSeries() override;

    // Settings and data points from another series.
    void Assign(TPersistent* Source) override;
    void AddXY(double X, double Y, const QString& Label = QString(), Integer Color = -1);
    int Count() const;
    TChartValue* Values(int Index) const;
    void Clear();
    TOwnedCollection* Data() const { return FData.get(); }

    QString Title;
    Integer SeriesColor = -1;  // -1: automatic
    bool Active = true;
    bool ShowInLegend = true;
    bool Marks = false;  // value labels at the points

private:
    std::unique_ptr<TOwnedCollection> FData;
};

class TBarSeries : public TChartSeries {
    TARNEX_CLASS(TBarSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
};
class THorizBarSeries : public TChartSeries {
    TARNEX_CLASS(THorizBarSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
};
class TLineSeries : public TChartSeries {
    TARNEX_CLASS(TLineSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
};
class TAreaSeries : public TChartSeries {
    TARNEX_CLASS(TAreaSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
};
class TPointSeries : public TChartSeries {
    TARNEX_CLASS(TPointSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
};
class TPieSeries : public TChartSeries {
    TARNEX_CLASS(TPieSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
};

class TnrwDBChart : public TComponent {
    TARNEX_CLASS(TnrwDBChart, TComponent)
public:
    explicit TnrwDBChart(TComponent* AOwner = nullptr);
    ~TnrwDBChart() override;

    // The settings, then for every series of the source a new series of the same class with the
    // source series' settings and data, after this chart's own series.
    void Assign(TPersistent* Source) override;

    int SeriesCount() const;
    TChartSeries* Series(int Index) const;
    // A new series of SeriesClass (a TChartSeries class), owned by the chart.
    TChartSeries* AddSeries(TClass SeriesClass);
    // Frees every series, last first.
    void FreeAllSeries();

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

    // The chart drawn at (X, Y) of Canvas with size Width x Height (logical units), laid out at
    // that size and scaled as vectors to the rectangle the canvas's mapping gives. Nothing for a
    // null canvas, a size outside 1..10000 or without a QApplication; a canvas without a target
    // raises as its drawing calls do.
    void PaintTo(TCanvas* Canvas, Integer X, Integer Y) const;
    // The chart on a new white bitmap of Width x Height; an empty bitmap for a size outside
    // 1..10000.
    std::unique_ptr<TBitmap> CreateBitmap() const;

    // Size of the rendering (1..10000 to be drawn); never stored.
    Integer Width = 400;
    Integer Height = 250;

    QString Title;
    QString Foot;
    bool LegendVisible = true;
    bool View3D = true;
    Integer BackColor = 0xFFFFFF;
    QString LeftAxisTitle;
    QString BottomAxisTitle;
};

namespace nrwDBChart {
// The first line of a payload, CR LF included.
inline constexpr char Assinatura[] = "TARNEX-CHART 1\r\n";

// Registers the chart and the series classes for streaming (when not registered yet).
void RegistrarClasses();

// The payload of Chart at Stream's position.
void GravarGrafico(TnrwDBChart& Chart, TStream& Stream);
void GravarGraficoArquivo(TnrwDBChart& Chart, const QString& Arquivo);
// Reads a payload from Stream's position into Chart, whose series are freed first. Another
// signature or version, or a text naming a class other than the chart and its series, raises
// EnrwDBChartFormato before anything is built; Chart is then unchanged.
void LerGrafico(TStream& Stream, TnrwDBChart& Chart);
void LerGraficoArquivo(const QString& Arquivo, TnrwDBChart& Chart);
}  // namespace nrwDBChart
