#pragma once
// Helpers of the database tests: the connection parameters of scripts/test-env, errors as text,
// the entries of the framework's general and summary logs, and embedded Firebird files.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "core/nTipos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "data/util/nUtilDB/ScriptsSQL.h"
#include "platform/os/Process.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/PgConninfo.h"
#include "tests/support/TestUtil.h"

namespace bancoteste {

inline const QStringList NomesParametros = {QStringLiteral("DriverID"), QStringLiteral("Server"),
                                            QStringLiteral("Port"),     QStringLiteral("Database"),
                                            QStringLiteral("User_Name"), QStringLiteral("Password")};

inline void Configurar(TFDConnection& C, const dbdriver::TDriverParams& P) {
    for (const QString& Nome : NomesParametros) {
        if (P.Has(Nome)) {
            C.Params()->SetValue(Nome, P.Value(Nome));
        }
    }
}

// The PostgreSQL server of the test environment (TARNEX_TEST_PG; the test fails without it).
inline dbdriver::TDriverParams PgParams() {
    const auto P = testutil::PgParamsFromConninfo(testutil::RequireEnv("TARNEX_TEST_PG").toUtf8());
    return P ? *P : dbdriver::TDriverParams{};
}

// The error a call raises, as class name and message ("<none>" when it does not raise).
template <class F>
QString ErroDe(F&& Chamada) {
    try {
        Chamada();
    } catch (const Exception& E) {
        return QString::fromLatin1(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
    return QStringLiteral("<none>");
}

// The rows of Tabela as the connection sees them.
inline Integer Contar(TFDConnection& C, const QString& Tabela) {
    TFDQuery Q;
    Q.SetConnection(&C);
    Q.SQL()->SetText(QStringLiteral("select count(*) from ") + Tabela);
    Q.Open();
    return Q.Fields()->Fields(0)->AsInteger();
}

inline void LigarLogs() {
    nUtilLogar::LogGeral()->SetEh(true);
    nUtilLogar::LogSumario()->SetEh(true);
}
// The three logs decided off, whatever markers lie in the switch folder (TARNEX_TEST_LOGS).
inline void DesligarLogs() {
    nUtilLogar::LogGeral()->SetEh(false);
    nUtilLogar::LogSumario()->SetEh(false);
    nUtilLogar::LogTempo()->SetEh(false);
}

// The entries' texts (after time, elapsed time, counter and object); a line that does not start
// an entry continues the one before.
inline QStringList Entradas(const TnLogar& Log) {
    static const QRegularExpression Inicio(QStringLiteral(R"(^\d\d:\d\d:\d\d [0-9:,.#]+ \d{6} \$[0-9A-F]{16} \S+ )"));
    if (Log.EhLogarFileName().isEmpty()) {
        return {};
    }
    QStringList Linhas =
        rtl::codepage::Decode(testutil::ReadAll(Log.EhLogarFileName())).split(QStringLiteral("\r\n"));
    Linhas.removeFirst();  // "Versão: 2"
    Linhas.removeLast();
    QStringList R;
    for (const QString& Linha : Linhas) {
        const auto M = Inicio.match(Linha);
        if (M.hasMatch()) {
            R << Linha.mid(M.capturedLength());
        } else if (!R.isEmpty()) {
            R.last() += QStringLiteral("\r\n") + Linha;
        }
    }
    return R;
}
inline QStringList Geral() {
    return Entradas(*nUtilLogar::LogGeral());
}
inline QStringList Sumario() {
    return Entradas(*nUtilLogar::LogSumario());
}

// A new embedded Firebird file (WIN1252) at Caminho, with Comandos run on it.
inline void CriarFirebirdEmbutido(const QString& Caminho, const QStringList& Comandos) {
    QFile::remove(Caminho);
    auto C = dbdriver::Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                                {QStringLiteral("Database"), Caminho},
                                {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                                {QStringLiteral("CharacterSet"), QStringLiteral("WIN1252")},
                                {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});
    for (const QString& Comando : Comandos) {
        C->ExecuteDirect(Comando, nullptr);
    }
}

inline void ConfigurarFirebird(TFDConnection& C, const QString& Caminho) {
    C.SetDriverName(QStringLiteral("FB"));
    C.Params()->SetValue(QStringLiteral("Database"), Caminho);
    C.Params()->SetValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
}

// A test's databases gone: its PostgreSQL schema (when it made one) and its Firebird files.
inline void ApagarBancos(const QString& Esquema, const QStringList& Arquivos) {
    if (!Esquema.isEmpty()) {
        TFDConnection C;
        Configurar(C, PgParams());
        C.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
    }
    for (const QString& Arquivo : Arquivos) {
        QFile::remove(Arquivo);
    }
}

// "sql.zip" in the program folder with the scripts given as a Python list of (name, text), read
// again by the next script lookup.
inline void Scripts(const QString& Entradas) {
    const auto R = testutil::ExecutarPrograma(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys,zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                        "    for n,d in %1: z.writestr(n,d.encode('cp1252'))\n")
             .arg(Entradas),
         QDir(rtl::ProgramFolder()).filePath(QStringLiteral("sql.zip"))},
        QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(R.Codigo, 0) << R.Erros.toStdString();
    nUtilDB::ReiniciarScriptsSQL();
}

// The internal-use mode on: the marker file in the program folder, the switches read again.
inline QString MarcaUsoInterno() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("uso.interno");
}
inline void LigarUsoInterno() {
    QFile Marca(MarcaUsoInterno());
    ASSERT_TRUE(Marca.open(QIODevice::WriteOnly));
    Marca.close();
    nUtilConfig::ReiniciarConfig();
    nUtil::ReiniciarModos();
    ASSERT_TRUE(nUtil::EhUsoInterno());
}
// The marker gone and the modes, settings, logs and database kind as at start.
inline void RestaurarModos() {
    QFile::remove(MarcaUsoInterno());
    nUtil::ReiniciarModos();
    nUtilConfig::ReiniciarConfig();
    nUtilLogar::ReiniciarLogar();
    nTipos::ResetTipoConAtual();
}

// Another program attached to a Firebird server database while it lives: isql-fb, password in
// its environment. Pronto() tells whether it answered a first query.
class TIsqlAnexado {
public:
    TIsqlAnexado(const QString& Banco, const QString& Usuario, const QString& Senha) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("ISC_PASSWORD"), Senha);
        FIsql.setProcessEnvironment(Env);
        FIsql.setProcessChannelMode(QProcess::MergedChannels);
        FIsql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), Usuario, Banco});
        if (!FIsql.waitForStarted(10000)) {
            FSaida = "isql-fb (firebird3.0-utils) is needed";
            return;
        }
        FIsql.write("select 'pronto' from rdb$database;\n");
        while (!FSaida.contains("pronto") && FIsql.waitForReadyRead(10000)) {
            FSaida += FIsql.readAll();
        }
    }
    ~TIsqlAnexado() {
        if (FIsql.state() != QProcess::NotRunning) {
            FIsql.write("quit;\n");
            FIsql.closeWriteChannel();
            if (!FIsql.waitForFinished(10000)) {
                FIsql.kill();
                FIsql.waitForFinished();
            }
        }
    }
    TIsqlAnexado(const TIsqlAnexado&) = delete;
    TIsqlAnexado& operator=(const TIsqlAnexado&) = delete;
    bool Pronto() const { return FSaida.contains("pronto"); }
    const QByteArray& Saida() const { return FSaida; }

private:
    QProcess FIsql;
    QByteArray FSaida;
};

}  // namespace bancoteste
