/*
 * Shows a borrowed data source in a full-screen grid and finds records while the user types.
 * FormKeyPress edits FTextFind and hands over to Pesquisar, which guards the dataset and moves
 * through it with PesquisarChave. The label's caption keeps the last text that was found and is
 * the value a failed search goes back to. The search moves the dataset's own cursor, so other
 * controls on the same data source follow it.
 */
#include "forms/nFrmFullScreenGrid_U.h"

#include <QLocale>

#include "forms/nUtilGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmFullScreenGrid) {
    P.Method("FormKeyPress", &TnFrmFullScreenGrid::FormKeyPress);
    P.Method("actFindNextExecute", &TnFrmFullScreenGrid::actFindNextExecute);
}

TnFrmFullScreenGrid::TnFrmFullScreenGrid(TComponent* AOwner) : TnFrmFullScreenBase(AOwner) {
    SetName(QStringLiteral("nFrmFullScreenGrid"));

    DBGrid = new TnDBGrid(this);
    DBGrid->SetName(QStringLiteral("DBGrid"));
    DBGrid->SetParent(this);
    DBGrid->SetBounds(0, 0, ClientWidth(), ClientHeight());
    DBGrid->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    DBGrid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                      dgRowSelect, dgConfirmDelete, dgCancelOnExit});

    nLblFind = new TLabel(this);
    nLblFind->SetName(QStringLiteral("nLblFind"));
    nLblFind->SetParent(this);
    nLblFind->SetCaption(QString());
    nLblFind->SetAlignment(taRightJustify);
    nLblFind->Font()->SetStyle(TFontStyles{fsBold});
    nLblFind->Font()->SetHeight(13);
    nLblFind->SetBounds(ClientWidth() - 200, 0, 200, 16);
    nLblFind->SetAnchors(TAnchors{akTop, akRight});

    actFindNext = new TnAction(this);
    actFindNext->SetName(QStringLiteral("actFindNext"));
    actFindNext->SetActionList(nActionList);
    actFindNext->SetControlaDireito(false);
    actFindNext->OnExecute = MakeEvent(this, &TnFrmFullScreenGrid::actFindNextExecute);

    OnKeyPress = MakeEvent(this, &TnFrmFullScreenGrid::FormKeyPress);

    FGerenteGrid = std::make_unique<TnGerenteDBGrid>(DBGrid);
    FGerenteGrid->SetAutoSize(true);
}

TnFrmFullScreenGrid::~TnFrmFullScreenGrid() {
    // The manager was built on DBGrid, so it has to go while the grid, a component of the form,
    // still exists.
    FGerenteGrid.reset();
}

void TnFrmFullScreenGrid::SetDataSource(TDataSource* Value) {
    FDataSource = Value;
    if (Value != nullptr) {
        DBGrid->SetDataSource(Value);
    }
}

void TnFrmFullScreenGrid::FormCreate(TObject* Sender) {
    TnFrmFullScreenBase::FormCreate(Sender);
    DBGrid->SetBounds(0, 0, ClientWidth(), ClientHeight());
    nLblFind->SetBounds(ClientWidth() - nLblFind->Width(), 0, nLblFind->Width(), nLblFind->Height());
}

void TnFrmFullScreenGrid::OnCompleteShow() {
    TnFrmFullScreenBase::OnCompleteShow();
    nUtilGrid::ConfigurarGrid(DBGrid, FGerenteGrid.get());
}

void TnFrmFullScreenGrid::FormKeyPress(TObject*, QChar& Key) {
    // Backspace is character 8, below 32, so it has to be tested before the control-key branch.
    // Chopping an empty text does nothing.
    if (Key == QChar(8)) {
        FTextFind.chop(1);
    } else if (Key.unicode() < 32) {
        // Esc, Enter and the other control keys are not text.
        return;
    } else {
        FTextFind += Key;
    }
    Key = QChar();
    if (!FTextFind.isEmpty()) {
        Pesquisar(false);
    } else {
        nLblFind->SetCaption(QString());
    }
}

void TnFrmFullScreenGrid::Pesquisar(bool _ANext) {
    TDataSet* D = FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
    if (D == nullptr || !D->Active() || D->IsEmpty() || D->FieldCount() == 0) {
        return;
    }
    // Taken before the step to the next record, so a find-next without a hit returns to the record
    // it started from.
    const TBookmark Marca = D->GetBookmark();
    D->DisableControls();
    struct TFim {
        TDataSet* D;
        // Controls are enabled again on every way out, including the early return after a hit and
        // an exception from a field.
        ~TFim() { D->EnableControls(); }
    } Fim{D};
    if (_ANext) {
        D->Next();
    }
    nLblFind->Font()->SetColor(clBlack);
    if (PesquisarChave(FTextFind)) {
        nLblFind->SetCaption(FTextFind);
        return;
    }
    if (D->BookmarkValid(Marca)) {
        D->GotoBookmark(Marca);
    }
    nLblFind->Font()->SetColor(clRed);
    // The caption was not touched by the failed search: with "ab" found and "abx" typed, FTextFind
    // goes back to "ab".
    FTextFind = nLblFind->Caption();
}

bool TnFrmFullScreenGrid::PesquisarChave(const QString& _AChave) {
    TDataSet* D = FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
    if (D == nullptr || !D->Active()) {
        return false;
    }
    const QLocale Local;
    const QString Chave = Local.toLower(_AChave);
    const auto Contem = [&]() {
        for (Integer I = 0; I < D->FieldCount(); ++I) {
            if (Local.toLower(D->Fields()->Fields(I)->DisplayText()).contains(Chave)) {
                return true;
            }
        }
        return false;
    };
    // With ten records and the cursor on the eighth, the first pass reads 8 to 10 and the second 1
    // to 10. A find-next from the last record is already at Eof and goes straight to the second
    // pass.
    for (int Volta = 0; Volta < 2; ++Volta) {
        if (Volta == 1) {
            D->First();
        }
        while (!D->Eof()) {
            if (Contem()) {
                return true;
            }
            D->Next();
        }
    }
    return false;
}

void TnFrmFullScreenGrid::actFindNextExecute(TObject*) {
    // With nothing typed this simply steps to the next record, because any text contains the empty
    // one.
    Pesquisar(true);
}
