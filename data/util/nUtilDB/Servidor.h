#pragma once
// What the system tells about the connected server: the one-row table, the server's date and
// time, the ODS a Firebird server expects, a stand-alone connection, Firebird's monitoring
// statistics and their texts, the connection information text and where per-user ini files live.
//
//   nUtilDB::TnEstatisticasBanco Antes;
//   nUtilDB::PegarEstatisticasBanco(Antes);
//   ... run a report ...
//   nUtil::Logar(nullptr, nUtilDB::DescreverEstatisticasBanco(Antes));  // "Sweep: 12 ..."
//
// Threads: main thread only (the connection module and the shared worker connection).
#include <QString>

#include "core/nTipos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TnSQLConnection;

namespace nUtilDB {

// "RDB$DATABASE" on Firebird, "DUAL" on Oracle, else empty (nDMConexao_U::TipoCon).
QString PegarTabelaUnicaLinha();
// "FROM " + that table, or empty.
QString PegarFromTabelaUnicaLinha();

// The server's current timestamp, read on the shared worker connection (left pointing at
// Conexao) in a read-only transaction; no row or a null gives the local time. Failures raise
// "Erro ao carregar a data/hora do servidor!\r\n" + the query + "\r\n" + the message.
TDateTime PegarDataHoraServidor(TnSQLConnection* Conexao);

// The ODS a Firebird server version text ("... FIREBIRD 2.5 ... ODS 11.1") expects when the
// database's differs ("11.2"), else empty. Server and ODS fall in classes from a version on
// (server 2.0, 2.1, 2.5; ODS 11.0, 11.1, 11.2), so 2.5.9 is a 2.5 and 3.0 with ODS 12.0 agree; a text with "WI-O6.0" and no "FIREBIRD" gives itself +
// " Interbase". Always empty on other kinds.
QString DescreverVersaoServidor(const QString& Versao);
// The same for the connection module's server version; empty without a module.
QString DescreverVersaoServidorAtual();

// A new open connection of that kind (the caller owns it), named "nSQLConnection" + a random
// number, with each kind's driver; Oracle runs its session settings once open. Errors pass.
TnSQLConnection* CriarConexao(TTipoCon Tipo, const QString& Banco, const QString& Usuario, const QString& Senha);

// Firebird monitoring figures of the database and of the current attachment (zeros elsewhere).
struct TnEstatisticasBanco {
    Int64 TransacaoMaisAntiga = 0;
    Int64 AtivaMaisAntiga = 0;
    Int64 SnapshotMaisAntigo = 0;
    Int64 ProximaTransacao = 0;
    TDateTime DataCriacao;
    Integer IntervaloSweep = 0;
    Integer PaginasBuffer = 0;
    Int64 Paginas = 0;
    Integer TamanhoPagina = 0;
    bool ForcedWrites = false;
    Int64 LidosSequencial = 0;
    Int64 LidosIndexado = 0;
    Int64 Inseridos = 0;
    Int64 Alterados = 0;
    Int64 Deletados = 0;
    Int64 Backouts = 0;
    Int64 Purges = 0;
    Int64 Expunges = 0;
    Int64 PaginasLidas = 0;
    Int64 PaginasEscritas = 0;
    Int64 PaginasCarregadas = 0;
    Int64 PaginasMarcadas = 0;
    Int64 TamanhoTotal = 0;  // page size times pages
};

// Reads the figures on Conexao (nullptr: the connection module's; none: zeros) in a read-only
// transaction. Database errors pass.
void LerEstatisticasBanco(TnEstatisticasBanco& E, TnSQLConnection* Conexao = nullptr);
void PegarEstatisticasBanco(TnEstatisticasBanco& E);
// The work since Anterior on the default connection: "Sweep: n Aguardando GC: n Lido sequencial:
// n ... Marcado: <bytes>".
QString DescreverEstatisticasBanco(const TnEstatisticasBanco& Anterior);
// Reads the figures into E and describes the database's state (multi-line).
QString DescreverSituacaoBanco(TnEstatisticasBanco& E, TnSQLConnection* Conexao = nullptr);
// The text of DescreverSituacaoBanco for figures already read. A creation date of day 0 (kinds
// without statistics) leaves out the backup lines.
QString TextoSituacaoBanco(const TnEstatisticasBanco& E);

// The connection module's connection described, line by line (server, user, version, stations,
// state, cursors, the database state, the log database and the oldest open transactions).
QString InfoConexao();

// Whether per-user ini files are kept in the database: always in the cloud and server run modes,
// else OPCAOSISTEMA.GUARDARINIUSUARIOBANCO = "1" (a failing read: False). Evaluated once per
// process, logged once ("Opção arquivos ini: ...").
bool GuardarIniUsuarioBanco();
// Forgets the evaluated answer, so that the next call reads it again (tests).
void ReiniciarGuardarIniUsuarioBanco();

}  // namespace nUtilDB
