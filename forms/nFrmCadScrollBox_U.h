#pragma once
// TnFrmCadScrollBox: the ordinary record form, one data-bound field frame per visible field of its
// client dataset stacked in a scroll box. The frames that grow with the window (memo, HTML,
// multi-data) share the box's free height on every resize. A second Configurar configures the
// existing frames again instead of making new ones. The frames come through nGanchosFrame;
// without the frames library CriarControles raises.
//
// Typing a key finds the record: leaving a key frame searches the typed key (another record is
// shown), offers to insert a new record with it, or (while inserting) warns that it exists. Enter
// or Tab past the last frame saves the record and moves on when the dataset saves automatically.
// PgUp and PgDn stay inside memo frames, Ctrl+Up/Down and the wheel scroll the box. Embedded in
// another record form (FormPai) it keeps no shortcuts, hides its cool bar and shares the host's
// last key.
//
//   auto* Form = new TnFrmCadScrollBox(nullptr, Acao);
//   Form->AfterConstruction();
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->Configurar();
#include <QVariant>
#include <functional>
#include <vector>

#include "forms/nFrmCadastro_U.h"
#include "forms/nUtilForm.h"

class TnScrollBox;
class TScrollBox;
class InFraControle;
class TnDMClientDataSet;

namespace nFrmCadScrollBox_U {
// AField is the last key field of DS: no later index field is shown (AModulo's EdVisibleField)
// or filled automatically; without a module, the last index field.
bool EhUltimaChave(TDataSet* DS, TnDMClientDataSet* AModulo, TField* AField);
}  // namespace nFrmCadScrollBox_U

class TnFrmCadScrollBox : public TnFrmCadastro, public InFormPaiEmbutido {
    TARNEX_CLASS(TnFrmCadScrollBox, TnFrmCadastro)
public:
    explicit TnFrmCadScrollBox(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    // InsertProposital off before the inherited construction steps.
    void AfterConstruction() override;

    // CriarControles, then the record form's own.
    void Configurar() override;
    // The frames (made once, configured again later), their heights, the key frames' enter and
    // exit handlers (the ones they had are kept and called after), the box shown. A frame
    // without field definition raises its error.
    virtual void CriarControles();
    // Every frame gets its share of the free height: the fixed frames' sum, the number of
    // growing frames and the box's height - 5; nothing while no frame grows.
    void nScrollBoxResize(TObject* Sender);

    // The inherited lists, then the scroll box's name ("C") and value ("V") lists.
    void PegarCampos(TnStringArray& ACampos) override;
    void PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) override;
    void SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) override;

    // The record form this one is embedded in; nil for a stand-alone form. Set: no action keeps
    // a shortcut, the secondary ones (Ctrl+S, Ctrl+W) go too, and the cool bar is hidden.
    TnFrmCadScrollBox* FormPai() const override { return FFormPai; }
    void SetFormPai(TnFrmCadScrollBox* Value);
    // Embedded: the close action also loses the shortcut the base form gives it on show.
    void FormShow(TObject* Sender) override;
    // The box's help keyword becomes the name of the data module.
    void FormActivate(TObject* Sender) override;

    // Sum of the fixed-height children's heights; number of growing frames.
    Integer CompAltura() const { return FCompAltura; }
    Integer CompAutoAlt() const { return FCompAutoAlt; }

    // ---- Focus and keys ----
    // The first focusable control of the box, its text selected; only for a stand-alone, visible
    // form that is the one the user works in (the active window, or inside it).
    void FocarPrimeiroControle() override;
    // The field of the frame holding the screen's active control; nil outside the frames.
    TField* ActiveField() const override;
    // The first TScrollBox among AParent and its parents; nil when none.
    static TScrollBox* GetScrollBox(TWinControl* AParent);
    // The last key pressed (1: none that counts); an embedded form reads and writes its host's.
    Word UltimoKey() const;
    void SetUltimoKey(Word Value);
    // The record form's keys; then passed on to an embedded detail form holding the focus, or:
    // the last key, Ctrl+Up/Down scrolling the box of the active control, and Enter or Tab on
    // the only control of the tab order leaving it as the last one.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // A released Tab or Enter is no last key (the focus has moved on already).
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    // Tab without Shift and Ctrl is the last key before the focus moves on.
    bool DialogKey(Word Key, TShiftState Shift) override;

    // ---- The last control and the key frames ----
    // DoExitUltimoControle.
    void ExitUltimoControle(TObject* Sender) { DoExitUltimoControle(Sender); }
    // Left with Enter or Tab and SalvarDadosAutomatico on: browsing with AutoInsert the next
    // record; editing saves (and with AutoInsert moves to the next); inserting saves (the record
    // form starts the next new one). Then AfterExitUltimoControle.
    virtual void DoExitUltimoControle(TObject* Sender);
    // The exit handler of the key frames (Sender: the frame's input): searches the typed key.
    virtual void ControleChaveExit(TObject* Sender);
    // The enter handler of the key frames: the automatic key, the text selected.
    virtual void ControleChaveEnter(TObject* Sender);
    // The inherited; then the key frame holding the focus is entered again (automatic key and
    // selected text), and the record is not modified.
    void ClientDataSetAfterInsert(TDataSet* DataSet) override;

    // ---- Box events ----
    // A memo frame entered: PgUp and PgDn leave the navigation actions to the text.
    void nScrollBoxEnterControle(TObject* Sender, TObject* Control);
    // The shortcuts back; the focus wrapping from the last control to the first, or going
    // outside the box, leaves the last control.
    void nScrollBoxExitControle(TObject* Sender, TObject* Control);
    // One increment of the vertical bar when it shows, not while a combo's list is open.
    void nScrollBoxMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos,
                              bool& Handled);

    // The insert action (InsertProposital on first), post and cancel (off first).
    void actDataSetInsertExecute(TObject* Sender);
    void actDataSetPostExecute(TObject* Sender);
    void actDataSetCancelExecute(TObject* Sender);

    // Client-aligned, hidden until its frames exist; minimum height 80, bar increment 20.
    TnScrollBox* nScrollBox = nullptr;

protected:
    void CalcularAlturas();
    // The form's OnChangeExpressions for every frame's definition.
    void DoChangeExpressions(TObject* Sender);
    // The frame of a frame's input (its first parent that is a frame); nil.
    static TControl* FrameDoControle(TObject* AControle);
    // The exit of a key frame once the plain exit is ruled out: the typed key searched by the
    // fields AChaves ("~" or empty: the index), then AChamarSaida while still editing.
    void SairChave(TControl* AFrame, InFraControle* AFra, TObject* Sender, QString AChaves, bool APorDemanda,
                   bool AUltima, const std::function<void()>& AChamarSaida);
    // The navigation shortcuts a multi-line frame took, given back on its exit.
    void RestaurarAtalhosNavegacao();
    // InsertProposital kept across the cancel of the key search (descendants may drop it).
    virtual bool ManterInsertProposital() const { return true; }

    // The frame's field is the last key field (later ones neither shown nor automatic).
    bool EhUltimaChave(InFraControle* AFrame) const;
    // The typed key searched and its questions (the dataset editing and the key typed).
    void BuscarChave(TControl* AFrame, InFraControle* AFra, TObject* Sender, QString AChaves, bool APorDemanda,
                     TDataSetState AEstadoAntes, const QVariant& AValores, const QVariant& AValoresChave,
                     bool AUltima);

private:
    // The position of the frame among the box's children; -1.
    Integer IndiceNaCaixa(TControl* AFrame) const;

    TnFrmCadScrollBox* FFormPai = nullptr;
    TShortCut FactDataSetNextShortCut = 0;
    TShortCut FactDataSetPriorShortCut = 0;
    Integer FCompAltura = 0;
    Integer FCompAutoAlt = 0;
    Word FUltimoKey = 1;
    std::vector<TNotifyEvent> FOnExitControle;
    std::vector<TNotifyEvent> FOnEnterControle;
};
