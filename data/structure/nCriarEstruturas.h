#pragma once
// Creating database objects from the eleven structure datasets (data/structure/nEstruturas_U.h)
// through the conversion module's operations (data/structure/nConvBase.h), and repairing a
// database from the differences of CompararEstruturas.
//
//   TnNomesEstrutura Nomes{};
//   Nomes[npeIndice] = "IX_CLI_NOME";
//   nUtilDB::CriarEstruturas(Linha, Conv, TTipoCon::FireBird, {npeIndice}, Nomes, nullptr);
//   nUtilDB::GerarScriptCriacao(Linha, Conv, TTipoCon::FireBird, Erros);   // everything
//   QString Relatorio;
//   nUtilDB::ArrumaEstrutura(Relatorio, Matriz, Conv, TTipoCon::FireBird, TTipoCon::FireBird);
#include <QString>
#include <array>
#include <functional>

#include "core/nTipos.h"
#include "data/structure/nConvBase.h"
#include "data/structure/nEstruturas_U.h"

class TComponent;

// One object name per kind; an empty name stands for every object of the kind. For
// npeTabelaCampo the name is table + "." + column.
using TnNomesEstrutura = std::array<QString, TnPegarEstruturaCount>;
// Receives the text of a creation that failed: the operation and its arguments, CR LF, the error.
using TnErroCriacao = std::function<void(const QString& ATexto)>;

namespace nUtilDB {

// Creates, in this order, tables (with their columns and key, when the table, column and key
// datasets are all there), columns, primary keys, indexes, foreign keys (with their column
// dataset), procedures, views, sequences and triggers. The empty selection runs every step but
// columns and primary keys; otherwise the selected kinds run. ATipoCon chooses how procedures are
// made and the dialect of triggers without a source column. Each creation that fails gives its
// text to AErro and the next object follows; without AErro the exception goes on with that text
// as its message. Missing required columns raise the dataset's field error. EInvalidCast when
// AConversao is not a conversion module.
void CriarEstruturas(const TnEstruturas& AEstruturas, TComponent* AConversao, TTipoCon ATipoCon,
                     TnPegarEstruturas ATipos, const TnNomesEstrutura& ANomes, const TnErroCriacao& AErro);
// Every object of the datasets.
void GerarScriptCriacao(const TnEstruturas& AEstruturas, TComponent* AConversao, TTipoCon ATipoCon,
                        const TnErroCriacao& AErro);

// The differences of CompararEstruturas turned into drops, creations, changes and rebuilds
// through the conversion module (run, or written to its Fonte in generate mode). Failing
// operations are collected in ARelatorio (trimmed, also the result); a desynchronised column
// pair, a foreign key not found and a needed dataset that is nil raise.
QString ArrumaEstrutura(QString& ARelatorio, TnEstruturasComparacao& AEstruturas, TComponent* AConversao,
                        TTipoCon ATipoAtual, TTipoCon ATipoCerta);

// The rule of a foreign key's DEL or UPD text: "CASCADE", "NO ACTION", "SET NULL", "SET DEFAULT";
// anything else (RESTRICT, empty) ncaNaoPassar.
TnCONSTRAINTAction RegraChaveEstrangeira(const QString& ATexto);

}  // namespace nUtilDB
