#pragma once
// TnFrmCfgGrafico: the settings dialog of a report's chart: the kind of its series, the colour of
// the first series, the titles (chart, foot, axes), the legend and the 3-D view. Confirmed, the
// chart takes the settings; every series becomes one of the chosen kind with its data kept.
//
//   if (TnFrmCfgGrafico::Editar(Grafico->Chart())) ...   // OK pressed
//
// Main thread only.
#include <QString>

#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TnrwDBChart;

class TnFrmCfgGrafico : public TForm {
    TARNEX_CLASS(TnFrmCfgGrafico, TForm)
public:
    explicit TnFrmCfgGrafico(TComponent* AOwner = nullptr);

    // The dialog on AChart; True when confirmed (the chart changed).
    static bool Editar(TnrwDBChart* AChart);
    // The controls from the chart / the chart from the controls.
    void Ler(const TnrwDBChart& AChart);
    void Gravar(TnrwDBChart& AChart) const;

    // The series kinds offered, in the order of cmbTipo.
    static QStringList Tipos();

    TComboBox* cmbTipo = nullptr;
    TEdit* edtCor = nullptr;  // "RRGGBB" hexadecimal; empty: automatic
    TEdit* edtTitulo = nullptr;
    TEdit* edtRodape = nullptr;
    TEdit* edtEixoEsquerdo = nullptr;
    TEdit* edtEixoInferior = nullptr;
    TCheckBox* chkLegenda = nullptr;
    TCheckBox* chk3D = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancelar = nullptr;
};
