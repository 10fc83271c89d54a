#pragma once
// Edit frames with an action button at the edit's right edge: open the web address, pick a date
// in the calendar dialog, or take the current date and time into a date and an hour edit.
// Alt+Down in the edit clicks the button. Unbound (parameter screens) and data-bound (record
// forms; the e-mail frame is data-bound only).
//
//   auto* Fra = new TnFraCtrlNDEditActHomePage(Form);
//   Fra->CriarField(ftString);
//   Fra->Configurar();
//   Fra->SetText("www.x.com");
//   Fra->nSBtnExec->Click();               // opens http://www.x.com, the text follows
#include <QString>
#include <QUrl>

#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDB_U.h"

class TnSpeedButton;
class TnLabel;
class TnMaskEdit;

namespace nUtilFrame {
// The address as it is when it starts with "http://" or "https://" (any case), else "http://"
// in front: nothing else (file:, javascript:) reaches the desktop as typed.
QString CompletarEnderecoWeb(const QString& Texto);
// "mailto:" + the address as the URL's percent-encoded path: no headers or attachments.
QUrl UrlEmail(const QString& Endereco);
// Opens the completed address (nothing for an empty text) and answers it; empty when nothing.
QString AbrirEnderecoWeb(const QString& Texto);
// Opens the mail program at the address; nothing for an empty text.
void EnviarEmail(const QString& Endereco);
// After a calendar: the frame's form, when it is a TnFrm, is activated again with the frame as
// sender.
void ReativarForm(TControl* AFrame);
}  // namespace nUtilFrame

// The unbound base: the edit frame and the button nSBtnExec, which does nothing here.
class TnFraCtrlNDEditAcao : public TnFraCtrlNDEdit {
    TARNEX_CLASS(TnFraCtrlNDEditAcao, TnFraCtrlNDEdit)
public:
    explicit TnFraCtrlNDEditAcao(TComponent* AOwner = nullptr);
    void Alinhar(Integer ALabelWidth) override;
    virtual void nSBtnExecClick(TObject* Sender);

    // 23 x 22 at top 1, flat, anchored top and right, its own hint shown.
    TnSpeedButton* nSBtnExec = nullptr;

protected:
    void FrameResize() override;
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
    // Alt+Down clicks the button when it is enabled; then the frame's own key handling.
    void nMaskEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void PosicionarBotao();
};

// The web address: the button opens it, and the frame's text becomes the completed address.
class TnFraCtrlNDEditActHomePage : public TnFraCtrlNDEditAcao {
    TARNEX_CLASS(TnFraCtrlNDEditActHomePage, TnFraCtrlNDEditAcao)
public:
    explicit TnFraCtrlNDEditActHomePage(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
};

// A date picked in the calendar dialog, from the frame's date or today; written in the
// definition's TipoData kind (month and year only, say), else dd/mm/yyyy.
class TnFraCtrlNDEditActData : public TnFraCtrlNDEditAcao {
    TARNEX_CLASS(TnFraCtrlNDEditActData, TnFraCtrlNDEditAcao)
public:
    explicit TnFraCtrlNDEditActData(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
};

// A date edit and an hour edit; the text is "date hour". The button takes the current moment.
// The date is completed with the reference month and year, the hour limited to 23:59:59 and
// completed to hours, minutes and seconds when left; typing "123" gives "12:3".
class TnFraCtrlNDEditActDataHora : public TnFraCtrlNDEditAcao {
    TARNEX_CLASS(TnFraCtrlNDEditActDataHora, TnFraCtrlNDEditAcao)
public:
    explicit TnFraCtrlNDEditActDataHora(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
    // A time stamp of the text; Null when the date edit is empty; EConvertError for a text that
    // is no date and time.
    QVariant AsVariant() const override;
    void Clear() override;
    // The hour text limited (hours to 23, minutes and seconds to 59); with ACompletar extended
    // to three parts, empty ones "00".
    void FormatarHora(bool ACompletar);
    // The date edit completed and written dd/mm/yyyy, or cleared when it is no date.
    void NormalizarData();

    TnLabel* nLabelHora = nullptr;
    TnMaskEdit* nMaskEditHora = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    void nMaskEditDataKeyPress(TObject* Sender, QChar& Key);
    void nMaskEditDataExit(TObject* Sender);
    void nMaskEditHoraExit(TObject* Sender);
    void nMaskEditHoraKeyPress(TObject* Sender, QChar& Key);
    void nMaskEditHoraKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void nLabelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    TKeyPressEvent FKeyPressBase;
    TNotifyEvent FExitBase;
};


// The data-bound base: the data-bound edit frame and the button nSBtnExec, which does nothing
// here.
class TnFraCtrlDBEditAcao : public TnFraCtrlDBEdit {
    TARNEX_CLASS(TnFraCtrlDBEditAcao, TnFraCtrlDBEdit)
public:
    explicit TnFraCtrlDBEditAcao(TComponent* AOwner = nullptr);
    void Configurar() override;
    virtual void nSBtnExecClick(TObject* Sender);

    // 23 x 22 at top 1, flat, anchored top and right, its own hint shown.
    TnSpeedButton* nSBtnExec = nullptr;

protected:
    void FrameResize() override;
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
    // Alt+Down clicks the button when it is enabled; then the frame's own key handling.
    void nDBEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void PosicionarBotao();
    // The field's dataset into edit unless it is editing or inserting; false without field.
    bool EditarDataSet();
};

// The button opens the mail program at the field's address.
class TnFraCtrlDBEditActEmail : public TnFraCtrlDBEditAcao {
    TARNEX_CLASS(TnFraCtrlDBEditActEmail, TnFraCtrlDBEditAcao)
public:
    explicit TnFraCtrlDBEditActEmail(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
};

// The button opens the field's web address (http or https only).
class TnFraCtrlDBEditActHomePage : public TnFraCtrlDBEditAcao {
    TARNEX_CLASS(TnFraCtrlDBEditActHomePage, TnFraCtrlDBEditAcao)
public:
    explicit TnFraCtrlDBEditActHomePage(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
};

// The button writes the current date and time, the date or the time, by the field's type; other
// types only enter edit.
class TnFraCtrlDBEditActDataHora : public TnFraCtrlDBEditAcao {
    TARNEX_CLASS(TnFraCtrlDBEditActDataHora, TnFraCtrlDBEditAcao)
public:
    explicit TnFraCtrlDBEditActDataHora(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
};

// The button picks a date field's value in the calendar dialog (from the field's date, or
// today when it is null); other types only enter edit.
class TnFraCtrlDBEditActData : public TnFraCtrlDBEditAcao {
    TARNEX_CLASS(TnFraCtrlDBEditActData, TnFraCtrlDBEditAcao)
public:
    explicit TnFraCtrlDBEditActData(TComponent* AOwner = nullptr);
    void nSBtnExecClick(TObject* Sender) override;
};
