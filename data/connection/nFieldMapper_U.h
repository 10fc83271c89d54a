#pragma once
// Maps a dataset's fields onto an object's published field properties by name: an object that
// publishes a `TField*` property CODIGO gets the dataset's field codigo (names ignore case).
//
//   class TCamposCliente : public TObject {          // published: P.Component("CODIGO", ...)
//       TARNEX_CLASS(TCamposCliente, TObject)
//   public:
//       TField* CODIGO = nullptr;
//   };
//   nFieldMapper_U::FieldMapper()->MapearFields(DataSet, &Campos);
//
// Properties are visited base classes first, each class in declaration order. The process-wide
// mapper keeps the class it mapped last and is not safe for parallel use.
#include "platform/classes/TypeInfo.h"

class TDataSet;

class TnFieldMapper : public TObject {
    TARNEX_CLASS(TnFieldMapper, TObject)
public:
    TnFieldMapper() = default;
    ~TnFieldMapper() override;

    // Every published field property (a component reference to a TField class) whose name is a
    // field of DataSet gets that field; the others keep their value.
    void MapearFields(const TDataSet* DataSet, TObject* Objeto);
    // The same with published integer properties, which get the field's index.
    void MapearIndices(const TDataSet* DataSet, TObject* Objeto);

private:
    void CarregarTipo(const TObject* Objeto);
    TClass FType = nullptr;
};

namespace nFieldMapper_U {
// The process-wide mapper, created on first use and released with the utility registry.
TnFieldMapper* FieldMapper();
}  // namespace nFieldMapper_U
