// Name quoting over a catalogue of 100,000 names (one hash probe per name, no scan of the 364
// keywords), the tokenizer over 1 MB of column expressions, and alias lookups in a schema of
// 2,000 tables.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "query/npqClass.h"
#include "viewer/npqWords.h"

namespace {

// Catalogue-like names: mostly plain, some keywords, blanks, accents and dotted names.
const std::vector<QString>& CatalogueNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing more.
    static const std::vector<QString> Names = [] {
        const QString Samples[] = {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Order"),
                                   QStringLiteral("VALOR TOTAL"),    QStringLiteral("Descrição"),
                                   QStringLiteral("dbo.PEDIDO"),     QStringLiteral("SMALLDATETIME"),
                                   QStringLiteral("DT_EMISSAO"),     QStringLiteral("Nome")};
        std::vector<QString> List;
        List.reserve(100000);
        for (int I = 0; I < 100000; ++I) {
            const QString& Sample = Samples[I % 8];
            // Every third name is the bare sample and the others get a number: I = 9 gives
            // "Order", a keyword, while I = 1 gives "Order1", which is not the same word any more.
            // Keywords therefore turn up only among the bare names.
            List.push_back(I % 3 == 0 ? Sample : Sample + QString::number(I % 97));
        }
        return List;
    }();
    return Names;
}

void BM_QuoteKeyword100kNames(benchmark::State& State) {
    const std::vector<QString>& Names = CatalogueNames();
    // Called before the loop so that the first timed round does not pay for that load.
    npqWords::QuoteKeyword(Names[0], npqQuoteDouble);  // loads the keyword list
    for (auto _ : State) {
        for (const QString& Name : Names) {
            benchmark::DoNotOptimize(npqWords::QuoteKeyword(Name, npqQuoteDouble));
        }
    }
    // One round quotes the whole list, so the rate is given per name and not per round.
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Names.size()));
}
BENCHMARK(BM_QuoteKeyword100kNames)->Unit(benchmark::kMillisecond);

// 1 MB of expression lines of about 64 characters.
const QStringList& OneMegabyteOfExpressions() {
    static const QStringList Lines = [] {
        const QString Samples[] = {
            QStringLiteral("SUM(CLI.VALOR * 2) + MAX(PED.QTDE) - 1,5 AND [Data Inicial] <> \"x y\""),
            QStringLiteral("CASE WHEN A.B >= 10 THEN 'SIM' ELSE 'NAO' END / (COUNT(C.D) + 3.25)"),
            QStringLiteral("ITEM.PRECO*ITEM.QUANTIDADE-ITEM.DESCONTO<=ORDER_TOTAL OR X IS NULL")};
        QStringList L;
        qsizetype Size = 0;
        // Ends on the size reached, not on a number of lines. Size adds up characters without line
        // ends, and the last line may take it a little past 1,048,576.
        for (int I = 0; Size < 1024 * 1024; ++I) {
            L << Samples[I % 3];
            Size += L.back().size();
        }
        return L;
    }();
    return Lines;
}

void BM_Tokenize1MB(benchmark::State& State) {
    const QStringList& Lines = OneMegabyteOfExpressions();
    // Added up before the loop for the rate at the end, which counts one byte for each character,
    // so it reads as characters per second.
    qsizetype Characters = 0;
    for (const QString& Line : Lines) {
        Characters += Line.size();
    }
    // The same object is passed to every round, so building and freeing it stays out of the loop.
    npqWords::TnpqTokens Tokens;
    for (auto _ : State) {
        benchmark::DoNotOptimize(npqWords::Tokenize(Lines, Tokens));
    }
    State.SetBytesProcessed(State.iterations() * Characters);
}
BENCHMARK(BM_Tokenize1MB)->Unit(benchmark::kMillisecond);

// A schema with just enough for the lookup: CreateTable makes a table with its three names and no
// fields.
class TBenchSchema : public TnpqSchema {
public:
    Integer CreateTable(const QString& sDatabaseName, const QString& sTableName,
                        const QString& sTableAlias) override {
        auto Table = std::make_unique<TnpqDataModelTable>();
        Table->SetDatabaseName(sDatabaseName);
        Table->SetTableName(sTableName);
        Table->SetTableAlias(sTableAlias);
        // Ownership passes to the schema here, so the unique_ptr must let go of the table first.
        // The result of AddTable is passed on to the caller.
        return AddTable(Table.release());
    }
};

void BM_TableAliasLookup2000Tables(benchmark::State& State) {
    TBenchSchema Schema;
    std::vector<QString> Aliases;
    // Table name and alias differ in letter case, "TABELA_5" and "Tabela_5", and the text looked
    // up later, "tabela_5", equals neither of them exactly.
    for (int I = 0; I < 2000; ++I) {
        Aliases.push_back(QStringLiteral("Tabela_%1").arg(I));
        Schema.CreateTable(QStringLiteral("BASE"), Aliases.back().toUpper(), Aliases.back());
    }
    // Looked up in another letter case, as user texts name them.
    std::vector<QString> Wanted;
    // The lower-case texts are prepared in advance, so the loop times the lookup and not the
    // making of its argument.
    for (const QString& A : Aliases) {
        Wanted.push_back(A.toLower());
    }
    std::size_t I = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Schema.GetTableAliasIndex(Wanted[I]));
        I = (I * 7 + 1) % Wanted.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TableAliasLookup2000Tables);

}  // namespace
