/*
 * Builds the report viewer's window in code and keeps it in step with its preview control. The
 * constructor makes the preview and the toolbar and binds the events; FormCreate later restores
 * the zoom and opens the report from the command line, so it relies on both controls being there.
 * The zoom travels from one run to the next through the settings file: FormDestroy writes the
 * box's index and RestoreZoom reads it back. The remaining handlers answer the preview's events,
 * setting the caption and moving the escape-sequence sets to and from their file.
 */
#include "apps/lorvik/frmPreview.h"

#include <QFileInfo>
#include <exception>

#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Registro.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/nrwFrame.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwView.h"

namespace {

const QString SecaoPreview = QStringLiteral("Preview");
const QString ChaveZoom = QStringLiteral("ZOOM");
const QString Titulo = QStringLiteral("Visualizador de Relatórios");

}  // namespace

TARNEX_IMPLEMENT_CLASS(TfrmPreview) {
    P.Method("FormCreate", &TfrmPreview::FormCreate);
    P.Method("FormDestroy", &TfrmPreview::FormDestroy);
    P.Method("FormKeyDown", &TfrmPreview::FormKeyDown);
    P.Method("nrwPreviewOpenReport", &TfrmPreview::nrwPreviewOpenReport);
    P.Method("nrwPreviewPageChange", &TfrmPreview::nrwPreviewPageChange);
    P.Method("nrwPreviewLoadScapes", &TfrmPreview::nrwPreviewLoadScapes);
    P.Method("nrwPreviewSaveScapes", &TfrmPreview::nrwPreviewSaveScapes);
}

TfrmPreview::TfrmPreview(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmPreview"));
    SetCaption(Titulo);
    SetBounds(158, 107, 832, 564);
    SetPosition(poScreenCenter);
    // Lets the form see a key before the focused control does; without it FormKeyDown would miss
    // keys typed while a child control has the focus.
    SetKeyPreview(true);
    Font()->SetName(QStringLiteral("System"));
    Font()->SetHeight(-13);
    // Only bound here: the handler runs after construction, when both controls that it uses exist.
    OnCreate = MakeEvent(this, &TfrmPreview::FormCreate);
    OnDestroy = MakeEvent(this, &TfrmPreview::FormDestroy);
    OnKeyDown = MakeEvent(this, &TfrmPreview::FormKeyDown);

    nrwPreview = new TnrwPreview(this);
    nrwPreview->SetName(QStringLiteral("nrwPreview"));
    nrwPreview->SetParent(this);
    nrwPreview->SetAlign(alClient);
    nrwPreview->SetZoom(nrwZoom100);
    nrwPreview->OnOpenReport = MakeEvent(this, &TfrmPreview::nrwPreviewOpenReport);
    nrwPreview->OnPageChange = MakeEvent(this, &TfrmPreview::nrwPreviewPageChange);
    nrwPreview->OnLoadScapes = MakeEvent(this, &TfrmPreview::nrwPreviewLoadScapes);
    nrwPreview->OnSaveScapes = MakeEvent(this, &TfrmPreview::nrwPreviewSaveScapes);

    nrwPreviewToolbar1 = new TnrwPreviewToolbar(this);
    nrwPreviewToolbar1->SetName(QStringLiteral("nrwPreviewToolbar1"));
    nrwPreviewToolbar1->SetParent(this);
    nrwPreviewToolbar1->SetAlign(alTop);
    nrwPreviewToolbar1->SetHeight(34);
    // Form streaming calls Loaded once a control's properties are read. This toolbar is built in
    // code, so the call is made by hand, before the preview is attached.
    nrwPreviewToolbar1->Loaded();
    nrwPreviewToolbar1->SetPreview(nrwPreview);
}

// The form owns both controls and the base destructor frees them, so FormDestroy, run from here,
// can still read the zoom box.
TfrmPreview::~TfrmPreview() {
    // OnDestroy is bound to this class: run it while this part still exists.
    BeforeDestruction();
}

// The product name in the file name keeps the settings of different products in one folder apart.
// ScapesFileName has no such part, so those programs share one set of escape sequences.
QString TfrmPreview::SettingsFileName() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) +
           nUtil::PegarVersionInfo(QStringLiteral("ProductName")) + QStringLiteral(".ParamRelatorio.ini");
}

QString TfrmPreview::ScapesFileName() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("ESC-Sequencia.ini");
}

void TfrmPreview::RegisterFileType() {
    const QString Tipo = QStringLiteral("Lorvik");
    const QString Extensao = QStringLiteral("nhz");
    // Must stay the same switch that FormCreate looks for in the second argument.
    const QString Imprimir = QStringLiteral("/p");
    try {
        if (!nUtilArquivo::ExtensaoAssociada(QString(), Tipo, rtl::ParamStr(0), Extensao, Imprimir))
            nUtilArquivo::AssociarExtensao(QString(), Tipo, rtl::ParamStr(0), Extensao, Imprimir);
    } catch (...) {
        // A user without rights to the class keys or the desktop folders still gets the viewer.
    }
}

void TfrmPreview::FormCreate(TObject*) {
    // As the platform creates forms: an exception of the handler is shown and the form stays.
    rtl::Application().SafeCall([this] {
        RegisterFileType();
        // Shown before the steps that may fail, so an error while opening the report leaves a
        // visible window behind.
        Show();
        // Comes before OpenReport, so the report from the command line opens with the stored zoom
        // already chosen.
        RestoreZoom();
        const QString Relatorio = rtl::ParamStr(1);
        if (!Relatorio.isEmpty()) {
            nrwPreview->OpenReport(Relatorio, QString());
            // Reached only when OpenReport did not throw. SameText ignores case, so "/P" prints as
            // well.
            if (rtl::SameText(rtl::ParamStr(2), QStringLiteral("/p")))
                nrwPreviewToolbar1->Print();
        }
    });
}

void TfrmPreview::RestoreZoom() {
    TComboBox* Zoom = nrwPreviewToolbar1->cmbZoom;
    if (Zoom == nullptr)
        return;
    Integer Indice = -1;
    try {
        const QString Arquivo = SettingsFileName();
        const auto Ini =
            nUtilArquivo::AbrirIni(QFileInfo(Arquivo).absolutePath(), QFileInfo(Arquivo).fileName());
        // With nothing stored, as on a first run, the method ends before the pick handler and the
        // zoom set in the constructor stays.
        if (!Ini->SectionExists(SecaoPreview) || !Ini->ValueExists(SecaoPreview, ChaveZoom))
            return;
        // The box's current index is the default, so text that is no number picks again the step
        // already shown.
        Indice = Ini->ReadInteger(SecaoPreview, ChaveZoom, Zoom->ItemIndex());
    } catch (...) {
        return;  // an unreadable file leaves the form's zoom
    }
    // Valor only receives the converted step; the test needs just the return value, since the box
    // works by index. A negative number passes the comparison with the item count, so refusing it
    // is up to ZoomFromOrdinal.
    TnrwZoom Valor;
    // Anything that is no zoom step leaves the box, and so the form's 100 %.
    if (Indice < Zoom->Items()->Count() && nrwFrame::ZoomFromOrdinal(Indice, Valor))
        Zoom->SetItemIndex(Indice);
    // The box's pick handler makes the preview take the zoom.
    if (Zoom->OnClick.Assigned())
        Zoom->Click();
    else
        Zoom->OnChange(Zoom);
}

void TfrmPreview::FormDestroy(TObject*) {
    const TComboBox* Zoom = nrwPreviewToolbar1->cmbZoom;
    if (Zoom == nullptr)
        return;
    // This runs inside the destructor, where an escaping exception would end the program. Standard
    // exceptions are therefore reported on the spot and others are dropped.
    try {
        const QString Arquivo = SettingsFileName();
        const auto Ini =
            nUtilArquivo::AbrirIni(QFileInfo(Arquivo).absolutePath(), QFileInfo(Arquivo).fileName());
        Ini->WriteInteger(SecaoPreview, ChaveZoom, Zoom->ItemIndex());
        nUtilArquivo::GravarIni(*Ini);
    } catch (std::exception& E) {
        rtl::Application().HandleException(E, this);
    } catch (...) {
        // Nothing leaves the form's destruction.
    }
}

// Key is handed on by reference, so a change the preview makes to it, such as clearing a key it
// has used, reaches the form's caller too.
void TfrmPreview::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    nrwPreview->FormKeyDown(Sender, Key, Shift);
}

void TfrmPreview::nrwPreviewOpenReport(TObject*) {
    // The name as the file system has it: Linux names are case-sensitive.
    SetCaption(Titulo + QStringLiteral(": ") + QFileInfo(nrwPreview->FileName()).absoluteFilePath());
}

// While pages remain, as on an ordinary page change, the caption set by nrwPreviewOpenReport is
// kept.
void TfrmPreview::nrwPreviewPageChange(TObject*) {
    if (nrwPreview->PageCount() == 0)
        SetCaption(Titulo);
}

// The event passes a plain TObject; the cast makes a null or an object of another type a no-op,
// here and in nrwPreviewSaveScapes.
void TfrmPreview::nrwPreviewLoadScapes(TObject* _AScapesList) {
    if (auto* Lista = dynamic_cast<TnrwScapesList*>(_AScapesList))
        Lista->LoadFromFile(ScapesFileName());
}

void TfrmPreview::nrwPreviewSaveScapes(TObject* _AScapesList) {
    if (const auto* Lista = dynamic_cast<const TnrwScapesList*>(_AScapesList))
        Lista->SaveToFile(ScapesFileName());
}

void TfrmPreview::DoClose(TCloseAction& Action) {
    // The base call goes first because it may change Action. caNone means the close was refused,
    // so the message loop must go on; a preview that is not the main form closes without ending
    // the program.
    TForm::DoClose(Action);
    if (Action != caNone && rtl::Application().MainForm() == this)
        rtl::Application().Terminate();
}
