// The table module's fetching: the fetch mode, the first-open SQL preparation with its no-rows
// condition, fetches by filter, join, order and page, counts, locating with fetch and the
// not-found cache, and the refresh variants.
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilLogar.h"
#include "core/nUtilSQLToken_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_Interno.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/datasets/nSelecaoIntf.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/util/nUtilDB/Parametros.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {
using nDMClientDataSet_U::interno::TFinal;

// The fallback condition of WhereNaoTrazNada for a command with no key field to compare.
// MontarSQLFetch also recognises it by its exact text, so both must go on using this one constant.
const QString SSemLinhas = QStringLiteral("19 = 91");

// PegarModoFetch refuses on-demand loading to these two form types, and Refresh drops the pending
// changes of such a dataset when it has no form.
bool EhConsulta(TnTipoForm ATipo) {
    return ATipo == ntfConGrid || ATipo == ntfConPersonalizado;
}

// The text assigned with the SQL hook switched off, the switch back right after.
template <class D>
void SetarSemGancho(D* ADataSet, const QString& ASQL) {
    // The previous state is put back, not a fixed "on", so a call made while the hook is already
    // off leaves it off. The restore also runs when SetCommandText throws.
    const bool Ligado = nUtil::ConverterSQLLigado();
    nUtil::SetConverterSQLLigado(false);
    TFinal Volta{[Ligado] { nUtil::SetConverterSQLLigado(Ligado); }};
    ADataSet->SetCommandText(ASQL);
}

// A single value becomes a list of one, so callers can pair values with key fields by position: 7
// gives [7], and [1, 7] stays as it is.
QVariantList Valores(const QVariant& AValores) {
    return rtl::VarIsArray(AValores) ? AValores.toList() : QVariantList{AValores};
}

// The row is gone: the provider's or the server's "not found".
bool RegistroSumiu(const Exception& E) {
    // Either sign is enough: the provider's message text inside the error, or the error classified
    // as neRegistroNaoEncontrado. RefreshDemanda takes a match as leave to remove the current row
    // from the dataset.
    return E.Message().contains(rtl::provmsg::SRecordChanged) ||
           nUtilException::PegarTipoErro(E.Message()) == neRegistroNaoEncontrado;
}

// The dataset's open and close handlers silent while it lives.
class TAberturaMuda {
public:
    // The four handlers are copied in the initialiser list before the body clears them. The
    // dataset must outlive this object, and a handler assigned in the meantime is overwritten when
    // the destructor puts the old ones back.
    explicit TAberturaMuda(TDataSet* ADataSet)
        : FDataSet(ADataSet),
          FAntesAbrir(ADataSet->BeforeOpen),
          FDepoisAbrir(ADataSet->AfterOpen),
          FAntesFechar(ADataSet->BeforeClose),
          FDepoisFechar(ADataSet->AfterClose) {
        ADataSet->BeforeOpen = {};
        ADataSet->AfterOpen = {};
        ADataSet->BeforeClose = {};
        ADataSet->AfterClose = {};
    }
    ~TAberturaMuda() {
        FDataSet->BeforeOpen = FAntesAbrir;
        FDataSet->AfterOpen = FDepoisAbrir;
        FDataSet->BeforeClose = FAntesFechar;
        FDataSet->AfterClose = FDepoisFechar;
    }
    // A copy would restore the handlers a second time, at whatever moment it happened to die.
    TAberturaMuda(const TAberturaMuda&) = delete;
    TAberturaMuda& operator=(const TAberturaMuda&) = delete;

private:
    TDataSet* FDataSet;
    TDataSetNotifyEvent FAntesAbrir, FDepoisAbrir, FAntesFechar, FDepoisFechar;
};

}  // namespace

TDateTime TnDMClientDataSet::Agora() const {
    return nUtil::DataHoraAtual();
}

// The client dataset's text wins unless it is blank; otherwise the SQL dataset's text is used.
// PrepararSQL makes the same choice when it adds the no-rows condition, so aliases are looked up
// in the text that carries it.
QString TnDMClientDataSet::TextoComando() const {
    const QString Texto = nClientDataSet->CommandText();
    return Texto.trimmed().isEmpty() ? nSQLDataSet->CommandText() : Texto;
}

// Calls the data source's state handler by hand after rows were fetched or refreshed. With no
// form, a form of another kind, no data source or no handler it does nothing.
void TnDMClientDataSet::AvisarMudancaEstado() {
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm);
    TDataSource* DS = Vis != nullptr ? Vis->nDatasource() : nullptr;
    if (DS != nullptr && DS->OnStateChange) {
        DS->OnStateChange(DS);
    }
}

// ---- Fetch mode and preparation ----------------------------------------------------------------

TnModoFetch TnDMClientDataSet::PegarModoFetch() {
    // The connection's setting decides first. Unknown, or no connection, gives normal; normal
    // gives on demand unless the module's manual mode is normal too; on demand hands over the
    // manual mode as it stands.
    const TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    TnModoFetch Modo = nmfNormal;
    switch (Conexao != nullptr ? Conexao->PerfCadNaoTrazNada : nmfDesconhecido) {
        case nmfDesconhecido:
            Modo = nmfNormal;
            break;
        case nmfNormal:
            Modo = FPerfCadNaoTrazNadaManual == nmfNormal ? nmfNormal : nmfDemanda;
            break;
        case nmfDemanda:
            Modo = FPerfCadNaoTrazNadaManual;
            break;
    }
    // On demand is withdrawn when there is no key ("~"), the dataset is already open, the form is
    // a consultation, or the selection field is the key itself, as with "CODIGO" and "codigo".
    // Because of the open test the answer changes after the first open, so later code reads
    // FPerfCadNaoTrazNada, where PrepararSQL noted the choice.
    if (Modo == nmfDemanda) {
        const QString Chave = ChavePrimaria();
        if (Chave == QStringLiteral("~") || nClientDataSet->Active() || EhConsulta(nClientDataSet->TipoForm()) ||
            Chave.compare(OperacoesClasse().PegarVerificaSelecao(), Qt::CaseInsensitive) == 0) {
            Modo = nmfNormal;
        }
    }
    return Modo;
}

// Sets both the manual wish and the effective mode: LocalizarDetalhesDemanda skips a detail module
// unless both are on demand. The SQL is not touched here.
void TnDMClientDataSet::ConfigSobDemanda() {
    FPerfCadNaoTrazNada = nmfDemanda;
    FPerfCadNaoTrazNadaManual = nmfDemanda;
}

void TnDMClientDataSet::PrepararSQL() {
    const TnOperacoesClasse& Ops = OperacoesClasse();
    // The selection runs before the no-rows condition is added, so that condition goes into the
    // text the selection leaves behind. A manual value of "~" turns the selection off for this
    // module.
    if (ISelecao* Selecao = PegarSelecaoModulo(); Selecao != nullptr && FVerificaSelecaoManual != QStringLiteral("~")) {
        // A manual selection field replaces the class's own, and goes without master field and
        // key. Only this branch passes on whether the module loads on demand.
        if (!FVerificaSelecaoManual.isEmpty()) {
            Selecao->Abrir(nClientDataSet, FVerificaSelecaoManual, QString(), QString(), false,
                           PegarModoFetch() == nmfDemanda);
        } else {
            Selecao->Abrir(nClientDataSet, Ops.PegarVerificaSelecao(), Ops.PegarMasterVerificaSelecao(),
                           ChavePrimaria(), false, false);
        }
    }
    const TnModoFetch Con =
        nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->PerfCadNaoTrazNadaCon : nmfDesconhecido;
    // The condition is added to whichever dataset holds the command, with the SQL hook off for the
    // assignment.
    const auto AdicionarSemLinhas = [this](const QString& ACampos) {
        const QString Condicao = WhereNaoTrazNada(ACampos);
        if (!nClientDataSet->CommandText().trimmed().isEmpty()) {
            SetarSemGancho(nClientDataSet, nUtil::AdicionarFiltroSQL(Condicao, nClientDataSet->CommandText()));
        } else {
            SetarSemGancho(nSQLDataSet, nUtil::AdicionarFiltroSQL(Condicao, nSQLDataSet->CommandText()));
        }
    };
    // For a consultation the manual mode and the connection's consultation setting decide
    // together: demand with demand, or anything but normal with normal. A manual mode of normal
    // thus keeps out of this branch.
    if (Ops.PegarTipoObjeto() == ntoConsulta &&
        ((FPerfCadNaoTrazNadaManual == nmfDemanda && Con == nmfDemanda) ||
         (FPerfCadNaoTrazNadaManual != nmfNormal && Con == nmfNormal))) {
        FPerfCadNaoTrazNada = nmfDemanda;
        nClientDataSet->SetnLogChanges(true);
        // The earlier handler is saved before it is replaced. LocateFetch2 falls back on it when
        // its own fetch adds no row; saved after the assignment, it would be LocateFetch2 calling
        // itself.
        FOnClientDataSetFetchLocate = nClientDataSet->OnFetchLocate;
        nClientDataSet->OnFetchLocate = MakeEvent(this, &TnDMClientDataSet::LocateFetch2);
        AdicionarSemLinhas(PegarPrimaryKey());
    } else if (PegarModoFetch() == nmfDemanda) {
        FPerfCadNaoTrazNada = nmfDemanda;
        // The few rows asked for come complete: -1 takes all records in one packet, no further
        // packets are read by themselves, and blobs travel with their row instead of being asked
        // for later.
        nClientDataSet->SetPacketRecords(-1);
        nClientDataSet->SetFetchOnDemand(false);
        TProviderOptions Opcoes = nDataSetProvider->Options();
        Opcoes.Exclude(poFetchBlobsOnDemand);
        nDataSetProvider->SetOptions(Opcoes);
        // The key cannot be "~" here, since PegarModoFetch has already turned that case into
        // normal.
        AdicionarSemLinhas(ChavePrimaria());
    }
}

QString TnDMClientDataSet::WhereNaoTrazNada(const QString& _ACampos) {
    // Built once and then reused. MontarSQLFetch finds the condition in the command by its exact
    // text, so it must not change after it was added.
    if (!nSQLDataSet->WhereNaoTrazNada.isEmpty()) {
        return nSQLDataSet->WhereNaoTrazNada;
    }
    QString Condicao = SSemLinhas;
    // The first key field is enough: "EMPRESA;CODIGO" gives a comparison of EMPRESA with -195. It
    // keeps the rows out as long as no row holds -195 in that field.
    const QString Campo = _ACampos.section(u';', 0, 0).trimmed();
    if (!Campo.isEmpty()) {
        TField* F = nClientDataSet->FindField(Campo);
        // The column takes the alias it has in the command, so it stays unambiguous among joined
        // tables. When the dataset has no such field yet, the literal is written without regard to
        // the field's type.
        Condicao = nUtil::PegarCampoComAlias(Campo, TextoComando()) + QStringLiteral(" = ") +
                   (F != nullptr ? nUtil::ValorParaSQLPorTipo(-195, F->DataType()) : nUtil::ValorParaSQL(-195));
    }
    // Both datasets get the same text; the one in the SQL dataset is what the later fetches search
    // for.
    nSQLDataSet->WhereNaoTrazNada = Condicao;
    nClientDataSet->WhereNaoTrazNada = Condicao;
    return Condicao;
}

QString TnDMClientDataSet::PegarPrimaryKey() {
    // "~" means that the class names no key; the key is then looked up by the table name taken
    // from the command.
    const QString Chave = ChavePrimaria();
    if (Chave != QStringLiteral("~")) {
        return Chave;
    }
    // The list is brought to the module's own separator, "A, B" becoming "A;B", because
    // WhereNaoTrazNada cuts the first field at the semicolon.
    return nUtilDB::PegarCamposChavePrimaria(nUtilSQLToken_U::PegarNomeTabelaSQL(TextoComando()))
        .replace(QStringLiteral(", "), QStringLiteral(";"));
}

// Called between Close and Open by RefreshCloseOpen and EmptyDataSetCadastro, so the reopened
// query runs with the current selection. The manual selection field, when set, goes before the
// class's own.
void TnDMClientDataSet::AtualizarParametro() {
    if (ISelecao* Selecao = PegarSelecaoModulo()) {
        Selecao->Atualizar(nClientDataSet, FVerificaSelecaoManual.isEmpty() ? OperacoesClasse().PegarVerificaSelecao()
                                                                            : FVerificaSelecaoManual);
    }
    // An on-demand module also fetches straight through its SQL dataset, so the parameters of the
    // two datasets have to agree.
    if (FPerfCadNaoTrazNada == nmfDemanda) {
        nUtilDB::CopiarParamsFD(nSQLDataSet->Params(), nClientDataSet->Params(), QString());
    }
}

// ---- Fetching ----------------------------------------------------------------------------------

QString TnDMClientDataSet::MontarSQLFetch(const QString& ABase, const QString& AFiltro, const QString& ATabMaster,
                                          const QString& AMasterFields, const QString& AIndexFieldNames,
                                          const QString& AAliasMaster, const QString& AAlias) const {
    // Turns the base command into the one a fetch or a count runs, by getting the no-rows
    // condition out of the way. W is empty when the module was not prepared on demand, and the
    // base then keeps its conditions.
    const QString& W = nSQLDataSet->WhereNaoTrazNada;
    // Every row: a key condition gives way to "1 = 1" ("KEY > -195" would leave keys out).
    const auto Todos = [&W](QString S) {
        return W.isEmpty() ? S : S.replace(W, W == SSemLinhas ? QStringLiteral("19 > 91") : QStringLiteral("1 = 1"));
    };
    const bool TemFiltro = !AFiltro.trimmed().isEmpty();
    if (!TemFiltro) {
        return Todos(ABase);
    }
    // The joins to the master table need the table and both field lists. With one of them blank
    // the filter is treated as a plain condition on the base command.
    if (!ATabMaster.trimmed().isEmpty() && !AMasterFields.trimmed().isEmpty() &&
        !AIndexFieldNames.trimmed().isEmpty()) {
        return Todos(nUtil::IncluirLeftJoins(ATabMaster, AMasterFields, AIndexFieldNames, ABase, AFiltro,
                                             AAliasMaster, AAlias));
    }
    const QString Filtro = nUtilDB::CorrigirIgualNull(AFiltro);
    // The filter takes the place of the no-rows condition: "where CODIGO = -195" with the filter
    // "CODIGO = 7" becomes "where CODIGO = 7". Added beside it instead, the old condition would
    // still hold back the rows.
    if (!W.isEmpty() && ABase.contains(W)) {
        return QString(ABase).replace(W, Filtro);
    }
    return nUtil::AdicionarFiltroSQL(Filtro, ABase);
}

void TnDMClientDataSet::BuscarNaQuery(const QString& ASQL) {
    // The SQL dataset is lent to another command for one fetch while the client dataset stays
    // open. Text and fetch mode are noted first, and the guard puts them back even when the fetch
    // fails.
    const QString Anterior = nSQLDataSet->CommandText();
    const TFDFetchMode Modo = nSQLDataSet->FetchOptions()->Mode();
    TFinal Volta{[&] {
        // Closed before the text and the mode are put back, so neither is changed under an open
        // cursor.
        nSQLDataSet->Close();
        // The text as it was: prepared already, it is not prepared again.
        TFDQuery* Query = nSQLDataSet;
        // The change handler is taken off while the old text returns, and is put back right after
        // it.
        const TNotifyEvent Preparar = Query->OnCommandChanged;
        Query->OnCommandChanged = TNotifyEvent();
        nSQLDataSet->SetCommandText(Anterior);
        Query->OnCommandChanged = Preparar;
        nSQLDataSet->FetchOptions()->SetMode(Modo);
    }};
    nSQLDataSet->Close();
    SetarSemGancho(nSQLDataSet, ASQL);
    // After the text, not before: assigning a command rebuilds its parameter list, and values
    // copied earlier would be lost.
    nUtilDB::CopiarParamsFD(nSQLDataSet->Params(), nClientDataSet->Params(), QString());
    // All rows are read at once, because the guard closes the query as soon as this routine ends.
    nSQLDataSet->FetchOptions()->SetMode(fmAll);
    nClientDataSet->FetchRecords();
}

QString TnDMClientDataSet::MontarFetchRegistros(const QString& _AFiltro, const QString& _AOrderBy,
                                                const QString& _ATabMaster, const QString& _AMasterFields,
                                                const QString& _AIndexFieldNames, const QString& _AAliasMaster,
                                                const QString& _AAlias, Integer _AFirst, Integer _ASkip) const {
    // Builds the text without running it. The base is the SQL dataset's current command, so the
    // dataset must have been opened once for the no-rows condition to be in place.
    QString SQL = MontarSQLFetch(nSQLDataSet->CommandText(), _AFiltro, _ATabMaster, _AMasterFields,
                                 _AIndexFieldNames, _AAliasMaster, _AAlias);
    // A given order replaces the command's own; a blank one leaves the command's order standing.
    if (!_AOrderBy.trimmed().isEmpty()) {
        SQL = nUtil::TrocarOrderBy(_AOrderBy, SQL);
    }
    // Zero or less in both means no paging, which is why callers without a page pass -1 and -1.
    if (_AFirst > 0 || _ASkip > 0) {
        static const QRegularExpression Select(QStringLiteral("\\bselect\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        // The first "select" takes the limit, so the outer query is paged and not a subquery
        // further on. The word boundaries keep a name such as SELECTED from matching.
        const auto M = Select.match(SQL);
        if (M.hasMatch()) {
            // The LIMIT escape takes the rows to skip and then the rows to bring: a first of 20
            // with a skip of 40 gives "select{LIMIT(40,20)}". A negative skip is written as 0.
            SQL.replace(M.capturedStart(), M.capturedLength(),
                        QStringLiteral("select{LIMIT(%1,%2)}").arg(_ASkip > 0 ? _ASkip : 0).arg(_AFirst));
        }
    }
    return SQL;
}

void TnDMClientDataSet::FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                                       const QString& _AMasterFields, const QString& _AIndexFieldNames,
                                       const QString& _AAliasMaster, const QString& _AAlias, Integer _AFirst,
                                       Integer _ASkip) {
    // The first open prepares the text (and, on demand, brings nothing).
    if (!nClientDataSet->Active()) {
        nClientDataSetOpen();
    }
    // Built after the open above, since that open may have changed the base command.
    const QString SQL = MontarFetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                             _AAliasMaster, _AAlias, _AFirst, _ASkip);
    // Logged before it runs, so a command the server refuses is in the log as well.
    nUtil::Logar(this, QStringLiteral("FetchRegistros: ") + QLatin1String(ClassName()) + u'.' + Name() + u'.' +
                           nClientDataSet->Name() + QStringLiteral(" SQL: ") + SQL);
    BuscarNaQuery(SQL);
    if (auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm)) {
        // The form is handed the same filter for its details, and its state handler is called
        // afterwards, once the rows are in.
        Vis->DetalheFetchTodos(_AFiltro);
        AvisarMudancaEstado();
    }
}

Integer TnDMClientDataSet::QuantRegistros(const QString& _AFiltro, const QString& _ATabMaster,
                                          const QString& _AMasterFields, const QString& _AIndexFieldNames,
                                          const QString& _AAliasMaster, const QString& _AAlias) {
    // Counts what FetchRegistros would bring for the same filter and joins, paging aside, by
    // wrapping that command as a derived table. The order is removed, as it cannot change a count
    // and some servers refuse it in a subquery. Unlike a fetch, this does not open the dataset
    // first.
    const QString SQL = QStringLiteral("select count(1) from (") +
                        nUtil::RemoverOrderBy(MontarSQLFetch(nSQLDataSet->CommandText(), _AFiltro, _ATabMaster,
                                                             _AMasterFields, _AIndexFieldNames, _AAliasMaster,
                                                             _AAlias)) +
                        QStringLiteral(") tab ");
    nUtil::Logar(this, QStringLiteral("QuantRegistros: ") + QLatin1String(ClassName()) + u'.' + Name() + u'.' +
                           nClientDataSet->Name() + QStringLiteral(" SQL: ") + SQL);
    TDataSet* Contagem = nullptr;
    try {
        const bool Ligado = nUtil::ConverterSQLLigado();
        nUtil::SetConverterSQLLigado(false);
        {
            // The inner block ends the guard right after the query opens, so the hook is back on
            // before the result is read.
            TFinal Volta{[Ligado] { nUtil::SetConverterSQLLigado(Ligado); }};
            Contagem = nUtilDB::AbrirSQLParams(SQL, nClientDataSet->Params());
        }
        const Integer Quantos = Contagem->Fields()->Fields(0)->AsInteger();
        nUtilDB::LiberarDataSet(Contagem);
        return Quantos;
    } catch (const Exception& E) {
        nUtilDB::LiberarDataSet(Contagem);
        // The new error carries the class, the form type, the caption and the full SQL; the type
        // of the original exception is not kept.
        throw Exception(QStringLiteral("TnDMClientDataSet.QuantRegistros ") + QLatin1String(ClassName()) + u' ' +
                        nDMClientDataSet_U::TextoTipoForm(nClientDataSet->TipoForm()) + QStringLiteral(": ") +
                        nClientDataSet->Caption + QStringLiteral("\r\n") + E.Message() + QStringLiteral("\r\n\r\n") +
                        SQL);
    }
}

// Takes a finished command and runs it as given: no filter, order or page is worked in, and the
// form's details are not told to fetch. Its columns therefore have to suit the client dataset.
void TnDMClientDataSet::FetchRegistros2(const QString& _ASql) {
    if (!nClientDataSet->Active()) {
        nClientDataSetOpen();
    }
    BuscarNaQuery(_ASql);
    if (dynamic_cast<InFrmVisDataSet*>(FForm) != nullptr) {
        AvisarMudancaEstado();
    }
}

// ---- Locating ----------------------------------------------------------------------------------

QString TnDMClientDataSet::CondicaoChave(const QString& KeyFields, const QVariant& KeyValues, const QString& ASQL,
                                         bool& ATemNulo) const {
    // Pairs fields and values by position: "EMPRESA;CODIGO" with [1, 7] gives "EMPRESA = 1 and
    // CODIGO = 7", each column with its alias if it has one. Values beyond the last field are
    // ignored.
    const QStringList Campos = KeyFields.split(u';', Qt::SkipEmptyParts);
    const QVariantList Lista = Valores(KeyValues);
    QStringList Termos;
    ATemNulo = false;
    for (qsizetype I = 0; I < Campos.size(); ++I) {
        // A missing value counts as null. The flag is raised because a comparison with "= null"
        // matches no row in SQL, and each caller decides what to do about it.
        const QVariant V = I < Lista.size() ? Lista[I] : rtl::Null();
        ATemNulo = ATemNulo || rtl::VarIsNullOrEmpty(V);
        Termos << nUtil::PegarCampoComAlias(Campos[I].trimmed(), ASQL) + QStringLiteral(" = ") + nUtil::ValorParaSQL(V);
    }
    return Termos.join(QStringLiteral(" and "));
}

// Lends the dataset LocateFetch2 as its fetch handler for a single search when it has none. A
// handler already in place is left alone and the search is made with it.
bool TnDMClientDataSet::LocateFetch(const QString& KeyFields, const QVariant& KeyValues) {
    if (nClientDataSet->Locate(KeyFields, KeyValues) || nClientDataSet->OnFetchLocate) {
        return nClientDataSet->Locate(KeyFields, KeyValues);
    }
    nClientDataSet->OnFetchLocate = MakeEvent(this, &TnDMClientDataSet::LocateFetch2);
    // Emptied and not restored, as this point is reached only when there was no handler before.
    TFinal Volta{[this] { nClientDataSet->OnFetchLocate = {}; }};
    return nClientDataSet->Locate(KeyFields, KeyValues);
}

void TnDMClientDataSet::LocateFetch2(const QString& KeyFields, const QVariant& KeyValues) {
    TDataSource* Mestre = nClientDataSet->MasterSource();
    // While linked to its master the dataset shows just the current master's rows; detached, the
    // record count below covers all loaded rows. The guard links it again.
    nClientDataSet->SetMasterSource(nullptr);
    TFinal Volta{[this, Mestre] { nClientDataSet->SetMasterSource(Mestre); }};
    bool Nulo = false;
    const QString Condicao = CondicaoChave(KeyFields, KeyValues, TextoComando(), Nulo);
    const Integer Antes = nClientDataSet->RecordCount();
    // A null in the primary key cannot belong to a stored row, so the query is spared. With other
    // fields the fetch goes ahead even with a null among the values.
    if (!(Nulo && KeyFields.compare(ChavePrimaria(), Qt::CaseInsensitive) == 0)) {
        try {
            FetchRegistros(Condicao, QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
        } catch (const std::exception& E) {
            // A failed fetch is logged and not passed on; the count then stands unchanged and the
            // saved handler below gets its turn.
            nUtil::Logar(this, QStringLiteral("LocateFetch2 ") + QString::fromUtf8(E.what()));
        }
    }
    // An unchanged count means that the fetch brought no new row.
    if (FOnClientDataSetFetchLocate && nClientDataSet->RecordCount() == Antes) {
        FOnClientDataSetFetchLocate(KeyFields, KeyValues);
    }
}

bool TnDMClientDataSet::NaoBuscar(const QString& AChave) const {
    // The key text of a search for SEQUENCIAL with an empty value, which is refused without a look
    // at the cache.
    if (AChave == QStringLiteral("SEQUENCIAL|")) {
        return true;
    }
    const auto It = FRegistroNaoBuscarArray.constFind(AChave);
    // Less than one whole minute ago.
    return It != FRegistroNaoBuscarArray.constEnd() && std::abs(Agora() - It.value()) * 24 * 60 < 1.0;
}

void TnDMClientDataSet::nClientDataSetFetchLocate(const QString& KeyFields, const QVariant& KeyValues) {
    QStringList Textos;
    for (const QVariant& V : Valores(KeyValues)) {
        // Nulls become empty text. The cache key joins fields and values, as in
        // "EMPRESA;CODIGO|1;7", and the refused "SEQUENCIAL|" above is made the same way.
        Textos << (rtl::VarIsNullOrEmpty(V) ? QString() : V.toString());
    }
    const QString Chave = KeyFields + u'|' + Textos.join(u';');
    if (NaoBuscar(Chave)) {
        return;
    }
    // An array must bring one value for each field; otherwise the lookup is set up wrongly, and
    // the error says so instead of searching on half a key.
    if (rtl::VarIsArray(KeyValues) && KeyValues.toList().size() != KeyFields.split(u';', Qt::SkipEmptyParts).size()) {
        throw Exception(QLatin1String(ClassName()) + QStringLiteral(".nClientDataSetFetchLocate Campo \"") + KeyFields +
                        QStringLiteral("\" configurado errado, favor contatar o suporte."));
    }
    bool Nulo = false;
    const QString Texto = TextoComando();
    const QString Condicao = CondicaoChave(KeyFields, KeyValues, Texto, Nulo);
    // With a null no row can match, so it leaves without a query and without an entry in the
    // cache.
    if (Nulo) {
        return;
    }
    TDataSource* Mestre = nClientDataSet->MasterSource();
    nClientDataSet->SetMasterSource(nullptr);
    TFinal Volta{[this, Mestre] { nClientDataSet->SetMasterSource(Mestre); }};
    const QString Guarda = OperacoesClasse().PegarVerificaSelecao();
    const QString SQL = Guarda.isEmpty() ? Texto : nUtil::IncluirCondicaoWhere(Guarda, Condicao, Texto);
    // An unchanged text means the condition found no place, as when the class has no selection
    // field. Running it would read the whole command instead of one row.
    if (SQL.compare(Texto, Qt::CaseInsensitive) == 0) {
        return;
    }
    // A dataset of its own runs the query, so the command and cursor of nSQLDataSet stay as they
    // are.
    TnDMSQLDataSet Temporario;
    TnClientDataSet* Destino = nClientDataSet;
    if (Temporario.PegarRegistroSQL(SQL, Destino)) {
        FRegistroNaoBuscarArray.remove(Chave);
    } else {
        // The miss is stamped with the time, which makes NaoBuscar refuse the same key for the
        // next minute. Refresh empties the whole cache.
        FRegistroNaoBuscarArray.insert(Chave, Agora());
    }
}

bool TnDMClientDataSet::PegarReg(const QVariant& _AParams) {
    // Rows already loaded are served from memory; the parameters must be in the order of the index
    // fields.
    if (nClientDataSet->Locate(nClientDataSet->CamposIndice(), _AParams)) {
        return true;
    }
    nUtilDB::AbrirOuAtualizar(nSQLDataSet, _AParams);
    bool Leu = false;
    for (nSQLDataSet->First(); !nSQLDataSet->Eof(); nSQLDataSet->Next()) {
        // Set for a row read, not for a row kept, so the result is true even if the posts below
        // fail.
        Leu = true;
        nClientDataSet->Append();
        nUtilDB::CopiarCampos(nSQLDataSet, nClientDataSet, true);
        try {
            nClientDataSet->Post();
        } catch (const std::exception&) {
            // A row the dataset refuses, such as a duplicate key, is dropped and the loop goes on
            // with the next.
            nClientDataSet->Cancel();
        }
    }
    return Leu;
}

// ---- Refresh -----------------------------------------------------------------------------------

void TnDMClientDataSet::Refresh() {
    // The base refresh and the clearing of the caches happen even with the dataset closed. An open
    // one then goes one of two ways: on-demand modules renew the loaded rows, the others read
    // everything again. The details are located last, and not at all if the refresh throws.
    TnDM::Refresh();
    FRegistroNaoBuscarArray.clear();
    LimparChaveConfig();
    LimparAutoInc();
    if (nClientDataSet->Active()) {
        try {
            const TnTipoObjeto Tipo = OperacoesClasse().PegarTipoObjeto();
            // The on-demand way needs a real key, since the detail refresh tells loaded rows from
            // new ones by it.
            if (FPerfCadNaoTrazNada == nmfDemanda && (Tipo == ntoCadastro || Tipo == ntoConsulta) &&
                ChavePrimaria() != QStringLiteral("~")) {
                if (FEhRefreshCloseOpen) {
                    RefreshCloseOpen();
                } else if (nClientDataSet->MasterSource() == nullptr) {
                    RefreshDemanda();
                } else {
                    RefreshDetalheDemanda();
                }
            } else {
                TDataSource* Mestre = nClientDataSet->MasterSource();
                // Detached so that the refresh is not tied to the current master row; the guard
                // links it again.
                nClientDataSet->SetMasterSource(nullptr);
                TFinal Volta{[this, Mestre] { nClientDataSet->SetMasterSource(Mestre); }};
                // A client dataset refuses to refresh while changes are pending. In a consultation
                // without a form they are discarded, not applied.
                if (FForm == nullptr && EhConsulta(nClientDataSet->TipoForm()) && nClientDataSet->ChangeCount() > 0) {
                    nClientDataSet->CancelUpdates();
                }
                if (FEhRefreshCloseOpen) {
                    RefreshCloseOpen();
                } else {
                    nClientDataSet->Refresh();
                }
                if (dynamic_cast<InFrmVisDataSet*>(FForm) != nullptr) {
                    AvisarMudancaEstado();
                }
            }
        } catch (const Exception& E) {
            throw Exception(QLatin1String(ClassName()) + QStringLiteral(".Refresh: ") + E.Message());
        }
    }
    LocalizarDetalhesDemanda();
}

void TnDMClientDataSet::RefreshDemanda() {
    try {
        // Without a join it is enough to read the current record again; a command with a join is
        // refreshed as a whole.
        if (!TextoComando().toUpper().contains(QStringLiteral("JOIN "))) {
            nClientDataSet->RefreshRecord();
        } else {
            nClientDataSet->Refresh();
        }
    } catch (const Exception& E) {
        // Any other error goes on to the caller, and so does this one when there is no row left to
        // remove.
        if (!RegistroSumiu(E) || nClientDataSet->IsEmpty()) {
            throw;
        }
        // Gone from the database: out of the grid, and nothing logged for the next apply.
        const TDataSetNotifyEvent Antes = nClientDataSet->BeforeDelete;
        const TDataSetNotifyEvent Depois = nClientDataSet->AfterDelete;
        const bool Log = nClientDataSet->LogChanges();
        // The delete handlers are for deletions by the user, and this row is already gone from the
        // database. The guard brings back handlers and log setting even if Delete fails.
        nClientDataSet->BeforeDelete = {};
        nClientDataSet->AfterDelete = {};
        TFinal Volta{[&] {
            nClientDataSet->TClientDataSet::SetLogChanges(Log);
            nClientDataSet->BeforeDelete = Antes;
            nClientDataSet->AfterDelete = Depois;
        }};
        // The qualified name calls the base class's setter directly, past any version in
        // TnClientDataSet.
        nClientDataSet->TClientDataSet::SetLogChanges(false);
        nClientDataSet->Delete();
    }
}

void TnDMClientDataSet::RefreshDetalheDemanda() {
    // Refreshes the loaded detail rows, then fetches the master's rows that are not loaded yet. It
    // counts on the index starting with the M master fields, followed by the detail's own:
    // "PEDIDO" and "PEDIDO;ITEM" give M = 1 and the own field ITEM.
    const QStringList Mestres = nClientDataSet->MasterFields().split(u';');
    const qsizetype M = Mestres.size();
    const QStringList Indice = nClientDataSet->CamposIndice().split(u';', Qt::SkipEmptyParts);
    const QString Texto = TextoComando();
    QStringList Coletados;
    {
        const bool Filtrado = nClientDataSet->Filtered();
        // Rows hidden by the filter are walked too; left out, they would be missing from the
        // exclusion list and be fetched a second time.
        nClientDataSet->SetFiltered(false);
        TFinal Volta{[&] { nClientDataSet->SetFiltered(Filtrado); }};
        for (nClientDataSet->First(); !nClientDataSet->Eof(); nClientDataSet->Next()) {
            nClientDataSet->RefreshRecord();
            // With a single own field the bare values are collected for one "in" list; with more,
            // each row gives a group of comparisons joined by "and".
            if (Indice.size() == M + 1) {
                Coletados << nUtil::ValorParaSQL(nClientDataSet->FieldByName(Indice.last())->Value());
                continue;
            }
            QStringList Grupo;
            for (qsizetype J = M; J < Indice.size(); ++J) {
                Grupo << nUtil::PegarCampoComAlias(Indice[J], Texto) +
                             nUtil::CampoParaSQL(nClientDataSet->FieldByName(Indice[J]), QStringLiteral("="), false);
            }
            Coletados << Grupo.join(QStringLiteral(" and "));
        }
    }
    QString Lista = Coletados.join(Indice.size() == M + 1 ? QStringLiteral(", ") : QStringLiteral(" or "));
    // Items 1 and 2 give "ITEM in (1, 2)". With no rows loaded the list stays out, as an empty "in
    // ()" is not valid SQL.
    if (Indice.size() == M + 1 && !Coletados.isEmpty()) {
        Lista = nUtil::PegarCampoComAlias(Indice.last(), Texto) + QStringLiteral(" in (") + Lista + u')';
    }
    TDataSet* DSMestre = nClientDataSet->MasterSource()->DataSet();
    QStringList Partes;
    // A master that is a TnClientDataSet is matched by position in its index, any other by the
    // names in MasterFields.
    if (auto* CDSMestre = dynamic_cast<TnClientDataSet*>(DSMestre)) {
        const QStringList IndiceMestre = CDSMestre->CamposIndice().split(u';', Qt::SkipEmptyParts);
        // One part per master field: the master's further index fields are its own key.
        for (qsizetype I = 0; I < IndiceMestre.size() && I < M && I < Indice.size(); ++I) {
            Partes << u'(' + nUtil::PegarCampoComAlias(Indice[I], CDSMestre->CommandText()) +
                          nUtil::CampoParaSQL(CDSMestre->FieldByName(IndiceMestre[I]), QStringLiteral("="), false) +
                          u')';
        }
    } else {
        for (qsizetype I = 0; I < M && I < Indice.size(); ++I) {
            Partes << u'(' + nUtil::PegarCampoComAlias(Indice[I], Texto) +
                          nUtil::CampoParaSQL(DSMestre->FieldByName(Mestres[I].trimmed()), QStringLiteral("="), false) +
                          u')';
        }
    }
    QString Filtro = u'(' + Partes.join(QStringLiteral(" and ")) + u')';
    // For order 10 with items 1 and 2 loaded, the filter reads "((PEDIDO = 10)) and not (ITEM in
    // (1, 2))". With nothing loaded, the master's condition stands alone.
    if (!Coletados.isEmpty()) {
        Filtro += QStringLiteral(" and not (") + Lista + u')';
    }
    FetchRegistros(Filtro, QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
}

void TnDMClientDataSet::RefreshCloseOpen() {
    const TTipoCon Tipo = nDMConexao_U::TipoCon();
    // Closing and reopening is kept to these two servers; with the others an ordinary refresh does
    // the work.
    if (Tipo != TTipoCon::FireBird && Tipo != TTipoCon::PostgreSQL) {
        nClientDataSet->Refresh();
        return;
    }
    TnClientDataSet* CDS = nClientDataSet;
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm);
    TDataSource* DS = Vis != nullptr ? Vis->nDatasource() : nullptr;
    TNotifyEvent Estado;
    TDataChangeEvent Dados;
    // The data source falls silent as well, so the form does not react to the dataset closing and
    // opening halfway through.
    if (DS != nullptr) {
        Estado = DS->OnStateChange;
        Dados = DS->OnDataChange;
        DS->OnStateChange = {};
        DS->OnDataChange = {};
    }
    // Noted before the close, because both index settings are cleared below.
    const QString IndiceCampos = CDS->IndexFieldNames();
    const QString IndiceNome = CDS->IndexName();
    {
        TAberturaMuda Muda(CDS);
        // Declared after Muda, so it runs first: the data source's handlers return, then the
        // dataset's.
        TFinal Volta{[&] {
            if (DS != nullptr) {
                DS->OnStateChange = Estado;
                DS->OnDataChange = Dados;
            }
        }};
        CDS->SetDefaultFields(false);
        if (!IndiceCampos.trimmed().isEmpty()) {
            CDS->SetIndexFieldNames(QString());
        }
        if (!IndiceNome.trimmed().isEmpty()) {
            CDS->SetIndexName(QString());
        }
        CDS->Close();
        // Must come before Open, which runs the query with these parameters.
        AtualizarParametro();
        CDS->PodeCriarIndexs = true;
        CDS->IndexDefs()->Clear();
        CDS->Open();
        // The order the user had is kept.
        if (!IndiceCampos.trimmed().isEmpty()) {
            CDS->SetIndexFieldNames(IndiceCampos);
        } else if (!IndiceNome.trimmed().isEmpty()) {
            CDS->SetIndexName(IndiceNome);
        }
        // Opening raises no refresh events, so both are called by hand. BeforeRefresh therefore
        // already sees the new rows.
        if (CDS->BeforeRefresh) {
            CDS->BeforeRefresh(CDS);
        }
        if (CDS->AfterRefresh) {
            CDS->AfterRefresh(CDS);
        }
    }
    // Outside the block, where the handlers are back: the form hears once of the final state
    // instead of each step.
    if (DS != nullptr) {
        if (DS->OnStateChange) {
            DS->OnStateChange(DS);
        }
        if (DS->OnDataChange) {
            DS->OnDataChange(DS, nullptr);
        }
    }
}

void TnDMClientDataSet::DoAtualizarDM() {
    nUtil::EnviarDebug(QStringLiteral("DoAtualizarDM"), this);
    // Cleared before the work, so a refresh that fails does not leave the request standing.
    SetAtualizarDMOnShow(false);
    // An edit under way is given up, not saved, and the bookmark below is taken on a settled row.
    if (nClientDataSet->State() == dsEdit || nClientDataSet->State() == dsInsert) {
        nClientDataSet->Cancel();
    }
    const bool TemMarca = nClientDataSet->Active() && !nClientDataSet->IsEmpty();
    const TBookmark Marca = TemMarca ? nClientDataSet->GetBookmark() : TBookmark();
    // Going to the end reads the packets still waiting. The bookmark was taken before, since this
    // moves the cursor.
    if (nClientDataSet->Active() && !nClientDataSet->ProviderEOF()) {
        nClientDataSet->Last();
    }
    Refresh();
    // The row may be gone after the refresh, in which case the cursor stays where Refresh left it.
    if (TemMarca && nClientDataSet->Active() && nClientDataSet->BookmarkValid(Marca)) {
        nClientDataSet->GotoBookmark(Marca);
    }
}

void TnDMClientDataSet::EmptyDataSetCadastro() {
    TnClientDataSet* CDS = nClientDataSet;
    // Without an interface there are no controls to hold still, and the guard checks the same flag
    // so that each disable has its enable.
    const bool Controles = !nUtil::EhSemInterface();
    if (Controles) {
        CDS->DisableControls();
    }
    TFinal Volta{[&] {
        if (Controles) {
            CDS->EnableControls();
        }
    }};
    // Destroyed before the guard above, so the dataset's handlers are back by the time the
    // controls wake up.
    TAberturaMuda Muda(CDS);
    CDS->SetDefaultFields(false);
    // No row is deleted: the dataset is closed and opened again, and comes back empty where its
    // command carries the no-rows condition.
    CDS->Close();
    AtualizarParametro();
    CDS->Open();
}
