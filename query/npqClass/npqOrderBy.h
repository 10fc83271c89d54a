#pragma once
// Sort orders of a query: named sequences of output columns, each with a direction, the order
// chosen for the next run (Selected) and the parameter that offers the choice ("Ordenar").
//
//   TnpqPowerOrderBy* O = Query->OrderBy();
//   TnpqOrderBySeq* S = O->Seqs(O->AddSeq("Nome", false));
//   S->AddField("Nome", npqSortFldAscending, false);
//   O->ConfigParams();        // Param: "oClientes", "Nome=0;Nenhum=-1;Personalizar=-2"
//
// Removal is soft (IsDeleted): counts include removed entries, lookups, copies, streams and the
// parameter list skip them, and AddField / AddSeq reuse them.
#include <QString>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"
#include "query/npqClass/npqNames.h"

class TnpqOrderBySeq;
class TnpqParamItem;
class TnpqPowerOrderBy;

TARNEX_ENUM(TnpqFldSort, npqSortFldAscending, npqSortFldDescending)

// One column of a sort order.
class TnpqOrderByField : public TComponent {
    TARNEX_CLASS(TnpqOrderByField, TComponent)
public:
    // The owner is not kept: the sequence frees its fields.
    explicit TnpqOrderByField(TComponent* AOwner = nullptr);
    // A field still in a sequence's list leaves it.
    ~TnpqOrderByField() override;

    TnpqOrderBySeq* Parent() const { return FParent; }
    void SetParent(TnpqOrderBySeq* Value) { FParent = Value; }
    // Cut to 128 characters.
    const QString& Alias() const { return FAlias; }
    void SetAlias(const QString& Value) { FAlias = npqNames::Cut(Value); }
    TnpqFldSort Sort() const { return FSort; }
    void SetSort(TnpqFldSort Value) { FSort = Value; }

    bool IsDeleted = false;

    // Read from a stream inside a sequence, the field joins it.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    TnpqOrderBySeq* FParent = nullptr;
    QString FAlias;
    TnpqFldSort FSort = npqSortFldAscending;
};

// A named sort order.
class TnpqOrderBySeq : public TComponent {
    TARNEX_CLASS(TnpqOrderBySeq, TComponent)
public:
    // The owner is not kept.
    explicit TnpqOrderBySeq(TComponent* AOwner = nullptr);
    // A sequence still in an order-by's list leaves it.
    ~TnpqOrderBySeq() override;

    TnpqPowerOrderBy* Parent() const { return FParent; }
    void SetParent(TnpqPowerOrderBy* Value) { FParent = Value; }
    TnpqPowerOrderBy* OrderBy() const { return FParent; }
    const QString& Alias() const { return FAlias; }
    void SetAlias(const QString& Value) { FAlias = Value; }

    bool ShowError = true;
    bool IsDeleted = false;

    // Fields, removed ones included.
    Integer Count() const { return static_cast<Integer>(FFields.size()); }
    Integer GetCount() const { return Count(); }
    TnpqOrderByField* Fields(Integer Index) const { return GetFields(Index); }
    TnpqOrderByField* GetFields(Integer Index) const;
    // Puts Value (now owned by the sequence) at Index; the field there before is freed.
    void SetFields(Integer Index, TnpqOrderByField* Value);
    // 0 <= iIndex < Count; otherwise "Erro: Índice de campo [%d] não existe" with ShowError.
    bool IsFieldIndex(Integer iIndex) const;
    // Exchanges two entries (EListError for an index out of range).
    void Exchange(Integer Index1, Integer Index2);

    bool HasField() const;
    void Clear();
    void DeleteFields();
    // The live field of that alias gets the direction; else (unless _AForceNew) the first
    // removed slot is revived; else a field is appended. Answers its index.
    Integer AddField(const QString& _AAlias, TnpqFldSort _ASort, bool _AForceNew);
    Integer AddField(const TnpqOrderByField* _AField, bool _AForceNew);
    // First field of that alias (removed ones only with _AIsDeleted), else -1; never raises.
    Integer GetFieldAliasIndex(const QString& _AAlias, bool _AIsDeleted) const;
    TnpqOrderByField* Field(const QString& _AAlias) const;

    // From another sequence: the alias and copies of its live fields.
    void Assign(TPersistent* Source) override;

    // A field read from a stream joins the list ("Erro: <cause>" when it cannot).
    void LoadField(TComponent* cField);
    void DetachField(TnpqOrderByField* Field);

    // Streams: the live fields are the children; read inside an order-by, it joins it.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

private:
    TnpqPowerOrderBy* FParent = nullptr;
    std::vector<TnpqOrderByField*> FFields;
    QString FAlias;
};

// The sort orders of a query and the choice among them.
class TnpqPowerOrderBy : public TComponent {
    TARNEX_CLASS(TnpqPowerOrderBy, TComponent)
public:
    // The owner is not kept: the query (or the definition) frees its order-by.
    explicit TnpqPowerOrderBy(TComponent* AOwner = nullptr);
    ~TnpqPowerOrderBy() override;

    // The query, or the definition while one is read.
    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    // -1 no order, -2 the user's own order, else the index of a sequence.
    Integer Selected() const { return FSelected; }
    void SetSelected(Integer Value) { FSelected = Value; }
    // The order parameter (owned).
    TnpqParamItem* Param() const { return FParam; }
    // The user's own order ("Personalizar"); nullptr until first made. Not streamed, not copied.
    TnpqOrderBySeq* CustomSeq() const { return FCustomSeq; }
    // Makes the user's own order when there is none yet and answers it.
    TnpqOrderBySeq* EnsureCustomSeq();

    bool ShowError = true;

    // Sequences, removed ones included.
    Integer Count() const { return static_cast<Integer>(FSeqs.size()); }
    Integer GetCount() const { return Count(); }
    TnpqOrderBySeq* Seqs(Integer Index) const { return GetSeqs(Index); }
    TnpqOrderBySeq* GetSeqs(Integer Index) const;
    // Puts Value (now owned by the order-by) at Index; the sequence there before is freed.
    void SetSeqs(Integer Index, TnpqOrderBySeq* Value);
    // 0 <= iIndex < Count; otherwise "Erro: Índice de seqüência [%d] não existe" with ShowError.
    bool IsSeqIndex(Integer iIndex) const;

    // A live sequence with a live field exists.
    bool HasSeq() const;
    void Clear();
    void DeleteSeqs();
    // The live sequence of that alias; else (unless _AForceNew) the first removed one is
    // revived; else one is appended. Answers its index.
    Integer AddSeq(const QString& _AAlias, bool _AForceNew);
    // The same, then the sequence takes a copy of _ASeq.
    Integer AddSeq(const TnpqOrderBySeq* _ASeq, bool _AForceNew);
    // First sequence of that alias (removed ones only with _AIsDeleted); -1, or "Erro: Apelido
    // de seqüência [%s] não existe" with ShowError.
    Integer GetSeqAliasIndex(const QString& _AAlias, bool _AIsDeleted) const;
    TnpqOrderBySeq* Seq(const QString& _AAlias) const;

    // Prepares Param as the order parameter of the query that holds this order-by: its list
    // of live orders every time, its caption, value and settings the first time.
    void ConfigParams();
    // The "Personalizar" choice of the order parameter, Sender being the parameter's input
    // control. Unless its parent is the parameter scroll box itself ("nScrollBoxParam") or its
    // frame's value is not "-2", the query editor's order form edits a copy of the user's own
    // order (made on first use), which takes the edited copy on OK.
    void EditCustomSeq(TObject* Sender);

    // From another order-by: Selected, copies of its live sequences and the parameter.
    void Assign(TPersistent* Source) override;

    // A sequence or parameter read from a stream joins this order-by ("Erro: <cause>").
    void LoadSeq(TComponent* cSeq);
    void LoadParam(TComponent* cParam);
    void DetachSeq(TnpqOrderBySeq* Seq);

    // Streams: the live sequences with a live field, then Param; read inside a query or a
    // definition, it becomes that one's order-by.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    // A parameter freed elsewhere is replaced by a fresh one.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FParent = nullptr;
    std::vector<TnpqOrderBySeq*> FSeqs;
    Integer FSelected = -1;
    TnpqOrderBySeq* FCustomSeq = nullptr;
    TnpqParamItem* FParam = nullptr;
};
