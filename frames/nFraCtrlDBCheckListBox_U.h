#pragma once
// TnFraCtrlDBCheckListBox: the check list of the definition's NomesValores ("Sim=1": caption
// Sim, value 1) over a text field, on the data-bound scroll-box base (the box, out of sight,
// carries the binding and the load and save events). The field holds the checked values joined
// by ";". A record change loads its text, marking nothing; a user's click puts the record in
// edit, marks it and writes the text at once (UpdateRecord), the click kept while the record
// enters edit. Texts take captions or values as the unbound check list does.
//
// Lookup mode (the definition has a FieldLookup and LinkLookupMultiSelecao): the items are
// records of the lookup table. "..." (or Alt+Down, or checking the placeholder "Selecione ..."
// of an empty list) opens its browse form with multiple selection; the records marked there
// become checked items captioned by their result fields ("Ana | SP") and stored by their keys
// joined by "_" ("1_25;1_26"). A stored key the list lacks is looked up in the browse dataset.
#include <QVariant>
#include <memory>
#include <vector>

#include "frames/nFraCtrlNDLink_U.h"

#include "frames/nFraCtrlDB_U.h"

class TnButton;
class TnCheckListBox;
class TnFrmConsulta;
class TPopupMenu;
class TMenuItem;
class TStringList;

class TnFraCtrlDBCheckListBox : public TnFraCtrlDBScrollBox {
    TARNEX_CLASS(TnFraCtrlDBCheckListBox, TnFraCtrlDBScrollBox)
public:
    explicit TnFraCtrlDBCheckListBox(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBCheckListBox() override;
    TWinControl* GetControl() const override;
    // The items of the definition appended, then the record's text again (marking nothing).
    void Configurar() override;
    // No items: a 65 x 21 list in a 24 frame; else 13 x min(items, 15) + 9 high, the frame 3
    // more, the widest caption (at least 20) + 25 wide.
    void Alinhar(Integer ALabelWidth) override;
    // All unchecked; the record is marked.
    void Clear() override;
    // The click handler; the base's change event stays as it is.
    void SetControlOnChange(const TNotifyEvent& Value) override { FnCheckListBoxClickCheck = Value; }
    TNotifyEvent ControlOnChange() const override { return FnCheckListBoxClickCheck; }
    void AddValorNomes(const QString& AValor, const QString& ANome);
    void ClearItems();
    // Each marks the record.
    void CheckAll();
    void InverterSelecao();
    // Selects the rows; the check marks stay.
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    // The unchecked values; writing leaves exactly the listed items unchecked (no notice).
    QString UnChecked() const;
    void SetUnChecked(const QString& Value);
    TStringList* Valores() const { return FValores.get(); }
    void SetValores(TStrings* Value);
    // The value of the selected row.
    QString ValorItemSelecionado() const override;

    // ---- Lookup multi-selection ----
    bool EhLookupMultiSelecao() const;
    // The browse form of the module "T" + LinkLookupDataSetNome (made or reused), kept.
    TnFrmConsulta* PegarConsulta();
    // The default filter of the leading keys; DepoisCriarFiltro may change it.
    void PrepararConsulta();
    // Focus, filter, the browse form modally with the definition's multi-selection (given back
    // also on error), OkConsulta, the top-level form activated again.
    void nBtnLookupClick(TObject* Sender);
    // With _AOk the marked records added and checked; the browse form back to its defaults.
    virtual void OkConsulta(bool _AOk);
    // The caption of a record's result values: onFormatLookupResult, else joined by " | ".
    QString FormatarResultadoLookup(const QVariant& AValores) const;
    // The item of key text K ("1_25") from the browse dataset; its index, -1 when none.
    Integer AdicionarItemLookup(const QString& K);
    TDepoisCriarFiltro DepoisCriarFiltro;

    TnCheckListBox* nCheckListBox = nullptr;
    TnButton* nBtnLookup = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* MarcarTodos1 = nullptr;
    TMenuItem* DesmarcarTodos1 = nullptr;
    TMenuItem* InverterSeleo1 = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    QString GetFrameText() const override;
    // Clear, then each ";" part checks the item of that caption, else of that value.
    void SetFrameText(const QString& Value) override;
    // The list at most its initial width, up to the "..." button.
    void FrameResize() override;

private:
    void Marcar(bool Valor);
    // The record in edit and marked, the click kept, the click handler, the field written.
    void nCheckListBoxClickCheck(TObject* Sender);
    void CheckMapField();
    // The marked rows' captions (added as items when new), joined by ";".
    QString PegarSelecionadosConsulta();
    QString NomesChave() const;
    void AdicionarSelecione();
    void RemoverSelecione();
    void TeclaAbrirLookup(TObject* Sender, Word& Key, TShiftState Shift);
    TNotifyEvent FnCheckListBoxClickCheck;
    std::unique_ptr<TStringList> FValores;
    std::vector<TField*> FKeyFields;
    std::vector<TField*> FLookupKeyFields;
    bool FMapeado = false;
    TnFrmConsulta* FConsulta = nullptr;
};

// Items flow in columns across the frame, after every layout and resize.
class TnFraCtrlDBCheckListBoxHorizontal : public TnFraCtrlDBCheckListBox {
    TARNEX_CLASS(TnFraCtrlDBCheckListBoxHorizontal, TnFraCtrlDBCheckListBox)
public:
    explicit TnFraCtrlDBCheckListBoxHorizontal(TComponent* AOwner = nullptr);
    void Alinhar(Integer ALabelWidth) override;

protected:
    void FrameResize() override;

private:
    void AlinharColunas();
    bool FAlinhando = false;
};
