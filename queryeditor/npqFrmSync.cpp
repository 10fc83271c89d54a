/*
 * Shows a dialog that pairs each missing name with a replacement, one grid row per name. SetRow
 * fills the name and the two hidden columns; selecting a cell runs grdSyncSelectCell, and
 * PlaceCombo then lays the one shared combo over column 1 of that row. cmbSyncChange copies the
 * pick into the grid, which is where the answers stay after the dialog ends. Query decides the
 * mode: when it is set the combo's list is rebuilt for each row, otherwise cmbSync keeps the items
 * it already has. Query and those items therefore have to be in place before the first cell is
 * selected.
 */
#include "queryeditor/npqFrmSync.h"

#include <QScrollBar>
#include <QTableView>

#include "platform/os/Keys.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "viewer/npqUtil.h"

namespace {

using npqFormParts::NewButton;

// Starting row count. Spare rows do no harm: a row with a blank name cannot be selected and is
// skipped by cmdOkClick.
constexpr Integer SyncRows = 41;

TLabel* NewLabel(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, Integer Top) {
    auto* Label = new TLabel(Form);
    Label->SetName(QString::fromLatin1(Name));
    Label->SetParent(Parent);
    Label->SetBounds(8, Top, 380, 13);
    Label->SetCaption(Caption);
    return Label;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TfrmnpqSync) {}

// FOwner stays null when AOwner is null or no TnpqPowerQuery; help and the per-row field lists
// then do nothing.
TfrmnpqSync::TfrmnpqSync(TComponent* AOwner) : TForm(AOwner), FOwner(dynamic_cast<TnpqPowerQuery*>(AOwner)) {
    SetName(QStringLiteral("frmnpqSync"));
    SetCaption(QStringLiteral("Sincronização de Modelos de Dados"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(400);
    SetClientHeight(340);
    OnKeyDown = MakeEvent(this, &TfrmnpqSync::FormKeyDown);

    panMain = new TPanel(this);
    panMain->SetName(QStringLiteral("panMain"));
    panMain->SetParent(this);
    panMain->SetBounds(0, 0, 400, 300);
    panMain->SetCaption(QString());
    labMsg1 = NewLabel(this, panMain, "labMsg1",
                       QStringLiteral("Apelidos da tabela na seleção não é igual ao Modelo de Dados."), 8);
    labMsg2 =
        NewLabel(this, panMain, "labMsg2",
                 QStringLiteral("A coluna esquerda debaixo de exibições os pseudônimos incomparáveis."), 24);
    labMsg3 = NewLabel(this, panMain, "labMsg3",
                       QStringLiteral("Use a coluna certa para selecionar a substituição deles/delas."), 40);

    grdSync = new TStringGrid(this);
    grdSync->SetName(QStringLiteral("grdSync"));
    grdSync->SetParent(panMain);
    grdSync->SetBounds(8, 60, 384, 232);
    grdSync->SetColCount(4);
    grdSync->SetRowCount(SyncRows);
    grdSync->SetFixedCols(1);
    grdSync->SetFixedRows(0);
    grdSync->SetColWidths(0, 180);
    grdSync->SetColWidths(1, 180);
    // Column 2 is out of sight but not unused: PlaceCombo reads the table alias of a field from
    // it.
    grdSync->SetColWidths(2, -1);
    grdSync->SetColWidths(3, -1);
    grdSync->OnSelectCell = MakeEvent(this, &TfrmnpqSync::grdSyncSelectCell);
    // Scrolling brings the focus back to the replacement column.
    QObject::connect(grdSync->TableView()->verticalScrollBar(), &QScrollBar::valueChanged,
                     grdSync->TableView(), [this] {
                         if (grdSync->Col() != 1) {
                             grdSync->SetCol(1);
                         }
                     });

    cmbSync = new TComboBox(this);
    cmbSync->SetName(QStringLiteral("cmbSync"));
    cmbSync->SetParent(panMain);
    cmbSync->SetStyle(csDropDownList);
    cmbSync->SetVisible(false);
    cmbSync->OnChange = MakeEvent(this, &TfrmnpqSync::cmbSyncChange);

    // The OK button gets no modal result of its own, so the dialog closes with mrOk only when
    // cmdOkClick has accepted the rows.
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("&OK"), 155, 308);
    cmdOk->SetDefault(true);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 236, 308);
    cmdCancel->SetModalResult(mrCancel);
    cmdCancel->SetCancel(true);
    cmdHelp = NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 317, 308);
    cmdOk->OnClick = MakeEvent(this, &TfrmnpqSync::cmdOkClick);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqSync::cmdHelpClick);
}

// The child controls outlive this destructor's body, so their events are cut here before one can
// call into a half-destroyed window.
TfrmnpqSync::~TfrmnpqSync() {
    OnKeyDown.Clear();
    grdSync->OnSelectCell.Clear();
    cmbSync->OnChange.Clear();
    cmdOk->OnClick.Clear();
    cmdHelp->OnClick.Clear();
}

void TfrmnpqSync::SetMsg() {
    // Query picks the word, so it has to be set before this call.
    labMsg1->SetCaption(QStringLiteral("Apelidos %1 na seleção diferente do Modelo de Dados.")
                            .arg(Query == nullptr ? QStringLiteral("Tabela") : QStringLiteral("Campo")));
}

void TfrmnpqSync::SetRow(Integer Row, const QString& Name, const QString& TableAlias,
                         const QString& ValueAlias) {
    // Rows count from 0: with 41 rows, row 40 still fits and row 41 grows the grid to 42. Column 1
    // is left alone, so a replacement already chosen there stays.
    if (Row >= grdSync->RowCount()) {
        grdSync->SetRowCount(Row + 1);
    }
    grdSync->SetCells(0, Row, Name);
    grdSync->SetCells(2, Row, TableAlias);
    grdSync->SetCells(3, Row, ValueAlias);
}

void TfrmnpqSync::grdSyncSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // A row without a name has nothing to replace, so it takes neither the selection nor the
    // combo.
    CanSelect = !npqUtil::IsBlank(grdSync->Cells(0, ARow));
    if (CanSelect) {
        PlaceCombo(ACol, ARow);
    }
}

// The column is ignored because the combo always belongs over column 1, whichever cell was
// clicked.
void TfrmnpqSync::PlaceCombo(Integer /*ACol*/, Integer ARow) {
    TnpqModel* Model = FOwner != nullptr ? FOwner->DataModel() : nullptr;
    if (Query != nullptr && Model != nullptr) {
        // The fields of the row's own table.
        cmbSync->Items()->Clear();
        // Two steps: the row's alias finds the table in the query, and that table's real name
        // finds the model's table. If either step fails the list stays empty.
        const TnpqTable* Table = Query->TableByAlias(grdSync->Cells(2, ARow));
        const TnpqTable* ModelTable = Table != nullptr ? Model->TableByAlias(Table->TableName()) : nullptr;
        for (Integer F = 0; ModelTable != nullptr && F < ModelTable->GetFieldCount(); ++F) {
            const TnpqField* Field = ModelTable->Fields(F);
            if (Field != nullptr && !Field->IsDeleted) {
                cmbSync->Items()->Add(Field->FieldAlias());
            }
        }
    }
    // The handler is taken off while the item is set, as cmbSyncChange writes to the grid's
    // current row, which need not be ARow while the selection is still being decided. A row
    // without a replacement gives index -1 and an empty combo.
    const TNotifyEvent Change = cmbSync->OnChange;
    cmbSync->OnChange.Clear();
    cmbSync->SetItemIndex(cmbSync->Items()->IndexOf(grdSync->Cells(1, ARow)));
    cmbSync->OnChange = Change;
    // Each row counts its height plus one pixel: with a row height of 24, row 3 starts 2 + 3 * 25
    // = 77 pixels below the grid's top.
    const Integer Top = grdSync->Top() + 2 + ARow * (grdSync->DefaultRowHeight() + 1);
    cmbSync->SetBounds(grdSync->Left() + grdSync->ColWidths(0) + 2, Top, grdSync->ColWidths(1),
                       cmbSync->Height());
    cmbSync->SetVisible(true);
}

void TfrmnpqSync::cmbSyncChange(TObject*) {
    if (cmbSync->ItemIndex() >= 0) {
        grdSync->SetCells(1, grdSync->Row(), cmbSync->Items()->Strings(cmbSync->ItemIndex()));
    }
}

void TfrmnpqSync::cmdOkClick(TObject*) {
    for (Integer Row = 0; Row < grdSync->RowCount(); ++Row) {
        // The first named row without a replacement stops the check; the modal result is not set,
        // so the dialog stays open for the user to fill it.
        if (!npqUtil::IsBlank(grdSync->Cells(0, Row)) && npqUtil::IsBlank(grdSync->Cells(1, Row))) {
            npqUtil::ShowMessageDlg(
                QStringLiteral("Erro: O novo nome para [%1] não é válido").arg(grdSync->Cells(0, Row)),
                mtError, TMsgDlgButtons{mbOK});
            return;
        }
    }
    SetModalResult(mrOk);
}

void TfrmnpqSync::cmdHelpClick(TObject*) {
    if (FOwner != nullptr && FOwner->DataModel() != nullptr) {
        FOwner->DataModel()->ShowHelp(npqHelpQuery, 59);
    }
}

void TfrmnpqSync::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // A zero key marks F1 as handled, so the focused control does not get it as well.
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
