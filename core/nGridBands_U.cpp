/*
 * Builds a tree of column bands in which each band is the owner of its child collection, so a band
 * finds its parent through the collection it sits in. Joining a collection, by construction or
 * through SetCollection, runs AposInserir, which unlinks a parent bound to a field and fills in a
 * blank name. SetField keeps the same rule from the other side, while Assign writes Name and Field
 * directly.
 */
#include "core/nGridBands_U.h"

#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"

TARNEX_IMPLEMENT_CLASS(TnGridBands) {}

TnGridBands::TnGridBands(TPersistent* AOwner) : TOwnedCollection(AOwner, TnGridBandsItem::StaticClass()) {}

// The cast holds because the constructor gives the collection TnGridBandsItem as its item class.
TnGridBandsItem* TnGridBands::Items(int Index) const {
    return static_cast<TnGridBandsItem*>(TCollection::Items(Index));
}

void TnGridBands::SetItems(int Index, TnGridBandsItem* Value) {
    Items(Index)->Assign(Value);
}

TnGridBandsItem* TnGridBands::Add(const QString& AName) {
    auto* Item = static_cast<TnGridBandsItem*>(TCollection::Add());
    // The item already named itself while it was being constructed, so AName replaces that
    // generated name.
    Item->SetName(AName);
    return Item;
}

TnGridBandsItem* TnGridBands::FindItemName(const QString& AName) const {
    TnGridBandsItem* Achado = nullptr;
    for (int I = 0; I < Count(); ++I) {
        if (Items(I)->Name().compare(AName, Qt::CaseInsensitive) == 0) {
            Achado = Items(I);
        }
    }
    return Achado;
}

void TnGridBands::AtualizarBandasGrid() {
    if (OnAtualizarBandasGrid) {
        OnAtualizarBandasGrid(this);
    }
}

TARNEX_IMPLEMENT_CLASS(TnGridBandsItem) {
    P.Enum("Alignment", &TnGridBandsItem::Alignment, &TnGridBandsItem::SetAlignment).Default(taLeftJustify);
    P.String("Name", &TnGridBandsItem::Name, &TnGridBandsItem::SetName);
    P.String("Caption", &TnGridBandsItem::Caption, &TnGridBandsItem::SetCaption);
    P.String("Field", &TnGridBandsItem::Field, &TnGridBandsItem::SetField);
    P.Collection("ChildBands", &TnGridBandsItem::ChildBands, &TnGridBandsItem::SetChildBands)
        .Stored(&TnGridBandsItem::TemFilhas);
}

TnGridBandsItem::TnGridBandsItem(TCollection* Collection)
    : TCollectionItem(Collection), FChildBands(std::make_unique<TnGridBands>(this)) {
    if (Collection != nullptr) {
        AposInserir();
    }
}

TnGridBandsItem::~TnGridBandsItem() = default;

TnGridBandsItem* TnGridBandsItem::BandaPai() const {
    if (Collection() == nullptr) {
        return nullptr;
    }
    // A top-level collection is owned by something other than a band, such as TnGridSettings, and
    // the cast then gives nullptr.
    return dynamic_cast<TnGridBandsItem*>(Collection()->GetOwner());
}

void TnGridBandsItem::SetField(const QString& Value) {
    if (BandaPai() == nullptr) {
        rtl::ShowMessage(QStringLiteral("Só é permitido configurar Field em ChildBands!"));
        rtl::Abort();
    }
    // A blank Value passes even with children: AposInserir clears a parent's link this way once
    // the child has already joined.
    if (!Value.trimmed().isEmpty() && TemFilhas()) {
        rtl::ShowMessage(QStringLiteral("Esta operação não é permitida a banda possui ChildBand!"));
        rtl::Abort();
    }
    FField = Value.trimmed();
    if (FName.trimmed().isEmpty()) {
        FName = Value;
    }
}

void TnGridBandsItem::SetCollection(TCollection* Value) {
    if (Value == Collection()) {
        return;
    }
    TCollectionItem::SetCollection(Value);
    if (Value != nullptr) {
        AposInserir();
    }
}

void TnGridBandsItem::AposInserir() {
    if (TnGridBandsItem* Pai = BandaPai(); Pai != nullptr && !Pai->FField.trimmed().isEmpty()) {
        // SetField empties the field, so the old value is copied first for the message.
        const QString Antigo = Pai->FField;
        Pai->SetField(QString());
        rtl::ShowMessage(QStringLiteral("Bandas com bandas filhas não podem tem vínculo com Field!\r\n"
                                        "Devido a isso foi removido no nível superior o vínculo entre Field \"%1\" "
                                        "e banda \"%2\"! ")
                             .arg(Antigo, Pai->FName));
    }
    if (FName.trimmed().isEmpty()) {
        // FName is blank here, so DisplayName falls back to the class name: a band at index 2
        // becomes "TnGridBandsItem2".
        FName = DisplayName() + QString::number(Index());
    }
}

QString TnGridBandsItem::DisplayName() const {
    return FName.trimmed().isEmpty() ? TCollectionItem::DisplayName() : FName;
}

void TnGridBandsItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnGridBandsItem*>(Source);
    if (S == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    FName = S->FName;
    FField = S->FField;
    FChildBands->Assign(S->FChildBands.get());
}
