#include "platform/classes/SQLTokenizer.h"

#include "platform/rtl/StrUtils.h"

namespace rtl {

namespace {

bool IsSeparator(QChar C) {
    return C == u' ' || C == u',' || C == u';' || C == u'(' || C == u')' || C == u'\n' || C == u'\r';
}

bool IsPredicate(QChar C) {
    return C == u'<' || C == u'=' || C == u'>';
}

bool IsDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

bool Same(const QString& A, const char16_t* B) {
    return A.compare(QStringView(B), Qt::CaseInsensitive) == 0;
}

void AdjustCase(QString& Token, TSQLToken Kind, IDENTIFIEROption IdOption) {
    if (Kind != stTableName && Kind != stFieldName)
        return;
    if (IdOption == idMakeLowerCase)
        Token = Token.toLower();
    else if (IdOption == idMakeUpperCase)
        Token = Token.toUpper();
}

// Next quote of the same kind that is not doubled; -1 when the quote is not closed.
qsizetype ClosingQuote(const QString& SQL, qsizetype Open, QChar Quote) {
    const qsizetype N = SQL.size();
    for (qsizetype i = Open + 1; i < N; ++i) {
        if (SQL.at(i) != Quote)
            continue;
        if (i + 1 < N && SQL.at(i + 1) == Quote) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

TSQLToken Read(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection,
               IDENTIFIEROption IdOption, bool LookAhead);

// Joins the next word to Token when it is Word; Pos moves past it only then.
bool FollowedBy(const QString& SQL, qsizetype& Pos, QString& Token, const char16_t* Word,
                TSQLToken CurSection, IDENTIFIEROption IdOption) {
    qsizetype P = Pos;
    QString Next;
    Read(SQL, P, Next, CurSection, IdOption, false);
    if (!Same(Next, Word))
        return false;
    Token += u' ' + Next;
    Pos = P;
    return true;
}

TSQLToken Classify(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection,
                   IDENTIFIEROption IdOption, bool Dot, bool LookAhead) {
    if (Token.isEmpty())
        return stEnd;
    if (Token == u"*" && CurSection == stSelect)
        return stAllFields;
    if (Dot)
        return stFieldName;
    if (CurSection == stSelect && Same(Token, u"DISTINCT"))
        return stDistinct;
    if (Same(Token, u"ASC") || Same(Token, u"ASCENDING"))
        return stAscending;
    if (Same(Token, u"DESC") || Same(Token, u"DESCENDING"))
        return stDescending;
    if (Same(Token, u"SELECT"))
        return stSelect;
    if (Same(Token, u"AND"))
        return stAnd;
    if (Same(Token, u"OR"))
        return stOr;
    if (Same(Token, u"LIKE"))
        return stLike;
    if (Same(Token, u"IS")) {
        if (LookAhead) {
            if (FollowedBy(SQL, Pos, Token, u"NULL", CurSection, IdOption))
                return stIsNull;
            const qsizetype Before = Pos;
            const QString TokenBefore = Token;
            if (FollowedBy(SQL, Pos, Token, u"NOT", CurSection, IdOption) &&
                FollowedBy(SQL, Pos, Token, u"NULL", CurSection, IdOption))
                return stIsNotNull;
            Pos = Before;
            Token = TokenBefore;
        }
        return stValue;
    }
    if (Same(Token, u"FROM"))
        return stFrom;
    if (Same(Token, u"WHERE"))
        return stWhere;
    if (LookAhead && Same(Token, u"GROUP") && FollowedBy(SQL, Pos, Token, u"BY", CurSection, IdOption))
        return stGroupBy;
    if (Same(Token, u"HAVING"))
        return stHaving;
    if (Same(Token, u"UNION"))
        return stUnion;
    if (Same(Token, u"PLAN"))
        return stPlan;
    if (LookAhead && Same(Token, u"FOR") && FollowedBy(SQL, Pos, Token, u"UPDATE", CurSection, IdOption))
        return stForUpdate;
    if (LookAhead && Same(Token, u"ORDER") && FollowedBy(SQL, Pos, Token, u"BY", CurSection, IdOption))
        return stOrderBy;
    if (Same(Token, u"NULL"))
        return stValue;
    return CurSection == stFrom ? stTableName : stFieldName;
}

TSQLToken Read(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection,
               IDENTIFIEROption IdOption, bool LookAhead) {
    const qsizetype N = SQL.size();
    qsizetype P = qBound<qsizetype>(0, Pos, N);
    qsizetype Start = -1;
    bool Dot = false;

    const auto Finish = [&]() {
        Token = SQL.mid(Start, P - Start);
        Pos = P;
        const TSQLToken Kind = Classify(SQL, Pos, Token, CurSection, IdOption, Dot, LookAhead);
        AdjustCase(Token, Kind, IdOption);
        return Kind;
    };

    while (true) {
        if (P >= N) {
            if (Start >= 0)
                return Finish();
            Token.clear();
            Pos = N;
            return stEnd;
        }
        const QChar C = SQL.at(P);
        if (IsSeparator(C)) {
            if (Start >= 0)
                return Finish();
            ++P;
            continue;
        }
        if (C == u'\'' || C == u'"' || C == u'`' || C == u'[') {
            if (Start < 0)
                Start = P;
            const qsizetype Close = C == u'[' ? SQL.indexOf(u']', P + 1) : ClosingQuote(SQL, P, C);
            if (Close < 0) {
                ++P;
                continue;
            }
            if (IdOption == idKeepQuotes) {
                Token = SQL.mid(Start, Close - Start + 1);
            } else if (C == u'[') {
                Token = SQL.mid(Start, P - Start) + SQL.mid(P + 1, Close - P - 1);
            } else {
                const QString Quoted = SQL.mid(P, Close - P + 1);
                qsizetype From = 0;
                Token = SQL.mid(Start, P - Start) + ExtractQuotedStr(Quoted, From, C);
            }
            Pos = Close + 1;
            if (Dot)
                return stFieldName;
            if (Pos < N && SQL.at(Pos) == u'.')
                return stTableName;
            return stValue;
        }
        if (C == u'.') {
            if (Start >= 0) {
                Token = SQL.mid(Start, P - Start);
                Pos = P;
                AdjustCase(Token, stTableName, IdOption);
                return stTableName;
            }
            Dot = true;
            ++P;
            continue;
        }
        if (C == u'/') {
            if (Start < 0)
                Start = P;
            const QChar Next = P + 1 < N ? SQL.at(P + 1) : QChar();
            if (Next == u'*' || Next == u'/') {
                qsizetype End;
                if (Next == u'*') {
                    End = SQL.indexOf(u"*/", P + 2);
                    if (End < 0)
                        End = N;
                } else {
                    End = P + 2;
                    while (End < N && SQL.at(End) != u'\n' && SQL.at(End) != u'\r')
                        ++End;
                }
                Token = SQL.mid(Start, End - Start);
                Pos = End;
                return stComment;
            }
            ++P;
            continue;
        }
        if (Start < 0 && IsDigit(C)) {
            qsizetype End = P;
            while (End < N && (IsDigit(SQL.at(End)) || SQL.at(End) == u'.'))
                ++End;
            Token = SQL.mid(P, End - P);
            Pos = End;
            return stNumber;
        }
        if (Start < 0 && IsPredicate(C)) {
            qsizetype End = P;
            while (End < N && IsPredicate(SQL.at(End)))
                ++End;
            Token = SQL.mid(P, End - P);
            Pos = End;
            return stPredicate;
        }
        if (Start < 0)
            Start = P;
        ++P;
    }
}

}  // namespace

TSQLToken NextSQLToken(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection) {
    return NextSQLTokenEx(SQL, Pos, Token, CurSection, idMixCase);
}

TSQLToken NextSQLTokenEx(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection,
                         IDENTIFIEROption IdOption) {
    return Read(SQL, Pos, Token, CurSection, IdOption, true);
}

QString GetTableNameFromSQL(const QString& SQL) {
    qsizetype P = 0;
    QString Token;
    TSQLToken Section = stUnknown;
    TSQLToken Kind;
    do {
        Kind = NextSQLToken(SQL, P, Token, Section);
        if (Kind >= stSelect && Kind <= stForUpdate)
            Section = Kind;
    } while (Kind != stEnd && Kind != stFrom);
    if (Kind != stFrom)
        return QString();
    Kind = NextSQLToken(SQL, P, Token, Section);
    if (Kind != stTableName && Kind != stValue)
        return QString();
    QString Result = Token;
    while (P < SQL.size() && SQL.at(P) == u'.') {
        Kind = NextSQLToken(SQL, P, Token, Section);
        if (Kind == stEnd)
            break;
        Result += u'.' + Token;
    }
    return Result;
}

}  // namespace rtl
