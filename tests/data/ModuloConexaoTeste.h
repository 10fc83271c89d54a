#pragma once
// A connection module (TnDMConexao, in nDMConexao_U::nDMConexao) on a database of its own for
// the data-module tests: an embedded Firebird file or a PostgreSQL schema of scripts/test-env,
// made with the given statements. "{s}" in a statement or table name is the schema prefix
// (empty on Firebird, "schema." on PostgreSQL).
#include <unistd.h>

#include <QFile>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/db/FDConnection.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace moduloteste {

// public.OPCAOSISTEMA is one table for every test process on the server: a PostgreSQL advisory
// lock, held from its creation until it is dropped, keeps the processes from sharing it. Fixtures
// of one process nest on one lock.
class TTravaOpcoesPublicas {
public:
    static void Adquirir() {
        if (FContagem++ == 0) {
            FConexao = std::make_unique<TFDConnection>();
            bancoteste::Configurar(*FConexao, bancoteste::PgParams());
            // The lock is waited for: without Wait the statement gives up at once.
            FConexao->TxOptions()->Wait = true;
            FConexao->ExecSQL(QStringLiteral("select pg_advisory_lock(7340211)"));
        }
    }
    static void Liberar() {
        if (--FContagem == 0) {
            FConexao->ExecSQL(QStringLiteral("select pg_advisory_unlock(7340211)"));
            FConexao.reset();
        }
    }

private:
    static inline int FContagem = 0;
    static inline std::unique_ptr<TFDConnection> FConexao;
};

class TBancoModulo {
public:
    TBancoModulo(bool PostgreSQL, const QStringList& Comandos) : FPostgreSQL(PostgreSQL) {
        static int Sequencia = 0;
        ++Sequencia;
        if (PostgreSQL) {
            FEsquema = QStringLiteral("dmc_%1_%2").arg(getpid()).arg(Sequencia);
            TFDConnection Pg;
            bancoteste::Configurar(Pg, bancoteste::PgParams());
            Pg.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(FEsquema));
            Pg.ExecSQL(QStringLiteral("create schema %1").arg(FEsquema));
            for (const QString& Comando : Comandos) {
                Pg.ExecSQL(Texto(Comando));
            }
        } else {
            FArquivo = testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
                       QStringLiteral("/dmmod_%1_%2.fdb").arg(getpid()).arg(Sequencia);
            QStringList Prontos;
            for (const QString& Comando : Comandos) {
                Prontos << Texto(Comando);
            }
            bancoteste::CriarFirebirdEmbutido(FArquivo, Prontos);
        }
        DM = std::make_unique<TnDMConexao>();
        DM->ModoTeste = true;
        // The Firebird version checks after connect are covered elsewhere.
        DM->TransacoesVerificadas = true;
        DM->VersaoBibliotecaCliente = QStringLiteral("-");
        // The test server's database has the C locale; the character-set check has tests of its own.
        DM->CharsetVerificado = true;
        if (PostgreSQL) {
            bancoteste::Configurar(*DM->nSQLConnection, bancoteste::PgParams());
        } else {
            bancoteste::ConfigurarFirebird(*DM->nSQLConnection, FArquivo);
        }
        nDMConexao_U::nDMConexao = DM.get();
    }
    ~TBancoModulo() {
        DM.reset();
        if (FOpcoesPublicas) {
            TFDConnection Pg;
            bancoteste::Configurar(Pg, bancoteste::PgParams());
            Pg.ExecSQL(QStringLiteral("drop table if exists public.OPCAOSISTEMA"));
            TTravaOpcoesPublicas::Liberar();
        }
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
        bancoteste::ApagarBancos(FEsquema, FArquivo.isEmpty() ? QStringList() : QStringList{FArquivo});
        nTipos::ResetTipoConAtual();
    }
    TBancoModulo(const TBancoModulo&) = delete;
    TBancoModulo& operator=(const TBancoModulo&) = delete;

    bool PostgreSQL() const { return FPostgreSQL; }
    // The system options table OPCAOSISTEMA (TEMPOCTMILSEG) under its plain name, holding one row
    // with Valor (an SQL literal); on PostgreSQL in the public schema, dropped with the fixture.
    void CriarOpcoes(const QString& Valor) {
        TFDConnection C;
        if (FPostgreSQL) {
            if (!FOpcoesPublicas) {
                TTravaOpcoesPublicas::Adquirir();
                FOpcoesPublicas = true;
            }
            bancoteste::Configurar(C, bancoteste::PgParams());
            C.ExecSQL(QStringLiteral("drop table if exists public.OPCAOSISTEMA"));
        } else {
            bancoteste::ConfigurarFirebird(C, FArquivo);
        }
        C.ExecSQL(QStringLiteral("create table OPCAOSISTEMA (TEMPOCTMILSEG integer)"));
        C.ExecSQL(QStringLiteral("insert into OPCAOSISTEMA values (%1)").arg(Valor));
    }
    // Comando with "{s}" replaced by the schema prefix.
    QString Texto(const QString& Comando) const {
        QString R = Comando;
        return R.replace(QStringLiteral("{s}"), FEsquema.isEmpty() ? QString() : FEsquema + u'.');
    }
    // Opens the module's connection; on PostgreSQL plain table names then reach the schema.
    void AbrirNoEsquema() {
        DM->nSQLConnection->Open();
        if (FPostgreSQL) {
            DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") + FEsquema);
        }
    }
    // Another connection to the same database.
    void Configurar(TFDConnection& C) const {
        if (FPostgreSQL) {
            bancoteste::Configurar(C, bancoteste::PgParams());
        } else {
            bancoteste::ConfigurarFirebird(C, FArquivo);
        }
    }
    // The rows of Tabela ("{s}" allowed) seen from a connection of its own.
    Integer Contar(const QString& Tabela) const {
        TFDConnection C;
        Configurar(C);
        return bancoteste::Contar(C, Texto(Tabela));
    }

    std::unique_ptr<TnDMConexao> DM;

private:
    bool FPostgreSQL;
    bool FOpcoesPublicas = false;
    QString FEsquema;
    QString FArquivo;
};

inline std::string NomeBanco(const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? "PostgreSQL" : "Firebird";
}

}  // namespace moduloteste
