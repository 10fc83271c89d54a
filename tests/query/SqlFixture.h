#pragma once
// A connected-style data model (TnpqDBXDataModel with the dialect of a database kind) of tables
// CLIENTE (COD, NOME, VALOR, DATA), PED (NUM, CODCLI, TOTAL), A (ID, NAME), B (ID, PRICE, CID),
// C (CID, DESCR) and ORDER (ID, DATE), a definition on it, and helpers to shape selections.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

#include "query/npqClass.h"
#include "queryeditor/npq_DBX.h"
#include "tests/support/TestUtil.h"

struct TSqlDefinition {
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;

    explicit TSqlDefinition(TnpqDatabase Kind = npqDBX);
    // A selection of that name (index 1, 2, ...).
    TnpqQuery* AddSelection(const QString& Name);
    // A column of Table's field with exactly that alias, and its kind.
    TnpqQueryValue* Column(TnpqQuery* S, const QString& Table, const QString& Field, const QString& Alias,
                           TnpqShow Show = npqShow);
    // A join with its field pairs (equality).
    TnpqJoin* Join(TnpqQuery* S, const QString& Left, TnpqJoinType Type, const QString& Right,
                   std::initializer_list<std::pair<const char*, const char*>> Pairs);
    // A condition on the column of that alias, in WHERE or (InWhere false) in its table's join.
    void Condition(TnpqQuery* S, const QString& Alias, TnpqFilterOper Oper, const QString& Text,
                   bool InWhere = true);
    // A parameter with a data type.
    void Param(const QString& Alias, const QString& Value, TnpqTypeInclusionExV Type);
    // BuildQuery must succeed; the lines of the selection.
    QStringList Build(TnpqQuery* S = nullptr);
};

QStringList LinesOf(const TStrings* List);
