/*
 * Rewrites the brace escapes in an SQL text, such as {fn LEFT(A, 3)}, {d '2024-01-31'}, {oj ...}
 * and {LIMIT(20,10)}, into the syntax of the database that DriverID selects. ExpandEscapes makes
 * one TExpander per text; its Expand walks the source once from left to right, copies plain runs,
 * and hands each escape to Escape, which checks the form and has the arguments expanded by further
 * calls of Expand. A row limit may belong at the end of its SELECT, so Limit queues such a clause
 * by source position and Expand writes it on getting there. With ODBC the limit leaves the text
 * and goes back as two numbers. A malformed escape ends the whole expansion with an EDriverError.
 */
#include "platform/db/FDEscapes.h"

#include <QDate>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/db/drivers/Driver.h"
#include "platform/db/drivers/SQLLexer.h"

namespace dbdriver {

namespace {

// One value per DriverID that KindOf accepts. ODBC differs from the rest: most of its escapes stay
// escapes in the result, with their names and arguments adjusted.
enum class TKind : std::uint8_t { FB, PG, SQLite, MSSQL, Ora, ODBC };

enum class TFunc : std::uint8_t { Extract, Length, Left, Replace, UCase, CurDate, TimestampDiff, Limit };

// Name is matched ignoring case, and Args is the exact number of arguments Escape demands.
struct TFuncInfo {
    const char* Name;
    TFunc Func;
    int Args;
};

// A name added here also needs a case in TExpander::Function. LIMIT shares the table for its name
// and argument check, but Escape routes it to Limit.
constexpr TFuncInfo Funcs[] = {
    {"EXTRACT", TFunc::Extract, 2},
    {"LENGTH", TFunc::Length, 1},
    {"LEFT", TFunc::Left, 2},
    {"REPLACE", TFunc::Replace, 3},
    {"UCASE", TFunc::UCase, 1},
    {"CURDATE", TFunc::CurDate, 0},
    {"TIMESTAMPDIFF", TFunc::TimestampDiff, 3},
    {"LIMIT", TFunc::Limit, 2},
};

// EXTRACT parts: SQLite's STRFTIME format and the ODBC function.
struct TPart {
    const char* Name;
    const char* Strftime;
    const char* Odbc;
};

// The second and third columns serve SQLite and ODBC; the other kinds take the part name as the
// statement wrote it.
constexpr TPart Parts[] = {
    {"YEAR", "%Y", "YEAR"}, {"MONTH", "%m", "MONTH"},   {"DAY", "%d", "DAYOFMONTH"},
    {"HOUR", "%H", "HOUR"}, {"MINUTE", "%M", "MINUTE"}, {"SECOND", "%S", "SECOND"},
};

// An escape's text shown in an error is cut here (an unclosed one runs to the end of the text).
constexpr qsizetype ShownLength = 200;
// Escapes nest at most this deep (each level is a recursion).
constexpr int MaxDepth = 64;

using lexer::IsIdentChar;
using lexer::IsIdentStart;

// Whether a literal, quoted name, comment or dollar body may start with C.
bool MayOpen(QChar C) {
    // A cheap filter that spares Expand a call of OpaqueEnd for ordinary characters. It must list
    // every character OpaqueEnd has a case for: with one left out, Expand would walk into that
    // literal or comment and treat a brace inside it as an escape.
    switch (C.unicode()) {
        case u'\'':
        case u'"':
        case u'`':
        case u'[':
        case u'-':
        case u'/':
        case u'$':
            return true;
        default:
            return false;
    }
}

bool IsBlank(QChar C) {
    return C.isSpace();
}

bool Same(QStringView A, const char* B) {
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

bool StartsBlank(const QString& S) {
    return !S.isEmpty() && IsBlank(S.front());
}

bool EndsBlank(const QString& S) {
    return !S.isEmpty() && IsBlank(S.back());
}

// S without surrounding blanks; a line break stays at the end when S holds a line comment, so
// that what follows is not commented out.
QString Bare(const QString& S) {
    qsizetype B = 0;
    qsizetype E = S.size();
    while (B < E && IsBlank(S.at(B))) {
        ++B;
    }
    bool Break = false;
    while (E > B && IsBlank(S.at(E - 1))) {
        // Only a line break among the trailing blanks counts: "A --x" followed by a line break and
        // two blanks keeps just the line break.
        Break = Break || S.at(E - 1) == u'\n';
        --E;
    }
    QString R = S.mid(B, E - B);
    // A "--" inside a literal also passes this test; the line break added then is mere white
    // space.
    if (Break && R.contains(QLatin1String("--"))) {
        R += u'\n';
    }
    return R;
}

// No blank follows the comma, because the values bring the blanks they had in the source: "A" and
// " 3" give "A, 3".
QString Joined(const std::vector<QString>& Values) {
    QString R;
    for (std::size_t I = 0; I < Values.size(); ++I) {
        if (I > 0) {
            R += u',';
        }
        R += Values[I];
    }
    return R;
}

// Serves one expansion of one text. It keeps references to SQL and DriverID and a pointer into
// SQL's characters, so both must outlive it and stay unchanged. Positions are indexes into the
// source, never into the output.
class TExpander {
public:
    TExpander(const QString& SQL, const QString& DriverID, TKind Kind)
        : FSQL(SQL), P(SQL.constData()), N(SQL.size()), FDriverID(DriverID), FKind(Kind) {}

    // Appends SQL[From, To) expanded to Out.
    void Expand(qsizetype From, qsizetype To, QString& Out);

    bool Changed() const { return FChanged; }
    // Skip and Rows stay 0 for every kind but ODBC, whose {LIMIT} is not written into the text.
    Int64 Skip() const { return FSkip; }
    Int64 Rows() const { return FRows; }

private:
    // Half open: From belongs to the range, To does not.
    struct TRange {
        qsizetype From;
        qsizetype To;
    };
    // Text goes before the source character at Pos.
    struct TInsertion {
        qsizetype Pos;
        QString Text;
    };
    // Where a clause written at the end of a SELECT goes, and whether it has an ORDER BY.
    struct TScope {
        qsizetype End;
        bool OrderBy;
    };

    [[noreturn]] void Invalid(qsizetype From, qsizetype To) const;
    qsizetype OpaqueEnd(qsizetype I) const;
    bool IsComment(qsizetype I) const;
    bool HasMarker(TRange A) const;
    qsizetype Matching(qsizetype Open, QChar OpenChar, QChar CloseChar) const;
    qsizetype SkipBlanks(qsizetype I, qsizetype To) const;
    qsizetype WordEnd(qsizetype I, qsizetype To) const;
    bool WordAt(qsizetype I, qsizetype To, const char* Word) const;
    QStringView View(qsizetype From, qsizetype To) const { return QStringView(P + From, To - From); }
    QString Text(qsizetype From, qsizetype To) const { return QString(P + From, To - From); }

    // Open and Close are the positions of the two braces. To is the end of the range being
    // expanded, beyond which a {LIMIT} must not place its clause.
    void Escape(qsizetype Open, qsizetype Close, qsizetype To, QString& Out);
    std::vector<TRange> Arguments(qsizetype From, qsizetype To, qsizetype Open, qsizetype Close) const;
    QString Function(const TFuncInfo& F, bool Fn, const std::vector<TRange>& Args, qsizetype Open,
                     qsizetype Paren, qsizetype ParenClose, qsizetype Close);
    QString DateLiteral(qsizetype Open, qsizetype NameEnd, qsizetype Close) const;
    QString OuterJoin(qsizetype Open, qsizetype NameEnd, qsizetype Close);
    void Limit(qsizetype Open, qsizetype Close, qsizetype To, const std::vector<TRange>& Args, QString& Out);
    Int64 Number(TRange A, qsizetype Open, qsizetype Close) const;
    TScope Scope(qsizetype From, qsizetype To) const;
    bool TopLevel(qsizetype Pos) const;

    // R in place of an escape, with a blank where it would otherwise fuse with a neighbouring word.
    void Join(QString& Out, const QString& R, qsizetype Next) const;
    // A clause, with blanks around it where the neighbours are not blanks.
    void Place(QString& Out, const QString& Clause, qsizetype Next) const;
    void Insert(qsizetype Pos, QString Clause);
    void EmitDue(qsizetype Pos, QString& Out);

    const QString& FSQL;
    const QChar* P;
    qsizetype N;
    const QString& FDriverID;
    TKind FKind;
    std::vector<TInsertion> FPending;  // by position
    bool FChanged = false;
    // Escapes being expanded at this moment, one inside the other.
    int FDepth = 0;
    // ODBC {LIMIT} escapes accepted so far.
    int FWindows = 0;
    Int64 FSkip = 0;
    Int64 FRows = 0;
};

void TExpander::Invalid(qsizetype From, qsizetype To) const {
    QString Shown = Text(From, To);
    if (Shown.size() > ShownLength) {
        Shown = Shown.left(ShownLength) + QStringLiteral("...");
    }
    throw EDriverError::Layer(FDriverID, code::InvalidEscape, QStringLiteral("Escape inválido: ") + Shown);
}

// The end of the literal, quoted name, comment or dollar-quoted body that starts at I; I when
// none starts there.
qsizetype TExpander::OpaqueEnd(qsizetype I) const {
    const QChar C = P[I];
    // A null character at the end of the text, so the two-character tests below fail there without
    // reading past it.
    const QChar Next = I + 1 < N ? P[I + 1] : QChar();
    switch (C.unicode()) {
        case u'\'':
            return lexer::QuotedEnd(FSQL, I, FKind == TKind::PG && lexer::OpensEscapeString(FSQL, I));
        case u'"':
        case u'`':
            return lexer::QuotedEnd(FSQL, I, false);
        // With the other kinds a bracket is an ordinary character. In PostgreSQL it is an array
        // subscript, A[1], and skipping it whole would leave an escape inside it unexpanded.
        case u'[':
            if (FKind == TKind::SQLite || FKind == TKind::MSSQL || FKind == TKind::ODBC) {
                const qsizetype J = FSQL.indexOf(u']', I + 1);
                return J < 0 ? N : J + 1;
            }
            return I;
        case u'-':
            if (Next == u'-') {
                // The line break is not part of the comment: the scan goes on at it and copies it
                // like any blank. An unclosed comment, literal or bracket name runs to the end of
                // the text.
                const qsizetype J = FSQL.indexOf(u'\n', I + 2);
                return J < 0 ? N : J;
            }
            return I;
        case u'/':
            if (Next == u'*') {
                if (FKind != TKind::PG) {
                    const qsizetype J = FSQL.indexOf(QLatin1String("*/"), I + 2);
                    return J < 0 ? N : J + 2;
                }
                // PostgreSQL's comments nest.
                return lexer::NestedCommentEnd(FSQL, I);
            }
            return I;
        case u'$':
            return FKind == TKind::PG ? lexer::DollarBodyEnd(FSQL, I) : I;
        default:
            return I;
    }
}

bool TExpander::IsComment(qsizetype I) const {
    return I + 1 < N && ((P[I] == u'-' && P[I + 1] == u'-') || (P[I] == u'/' && P[I + 1] == u'*'));
}

// Whether A holds a '?' parameter marker outside quotes and comments.
bool TExpander::HasMarker(TRange A) const {
    qsizetype J = A.From;
    while (J < A.To) {
        const qsizetype E = OpaqueEnd(J);
        if (E > J) {
            J = E;
            continue;
        }
        // Nested escapes are scanned like other text, so the marker in {fn LENGTH(?)} counts.
        if (P[J] == u'?') {
            return true;
        }
        ++J;
    }
    return false;
}

// The CloseChar that balances the OpenChar at Open, outside quotes and comments; -1 when none.
qsizetype TExpander::Matching(qsizetype Open, QChar OpenChar, QChar CloseChar) const {
    // The scan begins on the opening character itself, which takes Depth to 1. In {fn LEFT({fn
    // UCASE(A)}, 3)} the braces take it through 1, 2, 1 and 0. It runs to the end of the whole
    // text, not of the caller's range, so callers must compare the result with their own bounds.
    int Depth = 0;
    qsizetype J = Open;
    while (J < N) {
        const qsizetype E = OpaqueEnd(J);
        if (E > J) {
            J = E;
            continue;
        }
        if (P[J] == OpenChar) {
            ++Depth;
        } else if (P[J] == CloseChar && --Depth == 0) {
            return J;
        }
        ++J;
    }
    return -1;
}

// Returns To when nothing but blanks is left, which the callers use as their test for an empty
// rest.
qsizetype TExpander::SkipBlanks(qsizetype I, qsizetype To) const {
    while (I < To && IsBlank(P[I])) {
        ++I;
    }
    return I;
}

qsizetype TExpander::WordEnd(qsizetype I, qsizetype To) const {
    if (I >= To || !IsIdentStart(P[I])) {
        return I;
    }
    while (I < To && IsIdentChar(P[I])) {
        ++I;
    }
    return I;
}

// Whether the next word from I (after blanks) is Word.
bool TExpander::WordAt(qsizetype I, qsizetype To, const char* Word) const {
    const qsizetype B = SkipBlanks(I, To);
    return Same(View(B, WordEnd(B, To)), Word);
}

// Next is the source position just after the escape. The character there is not in Out yet, so it
// is looked up in the source.
void TExpander::Join(QString& Out, const QString& R, qsizetype Next) const {
    const bool NextWord = Next < N && IsIdentChar(P[Next]);
    if (R.isEmpty()) {
        // Removed: one blank where there were two, one where words would fuse.
        if (!Out.isEmpty() && (Out.back() == u' ' || Out.back() == u'\t') && Next < N && IsBlank(P[Next])) {
            Out.chop(1);
        } else if (!Out.isEmpty() && IsIdentChar(Out.back()) && NextWord) {
            Out += u' ';
        }
        return;
    }
    // With PostgreSQL "WHERE{fn UCASE(A)}" becomes "WHERE UPPER(A)", not "WHEREUPPER(A)".
    if (!Out.isEmpty() && IsIdentChar(Out.back()) && IsIdentChar(R.front())) {
        Out += u' ';
    }
    Out += R;
    if (IsIdentChar(R.back()) && NextWord) {
        Out += u' ';
    }
}

// Unlike Join this separates the clause from any neighbour, operators and quotes included, except
// an opening parenthesis before it and a ")" or ";" after it.
void TExpander::Place(QString& Out, const QString& Clause, qsizetype Next) const {
    if (!Out.isEmpty() && !IsBlank(Out.back()) && Out.back() != u'(') {
        Out += u' ';
    }
    Out += Clause;
    if (Next < N && !IsBlank(P[Next]) && P[Next] != u';' && P[Next] != u')') {
        Out += u' ';
    }
}

void TExpander::Insert(qsizetype Pos, QString Clause) {
    // upper_bound puts a clause behind those already queued for the same position, so they come
    // out in the order they were queued. Pos must not lie behind the scan: Expand compares the
    // front entry for equality, so a passed position would stay in the queue and hold back the
    // ones after it.
    const auto At = std::upper_bound(FPending.begin(), FPending.end(), Pos,
                                     [](qsizetype Value, const TInsertion& I) { return Value < I.Pos; });
    FPending.insert(At, TInsertion{Pos, std::move(Clause)});
}

void TExpander::EmitDue(qsizetype Pos, QString& Out) {
    // A loop, since the ends of several SELECTs can fall on one position.
    while (!FPending.empty() && FPending.front().Pos == Pos) {
        Place(Out, FPending.front().Text, Pos);
        FPending.erase(FPending.begin());
    }
}

void TExpander::Expand(qsizetype From, qsizetype To, QString& Out) {
    // Run is the start of the source text not copied yet. Whatever writes to Out must first append
    // the part from Run to I, then move Run.
    qsizetype Run = From;
    qsizetype I = From;
    while (I < To) {
        if (!FPending.empty() && FPending.front().Pos == I) {
            Out.append(P + Run, I - Run);
            Run = I;
            EmitDue(I, Out);
        }
        if (P[I] == u'{') {
            const qsizetype Close = Matching(I, u'{', u'}');
            // A closing brace at or beyond To belongs to something outside this range, so the
            // escape is broken even though a brace was found.
            if (Close < 0 || Close >= To) {
                Invalid(I, Close < 0 ? N : To);
            }
            Out.append(P + Run, I - Run);
            FChanged = true;
            // The 65th level is refused before Escape recurses. The count is not restored when an
            // error is thrown, as the expander is not used again after one.
            if (++FDepth > MaxDepth) {
                Invalid(I, Close + 1);
            }
            Escape(I, Close, To, Out);
            --FDepth;
            I = Run = Close + 1;
            continue;
        }
        if (MayOpen(P[I])) {
            // Literals and comments are passed over whole, so braces in them stay as written. A
            // lone '-' or '/' opens nothing and is passed as one character.
            const qsizetype E = OpaqueEnd(I);
            I = E > I ? E : I + 1;
        } else {
            ++I;
        }
    }
    // Copies the rest of the range, then places a clause due exactly at To, which the loop never
    // reaches: the usual case of a SELECT that ends the text without a ";".
    Out.append(P + Run, To - Run);
    EmitDue(To, Out);
}

void TExpander::Escape(qsizetype Open, qsizetype Close, qsizetype To, QString& Out) {
    qsizetype I = SkipBlanks(Open + 1, Close);
    qsizetype E = WordEnd(I, Close);
    if (E == I) {
        Invalid(Open, Close + 1);
    }
    bool Fn = false;
    if (Same(View(I, E), "fn")) {
        I = SkipBlanks(E, Close);
        // No blank after "fn": {fn} and {fn(...)} are refused.
        if (I == E) {
            Invalid(Open, Close + 1);
        }
        E = WordEnd(I, Close);
        Fn = true;
    } else if (Same(View(I, E), "d")) {
        Join(Out, DateLiteral(Open, E, Close), Close + 1);
        return;
    } else if (Same(View(I, E), "oj")) {
        Join(Out, OuterJoin(Open, E, Close), Close + 1);
        return;
    }
    const auto F = std::find_if(std::begin(Funcs), std::end(Funcs),
                                [&](const TFuncInfo& Info) { return Same(View(I, E), Info.Name); });
    // LIMIT is not a function of an expression, so it is accepted as {LIMIT(...)} and refused as
    // {fn LIMIT(...)}.
    if (F == std::end(Funcs) || (Fn && F->Func == TFunc::Limit)) {
        Invalid(Open, Close + 1);
    }
    const qsizetype Paren = SkipBlanks(E, Close);
    if (Paren >= Close || P[Paren] != u'(') {
        Invalid(Open, Close + 1);
    }
    const qsizetype ParenClose = Matching(Paren, u'(', u')');
    // The parenthesis must close inside the escape, with only blanks between it and the brace: {fn
    // UCASE(A) || B} is refused.
    if (ParenClose < 0 || ParenClose > Close || SkipBlanks(ParenClose + 1, Close) != Close) {
        Invalid(Open, Close + 1);
    }
    std::vector<TRange> Args = Arguments(Paren + 1, ParenClose, Open, Close);
    // Arguments returns at least one range, so the empty parentheses of CURDATE() arrive as one
    // blank argument. Dropping it gives the count of 0 that CURDATE needs and makes LENGTH() fail
    // the check below.
    if (Args.size() == 1 && SkipBlanks(Args[0].From, Args[0].To) == Args[0].To) {
        Args.clear();
    }
    if (static_cast<int>(Args.size()) != F->Args) {
        Invalid(Open, Close + 1);
    }
    for (const TRange& A : Args) {
        // LEFT(A,) has the right count of two but a blank second argument.
        if (SkipBlanks(A.From, A.To) == A.To) {
            Invalid(Open, Close + 1);
        }
    }
    // Limit writes to Out itself, since its clause may belong further on than the place of the
    // escape.
    if (F->Func == TFunc::Limit) {
        Limit(Open, Close, To, Args, Out);
        return;
    }
    Join(Out, Function(*F, Fn, Args, Open, Paren, ParenClose, Close), Close + 1);
}

// The arguments between From and To, split at the commas outside parentheses and escapes.
std::vector<TExpander::TRange> TExpander::Arguments(qsizetype From, qsizetype To, qsizetype Open,
                                                    qsizetype Close) const {
    std::vector<TRange> Args;
    qsizetype Start = From;
    int Depth = 0;
    qsizetype J = From;
    while (J < To) {
        const qsizetype E = OpaqueEnd(J);
        if (E > J) {
            J = E;
            continue;
        }
        const QChar C = P[J];
        // A nested escape is stepped over whole, so its commas do not split the outer list: the
        // text "{fn LEFT(A, 3)}, B" gives two arguments.
        if (C == u'{') {
            const qsizetype M = Matching(J, u'{', u'}');
            if (M < 0 || M >= To) {
                Invalid(Open, Close + 1);
            }
            J = M + 1;
            continue;
        }
        if (C == u'(') {
            ++Depth;
        } else if (C == u')') {
            --Depth;
        } else if (C == u',' && Depth == 0) {
            // Depth keeps the commas of inner calls out: "A, COALESCE(B, 0)" splits once.
            Args.push_back({Start, J});
            Start = J + 1;
        }
        ++J;
    }
    Args.push_back({Start, To});
    return Args;
}

QString TExpander::Function(const TFuncInfo& F, bool Fn, const std::vector<TRange>& Args, qsizetype Open,
                            qsizetype Paren, qsizetype ParenClose, qsizetype Close) {
    std::vector<QString> V;
    V.reserve(Args.size());
    // Every argument is expanded here exactly once, before the form is chosen. Expand may queue
    // and emit clauses in FPending, so the cases below must use V and not expand an argument
    // again.
    for (const TRange& A : Args) {
        QString S;
        Expand(A.From, A.To, S);
        V.push_back(std::move(S));
    }
    // A function name and its arguments as written.
    auto Call = [&](const char* Name) { return QString(QLatin1String(Name)) + u'(' + Joined(V) + u')'; };
    // ODBC: a {fn ...} as written (its nested escapes expanded), otherwise written so.
    auto Odbc = [&](const char* Name) -> QString {
        if (Fn) {
            return Text(Open, Paren + 1) + Joined(V) + Text(ParenClose, Close + 1);
        }
        return QStringLiteral("{fn ") + Call(Name) + u'}';
    };
    const TKind K = FKind;
    switch (F.Func) {
        case TFunc::Extract: {
            // Taken from the source rather than from V: the part has to be a plain name from
            // Parts, case ignored.
            const QString Part = Bare(Text(Args[0].From, Args[0].To));
            const auto Found = std::find_if(std::begin(Parts), std::end(Parts),
                                            [&](const TPart& Info) { return Same(Part, Info.Name); });
            if (Found == std::end(Parts)) {
                Invalid(Open, Close + 1);
            }
            switch (K) {
                case TKind::SQLite:
                    // STRFTIME returns text, '07' for July; the cast makes it the number 7. {fn
                    // EXTRACT(MONTH, D)} gives CAST(STRFTIME('%m', D) AS INTEGER), where the blank
                    // before D is the one from the source.
                    return QStringLiteral("CAST(STRFTIME('") + QLatin1String(Found->Strftime) +
                           QStringLiteral("',") + (StartsBlank(V[1]) ? QString() : QStringLiteral(" ")) +
                           V[1] + QStringLiteral(") AS INTEGER)");
                case TKind::MSSQL:
                    return QStringLiteral("DATEPART(") + V[0] + u',' + V[1] + u')';
                case TKind::ODBC:
                    // ODBC has a function per part, so the escape changes its name: {fn
                    // EXTRACT(DAY, D)} becomes {fn DAYOFMONTH(D)}.
                    return QStringLiteral("{fn ") + QLatin1String(Found->Odbc) + u'(' + Bare(V[1]) +
                           QStringLiteral(")}");
                default:
                    // The comma between the arguments turns into FROM, with blanks added where the
                    // source had none: "YEAR" and " D" give EXTRACT(YEAR FROM D).
                    return QStringLiteral("EXTRACT(") + V[0] +
                           (EndsBlank(V[0]) ? QString() : QStringLiteral(" ")) + QStringLiteral("FROM") +
                           (StartsBlank(V[1]) ? QString() : QStringLiteral(" ")) + V[1] + u')';
            }
        }
        case TFunc::Length:
            return K == TKind::FB      ? Call("CHAR_LENGTH")
                   : K == TKind::MSSQL ? Call("LEN")
                   : K == TKind::ODBC  ? Odbc("LENGTH")
                                       : Call("LENGTH");
        case TFunc::Left:
            if (K == TKind::SQLite || K == TKind::Ora) {
                // Neither database has a LEFT function. SUBSTR counts from 1, so LEFT(A, 3)
                // becomes SUBSTR(A, 1, 3).
                return QStringLiteral("SUBSTR(") + V[0] + QStringLiteral(", 1,") + V[1] + u')';
            }
            return K == TKind::ODBC ? Odbc("LEFT") : Call("LEFT");
        case TFunc::Replace:
            return K == TKind::ODBC ? Odbc("REPLACE") : Call("REPLACE");
        case TFunc::UCase:
            return K == TKind::ODBC ? Odbc("UCASE") : Call("UPPER");
        case TFunc::CurDate:
            switch (K) {
                case TKind::SQLite:
                    // Without 'localtime' SQLite's 'now' is UTC, and the date would be off by a
                    // day for some hours around midnight.
                    return QStringLiteral("DATE('now', 'localtime')");
                case TKind::MSSQL:
                    return QStringLiteral("CAST(GETDATE() AS DATE)");
                case TKind::Ora:
                    // SYSDATE carries the time of day; TRUNC takes it off.
                    return QStringLiteral("TRUNC(SYSDATE)");
                case TKind::ODBC:
                    return Odbc("CURDATE");
                default:
                    return QStringLiteral("CURRENT_DATE");
            }
        case TFunc::TimestampDiff: {
            const QString Unit = Bare(Text(Args[0].From, Args[0].To));
            // Days are the one unit supported, in three spellings; anything else is refused rather
            // than computed differently per database.
            if (!Same(Unit, "'DAY'") && !Same(Unit, "DAY") && !Same(Unit, "SQL_TSI_DAY")) {
                Invalid(Open, Close + 1);
            }
            // b - a; with '?' markers in them, -(a - b), so the markers keep their order.
            const bool Keep = HasMarker(Args[1]) || HasMarker(Args[2]);
            const QString A = Bare(V[1]);
            const QString B = Bare(V[2]);
            auto Diff = [&](const QString& Of) {
                // The two texts are put in by a single arg call, so a "%1" or "%2" inside the
                // first argument is not taken for a placeholder.
                return Keep ? QStringLiteral("-(") + Of.arg(A, B) + u')' : Of.arg(B, A);
            };
            switch (K) {
                case TKind::PG:
                    // Subtracting two dates gives a whole number of days in PostgreSQL. The outer
                    // parentheses keep the difference one operand when the escape stands inside a
                    // larger expression.
                    return u'(' + Diff(QStringLiteral("CAST(%1 AS DATE) - CAST(%2 AS DATE)")) + u')';
                case TKind::SQLite:
                    // Whole days between the dates, as the other kinds count them (times of day ignored).
                    return QStringLiteral("CAST(") +
                           Diff(QStringLiteral("JULIANDAY(DATE(%1)) - JULIANDAY(DATE(%2))")) +
                           QStringLiteral(" AS INTEGER)");
                case TKind::Ora:
                    return u'(' + Diff(QStringLiteral("TRUNC(%1) - TRUNC(%2)")) + u')';
                case TKind::ODBC:
                    // ODBC names the interval SQL_TSI_DAY.
                    return QStringLiteral("{fn TIMESTAMPDIFF(SQL_TSI_DAY,") + V[1] + u',' + V[2] +
                           QStringLiteral(")}");
                default:
                    // Firebird and SQL Server share this form. It takes a before b, as the escape
                    // does, so markers need no special care.
                    return QStringLiteral("DATEDIFF(DAY,") + V[1] + u',' + V[2] + u')';
            }
        }
        // Escape sends LIMIT to Limit, so this case is here for completeness. It ends in Invalid,
        // which does not return, hence no return statement after it.
        case TFunc::Limit:
            break;
    }
    Invalid(Open, Close + 1);
}

// {d 'yyyy-mm-dd'}.
QString TExpander::DateLiteral(qsizetype Open, qsizetype NameEnd, qsizetype Close) const {
    const qsizetype Quote = SkipBlanks(NameEnd, Close);
    if (Quote >= Close || P[Quote] != u'\'') {
        Invalid(Open, Close + 1);
    }
    const qsizetype End = FSQL.indexOf(u'\'', Quote + 1);
    // indexOf searches the whole text, so the quote found may lie beyond the escape. A doubled
    // quote inside the value leaves text after End and is refused too.
    if (End < 0 || End >= Close || SkipBlanks(End + 1, Close) != Close) {
        Invalid(Open, Close + 1);
    }
    const QString Value = Text(Quote + 1, End);
    const bool Shape =
        Value.size() == 10 && Value[4] == u'-' && Value[7] == u'-' &&
        std::all_of(Value.begin(), Value.end(), [](QChar C) { return C == u'-' || C.isDigit(); });
    // The shape test fixes the length and the two dashes; QDate then rejects days that do not
    // exist, such as 2024-02-30.
    if (!Shape || !QDate::fromString(Value, QStringLiteral("yyyy-MM-dd")).isValid()) {
        Invalid(Open, Close + 1);
    }
    const QString Literal = Text(Quote, End + 1);
    switch (FKind) {
        case TKind::SQLite:
            // SQLite has no date type: dates kept as yyyy-mm-dd text compare correctly with the
            // bare literal.
            return Literal;
        case TKind::MSSQL:
            // SQL Server reads the form without dashes the same way under any language setting:
            // 2024-01-31 becomes CAST('20240131' AS DATE).
            return QStringLiteral("CAST('") + QString(Value).remove(u'-') + QStringLiteral("' AS DATE)");
        case TKind::ODBC:
            return Text(Open, Close + 1);
        default:
            return QStringLiteral("DATE ") + Literal;
    }
}

// {oj ...}: the join inside, its own escapes expanded.
QString TExpander::OuterJoin(qsizetype Open, qsizetype NameEnd, qsizetype Close) {
    const qsizetype Start = SkipBlanks(NameEnd, Close);
    if (Start == Close) {
        Invalid(Open, Close + 1);
    }
    QString R;
    if (FKind == TKind::ODBC) {
        // ODBC keeps its own {oj ...}; copying starts right after the name, so the blanks between
        // them survive. The other kinds get the bare join.
        R = Text(Open, NameEnd);
        Expand(NameEnd, Close, R);
        R += u'}';
    } else {
        Expand(Start, Close, R);
    }
    return R;
}

Int64 TExpander::Number(TRange A, qsizetype Open, qsizetype Close) const {
    const qsizetype B = SkipBlanks(A.From, A.To);
    qsizetype E = A.To;
    while (E > B && IsBlank(P[E - 1])) {
        --E;
    }
    const QStringView S = View(B, E);
    // Accepts an optional '-' and digits, so "-5" passes while "", "-", "+5", "?" and "10+1" are
    // refused. Limit chooses its clause by the value, so it must be known now and cannot be a
    // parameter.
    const qsizetype Digits = !S.isEmpty() && S.front() == u'-' ? 1 : 0;
    if (S.size() == Digits ||
        !std::all_of(S.begin() + Digits, S.end(), [](QChar C) { return C >= u'0' && C <= u'9'; })) {
        Invalid(Open, Close + 1);
    }
    bool Ok = false;
    const Int64 Value = S.toLongLong(&Ok);
    // Digits alone still fail here when the number does not fit in 64 bits.
    if (!Ok) {
        Invalid(Open, Close + 1);
    }
    return Value;
}

// From the end of a {LIMIT} to the end of its SELECT: the ")" that closes a subquery, a ";" or
// the end of the range. The clause goes after the last token before it, or before FOR UPDATE.
TExpander::TScope TExpander::Scope(qsizetype From, qsizetype To) const {
    // With nothing but blanks and comments after the {LIMIT}, the clause goes right behind it.
    TScope S{From, false};
    int Depth = 0;
    qsizetype J = From;
    while (J < To) {
        const QChar C = P[J];
        if (IsBlank(C)) {
            ++J;
            continue;
        }
        const qsizetype E = OpaqueEnd(J);
        if (E > J) {
            // A comment does not move End. Placed after a trailing "-- note", the clause would
            // become part of the comment.
            if (!IsComment(J)) {
                S.End = E;
            }
            J = E;
            continue;
        }
        if (C == u'{') {
            const qsizetype M = Matching(J, u'{', u'}');
            if (M < 0 || M >= To) {
                break;
            }
            J = S.End = M + 1;
            continue;
        }
        if (C == u';' && Depth == 0) {
            break;
        }
        if (C == u')') {
            // A ")" with no "(" of its own since the {LIMIT} closes the subquery the SELECT stands
            // in.
            if (Depth == 0) {
                break;
            }
            --Depth;
        } else if (C == u'(') {
            ++Depth;
        }
        // The test of the character before keeps the tail of a token such as 1E5 from being read
        // as a word.
        if (IsIdentStart(C) && (J == 0 || !IsIdentChar(P[J - 1]))) {
            const qsizetype W = WordEnd(J, To);
            // Only the SELECT's own level counts: the ORDER BY in OVER (ORDER BY A) or in a
            // subquery does not order this SELECT.
            if (Depth == 0) {
                if (Same(View(J, W), "ORDER") && WordAt(W, To, "BY")) {
                    S.OrderBy = true;
                } else if (Same(View(J, W), "FOR") && WordAt(W, To, "UPDATE")) {
                    // End still points behind the token before FOR, so "ORDER BY A FOR UPDATE"
                    // takes the clause between A and FOR.
                    break;
                }
            }
            J = S.End = W;
            continue;
        }
        S.End = ++J;
    }
    return S;
}

// Whether Pos is outside every parenthesis and escape of the text.
bool TExpander::TopLevel(qsizetype Pos) const {
    // Counts from the start of the whole text, with parentheses and braces in one depth; a {LIMIT}
    // in a subquery or inside {oj ...} sits at depth 1 or more.
    int Depth = 0;
    qsizetype J = 0;
    while (J < Pos) {
        const qsizetype E = OpaqueEnd(J);
        if (E > J) {
            J = E;
            continue;
        }
        if (P[J] == u'(' || P[J] == u'{') {
            ++Depth;
        } else if (P[J] == u')' || P[J] == u'}') {
            --Depth;
        }
        ++J;
    }
    return Depth == 0;
}

void TExpander::Limit(qsizetype Open, qsizetype Close, qsizetype To, const std::vector<TRange>& Args,
                      QString& Out) {
    // The first argument is the rows to skip, the second the rows to return. Negative numbers
    // become 0, and 0 means no skip or no limit: {LIMIT(0,0)} vanishes without leaving a clause.
    const Int64 Skip = std::max<Int64>(Number(Args[0], Open, Close), 0);
    const Int64 Rows = std::max<Int64>(Number(Args[1], Open, Close), 0);
    qsizetype B = Open;
    while (B > 0 && IsBlank(P[B - 1])) {
        --B;
    }
    // The word directly before the escape must be SELECT, with just blanks between. The look at B
    // - 7 refuses a longer name that merely ends in those letters.
    if (B < 6 || !Same(View(B - 6, B), "SELECT") || (B > 6 && IsIdentChar(P[B - 7]))) {
        Invalid(Open, Close + 1);
    }
    const QString S = QString::number(Skip);
    const QString R = QString::number(Rows);
    const qsizetype Next = Close + 1;
    auto AtEnd = [&](const QString& Clause) {
        if (!Clause.isEmpty()) {
            // Queued, not written: the text up to that point has not been copied yet and may hold
            // escapes of its own.
            Insert(Scope(Next, To).End, Clause);
        }
    };
    // Takes the escape out and settles the blanks around it before a clause is written.
    Join(Out, QString(), Next);
    switch (FKind) {
        case TKind::FB: {
            // "SELECT {LIMIT(20,10)} A" becomes "SELECT first 10 skip 20 A".
            QString Clause = Rows > 0 ? QStringLiteral("first ") + R : QString();
            if (Skip > 0) {
                Clause += (Clause.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("skip ") + S;
            }
            if (!Clause.isEmpty()) {
                Place(Out, Clause, Next);
            }
            break;
        }
        case TKind::PG:
            // PostgreSQL accepts either half alone. {LIMIT(20,10)} gives LIMIT 10 OFFSET 20, and
            // {LIMIT(20,0)} gives OFFSET 20.
            AtEnd(Rows > 0 && Skip > 0 ? QStringLiteral("LIMIT %1 OFFSET %2").arg(R, S)
                  : Rows > 0           ? QStringLiteral("LIMIT ") + R
                  : Skip > 0           ? QStringLiteral("OFFSET ") + S
                                       : QString());
            break;
        case TKind::SQLite:
            // SQLite has no OFFSET without LIMIT, and a negative limit means no limit:
            // {LIMIT(20,0)} gives LIMIT -1 OFFSET 20.
            AtEnd(Skip > 0 ? QStringLiteral("LIMIT %1 OFFSET %2").arg(Rows > 0 ? R : QStringLiteral("-1"), S)
                  : Rows > 0 ? QStringLiteral("LIMIT ") + R
                             : QString());
            break;
        case TKind::MSSQL:
            if (Skip == 0) {
                if (Rows > 0) {
                    // TOP goes after DISTINCT or ALL.
                    const qsizetype W = SkipBlanks(Next, To);
                    const qsizetype WEnd = WordEnd(W, To);
                    if (Same(View(W, WEnd), "DISTINCT") || Same(View(W, WEnd), "ALL")) {
                        // Placed once the scan has copied the word: "SELECT {LIMIT(0,5)} DISTINCT
                        // A" becomes "SELECT DISTINCT top 5 A".
                        Insert(WEnd, QStringLiteral("top ") + R);
                    } else {
                        Place(Out, QStringLiteral("top ") + R, Next);
                    }
                }
            } else {
                const TScope Sc = Scope(Next, To);
                // SQL Server allows OFFSET only after an ORDER BY. Where the SELECT has none,
                // ordering by (SELECT NULL) satisfies the syntax without imposing an order.
                QString Clause = Sc.OrderBy ? QString() : QStringLiteral("ORDER BY (SELECT NULL) ");
                Clause += QStringLiteral("OFFSET ") + S + QStringLiteral(" ROWS");
                if (Rows > 0) {
                    Clause += QStringLiteral(" FETCH NEXT ") + R + QStringLiteral(" ROWS ONLY");
                }
                Insert(Sc.End, Clause);
            }
            break;
        case TKind::Ora:
            AtEnd(Skip > 0 ? QStringLiteral("OFFSET ") + S + QStringLiteral(" ROWS") +
                                 (Rows > 0 ? QStringLiteral(" FETCH NEXT ") + R + QStringLiteral(" ROWS ONLY")
                                           : QString())
                  : Rows > 0 ? QStringLiteral("FETCH FIRST ") + R + QStringLiteral(" ROWS ONLY")
                             : QString());
            break;
        case TKind::ODBC:
            // One window, for the statement's own rows.
            if (FWindows > 0 || !TopLevel(Open)) {
                Invalid(Open, Close + 1);
            }
            // Counted apart from the two numbers, since {LIMIT(0,0)} leaves them at 0 and a second
            // {LIMIT} must still be refused.
            ++FWindows;
            FSkip = Skip;
            FRows = Rows;
            break;
    }
}

// Matches the DriverID ignoring case; an unknown one raises UnknownDriver.
TKind KindOf(const QString& DriverID) {
    static const std::pair<const char*, TKind> Kinds[] = {{"FB", TKind::FB},         {"PG", TKind::PG},
                                                          {"SQLite", TKind::SQLite}, {"MSSQL", TKind::MSSQL},
                                                          {"Ora", TKind::Ora},       {"ODBC", TKind::ODBC}};
    for (const auto& [Name, Kind] : Kinds) {
        if (Same(DriverID, Name)) {
            return Kind;
        }
    }
    throw EDriverError::Layer(QString(), code::UnknownDriver,
                              QStringLiteral("DriverID desconhecido: ") + DriverID);
}

}  // namespace

TExpandedSQL ExpandEscapes(const QString& SQL, const QString& DriverID) {
    // Resolved before the text is looked at, so an unknown DriverID raises even when the statement
    // has no escape.
    const TKind Kind = KindOf(DriverID);
    TExpandedSQL Result;
    // Most of the work is spared for a text without a brace; it comes back as it is, with no
    // window set.
    if (!SQL.contains(u'{')) {
        Result.Text = SQL;
        return Result;
    }
    TExpander Expander(SQL, DriverID, Kind);
    QString Out;
    // Room for some growth, as the replacements tend to be longer than the escapes; Out still
    // grows when this is not enough.
    Out.reserve(SQL.size() + SQL.size() / 8);
    Expander.Expand(0, SQL.size(), Out);
    // When the braces were all inside literals or comments nothing was replaced, and the source
    // itself is returned instead of its copy.
    Result.Text = Expander.Changed() ? std::move(Out) : SQL;
    Result.Skip = Expander.Skip();
    Result.Rows = Expander.Rows();
    return Result;
}

}  // namespace dbdriver
