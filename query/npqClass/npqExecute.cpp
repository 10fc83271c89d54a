// The run of a definition: its SQL on the selections' datasets, then the fields dressed for the
// screen and the printed report (labels, widths, alignment and masks).
#include "core/nUtil/TiposCampo.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqPowerQuery.h"

namespace {

// The SQL-wait cursor while the datasets open; the default again when this run put it there.
class TWaitCursor {
public:
    // Covers the ways out of Execute that skip Restore, such as an exception that is not caught
    // there.
    ~TWaitCursor() { Restore(); }
    void Show() {
        // A wait cursor set by the caller is left alone: FChanged stays False and Restore does not
        // take it away early.
        if (!FChanged && rtl::Screen().Cursor() != crSQLWait) {
            rtl::Screen().SetCursor(crSQLWait);
            FChanged = true;
        }
    }
    void Restore() {
        if (FChanged) {
            rtl::Screen().SetCursor(crDefault);
            FChanged = false;
        }
    }

private:
    bool FChanged = false;
};

// Picks the mask for a column that has none. Types without a case, strings among them, get an
// empty mask.
QString DefaultMask(TFieldType Type, const TnpqDisplay& Display) {
    switch (Type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
            return QStringLiteral("#");
        case ftBoolean:
            return QStringLiteral("True;False");
        case ftFloat:
        case ftBCD:
        case ftFMTBcd:
            return Display.FormatFloat;
        case ftCurrency:
            return Display.FormatCurrency;
        case ftDate:
        case ftTimeStamp:
            return Display.FormatDate;
        case ftTime:
            return Display.FormatTime;
        case ftDateTime:
            return Display.FormatDateTime;
        default:
            return QString();
    }
}

// Each field class keeps its mask under another property; a field of none of these four classes is
// left as it was.
void ApplyMask(TField* Field, const QString& Mask) {
    if (auto* Text = dynamic_cast<TStringField*>(Field)) {
        Text->SetEditMask(Mask);
    } else if (auto* Number = dynamic_cast<TNumericField*>(Field)) {
        Number->SetDisplayFormat(Mask);
    } else if (auto* Moment = dynamic_cast<TDateTimeField*>(Field)) {
        Moment->SetDisplayFormat(Mask);
    } else if (auto* Flag = dynamic_cast<TBooleanField*>(Field)) {
        Flag->SetDisplayValues(Mask);
    }
}

}  // namespace

// Works in two passes: all live selections are opened first, then their fields are dressed.
// UserSQL skips the build and serves one run, being cleared on success and when a dataset fails.
bool TnpqPowerQuery::Execute(const QString& sFileName) {
    if (!ValidateComponents()) {
        return false;
    }
    if (!npqUtil::IsBlank(sFileName) && !LoadFromFile(sFileName)) {
        return false;
    }
    // Runs before UserSQL is read, so a handler can still supply its own SQL for this run.
    if (OnBeforeQuery) {
        OnBeforeQuery(this);
    }
    if (!UserSQL) {
        bool Built = false;
        try {
            Built = BuildQuery();
        } catch (const Exception& E) {
            npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
        }
        if (!Built) {
            return false;
        }
    }
    TWaitCursor Cursor;
    const Integer Count = GetQueryCount();
    for (Integer I = 0; I < Count; ++I) {
        TnpqQuery* Q = FQueries[static_cast<std::size_t>(I)];
        if (Q == nullptr || Q->IsDeleted || !Q->IsSelect()) {
            continue;
        }
        TDataSet* DataSet = Q->GetDataQuery();
        TStrings* Lines = DataSet != nullptr ? npqUtil::GetDataSetSQL(DataSet) : nullptr;
        // A selection without a dataset, or whose dataset has no SQL text, ends the run; those
        // opened before it stay open.
        if (Lines == nullptr) {
            UserSQL = false;
            return false;
        }
        Cursor.Show();
        try {
            // The dataset is closed before its SQL is replaced and opened again after.
            DataSet->Close();
            Lines->Clear();
            Lines->AddStrings(*Q->SQL());
            DataSet->Open();
        } catch (const Exception& E) {
            // The normal cursor comes back before the dialog waits for the user.
            Cursor.Restore();
            npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
            UserSQL = false;
            return false;
        }
    }
    const bool NotFirebird = nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::TipoCon() != TTipoCon::FireBird;
    const bool XData = FDataModel->DatabaseType() == npqXData;
    for (Integer I = 0; I < Count; ++I) {
        TnpqQuery* Q = FQueries[static_cast<std::size_t>(I)];
        if (Q == nullptr || Q->IsDeleted || !Q->IsSelect()) {
            continue;
        }
        TDataSet* DataSet = Q->GetDataQuery();
        TStringList Columns;
        Q->ListValues(&Columns, true, false);
        Integer FieldIndex = 0;
        // Dataset fields are matched to shown columns by order, so FieldIndex moves only past a
        // shown one. With columns A, hidden B and C, A takes field 0 and C takes field 1.
        for (Integer C = 0; C < Columns.Count() && FieldIndex < DataSet->FieldCount(); ++C) {
            auto* V = static_cast<TnpqQueryValue*>(Columns.Objects(C));
            if (!V->IsShown()) {
                continue;
            }
            TField* Field = DataSet->Fields()->Fields(FieldIndex++);
            Field->SetDisplayLabel(V->ValueAlias());
            Field->SetDisplayLabel(V->GetCaption());
            Field->SetDisplayWidth(V->Width());
            Field->SetAlignment(V->Alignment());
            // Off Firebird, a field that is not text is masked by the type declared on the column.
            // A ftFloat field of a column declared ftCurrency gets FormatCurrency there, and
            // FormatFloat on Firebird.
            const TFieldType Deciding =
                NotFirebird && !nUtil::EhTipoString(Field->DataType()) ? V->DataType() : Field->DataType();
            Integer ModelTable = -1;
            {
                // A column may have no table in the model; that must not stop a run whose data is
                // already open.
                TnpqQuietLookup Quiet(Q->ShowError);
                ModelTable = Q->GetTableModelValueIndex(V);
            }
            FDataModel->ConfigFields(Field, ModelTable, V);
            QString Mask = V->Mask();
            // With npqXData the column's mask is applied as written. Elsewhere one starting with @
            // is discarded, and an empty mask gives way to the default of the deciding type.
            if (!XData) {
                if (Mask.startsWith(u'@')) {
                    Mask.clear();
                }
                if (Mask.isEmpty()) {
                    Mask = DefaultMask(Deciding, *FDataModel->Display());
                }
            }
            ApplyMask(Field, Mask);
        }
    }
    UserSQL = false;
    Cursor.Restore();
    if (OnAfterQuery) {
        OnAfterQuery(this);
    }
    return true;
}

bool TnpqPowerQuery::ExportTable(const QString& sTableName, TnpqExportType eTableType, bool bShowResult) {
    // Unlike Execute, this checks the data model itself, because it goes straight to the model's
    // export of FDataQuery.
    if (FDataModel == nullptr) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: A propriedade de DataModel de %1 não foi atribuída").arg(Name()),
                                mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    QString TableName = sTableName;
    return FDataModel->ExportQuery(FDataQuery, TableName, eTableType, bShowResult);
}
