/*
 * Builds a record form whose field frames are spread over tab sheets, and moves the focus between
 * them. AfterConstruction must run first, since it makes the navigator that the later steps use.
 * CriarControles then sorts the fields into FDicPages and FOrderPages, CriarPages turns those into
 * sheets and scroll boxes, and only then are the key frames' events taken over. Detail and process
 * forms come after that through CriarPaginaForm, into the same main page control or one nested in
 * a sheet. The shortcuts and the box exit handler both turn pages through SelecionarPagina.
 */
#include "forms/nFrmCadPage_U.h"

#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nUtilForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nImage_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nPanel_U.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmCadPage) {
    P.Method("actNextPageFormExecute", &TnFrmCadPage::actNextPageFormExecute);
    P.Method("actPrevtPageFormExecute", &TnFrmCadPage::actPrevtPageFormExecute);
}

namespace {

// The first windowed child of AParent of class T; nil.
template <class T>
T* PrimeiroFilho(const TWinControl* AParent) {
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        if (auto* C = dynamic_cast<T*>(AParent->Controls(I))) {
            return C;
        }
    }
    return nullptr;
}

// The search starts at AControl itself, so a control that is already a T is returned as its own
// answer. Nil in gives nil out, which lets callers chain this on a failed cast.
template <class T>
T* PrimeiroPai(TControl* AControl) {
    for (TControl* C = AControl; C != nullptr; C = C->Parent()) {
        if (auto* R = dynamic_cast<T*>(C)) {
            return R;
        }
    }
    return nullptr;
}

// The next page of PC in the direction whose tab shows, wrapping around; nil when none other.
TTabSheet* PaginaSeguinte(TPageControl* PC, TTabSheet* ADe, bool AForward) {
    const Integer N = PC->PageCount();
    // With no starting page the count begins just outside the row: -1 forward makes the first step
    // land on 0, N backward makes it land on N - 1.
    const Integer De = ADe != nullptr ? ADe->PageIndex() : (AForward ? -1 : N);
    for (Integer Passo = 1; Passo <= N; ++Passo) {
        // The second "+ N" is needed because % keeps the sign in C++. With N = 3, going back from
        // page 0 gives -1 % 3 = -1, then 2, the last page; going forward from page 2 gives 3 % 3 =
        // 0. Step N comes back to the start, which the test against ADe rejects.
        const Integer I = ((De + (AForward ? Passo : -Passo)) % N + N) % N;
        if (TTabSheet* S = PC->Pages(I); S->TabVisible() && S != ADe) {
            return S;
        }
    }
    return nullptr;
}

// The first / last page of PC whose tab shows.
TTabSheet* PaginaExtrema(TPageControl* PC, bool AUltima) {
    const Integer N = PC->PageCount();
    for (Integer J = 0; J < N; ++J) {
        // Hidden tabs are passed over from the chosen end: of three pages with the third hidden,
        // the last is index 1.
        TTabSheet* S = PC->Pages(AUltima ? N - 1 - J : J);
        if (S->TabVisible()) {
            return S;
        }
    }
    return nullptr;
}

}  // namespace

TnFrmCadPage::TnFrmCadPage(TComponent* AOwner, TnAction* _AAction) : TnFrmCadScrollBox(AOwner, _AAction) {
    actNextPageForm = NovaAcao(QStringLiteral("actNextPageForm"), QStringLiteral("Próxima página"),
                               QStringLiteral("Próxima página"), "Ctrl+Right", -1,
                               MakeEvent(this, &TnFrmCadPage::actNextPageFormExecute));
    actPrevtPageForm = NovaAcao(QStringLiteral("actPrevtPageForm"), QStringLiteral("Página anterior"),
                                QStringLiteral("Página anterior"), "Ctrl+Left", -1,
                                MakeEvent(this, &TnFrmCadPage::actPrevtPageFormExecute));
}

TnFrmCadPage::~TnFrmCadPage() {
    // Releases the navigator while the other members still exist, instead of in the reverse member
    // order that would follow.
    FNavigator.reset();
}

void TnFrmCadPage::AfterConstruction() {
    TnFrmCadScrollBox::AfterConstruction();
    // Set here again, so numbering can only be switched off after AfterConstruction, and has to be
    // before CriarControles, which writes the captions.
    FNumerarPages = true;
    FNavigator = std::make_unique<TnCadPageNavigator>();
    // Through the virtual slot: a descendant's override is the one run.
    FNavigator->DoExitUltimoControle = [this](TObject* Sender) { DoExitUltimoControle(Sender); };
}

QString TnFrmCadPage::NormalizarPagina(const QString& ANome) {
    // The result is both the key of FDicPages and FListaScroll and the component name of the
    // sheet, so names that differ only in blanks or punctuation share one page: "Dados Gerais" and
    // "Dados-Gerais" both become "DadosGerais".
    return nUtil::SomenteLetrasNumeros(ANome.trimmed()).trimmed();
}

// ---- Pages --------------------------------------------------------------------------------------

TnPageControl* TnFrmCadPage::CheckPageControl(TWinControl* AParent) {
    if (AParent == nullptr) {
        if (FPageControlPrincipal == nullptr) {
            FPageControlPrincipal = new TnPageControl(this);
            FPageControlPrincipal->SetName(QStringLiteral("PageControlPrincipal"));
        }
        FPageControlPrincipal->SetParent(nScrollBox);
        FPageControlPrincipal->SetAlign(alClient);
        FPageControlPrincipal->SetTabStop(false);
        return FPageControlPrincipal;
    }
    // Only direct children are looked at, so a page control deeper inside, such as one in a docked
    // form, is not reused.
    if (auto* PC = PrimeiroFilho<TnPageControl>(AParent)) {
        return PC;
    }
    // Owned by the form although it sits in AParent, and left without a name, since it is found
    // again by its type and not by name.
    auto* PC = new TnPageControl(this);
    PC->SetParent(AParent);
    PC->SetAlign(alClient);
    PC->SetTabStop(false);
    return PC;
}

TnScrollBox* TnFrmCadPage::CriarScrollBox(TTabSheet* APagina, const QString& ANome) {
    // Owned by the sheet, which is what lets CriarPages find it again with
    // Folha->FindComponent("SB" + name).
    auto* B = new TnScrollBox(APagina);
    B->SetParent(APagina);
    B->SetTop(0);
    B->SetAlign(alClient);
    B->SetBorderStyle(bsNone);
    B->SetName(QStringLiteral("SB") + ANome);
    B->VertScrollBar()->SetIncrement(20);
    // The exit goes to the navigator, not to this form's own nScrollBoxExitControle. FNavigator is
    // read when the event fires, so it must still exist then.
    B->OnExitControle = [this](TObject* Sender, TObject* Control) {
        FNavigator->nScrollBoxExitControle(Sender, Control);
    };
    return B;
}

void TnFrmCadPage::CriarControles() {
    // Tested before anything is made, so a program without the frame hooks fails here with no
    // half-built form.
    if (!nGanchosFrame::GanchoCriarControlsFraCampos.Atribuido()) {
        throw Exception(QStringLiteral("TnFrmCadPage.CriarControles: quadros de campo não disponíveis."));
    }
    FNavigator->AddControlCad(this, this);
    // Grouped by page, in field order; lookup fields on no page.
    FTeveCamposSemPage = false;
    FDicPages.clear();
    FOrderPages.clear();
    FSeparadores.clear();
    if (TDataSet* DS = ClientDataSet()) {
        for (int I = 0; I < DS->FieldCount(); ++I) {
            TField* F = DS->Fields()->Fields(I);
            TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(F);
            const QString Escrito = D != nullptr ? D->NomePage() : QString();
            const QString N = NormalizarPagina(Escrito);
            // A lookup field neither opens a page nor counts as a field without page; only its
            // separator, if it has one, is noted.
            const bool Lookup = F->Lookup();
            if (N.isEmpty() && !Lookup) {
                FTeveCamposSemPage = true;
            }
            // The first spelling met gives the page its caption and its place. Fields A on "Dados
            // Gerais", B on none and C on "DadosGerais" leave FOrderPages as "Dados Gerais", ""
            // and FDicPages as DadosGerais: A, C and "": B.
            if (!Lookup && !FDicPages.contains(N)) {
                // A name of no letters or digits is no page: its fields stay with those without page.
                FOrderPages << (N.isEmpty() ? QString() : Escrito);
                FDicPages.insert(N, {});
            }
            if (D != nullptr && !D->CaptionSeparador().trimmed().isEmpty()) {
                FSeparadores << qMakePair(F->FieldName(), D->CaptionSeparador());
            }
            if (!Lookup) {
                FDicPages[N] << F->FieldName();
            }
        }
    }
    CriarPages();
    // The separators were only collected in the loop above, because the frames they stand over are
    // made by CriarPages.
    for (const auto& [Campo, Titulo] : FSeparadores) {
        if (TField* F = ClientDataSet()->FindField(Campo)) {
            nGanchosFrame::GanchoCriarGrupoSeparador(this, F, Titulo);
        }
    }
    if (CompAltura() == 0) {
        CalcularAlturas();
    }
    // Last of the building steps, because the saved events are filed by a control's index in its
    // box. A control inserted or moved later would shift the indexes and pair a frame with another
    // one's events.
    ConfigurarEventosChave(nScrollBox);
    for (TnScrollBox* B : FListaScroll) {
        ConfigurarEventosChave(B);
    }
    nScrollBox->SetVisible(true);
    if (auto* C = dynamic_cast<TnClientDataSet*>(ClientDataSet())) {
        SetCaption(nDMClientDataSet_U::TextoTipoForm(C->TipoForm()) + QStringLiteral(": ") + C->Caption);
    }
}

void TnFrmCadPage::CriarPages() {
    Integer Numero = 1;
    for (const QString& P : FOrderPages) {
        TWinControl* Alvo = nScrollBox;
        const QString K = NormalizarPagina(P);
        if (!K.isEmpty()) {
            TnPageControl* PC = CheckPageControl(nullptr);
            // A sheet that already bears this name is reused with its box, so it gets no second
            // number and no second entry in FListaScroll.
            TTabSheet* Folha = dynamic_cast<TTabSheet*>(PC->FindComponent(K));
            if (Folha != nullptr) {
                Alvo = dynamic_cast<TWinControl*>(Folha->FindComponent(QStringLiteral("SB") + K));
            } else {
                // The "&" before the number makes it the Alt key of the tab: the first page reads
                // "Dados Gerais (&1)". Numero advances only when a sheet is made, so the fields
                // without page use up no number.
                Folha = nUtilForm::CriarTabSheet(
                    PC, FNumerarPages ? P + QStringLiteral(" (&") + QString::number(Numero) + u')' : P);
                Folha->SetName(K);
                TnScrollBox* B = CriarScrollBox(Folha, K);
                Alvo = B;
                // Holds the last page made for fields. Detail and process pages added afterwards
                // do not change it, and nScrollBoxExitControle relies on that to know where the
                // fields end.
                FLastPage = Folha;
                if (FListaScroll.isEmpty()) {
                    FFirstPage = Folha;
                }
                FListaScroll.insert(K, B);
                ++Numero;
            }
            FNavigator->AddControlCad(Folha, this);
        }
        // Reached when an existing sheet has no box of the expected name; the fields of that page
        // then get no frames.
        if (Alvo == nullptr) {
            continue;
        }
        // The count before the hook runs marks where the new frames begin, so only those are
        // bound, not controls already in the box.
        const int Antes = Alvo->ControlCount();
        nGanchosFrame::GanchoCriarControlsFraCampos(FDicPages.value(K), nDatasource(), this, Alvo, ntcdSim);
        for (int I = Antes; I < Alvo->ControlCount(); ++I) {
            if (auto* Fra = dynamic_cast<InFraControle*>(Alvo->Controls(I)); Fra != nullptr && Fra->FieldDefinicao()) {
                Fra->FieldDefinicao()->OnChangeExpressions = [this](TObject* Sender) { DoChangeExpressions(Sender); };
            }
        }
    }
}

TnScrollBox* TnFrmCadPage::GetScrollBoxName(const QString& ANamePage) const {
    // The empty name yields nil, since fields without page lie in nScrollBox, which is not in this
    // list.
    return FListaScroll.value(NormalizarPagina(ANamePage), nullptr);
}

void TnFrmCadPage::VisiblePage(const QString& ATitulo, bool AVisible) {
    if (FPageControlPrincipal == nullptr) {
        return;
    }
    for (Integer I = 0; I < FPageControlPrincipal->PageCount(); ++I) {
        TTabSheet* S = FPageControlPrincipal->Pages(I);
        QString Caption = S->Caption();
        // Only the "&" is dropped, not the number. A page captioned "Dados Gerais (&1)" answers to
        // "Dados Gerais (1)" and not to "Dados Gerais".
        if (const qsizetype P = Caption.indexOf(u'&'); P >= 0) {
            Caption.remove(P, 1);
        }
        if (Caption == ATitulo) {
            S->SetTabVisible(AVisible);
        }
    }
}

TCustomForm* TnFrmCadPage::GetDetalhe(const QString& ATitulo) const {
    // The title must be written exactly as it was given at creation. A page that shows only the
    // no-right notice has no entry, so it also gives nil.
    return FDicDetalhes.value(ATitulo, nullptr);
}

// ---- Detail and process pages -------------------------------------------------------------------

TTabSheet* TnFrmCadPage::CriarDetalheEmPage(const QString& AClasse, const QString& ACamposLigacao,
                                            const QString& ATitulo, TTabSheet* ATabSheetMaster) {
    // M lives only for this call. A caller that needs the detail's data module takes the overload
    // with AnDMDetalhe.
    TnDMClientDataSet* M = nullptr;
    return CriarDetalheEmPage(AClasse, ACamposLigacao, ATitulo, M, QString(), ATabSheetMaster);
}

TTabSheet* TnFrmCadPage::CriarDetalheEmPage(const QString& AClasse, const QString& ACamposLigacao,
                                            const QString& ATitulo, const QString& ASufixoName,
                                            TTabSheet* ATabSheetMaster) {
    TnDMClientDataSet* M = nullptr;
    return CriarDetalheEmPage(AClasse, ACamposLigacao, ATitulo, M, ASufixoName, ATabSheetMaster);
}

namespace {
bool TemDireito(TnAction* A) {
    // A class for which no action is found counts as allowed.
    return A == nullptr || A->Direito() > nActionList_U::DireitoMaximoNegado;
}
}  // namespace

TTabSheet* TnFrmCadPage::CriarDetalheEmPage(const QString& AClasse, const QString& ACamposLigacao,
                                            const QString& ATitulo, TnDMClientDataSet*& AnDMDetalhe,
                                            const QString& ASufixoName, TTabSheet* ATabSheetMaster) {
    // Capturing by reference is sound because CriarPaginaForm calls the function before it returns
    // and does not keep it.
    return CriarPaginaForm(AClasse, ATitulo, ATabSheetMaster, true, [&](TTabSheet* S) {
        return nUtilForm::CriarFormDetalhe(AClasse, ACamposLigacao, this, AnDMDetalhe, ASufixoName, S, false);
    });
}

TTabSheet* TnFrmCadPage::CriarProcessoEmPage(const QString& AClasse, const QString& ATitulo,
                                             TTabSheet* ATabSheetMaster) {
    return CriarPaginaForm(AClasse, ATitulo, ATabSheetMaster, false, [&](TTabSheet* S) {
        return nUtilForm::CriarFormDetalhePagina(AClasse, this, QString(), S);
    });
}

TTabSheet* TnFrmCadPage::CriarPaginaForm(const QString& AClasse, const QString& ATitulo, TTabSheet* ATabSheetMaster,
                                         bool ANavegador, const std::function<TCustomForm*(TTabSheet*)>& ACriar) {
    // Refused before anything is made: no sheet is left behind.
    if (FDicDetalhes.contains(ATitulo)) {
        throw Exception(QStringLiteral("Já existe uma página com o título \"%1\".").arg(ATitulo));
    }
    TnPageControl* PC = CheckPageControl(ATabSheetMaster);
    TTabSheet* S = nUtilForm::CriarTabSheet(PC, ATitulo);
    TnAction* A = nUtilForm::MainAction(QStringLiteral("act") + AClasse);
    if (TemDireito(A)) {
        TCustomForm* F = nullptr;
        try {
            F = ACriar(S);
        } catch (...) {
            // The sheet was made before the form, so a failure in ACriar would otherwise leave an
            // empty tab behind. The exception still reaches the caller.
            delete S;
            throw;
        }
        F->SetAlign(alClient);
        if (ANavegador) {
            FNavigator->AddControlCad(S, dynamic_cast<TnFrmVisual*>(F));
        }
        // Entered only once the form exists, so GetDetalhe never returns a form whose creation
        // failed.
        FDicDetalhes.insert(ATitulo, F);
    } else {
        CriarAvisoSemDireito(S, A);
    }
    // Nested sheets do not touch the main page control, so they give no cause to move the top
    // panel.
    if (ATabSheetMaster == nullptr) {
        MoverToolBar();
    }
    return S;
}

void TnFrmCadPage::MoverToolBar() {
    // FDicPages counts field pages, not detail pages. Without fields outside the pages, a size of
    // 2 means exactly two named pages, and the top panel then moves onto the first sheet. Later
    // calls put it in the same place again.
    if (!FTeveCamposSemPage && FDicPages.size() == 2 && FPageControlPrincipal != nullptr &&
        FPageControlPrincipal->PageCount() > 0 && nPanelTop() != nullptr) {
        nPanelTop()->SetParent(FPageControlPrincipal->Pages(0));
    }
}

void TnFrmCadPage::CriarAvisoSemDireito(TTabSheet* APagina, TnAction* AAcao) {
    auto* Imagem = new TnImage(APagina);
    Imagem->SetParent(APagina);
    Imagem->SetAlign(alLeft);
    Imagem->SetCenter(true);
    // Image 95 needs a list of at least 96 entries; with a shorter list or none, the picture stays
    // empty and the text still shows.
    if (TnDMImage* Imagens = nDMImage_U::nDMImage(); Imagens != nullptr && Imagens->ImageList() != nullptr &&
                                                     Imagens->ImageList()->Count() > 95) {
        Imagens->ImageList()->GetBitmap(95, Imagem->Picture()->Bitmap());
    }
    auto* Aviso = new TnLabel(APagina);
    Aviso->SetName(QStringLiteral("lblSemDireito"));
    Aviso->SetParent(APagina);
    Aviso->SetAutoSize(false);
    // Fills what the image, aligned left before it, leaves free.
    Aviso->SetAlign(alClient);
    Aviso->SetAlignment(taCenter);
    Aviso->SetWordWrap(true);
    Aviso->Font()->SetName(QStringLiteral("Tahoma"));
    Aviso->Font()->SetSize(10);
    Aviso->Font()->SetStyle(TFontStyles{fsBold});
    Aviso->Font()->SetColor(static_cast<TColor>(13665627));
    // AAcao is not nil here, because TemDireito lets a nil action through and this notice is then
    // not made.
    Aviso->SetCaption(QStringLiteral("Você não possui direito da ação:\r\n\r\n") + nUtilForm::PegarInfoAcao(AAcao) +
                      QStringLiteral("\r\n\r\nContate o administrador do sistema."));
}

// ---- Page switching -----------------------------------------------------------------------------

bool TnFrmCadPage::SelecionarPagina(TPageControl* PC, bool AForward, bool AForcar) {
    if (PC == nullptr || PC->PageCount() == 0) {
        return false;
    }
    TTabSheet* Ativa = PC->ActivePage();
    if (Ativa != nullptr) {
        // The nested control is asked without forcing, so it stops at its end instead of wrapping
        // and the outer one takes over. With outer pages A, B, C and inner X, Y on B, going
        // forward from X shows Y, and once more shows C.
        if (auto* Interno = PrimeiroFilho<TnPageControl>(Ativa); Interno != nullptr &&
                                                                 SelecionarPagina(Interno, AForward, false)) {
            return true;
        }
    }
    // Unforced, the last visible page in the direction of travel is the end. Forced,
    // PaginaSeguinte wraps, so from C the next page is A.
    if (AForcar || Ativa != PaginaExtrema(PC, AForward)) {
        if (TTabSheet* S = PaginaSeguinte(PC, Ativa, AForward)) {
            PC->SetActivePage(S);
            return true;
        }
    }
    return false;
}

void TnFrmCadPage::actNextPageFormExecute(TObject*) {
    // Forced, so the shortcut goes round from the last page to the first; with no main page
    // control the call does nothing.
    SelecionarPagina(FPageControlPrincipal, true, true);
}

void TnFrmCadPage::actPrevtPageFormExecute(TObject*) {
    SelecionarPagina(FPageControlPrincipal, false, true);
}

// ---- Key frames ---------------------------------------------------------------------------------

void TnFrmCadPage::ConfigurarEventosChave(TnScrollBox* B) {
    // The box name is the outer key and the control's index the inner one. The two references stay
    // valid together because they point into different hashes.
    auto& Saidas = FListaOnExitControle[B->Name()];
    auto& Entradas = FListaOnEnterControle[B->Name()];
    TDataSet* DS = ClientDataSet();
    QStringList Indice;
    // Without a dataset the list stays empty, and so no frame is bound.
    for (Integer J = 0; DS != nullptr && J < TnDataSetHelper::GetIndexFieldCount(DS); ++J) {
        Indice << TnDataSetHelper::GetIndexField(DS, J)->FieldName();
    }
    for (int I = 0; I < B->ControlCount(); ++I) {
        TControl* C = B->Controls(I);
        if (nGanchosFrame::GanchoEhAccordion(C) || dynamic_cast<TPageControl*>(C) != nullptr) {
            continue;
        }
        auto* Fra = dynamic_cast<InFraControle*>(C);
        if (Fra == nullptr || Fra->Field() == nullptr || !Indice.contains(Fra->Field()->FieldName(), Qt::CaseInsensitive)) {
            continue;
        }
        // The frame's own events are saved before they are replaced. The other way round, the
        // form's handlers would be stored and end up calling themselves.
        Saidas.insert(I, Fra->ControlOnExit());
        Entradas.insert(I, Fra->ControlOnEnter());
        Fra->SetControlOnExit([this](TObject* Sender) { ControleChaveExit(Sender); });
        Fra->SetControlOnEnter([this](TObject* Sender) { ControleChaveEnter(Sender); });
    }
}

void TnFrmCadPage::ControleChaveEnter(TObject* Sender) {
    // While this value is 1, nScrollBoxExitControle moves no focus.
    SetUltimoKey(1);
    auto* Controle = dynamic_cast<TWinControl*>(Sender);
    // A Sender that is no windowed control leaves B nil as well, so the return below also protects
    // the later use of Controle.
    auto* B = PrimeiroPai<TnScrollBox>(Controle != nullptr ? Controle->Parent() : nullptr);
    if (B == nullptr) {
        return;
    }
    TControl* Frame = Controle->Parent();
    if (auto* Fra = dynamic_cast<InFraControle*>(Frame)) {
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
            M->DMAutoIncrementarCheck(Fra->Field());
        }
        Fra->SelecionarTudo();
    }
    const Integer I = nFrmCadastro_U::PegarIndiceControle(B, Frame);
    // An unknown box or index yields an empty event, so the test of E covers both. The frame's own
    // handler runs last, after the selection.
    if (const TNotifyEvent E = FListaOnEnterControle.value(B->Name()).value(I); I >= 0 && E) {
        E(Sender);
    }
}

void TnFrmCadPage::ControleChaveExit(TObject* Sender) {
    TDataSet* DS = ClientDataSet();
    TControl* Frame = FrameDoControle(Sender);
    auto* Fra = dynamic_cast<InFraControle*>(Frame);
    auto* B = PrimeiroPai<TnScrollBox>(Frame);
    if (DS == nullptr || Fra == nullptr || B == nullptr) {
        return;
    }
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    const Integer I = nFrmCadastro_U::PegarIndiceControle(B, Frame);
    const TNotifyEvent Saida = FListaOnExitControle.value(B->Name()).value(I);
    // Wraps the frame's saved exit event so that it can be run here or handed to SairChave, which
    // then decides when it runs.
    const auto ChamarSaida = [&] {
        if (I >= 0 && Saida) {
            Saida(Sender);
        }
    };
    const bool PorDemanda = PegarPerfCadNaoTrazNada() == nmfDemanda;
    // With a key made of several fields, the record can only be settled once the last is filled.
    // When inserting with the key EMPRESA, PEDIDO, leaving EMPRESA runs just its saved event, and
    // leaving PEDIDO goes on to SairChave. Outside insertion and on-demand loading, leaving any
    // key field goes there.
    if ((EstaInserindo() || PorDemanda) && !EhUltimaChave(Fra)) {
        ChamarSaida();
        return;
    }
    // The second question whether or not later key fields follow.
    SairChave(Frame, Fra, Sender, M != nullptr ? M->ChavePrimaria() : QString(), PorDemanda, true, ChamarSaida);
}

namespace {
// The control that has the focus in the form's window.
TWinControl* Focado(const TControl* AForm) {
    TCustomForm* Topo = rtl::GetParentForm(AForm);
    return Topo != nullptr ? Topo->FocusedControl() : nullptr;
}
}  // namespace

void TnFrmCadPage::nScrollBoxExitControle(TObject*, TObject* AControl) {
    RestaurarAtalhosNavegacao();
    auto* Control = dynamic_cast<TControl*>(AControl);
    TWinControl* X = nullptr;
    if (auto* Fra = dynamic_cast<InFraControle*>(AControl)) {
        // For a frame, the tab order is followed from the control inside it, not from the frame.
        X = dynamic_cast<TWinControl*>(Fra->ControleInterno());
    } else {
        X = dynamic_cast<TWinControl*>(AControl);
    }
    auto* Caixa = PrimeiroPai<TnScrollBox>(Control);
    if (X != nullptr && Caixa != nullptr && UltimoKey() != 1) {
        // A is the first stop of the box and B the one after the control being left; comparing
        // them tells whether the tab order is still inside the box.
        TWinControl* A = FindNextControl(Caixa, true, true);
        TWinControl* B = FindNextControl(X, true, true);
        if (A != nullptr && B != nullptr) {
            TWinControl* Ativo = Focado(this);
            // In a box whose stops are c1, c2, c3 and whose order wraps, leaving c3 gives A = B =
            // c1. If c1 already has the focus, the user has gone round and should be sent onward.
            const bool Voltou = A == B && A == Ativo;
            // An ordinary step: the next stop lies in the same box and the focus has not left
            // nScrollBox, so nothing needs moving.
            const bool Simples = !Voltou && PrimeiroPai<TnScrollBox>(A) == PrimeiroPai<TnScrollBox>(B) &&
                                 (Ativo == nullptr || nScrollBox->ContainsControl(Ativo));
            TTabSheet* Folha = PrimeiroPai<TTabSheet>(Control);
            if (Folha != nullptr && Folha == FLastPage) {
                if (!Simples) {
                    DoExitUltimoControle(AControl);
                }
            } else if (Caixa == nScrollBox) {
                if (!Simples) {
                    // The new record is posted before the focus enters the pages, and only while
                    // the dataset is still inserting.
                    if (FSalvarRegistroAoSair && ClientDataSet() != nullptr && ClientDataSet()->State() == dsInsert) {
                        actDataSetPost()->Execute();
                    }
                    if (FPageControlPrincipal != nullptr && FPageControlPrincipal->PageCount() > 0) {
                        FPageControlPrincipal->SetActivePageIndex(0);
                        if (TWinControl* P = FindNextControl(FPageControlPrincipal->Pages(0), true, true);
                            P != nullptr && P->CanFocus()) {
                            P->SetFocus();
                        }
                    }
                }
            } else if (FPageControlPrincipal != nullptr && Folha != nullptr) {
                TControl* FrameB = FrameDoControle(B);
                // The page is turned only if the focus went round, or if the next stop has another
                // parent than A and its frame lies directly in nScrollBox, that is, outside the
                // pages.
                const bool Segue = !Voltou && (A->Parent() == B->Parent() ||
                                               (FrameB == nullptr || FrameB->Parent() != nScrollBox));
                if (!Segue) {
                    // The next page whose first control lies on it; every page tried once at most.
                    TWinControl* Alvo = nullptr;
                    // SelecionarPagina is forced and wraps, so without this bound a form whose
                    // pages hold nothing to focus would turn for ever.
                    for (Integer N = 0; N < FPageControlPrincipal->PageCount() && Alvo == nullptr; ++N) {
                        // Read before the move, because SelecionarPagina changes the active page.
                        // Going past the last field page this way also fires the last-control
                        // event.
                        const bool EraUltima = FPageControlPrincipal->ActivePage() == FLastPage;
                        if (!SelecionarPagina(FPageControlPrincipal, true, true)) {
                            break;
                        }
                        TTabSheet* Atual = FPageControlPrincipal->ActivePage();
                        if (EraUltima) {
                            DoExitUltimoControle(AControl);
                        }
                        TWinControl* Primeiro = FindNextControl(Atual, true, true);
                        // On a page with no stop of its own, the search may return a control
                        // elsewhere; such a page is passed over.
                        if (Primeiro != nullptr && Atual->ContainsControl(Primeiro)) {
                            Alvo = Primeiro;
                        }
                    }
                    if (Alvo != nullptr && Alvo->CanFocus()) {
                        Alvo->SetFocus();
                    }
                }
            }
        }
    }
    // Set back on every path, so a further exit moves nothing until another value is set.
    SetUltimoKey(1);
}
