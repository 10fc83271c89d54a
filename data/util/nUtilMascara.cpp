/*
 * Prints and checks values against edit masks. The registration path picks a completed mask by
 * kind, reduces the value to its digits, fits them to the mask's digit count and lays them out.
 * The general path first decides from the mask's letter counts whether a value is formatted as
 * text or read as a number. The only state is the set of registration masks, built on first use,
 * and the part after ";" is cut off before a mask is compared or zero-filled.
 */
#include "data/util/nUtilMascara.h"

#include "core/nUtil/Numeros.h"
#include "core/nUtil/Textos.h"
#include "platform/rtl/EditMask.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilMascara {

namespace {

// The mask before its ";" section.
QString SemSecao(const QString& Mascara) {
    const qsizetype Ponto = Mascara.indexOf(u';');
    return Ponto < 0 ? Mascara : Mascara.left(Ponto);
}

// One match of the three is enough and literals do not count: "ll-99" matches a Tamanho of 2 but
// not 5.
bool ContagemIgual(const QString& Mascara, int Tamanho) {
    return Mascara.count(u'c') == Tamanho || Mascara.count(u'l') == Tamanho || Mascara.count(u'9') == Tamanho;
}

// Plain ranges, because QChar::isLetter would also accept accented letters such as "Ç".
bool EhLetraAscii(QChar C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

}  // namespace

QString PegarMascaraInscricao(int Tipo) {
    // Completed once; copies share the text.
    static const QString CPF = CompletarMascara(QStringLiteral("999.999.999-99"), true);
    static const QString CNPJ = CompletarMascara(QStringLiteral("99.999.999/9999-99"), true);
    static const QString CEI = CompletarMascara(QStringLiteral("99.999.999.999-9"), true);
    static const QString NIT = CompletarMascara(QStringLiteral("999.99999.99.9"), true);
    switch (Tipo) {
        case tiCPF:
        case 6:
            return CPF;
        case tiCNPJ:
            return CNPJ;
        case tiCEI:
            return CEI;
        case tiNIT:
            return NIT;
        default:
            return QString();
    }
}

QString CompletarMascara(const QString& Mascara, bool SalvarLiterais) {
    if (Mascara.isEmpty()) {
        return Mascara;
    }
    const QString Secao = SalvarLiterais ? QStringLiteral(";1; ") : QStringLiteral(";0; ");
    // The search is for the exact section, so a second call with the same flag changes nothing.
    return Mascara.contains(Secao) ? Mascara : Mascara + Secao;
}

QString FormatarInscricao(int Tipo, const QString& Valor) {
    const QString Mascara = PegarMascaraInscricao(Tipo);
    const QString Digitos = nUtil::SomenteNumeros(Valor);
    // The default of 0 brings empty, all-zero and overflowing digits into one branch.
    if (rtl::StrToInt64Def(Digitos, 0) == 0) {
        return SemSecao(Mascara).replace(u'9', u'0');
    }
    const qsizetype Casas = Mascara.count(u'9');
    // A CPF has 11 places: the ten digits 1234567890 gain one "0" in front, while twelve digits
    // lose their first.
    const QString Numero =
        Digitos.size() < Casas ? QString(Casas - Digitos.size(), u'0') + Digitos : Digitos.right(Casas);
    const TEditMaskLayout Layout = rtl::ParseEditMask(Mascara);
    return Layout.Positions.empty() ? Numero : rtl::FormatMaskLayout(Layout, Numero, u'0');
}

QString AplicarMascara(const QString& Valor, const QString& Mascara, int Tamanho) {
    const QString M = SemSecao(Mascara);
    if (M.isEmpty() || ContagemIgual(M, Tamanho)) {
        return rtl::FormatMaskText(Mascara, Valor);
    }
    // The format gets one "0" per digit place: "99.999" gives "00000", so 123 becomes "00123"
    // before the mask adds its point.
    const QString Zeros(M.count(u'9'), u'0');
    return rtl::FormatMaskText(Mascara, rtl::FormatFloat(Zeros, nUtil::StrParaFloatDef(Valor, 0)));
}

bool ValidarMascara(const QString& Valor, const QString& Mascara, int Tamanho) {
    QString M = SemSecao(Mascara);
    if (M.isEmpty() || ContagemIgual(M, Tamanho)) {
        return true;
    }
    M.remove(u'\\');
    // Equal lengths also keep Valor.at(I) inside the text in the loop below.
    if (Valor.size() != M.size()) {
        return false;
    }
    for (qsizetype I = 0; I < M.size(); ++I) {
        const QChar C = Valor.at(I);
        switch (M.at(I).unicode()) {
            case u'c':
                break;
            case u'l':
                if (!EhLetraAscii(C)) {
                    return false;
                }
                break;
            case u'9':
                if (C < u'0' || C > u'9') {
                    return false;
                }
                break;
            default:
                if (C != M.at(I)) {
                    return false;
                }
                break;
        }
    }
    return true;
}

}  // namespace nUtilMascara
