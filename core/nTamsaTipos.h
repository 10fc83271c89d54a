#pragma once
// The agenda integration's types: the filter that names agenda occurrences to write off or reopen
// (company, establishment, tax and period), and the step that triggers the hand-over
// (TnTamsaBaixasAutomaticaAcao, core/nTipos.h).
//
//   TFiltroBaixaAutomatica F;
//   F.NomeInterno = "FolhaPagamento";
//   F.CodigoEmpresa = 12;                      // the others stay without a value
#include <QString>

#include "core/nNullable.h"
#include "core/nTipos.h"

struct TFiltroBaixaAutomatica {
    QString NomeInterno;
    Nullable<Integer> CodigoEmpresa;
    Nullable<Integer> CodigoEstab;
    Nullable<Integer> CodigoImposto;
    Nullable<Integer> VariacaoImposto;
    Nullable<TDateTime> DataVencimento;
    Nullable<TDateTime> CompetenciaInicial;
    Nullable<TDateTime> CompetenciaFinal;
    TnPerModulo Modulo{};
};
