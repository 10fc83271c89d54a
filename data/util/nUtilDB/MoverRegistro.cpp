/*
 * Moves a record by swapping contents: the values of the data fields outside the index are read
 * from the current record and its neighbour, then each set is written into the other record. With
 * ORDEM as the index, records (1, A) and (2, B) become (1, B) and (2, A). Both sets are read
 * before the first write, since that write replaces the current record's own values.
 */
#include "data/util/nUtilDB/MoverRegistro.h"

#include <QList>
#include <QVariant>

#include "core/nUtil/Modos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/datasets/nLoadClientDataSetToMoveReg_U.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

namespace nUtilDB {

namespace {

// The data fields outside the current index, in field order.
QList<TField*> CamposMoveis(TnClientDataSet* CDS) {
    // Index fields are left out because swapping them too would carry each record's position
    // along, and no move would show.
    QList<TField*> Indice;
    for (Integer I = 0; I < TnDataSetHelper::GetIndexFieldCount(CDS); ++I) {
        Indice << TnDataSetHelper::GetIndexField(CDS, I);
    }
    QList<TField*> R;
    for (Integer I = 0; I < CDS->FieldCount(); ++I) {
        TField* Campo = CDS->Fields()->Fields(I);
        if (Campo->FieldKind() == fkData && !Indice.contains(Campo)) {
            R << Campo;
        }
    }
    return R;
}

QList<QVariant> Valores(const QList<TField*>& Campos) {
    QList<QVariant> R;
    for (TField* Campo : Campos) {
        // An invalid QVariant stands for null here, and Gravar turns it back into Clear.
        R << (Campo->IsNull() ? QVariant() : Campo->Value());
    }
    return R;
}

void Gravar(TnClientDataSet* CDS, const QList<TField*>& Campos, const QList<QVariant>& Novos) {
    CDS->Edit();
    for (qsizetype I = 0; I < Campos.size(); ++I) {
        if (Novos[I].isValid()) {
            Campos[I]->SetValue(Novos[I]);
        } else {
            Campos[I]->Clear();
        }
    }
    CDS->Post();
}

}  // namespace

void MoverRegistro(const QString& ADirecao, TnClientDataSet* ACDS, const QString& AGrupo,
                   const QString& AChavePrimaria) {
    ACDS->DisableControls();
    try {
        // The reload comes before the bookmark and the values are taken, since these must describe
        // the reloaded records.
        if (nUtil::EhCloud()) {
            TnLoadClientDataSetToMoveReg::New()->Direcao(ADirecao)->CDS(ACDS)->ChavePrimaria(AChavePrimaria)->Popular();
        }
        const bool Acima = ADirecao.compare(QStringLiteral("acima"), Qt::CaseInsensitive) == 0;
        const QList<TField*> Campos = CamposMoveis(ACDS);
        TField* Grupo = AGrupo.isEmpty() ? nullptr : ACDS->FieldByName(AGrupo);
        const TBookmark Origem = ACDS->GetBookmark();
        const QList<QVariant> DaOrigem = Valores(Campos);
        const QVariant GrupoOrigem = Grupo != nullptr ? Grupo->Value() : QVariant();
        if (Acima) {
            ACDS->Prior();
        } else {
            ACDS->Next();
        }
        // Bof and Eof are set by a step past the end, so landing on the first or last record still
        // finds a neighbour.
        if (!(Acima ? ACDS->Bof() : ACDS->Eof())) {
            const TBookmark Vizinho = ACDS->GetBookmark();
            const QList<QVariant> DoVizinho = Valores(Campos);
            // Tested before any write, so a refused move leaves both records as they were.
            if (Grupo != nullptr && Grupo->Value() != GrupoOrigem) {
                ACDS->GotoBookmark(Origem);
                throw Exception(QStringLiteral("Não foi possível movimentar os registros, pois o valor do(a) \"%1\" "
                                               "não corresponde ao valor anterior.")
                                    .arg(Grupo->DisplayLabel()));
            }
            ACDS->GotoBookmark(Origem);
            Gravar(ACDS, Campos, DoVizinho);
            ACDS->GotoBookmark(Vizinho);
            Gravar(ACDS, Campos, DaOrigem);
        }
    } catch (...) {
        ACDS->EnableControls();
        throw;
    }
    ACDS->EnableControls();
}

}  // namespace nUtilDB
