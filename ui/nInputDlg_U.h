#pragma once
// The input box and the list choice dialogs, built in code with the message dialogs' dialog
// units, caption prefix (an open transaction), dialog-time accounting and activity reports.
//
//   QString Nome = QStringLiteral("padrão");
//   if (nDialogs::nInputQuery("Relatório", "Nome do relatório:", Nome)) ...
//
//   QString Escolha;
//   if (nDialogs::nListBoxDlg("Empresa", {"Matriz", "Filial"}, Escolha)) ...
//
// Each dialog first asks the hook nUtil::RespostaDialogoModal with its built form: when the hook
// clears the show flag, an answer of mrOk (1) confirms what the form holds (the given value, or
// what the hook put in the form's controls), any other answer cancels; nothing is shown, timed
// or reported then. Otherwise the form runs modally through the user-interaction service; scripts
// act on the live form by the controls' names: "edtValor", "btnReticencias", "btnOK",
// "btnCancelar" in the input box, "nListBox", "ButtonOK", "ButtonCancelar" in the list form.
#include <QString>
#include <functional>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Forms.h"
#include "ui/nMessageDlg_U.h"

class TnButton;
class TnListBox;
class TStrings;

// The list choice form; CriarListBoxForm sizes it, the caller fills nListBox.
class TnListBoxForm : public TForm {
    TARNEX_CLASS(TnListBoxForm, TForm)
public:
    explicit TnListBoxForm(TComponent* AOwner = nullptr);

    TnListBox* nListBox() const { return FnListBox; }
    TnButton* ButtonOK() const { return FButtonOK; }
    TnButton* ButtonCancelar() const { return FButtonCancelar; }

    // A double click on an item clicks ButtonOK.
    void nListBoxDblClick(TObject* Sender);

    // True when OK was pressed with an item focused; Value is that item, or with MultiSelect the
    // selected items in list order joined by ";". A Value among the items opens focused on it.
    // X >= 0 sets the form's left, Y >= 0 its top.
    bool Executar(QString& Value, Integer X, Integer Y, bool MultiSelect);
    bool Executar(QString& Value, bool MultiSelect) { return Executar(Value, 0, 0, MultiSelect); }
    // The same by position: a valid Value opens focused on that item; Value receives the index.
    // Shown, both report their start (quantity 0, kind 0) and end (1 or the index chosen; 0 when
    // not confirmed) and count the time open as dialog time.
    bool Executar(Integer& Value, Integer X, Integer Y);
    bool Executar(Integer& Value) { return Executar(Value, 0, 0); }

private:
    // Shows the form (after the hook); true when confirmed with an item focused.
    bool Mostrar(Integer X, Integer Y, const std::function<Integer()>& Resultado);

    TnListBox* FnListBox = nullptr;
    TnButton* FButtonOK = nullptr;
    TnButton* FButtonCancelar = nullptr;
};

namespace nDialogs {

// True when confirmed with OK; Value receives the text typed, unchanged otherwise.
bool nInputQuery(const QString& ACaption, const QString& APrompt, QString& Value);
// As nInputQuery, with a "..." button beside the edit that fires OnClick (the sender: the button).
bool nInputQueryBotao(const QString& ACaption, const QString& APrompt, QString& Value,
                      const TNotifyEvent& OnClick);
// The text typed when confirmed, else ADefault.
QString nInputBox(const QString& ACaption, const QString& APrompt, const QString& ADefault);
// As nInputBox, the edit showing AMascara for every character.
QString nInputBoxSenha(const QString& ACaption, const QString& APrompt, const QString& ADefault,
                       QChar AMascara = u'*');

// A new list form sized for ACount items, not shown: the caller fills, shows and frees it.
TnListBoxForm* CriarListBoxForm(const QString& ACaption, Integer ACount);
// True when an item was chosen; Value receives it (unchanged otherwise).
bool nListBoxDlg(const QString& ACaption, const TnStringArray& Items, QString& Value);
bool nListBoxDlgPos(const QString& ACaption, const TnStringArray& Items, QString& Value, Integer X,
                    Integer Y);
bool nListBoxDlgStrings(const QString& ACaption, const TStrings& Items, QString& Value);
bool nListBoxDlgStringsPos(const QString& ACaption, const TStrings& Items, QString& Value, Integer X,
                           Integer Y);
// True when an item was chosen; Index receives its position.
bool nListBoxDlgIndice(const QString& ACaption, const TStrings& Items, Integer& Index);
// Non-zero AWidth or AHeight set the form's width or height.
bool nListBoxDlgIndicePos(const QString& ACaption, const TStrings& Items, Integer& Index, Integer X,
                          Integer Y, Integer AWidth, Integer AHeight);

// The service of TnInteracaoDialogos that also shows the service's input and password boxes as
// nInputQuery / nInputBoxSenha and its choices from a list as nListBoxDlgIndice:
//
//   TnInteracaoDialogosEntrada Dialogos(rtl::DesktopInteraction());
//   rtl::SetInteraction(&Dialogos);
class TnInteracaoDialogosEntrada : public TnInteracaoDialogos {
public:
    explicit TnInteracaoDialogosEntrada(TUserInteraction& Base) : TnInteracaoDialogos(Base) {}

protected:
    std::optional<QString> DoInput(const TInputRequest& Request) override;
    int DoChoose(const TChoiceRequest& Request) override;
};

}  // namespace nDialogs
