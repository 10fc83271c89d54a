#pragma once
// A data model of 30 tables (TAB0 .. TAB29 as T0 .. T29) of 20 text fields each (CAMPO0 ..
// CAMPO19 as Campo0 .. Campo19), for the query-model benchmarks.
#include <memory>

#include "query/npqClass.h"

inline std::unique_ptr<TnpqModel> WideModel() {
    auto Model = std::make_unique<TnpqModel>();
    for (int T = 0; T < 30; ++T) {
        TnpqTable* Table = Model->Tables(Model->CreateTable(
            QStringLiteral("BASE"), QStringLiteral("TAB%1").arg(T), QStringLiteral("T%1").arg(T)));
        for (int F = 0; F < 20; ++F) {
            TnpqField* Field = Table->Fields(Table->CreateField(
                QStringLiteral("CAMPO%1").arg(F), QStringLiteral("Campo%1").arg(F), ftString, 30));
            Field->SetCaption(QStringLiteral("Campo %1").arg(F));
        }
    }
    return Model;
}
