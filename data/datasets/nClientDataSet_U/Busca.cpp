// TnClientDataSet's search and position: the FieldByName cache, Locate and Lookup through the
// current index, the approximate key search and the two stacks of positions.
#include <QCoreApplication>

#include "core/U_Funcoes.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilLogar.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "platform/rtl/Variant.h"

namespace {

// Thrown by both RestoreSavePoint and RestoreBookmark when their stack is empty.
const QString SemSavePoint = QStringLiteral("RestoreSavePoint: Não foi chamado o SetSavePoint");

}  // namespace

// --- Field-name cache -------------------------------------------------------------------------------

TField* TnClientDataSet::FieldByName(const QString& FieldName) {
    // The cache is keyed by the spelling asked for, with the upper-case form as second try: once
    // "VALOR" has been cached, "valor" is served from that entry. If only "Valor" was cached,
    // "valor" misses both tries and gets an entry of its own.
    auto It = FCampos.find(FieldName);
    if (It == FCampos.end()) {
        It = FCampos.find(FieldName.toUpper());
    }
    if (It != FCampos.end()) {
        return It->second;
    }
    // When the base lookup throws, nothing is cached, so a failed name is looked up again on the
    // next call.
    TField* Campo = TClientDataSet::FieldByName(FieldName);
    FCampos.emplace(FieldName, Campo);
    return Campo;
}

// --- Record search ----------------------------------------------------------------------------------

std::vector<TField*> TnClientDataSet::CamposDaChave(const QString& KeyFields) const {
    // The index serves only when the names are its leading fields in the same order, compared
    // without case. With an index on A;B;C, "a; b" returns two fields, while "B" or "A;C" returns
    // an empty list, which sends Buscar to LocateRecord.
    const QStringList Nomes = KeyFields.split(u';');
    if (Nomes.isEmpty() || Nomes.size() > IndexFieldCount()) {
        return {};
    }
    std::vector<TField*> Campos;
    for (qsizetype i = 0; i < Nomes.size(); ++i) {
        TField* F = IndexFields(static_cast<Integer>(i));
        if (F->FieldName().compare(Nomes[i].trimmed(), Qt::CaseInsensitive) != 0) {
            return {};
        }
        Campos.push_back(F);
    }
    return Campos;
}

// The visible position of the record found (-1 when none), the current record staying.
Integer TnClientDataSet::Buscar(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    if (IsEmpty()) {
        return -1;
    }
    // The key search is only tried without options; any option set goes to LocateRecord.
    std::vector<TField*> Campos = Options.Bits() == 0 ? CamposDaChave(KeyFields) : std::vector<TField*>();
    if (!Campos.empty()) {
        try {
            SetKey();
        } catch (const Exception&) {
            // A dataset that refuses key mode is still searched, through LocateRecord below.
            Campos.clear();
        }
    }
    if (Campos.empty()) {
        return LocateRecord(KeyFields, KeyValues, Options);
    }
    // Only the leading index fields that were named take part in the comparison, so an index on
    // A;B;C can be searched by A alone.
    SetKeyFieldCount(static_cast<Integer>(Campos.size()));
    // Values are paired with fields by position. For "A;B" with the list [7], A receives 7 and B
    // an empty variant; a null KeyValues leaves every field with an empty variant.
    const bool Varios = Campos.size() > 1 || rtl::VarIsArray(KeyValues);
    const QVariantList Valores = Varios ? KeyValues.toList() : QVariantList();
    for (size_t i = 0; i < Campos.size(); ++i) {
        QVariant Valor;
        if (!rtl::VarIsNull(KeyValues)) {
            Valor = Varios ? (static_cast<qsizetype>(i) < Valores.size() ? Valores[static_cast<qsizetype>(i)] : QVariant())
                           : KeyValues;
        }
        try {
            Campos[i]->SetValue(Valor);
        } catch (const Exception&) {
            // A value the field refuses becomes a null key part, and the search goes on instead of
            // failing.
            Campos[i]->Clear();
        }
    }
    // The key search sees only records already loaded, so the rest is brought in first. That needs
    // browse mode; EditKey then returns to the key with the values just set, which SetKey would
    // have cleared.
    if (FetchOnDemand() && !ProviderEOF() && HasProvider()) {
        CheckBrowseMode();
        BuscarRestante();
        EditKey();
    }
    ++FBuscasPorChave;
    return KeyPosition();
}

// BeforeScroll fires before the search, even when nothing is found in the end. An exception from
// the first search reaches the caller; only the search after OnFetchLocate turns one into "not
// found".
bool TnClientDataSet::Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options) {
    CheckActive();
    DoBeforeScroll();
    Integer Achado = Buscar(KeyFields, KeyValues, Options);
    if (Achado < 0 && OnFetchLocate) {
        if ((FTipoForm == ntfConGrid || FTipoForm == ntfConPersonalizado) && Filtered()) {
            // The record may be loaded but hidden by the filter. The position found is valid only
            // while the filter is off, so the move comes before the filter is switched on again.
            SetFiltered(false);
            const Integer SemFiltro = Buscar(KeyFields, KeyValues, Options);
            if (SemFiltro >= 0) {
                GotoLocated(SemFiltro);
            }
            SetFiltered(true);
            if (SemFiltro >= 0) {
                return true;
            }
        }
        OnFetchLocate(KeyFields, KeyValues);
        try {
            Achado = Buscar(KeyFields, KeyValues, Options);
        } catch (const Exception& E) {
            nUtil::Logar(this, QStringLiteral("TnClientDataSet.Locate ") + E.Message());
            Achado = -1;
        }
    }
    if (Achado < 0) {
        return false;
    }
    GotoLocated(Achado);
    return true;
}

// Key values whose text contains ";" are not searched at all and go straight to OnNotFetchLocate.
// Errors in the search or in OnFetchLocate count as not found, and with no handler the result is
// Null.
QVariant TnClientDataSet::Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields) {
    QVariant Resultado = rtl::Null();
    Integer Achado = -1;
    if (!nUtil::nVarToStr(KeyValues, QStringLiteral("|")).contains(u';')) {
        try {
            Achado = Buscar(KeyFields, KeyValues, {});
            if (Achado < 0 && OnFetchLocate) {
                OnFetchLocate(KeyFields, KeyValues);
                Achado = Buscar(KeyFields, KeyValues, {});
            }
        } catch (const Exception&) {
            Achado = -1;
        }
    }
    if (Achado >= 0) {
        ForRecord(Achado, [&] {
            Resultado = LookupMultIsText ? nUtil::PegarValoresCampos(this, ResultFields) : FieldValues(ResultFields);
        });
    } else if (OnNotFetchLocate) {
        Resultado = OnNotFetchLocate(KeyFields, KeyValues);
    }
    return Resultado;
}

// --- Approximate key search -------------------------------------------------------------------------

bool TnClientDataSet::IrProximo(bool Exclusivo, Integer& Comparacao) {
    // Needs key mode, with the key values already set. Returns whether the cursor stopped on the
    // last record; Comparacao tells how that record compares with the key: negative below, 0
    // equal, positive above. Without a KeyFieldCount, one field is compared.
    const Integer K = KeyFieldCount() > 0 ? KeyFieldCount() : 1;
    if (FieldCount() < K || IndexFieldCount() < K) {
        throw Exception(QStringLiteral("TnClientDataSet.GotoKeyAproximado.GetVal KeyFieldCount > FieldCount"));
    }
    SetKeyExclusive(Exclusivo);
    // The key is copied before the move because afterwards the same fields hold the values of the
    // record reached.
    QVariantList Chave;
    for (Integer i = 0; i < K; ++i) {
        Chave << IndexFields(i)->Value();
    }
    GotoNearest();
    Comparacao = 0;
    for (Integer i = 0; i < K && Comparacao == 0; ++i) {
        Comparacao = U_Funcoes::CompareVariant(IndexFields(i)->Value(), Chave[i]);
    }
    return RecNo() == RecordCount();
}

// The caller sets the key beforehand, as for GotoKey. With keys 10, 20 and 30, a search for 20
// gives 10 for gkaME, 20 for gkaMEIG and gkaMAIG, and 30 for gkaMA.
bool TnClientDataSet::GotoKeyAproximado(TgkaTipo _ATipo) {
    if (IsEmpty() || _ATipo == gkaIG) {
        return GotoKey();
    }
    const TBookmark Posicao = GetBookmark();
    SetKeyExclusive(_ATipo == gkaMA);
    Integer Comparacao = 0;
    // The nearest record below the key: the one before the nearest at or after it.
    auto Anterior = [&] {
        // The failed GotoKey left key mode; EditKey goes back to it with the values kept.
        EditKey();
        if (IrProximo(false, Comparacao)) {
            // Stopping on the last record is ambiguous, so the comparison decides. With 10, 20 and
            // 30, key 35 stops on 30, which is already below and stays; key 25 also stops on 30,
            // but that is above, so Prior gives 20.
            if (Comparacao <= 0) {
                return true;
            }
            // A single record above the key has nothing below it.
            if (RecNo() <= 1) {
                return false;
            }
            Prior();
            return true;
        }
        // Not being on the last record means the one reached is at or after the key. If it is also
        // the first, as for key 5, nothing lies below.
        if (RecNo() <= 1) {
            return false;
        }
        Prior();
        return true;
    };
    bool Resultado = false;
    switch (_ATipo) {
        case gkaME:
            if (GotoKey()) {
                Resultado = RecNo() > 1;
                if (Resultado) {
                    Prior();
                }
            } else {
                Resultado = Anterior();
            }
            break;
        case gkaMEIG:
            Resultado = GotoKey() || Anterior();
            break;
        case gkaMAIG:
            if (GotoKey()) {
                Resultado = true;
            } else {
                EditKey();
                // Fails only when the last record is still below the key, as with key 35 over 10,
                // 20 and 30.
                Resultado = !IrProximo(false, Comparacao) || Comparacao >= 0;
            }
            break;
        case gkaMA:
            // The exclusive search passes over equal keys, so stopping on a last record equal to
            // the key means nothing is greater.
            Resultado = !IrProximo(true, Comparacao) || Comparacao > 0;
            break;
        case gkaIG:
            break;
    }
    // A failed approximate search puts the cursor back where it was, if that record can still be
    // reached.
    if (!Resultado && BookmarkValid(Posicao)) {
        GotoBookmark(Posicao);
    }
    return Resultado;
}

// --- Position stacks --------------------------------------------------------------------------------

void TnClientDataSet::SetSavePoint() {
    FSavePoints.push_back(GetBookmark());
}

void TnClientDataSet::RestoreSavePoint() {
    if (FSavePoints.empty()) {
        throw Exception(SemSavePoint);
    }
    // The entry is popped before the move, so it is used up even if GotoBookmark throws. Calls
    // nest: the last position saved is the first restored.
    const TBookmark Topo = FSavePoints.back();
    FSavePoints.pop_back();
    GotoBookmark(Topo);
}

void TnClientDataSet::SaveBookmark() {
    FBookmarks.push_back(GetBookmark());
}

void TnClientDataSet::RestoreBookmark() {
    if (FBookmarks.empty()) {
        throw Exception(SemSavePoint);
    }
    const TBookmark Topo = FBookmarks.back();
    FBookmarks.pop_back();
    // Unlike RestoreSavePoint, a bookmark that is no longer valid is dropped and the cursor stays
    // where it is.
    if (BookmarkValid(Topo)) {
        GotoBookmark(Topo);
    }
}

bool TnClientDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    // The cheap tests come first, so the base class is not asked about a closed or empty dataset.
    return Active() && !IsEmpty() && !Bookmark.isEmpty() && TClientDataSet::BookmarkValid(Bookmark);
}

// --- Index fields -----------------------------------------------------------------------------------

void TnClientDataSet::SetIndexFieldNames(const QString& Value) {
    // Only an actual change of index under internal use is timed and logged; the rest goes
    // straight to the base class.
    if (!nUtil::EhUsoInterno() || Value == IndexFieldNames()) {
        TClientDataSet::SetIndexFieldNames(Value);
        return;
    }
    TnTempo Tempo;
    nUtil::IniciarTempo(Tempo);
    TClientDataSet::SetIndexFieldNames(Value);
    const QString Decorrido = nUtil::TempoDecorrido(Tempo);
    nUtil::LogarArquivoThread(Decorrido + u' ' + Name() + u' ' + Value, -1,
                              QStringLiteral(" Advertencia IndexFieldNames ") +
                                  QString::number(QCoreApplication::applicationPid()));
}

QString TnClientDataSet::CamposIndice() const {
    if (!IndexFieldNames().isEmpty()) {
        return IndexFieldNames();
    }
    // With no IndexFieldNames set, the list is built from the fields of the index in use, and is
    // empty when there are none.
    QStringList Nomes;
    for (Integer i = 0; i < IndexFieldCount(); ++i) {
        Nomes << IndexFields(i)->FieldName();
    }
    return Nomes.join(u';');
}
