/*
 * Adds the file commands to the editor frame it derives from. The constructor builds on the tool
 * bar and action list that the base constructor has already made, and ties its actions to the
 * base's open, save and close methods. The two dialog handlers turn what the user picks into names
 * or paths for AbrirArquivo and SalvarArquivoComo, starting in the source folder. Tabs, project
 * names and the writing itself stay with the base.
 */
#include "designer/nFraCompArquivo_U.h"

#include <QFile>
#include <QFileInfo>

#include "core/nUtilArquivo/Caminhos.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"

using nFraCompilador_U::NovaAcao;
using nFraCompilador_U::NovoBotaoBarra;

TARNEX_IMPLEMENT_CLASS(TnFraCompArquivo) {}

TnFraCompArquivo::TnFraCompArquivo(TComponent* AOwner) : TnFraCompilador(AOwner) {
    ActAbrir = NovaAcao(this, "ActAbrir", QStringLiteral("&Abrir..."),
                        QStringLiteral("Abrir|Abrir arquivo existente"), QStringLiteral("Ctrl+O"), 82);
    ActAbrir->OnExecute = TNotifyEvent::Bind(this, &TnFraCompArquivo::ActAbrirAccept);
    ActSalvarComo = NovaAcao(this, "ActSalvarComo", QStringLiteral("Salvar Como..."),
                             QStringLiteral("Salvar Como"), QString(), 85);
    ActSalvarComo->OnExecute = TNotifyEvent::Bind(this, &TnFraCompArquivo::ActSalvarComoAccept);
    ActSalvar = NovaAcao(this, "ActSalvar", QStringLiteral("Salvar"), QStringLiteral("Salvar"),
                         QStringLiteral("Ctrl+S"), 83);
    ActSalvar->OnExecute = [this](TObject*) { SalvarArquivo(); };
    ActSalvarTodos = NovaAcao(this, "ActSalvarTodos", QStringLiteral("Salvar Todos"),
                              QStringLiteral("Salvar Todos"), QStringLiteral("Shift+Ctrl+S"), 79);
    ActSalvarTodos->OnExecute = [this](TObject*) { SalvarArquivoTodos(); };
    ActFechar =
        NovaAcao(this, "ActFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar"), QString(), 88);
    ActFechar->OnExecute = [this](TObject*) { Fechar(); };
    ActFecharTodos = NovaAcao(this, "ActFecharTodos", QStringLiteral("Fechar Todos"),
                              QStringLiteral("Fechar Todos"), QString(), 87);
    ActFecharTodos->OnExecute = [this](TObject*) { FecharTodos(); };

    // NovoBotaoBarra places a button after the rightmost one, so the order of these calls is the
    // order on the bar. A null action gives a separator.
    ToolButton3 = NovoBotaoBarra(nToolBar, this, "ToolButton3", ActAbrir);
    ToolButton10 = NovoBotaoBarra(nToolBar, this, "ToolButton10", nullptr);
    ToolButton4 = NovoBotaoBarra(nToolBar, this, "ToolButton4", ActSalvar);
    ToolButton6 = NovoBotaoBarra(nToolBar, this, "ToolButton6", ActSalvarTodos);
    ToolButton11 = NovoBotaoBarra(nToolBar, this, "ToolButton11", nullptr);
    ToolButton8 = NovoBotaoBarra(nToolBar, this, "ToolButton8", ActFechar);
    ToolButton9 = NovoBotaoBarra(nToolBar, this, "ToolButton9", ActFecharTodos);
    ToolButton7 = NovoBotaoBarra(nToolBar, this, "ToolButton7", nullptr);
    OnResize = TNotifyEvent::Bind(this, &TnFraCompArquivo::FrameResize);
}

void TnFraCompArquivo::FrameResize(TObject*) {
    // Dropping the handler first makes this a one-time move; the positions set below are not
    // computed again on later resizes.
    OnResize = nullptr;
    Integer Fim = 0;
    for (Integer I = 0; I < nToolBar->ButtonCount(); ++I)
        Fim = std::max(Fim, nToolBar->Buttons(I)->Left() + nToolBar->Buttons(I)->Width());
    // With the rightmost edge at 200 and a Compile button 23 wide, Compile goes to 201 and Run to
    // 225, one pixel past Compile's right edge at 224.
    ToolButton1->SetLeft(Fim + 1);
    ToolButton2->SetLeft(Fim + 2 + ToolButton1->Width());
}

void TnFraCompArquivo::ActAbrirAccept(TObject*) {
    TStringList Arquivos;
    if (!nUtilArquivo::SelecionarArquivos(
            Arquivos,
            QStringLiteral("Projeto|*.dpr|Unidade|*.pas|Formulário|*.dfm|Pacote|*.dpk|Todos de "
                           "Projeto|*.dpr;*.dpk;*.pas;*.dfm|Todos|*.*"),
            QStringLiteral("dpr"), QString(), DirBaseFontes(), false))
        return;
    for (Integer I = 0; I < Arquivos.Count(); ++I) {
        // Names are kept relative to the source folder when there is one, so that the project name
        // taken from them does not carry the folder.
        const QString Nome = DirBaseFontes().isEmpty()
                                 ? Arquivos.Strings(I)
                                 : nUtilArquivo::PegarCaminhoRelativo(DirBaseFontes(), Arquivos.Strings(I));
        AbrirArquivo(Nome, false);
    }
}

void TnFraCompArquivo::ActSalvarComoAccept(TObject*) {
    QString Arquivo;
    if (!nUtilArquivo::SelecionarArquivo(
            Arquivo, QStringLiteral("Projeto|*.dpr|Unidade|*.pas|Formulário|*.dfm|Pacote|*.dpk"), QString(),
            QStringLiteral("Salvar Como"), DirBaseFontes(), true))
        return;
    if (QFileInfo::exists(Arquivo))
        QFile::remove(Arquivo);
    SalvarArquivoComo(Arquivo);
    // The editor is asked for after the save, because SalvarArquivoComo closes the tab and opens
    // the file again, which may leave another editor active.
    if (TSynEdit* Editor = ActiveSynEdit())
        Editor->SetReadOnly(false);
}
