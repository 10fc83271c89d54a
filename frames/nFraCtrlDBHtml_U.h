#pragma once
// The data-bound HTML frame: the field's HTML source in a plain-text editor, a bar of commands
// that put tags around the selection (link, e-mail link, anchor, table, colour, bold, italic,
// underline) and a preview in the desktop's browser.
#include <QStringList>
#include <memory>
#include <vector>

#include "frames/nFraCtrlDB_U.h"

class TnDBRichEdit;
class TnPanel;
class TnSpeedButton;
class TnActionList;
class TAction;
class TnPopupMenu;
class TColorDialog;
class TControlActionLink;

namespace nFraCtrlDBHtml {
// The table command's text: Colunas cells in each of Linhas rows, CR LF after every line.
QString TextoTabela(Integer Colunas, Integer Linhas);
// The preview page of the editor's text: NULs made blanks, one justified paragraph per line.
QString PaginaVisualizacao(const QString& Texto);
}  // namespace nFraCtrlDBHtml

class TnFraCtrlDBHtml : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlDBHtml, TnFraMultiText)
public:
    explicit TnFraCtrlDBHtml(TComponent* AOwner = nullptr);
    // Removes the preview files it wrote.
    ~TnFraCtrlDBHtml() override;
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    // The definition's OnChange on the editor, word wrap, the image module's pictures.
    void Configurar() override;
    void Clear() override;
    void SelectAll();
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override;
    // The preview files written so far (removed with the frame).
    const QStringList& ArquivosVisualizacao() const { return FArquivos; }

    TnDBRichEdit* nDBRichEdit = nullptr;
    TnPanel* npActions = nullptr;
    TnSpeedButton* btnHtmlVisualizar = nullptr;
    TnActionList* nActionListHtml = nullptr;
    TAction* actHtmlVisualizar = nullptr;
    TAction* actHtmlLink = nullptr;
    TAction* actHtmlNegrito = nullptr;
    TAction* actHtmlItalico = nullptr;
    TAction* actHtmlSublinhado = nullptr;
    TAction* actHtmlLinkEmail = nullptr;
    TAction* avtHtmlTable = nullptr;
    TnSpeedButton* btnHtmlLink = nullptr;
    TnSpeedButton* btnHtmlLinkEmail = nullptr;
    TnSpeedButton* btnHtmlTable = nullptr;
    TnSpeedButton* btnHtmlNegrito = nullptr;
    TnSpeedButton* btnHtmlItalico = nullptr;
    TnSpeedButton* btnHtmlSublinhado = nullptr;
    TAction* actHtmlPalavraChave = nullptr;
    TnSpeedButton* btnHtmlPalavraChave = nullptr;
    TnPopupMenu* nPopupMenu = nullptr;
    TnSpeedButton* btnHtmlColor = nullptr;
    TAction* actHtmlColor = nullptr;
    TColorDialog* ColorDialog = nullptr;

    void actHtmlVisualizarExecute(TObject* Sender);
    void actHtmlLinkExecute(TObject* Sender);
    void actHtmlLinkEmailExecute(TObject* Sender);
    void actHtmlPalavraChaveExecute(TObject* Sender);
    void avtHtmlTableExecute(TObject* Sender);
    void actHtmlColorExecute(TObject* Sender);
    void actHtmlNegritoExecute(TObject* Sender);
    void actHtmlItalicoExecute(TObject* Sender);
    void actHtmlSublinhadoExecute(TObject* Sender);

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // The multi-line layout; the bar keeps the editor's left and width.
    void FrameResize() override;

private:
    // Enter stays in the editor; every other character as in every frame.
    void nDBRichEditKeyPress(TObject* Sender, QChar& Key);
    TnSpeedButton* Botao(TAction* Acao, const char* Nome, Integer Esquerda);
    TAction* Acao(const char* Nome, const char* Dica, Integer Imagem, void (TnFraCtrlDBHtml::*Executar)(TObject*));
    // Replaces the editor's selection (the caret when none) with ATexto.
    void Inserir(const QString& ATexto);
    // A table prompt's answer: 0 for none, -1 (said to the user) outside 1..1000.
    Integer Dimensao(const QString& APrompt, const QString& AInvalido);
    std::vector<std::unique_ptr<TControlActionLink>> FLinks;
    std::vector<TnSpeedButton*> FBotoes;
    QStringList FArquivos;
};
