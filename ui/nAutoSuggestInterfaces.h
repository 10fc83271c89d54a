#pragma once
// The auto-suggest edit's pieces: the categories and items it suggests (from the quick-search
// lookup) and the list that displays them.
//
// A category or item counts as active only when it implements IAtivavel and reports so; an
// item that implements IExecutavel is what Enter carries out.
#include <QString>
#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"

enum TDisplayDirection { ddUpp, ddDown };

class IAtivavel {
public:
    virtual ~IAtivavel() = default;
    virtual bool Ativo() const = 0;
};

class IExecutavel {
public:
    virtual ~IExecutavel() = default;
    virtual void Executar() = 0;
};

class IItemSugestao {
public:
    virtual ~IItemSugestao() = default;
    virtual QString Texto() const = 0;
};

// Its items are the category's: they live as long as it does.
class ICategoriaSugestao {
public:
    virtual ~ICategoriaSugestao() = default;
    virtual QString Caption() const = 0;
    virtual Integer Count() const = 0;
    virtual IItemSugestao* Item(Integer Index) const = 0;
};

using TCategoriasSugestao = std::vector<std::shared_ptr<ICategoriaSugestao>>;

class IDisplayerSugestao {
public:
    virtual ~IDisplayerSugestao() = default;
    virtual void Display(TWinControl* APai, const TCategoriasSugestao& ACategorias, const QString& ATextoParcial) = 0;
    virtual void Hide() = 0;
    virtual void KeyDown(TObject* Sender, Word& Key, TShiftState Shift) = 0;
    virtual void SetMaximoItensPorCategoria(Integer AMaximo) = 0;
};

// Narrows a category's items to those that match the typed text (an item's IAtivavel says so).
class ISeletorSugestao {
public:
    virtual ~ISeletorSugestao() = default;
    virtual void Filtrar(const QString& ATextoDigitado,
                         const std::vector<std::shared_ptr<IItemSugestao>>& AItens) = 0;
};
