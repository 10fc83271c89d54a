#pragma once
// The document robot's fixture: the configuration tables with one configuration (action
// "actDARF", group 3, tax 10, category "Guias"), the attributes that match it, the portal
// services answered for one scope (uploads counted), and the filling of the portal page before
// OK.
#include <QString>
#include <QStringList>

#include "frames/nFraControle_U.h"
#include "platform/widgets/ComCtrls.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile2.h"

namespace testutil {

inline const QStringList TabelasRobo = {
    "create table {s}TAMSAATIVIDADEPESQUISAZUVI (CODIGOPESQUISA integer, CATEGORIAPAPIRA varchar(40))",
    "create table {s}PESQUISA (CODIGOPESQUISA integer, CODIGOGRUPOIMPOSTO integer, CODIGOIMPOSTO integer)",
    "create table {s}PESQUISAMENU (CODIGOPESQUISA integer, MENUTARNEX varchar(60))",
    "insert into {s}TAMSAATIVIDADEPESQUISAZUVI values (5, 'Guias')",
    "insert into {s}PESQUISA values (5, 3, 10)",
    "insert into {s}PESQUISAMENU values (5, 'actDARF')",
};

inline const QString AtributoDarf = QStringLiteral(
    "{\"Action\":\"actDARF\",\"CodigoGrupoImposto\":\"3\",\"InscrFederal\":\"12.345.678/0001-95\"}");

// Portal version 2 with the types "Nota" and "Guias", an upload that only counts, the robot
// active and tax group 3 named "Federais".
class TPortalRobo {
public:
    static inline int Uploads = 0;
    TPortalRobo() {
        Uploads = 0;
        npqEnvioPortal::PegarVersao.Definir([] { return Integer(2); });
        npqEnvioPortal::PegarTiposDocumento.Definir([](QStringList& L, bool, bool) {
            L << QStringLiteral("Nota=1") << QStringLiteral("Guias=Guias");
        });
        npqEnvioPortal::EnviarDocumento.Definir([](const npqEnvioPortal::TDocumento&) { ++Uploads; });
        npqEnvioPortal::RoboAtivo.Definir([] { return true; });
        npqEnvioPortal::NomeGrupoImposto.Definir(
            [](const QString& C) { return C == u"3" ? QStringLiteral("Federais") : QStringLiteral("?"); });
    }
    ~TPortalRobo() {
        npqEnvioPortal::PegarVersao.Limpar();
        npqEnvioPortal::PegarTiposDocumento.Limpar();
        npqEnvioPortal::EnviarDocumento.Limpar();
        npqEnvioPortal::RoboAtivo.Limpar();
        npqEnvioPortal::NomeGrupoImposto.Limpar();
    }
    TPortalRobo(const TPortalRobo&) = delete;
    TPortalRobo& operator=(const TPortalRobo&) = delete;
};

// The portal page's description and company codes 1 / 1, as a send needs them.
inline void PreencherPaginaPortal(TfrmnpqExport& F) {
    TfrmnpqExport::Campo(F.TabSheetPapira, QString::fromUtf8("Descrição"))->SetText(QStringLiteral("d"));
    TfrmnpqExport::Campo(F.TabSheetPapira, QStringLiteral("CodigoEmpresa"))->SetText(QStringLiteral("1"));
    TfrmnpqExport::Campo(F.TabSheetPapira, QStringLiteral("CodigoEstab"))->SetText(QStringLiteral("1"));
}

}  // namespace testutil
