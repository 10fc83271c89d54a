#pragma once
// TnSQLDataSet: the dataset behind the table data modules and client datasets. Over TnFDQuery it
// logs opens, fetches and executions (general and summary logs, statement keys, row counts),
// repairs parameter-type errors (FDCode 338) by giving the parameter back its prepared type,
// switches the connection's default transaction to read-write around its own writes, caches
// FieldByName, makes every field writable after open and lets OnGetFieldData see and replace
// each fetched value. docs/data-query.md tells the story.
//
//   TnSQLDataSet DS;
//   DS.SetSQLConnection(&Con);
//   DS.SetCommandText("insert into T (A) values (:A)");
//   DS.ParamByName("A")->SetAsInteger(1);
//   DS.ExecSQL();          // "ES: ..." and "ES. 1", one summary line; read-write for the statement
//
// Threads: a dataset is used by one thread at a time; ContadorFieldByName is safe for any.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "data/connection/nFDQuery_U.h"

// Sender, field, the value as bytes (Windows-1252 text, numbers as decimal text with "."), and
// whether the field has a value; the handler may change both.
using TnGetFieldDataEvent = TEvent<void(TDataSet* Sender, TField* Field, QByteArray& Buffer, bool& HasValue)>;

namespace nSQLDataSet_U {
// FieldByName calls in internal-use mode.
extern std::atomic<Cardinal> ContadorFieldByName;
// When Buffer is not empty and the field's definition enciphers: Buffer (up to a zero byte)
// deciphered with the field key, numbers in numeric mode, becomes the whole value. A value that
// does not decipher into the field's type makes HasValue False; a field key that is not
// configured raises ECriptoSemChave.
void DescriptografarCampo(TField* Field, QByteArray& Buffer, bool& HasValue);
}  // namespace nSQLDataSet_U

class TnSQLDataSet : public TnFDQuery {
    TARNEX_CLASS(TnSQLDataSet, TnFDQuery)
public:
    explicit TnSQLDataSet(TComponent* AOwner = nullptr);
    ~TnSQLDataSet() override;

    // Called for every fetched value of a text, number or bytes field (null ones included, with
    // an empty buffer and HasValue False); what it leaves replaces the value, converted back to
    // the field's type (a text the type cannot hold makes the field raise when read).
    TnGetFieldDataEvent OnGetFieldData;
    // The handler in place before deciphering was chained in.
    TnGetFieldDataEvent FOnDeCriptoGetFieldData;
    // A condition that selects no row, kept for the table data module.
    QString WhereNaoTrazNada;
    // While True the dataset streams its persistent fields as its own children.
    bool EmGravacao = false;
    // True: scrolling does not notify the progress hook.
    bool IgnorarProgRadial = false;

    // The cached field of that name (exact, then upper-cased), else the platform's lookup, which
    // raises for a name that is no field; a found field is cached under the name as written.
    // The cache lives while the dataset is open and is cleared at every field-list change.
    TField* FieldByName(const QString& FieldName);
    // The field-map object (filled through TnFieldMapper); the dataset owns it.
    TObject* Map() const { return FMap.get(); }
    void SetMap(TObject* Value);
    void MapFree();

    // Logged, with parameter-type repair and the read-write switch; the rows affected.
    Integer ExecSQL(bool ExecDirect = false) override;
    // Logged ("ET").
    Integer PSExecuteStatement(const QString& SQL, const TParams* Params,
                               std::unique_ptr<TDataSet>* ResultSet = nullptr) override;
    // The own transaction, else the connection's default one, read-write from the start to the
    // end (read-only again afterwards, also when the end raises).
    void PSStartTransaction() override;
    void PSEndTransaction(bool Commit) override;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // The OnGetFieldData that deciphers (the table data module chains it in for browse forms,
    // keeping the handler before it in FOnDeCriptoGetFieldData): that handler first, then
    // nSQLDataSet_U::DescriptografarCampo.
    virtual void FieldDeCriptografarGetFieldDataEvent(TDataSet* Sender, TField* Field, QByteArray& Buffer,
                                                      bool& HasValue);

protected:
    void OpenCursor(bool InfoQuery) override;
    void CloseCursor() override;
    bool InternalFetchMore() override;
    void InternalInitFieldDefs() override;
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override;
    void DoAfterOpen() override;
    void DoAfterScroll() override;
    void DoAfterRefresh() override;
    void RowFetched(TRecordValues& Row) override;
    // "BCD overflow" names the table: "Erro ao carregar os dados, da tabela: " + table + ...
    const QVariant& FieldDataError(const TField* Field, const QVariant& Stored) const override;

    // One fetched value on its way into the record (FieldNo from 1): OnGetFieldData sees it.
    // False when the field has no value.
    virtual bool GetFieldData(Integer FieldNo, QVariant& Value);

    // The current record's stored values as text, each padded to its field's display width and
    // joined with "|", read without the fields' getters: the log never raises where the program
    // does not (a value a field cannot hold fails when the field is read). "" without a record.
    QString RegistroBrutoParaTexto() const;

    // The one-line log text of the command with its parameters, and its key ("0000000000").
    QString TextoLog() const;
    QString ChaveLog() const;

private:
    // The previous cursor's GR summary: rows scrolled, fetch time.
    void LogarResumoRegistros();
    void LimparCacheCampos();

    TnTempo FTempo;
    // Rows scrolled over in the current cursor; -1 after a failed open.
    Integer ContadorRegistros = 0;
    // The cursor's GR summary is still to be written.
    bool FResumoPendente = false;
    QHash<QString, TField*> FFieldPosition;
    // The field of each slot, for GetFieldData (built at the first fetched row, cleared with the
    // name cache).
    std::vector<TField*> FCamposPorSlot;
    std::unique_ptr<TObject> FMap;
};
