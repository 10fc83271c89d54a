#pragma once
// TnFDTable: the local table of the SQLite data module, a FireDAC-style table that carries the
// form-describing properties of the system's client dataset, so the form framework and
// TnDataSetHelper treat both alike.
#include <QString>

#include "core/nTipos.h"
#include "platform/db/FDQuery.h"

class TnFDTable : public TFDTable {
    TARNEX_CLASS(TnFDTable, TFDTable)
public:
    explicit TnFDTable(TComponent* AOwner = nullptr);

    TnTipoForm TipoForm() const { return FTipoForm; }
    void SetTipoForm(TnTipoForm Value) { FTipoForm = Value; }
    TClass ClassForm = nullptr;
    QString Caption;
    QString CadCons;
    bool PodeAlterarChave = true;
    // True: scrolling does not notify the progress hook.
    bool IgnorarProgRadial = false;

private:
    TnTipoForm FTipoForm = ntfCadScrollBox;
};
