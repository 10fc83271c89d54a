#include "viewer/nrwDBChart.h"

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Bitmap.h"

TARNEX_IMPLEMENT_CLASS(TChartValue) {
    P.Float("X", &TChartValue::X);
    P.Float("Y", &TChartValue::Y);
    P.String("Label", &TChartValue::Label);
    P.Integer("Color", &TChartValue::Color).Default(-1);
}

TARNEX_IMPLEMENT_CLASS(TChartSeries) {
    P.String("Title", &TChartSeries::Title);
    P.Integer("SeriesColor", &TChartSeries::SeriesColor).Default(-1);
    P.Boolean("Active", &TChartSeries::Active).Default(true);
    P.Boolean("ShowInLegend", &TChartSeries::ShowInLegend).Default(true);
    P.Boolean("Marks", &TChartSeries::Marks).Default(false);
    P.Collection("Data", &TChartSeries::Data);
}

TARNEX_IMPLEMENT_CLASS(TBarSeries) {}
TARNEX_IMPLEMENT_CLASS(THorizBarSeries) {}
TARNEX_IMPLEMENT_CLASS(TLineSeries) {}
TARNEX_IMPLEMENT_CLASS(TAreaSeries) {}
TARNEX_IMPLEMENT_CLASS(TPointSeries) {}
TARNEX_IMPLEMENT_CLASS(TPieSeries) {}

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

TChartSeries::TChartSeries(TComponent* AOwner)
    : TComponent(AOwner), FData(std::make_unique<TOwnedCollection>(this, TChartValue::StaticClass())) {}

TChartSeries::~TChartSeries() = default;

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

TnrwDBChart::~TnrwDBChart() {
    DestroyComponents();
}

void TnrwDBChart::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnrwDBChart*>(Source);
    if (!S) {
        inherited::Assign(Source);
        return;
    }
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
        AddSeries(Origem->ClassType())->Assign(Origem);
    }
}

int TnrwDBChart::SeriesCount() const {
    int N = 0;
    for (int I = 0; I < ComponentCount(); ++I) {
        N += dynamic_cast<TChartSeries*>(Components(I)) != nullptr;
    }
    return N;
}

TChartSeries* TnrwDBChart::Series(int Index) const {
    for (int I = 0; I < ComponentCount(); ++I) {
        if (auto* S = dynamic_cast<TChartSeries*>(Components(I)); S && Index-- == 0) {
            return S;
        }
    }
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

TChartSeries* TnrwDBChart::AddSeries(TClass SeriesClass) {
    if (!SeriesClass || !SeriesClass->InheritsFrom(TChartSeries::StaticClass())) {
        throw EnrwDBChartFormato(QStringLiteral("Classe de série inválida"));
    }
    return static_cast<TChartSeries*>(SeriesClass->CreateInstance(this));
}

void TnrwDBChart::FreeAllSeries() {
    for (int I = ComponentCount() - 1; I >= 0; --I) {
        if (auto* S = dynamic_cast<TChartSeries*>(Components(I))) {
            delete S;
        }
    }
}

void TnrwDBChart::GetChildren(const TGetChildProc& Proc, TComponent*) {
    for (int I = 0; I < ComponentCount(); ++I) {
        if (auto* S = dynamic_cast<TChartSeries*>(Components(I))) {
            Proc(S);
        }
    }
}

namespace nrwDBChart {
namespace {
constexpr qsizetype TamanhoAssinatura = sizeof(Assinatura) - 1;

[[noreturn]] void Recusar() {
    throw EnrwDBChartFormato(QStringLiteral("Gráfico em formato desconhecido"));
}
}  // namespace

void RegistrarClasses() {
    for (TClass C : {TnrwDBChart::StaticClass(), TBarSeries::StaticClass(), THorizBarSeries::StaticClass(),
                     TLineSeries::StaticClass(), TAreaSeries::StaticClass(), TPointSeries::StaticClass(),
                     TPieSeries::StaticClass()}) {
        if (!rtl::GetClass(C->ClassName())) {
            rtl::RegisterClass(C);
        }
    }
}

void GravarGrafico(TnrwDBChart& Chart, TStream& Stream) {
    Stream.WriteBuffer(Assinatura, TamanhoAssinatura);
    rtl::WriteComponentText(Stream, &Chart);
}

void GravarGraficoArquivo(TnrwDBChart& Chart, const QString& Arquivo) {
    TFileStream Arq(Arquivo, fmCreate);
    GravarGrafico(Chart, Arq);
}

void LerGrafico(TStream& Stream, TnrwDBChart& Chart) {
    char Cabecalho[TamanhoAssinatura];
    const Int64 Lidos = Stream.Read(Cabecalho, TamanhoAssinatura);
    if (Lidos != TamanhoAssinatura || QByteArray(Cabecalho, TamanhoAssinatura) != QByteArray(Assinatura)) {
        static const QByteArray Prefixo("TARNEX-CHART ");
        if (Lidos >= Prefixo.size() && QByteArray(Cabecalho, Prefixo.size()) == Prefixo) {
            throw EnrwDBChartFormato(
                QStringLiteral("Versão de gráfico não suportada! Atualize a versão deste aplicativo."));
        }
        Recusar();
    }
    const rtl::TStreamOriginalFormat Forma = rtl::TestStreamFormat(Stream);
    if (Forma != rtl::sofText && Forma != rtl::sofUTF8Text) {
        Recusar();
    }
    RegistrarClasses();
    int Registros = 0;
    TReadOptions Opcoes;
    Opcoes.RootClass = TnrwDBChart::StaticClass();
    Opcoes.MaxDepth = 8;
    Opcoes.AllowClass = [&Registros](TClass C) {
        const bool Raiz = Registros++ == 0;
        return Raiz ? C == TnrwDBChart::StaticClass() : C->InheritsFrom(TChartSeries::StaticClass());
    };
    std::unique_ptr<TComponent> Lido;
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
    Chart.FreeAllSeries();
    Chart.Assign(Novo);
}

void LerGraficoArquivo(const QString& Arquivo, TnrwDBChart& Chart) {
    TFileStream Arq(Arquivo, fmOpenRead | fmShareDenyWrite);
    LerGrafico(Arq, Chart);
}
}  // namespace nrwDBChart

void TnrwDBChart::PaintTo(TCanvas*, Integer, Integer) const {}
std::unique_ptr<TBitmap> TnrwDBChart::CreateBitmap() const { return std::make_unique<TBitmap>(); }
