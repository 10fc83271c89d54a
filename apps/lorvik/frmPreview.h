#pragma once
// TfrmPreview: Lorvik's main window, a preview under its toolbar. On creation it registers the
// program for .nhz files (when they are not registered for it already), shows itself, restores
// the zoom of the last run and opens the report named on the command line (printing it at once
// with "/p" as second argument); on destruction it stores the zoom. The window's caption names the
// open file (as the file system spells it), and only the title while no report is open; the
// escape-sequence sets live beside the program and every key of the window reaches the preview
// first.
//
//   auto* Form = rtl::CreateForm<TfrmPreview>(nullptr);   // FormCreate runs here
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"

class TnrwPreview;
class TnrwPreviewToolbar;

class TfrmPreview : public TForm {
    TARNEX_CLASS(TfrmPreview, TForm)
public:
    explicit TfrmPreview(TComponent* AOwner = nullptr);
    ~TfrmPreview() override;

    // Settings file: program folder + the version information's product name +
    // ".ParamRelatorio.ini"; section "Preview", key "ZOOM" (the zoom box's item index).
    static QString SettingsFileName();
    // Escape-sequence sets: program folder + "ESC-Sequencia.ini".
    static QString ScapesFileName();
    // The association of .nhz with the running program (registry stand-in and desktop files),
    // written when missing or naming another program; any failure is swallowed.
    static void RegisterFileType();

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void nrwPreviewOpenReport(TObject* Sender);
    // With no report left (closed, or an opening that failed): the caption is the title alone.
    void nrwPreviewPageChange(TObject* Sender);
    void nrwPreviewLoadScapes(TObject* _AScapesList);
    void nrwPreviewSaveScapes(TObject* _AScapesList);

    TnrwPreview* nrwPreview = nullptr;
    TnrwPreviewToolbar* nrwPreviewToolbar1 = nullptr;

protected:
    // The zoom box's index from the settings file (an unreadable file or a value that is no
    // zoom step leaves it), then the box's pick handler.
    void RestoreZoom();
    // Closing the main form ends the message loop, as on the platform.
    void DoClose(TCloseAction& Action) override;
};
