#pragma once
// TfrmnrwEditGrafico, "Editar gráfico": the chart item's editor. It edits a copy of the chart:
// the chart's settings and each series' settings as texts (by the object model's properties),
// the series list (add one of the six series kinds, remove one); OK puts the copy back.
//
//   TfrmnrwEditGrafico Dialog;
//   if (Dialog.Execute(*Grafico->Chart())) Layout.ModifyReport();
#include <QString>
#include <memory>

#include "platform/widgets/Forms.h"

class TButton;
class TComboBox;
class TListBox;
class TStringGrid;
class TnrwDBChart;

class TfrmnrwEditGrafico : public TForm {
    TARNEX_CLASS(TfrmnrwEditGrafico, TForm)
public:
    explicit TfrmnrwEditGrafico(TComponent* AOwner = nullptr);
    ~TfrmnrwEditGrafico() override;

    // Shows the dialog on a copy of Chart; true when confirmed, Chart then holds the copy.
    bool Execute(TnrwDBChart& Chart);
    // The copy being edited.
    TnrwDBChart* Copy() const { return fCopy.get(); }

    // The series kinds offered, in order.
    static QStringList SeriesClasses();

    void lstSeriesClick(TObject* Sender);
    void cmdAddSeriesClick(TObject* Sender);
    void cmdRemoveSeriesClick(TObject* Sender);
    void cmdOKClick(TObject* Sender);

    TStringGrid* grdChart = nullptr;
    TListBox* lstSeries = nullptr;
    TComboBox* cmbSeriesClass = nullptr;
    TButton* cmdAddSeries = nullptr;
    TButton* cmdRemoveSeries = nullptr;
    TStringGrid* grdSeries = nullptr;
    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;

private:
    void LoadSeriesList();
    // The shown series' grid into the series; false (after the message) on a bad value.
    bool StoreSeries();
    void ShowSeries(Integer Index);
    std::unique_ptr<TnrwDBChart> fCopy;
    Integer fShown = -1;
};
