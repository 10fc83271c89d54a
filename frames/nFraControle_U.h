#pragma once
// Field frames: a caption label and one input control, bound to a field whose definition says
// how it is shown. TnFraControle is the base; the unbound frames (TnFraCtrlND...) create and own
// a stand-alone field. Parameter screens and record forms stack them top-down in a parent.
//
//   auto* Fra = new TnFraCtrlNDEdit(Form);
//   Fra->SetParent(ScrollBox);
//   Fra->CriarField(ftString)->SetDisplayLabel("Data");
//   Fra->Configurar();
//   Fra->Alinhar(Fra->nLabelMaxWidth());
//   Fra->SetText("01/02/2026");
#include <QString>
#include <QVariant>
#include <map>
#include <functional>
#include <memory>
#include <vector>

#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nFraControleIntf.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Forms.h"
#include "ui/nBalloonControle_U.h"
#include "ui/nFormKeyTabObserverInterface_U.h"

class TnLabel;
class TnButton;
class TnMaskEdit;
class TComboBox;
class TnCheckListBox;
class TStringList;
class TDataSource;

// An error of a frame: "Quadro: <caption>\r\n<message>".
class EnFraControle : public Exception {
public:
    EnFraControle(const class TnFraControle* AFra, const QString& Msg);
};

// The edit frames' shared reading of a typed text (unbound and data-bound).
namespace nFraEdit {
// Text length of a date or time shown as the kind (10 without one).
Integer TamanhoTipoData(TnTipoData Tipo);
// The edit's maximum length: the definition's MaxLength, a text field's size, the length of a
// date of the definition's TipoData; no limit (0) for decimals and multiple selection.
Integer TamanhoMaximo(const TField* F, TnFieldDefinicao* Def);
// The typed text S as read: dates and times completed by the TipoData, numbers without the
// mask AMascara (a decimal formula read as its result, a number the user formats read plain).
QString LerTexto(TnFieldDefinicao* Def, QString S, const QString& AMascara);
}  // namespace nFraEdit

class TnFraControle : public TFrame, public InFraControle, public InFormKeyTabObserver {
    TARNEX_CLASS(TnFraControle, TFrame)
public:
    // Attaches itself to the key-Tab notices of the first form among its owners that sends them.
    explicit TnFraControle(TComponent* AOwner = nullptr);
    ~TnFraControle() override;

    // The input control; nil in the base.
    virtual TWinControl* GetControl() const { return nullptr; }
    TWinControl* Control() const { return GetControl(); }
    TComponent* ControleInterno() const override;
    TField* Field() const override { return nullptr; }
    // The field and its definition, raising EnFraControle "field é nil" ("field.definição é nil").
    TField* FieldValido() const;
    TnFieldDefinicao* FieldDefinicaoValido() const override;
    // The data source of a data-bound frame; nil in the base (setting does nothing).
    virtual TDataSource* DataSource() const { return nullptr; }
    virtual void SetDataSource(TDataSource* Value) { (void)Value; }
    // The field of that name of the data source's dataset (raising without either, or the
    // dataset's error for an unknown name).
    void SetarField(const QString& AFieldName);
    // Binds the field; the base only configures.
    virtual void SetarField(TField* AField);
    // The field's definition; nil without field or definition.
    TnFieldDefinicao* FieldDefinicao() const override;
    // The text as the frame shows it; writing may raise for a value the frame refuses.
    QString Text() const override { return GetFrameText(); }
    void SetText(const QString& Value) { SetFrameText(Value); }
    // The label's caption; empty without label.
    QString LabelCaption() const override;
    // The text as shown: Text here, the shown name in list frames.
    QString DisplayText() const override { return GetDisplayText(); }
    // The inner control's password character when it is an edit; none otherwise.
    QChar PasswordChar() const override;

    // Caption, bold when required, control width, hint, enabled state and the definition's
    // events; descendants call it first.
    virtual void Configurar();
    // Labels of a column end at max(ALabelWidth, label width) + 4; the control follows.
    virtual void Alinhar(Integer ALabelWidth);
    // Each extra component, in the order they were added, ADistancia right of the rightmost
    // other visible child (Tag -1 children do not count); then the frame's layout.
    void AlinharOutros(Integer ADistancia);
    // A component laid out right of the control (the frame does not own it); a name given twice
    // raises.
    void AddComponenteExtra(const QString& ANome, TComponent* AComponente);
    TComponent* ComponenteExtra(const QString& ANome) const;
    // Forgets the name; the component stays.
    void DeleteComponet(const QString& ANome);
    // The label's width in bold (the style is restored).
    Integer nLabelMaxWidth() const;
    virtual void Clear() {}
    // The record form's share of its free height (fixed frames' height, number of auto-height
    // frames, height available); only multi-line frames take it.
    virtual void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
        (void)AAlturaFixos, (void)AQuantidade, (void)ADisponivel;
    }
    // Focuses the input when it can take the focus and its form is showing.
    void CheckSetFocus();
    // The input when it can take the focus, else the frame.
    void SetFocus() override;
    // New name=value list for the definition, configured again in the same label column.
    void TrocarNomesValores(const QString& ATexto);

    // ---- The value typed, through Text ----
    QString AsString() const { return Text(); }
    void SetAsString(const QString& Value) { SetText(Value); }
    // StrToIntDef(Text, 0); writes the decimal text.
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    // True exactly for "1"; writes "1" or "0".
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    // StrToDate(Text) (EConvertError for a text that is no date); AsDateDef: 0 then.
    TDateTime AsDate() const;
    TDateTime AsDateDef() const;
    void SetAsDate(TDateTime Value);
    // Null for an empty text; else by the field's type: a 64-bit integer for large integers, an
    // integer, a double, a date (the text before the first "-"), or the text.
    virtual QVariant AsVariant() const;
    // The value's text; Null gives "".
    virtual void SetAsVariant(const QVariant& Value);
    // S before its first "-", trimmed; S without one.
    static QString ExtrairTextoData(const QString& S);
    // The frame and its children follow.
    void SetEnabled(bool Value) override;

    // ---- The state the table module drives (InFraControle) ----
    bool Habilitado() const override { return Enabled(); }
    void SetHabilitado(bool Value) override { SetEnabled(Value); }
    bool Visivel() const override { return Visible(); }
    void SetVisivel(bool Value) override { SetVisible(Value); }
    bool TabStopInterno() const override;
    void SetTabStopInterno(bool Value) override;
    // The input (the frame without one) is the screen's active control.
    bool Focado() const override;
    void Focar() override { CheckSetFocus(); }
    // The next tab stop after the frame within its parent (after the input when that is the
    // frame's own) takes the focus.
    void LiberarFoco() override;
    // The form's next tab stop after the input (ARecuar: the previous one).
    void FocarProximo(bool ARecuar) override;
    void SetLabelNegrito(bool Value) override;
    // Through SetText.
    void RestaurarTexto(const QString& ATexto) override { SetText(ATexto); }

    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override { return {}; }
    // The input's enter and exit events.
    void SetControlOnEnter(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnEnter() const override;
    void SetControlOnExit(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnExit() const override;
    // A key-down handler called after the frame's own (Alt+Down clicks the "..." button).
    TKeyEvent ControlOnKeyDown;
    // The "..." button's click; assigning a handler shows the button (an empty one leaves it).
    const TNotifyEvent& OnButtonClick() const { return FOnButtonClick; }
    void SetOnButtonClick(const TNotifyEvent& Value);

    // Balloon help of the frame's form, when it offers it.
    bool BalloonCtrlAtivo() const override { return FBalloonCtrlAtivo; }
    void SetBalloonCtrlAtivo(bool Value) override { FBalloonCtrlAtivo = Value; }
    // Published: the frame's help page is "<form page>.<keyword>".
    QString HelpKeyword() const override { return FHelpKeyword; }
    void SetHelpKeyword(const QString& Value) { FHelpKeyword = Value; }
    void ExibirBalloon();
    void OcultarBalloon();
    // The form handled Tab: the change expressions, when its focused control is this frame's.
    void NotificarKeyTab() override;

    Integer InicialWidth() const { return FInicialWidth; }
    // Through nUtilForm::AjustarLarguraControle of the control.
    void SetInicialWidth(Integer Value);

    TnLabel* nLabel = nullptr;
    TnButton* nBtnClique = nullptr;

protected:
    virtual QString GetFrameText() const { return QString(); }
    virtual void SetFrameText(const QString& Value) { (void)Value; }
    virtual QString GetDisplayText() const { return Text(); }
    void Resize() override;
    // The change expressions (not while Enter moves the focus on), the value expression, and
    // the enclosing TnScrollBox hears of it.
    void DoEnter() override;
    // Hides a showing balloon; the enclosing TnScrollBox hears of it.
    void DoExit() override;
    // Enter moves on to the next tab stop (Shift: back) after the change expressions; a
    // character outside the field's valid characters is dropped.
    void ControlKeyPress(TObject* Sender, QChar& Key);
    void ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The definition's OnChangeExpressions with the frame as sender.
    void ExecutarExpressoesAlteracao();
    // On a field of a dataset being edited: the definition's value expression fills an empty
    // field (any field with ForcarValor).
    void AplicarExpressaoValor();
    // Control, "..." button and extra components side by side.
    virtual void FrameResize();
    // Hides and shows again a showing balloon.
    void RenovarBalloon();
    // A click of a yes/no control: the change event, the change expressions, the balloon.
    void AvisarClique(const TNotifyEvent& AEvento, TObject* Sender);
    // The popup of the check frames, on the control's context click: "&Marcar Todos",
    // "&Desmarcar Todos", "&Inverter Seleção".
    struct TMenuMarcacao {
        class TPopupMenu* Menu;
        class TMenuItem* MarcarTodos;
        class TMenuItem* DesmarcarTodos;
        class TMenuItem* Inverter;
    };
    TMenuMarcacao CriarMenuMarcacao(TWinControl* AControle, const std::function<void()>& AMarcar,
                                    const std::function<void()>& ADesmarcar, const std::function<void()>& AInverter);

private:
    void PosicionarComponenteExtra(TControl* AComponente, Integer ADistancia);
    void nBtnCliqueMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    InFormKeyTabSubject* FormKeyTab() const;

    Integer FInicialWidth = 0;
    std::map<QString, TComponent*> FComponentsExtra;
    std::vector<QString> FComponentsName;
    TNotifyEvent FOnButtonClick;
    bool FBalloonCtrlAtivo = false;
    QString FHelpKeyword;
    bool FShiftNaTecla = false;
};

class TnFraCtrlND;
// The frame and its text, which the handler may change.
using TnFraCtrlNDGetTextEvent = TEvent<void(TnFraCtrlND* Sender, QString& Text)>;
using TnFraCtrlNDSetTextEvent = TEvent<void(TnFraCtrlND* Sender, QString& Text)>;

// A frame that owns a stand-alone field.
class TnFraCtrlND : public TnFraControle {
    TARNEX_CLASS(TnFraCtrlND, TnFraControle)
public:
    explicit TnFraCtrlND(TComponent* AOwner = nullptr);
    ~TnFraCtrlND() override;
    // Creates (and owns) an owner-less field of the default class for the type; a field made
    // before is freed. Raises when the type has no field class with a definition.
    TField* CriarField(TFieldType ADataType);
    using TnFraControle::SetarField;
    // Edits AField (not owned; a field made by CriarField is freed), then Configurar.
    void SetarField(TField* AField) override;
    TField* Field() const override { return FField; }
    virtual bool ReadOnly() const { return false; }
    virtual void SetReadOnly(bool Value) { (void)Value; }
    // With OnSetText assigned (and not while editing), the handler gets the text and stores it
    // itself (through TnFraControle::SetText); else the text is written.
    void SetText(const QString& Value);
    void SetAsString(const QString& Value) { SetText(Value); }
    // While set, SetText writes directly.
    bool EmEditText() const { return FEmEditText; }
    void SetEmEditText(bool Value) { FEmEditText = Value; }

    TnFraCtrlNDGetTextEvent OnGetText;
    TnFraCtrlNDSetTextEvent OnSetText;

private:
    TField* FField = nullptr;
    bool FEhCriarField = false;
    bool FEmEditText = false;
};

// A masked edit that shows and reads values by the field's type and the definition's TipoData:
// dates completed and shown in the field's display format (a text that is no date raises
// EConvertError, a blank clears), numbers formatted (decimals may be typed as formulas),
// partial dates and times through TipoData; multiple selection drops "'". Leaving the edit
// writes its text back, normalised.
class TnFraCtrlNDEdit : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDEdit, TnFraCtrlND)
public:
    explicit TnFraCtrlNDEdit(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    void Configurar() override;
    void Clear() override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    // Called after the edit's own exit handling.
    void SetControlOnExit(const TNotifyEvent& Value) override { FOnExitDaBase = Value; }
    TNotifyEvent ControlOnExit() const override { return FOnExitDaBase; }
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }

    TnMaskEdit* nMaskEdit = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;

private:
    // The frame's key handling, then the field's key filter.
    void nMaskEditKeyPress(TObject* Sender, QChar& Key);
    // Writes the text back; a failure refocuses the edit and is passed on.
    void nMaskEditExit(TObject* Sender);
    TNotifyEvent FOnExitDaBase;
};

class TnMemo;

// A memo of several lines; Enter makes a new line only when the memo wants returns.
class TnFraCtrlNDMemo : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDMemo, TnFraCtrlND)
public:
    explicit TnFraCtrlNDMemo(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    void Configurar() override;
    void Clear() override;
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;

    TnMemo* nMemo = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // The memo ends at the button, or 1 pixel before the frame's edge.
    void FrameResize() override;

private:
    void nMemoKeyPress(TObject* Sender, QChar& Key);
};

// A list of names; the text is the value of the chosen name ("Nome=0" shows Nome, reads "0").
class TnFraCtrlNDComboBox : public TnFraCtrlND, public InFraComboBox {
    TARNEX_CLASS(TnFraCtrlNDComboBox, TnFraCtrlND)
public:
    explicit TnFraCtrlNDComboBox(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDComboBox() override;
    TWinControl* GetControl() const override;
    // Items rebuilt from the definition's NomesValores.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;
    void AddValorNomes(const QString& AValor, const QString& ANome);
    void ClearItems();
    // Selects the text of an editable combo.
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    TStringList* Valores() const { return FValores.get(); }
    // InFraComboBox: the combo's own items (no values).
    QStringList Itens() const override;
    void SetItens(const QStringList& Value) override;
    Integer ItemIndex() const override;
    void SetItemIndex(Integer Value) override;

    TComboBox* nComboBox = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // The combo's text when not empty, else Text.
    QString GetDisplayText() const override;

private:
    std::unique_ptr<TStringList> FValores;
};

class TPopupMenu;
class TMenuItem;

// A list of check boxes; the text is the checked values joined by ";" (an item without value
// among valued ones reads its caption). Texts take captions or values, case-insensitive; parts
// that match neither are skipped. The popup checks all, unchecks all or inverts.
class TnFraCtrlNDCheckListBox : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDCheckListBox, TnFraCtrlND)
public:
    explicit TnFraCtrlNDCheckListBox(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDCheckListBox() override;
    TWinControl* GetControl() const override;
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    // All unchecked; the change is notified.
    void Clear() override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;
    void AddValorNomes(const QString& AValor, const QString& ANome);
    void ClearItems();
    // Each notifies the change once.
    void CheckAll();
    void InverterSelecao();
    // Selects the rows; the check marks stay.
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    // False beyond the last item.
    bool IsChecked(Integer AIndexItem) const;
    // The unchecked values; writing leaves exactly the listed items unchecked (no notice).
    QString UnChecked() const;
    void SetUnChecked(const QString& Value);
    TStringList* Valores() const { return FValores.get(); }
    void SetValores(TStrings* Value);

    TnCheckListBox* nCheckListBox = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* MarcarTodos1 = nullptr;
    TMenuItem* DesmarcarTodos1 = nullptr;
    TMenuItem* InverterSeleo1 = nullptr;

protected:
    QString GetFrameText() const override;
    // Each ";" part checks the item of that caption, else of that value; one change notice.
    void SetFrameText(const QString& Value) override;

private:
    void AlinharItems();
    void Marcar(bool Valor);
    // Each part of the ";" text set to Valor through its caption, else its value.
    void MarcarPartes(const QString& Texto, bool Valor);
    // The values of the items checked (or not) joined by ";".
    QString Juntar(bool Marcados) const;
    // The frame's change event, then the change expressions when the focus is in the frame.
    void nCheckListBoxClickCheck(TObject* Sender);
    std::unique_ptr<TStringList> FValores;
    TNotifyEvent FOnClickCheckChange;
};

// Items flow in columns across the frame, after every layout and resize.
class TnFraCtrlNDCheckListBoxHorizontal : public TnFraCtrlNDCheckListBox {
    TARNEX_CLASS(TnFraCtrlNDCheckListBoxHorizontal, TnFraCtrlNDCheckListBox)
public:
    explicit TnFraCtrlNDCheckListBoxHorizontal(TComponent* AOwner = nullptr);
    void Alinhar(Integer ALabelWidth) override;

protected:
    void FrameResize() override;

private:
    void AlinharColunas();
    bool FAlinhando = false;
};
