#pragma once
// The automatic write-off of agenda occurrences: a routine describes the occurrences it dealt
// with by filters, collected per internal name of the routine; when the routine reports a step
// (run, print, export ...), the collected filters go to the process-wide occurrence action,
// whose handlers (the agenda integration, not part of these programs) write them off or reopen
// them.
//
//   TControleBaixasAutomaticas* C = ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas("Folha");
//   C->AddFiltroBaixa(Filtro);                       // a filter equal to one held is not added
//   C->BaixarOcorrencias(tbaImpressao, "Folha");     // log, handler, list emptied
//   ControleBaixasAutomaticas_U::PegarAcaoOcorrencia()->OnBaixarOcorrencias = Handler;
//
// Controls and the action live until the end of the program (nUtil::RegistrarUtilitario).
// Main thread only.
#include <QString>
#include <vector>

#include "core/nTamsaTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"

using TListaFiltrosBaixa = std::vector<TFiltroBaixaAutomatica>;
using TBaixarOcorrenciasEvent =
    TEvent<void(const TListaFiltrosBaixa& _AListaFiltros, TnTamsaBaixasAutomaticaAcao _AAcao)>;

// Order of filters: NomeInterno ignoring case, then the codes, then the dates (a missing value
// reads as 0); Modulo takes no part. 0: the same filter.
struct TComparerFiltro {
    static int Compare(const TFiltroBaixaAutomatica& Left, const TFiltroBaixaAutomatica& Right);
};

class TControleBaixasAutomaticas : public TObject {
public:
    TControleBaixasAutomaticas() = default;
    const char* ClassName() const override { return "TControleBaixasAutomaticas"; }

    // The control of that name (compared case-sensitively), made on first use.
    static TControleBaixasAutomaticas* GetInstance(const QString& _ANomeInterno);

    // When not empty, the internal name forced on every filter added.
    const QString& NomeInternoFixo() const { return FNomeInternoFixo; }
    void SetNomeInternoFixo(const QString& Value) { FNomeInternoFixo = Value; }

    // A copy (NomeInternoFixo forced) is appended unless an equal filter is held.
    void AddFiltroBaixa(const TFiltroBaixaAutomatica& _AFiltroBaixar);
    // Empties the list and clears NomeInternoFixo.
    void LimparListaFiltros();
    const TListaFiltrosBaixa& Filtros() const { return FLstFiltros; }

    // The hand-over: a non-empty name is set on every filter; in internal-use mode the filters
    // are shown ("Ocorrências a baixar: " / "Ocorrências a reabrir: ", button "Ok"); one log line
    // per filter; the action's handler with the filters and the step; the list emptied. A
    // handler that raises leaves the list as it is.
    void BaixarOcorrencias(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno);
    void BaixarOcorrencias(const QString& _ANomeInterno) { BaixarOcorrencias(tbaExecutar, _ANomeInterno); }
    void ReabrirOcorrencias(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno);
    void ReabrirOcorrencias(const QString& _ANomeInterno) { ReabrirOcorrencias(tbaExecutar, _ANomeInterno); }

    // "NomeInterno:X|CodigoEmpresa:12|CodigoEstab:Null|...|CompetenciaFinal:Null"; dates as
    // YYYYMMDD.
    static QString FiltroParaTexto(const TFiltroBaixaAutomatica& AFiltro);

private:
    void Entregar(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno, bool ABaixar);

    QString FNomeInternoFixo;
    TListaFiltrosBaixa FLstFiltros;
};

// The process-wide occurrence action; the agenda integration sets its handlers.
class TnAcaoOcorrencia : public TObject {
public:
    TnAcaoOcorrencia() = default;
    const char* ClassName() const override { return "TnAcaoOcorrencia"; }
    static TnAcaoOcorrencia* GetInstance();

    TBaixarOcorrenciasEvent OnBaixarOcorrencias;
    TBaixarOcorrenciasEvent OnReabrirOcorrencias;
};

namespace ControleBaixasAutomaticas_U {
TControleBaixasAutomaticas* PegarControleBaixasAutomaticas(const QString& ANomeInterno);
TnAcaoOcorrencia* PegarAcaoOcorrencia();
// Every control emptied and the action's handlers removed (tests).
void Reiniciar();
}  // namespace ControleBaixasAutomaticas_U
