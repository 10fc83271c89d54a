/*
 * Configures, sizes and drives the columns of a data grid. TnGerenteDBGrid holds an item per
 * column; binding an item to its column runs ConfigurarColuna, which measures texts, hooks the
 * field events and hands limits, initial width and weight back to the item. DoAutoSize then shares
 * the grid's width among the items, again after form resizes, column rebuilds and limit changes.
 * Widths and switches are kept in an ini section chosen by form. ConfigurarGrid runs the sequence
 * in its required order: field definitions, grid, then stored settings. The other routines move
 * between tab stops and copy row values as string lists.
 */
#include "forms/nUtilGrid.h"

#include <algorithm>

#include "core/nFieldExpressions_U.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBGrid_U.h"

namespace {

bool EhLink(TnTipoControle T) {
    return T == ntcLink || T == ntcLinkEdit || T == ntcLinkLookupComboBox || T == ntcLinkAnnotation;
}

// Folds a missing grid, a missing source and a source without dataset into one null, so callers
// need a single test.
TDataSet* DataSetDaGrade(const TDBGrid* Grid) {
    return Grid != nullptr && Grid->DataSource() != nullptr ? Grid->DataSource()->DataSet() : nullptr;
}

TnFieldDefinicao* DefinicaoDe(const TField* Field) {
    // EPropertyError for a field class without the property.
    return dynamic_cast<TnFieldDefinicao*>(TnDBGrid::DefinicaoDoCampo(Field));
}

bool EhNumerico(TFieldType T) {
    switch (T) {
        case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: case ftFloat:
        case ftCurrency: case ftBCD: case ftFMTBcd: case ftShortint: case ftByte: case ftLongWord:
        case ftExtended: case ftSingle:
            return true;
        default:
            return false;
    }
}

bool EhDataHora(TFieldType T) {
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

// The columns the manager sizes must survive a width change: default columns would be rebuilt.
void TornarPersistentes(TDBGrid* Grid) {
    if (Grid->Columns()->State() == csDefault && Grid->Columns()->Count() > 0) {
        Grid->Columns()->SetState(csCustomized);
    }
}

// A column update block of the grid: one layout when it ends.
class TBlocoGrade {
public:
    // The constructor and destructor pair the calls, so an exception thrown while columns are
    // configured cannot leave the grid's update block open.
    explicit TBlocoGrade(TnDBGrid* Grid) : FGrid(Grid) { FGrid->BeginUpdate(); }
    ~TBlocoGrade() { FGrid->EndUpdate(); }
    TBlocoGrade(const TBlocoGrade&) = delete;
    TBlocoGrade& operator=(const TBlocoGrade&) = delete;

private:
    TnDBGrid* FGrid;
};

// Splits a field list such as "A; B" into "A" and "B". The order is kept because key fields and
// lookup key fields are later paired by position.
QStringList Nomes(const QString& Lista) {
    QStringList R;
    for (const QString& N : Lista.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        R << N.trimmed();
    }
    return R;
}

}  // namespace

// ---- TnGerenteDBGridItem ----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnGerenteDBGridItem) {}

TnGerenteDBGridItem::TnGerenteDBGridItem(TnGerenteDBGrid* _AParent, TField* _AField, TnColumn* _AColumn)
    : FParent(_AParent), FField(_AField) {
    nUtil::RegistrarObjetoCriado(this);
    // Goes through the setter, so creating an item already configures its column. FParent and
    // FField have to be set by then, since the setter uses both.
    SetColumn(_AColumn);
}

TnGerenteDBGridItem::~TnGerenteDBGridItem() {
    nUtil::RegistrarObjetoDestruido(this);
}

// An empty name stands for a column without a field; GravarIni and LerIni skip it, having no key
// to store it under.
QString TnGerenteDBGridItem::FieldName() const {
    return FField != nullptr ? FField->FieldName() : QString();
}

TnFieldDefinicao* TnGerenteDBGridItem::Definicao() const {
    return FField != nullptr ? DefinicaoDe(FField) : nullptr;
}

// Attaching a column configures it at once and overwrites the item's limits. Null just detaches
// it, and the item then reports its last assigned width.
void TnGerenteDBGridItem::SetColumn(TnColumn* Value) {
    FColumn = Value;
    if (Value != nullptr) {
        nUtilGrid::ConfigurarColuna(Value, FField, this, FParent->TM());
    }
}

// Writes the fields directly. Going through the setters would lay out the grid up to three times
// while ConfigurarColuna is still at work.
void TnGerenteDBGridItem::Configurar(Integer _AMinWidth, Integer _AMaxWidth, Double _AIndice, bool _AAutoSize) {
    FMinWidth = _AMinWidth;
    FMaxWidth = _AMaxWidth;
    FIndice = _AIndice;
    FAutoSize = _AAutoSize;
}

void TnGerenteDBGridItem::Dimensionar() {
    if (FParent != nullptr) {
        FParent->DoAutoSize();
    }
}

// Like the two limit setters below, this lays out the whole grid, because room won or lost by one
// column is shared among the others. An unchanged value costs nothing.
void TnGerenteDBGridItem::SetAutoSize(bool Value) {
    if (Value != FAutoSize) {
        FAutoSize = Value;
        Dimensionar();
    }
}

void TnGerenteDBGridItem::SetMinWidth(Integer Value) {
    if (Value != FMinWidth) {
        FMinWidth = Value;
        Dimensionar();
    }
}

void TnGerenteDBGridItem::SetMaxWidth(Integer Value) {
    if (Value != FMaxWidth) {
        FMaxWidth = Value;
        Dimensionar();
    }
}

Integer TnGerenteDBGridItem::Width() const {
    return FColumn != nullptr ? FColumn->Width() : FWidth;
}

void TnGerenteDBGridItem::SetWidth(Integer Value) {
    // The maximum is applied last and wins over a larger minimum: 30 with limits 50 and 40 ends at
    // 40. A maximum of 0 means no upper limit. DoAutoSize compares the result with what it asked
    // for to find the columns that hit a limit.
    Value = std::max(Value, FMinWidth);
    if (FMaxWidth > 0) {
        Value = std::min(Value, FMaxWidth);
    }
    FWidth = Value;
    if (FColumn != nullptr && FColumn->Width() != Value) {
        FColumn->SetWidth(Value);
    }
}

// ---- TnGerenteDBGrid --------------------------------------------------------------------------------

TnGerenteDBGrid::TnGerenteDBGrid(TnDBGrid* _AnDBGrid) {
    FLookupVisible = true;
    // Must exist before SetGrid, whose items measure with it. With a null grid this default font
    // stays in use.
    FTM = std::make_unique<TnMetricasTexto>(QFont());
    SetGrid(_AnDBGrid);
    if (_AnDBGrid != nullptr) {
        _AnDBGrid->OnEditButtonClick = MakeEvent(this, &TnGerenteDBGrid::nDBGridEditButtonClick);
    }
}

TnGerenteDBGrid::~TnGerenteDBGrid() {
    if (FGrid != nullptr && FGrid->OnEditButtonClick == MakeEvent(this, &TnGerenteDBGrid::nDBGridEditButtonClick)) {
        FGrid->OnEditButtonClick = TNotifyEvent();
    }
    // Takes the column and resize events back from the grid and form, which would otherwise call a
    // destroyed manager.
    SetGrid(nullptr);
    Clear();
}

TnGerenteDBGridItem* TnGerenteDBGrid::GetItem(Integer _AIndex) const {
    // An index out of range gives null rather than an exception.
    return _AIndex >= 0 && _AIndex < Count() ? FItems[static_cast<std::size_t>(_AIndex)].get() : nullptr;
}

TnGerenteDBGridItem* TnGerenteDBGrid::ItemDoCampo(const QString& FieldName) const {
    for (const auto& I : FItems) {
        if (I->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) {
            return I.get();
        }
    }
    return nullptr;
}

TnGerenteDBGridItem* TnGerenteDBGrid::ItemDaColuna(const TColumn* Coluna) const {
    if (Coluna == nullptr) {
        return nullptr;
    }
    for (const auto& I : FItems) {
        if (I->Column() == Coluna) {
            return I.get();
        }
    }
    return nullptr;
}

TnFrmConsulta* TnGerenteDBGrid::GetConsulta(TColumn* _AColuna) const {
    TnGerenteDBGridItem* I = ItemDaColuna(_AColuna);
    return I != nullptr ? I->FConsulta : nullptr;
}

void TnGerenteDBGrid::SetConsulta(TColumn* _AColuna, TnFrmConsulta* Value) {
    if (TnGerenteDBGridItem* I = ItemDaColuna(_AColuna)) {
        I->FConsulta = Value;
    }
}

void TnGerenteDBGrid::SetGrid(TnDBGrid* Value) {
    if (FGrid != nullptr) {
        // Only what is still this manager's: another manager may have hooked them since.
        if (FGrid->DepoisRecriarColunas == MakeEvent(this, &TnGerenteDBGrid::RecriarColunas)) {
            FGrid->DepoisRecriarColunas = TNotifyEvent();
        }
        if (FForm != nullptr && FForm->OnResize == MakeEvent(this, &TnGerenteDBGrid::FormResize)) {
            FForm->OnResize = FOnResize;
        }
        FForm = nullptr;
        FOnResize = TNotifyEvent();
    }
    FGrid = Value;
    if (Value != nullptr) {
        Value->DepoisRecriarColunas = MakeEvent(this, &TnGerenteDBGrid::RecriarColunas);
        // A form that is the direct parent is preferred; otherwise the search goes up from the
        // grid. Without a form, nothing triggers a layout on resize.
        FForm = dynamic_cast<TForm*>(Value->Parent());
        if (FForm == nullptr) {
            FForm = dynamic_cast<TForm*>(nUtilForm::AcharFormPai(Value));
        }
        if (FForm != nullptr) {
            // FormResize passes the event on to the handler saved here. If FormResize was still
            // hooked, the block above has already restored the older handler, so setting the same
            // grid twice does not make it call itself.
            FOnResize = FForm->OnResize;
            FForm->OnResize = MakeEvent(this, &TnGerenteDBGrid::FormResize);
        }
        // The new font's metrics have to be ready before ConfigurarColunas below measures titles
        // and values.
        FTM = std::make_unique<TnMetricasTexto>(Value->Font()->ToQFont());
    }
    ConfigurarColunas();
}

void TnGerenteDBGrid::Clear() {
    FItems.clear();
}

void TnGerenteDBGrid::ConfigurarColunas() {
    // Starts afresh, dropping limits and lookup forms held by the old items. ReConfigurarColunas
    // is the variant that keeps the items.
    Clear();
    if (FGrid == nullptr) {
        return;
    }
    TornarPersistentes(FGrid);
    const TBlocoGrade Bloco(FGrid);
    for (Integer I = 0; I < FGrid->Columns()->Count(); ++I) {
        TnColumn* C = FGrid->Columns()->Items(I);
        FItems.push_back(std::make_unique<TnGerenteDBGridItem>(this, C->Field(), C));
    }
}

void TnGerenteDBGrid::RecriarColunas(TObject*) {
    ReConfigurarColunas();
}

void TnGerenteDBGrid::ReConfigurarColunas() {
    // Changes made to the columns below may raise the rebuild event again; the flag ends that
    // recursion at its first step.
    if (FInReConfigurarColunas || FGrid == nullptr) {
        return;
    }
    FInReConfigurarColunas = true;
    // Clears the flag on each way out, including the early return for a closed dataset and an
    // exception.
    struct TFim {
        bool& F;
        ~TFim() { F = false; }
    } Fim{FInReConfigurarColunas};
    TDataSet* D = DataSetDaGrade(FGrid);
    if (D == nullptr || !D->Active()) {
        Clear();
        return;
    }
    TornarPersistentes(FGrid);
    // After a rebuild the old column pointers no longer count. Null also marks an item as free for
    // the matching below.
    for (const auto& I : FItems) {
        I->FColumn = nullptr;
    }
    {
        const TBlocoGrade Bloco(FGrid);
        for (Integer K = 0; K < FGrid->Columns()->Count(); ++K) {
            TnColumn* C = FGrid->Columns()->Items(K);
            TnGerenteDBGridItem* Livre = nullptr;
            // Items are matched by field name, so their lookup form survives the rebuild. The null
            // test makes two columns on the same field take two different items. An item left
            // without a column stays in the list, is passed over by the layout and can be bound
            // again later.
            for (const auto& I : FItems) {
                if (I->FColumn == nullptr && I->FieldName().compare(C->FieldName(), Qt::CaseInsensitive) == 0) {
                    Livre = I.get();
                    break;
                }
            }
            if (Livre != nullptr) {
                // The field is replaced before SetColumn, which passes FField on to
                // ConfigurarColuna.
                Livre->FField = C->Field();
                Livre->SetColumn(C);
            } else {
                FItems.push_back(std::make_unique<TnGerenteDBGridItem>(this, C->Field(), C));
            }
        }
    }
    if (FAutoSize) {
        DoAutoSize();
    }
}

void TnGerenteDBGrid::DoAutoSize() {
    // While a lock is held the call is simply dropped; the last EndUpdate makes up for it.
    if (FUpdateLock > 0 || !FAutoSize || FGrid == nullptr || FGrid->Owner() == nullptr) {
        return;
    }
    const Integer Fixa = FGrid->Options().Contains(dgIndicator) ? FGrid->ColWidths(0) : 0;
    const Integer Linha = FGrid->Options().Contains(dgColLines) ? 1 : 0;
    // Room left for the columns. With a client width of 800, an indicator of 11, column lines and
    // a ColCount of 5, this is 800 - 11 - 5 - 18 = 766.
    Double F = FGrid->ClientWidth() - Fixa - Linha * FGrid->ColCount() - 18;
    Double S = 0;
    bool Iguais = true;
    Double Referencia = 0;
    std::vector<TnGerenteDBGridItem*> Lista;
    for (const auto& I : FItems) {
        if (I->Column() == nullptr) {
            continue;
        }
        // These columns do not take part in the sharing, so their width comes off the room for the
        // rest.
        if (!I->AutoSize() || I->Indice() == 0 || !I->Column()->Visible()) {
            F -= I->Width();
            continue;
        }
        Lista.push_back(I.get());
        S += I->WidthInitial();
        // Zero can mean "none seen yet" because items with weight 0 were passed over above.
        if (Referencia == 0) {
            Referencia = I->Indice();
        } else if (I->Indice() != Referencia) {
            Iguais = false;
        }
    }
    if (Lista.empty() || F == 0 || S == 0) {
        return;
    }
    // Remembered before the widths change, so that MostrarEditor can reopen a cell editor closed
    // by the new layout.
    const bool Editando = FGrid->EditorMode();
    {
        const TBlocoGrade Bloco(FGrid);
        bool Saiu = false;
        // Shares, then removes columns stopped by a limit and shares the rest again. Two columns
        // start at 100 with F = 400 and S = 200; the first has a maximum of 150. Pass one asks 200
        // for each, the first stops at 150 and leaves F = 250, S = 100; pass two gives the second
        // 250. A further pass needs a removal, so the loop ends.
        do {
            if (S == 0) {
                break;
            }
            if (Iguais) {
                for (TnGerenteDBGridItem* I : Lista) {
                    I->WidthAtribuida = static_cast<Integer>(rtl::Round(I->WidthInitial() * F / S));
                }
            } else {
                // With unequal weights the difference between S and F is spread by initial width
                // times weight. Initials 100 and 100, weights 1 and 3, F = 160: G = 0.8, DifIndice
                // 20 and 60, T = 80, R = 40. The parts are 10 and 30, the widths 90 and 70. When
                // there is room to spare the same signs turn round, and the heavier column grows
                // more.
                const Double G = F / S;
                Double T = 0;
                Double R = 0;
                for (TnGerenteDBGridItem* I : Lista) {
                    I->DifIndice = I->WidthInitial() * (1 - G) * I->Indice();
                    T += I->DifIndice;
                    R += I->WidthInitial() * (1 - G);
                }
                for (TnGerenteDBGridItem* I : Lista) {
                    // T is 0 when F equals S; nothing is to be spread then, and the test avoids
                    // dividing by zero.
                    const Double Parte = T != 0 ? I->DifIndice / T * R : 0;
                    I->WidthAtribuida = static_cast<Integer>(rtl::Round(I->WidthInitial() - Parte));
                }
            }
            for (TnGerenteDBGridItem* I : Lista) {
                I->SetWidth(I->WidthAtribuida);
            }
            Saiu = false;
            for (auto It = Lista.begin(); It != Lista.end();) {
                TnGerenteDBGridItem* I = *It;
                if (I->Width() != I->WidthAtribuida) {
                    F -= I->Width();
                    S -= I->WidthInitial();
                    It = Lista.erase(It);
                    Saiu = true;
                } else {
                    ++It;
                }
            }
        } while (!Lista.empty() && Saiu);
    }
    MostrarEditor(Editando);
}

// Opens the editor if it was open before or the grid wants it shown permanently. It does not close
// one.
void TnGerenteDBGrid::MostrarEditor(bool _AEditando) {
    if (FGrid != nullptr && (_AEditando || FGrid->Options().Contains(dgAlwaysShowEditor)) && !FGrid->EditorMode()) {
        FGrid->SetEditorMode(true);
    }
}

void TnGerenteDBGrid::DoLookupVisible() {
    TDataSet* D = DataSetDaGrade(FGrid);
    if (D == nullptr) {
        return;
    }
    for (const auto& I : FItems) {
        TField* F = I->Field();
        if (F == nullptr || F->KeyFields().isEmpty()) {
            continue;
        }
        const QStringList Chaves = Nomes(F->KeyFields());
        // For a composed key such as "A;B" the last field, B, decides, as it is the part the user
        // picks in nDBGridEditButtonClick.
        TField* Chave = Chaves.isEmpty() ? nullptr : D->FindField(Chaves.last());
        if (Chave == nullptr) {
            continue;
        }
        TColumn* ColunaChave = nDBGrid_U::ColunaDoCampo(FGrid, Chave) != nullptr
                                   ? static_cast<TColumn*>(nDBGrid_U::ColunaDoCampo(FGrid, Chave))
                                   : nullptr;
        // A description follows the switch when its key column is visible or has no column at all.
        // If the key column is hidden, the description keeps its present state.
        if (ColunaChave != nullptr && !ColunaChave->Visible()) {
            continue;
        }
        if (F->Lookup() && I->Column() != nullptr) {
            I->Column()->SetVisible(FLookupVisible);
        }
    }
}

void TnGerenteDBGrid::EndUpdate() {
    // Nested blocks count, and the layout runs when the outermost one ends. A surplus call finds
    // the count at 0 and does nothing.
    if (FUpdateLock > 0 && --FUpdateLock == 0) {
        DoAutoSize();
    }
}

// Works in two steps: the first call turns automatic sizing off, and a call with it already off
// brings back the initial widths.
void TnGerenteDBGrid::TamanhoFixo() {
    if (FAutoSize) {
        SetAutoSize(false);
    } else {
        VoltarInicial();
    }
}

void TnGerenteDBGrid::VoltarInicial() {
    for (const auto& I : FItems) {
        if (I->AutoSize() && I->Column() != nullptr) {
            // Set on the column itself, past the limits that the item's SetWidth would apply.
            I->Column()->SetWidth(I->WidthInitial());
        }
    }
}

void TnGerenteDBGrid::SetAutoSize(bool Value) {
    if (Value == FAutoSize) {
        return;
    }
    FAutoSize = Value;
    // Saved after FAutoSize changes, since GravarIni acts on the new value: turning it on deletes
    // the stored widths, turning it off writes the current ones. LerIni(true) below then reads
    // from that same section.
    GravarIni();
    if (Value) {
        DoAutoSize();
    } else {
        LerIni(true);
    }
}

void TnGerenteDBGrid::SetLookupVisible(bool Value) {
    if (Value == FLookupVisible) {
        return;
    }
    FLookupVisible = Value;
    // Showing or hiding columns changes who shares the room, so a layout follows, and the editor
    // state has to be carried across both.
    const bool Editando = FGrid != nullptr && FGrid->EditorMode();
    DoLookupVisible();
    DoAutoSize();
    MostrarEditor(Editando);
}

// Grids without a named form share the section "Padrao".
QString TnGerenteDBGrid::Secao() const {
    TCustomForm* Form = FGrid != nullptr ? nUtilForm::AcharFormPai(FGrid) : nullptr;
    if (Form == nullptr || Form == static_cast<const TControl*>(FGrid) || Form->Name().isEmpty()) {
        return QStringLiteral("Padrao");
    }
    return nUtilArquivo::PegarSecaoIni(Form->Name());
}

void TnGerenteDBGrid::GravarIni() {
    if (FGrid == nullptr || nUtil::EhServidor()) {
        return;
    }
    try {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        const QString S = Secao();
        Ini->WriteBool(S, QStringLiteral("ColunaAuto"), FAutoSize);
        Ini->WriteBool(S, QStringLiteral("LookupVisible"), FLookupVisible);
        for (const auto& I : FItems) {
            if (I->Column() == nullptr || I->FieldName().isEmpty()) {
                continue;
            }
            if (FAutoSize) {
                // Widths are stored for manual sizing. In automatic mode an old key would come
                // back through LerIni as a width nobody chose.
                Ini->DeleteKey(S, I->FieldName());
            } else {
                Ini->WriteInteger(S, I->FieldName(), I->Column()->Width());
            }
        }
        // Qualified, because the bare name would find this method instead of the namespace's
        // routine.
        nUtilArquivo::GravarIni(*Ini);
    } catch (...) {
        // Settings are a convenience: a file that cannot be written loses them.
    }
}

void TnGerenteDBGrid::LerIni(bool _ASoColunas) {
    if (FGrid == nullptr || nUtil::EhServidor()) {
        return;
    }
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    const QString S = Secao();
    // With _ASoColunas true just the widths are read, so SetAutoSize can call this without having
    // its new switch overwritten.
    if (!_ASoColunas) {
        FAutoSize = Ini->ReadBool(S, QStringLiteral("ColunaAuto"), true);
    }
    {
        const TBlocoGrade Bloco(FGrid);
        for (const auto& I : FItems) {
            if (I->Column() == nullptr || I->FieldName().isEmpty() || !Ini->ValueExists(S, I->FieldName())) {
                continue;
            }
            bool Ok = false;
            // Parsed from text so that a bad entry can be told from a number: "120" is used, while
            // "12a" or "-5" leaves the column as it is.
            const Integer W = Ini->ReadString(S, I->FieldName(), QString()).trimmed().toInt(&Ok);
            if (Ok && W >= 0) {
                I->Column()->SetWidth(W);
            }
        }
    }
    if (!_ASoColunas) {
        const bool Visivel = Ini->ReadBool(S, QStringLiteral("LookupVisible"), true);
        if (Visivel != FLookupVisible) {
            FLookupVisible = Visivel;
            DoLookupVisible();
        }
        // In automatic mode the layout has the last word over the widths just read. Within
        // ConfigurarGrid this call is held by the lock and happens at EndUpdate.
        if (FAutoSize) {
            DoAutoSize();
        }
    }
}

void TnGerenteDBGrid::FormResize(TObject* Sender) {
    DoAutoSize();
    if (FOnResize) {
        FOnResize(Sender);
    }
}

void TnGerenteDBGrid::nDBGridEditButtonClick(TObject*) {
    if (FGrid == nullptr) {
        return;
    }
    // With nothing selected the column is null, which ItemDaColuna accepts, and the click ends at
    // the test below.
    TnColumn* Coluna = FGrid->SelectedIndex() >= 0 ? FGrid->Columns()->Items(FGrid->SelectedIndex()) : nullptr;
    TnGerenteDBGridItem* Item = ItemDaColuna(Coluna);
    TnFieldDefinicao* D = Item != nullptr ? Item->Definicao() : nullptr;
    TDataSet* Dados = DataSetDaGrade(FGrid);
    if (D == nullptr || Dados == nullptr) {
        return;
    }
    // A handler on the definition replaces the lookup form altogether, for link controls too.
    if (D->OnButtonClick) {
        TObject* Col = D->Column() != nullptr ? static_cast<TObject*>(D->Column()) : Coluna;
        D->OnButtonClick(Col);
        return;
    }
    if (!EhLink(D->TipoControle())) {
        return;
    }
    TField* Campo = Item->Field();
    // The lookup named by the definition comes first; otherwise the clicked field serves if it is
    // a lookup itself.
    TField* Lookup = D->FieldLookup() != nullptr ? D->FieldLookup() : (Campo->Lookup() ? Campo : nullptr);
    auto* CDS = Lookup != nullptr ? dynamic_cast<TClientDataSet*>(Lookup->LookupDataSet()) : nullptr;
    if (CDS == nullptr) {
        throw Exception(Campo->FieldName() + QStringLiteral(" falta a clientdataset"));
    }
    // Key fields are resolved once per item. The flag is set after both lists are complete, so if
    // FieldByName raises on an unknown name, the next click clears the lists and tries again.
    if (!Item->FChavesMontadas) {
        Item->FKeyFields.clear();
        Item->FLookUpKeyFields.clear();
        for (const QString& N : Nomes(Lookup->KeyFields())) {
            Item->FKeyFields.push_back(Dados->FieldByName(N));
        }
        for (const QString& N : Nomes(Lookup->LookupKeyFields())) {
            Item->FLookUpKeyFields.push_back(CDS->FieldByName(N));
        }
        Item->FChavesMontadas = true;
    }
    // Keys are paired by position; a longer list has its surplus ignored, which keeps the indexes
    // below within both.
    const std::size_t N = std::min(Item->FKeyFields.size(), Item->FLookUpKeyFields.size());
    QStringList Condicoes;
    // All pairs except the last narrow the form: with two keys the first gives a condition and the
    // second is what the user chooses. A single key gives no condition, and null keys are left
    // out.
    for (std::size_t I = 0; I + 1 < N; ++I) {
        if (!Item->FKeyFields[I]->IsNull()) {
            Condicoes << QStringLiteral("(") + Item->FLookUpKeyFields[I]->FieldName() + QStringLiteral(" = ") +
                             nUtil::CampoParaFiltro(Item->FKeyFields[I], QString(), false) + QStringLiteral(")");
        }
    }
    QString Filtro = Condicoes.join(QStringLiteral(" and "));
    if (DepoisCriarFiltro) {
        DepoisCriarFiltro(Coluna, Filtro);
    }
    // The form comes from the data module that owns the lookup dataset, unless SetConsulta has
    // supplied one. It is kept on the item and reused by later clicks.
    if (Item->FConsulta == nullptr) {
        auto* Modulo = dynamic_cast<TnDMClientDataSet*>(CDS->Owner());
        if (Modulo == nullptr) {
            throw Exception(Campo->FieldName() + QStringLiteral(" falta a clientdataset"));
        }
        Item->FConsulta = dynamic_cast<TnFrmConsulta*>(Modulo->CriarForm());
        if (Item->FConsulta == nullptr) {
            throw Exception(Campo->FieldName() + QStringLiteral(" falta a clientdataset"));
        }
    }
    TnFrmConsulta* Consulta = Item->FConsulta;
    Consulta->SetarFiltroPadrao(Filtro, false);
    // Undoes the filter however the method ends, because the same form is used again.
    struct TFim {
        TnFrmConsulta* C;
        ~TFim() { C->RetornarAoPadrao(); }
    } Fim{Consulta};
    if (Consulta->ShowModal() != mrOk) {
        return;
    }
    // All values are read before a key is written, so an event that moves the lookup dataset
    // cannot mix keys of two records.
    QVariantList Valores;
    for (std::size_t I = 0; I < N; ++I) {
        Valores << Item->FLookUpKeyFields[I]->Value();
    }
    // Reached after confirmation, so cancelling the form does not put the row into edit.
    if (Dados->State() != dsEdit && Dados->State() != dsInsert) {
        Dados->Edit();
    }
    for (std::size_t I = 0; I < N; ++I) {
        TField* K = Item->FKeyFields[I];
        if (K->ReadOnly()) {
            continue;
        }
        // An annotation adds to the text already there: "AB" with a chosen "12" becomes "AB12".
        // Its other keys are replaced as usual.
        if (D->TipoControle() == ntcLinkAnnotation && I + 1 == N) {
            K->SetAsString(K->AsString() + Valores[static_cast<qsizetype>(I)].toString());
        } else {
            K->SetValue(Valores[static_cast<qsizetype>(I)]);
        }
    }
}

// ---- Routines ---------------------------------------------------------------------------------------

namespace nUtilGrid {

// Works from the definition to the column, then to the item. Width and content are settled first,
// since the limits stored in Item derive from them; the field events are hooked after that. Item
// may be null, which leaves out the limits. A column without a field or definition stays
// untouched.
void ConfigurarColuna(TnColumn* Column, TField* Field, TnGerenteDBGridItem* Item, const TnMetricasTexto& TM) {
    if (Column == nullptr || Field == nullptr) {
        return;
    }
    TnFieldDefinicao* D = DefinicaoDe(Field);
    if (D == nullptr) {
        return;
    }
    TnDBGrid* Grid = Column->Grid();
    D->DoAntesConfigurar(Grid);

    // Link controls and fields with a click handler need the button to be usable at all, so they
    // override the style in the definition. A lookup without either gets no button.
    const bool Reticencias = EhLink(D->TipoControle()) || D->GridEditStyle() == esEllipsis || bool(D->OnButtonClick);
    Column->SetButtonStyle(Reticencias ? cbsEllipsis : Field->Lookup() ? cbsNone : D->GridButtonStyle());

    const TFieldType Tipo = D->TipoDadoOriginal();
    Integer LarguraExibicao = 0;
    // The first run records the width in the definition and later runs start from that record.
    // Starting from the current width would build on what the last layout left behind.
    if (D->ColumnWidthOriginal() != 0) {
        Column->SetWidth(D->ColumnWidthOriginal());
        LarguraExibicao = Field->DisplayWidth();
    } else {
        Integer W = Column->Width();
        // Replaces just these exact widths: a smallint column of 64 becomes 32, while one of 70
        // stays at 70.
        if (Tipo == ftSmallint && W == 64) {
            W = 32;
        } else if (Tipo == ftFloat && W == 64) {
            W = 84;
        } else if ((Tipo == ftBCD || Tipo == ftFMTBcd) && W == 202) {
            W = 84;
        }
        if (W != Column->Width()) {
            Column->SetWidth(W);
        }
        D->SetColumnWidthOriginal(W);
    }
    const Integer W = Column->Width();

    // Above 0 it fixes the column to that many digit widths. A ftDate field with a partial date
    // type stays at 0 and is sized like other text.
    Integer Digitos = 0;
    if (Tipo == ftDateTime || Tipo == ftTimeStamp) {
        Digitos = 18;
    } else if (Tipo == ftTime) {
        Digitos = 8;
    } else if (Tipo == ftDate && D->TipoData() == ntdNenhum) {
        Digitos = 10;
    }
    const QString Titulo = Column->Title()->Caption();
    // Such narrow columns keep their width and limits and take no part in automatic sizing.
    const bool Minuscula = Titulo.size() <= 1 && Field->Size() < 2;

    if (Field->Required()) {
        Column->SetTituloNegrito(true);
    }
    if (Column->TabStop() != D->TabStop()) {
        Column->SetTabStop(D->TabStop());
    }
    if (Column->Enabled() != D->Enabled()) {
        Column->SetEnabled(D->Enabled());
    }

    const Integer LarguraTitulo = TM.Largura(Titulo);
    Integer Necessaria = Minuscula ? 0 : std::max(W, LarguraTitulo);
    TStrings* Valores = D->NomesValores();
    if (Valores != nullptr && Valores->Count() > 0) {
        Column->SetAlignment(taLeftJustify);
        // A check list can show several names at once, so the widths of all names with separators
        // are added up. The other branch shows one name at a time and needs the widest.
        if (D->TipoControle() == ntcCheckListBox) {
            if (!Minuscula) {
                Integer Soma = 0;
                for (Integer I = 0; I < Valores->Count(); ++I) {
                    Soma += TM.Largura(Valores->Names(I) + QStringLiteral(", "));
                }
                Necessaria = std::max(Necessaria, Soma);
            }
            Field->OnGetText = MakeEvent(D, &TnFieldDefinicao::FieldCheckListBoxGetTextEvent);
        } else {
            if (!Minuscula) {
                Column->PickList()->Clear();
                for (Integer I = 0; I < Valores->Count(); ++I) {
                    Column->PickList()->Add(Valores->Names(I));
                    Necessaria = std::max(Necessaria, TM.Largura(Valores->Names(I)));
                }
            }
            Field->OnGetText = MakeEvent(D, &TnFieldDefinicao::FieldComboBoxGetTextEvent);
            Field->OnSetText = MakeEvent(D, &TnFieldDefinicao::FieldComboBoxSetTextEvent);
        }
    }
    const bool ComBotao = Column->ButtonStyle() != cbsNone;
    // Room for the button. It is taken off again where the minimum is computed.
    if (ComBotao) {
        Necessaria += 20;
    }
    // The overhang is counted once per text, not per digit. With a zero of 8 and an overhang of 1,
    // ten digits need 7 * 10 + 1 = 71, plus the margin of 8: 79.
    const Integer Zero = TM.LarguraZero() - TM.Overhang();
    if (Digitos > 0) {
        Column->SetWidth(Zero * Digitos + TM.Overhang() + 8);
    } else if (!Minuscula) {
        Necessaria = std::max(Necessaria, 20);
        // Widens but does not narrow, so an original width larger than the content is kept.
        if (Column->Width() < Necessaria) {
            Column->SetWidth(Necessaria);
        }
    }

    if (Item != nullptr) {
        // Taken after all widening: DoAutoSize shares in proportion to this value and
        // VoltarInicial returns to it.
        Item->SetWidthInitial(Column->Width());
        Integer Min = Item->MinWidth();
        Integer Max = Item->MaxWidth();
        Double Indice = 1.0;
        if (!Minuscula) {
            if (Digitos > 0) {
                Min = Zero * Digitos + TM.Overhang() + 4;
                // A date column may grow as far as its title needs and no further: minimum 75 and
                // title 110 give 110, title 60 gives 75.
                Max = std::max(Min, LarguraTitulo);
            } else {
                const Integer L = D->MaxLength() >= 1 ? D->MaxLength()
                                  : LarguraExibicao != 0 ? LarguraExibicao
                                                         : Field->DisplayWidth();
                // Characters that must stay visible: three fifths for numbers, a third for text.
                // Text of 60 gives 20; a number of 10 gives 6, raised to 7 for ftInteger. Text of
                // 300 gives 100 and is cut to 35 below. Lookups keep a third of the result, by
                // integer division.
                Integer C = static_cast<Integer>(rtl::Round(EhNumerico(Tipo) ? L * 3 / 5.0 : L / 3.0));
                if (Tipo == ftSmallint) {
                    C = std::max(C, 4);
                } else if (Tipo == ftInteger) {
                    C = std::max(C, 7);
                } else if (Tipo == ftFloat || Tipo == ftBCD || Tipo == ftFMTBcd) {
                    C = std::max(C, 12);
                }
                C = std::min(C, 35);
                if (Field->Lookup()) {
                    C /= 3;
                }
                // The minimum does not exceed the initial width here, so a column set narrow on
                // purpose is not forced wider; a button may raise it in the next step.
                Min = std::min(Item->WidthInitial(), Zero * C + TM.Overhang() + 4);
                if (ComBotao) {
                    Min = std::max(Min, Necessaria - 20);
                }
                // Longer texts get a greater weight and so absorb more of each width change. Below
                // 20 the weight stays 1; a lookup of length 50 ends at 2 * 2 = 4.
                if (L >= 20 && L <= 40) {
                    Indice = 1.5;
                } else if (L >= 41 && L <= 60) {
                    Indice = 2;
                } else if (L >= 61 && L <= 100) {
                    Indice = 3;
                } else if (L > 100) {
                    Indice = 4;
                }
            }
        }
        if (Field->Lookup()) {
            Indice *= 2;
        }
        Item->Configurar(Min, Max, Indice, !Minuscula);
    }

    // Dates typed in part are completed on every date column; partial dates also show their text.
    if (D->TipoData() != ntdNenhum || EhDataHora(Tipo)) {
        const auto Get = MakeEvent(D, &TnFieldDefinicao::FieldDateGetTextEvent);
        const auto Set = MakeEvent(D, &TnFieldDefinicao::FieldDateSetTextEvent);
        // The previous handler is kept in the definition for the date handler. Without the
        // comparison, a second configuration would save the date handler as its own predecessor.
        if (D->TipoData() != ntdNenhum && !(Field->OnGetText == Get)) {
            D->FOnFieldDateGetTextEvent = Field->OnGetText;
            Field->OnGetText = Get;
        }
        if (!(Field->OnSetText == Set)) {
            D->FOnFieldDateSetTextEvent = Field->OnSetText;
            Field->OnSetText = Set;
        }
    }

    if (Field->Lookup() && !Reticencias) {
        // Both are changed, because the next configuration copies TabStop from the definition to
        // the column.
        D->SetTabStop(false);
        Column->SetTabStop(false);
    }
    D->DoDepoisConfigurar(Grid);
}

void ConfigurarGrid(TnDBGrid* Grid, TnGerenteDBGrid* Gerente) {
    TDataSet* D = DataSetDaGrade(Grid);
    if (D == nullptr || D->FieldCount() == 0) {
        return;
    }
    for (Integer I = 0; I < D->FieldCount(); ++I) {
        // Covers fields without a column as well, and comes before the columns, whose
        // configuration uses the definitions.
        if (TnFieldDefinicao* Def = DefinicaoDe(D->Fields()->Fields(I))) {
            Def->SetControl(Grid);
        }
    }
    TornarPersistentes(Grid);
    const TBlocoGrade Bloco(Grid);
    if (Gerente == nullptr) {
        const TnMetricasTexto TM(Grid->Font()->ToQFont());
        for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
            TnColumn* C = Grid->Columns()->Items(I);
            ConfigurarColuna(C, C->Field(), nullptr, TM);
        }
        return;
    }
    // Holds the layout until the items exist and the ini is read. FimGerente is declared after
    // Bloco and so destroyed first, which puts the single layout inside the grid's update block.
    Gerente->BeginUpdate();
    struct TFimGerente {
        TnGerenteDBGrid* G;
        ~TFimGerente() { G->EndUpdate(); }
    } FimGerente{Gerente};
    Gerente->SetGrid(Grid);
    Gerente->LerIni(false);
}

void MoverColuna(TnDBGrid* Grid, Integer _AInicio, bool _AAvancar, TBasicAction* _AInsert, TBasicAction* _ANext,
                 TBasicAction* _APrior, TBasicAction* _APost) {
    TDataSet* D = DataSetDaGrade(Grid);
    const Integer Count = Grid != nullptr ? Grid->Columns()->Count() : 0;
    if (D == nullptr || Count == 0) {
        return;
    }
    auto Executar = [](TBasicAction* A) {
        if (A != nullptr) {
            A->Execute();
        }
    };
    // From outside the range, as with -1, there is no column to come back to, so the stop at C
    // must not apply; otherwise column 0 could not be chosen.
    const bool Fora = _AInicio < 0 || _AInicio >= Count;
    const Integer C = std::clamp(_AInicio, 0, Count - 1);
    Integer I = _AInicio;
    // Twice round the columns at most: started outside, none may have a tab stop.
    for (Integer Passos = 0;; ++Passos) {
        if (Passos > 2 * Count + 1) {
            return;
        }
        I += _AAvancar ? 1 : -1;
        if (I >= Count) {
            const bool AutoInsert = TnDataSetHelper::GetAutoInsert(D);
            if (D->State() == dsInsert) {
                Executar(_APost);
                // If the record is still in insert state the post did not go through, and a new
                // insert would lose the user's place in it.
                if (AutoInsert && D->State() != dsInsert) {
                    Executar(_AInsert);
                }
            } else {
                Executar(_APost);
                if (AutoInsert) {
                    Executar(_ANext);
                }
            }
            I = 0;
        } else if (I < 0) {
            Executar(_APost);
            if (TnDataSetHelper::GetAutoInsert(D)) {
                Executar(_APrior);
            }
            I = Count - 1;
        }
        // Back at the start with no other tab stop: the selection stays. A wrap on the way has
        // already run its post and move actions.
        if (I == C && !Fora) {
            return;
        }
        if (Grid->Columns()->Items(I)->TabStop()) {
            break;
        }
    }
    // Clear expressions run for all fields before the selection changes and value expressions
    // after it. Neither runs when the walk found no column.
    for (Integer K = 0; K < D->FieldCount(); ++K) {
        TnFieldExpressionExecutor::ExecuteDatasetClearExpression(D->Fields()->Fields(K));
    }
    Grid->SetSelectedIndex(I);
    for (Integer K = 0; K < D->FieldCount(); ++K) {
        TnFieldExpressionExecutor::ExecuteDatasetValueExpression(D->Fields()->Fields(K));
    }
}

void MoverColunaGrid(TnDBGrid* Grid, bool _AAvancar, TBasicAction* _AInsert, TBasicAction* _ANext,
                     TBasicAction* _APrior, TBasicAction* _APost) {
    if (Grid != nullptr) {
        MoverColuna(Grid, Grid->SelectedIndex(), _AAvancar, _AInsert, _ANext, _APrior, _APost);
    }
}

void SelecionarPrimeiraColuna(TnDBGrid* Grid) {
    // Starting before the first column makes index 0 the first candidate. The null actions mean
    // that a wrap posts and moves nothing.
    MoverColuna(Grid, -1, true, nullptr, nullptr, nullptr, nullptr);
}

void PegarCamposGrid(TnDBGrid* Grid, QStringList& _AValores) {
    // The first entry tells lists apart: "C" for column names, "V" for values, which
    // SetarValoresGrid checks. The data therefore starts at index 1.
    _AValores = QStringList{QStringLiteral("C")};
    for (Integer I = 0; Grid != nullptr && I < Grid->Columns()->Count(); ++I) {
        _AValores << Grid->Columns()->Items(I)->FieldName();
    }
}

void PegarValoresGrid(TnDBGrid* Grid, QStringList& _AValores, const QStringList* _ANomes) {
    _AValores = QStringList{QStringLiteral("V")};
    TDataSet* D = DataSetDaGrade(Grid);
    if (_ANomes != nullptr) {
        for (const QString& N : *_ANomes) {
            TField* F = D != nullptr ? D->FindField(N) : nullptr;
            // An unknown name adds an empty text instead of being skipped, so values stay in step
            // with the names.
            _AValores << (F != nullptr ? F->Text() : QString());
        }
        return;
    }
    for (Integer I = 0; Grid != nullptr && I < Grid->Columns()->Count(); ++I) {
        TField* F = Grid->Columns()->Items(I)->Field();
        _AValores << (F != nullptr ? F->Text() : QString());
    }
}

void SetarValoresGrid(TnDBGrid* Grid, const QStringList& _AValores, const QStringList* _ANomes) {
    // Tested before any field is touched, so a list of names is rejected without a partly filled
    // row.
    if (_AValores.isEmpty() || _AValores[0] != QLatin1String("V")) {
        throw Exception(QStringLiteral("Registro nao é de valores"));
    }
    TDataSet* D = DataSetDaGrade(Grid);
    if (D == nullptr) {
        return;
    }
    // A dataset was found, so Grid is not null here even when the names are given.
    const Integer Total = _ANomes != nullptr ? static_cast<Integer>(_ANomes->size()) : Grid->Columns()->Count();
    // Stops at the shorter of the two lists; I + 1 steps over the "V" mark.
    for (Integer I = 0; I < Total && I + 1 < _AValores.size(); ++I) {
        TField* F = _ANomes != nullptr ? D->FindField((*_ANomes)[I]) : Grid->Columns()->Items(I)->Field();
        // A description column follows its key fields and takes no text of its own.
        if (F != nullptr && !F->Lookup()) {
            F->SetEditText(_AValores[I + 1]);
        }
    }
}

}  // namespace nUtilGrid
