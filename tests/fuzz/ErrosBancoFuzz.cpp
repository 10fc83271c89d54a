// Fuzzes the database-error classifiers and the translation. The first byte picks the database
// kind (low three bits) and how the rest becomes text (bit 3: UTF-16 pairs, else Latin-1). Every
// classifier must answer one of the five kinds without raising; the translation must end with a
// blank line and the message, and name no more than the message holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "core/nTipos.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilDB.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Provider.h"

namespace {

void Conferir(TnDBErros Tipo) {
    if (static_cast<int>(Tipo) < 0 || static_cast<int>(Tipo) > static_cast<int>(neIndexUnico))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1)
        return 0;
    const TTipoCon Kinds[] = {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::MSSQL, TTipoCon::PostgreSQL,
                              TTipoCon::OpenOdbc};
    nTipos::SetTipoConAtual(Kinds[(Data[0] & 7) % 5]);
    const char* Resto = reinterpret_cast<const char*>(Data + 1);
    const qsizetype Tamanho = static_cast<qsizetype>(Size - 1);
    const QString Mensagem = (Data[0] & 8) ? QString(reinterpret_cast<const QChar*>(Resto), Tamanho / 2)
                                           : QString::fromLatin1(Resto, Tamanho);
    try {
        Conferir(nUtilException::PegarTipoErro(Mensagem));
        Conferir(nUtilException::PegarTipoErroFirebird(Mensagem));
        Conferir(nUtilException::PegarTipoErroOracle(Mensagem));
        Conferir(nUtilException::PegarTipoErroMSSQL(Mensagem));
        Conferir(nUtilException::PegarTipoErroPostgreSQL(Mensagem));
        Conferir(nUtilException::PegarTipoErroExcecao(EFDDBEngineException(ekUKViolated, {}, Mensagem)));
        Conferir(nUtilException::PegarTipoErroExcecao(EReconcileError(EUpdateError(Mensagem, 345))));
        TnDBErros Tipo = neDesconhecido;
        QString Nome;
        const QString Texto = nUtilDB::TraduzirErroBanco(Mensagem, Tipo, Nome);
        Conferir(Tipo);
        if (!Texto.endsWith(QStringLiteral("\r\n\r\n") + Mensagem) || Nome.size() > Mensagem.size())
            std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
