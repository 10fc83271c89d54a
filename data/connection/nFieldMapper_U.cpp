/*
 * Fills an object's published properties from a dataset by walking the property table of its
 * run-time class and looking up each suitable property's name as a field. Both mapping methods
 * first record that class in FType, which their loops then read, so a call depends on no earlier
 * one.
 */
#include "data/connection/nFieldMapper_U.h"

#include "core/nUtil/Utilitarios.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSet.h"

namespace {
TnFieldMapper* GFieldMapper = nullptr;
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFieldMapper) {}

TnFieldMapper::~TnFieldMapper() {
    nUtil::RemoverUtilitario(this);
    // A mapper created apart from the shared one must not clear the pointer; when the shared one
    // goes, clearing it lets FieldMapper create another.
    if (GFieldMapper == this) {
        GFieldMapper = nullptr;
    }
}

void TnFieldMapper::CarregarTipo(const TObject* Objeto) {
    FType = Objeto->ClassType();
}

void TnFieldMapper::MapearFields(const TDataSet* DataSet, TObject* Objeto) {
    CarregarTipo(Objeto);
    for (const TPropInfo* Prop : FType->Properties()) {
        if (Prop->Kind != tkClass || !Prop->IsReference || Prop->PropClass == nullptr ||
            !Prop->PropClass->InheritsFrom(TField::StaticClass())) {
            continue;
        }
        if (TField* Campo = DataSet->FindField(Prop->Name)) {
            Prop->SetObject(Objeto, Campo);
        }
    }
}

void TnFieldMapper::MapearIndices(const TDataSet* DataSet, TObject* Objeto) {
    CarregarTipo(Objeto);
    for (const TPropInfo* Prop : FType->Properties()) {
        if (Prop->Kind != tkInteger) {
            continue;
        }
        if (const TField* Campo = DataSet->FindField(Prop->Name)) {
            Prop->SetOrd(Objeto, Campo->Index());
        }
    }
}

namespace nFieldMapper_U {
TnFieldMapper* FieldMapper() {
    return GFieldMapper != nullptr ? GFieldMapper : nUtil::CriarUtilitario(GFieldMapper);
}
}  // namespace nFieldMapper_U
