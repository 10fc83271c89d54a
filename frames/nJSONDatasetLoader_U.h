#pragma once
// A dataset as a JSON array of flat objects and back; class operations only.
//
//   const QString J = TnJSONDatasetLoader::DatasetToJSONArray(Cds);  // [{"CODIGO":"1",...}]
//   Cds->EmptyDataSet();
//   TnJSONDatasetLoader::LoadDatasetFromJSONArray(Cds, J);
#include <QString>

class TDataSet;

class TnJSONDatasetLoader {
public:
    TnJSONDatasetLoader() = delete;
    // Every row from the first as an object of its fields in field order: a date or date-time
    // after 30/12/1899 as "yyyy-mm-dd" (an empty or zero one leaves the member out), any other
    // field as its text ("" for null). Compact text; the dataset ends after its last row.
    static QString DatasetToJSONArray(TDataSet* ADataset);
    // Nothing for an empty text. A client dataset without fields and closed gets one string field
    // per member of the first object; then the rows as LoadDatasetFromJSONArray.
    static void LoadDatasetFromJSON(TDataSet* ADataset, const QString& AJSON);
    // Appends one row per element: each field takes the member of its name read as text (missing,
    // null or nested: ""), normalised for the field's type. Exception for a text that is no JSON
    // array of objects; values nested past the objects are dropped while parsing.
    static void LoadDatasetFromJSONArray(TDataSet* ADataset, const QString& AJSON);
};
