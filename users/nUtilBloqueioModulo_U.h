#pragma once
// Module blocking per company: the state of the current module for the selected company (and
// establishment) in table SITUACAOMODULO, its reason, the fixed filter that keeps blocked
// companies out of a selection, and whether an object may be used.
//
//   TnUtilBloqueioModulo* B = nUtilBloqueioModulo_U::PegarUtilBloqueioModulo();
//   if (B->GetSituacaoEstabelecimento() == tsmBloqueada) ... B->GetMensagemRestricao() ...
//   Selecao->FixaBloqueio = B->GetFiltroFixa();          // "-CODIGOEMPRESA=3;17;20"
//
// The current company and establishment are the selection's "CodigoEmpresa" and "CodigoEstab"
// (0 when missing or null). A manager caches the state of the last company read and asks the
// database again only when the selected company changes; a company without a row of the module
// counts as tsmDesconhecida with an empty reason, cached as well. Main thread only.
#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "datamodules/nDMSelecao_U.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TComponent;

class IGerenteBloqueio {
public:
    virtual ~IGerenteBloqueio() = default;
    virtual TSituacaoModulo GetSituacao() = 0;
    virtual QString GetFixa() = 0;
    virtual QString GetMensagemRestricao() = 0;
};

// State cached for one key (company, establishment or office client).
class TGerenteBloqueioBase : public IGerenteBloqueio {
public:
    QString GetMensagemRestricao() override { return FOldMotivo; }

protected:
    explicit TGerenteBloqueioBase(Integer AModulo) : FCodigoModulo(AModulo) {}
    // Reads the state of the company and establishment; no row: tsmDesconhecida, empty reason.
    void LerSituacao(Integer AEmpresa, Integer AEstab);
    // AMarca + the rows of the query joined by ";" (AGrupos: "(" first ";" second ")"); empty
    // without rows or without the connection module.
    QString LerFixa(const QString& ASQL, const QString& AMarca, bool AGrupos);
    QString FiltroModulo(const QString& APrefixo) const;

    Integer FCodigoModulo;
    TSituacaoModulo FOldSituacao = tsmDesconhecida;
    QString FOldMotivo;
};

class TGerenteBloqueioEmpresa : public TGerenteBloqueioBase {
public:
    explicit TGerenteBloqueioEmpresa(Integer AModulo) : TGerenteBloqueioBase(AModulo) {}
    TSituacaoModulo GetSituacao() override;
    QString GetFixa() override;

private:
    Integer FOldEmpresa = 0;
};

class TGerenteBloqueioEmpresaEstab : public TGerenteBloqueioBase {
public:
    explicit TGerenteBloqueioEmpresaEstab(Integer AModulo) : TGerenteBloqueioBase(AModulo) {}
    TSituacaoModulo GetSituacao() override;
    QString GetFixa() override;

private:
    Integer FOldEmpresa = 0;
    Integer FOldEstab = 0;
};

// Per client of the office: no state, only the filter of blocked clients.
class TGerenteBloqueioEscritorio : public TGerenteBloqueioBase {
public:
    explicit TGerenteBloqueioEscritorio(Integer AModulo) : TGerenteBloqueioBase(AModulo) {}
    TSituacaoModulo GetSituacao() override { return tsmDesconhecida; }
    QString GetFixa() override;
};

class TFabricaGerenteBloqueio {
public:
    // By the module ordinal: 2 per company, 7 per office client, any other per company and
    // establishment; the module code is the ordinal + 1.
    static std::shared_ptr<IGerenteBloqueio> GetGerente(Integer AModulo);
    // The same for the running program's module.
    static std::shared_ptr<IGerenteBloqueio> GetGerente();
};

class TnUtilBloqueioModulo : public TObject {
public:
    // The manager of the running program's module.
    TnUtilBloqueioModulo();
    // With the given manager (tests).
    explicit TnUtilBloqueioModulo(std::shared_ptr<IGerenteBloqueio> AGerente);
    ~TnUtilBloqueioModulo() override;
    const char* ClassName() const override { return "TnUtilBloqueioModulo"; }

    QString GetFiltroFixa() { return FGerenteBloqueio->GetFixa(); }
    QString GetMensagemRestricao() { return FGerenteBloqueio->GetMensagemRestricao(); }
    TSituacaoModulo GetSituacaoEstabelecimento() { return FGerenteBloqueio->GetSituacao(); }
    // Blocked: only query forms; restricted: no record forms and nothing under a utilities
    // category; otherwise everything.
    bool ObjetoAutorizado(TnTipoObjeto ATipoObjeto, TComponent* AAction);

private:
    std::shared_ptr<IGerenteBloqueio> FGerenteBloqueio;
};

namespace nUtilBloqueioModulo_U {
// The process's facade, made on first use through nUtil::CriarUtilitario.
TnUtilBloqueioModulo* PegarUtilBloqueioModulo();
// Whether the action's category lies under a utilities category ("15 Utilitários\..."; accents,
// case and "/" or "\" ignored); false without an action.
bool EhCategoriaUtilitarios(TComponent* AAction);
// Fills the selection's and the form factory's blocking hooks with the facade.
void InstalarGanchos();
}  // namespace nUtilBloqueioModulo_U
