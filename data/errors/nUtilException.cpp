/*
 * Sorts database errors into TnDBErros kinds and writes the text report of the exception being
 * handled. An exception is classified from the most structured evidence to the least: the driver's
 * error kind, then the code of an update error, then the message text, which goes to the
 * classifier of the connected database. The report rethrows the current exception to learn its
 * type, so it has content only when called from inside a handler. InstalarGanchos makes the report
 * routines reachable from core through hooks; the classifiers need no such setup.
 */
#include "data/errors/nUtilException.h"

#include <QFileInfo>
#include <QStringList>
#include <QStringMatcher>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Suporte.h"
#include "data/connection/nDMConexao_U.h"
#include "data/errors/nCRC32.h"
#include "data/errors/nExcecoes.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/db/drivers/Driver.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilException {

namespace {

// Searched in every Firebird message, ignoring case.
const QStringMatcher ConflitoBloqueio(u"lock conflict on no wait transaction", Qt::CaseInsensitive);
const QStringMatcher ConflitoAtualizacao(u"update conflicts with concurrent update", Qt::CaseInsensitive);
const QString MarcaPilha = QStringLiteral("----- StackList ------");

// One entry of a classifier's hash table.
struct TEntradaCrc {
    Cardinal Crc;
    TnDBErros Tipo;
};

// The first entry whose hash is Crc; neDesconhecido when none is.
template <std::size_t N>
TnDBErros ProcurarCrc(const TEntradaCrc (&Tabela)[N], Cardinal Crc) {
    // The tables open with hash 0, the result for an empty or all-blank text, so such a message
    // ends as neDesconhecido.
    for (const TEntradaCrc& E : Tabela)
        if (E.Crc == Crc)
            return E.Tipo;
    return neDesconhecido;
}

// The hash of the first Quantos characters of AMensagem once every Prefixo is removed.
Cardinal CrcInicio(const QString& AMensagem, const QString& Prefixo, qsizetype Quantos) {
    if (!AMensagem.contains(Prefixo))
        return nCRC32::CRC32TextoCompacto(QStringView(AMensagem).left(Quantos));
    QString Texto = AMensagem;
    Texto.remove(Prefixo);
    // The cut comes before the hash drops blanks, so Quantos counts them: with 11, both
    // "ORA-00001: " and " ORA-00001:" end up hashing "ora-00001:".
    return nCRC32::CRC32TextoCompacto(Texto.left(Quantos));
}

// The text before the first line break.
QStringView PrimeiraLinha(const QString& Texto) {
    qsizetype Fim = 0;
    while (Fim < Texto.size() && Texto[Fim] != u'\r' && Texto[Fim] != u'\n')
        ++Fim;
    // The result points into Texto and copies nothing, so the string passed in must outlive it.
    return QStringView(Texto).left(Fim);
}

// A Firebird primary key: the quoted constraint name on the message's first line begins with PK
// (later lines quote key columns).
bool NomeChavePrimariaFirebird(const QString& AMensagem) {
    // The temporary returned by SemConflitoBloqueio lives until the end of this statement; keeping
    // the view in a variable would leave it dangling. The match is case-sensitive.
    return PrimeiraLinha(SemConflitoBloqueio(AMensagem)).contains(u"\"PK");
}

// The database exception's driver kind, when it has one.
bool PegarKind(const std::exception& E, TFDCommandExceptionKind& AKind) {
    // AKind is written only on success, so the caller's initial value survives a false result.
    if (const auto* FD = dynamic_cast<const EFDDBEngineException*>(&E)) {
        AKind = FD->Kind();
        return true;
    }
    if (const auto* Driver = dynamic_cast<const dbdriver::EDriverError*>(&E)) {
        AKind = Driver->Kind();
        return true;
    }
    if (const auto* Update = dynamic_cast<const EUpdateError*>(&E)) {
        AKind = Update->Kind();
        return true;
    }
    return false;
}

// The class name of the exception being handled.
QString ClasseAtual(const std::exception* E) {
    if (const auto* P = dynamic_cast<const Exception*>(E))
        return QString::fromLatin1(P->ClassName());
    // Reached with a null E or an exception that does not derive from the platform's Exception,
    // neither of which offers ClassName.
    return nUtilArquivo::TipoExcecaoAtual();
}

// The report's lines from the exception's address on; may raise.
void DescreverExcecao(const std::exception* E, QStringList& Linhas) {
    const auto* Plataforma = dynamic_cast<const Exception*>(E);
    const nUtil::TPilhaEnderecos Pilha =
        Plataforma != nullptr ? nUtil::PilhaDaExcecao(*Plataforma) : nUtil::TPilhaEnderecos();
    // Only a platform Exception supplies a stack here. Without one the address is null,
    // PegarModuloEndereco returns 0 and names the program, and the address line is left out.
    const void* Endereco = Pilha.empty() ? nullptr : Pilha.front();
    QString Modulo;
    // The line shows the raw address as 16 upper-case hex digits, 0x7FF6A0001234 as
    // 00007FF6A0001234; the returned value only decides whether the line appears.
    if (PegarModuloEndereco(Endereco, Modulo) != 0)
        Linhas << QStringLiteral("--Error address: ") +
                      QStringLiteral("%1")
                          .arg(static_cast<qulonglong>(reinterpret_cast<quintptr>(Endereco)), 16, 16, QChar(u'0'))
                          .toUpper();
    Linhas << QStringLiteral("--Error Type: ") + ClasseAtual(E);
    QString Mensagem = E != nullptr ? rtl::Trim(rtl::ExceptionMessage(*E)) : QString();
    if (const auto* Campo = dynamic_cast<const EnField*>(E); Campo != nullptr && Campo->Field() != nullptr) {
        const QString Info = nUtilArquivo::GanchoPegarInfoComponente(Campo->Field());
        if (!Info.isEmpty())
            Mensagem += QStringLiteral("\r\n") + Info;
    }
    // Both values go in through one arg call, so a "%2" inside the module name or a "%1" inside
    // the message stays as text instead of being substituted again.
    Linhas << QStringLiteral("--Exception in module %1.\r\n%2").arg(Modulo, Mensagem);
    QString Bloco;
    // This works because the caller is still inside its catch block, where the exception being
    // described is the current one.
    PegarStackList(Bloco);
    Linhas << Bloco;
}

}  // namespace

// ---- Classification -----------------------------------------------------------------------------

QString SemConflitoBloqueio(const QString& AMensagem) {
    const qsizetype Posicao = ConflitoBloqueio.indexIn(AMensagem);
    if (Posicao < 0)
        return AMensagem;
    // Only the first occurrence goes, along with the line breaks right after it: "lock conflict on
    // no wait transaction\r\nviolation" becomes "violation". PegarTipoErroFirebird depends on
    // this, since its hash covers just the start of the text.
    QString Texto = AMensagem;
    Texto.remove(Posicao, ConflitoBloqueio.pattern().size());
    qsizetype Fim = Posicao;
    while (Fim < Texto.size() && (Texto[Fim] == u'\r' || Texto[Fim] == u'\n'))
        ++Fim;
    Texto.remove(Posicao, Fim - Posicao);
    return Texto;
}

TnDBErros PegarTipoErro(const QString& AMensagem) {
    switch (nDMConexao_U::TipoCon()) {
        case TTipoCon::FireBird:
            return PegarTipoErroFirebird(AMensagem);
        case TTipoCon::Oracle:
            return PegarTipoErroOracle(AMensagem);
        case TTipoCon::MSSQL:
            return PegarTipoErroMSSQL(AMensagem);
        case TTipoCon::PostgreSQL:
            return PegarTipoErroPostgreSQL(AMensagem);
        case TTipoCon::OpenOdbc:
            break;
    }
    return neDesconhecido;
}

TnDBErros PegarTipoErroFirebird(const QString& AMensagem) {
    // Firebird 3 reports a NO WAIT conflict as "deadlock", this line and the other transaction.
    if (ConflitoAtualizacao.indexIn(AMensagem) >= 0)
        return neRegistroNaoEncontrado;
    static const TEntradaCrc Tabela[] = {
        {0x00000000u, neDesconhecido},
        {0x55250479u, neKeyViolation},
        {0xAF9B153Cu, neFKViolation},
        {0x4DE86E99u, neRegistroNaoEncontrado},
        {0x7E0DE859u, neIndexUnico},
    };
    const QString Mensagem = SemConflitoBloqueio(AMensagem);
    const TnDBErros Tipo = ProcurarCrc(Tabela, CrcInicio(Mensagem, QStringLiteral("[FireDAC][Phys][FB]"), 36));
    // The hash alone does not separate a primary key from another unique constraint; the quoted
    // name on the first line does. A name such as "UK_CPF" turns the result into neIndexUnico.
    if (Tipo == neKeyViolation && !PrimeiraLinha(Mensagem).contains(u"\"PK"))
        return neIndexUnico;
    return Tipo;
}

TnDBErros PegarTipoErroOracle(const QString& AMensagem) {
    static const TEntradaCrc Tabela[] = {
        {0x00000000u, neDesconhecido},
        {0xDE5258BBu, neKeyViolation},
        {0x014AF8DFu, neFKViolation},
        {0x23B94D49u, neRegistroNaoEncontrado},
    };
    const TnDBErros Tipo = ProcurarCrc(Tabela, CrcInicio(AMensagem, QStringLiteral("[FireDAC][Phys][Ora]"), 11));
    // The name is matched right behind the dot of its schema: (APP.PK_CLIENTE) keeps
    // neKeyViolation, (APP.UK_CPF) becomes neIndexUnico.
    if (Tipo == neKeyViolation && !AMensagem.contains(u".PK"))
        return neIndexUnico;
    return Tipo;
}

TnDBErros PegarTipoErroMSSQL(const QString& AMensagem) {
    // Words are tested before the error number. A message with "pode causar ciclos" is not taken
    // as a violation by this test and goes on to the ones below.
    if (AMensagem.contains(u"FOREIGN KEY") && !AMensagem.contains(u"pode causar ciclos"))
        return neFKViolation;
    if (AMensagem.contains(u"conflitou com a restrição do REFERENCE"))
        return neFKViolation;
    if (AMensagem.contains(u"PRIMARY KEY"))
        return neKeyViolation;
    if (AMensagem.contains(u"UNIQUE KEY"))
        return neIndexUnico;
    // The error number: the text after "Error Code:" up to the line feed, looked for from 30
    // characters past the first "Error Code".
    const QStringView Resto = QStringView(AMensagem).mid(qMax<qsizetype>(0, AMensagem.indexOf(u"Error Code") + 30));
    const QLatin1StringView Rotulo("Error Code:");
    // Numero stays 0, which matches no case, when the label or the line feed after it is absent or
    // the text between them is not a number. For "Error Code: 547\r\n" the slice " 547\r" is
    // trimmed and gives 547.
    int Numero = 0;
    if (const qsizetype Inicio = Resto.indexOf(Rotulo, 0, Qt::CaseInsensitive); Inicio >= 0) {
        const qsizetype Valor = Inicio + Rotulo.size();
        if (const qsizetype Fim = Resto.indexOf(u'\n', Valor); Fim >= 0)
            Numero = Resto.mid(Valor, Fim - Valor).trimmed().toInt();
    }
    switch (Numero) {
        case 2627:
            return neKeyViolation;
        case 547:
            return neFKViolation;
        case 2601:
            return neIndexUnico;
        default:
            break;
    }
    // The whole message must equal this text, whereas the PostgreSQL classifier looks for the
    // provider's text anywhere in the message.
    if (AMensagem.compare(u"Record not found or changed by another user", Qt::CaseInsensitive) == 0)
        return neRegistroNaoEncontrado;
    return neDesconhecido;
}

TnDBErros PegarTipoErroPostgreSQL(const QString& AMensagem) {
    // The provider's own "record changed" (an update or delete that found no row).
    static const QStringMatcher RegistroAlterado(rtl::provmsg::SRecordChanged, Qt::CaseInsensitive);
    if (RegistroAlterado.indexIn(AMensagem) >= 0)
        return neRegistroNaoEncontrado;
    static const QStringMatcher ChaveEstrangeira(u"violates foreign key", Qt::CaseInsensitive);
    static const QStringMatcher Unica(u"unique constraint", Qt::CaseInsensitive);
    if (ChaveEstrangeira.indexIn(AMensagem) >= 0)
        return neFKViolation;
    // The quote pins the match to the start of a quoted name: "pk_cliente" gives neKeyViolation,
    // "uk_cpf" gives neIndexUnico.
    if (Unica.indexIn(AMensagem) >= 0)
        return AMensagem.contains(u"\"pk", Qt::CaseInsensitive) ? neKeyViolation : neIndexUnico;
    // 55P03 (a lock timeout, a NOWAIT lock refused) and 40001's concurrent update: the record
    // is held or was changed by another user, as Firebird's update conflict.
    static const QStringMatcher Bloqueios[] = {
        QStringMatcher(u"due to lock timeout", Qt::CaseInsensitive),
        QStringMatcher(u"could not obtain lock", Qt::CaseInsensitive),
        QStringMatcher(u"could not serialize access due to concurrent update", Qt::CaseInsensitive),
    };
    for (const QStringMatcher& Bloqueio : Bloqueios)
        if (Bloqueio.indexIn(AMensagem) >= 0)
            return neRegistroNaoEncontrado;
    return neDesconhecido;
}

TnDBErros PegarTipoErroExcecao(const std::exception& E) {
    const QString Mensagem = rtl::ExceptionMessage(E);
    TFDCommandExceptionKind Kind = ekOther;
    if (PegarKind(E, Kind)) {
        switch (Kind) {
            case ekUKViolated:
                // The kind's own rule tells a primary key from any other unique key.
                return PegarTipoErro(Mensagem) == neKeyViolation ? neKeyViolation : neIndexUnico;
            case ekFKViolated:
                return neFKViolation;
            case ekRecordLocked:
                return neRegistroNaoEncontrado;
            // The remaining kinds do not settle the matter and fall through to the code and
            // message checks.
            default:
                break;
        }
    }
    if (const auto* Update = dynamic_cast<const EUpdateError*>(&E)) {
        // The provider's own "record changed" reads the same on every database kind.
        if (Update->Kind() == ekOther && Mensagem.contains(rtl::provmsg::SRecordChanged, Qt::CaseInsensitive))
            return neRegistroNaoEncontrado;
        // The cast keeps the low 16 bits, the form compared below: 335544665 is 0x14000159, which
        // becomes 0x0159, that is 345.
        const Word Codigo = static_cast<Word>(Update->ErrorCode());
        switch (nDMConexao_U::TipoCon()) {
            case TTipoCon::FireBird:
                if (Codigo == 345)
                    return NomeChavePrimariaFirebird(Mensagem) ? neKeyViolation : neIndexUnico;
                break;
            case TTipoCon::MSSQL:
                // The words outrank the number: a message naming a UNIQUE KEY is neIndexUnico even
                // with code 2627, which SQL Server reports for primary keys and unique constraints
                // alike.
                if (Mensagem.contains(u"UNIQUE KEY") || Codigo == 2601)
                    return neIndexUnico;
                if (Codigo == 2627)
                    return neKeyViolation;
                if (Codigo == 547)
                    return neFKViolation;
                break;
            // Other databases have no codes tested here; like an unmatched code above, they end in
            // PegarTipoErro.
            default:
                break;
        }
    }
    return PegarTipoErro(Mensagem);
}

// ---- Diagnostics --------------------------------------------------------------------------------

void PegarStackList(QString& S) {
    S = MarcaPilha;
    const std::exception_ptr Atual = std::current_exception();
    if (!Atual)
        return;
    nUtil::TPilhaEnderecos Pilha;
    // Rethrowing is how the typed object behind the exception_ptr is reached. Anything but a
    // platform Exception leaves Pilha empty, and S then holds the marker alone.
    try {
        std::rethrow_exception(Atual);
    } catch (const Exception& E) {
        Pilha = nUtil::PilhaDaExcecao(E);
    } catch (...) {
    }
    if (!Pilha.empty())
        S += QStringLiteral("\r\n") + nUtil::PilhaParaTexto(Pilha) + QStringLiteral("\r\n") + MarcaPilha;
}

QString DescreverUltimaExcecao() {
    const std::exception_ptr Atual = std::current_exception();
    if (!Atual)
        return QString();
    QStringList Linhas{QStringLiteral("Última exceção:")};
    // The outer try catches failures of DescreverExcecao, which the inner handlers cannot catch
    // from one another. Linhas is filled by reference, so lines gathered before a failure stay in
    // the report.
    try {
        try {
            std::rethrow_exception(Atual);
        } catch (const std::exception& E) {
            DescreverExcecao(&E, Linhas);
        } catch (...) {
            DescreverExcecao(nullptr, Linhas);
        }
    } catch (const std::exception& Falha) {
        Linhas << QStringLiteral("--Erro: ") + rtl::ExceptionMessage(Falha);
    } catch (...) {
        Linhas << QStringLiteral("--Erro: ");
    }
    return Linhas.join(QStringLiteral("\r\n"));
}

quintptr PegarModuloEndereco(const void* AEndereco, QString& AModulo) {
    quintptr Endereco = reinterpret_cast<quintptr>(AEndereco);
    if (Endereco == 0) {
        AModulo = QFileInfo(nUtil::ArquivoPrograma()).fileName();
        return 0;
    }
    AModulo = nUtilArquivo::PegarModuloEnderecoExcecao(Endereco);
    return Endereco;
}

void InstalarGanchos() {
    // The hook passes an output parameter, so a lambda adapts the function that returns its text;
    // PegarStackList already has that shape.
    nUtil::GanchoDescreverUltimaExcecao.Definir([](QString& AResultado) { AResultado = DescreverUltimaExcecao(); });
    nUtil::GanchoPegarStackList.Definir(&PegarStackList);
}

void RemoverGanchos() {
    // Mirrors InstalarGanchos: a hook set there needs its Limpar here.
    nUtil::GanchoDescreverUltimaExcecao.Limpar();
    nUtil::GanchoPegarStackList.Limpar();
}

}  // namespace nUtilException
