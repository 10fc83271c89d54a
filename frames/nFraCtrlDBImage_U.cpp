/*
 * Binds a picture control to a field and fills it from a file the user picks. The button, or
 * Alt+Down in the picture, asks for a file name, puts the record in edit mode and hands over to
 * CarregarArquivo, which checks the file and loads it either directly or through a reduced
 * temporary copy. The dataset and field setters pass each change to both the base frame and the
 * picture control, so the two stay on the same source.
 */
#include "frames/nFraCtrlDBImage_U.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilModulo.h"
#include "frames/nUtilImagem.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "ui/nDBImage_U.h"
#include "ui/nLabel_U.h"
#include "ui/nSpeedButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBImage) {}

TnFraCtrlDBImage::TnFraCtrlDBImage(TComponent* AOwner) : TnFraControle(AOwner) {
    SetHeight(105);
    nSpeedButton = new TnSpeedButton(this);
    nSpeedButton->SetName(QStringLiteral("nSpeedButton"));
    nSpeedButton->SetParent(this);
    nSpeedButton->SetBounds(174, 2, 19, 19);
    nSpeedButton->SetCaption(QStringLiteral("..."));
    nSpeedButton->OnClick = MakeEvent(this, &TnFraCtrlDBImage::nSpeedButtonClick);
    nDBImage = new TnDBImage(this);
    nDBImage->SetName(QStringLiteral("nDBImage"));
    nDBImage->SetParent(this);
    nDBImage->SetBounds(64, 0, 105, 105);
    nDBImage->SetTabOrder(1);
    nDBImage->OnKeyDown = MakeEvent(this, &TnFraCtrlDBImage::nDBImageKeyDown);
    nDBImage->OnKeyPress = MakeEvent(this, &TnFraCtrlDBImage::ControlKeyPress);
}

TWinControl* TnFraCtrlDBImage::GetControl() const {
    return nDBImage;
}

// Null until the constructor has made the picture control, and null is a normal answer that
// GetFrameText allows for.
TField* TnFraCtrlDBImage::Field() const {
    return nDBImage != nullptr ? nDBImage->Field() : nullptr;
}

TDataSource* TnFraCtrlDBImage::DataSource() const {
    return nDBImage->DataSource();
}

void TnFraCtrlDBImage::SetDataSource(TDataSource* Value) {
    TnFraControle::SetDataSource(Value);
    nDBImage->SetDataSource(Value);
}

void TnFraCtrlDBImage::SetarField(TField* AField) {
    nDBImage->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraControle::SetarField(AField);
}

// With no field bound, the control's own name takes the label's place.
QString TnFraCtrlDBImage::GetFrameText() const {
    TField* F = Field();
    return QStringLiteral("(") + (F != nullptr ? F->DisplayLabel() : nDBImage->Name()) + QStringLiteral(")");
}

void TnFraCtrlDBImage::Clear() {
    TnFraControle::Clear();
    nDBImage->ClearPicture();
}

void TnFraCtrlDBImage::Alinhar(Integer ALabelWidth) {
    TnFraControle::Alinhar(ALabelWidth);
    nSpeedButton->SetLeft(nDBImage->Left() + nDBImage->Width());
}

// Alt must be the sole modifier for Down to press the button; Key is then zeroed so the stroke is
// not used again. Enter is replayed as a carriage return through ControlKeyPress, which gives it
// the same handling as a typed character.
void TnFraCtrlDBImage::nDBImageKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    ControlKeyDown(Sender, Key, Shift);
    if (nSpeedButton->Enabled() && Shift == TShiftState{ssAlt} && Key == VK_DOWN) {
        nSpeedButton->Click();
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        QChar C(u'\r');
        ControlKeyPress(Sender, C);
    }
}

void TnFraCtrlDBImage::nSpeedButtonClick(TObject*) {
    const TnPerModulo Modulo = nUtilModulo::PegarModuloAtual();
    const bool SomenteJpg = Modulo == TnPerModulo(50) || Modulo == TnPerModulo(52);
    const QString Filtro = SomenteJpg ? QStringLiteral("Jpeg|*.jpg;*.jpeg")
                                      : QStringLiteral("Jpeg|*.jpg;*.jpeg|Bitmap|*.bmp");
    if (!nUtilArquivo::SelecionarArquivo(FNomeArquivo, Filtro, QStringLiteral("jpg"),
                                         QStringLiteral("Selecione uma imagem para ") + nLabel->Caption(), QString(),
                                         false)) {
        return;
    }
    // Edit mode is asked for after the file is chosen, so cancelling the dialog leaves the record
    // untouched. When the link refuses to edit, nothing is loaded.
    if (!nDBImage->DataLink()->Edit()) {
        return;
    }
    CarregarArquivo(FNomeArquivo, SomenteJpg);
}

void TnFraCtrlDBImage::CarregarArquivo(const QString& AArquivo, bool ASomenteJpg) {
    const QFileInfo Info(AArquivo);
    if (ASomenteJpg && QStringLiteral(".") + Info.suffix().toUpper() != QStringLiteral(".JPG")) {
        throw EnFraControle(this, QStringLiteral("Aceita somente fotos em jpg."));
    }
    // The dimensions are checked before the picture is loaded into the control. A side equal to
    // LadoMaximo still passes.
    const QSize Lado = QImageReader(AArquivo).size();
    if (Lado.width() > nUtilImagem::LadoMaximo || Lado.height() > nUtilImagem::LadoMaximo) {
        throw EnFraControle(this, QString::fromUtf8(nUtilImagem::MsgImagemGrande));
    }
    TnFieldDefinicao* Def = FieldDefinicao();
    bool Ok = false;
    const Integer Largura =
        Def != nullptr ? Def->NomesValores()->Values(QStringLiteral("largura")).trimmed().toInt(&Ok) : 0;
    // No definition, a missing or non-numeric "largura" and the value -1 all load the file as it
    // is; "largura=800" goes on to the temporary copy.
    if (!Ok || Largura == -1) {
        nDBImage->LoadFromFile(AArquivo);
        return;
    }
    // A private copy: created exclusively (mode 0600) in the temporary folder, removed after loading.
    const QString Pasta = QDir::tempPath() + QDir::separator();
    const QString Nome = nUtil::GerarNomeArquivoTemp(Pasta, QStringLiteral("img"), Info.suffix());
    if (Nome == QStringLiteral("failed")) {
        throw EnFraControle(this, QStringLiteral("Não foi possível criar o arquivo temporário."));
    }
    const QString Copia = Pasta + Nome;
    // Declared before the two QFile objects and so destroyed after them: both files are closed
    // when the copy is deleted, also when an exception leaves the method.
    struct TRemover {
        QString Arquivo;
        ~TRemover() { QFile::remove(Arquivo); }
    } Remover{Copia};
    QFile Destino(Copia);
    QFile Origem(AArquivo);
    if (!Origem.open(QIODevice::ReadOnly) || !Destino.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        Destino.write(Origem.readAll()) < 0) {
        throw EnFraControle(this, QStringLiteral("Não foi possível copiar o arquivo \"%1\".").arg(AArquivo));
    }
    // Closing writes out what is still buffered; ReduzirJPEG works on the file by its name and
    // needs it complete.
    Destino.close();
    nUtilImagem::ReduzirJPEG(Copia, Largura);
    nDBImage->LoadFromFile(Copia);
}
