#pragma once
// TnSelecao: the user's selection and rights applied to SQL. It holds the selection parameters
// (company, establishment, period ...), the fixed filter (what the user may see) and the blocking
// filter (blocked companies), and adds their conditions to the SELECT of a table dataset
// (Abrir), to every statement the program prepares (DoSQLConverte, installed as the SQL hook of
// nUtil::PrepararSQL), and checks new records against the fixed filter (ChecarInclusao).
// docs/datamodules-selecao.md tells the story.
//
//   TnSelecao Sel;
//   Sel.SetFixa("CODIGOEMPRESA=1;2");
//   Sel.SetFixaBloqueio("-CODIGOEMPRESA=2");
//   QString SQL = "select CODIGOEMPRESA, NOME from CLIENTE";
//   Sel.DoSQLConverte(nullptr, SQL);
//   // "SELECT CODIGOEMPRESA, NOME  FROM CLIENTE WHERE ((CODIGOEMPRESA IN (1, 2))  AND NOT
//   //  (CODIGOEMPRESA IN (2))) \r\n"; a statement that does not name the field gets it when a
//   // table it reads has the column (read on the dataset's connection or SQLConnection).
//
// Filter texts: lines "[+][-]FIELD[;FIELD...]=interval text" separated by CR LF ("+" joins the
// entry with OR, "-" negates it; "null" in the values also admits null fields).
//
// Threads: the public operations serialise on one lock, so the hook may run on any thread; the
// interval texts read the process-wide format settings.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>

#include "data/datasets/nSelecaoIntf.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "platform/classes/Component.h"

class TDataSet;
class TFDConnection;
class TnSQLConnection;
class TParams;

// The per-field arrays of a filter entry; the combined list's copy shares them with its source
// entry, so types found once stay until the filter text is read again.
struct TnSelecaoCampos {
    // The fields as the current statement writes them (with its alias).
    QStringList CamposCompl;
    // Index of each field in the current dataset; -2 when found in a statement text only.
    QList<Integer> ixCampos;
    TnpqDnyATypeInclusionExV Tipos;
};

struct TnSelecaoFixaItem {
    // How many of the fields, from the first, the current dataset or statement has; 0: none.
    Integer Usar = 0;
    QStringList Campos;
    std::shared_ptr<TnSelecaoCampos> Dados;
    // The interval text of admitted values.
    QString Inclusao;
    bool EhOr = false;
    bool EhNot = false;
};
using TnSelecaoFixa = QList<TnSelecaoFixaItem>;

namespace nSelecao_U {
// The SQL operator of a parameter name "FIELD_WORD..." by its word (IGUAL, DIFERENTE, MAIOR,
// MAIORIGUAL, MENOR, MENORIGUAL, ISNULL, ISNOTNULL; case ignored); "=" for any other or none.
QString OperadorDoParametro(const QString& NomeParametro);
// The text before the parameter name's first "_".
QString CampoDoParametro(const QString& NomeParametro);
}  // namespace nSelecao_U

class TnSelecao : public TComponent, public ISelecao {
    TARNEX_CLASS(TnSelecao, TComponent)
public:
    explicit TnSelecao(TComponent* AOwner = nullptr);
    ~TnSelecao() override;

    // --- Properties -----------------------------------------------------------------------------
    TParams* Params() const override;
    // Copies Value into the owned list.
    void SetParams(TParams* Value);
    // The filter texts, written back one line per entry ("+" and "-" first, fields, "=", values).
    QString Fixa() const;
    void SetFixa(const QString& Value);
    QString FixaBloqueio() const;
    void SetFixaBloqueio(const QString& Value);
    bool UsaFixaBloqueio() const override { return FUsaFixaBloqueio; }
    // A changed value rebuilds the combined list.
    void SetUsaFixaBloqueio(bool Value) override;
    // The connection of the type queries (not owned).
    TnSQLConnection* SQLConnection() const { return FSQLConnection; }
    void SetSQLConnection(TnSQLConnection* Value);

    // --- Operations -----------------------------------------------------------------------------
    // The dataset is a client dataset (command text) or a TnFDQuery, TnSQLDataSet or TFDQuery
    // (SQL text); any other raises "TnSelecao.Abrir _ADataSet <class> que é incompatível." before
    // anything changes. Interval errors reach the caller.
    void Abrir(TDataSet* ADataSet, const QString& ASelecionar, const QString& AMasterSelecionar,
               const QString& AIndexSelecionar, bool AFixa, bool ACriarTodosSelecionar) override;
    // "TnSelecao.Atualizar _ADataSet <class> que é incompativel." for other classes.
    void Atualizar(TDataSet* ADataSet, const QString& ASelecionar) override;
    // EnDireitoUsuario "Você não possui direito de inclusão com o filtro: ..." when the current
    // record lies outside the combined filter (a null key field passes).
    void ChecarInclusao(TDataSet* ADataSet) override;
    // The SQL hook: adds the combined filter's conditions to every SELECT of the statement that
    // concerns the filtered fields (sub-selects and UNION parts included) and to UPDATE and
    // DELETE. Left alone: INSERT, CREATE/DROP/ALTER, statements of the data dictionary's modules
    // (owner class "TdicDD..."), everything while the combined list is empty.
    void DoSQLConverte(TDataSet* ADataSet, QString& ASQL);

    // --- Steps, public for the tests --------------------------------------------------------------
    // The combined list: the fixed entries, then the blocking ones while UsaFixaBloqueio is on.
    const TnSelecaoFixa& AllFixa() const { return FAllFixa; }
    const TnSelecaoFixa& ListaFixa() const { return FFixa; }
    const TnSelecaoFixa& ListaFixaBloqueio() const { return FFixaBloqueio; }
    // Finds the combined entries' fields in the dataset's fields, else in the statement's tokens
    // and in the columns of the tables it reads or writes; true when any entry applies.
    bool PrepararAllFixa(TDataSet* ADataSet, const QString& ASQL);
    // One SELECT (or UPDATE/DELETE) with the parameter and, with AFixa, the entries' conditions
    // added; empty when nothing is added.
    QString IncluirFiltros(const QString& ASQL, TParams* AParams, const QString& ASelecionar,
                           const QString& AMasterSelecionar, const QString& AIndexSelecionar, bool AFixa);
    // The columns of a table as GetFieldNames lists them on the connection, upper-cased; read
    // once per table and connection (a failed read is not kept).
    QSet<QString> CamposDaTabela(TFDConnection* AConexao, const QString& ASchema, const QString& ATabela);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void LerFiltro(TnSelecaoFixa& ALista, const QString& ATexto);
    void MontarAllFixa();
    void Converter(TDataSet* ADataSet, QString& ASQL, Integer ANivel, const QString& AOriginal);
    void ConverterSelectInterno(TDataSet* ADataSet, QString& ASQL, Integer ANivel, const QString& AOriginal);
    void ConverterSubSelects(QString& ASQL, Integer ANivel, const QString& AOriginal);
    void ConverterPartes(QString& ASQL, bool ABloco, Integer ANivel, const QString& AOriginal);
    void TipoDoBanco(const QString& ACampo, const QString& ASQL, TnpqTypeInclusionExV& ATipo);
    TFDConnection* ConexaoDe(TDataSet* ADataSet) const;

    mutable std::recursive_mutex FTrava;
    bool FUsaFixaBloqueio = true;
    std::unique_ptr<TParams> FParams;
    TnSelecaoFixa FFixa;
    TnSelecaoFixa FFixaBloqueio;
    TnSelecaoFixa FAllFixa;
    TnSQLConnection* FSQLConnection = nullptr;
    // The connection of the statement being converted (its columns are read there).
    TFDConnection* FConexaoAtual = nullptr;
    std::map<TFDConnection*, QHash<QString, QSet<QString>>> FCamposTabelas;
};
