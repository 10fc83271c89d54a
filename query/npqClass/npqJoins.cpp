/*
 * Keeps a join's field pairs and its two table aliases, and keeps the join findable in its schema.
 * The pairs a join owns are mostly removed softly: they stay in the list with a mark, so indexes
 * and the search key hold still. The key is built from the aliases, so code here that adds a pair
 * or swaps sides first takes the old key out of the schema, then changes the join, then files it
 * again. Objects read from a stream arrive through SetParentComponent, which hands them to the
 * parent's load method.
 */
#include "query/npqClass/npqJoins.h"

#include <algorithm>

#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqSchema.h"

using npqNames::RaiseAttach;
using npqNames::WrongParent;

// ---- Field pairs --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqJoinField) {
    P.String("LeftFieldAlias", &TnpqJoinField::LeftFieldAlias, &TnpqJoinField::SetLeftFieldAlias);
    P.String("RightFieldAlias", &TnpqJoinField::RightFieldAlias, &TnpqJoinField::SetRightFieldAlias);
    P.Enum("JoinOper", &TnpqJoinField::JoinOper, &TnpqJoinField::SetJoinOper).Default(npqJoinEqual);
}

TnpqJoinField::TnpqJoinField(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqJoinField::~TnpqJoinField() {
    if (FParent != nullptr) {
        FParent->DetachField(this);
    }
}

TComponent* TnpqJoinField::GetParentComponent() const {
    return FParent;
}

void TnpqJoinField::SetParentComponent(TComponent* Value) {
    auto* Join = dynamic_cast<TnpqJoin*>(Value);
    if (Join == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Join->LoadField(this);
}

// ---- Joins --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqJoin) {
    P.String("LeftTableAlias", &TnpqJoin::LeftTableAlias, &TnpqJoin::SetLeftTableAlias);
    P.String("RightTableAlias", &TnpqJoin::RightTableAlias, &TnpqJoin::SetRightTableAlias);
    // The defaults declared here repeat the initial values of the members; the two have to change
    // together.
    P.Enum("JoinType", &TnpqJoin::JoinType, &TnpqJoin::SetJoinType).Default(npqJoinInner);
    P.Integer("Sequence", &TnpqJoin::Sequence, &TnpqJoin::SetSequence).Default(0);
    P.Boolean("RightTableDetail", &TnpqJoin::RightTableDetail, &TnpqJoin::SetRightTableDetail).Default(true);
    P.String("ParamForIgnored", &TnpqJoin::ParamForIgnored, &TnpqJoin::SetParamForIgnored);
    P.Boolean("VirtualJoin", &TnpqJoin::VirtualJoin, &TnpqJoin::SetVirtualJoin);
}

TnpqJoin::TnpqJoin(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqJoin::~TnpqJoin() {
    // Pairs go first, while the join is still whole: a pair's destructor calls back into
    // DetachField if its parent is still set.
    ClearFields();
    if (FParent != nullptr) {
        FParent->DetachJoin(this);
    }
}

// Removed pairs are answered too, so callers check IsDeleted. With ShowError off, a bad index
// gives null.
TnpqJoinField* TnpqJoin::Fields(Integer Index) const {
    return IsFieldIndex(Index) ? FFields[Index] : nullptr;
}

void TnpqJoin::SetFields(Integer Index, TnpqJoinField* Value) {
    // Storing the pair already at Index has to stop here, since replacing frees the old occupant,
    // which would be Value itself.
    if (!IsFieldIndex(Index) || FFields[Index] == Value) {
        return;
    }
    npqNames::ReplaceAt(FFields, static_cast<std::size_t>(Index), Value, this,
                        [](auto* Item) { Item->Parent()->DetachField(Item); });
}

bool TnpqJoin::IsFieldIndex(Integer Index) const {
    if (Index >= 0 && Index < FieldCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Campo da Junção de Índice [%1] não existe").arg(Index));
    }
    return false;
}

Integer TnpqJoin::AddField(const QString& sLeftFieldAlias, TnpqJoinOper eJoinOper,
                           const QString& sRightFieldAlias) {
    // The old key can only be computed before the pair is appended. For a first pair
    // Codigo/Cliente the key goes from "Cli;Ped" to "Cli;Ped;Codigo;Cliente".
    if (FParent != nullptr) {
        FParent->RemoveSearchKey(GetSearchKey());
    }
    auto* Pair = new TnpqJoinField();
    Pair->SetLeftFieldAlias(sLeftFieldAlias);
    Pair->SetRightFieldAlias(sRightFieldAlias);
    Pair->SetJoinOper(eJoinOper);
    Pair->SetParent(this);
    FFields.push_back(Pair);
    if (FParent != nullptr) {
        FParent->FileSearchKey(GetSearchKey(), this, false);
    }
    return FieldCount() - 1;
}

namespace {
// Swapping the operands turns A > B into B < A; equality and any other operator stay as they are.
TnpqJoinOper MirrorOper(TnpqJoinOper Oper) {
    switch (Oper) {
        case npqJoinGT:
            return npqJoinLT;
        case npqJoinLT:
            return npqJoinGT;
        case npqJoinGE:
            return npqJoinLE;
        case npqJoinLE:
            return npqJoinGE;
        default:
            return Oper;
    }
}

TnpqJoinType MirrorType(TnpqJoinType Type) {
    switch (Type) {
        case npqJoinLeft:
            return npqJoinRight;
        case npqJoinRight:
            return npqJoinLeft;
        default:
            return Type;
    }
}
}  // namespace

void TnpqJoin::TurnAround() {
    if (FParent != nullptr) {
        FParent->RemoveSearchKey(GetSearchKey());
    }
    std::swap(FLeftTableAlias, FRightTableAlias);
    FJoinType = MirrorType(FJoinType);
    for (TnpqJoinField* Pair : FFields) {
        // A copy, not a reference: the next line overwrites the left alias that the getter refers
        // to.
        const QString Left = Pair->LeftFieldAlias();
        Pair->SetLeftFieldAlias(Pair->RightFieldAlias());
        Pair->SetRightFieldAlias(Left);
        Pair->SetJoinOper(MirrorOper(Pair->JoinOper()));
    }
    if (FParent != nullptr) {
        FParent->FileSearchKey(GetSearchKey(), this, false);
    }
}

// Aliases are compared without the operator. The index answered counts removed pairs: if pair 0 is
// removed and pair 1 matches, the answer is 1, fit for Fields and RemoveJoinField.
Integer TnpqJoin::GetFieldIndex(const QString& sLeftFieldAlias, const QString& sRightFieldAlias) const {
    for (std::size_t I = 0; I < FFields.size(); ++I) {
        const TnpqJoinField* F = FFields[I];
        if (F == nullptr || F->IsDeleted) {
            continue;
        }
        if ((npqNames::Same(F->LeftFieldAlias(), sLeftFieldAlias) &&
             npqNames::Same(F->RightFieldAlias(), sRightFieldAlias)) ||
            (npqNames::Same(F->LeftFieldAlias(), sRightFieldAlias) &&
             npqNames::Same(F->RightFieldAlias(), sLeftFieldAlias))) {
            return static_cast<Integer>(I);
        }
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Junção entre [%1] e [%2] não existe")
                            .arg(sLeftFieldAlias, sRightFieldAlias));
    }
    return -1;
}

// The pair keeps its slot, so other indexes stay valid, and GetSearchKey still includes it, so the
// join needs no new filing.
void TnpqJoin::RemoveJoinField(Integer iField) {
    if (!IsFieldIndex(iField)) {
        return;
    }
    if (FFields[iField] != nullptr) {
        FFields[iField]->IsDeleted = true;
    }
    const bool AnyLive = std::any_of(FFields.begin(), FFields.end(),
                                     [](const TnpqJoinField* F) { return F != nullptr && !F->IsDeleted; });
    if (!AnyLive) {
        IsDeleted = true;
    }
}

// Operators and the join type are not part of the key, so two joins differing only in those have
// equal keys. Whatever changes an alias of a filed join changes its key.
QString TnpqJoin::GetSearchKey() const {
    QString Key = FLeftTableAlias + u';' + FRightTableAlias;
    for (const TnpqJoinField* F : FFields) {
        if (F != nullptr) {
            Key += u';' + F->LeftFieldAlias() + u';' + F->RightFieldAlias();
        }
    }
    return Key;
}

void TnpqJoin::UpdateTableAliasIndexes() {
    if (FParent == nullptr) {
        // Raised whatever ShowError says, as the indexes have no meaning without a schema.
        throw EnpqError(QStringLiteral("Erro: Junção sem esquema"));
    }
    LeftTableIndex = FParent->GetTableAliasIndex(FLeftTableAlias);
    RightTableIndex = FParent->GetTableAliasIndex(FRightTableAlias);
}

QString TnpqJoin::NotWritableMessage() {
    return QStringLiteral("Erro: Partido e direito exterior junção não é apoiado para este banco de dados.");
}

void TnpqJoin::CheckIsIgnored(TnpqPowerQuery* _APowerQuery) {
    // Worked out afresh on each call, so a parameter filled in since the last run brings the join
    // back.
    IsIgnored = false;
    if (FParamForIgnored.isEmpty() || _APowerQuery == nullptr) {
        return;
    }
    TnpqPowerParam* Params = _APowerQuery->Params();
    const TnpqParamItem* Param = nullptr;
    {
        TnpqQuietLookup Quiet(Params->ShowError);
        Param = Params->Param(FParamForIgnored);
    }
    // An unknown parameter leaves the join in use, as does any value with a visible character; ""
    // and "  " both drop it.
    if (Param == nullptr || !Param->Value().trimmed().isEmpty()) {
        return;
    }
    IsIgnored = true;
    if (FParent != nullptr) {
        TnpqQuietLookup Quiet(FParent->ShowError);
        const Integer Right = FParent->GetTableAliasIndex(FRightTableAlias);
        if (Right >= 0) {
            FParent->Tables(Right)->IsIgnored = true;
        }
    }
}

// Joins into the same right table compete for one flag. With A flagged and B not, setting B to
// True clears A. Setting A to False clears the others, finds none flagged and sets A back to True,
// so the flag moves only by setting another join to True.
void TnpqJoin::SetRightTableDetail(bool Value) {
    if (Value == FRightTableDetail) {
        return;
    }
    FRightTableDetail = Value;
    // During reading the value is stored as it comes; applying the rule then would turn a streamed
    // False back into True.
    if (FParent == nullptr || IsDeleted || ComponentState().Contains(csReading)) {
        return;
    }
    bool AnyFlagged = false;
    for (TnpqJoin* J : FParent->FJoins) {
        if (J == nullptr || J->IsDeleted || !npqNames::Same(J->FRightTableAlias, FRightTableAlias)) {
            continue;
        }
        if (J != this) {
            J->FRightTableDetail = false;
        } else if (J->FRightTableDetail) {
            AnyFlagged = true;
        }
    }
    if (!AnyFlagged) {
        FRightTableDetail = true;
    }
}

void TnpqJoin::LoadField(TComponent* cField) {
    // The type is checked before the list is touched, so an object of the wrong class never enters
    // FFields.
    npqNames::AttachStreamed(cField, [&] {
        auto* Pair = dynamic_cast<TnpqJoinField*>(cField);
        if (Pair == nullptr) {
            throw EInvalidCast(WrongParent(cField, this));
        }
        FFields.push_back(Pair);
        Pair->SetParent(this);
    });
}

void TnpqJoin::ClearFields() {
    npqNames::FreeAll(FFields);
}

void TnpqJoin::DetachField(TnpqJoinField* Field) {
    npqNames::Detach(FFields, Field);
}

TComponent* TnpqJoin::GetParentComponent() const {
    return FParent;
}

void TnpqJoin::SetParentComponent(TComponent* Value) {
    auto* Schema = dynamic_cast<TnpqSchema*>(Value);
    if (Schema == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Schema->LoadJoin(this);
}

// Removed pairs are not handed on, so a join written and read back no longer has them, and the
// pairs after them move to lower indexes.
void TnpqJoin::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqJoinField* F : FFields) {
        if (F != nullptr && !F->IsDeleted) {
            Proc(F);
        }
    }
}
