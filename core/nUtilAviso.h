#pragma once
// The user notices: the notice service (TnUtilAviso) that the users-and-rights subsystem
// registers at start, what a form asks of its data module (InDMForm), and the hook through which
// the selection module hands over the current notice key values. Forms and data modules reach
// them here, below both.
//
//   nUtilAviso::DefinirUtilAviso(&Servico);                 // at start; nullptr: no notices
//   if (TnUtilAviso* S = nUtilAviso::PegarUtilAviso()) Avisos = S->PegarAvisos(Hash, '1', ...);
//
// Main thread only.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/nUtil/Ganchos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TObject;

// One user notice.
struct TnAviso {
    Int64 Codigo = 0;
    QString Mensagem;
    // The moment asked for ("1", "2", ...).
    QChar Quando;
};
using TnAvisos = QList<TnAviso>;

// The notice key values of the main form's selection (or of a data module): two codes and a period.
struct TnValoresAviso {
    Integer Codigo1 = 0;
    Integer Codigo2 = 0;
    TDateTime Inicio;
    TDateTime Fim;
};

// The user-notice service; the users-and-rights subsystem registers its implementation at start.
class TnUtilAviso {
public:
    virtual ~TnUtilAviso() = default;
    // The notices for the object (an action's hash), moment, codes and period; AFim 0: no end.
    virtual TnAvisos PegarAvisos(Int64 AObjeto, QChar AQuando, Integer ACodigo1, Integer ACodigo2,
                                 TDateTime AInicio, TDateTime AFim) = 0;
    // Shows the notices' messages, joined by blank lines, with the buttons; the chosen button.
    virtual Integer ShowAvisos(const TnAvisos& AAvisos, const QStringList& ABotoes, Integer ABotaoPadrao) = 0;
    // The notice key values of a data module (read through its PegarValor); all zero here.
    virtual TnValoresAviso PegarValoresDM(TObject* ADM);
};

// What a form asks of its data module (the framework's data modules implement it).
class InDMForm {
public:
    virtual ~InDMForm() = default;
    // The notices to show at the moment ("1": opening, handed out once per data module).
    virtual TnAvisos PegarAviso(QChar AQuando) = 0;
    // The data module's form is being destroyed.
    virtual void DoFormDestroy(TObject* ASender) = 0;
};

namespace nUtilAviso {
// The registered notice service (not owned); nullptr, so no notices, until one is registered.
TnUtilAviso* PegarUtilAviso();
void DefinirUtilAviso(TnUtilAviso* AServico);

// Filled by the selection module: the current notice key values of the main form's selection.
inline constinit nUtil::TGanchoRotina<TnValoresAviso()> GanchoPegarValoresSelecao;
// The hook's values; all zero while it is empty (no selection module).
TnValoresAviso PegarValoresSelecao();
}  // namespace nUtilAviso
