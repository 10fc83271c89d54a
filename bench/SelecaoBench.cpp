// The selection's SQL hook: a statement no entry concerns (aim: under 50 µs), the conditions of a
// 50 KB SELECT (IncluirFiltros, under 5 ms) and a statement with 50 sub-selects (under 20 ms). The
// tables' columns come from an SQLite file in the run's private folder, read once.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nFDQuery_U.h"
#include "datamodules/nSelecao_U.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"

namespace {

struct TAmbiente {
    TAmbiente() {
        const QString Arquivo = QDir(QDir::tempPath()).filePath(QStringLiteral("selecao.sdb"));
        QFile::remove(Arquivo);
        Con.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + Arquivo);
        Con.Open();
        Con.ExecSQL(
            QStringLiteral("create table CLIENTE (CODIGO integer, CODIGOEMPRESA integer, NOME varchar(20))"));
        Con.ExecSQL(
            QStringLiteral("create table FORNECEDOR (CODIGO integer, NOME varchar(20), ATIVO integer)"));
        Sel.SetFixa(QStringLiteral("CODIGOEMPRESA=1;2;5..9"));
        Sel.SetFixaBloqueio(QStringLiteral("-CODIGOEMPRESA=2") + QStringLiteral("\r\n") +
                            QStringLiteral("-CODIGOEMPRESA;CODIGOESTAB=(1;3);(5;7)"));
    }
    TFDConnection Con;
    TnSelecao Sel;
};

TAmbiente& Ambiente() {
    static TAmbiente A;
    return A;
}

void BM_GanchoSemEntradaAplicavel(benchmark::State& State) {
    TAmbiente& A = Ambiente();
    nUtil::GanchoConverterSQL.Definir(MakeEvent(&A.Sel, &TnSelecao::DoSQLConverte));
    TnFDQuery Q;
    Q.SetConnection(&A.Con);
    const QString SQL = QStringLiteral(
        "select F.CODIGO, F.NOME from FORNECEDOR F where F.ATIVO = 1 and F.NOME like 'A%' order by F.NOME");
    for (auto _ : State) {
        QString S = SQL;
        nUtil::PrepararSQL(&Q, S);
        benchmark::DoNotOptimize(S.constData());
    }
    nUtil::ReiniciarConverterSQL();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GanchoSemEntradaAplicavel)->Unit(benchmark::kMicrosecond);

void BM_IncluirFiltros50KB(benchmark::State& State) {
    TAmbiente& A = Ambiente();
    QStringList Colunas;
    QString SQL;
    for (int I = 0; SQL.size() < 50 * 1024; ++I) {
        Colunas << QStringLiteral("C.CAMPO_%1, 'texto (%1) where'").arg(I);
        SQL = QStringLiteral("select ") + Colunas.join(QStringLiteral(", ")) +
              QStringLiteral(", C.CODIGOEMPRESA from CLIENTE C where C.NOME <> '' order by C.NOME");
    }
    A.Sel.PrepararAllFixa(nullptr, SQL);
    for (auto _ : State) {
        const QString R = A.Sel.IncluirFiltros(SQL, nullptr, QString(), QString(), QString(), true);
        benchmark::DoNotOptimize(R.constData());
    }
    State.SetBytesProcessed(State.iterations() * SQL.size() * 2);
}
BENCHMARK(BM_IncluirFiltros50KB)->Unit(benchmark::kMillisecond);

void BM_Converter50SubSelects(benchmark::State& State) {
    TAmbiente& A = Ambiente();
    QStringList Colunas;
    for (int I = 0; I < 50; ++I) {
        Colunas << QStringLiteral("(select max(X.NOME) from CLIENTE X where X.CODIGO = C.CODIGO + %1) as S%1")
                       .arg(I);
    }
    const QString SQL =
        QStringLiteral("select ") + Colunas.join(QStringLiteral(", ")) + QStringLiteral(" from CLIENTE C");
    TnFDQuery Q;
    Q.SetConnection(&A.Con);
    QString Teste = SQL;
    A.Sel.DoSQLConverte(&Q, Teste);
    if (Teste.count(QStringLiteral("FROM CLIENTE X  WHERE( X.CODIGO")) != 50) {
        State.SkipWithError("the sub-selects did not get their conditions");
        return;
    }
    for (auto _ : State) {
        QString S = SQL;
        A.Sel.DoSQLConverte(&Q, S);
        benchmark::DoNotOptimize(S.constData());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Converter50SubSelects)->Unit(benchmark::kMillisecond);

}  // namespace
