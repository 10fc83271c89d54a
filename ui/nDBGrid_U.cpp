/*
 * Shows and edits a dataset in a grid whose per-field settings live in a definition object
 * attached to each field and read by property name at the moment of use. A layout pass derives tab
 * stops in SetColumnAttributes from column, field and definition, while a column's SetTabStop
 * writes to both grid and definition so that the two agree. For a cell being edited, the in-place
 * editor loads its settings in UpdateContents, fills its list in DropDown and writes the choice to
 * the dataset in CloseUp. Entering or leaving a column also runs the handlers held by the
 * definition.
 */
#include "ui/nDBGrid_U.h"

#include <QLineEdit>
#include <QListWidget>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"

namespace {
// Returns a reference so that the readers below need no null test; a wrong name raises here, at
// the read itself.
const TPropInfo& Propriedade(const TObject* Objeto, const char* Nome) {
    const TPropInfo* P = rtl::GetPropInfo(Objeto, QLatin1String(Nome));
    if (P == nullptr) {
        throw EPropertyError(QStringLiteral("Propriedade %1 não existe").arg(QLatin1String(Nome)));
    }
    return *P;
}

TComponent* Definicao(const TField* Field) {
    return TnDBGrid::DefinicaoDoCampo(Field);
}

// The value comes back as Int64 whatever the property's type, so callers compare it with 0 for a
// Boolean or cast it to the enum.
Int64 Ordinal(const TComponent* Def, const char* Nome) {
    return Propriedade(Def, Nome).GetOrd(Def);
}

TNotifyEvent Evento(const TComponent* Def, const char* Nome) {
    return TNotifyEvent::FromBase(Propriedade(Def, Nome).GetMethod(Def));
}

// Gives nullptr when the property holds no object or one that is not a TStrings, so callers must
// test the result.
TStrings* NomesValores(const TComponent* Def) {
    return dynamic_cast<TStrings*>(Propriedade(Def, "NomesValores").GetObject(Def));
}
}  // namespace

// --- TnDBGridColumns, TnColumn -------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDBGridColumns) {}

// Handing over TnColumn's class makes the collection create TnColumn items, which the cast in
// Items relies on.
TnDBGridColumns::TnDBGridColumns(TDBGrid* Grid) : TDBGridColumns(Grid, TnColumn::StaticClass()) {}

TnColumn* TnDBGridColumns::Items(int Index) const {
    return static_cast<TnColumn*>(TDBGridColumns::Items(Index));
}

void TnDBGridColumns::SetItems(int Index, TnColumn* Value) {
    // Copies the settings into the existing column; the item itself is not replaced, so Index must
    // already exist.
    Items(Index)->Assign(Value);
}

TnDBGrid* TnDBGridColumns::Grid() const {
    return static_cast<TnDBGrid*>(TDBGridColumns::Grid());
}

TARNEX_IMPLEMENT_CLASS(TnColumn) {
    // Not streamed: the grid keeps it; the table modules set it by name.
    P.Boolean("TabStop", &TnColumn::TabStop, &TnColumn::SetTabStop).Stored(false);
    P.Boolean("Enabled", &TnColumn::Enabled, &TnColumn::SetEnabled).Stored(false);
    P.Boolean("TituloNegrito", &TnColumn::TituloNegrito, &TnColumn::SetTituloNegrito).Stored(false);
}

bool TnColumn::TituloNegrito() const {
    return Title()->Font()->Style().Contains(fsBold);
}

void TnColumn::SetTituloNegrito(bool Value) {
    // The set is changed in a local copy and written back whole, so italic or underline stay as
    // they were.
    TFontStyles Estilo = Title()->Font()->Style();
    if (Value) {
        Estilo.Include(fsBold);
    } else {
        Estilo.Exclude(fsBold);
    }
    Title()->Font()->SetStyle(Estilo);
}

TnColumn::TnColumn(TCollection* Collection) : TColumn(Collection) {}

void TnColumn::SetEnabled(bool Value) {
    fEnabled = Value;
    if (Value) {
        Font()->SetColor(fNotEnabledColor);
    } else {
        // Guards the saved colour against a second disable: a red font is saved as red the first
        // time, and the next call finds clGrayText and leaves red in place.
        if (Font()->Color() != clGrayText) {
            fNotEnabledColor = Font()->Color();
        }
        Font()->SetColor(clGrayText);
    }
    SetTabStop(Value);
    SetReadOnly(!Value);
}

bool TnColumn::TabStop() const {
    TnDBGrid* G = Grid();
    // Tab stops are numbered by grid column, which counts the indicator: with an offset of 1,
    // column 0 is grid column 1.
    return G != nullptr && G->TabStops(Index() + G->IndicatorOffset());
}

void TnColumn::SetTabStop(bool Value) {
    TnDBGrid* G = Grid();
    if (G == nullptr) {
        return;
    }
    G->SetTabStops(Index() + G->IndicatorOffset(), Value);
    // Without a field there is no definition to update, so only the grid's own tab stop changes,
    // and the next SetColumnAttributes turns it off again.
    if (TField* F = Field()) {
        TComponent* Def = Definicao(F);
        Propriedade(Def, "TabStop").SetOrd(Def, Value ? 1 : 0);
    }
}

TnDBGrid* TnColumn::Grid() const {
    return static_cast<TnDBGrid*>(TColumn::Grid());
}

// --- TDBGridInplaceEdit -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBGridInplaceEdit) {}

TDBGridInplaceEdit::TDBGridInplaceEdit(TDBGrid* Grid) : TInplaceEditList(Grid) {}

TDBGridInplaceEdit::~TDBGridInplaceEdit() = default;

void TDBGridInplaceEdit::UpdateContents() {
    TColumn* C = Grid()->SelectedColumn();
    TField* F = C == nullptr ? nullptr : C->Field();
    // With no field nothing is loaded, and the base update is skipped as well.
    if (F == nullptr) {
        return;
    }
    TComponent* Def = Definicao(F);
    SetCharCase(static_cast<TEditCharCase>(Ordinal(Def, "CharCase")));
    SetAlignment(F->Alignment());
    TInplaceEditList::UpdateContents();
    SetHint(Propriedade(Def, "Hint").GetStr(Def));
    // Assigned on each update, so the handler of the previously edited field does not stay behind.
    OnChange = Evento(Def, "OnChange");
    if (F->Lookup()) {
        // One list serves the grid's lookup columns, since DropDown refills it at each opening. A
        // click on an item counts as accepting it.
        if (FDataList == nullptr) {
            FDataList = std::make_unique<TDBLookupListBox>();
            QObject::connect(FDataList->Widget(), &QListWidget::itemClicked, Widget(),
                             rtl::EventSlot(Grid(), [this] { CloseUp(true); }));
        }
        // The active list is what later tells DropDown and CloseUp that they are dealing with a
        // lookup field.
        SetActiveList(FDataList.get());
    }
    // CloseUp tests this state again before it writes a text picked from the list.
    SetReadOnly(C->ReadOnly());
    Font()->Assign(C->Font());
}

void TDBGridInplaceEdit::DropDown() {
    if (ListVisible()) {
        return;
    }
    TColumn* C = Grid()->SelectedColumn();
    TField* F = C == nullptr ? nullptr : C->Field();
    if (F != nullptr && F->Lookup() && FDataList != nullptr && ActiveList() == FDataList.get()) {
        SetDropDownRows(C->DropDownRows());
        FDataList->Fill(F->LookupDataSet(), F->LookupKeyFields(), F->LookupResultField());
        // The key field belongs to the dataset of F, not to the lookup dataset. Its present value
        // selects the matching row; without a key field an empty QVariant is passed.
        TField* Chave = F->DataSet() == nullptr ? nullptr : F->DataSet()->FindField(F->KeyFields());
        FDataList->SetKeyValue(Chave == nullptr ? QVariant() : Chave->Value());
    } else if (C != nullptr) {
        // The column's list is copied at each opening, so later changes to it show up the next
        // time; index -1 drops the old selection.
        PickList()->Clear();
        for (Integer I = 0; I < C->PickList()->Count(); ++I) {
            PickList()->Add(C->PickList()->Strings(I));
        }
        PickList()->SetItemIndex(-1);
        SetDropDownRows(C->DropDownRows());
    }
    TInplaceEditList::DropDown();
}

void TDBGridInplaceEdit::CloseUp(bool Accept) {
    if (!ListVisible()) {
        return;
    }
    TPopupListbox* Lista = ActiveList();
    const bool Lookup = FDataList != nullptr && Lista == FDataList.get();
    const int Indice = Lista->ItemIndex();
    // Key and text are read before the list is closed and cleared, because the writing below
    // happens after that.
    const QVariant Chave = Lookup ? FDataList->KeyValue() : QVariant();
    const QString Texto = Indice >= 0 ? Lista->Text(Indice) : QString();
    // Passing False keeps the base from accepting the choice itself; the field is written below,
    // under this class's own conditions.
    TInplaceEditList::CloseUp(false);
    if (Lookup) {
        FDataList->Clear();
    }
    Widget()->update();
    if (!Accept || Indice < 0) {
        return;
    }
    TField* F = Grid()->SelectedField();
    if (F == nullptr) {
        return;
    }
    if (Lookup) {
        TField* CampoChave = F->DataSet() == nullptr ? nullptr : F->DataSet()->FindField(F->KeyFields());
        // A lookup stores the key, not the text shown: picking a row with key 7 writes 7 to the
        // key field. Edit comes last in the test, so the dataset enters edit mode only when the
        // key may be changed.
        if (CampoChave != nullptr && CampoChave->CanModify() && Grid()->DataLink()->Edit()) {
            CampoChave->SetValue(Chave);
        }
    } else if (!ReadOnly() && F->CanModify() && Grid()->DataLink()->Edit()) {
        F->SetEditText(Texto);
    }
}

void TDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TColumn* C = Grid()->SelectedColumn();
    if (C != nullptr && C->ButtonStyle() == cbsEllipsis) {
        // The whole set is compared, so Alt must be the only modifier; Ctrl+Alt+Down goes on to
        // the base.
        if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
            EditButtonClick();
            Key = 0;
            return;
        }
        // Contains also matches Ctrl together with other modifiers. In columns without the
        // ellipsis button the key reaches the base.
        if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
            Key = 0;
            return;
        }
    }
    TInplaceEditList::KeyDown(Key, Shift);
}

// --- TnDBGrid ------------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDBGrid) {
    P.Event("DepoisRecriarColunas", &TnDBGrid::DepoisRecriarColunas);
    P.String("HelpKeyword", &TnDBGrid::HelpKeyword, &TnDBGrid::SetHelpKeyword);
    P.Enum("nDrawingStyle", &TnDBGrid::nDrawingStyle, &TnDBGrid::SetnDrawingStyle).Default(gdsClassic);
    // Going through the setters means that a handler read from a form applies nDrawingStyle too.
    P.Event("OnDrawColumnCell", &TnDBGrid::GetOnDrawColumnCell, &TnDBGrid::SetOnDrawColumnCell);
    P.Event("OnDrawDataCell", &TnDBGrid::GetOnDrawDataCell, &TnDBGrid::SetOnDrawDataCell);
    // Not streamed: the table modules select a field's column by name.
    P.Integer("SelectedIndex", &TnDBGrid::SelectedIndex, &TnDBGrid::SetSelectedIndex).Stored(false);
}

// The factory gives the grid its TnDBGridColumns, on which the casts in Columns, Items and Grid
// depend.
TnDBGrid::TnDBGrid(TComponent* AOwner)
    : TDBGrid(AOwner, [](TDBGrid* Grid) -> std::unique_ptr<TDBGridColumns> {
          return std::make_unique<TnDBGridColumns>(Grid);
      }) {}

TnDBGridColumns* TnDBGrid::Columns() const {
    return static_cast<TnDBGridColumns*>(TDBGrid::Columns());
}

// The result is nullptr when the property is there but holds no TComponent; only a missing
// property raises.
TComponent* TnDBGrid::DefinicaoDoCampo(const TField* Field) {
    return dynamic_cast<TComponent*>(Propriedade(Field, "Definicao").GetObject(Field));
}

void TnDBGrid::SetOnDrawColumnCell(const TDrawColumnCellEvent& Value) {
    TDBGrid::OnDrawColumnCell = Value;
    // Clearing the handler leaves DrawingStyle as it is. SetnDrawingStyle only stores its value,
    // so that takes effect when a handler is next assigned.
    if (Value) {
        SetDrawingStyle(FnDrawingStyle);
    }
}

void TnDBGrid::SetOnDrawDataCell(const TDrawDataCellEvent& Value) {
    TDBGrid::OnDrawDataCell = Value;
    if (Value) {
        SetDrawingStyle(FnDrawingStyle);
    }
}

bool TnDBGrid::CanFocus() const {
    if (!TDBGrid::CanFocus()) {
        return false;
    }
    const TCustomForm* Form = rtl::GetParentForm(this);
    return Form == nullptr || (Form->CanFocus() && Form->Visible());
}

void TnDBGrid::LayoutChanged() {
    // Taken before the base call, so it describes the locks as they were on entry.
    const bool UmBloco = LayoutLock() == 1 && UpdateLock() == 0;
    TDBGridColumns* Colunas = TDBGrid::Columns();
    const int Antes = Colunas->Count();
    const TColumn* PrimeiraAntes = Antes > 0 ? Colunas->Items(0) : nullptr;
    TDBGrid::LayoutChanged();
    const int Depois = Colunas->Count();
    const TColumn* PrimeiraDepois = Depois > 0 ? Colunas->Items(0) : nullptr;
    // A rebuild can keep the count, say 5 columns replaced by 5 others, so the first column's
    // address is compared too. PrimeiraAntes may point to a freed column by now and must only be
    // compared, not dereferenced.
    if (UmBloco || Antes != Depois || PrimeiraAntes != PrimeiraDepois) {
        DoDepoisRecriarColunas();
    }
}

void TnDBGrid::DoDepoisRecriarColunas() {
    if (DepoisRecriarColunas) {
        DepoisRecriarColunas(this);
    }
}

std::unique_ptr<TInplaceEditList> TnDBGrid::CreateEditor() {
    return std::make_unique<TDBGridInplaceEdit>(this);
}

void TnDBGrid::SetColumnAttributes() {
    for (int I = 0; I < Columns()->Count(); ++I) {
        TnColumn* C = Columns()->Items(I);
        TField* F = C->Field();
        // The definition is asked last, because it can only be reached through a field. A closed
        // dataset, a hidden column or a calculated field is enough to take the stop away, whatever
        // the definition says.
        bool Parada = C->Showing() && !C->ReadOnly() && DataLink()->Active() && F != nullptr && !F->Calculated() &&
                      !nDBGrid_U::CampoSomenteLeitura(F);
        if (Parada) {
            TComponent* Def = Definicao(F);
            Parada = Ordinal(Def, "TabStop") != 0;
        }
        SetTabStops(I + IndicatorOffset(), Parada);
        SetColWidths(I + IndicatorOffset(), C->Width());
    }
    if (Options().Contains(dgIndicator)) {
        // With the indicator shown, grid column 0 is the indicator and not a data column, so its
        // width is set apart from the loop.
        SetColWidths(0, 11);
    }
}

void TnDBGrid::DrawCell(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
    const Integer DataCol = ACol - IndicatorOffset();
    // Only titles of existing columns take the path below. The indicator gives a negative DataCol,
    // such as 0 - 1 = -1, and is drawn by the base unchanged.
    if (ARow != 0 || DataCol < 0 || DataCol >= Columns()->Count()) {
        TDBGrid::DrawCell(ACol, ARow, Rect, State);
        return;
    }
    const TColor Anterior = FixedColor();
    struct TRestaurar {
        TnDBGrid* Grid;
        TColor Cor;
        ~TRestaurar() { Grid->SetFixedColor(Cor); }
    } Restaurar{this, Anterior};
    // The base takes the title background from FixedColor, so the column's colour is lent to it
    // for this one call; Restaurar puts the old one back even when drawing raises.
    SetFixedColor(Columns()->Items(DataCol)->Title()->Color());
    TDBGrid::DrawCell(ACol, ARow, Rect, State);
}

void TnDBGrid::ColEnter() {
    TDBGrid::ColEnter();
    // Runs after the base call, so the grid's own enter handling comes before the definition's
    // handler.
    ChamarEventoDefinicao("OnEnter");
}

void TnDBGrid::ColExit() {
    TDBGrid::ColExit();
    ChamarEventoDefinicao("OnExit");
}

void TnDBGrid::ChamarEventoDefinicao(const char* Nome) {
    TColumn* C = SelectedColumn();
    TField* F = C == nullptr ? nullptr : C->Field();
    if (F == nullptr) {
        return;
    }
    if (const TNotifyEvent Evt = Evento(Definicao(F), Nome)) {
        // The handler receives the column as its sender, not the grid.
        Evt(C);
    }
}

void TnDBGrid::KeyUp(Word& Key, TShiftState Shift) {
    // With Shift also held, the key goes to the base; Alt selects the delimited format.
    if (Key == Word('E') && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift)) {
        Exportar(Shift.Contains(ssAlt));
        return;
    }
    TDBGrid::KeyUp(Key, Shift);
}

void TnDBGrid::Exportar(bool Delimitado) {
    TDataSet* D = DataSource() == nullptr ? nullptr : DataSource()->DataSet();
    if (D == nullptr || !D->Active()) {
        return;
    }
    TFileRequest Pedido;
    Pedido.Save = true;
    // A grid named Itens proposes Itens.txt.
    Pedido.FileName = Name() + QStringLiteral(".txt");
    Pedido.Filter = QStringLiteral("Texto (*.txt)|");
    Pedido.DefaultExt = QStringLiteral("txt");
    Pedido.Title = QStringLiteral("Exportar em Arquivo");
    const std::optional<TFileSelection> Escolha = rtl::Interaction().SelectFiles(Pedido);
    // A cancelled dialog or an empty name ends the export before anything is written.
    if (!Escolha || Escolha->FileName().isEmpty()) {
        return;
    }
    if (Delimitado) {
        nUtil::ExportarDataSetDelimitado(D, Escolha->FileName());
    } else {
        nUtil::ExportarDataSetTexto(D, Escolha->FileName(), false);
    }
}

bool TnDBGrid::DoMouseWheelDown(TShiftState, const TPoint&) {
    // Moves the current record, not just the view; returning True marks the wheel turn as handled.
    DataLink()->MoveBy(10);
    return true;
}

bool TnDBGrid::DoMouseWheelUp(TShiftState, const TPoint&) {
    DataLink()->MoveBy(-10);
    return true;
}

Integer TnDBGrid::GetEditLimit() const {
    TField* F = SelectedField();
    if (F == nullptr) {
        return TDBGrid::GetEditLimit();
    }
    TComponent* Def = Definicao(F);
    // Entries in NomesValores take precedence: the limit is then 0, even when MaxLength is set.
    if (TStrings* Nomes = NomesValores(Def); Nomes != nullptr && Nomes->Count() > 0) {
        return 0;
    }
    const Int64 Max = Ordinal(Def, "MaxLength");
    // A MaxLength of 20 gives 20, while 0 falls back to the base's limit.
    return Max > 0 ? static_cast<Integer>(Max) : TDBGrid::GetEditLimit();
}

namespace nDBGrid_U {
TCollectionItem* ColunaDoCampo(TComponent* Control, const TField* Field) {
    auto* Grade = dynamic_cast<TnDBGrid*>(Control);
    if (Grade == nullptr || Field == nullptr) {
        return nullptr;
    }
    // Searches in column order, so the first match wins when a field is shown twice.
    for (int I = 0; I < Grade->Columns()->Count(); ++I) {
        if (Grade->Columns()->Items(I)->Field() == Field) {
            return Grade->Columns()->Items(I);
        }
    }
    return nullptr;
}

// Field must not be nullptr. Editing a lookup field changes its key field, as CloseUp does, so an
// editable lookup with a read-only key still counts as read-only.
bool CampoSomenteLeitura(const TField* Field) {
    if (Field->ReadOnly()) {
        return true;
    }
    if (!Field->Lookup()) {
        return false;
    }
    TField* Chave = Field->DataSet() == nullptr ? nullptr : Field->DataSet()->FindField(Field->KeyFields());
    return Chave == nullptr || Chave->ReadOnly();
}
}  // namespace nDBGrid_U
