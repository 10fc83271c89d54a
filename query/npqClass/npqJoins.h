#pragma once
// Joins between two tables of a schema and the field pairs they link. A join of a schema is
// filed in the schema's search-key dictionary under "Left;Right;LeftField;RightField;...".
//
//   Integer J = Schema->AddJoin("Cli", npqJoinInner, "Ped", 0, "");
//   Schema->Joins(J)->AddField("Codigo", npqJoinEqual, "Cliente");
//   Schema->JoinBySearchKey("Cli;Ped;Codigo;Cliente");   // that join
#include <QString>
#include <array>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "query/npqClass/npqNames.h"
#include "viewer/npqTypes.h"
#include "viewer/npqUtil.h"

class TnpqSchema;
class TnpqJoin;
class TnpqPowerQuery;

// One pair of fields linked by a join.
class TnpqJoinField : public TComponent {
    TARNEX_CLASS(TnpqJoinField, TComponent)
public:
    // The owner is not kept: the join frees its pairs.
    explicit TnpqJoinField(TComponent* AOwner = nullptr);
    // A pair still in a join's list leaves it.
    ~TnpqJoinField() override;

    TnpqJoin* Parent() const { return FParent; }
    void SetParent(TnpqJoin* Value) { FParent = Value; }

    // Cut to 128 characters.
    const QString& LeftFieldAlias() const { return FLeftFieldAlias; }
    void SetLeftFieldAlias(const QString& Value) { FLeftFieldAlias = npqNames::Cut(Value); }
    const QString& RightFieldAlias() const { return FRightFieldAlias; }
    void SetRightFieldAlias(const QString& Value) { FRightFieldAlias = npqNames::Cut(Value); }
    TnpqJoinOper JoinOper() const { return FJoinOper; }
    void SetJoinOper(TnpqJoinOper Value) { FJoinOper = Value; }

    bool IsDeleted = false;
    // Marked in the join editor.
    bool IsSelected = false;
    // The pair's line in the join editor's diagram; never streamed.
    std::array<TPoint, 4> JoinPoints{};

    // Read from a stream inside a join, the pair joins it.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    TnpqJoin* FParent = nullptr;
    QString FLeftFieldAlias;
    QString FRightFieldAlias;
    TnpqJoinOper FJoinOper = npqJoinEqual;
};

// A join from a left table to a right table, owning its field pairs.
class TnpqJoin : public TComponent {
    TARNEX_CLASS(TnpqJoin, TComponent)
public:
    // The owner is not kept: the schema frees its joins.
    explicit TnpqJoin(TComponent* AOwner = nullptr);
    // A join still in a schema's list leaves it.
    ~TnpqJoin() override;

    TnpqSchema* Parent() const { return FParent; }
    void SetParent(TnpqSchema* Value) { FParent = Value; }

    // Cut to 128 characters.
    const QString& LeftTableAlias() const { return FLeftTableAlias; }
    void SetLeftTableAlias(const QString& Value) { FLeftTableAlias = npqNames::Cut(Value); }
    const QString& RightTableAlias() const { return FRightTableAlias; }
    void SetRightTableAlias(const QString& Value) { FRightTableAlias = npqNames::Cut(Value); }
    TnpqJoinType JoinType() const { return FJoinType; }
    void SetJoinType(TnpqJoinType Value) { FJoinType = Value; }
    Byte Sequence() const { return FSequence; }
    void SetSequence(Byte Value) { FSequence = Value; }
    bool RightTableDetail() const { return FRightTableDetail; }
    // A change on a live join of a schema leaves this join the only flagged live join into its
    // right table (so setting False ends with True); otherwise the value is only stored.
    void SetRightTableDetail(bool Value);
    // Stores the flag without the rule above (copies of joins).
    void StoreRightTableDetail(bool Value) { FRightTableDetail = Value; }
    const QString& ParamForIgnored() const { return FParamForIgnored; }
    void SetParamForIgnored(const QString& Value) { FParamForIgnored = Value; }
    bool VirtualJoin() const { return FVirtualJoin; }
    void SetVirtualJoin(bool Value) { FVirtualJoin = Value; }

    // Filled by UpdateTableAliasIndexes.
    Integer LeftTableIndex = -1;
    Integer RightTableIndex = -1;
    // Working mark of SQL generation.
    bool IsBuilder = false;
    bool IsDeleted = false;
    // Left out of the SQL of the current run.
    bool IsIgnored = false;
    // True: failed pair lookups raise EnpqError.
    bool ShowError = true;

    // Number of pairs, removed ones included.
    Integer FieldCount() const { return static_cast<Integer>(FFields.size()); }
    TnpqJoinField* Fields(Integer Index) const;
    // Puts Value (now owned by the join) at Index; the pair there before is freed.
    void SetFields(Integer Index, TnpqJoinField* Value);
    // 0 <= Index < FieldCount; otherwise "Erro: Campo da Junção de Índice [%d] não existe" with
    // ShowError.
    virtual bool IsFieldIndex(Integer Index) const;

    // Appends a pair (duplicates too) and answers its index; the join is filed again under its
    // new search key.
    Integer AddField(const QString& sLeftFieldAlias, TnpqJoinOper eJoinOper, const QString& sRightFieldAlias);
    // The first live pair linking the two aliases either way; -1 ("Erro: Junção entre [%s] e [%s]
    // não existe" with ShowError).
    Integer GetFieldIndex(const QString& sLeftFieldAlias, const QString& sRightFieldAlias) const;
    // Left and right change places: the table aliases, both aliases of every pair (removed ones
    // too), each pair's operator mirrored (> and <, >= and <=) and a left outer join made a
    // right one and back, so the join selects the same rows; the join is filed again.
    void TurnAround();
    // Removes pair iField softly; the join itself goes when no live pair is left.
    void RemoveJoinField(Integer iField);
    // LeftTableAlias;RightTableAlias;then each pair's two aliases, removed pairs included.
    QString GetSearchKey() const;
    // The table indexes of both aliases in the schema (with the schema's errors).
    void UpdateTableAliasIndexes();
    // Whether the join is left out of the current run: its ParamForIgnored names a parameter of
    // the definition whose value is blank. Then the right table of the join's schema is marked
    // ignored as well; no table's mark is ever cleared here.
    void CheckIsIgnored(TnpqPowerQuery* _APowerQuery);
    // A pair read from a stream: it joins the join (failures: EnpqError "Erro: <cause>").
    void LoadField(TComponent* cField);
    // Whether a data model writing its joins by AMethod can write a join of AType: left and right
    // joins need the FROM clause (not npqJoinWhere).
    static bool IsWritable(TnpqJoinType AType, TnpqJoinMethod AMethod) {
        return AType == npqJoinInner || AMethod != npqJoinWhere;
    }
    // The refusal of a join that is not writable, as the join dialog shows it: "Erro: Partido e
    // direito exterior junção não é apoiado para este banco de dados."
    static QString NotWritableMessage();
    // Frees every pair.
    void ClearFields();

    // Streams: the live pairs are the children; read inside a schema, the join joins it.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

private:
    friend class TnpqJoinField;
    void DetachField(TnpqJoinField* Field);

    TnpqSchema* FParent = nullptr;
    std::vector<TnpqJoinField*> FFields;
    QString FLeftTableAlias;
    QString FRightTableAlias;
    TnpqJoinType FJoinType = npqJoinInner;
    Byte FSequence = 0;
    bool FRightTableDetail = true;
    bool FVirtualJoin = false;
    QString FParamForIgnored;
};
