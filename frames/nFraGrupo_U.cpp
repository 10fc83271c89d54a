/*
 * Groups a column of field frames, either under a captioned rule or inside a collapsible box. The
 * separator finds its position and its focus target through the Control of the field's definition,
 * so that frame must exist and have a parent before Configurar can place the separator beside it.
 * Its accelerator is settled in ConfigurarFocusControl and acted on in DialogChar. The accordion
 * reparents frames into itself and keeps them in an ordered list, which its collapse and expand
 * handlers walk to enable or disable the frames and stack them again.
 */
#include "frames/nFraGrupo_U.h"

#include <QRegularExpression>

#include "core/nUtil/Formatacao.h"
#include "platform/os/Keys.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "platform/widgets/ImgList.h"
#include "ui/nDMImage_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraGrupoSeparador) {}
TARNEX_IMPLEMENT_CLASS(TnFraAccordion) {}

namespace {

// The caption's height, which is also the full height of an empty box and the extra room given to
// a separator.
constexpr Integer AlturaTitulo = 18;

// Accepts ASCII letters, digits and underscores with no digit in front: "Grupo_1" passes, "1Grupo"
// and "Grupo 1" do not.
bool EhIdentificador(const QString& Nome) {
    static const QRegularExpression Padrao(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return Padrao.match(Nome).hasMatch();
}

}  // namespace

TnFraGrupoSeparador::TnFraGrupoSeparador(TComponent* AOwner, TField* AField, const QString& ATituloGrupo)
    : TnFraGrupoSeparador(AOwner, AField, ATituloGrupo, QString(), false) {}

TnFraGrupoSeparador::TnFraGrupoSeparador(TComponent* AOwner, TField* AField, const QString& ATituloGrupo,
                                         const QString& AAtalho, bool ACriarAbaixoField)
    : TnFraControle(AOwner),
      FTituloGrupo(ATituloGrupo),
      FFieldGrupo(AField),
      FAtalho(AAtalho),
      FCriarAbaixoField(ACriarAbaixoField) {
    SetHeight(17);
    nLabel->SetTop(2);
    nLabel->SetAlignment(taLeftJustify);
    nLabel->Font()->SetColor(TColor(12615680));
    nPanel = new TnPanel(this);
    nPanel->SetName(QStringLiteral("nPanel"));
    nPanel->SetParent(this);
    nPanel->SetCaption(QString());
    // The width leaves 8 pixels free on the right: in a frame 300 wide the rule is 244 long and
    // ends at 48 + 244 = 292.
    nPanel->SetBounds(48, 9, Width() - 56, 2);
    nPanel->SetBevelOuter(bvLowered);
    nPanel->SetAnchors({akLeft, akTop, akRight});
    if (AField != nullptr) {
        const QString Dono = AField->Owner() != nullptr
                                 ? AField->Owner()->Name()
                                 : QString(nUtil::RemoverAcentos(AField->FieldName())).replace(u' ', u'_');
        QString Nome = QStringLiteral("nFraGrupo_") + Dono + u'_' + AField->Name();
        nUtil::LimparTexto(Nome, true);
        // A name already taken under the same owner is skipped as well, because two components of
        // one owner cannot share a name. The separator then stays unnamed.
        if (EhIdentificador(Nome) && (AOwner == nullptr || AOwner->FindComponent(Nome) == nullptr)) {
            SetName(Nome);
        }
    }
}

void TnFraGrupoSeparador::Configurar() {
    // A separator that already has a parent keeps its place, as does one whose field has no
    // definition or no parented frame.
    if (Parent() == nullptr && FFieldGrupo != nullptr) {
        auto* Campo = dynamic_cast<ICampoDefinido*>(FFieldGrupo);
        auto* Quadro = Campo != nullptr && Campo->Definicao() != nullptr
                           ? dynamic_cast<TControl*>(Campo->Definicao()->Control())
                           : nullptr;
        if (Quadro != nullptr && Quadro->Parent() != nullptr) {
            SetParent(Quadro->Parent());
            // For a frame at top 100 and 22 high, this gives 123 below or 99 above. When the frame
            // is aligned to the top, that one pixel decides on which side of it the separator is
            // stacked.
            SetTop(FCriarAbaixoField ? Quadro->Top() + Quadro->Height() + 1 : Quadro->Top() - 1);
            SetAlign(Quadro->Align());
        }
    }
    nLabel->SetLeft(10);
    nLabel->SetCaption(FTituloGrupo);
    // Has to run between setting the caption and placing the rule: it may lengthen the caption
    // with the shortcut, and the rule starts from the label's final width.
    ConfigurarFocusControl();
    nPanel->SetLeft(nLabel->Left() + nLabel->Width() + 8);
    // The lower bound of 0 covers a caption that reaches past the frame's right margin.
    nPanel->SetWidth(std::max(0, Width() - nPanel->Left() - 8));
}

void TnFraGrupoSeparador::ConfigurarFocusControl() {
    const QString Atalho = FAtalho.trimmed();
    // A title with its own "&" counts as having a shortcut even when FAtalho is blank.
    if (Atalho.isEmpty() && !FTituloGrupo.contains(u'&')) {
        return;
    }
    auto* Campo = dynamic_cast<ICampoDefinido*>(FFieldGrupo);
    auto* Atual = Campo != nullptr && Campo->Definicao() != nullptr
                      ? dynamic_cast<TWinControl*>(Campo->Definicao()->Control())
                      : nullptr;
    // The tab order of the field's frame is the lower limit for the target, used below to detect a
    // search that wrapped round.
    const Integer Ordem = Atual != nullptr ? Atual->TabOrder() : 0;
    // Past disabled frames, never back round to the start.
    for (auto* Quadro = dynamic_cast<TnFraControle*>(Atual);
         Quadro != nullptr && !Quadro->Enabled() && Quadro->Parent() != nullptr;
         Quadro = dynamic_cast<TnFraControle*>(Atual)) {
        TWinControl* Proximo = Quadro->Parent()->FindNextControl(
            Quadro->Control() != nullptr ? Quadro->Control() : Quadro, true, true, false);
        // Nothing further on, or the same control again, means the group has no input to focus.
        if (Proximo == nullptr || Proximo == Atual) {
            Atual = nullptr;
            break;
        }
        Atual = Proximo;
    }
    TWinControl* Alvo = nullptr;
    // The search may return a frame or a control inside one; in the second case the owner is taken
    // as the frame. With the field's frame at tab order 5, a result at 7 is accepted, while one at
    // 2 comes from wrapping round and leaves no target.
    if (auto* Quadro = dynamic_cast<TnFraControle*>(Atual); Quadro != nullptr && Quadro->TabOrder() >= Ordem) {
        Alvo = Quadro->Control();
    } else if (auto* Dono = Atual != nullptr ? dynamic_cast<TnFraControle*>(Atual->Owner()) : nullptr;
               Dono != nullptr && Dono->TabOrder() >= Ordem) {
        Alvo = Dono->Control();
    }
    SetReference(FFocusControl, Alvo);
    // A title that brings its own "&" is left as it is, so it does not gain a second accelerator.
    if (!Atalho.isEmpty() && !FTituloGrupo.contains(u'&')) {
        nLabel->SetCaption(FTituloGrupo + QStringLiteral(" ( &") + Atalho + QStringLiteral(" )"));
    }
}

bool TnFraGrupoSeparador::DialogChar(QChar Char) {
    // Returning true reports the key as used. If the target cannot take the focus right now, the
    // character goes on to the base class.
    if (FFocusControl != nullptr && rtl::IsAccel(Char, nLabel->Caption()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        return true;
    }
    return TnFraControle::DialogChar(Char);
}

void TnFraGrupoSeparador::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraControle::Notification(AComponent, Operation);
    // The target belongs to another frame and can be freed before the separator; without this,
    // DialogChar would use a dangling pointer.
    if (Operation == opRemove && AComponent == FFocusControl) {
        FFocusControl = nullptr;
    }
}

TnFraAccordion::TnFraAccordion(TComponent* AOwner) : TnJvgGroupBox(AOwner) {
    SetAlign(alTop);
    SetCaptionAlignment(fcaWidth);
    TnJvgGroupBoxColors& Cores = Colors();
    const TColor Cinza(2367006);
    Cores.Text = Cores.Delineate = Cores.Shadow = Cores.Highlight = Cinza;
    Cores.TextActive = Cores.DelineateActive = Cinza;
    Cores.Caption = Cores.CaptionActive = Cores.Client = Cores.ClientActive = clBtnFace;
    SetOptions({fgoCanCollapse, fgoFilledCaption, fgoFluentlyCollapse, fgoFluentlyExpand,
                fgoHideChildrenWhenCollapsed});
    OnCollapsed = [this](TObject* Sender) { Recolhido(Sender); };
    OnExpanded = [this](TObject* Sender) { Expandido(Sender); };
    for (TnJvgBorder* B : {&CaptionBorder(), &Border()}) {
        B->Inner = false;
        B->Outer = false;
        B->Bold = true;
        B->Width = 0;
    }
    SetCaptionHeight(AlturaTitulo);
    SetHeight(AlturaTitulo);
    if (TnDMImage* Imagens = nDMImage_U::nDMImage(); Imagens != nullptr && Imagens->ImageList() != nullptr) {
        TImageList* Lista = Imagens->ImageList();
        // A count above 388 guarantees that both indexes read below exist.
        if (Lista->Count() > 388) {
            Lista->GetBitmap(388, GlyphCollapsed());
            Lista->GetBitmap(387, GlyphExpanded());
        }
    }
}

void TnFraAccordion::Clear() {
    // Only the list is emptied; the frames remain children of the box. The next frame added counts
    // as the first again.
    FControles.clear();
    SetHeight(AlturaTitulo);
}

void TnFraAccordion::TrocarDica(const QString& De, const QString& Para) {
    QString Titulo = Caption();
    // Replaces the first occurrence only, and a caption without the hint stays unchanged.
    if (const qsizetype Pos = Titulo.indexOf(De); Pos >= 0) {
        SetCaption(Titulo.replace(Pos, De.size(), Para));
    }
}

void TnFraAccordion::Recolhido(TObject* Sender) {
    (void)Sender;
    TrocarDica(QStringLiteral("(Clique para Recolher)"), QStringLiteral("(Clique para Expandir)"));
    Reposicionar(false);
}

void TnFraAccordion::Expandido(TObject* Sender) {
    (void)Sender;
    // Holds back realignment while the frames are enabled and moved one by one; the matching
    // EnableAlign must follow.
    DisableAlign();
    TrocarDica(QStringLiteral("(Clique para Expandir)"), QStringLiteral("(Clique para Recolher)"));
    Reposicionar(true);
    EnableAlign();
}

void TnFraAccordion::Reposicionar(bool Enabled) {
    Integer Topo = 0;
    for (TnFraControle* Quadro : FControles) {
        Quadro->SetEnabled(Enabled);
        Quadro->SetTop(Topo);
        // The step is fixed and ignores each frame's own height, so three frames land at 0, 25 and
        // 50.
        Topo += 25;
    }
}

void TnFraAccordion::Paint() {
    // The base class paints first, as its filled caption would otherwise cover the rule.
    TnJvgGroupBox::Paint();
    TCanvas* C = Canvas();
    C->Pen()->SetColor(TColor(6710886));
    C->Pen()->SetWidth(1);
    C->MoveTo(C->TextWidth(Caption()) + 25, 7);
    C->LineTo(Width(), 7);
}

void TnFraAccordion::AddControle(TControl* AControle, bool APossuiSeparador) {
    auto* Quadro = dynamic_cast<TnFraControle*>(AControle);
    if (Quadro == nullptr) {
        return;
    }
    FControles.push_back(Quadro);
    // An empty box 18 high that takes a frame of 22 with a separator grows to 18 + 22 + 18 = 58.
    SetHeight(Height() + Quadro->Height() + (APossuiSeparador ? AlturaTitulo : 0));
    // The box copies its place from the first frame, which must happen before SetParent(this)
    // below, while the frame still has its original parent and position.
    if (FControles.size() == 1) {
        if (Quadro->Parent() != nullptr && Quadro->Parent() != Parent()) {
            SetParent(Quadro->Parent());
        }
        SetTop(Quadro->Top());
        SetTabOrder(Quadro->TabOrder());
    }
    if (TWinControl* C = Quadro->Control()) {
        C->SetLeft(C->Left() - 2);
    }
    Quadro->nLabel->SetLeft(Quadro->nLabel->Left() - 2);
    Quadro->SetParent(this);
    // The height has already grown by this frame, which puts the newcomer below the earlier ones.
    Quadro->SetTop(Height());
}
