/*
 * Finds out from table SITUACAOMODULO whether the current module is blocked or restricted for the
 * selected company and establishment, and decides from that which objects may be used. The factory
 * picks a manager by module number, and the facade keeps that manager and is reached through the
 * installed hooks. Managers remember the last situation read and query again when the selection
 * changes. Separately, GetFixa lists the blocked keys as an exclusion text.
 */
#include "users/nUtilBloqueioModulo_U.h"

#include "core/nUtil/Formatacao.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "datamodules/nSelecao_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "ui/nActionList_U.h"

namespace {

// Module numbers as the program counts them, from 0; the code in the database is one higher, so 2
// is stored as 3.
constexpr Integer ModuloEmpresa = 2;
constexpr Integer ModuloEscritorio = 7;

QString Inteiro(Integer Valor) {
    return nUtil::ValorParaSQLPorTipo(QVariant(Valor), ftInteger);
}

// The selection's parameter as an integer, 0 when missing or null; nullopt without the modules.
std::optional<Integer> ParametroSelecao(const QString& ANome) {
    // Also protects LerSituacao, which uses nDMSQLDataSet without testing it: GetSituacao returns
    // before calling it when this gives nullopt.
    if (nDMConexao_U::nDMConexao == nullptr || nDMSQLDataSet_U::nDMSQLDataSet == nullptr) {
        return std::nullopt;
    }
    auto* Selecao = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao->DMSelecao());
    if (Selecao == nullptr || Selecao->nSelecao == nullptr) {
        return std::nullopt;
    }
    TParams* Params = Selecao->nSelecao->Params();
    const TParam* P = Params != nullptr ? Params->FindParam(ANome) : nullptr;
    return P != nullptr ? nUtil::VarToIntDef(P->Value(), 0) : 0;
}

}  // namespace

// --- Managers ------------------------------------------------------------------------------------

void TGerenteBloqueioBase::LerSituacao(Integer AEmpresa, Integer AEstab) {
    const QVariant Linha = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
        QStringLiteral("SITUACAOMODULO"), QStringLiteral("SITUACAOMODULO, MOTIVO"),
        QStringLiteral("CODIGOEMPRESA = ") + nUtil::ValorParaSQL(AEmpresa) + QStringLiteral(" and CODIGOESTAB = ") +
            nUtil::ValorParaSQL(AEstab) + QStringLiteral(" and CODIGOMODULO = ") +
            nUtil::ValorParaSQL(FCodigoModulo));
    const QVariantList Valores = Linha.toList();
    // Without a matching row there is no two-value list, and the situation becomes unknown. The
    // old reason is cleared as well, so that of the previous company does not linger.
    if (Valores.size() < 2) {
        FOldSituacao = tsmDesconhecida;
        FOldMotivo.clear();
        return;
    }
    const Integer Situacao = nUtil::VarToIntDef(Valores[0], 0);
    // A number outside the enumeration's range becomes unknown instead of being cast to a value
    // the switch statements do not expect.
    FOldSituacao = Situacao >= tsmDesconhecida && Situacao <= tsmRestrita ? TSituacaoModulo(Situacao) : tsmDesconhecida;
    FOldMotivo = Valores[1].isNull() ? QString() : Valores[1].toString();
}

// The prefix is the table alias with its dot, needed in a query that joins several tables: "S."
// gives "S.CODIGOMODULO". It may be empty for a single table.
QString TGerenteBloqueioBase::FiltroModulo(const QString& APrefixo) const {
    return QStringLiteral(" where ") + APrefixo + QStringLiteral("CODIGOMODULO = ") + Inteiro(FCodigoModulo) +
           QStringLiteral(" and ") + APrefixo + QStringLiteral("SITUACAOMODULO = ") + Inteiro(tsmBloqueada);
}

// Joins the rows behind the mark: with AGrupos, rows (1, 1) and (1, 2) give
// "-CODIGOEMPRESA;CODIGOESTAB=(1;1);(1;2)". AGrupos needs a query with two columns. With no rows
// the result is empty, without the mark, so nothing is excluded.
QString TGerenteBloqueioBase::LerFixa(const QString& ASQL, const QString& AMarca, bool AGrupos) {
    if (nDMConexao_U::nDMConexao == nullptr) {
        return QString();
    }
    TDataSet* Dados = nUtilDB::AbrirSQLParams(ASQL, nullptr);
    // Frees the dataset on every way out, including an exception while the rows are read.
    struct TLibera {
        TDataSet*& D;
        ~TLibera() { nUtilDB::LiberarDataSet(D); }
    } Libera{Dados};
    QString Valores;
    for (; !Dados->Eof(); Dados->Next()) {
        const QString Primeiro = Dados->Fields()->Fields(0)->AsString();
        Valores += (Valores.isEmpty() ? QString() : QStringLiteral(";")) +
                   (AGrupos ? u'(' + Primeiro + u';' + Dados->Fields()->Fields(1)->AsString() + u')' : Primeiro);
    }
    return Valores.isEmpty() ? QString() : AMarca + Valores;
}

TSituacaoModulo TGerenteBloqueioEmpresa::GetSituacao() {
    const std::optional<Integer> Empresa = ParametroSelecao(QStringLiteral("CodigoEmpresa"));
    // Nothing selected gives unknown without touching the remembered values, so returning to the
    // same company needs no new query.
    if (!Empresa || *Empresa == 0) {
        return tsmDesconhecida;
    }
    if (*Empresa != FOldEmpresa) {
        // The situation of the whole company is read from the row of establishment 1.
        LerSituacao(*Empresa, 1);
        // Set after the read, so if the query throws, the old key stays and the next call tries
        // again. While the company stays the same, a change in the table is not noticed.
        FOldEmpresa = *Empresa;
    }
    return FOldSituacao;
}

QString TGerenteBloqueioEmpresa::GetFixa() {
    return LerFixa(QStringLiteral(" select CodigoEmpresa  from situacaomodulo ") + FiltroModulo(QString()),
                   QStringLiteral("-CODIGOEMPRESA="), false);
}

TSituacaoModulo TGerenteBloqueioEmpresaEstab::GetSituacao() {
    const std::optional<Integer> Empresa = ParametroSelecao(QStringLiteral("CodigoEmpresa"));
    const std::optional<Integer> Estab = ParametroSelecao(QStringLiteral("CodigoEstab"));
    // Both keys are required here; a company without an establishment is still unknown.
    if (!Empresa || !Estab || *Empresa == 0 || *Estab == 0) {
        return tsmDesconhecida;
    }
    // A change of either key forces a new read, since establishment 1 of two companies has two
    // different rows.
    if (*Empresa != FOldEmpresa || *Estab != FOldEstab) {
        LerSituacao(*Empresa, *Estab);
        FOldEmpresa = *Empresa;
        FOldEstab = *Estab;
    }
    return FOldSituacao;
}

QString TGerenteBloqueioEmpresaEstab::GetFixa() {
    return LerFixa(QStringLiteral(" select CodigoEmpresa, CodigoEstab  from situacaomodulo ") + FiltroModulo(QString()),
                   QStringLiteral("-CODIGOEMPRESA;CODIGOESTAB="), true);
}

QString TGerenteBloqueioEscritorio::GetFixa() {
    // This module filters by financial person, so the blocked establishments are translated:
    // SITUACAOMODULO leads to ESTAB, whose federal registration finds the matching
    // PESSOAFINANCEIRO. An establishment without such a person adds nothing to the list.
    return LerFixa(QStringLiteral(" select P.CODIGOPESSOAFIN  from SITUACAOMODULO S  join ESTAB E  on E.CODIGOEMPRESA = "
                                  "S.CODIGOEMPRESA  and E.CODIGOESTAB = S.CODIGOESTAB  join PESSOAFINANCEIRO P  on "
                                  "P.INSCFEDERAL = E.INSCRFEDERAL ") +
                       FiltroModulo(QStringLiteral("S.")),
                   QStringLiteral("-CODIGOPESSOAFIN="), false);
}

// Every call builds a new manager, with nothing carried over from an earlier one. Modules without
// a case of their own are checked by company and establishment.
std::shared_ptr<IGerenteBloqueio> TFabricaGerenteBloqueio::GetGerente(Integer AModulo) {
    const Integer Codigo = AModulo + 1;
    switch (AModulo) {
        case ModuloEmpresa:
            return std::make_shared<TGerenteBloqueioEmpresa>(Codigo);
        case ModuloEscritorio:
            return std::make_shared<TGerenteBloqueioEscritorio>(Codigo);
        default:
            return std::make_shared<TGerenteBloqueioEmpresaEstab>(Codigo);
    }
}

std::shared_ptr<IGerenteBloqueio> TFabricaGerenteBloqueio::GetGerente() {
    return GetGerente(static_cast<Integer>(nUtilModulo::PegarModuloAtual()));
}

// --- Facade --------------------------------------------------------------------------------------

namespace {
TnUtilBloqueioModulo* Instancia = nullptr;
}

// The manager is chosen by the module current at this moment, so the facade should not be created
// before that module is set.
TnUtilBloqueioModulo::TnUtilBloqueioModulo() : FGerenteBloqueio(TFabricaGerenteBloqueio::GetGerente()) {}

// Takes a ready manager and bypasses the factory and the current module.
TnUtilBloqueioModulo::TnUtilBloqueioModulo(std::shared_ptr<IGerenteBloqueio> AGerente)
    : FGerenteBloqueio(std::move(AGerente)) {}

TnUtilBloqueioModulo::~TnUtilBloqueioModulo() {
    // An instance built directly is not Instancia and must not unregister the shared one.
    if (Instancia == this) {
        nUtil::RemoverUtilitario(this);
        Instancia = nullptr;
    }
}

// Blocked leaves queries alone usable; restricted refuses registration objects and actions of the
// utilities category. The default branch includes unknown, which the managers return without a
// selected company, so objects stay allowed then.
bool TnUtilBloqueioModulo::ObjetoAutorizado(TnTipoObjeto ATipoObjeto, TComponent* AAction) {
    switch (GetSituacaoEstabelecimento()) {
        case tsmBloqueada:
            return ATipoObjeto == ntoConsulta;
        case tsmRestrita:
            return ATipoObjeto != ntoCadastro && !nUtilBloqueioModulo_U::EhCategoriaUtilitarios(AAction);
        default:
            return true;
    }
}

namespace nUtilBloqueioModulo_U {

TnUtilBloqueioModulo* PegarUtilBloqueioModulo() {
    return Instancia != nullptr ? Instancia : nUtil::CriarUtilitario(Instancia);
}

bool EhCategoriaUtilitarios(TComponent* AAction) {
    const auto* Action = dynamic_cast<TnAction*>(AAction);
    // Covers a null action as well as a component of another class; neither counts as a utility.
    if (Action == nullptr) {
        return false;
    }
    QString Categoria = Action->Category();
    Categoria.replace(u'/', u'\\');
    // Only the first level of the path counts, with either slash: "Utilitários/Backup" qualifies,
    // "Cadastros\Utilitários" does not. Accents and case are removed before the comparison.
    const QString Primeira = Categoria.section(u'\\', 0, 0);
    return nUtil::RemoverAcentos(Primeira).toLower().contains(QStringLiteral("utilitarios"));
}

void InstalarGanchos() {
    // The hooks fetch the facade when they run, not now, so installing them does not yet fix the
    // manager to a module.
    GanchoSituacaoEstabelecimento.Definir(
        [] { return static_cast<Integer>(PegarUtilBloqueioModulo()->GetSituacaoEstabelecimento()); });
    GanchoMensagemRestricao.Definir([] { return PegarUtilBloqueioModulo()->GetMensagemRestricao(); });
    GanchoObjetoAutorizado.Definir([](TnTipoObjeto ATipo, TComponent* AAction) {
        return PegarUtilBloqueioModulo()->ObjetoAutorizado(ATipo, AAction);
    });
}

}  // namespace nUtilBloqueioModulo_U
