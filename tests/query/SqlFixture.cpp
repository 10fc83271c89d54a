/*
 * Sets up a data model with six small tables and a definition on it, so that a test only has to
 * shape selections and compare text. The constructor fills the model and attaches it; the helpers
 * then add tables' columns, joins, conditions and parameters, mostly by adding an item, which
 * yields its index, and fetching the object by that index. Build runs the definition and hands
 * back one selection's list of lines.
 */
#include "tests/query/SqlFixture.h"

#include <gtest/gtest.h>

namespace {

void AddModelTable(TnpqModel& Model, const QString& Name,
                   std::initializer_list<std::pair<const char*, TFieldType>> Fields) {
    TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), Name, Name));
    for (const auto& [Field, Type] : Fields) {
        const QString F = QString::fromLatin1(Field);
        // Strings get a length of 40; the other types pass 0.
        T->CreateField(F, F, Type, Type == ftString ? 40 : 0);
    }
}

}  // namespace

TSqlDefinition::TSqlDefinition(TnpqDatabase Kind) {
    Model.SetDatabaseType(Kind);
    AddModelTable(Model, QStringLiteral("CLIENTE"), {{"COD", ftInteger}, {"NOME", ftString}, {"VALOR", ftFloat}, {"DATA", ftDate}});
    AddModelTable(Model, QStringLiteral("PED"), {{"NUM", ftInteger}, {"CODCLI", ftInteger}, {"TOTAL", ftFloat}});
    AddModelTable(Model, QStringLiteral("A"), {{"ID", ftInteger}, {"NAME", ftString}});
    AddModelTable(Model, QStringLiteral("B"), {{"ID", ftInteger}, {"PRICE", ftFloat}, {"CID", ftInteger}});
    AddModelTable(Model, QStringLiteral("C"), {{"CID", ftInteger}, {"DESCR", ftString}});
    AddModelTable(Model, QStringLiteral("ORDER"), {{"ID", ftInteger}, {"DATE", ftDate}});
    Def.SetDataModel(&Model);
    Def.SetDisplayParams(false);
    // A new definition already has its first selection, so none is added here.
    Q = Def.Queries(0);
}

TnpqQuery* TSqlDefinition::AddSelection(const QString& Name) {
    return Def.Queries(Def.AddQuery(Name));
}

TnpqQueryValue* TSqlDefinition::Column(TnpqQuery* S, const QString& Table, const QString& Field, const QString& Alias,
                                       TnpqShow Show) {
    TnpqQueryValue* V = S->Values(S->AddValue(Table, Field, Alias));
    V->SetValueAlias(Alias);
    V->SetShow(Show);
    return V;
}

TnpqJoin* TSqlDefinition::Join(TnpqQuery* S, const QString& Left, TnpqJoinType Type, const QString& Right,
                               std::initializer_list<std::pair<const char*, const char*>> Pairs) {
    TnpqJoin* J = S->Joins(S->AddJoin(Left, Type, Right, 0, QString()));
    for (const auto& [L, R] : Pairs) {
        // The join is created without fields; each pair adds one equality.
        J->AddField(QString::fromLatin1(L), npqJoinEqual, QString::fromLatin1(R));
    }
    return J;
}

void TSqlDefinition::Condition(TnpqQuery* S, const QString& Alias, TnpqFilterOper Oper, const QString& Text,
                               bool InWhere) {
    Integer Index = -1;
    // ValueCount() as position puts the new value behind the existing ones.
    S->Filter()->AddValue(S->Filter()->ValueCount(), QString(), Alias, Index)->AddFilter(1, Oper, Text, false, InWhere);
}

void TSqlDefinition::Param(const QString& Alias, const QString& Value, TnpqTypeInclusionExV Type) {
    TnpqParamDef D;
    D.Alias = Alias;
    D.Value = Value;
    D.ParType = npqptUser;
    TnpqParamItem* P = Def.Params()->Params(Def.Params()->AddParam(D));
    P->SetDataTypes(0, Type);
}

QStringList TSqlDefinition::Build(TnpqQuery* S) {
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failure
    // the lines are still returned.
    EXPECT_TRUE(Def.BuildQuery());
    return LinesOf((S != nullptr ? S : Q)->SQL());
}

QStringList LinesOf(const TStrings* List) {
    QStringList Lines;
    for (Integer I = 0; I < List->Count(); ++I) {
        // One entry gives one line, even if it contains line breaks.
        Lines << List->Strings(I);
    }
    return Lines;
}
