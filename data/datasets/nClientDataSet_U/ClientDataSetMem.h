#pragma once
// TnClientDataSetMem: the memory table of working tables, selections and result lists. Over the
// platform's memory table it offers the part of the client-dataset interface the system uses on
// such tables (IndexFieldNames as ";"-separated names, AddIndex with descending and
// case-insensitive names, SetRange, EmptyDataSet, CreateDataSet, MergeChangeLog) and the form
// properties and interfaces of TnClientDataSet. Its fields are the typed fields.
//
//   TnClientDataSetMem T(DM);
//   T.FieldDefs()->Add("NOME", ftString, 40);
//   T.CreateDataSet();
//   T.SetIndexFieldNames("NOME");   // the index "NOME:N", named and defined by that text
#include <QString>
#include <QVariantList>
#include <memory>

#include "core/nGridSettings_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "platform/classes/StringList.h"
#include "platform/db/MemTable.h"

class TnClientDataSetMem : public TkbmMemTable, public IGridSettings, public ITarnexDataset {
    TARNEX_CLASS(TnClientDataSetMem, TkbmMemTable)
public:
    explicit TnClientDataSetMem(TComponent* AOwner = nullptr);
    ~TnClientDataSetMem() override;

    // --- Form properties ------------------------------------------------------------------------
    QString CadCons;
    QString Caption;
    // Streamed only when it holds lines; assigning copies the lines.
    TStrings* Acoes() const { return FAcoes.get(); }
    void SetAcoes(TStrings* Value) { FAcoes->Assign(Value); }
    bool TemAcoes() const { return FAcoes->Count() > 0; }
    TnGridSettings* GridSettings() const { return FGridSettings.get(); }
    void SetGridSettings(TnGridSettings* Value) { FGridSettings->Assign(Value); }
    // False: scrolling reports progress.
    bool IgnorarProgRadial = false;
    // Tables that may attach to this one; stored only (the platform's table has no attaching).
    Integer AttachMaxCount() const { return FAttachMaxCount; }
    void SetAttachMaxCount(Integer Value) { FAttachMaxCount = Value; }

    // --- Indexes and ranges ---------------------------------------------------------------------
    // Open and not empty: "A;B" becomes "A:N;B:N", the index defined by that text is used, else
    // one named and defined by it is added (replacing an index of that name over other fields).
    // Open and empty: insertion order. Closed: only stored, opening does not apply it. The
    // getter answers the text stored.
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& Value);
    // Fields gets ":D" for the names in DescFields, ":C" for those in CaseInsFields (":DC" for
    // both; names compared ignoring case); without either list it passes unchanged.
    const TkbmIndexDef* AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options = {},
                                 const QString& DescFields = QString(), const QString& CaseInsFields = QString());
    // The platform's ranges, then the first record in range.
    void SetRange(const QString& FieldNames, const QVariantList& StartValues, const QVariantList& EndValues);
    void SetRange(const QVariantList& StartValues, const QVariantList& EndValues);
    void EmptyDataSet() { EmptyTable(); }
    // Opens a closed table; nothing on an open one.
    void CreateDataSet();
    // The table keeps no change log.
    void MergeChangeLog() {}

    // --- Mapped object --------------------------------------------------------------------------
    // Takes Objeto (replacing the one held), which gets the table's fields by name now and at
    // every field-list change.
    void RegistrarMapper(std::unique_ptr<TObject> Objeto);
    TObject* Mapper() const { return FMapper.get(); }
    void UpdateMappers();
    void MapFree() { FMapper.reset(); }

    // --- Interfaces -----------------------------------------------------------------------------
    TnGridSettings* GetGridSettings() override { return FGridSettings.get(); }
    TStrings* GetAcoes() override { return FAcoes.get(); }
    QString GetCaption() override { return Caption; }
    TGridDetail* GetGridDetail() override { return FGridSettings->GridDetail(); }

protected:
    void DoAfterScroll() override;
    void FieldListChanged() override;

private:
    std::unique_ptr<TStringList> FAcoes;
    std::unique_ptr<TnGridSettings> FGridSettings;
    std::unique_ptr<TObject> FMapper;
    QString FIndexFieldNames;
    Integer FAttachMaxCount = 10;
};
