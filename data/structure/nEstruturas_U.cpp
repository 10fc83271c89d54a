/*
 * Maps each kind of structure object to its selection bit, its key columns and its file names, and
 * uses those keys to order and search the datasets. ColunasChave is the one source of key order:
 * IndexarEstrutura turns its list into the dataset's index, and LocalizarChave then compares key
 * values with those index fields position by position. A dataset should therefore be open and
 * indexed before it is searched. The functions keep no state of their own, but searching moves the
 * dataset's cursor.
 */
#include "data/structure/nEstruturas_U.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StrUtils.h"

namespace nEstruturas {

// With eleven kinds the mask is (1 << 11) - 1 = 2047, so bits 0 to 10 survive. An empty selection
// gives 0, which Selecionada reads as every kind once converted back.
Word MascaraEstruturas(TnPegarEstruturas Estruturas) {
    return static_cast<Word>(Estruturas.Bits() & ((1u << TnPegarEstruturaCount) - 1));
}

TnPegarEstruturas EstruturasDaMascara(Word Mascara) {
    return TnPegarEstruturas::FromBits(Mascara & ((1u << TnPegarEstruturaCount) - 1));
}

bool Selecionada(TnPegarEstruturas Estruturas, TnPegarEstrutura Tipo) {
    return Estruturas.Empty() || Estruturas.Contains(Tipo);
}

QStringList ColunasChave(TnPegarEstrutura Tipo, TTipoCon ATipoCon) {
    // This test comes before the switch so that the per-kind lists below need no ODBC case.
    if (ATipoCon == TTipoCon::OpenOdbc && Tipo != npeTabela) {
        return {};
    }
    const bool MSSQL = ATipoCon == TTipoCon::MSSQL;
    switch (Tipo) {
        case npeTabela:
            return {QStringLiteral("TAB_KEY")};
        case npeTabelaCampo:
            return {QStringLiteral("TAB_KEY"), QStringLiteral("FLD_KEY")};
        case npeTabelaChavePrimaria:
        case npeIndice:
            return {QStringLiteral("TAB_KEY"), QStringLiteral("IDX_KEY"), QStringLiteral("POS_KEY")};
        case npeChaveEstrangeira:
            return {QStringLiteral("FK_KEY")};
        case npeChaveEstrangeiraCampo:
            return {QStringLiteral("FK_KEY"), QStringLiteral("FLD1_KEY"), QStringLiteral("FLD2_KEY")};
        case npeVisao:
            return MSSQL ? QStringList{QStringLiteral("VIE_KEY"), QStringLiteral("ID_KEY")}
                         : QStringList{QStringLiteral("VIE_KEY")};
        case npeGatilho:
            return MSSQL ? QStringList{QStringLiteral("TRI_KEY"), QStringLiteral("ID_KEY")}
                         : QStringList{QStringLiteral("TRI_KEY")};
        case npeSequencia:
            return {QStringLiteral("SEQ_KEY")};
        case npeProcedure:
            return MSSQL ? QStringList{QStringLiteral("PRO_KEY"), QStringLiteral("ID_KEY")}
                         : QStringList{QStringLiteral("PRO_KEY")};
        case npeProcedureCampo:
            switch (ATipoCon) {
                case TTipoCon::PostgreSQL:
                    return {};
                case TTipoCon::MSSQL:
                    return {QStringLiteral("PRO_KEY")};
                default:
                    return {QStringLiteral("PRO_KEY"), QStringLiteral("PAR_KEY")};
            }
    }
    return {};
}

QString NomeArquivoEstrutura(TnPegarEstrutura Tipo) {
    return EnumInfoOf(Tipo).NameOf(Tipo) + QStringLiteral(".xml");
}

QString NomeArquivoDiferenca(TnPegarEstrutura Tipo, TnCompareEstruturaCDS Papel) {
    return EnumInfoOf(Tipo).NameOf(Tipo) + u'_' + EnumInfoOf(Papel).NameOf(Papel) + QStringLiteral(".xml");
}

QString IndexarEstrutura(TnClientDataSet* DataSet, TnPegarEstrutura Tipo, TTipoCon ATipoCon) {
    QStringList Campos;
    // The index is built with the field's own spelling, not the constant's: a column that arrived
    // as "tab_key" is indexed under that name. If none is found, the index names are set to an
    // empty text.
    for (const QString& Coluna : ColunasChave(Tipo, ATipoCon)) {
        if (TField* F = DataSet->FindField(Coluna)) {
            Campos << F->FieldName();
        }
    }
    const QString Nomes = Campos.join(u';');
    DataSet->SetOrdinalKeys(true);
    DataSet->SetIndexFieldNames(Nomes);
    return Nomes;
}

bool LocalizarChave(TnClientDataSet* DataSet, const QVariantList& Chave) {
    const Integer N = static_cast<Integer>(Chave.size());
    // FindKey is tried only when the index has at least as many fields as the key has values; a
    // longer key goes straight to the walk.
    if (DataSet->IndexFieldCount() >= N && DataSet->FindKey(Chave)) {
        return true;
    }
    // Key values beyond the index fields are compared with the dataset field at the same position,
    // so without an index a two-value key is checked against fields 0 and 1.
    const auto Campo = [&](Integer I) {
        return I < DataSet->IndexFieldCount() ? DataSet->IndexFields(I) : DataSet->Fields()->Fields(I);
    };
    // The walk starts at the first row whatever FindKey did to the cursor. When it finds nothing
    // the dataset is left at its end, so callers must not rely on the former position.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        bool Igual = true;
        for (Integer I = 0; I < N && Igual; ++I) {
            Igual = rtl::TrimRight(Campo(I)->AsString()) == rtl::TrimRight(Chave[I].toString());
        }
        if (Igual) {
            return true;
        }
    }
    return false;
}

void LiberarEstruturas(TnEstruturas& Linha) {
    // The loop variable refers to the array's own pointer, so the entry itself becomes nil rather
    // than a copy of it.
    for (TnClientDataSet*& D : Linha) {
        nUtilDB::LiberarDataSet(D);
    }
}

void LiberarEstruturas(TnEstruturasComparacao& Matriz) {
    for (TnEstruturas& Linha : Matriz) {
        LiberarEstruturas(Linha);
    }
}

}  // namespace nEstruturas
