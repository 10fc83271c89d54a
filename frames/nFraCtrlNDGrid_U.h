#pragma once
// Grid frames: a field that holds a small table. The definition's NomesValores declares one
// column a line, "NOME[DataType=ftString,Size=60,DisplayLabel=Nome]" or "CLI[Dicionario=CLIENTE]";
// other entries set a published property of the field, else of its definition. The text is the
// in-memory table's XML data packet (cloud mode: a JSON array); loading also takes a JSON array
// of objects or a comma list (one row a part, in the first column).
//
//   Fra->CriarField(ftMemo)->Definicao()->NomesValores()->SetText("CODIGO[DataType=ftInteger]");
//   Fra->Configurar();
//   Fra->SetText("1,2,3");   // three rows
#include <QString>

#include "frames/nFraControle_U.h"

class QLineEdit;
class TnDBGrid;
class TnToolBar;
class TToolButton;
class TnClientDataSet;
class TActionList;
class TAction;

// The grid, tool bar, table and actions both grid frames share, built on a frame.
class TnGradeFrame {
public:
    explicit TnGradeFrame(TnFraControle* AFrame);
    // The columns of the definition's lines on an empty table.
    void CriarEstrutura(TnFieldDefinicao* ADef);
    QString Texto() const;
    // The rows of V by its form (an empty V keeps them); raises on a text that does not load.
    void Carregar(const QString& V);
    // After a failed load: the declared columns, no rows.
    void Reconstruir(TnFieldDefinicao* ADef);
    void Limpar();
    void Altura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel);
    void AjustarLargura();
    // Asks "Deseja excluir todos registros ?"; true when the rows went.
    bool ExcluirTodos();

    TnDBGrid* nDBGrid = nullptr;
    TnToolBar* nToolBar = nullptr;
    TToolButton* ToolBtnNew = nullptr;
    TToolButton* ToolBtnSave = nullptr;
    TToolButton* ToolBtnDelete = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TDataSource* nDS = nullptr;
    TnClientDataSet* nCds = nullptr;
    TActionList* nActionList = nullptr;
    TAction* DataSetInsert = nullptr;
    TAction* DataSetPost = nullptr;
    TAction* DataSetDelete = nullptr;
    TAction* DataSetClear = nullptr;
    TAction* DataSetPrior = nullptr;
    TAction* DataSetNext = nullptr;
    // Run after a post, delete or "Excluir Todos" done in the grid.
    std::function<void()> AoAlterar;
    // The frame's own key handling (Enter moves on), for an Enter on a null column.
    std::function<void(TObject*, QChar&)> TeclaDoFrame;

private:
    void CarregarXML(const QString& V);
    void CarregarLista(const QString& V);
    void GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void GridKeyPress(TObject* Sender, QChar& Key);
    TnFraControle* FFrame;
};

class TnFraCtrlNDGrid : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDGrid, TnFraCtrlND)
public:
    explicit TnFraCtrlNDGrid(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDGrid() override;
    TWinControl* GetControl() const override;
    // Stops with "É necessário configurar o DataType ou o Dicionário para frames do tipo ntcGrid"
    // for a line with neither entry usable.
    void Configurar() override;
    void Clear() override;
    void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) override;
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override { return {}; }
    TnGradeFrame& Grade() { return *FGrade; }

protected:
    QString GetFrameText() const override;
    // A text that does not load leaves the declared columns empty, without a message.
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    std::unique_ptr<TnGradeFrame> FGrade;
};

namespace nFraCtrlNDGrid_U {
// The field key filter on a grid's in-place editor.
void FiltrarTeclasEditor(QLineEdit* AEditor, TField* AField, QChar& Key);
}  // namespace nFraCtrlNDGrid_U
