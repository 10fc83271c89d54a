/*
 * Fills statement parameters from three sources: a list of values by position (Setar), another
 * parameter list by name (Copiar) and a set of fields by name (SetarParamsDosCampos). The dataset
 * overloads get the published Params object from ParamsDe and pass it to the list overloads, where
 * the FD flag picks the rules for TFDParams. Setar and Copiar answer whether a parameter changed,
 * and also true when they are given nothing to work with. Their changed flag is sticky: equal
 * parameters are left alone until the first difference, and from there on each one is written.
 */
#include "data/util/nUtilDB/Parametros.h"

#include <QStringList>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace nUtilDB {
namespace {

const QString PrefixoSemParams = QStringLiteral("DataSet sem params.\r\n");

// The Variant comparison of the platform; values it cannot compare differ.
bool Diferente(const QVariant& A, const QVariant& B) {
    // A pair that cannot be compared counts as different, so the new value is written instead of
    // the call failing.
    try {
        return !rtl::VarEquals(A, B);
    } catch (const EVariantError&) {
        return true;
    }
}

bool SemValores(const QVariant& Valores) {
    return rtl::VarIsNull(Valores) || rtl::VarIsClear(Valores);
}

// One value into one parameter (the rules of both list kinds).
void Atribuir(TParam* Param, QVariant Valor, bool FD, bool& Alterou) {
    // A date settles the type of a parameter that has none: a time part of 08:30 gives ftDateTime,
    // midnight gives ftDate, and Oracle takes text. The conversion to text comes before the
    // comparison below, because an Oracle parameter set by an earlier call holds text as well.
    if (rtl::VarType(Valor) == rtl::varDate) {
        const bool Oracle = nDMConexao_U::TipoCon() == TTipoCon::Oracle;
        const TDateTime Data = rtl::VarToDateTime(Valor);
        if (Param->DataType() == ftUnknown) {
            const bool ComHora = static_cast<double>(rtl::TimeOf(Data)) != 0;
            Param->SetDataType(Oracle ? ftWideString : ComHora ? ftDateTime : ftDate);
        }
        if (Oracle) {
            Valor = FD ? rtl::DateToStr(Data) : rtl::DateTimeToStr(Data);
        }
    }
    // With parameters 1, 2, 3 and values 1, 5, 3 the first is skipped, the second sets the flag
    // and the third is written uncompared. A null parameter counts as changed even when the new
    // value is null.
    if (!Alterou) {
        Alterou = Param->IsNull() || Diferente(Param->Value(), Valor);
    }
    if (!Alterou) {
        return;
    }
    // A null value gives no hint of a type, so an untyped parameter becomes a string one.
    if (rtl::VarIsNull(Valor) && Param->DataType() == ftUnknown) {
        Param->SetDataType(ftString);
    }
    if (FD && rtl::VarIsType(Valor, {rtl::varShortInt, rtl::varByte})) {
        Valor = QVariant(rtl::VarToInt(Valor));
    }
    Param->SetValue(Valor);
}

bool Setar(TParams* Params, const QVariant& Valores, bool FD) {
    // Without values nothing is touched and no count is checked, even when Params is null.
    if (SemValores(Valores)) {
        return true;
    }
    bool Alterou = false;
    const Integer Quantidade = Params == nullptr ? 0 : Params->Count();
    if (!rtl::VarIsArray(Valores)) {
        if (Quantidade == 0) {
            throw Exception(QStringLiteral("SetarParamSQL quantidade de parametros menor que de valores."));
        }
        Atribuir(Params->Items(0), Valores, FD, Alterou);
        return Alterou;
    }
    // The array need not start at 0: bounds 1 to 3 give Baixo 1 and N 3.
    const Integer Baixo = rtl::VarArrayLowBound(Valores, 1);
    const Integer N = rtl::VarArrayHighBound(Valores, 1) - Baixo + 1;
    if (Quantidade < N) {
        throw Exception(QStringLiteral("SetarParamSQL quantidade de parametros menor que de valores."));
    }
    if (Quantidade == N) {
        for (Integer I = 0; I < N; ++I) {
            Atribuir(Params->Items(I), rtl::VarArrayGet(Valores, {Baixo + I}), FD, Alterou);
        }
        return Alterou;
    }
    // With more parameters than values, a list that is not FD spends one value per distinct name:
    // FindParam gives the first parameter of a name, so a later one is passed over. For A, B, A
    // and two values, A and B are set and the second A is skipped; A, B, C raises at C, after A
    // and B were handled. An FD list skips none, so it raises once the values run out.
    Integer Proximo = 0;
    for (Integer I = 0; I < Quantidade; ++I) {
        TParam* Param = Params->Items(I);
        if (!FD && Params->FindParam(Param->Name()) != Param) {
            continue;
        }
        if (Proximo >= N) {
            throw Exception(QStringLiteral("SetarParamSQL quantidade de parametros maior que de valores."));
        }
        Atribuir(Param, rtl::VarArrayGet(Valores, {Baixo + Proximo}), FD, Alterou);
        ++Proximo;
    }
    return Alterou;
}

// The dataset's published "Params" (the platform's property error, prefixed, when it has none).
TObject* ParamsDe(TDataSet* DataSet) {
    try {
        // The property is looked up by name at run time, so the dataset's class need not be known
        // here. A missing one is raised inside the try and so gets the same prefix as the
        // platform's own error.
        const TPropInfo* Prop = rtl::GetPropInfo(DataSet, QStringLiteral("Params"));
        if (Prop == nullptr) {
            throw EPropertyError(QStringLiteral("Propriedade Params não existe"));
        }
        return Prop->GetObject(DataSet);
    } catch (Exception& E) {
        E.SetMessage(PrefixoSemParams + E.Message());
        throw;
    }
}

// Whether the source's value reaches the target, with the changed flag of the call.
bool DeveCopiar(const TParam* Destino, const TParam* Origem, bool& Alterou) {
    if (!Alterou) {
        Alterou = Destino->IsNull() || Diferente(Destino->Value(), Origem->Value());
    }
    return Alterou;
}

// Copies through the accessors of the source's type, so the target gets a value of that type. The
// small integer types are read through AsInteger and written with their own setter; types without
// a case hand over type and Variant value directly.
void CopiarValor(TParam* D, const TParam* O, bool FD) {
    switch (O->DataType()) {
        case ftString:
            D->SetAsString(O->AsString());
            break;
        case ftSmallint:
            D->SetAsSmallInt(O->AsInteger());
            break;
        case ftInteger:
            D->SetAsInteger(O->AsInteger());
            break;
        case ftWord:
            D->SetAsWord(O->AsInteger());
            break;
        case ftBoolean:
            D->SetAsBoolean(O->AsBoolean());
            break;
        case ftFloat:
            D->SetAsFloat(O->AsFloat());
            break;
        case ftCurrency:
            D->SetAsCurrency(O->AsCurrency());
            break;
        case ftBCD:
            D->SetAsBCD(O->AsBCD());
            break;
        case ftDate:
            D->SetAsDate(O->AsDateTime());
            break;
        case ftTime:
            D->SetAsTime(O->AsDateTime());
            break;
        case ftDateTime:
            D->SetAsDateTime(O->AsDateTime());
            break;
        case ftBytes:
            D->SetAsBytes(O->AsBytes());
            break;
        case ftBlob:
            // The bytes as they are: Windows-1252 has no character for 0x81, 0x8D, 0x8F, 0x90 and
            // 0x9D, so a decode and encode would not give them back.
            D->SetAsBlob(O->AsBytes());
            break;
        // For an FD list the text goes through the code page and back, so it arrives with only
        // what that page can hold.
        case ftMemo:
            D->SetAsMemo(FD ? rtl::codepage::Decode(rtl::codepage::Encode(O->AsMemo())) : O->AsMemo());
            break;
        case ftWideString:
            D->SetAsWideString(O->AsWideString());
            break;
        case ftLargeint:
            D->SetAsLargeInt(O->AsLargeInt());
            break;
        case ftTimeStamp:
            D->SetAsSQLTimeStamp(O->AsSQLTimeStamp());
            break;
        case ftFMTBcd:
            D->SetAsFMTBCD(O->AsFMTBCD());
            break;
        case ftLongWord:
            D->SetAsLongWord(O->AsLongWord());
            break;
        case ftShortint:
            D->SetAsShortInt(O->AsInteger());
            break;
        case ftByte:
            D->SetAsByte(O->AsInteger());
            break;
        case ftTimeStampOffset:
            D->SetAsSQLTimeStampOffset(O->AsSQLTimeStampOffset());
            break;
        case ftSingle:
            D->SetAsSingle(O->AsSingle());
            break;
        default:
            D->SetDataType(O->DataType());
            D->SetValue(O->Value());
            break;
    }
}

bool Copiar(TParams* Destino, const TParams* Origem, const QString& Prefixo, bool FD) {
    if (Origem == nullptr || Destino == nullptr) {
        return true;
    }
    bool Alterou = false;
    for (Integer I = 0; I < Origem->Count(); ++I) {
        const TParam* O = Origem->Items(I);
        // With the prefix OLD_ the source CODIGO fills OLD_CODIGO; a source without such a target
        // is ignored.
        TParam* D = Destino->FindParam(Prefixo + O->Name());
        if (D == nullptr || !DeveCopiar(D, O, Alterou)) {
            continue;
        }
        // A null source still hands over its type before the target is cleared.
        if (O->IsNull()) {
            D->SetDataType(O->DataType());
            D->Clear();
        } else {
            CopiarValor(D, O, FD);
        }
    }
    return Alterou;
}

}  // namespace

bool SetarParamSQL(TParams* Params, const QVariant& Valores) {
    return Setar(Params, Valores, false);
}

bool SetarParamSQLFD(TFDParams* Params, const QVariant& Valores) {
    return Setar(Params, Valores, true);
}

bool SetarParamSQL(TDataSet* DataSet, const QVariant& Valores) {
    if (SemValores(Valores)) {
        return true;
    }
    TObject* Params = ParamsDe(DataSet);
    // The FD list must be tested first: it is a TParams too, so the other cast would also match
    // and the FD rules would be lost. An object of neither kind is left alone.
    if (auto* FD = dynamic_cast<TFDParams*>(Params)) {
        return SetarParamSQLFD(FD, Valores);
    }
    if (auto* Lista = dynamic_cast<TParams*>(Params)) {
        return SetarParamSQL(Lista, Valores);
    }
    return true;
}

bool CopiarParams(TParams* Destino, const TParams* Origem, const QString& Prefixo) {
    return Copiar(Destino, Origem, Prefixo, false);
}

bool CopiarParamsFD(TFDParams* Destino, const TParams* Origem, const QString& Prefixo) {
    return Copiar(Destino, Origem, Prefixo, true);
}

bool CopiarParams(TDataSet* DataSet, const TParams* Origem, const QString& Prefixo) {
    if (Origem == nullptr || Origem->Count() == 0) {
        return true;
    }
    TObject* Params = ParamsDe(DataSet);
    if (auto* FD = dynamic_cast<TFDParams*>(Params)) {
        return CopiarParamsFD(FD, Origem, Prefixo);
    }
    if (auto* Lista = dynamic_cast<TParams*>(Params)) {
        return CopiarParams(Lista, Origem, Prefixo);
    }
    return true;
}

bool SetarParamsDosCampos(TParams* Params, TFields* Campos, const QString& Prefixo) {
    if (Campos == nullptr) {
        return true;
    }
    for (Integer I = 0; I < Campos->Count(); ++I) {
        TField* Campo = Campos->Fields(I);
        try {
            // Fields without a matching parameter are passed over, and the answer after the loop
            // does not report changes.
            if (TParam* Param = Params->FindParam(Prefixo + Campo->FieldName())) {
                Param->AssignFieldValue(Campo, Campo->Value());
            }
        } catch (Exception& E) {
            E.SetMessage(E.Message() + QStringLiteral(" em ") + Campo->FieldName());
            throw;
        }
    }
    return false;
}

bool SetarParamsDosCampos(TDataSet* DataSet, TFields* Campos, const QString& Prefixo) {
    if (Campos == nullptr || Campos->Count() == 0) {
        return true;
    }
    TObject* Params = ParamsDe(DataSet);
    auto* Lista = dynamic_cast<TParams*>(Params);
    // An FD list would pass the TParams cast as well, so it needs its own test to be refused; this
    // path takes plain lists only.
    if (Lista == nullptr || dynamic_cast<TFDParams*>(Params) != nullptr) {
        const QString Classe = Params == nullptr ? QStringLiteral("nil") : QString::fromUtf8(Params->ClassName());
        throw EPropertyError(PrefixoSemParams +
                             QStringLiteral("Classe %1 inválida para a propriedade Params").arg(Classe));
    }
    return SetarParamsDosCampos(Lista, Campos, Prefixo);
}

QString ParamsFDParaTexto(const TFDParams* Params) {
    QStringList Textos;
    for (Integer I = 0; Params != nullptr && I < Params->Count(); ++I) {
        const TParam* Param = Params->Items(I);
        // A parameter that cannot be read puts its error in its own place, so the others still
        // show. The values 5, null and ABC give 5|null|ABC.
        try {
            Textos << (rtl::VarIsNull(Param->Value()) ? QStringLiteral("null") : Param->AsString());
        } catch (const Exception& E) {
            Textos << Param->Name() + QStringLiteral(":") + E.Message();
        }
    }
    return Textos.join(u'|');
}

}  // namespace nUtilDB
