/*
 * Prepares SQL text as it changes and reads a sort order back out of it. The constructor of
 * TnFDQuery puts its handler in the base class's change event, so a new text is rewritten once and
 * stored in place, and later opens use the stored result. PSGetDefaultOrder hands that text to a
 * token reader, which resolves the ORDER BY items against the dataset's fields and yields an index
 * list. The companion classes are thin layers over platform ones.
 */
#include "data/connection/nFDQuery_U.h"

#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/MemoriaCheck.h"
#include "platform/classes/SQLTokenizer.h"
#include "platform/classes/StringList.h"
#include "platform/db/Params.h"

// --- ORDER BY ---------------------------------------------------------------------------------------

QString TnOrdemSQL::ComoListaIndice() const {
    if (Campos.isEmpty()) {
        return QString();
    }
    const QStringList Descendentes = CamposDescendentes.split(u';', Qt::SkipEmptyParts);
    QStringList Itens;
    for (const QString& Campo : Campos.split(u';', Qt::SkipEmptyParts)) {
        // Campos "A;B" with CamposDescendentes "b" gives "A;B:D"; the name keeps the spelling it
        // has in Campos.
        Itens << (Descendentes.contains(Campo, Qt::CaseInsensitive) ? Campo + QStringLiteral(":D") : Campo);
    }
    return Itens.join(u';');
}

namespace nFDQuery_U {

namespace {
// Relies on the clause tokens standing together in TSQLToken, from stSelect to stForUpdate; a
// value placed between them counts as a clause.
bool EhClausula(TSQLToken T) {
    return T >= stSelect && T <= stForUpdate;
}
void Acrescentar(QString& Lista, const QString& Nome) {
    if (!Lista.isEmpty()) {
        Lista += u';';
    }
    Lista += Nome;
}
}  // namespace

// Two loops share the position P: the first skips to ORDER BY, the second collects items until
// another clause or the end. With field 2 named DATA and a field NOME, "order by 2, NOME desc"
// gives Campos "DATA;NOME" and CamposDescendentes "NOME".
TnOrdemSQL PegarIndicePeloOrderBy(const QString& SQL, const TDataSet& DataSet) {
    TnOrdemSQL Ordem;
    qsizetype P = 0;
    QString Token;
    TSQLToken Clausula = stUnknown;
    // The class library's reader takes ")" as a separator, so "(a = 1)order by" reads as ORDER BY.
    for (;;) {
        const TSQLToken T = rtl::NextSQLToken(SQL, P, Token, Clausula);
        if (T == stEnd) {
            return Ordem;
        }
        if (EhClausula(T)) {
            // The reader is told the current clause on the next call, so it is kept up to date
            // here and in the second loop.
            Clausula = T;
            if (T == stOrderBy) {
                break;
            }
        }
    }
    QString Ultimo;
    while (Clausula == stOrderBy) {
        const TSQLToken T = rtl::NextSQLToken(SQL, P, Token, Clausula);
        if (T == stEnd) {
            break;
        }
        if (EhClausula(T)) {
            Clausula = T;
            continue;
        }
        QString Nome;
        if (T == stFieldName) {
            Nome = Token;
        } else if (T == stNumber) {
            bool Ok = false;
            const Integer N = Token.toInt(&Ok);
            // Positions count from 1 while the lists count from 0. The definitions serve a
            // position past the created fields, but a name taken from them must still pass
            // FindField below.
            if (Ok && N >= 1 && N <= DataSet.FieldCount()) {
                Nome = DataSet.Fields()->Fields(N - 1)->FieldName();
            } else if (Ok && N >= 1 && N <= DataSet.FieldDefs()->Count()) {
                Nome = DataSet.FieldDefs()->Items(N - 1)->Name();
            }
        } else if (T == stDescending) {
            // DESC follows its field, so it marks the last one accepted; before a first field
            // there is nothing to mark.
            if (!Ultimo.isEmpty()) {
                Acrescentar(Ordem.CamposDescendentes, Ultimo);
            }
            continue;
        }
        if (!Nome.isEmpty() && DataSet.FindField(Nome) != nullptr) {
            Acrescentar(Ordem.Campos, Nome);
            Ultimo = Nome;
        }
    }
    if (Ordem.Campos.isEmpty()) {
        return {};
    }
    return Ordem;
}

}  // namespace nFDQuery_U

// --- TnFDQuery --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFDQuery) {
    P.Boolean("GetMetadata", &TnFDQuery::GetMetadata).Default(true);
    P.Enum("CommandType", &TnFDQuery::CommandType).Default(ctQuery);
    P.String("DbxCommandType", &TnFDQuery::DbxCommandType);
    P.Integer("MaxBlobSize", &TnFDQuery::MaxBlobSize).Default(0);
    P.Boolean("ParamCheck", &TnFDQuery::ParamCheck).Default(true);
    P.Event("OnCommandChanged", &TnFDQuery::OnCommandChanged);
    P.String("CommandText", &TnFDQuery::CommandText, &TnFDQuery::SetCommandText).Stored(false);
    P.Component("SQLConnection", &TnFDQuery::SQLConnection, &TnFDQuery::SetSQLConnection).Stored(false);
    P.Boolean("Prepared", &TnFDQuery::Prepared, &TnFDQuery::SetPrepared).Stored(false);
}

TnFDQuery::TnFDQuery(TComponent* AOwner) : TFDQuery(AOwner) {
    // The base event is taken here; the member of the same name in this class is left to users of
    // the query.
    TFDQuery::OnCommandChanged = MakeEvent(this, &TnFDQuery::TratarCommandChanged);
}

TnFDQuery::~TnFDQuery() {
    // Done before the base destructor runs, where a change event would otherwise call into a part
    // of the object already destroyed.
    TFDQuery::OnCommandChanged = TNotifyEvent();
}

void TnFDQuery::TratarCommandChanged(TObject* Sender) {
    if (OnCommandChanged) {
        OnCommandChanged(Sender);
    }
    const QString Texto = SQL()->Text().trimmed();
    if (Texto.isEmpty()) {
        return;
    }
    // SetText below changes the SQL again. With the event emptied, that change does not come back
    // here, where it would prepare the text a second time and recurse.
    const TNotifyEvent Proprio = TFDQuery::OnCommandChanged;
    TFDQuery::OnCommandChanged = TNotifyEvent();
    const auto* Dono = dynamic_cast<const IIgnoraFixaBloqueio*>(Owner());
    const bool Limpou = Dono != nullptr && Dono->IgnoraFixaBloqueio();
    // An owner that opts out switches the shared flag off while the text is prepared. Limpou
    // remembers it, so a query without such an owner leaves the flag alone.
    if (Limpou) {
        nUtil::UsaFixaBloqueio = false;
    }
    const auto Restaurar = [&] {
        if (Limpou) {
            nUtil::UsaFixaBloqueio = true;
        }
        TFDQuery::OnCommandChanged = Proprio;
    };
    try {
        QString Preparado = nUtil::TratarTextoSQL(Texto);
        nUtil::PrepararSQL(this, Preparado);
        SQL()->SetText(Preparado);
    } catch (...) {
        // The event must come back on failure too, or later texts of this query would pass
        // unprepared.
        Restaurar();
        throw;
    }
    Restaurar();
}

QString TnFDQuery::CommandText() const {
    return SQL()->Text().trimmed();
}

void TnFDQuery::SetCommandText(const QString& Value) {
    SQL()->SetText(Value);
}

TnSQLConnection* TnFDQuery::SQLConnection() const {
    return dynamic_cast<TnSQLConnection*>(Connection());
}

void TnFDQuery::SetSQLConnection(TnSQLConnection* Value) {
    SetConnection(Value);
}

void TnFDQuery::SetPrepared(bool Value) {
    if (Value) {
        for (Integer I = 0; I < Params()->Count(); ++I) {
            if (Params()->Items(I)->DataType() == ftUnknown) {
                return;
            }
        }
    }
    TFDQuery::SetPrepared(Value);
}

Integer TnFDQuery::ExecSQL(bool /*ExecDirect*/) {
    return static_cast<Integer>(TFDQuery::ExecSQL());
}

QString TnFDQuery::PSGetKeyFields() {
    return QString();
}

QString TnFDQuery::PSGetDefaultOrder() {
    const QString Plataforma = TFDQuery::PSGetDefaultOrder();
    if (!Plataforma.isEmpty()) {
        return Plataforma;
    }
    return nFDQuery_U::PegarIndicePeloOrderBy(CommandText(), *this).ComoListaIndice();
}

void TnFDQuery::InternalRefresh() {
    // A forward-only cursor cannot return to its first row, so a new open reads the rows again.
    if (FetchOptions()->Unidirectional()) {
        Close();
        Open();
        return;
    }
    TFDQuery::InternalRefresh();
}

// --- Companions -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFDTransaction) {}

TnFDTransaction::TnFDTransaction(TComponent* AOwner) : TFDTransaction(AOwner) {
    nUtil::RegistrarObjetoCriado(this);
}

TnFDTransaction::~TnFDTransaction() {
    nUtil::RegistrarObjetoDestruido(this);
}

TARNEX_IMPLEMENT_CLASS(TnFDStoredProc) {
    P.Integer("MaxBlobSize", &TnFDStoredProc::MaxBlobSize).Default(0);
    P.Component("SQLConnection", &TnFDStoredProc::SQLConnection, &TnFDStoredProc::SetSQLConnection).Stored(false);
}

TnFDStoredProc::TnFDStoredProc(TComponent* AOwner) : TFDStoredProc(AOwner) {}

Integer TnFDStoredProc::ExecProc() {
    return static_cast<Integer>(TFDStoredProc::ExecProc());
}

TnSQLConnection* TnFDStoredProc::SQLConnection() const {
    TFDConnection* C = Connection();
    if (C == nullptr) {
        return nullptr;
    }
    auto* Sql = dynamic_cast<TnSQLConnection*>(C);
    if (Sql == nullptr) {
        throw EInvalidCast(QStringLiteral("Conversão de classe inválida: %1 não é TnSQLConnection")
                               .arg(C->ClassType()->ClassName()));
    }
    return Sql;
}

void TnFDStoredProc::SetSQLConnection(TnSQLConnection* Value) {
    SetConnection(Value);
}

TARNEX_IMPLEMENT_CLASS(TnSQLStoredProc) {}
TARNEX_IMPLEMENT_CLASS(TnDatasource) {}

namespace {
// The comma expression serves to run RegisterClasses during static initialization; the constant's
// value is not used.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnFDQuery::StaticClass(), TnFDTransaction::StaticClass(), TnFDStoredProc::StaticClass(),
                      TnSQLStoredProc::StaticClass(), TnDatasource::StaticClass()}),
     true);
}  // namespace
