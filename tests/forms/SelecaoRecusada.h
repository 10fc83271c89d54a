#pragma once
// A selection module whose dialog is cancelled, on a connection module that is the process's
// for the life of the object.
//
//   TConexaoSelecaoRecusada Ambiente;
//   Ambiente.Selecao->CriarParam("CodigoEmpresa", QVariant());   // a selection to ask for
#include "data/connection/nDMConexao_U.h"
#include "datamodules/nDMSelecao_U.h"

class TDMSelecaoRecusada : public TnDMSelecao {
public:
    int Perguntas = 0;
    bool ShowSelecionar(const QStringList&) override {
        ++Perguntas;
        return false;
    }
};

struct TConexaoSelecaoRecusada {
    TnDMConexao Conexao{nullptr};
    TDMSelecaoRecusada* Selecao = nullptr;

    TConexaoSelecaoRecusada() {
        nDMConexao_U::nDMConexao = &Conexao;
        Selecao = new TDMSelecaoRecusada;
        Conexao.SetDMSelecao(Selecao);
    }
    ~TConexaoSelecaoRecusada() {
        nDMConexao_U::nDMConexao = nullptr;
        Conexao.SetDMSelecao(nullptr);
        delete Selecao;
    }
    TConexaoSelecaoRecusada(const TConexaoSelecaoRecusada&) = delete;
    TConexaoSelecaoRecusada& operator=(const TConexaoSelecaoRecusada&) = delete;
};
