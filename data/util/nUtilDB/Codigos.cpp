/*
 * Works out codes and random values for dataset fields, taking limits from the field object and
 * from its definition (Definicao). A next code comes from the program's SQL module, which receives
 * the table parsed from the dataset's command text, the field name, a filter on the preceding
 * index fields and, in the bounded form, the field's largest value. Random filling sets a plain
 * field directly and a lookup field by picking a record, through the link frame's consultation or
 * in the lookup dataset itself. Nothing is kept between calls: the functions work on the current
 * record, so the dataset must already stand on the row concerned.
 */
#include "data/util/nUtilDB/Codigos.h"

#include <algorithm>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilSQLToken_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace nUtilDB {
namespace {

// Ten to the power Expoente by repeated multiplication; zero or less gives 1. The exponent stops
// at 18 because 10^19 no longer fits a signed 64-bit integer.
Int64 PotenciaDez(Int64 Expoente) {
    Int64 R = 1;
    for (Int64 I = 0; I < std::min<Int64>(Expoente, 18); ++I) {
        R *= 10;
    }
    return R;
}

// The byte size of an integer field's value.
Integer TamanhoInteiro(TFieldType Tipo) {
    switch (Tipo) {
        case ftSmallint:
        case ftWord:
            return 2;
        case ftLargeint:
            return 8;
        default:
            return 4;
    }
}

// Turns a missing SQL module into a readable exception, so that both code readers below can use
// the result without a null check.
TnDMSQLDataSet* ModuloSQL() {
    if (nDMSQLDataSet_U::nDMSQLDataSet == nullptr) {
        throw Exception(QStringLiteral("ProximoCodigoCampo: não há módulo SQL (nDMSQLDataSet)."));
    }
    return nDMSQLDataSet_U::nDMSQLDataSet;
}

QString TabelaDoCampo(TField* Campo) {
    return nUtilSQLToken_U::PegarTabelaSQL(ComandoDoDataSet(Campo->DataSet()));
}

// The day number of 31/12/2050: random days fall before it.
constexpr Integer DiaLimite = 55153;

Double DiaAleatorio() {
    return rtl::Random(DiaLimite);
}
// A whole hour as a fraction of a day: a draw of 6 gives 6 / 24.0 = 0.25, which is 06:00.
Double HoraAleatoria() {
    return rtl::Random(24) / 24.0;
}

// The lookup dataset of the field's definition moved to a random record, within the filled
// leading link keys, and its key values copied into the link key fields.
void SortearLookup(TField* Campo, const TnFieldDefinicao* D) {
    TDataSet* Proprio = Campo->DataSet();
    TDataSet* Lookup = D->FieldLookup()->LookupDataSet();
    if (Lookup == nullptr) {
        throw Exception(QStringLiteral("O campo de lookup não tem conjunto de dados."));
    }
    const QStringList Chaves = D->LinkKeyFields().split(u';', Qt::SkipEmptyParts);
    const QStringList ChavesLookup = D->LinkLookupKeyFields().split(u';', Qt::SkipEmptyParts);
    // Names are paired by position, so a surplus name in the longer list is ignored.
    const qsizetype Pares = std::min(Chaves.size(), ChavesLookup.size());
    QStringList Condicoes;
    // The last pair stays out of the filter, as it is the key being drawn: with links
    // EMPRESA;CODIGO only EMPRESA narrows the records, and with a single pair the filter is empty.
    // A null leading key adds no condition.
    for (qsizetype I = 0; I + 1 < Pares; ++I) {
        const TField* Chave = Proprio->FieldByName(Chaves[I]);
        if (!Chave->IsNull()) {
            Condicoes << u'(' + ChavesLookup[I] + QStringLiteral(" = ") +
                             nUtil::CampoParaFiltro(Chave, QString(), false) + u')';
        }
    }
    const QString Filtro = Condicoes.join(QStringLiteral(" and "));
    const QString FiltroAntes = Lookup->Filter();
    const bool FiltradoAntes = Lookup->Filtered();
    // Filtering goes off before the text changes, so the old text is in place before the old flag
    // comes back.
    const auto Restaurar = [&] {
        Lookup->SetFiltered(false);
        Lookup->SetFilter(FiltroAntes);
        Lookup->SetFiltered(FiltradoAntes);
    };
    try {
        Lookup->SetFiltered(false);
        Lookup->SetFilter(Filtro);
        Lookup->SetFiltered(!Filtro.isEmpty());
        Lookup->SetRecNo(1 + rtl::Random(Lookup->RecordCount()));
        // Copies the leading pairs too, so a link key that was null takes the value of the drawn
        // record. This must happen before Restaurar, since changing the filter may move the lookup
        // dataset to another record.
        for (qsizetype I = 0; I < Pares; ++I) {
            Proprio->FieldByName(Chaves[I])->SetValue(Lookup->FieldByName(ChavesLookup[I])->Value());
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
}

}  // namespace

bool PrecisaAutoIncrementar(TField* Campo) {
    if (Campo == nullptr || Campo->DataSet() == nullptr) {
        return false;
    }
    const TDataSetState Estado = Campo->DataSet()->State();
    if (Estado != dsEdit && Estado != dsInsert) {
        return false;
    }
    const TnFieldDefinicao* D = Definicao(Campo);
    return (Campo->IsNull() || Estado == dsInsert) && D != nullptr && D->AutoIncrementar();
}

Int64 PegarMaxValueCampo(TField* Campo) {
    if (const auto* L = dynamic_cast<const TLargeintField*>(Campo)) {
        return L->MaxValue();
    }
    if (const auto* I = dynamic_cast<const TIntegerField*>(Campo)) {
        return I->MaxValue();
    }
    return 0;
}

// Takes the limit from the first source that gives one: the field's MaxValue, the definition's
// digit count, the BCD digits, then the 32-bit maximum. ProximoCodigoCampo hands the result to the
// SQL module as its upper bound. A MaxValue above zero is returned at once, without the storage
// cap applied at the end.
Int64 PegarValorMaximoCampo(TField* Campo) {
    const Int64 Maximo = PegarMaxValueCampo(Campo);
    if (Maximo > 0) {
        return Maximo;
    }
    const TnFieldDefinicao* D = Definicao(Campo);
    Int64 Digitos = 0;
    if (D != nullptr) {
        // MaxLength counts as digits only when the field restricts its characters; otherwise, or
        // when it is 0, DadoEscala is tried.
        Digitos = Campo->ValidChars().all() ? 0 : D->MaxLength();
        if (Digitos == 0) {
            Digitos = D->DadoEscala();
        }
    }
    const bool Bcd = dynamic_cast<const TnBCDField*>(Campo) != nullptr || dynamic_cast<const TnFMTBCDField*>(Campo) != nullptr;
    Int64 Inteiros = 0;
    if (const auto* B = dynamic_cast<const TBCDField*>(Campo)) {
        // Digits before the point: precision 10 with size 2 leaves 8, so for a system BCD field a
        // definition of 12 digits is cut to 8 and the limit becomes 99999999.
        Inteiros = B->Precision() - B->Size();
    } else if (const auto* F = dynamic_cast<const TFMTBCDField*>(Campo)) {
        Inteiros = F->Precision() - F->Size();
    }
    Int64 R = 0;
    if (Digitos > 0) {
        if (Bcd) {
            Digitos = std::min(Digitos, Inteiros);
        }
        R = PotenciaDez(Digitos) - 1;
    } else {
        R = Bcd ? PotenciaDez(Inteiros) - 1 : 2147483647;
    }
    const TFieldType Tipo = Campo->DataType();
    // Caps the limit at what the storage holds: six digits in a 2-byte field give 999999, cut to
    // (1 << 15) - 1 = 32767. Eight-byte fields are skipped, as 18 digits fit them anyway.
    if (nDMConexao_U::TipoCon() != TTipoCon::Oracle && nUtil::EhTipoInteiro(Tipo) && TamanhoInteiro(Tipo) < 8) {
        R = std::min<Int64>(R, (Int64(1) << (8 * TamanhoInteiro(Tipo) - 1)) - 1);
    }
    return R;
}

Int64 ProximoCodigoCampoSomente(TField* Campo) {
    return ModuloSQL()->PegarProximoCodigoSomente(TabelaDoCampo(Campo), Campo->FieldName(),
                                                   MontarFiltroIndiceAnterior(Campo));
}

Int64 ProximoCodigoCampo(TField* Campo) {
    return ModuloSQL()->PegarProximoCodigo(TabelaDoCampo(Campo), Campo->FieldName(), MontarFiltroIndiceAnterior(Campo),
                                           PegarValorMaximoCampo(Campo), 1);
}

// Tries the sources in order, and the definition's value list wins over the data type. The date
// kinds are told apart by the definition's original type when there is a definition, else by the
// field's own type.
QVariant GerarValorAleatorio(TField* Campo) {
    const TnFieldDefinicao* D = Definicao(Campo);
    if (D != nullptr && D->NomesValores()->Count() > 0) {
        const TStrings* Lista = D->NomesValores();
        return Lista->ValueFromIndex(rtl::Random(Lista->Count()));
    }
    const TFieldType Tipo = Campo->DataType();
    if (nUtil::EhTipoInteiro(Tipo)) {
        Integer Digitos = D != nullptr ? D->MaxLength() : 0;
        // Nine digits is the most that fits the Integer argument of Random. For 3 digits the bound
        // is 10^3 - 2 = 998, so draws of 0..997 become 1..998.
        if (Digitos <= 0 || Digitos > 9) {
            Digitos = 9;
        }
        return QVariant(qlonglong(1 + rtl::Random(Integer(PotenciaDez(Digitos) - 2))));
    }
    if (nUtil::EhTipoDecimal(Tipo)) {
        return rtl::Random(1000000) / 100.0;
    }
    if (nUtil::EhTipoString(Tipo)) {
        QString Texto;
        for (Integer I = 0; I < Campo->Size(); ++I) {
            Texto += QChar(u'A' + rtl::Random(26));
        }
        return Texto;
    }
    const TFieldType Original = D != nullptr ? D->TipoDadoOriginal() : Tipo;
    if (Original == ftDate) {
        return Integer(DiaAleatorio());
    }
    if (Original == ftTime) {
        return rtl::VarFromDateTime(TDateTime(HoraAleatoria()));
    }
    if (Original == ftDateTime || Original == ftTimeStamp) {
        // The day is drawn in its own statement because the operands of + have no fixed order of
        // evaluation; with a replaced random source the day must take the first number and the
        // hour the second.
        const Double Dia = DiaAleatorio();
        return rtl::VarFromDateTime(TDateTime(Dia + HoraAleatoria()));
    }
    if (nUtil::EhTipoBlob(Tipo)) {
        return QStringLiteral("bblloobb");
    }
    return rtl::Null();
}

void AutoRandom(TField* Campo) {
    try {
        const TnFieldDefinicao* D = Definicao(Campo);
        if (D == nullptr || D->FieldLookup() == nullptr) {
            Campo->SetValue(GerarValorAleatorio(Campo));
            return;
        }
        // A null or unrelated Control makes the cast fail, and SortearLookup takes over. For a
        // link frame the order matters: the consultation is prepared before its dataset is asked
        // for, and the record is chosen before OkConsulta is called.
        if (auto* Link = dynamic_cast<InFraCtrlLink*>(D->Control())) {
            Link->PrepararConsulta();
            TDataSet* Consulta = Link->ConsultaDataSet();
            Consulta->SetRecNo(1 + rtl::Random(Consulta->RecordCount()));
            Link->OkConsulta(true);
            return;
        }
        SortearLookup(Campo, D);
    } catch (Exception& E) {
        // Rewrites the message in the caught object and rethrows that same object, so callers
        // still see the original exception class.
        E.SetMessage(QStringLiteral("Erro no AutoRandom do campo \"") + Campo->DisplayName() + QStringLiteral("\"\r\n") +
                     E.Message());
        throw;
    }
}

}  // namespace nUtilDB
