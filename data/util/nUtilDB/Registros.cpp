/*
 * Moves field values between datasets and Variant arrays, or directly from one dataset to another.
 * Listar turns the field list into fields for readers and writers alike; readers take values
 * through Ler, and writers unpack theirs through Elementos, which checks the count before a field
 * changes. Elements and fields are paired by position alone, so an array must be written with the
 * same field list, in the same order, that it was read with. The readers of several records build
 * [row, field] tables and move the dataset's cursor, while the writers stay on the current record.
 */
#include "data/util/nUtilDB/Registros.h"

#include <QStringList>
#include <vector>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtil/Utilitarios.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

namespace nUtilDB {
namespace {

// The listed fields (every field for an empty list); an unknown name raises the platform's error.
std::vector<TField*> Listar(TDataSet* DataSet, const QString& Campos) {
    std::vector<TField*> R;
    if (Campos.trimmed().isEmpty()) {
        for (Integer I = 0; I < DataSet->FieldCount(); ++I)
            R.push_back(DataSet->Fields()->Fields(I));
        return R;
    }
    // Names are trimmed and empty pieces dropped, so "A; B;" gives the fields A and B in that
    // order, which becomes the element order.
    for (const QString& Nome : Campos.split(u';', Qt::SkipEmptyParts))
        R.push_back(DataSet->FieldByName(Nome.trimmed()));
    return R;
}

// The reading rule: blobs as their text, the rest as their value.
QVariant Ler(TField* Campo) {
    return Campo->IsBlob() ? QVariant(Campo->AsString()) : Campo->Value();
}

// The elements of a one-row array, checked for Quantos elements before anything is written.
QVariantList Elementos(const QVariant& Valores, size_t Quantos) {
    // A plain value or Null has no dimension and the tables of several records have two, so both
    // are refused here.
    if (rtl::VarArrayDimCount(Valores) != 1)
        rtl::DatabaseError(QStringLiteral("Valores de um registro devem ser um array de uma dimensão"));
    const Integer Baixo = rtl::VarArrayLowBound(Valores, 1);
    const Integer Alto = rtl::VarArrayHighBound(Valores, 1);
    // Only a shortage is an error; surplus elements are accepted and left unused. The count comes
    // from the array's own bounds: 0 to 4 holds 4 - 0 + 1 = 5 elements.
    if (Alto - Baixo + 1 < static_cast<Integer>(Quantos))
        rtl::DatabaseError(QStringLiteral("Valores com %1 elementos para %2 campos")
                               .arg(Alto - Baixo + 1)
                               .arg(Quantos));
    QVariantList R;
    // The result is 0-based whatever the array's lower bound, so callers index it with the field's
    // position in the list.
    for (Integer I = Baixo; I <= Alto; ++I)
        R << rtl::VarArrayGet(Valores, {I});
    return R;
}

// Lets the writers leave out an assignment that would replace null with Null.
bool NuloComNulo(TField* Campo, const QVariant& Valor) { return Campo->IsNull() && Valor.isNull(); }

// A missing component, or one that publishes no Enabled property, counts as enabled, so a field is
// blocked only by an explicit False.
bool Habilitado(const TObject* Componente) {
    if (Componente == nullptr || !rtl::IsPublishedProp(Componente, QStringLiteral("Enabled")))
        return true;
    return rtl::GetPropValue(Componente, QStringLiteral("Enabled"), false).toBool();
}

QVariant Tabela(Integer Linhas, Integer Colunas) {
    // Bounds are inclusive: 3 rows by 2 columns gives 0..2 and 0..1. Cells are Variants
    // themselves, so the columns of a row may differ in type.
    return rtl::VarArrayCreate({0, Linhas - 1, 0, Colunas - 1}, rtl::varVariant);
}

}  // namespace

TnFieldDefinicao* Definicao(TField* Campo) {
    // Also nullptr when the definition found is of another class, so callers test the result
    // before using it.
    return dynamic_cast<TnFieldDefinicao*>(nUtil::PegarDefinicao(Campo));
}

void PegarValoresCampos(TDataSet* DataSet, QVariant& Valores, const QString& Campos) {
    QVariantList R;
    // Null is tested first because Ler would give a null blob as text instead of Null.
    for (TField* Campo : Listar(DataSet, Campos))
        R << (Campo->IsNull() ? rtl::Null() : Ler(Campo));
    Valores = rtl::VarArrayOf(R);
}

void PegarValoresRegistros(TDataSet* DataSet, QVariant& Valores, const QString& Campos) {
    if (!DataSet->Active() || DataSet->IsEmpty()) {
        Valores = rtl::Null();
        return;
    }
    const std::vector<TField*> Lista = Listar(DataSet, Campos);
    // The table is sized by RecordCount but filled from the cursor onwards, with no move to the
    // first record. A caller standing on the third of 5 records gets 3 filled rows followed by 2
    // unfilled ones.
    const Integer Linhas = DataSet->RecordCount();
    Valores = Tabela(Linhas, static_cast<Integer>(Lista.size()));
    for (Integer L = 0; L < Linhas && !DataSet->Eof(); ++L) {
        for (size_t C = 0; C < Lista.size(); ++C)
            rtl::VarArrayPut(Valores, Ler(Lista[C]), {L, static_cast<Integer>(C)});
        DataSet->Next();
    }
}

void PegarValoresSelecionados(TDataSet* DataSet, const QList<TBookmark>& Selecao, QVariant& Valores,
                              const QString& Campos, TClientDataSet* Excluir) {
    if (Selecao.isEmpty()) {
        Valores = rtl::Null();
        return;
    }
    const std::vector<TField*> Lista = Listar(DataSet, Campos);
    const Integer Colunas = static_cast<Integer>(Lista.size());
    // Sized for the whole selection, since the rows to skip become known only while walking it;
    // the surplus is cut off at the end.
    Valores = Tabela(static_cast<Integer>(Selecao.size()), Colunas);
    Integer Pulados = 0;
    for (Integer I = 0; I < Selecao.size(); ++I) {
        if (!DataSet->BookmarkValid(Selecao[I])) {
            ++Pulados;
            continue;
        }
        DataSet->GotoBookmark(Selecao[I]);
        if (Excluir != nullptr && Excluir->Active() && !Excluir->IsEmpty()) {
            // After SetKey the assignments below fill the search key and not a record of Excluir.
            // The key values are looked up by name in DataSet, which must therefore have Excluir's
            // index fields even when Campos does not list them.
            Excluir->SetKey();
            for (Integer K = 0; K < Excluir->IndexFieldCount(); ++K) {
                TField* Chave = Excluir->IndexFields(K);
                Chave->SetValue(DataSet->FieldByName(Chave->FieldName())->Value());
            }
            // A match leaves Excluir's cursor on the record found.
            if (Excluir->GotoKey()) {
                ++Pulados;
                continue;
            }
        }
        for (Integer C = 0; C < Colunas; ++C)
            rtl::VarArrayPut(Valores, Ler(Lista[C]), {I - Pulados, C});
    }
    if (Pulados == 0)
        return;
    const Integer Restantes = static_cast<Integer>(Selecao.size()) - Pulados;
    if (Restantes == 0) {
        Valores = rtl::Null();
        return;
    }
    // The kept rows are the first Restantes ones, so copying them with unchanged indexes drops
    // just the unused tail.
    QVariant Menor = Tabela(Restantes, Colunas);
    for (Integer L = 0; L < Restantes; ++L)
        for (Integer C = 0; C < Colunas; ++C)
            rtl::VarArrayPut(Menor, rtl::VarArrayGet(Valores, {L, C}), {L, C});
    Valores = Menor;
}

void SetarValoresCampos(TDataSet* DataSet, const QVariant& Valores, const QString& Campos) {
    const std::vector<TField*> Lista = Listar(DataSet, Campos);
    // Runs before the loop, so an array that is too short leaves the record untouched. An
    // assignment that fails later leaves the fields before it already written.
    const QVariantList V = Elementos(Valores, Lista.size());
    for (size_t I = 0; I < Lista.size(); ++I) {
        TField* Campo = Lista[I];
        if (!Campo->CanModify() || NuloComNulo(Campo, V[I]))
            continue;
        Campo->SetValue(V[I]);
    }
}

void ColarValoresCopiaveis(TDataSet* DataSet, const QVariant& Valores) {
    const std::vector<TField*> Lista = Listar(DataSet, QString());
    const QVariantList V = Elementos(Valores, Lista.size());
    for (size_t I = 0; I < Lista.size(); ++I) {
        TField* Campo = Lista[I];
        TnFieldDefinicao* Def = Definicao(Campo);
        bool Editavel = Campo->CanModify();
        if (Editavel && Def != nullptr) {
            // The grid column decides when there is one; the edit control is consulted only
            // without a column. A field without a definition needs nothing beyond CanModify.
            if (TCollectionItem* Coluna = Def->Column())
                Editavel = Habilitado(Coluna);
            else if (Def->Control() != nullptr)
                Editavel = Habilitado(Def->Control());
        }
        if (!Editavel || NuloComNulo(Campo, V[I]))
            continue;
        // Definitions can also bar a paste, either by not allowing the copy or by masking their
        // text with a password character.
        if (Def != nullptr && (!Def->CopiarValor() || !Def->PasswordChar().isNull()))
            continue;
        Campo->SetValue(V[I]);
    }
}

void SetarValoresChave(TDataSet* DataSet, const QVariant& Valores) {
    const std::vector<TField*> Lista = Listar(DataSet, QString());
    // Valores covers the whole record, not just the key: positions follow the full field list, and
    // the index only selects which elements are used.
    const QVariantList V = Elementos(Valores, Lista.size());
    std::vector<TField*> Indice;
    for (Integer K = 0; K < TnDataSetHelper::GetIndexFieldCount(DataSet); ++K)
        Indice.push_back(TnDataSetHelper::GetIndexField(DataSet, K));
    for (size_t I = 0; I < Lista.size(); ++I) {
        TField* Campo = Lista[I];
        // Index membership is tested by field object, not by name.
        if (!Campo->CanModify() || Campo->IsBlob() || NuloComNulo(Campo, V[I]) ||
            std::find(Indice.begin(), Indice.end(), Campo) == Indice.end())
            continue;
        Campo->SetValue(V[I]);
    }
}

void CopiarCampos(TDataSet* Origem, TDataSet* Destino, bool Forcar) {
    for (Integer I = 0; I < Origem->FieldCount(); ++I) {
        TField* De = Origem->Fields()->Fields(I);
        // Origem drives the copy; fields of Destino without a namesake there keep their values.
        TField* Para = Destino->FindField(De->FieldName());
        if (Para == nullptr)
            continue;
        const bool SoLeitura = Para->ReadOnly();
        if (Forcar)
            Para->SetReadOnly(false);
        try {
            Para->SetValue(De->Value());
            // Text of blanks alone counts as missing, so a required string holding "  " becomes
            // "?". The check reads the target after the assignment, hence what the field really
            // holds.
            if (Forcar && Para->Required() && (Para->IsNull() || Para->AsString().trimmed().isEmpty()))
                Para->SetValue(ValorPadraoNaoNulo(Para->DataType()));
        } catch (...) {
            // The flag goes back before the error travels on, so a failed assignment does not
            // leave the field writable. Fields copied earlier keep their new values.
            if (Forcar)
                Para->SetReadOnly(SoLeitura);
            throw;
        }
        if (Forcar)
            Para->SetReadOnly(SoLeitura);
    }
}

QString RegistroParaTexto(TDataSet* DataSet) { return nUtil::RegistroParaTexto(DataSet); }

QString MontarTextoIndice(TDataSet* DataSet, const QString& AteCampo, TDataSet* Origem) {
    QStringList Partes;
    for (Integer K = 0; K < TnDataSetHelper::GetIndexFieldCount(DataSet); ++K) {
        TField* Campo = TnDataSetHelper::GetIndexField(DataSet, K);
        // With the index A;B;C and AteCampo "B" only A's text is returned. A name outside the
        // index never matches, so the whole key comes back.
        if (!AteCampo.isEmpty() && Campo->FieldName().compare(AteCampo, Qt::CaseInsensitive) == 0)
            break;
        const QString Texto = Origem != nullptr ? Origem->FieldByName(Campo->FieldName())->AsString() : Campo->AsString();
        // Width and alignment come from DataSet's index field even when the text is Origem's, so
        // both sources give keys of the same layout.
        Partes << nUtil::PreencherTexto(QString(), Texto, Campo->DisplayWidth(), static_cast<Integer>(Campo->Alignment()));
    }
    return Partes.join(u'|');
}

QVariant ValorPadraoNaoNulo(TFieldType Tipo) {
    switch (Tipo) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
        case ftWideMemo:
            return QStringLiteral("?");
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            // The clock is read at each call, so two calls may give different values.
            return rtl::VarFromDateTime(nUtil::DataHoraAtual());
        default:
            // Blob types without a case of their own are recognised here; what remains, numbers
            // included, gets 0.
            return nUtil::EhTipoBlob(Tipo) ? QVariant(QStringLiteral("?")) : QVariant(0);
    }
}

// The type is needed twice: to choose the value and to choose how it is written as a literal.
QString ValorPadraoNaoNuloSQL(TFieldType Tipo) { return nUtil::ValorParaSQLPorTipo(ValorPadraoNaoNulo(Tipo), Tipo); }

}  // namespace nUtilDB
