#pragma once
// A database of the test's own for the tests that read the catalog (whose queries see the public
// schema of the current PostgreSQL database): an embedded Firebird file (WIN1252) or a PostgreSQL
// database made and dropped with the fixture, the given statements run on it, the connection
// module connected to it (nDMConexao_U::nDMConexao) and the program's SQL module
// (nDMSQLDataSet_U::nDMSQLDataSet).
#include <unistd.h>

#include <QFile>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/FDConnection.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace bancoteste {

// The boxes shown, through the question hook the message dialogs fill (RegistrarCaixa).
inline QStringList Caixas;
inline Integer RegistrarCaixa(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

class TBancoCatalogo {
public:
    TBancoCatalogo(bool PostgreSQL, const QStringList& Comandos) : FPostgreSQL(PostgreSQL) {
        static int Sequencia = 0;
        ++Sequencia;
        if (PostgreSQL) {
            FBanco = QStringLiteral("cat_%1_%2").arg(getpid()).arg(Sequencia);
            {
                TFDConnection Pg;
                bancoteste::Configurar(Pg, bancoteste::PgParams());
                Pg.ExecSQL(QStringLiteral("drop database if exists %1").arg(FBanco));
                Pg.ExecSQL(QStringLiteral("create database %1").arg(FBanco));
            }
            TFDConnection Pg;
            Configurar(Pg);
            for (const QString& C : Comandos) {
                Pg.ExecSQL(C);
            }
        } else {
            FBanco = testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
                     QStringLiteral("/cat_%1_%2.fdb").arg(getpid()).arg(Sequencia);
            bancoteste::CriarFirebirdEmbutido(FBanco, Comandos);
        }
        DM = std::make_unique<TnDMConexao>();
        DM->ModoTeste = true;
        DM->TransacoesVerificadas = true;
        DM->VersaoBibliotecaCliente = QStringLiteral("-");
        // The test databases have the server's C locale; the character-set check has tests of its own.
        DM->CharsetVerificado = true;
        Configurar(*DM->nSQLConnection);
        nDMConexao_U::nDMConexao = DM.get();
        // Connecting sets the current database kind.
        DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
    }
    ~TBancoCatalogo() {
        SQL.reset();
        DM.reset();
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
        if (FPostgreSQL) {
            TFDConnection Pg;
            bancoteste::Configurar(Pg, bancoteste::PgParams());
            Pg.ExecSQL(QStringLiteral("drop database if exists %1 with (force)").arg(FBanco));
        } else {
            QFile::remove(FBanco);
        }
        nTipos::ResetTipoConAtual();
    }
    TBancoCatalogo(const TBancoCatalogo&) = delete;
    TBancoCatalogo& operator=(const TBancoCatalogo&) = delete;

    bool PostgreSQL() const { return FPostgreSQL; }
    // Another connection (or connection module's connection) to the same database.
    template <class C>
    void Configurar(C& Con) const {
        if (FPostgreSQL) {
            bancoteste::Configurar(Con, bancoteste::PgParams());
            Con.Params()->SetValue(QStringLiteral("Database"), FBanco);
        } else {
            bancoteste::ConfigurarFirebird(Con, FBanco);
        }
    }

    std::unique_ptr<TnDMConexao> DM;
    std::unique_ptr<TnDMSQLDataSet> SQL;

private:
    bool FPostgreSQL;
    QString FBanco;
};

}  // namespace bancoteste
