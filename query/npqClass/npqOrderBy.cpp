/*
 * Keeps the sort orders of a query as two nested lists, an order-by holding sequences and a
 * sequence holding fields, and turns them into a combo-box parameter. Entries are looked up by
 * alias and marked as removed rather than taken out, so positions stay valid and a later add can
 * reuse a slot. Elements read from a stream find their parent through SetParentComponent, which
 * hands them to that parent's Load method. Each list frees its elements; an element freed
 * elsewhere takes itself out through its parent pointer, so list and pointer must change together.
 */
#include "query/npqClass/npqOrderBy.h"

#include <algorithm>
#include <utility>

#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"

using npqNames::RaiseAttach;
using npqNames::WrongParent;

namespace {

// RegisterClasses runs while this static is initialised; the comma expression only gives it a
// value to hold. Streams name these classes, so they are registered before any is read.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnpqOrderByField::StaticClass(), TnpqOrderBySeq::StaticClass(),
                      TnpqPowerOrderBy::StaticClass()}),
     true);

// The first live entry with that alias, else (unless ForceNew) the first removed one; -1 when
// neither exists.
template <class T, class A>
Integer FindReusable(const std::vector<T*>& List, const QString& Alias, bool ForceNew, A&& AliasOf) {
    // Slots can be null, since SetFields and SetSeqs accept a null value, so every walk over these
    // lists tests for it.
    for (std::size_t I = 0; I < List.size(); ++I) {
        if (List[I] != nullptr && !List[I]->IsDeleted && npqNames::Same(AliasOf(List[I]), Alias)) {
            return static_cast<Integer>(I);
        }
    }
    // ForceNew only bars the reuse of a removed entry; a live match has been returned above even
    // then. With A removed and B live, "b" gives 1, and "C" gives 0, or -1 with ForceNew.
    if (!ForceNew) {
        for (std::size_t I = 0; I < List.size(); ++I) {
            if (List[I] != nullptr && List[I]->IsDeleted) {
                return static_cast<Integer>(I);
            }
        }
    }
    return -1;
}

}  // namespace

// ---- Fields -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqOrderByField) {
    P.String("Alias", &TnpqOrderByField::Alias, &TnpqOrderByField::SetAlias);
    // The default has to equal FSort's initial value: a stream that leaves Sort out leaves the
    // field as it was constructed.
    P.Enum("Sort", &TnpqOrderByField::Sort, &TnpqOrderByField::SetSort).Default(npqSortFldAscending);
}

TnpqOrderByField::TnpqOrderByField(TComponent* /*AOwner*/) : TComponent(nullptr) {}

// FreeAll and ReplaceAt clear the parent before they delete, so this detaches only a field that is
// freed from elsewhere.
TnpqOrderByField::~TnpqOrderByField() {
    if (FParent != nullptr) {
        FParent->DetachField(this);
    }
}

TComponent* TnpqOrderByField::GetParentComponent() const {
    return FParent;
}

// A null Value also fails the cast and is reported as "nil". RaiseAttach does not return, so Seq
// is valid after the test.
void TnpqOrderByField::SetParentComponent(TComponent* Value) {
    auto* Seq = dynamic_cast<TnpqOrderBySeq*>(Value);
    if (Seq == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Seq->LoadField(this);
}

// ---- Sequences ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqOrderBySeq) {
    P.String("Alias", &TnpqOrderBySeq::Alias, &TnpqOrderBySeq::SetAlias);
}

TnpqOrderBySeq::TnpqOrderBySeq(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqOrderBySeq::~TnpqOrderBySeq() {
    // The fields go first, with their parent cleared, so none of them calls back into this
    // sequence while it is being destroyed.
    Clear();
    if (FParent != nullptr) {
        FParent->DetachSeq(this);
    }
}

bool TnpqOrderBySeq::IsFieldIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < Count()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de campo [%1] não existe").arg(iIndex));
    }
    return false;
}

// Can answer nullptr for an index in range too, when the slot is empty; a removed field is
// returned like a live one.
TnpqOrderByField* TnpqOrderBySeq::GetFields(Integer Index) const {
    return IsFieldIndex(Index) ? FFields[Index] : nullptr;
}

void TnpqOrderBySeq::SetFields(Integer Index, TnpqOrderByField* Value) {
    // Putting a field where it already stands must stop here, because ReplaceAt frees the old
    // entry, which would be Value itself.
    if (!IsFieldIndex(Index) || FFields[Index] == Value) {
        return;
    }
    npqNames::ReplaceAt(FFields, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqOrderByField* Item) { Item->Parent()->DetachField(Item); });
}

// Both indexes are checked before anything moves, so a failing call leaves the order as it was.
// ShowError has no say here.
void TnpqOrderBySeq::Exchange(Integer Index1, Integer Index2) {
    for (const Integer I : {Index1, Index2}) {
        if (I < 0 || I >= Count()) {
            rtl::ListIndexError(I);
        }
    }
    std::swap(FFields[Index1], FFields[Index2]);
}

bool TnpqOrderBySeq::HasField() const {
    return std::any_of(FFields.begin(), FFields.end(),
                       [](const TnpqOrderByField* F) { return F != nullptr && !F->IsDeleted; });
}

void TnpqOrderBySeq::Clear() {
    npqNames::FreeAll(FFields);
}

// Marks the fields only: Count and the positions stay the same, and AddField can take the slots
// again one by one.
void TnpqOrderBySeq::DeleteFields() {
    for (TnpqOrderByField* F : FFields) {
        if (F != nullptr) {
            F->IsDeleted = true;
        }
    }
}

// With "Nome" removed at 0 and "Data" live at 1, adding "Valor" takes over slot 0 and answers 0;
// with _AForceNew it is appended and answers 2.
Integer TnpqOrderBySeq::AddField(const QString& _AAlias, TnpqFldSort _ASort, bool _AForceNew) {
    Integer Index = FindReusable(FFields, _AAlias, _AForceNew, [](const TnpqOrderByField* F) { return F->Alias(); });
    TnpqOrderByField* Field = nullptr;
    if (Index >= 0) {
        Field = FFields[Index];
    } else {
        Field = new TnpqOrderByField();
        FFields.push_back(Field);
        Index = Count() - 1;
    }
    // Everything is set for new and reused fields alike, so a revived slot keeps neither the alias
    // nor the direction of the removed field.
    Field->SetParent(this);
    Field->SetAlias(_AAlias);
    Field->SetSort(_ASort);
    Field->IsDeleted = false;
    return Index;
}

Integer TnpqOrderBySeq::AddField(const TnpqOrderByField* _AField, bool _AForceNew) {
    return AddField(_AField->Alias(), _AField->Sort(), _AForceNew);
}

// With _AIsDeleted, removed fields match as well as live ones, and the lowest position wins even
// when a live field of that alias follows.
Integer TnpqOrderBySeq::GetFieldAliasIndex(const QString& _AAlias, bool _AIsDeleted) const {
    for (std::size_t I = 0; I < FFields.size(); ++I) {
        const TnpqOrderByField* F = FFields[I];
        if (F != nullptr && (_AIsDeleted || !F->IsDeleted) && npqNames::Same(F->Alias(), _AAlias)) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

TnpqOrderByField* TnpqOrderBySeq::Field(const QString& _AAlias) const {
    const Integer I = GetFieldAliasIndex(_AAlias, false);
    return I >= 0 ? FFields[I] : nullptr;
}

void TnpqOrderBySeq::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqOrderBySeq*>(Source);
    // Assigning a sequence to itself must stop before Clear, which would free the very fields to
    // be copied.
    if (From == nullptr || From == this) {
        return;
    }
    Clear();
    FAlias = From->FAlias;
    for (const TnpqOrderByField* F : From->FFields) {
        if (F != nullptr && !F->IsDeleted) {
            // Removed fields are not copied, so positions can move down: with A removed at 0, B
            // goes from 1 to 0. Live fields that share an alias merge into one, which takes the
            // last direction.
            AddField(F, false);
        }
    }
}

void TnpqOrderBySeq::LoadField(TComponent* cField) {
    npqNames::AttachStreamed(cField, [&] {
        auto* Field = dynamic_cast<TnpqOrderByField*>(cField);
        // Thrown inside the callback so that AttachStreamed turns it into the "Erro: ..." form,
        // like any other failure to join.
        if (Field == nullptr) {
            throw EInvalidCast(WrongParent(cField, this));
        }
        if (Field->Parent() != nullptr && Field->Parent() != this) {
            Field->Parent()->DetachField(Field);
        }
        Field->SetParent(this);
        // A field already listed is not added again; listed twice, it would be freed twice by
        // Clear.
        if (std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) {
            FFields.push_back(Field);
        }
    });
}

void TnpqOrderBySeq::DetachField(TnpqOrderByField* Field) {
    npqNames::Detach(FFields, Field);
}

TComponent* TnpqOrderBySeq::GetParentComponent() const {
    return FParent;
}

void TnpqOrderBySeq::SetParentComponent(TComponent* Value) {
    auto* OrderBy = dynamic_cast<TnpqPowerOrderBy*>(Value);
    if (OrderBy == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    OrderBy->LoadSeq(this);
}

void TnpqOrderBySeq::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqOrderByField* F : FFields) {
        if (F != nullptr && !F->IsDeleted) {
            Proc(F);
        }
    }
}

// ---- Order-by -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqPowerOrderBy) {
    P.Integer("Selected", &TnpqPowerOrderBy::Selected, &TnpqPowerOrderBy::SetSelected).Default(-1);
}

// The parameter exists from the start and HoldSlot asks for news of its release; ConfigParams,
// Assign and GetChildren use FParam without a null test.
TnpqPowerOrderBy::TnpqPowerOrderBy(TComponent* /*AOwner*/) : TComponent(nullptr) {
    npqNames::HoldSlot(this, FParam, new TnpqParamItem());
}

TnpqPowerOrderBy::~TnpqPowerOrderBy() {
    Clear();
    // FreeSlot empties the slot and ends the notification before it deletes, so Notification does
    // not put a fresh parameter into an order-by that is going away.
    npqNames::FreeSlot(this, FParam);
    // The user's own order is not in FSeqs, so Clear has not freed it. Its parent is cleared to
    // keep its destructor from calling DetachSeq.
    if (FCustomSeq != nullptr) {
        FCustomSeq->SetParent(nullptr);
        delete FCustomSeq;
    }
}

// The sequence stays out of FSeqs, so counts, lookups and the parameter's list do not see it. Its
// parent is set all the same, so that DetachSeq hears when it is freed elsewhere.
TnpqOrderBySeq* TnpqPowerOrderBy::EnsureCustomSeq() {
    if (FCustomSeq == nullptr) {
        FCustomSeq = new TnpqOrderBySeq();
        FCustomSeq->SetParent(this);
        FCustomSeq->SetAlias(QStringLiteral("Personalizar"));
    }
    return FCustomSeq;
}

// The -1 and -2 that Selected may hold are not indexes and fail here, with an exception while
// ShowError is on; sort them out before using Selected as a position.
bool TnpqPowerOrderBy::IsSeqIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < Count()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de seqüência [%1] não existe").arg(iIndex));
    }
    return false;
}

TnpqOrderBySeq* TnpqPowerOrderBy::GetSeqs(Integer Index) const {
    return IsSeqIndex(Index) ? FSeqs[Index] : nullptr;
}

void TnpqPowerOrderBy::SetSeqs(Integer Index, TnpqOrderBySeq* Value) {
    if (!IsSeqIndex(Index) || FSeqs[Index] == Value) {
        return;
    }
    npqNames::ReplaceAt(FSeqs, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqOrderBySeq* Item) { Item->Parent()->DetachSeq(Item); });
}

bool TnpqPowerOrderBy::HasSeq() const {
    return std::any_of(FSeqs.begin(), FSeqs.end(),
                       [](const TnpqOrderBySeq* S) { return S != nullptr && !S->IsDeleted && S->HasField(); });
}

// Only the listed sequences go; Selected, the parameter and the user's own order stay.
void TnpqPowerOrderBy::Clear() {
    npqNames::FreeAll(FSeqs);
}

void TnpqPowerOrderBy::DeleteSeqs() {
    for (TnpqOrderBySeq* S : FSeqs) {
        if (S != nullptr) {
            S->IsDeleted = true;
        }
    }
}

// A reused sequence, live or revived, keeps the fields it has; only its parent, alias and removed
// mark are set. The overload below replaces the fields through Assign.
Integer TnpqPowerOrderBy::AddSeq(const QString& _AAlias, bool _AForceNew) {
    Integer Index = FindReusable(FSeqs, _AAlias, _AForceNew, [](const TnpqOrderBySeq* S) { return S->Alias(); });
    TnpqOrderBySeq* Seq = nullptr;
    if (Index >= 0) {
        Seq = FSeqs[Index];
    } else {
        Seq = new TnpqOrderBySeq();
        FSeqs.push_back(Seq);
        Index = Count() - 1;
    }
    Seq->SetParent(this);
    Seq->SetAlias(_AAlias);
    Seq->IsDeleted = false;
    return Index;
}

Integer TnpqPowerOrderBy::AddSeq(const TnpqOrderBySeq* _ASeq, bool _AForceNew) {
    const Integer Index = AddSeq(_ASeq->Alias(), _AForceNew);
    // Assign only reads its source, so the const_cast changes nothing in _ASeq. If the slot found
    // is _ASeq itself, Assign does nothing.
    FSeqs[Index]->Assign(const_cast<TnpqOrderBySeq*>(_ASeq));
    return Index;
}

Integer TnpqPowerOrderBy::GetSeqAliasIndex(const QString& _AAlias, bool _AIsDeleted) const {
    const QString Alias = npqNames::Cut(_AAlias);
    for (std::size_t I = 0; I < FSeqs.size(); ++I) {
        const TnpqOrderBySeq* S = FSeqs[I];
        // Sequence aliases are stored at full length, unlike those of fields, so both sides are
        // cut here: names that agree in their first 128 characters are the same.
        if (S != nullptr && (_AIsDeleted || !S->IsDeleted) && npqNames::Same(npqNames::Cut(S->Alias()), Alias)) {
            return static_cast<Integer>(I);
        }
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Apelido de seqüência [%1] não existe").arg(_AAlias));
    }
    return -1;
}

// A missing alias gives nullptr only with ShowError off; otherwise GetSeqAliasIndex raises.
// TnpqOrderBySeq::Field never does.
TnpqOrderBySeq* TnpqPowerOrderBy::Seq(const QString& _AAlias) const {
    const Integer I = GetSeqAliasIndex(_AAlias, false);
    return I >= 0 ? FSeqs[I] : nullptr;
}

void TnpqPowerOrderBy::ConfigParams() {
    auto* Query = dynamic_cast<TnpqQuery*>(FParent);
    if (Query == nullptr) {
        return;
    }
    QString List;
    for (std::size_t I = 0; I < FSeqs.size(); ++I) {
        const TnpqOrderBySeq* S = FSeqs[I];
        if (S != nullptr && !S->IsDeleted && S->HasField()) {
            // The number is the position in FSeqs, not in the text, because it has to serve as
            // Selected. With "Nome" at 0, a removed one at 1 and "Valor" at 2, the list is
            // "Nome=0;Valor=2;".
            List += S->Alias() + u'=' + QString::number(I) + u';';
        }
    }
    FParam->Expressoes()->Clear();
    // An empty alias marks a parameter not yet set up. The alias is given after this block, so
    // later calls keep the value and settings it has by then, including those of a parameter that
    // came with an alias.
    if (FParam->Alias().isEmpty()) {
        FParam->SetValue(List.isEmpty() ? QStringLiteral("-1") : QString::number(FSelected));
        FParam->SetParType(npqptOrderBy);
        // The query "Step_1", in any case of A-Z, gets the plain caption; "Clientes" gets "Ordenar
        // Clientes".
        FParam->SetCaption(npqNames::Same(Query->QueryName(), QStringLiteral("Step_1"))
                               ? QStringLiteral("Ordenar")
                               : QStringLiteral("Ordenar ") + Query->QueryName());
        FParam->SetCtrlType(ntcComboBox);
        FParam->SetComboBoxStyle(csDropDownList);
        FParam->SetMask(QString());
        FParam->SetPosition(50);
        FParam->SetNaoGravarValorIni(false);
        FParam->SetVisible(true);
        FParam->SetConsult(QString());
        FParam->SetConsultFields(QString());
        FParam->SetConsultFiltroAdic(QString());
        FParam->SetConsultMultSelect(false);
        FParam->SetHint(QStringLiteral("Configure a ordenação do relatório."));
    }
    // Set on every call, so it follows a renamed query, but only after the test above, which
    // relies on it still being empty the first time.
    FParam->SetAlias(QStringLiteral("o") + Query->QueryName());
    // List is empty or ends in ";", so the two fixed choices can follow it directly.
    FParam->SetCtrlNameValues(List + QStringLiteral("Nenhum=-1;Personalizar=-2"));
}

void TnpqPowerOrderBy::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqPowerOrderBy*>(Source);
    if (From == nullptr || From == this) {
        return;
    }
    Clear();
    FSelected = From->FSelected;
    for (const TnpqOrderBySeq* S : From->FSeqs) {
        if (S != nullptr && !S->IsDeleted) {
            AddSeq(S, false);
        }
    }
    // Copied into this order-by's own parameter, not shared, as each order-by frees the one it
    // holds.
    FParam->Assign(From->FParam);
}

void TnpqPowerOrderBy::LoadSeq(TComponent* cSeq) {
    npqNames::AttachStreamed(cSeq, [&] {
        auto* Seq = dynamic_cast<TnpqOrderBySeq*>(cSeq);
        if (Seq == nullptr) {
            throw EInvalidCast(WrongParent(cSeq, this));
        }
        if (Seq->Parent() != nullptr && Seq->Parent() != this) {
            Seq->Parent()->DetachSeq(Seq);
        }
        Seq->SetParent(this);
        if (std::find(FSeqs.begin(), FSeqs.end(), Seq) == FSeqs.end()) {
            FSeqs.push_back(Seq);
        }
    });
}

void TnpqPowerOrderBy::LoadParam(TComponent* cParam) {
    npqNames::AttachStreamed(cParam, [&] {
        auto* Item = dynamic_cast<TnpqParamItem*>(cParam);
        if (Item == nullptr) {
            throw EInvalidCast(WrongParent(cParam, this));
        }
        // The parameter already held is left alone; for any other, HoldSlot frees the one it
        // replaces.
        if (Item == FParam) {
            return;
        }
        if (Item->Parent() != nullptr) {
            // The item leaves its former parent's list first, so that this slot becomes its only
            // owner.
            Item->Parent()->DetachParam(Item);
            Item->SetParent(nullptr);
        }
        npqNames::HoldSlot(this, FParam, Item);
    });
}

void TnpqPowerOrderBy::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent == FParam) {
        // The parameter is already being freed, so the slot is emptied first: HoldSlot deletes
        // whatever it still finds there.
        FParam = nullptr;
        inherited::Notification(AComponent, Operation);
        npqNames::HoldSlot(this, FParam, new TnpqParamItem());
        return;
    }
    inherited::Notification(AComponent, Operation);
}

// Neither frees Seq nor clears its parent. For the user's own order the list search finds nothing
// and only the pointer is dropped, so EnsureCustomSeq can make a new one.
void TnpqPowerOrderBy::DetachSeq(TnpqOrderBySeq* Seq) {
    npqNames::Detach(FSeqs, Seq);
    if (Seq == FCustomSeq) {
        FCustomSeq = nullptr;
    }
}

TComponent* TnpqPowerOrderBy::GetParentComponent() const {
    return FParent;
}

// The two possible parents take the order-by through different methods, a query by LoadOrderBy and
// a definition by AttachOrderBy; any other parent, or none, raises.
void TnpqPowerOrderBy::SetParentComponent(TComponent* Value) {
    if (auto* Query = dynamic_cast<TnpqQuery*>(Value)) {
        Query->LoadOrderBy(this);
    } else if (auto* Definition = dynamic_cast<TnpqPowerQuery*>(Value)) {
        Definition->AttachOrderBy(this);
    } else {
        RaiseAttach(WrongParent(this, Value));
    }
}

void TnpqPowerOrderBy::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqOrderBySeq* S : FSeqs) {
        // Stricter than Assign: a live sequence without a live field is copied there but not
        // written to a stream.
        if (S != nullptr && !S->IsDeleted && S->HasField()) {
            Proc(S);
        }
    }
    Proc(FParam);
}
