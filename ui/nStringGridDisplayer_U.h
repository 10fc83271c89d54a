#pragma once
// TnStringGridDisplayer: the drop-down suggestion list of an auto-suggest edit.
//
//   auto Lista = std::make_shared<TnStringGridDisplayer>(10);   // 10 items per category
//   Lista->Display(Edit, Categorias, Edit->Text());              // shown under the edit
//   Edit->OnKeyDown = [Lista](TObject* S, Word& K, TShiftState Sh) { Lista->KeyDown(S, K, Sh); };
//
// One row per active category, then its active items (text + three blanks), at most the limit
// and then a row "...   ". Fewer than two rows keep the list hidden. The search words show in
// bold where they were found; an item's own "$" draws as it stands.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "platform/widgets/Grids.h"
#include "ui/nAutoSuggestInterfaces.h"

// An item text with each search word wrapped in "$" marks, and the number of words.
struct TnRecTermos {
    QString Palavra;
    Integer NumeroTermos = 0;
    // The marked stretches of the text as it stands: (start, length), in order, not overlapping.
    std::vector<std::pair<qsizetype, qsizetype>> Marcas;
};

class TnStringGridDisplayer : public IDisplayerSugestao {
public:
    explicit TnStringGridDisplayer(Integer AMaximoItemPorCategoria);
    ~TnStringGridDisplayer() override;

    // Created on first use, in the main form (the parent's form without one).
    TStringGrid* StringGrid();
    bool Visible() const { return FVisible; }
    const QString& TextoParcial() const { return FTextoParcial; }

    // Without APai raises Exception "TnStringGridDisplayer: Objeto pai não pode ser nullo!".
    void Display(TWinControl* APai, const TCategoriasSugestao& ACategorias, const QString& ATextoParcial) override;
    void Hide() override;
    void KeyDown(TObject* Sender, Word& Key, TShiftState Shift) override;
    void SetMaximoItensPorCategoria(Integer AMaximo) override { FMaximoItemPorCategoria = AMaximo; }
    void Move(TDisplayDirection ADirection);
    // With more than one row: moves, shows the grid and gives it the focus.
    void Focus(TDisplayDirection ADirection);

    // Each word of the (upper-cased) search text at its first occurrence in the text, both
    // upper-cased; a word found nowhere marks nothing.
    static TnRecTermos MarcarTermos(const QString& ATexto, const QString& ATextoParcial);
    // The stretches an item draws, in order, after its three-blank indent: (text, bold).
    static std::vector<std::pair<QString, bool>> Trechos(const QString& ATexto, const QString& ATextoParcial);

private:
    void Executar();
    void Posicionar(Integer ACategorias);
    void GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void DrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
    TCustomForm* FormPrincipal() const;

    TStringGrid* Grid() const;

    TStringGrid* FStringGrid = nullptr;
    QPointer<QWidget> FGuardaGrid;
    TWinControl* FPai = nullptr;
    TCategoriasSugestao FCategorias;    // kept while their items are on the rows
    std::vector<IItemSugestao*> FItens;  // by row; nullptr on category and "more" rows
    Integer FMaximoItemPorCategoria = 0;
    QString FTextoParcial;
    bool FVisible = false;
};
