#pragma once
// What the record-form benchmarks share: the libraries started once and an action with every
// right, as a record form needs one.
#include <QString>

#include "bench/support/BenchApplication.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFramesInicializacao.h"
#include "ui/nActionList_U.h"

namespace tarnexbench {

inline void IniciarFormularios() {
    EnsureApplication();
    nData::Inicializar();
    nDataModules::Inicializar();
    nForms::Inicializar();
    nFrames::Inicializar();
}

struct TAcaoCompleta {
    TAcaoCompleta() {
        Lista.OnPegarDireito = [](TObject*, TnAction*, Word& ADireito) { ADireito = nActionList_U::DireitoTotal; };
        Acao.SetName(QStringLiteral("actBench"));
        Acao.SetActionList(&Lista);
        Acao.SetControlaDireito(true);
    }
    TnActionList Lista;
    TnAction Acao{&Lista};
};

}  // namespace tarnexbench
