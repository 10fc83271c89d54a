#pragma once
// One empty test database of each backend the suites run statements on: an embedded Firebird file
// (TARNEX_TEST_FB_DIR), a private schema on the test environment's PostgreSQL server (made the
// search path of each connection opened on it) and an SQLite file in the run's TMPDIR. The
// database is dropped with the object. Tests fail, never skip, without the test environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "core/nTipos.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

namespace tresbancos {

enum class TBanco { Firebird, PostgreSQL, SQLite };

inline const char* NomeBanco(TBanco B) {
    return B == TBanco::Firebird ? "Firebird" : B == TBanco::PostgreSQL ? "PostgreSQL" : "SQLite";
}

// For INSTANTIATE_TEST_SUITE_P(..., ::testing::Values(...), tresbancos::NomeParametro).
inline std::string NomeParametro(const ::testing::TestParamInfo<TBanco>& Info) {
    return NomeBanco(Info.param);
}

class TBancoTeste {
public:
    explicit TBancoTeste(TBanco ABanco, const QString& ABase) : Banco(ABanco) {
        static int Sequencia = 0;
        const QString Nome = QStringLiteral("%1_%2_%3").arg(ABase).arg(getpid()).arg(++Sequencia);
        switch (Banco) {
            case TBanco::Firebird:
                Arquivo = testutil::RequireEnv("TARNEX_TEST_FB_DIR") + u'/' + Nome + QStringLiteral(".fdb");
                Parametros = drivertest::NewFBDatabase(Arquivo);
                break;
            case TBanco::PostgreSQL: {
                Esquema = Nome.toLower();
                Parametros = drivertest::PGConnectionText();
                TFDConnection C;
                C.Params()->SetText(Parametros);
                C.ExecSQL(QStringLiteral("create schema ") + Esquema);
                break;
            }
            case TBanco::SQLite:
                Arquivo = testutil::TempPath(Nome + QStringLiteral(".db"));
                QFile::remove(Arquivo);
                Parametros = QStringLiteral("DriverID=SQLite\nDatabase=") + Arquivo;
                break;
        }
    }
    ~TBancoTeste() {
        if (!Esquema.isEmpty()) {
            TFDConnection C;
            C.Params()->SetText(Parametros);
            C.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
        }
        if (!Arquivo.isEmpty()) {
            QFile::remove(Arquivo);
        }
    }
    TBancoTeste(const TBancoTeste&) = delete;
    TBancoTeste& operator=(const TBancoTeste&) = delete;

    // The database kind whose literals the backend reads (SQLite takes Firebird's).
    TTipoCon Tipo() const { return Banco == TBanco::PostgreSQL ? TTipoCon::PostgreSQL : TTipoCon::FireBird; }
    // A text column that compares by code unit on every backend.
    QString Texto(int Tamanho) const {
        return QStringLiteral("varchar(%1)").arg(Tamanho) +
               (Banco == TBanco::PostgreSQL ? QStringLiteral(" collate \"C\"") : QString());
    }
    // The connection's parameters on this database; Abrir opens it and sets the search path.
    void Configurar(TFDConnection& C) const { C.Params()->SetText(Parametros); }
    void Abrir(TFDConnection& C) const {
        C.Open();
        if (!Esquema.isEmpty()) {
            C.ExecSQL(QStringLiteral("set search_path to ") + Esquema);
        }
    }
    // Statements run on a connection of its own, committed.
    void Executar(const QStringList& Comandos) const {
        TFDConnection C;
        Configurar(C);
        Abrir(C);
        for (const QString& Comando : Comandos) {
            C.ExecSQL(Comando);
        }
    }

    const TBanco Banco;

private:
    QString Parametros;
    QString Arquivo;
    QString Esquema;
};

}  // namespace tresbancos
