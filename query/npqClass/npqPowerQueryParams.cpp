// A definition's parameter run: the parameters of the selections' filters and sort orders are
// gathered into the definition's set, offered on the parameter screen, and written back.
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqPowerQuery.h"

// The live item of that alias (removed ones too with AIsDeleted), quietly.
TnpqParamItem* TnpqPowerQuery::FindParamQuietly(TnpqPowerParam& Set, const QString& Alias, bool AIsDeleted) {
    Integer Index = -1;
    {
        // The inner block limits the quiet mode to this one lookup.
        TnpqQuietLookup Quiet(Set.ShowError);
        Index = Set.GetParamAliasIndex(Alias, AIsDeleted);
    }
    return Index >= 0 ? Set.Params(Index) : nullptr;
}

// A new parameter is added; one already there takes the new settings but keeps the user's
// value when the new value is a single blank.
void TnpqPowerQuery::MergeParam(TnpqPowerParam& Set, TnpqParamItem* Param) {
    // Removed entries are searched too, so a parameter that comes back reuses its old entry
    // instead of being added a second time under the same alias.
    TnpqParamItem* Entry = FindParamQuietly(Set, Param->Alias(), true);
    if (Entry == nullptr) {
        Set.AddParam(Param, false);
        return;
    }
    // Must be read before Assign, which overwrites it. With "10" in the set, a new value of " "
    // keeps "10", while an empty new value replaces it.
    const QString Kept = Entry->Value();
    Entry->Assign(Param);
    // A parameter compiled again is live again.
    Entry->IsDeleted = false;
    if (Param->Value() == QLatin1String(" ")) {
        Entry->SetValue(Kept);
    }
}

void TnpqPowerQuery::MergeFilterParams(TnpqPowerParam& Set, TnpqPowerFilter& Filter) {
    // Params the filter marks as removed are passed over, so they neither enter the set nor revive
    // an entry there.
    TnpqPowerParam* Params = Filter.Params();
    for (Integer I = 0; I < Params->Count(); ++I) {
        TnpqParamItem* Param = Params->Params(I);
        if (Param != nullptr && !Param->IsDeleted) {
            MergeParam(Set, Param);
        }
    }
}

// Each live filter parameter with a live entry in the set takes a copy of it.
void TnpqPowerQuery::SaveFilterParams(TnpqPowerParam& Set, TnpqPowerFilter& Filter) {
    TnpqPowerParam* Params = Filter.Params();
    for (Integer I = 0; I < Params->Count(); ++I) {
        TnpqParamItem* Param = Params->Params(I);
        if (Param == nullptr || Param->IsDeleted) {
            continue;
        }
        if (TnpqParamItem* Entry = FindParamQuietly(Set, Param->Alias(), false)) {
            // The type is set on the entry before the copy, so the filter's parameter receives it
            // too.
            Entry->SetParType(npqptFilter);
            Param->Assign(Entry);
        }
    }
}

namespace {

// Blanks around the number are allowed: " 3 " gives 3. Empty text, other text or a number out of
// range gives Default.
Integer IntegerOr(const QString& Text, Integer Default) {
    bool Ok = false;
    const Integer Value = Text.trimmed().toInt(&Ok);
    return Ok ? Value : Default;
}

}  // namespace

// Runs the whole parameter cycle: gather, let the events and the screen change FParams, then write
// back. OnBeforeParams comes after gathering, so its handler sees the full set. OnAfterParams
// comes before saving, so its changes still reach the filters.
bool TnpqPowerQuery::CompileParams(bool /*AIgnoreOrderBy*/) {
    CompileParamsMake(false);
    if (OnBeforeParams) {
        OnBeforeParams(this);
    }
    bool Ok = true;
    if (FDisplayParams) {
        // A definition that wants the screen cannot go on without one, so this raises an error
        // instead of running with values the user never saw.
        if (!TnpqPowerFilter::ParamScreen) {
            throw EnpqError(QStringLiteral("Erro: Tela de parâmetros não disponível"));
        }
        Ok = TnpqPowerFilter::ParamScreen(FParams);
    }
    if (OnAfterParams) {
        OnAfterParams(this);
    }
    CompileParamsSave(false);
    // Ok goes by reference, so the handler can change the result that is returned, even when no
    // screen was shown.
    DoParamsEstaNaListaDoSeparador(Ok);
    return Ok;
}

void TnpqPowerQuery::DoParamsEstaNaListaDoSeparador(bool& AGerarFiltro) {
    if (FParams->GetSeparadoresCount() > 0 && OnListaValueParamsSeparador) {
        OnListaValueParamsSeparador(this, AGerarFiltro);
    }
}

void TnpqPowerQuery::CompileParamsMake(bool AIgnoreOrderBy) {
    // This has to precede the merges: MergeParam clears IsDeleted on an entry it updates, and a
    // later delete could undo that.
    FParams->DeleteParams(TnpqParamTypeSet{npqptUser});
    // In cursor mode only the data model's filter supplies parameters; the selections and their
    // sort orders are not visited.
    if (FUseTable == nrwCursor) {
        TnpqPowerFilter* Filter = FDataModel != nullptr ? FDataModel->Filter() : nullptr;
        if (Filter != nullptr && Filter->CompileParams()) {
            MergeFilterParams(*FParams, *Filter);
        }
        return;
    }
    // Runs from last to first because each merge overwrites the settings already there. If
    // selections 0 and 2 share an alias, 2 is merged first and 0 last, so the settings of
    // selection 0 remain.
    for (Integer Index = QueryCount() - 1; Index >= 0; --Index) {
        TnpqQuery* Query = FQueries[static_cast<std::size_t>(Index)];
        TnpqPowerFilter* Filter = Query->Filter();
        if (Filter != nullptr) {
            // A filter that fails to compile ends the gathering, so selections with a lower index
            // add nothing.
            if (!Filter->CompileParams()) {
                return;
            }
            MergeFilterParams(*FParams, *Filter);
        }
        if (!AIgnoreOrderBy && Query->IsSelect()) {
            TnpqPowerOrderBy* OrderBy = Query->OrderBy();
            OrderBy->ConfigParams();
            if (TnpqParamItem* Param = OrderBy->Param()) {
                MergeParam(*FParams, Param);
                if (const TnpqParamItem* Entry = FindParamQuietly(*FParams, Param->Alias(), false)) {
                    // The value is read from the set, not from Param, because the merge may have
                    // kept the user's earlier choice. Text that is no number selects -1.
                    OrderBy->SetSelected(IntegerOr(Entry->Value(), -1));
                }
            }
        }
    }
}

// The way back from CompileParamsMake, split by the same cursor test. Only entries still live in
// the set are copied, so a parameter without one keeps its own settings.
void TnpqPowerQuery::CompileParamsSave(bool AIgnoreOrderBy) {
    if (FUseTable == nrwCursor) {
        if (TnpqPowerFilter* Filter = FDataModel != nullptr ? FDataModel->Filter() : nullptr) {
            SaveFilterParams(*FParams, *Filter);
        }
        return;
    }
    for (Integer Index = 0; Index < QueryCount(); ++Index) {
        TnpqQuery* Query = FQueries[static_cast<std::size_t>(Index)];
        if (TnpqPowerFilter* Filter = Query->Filter()) {
            SaveFilterParams(*FParams, *Filter);
        }
        if (!AIgnoreOrderBy && Query->IsSelect()) {
            TnpqPowerOrderBy* OrderBy = Query->OrderBy();
            TnpqParamItem* Param = OrderBy->Param();
            if (TnpqParamItem* Entry =
                    Param != nullptr ? FindParamQuietly(*FParams, Param->Alias(), false) : nullptr) {
                // As with filters, the type goes on the entry first so that the copy carries it.
                // The selected index then follows the entry's value, or 0 when that is no number.
                Entry->SetParType(npqptOrderBy);
                Param->Assign(Entry);
                OrderBy->SetSelected(IntegerOr(Entry->Value(), 0));
            }
        }
    }
}
