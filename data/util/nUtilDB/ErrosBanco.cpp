#include "data/util/nUtilDB/ErrosBanco.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QStringList>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/db/drivers/Driver.h"
#include "data/errors/nUtilException.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilDB {

namespace {

const QString TextoChavePrimaria =
    QStringLiteral("Violação da chave primária. Ocorreu duplicação da chave primária na tabela: %1");
const QString TextoChaveEstrangeiraEmUso = QStringLiteral(
    "Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na tabela %1 pela chave "
    "estrangeira %2");
const QString TextoChaveEstrangeira = QStringLiteral(
    "Violação da chave estrangeira (%1). Não foi possível encontrar um registro correspondente na tabela %2");
const QString TextoRegistroNaoEncontrado = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
const QString TextoIndiceUnico = QStringLiteral("Violação da índice único. Ocorreu duplicação do campo %1");

// The words of a message split at every blank; a position past the last word reads as empty.
class TPalavras {
public:
    explicit TPalavras(const QString& Texto) : FPalavras(Texto.split(u' ')) {}
    qsizetype Quantidade() const { return FPalavras.size(); }
    QString operator[](qsizetype I) const { return I < FPalavras.size() ? FPalavras[I] : QString(); }
    // Without double quotes.
    QString SemAspas(qsizetype I) const { return (*this)[I].remove(u'"'); }
    // Without double quotes, up to its first line feed.
    QString SemAspasCortada(qsizetype I) const {
        const QString P = SemAspas(I);
        return P.left(P.indexOf(u'\n') < 0 ? P.size() : P.indexOf(u'\n'));
    }

private:
    QStringList FPalavras;
};

// The object name of an Oracle word such as "(OWNER.PK_TAB)": after its last dot (one followed
// by "\" or ":" does not count), without the word's last character. False when it has no dot.
bool NomeOracle(const QString& Palavra, QString& ANome) {
    for (qsizetype I = Palavra.size() - 1; I >= 0; --I) {
        if (Palavra[I] != u'.')
            continue;
        if (I + 1 < Palavra.size() && (Palavra[I + 1] == u'\\' || Palavra[I + 1] == u':'))
            continue;
        ANome = Palavra.mid(I + 1, qMax<qsizetype>(0, Palavra.size() - I - 2));
        return true;
    }
    ANome.clear();
    return false;
}

// The message's first line without the lock-conflict line: Firebird 3 adds lines (the key
// value, the reason) after the words the positions count.
QString PrimeiraLinhaFirebird(const QString& AMensagem) {
    const QString Texto = nUtilException::SemConflitoBloqueio(AMensagem);
    qsizetype Fim = 0;
    while (Fim < Texto.size() && Texto[Fim] != u'\r' && Texto[Fim] != u'\n')
        ++Fim;
    return Texto.left(Fim);
}

// Whether the connection module's database declares the constraint a primary key. Only on the
// module's (main) thread with the connection open; any failure of the read answers false.
bool ChavePrimariaNoCatalogo(const QString& ARestricao) {
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    const QCoreApplication* App = QCoreApplication::instance();
    if (DM == nullptr || DM->nSQLConnection == nullptr || !DM->nSQLConnection->Connected() ||
        (App != nullptr && QThread::currentThread() != App->thread())) {
        return false;
    }
    try {
        TFDQuery Q;
        Q.SetConnection(DM->nSQLConnection);
        Q.SQL()->SetText(QStringLiteral(
            "select RDB$CONSTRAINT_TYPE from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :N"));
        Q.ParamByName(QStringLiteral("N"))->SetAsString(ARestricao);
        Q.Open();
        return !Q.Eof() && Q.Fields()->Fields(0)->AsString().trimmed() == u"PRIMARY KEY";
    } catch (const std::exception&) {
        return false;
    }
}

// A key constraint the server named itself ("INTEG_n") that the catalog declares a primary key
// (the message does not tell it from an unnamed unique constraint).
bool ChaveSemNomeFirebird(const TPalavras& W) {
    static const QRegularExpression Integ(QStringLiteral("^INTEG_[0-9]+$"));
    const QString Inicio = W[0];
    return (Inicio == u"violation" || Inicio.endsWith(u"]violation")) && W[1] == u"of" && W[2] == u"PRIMARY" &&
           W[4] == u"UNIQUE" && W[6] == u"constraint" && Integ.match(W.SemAspas(7)).hasMatch() &&
           ChavePrimariaNoCatalogo(W.SemAspas(7));
}

// What the PostgreSQL catalog says of a constraint: its type ('p', 'u', 'f'...), its table and
// the table a foreign key references. Read as ChavePrimariaNoCatalogo reads Firebird's.
struct TRestricaoPostgreSQL {
    QString Tipo;
    QString Tabela;
    QString Referencia;
};

bool RestricaoNoCatalogo(const QString& ARestricao, TRestricaoPostgreSQL& A) {
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    const QCoreApplication* App = QCoreApplication::instance();
    if (ARestricao.isEmpty() || DM == nullptr || DM->nSQLConnection == nullptr ||
        !DM->nSQLConnection->Connected() || (App != nullptr && QThread::currentThread() != App->thread())) {
        return false;
    }
    try {
        TFDQuery Q;
        Q.SetConnection(DM->nSQLConnection);
        Q.SQL()->SetText(QStringLiteral(
            "select cast(c.contype as varchar(1)), cast(t.relname as varchar(128)), cast(r.relname as varchar(128)) "
            "from pg_constraint c join pg_class t on t.oid = c.conrelid left join pg_class r on r.oid = c.confrelid "
            "where c.conname = :N and pg_table_is_visible(t.oid) limit 1"));
        Q.ParamByName(QStringLiteral("N"))->SetAsString(ARestricao);
        Q.Open();
        if (Q.Eof())
            return false;
        A.Tipo = Q.Fields()->Fields(0)->AsString();
        A.Tabela = Q.Fields()->Fields(1)->AsString();
        A.Referencia = Q.Fields()->Fields(2)->AsString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The names between double quotes in Texto, in order.
QStringList NomesEntreAspas(QStringView Texto) {
    QStringList Nomes;
    for (qsizetype Abre = Texto.indexOf(u'"'); Abre >= 0;) {
        const qsizetype Fecha = Texto.indexOf(u'"', Abre + 1);
        if (Fecha < 0)
            break;
        Nomes << Texto.mid(Abre + 1, Fecha - Abre - 1).toString();
        Abre = Texto.indexOf(u'"', Fecha + 1);
    }
    return Nomes;
}

// The server error a database exception carries: its own items, or those of the statement's
// exception an update error wraps.
bool ErroDoServidor(const std::exception& E, TFDDBError& AErro, QString& ADetalhe) {
    const std::vector<TFDDBError>* Itens = nullptr;
    std::vector<TFDDBError> Copia;
    if (const auto* FD = dynamic_cast<const EFDDBEngineException*>(&E)) {
        for (Integer I = 0; I < FD->ErrorCount(); ++I)
            Copia.push_back(FD->Errors(I));
        Itens = &Copia;
    } else if (const auto* Driver = dynamic_cast<const dbdriver::EDriverError*>(&E)) {
        Itens = &Driver->Errors();
    } else if (const auto* Update = dynamic_cast<const EUpdateError*>(&E); Update != nullptr && Update->OriginalError()) {
        try {
            std::rethrow_exception(Update->OriginalError());
        } catch (const std::exception& Original) {
            return ErroDoServidor(Original, AErro, ADetalhe);
        } catch (...) {
        }
        return false;
    }
    if (Itens == nullptr || Itens->empty() || Itens->front().SQLState.isEmpty())
        return false;
    AErro = Itens->front();
    ADetalhe = Itens->size() > 1 ? (*Itens)[1].Message : QString();
    return true;
}

// A PostgreSQL server error by its SQLSTATE (the server's language does not matter): the kind,
// the constraint or index it names and the user text; false for the other states.
bool TraduzirPostgreSQL(const TFDDBError& AErro, const QString& ADetalhe, TnDBErros& ATipo, QString& ANome,
                        QString& ATexto) {
    const QString& Estado = AErro.SQLState;
    if (Estado == u"40001" || Estado == u"40P01" || Estado == u"55P03") {
        ATipo = neRegistroNaoEncontrado;
        ANome.clear();
        ATexto = TextoRegistroNaoEncontrado;
        return true;
    }
    if (Estado != u"23505" && Estado != u"23503")
        return false;
    ANome = AErro.ObjName;
    TRestricaoPostgreSQL Catalogo;
    const bool NoCatalogo = RestricaoNoCatalogo(ANome, Catalogo);
    if (Estado == u"23505") {
        // A primary key: so declared, else named pk... or PostgreSQL's own <table>_pkey.
        const bool Primaria = NoCatalogo ? Catalogo.Tipo == u"p"
                                         : ANome.startsWith(u"pk", Qt::CaseInsensitive) ||
                                               ANome.endsWith(u"_pkey", Qt::CaseInsensitive);
        ATipo = Primaria ? neKeyViolation : neIndexUnico;
        ATexto = Primaria ? TextoChavePrimaria.arg(Catalogo.Tabela) : TextoIndiceUnico.arg(ANome);
        return true;
    }
    // A delete or key change of the referenced row quotes the table, the constraint and the
    // referencing table; an insert or update of the referencing row the first two only, its
    // detail the referenced table last.
    ATipo = neFKViolation;
    const QStringList Nomes = NomesEntreAspas(AErro.Message);
    if (Nomes.size() >= 3) {
        ATexto = TextoChaveEstrangeiraEmUso.arg(NoCatalogo ? Catalogo.Tabela : Nomes[2], ANome);
    } else {
        // Read from the end: the key's value before it may hold quotes.
        const qsizetype Fecha = ADetalhe.lastIndexOf(u'"');
        const qsizetype Abre = Fecha > 0 ? ADetalhe.lastIndexOf(u'"', Fecha - 1) : -1;
        const QString Referencia = NoCatalogo ? Catalogo.Referencia
                                   : Abre >= 0 ? ADetalhe.mid(Abre + 1, Fecha - Abre - 1)
                                               : QString();
        ATexto = TextoChaveEstrangeira.arg(ANome, Referencia);
    }
    return true;
}

QString TraduzirFirebird(const QString& AMensagem, TnDBErros ATipo, QString& ANome) {
    if (ATipo == neRegistroNaoEncontrado)
        return TextoRegistroNaoEncontrado;
    const TPalavras W(PrimeiraLinhaFirebird(AMensagem));
    switch (ATipo) {
        case neKeyViolation:
            ANome = W.SemAspas(7);
            return TextoChavePrimaria.arg(W.SemAspas(10));
        case neFKViolation:
            ANome = W.SemAspas(5);
            if (AMensagem.contains(u"Foreign key references are present for the record"))
                return TextoChaveEstrangeiraEmUso.arg(W.SemAspasCortada(8), ANome);
            return TextoChaveEstrangeira.arg(ANome, W.SemAspasCortada(8));
        case neIndexUnico:
            if (ChaveSemNomeFirebird(W)) {
                ANome = W.SemAspas(7);
                return TextoChavePrimaria.arg(W.SemAspas(10));
            }
            ANome = W.SemAspas(W.Quantidade() == 11 ? 7 : 12);
            return TextoIndiceUnico.arg(ANome);
        default:
            return AMensagem;
    }
}

QString TraduzirOracle(const QString& AMensagem, TnDBErros ATipo, QString& ANome) {
    if (ATipo == neRegistroNaoEncontrado)
        return TextoRegistroNaoEncontrado;
    const TPalavras W(AMensagem);
    switch (ATipo) {
        case neKeyViolation:
            NomeOracle(W[3], ANome);
            return TextoChavePrimaria.arg(ANome);
        case neFKViolation:
            if (!NomeOracle(W[3], ANome))
                NomeOracle(W[4], ANome);
            return TextoChaveEstrangeira.arg(ANome, QStringLiteral("???"));
        case neIndexUnico:
            NomeOracle(W[3], ANome);
            return TextoIndiceUnico.arg(ANome);
        default:
            return AMensagem;
    }
}

QString TraduzirMSSQL(const QString& AMensagem, TnDBErros ATipo, QString& ANome) {
    const TPalavras W(AMensagem);
    switch (ATipo) {
        case neKeyViolation:
            ANome = rtl::Trim(W[20]);
            return TextoChavePrimaria.arg(ANome);
        case neFKViolation:
            ANome = W.SemAspas(14);
            if (AMensagem.contains(u"A instrução DELETE"))
                return TextoChaveEstrangeiraEmUso.arg(W.SemAspas(24), ANome);
            return TextoChaveEstrangeira.arg(ANome, W.SemAspas(24));
        case neIndexUnico:
            ANome = W[10];
            return TextoIndiceUnico.arg(ANome);
        default:
            return AMensagem;
    }
}

}  // namespace

QString TraduzirErroBanco(const QString& AMensagem, TnDBErros& ATipo, QString& ANome) {
    ATipo = nUtilException::PegarTipoErro(AMensagem);
    ANome.clear();
    QString Texto;
    if (ATipo != neDesconhecido) {
        switch (nDMConexao_U::TipoCon()) {
            case TTipoCon::FireBird:
                Texto = TraduzirFirebird(AMensagem, ATipo, ANome);
                break;
            case TTipoCon::Oracle:
                Texto = TraduzirOracle(AMensagem, ATipo, ANome);
                break;
            case TTipoCon::MSSQL:
                Texto = TraduzirMSSQL(AMensagem, ATipo, ANome);
                break;
            case TTipoCon::PostgreSQL:
                Texto = ATipo == neRegistroNaoEncontrado ? TextoRegistroNaoEncontrado : AMensagem;
                break;
            default:
                Texto = AMensagem;
                break;
        }
    }
    return Texto + QStringLiteral("\r\n\r\n") + AMensagem;
}

QString TraduzirErroBanco(const std::exception& E, TnDBErros& ATipo, QString& ANome) {
    const QString Mensagem = rtl::ExceptionMessage(E);
    TFDDBError Erro;
    QString Detalhe;
    QString Texto;
    if (nDMConexao_U::TipoCon() == TTipoCon::PostgreSQL && ErroDoServidor(E, Erro, Detalhe) &&
        TraduzirPostgreSQL(Erro, Detalhe, ATipo, ANome, Texto)) {
        return Texto + QStringLiteral("\r\n\r\n") + Mensagem;
    }
    return TraduzirErroBanco(Mensagem, ATipo, ANome);
}

QString MensagemErroBanco(const std::exception& E) {
    TnDBErros Tipo = neDesconhecido;
    QString Nome;
    return TraduzirErroBanco(E, Tipo, Nome);
}

QString MensagemErroBanco(const QString& AMensagem, TnDBErros ATipo) {
    (void)ATipo;
    TnDBErros Tipo = neDesconhecido;
    QString Nome;
    return TraduzirErroBanco(AMensagem, Tipo, Nome);
}

}  // namespace nUtilDB
