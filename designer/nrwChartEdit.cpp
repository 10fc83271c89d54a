/*
 * Runs the chart editor dialog on a private copy of a chart, so the caller's chart stays untouched
 * until the user confirms. Execute fills the copy and the two grids, and each grid row holds a
 * property name and its value as text. Before another series is shown, the visible texts are
 * written back into the series at fShown, and a value that is refused keeps the user where they
 * are. OK stores both grids, after which Execute empties the caller's chart and assigns the copy
 * to it.
 */
#include "designer/nrwChartEdit.h"

#include "designer/nrwFormParts.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwDBChart.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwEditGrafico) {}

namespace {
using nrwFormParts::Put;

// The editable settings of an object: published properties of its own class line that are not
// objects, events or the component's name and tag.
std::vector<const TPropInfo*> Settings(const TObject* Object) {
    // LoadGrid and StoreGrid both take their property list from here, so the filter decides at
    // once what is shown and what is written back.
    std::vector<const TPropInfo*> Out;
    for (const TPropInfo* P : Object->ClassType()->Properties()) {
        if (P->Kind == tkClass || P->Kind == tkMethod || P->Name == QLatin1String("Name") ||
            P->Name == QLatin1String("Tag")) {
            continue;
        }
        Out.push_back(P);
    }
    return Out;
}

// Row i shows property i. The row count never drops below 1, so an object without settings leaves
// one blank row, which matches no property name when the grid is stored.
void LoadGrid(TStringGrid* Grid, const TObject* Object) {
    const auto Props = Settings(Object);
    Grid->SetRowCount(std::max<Integer>(1, static_cast<Integer>(Props.size())));
    for (Integer r = 0; r < Grid->RowCount(); ++r) {
        Grid->Rows(r)->Clear();
    }
    for (std::size_t i = 0; i < Props.size(); ++i) {
        const auto r = static_cast<Integer>(i);
        Grid->SetCells(0, r, Props[i]->Name);
        Grid->SetCells(1, r, rtl::GetPropValue(Object, Props[i]).toString());
    }
}

// The grid's texts into the object; false after "Erro: ..." on a value the property cannot take.
bool StoreGrid(TStringGrid* Grid, TObject* Object) {
    // Rows are matched by the name in column 0 and not by position, so a property with no row of
    // that name keeps its value.
    for (const TPropInfo* P : Settings(Object)) {
        for (Integer r = 0; r < Grid->RowCount(); ++r) {
            if (Grid->Cells(0, r) != P->Name) {
                continue;
            }
            // The present value supplies the type to convert to: for an integer property the text
            // "12" becomes a number, while "abc" cannot be converted and stops the store. String
            // properties take the trimmed text as it is.
            const QVariant Old = rtl::GetPropValue(Object, P);
            QVariant V(Grid->Cells(1, r).trimmed());
            if (Old.typeId() != QMetaType::QString && !V.convert(Old.metaType())) {
                npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: valor inválido para %s."), {P->Name}, mtError,
                                           TMsgDlgButtons{mbOK});
                return false;
            }
            // A setter may refuse a converted value by throwing. Properties stored before the
            // failing one keep their new values, but the object is the dialog's copy, so the
            // caller's chart is not affected.
            try {
                rtl::SetPropValue(Object, P, V);
            } catch (const Exception& E) {
                npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: %s"), {E.Message()}, mtError, TMsgDlgButtons{mbOK});
                return false;
            }
        }
    }
    return true;
}

// The name column takes 110 pixels and the value column the rest less 6: a grid from 208 to 512 is
// 304 wide and gets a value column of 188.
TStringGrid* NewGrid(TWinControl* Parent, TComponent* Owner, const char* Name, TRect B) {
    auto* G = Put<TStringGrid>(Parent, Owner, Name, QString(), B);
    G->SetColCount(2);
    G->SetFixedCols(0);
    G->SetFixedRows(0);
    G->SetColWidths(0, 110);
    G->SetColWidths(1, B.Width() - 116);
    G->SetOptions(TGridOptions{goVertLine, goHorzLine, goEditing});
    return G;
}
}  // namespace

// cmdAddSeriesClick looks these names up with rtl::GetClass, so each must be spelled as its class
// is registered. A name that finds no class adds nothing.
QStringList TfrmnrwEditGrafico::SeriesClasses() {
    return {QStringLiteral("TBarSeries"),  QStringLiteral("THorizBarSeries"), QStringLiteral("TLineSeries"),
            QStringLiteral("TAreaSeries"), QStringLiteral("TPointSeries"),    QStringLiteral("TPieSeries")};
}

TfrmnrwEditGrafico::TfrmnrwEditGrafico(TComponent* AOwner) : TForm(AOwner), fCopy(std::make_unique<TnrwDBChart>()) {
    nrwDBChart::RegistrarClasses();
    SetName(QStringLiteral("frmnrwEditGrafico"));
    SetCaption(QStringLiteral("Editar gráfico"));
    SetBounds(0, 0, 520, 400);
    grdChart = NewGrid(this, this, "grdChart", TRect(8, 8, 512, 170));
    lstSeries = Put<TListBox>(this, this, "lstSeries", QString(), TRect(8, 178, 200, 330));
    lstSeries->OnClick = MakeEvent(this, &TfrmnrwEditGrafico::lstSeriesClick);
    cmbSeriesClass = Put<TComboBox>(this, this, "cmbSeriesClass", QString(), TRect(8, 336, 120, 358));
    cmbSeriesClass->SetStyle(csDropDownList);
    for (const QString& C : SeriesClasses()) {
        cmbSeriesClass->Items()->Add(C);
    }
    cmbSeriesClass->SetItemIndex(0);
    cmdAddSeries = Put<TButton>(this, this, "cmdAddSeries", QStringLiteral("Adicionar"), TRect(124, 336, 200, 358));
    cmdAddSeries->OnClick = MakeEvent(this, &TfrmnrwEditGrafico::cmdAddSeriesClick);
    cmdRemoveSeries = Put<TButton>(this, this, "cmdRemoveSeries", QStringLiteral("Remover"), TRect(124, 362, 200, 384));
    cmdRemoveSeries->OnClick = MakeEvent(this, &TfrmnrwEditGrafico::cmdRemoveSeriesClick);
    grdSeries = NewGrid(this, this, "grdSeries", TRect(208, 178, 512, 330));
    cmdOK = Put<TButton>(this, this, "cmdOK", QStringLiteral("&OK"), TRect(336, 362, 420, 390));
    cmdOK->SetDefault(true);
    cmdOK->OnClick = MakeEvent(this, &TfrmnrwEditGrafico::cmdOKClick);
    cmdCancel = Put<TButton>(this, this, "cmdCancel", QStringLiteral("&Cancelar"), TRect(428, 362, 512, 390));
    cmdCancel->SetCancel(true);
    // Cancel has a modal result but no click handler, so it closes without storing the grids. OK
    // gets its result only in cmdOKClick, once both grids have been accepted.
    cmdCancel->SetModalResult(mrCancel);
}

TfrmnrwEditGrafico::~TfrmnrwEditGrafico() = default;

void TfrmnrwEditGrafico::LoadSeriesList() {
    lstSeries->Items()->Clear();
    for (int i = 0; i < fCopy->SeriesCount(); ++i) {
        TChartSeries* S = fCopy->Series(i);
        lstSeries->Items()->Add(S->ClassName() + QStringLiteral(": ") + S->Title);
    }
}

// An index outside the series list becomes -1, meaning that no series is shown. fShown must keep
// matching the contents of grdSeries, because StoreSeries writes the grid into that series.
void TfrmnrwEditGrafico::ShowSeries(Integer Index) {
    fShown = Index >= 0 && Index < fCopy->SeriesCount() ? Index : -1;
    lstSeries->SetItemIndex(fShown);
    if (fShown < 0) {
        grdSeries->SetRowCount(1);
        grdSeries->Rows(0)->Clear();
        return;
    }
    LoadGrid(grdSeries, fCopy->Series(fShown));
}

bool TfrmnrwEditGrafico::StoreSeries() {
    return fShown < 0 || StoreGrid(grdSeries, fCopy->Series(fShown));
}

bool TfrmnrwEditGrafico::Execute(TnrwDBChart& Chart) {
    // The copy may still hold series from an earlier run, so they are freed before the chart is
    // assigned. The same order is used when the result goes back to the caller's chart.
    fCopy->FreeAllSeries();
    fCopy->Assign(&Chart);
    LoadGrid(grdChart, fCopy.get());
    LoadSeriesList();
    ShowSeries(fCopy->SeriesCount() > 0 ? 0 : -1);
    if (ShowModal() != mrOk) {
        return false;
    }
    Chart.FreeAllSeries();
    Chart.Assign(fCopy.get());
    return true;
}

void TfrmnrwEditGrafico::lstSeriesClick(TObject*) {
    // The clicked index is read first because LoadSeriesList clears the list and its selection
    // with it. The reload is needed since storing the grid may have changed the title shown in the
    // list.
    const Integer Next = lstSeries->ItemIndex();
    if (!StoreSeries()) {
        lstSeries->SetItemIndex(fShown);
        return;
    }
    LoadSeriesList();
    ShowSeries(Next);
}

void TfrmnrwEditGrafico::cmdAddSeriesClick(TObject*) {
    // The visible series is stored before the new one takes over the grid, otherwise its edited
    // texts would be lost.
    if (!StoreSeries() || cmbSeriesClass->ItemIndex() < 0) {
        return;
    }
    TClass Class = rtl::GetClass(cmbSeriesClass->Items()->Strings(cmbSeriesClass->ItemIndex()));
    if (Class == nullptr) {
        return;
    }
    fCopy->AddSeries(Class);
    LoadSeriesList();
    ShowSeries(fCopy->SeriesCount() - 1);
}

void TfrmnrwEditGrafico::cmdRemoveSeriesClick(TObject*) {
    if (fShown < 0) {
        return;
    }
    delete fCopy->Series(fShown);
    // The deleted series is expected to have left the chart by now. Removing index 2 of three
    // leaves a count of 2 and shows index 1; removing the only series gives -1, which empties the
    // grid.
    const Integer Next = std::min<Integer>(fShown, fCopy->SeriesCount() - 1);
    fShown = -1;
    LoadSeriesList();
    ShowSeries(Next);
}

void TfrmnrwEditGrafico::cmdOKClick(TObject*) {
    // The result is set only when both stores succeed, so a bad value leaves the dialog open after
    // its message.
    if (StoreGrid(grdChart, fCopy.get()) && StoreSeries()) {
        SetModalResult(mrOk);
    }
}
