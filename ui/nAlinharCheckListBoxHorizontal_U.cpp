/*
 * Runs one layout pass over a check list: it unlocks resizing, measures the item texts, derives
 * rows and columns from the width left in the frame, sizes list and frame, and locks resizing
 * again.
 */
#include "ui/nAlinharCheckListBoxHorizontal_U.h"

#include <QFontMetrics>
#include <algorithm>

#include "platform/widgets/Graphics.h"
#include "ui/nCheckListBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnAlinharCheckListBoxHorizontal) {}

void TnAlinharCheckListBoxHorizontal::Alinhar(TnCheckListBox* ACheckListBox, TWinControl* AFrame) {
    FCheckListBox = ACheckListBox;
    FFrame = AFrame;
    const Integer N = FCheckListBox->Items()->Count();
    // An empty list returns before PodeResize or a size is touched; the round-up divisions below
    // also need N to be at least 1.
    if (N == 0) {
        return;
    }
    FCheckListBox->SetPodeResize(true);
    FCheckListBox->SetColumns(1);
    FCheckListBox->SetHeight(1000);
    FCheckListBox->SetWidth(1);
    const QFontMetrics Medida(FCheckListBox->Font()->ToQFont());
    Integer Maior = 20;
    for (Integer I = 0; I < N; ++I) {
        Maior = std::max<Integer>(Maior, Medida.horizontalAdvance(FCheckListBox->Items()->Strings(I)));
    }
    const Integer Coluna = Maior + 60;
    const Integer Disponivel = FFrame->Width() - FCheckListBox->Left();
    Integer Colunas = N;
    if (static_cast<Int64>(Disponivel) < static_cast<Int64>(Coluna) * N) {
        // Rounding up twice evens out the rows: with 5 items, Coluna 100 and Disponivel 450,
        // PorLinha is 4, Linhas 2 and Colunas 3.
        const Integer PorLinha = std::max<Integer>(1, Disponivel / Coluna);
        const Integer Linhas = (N + PorLinha - 1) / PorLinha;
        Colunas = (N + Linhas - 1) / Linhas;
        FCheckListBox->SetColumns(Colunas);
        FCheckListBox->SetHeight(Linhas * FCheckListBox->ItemHeight() + 4);
    } else {
        FCheckListBox->SetColumns(Colunas);
        FCheckListBox->SetHeight(18);
    }
    FCheckListBox->SetWidth(Colunas * Coluna);
    FFrame->SetHeight(FCheckListBox->Height() + 4);
    FCheckListBox->SetPodeResize(false);
}
