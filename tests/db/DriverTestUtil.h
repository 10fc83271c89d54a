#pragma once
// Helpers of the driver backends' tests: errors raised, rows fetched, values compared.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/drivers/Driver.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"

namespace drivertest {

// Runs Body and hands back the driver error it raised.
inline dbdriver::EDriverError ErrorOf(const std::function<void()>& Body) {
    try {
        Body();
    } catch (const dbdriver::EDriverError& E) {
        return E;
    }
    ADD_FAILURE() << "no driver error";
    return dbdriver::EDriverError::Layer(QString(), 0, QString());
}

inline std::vector<TRecordValues> FetchAll(dbdriver::TDriverStatement& Statement) {
    std::vector<TRecordValues> Rows;
    while (Statement.Fetch(Rows, 100) > 0) {
    }
    return Rows;
}

// Prepares, executes and fetches SQL in a read-only transaction of its own.
inline std::vector<TRecordValues> Select(dbdriver::TDriverConnection& Connection, const QString& SQL,
                                         const std::vector<dbdriver::TParamValue>& Values = {}) {
    auto Transaction = Connection.NewTransaction();
    Transaction->Start({.ReadOnly = true});
    auto Statement = Connection.NewStatement();
    Statement->Prepare(SQL, Transaction.get());
    Statement->Execute(*Transaction, Values);
    std::vector<TRecordValues> Rows = FetchAll(*Statement);
    Transaction->Commit();
    return Rows;
}

// Same neutral form and value (dates to the nanosecond of a day, TBcd by value and scale).
inline void ExpectSame(const QVariant& Actual, const QVariant& Expected) {
    ASSERT_EQ(Actual.metaType(), Expected.metaType())
        << Actual.metaType().name() << " / " << Expected.metaType().name();
    if (Expected.metaType() == QMetaType::fromType<TDateTime>()) {
        EXPECT_NEAR(Actual.value<TDateTime>().Value, Expected.value<TDateTime>().Value, 1e-9);
    } else if (Expected.metaType() == QMetaType::fromType<TBcd>()) {
        EXPECT_EQ(rtl::BcdToStr(Actual.value<TBcd>()), rtl::BcdToStr(Expected.value<TBcd>()));
        EXPECT_EQ(Actual.value<TBcd>().Scale, Expected.value<TBcd>().Scale);
    } else if (Expected.metaType() == QMetaType::fromType<Currency>()) {
        EXPECT_EQ(Actual.value<Currency>(), Expected.value<Currency>());
    } else {
        EXPECT_EQ(Actual, Expected);
    }
}

}  // namespace drivertest
