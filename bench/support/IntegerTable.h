#pragma once
// A data-model table of whole-number fields C0 .. C<Count - 1> in that order, for the editor
// window benchmarks.
#include "query/npqClass.h"

namespace tarnexbench {

inline TnpqTable* IntegerTable(TnpqModel& Model, const QString& Name, int Count) {
    TnpqTable* Table = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), Name, Name));
    for (int F = 0; F < Count; ++F) {
        Table->Fields(Table->CreateField(QStringLiteral("C%1").arg(F), QStringLiteral("C%1").arg(F), ftInteger, 4))
            ->SetPosition(static_cast<Word>(F));
    }
    return Table;
}

}  // namespace tarnexbench
