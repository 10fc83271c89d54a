/*
 * Copies a query's rows into a table of a local SQLite file and opens that table for use. Opening
 * and refreshing both end in CarregarDados, the former only while the table is closed. The load
 * derives column types from the query's fields, inserts the rows in batches and builds the unique
 * index last. FArquivo ties the steps together: it is empty until the first load, kept for later
 * loads and used by the destructor to delete the file.
 */
#include "data/datasets/nDMClientDataSetFDSQLite_U.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <sys/stat.h>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilMini/Modos.h"
#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nFDTable_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/db/FDQuery.h"
#include "platform/classes/StringList.h"

TARNEX_IMPLEMENT_CLASS(TnDMClientDataSetFDSQLite) {}

namespace {

// Rows per transaction: for 25,000 rows the loop commits after 10,000 and 20,000, and the commit
// after the loop writes the last 5,000.
constexpr Integer LinhasPorCommit = 10000;

// The declared type the SQLite driver reads back as the field's own type.
QString TipoSQLite(const TField* F) {
    const Integer Tamanho = F->Size();
    switch (F->DataType()) {
        case ftBoolean:
            return QStringLiteral("BOOLEAN");
        case ftShortint:
        case ftByte:
        case ftSmallint:
            return QStringLiteral("SMALLINT");
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            return QStringLiteral("INTEGER");
        case ftLargeint:
        case ftLongWord:
            return QStringLiteral("BIGINT");
        case ftSingle:
        case ftFloat:
        case ftExtended:
            return QStringLiteral("DOUBLE");
        case ftCurrency:
            return QStringLiteral("CURRENCY");
        case ftBCD:
        case ftFMTBcd: {
            const auto* N = dynamic_cast<const TBCDField*>(F);
            const auto* M = dynamic_cast<const TFMTBCDField*>(F);
            // For these types Size() is the scale: precision 15 with size 2 gives NUMERIC(15,2).
            // Without a known precision the column falls back to DOUBLE.
            const Integer Precisao = N != nullptr ? N->Precision() : (M != nullptr ? M->Precision() : 0);
            return Precisao > 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(Precisao).arg(Tamanho)
                                : QStringLiteral("DOUBLE");
        }
        case ftDate:
            return QStringLiteral("DATE");
        case ftTime:
            return QStringLiteral("TIME");
        case ftDateTime:
            return QStringLiteral("DATETIME");
        case ftTimeStamp:
            return QStringLiteral("TIMESTAMP");
        case ftString:
        case ftWideString:
        case ftFixedChar:
        case ftFixedWideChar:
        case ftGuid:
            // A size of zero means no declared limit, so the column becomes TEXT instead of
            // VARCHAR(0).
            return Tamanho > 0 ? QStringLiteral("VARCHAR(%1)").arg(Tamanho) : QStringLiteral("TEXT");
        case ftBytes:
        case ftVarBytes:
            return Tamanho > 0 ? QStringLiteral("VARBINARY(%1)").arg(Tamanho) : QStringLiteral("BLOB");
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
        case ftOraBlob:
            return QStringLiteral("BLOB");
        default:
            // Types not listed above, memos among them, are stored as text.
            return QStringLiteral("TEXT");
    }
}

// Quotes an identifier for SQLite and doubles inner quotes, so A"B becomes "A""B".
QString Nome(const QString& N) { return u'"' + QString(N).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// A new empty file of the module in a folder of the process's own (0700).
QString NovoArquivo() {
    const QString Pasta = QDir(nUtilMini::PegarDirTemp()).filePath(QStringLiteral("sqlite"));
    QDir().mkpath(Pasta);
    ::chmod(QFile::encodeName(Pasta).constData(), 0700);
    QTemporaryFile F(QDir(Pasta).filePath(QStringLiteral("DatabaseSQLite_XXXXXX.sdb")));
    // F goes out of scope on return while the file must stay for the connection; deleting it is
    // left to the module's destructor.
    F.setAutoRemove(false);
    if (!F.open())
        rtl::DatabaseError(QStringLiteral("Não foi possível criar o banco local em ") + Pasta);
    return F.fileName();
}

}  // namespace

TnDMClientDataSetFDSQLite::TnDMClientDataSetFDSQLite(TComponent* AOwner) : TnDMDataSet(AOwner) {
    // CarregarDados reads the query once from front to back, so earlier rows need not be kept.
    nSQLDataSet->FetchOptions()->SetUnidirectional(true);
    FDConnection = new TFDConnection(this);
    FDConnection->SetName(QStringLiteral("FDConnection"));
    FDConnection->SetDriverName(QStringLiteral("SQLite"));
    FDConnection->LoginPrompt = false;
    nFDTable = new TnFDTable(this);
    nFDTable->SetName(QStringLiteral("nFDTable"));
    nFDTable->SetConnection(FDConnection);
    nFDTable->PodeAlterarChave = false;
}

TnDMClientDataSetFDSQLite::~TnDMClientDataSetFDSQLite() {
    if (!FArquivo.isEmpty() && QFile::exists(FArquivo)) {
        // Table and connection are closed first, so that SQLite no longer holds the file when it
        // is removed.
        nFDTable->Close();
        FDConnection->Close();
        QFile::remove(FArquivo);
    }
}

void TnDMClientDataSetFDSQLite::Refresh() {
    TnDMDataSet::Refresh();
    // Loads even when nFDTable is already open, unlike nClientDataSetOpen.
    CarregarDados();
}

void TnDMClientDataSetFDSQLite::SetIgnorarProgRadial(bool Value) {
    TnDMDataSet::SetIgnorarProgRadial(Value);
    nFDTable->IgnorarProgRadial = Value;
}

void TnDMClientDataSetFDSQLite::nClientDataSetOpen() {
    TnDMDataSet::nClientDataSetOpen();
    // An open table keeps its rows, so a repeated open does not read the server again.
    if (!nFDTable->Active())
        CarregarDados();
}

QString TnDMClientDataSetFDSQLite::MontarIndiceUnico() {
    const TnOrdemSQL Ordem = nFDQuery_U::PegarIndicePeloOrderBy(nSQLDataSet->CommandText(), *nSQLDataSet);
    if (Ordem.Vazia())
        return QString();
    // During a load the table is closed at this point, so it later opens in the order the unique
    // index covers.
    nFDTable->SetIndexFieldNames(Ordem.Campos);
    const QString Tabela = nFDTable->TableName();
    return QStringLiteral("CREATE UNIQUE INDEX ix") + Tabela + u'_' + QString(Ordem.Campos).replace(u';', u'_') +
           QStringLiteral(" ON ") + Tabela + u'(' + QString(Ordem.Campos).replace(u';', u',') + QStringLiteral(");");
}

void TnDMClientDataSetFDSQLite::FDBatchMoveProgress(TObject* ASender) {
    try {
        // Errors of the progress hook stop in this method; otherwise a failing display would abort
        // the copy in CarregarDados.
        nUtil::AtualizarProgRadial(dynamic_cast<TComponent*>(ASender));
    } catch (const std::exception& E) {
        nUtil::LogarArquivoThread(QString::fromUtf8(E.what()), -1, QStringLiteral("ProgRadial_erro"));
    }
}

void TnDMClientDataSetFDSQLite::CarregarDados() {
    if (FArquivo.isEmpty()) {
        // Set once per module: later loads replace the table inside the same file.
        FArquivo = NovoArquivo();
        FDConnection->Params()->SetValue(QStringLiteral("Database"), FArquivo);
    }
    // The table must be closed before the SQLite table under it is dropped.
    nFDTable->Close();
    const QString Tabela = nFDTable->TableName();
    QString Indice;
    nSQLDataSet->Open();
    try {
        // The statement is built while the query is open but runs only after the rows are in.
        Indice = MontarIndiceUnico();
        QStringList Colunas, Marcas;
        std::vector<TField*> Campos;
        for (Integer I = 0; I < nSQLDataSet->FieldCount(); ++I) {
            TField* F = nSQLDataSet->Fields()->Fields(I);
            // Only fields delivered by the query get a column; calculated and lookup fields are
            // left out.
            if (F->FieldKind() != fkData)
                continue;
            Campos.push_back(F);
            Colunas << Nome(F->FieldName()) + u' ' + TipoSQLite(F);
            // Numbered after the push, so the markers run :P1, :P2 and so on in the order of
            // Campos. The insert loop fills the parameters by that position.
            Marcas << QStringLiteral(":P%1").arg(Campos.size());
        }
        FDConnection->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Nome(Tabela));
        FDConnection->ExecSQL(QStringLiteral("CREATE TABLE ") + Nome(Tabela) + u'(' + Colunas.join(QStringLiteral(", ")) + u')');
        // Local to this block, so the prepared insert is gone before the index is created and the
        // connection is closed.
        TFDQuery Inserir;
        Inserir.SetConnection(FDConnection);
        Inserir.SQL()->SetText(QStringLiteral("INSERT INTO ") + Nome(Tabela) + QStringLiteral(" VALUES (") +
                               Marcas.join(QStringLiteral(", ")) + u')');
        Inserir.Prepare();
        Integer Linhas = 0;
        FDConnection->StartTransaction();
        try {
            for (; !nSQLDataSet->Eof(); nSQLDataSet->Next()) {
                for (size_t I = 0; I < Campos.size(); ++I)
                    Inserir.Params()->Items(static_cast<int>(I))->SetValue(Campos[I]->Value());
                Inserir.ExecSQL();
                if (++Linhas % LinhasPorCommit == 0) {
                    FDConnection->Commit();
                    // Reported between two transactions, so none is open while the hook runs.
                    FDBatchMoveProgress(this);
                    FDConnection->StartTransaction();
                }
            }
            FDConnection->Commit();
        } catch (...) {
            // Between two batches no transaction is open, hence the test. Batches committed
            // earlier stay in the local file, but nFDTable remains closed.
            if (FDConnection->InTransaction())
                FDConnection->Rollback();
            throw;
        }
    } catch (...) {
        nSQLDataSet->Close();
        throw;
    }
    nSQLDataSet->Close();
    if (!Indice.isEmpty()) {
        try {
            FDConnection->ExecSQL(Indice);
        } catch (Exception& E) {
            // Repeated values in the ORDER BY columns make the unique index fail. The message is
            // extended in place and the same exception goes on; the rows are committed by then,
            // yet nFDTable stays closed.
            E.SetMessage(nDMClientDataSetFDSQLite_U::SOrderByUnico + E.Message());
            throw;
        }
    }
    FDConnection->Close();
    FDConnection->Open();
    nFDTable->Open();
}
