#pragma once
// The user-notice service: the office's notices of table AVISO for an object (an action's hash),
// a moment ("1" opening, "2" before saving or running, "4" before confirming the selection, "5"
// saved parameters), two key codes and a period, cached per key for the rest of the process, and
// the dialog that shows them with the caller's buttons.
//
//   TnUtilAvisoServico* S = nUtilAviso::PegarServicoAviso();
//   S->SetAtivarAviso(true);                                  // after a successful login
//   TnAvisos A = S->PegarAvisosTexto(Hash, u'2', "12", " ", "01/03/2024", "31/03/2024");
//   if (S->ShowAvisos(A, {"Continuar", "Parar"}, 0) != 0) return;   // the user stopped
//
// Arguments as texts: a single blank sets no condition, an empty code selects the notices of
// code 0 only, an empty or unreadable date stands for today. Main thread only.
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/nUtilAviso.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TnMessageForm;

class TnUtilAvisoServico : public TObject, public TnUtilAviso {
public:
    TnUtilAvisoServico();
    // Unregisters the service.
    ~TnUtilAvisoServico() override;

    // False at start: the database is read only while it is true (the login sets it).
    bool AtivarAviso() const { return FAtivarAviso; }
    void SetAtivarAviso(bool Value) { FAtivarAviso = Value; }

    // The cached answer, else (active, with a connection module, on the main thread) the notices
    // read from AVISO and cached, nil (empty) when none; errors give what was read, uncached.
    TnAvisos PegarAvisosTexto(Cardinal AObjeto, QChar AQuando, const QString& ACodigo1, const QString& ACodigo2,
                              const QString& ADataInicial, const QString& ADataFinal);
    // The query of PegarAvisosTexto.
    static QString MontarSQLAvisos(Cardinal AObjeto, QChar AQuando, const QString& ACodigo1,
                                   const QString& ACodigo2, const QString& ADataInicial, const QString& ADataFinal);
    // The key fields of the current module: code names and ";"-joined date candidates.
    static void PegarNomeCampos(QString& AFldCodigo1, QString& AFldCodigo2, QString& AFldDataInicial,
                                QString& AFldDataFinal);
    // The current values of the key fields and dates in a data module (TnDM), as texts.
    static void PegarValoresDMTexto(TObject* Sender, QString& ACodigo1, QString& ACodigo2, QString& ADataInicial,
                                    QString& ADataFinal);
    // How many keys the cache holds.
    qsizetype QuantidadeCache() const { return FDicAvisos.size(); }

    // The interface of core: codes 0 and a null date are "not given" (" ").
    TnAvisos PegarAvisos(Int64 AObjeto, QChar AQuando, Integer ACodigo1, Integer ACodigo2, TDateTime AInicio,
                         TDateTime AFim) override;
    // The index of the button chosen, -1 when the dialog is closed; the default without a dialog
    // for no notices or an empty text.
    Integer ShowAvisos(const TnAvisos& AAvisos, const QStringList& ABotoes, Integer ABotaoPadrao) override;
    TnValoresAviso PegarValoresDM(TObject* ADM) override;

private:
    bool FAtivarAviso = false;
    // Key text to notices; an empty list stands for nil (nothing matched).
    QHash<QString, TnAvisos> FDicAvisos;
};

namespace nUtilAviso {
// The process's service, created on first use and registered with core (DefinirUtilAviso).
TnUtilAvisoServico* PegarServicoAviso();
// The service when it exists (nothing created).
TnUtilAvisoServico* ServicoAvisoAtual();
}  // namespace nUtilAviso
