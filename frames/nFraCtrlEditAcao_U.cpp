/*
 * Extends the unbound and the data-bound edit frames with a button that opens a web address,
 * starts an e-mail, picks a date from a calendar or inserts the current date and time. A click and
 * Alt+Down both lead to nSBtnExecClick, which the subclasses replace, and PosicionarBotao keeps
 * the button beside the edit after layout changes. The unbound frames put the result into their
 * own text; the bound date frames put the dataset into edit and write to the field. The unbound
 * date and hour frame splits its text over two edits and joins them again with a blank.
 */
#include "frames/nFraCtrlEditAcao_U.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilHelp.h"
#include "core/nUtilMathParser.h"
#include "frames/nFrmCalendario_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "ui/nButton_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nFrm_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nSpeedButton_U.h"


namespace {

// Each value selects one drawing in DesenharAcao; a new value needs its own case there or the
// button stays blank.
enum class TGlyphAcao { Email, Site, Calendario, Relogio };

// One 16 x 16 picture of the action, drawn in AColor.
void DesenharAcao(QPainter& P, TGlyphAcao Tipo, const QColor& Cor) {
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Cor, 1.2));
    P.setBrush(Qt::NoBrush);
    switch (Tipo) {
    case TGlyphAcao::Email:
        P.drawRect(QRectF(1.5, 3.5, 13, 9));
        P.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
        break;
    case TGlyphAcao::Site:
        P.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // The narrow ellipse inside the circle and the three lines across it make up a globe.
        P.drawEllipse(QRectF(5, 1.5, 6, 13));
        P.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        P.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        P.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
        break;
    case TGlyphAcao::Calendario:
        P.drawRect(QRectF(1.5, 2.5, 13, 12));
        P.fillRect(QRectF(1.5, 2.5, 13, 3), Cor);
        // Draws 3 rows of 4 day cells. The columns start at 3.5, 6.3, 9.1 and 11.9, so the last
        // one ends at 13.5, inside the frame's right edge at 14.5.
        for (int L = 0; L < 3; ++L) {
            for (int C = 0; C < 4; ++C) {
                P.fillRect(QRectF(3.5 + C * 2.8, 7 + L * 2.5, 1.6, 1.4), Cor);
            }
        }
        break;
    case TGlyphAcao::Relogio:
        P.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        P.drawLine(QPointF(8, 8), QPointF(8, 4));
        P.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    }
}

// The button's glyph: the action's picture, and a greyed one beside it for NumGlyphs 2.
void PorGlyph(TnSpeedButton* Botao, TGlyphAcao Tipo) {
    // Reads the button's glyph count, so SetNumGlyphs must come before this function. Any count
    // above 2 still gives two pictures, in an image 32 pixels wide.
    const int N = Botao->NumGlyphs() >= 2 ? 2 : 1;
    QImage Imagem(16 * N, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the background has to be cleared before drawing.
    Imagem.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the bitmap.
        QPainter P(&Imagem);
        DesenharAcao(P, Tipo, QColor(30, 70, 140));
        if (N == 2) {
            // Moves the origin to the second cell, so the same coordinates draw the grey picture
            // from x = 16 on.
            P.translate(16, 0);
            DesenharAcao(P, Tipo, QColor(150, 150, 150));
        }
    }
    TBitmap Glyph;
    Glyph.AssignImage(Imagem);
    Botao->SetGlyph(&Glyph);
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDEditAcao) {
    P.Method("nSBtnExecClick", &TnFraCtrlNDEditAcao::nSBtnExecClick);
}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDEditActHomePage) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDEditActData) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDEditActDataHora) {}

namespace {
const QString FormatoData = QStringLiteral("dd/mm/yyyy");
// In these masks "mm" is the month and "nn" the minutes.
const QString FormatoDataHora = QStringLiteral("dd/mm/yyyy hh:nn:ss");
}  // namespace

namespace nUtilFrame {

QString CompletarEnderecoWeb(const QString& Texto) {
    const QString T = Texto.trimmed();
    if (T.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        T.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        return T;
    }
    return QStringLiteral("http://") + T;
}

// The "@" is exempt from the encoding so that the address keeps its usual form. Strict mode makes
// Qt reject a malformed result instead of repairing it.
QUrl UrlEmail(const QString& Endereco) {
    // The whole text is the path: "?" and "&" are encoded, never read as headers.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(Endereco.trimmed(), "@"), QUrl::StrictMode);
}

// Returns the completed address whether or not it was valid enough to open, so a caller can show
// it. An empty result means there was no text.
QString AbrirEnderecoWeb(const QString& Texto) {
    if (Texto.isEmpty()) {
        return QString();
    }
    const QString U = CompletarEnderecoWeb(Texto);
    const QUrl Url(U);
    if (Url.isValid()) {
        nUtilHelp::AbrirUrl(Url);
    }
    return U;
}

void EnviarEmail(const QString& Endereco) {
    if (!Endereco.isEmpty()) {
        nUtilHelp::AbrirUrl(UrlEmail(Endereco));
    }
}

// Does nothing when the frame's parent form is not a TnFrm. The calendar actions call it once
// their modal dialog is gone.
void ReativarForm(TControl* AFrame) {
    if (auto* Form = dynamic_cast<TnFrm*>(rtl::GetParentForm(AFrame))) {
        Form->FormActivate(AFrame);
    }
}

}  // namespace nUtilFrame

// ---- TnFraCtrlNDEditAcao ------------------------------------------------------------------------

TnFraCtrlNDEditAcao::TnFraCtrlNDEditAcao(TComponent* AOwner) : TnFraCtrlNDEdit(AOwner) {
    nSBtnExec = new TnSpeedButton(this);
    nSBtnExec->SetName(QStringLiteral("nSBtnExec"));
    nSBtnExec->SetParent(this);
    nSBtnExec->SetBounds(nMaskEdit->Left() + nMaskEdit->Width() + 1, 1, 23, 22);
    nSBtnExec->SetFlat(true);
    // Anchoring to the right moves the button with the frame's edge; PosicionarBotao then sets it
    // back against the edit.
    nSBtnExec->SetAnchors(TAnchors{akTop, akRight});
    nSBtnExec->SetShowHint(true);
    nSBtnExec->OnClick = MakeEvent(this, &TnFraCtrlNDEditAcao::nSBtnExecClick);
    // Replaces the key handler of the edit, so nMaskEditKeyDown has to call ControlKeyDown itself
    // for the frame's usual keys.
    nMaskEdit->OnKeyDown = MakeEvent(this, &TnFraCtrlNDEditAcao::nMaskEditKeyDown);
}

// The base button has no action of its own; subclasses call this first and then do their work.
void TnFraCtrlNDEditAcao::nSBtnExecClick(TObject*) {}

// Only Alt alone with Down counts, and a disabled button leaves the key untouched. The key is set
// to 0 before the click, so ControlKeyDown, which still runs afterwards, no longer sees a Down
// key.
void TnFraCtrlNDEditAcao::nMaskEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && nSBtnExec->Enabled()) {
        Key = 0;
        nSBtnExec->Click();
    }
    ControlKeyDown(Sender, Key, Shift);
}

void TnFraCtrlNDEditAcao::PosicionarBotao() {
    nSBtnExec->SetLeft(nMaskEdit->Left() + nMaskEdit->Width() + 1);
}

void TnFraCtrlNDEditAcao::FrameResize() {
    TnFraCtrlNDEdit::FrameResize();
    PosicionarBotao();
}

// Places the button before the base decides on the new size, using the edit's bounds at that
// moment.
bool TnFraCtrlNDEditAcao::CanResize(Integer& NewWidth, Integer& NewHeight) {
    PosicionarBotao();
    return TnFraCtrlNDEdit::CanResize(NewWidth, NewHeight);
}

// The base call may move the edit to line up with the label, so the button follows afterwards.
void TnFraCtrlNDEditAcao::Alinhar(Integer ALabelWidth) {
    TnFraCtrlNDEdit::Alinhar(ALabelWidth);
    PosicionarBotao();
}

// ---- Web address ----------------------------------------------------------------------------

TnFraCtrlNDEditActHomePage::TnFraCtrlNDEditActHomePage(TComponent* AOwner) : TnFraCtrlNDEditAcao(AOwner) {
    nSBtnExec->SetHint(QStringLiteral("Abrir o site com o navegador padrão"));
    PorGlyph(nSBtnExec, TGlyphAcao::Site);
}

// The completed address is written back, so the edit shows the text with its scheme. Empty text
// opens nothing and is left alone.
void TnFraCtrlNDEditActHomePage::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlNDEditAcao::nSBtnExecClick(Sender);
    const QString U = nUtilFrame::AbrirEnderecoWeb(Text());
    if (!U.isEmpty()) {
        SetText(U);
    }
}

// ---- Calendar -----------------------------------------------------------------------------------

TnFraCtrlNDEditActData::TnFraCtrlNDEditActData(TComponent* AOwner) : TnFraCtrlNDEditAcao(AOwner) {
    // Must precede PorGlyph, which reads the count to decide whether to draw the grey picture.
    nSBtnExec->SetNumGlyphs(2);
    PorGlyph(nSBtnExec, TGlyphAcao::Calendario);
}

// The calendar opens on the typed date when it can be read, otherwise on today. The chosen date is
// formatted as dd/mm/yyyy and then, if the definition names a date type, converted to that type's
// form. A cancelled dialog leaves the text as it was.
void TnFraCtrlNDEditActData::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlNDEditAcao::nSBtnExecClick(Sender);
    TDateTime Inicio = nUtil::DataAtual();
    TDateTime Digitada;
    if (rtl::TryStrToDate(Text(), Digitada)) {
        Inicio = Digitada;
    }
    std::unique_ptr<TnFrmCalendario> Dlg(rtl::CreateForm<TnFrmCalendario>(this));
    if (Dlg->ShowModalDate(Inicio) == mrOk) {
        const TnFieldDefinicao* Def = FieldDefinicao();
        const QString Data = rtl::FormatDateTime(FormatoData, Dlg->DataCalendario());
        if (Def != nullptr && Def->TipoData() != ntdNenhum) {
            SetText(nUtil::FormatarTipoData(Def->TipoData(), Data));
        } else {
            SetText(Data);
        }
    }
    // The dialog is destroyed before the form is reactivated; waiting for the end of the method
    // would reverse that.
    Dlg.reset();
    nUtilFrame::ReativarForm(this);
}

// ---- Date and hour ------------------------------------------------------------------------------

TnFraCtrlNDEditActDataHora::TnFraCtrlNDEditActDataHora(TComponent* AOwner) : TnFraCtrlNDEditAcao(AOwner) {
    nSBtnExec->SetNumGlyphs(2);
    nMaskEdit->SetWidth(145);
    SetInicialWidth(145);
    // The inherited handlers are saved before they are replaced, because the new ones call them
    // first.
    FKeyPressBase = nMaskEdit->OnKeyPress;
    FExitBase = nMaskEdit->OnExit;
    nMaskEdit->OnKeyPress = MakeEvent(this, &TnFraCtrlNDEditActDataHora::nMaskEditDataKeyPress);
    nMaskEdit->OnExit = MakeEvent(this, &TnFraCtrlNDEditActDataHora::nMaskEditDataExit);

    nLabelHora = new TnLabel(this);
    nLabelHora->SetName(QStringLiteral("nLabelHora"));
    nLabelHora->SetParent(this);
    nLabelHora->SetCaption(QStringLiteral("Hora"));
    nLabelHora->SetAlignment(taRightJustify);
    nLabelHora->SetTop(6);
    nLabelHora->OnMouseDown = MakeEvent(this, &TnFraCtrlNDEditActDataHora::nLabelMouseDown);

    nMaskEditHora = new TnMaskEdit(this);
    nMaskEditHora->SetName(QStringLiteral("nMaskEditHora"));
    nMaskEditHora->SetParent(this);
    nMaskEditHora->SetBounds(0, 2, 67, 21);
    nMaskEditHora->SetTabOrder(1);
    nMaskEditHora->OnExit = MakeEvent(this, &TnFraCtrlNDEditActDataHora::nMaskEditHoraExit);
    nMaskEditHora->OnKeyPress = MakeEvent(this, &TnFraCtrlNDEditActDataHora::nMaskEditHoraKeyPress);
    nMaskEditHora->OnKeyUp = MakeEvent(this, &TnFraCtrlNDEditActDataHora::nMaskEditHoraKeyUp);
    nBtnClique->SetTabOrder(2);
    // Now that the hour label and edit exist, this places them; earlier layouts could not.
    FrameResize();
    PorGlyph(nSBtnExec, TGlyphAcao::Calendario);
}

void TnFraCtrlNDEditActDataHora::FrameResize() {
    TnFraCtrlNDEditAcao::FrameResize();
    // The frame can be laid out before its constructor has reached the hour controls, and there is
    // then nothing more to place.
    if (nLabelHora == nullptr) {
        return;
    }
    // Places the controls in a chain, each depending on the one before. A button at 218 that is 23
    // wide puts the label at 245, and a label 24 wide puts the hour at 273.
    nLabelHora->SetLeft(nSBtnExec->Left() + nSBtnExec->Width() + 4);
    nMaskEditHora->SetLeft(nLabelHora->Left() + nLabelHora->Width() + 4);
}

// The blank is there even when both edits are empty, so this text never tests as empty; AsVariant
// looks at the date edit instead.
QString TnFraCtrlNDEditActDataHora::GetFrameText() const {
    return nMaskEdit->Text() + u' ' + nMaskEditHora->Text();
}

void TnFraCtrlNDEditActDataHora::SetFrameText(const QString& Value) {
    // The date and the hour are written apart; the edit frame's conversion would take the pair
    // as one date.
    const qsizetype Branco = Value.indexOf(u' ');
    // Splits at the first blank: a date followed by "14:30" leaves the date on the left, and
    // FormatarHora turns the rest into "14:30:00". A value without a blank gets the hour
    // "00:00:00".
    if (Branco >= 0) {
        nMaskEdit->SetText(Value.left(Branco));
        nMaskEditHora->SetText(Value.mid(Branco + 1));
    } else {
        nMaskEdit->SetText(Value);
        nMaskEditHora->SetText(QString());
    }
    NormalizarData();
    FormatarHora(true);
}

// Writes to the edits directly: going through SetText would leave "00:00:00" in the hour.
void TnFraCtrlNDEditActDataHora::Clear() {
    nMaskEdit->SetText(QString());
    nMaskEditHora->SetText(QString());
}

// The date decides whether there is a value; an hour without a date gives a null variant.
QVariant TnFraCtrlNDEditActDataHora::AsVariant() const {
    if (nMaskEdit->Text().trimmed().isEmpty()) {
        return QVariant();
    }
    return rtl::VarFromDateTime(rtl::StrToDateTime(Text()));
}

void TnFraCtrlNDEditActDataHora::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlNDEditAcao::nSBtnExecClick(Sender);
    // The format has one blank between date and hour, which is where SetFrameText splits the text.
    SetText(rtl::FormatDateTime(FormatoDataHora, nUtil::DataHoraAtual()));
}

// Completes a partly typed date and rewrites it as dd/mm/yyyy. Text that reads only as a date with
// time is reduced to its date, and text that cannot be read at all is cleared, so the edit ends up
// with a full date or nothing.
void TnFraCtrlNDEditActDataHora::NormalizarData() {
    const QString S = nUtil::CompletarData(nMaskEdit->Text());
    TDateTime Data;
    if (rtl::TryStrToDate(S, Data)) {
        nMaskEdit->SetText(rtl::FormatDateTime(FormatoData, Data));
    } else if (rtl::TryStrToDateTime(S, Data) && Data > 0 && !S.trimmed().isEmpty()) {
        nMaskEdit->SetText(rtl::FormatDateTime(FormatoData, nUtilMathParser::CalcularDataFormula(FormatoData, S)));
    } else {
        nMaskEdit->SetText(QString());
    }
}

// Limits each part and rebuilds the text: "25:61:7" becomes "23:59:7". ACompletar is for a
// finished entry and adds missing parts, so "8" becomes "8:00:00"; a single digit is not padded.
// Without it, the text is treated as still being typed.
void TnFraCtrlNDEditActDataHora::FormatarHora(bool ACompletar) {
    QString T = nMaskEditHora->Text();
    if (T.isEmpty()) {
        T = QStringLiteral("00:00:00");
    }
    QStringList Partes = T.split(u':');
    // A copy taken before limiting and filling, so its length still tells how many digits were
    // typed in the last part.
    const QString Ultima = Partes.last();
    // Acima selects the comparison: hours are replaced only above 23, minutes and seconds from 60
    // on. Text that is not a number counts as 0 and stays.
    const auto Limitar = [&Partes](qsizetype I, int Maximo, const QString& Teto, bool Acima) {
        const int V = Partes[I].trimmed().toInt();
        if (Acima ? V > Maximo : V >= Maximo) {
            Partes[I] = Teto;
        }
    };
    Limitar(0, 23, QStringLiteral("23"), true);
    // The second bound covers an unfinished entry, which has fewer than three parts.
    for (qsizetype I = 1; I < 3 && I < Partes.size(); ++I) {
        Limitar(I, 60, QStringLiteral("59"), false);
    }
    if (ACompletar) {
        while (Partes.size() < 3) {
            Partes << QString();
        }
        for (QString& P : Partes) {
            if (P.isEmpty()) {
                P = QStringLiteral("00");
            }
        }
    }
    // Caret and selection are read before SetText, which can reset them, and are put back
    // afterwards.
    const Integer Inicio = nMaskEditHora->SelStart();
    const Integer Tamanho = nMaskEditHora->SelLength();
    // Parts beyond the third are dropped.
    QString Novo = Partes.mid(0, 3).join(u':');
    Integer Caret = Inicio;
    // Two digits finish a part, so "12" becomes "12:" and the caret moves past the colon. With
    // three parts present there is nothing to separate, so a completed hour gets no colon at its
    // end.
    if (Ultima.size() == 2 && Partes.size() < 3) {
        Novo += u':';
        ++Caret;
    }
    nMaskEditHora->SetText(Novo);
    nMaskEditHora->SetSelStart(Caret);
    nMaskEditHora->SetSelLength(Tamanho);
}

// The inherited handler goes first and may change the key. Only digits and "/" then go on to the
// date filter, so editing keys are not affected by it.
void TnFraCtrlNDEditActDataHora::nMaskEditDataKeyPress(TObject* Sender, QChar& Key) {
    if (FKeyPressBase) {
        FKeyPressBase(Sender, Key);
    }
    if (Key == u'/' || (Key >= u'0' && Key <= u'9')) {
        QString S = nMaskEdit->Text();
        nUtilFrame::FiltrarTeclasData(nMaskEdit, Field(), Key, S);
    }
}

// Normalising comes last, so it works on whatever text the inherited exit handler left.
void TnFraCtrlNDEditActDataHora::nMaskEditDataExit(TObject* Sender) {
    if (FExitBase) {
        FExitBase(Sender);
    }
    NormalizarData();
}

void TnFraCtrlNDEditActDataHora::nMaskEditHoraExit(TObject*) {
    FormatarHora(true);
}

void TnFraCtrlNDEditActDataHora::nMaskEditHoraKeyPress(TObject*, QChar& Key) {
    // The key is not in the text yet: with "12" present, typing 3 first makes "12:" and the digit
    // then lands behind the colon. Empty text is skipped because FormatarHora would fill it with
    // zeros.
    if (Key >= u'0' && Key <= u'9' && !nMaskEditHora->Text().trimmed().isEmpty()) {
        FormatarHora(false);
    }
}

// On key up the digit is already in the text, so a numeric keypad entry gets its colon right after
// the second digit instead of with the next key.
void TnFraCtrlNDEditActDataHora::nMaskEditHoraKeyUp(TObject*, Word& Key, TShiftState) {
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) {
        FormatarHora(false);
    }
}

void TnFraCtrlNDEditActDataHora::nLabelMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (nMaskEditHora->CanFocus()) {
        nMaskEditHora->SetFocus();
    }
}

// ---- Data-bound --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEditAcao) {
    P.Method("nSBtnExecClick", &TnFraCtrlDBEditAcao::nSBtnExecClick);
}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEditActEmail) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEditActHomePage) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEditActDataHora) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEditActData) {}

TnFraCtrlDBEditAcao::TnFraCtrlDBEditAcao(TComponent* AOwner) : TnFraCtrlDBEdit(AOwner) {
    nSBtnExec = new TnSpeedButton(this);
    nSBtnExec->SetName(QStringLiteral("nSBtnExec"));
    nSBtnExec->SetParent(this);
    nSBtnExec->SetBounds(nDBEdit->Left() + nDBEdit->Width() + 1, 1, 23, 22);
    nSBtnExec->SetFlat(true);
    nSBtnExec->SetAnchors(TAnchors{akTop, akRight});
    nSBtnExec->SetShowHint(true);
    nSBtnExec->OnClick = MakeEvent(this, &TnFraCtrlDBEditAcao::nSBtnExecClick);
    // Takes the place of the handler set by the edit frame, so nDBEditKeyDown must pass keys on to
    // ControlKeyDown.
    nDBEdit->OnKeyDown = MakeEvent(this, &TnFraCtrlDBEditAcao::nDBEditKeyDown);
}

void TnFraCtrlDBEditAcao::nSBtnExecClick(TObject*) {}

// The button is placed again after the base has configured the edit, in case its bounds changed.
void TnFraCtrlDBEditAcao::Configurar() {
    TnFraCtrlDBEdit::Configurar();
    PosicionarBotao();
}

void TnFraCtrlDBEditAcao::nDBEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && nSBtnExec->Enabled()) {
        // Clearing the key keeps the ControlKeyDown call below from acting on the same Down key.
        Key = 0;
        nSBtnExec->Click();
    }
    ControlKeyDown(Sender, Key, Shift);
}

// With the edit's initial bounds, 72 + 65 + 1 puts the button at 138.
void TnFraCtrlDBEditAcao::PosicionarBotao() {
    nSBtnExec->SetLeft(nDBEdit->Left() + nDBEdit->Width() + 1);
}

void TnFraCtrlDBEditAcao::FrameResize() {
    TnFraCtrlDBEdit::FrameResize();
    PosicionarBotao();
}

bool TnFraCtrlDBEditAcao::CanResize(Integer& NewWidth, Integer& NewHeight) {
    PosicionarBotao();
    return TnFraCtrlDBEdit::CanResize(NewWidth, NewHeight);
}

// False means only that no field is bound. A field without a dataset still returns true, and a
// dataset already being edited or inserted is left in that state.
bool TnFraCtrlDBEditAcao::EditarDataSet() {
    TField* F = Field();
    if (F == nullptr) {
        return false;
    }
    TDataSet* Dados = F->DataSet();
    if (Dados != nullptr && Dados->State() != dsEdit && Dados->State() != dsInsert) {
        Dados->Edit();
    }
    return true;
}

TnFraCtrlDBEditActEmail::TnFraCtrlDBEditActEmail(TComponent* AOwner) : TnFraCtrlDBEditAcao(AOwner) {
    nSBtnExec->SetHint(QStringLiteral("Enviar e-mail com o Gerenciador de E-mails padrão"));
    PorGlyph(nSBtnExec, TGlyphAcao::Email);
}

void TnFraCtrlDBEditActEmail::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlDBEditAcao::nSBtnExecClick(Sender);
    nUtilFrame::EnviarEmail(Text());
}

TnFraCtrlDBEditActHomePage::TnFraCtrlDBEditActHomePage(TComponent* AOwner) : TnFraCtrlDBEditAcao(AOwner) {
    nSBtnExec->SetHint(QStringLiteral("Abrir o site com o navegador padrão"));
    PorGlyph(nSBtnExec, TGlyphAcao::Site);
}

// Unlike the unbound frame, this one ignores the completed address, so opening a site neither
// changes the field nor puts the dataset into edit.
void TnFraCtrlDBEditActHomePage::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlDBEditAcao::nSBtnExecClick(Sender);
    nUtilFrame::AbrirEnderecoWeb(Text());
}

TnFraCtrlDBEditActDataHora::TnFraCtrlDBEditActDataHora(TComponent* AOwner) : TnFraCtrlDBEditAcao(AOwner) {
    nSBtnExec->SetHint(QStringLiteral("Insere a data e hora do sistema"));
    PorGlyph(nSBtnExec, TGlyphAcao::Relogio);
}

void TnFraCtrlDBEditActDataHora::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlDBEditAcao::nSBtnExecClick(Sender);
    if (!EditarDataSet()) {
        return;
    }
    const TnFieldDefinicao* Def = FieldDefinicao();
    // The definition's original type takes precedence over the field's own. Field() cannot be null
    // here, since EditarDataSet has returned true.
    const TFieldType Tipo = Def != nullptr ? Def->TipoDadoOriginal() : Field()->DataType();
    const TDateTime Agora = nUtil::DataHoraAtual();
    // Stays empty for types other than date, time and their combinations, and the field then
    // receives no text.
    QString Formato;
    if (Tipo == ftDateTime || Tipo == ftTimeStamp) {
        Formato = FormatoDataHora;
    } else if (Tipo == ftDate) {
        Formato = FormatoData;
    } else if (Tipo == ftTime) {
        Formato = QStringLiteral("hh:nn:ss");
    }
    // Straight into the field: the edit's date conversion would drop the time.
    if (!Formato.isEmpty()) {
        Field()->SetEditText(rtl::FormatDateTime(Formato, Agora));
    }
}

TnFraCtrlDBEditActData::TnFraCtrlDBEditActData(TComponent* AOwner) : TnFraCtrlDBEditAcao(AOwner) {
    nSBtnExec->SetNumGlyphs(2);
    PorGlyph(nSBtnExec, TGlyphAcao::Calendario);
}

// The calendar opens only for a plain date. It starts on the field's date, or on today when the
// field is null.
void TnFraCtrlDBEditActData::nSBtnExecClick(TObject* Sender) {
    TnFraCtrlDBEditAcao::nSBtnExecClick(Sender);
    if (!EditarDataSet()) {
        return;
    }
    TField* F = Field();
    const TnFieldDefinicao* Def = FieldDefinicao();
    const TFieldType Tipo = Def != nullptr ? Def->TipoDadoOriginal() : F->DataType();
    if (Tipo != ftDate) {
        return;
    }
    TDateTime Inicio = rtl::DateOf(nUtil::DataAtual());
    if (!F->IsNull()) {
        Word A = 0;
        Word M = 0;
        Word D = 0;
        // Decoding and encoding again drops the time of day; a date that cannot be rebuilt leaves
        // today as the start.
        rtl::DecodeDate(F->AsDateTime(), A, M, D);
        TDateTime Data;
        if (rtl::TryEncodeDate(A, M, D, Data)) {
            Inicio = Data;
        }
    }
    {
        // The block destroys the dialog before ReativarForm runs, also when the user cancels.
        std::unique_ptr<TnFrmCalendario> Dlg(rtl::CreateForm<TnFrmCalendario>(this));
        if (Dlg->ShowModalDate(Inicio) == mrOk) {
            // Goes to the field as edit text, so the field's own conversion applies and the edit
            // shows the result through its link.
            F->SetEditText(rtl::DateTimeToStr(Dlg->DataCalendario()));
        }
    }
    nUtilFrame::ReativarForm(this);
}
