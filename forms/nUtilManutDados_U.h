#pragma once
// TnUtilManutDados: bulk maintenance of a table module's records. A second instance of the module
// ("<Class>_Manut", on demand, in a grid record form) holds only the filtered records; changes
// stay in its client dataset until saved. Tools: copy the chosen fields of the current record to
// every record (Ctrl+Q), delete every record shown (Ctrl+Alt+D), revert the record (Ctrl+U) or
// every change (Ctrl+Alt+W), save all in transaction slices of 501 records (Ctrl+Alt+S).
//
//   TnUtilManutDados Manut(QStringLiteral("TdmCadCliente"), Dlg->Filtro());
//   Manut.Form()->ShowModal();
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/db/DataSet.h"
#include "platform/db/Provider.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Forms.h"

class TClientDataSet;
class TnAction;
class TnClientDataSet;
class TnDBGrid;
class TnDM;
class TnDMClientDataSet;
class TnFrmCadGrid;
class TnFraProgresso;

// A value being copied.
struct TnCopiaDado {
    QString NomeCampo;
    QVariant ValorCampo;
};

class TnUtilManutDados {
public:
    // The maintenance module of class AClassName and its grid form, the filter's records fetched.
    TnUtilManutDados(const QString& AClassName, const QString& AFiltro);
    // The module released (LiberarDM).
    ~TnUtilManutDados();
    TnUtilManutDados(const TnUtilManutDados&) = delete;
    TnUtilManutDados& operator=(const TnUtilManutDados&) = delete;

    TnDM* DMManutDados() const { return FDMManutDados; }
    TnFrmCadGrid* Form() const { return FForm; }
    TnClientDataSet* ClientDataSetManut() const { return FClientDataSetManut; }

    void AtualizarAcoes();
    void CopiarTodosExecute(TObject* Sender);
    void ExcluirTodosExecute(TObject* Sender);
    void SalvarExecute(TObject* Sender);
    void CancelarRegistroExecute(TObject* Sender);
    void CancelarTodasExecute(TObject* Sender);
    void CancelarCopiaClick(TObject* Sender);
    // Pending changes saved in slices; on error the slice rolled back and the error raised. The
    // records of slices already committed leave the change log at once.
    void AplicarAlteracoes();
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // The field names chosen for the copy (the choice dialog; empty when cancelled).
    QStringList EscolherCampos();
    // The row style of the grid: 0 plain, 1 bold green (changed), 2 bold red (being deleted); of
    // record ARecNo, the current one when 0.
    Integer EstiloLinha(bool ALinhaSelecionada, Integer ARecNo = 0) const;
    // The grid's cell painting in the row's style.
    void DBGridDrawDataCell(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State);

    TnAction* ActCopiarTodos = nullptr;
    TnAction* ActCancelarRegistro = nullptr;
    TnAction* ActCancelarTodas = nullptr;
    TnAction* ActSalvar = nullptr;
    TnAction* ActExcluirTodos = nullptr;

    // Outermost commits of the last AplicarAlteracoes.
    Integer CommitsUltimaGravacao() const { return FCommits; }

private:
    // The module's set-up after its creation (its form, tools, handlers, the filter's records).
    void Configurar(const QString& AClassName, const QString& AFiltro);
    void CriarAcoes();
    void ProviderBeforeUpdateRecord(TObject* Sender, TDataSet* SourceDS, TClientDataSet* DeltaDS,
                                    TUpdateKind UpdateKind, bool& Applied);
    QString ChaveAtual() const;
    // A circular progress frame shown on the screen's active form (the grid form when none).
    std::unique_ptr<TnFraProgresso> NovoProgresso(const QString& ATexto);
    void ClientDataSetBeforeInsert(TDataSet* DataSet);
    void ClientDataSetBeforeDelete(TDataSet* DataSet);
    void ClientDataSetAfterDelete(TDataSet* DataSet);
    void ClientDataSetAfterPost(TDataSet* DataSet);
    void ClientDataSetAfterScroll(TDataSet* DataSet);
    void ExcluirReconcileError(TClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind,
                               TReconcileAction& Action);

    TnDM* FDMManutDados = nullptr;
    TnFrmCadGrid* FForm = nullptr;
    TnClientDataSet* FClientDataSetManut = nullptr;
    TnDBGrid* FDBGridManut = nullptr;
    std::vector<TnCopiaDado> FDadosCopiados;
    TDataSetNotifyEvent FAfterPost, FAfterScrool, FBeforeDelete, FAfterDelete;
    TCloseQueryEvent FOnCloseEvent;
    QString FFiltro;
    bool FHouveramErros = false;
    bool FCancelar = false;
    Integer FContTransactionData = 0;
    Integer FCommits = 0;
    TBeforeUpdateRecordEvent FOriginalBeforeUpdateRecord;
    bool FDemonstrarEmVermelhoNegrito = false;
    bool FDemonstrarTudoVermelhoNegrito = false;
    // Records committed by the slices of the save under way.
    Integer FConfirmados = 0;
};
