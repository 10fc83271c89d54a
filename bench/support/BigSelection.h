#pragma once
// A selection of Tables model tables (TAB<n>, model alias M<n>, query alias T<n>) of Fields text
// fields each; with Values every field is a column "T<n>_F<m>" (position in table order) with 3
// conditions, positions 1..3. Without ModelTables the model's tables are those of an earlier call.
#include <QString>

#include "query/npqClass.h"

namespace tarnexbench {

inline void FillBigSelection(TnpqModel& Model, TnpqQuery* Q, int Tables, int Fields, bool Values,
                             bool ModelTables = true) {
    Model.AutoJoin = false;
    for (int T = 0; T < Tables; ++T) {
        TnpqTable* Table = ModelTables
                               ? Model.Tables(Model.CreateTable("BASE", QStringLiteral("TAB%1").arg(T), QStringLiteral("M%1").arg(T)))
                               : nullptr;
        for (int F = 0; Table != nullptr && F < Fields; ++F) {
            Table->Fields(Table->CreateField(QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftString, 20))
                ->SetPosition(static_cast<Word>(F));
        }
        const QString Alias = QStringLiteral("T%1").arg(T);
        Q->AddTable(QStringLiteral("M%1").arg(T), Alias);
        Q->Tables(T)->SetLeft(T * 120);
        for (int F = 0; Values && F < Fields; ++F) {
            const QString ValueAlias = QStringLiteral("%1_F%2").arg(Alias).arg(F);
            Q->Values(Q->AddValue(Alias, QStringLiteral("F%1").arg(F), ValueAlias))->SetPosition(T * Fields + F);
            Integer Index = -1;
            TnpqFilterValue* FV = Q->Filter()->AddValue(0, QString(), ValueAlias, Index);
            for (int P = 1; P <= 3; ++P) {
                FV->AddFilter(P, npqFilterEqual, QStringLiteral("A%1|B|").arg(P), false, true);
            }
        }
    }
}

}  // namespace tarnexbench
