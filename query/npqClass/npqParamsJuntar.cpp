// The parameters of several reports on one screen: the ones the reports share once, the others
// once per report under the report's suffix, and their values back into each report's set.
#include <QSet>
#include <QStringList>

#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"

namespace {

// Stands between alias and report name: "Loja" of report "Vendas" becomes "LojazsepzVendas". An
// alias must not contain this text itself, since JuntarSave cuts at its first occurrence.
const QString Sufixo = QStringLiteral("zsepz");
// Serves both as hint text and as the mark by which JuntarMake sees that a hint already lists
// reports.
const QString UsadoEm = QStringLiteral(". Usado em:");

// The ";"-list, each entry folded as names compare.
QSet<QString> Lista(const QString& Texto) {
    QSet<QString> R;
    for (const QString& Nome : Texto.split(u';', Qt::SkipEmptyParts)) {
        R.insert(npqNames::Key(Nome));
    }
    return R;
}

// The list may name a parameter by alias or by caption; either match is enough.
bool Listado(const QSet<QString>& Nomes, const TnpqParamItem* Item) {
    return Nomes.contains(npqNames::Key(Item->Alias())) || Nomes.contains(npqNames::Key(Item->Caption()));
}

TnpqPowerQuery* Definicao(TnpqPowerParam* Params) {
    return dynamic_cast<TnpqPowerQuery*>(Params->Parent());
}

QString NomeRelatorio(TnpqPowerParam* Params) {
    const TnpqPowerQuery* Def = Definicao(Params);
    return Def != nullptr ? Def->ReportName : QString();
}

// The item of that alias, removed ones too with AIsDeleted, without raising.
TnpqParamItem* Procurar(TnpqPowerParam& Set, const QString& Alias, bool AIsDeleted) {
    Integer Index = -1;
    {
        // The inner block ends the guard's life right after the search, before Params is called.
        TnpqQuietLookup Quiet(Set.ShowError);
        Index = Set.GetParamAliasIndex(Alias, AIsDeleted);
    }
    return Index >= 0 ? Set.Params(Index) : nullptr;
}

}  // namespace

// Merges the visible parameters of _AParams into this set. _APositionInc carries the last position
// used from one call to the next, so the caller passes the same variable for every report.
void TnpqPowerParam::JuntarMake(TnpqPowerParam* _AParams, Integer& _APositionInc, const QString& _ACaption,
                                const QString& _AParamNaoJuntar, const QString& _AReportName) {
    if (_AParams == nullptr || _AParams == this) {
        return;
    }
    _AParams->Ordenar();
    const QSet<QString> NaoJuntar = Lista(_AParamNaoJuntar);
    const bool DeDefinicao = Definicao(_AParams) != nullptr;
    const QString Relatorio = !_AReportName.isEmpty() ? _AReportName : NomeRelatorio(_AParams);
    QSet<QString> Grupos;
    // Runs over a copy of the pointer list, so changes to the vector cannot invalidate the loop;
    // the items are still the originals.
    for (TnpqParamItem* Fonte : std::vector<TnpqParamItem*>(_AParams->FParams)) {
        if (Fonte == nullptr || Fonte->IsDeleted || !Fonte->Visible()) {
            continue;
        }
        // A report definition's order-by parameter is kept separate for each report, even when it
        // is not listed.
        const bool Compartilhado = !(DeDefinicao && Fonte->ParType() == npqptOrderBy) && !Listado(NaoJuntar, Fonte);
        const QString Fim = Compartilhado ? QString() : Sufixo + Relatorio;
        // The search includes removed items, so an alias that was removed here is reused instead
        // of added a second time.
        TnpqParamItem* Item = Procurar(*this, Fonte->Alias() + Fim, true);
        QString Grupo;
        if (Item == nullptr) {
            Item = Params(AddParam(Fonte, false));
            ++_APositionInc;
            Item->SetPosition(static_cast<SmallInt>(_APositionInc));
            Grupo = _ACaption;
            if (!Item->CaptionSeparador().isEmpty()) {
                Grupo += QStringLiteral(" - ") + Item->CaptionSeparador();
            }
        } else {
            // Keeps the counter at or above positions in use: with the counter at 3 and an
            // existing item at 7 it becomes 7, and the next new item gets 8.
            _APositionInc = std::max<Integer>(_APositionInc, Item->Position());
            // Position, hint and required flag are saved because Assign copies from the source.
            // The hint carries the list of reports so far, and the parameter stays required if
            // either side requires it.
            const SmallInt Posicao = Item->Position();
            const QString Dica = Item->Hint();
            const bool Requerido = Item->Requerid() || Fonte->Requerid();
            Item->Assign(Fonte);
            Item->SetPosition(Posicao);
            Item->SetHint(Dica);
            Item->SetRequerid(Requerido);
            Grupo = QStringLiteral("Comuns");
        }
        // Only the first item of a group gets the heading. Grupos lives for one call, so "Comuns"
        // can be set again by the next report.
        if (!Grupos.contains(Grupo)) {
            Grupos.insert(Grupo);
            Item->SetCaptionSeparador(Grupo);
        }
        if (!Compartilhado) {
            Item->SetAlias(Item->Alias() + Fim);
            continue;
        }
        // The hint grows by one report per call: caption "Loja" without a hint gives "Loja. Usado
        // em: Vendas", and a second report makes it "Loja. Usado em: Vendas, Estoque".
        QString Dica = Item->Hint();
        if (Dica.isEmpty()) {
            Dica = Item->Caption() + UsadoEm + u' ';
        } else if (Dica.contains(UsadoEm)) {
            Dica += QStringLiteral(", ");
        } else {
            Dica += UsadoEm + u' ';
        }
        Item->SetHint(Dica + _ACaption);
    }
}

// The way back from JuntarMake: values go from this joined set into the report's own set, which is
// the one modified.
void TnpqPowerParam::JuntarSave(TnpqPowerParam* _AParams, const QString& _AParamNaoJuntar,
                                const QString& _AReportName) {
    if (_AParams == nullptr || _AParams == this) {
        return;
    }
    const QSet<QString> NaoJuntar = Lista(_AParamNaoJuntar);
    QString Fim;
    if (Definicao(_AParams) != nullptr) {
        Fim = Sufixo + NomeRelatorio(_AParams);
    } else if (!_AReportName.isEmpty()) {
        Fim = Sufixo + _AReportName;
    }
    for (TnpqParamItem* Fonte : _AParams->FParams) {
        if (Fonte == nullptr || Fonte->IsDeleted || Listado(NaoJuntar, Fonte)) {
            continue;
        }
        // The report's own suffixed copy is preferred; the plain alias, shared between reports, is
        // the fallback. Removed items are not searched here.
        TnpqParamItem* Item = Fim.isEmpty() ? nullptr : Procurar(*this, Fonte->Alias() + Fim, false);
        const bool ComSufixo = Item != nullptr;
        if (Item == nullptr) {
            Item = Procurar(*this, Fonte->Alias(), false);
        }
        // A parameter with no match on the joined screen, such as an invisible one JuntarMake did
        // not add, keeps its value.
        if (Item == nullptr) {
            continue;
        }
        Fonte->SetValue(Item->Value());
        if (ComSufixo) {
            // Cuts the alias from the mark onward, so "LojazsepzVendas" becomes "Loja"; an alias
            // without the mark is left alone.
            const qsizetype P = Fonte->Alias().indexOf(Sufixo);
            if (P >= 0) {
                Fonte->SetAlias(Fonte->Alias().left(P));
            }
        }
    }
}
