#pragma once

#include <memory>

#include "platform/db/DataSource.h"
// The grid frame of a dataset field: the field holds the table's text. Every post, delete and
// "Excluir Todos" in the grid writes the text into the field (its record into edit).
#include "frames/nFraCtrlNDGrid_U.h"

class TnFraCtrlDBGrid : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlDBGrid, TnFraControle)
public:
    explicit TnFraCtrlDBGrid(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBGrid() override;
    TWinControl* GetControl() const override;
    TField* Field() const override { return FField; }
    TDataSource* DataSource() const override { return FDataSource; }
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    // The field, then Configurar; the rows come from the field's text.
    void SetarField(TField* AField) override;
    void Configurar() override;
    void Clear() override;
    void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) override;
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override { return {}; }
    TnGradeFrame& Grade() { return *FGrade; }

protected:
    QString GetFrameText() const override;
    // Loads the rows and writes Value into the field; a text that does not load leaves the
    // columns empty and the field as it was.
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    void GravarNoCampo();
    // The rows of the field's current value (none when null), without writing back.
    void CarregarDoCampo();
    // Follows the record: another record, a cancel or a value written elsewhere reloads the rows.
    std::unique_ptr<TFieldDataLink> FLink;
    std::unique_ptr<TnGradeFrame> FGrade;
    TField* FField = nullptr;
    TDataSource* FDataSource = nullptr;
    bool FGravando = false;
};
