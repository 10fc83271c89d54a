#pragma once
// Dataset filter expressions: the text of TDataSet::Filter compiled once into a tree that is
// evaluated for each candidate record.
//
// Syntax: field names as identifiers, [in brackets] or "in double quotes"; 'texts' with '' for a
// quote; numbers with '.' (or the settings' decimal separator followed by a digit, outside
// argument and IN lists); = <> != < > <= >=; NOT, AND, OR (any case, that precedence);
// IS [NOT] NULL, = NULL, <> NULL; [NOT] IN (...); [NOT] LIKE with % and _ (\ escapes the next
// character); + - * /; TRUE, FALSE; UPPER, LOWER, TRIM, TRIMLEFT, TRIMRIGHT, SUBSTRING, YEAR,
// MONTH, DAY, HOUR, MINUTE, SECOND, GETDATE, DATE, TIME.
//
// A comparison with a null operand is false. Texts compare with AnsiCompareStr, or
// AnsiCompareText with foCaseInsensitive; a text literal ending in '*' compared by = or <>
// matches by prefix unless foNoPartialCompare is set. A text beside a date, number or Boolean
// converts to that kind (dates by StrToDateTime); a number literal beside a text compares as
// text. A blank text accepts every record.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QStringView>
#include <memory>
#include <vector>

#include "platform/db/DB.h"

// A LIKE pattern: % any run, _ any one character, \ takes the next character literally (also
// the name masks of the database components' map rules).
class TLikePattern {
public:
    TLikePattern(const QString& Pattern, bool CaseInsensitive) : FCaseInsensitive(CaseInsensitive) {
        for (qsizetype i = 0; i < Pattern.size(); ++i) {
            const QChar C = Pattern.at(i);
            if (C == u'\\' && i + 1 < Pattern.size()) {
                ++i;
                FItems.push_back({TItem::Char, Fold(Pattern.at(i))});
            } else if (C == u'%') {
                if (FItems.empty() || FItems.back().Kind != TItem::Any)
                    FItems.push_back({TItem::Any, QChar()});
            } else if (C == u'_') {
                FItems.push_back({TItem::One, QChar()});
            } else {
                FItems.push_back({TItem::Char, Fold(C)});
            }
        }
    }
    bool Match(QStringView S) const {
        const qsizetype M = qsizetype(FItems.size());
        qsizetype i = 0;
        qsizetype p = 0;
        qsizetype Star = -1;
        qsizetype Mark = 0;
        while (i < S.size()) {
            if (p < M && (FItems[p].Kind == TItem::One ||
                          (FItems[p].Kind == TItem::Char && FItems[p].Ch == Fold(S[i])))) {
                ++i;
                ++p;
            } else if (p < M && FItems[p].Kind == TItem::Any) {
                Star = p++;
                Mark = i;
            } else if (Star >= 0) {
                p = Star + 1;
                i = ++Mark;
            } else {
                return false;
            }
        }
        while (p < M && FItems[p].Kind == TItem::Any)
            ++p;
        return p == M;
    }

private:
    struct TItem {
        enum { Char, One, Any } Kind;
        QChar Ch;
    };
    QChar Fold(QChar C) const { return FCaseInsensitive ? C.toCaseFolded() : C; }
    std::vector<TItem> FItems;
    bool FCaseInsensitive;
};

// What an expression reads for one record.
class TFilterValueSource {
public:
    virtual ~TFilterValueSource() = default;
    // Value of the field bound at Index (see TFilterExpression::FieldNames): an invalid QVariant
    // or rtl::Null() for null; QString, int, qint64, double, bool, Currency, TBcd, TDateTime
    // otherwise (QDate, QTime, QDateTime and QByteArray are read too).
    virtual QVariant FieldValue(int Index) const = 0;
};

class TFilterExpression {
public:
    // Parses Text; a text that does not parse raises EDatabaseError with
    // Format(SInvalidFilter, {Text}) + ": " + what is wrong and where (1-based position).
    TFilterExpression(const QString& Text, TFilterOptions Options);
    ~TFilterExpression();
    TFilterExpression(TFilterExpression&& Other) noexcept;
    TFilterExpression& operator=(TFilterExpression&& Other) noexcept;
    TFilterExpression(const TFilterExpression&) = delete;
    TFilterExpression& operator=(const TFilterExpression&) = delete;

    const QString& Text() const;
    TFilterOptions Options() const;

    // Distinct field names the expression reads (case ignored), in order of first appearance,
    // as written without brackets or quotes; the caller binds index i to its field i.
    const QStringList& FieldNames() const;

    // Optional: the type of each bound field, in FieldNames order. Text literals are read as
    // dates, numbers and Booleans once while parsing; this checks that a literal compared with
    // (or listed for) a date, numeric or Boolean field reads as that kind, else EDatabaseError
    // worded like a parse error.
    void SetFieldTypes(const QList<TFieldType>& Types);

    // Whether the record Source describes passes.
    bool Evaluate(const TFilterValueSource& Source) const;

    // The compiled form, defined in FilterExpr.cpp.
    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};
