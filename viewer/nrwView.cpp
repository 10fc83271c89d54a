/*
 * Builds the tool strip of the report preview and keeps the two in step. Clicks, typed page
 * numbers and search text go from the strip to the preview it points to, and
 * TnrwPreview::UpdateToolbar brings the page, page count and zoom back into the controls. The link
 * has two ends, fPreview here and the preview's toolbar, which SetPreview, Loaded, Notification
 * and the destructor set and clear together. Printing and exporting run between SetTools(true) and
 * SetTools(false), which swap the zoom controls for the cancel button and lay the strip out again.
 */
#include "viewer/nrwView.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <algorithm>

#include "core/nTimer_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "ui/nEdit_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwFrame.h"
#include "viewer/nrwPreview.h"

namespace {
const QString IniSecao = QStringLiteral("Preview");
const QString IniChaveInfo = QStringLiteral("checkboxInfoAdicionais");

int S(int Value) {
    return rtl::ScaleDesign(Value);
}

// Runs the work of a button of the strip; no exception may reach Qt's event loop.
template <class F>
void Safely(F Work) {
    rtl::Application().SafeCall(Work);
}
}  // namespace

// Takes the image from the program's Qt resources; when there is none by that name the button is
// left as it was, with no error. NumGlyphs is the number of pictures side by side in the image.
void nrwView::LoadGlyph(TSpeedButton* Button, const char* Name, Integer NumGlyphs) {
    const QImage Image(QStringLiteral(":/TnpqBitmap/") + QLatin1String(Name));
    if (Image.isNull()) {
        return;
    }
    TBitmap Glyph;
    Glyph.AssignImage(Image.convertToFormat(QImage::Format_ARGB32));
    Button->SetNumGlyphs(NumGlyphs);
    Button->SetGlyph(&Glyph);
}

TARNEX_IMPLEMENT_CLASS(TnrwPreviewToolbar) {}

TnrwPreviewToolbar::TnrwPreviewToolbar(TComponent* AOwner) : TPanel(AOwner) {
    SetAlign(alTop);
    SetHeight(S(34));
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetCaption(QStringLiteral(" "));
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(8);
    Font()->SetStyle(TFontStyles{});
    SetShowHint(true);

    bevTop = new TBevel(this);
    bevTop->SetParent(this);
    bevTop->SetAlign(alTop);
    bevTop->SetHeight(S(2));

    bevBottom = new TShape(this);
    bevBottom->SetParent(this);
    bevBottom->SetAlign(alBottom);
    bevBottom->SetHeight(S(1));
    bevBottom->Pen()->SetColor(clGray);

    const auto Botao = [this](const QString& Name, const char* Glyph, const QString& Hint,
                              Integer NumGlyphs = 1) {
        auto* B = new TSpeedButton(this);
        B->SetName(Name);
        B->SetParent(this);
        B->SetHint(Hint);
        B->SetShowHint(true);
        B->SetFlat(true);
        nrwView::LoadGlyph(B, Glyph, NumGlyphs);
        return B;
    };
    const auto Rotulo = [this](const QString& Name, const QString& Caption) {
        auto* L = new TLabel(this);
        L->SetName(Name);
        L->SetParent(this);
        L->SetAutoSize(false);
        L->SetCaption(Caption);
        return L;
    };

    cmdOpen = Botao(QStringLiteral("cmdOpen"), "npq_TOOLBAR_OPEN", QStringLiteral("Abrir Relatório"), 2);
    cmdOpen->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdOpenClick);

    cmdPrint = Botao(QStringLiteral("cmdPrint"), "npq_TOOLBAR_PRINT", QStringLiteral("Imprimir Relatório"));
    cmdPrint->SetCursor(crArrow);
    cmdPrint->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdPrintClick);

    cmdExport = Botao(QStringLiteral("cmdExport"), "npq_TOOLBAR_EXPORT",
                      QStringLiteral("Exportar relatório para outros formatos"));
    cmdExport->SetCursor(crArrow);
    cmdExport->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdExportClick);

    // Off the strip until printing or exporting.
    cmdCancel =
        Botao(QStringLiteral("cmdCancel"), "npq_TOOLBAR_CANCEL", QStringLiteral("Cancelar Processo Atual"));
    cmdCancel->SetCaption(QStringLiteral("&Cancelar"));
    cmdCancel->SetVisible(false);
    // Being without a parent is what keeps the button out of the layout, as LayoutButtons tests
    // the parent and not the visibility. The strip stays its owner, so it is still freed with it.
    cmdCancel->SetParent(nullptr);
    cmdCancel->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdCancelClick);

    cmdFirst = Botao(QStringLiteral("cmdFirst"), "npq_TOOLBAR_FIRST",
                     QStringLiteral("Exibir Primeira Página") + QStringLiteral(" (Ctrl+Page Up)"));
    cmdFirst->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdFirstClick);
    cmdPrev = Botao(QStringLiteral("cmdPrev"), "npq_TOOLBAR_PREVIOUS",
                    QStringLiteral("Exibir Página Anterior") + QStringLiteral(" (Page Up)"));
    cmdPrev->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdPrevClick);

    labPageCaption = Rotulo(QStringLiteral("labPageCaption"), QStringLiteral("Página"));
    labPageCaption->SetAlignment(taRightJustify);

    edtPage = new TnEdit(this);
    edtPage->SetName(QStringLiteral("edtPage"));
    edtPage->SetParent(this);
    edtPage->SetText(QString());
    edtPage->SetAlignment(taRightJustify);
    edtPage->SetHint(QStringLiteral("Digita o número da página para ir direto a ela (Ctrl + G)"));
    edtPage->SetShowHint(true);
    edtPage->OnChange = MakeEvent(this, &TnrwPreviewToolbar::edtPageChange);
    edtPage->OnExit = MakeEvent(this, &TnrwPreviewToolbar::edtPageExit);

    labPage = Rotulo(QStringLiteral("labPage"), QStringLiteral("Pronto"));
    labPage->SetAlignment(taLeftJustify);

    cmdNext = Botao(QStringLiteral("cmdNext"), "npq_TOOLBAR_NEXT",
                    QStringLiteral("Exibir Próxima Página") + QStringLiteral(" (Page Down)"));
    cmdNext->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdNextClick);
    cmdLast = Botao(QStringLiteral("cmdLast"), "npq_TOOLBAR_LAST",
                    QStringLiteral("Exibir Última Página") + QStringLiteral(" (Ctrl+Page Down)"));
    cmdLast->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdLastClick);

    labZoom = Rotulo(QStringLiteral("labZoom"), QStringLiteral("Zoom"));

    cmbZoom = new TComboBox(this);
    cmbZoom->SetName(QStringLiteral("cmbZoom"));
    cmbZoom->SetParent(this);
    cmbZoom->SetStyle(csDropDownList);
    cmbZoom->SetHint(QStringLiteral("Zoom (Ctrl + J)"));
    cmbZoom->SetShowHint(true);
    cmbZoom->OnChange = MakeEvent(this, &TnrwPreviewToolbar::cmbZoomClick);
    // Filled here too, so that a strip built in code has its list without Loaded.
    FillZoomList();

    checkboxInfoAdicionais = new TCheckBox(this);
    checkboxInfoAdicionais->SetName(QStringLiteral("checkboxInfoAdicionais"));
    checkboxInfoAdicionais->SetParent(this);
    checkboxInfoAdicionais->SetCaption(QStringLiteral("Informações Adicionais"));
    checkboxInfoAdicionais->SetHint(QStringLiteral("Mostrar Informações Adicionais em cada página"));
    checkboxInfoAdicionais->SetShowHint(true);
    checkboxInfoAdicionais->OnClick = MakeEvent(this, &TnrwPreviewToolbar::checkboxInfoAdicionaisClick);

    edtLocate = new TnEdit(this);
    edtLocate->SetName(QStringLiteral("edtLocate"));
    edtLocate->SetParent(this);
    edtLocate->SetText(QString());
    edtLocate->SetAlignment(taLeftJustify);
    edtLocate->SetHint(QStringLiteral("Localizar (Ctrl + L)"));
    edtLocate->SetShowHint(true);
    edtLocate->OnChange = MakeEvent(this, &TnrwPreviewToolbar::edtLocateChange);
    edtLocate->OnEnter = MakeEvent(this, &TnrwPreviewToolbar::edtLocateEnter);

    labLocate = Rotulo(QStringLiteral("labLocate"), QStringLiteral("Localizar"));

    cmdLocatePrior = Botao(QStringLiteral("cmdLocatePrior"), "npq_TOOLBAR_PREVIOUS",
                           QStringLiteral("Localizar anterior (Shift + F3)"));
    cmdLocatePrior->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdLocatePriorClick);
    cmdLocateNext =
        Botao(QStringLiteral("cmdLocateNext"), "npq_TOOLBAR_NEXT", QStringLiteral("Localizar próximo (F3)"));
    cmdLocateNext->OnClick = MakeEvent(this, &TnrwPreviewToolbar::cmdLocateNextClick);

    // Needs the controls made above, since it places them without null tests.
    LayoutButtons();

    // One item per export format, in the order of TnrwExportType, the ordinal as tag.
    PopupMenuExport = new TPopupMenu(this);
    PopupMenuExport->SetName(QStringLiteral("PopupMenuExport"));
    const auto& Classes = nrwExportClasses();
    // A format without a class still gets an item, with an empty caption, so that position and tag
    // go on matching the ordinal that Exportar casts back.
    for (int I = 0; I < static_cast<int>(Classes.size()); ++I) {
        auto* Item = new TMenuItem(this);
        Item->SetCaption(Classes[static_cast<size_t>(I)] != nullptr
                             ? Classes[static_cast<size_t>(I)]->GetDesc()
                             : QString());
        Item->SetTag(I);
        Item->OnClick = MakeEvent(this, &TnrwPreviewToolbar::ExportItemClick);
        PopupMenuExport->Items()->Add(Item);
    }

    Timer = new TnTimer(this);
    Timer->SetName(QStringLiteral("Timer"));
    Timer->SetEnabled(false);
    Timer->SetInterval(SearchDelay);
    Timer->SetOnTimer(MakeEvent(this, &TnrwPreviewToolbar::TimerTimer));

    npqUtil::SetupToolbar(this);

    // No preview yet.
    SetEnabled(false);
}

// fPreview is cleared before the preview is told, so anything that comes back to the strip
// meanwhile finds no preview. The preview's toolbar is reset only if it is still this one, as
// another strip may have taken its place.
TnrwPreviewToolbar::~TnrwPreviewToolbar() {
    if (fPreview != nullptr) {
        TnrwPreview* Antigo = fPreview;
        fPreview = nullptr;
        Antigo->RemoveFreeNotification(this);
        if (Antigo->Toolbar() == this) {
            Antigo->SetToolbar(nullptr);
        }
    }
}

// X stays in design pixels and is scaled only when a control is placed, so rounding does not add
// up along the chain. Normally the chain ends at 625; while printing, the cancel button adds 81
// and the missing zoom controls take away 108, so it ends at 598. Call it again after changing the
// cancel button's parent or the zoom box's visibility.
void TnrwPreviewToolbar::LayoutButtons() {
    // Design pixels: each control after the previous one's right edge plus its gap. Only the
    // controls on view take a place, so the chain is no longer while printing.
    Integer X = 4;
    const auto Place = [&X](TControl* C, Integer Gap, Integer Top, Integer W, Integer H) {
        X += Gap;
        C->SetBounds(S(X), S(Top), S(W), S(H));
        X += W;
    };
    Place(cmdOpen, 0, 5, 25, 25);
    Place(cmdPrint, 8, 5, 25, 25);
    Place(cmdExport, 8, 5, 25, 25);
    if (cmdCancel->Parent() == this) {
        Place(cmdCancel, 8, 5, 73, 25);
    }
    Place(cmdFirst, 8, 5, 25, 25);
    Place(cmdPrev, 1, 5, 25, 25);
    Place(labPageCaption, 8, 10, 35, 13);
    Place(edtPage, 4, 6, 43, 21);
    Place(labPage, 4, 10, 60, 13);
    Place(cmdNext, 4, 5, 25, 25);
    Place(cmdLast, 1, 5, 25, 25);
    // Hidden while printing: the check box moves up into their place.
    if (cmbZoom->Visible()) {
        Place(labZoom, 8, 10, 32, 13);
        Place(cmbZoom, 4, 6, 64, 21);
    }
    Place(checkboxInfoAdicionais, 4, 6, 150, 21);
    LayoutSearch(S(X));
}

void TnrwPreviewToolbar::LayoutSearch(Integer AfterChain) {
    // The search box 55 pixels from the right edge, its label before it, its buttons after it.
    // Where that would reach into the chain (the default window is narrower than both), the box
    // gives up width down to 60 pixels; below that the group starts after the chain and runs
    // past the right edge rather than cover another control.
    const Integer LabelWidth = S(45);
    const Integer Before = LabelWidth + S(4);
    const Integer MinLeft = AfterChain + S(8) + Before;
    Integer EditWidth = S(130);
    // Unscaled, with the chain ending at 625, MinLeft is 682. A strip 1000 wide puts the box at
    // 815 with its full 130. At 840 it would start at 655, 27 too far left, so it starts at 682
    // with a width of 103 and still ends at 785. From 797 wide downwards the 60 minimum holds.
    Integer EditLeft = Width() - EditWidth - S(55);
    if (EditLeft < MinLeft) {
        EditWidth = std::max(S(60), EditWidth - (MinLeft - EditLeft));
        EditLeft = MinLeft;
    }
    edtLocate->SetBounds(EditLeft, S(6), EditWidth, S(21));
    labLocate->SetBounds(EditLeft - Before, S(10), LabelWidth, S(13));
    const Integer EditEnd = EditLeft + EditWidth;
    cmdLocatePrior->SetBounds(EditEnd + S(1), S(4), S(25), S(25));
    cmdLocateNext->SetBounds(EditEnd + S(26), S(4), S(25), S(25));
}

// Only the search group depends on the strip's width, so the chain stays where it is. The null
// tests cover a resize that comes while the constructor is still at work; cmdLocateNext is the
// last control LayoutSearch needs, so testing it covers the others.
void TnrwPreviewToolbar::Resize() {
    TPanel::Resize();
    if (checkboxInfoAdicionais != nullptr && cmdLocateNext != nullptr) {
        LayoutSearch(checkboxInfoAdicionais->Left() + checkboxInfoAdicionais->Width());
    }
}

// An entry's position in the list serves as the TnrwZoom ordinal: cmbZoomClick turns the index
// back into a zoom and UpdateToolbar selects by fZoom. The entries must therefore follow the
// enumeration without gaps. Filling the list also resets the selection to nrwZoom040.
void TnrwPreviewToolbar::FillZoomList() {
    cmbZoom->Items()->Clear();
    for (Integer Z = nrwZoom025; Z <= nrwZoom200; ++Z) {
        cmbZoom->Items()->Add(QString::number(nrwFrame::ZoomPercentOf(static_cast<TnrwZoom>(Z))) +
                              QLatin1Char('%'));
    }
    cmbZoom->SetItemIndex(nrwZoom040);
}

// Completes the link that SetPreview puts off while the strip is being loaded. The binding comes
// last, once the zoom list, whose filling resets the selection, is ready.
void TnrwPreviewToolbar::Loaded() {
    TPanel::Loaded();
    SetCaption(QString());
    FillZoomList();
    if (fPreview != nullptr) {
        fPreview->SetToolbar(this);
    }
}

// Replacing preview A by B first ends A's notification and clears A's toolbar if that is still
// this strip, then stores B and binds it. Setting the same preview again skips the unbinding.
// During loading the pointer is only stored, with its free notification, and Loaded does the
// binding. With null the strip is disabled.
void TnrwPreviewToolbar::SetPreview(TnrwPreview* Value) {
    TnrwPreview* const Antigo = fPreview;
    const bool Carregando = ComponentState().Contains(csLoading);
    if (!Carregando && Antigo != nullptr && (Antigo != Value || Value == nullptr)) {
        Antigo->RemoveFreeNotification(this);
        if (Antigo->Toolbar() == this) {
            Antigo->SetToolbar(nullptr);
        }
    }
    // Set before binding: the preview's update of the page box reaches the page box's handler.
    fPreview = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
        if (!Carregando) {
            Value->SetToolbar(this);
        }
    }
    SetEnabled(fPreview != nullptr);
    // The choice last saved by checkboxInfoAdicionaisClick comes back with each call; without an
    // entry the box is unchecked.
    const auto Ini = nUtilArquivo::AbrirIniPrograma();
    checkboxInfoAdicionais->SetChecked(Ini->ReadBool(IniSecao, IniChaveInfo, false));
}

// Reached when the preview is destroyed before the strip, thanks to the FreeNotification in
// SetPreview. It only forgets the pointer and makes no call on the preview, which is already going
// away.
void TnrwPreviewToolbar::Notification(TComponent* AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == fPreview) {
        fPreview = nullptr;
        SetEnabled(false);
    }
}

// Switches between the working and the normal state of the strip. The parent of the cancel button
// and the visibility of the zoom box have to be set before LayoutButtons, which decides from them
// what gets a place.
void TnrwPreviewToolbar::SetTools(bool bPrinting) {
    for (TSpeedButton* B : {cmdOpen, cmdPrint, cmdExport, cmdFirst, cmdPrev, cmdNext, cmdLast}) {
        B->SetEnabled(!bPrinting);
    }
    labZoom->SetVisible(!bPrinting);
    cmbZoom->SetVisible(!bPrinting);
    if (bPrinting) {
        cmdCancel->SetParent(this);
        cmdCancel->SetVisible(true);
    } else {
        cmdCancel->SetParent(nullptr);
        cmdCancel->SetVisible(false);
    }
    LayoutButtons();
}

namespace {
// The tools back as they were however the work ends.
class TFerramentas {
public:
    // Keeps a reference, so the strip must outlive it. It does not count: the end of an inner one
    // would give the tools back while an outer one is still at work, so use one at a time.
    explicit TFerramentas(TnrwPreviewToolbar& Barra) : FBarra(Barra) { FBarra.SetTools(true); }
    ~TFerramentas() { FBarra.SetTools(false); }
    TFerramentas(const TFerramentas&) = delete;
    TFerramentas& operator=(const TFerramentas&) = delete;

private:
    TnrwPreviewToolbar& FBarra;
};
}  // namespace

void TnrwPreviewToolbar::Print() {
    if (fPreview == nullptr) {
        return;
    }
    // Made after the null test, so a strip without a preview never flickers into the printing
    // state; its destructor also runs when PrintReport throws.
    const TFerramentas Ferramentas(*this);
    fPreview->PrintReport(true, 0, 0);
}

void TnrwPreviewToolbar::Exportar(Integer AExportType) {
    // The number comes from a menu item's tag, so it is checked against the first and last format
    // before the cast to TnrwExportType.
    if (fPreview == nullptr || AExportType < nrwexRtf || AExportType > nrwexRtfPuro) {
        return;
    }
    const TFerramentas Ferramentas(*this);
    fPreview->PrintReportTo(static_cast<TnrwExportType>(AExportType), QString(), false, 0, 0, false);
}

// ---- Buttons, zoom and check box ----------------------------------------------------------------

void TnrwPreviewToolbar::cmdOpenClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->OpenReport(QString(), QString());
        }
    });
}

void TnrwPreviewToolbar::cmdPrintClick(TObject*) {
    Safely([this] { Print(); });
}

void TnrwPreviewToolbar::cmdExportClick(TObject*) {
    QWidget* W = cmdExport->Widget();
    if (W == nullptr) {
        return;
    }
    // The lower left corner of the button in screen coordinates, so the menu opens right below it.
    const QPoint P = W->mapToGlobal(QPoint(0, W->height()));
    PopupMenuExport->Popup(P.x(), P.y());
}

// The button is on the strip only between SetTools(true) and SetTools(false), that is, during a
// print or an export started here.
void TnrwPreviewToolbar::cmdCancelClick(TObject*) {
    if (fPreview != nullptr) {
        fPreview->Cancel();
    }
}

void TnrwPreviewToolbar::cmdFirstClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->PageFirst();
        }
    });
}

void TnrwPreviewToolbar::cmdPrevClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->PagePrior();
        }
    });
}

void TnrwPreviewToolbar::cmdNextClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->PageNext();
        }
    });
}

void TnrwPreviewToolbar::cmdLastClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->PageLast();
        }
    });
}

// An index that ZoomFromOrdinal refuses leaves the preview's zoom as it is.
void TnrwPreviewToolbar::cmbZoomClick(TObject*) {
    TnrwZoom Zoom = nrwZoom100;
    if (fPreview != nullptr && nrwFrame::ZoomFromOrdinal(cmbZoom->ItemIndex(), Zoom)) {
        Safely([this, Zoom] { fPreview->SetZoom(Zoom); });
    }
}

void TnrwPreviewToolbar::checkboxInfoAdicionaisClick(TObject*) {
    if (fPreview == nullptr) {
        return;
    }
    Safely([this] {
        // The preview goes first: if it throws, Safely ends the work there and the setting is not
        // written. Without a preview a click saves nothing either.
        fPreview->SetMostrarInformacoesAdicionais(checkboxInfoAdicionais->Checked());
        const auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteBool(IniSecao, IniChaveInfo, checkboxInfoAdicionais->Checked());
        nUtilArquivo::GravarIni(*Ini);
    });
}

void TnrwPreviewToolbar::ExportItemClick(TObject* Sender) {
    if (auto* Item = dynamic_cast<TMenuItem*>(Sender)) {
        Exportar(static_cast<Integer>(Item->Tag()));
    }
}

// ---- Page box, search box and timer -------------------------------------------------------------

void TnrwPreviewToolbar::edtPageChange(TObject*) {
    Integer Pagina = 0;
    if (fPreview == nullptr || !rtl::TryStrToInt(edtPage->Text(), Pagina) ||
        Pagina == fPreview->PageNumber()) {
        return;
    }
    fPreview->ClearLocateCache();
    fPreview->SetPageNumber(Pagina);
}

// Puts the real page number back over whatever was left in the box: abc typed on page 7 becomes 7
// again. With no pages the text stays.
void TnrwPreviewToolbar::edtPageExit(TObject*) {
    if (fPreview != nullptr && fPreview->PageCount() > 0) {
        edtPage->SetText(QString::number(fPreview->PageNumber()));
    }
}

void TnrwPreviewToolbar::edtLocateChange(TObject*) {
    // Switching the timer off and on starts its interval anew, so the search runs only once
    // SearchDelay has passed since the last change and not for each letter.
    Timer->SetEnabled(false);
    Timer->SetEnabled(true);
}

void TnrwPreviewToolbar::edtLocateEnter(TObject*) {
    edtLocate->SelectAll();
}

void TnrwPreviewToolbar::cmdLocatePriorClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->LocatePrior();
        }
    });
}

void TnrwPreviewToolbar::cmdLocateNextClick(TObject*) {
    Safely([this] {
        if (fPreview != nullptr) {
            fPreview->LocateNext();
        }
    });
}

void TnrwPreviewToolbar::TimerTimer(TObject*) {
    // Stopped first, so that one pause in typing gives one search. The colour goes back to black
    // before the search, which clears the red of an earlier miss; only a new miss sets it again,
    // with a beep.
    Timer->SetEnabled(false);
    edtLocate->Font()->SetColor(clBlack);
    if (fPreview == nullptr) {
        return;
    }
    if (!fPreview->LocateFromShownPage(edtLocate->Text())) {
        edtLocate->Font()->SetColor(clRed);
        rtl::MessageBeep();
    }
}

// ---- The preview's side -------------------------------------------------------------------------

void TnrwPreview::UpdateToolbar() {
    if (fToolbar == nullptr) {
        return;
    }
    TnEdit* Caixa = fToolbar->edtPage;
    if (fPageCount > 0) {
        const QString Texto = QString::number(fPageNumber);
        // The box is written only when its text differs, so a number the user is typing is not
        // disturbed when it already matches: on page 7 the text 7 stays, while 07 is rewritten. If
        // the box has the focus the new number is selected, and the next digit typed replaces it.
        if (Caixa->Text() != Texto) {
            Caixa->SetText(Texto);
            if (Caixa->Focused()) {
                Caixa->SelectAll();
            }
        }
        fToolbar->labPage->SetCaption(QStringLiteral("de %1").arg(fPageCount));
    } else {
        Caixa->SetText(QString());
        fToolbar->labPage->SetCaption(QStringLiteral("Pronto"));
    }
    // A zoom whose ordinal lies past the end of the list has no entry to select, so the previous
    // selection stays.
    if (fZoom < fToolbar->cmbZoom->Items()->Count()) {
        fToolbar->cmbZoom->SetItemIndex(fZoom);
    }
}
