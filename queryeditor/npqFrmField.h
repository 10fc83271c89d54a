#pragma once
// TfrmnpqField: the "Editar Campos" dialog of a data-model table, opened by the joins canvas with
// the table's index and its window's field list.
#include "platform/widgets/Forms.h"

class TListBox;

class TfrmnpqField : public TForm {
    TARNEX_CLASS(TfrmnpqField, TForm)
public:
    explicit TfrmnpqField(TComponent* AOwner = nullptr);

    Integer TableIndex = -1;
    TListBox* TableList = nullptr;
    bool IsChanged = false;
    // Takes the table's fields in.
    void LoadFields();
};
