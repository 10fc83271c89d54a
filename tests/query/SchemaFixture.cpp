#include "tests/query/SchemaFixture.h"

#include <memory>

TARNEX_IMPLEMENT_CLASS(TTestSchema) {}

Integer TTestSchema::CreateTable(const QString& sDatabaseName, const QString& sTableName,
                                 const QString& sTableAlias) {
    auto Table = std::make_unique<TnpqDataModelTable>();
    Table->SetDatabaseName(sDatabaseName);
    Table->SetTableName(sTableName);
    Table->SetTableAlias(sTableAlias.isEmpty() ? npqClass::UniqueTableAlias(*this, sTableName) : sTableAlias);
    return AddTable(Table.release());
}

void TTestSchema::AddTables(std::initializer_list<const char*> Aliases) {
    for (const char* Alias : Aliases) {
        const QString A = QString::fromUtf8(Alias);
        CreateTable(QStringLiteral("BASE"), A.toUpper(), A);
    }
}
