/*
 * Builds a list of suggestion rows from categories and their items, shows it in a grid placed
 * under an edit, and runs the item chosen by key or double click. Display flattens the categories
 * into rows and fills FItens in step with them, Posicionar then sizes and places the grid, and
 * DrawCell paints the rows with the found words in bold. Keys typed in the edit arrive through
 * KeyDown; once the grid has the focus, GridKeyDown takes over, and Executar ends both paths.
 */
#include "ui/nStringGridDisplayer_U.h"

#include <algorithm>

#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "ui/nEdit_U.h"

namespace {

// Marks item rows as well as indenting them: a row whose text contains these three blanks is sized
// and drawn as an item, the row "...   " included, and a row without them as a category caption.
const QString Recuo = QStringLiteral("   ");

// An object that does not implement IAtivavel counts as inactive, just as a null one does, so it
// is left out of the list.
bool Ativo(const void* Objeto, const IAtivavel* Ativavel) {
    return Objeto != nullptr && Ativavel != nullptr && Ativavel->Ativo();
}

template <class T>
bool Ativo(const T* Objeto) {
    return Ativo(Objeto, dynamic_cast<const IAtivavel*>(Objeto));
}

}  // namespace

TnStringGridDisplayer::TnStringGridDisplayer(Integer AMaximoItemPorCategoria)
    : FMaximoItemPorCategoria(AMaximoItemPorCategoria) {}

TnStringGridDisplayer::~TnStringGridDisplayer() {
    // The grid belongs to its form; only the handlers that reach here go.
    if (Grid() != nullptr) {
        FStringGrid->OnKeyDown = {};
        FStringGrid->OnExit = {};
        FStringGrid->OnDblClick = {};
        FStringGrid->OnDrawCell = {};
    }
}

TCustomForm* TnStringGridDisplayer::FormPrincipal() const {
    if (TCustomForm* Principal = rtl::Application().MainForm()) {
        return Principal;
    }
    return FPai != nullptr ? rtl::GetParentForm(FPai) : nullptr;
}

TStringGrid* TnStringGridDisplayer::Grid() const {
    // Freed with its form: gone with its widget.
    return FGuardaGrid.isNull() ? nullptr : FStringGrid;
}

TStringGrid* TnStringGridDisplayer::StringGrid() {
    if (Grid() != nullptr) {
        return FStringGrid;
    }
    TCustomForm* Form = FormPrincipal();
    FStringGrid = new TStringGrid(Form);
    FGuardaGrid = FStringGrid->Widget();
    FStringGrid->SetVisible(false);
    FStringGrid->SetParent(Form);
    FStringGrid->Font()->SetSize(8);
    FStringGrid->SetDefaultRowHeight(16);
    FStringGrid->SetDefaultColWidth(380);
    FStringGrid->SetWidth(400);
    FStringGrid->SetDefaultDrawing(false);
    FStringGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goRowSelect});
    // The handlers capture this, so the destructor has to clear them: the grid belongs to the form
    // and can outlive the displayer.
    FStringGrid->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { GridKeyDown(Sender, Key, Shift); };
    FStringGrid->OnExit = [this](TObject*) { Hide(); };
    FStringGrid->OnDblClick = [this](TObject*) { Executar(); };
    FStringGrid->OnDrawCell = [this](TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect,
                                     TGridDrawState State) { DrawCell(Sender, ACol, ARow, Rect, State); };
    return FStringGrid;
}

// Finds the first occurrence of each word, sorts the finds by position, merges them and wraps what
// is left in marks. For "Ana Banana" and "na ana" the finds (1, 2) and (0, 3) become the one mark
// (0, 3), so Palavra is "$Ana$ Banana" while NumeroTermos is 2.
TnRecTermos TnStringGridDisplayer::MarcarTermos(const QString& ATexto, const QString& ATextoParcial) {
    TnRecTermos Rec;
    const QStringList Palavras = ATextoParcial.toUpper().split(u' ', Qt::SkipEmptyParts);
    Rec.NumeroTermos = static_cast<Integer>(Palavras.size());
    const QString Maiusculo = ATexto.toUpper();
    std::vector<std::pair<qsizetype, qsizetype>> Achados;
    for (const QString& Palavra : Palavras) {
        // Upper-casing may change the length (ß): then no mark is safe.
        if (Maiusculo.size() != ATexto.size()) {
            break;
        }
        if (const qsizetype Pos = Maiusculo.indexOf(Palavra); Pos >= 0) {
            Achados.emplace_back(Pos, Palavra.size());
        }
    }
    std::sort(Achados.begin(), Achados.end());
    for (const auto& [Inicio, Tamanho] : Achados) {
        // Touching stretches merge as well as overlapping ones: (0, 2) and (2, 3) give (0, 5).
        if (!Rec.Marcas.empty() && Inicio <= Rec.Marcas.back().first + Rec.Marcas.back().second) {
            auto& Ultima = Rec.Marcas.back();
            Ultima.second = std::max(Ultima.second, Inicio + Tamanho - Ultima.first);
        } else {
            Rec.Marcas.emplace_back(Inicio, Tamanho);
        }
    }
    qsizetype Feito = 0;
    for (const auto& [Inicio, Tamanho] : Rec.Marcas) {
        Rec.Palavra += ATexto.mid(Feito, Inicio - Feito) + u'$' + ATexto.mid(Inicio, Tamanho) + u'$';
        Feito = Inicio + Tamanho;
    }
    Rec.Palavra += ATexto.mid(Feito);
    return Rec;
}

// "Casa azul" searched for "azul" gives ("Casa ", false) and ("azul", true). Joined in order the
// stretches are the whole text again, and empty ones are not added.
std::vector<std::pair<QString, bool>> TnStringGridDisplayer::Trechos(const QString& ATexto,
                                                                     const QString& ATextoParcial) {
    std::vector<std::pair<QString, bool>> Lista;
    qsizetype Feito = 0;
    for (const auto& [Inicio, Tamanho] : MarcarTermos(ATexto, ATextoParcial).Marcas) {
        if (Inicio > Feito) {
            Lista.emplace_back(ATexto.mid(Feito, Inicio - Feito), false);
        }
        Lista.emplace_back(ATexto.mid(Inicio, Tamanho), true);
        Feito = Inicio + Tamanho;
    }
    if (Feito < ATexto.size()) {
        Lista.emplace_back(ATexto.mid(Feito), false);
    }
    return Lista;
}

void TnStringGridDisplayer::Display(TWinControl* APai, const TCategoriasSugestao& ACategorias,
                                    const QString& ATextoParcial) {
    if (APai == nullptr) {
        throw Exception(QStringLiteral("TnStringGridDisplayer: Objeto pai não pode ser nullo!"));
    }
    FPai = APai;
    FTextoParcial = ATextoParcial.toUpper().trimmed();
    TStringGrid* Lista = StringGrid();
    FCategorias = ACategorias;
    FItens.clear();
    struct TLinha {
        QString Texto;
        IItemSugestao* Item;
    };
    std::vector<TLinha> Linhas;
    Integer Categorias = 0;
    for (const auto& Categoria : FCategorias) {
        if (!Ativo(Categoria.get())) {
            continue;
        }
        ++Categorias;
        Linhas.push_back({Categoria->Caption(), nullptr});
        Integer Ativos = 0;
        for (Integer I = 0; I < Categoria->Count(); ++I) {
            IItemSugestao* Item = Categoria->Item(I);
            if (!Ativo(Item)) {
                continue;
            }
            // A limit of zero or less means no limit. With a limit of 2, the third active item
            // raises Ativos to 3, adds the "...   " row and ends the category; exactly two active
            // items add no such row.
            if (FMaximoItemPorCategoria > 0 && ++Ativos > FMaximoItemPorCategoria) {
                Linhas.push_back({QStringLiteral("...   "), nullptr});
                break;
            }
            Linhas.push_back({Item->Texto() + Recuo, Item});
        }
    }
    Lista->SetFixedRows(0);
    Lista->SetFixedCols(0);
    Lista->SetColCount(1);
    Lista->SetRowCount(std::max<Integer>(1, static_cast<Integer>(Linhas.size())));
    // One row remains even with nothing to list, and the loop below would not overwrite its old
    // text.
    Lista->Cols(0)->Clear();
    for (Integer Linha = 0; Linha < static_cast<Integer>(Linhas.size()); ++Linha) {
        Lista->SetCells(0, Linha, Linhas[Linha].Texto);
        // One entry per row, captions included, keeps the grid's row number usable as an index
        // into FItens.
        FItens.push_back(Linhas[Linha].Item);
        const bool Item = Linhas[Linha].Texto.contains(Recuo);
        Lista->SetRowHeights(Linha, Item ? 16 : 20);
    }
    Posicionar(Categorias);
    if (Linhas.size() < 2) {
        Hide();
    } else {
        Lista->SetRow(1);
        Lista->SetVisible(true);
        FVisible = true;
    }
}

void TnStringGridDisplayer::Posicionar(Integer ACategorias) {
    TStringGrid* Lista = FStringGrid;
    const Integer Linhas = static_cast<Integer>(FItens.size());
    // Relies on the row heights set in Display, so both must change together: 7 rows with 2
    // categories give 20 * 2 + 16 * 5 + 20 = 140 pixels. FItens has to be filled before the call.
    Lista->SetHeight(20 * ACategorias + 16 * (Linhas - ACategorias) + 20);
    TCustomForm* Principal = FormPrincipal();
    TPoint Ponto(0, FPai->Height());
    // Starts at the lower left corner of the parent control and adds the offsets of the containers
    // around it, up to the main form. A scroll box on the way becomes the grid's parent, so
    // offsets beyond it are not added.
    for (TControl* C = FPai; C != nullptr && C->Parent() != nullptr; C = C->Parent()) {
        Ponto.X += C->Left();
        Ponto.Y += C->Top();
        TWinControl* Pai = C->Parent();
        if (auto* Caixa = dynamic_cast<TScrollBox*>(Pai)) {
            Lista->SetParent(Caixa);
            break;
        }
        if (Pai == Principal) {
            break;
        }
    }
    Lista->SetBounds(Ponto.X, Ponto.Y, Lista->Width(), Lista->Height());
    if (Principal != nullptr) {
        if (Lista->Left() + Lista->Width() > Principal->Width()) {
            // Lines up the right edges of list and parent control: a list 400 wide at 500 under an
            // edit 200 wide moves to 500 + 200 - 400 = 300, but never left of 0.
            Lista->SetLeft(std::max<Integer>(0, Lista->Left() + FPai->Width() - Lista->Width()));
        }
        // Keeps 100 pixels free at the bottom of the form: height 600 and Top 300 leave at most
        // 200.
        const Integer Limite = Principal->Height() - Lista->Top() - 100;
        if (Lista->Height() > Limite) {
            Lista->SetHeight(std::max<Integer>(0, Limite));
        }
    }
    if (QWidget* W = Lista->Widget()) {
        W->raise();
    }
}

void TnStringGridDisplayer::Hide() {
    if (Grid() != nullptr) {
        FStringGrid->SetVisible(false);
    }
    FVisible = false;
}

void TnStringGridDisplayer::Move(TDisplayDirection ADirection) {
    if (Grid() == nullptr) {
        return;
    }
    const Integer Linha = FStringGrid->Row();
    if (ADirection == ddDown && Linha < FStringGrid->RowCount() - 1) {
        FStringGrid->SetRow(Linha + 1);
    } else if (ADirection == ddUpp && Linha > 0) {
        FStringGrid->SetRow(Linha - 1);
    }
}

void TnStringGridDisplayer::Focus(TDisplayDirection ADirection) {
    if (Grid() == nullptr || FStringGrid->RowCount() == 1) {
        return;
    }
    Move(ADirection);
    // Made visible before CanFocus is asked, as a hidden control cannot take the focus.
    FStringGrid->SetVisible(true);
    FVisible = true;
    if (FStringGrid->CanFocus()) {
        FStringGrid->SetFocus();
    }
}

void TnStringGridDisplayer::KeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    (void)Sender;
    (void)Shift;
    switch (Key) {
        case VK_DOWN:
            // A visible list only moves its selection and leaves the focus where it is; a hidden
            // one with more than one row is shown and asked to take the focus.
            FVisible ? Move(ddDown) : Focus(ddDown);
            break;
        case VK_UP:
            FVisible ? Move(ddUpp) : Focus(ddUpp);
            break;
        case VK_ESCAPE:
            Hide();
            break;
        case VK_RETURN:
            Executar();
            break;
        default:
            break;
    }
}

void TnStringGridDisplayer::Executar() {
    if (Grid() == nullptr) {
        return;
    }
    const Integer Linha = FStringGrid->Row();
    // Captions and the "...   " row hold nullptr, on which dynamic_cast gives nullptr too: nothing
    // runs, but a TnEdit is still emptied and the list hidden.
    IItemSugestao* Item = Linha >= 0 && Linha < static_cast<Integer>(FItens.size()) ? FItens[Linha] : nullptr;
    if (auto* Executavel = dynamic_cast<IExecutavel*>(Item)) {
        Executavel->Executar();
    }
    if (auto* Edit = dynamic_cast<TnEdit*>(FPai)) {
        Edit->SetText(QString());
    }
    Hide();
}

// Down on the last row or Up on the first leads back to the edit, so the user can go on typing
// without the mouse.
void TnStringGridDisplayer::GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    (void)Sender;
    (void)Shift;
    const Integer Linha = FStringGrid->Row();
    if (Key == VK_RETURN) {
        Executar();
    } else if ((Key == VK_DOWN && Linha == FStringGrid->RowCount() - 1) || (Key == VK_UP && Linha == 0) ||
               Key == VK_ESCAPE) {
        // Leaving hides the list: hidden first, so the focus cannot go on to another control.
        Hide();
        if (FPai != nullptr && FPai->CanFocus()) {
            FPai->SetFocus();
        }
    }
}

void TnStringGridDisplayer::DrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect,
                                     TGridDrawState State) {
    (void)Sender;
    TCanvas* C = FStringGrid->Canvas();
    const QString Texto = FStringGrid->Cells(ACol, ARow);
    const bool Selecionado = State.Contains(gdSelected);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Selecionado ? clHighlight : clWindow);
    C->FillRect(Rect);
    C->Brush()->SetStyle(bsClear);
    const Integer X = Rect.Left + 2;
    const Integer Y = Rect.Top + 3;
    if (!Texto.contains(Recuo)) {
        C->Font()->SetStyle({fsBold, fsUnderline});
        C->Font()->SetColor(Selecionado ? clWhite : clMenuText);
        C->TextOut(X, Y, Texto);
        return;
    }
    C->Font()->SetColor(Selecionado ? clWhite : clBlack);
    C->Font()->SetStyle({});
    C->TextOut(X, Y, Recuo);
    Integer Pos = X + C->TextWidth(Recuo);
    for (const auto& [Trecho, Negrito] : Trechos(Texto, FTextoParcial)) {
        // The style is set before measuring, since bold text can be wider and Pos must advance by
        // the width actually drawn.
        C->Font()->SetStyle(Negrito ? TFontStyles{fsBold} : TFontStyles{});
        C->TextOut(Pos, Y, Trecho);
        Pos += C->TextWidth(Trecho);
    }
}
