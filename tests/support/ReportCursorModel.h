/*
 * Serves rows to code written against TnpqModel straight from TDataSet objects. A caller fills
 * Tables, activates the cursor and turns names into a table and field pair with TabFieldIndex; the
 * value readers then take that pair and reach the field through Field. Row position and data stay
 * in the datasets, so the model itself holds just the table list and the active flag. Activation
 * and moves index entry 0 directly, so Tables must have an entry before them.
 */
#pragma once
// A data model whose cursor walks datasets in memory, as a connection-backed model's cursor
// walks its tables: table i is Tables[i] (named by its component name), moves act on table 0,
// and TabFldFormatText shows what it was given as "<field>=<text>". Activating the cursor opens
// table 0 and goes to its first record; deactivating and closing only mark it inactive.
#include <QString>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqNames.h"

class TMemCursorModel : public TnpqModel {
public:
    // The datasets must outlive their use here. Activation opens entry 0 alone, so the others have
    // to be opened elsewhere.
    std::vector<TDataSet*> Tables;  // not owned

    bool GetTabActive() override { return FActive; }
    void SetTabActive(bool Value) override {
        FActive = Value;
        if (Value) {
            Tables[0]->Open();
            Tables[0]->First();
        }
    }
    // Goes back to the first record without reopening the dataset, so the current position is
    // lost.
    void TabRefresh() override { Tables[0]->First(); }
    void TabClose() override { FActive = false; }

    Integer GetTableCount() const override { return static_cast<Integer>(Tables.size()); }
    Integer TabFieldCount(Integer T) override { return Tables[static_cast<std::size_t>(T)]->FieldCount(); }
    bool TabEof() override { return Tables[0]->Eof(); }
    bool TabBof() override { return Tables[0]->Bof(); }
    void TabPrior() override { Tables[0]->Prior(); }
    void TabNext() override { Tables[0]->Next(); }
    void TabFirst() override { Tables[0]->First(); }
    void TabLast() override { Tables[0]->Last(); }
    Integer TabRecordCount() override { return Tables[0]->RecordCount(); }
    QString TabFieldName(Integer T, Integer F) override { return Field(T, F)->FieldName(); }
    QString TabAsString(Integer T, Integer F) override { return Field(T, F)->AsString(); }
    TFieldType TabDataType(Integer T, Integer F) override { return Field(T, F)->DataType(); }
    QString TabDisplayText(Integer T, Integer F) override { return Field(T, F)->DisplayText(); }
    bool TabIsNull(Integer T, Integer F) override { return Field(T, F)->IsNull(); }
    Integer TabAsInteger(Integer T, Integer F) override { return Field(T, F)->AsInteger(); }
    Int64 TabAsInt64(Integer T, Integer F) override { return Field(T, F)->AsLargeInt(); }
    double TabAsFloat(Integer T, Integer F) override { return Field(T, F)->AsFloat(); }
    TDateTime TabAsDateTime(Integer T, Integer F) override { return Field(T, F)->AsDateTime(); }
    // The field's own value is not read: field NOME given "10" yields "NOME=10".
    QString TabFldFormatText(Integer T, Integer F, const QString& Value) override {
        return Field(T, F)->FieldName() + u'=' + Value;
    }
    // "TABLE.FIELD", or a field of table 0.
    void TabFieldIndex(const QString& Name, SmallInt& Tab, SmallInt& Fld) override {
        // Set first, so every failed lookup leaves both at -1.
        Tab = -1;
        Fld = -1;
        const qsizetype Dot = Name.indexOf(u'.');
        Integer T = 0;
        if (Dot >= 0) {
            T = -1;
            // There is no early exit, so among tables of the same name the last one wins; among
            // fields the first does.
            for (std::size_t I = 0; I < Tables.size(); ++I) {
                if (npqNames::Same(Tables[I]->Name(), Name.left(Dot))) {
                    T = static_cast<Integer>(I);
                }
            }
        }
        // A name without a dot keeps T at 0 even with no tables, hence the second test before
        // indexing.
        if (T < 0 || Tables.empty()) {
            return;
        }
        // The first dot splits the name: "A.B.C" looks for field "B.C" in table "A".
        const QString FieldName = Dot >= 0 ? Name.mid(Dot + 1) : Name;
        TDataSet* D = Tables[static_cast<std::size_t>(T)];
        for (Integer F = 0; F < D->FieldCount(); ++F) {
            if (npqNames::Same(D->Fields()->Fields(F)->FieldName(), FieldName)) {
                Tab = static_cast<SmallInt>(T);
                Fld = static_cast<SmallInt>(F);
                return;
            }
        }
    }

private:
    bool FActive = false;
    // T and F must be valid indexes; the -1 of a failed TabFieldIndex must not get here, as the
    // cast makes it a huge index.
    TField* Field(Integer T, Integer F) const { return Tables[static_cast<std::size_t>(T)]->Fields()->Fields(F); }
};
