/*
 * Builds a small model and a definition on it, then turns filter conditions into WHERE text that
 * tests can compare. The constructor creates the table, connects the model and gives the first
 * selection one column per field. Column finds such a column and puts a filter column on it,
 * Condition adds a condition there, and Where builds the block in the definition's SQL.
 * ConditionText runs that whole path for a single condition. Filter and SQL are shared by all the
 * helpers, so conditions pile up until the filter is cleared.
 */
#include "tests/query/FilterFixture.h"

#include <gtest/gtest.h>

// The definition gets a plain pointer to the model. Model is declared before Def, so it is built
// first and destroyed last.
TFilterDefinition::TFilterDefinition() : Model(std::make_unique<TnpqModel>()) {
    TnpqTable* Cli = Model->Tables(Model->CreateTable(QStringLiteral("BASE"), QStringLiteral("CLI"), QStringLiteral("CLI")));
    Cli->CreateField(QStringLiteral("COD"), QStringLiteral("COD"), ftInteger, 4);
    Cli->CreateField(QStringLiteral("UF"), QStringLiteral("UF"), ftString, 2);
    Cli->CreateField(QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), ftString, 40);
    Cli->CreateField(QStringLiteral("NOME"), QStringLiteral("NOME"), ftString, 40);
    Cli->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 8);
    Cli->CreateField(QStringLiteral("DATA"), QStringLiteral("DATA"), ftDate, 4);
    Cli->CreateField(QStringLiteral("OBS"), QStringLiteral("OBS"), ftMemo, 0);
    Def.SetDataModel(Model.get());
    Q = Def.Queries(0);
    Q->AddTable(QStringLiteral("CLI"), QStringLiteral("CLI"));
    for (const char* Field : {"COD", "UF", "CIDADE", "NOME", "VALOR", "DATA", "OBS"}) {
        const QString Name = QString::fromUtf8(Field);
        Q->AddValue(QStringLiteral("CLI"), Name, Name);
    }
}

TnpqFilterValue* TFilterDefinition::Column(const QString& Field, Integer Position) {
    // The lookup takes the capitalized name; the filter column then uses the alias the selection
    // really holds.
    const Integer I = Q->GetValueAliasIndex(npqClass::CapitalizeName(Field));
    Integer Index = -1;
    TnpqFilterValue* V = F()->AddValue(Position, QString(), Q->Values(I)->ValueAlias(), Index);
    EXPECT_NE(V, nullptr) << Field.toStdString();
    return V;
}

TnpqFilterValue* TFilterDefinition::Condition(const QString& Field, TnpqFilterOper Oper, const QString& Text) {
    TnpqFilterValue* V = Column(Field);
    V->AddFilter(1, Oper, Text, false, true);
    return V;
}

// Equal positions line up across the columns: SAO PAULO with SP at 1, SAO PAULO with SecondUf at
// 2.
void TFilterDefinition::CityAndStates(const QString& SecondUf) {
    TnpqFilterValue* Cidade = Column(QStringLiteral("CIDADE"), 0);
    Cidade->AddFilter(1, npqFilterEqual, QStringLiteral("SAO PAULO|"), false, true);
    Cidade->AddFilter(2, npqFilterEqual, QStringLiteral("SAO PAULO|"), false, true);
    TnpqFilterValue* Uf = Column(QStringLiteral("UF"), 1);
    Uf->AddFilter(1, npqFilterEqual, QStringLiteral("SP|"), false, true);
    Uf->AddFilter(2, npqFilterEqual, SecondUf, false, true);
}

QStringList TFilterDefinition::Where(TnpqFilterMethod Method) {
    // BuildFilter appends, so lines from an earlier call would otherwise be returned too.
    Def.SQL()->Clear();
    EXPECT_TRUE(F()->BuildFilter(Method, true, QString()));
    QStringList Lines;
    for (Integer I = 0; I < Def.SQL()->Count(); ++I) {
        Lines.append(Def.SQL()->Strings(I));
    }
    return Lines;
}

QString TFilterDefinition::ConditionText(const QString& Field, TnpqFilterOper Oper, const QString& Text) {
    // Drops the earlier conditions, so the block holds only this one.
    F()->ClearValues();
    Condition(Field, Oper, Text);
    const QStringList Lines = Where();
    if (Lines.isEmpty()) {
        return QString();
    }
    EXPECT_EQ(Lines.size(), 1) << Lines.join(u'|').toStdString();
    const QString Line = Lines.first();
    const QString Head = QStringLiteral("   WHERE (((");
    const QString Tail = QStringLiteral(")))");
    EXPECT_TRUE(Line.startsWith(Head) && Line.endsWith(Tail)) << Line.toStdString();
    // Head has 12 characters and Tail 3: a line of 20 leaves the 5 in between.
    return Line.mid(Head.size(), Line.size() - Head.size() - Tail.size());
}

QString SelectWith(const QStringList& Block) {
    return QStringLiteral("SELECT s0_CLI.COD FROM CLI s0_CLI\r\n") + Block.join(QStringLiteral("\r\n"));
}
