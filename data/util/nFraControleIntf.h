#pragma once
// What the data layer reads of a field frame (the field frames implement these interfaces): the
// bound field, the text typed into it and the field's definition, and for the diagnostic texts
// its label, the text as shown and its password character; of a link frame, its consultation. The filter builder takes a parent's frames in their order
// (nUtilDB::MontarFiltro); the random filler drives link frames (nUtilDB::AutoRandom).
#include <QString>
#include <QStringList>

#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "platform/classes/Events.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

class TnClientDataSet;

class InFraControle {
public:
    virtual ~InFraControle() = default;
    // The bound field; nil when none.
    virtual TField* Field() const = 0;
    // The text typed into the frame.
    virtual QString Text() const = 0;
    // The field's definition; nil when none.
    virtual TnFieldDefinicao* FieldDefinicao() const = 0;
    // The caption of the frame's label; empty in the base.
    virtual QString LabelCaption() const { return QString(); }
    // The text as shown (a list frame's name for its value); Text in the base.
    virtual QString DisplayText() const { return Text(); }
    // The password character of its inner edit; none (0) in the base.
    virtual QChar PasswordChar() const { return QChar(); }
    // The input control inside the frame (its "TabStop", "Enabled" ... are published); nil in
    // the base.
    virtual TComponent* ControleInterno() const { return nullptr; }
    // Checks the value the frame shows (the table module's validation calls it); nothing here.
    virtual void ValidarDado() {}

    // ---- Help ----
    // The frame's help keyword: its page is "<form page>.<keyword>"; empty in the base.
    virtual QString HelpKeyword() const { return QString(); }
    // Whether the form's balloon shows the frame's help.
    virtual bool BalloonCtrlAtivo() const { return false; }
    virtual void SetBalloonCtrlAtivo(bool Value) { (void)Value; }
    // The value of a list frame's selected item, the key of its help; empty without one.
    virtual QString ValorItemSelecionado() const { return QString(); }

    // ---- The state the table module drives through the field's definition ----
    // The frame's Enabled / Visible (true in the base; writing does nothing there).
    virtual bool Habilitado() const { return true; }
    virtual void SetHabilitado(bool Value) { (void)Value; }
    virtual bool Visivel() const { return true; }
    virtual void SetVisivel(bool Value) { (void)Value; }
    // The inner control's TabStop; false (and nothing written) without one.
    virtual bool TabStopInterno() const { return false; }
    virtual void SetTabStopInterno(bool Value) { (void)Value; }
    // The inner control (the frame without one) is the screen's active control.
    virtual bool Focado() const { return false; }
    // Takes the focus when it can.
    virtual void Focar() {}
    // Being disabled while focused: the focus goes to the next tab stop after the frame.
    virtual void LiberarFoco() {}
    // The focus to the next control of the form in tab order (ARecuar: the previous one).
    virtual void FocarProximo(bool ARecuar) { (void)ARecuar; }
    virtual void SelecionarTudo() {}
    // The caption label's font bold or not.
    virtual void SetLabelNegrito(bool Value) { (void)Value; }
    // The inner edit's colour: clWindow for AHabilitado, else clBtnFace; false when the frame
    // has no such edit (edit, link edit and combo frames have one).
    virtual bool SetCorEdicao(bool AHabilitado) {
        (void)AHabilitado;
        return false;
    }
    // Puts back a text being typed (a combo frame keeps its own).
    virtual void RestaurarTexto(const QString& ATexto) { (void)ATexto; }
    // The inner control's change, enter and exit events (their sender is the inner control); none in
    // the base.
    virtual TNotifyEvent ControlOnChange() const { return {}; }
    virtual void SetControlOnChange(const TNotifyEvent& Value) { (void)Value; }
    virtual TNotifyEvent ControlOnEnter() const { return {}; }
    virtual void SetControlOnEnter(const TNotifyEvent& Value) { (void)Value; }
    virtual TNotifyEvent ControlOnExit() const { return {}; }
    virtual void SetControlOnExit(const TNotifyEvent& Value) { (void)Value; }

    // The definition, raising when there is none (a frame raises its own error).
    virtual TnFieldDefinicao* FieldDefinicaoValido() const {
        TnFieldDefinicao* D = FieldDefinicao();
        if (D == nullptr) {
            throw Exception(QStringLiteral("O campo \"%1\" não tem definição.").arg(NomeCampo()));
        }
        return D;
    }
    // The field, raising when there is none.
    TField* FieldValido() const {
        TField* F = Field();
        if (F == nullptr) {
            throw Exception(QStringLiteral("O controle não está ligado a um campo."));
        }
        return F;
    }

private:
    QString NomeCampo() const { return Field() != nullptr ? Field()->FieldName() : QString(); }
};

class InFraCtrlLink {
public:
    virtual ~InFraCtrlLink() = default;
    // Prepares the consultation form and its dataset.
    virtual void PrepararConsulta() = 0;
    // The consultation's client dataset (the records offered), positioned by record number.
    virtual TnClientDataSet* ConsultaDataSet() const = 0;
    // With True, takes the consultation's current record into the frame's fields.
    virtual void OkConsulta(bool AOk) = 0;
};

// A stand-alone combo frame's list: its items (shown texts) and the chosen one.
class InFraComboBox {
public:
    virtual ~InFraComboBox() = default;
    virtual QStringList Itens() const = 0;
    // Replaces the items; none chosen afterwards.
    virtual void SetItens(const QStringList& Value) = 0;
    // -1: none.
    virtual Integer ItemIndex() const = 0;
    // Chooses without firing the change event.
    virtual void SetItemIndex(Integer Value) = 0;
};

// An unbound link frame whose code is checked against its table when a dialog is confirmed.
class InFraCtrlNDLink {
public:
    virtual ~InFraCtrlNDLink() = default;
    // Raises when the code typed is not a record of the linked table.
    virtual void CheckLink() = 0;
};
