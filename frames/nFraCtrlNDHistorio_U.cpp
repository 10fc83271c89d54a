/*
 * Lays out a template sentence as a row of small frames inside a scroll box and converts between
 * their values and one text with a "|" after each value. The helpers in nFraHistorio walk the
 * box's direct children in order, and that order is what ties a part of the text to its frame.
 * Both classes keep the current template in FHistorio, with a flag that is raised while
 * SetHistorio runs and makes the rebuild take the template as given instead of asking
 * OnGetHistorico. A rebuild has to come before the values are handed out: SetFrameText sees to it
 * in the unbound class, the box's load event in the bound one.
 */
#include "frames/nFraCtrlNDHistorio_U.h"

#include "core/nUtil/Formatacao.h"
#include "frames/nFraCtrlNDScrollbox_U.h"
#include "frames/nUtilFrame.h"
#include "core/nUtil/TiposCampo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMemo_U.h"
#include "ui/nPopupMenu_U.h"
#include "platform/widgets/Menus.h"
#include "platform/os/Keys.h"
#include "ui/nScrollBox_U.h"

namespace nFraHistorio {

namespace {
// Children that are not frames, such as the words of the sentence, are skipped and use up no part,
// so Juntar and Distribuir number the frames alike.
template <class F>
void CadaFrame(TWinControl* ABox, F&& Fazer) {
    for (int I = 0; I < ABox->ControlCount(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(ABox->Controls(I))) {
            Fazer(Fra);
        }
    }
}
}  // namespace

// The bar is added for an empty value too, so a line with the second of two frames filled gives
// "|abc|" and the value finds its own frame again on the way back.
QString Juntar(TWinControl* ABox) {
    QString R;
    CadaFrame(ABox, [&R](TnFraControle* Fra) { R += nFraScrollBoxFrase::ValorFrame(Fra) + u'|'; });
    return R;
}

void LimparFrames(TWinControl* ABox) {
    CadaFrame(ABox, [](TnFraControle* Fra) { Fra->Clear(); });
}

void Distribuir(TWinControl* ABox, const QString& AValor) {
    LimparFrames(ABox);
    // Splitting an empty text would still give one empty part and write it to the first frame;
    // returning here leaves the frames just cleared.
    if (AValor.isEmpty()) {
        return;
    }
    // "a|b|" splits into "a", "b" and an empty third part, which finds no frame when the line has
    // two. With fewer parts than frames the rest stay cleared.
    const QStringList Partes = AValor.split(u'|');
    qsizetype I = 0;
    CadaFrame(ABox, [&](TnFraControle* Fra) {
        if (I >= Partes.size()) {
            return;
        }
        // A refused part costs one frame its value and no more: the index moves on after the
        // catch, so the frames that follow still get their own parts.
        try {
            Fra->SetText(Partes[I]);
        } catch (const std::exception&) {
            Fra->Clear();
        }
        ++I;
    });
}

void TrocarHistorio(QString& AHistorio, bool& AEmSet, const QString& AValor, const std::function<void()>& AMontar) {
    if (AValor == AHistorio) {
        return;
    }
    AEmSet = true;
    // The destructor lowers the flag also when AMontar raises, as it does for a bracketed name
    // that is not in the dictionary. AHistorio is set before the call because the rebuild reads
    // the template from there.
    struct TRestaurar {
        bool& Flag;
        ~TRestaurar() { Flag = false; }
    } Restaurar{AEmSet};
    AHistorio = AValor;
    AMontar();
}

}  // namespace nFraHistorio

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDHistorio) {}

TnFraCtrlNDHistorio::TnFraCtrlNDHistorio(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(125);
    nScrollBox = new TnScrollBox(this);
    nScrollBox->SetName(QStringLiteral("nScrollBox"));
    nScrollBox->SetParent(this);
    nScrollBox->SetBounds(72, 0, 249, 121);
    nScrollBox->SetColor(clWindow);
    nScrollBox->OnResize = MakeEvent(this, &TnFraCtrlNDHistorio::nScrollBoxResize);
}

TWinControl* TnFraCtrlNDHistorio::GetControl() const {
    return nScrollBox;
}

// Empties the values and keeps the template and its frames.
void TnFraCtrlNDHistorio::Clear() {
    TnFraCtrlND::Clear();
    nFraHistorio::LimparFrames(nScrollBox);
}

void TnFraCtrlNDHistorio::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    // Leaves the height alone when nothing remains to share out, and keeps a zero count out of the
    // division below.
    if (ADisponivel == AAlturaFixos || AQuantidade <= 0) {
        return;
    }
    // With 700 available, 100 fixed and 3 frames the share is 200 and is used. With 500, 100 and 4
    // it is 100, raised to 122 and so replaced by 195.
    Integer H = std::max<Integer>((ADisponivel - AAlturaFixos) / AQuantidade, 122);
    if (H <= 122) {
        H = 195;
    }
    if (H != Height()) {
        SetHeight(H);
    }
}

void TnFraCtrlNDHistorio::SetControlOnChange(const TNotifyEvent& Value) {
    TnFraCtrlND::SetControlOnChange(Value);
    FControlOnChange = Value;
}

void TnFraCtrlNDHistorio::SetHistorio(const QString& Value) {
    nFraHistorio::TrocarHistorio(FHistorio, FEmSetHistorio, Value, [this] { MontarControles(); });
}

// Runs in two ways: from SetHistorio, with the flag raised and FHistorio already new, or from a
// text write, where the handler is asked for the template.
void TnFraCtrlNDHistorio::MontarControles() {
    QString Modelo = FHistorio;
    if (!FEmSetHistorio) {
        // Starting from empty means that no handler, or one that writes nothing, counts as an
        // empty template, and a line laid out before is then removed.
        Modelo.clear();
        if (OnGetHistorico) {
            OnGetHistorico(this, Modelo);
        }
        if (Modelo == FHistorio) {
            return;
        }
        FHistorio = Modelo;
    }
    // The old frames must go before the new ones are made, or both would be children of the box
    // and the parts would be counted over the two sets.
    nFraScrollBoxFrase::LiberarControles(nScrollBox);
    nUtilFrame::CriarControlsFraFrase(nUtil::QuebrarTextoColchetes(Modelo), nScrollBox, nScrollBox, ntcdNao);
    for (int I = 0; I < nScrollBox->ControlCount(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(nScrollBox->Controls(I))) {
            Fra->SetControlOnChange(FControlOnChange);
        }
    }
    // Called directly because new children do not change the box's size, yet the line has to be
    // flowed over its width.
    nScrollBoxResize(nScrollBox);
}

QString TnFraCtrlNDHistorio::GetFrameText() const {
    return nFraHistorio::Juntar(nScrollBox);
}

void TnFraCtrlNDHistorio::SetFrameText(const QString& Value) {
    TnFraCtrlND::SetFrameText(Value);
    // May replace the frames, so the values are handed out after it and not before.
    MontarControles();
    nFraHistorio::Distribuir(nScrollBox, Value);
}

void TnFraCtrlNDHistorio::nScrollBoxResize(TObject*) {
    // With a frame 400 wide and the box at 72 the width becomes 327, which leaves one pixel free
    // at the right.
    nScrollBox->SetWidth(Width() - nScrollBox->Left() - 1);
    nFraScrollBoxFrase::Fluir(nScrollBox);
}

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBHistorio) {}

TnFraCtrlDBHistorio::TnFraCtrlDBHistorio(TComponent* AOwner) : TnFraCtrlDBScrollBox(AOwner) {
    nDBScrollBox->OnLoadData = MakeEvent(this, &TnFraCtrlDBHistorio::nDBScrollBoxLoadData);
    nDBScrollBox->OnEnterControle = [this](TObject*, TObject* C) { FActiveControl = dynamic_cast<TWinControl*>(C); };
    // Once the box is left no inner control is remembered, and GetActiveControl falls back to the
    // last edit of the line.
    nDBScrollBox->OnExit = [this](TObject*) { FActiveControl = nullptr; };
    nBtnClique->SetCaption(QStringLiteral("[ ]"));
    nBtnClique->SetBounds(8, 21, nBtnClique->Width(), nBtnClique->Height());
    nBtnClique->SetHint(QStringLiteral("Lista de variáveis disponíveis para o complemento do histótico"));
    nBtnClique->OnClick = MakeEvent(this, &TnFraCtrlDBHistorio::nBtnCliqueClick);
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    miExibirListaVar = new TMenuItem(this);
    miExibirListaVar->SetName(QStringLiteral("miExibirListaVar"));
    miExibirListaVar->SetCaption(QStringLiteral("Exibir Lista Var"));
    miExibirListaVar->SetShortCut(rtl::TextToShortCut(QStringLiteral("Alt+Down")));
    miExibirListaVar->SetVisible(false);
    // The hidden item is there for its Alt+Down shortcut, so the button's visibility is tested
    // here. The item is passed on as Sender, and nBtnCliqueClick then neither writes the field nor
    // moves the focus.
    miExibirListaVar->OnClick = [this](TObject* Sender) {
        if (nBtnClique->Visible()) {
            nBtnCliqueClick(Sender);
        }
    };
    nPopupMenu->Items()->Add(miExibirListaVar);
}

void TnFraCtrlDBHistorio::Configurar() {
    TnFraCtrlDBScrollBox::Configurar();
    TnFieldDefinicao* Def = FieldDefinicao();
    const bool Tem = Def != nullptr && Def->NomesValores()->Count() > 0;
    FPopupAtivo = Tem;
    nBtnClique->SetVisible(Tem);
    // A count of 1 means the menu holds just miExibirListaVar, so a second Configurar does not add
    // the variables again.
    if (Tem && nPopupMenu->Items()->Count() == 1) {
        nFraCtrlDB::CriarMenuVariaveis(Def, nPopupMenu, this, MakeEvent(this, &TnFraCtrlDBHistorio::PopupMenuClick));
    }
}

void TnFraCtrlDBHistorio::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBScrollBox::Alinhar(ALabelWidth);
    if (nBtnClique->Visible()) {
        // Sets the button against the label's right edge: a label at 0 that is 100 wide and a
        // button of 20 put it at 80.
        nBtnClique->SetLeft(nLabel->Left() + nLabel->Width() - nBtnClique->Width());
    }
}

TnFraCtrlNDEdit* TnFraCtrlDBHistorio::GetActiveControl() const {
    // The control last entered may be a memo or another kind of frame; the search below then picks
    // the last edit, or null when the line has none.
    if (auto* E = dynamic_cast<TnFraCtrlNDEdit*>(FActiveControl)) {
        return E;
    }
    TnFraCtrlNDEdit* Ultimo = nullptr;
    for (int I = 0; I < nDBScrollBox->ControlCount(); ++I) {
        if (auto* E = dynamic_cast<TnFraCtrlNDEdit*>(nDBScrollBox->Controls(I))) {
            Ultimo = E;
        }
    }
    return Ultimo;
}

void TnFraCtrlDBHistorio::nBtnCliqueClick(TObject* Sender) {
    TnFieldDefinicao* Def = FieldDefinicao();
    QString Escolhido;
    if (Def == nullptr || !nFraCtrlDB::EscolherVariavel(Def, Escolhido, QStringLiteral("Variáveis"))) {
        return;
    }
    nFraCtrlDB::EditarDataSet(Field());
    TnFraCtrlNDEdit* Edit = GetActiveControl();
    if (Edit == nullptr) {
        return;
    }
    Edit->nMaskEdit->SetText(Edit->nMaskEdit->Text() + nFraCtrlDB::ParteVariavel(Escolhido));
    if (Sender == nBtnClique) {
        // Text() joins the values of the whole line, so the field receives the complete text and
        // not just the edit that changed.
        if (Field() != nullptr) {
            Field()->SetAsString(Text());
        }
        Edit->SetFocus();
    }
}

void TnFraCtrlDBHistorio::PopupMenuClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (Item == nullptr) {
        return;
    }
    nFraCtrlDB::EditarDataSet(Field());
    if (TnFraCtrlNDEdit* Edit = GetActiveControl()) {
        TnMaskEdit* M = Edit->nMaskEdit;
        const QString Parte = nFraCtrlDB::ParteVariavel(rtl::StripHotkey(Item->Caption()));
        const Integer Inicio = M->SelStart();
        const QString T = M->Text();
        // The part takes the place of the selection: "abcdef" with start 2 and length 3 and the
        // part "[X]" gives "ab[X]f", and the caret goes to 5, right after the part.
        M->SetText(T.left(Inicio) + Parte + T.mid(Inicio + M->SelLength()));
        M->SetSelStart(Inicio + Parte.size());
    }
}

void TnFraCtrlDBHistorio::Clear() {
    TnFraCtrlDBScrollBox::Clear();
    nFraHistorio::LimparFrames(nDBScrollBox);
}

void TnFraCtrlDBHistorio::SetHistorio(const QString& Value) {
    nFraHistorio::TrocarHistorio(FHistorio, FEmSetHistorio, Value, [this] { nDBScrollBox->LoadMemo(); });
}

Integer TnFraCtrlDBHistorio::ContarCampos() const {
    return static_cast<Integer>(FHistorio.count(u'['));
}

void TnFraCtrlDBHistorio::ValidarDado() {
    TnFraCtrlDBScrollBox::ValidarDado();
    TField* F = Field();
    // Without a template the count would be 0 and the trimming below would throw away a stored
    // text that has bars.
    if (F == nullptr || F->AsString().isEmpty() || FHistorio.isEmpty()) {
        return;
    }
    const QString Texto = F->AsString();
    const Integer N = ContarCampos();
    // With two brackets in the template "a|b|c|" has three bars and is cut to "a|b|"; a text with
    // two bars or fewer is left as it is.
    if (Texto.count(u'|') <= N) {
        return;
    }
    const QStringList Partes = Texto.split(u'|');
    QString R;
    for (Integer I = 0; I < N && I < Partes.size(); ++I) {
        R += Partes[I] + u'|';
    }
    nFraCtrlDB::EditarDataSet(F);
    F->SetAsString(R);
}

QString TnFraCtrlDBHistorio::GetFrameText() const {
    return nFraHistorio::Juntar(nDBScrollBox);
}

void TnFraCtrlDBHistorio::SetFrameText(const QString& Value) {
    // Does not rebuild the line: nDBScrollBoxLoadData has made the frames for the current template
    // before it sets the text.
    nFraHistorio::Distribuir(nDBScrollBox, Value);
}

void TnFraCtrlDBHistorio::FrameResize() {
    TnFraCtrlDBScrollBox::FrameResize();
    if (nBtnClique != nullptr && nBtnClique->Visible()) {
        nFraCtrlDB::AjustarComBotaoAEsquerda(this, nDBScrollBox);
    }
    nFraScrollBoxFrase::Fluir(nDBScrollBox);
}

void TnFraCtrlDBHistorio::nDBScrollBoxLoadData(TObject*, const QString& AText, bool& ALoaded) {
    TField* F = Field();
    TDataSet* DS = F != nullptr ? F->DataSet() : nullptr;
    if (DS != nullptr && DS->State() == dsEdit) {
        // In dsEdit the first load finds the counter at 0, reports itself as done and leaves the
        // typed values; later ones go on to read the text. A load in another state sets the
        // counter back to 0 for the next edit.
        if (FEditCount++ == 0) {
            ALoaded = true;
            return;
        }
    } else {
        FEditCount = 0;
    }
    QString Modelo = FHistorio;
    if (!FEmSetHistorio) {
        Modelo.clear();
        if (OnGetHistorico) {
            OnGetHistorico(this, Modelo);
        }
    }
    // An unchanged template keeps its frames and gets new values below; a template coming from
    // SetHistorio is laid out in any case.
    if (FEmSetHistorio || Modelo != FHistorio) {
        FHistorio = Modelo;
        Montar();
    }
    SetText(AText);
}

void TnFraCtrlDBHistorio::Montar() {
    nFraScrollBoxFrase::LiberarControles(nDBScrollBox);
    nUtilFrame::CriarControlsFraFrase(nUtil::QuebrarTextoColchetes(FHistorio), nDBScrollBox, nDBScrollBox, ntcdNao);
    for (int I = 0; I < nDBScrollBox->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(nDBScrollBox->Controls(I));
        if (Fra == nullptr) {
            continue;
        }
        Fra->SetControlOnChange(MakeEvent(this, &TnFraCtrlDBHistorio::DoChange));
        // Puts FiltrarTecla in front of the handler the control already had, which is called only
        // if the filter let the key through. The two kinds of control need the same wrapping,
        // hence the generic parameter.
        const auto Filtrar = [this](auto* Controle) {
            const TKeyPressEvent Anterior = Controle->OnKeyPress;
            Controle->OnKeyPress = [this, Controle, Anterior](TObject* Sender, QChar& Key) {
                FiltrarTecla(Controle, Key);
                if (!Key.isNull() && Anterior) {
                    Anterior(Sender, Key);
                }
            };
        };
        if (auto* Edit = dynamic_cast<TnFraCtrlNDEdit*>(Fra)) {
            Filtrar(Edit->nMaskEdit);
        } else if (auto* Memo = dynamic_cast<TnFraCtrlNDMemo*>(Fra)) {
            Filtrar(Memo->nMemo);
        }
    }
    nFraScrollBoxFrase::Fluir(nDBScrollBox);
}

void TnFraCtrlDBHistorio::FiltrarTecla(TWinControl* AControle, QChar& Key) {
    // A typed bar would be read back as the end of a value and push the later values one frame
    // along, so it is refused whatever the field's type.
    if (Key == u'|') {
        Key = QChar();
        rtl::MessageBeep();
        return;
    }
    TField* F = Field();
    if (F == nullptr || !nUtil::EhTipoString(F->DataType()) || Key == QChar(8) || Key == QChar(13)) {
        return;
    }
    if (auto* Edit = dynamic_cast<TEdit*>(AControle); Edit != nullptr && Edit->SelLength() > 0) {
        return;
    }
    // The limit is on the joined text, bars included: with a field of 20, values of 10 and 8
    // characters already fill it, and the next key is swallowed by setting it to the null
    // character.
    if (Text().size() >= F->Size()) {
        Key = QChar();
        rtl::MessageBeep();
    }
}
