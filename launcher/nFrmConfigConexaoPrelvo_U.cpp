/*
 * Adds a report page to the connection settings form and keeps its three paths in section "Pemtor"
 * of the settings file. The base constructor runs first and supplies the page control and action
 * list that this one extends. Showing the form loads the boxes after the base has loaded the
 * connection; saving writes them after the base has stored it. The browse buttons change just the
 * text of a box, so a chosen path reaches the file only on save.
 */
#include "launcher/nFrmConfigConexaoPrelvo_U.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "launcher/nFrmLoginPrelvo_U.h"
#include "launcher/nFrmLoginTarnex_U.h"
#include "platform/classes/IniFile.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TnFrmConfigConexaoPrelvo) {}

namespace {

const QString SecaoPemtor = QStringLiteral("Pemtor");
const QString DicaPastas =
    QStringLiteral("Informe o caminho origem e destino dos arquivos objetos de relatórios do Tarnex");

// The folder dialog on the box's folder; confirmed, the box takes the folder (created when it
// does not exist yet, after the user agrees).
void EscolherPasta(TEdit* Caixa) {
    // The box changes only on the last line, so cancelling the dialog, an empty choice or refusing
    // to create the folder each leave the old path in place.
    const std::optional<QString> Pasta =
        rtl::Interaction().SelectFolder(TFolderRequest{QStringLiteral("Selecione a pasta"), Caixa->Text()});
    if (!Pasta || Pasta->isEmpty()) {
        return;
    }
    if (!QFileInfo(*Pasta).isDir()) {
        if (rtl::MessageDlg(QStringLiteral("A pasta %1 não existe. Deseja criá-la?").arg(*Pasta),
                            mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) {
            return;
        }
        // mkpath also creates missing parent folders, so a path several levels deep needs one
        // confirmation.
        QDir().mkpath(*Pasta);
    }
    Caixa->SetText(*Pasta);
}

}  // namespace

// Each box is built before its label, because the label takes the box as its focus control. The
// tab order runs through the boxes as 0, 1, 2.
TnFrmConfigConexaoPrelvo::TnFrmConfigConexaoPrelvo(TComponent* AOwner) : TnFrmConfigConexao(AOwner) {
    SetCaption(QStringLiteral("Tarnex - Gerador de Relatórios - Configurações"));
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet1->SetPageControl(nPageControl);
    TabSheet1->SetCaption(QStringLiteral("Gerador de Relatórios"));

    actCarregarDirBaseDll = new TAction(this);
    actCarregarDirBaseDll->SetName(QStringLiteral("actCarregarDirBaseDll"));
    actCarregarDirBaseDll->SetActionList(nActionList);
    actCarregarDirBaseDll->SetImageIndex(82);
    actCarregarDirBaseDll->OnExecute =
        MakeEvent(this, &TnFrmConfigConexaoPrelvo::actCarregarDirBaseDllExecute);
    actCarregarDLLRepVar = new TAction(this);
    actCarregarDLLRepVar->SetName(QStringLiteral("actCarregarDLLRepVar"));
    actCarregarDLLRepVar->SetActionList(nActionList);
    actCarregarDLLRepVar->SetImageIndex(82);
    actCarregarDLLRepVar->OnExecute = MakeEvent(this, &TnFrmConfigConexaoPrelvo::actCarregarDLLRepVarExecute);

    // The focus control makes the label's "&" shortcut land in the matching box: the "F" of
    // "&Fontes" goes to nEdDirBaseFontes.
    const auto Rotulo = [this](const QString& Nome, const QString& Texto, Integer X, Integer Y,
                               TWinControl* Foco) {
        auto* L = new TLabel(this);
        L->SetName(Nome);
        L->SetParent(TabSheet1);
        L->SetCaption(Texto);
        L->SetBounds(X, Y, 300, 14);
        L->SetFocusControl(Foco);
        return L;
    };
    const auto Caixa = [this](const QString& Nome, Integer X, Integer Y, Integer Ordem, const QString& Dica) {
        auto* E = new TEdit(this);
        E->SetName(Nome);
        E->SetParent(TabSheet1);
        E->SetBounds(X, Y, 385, 22);
        E->SetTabOrder(Ordem);
        E->SetHint(Dica);
        E->SetShowHint(true);
        // The handlers belong to the base class, so the cast gives MakeEvent an object pointer of
        // the same class as the method pointer.
        E->OnEnter = MakeEvent(static_cast<TnFrmConfigConexao*>(this), &TnFrmConfigConexao::nEditEnter);
        E->OnKeyPress = MakeEvent(static_cast<TnFrmConfigConexao*>(this), &TnFrmConfigConexao::nEditKeyPress);
        return E;
    };
    const auto Botao = [this](const QString& Nome, Integer Y) {
        auto* B = new TButton(this);
        B->SetName(Nome);
        B->SetParent(TabSheet1);
        B->SetCaption(QStringLiteral("..."));
        B->SetBounds(400, Y, 23, 22);
        // Tab moves from box to box and skips the "..." buttons, which stay reachable by mouse.
        B->SetTabStop(false);
        return B;
    };
    nEdDirBaseFontes = Caixa(QStringLiteral("nEdDirBaseFontes"), 14, 25, 0, DicaPastas);
    nLabel4 = Rotulo(QStringLiteral("nLabel4"), QStringLiteral("Pasta Base &Fontes (DPRs)"), 11, 7,
                     nEdDirBaseFontes);
    nBtnDirBaseFontes = Botao(QStringLiteral("nBtnDirBaseFontes"), 25);
    nBtnDirBaseFontes->OnClick = MakeEvent(this, &TnFrmConfigConexaoPrelvo::nBtnDirBaseFontesClick);

    nEdDirBaseDLL = Caixa(QStringLiteral("nEdDirBaseDLL"), 13, 71, 1, DicaPastas);
    nLabel2 = Rotulo(QStringLiteral("nLabel2"), QStringLiteral("Pasta Base &Objetos (DLLs)"), 13, 56,
                     nEdDirBaseDLL);
    nBtnDirBaseDll = Botao(QStringLiteral("nBtnDirBaseDll"), 71);
    // The button and the action actCarregarDirBaseDll share this handler, so both routes behave
    // alike; the sources button above has a handler of its own and no action.
    nBtnDirBaseDll->OnClick = MakeEvent(this, &TnFrmConfigConexaoPrelvo::actCarregarDirBaseDllExecute);

    nEdDllRepVar = Caixa(
        QStringLiteral("nEdDllRepVar"), 13, 117, 2,
        QStringLiteral("Informe o arquivo que contem as variáveis pré-definidas do gerador de relatórios"));
    nLabel3 =
        Rotulo(QStringLiteral("nLabel3"), QStringLiteral("Arquivo de &Variáveis"), 13, 102, nEdDllRepVar);
    nBtnDllRepVar = Botao(QStringLiteral("nBtnDllRepVar"), 117);
    nBtnDllRepVar->OnClick = MakeEvent(this, &TnFrmConfigConexaoPrelvo::actCarregarDLLRepVarExecute);
}

void TnFrmConfigConexaoPrelvo::LerConfigRPT() {
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConfiguracao();
    nEdDirBaseDLL->SetText(
        Ini->ReadString(SecaoPemtor, QStringLiteral("DirBaseDll"), nFrmLoginPrelvo_U::DirBaseDllPadrao()));
    // The compiled-reports box must be filled first, since its text is the default here: with
    // "/r/dll" stored in DirBaseDll and no DirBaseFontes key, both boxes show "/r/dll".
    nEdDirBaseFontes->SetText(
        Ini->ReadString(SecaoPemtor, QStringLiteral("DirBaseFontes"), nEdDirBaseDLL->Text()));
    nEdDllRepVar->SetText(
        Ini->ReadString(SecaoPemtor, QStringLiteral("DllRepVar"), nFrmLoginPrelvo_U::DllRepVarPadrao()));
}

void TnFrmConfigConexaoPrelvo::GravarConfigRPT() {
    // The file is opened afresh for each save, so the three values are set on its current content
    // rather than on what was read when the form was shown.
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConfiguracao();
    Ini->WriteString(SecaoPemtor, QStringLiteral("DirBaseDll"), nEdDirBaseDLL->Text());
    Ini->WriteString(SecaoPemtor, QStringLiteral("DirBaseFontes"), nEdDirBaseFontes->Text());
    Ini->WriteString(SecaoPemtor, QStringLiteral("DllRepVar"), nEdDllRepVar->Text());
    // The writes above change the copy in memory; this call puts them on disk.
    Ini->UpdateFile();
}

void TnFrmConfigConexaoPrelvo::FormShow(TObject* Sender) {
    // The base call loads the connection page; the report page does not depend on it and comes
    // from another file.
    TnFrmConfigConexao::FormShow(Sender);
    LerConfigRPT();
}

void TnFrmConfigConexaoPrelvo::actGravarConfigExecute(TObject* Sender) {
    // The save action is bound in the base constructor to a virtual method, so the Gravar button
    // arrives here too. An exception from the base validation leaves this method before the next
    // line.
    TnFrmConfigConexao::actGravarConfigExecute(Sender);
    GravarConfigRPT();
}

void TnFrmConfigConexaoPrelvo::actCarregarDirBaseDllExecute(TObject*) {
    EscolherPasta(nEdDirBaseDLL);
}

void TnFrmConfigConexaoPrelvo::nBtnDirBaseFontesClick(TObject*) {
    EscolherPasta(nEdDirBaseFontes);
}

void TnFrmConfigConexaoPrelvo::actCarregarDLLRepVarExecute(TObject*) {
    TFileRequest Pedido;
    Pedido.Title = QStringLiteral("Arquivo de Variáveis");
    Pedido.Filter = QStringLiteral("Quelldll|*.dll;*.so");
    const QFileInfo Atual(nEdDllRepVar->Text());
    // With an empty box, absolutePath() would yield the current directory, so the request is left
    // without a starting folder or name. For "/x/v.so" the dialog starts in "/x" with "v.so"
    // filled in.
    if (!nEdDllRepVar->Text().isEmpty()) {
        Pedido.InitialDir = Atual.absolutePath();
        Pedido.FileName = Atual.fileName();
    }
    const std::optional<TFileSelection> Escolha = rtl::Interaction().SelectFiles(Pedido);
    if (Escolha && !Escolha->FileName().isEmpty()) {
        // Storing the absolute name keeps the setting independent of the directory the program is
        // started from.
        nEdDllRepVar->SetText(QFileInfo(Escolha->FileName()).absoluteFilePath());
    }
}
