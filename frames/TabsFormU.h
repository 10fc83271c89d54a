#pragma once
// The tab-stop dialog "Tabelas" over a rich edit's paragraph: positions typed in a unit of
// measurement ("2,5 cm", "1in", "36 pt"; the current unit without one), alignment and leader.
//
//   if (ShowTabsDialog(*RichEdit->Paragraph())) ...   // true: OK, the tabs written back
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "platform/widgets/Forms.h"
#include "platform/widgets/RichEdit.h"

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TListBox;
class TRadioButton;
class TStaticText;

TARNEX_ENUM(TMeasurementUnit, mtInches, mtCentimeters, mtMillimeters, mtPoints, mtPicas)

namespace TabsFormU {
// Value in Unit to whole points, ties to even; "Unidade de Medida Inválida" for a unit outside
// the table.
Integer UnitToPoints(double Value, TMeasurementUnit Unit);
double PointsToUnit(double Points, TMeasurementUnit Unit);
// 0 within 0.005 of a whole number, 1 when ten times the value is within 0.05 of one, else 2.
Integer DecimalsFor(double Value);
// "2,54 cm": the decimals DecimalsFor gives, the format settings' decimal separator.
QString FormatTabPosition(Integer Points, TMeasurementUnit Unit);
// The unit whose abbreviation ("in", "cm", "mm", "pt", "pi") is Text, case ignored.
std::optional<TMeasurementUnit> FindUnitAbbreviation(const QString& Text);
// Points of a typed position; "Posição da Tabela inválido." when it is no number.
Integer ParseTabPosition(const QString& Text, TMeasurementUnit DefaultUnit);
// Names of the units list ("Centímetro", ...) in unit order.
QString UnitName(TMeasurementUnit Unit);
}  // namespace TabsFormU

class TTabsForm : public TForm {
    TARNEX_CLASS(TTabsForm, TForm)
public:
    struct TTabObj {
        Integer Position;
        TTabAlignment Alignment;
        TTabLeader Leader;
    };
    explicit TTabsForm(TComponent* AOwner = nullptr);

    TTabAlignment TabAlignment() const;
    void SetTabAlignment(TTabAlignment Value);
    // tlThick has no button: writing it changes nothing.
    TTabLeader TabLeader() const;
    void SetTabLeader(TTabLeader Value);
    TMeasurementUnit MeasurementUnit() const { return FMeasurementUnit; }
    const std::vector<TTabObj>& Tabs() const { return FTabs; }

    void LoadFrom(TParaAttributes& Paragraph);
    void StoreTo(TParaAttributes& Paragraph) const;

    void actSetExecute(TObject* Sender);
    void actClearExecute(TObject* Sender);
    void actClearAllExecute(TObject* Sender);
    void IsTabStopFilled(TObject* Sender);
    void AlignmentClick(TObject* Sender);
    void cmbMeasurementUnitsChange(TObject* Sender);
    void edtTabStopPositionKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void lsbTabStopPositionsClick(TObject* Sender);
    // Selects entry Index in the list and shows it (-1: none).
    void SelectTab(Integer Index);

    TStaticText* StaticText5;
    TEdit* edtTabStopPosition;
    TListBox* lsbTabStopPositions;
    TStaticText* StaticText4;
    TComboBox* cmbMeasurementUnits;
    TGroupBox* pnlAlignment;
    std::array<TRadioButton*, 5> rbtAlignment{};
    TGroupBox* pnlLeader;
    std::array<TRadioButton*, 5> rbtLeader{};
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;

private:
    // Found: its index; else the index to insert at, negated less one.
    Integer FindTab(Integer Points) const;
    void ShowTab(Integer Index);
    void RedrawList();
    std::vector<TTabObj> FTabs;
    TMeasurementUnit FMeasurementUnit = mtCentimeters;
};

// The dialog on Paragraph; true when it ended with OK (the tabs then written back).
bool ShowTabsDialog(TParaAttributes& Paragraph);
