/*
 * Lets the user settle a change the database refused, and carries the answer back to the dataset.
 * TratarErroReconciliacao creates the dialog with the dataset, update kind and error text already
 * stored, so that FormCreate can read the fields into FDataFields and then lay out the grid
 * columns. DisplayFieldValues redraws the grid from those stored texts whenever the form shows or
 * the action or a filter box changes. Text typed into the grid goes to FDataFields first and
 * reaches the dataset only after OK with raCorrect. The column indexes, the offered actions and
 * the filters all depend on whether any current database value was found.
 */
#include "forms/nFrmReconcileError_U.h"

#include <algorithm>

#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// Serves both as display text and as a marker: DisplayFieldValues compares the stored texts with
// it to filter rows and to choose what the old column shows. Producers and comparisons must go on
// using this one constant.
const QString NaoAlterado = QStringLiteral("<Não alterado>");

// Captions for the radio items. raSkip and raAbort have a text too, though SetupGrid offers only
// cancel, correct, refresh and merge.
QString TextoAcao(TReconcileAction A) {
    switch (A) {
        case raSkip:
            return QStringLiteral("Pular");
        case raAbort:
            return QStringLiteral("Abortar");
        case raMerge:
            return QStringLiteral("Mesclar");
        case raCorrect:
            return QStringLiteral("Corrigir");
        case raCancel:
            return QStringLiteral("Cancelar");
        case raRefresh:
            return QStringLiteral("Atualizar");
    }
    return QString();
}

// Used alone for the update type label and, followed by " Valor", as the heading of the new-value
// column: an insert gives "Inserindo Valor".
QString TextoTipoAlteracao(TUpdateKind K) {
    switch (K) {
        case ukModify:
            return QStringLiteral("Alterando");
        case ukInsert:
            return QStringLiteral("Inserindo");
        case ukDelete:
            return QStringLiteral("Deletando");
    }
    return QString();
}

// Types shown as "(Binario)" instead of by content. InitDataFields also uses this test to avoid
// reading their current and old values. ftFmtMemo counts as binary, while ftMemo is not listed and
// so shows its text.
bool TipoBinario(TFieldType T) {
    switch (T) {
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftFmtMemo:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftCursor:
            return true;
        default:
            return false;
    }
}

// The form is both owner and parent of the control, so it frees the control and the raw member
// pointers need no delete.
template <typename T>
T* Novo(TnFrmReconcileError* Form, const char* Nome, Integer X, Integer Y, Integer W, Integer H) {
    auto* C = new T(Form);
    C->SetName(QString::fromLatin1(Nome));
    C->SetParent(Form);
    C->SetBounds(X, Y, W, H);
    return C;
}

}  // namespace

namespace nFrmReconcileError_U {

// The order of the tests matters: an unassigned value answers NaoAlterado before its type is
// looked at, so an untouched binary field reads as unchanged and not as "(Binario)".
QString TextoValor(const QVariant& Valor, TFieldType Tipo) {
    if (rtl::VarIsEmpty(Valor)) {
        return NaoAlterado;
    }
    if (TipoBinario(Tipo)) {
        return QStringLiteral("(Binario)");
    }
    if (Tipo == ftADT) {
        return QStringLiteral("(ADT)");
    }
    // The variant is tested as well as the field type, because a field of another type can still
    // carry an array that has no plain text.
    if (Tipo == ftArray || rtl::VarIsArray(Valor)) {
        return QStringLiteral("(Array)");
    }
    try {
        return rtl::VarToStr(Valor);
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    }
}

// Blocks until the user answers. The dataset is touched only for raCorrect; for the other actions
// the result alone tells the caller what to do.
TReconcileAction TratarErroReconciliacao(TDataSet* DataSet, TUpdateKind UpdateKind, EReconcileError* ReconcileError) {
    // The application owns the form too, but a component leaves its owner's list when it is
    // destroyed, so freeing it here does not lead to a second free at exit.
    std::unique_ptr<TnFrmReconcileError> Form(TnFrmReconcileError::CreateForm(DataSet, UpdateKind, ReconcileError));
    if (Form->ShowModal() != mrOk) {
        return raCancel;
    }
    const TReconcileAction Acao = Form->Action();
    if (Acao == raCorrect) {
        // Only a browsing dataset is switched to edit; one already editing or inserting keeps its
        // state.
        if (DataSet->State() == dsBrowse) {
            DataSet->Edit();
        }
        // Fields the user did not type into are left out, so their new values keep their own type
        // instead of being replaced by the display text. An edited field receives the typed text.
        for (const auto& D : Form->DataFields()) {
            if (D->Edited) {
                D->Field->SetNewValue(D->EditValue);
            }
        }
        // Posted here: writing new values leaves the record unmodified for a check of the browse mode.
        if (DataSet->State() == dsEdit) {
            DataSet->Post();
        }
    }
    return Acao;
}

}  // namespace nFrmReconcileError_U

TARNEX_IMPLEMENT_CLASS(TnFrmReconcileError) {}

// Construction takes two steps because FormCreate needs the dataset, kind and message, which the
// constructor does not receive. A null Error leaves the message empty.
TnFrmReconcileError* TnFrmReconcileError::CreateForm(TDataSet* DataSet, TUpdateKind UpdateKind,
                                                      EReconcileError* Error) {
    auto* F = new TnFrmReconcileError(&rtl::Application());
    F->FDataSet = DataSet;
    F->FUpdateKind = UpdateKind;
    if (Error != nullptr) {
        F->FErrorMessage = Error->Message();
    }
    // If setting up fails, the half-built form is deleted here; otherwise it would stay with the
    // application as owner until the program ends.
    try {
        F->AfterConstruction();
    } catch (...) {
        delete F;
        throw;
    }
    return F;
}

// The controls must exist before the events are wired, since the handlers use them without testing
// for null. OnCreate is only assigned here; it takes effect when CreateForm calls
// AfterConstruction.
TnFrmReconcileError::TnFrmReconcileError(TComponent* AOwner) : TForm(AOwner) {
    CriarControles();
    OnCreate = MakeEvent(this, &TnFrmReconcileError::FormCreate);
    OnDestroy = MakeEvent(this, &TnFrmReconcileError::FormDestroy);
    OnShow = MakeEvent(this, &TnFrmReconcileError::DisplayFieldValues);
}

// Called from this destructor and not left to the base class, because the OnDestroy handler needs
// FDataFields, which is gone once this destructor has finished.
TnFrmReconcileError::~TnFrmReconcileError() {
    BeforeDestruction();
}

void TnFrmReconcileError::CriarControles() {
    SetName(QStringLiteral("nFrmReconcileError"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(505);
    SetClientHeight(330);
    IconImage = Novo<TImage>(this, "IconImage", 8, 8, 34, 34);
    Label1 = Novo<TLabel>(this, "Label1", 52, 8, 80, 13);
    Label1->SetCaption(QStringLiteral("Tipo Alterção:"));
    UpdateType = Novo<TLabel>(this, "UpdateType", 140, 8, 200, 13);
    UpdateType->Font()->SetStyle(TFontStyles{fsBold});
    Label3 = Novo<TLabel>(this, "Label3", 52, 28, 100, 13);
    Label3->SetCaption(QStringLiteral("Messagem de Erro:"));
    ErrorMsg = Novo<TMemo>(this, "ErrorMsg", 52, 44, 445, 50);
    ErrorMsg->SetReadOnly(true);
    ErrorMsg->SetTabStop(false);
    ErrorMsg->SetColor(clBtnFace);
    UpdateData = Novo<TStringGrid>(this, "UpdateData", 8, 102, 489, 140);
    UpdateData->SetColCount(4);
    UpdateData->SetRowCount(2);
    UpdateData->SetDefaultColWidth(119);
    UpdateData->SetFixedCols(1);
    UpdateData->SetFixedRows(1);
    // goEditing is left out on purpose: AjustarEdicao switches it on for the new-value column
    // alone.
    UpdateData->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goThumbTracking});
    UpdateData->OnSelectCell = MakeEvent(this, &TnFrmReconcileError::UpdateDataSelectCell);
    UpdateData->OnSetEditText = MakeEvent(this, &TnFrmReconcileError::UpdateDataSetEditText);
    ActionGroup = Novo<TRadioGroup>(this, "ActionGroup", 8, 248, 250, 74);
    ActionGroup->SetCaption(QStringLiteral(" Ação Reconcilie "));
    ActionGroup->SetColumns(2);
    // The radio group, both check boxes and OnShow share one handler, which reads the state of the
    // controls itself and ignores Sender.
    ActionGroup->OnClick = MakeEvent(this, &TnFrmReconcileError::DisplayFieldValues);
    ConflictsOnly = Novo<TCheckBox>(this, "ConflictsOnly", 268, 254, 230, 17);
    ConflictsOnly->SetCaption(QStringLiteral("Somente campos conflitantes"));
    ConflictsOnly->OnClick = MakeEvent(this, &TnFrmReconcileError::DisplayFieldValues);
    ChangedOnly = Novo<TCheckBox>(this, "ChangedOnly", 268, 274, 230, 17);
    ChangedOnly->SetCaption(QStringLiteral("Somente campos modificados"));
    ChangedOnly->OnClick = MakeEvent(this, &TnFrmReconcileError::DisplayFieldValues);
    OKBtn = Novo<TButton>(this, "OKBtn", 340, 298, 75, 25);
    OKBtn->SetCaption(QStringLiteral("OK"));
    OKBtn->SetDefault(true);
    OKBtn->SetModalResult(mrOk);
    CancelBtn = Novo<TButton>(this, "CancelBtn", 422, 298, 75, 25);
    CancelBtn->SetCaption(QStringLiteral("Cancel"));
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);
}

// Without a dataset the dialog stays unfilled. InitDataFields must come first, because SetupGrid
// decides on the conflict column and the actions by FTemCurValues.
void TnFrmReconcileError::FormCreate(TObject* Sender) {
    (void)Sender;
    if (FDataSet == nullptr) {
        return;
    }
    InitDataFields();
    SetupGrid();
}

void TnFrmReconcileError::FormDestroy(TObject* Sender) {
    (void)Sender;
    FDataFields.clear();
}

// Works in two passes: the first collects the data fields and finds out whether any non-binary one
// has a current value, the second builds the texts. Binary fields need that answer before their
// own text can be chosen.
void TnFrmReconcileError::InitDataFields() {
    // A value read for its text; a read that fails shows its message. A binary field shows no
    // value, so its old and current values are not read (they could mean fetching the blob again
    // from a row that may be gone).
    const auto Ler = [](TField* F, QVariant (TField::*Valor)() const) {
        try {
            return nFrmReconcileError_U::TextoValor((F->*Valor)(), F->DataType());
        } catch (const std::exception& E) {
            return QString::fromUtf8(E.what());
        }
    };
    std::vector<TField*> Campos;
    FTemCurValues = false;
    for (Integer I = 0; I < FDataSet->FieldCount(); ++I) {
        TField* F = FDataSet->Fields()->Fields(I);
        // Calculated, lookup and other derived fields have no stored value to reconcile.
        if (F->FieldKind() != fkData) {
            continue;
        }
        Campos.push_back(F);
        if (!TipoBinario(F->DataType())) {
            try {
                // Once one value is found the short circuit stops further reads of CurValue. A
                // failing read counts as no value here; the second pass shows its message in the
                // cell.
                FTemCurValues = FTemCurValues || !rtl::VarIsEmpty(F->CurValue());
            } catch (const std::exception&) {
            }
        }
    }
    const QString Binario = QStringLiteral("(Binario)");
    for (TField* F : Campos) {
        auto D = std::make_unique<TFieldData>();
        D->Field = F;
        const bool Bin = TipoBinario(F->DataType());
        // A deletion has no new value, so the text stays empty, and SetupGrid then makes no column
        // for it.
        if (FUpdateKind != ukDelete) {
            D->NewValue = Ler(F, &TField::NewValue);
        }
        // A binary field is not compared. It counts as conflicting as soon as some other field has
        // a current value, which keeps it listed under the conflicts filter; without any such
        // value it reads as unchanged.
        D->CurValue = Bin ? (FTemCurValues ? Binario : NaoAlterado) : Ler(F, &TField::CurValue);
        if (FUpdateKind != ukInsert) {
            D->OldValue = Bin ? Binario : Ler(F, &TField::OldValue);
        }
        FDataFields.push_back(std::move(D));
    }
}

// Columns are handed out from left to right and their indexes remembered, 0 meaning absent. A
// modification with current values gets name 0, new 1, current 2 and old 3; a deletion without
// them gets name 0 and old 1, so two columns remain.
void TnFrmReconcileError::SetupGrid() {
    // Starts at the widest layout so that each heading has a column to go to; the count is cut to
    // the columns used further down.
    UpdateData->SetColCount(4);
    UpdateData->SetCells(0, 0, QStringLiteral("Nome do Campo"));
    Integer Col = 1;
    if (FUpdateKind == ukDelete) {
        FOldColIdx = Col;
        UpdateData->SetCells(Col++, 0, QStringLiteral("Valor Original"));
    } else {
        FNewColIdx = Col;
        UpdateData->SetCells(Col++, 0, TextoTipoAlteracao(FUpdateKind) + QStringLiteral(" Valor"));
    }
    if (FTemCurValues) {
        FCurColIdx = Col;
        UpdateData->SetCells(Col++, 0, QStringLiteral("Valor Conflitante"));
    }
    if (FUpdateKind == ukModify) {
        FOldColIdx = Col;
        UpdateData->SetCells(Col++, 0, QStringLiteral("Valor Original"));
    }
    UpdateData->SetColCount(Col);
    SetCaption(QStringLiteral("Erro de Atualização - %1").arg(FDataSet->Name()));
    UpdateType->SetCaption(TextoTipoAlteracao(FUpdateKind));
    ErrorMsg->SetText(FErrorContext.isEmpty() ? FErrorMessage : FErrorMessage + QStringLiteral("\r\n") + FErrorContext);
    // With a conflict column the dialog opens filtered to the conflicting fields. Without one the
    // box is off and disabled, as it would hide the rows.
    ConflictsOnly->SetEnabled(FCurColIdx > 0);
    ConflictsOnly->SetChecked(FCurColIdx > 0);
    ChangedOnly->SetEnabled(FNewColIdx > 0);
    // The order fixes the item indexes: raCancel is item 0 and thus the preselected answer.
    // Refresh and merge are offered only when there are current values to work with.
    AdicionarAcao(raCancel);
    AdicionarAcao(raCorrect);
    if (FCurColIdx > 0) {
        AdicionarAcao(raRefresh);
        AdicionarAcao(raMerge);
    }
    ActionGroup->SetItemIndex(0);
    UpdateData->SetDefaultRowHeight(UpdateData->Canvas()->TextHeight(QStringLiteral("SWgjp")) + 7);
}

// FAcoes and the radio items run in parallel, so an action must be added to both here and nowhere
// else.
void TnFrmReconcileError::AdicionarAcao(TReconcileAction AAcao) {
    FAcoes.push_back(AAcao);
    ActionGroup->Items()->Add(TextoAcao(AAcao));
}

TReconcileAction TnFrmReconcileError::Action() const {
    const Integer I = ActionGroup->ItemIndex();
    return I >= 0 && I < static_cast<Integer>(FAcoes.size()) ? FAcoes[static_cast<std::size_t>(I)] : raCancel;
}

// An action that was not offered, such as raMerge without current values, leaves the selection as
// it is.
void TnFrmReconcileError::SetAction(TReconcileAction Value) {
    const auto At = std::find(FAcoes.begin(), FAcoes.end(), Value);
    if (At != FAcoes.end()) {
        ActionGroup->SetItemIndex(static_cast<Integer>(At - FAcoes.begin()));
    }
}

// The flag lets DisplayFieldValues fill the grid during the inherited call, which fires OnShow. It
// is cleared on an exception too, or later hidden updates would get through.
void TnFrmReconcileError::DoShow() {
    FMostrando = true;
    try {
        TForm::DoShow();
    } catch (...) {
        FMostrando = false;
        throw;
    }
    FMostrando = false;
}

void TnFrmReconcileError::DisplayFieldValues(TObject* Sender) {
    (void)Sender;
    // Skips the click events that SetupGrid can raise by setting the check boxes and the radio
    // item before the dialog is on screen.
    if (!Visible() && !FMostrando) {
        return;
    }
    const TReconcileAction Acao = Action();
    // Goes back to the heading and one placeholder row, which remains when the filters let no
    // field through. Its null object keeps typed text from being assigned to a field.
    UpdateData->SetRowCount(2);
    UpdateData->SetCells(0, 1, QStringLiteral("<Sem Registros>"));
    for (Integer C = 1; C < UpdateData->ColCount(); ++C) {
        UpdateData->SetCells(C, 1, QString());
    }
    UpdateData->SetObjects(0, 1, nullptr);
    Integer Linha = 1;
    for (const auto& D : FDataFields) {
        if (ConflictsOnly->Checked() && D->CurValue == NaoAlterado) {
            continue;
        }
        if (ChangedOnly->Checked() && D->NewValue == NaoAlterado) {
            continue;
        }
        // The first field overwrites the placeholder in row 1; the second finds Linha 2 with two
        // rows and raises the count to 3.
        if (Linha >= UpdateData->RowCount()) {
            UpdateData->SetRowCount(Linha + 1);
        }
        UpdateData->SetCells(0, Linha, D->Field->DisplayName());
        // The grid only borrows the pointer. The objects belong to FDataFields and keep their
        // address while the rows are rebuilt.
        UpdateData->SetObjects(0, Linha, D.get());
        if (FNewColIdx > 0) {
            QString Novo;
            // Edited texts survive a change of action: cancel or refresh shows the new value as
            // unchanged, and going back to raCorrect brings the typed text back.
            if (Acao == raCorrect) {
                Novo = D->Edited ? D->EditValue : D->NewValue;
            } else if (Acao == raCancel || Acao == raRefresh) {
                Novo = NaoAlterado;
            } else {
                Novo = D->NewValue;
            }
            UpdateData->SetCells(FNewColIdx, Linha, Novo);
        }
        if (FCurColIdx > 0) {
            UpdateData->SetCells(FCurColIdx, Linha, D->CurValue);
        }
        if (FOldColIdx > 0) {
            // For merge and refresh the old column shows the database's present value where there
            // is one, and the value read earlier elsewhere.
            const bool Atual = (Acao == raMerge || Acao == raRefresh) && D->CurValue != NaoAlterado;
            UpdateData->SetCells(FOldColIdx, Linha, Atual ? D->CurValue : D->OldValue);
        }
        ++Linha;
    }
    // The chosen action may have changed while the cell stayed the same, so the edit option is
    // worked out again.
    AjustarEdicao(UpdateData->Col());
    const Integer Colunas = UpdateData->ColCount();
    if (Colunas > 1) {
        // Shares the space beside the name column equally, less one pixel each for the grid line.
        // With a client width of 485, a first column of 119 and four columns this gives (485 -
        // 119) / 3 - 1 = 121.
        const Integer Largura = (UpdateData->ClientWidth() - UpdateData->ColWidths(0)) / (Colunas - 1) - 1;
        for (Integer C = 1; C < Colunas; ++C) {
            UpdateData->SetColWidths(C, Largura);
        }
    }
}

TnFrmReconcileError::TFieldData* TnFrmReconcileError::DadoDaLinha(Integer ARow) const {
    return dynamic_cast<TFieldData*>(UpdateData->Objects(0, ARow));
}

void TnFrmReconcileError::AjustarEdicao(Integer ACol) {
    TGridOptions Opcoes = UpdateData->Options();
    // The test for a positive index matters for deletions: FNewColIdx is 0 there and would
    // otherwise match the name column.
    if (ACol == FNewColIdx && FNewColIdx > 0 && Action() == raCorrect) {
        Opcoes.Include(goEditing);
    } else {
        Opcoes.Exclude(goEditing);
    }
    if (Opcoes != UpdateData->Options()) {
        UpdateData->SetOptions(Opcoes);
    }
}

void TnFrmReconcileError::UpdateDataSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect) {
    (void)Sender;
    (void)ARow;
    (void)CanSelect;
    // Takes the column being entered, since the grid's own Col can still be that of the cell being
    // left.
    AjustarEdicao(ACol);
}

void TnFrmReconcileError::UpdateDataSetEditText(TObject* Sender, Integer ACol, Integer ARow, const QString& Value) {
    (void)Sender;
    (void)ACol;
    // Nothing is stored for the placeholder row, which has no field. Any text passed in marks the
    // field as edited, including an empty one, so clearing a cell counts as a change.
    if (TFieldData* D = DadoDaLinha(ARow)) {
        D->EditValue = Value;
        D->Edited = true;
    }
}
