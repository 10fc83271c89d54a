#pragma once
// The connection module of a benchmark: data library initialised, logs off, the after-connect
// checks that read the server (conversion lock, Firebird transaction counter and versions, the
// character set) skipped, the connection given the driver parameters. Not connected.
#include <memory>

#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/drivers/Driver.h"

namespace benchdb {

// The data library started and the logs made but off.
inline void IniciarDadosSemLogs() {
    nData::Inicializar();
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(false);
    nUtilLogar::LogSumario()->SetEh(false);
}

inline std::unique_ptr<TnDMConexao> NovoModuloConexao(const dbdriver::TDriverParams& P) {
    IniciarDadosSemLogs();
    auto M = std::make_unique<TnDMConexao>();
    M->ModoTeste = true;
    M->TransacoesVerificadas = true;
    M->VersaoBibliotecaCliente = QStringLiteral("-");
    M->CharsetVerificado = true;
    for (const char* Nome :
         {"DriverID", "Server", "Port", "Database", "User_Name", "Password", "CharacterSet"}) {
        if (P.Has(QString::fromLatin1(Nome))) {
            M->nSQLConnection->Params()->SetValue(QString::fromLatin1(Nome),
                                                  P.Value(QString::fromLatin1(Nome)));
        }
    }
    return M;
}

// NovoModuloConexao connected and made the program's connection module, with a program SQL module
// (nDMSQLDataSet_U::nDMSQLDataSet, kept for the run); Consultas counts the queries the connection
// opens.
inline std::unique_ptr<TnDMConexao> NovoModuloPrograma(const dbdriver::TDriverParams& P, int& Consultas) {
    auto M = NovoModuloConexao(P);
    M->nSQLConnection->Open();
    M->nSQLConnection->SetTrace([&Consultas](const TFDTraceInfo& Info) {
        if (Info.Kind == TFDTraceKind::Open) {
            ++Consultas;
        }
    });
    nDMConexao_U::nDMConexao = M.get();
    static const auto SQL = std::make_unique<TnDMSQLDataSet>();
    nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
    return M;
}

}  // namespace benchdb
