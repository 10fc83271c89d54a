#pragma once
// TnFrmFullScreenGrid: a data source shown full screen in DBGrid, its columns configured and
// sized by a TnGerenteDBGrid once the fade ends, with type-to-find over every field's text:
// typed characters (Backspace takes the last back) search from the current record on, wrapping
// once to the top; nLblFind shows what was found (red when the last character found nothing, which
// is dropped). actFindNext searches on from the next record.
//
//   std::unique_ptr<TnFrmFullScreenGrid> F(new TnFrmFullScreenGrid(FormMenu));
//   F->SetDataSource(Grade->DataSource());
//   F->DBGrid->SetOnDrawColumnCell(Grade->GetOnDrawColumnCell());
//   F->DBGrid->SetOnDrawDataCell(Grade->GetOnDrawDataCell());
//   F->ShowModal();
#include <QChar>
#include <QString>
#include <memory>

#include "ui/nFrmFullScreenBase_U.h"

class TDataSource;
class TLabel;
class TnAction;
class TnDBGrid;
class TnGerenteDBGrid;

class TnFrmFullScreenGrid : public TnFrmFullScreenBase {
    TARNEX_CLASS(TnFrmFullScreenGrid, TnFrmFullScreenBase)
public:
    explicit TnFrmFullScreenGrid(TComponent* AOwner = nullptr);
    ~TnFrmFullScreenGrid() override;

    TnDBGrid* DBGrid = nullptr;
    TLabel* nLblFind = nullptr;
    TnAction* actFindNext = nullptr;

    TDataSource* DataSource() const { return FDataSource; }
    // Also DBGrid's when assigned.
    void SetDataSource(TDataSource* Value);
    TnGerenteDBGrid* GerenteGrid() const { return FGerenteGrid.get(); }
    const QString& TextFind() const { return FTextFind; }

    // The base's, and DBGrid over the whole client area.
    void FormCreate(TObject* Sender) override;
    void OnCompleteShow() override;
    void FormKeyPress(TObject* Sender, QChar& Key);
    // From the current record (the next one with _ANext); the record stays when nothing is found.
    void Pesquisar(bool _ANext);
    // The first record from the current one to the end, then from the first, whose field texts
    // hold _AChave (case ignored); True and positioned there when found.
    bool PesquisarChave(const QString& _AChave);
    void actFindNextExecute(TObject* Sender);

private:
    std::unique_ptr<TnGerenteDBGrid> FGerenteGrid;
    TDataSource* FDataSource = nullptr;
    QString FTextFind;
};
