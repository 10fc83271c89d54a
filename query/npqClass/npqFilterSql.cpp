// The SQL text of a filter: WHERE and HAVING blocks, join conditions and per-table filters.
#include <QHash>
#include <algorithm>
#include <unordered_map>

#include "datamodules/nUtilInclusao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"
#include "viewer/npqWords.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A count of zero or less gives an empty string; Run relies on this when it asks for FTab - 2 or
// FTab - 3 spaces and the tab is small.
QString Spaces(Integer Count) {
    return Count > 0 ? QString(Count, u' ') : QString();
}

// BuildCondition asks this for a BLANK piece: a negative operator adds "AND ... IS NOT NULL", the
// others add "OR ... IS NULL".
bool IsNegative(TnpqFilterOper O) {
    return O == npqFilterNotEqual || O == npqFilterNotBetween || O == npqFilterNotLike || O == npqFilterNotExists;
}

// For these operators BuildCondition repeats the column before every further value and puts
// brackets round each comparison, unless the values become an IN list.
bool IsComparison(TnpqFilterOper O) {
    return O == npqFilterEqual || O == npqFilterGT || O == npqFilterGE || O == npqFilterLT || O == npqFilterLE ||
           O == npqFilterNotEqual;
}

// Whatever is not one of the four plain show modes counts as an aggregate. ColumnSelected uses
// this to split the columns between WHERE and HAVING, so a new plain mode must be added here or
// its conditions move to HAVING.
bool IsAggregate(TnpqShow Show) {
    return Show != npqShow && Show != npqShowGroup && Show != npqHide && Show != npqHideGroup;
}

// A LIKE value with "\" as its escape character, so that a backslash is text on every server
// (PostgreSQL takes it as an escape by default). A value without "%" or "*" is text to look for
// anywhere: its "_" is text too and it gets "%" at both ends; any other value is the user's pattern.
// Escaped tells whether an ESCAPE clause must follow.
QString LikePattern(const QString& Value, bool& Escaped) {
    const bool Texto = !Value.contains(u'%') && !Value.contains(u'*');
    QString R;
    R.reserve(Value.size() + 4);
    Escaped = false;
    for (const QChar C : Value) {
        // With "a_b" the text mode holds, so the result is "%a\_b%" and Escaped is true. With
        // "a_b%" the "_" is copied bare and keeps its wildcard meaning. A "*" also switches text
        // mode off but is itself copied unchanged.
        if (C == u'\\' || (Texto && C == u'_')) {
            R += u'\\';
            Escaped = true;
        }
        R += C;
    }
    return Texto ? u'%' + R + u'%' : R;
}

// Columns of these types skip LikePattern, so a LIKE on a date gets the plain converted value
// without added "%" signs.
bool IsDateLike(TFieldType T) {
    return T == ftBoolean || T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

bool IsAsciiDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

// Bind names are plain identifiers: anything else would let a condition text write SQL.
bool IsBindName(const QString& Name) {
    // The name includes its leading colon, so two characters are the minimum: ":" alone and ":1a"
    // are refused, ":a1" is accepted.
    if (Name.size() < 2 || Name.at(0) != u':' || IsAsciiDigit(Name.at(1))) {
        return false;
    }
    for (qsizetype I = 1; I < Name.size(); ++I) {
        const QChar C = Name.at(I);
        if (!(IsAsciiDigit(C) || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_')) {
            return false;
        }
    }
    return true;
}

// A number as the user writes it: an optional sign, digits (or groups of three after the
// first, split by the locale's thousands separator) and an optional decimal part.
bool IsNumberText(const QString& Text) {
    const auto& Fs = rtl::FormatSettings();
    const QString T = Text.trimmed();
    qsizetype I = 0;
    if (I < T.size() && (T.at(I) == u'+' || T.at(I) == u'-')) {
        ++I;
    }
    const qsizetype IntStart = I;
    while (I < T.size() && IsAsciiDigit(T.at(I))) {
        ++I;
    }
    // Lead is the length of the digit group before the next separator. Text without a leading
    // digit, such as an empty string or a bare decimal part, stops here.
    qsizetype Lead = I - IntStart;
    if (Lead == 0) {
        return false;
    }
    bool Grouped = false;
    // A first group of up to three digits may be followed by groups of exactly three. With "." as
    // thousands separator "1.234.567" passes, while "1.23" fails because its second group has two
    // digits.
    while (I < T.size() && T.at(I) == Fs.ThousandSeparator && Lead <= 3) {
        qsizetype J = I + 1;
        while (J < T.size() && IsAsciiDigit(T.at(J))) {
            ++J;
        }
        if (J - I - 1 != 3) {
            return false;
        }
        Grouped = true;
        I = J;
        Lead = 3;
    }
    // This is reached with a separator still ahead only when the first group is longer than three
    // digits, as in "1234.567" with "." for thousands.
    if (!Grouped && Lead > 0 && I < T.size() && T.at(I) == Fs.ThousandSeparator) {
        return false;
    }
    if (I < T.size() && T.at(I) == Fs.DecimalSeparator) {
        const qsizetype DecStart = ++I;
        while (I < T.size() && IsAsciiDigit(T.at(I))) {
            ++I;
        }
        // A decimal separator must be followed by at least one digit.
        if (I == DecStart) {
            return false;
        }
    }
    // Characters left over after the number, such as a unit or a second sign, make the whole text
    // invalid.
    return I == T.size();
}

// The names of the selections whose select text is being built as sub-selects, outermost first.
QStringList& SubSelectStack() {
    static QStringList Stack;
    return Stack;
}

}  // namespace

// One run of BuildFilter: the column and condition texts and the layout of the block.
class TnpqFilterSql {
public:
    // The tab is read once here, so a change of FTab during a run does not reach FAnd and FOr. The
    // filter is held by reference and must outlive this object.
    TnpqFilterSql(TnpqPowerFilter& F, TnpqFilterMethod Method)
        : FFilter(F),
          FMethod(Method),
          FAnd(Spaces(F.FTab) + QStringLiteral("AND ")),
          FOr(Spaces(F.FTab + 1) + QStringLiteral("OR (")) {}

    // With a selection and InWhere the block goes to the SQL of the definition; otherwise the
    // result is stored in the tables, limited to the table aliased TA when that is not empty.
    // False means that a column did not resolve.
    bool Run(bool InWhere, const QString& TA);

    // The column text of V; False when its table or field does not resolve.
    bool ColumnText(const TnpqFilterValue* V, QString& Text);
    // Replaces table aliases by their SQL aliases and field aliases by field names, and raises an
    // error when a known table lacks the field.
    QString TranslateExpression(const QString& Expression);
    // The text and type of a "table.field" reference (f: pieces and keys of composite conditions).
    QString ResolveFieldRef(const QString& Ref, TFieldType& Type, bool& Found);
    // An empty result means that there is nothing to compare, for example because all parameters
    // are blank; Write then adds no line.
    QString BuildCondition(const TnpqFilterValue* V, TFieldType Type, const TnpqFilterItem* C, const QString& E);

private:
    // What the run reads of a column, asked of its selection column once.
    struct TColumn {
        TnpqShow Show = npqShow;
        TFieldType Type = ftString;
        QString VTableAlias;
        QString TableAlias;
        QString Expression;
        // TextDone and TextOk are separate so that a failed resolution is remembered too and is
        // not tried again for the column's next condition.
        bool TextDone = false;
        bool TextOk = false;
        QString Text;
    };
    TColumn& Info(const TnpqFilterValue* V);
    // In QueryMode the conditions of all tables are taken and Table stays null; otherwise Table
    // must be set, since ColumnSelected reads its alias.
    struct TPass {
        bool QueryMode = false;
        bool InWhere = true;
        const TnpqTable* Table = nullptr;
    };
    bool Selected(const TPass& P, const TnpqFilterItem* C) const;
    bool ColumnSelected(const TPass& P, const TnpqFilterValue* V);
    // Writes one condition; False when its column does not resolve.
    bool Write(const TnpqFilterValue* V, TColumn& Column, TnpqFilterItem* C, QString& Start, bool& Wrote);
    // Closes the bracket of one position and prepares Start for the next one; it does nothing when
    // the position wrote no line.
    void ClosePosition(QString& Start, bool Wrote);
    // TwoPass first writes the conditions common to all positions and then the remaining ones,
    // position by position.
    bool Block(const TPass& P, bool TwoPass, QString Start);
    TnpqModel* Model() const { return FFilter.DataModel(); }
    QString Quote(const QString& Name) const;

    // Node-based: the passes keep references to entries while others are added.
    std::unordered_map<const TnpqFilterValue*, TColumn> FColumns;
    // The live parameter of a name (nullptr when none); the set keeps its own index of names.
    TnpqParamItem* Param(const QString& Name);
    // The operator's SQL words, read of the keyword list once per run.
    const QString& OperatorSql(TnpqFilterOper O);
    // The arrays are indexed by the operator value, so npqFilterNotExists has to remain the
    // highest operator.
    QString FOperators[npqFilterNotExists + 1];
    bool FOperatorRead[npqFilterNotExists + 1] = {};
    // The quoted SQL alias of each table met.
    QHash<const TnpqTable*, QString> FTableAliases;
    // This is the working list of BuildCondition, which must therefore not be entered again on the
    // same object while it loops over the pieces.
    QStringList FPieces;

    TnpqPowerFilter& FFilter;
    TnpqFilterMethod FMethod;
    // Counts the positions closed in a run; Run uses it to know whether the outer bracket of
    // "WHERE ((" or "HAVING ((" was ever written.
    Integer FGroups = 0;
    // What starts the next condition of a position, and the next position.
    const QString FAnd;
    const QString FOr;
};

TnpqFilterSql::TColumn& TnpqFilterSql::Info(const TnpqFilterValue* V) {
    auto [It, Added] = FColumns.try_emplace(V);
    if (Added) {
        TColumn& C = It->second;
        C.VTableAlias = V->VTableAlias();
        // The selection column is asked for only when the parent is a selection; in other cases,
        // or when no column is found, the value's own accessors answer.
        const TnpqQueryValue* Q =
            V->FParent != nullptr && V->FParent->DataType() == xfdtQuery ? V->QueryColumn() : nullptr;
        if (Q != nullptr) {
            // One lookup of the selection column answers what the value's accessors each look up.
            C.Show = Q->Show();
            C.Type = Q->DataType();
            C.Expression = Q->Expression();
            // An alias set on the value itself wins over the one of the selection column.
            C.TableAlias = C.VTableAlias.isEmpty() ? Q->TableAlias() : C.VTableAlias;
        } else {
            C.Show = V->Show();
            C.Type = V->DataType();
            C.Expression = V->Expression();
            C.TableAlias = V->TableAlias();
        }
    }
    return It->second;
}

const QString& TnpqFilterSql::OperatorSql(TnpqFilterOper O) {
    // The words are stored in a fixed array, so the returned reference stays valid while other
    // operators are read.
    if (!FOperatorRead[O]) {
        FOperators[O] = npqUtil::GetFilterOperSQL(O);
        FOperatorRead[O] = true;
    }
    return FOperators[O];
}

TnpqParamItem* TnpqFilterSql::Param(const QString& Name) {
    TnpqPowerParam* Set = FFilter.Params();
    TnpqQuietLookup Quiet(Set->ShowError);
    return Set->Param(Name);
}

QString TnpqFilterSql::Quote(const QString& Name) const {
    const TnpqModel* M = Model();
    // Names are left as they are when there is no model or when the model does not verify names.
    return M != nullptr && M->VerifyNames ? npqWords::QuoteKeyword(Name, M->NameQuote) : Name;
}

bool TnpqFilterSql::ColumnSelected(const TPass& P, const TnpqFilterValue* V) {
    if (V == nullptr || V->IsDeleted) {
        return false;
    }
    const TColumn& C = Info(V);
    // These two tests are complementary, so a column belongs to WHERE or to HAVING and not to
    // both.
    if (FMethod == npqFilterWhere && IsAggregate(C.Show)) {
        return false;
    }
    if (FMethod == npqFilterHaving && !IsAggregate(C.Show)) {
        return false;
    }
    if (P.QueryMode) {
        return true;
    }
    // For the WHERE pass the value's own alias must match the table; the other pass accepts the
    // alias taken from the selection column as well.
    return npqNames::Same(P.InWhere ? C.VTableAlias : C.TableAlias, P.Table->TableAlias());
}

bool TnpqFilterSql::Selected(const TPass& P, const TnpqFilterItem* C) const {
    // IsBuild marks a condition that was already dealt with. This class sets the mark but does not
    // clear it, so a condition marked before a run is left out of it.
    if (C == nullptr || C->IsDeleted || C->IsBuild) {
        return false;
    }
    // Outside query mode, a pass with InWhere false leaves out the conditions that are flagged for
    // the WHERE.
    return P.QueryMode || P.InWhere || !C->InWhere();
}

bool TnpqFilterSql::Write(const TnpqFilterValue* V, TColumn& Column, TnpqFilterItem* C, QString& Start,
                          bool& Wrote) {
    // The mark is set before the text is known, so a condition that turns out empty also counts as
    // done and is not tried again by the second pass.
    C->IsBuild = true;
    if (!Column.TextDone) {
        Column.TextOk = ColumnText(V, Column.Text);
        Column.TextDone = true;
    }
    if (!Column.TextOk) {
        return false;
    }
    const QString Text = BuildCondition(V, Column.Type, C, Column.Text);
    // After an empty text Start is left alone, so the next condition that has a text still opens
    // the group with "WHERE ((" or "OR (".
    if (!Text.isEmpty()) {
        QString Line;
        Line.reserve(Start.size() + Text.size() + 2);
        Line += Start;
        Line += u'(';
        Line += Text;
        Line += u')';
        FFilter.FDataFilter->Add(Line);
        // The opening text is used once per position; further conditions of the same position are
        // joined with AND.
        Start = FAnd;
        Wrote = true;
    }
    return true;
}

void TnpqFilterSql::ClosePosition(QString& Start, bool Wrote) {
    if (!Wrote) {
        return;
    }
    TStrings* Lines = FFilter.FDataFilter.get();
    // The bracket goes on the last line already written, which exists because Wrote is true. It
    // closes the one opened by the "(" at the end of Start.
    Lines->Put(Lines->Count() - 1, Lines->Strings(Lines->Count() - 1) + u')');
    Start = FOr;
    ++FGroups;
}

bool TnpqFilterSql::Block(const TPass& P, bool TwoPass, QString Start) {
    // Without two passes the full range of positions is scanned; the two-pass mode narrows it to
    // the positions in use.
    Integer Low = 1;
    Integer High = npqFilterPositionMax;
    std::vector<TnpqFilterValue*>& Values = FFilter.FValues;
    std::vector<std::pair<TnpqFilterValue*, TColumn*>> SelectedColumns;
    SelectedColumns.reserve(Values.size());
    for (TnpqFilterValue* V : Values) {
        if (ColumnSelected(P, V)) {
            SelectedColumns.emplace_back(V, &Info(V));
        }
    }
    bool FirstWrote = false;
    if (TwoPass) {
        // The bounds start crossed, so that Low > High afterwards means that no live condition was
        // found and there is nothing to write.
        Low = npqFilterPositionMax + 1;
        High = 0;
        for (const TnpqFilterValue* V : Values) {
            if (V == nullptr || V->IsDeleted) {
                continue;
            }
            for (const TnpqFilterItem* C : V->FFilters) {
                if (C != nullptr && !C->IsDeleted) {
                    Low = std::min<Integer>(Low, C->Position());
                    High = std::max<Integer>(High, C->Position());
                }
            }
        }
        if (Low > High) {
            return true;
        }
        // A column is common when it holds the same condition at every position of the range.
        Integer Full = 0;
        for (Integer Pos = Low; Pos <= High; ++Pos) {
            // One bit per position of the range: positions 1 to 3 give 2 + 4 + 8 = 14.
            Full += 1 << Pos;
        }
        for (TnpqFilterValue* V : Values) {
            if (V == nullptr || V->IsDeleted) {
                continue;
            }
            // Cheking collects the position bits of the column's conditions for comparison with
            // Full. For positions 1 and 2 Full is 6, and a column with the same condition at both
            // gets 2 + 4 = 6 and is common; one present only at position 1 gets 2 and waits for
            // the second pass.
            V->Cheking = 0;
            const TnpqFilterItem* Ref = nullptr;
            for (const TnpqFilterItem* C : V->FFilters) {
                if (C == nullptr || C->IsDeleted) {
                    continue;
                }
                if (Ref == nullptr) {
                    Ref = C;
                    V->Cheking += 1 << C->Position();
                } else if (V->Cheking != -1 && npqNames::Same(C->Filter(), Ref->Filter()) &&
                           C->Operator() == Ref->Operator() && C->IsCompost() == Ref->IsCompost() &&
                           C->InWhere() == Ref->InWhere()) {
                    V->Cheking += 1 << C->Position();
                } else {
                    // A condition that differs from the first one turns the column into "not
                    // common" for good, because the test above refuses to add bits once -1 is set.
                    V->Cheking = -1;
                }
            }
        }
        // Comparing line counts tells whether the first pass really wrote something, as common
        // conditions may all have empty texts.
        const Integer LinesBefore = FFilter.FDataFilter->Count();
        bool Wrote = false;
        for (auto& [V, Column] : SelectedColumns) {
            if (V->Cheking != Full) {
                continue;
            }
            for (TnpqFilterItem* C : V->FFilters) {
                if (!Selected(P, C)) {
                    continue;
                }
                // A common condition is written once, at the lowest position. Its copies at the
                // other positions are only marked, so the second pass does not repeat them under
                // each OR.
                if (C->Position() == Low) {
                    if (!Write(V, *Column, C, Start, Wrote)) {
                        return false;
                    }
                } else {
                    C->IsBuild = true;
                }
            }
        }
        ClosePosition(Start, Wrote);
        FirstWrote = FFilter.FDataFilter->Count() > LinesBefore;
        if (FirstWrote) {
            // The first bracket encloses all positions of the second pass, the second one its
            // first position. With a = 1 at positions 1 and 2, b = 2 at 1 and b = 3 at 2, a WHERE
            // run gives "WHERE (((a = 1)) AND (((b = 2)) OR ((b = 3))))".
            Start = Spaces(FFilter.FTab) + QStringLiteral("AND ((");
        }
    }
    // Each column's first open condition at each position, in column order. Writing a condition
    // marks only that one, so the choice can be made before the writing.
    struct TPick {
        Integer Pos;
        TnpqFilterValue* V;
        TColumn* Column;
        TnpqFilterItem* C;
    };
    std::vector<TPick> Picks;
    Picks.reserve(SelectedColumns.size() * 4);
    for (auto& [V, Column] : SelectedColumns) {
        // The search for a taken position starts here, so it looks only at the picks of this
        // column and not at those of other columns.
        const std::size_t First = Picks.size();
        for (TnpqFilterItem* C : V->FFilters) {
            if (!Selected(P, C)) {
                continue;
            }
            const Integer Pos = C->Position();
            // Positions outside the range must not become picks: the writing loop advances through
            // Picks by position and would stall at one below Low.
            if (Pos < Low || Pos > High) {
                continue;
            }
            const auto Taken = std::find_if(Picks.begin() + static_cast<std::ptrdiff_t>(First), Picks.end(),
                                            [Pos](const TPick& K) { return K.Pos == Pos; });
            if (Taken == Picks.end()) {
                Picks.push_back({Pos, V, Column, C});
            }
        }
    }
    // The sort has to be stable, as it must keep the column order among picks of the same
    // position.
    std::stable_sort(Picks.begin(), Picks.end(), [](const TPick& A, const TPick& B) { return A.Pos < B.Pos; });
    bool SecondWrote = false;
    auto Next = Picks.begin();
    for (Integer Pos = Low; Pos <= High; ++Pos) {
        bool Wrote = false;
        // Next moves on once through the sorted picks in step with Pos, so positions without picks
        // just pass by.
        for (; Next != Picks.end() && Next->Pos == Pos; ++Next) {
            if (!Write(Next->V, *Next->Column, Next->C, Start, Wrote)) {
                return false;
            }
        }
        ClosePosition(Start, Wrote);
        SecondWrote = SecondWrote || Wrote;
    }
    // Closes the bracket round the whole second pass. It was opened only if the first pass wrote
    // something, and it reached the text only if the second pass wrote too.
    if (FirstWrote && SecondWrote) {
        TStrings* Lines = FFilter.FDataFilter.get();
        Lines->Put(Lines->Count() - 1, Lines->Strings(Lines->Count() - 1) + u')');
    }
    return true;
}

bool TnpqFilterSql::Run(bool InWhere, const QString& TA) {
    TStrings* Lines = FFilter.FDataFilter.get();
    // FDataFilter is the shared output buffer of the run, so lines of an earlier build must go
    // first.
    Lines->Clear();
    TnpqQuery* Query = FFilter.Query();
    if (Query != nullptr && InWhere) {
        TPass P;
        P.QueryMode = true;
        QString Start;
        const Integer Tab = FFilter.FTab;
        if (FMethod == npqFilterWhere) {
            const TnpqModel* M = Model();
            // WHERE starts two columns left of the tab and HAVING three, so that with a large
            // enough tab their brackets line up with those after AND and OR, at FTab + 4.
            Start = Spaces(Tab - 2) + QStringLiteral("WHERE ((");
            if (M != nullptr &&
                (M->JoinMethod == npqJoinWhere || M->JoinMethod == npqJoinMixed || M->DatabaseType() == npqXData) &&
                FFilter.BuildJoins89(true) > 0) {
                // BuildJoins89 runs only for the join methods or database type tested above. A
                // count above zero means that join conditions come first, so the filter goes on
                // with AND instead of opening its own WHERE.
                Start = Spaces(Tab) + QStringLiteral("AND ((");
            }
        } else if (FMethod == npqFilterHaving) {
            Start = Spaces(Tab - 3) + QStringLiteral("HAVING ((");
        }
        FGroups = 0;
        if (!Block(P, true, Start)) {
            return false;
        }
        // The openings above have two brackets: ClosePosition closes the inner one for each
        // position and this line closes the outer one. When no position was written, neither was
        // the opening.
        if (FGroups > 0) {
            Lines->Put(Lines->Count() - 1, Lines->Strings(Lines->Count() - 1) + u')');
        }
        // The lines reach the SQL only after the whole block succeeded; an unresolved column
        // returns earlier and adds none of them.
        if (TnpqPowerQuery* Definition = Query->PowerQuery()) {
            Definition->SQL()->AddStrings(*Lines);
        }
        return true;
    }
    const Integer Count = FFilter.TableCount();
    for (Integer I = 0; I < Count; ++I) {
        if (TnpqTable* T = FFilter.Tables(I)) {
            // All tables lose their old filter first, including those that TA excludes below, so
            // no filter of an earlier run stays behind.
            T->SetTableFilter(QString());
        }
    }
    for (Integer I = 0; I < Count; ++I) {
        TnpqTable* T = FFilter.Tables(I);
        if (T == nullptr || T->IsDeleted || (!TA.isEmpty() && !npqNames::Same(T->TableAlias(), TA))) {
            continue;
        }
        // The buffer is reused for each table, so after the run it holds the lines of the last
        // table handled.
        Lines->Clear();
        TPass P;
        P.InWhere = InWhere;
        P.Table = T;
        // The opening has a single bracket, which ClosePosition closes, so no outer bracket is due
        // here. Common conditions are factored out only when all tables are built for the WHERE.
        if (!Block(P, InWhere && TA.isEmpty(), QStringLiteral("("))) {
            return false;
        }
        QString Text;
        for (Integer L = 0; L < Lines->Count(); ++L) {
            Text += Lines->Strings(L) + CrLf;
        }
        T->SetTableFilter(Text);
    }
    return true;
}

// ---- Column texts -------------------------------------------------------------------------------

bool TnpqFilterSql::ColumnText(const TnpqFilterValue* V, QString& Text) {
    const TColumn& Column = Info(V);
    const QString& A = Column.TableAlias;
    const QString& E = Column.Expression;
    if (npqUtil::IsBlank(A)) {
        Text = TranslateExpression(E);
    } else if (TnpqQuery* Query = FFilter.Query()) {
        const TnpqTable* Table = nullptr;
        {
            TnpqQuietLookup Quiet(Query->ShowError);
            const Integer I = Query->GetTableAliasIndex(A);
            Table = I >= 0 ? Query->Tables(I) : nullptr;
        }
        if (Table == nullptr) {
            return false;
        }
        const TnpqField* Field = nullptr;
        // The field lookup may raise an error; here that counts as "not found", so the caller gets
        // False instead of an exception.
        try {
            const Integer F = Table->GetFieldAliasIndex(E);
            Field = F >= 0 ? Table->Fields(F) : nullptr;
        } catch (const Exception&) {
            Field = nullptr;
        }
        if (Field == nullptr) {
            return false;
        }
        // The quoted alias is kept per table, since several columns usually share one.
        auto Alias = FTableAliases.constFind(Table);
        if (Alias == FTableAliases.cend()) {
            Alias = FTableAliases.insert(Table, Quote(Table->TableAliasEx()));
        }
        Text = Alias.value() + u'.' + Quote(Field->FieldName());
    } else {
        Text = E;
    }
    if (FMethod == npqFilterHaving && IsAggregate(Column.Show)) {
        // Only the closing bracket is added here, so the function text has to bring the opening
        // one.
        Text = npqUtil::GetAggregateFunctions(Column.Show, true) + Text + u')';
    }
    return true;
}

QString TnpqFilterSql::TranslateExpression(const QString& Expression) {
    npqWords::TnpqTokens Tokens;
    npqWords::Tokenize(QStringList{Expression}, Tokens);
    TStrings* Keywords = npqWords::GetKeywords();
    QString Out;
    // Table is the state of the loop: while it is null a value is tried as a table alias, and once
    // it is set the next value must be one of that table's fields.
    const TnpqTable* Table = nullptr;
    QString TableAlias;
    for (const auto& Token : Tokens) {
        if (!Token->IsValue()) {
            // Bracket tokens are dropped, because Quote decides anew whether a name needs quoting;
            // the other keywords go out as the list writes them.
            if (Token->Token != npqWords::kwOpenBracket && Token->Token != npqWords::kwCloseBracket) {
                Out += Keywords->Strings(Token->Token);
            }
            continue;
        }
        const auto* Value = static_cast<const TnpqValue*>(Token.get());
        // Start counts from 1 while mid counts from 0.
        const QString Name = Expression.mid(Value->Start - 1, Value->Count);
        if (Table == nullptr) {
            Integer I = -1;
            {
                TnpqQuietLookup QuietFilter(FFilter.ShowError);
                TnpqModel* M = Model();
                TnpqQuery* Q = FFilter.Query();
                // The guards need a flag to work on even when there is no model or no selection,
                // so these locals take its place.
                bool Unused = false;
                TnpqQuietLookup QuietModel(M != nullptr ? M->ShowError : Unused);
                bool Unused2 = false;
                TnpqQuietLookup QuietQuery(Q != nullptr ? Q->ShowError : Unused2);
                I = FFilter.GetTableAliasIndex(Name);
            }
            // A value that names no table is copied unchanged. If A is a table with a field B, the
            // values A, B and 7 become the SQL alias of A, the field name of B and a plain 7.
            if (I < 0) {
                Out += Name;
                continue;
            }
            Table = FFilter.Tables(I);
            TableAlias = Name;
            Out += Quote(Table->TableAliasEx());
            continue;
        }
        const Integer F = Table->GetFieldAliasIndex(Name);
        if (F < 0) {
            throw EnpqError(
                QStringLiteral("Erro: Campo [%1] não existe na tabela [%2] da expressão").arg(Name, TableAlias));
        }
        Out += Quote(Table->Fields(F)->FieldName());
        // The pair is complete, so the next value is read as a possible table alias again.
        Table = nullptr;
    }
    return Out;
}

QString TnpqFilterSql::ResolveFieldRef(const QString& Ref, TFieldType& Type, bool& Found) {
    // Type is written only when Found becomes True, so callers give it a start value and test
    // Found before using it.
    Found = false;
    QString TablePart;
    QString FieldPart;
    npqUtil::SplitTableField(Ref, TablePart, FieldPart);
    TnpqQuery* Query = FFilter.Query();
    if (Query == nullptr) {
        QString Text = FieldPart;
        Integer I = -1;
        {
            TnpqQuietLookup Quiet(FFilter.ShowError);
            I = FFilter.GetValueAliasIndex(TablePart, FieldPart);
        }
        // Without a selection the text is the field part itself, unless a filter value of that
        // name has its own expression. The type comes from the model, and the text is returned
        // even if the model lacks the field.
        if (I >= 0 && !FFilter.FValues[static_cast<std::size_t>(I)]->OwnExpression().isEmpty()) {
            Text = FFilter.FValues[static_cast<std::size_t>(I)]->OwnExpression();
        }
        TnpqModel* M = Model();
        if (M != nullptr) {
            TnpqQuietLookup Quiet(M->ShowError);
            const Integer T = M->GetTableAliasIndex(TablePart);
            const Integer F = T >= 0 ? M->Tables(T)->GetFieldAliasIndex(FieldPart) : -1;
            if (F >= 0) {
                Type = M->Tables(T)->Fields(F)->DataType();
                Found = true;
            }
        }
        return Text;
    }
    TnpqPowerQuery* Definition = Query->PowerQuery();
    // With a definition, the table part names one of its selections; if it is empty, the filter's
    // own selection is used.
    TnpqQuery* Named = Query;
    if (Definition != nullptr && !TablePart.isEmpty()) {
        TnpqQuietLookup Quiet(Definition->ShowError);
        const Integer I = Definition->GetQueryIndex(TablePart);
        Named = I >= 0 ? Definition->Queries(I) : nullptr;
    }
    // An unknown selection gives an empty text with Found still False.
    if (Named == nullptr) {
        return QString();
    }
    // A column the named selection lacks raises the selection's own error.
    const TnpqQueryValue* Column = Named->Values(Named->GetValueAliasIndex(FieldPart));
    Type = Column->DataType();
    Found = true;
    if (npqUtil::IsBlank(Column->TableAlias())) {
        return TranslateExpression(Column->Expression());
    }
    const TnpqTable* Table = nullptr;
    {
        TnpqQuietLookup Quiet(Named->ShowError);
        const Integer T = Named->GetTableAliasIndex(Column->TableAlias());
        Table = T >= 0 ? Named->Tables(T) : nullptr;
    }
    // If the selection has no table of that alias, the expression is returned without a prefix,
    // though its type was already reported.
    if (Table == nullptr) {
        return Column->Expression();
    }
    // The field's own name, as the select list writes it (the expression is its alias).
    const Integer F = Table->GetFieldAliasIndex(Column->Expression());
    const QString Field = F >= 0 ? Table->Fields(F)->FieldName() : Column->Expression();
    return Quote(Table->TableAliasEx()) + u'.' + Quote(Field);
}

// ---- Conditions ---------------------------------------------------------------------------------

QString TnpqFilterSql::BuildCondition(const TnpqFilterValue* V, TFieldType Type, const TnpqFilterItem* C,
                                      const QString& E) {
    // The list keeps its room from one condition to the next.
    QStringList& Pieces = FPieces;
    TnpqPowerFilter::SplitFilterText(C->Filter(), Pieces);
    bool IsNull = false;
    for (qsizetype I = 0; I < Pieces.size(); ++I) {
        if (Pieces[I].compare(QStringLiteral("BLANK"), Qt::CaseInsensitive) == 0) {
            // BLANK is not a value to compare with; it leaves the list before N is taken and
            // returns at the end as an IS NULL test. The loop must stop here because the removal
            // shifts the indexes.
            Pieces.removeAt(I);
            IsNull = true;
            break;
        }
    }
    const TnpqFilterOper O = C->Operator();
    const QString& OperSql = OperatorSql(O);
    // D is the type used to convert literals. A composite piece with its own key changes it, and
    // the change lasts for later pieces until another key is resolved.
    TFieldType D = Type;
    const qsizetype N = Pieces.size();
    // Several values of a non-numeric column in a WHERE become one list, as in E IN(a, b). Numeric
    // columns and HAVING repeat the comparison instead: (E = 1) OR (E = 2).
    const bool ListMode =
        FMethod == npqFilterWhere && N >= 2 && (O == npqFilterEqual || O == npqFilterNotEqual) && !npqUtil::IsNumericFieldType(D);
    QString Word0;
    if (ListMode) {
        Word0 = O == npqFilterEqual ? QStringLiteral("IN(") : QStringLiteral("NOT IN(");
    } else if (O != npqFilterInclusion && N >= 1) {
        // Inclusion gets no operator word, because FilterIntervalIdent returns the whole condition
        // with the column in it.
        Word0 = OperSql + u' ';
    }
    const bool Brackets = !ListMode && N >= 2 && IsComparison(O);
    const QString Open = Brackets ? QStringLiteral("(") : QString();
    const QString Close = Brackets ? QStringLiteral(")") : QString();
    const bool Exists = O == npqFilterExists || O == npqFilterNotExists;
    QString R;
    R.reserve((E.size() + 16) * (N + 1) + 32);
    // EXISTS and NOT EXISTS take no column in front of them.
    if (!Exists && !Word0.isEmpty()) {
        R += Open;
        R += E;
        R += u' ';
    }
    R += Word0;
    const QString& T = Info(V).VTableAlias;
    TnpqDynAFilterCompostValue Lower;
    TnpqDynAFilterCompostValue Upper;
    TnpqDnyATypeInclusionExV KeyTypes;
    QString Word;
    Integer Counted = 0;
    for (qsizetype Index = 0; Index < N; ++Index) {
        QString P = Pieces[Index];
        QString K = E;
        // For example "{x}5" becomes "5" here. In a composite condition the braces name the key
        // field instead, so they are handled below.
        if (!C->IsCompost() && P.startsWith(u'{') && P.contains(u'}')) {
            // A lookup prefix only tells the parameter screen where to look values up.
            P = P.mid(P.indexOf(u'}') + 1);
            if (P.isEmpty()) {
                continue;
            }
        }
        if (C->IsCompost()) {
            if (P.startsWith(u'{')) {
                QString Rest;
                npqUtil::SplitBracePrefix(P, K, Rest);
                P = Rest;
                TFieldType KeyType = ftUnknown;
                bool Found = false;
                // Only the type matters at this point; the text of the key is resolved again when
                // its value is stored.
                ResolveFieldRef(T + u'.' + K, KeyType, Found);
                if (Found) {
                    D = KeyType;
                }
            }
        }
        TnpqParamItem* LastParam = nullptr;
        bool Bind = false;
        bool ParamPiece = false;
        // A piece "[name]" stands for a parameter. One that also contains "s:" is a sub-select
        // with a parameter in front and is handled further down.
        if (P.startsWith(u'[') && P.contains(u']') && !P.contains(QStringLiteral("s:"))) {
            ParamPiece = true;
            const QString Name = P.mid(1, P.indexOf(u']') - 1);
            LastParam = Param(Name);
            // A colon at the start asks for a bind: with the value 5, "[:cod]" writes :cod into
            // the SQL, while "[cod]" writes the 5 as a literal.
            Bind = Name.startsWith(u':');
            if (Bind && !IsBindName(Name)) {
                throw EnpqError(QStringLiteral("Erro: Nome de parâmetro de ligação inválido [%1]").arg(Name));
            }
            P = LastParam != nullptr ? LastParam->Value() : QString();
            if (Bind && !P.trimmed().isEmpty()) {
                P = Name;
            }
        }
        // A parameter without a value removes its piece, bind or not. This must come before
        // Counted grows, or the next piece would begin with a separator.
        if (ParamPiece && P.trimmed().isEmpty()) {
            continue;
        }
        ++Counted;
        // The separator depends on the pieces kept so far and not on Index, so skipped pieces
        // leave no stray comma, AND or OR.
        if (Counted > 1) {
            if (ListMode) {
                R += QStringLiteral(", ");
            } else if (O == npqFilterBetween || O == npqFilterNotEqual || O == npqFilterNotBetween ||
                       O == npqFilterNotLike) {
                // A negated condition must hold for all values, so its parts are joined with AND;
                // for BETWEEN this is the AND between the two limits.
                R += QStringLiteral(" AND ");
            } else {
                R += QStringLiteral(" OR ");
            }
            // These operators compare with one value at a time, so the column and operator are
            // written again; BETWEEN goes straight on to its second limit.
            if (!ListMode && (IsComparison(O) || O == npqFilterLike || O == npqFilterNotLike)) {
                R += Open;
                R += E;
                R += u' ';
                R += OperSql;
                R += u' ';
            }
        }
        // Binds, sub-selects and field references are SQL already and must skip the literal
        // conversion, which would turn them into values.
        bool Literal = !Bind;
        if (P.contains(QStringLiteral("s:"))) {
            Literal = false;
            if (P.startsWith(u'[') && P.contains(u']')) {
                const qsizetype Close2 = P.indexOf(u']');
                const QString Name = P.mid(1, Close2 - 1);
                TnpqParamItem* Cond = Param(Name);
                LastParam = Cond;
                // The parameter in front of a sub-select acts as a switch: if it exists and is
                // blank, the text built so far is discarded. A condition made of this piece alone
                // then ends up empty and is not written.
                if (Cond != nullptr && Cond->Value().trimmed().isEmpty()) {
                    R.clear();
                    continue;
                }
                P = P.mid(Close2 + 1);
            }
            const qsizetype At = P.indexOf(QStringLiteral("s:"));
            // Exactly three characters before "s:" are taken as a word placed ahead of the
            // sub-select: "ANYs:Q1" gives ANY and the select of Q1. The word is kept because
            // composite conditions add it to their operator.
            if (At == 3) {
                Word = P.left(3);
                R += u' ' + Word + u' ';
            }
            const QString Name = P.mid(At + 2);
            const QString S = FFilter.BuildSelect(Name);
            // BuildSelect returns an empty text for an unknown selection, and also when the
            // builder produces nothing; both end in this error instead of an empty pair of
            // brackets.
            if (S.isEmpty()) {
                throw EnpqError(QStringLiteral("Sub-Seleção [%1] não encontrada.").arg(Name));
            }
            P = QStringLiteral("( /*") + Name + QStringLiteral("*/") + S + u')';
        } else if (P.startsWith(QStringLiteral("f:"))) {
            Literal = false;
            TFieldType RefType = ftUnknown;
            bool Found = false;
            P = ResolveFieldRef(P.mid(2), RefType, Found);
        }
        if (Literal) {
            bool Space = false;
            if (P.compare(QStringLiteral("TODAY"), Qt::CaseInsensitive) == 0) {
                // The date is turned into text first, so that it passes through the same
                // conversion as a date typed by the user.
                P = rtl::DateToStr(rtl::Date());
            } else if (P.compare(QStringLiteral("SPACE"), Qt::CaseInsensitive) == 0) {
                P = QStringLiteral(" ");
                Space = true;
            }
            TnpqTypeInclusionExV Type = tiUnknown;
            // A type declared on the parameter wins over the column's type; tiUnknown counts as
            // not declared.
            if (LastParam != nullptr && LastParam->DataTypesCount() > 0 && LastParam->DataTypes(0) != tiUnknown) {
                Type = LastParam->DataTypes(0);
            } else {
                Type = nUtilInclusao::FieldTypeToTypeInclusion(D);
            }
            if (O == npqFilterInclusion && !C->IsCompost()) {
                // The column is passed in, since the result is a complete condition and not only a
                // value.
                P = nUtilInclusao::FilterIntervalIdent({E}, P, {Type}, false, 10).trimmed();
            } else if (O == npqFilterInclusion) {
                // kept for the key's interval below
            } else if (Space && Type == tiString) {
                // One blank compares with the one-blank literal (the conversion would write null).
                P = QStringLiteral("' '");
            } else {
                // The check comes before the conversion, so that text which is no number raises an
                // error naming the column and does not end up in the SQL.
                if (Type == tiNumeric && !IsNumberText(P)) {
                    throw EnpqError(QStringLiteral("Erro: Valor [%1] não é um número válido para %2").arg(P, E));
                }
                const bool Like = !IsDateLike(D) && (O == npqFilterLike || O == npqFilterNotLike);
                bool Escaped = false;
                if (Like) {
                    // The pattern must be built on the raw value, before the conversion makes a
                    // literal of it.
                    P = LikePattern(P, Escaped);
                }
                P = nUtilInclusao::ConverterTextoParaVariant(P, Type);
                if (Escaped) {
                    // The clause is added after the conversion, or it would become part of the
                    // value.
                    P += QStringLiteral(" ESCAPE '\\'");
                }
            }
            if (C->IsCompost()) {
                TnpqTypeInclusionExV KeyType = Type;
                TFieldType Unused = ftUnknown;
                bool Found = false;
                const QString Key = ResolveFieldRef(T + u'.' + K, Unused, Found);
                KeyTypes.append(KeyType);
                TnpqFilterCompostValue Pair{Key, P.trimmed()};
                // In a composite BETWEEN the first half of the pieces are lower limits and the
                // second half upper ones: with N = 4 the split is at 1, so pieces 0 and 1 go to
                // Lower, 2 and 3 to Upper.
                if ((O == npqFilterBetween || O == npqFilterNotBetween) && Index > (N - 1) / 2) {
                    Upper.append(Pair);
                } else {
                    Lower.append(Pair);
                }
            }
        }
        if (!P.trimmed().isEmpty()) {
            R += P;
            R += Close;
        }
    }
    // For composite conditions the text gathered in R is replaced by one built from the key and
    // value pairs. Only literal pieces fill these lists, so a composite of sub-selects or field
    // references keeps R.
    if (C->IsCompost() && (!Lower.isEmpty() || !Upper.isEmpty())) {
        const QString U = Word.isEmpty() ? QString() : u' ' + Word;
        if (O == npqFilterInclusion) {
            QStringList Keys;
            for (const TnpqFilterCompostValue& Pair : Lower) {
                Keys.append(Pair.Field);
            }
            KeyTypes.resize(Keys.size());
            // All keys take part, but only the value of the first piece is read as the interval.
            R = nUtilInclusao::FilterIntervalIdent(Keys, Lower.first().Value.toString(), KeyTypes, false, 10).trimmed();
        } else if (O == npqFilterBetween || O == npqFilterNotBetween) {
            // A range over several keys is written as two composite comparisons, >= the lower
            // values and <= the upper ones.
            R = u'(' + nUtilInclusao::FilterCompost(Lower, QStringLiteral(">=") + U, 10).trimmed() + u')' + CrLf +
                QStringLiteral("     and (") + nUtilInclusao::FilterCompost(Upper, QStringLiteral("<=") + U, 10).trimmed() +
                u')';
            if (O == npqFilterNotBetween) {
                // The brackets make NOT apply to both comparisons together.
                R = QStringLiteral("NOT (") + R + u')';
            }
        } else {
            R = nUtilInclusao::FilterCompost(Lower, OperSql + U, 10).trimmed();
        }
    }
    if (ListMode) {
        R += u')';
    }
    if (IsNull) {
        // With the value 5 and BLANK, an equal condition becomes E = 5 OR E IS NULL, and a
        // not-equal one gets AND E IS NOT NULL. With BLANK alone R is empty and only the null test
        // is written.
        if (!R.isEmpty()) {
            R += IsNegative(O) ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        }
        R += E + (IsNegative(O) ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        ++Counted;
    }
    // When all pieces were skipped R may still hold the column and the operator, so the count and
    // not the text decides that there is no condition.
    return Counted == 0 ? QString() : R;
}

// ---- Filter operations --------------------------------------------------------------------------

bool TnpqPowerFilter::BuildFilter(TnpqFilterMethod eMethod, bool _AInWhere, const QString& _ATA) {
    // A new object per call keeps the cached columns, aliases and operator words from outliving
    // changes made between two builds.
    TnpqFilterSql Sql(*this, eMethod);
    return Sql.Run(_AInWhere, _ATA);
}

Integer TnpqPowerFilter::BuildJoins89(bool bStart) {
    TnpqQuery* Q = Query();
    TnpqPowerQuery* Definition = Q != nullptr ? Q->PowerQuery() : nullptr;
    if (Definition == nullptr) {
        return 0;
    }
    // BuildWhereJoins works on the definition's current selection, so the index is moved to the
    // filter's own one and put back afterwards, also when an error passes through.
    const Integer Saved = Definition->QueryIndex();
    Definition->SetQueryIndex(Definition->IndexOfQuery(Q));
    Integer Count = 0;
    try {
        Count = Definition->BuildWhereJoins(bStart);
    } catch (...) {
        Definition->SetQueryIndex(Saved);
        throw;
    }
    Definition->SetQueryIndex(Saved);
    return Count;
}

QString TnpqPowerFilter::BuildSelect(const QString& _AQueryName) {
    TnpqQuery* Q = Query();
    TnpqPowerQuery* Definition = Q != nullptr ? Q->PowerQuery() : nullptr;
    if (Definition == nullptr) {
        // Without a definition, or for a name it does not know, the result is empty and
        // BuildCondition raises the error that names the sub-select.
        return QString();
    }
    {
        TnpqQuietLookup Quiet(Definition->ShowError);
        if (Definition->GetQueryIndex(_AQueryName) < 0) {
            return QString();
        }
    }
    QStringList& Stack = SubSelectStack();
    const bool Outermost = Stack.isEmpty();
    if (Outermost) {
        // The outermost call also records its own selection, so that a sub-select leading back to
        // it is recognised as a loop.
        Stack.append(Q->QueryName());
    }
    // If A uses B and B uses A, the stack holds A and B when A is asked for again, and the message
    // shows the chain "A > B". Without this test the two would build each other without end.
    const bool Loops = std::any_of(Stack.begin(), Stack.end(),
                                   [&](const QString& Name) { return npqNames::Same(Name, _AQueryName); });
    if (Loops) {
        const QString Chain = Stack.join(QStringLiteral(" > "));
        // Only the outermost call empties the stack; an inner one leaves its callers' names for
        // their own error handling to remove.
        if (Outermost) {
            Stack.clear();
        }
        throw EnpqError(
            QStringLiteral("Erro: A Sub-Seleção [%1] depende de si mesma (%2).").arg(_AQueryName, Chain));
    }
    if (!SelectBuilder) {
        if (Outermost) {
            Stack.clear();
        }
        throw EnpqError(QStringLiteral("Erro: Sub-Seleção [%1] sem gerador de SQL.").arg(_AQueryName));
    }
    Stack.append(_AQueryName);
    TStringList Saved;
    // The builder writes into the same SQL list that holds the outer statement built so far, so
    // that text is set aside and restored both on success and on error.
    Saved.Assign(*Definition->SQL());
    Definition->SQL()->Clear();
    QString Text;
    try {
        if (SelectBuilder(Definition, _AQueryName)) {
            TStrings* Lines = Definition->SQL();
            for (Integer I = 0; I < Lines->Count(); ++I) {
                if (I > 0) {
                    // Further lines are indented by eight spaces; the first is not, as it follows
                    // the opening bracket and the name comment.
                    Text += CrLf + Spaces(8);
                }
                Text += Lines->Strings(I);
            }
        }
    } catch (...) {
        Definition->SQL()->Assign(Saved);
        // Taking off this call's name returns the stack to what the caller had, so the same
        // sub-select can be used again elsewhere without being taken for a loop.
        Stack.removeLast();
        if (Outermost) {
            Stack.clear();
        }
        throw;
    }
    Definition->SQL()->Assign(Saved);
    Stack.removeLast();
    if (Outermost) {
        Stack.clear();
    }
    return Text;
}
