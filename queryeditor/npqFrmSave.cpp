#include "queryeditor/npqFrmSave.h"

#include <QImage>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFormParts.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqSave) {}

namespace {
using npqFormParts::NewControl;

TButton* NewButton(TForm* Form, const char* Name, const QString& Caption, Integer Left, TModalResult Result) {
    auto* Button = NewControl<TButton>(Form, Form, Name, Left, 88, 89, 25);
    Button->SetCaption(Caption);
    Button->SetModalResult(Result);
    Button->SetTabStop(true);
    return Button;
}

// One of our pictures at 8, 8, sized to it; its bottom-left colour shows the form through.
TImage* NewPicture(TForm* Form, const char* Name, const char* Resource) {
    auto* Image = NewControl<TImage>(Form, Form, Name, 8, 8, 32, 32);
    Image->SetAutoSize(true);
    const QImage Picture(QStringLiteral(":/TnpqBitmap/") + QLatin1String(Resource));
    if (!Picture.isNull()) {
        TBitmap Bitmap;
        Bitmap.AssignImage(Picture);
        Bitmap.SetTransparent(true);
        Image->Picture()->SetBitmap(&Bitmap);
    }
    return Image;
}

// The options start under the message, right of the picture, and reach the window's edge: at
// the original's 104 and 153 pixels our sans-serif face cut their captions.
TRadioButton* NewOption(TForm* Form, const char* Name, const QString& Caption, Integer Top) {
    auto* Option = NewControl<TRadioButton>(Form, Form, Name, 48, Top, 241, 17);
    Option->SetCaption(Caption);
    return Option;
}
}  // namespace

TfrmnpqSave::TfrmnpqSave(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpDialog(this, "frmnpqSave", QStringLiteral("Salvar Método"));
    SetClientWidth(297);
    SetClientHeight(119);

    // Tab order: Sim, Não, Cancelar.
    cmdOK = NewButton(this, "cmdOK", QStringLiteral("&Sim"), 8, mrOk);
    cmdNo = NewButton(this, "cmdNo", QStringLiteral("&Não"), 104, mrNo);
    cmdNo->OnClick = MakeEvent(this, &TfrmnpqSave::cmdNoClick);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 200, mrCancel);
    cmdCancel->OnClick = MakeEvent(this, &TfrmnpqSave::cmdCancelClick);

    labMsg = NewControl<TLabel>(this, this, "labMsg", 48, 8, 113, 13);
    labMsg->SetWordWrap(true);
    labMsg->SetCaption(QStringLiteral("Salvar mudanças para:"));

    imgForm = NewPicture(this, "imgForm", "npq_SAVE_FORM");
    imgFile = NewPicture(this, "imgFile", "npq_SAVE_FILE");
    optForm = NewOption(this, "optForm", QStringLiteral("um componente em uma forma?"), 32);
    optForm->OnClick = MakeEvent(this, &TfrmnpqSave::optFormClick);
    optFile = NewOption(this, "optFile", QStringLiteral("um arquivo de sistema operacional?"), 56);
    optFile->OnClick = MakeEvent(this, &TfrmnpqSave::optFileClick);
    optForm->SetChecked(true);  // runs optFormClick
}

TfrmnpqSave::~TfrmnpqSave() {
    optForm->OnClick.Clear();
    optFile->OnClick.Clear();
}

void TfrmnpqSave::optFormClick(TObject*) {
    Status = 1;
    imgForm->SetVisible(true);
    imgFile->SetVisible(false);
}

void TfrmnpqSave::optFileClick(TObject*) {
    Status = 2;
    imgForm->SetVisible(false);
    imgFile->SetVisible(true);
}

void TfrmnpqSave::cmdNoClick(TObject*) {
    Status = 3;
}

void TfrmnpqSave::cmdCancelClick(TObject*) {
    Status = 0;
}

void TfrmnpqSave::DoClose(TCloseAction& Action) {
    // Only "&Sim" and "&Não" answer with a save choice; any other close is a cancel.
    if (ModalResult() != mrOk && ModalResult() != mrNo) {
        Status = 0;
    }
    inherited::DoClose(Action);
}
