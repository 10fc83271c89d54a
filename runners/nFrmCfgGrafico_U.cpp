/*
 * Shows a chart's settings in a small modal form and writes them back when OK is pressed. Editar
 * drives the sequence: Ler fills the controls from the chart, ShowModal waits for the user, and
 * Gravar checks and applies the result. The series kind travels as a list position, so the combo,
 * Tipos() and ClassesSerie have to keep the same order and length. Colours pass through two
 * helpers that turn the chart's integer into RRGGBB text and back, with a negative number and a
 * blank text standing for each other.
 */
#include "runners/nFrmCfgGrafico_U.h"

#include <memory>

#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/nrwDBChart.h"

TARNEX_IMPLEMENT_CLASS(TnFrmCfgGrafico) {}

namespace {
// The classes of Tipos(), in the same order.
const char* const ClassesSerie[] = {"TBarSeries",  "THorizBarSeries", "TLineSeries",
                                    "TAreaSeries", "TPointSeries",    "TPieSeries"};

// Compares the exact class name, so a null series, or one whose class is not in the table, gives 0
// and appears as the first kind, "Barras".
Integer IndiceTipo(const TChartSeries* Serie) {
    if (Serie == nullptr) {
        return 0;
    }
    for (Integer I = 0; I < static_cast<Integer>(std::size(ClassesSerie)); ++I) {
        if (Serie->ClassName() == QLatin1String(ClassesSerie[I])) {
            return I;
        }
    }
    return 0;
}

// A negative colour becomes a blank text. Otherwise the lowest byte is written first: 0x00FF8000
// has R=00, G=80 and B=FF, which gives "0080FF".
QString CorParaTexto(Integer Cor) {
    if (Cor < 0) {
        return QString();
    }
    // Colours are kept as 0x00BBGGRR; the dialog shows RRGGBB.
    const Integer R = Cor & 0xFF, G = (Cor >> 8) & 0xFF, B = (Cor >> 16) & 0xFF;
    return QStringLiteral("%1%2%3").arg(R, 2, 16, QLatin1Char('0')).arg(G, 2, 16, QLatin1Char('0')).arg(B, 2, 16, QLatin1Char('0')).toUpper();
}

// The inverse of CorParaTexto: "0080FF" splits into R=00, G=80 and B=FF and is put together again
// as 0x00FF8000. A blank text returns -1, the value CorParaTexto shows as blank.
Integer TextoParaCor(const QString& Texto) {
    const QString T = Texto.trimmed();
    if (T.isEmpty()) {
        return -1;
    }
    bool Ok = false;
    const uint V = T.toUInt(&Ok, 16);
    // The length is tested as well because a short text such as "FF" parses as a valid number, yet
    // does not say which channels it fills.
    if (!Ok || T.size() != 6) {
        throw Exception(QStringLiteral("Cor inválida: \"%1\". Informe RRGGBB em hexadecimal.").arg(T));
    }
    const Integer R = (V >> 16) & 0xFF, G = (V >> 8) & 0xFF, B = V & 0xFF;
    return R | (G << 8) | (B << 16);
}
}  // namespace

TnFrmCfgGrafico::TnFrmCfgGrafico(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmCfgGrafico"));
    SetCaption(QStringLiteral("Configurar gráfico"));
    SetBounds(0, 0, 360, 300);
    // Y is the top of the row being built. The lambdas hold it by reference: Rotulo reads it,
    // while Edit also moves it 28 down, so the order of the calls below is the order of the rows
    // on the form.
    Integer Y = 10;
    auto Rotulo = [this, &Y](const QString& Texto) {
        auto* L = new TLabel(this);
        L->SetParent(this);
        L->SetCaption(Texto);
        L->SetBounds(10, Y + 3, 120, 17);
    };
    auto Edit = [this, &Y, &Rotulo](const QString& Nome, const QString& Texto) {
        Rotulo(Texto);
        auto* E = new TEdit(this);
        E->SetName(Nome);
        E->SetParent(this);
        E->SetBounds(135, Y, 210, 22);
        Y += 28;
        return E;
    };
    Rotulo(QStringLiteral("Tipo"));
    cmbTipo = new TComboBox(this);
    cmbTipo->SetName(QStringLiteral("cmbTipo"));
    cmbTipo->SetParent(this);
    cmbTipo->SetStyle(csDropDownList);
    cmbTipo->SetBounds(135, Y, 210, 22);
    for (const QString& T : Tipos()) {
        cmbTipo->Items()->Add(T);
    }
    // The combo is built by hand rather than through Edit, so its row has to be closed here or the
    // colour field would land on top of it.
    Y += 28;
    edtCor = Edit(QStringLiteral("edtCor"), QStringLiteral("Cor (RRGGBB)"));
    edtTitulo = Edit(QStringLiteral("edtTitulo"), QStringLiteral("Título"));
    edtRodape = Edit(QStringLiteral("edtRodape"), QStringLiteral("Rodapé"));
    edtEixoEsquerdo = Edit(QStringLiteral("edtEixoEsquerdo"), QStringLiteral("Eixo vertical"));
    edtEixoInferior = Edit(QStringLiteral("edtEixoInferior"), QStringLiteral("Eixo horizontal"));
    // The two check boxes share a row (left edges 135 and 245), so Y moves on after the second
    // one.
    chkLegenda = new TCheckBox(this);
    chkLegenda->SetName(QStringLiteral("chkLegenda"));
    chkLegenda->SetParent(this);
    chkLegenda->SetCaption(QStringLiteral("Legenda"));
    chkLegenda->SetBounds(135, Y, 100, 20);
    chk3D = new TCheckBox(this);
    chk3D->SetName(QStringLiteral("chk3D"));
    chk3D->SetParent(this);
    chk3D->SetCaption(QStringLiteral("3D"));
    chk3D->SetBounds(245, Y, 100, 20);
    Y += 32;
    btnOk = new TButton(this);
    btnOk->SetName(QStringLiteral("btnOk"));
    btnOk->SetParent(this);
    btnOk->SetCaption(QStringLiteral("OK"));
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    btnOk->SetBounds(185, Y, 75, 25);
    btnCancelar = new TButton(this);
    btnCancelar->SetName(QStringLiteral("btnCancelar"));
    btnCancelar->SetParent(this);
    btnCancelar->SetCaption(QStringLiteral("Cancelar"));
    btnCancelar->SetCancel(true);
    btnCancelar->SetModalResult(mrCancel);
    btnCancelar->SetBounds(270, Y, 75, 25);
}

QStringList TnFrmCfgGrafico::Tipos() {
    return {QStringLiteral("Barras"), QStringLiteral("Barras horizontais"), QStringLiteral("Linhas"),
            QStringLiteral("Área"),   QStringLiteral("Pontos"),             QStringLiteral("Pizza")};
}

// The kind and the colour come from the first series alone. A chart without series shows kind 0
// and a blank colour.
void TnFrmCfgGrafico::Ler(const TnrwDBChart& AChart) {
    TChartSeries* Primeira = AChart.SeriesCount() > 0 ? AChart.Series(0) : nullptr;
    cmbTipo->SetItemIndex(IndiceTipo(Primeira));
    edtCor->SetText(Primeira != nullptr ? CorParaTexto(Primeira->SeriesColor) : QString());
    edtTitulo->SetText(AChart.Title);
    edtRodape->SetText(AChart.Foot);
    edtEixoEsquerdo->SetText(AChart.LeftAxisTitle);
    edtEixoInferior->SetText(AChart.BottomAxisTitle);
    chkLegenda->SetChecked(AChart.LegendVisible);
    chk3D->SetChecked(AChart.View3D);
}

void TnFrmCfgGrafico::Gravar(TnrwDBChart& AChart) const {
    // Everything is checked before the chart changes.
    const Integer Cor = TextoParaCor(edtCor->Text());
    // With nothing selected the combo's index is negative. Raising it to 0 keeps the table lookup
    // below in range.
    const Integer Tipo = std::max<Integer>(cmbTipo->ItemIndex(), 0);
    TClass Classe = FindClass(QString::fromLatin1(ClassesSerie[Tipo]));
    AChart.Title = edtTitulo->Text();
    AChart.Foot = edtRodape->Text();
    AChart.LeftAxisTitle = edtEixoEsquerdo->Text();
    AChart.BottomAxisTitle = edtEixoInferior->Text();
    AChart.LegendVisible = chkLegenda->Checked();
    AChart.View3D = chk3D->Checked();
    // Every series of another kind becomes one of the chosen kind with its settings and data.
    TnrwDBChart Copia;
    // The copy has to be taken before FreeAllSeries, since it is then the one place where the
    // series' data still exists.
    Copia.Assign(&AChart);
    AChart.FreeAllSeries();
    for (Integer I = 0; I < Copia.SeriesCount(); ++I) {
        TChartSeries* Nova = AChart.AddSeries(Classe);
        Nova->Assign(Copia.Series(I));
        // The dialog edits one colour, so it goes to the first series, after Assign so that the
        // copied colour does not replace it. The other series keep what Assign brought.
        if (I == 0) {
            Nova->SeriesColor = Cor;
        }
    }
    // A chart that had no series receives an empty one, so the chosen kind and colour have
    // somewhere to live.
    if (Copia.SeriesCount() == 0) {
        AChart.AddSeries(Classe)->SeriesColor = Cor;
    }
}

// A null chart or any answer but OK returns False with the chart untouched. An invalid colour
// leaves as an exception from Gravar, before its first assignment to the chart.
bool TnFrmCfgGrafico::Editar(TnrwDBChart* AChart) {
    if (AChart == nullptr) {
        return false;
    }
    const auto Form = std::make_unique<TnFrmCfgGrafico>();
    Form->Ler(*AChart);
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->Gravar(*AChart);
    return true;
}
