/*
 * Edits a paragraph's tab stops on a working list, FTabs, and writes them back only when the
 * dialog ends with OK. Positions are held in whole points throughout; the chosen unit affects only
 * how they are shown and how a typed number without a unit is read. FTabs must stay in ascending
 * order, because FindTab searches it by halves and also supplies the insertion point. List rows
 * and FTabs entries share the same index, so a handler that changes FTabs calls RedrawList first
 * and then SelectTab, which shows the entry in the edit and the radio buttons.
 */
#include "frames/TabsFormU.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StaticText.h"
#include "platform/widgets/StdCtrls.h"

namespace {
// A unit of measurement: the abbreviation typed and shown, the name for the units list, and how
// many points one unit holds.
struct TUnidade {
    const char* Abreviatura;
    const char16_t* Nome;
    double Pontos;
};
// Indexed by TMeasurementUnit, so the rows must follow the order of that enumeration.
// Abbreviations must keep two letters, since ParseTabPosition compares just the last two
// characters of the text.
constexpr TUnidade Unidades[] = {
    {"in", u"Polegada", 72},      {"cm", u"Centímetro", 28.3464567}, {"mm", u"Milimetro", 2.83464567},
    {"pt", u"Pontos", 1},         {"pi", u"Picas", 12},
};

// Table row of Unit. The range check comes before the indexing, so a value cast from a bad number
// raises an exception instead of reading past the table.
const TUnidade& Unidade(TMeasurementUnit Unit) {
    const auto I = static_cast<int>(Unit);
    if (I < 0 || I >= static_cast<int>(std::size(Unidades))) {
        throw Exception(QStringLiteral("Unidade de Medida Inválida"));
    }
    return Unidades[I];
}

// Enter in the position edit sets the tab rather than pressing the default button.
class TEditPosicao : public TEdit {
public:
    using TEdit::TEdit;
    bool WantsKey(Word Key) const override { return Key == VK_RETURN || TEdit::WantsKey(Key); }
};

// The leaders' buttons in leader order; tlThick has none.
constexpr int SemBotao = -1;
constexpr int BotaoGuia[] = {0, 1, 2, 3, SemBotao, 4};
}  // namespace

namespace TabsFormU {
// Rounds to the nearest point, which makes small differences disappear: 2.5 cm is 70.87 points and
// becomes 71.
Integer UnitToPoints(double Value, TMeasurementUnit Unit) {
    return static_cast<Integer>(std::nearbyint(Value * Unidade(Unit).Pontos));
}

double PointsToUnit(double Points, TMeasurementUnit Unit) {
    return Points / Unidade(Unit).Pontos;
}

// The tolerances hide the rounding to whole points. The 71 points of a typed 2.5 cm come back as
// 2.5047; ten times that is 25.047, within 0.05 of 25, so one decimal is enough and 2.5 is shown
// again. 2.54 gives 25.4 and needs two.
Integer DecimalsFor(double Value) {
    if (std::abs(Value - std::round(Value)) < 0.005) {
        return 0;
    }
    const double Dez = Value * 10;
    return std::abs(Dez - std::round(Dez)) < 0.05 ? 1 : 2;
}

QString FormatTabPosition(Integer Points, TMeasurementUnit Unit) {
    const double V = PointsToUnit(Points, Unit);
    QString Numero = QString::number(V, 'f', DecimalsFor(V));
    // QString::number writes a point whatever the locale, so it is exchanged for the separator of
    // the format settings.
    Numero.replace(u'.', rtl::FormatSettings().DecimalSeparator);
    return Numero + u' ' + QLatin1String(Unidade(Unit).Abreviatura);
}

// The index of the matching row is the unit itself; no match gives nullopt, which ParseTabPosition
// takes as a number without a unit.
std::optional<TMeasurementUnit> FindUnitAbbreviation(const QString& Text) {
    for (int I = 0; I < static_cast<int>(std::size(Unidades)); ++I) {
        if (Text.compare(QLatin1String(Unidades[I].Abreviatura), Qt::CaseInsensitive) == 0) {
            return static_cast<TMeasurementUnit>(I);
        }
    }
    return std::nullopt;
}

// Splits off a trailing unit, then converts. "2,5 cm" with a comma as separator gives 2.5 and
// centimetres, hence 71 points; "36" ends in no abbreviation and is read in DefaultUnit. The space
// before the unit is optional, as the rest is trimmed again.
Integer ParseTabPosition(const QString& Text, TMeasurementUnit DefaultUnit) {
    QString Numero = Text.trimmed();
    TMeasurementUnit Unit = DefaultUnit;
    // A single character cannot hold a unit, so "5" goes straight to the number conversion.
    if (Numero.size() >= 2) {
        if (const auto U = FindUnitAbbreviation(Numero.right(2))) {
            Unit = *U;
            Numero = Numero.left(Numero.size() - 2).trimmed();
        }
    }
    double Valor = 0;
    // A huge number is no position either.
    if (!rtl::TryStrToFloat(Numero, Valor) || !std::isfinite(Valor) || std::abs(Valor) > 1e9) {
        throw EConvertError(QStringLiteral("Posição da Tabela inválido."));
    }
    return UnitToPoints(Valor, Unit);
}

QString UnitName(TMeasurementUnit Unit) {
    return QString::fromUtf16(Unidade(Unit).Nome);
}
}  // namespace TabsFormU

TARNEX_IMPLEMENT_CLASS(TTabsForm) {}

namespace {
// Creates a control of type T owned by the form and placed in Pai. A null Texto leaves the
// control's text untouched, which the edit, the list and the combo box rely on by passing
// QString().
template <typename T>
T* Criar(TTabsForm* Form, TWinControl* Pai, const char* Nome, const QString& Texto, int X, int Y, int W, int H) {
    auto* C = new T(Form);
    C->SetName(QString::fromLatin1(Nome));
    C->SetParent(Pai);
    if (!Texto.isNull()) {
        C->SetText(Texto);
    }
    C->SetBounds(X, Y, W, H);
    return C;
}
}  // namespace

TTabsForm::TTabsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("TabsForm"));
    SetCaption(QStringLiteral("Tabelas"));
    SetBorderStyle(bsDialog);
    SetClientWidth(330);
    SetClientHeight(250);
    StaticText5 = Criar<TStaticText>(this, this, "StaticText5", QStringLiteral("&Posições Tabelas:"), 8, 8, 120, 16);
    edtTabStopPosition = Criar<TEditPosicao>(this, this, "edtTabStopPosition", QString(), 8, 26, 120, 21);
    edtTabStopPosition->OnChange = MakeEvent(this, &TTabsForm::IsTabStopFilled);
    edtTabStopPosition->OnKeyDown = MakeEvent(this, &TTabsForm::edtTabStopPositionKeyDown);
    lsbTabStopPositions = Criar<TListBox>(this, this, "lsbTabStopPositions", QString(), 8, 50, 120, 110);
    lsbTabStopPositions->SetItemHeight(16);
    lsbTabStopPositions->SetTabStop(false);
    lsbTabStopPositions->OnClick = MakeEvent(this, &TTabsForm::lsbTabStopPositionsClick);
    StaticText4 = Criar<TStaticText>(this, this, "StaticText4", QStringLiteral("&Unidades de Medida:"), 8, 168, 120, 16);
    cmbMeasurementUnits = Criar<TComboBox>(this, this, "cmbMeasurementUnits", QString(), 8, 186, 120, 21);
    cmbMeasurementUnits->SetStyle(csDropDownList);
    cmbMeasurementUnits->OnChange = MakeEvent(this, &TTabsForm::cmbMeasurementUnitsChange);
    // FillUnitList: the names sorted, each carrying its unit.
    std::vector<std::pair<QString, int>> Nomes;
    for (int I = 0; I < static_cast<int>(std::size(Unidades)); ++I) {
        Nomes.emplace_back(TabsFormU::UnitName(static_cast<TMeasurementUnit>(I)), I);
    }
    std::sort(Nomes.begin(), Nomes.end(),
              [](const auto& A, const auto& B) { return QString::localeAwareCompare(A.first, B.first) < 0; });
    for (const auto& [Nome, I] : Nomes) {
        // The unit's number travels in the object pointer, which is never dereferenced;
        // cmbMeasurementUnitsChange casts it back. It is needed because sorting separates row from
        // unit: "Centímetro" comes first but is unit 1.
        cmbMeasurementUnits->Items()->AddObject(Nome, reinterpret_cast<TObject*>(static_cast<intptr_t>(I)));
    }
    pnlAlignment = Criar<TGroupBox>(this, this, "pnlAlignment", QStringLiteral("Alignment"), 140, 8, 90, 130);
    // In TTabAlignment order, since the button index is cast to that type; AlignmentClick finds
    // the bar button the same way.
    const char* NomesAlinhamento[] = {"&Esquerada", "&Centralizado", "&Direita", "Decima&l", "&Barra"};
    for (int I = 0; I < 5; ++I) {
        // The temporary byte array behind constData lives until the end of this full expression,
        // so the name stays valid during the call.
        rbtAlignment[I] = Criar<TRadioButton>(this, pnlAlignment, QStringLiteral("rbtAlignment%1").arg(I + 1).toLatin1().constData(),
                                              QString::fromUtf8(NomesAlinhamento[I]), 8, 18 + I * 21, 78, 18);
        rbtAlignment[I]->OnClick = MakeEvent(this, &TTabsForm::AlignmentClick);
    }
    pnlLeader = Criar<TGroupBox>(this, this, "pnlLeader", QStringLiteral("Leader"), 236, 8, 86, 130);
    const char* NomesGuia[] = {"&1 Sem", "&2 .......", "&3 -------", "&4 ____", "&5 ===="};
    for (int I = 0; I < 5; ++I) {
        rbtLeader[I] = Criar<TRadioButton>(this, pnlLeader, QStringLiteral("rbtLeader%1").arg(I + 1).toLatin1().constData(),
                                           QString::fromUtf8(NomesGuia[I]), 8, 18 + I * 21, 74, 18);
    }
    rbtAlignment[0]->SetChecked(true);
    rbtLeader[0]->SetChecked(true);
    Button1 = Criar<TButton>(this, this, "Button1", QStringLiteral("&Setar"), 140, 150, 56, 25);
    Button1->OnClick = MakeEvent(this, &TTabsForm::actSetExecute);
    Button2 = Criar<TButton>(this, this, "Button2", QStringLiteral("&Limpar"), 202, 150, 56, 25);
    Button2->OnClick = MakeEvent(this, &TTabsForm::actClearExecute);
    Button3 = Criar<TButton>(this, this, "Button3", QStringLiteral("Limpar &Tudo"), 264, 150, 60, 25);
    Button3->OnClick = MakeEvent(this, &TTabsForm::actClearAllExecute);
    Button4 = Criar<TButton>(this, this, "Button4", QStringLiteral("OK"), 180, 216, 68, 25);
    Button4->SetDefault(true);
    Button4->SetModalResult(mrOk);
    Button5 = Criar<TButton>(this, this, "Button5", QStringLiteral("Cancel"), 254, 216, 68, 25);
    Button5->SetCancel(true);
    Button5->SetModalResult(mrCancel);
    FMeasurementUnit = mtCentimeters;
    // Looked up by name because the sorted row differs from the unit's number.
    cmbMeasurementUnits->SetItemIndex(cmbMeasurementUnits->Items()->IndexOf(TabsFormU::UnitName(mtCentimeters)));
    // Sets the starting state of the set and clear buttons, disabled while the edit is empty.
    IsTabStopFilled(nullptr);
}

TTabAlignment TTabsForm::TabAlignment() const {
    for (int I = 0; I < 5; ++I) {
        if (rbtAlignment[I]->Checked()) {
            return static_cast<TTabAlignment>(I);
        }
    }
    return taOrdinaryTab;
}

void TTabsForm::SetTabAlignment(TTabAlignment Value) {
    rbtAlignment[static_cast<int>(Value)]->SetChecked(true);
}

// Walks the leader values rather than the buttons, to undo the gap in BotaoGuia: the fifth button
// (index 4) yields leader 5, and tlThick (4) is skipped. With no button checked the answer is
// tlNone.
TTabLeader TTabsForm::TabLeader() const {
    for (int L = 0; L < 6; ++L) {
        if (BotaoGuia[L] != SemBotao && rbtLeader[BotaoGuia[L]]->Checked()) {
            return static_cast<TTabLeader>(L);
        }
    }
    return tlNone;
}

void TTabsForm::SetTabLeader(TTabLeader Value) {
    if (const int B = BotaoGuia[static_cast<int>(Value)]; B != SemBotao) {
        rbtLeader[B]->SetChecked(true);
    }
}

// Binary search over the ascending positions. With 36, 72 and 108, looking for 72 returns 1;
// looking for 50 ends with Baixo at 1 and returns -2, which actSetExecute turns back into 1. The
// extra one keeps "insert at 0" (-1) apart from "found at 0".
Integer TTabsForm::FindTab(Integer Points) const {
    Integer Baixo = 0;
    Integer Alto = static_cast<Integer>(FTabs.size()) - 1;
    while (Baixo <= Alto) {
        const Integer Meio = (Baixo + Alto) / 2;
        const Integer P = FTabs[static_cast<size_t>(Meio)].Position;
        if (P < Points) {
            Baixo = Meio + 1;
        } else if (P == Points) {
            return Meio;
        } else {
            Alto = Meio - 1;
        }
    }
    return -Baixo - 1;
}

void TTabsForm::RedrawList() {
    // Read before the items are replaced, so that the selection can be restored afterwards if the
    // row still exists.
    const Integer Selecionado = lsbTabStopPositions->ItemIndex();
    QStringList Linhas;
    for (const TTabObj& T : FTabs) {
        Linhas << TabsFormU::FormatTabPosition(T.Position, FMeasurementUnit);
    }
    lsbTabStopPositions->Items()->SetText(Linhas.join(u'\n'));
    lsbTabStopPositions->SetItemIndex(Selecionado < static_cast<Integer>(FTabs.size()) ? Selecionado : -1);
}

void TTabsForm::SelectTab(Integer Index) {
    lsbTabStopPositions->SetItemIndex(Index);
    ShowTab(Index);
}

void TTabsForm::ShowTab(Integer Index) {
    // Noted before anything changes: when the user came from the list, the focus passes on to the
    // edit so that typing can continue there.
    const bool DaLista = ActiveControl() == lsbTabStopPositions;
    // No such entry, as with -1 after clearing everything: the edit is emptied while the alignment
    // and leader buttons keep their state.
    if (Index < 0 || Index >= static_cast<Integer>(FTabs.size())) {
        edtTabStopPosition->SetText(QString());
        if (DaLista && edtTabStopPosition->CanFocus()) {
            edtTabStopPosition->SetFocus();
        }
        return;
    }
    const TTabObj& T = FTabs[static_cast<size_t>(Index)];
    edtTabStopPosition->SetText(TabsFormU::FormatTabPosition(T.Position, FMeasurementUnit));
    SetTabLeader(T.Leader);
    SetTabAlignment(T.Alignment);
    // LoadFrom selects the first tab before the dialog is shown, when focus and text selection do
    // not apply yet.
    if (Visible()) {
        if (DaLista && edtTabStopPosition->CanFocus()) {
            edtTabStopPosition->SetFocus();
        }
        edtTabStopPosition->SelectAll();
    }
}

// Adds the typed position, or updates the tab already there, so a position entered again never
// makes a duplicate. Parsing comes first: a bad text raises its exception before FTabs is touched.
void TTabsForm::actSetExecute(TObject*) {
    const Integer Pontos = TabsFormU::ParseTabPosition(edtTabStopPosition->Text(), FMeasurementUnit);
    Integer I = FindTab(Pontos);
    if (I >= 0) {
        FTabs[static_cast<size_t>(I)].Alignment = TabAlignment();
        FTabs[static_cast<size_t>(I)].Leader = TabLeader();
    } else {
        // Only a new tab counts against the limit; changing an existing one works with a full
        // list.
        if (static_cast<Integer>(FTabs.size()) >= TParaAttributes::MaxTabStops) {
            throw Exception(QStringLiteral("No máximo %1 tabulações.").arg(TParaAttributes::MaxTabStops));
        }
        // Undoes FindTab's coding to get the insertion point that keeps the list ascending.
        I = -I - 1;
        FTabs.insert(FTabs.begin() + I, TTabObj{Pontos, TabAlignment(), TabLeader()});
    }
    RedrawList();
    SelectTab(I);
}

// Removes the tab selected in the list; the text in the edit is not consulted.
void TTabsForm::actClearExecute(TObject*) {
    const Integer I = lsbTabStopPositions->ItemIndex();
    if (I >= 0 && I < static_cast<Integer>(FTabs.size())) {
        FTabs.erase(FTabs.begin() + I);
        RedrawList();
        // The tab that moved into the gap is selected next, or the new last one: removing index 2
        // of three selects 1, and removing the sole tab gives -1, which empties the edit.
        SelectTab(std::min<Integer>(I, static_cast<Integer>(FTabs.size()) - 1));
    }
}

void TTabsForm::actClearAllExecute(TObject*) {
    FTabs.clear();
    RedrawList();
    SelectTab(-1);
}

void TTabsForm::IsTabStopFilled(TObject*) {
    const bool Cheio = !edtTabStopPosition->Text().isEmpty();
    Button1->SetEnabled(Cheio);
    Button2->SetEnabled(Cheio);
}

// A bar tab takes no leader, and leaders need rich edit version 3 or later. Only the enabled state
// changes; the checked leader remains.
void TTabsForm::AlignmentClick(TObject*) {
    const bool Barra = rbtAlignment[static_cast<int>(taVerticalTab)]->Checked();
    for (TRadioButton* B : rbtLeader) {
        B->SetEnabled(rtl::RichEditVersion >= 3 && !Barra);
    }
}

void TTabsForm::cmbMeasurementUnitsChange(TObject*) {
    const Integer I = cmbMeasurementUnits->ItemIndex();
    if (I < 0) {
        return;
    }
    const auto U = static_cast<int>(reinterpret_cast<intptr_t>(cmbMeasurementUnits->Items()->Objects(I)));
    if (U < 0 || U >= static_cast<int>(std::size(Unidades))) {
        return;
    }
    FMeasurementUnit = static_cast<TMeasurementUnit>(U);
    // The stored points stay as they are; the list and the edit are just written anew in the new
    // unit. Text typed but not yet set is replaced by the selected tab, or cleared when none is
    // selected.
    RedrawList();
    ShowTab(lsbTabStopPositions->ItemIndex());
}

// Lets the arrow keys walk the list while the focus stays in the edit. Arrows with Alt are left
// alone, and a handled arrow is zeroed so that it has no further effect.
void TTabsForm::edtTabStopPositionKeyDown(TObject*, Word& Key, TShiftState Shift) {
    const Integer Ultimo = static_cast<Integer>(FTabs.size()) - 1;
    if (Key == VK_DOWN && !Shift.Contains(ssAlt)) {
        // From no selection (-1), down goes to row 0; on the last row it stays. With an empty list
        // Ultimo is -1 and nothing is selected.
        SelectTab(std::min(lsbTabStopPositions->ItemIndex() + 1, Ultimo));
        Key = 0;
    } else if (Key == VK_UP && !Shift.Contains(ssAlt)) {
        // Stops at the first row, or at -1 when there are no tabs.
        SelectTab(std::max<Integer>(lsbTabStopPositions->ItemIndex() - 1, FTabs.empty() ? -1 : 0));
        Key = 0;
    } else if (Key == VK_RETURN) {
        actSetExecute(nullptr);
    }
}

void TTabsForm::lsbTabStopPositionsClick(TObject*) {
    ShowTab(lsbTabStopPositions->ItemIndex());
}

// Replaces the working list with the paragraph's tabs in the order they are held there; FindTab
// counts on that order being ascending. Without tabs the buttons return to the first alignment and
// no leader.
void TTabsForm::LoadFrom(TParaAttributes& Paragraph) {
    FTabs.clear();
    for (Integer I = 0; I < Paragraph.TabCount(); ++I) {
        FTabs.push_back({Paragraph.Tab(I), Paragraph.TabAlignment(I), Paragraph.TabLeader(I)});
    }
    RedrawList();
    if (FTabs.empty()) {
        edtTabStopPosition->SetText(QString());
        rbtLeader[0]->SetChecked(true);
        rbtAlignment[0]->SetChecked(true);
    } else {
        SelectTab(0);
    }
}

void TTabsForm::StoreTo(TParaAttributes& Paragraph) const {
    // The count goes first, then the entries are written by index, position before alignment and
    // leader.
    Paragraph.SetTabCount(static_cast<Integer>(FTabs.size()));
    for (size_t I = 0; I < FTabs.size(); ++I) {
        const auto N = static_cast<Integer>(I);
        Paragraph.SetTab(N, FTabs[I].Position);
        Paragraph.SetTabAlignment(N, FTabs[I].Alignment);
        Paragraph.SetTabLeader(N, FTabs[I].Leader);
    }
}

bool ShowTabsDialog(TParaAttributes& Paragraph) {
    // Owned here without a parent component, so the form and its working list are freed on every
    // way out; after a cancel the edits simply vanish with it.
    std::unique_ptr<TTabsForm> Form(new TTabsForm(nullptr));
    Form->LoadFrom(Paragraph);
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->StoreTo(Paragraph);
    return true;
}
