#pragma once
// The portal services the export dialog calls. The sending subsystem fills them with its portal
// clients; while EnviarDocumento is empty the dialog keeps its portal pages hidden.
//
//   npqEnvioPortal::EnviarDocumento.Definir(&MeuEnvio);
//   npqEnvioPortal::PortalDisponivel();   // true
//
// Lists are texts whose entries are joined by Separador.
#include <QString>
#include <QStringList>

#include "core/nUtil/Ganchos.h"
#include "platform/rtl/Types.h"
#include "viewer/npqTypes.h"

class IReportPreview;
class TnpqPowerParam;
class TnpqPowerQuery;

namespace npqEnvioPortal {

inline const QString Separador = QStringLiteral("{__Separador__}");

// The generation of the document portal: 1 or 2 (an empty hook counts as 2).
inline constinit nUtil::TGanchoRotina<Integer()> PegarVersao;
// The publication types as "name=value" lines; raises on a failed fetch. AUsarCache: the
// client's cached list may answer; AColaboracao: the collaboration portal's types.
inline constinit nUtil::TGanchoRotina<void(QStringList& ALista, bool AUsarCache, bool AColaboracao)>
    PegarTiposDocumento;

// One publication, its lists joined by Separador.
struct TDocumento {
    QString Destinos;
    QString Assunto;
    QString Descricao;
    QString Arquivos;
    double Expiracao = 0;
    QString Tipo;
    QString Atributos;
    bool Colaboracao = false;
    QString Funcionarios;
};
// Uploads the documents; errors are raised.
inline constinit nUtil::TGanchoRotina<void(const TDocumento& ADocumento)> EnviarDocumento;

// The document robot takes portal publications (empty: inactive).
inline constinit nUtil::TGanchoRotina<bool()> RoboAtivo;
// The name of a tax group by its code.
inline constinit nUtil::TGanchoRotina<QString(const QString& ACodigo)> NomeGrupoImposto;
// The sending manager of a portal kind (nrwtePapira, nrwteNexalo) runs the publication of the
// report with the new portal flow; its answer is the publication's.
inline constinit nUtil::TGanchoRotina<bool(TnrwTipoEnvio ATipo, TnpqPowerQuery* ADefinicao,
                                           IReportPreview* APreview, TnpqPowerParam* AParametros)>
    GerenteEnvio;

// The portal pages can be used.
inline bool PortalDisponivel() {
    return EnviarDocumento.Atribuido();
}
// PegarVersao, 2 while it is empty.
inline Integer VersaoPortal() {
    return PegarVersao.Atribuido() ? PegarVersao() : 2;
}

}  // namespace npqEnvioPortal
