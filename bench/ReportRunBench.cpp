// A report run into the page store: a listing of three labels a detail, page header and page
// footer (with "@PAGECOUNT" the run makes a counting pass first), in cursor mode over an
// in-memory table and in query mode on embedded Firebird. Counters: pages/s and records/s, and
// the process's resident memory before the run (the rows loaded) and at its peak afterwards.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "tests/support/ReportCursorModel.h"
#include "viewer/nrwPreview.h"

namespace {

double ResidentMB() {
    QFile F(QStringLiteral("/proc/self/statm"));
    if (!F.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> Fields = F.readAll().split(' ');
    return Fields.size() > 1 ? double(Fields[1].toLongLong() * sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

double PeakMB() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_maxrss) / 1024;
}

// Margins 0, Letter: page header 40, detail 16 (62 a page), page footer 20.
void Layout(TnrwReport& R, bool PageCount) {
    for (const auto Margin : {&TnpqPage::SetMarginTop, &TnpqPage::SetMarginBottom, &TnpqPage::SetMarginLeft,
                              &TnpqPage::SetMarginRight}) {
        (R.Page()->*Margin)(0);
    }
    R.ClearSections(false);
    const auto Band = [&R](Integer Slot, Integer Position) {
        TnpqSection* S = R.GetSections(Slot);
        S->IsActive = true;
        S->SetPosition(Position);
    };
    Band(1, 40);
    R.AddLabel(QStringLiteral("Titulo"), QStringLiteral("Vendas"), true, 10, 10, 20, 300);
    Band(8, 56);
    R.AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 10, 41, 14, 60);
    R.AddLabel(QStringLiteral("Cliente"), QStringLiteral("[CLIENTE]"), true, 80, 41, 14, 300);
    R.AddLabel(QStringLiteral("Valor"), QStringLiteral("[VALOR]"), true, 400, 41, 14, 120);
    Band(50, 76);
    R.AddLabel(QStringLiteral("Pagina"),
               PageCount ? QStringLiteral("Página @PAGENO de @PAGECOUNT") : QStringLiteral("Página @PAGENO"), true, 10,
               58, 16, 300);
    R.SetDisplayParams(false);
}

void Run(benchmark::State& State, TnrwReport& R, TnrwPreview& Preview, Integer Records, double Before) {
    for (auto _ : State) {
        if (!R.Execute(QString())) {
            State.SkipWithError("the run failed");
            return;
        }
    }
    const double Pages = double(Preview.Store().fPageCount);
    State.counters["pages/s"] = benchmark::Counter(Pages * double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["records/s"] =
        benchmark::Counter(double(Records) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["rss_rows_MB"] = Before;
    State.counters["peak_MB"] = PeakMB();
}

// Args: records, "@PAGECOUNT" (0 or 1).
void BM_RunCursorMemTable(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const auto Records = static_cast<Integer>(State.range(0));
    TkbmMemTable Table;
    Table.SetName(QStringLiteral("VENDAS"));
    Table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Table.FieldDefs()->Add(QStringLiteral("CLIENTE"), ftString, 40);
    Table.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
    Table.CreateTable();
    Table.Open();
    for (Integer I = 1; I <= Records; ++I) {
        Table.Append();
        Table.Fields()->Fields(0)->SetAsInteger(I);
        Table.Fields()->Fields(1)->SetAsString(QStringLiteral("Cliente %1").arg(I % 97));
        Table.Fields()->Fields(2)->SetAsFloat(I * 1.25);
        Table.Post();
    }
    TMemCursorModel Model;
    Model.Tables = {&Table};
    TnrwPreview Preview;
    Preview.Store().OnAbrir = nullptr;
    TnrwReport R;
    R.SetDataModel(&Model);
    R.SetUseTable(nrwCursor);
    R.SetPreview(&Preview);
    Layout(R, State.range(1) != 0);
    Run(State, R, Preview, Records, ResidentMB());
}
BENCHMARK(BM_RunCursorMemTable)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// Args: records, "@PAGECOUNT" (0 or 1).
void BM_RunQueryFirebird(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TnpqPowerQuery::InstallSelectBuilder();
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    const auto Records = static_cast<Integer>(State.range(0));
    const QString Path = benchdb::FirebirdPath("execucao.fdb");
    {
        QFile::remove(Path);
        dbdriver::Connect(benchdb::FirebirdParams(Path, true))
            ->ExecuteDirect(QStringLiteral("create table VENDAS (ID integer not null primary key, "
                                           "CLIENTE varchar(40), VALOR numeric(15,2))"),
                            nullptr);
        auto Db = dbdriver::Connect(benchdb::FirebirdParams(Path));
        Db->ExecuteDirect(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                         "insert into VENDAS values (:i, 'Cliente ' || mod(:i, 97), :i * 1.25); "
                                         "i = i + 1; end end")
                              .arg(Records),
                          nullptr);
    }
    TForm Form(nullptr);
    auto* Base = new TnSQLConnection(&Form);
    Base->SetName(QStringLiteral("BASE"));
    benchdb::ConfigurarFirebird(*Base, Path);
    Base->Open();
    TnpqDBXDataModel Model;
    TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
    T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
    T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
    T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
    TFDQuery DataSet;
    DataSet.SetName(QStringLiteral("Dados"));
    DataSet.SetConnection(Base);
    TnrwPreview Preview;
    Preview.Store().OnAbrir = nullptr;
    TnrwReport R;
    R.SetDataModel(&Model);
    R.SetDataQuery(&DataSet);
    R.SetPreview(&Preview);
    TnpqQuery* Q = R.GetQueries(0);
    Q->AddTable(QStringLiteral("VENDAS"), QStringLiteral("VENDAS"));
    for (const char* C : {"ID", "CLIENTE", "VALOR"}) {
        TnpqQueryValue* V = Q->Values(Q->AddValue(QStringLiteral("VENDAS"), QString::fromLatin1(C), QString::fromLatin1(C)));
        V->SetValueAlias(QString::fromLatin1(C));
        if (V->ValueAlias() == QLatin1String("ID")) {
            V->SetSort(npqSortAscending);
        }
    }
    Layout(R, State.range(1) != 0);
    // The rows are read once before measuring, so the figure before the run holds them.
    if (!R.Execute(QString())) {
        State.SkipWithError("the first run failed");
        return;
    }
    Run(State, R, Preview, Records, ResidentMB());
    DataSet.Close();
    Base->Close();
}
BENCHMARK(BM_RunQueryFirebird)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
