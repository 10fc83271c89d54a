/*
 * Shows the text of a dataset field as grid rows and keeps the two in step. The data link reloads
 * the rows when the record or the field changes, and the grid's change callback writes its text
 * back into the field. Both directions share FGravando, so a write in one does not set off the
 * other. Rows are loaded from the field only once Configurar has built the grid's structure and
 * its own dataset is active.
 */
#include "frames/nFraCtrlDBGrid_U.h"

#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "frames/nFraCtrlDB_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "ui/nButton_U.h"
#include "ui/nDBGrid_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBGrid) {}

TnFraCtrlDBGrid::TnFraCtrlDBGrid(TComponent* AOwner)
    : TnFraControle(AOwner) {
    FGrade = std::make_unique<TnGradeFrame>(this);
    FGrade->nDBGrid->SetDefaultRowHeight(0);
    FGrade->TeclaDoFrame = [this](TObject* Sender, QChar& Key) { ControlKeyPress(Sender, Key); };
    FGrade->AoAlterar = [this] { GravarNoCampo(); };
    FLink = std::make_unique<TFieldDataLink>();
    FLink->OnDataChange = [this](TObject*) { CarregarDoCampo(); };
}

TnFraCtrlDBGrid::~TnFraCtrlDBGrid() {
    // The callbacks are dropped before the link is detached, so that detaching cannot reload a
    // grid that is about to go.
    FLink->OnDataChange = nullptr;
    FLink->SetDataSource(nullptr);
    FGrade->AoAlterar = nullptr;
}

TWinControl* TnFraCtrlDBGrid::GetControl() const {
    return FGrade != nullptr ? FGrade->nDBGrid : nullptr;
}

void TnFraCtrlDBGrid::SetDataSource(TDataSource* Value) {
    TnFraControle::SetDataSource(Value);
    FDataSource = Value;
}

void TnFraCtrlDBGrid::SetarField(TField* AField) {
    FField = AField;
    TnFraControle::SetarField(AField);
    // Uses the stored source, so SetDataSource has to be called before SetarField.
    FLink->SetDataSource(FDataSource);
    FLink->SetFieldName(FField != nullptr ? FField->FieldName() : QString());
    if (FField != nullptr && !FField->IsNull()) {
        CarregarDoCampo();
    }
}

void TnFraCtrlDBGrid::CarregarDoCampo() {
    if (FGravando || FField == nullptr || FGrade == nullptr || !FGrade->nCds->Active()) {
        return;
    }
    FGravando = true;
    try {
        if (FField->DataSet() == nullptr || !FField->DataSet()->Active() || FField->IsNull()) {
            FGrade->Limpar();
        } else {
            FGrade->Limpar();
            FGrade->Carregar(FField->AsString());
        }
    } catch (const std::exception&) {
        // The field's text did not load: the grid is rebuilt from the definition and the field
        // keeps its value.
        FGrade->Reconstruir(FieldDefinicao());
    }
    FGravando = false;
}

void TnFraCtrlDBGrid::Configurar() {
    TnFraControle::Configurar();
    FGrade->CriarEstrutura(FieldDefinicao());
}

void TnFraCtrlDBGrid::Clear() {
    TnFraControle::Clear();
    FGrade->Limpar();
}

void TnFraCtrlDBGrid::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    FGrade->Altura(AAlturaFixos, AQuantidade, ADisponivel);
}

QString TnFraCtrlDBGrid::GetFrameText() const {
    return FGrade->Texto();
}

void TnFraCtrlDBGrid::SetFrameText(const QString& Value) {
    FGravando = true;
    try {
        if (!FGrade->nCds->Active()) {
            FGrade->CriarEstrutura(FieldDefinicao());
        }
        // Loading comes before the field is touched, so a text that fails here never reaches the
        // record.
        FGrade->Carregar(Value);
        if (FField != nullptr) {
            nFraCtrlDB::EditarDataSet(FField);
            FField->SetAsVariant(Value);
        }
    } catch (const std::exception&) {
        FGrade->Reconstruir(FieldDefinicao());
    }
    FGravando = false;
}

void TnFraCtrlDBGrid::GravarNoCampo() {
    if (FGravando || FField == nullptr) {
        return;
    }
    FGravando = true;
    try {
        nFraCtrlDB::EditarDataSet(FField);
        FField->SetAsString(FGrade->Texto());
    } catch (...) {
        // Without this reset, a failed write would make the frame ignore later changes on both
        // sides.
        FGravando = false;
        throw;
    }
    FGravando = false;
}

void TnFraCtrlDBGrid::FrameResize() {
    TnFraControle::FrameResize();
    if (FGrade != nullptr) {
        FGrade->AjustarLargura();
    }
}
