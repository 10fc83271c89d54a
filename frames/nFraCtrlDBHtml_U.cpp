/*
 * Edits a field that holds HTML source, under a bar of buttons that insert tags at the selection.
 * Acao creates an action with its handler, and Botao ties a speed button to it; FBotoes and FLinks
 * grow together, so Configurar can pair them by index. The handlers build their text, some after
 * asking the user, and hand it to Inserir, which replaces the selection. The preview writes the
 * current text as a page to a temporary file and opens it. The destructor removes those files.
 */
#include "frames/nFraCtrlDBHtml_U.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <iterator>

#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilHelp.h"
#include "frames/nDBRichEdit_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImgList.h"
#include "ui/nActionList_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nSpeedButton_U.h"

namespace nFraCtrlDBHtml {
// Builds one row and repeats it, so 2 columns and 3 rows give three identical rows of two empty
// cells. A row count of zero leaves the table tags with nothing between them.
QString TextoTabela(Integer Colunas, Integer Linhas) {
    const QString Celula = QStringLiteral("  <td></td>\r\n");
    QString Linha = QStringLiteral(" <tr>\r\n");
    Linha.reserve(Linha.size() + Colunas * Celula.size() + 9);
    for (Integer C = 0; C < Colunas; ++C) {
        Linha += Celula;
    }
    Linha += QStringLiteral(" </tr>\r\n");
    QString R = QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"> \r\n");
    R.reserve(R.size() + Linhas * Linha.size() + 10);
    for (Integer L = 0; L < Linhas; ++L) {
        R += Linha;
    }
    R += QStringLiteral("</table>\r\n");
    return R;
}

QString PaginaVisualizacao(const QString& Texto) {
    QString S = nUtilArquivo::TrocarNulosPorEspaco(Texto);
    // Pairs are reduced first; otherwise the carriage return of each pair would become a second
    // line break. After both steps "a\r\nb\rc\nd" has three breaks of the same kind, which the
    // next line widens to "\r\n".
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    S.replace(u'\n', QStringLiteral("\r\n"));
    return QStringLiteral("<html><body>%1</body></html>").arg(nUtilHelp::TextoParaHtml(S, 3));
}
}  // namespace nFraCtrlDBHtml

namespace {
constexpr Integer LarguraBotao = 23;
// The limit for columns and for rows alike. At 1000 by 1000, with 13 characters per cell, the
// table is already about 13 million characters long.
constexpr Integer MaximoTabela = 1000;

// The link list beside the program: "name|address" per line; a line without "|" is both.
struct TListaLinks {
    // Parallel lists: the same index in both is one link, so neither may be sorted or changed
    // alone.
    TStringList Nomes;
    QStringList Enderecos;
};

bool LerListaLinks(TListaLinks& Lista) {
    const QString Arquivo = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("ListaLinks.txt");
    // False means only that there is no file. An empty file still returns true, and the caller
    // then offers the empty list.
    if (!QFileInfo::exists(Arquivo)) {
        return false;
    }
    TStringList Linhas;
    Linhas.LoadFromFile(Arquivo);
    // Sorted as whole lines, before the split, which keeps each name at the index of its address.
    Linhas.Sort();
    for (Integer I = 0; I < Linhas.Count(); ++I) {
        const QString L = Linhas.Strings(I);
        // Only the first bar splits: "Loja|a|b" gives the name "Loja" and the address "a|b".
        const qsizetype Barra = L.indexOf(u'|');
        Lista.Nomes.Add(Barra < 0 ? L : L.left(Barra));
        Lista.Enderecos << (Barra < 0 ? L : L.mid(Barra + 1));
    }
    return true;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBHtml) {}

TnFraCtrlDBHtml::TnFraCtrlDBHtml(TComponent* AOwner) : TnFraMultiText(AOwner) {
    SetHeight(140);
    nDBRichEdit = new TnDBRichEdit(this);
    nDBRichEdit->SetName(QStringLiteral("nDBRichEdit"));
    nDBRichEdit->SetParent(this);
    nDBRichEdit->SetBounds(80, 22, 233, 117);
    nDBRichEdit->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    nDBRichEdit->Font()->SetName(QStringLiteral("Courier New"));
    nDBRichEdit->Font()->SetHeight(-13);
    nDBRichEdit->SetScrollBars(ssVertical);
    nDBRichEdit->SetWantReturns(true);
    nDBRichEdit->SetTabOrder(0);
    nDBRichEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBHtml::ControlKeyDown);
    // Enter needs its own handling in a text of several lines, so key presses do not go straight
    // to ControlKeyPress.
    nDBRichEdit->OnKeyPress = MakeEvent(this, &TnFraCtrlDBHtml::nDBRichEditKeyPress);
    nLabel->SetFocusControl(nDBRichEdit);
    npActions = new TnPanel(this);
    npActions->SetName(QStringLiteral("npActions"));
    npActions->SetParent(this);
    npActions->SetBounds(80, 0, 233, 22);
    npActions->SetCaption(QString());
    // Acao hands this list to each action, so it must exist before the first call. Botao likewise
    // needs npActions as the parent.
    nActionListHtml = new TnActionList(this);
    nActionListHtml->SetName(QStringLiteral("nActionListHtml"));
    actHtmlVisualizar = Acao("actHtmlVisualizar", "Visualizar", 125, &TnFraCtrlDBHtml::actHtmlVisualizarExecute);
    actHtmlLink = Acao("actHtmlLink", "Acrescentar Link", 147, &TnFraCtrlDBHtml::actHtmlLinkExecute);
    actHtmlNegrito = Acao("actHtmlNegrito", "Acrescentar formatação de negrito", 148,
                          &TnFraCtrlDBHtml::actHtmlNegritoExecute);
    actHtmlItalico = Acao("actHtmlItalico", "Acrescentar formatação de itálico", 149,
                          &TnFraCtrlDBHtml::actHtmlItalicoExecute);
    actHtmlSublinhado = Acao("actHtmlSublinhado", "Acrescentar formatação de sublinhado", 150,
                             &TnFraCtrlDBHtml::actHtmlSublinhadoExecute);
    actHtmlLinkEmail = Acao("actHtmlLinkEmail", "Acrescentar Link para e-mail", 66,
                            &TnFraCtrlDBHtml::actHtmlLinkEmailExecute);
    avtHtmlTable = Acao("avtHtmlTable", "Inserir código para tabela", 151, &TnFraCtrlDBHtml::avtHtmlTableExecute);
    actHtmlPalavraChave = Acao("actHtmlPalavraChave", "Acrescentar Palavra Chave (Âncora)", 152,
                               &TnFraCtrlDBHtml::actHtmlPalavraChaveExecute);
    actHtmlColor = Acao("actHtmlColor", "Altera a Cor do Texto Selecionado", 251, &TnFraCtrlDBHtml::actHtmlColorExecute);
    // The bar, left to right.
    btnHtmlVisualizar = Botao(actHtmlVisualizar, "btnHtmlVisualizar", 0);
    // The last argument is both the place on the bar and the index into the captions in Botao, so
    // moving a button means moving its caption too.
    btnHtmlLink = Botao(actHtmlLink, "btnHtmlLink", 1);
    btnHtmlLinkEmail = Botao(actHtmlLinkEmail, "btnHtmlLinkEmail", 2);
    btnHtmlPalavraChave = Botao(actHtmlPalavraChave, "btnHtmlPalavraChave", 3);
    btnHtmlTable = Botao(avtHtmlTable, "btnHtmlTable", 4);
    btnHtmlColor = Botao(actHtmlColor, "btnHtmlColor", 5);
    btnHtmlNegrito = Botao(actHtmlNegrito, "btnHtmlNegrito", 6);
    btnHtmlItalico = Botao(actHtmlItalico, "btnHtmlItalico", 7);
    btnHtmlSublinhado = Botao(actHtmlSublinhado, "btnHtmlSublinhado", 8);
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    ColorDialog = new TColorDialog(this);
    ColorDialog->SetName(QStringLiteral("ColorDialog"));
    // Taken after SetBounds, so the initial width is the 233 set there.
    SetInicialWidth(nDBRichEdit->Width());
}

TnFraCtrlDBHtml::~TnFraCtrlDBHtml() {
    // The links go first, while the buttons and actions they join still exist.
    FLinks.clear();
    for (const QString& Arquivo : FArquivos) {
        QFile::remove(Arquivo);
    }
}

TAction* TnFraCtrlDBHtml::Acao(const char* Nome, const char* Dica, Integer Imagem,
                               void (TnFraCtrlDBHtml::*Executar)(TObject*)) {
    auto* A = new TAction(this);
    A->SetName(QLatin1String(Nome));
    A->SetActionList(nActionListHtml);
    A->SetCategory(QStringLiteral("Html"));
    // Hints are read as UTF-8 because several have accented letters; the component names are plain
    // ASCII.
    A->SetHint(QString::fromUtf8(Dica));
    A->SetImageIndex(Imagem);
    A->OnExecute = MakeEvent(this, Executar);
    return A;
}

TnSpeedButton* TnFraCtrlDBHtml::Botao(TAction* A, const char* Nome, Integer Posicao) {
    auto* B = new TnSpeedButton(this);
    B->SetName(QLatin1String(Nome));
    B->SetParent(npActions);
    // Buttons sit edge to edge: position 5 starts at 115, and nine of them take 207 of the bar's
    // initial 233.
    B->SetBounds(Posicao * LarguraBotao, 0, LarguraBotao, 22);
    B->SetFlat(true);
    B->SetShowHint(true);
    auto Link = std::make_unique<TControlActionLink>(B);
    Link->SetAction(A);
    // Without the suite's picture list a short caption tells the buttons apart; Configurar
    // takes it away when a picture shows.
    struct TLegenda {
        const char* Texto;
        TFontStyles Estilo;
    };
    static const TLegenda Legendas[] = {{"Ver", {}},  {"Link", {}}, {"@", {}},          {"#", {}},
                                        {"Tab", {}},  {"Cor", {}},  {"N", {fsBold}}, {"I", {fsItalic}},
                                        {"S", {fsUnderline}}};
    // A position past the table gets an empty caption instead of reading beyond its end.
    if (Posicao >= 0 && Posicao < static_cast<Integer>(std::size(Legendas))) {
        B->SetCaption(QString::fromUtf8(Legendas[Posicao].Texto));
        B->Font()->SetStyle(Legendas[Posicao].Estilo);
    } else {
        B->SetCaption(QString());
    }
    // Link and button are added in the same call; Configurar relies on equal indexes in the two
    // lists.
    FLinks.push_back(std::move(Link));
    FBotoes.push_back(B);
    return B;
}

TWinControl* TnFraCtrlDBHtml::GetControl() const {
    return nDBRichEdit;
}

TField* TnFraCtrlDBHtml::Field() const {
    return nDBRichEdit->Field();
}

TDataSource* TnFraCtrlDBHtml::DataSource() const {
    return nDBRichEdit->DataSource();
}

void TnFraCtrlDBHtml::SetDataSource(TDataSource* Value) {
    TnFraMultiText::SetDataSource(Value);
    nDBRichEdit->SetDataSource(Value);
}

void TnFraCtrlDBHtml::SetarField(TField* AField) {
    // Field() is read from the editor, so the editor gets its field name before the base goes on
    // to configure the frame.
    nDBRichEdit->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraMultiText::SetarField(AField);
}

void TnFraCtrlDBHtml::Configurar() {
    TnFraMultiText::Configurar();
    // The definition's event replaces whatever the editor had, and ControlOnChange then returns
    // this one.
    nDBRichEdit->OnChange = FieldDefinicaoValido()->OnChange;
    nDBRichEdit->SetWordWrap(true);
    if (TnDMImage* Imagens = nDMImage_U::nDMImage()) {
        nActionListHtml->SetImages(Imagens->ImageList());
        for (std::size_t I = 0; I < FBotoes.size(); ++I) {
            FBotoes[I]->SetImages(Imagens->ImageList());
            FBotoes[I]->SetImageIndexDefault(FLinks[I]->Action()->ImageIndex());
            // The caption goes only when the list really holds the picture. With 200 pictures, the
            // colour button (251) keeps "Cor" while those up to 152 lose their captions.
            if (FLinks[I]->Action()->ImageIndex() < Imagens->ImageList()->Count()) {
                FBotoes[I]->SetCaption(QString());
            }
        }
    }
    FrameResize();
}

void TnFraCtrlDBHtml::Clear() {
    TnFraMultiText::Clear();
    nDBRichEdit->Clear();
}

void TnFraCtrlDBHtml::SelectAll() {
    nDBRichEdit->SelectAll();
}

TNotifyEvent TnFraCtrlDBHtml::ControlOnChange() const {
    return nDBRichEdit->OnChange;
}

QString TnFraCtrlDBHtml::GetFrameText() const {
    return nDBRichEdit->Text();
}

void TnFraCtrlDBHtml::SetFrameText(const QString& Value) {
    TnFraMultiText::SetFrameText(Value);
    nFraCtrlDB::EscreverPeloLink(nDBRichEdit, Value);
}

void TnFraCtrlDBHtml::FrameResize() {
    TnFraMultiText::FrameResize();
    // The constructor sets the height before the bar exists, so a resize may find it null. The
    // editor is created earlier than the bar, so a bar that is there implies an editor.
    if (npActions != nullptr) {
        npActions->SetLeft(nDBRichEdit->Left());
        npActions->SetWidth(nDBRichEdit->Width());
    }
}

void TnFraCtrlDBHtml::nDBRichEditKeyPress(TObject* Sender, QChar& Key) {
    // Returns with the key untouched, so Enter breaks the line in the editor instead of going
    // through the frame's common key handling.
    if (Key == QChar(13)) {
        return;
    }
    ControlKeyPress(Sender, Key);
}

void TnFraCtrlDBHtml::Inserir(const QString& ATexto) {
    // Replaces the selection, so callers that wrap it read SelText beforehand: with "casa"
    // selected, the bold command leaves "<b>casa</b>". With nothing selected, the text goes in at
    // the caret.
    nDBRichEdit->SetSelText(ATexto);
}

// ---- Commands -----------------------------------------------------------------------------------

void TnFraCtrlDBHtml::actHtmlNegritoExecute(TObject*) {
    Inserir(QStringLiteral("<b>") + nDBRichEdit->SelText() + QStringLiteral("</b>"));
}

void TnFraCtrlDBHtml::actHtmlItalicoExecute(TObject*) {
    Inserir(QStringLiteral("<i>") + nDBRichEdit->SelText() + QStringLiteral("</i>"));
}

void TnFraCtrlDBHtml::actHtmlSublinhadoExecute(TObject*) {
    Inserir(QStringLiteral("<u>") + nDBRichEdit->SelText() + QStringLiteral("</u>"));
}

void TnFraCtrlDBHtml::actHtmlColorExecute(TObject*) {
    if (!ColorDialog->Execute()) {
        return;
    }
    // A system colour is only an index; it must be turned into real red, green and blue parts
    // before these are read.
    const TColor Cor = rtl::ColorToRGB(ColorDialog->Color());
    const QString Digitos = QString::asprintf("%.2x%.2x%.2x", rtl::GetRValue(Cor), rtl::GetGValue(Cor), rtl::GetBValue(Cor));
    Inserir(QStringLiteral("<span style=\"color:") + Digitos + QStringLiteral("\">") + nDBRichEdit->SelText() +
            QStringLiteral("</span>"));
}

void TnFraCtrlDBHtml::actHtmlPalavraChaveExecute(TObject*) {
    const QString Palavra = nDialogs::nInputBox(QStringLiteral("Inserir Âncora"),
                                                QStringLiteral("Informe a palavra para âncora:"), nDBRichEdit->SelText());
    // The answer replaces the selection that was offered as its default; an empty one leaves the
    // text as it was.
    if (!Palavra.isEmpty()) {
        Inserir(QStringLiteral("<index>") + Palavra + QStringLiteral("</index>"));
    }
}

void TnFraCtrlDBHtml::actHtmlLinkEmailExecute(TObject*) {
    const QString Titulo = QStringLiteral("Inserir Link para E-mail");
    const QString Endereco =
        nDialogs::nInputBox(Titulo, QStringLiteral("Informe o endereço de e-mail:"), nDBRichEdit->SelText());
    // Nothing is inserted until both answers are there, so stopping at either question leaves the
    // selection intact.
    if (Endereco.isEmpty()) {
        return;
    }
    const QString Texto = nDialogs::nInputBox(Titulo, QStringLiteral("Informe o texto para o link:"), QString());
    if (!Texto.isEmpty()) {
        Inserir(QStringLiteral("<a href=\"mailto:") + Endereco + QStringLiteral("\">") + Texto + QStringLiteral("</a>"));
    }
}

void TnFraCtrlDBHtml::actHtmlLinkExecute(TObject*) {
    const QString Titulo = QStringLiteral("Inserir Link");
    TListaLinks Lista;
    // When the list file exists, the link comes from it alone; the two questions below are asked
    // only without the file.
    if (LerListaLinks(Lista)) {
        QString Nome;
        if (!nDialogs::nListBoxDlgStrings(Titulo, Lista.Nomes, Nome)) {
            return;
        }
        // The dialog returns a name, and its index in Nomes is also that of its address.
        const Integer I = Lista.Nomes.IndexOf(Nome);
        if (I >= 0) {
            Inserir(QStringLiteral("<a href=\"") + Lista.Enderecos.at(I) + QStringLiteral("\">") + Nome +
                    QStringLiteral("</a>"));
        }
        return;
    }
    // Here the selection is offered as the link's text and the address is asked second, the
    // reverse of the e-mail command.
    const QString Texto =
        nDialogs::nInputBox(Titulo, QStringLiteral("Informe o texto para o link:"), nDBRichEdit->SelText());
    if (Texto.isEmpty()) {
        return;
    }
    const QString Endereco = nDialogs::nInputBox(Titulo, QStringLiteral("Informe o endereço para o link:"), QString());
    if (!Endereco.isEmpty()) {
        Inserir(QStringLiteral("<a href=\"") + Endereco + QStringLiteral("\">") + Texto + QStringLiteral("</a>"));
    }
}

// Returns 1 to 1000 for a usable count, 0 when there is nothing to insert and -1 once the warning
// has been shown. So "2" gives 2, "abc" and "0" give 0 without a message, and "-3" or "5000" warn
// and give -1.
Integer TnFraCtrlDBHtml::Dimensao(const QString& APrompt, const QString& AInvalido) {
    const QString Resposta = nDialogs::nInputBox(QStringLiteral("Inserir Tabela"), APrompt, QStringLiteral("2"));
    if (Resposta.isEmpty()) {
        return 0;
    }
    bool Ok = false;
    // Read as 64 bits so that an answer such as 5000000000 still counts as a number and gets the
    // warning, and the later cast to Integer only sees values within the limit.
    const qlonglong N = Resposta.trimmed().toLongLong(&Ok);
    if (!Ok || N == 0) {
        return 0;
    }
    // A huge answer would build a text of gigabytes.
    if (N < 1 || N > MaximoTabela) {
        nDialogs::nMessageDlgBtns(AInvalido, mtWarning, TMsgDlgButtons{mbOK}, 0);
        return -1;
    }
    return static_cast<Integer>(N);
}

void TnFraCtrlDBHtml::avtHtmlTableExecute(TObject*) {
    const Integer Colunas = Dimensao(QStringLiteral("Informe o número de colunas:"),
                                     QStringLiteral("Número de colunas inválido."));
    // The user has already been warned about the columns, so the rows are not asked for.
    if (Colunas < 0) {
        return;
    }
    const Integer Linhas =
        Dimensao(QStringLiteral("Informe o número de linhas:"), QStringLiteral("Número de linhas inválido."));
    if (Colunas > 0 && Linhas > 0) {
        Inserir(nFraCtrlDBHtml::TextoTabela(Colunas, Linhas));
    }
}

void TnFraCtrlDBHtml::actHtmlVisualizarExecute(TObject*) {
    // A new file of ours (exclusive, 0600) in the temporary folder, removed with the frame.
    const QString Pasta = rtl::TempFolder();
    const QString Nome = nUtil::GerarNomeArquivoTemp(Pasta, QStringLiteral("html"), QStringLiteral("htm"));
    // The name generator reports failure through this word, so it must be checked before the name
    // is joined to the folder.
    if (Nome == QLatin1String("failed")) {
        throw EFCreateError(QStringLiteral("Não foi possível criar o arquivo de visualização em %1.").arg(Pasta));
    }
    const QString Arquivo = QDir(Pasta).filePath(Nome);
    // Noted before the file is written, so the destructor also removes one whose writing failed.
    FArquivos << Arquivo;
    QFile F(Arquivo);
    // QFile buffers its writes, so a full disk may show only at the flush; that is why the flush
    // is part of the test. The page is made from the editor's text, including changes not yet
    // posted.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        F.write(rtl::codepage::Encode(nFraCtrlDBHtml::PaginaVisualizacao(nDBRichEdit->Text()))) < 0 || !F.flush()) {
        throw EFCreateError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(Arquivo));
    }
    // Closed before it is opened elsewhere, so the other program finds the whole page and no
    // handle of ours on it.
    F.close();
    nUtilHelp::AbrirUrl(QUrl::fromLocalFile(Arquivo));
}
