// A report library in C++ against the report-code header alone. It talks back through the
// report's parameters:
//   "falhar"       not empty: Imprimir and the event object's print fail with that message
//   "zebra"        the slots ZebraSections answers ("8,9")
//   "zebra_falhas" how many calls of ZebraSections fail before one answers
//   "sem_objeto"   not empty: the table makes no instance
//   "roteiro"      what the event object's print does, in order: "8" DelphiPrintSection(8),
//                  "r8" RepPrintSection(8), "p1"/"p0" CSLIsPageEnd := True/False, "c51"
//                  DelphiCanPrintSection(51), "n" TabNext; answers go to "resultado"
// and records what was called in "impresso" (which print ran), "eventos" (screen and
// parameter entries with the alias) and "secoes" (the slots BeforeSection got).
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/npqReportCode.h"

namespace {

// State behind the opaque pointer the callbacks take: Criar allocates it, the event functions
// recover it through Of, and Liberar deletes it. It keeps the Api pointer without copying the
// table, so the table must outlive the instance.
struct TInstancia {
    int32_t Handle;
    const TnrwApi* Api;
    // Counts every ZebraSections call on this instance, failed ones included; a new instance
    // starts again at 0.
    int ZebraChamadas = 0;
};

// Asks for the size with a null buffer, then reads into a string of that size. A failed read gives
// an empty string, so callers cannot tell it from an empty parameter.
std::string Param(const TnrwApi* Api, int32_t Handle, const char* Alias) {
    int32_t Needed = 0;
    const auto Len = static_cast<int32_t>(std::strlen(Alias));
    Api->GetParamValue(Handle, Alias, Len, nullptr, 0, &Needed);
    std::string Value(static_cast<std::size_t>(Needed), '\0');
    if (Api->GetParamValue(Handle, Alias, Len, Value.data(), Needed, &Needed) != nrwOk) {
        return {};
    }
    // Needed counts the closing zero: "8,9" needs 4 and is cut to 3.
    Value.resize(static_cast<std::size_t>(Needed - 1));
    return Value;
}

void SetParam(const TnrwApi* Api, int32_t Handle, const char* Alias, const std::string& Value) {
    Api->SetParamValue(Handle, Alias, static_cast<int32_t>(std::strlen(Alias)), Value.data(),
                       static_cast<int32_t>(Value.size()));
}

// Rereads and rewrites the whole parameter, so the list lives in the report and not in the
// instance: "8" followed by "9" becomes "8,9".
void Append(const TnrwApi* Api, int32_t Handle, const char* Alias, const std::string& Item) {
    std::string Now = Param(Api, Handle, Alias);
    SetParam(Api, Handle, Alias, Now.empty() ? Item : Now + "," + Item);
}

// Checks "falhar" before recording, so a failed print leaves "impresso" untouched.
int32_t Print(const TnrwApi* Api, int32_t Handle, const char* Which) {
    const std::string Failure = Param(Api, Handle, "falhar");
    if (!Failure.empty()) {
        Api->ReportarErro(Handle, Failure.data(), static_cast<int32_t>(Failure.size()));
        return nrwErro;
    }
    SetParam(Api, Handle, "impresso", Which);
    return nrwOk;
}

TInstancia* Of(void* Instancia) {
    return static_cast<TInstancia*>(Instancia);
}

int32_t ZebraSections(void* Instancia, int32_t* Slots, int32_t Capacity, int32_t* Count) {
    TInstancia* I = Of(Instancia);
    const int Falhas = std::atoi(Param(I->Api, I->Handle, "zebra_falhas").c_str());
    // The counter moves on even when the call fails. With "zebra_falhas" at 2, the calls see 0, 1
    // and 2, and the third answers; an empty parameter reads as 0 and fails none.
    if (I->ZebraChamadas++ < Falhas) {
        const char Texto[] = "zebra falhou";
        I->Api->ReportarErro(I->Handle, Texto, static_cast<int32_t>(sizeof Texto - 1));
        return nrwErro;
    }
    std::vector<int32_t> Lista;
    const std::string Texto = Param(I->Api, I->Handle, "zebra");
    for (std::size_t P = 0; P < Texto.size();) {
        const std::size_t Fim = Texto.find(',', P);
        // For the last item Fim is npos, and substr cuts the huge length at the end of the text.
        // "8,9" gives "8" with P going to 2, then "9" with P going to 3, which ends the loop.
        Lista.push_back(std::atoi(Texto.substr(P, Fim - P).c_str()));
        P = Fim == std::string::npos ? Texto.size() : Fim + 1;
    }
    *Count = static_cast<int32_t>(Lista.size());
    // Count holds the full number even when Capacity is smaller; only the slots that fit are
    // written.
    for (int32_t K = 0; K < *Count && K < Capacity; ++K) {
        Slots[K] = Lista[static_cast<std::size_t>(K)];
    }
    return nrwOk;
}

int32_t SegundaLista(void* /*Instancia*/, int32_t* Itens, int32_t Capacity, int32_t* Count) {
    *Count = 1;
    if (Capacity > 0) {
        Itens[0] = 7;
    }
    return nrwOk;
}

void* Criar(int32_t Handle, const TnrwApi* Api) {
    // The order matters: Param calls through the table, so the null and version tests must come
    // first.
    if (Api == nullptr || Api->Versao != NRW_API_VERSAO || !Param(Api, Handle, "sem_objeto").empty()) {
        return nullptr;
    }
    return new TInstancia{Handle, Api};
}

// Runs the steps until one fails and returns that status, in which case "impresso" is not written.
int32_t ImprimirEvento(void* Instancia) {
    const TnrwApi* Api = Of(Instancia)->Api;
    const int32_t Handle = Of(Instancia)->Handle;
    const std::string Roteiro = Param(Api, Handle, "roteiro");
    for (std::size_t P = 0; P < Roteiro.size();) {
        // The min turns npos into the text's size, so P passes the end after the last step.
        const std::size_t Fim = std::min(Roteiro.find(',', P), Roteiro.size());
        const std::string Passo = Roteiro.substr(P, Fim - P);
        P = Fim + 1;
        int32_t Status = nrwOk;
        int32_t Resposta = 0;
        if (Passo[0] == 'r') {
            Status = Api->RepPrintSection(Handle, std::atoi(Passo.c_str() + 1), &Resposta);
            // Recorded before the status is checked, so a failing step still leaves its answer, 0
            // unless the call changed it.
            Append(Api, Handle, "resultado", std::to_string(Resposta));
        } else if (Passo[0] == 'c') {
            Status = Api->DelphiCanPrintSection(Handle, std::atoi(Passo.c_str() + 1), &Resposta);
            Append(Api, Handle, "resultado", std::to_string(Resposta));
        } else if (Passo[0] == 'n') {
            Status = Api->TabNext(Handle);
        } else if (Passo[0] == 'p') {
            Status = Api->SetCSLIsPageEnd(Handle, Passo[1] == '1');
        } else {
            // An empty step, as in "8,,9", also lands here and asks for section 0.
            Status = Api->DelphiPrintSection(Handle, std::atoi(Passo.c_str()));
        }
        if (Status != nrwOk) {
            return Status;
        }
    }
    return Print(Api, Handle, "evento");
}

// Builds the alias from pointer and length, so it needs no closing zero. Antes passes length 0 and
// records "antes:".
int32_t Evento(void* Instancia, const char* Nome, const char* Alias, int32_t AliasLength) {
    Append(Of(Instancia)->Api, Of(Instancia)->Handle, "eventos", std::string(Nome) + ":" + std::string(Alias, AliasLength));
    return nrwOk;
}

int32_t ParamChange(void* I, const char* A, int32_t L) { return Evento(I, "change", A, L); }
int32_t ParamEnter(void* I, const char* A, int32_t L) { return Evento(I, "enter", A, L); }
int32_t ParamExit(void* I, const char* A, int32_t L) { return Evento(I, "exit", A, L); }
int32_t Antes(void* I) { return Evento(I, "antes", "", 0); }
int32_t Depois(void* I) { return Evento(I, "depois", "", 0); }

int32_t BeforeSection(void* Instancia, int32_t Slot) {
    Append(Of(Instancia)->Api, Of(Instancia)->Handle, "secoes", std::to_string(Slot));
    return nrwOk;
}

void Liberar(void* Instancia) {
    delete Of(Instancia);
}

// The entries are positional and several share a signature, so swapping Depois and Antes would
// still compile but record the wrong event.
const TnrwEventosClasse Classe = {sizeof(TnrwEventosClasse), NRW_API_VERSAO, nullptr, ZebraSections, SegundaLista,
                                  nullptr, Criar, ImprimirEvento, ParamChange, ParamEnter, ParamExit, BeforeSection,
                                  Depois, Antes, Liberar};

}  // namespace

extern "C" NRW_EXPORT int32_t Imprimir(int32_t Handle, const TnrwApi* Api) {
    if (Api == nullptr || Api->Versao != NRW_API_VERSAO) {
        return nrwErroArgumento;
    }
    return Print(Api, Handle, "imprimir");
}

// The table is static: the caller must not free it, and it is valid only while the library stays
// loaded.
extern "C" NRW_EXPORT const TnrwEventosClasse* ClassDll(void) {
    return &Classe;
}
