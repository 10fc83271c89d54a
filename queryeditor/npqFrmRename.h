#pragma once
// TfrmnpqRename: the "Renomear Tabela" table-properties dialog of the joins canvas in data-model
// mode: alias, name, database, position, index, cursor type, flags and key field count.
#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;

class TfrmnpqRename : public TForm {
    TARNEX_CLASS(TfrmnpqRename, TForm)
public:
    explicit TfrmnpqRename(TComponent* AOwner = nullptr);

    TEdit* txtTableAlias = nullptr;
    TEdit* txtTableName = nullptr;
    TEdit* txtDatabase = nullptr;
    TEdit* txtIndex = nullptr;
    TEdit* txtTableIndex = nullptr;
    // The cursor type by TnpqTableType ordinal.
    TComboBox* rgrType = nullptr;
    TCheckBox* cboxReplace = nullptr;
    TCheckBox* cboxRemote = nullptr;
    TCheckBox* cboxMemory = nullptr;
    TEdit* txtNumFldPK = nullptr;
    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
};
