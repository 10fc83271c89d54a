/*
 * Keeps a flat list of messages for a long operation: a message is written to the timing log,
 * appended to the list view and, when the frame is hidden, brings the frame and its splitter back
 * into view. The menu commands read that list again, either as one aligned text built from all the
 * items or through the caption of the selected item, which is handed to helpers shared for
 * copying, saving and opening files. The splitter is only borrowed, so the frame asks to be told
 * when it is freed and drops the pointer then.
 */
#include "ui/nFraListaMensagem_U.h"

#include <algorithm>
#include <vector>

#include "core/nUtil.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nDMImage_U.h"
#include "ui/nListView_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nUtilListaMensagem.h"

TARNEX_IMPLEMENT_CLASS(TnFraListaMensagem) {
    P.Method("Ocultar1Click", &TnFraListaMensagem::Ocultar1Click);
    P.Method("Copiar1Click", &TnFraListaMensagem::Copiar1Click);
    P.Method("CopiarTodos1Click", &TnFraListaMensagem::CopiarTodos1Click);
    P.Method("GravaremArquivo1Click", &TnFraListaMensagem::GravaremArquivo1Click);
    P.Method("nPopupMenuPopup", &TnFraListaMensagem::nPopupMenuPopup);
    P.Method("Abrir1Click", &TnFraListaMensagem::Abrir1Click);
    P.Method("Abrirpasta1Click", &TnFraListaMensagem::Abrirpasta1Click);
    P.Method("CopiarArquivoClick", &TnFraListaMensagem::CopiarArquivoClick);
}

TnFraListaMensagem::TnFraListaMensagem(TComponent* AOwner) : TnFra(AOwner) {
    NomearUnico(QStringLiteral("nFraListaMensagem"));
    SetBounds(Left(), Top(), 451, 113);
    SetAlign(alBottom);

    // The menu has to exist before the first NovoItem call, since NovoItem adds each entry to it.
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    nPopupMenu->OnPopup = MakeEvent(this, &TnFraListaMensagem::nPopupMenuPopup);
    // Entries appear in the order of these calls, so moving a line moves the entry on screen. A
    // caption of "-" makes a separator, which takes no handler.
    Ocultar1 = NovoItem("Ocultar1", QStringLiteral("Ocultar"), &TnFraListaMensagem::Ocultar1Click);
    N2 = NovoItem("N2", QStringLiteral("-"), nullptr);
    Copiar1 = NovoItem("Copiar1", QStringLiteral("Copiar"), &TnFraListaMensagem::Copiar1Click);
    CopiarTodos1 =
        NovoItem("CopiarTodos1", QStringLiteral("Copiar Todos"), &TnFraListaMensagem::CopiarTodos1Click);
    CopiarArquivo =
        NovoItem("CopiarArquivo", QStringLiteral("Copiar Arquivo"), &TnFraListaMensagem::CopiarArquivoClick);
    N1 = NovoItem("N1", QStringLiteral("-"), nullptr);
    GravaremArquivo1 = NovoItem("GravaremArquivo1", QStringLiteral("Gravar em Arquivo..."),
                                &TnFraListaMensagem::GravaremArquivo1Click);
    N3 = NovoItem("N3", QStringLiteral("-"), nullptr);
    Abrir1 = NovoItem("Abrir1", QStringLiteral("Abrir"), &TnFraListaMensagem::Abrir1Click);
    Abrirpasta1 =
        NovoItem("Abrirpasta1", QStringLiteral("Abrir pasta"), &TnFraListaMensagem::Abrirpasta1Click);

    nListView = new TnListView(this);
    nListView->SetName(QStringLiteral("nListView"));
    nListView->SetParent(this);
    nListView->SetAlign(alClient);
    nListView->SetViewStyle(vsReport);
    // The image module may be absent; the list then works without images.
    if (TnDMImage* Imagens = nDMImage_U::nDMImage()) {
        nListView->SetSmallImages(Imagens->ImageList());
    }
    nListView->SetTabOrder(0);
    nListView->SetTabStop(false);
    nListView->SetMostrarTutiloMensagem(false);
    nListView->SetMostrarNumeroMensagem(false);
    nListView->SetMostrarDataHoraMensagem(false);
    // A double click runs the same handler as the Abrir entry, so both act on the selected line.
    nListView->OnDblClick = MakeEvent(this, &TnFraListaMensagem::Abrir1Click);
    nUtilListaMensagem::LigarMenuPopup(nListView, nPopupMenu);
}

TnFraListaMensagem::~TnFraListaMensagem() = default;

// Creates one menu entry owned by the frame and appends it to the popup. A null Click leaves
// OnClick unassigned, which is how the separators are made.
TMenuItem* TnFraListaMensagem::NovoItem(const char* Nome, const QString& Caption,
                                        void (TnFraListaMensagem::*Click)(TObject*)) {
    auto* Item = new TMenuItem(this);
    Item->SetName(QString::fromLatin1(Nome));
    Item->SetCaption(Caption);
    if (Click != nullptr) {
        Item->OnClick = MakeEvent(this, Click);
    }
    nPopupMenu->Items()->Add(Item);
    return Item;
}

// Moves the free notification from the old splitter to the new one. The early return keeps a
// repeated assignment from dropping and asking for the same notification again; nullptr simply
// detaches the current splitter.
void TnFraListaMensagem::SetSplitter(TSplitter* Value) {
    if (Value == FSplitter) {
        return;
    }
    if (FSplitter != nullptr) {
        FSplitter->RemoveFreeNotification(this);
    }
    FSplitter = Value;
    if (FSplitter != nullptr) {
        FSplitter->FreeNotification(this);
    }
}

void TnFraListaMensagem::Notification(TComponent* AComponent, TOperation Operation) {
    TnFra::Notification(AComponent, Operation);
    // Without this reset, the next SetVisible would hand a freed splitter to the helper.
    if (Operation == opRemove && AComponent == FSplitter) {
        FSplitter = nullptr;
    }
}

void TnFraListaMensagem::SetVisible(bool Value) {
    nUtilListaMensagem::MostrarComSplitter(this, FSplitter, Value);
}

// Only the columns are replaced here; the items already in the list are left alone. The widths are
// recalculated once, after the last column has been added.
void TnFraListaMensagem::Configurar(const TnStringArray& _AColunas) {
    nListView->Columns()->Clear();
    for (const QString& Nome : _AColunas) {
        nUtil::LogarTempo(this, QStringLiteral("Coluna: ") + Nome);
        TListColumn* Coluna = nListView->Columns()->Add();
        Coluna->SetCaption(Nome);
        Coluna->SetAutoSize(true);
    }
    nListView->AutoSizeRecalc();
}

void TnFraListaMensagem::LimparListaMensagem() {
    TListItems* Itens = nListView->Items();
    Itens->BeginUpdate();
    // The handler pairs EndUpdate with BeginUpdate even when Clear throws; otherwise the list
    // would stay in its update state.
    try {
        Itens->Clear();
    } catch (...) {
        Itens->EndUpdate();
        throw;
    }
    Itens->EndUpdate();
}

void TnFraListaMensagem::Mensagem(const QString& _AMensagem) {
    // The qualified name turns off virtual dispatch, so a subclass that overrides the image
    // overload is not reached from this one. The kind overload below forwards in the same way.
    TnFraListaMensagem::Mensagem(0, _AMensagem);
}

void TnFraListaMensagem::Mensagem(Integer _AImageIndex, const QString& _AMensagem) {
    nUtil::LogarTempo(this, _AMensagem);
    nListView->AddMensagem(_AImageIndex, _AMensagem);
    if (!Visible()) {
        SetVisible(true);
    }
}

void TnFraListaMensagem::Mensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem) {
    TnFraListaMensagem::Mensagem(_AnTipoMensagem, _AMensagem, TnStringArray());
}

void TnFraListaMensagem::Mensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                                  const TnStringArray& _AStrings) {
    nUtil::LogarTempo(this, _AMensagem);
    nListView->AddMensagem(_AnTipoMensagem, _AMensagem, _AStrings);
    if (!Visible()) {
        SetVisible(true);
    }
}

void TnFraListaMensagem::SetFocus() {
    if (!nUtil::EhSemDesktop()) {
        TnFra::SetFocus();
    }
}

// Works in two passes: the first measures the longest caption and the longest text of each
// sub-item position, the second pads to those widths. With captions "Sem preço" and "Ok", both are
// padded to 9 characters, so the first " | " falls in the same column on both lines.
QString TnFraListaMensagem::GerarTxtConteudo() const {
    const TListItems* Itens = nListView->Items();
    const Integer Total = Itens->Count();
    Integer MaiorCaption = 0;
    std::vector<Integer> Larguras;  // per sub-item position, the longest text
    for (Integer I = 0; I < Total; ++I) {
        const TListItem* Item = Itens->Item(I);
        MaiorCaption = std::max(MaiorCaption, static_cast<Integer>(Item->Caption().size()));
        const TStrings* Sub = Item->SubItems();
        const Integer QtdeSub = Sub->Count();
        // Items may have different numbers of sub-items; the vector grows to the largest number
        // met, and new positions start at width 0.
        if (static_cast<Integer>(Larguras.size()) < QtdeSub) {
            Larguras.resize(QtdeSub, 0);
        }
        for (Integer J = 0; J < QtdeSub; ++J) {
            Larguras[J] = std::max(Larguras[J], static_cast<Integer>(Sub->Strings(J).size()));
        }
    }
    TStringList Linhas;
    const QString Espaco = QStringLiteral(" ");
    const QString Separador = QStringLiteral(" | ");
    for (Integer I = 0; I < Total; ++I) {
        const TListItem* Item = Itens->Item(I);
        // No widths means that no item has a sub-item, so captions go out bare. As soon as one
        // item has a sub-item, the others get padding and a separator too.
        if (Larguras.empty()) {
            Linhas.Add(Item->Caption());
            continue;
        }
        QString Linha = nUtil::PreencherDireita(Item->Caption(), MaiorCaption, Espaco) + Separador;
        const TStrings* Sub = Item->SubItems();
        // Each item runs over its own sub-items, so a short one ends early instead of getting
        // blank cells. The first pass has made Larguras long enough for J.
        for (Integer J = 0; J < Sub->Count(); ++J) {
            Linha += nUtil::PreencherDireita(Sub->Strings(J), Larguras[J], Espaco) + Separador;
        }
        Linhas.Add(Linha);
    }
    return Linhas.Text();
}

QString TnFraListaMensagem::LinhaSelecionada() const {
    const TListItem* Item = nListView->Selected();
    return Item != nullptr ? Item->Caption() : QString();
}

void TnFraListaMensagem::Ocultar1Click(TObject*) {
    SetVisible(false);
}

// Every part is followed by a tab, the last one included: a caption with two sub-items gives three
// tabs. With nothing selected it returns before copying.
void TnFraListaMensagem::Copiar1Click(TObject*) {
    const TListItem* Item = nListView->Selected();
    if (Item == nullptr) {
        return;
    }
    QString Texto = Item->Caption() + QLatin1Char('\t');
    const TStrings* Sub = Item->SubItems();
    for (Integer J = 0; J < Sub->Count(); ++J) {
        Texto += Sub->Strings(J) + QLatin1Char('\t');
    }
    nUtilListaMensagem::CopiarTexto(Texto);
}

void TnFraListaMensagem::CopiarTodos1Click(TObject*) {
    nUtilListaMensagem::CopiarTexto(GerarTxtConteudo());
}

void TnFraListaMensagem::GravaremArquivo1Click(TObject*) {
    nUtilListaMensagem::GravarTextoEmArquivo(GerarTxtConteudo());
}

// Runs as the menu opens, so the three file entries are adjusted to the line selected at that
// moment; with no selection the helper gets an empty text.
void TnFraListaMensagem::nPopupMenuPopup(TObject*) {
    nUtilListaMensagem::AjustarItensArquivo(LinhaSelecionada(), Abrir1, Abrirpasta1, CopiarArquivo);
}

void TnFraListaMensagem::Abrir1Click(TObject*) {
    nUtilListaMensagem::AbrirArquivoDaLinha(LinhaSelecionada());
}

void TnFraListaMensagem::Abrirpasta1Click(TObject*) {
    nUtilListaMensagem::AbrirPastaDaLinha(LinhaSelecionada());
}

void TnFraListaMensagem::CopiarArquivoClick(TObject*) {
    nUtilListaMensagem::CopiarArquivoDaLinha(LinhaSelecionada());
}
