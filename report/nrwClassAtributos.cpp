// The publication attributes of every page: a JSON template whose values are references to the
// report's parameters or columns, evaluated at each page's start.
#include "core/nUtil/Like.h"
#include "core/nUtil/Modos.h"
#include "platform/rtl/StrUtils.h"
#include "report/nrwClass.h"
#include "report/nrwRoboGanchos.h"
#include "viewer/nrwPreview.h"

namespace {

// Builds the JSON template of the publication attributes and evaluates it. PegarAtributosConfig
// walks the rules in order, asks Fonte for the parameter or column that feeds each member, and
// writes that name in brackets as the member's value. The Action rule has to stand before the
// AcaoAtiva rules, because its result decides whether they are written. ExecuteAtributos runs
// FAtributosTokens over FAtributosConfig with JSON escaping switched on and returns the first line
// of the output.
enum class TCondicao { Sempre, RoboAtivo, AcaoAtiva };

struct TRegraAtributo {
    const char* Nome;
    const char* Mascaras;
    TCondicao Condicao;
};

// In the order the members are written.
constexpr TRegraAtributo Regras[] = {
    {"CodigoImposto", "*CodigoImposto*", TCondicao::Sempre},
    {"CodigoGrupoImposto", "*CodigoGrupoImposto*", TCondicao::Sempre},
    {"Complemento", "*Complemento*", TCondicao::Sempre},
    {"Action", "*Action*", TCondicao::RoboAtivo},
    {"CodigoUsuario", "*CodigoUsuario*", TCondicao::AcaoAtiva},
    {"InscrFederal", "*InscrFederal*", TCondicao::AcaoAtiva},
    {"CodigoImpostoApiBaixaAuto", "*CodigoImposto*", TCondicao::AcaoAtiva},
    {"DataPublicacao", "*DataEmissao*", TCondicao::Sempre},
    {"DataInicial", "pDataInicial;pDataIniFolha;pDataInicialFolha;*DataInicialFerias", TCondicao::Sempre},
    {"DataFinal", "pDataFinal;pDataFimFolha;pDataFinalFolha;*DataFinalFerias", TCondicao::Sempre},
    {"DataCompetencia", "*Compet*", TCondicao::Sempre},
    {"DataVencimento", "*vencimento*;*DataPgto*;*DataVcto*", TCondicao::Sempre},
    {"Valor", "*ValorBruto*;*ValorDocumento*", TCondicao::Sempre},
    {"ValorTotal", "*Valorliquido*", TCondicao::Sempre},
    {"TipoCalculo", "*Descrtipocalc*;pDescricaoCalculo", TCondicao::Sempre},
    // An exact name first, then one that contains it.
    {"Colaborador", "NomeFunc", TCondicao::Sempre},
};

// Neither part is escaped here, so text that may hold quotes or control characters has to pass
// through EscaparTextoJson first. Membro("Valor", "[x]") gives "Valor":"[x]".
QString Membro(const QString& Nome, const QString& Valor) {
    return u'"' + Nome + QStringLiteral("\":\"") + Valor + u'"';
}

// The first live parameter whose alias matches a mask, else the first live column of the
// selections whose expression matches; empty when none.
QString Fonte(TnrwReport& R, const QString& Mascaras) {
    if (TnpqPowerParam* P = R.Params()) {
        for (Integer I = 0; I < P->Count(); ++I) {
            const TnpqParamItem* Item = P->Params(I);
            // The whole mask list is tried on one alias before the next alias, so the order of the
            // parameters decides, not that of the masks: for Valor, pValorDocumento listed ahead
            // of pValorBruto wins.
            if (Item != nullptr && !Item->IsDeleted && nUtil::LikeLista(Item->Alias(), Mascaras)) {
                return Item->Alias();
            }
        }
    }
    for (Integer Q = 0; Q < R.QueryCount(); ++Q) {
        const TnpqQuery* Query = R.Queries(Q);
        if (Query == nullptr || Query->IsDeleted) {
            continue;
        }
        for (Integer V = 0; V < Query->ValueCount(); ++V) {
            const TnpqQueryValue* Value = Query->Values(V);
            if (Value != nullptr && !Value->IsDeleted && nUtil::LikeLista(Value->Expression(), Mascaras)) {
                return Value->Expression();
            }
        }
    }
    return {};
}

}  // namespace

QString nrwClass::EscaparTextoJson(const QString& Text) {
    QString R;
    R.reserve(Text.size() + 8);
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        switch (U) {
            case u'"':
                R += QLatin1String("\\\"");
                break;
            case u'\\':
                R += QLatin1String("\\\\");
                break;
            case u'\b':
                R += QLatin1String("\\b");
                break;
            case u'\f':
                R += QLatin1String("\\f");
                break;
            case u'\n':
                R += QLatin1String("\\n");
                break;
            case u'\r':
                R += QLatin1String("\\r");
                break;
            case u'\t':
                R += QLatin1String("\\t");
                break;
            default:
                if (U < 0x20) {
                    R += QStringLiteral("\\u%1").arg(static_cast<int>(U), 4, 16, QLatin1Char('0'));
                } else {
                    R += C;
                }
        }
    }
    return R;
}

QString TnrwReport::PegarAtributosConfig() {
    // A configured template replaces the rules entirely. NomeInterno is added in both cases, to
    // this local copy, so the field keeps its text.
    QString Texto = FAtributosConfigRep;
    if (Texto.isEmpty()) {
        QStringList Membros;
        bool AcaoEncontrada = false;
        QString NomeAcao;
        for (const TRegraAtributo& Regra : Regras) {
            const QString Nome = QString::fromLatin1(Regra.Nome);
            if (Regra.Condicao == TCondicao::RoboAtivo && !nrwClass::GanchoRoboAtivo()) {
                continue;
            }
            if (Regra.Condicao == TCondicao::AcaoAtiva &&
                (!AcaoEncontrada || !nrwClass::GanchoClasseRoboAtiva(NomeAcao))) {
                continue;
            }
            QString Origem = Fonte(*this, QString::fromLatin1(Regra.Mascaras));
            // The exact name has by now been sought in parameters and columns alike, so a column
            // NomeFunc wins over a parameter pNomeFunc.
            if (Origem.isEmpty() && Nome == u"Colaborador") {
                Origem = Fonte(*this, QStringLiteral("*NomeFunc*"));
            }
            if (Origem.isEmpty()) {
                continue;
            }
            if (Regra.Condicao == TCondicao::RoboAtivo) {
                AcaoEncontrada = true;
                // The action's value is read only when the source is named exactly Action; with
                // another source the later rules hand the hook an empty name.
                NomeAcao = Origem == u"Action" && Params() != nullptr ? Params()->Values(Origem) : QString();
            }
            Membros << Membro(Nome, u'[' + Origem + u']');
        }
        if (!Membros.isEmpty()) {
            Texto = u'{' + Membros.join(u',') + u'}';
        }
    }
    // The first three characters of the name are dropped; a name of three or fewer gives an empty
    // value.
    const QString Interno =
        Membro(QStringLiteral("NomeInterno"), nrwClass::EscaparTextoJson(ReportName.mid(3)));
    if (rtl::Trim(Texto).isEmpty()) {
        Texto = u'{' + Interno + u'}';
    } else if (const qsizetype Fim = Texto.indexOf(u'}'); Fim >= 0) {
        // An empty object takes the member without a separator, so the text stays JSON.
        const bool Vazio = rtl::Trim(Texto.left(Fim)).endsWith(u'{');
        // With NomeInterno "Abc", {"Valor":"[x]"} becomes {"Valor":"[x]","NomeInterno":"Abc"}. A
        // text without a closing brace is returned unchanged.
        Texto.insert(Fim, Vazio ? Interno : u',' + Interno);
    }
    if (FPreview != nullptr && nUtil::EhUsoInterno()) {
        FPreview->SetHint(Texto);
    }
    return Texto;
}

QString TnrwReport::ExecuteAtributos() {
    FInput->Clear();
    FInput->Add(FAtributosConfig);
    // The flag is a member and outlives this call, so both the normal exit and the exception path
    // switch it off; otherwise later token runs would find it still set.
    FEscaparJson = true;
    try {
        ExecuteTokens(FAtributosTokens, FAtributosTokenCount, nullptr);
    } catch (...) {
        FEscaparJson = false;
        throw;
    }
    FEscaparJson = false;
    return FOutput->Count() > 0 ? FOutput->Strings(0) : QString();
}
