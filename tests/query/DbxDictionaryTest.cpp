// The connected data model's dictionary check: any name while the program's field dictionary is
// empty, then only registered ones; the lookup lists "name - label" and gives back the name.
#include <gtest/gtest.h>

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDicionario.h"
#include "platform/db/MemTable.h"
#include "queryeditor/npq_DBX.h"
#include "tests/query/QueryFixture.h"

namespace {

TEST(DbxDictionary, NamesAreCheckedAgainstTheFieldDictionaryOnceItHasFields) {
    TnpqDBXDataModel Model;
    // The dictionary is one object for the whole program, so this check also requires that no
    // earlier test left fields in it.
    TnFieldsClassInfo* Dictionary = nUtilDicionario::FieldsClassInfo();
    ASSERT_EQ(Dictionary->Count(), 0);
    QString Name = QStringLiteral("QUALQUER");
    EXPECT_TRUE(Model.CheckDicionario(Name, false));

    TkbmMemTable Templates;
    for (const char* F : {"NOME", "CPF"}) {
        auto* Field = new TnStringField(&Templates);
        Field->SetFieldName(QString::fromLatin1(F));
        Field->SetDisplayLabel(QStringLiteral("Rótulo ") + QString::fromLatin1(F));
        Field->SetDataSet(&Templates);
    }
    Dictionary->RegistrarFields(&Templates);
    // The destructor empties the shared dictionary however the test ends, so tests that need it
    // empty still find it so.
    struct TEmpty {
        ~TEmpty() { nUtilDicionario::FieldsClassInfo()->Clear(); }
    } Empty;

    EXPECT_FALSE(Model.CheckDicionario(Name, false));
    // Registered as "CPF" and looked up as "cpf": the check ignores case.
    Name = QStringLiteral("cpf");
    EXPECT_TRUE(Model.CheckDicionario(Name, false));

    {
        // Answer 1 picks the second line. The fields were registered as NOME, CPF but are listed
        // by name, so that line is NOME, and Name changes from "cpf" to "NOME".
        TListAnswer Answer(1);
        EXPECT_TRUE(Model.CheckDicionario(Name, true));
        EXPECT_EQ(Answer.Captions, QStringList{QStringLiteral("Consultas")});
        EXPECT_EQ(Answer.Lines, (QStringList{QStringLiteral("CPF - Rótulo CPF"), QStringLiteral("NOME - Rótulo NOME")}));
        EXPECT_EQ(Name, QStringLiteral("NOME"));
    }
    // With -1 nothing is chosen: the check fails and Name keeps the earlier pick.
    TListAnswer Cancel(-1);
    EXPECT_FALSE(Model.CheckDicionario(Name, true));
    EXPECT_EQ(Name, QStringLiteral("NOME"));
}

}  // namespace
