#pragma once
// Helpers of the interval-text tests: terms as short texts, read and normalised.
#include <QString>
#include <QStringList>

#include "datamodules/nUtilInclusao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace inclusaoteste {

// A value as text; a tuple as "(a;b)" with "~" for an element left empty.
inline QString Valor(const QVariant& V) {
    if (!rtl::VarIsArray(V)) {
        return rtl::VarIsEmpty(V) ? QStringLiteral("~") : rtl::VarToStr(V);
    }
    QStringList Partes;
    for (const QVariant& E : V.toList()) {
        Partes << Valor(E);
    }
    return u'(' + Partes.join(u';') + u')';
}

// "=v", "a..b", "..b", "a.." per term.
inline QStringList Descrever(const TnpqDynAVariantPairEx& Termos) {
    QStringList R;
    for (const TnpqVariantPairEx& T : Termos) {
        switch (T.Typ) {
            case xpetEqual:
                R << u'=' + Valor(T.Val1);
                break;
            case xpetBetween:
                R << Valor(T.Val1) + QStringLiteral("..") + Valor(T.Val2);
                break;
            case xpetLesser:
                R << QStringLiteral("..") + Valor(T.Val2);
                break;
            case xpetGreater:
                R << Valor(T.Val1) + QStringLiteral("..");
                break;
        }
    }
    return R;
}

inline TnpqDynAVariantPairEx Ler(const QString& Texto, const TnpqDnyATypeInclusionExV& Tipos) {
    TnpqDynAVariantPairEx Termos;
    nUtilInclusao::InterpretarInclusao(Termos, Texto, Tipos);
    return Termos;
}

inline TnpqDynAVariantPairEx Normalizado(const QString& Texto, const TnpqDnyATypeInclusionExV& Tipos) {
    TnpqDynAVariantPairEx Termos = Ler(Texto, Tipos);
    nUtilInclusao::NormalizarInclusao(Termos);
    return Termos;
}

}  // namespace inclusaoteste
