/*
 * Edits source files in tabs and runs the Free Pascal compiler on the project they belong to. A
 * tab keeps its file's path in the hint and the file name in the caption, where a trailing
 * asterisk marks a change; searching, saving and closing rely on both. Opening a project file sets
 * the project type, the project name and the generated name, which compiling and running use
 * later. Compiler output is cleaned, split between the status bar and the message list, and led
 * back to a source line by double click or the error keys. The unit folder and the compiler
 * program are shared by the whole process.
 */
#include "designer/nFraCompilador_U.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilObjectText.h"
#include "platform/os/SharedLibrary.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "ui/nDMImage_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nUtilSynEdit.h"

namespace nFraCompilador_U {
namespace {
// A static inside a function is built on first use, so the setter also works when called during
// another unit's static start-up.
QString& DirUnidade() {
    static QString Valor;
    return Valor;
}
QString& Programa() {
    static QString Valor;
    return Valor;
}

// Text looked for in the compiler's banner; 3.2.0 and 3.2.2 both contain it.
const QString cSeparadorVersao = QStringLiteral("Free Pascal Compiler version 3.2");

// The prefix must stand at the very start and match in case; an indented line is kept as a
// message.
bool EhLinhaDeProgresso(const QString& Linha) {
    static const QStringList Prefixos{QStringLiteral("Target OS:"), QStringLiteral("Compiling "),
                                      QStringLiteral("Linking "), QStringLiteral("Assembling ")};
    for (const QString& P : Prefixos) {
        if (Linha.startsWith(P))
            return true;
    }
    return false;
}
}  // namespace

QString DirUnidadeRelatorio() {
    if (!DirUnidade().isEmpty())
        return DirUnidade();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sdk/");
}

// The value is glued straight onto -Fu and ends with a slash like the default does. An empty
// folder is stored as empty, which brings back the default beside the program.
void DefinirDirUnidadeRelatorio(const QString& Pasta) {
    DirUnidade() = Pasta.isEmpty() || Pasta.endsWith(u'/') ? Pasta : Pasta + u'/';
}

QString ProgramaCompilador() {
    return Programa().isEmpty() ? QStringLiteral("fpc") : Programa();
}

void DefinirProgramaCompilador(const QString& Valor) {
    Programa() = Valor;
}

// The first line is kept whatever it holds, because MostrarSaida looks for the version in the
// first two lines. Repeats are judged against the original neighbour, not the last line kept: "A",
// "a", "A" leaves one line, while "A", blank, "A" leaves both.
void ArrumarSaida(QStringList& Linhas) {
    // Going up from the last item, the item above one is always its original neighbour: one pass.
    QStringList Result;
    Result.reserve(Linhas.size());
    for (qsizetype I = 0; I < Linhas.size(); ++I) {
        const QString& Item = Linhas.at(I);
        if (I > 0 && (Item.trimmed().isEmpty() || EhLinhaDeProgresso(Item) ||
                      Item.compare(Linhas.at(I - 1), Qt::CaseInsensitive) == 0))
            continue;
        Result.append(Item);
    }
    Linhas = std::move(Result);
}

Integer LinhaDaMensagem(const QString& Mensagem) {
    const qsizetype Abre = Mensagem.indexOf(u'(');
    if (Abre < 0)
        return 0;
    qsizetype Fim = Mensagem.indexOf(u')', Abre + 1);
    const qsizetype Virgula = Mensagem.indexOf(u',', Abre + 1);
    // The comma ends the number when it comes before the closing parenthesis, or when there is no
    // closing one.
    if (Virgula >= 0 && (Fim < 0 || Virgula < Fim))
        Fim = Virgula;
    if (Fim < 0)
        return 0;
    bool Ok = false;
    const Integer Linha = Mensagem.mid(Abre + 1, Fim - Abre - 1).trimmed().toInt(&Ok);
    return Ok ? Linha : 0;
}

// Maps the generated name to the file looked for on disk: "rel/relmod.dll" becomes
// "rel/librelmod.so" for npDll, "relmod.exe" becomes "relmod" for npExe, and other types keep the
// name.
QString ArquivoConstruido(const QString& NomeGerado, TnTipoProjeto Tipo) {
    const QFileInfo Info(NomeGerado);
    // QFileInfo reports "." as the path of a bare name, so "relmod.exe" gets no folder in front,
    // while "./relmod.exe" keeps its "./".
    const QString Pasta =
        Info.path() == u"." && !NomeGerado.startsWith(u'.') ? QString() : Info.path() + u'/';
    switch (Tipo) {
        case npDll:
            return Pasta + QStringLiteral("lib") + Info.completeBaseName() + QStringLiteral(".so");
        case npExe:
            return Pasta + Info.completeBaseName();
        default:
            return NomeGerado;
    }
}
}  // namespace nFraCompilador_U

namespace {
using namespace nFraCompilador_U;

const QString cTituloModelo = QStringLiteral("Modelo do novo arquivo");

// A file that does not exist is not read-only, so new files pass. One write bit for owner, group
// or others is enough to count as writable.
bool SomenteLeitura(const QString& Caminho) {
    const QFileInfo Info(Caminho);
    return Info.exists() && !(Info.permissions() &
                              (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// "relmod.dpr" -> "relmod.~dpr"; a name without extension gets "~" at its end.
QString NomeBackup(const QString& Caminho) {
    const QFileInfo Info(Caminho);
    const QString Sufixo = Info.suffix();
    if (Sufixo.isEmpty())
        return Caminho + u'~';
    return Caminho.left(Caminho.size() - Sufixo.size()) + u'~' + Sufixo;
}

}  // namespace

namespace nFraCompilador_U {
// The frame owns the action, so no one has to delete it. nActionList must exist before the first
// call; an empty Atalho leaves the action without a shortcut.
TAction* NovaAcao(TnFraCompilador* Fra, const char* Nome, const QString& Caption, const QString& Dica,
                  const QString& Atalho, Integer Imagem) {
    auto* A = new TAction(Fra);
    A->SetName(QLatin1String(Nome));
    A->SetActionList(Fra->nActionList);
    A->SetCaption(Caption);
    A->SetHint(Dica);
    A->SetImageIndex(Imagem);
    if (!Atalho.isEmpty())
        A->SetShortCut(rtl::TextToShortCut(Atalho));
    return A;
}

// Hint, caption and image are copied from the action once, so later changes to the action have to
// be set on the button too. The click keeps the bare action pointer, which means the action must
// live as long as the button.
TToolButton* NovoBotaoBarra(TToolBar* Barra, TComponent* Dono, const char* Nome, TAction* Acao) {
    auto* B = new TToolButton(Dono);
    B->SetName(QLatin1String(Nome));
    // Appended at the bar's end.
    Integer Fim = 0;
    // The end is measured before SetParent, while the new button is not yet among those counted.
    // On an empty bar the first button lands at 1.
    for (Integer I = 0; I < Barra->ButtonCount(); ++I)
        Fim = std::max(Fim, Barra->Buttons(I)->Left() + Barra->Buttons(I)->Width());
    B->SetLeft(Fim + 1);
    B->SetParent(Barra);
    if (Acao == nullptr) {
        B->SetStyle(tbsSeparator);
        return B;
    }
    B->SetHint(Acao->Hint());
    B->SetCaption(Acao->Caption());
    B->SetImageIndex(Acao->ImageIndex());
    // Going through Execute means that a handler assigned to the action after this call is still
    // the one that runs.
    B->OnClick = [Acao](TObject*) { Acao->Execute(); };
    return B;
}
}  // namespace nFraCompilador_U

TARNEX_IMPLEMENT_CLASS(TnFraCompilador) {}

TnFraCompilador::TnFraCompilador(TComponent* AOwner) : TnFra(AOwner) {
    NomearUnico(QStringLiteral("nFraCompilador"));
    SetBounds(0, 0, 600, 400);
    nStatusBar = new TStatusBar(this);
    nStatusBar->SetName(QStringLiteral("nStatusBar"));
    nStatusBar->SetParent(this);
    // The panels are addressed by index elsewhere: 0 caret position, 1 modified mark, 2 edit mode,
    // 3 compile result. Keep four of them, in this order.
    for (int I = 0; I < 4; ++I)
        nStatusBar->Panels()->Add()->SetWidth(50);

    nToolBar = new TToolBar(this);
    nToolBar->SetName(QStringLiteral("nToolBar"));
    nToolBar->SetParent(this);
    if (TnDMImage* Imagens = nDMImage_U::nDMImage())
        nToolBar->SetImages(Imagens->ImageList());

    // The list comes before the actions because NovaAcao reads it from the frame.
    nActionList = new TActionList(this);
    nActionList->SetName(QStringLiteral("nActionList"));
    ActNovo = NovaAcao(this, "ActNovo", QStringLiteral("Novo..."), QStringLiteral("Novo..."),
                       QStringLiteral("Ctrl+N"), 5);
    ActNovo->OnExecute = TNotifyEvent::Bind(this, &TnFraCompilador::ActNovoExecute);
    ActCompilar = NovaAcao(this, "ActCompilar", QStringLiteral("Compilar"), QStringLiteral("Compilar"),
                           QStringLiteral("Ctrl+F9"), 80);
    ActCompilar->OnExecute = TNotifyEvent::Bind(this, &TnFraCompilador::ActCompilarExecute);
    ActExecutar = NovaAcao(this, "ActExecutar", QStringLiteral("Executar"), QStringLiteral("Executar"),
                           QStringLiteral("F9"), 86);
    ActExecutar->OnExecute = TNotifyEvent::Bind(this, &TnFraCompilador::ActExecutarExecute);
    // The two error actions get no button, caption or image; they are reached by their shortcuts.
    ActProximoErro = NovaAcao(this, "ActProximoErro", QString(), QString(), QStringLiteral("Alt+F8"), -1);
    ActProximoErro->OnExecute = TNotifyEvent::Bind(this, &TnFraCompilador::ActProximoErroExecute);
    ActAnteriorErro = NovaAcao(this, "ActAnteriorErro", QString(), QString(), QStringLiteral("Alt+F7"), -1);
    ActAnteriorErro->OnExecute = TNotifyEvent::Bind(this, &TnFraCompilador::ActAnteriorErroExecute);

    ToolButton13 = NovoBotaoBarra(nToolBar, this, "ToolButton13", ActNovo);
    ToolButton12 = NovoBotaoBarra(nToolBar, this, "ToolButton12", nullptr);
    ToolButton1 = NovoBotaoBarra(nToolBar, this, "ToolButton1", ActCompilar);
    ToolButton2 = NovoBotaoBarra(nToolBar, this, "ToolButton2", ActExecutar);

    nPanelErro = new TPanel(this);
    nPanelErro->SetName(QStringLiteral("nPanelErro"));
    nPanelErro->SetCaption(QString());
    nPanelErro->SetParent(this);
    nPanelErro->SetHeight(78);
    nPanelErro->SetAlign(alBottom);
    // Hidden until a compile leaves messages. The small close button hides the panel without
    // clearing the list, so Alt+F7 and Alt+F8 can bring the same messages back.
    nPanelErro->SetVisible(false);
    nPanelErroFechar = new TPanel(this);
    nPanelErroFechar->SetName(QStringLiteral("nPanelErroFechar"));
    nPanelErroFechar->SetCaption(QString());
    nPanelErroFechar->SetParent(nPanelErro);
    nPanelErroFechar->SetWidth(11);
    nPanelErroFechar->SetAlign(alLeft);
    nSpeedButton = new TSpeedButton(this);
    nSpeedButton->SetName(QStringLiteral("nSpeedButton"));
    nSpeedButton->SetParent(nPanelErroFechar);
    nSpeedButton->SetCaption(QStringLiteral("x"));
    nSpeedButton->SetBounds(0, 0, 11, 22);
    nSpeedButton->OnClick = [this](TObject*) { nPanelErro->SetVisible(false); };
    nListBox = new TListBox(this);
    nListBox->SetName(QStringLiteral("nListBox"));
    nListBox->SetParent(nPanelErro);
    nListBox->SetAlign(alClient);
    nListBox->OnDblClick = TNotifyEvent::Bind(this, &TnFraCompilador::nListBoxDblClick);

    nPageControl = new TPageControl(this);
    nPageControl->SetName(QStringLiteral("nPageControl"));
    nPageControl->SetParent(this);
    nPageControl->SetAlign(alClient);
    // This first tab and its editor last as long as the frame. Fechar empties them instead of
    // deleting them, and an empty hint marks the tab as free for the next file.
    TabSheet = new TTabSheet(this);
    TabSheet->SetName(QStringLiteral("TabSheet"));
    TabSheet->SetPageControl(nPageControl);
    TabSheet->SetCaption(QString());

    SynPasSyn = new TSynPasSyn(this);
    SynPasSyn->SetName(QStringLiteral("SynPasSyn"));
    FSynPasSyn = SynPasSyn;
    SynDfmSyn = new TSynDfmSyn(this);
    SynDfmSyn->SetName(QStringLiteral("SynDfmSyn"));
    SynEdit = NovoEditor(this, TabSheet);
    SynEdit->SetName(QStringLiteral("SynEdit"));
}

TnFraCompilador::~TnFraCompilador() = default;

// Dono decides the editor's lifetime: the frame for the first editor, the tab itself for later
// ones, so that deleting such a tab takes its editor along.
TSynEdit* TnFraCompilador::NovoEditor(TComponent* Dono, TWinControl* Pai) {
    auto* Editor = new TSynEdit(Dono);
    Editor->SetParent(Pai);
    Editor->SetAlign(alClient);
    Editor->Font()->SetName(QStringLiteral("Courier New"));
    Editor->Font()->SetSize(8);
    Editor->SetTabWidth(2);
    Editor->SetWantTabs(true);
    // Without this option a typed tab stays a tab character in the text instead of turning into
    // spaces.
    Editor->SetOptions(Editor->Options() - TSynEditorOptions{eoTabsToSpaces});
    Editor->OnEnter = TNotifyEvent::Bind(this, &TnFraCompilador::SynEditEnter);
    Editor->OnChange = TNotifyEvent::Bind(this, &TnFraCompilador::SynEditChange);
    // One handler serves all editors made here, so the sender tells which one changed. The change
    // set is reduced to the groups MostrarStatus knows, and just the panels concerned are
    // rewritten.
    Editor->OnStatusChange = [this](TObject* Sender, TSynStatusChanges Changes) {
        const bool Tudo = Changes.Contains(scAll);
        MostrarStatus(
            dynamic_cast<TSynEdit*>(Sender), Tudo, Changes.Contains(scCaretX) || Changes.Contains(scCaretY),
            Changes.Contains(scInsertMode) || Changes.Contains(scReadOnly), Changes.Contains(scModified));
    };
    nUtilSynEdit::ConfigurarSynEdit(Editor);
    return Editor;
}

// ---- Status ------------------------------------------------------------------------------------

void TnFraCompilador::MostrarStatus(TSynEdit* Editor, bool Tudo, bool Posicao, bool Modo, bool Modificado) {
    // Callers pass the result of a dynamic_cast, which is null when the sender is not an editor.
    if (Editor == nullptr)
        return;
    if (Tudo || Posicao) {
        const TBufferCoord C = Editor->CaretXY();
        nStatusBar->Panels()->Items(0)->SetText(rtl::Format(QStringLiteral("%6d:%3d"), {C.Line, C.Char}));
    }
    if (Tudo || Modo) {
        // Read-only wins over the insert state, which has no effect while typing is refused.
        nStatusBar->Panels()->Items(2)->SetText(Editor->ReadOnly()     ? QStringLiteral("ReadOnly")
                                                : Editor->InsertMode() ? QStringLiteral("Insert")
                                                                       : QStringLiteral("Overwrite"));
    }
    if (Tudo || Modificado)
        nStatusBar->Panels()->Items(1)->SetText(Editor->Modified() ? QStringLiteral("Modificado")
                                                                   : QString());
}

// The panels still show the editor that had the focus before, so everything is refreshed and not
// just the changed parts.
void TnFraCompilador::SynEditEnter(TObject* Sender) {
    MostrarStatus(dynamic_cast<TSynEdit*>(Sender), true, false, false, false);
}

// The ending is tested first so that a second edit does not add a second asterisk. SalvarArquivo
// and Fechar read this mark.
void TnFraCompilador::SynEditChange(TObject* Sender) {
    if (TTabSheet* Tab = TabDoEditor(dynamic_cast<TSynEdit*>(Sender))) {
        if (!Tab->Caption().endsWith(u'*'))
            Tab->SetCaption(Tab->Caption() + u'*');
    }
    // The last compile result no longer describes the text once it has been edited.
    nStatusBar->Panels()->Items(3)->SetText(QString());
}

// ---- Tabs --------------------------------------------------------------------------------------

TSynEdit* TnFraCompilador::EditorDaTab(const TTabSheet* Tab) const {
    if (Tab == nullptr)
        return nullptr;
    for (Integer I = 0; I < Tab->ControlCount(); ++I) {
        if (auto* E = dynamic_cast<TSynEdit*>(Tab->Controls(I)))
            return E;
    }
    return nullptr;
}

// Inverse of EditorDaTab; a null editor gives null instead of matching a page that has no editor.
TTabSheet* TnFraCompilador::TabDoEditor(const TSynEdit* Editor) const {
    for (Integer I = 0; I < nPageControl->PageCount(); ++I) {
        if (Editor != nullptr && EditorDaTab(nPageControl->Pages(I)) == Editor)
            return nPageControl->Pages(I);
    }
    return nullptr;
}

TSynEdit* TnFraCompilador::ActiveSynEdit() const {
    return EditorDaTab(nPageControl->ActivePage());
}

// Compares full paths with the tab hints, ignoring case. An empty path matches nothing, otherwise
// the free first tab, whose hint is empty, would pass for an open file.
Integer TnFraCompilador::ProcurarArquivo(const QString& _AFileName) const {
    const QString Cheio = FileFullFontes(_AFileName);
    for (Integer I = 0; I < nPageControl->PageCount(); ++I) {
        if (!Cheio.isEmpty() && nPageControl->Pages(I)->Hint().compare(Cheio, Qt::CaseInsensitive) == 0)
            return I;
    }
    return -1;
}

// Compares captions, so it takes a bare file name such as the one at the start of a compiler
// message. The asterisk is cut off first, so an edited "relmod.pas*" is still found; of two tabs
// with the same name the first is returned.
Integer TnFraCompilador::Procurar(const QString& _AName) const {
    for (Integer I = 0; I < nPageControl->PageCount(); ++I) {
        QString Caption = nPageControl->Pages(I)->Caption();
        if (Caption.endsWith(u'*'))
            Caption.chop(1);
        if (Caption.compare(_AName, Qt::CaseInsensitive) == 0)
            return I;
    }
    return -1;
}

TSynCustomHighlighter* TnFraCompilador::HighlighterDe(const QString& Extensao) const {
    // The one whose default filter's masks ("*.pas;*.dpr") cover the extension.
    for (TSynCustomHighlighter* H : {FSynPasSyn, static_cast<TSynCustomHighlighter*>(SynDfmSyn)}) {
        // The part after the first bar holds the masks: "Pascal|*.pas;*.dpr" gives "*.pas;*.dpr".
        // The extension comes with its dot, so ".pas" is compared as "*.pas"; no match means no
        // highlighting.
        const QString Mascaras = H->DefaultFilter().section(u'|', 1);
        for (const QString& M : Mascaras.split(u';')) {
            if (!Extensao.isEmpty() && M.trimmed().compare(u'*' + Extensao, Qt::CaseInsensitive) == 0)
                return H;
        }
    }
    return nullptr;
}

// ---- Paths -------------------------------------------------------------------------------------

QString TnFraCompilador::PegarDirCompletoFontes(const QString& _AFileName) const {
    // Without a source folder names stay as given.
    if (FDirBaseFontes.isEmpty())
        return _AFileName;
    if (!_AFileName.isEmpty()) {
        const QString Cheio = nUtilArquivo::NomeArquivoCompleto(FDirBaseFontes, _AFileName);
        if (QFileInfo::exists(Cheio))
            return Cheio;
    }
    // An empty name stands for the source folder itself. A file that does not exist yet still gets
    // its full path, which saving and creating need.
    return _AFileName.isEmpty() ? FDirBaseFontes
                                : nUtilArquivo::NomeArquivoCompleto(FDirBaseFontes, _AFileName);
}

// Folders are tried in list order and the first one that has the file wins. When none has it, the
// path is built on the first folder; with no folders at all the result is empty.
QString TnFraCompilador::PegarDirCompletoBin(const QString& _ADllName) const {
    if (!_ADllName.isEmpty()) {
        for (Integer I = 0; I < FDirBaseBin.Count(); ++I) {
            const QString Cheio = nUtilArquivo::NomeArquivoCompleto(FDirBaseBin.Strings(I), _ADllName);
            if (QFileInfo::exists(Cheio))
                return Cheio;
        }
    }
    if (FDirBaseBin.Count() == 0)
        return QString();
    return _ADllName.isEmpty() ? FDirBaseBin.Strings(0)
                               : nUtilArquivo::NomeArquivoCompleto(FDirBaseBin.Strings(0), _ADllName);
}

namespace {
// An empty folder has to stay empty: adding the slash would turn "not set" into the root folder.
QString ComBarra(const QString& Pasta) {
    return Pasta.isEmpty() || Pasta.endsWith(u'/') ? Pasta : Pasta + u'/';
}
}  // namespace

void TnFraCompilador::SetDirBaseFontes(const QString& Value) {
    FDirBaseFontes = ComBarra(Value);
}

// The order is kept because PegarDirCompletoBin searches in it and takes item 0 as the default.
void TnFraCompilador::SetDirBaseBin(const TStrings& Value) {
    FDirBaseBin.Clear();
    for (Integer I = 0; I < Value.Count(); ++I)
        FDirBaseBin.Add(ComBarra(Value.Strings(I)));
}

void TnFraCompilador::SetListModelos(const TStrings& Value) {
    FListModelos.Assign(Value);
}

// ---- Project names -----------------------------------------------------------------------------

QString TnFraCompilador::PegarExtNomeGerado(const QString& _AFonte) const {
    // No project type means no extension, which NomeGerado reads as a reason to leave the name
    // alone.
    if (FTipoProjeto == npDesconhecido)
        return QString();
    // AbrirArquivo passes the text it has just read, since the editor is not filled yet at that
    // point. Other callers leave it empty and get the first tab's current text.
    const QString Fonte = _AFonte.isEmpty() ? SynEdit->Lines()->Text() : _AFonte;
    if (Fonte.isEmpty())
        return QString();
    // An extension directive in the source decides: "{$E dll}" gives ".dll". Without one it is cut
    // from the type's name, skipping two letters and taking three, so npExe gives ".Exe".
    QString Ext = nUtil::PegarTextoEntre(Fonte, QStringLiteral("{$E"), QStringLiteral("}")).trimmed();
    if (Ext.isEmpty())
        Ext = rtl::GetEnumName(EnumInfoOf(FTipoProjeto), static_cast<int>(FTipoProjeto)).mid(2, 3);
    return u'.' + Ext;
}

namespace {
// Ext brings its own dot: "relmod.dpr" with ".dll" becomes "relmod.dll". A name without extension
// gets Ext appended, and an empty Ext just removes the old one.
QString TrocarExtensao(const QString& Nome, const QString& Ext) {
    const QFileInfo Info(Nome);
    const QString Sufixo = Info.suffix();
    const QString Base = Sufixo.isEmpty() ? Nome : Nome.left(Nome.size() - Sufixo.size() - 1);
    return Base + Ext;
}
}  // namespace

// The event fires on a real change alone, so setting the same name again does not mark anything as
// changed.
void TnFraCompilador::SetNomeProjeto(const QString& Value) {
    if (Value == FNomeProjeto)
        return;
    FNomeProjeto = Value;
    OnChangeNomes(this);
}

// Reading the name may also change it: the extension is worked out again from the first tab's
// text, so an edited directive takes effect at the next call. That can fire OnChangeNomes from
// what looks like a plain getter.
QString TnFraCompilador::NomeGerado() {
    // A text that tells no extension (none loaded yet, say) keeps the name.
    if (!FNomeGerado.isEmpty()) {
        const QString Ext = PegarExtNomeGerado();
        if (!Ext.isEmpty())
            SetNomeGerado(TrocarExtensao(FNomeGerado, Ext));
    }
    return FNomeGerado;
}

void TnFraCompilador::SetNomeGerado(const QString& Value) {
    if (Value == FNomeGerado)
        return;
    // Stored before the event, so a handler that reads NomeGerado meets the new value, finds
    // nothing to change and does not start the event again.
    FNomeGerado = Value;
    OnChangeNomes(this);
}

// ---- Opening -----------------------------------------------------------------------------------

void TnFraCompilador::AbrirArquivo(const QString& _AFileName, bool _AIgnorarErros) {
    // A file that is already open is left as it is, with its unsaved text; its tab is not brought
    // to the front.
    if (ProcurarArquivo(_AFileName) != -1)
        return;
    const QString Ext = QFileInfo(_AFileName).suffix().isEmpty()
                            ? QString()
                            : u'.' + QFileInfo(_AFileName).suffix().toLower();
    TnTipoProjeto Tipo = npDesconhecido;
    bool Formulario = false;
    if (Ext == u".dpr")
        Tipo = npExe;
    else if (Ext == u".dpk")
        Tipo = npBpl;
    else if (Ext == u".dfm")
        Formulario = true;
    // One project at a time: a .dpr or .dpk first closes the open tabs, which also frees the first
    // tab for it. Cancelling a save question ends the opening here.
    if (Tipo != npDesconhecido && !FecharTodos())
        return;

    const QString Cheio = FileFullFontes(_AFileName);
    QString Texto;
    bool Leu = true;
    // The file is read before a tab is created or filled, so a failure that is passed on leaves no
    // half-made tab behind. With _AIgnorarErros the error's message takes the place of the text.
    try {
        const QString Caminho = Cheio.isEmpty() ? _AFileName : Cheio;
        Texto =
            Formulario ? nUtilObjectText::LerArquivoComoTexto(Caminho) : nUtilArquivo::LerArquivo(Caminho);
    } catch (const Exception& E) {
        if (!_AIgnorarErros)
            throw;
        Texto = E.Message();
        Leu = false;
    }

    TTabSheet* Tab = TabSheet;
    TSynEdit* Editor = SynEdit;
    // A hint means the first tab is taken, so the file gets a tab of its own that owns its editor.
    // The project data is set in the other branch, where the first tab is free.
    if (!TabSheet->Hint().isEmpty()) {
        Tab = new TTabSheet(this);
        Tab->SetPageControl(nPageControl);
        Editor = NovoEditor(Tab, Tab);
    } else {
        // A .dpr can be a program or a library and only its text tells which: "library relmod;"
        // turns npExe into npDll.
        if (Tipo == npExe && Texto.toLower().contains(QStringLiteral("library ")))
            Tipo = npDll;
        if (Leu && Tipo != npDesconhecido) {
            // The type goes first because PegarExtNomeGerado gives nothing for an unknown one. For
            // "relmod.dpr" holding "library relmod;" and "{$E dll}", the type is npDll, the
            // project "relmod.dpr" and the generated name "relmod.dll".
            FTipoProjeto = Tipo;
            SetNomeProjeto(_AFileName);
            SetNomeGerado(TrocarExtensao(_AFileName, PegarExtNomeGerado(Texto)));
        } else {
            FTipoProjeto = npDesconhecido;
        }
    }
    Tab->SetHint(Cheio);
    if (Leu) {
        Editor->SetHighlighter(HighlighterDe(Ext));
        Editor->Lines()->SetText(Texto);
        // Cleared after the text is set, so that loading does not count as an edit and a later
        // save has nothing to do.
        Editor->SetModified(false);
        Editor->SetReadOnly(SomenteLeitura(Cheio));
        nPageControl->SetActivePage(Tab);
    } else {
        Editor->SetHighlighter(nullptr);
        Editor->Lines()->SetText(Texto);
        Editor->SetModified(false);
        // The tab holds an error message, not the file; read-only keeps it from being edited and
        // then saved over the file.
        Editor->SetReadOnly(true);
        FTipoProjeto = npDesconhecido;
    }
    // After the text, whose loading is no change of the user's.
    Tab->SetCaption(QFileInfo(_AFileName).fileName());
}

// ---- Saving ------------------------------------------------------------------------------------

namespace {
void ChecarGravavel(const QString& Caminho) {
    if (SomenteLeitura(Caminho)) {
        throw Exception(
            rtl::Format(QStringLiteral("Impossivel gravar o arquivo %s está somente leitura"), {Caminho}));
    }
}
}  // namespace

void TnFraCompilador::GravarEditor(const QString& Caminho, TSynEdit* Editor) {
    ChecarGravavel(Caminho);
    // The path may name a folder that does not exist yet, and the temporary file is created in the
    // same folder as the target.
    QDir().mkpath(QFileInfo(Caminho).absolutePath());
    const QString Erro = rtl::Format(QStringLiteral("Não foi possível gravar o arquivo %s"), {Caminho});
    // The text goes to a file beside first; only once it is written does the old file become the
    // backup and the new one take its name, so a failed write leaves the file as it was.
    QSaveFile Arquivo(Caminho);
    const QByteArray Bytes = rtl::codepage::Encode(Editor->Lines()->Text());
    // Comparing the size catches a partial write, and the flush brings late errors out while the
    // old file is still in place.
    if (!Arquivo.open(QIODevice::WriteOnly) || Arquivo.write(Bytes) != Bytes.size() || !Arquivo.flush()) {
        Arquivo.cancelWriting();
        throw EFCreateError(Erro);
    }
    // A backup already there stays, and the file is overwritten.
    const QString Backup = NomeBackup(Caminho);
    // QFile::rename does not overwrite, so this is false when a backup exists, and also when there
    // is no old file yet. Movido remembers which case it was for the undo below.
    const bool Movido = QFile::rename(Caminho, Backup);
    if (!Arquivo.commit()) {
        // The old file was already moved away, so it gets its name back before the error is
        // raised.
        if (Movido)
            QFile::rename(Backup, Caminho);
        throw EFCreateError(Erro);
    }
}

// True means that a file was written. An unmodified editor gives false, which callers take as
// nothing to do; a failed write comes out as an exception instead.
bool TnFraCompilador::SalvarArquivo(const QString& _AFileName, TSynEdit* _ASynEdit) {
    if (_ASynEdit == nullptr || !_ASynEdit->Modified())
        return false;
    const QString Cheio = FileFullFontes(_AFileName);
    ChecarGravavel(Cheio);
    TTabSheet* Tab = TabDoEditor(_ASynEdit);
    // The asterisk must agree with the editor's own flag: a named tab without it has seen no edit
    // by the user and is not written. A tab with an empty caption passes.
    if (Tab != nullptr && !Tab->Caption().isEmpty() && !Tab->Caption().endsWith(u'*'))
        return false;
    GravarEditor(Cheio, _ASynEdit);
    // Flag and caption are reset after the write, so a failure leaves the tab marked as changed
    // and it can be saved again.
    _ASynEdit->SetModified(false);
    if (Tab != nullptr)
        Tab->SetCaption(QFileInfo(Cheio).fileName());
    return true;
}

bool TnFraCompilador::SalvarArquivo(TTabSheet* _ATabSheet) {
    if (_ATabSheet == nullptr)
        return false;
    return SalvarArquivo(_ATabSheet->Hint(), EditorDaTab(_ATabSheet));
}

bool TnFraCompilador::SalvarArquivo() {
    return SalvarArquivo(nPageControl->ActivePage());
}

bool TnFraCompilador::SalvarArquivoComo(const QString& _AFileName) {
    TTabSheet* Tab = nPageControl->ActivePage();
    TSynEdit* Editor = EditorDaTab(Tab);
    const QString Cheio = FileFullFontes(_AFileName);
    if (Tab == nullptr || Editor == nullptr || Tab->Hint().compare(Cheio, Qt::CaseInsensitive) == 0)
        return false;
    // Tested before the hint and caption change, so a read-only target leaves the tab with its old
    // name.
    ChecarGravavel(Cheio);
    Tab->SetHint(Cheio);
    // The new caption carries no asterisk, which keeps Fechar below from asking whether to save.
    Tab->SetCaption(QFileInfo(Cheio).fileName());
    GravarEditor(Cheio, Editor);
    Editor->SetModified(false);
    // Closing and opening again lets AbrirArquivo choose the highlighter and project data for the
    // new name. Tab and Editor must not be used after this, since Fechar deletes a tab other than
    // the first.
    Fechar(Tab);
    AbrirArquivo(nUtilArquivo::PegarCaminhoRelativo(FDirBaseFontes, Cheio), false);
    return true;
}

bool TnFraCompilador::SalvarArquivoTodos() {
    bool Algum = false;
    for (Integer I = 0; I < nPageControl->PageCount(); ++I) {
        // The result is gathered without stopping, so an unchanged tab does not keep the following
        // ones from being saved.
        if (SalvarArquivo(nPageControl->Pages(I)))
            Algum = true;
    }
    return Algum;
}

// ---- Closing -----------------------------------------------------------------------------------

bool TnFraCompilador::Fechar(TTabSheet* _ATabSheet) {
    if (_ATabSheet == nullptr)
        return true;
    if (_ATabSheet->Caption().endsWith(u'*')) {
        switch (nDialogs::nMessageDlgBtns(QStringLiteral("Salvar alrerações?"), mtConfirmation, mbYesNoCancel,
                                          0)) {
            case mrYes:
                // A failed write throws out of here, so the tab stays open with its text.
                SalvarArquivo(_ATabSheet);
                break;
            case mrNo:
                break;
            // Cancel, or leaving the question in another way, keeps the tab; callers see false and
            // stop what they were doing.
            default:
                return false;
        }
    }
    if (_ATabSheet != TabSheet) {
        delete _ATabSheet;
        return true;
    }
    // The first tab is emptied in place, since TabSheet and SynEdit keep pointing at it. Its
    // caption is reset after the text, because clearing may add the asterisk, and the empty hint
    // marks it free again. The project data goes with it.
    SynEdit->Lines()->Clear();
    SynEdit->SetModified(false);
    SynEdit->SetReadOnly(false);
    TabSheet->SetCaption(QString());
    TabSheet->SetHint(QString());
    SetNomeProjeto(QString());
    SetNomeGerado(QString());
    FTipoProjeto = npDesconhecido;
    return true;
}

bool TnFraCompilador::Fechar() {
    TTabSheet* Tab = nPageControl->ActivePage();
    // The first tab is where a project lives, so closing it closes the files opened beside it as
    // well.
    if (Tab == TabSheet)
        return FecharTodos();
    return Fechar(Tab);
}

bool TnFraCompilador::FecharTodos() {
    // Runs backwards because Fechar deletes pages and would shift the indexes still to come. A
    // cancel stops the loop, but the tabs closed up to then stay closed.
    for (Integer I = nPageControl->PageCount() - 1; I >= 0; --I) {
        if (!Fechar(nPageControl->Pages(I)))
            return false;
    }
    return true;
}

// ---- New ---------------------------------------------------------------------------------------

void TnFraCompilador::ActNovoExecute(TObject*) {
    QString Nome;
    if (nDialogs::nInputQuery(QStringLiteral("Novo"), QStringLiteral("Nome:"), Nome))
        Novo(Nome);
}

void TnFraCompilador::Novo(const QString& _AName) {
    const QFileInfo InfoNome(_AName);
    // An extension typed by the user is dropped, as the template supplies its own:
    // "rel/relmod.pas" becomes "rel/relmod".
    const QString Base =
        InfoNome.suffix().isEmpty() ? _AName : _AName.left(_AName.size() - InfoNome.suffix().size() - 1);
    const QString BaseCheia = FileFullFontes(Base);
    // Templates that no longer exist are removed from the frame's own list, from the end so that
    // Delete does not shift items still to be tested. What is left decides the question: one is
    // taken unasked, several are listed, none opens a file dialog.
    for (Integer I = FListModelos.Count() - 1; I >= 0; --I) {
        if (!QFileInfo::exists(FileFullFontes(FListModelos.Strings(I))))
            FListModelos.Delete(I);
    }
    QString Modelo;
    if (FListModelos.Count() == 1) {
        Modelo = FListModelos.Strings(0);
    } else if (FListModelos.Count() > 1) {
        if (!nDialogs::nListBoxDlgStrings(cTituloModelo, FListModelos, Modelo))
            Modelo.clear();
    } else {
        if (!nUtilArquivo::SelecionarArquivo(Modelo, QStringLiteral("Modelos(*.nem)|*.nem|Todos|*.*"),
                                             QStringLiteral("nem"), cTituloModelo, FDirBaseFontes, false))
            Modelo.clear();
    }
    if (Modelo.isEmpty())
        throw Exception(QStringLiteral("É necessário selecionar um modelo"));

    TnArrayFiles Blocos;
    nUtilArquivo::LerArrayFiles(FileFullFontes(Modelo), Blocos);
    // The names are all tested before the first file is written, so a clash does not leave half a
    // set of new files behind.
    for (const TnFileInfo& Bloco : Blocos) {
        if (QFileInfo::exists(BaseCheia + Bloco.Nome.trimmed()))
            throw Exception(QStringLiteral("Arquivo existe: ") + BaseCheia);
    }
    const QString NomeBase = QFileInfo(Base).fileName();
    for (const TnFileInfo& Bloco : Blocos) {
        const QString Sufixo = Bloco.Nome.trimmed();
        // The bare name without folder fills the template's placeholder, while the file goes to
        // the full path: for "rel/relmod" the text gets "relmod".
        nUtilArquivo::GravarArquivo(rtl::Format(Bloco.Dado, {NomeBase}), BaseCheia + Sufixo, false);
        AbrirArquivo(Base + Sufixo, false);
    }
}

// ---- Compiling ---------------------------------------------------------------------------------

void TnFraCompilador::ActCompilarExecute(TObject*) {
    // The compiler reads the files on disk and nothing here saves the tabs, so a caller that wants
    // the latest edits compiled has to save them first.
    if (FNomeProjeto.isEmpty())
        return;
    // Created at the first compile and kept for later ones; the frame owns it.
    if (FProgresso == nullptr) {
        FProgresso = new TnFraProgresso(this);
        FProgresso->SetEhCircular(true);
        FProgresso->SetCaptureGuardar(true);
        FProgresso->SetCaptureEhTotal(true);
    }
    FProgresso->MostrarSimples(static_cast<TWinControl*>(SynEdit));
    // Painted at once, because the compile below holds this method until the program ends.
    SynEdit->Widget()->repaint();

    const QString Projeto = FileFullFontes(FNomeProjeto);
    // -Cg makes position-independent code, as shared libraries need, and -B rebuilds the units
    // instead of trusting older compiled ones.
    const QStringList Argumentos{QStringLiteral("-Mdelphi"),
                                 QStringLiteral("-Cg"),
                                 QStringLiteral("-O2"),
                                 QStringLiteral("-B"),
                                 QStringLiteral("-Fu") + DirUnidadeRelatorio(),
                                 // The binding's .ppu/.o go beside the project, not into the
                                 // program's sdk/ (often read-only).
                                 QStringLiteral("-FU") + QFileInfo(Projeto).absolutePath(),
                                 // The editor saves in Windows-1252; the binding hands its
                                 // texts to the engine in UTF-8.
                                 QStringLiteral("-FcCP1252"),
                                 Projeto};
    const QString Temp = nUtil::PegarDirTemp();
    // Logged before the start, so the command can be read even when the compiler does not run. The
    // joined text is for the log alone; the process receives the arguments as a list, so a space
    // in a path does not split it.
    nUtilArquivo::GravarArquivoEAbrir(ProgramaCompilador() + u' ' + Argumentos.join(u' '),
                                      Temp + QStringLiteral("logcompilarComando.txt"), true);
    try {
        // Output arrives line by line, and the progress frame can stop the compile through
        // Abortar. The project's folder is the working folder, so relative names in the source
        // resolve from there.
        nUtilArquivo::ExecutarComSaidaPorLinha(
            ProgramaCompilador(), Argumentos,
            [this](const QString& Linha, bool& Abortar) { FProgresso->DoCaptureLine(Linha, Abortar); },
            QFileInfo(Projeto).absolutePath(), {QStringLiteral("LC_ALL=C"), QStringLiteral("LANG=C")});
    } catch (...) {
        // The progress display must go away on failure too; the error then continues to the
        // caller.
        FProgresso->Ocultar();
        throw;
    }
    FProgresso->ConfigurarProgressoTotal(0, 0);
    QStringList Linhas = FProgresso->CaptureText().split(QStringLiteral("\r\n"));
    // Splitting an empty text gives a list with one empty line, which would count as output; no
    // output has to be no lines.
    if (FProgresso->CaptureText().isEmpty())
        Linhas.clear();
    // The progress frame is reused, so its text is emptied for the next compile.
    FProgresso->SetCaptureText(QString());
    FProgresso->Ocultar();

    MostrarSaida(Linhas);
}

// Takes the list by value because it is cut down on the way. The raw output is logged before the
// cleaning, so dropped lines can still be looked up there.
void TnFraCompilador::MostrarSaida(QStringList Linhas) {
    const QString Temp = nUtil::PegarDirTemp();
    nUtilArquivo::GravarArquivoEAbrir(Linhas.join(QStringLiteral("\r\n")),
                                      Temp + QStringLiteral("logcompilar.txt"), true);
    ArrumarSaida(Linhas);
    QString Cabeca;
    // The version text may stand in either of the first two lines, so both are joined for the
    // test; a single line is used alone.
    if (!Linhas.isEmpty())
        Cabeca = Linhas.size() >= 2 ? Linhas.at(0) + Linhas.at(1) : Linhas.at(0);
    nUtilArquivo::GravarArquivoEAbrir(Cabeca, Temp + QStringLiteral("logcompilar2.txt"), true);

    TStatusPanel* Resultado = nStatusBar->Panels()->Items(3);
    if (!Linhas.isEmpty() && Cabeca.contains(cSeparadorVersao, Qt::CaseInsensitive)) {
        // The two heading lines are no messages. The minimum covers output of just one line.
        Linhas.remove(0, std::min<qsizetype>(2, Linhas.size()));
        // A last line that starts with a digit is the summary of a finished compile. From the
        // heading, "relmod.dpr(3,1) Hint: x" and "120 lines compiled, 0.4 sec", the summary goes
        // to the status bar and the hint to the list. Any other ending is reported as errors.
        if (!Linhas.isEmpty() && !Linhas.last().isEmpty() && Linhas.last().at(0) >= u'0' &&
            Linhas.last().at(0) <= u'9') {
            Resultado->SetText(Linhas.takeLast());
        } else {
            Resultado->SetText(QStringLiteral("Tem erros..."));
        }
    } else {
        // Reached without the expected version, and also with no output; the cleaned output stays
        // in the list with this line at its end.
        Linhas.append(QStringLiteral("A versão do compilador deve ser a 3.2"));
        Resultado->SetText(QStringLiteral("Tem erros..."));
    }
    nListBox->Items()->SetText(Linhas.join(u'\n'));
    // A clean compile leaves an empty list, and the panel from an earlier one is hidden.
    nPanelErro->SetVisible(!Linhas.isEmpty());
    if (nPanelErro->Visible())
        MostrarPainelErro();
}

void TnFraCompilador::MostrarPainelErro() {
    nPanelErro->SetVisible(true);
    nPanelErro->SetAlign(alBottom);
    nPanelErro->SetTop(Height());
}

// ---- Messages ----------------------------------------------------------------------------------

void TnFraCompilador::nListBoxDblClick(TObject*) {
    const Integer Item = nListBox->ItemIndex();
    if (Item < 0)
        return;
    const QString Texto = nListBox->Items()->Strings(Item);
    // For "relmod.pas(12,5) Error" the name is "relmod.pas". A message without a parenthesis is
    // taken whole as a name, so it normally ends in the notice below.
    const QString Nome = Texto.left(Texto.indexOf(u'(') < 0 ? Texto.size() : Texto.indexOf(u'('));
    const Integer Tab = Procurar(Nome);
    if (Tab < 0) {
        nDialogs::nShowMessage(QStringLiteral("Arquivo não encontrado: ") + Nome);
        return;
    }
    nPageControl->SetActivePageIndex(Tab);
    TSynEdit* Editor = EditorDaTab(nPageControl->Pages(Tab));
    if (Editor == nullptr)
        return;
    if (Editor->CanFocus())
        Editor->SetFocus();
    // Lines count from 1, so a message without a number goes to the top. The caret goes to column
    // 1 even when the message names a column.
    Editor->SetCaretXY({1, std::max<Integer>(1, LinhaDaMensagem(Texto))});
}

void TnFraCompilador::IrParaMensagem(Integer Passo) {
    MostrarPainelErro();
    const Integer N = nListBox->Items()->Count();
    // Must come before the clamp, whose upper limit N - 1 would fall below 0 on an empty list.
    if (N == 0)
        return;
    const Integer Atual = nListBox->ItemIndex();
    // With nothing selected, forward starts at the first message and backward at the last. The
    // ends do not wrap: with 5 messages and item 4 selected, a step forward gives 5, which is held
    // at 4.
    Integer Novo = Atual < 0 ? (Passo > 0 ? 0 : N - 1) : Atual + Passo;
    Novo = std::clamp<Integer>(Novo, 0, N - 1);
    nListBox->SetItemIndex(Novo);
    nListBoxDblClick(nListBox);
}

void TnFraCompilador::ActProximoErroExecute(TObject*) {
    IrParaMensagem(1);
}

void TnFraCompilador::ActAnteriorErroExecute(TObject*) {
    IrParaMensagem(-1);
}

// ---- Running -----------------------------------------------------------------------------------

void TnFraCompilador::ActExecutarExecute(TObject*) {
    const QString Gerado = NomeGerado();
    if (Gerado.isEmpty())
        return;
    // The extension in the generated name is not the one on disk: "relmod.dll" of an npDll project
    // is looked for as "librelmod.so".
    const QString Cheio = FileFullFontes(ArquivoConstruido(Gerado, FTipoProjeto));
    switch (FTipoProjeto) {
        case npDll:
        case npBpl: {
            // A library has no entry of its own to run, so running it means loading it and letting
            // it go; a failed load raises the loader's message.
            rtl::TSharedLibrary Biblioteca;
            // An absolute path makes the loader take this file instead of searching the system's
            // library folders for a bare name.
            if (!Biblioteca.Load(QFileInfo(Cheio).absoluteFilePath()))
                throw Exception(Biblioteca.ErrorString());
            Biblioteca.Unload();
            break;
        }
        case npExe:
            nUtilArquivo::ExecutarPrograma(Cheio, {});
            break;
        default:
            break;
    }
}
