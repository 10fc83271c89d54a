#include "platform/widgets/WPRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/PrintDialog.h"
#include "platform/printing/Printers.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/ColorBox.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/StdCtrls.h"

// ---- The Portuguese table ------------------------------------------------------------------------

namespace rtl {
const QHash<QString, QString>& WPTexts() {
    static const QHash<QString, QString> Tabela = [] {
        const char* const Pares[][2] = {
            {"New", "Novo"},
            {"Open", "Abrir"},
            {"Save", "Salvar"},
            {"Print", "Imprimir"},
            {"PrintSetup", "Configurar impressora"},
            {"ZoomIn", "Aumentar zoom"},
            {"ZoomOut", "Diminuir zoom"},
            {"Undo", "Desfazer"},
            {"Redo", "Refazer"},
            {"Copy", "Copiar"},
            {"Cut", "Recortar"},
            {"Paste", "Colar"},
            {"Find", "Localizar"},
            {"Replace", "Substituir"},
            {"CreateTable", "Inserir tabela"},
            {"SelectRow", "Selecionar linha"},
            {"InsertRow", "Inserir linha"},
            {"DeleteRow", "Excluir linha"},
            {"InsertColumn", "Inserir coluna"},
            {"DeleteColumn", "Excluir coluna"},
            {"SelectColumn", "Selecionar coluna"},
            {"SplitCell", "Dividir célula"},
            {"CombineCells", "Mesclar células"},
            {"BordersOff", "Sem bordas"},
            {"BordersOn", "Todas as bordas"},
            {"BordersInner", "Bordas internas"},
            {"BordersOuter", "Bordas externas"},
            {"BorderLeft", "Borda esquerda"},
            {"BorderRight", "Borda direita"},
            {"BorderTop", "Borda superior"},
            {"BorderBottom", "Borda inferior"},
            {"Bullets", "Marcadores"},
            {"Numbering", "Numeração"},
            {"Bold", "Negrito"},
            {"Italic", "Itálico"},
            {"Underline", "Sublinhado"},
            {"Left", "Alinhar à esquerda"},
            {"Right", "Alinhar à direita"},
            {"Justify", "Justificar"},
            {"Center", "Centralizar"},
            {"FontName", "Fonte"},
            {"FontSize", "Tamanho da fonte"},
            {"FontColor", "Cor da fonte"},
            {"BackColor", "Cor de fundo"},
            {"ParColor", "Cor do parágrafo"},
            {"Ruler", "Régua"},
            {"VertRuler", "Régua vertical"},
            {"LeftIndent", "Recuo à esquerda"},
            {"FirstIndent", "Recuo da primeira linha"},
            {"RightIndent", "Recuo à direita"},
            {"TabLeft", "Tabulação à esquerda"},
            {"TabCenter", "Tabulação centralizada"},
            {"TabRight", "Tabulação à direita"},
            {"TabDecimal", "Tabulação decimal"},
            {"PageProps", "Propriedades da página"},
            {"PaperWidth", "Largura do papel (cm)"},
            {"PaperHeight", "Altura do papel (cm)"},
            {"MarginLeft", "Margem esquerda (cm)"},
            {"MarginRight", "Margem direita (cm)"},
            {"MarginTop", "Margem superior (cm)"},
            {"MarginBottom", "Margem inferior (cm)"},
            {"Columns", "Número de colunas"},
            {"Rows", "Número de linhas"},
            {"FindWhat", "Localizar:"},
            {"ReplaceWith", "Substituir por:"},
            {"NotFound", "Texto \"%1\" não encontrado."},
            {"OpenFilter", "Rich Text (*.rtf)|*.rtf|Texto (*.txt)|*.txt"},
            {"InvalidValue", "Valor inválido: %1"},
            {"Page", "Página"},
        };
        QHash<QString, QString> T;
        for (const auto& P : Pares) {
            T.insert(QString::fromLatin1(P[0]), QString::fromUtf8(P[1]));
        }
        return T;
    }();
    return Tabela;
}

QString WPText(const QString& Key) {
    return WPTexts().value(Key, Key);
}

QString WPCommandKey(TWPCommand Command) {
    static const char* const Chaves[] = {
        "New",          "Open",         "Save",         "Print",       "PrintSetup",   "ZoomIn",
        "ZoomOut",      "Undo",         "Redo",         "Copy",        "Cut",          "Paste",
        "Find",         "Replace",      "CreateTable",  "SelectRow",   "InsertRow",    "DeleteRow",
        "InsertColumn", "DeleteColumn", "SelectColumn", "SplitCell",   "CombineCells", "BordersOff",
        "BordersOn",    "BordersInner", "BordersOuter", "BorderLeft",  "BorderRight",  "BorderTop",
        "BorderBottom", "Bullets",      "Numbering",    "Bold",        "Italic",       "Underline",
        "Left",         "Right",        "Justify",      "Center"};
    static_assert(std::size(Chaves) == static_cast<size_t>(wpcCenter) + 1);
    return QString::fromLatin1(Chaves[static_cast<int>(Command)]);
}
}  // namespace rtl

namespace {
constexpr int MaxTwipsPagina = 31680;  // 22 inches
constexpr int QuadroPagina = 8;        // grey bands kept for the gaps in view

double Px(int Twips) {
    return rtl::TwipsToPixels(Twips);
}

// The editor a bar, ruler or dialog works on, forgotten when it is freed.
void Ligar(TComponent* Self, TDBWPRichText*& Campo, TDBWPRichText* Valor) {
    Campo = Valor;
    if (Valor != nullptr) {
        Valor->FreeNotification(Self);
    }
}

void Esquecer(TDBWPRichText*& Campo, TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent == Campo) {
        Campo = nullptr;
    }
}

QTextTableCellFormat ComBordas(QTextTableCellFormat F, bool Topo, bool Esquerda, bool Baixo, bool Direita,
                               bool Valor) {
    const auto Lado = [&](bool Aplicar, auto Largura, auto Estilo) {
        if (!Aplicar) {
            return;
        }
        (F.*Largura)(Valor ? 1.0 : 0.0);
        (F.*Estilo)(Valor ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    };
    Lado(Topo, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle);
    Lado(Esquerda, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle);
    Lado(Baixo, &QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderStyle);
    Lado(Direita, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle);
    return F;
}
}  // namespace

// ---- Language control, writing attributes ------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TWPLanguageControl) {}
TWPLanguageControl::TWPLanguageControl(TComponent* AOwner) : TComponent(AOwner) {}

bool TWPWritingAttributes::HasStyle(TFontStyle Style) const {
    return FEdit->SelAttributes()->Style().Contains(Style);
}

void TWPWritingAttributes::AddStyle(TFontStyle Style) {
    TFontStyles S = FEdit->SelAttributes()->Style();
    S.Include(Style);
    FEdit->SelAttributes()->SetStyle(S);
}

void TWPWritingAttributes::RemoveStyle(TFontStyle Style) {
    TFontStyles S = FEdit->SelAttributes()->Style();
    S.Exclude(Style);
    FEdit->SelAttributes()->SetStyle(S);
}

TParaAlignment TWPWritingAttributes::Alignment() const {
    return FEdit->Paragraph()->Alignment();
}

void TWPWritingAttributes::SetAlignment(TParaAlignment Value) {
    FEdit->Paragraph()->SetAlignment(Value);
}

// ---- The editor -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBWPRichText) {}

TDBWPRichText::TDBWPRichText(TComponent* AOwner) : TDBRichEdit(AOwner) {
    SetPlainText(false);
    SetWantTabs(true);
    SetScrollBars(ssBoth);
    QTextEdit* E = TextEdit();
    E->viewport()->setMouseTracking(true);
    QPalette Pal = E->palette();
    Pal.setColor(QPalette::Base, QColor(0xA0, 0xA0, 0xA0));
    E->setPalette(Pal);
    for (int I = 0; I < QuadroPagina + 2; ++I) {
        auto* Faixa = new QWidget(E->viewport());
        Faixa->setObjectName(QStringLiteral("FaixaPagina"));
        Faixa->setAttribute(Qt::WA_TransparentForMouseEvents);
        Faixa->setAutoFillBackground(true);
        // Its own role: a child takes its parent's (the viewport's Base, the paper) otherwise.
        Faixa->setBackgroundRole(QPalette::Window);
        QPalette P = Faixa->palette();
        P.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
        Faixa->setPalette(P);
        Faixa->hide();
        FGaps.push_back(Faixa);
    }
    const auto Seguir = [this] { rtl::GuardEvent(this, [this] { FocusValuesChanged(); }); };
    QObject::connect(E, &QTextEdit::cursorPositionChanged, E, Seguir);
    QObject::connect(E->verticalScrollBar(), &QScrollBar::valueChanged, E, [this] {
        rtl::GuardEvent(this, [this] {
            PlaceGaps();
            if (FVertRuler != nullptr) {
                FVertRuler->Invalidate();
            }
        });
    });
    QObject::connect(E->horizontalScrollBar(), &QScrollBar::valueChanged, E, [this] {
        rtl::GuardEvent(this, [this] {
            PlaceGaps();
            if (FRuler != nullptr) {
                FRuler->Invalidate();
            }
        });
    });
    QObject::connect(E->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, E,
                     [this] { rtl::GuardEvent(this, [this] { PlaceGaps(); }); });
    ApplyPageLayout();
}

TDBWPRichText::~TDBWPRichText() = default;

void TDBWPRichText::Notification(TComponent* AComponent, TOperation Operation) {
    TDBRichEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FActionList) {
        FActionList = nullptr;
    }
    if (AComponent == FToolBar) {
        FToolBar = nullptr;
    }
    if (AComponent == FRuler) {
        FRuler = nullptr;
    }
    if (AComponent == FVertRuler) {
        FVertRuler = nullptr;
    }
}

void TDBWPRichText::SetLayoutMode(TWPLayoutMode Value) {
    FLayoutMode = Value;
    ApplyPageLayout();
}

void TDBWPRichText::SetPaperColor(TColor Value) {
    FPaperColor = Value;
    ApplyPageLayout();
}

void TDBWPRichText::SetPageOffset(int Twips) {
    FPageOffset = std::clamp(Twips, 0, 1440);
    ApplyPageLayout();
}

void TDBWPRichText::SetPageGap(int Twips) {
    FPageGap = std::clamp(Twips, 0, 1440);
    ApplyPageLayout();
}

rtl::TRtfPageSetup TDBWPRichText::PageSetup() const {
    rtl::TRtfPageSetup P = rtl::RtfPageSetup(*TextEdit()->document());
    const auto Ou = [](int& V, int Padrao) {
        if (V <= 0) {
            V = Padrao;
        }
    };
    Ou(P.PaperWidth, DefaultPaperWidth);
    Ou(P.PaperHeight, DefaultPaperHeight);
    Ou(P.Left, DefaultMargin);
    Ou(P.Right, DefaultMargin);
    Ou(P.Top, DefaultMargin);
    Ou(P.Bottom, DefaultMargin);
    return P;
}

void TDBWPRichText::SetPageSetup(const rtl::TRtfPageSetup& Value) {
    if (!BeginChange()) {
        return;
    }
    rtl::TRtfPageSetup P = Value;
    P.PaperWidth = std::clamp(P.PaperWidth, 1440, MaxTwipsPagina);
    P.PaperHeight = std::clamp(P.PaperHeight, 1440, MaxTwipsPagina);
    // The margins leave at least an inch of text each way.
    P.Left = std::clamp(P.Left, 0, P.PaperWidth - 1440);
    P.Right = std::clamp(P.Right, 0, P.PaperWidth - 1440 - P.Left);
    P.Top = std::clamp(P.Top, 0, P.PaperHeight - 1440);
    P.Bottom = std::clamp(P.Bottom, 0, P.PaperHeight - 1440 - P.Top);
    QTextCursor C(TextEdit()->document());
    C.beginEditBlock();
    rtl::SetRtfPageSetup(*TextEdit()->document(), P);
    C.endEditBlock();
    ApplyPageLayout();
    Change();
}

void TDBWPRichText::ApplyPageLayout() {
    if (FApplying) {
        return;
    }
    FApplying = true;
    QTextEdit* E = TextEdit();
    QTextDocument* Doc = E->document();
    const rtl::TRtfPageSetup P = PageSetup();
    const double Offset = Px(FPageOffset);
    const double Gap = Px(FPageGap);
    const bool Paginas = FLayoutMode == wplayFullLayout;
    const double Largura = Offset + Px(P.PaperWidth);
    QTextFrameFormat F = Doc->rootFrame()->frameFormat();
    const double Esquerda = Offset + Px(P.Left);
    const double Topo = (Paginas ? Gap : Offset) + Px(P.Top);
    const double Direita = Px(P.Right);
    const double Baixo = Px(P.Bottom);
    if (F.leftMargin() != Esquerda || F.topMargin() != Topo || F.rightMargin() != Direita ||
        F.bottomMargin() != Baixo || F.border() != 0 || F.padding() != 0) {
        F.setBorder(0);
        F.setPadding(0);
        F.setLeftMargin(Esquerda);
        F.setTopMargin(Topo);
        F.setRightMargin(Direita);
        F.setBottomMargin(Baixo);
        // A layout change, not an edit: no undo step.
        const bool Undo = Doc->isUndoRedoEnabled();
        const bool Vazia = Doc->availableUndoSteps() == 0;
        if (Vazia) {
            Doc->setUndoRedoEnabled(false);
        }
        Doc->rootFrame()->setFrameFormat(F);
        if (Vazia) {
            Doc->setUndoRedoEnabled(Undo);
        }
    }
    if (E->lineWrapMode() != QTextEdit::FixedPixelWidth || E->lineWrapColumnOrWidth() != qCeil(Largura)) {
        E->setLineWrapMode(QTextEdit::FixedPixelWidth);
        E->setLineWrapColumnOrWidth(qCeil(Largura));
    }
    // The editor's layout is paged: each page is the paper and the gap above it.
    const QSizeF Pagina(qCeil(Largura), Paginas ? Gap + Px(P.PaperHeight) : -1);
    if (Doc->pageSize() != Pagina) {
        Doc->setPageSize(Pagina);
    }
    QPalette Pal = E->viewport()->palette();
    const QColor Papel = rtl::ColorToQColor(FPaperColor);
    if (Pal.color(QPalette::Base) != Papel) {
        Pal.setColor(QPalette::Base, Papel);
        E->viewport()->setPalette(Pal);
        E->setPalette(Pal);
    }
    FApplying = false;
    PlaceGaps();
}

int TDBWPRichText::PageCount() const {
    if (FLayoutMode != wplayFullLayout) {
        return 1;
    }
    QTextDocument* Doc = TextEdit()->document();
    Doc->documentLayout()->documentSize();
    return std::max(1, Doc->pageCount());
}

QRect TDBWPRichText::PageRect(int Page) const {
    const rtl::TRtfPageSetup P = PageSetup();
    const double Alto = Px(FPageGap) + Px(P.PaperHeight);
    const int X = qRound(Px(FPageOffset)) - TextEdit()->horizontalScrollBar()->value();
    const int Y = qRound(Page * Alto + Px(FPageGap)) - TextEdit()->verticalScrollBar()->value();
    return QRect(X, Y, qRound(Px(P.PaperWidth)), qRound(Px(P.PaperHeight)));
}

int TDBWPRichText::TextLeft() const {
    return qRound(Px(FPageOffset) + Px(PageSetup().Left)) - TextEdit()->horizontalScrollBar()->value();
}

void TDBWPRichText::PlaceGaps() {
    if (FGaps.empty()) {
        return;
    }
    QWidget* V = TextEdit()->viewport();
    for (QWidget* W : FGaps) {
        W->hide();
    }
    if (FLayoutMode != wplayFullLayout) {
        return;
    }
    const rtl::TRtfPageSetup P = PageSetup();
    const double Alto = Px(FPageGap) + Px(P.PaperHeight);
    const int Rolagem = TextEdit()->verticalScrollBar()->value();
    const int X0 = qRound(Px(FPageOffset)) - TextEdit()->horizontalScrollBar()->value();
    const int Largura = qRound(Px(P.PaperWidth));
    // Beside the paper.
    FGaps[0]->setGeometry(0, 0, std::max(0, X0), V->height());
    FGaps[1]->setGeometry(X0 + Largura, 0, std::max(0, V->width() - X0 - Largura), V->height());
    FGaps[0]->show();
    FGaps[1]->show();
    // Above each page in view, and below the last.
    const int Primeira = std::max(0, static_cast<int>(Rolagem / Alto));
    const int Total = PageCount();
    for (int I = 0; I < QuadroPagina; ++I) {
        const int Pagina = Primeira + I;
        if (Pagina > Total) {
            break;
        }
        const int Y = qRound(Pagina * Alto) - Rolagem;
        if (Y > V->height()) {
            break;
        }
        const int H = Pagina == Total ? std::max(0, V->height() - Y) : qCeil(Px(FPageGap));
        FGaps[2 + I]->setGeometry(X0, Y, Largura, H);
        FGaps[2 + I]->show();
        FGaps[2 + I]->raise();
    }
}

void TDBWPRichText::SetWidgetText(const QString& Value) {
    TDBRichEdit::SetWidgetText(Value);
    ApplyPageLayout();
    MergeText();
    FindLinks();
}

bool TDBWPRichText::BeginChange() {
    if (Field() == nullptr) {
        return !ReadOnly();
    }
    return MemoLoaded() && DataLink()->Edit();
}

void TDBWPRichText::ShowFocusValues() {
    if (FToolBar != nullptr) {
        FToolBar->UpdateStates();
    }
    if (FRuler != nullptr) {
        FRuler->Invalidate();
    }
    if (FVertRuler != nullptr) {
        FVertRuler->Invalidate();
    }
}

void TDBWPRichText::FocusValuesChanged() {
    ShowFocusValues();
}

// ---- Merge fields and links ----------------------------------------------------------------------

void TDBWPRichText::MergeText() {
    QTextDocument* Doc = TextEdit()->document();
    struct TCampo {
        int Inicio;
        int Fim;
        QString Nome;
        QTextCharFormat Formato;
    };
    std::vector<TCampo> Campos;
    for (QTextBlock B = Doc->begin(); B.isValid(); B = B.next()) {
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fr = It.fragment();
            const QString Inst = Fr.charFormat().stringProperty(rtl::RtfFieldProperty);
            if (!Inst.startsWith(QStringLiteral("MERGEFIELD"), Qt::CaseInsensitive)) {
                continue;
            }
            if (!Campos.empty() && Campos.back().Fim == Fr.position() &&
                Campos.back().Formato.stringProperty(rtl::RtfFieldProperty) == Inst) {
                Campos.back().Fim = Fr.position() + Fr.length();
            } else {
                Campos.push_back({Fr.position(), Fr.position() + Fr.length(), rtl::RtfFieldName(Inst), Fr.charFormat()});
            }
        }
    }
    if (Campos.empty() || !OnMailMergeGetText) {
        return;
    }
    const bool Undo = Doc->isUndoRedoEnabled();
    Doc->setUndoRedoEnabled(false);
    QTextCursor C(Doc);
    C.beginEditBlock();
    // Last first, so the positions before stay.
    for (auto It = Campos.rbegin(); It != Campos.rend(); ++It) {
        QString Texto;
        C.setPosition(It->Inicio);
        C.setPosition(It->Fim, QTextCursor::KeepAnchor);
        Texto = C.selectedText();
        OnMailMergeGetText(this, It->Nome, Texto);
        Texto.remove(QChar::ParagraphSeparator).remove(QChar::ObjectReplacementCharacter);
        if (Texto != C.selectedText()) {
            C.insertText(Texto, It->Formato);
        }
    }
    C.endEditBlock();
    Doc->setUndoRedoEnabled(Undo);
}

void TDBWPRichText::FindLinks() {
    FLinkRanges.clear();
    QTextDocument* Doc = TextEdit()->document();
    for (QTextBlock B = Doc->begin(); B.isValid(); B = B.next()) {
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fr = It.fragment();
            if (Fr.charFormat().isAnchor()) {
                FLinkRanges.push_back({Fr.position(), Fr.length()});
            }
        }
    }
    FHotLink = -1;
    ShowLinks();
}

void TDBWPRichText::ShowLinks() {
    QList<QTextEdit::ExtraSelection> Lista;
    for (const TLinkRange& L : FLinkRanges) {
        QTextEdit::ExtraSelection S;
        S.cursor = QTextCursor(TextEdit()->document());
        S.cursor.setPosition(L.Start);
        S.cursor.setPosition(L.Start + L.Length, QTextCursor::KeepAnchor);
        S.format.setForeground(L.Start == FHotLink ? QColor(Qt::red) : QColor(Qt::blue));
        S.format.setFontUnderline(true);
        S.format.setUnderlineColor(QColor(Qt::blue));
        Lista.append(S);
    }
    TextEdit()->setExtraSelections(Lista);
}

QColor TDBWPRichText::LinkColorAt(Integer Pos) const {
    for (const QTextEdit::ExtraSelection& S : TextEdit()->extraSelections()) {
        if (Pos >= S.cursor.selectionStart() && Pos < S.cursor.selectionEnd()) {
            return S.format.foreground().color();
        }
    }
    return QColor();
}

bool TDBWPRichText::WidgetEvent(QObject* Watched, QEvent* Event) {
    QTextEdit* E = TextEdit();
    if (Watched == E->viewport() && Event->type() == QEvent::MouseMove) {
        const auto* M = static_cast<QMouseEvent*>(Event);
        const QPoint Ponto = M->position().toPoint();
        // A column edge being dragged.
        if (FDragColumn >= 0 && (M->buttons() & Qt::LeftButton)) {
            SetColumnWidth(FDragColumn, std::max(8.0, FDragWidth + Ponto.x() - FDragX));
            return true;
        }
        if (FDragRow >= 0 && (M->buttons() & Qt::LeftButton)) {
            SetRowHeight(FDragRow, std::max(4.0, FDragWidth + Ponto.y() - FDragX));
            return true;
        }
        const int Pos = E->cursorForPosition(Ponto).position();
        Integer Quente = -1;
        const QString Ancora = E->anchorAt(Ponto);
        if (!Ancora.isEmpty()) {
            for (const TLinkRange& L : FLinkRanges) {
                if (Pos >= L.Start && Pos <= L.Start + L.Length) {
                    Quente = L.Start;
                }
            }
        }
        if (Quente != FHotLink) {
            FHotLink = Quente;
            ShowLinks();
        }
        // The arrow over links, the hand over pictures, else the text cursor.
        QTextCursor C = E->cursorForPosition(Ponto);
        C.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const bool Figura = C.charFormat().isImageFormat() || E->cursorForPosition(Ponto).charFormat().isImageFormat();
        E->viewport()->setCursor(!Ancora.isEmpty() ? Qt::ArrowCursor : Figura ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    if (Watched == E->viewport() && Event->type() == QEvent::MouseButtonPress) {
        const auto* M = static_cast<QMouseEvent*>(Event);
        if (M->button() == Qt::LeftButton) {
            // A press on a column's right edge starts dragging it.
            const QTextCursor C = E->cursorForPosition(M->position().toPoint());
            if (QTextTable* T = C.currentTable()) {
                const int Coluna = ColumnEdgeAt(T, qRound(M->position().x()));
                if (Coluna >= 0) {
                    E->setTextCursor(C);
                    FDragColumn = Coluna;
                    FDragX = qRound(M->position().x());
                    FDragWidth = T->format().columnWidthConstraints().value(Coluna).rawValue();
                    return true;
                }
                // Or its bottom edge: the row's height.
                const int Linha = RowEdgeAt(T, qRound(M->position().y()));
                if (Linha >= 0) {
                    E->setTextCursor(C);
                    FDragRow = Linha;
                    FDragX = qRound(M->position().y());
                    FDragWidth = RowEdge(T, Linha) - (Linha == 0 ? TableTop(T) : RowEdge(T, Linha - 1));
                    return true;
                }
            }
            // Pictures are selected by a click.
            QTextCursor D = C;
            D.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            if (D.charFormat().isImageFormat() && D.selectedText() == QString(QChar::ObjectReplacementCharacter)) {
                E->setTextCursor(D);
                return true;
            }
        }
    }
    if (Watched == E->viewport() && Event->type() == QEvent::MouseButtonRelease &&
        (FDragColumn >= 0 || FDragRow >= 0)) {
        FDragColumn = -1;
        FDragRow = -1;
        return true;
    }
    if (Watched == E->viewport() && Event->type() == QEvent::Resize) {
        PlaceGaps();
    }
    return TDBRichEdit::WidgetEvent(Watched, Event);
}

void TDBWPRichText::KeyDown(Word& Key, TShiftState Shift) {
    // Spreadsheet-like moves between the cells of a table.
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Empty()) {
        QTextCursor C = TextEdit()->textCursor();
        if (QTextTable* T = C.currentTable()) {
            const QTextTableCell Cel = T->cellAt(C);
            const int Linha = Key == VK_UP ? Cel.row() - 1 : Cel.row() + Cel.rowSpan();
            if (Linha >= 0 && Linha < T->rows()) {
                TextEdit()->setTextCursor(T->cellAt(Linha, Cel.column()).firstCursorPosition());
                Key = 0;
                return;
            }
        }
    }
    if (Key == VK_DELETE && SelectedPicture() >= 0 && Shift.Empty()) {
        DeletePicture();
        Key = 0;
        return;
    }
    TDBRichEdit::KeyDown(Key, Shift);
}

// ---- Commands ------------------------------------------------------------------------------------

bool TDBWPRichText::DoCommand(TWPCommand Command) {
    bool Feito = true;
    switch (Command) {
        case wpcNew:
            if (!BeginChange()) {
                return false;
            }
            TextEdit()->textCursor().document();
            {
                QTextCursor C(TextEdit()->document());
                C.select(QTextCursor::Document);
                C.removeSelectedText();
            }
            break;
        case wpcOpen: {
            TFileRequest Pedido;
            Pedido.Title = rtl::WPText(QStringLiteral("Open"));
            Pedido.Filter = rtl::WPText(QStringLiteral("OpenFilter"));
            const auto Escolha = rtl::Interaction().SelectFiles(Pedido);
            if (!Escolha || !BeginChange()) {
                return false;
            }
            LoadFromFile(Escolha->FileName());
            Change();
            break;
        }
        case wpcSave: {
            TFileRequest Pedido;
            Pedido.Save = true;
            Pedido.Title = rtl::WPText(QStringLiteral("Save"));
            Pedido.Filter = rtl::WPText(QStringLiteral("OpenFilter"));
            Pedido.DefaultExt = QStringLiteral("rtf");
            Pedido.OverwritePrompt = true;
            const auto Escolha = rtl::Interaction().SelectFiles(Pedido);
            if (!Escolha) {
                return false;
            }
            SaveToFile(Escolha->FileName());
            break;
        }
        case wpcPrint:
        case wpcPrintSetup:
            return PrintWithDialog(rtl::WPText(QStringLiteral("Page")));
        case wpcZoomIn:
        case wpcZoomOut: {
            const int Novo = std::clamp(FZoom + (Command == wpcZoomIn ? 10 : -10), 50, 300);
            if (Novo == FZoom) {
                return false;
            }
            TextEdit()->zoomIn(Command == wpcZoomIn ? 1 : -1);
            FZoom = Novo;
            break;
        }
        case wpcUndo:
            if (!CanUndo() || !BeginChange()) {
                return false;
            }
            Undo();
            break;
        case wpcRedo:
            if (!CanRedo() || !BeginChange()) {
                return false;
            }
            Redo();
            break;
        case wpcCopy:
            CopyToClipboard();
            break;
        case wpcCut:
            if (SelLength() == 0 || !BeginChange()) {
                return false;
            }
            CutToClipboard();
            break;
        case wpcPaste:
            if (!BeginChange()) {
                return false;
            }
            PasteFromClipboard();
            break;
        case wpcFind: {
            TInputRequest Pedido;
            Pedido.Caption = rtl::WPText(QStringLiteral("Find"));
            Pedido.Prompt = rtl::WPText(QStringLiteral("FindWhat"));
            Pedido.Value = SelText();
            const auto Texto = rtl::Interaction().Input(Pedido);
            if (!Texto || Texto->isEmpty()) {
                return false;
            }
            Feito = Find(*Texto);
            if (!Feito) {
                TMessageRequest M;
                M.Kind = mtWarning;
                M.Text = rtl::WPText(QStringLiteral("NotFound")).arg(*Texto);
                rtl::Interaction().Message(M);
            }
            break;
        }
        case wpcReplace: {
            TInputRequest Pedido;
            Pedido.Caption = rtl::WPText(QStringLiteral("Replace"));
            Pedido.Prompt = rtl::WPText(QStringLiteral("FindWhat"));
            Pedido.Value = SelText();
            const auto Busca = rtl::Interaction().Input(Pedido);
            if (!Busca || Busca->isEmpty()) {
                return false;
            }
            Pedido.Prompt = rtl::WPText(QStringLiteral("ReplaceWith"));
            Pedido.Value.clear();
            const auto Troca = rtl::Interaction().Input(Pedido);
            if (!Troca || !BeginChange()) {
                return false;
            }
            QTextDocument* Doc = TextEdit()->document();
            QTextCursor Achado(Doc);
            QTextCursor Edicao(Doc);
            Edicao.beginEditBlock();
            int Trocas = 0;
            for (;;) {
                Achado = Doc->find(*Busca, Achado);
                if (Achado.isNull()) {
                    break;
                }
                Achado.insertText(*Troca);
                ++Trocas;
            }
            Edicao.endEditBlock();
            Feito = Trocas > 0;
            break;
        }
        case wpcCreateTable: {
            TInputRequest Pedido;
            Pedido.Caption = rtl::WPText(QStringLiteral("CreateTable"));
            Pedido.Prompt = rtl::WPText(QStringLiteral("Columns"));
            Pedido.Value = QStringLiteral("2");
            const auto Colunas = rtl::Interaction().Input(Pedido);
            if (!Colunas) {
                return false;
            }
            Pedido.Prompt = rtl::WPText(QStringLiteral("Rows"));
            const auto Linhas = rtl::Interaction().Input(Pedido);
            if (!Linhas) {
                return false;
            }
            return InsertTable(Colunas->trimmed().toInt(), Linhas->trimmed().toInt());
        }
        case wpcBullets:
        case wpcNumbering: {
            if (!BeginChange()) {
                return false;
            }
            QTextCursor C = TextEdit()->textCursor();
            QTextList* Lista = C.currentList();
            // One undo step for the whole change.
            QTextCursor Bloco(TextEdit()->document());
            Bloco.beginEditBlock();
            const QTextListFormat::Style Estilo =
                Command == wpcBullets ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
            if (Lista != nullptr && Lista->format().style() == Estilo) {
                Paragraph()->SetNumbering(nsNone);
            } else if (Command == wpcBullets) {
                Paragraph()->SetNumbering(nsNone);
                Paragraph()->SetNumbering(nsBullet);
            } else {
                Paragraph()->SetNumbering(nsNone);
                QTextCursor D = TextEdit()->textCursor();
                QTextListFormat F;
                F.setStyle(Estilo);
                D.createList(F);
            }
            Bloco.endEditBlock();
            break;
        }
        case wpcBold:
        case wpcItalic:
        case wpcUnderline: {
            if (!BeginChange()) {
                return false;
            }
            const TFontStyle Estilo = Command == wpcBold ? fsBold : Command == wpcItalic ? fsItalic : fsUnderline;
            if (FAttributes.HasStyle(Estilo)) {
                FAttributes.RemoveStyle(Estilo);
            } else {
                FAttributes.AddStyle(Estilo);
            }
            break;
        }
        case wpcLeft:
        case wpcRight:
        case wpcJustify:
        case wpcCenter:
            if (!BeginChange()) {
                return false;
            }
            FAttributes.SetAlignment(Command == wpcLeft     ? paLeftJustify
                                     : Command == wpcRight  ? paRightJustify
                                     : Command == wpcCenter ? paCenter
                                                            : paJustify);
            break;
        case wpcBordersOff:
        case wpcBordersOn:
        case wpcBordersInner:
        case wpcBordersOuter:
        case wpcBorderLeft:
        case wpcBorderRight:
        case wpcBorderTop:
        case wpcBorderBottom:
            Feito = BorderCommand(Command);
            break;
        default:
            Feito = TableCommand(Command);
            break;
    }
    ShowFocusValues();
    return Feito;
}

QTextTable* TDBWPRichText::CurrentTable() const {
    return TextEdit()->textCursor().currentTable();
}

bool TDBWPRichText::InsertTable(int Cols, int Rows) {
    if (Cols < 1 || Rows < 1 || Cols > rtl::RtfMaxColumns || static_cast<qint64>(Cols) * Rows > 100000 ||
        !BeginChange()) {
        return false;
    }
    const rtl::TRtfPageSetup P = PageSetup();
    const double Texto = Px(P.PaperWidth - P.Left - P.Right);
    QTextTableFormat F;
    F.setBorder(0);
    F.setCellSpacing(0);
    F.setCellPadding(2);
    F.setBorderCollapse(true);
    QList<QTextLength> Larguras;
    for (int I = 0; I < Cols; ++I) {
        Larguras.append(QTextLength(QTextLength::FixedLength, std::floor(Texto / Cols) - 1));
    }
    F.setColumnWidthConstraints(Larguras);
    QTextCursor C = TextEdit()->textCursor();
    C.beginEditBlock();
    QTextTable* T = C.insertTable(Rows, Cols, F);
    for (int R = 0; R < Rows; ++R) {
        for (int K = 0; K < Cols; ++K) {
            QTextTableCell Cel = T->cellAt(R, K);
            Cel.setFormat(ComBordas(Cel.format().toTableCellFormat(), true, true, true, true, true));
        }
    }
    C.endEditBlock();
    TextEdit()->setTextCursor(T->cellAt(0, 0).firstCursorPosition());
    ShowFocusValues();
    return true;
}

bool TDBWPRichText::TableCommand(TWPCommand Command) {
    QTextCursor C = TextEdit()->textCursor();
    QTextTable* T = C.currentTable();
    if (T == nullptr) {
        return false;
    }
    const QTextTableCell Cel = T->cellAt(C);
    const int Linha = Cel.row();
    const int Coluna = Cel.column();
    if (Command == wpcSelectRow || Command == wpcSelectColumn) {
        QTextCursor S = Command == wpcSelectRow ? T->cellAt(Linha, 0).firstCursorPosition()
                                                : T->cellAt(0, Coluna).firstCursorPosition();
        const QTextCursor Fim = Command == wpcSelectRow ? T->cellAt(Linha, T->columns() - 1).lastCursorPosition()
                                                        : T->cellAt(T->rows() - 1, Coluna).lastCursorPosition();
        S.setPosition(Fim.position(), QTextCursor::KeepAnchor);
        TextEdit()->setTextCursor(S);
        return true;
    }
    if (!BeginChange()) {
        return false;
    }
    QTextCursor Edicao(TextEdit()->document());
    Edicao.beginEditBlock();
    bool Feito = true;
    switch (Command) {
        case wpcInsertRow:
            T->insertRows(Linha + Cel.rowSpan(), 1);
            for (int K = 0; K < T->columns(); ++K) {
                QTextTableCell Nova = T->cellAt(Linha + Cel.rowSpan(), K);
                const QTextTableCell Acima = T->cellAt(Linha, K);
                if (Nova.row() == Linha + Cel.rowSpan()) {
                    QTextTableCellFormat F = Acima.format().toTableCellFormat();
                    F.setProperty(rtl::RtfRowHeightProperty, QVariant());
                    Nova.setFormat(F);
                }
            }
            break;
        case wpcDeleteRow:
            if (T->rows() <= 1) {
                Feito = false;
                break;
            }
            T->removeRows(Linha, 1);
            break;
        case wpcInsertColumn:
        case wpcDeleteColumn: {
            QTextTableFormat F = T->format();
            QList<QTextLength> Larguras = F.columnWidthConstraints();
            while (Larguras.size() < T->columns()) {
                Larguras.append(QTextLength(QTextLength::FixedLength, 100));
            }
            if (Command == wpcInsertColumn) {
                if (T->columns() >= rtl::RtfMaxColumns) {
                    Feito = false;
                    break;
                }
                const int Onde = Coluna + Cel.columnSpan();
                T->insertColumns(Onde, 1);
                Larguras.insert(Onde, Larguras.value(Coluna));
                for (int R = 0; R < T->rows(); ++R) {
                    QTextTableCell Nova = T->cellAt(R, Onde);
                    if (Nova.column() == Onde) {
                        Nova.setFormat(T->cellAt(R, Coluna).format().toTableCellFormat());
                    }
                }
            } else {
                if (T->columns() <= 1) {
                    Feito = false;
                    break;
                }
                T->removeColumns(Coluna, 1);
                Larguras.removeAt(Coluna);
            }
            F.setColumnWidthConstraints(Larguras);
            T->setFormat(F);
            break;
        }
        case wpcSplitCell:
            if (Cel.rowSpan() == 1 && Cel.columnSpan() == 1) {
                Feito = false;
                break;
            }
            T->splitCell(Linha, Coluna, 1, 1);
            break;
        case wpcCombineCells:
            if (!C.hasComplexSelection()) {
                Feito = false;
                break;
            }
            T->mergeCells(C);
            break;
        default:
            Feito = false;
            break;
    }
    Edicao.endEditBlock();
    return Feito;
}

bool TDBWPRichText::BorderCommand(TWPCommand Command) {
    QTextCursor C = TextEdit()->textCursor();
    QTextTable* T = C.currentTable();
    if (T == nullptr || !BeginChange()) {
        return false;
    }
    // The selected cells, or the whole table for the all/inner/outer commands without a selection.
    int R0 = 0, C0 = 0, Rn = T->rows(), Cn = T->columns();
    if (C.hasComplexSelection()) {
        C.selectedTableCells(&R0, &Rn, &C0, &Cn);
    } else if (Command == wpcBorderLeft || Command == wpcBorderRight || Command == wpcBorderTop ||
               Command == wpcBorderBottom) {
        const QTextTableCell Cel = T->cellAt(C);
        R0 = Cel.row();
        C0 = Cel.column();
        Rn = Cel.rowSpan();
        Cn = Cel.columnSpan();
    }
    QTextCursor Edicao(TextEdit()->document());
    Edicao.beginEditBlock();
    if (Command == wpcBordersOff || Command == wpcBordersOn) {
        QTextTableFormat F = T->format();
        F.setBorder(0);
        T->setFormat(F);
    }
    for (int R = R0; R < R0 + Rn; ++R) {
        for (int K = C0; K < C0 + Cn; ++K) {
            QTextTableCell Cel = T->cellAt(R, K);
            if (Cel.row() != R || Cel.column() != K) {
                continue;
            }
            const bool Topo = R == R0, Baixo = R + Cel.rowSpan() >= R0 + Rn;
            const bool Esq = K == C0, Dir = K + Cel.columnSpan() >= C0 + Cn;
            QTextTableCellFormat F = Cel.format().toTableCellFormat();
            switch (Command) {
                case wpcBordersOff:
                    F = ComBordas(F, true, true, true, true, false);
                    break;
                case wpcBordersOn:
                    F = ComBordas(F, true, true, true, true, true);
                    break;
                case wpcBordersInner:
                    F = ComBordas(F, !Topo, !Esq, !Baixo, !Dir, true);
                    break;
                case wpcBordersOuter:
                    F = ComBordas(F, Topo, Esq, Baixo, Dir, true);
                    break;
                case wpcBorderLeft:
                    F = ComBordas(F, false, Esq, false, false, true);
                    break;
                case wpcBorderRight:
                    F = ComBordas(F, false, false, false, Dir, true);
                    break;
                case wpcBorderTop:
                    F = ComBordas(F, Topo, false, false, false, true);
                    break;
                default:
                    F = ComBordas(F, false, false, Baixo, false, true);
                    break;
            }
            Cel.setFormat(F);
        }
    }
    Edicao.endEditBlock();
    return true;
}

int TDBWPRichText::ColumnEdge(QTextTable* T, int Column) const {
    QTextEdit* E = TextEdit();
    if (Column + 1 < T->columns()) {
        // Left of the next column's text, less its padding and the border between.
        const QTextTableCell Proxima = T->cellAt(0, Column + 1);
        const QTextTableCellFormat F = Proxima.format().toTableCellFormat();
        return E->cursorRect(Proxima.firstCursorPosition()).left() - qRound(F.leftPadding()) - 1;
    }
    const QRectF R = E->document()->documentLayout()->frameBoundingRect(T);
    return qRound(R.right()) - E->horizontalScrollBar()->value();
}

int TDBWPRichText::TableTop(QTextTable* T) const {
    const QRectF R = TextEdit()->document()->documentLayout()->frameBoundingRect(T);
    return qRound(R.top()) - TextEdit()->verticalScrollBar()->value();
}

int TDBWPRichText::RowEdge(QTextTable* T, int Row) const {
    QTextEdit* E = TextEdit();
    if (Row + 1 < T->rows()) {
        // Above the next row's text, less its padding and the border between.
        const QTextTableCell Proxima = T->cellAt(Row + 1, 0);
        const QTextTableCellFormat F = Proxima.format().toTableCellFormat();
        return E->cursorRect(Proxima.firstCursorPosition()).top() - qRound(F.topPadding()) - 1;
    }
    const QRectF R = E->document()->documentLayout()->frameBoundingRect(T);
    return qRound(R.bottom()) - E->verticalScrollBar()->value();
}

int TDBWPRichText::RowEdgeAt(QTextTable* T, int Y) const {
    for (int Linha = 0; Linha < T->rows(); ++Linha) {
        if (std::abs(Y - RowEdge(T, Linha)) <= 3) {
            return Linha;
        }
    }
    return -1;
}

int TDBWPRichText::ColumnEdgeAt(QTextTable* T, int X) const {
    const QList<QTextLength> Larguras = T->format().columnWidthConstraints();
    for (int Col = 0; Col < T->columns(); ++Col) {
        if (Larguras.value(Col).type() == QTextLength::FixedLength && std::abs(X - ColumnEdge(T, Col)) <= 3) {
            return Col;
        }
    }
    return -1;
}

bool TDBWPRichText::SetColumnWidth(int Column, double Pixels) {
    QTextTable* T = CurrentTable();
    if (T == nullptr || Column < 0 || Column >= T->columns() || !BeginChange()) {
        return false;
    }
    QTextTableFormat F = T->format();
    QList<QTextLength> Larguras = F.columnWidthConstraints();
    while (Larguras.size() < T->columns()) {
        Larguras.append(QTextLength(QTextLength::FixedLength, 100));
    }
    Larguras[Column] = QTextLength(QTextLength::FixedLength, std::clamp(Pixels, 4.0, Px(MaxTwipsPagina)));
    F.setColumnWidthConstraints(Larguras);
    T->setFormat(F);
    return true;
}

bool TDBWPRichText::SetRowHeight(int Row, double Pixels) {
    QTextTable* T = CurrentTable();
    if (T == nullptr || Row < 0 || Row >= T->rows() || !BeginChange()) {
        return false;
    }
    // The row grows or shrinks by the difference, as padding below the text of its cells.
    const double Atual = RowEdge(T, Row) - (Row == 0 ? TableTop(T) : RowEdge(T, Row - 1));
    const double Altura = std::clamp(Pixels, 1.0, Px(MaxTwipsPagina));
    const double Diferenca = Altura - Atual;
    QTextCursor Edicao(TextEdit()->document());
    Edicao.beginEditBlock();
    for (int K = 0; K < T->columns(); ++K) {
        QTextTableCell Cel = T->cellAt(Row, K);
        if (Cel.row() != Row || Cel.column() != K) {
            continue;
        }
        QTextTableCellFormat F = Cel.format().toTableCellFormat();
        F.setProperty(rtl::RtfRowHeightProperty, rtl::PixelsToTwips(Altura));
        F.setBottomPadding(std::max(0.0, F.bottomPadding() + Diferenca));
        Cel.setFormat(F);
    }
    Edicao.endEditBlock();
    return true;
}

void TDBWPRichText::SetLeftIndentPixels(double Pixels) {
    if (!BeginChange()) {
        return;
    }
    QTextCursor C = TextEdit()->textCursor();
    QTextBlockFormat F;
    F.setLeftMargin(std::clamp(Pixels, 0.0, Px(MaxTwipsPagina)));
    C.mergeBlockFormat(F);
}

void TDBWPRichText::AddTabStop(double Pixels, QTextOption::TabType Kind) {
    if (Pixels < 0 || !BeginChange()) {
        return;
    }
    QTextCursor C = TextEdit()->textCursor();
    QTextBlockFormat F = C.blockFormat();
    QList<QTextOption::Tab> Tabs = F.tabPositions();
    if (Tabs.size() >= TParaAttributes::MaxTabStops) {
        return;
    }
    Tabs.append(QTextOption::Tab(Pixels, Kind));
    std::sort(Tabs.begin(), Tabs.end(),
              [](const QTextOption::Tab& A, const QTextOption::Tab& B) { return A.position < B.position; });
    QTextBlockFormat Novo;
    Novo.setTabPositions(Tabs);
    C.mergeBlockFormat(Novo);
}

// ---- Pictures ----------------------------------------------------------------------------------

bool TDBWPRichText::SelectPicture(Integer Pos) {
    QTextCursor C(TextEdit()->document());
    if (Pos < 0 || Pos >= TextEdit()->document()->characterCount() - 1) {
        return false;
    }
    C.setPosition(Pos);
    C.setPosition(Pos + 1, QTextCursor::KeepAnchor);
    if (!C.charFormat().isImageFormat() || C.selectedText() != QString(QChar::ObjectReplacementCharacter)) {
        return false;
    }
    TextEdit()->setTextCursor(C);
    return true;
}

Integer TDBWPRichText::SelectedPicture() const {
    const QTextCursor C = TextEdit()->textCursor();
    if (C.selectionEnd() - C.selectionStart() != 1 || !C.charFormat().isImageFormat() ||
        C.selectedText() != QString(QChar::ObjectReplacementCharacter)) {
        return -1;
    }
    return C.selectionStart();
}

bool TDBWPRichText::ResizePicture(double Width, double Height, bool KeepRatio) {
    const Integer Pos = SelectedPicture();
    if (Pos < 0 || Width < 1 || (!KeepRatio && Height < 1) || !BeginChange()) {
        return false;
    }
    QTextCursor C = TextEdit()->textCursor();
    QTextImageFormat F = C.charFormat().toImageFormat();
    if (KeepRatio) {
        const double Razao = F.width() > 0 ? F.height() / F.width() : 1.0;
        Height = Width * Razao;
    }
    const double Max = Px(MaxTwipsPagina);
    F.setWidth(std::min(Width, Max));
    F.setHeight(std::min(Height, Max));
    C.setCharFormat(F);
    SelectPicture(Pos);
    return true;
}

bool TDBWPRichText::MovePicture(Integer To) {
    const Integer Pos = SelectedPicture();
    QTextDocument* Doc = TextEdit()->document();
    if (Pos < 0 || To < 0 || To >= Doc->characterCount() || !BeginChange()) {
        return false;
    }
    QTextCursor C = TextEdit()->textCursor();
    const QTextImageFormat F = C.charFormat().toImageFormat();
    C.beginEditBlock();
    C.removeSelectedText();
    const Integer Destino = To > Pos ? To - 1 : To;
    C.setPosition(Destino);
    C.insertImage(F);
    C.endEditBlock();
    SelectPicture(Destino);
    return true;
}

bool TDBWPRichText::DeletePicture() {
    if (SelectedPicture() < 0 || !BeginChange()) {
        return false;
    }
    QTextCursor C = TextEdit()->textCursor();
    C.removeSelectedText();
    return true;
}

// ---- Printing ----------------------------------------------------------------------------------

void TDBWPRichText::PrintPages(const QString& Caption) {
    const rtl::TRtfPageSetup P = PageSetup();
    TRichTextDocument Doc(qRound(Px(P.PaperWidth)), qRound(Px(P.PaperHeight)));
    Doc.SetMargins(QMargins(qRound(Px(P.Left)), qRound(Px(P.Top)), qRound(Px(P.Right)), qRound(Px(P.Bottom))));
    Doc.SetDefaultFont(TextEdit()->document()->defaultFont());
    Doc.LoadFromRtf(rtl::DocumentToRtf(*TextEdit()->document()));
    // The editor's own page layout: the same margins (its gap aside) give the same pages.
    const int Paginas = Doc.PageCount();
    TPrinter& Impressora = rtl::Printer();
    Impressora.SetTitle(Caption);
    const double Dpi = Impressora.DeviceCaps(LOGPIXELSY);
    const double Escala = std::min(Dpi / 96.0, std::min(Impressora.PageWidth() / Px(P.PaperWidth),
                                                        Impressora.PageHeight() / Px(P.PaperHeight)));
    Impressora.BeginDoc();
    try {
        for (int N = 1; N <= Paginas; ++N) {
            if (N > 1) {
                Impressora.NewPage();
            }
            QPainter* Pintor = Impressora.Canvas()->Handle();
            Pintor->save();
            Pintor->scale(Escala, Escala);
            Doc.PaintPageOnPainter(N, *Pintor, 96);
            Pintor->restore();
        }
        Impressora.EndDoc();
    } catch (...) {
        if (Impressora.Printing()) {
            Impressora.Abort();
        }
        throw;
    }
}

bool TDBWPRichText::PrintWithDialog(const QString& Caption) {
    TPrintDialog Dialogo;
    Dialogo.SetOptions({poWarning});
    if (!Dialogo.Execute()) {
        return false;
    }
    PrintPages(Caption);
    return true;
}

// ---- Tool bar ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TWPToolBar) {}

TWPToolBar::TWPToolBar(TComponent* AOwner) : TPanel(AOwner) {
    SetHeight(57);
    SetBevelOuter(bvNone);
    SetShowHint(true);
    Font()->SetName(QStringLiteral("Times New Roman"));
    Font()->SetHeight(-13);
    FRow1 = new TToolBar(this);
    FRow1->SetParent(this);
    FRow1->SetAlign(alNone);
    FRow1->SetBounds(0, 0, 2000, 28);
    FRow1->SetFlat(true);
    FRow1->SetShowCaptions(true);
    FRow1->SetButtonHeight(24);
    FRow2 = new TToolBar(this);
    FRow2->SetParent(this);
    FRow2->SetAlign(alNone);
    FRow2->SetBounds(0, 29, 2000, 28);
    FRow2->SetFlat(true);
    FRow2->SetShowCaptions(true);
    FRow2->SetButtonHeight(24);
    int Esquerda[2] = {0, 0};
    const auto Lugar = [&](TToolBar* Linha, int Largura) {
        auto* B = new TToolButton(this);
        B->SetStyle(tbsSeparator);
        B->SetWidth(Largura);
        B->SetLeft(Esquerda[Linha == FRow2]);
        Esquerda[Linha == FRow2] += Largura;
        B->SetParent(Linha);
        return B;
    };
    const auto Lista = [&](auto* Controle, const char* Nome, const char* Chave, int Largura) {
        TToolButton* L = Lugar(FRow1, Largura);
        Controle->SetName(QLatin1String(Nome));
        Controle->SetParent(FRow1);
        Controle->SetBounds(L->Left(), 2, Largura - 2, 22);
        Controle->SetHint(rtl::WPText(QLatin1String(Chave)));
        Controle->SetShowHint(true);
        Controle->SetTabStop(false);
        Controle->OnChange = MakeEvent(this, &TWPToolBar::ListChanged);
    };
    FFontName = new TComboBox(this);
    FFontName->Items()->AddStrings(rtl::FontDialogFaces());
    Lista(FFontName, "FontName", "FontName", 140);
    FFontSize = new TComboBox(this);
    for (int T : {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
        FFontSize->Items()->Add(QString::number(T));
    }
    Lista(FFontSize, "FontSize", "FontSize", 48);
    for (TColorBox** Cor : {&FFontColor, &FBackColor, &FParColor}) {
        *Cor = new TColorBox(this);
        (*Cor)->SetColorStyle({cbStandardColors, cbExtendedColors, cbPrettyNames});
    }
    FBackColor->SetNoneColorColor(clWhite);
    FParColor->SetNoneColorColor(clWhite);
    Lista(FFontColor, "FontColor", "FontColor", 90);
    Lista(FBackColor, "BackColor", "BackColor", 90);
    Lista(FParColor, "ParColor", "ParColor", 90);
    const auto Botoes = [&](TToolBar* Linha, std::initializer_list<TWPCommand> Comandos, bool Estado) {
        Lugar(Linha, 4);
        for (const TWPCommand K : Comandos) {
            auto* B = new TToolButton(this);
            const QString Chave = rtl::WPCommandKey(K);
            B->SetName(QStringLiteral("WPBtn") + Chave);
            // Without pictures, the start of the text tells the buttons apart.
            B->SetCaption(rtl::WPText(Chave).left(2));
            B->SetHint(rtl::WPText(Chave));
            B->SetShowHint(true);
            B->SetTag(static_cast<Integer>(K));
            B->SetStyle(Estado ? tbsCheck : tbsButton);
            B->SetLeft(Esquerda[Linha == FRow2]);
            Esquerda[Linha == FRow2] += 24;
            B->SetParent(Linha);
            B->OnClick = MakeEvent(this, &TWPToolBar::Clicked);
            FButtons.emplace_back(K, B);
        }
    };
    Botoes(FRow1, {wpcBold, wpcItalic, wpcUnderline}, true);
    Botoes(FRow1, {wpcLeft, wpcRight, wpcJustify, wpcCenter}, true);
    Botoes(FRow1, {wpcBullets, wpcNumbering}, true);
    Botoes(FRow2, {wpcNew, wpcOpen, wpcSave, wpcPrint, wpcPrintSetup, wpcZoomIn, wpcZoomOut}, false);
    Botoes(FRow2, {wpcUndo, wpcRedo, wpcCopy, wpcCut, wpcPaste, wpcFind, wpcReplace}, false);
    Botoes(FRow2,
           {wpcCreateTable, wpcSelectRow, wpcInsertRow, wpcDeleteRow, wpcInsertColumn, wpcDeleteColumn,
            wpcSelectColumn, wpcSplitCell, wpcCombineCells, wpcBordersOff, wpcBordersOn, wpcBordersInner,
            wpcBordersOuter, wpcBorderLeft, wpcBorderRight, wpcBorderTop, wpcBorderBottom},
           false);
    for (TWPCommand K : {wpcLeft, wpcRight, wpcJustify, wpcCenter}) {
        Button(K)->SetGrouped(true);
    }
}

void TWPToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
    Esquecer(FEdit, AComponent, Operation);
}

void TWPToolBar::SetRtfEdit(TDBWPRichText* Value) {
    Ligar(this, FEdit, Value);
    if (Value != nullptr) {
        Value->SetWPToolBar(this);
        UpdateStates();
    }
}

TToolButton* TWPToolBar::Button(TWPCommand Command) const {
    for (const auto& [K, B] : FButtons) {
        if (K == Command) {
            return B;
        }
    }
    return nullptr;
}

void TWPToolBar::Clicked(TObject* Sender) {
    auto* B = dynamic_cast<TToolButton*>(Sender);
    if (B == nullptr || FEdit == nullptr || FUpdating) {
        return;
    }
    FEdit->DoCommand(static_cast<TWPCommand>(B->Tag()));
    UpdateStates();
}

void TWPToolBar::ListChanged(TObject* Sender) {
    if (FEdit == nullptr || FUpdating || !FEdit->BeginChange()) {
        return;
    }
    TTextAttributes* A = FEdit->SelAttributes();
    if (Sender == FFontName && FFontName->ItemIndex() >= 0) {
        A->SetName(FFontName->Items()->Strings(FFontName->ItemIndex()));
    } else if (Sender == FFontSize) {
        const Integer T = FFontSize->Text().toInt();
        if (T > 0) {
            A->SetSize(T);
        }
    } else if (Sender == FFontColor) {
        A->SetColor(FFontColor->Selected());
    } else if (Sender == FBackColor) {
        A->SetBackColor(FBackColor->Selected());
    } else if (Sender == FParColor) {
        QTextBlockFormat F;
        F.setBackground(rtl::ColorToQColor(FParColor->Selected()));
        QTextCursor C = FEdit->TextEdit()->textCursor();
        C.mergeBlockFormat(F);
    }
}

void TWPToolBar::UpdateStates() {
    if (FEdit == nullptr) {
        return;
    }
    FUpdating = true;
    TTextAttributes* A = FEdit->SelAttributes();
    const TFontStyles S = A->Style();
    Button(wpcBold)->SetDown(S.Contains(fsBold));
    Button(wpcItalic)->SetDown(S.Contains(fsItalic));
    Button(wpcUnderline)->SetDown(S.Contains(fsUnderline));
    const TParaAlignment Al = FEdit->Paragraph()->Alignment();
    Button(wpcLeft)->SetDown(Al == paLeftJustify);
    Button(wpcRight)->SetDown(Al == paRightJustify);
    Button(wpcCenter)->SetDown(Al == paCenter);
    Button(wpcJustify)->SetDown(Al == paJustify);
    const QTextList* L = FEdit->TextEdit()->textCursor().currentList();
    Button(wpcBullets)->SetDown(L != nullptr && L->format().style() == QTextListFormat::ListDisc);
    Button(wpcNumbering)->SetDown(L != nullptr && L->format().style() == QTextListFormat::ListDecimal);
    FFontName->SetItemIndex(FFontName->Items()->IndexOf(A->Name()));
    FFontSize->SetText(QString::number(A->Size()));
    FFontColor->SetSelected(A->Color());
    const bool Tabela = FEdit->CurrentTable() != nullptr;
    for (TWPCommand K : {wpcSelectRow, wpcInsertRow, wpcDeleteRow, wpcInsertColumn, wpcDeleteColumn,
                         wpcSelectColumn, wpcSplitCell, wpcCombineCells, wpcBordersOff, wpcBordersOn,
                         wpcBordersInner, wpcBordersOuter, wpcBorderLeft, wpcBorderRight, wpcBorderTop,
                         wpcBorderBottom}) {
        Button(K)->SetEnabled(Tabela);
    }
    Button(wpcUndo)->SetEnabled(FEdit->CanUndo());
    Button(wpcRedo)->SetEnabled(FEdit->CanRedo());
    FUpdating = false;
}

// ---- Rulers ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TWPRuler) {}

TWPRuler::TWPRuler(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetHeight(26);
    SetHint(rtl::WPText(QStringLiteral("Ruler")));
}

void TWPRuler::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    Esquecer(FEdit, AComponent, Operation);
}

void TWPRuler::SetRtfEdit(TDBWPRichText* Value) {
    Ligar(this, FEdit, Value);
    if (Value != nullptr) {
        Value->SetWPRuler(this);
    }
    Invalidate();
}

int TWPRuler::XOf(double Pixels) const {
    if (FEdit == nullptr) {
        return qRound(Pixels);
    }
    // Ruler and editor share the screen's x: the ruler's 0 is the editor's text left.
    const QPoint Texto = FEdit->TextEdit()->viewport()->mapToGlobal(QPoint(FEdit->TextLeft(), 0));
    return qRound(Pixels) + (Widget() != nullptr ? Widget()->mapFromGlobal(Texto).x() : Texto.x());
}

double TWPRuler::PixelsAt(int X) const {
    return X - XOf(0);
}

int TWPRuler::LeftIndentX() const {
    if (FEdit == nullptr) {
        return XOf(0);
    }
    return XOf(FEdit->TextEdit()->textCursor().blockFormat().leftMargin());
}

void TWPRuler::Paint() {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(ClientRect());
    if (FEdit == nullptr) {
        return;
    }
    const rtl::TRtfPageSetup P = FEdit->PageSetup();
    const double Texto = Px(P.PaperWidth - P.Left - P.Right);
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(XOf(0), 4, XOf(Texto), Height() - 4));
    C->Pen()->SetColor(clBlack);
    for (int Cm = 0; Cm * rtl::PixelsPerCm <= Texto; ++Cm) {
        const int X = XOf(Cm * rtl::PixelsPerCm);
        C->MoveTo(X, Height() - 8);
        C->LineTo(X, Height() - 4);
        if (Cm > 0) {
            C->TextOut(X - 3, 5, QString::number(Cm));
        }
    }
    const QTextBlockFormat B = FEdit->TextEdit()->textCursor().blockFormat();
    const auto Marca = [&](double Px, int Y) { C->Rectangle(XOf(Px) - 3, Y, XOf(Px) + 4, Y + 5); };
    Marca(B.leftMargin() + B.textIndent(), 0);
    Marca(B.leftMargin(), Height() - 5);
    Marca(Texto - B.rightMargin(), Height() - 5);
    for (const QTextOption::Tab& T : B.tabPositions()) {
        C->MoveTo(XOf(T.position), Height() - 10);
        C->LineTo(XOf(T.position), Height() - 4);
    }
}

void TWPRuler::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || FEdit == nullptr) {
        return;
    }
    if (std::abs(X - LeftIndentX()) <= 4) {
        FDragStart = X;
        FDragX = X;
        return;
    }
    // A click on the ruler sets a tab stop there.
    const double Px = PixelsAt(X);
    if (Px >= 0) {
        FEdit->AddTabStop(Px, FTabKind);
        Invalidate();
    }
}

void TWPRuler::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FDragStart >= 0) {
        FDragX = X;
    }
}

void TWPRuler::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (FDragStart < 0 || FEdit == nullptr) {
        return;
    }
    const double Antes = FEdit->TextEdit()->textCursor().blockFormat().leftMargin();
    const int Delta = X - FDragStart;
    FDragStart = -1;
    if (Delta != 0) {
        FEdit->SetLeftIndentPixels(Antes + Delta);
    }
    Invalidate();
}

TARNEX_IMPLEMENT_CLASS(TWPVertRuler) {}

TWPVertRuler::TWPVertRuler(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetWidth(26);
    SetHint(rtl::WPText(QStringLiteral("VertRuler")));
}

void TWPVertRuler::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    Esquecer(FEdit, AComponent, Operation);
}

void TWPVertRuler::SetRtfEdit(TDBWPRichText* Value) {
    Ligar(this, FEdit, Value);
    if (Value != nullptr) {
        Value->SetVertRuler(this);
    }
    Invalidate();
}

int TWPVertRuler::FirstPage() const {
    if (FEdit == nullptr) {
        return 0;
    }
    const rtl::TRtfPageSetup P = FEdit->PageSetup();
    const double Alto = Px(FEdit->PageGap()) + Px(P.PaperHeight);
    return std::max(0, static_cast<int>(FEdit->TextEdit()->verticalScrollBar()->value() / Alto));
}

int TWPVertRuler::PageTop() const {
    if (FEdit == nullptr) {
        return 0;
    }
    const QRect R = FEdit->PageRect(FirstPage());
    const QPoint G = FEdit->TextEdit()->viewport()->mapToGlobal(R.topLeft());
    return Widget() != nullptr ? Widget()->mapFromGlobal(G).y() : R.top();
}

void TWPVertRuler::Paint() {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(ClientRect());
    if (FEdit == nullptr) {
        return;
    }
    const rtl::TRtfPageSetup P = FEdit->PageSetup();
    const int Topo = PageTop();
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(4, Topo + qRound(Px(P.Top)), Width() - 4, Topo + qRound(Px(P.PaperHeight - P.Bottom))));
    C->Pen()->SetColor(clBlack);
    for (int Cm = 1; Cm * rtl::PixelsPerCm < Px(P.PaperHeight); ++Cm) {
        const int Y = Topo + qRound(Cm * rtl::PixelsPerCm);
        C->MoveTo(Width() - 8, Y);
        C->LineTo(Width() - 4, Y);
    }
}

// ---- Default actions -----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TWPDefaultActions) {}

TWPDefaultActions::TWPDefaultActions(TComponent* AOwner) : TComponent(AOwner) {
    FList = new TActionList(this);
    FList->SetName(QStringLiteral("WPDefaultActionList"));
    // Shortcuts of their own for the commands the editor's keys do not already do.
    const std::pair<TWPCommand, const char*> Atalhos[] = {
        {wpcNew, ""},          {wpcOpen, ""},         {wpcSave, ""},       {wpcPrint, "Ctrl+P"},
        {wpcFind, "Ctrl+F"},   {wpcReplace, "Ctrl+H"}, {wpcCopy, ""},       {wpcCut, ""},
        {wpcPaste, ""},        {wpcUndo, ""},         {wpcRedo, ""},       {wpcCreateTable, ""},
        {wpcInsertRow, ""},    {wpcDeleteRow, ""},    {wpcInsertColumn, ""}, {wpcDeleteColumn, ""},
        {wpcCombineCells, ""}, {wpcSplitCell, ""},    {wpcBold, ""},       {wpcItalic, ""},
        {wpcUnderline, ""},    {wpcBullets, ""},      {wpcNumbering, ""}};
    for (const auto& [K, Atalho] : Atalhos) {
        auto* A = new TAction(this);
        A->SetName(QStringLiteral("WPA") + rtl::WPCommandKey(K) + QStringLiteral("1"));
        A->SetCaption(rtl::WPText(rtl::WPCommandKey(K)));
        A->SetHint(rtl::WPText(rtl::WPCommandKey(K)));
        A->SetShortCut(rtl::TextToShortCut(QLatin1String(Atalho)));
        A->SetActionList(FList);
        A->SetTag(static_cast<Integer>(K));
        A->OnExecute = [this, Comando = K](TObject*) {
            if (FEdit != nullptr) {
                FEdit->DoCommand(Comando);
            }
        };
        // Only while the editor has the focus.
        A->OnUpdate = [this, A](TObject*) { A->SetEnabled(FEdit != nullptr && FEdit->Focused()); };
    }
    // The editor's menu: the clipboard and the table commands.
    FMenu = new TPopupMenu(this);
    FMenu->SetName(QStringLiteral("WPDefaultPopupMenu"));
    for (const TWPCommand K : {wpcCut, wpcCopy, wpcPaste, wpcInsertRow, wpcDeleteRow, wpcInsertColumn,
                               wpcDeleteColumn, wpcCombineCells, wpcSplitCell}) {
        auto* Item = new TMenuItem(this);
        Item->SetAction(Action(QStringLiteral("WPA") + rtl::WPCommandKey(K) + QStringLiteral("1")));
        FMenu->Items()->Add(Item);
    }
}

void TWPDefaultActions::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    Esquecer(FEdit, AComponent, Operation);
}

void TWPDefaultActions::SetRtfEdit(TDBWPRichText* Value) {
    Ligar(this, FEdit, Value);
    if (Value != nullptr) {
        Value->SetActionList(FList);
        Value->SetPopupMenu(FMenu);
    }
}

TAction* TWPDefaultActions::Action(const QString& Name) const {
    for (int I = 0; I < FList->ActionCount(); ++I) {
        if (FList->Actions(I)->Name() == Name) {
            return dynamic_cast<TAction*>(FList->Actions(I));
        }
    }
    return nullptr;
}

// ---- Page properties -----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TWPPagePropDlg) {}

TWPPagePropDlg::TWPPagePropDlg(TComponent* AOwner) : TComponent(AOwner) {}

void TWPPagePropDlg::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    Esquecer(FEdit, AComponent, Operation);
}

void TWPPagePropDlg::SetRtfEdit(TDBWPRichText* Value) {
    Ligar(this, FEdit, Value);
}

bool TWPPagePropDlg::Execute() {
    if (FEdit == nullptr) {
        return false;
    }
    rtl::TRtfPageSetup P = FEdit->PageSetup();
    int* const Valores[] = {&P.PaperWidth, &P.PaperHeight, &P.Left, &P.Right, &P.Top, &P.Bottom};
    const char* const Chaves[] = {"PaperWidth", "PaperHeight", "MarginLeft", "MarginRight", "MarginTop", "MarginBottom"};
    for (int I = 0; I < 6; ++I) {
        TInputRequest Pedido;
        Pedido.Caption = rtl::WPText(QStringLiteral("PageProps"));
        Pedido.Prompt = rtl::WPText(QLatin1String(Chaves[I]));
        Pedido.Value = rtl::FormatFloat(QStringLiteral("0.##"), *Valores[I] / 567.0);
        const auto Resposta = rtl::Interaction().Input(Pedido);
        if (!Resposta) {
            return false;
        }
        double Cm = 0;
        if (!rtl::TryStrToFloat(Resposta->trimmed(), Cm) || Cm < 0 || Cm > 55.88) {
            TMessageRequest M;
            M.Kind = mtError;
            M.Text = rtl::WPText(QStringLiteral("InvalidValue")).arg(*Resposta);
            rtl::Interaction().Message(M);
            return false;
        }
        *Valores[I] = qRound(Cm * 567.0);
    }
    FEdit->SetPageSetup(P);
    return true;
}
