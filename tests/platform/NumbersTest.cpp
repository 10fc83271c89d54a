#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

TEST(Numbers_Round, TiesGoToEven) {
    struct Case {
        double x;
        Int64 expected;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {-0.5, 0},
        {2.4999999, 2},
        {2.5000001, 3},
        {-2.5000001, -3},
        {1e15 + 0.5, 1000000000000000LL},  // exact tie on a large value
        {9007199254740993.0, 9007199254740992LL},
        {-9.2e18, -9200000000000000000LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::Round(c.x), c.expected) << c.x;
    }
}

TEST(Numbers_Round, OutOfRangeRaisesInvalidOp) {
    const double cases[] = {9.3e18, -9.3e18, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (const double x : cases) {
        EXPECT_THROW(rtl::Round(x), EInvalidOp) << x;
        EXPECT_THROW(rtl::Trunc(x), EInvalidOp) << x;
    }
}

TEST(Numbers_IntegerParts, TruncFracIntCeilFloor) {
    struct Case {
        double x;
        Int64 trunc;
        double frac;
        Int64 ceil, floor;
    };
    const Case cases[] = {
        {2.75, 2, 0.75, 3, 2},
        {-2.75, -2, -0.75, -2, -3},
        {3.0, 3, 0.0, 3, 3},
        {-0.25, 0, -0.25, 0, -1},
        {1e17, 100000000000000000LL, 0.0, 100000000000000000LL, 100000000000000000LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::Trunc(c.x), c.trunc) << c.x;
        EXPECT_DOUBLE_EQ(rtl::Int(c.x), static_cast<double>(c.trunc)) << c.x;
        EXPECT_DOUBLE_EQ(rtl::Frac(c.x), c.frac) << c.x;
        EXPECT_EQ(rtl::Ceil(c.x), c.ceil) << c.x;
        EXPECT_EQ(rtl::Floor(c.x), c.floor) << c.x;
    }
}

TEST(Numbers_RoundTo, BankersAndHalfAwayOnDecimalForm) {
    struct Case {
        double value;
        int digit;
        double roundTo, simpleRoundTo;
    };
    const Case cases[] = {
        {1.245, -2, 1.24, 1.25},  // stored just above the tie, judged as a tie
        {1.235, -2, 1.24, 1.24},
        {-1.235, -2, -1.24, -1.24},
        {1.234, -2, 1.23, 1.23},
        {2.675, -2, 2.68, 2.68},  // stored just below the tie
        {1.005, -2, 1.0, 1.01},
        {2.5, 0, 2.0, 3.0},
        {-2.5, 0, -2.0, -3.0},
        {1234567, 3, 1235000, 1235000},
        {1250, 2, 1200, 1300},
        {0.4, 1, 0, 0},
        {5, 1, 0, 10},
        {0.0001, -2, 0, 0},
        {123.456, -10, 123.456, 123.456},  // finer than the digits held: unchanged
        {0, -2, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(rtl::RoundTo(c.value, c.digit), c.roundTo) << c.value << " at " << c.digit;
        EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(c.value, c.digit), c.simpleRoundTo)
            << c.value << " at " << c.digit;
    }
    EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(10.125), 10.13);  // default two decimals
}

TEST(Numbers_MulDiv, WideIntermediateAndHalfAwayRounding) {
    constexpr Integer maxInt = std::numeric_limits<Integer>::max();
    struct Case {
        Integer a, b, c, expected;
    };
    const Case cases[] = {
        {10, 3, 4, 8},    // 7.5 -> 8
        {-10, 3, 4, -8},  // -7.5 -> -8
        {7, -1, 2, -4},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {maxInt, 2, 2, maxInt},  // the product does not fit 32 bits
        {maxInt, maxInt, maxInt, maxInt},
        {5, 1, 0, -1},            // division by zero
        {maxInt, maxInt, 1, -1},  // result does not fit
        {96, 120, 96, 120},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(Numbers_Compare, IsZeroAndSameValueTolerances) {
    EXPECT_TRUE(rtl::IsZero(1e-13));
    EXPECT_FALSE(rtl::IsZero(1e-11));
    EXPECT_TRUE(rtl::IsZero(0.01, 0.1));
    EXPECT_TRUE(rtl::SameValue(0.1 + 0.2, 0.3));
    EXPECT_TRUE(rtl::SameValue(1e20, 1e20 + 1e7));  // tolerance scales with magnitude
    EXPECT_FALSE(rtl::SameValue(1.0, 1.0001));
    EXPECT_TRUE(rtl::SameValue(1.0, 1.0001, 0.001));
    EXPECT_EQ(rtl::Max(3, 7), 7);
    EXPECT_EQ(rtl::Min(Int64{-3}, Int64{7}), -3);
    EXPECT_DOUBLE_EQ(rtl::Max(2.5, -1.0), 2.5);
}
