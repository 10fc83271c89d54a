/*
 * Keeps a schema's tables and joins in two ordered lists, with three lookup aids beside them: a
 * table-name dictionary, a join search-key dictionary and an alias index. The dictionaries hold
 * pointers and the alias index holds positions, so reordering tables only outdates the alias
 * index, while an element that leaves must also be taken out of its dictionary. Removal by alias
 * merely sets IsDeleted: the alias lookup and the list scans pass over such entries, but the
 * dictionaries can still return them. Failed lookups go through ShowError, so code that expects a
 * miss silences it with TnpqQuietLookup. The helpers at the end derive a free alias from a table
 * name.
 */
#include "query/npqClass/npqSchema.h"

#include <algorithm>

#include "platform/classes/StringList.h"
#include "platform/rtl/StrUtils.h"

namespace {

// To is the position the entry has after the move, because it is inserted once the list has
// already closed up. Moving 0 to 2 in A, B, C, D gives B, C, D and then B, C, A, D. Both indexes
// are checked before the erase, so a bad one leaves the list as it was.
template <class T>
void MoveEntry(std::vector<T*>& List, Integer From, Integer To) {
    const Integer Count = static_cast<Integer>(List.size());
    if (From < 0 || From >= Count) {
        rtl::ListIndexError(From);
    }
    if (To < 0 || To >= Count) {
        rtl::ListIndexError(To);
    }
    T* Item = List[From];
    List.erase(List.begin() + From);
    List.insert(List.begin() + To, Item);
}

// The direction of the join does not matter: a join from Cli to Ped matches the pair Ped, Cli as
// well. When A and B are the same alias, only a self-join of that alias matches.
bool Links(const TnpqJoin* J, const QString& A, const QString& B) {
    return (npqNames::Same(J->LeftTableAlias(), A) && npqNames::Same(J->RightTableAlias(), B)) ||
           (npqNames::Same(J->LeftTableAlias(), B) && npqNames::Same(J->RightTableAlias(), A));
}

// Schema elements are read from streams by class name.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnpqJoin::StaticClass(), TnpqJoinField::StaticClass(),
                      TnpqDataModelField::StaticClass(), TnpqDataModelTable::StaticClass()}),
     true);

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqSchema) {
    P.String("RepVarDllName", &TnpqSchema::RepVarDllName, &TnpqSchema::SetRepVarDllName);
}

TnpqSchema::TnpqSchema(TComponent* AOwner) : TComponent(AOwner) {}

// The lists are emptied in the body, while the dictionaries and the alias index still exist,
// because clearing and detaching both work on them.
TnpqSchema::~TnpqSchema() {
    ClearTables();
    ClearJoins();
    FreeRepVar();
}

// ---- Lists --------------------------------------------------------------------------------------

TnpqTable* TnpqSchema::GetTables(Integer Index) const {
    return IsTableIndex(Index) ? FTables[Index] : nullptr;
}

TnpqJoin* TnpqSchema::GetJoins(Integer Index) const {
    return IsJoinIndex(Index) ? FJoins[Index] : nullptr;
}

// Putting the same table back is a no-op; going on would free the very table being placed. With
// ShowError on, a bad index raises inside IsTableIndex instead of returning quietly. Value may be
// null, which leaves an empty slot, so loops over the list test for null.
void TnpqSchema::SetTables(Integer Index, TnpqTable* Value) {
    if (!IsTableIndex(Index) || FTables[Index] == Value) {
        return;
    }
    const TnpqTable* Old = FTables[Index];
    // Entries are matched by pointer, not by name, so the old table is found even if it was
    // renamed after it was filed. This must come before the replacement, which frees the table.
    for (auto It = FDicTables.begin(); It != FDicTables.end();) {
        It = It.value() == Old ? FDicTables.erase(It) : std::next(It);
    }
    npqNames::ReplaceAt(FTables, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqTable* Item) { Item->Parent()->DetachTable(Item); });
    if (Value != nullptr) {
        FileTableName(Value);
    }
    AliasesChanged();
}

void TnpqSchema::SetJoins(Integer Index, TnpqJoin* Value) {
    if (!IsJoinIndex(Index) || FJoins[Index] == Value) {
        return;
    }
    // Old is used only for comparing pointers. Its dictionary entries go first, so that no search
    // key leads to a freed join.
    const TnpqJoin* Old = FJoins[Index];
    for (auto It = FDicJoinPesquisa.begin(); It != FDicJoinPesquisa.end();) {
        It = It.value() == Old ? FDicJoinPesquisa.erase(It) : std::next(It);
    }
    npqNames::ReplaceAt(FJoins, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqJoin* Item) { Item->Parent()->DetachJoin(Item); });
}

// The valid range is 0 to count - 1, removed entries included: with three tables, 0 to 2 pass and
// 3 fails. A false answer reaches the caller only while ShowError is off.
bool TnpqSchema::IsTableIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < GetTableCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de tabela [%1] não existe").arg(iIndex));
    }
    return false;
}

bool TnpqSchema::IsJoinIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < GetJoinCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice da Junção [%1] não existe").arg(iIndex));
    }
    return false;
}

// Every table between the two positions shifts by one, so the positions held in the alias index
// are out of date afterwards.
void TnpqSchema::MoveTable(Integer iCurTableIndex, Integer iNewTableIndex) {
    MoveEntry(FTables, iCurTableIndex, iNewTableIndex);
    AliasesChanged();
}

// Nothing has to be invalidated here: the search-key dictionary holds pointers, which do not
// depend on list order.
void TnpqSchema::MoveJoin(Integer iCurJoinIndex, Integer iNewJoinIndex) {
    MoveEntry(FJoins, iCurJoinIndex, iNewJoinIndex);
}

Integer TnpqSchema::AddTable(TnpqTable* Table) {
    // An alias index in step stays so: the new table goes at the end of its alias's entries.
    const bool IndexValid = FAliasIndex.Valid();
    Table->SetParent(this);
    FTables.push_back(Table);
    FileTableName(Table);
    const Integer Index = static_cast<Integer>(FTables.size()) - 1;
    // An index that was already out of date is left alone, since it has to be rebuilt from the
    // whole list anyway.
    if (IndexValid) {
        FAliasIndex.Append(Table->TableAlias(), Index);
    }
    return Index;
}

void TnpqSchema::SwapCatalogue(TnpqSchema& Other) {
    FTables.swap(Other.FTables);
    FDicTables.swap(Other.FDicTables);
    FJoins.swap(Other.FJoins);
    FDicJoinPesquisa.swap(Other.FDicJoinPesquisa);
    // Elements reach their schema through Parent, for instance to detach themselves, so each one
    // must point to its new holder. The alias indexes are not exchanged with the lists; both are
    // invalidated instead.
    for (TnpqSchema* S : {this, &Other}) {
        for (TnpqTable* T : S->FTables) {
            T->SetParent(S);
        }
        for (TnpqJoin* J : S->FJoins) {
            J->SetParent(S);
        }
        S->AliasesChanged();
    }
}

// Inserting under a key already in use replaces the entry, so of two tables with the same name the
// later one is found by TableByName.
void TnpqSchema::FileTableName(TnpqTable* Table) {
    FDicTables.insert(npqNames::Key(Table->TableName()), Table);
}

void TnpqSchema::LoadTable(TComponent* cTable) {
    npqNames::AttachStreamed(cTable, [&] {
        // The class is checked before anything changes, so a component of another class is refused
        // with the lists and the dictionary untouched.
        auto* Table = dynamic_cast<TnpqTable*>(cTable);
        if (Table == nullptr) {
            throw EInvalidCast(
                QStringLiteral("%1 não é uma tabela").arg(QString::fromLatin1(cTable->ClassName())));
        }
        Table->SetParent(this);
        FTables.push_back(Table);
        // A table being read has no name yet; its Loaded files it.
        if (!Table->ComponentState().Contains(csLoading)) {
            FileTableName(Table);
        }
    });
}

// Works like LoadTable, with the class check before the list changes. The join is not filed under
// a search key at this point; that is a separate step through FileSearchKey.
void TnpqSchema::LoadJoin(TComponent* cJoin) {
    npqNames::AttachStreamed(cJoin, [&] {
        auto* Join = dynamic_cast<TnpqJoin*>(cJoin);
        if (Join == nullptr) {
            throw EInvalidCast(
                QStringLiteral("%1 não é uma junção").arg(QString::fromLatin1(cJoin->ClassName())));
        }
        Join->SetParent(this);
        FJoins.push_back(Join);
    });
}

void TnpqSchema::ClearTables() {
    // The dictionary and the alias index are dropped before the tables are freed, so neither can
    // lead to a freed table.
    FDicTables.clear();
    AliasesChanged();
    npqNames::FreeAll(FTables);
}

void TnpqSchema::ClearJoins() {
    FDicJoinPesquisa.clear();
    npqNames::FreeAll(FJoins);
}

void TnpqSchema::DetachTable(TnpqTable* Table) {
    npqNames::Detach(FTables, Table);
    // The whole dictionary is searched by pointer, because the name the table was filed under may
    // differ from its present one.
    for (auto D = FDicTables.begin(); D != FDicTables.end();) {
        D = D.value() == Table ? FDicTables.erase(D) : std::next(D);
    }
    AliasesChanged();
}

void TnpqSchema::DetachJoin(TnpqJoin* Join) {
    npqNames::Detach(FJoins, Join);
    for (auto D = FDicJoinPesquisa.begin(); D != FDicJoinPesquisa.end();) {
        D = D.value() == Join ? FDicJoinPesquisa.erase(D) : std::next(D);
    }
}

void TnpqSchema::RemoveSearchKey(const QString& Key) {
    FDicJoinPesquisa.remove(Key);
}

void TnpqSchema::FileSearchKey(const QString& Key, TnpqJoin* Join, bool Replace) {
    // Without Replace the first join filed under a key keeps it; with Replace the newcomer takes
    // it over.
    if (Replace || !FDicJoinPesquisa.contains(Key)) {
        FDicJoinPesquisa.insert(Key, Join);
    }
}

// ---- Lookups ------------------------------------------------------------------------------------

Integer TnpqSchema::GetTableAliasIndex(const QString& sTableAlias) const {
    // RemoveTable sets IsDeleted without invalidating the index, so the live test passed here has
    // to be made at lookup time for removed tables to be skipped.
    const Integer Index = FAliasIndex.FirstLive(
        FTables, sTableAlias, [](const TnpqTable* T) { return T->TableAlias(); },
        [](const TnpqTable* T) { return !T->IsDeleted; });
    if (Index < 0 && ShowError) {
        throw EnpqError(QStringLiteral("Erro: Apelido de tabela [%1] não existe").arg(sTableAlias));
    }
    return Index;
}

// Scans the list instead of using the dictionary, and so can differ from TableByName. With live
// tables named CLIENTE at 0 and 3, added in that order, this answers 0 while TableByName gives the
// table at 3.
Integer TnpqSchema::GetTableNameIndex(const QString& sTableName) const {
    for (std::size_t I = 0; I < FTables.size(); ++I) {
        const TnpqTable* T = FTables[I];
        if (T != nullptr && !T->IsDeleted && npqNames::Same(T->TableName(), sTableName)) {
            return static_cast<Integer>(I);
        }
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Nome de tabela [%1] não existe").arg(sTableName));
    }
    return -1;
}

TnpqTable* TnpqSchema::Table(const QString& sTableAlias) const {
    return TableByAlias(sTableAlias);
}

TnpqTable* TnpqSchema::TableByAlias(const QString& sTableAlias) const {
    const Integer I = GetTableAliasIndex(sTableAlias);
    return I >= 0 ? FTables[I] : nullptr;
}

TnpqTable* TnpqSchema::TableByName(const QString& sTableName) const {
    return FDicTables.value(npqNames::Key(sTableName), nullptr);
}

TnpqJoin* TnpqSchema::JoinBySearchKey(const QString& _AKey) const {
    return FDicJoinPesquisa.value(_AKey, nullptr);
}

Integer TnpqSchema::GetJoinIndex(const QString& sLeftTableAlias, const QString& sRightTableAlias) const {
    for (std::size_t I = 0; I < FJoins.size(); ++I) {
        const TnpqJoin* J = FJoins[I];
        if (J != nullptr && !J->IsDeleted && Links(J, sLeftTableAlias, sRightTableAlias)) {
            return static_cast<Integer>(I);
        }
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Junção entre [%1] e [%2] não existe")
                            .arg(sLeftTableAlias, sRightTableAlias));
    }
    return -1;
}

Integer TnpqSchema::GetJoinIndex(const QString& sLeftTableAlias, const QString& sRightTableAlias,
                                 std::vector<Integer>& _AIndexs) const {
    // Cleared before the search, so earlier contents are gone even when no join is found and an
    // error is raised.
    _AIndexs.clear();
    for (std::size_t I = 0; I < FJoins.size(); ++I) {
        const TnpqJoin* J = FJoins[I];
        if (J != nullptr && !J->IsDeleted && Links(J, sLeftTableAlias, sRightTableAlias)) {
            _AIndexs.push_back(static_cast<Integer>(I));
        }
    }
    if (_AIndexs.empty() && ShowError) {
        throw EnpqError(QStringLiteral("Erro: Junção entre [%1] e [%2] não existe")
                            .arg(sLeftTableAlias, sRightTableAlias));
    }
    return static_cast<Integer>(_AIndexs.size());
}

TPoint TnpqSchema::GetSelectedJoin(bool bClear) {
    TPoint Result(-1, -1);
    for (std::size_t J = 0; J < FJoins.size(); ++J) {
        TnpqJoin* Join = FJoins[J];
        if (Join == nullptr || Join->IsDeleted) {
            continue;
        }
        for (Integer F = 0; F < Join->FieldCount(); ++F) {
            TnpqJoinField* Pair = Join->Fields(F);
            if (Pair == nullptr || Pair->IsDeleted || !Pair->IsSelected) {
                continue;
            }
            if (bClear) {
                Pair->IsSelected = false;
            } else {
                Result = TPoint(static_cast<Integer>(J), F);
            }
            // This leaves only the loop over pairs, so the search goes on with the next join and a
            // later hit overwrites Result. With pair 2 of join 1 and pair 0 of join 4 selected,
            // the answer is (4, 0).
            break;
        }
    }
    return Result;
}

void TnpqSchema::ListTables(TStrings* List, bool _AOnlyIsPersistent, bool _AOnlyNotIsIgnored) const {
    List->Clear();
    for (const TnpqTable* T : FTables) {
        if (T == nullptr || T->IsDeleted || (_AOnlyIsPersistent && !T->GetIsPersistent()) ||
            (_AOnlyNotIsIgnored && T->IsIgnored)) {
            continue;
        }
        List->Add(T->TableAlias());
    }
}

void TnpqSchema::ListFields(const QString& sTableAlias, TStrings* List, bool _AOnlyIsPersistent) const {
    // Emptied before the lookup, so an unknown alias leaves an empty list and not the fields of an
    // earlier table.
    List->Clear();
    const Integer Index = GetTableAliasIndex(sTableAlias);
    if (Index < 0) {
        return;
    }
    const TnpqTable* Table = FTables[Index];
    // A selection's table missing from the data model has no fields (a count of -1).
    const Integer Count = Table->GetFieldCount();
    if (Count <= 0) {
        return;
    }
    // One pass: the first matching field of each position.
    std::vector<const TnpqField*> ByPosition(static_cast<std::size_t>(Count), nullptr);
    for (Integer I = 0; I < Count; ++I) {
        const TnpqField* F = Table->GetFields(I);
        // A position at or beyond Count is skipped because it would fall outside ByPosition.
        if (F == nullptr || F->IsDeleted || (_AOnlyIsPersistent && !F->GetIsPersistent()) ||
            F->Position() >= Count || ByPosition[F->Position()] != nullptr) {
            continue;
        }
        // With three fields at positions 2, 0 and 0, slot 0 takes the second field, slot 2 the
        // first, and the third is dropped. The list then holds the second field's alias followed
        // by the first's; the empty slot 1 adds nothing.
        ByPosition[F->Position()] = F;
    }
    for (const TnpqField* F : ByPosition) {
        if (F != nullptr) {
            List->Add(F->FieldAlias());
        }
    }
}

// ---- Editing ------------------------------------------------------------------------------------

bool TnpqSchema::RemoveTable(const QString& sTableAlias) {
    const Integer Index = GetTableAliasIndex(sTableAlias);
    if (Index < 0) {
        return false;
    }
    // Table and joins stay in their lists, so the positions of all other entries remain valid and
    // the counts do not change.
    FTables[Index]->IsDeleted = true;
    for (TnpqJoin* J : FJoins) {
        if (J != nullptr && (npqNames::Same(J->LeftTableAlias(), sTableAlias) ||
                             npqNames::Same(J->RightTableAlias(), sTableAlias))) {
            J->IsDeleted = true;
        }
    }
    return true;
}

bool TnpqSchema::RenameTable(Integer iTableIndex, const QString& sTableRename) {
    TnpqTable* Table = GetTables(iTableIndex);
    if (Table == nullptr) {
        return false;
    }
    const QString Old = Table->TableAlias();
    if (Old == sTableRename) {
        return true;
    }
    // When Same holds for the old and new alias, the check would find this very table and refuse
    // the change, so it is skipped.
    if (!npqNames::Same(Old, sTableRename)) {
        CheckAliasFree(sTableRename);
    }
    Table->SetTableAlias(sTableRename);
    // Read back from the table, so the joins receive the alias exactly as the table reports it
    // after the change.
    const QString New = Table->TableAlias();
    for (TnpqJoin* J : FJoins) {
        if (J == nullptr || J->IsDeleted) {
            continue;
        }
        const bool Left = npqNames::Same(J->LeftTableAlias(), Old);
        const bool Right = npqNames::Same(J->RightTableAlias(), Old);
        if (!Left && !Right) {
            continue;
        }
        // Both sides of a self-join change, and the join is filed under its new key.
        const QString OldKey = J->GetSearchKey();
        if (Left) {
            J->SetLeftTableAlias(New);
        }
        if (Right) {
            J->SetRightTableAlias(New);
        }
        // The old key is removed only if it still leads to this join; another join filed under the
        // same key keeps its entry.
        if (FDicJoinPesquisa.value(OldKey, nullptr) == J) {
            FDicJoinPesquisa.remove(OldKey);
        }
        FileSearchKey(J->GetSearchKey(), J, true);
    }
    return true;
}

void TnpqSchema::CheckAliasFree(const QString& sTableAlias) {
    Integer Existing = -1;
    {
        // Silenced because a free alias is the good case here, and with ShowError on the lookup
        // would raise for it. The inner block ends the silence before the result is judged.
        TnpqQuietLookup Quiet(ShowError);
        Existing = GetTableAliasIndex(sTableAlias);
    }
    if (Existing >= 0) {
        throw EnpqError(QStringLiteral("Erro: Apelido de tabela [%1] já existe").arg(sTableAlias));
    }
}

Integer TnpqSchema::AddJoin(const QString& sLeftTableAlias, TnpqJoinType eJoinType,
                            const QString& sRightTableAlias, Integer iSequence,
                            const QString& _AParamForIgnored) {
    auto* Join = new TnpqJoin();
    Join->SetParent(this);
    Join->SetLeftTableAlias(sLeftTableAlias);
    Join->SetJoinType(eJoinType);
    Join->SetRightTableAlias(sRightTableAlias);
    // A Byte holds 0 to 255, so larger sequences wrap around: 256 is stored as 0.
    Join->SetSequence(static_cast<Byte>(iSequence));
    Join->SetParamForIgnored(_AParamForIgnored);
    FJoins.push_back(Join);
    const Integer Index = static_cast<Integer>(FJoins.size()) - 1;
    // Needs the join already in the list, since it works by index. The search key is filed last,
    // when the join's aliases and other values are set.
    ValidJoinDetail(Index);
    FileSearchKey(Join->GetSearchKey(), Join, true);
    return Index;
}

// If join 0 into Ped is flagged, a new join 1 into Ped stays unflagged; if join 0 is removed or
// unflagged, join 1 gets the flag. While FPodeValidJoinDetail is off, not even the index is
// checked, so a bad one raises nothing.
void TnpqSchema::ValidJoinDetail(Integer _AJoinIndex) {
    if (!FPodeValidJoinDetail || !IsJoinIndex(_AJoinIndex)) {
        return;
    }
    TnpqJoin* Join = FJoins[_AJoinIndex];
    for (std::size_t I = 0; I < FJoins.size(); ++I) {
        const TnpqJoin* J = FJoins[I];
        if (static_cast<Integer>(I) != _AJoinIndex && J != nullptr && !J->IsDeleted &&
            J->RightTableDetail() && npqNames::Same(J->RightTableAlias(), Join->RightTableAlias())) {
            return;
        }
    }
    Join->StoreRightTableDetail(true);
}

void TnpqSchema::ValidTableDetail(const QString& _ARightTableAlias) {
    // Filled in list order, so its front is the live join into that table with the lowest index.
    std::vector<TnpqJoin*> Into;
    Integer Flagged = 0;
    for (TnpqJoin* J : FJoins) {
        if (J != nullptr && !J->IsDeleted && npqNames::Same(J->RightTableAlias(), _ARightTableAlias)) {
            Into.push_back(J);
            Flagged += J->RightTableDetail() ? 1 : 0;
        }
    }
    if (Into.empty() || Flagged == 1) {
        return;
    }
    if (Flagged == 0) {
        Into.front()->StoreRightTableDetail(true);
        return;
    }
    for (std::size_t I = 0; I < Into.size(); ++I) {
        Into[I]->StoreRightTableDetail(I == 0);
    }
}

// Removed elements are passed over, so the positions close up in what is streamed: with tables 0,
// 1 and 2 and table 1 removed, the table at 2 comes second.
void TnpqSchema::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqTable* T : FTables) {
        if (T != nullptr && !T->IsDeleted) {
            Proc(T);
        }
    }
    for (TnpqJoin* J : FJoins) {
        if (J != nullptr && !J->IsDeleted) {
            Proc(J);
        }
    }
}

// ---- Aliases ------------------------------------------------------------------------------------

namespace npqClass {

QString CapitalizeName(const QString& Name) {
    bool Lower = false;
    bool Upper = false;
    for (const QChar C : Name) {
        Lower = Lower || (C >= u'a' && C <= u'z');
        Upper = Upper || (C >= u'A' && C <= u'Z');
    }
    // Equal flags mean both cases occur or neither does. An empty name also ends here, which is
    // what makes reading Result[0] below valid.
    if (Lower == Upper) {
        return Name;  // both cases, or no ASCII letter
    }
    QString Result = rtl::LowerCase(Name);
    const char16_t First = Result[0].unicode();
    // A first character that is no ASCII letter stays as it is: CLIENTE becomes Cliente, but 1ABC
    // becomes 1abc. Upper-case ASCII letters lie 32 below the lower-case ones, so c (99) turns
    // into C (67).
    if (First >= u'a' && First <= u'z') {
        Result[0] = QChar(static_cast<char16_t>(First - 32));
    }
    return Result;
}

QString UniqueTableAlias(TnpqSchema& Schema, const QString& TableName) {
    QString Name = TableName;
    const QString Upper = rtl::UpperCase(Name);
    // The extension has to go before the owner prefix is looked for, or the dot in CLIENTE.DBF
    // would be taken for the prefix's and leave DBF. In full, dbo.CLIENTE.DBF becomes dbo.CLIENTE,
    // then CLIENTE, then Cliente.
    for (const char* Extension : {".DBF", ".DB", ".TXT", ".DAT", ".ADT"}) {
        const qsizetype At = Upper.indexOf(QLatin1String(Extension));
        if (At >= 0) {
            Name = Name.left(At);
            break;
        }
    }
    const qsizetype Dot = Name.indexOf(u'.');
    if (Dot >= 0) {
        Name = Name.mid(Dot + 1);
    }
    Name = CapitalizeName(Name);

    // The loop below ends on a failed lookup, which would raise if ShowError stayed on.
    TnpqQuietLookup Quiet(Schema.ShowError);
    QString Candidate = npqNames::Cut(Name);
    // Each suffix is added to the base name, not to the previous candidate: with Cliente and
    // Cliente_1 in use, the result is Cliente_2. Aliases of removed tables count as free.
    for (Integer N = 1; Schema.GetTableAliasIndex(Candidate) >= 0; ++N) {
        Candidate = npqNames::Cut(Name + u'_' + QString::number(N));
    }
    return Candidate;
}

}  // namespace npqClass
