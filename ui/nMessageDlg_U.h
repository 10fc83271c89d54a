#pragma once
// The message dialogs every part of both programs talks to the user with: one builder gives all
// of them one look (white, Tahoma 10, a picture per message type, styled answer buttons with
// automatic accelerators, and on warnings and errors with a single OK button a button that saves
// a diagnostic log and mails support).
//
//   const Integer Resposta = nDialogs::nMessageDlg("Deseja salvar?", mtConfirmation,
//                                                  {"Salvar", "Descartar", "Cancelar"}, 0);
//   if (Resposta == 0) ...            // the index of the button clicked; -1 when closed
//
//   if (nDialogs::nMessageDlgBtns("Continuar?", mtConfirmation, mbYesNo, 0) == mrYes) ...
//
// Each dialog first asks the hook nUtil::RespostaDialogoModal (unattended runs answer there),
// then shows modally through the user-interaction service (scripts act on the live form: its
// answer buttons are named "button0", "button1" ..., the save-log button "buttonEmail"), counts
// the time the user spends in it as dialog time and reports its start and end as activity events.
// Esc and the close box end a dialog without an answer: -1, or mrCancel for the standard-button
// forms, whatever its cancel button.
#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Forms.h"

class TnButtonControl;
class TnGauge;
class TnImage;
class TnLabel;
class TnTimer;
class TSpeedButton;

TARNEX_ENUM(TnMsgDlgType, nmtWarning, nmtError, nmtInformation, nmtConfirmation, nmtCustom, nmtConclusion)

// The message form; the builder (nDialogs::nCreateMessageDialog) fills it.
class TnMessageForm : public TForm {
    TARNEX_CLASS(TnMessageForm, TForm)
public:
    // Tag -1, white, Tahoma 10, key preview on, fixed single border.
    explicit TnMessageForm(TComponent* AOwner = nullptr);

    TnMsgDlgType Tipo() const { return FTipo; }
    void SetTipo(TnMsgDlgType Value) { FTipo = Value; }
    // True: a clicked answer button also sets the modal result to its Tag.
    bool SetarModalResult() const { return FSetarModalResult; }
    void SetSetarModalResult(bool Value) { FSetarModalResult = Value; }
    TnLabel* Message() const { return FMessage; }
    // The text of Message.
    QString GetMessage() const;
    // The dialog as text: rules of 27 "-", caption, message and the answer buttons' captions.
    QString GetFormText() const;

    // The answer buttons in order, and the save-log button (nullptr when the dialog has none).
    const std::vector<TnButtonControl*>& Botoes() const { return FBotoes; }
    TSpeedButton* BotaoEmail() const { return FBotaoEmail; }
    // The answer captions after the accelerator step (the buttons show them upper-cased).
    const QStringList& Legendas() const { return FLegendas; }

    // The window and control that were active when the dialog was made (the support mail's).
    TComponent* FormAtivo() const { return FActiveForm; }
    TComponent* ControleAtivo() const { return FActiveControl; }
    void SetFormAtivo(TComponent* AForm, TComponent* AControle);
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    const QString& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString& Value) { FHelpFile = Value; }

    // An answer button's click: its Tag becomes the form's (and the modal result with
    // SetarModalResult).
    void BotaoClick(TObject* Sender);
    // Asks where to save the log; confirmed, writes the last exception's report and the call
    // stack, takes a screenshot with the dialog hidden and composes a support mail. Errors pass.
    void SalvarEnviarSuporte();

    // Ctrl+C copies GetFormText, Ctrl+M runs SalvarEnviarSuporte, F1 opens the help context.
    void KeyDown(Word& Key, TShiftState Shift) override;
    // Esc without modifiers closes the form before any cancel button sees it.
    bool DialogKey(Word Key, TShiftState Shift) override;
    // Scripts and records name a message dialog by its text.
    QString ModalName() const override;

private:
    friend class TnMessageDialogBuilder;
    TnMsgDlgType FTipo = nmtInformation;
    TnLabel* FMessage = nullptr;
    bool FSetarModalResult = false;
    TComponent* FActiveForm = nullptr;
    TComponent* FActiveControl = nullptr;
    Integer FHelpContext = 0;
    QString FHelpFile;
    std::vector<TnButtonControl*> FBotoes;
    QStringList FLegendas;
    TSpeedButton* FBotaoEmail = nullptr;
    TnImage* FImagem = nullptr;
};

// The timed message form: once shown, a 250 ms timer advances the bar "ProgressoTempo"; when the
// limit is reached the form closes as if the button FModalResultTempo had been clicked.
class TnMessageFormTempo : public TnMessageForm {
    TARNEX_CLASS(TnMessageFormTempo, TnMessageForm)
public:
    explicit TnMessageFormTempo(TComponent* AOwner = nullptr, Integer _ATempoMilissegundos = 0,
                                Integer _AModalResultTempo = -1);
    ~TnMessageFormTempo() override;

    void SetTempoLimite(Integer _AMilissegundos) { FTempoLimiteMiliSeg = _AMilissegundos; }
    Integer TempoLimite() const { return FTempoLimiteMiliSeg; }
    Integer TempoPercorrido() const { return FTempoPercorridoMiliSeg; }
    Integer ModalResultTempo() const { return FModalResultTempo; }
    TnTimer* Timer() const { return FTimer; }
    TnGauge* ProgressoTempo() const { return FProgressBar; }

protected:
    // The first show sets the bar's range and starts the timer.
    void DoShow() override;

private:
    void TimerTimer(TObject* Sender);

    Integer FTempoPercorridoMiliSeg = 0;
    Integer FTempoLimiteMiliSeg = 0;
    TnTimer* FTimer = nullptr;
    TnGauge* FProgressBar = nullptr;
    Integer FModalResultTempo = -1;
    bool FIniciado = false;
};

namespace nDialogs {

// The dialog type of a platform message type (any other value: information).
TnMsgDlgType TipoDialogo(TMsgDlgType ADlgType);

// Index of the button clicked; -1 when the dialog closes otherwise. X and Y place the top-left
// corner when both are >= 0 (else centred); TempoMilissegundos > 0 makes a timed dialog that
// answers DefaultButton when the time runs out. Default and cancel buttons are indexes (-1: none;
// no default while the cancel button is not 0 makes button 0 the default).
Integer nMessageDlg(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons, Integer HelpCtx);
Integer nMessageDlgPos(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons, Integer HelpCtx,
                       Integer X, Integer Y);
Integer nMessageDlgPosHelp(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                           Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName,
                           Integer TempoMilissegundos = 0);
Integer nMessageDlgPosHelpDefault(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                  Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName,
                                  Integer DefaultButton, Integer CancelButton,
                                  Integer TempoMilissegundos = 0);
Integer nMessageDlgDefaultCancel(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                 Integer HelpCtx, Integer DefaultButton, Integer CancelButton);
// Button 0 is default and cancel button; IgnorarTransacao: the caption is the application title
// alone and the active-transaction check is skipped.
Integer nMessageDlgIgnorarTransacao(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                    Integer HelpCtx, bool IgnorarTransacao);
// The modal result of the standard button clicked (Sim 6, Não 7, OK 1, Cancelar 2, Parar 3,
// Repetir 4, Ignorar 5, Todos 12, Não para Todos 13, Sim para Todos 14, Fechar 8); mrCancel when
// closed otherwise. "Ajuda" leaves the dialog open.
TModalResult nMessageDlgBtns(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                             Integer HelpCtx);
TModalResult nMessageDlgPosHelpBtns(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                    Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName);

// The built form, not shown: the caller shows and frees it.
TnMessageForm* nCreateMessageDialog(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                    Integer DefaultButton = -1, Integer CancelButton = -1,
                                    Integer TempoMilissegundos = 0);
// With SetarModalResult and each button's Tag its standard modal result.
TnMessageForm* nCreateMessageDialogBtns(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                        Integer DefaultButton = -1, Integer CancelButton = -1);

// Msg with the one button "OK", no picture, centred (or at X, Y).
void nShowMessage(const QString& Msg);
void nShowMessagePos(const QString& Msg, Integer X, Integer Y);
// The exception's message (a "." added when its last character comes after "."), as an error
// with the one button "Ok" and the save-log button.
void nShowException(const std::exception& E);

// The caption prefix of a dialog shown now: "[Responda Urgente] " inside an active transaction
// (after the internal-use warning and the kind-14 activity event), else empty. The input and list
// dialogs put it before their caption too.
QString PrefixoTransacao();

// The report of the exception being handled and the current call stack, through the core hooks
// that data access fills; empty texts until then.
using nUtil::GanchoDescreverUltimaExcecao;
using nUtil::GanchoPegarStackList;
QString DescreverUltimaExcecao();
QString PegarStackList();

// Fills the message and question hooks of the core utilities (nUtilMini's message routine with
// nShowMessage, nUtil::PerguntarProc with nMessageDlgDefaultCancel,
// nUtil::PerguntarSemTransacaoProc with nMessageDlgIgnorarTransacao). Runs when the unit is linked
// in; programs call it at start as well.
void InstalarGanchosDialogos();

// A service that shows the platform's message boxes (rtl::MessageDlg, ShowMessage) as these
// dialogs and hands everything else, the dialogs' own windows included, to Base:
//
//   TnInteracaoDialogos Dialogos(rtl::DesktopInteraction());
//   rtl::SetInteraction(&Dialogos);
class TnInteracaoDialogos : public TUserInteraction {
public:
    explicit TnInteracaoDialogos(TUserInteraction& Base) : FBase(Base) {}
    QString ClipboardText() override { return FBase.ClipboardText(); }
    void SetClipboardText(const QString& Text) override { FBase.SetClipboardText(Text); }
    TClipboardContent ClipboardContent() override { return FBase.ClipboardContent(); }
    void SetClipboardContent(const TClipboardContent& Content) override { FBase.SetClipboardContent(Content); }
    QSize ScreenSize() override { return FBase.ScreenSize(); }
    QByteArray ScreenImageJpeg(int Quality) override { return FBase.ScreenImageJpeg(Quality); }

protected:
    TModalResult DoMessage(const TMessageRequest& Request) override;
    TModalResult DoShowModal(TModalWindow& Window) override { return FBase.ShowModal(Window); }
    std::optional<QString> DoInput(const TInputRequest& Request) override { return FBase.Input(Request); }
    int DoChoose(const TChoiceRequest& Request) override { return FBase.Choose(Request); }
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override {
        return FBase.SelectFiles(Request);
    }
    std::optional<QString> DoSelectFolder(const TFolderRequest& Request) override {
        return FBase.SelectFolder(Request);
    }

private:
    TUserInteraction& FBase;
};

}  // namespace nDialogs
