/*
 * Ties a file to a record: the visible edit shows the file's name, and a blob field of the same
 * record holds the bytes. The constructor builds the popup menu and binds its items to the click
 * methods, which reach the bytes through CampoBlob. Importing and clearing first ask the edit's
 * data link for edit mode, while exporting, opening and printing only read the record. Opening and
 * printing go through a copy in a temporary folder. A second data link follows the content field
 * and refreshes the label beside the button.
 */
#include "frames/nFraCtrlDBEditActBlob_U.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

#include "core/nTipos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilMini/Modos.h"
#include "data/datasets/nDM_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Menus.h"
#include "ui/nDBEdit_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nSpeedButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEditActBlob) {
    P.Method("Importar1Click", &TnFraCtrlDBEditActBlob::Importar1Click);
    P.Method("Exportar1Click", &TnFraCtrlDBEditActBlob::Exportar1Click);
    P.Method("Limpar1Click", &TnFraCtrlDBEditActBlob::Limpar1Click);
    P.Method("Abrir1Click", &TnFraCtrlDBEditActBlob::Abrir1Click);
    P.Method("Imprimir1Click", &TnFraCtrlDBEditActBlob::Imprimir1Click);
}

namespace {
// Captions and masks alternate between the bars, and a semicolon joins the masks of one entry.
const QString FiltroPadrao = QStringLiteral("PDF|*.pdf|Jpeg|*.jpg;*.jpeg|Bitmap|*.bmp|Todos|*.*");

// The progress of the dataset's data module, when it belongs to one.
InFraProgresso* ProgressoDe(TDataSet* ADataSet) {
    // A dataset whose owner is not a TnDM gives null, and the import then runs without progress.
    auto* DM = ADataSet != nullptr ? dynamic_cast<TnDM*>(ADataSet->Owner()) : nullptr;
    return DM != nullptr ? DM->Progresso() : nullptr;
}
}  // namespace

TnFraCtrlDBEditActBlob::TnFraCtrlDBEditActBlob(TComponent* AOwner)
    : TnFraCtrlDBEditAcao(AOwner), FInfoLink(std::make_unique<TFieldDataLink>()) {
    DBTextInfo = new TnLabel(this);
    DBTextInfo->SetName(QStringLiteral("DBTextInfo"));
    DBTextInfo->SetParent(this);
    DBTextInfo->SetAutoSize(false);
    DBTextInfo->SetBounds(0, 5, 89, 17);
    DBTextInfo->SetCaption(QString());
    FInfoLink->OnDataChange = MakeEvent(this, &TnFraCtrlDBEditActBlob::MostrarInfo);

    nPopupMenuMais = new TnPopupMenu(this);
    nPopupMenuMais->SetName(QStringLiteral("nPopupMenuMais"));
    // Items are appended in the order of the calls below, so that order is the menu's. The null
    // handler is for the separator, whose caption is "-".
    const auto Item = [this](const char* ANome, const char* ACaption, void (TnFraCtrlDBEditActBlob::*AClick)(TObject*)) {
        auto* I = new TMenuItem(this);
        I->SetName(QString::fromLatin1(ANome));
        I->SetCaption(QString::fromLatin1(ACaption));
        if (AClick != nullptr) {
            I->OnClick = MakeEvent(this, AClick);
        }
        nPopupMenuMais->Items()->Add(I);
        return I;
    };
    Importar1 = Item("Importar1", "Importar", &TnFraCtrlDBEditActBlob::Importar1Click);
    Exportar1 = Item("Exportar1", "Exportar", &TnFraCtrlDBEditActBlob::Exportar1Click);
    Limpar1 = Item("Limpar1", "Limpar", &TnFraCtrlDBEditActBlob::Limpar1Click);
    N1 = Item("N1", "-", nullptr);
    Abrir1 = Item("Abrir1", "Abrir", &TnFraCtrlDBEditActBlob::Abrir1Click);
    Imprimir1 = Item("Imprimir1", "Imprimir", &TnFraCtrlDBEditActBlob::Imprimir1Click);
}

TnFraCtrlDBEditActBlob::~TnFraCtrlDBEditActBlob() {
    // Detaches while the label and the rest of the frame still exist, since the link's event calls
    // MostrarInfo on this object.
    FInfoLink->SetDataSource(nullptr);
}

QString TnFraCtrlDBEditActBlob::Filtro() const {
    return FFiltroArquivos.isEmpty() ? FiltroPadrao : FFiltroArquivos;
}

QString TnFraCtrlDBEditActBlob::Extensao() const {
    return FExtensaoDefault.isEmpty() ? QStringLiteral("pdf") : FExtensaoDefault;
}

TBlobField* TnFraCtrlDBEditActBlob::CampoBlob() {
    // Only a field that passed the cast is kept. After a throw the pointer is still null, so the
    // next call searches again.
    if (FCampoBlob == nullptr) {
        TField* F = FieldValido();
        const TnFieldDefinicao* Def = FieldDefinicao();
        QString Nome = Def != nullptr && Def->NomesValores() != nullptr
                           ? Def->NomesValores()->Values(QStringLiteral("CampoBlob"))
                           : QString();
        // A missing definition, a definition without a value list and a list without a "CampoBlob"
        // entry all end here with an empty name.
        if (Nome.isEmpty()) {
            Nome = QStringLiteral("FOTOGRANDE");
        }
        TField* Campo = F->DataSet()->FieldByName(Nome);
        auto* Blob = dynamic_cast<TBlobField*>(Campo);
        if (Blob == nullptr) {
            throw EDatabaseError(QStringLiteral("Tipo inválido para o campo '%1'").arg(Nome));
        }
        FCampoBlob = Blob;
    }
    return FCampoBlob;
}

void TnFraCtrlDBEditActBlob::Configurar() {
    TnFraCtrlDBEditAcao::Configurar();
    // The base is configured before this, and the link takes the same source as the edit, so the
    // label and the name follow the same record.
    FInfoLink->SetDataSource(DataSource());
    try {
        FInfoLink->SetFieldName(CampoBlob()->FieldName());
    } catch (const std::exception&) {
        // The content field is reported when first used.
        FInfoLink->SetFieldName(QString());
    }
    MostrarInfo(nullptr);
    FrameResize();
}

void TnFraCtrlDBEditActBlob::MostrarInfo(TObject*) {
    TField* F = FInfoLink->Field();
    DBTextInfo->SetCaption(F != nullptr ? F->DisplayText() : QString());
}

void TnFraCtrlDBEditActBlob::FrameResize() {
    TnFraCtrlDBEditAcao::FrameResize();
    // A resize can come before the constructor has made the label; the base's layout then stands
    // alone.
    if (DBTextInfo == nullptr) {
        return;
    }
    // Works on the width the base call has just set, so that call must stay first. With the label
    // 89 wide, an edit of 200 at left 80 shrinks to 108, the button moves to 190 and the label
    // starts 1 past the button's right edge. The width stops at zero in a narrow frame.
    nDBEdit->SetWidth(std::max<Integer>(0, nDBEdit->Width() - (DBTextInfo->Width() + 3)));
    nSBtnExec->SetLeft(nDBEdit->Left() + nDBEdit->Width() + 2);
    DBTextInfo->SetLeft(nSBtnExec->Left() + nSBtnExec->Width() + 1);
}

void TnFraCtrlDBEditActBlob::nSBtnExecClick(TObject*) {
    QPoint P(nSBtnExec->Left(), nSBtnExec->Top() + nSBtnExec->Height());
    // The button's position is relative to the frame, but the menu needs screen coordinates.
    if (QWidget* W = Widget()) {
        P = W->mapToGlobal(P);
    }
    nPopupMenuMais->Popup(P.x(), P.y());
}

void TnFraCtrlDBEditActBlob::Importar1Click(TObject*) {
    TStringList Arquivos;
    // The files are chosen before the record goes into edit, so a cancelled dialog leaves the
    // record as it was.
    if (!nUtilArquivo::SelecionarArquivos(Arquivos, Filtro(), Extensao(), QString(), QString(), false)) {
        return;
    }
    TFieldDataLink* Link = nDBEdit->DataLink();
    if (Link == nullptr || !Link->Edit()) {
        return;
    }
    TField* Nome = Field();
    TDataSet* Dados = Nome->DataSet();
    TBlobField* Blob = CampoBlob();
    InFraProgresso* Progresso = ProgressoDe(Dados);
    if (Progresso != nullptr) {
        Progresso->MostrarSimples(nullptr);
        // The interface is enough to show the progress; the total and its caption need the
        // concrete frame.
        if (auto* Fra = dynamic_cast<TnFraProgresso*>(Progresso)) {
            Fra->ConfigurarProgressoTotal(0, Arquivos.Count(), QStringLiteral("Carregando Imagens..."));
        }
    }
    try {
        for (int I = 0; I < Arquivos.Count(); ++I) {
            const QString Arquivo = Arquivos.Strings(I);
            // The first file goes into the current record, which this loop leaves unposted; each
            // further file gets an appended record that is posted at once. With three files, the
            // current record takes the first and two new ones take the others.
            if (I > 0) {
                Dados->Append();
            }
            if (Progresso != nullptr) {
                Progresso->IncProgressoTotal(QStringLiteral("Carregando Imagem: ") + Arquivo, 0);
            }
            Nome->SetEditText(QFileInfo(Arquivo).fileName());
            Link->Modified();
            Blob->LoadFromFile(Arquivo);
            if (I > 0) {
                Dados->Post();
            }
        }
    } catch (...) {
        // Hides the progress before passing the error on. Records already posted stay, as nothing
        // here undoes them.
        if (Progresso != nullptr) {
            Progresso->Ocultar();
        }
        throw;
    }
    if (Progresso != nullptr) {
        Progresso->Ocultar();
    }
}

void TnFraCtrlDBEditActBlob::Exportar1Click(TObject*) {
    const QString Guardado = Field() != nullptr ? Field()->AsString() : QString();
    QString Arquivo = Guardado;
    const QString Titulo = QStringLiteral("Salvar o arquivo: ") + nLabel->Caption();
    // Arquivo goes in as the suggested name and comes back as the chosen path. The default
    // extension comes from the stored name: "nota.xml" gives "xml".
    if (nUtilArquivo::SelecionarArquivo(Arquivo, Filtro(), QFileInfo(Guardado).suffix(), Titulo, QString(), true)) {
        CampoBlob()->SaveToFile(Arquivo);
    }
}

void TnFraCtrlDBEditActBlob::Limpar1Click(TObject*) {
    TFieldDataLink* Link = nDBEdit->DataLink();
    // Name and bytes are cleared in the same edit, so the record does not keep one without the
    // other.
    if (Link != nullptr && Link->Edit()) {
        CampoBlob()->Clear();
        Field()->Clear();
    }
}

QString TnFraCtrlDBEditActBlob::ArquivoTemporario() {
    // The stored name may hold folders ("../../x"): only its last part names the copy.
    QString Nome = QFileInfo(QString(FieldValido()->AsString()).replace(u'\\', u'/')).fileName();
    // A name ending in a slash has an empty last part, and "." or ".." would mean a folder, so
    // "arquivo" takes their place.
    if (Nome.isEmpty() || Nome == QLatin1String("..") || Nome == QLatin1String(".")) {
        Nome = QStringLiteral("arquivo");
    }
    const QString Pasta = QDir(nUtilMini::PegarDirTemp()).filePath(QStringLiteral("nFraBlob"));
    QDir().mkpath(Pasta);
    // Runs on each call, so a folder that already existed is also set to owner access only.
    QFile::setPermissions(Pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(Pasta).filePath(Nome);
}

void TnFraCtrlDBEditActBlob::Abrir1Click(TObject*) {
    const QString Arquivo = ArquivoTemporario();
    // The copy is left in place afterwards, as the program that opens it may still be reading when
    // this method returns.
    CampoBlob()->SaveToFile(Arquivo);
    nUtilArquivo::AbrirArquivo(Arquivo);
}

void TnFraCtrlDBEditActBlob::Imprimir1Click(TObject*) {
    const QString Arquivo = ArquivoTemporario();
    CampoBlob()->SaveToFile(Arquivo);
    rtl::PrintFile(Arquivo);
}
