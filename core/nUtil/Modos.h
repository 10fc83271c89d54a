#pragma once
// Run modes, temporary folder and command line of the utility unit: the bodies live in
// nUtilMini (core/nUtilMini/Modos.h); the wrappers of three switches are added here.
#include "core/nUtilMini/Modos.h"

namespace nUtil {
using nUtilMini::DefinirDirTemp;
using nUtilMini::DefinirGetCmdLineArgProc;
using nUtilMini::DefinirModoExecucao;
using nUtilMini::EhCloud;
using nUtilMini::EhCloudComTela;
using nUtilMini::EhCloudSemTela;
using nUtilMini::EhExecucaoAutomatica;
using nUtilMini::EhExecutorJobs;
using nUtilMini::EhJob;
using nUtilMini::EhModoExecucao7;
using nUtilMini::EhSemDesktop;
using nUtilMini::EhSemInterface;
using nUtilMini::EhServidor;
using nUtilMini::EhServidorComTela;
using nUtilMini::EhServidorSemTela;
using nUtilMini::EhUsoInterno;
using nUtilMini::GetCmdLineArg;
using nUtilMini::ModoExecucao;
using nUtilMini::PegarDirTemp;
using nUtilMini::PodeGravarIniParams;
using nUtilMini::ReiniciarModos;
using nUtilMini::TemPathLog;
using nUtilMini::TGetCmdLineArgProc;
using nUtilMini::TModoExecucao;

// The switches of the same names, asked at every call.
bool EhProcurarVencimentoAntecipaPosterga();
bool EhNovoPapira();
bool LogJobs();
}  // namespace nUtil
