/*
 * Shows a list the user reorders and turns its order into the field's text and back. Captions sit
 * in nListBox and their values in FValores, row for row, so an entry is added through
 * AdicionarItem and moved through MoverItem to keep the two in step. Arrow clicks, Alt with an
 * arrow key, drops and loaded text all end in MoverItem, which reports a change unless FCarregando
 * is set. Configurar must fill the lists before a stored text can be applied, and Alinhar then
 * sizes the panel to the entries.
 */
#include "frames/nFraCtrlDBListBoxOrdem_U.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QSet>
#include <algorithm>

#include "core/nUtil/Textos.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "ui/nButton_U.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nListBox_U.h"
#include "ui/nPanel_U.h"
#include "ui/nSpeedButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBListBoxOrdem) {}

TnFraCtrlDBListBoxOrdem::TnFraCtrlDBListBoxOrdem(TComponent* AOwner)
    : TnFraCtrlDBScrollBox(AOwner), FValores(std::make_unique<TStringList>()) {
    FValores->SetDelimiter(u';');
    SetHeight(91);
    // The inherited scroll box is put above the visible area, one pixel high, because nListBox is
    // this frame's control.
    nDBScrollBox->SetBounds(nDBScrollBox->Left(), -10, nDBScrollBox->Width(), 1);
    nBtnClique->SetBounds(323, 3, nBtnClique->Width(), nBtnClique->Height());
    const auto Seta = [this](const char* Nome, const QString& Dica, Integer Top, Integer Altura) {
        auto* B = new TnSpeedButton(this);
        B->SetName(QLatin1String(Nome));
        B->SetParent(this);
        B->SetBounds(298, Top, 19, Altura);
        B->SetHint(Dica);
        B->SetShowHint(true);
        return B;
    };
    SBUp = Seta("SBUp", QStringLiteral("Alt+Up"), 0, 37);
    SBUp->SetCaption(QStringLiteral("▲"));
    SBUp->OnClick = MakeEvent(this, &TnFraCtrlDBListBoxOrdem::SBUpClick);
    SBdown = Seta("SBdown", QStringLiteral("Alt+Down"), 34, 36);
    SBdown->SetCaption(QStringLiteral("▼"));
    SBdown->OnClick = MakeEvent(this, &TnFraCtrlDBListBoxOrdem::SBdownClick);
    nPanel = new TnPanel(this);
    nPanel->SetName(QStringLiteral("nPanel"));
    nPanel->SetParent(this);
    nPanel->SetBounds(46, 0, 246, 70);
    nPanel->SetBevelInner(bvLowered);
    nPanel->SetColor(clWindow);
    nPanel->SetCaption(QString());
    nPanel->SetTabOrder(2);
    nListBoxIndex = new TnListBox(this);
    nListBoxIndex->SetName(QStringLiteral("nListBoxIndex"));
    nListBoxIndex->SetParent(nPanel);
    nListBoxIndex->SetAlign(alLeft);
    nListBoxIndex->SetWidth(21);
    nListBoxIndex->ListWidget()->setFrameShape(QFrame::NoFrame);
    nListBoxIndex->SetColor(clMenuBar);
    nListBoxIndex->SetItemHeight(13);
    nListBoxIndex->SetTabStop(false);
    // The number column is not meant to hold the focus: a click there passes it on to the entries.
    nListBoxIndex->OnEnter = [this](TObject*) { nListBox->SetFocus(); };
    nListBox = new TnListBox(this);
    nListBox->SetName(QStringLiteral("nListBox"));
    nListBox->SetParent(nPanel);
    nListBox->SetAlign(alClient);
    nListBox->ListWidget()->setFrameShape(QFrame::NoFrame);
    nListBox->SetDragMode(dmAutomatic);
    nListBox->SetItemHeight(13);
    nListBox->SetTabOrder(0);
    nListBox->OnDragDrop = MakeEvent(this, &TnFraCtrlDBListBoxOrdem::nListBoxDragDrop);
    nListBox->OnDragOver = MakeEvent(this, &TnFraCtrlDBListBoxOrdem::nListBoxDragOver);
    nListBox->OnKeyDown = MakeEvent(this, &TnFraCtrlDBListBoxOrdem::nListBoxKeyDown);
    nListBox->OnMouseDown = MakeEvent(this, &TnFraCtrlDBListBoxOrdem::nListBoxMouseDown);
    SetInicialWidth(nPanel->Width());
}

TnFraCtrlDBListBoxOrdem::~TnFraCtrlDBListBoxOrdem() = default;

TWinControl* TnFraCtrlDBListBoxOrdem::GetControl() const {
    return nListBox;
}

void TnFraCtrlDBListBoxOrdem::SetValores(TStrings* Value) {
    FValores->Assign(Value);
}

// Adds one row to all three lists. The number comes from the count before the addition, so the
// third entry gets "3º"; it belongs to the position and stays put when entries move.
void TnFraCtrlDBListBoxOrdem::AdicionarItem(const QString& ACaption, const QString& AValor) {
    nListBoxIndex->Items()->Add(QString::number(nListBoxIndex->Items()->Count() + 1) + u'º');
    nListBox->Items()->Add(ACaption);
    FValores->Add(AValor);
}

void TnFraCtrlDBListBoxOrdem::Configurar() {
    TnFraCtrlDBScrollBox::Configurar();
    nListBox->Items()->Clear();
    nListBoxIndex->Items()->Clear();
    FValores->Clear();
    if (TStrings* Linhas = FieldDefinicaoValido()->NomesValores()) {
        for (Integer I = 0; I < Linhas->Count(); ++I) {
            const QString Linha = Linhas->Strings(I);
            // The split is at the first "=", so "A=1=2" gives caption A and value "1=2". A line
            // without "=" still takes a row, with both parts empty.
            const qsizetype Igual = Linha.indexOf(u'=');
            AdicionarItem(Igual >= 0 ? Linha.left(Igual) : QString(), Igual >= 0 ? Linha.mid(Igual + 1) : QString());
        }
    }
    // The default is the text the frame gives (plain ";"), so a new record reads back in order.
    TField* Campo = Field();
    if (Campo != nullptr && Campo->DefaultExpression().trimmed().isEmpty()) {
        Campo->SetDefaultExpression(GetFrameText());
    }
    // The record was loaded before the entries existed: its order again, marking nothing.
    if (Campo != nullptr && Campo->DataSet() != nullptr && Campo->DataSet()->Active()) {
        FCarregando = true;
        // Lowers the flag on the way out even if SetFrameText throws; left up, it would keep later
        // moves by the user from being reported.
        struct TFim {
            bool& Flag;
            ~TFim() { Flag = false; }
        } Fim{FCarregando};
        SetFrameText(Campo->AsString());
    }
}

QString TnFraCtrlDBListBoxOrdem::GetFrameText() const {
    QString Texto;
    for (Integer I = 0; I < FValores->Count(); ++I) {
        nUtil::ConcatenarComSeparador(Texto, FValores->Strings(I), QStringLiteral(";"));
    }
    return Texto;
}

// Puts each listed value at the index it has in the text, working from left to right. An unknown
// or repeated part still uses up its index: over 1, 2, 3 the text "2;2;1" first gives 2, 1, 3,
// skips the second 2, then moves 1 to index 2, giving 2, 3, 1. Parts beyond the number of entries
// are ignored.
void TnFraCtrlDBListBoxOrdem::SetFrameText(const QString& Value) {
    const QStringList Partes = nUtil::StrToStrArray(Value, QStringLiteral(";"));
    QSet<QString> Vistos;
    for (qsizetype I = 0; I < Partes.size() && I < FValores->Count(); ++I) {
        const QString Chave = Partes[I].toLower();
        // A value given twice keeps the place it took first.
        if (Vistos.contains(Chave)) {
            continue;
        }
        Vistos.insert(Chave);
        const Integer J = FValores->IndexOf(Partes[I]);
        if (J >= 0 && J != I) {
            MoverItem(J, static_cast<Integer>(I));
        }
    }
}

void TnFraCtrlDBListBoxOrdem::MoverItem(Integer ADe, Integer APara) {
    if (!FCarregando) {
        DoChange(this);
    }
    // Both lists make the same move; if one were left out, captions would stand beside the wrong
    // values and GetFrameText would give an order the user does not see.
    nListBox->Items()->Move(ADe, APara);
    FValores->Move(ADe, APara);
    nListBox->SetItemIndex(APara);
}

// With nothing selected the index is -1 and nothing moves. In a list of three, index 0 wraps to 2.
void TnFraCtrlDBListBoxOrdem::SBUpClick(TObject*) {
    const Integer I = nListBox->ItemIndex();
    if (I >= 0) {
        MoverItem(I, I == 0 ? nListBox->Items()->Count() - 1 : I - 1);
    }
}

void TnFraCtrlDBListBoxOrdem::SBdownClick(TObject*) {
    const Integer I = nListBox->ItemIndex();
    if (I >= 0) {
        MoverItem(I, I == nListBox->Items()->Count() - 1 ? 0 : I + 1);
    }
}

// Alt may come with other modifiers here. Key is zeroed before the click, so the list finds no
// arrow key left to act on.
void TnFraCtrlDBListBoxOrdem::nListBoxKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (!Shift.Contains(ssAlt)) {
        return;
    }
    // The list does not move its selection as well.
    if (Key == VK_UP) {
        Key = 0;
        SBUp->Click();
    } else if (Key == VK_DOWN) {
        Key = 0;
        SBdown->Click();
    }
}

// Keeps the point where the button went down, since the drop event brings just the point of
// release; nListBoxDragDrop needs both to find the two rows.
void TnFraCtrlDBListBoxOrdem::nListBoxMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    FNumX = X;
    FNumY = Y;
}

void TnFraCtrlDBListBoxOrdem::nListBoxDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = Source == nListBox;
}

// ItemAtPos gives -1 for a point that is on no entry, so a drag that begins or ends in the blank
// space below the last one changes nothing.
void TnFraCtrlDBListBoxOrdem::nListBoxDragDrop(TObject*, TObject*, Integer X, Integer Y) {
    const Integer De = nListBox->ItemAtPos(TPoint(FNumX, FNumY), true);
    const Integer Para = nListBox->ItemAtPos(TPoint(X, Y), true);
    if (De >= 0 && Para >= 0) {
        MoverItem(De, Para);
    }
}

// Sizes the panel from the entries, so it has to run after Configurar has filled them. An empty
// list gets a small fixed box.
void TnFraCtrlDBListBoxOrdem::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBScrollBox::Alinhar(ALabelWidth);
    const Integer N = nListBox->Items()->Count();
    if (N == 0) {
        SetHeight(24);
        nPanel->SetBounds(nPanel->Left(), nPanel->Top(), 65, 21);
        return;
    }
    const QFontMetrics Medida(nListBox->Font()->ToQFont());
    Integer Largura = 20;
    for (Integer I = 0; I < N; ++I) {
        Largura = std::max<Integer>(Largura, Medida.horizontalAdvance(nListBox->Items()->Strings(I)));
    }
    // The 25 extra pixels hold the 21 of the number column and leave 4 to spare. The result also
    // becomes the widest the panel may grow to in FrameResize.
    SetInicialWidth(Largura + 25);
    // At most 15 rows are shown at once, and a longer list scrolls. With 13-pixel rows, 4 entries
    // give a panel of 57 pixels and 20 entries one of 200.
    nPanel->SetBounds(nLabel->Left() + nLabel->Width() + 4, 0, InicialWidth(),
                      nListBox->ItemHeight() * std::min<Integer>(N, 15) + 5);
    SetClientHeight(nPanel->Height() + 3);
}

// Can be called while the constructor is still setting the frame's size, before the panel exists,
// hence the early return.
void TnFraCtrlDBListBoxOrdem::FrameResize() {
    if (nPanel == nullptr) {
        return;
    }
    const Integer R = nBtnClique->Visible() ? nBtnClique->Width() : 0;
    nListBox->SetAlign(alClient);
    nPanel->SetWidth(std::min<Integer>(InicialWidth(), ClientWidth() - nPanel->Left() - R));
    // Half the panel, a half rounded to even.
    const Integer Metade = nPanel->Height() / 2 + ((nPanel->Height() % 2 == 1 && (nPanel->Height() / 2) % 2 == 1) ? 1 : 0);
    // The arrows share the panel's height: 57 gives 28 each, 59 gives 30. The lower one starts 3
    // pixels before the upper one ends, so their borders overlap.
    const Integer Direita = nPanel->Left() + nPanel->Width();
    SBUp->SetBounds(Direita, nPanel->Top() + 2, SBUp->Width(), Metade);
    SBdown->SetBounds(Direita, SBUp->Top() + SBUp->Height() - 3, SBdown->Width(), Metade);
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(SBUp->Left() + SBUp->Width());
    }
}

void TnFraCtrlDBListBoxOrdem::SetEnabled(bool Value) {
    TnFraCtrlDBScrollBox::SetEnabled(Value);
    nListBox->SetEnabled(Value);
    nListBoxIndex->SetEnabled(Value);
}
