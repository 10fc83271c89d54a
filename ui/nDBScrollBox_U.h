#pragma once
// TnDBScrollBox: a scroll box bound to one field. The frame that owns it puts its own controls
// inside and converts between them and the field's text through OnLoadData / OnSaveData; the
// box decides when to load, when the content is read-only (OnSetReadOnly), when the record is
// modified and when the text goes back to the field.
//
//   Caixa->OnLoadData = [](TObject*, const QString& Texto, bool& Carregado) { ...; Carregado = true; };
//   Caixa->OnSaveData = [](TObject*, QString& Texto) { Texto = ...; };
//   // the frame, after each change the user makes inside:
//   Caixa->DoChange(Caixa);
#include <QString>
#include <memory>

#include "platform/db/DataSource.h"
#include "ui/nScrollBox_U.h"

using TOnLoadData = TEvent<void(TObject* Sender, const QString& _AText, bool& _ALoaded)>;
using TOnSaveData = TEvent<void(TObject* Sender, QString& _AText)>;
using TOnSetReadOnly = TEvent<void(TObject* Sender, bool _AValue)>;

class TnDBScrollBox : public TnScrollBox {
    TARNEX_CLASS(TnDBScrollBox, TnScrollBox)
public:
    explicit TnDBScrollBox(TComponent* AOwner = nullptr);
    ~TnDBScrollBox() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    // Follows the source's removal.
    void SetDataSource(TDataSource* Value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
    TField* Field() const { return FDataLink->Field(); }
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    // A large-object field loads at once (True) or on double click.
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    // The content holds the field's value.
    bool MemoLoaded() const { return FMemoLoaded; }

    TOnLoadData OnLoadData;
    TOnSaveData OnSaveData;
    TOnSetReadOnly OnSetReadOnly;

    // Loads the field's text into the content when it is not loaded.
    virtual void LoadMemo();
    // The owning frame calls it whenever the user changed the content.
    virtual void DoChange(TObject* Sender);

    void DoEnter() override;
    // Writes the pending change first; when that fails the focus comes back and it raises.
    void DoExit() override;
    void DblClick() override;

protected:
    virtual void Change();
    virtual void DoLoadData(const QString& Text, bool& Loaded);
    virtual void DoSaveData(QString& Text);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    void SetFocused(bool Value);
    bool CampoBlob() const;

    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FAutoDisplay = true;
    bool FFocused = false;
    bool FMemoLoaded = false;
    bool FEmLoadData = false;
    bool FEntrandoEdicao = false;  // DoChange is putting the dataset into edit
};
