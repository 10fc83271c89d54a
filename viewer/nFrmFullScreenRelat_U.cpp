/*
 * Shows the pages of a report preview full screen, one, two or four at a time. The form has no
 * pages of its own: MostrarRelat sets the zoom of the shared TnrwPreview, steps it through the
 * pages and takes its bitmap for each image. Each image's Tag keeps the number of the page it
 * took, and paging and double clicks work from those tags. SetPreview must come before the form is
 * shown, since it notes the page and zoom that FormClose puts back. The chosen view lives in the
 * speed buttons, which Visao reads.
 */
#include "viewer/nFrmFullScreenRelat_U.h"

#include <algorithm>
#include <memory>

#include "platform/os/Keys.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Notebook.h"
#include "ui/nActionList_U.h"
#include "ui/nImage_U.h"
#include "ui/nPanel_U.h"
#include "ui/nSpeedButton_U.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace {
// These names tie the pages added in the constructor to the SetActivePage calls in MostrarRelat.
const QString PaginaSingle = QStringLiteral("SingleView");
const QString PaginaDual = QStringLiteral("DualView");
const QString PaginaTetra = QStringLiteral("TetraView");
// One group for the three view buttons, so pressing one releases the others; Marcar and Visao
// count on that.
constexpr Integer GrupoVisao = 1;
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFrmFullScreenRelat) {
    P.Method("MostrarRelat", &TnFrmFullScreenRelat::MostrarRelat);
    P.Method("FormResize", &TnFrmFullScreenRelat::FormResize);
    P.Method("FormClose", &TnFrmFullScreenRelat::FormClose);
    P.Method("nImageDblClick", &TnFrmFullScreenRelat::nImageDblClick);
    P.Method("nPanelSideMouseMove", &TnFrmFullScreenRelat::nPanelSideMouseMove);
    P.Method("FormMouseMove", &TnFrmFullScreenRelat::FormMouseMove);
    P.Method("actNextPageExecute", &TnFrmFullScreenRelat::actNextPageExecute);
    P.Method("actPreviousPageExecute", &TnFrmFullScreenRelat::actPreviousPageExecute);
    P.Method("actSingleViewExecute", &TnFrmFullScreenRelat::actSingleViewExecute);
    P.Method("actDualViewExecute", &TnFrmFullScreenRelat::actDualViewExecute);
    P.Method("actTetraViewExecute", &TnFrmFullScreenRelat::actTetraViewExecute);
}

// The order matters: the actions come before the buttons that run them, and nPanelMenu before
// NovoBotao, which puts the buttons on it.
TnFrmFullScreenRelat::TnFrmFullScreenRelat(TComponent* AOwner) : TnFrmFullScreenBase(AOwner) {
    SetName(QStringLiteral("nFrmFullScreenRelat"));

    actNextPage = NovaAcao(QStringLiteral("actNextPage"), &TnFrmFullScreenRelat::actNextPageExecute);
    actNextPage->SetShortCut(rtl::ShortCut(VK_RIGHT, {}));
    actPreviousPage =
        NovaAcao(QStringLiteral("actPreviousPage"), &TnFrmFullScreenRelat::actPreviousPageExecute);
    actPreviousPage->SetShortCut(rtl::ShortCut(VK_LEFT, {}));
    actSingleView = NovaAcao(QStringLiteral("actSingleView"), &TnFrmFullScreenRelat::actSingleViewExecute);
    actDualView = NovaAcao(QStringLiteral("actDualView"), &TnFrmFullScreenRelat::actDualViewExecute);
    actTetraView = NovaAcao(QStringLiteral("actTetraView"), &TnFrmFullScreenRelat::actTetraViewExecute);
    // Agrees with nSpeedButtonSingle being set down further on, so that action and button start in
    // the same view.
    actSingleView->SetChecked(true);

    // The side strips: the previous one at the left; at the right the next one at the edge and
    // the button column inside it.
    nPanelPrior = NovaFaixa(QStringLiteral("nPanelPrior"), QStringLiteral("<"), alLeft);
    // The strips run the same actions as the arrow keys, so both ways of paging share one path.
    nPanelPrior->OnClick = [this](TObject*) { actPreviousPage->Execute(); };
    nPanelNext = NovaFaixa(QStringLiteral("nPanelNext"), QStringLiteral(">"), alRight);
    nPanelNext->OnClick = [this](TObject*) { actNextPage->Execute(); };
    nPanelMenu = new TnPanel(this);
    nPanelMenu->SetName(QStringLiteral("nPanelMenu"));
    nPanelMenu->SetParent(this);
    nPanelMenu->SetCaption(QString());
    nPanelMenu->SetBevelOuter(bvNone);
    nPanelMenu->SetWidth(31);
    nPanelMenu->SetAlign(alRight);
    nPanelMenu->OnMouseMove = MakeEvent(this, &TnFrmFullScreenRelat::FormMouseMove);

    nSpeedButtonSingle =
        NovoBotao(QStringLiteral("nSpeedButtonSingle"), 2, actSingleView, "npq_FULLSCREEN_SINGLE");
    nSpeedButtonDual = NovoBotao(QStringLiteral("nSpeedButtonDual"), 31, actDualView, "npq_FULLSCREEN_DUAL");
    nSpeedButtonTetra =
        NovoBotao(QStringLiteral("nSpeedButtonTetra"), 60, actTetraView, "npq_FULLSCREEN_TETRA");
    nSpeedButtonSingle->SetDown(true);

    Notebook = new TNotebook(this);
    Notebook->SetName(QStringLiteral("Notebook"));
    Notebook->SetParent(this);
    Notebook->SetAlign(alClient);
    Notebook->OnMouseMove = MakeEvent(this, &TnFrmFullScreenRelat::FormMouseMove);
    TPage* Single = Notebook->AddPage(PaginaSingle);
    TPage* Dual = Notebook->AddPage(PaginaDual);
    TPage* Tetra = Notebook->AddPage(PaginaTetra);
    // The pages cover the form, so each needs the handler itself for a strip to flatten once the
    // mouse moves off it.
    for (TPage* Pagina : {Single, Dual, Tetra}) {
        Pagina->SetColor(clGradientInactiveCaption);
        Pagina->OnMouseMove = MakeEvent(this, &TnFrmFullScreenRelat::FormMouseMove);
    }

    // No double click here, as this image is already the single view. The bounds given to these
    // images are only a start; ResizeImages replaces them.
    nImageSingle = NovaImagem(Single, QStringLiteral("nImageSingle"), 5, 5, false);
    nImageSingle->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    nImageDual1 = NovaImagem(Dual, QStringLiteral("nImageDual1"), 5, 5, true);
    nImageDual2 = NovaImagem(Dual, QStringLiteral("nImageDual2"), 155, 5, true);
    nImageTetra1 = NovaImagem(Tetra, QStringLiteral("nImageTetra1"), 5, 5, true);
    nImageTetra2 = NovaImagem(Tetra, QStringLiteral("nImageTetra2"), 155, 5, true);
    nImageTetra3 = NovaImagem(Tetra, QStringLiteral("nImageTetra3"), 5, 86, true);
    nImageTetra4 = NovaImagem(Tetra, QStringLiteral("nImageTetra4"), 155, 86, true);

    // Connected last, when the controls these handlers touch exist.
    OnResize = MakeEvent(this, &TnFrmFullScreenRelat::FormResize);
    OnClose = MakeEvent(this, &TnFrmFullScreenRelat::FormClose);
    OnMouseMove = MakeEvent(this, &TnFrmFullScreenRelat::FormMouseMove);
}

TnFrmFullScreenRelat::~TnFrmFullScreenRelat() {
    // The handlers are bound to this part of the form, gone before the platform's destructor.
    OnResize = nullptr;
    OnClose = nullptr;
    OnMouseMove = nullptr;
}

TnAction* TnFrmFullScreenRelat::NovaAcao(const QString& Nome,
                                         void (TnFrmFullScreenRelat::*Executar)(TObject*)) {
    // Like the controls made below, it has the form as its owner, which frees it; nothing here
    // deletes these pointers.
    auto* Acao = new TnAction(this);
    Acao->SetName(Nome);
    Acao->SetControlaDireito(false);
    Acao->SetActionList(nActionList);
    Acao->OnExecute = MakeEvent(this, Executar);
    return Acao;
}

TnPanel* TnFrmFullScreenRelat::NovaFaixa(const QString& Nome, const QString& Texto, TAlign Alinhamento) {
    auto* Faixa = new TnPanel(this);
    Faixa->SetName(Nome);
    Faixa->SetParent(this);
    Faixa->SetCaption(Texto);
    Faixa->SetBevelOuter(bvNone);
    Faixa->SetColor(clGradientInactiveCaption);
    Faixa->Font()->SetName(QStringLiteral("Tahoma"));
    Faixa->Font()->SetHeight(-16);
    Faixa->Font()->SetStyle(TFontStyles{fsBold});
    Faixa->Font()->SetColor(clBlue);
    Faixa->SetWidth(17);
    Faixa->SetAlign(Alinhamento);
    Faixa->OnMouseMove = MakeEvent(this, &TnFrmFullScreenRelat::nPanelSideMouseMove);
    return Faixa;
}

TnImage* TnFrmFullScreenRelat::NovaImagem(TWinControl* Pagina, const QString& Nome, Integer X, Integer Y,
                                          bool Duplo) {
    auto* Imagem = new TnImage(this);
    Imagem->SetName(Nome);
    Imagem->SetParent(Pagina);
    Imagem->SetBounds(X, Y, 145, 76);
    // The bitmap keeps the size its zoom gave it, so it is centred in whatever room the image has.
    Imagem->SetCenter(true);
    if (Duplo) {
        Imagem->OnDblClick = MakeEvent(this, &TnFrmFullScreenRelat::nImageDblClick);
    }
    return Imagem;
}

TnSpeedButton* TnFrmFullScreenRelat::NovoBotao(const QString& Nome, Integer Y, TnAction* Acao,
                                               const char* Glifo) {
    auto* Botao = new TnSpeedButton(this);
    Botao->SetName(Nome);
    Botao->SetParent(nPanelMenu);
    Botao->SetBounds(1, Y, 29, 29);
    Botao->SetFlat(true);
    Botao->SetGroupIndex(GrupoVisao);
    // Our own glyphs, drawn as the toolbar's.
    nrwView::LoadGlyph(Botao, Glifo);
    // Captures the action by value; action and button share the form as owner.
    Botao->OnClick = [Acao](TObject*) { Acao->Execute(); };
    return Botao;
}

// Chooses the zoom from the height available. The quotient is a percentage, and the ordinal counts
// steps of 5 from 25. For 1080 pixels, the single view gives 100 and ordinal 15, the dual view 74
// and ordinal 9, the four-page view 47 and ordinal 4. A larger K means smaller pages.
TnrwZoom TnFrmFullScreenRelat::ZoomDaVisao(TnFullScreenView Visao, Integer Altura) {
    double K = 10.8;
    if (Visao == fsvDual) {
        K = 14.6;
    } else if (Visao == fsvTetra) {
        K = 22.8;
    }
    const Int64 Ordinal = rtl::Trunc(static_cast<double>(nrwFrame::RoundEven(Altura / K) - 25) / 5.0);
    // On a low screen the ordinal can be negative: 200 pixels in the four-page view give 9, then
    // -16 / 5, which truncates to -3. The clamp turns that into the smallest zoom.
    return static_cast<TnrwZoom>(std::clamp<Int64>(Ordinal, nrwZoom025, nrwZoom200));
}

void TnFrmFullScreenRelat::SetPreview(TnrwPreview* Value) {
    if (Value == nullptr) {
        return;
    }
    // Page and zoom are noted now because the first drawing changes both. A null preview is
    // ignored above and leaves an earlier one in place.
    FPreview = Value;
    FOldPageNumber = Value->PageNumber();
    FOldZoom = static_cast<Integer>(Value->Zoom());
}

// The single view is also the answer when no button is down.
TnFullScreenView TnFrmFullScreenRelat::Visao() const {
    if (nSpeedButtonTetra->Down()) {
        return fsvTetra;
    }
    if (nSpeedButtonDual->Down()) {
        return fsvDual;
    }
    return fsvSingle;
}

void TnFrmFullScreenRelat::FormCreate(TObject* Sender) {
    inherited::FormCreate(Sender);
    ResizeImages();
}

void TnFrmFullScreenRelat::OnCompleteShow() {
    inherited::OnCompleteShow();
    // The first pages are drawn here, once the form is on screen, not in FormCreate.
    MostrarRelat();
}

void TnFrmFullScreenRelat::AplicarZoom(TnFullScreenView Visao) {
    // Needs a preview; MostrarRelat checks for one before it calls this.
    FPreview->SetZoom(ZoomDaVisao(Visao, nFrmFullScreenBase_U::AlturaTela()));
}

// Takes whatever page the preview is on, so the caller sets the page number first. Picture and Tag
// are written together so that the tag names the page shown.
void TnFrmFullScreenRelat::Copiar(TnImage* Imagem) {
    Imagem->Picture()->SetBitmap(FPreview->PreviewBitmap());
    Imagem->SetTag(FPreview->PageNumber());
}

void TnFrmFullScreenRelat::Esvaziar(TnImage* Imagem) {
    // Clears only the picture; the Tag stays until someone writes it.
    Imagem->Picture()->SetGraphic(nullptr);
}

// Draws from the preview's current page onwards. In the views of several pages the preview ends on
// the last page shown, and that is what lets MostrarNextRelat reach the next group with a single
// PageNext. It also means that going from pages 3 and 4 to the four-page view starts at page 4.
void TnFrmFullScreenRelat::MostrarRelat(TObject*) {
    if (FPreview == nullptr) {
        return;
    }
    const TnFullScreenView Atual = Visao();
    // Before the copying, since the bitmaps are drawn at the preview's zoom.
    AplicarZoom(Atual);
    switch (Atual) {
        case fsvSingle:
            Copiar(nImageSingle);
            Notebook->SetActivePage(PaginaSingle);
            break;
        case fsvDual:
            Copiar(nImageDual1);
            // Emptied first, so that an odd last page does not stand beside a picture from the
            // group before.
            Esvaziar(nImageDual2);
            if (nImageDual1->Tag() + 1 <= FPreview->PageCount()) {
                FPreview->SetPageNumber(static_cast<Integer>(nImageDual1->Tag() + 1));
                Copiar(nImageDual2);
            }
            Notebook->SetActivePage(PaginaDual);
            break;
        case fsvTetra: {
            Copiar(nImageTetra1);
            TnImage* const Seguintes[] = {nImageTetra2, nImageTetra3, nImageTetra4};
            for (TnImage* Imagem : Seguintes) {
                Esvaziar(Imagem);
            }
            // With 6 pages and the first image on page 5, the tags become 5, 6, 0 and 0: page 7
            // does not exist, and the 0 stops the images after it.
            Int64 Anterior = nImageTetra1->Tag();
            for (TnImage* Imagem : Seguintes) {
                // Once one image got no page, the rest get none either.
                if (Anterior > 0 && Anterior + 1 <= FPreview->PageCount()) {
                    FPreview->SetPageNumber(static_cast<Integer>(Anterior + 1));
                    Copiar(Imagem);
                } else {
                    Imagem->SetTag(0);
                }
                Anterior = Imagem->Tag();
            }
            // The notebook turns to the page only after its images are filled.
            Notebook->SetActivePage(PaginaTetra);
            break;
        }
    }
}

void TnFrmFullScreenRelat::MostrarNextRelat(bool Next) {
    if (FPreview == nullptr) {
        return;
    }
    const Int64 Paginas = FPreview->PageCount();
    switch (Visao()) {
        case fsvSingle:
            if (Next) {
                FPreview->PageNext();
            } else {
                FPreview->PagePrior();
            }
            MostrarRelat();
            break;
        case fsvDual:
            // With pages 1 and 2 on show the preview is on 2, so PageNext gives 3 and the redraw
            // shows 3 and 4. Going back counts from the first image: from 3 and 4, 3 - 2 is page
            // 1.
            if (Next) {
                if (nImageDual2->Tag() >= Paginas) {
                    return;
                }
                FPreview->PageNext();
                MostrarRelat();
            } else if (nImageDual2->Tag() > 2) {
                // Never below the first page (asking for page 0 would redraw from the last one).
                FPreview->SetPageNumber(static_cast<Integer>(std::max<Int64>(1, nImageDual1->Tag() - 2)));
                MostrarRelat();
            }
            break;
        case fsvTetra:
            if (Next) {
                // The last page may sit in any of these three images when the group is not full,
                // so each is tested.
                if (nImageTetra4->Tag() >= Paginas || nImageTetra3->Tag() >= Paginas ||
                    nImageTetra2->Tag() >= Paginas) {
                    return;
                }
                FPreview->PageNext();
                MostrarRelat();
            } else {
                // How many pages to go back, by how many images are filled. Pages 5 to 8 step back
                // 4, to page 1. With 10 pages and only 9 and 10 on show, the step is 2 and the
                // screen becomes 7 to 10. It stays 0 at pages 1 to 4, where nothing comes before.
                Int64 Passo = 0;
                if (nImageTetra4->Tag() >= 5) {
                    Passo = 4;
                } else if (nImageTetra3->Tag() > 3) {
                    Passo = 3;
                } else if (nImageTetra2->Tag() > 2) {
                    Passo = 2;
                }
                if (Passo > 0) {
                    FPreview->SetPageNumber(
                        static_cast<Integer>(std::max<Int64>(1, nImageTetra1->Tag() - Passo)));
                    MostrarRelat();
                }
            }
            break;
    }
}

void TnFrmFullScreenRelat::FormResize(TObject*) {
    ResizeImages();
}

// Lays out the three views at once, whichever is showing, so changing view needs no new layout.
// Margins and gaps are 5 pixels.
void TnFrmFullScreenRelat::ResizeImages() {
    if (Notebook == nullptr) {
        return;
    }
    const Integer W = Notebook->ClientWidth();
    const Integer H = Notebook->ClientHeight();
    nImageSingle->SetBounds(5, 5, W - 10, H - 10);

    // Two margins and the gap between make 15. A width of 315 gives images of 150, at 5 and at
    // 160, with 5 left over at the right. An odd pixel goes to the right margin.
    const Integer Meia = (W - 15) / 2;
    nImageDual1->SetBounds(5, 5, Meia, H - 10);
    nImageDual2->SetBounds(nImageDual1->Left() + nImageDual1->Width() + 5, 5, Meia, H - 10);

    const Integer MeiaAltura = (H - 15) / 2;
    nImageTetra1->SetBounds(5, 5, Meia, MeiaAltura);
    // The later images are placed from the bounds just given to the earlier ones, so keep this
    // order.
    nImageTetra2->SetBounds(nImageTetra1->Left() + nImageTetra1->Width() + 5, 5, Meia, MeiaAltura);
    nImageTetra3->SetBounds(5, nImageTetra1->Top() + nImageTetra1->Height() + 5, Meia, MeiaAltura);
    nImageTetra4->SetBounds(nImageTetra2->Left(), nImageTetra3->Top(), Meia, MeiaAltura);
}

// Gives the preview back as SetPreview found it, since the caller goes on using it after the form
// closes.
void TnFrmFullScreenRelat::FormClose(TObject*, TCloseAction&) {
    if (FPreview == nullptr) {
        return;
    }
    TnrwZoom Zoom = nrwZoom100;
    // The zoom was kept as a plain number; if it does not convert back, the preview's zoom is left
    // alone.
    if (nrwFrame::ZoomFromOrdinal(FOldZoom, Zoom)) {
        FPreview->SetZoom(Zoom);
    }
    FPreview->SetPageNumber(FOldPageNumber);
}

void TnFrmFullScreenRelat::nImageDblClick(TObject* Sender) {
    auto* Imagem = dynamic_cast<TnImage*>(Sender);
    if (Imagem == nullptr || FPreview == nullptr) {
        return;
    }
    // The page must be set before the redraw, which starts from the preview's current page.
    FPreview->SetPageNumber(static_cast<Integer>(Imagem->Tag()));
    // Marked before MostrarRelat, which asks the buttons which view to draw.
    Marcar(actSingleView, nSpeedButtonSingle);
    MostrarRelat();
}

// Raises the strip under the mouse. Nothing here reports the mouse leaving it; the strip is
// flattened by FormMouseMove, when the mouse next moves over the form, the notebook, its pages or
// the button column.
void TnFrmFullScreenRelat::nPanelSideMouseMove(TObject* Sender, TShiftState, Integer, Integer) {
    if (auto* Faixa = dynamic_cast<TnPanel*>(Sender)) {
        Faixa->SetBevelInner(bvRaised);
        Faixa->SetBevelOuter(bvRaised);
    }
}

void TnFrmFullScreenRelat::FormMouseMove(TObject*, TShiftState, Integer, Integer) {
    // Flattens both strips without asking which was raised.
    for (TnPanel* Faixa : {nPanelPrior, nPanelNext}) {
        Faixa->SetBevelInner(bvNone);
        Faixa->SetBevelOuter(bvNone);
    }
}

void TnFrmFullScreenRelat::actNextPageExecute(TObject*) {
    MostrarNextRelat(true);
}

void TnFrmFullScreenRelat::actPreviousPageExecute(TObject*) {
    MostrarNextRelat(false);
}

// Keeps the actions' check marks and the buttons in step, since a view can be chosen from an
// action, a button or a double click. It does not redraw; callers follow it with MostrarRelat.
void TnFrmFullScreenRelat::Marcar(TnAction* Acao, TnSpeedButton* Botao) {
    for (TnAction* Outra : {actSingleView, actDualView, actTetraView}) {
        Outra->SetChecked(Outra == Acao);
    }
    Botao->SetDown(true);
}

void TnFrmFullScreenRelat::actSingleViewExecute(TObject*) {
    Marcar(actSingleView, nSpeedButtonSingle);
    MostrarRelat();
}

void TnFrmFullScreenRelat::actDualViewExecute(TObject*) {
    Marcar(actDualView, nSpeedButtonDual);
    MostrarRelat();
}

void TnFrmFullScreenRelat::actTetraViewExecute(TObject*) {
    Marcar(actTetraView, nSpeedButtonTetra);
    MostrarRelat();
}

void TnrwPreview::ShowFullScreen() {
    std::unique_ptr<TnFrmFullScreenRelat> Form(rtl::CreateForm<TnFrmFullScreenRelat>(this));
    // Before ShowModal, because showing the form already draws from the preview. The call returns
    // only when the form is closed, and the pointer then frees it, even if an exception ends the
    // display.
    Form->SetPreview(this);
    Form->ShowModal();
}
