/*
 * Gives the query model its view of the program's database connections, which are TnSQLConnection
 * components looked up by component name. FindDatabase turns a name into a connected connection;
 * AddTable and GetTableNames start from it and stop when it yields null. AddTable opens a rowless
 * SELECT on the listed table and copies the column descriptions into a new table of the model.
 * Apart from the database, CheckCosult and CheckDicionario either test a name or let the user pick
 * one from a sorted list. The explorer methods answer null or false.
 */
#include "queryeditor/npq_DBX.h"

#include <QList>
#include <memory>

#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "core/nOperacoesClasse.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nUtilForm.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "query/npqClass/npqTables.h"
#include "ui/nFrm_U.h"
#include "ui/nInputDlg_U.h"
#include "viewer/nrwScapes.h"
#include "viewer/npqUtil.h"

namespace {

// The comma expression registers the class while the static objects are initialized. The constant
// exists only to trigger that call, so it is marked as possibly unused.
[[maybe_unused]] const bool DBXRegistered = (RegisterClasses({TnpqDBXDataModel::StaticClass()}), true);

QString ScapesFile() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("ESC-Sequencia.ini");
}

// A listed table name as a quoted identifier.
QString QuotedIdentifier(const QString& Name) {
    // An embedded quote would end the identifier early, so it is doubled: A"B becomes "A""B".
    QString Doubled = Name;
    Doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + Doubled + u'"';
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqDBXDataModel) {}

TnpqDBXDataModel::TnpqDBXDataModel(TComponent* AOwner) : TnpqModel(AOwner) {
    SetDatabaseType(npqDBX);
}

TnpqDBXDataModel::~TnpqDBXDataModel() = default;

void TnpqDBXDataModel::LoadScapes(TObject* _AScapesList) {
    // A null pointer or an object of another class fails the cast, and the call then does nothing.
    if (auto* List = dynamic_cast<TnrwScapesList*>(_AScapesList)) {
        List->LoadFromFile(ScapesFile());
    }
}

void TnpqDBXDataModel::SaveScapes(TObject* _AScapesList) {
    if (const auto* List = dynamic_cast<const TnrwScapesList*>(_AScapesList)) {
        List->SaveToFile(ScapesFile());
    }
}

namespace {

// A registered class offered as a consultation: forms and data modules of that kind, and every
// class of neither base.
bool IsConsultation(TClass Class) {
    if (!Class->InheritsFrom(TnFrm::StaticClass()) && !Class->InheritsFrom(TnDM::StaticClass())) {
        return true;
    }
    // Only classes derived from TnFrm or TnDM reach this line, so the object type is asked of them
    // alone.
    return nOperacoesClasse::De(Class).PegarTipoObjeto() == ntoConsulta;
}

}  // namespace

bool TnpqDBXDataModel::CheckCosult(QString& _AConsult, bool _ALookup) {
    if (!_ALookup) {
        // The argument carries the name without its first letter: "Cliente" is looked up as
        // "TCliente". A miss leaves by exception, so this branch has no false result.
        const QString ClassName = QStringLiteral("T") + _AConsult;
        if (nUtilForm::AcharClasse(ClassName) == nullptr) {
            throw EnClassNotFound(QStringLiteral("Formulário '%1' não encontrado!").arg(ClassName));
        }
        return true;
    }
    TStringList Names;
    for (TClass Class : nUtilForm::ListaClasses()) {
        if (Class != nullptr && IsConsultation(Class)) {
            // Dropping the first letter undoes the "T" prefix of the branch above, so a class
            // TCliente picked here passes the later check as "Cliente".
            Names.Add(Class->ClassName().mid(1));
        }
    }
    Names.Sort();
    // The dialog works on a copy, so cancelling leaves the caller's name as it was.
    QString Chosen = _AConsult;
    if (!nDialogs::nListBoxDlgStrings(QStringLiteral("Consultas"), Names, Chosen)) {
        return false;
    }
    _AConsult = Chosen;
    return true;
}

bool TnpqDBXDataModel::CheckDicionario(QString& _ADicionario, bool _ALookup) {
    TnFieldsClassInfo* Dictionary = nUtilDicionario::FieldsClassInfo();
    if (!_ALookup) {
        return Dictionary->Count() == 0 || Dictionary->FindClassInfo(_ADicionario) != nullptr;
    }
    const QString Separator = QStringLiteral(" - ");
    TStringList Entries;
    for (Integer I = 0; I < Dictionary->Count(); ++I) {
        const TField* Field = Dictionary->Fields(I);
        // A missing field still gets the separator and an empty label, so the entry can be split
        // like the others.
        Entries.Add(Dictionary->Strings(I) + Separator + (Field != nullptr ? Field->DisplayLabel() : QString()));
    }
    Entries.Sort();
    QString Chosen;
    for (Integer I = 0; I < Entries.Count(); ++I) {
        // Including the separator in the prefix makes the match cover the whole name: "COD" finds
        // "COD - Código" but not "CODIGO - Código". Without a match nothing is preselected.
        if (Entries.Strings(I).startsWith(_ADicionario + Separator, Qt::CaseInsensitive)) {
            Chosen = Entries.Strings(I);
            break;
        }
    }
    if (!nDialogs::nListBoxDlgStrings(QStringLiteral("Consultas"), Entries, Chosen)) {
        return false;
    }
    // The first separator ends the name, so a label may contain one itself: "COD - Valor - Total"
    // gives "COD".
    const qsizetype At = Chosen.indexOf(Separator);
    _ADicionario = At < 0 ? Chosen : Chosen.left(At);
    return true;
}

TDataSet* TnpqDBXDataModel::ExplorerItems() {
    return nullptr;
}

TDataSet* TnpqDBXDataModel::ExplorerQuery() {
    return nullptr;
}

TDataSet* TnpqDBXDataModel::ExplorerUpdate() {
    return nullptr;
}

bool TnpqDBXDataModel::ExplorerSetup(const QString& /*sDatabaseName*/, const QString& /*sTableName*/) {
    return false;
}

bool TnpqDBXDataModel::ExplorerExecute() {
    return false;
}

bool TnpqDBXDataModel::ExportQuery(TDataSet* cQuery, QString& sTableName, TnpqExportType eTableType,
                                   bool bShowResult) {
    return inherited::ExportQuery(cQuery, sTableName, eTableType, bShowResult);
}

void TnpqDBXDataModel::ListExportFormats(TStrings* List) {
    List->Clear();
}

QString TnpqDBXDataModel::LookupDatabaseName(const QString& /*sDatabaseName*/) {
    return QString();
}

TnSQLConnection* TnpqDBXDataModel::FindDatabase(const QString& sDatabaseName) {
    QList<TComponent*> Candidates;
    npqUtil::ListComponentsOfClass(TnSQLConnection::StaticClass(), Candidates);
    for (TComponent* C : Candidates) {
        if (C->Name().compare(sDatabaseName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // The unchecked cast relies on the candidates having been gathered for exactly this class.
        auto* Connection = static_cast<TnSQLConnection*>(C);
        // The first component with the name settles the search. If it is closed, a later connected
        // one of the same name is not tried.
        if (Connection->Connected()) {
            return Connection;
        }
        npqUtil::ShowMessageDlg(QStringLiteral("Error: The %1 database is not connected").arg(sDatabaseName), mtError,
                                TMsgDlgButtons{mbOK});
        return nullptr;
    }
    return nullptr;
}

Integer TnpqDBXDataModel::AddTable(const QString& sDatabaseName, const QString& sTableName) {
    TnSQLConnection* Connection = FindDatabase(sDatabaseName);
    if (Connection == nullptr) {
        return -1;
    }
    // Only a table the connection lists reaches the statement, as a quoted identifier.
    TStringList Names;
    // The true stands where GetTableNames passes SystemTables, so the table name is matched
    // against that wider list.
    Connection->GetTableNames(&Names, true);
    QString Listed;
    for (Integer I = 0; I < Names.Count() && Listed.isEmpty(); ++I) {
        if (Names.Strings(I).compare(sTableName, Qt::CaseInsensitive) == 0) {
            // Keeps the connection's own spelling, because a quoted identifier can be
            // case-sensitive: a request for "cliente" that finds "CLIENTE" selects from "CLIENTE".
            Listed = Names.Strings(I);
        }
    }
    if (Listed.isEmpty()) {
        return -1;
    }
    auto DataSet = std::make_unique<TnSQLDataSet>();
    DataSet->SetSQLConnection(Connection);
    // The condition matches no row, but the opened result still describes the columns, which is
    // what is needed here.
    DataSet->SetCommandText(QStringLiteral("SELECT * FROM ") + QuotedIdentifier(Listed) +
                            QStringLiteral(" WHERE 1 = 0"));
    DataSet->Open();
    // The model table gets the caller's spelling, not the listed one. A negative index skips the
    // field copy and is passed on to the caller.
    const Integer Index = CreateTable(sDatabaseName, sTableName, QString());
    if (Index >= 0) {
        TnpqTable* Table = Tables(Index);
        for (Integer F = 0; F < DataSet->FieldCount(); ++F) {
            const TField* Field = DataSet->Fields()->Fields(F);
            const Integer FI = Table->CreateField(Field->FieldName(), Field->FieldName(), Field->DataType(), Field->Size());
            if (FI < 0) {
                continue;
            }
            TnpqField* Created = Table->Fields(FI);
            Created->SetCaption(Field->FieldName());
            Created->SetAlignment(Field->Alignment());
            // The position is the column's place in the result, not a count of created fields: if
            // the second of three columns is refused, the others keep positions 0 and 2.
            Created->SetPosition(static_cast<Word>(F));
        }
    }
    DataSet->Close();
    return Index;
}

QString TnpqDBXDataModel::GetDatabaseName(TDataSet* cDataset) {
    return cDataset != nullptr ? npqUtil::GetDataSetDatabaseName(cDataset) : QString();
}

void TnpqDBXDataModel::GetDatabaseNames(TStrings* List) {
    QList<TComponent*> Candidates;
    npqUtil::ListComponentsOfClass(TnSQLConnection::StaticClass(), Candidates);
    for (TComponent* C : Candidates) {
        if (static_cast<TnSQLConnection*>(C)->Connected()) {
            List->Add(C->Name());
        }
    }
}

void TnpqDBXDataModel::GetTableNames(const QString& DatabaseName, const QString& /*Pattern*/, bool /*Extensions*/,
                                     bool SystemTables, TStrings* List) {
    // A closed connection has already been reported by FindDatabase; in both null cases List stays
    // untouched.
    TnSQLConnection* Connection = FindDatabase(DatabaseName);
    if (Connection == nullptr) {
        return;
    }
    Connection->GetTableNames(List, SystemTables);
    // The connection lists own objects (of every schema); the catalogue's own tables come from
    // the platform list. SQL Server and ODBC answer through their catalog query already.
    if (SystemTables && Connection->TipoCon() != TTipoCon::MSSQL && Connection->TipoCon() != TTipoCon::OpenOdbc) {
        TStringList System;
        // The qualified call picks the TFDConnection overload that takes object scopes and kinds.
        // It fills a separate list, so the entries already in List are kept whatever the call does
        // to its target.
        Connection->TFDConnection::GetTableNames(QString(), QString(), QString(), &System,
                                                 TFDPhysObjectScopes{osSystem}, TFDPhysTableKinds{tkTable, tkView},
                                                 false);
        List->AddStrings(System);
    }
}

void TnpqDBXDataModel::UpDateTable(Integer /*_ATableIndex*/) {}
