// The SQL text of a definition: one SELECT per plain selection with its unions, laid out in fixed
// columns (each clause keyword ends in column 9) for the dialect of the data model.
#include <QStringList>
#include <vector>

#include "datamodules/nUtilInclusao.h"
#include "platform/rtl/Format.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqPowerQuery.h"
#include "viewer/npqWords.h"

namespace {

// Used where several lines travel as one list entry, such as filter texts and the closing union
// remarks.
const QString CrLf = QStringLiteral("\r\n");

// Sub-selects of the filters are written by this builder from the start.
[[maybe_unused]] const bool SelectBuilderSet = (TnpqPowerQuery::InstallSelectBuilder(), true);
// The width must stay 9, because "  SELECT ", "    FROM ", "GROUP BY " and "ORDER BY " each fill
// nine columns, and JoinForm cuts exactly nine characters to put FROM in their place.
const QString Indent9(9, u' ');

// Positions in the keyword list.
constexpr Integer kwFrom = 97;
constexpr Integer kwSelect = 218;
constexpr Integer kwDistinct = 285;

QString Keyword(Integer Position) {
    return npqWords::GetKeywords()->Strings(Position);
}

QString Spaces(qsizetype Count) {
    // A negative count gives an empty string. JoinForm relies on this when it subtracts 3 or 4
    // from the length of a join keyword.
    return Count > 0 ? QString(Count, u' ') : QString();
}

bool IsAggregate(TnpqShow Show) {
    // For each kind listed here SelectList writes an opening function text and later adds the
    // closing parenthesis, so a new aggregate has to be added here and in GetAggregateFunctions
    // together.
    return Show == npqShowSum || Show == npqShowCount || Show == npqShowMin || Show == npqShowMax ||
           Show == npqShowAverage;
}

bool IsGroup(TnpqShow Show) {
    // The hidden kind counts too, because a column can be needed for grouping without being
    // listed.
    return Show == npqShowGroup || Show == npqHideGroup;
}

bool IsSubQuery(TnpqSelectType Type) {
    // Sub-selects get no column aliases in the select list and no ORDER BY.
    return Type == npqsSubQuery || Type == npqsSubQueryDistinct;
}

bool StartsWithWord(const QString& Line, QLatin1StringView Word) {
    return Line.startsWith(Word, Qt::CaseInsensitive);
}

bool IsConditionLine(const QString& Trimmed) {
    // The blank after each word keeps table names such as "online" or "android" from passing as
    // conditions. JoinForm uses this test to tell condition lines from table lines.
    return StartsWithWord(Trimmed, QLatin1StringView("on ")) || StartsWithWord(Trimmed, QLatin1StringView("and "));
}

bool IsNameChar(QChar C) {
    // The letter test is the Unicode one, so a name with accented letters is read as one word.
    return C.isLetterOrNumber() || C == u'_' || C == u'$';
}

// The live columns of a selection in Position order.
std::vector<TnpqQueryValue*> ColumnsByPosition(const TnpqQuery* Q) {
    TStringList List;
    Q->ListValues(&List, true, false);
    std::vector<TnpqQueryValue*> Columns;
    Columns.reserve(static_cast<std::size_t>(List.Count()));
    for (Integer I = 0; I < List.Count(); ++I) {
        Columns.push_back(static_cast<TnpqQueryValue*>(List.Objects(I)));
    }
    return Columns;
}

// Skips a quoted literal, quoted name or comment starting at I; I then stands after it.
bool SkipQuoted(const QString& Text, qsizetype& I) {
    const QChar C = Text.at(I);
    QChar Close;
    if (C == u'\'' || C == u'"') {
        Close = C;
    } else if (C == u'[') {
        Close = u']';
    } else if (C == u'/' && I + 1 < Text.size() && Text.at(I + 1) == u'*') {
        const qsizetype End = Text.indexOf(QStringLiteral("*/"), I + 2);
        I = End < 0 ? Text.size() : End + 2;
        return true;
    } else if (C == u'-' && I + 1 < Text.size() && Text.at(I + 1) == u'-') {
        const qsizetype End = Text.indexOf(u'\n', I + 2);
        // The line break itself is not skipped, so the caller still copies it as an ordinary
        // character.
        I = End < 0 ? Text.size() : End;
        return true;
    } else {
        return false;
    }
    for (++I; I < Text.size(); ++I) {
        if (Text.at(I) == Close) {
            // A doubled quote stays inside the literal.
            if (Close != u']' && I + 1 < Text.size() && Text.at(I + 1) == Close) {
                ++I;
                continue;
            }
            ++I;
            return true;
        }
    }
    return true;
}

// "[Alias]" and the whole word Alias (ignoring case) outside literals, quoted names and comments
// become Literal; a word qualified by "." or a bind marker ":" is not the parameter.
QString ReplaceParameter(const QString& Text, const QString& Alias, const QString& Literal) {
    // With the alias Qty and the literal 5, "T.Qty > [qty] or Qty = 0" becomes "T.Qty > 5 or 5 =
    // 0". T.Qty survives because a dot stands before the word.
    const QString Bracketed = u'[' + Alias + u']';
    QString Out;
    Out.reserve(Text.size());
    qsizetype I = 0;
    while (I < Text.size()) {
        const QChar C = Text.at(I);
        // This test has to come before SkipQuoted, which would take the bracketed alias for a
        // quoted name and copy it unchanged.
        if (C == u'[' && QStringView(Text).mid(I, Bracketed.size()).compare(Bracketed, Qt::CaseInsensitive) == 0) {
            Out += Literal;
            I += Bracketed.size();
            continue;
        }
        const qsizetype Start = I;
        if (SkipQuoted(Text, I)) {
            Out += QStringView(Text).mid(Start, I - Start);
            continue;
        }
        // The whole word is read before comparing, so the alias Qty does not match inside
        // QtyTotal.
        if (IsNameChar(C)) {
            while (I < Text.size() && IsNameChar(Text.at(I))) {
                ++I;
            }
            const QStringView Word = QStringView(Text).mid(Start, I - Start);
            const bool Qualified = (Start > 0 && (Text.at(Start - 1) == u'.' || Text.at(Start - 1) == u':')) ||
                                   (I < Text.size() && Text.at(I) == u'.');
            if (!Qualified && Word.compare(Alias, Qt::CaseInsensitive) == 0) {
                Out += Literal;
            } else {
                Out += Word;
            }
            continue;
        }
        Out += C;
        ++I;
    }
    return Out;
}

}  // namespace

// One build: the clauses of the members of a top selection, written into the list being written.
class TnpqSqlWriter {
public:
    // The data model is dereferenced here, so it must exist. BuildSelectSQL checks for null before
    // it creates a writer.
    explicit TnpqSqlWriter(TnpqPowerQuery& Def) : FDef(Def), FModel(*Def.DataModel()) {}

    bool Top(TnpqQuery* Top);
    bool SelectList(TnpqQuery* Q);
    bool FromClause(TnpqQuery* Q);
    bool GroupBy(TnpqQuery* Q);
    bool OrderBy(TnpqQuery* Q);
    void SubstituteParams();
    // Column references of an expression into written names; the first table alias met goes to
    // FirstAlias. False when a table's field does not exist.
    bool TranslateExpression(TnpqQuery* Q, const QString& Expression, QString& Text, QString& FirstAlias);

private:
    // The direction is kept beside the column because it can come from the column's own sort or
    // from a field of the chosen order sequence.
    struct TOrderItem {
        TnpqQueryValue* Column;
        bool Descending;
    };
    TStrings* Lines() const { return FDef.SQL(); }
    // Names are passed to QuoteKeyword only when the model asks for verification; otherwise they
    // are written as they are.
    QString Quote(const QString& Name) const {
        return FModel.VerifyNames ? npqWords::QuoteKeyword(Name, FModel.NameQuote) : Name;
    }
    void ListForm(TnpqQuery* Q);
    void JoinForm(TnpqQuery* Q, const std::vector<TnpqJoin*>& Joins);
    // Resolves against the definition's current query, so SetQueryIndex must have run for the
    // right member. JoinForm compares these texts to find a table again, so the same alias must
    // give the same text each time.
    QString TableEntry(const QString& Alias) {
        return FDef.TableNameOfAlias(Alias) + FDef.FAsAlias + FDef.QuotedTableAlias(Alias);
    }
    bool OrderByParameter(TnpqQuery* Q, const QString& Value);
    bool ColumnText(TnpqQuery* Q, TnpqQueryValue* V, QString& Text, QString& TableAlias);

    TnpqPowerQuery& FDef;
    TnpqModel& FModel;
};

// Walks the tokens with one piece of state, the table last met. While it is null a name is tried
// as a table alias; once set, the next name must be one of that table's fields. In "Cli.Nome + 1",
// Cli selects the table, Nome is replaced by the name of that field, and the other parts are
// copied.
bool TnpqSqlWriter::TranslateExpression(TnpqQuery* Q, const QString& Expression, QString& Text,
                                        QString& FirstAlias) {
    npqWords::TnpqTokens Tokens;
    npqWords::Tokenize(QStringList{Expression}, Tokens);
    TStrings* Keywords = npqWords::GetKeywords();
    Text.clear();
    const TnpqTable* Table = nullptr;
    bool InLiteral = false;
    for (const auto& Token : Tokens) {
        if (!Token->IsValue()) {
            if (Token->Token == 11) {  // the single quote
                InLiteral = !InLiteral;
            }
            // Brackets outside a literal are dropped, because the names they enclosed are written
            // again through Quote. Inside a literal they are content and stay.
            if (InLiteral || (Token->Token != npqWords::kwOpenBracket && Token->Token != npqWords::kwCloseBracket)) {
                Text += Keywords->Strings(Token->Token);
            }
            continue;
        }
        const auto* Value = static_cast<const TnpqValue*>(Token.get());
        // Start counts from 1 and mid from 0. The name is cut from the expression itself.
        const QString Name = Expression.mid(Value->Start - 1, Value->Count);
        if (InLiteral) {
            Text += Name;
            continue;
        }
        if (Table == nullptr) {
            Integer I = -1;
            {
                // The braces limit the quiet lookup to this one search. A name that is no table
                // alias is normal here, for example a function or a parameter, and is copied as it
                // stands.
                TnpqQuietLookup Quiet(Q->ShowError);
                I = Q->GetTableAliasIndex(Name);
            }
            if (I < 0) {
                Text += Name;
                continue;
            }
            Table = Q->Tables(I);
            // Only the first table is reported, for use as a prefix of the column alias. The text
            // is not cleared here, so callers must hand it in empty.
            if (FirstAlias.isEmpty()) {
                FirstAlias = Quote(Table->TableAliasEx());
            }
            Text += Quote(Table->TableAliasEx());
            continue;
        }
        Integer F = -1;
        {
            TnpqQuietLookup Quiet(const_cast<TnpqTable*>(Table)->ShowError);
            F = Table->GetFieldAliasIndex(Name);
        }
        // After a table alias an unknown field is an error, not free text. The text built so far
        // is incomplete and the callers give up on false.
        if (F < 0) {
            return false;
        }
        Text += Quote(Table->Fields(F)->FieldName());
        // Back to looking for a table, so an expression may use fields of several tables.
        Table = nullptr;
    }
    return true;
}

// Gives the text of a column for GROUP BY and ORDER BY. A blank table alias means the column is a
// free expression to translate; otherwise it is one field, written as table, dot, field.
bool TnpqSqlWriter::ColumnText(TnpqQuery* Q, TnpqQueryValue* V, QString& Text, QString& TableAlias) {
    TableAlias.clear();
    if (npqUtil::IsBlank(V->TableAlias())) {
        return TranslateExpression(Q, V->Expression(), Text, TableAlias);
    }
    QString Table = V->TableAlias();
    QString Field = V->Expression();
    // ResolveFieldNames rewrites both arguments, which is why local copies are passed and the
    // column keeps its own names.
    if (!FDef.ResolveFieldNames(Table, Field)) {
        return false;
    }
    TableAlias = Table;
    Text = Table + u'.' + Field;
    return true;
}

// Writes one line per shown column, the first on the line of SELECT itself. False means that a
// name could not be resolved; the lines already added stay in the list.
bool TnpqSqlWriter::SelectList(TnpqQuery* Q) {
    TStrings* L = Lines();
    QString Line = QStringLiteral("  ") + Keyword(kwSelect) + u' ';
    if (Q->SelectType() == npqsSelectDistinct || Q->SelectType() == npqsSubQueryDistinct) {
        L->Add(Line + Keyword(kwDistinct));
        // DISTINCT ends the first line, so the first column starts on a fresh line below the
        // others' column.
        Line = Indent9;
    }
    const bool Sub = IsSubQuery(Q->SelectType());
    std::vector<TnpqQueryValue*> Shown;
    for (TnpqQueryValue* V : ColumnsByPosition(Q)) {
        if (V->IsShown()) {
            Shown.push_back(V);
        }
    }
    for (std::size_t I = 0; I < Shown.size(); ++I) {
        TnpqQueryValue* V = Shown[I];
        if (Line.isEmpty()) {
            Line = Indent9;
        }
        const bool Aggregate = IsAggregate(V->Show());
        if (Aggregate) {
            Line += npqUtil::GetAggregateFunctions(V->Show(), false);
        }
        QString TableAlias;
        // A column of a sub-select is used as a value by the surrounding condition, so it gets no
        // name.
        bool WithAlias = !Sub;
        if (npqUtil::IsBlank(V->TableAlias())) {
            QString Text;
            if (!TranslateExpression(Q, V->Expression(), Text, TableAlias)) {
                return false;
            }
            Line += Text;
        } else {
            QString Field = V->Expression();
            TableAlias = V->TableAlias();
            if (!FDef.ResolveFieldNames(TableAlias, Field)) {
                return false;
            }
            Line += TableAlias + u'.' + Field;
            // A plain field needs an alias only when its name differs: with " AS " as separator,
            // field Nome shown as Cliente gives "Cli.Nome AS Cliente", and shown as Nome it gives
            // just "Cli.Nome". An aggregate has no field name of its own, so it is named in either
            // case.
            WithAlias = !Sub && (Aggregate || !npqNames::Same(V->ValueAlias(), Field));
        }
        if (Aggregate) {
            Line += u')';
        }
        if (WithAlias) {
            Line += FDef.FAsAlias;
            if (FModel.AliasByTable && !TableAlias.isEmpty() && FModel.DatabaseType() != npqXData) {
                Line += TableAlias + u'.';
            }
            Line += Quote(V->ValueAlias());
        }
        if (I + 1 < Shown.size()) {
            Line += u',';
        }
        L->Add(Line);
        // An empty line is the sign for the next round to start with the indent.
        Line.clear();
    }
    return true;
}

// Writes the tables separated by commas, without any join condition. Ignored tables are filtered
// out first so that the comma test can rely on the final count.
void TnpqSqlWriter::ListForm(TnpqQuery* Q) {
    std::vector<TnpqTable*> Tables;
    for (Integer I = 0; I < Q->TableCount(); ++I) {
        TnpqTable* T = Q->Tables(I);
        if (T != nullptr && !T->IsDeleted && !T->IsIgnored) {
            Tables.push_back(T);
        }
    }
    TStrings* L = Lines();
    QString Line = QStringLiteral("    ") + Keyword(kwFrom) + u' ';
    for (std::size_t I = 0; I < Tables.size(); ++I) {
        QString Alias = Tables[I]->TableAlias();
        QString Name = Tables[I]->TableName();
        // Both names may be rewritten in place. If the model does not know the table they keep the
        // query's own values and are written like that.
        FDef.ResolveTableName(Alias, Name);
        Line += Name;
        // An alias equal to the written name would add nothing, so it is left out.
        if (Alias != Name) {
            Line += FDef.FAsAlias + Alias;
        }
        if (I + 1 < Tables.size()) {
            Line += u',';
        }
        L->Add(Line);
        Line = Indent9;
    }
}

// Works in two passes. The first collects table entries and condition lines in Work, placing each
// table once. The second indents them and adds the separators, which depend on the line that
// follows. For A left B and B left C, Work holds A, the join to B with its conditions, then the
// join to C with its own.
void TnpqSqlWriter::JoinForm(TnpqQuery* Q, const std::vector<TnpqJoin*>& Joins) {
    const TnpqDatabase Kind = FModel.DatabaseType();
    const bool XData = Kind == npqXData;
    const bool Dbx = Kind == npqDBX;
    // Other dialects nest two or more joins in parentheses (DBISAM without them), each join but
    // the last closed after its own conditions, no separator before the next join.
    const Integer LiveJoins = static_cast<Integer>(Joins.size());
    const bool Nested = !XData && !Dbx && LiveJoins > 1;
    // One parenthesis opens for each join but the last: three joins start with "(( " and one
    // closes after the conditions of the first and of the second.
    const QString Opening =
        Nested && Kind != npqDBISAM ? QString(LiveJoins - 1, u'(') + u' ' : QString();
    const bool Closing = Nested && Kind != npqDBISAM;

    QStringList ToWrite;
    for (Integer I = 0; I < Q->TableCount(); ++I) {
        TnpqTable* T = Q->Tables(I);
        if (T != nullptr && !T->IsDeleted && !T->IsIgnored) {
            ToWrite << T->TableAlias();
        }
    }
    // Removes the alias from the tables still to be placed and tells whether it was there. A table
    // shared by two joins is therefore written only by the first that reaches it.
    auto TakeTable = [&](const QString& Alias) {
        for (qsizetype I = 0; I < ToWrite.size(); ++I) {
            if (npqNames::Same(ToWrite[I], Alias)) {
                ToWrite.removeAt(I);
                return true;
            }
        }
        return false;
    };

    QStringList Work;
    bool BlockOpen = false;
    bool First = true;
    QString Line;
    for (Integer JI = 0; JI < Q->JoinCount(); ++JI) {
        // Clears the marks of an earlier build on all joins, including those left out this time.
        // Only joins whose conditions are written below are marked again.
        Q->Joins(JI)->IsBuilder = false;
    }
    for (std::size_t JI = 0; JI < Joins.size(); ++JI) {
        TnpqJoin* J = Joins[JI];
        // In this dialect an inner join is a table in the comma list. Its conditions are not
        // written here and it stays unmarked; closing the block makes a following outer join begin
        // a new one.
        if (J->JoinType() == npqJoinInner && XData) {
            if (TakeTable(J->RightTableAlias())) {
                Work << TableEntry(J->RightTableAlias()) + u',';
            }
            BlockOpen = false;
            continue;
        }
        const QString JoinKeyword = npqUtil::GetJoinKeyword(J->JoinType());
        bool Stopped = false;
        // The left side is tried first. In a new block it becomes the starting table, and the
        // right side then follows with the join keyword.
        for (const QString& Alias : {J->LeftTableAlias(), J->RightTableAlias()}) {
            if (Stopped || !TakeTable(Alias)) {
                continue;
            }
            QString Prefix;
            if (!Line.isEmpty()) {
                Prefix = u' ';
            } else if (BlockOpen) {
                Prefix = JoinKeyword;
            } else if (XData) {
                Prefix = QStringLiteral("{oj ");
            }
            if (First) {
                Prefix = Opening + Prefix;
                First = false;
            }
            const QString Entry = TableEntry(Alias);
            Work.removeOne(Entry + u',');
            Work << Line + Prefix + Entry;
            Line.clear();
            if (BlockOpen) {
                // Pads ON so that it ends where the keyword ends: a keyword of 16 characters gives
                // 13 blanks and "ON ", and later conditions get 12 blanks and "and ".
                QString Condition = Spaces(JoinKeyword.size() - 3) + QStringLiteral("ON ");
                for (Integer FI = 0; FI < J->FieldCount(); ++FI) {
                    const TnpqJoinField* Pair = J->Fields(FI);
                    if (Pair == nullptr || Pair->IsDeleted) {
                        continue;
                    }
                    QString LeftTable = J->LeftTableAlias();
                    QString LeftField = Pair->LeftFieldAlias();
                    QString RightTable = J->RightTableAlias();
                    QString RightField = Pair->RightFieldAlias();
                    if (!FDef.ResolveFieldNames(LeftTable, LeftField) ||
                        !FDef.ResolveFieldNames(RightTable, RightField)) {
                        Stopped = true;
                        break;
                    }
                    Work << Condition + LeftTable + u'.' + LeftField +
                                npqUtil::GetComparisonOperators(Pair->JoinOper()) + RightTable + u'.' + RightField;
                    Condition = Spaces(JoinKeyword.size() - 4) + QStringLiteral("and ");
                }
                if (Stopped) {
                    continue;
                }
                J->IsBuilder = true;
                TnpqTable* Table = nullptr;
                {
                    TnpqQuietLookup Quiet(Q->ShowError);
                    Table = Q->Table(Alias);
                }
                // The filter of this table goes into the join condition, because in WHERE it would
                // discard the unmatched rows that an outer join keeps. BuildFilter must run before
                // the table's filter text is read below.
                if (TnpqPowerFilter* Filter = Q->Filter();
                    Table != nullptr && Filter != nullptr && Filter->HasFilter() &&
                    Filter->BuildFilter(npqFilterWhere, false, Alias)) {
                    QString Text = Table->TableFilter();
                    // Trailing line breaks are cut so that the closing parenthesis follows the
                    // text directly.
                    while (!Text.isEmpty() && Text.back().isSpace()) {
                        Text.chop(1);
                    }
                    if (!Text.isEmpty()) {
                        Text.replace(CrLf, CrLf + Spaces(JoinKeyword.size()));
                        // Condition is "and " once a field pair was written and still "ON " if
                        // there was none, so the filter fits in either case.
                        Work << Condition + u'(' + Text + u')';
                    }
                }
                // Added after the filter, so the parenthesis encloses everything that belongs to
                // this join.
                if (Closing && JI + 1 < Joins.size()) {
                    Work.last() += u')';
                }
            }
            // The first table only opens the block. From here on each further table is attached
            // with a keyword and conditions, also across the following joins.
            BlockOpen = true;
        }
    }

    for (qsizetype I = 0; I < Work.size(); ++I) {
        const QString Trimmed = Work[I].trimmed();
        const bool Last = I + 1 == Work.size();
        // The last line gets a blank as its successor, which matches neither a condition nor a
        // join keyword.
        const QString Next = Last ? QStringLiteral(" ") : Work[I + 1].trimmed();
        if (!IsConditionLine(Trimmed)) {
            // A table entry keeps its comma unless it is the last line, where nothing follows to
            // be separated.
            Work[I] = Indent9 + (Last ? Work[I].chopped(Work[I].endsWith(u',') ? 1 : 0) : Work[I]);
            continue;
        }
        // The block goes on in the next line, so no separator may come between them.
        if (IsConditionLine(Next) || StartsWithWord(Next, QLatin1StringView("left ")) ||
            StartsWithWord(Next, QLatin1StringView("right "))) {
            Work[I] = Indent9 + Work[I];
        } else if (Last) {
            if (XData) {
                Work[I] = Indent9 + Work[I] + u'}';
            }
        } else if (XData) {
            // The outer join block ends here and another table follows, so the brace closes before
            // the comma.
            Work[I] = Indent9 + Work[I] + QStringLiteral("},");
        } else if (!Dbx && !Nested) {
            Work[I] = Indent9 + Work[I] + u',';
        }
    }

    if (Work.isEmpty()) {
        return;
    }
    const QString From = QStringLiteral("    ") + Keyword(kwFrom) + u' ';
    TnpqJoin* FirstJoin = Joins.front();
    // Decides whether the first collected line can carry FROM. If the first join is an inner one
    // and its left table was not collected, that table needs a line of its own: A inner B in the
    // comma dialect collects only B and gives "FROM A," followed by B.
    bool FirstIsFrom = FirstJoin->JoinType() != npqJoinInner || Nested;
    if (!FirstIsFrom) {
        const QString Left = Indent9 + TableEntry(FirstJoin->LeftTableAlias());
        FirstIsFrom = Work.contains(Left) || Work.contains(Left + u',');
    }
    TStrings* L = Lines();
    if (FirstIsFrom) {
        // Replaces the nine blanks added above by FROM, which fills the same nine columns.
        Work[0] = From + Work[0].mid(9);
    } else {
        L->Add(From + TableEntry(FirstJoin->LeftTableAlias()) + u',');
    }
    for (const QString& W : Work) {
        L->Add(W);
    }
}

// Settles which tables and joins take part, then picks the comma list or the join form. The order
// matters: table marks are reset, the joins are checked, and only then are the remaining tables
// counted.
bool TnpqSqlWriter::FromClause(TnpqQuery* Q) {
    for (Integer I = 0; I < Q->TableCount(); ++I) {
        if (TnpqTable* T = Q->Tables(I)) {
            T->IsIgnored = false;
        }
    }
    std::vector<TnpqJoin*> Live;
    for (Integer I = 0; I < Q->JoinCount(); ++I) {
        TnpqJoin* J = Q->Joins(I);
        if (J == nullptr) {
            continue;
        }
        // Must run before IsIgnored is read, since the mark may be left from an earlier build.
        J->CheckIsIgnored(&FDef);
        if (!J->IsDeleted && !J->IsIgnored) {
            // Joins in WHERE would make an outer join an inner one.
            if (!TnpqJoin::IsWritable(J->JoinType(), FModel.JoinMethod)) {
                throw EnpqError(TnpqJoin::NotWritableMessage());
            }
            Live.push_back(J);
        }
    }
    Integer Tables = 0;
    for (Integer I = 0; I < Q->TableCount(); ++I) {
        const TnpqTable* T = Q->Tables(I);
        if (T != nullptr && !T->IsDeleted && !T->IsIgnored) {
            ++Tables;
        }
    }
    // The list form also serves one table, and tables whose joins are all left out.
    if (FModel.JoinMethod == npqJoinWhere || Tables <= 1 || Live.empty()) {
        ListForm(Q);
    } else {
        JoinForm(Q, Live);
    }
    return true;
}

// Writes the clause from the grouped columns alone. The keyword is only added together with a
// column, so without any nothing is written.
bool TnpqSqlWriter::GroupBy(TnpqQuery* Q) {
    std::vector<TnpqQueryValue*> Group;
    for (TnpqQueryValue* V : ColumnsByPosition(Q)) {
        if (IsGroup(V->Show())) {
            Group.push_back(V);
        }
    }
    TStrings* L = Lines();
    QString Line = QStringLiteral("GROUP BY ");
    for (std::size_t I = 0; I < Group.size(); ++I) {
        QString Text;
        QString TableAlias;
        if (!ColumnText(Q, Group[I], Text, TableAlias)) {
            return false;
        }
        Line += Text;
        if (I + 1 < Group.size()) {
            Line += u',';
        }
        L->Add(Line);
        Line = Indent9;
    }
    return true;
}

// Builds the clause from a value such as "2 desc, 1", which gives "ORDER BY 2 DESC, 1". The raw
// value is checked piece by piece and not copied: what is written is a number in range, a listed
// alias, or ASC or DESC. Anything else throws.
bool TnpqSqlWriter::OrderByParameter(TnpqQuery* Q, const QString& Value) {
    TStringList ShownList;
    Q->ListValuesShow(&ShownList);
    QStringList Items;
    bool Valid = true;
    for (const QString& Piece : Value.split(u',')) {
        const QStringList Words = Piece.simplified().split(u' ', Qt::SkipEmptyParts);
        // Empty pieces are kept by the split, so a doubled or trailing comma is rejected here, as
        // is a piece of more than two words.
        if (Words.isEmpty() || Words.size() > 2) {
            Valid = false;
            break;
        }
        QString Item;
        bool IsNumber = false;
        const Integer Position = Words[0].toInt(&IsNumber);
        // toInt would also accept a sign. The digit test sends "+1" to the alias search instead.
        if (IsNumber && Words[0].front().isDigit()) {
            // Positions count from 1 over the shown columns, as SQL does.
            Valid = Position >= 1 && Position <= ShownList.Count();
            Item = QString::number(Position);
        } else {
            const Integer Index = ShownList.IndexOf(Words[0]);
            Valid = Index >= 0;
            // The spelling comes from the list of shown columns, not from the parameter.
            Item = Valid ? Quote(ShownList.Strings(Index)) : QString();
        }
        if (Valid && Words.size() == 2) {
            const QString Direction = Words[1].toUpper();
            Valid = Direction == QLatin1String("ASC") || Direction == QLatin1String("DESC");
            Item += u' ' + Direction;
        }
        if (!Valid) {
            break;
        }
        Items << Item;
    }
    if (!Valid) {
        throw EnpqError(QStringLiteral("Erro: Valor inválido do parâmetro [OrderBy]: ") + Value);
    }
    Lines()->Add(QStringLiteral("ORDER BY ") + Items.join(QStringLiteral(", ")));
    return true;
}

// Looks for the order in a fixed sequence: a filled OrderBy parameter replaces everything else;
// without one the columns with their own sort come first and the selected sequence is appended.
// Having no items is valid and writes no clause.
bool TnpqSqlWriter::OrderBy(TnpqQuery* Q) {
    if (IsSubQuery(Q->SelectType())) {
        return true;
    }
    TnpqPowerParam* Params = FDef.Params();
    bool HasOrderParam = false;
    {
        TnpqQuietLookup Quiet(Params->ShowError);
        HasOrderParam = Params->Param(QStringLiteral("OrderBy")) != nullptr;
    }
    if (HasOrderParam) {
        const QString Value = Params->Values(QStringLiteral("OrderBy"));
        // A blank parameter counts as not given, so the order stored in the definition applies.
        if (!Value.trimmed().isEmpty()) {
            return OrderByParameter(Q, Value);
        }
    }
    const std::vector<TnpqQueryValue*> Columns = ColumnsByPosition(Q);
    std::vector<TOrderItem> Items;
    for (TnpqQueryValue* V : Columns) {
        if (V->Sort() == npqSortAscending || V->Sort() == npqSortDescending) {
            Items.push_back({V, V->Sort() == npqSortDescending});
        }
    }
    TnpqPowerOrderBy* Orders = Q->OrderBy();
    TnpqOrderBySeq* Seq = nullptr;
    if (Orders != nullptr) {
        // -2 selects the custom sequence, 0 and above a stored one, and -1 none.
        if (Orders->Selected() == -2) {
            Seq = Orders->CustomSeq();
        } else if (Orders->Selected() >= 0) {
            TnpqQuietLookup Quiet(Orders->ShowError);
            Seq = Orders->IsSeqIndex(Orders->Selected()) ? Orders->Seqs(Orders->Selected()) : nullptr;
            if (Seq == nullptr) {
                // The selected sequence no longer exists, so the choice is reset to none in the
                // definition itself and stays so after this build.
                Orders->SetSelected(-1);
            }
        }
    }
    if (Seq != nullptr) {
        for (Integer I = 0; I < Seq->Count(); ++I) {
            const TnpqOrderByField* F = Seq->Fields(I);
            if (F == nullptr || F->IsDeleted) {
                continue;
            }
            Integer Index = -1;
            try {
                Index = Q->GetValueAliasIndex(F->Alias());
            } catch (Exception& E) {
                // The hint is added to the caught object, and the plain rethrow keeps its type.
                E.SetMessage(E.Message() + QStringLiteral("\r\nRevise a ") + QStringLiteral("Seqüência"));
                throw;
            }
            if (Index < 0) {
                continue;
            }
            TnpqQueryValue* V = Q->Values(Index);
            // A column with its own sort is already in the list and must not be written twice.
            if (V->Sort() != npqSortNone) {
                continue;
            }
            Items.push_back({V, F->Sort() == npqSortFldDescending});
        }
    }
    if (Items.empty()) {
        return true;
    }
    TStringList ShownList;
    Q->ListValuesShow(&ShownList);
    const TnpqDatabase Kind = FModel.DatabaseType();
    TStrings* L = Lines();
    QString Line = QStringLiteral("ORDER BY ");
    for (std::size_t I = 0; I < Items.size(); ++I) {
        TnpqQueryValue* V = Items[I].Column;
        if (Kind == npqXData || Kind == npqDBX) {
            const Integer Position = ShownList.IndexOf(V->ValueAlias());
            Line += Position >= 0 ? QString::number(Position + 1) + QStringLiteral(" /* ") + V->ValueAlias() +
                                        QStringLiteral(" */")
                                  : V->ValueAlias();
        } else {
            QString Text;
            QString TableAlias;
            if (!ColumnText(Q, V, Text, TableAlias)) {
                return false;
            }
            // Only a shown column has its alias in the select list. A hidden one is ordered by its
            // full text.
            if (FModel.OrderByAlias && V->IsShown()) {
                Line += FModel.AliasByTable && !TableAlias.isEmpty() ? TableAlias + u'.' : QString();
                Line += Quote(V->ValueAlias());
            } else {
                Line += Text;
            }
        }
        if (Items[I].Descending) {
            Line += QStringLiteral(" DESC");
        } else if (Kind != npqXData) {
            Line += QStringLiteral(" ASC");
        }
        if (I + 1 < Items.size()) {
            Line += u',';
        }
        L->Add(Line);
        Line = Indent9;
    }
    return true;
}

// Replaces the parameters by their values in the finished lines, one parameter after the other.
void TnpqSqlWriter::SubstituteParams() {
    TStrings* L = Lines();
    // A rough screen only: a match inside a longer word passes and is settled by ReplaceParameter.
    // Its use is that a parameter the statement does not mention is neither checked nor converted,
    // so an invalid number there raises no error.
    const QString Lowered = L->Text().toLower();
    TnpqPowerParam* Params = FDef.Params();
    for (Integer P = 0; P < Params->Count(); ++P) {
        TnpqParamItem* Item = Params->Params(P);
        if (Item == nullptr || Item->IsDeleted || Item->DataTypesCount() == 0 || Item->Alias().isEmpty() ||
            !Lowered.contains(Item->Alias().toLower())) {
            continue;
        }
        try {
            // A number is taken only when the whole value reads as one.
            double Number = 0;
            if (Item->DataTypes(0) == tiNumeric && !rtl::TryStrToFloat(Item->Value().trimmed(), Number)) {
                throw EnpqError(QStringLiteral("Erro: Valor [%1] não é um número válido").arg(Item->Value()));
            }
            const QString Literal = nUtilInclusao::ConverterTextoParaVariant(Item->Value(), Item->DataTypes(0));
            for (Integer I = 0; I < L->Count(); ++I) {
                L->Put(I, ReplaceParameter(L->Strings(I), Item->Alias(), Literal));
            }
        } catch (Exception& E) {
            // Names the parameter, since the caught error may only speak of the value.
            E.SetMessage(E.Message() + QStringLiteral("\r\nAtualizando o parametro: ") + Item->Alias());
            throw;
        }
    }
}

// Writes one complete statement: each union member with its own clauses, then a single ORDER BY
// for the whole, and the parameters last. On false the list keeps what was written so far.
bool TnpqSqlWriter::Top(TnpqQuery* Top) {
    TStrings* Unions = Top->Unions();
    if (Unions->Count() == 0) {
        // A selection without unions is entered as its own only member, so one loop serves both
        // cases. The entry stays in the list afterwards.
        Unions->Add(Top->QueryName());
    }
    const Integer TopIndex = FDef.IndexOfQuery(Top);
    QString Closing;
    for (Integer U = 0; U < Unions->Count(); ++U) {
        const QString Name = Unions->Strings(U);
        const Integer Index = FDef.GetQueryAliasIndex(Name, false);
        if (Index < 0) {
            return false;
        }
        // Table names are resolved against the current query, so the index has to follow the
        // member being written.
        FDef.SetQueryIndex(Index);
        TnpqQuery* Member = FDef.Queries(Index);
        TnpqPowerFilter* Filter = Member->Filter();
        if (Filter != nullptr) {
            for (Integer V = 0; V < Filter->ValueCount(); ++V) {
                if (TnpqFilterValue* Value = Filter->Values(V)) {
                    for (Integer C = 0; C < Value->FilterCount(); ++C) {
                        // Clears the marks of an earlier build before the filters are written
                        // again, first by the joins and then for WHERE and HAVING.
                        Value->Filters(C)->IsBuild = false;
                    }
                }
            }
        }
        TStrings* L = Lines();
        if (U > 0) {
            L->Add(QString());
            L->Add(QStringLiteral("Union  /*") + Name + QStringLiteral("*/"));
            L->Add(QString());
        }
        // FROM goes before WHERE not just for the text: it settles the ignored tables and the
        // joins that carry their own conditions before the filter is built.
        if (!SelectList(Member) || !FromClause(Member)) {
            return false;
        }
        if (Filter != nullptr && !Filter->BuildFilter(npqFilterWhere, true, QString())) {
            return false;
        }
        if (!GroupBy(Member)) {
            return false;
        }
        if (Filter != nullptr && !Filter->BuildFilter(npqFilterHaving, true, QString())) {
            return false;
        }
        if (U > 0 && Top->IsSelect()) {
            // Each new remark is put in front, so members A, B and C end with the remark for C and
            // then the one for B.
            Closing = CrLf + QStringLiteral("  /* end ") + QStringLiteral("União") + u' ' + Name +
                      QStringLiteral("*/") + CrLf + CrLf + Closing;
        }
    }
    if (!Closing.isEmpty()) {
        Lines()->Add(Closing);
    }
    // ORDER BY belongs to the top selection, while the loop has left the index at the last member.
    // On the early returns BuildSelectSQL puts the index back.
    FDef.SetQueryIndex(TopIndex);
    if (!OrderBy(Top)) {
        return false;
    }
    // Comes last so that ORDER BY lines are covered too.
    SubstituteParams();
    return true;
}

// ---- Definition operations ----------------------------------------------------------------------

void TnpqPowerQuery::InstallSelectBuilder() {
    // The filters hold only this callback. A call from within a running build enters
    // BuildSelectSQL again with a query name.
    TnpqPowerFilter::SelectBuilder = [](TnpqPowerQuery* Definition, const QString& QueryName) {
        return Definition->BuildSelectSQL(QueryName);
    };
}

bool TnpqPowerQuery::BuildQuery() {
    // Stops at the first check that fails, before the previous statement is cleared.
    if (!ValidateQueries() || !ValidateTables() || !ValidateFields() || !CompileParams(false)) {
        return false;
    }
    // The separator has to be set before writing starts, and it brings its own blanks on both
    // sides.
    FAsAlias = FDataModel != nullptr && FDataModel->AliasAs ? QStringLiteral(" AS ") : QStringLiteral(" ");
    // Must be empty at the start: BuildSelectSQL makes the first statement it finishes the
    // definition's own only while this list is blank.
    FSQL->Clear();
    // The empty name asks for all plain selections.
    return BuildSelectSQL(QString());
}

// Has two modes. With an empty name each plain selection is written to its own list, and the
// definition keeps the first non-blank one. With a name the lines are appended to the list as it
// stands, which lets a filter place a sub-select in the middle of the outer statement.
bool TnpqPowerQuery::BuildSelectSQL(const QString& AQueryName) {
    if (FDataModel == nullptr) {
        throw EnpqError(QStringLiteral("Erro: Seleção sem modelo de dados"));
    }
    // A selection's statement is written in SQL (where the filters add their blocks) and moved
    // to the selection's own list, also when the build stops half-way.
    const Integer SavedIndex = FQueryIndex;
    TStringList Saved;
    Saved.Assign(*FSQL);
    TnpqQuery* Writing = nullptr;
    // Moves the text only while a selection is being written, then clears the pointer, so a second
    // call has no effect. For a named query the pointer is never set and the lines stay where they
    // were added.
    const auto Finish = [&] {
        if (Writing != nullptr) {
            Writing->SQL()->Assign(*FSQL);
            FSQL->Assign(Saved);
            Writing = nullptr;
        }
    };
    bool Result = true;
    try {
        TnpqSqlWriter Writer(*this);
        const Integer Count = GetQueryCount();
        for (Integer I = 0; I < Count && Result; ++I) {
            TnpqQuery* Q = FQueries[static_cast<std::size_t>(I)];
            if (Q == nullptr || Q->IsDeleted) {
                continue;
            }
            const bool Takes = AQueryName.isEmpty() ? Q->IsSelect() : npqNames::Same(Q->QueryName(), AQueryName);
            if (!Takes) {
                continue;
            }
            if (AQueryName.isEmpty()) {
                Writing = Q;
                FSQL->Clear();
            }
            Result = Writer.Top(Q);
            Finish();
            if (Result && AQueryName.isEmpty() && FSQL->Text().trimmed().isEmpty()) {
                FSQL->Assign(*Q->SQL());
                // Saved follows the new content. With two selections, the second is written in the
                // cleared list and Finish then brings the first one back.
                Saved.Assign(*FSQL);
            }
        }
    } catch (...) {
        // The partial text still reaches the selection's list, and the definition's list and index
        // are restored before the error goes on.
        Finish();
        FQueryIndex = SavedIndex;
        throw;
    }
    FQueryIndex = SavedIndex;
    return Result;
}

// On entry tableName is the table's alias in the data model; on success it becomes the full name
// to write and tableAlias its quoted form. On false both are left as they were, which the callers
// use as a fallback.
bool TnpqPowerQuery::ResolveTableName(QString& tableAlias, QString& tableName) {
    if (FDataModel == nullptr) {
        return false;
    }
    Integer T = -1;
    {
        TnpqQuietLookup Quiet(FDataModel->ShowError);
        T = FDataModel->GetTableAliasIndex(tableName);
    }
    if (T < 0) {
        return false;
    }
    const TnpqTable* Table = FDataModel->Tables(T);
    const QString Name = Table->TableName();
    // The database part is joined without a separator, so one that is needed has to be part of
    // what LookupDatabaseName returns.
    tableName = FDataModel->LookupDatabaseName(Table->DatabaseName()) +
                (FDataModel->VerifyNames ? npqWords::QuoteKeyword(Name, FDataModel->NameQuote) : Name);
    tableAlias = QuotedTableAlias(tableAlias);
    return true;
}

// Finds the written name of a table in the current query. An unknown alias or a missing query
// gives an empty string; a table the model does not know gives the name held by the query.
QString TnpqPowerQuery::TableNameOfAlias(const QString& tableAlias) {
    TnpqQuery* Q = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Q = GetQueries(FQueryIndex);
    }
    if (Q == nullptr) {
        return QString();
    }
    Integer T = -1;
    {
        TnpqQuietLookup Quiet(Q->ShowError);
        T = Q->GetTableAliasIndex(tableAlias);
    }
    if (T < 0) {
        return QString();
    }
    // Resolving rewrites both texts, so the alias is copied and its changed form is dropped.
    QString Alias = tableAlias;
    QString Name = Q->Tables(T)->TableName();
    ResolveTableName(Alias, Name);
    return Name;
}
