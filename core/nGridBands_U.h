#pragma once
// A hierarchy of column bands: top-level bands group child bands, and only child bands may be
// bound to a dataset field. Refused links show a message and abort silently (EAbort).
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"

class TnGridBandsItem;

class TnGridBands : public TOwnedCollection {
    TARNEX_CLASS(TnGridBands, TOwnedCollection)
public:
    explicit TnGridBands(TPersistent* AOwner);

    TnGridBandsItem* Items(int Index) const;
    void SetItems(int Index, TnGridBandsItem* Value);
    // A new band at the end, then named AName (an empty name stays empty).
    TnGridBandsItem* Add(const QString& AName);
    // The last band of this collection (not of the child bands) whose Name equals AName,
    // ignoring case; nullptr when none.
    TnGridBandsItem* FindItemName(const QString& AName) const;
    // OnAtualizarBandasGrid (Sender: the collection).
    void AtualizarBandasGrid();

    TNotifyEvent OnAtualizarBandasGrid;
};

class TnGridBandsItem : public TCollectionItem {
    TARNEX_CLASS(TnGridBandsItem, TCollectionItem)
public:
    explicit TnGridBandsItem(TCollection* Collection);
    ~TnGridBandsItem() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& Field() const { return FField; }
    // Trimmed. A top-level band refuses it ("Só é permitido configurar Field em ChildBands!"),
    // a band with children refuses a non-blank one; both show the message and raise EAbort. A
    // band without a name takes Value as its name.
    void SetField(const QString& Value);
    // Owned; streamed only with a band.
    TnGridBands* ChildBands() const { return FChildBands.get(); }
    void SetChildBands(TnGridBands* Value) { FChildBands->Assign(Value); }

    // The band whose ChildBands holds this one; nullptr for a top-level band.
    TnGridBandsItem* BandaPai() const;
    // Moves the band to another collection, then applies the insertion rules.
    void SetCollection(TCollection* Value);
    // Name when not blank, else the class name.
    QString DisplayName() const override;
    // From another band: Name and Field as stored, and the child bands; Caption and Alignment
    // stay. Other sources raise the platform's conversion error.
    void Assign(TPersistent* Source) override;

private:
    bool TemFilhas() const { return FChildBands->Count() > 0; }
    // After the band joined a collection: a parent bound to a field loses the link (with a
    // message), and a band without a name is named after its class and index.
    void AposInserir();

    TAlignment FAlignment = taLeftJustify;
    QString FName;
    QString FCaption;
    QString FField;
    std::unique_ptr<TnGridBands> FChildBands;
};
