/*
 * Realigns database sequences with the keys already stored in their tables. Executar reads the
 * list of table, generator and column, asks PegarMaximoCampo for the largest key of each and hands
 * the new position to nUtilSequence::AtualizarSequence, all on FConnection.
 */
#include "data/commands/nCorrigeGenerators_U.h"

#include "core/nTipos.h"
#include "data/commands/nUtilSequence.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

TnCorrigeGenerators::TnCorrigeGenerators() {
    // The module is looked up only at construction; one created later is not picked up.
    if (nDMConexao_U::nDMConexao != nullptr) {
        FConnection = nDMConexao_U::nDMConexao->nSQLConnection;
    }
}

Int64 TnCorrigeGenerators::PegarMaximoCampo(const QString& ATabela, const QString& ACampo) {
    // Names are placed in the SQL as text, so both are checked first.
    nUtilSequence::ValidarIdentificador(ATabela, QStringLiteral("Nome de tabela inválido: "));
    nUtilSequence::ValidarIdentificador(ACampo, QStringLiteral("Nome de coluna inválido: "));
    TClientDataSet Resultado;
    FConnection->Execute(QStringLiteral("SELECT MAX(%1) VALOR FROM %2").arg(ACampo, ATabela), nullptr, &Resultado);
    const TField* Valor = Resultado.FieldByName(QStringLiteral("VALOR"));
    // MAX over an empty table still returns one row, holding NULL.
    const Int64 Maximo = Valor->IsNull() ? 0 : Valor->AsLargeInt();
    return Maximo > 0 ? Maximo : 1;
}

void TnCorrigeGenerators::Executar() {
    if (FConnection == nullptr) {
        throw Exception(QStringLiteral("TnCorrigeGenerators.Executar: nenhuma conexão."));
    }
    TClientDataSet Relacao;
    FConnection->Execute(QStringLiteral("SELECT NOMETABELA, NOMEGENERATOR, NOMECAMPO FROM RELACAOGENERATOR WHERE "
                                        "NOMECAMPO IS NOT NULL"),
                         nullptr, &Relacao);
    // A failure leaves the generators of earlier rows already updated.
    for (Relacao.First(); !Relacao.Eof(); Relacao.Next()) {
        const QString Tabela = Relacao.FieldByName(QStringLiteral("NOMETABELA"))->AsString().trimmed();
        const QString Generator = Relacao.FieldByName(QStringLiteral("NOMEGENERATOR"))->AsString().trimmed();
        const QString Campo = Relacao.FieldByName(QStringLiteral("NOMECAMPO"))->AsString().trimmed();
        nUtilSequence::ValidarNomeSequencia(Generator);
        const Int64 Maximo = PegarMaximoCampo(Tabela, Campo);
        // Firebird's setting yields value + 1; the other kinds yield the value itself, so they get
        // value + 1 to continue past the largest key as well.
        const bool ProximoEhValor = nDMConexao_U::TipoCon() != TTipoCon::FireBird;
        // With 57 as the largest key, Firebird receives 57 and the others 58; the next key is 58
        // either way.
        nUtilSequence::AtualizarSequence(Generator, ProximoEhValor ? Maximo + 1 : Maximo, FConnection);
    }
}
