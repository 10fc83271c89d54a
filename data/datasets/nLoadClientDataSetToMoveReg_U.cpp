/*
 * Collects its settings through chained calls, then turns the current record's key values into a
 * condition and an order for the owning module's fetch. The setters return shared_from_this, so
 * the object must be held by a shared_ptr, as New does. Popular reads the key values first and
 * empties the dataset afterwards.
 */
#include "data/datasets/nLoadClientDataSetToMoveReg_U.h"

#include <QStringList>

#include "core/nUtil/LiteraisSQL.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

std::shared_ptr<ILoadClientDataSetToMoveReg> TnLoadClientDataSetToMoveReg::New() {
    return std::make_shared<TnLoadClientDataSetToMoveReg>();
}

std::shared_ptr<ILoadClientDataSetToMoveReg> TnLoadClientDataSetToMoveReg::Direcao(const QString& ADirecao) {
    FDirecao = ADirecao;
    return shared_from_this();
}

std::shared_ptr<ILoadClientDataSetToMoveReg> TnLoadClientDataSetToMoveReg::CDS(TnClientDataSet* ACDS) {
    FCDS = ACDS;
    return shared_from_this();
}

std::shared_ptr<ILoadClientDataSetToMoveReg> TnLoadClientDataSetToMoveReg::ChavePrimaria(
    const QString& AChavePrimariaConsiderar) {
    FChavePrimariaConsiderar = AChavePrimariaConsiderar;
    return shared_from_this();
}

void TnLoadClientDataSetToMoveReg::Popular() {
    FDM = FCDS != nullptr ? dynamic_cast<TnDMClientDataSet*>(FCDS->Owner()) : nullptr;
    if (FDM == nullptr) {
        return;
    }
    if (FChavePrimariaConsiderar.isEmpty()) {
        FChavePrimariaConsiderar = FDM->ChavePrimaria();
        // A module key of "~" counts as no key, so the dataset is left as it was.
        if (FChavePrimariaConsiderar == u"~") {
            FChavePrimariaConsiderar.clear();
        }
    }
    const QStringList Nomes = FChavePrimariaConsiderar.split(u';', Qt::SkipEmptyParts);
    if (Nomes.isEmpty()) {
        return;
    }
    for (const QString& Nome : Nomes) {
        // This also catches a name repeated within one key list, such as "A;A".
        for (const auto& Par : FChavesPrimarias) {
            if (Par.first == Nome) {
                throw EListError(QStringLiteral("Duplicatas não permitidas"));
            }
        }
        TField* Campo = FCDS->FieldByName(Nome);
        FChavesPrimarias.append({Nome, Campo->IsNull() ? rtl::Null() : Campo->Value()});
    }
    // The last column is compared by range, the remaining ones by equality; a one-column key
    // leaves no equality terms.
    FLastKeyField = FChavesPrimarias.takeLast();

    const bool Acima = FDirecao.compare(QStringLiteral("acima"), Qt::CaseInsensitive) == 0;
    QStringList Termos;
    for (const auto& Par : FChavesPrimarias) {
        Termos << QStringLiteral("T_T.") + Par.first + QStringLiteral(" = ") + nUtil::ValorParaSQL(Par.second);
    }
    // With keys "GRUPO;ORDEM" holding 5 and 3, "acima" gives "T_T.GRUPO = 5 AND T_T.ORDEM <= 3"
    // ordered by "ORDEM DESC".
    Termos << QStringLiteral("T_T.") + FLastKeyField.first + (Acima ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) +
                  nUtil::ValorParaSQL(FLastKeyField.second);
    // Down asks for the next rows in ascending order, so the neighbour is the one after.
    const QString Ordem = FLastKeyField.first + (Acima ? QStringLiteral(" DESC") : QString());
    FCDS->EmptyDataSet();
    FDM->FetchRegistros(Termos.join(QStringLiteral(" AND ")), Ordem, QString(), QString(), QString(), QString(), QString(), 2,
                        -1);
    FCDS->First();
    // Descending order puts the current record first, so Next reaches the one before it.
    if (Acima) {
        FCDS->Next();
    }
}
