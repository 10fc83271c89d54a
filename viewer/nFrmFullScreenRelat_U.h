#pragma once
// TnFrmFullScreenRelat: the pages of an open report full screen, one, two or four at a time,
// with previous/next strips at the left and right edges and a column of view buttons. The
// preview shows it modally (TnrwPreview::ShowFullScreen, Ctrl+F11):
//
//   std::unique_ptr<TnFrmFullScreenRelat> F(rtl::CreateForm<TnFrmFullScreenRelat>(Preview));
//   F->SetPreview(Preview);
//   F->ShowModal();
//
// It borrows the preview's painting: for each page shown it sets the preview's zoom and page and
// copies the preview's page bitmap into one of its images (each image's Tag is the page it
// shows, 0 for none). Closing gives the preview back the zoom and page it had.
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"
#include "ui/nFrmFullScreenBase_U.h"
#include "viewer/nrwFrame.h"

class TNotebook;
class TnAction;
class TnImage;
class TnPanel;
class TnSpeedButton;
class TnrwPreview;

TARNEX_ENUM(TnFullScreenView, fsvSingle, fsvDual, fsvTetra)

class TnFrmFullScreenRelat : public TnFrmFullScreenBase {
    TARNEX_CLASS(TnFrmFullScreenRelat, TnFrmFullScreenBase)
public:
    explicit TnFrmFullScreenRelat(TComponent* AOwner = nullptr);
    ~TnFrmFullScreenRelat() override;

    // The zoom of a view on a screen Altura pixels high: Trunc((Round(Altura / k) - 25) / 5),
    // k 10.8, 14.6 and 22.8, kept within the 36 steps.
    static TnrwZoom ZoomDaVisao(TnFullScreenView Visao, Integer Altura);

    // Remembers the preview with its page and zoom (nullptr changes nothing).
    void SetPreview(TnrwPreview* Value);
    TnrwPreview* Preview() const { return FPreview; }
    // The view of the button that is down.
    TnFullScreenView Visao() const;

    // The base's creation, then the images laid out.
    void FormCreate(TObject* Sender) override;
    // The base's part, then MostrarRelat.
    void OnCompleteShow() override;
    // Shows the current view from the preview's page on.
    void MostrarRelat(TObject* Sender = nullptr);
    // One screen forward or back.
    void MostrarNextRelat(bool Next);
    void FormResize(TObject* Sender);
    // Lays out the images of the three pages from the notebook's size.
    void ResizeImages();
    // The preview's zoom and page as they were.
    void FormClose(TObject* Sender, TCloseAction& Action);
    // A dual or tetra image: its page alone in single view.
    void nImageDblClick(TObject* Sender);
    // Over a side strip: raised bevels on it.
    void nPanelSideMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    // Over the form, the notebook or the button column: both strips flat.
    void FormMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void actNextPageExecute(TObject* Sender);
    void actPreviousPageExecute(TObject* Sender);
    void actSingleViewExecute(TObject* Sender);
    void actDualViewExecute(TObject* Sender);
    void actTetraViewExecute(TObject* Sender);

    TnAction* actNextPage = nullptr;
    TnAction* actPreviousPage = nullptr;
    TNotebook* Notebook = nullptr;
    TnImage* nImageDual1 = nullptr;
    TnImage* nImageDual2 = nullptr;
    TnImage* nImageTetra1 = nullptr;
    TnImage* nImageTetra2 = nullptr;
    TnImage* nImageTetra3 = nullptr;
    TnImage* nImageTetra4 = nullptr;
    TnAction* actSingleView = nullptr;
    TnAction* actDualView = nullptr;
    TnAction* actTetraView = nullptr;
    TnPanel* nPanelPrior = nullptr;
    TnPanel* nPanelNext = nullptr;
    TnImage* nImageSingle = nullptr;
    TnPanel* nPanelMenu = nullptr;
    TnSpeedButton* nSpeedButtonSingle = nullptr;
    TnSpeedButton* nSpeedButtonDual = nullptr;
    TnSpeedButton* nSpeedButtonTetra = nullptr;

private:
    TnAction* NovaAcao(const QString& Nome, void (TnFrmFullScreenRelat::*Executar)(TObject*));
    TnPanel* NovaFaixa(const QString& Nome, const QString& Texto, TAlign Alinhamento);
    TnImage* NovaImagem(TWinControl* Pagina, const QString& Nome, Integer X, Integer Y, bool Duplo);
    // A view button at Y with the viewer's glyph Glifo.
    TnSpeedButton* NovoBotao(const QString& Nome, Integer Y, TnAction* Acao, const char* Glifo);
    // Checks Acao among the view actions and puts Botao down.
    void Marcar(TnAction* Acao, TnSpeedButton* Botao);
    // The preview's zoom for the view (which repaints its page bitmap).
    void AplicarZoom(TnFullScreenView Visao);
    // Image takes the preview's page bitmap and page number.
    void Copiar(TnImage* Imagem);
    static void Esvaziar(TnImage* Imagem);

    Integer FOldPageNumber = 0;
    Integer FOldZoom = 0;
    TnrwPreview* FPreview = nullptr;
};
