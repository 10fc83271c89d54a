/*
 * Builds and runs two modal dialogs in code: an input box, made and run by Entrada, and a list
 * form, laid out by CriarListBoxForm and run by TnListBoxForm::Executar through Mostrar. The
 * functions in nDialogs pick the variant and turn the outcome into a bool, a string or an index.
 * Both dialogs follow one order: build and fill the form, ask the answer hook, and only if it
 * leaves the form to be shown start the stopwatch, report the start, run modally and report the
 * end. The caller's value changes only on a confirmed answer.
 */
#include "ui/nInputDlg_U.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Tempo.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nEdit_U.h"
#include "ui/nLabel_U.h"
#include "ui/nListBox_U.h"

namespace {

// h-units and v-units of a font: a quarter of its average character width, an eighth of its height.
class TUnidades {
public:
    // The average comes from the total width of the 52 letters A to Z and a to z, in whole pixels:
    // 370 px gives 370 / 52 = 7. The 1x1 image only gives the canvas something to measure on.
    explicit TUnidades(TFont* Fonte) {
        QImage Imagem(1, 1, QImage::Format_RGB32);
        TCanvas Canvas(&Imagem);
        Canvas.SetFont(Fonte);
        const TSize Base =
            Canvas.TextExtent(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        FLargura = Base.cx / 52;
        FAltura = Base.cy;
    }
    // Multiplies before dividing: with a character width of 7 px, H(180) is 180 * 7 / 4 = 315.
    // Dividing first would round 7 / 4 down to 1 and give 180.
    Integer H(Integer N) const { return rtl::MulDiv(N, FLargura, 4); }
    Integer V(Integer N) const { return rtl::MulDiv(N, FAltura, 8); }

private:
    Integer FLargura = 0;
    Integer FAltura = 0;
};

// The screen the forms are centred on; a common size where there is none.
Integer LarguraMonitor() {
    const Integer W = rtl::Screen().Width();
    return W > 0 ? W : 1024;
}
Integer AlturaMonitor() {
    const Integer H = rtl::Screen().Height();
    return H > 0 ? H : 768;
}

// Asks the dialog-answer hook. True when the hook answered (the form is not to be shown);
// Confirmado then tells whether it answered OK.
bool RespondidoPeloGancho(TCustomForm* Form, bool& Confirmado) {
    if (!nUtil::RespostaDialogoModal.Atribuido()) {
        return false;
    }
    // Starts true, so a hook that leaves the flag alone lets the form be shown. Confirmado is
    // already written from its answer by then; both callers assign it again after ShowModal.
    bool Exibir = true;
    const Integer Resposta = nUtil::RespostaDialogoModal(Form, Exibir);
    Confirmado = Resposta == mrOk;
    return !Exibir;
}

// Stops the dialog stopwatch however the modal run ends.
struct TParadaTempo {
    // The destructor runs on a plain return and on an exception alike. Copying is deleted because
    // a copy would stop the stopwatch a second time.
    TParadaTempo() { nUtil::IniciarTempoDialogo(); }
    ~TParadaTempo() { nUtil::PararTempoDialogo(); }
    TParadaTempo(const TParadaTempo&) = delete;
    TParadaTempo& operator=(const TParadaTempo&) = delete;
};

// The one input box builder: with OnBotao a "..." button beside the edit, with a mask character
// a masked edit. True when confirmed; Value then holds the edit's text.
bool Entrada(const QString& ACaption, const QString& APrompt, QString& Value, const TNotifyEvent* OnBotao,
             QChar AMascara) {
    std::unique_ptr<TForm> Form(new TForm(nullptr));
    Form->SetName(QStringLiteral("frmInputBox"));
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(nDialogs::PrefixoTransacao() + ACaption);
    const TUnidades U(Form->Font());
    Form->SetClientWidth(U.H(180));
    Form->SetPosition(poScreenCenter);

    auto* Prompt = new TnLabel(Form.get());
    Prompt->SetName(QStringLiteral("lblPrompt"));
    Prompt->SetParent(Form.get());
    Prompt->SetWordWrap(true);
    // Width limit, bounds and caption are all set before the edit is placed, because the edit's
    // top is read from the prompt's height and a long prompt wraps onto more lines.
    Prompt->Constraints()->SetMaxWidth(U.H(164));
    Prompt->SetBounds(U.H(8), U.V(8), U.H(164), Prompt->Height());
    Prompt->SetCaption(APrompt);

    auto* Edit = new TnEdit(Form.get());
    Edit->SetName(QStringLiteral("edtValor"));
    Edit->SetParent(Form.get());
    // The gaps of 5, 3, 15 and 13 are pixels, the other sizes dialog units. With the extra button
    // the edit gives up 12 units to make room for it.
    Edit->SetBounds(Prompt->Left(), Prompt->Top() + Prompt->Height() + 5, U.H(OnBotao != nullptr ? 152 : 164),
                    Edit->Height());
    Edit->SetPasswordChar(AMascara);
    Edit->SetText(Value);
    Edit->SelectAll();

    const Integer LarguraBotao = U.H(50);
    const Integer AlturaBotao = U.V(14);
    const Integer TopoBotoes = Edit->Top() + Edit->Height() + 15;
    if (OnBotao != nullptr) {
        auto* Reticencias = new TnButton(Form.get());
        Reticencias->SetName(QStringLiteral("btnReticencias"));
        Reticencias->SetParent(Form.get());
        Reticencias->SetCaption(QStringLiteral("..."));
        Reticencias->SetBounds(Edit->Left() + Edit->Width() + 3, Edit->Top() - 1, U.H(13), AlturaBotao);
        Reticencias->OnClick = *OnBotao;
    }
    auto* Ok = new TnButton(Form.get());
    Ok->SetName(QStringLiteral("btnOK"));
    Ok->SetParent(Form.get());
    Ok->SetCaption(QStringLiteral("&OK"));
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->SetBounds(U.H(38), TopoBotoes, LarguraBotao, AlturaBotao);
    auto* Cancelar = new TnButton(Form.get());
    Cancelar->SetName(QStringLiteral("btnCancelar"));
    Cancelar->SetParent(Form.get());
    Cancelar->SetCaption(QStringLiteral("&Cancelar"));
    Cancelar->SetModalResult(mrCancel);
    Cancelar->SetCancel(true);
    Cancelar->SetBounds(U.H(92), TopoBotoes, LarguraBotao, AlturaBotao);
    Form->SetClientHeight(Cancelar->Top() + Cancelar->Height() + 13);
    Form->SetActiveControl(Edit);

    bool Confirmado = false;
    // Asked only once the form is complete, so the hook can read or fill the edit; the result is
    // therefore taken from the edit.
    if (RespondidoPeloGancho(Form.get(), Confirmado)) {
        if (Confirmado) {
            Value = Edit->Text();
        }
        return Confirmado;
    }
    const TParadaTempo Parada;
    // The start report carries the caption without the transaction prefix, then the prompt on a
    // second line.
    nUtil::NotificarEvento(Form.get(), true, 0, ACaption + QStringLiteral("\r\n") + APrompt,
                           nUtil::teDialogoEmTransacao, 0);
    Confirmado = Form->ShowModal() == mrOk;
    if (Confirmado) {
        Value = Edit->Text();
    }
    nUtil::NotificarEvento(Form.get(), false, Confirmado ? 1 : 0, QString(), nUtil::teDialogoEmTransacao, 0);
    return Confirmado;
}

}  // namespace

// ---- TnListBoxForm ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnListBoxForm) {}

// Creates the controls without bounds; CriarListBoxForm lays them out. The double-click connection
// has the list widget as its context, so it ends with that widget.
TnListBoxForm::TnListBoxForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmListBox"));
    FnListBox = new TnListBox(this);
    FnListBox->SetName(QStringLiteral("nListBox"));
    FnListBox->SetParent(this);
    // The item under a double click is the current one by then.
    QObject::connect(FnListBox->ListWidget(), &QListWidget::itemDoubleClicked, FnListBox->ListWidget(),
                     [this] { nListBoxDblClick(FnListBox); });
    FButtonOK = new TnButton(this);
    FButtonOK->SetName(QStringLiteral("ButtonOK"));
    FButtonOK->SetParent(this);
    FButtonOK->SetCaption(QStringLiteral("&OK"));
    FButtonOK->SetModalResult(mrOk);
    FButtonOK->SetDefault(true);
    FButtonCancelar = new TnButton(this);
    FButtonCancelar->SetName(QStringLiteral("ButtonCancelar"));
    FButtonCancelar->SetParent(this);
    FButtonCancelar->SetCaption(QStringLiteral("&Cancelar"));
    FButtonCancelar->SetModalResult(mrCancel);
    FButtonCancelar->SetCancel(true);
}

void TnListBoxForm::nListBoxDblClick(TObject*) {
    FButtonOK->Click();
}

// Runs Resultado only after a confirmed answer with ItemIndex() >= 0, so the callbacks may index
// the list without checking. Two negative coordinates centre the form; with one, such as X = -1
// and Y = 40, only the other is set.
bool TnListBoxForm::Mostrar(Integer X, Integer Y, const std::function<Integer()>& Resultado) {
    if (X >= 0) {
        SetLeft(X);
    }
    if (Y >= 0) {
        SetTop(Y);
    }
    if (X < 0 && Y < 0) {
        SetPosition(poScreenCenter);
    }
    bool Confirmado = false;
    if (RespondidoPeloGancho(this, Confirmado)) {
        if (Confirmado && FnListBox->ItemIndex() >= 0) {
            Resultado();
            return true;
        }
        return false;
    }
    const TParadaTempo Parada;
    nUtil::NotificarEvento(this, true, 0, QString(), nUtil::teDialogoOuExecucao, 0);
    Confirmado = ShowModal() == mrOk && FnListBox->ItemIndex() >= 0;
    // Runs before the end report because it produces the number reported: picking the third item
    // by position reports 2.
    const Integer Quantidade = Confirmado ? Resultado() : 0;
    nUtil::NotificarEvento(this, false, Quantidade, QString(), nUtil::teDialogoOuExecucao, 0);
    return Confirmado;
}

// A Value that is not in the list leaves the current item as it is. The callback can capture by
// reference because Mostrar calls it before returning.
bool TnListBoxForm::Executar(QString& Value, Integer X, Integer Y, bool MultiSelect) {
    FnListBox->SetMultiSelect(MultiSelect);
    const Integer Indice = FnListBox->Items()->IndexOf(Value);
    if (Indice >= 0) {
        FnListBox->SetItemIndex(Indice);
    }
    return Mostrar(X, Y, [&]() -> Integer {
        if (!MultiSelect) {
            Value = FnListBox->Items()->Strings(FnListBox->ItemIndex());
            return 1;
        }
        // Walks the widget from top to bottom, so the order is that of the list and not of the
        // clicks: A and C selected out of A, B, C give "A;C".
        QStringList Escolhidos;
        const QListWidget* Lista = FnListBox->ListWidget();
        for (int I = 0; I < Lista->count(); ++I) {
            if (Lista->item(I)->isSelected()) {
                Escolhidos << Lista->item(I)->text();
            }
        }
        Value = Escolhidos.join(u';');
        return 1;
    });
}

// An index outside 0 to Count() - 1, such as -1, preselects nothing. On a cancel Value keeps what
// came in, so callers must look at the returned bool.
bool TnListBoxForm::Executar(Integer& Value, Integer X, Integer Y) {
    FnListBox->SetMultiSelect(false);
    if (Value >= 0 && Value < FnListBox->Items()->Count()) {
        FnListBox->SetItemIndex(Value);
    }
    return Mostrar(X, Y, [&]() -> Integer {
        Value = FnListBox->ItemIndex();
        return Value;
    });
}

// ---- Operations ------------------------------------------------------------------------------------

namespace nDialogs {

bool nInputQuery(const QString& ACaption, const QString& APrompt, QString& Value) {
    return Entrada(ACaption, APrompt, Value, nullptr, QChar());
}

bool nInputQueryBotao(const QString& ACaption, const QString& APrompt, QString& Value,
                      const TNotifyEvent& OnClick) {
    return Entrada(ACaption, APrompt, Value, &OnClick, QChar());
}

// The result of Entrada can be ignored: Valor still holds ADefault after a cancel. The caller
// cannot tell that from an OK on the untouched default.
QString nInputBox(const QString& ACaption, const QString& APrompt, const QString& ADefault) {
    QString Valor = ADefault;
    Entrada(ACaption, APrompt, Valor, nullptr, QChar());
    return Valor;
}

QString nInputBoxSenha(const QString& ACaption, const QString& APrompt, const QString& ADefault,
                       QChar AMascara) {
    QString Valor = ADefault;
    Entrada(ACaption, APrompt, Valor, nullptr, AMascara);
    return Valor;
}

// The form has no owner; the functions here take it into a unique_ptr at once.
TnListBoxForm* CriarListBoxForm(const QString& ACaption, Integer ACount) {
    auto* Form = new TnListBoxForm(nullptr);
    Form->SetBorderStyle(bsSizeable);
    Form->SetCaption(PrefixoTransacao() + ACaption);
    const TUnidades U(Form->Font());
    const Integer MeiaLargura = LarguraMonitor() / 2;
    Form->SetClientWidth(U.H(MeiaLargura));
    Form->SetPosition(poScreenCenter);
    Form->SetShowHint(true);

    TnListBox* Lista = Form->nListBox();
    const Integer AlturaItem = QFontMetrics(Lista->Font()->ToQFont()).height();
    // From 1 to 20 items the height grows with the count: 10 items in a 16 px font give 10 * (16 -
    // 2) + 5 = 145. For more, or for a count below 1, it comes from the screen size instead.
    const Integer AlturaLista =
        ACount > 20 || ACount < 1 ? U.H(AlturaMonitor() / 2) : ACount * (AlturaItem - 2) + 5;
    Lista->SetBounds(U.H(8), U.V(8), U.H(MeiaLargura - 16), AlturaLista);

    const Integer TopoBotoes = Lista->Top() + Lista->Height() + 15;
    Form->ButtonOK()->SetBounds(U.H(53), TopoBotoes, U.H(50), U.V(14));
    TnButton* Cancelar = Form->ButtonCancelar();
    Cancelar->SetBounds(U.H(107), TopoBotoes, U.H(50), U.V(14));
    Form->SetClientHeight(Cancelar->Top() + Cancelar->Height() + 13);

    // Set last, when the layout is final. A resize then stretches the list and keeps the buttons
    // at the bottom left, which nListBoxDlgIndicePos relies on when it applies its own size.
    Form->ButtonOK()->SetAnchors({akLeft, akBottom});
    Cancelar->SetAnchors({akLeft, akBottom});
    Lista->SetAnchors({akLeft, akTop, akRight, akBottom});
    return Form;
}

namespace {

// Quantidade should match what Preencher will add, because the form is sized before the list is
// filled.
bool ListaTexto(const QString& ACaption, const std::function<void(TStrings&)>& Preencher, Integer Quantidade,
                QString& Value, Integer X, Integer Y) {
    const std::unique_ptr<TnListBoxForm> Form(CriarListBoxForm(ACaption, Quantidade));
    TStrings& Itens = *Form->nListBox()->Items();
    Itens.BeginUpdate();
    Preencher(Itens);
    Itens.EndUpdate();
    return Form->Executar(Value, X, Y, false);
}

}  // namespace

bool nListBoxDlg(const QString& ACaption, const TnStringArray& Items, QString& Value) {
    return nListBoxDlgPos(ACaption, Items, Value, 0, 0);
}

bool nListBoxDlgPos(const QString& ACaption, const TnStringArray& Items, QString& Value, Integer X,
                    Integer Y) {
    return ListaTexto(
        ACaption,
        [&](TStrings& Itens) {
            for (const QString& Item : Items) {
                Itens.Add(Item);
            }
        },
        static_cast<Integer>(Items.size()), Value, X, Y);
}

bool nListBoxDlgStrings(const QString& ACaption, const TStrings& Items, QString& Value) {
    return nListBoxDlgStringsPos(ACaption, Items, Value, 0, 0);
}

bool nListBoxDlgStringsPos(const QString& ACaption, const TStrings& Items, QString& Value, Integer X,
                           Integer Y) {
    return ListaTexto(
        ACaption, [&](TStrings& Itens) { Itens.Assign(Items); }, Items.Count(), Value, X, Y);
}

bool nListBoxDlgIndice(const QString& ACaption, const TStrings& Items, Integer& Index) {
    return nListBoxDlgIndicePos(ACaption, Items, Index, 0, 0, 0, 0);
}

bool nListBoxDlgIndicePos(const QString& ACaption, const TStrings& Items, Integer& Index, Integer X,
                          Integer Y, Integer AWidth, Integer AHeight) {
    const std::unique_ptr<TnListBoxForm> Form(CriarListBoxForm(ACaption, Items.Count()));
    Form->nListBox()->Items()->Assign(Items);
    // Applied after the layout, so a given size replaces the computed one; 0 keeps that.
    if (AWidth != 0) {
        Form->SetWidth(AWidth);
    }
    if (AHeight != 0) {
        Form->SetHeight(AHeight);
    }
    return Form->Executar(Index, X, Y);
}

// Works on a copy of the request's value. An empty text confirmed with OK comes back as an empty
// string, while a cancel gives nullopt.
std::optional<QString> TnInteracaoDialogosEntrada::DoInput(const TInputRequest& Request) {
    QString Valor = Request.Value;
    if (!Entrada(Request.Caption, Request.Prompt, Valor, nullptr, Request.Password ? u'*' : QChar())) {
        return std::nullopt;
    }
    return Valor;
}

int TnInteracaoDialogosEntrada::DoChoose(const TChoiceRequest& Request) {
    TStringList Itens;
    Itens.AddStrings(Request.Items);
    const std::unique_ptr<TnListBoxForm> Form(CriarListBoxForm(Request.Caption, Itens.Count()));
    Form->nListBox()->Items()->Assign(Itens);
    // The list form has no prompt label, so the prompt becomes the list's hint; CriarListBoxForm
    // turned hints on.
    Form->nListBox()->SetHint(Request.Prompt);
    Integer Indice = Request.ItemIndex;
    // A cancel has to give -1 explicitly, as Indice still holds the index that came with the
    // request.
    return Form->Executar(Indice, -1, -1) ? Indice : -1;
}

}  // namespace nDialogs
