#pragma once
// A definition over one table CLI (COD integer, UF, CIDADE, NOME strings, VALOR float, DATA date,
// OBS memo) whose first selection holds CLI as "CLI" (SQL alias s0_CLI) with one column per field,
// and helpers that put conditions on its filter and build the WHERE text.
#include <QString>
#include <QStringList>
#include <memory>

#include "query/npqClass.h"

struct TFilterDefinition {
    std::unique_ptr<TnpqModel> Model;
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;

    TFilterDefinition();
    TnpqPowerFilter* F() const { return Q->Filter(); }
    // The filter column on the selection's column of that field (by its field alias).
    TnpqFilterValue* Column(const QString& Field, Integer Position = 0);
    // Column(Field) with one condition at position 1.
    TnpqFilterValue* Condition(const QString& Field, TnpqFilterOper Oper, const QString& Text);
    // CIDADE = SAO PAULO| at positions 1 and 2, then UF with SP| at 1 and SecondUf at 2.
    void CityAndStates(const QString& SecondUf);
    // BuildFilter(WHERE, in query mode) over a cleared SQL: the lines appended to it.
    QStringList Where(TnpqFilterMethod Method = npqFilterWhere);
    // The single condition's text, the block around it taken off ("" when none was written).
    QString ConditionText(const QString& Field, TnpqFilterOper Oper, const QString& Text);
};

// The statement the server tests run: "SELECT s0_CLI.COD FROM CLI s0_CLI" + the block.
QString SelectWith(const QStringList& Block);
