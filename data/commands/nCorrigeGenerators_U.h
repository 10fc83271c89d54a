#pragma once
// TnCorrigeGenerators: after a data conversion, every generator listed in RELACAOGENERATOR
// (NOMETABELA, NOMEGENERATOR, NOMECAMPO; rows without NOMECAMPO ignored) is moved so that its next
// value follows the largest value of its column (1 for an empty column).
//
//   TnCorrigeGenerators C;            // on the connection module's connection
//   C.FConnection = MetaConexao;      // or another one
//   C.Executar();
//
// Names read from the table must be identifiers: any other raises "Nome de tabela inválido: ",
// "Nome de sequência inválido: " or "Nome de coluna inválido: " + the name before SQL is built.
#include <QString>

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TnSQLConnection;

class TnCorrigeGenerators : public TObject {
public:
    // FConnection: the connection module's connection (nullptr without a module).
    TnCorrigeGenerators();
    const char* ClassName() const override { return "TnCorrigeGenerators"; }
    // Stops at the first failure, which passes.
    void Executar();
    // MAX(ACampo) of ATabela as a 64-bit integer; 1 when it is not above 0.
    Int64 PegarMaximoCampo(const QString& ATabela, const QString& ACampo);
    // Not owned.
    TnSQLConnection* FConnection = nullptr;
};
