// The SQL text of a filter: WHERE and HAVING blocks, join conditions and per-table filters.
#include "query/npqClass/npqFilter.h"

bool TnpqPowerFilter::BuildFilter(TnpqFilterMethod /*eMethod*/, bool /*_AInWhere*/, const QString& /*_ATA*/) {
    throw EnpqError(QStringLiteral("Erro: texto SQL do filtro ainda não construído"));
}

Integer TnpqPowerFilter::BuildJoins89(bool /*bStart*/) {
    return 0;
}

QString TnpqPowerFilter::BuildSelect(const QString& /*_AQueryName*/) {
    return QString();
}
