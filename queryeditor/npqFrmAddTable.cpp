#include "queryeditor/npqFrmAddTable.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqAddTable) {}

TfrmnpqAddTable::TfrmnpqAddTable(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqAddTable"));
    SetCaption(QStringLiteral("Adicionar Tabela"));
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poDesigned);
    SetKeyPreview(true);
    SetClientWidth(190);
    SetClientHeight(290);
    cmbDatabase = new TComboBox(this);
    cmbDatabase->SetName(QStringLiteral("cmbDatabase"));
    cmbDatabase->SetParent(this);
    cmbDatabase->SetStyle(csDropDownList);
    cmbDatabase->SetBounds(6, 6, 178, 21);
    cmbDatabase->OnChange = MakeEvent(this, &TfrmnpqAddTable::cmbDatabaseClick);
    lstTables = new TListBox(this);
    lstTables->SetName(QStringLiteral("lstTables"));
    lstTables->SetParent(this);
    lstTables->SetBounds(6, 33, 178, 251);
    lstTables->OnMouseDown = MakeEvent(this, &TfrmnpqAddTable::lstTablesMouseDown);
    OnClose = MakeEvent(this, &TfrmnpqAddTable::FormClose);
}

TfrmnpqAddTable::~TfrmnpqAddTable() {
    cmbDatabase->OnChange.Clear();
    lstTables->OnMouseDown.Clear();
    OnClose.Clear();
}

TnpqJoinsEditor* TfrmnpqAddTable::JoinsEditor() const {
    return dynamic_cast<TnpqJoinsEditor*>(Owner());
}

void TfrmnpqAddTable::cmbDatabaseClick(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (cmbDatabase->Items()->Count() == 0 || Joins == nullptr || !Joins->IsDataModel() ||
        Joins->DataModel() == nullptr || cmbDatabase->ItemIndex() < 0) {
        return;
    }
    TCursorGuard Wait(crHourGlass);
    lstTables->Items()->Clear();
    try {
        Joins->DataModel()->GetTableNames(cmbDatabase->Items()->Strings(cmbDatabase->ItemIndex()), QString(), true,
                                          false, lstTables->Items());
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

void TfrmnpqAddTable::lstTablesMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
    TStrings* Items = lstTables->Items();
    if (Button == mbLeft && Items->Count() > 0 && !Items->Strings(0).contains(QStringLiteral("Erro: "))) {
        rtl::BeginDrag(lstTables);
    }
}

void TfrmnpqAddTable::FormClose(TObject*, TCloseAction& Action) {
    if (!IsClosing) {
        IsClosing = true;
        if (TnpqJoinsEditor* Joins = JoinsEditor()) {
            Joins->SetAddTableStatus(npqDialogClose);
        }
    }
    Action = caFree;
}
