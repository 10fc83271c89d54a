#include "queryeditor/npqFrmValueEditor.h"

#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqQueryEditor.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqValueEditor) {}

TfrmnpqValueEditor::TfrmnpqValueEditor(TComponent* AOwner) : TForm(AOwner) {
    // A window closed but not yet freed may still hold the name.
    if (AOwner == nullptr || AOwner->FindComponent(QStringLiteral("frmnpqValueEditor")) == nullptr) {
        SetName(QStringLiteral("frmnpqValueEditor"));
    }
    SetCaption(QStringLiteral("Editor de Coluna"));
    SetBorderStyle(bsToolWindow);
    SetClientWidth(237);
    SetClientHeight(368);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    panNames = new TPanel(this);
    panNames->SetName(QStringLiteral("panNames"));
    panNames->SetParent(this);
    panNames->SetAlign(alTop);
    panNames->SetHeight(29);
    panNames->SetBevelOuter(bvNone);
    panNames->SetCaption(QString());
    cmbNames = new TComboBox(panNames);
    cmbNames->SetName(QStringLiteral("cmbNames"));
    cmbNames->SetParent(panNames);
    cmbNames->SetStyle(csDropDownList);
    cmbNames->SetBounds(4, 4, 229, 21);
    tabMain = new TPageControl(this);
    tabMain->SetName(QStringLiteral("tabMain"));
    tabMain->SetParent(this);
    tabMain->SetAlign(alClient);
    const auto Page = [this](const char* Name, const QString& Caption) {
        auto* Sheet = new TTabSheet(this);
        Sheet->SetName(QString::fromLatin1(Name));
        Sheet->SetPageControl(tabMain);
        Sheet->SetCaption(Caption);
        return Sheet;
    };
    tsValue = Page("tsValue", QStringLiteral("&Coluna"));
    tsFilter = Page("tsFilter", QStringLiteral("Filtro"));
    tsExpression = Page("tsExpression", QStringLiteral("&Expressão"));
    tabMain->SetActivePageIndex(0);
    OnClose = MakeEvent(this, &TfrmnpqValueEditor::FormClose);
}

TfrmnpqValueEditor::~TfrmnpqValueEditor() {
    OnClose.Clear();
    if (TnpqQueryEditor* Editor = QueryEditor()) {
        Editor->ValueEditorClosed(this);
    }
}

TnpqQueryEditor* TfrmnpqValueEditor::QueryEditor() const {
    return dynamic_cast<TnpqQueryEditor*>(Owner());
}

void TfrmnpqValueEditor::LoadTables() {}

void TfrmnpqValueEditor::LoadValue(Integer ACol) {
    fGrid = ACol;
}

void TfrmnpqValueEditor::LoadValue(Integer ACol, Integer ARow, Integer AIndex) {
    fGrid = ACol;
    fRow = ARow;
    fIndex = AIndex;
}

void TfrmnpqValueEditor::FormClose(TObject*, TCloseAction& Action) {
    if (!IsClosing) {
        IsClosing = true;
        if (TnpqQueryEditor* Editor = QueryEditor()) {
            Editor->SetValueEditorStatus(npqDialogClose);
        }
    }
    Action = caFree;
}
