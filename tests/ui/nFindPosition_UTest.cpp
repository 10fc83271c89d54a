// TCusStringList: sorting and searching compare case-sensitively and by code.
#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"
#include "ui/nFindPosition_U.h"

TEST(nFindPosition_UTest, SortedListComparesByCode) {
    TCusStringList List;
    List.SetSorted(true);
    // By code A is 65, B 66, _ 95, a 97, b 98 and á 225. Seven adds leave six items, as the second
    // "a" is dropped.
    for (const char* S : {"b", "a", "B", "A", "a", "_", "á"}) {
        List.Add(S);
    }
    EXPECT_EQ(List.CommaText(), QString::fromUtf8("A,B,_,a,b,á"))
        << "\"a\" and \"A\" apart, upper case first";
    Integer Index = -1;
    EXPECT_TRUE(List.Find("a", Index));
    EXPECT_EQ(Index, 3);
    // C is 67, so it would go after B at index 1 and before _ at index 2.
    EXPECT_FALSE(List.Find("C", Index));
    EXPECT_EQ(Index, 2) << "where it would go";
    EXPECT_EQ(List.IndexOf("b"), 4);
    EXPECT_EQ(List.IndexOf("AA"), -1);

    TStringList Plain;
    Plain.SetSorted(true);
    Plain.Add("a");
    Plain.Add("A");
    EXPECT_EQ(Plain.Count(), 1) << "the plain list ignores case";
}
