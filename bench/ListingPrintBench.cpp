// A definition's result set printed as a listing into a 300 dpi PDF file printer: 10,000
// records of 6 fields, all fetched before the runs (SQLite, buffered), the print dialog answered
// OK without a window. Records per second over whole jobs (goal: at least 2,000 on one core;
// measured about 4,300, 173 pages in 2.3 s).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/support/BenchApplication.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqPrint.h"

namespace {

constexpr int Records = 10000;

// Confirms every window (the print dialog) without showing it.
class TConfirmAll : public THeadlessInteraction {
protected:
    TModalResult DoShowModal(TModalWindow&) override { return mrOk; }
};

void BM_ListingToPdf10000(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    QTemporaryDir Dir;
    const QString Pdf = QDir(Dir.path()).filePath("listagem.pdf");
    rtl::ResetPrinters();
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    rtl::AddFilePrinter("PDF", Pdf, pkGraphic, 300);

    TFDConnection Con;
    Con.Params()->SetText("DriverID=SQLite\nDatabase=" + QDir(Dir.path()).filePath("lista.db"));
    Con.Open();
    Con.ExecSQL("create table LISTA (ID integer, NOME varchar(40), CIDADE varchar(30), VALOR double precision, "
                "DATA varchar(10), OBS varchar(60))");
    Con.ExecSQL(QStringLiteral("insert into LISTA with recursive N(I) as (select 1 union all select I + 1 from N "
                               "where I < %1) select I, 'Cliente ' || I, 'Cidade ' || (I % 97), I * 1.25, "
                               "'2024-01-' || (10 + I % 18), 'Observação do registro ' || I from N")
                    .arg(Records));
    TFDQuery Query;
    Query.SetConnection(&Con);
    Query.SQL()->SetText("select * from LISTA order by ID");
    Query.Open();
    Query.FetchAll();
    const Integer Widths[] = {6, 24, 16, 12, 10, 30};
    for (Integer F = 0; F < Query.FieldCount(); ++F) {
        Query.Fields()->Fields(F)->SetDisplayWidth(Widths[F]);
    }

    TnpqPowerQuery Def;
    Def.SetDataQuery(&Query);
    Def.Page()->SetTitleCaption("Listagem de clientes");
    Def.Page()->SetHeaderCaption("Cabeçalho");
    Def.Page()->SetFooterCaption("Rodapé");

    TConfirmAll Confirm;
    const rtl::TInteractionGuard Guard(Confirm);
    for (auto _ : State) {
        if (!npqPrint::PrintQuery(&Def, 1, Records, nullptr, nullptr)) {
            State.SkipWithError("the listing was not printed");
            break;
        }
    }
    State.counters["pages"] = Def.PageNo();
    State.counters["pdf_kb"] = static_cast<double>(QFile(Pdf).size()) / 1024.0;
    State.SetItemsProcessed(State.iterations() * Records);
    rtl::ResetPrinters();
}
BENCHMARK(BM_ListingToPdf10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
