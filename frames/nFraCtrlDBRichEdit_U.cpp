/*
 * Builds and drives a rich text editor bound to a database field, with three tool bars, popup
 * menus and a paragraph ruler. Buttons, menu items and shortcuts run the same command methods, and
 * those that edit the text or its format first ask Editar. In the other direction SelectionChange
 * and RichEditChange copy the editor's state to the controls; FUpdating keeps the former from
 * being written back as a format change. A ruler drag runs from mouse down to mouse up under
 * FDragging. The file commands work on FFileName and the editor's Modified flag.
 */
#include "frames/nFraCtrlDBRichEdit_U.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilHelp.h"
#include "frames/ParagraphFormatFormU.h"
#include "frames/TabsFormU.h"
#include "frames/nDBRichEdit_U.h"
#include "frames/nFraCtrlNDRichEdit_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/PrintDialog.h"
#include "platform/widgets/ColorBox.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nSpinEdit_U.h"
#include "ui/nToolBar_U.h"
#include "ui/nUtilSynEdit.h"

namespace nFraCtrlDBRichEdit {
// Index 0 is the empty name for kinds without a text, and an index outside 0 to 5 gives an empty
// string too. The order of the table must match the numbers returned by IndiceDesfazer.
QString NomeDesfazer(Integer Tipo) {
    static const char* const Nomes[] = {"", "Escrever", "Deletar", "drag and drop", "recortar", "colar"};
    return Tipo >= 0 && Tipo < 6 ? QString::fromUtf8(Nomes[Tipo]) : QString();
}

// Builds 100 pairs of a tab and a bar, which is why 200 characters are reserved. The constructor
// sets the result as the ruler's caption.
QString TextoRegua() {
    QString R;
    R.reserve(200);
    for (int I = 0; I < 100; ++I) {
        R += QLatin1Char('\t');
        R += QLatin1Char('|');
    }
    return R;
}
}  // namespace nFraCtrlDBRichEdit

namespace {
// Paragraph indents are in points and the screen in pixels: 96 pixels per inch over 72 points per
// inch gives 4/3, so 72 points are 96 pixels.
constexpr double PixelsPorPonto = 4.0 / 3.0;
// Height of one tool bar row and of its buttons. FrameResize and ArrangeBar3 both count on it, so
// changing it moves the whole stack, ruler and editor included.
constexpr Integer AlturaBarra = 22;
constexpr Integer AlturaRegua = 26;
// Besides being the first title, this name marks a document that has no file yet: FileSave and
// FileSaveAs compare FFileName with it. Changing the text in one place only would break that test.
const QString Documento = QStringLiteral("Documento");

// The search options a search or replace dialog was confirmed with.
TSearchTypes OpcoesDe(const TTextSearchDialog& Dialogo) {
    TSearchTypes Opcoes;
    if (Dialogo.SearchCaseSensitive()) {
        Opcoes.Include(stMatchCase);
    }
    if (Dialogo.SearchWholeWords()) {
        Opcoes.Include(stWholeWord);
    }
    return Opcoes;
}

// The undo kinds of the rich edit in the order of the names above.
Integer IndiceDesfazer(TUndoName Tipo) {
    switch (Tipo) {
        case unTyping:
            return 1;
        case unDelete:
            return 2;
        case unDragDrop:
            return 3;
        case unCut:
            return 4;
        case unPaste:
            return 5;
        // Other kinds map to the empty name, so the menu caption then ends after its verb.
        default:
            return 0;
    }
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBRichEdit) {}

// The frame is the owner and the bar the parent, so the button is shown in the bar while its
// handler is a method of the frame. The hint is read as UTF-8 because hints such as "Itálico"
// carry accents; the name is plain Latin-1. A null Clique leaves OnClick unset.
TToolButton* TnFraCtrlDBRichEdit::Botao(TnToolBar* Barra, const char* Nome, const char* Dica,
                                        TToolButtonStyle Estilo, void (TnFraCtrlDBRichEdit::*Clique)(TObject*)) {
    auto* B = new TToolButton(this);
    B->SetName(QLatin1String(Nome));
    B->SetParent(Barra);
    B->SetStyle(Estilo);
    B->SetHint(QString::fromUtf8(Dica));
    B->SetShowHint(true);
    if (Clique != nullptr) {
        B->OnClick = MakeEvent(this, Clique);
    }
    return B;
}

// The spacer is returned because four wide ones are kept as placeholders, over which ArrangeBar3
// lays the combo box, the spin edit and the two colour boxes.
TToolButton* TnFraCtrlDBRichEdit::Separador(TnToolBar* Barra, Integer Largura) {
    auto* B = new TToolButton(this);
    B->SetStyle(tbsSeparator);
    B->SetWidth(Largura);
    B->SetParent(Barra);
    return B;
}

// Adds the item at the end of the menu, so the order of the calls is the order on screen. A
// caption of "-" makes a dividing line. Nome is given only for items kept in a field, and a null
// Clique leaves the item without an action.
TMenuItem* TnFraCtrlDBRichEdit::Item(TPopupMenu* Menu, const char* Legenda,
                                     void (TnFraCtrlDBRichEdit::*Clique)(TObject*), const char* Nome) {
    auto* I = new TMenuItem(this);
    if (Nome != nullptr) {
        I->SetName(QLatin1String(Nome));
    }
    I->SetCaption(QString::fromUtf8(Legenda));
    if (Clique != nullptr) {
        I->OnClick = MakeEvent(this, Clique);
    }
    Menu->Items()->Add(I);
    return I;
}

// Registers a shortcut in nActionList1, which must therefore exist before the first call. The
// action runs the same method as the matching button or menu item.
TnAction* TnFraCtrlDBRichEdit::Acao(const char* Nome, TShortCut Atalho,
                                    void (TnFraCtrlDBRichEdit::*Executar)(TObject*)) {
    auto* A = new TnAction(this);
    A->SetName(QLatin1String(Nome));
    A->SetActionList(nActionList1);
    A->SetShortCut(Atalho);
    // Editing commands of the frame: no user right of their own.
    A->SetControlaDireito(false);
    // The keys are the frame's while the focus is in it; elsewhere on the form they pass on.
    A->OnUpdate = [this, A](TObject*) {
        // The window's focus (its active control), whether or not the window is active.
        const QWidget* Foco = Widget() != nullptr ? Widget()->window()->focusWidget() : nullptr;
        // Foco can be non-null only when Widget() was non-null, so the second test needs no check
        // of its own. With the focus outside this frame the action is disabled, which lets two
        // such frames on one form use the same keys.
        A->SetEnabled(Foco != nullptr && Widget()->isAncestorOf(Foco));
    };
    A->OnExecute = MakeEvent(this, Executar);
    return A;
}

// The order matters: actions need their list, the tool bar controls need their bar, and the guide
// line needs the rich edit. FrameResize, SelectionChange, ClipboardMonitorChange and
// RichEditChange touch nearly all of these objects and so run last.
TnFraCtrlDBRichEdit::TnFraCtrlDBRichEdit(TComponent* AOwner) : TnFraMultiText(AOwner) {
    SetHeight(260);
    nActionList1 = new TnActionList(this);
    nActionList1->SetName(QStringLiteral("nActionList1"));
    actNovo = Acao("actNovo", rtl::ShortCut('N', {ssCtrl}), &TnFraCtrlDBRichEdit::FileNew);
    actSalvar = Acao("actSalvar", rtl::ShortCut('G', {ssCtrl}), &TnFraCtrlDBRichEdit::FileSave);
    actImprimir = Acao("actImprimir", rtl::ShortCut('P', {ssCtrl}), &TnFraCtrlDBRichEdit::FilePrint);
    actAbrir = Acao("actAbrir", rtl::ShortCut('O', {ssCtrl}), &TnFraCtrlDBRichEdit::FileOpen);
    actLocalizar = Acao("actLocalizar", rtl::ShortCut('F', {ssCtrl}), &TnFraCtrlDBRichEdit::EditFindClick);
    actLocaProx = Acao("actLocaProx", rtl::ShortCut(VK_F3, {ssCtrl}), &TnFraCtrlDBRichEdit::EditFindNextItemClick);
    actSubstituir = Acao("actSubstituir", rtl::ShortCut('R', {ssCtrl}), &TnFraCtrlDBRichEdit::EditReplaceClick);
    actSelectAll = Acao("actSelectAll", rtl::ShortCut('A', {ssCtrl}), &TnFraCtrlDBRichEdit::EditSelectAll);
    // Undo and redo are registered without a shortcut of their own (scNone).
    actDesfazer = Acao("actDesfazer", scNone, &TnFraCtrlDBRichEdit::EditUndo);
    actDesfazer->SetImageIndex(9);
    actRefazer = Acao("actRefazer", scNone, &TnFraCtrlDBRichEdit::EditRedo);
    actRefazer->SetImageIndex(10);

    // Menus.
    nPopupMenuArquivo = new TnPopupMenu(this);
    nPopupMenuArquivo->SetName(QStringLiteral("nPopupMenuArquivo"));
    Item(nPopupMenuArquivo, "&Novo", &TnFraCtrlDBRichEdit::FileNew);
    Item(nPopupMenuArquivo, "&Abrir", &TnFraCtrlDBRichEdit::FileOpen);
    Item(nPopupMenuArquivo, "&Salvar", &TnFraCtrlDBRichEdit::FileSave);
    Item(nPopupMenuArquivo, "Salvar &Como...", &TnFraCtrlDBRichEdit::FileSaveAs);
    // This item is kept in a field because UpdateEditCommands turns it on only while there is a
    // selection.
    FileSaveSelItem =
        Item(nPopupMenuArquivo, "Salvar S&elecionado...", &TnFraCtrlDBRichEdit::FileSaveSelected, "FileSaveSelItem");
    Item(nPopupMenuArquivo, "-", nullptr);
    Item(nPopupMenuArquivo, "&Imprimir", &TnFraCtrlDBRichEdit::FilePrint);
    nPopupMenuEditar = new TnPopupMenu(this);
    nPopupMenuEditar->SetName(QStringLiteral("nPopupMenuEditar"));
    EditUndoItem = Item(nPopupMenuEditar, "&Desfazer", &TnFraCtrlDBRichEdit::EditUndo, "EditUndoItem");
    EditRedoItem = Item(nPopupMenuEditar, "&Refazer", &TnFraCtrlDBRichEdit::EditRedo, "EditRedoItem");
    Item(nPopupMenuEditar, "-", nullptr);
    EditCutItem = Item(nPopupMenuEditar, "Recortar", &TnFraCtrlDBRichEdit::EditCut, "EditCutItem");
    EditCopyItem = Item(nPopupMenuEditar, "Copiar", &TnFraCtrlDBRichEdit::EditCopy, "EditCopyItem");
    EditPasteItem = Item(nPopupMenuEditar, "Colar", &TnFraCtrlDBRichEdit::EditPaste, "EditPasteItem");
    EditPasteSpecial = Item(nPopupMenuEditar, "Colar &Especial...", &TnFraCtrlDBRichEdit::EditPasteSpecialClick,
                            "EditPasteSpecial");
    Item(nPopupMenuEditar, "&Selecionar Tudo", &TnFraCtrlDBRichEdit::EditSelectAll);
    Item(nPopupMenuEditar, "-", nullptr);
    Item(nPopupMenuEditar, "&Localizar", &TnFraCtrlDBRichEdit::EditFindClick);
    Item(nPopupMenuEditar, "Localizar &Próximo", &TnFraCtrlDBRichEdit::EditFindNextItemClick);
    Item(nPopupMenuEditar, "S&ubstituir", &TnFraCtrlDBRichEdit::EditReplaceClick);
    Item(nPopupMenuEditar, "-", nullptr);
    // No embedded objects here: the object commands stay disabled.
    EditObjPropsItem = Item(nPopupMenuEditar, "Propriedades Objeto", nullptr, "EditObjPropsItem");
    EditObjPropsItem->SetEnabled(false);
    nPopupMenuInserir = new TnPopupMenu(this);
    nPopupMenuInserir->SetName(QStringLiteral("nPopupMenuInserir"));
    InsertObjectItem = Item(nPopupMenuInserir, "&Objeto", nullptr, "InsertObjectItem");
    InsertObjectItem->SetEnabled(false);
    InsertBitmapItem = Item(nPopupMenuInserir, "&Figura", &TnFraCtrlDBRichEdit::InsertBitmap, "InsertBitmapItem");
    nPopupMenuFormatar = new TnPopupMenu(this);
    nPopupMenuFormatar->SetName(QStringLiteral("nPopupMenuFormatar"));
    Item(nPopupMenuFormatar, "&Fonte...", &TnFraCtrlDBRichEdit::SelectFont);
    Item(nPopupMenuFormatar, "&Parágrafo...", &TnFraCtrlDBRichEdit::FormatParaAttributes);
    Item(nPopupMenuFormatar, "&Tabela...", &TnFraCtrlDBRichEdit::FormatParaTabs);
    EditPopupMenu = new TnPopupMenu(this);
    EditPopupMenu->SetName(QStringLiteral("EditPopupMenu"));
    CutItm = Item(EditPopupMenu, "&Recortar", &TnFraCtrlDBRichEdit::EditCut, "CutItm");
    CutItm->SetTag(6);
    CopyItm = Item(EditPopupMenu, "&Copiar", &TnFraCtrlDBRichEdit::EditCopy, "CopyItm");
    CopyItm->SetTag(7);
    PasteItm = Item(EditPopupMenu, "C&olar", &TnFraCtrlDBRichEdit::EditPaste, "PasteItm");
    PasteItm->SetTag(8);
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    FontDialog = new TFontDialog(this);
    FontDialog->SetName(QStringLiteral("FontDialog"));

    // Row 1: the menus.
    nToolBar1 = new TnToolBar(this);
    nToolBar1->SetName(QStringLiteral("nToolBar1"));
    nToolBar1->SetParent(this);
    nToolBar1->SetAlign(alNone);
    nToolBar1->SetFlat(true);
    nToolBar1->SetShowCaptions(true);
    nToolBar1->SetButtonWidth(54);
    nToolBar1->SetButtonHeight(AlturaBarra);
    const char* const Menus[] = {"&Arquivo", "&Editar", "&Inserir", "Formatar"};
    TToolButton** const Botoes1[] = {&ToolButton1, &ToolButton2, &ToolButton3, &ToolButton4};
    for (int I = 0; I < 4; ++I) {
        // The byte array is a named variable so that the pointer from constData stays valid during
        // the call. For I = 0 it holds "ToolButton1".
        const QByteArray Nome = "ToolButton" + QByteArray::number(I + 1);
        *Botoes1[I] = Botao(nToolBar1, Nome.constData(), "", tbsButton, &TnFraCtrlDBRichEdit::MenuButtonClick);
        (*Botoes1[I])->SetCaption(QString::fromUtf8(Menus[I]));
        (*Botoes1[I])->SetShowHint(false);
    }

    // Row 2: files, find, clipboard, undo.
    nToolBar2 = new TnToolBar(this);
    nToolBar2->SetName(QStringLiteral("nToolBar2"));
    nToolBar2->SetParent(this);
    nToolBar2->SetAlign(alNone);
    nToolBar2->SetFlat(true);
    nToolBar2->SetButtonHeight(AlturaBarra);
    nToolBar2->SetHint(QStringLiteral("Novo"));
    nToolBar2->SetShowHint(true);
    ToolButton5 = Botao(nToolBar2, "ToolButton5", "Novo", tbsButton, &TnFraCtrlDBRichEdit::FileNew);
    ToolButton6 = Botao(nToolBar2, "ToolButton6", "Abrir", tbsButton, &TnFraCtrlDBRichEdit::FileOpen);
    ToolButton7 = Botao(nToolBar2, "ToolButton7", "Salvar", tbsButton, &TnFraCtrlDBRichEdit::FileSave);
    ToolButton8 = Botao(nToolBar2, "ToolButton8", "Imprimir", tbsButton, &TnFraCtrlDBRichEdit::FilePrint);
    Separador(nToolBar2);
    ToolButton10 = Botao(nToolBar2, "ToolButton10", "Localizar", tbsButton, &TnFraCtrlDBRichEdit::EditFindClick);
    Separador(nToolBar2);
    CutBtn = Botao(nToolBar2, "CutBtn", "Recortar", tbsButton, &TnFraCtrlDBRichEdit::EditCut);
    CopyBtn = Botao(nToolBar2, "CopyBtn", "Copiar", tbsButton, &TnFraCtrlDBRichEdit::EditCopy);
    PasteBtn = Botao(nToolBar2, "PasteBtn", "Colar", tbsButton, &TnFraCtrlDBRichEdit::EditPaste);
    Separador(nToolBar2);
    UndoBtn = Botao(nToolBar2, "UndoBtn", "Desfazer", tbsButton, &TnFraCtrlDBRichEdit::EditUndo);
    RedoBtn = Botao(nToolBar2, "RedoBtn", "Refazer", tbsButton, &TnFraCtrlDBRichEdit::EditRedo);
    // Without the suite's pictures a short caption tells the buttons apart.
    struct TLegenda {
        TToolButton* Botao;
        const char* Texto;
    };
    // Only the first entry names its type; that is enough for the compiler to deduce the element
    // type of the list, and the others are converted to it.
    for (const TLegenda& L : {TLegenda{ToolButton5, "N"}, {ToolButton6, "A"}, {ToolButton7, "S"},
                              {ToolButton8, "I"}, {ToolButton10, "L"}, {CutBtn, "Rc"}, {CopyBtn, "Cp"},
                              {PasteBtn, "Cl"}, {UndoBtn, "<"}, {RedoBtn, ">"}}) {
        L.Botao->SetCaption(QString::fromUtf8(L.Texto));
    }

    // Row 3: font, size, styles, colours, alignment, bullets, scripts.
    nToolBar3 = new TnToolBar(this);
    nToolBar3->SetName(QStringLiteral("nToolBar3"));
    nToolBar3->SetParent(this);
    nToolBar3->SetAlign(alNone);
    nToolBar3->SetFlat(true);
    nToolBar3->SetButtonHeight(AlturaBarra);
    nToolBar3->SetShowHint(true);
    // Spacers of fixed width that hold the room for controls that are not tool buttons. Their
    // widths become the widths of the font list and the size box in ArrangeBar3.
    FLugarFonte = Separador(nToolBar3, 130);
    FLugarTamanho = Separador(nToolBar3, 40);
    Separador(nToolBar3);
    BoldBtn = Botao(nToolBar3, "BoldBtn", "Negrito", tbsCheck, &TnFraCtrlDBRichEdit::BoldButtonClick);
    ItalicBtn = Botao(nToolBar3, "ItalicBtn", "Itálico", tbsCheck, &TnFraCtrlDBRichEdit::ItalicButtonClick);
    UnderlineBtn =
        Botao(nToolBar3, "UnderlineBtn", "Sublinhado", tbsCheck, &TnFraCtrlDBRichEdit::UnderlineButtonClick);
    FLugarCor = Separador(nToolBar3, 90);
    FLugarFundo = Separador(nToolBar3, 90);
    Separador(nToolBar3);
    LeftBtn = Botao(nToolBar3, "LeftBtn", "Alinhar à Esquerda", tbsCheck, &TnFraCtrlDBRichEdit::AlignButtonClick);
    CenterBtn = Botao(nToolBar3, "CenterBtn", "Centralizado", tbsCheck, &TnFraCtrlDBRichEdit::AlignButtonClick);
    RightBtn = Botao(nToolBar3, "RightBtn", "Alinhar à Direita", tbsCheck, &TnFraCtrlDBRichEdit::AlignButtonClick);
    JustifyBtn = Botao(nToolBar3, "JustifyBtn", "Justificado", tbsCheck, &TnFraCtrlDBRichEdit::AlignButtonClick);
    // The tags are the numeric values of TParaAlignment, to which AlignButtonClick casts them: 0
    // left, 1 right, 2 centred, 3 justified. They follow the enumeration, not the order of the
    // buttons, hence 2 on the second button.
    LeftBtn->SetTag(0);
    CenterBtn->SetTag(2);
    RightBtn->SetTag(1);
    JustifyBtn->SetTag(3);
    // As a group, pressing one alignment releases the others. SelectionChange relies on this and
    // only sets the matching button down.
    for (TToolButton* B : {LeftBtn, CenterBtn, RightBtn, JustifyBtn}) {
        B->SetGrouped(true);
    }
    Separador(nToolBar3);
    BulletsBtn = Botao(nToolBar3, "BulletsBtn", "Marcadores", tbsCheck, &TnFraCtrlDBRichEdit::BulletsButtonClick);
    Separador(nToolBar3);
    SuperscriptBtn = Botao(nToolBar3, "SuperscriptBtn", "Sobrescrito", tbsCheck, &TnFraCtrlDBRichEdit::SubscriptClick);
    SubscriptBtn = Botao(nToolBar3, "SubscriptBtn", "Subscrito", tbsCheck, &TnFraCtrlDBRichEdit::SubscriptClick);
    for (TToolButton* B : {SuperscriptBtn, SubscriptBtn}) {
        B->SetGrouped(true);
        // Unlike the alignments, both script buttons may be up at once; that state stands for
        // normal text in SubscriptClick.
        B->SetAllowAllUp(true);
    }
    for (const TLegenda& L : {TLegenda{BoldBtn, "N"}, {ItalicBtn, "I"}, {UnderlineBtn, "S"}, {LeftBtn, "E"},
                              {CenterBtn, "C"}, {RightBtn, "D"}, {JustifyBtn, "J"}, {BulletsBtn, "•"},
                              {SuperscriptBtn, "x²"}, {SubscriptBtn, "x₂"}}) {
        L.Botao->SetCaption(QString::fromUtf8(L.Texto));
    }
    nComboBox1 = new TComboBox(this);
    nComboBox1->SetName(QStringLiteral("nComboBox1"));
    nComboBox1->SetParent(nToolBar3);
    nComboBox1->SetHint(QStringLiteral("Fontes"));
    nComboBox1->SetTabStop(false);
    nComboBox1->Items()->AddStrings(rtl::FontDialogFaces());
    nComboBox1->SetText(QStringLiteral("Times New Roman"));
    // The handler is attached after the list and the text are filled. FontNameChange works on
    // JvDBRichEdit, which is not created until further down, so it must not run while the combo
    // box is being set up.
    nComboBox1->OnChange = MakeEvent(this, &TnFraCtrlDBRichEdit::FontNameChange);
    nSpinEdit1 = new TnSpinEdit(this);
    nSpinEdit1->SetName(QStringLiteral("nSpinEdit1"));
    nSpinEdit1->SetParent(nToolBar3);
    nSpinEdit1->SetHint(QStringLiteral("Tamanho da fonte"));
    nSpinEdit1->SetTabStop(false);
    nSpinEdit1->OnChange = MakeEvent(this, &TnFraCtrlDBRichEdit::FontSizeChange);
    FontColor = new TColorBox(this);
    FontColor->SetName(QStringLiteral("FontColor"));
    FontColor->SetParent(nToolBar3);
    FontColor->SetHint(QStringLiteral("Cor da fonte"));
    FontColor->SetColorStyle({cbStandardColors, cbExtendedColors, cbPrettyNames});
    FontColor->SetDropDownCount(10);
    FontColor->SetTabStop(false);
    FontColor->OnChange = MakeEvent(this, &TnFraCtrlDBRichEdit::FontColorChange);
    BackGroundColor = new TColorBox(this);
    BackGroundColor->SetName(QStringLiteral("BackGroundColor"));
    BackGroundColor->SetParent(nToolBar3);
    BackGroundColor->SetHint(QStringLiteral("Cor do fundo"));
    BackGroundColor->SetDefaultColorColor(clWhite);
    // SelectionChange shows this colour when the text has no background colour, so plain text
    // appears as white in the box.
    BackGroundColor->SetNoneColorColor(clWhite);
    BackGroundColor->SetColorStyle({cbStandardColors, cbExtendedColors, cbPrettyNames});
    BackGroundColor->SetDropDownCount(10);
    BackGroundColor->SetTabStop(false);
    BackGroundColor->OnChange = MakeEvent(this, &TnFraCtrlDBRichEdit::BackGroundColorChange);

    // The ruler.
    Ruler = new TPanel(this);
    Ruler->SetName(QStringLiteral("Ruler"));
    Ruler->SetParent(this);
    Ruler->Font()->SetName(QStringLiteral("Arial"));
    // RulerResize uses RulerLine, which is created just below; nothing between the two statements
    // sets the ruler's bounds.
    Ruler->OnResize = MakeEvent(this, &TnFraCtrlDBRichEdit::RulerResize);
    RulerLine = new TBevel(this);
    RulerLine->SetName(QStringLiteral("RulerLine"));
    RulerLine->SetParent(Ruler);
    RulerLine->SetShape(bsTopLine);
    RulerLine->SetBounds(4, 12, 100, 9);
    // The three markers share their mouse-down and mouse-move handlers; only the mouse-up differs,
    // since each one writes another indent. A width of 10 gives the half width of 5 that the drag
    // uses as its offset. AutoSize is off so that the arrow cannot change that width.
    auto Marcador = [this](const char* Nome, const char* Seta, Integer Topo) {
        auto* L = new TLabel(this);
        L->SetName(QLatin1String(Nome));
        L->SetParent(Ruler);
        L->SetAutoSize(false);
        L->SetCaption(QString::fromUtf8(Seta));
        L->SetAlignment(taCenter);
        L->SetBounds(0, Topo, 10, 12);
        L->OnMouseDown = MakeEvent(this, &TnFraCtrlDBRichEdit::RulerItemMouseDown);
        L->OnMouseMove = MakeEvent(this, &TnFraCtrlDBRichEdit::RulerItemMouseMove);
        return L;
    };
    // The first-line marker hangs from the top of the ruler and points down; the left and right
    // markers stand below and point up. So the first-line and left markers can share a horizontal
    // position and still be grabbed apart.
    FirstInd = Marcador("FirstInd", "▼", 1);
    LeftInd = Marcador("LeftInd", "▲", 13);
    RightInd = Marcador("RightInd", "▲", 13);
    FirstInd->OnMouseUp = MakeEvent(this, &TnFraCtrlDBRichEdit::FirstIndMouseUp);
    LeftInd->OnMouseUp = MakeEvent(this, &TnFraCtrlDBRichEdit::LeftIndMouseUp);
    RightInd->OnMouseUp = MakeEvent(this, &TnFraCtrlDBRichEdit::RightIndMouseUp);

    // The rich edit.
    JvDBRichEdit = new TnDBRichEdit(this);
    JvDBRichEdit->SetName(QStringLiteral("JvDBRichEdit"));
    JvDBRichEdit->SetParent(this);
    JvDBRichEdit->SetPlainText(false);
    JvDBRichEdit->SetServiceClipboard(true);
    JvDBRichEdit->Font()->SetName(QStringLiteral("Arial"));
    JvDBRichEdit->Font()->SetHeight(-11);
    JvDBRichEdit->SetHideSelection(false);
    JvDBRichEdit->SetWantTabs(true);
    JvDBRichEdit->SetScrollBars(ssVertical);
    JvDBRichEdit->SetAutoUrlDetect(true);
    JvDBRichEdit->SetPopupMenu(nPopupMenu);
    JvDBRichEdit->SetTabOrder(0);
    JvDBRichEdit->OnChange = MakeEvent(this, &TnFraCtrlDBRichEdit::RichEditChange);
    JvDBRichEdit->OnKeyDown = MakeEvent(this, &TnFraCtrlDBRichEdit::JvDBRichEditKeyDown);
    JvDBRichEdit->OnSelectionChange = MakeEvent(this, &TnFraCtrlDBRichEdit::SelectionChange);
    JvDBRichEdit->OnTextNotFound = MakeEvent(this, &TnFraCtrlDBRichEdit::JvDBRichEditTextNotFound);
    JvDBRichEdit->OnLinkClick = MakeEvent(this, &TnFraCtrlDBRichEdit::JvDBRichEditURLClick);
    nLabel->SetFocusControl(JvDBRichEdit);
    // The guide line of a ruler drag, drawn over the text.
    FLine = new QWidget(JvDBRichEdit->TextEdit());
    FLine->setObjectName(QStringLiteral("GuiaRegua"));
    FLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLine->setStyleSheet(QStringLiteral("background-color: black;"));
    FLine->hide();

    // The top of 94 is the one FrameResize computes: three rows of 22, 2 extra pixels and the
    // ruler's 26. The width of 233 is what SetInicialWidth receives.
    JvDBRichEdit->SetBounds(80, 94, 233, 165);
    SetInicialWidth(JvDBRichEdit->Width());
    SetDocumentName(Documento);
    Ruler->SetCaption(nFraCtrlDBRichEdit::TextoRegua());
    FrameResize();
    SelectionChange(this);
    // The listener captures this frame, so its handle is kept for the destructor to remove it. The
    // direct call that follows sets the paste commands for what is on the clipboard already.
    FClipboardMonitor = rtl::AddClipboardListener([this] { ClipboardMonitorChange(); });
    ClipboardMonitorChange();
    // Superscript and subscript need rich edit version 2 and justified text version 3; with a
    // lower version the buttons stay visible but disabled.
    SuperscriptBtn->SetEnabled(rtl::RichEditVersion >= 2);
    SubscriptBtn->SetEnabled(rtl::RichEditVersion >= 2);
    JustifyBtn->SetEnabled(rtl::RichEditVersion >= 3);
    RichEditChange(this);
}

TnFraCtrlDBRichEdit::~TnFraCtrlDBRichEdit() {
    // Without this a later clipboard change would call into a destroyed frame.
    rtl::RemoveClipboardListener(FClipboardMonitor);
}

TFont* TnFraCtrlDBRichEdit::GetFonteControle() const {
    return JvDBRichEdit->Font();
}

TWinControl* TnFraCtrlDBRichEdit::GetControl() const {
    return JvDBRichEdit;
}

TField* TnFraCtrlDBRichEdit::Field() const {
    return JvDBRichEdit->Field();
}

TDataSource* TnFraCtrlDBRichEdit::DataSource() const {
    return JvDBRichEdit->DataSource();
}

void TnFraCtrlDBRichEdit::SetDataSource(TDataSource* Value) {
    TnFraMultiText::SetDataSource(Value);
    JvDBRichEdit->SetDataSource(Value);
}

void TnFraCtrlDBRichEdit::SetarField(TField* AField) {
    // A null field gives an empty field name, so the editor is left unbound. The editor is
    // switched before the base class is told.
    JvDBRichEdit->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraMultiText::SetarField(AField);
}

void TnFraCtrlDBRichEdit::Configurar() {
    TnFraMultiText::Configurar();
    // The definition is used without a null test, so one must be available when this runs.
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // A length of 0 means that the definition sets no limit; the editor then keeps the limit it
    // has.
    if (Def->MaxLength() != 0) {
        JvDBRichEdit->SetMaxLength(Def->MaxLength());
    }
    JvDBRichEdit->OnEnter = Def->OnEnter;
    JvDBRichEdit->OnChange = Def->OnChange;
    JvDBRichEdit->OnExit = Def->OnExit;
    FrameResize();
}

void TnFraCtrlDBRichEdit::Clear() {
    TnFraMultiText::Clear();
    JvDBRichEdit->Clear();
}

void TnFraCtrlDBRichEdit::SelectAll() {
    JvDBRichEdit->SelectAll();
}

TNotifyEvent TnFraCtrlDBRichEdit::ControlOnChange() const {
    return JvDBRichEdit->OnChange;
}

QString TnFraCtrlDBRichEdit::GetFrameText() const {
    return JvDBRichEdit->Text();
}

void TnFraCtrlDBRichEdit::SetFrameText(const QString& Value) {
    TnFraMultiText::SetFrameText(Value);
    nFraCtrlDB::EscreverPeloLink(JvDBRichEdit, Value);
}

// ---- Layout ----------------------------------------------------------------------------------

void TnFraCtrlDBRichEdit::FrameResize() {
    // The base places the editor first; its left edge and width are then taken over for the bars
    // and the ruler. The null test ends a resize that comes before the ruler and the editor exist.
    // The rows start at 0, 22 and 44, the ruler at 68 and the editor at 94, so a client height of
    // 260 leaves the editor 166.
    TnFraMultiText::FrameResize();
    if (JvDBRichEdit == nullptr || Ruler == nullptr) {
        return;
    }
    const Integer L = JvDBRichEdit->Left();
    const Integer W = JvDBRichEdit->Width();
    nToolBar1->SetBounds(L, 0, W, AlturaBarra);
    nToolBar2->SetBounds(L, AlturaBarra, W, AlturaBarra);
    nToolBar3->SetBounds(L, 2 * AlturaBarra, W, AlturaBarra + 2);
    Ruler->SetBounds(L, 3 * AlturaBarra + 2, W, AlturaRegua);
    const Integer Topo = Ruler->Top() + AlturaRegua;
    // A frame lower than 94 pixels gives the editor height 0, not a negative one. Left and width
    // are passed back unchanged, which keeps repeated calls stable.
    JvDBRichEdit->SetBounds(L, Topo, W, std::max<Integer>(0, ClientHeight() - Topo));
    // Both calls come last because they read positions set above: the spacers of the third bar and
    // the editor's place relative to the ruler.
    ArrangeBar3();
    PlaceMarkers();
}

void TnFraCtrlDBRichEdit::ArrangeBar3() {
    // Takes left and width from the spacer, so the control follows it when the bar lays out its
    // buttons. The top is always 0 and the height one row.
    const auto Sobre = [](TControl* C, TToolButton* Lugar) {
        C->SetBounds(Lugar->Left(), 0, Lugar->Width(), AlturaBarra);
    };
    Sobre(nComboBox1, FLugarFonte);
    Sobre(nSpinEdit1, FLugarTamanho);
    Sobre(FontColor, FLugarCor);
    Sobre(BackGroundColor, FLugarFundo);
}

void TnFraCtrlDBRichEdit::RulerResize(TObject*) {
    // Leaves the same margin on both sides: with a left of 4, a client width of 233 gives a line
    // of 225. A ruler narrower than the two margins gives 0.
    RulerLine->SetWidth(std::max<Integer>(0, Ruler->ClientWidth() - 2 * RulerLine->Left()));
}

// ---- State of the commands ---------------------------------------------------------------------

TTextAttributes* TnFraCtrlDBRichEdit::ActiveTextAttributes() const {
    // Without a selection the format commands act on the word attributes, otherwise on the
    // selected text. SelectionChange reads through the same choice, so the buttons show what a
    // click would change.
    return JvDBRichEdit->SelLength() < 1 ? JvDBRichEdit->WordAttributes() : JvDBRichEdit->SelAttributes();
}

// Copies the format at the caret to the ruler, the buttons and the boxes. The flag makes the
// format handlers return at once, since setting a box here can fire its OnChange and would
// otherwise write the value back to the text and put the record into edit.
void TnFraCtrlDBRichEdit::SelectionChange(TObject*) {
    FUpdating = true;
    try {
        PlaceMarkers();
        TTextAttributes* A = ActiveTextAttributes();
        const TFontStyles Estilo = A->Style();
        BoldBtn->SetDown(Estilo.Contains(fsBold));
        ItalicBtn->SetDown(Estilo.Contains(fsItalic));
        UnderlineBtn->SetDown(Estilo.Contains(fsUnderline));
        TParaAttributes* P = JvDBRichEdit->Paragraph();
        BulletsBtn->SetDown(P->Numbering() != nsNone);
        const TSubscriptStyle Script = A->SubscriptStyle();
        SuperscriptBtn->SetDown(Script == sstSuperscript);
        SubscriptBtn->SetDown(Script == sstSubscript);
        nSpinEdit1->SetValue(A->Size());
        // A font missing from the list gives index -1, so nothing is selected; FontNameChange
        // ignores negative indexes for the same reason.
        nComboBox1->SetItemIndex(nComboBox1->Items()->IndexOf(A->Name()));
        FontColor->SetSelected(A->Color());
        const TColor Fundo = A->BackColor();
        BackGroundColor->SetSelected(Fundo == clNone ? BackGroundColor->NoneColorColor() : Fundo);
        // Only the matching button is pressed; the group releases the one that was down before.
        switch (P->Alignment()) {
            case paLeftJustify:
                LeftBtn->SetDown(true);
                break;
            case paRightJustify:
                RightBtn->SetDown(true);
                break;
            case paCenter:
                CenterBtn->SetDown(true);
                break;
            case paJustify:
                JustifyBtn->SetDown(true);
                break;
        }
        UpdateEditCommands();
    } catch (...) {
        // The flag must be cleared on an exception too, or the format controls would stay without
        // effect from then on. The exception goes on to the caller.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

// Cut, copy and save-selection depend on the same condition, so their buttons and the items of
// both menus are switched together here. It runs at the end of each SelectionChange.
void TnFraCtrlDBRichEdit::UpdateEditCommands() {
    const bool Selecao = JvDBRichEdit->SelLength() > 0;
    CopyBtn->SetEnabled(Selecao);
    for (TMenuItem* I : {EditCopyItem, CopyItm, CutItm, EditCutItem, FileSaveSelItem}) {
        I->SetEnabled(Selecao);
    }
    CutBtn->SetEnabled(Selecao);
    // No embedded objects here.
    EditObjPropsItem->SetEnabled(false);
}

void TnFraCtrlDBRichEdit::ClipboardMonitorChange() {
    const TClipboardContent C = rtl::Interaction().ClipboardContent();
    // One of the three forms is enough: text, RTF or a picture. These are the same forms that the
    // paste-special command offers.
    const bool Pode = !C.Text.isEmpty() || !C.Rtf.isEmpty() || !C.Picture.isEmpty();
    PasteBtn->SetEnabled(Pode);
    EditPasteItem->SetEnabled(Pode);
    EditPasteSpecial->SetEnabled(Pode);
    PasteItm->SetEnabled(Pode);
}

// Refreshes undo and redo from the editor. The captions are rebuilt with the kind of the step:
// after typing, unTyping maps to 1 and the item reads "&Undo Escrever". Commands that alter the
// undo state without raising OnChange call this directly.
void TnFraCtrlDBRichEdit::RichEditChange(TObject*) {
    const bool Desfaz = JvDBRichEdit->CanUndo();
    UndoBtn->SetEnabled(Desfaz);
    EditUndoItem->SetEnabled(Desfaz);
    EditUndoItem->SetCaption(QStringLiteral("&Undo ") +
                             nFraCtrlDBRichEdit::NomeDesfazer(IndiceDesfazer(JvDBRichEdit->UndoName())));
    const bool Refaz = JvDBRichEdit->CanRedo();
    EditRedoItem->SetEnabled(Refaz);
    RedoBtn->SetEnabled(Refaz);
    EditRedoItem->SetCaption(QStringLiteral("&Redo ") +
                             nFraCtrlDBRichEdit::NomeDesfazer(IndiceDesfazer(JvDBRichEdit->RedoName())));
}

// Gate for the commands that alter the document. Without a field only ReadOnly decides. With one,
// the memo must be loaded before the data link is asked to enter edit mode, so a memo not yet
// loaded never puts the record into edit. A true result can come with the record shown again, so
// callers fetch attributes after this call and not before.
bool TnFraCtrlDBRichEdit::Editar() {
    if (Field() == nullptr) {
        return !JvDBRichEdit->ReadOnly();
    }
    return JvDBRichEdit->MemoLoaded() && JvDBRichEdit->DataLink()->Edit();
}

void TnFraCtrlDBRichEdit::FocusRichEdit(TObject*) {
    // Setting the focus on a control that cannot take it is avoided, for instance while the frame
    // is hidden or disabled.
    if (JvDBRichEdit->CanFocus()) {
        JvDBRichEdit->SetFocus();
    }
}

// ---- Character and paragraph formatting ------------------------------------------------------------

void TnFraCtrlDBRichEdit::Estilo(TToolButton* B, TFontStyle Valor) {
    // FUpdating is tested first, so that merely showing a format never reaches Editar and its
    // switch to edit mode.
    if (FUpdating || !Editar()) {
        return;
    }
    TTextAttributes* A = ActiveTextAttributes();
    TFontStyles S = A->Style();
    // The check button has already changed state when its click arrives, so Down is the wanted
    // state. The whole style set is read and written back with one member changed, which keeps
    // italic when bold is switched.
    if (B->Down()) {
        S.Include(Valor);
    } else {
        S.Exclude(Valor);
    }
    A->SetStyle(S);
}

void TnFraCtrlDBRichEdit::BoldButtonClick(TObject*) {
    Estilo(BoldBtn, fsBold);
}

void TnFraCtrlDBRichEdit::ItalicButtonClick(TObject*) {
    Estilo(ItalicBtn, fsItalic);
}

void TnFraCtrlDBRichEdit::UnderlineButtonClick(TObject*) {
    Estilo(UnderlineBtn, fsUnderline);
}

void TnFraCtrlDBRichEdit::FontNameChange(TObject*) {
    const Integer I = nComboBox1->ItemIndex();
    // A negative index means that the text matches no entry of the list; then nothing is applied.
    // The index is read before Editar, which may refresh the controls.
    if (FUpdating || I < 0 || !Editar()) {
        return;
    }
    ActiveTextAttributes()->SetName(nComboBox1->Items()->Strings(I));
}

void TnFraCtrlDBRichEdit::FontSizeChange(TObject*) {
    if (FUpdating) {
        return;
    }
    // The value is taken before Editar, because entering edit mode may show the record again and
    // reset the box. Sizes of 0 or less are ignored and do not start an edit.
    const Integer Tamanho = nSpinEdit1->Value();
    if (Tamanho > 0 && Editar()) {
        ActiveTextAttributes()->SetSize(Tamanho);
    }
}

void TnFraCtrlDBRichEdit::FontColorChange(TObject*) {
    if (FUpdating || !Editar()) {
        return;
    }
    ActiveTextAttributes()->SetColor(FontColor->Selected());
}

void TnFraCtrlDBRichEdit::BackGroundColorChange(TObject*) {
    if (FUpdating || !Editar()) {
        return;
    }
    ActiveTextAttributes()->SetBackColor(BackGroundColor->Selected());
}

void TnFraCtrlDBRichEdit::AlignButtonClick(TObject* Sender) {
    auto* B = dynamic_cast<TToolButton*>(Sender);
    // The range check protects the cast below: only 0 to 3 are values of TParaAlignment. Senders
    // that are not tool buttons are ignored.
    if (FUpdating || B == nullptr || B->Tag() < 0 || B->Tag() > 3 || !Editar()) {
        return;
    }
    JvDBRichEdit->Paragraph()->SetAlignment(static_cast<TParaAlignment>(B->Tag()));
}

void TnFraCtrlDBRichEdit::BulletsButtonClick(TObject*) {
    if (FUpdating || !Editar()) {
        return;
    }
    // Reads the new state of the button, so one handler both sets and removes the bullets.
    JvDBRichEdit->Paragraph()->SetNumbering(BulletsBtn->Down() ? nsBullet : nsNone);
}

void TnFraCtrlDBRichEdit::SubscriptClick(TObject*) {
    if (FUpdating || !Editar()) {
        return;
    }
    // Serves both script buttons and looks at their states instead of the sender. With both up the
    // text goes back to normal.
    ActiveTextAttributes()->SetSubscriptStyle(SuperscriptBtn->Down() ? sstSuperscript
                                              : SubscriptBtn->Down() ? sstSubscript
                                                                     : sstNone);
}

void TnFraCtrlDBRichEdit::SelectFont(TObject*) {
    TTextAttributes* A = JvDBRichEdit->SelAttributes();
    FontDialog->Font()->SetName(A->Name());
    // The size is copied only when it is positive; otherwise the dialog keeps the size it had.
    if (A->Size() > 0) {
        FontDialog->Font()->SetSize(A->Size());
    }
    FontDialog->Font()->SetStyle(A->Style());
    FontDialog->Font()->SetColor(A->Color());
    // Execute comes first in the condition, so a cancelled dialog does not put the record into
    // edit. SelectionChange then brings the tool bar in line with the chosen font.
    if (FontDialog->Execute() && Editar()) {
        ActiveTextAttributes()->Assign(*FontDialog->Font());
        SelectionChange(this);
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::FormatParaAttributes(TObject*) {
    // Here the edit check comes before the dialog, since the dialog receives the live paragraph
    // attributes and works on them directly. The refresh afterwards moves the ruler markers to the
    // new indents.
    if (Editar()) {
        ShowParagraphDialog(*JvDBRichEdit->Paragraph());
        SelectionChange(this);
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::FormatParaTabs(TObject*) {
    // No SelectionChange is needed after this dialog, because neither the bars nor the ruler
    // markers show tab stops.
    if (Editar()) {
        ShowTabsDialog(*JvDBRichEdit->Paragraph());
    }
    FocusRichEdit();
}

// ---- Ruler -------------------------------------------------------------------------------------------

TRect TnFraCtrlDBRichEdit::FormatRect() const {
    // Gives the text area inside the document margin, measured in the text widget. QRect::right()
    // is the last pixel inside, hence the + 1 to get an exclusive edge: a viewport from 1 with
    // width 200 and a margin of 4 gives 5 to 197. The ruler conversions use only the left and
    // right edges.
    QTextEdit* E = JvDBRichEdit->TextEdit();
    const QRect V = E->viewport()->geometry();
    const int Margem = static_cast<int>(E->document()->documentMargin());
    return TRect(V.left() + Margem, V.top() + Margem, V.right() + 1 - Margem, V.bottom() + 1 - Margem);
}

// Turns an indent in points into a horizontal position on the ruler. 36 points are 48 pixels; with
// the text starting at 5 that is 53 in the editor, or 48 to the left of the right edge when
// FromRight is set. The step through global coordinates keeps the result right even if ruler and
// editor do not start at the same place.
Integer TnFraCtrlDBRichEdit::IndentToRulerPos(Integer Indent, bool FromRight) const {
    const auto D = static_cast<Integer>(std::trunc(Indent * PixelsPorPonto));
    const TRect R = FormatRect();
    const Integer X = FromRight ? R.Right - D : R.Left + D;
    return Ruler->Widget()->mapFromGlobal(JvDBRichEdit->Widget()->mapToGlobal(QPoint(X, 0))).x();
}

// The reverse of IndentToRulerPos: ruler pixel to editor pixel, distance from the chosen text
// edge, then points. 48 pixels give 36 points. A position outside the text edge gives a negative
// result, truncated towards zero, so -10 pixels become -7; callers limit it where needed.
Integer TnFraCtrlDBRichEdit::RulerPosToIndent(Integer X, bool FromRight) const {
    const Integer E = JvDBRichEdit->Widget()->mapFromGlobal(Ruler->Widget()->mapToGlobal(QPoint(X, 0))).x();
    const TRect R = FormatRect();
    const Integer V = FromRight ? R.Right - E : E - R.Left;
    return static_cast<Integer>(std::trunc(V / PixelsPorPonto));
}

void TnFraCtrlDBRichEdit::PlaceMarkers() {
    // While a marker is dragged its place belongs to the mouse; a selection change in that time
    // must not pull it back.
    if (FDragging) {
        return;
    }
    TParaAttributes* P = JvDBRichEdit->Paragraph();
    // The left indent is relative to the first-line indent, so the left marker stands at their
    // sum: a first indent of 36 and a left indent of -18 put it at 18 points. Half the marker's
    // width is subtracted so that its middle, not its edge, marks the indent.
    const Integer Primeira = P->FirstIndent();
    FirstInd->SetLeft(IndentToRulerPos(Primeira, false) - FirstInd->Width() / 2);
    LeftInd->SetLeft(IndentToRulerPos(P->LeftIndent() + Primeira, false) - LeftInd->Width() / 2);
    RightInd->SetLeft(IndentToRulerPos(P->RightIndent(), true) - RightInd->Width() / 2);
}

void TnFraCtrlDBRichEdit::RulerItemMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer) {
    auto* M = dynamic_cast<TLabel*>(Sender);
    if (M == nullptr) {
        return;
    }
    // X counts from the marker's own left edge, so the marker is centred under the mouse: at 40
    // with a click at 7 it moves to 40 + 7 - 5 = 42. FDragOfs is kept for the move and for the
    // mouse-up, which need the marker's middle again.
    FDragOfs = M->Width() / 2;
    M->SetLeft(std::max<Integer>(0, X + M->Left() - FDragOfs));
    // The line's place must be computed before the toggle, which draws it at FLineOfs. FDragging
    // is set last and opens the way for the move and mouse-up handlers.
    TrackRulerLine(M);
    ToggleRulerLine();
    FDragging = true;
}

void TnFraCtrlDBRichEdit::TrackRulerLine(TLabel* M) {
    // Converts the marker's left edge from ruler to editor coordinates and adds the half width, so
    // the guide line runs through the marker's middle.
    FLineOfs = JvDBRichEdit->Widget()->mapFromGlobal(Ruler->Widget()->mapToGlobal(QPoint(M->Left(), 0))).x() +
               FDragOfs;
}

void TnFraCtrlDBRichEdit::ToggleRulerLine() {
    // Flips between shown and hidden, so callers must keep the calls in pairs. The geometry is set
    // each time, one pixel wide and as high as the editor, and a shown line is raised above the
    // text.
    FLineVisible = !FLineVisible;
    FLine->setGeometry(FLineOfs, 0, 1, JvDBRichEdit->ClientHeight());
    FLine->setVisible(FLineVisible);
    if (FLineVisible) {
        FLine->raise();
    }
}

void TnFraCtrlDBRichEdit::RulerItemMouseMove(TObject* Sender, TShiftState, Integer X, Integer) {
    auto* M = dynamic_cast<TLabel*>(Sender);
    if (!FDragging || M == nullptr) {
        return;
    }
    // The line is visible during a drag, so this first toggle hides it and the second one below
    // shows it at the new place. Leaving out one of them would turn the line's state around for
    // the rest of the drag.
    ToggleRulerLine();
    // Keeps the whole marker on the ruler: 2 * FDragOfs is its width, so a client width of 233
    // allows left positions from 0 to 223.
    M->SetLeft(std::min<Integer>(std::max<Integer>(0, X + M->Left() - FDragOfs), Ruler->ClientWidth() - 2 * FDragOfs));
    TrackRulerLine(M);
    ToggleRulerLine();
}

void TnFraCtrlDBRichEdit::EndDrag() {
    // The flag has to fall before SelectionChange is called, or PlaceMarkers would return without
    // moving the markers. The line is toggled only if it is still visible, so it ends up hidden.
    FDragging = false;
    if (FLineVisible) {
        ToggleRulerLine();
    }
}

void TnFraCtrlDBRichEdit::FirstIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (!FDragging) {
        return;
    }
    // The markers' places are read before the record goes into edit (which may show it again).
    const Integer Primeira = std::max<Integer>(0, RulerPosToIndent(FirstInd->Left() + FDragOfs, false));
    // Adding FDragOfs gives the middle of the marker, the point that PlaceMarkers had put on the
    // indent.
    const Integer Esquerda = RulerPosToIndent(LeftInd->Left() + FDragOfs, false);
    EndDrag();
    if (Editar()) {
        // Changing the first indent alone would shift the left marker, as the left indent is
        // counted from it. With the left marker at 30 points and the first line dropped at 36, the
        // left indent becomes 30 - 36 = -6. The lower limit of -Primeira keeps the sum from
        // falling below 0.
        TParaAttributes* P = JvDBRichEdit->Paragraph();
        P->SetFirstIndent(Primeira);
        // The left marker keeps its place on the page.
        P->SetLeftIndent(std::max<Integer>(-Primeira, Esquerda - Primeira));
    }
    // Runs even when the edit was refused; the markers then go back to the paragraph's real
    // indents.
    SelectionChange(this);
}

void TnFraCtrlDBRichEdit::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (!FDragging) {
        return;
    }
    const Integer Esquerda = RulerPosToIndent(LeftInd->Left() + FDragOfs, false);
    EndDrag();
    if (Editar()) {
        TParaAttributes* P = JvDBRichEdit->Paragraph();
        const Integer Primeira = P->FirstIndent();
        // The dropped position is absolute and is stored relative to the first line: with a first
        // indent of 36, a drop at 20 stores -16. A drop at -5 would give -41 and is limited to
        // -36, which is the left edge of the text.
        P->SetLeftIndent(std::max<Integer>(-Primeira, Esquerda - Primeira));
    }
    SelectionChange(this);
}

void TnFraCtrlDBRichEdit::RightIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (!FDragging) {
        return;
    }
    // Measured from the right edge of the text inwards, so a marker dropped beyond that edge gives
    // a negative distance and is set to 0.
    const Integer Direita = std::max<Integer>(0, RulerPosToIndent(RightInd->Left() + FDragOfs, true));
    EndDrag();
    if (Editar()) {
        JvDBRichEdit->Paragraph()->SetRightIndent(Direita);
    }
    SelectionChange(this);
}

// ---- Files -----------------------------------------------------------------------------------------

bool TnFraCtrlDBRichEdit::EscolherArquivo(QString& Arquivo, bool Salvar) {
    // Both directions share this call; Salvar tells a save dialog from an open one. A false result
    // means that no file was chosen, and the callers then leave the document as it is.
    return nUtilArquivo::SelecionarArquivo(Arquivo, QString::fromLatin1(rtl::RichEditFilter), QStringLiteral("RTF"),
                                           QString(), rtl::ProgramFolder(), Salvar);
}

bool TnFraCtrlDBRichEdit::ConfirmSaveChanges() {
    bool Continua = true;
    // An unmodified document asks nothing and the result is true. The answer is the index of the
    // button: 0 saves, 1 goes on without saving, and any other value makes the result false, so
    // that FileNew and FileOpen stop.
    if (JvDBRichEdit->Modified()) {
        const Integer R = nDialogs::nMessageDlgDefaultCancel(QStringLiteral("Salvar alterações como %1?").arg(FFileName),
                                                   mtConfirmation,
                                                   {QStringLiteral("Sim"), QStringLiteral("Não"),
                                                    QStringLiteral("Cancelar")},
                                                   0, 0, 2);
        if (R == 0) {
            FileSave(this);
        } else if (R != 1) {
            Continua = false;
        }
    }
    FocusRichEdit();
    return Continua;
}

void TnFraCtrlDBRichEdit::SetDocumentName(const QString& AName) {
    FFileName = AName;
    // Only the caption drops the folder; FFileName keeps the full path, because FileSave writes to
    // it. One arg call fills both places, so percent signs in a file name stay as they are.
    FCaption = QStringLiteral("%1 - %2").arg(QFileInfo(AName).fileName(), rtl::ApplicationTitle());
}

void TnFraCtrlDBRichEdit::FileNew(TObject*) {
    // Must come before the name is reset, since saving the old document still needs the old
    // FFileName.
    if (!ConfirmSaveChanges()) {
        return;
    }
    SetDocumentName(Documento);
    if (Editar()) {
        JvDBRichEdit->Lines()->Clear();
    }
    // Clearing the text counts as a change, so the flag is reset after it; otherwise the next new
    // or open command would ask to save an empty document.
    JvDBRichEdit->SetModified(false);
    // Text typed next starts from the control's own font and not from the format of the text just
    // removed.
    JvDBRichEdit->DefAttributes()->Assign(*JvDBRichEdit->Font());
    JvDBRichEdit->SelAttributes()->Assign(*JvDBRichEdit->Font());
    SelectionChange(this);
}

void TnFraCtrlDBRichEdit::FileOpen(TObject*) {
    if (!ConfirmSaveChanges()) {
        return;
    }
    QString Arquivo;
    // The order keeps a cancelled command free of effects on the record: first the question about
    // changes, then the file, and only then the switch to edit mode.
    if (!EscolherArquivo(Arquivo, false)) {
        return;
    }
    if (!Editar()) {
        return;
    }
    LoadDocumentFile(Arquivo);
}

void TnFraCtrlDBRichEdit::LoadDocumentFile(const QString& AFileName) {
    // The name is taken over only after loading, so an exception from the load leaves the former
    // name in place. Modified is cleared last because loading itself changes the text.
    JvDBRichEdit->LoadFromFile(AFileName);
    SetDocumentName(AFileName);
    FocusRichEdit();
    JvDBRichEdit->SetModified(false);
}

void TnFraCtrlDBRichEdit::SaveTo(const QString& AFileName) {
    // Writes only; name and Modified flag are left to the callers, because saving a selection must
    // change neither. The editor's stream mode decides what is written.
    JvDBRichEdit->SaveToFile(AFileName);
}

void TnFraCtrlDBRichEdit::FileSave(TObject*) {
    // A document still under its first name has no file, so the command turns into save-as. In the
    // other case Modified is cleared only after the write, and an exception there leaves it set.
    if (FFileName == Documento) {
        FileSaveAs(this);
        return;
    }
    SaveTo(FFileName);
    JvDBRichEdit->SetModified(false);
    RichEditChange(this);
}

void TnFraCtrlDBRichEdit::FileSaveAs(TObject*) {
    // A document without a file proposes no name, otherwise its present path is offered. The new
    // name is adopted only after the file was written.
    QString Arquivo = FFileName == Documento ? QString() : FFileName;
    if (EscolherArquivo(Arquivo, true)) {
        SaveTo(Arquivo);
        SetDocumentName(Arquivo);
        JvDBRichEdit->SetModified(false);
        RichEditChange(this);
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::FileSaveSelected(TObject*) {
    QString Arquivo;
    if (EscolherArquivo(Arquivo, true)) {
        // The stream mode is switched to the selection for this one write and put back on both
        // ways out. If it stayed, the next normal save would write only the selected part.
        const TRichStreamModes Modo = JvDBRichEdit->StreamMode();
        JvDBRichEdit->SetStreamMode({smSelection});
        try {
            SaveTo(Arquivo);
        } catch (...) {
            JvDBRichEdit->SetStreamMode(Modo);
            throw;
        }
        JvDBRichEdit->SetStreamMode(Modo);
    }
    RichEditChange(this);
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::FilePrint(TObject*) {
    TPrintDialog Dialogo;
    Dialogo.SetOptions({poWarning});
    // Nothing is printed unless the dialog is accepted. Printing does not change the document, so
    // Editar is not asked.
    if (Dialogo.Execute()) {
        JvDBRichEdit->Print(FFileName);
    }
}

// ---- Edit commands ------------------------------------------------------------------------------------

void TnFraCtrlDBRichEdit::EditUndo(TObject*) {
    if (Editar()) {
        JvDBRichEdit->Undo();
    }
    // Undo and redo change both the list of steps and the format at the caret, so both refreshes
    // are called, and also when the edit was refused.
    RichEditChange(this);
    SelectionChange(this);
}

void TnFraCtrlDBRichEdit::EditRedo(TObject*) {
    if (Editar()) {
        JvDBRichEdit->Redo();
    }
    RichEditChange(this);
    SelectionChange(this);
}

void TnFraCtrlDBRichEdit::EditCut(TObject*) {
    // The selection is tested first, so cutting nothing does not put the record into edit.
    if (JvDBRichEdit->SelLength() > 0 && Editar()) {
        JvDBRichEdit->CutToClipboard();
    }
}

void TnFraCtrlDBRichEdit::EditCopy(TObject*) {
    // Copying leaves the document alone and so works on a read-only record too.
    JvDBRichEdit->CopyToClipboard();
}

void TnFraCtrlDBRichEdit::EditPaste(TObject*) {
    if (Editar()) {
        JvDBRichEdit->PasteFromClipboard();
    }
}

void TnFraCtrlDBRichEdit::EditPasteSpecialClick(TObject*) {
    // The content is read once and kept, so the form pasted in the end is the one that was
    // offered, even if the clipboard changes while the user chooses.
    const TClipboardContent C = rtl::Interaction().ClipboardContent();
    std::vector<TClipboardContent> Formas;
    TChoiceRequest Pedido;
    Pedido.Caption = QStringLiteral("Colar Especial");
    Pedido.Prompt = QStringLiteral("Colar como:");
    // Each branch adds one entry to Pedido.Items and one to Formas, so an index means the same in
    // both. Each form carries a single format and leaves the others empty. With text and a picture
    // but no RTF, index 0 is the plain text and index 1 the picture.
    if (!C.Rtf.isEmpty()) {
        Pedido.Items << QStringLiteral("Texto formatado (RTF)");
        Formas.push_back(TClipboardContent{QString(), C.Rtf, {}});
    }
    if (!C.Text.isEmpty()) {
        Pedido.Items << QStringLiteral("Texto sem formatação");
        Formas.push_back(TClipboardContent{C.Text, {}, {}});
    }
    if (!C.Picture.isEmpty()) {
        Pedido.Items << QStringLiteral("Figura");
        Formas.push_back(TClipboardContent{QString(), {}, C.Picture});
    }
    if (!Formas.empty()) {
        const int Escolha = rtl::Interaction().Choose(Pedido);
        // The bounds check drops answers that match no entry, such as a negative one. Editar comes
        // last, so the record goes into edit only after a valid choice.
        if (Escolha >= 0 && Escolha < static_cast<int>(Formas.size()) && Editar()) {
            JvDBRichEdit->PasteContent(Formas[static_cast<size_t>(Escolha)]);
        }
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::EditSelectAll(TObject*) {
    JvDBRichEdit->SelectAll();
}

void TnFraCtrlDBRichEdit::EditFindClick(TObject*) {
    TTextSearchDialog Dialogo(nullptr);
    // The selected text is proposed as the search text. An empty search text is ignored below even
    // if the dialog was confirmed.
    Dialogo.SetSearchText(JvDBRichEdit->SelText());
    if (rtl::ShowModal(Dialogo) == mrOk && !Dialogo.SearchText().isEmpty()) {
        JvDBRichEdit->Find(Dialogo.SearchText(), OpcoesDe(Dialogo));
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::EditFindNextItemClick(TObject*) {
    // The beep is the sign that there is no further match; the focus goes back to the text either
    // way.
    if (!JvDBRichEdit->FindNext()) {
        rtl::MessageBeep();
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::EditReplaceClick(TObject*) {
    TTextReplaceDialog Dialogo(nullptr);
    Dialogo.SetSearchText(JvDBRichEdit->SelText());
    Dialogo.SetReplaceText(QString());
    // The switch to edit mode is the last condition, so cancelling or leaving the search text
    // empty does not touch the record.
    if (rtl::ShowModal(Dialogo) == mrOk && !Dialogo.SearchText().isEmpty() && Editar()) {
        const TSearchTypes Opcoes = OpcoesDe(Dialogo);
        const QString Busca = Dialogo.SearchText();
        const QString Troca = Dialogo.ReplaceText();
        // Every match from the selection's start on.
        Integer Inicio = JvDBRichEdit->SelStart();
        Integer Trocas = 0;
        for (;;) {
            // A negative position means that no match is left and ends the loop. Each search
            // starts at Inicio, which grows past every replacement.
            const Integer Pos = JvDBRichEdit->FindText(Busca, Inicio, -1, Opcoes);
            if (Pos < 0) {
                break;
            }
            JvDBRichEdit->SetSelStart(Pos);
            JvDBRichEdit->SetSelLength(static_cast<Integer>(Busca.size()));
            JvDBRichEdit->SetSelText(Troca);
            // Continues behind the inserted text, so that it is not searched again: replacing "a"
            // by "aa" at 4 goes on at 6, while going on at 4 would never end. An empty replacement
            // deletes the match and continues at the same position, where the following text now
            // stands.
            Inicio = Pos + static_cast<Integer>(Troca.size());
            ++Trocas;
        }
        if (Trocas == 0) {
            // Uses the handler of the editor's own search, so find and replace give the same
            // message.
            JvDBRichEditTextNotFound(JvDBRichEdit, Busca);
        }
    }
    FocusRichEdit();
}

void TnFraCtrlDBRichEdit::JvDBRichEditTextNotFound(TObject*, const QString& Texto) {
    nDialogs::nMessageDlgDefaultCancel(QStringLiteral("Texto \"%1\" não encontrado.").arg(Texto), mtWarning,
                             {QStringLiteral("OK")}, 0, 0, 0);
}

void TnFraCtrlDBRichEdit::JvDBRichEditURLClick(TObject*, const QString& Url) {
    const QUrl Endereco = nFraCtrlNDRichEdit::UrlAbrivel(Url);
    // UrlAbrivel turns the clicked text into a URL, and an invalid or empty result means that the
    // click does nothing.
    if (Endereco.isValid() && !Endereco.isEmpty()) {
        nUtilHelp::AbrirUrl(Endereco);
    }
}

void TnFraCtrlDBRichEdit::JvDBRichEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    // Key is passed on by reference, so a change made to it there also reaches the editor.
    ControlKeyDown(Sender, Key, Shift);
}

// ---- Insert ---------------------------------------------------------------------------------------

void TnFraCtrlDBRichEdit::InsertBitmap(TObject*) {
    QString Arquivo;
    // The filter alternates description and pattern, separated by bars; a new format needs both
    // parts. The patterns of one entry are separated by semicolons.
    const QString Filtro = QStringLiteral(
        "Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF Image (*.gif)|*.gif|"
        "Portable Network Graphics (*.png)|*.png");
    // The file is chosen before Editar is asked, so closing the dialog without a file leaves the
    // record as it was.
    if (nUtilArquivo::SelecionarArquivo(Arquivo, Filtro, QString(), QString(), QString(), false) && Editar()) {
        // Straight into the text: the user's clipboard is left alone.
        JvDBRichEdit->InsertPictureFile(Arquivo);
    }
}

void TnFraCtrlDBRichEdit::MenuButtonClick(TObject* Sender) {
    // The sender picks the popup; an unknown sender gives null and ends below. The cast gives the
    // last pair of the chain the common type TPopupMenu*, to which the other menus convert.
    TPopupMenu* Menu = Sender == ToolButton1   ? nPopupMenuArquivo
                       : Sender == ToolButton2 ? nPopupMenuEditar
                       : Sender == ToolButton3 ? nPopupMenuInserir
                       : Sender == ToolButton4 ? static_cast<TPopupMenu*>(nPopupMenuFormatar)
                                               : nullptr;
    auto* B = dynamic_cast<TToolButton*>(Sender);
    if (Menu == nullptr || B == nullptr) {
        return;
    }
    // The lower left corner of the button in screen coordinates, so that the menu opens right
    // under it. The same point is kept in FPopupPoint.
    const QPoint P = B->Widget()->mapToGlobal(QPoint(0, B->Height()));
    FPopupPoint = TPoint(P.x(), P.y());
    Menu->Popup(P.x(), P.y());
}
