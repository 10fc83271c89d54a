#pragma once
// TnFraCompilador: the editor of a report's code project. Every open file is one tab of
// nPageControl (its hint the full path, its caption the file name, "*" while changed); a project
// file (".dpr" library or program, ".dpk" package) always sits on the first tab, which is emptied,
// never destroyed. New projects come from ".nem" templates; Compile runs Free Pascal (Delphi mode)
// against the report code unit and lists its messages; Run loads the built library.
//
//   auto* Fra = new TnFraCompilador(Form);
//   Fra->SetParent(Form);
//   Fra->SetDirBaseFontes(Pasta);
//   Fra->AbrirArquivo("relmod.dpr", true);     // NomeProjeto "relmod.dpr", NomeGerado "relmod.Dll"
//   Fra->ActCompilar->Execute();               // builds librelmod.so beside the sources
//
// Main thread only; the compile holds the thread until the compiler exits.
#include <QString>
#include <QStringList>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "ui/nFra_U.h"

class TAction;
class TActionList;
class TListBox;
class TPageControl;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TSynCustomHighlighter;
class TSynDfmSyn;
class TSynPasSyn;
class TSynEdit;
class TTabSheet;
class TToolBar;
class TToolButton;
class TnFraCompilador;
class TnFraProgresso;

namespace nFraCompilador_U {
// Folder of the report code unit handed to the compiler as its unit path: the program folder's
// "sdk/" unless set (an empty value restores that).
QString DirUnidadeRelatorio();
void DefinirDirUnidadeRelatorio(const QString& Pasta);
// The compiler's program ("fpc", looked up in PATH, unless set; empty restores it).
QString ProgramaCompilador();
void DefinirProgramaCompilador(const QString& Programa);

// The compiler's output made ready for the message list: from the last item down to the second,
// empty items, items equal to the one above (case ignored) and the compiler's progress lines
// ("Target OS:", "Compiling ", "Linking ", "Assembling ") are removed.
void ArrumarSaida(QStringList& Linhas);
// The line number of a message "file(line,column) kind: text" (or "file(line) ..."); 0 when the
// brackets hold no number.
Integer LinhaDaMensagem(const QString& Mensagem);
// The built file's name for a generated name: a library "relmod.Dll" is "librelmod.so", a
// program has no extension, a package keeps its name.
QString ArquivoConstruido(const QString& NomeGerado, TnTipoProjeto Tipo);
// An action of the frame's list; a shortcut given as text ("Ctrl+F9").
TAction* NovaAcao(TnFraCompilador* Fra, const char* Nome, const QString& Caption, const QString& Dica,
                  const QString& Atalho, Integer Imagem);
// A button for the action (a separator without one) at the end of the bar.
TToolButton* NovoBotaoBarra(TToolBar* Barra, TComponent* Dono, const char* Nome, TAction* Acao);
}  // namespace nFraCompilador_U

class TnFraCompilador : public TnFra {
    TARNEX_CLASS(TnFraCompilador, TnFra)
public:
    explicit TnFraCompilador(TComponent* AOwner = nullptr);
    ~TnFraCompilador() override;

    // Panels: 0 caret position, 1 modified mark, 2 insert mode or read-only, 3 compile result.
    TStatusBar* nStatusBar = nullptr;
    TToolBar* nToolBar = nullptr;
    TToolButton* ToolButton13 = nullptr;  // Novo
    TToolButton* ToolButton12 = nullptr;  // separator
    TToolButton* ToolButton1 = nullptr;   // Compilar
    TToolButton* ToolButton2 = nullptr;   // Executar
    TPageControl* nPageControl = nullptr;
    TTabSheet* TabSheet = nullptr;
    TSynEdit* SynEdit = nullptr;
    TPanel* nPanelErro = nullptr;
    TPanel* nPanelErroFechar = nullptr;
    TSpeedButton* nSpeedButton = nullptr;  // "x": hides the message panel
    TListBox* nListBox = nullptr;
    TActionList* nActionList = nullptr;
    TSynPasSyn* SynPasSyn = nullptr;
    TSynDfmSyn* SynDfmSyn = nullptr;
    TAction* ActNovo = nullptr;
    TAction* ActCompilar = nullptr;
    TAction* ActExecutar = nullptr;
    TAction* ActProximoErro = nullptr;
    TAction* ActAnteriorErro = nullptr;

    // ---- Files and tabs ----
    // Opens the file in a tab (a project first closes every tab; Cancel in a save question
    // abandons the open). A file already open changes nothing. A file that cannot be read raises,
    // unless _AIgnorarErros: then its tab shows the error read-only and there is no project.
    void AbrirArquivo(const QString& _AFileName, bool _AIgnorarErros = false);
    // Index of the tab whose hint is the file's full path (case ignored); -1 when none.
    Integer ProcurarArquivo(const QString& _AFileName) const;
    // Index of the tab whose caption, without a trailing "*", is _AName (case ignored); -1.
    Integer Procurar(const QString& _AName) const;
    // New project files from a template for the name (see ActNovo).
    void Novo(const QString& _AName);
    // Saves a modified editor to the file: the old file becomes the backup ("x.~dpr"), the text
    // is written in Windows-1252 through a temporary file renamed over it. False when there was
    // nothing to save; a read-only file raises.
    bool SalvarArquivo(const QString& _AFileName, TSynEdit* _ASynEdit);
    bool SalvarArquivo(TTabSheet* _ATabSheet);
    bool SalvarArquivo();
    // Save as: the active tab written under the new name, then closed and opened again from it.
    bool SalvarArquivoComo(const QString& _AFileName);
    bool SalvarArquivoTodos();
    // Closes the tab (a changed one asks "Salvar alrerações?"); false when cancelled. The first
    // tab is emptied and the project forgotten.
    bool Fechar(TTabSheet* _ATabSheet);
    // The active tab; the first one closes all.
    bool Fechar();
    // Every tab from the last to the first; false when a question was cancelled.
    bool FecharTodos();

    // ---- Paths ----
    QString FileFullFontes(const QString& _AFileName) const { return PegarDirCompletoFontes(_AFileName); }
    QString PegarDirCompletoFontes(const QString& _AFileName) const;
    QString FileFullBin(const QString& _AFileName) const { return PegarDirCompletoBin(_AFileName); }
    QString PegarDirCompletoBin(const QString& _ADllName) const;
    const QString& DirBaseFontes() const { return FDirBaseFontes; }
    // Stored with a trailing "/"; an empty folder stays empty.
    void SetDirBaseFontes(const QString& Value);
    const TStringList& DirBaseBin() const { return FDirBaseBin; }
    void SetDirBaseBin(const TStrings& Value);
    const TStringList& ListModelos() const { return FListModelos; }
    void SetListModelos(const TStrings& Value);

    // ---- Project ----
    // ".Dll", ".Exe", ".Bpl" by the kind, or the "{$E ...}" directive of the text (of SynEdit
    // when _AFonte is empty); "" without a project or a text.
    QString PegarExtNomeGerado(const QString& _AFonte = QString()) const;
    const QString& NomeProjeto() const { return FNomeProjeto; }
    void SetNomeProjeto(const QString& Value);
    TnTipoProjeto TipoProjeto() const { return FTipoProjeto; }
    // Re-derived from SynEdit's current text first.
    QString NomeGerado();
    void SetNomeGerado(const QString& Value);
    TSynEdit* ActiveSynEdit() const;
    TNotifyEvent OnChangeNomes;

    // The compiler's captured lines into the logs, the message list and status panel 3 (the
    // compile's last steps).
    void MostrarSaida(QStringList Linhas);

    // ---- Handlers ----
    void ActNovoExecute(TObject* Sender);
    void ActCompilarExecute(TObject* Sender);
    void ActExecutarExecute(TObject* Sender);
    void ActProximoErroExecute(TObject* Sender);
    void ActAnteriorErroExecute(TObject* Sender);
    void nListBoxDblClick(TObject* Sender);
    void SynEditChange(TObject* Sender);
    void SynEditEnter(TObject* Sender);

protected:
    // The tab that holds the editor; nullptr when none.
    TTabSheet* TabDoEditor(const TSynEdit* Editor) const;
    TnFraProgresso* FProgresso = nullptr;

private:
    TSynEdit* NovoEditor(TComponent* Dono, TWinControl* Pai);
    TSynEdit* EditorDaTab(const TTabSheet* Tab) const;
    void MostrarStatus(TSynEdit* Editor, bool Tudo, bool Posicao, bool Modo, bool Modificado);
    TSynCustomHighlighter* HighlighterDe(const QString& Extensao) const;
    void GravarEditor(const QString& Caminho, TSynEdit* Editor);
    void MostrarPainelErro();
    void IrParaMensagem(Integer Passo);

    QString FNomeProjeto;
    TnTipoProjeto FTipoProjeto = npDesconhecido;
    QString FNomeGerado;
    TStringList FDirBaseBin;
    TStringList FListModelos;
    QString FDirBaseFontes;
    TSynCustomHighlighter* FSynPasSyn = nullptr;  // SynPasSyn
};
