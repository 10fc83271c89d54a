#pragma once
// The configuration class the property-frame and multi-data tests edit: one property of each
// kind the frames know, a read-only integer, an object, an empty object property, a collection
// and an event.
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/FontTypes.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"

using TnTesteEstilos = TFontStyles;
// Member names inside one another.
TARNEX_ENUM(TnTesteOpcao, Edit, AlwaysShowEditor)
using TnTesteOpcoes = TSet<TnTesteOpcao>;

class TnTesteFonte : public TPersistent {
    TARNEX_CLASS(TnTesteFonte, TPersistent)
public:
    Integer Cor = 0;
};

class TnTesteColuna : public TCollectionItem {
    TARNEX_CLASS(TnTesteColuna, TCollectionItem)
public:
    explicit TnTesteColuna(TCollection* Collection) : TCollectionItem(Collection) {}
    Integer Largura = 0;
    QString Titulo;
};

class TnTesteOpcoesObj : public TPersistent {
    TARNEX_CLASS(TnTesteOpcoesObj, TPersistent)
public:
    TnTesteOpcoes Opcoes;
};

class TnTesteA : public TComponent {
    TARNEX_CLASS(TnTesteA, TComponent)
public:
    explicit TnTesteA(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    Integer LarguraFixa() const { return 7; }
    TnTesteFonte* Fonte() const { return FFonte.get(); }
    TnTesteFonte* DonoNulo() const { return nullptr; }
    TStringList* Linhas() const { return FLinhas.get(); }
    TOwnedCollection* Colunas() const { return FColunas.get(); }

    QString Nome;
    bool Ativo = false;
    TnTesteEstilos Estilo;
    double Fator = 0;
    TNotifyEvent OnMudar;

private:
    std::unique_ptr<TnTesteFonte> FFonte = std::make_unique<TnTesteFonte>();
    std::unique_ptr<TStringList> FLinhas = std::make_unique<TStringList>();
    std::unique_ptr<TOwnedCollection> FColunas =
        std::make_unique<TOwnedCollection>(this, TnTesteColuna::StaticClass());
};

class TnFraCtrlDBMultData;

// The multi-data frame's code editor, seen apart from the data headers.
namespace nTesteMultData {
QString TextoEditor(TnFraCtrlDBMultData* AFra);
// The editor shows the frame's component-text highlighter.
bool RealceDfm(TnFraCtrlDBMultData* AFra);
}  // namespace nTesteMultData
