#pragma once
// TnFraCompArquivo: the code editor frame with the file actions (open, save, save all, save as,
// close, close all) and their buttons. After the first resize the bar reads Novo, separator,
// Abrir, separator, Salvar, Salvar Todos, separator, Fechar, Fechar Todos, separator, Compilar,
// Executar.
#include "designer/nFraCompilador_U.h"

class TnFraCompArquivo : public TnFraCompilador {
    TARNEX_CLASS(TnFraCompArquivo, TnFraCompilador)
public:
    explicit TnFraCompArquivo(TComponent* AOwner = nullptr);

    TAction* ActAbrir = nullptr;
    TAction* ActSalvarComo = nullptr;
    TAction* ActSalvar = nullptr;
    TAction* ActSalvarTodos = nullptr;
    TAction* ActFechar = nullptr;
    TAction* ActFecharTodos = nullptr;
    TToolButton* ToolButton3 = nullptr;   // Abrir
    TToolButton* ToolButton10 = nullptr;  // separator
    TToolButton* ToolButton4 = nullptr;   // Salvar
    TToolButton* ToolButton6 = nullptr;   // Salvar Todos
    TToolButton* ToolButton11 = nullptr;  // separator
    TToolButton* ToolButton8 = nullptr;   // Fechar
    TToolButton* ToolButton9 = nullptr;   // Fechar Todos
    TToolButton* ToolButton7 = nullptr;   // separator

    void ActAbrirAccept(TObject* Sender);
    void ActSalvarComoAccept(TObject* Sender);
    // First resize only: Compile and Run go to the end of the bar.
    void FrameResize(TObject* Sender);
};
