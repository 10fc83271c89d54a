// Checks of a definition before it runs: its links, the shape of each selection, and the
// tables and fields it names against the data model (mapped in the synchronisation window).
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqPowerQuery.h"
#include "viewer/npqUtil.h"

namespace {

void ErrorDialog(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

// Restores the current selection when a check ends.
class TKeepQueryIndex {
public:
    explicit TKeepQueryIndex(TnpqPowerQuery& Def) : FDef(Def), FIndex(Def.QueryIndex()) {}
    // As a destructor this also runs when a check returns early or throws, so the current
    // selection is put back in those cases too.
    ~TKeepQueryIndex() { FDef.SetQueryIndex(FIndex); }
    // A copy would restore the index a second time, at the end of its own life.
    TKeepQueryIndex(const TKeepQueryIndex&) = delete;
    TKeepQueryIndex& operator=(const TKeepQueryIndex&) = delete;

private:
    TnpqPowerQuery& FDef;
    Integer FIndex;
};

// Knows lower-case letters and digits only, so the text tested must already be in lower case.
bool IsWordChar(QChar C) {
    return (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9');
}

// Whether the first occurrence of Word in Text stands alone.
bool FirstIsWholeWord(const QString& Text, QLatin1String Word) {
    const qsizetype At = Text.indexOf(Word);
    if (At < 0) {
        return false;
    }
    // In "sum(total)" the word starts at 0 and End is 3, where "(" follows, so it stands alone. In
    // "checksum" the letter before it rules it out.
    const qsizetype End = At + Word.size();
    return (At == 0 || !IsWordChar(Text[At - 1])) && (End >= Text.size() || !IsWordChar(Text[End]));
}

// The hidden forms count as well: a column that is not shown still makes the selection an
// aggregate one.
bool IsAggregateShow(TnpqShow Show) {
    switch (Show) {
        case npqShowSum:
        case npqShowCount:
        case npqShowMin:
        case npqShowMax:
        case npqShowAverage:
        case npqHideSum:
        case npqHideCount:
        case npqHideMin:
        case npqHideMax:
        case npqHideAverage:
            return true;
        default:
            return false;
    }
}

// The synchronisation window of the query editor: True when the user confirmed.
bool ShowSync(npqEditor::TSyncRequest& Request) {
    // The call below relies on RaiseNoEditor not returning when the hook is empty. The request
    // goes by reference, and callers read the replacements from its rows afterwards.
    if (!npqEditor::Hooks().Sync) {
        npqEditor::RaiseNoEditor(QStringLiteral("A sincronização de modelos de dados"));
    }
    return npqEditor::Hooks().Sync(Request);
}

const QString AggregatesNote =
    QStringLiteral(" \r\n\r\nColunas agregadas incluem Soma, Mínimo, Máximo, Contar e Média.");

}  // namespace

// Expects lower-case text. An expression with "select" as a word is treated as a subquery, whose
// aggregates belong to its own selection: "(select max(x) from t)" gives false, "max(x)" gives
// true.
bool npqUtil::IsAggregateExpression(const QString& LowerCaseExpression) {
    if (FirstIsWholeWord(LowerCaseExpression, QLatin1String("select"))) {
        return false;
    }
    for (const char* Word : {"sum", "count", "min", "max", "avg"}) {
        if (FirstIsWholeWord(LowerCaseExpression, QLatin1String(Word))) {
            return true;
        }
    }
    return false;
}

// Runs Check on the selections that are not deleted and stops at the first one that returns false.
// With no live selection the result is true.
bool TnpqPowerQuery::EachLiveQuery(const std::function<bool(TnpqQuery* Query)>& Check) {
    TKeepQueryIndex Keep(*this);
    for (Integer Index = 0; Index < QueryCount(); ++Index) {
        TnpqQuery* Query = FQueries[static_cast<std::size_t>(Index)];
        if (Query->IsDeleted) {
            continue;
        }
        // Makes the selection current while it is checked, so code that goes by the current
        // selection works on the right one. Keep has already stored the user's index.
        FQueryIndex = Index;
        if (!Check(Query)) {
            return false;
        }
    }
    return true;
}

// Stops at the first missing link, so the user gets one message at a time. The order matters: the
// null tests come before the model and the data query are used. PrintRecords depends on this too,
// as it uses FDataQuery right after a true result.
bool TnpqPowerQuery::ValidateComponents() {
    if (FDataModel == nullptr) {
        ErrorDialog(QStringLiteral("Erro: A propriedade de DataModel de %1 não foi atribuída").arg(Name()));
        return false;
    }
    if (FDataModel->DatabaseType() == npqUnknown) {
        ErrorDialog(QStringLiteral("Erro: A propriedade de DatabaseType de %1 não foi atribuída")
                        .arg(FDataModel->Name()));
        return false;
    }
    if (FDataQuery == nullptr) {
        ErrorDialog(QStringLiteral("Erro: A propriedade de DataQuery de %1 não foi atribuída").arg(Name()));
        return false;
    }
    if (!npqUtil::HasDataSetDatabaseName(FDataQuery)) {
        ErrorDialog(QStringLiteral("Erro: A propriedade Nome do banco de dados de %1 não foi atribuída")
                        .arg(FDataQuery->Name()));
        return false;
    }
    return true;
}

bool TnpqPowerQuery::ValidateQueries() {
    TStringList List;
    return EachLiveQuery([&](TnpqQuery* Query) {
        Query->ListValues(&List, true, false);
        // With FShowErrorEmptyQuery off, a selection without columns passes here and skips the
        // grouping and table checks.
        if (List.Count() == 0) {
            if (FShowErrorEmptyQuery) {
                ErrorDialog(QStringLiteral("Erro: A seleção [%1] tem que mostrar uma ou mais colunas")
                                .arg(Query->QueryName()));
                return false;
            }
            return true;
        }
        bool Group = false;
        bool Aggregate = false;
        bool PlainTableColumn = false;
        bool HiddenGroup = false;
        for (Integer I = 0; I < List.Count(); ++I) {
            // The list carries the column objects beside their names, and the cast relies on
            // ListValues having put them there.
            const auto* Value = static_cast<const TnpqQueryValue*>(List.Objects(I));
            const TnpqShow Show = Value->Show();
            const bool HasTable = !Value->TableAlias().isEmpty();
            Group = Group || Show == npqShowGroup || Show == npqHideGroup;
            // A column without a table alias is a free expression, so its text is searched for an
            // aggregate function. A column of a table is judged by its Show setting alone.
            Aggregate = Aggregate || IsAggregateShow(Show) ||
                        (!HasTable && npqUtil::IsAggregateExpression(Value->Expression().toLower()));
            PlainTableColumn = PlainTableColumn || (HasTable && Show == npqShow);
            HiddenGroup = HiddenGroup || Show == npqHideGroup;
        }
        // Grouping without an aggregated column is refused, whatever GroupBySelect says.
        if (Group && !Aggregate) {
            ErrorDialog(
                QStringLiteral(
                    "Erro: A propriedade Mostrar de [Grupo] deve ser usado com uma coluna agregada.") +
                AggregatesNote);
            return false;
        }
        const bool GroupBySelect = FDataModel != nullptr && FDataModel->GroupBySelect;
        // Applies only when the model has GroupBySelect on; without a model the rule is off.
        // Example: a table column set to plain show beside a summed one gives Aggregate and
        // PlainTableColumn, so it is refused. Setting the first to group clears PlainTableColumn,
        // and the selection passes.
        if ((Group || Aggregate) && GroupBySelect && (HiddenGroup || PlainTableColumn)) {
            ErrorDialog(
                QStringLiteral("Erro: A propriedade Mostar deve ser fixada [Grupo] ou [Oculta] para todas as "
                               "colunas não agregadas.") +
                AggregatesNote);
            return false;
        }
        // The same list is used again from here on, now holding tables, so the column objects can
        // no longer be reached through it.
        Query->ListTables(&List, false, false);
        // A single table needs no join, so the join test starts at two.
        if (List.Count() == 1) {
            return true;
        }
        if (List.Count() == 0) {
            ErrorDialog(QStringLiteral("Erro: A seleção [%1] tem que incluir uma ou mais tabelas")
                            .arg(Query->QueryName()));
            return false;
        }
        for (Integer T = 0; T < List.Count(); ++T) {
            const QString Alias = List.Strings(T);
            bool Joined = false;
            // A table passes once a live join names it on either side. With tables A, B and C and
            // one join between A and B, C is reported.
            for (Integer J = 0; J < Query->JoinCount() && !Joined; ++J) {
                const TnpqJoin* Join = Query->Joins(J);
                Joined = Join != nullptr && !Join->IsDeleted &&
                         (npqNames::Same(Join->LeftTableAlias(), Alias) ||
                          npqNames::Same(Join->RightTableAlias(), Alias));
            }
            if (!Joined) {
                ErrorDialog(QStringLiteral("Erro: Não existe junção para a tabela [%1]").arg(Alias));
                return false;
            }
        }
        return true;
    });
}

// Looks up the table names of each selection in the model and asks the user to map the unknown
// ones. The window opens once per selection that needs it. A cancel ends the check with false, and
// selections handled before it keep their new names.
bool TnpqPowerQuery::ValidateTables() {
    TnpqModel& Model = CursorModel();
    return EachLiveQuery([&](TnpqQuery* Query) {
        npqEditor::TSyncRequest Request;
        Request.Owner = this;
        QStringList Missing;
        for (Integer T = 0; T < Query->TableCount(); ++T) {
            const TnpqTable* Table = Query->Tables(T);
            if (Table == nullptr || Table->IsDeleted ||
                Missing.contains(Table->TableName(), Qt::CaseInsensitive)) {
                continue;
            }
            Integer Found = -1;
            {
                TnpqQuietLookup Quiet(Model.ShowError);
                Found = Model.GetTableAliasIndex(Table->TableName());
            }
            if (Found < 0) {
                Missing.append(Table->TableName());
                // The last field is the replacement, empty until the window fills it in.
                Request.Rows.push_back({Table->TableName(), {}, {}, {}});
            }
        }
        if (Request.Rows.empty()) {
            return true;
        }
        TStringList Aliases;
        // The candidates are listed only when something is missing, so a selection that matches
        // the model skips this work.
        Model.ListTables(&Aliases, false, false);
        Request.Candidates = Aliases.ToStringList();
        if (!ShowSync(Request)) {
            return false;
        }
        for (const npqEditor::TSyncRow& Row : Request.Rows) {
            // Every live table of that name (a table can be in a selection more than once).
            for (Integer T = 0; T < Query->TableCount(); ++T) {
                TnpqTable* Table = Query->Tables(T);
                if (Table != nullptr && !Table->IsDeleted && npqNames::Same(Table->TableName(), Row.Name)) {
                    Table->SetTableName(Row.Replacement);
                }
            }
        }
        return true;
    });
}

// Does for fields what ValidateTables does for tables. It should run after that check, since
// fields of a table the model does not know are passed over here.
bool TnpqPowerQuery::ValidateFields() {
    TnpqModel& Model = CursorModel();
    return EachLiveQuery([&](TnpqQuery* Query) {
        npqEditor::TSyncRequest Request;
        Request.Owner = this;
        Request.Query = Query;
        for (Integer V = 0; V < Query->ValueCount(); ++V) {
            const TnpqQueryValue* Value = Query->Values(V);
            // Columns without a table alias are free expressions and name no single field that
            // could be looked up.
            if (Value == nullptr || Value->IsDeleted || Value->TableAlias().isEmpty()) {
                continue;
            }
            // The column knows its table by the alias used in the selection, while the model is
            // searched by table name, so the alias is resolved first.
            const TnpqTable* QueryTable = Query->TableByAlias(Value->TableAlias());
            if (QueryTable == nullptr) {
                continue;
            }
            Integer ModelIndex = -1;
            {
                TnpqQuietLookup Quiet(Model.ShowError);
                ModelIndex = Model.GetTableAliasIndex(QueryTable->TableName());
            }
            if (ModelIndex < 0) {
                continue;
            }
            TnpqTable* ModelTable = Model.Tables(ModelIndex);
            Integer Field = -1;
            {
                TnpqQuietLookup Quiet(ModelTable->ShowError);
                // For a column of a table, Expression holds the field name, which is why it is
                // both looked up here and replaced further down.
                Field = ModelTable->GetFieldAliasIndex(Value->Expression());
            }
            if (Field < 0) {
                // The first text joins table alias and field, such as "T1.Preco". The value alias
                // goes along because it is the key that finds the column again after the window
                // closes.
                Request.Rows.push_back({Value->TableAlias() + u'.' + Value->Expression(),
                                        Value->TableAlias(),
                                        Value->ValueAlias(),
                                        {}});
            }
        }
        if (Request.Rows.empty()) {
            return true;
        }
        if (!ShowSync(Request)) {
            return false;
        }
        for (const npqEditor::TSyncRow& Row : Request.Rows) {
            // The column is found by its alias, as a row does not store the column's index. A row
            // whose alias is not found is passed over.
            Integer At = -1;
            {
                TnpqQuietLookup Quiet(Query->ShowError);
                At = Query->GetValueAliasIndex(Row.ValueAlias);
            }
            if (At >= 0) {
                Query->Values(At)->SetExpression(Row.Replacement);
            }
        }
        return true;
    });
}
