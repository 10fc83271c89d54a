// TnLinkFieldValues: the key of a linked record, starting empty and Null, set through chaining
// setters.
#include <gtest/gtest.h>

#include <QVariantList>

#include "core/nLinkFieldValues_U.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

// Null and Unassigned are different Variant states, so both are tested. A new object must report
// Null, the value that stands for "no key" here.
TEST(LinkFieldValuesTest, StartsWithNoFieldsAndNullValues) {
    const TnLinkFieldValues Valores;
    EXPECT_EQ(Valores.KeyFields(), "");
    EXPECT_TRUE(rtl::VarIsNull(Valores.KeyValues())) << "Null, not Unassigned";
    EXPECT_FALSE(rtl::VarIsEmpty(Valores.KeyValues()));
    EXPECT_STREQ(Valores.ClassName(), "TnLinkFieldValues");
}

// Called with an argument, KeyFields and KeyValues set and return the object's own address; called
// without one, they read. The comparison with &Valores shows that the chain ends at the same
// object and not at a copy.
TEST(LinkFieldValuesTest, SettersChainAndKeepWhatTheyAreGiven) {
    TnLinkFieldValues Valores;
    const QVariant Chave = rtl::VarArrayOf({12, QStringLiteral("A"), rtl::Null()});
    EXPECT_EQ(Valores.KeyFields("CODIGO;SERIE;LOJA")->KeyValues(Chave), &Valores);
    EXPECT_EQ(Valores.KeyFields(), "CODIGO;SERIE;LOJA");
    EXPECT_EQ(Valores.KeyValues(), Chave);
    ASSERT_TRUE(rtl::VarIsArray(Valores.KeyValues()));
    EXPECT_TRUE(rtl::VarIsNull(Valores.KeyValues().toList().at(2))) << "Null inside the array stays Null";

    Valores.KeyValues(rtl::Null());
    EXPECT_TRUE(rtl::VarIsNull(Valores.KeyValues())) << "Null can be set back";
}

TEST(LinkFieldValuesTest, AssignCopiesBothAndIgnoresNull) {
    TnLinkFieldValues Origem;
    Origem.KeyFields("CODIGO")->KeyValues(7);
    TnLinkFieldValues Destino;
    EXPECT_EQ(Destino.Assign(&Origem), &Destino);
    EXPECT_EQ(Destino.KeyFields(), "CODIGO");
    EXPECT_EQ(Destino.KeyValues(), QVariant(7));

    // A null source leaves the target as it was; it does not clear it, so the earlier "CODIGO" and
    // 7 must still be there.
    Destino.Assign(nullptr);
    EXPECT_EQ(Destino.KeyFields(), "CODIGO");
    EXPECT_EQ(Destino.KeyValues(), QVariant(7));
}
