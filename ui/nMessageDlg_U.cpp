/*
 * Builds and shows the modal message dialogs. Construir measures the message and captions, sizes
 * the form and creates the icon, label, optional gauge and buttons; Mostrar then takes ownership,
 * shows the form and turns its outcome into the answer. With free captions the answer is the index
 * of the button, carried in its Tag; for standard buttons Padronizar must run between the two
 * steps and swaps the index for a modal result. FBotoes and FLegendas run in parallel, so an index
 * fits both. Hooks installed during static initialization route messages and questions from the
 * core units to these functions.
 */
#include "ui/nMessageDlg_U.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "core/nTimer_U.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilHelp.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButtonControl_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nGauge_U.h"
#include "ui/nImage_U.h"
#include "ui/nLabel_U.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr TColor CorLinha = 0xF1F1F1;  // red, green and blue 241
constexpr Integer AlturaProgresso = 17;
// Milliseconds between two timer ticks, and so also the step by which the gauge advances.
constexpr Integer IntervaloTempo = 250;

// The accelerator a caption already holds: the upper-cased character after its first single "&".
QChar AceleradorExistente(const QString& Legenda) {
    // The loop stops one short of the end, so a trailing "&" has no character to mark and is
    // ignored.
    for (qsizetype I = 0; I + 1 < Legenda.size(); ++I) {
        if (Legenda.at(I) != u'&') {
            continue;
        }
        if (Legenda.at(I + 1) == u'&') {
            // Steps over the second "&" of a literal pair, so "A && &B" yields B.
            ++I;
            continue;
        }
        return Legenda.at(I + 1).toUpper();
    }
    return QChar();
}

// Expects an upper-cased character. Accented letters fall outside the ranges, so a caption such as
// "Última" is offered its L first.
bool PodeSerAcelerador(QChar C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9');
}

// One accelerator per caption: before the first letter or digit whose upper case is still free.
// A caption that already has one stays as it is.
QStringList AplicarAceleradores(const QStringList& Legendas) {
    // Accelerators already present are reserved in a first pass, so that an earlier caption cannot
    // take one that a later caption fixes. With "Sim", "Não" and "&Salvar", S is reserved, giving
    // "S&im", "&Não" and "&Salvar". A caption with no free character is left without an
    // accelerator.
    QString Reservados;
    for (const QString& L : Legendas) {
        const QChar C = AceleradorExistente(L);
        if (!C.isNull()) {
            Reservados += C;
        }
    }
    QStringList Resultado;
    for (const QString& L : Legendas) {
        QString Nova = L;
        if (AceleradorExistente(L).isNull()) {
            for (qsizetype I = 0; I < L.size(); ++I) {
                const QChar C = L.at(I).toUpper();
                if (PodeSerAcelerador(C) && !Reservados.contains(C)) {
                    Nova.insert(I, u'&');
                    Reservados += C;
                    break;
                }
            }
        }
        Resultado << Nova;
    }
    return Resultado;
}

// Text measures in a font, on a scratch image.
class TMedidor {
public:
    explicit TMedidor(TFont* Fonte) : FImagem(1, 1, QImage::Format_RGB32), FCanvas(&FImagem) {
        FCanvas.SetFont(Fonte);
    }
    TSize Extensao(const QString& Texto) const { return FCanvas.TextExtent(Texto); }
    // DT_CALCRECT makes the call compute the rectangle instead of drawing. Largura is the wrapping
    // width for DT_WORDBREAK; a single-line caption can start from 0 because its rectangle grows
    // to the text.
    TRect Medir(const QString& Texto, Integer Largura, Cardinal Formato) {
        TRect R = rtl::Rect(0, 0, Largura, 0);
        rtl::DrawText(&FCanvas, Texto, R, Formato | DT_CALCRECT);
        return R;
    }

private:
    QImage FImagem;
    TCanvas FCanvas;
};

// Converts dialog units to pixels from the font's size: 4 horizontal units make one average
// character width, 8 vertical units one character height. At 6 by 16 pixels, 50 units across are
// 50 * 6 / 4 = 75 and 14 units down are 14 * 16 / 8 = 28.
Integer MedidaDialogo(Integer Unidades, Integer Base, Integer Divisor) {
    return rtl::MulDiv(Unidades, Base, Divisor);
}

// Must run before the dialog is shown, since the dialog would then be the active window. Both the
// result and AControle are null when the active window does not belong to a form.
TComponent* FormularioAtivo(TComponent*& AControle) {
    AControle = nullptr;
    QWidget* Janela = QApplication::activeWindow();
    auto* Form = dynamic_cast<TCustomForm*>(rtl::FindControl(Janela));
    if (Form != nullptr) {
        AControle = Form->ActiveControl();
    }
    return Form;
}

// The message form's lines: painted flat panels, since forms have no paint event of their own.
void CriarLinha(TnMessageForm* Form, const QString& Nome, Integer Top) {
    // The form owns the panel and frees it. The width is read from the form here, so the form must
    // have its final bounds before this is called.
    auto* Linha = new TPanel(Form);
    Linha->SetName(Nome);
    Linha->SetParent(Form);
    Linha->SetBevelOuter(bvNone);
    Linha->SetBevelInner(bvNone);
    Linha->SetCaption(QString());
    Linha->SetColor(CorLinha);
    Linha->SetTabStop(false);
    Linha->SetBounds(0, Top, Form->Width(), 1);
}

}  // namespace

// ---- TnMessageForm ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnMessageForm) {
    P.Enum("Tipo", &TnMessageForm::Tipo, &TnMessageForm::SetTipo).Default(nmtInformation);
}

TARNEX_IMPLEMENT_CLASS(TnMessageFormTempo) {}

TnMessageForm::TnMessageForm(TComponent* AOwner) : TForm(AOwner) {
    // No button chosen yet; BotaoClick or the timeout overwrites it.
    SetTag(-1);
    Font()->SetName(QStringLiteral("Tahoma"));
    // Construir measures with this font, so a change here moves the whole layout.
    Font()->SetSize(10);
    SetColor(clWhite);
    SetBorderStyle(bsSingle);
    // Lets the form's KeyDown see Ctrl+C, Ctrl+M and F1 before the focused button does.
    SetKeyPreview(true);
    // Keeps the bounds that Construir and Mostrar calculate.
    SetPosition(poDesigned);
}

QString TnMessageForm::GetMessage() const {
    return FMessage != nullptr ? FMessage->Caption() : QString();
}

// One text for both the clipboard and the support message: title, message and button captions
// between dashed rules, with the accelerator marks removed.
QString TnMessageForm::GetFormText() const {
    const QString Regra = QString(27, u'-') + CRLF;
    QString Botoes;
    for (const TnButtonControl* Botao : FBotoes) {
        Botoes += Botao->Caption().remove(u'&') + QStringLiteral("   ");
    }
    return Regra + Caption() + CRLF + Regra + GetMessage() + CRLF + Regra + Botoes + CRLF + Regra;
}

// Remembers where the user was when the dialog came up; SalvarEnviarSuporte passes both on. The
// pointers are stored without ownership.
void TnMessageForm::SetFormAtivo(TComponent* AForm, TComponent* AControle) {
    FActiveForm = AForm;
    FActiveControl = AControle;
}

QString TnMessageForm::ModalName() const {
    return GetMessage();
}

void TnMessageForm::BotaoClick(TObject* Sender) {
    auto* Botao = dynamic_cast<TComponent*>(Sender);
    if (Botao == nullptr) {
        return;
    }
    // The Tag holds the button's index, or its modal result once Padronizar has run. In the second
    // case it also becomes the form's modal result; in the first, Mostrar reads the Tag after the
    // form closes with mrOk.
    SetTag(Botao->Tag());
    if (FSetarModalResult) {
        SetModalResult(static_cast<TModalResult>(Botao->Tag()));
    }
}

void TnMessageForm::SalvarEnviarSuporte() {
    TFileRequest Pedido;
    Pedido.Save = true;
    Pedido.DefaultExt = QStringLiteral("log");
    Pedido.FileName = QStringLiteral("%1.log").arg(
        rtl::FormatDateTime(QStringLiteral("yyyy-MM-dd-HH-mm-ss"), nUtil::DataHoraAtual()));
    Pedido.Filter = QStringLiteral("Log Files (*.log)|*.log|All files (*.*)|*.*");
    Pedido.Title = QStringLiteral("Salvar log como...");
    const std::optional<TFileSelection> Escolha = rtl::Interaction().SelectFiles(Pedido);
    // Cancelling the file choice ends the whole operation, so nothing is sent either.
    if (!Escolha || Escolha->FileName().isEmpty()) {
        return;
    }
    const QString Arquivo = Escolha->FileName();
    QFile Saida(Arquivo);
    if (!Saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw EFCreateError(
            QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Arquivo, Saida.errorString()));
    }
    const QByteArray Conteudo =
        (nDialogs::DescreverUltimaExcecao() + CRLF + nDialogs::PegarStackList() + CRLF).toUtf8();
    // The flush brings out a write error held back by buffering while it can still be reported,
    // and the exception keeps a partly written log from being sent.
    if (Saida.write(Conteudo) != Conteudo.size() || !Saida.flush()) {
        throw EInOutError(
            QStringLiteral("Erro ao gravar o arquivo \"%1\". %2").arg(Arquivo, Saida.errorString()));
    }
    Saida.close();

    QString Tela;
    // The dialog hides itself while the screen image is taken, so that it does not cover the form
    // it reports on. It is shown again on both paths, otherwise a failed capture would leave a
    // modal form that cannot be seen.
    QWidget* Janela = Widget();
    if (Janela != nullptr) {
        Janela->hide();
    }
    try {
        Tela = nUtilArquivo::GerarImagemTela();
    } catch (...) {
        if (Janela != nullptr) {
            Janela->show();
        }
        throw;
    }
    if (Janela != nullptr) {
        Janela->show();
    }
    nUtilArquivo::EnviarEmailSuporte(FActiveForm, FActiveControl, GetFormText(), Tela, QString(), QString());
}

void TnMessageForm::KeyDown(Word& Key, TShiftState Shift) {
    const bool SoCtrl = Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !Shift.Contains(ssShift);
    const bool Nenhum = !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !Shift.Contains(ssShift);
    // Failures of the shortcuts go to the application's handler instead of leaving through the key
    // event. Key is zeroed before the work starts, so the keystroke counts as consumed even when
    // the work raises.
    try {
        if (SoCtrl && Key == Word('C')) {
            Key = 0;
            rtl::MessageBeep();
            rtl::Interaction().SetClipboardText(GetFormText());
            return;
        }
        if (SoCtrl && Key == Word('M')) {
            Key = 0;
            rtl::MessageBeep();
            SalvarEnviarSuporte();
            return;
        }
        if (Nenhum && Key == VK_F1) {
            Key = 0;
            // Without a help context F1 does nothing, but it is still consumed.
            if (FHelpContext != 0) {
                nUtilHelp::AbrirAjuda(QString::number(FHelpContext));
            }
            return;
        }
    } catch (...) {
        rtl::Application().HandleCurrentException(this);
        return;
    }
    inherited::KeyDown(Key, Shift);
}

bool TnMessageForm::DialogKey(Word Key, TShiftState Shift) {
    // A plain Esc closes the form before the inherited handling sees it; with a modifier held it
    // is passed on.
    if (Key == VK_ESCAPE && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        Close();
        return true;
    }
    return inherited::DialogKey(Key, Shift);
}

// ---- TnMessageFormTempo ----------------------------------------------------------------------------

TnMessageFormTempo::TnMessageFormTempo(TComponent* AOwner, Integer _ATempoMilissegundos,
                                       Integer _AModalResultTempo)
    : TnMessageForm(AOwner),
      FTempoLimiteMiliSeg(_ATempoMilissegundos),
      FModalResultTempo(_AModalResultTempo) {
    FTimer = new TnTimer(this);
    FTimer->SetName(QStringLiteral("TimerTempo"));
    // The timer stays off until DoShow, so the time spent building the dialog does not count. The
    // gauge likewise has no parent or bounds until Construir places it.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(IntervaloTempo);
    FTimer->SetOnTimer(MakeEvent(this, &TnMessageFormTempo::TimerTimer));
    FProgressBar = new TnGauge(this);
    FProgressBar->SetName(QStringLiteral("ProgressoTempo"));
}

TnMessageFormTempo::~TnMessageFormTempo() {
    // The timer goes while the handler it is bound to still exists.
    delete FTimer;
    FTimer = nullptr;
}

void TnMessageFormTempo::DoShow() {
    inherited::DoShow();
    // A later show must not start over, so the time already counted and the gauge are kept.
    if (FIniciado) {
        return;
    }
    FIniciado = true;
    FProgressBar->SetMinValue(0);
    // At least 1, so the gauge has a range even for a limit of zero or less, with which TimerTimer
    // never ends the dialog.
    FProgressBar->SetMaxValue(std::max<Integer>(FTempoLimiteMiliSeg, 1));
    FProgressBar->SetProgress(0);
    FTimer->SetEnabled(true);
}

void TnMessageFormTempo::TimerTimer(TObject*) {
    if (FTempoLimiteMiliSeg <= 0) {
        return;
    }
    const auto Intervalo = static_cast<Integer>(FTimer->Interval());
    FProgressBar->SetProgress(FProgressBar->Progress() + Intervalo);
    // Time is counted in whole intervals, so the dialog ends at the first tick on or after the
    // limit: with 250 ms ticks, a limit of 1000 ends at the fourth tick and a limit of 600 at the
    // third, at 750.
    FTempoPercorridoMiliSeg += Intervalo;
    if (FTempoPercorridoMiliSeg >= FTempoLimiteMiliSeg) {
        // Stopping the timer first prevents another tick from answering again. Tag and mrOk then
        // imitate a button click, so Mostrar needs no case of its own for a timeout.
        FTimer->SetEnabled(false);
        SetTag(FModalResultTempo);
        SetModalResult(mrOk);
    }
}

// ---- The builder -----------------------------------------------------------------------------------

class TnMessageDialogBuilder {
public:
    static TnMessageForm* Construir(const QString& Msg, TnMsgDlgType Tipo, const QStringList& Legendas,
                                    Integer Padrao, Integer Cancelar, Integer Tempo, bool IgnorarTransacao);
    // Standard buttons: "caption;ordinal" becomes the caption, and the Tag the ordinal's modal result.
    static void Padronizar(TnMessageForm* Form);
};

TnMessageForm* TnMessageDialogBuilder::Construir(const QString& Msg, TnMsgDlgType Tipo,
                                                 const QStringList& Legendas, Integer Padrao,
                                                 Integer Cancelar, Integer Tempo, bool IgnorarTransacao) {
    // A minimized main window comes back first, so the dialog is not shown over nothing.
    if (TCustomForm* Principal = rtl::ShortCutMainForm();
        Principal != nullptr && Principal->WindowState() == wsMinimized) {
        Principal->SetWindowState(wsMaximized);
        if (QWidget* Janela = Principal->Widget()) {
            Janela->raise();
        }
    }
    // Holds the form while it is being built, so an exception on the way frees it with the
    // controls it owns. The timed form gets Padrao as passed in, before -1 is turned into 0
    // further down; without a default button a timeout therefore answers -1.
    std::unique_ptr<TnMessageForm> Dono(Tempo > 0 ? new TnMessageFormTempo(nullptr, Tempo, Padrao)
                                                  : new TnMessageForm(nullptr));
    TnMessageForm* Form = Dono.get();
    Form->FTipo = Tipo;

    TnDMImage* const Imagens = nDMImage_U::nDMImage();
    // The dialog must work without images, so the list, its length and the form's widget are
    // checked before the icon is set.
    if (Imagens != nullptr && Imagens->ImageList() != nullptr &&
        nDMImage_U::iiIconeMensagem < Imagens->ImageList()->Count() && Form->Widget() != nullptr) {
        Form->Widget()->setWindowIcon(Imagens->ImageList()->Icon(nDMImage_U::iiIconeMensagem));
    }

    TMedidor Medidor(Form->Font());
    const TSize Base =
        Medidor.Extensao(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The sample holds 52 letters, so this is the average letter width: 364 pixels give 7.
    const Integer MediaLargura = Base.cx / 52;
    const Integer AlturaCaracter = Base.cy;
    auto H = [&](Integer N) { return MedidaDialogo(N, MediaLargura, 4); };
    auto V = [&](Integer N) { return MedidaDialogo(N, AlturaCaracter, 8); };
    const Integer MargemH = H(10);
    const Integer MargemV = V(5);
    const Integer EspacoH = H(10);
    const Integer EspacoV = V(15);
    const Integer LarguraBotao = H(50);
    const Integer AlturaBotao = V(14);
    const Integer EspacoBotoes = H(4);

    std::vector<Integer> Larguras;
    for (const QString& L : Legendas) {
        // Measured before the accelerators are inserted, so the "&" adds no width. Standard
        // captions still carry their ";ordinal" suffix here and are measured with it.
        const Integer Medida = Medidor.Medir(L, 0, DT_LEFT | DT_SINGLELINE).Width() + 8;
        // The minimum is 50 units; a caption that exceeds it gets 25 pixels more. With a minimum
        // of 75, a text of 60 gives 68 and the button takes 75, while a text of 80 gives 88 and
        // the button takes 113.
        Larguras.push_back(Medida > LarguraBotao ? Medida + 25 : LarguraBotao);
    }
    Form->FLegendas = AplicarAceleradores(Legendas);

    const TScreen& Tela = rtl::Screen();
    // A screen without a size falls back to 1024 by 768, since the layout below divides these
    // numbers. The message wraps at half the width, so at 960 on a screen of 1920.
    const Integer LarguraTela = Tela.Width() > 0 ? Tela.Width() : 1024;
    const Integer AlturaTela = Tela.Height() > 0 ? Tela.Height() : 768;
    const TRect Texto = Medidor.Medir(Msg, LarguraTela / 2, DT_EXPANDTABS | DT_WORDBREAK);
    const bool TemIcone = Tipo != nmtCustom;
    Integer LarguraTextoIcone = Texto.Width();
    Integer AlturaTextoIcone = Texto.Height();
    if (TemIcone) {
        // The icon is 32 pixels square and stands beside the text, so it adds to the width but
        // only sets a lower bound for the height.
        LarguraTextoIcone += EspacoH + 32;
        AlturaTextoIcone = std::max<Integer>(AlturaTextoIcone, 32);
    }
    const auto Quantidade = static_cast<Integer>(Legendas.size());
    Integer LarguraLinhaBotoes = Quantidade > 0 ? (Quantidade - 1) * EspacoBotoes : 0;
    for (const Integer L : Larguras) {
        LarguraLinhaBotoes += L;
    }
    const Integer FaixaTempo = Tempo > 0 ? EspacoV + AlturaProgresso : 0;
    // With 6 by 16 pixel letters, a text of 200 by 16 with an icon makes a block of 247 by 32. Two
    // minimum buttons need 75 + 6 + 75 = 156, so the width is 30 + 247 = 277. The height is 32 +
    // 28 + 30 + 20 = 110, or 157 with the time gauge, which adds 30 + 17.
    const Integer LarguraCliente = 2 * MargemH + std::max(LarguraTextoIcone, LarguraLinhaBotoes);
    const Integer AlturaCliente = FaixaTempo + AlturaTextoIcone + AlturaBotao + EspacoV + 2 * MargemV;
    Form->SetBounds(LarguraTela / 2 - LarguraCliente / 2, AlturaTela / 2 - AlturaCliente / 2, LarguraCliente,
                    AlturaCliente);

    // PrefixoTransacao does more than return text: inside a transaction it notifies and may show a
    // warning, so IgnorarTransacao skips the call itself.
    Form->SetCaption((IgnorarTransacao ? QString() : nDialogs::PrefixoTransacao()) + rtl::ApplicationTitle());

    CriarLinha(Form, QStringLiteral("LinhaSuperior"), 1);
    // On a lower form the line would fall at or above its top edge.
    if (AlturaCliente > 80) {
        CriarLinha(Form, QStringLiteral("LinhaInferior"), AlturaCliente - 80);
    }

    if (TemIcone) {
        auto* Imagem = new TnImage(Form);
        Imagem->SetName(QStringLiteral("Image"));
        Imagem->SetParent(Form);
        Imagem->SetBounds(MargemH, MargemV + 5, 32, 32);
        if (Imagens != nullptr && Imagens->ImageListDialogo() != nullptr) {
            // Types without a case keep this image. If the list is too short for the index, the
            // control stays in place without a picture, so the layout does not change.
            Integer Indice = nDMImage_U::idOutro;
            switch (Tipo) {
                case nmtWarning:
                    Indice = nDMImage_U::idAviso;
                    break;
                case nmtError:
                    Indice = nDMImage_U::idErro;
                    break;
                case nmtInformation:
                    Indice = nDMImage_U::idInformacao;
                    break;
                case nmtConfirmation:
                    Indice = nDMImage_U::idConfirmacao;
                    break;
                default:
                    break;
            }
            if (Indice < Imagens->ImageListDialogo()->Count()) {
                Imagens->ImageListDialogo()->GetBitmap(Indice, Imagem->Picture()->Bitmap());
            }
        }
        Form->FImagem = Imagem;
    }

    // Places the text at the right of the block. In the example above 247 + 15 - 200 = 62, which
    // is margin 15, icon 32 and gap 15; without an icon it is the margin alone.
    const Integer EsquerdaTexto = LarguraTextoIcone + MargemH - Texto.Width();
    Form->FMessage = new TnLabel(Form);
    Form->FMessage->SetName(QStringLiteral("Message"));
    Form->FMessage->SetParent(Form);
    // The label must keep the size measured above, because the form and the buttons were placed
    // from it.
    Form->FMessage->SetAutoSize(false);
    Form->FMessage->SetWordWrap(true);
    Form->FMessage->SetCaption(Msg);
    Form->FMessage->SetBounds(EsquerdaTexto, MargemV + 5, Texto.Width(), Texto.Height());

    if (auto* Tempo_ = dynamic_cast<TnMessageFormTempo*>(Form)) {
        TnGauge* Barra = Tempo_->ProgressoTempo();
        Barra->SetParent(Form);
        // The gauge takes the place the buttons would have without a time limit, and FaixaTempo
        // moves them down by its height and one gap: in the example the gauge is at 72 and the
        // buttons at 119.
        Barra->SetBounds(EsquerdaTexto, AlturaTextoIcone + MargemV + EspacoV, Texto.Width(), AlturaProgresso);
    }

    const Integer TopoBotoes = FaixaTempo + AlturaTextoIcone + MargemV + EspacoV;
    // A single button is centred, several are aligned to the right with 10 pixels to spare: in the
    // example one button starts at (277 - 75) / 2 = 101, and two start at 277 - 156 - 10 = 111.
    Integer Esquerda = Quantidade == 1 ? (LarguraCliente - LarguraLinhaBotoes) / 2
                                       : LarguraCliente - LarguraLinhaBotoes - 10;
    // Without a chosen default the first button takes the role, unless it is the cancel button.
    if (Padrao == -1 && Cancelar != 0) {
        Padrao = 0;
    }
    for (Integer I = 0; I < Quantidade; ++I) {
        auto* Botao = new TnButtonControl(Form);
        Botao->SetName(QStringLiteral("button%1").arg(I));
        Botao->SetParent(Form);
        Botao->SetCaption(Form->FLegendas.at(I));
        // Each button closes with the same result and is told apart by its Tag, which keeps a
        // caller's index from being mistaken for a modal result such as mrCancel.
        Botao->SetModalResult(mrOk);
        Botao->SetTag(I);
        Botao->SetnType(tbcSecondary);
        Botao->SetBounds(Esquerda, TopoBotoes, Larguras[static_cast<std::size_t>(I)], AlturaBotao);
        Botao->OnClick = MakeEvent(Form, &TnMessageForm::BotaoClick);
        Esquerda += Larguras[static_cast<std::size_t>(I)] + EspacoBotoes;
        Form->FBotoes.push_back(Botao);
    }
    for (Integer I = 0; I < Quantidade; ++I) {
        TnButtonControl* Botao = Form->FBotoes[static_cast<std::size_t>(I)];
        if (I == Padrao) {
            Botao->SetTabOrder(0);
            Botao->SetDefault(true);
            Botao->SetnType(tbcPrimary);
        }
        if (I == Cancelar) {
            Botao->SetCancel(true);
            // The tertiary look is kept for dialogs of three or more buttons; with two, the cancel
            // button stays secondary, and one that is also the default stays primary.
            if (Cancelar != Padrao && Quantidade > 2) {
                Botao->SetnType(tbcTertiary);
            }
        }
        // Without a cancel index the button is recognized by its caption, so "&Cancelar" matches.
        // This changes the look alone, not the button's Cancel setting.
        if (Quantidade > 2 && Cancelar == -1 && Cancelar != Padrao &&
            Form->FLegendas.at(I).trimmed().toUpper().contains(QStringLiteral("CANCELAR"))) {
            Botao->SetnType(tbcTertiary);
        }
    }

    // Offered just for a warning or error whose sole button is OK. The captions are compared after
    // the accelerators went in, and "&OK;2" is the standard button before Padronizar removes the
    // ordinal.
    if ((Tipo == nmtWarning || Tipo == nmtError) && Quantidade == 1 &&
        (Form->FLegendas.at(0).compare(QStringLiteral("&ok"), Qt::CaseInsensitive) == 0 ||
         Form->FLegendas.at(0).compare(QStringLiteral("&ok;2"), Qt::CaseInsensitive) == 0)) {
        auto* Email = new TSpeedButton(Form);
        Email->SetName(QStringLiteral("buttonEmail"));
        Email->SetParent(Form);
        Email->SetFlat(true);
        Email->SetHint(QStringLiteral("Salvar e enviar ao suporte técnico (Ctrl+M)"));
        Email->SetShowHint(true);
        Integer Largura = 0;
        if (Imagens != nullptr && Imagens->ImageList() != nullptr) {
            Email->SetCaption(QString());
            // With a glyph the button is square, as wide as it is high; without an image list it
            // falls back to a measured text caption.
            Largura = AlturaBotao;
            if (nDMImage_U::iiSalvarLog < Imagens->ImageList()->Count()) {
                TBitmap Glifo;
                Imagens->ImageList()->GetBitmap(nDMImage_U::iiSalvarLog, &Glifo);
                Email->SetGlyph(&Glifo);
            }
        } else {
            Email->SetCaption(QStringLiteral("E-mail"));
            Largura = Medidor.Extensao(QStringLiteral("E-mail")).cx + 8;
        }
        Email->SetBounds(LarguraCliente - Largura - 10, TopoBotoes, Largura, AlturaBotao);
        // Saves and sends without setting a result, so this handler does not answer the dialog.
        // The captured pointer stays valid because the form owns the button.
        Email->OnClick = [Form](TObject*) {
            try {
                Form->SalvarEnviarSuporte();
            } catch (...) {
                rtl::Application().HandleCurrentException(Form);
            }
        };
        Form->FBotaoEmail = Email;
    }
    // From here the caller owns the form; Mostrar takes it over in turn.
    return Dono.release();
}

namespace {
// The table is indexed by the button's ordinal, so its order must follow the platform's
// enumeration: 2 gives mrOk, 3 gives mrCancel, and slot 10, for the help button, gives mrNone. An
// ordinal outside the table is returned unchanged.
TModalResult ResultadoPadrao(Integer Ordinal) {
    static const TModalResult Resultados[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                              mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose};
    if (Ordinal < 0 || Ordinal >= static_cast<Integer>(std::size(Resultados))) {
        return Ordinal;
    }
    return Resultados[Ordinal];
}
}  // namespace

void TnMessageDialogBuilder::Padronizar(TnMessageForm* Form) {
    Form->SetSetarModalResult(true);
    for (std::size_t I = 0; I < Form->FBotoes.size(); ++I) {
        TnButtonControl* Botao = Form->FBotoes[I];
        // Works on the stored captions, which already have their accelerators: "&OK;2" becomes the
        // caption "&OK" with mrOk as Tag. A caption without exactly two parts keeps its index, so
        // a second run changes nothing.
        const QStringList Partes = Form->FLegendas.at(static_cast<qsizetype>(I)).split(u';');
        if (Partes.size() != 2) {
            continue;
        }
        Form->FLegendas[static_cast<qsizetype>(I)] = Partes.at(0);
        Botao->SetCaption(Partes.at(0));
        bool Ok = false;
        const Integer Ordinal = Partes.at(1).toInt(&Ok);
        Botao->SetTag(ResultadoPadrao(Ok ? Ordinal : static_cast<Integer>(Botao->Tag())));
    }
}

// ---- Operations ------------------------------------------------------------------------------------

namespace nDialogs {

namespace {

// The show step of every message operation.
Integer Mostrar(TnMessageForm* AForm, Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName,
                bool Padronizado) {
    // Takes ownership, so the form is destroyed on each way out, including an early answer and an
    // exception.
    std::unique_ptr<TnMessageForm> Form(AForm);
    // An assigned hook can answer in the user's place: if it clears Exibir, its value is returned
    // as it is and the form is never shown.
    if (nUtil::RespostaDialogoModal.Atribuido()) {
        bool Exibir = true;
        const Integer Resposta = nUtil::RespostaDialogoModal(Form.get(), Exibir);
        if (!Exibir) {
            return Resposta;
        }
    }
    Form->SetHelpContext(HelpCtx);
    Form->SetHelpFile(HelpFileName);
    // A negative coordinate means not given. With one given, the other axis keeps the position
    // from Construir; with neither, the form is centred again with its current size.
    if (X >= 0 && Y >= 0) {
        Form->SetBounds(X, Y, Form->Width(), Form->Height());
    } else if (X >= 0) {
        Form->SetLeft(X);
    } else if (Y >= 0) {
        Form->SetTop(Y);
    } else {
        const TScreen& Tela = rtl::Screen();
        if (Tela.Width() > 0 && Tela.Height() > 0) {
            Form->SetBounds(Tela.Width() / 2 - Form->Width() / 2, Tela.Height() / 2 - Form->Height() / 2,
                            Form->Width(), Form->Height());
        }
    }
    nUtil::IniciarTempoDialogo();
    nUtil::NotificarEvento(Form.get(), true, 0, QString(), nUtil::teDialogoOuExecucao, 0);
    // A local object stops the dialog timing even when ShowModal raises. Being declared after
    // Form, it is destroyed first, so the timing ends before the form goes.
    struct TParada {
        ~TParada() { nUtil::PararTempoDialogo(); }
    } Parada;
    const TModalResult Modal = Form->ShowModal();
    Integer Resultado = 0;
    if (Padronizado) {
        Resultado = Modal;
    } else {
        // For free captions the Tag counts only together with mrOk: the second of "Sim" and "Não"
        // gives 1, and closing with another result gives -1. A timeout arrives here too, with its
        // own Tag.
        Resultado = Modal == mrOk ? static_cast<Integer>(Form->Tag()) : -1;
    }
    nUtil::NotificarEvento(Form.get(), false, Resultado, QString(), nUtil::teDialogoOuExecucao, 0);
    return Resultado;
}

// Ties a standard button to its Portuguese caption; the table of these also fixes the
// left-to-right order of the buttons.
struct TBotaoPadrao {
    TMsgDlgBtn Botao;
    const char16_t* Legenda;
};
// In the order of the platform's button enumeration.
const TBotaoPadrao BotoesPadrao[] = {
    {mbYes, u"Sim"},
    {mbNo, u"Não"},
    {mbOK, u"OK"},
    {mbCancel, u"Cancelar"},
    {mbAbort, u"Parar"},
    {mbRetry, u"Repetir"},
    {mbIgnore, u"Ignorar"},
    {mbAll, u"Todos"},
    {mbNoToAll, u"Não para Todos"},
    {mbYesToAll, u"Sim para Todos"},
    {mbHelp, u"Ajuda"},
    {mbClose, u"Fechar"},
};

QStringList LegendasPadrao(TMsgDlgButtons Botoes) {
    QStringList Legendas;
    for (const TBotaoPadrao& B : BotoesPadrao) {
        if (Botoes.Contains(B.Botao)) {
            // The ordinal travels inside the caption, for example "OK;2", because Construir
            // accepts nothing but texts; Padronizar takes it out again.
            Legendas << QString::fromUtf16(B.Legenda) + u';' + QString::number(static_cast<int>(B.Botao));
        }
    }
    return Legendas;
}

void MostrarMensagemGancho(const QString& Msg) {
    nShowMessage(Msg);
}

Integer PerguntarGancho(const QString& AMsg, TMsgDlgType ATipo, const QStringList& ABotoes, Integer AHelpCtx,
                        Integer ABotaoPadrao, Integer ABotaoCancelar) {
    return nMessageDlgDefaultCancel(AMsg, ATipo, ABotoes, AHelpCtx, ABotaoPadrao, ABotaoCancelar);
}

Integer PerguntarSemTransacaoGancho(const QString& AMsg, TMsgDlgType ATipo, const QStringList& ABotoes,
                                    Integer AHelpCtx) {
    // The final true leaves out the transaction prefix, together with the warning and notification
    // that come with it.
    return nMessageDlgIgnorarTransacao(AMsg, ATipo, ABotoes, AHelpCtx, true);
}

// The comma expression runs the installation while this unit's statics are initialized, so no
// explicit call is needed; the constant itself carries no information.
[[maybe_unused]] const bool GanchosInstalados = (InstalarGanchosDialogos(), true);

}  // namespace

TnMsgDlgType TipoDialogo(TMsgDlgType ADlgType) {
    switch (ADlgType) {
        case mtWarning:
            return nmtWarning;
        case mtError:
            return nmtError;
        case mtInformation:
            return nmtInformation;
        case mtConfirmation:
            return nmtConfirmation;
        // Custom is the one type for which Construir leaves out the icon.
        case mtCustom:
            return nmtCustom;
        default:
            return nmtInformation;
    }
}

// Returns an empty prefix outside a transaction. Inside one it also reports the event with the
// call stack, because a dialog that waits for the user keeps the transaction open meanwhile.
QString PrefixoTransacao() {
    if (!nUtil::EmTransacaoAtiva()) {
        return QString();
    }
    // The extra warning is limited to internal use with someone at the screen; cloud, screenless
    // server and job runs go straight to the notification.
    if (!nUtilMini::EhCloud() && !nUtilMini::EhServidorSemTela() && !nUtilMini::EhJob() &&
        nUtilMini::EhUsoInterno()) {
        rtl::ShowMessage(
            QStringLiteral("ATENÇÃO: Foi disparada uma mensagem ao usuário dentro de uma transação "
                           "ativa.\r\nVerificar com o desenvolvimento para corrigir este problema."));
    }
    nUtil::NotificarEvento(
        nullptr, true, 0,
        QStringLiteral("Mensagem exibida em transação ativa.\r\n\r\n") + nUtil::PegarPilhaChamadas(),
        nUtil::teDialogoEmTransacao, 0);
    return QStringLiteral("[Responda Urgente] ");
}

// The hook fills the text by reference; if it sets nothing, the result is empty. PegarStackList
// works the same way.
QString DescreverUltimaExcecao() {
    QString Texto;
    GanchoDescreverUltimaExcecao(Texto);
    return Texto;
}

QString PegarStackList() {
    QString Texto;
    GanchoPegarStackList(Texto);
    return Texto;
}

// The caller owns the returned form. The final false keeps the transaction prefix.
TnMessageForm* nCreateMessageDialog(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                    Integer DefaultButton, Integer CancelButton, Integer TempoMilissegundos) {
    return TnMessageDialogBuilder::Construir(Msg, TipoDialogo(DlgType), Buttons, DefaultButton, CancelButton,
                                             TempoMilissegundos, false);
}

TnMessageForm* nCreateMessageDialogBtns(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                        Integer DefaultButton, Integer CancelButton) {
    TnMessageForm* Form =
        nCreateMessageDialog(Msg, DlgType, LegendasPadrao(Buttons), DefaultButton, CancelButton);
    TnMessageDialogBuilder::Padronizar(Form);
    return Form;
}

// The common path of the functions with free captions: build, record the active form and control,
// show. Returns the button's index, or -1 when the form closes with a result other than mrOk.
Integer nMessageDlgPosHelpDefault(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                  Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName,
                                  Integer DefaultButton, Integer CancelButton, Integer TempoMilissegundos) {
    TnMessageForm* Form =
        nCreateMessageDialog(Msg, DlgType, Buttons, DefaultButton, CancelButton, TempoMilissegundos);
    TComponent* Controle = nullptr;
    TComponent* Ativo = FormularioAtivo(Controle);
    Form->SetFormAtivo(Ativo, Controle);
    return Mostrar(Form, HelpCtx, X, Y, HelpFileName, false);
}

Integer nMessageDlg(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons, Integer HelpCtx) {
    // Position -1, -1 centres the dialog; default -1 and cancel -1 make the first button the
    // default and leave none marked as cancel.
    return nMessageDlgPosHelpDefault(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString(), -1, -1, 0);
}

Integer nMessageDlgPos(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons, Integer HelpCtx,
                       Integer X, Integer Y) {
    return nMessageDlgPosHelpDefault(Msg, DlgType, Buttons, HelpCtx, X, Y, QString(), -1, -1, 0);
}

Integer nMessageDlgPosHelp(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                           Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName,
                           Integer TempoMilissegundos) {
    return nMessageDlgPosHelpDefault(Msg, DlgType, Buttons, HelpCtx, X, Y, HelpFileName, -1, -1,
                                     TempoMilissegundos);
}

Integer nMessageDlgDefaultCancel(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                 Integer HelpCtx, Integer DefaultButton, Integer CancelButton) {
    return nMessageDlgPosHelpDefault(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString(), DefaultButton,
                                     CancelButton, 0);
}

Integer nMessageDlgIgnorarTransacao(const QString& Msg, TMsgDlgType DlgType, const QStringList& Buttons,
                                    Integer HelpCtx, bool IgnorarTransacao) {
    // Default and cancel are both 0, so the first button has both roles and keeps its primary
    // look.
    TnMessageForm* Form =
        TnMessageDialogBuilder::Construir(Msg, TipoDialogo(DlgType), Buttons, 0, 0, 0, IgnorarTransacao);
    TComponent* Controle = nullptr;
    TComponent* Ativo = FormularioAtivo(Controle);
    Form->SetFormAtivo(Ativo, Controle);
    return Mostrar(Form, HelpCtx, -1, -1, QString(), false);
}

TModalResult nMessageDlgPosHelpBtns(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                    Integer HelpCtx, Integer X, Integer Y, const QString& HelpFileName) {
    // The final true makes Mostrar return the modal result itself, which needs the Tags that
    // Padronizar has set.
    return Mostrar(nCreateMessageDialogBtns(Msg, DlgType, Buttons, -1, -1), HelpCtx, X, Y, HelpFileName,
                   true);
}

TModalResult nMessageDlgBtns(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                             Integer HelpCtx) {
    return nMessageDlgPosHelpBtns(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString());
}

void nShowMessagePos(const QString& Msg, Integer X, Integer Y) {
    // The custom type gives a dialog without icon or support button, and the answer is dropped.
    nMessageDlgPos(Msg, mtCustom, {QStringLiteral("OK")}, 0, X, Y);
}

void nShowMessage(const QString& Msg) {
    nShowMessagePos(Msg, -1, -1);
}

void nShowException(const std::exception& E) {
    const auto* Excecao = dynamic_cast<const Exception*>(&E);
    // The platform's exceptions carry their message as a QString; for others what() is read as
    // UTF-8.
    QString Msg = Excecao != nullptr ? Excecao->Message() : QString::fromUtf8(E.what());
    // Compares character codes: letters and digits come after the full stop, so "Falha" becomes
    // "Falha.", while "Falha." and "Falha!" stay as they are.
    if (!Msg.isEmpty() && Msg.back() > u'.') {
        Msg += u'.';
    }
    nMessageDlg(Msg, mtError, {QStringLiteral("Ok")}, 0);
}

void InstalarGanchosDialogos() {
    nUtilMini::SetMostrarMensagemProc(&MostrarMensagemGancho);
    nUtil::PerguntarProc.Definir(&PerguntarGancho);
    nUtil::PerguntarSemTransacaoProc.Definir(&PerguntarSemTransacaoGancho);
}

TModalResult TnInteracaoDialogos::DoMessage(const TMessageRequest& Request) {
    // A request with a time limit goes to the wrapped interaction; the rest are shown as dialogs
    // of this unit.
    if (Request.TimeoutMs > 0) {
        return FBase.Message(Request);
    }
    Integer Padrao = -1;
    Integer Indice = 0;
    const TMsgDlgBtn BotaoPadrao = Request.DefaultButton.value_or(rtl::DefaultButtonOf(Request.Buttons));
    for (const TBotaoPadrao& B : BotoesPadrao) {
        if (Request.Buttons.Contains(B.Botao)) {
            // The default must be given as a position among the buttons present, so the count
            // advances for those alone, in the same table order as LegendasPadrao. With Sim and
            // Cancelar requested and Cancelar as default, Padrao is 1. A default that was not
            // requested leaves -1, and Construir picks the first button.
            if (B.Botao == BotaoPadrao) {
                Padrao = Indice;
            }
            ++Indice;
        }
    }
    TnMessageForm* Form = nCreateMessageDialogBtns(Request.Text, Request.Kind, Request.Buttons, Padrao, -1);
    return Mostrar(Form, Request.HelpContext, -1, -1, QString(), true);
}

}  // namespace nDialogs
