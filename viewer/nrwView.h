#pragma once
// TnrwPreviewToolbar: the button strip above a preview: open, print, export (a menu of the
// formats), cancel, page navigation with a page box, zoom list, the additional-information check
// box and the incremental search box with previous/next buttons. Disabled without a preview.
//
//   auto* Barra = new TnrwPreviewToolbar(Form);
//   Barra->SetParent(Form);
//   Barra->SetAlign(alTop);
//   Barra->SetPreview(Preview);      // enables it; the preview keeps its boxes up to date
//
// The zoom list is filled when the strip is created and again by Loaded. Print and Exportar
// put the tools back whatever happens and let the preview's exceptions go on to the caller;
// the buttons' clicks hand them to the application's handler.
#include <QString>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/StdCtrls.h"

class TComboBox;
class TLabel;
class TPopupMenu;
class TShape;
class TSpeedButton;
class TnEdit;
class TnTimer;
class TBevel;
class TnrwPreview;

namespace nrwView {
// The viewer's glyph Name (":/TnpqBitmap/<Name>", our own drawings on a magenta background) on
// Button, NumGlyphs images side by side; the button keeps its glyph when there is no such image.
void LoadGlyph(TSpeedButton* Button, const char* Name, Integer NumGlyphs = 1);
}  // namespace nrwView

class TnrwPreviewToolbar : public TPanel {
    TARNEX_CLASS(TnrwPreviewToolbar, TPanel)
public:
    // Interval of the incremental search after the last change of the search box.
    static constexpr Integer SearchDelay = 300;

    explicit TnrwPreviewToolbar(TComponent* AOwner = nullptr);
    ~TnrwPreviewToolbar() override;

    void Loaded() override;

    TnrwPreview* Preview() const { return fPreview; }
    // Unbinds the previous preview, binds Value (enabled exactly when bound) and reads the
    // check box from the program's ini file.
    void SetPreview(TnrwPreview* Value);
    // While printing or exporting: the navigation, open, print and export buttons disabled, the
    // zoom hidden, the cancel button shown after the export button.
    void SetTools(bool bPrinting);
    // The print dialog and printing of the bound preview.
    void Print();
    // The export of the bound preview to the format of that ordinal of TnrwExportType.
    void Exportar(Integer AExportType);

    // Handlers of the page box, the search box, the search buttons and the timer.
    void edtPageChange(TObject* Sender);
    void edtPageExit(TObject* Sender);
    void edtLocateChange(TObject* Sender);
    void edtLocateEnter(TObject* Sender);
    void cmdLocatePriorClick(TObject* Sender);
    void cmdLocateNextClick(TObject* Sender);
    // The incremental search from the shown page on; the box black when found, else red and a beep.
    void TimerTimer(TObject* Sender);

    // Controls the preview and the tests reach.
    TLabel* labPage = nullptr;
    TnEdit* edtPage = nullptr;
    TLabel* labLocate = nullptr;
    TnEdit* edtLocate = nullptr;
    TComboBox* cmbZoom = nullptr;
    TnTimer* Timer = nullptr;

    TSpeedButton* cmdCancel = nullptr;
    TLabel* labZoom = nullptr;
    TLabel* labPageCaption = nullptr;
    TSpeedButton* cmdLast = nullptr;
    TSpeedButton* cmdNext = nullptr;
    TSpeedButton* cmdPrev = nullptr;
    TSpeedButton* cmdFirst = nullptr;
    TSpeedButton* cmdPrint = nullptr;
    TSpeedButton* cmdExport = nullptr;
    TSpeedButton* cmdOpen = nullptr;
    TSpeedButton* cmdLocateNext = nullptr;
    TSpeedButton* cmdLocatePrior = nullptr;
    TCheckBox* checkboxInfoAdicionais = nullptr;
    TPopupMenu* PopupMenuExport = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The search group follows the strip's width (LayoutSearch).
    void Resize() override;

private:
    // Private members of nrwView.cpp go here.
    // Places the left-hand chain from the open button on; the cancel button takes its place
    // in it only while it is on the strip, the zoom label and list only while shown.
    void LayoutButtons();
    // Places the search label, box and buttons by the right edge, never over the chain, whose
    // right edge is AfterChain.
    void LayoutSearch(Integer AfterChain);
    // "25%" .. "200%", one per TnrwZoom, "40%" selected.
    void FillZoomList();
    void cmdOpenClick(TObject* Sender);
    void cmdPrintClick(TObject* Sender);
    void cmdExportClick(TObject* Sender);
    void cmdCancelClick(TObject* Sender);
    void cmdFirstClick(TObject* Sender);
    void cmdPrevClick(TObject* Sender);
    void cmdNextClick(TObject* Sender);
    void cmdLastClick(TObject* Sender);
    void cmbZoomClick(TObject* Sender);
    void checkboxInfoAdicionaisClick(TObject* Sender);
    void ExportItemClick(TObject* Sender);
    TBevel* bevTop = nullptr;
    TShape* bevBottom = nullptr;
    // (end of nrwView.cpp's members)
    TnrwPreview* fPreview = nullptr;
};
