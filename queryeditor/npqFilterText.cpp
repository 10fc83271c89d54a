/*
 * Converts a query filter between its one-line cell text and a readable condition. The cell text
 * holds flags and an operator number up to the first bar, then values that each end with a bar.
 * FilterCellText writes it, ParseFilter splits it, and ShowFilter relies on ParseFilter before
 * adding connectors and quotes. The words it needs are read on first use and kept for the rest of
 * the run.
 */
#include "queryeditor/npqFilterText.h"

#include "platform/classes/StringList.h"
#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "query/npqClass/npqFilter.h"
#include "viewer/npqUtil.h"
#include "viewer/npqWords.h"

namespace npqFilterText {

namespace {

// Positions in the keyword list.
constexpr Integer kwOr = 34;
constexpr Integer kwAnd = 47;
constexpr Integer kwBlank = 136;
constexpr Integer kwSpace = 169;
constexpr Integer kwToday = 172;

// The words, read from the keyword list once.
struct TPalavras {
    QString E, Ou, Blank, Space, Today;
};

const TPalavras& Palavras() {
    static const TPalavras P = [] {
        TStrings* K = npqWords::GetKeywords();
        // The order must follow the members of TPalavras: all are QString, so a swapped pair would
        // compile and show the wrong word.
        return TPalavras{K->Strings(kwAnd), K->Strings(kwOr), K->Strings(kwBlank), K->Strings(kwSpace),
                         K->Strings(kwToday)};
    }();
    return P;
}

// The operator of the first piece, its flags character left out; an ordinal that names no
// operator would index the operator texts out of range, so it is refused like a non-number.
Integer Operador(const QString& Peca) {
    const QString Texto = Peca.mid(1);
    const Integer Ordinal = rtl::StrToInt(Texto);
    // The two bounds must stay the first and last operators of the enum; one added after
    // npqFilterNotExists would be refused here.
    if (Ordinal < static_cast<Integer>(npqFilterEqual) || Ordinal > static_cast<Integer>(npqFilterNotExists)) {
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(Texto));
    }
    return Ordinal;
}

bool SemAspas(const QString& Valor) {
    // A bracket at either end is enough to leave the value unquoted.
    if (Valor.startsWith(u'[') || Valor.endsWith(u']')) {
        return true;
    }
    const TPalavras& P = Palavras();
    return Valor.compare(P.Blank, Qt::CaseInsensitive) == 0 || Valor.compare(P.Today, Qt::CaseInsensitive) == 0 ||
           Valor.compare(P.Space, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString FilterCellText(const TnpqFilterItem* AItem) {
    QString Flags;
    bool Composto = AItem->IsCompost();
    // NoWhere holds InWhere(), so true means the condition belongs to the WHERE; ShowFilter writes
    // "JUNÇÃO" when it is false.
    bool NoWhere = AItem->InWhere();
    npqUtil::FilterFlagsCode(Flags, Composto, NoWhere, QString());
    return Flags + QString::number(static_cast<Integer>(AItem->Operator())) + u'|' + AItem->Filter();
}

Integer ParseFilter(const QString& sFilter, TStrings* cStrings) {
    if (cStrings == nullptr) {
        return 0;
    }
    cStrings->Clear();
    if (npqUtil::IsBlank(sFilter)) {
        return 0;
    }
    Integer Resultado = 0;
    qsizetype Inicio = 0;
    // Only text closed by a bar counts. "x3|A|B|" gives operator 3 with A and B, while "x3|A|B"
    // drops B, and "x3|A||" adds an empty second value. Without any bar the result is 0 and no
    // operator is checked.
    for (qsizetype Barra = sFilter.indexOf(u'|'); Barra >= 0; Barra = sFilter.indexOf(u'|', Inicio)) {
        const QString Peca = sFilter.mid(Inicio, Barra - Inicio);
        if (Inicio == 0) {
            Resultado = Operador(Peca);
        } else {
            cStrings->Add(Peca);
        }
        Inicio = Barra + 1;
    }
    return Resultado;
}

QString ShowFilter(const QString& sFilter, Integer eFieldType) {
    TStringList Valores;
    if (npqUtil::IsBlank(sFilter)) {
        return QString();
    }
    const auto Oper = static_cast<TnpqFilterOper>(ParseFilter(sFilter, &Valores));
    // An operator with no closed value shows as nothing, whichever operator it is.
    if (Valores.Count() == 0) {
        return QString();
    }
    QString Flags;
    bool Composto = false;
    bool NoWhere = false;
    npqUtil::FilterFlagsCode(Flags, Composto, NoWhere, sFilter);
    QString Texto = Composto ? QStringLiteral("Composto").toUpper() + u' ' : QString();
    Texto += npqUtil::GetFilterOperSQL(Oper) + u' ';
    if (!NoWhere) {
        Texto = QStringLiteral("JUNÇÃO ") + Texto;
    }
    // A range needs both limits and a negated test must hold for every value, so these join with
    // the "and" word; the others accept any one value and use "or".
    const bool E = Oper == npqFilterBetween || Oper == npqFilterNotEqual || Oper == npqFilterNotBetween ||
                   Oper == npqFilterNotLike;
    const QString Conector = u' ' + (E ? Palavras().E : Palavras().Ou) + u' ';
    const bool Aspas = npqUtil::IsQuotedFieldType(static_cast<TFieldType>(eFieldType));
    for (Integer I = 0; I < Valores.Count(); ++I) {
        const QString Valor = Valores.Strings(I);
        if (I > 0) {
            Texto += Conector;
        }
        Texto += Aspas && !SemAspas(Valor) ? u'"' + Valor + u'"' : Valor;
    }
    return Texto;
}

}  // namespace npqFilterText
