#pragma once
// The data-bound rich-text frame: a small word processor for a field that holds RTF. Three rows
// of commands (menus; file, find, clipboard and undo; font, colours, alignment, bullets and
// scripts), a ruler whose markers drag the paragraph's indents, and the rich edit in RTF mode
// bound to the field. Files are read and written through the rich-text engine; the clipboard is
// the interaction service's.
#include <QString>

#include "frames/nFraCtrlDB_U.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Controls.h"

class QWidget;
class TBevel;
class TColorBox;
class TComboBox;
class TFont;
class TFontDialog;
class TLabel;
class TMenuItem;
class TnAction;
class TnActionList;
class TnDBRichEdit;
class TnPopupMenu;
class TnSpinEdit;
class TnToolBar;
class TPanel;
class TPopupMenu;
class TTextAttributes;


namespace nFraCtrlDBRichEdit {
// The undo-kind names of the undo and redo captions, by TUndoName.
QString NomeDesfazer(Integer Tipo);
// The ruler's caption: 200 characters, a tab and "|" alternately.
QString TextoRegua();
}  // namespace nFraCtrlDBRichEdit

class TnFraCtrlDBRichEdit : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlDBRichEdit, TnFraMultiText)
public:
    explicit TnFraCtrlDBRichEdit(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBRichEdit() override;

    TFont* GetFonteControle() const;
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    // The definition's MaxLength, and its OnEnter, OnChange and OnExit on the rich edit (the
    // undo captions then follow only the commands that refresh them).
    void Configurar() override;
    void Clear() override;
    void SelectAll();
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override;

    // The document's name for the file commands ("Documento" until a file is chosen).
    const QString& FileName() const { return FFileName; }
    // The frame's caption: the file-name part of the document's name and the application title.
    const QString& Caption() const { return FCaption; }
    bool Dragging() const { return FDragging; }
    // Where a menu button last opened its menu, in screen coordinates.
    TPoint PopupPoint() const { return FPopupPoint; }
    bool GuideLineVisible() const { return FLineVisible; }
    // The text rectangle of the rich edit, in its client coordinates.
    TRect FormatRect() const;
    // A ruler x for an indent in points (from the text's left, or its right edge) and back.
    Integer IndentToRulerPos(Integer Indent, bool FromRight) const;
    Integer RulerPosToIndent(Integer X, bool FromRight) const;
    // The attributes the character commands change: the word at the caret without a selection.
    TTextAttributes* ActiveTextAttributes() const;

    // Commands (also bound to the buttons, menus and keys).
    void FileNew(TObject* Sender);
    void FileOpen(TObject* Sender);
    void FileSave(TObject* Sender);
    void FileSaveAs(TObject* Sender);
    void FileSaveSelected(TObject* Sender);
    void FilePrint(TObject* Sender);
    void EditUndo(TObject* Sender);
    void EditRedo(TObject* Sender);
    void EditCut(TObject* Sender);
    void EditCopy(TObject* Sender);
    void EditPaste(TObject* Sender);
    void EditPasteSpecialClick(TObject* Sender);
    void EditSelectAll(TObject* Sender);
    void EditFindClick(TObject* Sender);
    void EditFindNextItemClick(TObject* Sender);
    void EditReplaceClick(TObject* Sender);
    void InsertBitmap(TObject* Sender);
    void SelectFont(TObject* Sender);
    void FormatParaAttributes(TObject* Sender);
    void FormatParaTabs(TObject* Sender);
    // Loads a file (RTF or text) as the document; the error of a failed load passes on.
    void LoadDocumentFile(const QString& AFileName);
    // The command states from the selection (markers, buttons, font, colours, alignment).
    void SelectionChange(TObject* Sender);

    TnToolBar* nToolBar1 = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TToolButton* ToolButton2 = nullptr;
    TToolButton* ToolButton3 = nullptr;
    TToolButton* ToolButton4 = nullptr;
    TnToolBar* nToolBar2 = nullptr;
    TToolButton* ToolButton5 = nullptr;
    TToolButton* ToolButton6 = nullptr;
    TToolButton* ToolButton7 = nullptr;
    TToolButton* ToolButton8 = nullptr;
    TToolButton* ToolButton10 = nullptr;
    TToolButton* CutBtn = nullptr;
    TToolButton* CopyBtn = nullptr;
    TToolButton* PasteBtn = nullptr;
    TToolButton* UndoBtn = nullptr;
    TToolButton* RedoBtn = nullptr;
    TnToolBar* nToolBar3 = nullptr;
    TComboBox* nComboBox1 = nullptr;
    TnSpinEdit* nSpinEdit1 = nullptr;
    TToolButton* BoldBtn = nullptr;
    TToolButton* ItalicBtn = nullptr;
    TToolButton* UnderlineBtn = nullptr;
    TColorBox* FontColor = nullptr;
    TColorBox* BackGroundColor = nullptr;
    TToolButton* LeftBtn = nullptr;
    TToolButton* CenterBtn = nullptr;
    TToolButton* RightBtn = nullptr;
    TToolButton* JustifyBtn = nullptr;
    TToolButton* BulletsBtn = nullptr;
    TToolButton* SuperscriptBtn = nullptr;
    TToolButton* SubscriptBtn = nullptr;
    TPanel* Ruler = nullptr;
    TLabel* FirstInd = nullptr;
    TLabel* LeftInd = nullptr;
    TLabel* RightInd = nullptr;
    TBevel* RulerLine = nullptr;
    TnDBRichEdit* JvDBRichEdit = nullptr;
    TnPopupMenu* nPopupMenu = nullptr;
    TFontDialog* FontDialog = nullptr;
    TnPopupMenu* nPopupMenuArquivo = nullptr;
    TnPopupMenu* nPopupMenuEditar = nullptr;
    TnPopupMenu* nPopupMenuInserir = nullptr;
    TnPopupMenu* nPopupMenuFormatar = nullptr;
    TMenuItem* FileSaveSelItem = nullptr;
    TMenuItem* EditUndoItem = nullptr;
    TMenuItem* EditRedoItem = nullptr;
    TMenuItem* EditCutItem = nullptr;
    TMenuItem* EditCopyItem = nullptr;
    TMenuItem* EditPasteItem = nullptr;
    TMenuItem* EditPasteSpecial = nullptr;
    TMenuItem* EditObjPropsItem = nullptr;
    TMenuItem* InsertObjectItem = nullptr;
    TMenuItem* InsertBitmapItem = nullptr;
    TnPopupMenu* EditPopupMenu = nullptr;
    TMenuItem* CutItm = nullptr;
    TMenuItem* CopyItm = nullptr;
    TMenuItem* PasteItm = nullptr;
    TnActionList* nActionList1 = nullptr;
    TnAction* actNovo = nullptr;
    TnAction* actSalvar = nullptr;
    TnAction* actImprimir = nullptr;
    TnAction* actAbrir = nullptr;
    TnAction* actLocalizar = nullptr;
    TnAction* actLocaProx = nullptr;
    TnAction* actSubstituir = nullptr;
    TnAction* actSelectAll = nullptr;
    TnAction* actDesfazer = nullptr;
    TnAction* actRefazer = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // The bars, the ruler and the rich edit take the control's column.
    void FrameResize() override;

private:
    void RichEditChange(TObject* Sender);
    void UpdateEditCommands();
    void ClipboardMonitorChange();
    // False when "Cancelar" was chosen.
    bool ConfirmSaveChanges();
    void SetDocumentName(const QString& AName);
    void FocusRichEdit(TObject* Sender = nullptr);
    // Puts the dataset into edit for a change; false when it cannot be changed.
    bool Editar();
    void SaveTo(const QString& AFileName);
    bool EscolherArquivo(QString& Arquivo, bool Salvar);
    void BoldButtonClick(TObject* Sender);
    void ItalicButtonClick(TObject* Sender);
    void UnderlineButtonClick(TObject* Sender);
    void Estilo(TToolButton* Botao, TFontStyle Valor);
    void FontNameChange(TObject* Sender);
    void FontSizeChange(TObject* Sender);
    void FontColorChange(TObject* Sender);
    void BackGroundColorChange(TObject* Sender);
    void AlignButtonClick(TObject* Sender);
    void BulletsButtonClick(TObject* Sender);
    void SubscriptClick(TObject* Sender);
    void MenuButtonClick(TObject* Sender);
    void JvDBRichEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void JvDBRichEditTextNotFound(TObject* Sender, const QString& Texto);
    void JvDBRichEditURLClick(TObject* Sender, const QString& Url);
    // Ruler.
    void RulerResize(TObject* Sender);
    void RulerItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void RulerItemMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void LeftIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void RightIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void EndDrag();
    void TrackRulerLine(TLabel* Marcador);
    void ToggleRulerLine();
    void PlaceMarkers();
    void ArrangeBar3();

    TToolButton* Botao(TnToolBar* Barra, const char* Nome, const char* Dica, TToolButtonStyle Estilo = tbsButton,
                       void (TnFraCtrlDBRichEdit::*Clique)(TObject*) = nullptr);
    TToolButton* Separador(TnToolBar* Barra, Integer Largura = 8);
    TMenuItem* Item(TPopupMenu* Menu, const char* Legenda, void (TnFraCtrlDBRichEdit::*Clique)(TObject*),
                    const char* Nome = nullptr);
    TnAction* Acao(const char* Nome, TShortCut Atalho, void (TnFraCtrlDBRichEdit::*Executar)(TObject*));

    QString FFileName;
    QString FCaption;
    bool FUpdating = false;
    Integer FDragOfs = 0;
    Integer FLineOfs = 0;
    QWidget* FLine = nullptr;
    bool FLineVisible = false;
    bool FDragging = false;
    TPoint FPopupPoint;
    int FClipboardMonitor = 0;
    // Placeholders on the third bar where its combo, size box and colour boxes sit.
    TToolButton* FLugarFonte = nullptr;
    TToolButton* FLugarTamanho = nullptr;
    TToolButton* FLugarCor = nullptr;
    TToolButton* FLugarFundo = nullptr;
};
