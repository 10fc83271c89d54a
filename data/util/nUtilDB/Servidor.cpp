/*
 * Questions the database server about its clock, version, activity counters and open transactions,
 * and words the answers as texts for the user; it also opens new connections and decides where ini
 * settings are kept. LerEstatisticasBanco fills a TnEstatisticasBanco from Firebird's monitoring
 * tables, and the describing functions format it, either as it stands or as the growth since an
 * earlier reading. InfoConexao gathers these parts into one report. The clock, the counters and
 * the transaction list are read in read-only transactions, except that the counters join a
 * transaction already open. The ini decision is kept in two globals for the rest of the process.
 */
#include "data/util/nUtilDB/Servidor.h"

#include <cmath>
#include <memory>

#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "core/nUtilVersao.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Variant.h"

namespace nUtilDB {

namespace {

QString Milhar(Int64 N) {
    // Groups thousands and still shows 0 as "0". The conversion to double is exact up to 2^53.
    return rtl::FormatFloat(QStringLiteral("#,##0"), static_cast<double>(N));
}

// The word after the first Chave of Palavras (case ignored); empty when none follows.
QString PalavraApos(const QStringList& Palavras, const QString& Chave) {
    for (qsizetype I = 0; I < Palavras.size(); ++I) {
        if (Palavras.at(I).compare(Chave, Qt::CaseInsensitive) == 0) {
            // value() gives an empty string past the end, so a keyword that is the last word needs
            // no test of its own.
            return Palavras.value(I + 1);
        }
    }
    return QString();
}

// 3 from V3 on, 2 from V2, 1 from V1, else 0.
Integer Classe(const QString& Versao, const char* V3, const char* V2, const char* V1) {
    // Thresholds are tested from the highest down and the first one reached decides, so the
    // arguments must come in descending order. For the server thresholds 2.5, 2.1 and 2.0, the
    // text "2.5" gives 3.
    const Cardinal N = nUtilVersao::ConverterVersao(Versao, 4);
    if (N >= nUtilVersao::ConverterVersao(QString::fromLatin1(V3), 4)) {
        return 3;
    }
    if (N >= nUtilVersao::ConverterVersao(QString::fromLatin1(V2), 4)) {
        return 2;
    }
    if (N >= nUtilVersao::ConverterVersao(QString::fromLatin1(V1), 4)) {
        return 1;
    }
    return 0;
}

// LerEstatisticasBanco reads these 22 columns by position, 0 to 21. Adding, removing or moving one
// requires changing its indexes and its size test too.
const QString ColunasEstatisticas = QStringLiteral(
    "d.MON$OLDEST_TRANSACTION, d.MON$OLDEST_ACTIVE, d.MON$OLDEST_SNAPSHOT, d.MON$NEXT_TRANSACTION, "
    "d.MON$CREATION_DATE, d.MON$SWEEP_INTERVAL, d.MON$PAGE_BUFFERS, d.MON$PAGES, d.MON$PAGE_SIZE, "
    "d.MON$FORCED_WRITES, r.MON$RECORD_SEQ_READS, r.MON$RECORD_IDX_READS, r.MON$RECORD_INSERTS, "
    "r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES, r.MON$RECORD_BACKOUTS, r.MON$RECORD_PURGES, "
    "r.MON$RECORD_EXPUNGES,i.MON$PAGE_READS,i.MON$PAGE_WRITES, i.MON$PAGE_FETCHES, i.MON$PAGE_MARKS");
// The where clause is part of this text because the reader passes an empty condition. It limits
// the record and page counters to the current connection, while the MON$DATABASE columns describe
// the whole database; that table has one row, so the unconditioned join still gives a single row.
const QString TabelasEstatisticas = QStringLiteral(
    "MON$DATABASE d, MON$ATTACHMENTS a join MON$RECORD_STATS r on a.MON$STAT_ID =  r.MON$STAT_ID "
    "join MON$IO_STATS i on a.MON$STAT_ID = i.MON$STAT_ID where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION");

// GuardarIniResposta has meaning only once this is true.
bool GuardarIniAvaliado = false;
bool GuardarIniResposta = false;

}  // namespace

QString PegarTabelaUnicaLinha() {
    // Firebird and Oracle need a table even to select a mere expression; an empty answer means the
    // select goes without FROM.
    switch (nDMConexao_U::TipoCon()) {
    case TTipoCon::FireBird:
        return QStringLiteral("RDB$DATABASE");
    case TTipoCon::Oracle:
        return QStringLiteral("DUAL");
    default:
        return QString();
    }
}

QString PegarFromTabelaUnicaLinha() {
    const QString Tabela = PegarTabelaUnicaLinha();
    return Tabela.isEmpty() ? QString() : QStringLiteral("FROM ") + Tabela;
}

TDateTime PegarDataHoraServidor(TnSQLConnection* Conexao) {
    // The local clock is the answer when the query returns no row or a null; a query that fails
    // raises an error instead.
    TDateTime Resultado = nUtil::DataHoraAtual();
    const QString SQL =
        QStringLiteral("select ") + nUtil::PegarCampoDataHoraSistema() + u' ' + PegarFromTabelaUnicaLinha();
    TnUtilConnectionThread* W = TnUtilConnectionThread::ConnectionThread();
    // The connection is set before the transaction starts, and the dataset is opened on W's
    // connection, so the select runs inside that transaction.
    W->SetConnection(Conexao);
    try {
        W->StartTransactionRO(1);
        TDataSet* D = AbrirSQLParams(SQL, nullptr, true, false, -1, QString(), W->GetConnection());
        try {
            if (!D->IsEmpty() && !D->Fields()->Fields(0)->IsNull()) {
                Resultado = D->Fields()->Fields(0)->AsDateTime();
            }
        } catch (...) {
            // The dataset is released before the error reaches the outer handler, hence before the
            // rollback; the normal path likewise releases it before the commit.
            LiberarDataSet(D);
            throw;
        }
        LiberarDataSet(D);
        W->CommitRO(1);
    } catch (const std::exception& E) {
        W->RollBackRO(1);
        // The statement goes into the message, since its text depends on the kind of database.
        throw Exception(QStringLiteral("Erro ao carregar a data/hora do servidor!\r\n") + SQL + QStringLiteral("\r\n") +
                        rtl::ExceptionMessage(E));
    }
    return Resultado;
}

QString DescreverVersaoServidor(const QString& Versao) {
    // An empty answer means there is nothing to report, which covers the other databases as well
    // as matching versions.
    if (nDMConexao_U::TipoCon() != TTipoCon::FireBird) {
        return QString();
    }
    if (!Versao.toUpper().contains(QStringLiteral("FIREBIRD"))) {
        return Versao.contains(QStringLiteral("WI-O6.0")) ? Versao + QStringLiteral(" Interbase") : QString();
    }
    try {
        const QStringList Palavras = Versao.split(u' ');
        const QString Servidor = PalavraApos(Palavras, QStringLiteral("FIREBIRD"));
        const QString Ods = PalavraApos(Palavras, QStringLiteral("ODS"));
        const Integer ClasseOds = Classe(Ods, "11.2", "11.1", "11.0");
        const Integer ClasseServidor = Classe(Servidor, "2.5", "2.1", "2.0");
        // Both versions are reduced to classes 0 to 3 so that they can be compared: server 2.5 and
        // ODS 11.2 are both 3, so the database file has the structure its server expects. Server
        // 2.5 over ODS 11.1 gives 3 against 2 and goes on.
        if (ClasseOds == ClasseServidor) {
            return QString();
        }
        // "FireBirdODS11_2v2_5": characters 12-13, a point, character 15.
        const QString Nome = rtl::GetEnumName(EnumInfoOf(TVerCon{}), ClasseServidor);
        // The class served as the ordinal in TVerCon, so the order of that enumeration must follow
        // the classes. For class 3 the result is "11.2", the structure expected by the server, not
        // the one found in the file.
        return Nome.mid(11, 2) + u'.' + Nome.mid(14, 1);
    } catch (const std::exception& E) {
        // A version that cannot be interpreted comes back as text with the error, so callers
        // showing the result need no handler for it.
        return Versao + QStringLiteral("\r\n") + rtl::ExceptionMessage(E) + QStringLiteral("\r\n");
    }
}

QString DescreverVersaoServidorAtual() {
    if (nDMConexao_U::nDMConexao == nullptr) {
        return QString();
    }
    return DescreverVersaoServidor(nDMConexao_U::nDMConexao->Versao().toUpper());
}

TnSQLConnection* CriarConexao(TTipoCon Tipo, const QString& Banco, const QString& Usuario, const QString& Senha) {
    // Held by the smart pointer until the end, so a failure in Open or in a session command
    // destroys the connection. On success the caller becomes its owner.
    auto C = std::make_unique<TnSQLConnection>();
    C->SetName(QStringLiteral("nSQLConnection") + QString::number(rtl::Random(2147483647)));
    QString Driver;
    switch (Tipo) {
    case TTipoCon::Oracle:
        Driver = QStringLiteral("Ora");
        C->GetDriverFunc = QStringLiteral("getSQLDriverORACLE");
        C->LibraryName = QStringLiteral("dbxora.dll");
        C->VendorLib = QStringLiteral("oci.dll");
        break;
    case TTipoCon::MSSQL:
        Driver = QStringLiteral("MSSQL");
        break;
    case TTipoCon::PostgreSQL:
        Driver = QStringLiteral("PG");
        break;
    case TTipoCon::OpenOdbc:
        Driver = QStringLiteral("OpenOdbc");
        break;
    // Covers Firebird and any kind without a case above.
    default:
        Driver = QStringLiteral("FB");
        C->GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
        C->LibraryName = QStringLiteral("dbxfb.dll");
        C->VendorLib = QStringLiteral("fbclient.dll");
        break;
    }
    C->SetDriverName(Driver);
    // The credentials come from the parameters below, so no login dialog may appear.
    C->LoginPrompt = false;
    TStrings* P = C->Params();
    // The list starts empty, so whatever the connection needs must be added after this line, the
    // driver's identifier included.
    P->Clear();
    P->Add(QStringLiteral("DriverID=") + Driver);
    if (Tipo == TTipoCon::FireBird) {
        P->Add(QStringLiteral("Protocol=TCPIP"));
    }
    P->SetValue(QStringLiteral("Database"), Banco);
    P->SetValue(QStringLiteral("USER_NAME"), Usuario);
    P->SetValue(QStringLiteral("PASSWORD"), Senha);
    C->KeepConnection = true;
    C->SQLHourGlass = false;
    C->Open();
    // Session settings need an open connection, so they follow Open. The last command makes the
    // point the decimal separator and the comma the group separator, whatever the client's
    // regional settings.
    if (Tipo == TTipoCon::Oracle) {
        for (const QString& Comando : nDMConexao_U::ComandosSessaoOracle() +
                                          QStringList{QStringLiteral("alter session set NLS_NUMERIC_CHARACTERS='.,'")}) {
            C->ExecuteDirect(Comando);
        }
    }
    return C.release();
}

void LerEstatisticasBanco(TnEstatisticasBanco& E, TnSQLConnection* Conexao) {
    // Reset first, so that the early returns below hand back default values and not those of an
    // earlier reading.
    E = TnEstatisticasBanco();
    // Without an explicit connection the program's main one is used; when that is missing too, the
    // defaults remain.
    if (Conexao == nullptr && nDMConexao_U::nDMConexao != nullptr) {
        Conexao = nDMConexao_U::nDMConexao->nSQLConnection;
    }
    if (Conexao == nullptr) {
        return;
    }
    if (!Conexao->Connected()) {
        Conexao->Open();
    }
    if (Conexao->TipoCon() != TTipoCon::FireBird) {
        return;
    }
    // Inside a transaction already open the reading joins it.
    const bool Propria = !Conexao->InTransaction();
    // Stays nullptr when the reading joins an open transaction, which is then neither committed
    // nor rolled back here: its owner decides.
    TDBXTransaction* T = Propria ? Conexao->BeginTransactionRO() : nullptr;
    try {
        TnDMSQLDataSet Modulo;
        Modulo.nSQLDataSet->SetSQLConnection(Conexao);
        const QVariantList V =
            Modulo.PegarValorCampo(TabelasEstatisticas, ColunasEstatisticas, QString()).toList();
        // Anything but a full row, such as no row at all, leaves the defaults in place.
        if (V.size() == 22) {
            // A null counter reads as 0.
            const auto L = [&V](int I) { return V.at(I).isNull() ? Int64(0) : V.at(I).toLongLong(); };
            E.TransacaoMaisAntiga = L(0);
            E.AtivaMaisAntiga = L(1);
            E.SnapshotMaisAntigo = L(2);
            E.ProximaTransacao = L(3);
            // A null date becomes the zero date, which TextoSituacaoBanco takes as unknown.
            E.DataCriacao = V.at(4).isNull() ? TDateTime() : rtl::VarToDateTime(V.at(4));
            E.IntervaloSweep = static_cast<Integer>(L(5));
            E.PaginasBuffer = static_cast<Integer>(L(6));
            E.Paginas = L(7);
            E.TamanhoPagina = static_cast<Integer>(L(8));
            E.ForcedWrites = V.at(9).toString() == u"1";
            E.LidosSequencial = L(10);
            E.LidosIndexado = L(11);
            E.Inseridos = L(12);
            E.Alterados = L(13);
            E.Deletados = L(14);
            E.Backouts = L(15);
            E.Purges = L(16);
            E.Expunges = L(17);
            E.PaginasLidas = L(18);
            E.PaginasEscritas = L(19);
            E.PaginasCarregadas = L(20);
            E.PaginasMarcadas = L(21);
        }
        // In bytes: 1000 pages of 8192 bytes give 8192000.
        E.TamanhoTotal = E.Paginas * E.TamanhoPagina;
        if (Propria) {
            Conexao->CommitFreeAndNilRO(T);
        }
    } catch (...) {
        if (Propria) {
            Conexao->RollbackFreeAndNilRO(T);
        }
        // The error goes on to the caller, with E possibly filled in part.
        throw;
    }
}

void PegarEstatisticasBanco(TnEstatisticasBanco& E) {
    LerEstatisticasBanco(E);
}

QString DescreverEstatisticasBanco(const TnEstatisticasBanco& Anterior) {
    // Counters are shown as growth since Anterior, which must come from the same connection
    // because they belong to one attachment. The two transaction figures are current values: with
    // next 1000, oldest 900 and oldest active 950, Sweep is 1000 - 900 - 1 = 99 and the GC figure
    // is 50.
    TnEstatisticasBanco A;
    PegarEstatisticasBanco(A);
    // Turns pages into bytes with the page size just read: 50 pages of 8192 bytes are 409600
    // bytes.
    const auto Bytes = [&A](Int64 Paginas) { return nUtil::FormatarTamanhoBytes(Paginas * A.TamanhoPagina); };
    return QStringList{
        QStringLiteral("Sweep: ") + Milhar(A.ProximaTransacao - A.TransacaoMaisAntiga - 1),
        QStringLiteral("Aguardando GC: ") + Milhar(A.ProximaTransacao - A.AtivaMaisAntiga),
        QStringLiteral("Lido sequencial: ") + Milhar(A.LidosSequencial - Anterior.LidosSequencial),
        QStringLiteral("Lido indexado: ") + Milhar(A.LidosIndexado - Anterior.LidosIndexado),
        QStringLiteral("Inseridos: ") + Milhar(A.Inseridos - Anterior.Inseridos),
        QStringLiteral("Alterados: ") + Milhar(A.Alterados - Anterior.Alterados),
        QStringLiteral("Deletados: ") + Milhar(A.Deletados - Anterior.Deletados),
        QStringLiteral("Lido: ") + Bytes(A.PaginasLidas - Anterior.PaginasLidas),
        QStringLiteral("Escrito: ") + Bytes(A.PaginasEscritas - Anterior.PaginasEscritas),
        QStringLiteral("Carregado: ") + Bytes(A.PaginasCarregadas - Anterior.PaginasCarregadas),
        QStringLiteral("Marcado: ") + Bytes(A.PaginasMarcadas - Anterior.PaginasMarcadas),
    }
        .join(u' ');
}

QString TextoSituacaoBanco(const TnEstatisticasBanco& E) {
    QStringList L;
    L << QStringLiteral("Forced-Writes: ") + (E.ForcedWrites ? QStringLiteral("Sim") : QStringLiteral("Não"));
    L << QStringLiteral("Transações Sweep: ") + QString::number(E.ProximaTransacao - E.TransacaoMaisAntiga - 1);
    L << QStringLiteral("Transações GC: ") + QString::number(E.ProximaTransacao - E.AtivaMaisAntiga);
    L << QStringLiteral("Intervalo para Sweep: ") + QString::number(E.IntervaloSweep);
    L << QStringLiteral("Data Criação: ") + rtl::DateTimeToStr(E.DataCriacao);
    // Zero means that no date was read, so the age and its warning are left out.
    if (E.DataCriacao.Value != 0) {
        // Whole days between the dates (a database made today: 0).
        const Int64 Dias = rtl::Round(nUtil::DataAtual().Value - std::floor(E.DataCriacao.Value));
        // A restore creates the database anew, so the age of the creation date stands for the days
        // since the last backup/restore.
        L << QStringLiteral("Já fazem ") + QString::number(Dias) + QStringLiteral(" dias que não é feito Backup/Restore.");
        // The warning starts on day 41; 40 days still pass without it.
        if (Dias > 40) {
            L << QString() << QStringLiteral("É extremamente importante fazer backup/restore a cada 30 dias no máximo.")
              << QString();
        }
    }
    L << QStringLiteral("Tamanho da página de dados: ") + Milhar(E.TamanhoPagina) + QStringLiteral(" B.");
    L << QStringLiteral("Quantidade de paginas do Buffer de memória: ") + Milhar(E.PaginasBuffer) + u'.';
    // 2048 pages of 8192 bytes give 16384 KB. Converting to double first keeps the product from
    // overflowing a 32-bit integer.
    L << QStringLiteral("Tamanho do Buffer de memória: ") +
             Milhar(rtl::Round(static_cast<double>(E.PaginasBuffer) * E.TamanhoPagina / 1024.0)) + QStringLiteral(" KB.");
    // Either of these two sizes is taken as a sign that the server still runs with its default
    // configuration.
    if (E.PaginasBuffer == 75 || E.PaginasBuffer == 2048) {
        L << QString()
          << QStringLiteral("É extremamente importante configurar o servidor do firebird, pois Firebird.Conf está com as "
                            "configurações padrão.")
          << QString();
    }
    // Integer division drops the fraction: 8192000 bytes show as 7 MB.
    L << QStringLiteral("Tamanho total da base de dados: ") + Milhar(E.TamanhoTotal / 1048576) + QStringLiteral(" MB.");
    return L.join(QStringLiteral("\r\n"));
}

QString DescreverSituacaoBanco(TnEstatisticasBanco& E, TnSQLConnection* Conexao) {
    // E is filled before the text is made, so the caller gets the numbers along with it;
    // InfoConexao uses them to decide on its transaction list.
    LerEstatisticasBanco(E, Conexao);
    return TextoSituacaoBanco(E);
}

QString InfoConexao() {
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    if (DM == nullptr) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    TnSQLConnection* C = DM->nSQLConnection;
    // Taken before the connection is used, so the report shows the state found on entry; reading
    // the statistics would open a closed connection.
    const bool Aberta = C->Connected();
    QStringList L;
    L << QStringLiteral("nSQL");
    L << QStringLiteral("Local de Conexão: ") + C->GetDATABASENAME_KEY();
    L << QStringLiteral("Usuário Banco Dados: ") + C->Params()->Values(QStringLiteral("USER_NAME"));
    // A failure here, or in the user count below, puts its message in the report and lets the rest
    // go on. Errors from the statistics or the transaction list reach the caller instead.
    try {
        L << QStringLiteral("Versão Banco: ") + DM->Versao();
    } catch (const std::exception& E) {
        L << rtl::ExceptionMessage(E);
    }
    // Empty when the structure matches the server, in which case the request for a backup/restore
    // is left out.
    const QString Ods = DescreverVersaoServidorAtual();
    if (!Ods.isEmpty()) {
        L << QStringLiteral("ODS esperada: ") + Ods << QString()
          << QStringLiteral("É NECESSÁRIO FAZER BACKUP/RESTORE DA BASE, FAVOR AVISAR O ADMINISTRADOR.") << QString();
    }
    try {
        L << QStringLiteral("Quant. de Usuário conectado Banco: ") + QString::number(DM->PegarQuantEstacoes());
    } catch (const std::exception& E) {
        L << rtl::ExceptionMessage(E);
    }
    L << QStringLiteral("Conexão com Servidor: ") + (Aberta ? QStringLiteral("Aberta") : QStringLiteral("Fechada"));
    if (C->InTransaction()) {
        L << QStringLiteral("Status de Transação: Aberta");
    }
    Integer Ativos = 0;
    Integer Preparados = 0;
    for (Integer I = 0; I < C->DataSetCount(); ++I) {
        TFDDataSet* D = C->DataSets(I);
        // An open dataset may count in both totals, so the two need not add up to the number of
        // cursors.
        Ativos += D->Active() ? 1 : 0;
        Preparados += D->Prepared() ? 1 : 0;
    }
    L << QStringLiteral("Quant. de Cursores: ") + QString::number(C->DataSetCount()) + QStringLiteral(" Abertos: ") +
             QString::number(Ativos) + QStringLiteral(" Preparados: ") + QString::number(Preparados);
    TnEstatisticasBanco E;
    L << DescreverSituacaoBanco(E);
    const QString BaseLog = nUtil::PegarInfoBaseLog();
    if (!BaseLog.isEmpty()) {
        L << QString() << QStringLiteral("Base de Log:") << BaseLog << QString();
    }
    // The difference relies on counters that are filled on Firebird alone, the database the query
    // below is written for.
    if (E.ProximaTransacao - E.AtivaMaisAntiga > 0) {
        DM->StartTransactionRO(1);
        try {
            // The dataset lives inside the try block, so it is destroyed before either the commit
            // or the rollback.
            const std::unique_ptr<TDataSet> D(DM->AbrirCommand(QStringLiteral(
                "SELECT min(tr.mon$timestamp), count(1), a.mon$remote_address, a.mon$remote_process FROM "
                "mon$transactions tr JOIN mon$attachments a ON a.MON$ATTACHMENT_ID = tr.MON$ATTACHMENT_ID group by "
                "a.MON$ATTACHMENT_ID, a.mon$remote_address, a.mon$remote_process order by 1")));
            L << QString() << QStringLiteral("Primeira em                 | Qt | IP | Aplicativo");
            // Rows come one per connection, ordered by its earliest transaction, so these are at
            // most the ten connections with the oldest ones.
            for (Integer Linha = 0; Linha < 10 && !D->Eof(); ++Linha, D->Next()) {
                QString Texto;
                for (Integer I = 0; I < D->Fields()->Count(); ++I) {
                    const QString Valor = D->Fields()->Fields(I)->AsString();
                    // An empty field is left out together with its separator, so a row without an
                    // address shows the application straight after the count.
                    if (!Valor.isEmpty()) {
                        Texto += Valor + QStringLiteral(" | ");
                    }
                }
                L << Texto;
            }
        } catch (...) {
            DM->RollBackRO(1);
            throw;
        }
        DM->CommitRO(1);
    }
    return L.join(QStringLiteral("\r\n"));
}

bool GuardarIniUsuarioBanco() {
    // The first answer holds for the whole process, even one that came from a failed read, until
    // ReiniciarGuardarIniUsuarioBanco is called.
    if (GuardarIniAvaliado) {
        return GuardarIniResposta;
    }
    // Servers and cloud runs without a screen use the database without consulting the option.
    if (nUtil::EhCloudSemTela() || nUtil::EhServidor()) {
        GuardarIniResposta = true;
    } else if (nDMSQLDataSet_U::nDMSQLDataSet != nullptr && nDMSQLDataSet_U::nDMSQLDataSet->nSQLDataSet != nullptr) {
        // Read on a copy of the connection: a failing read inside the program's transaction
        // would abort it on PostgreSQL, and its work with it.
        try {
            const QString Tabela = QStringLiteral("OPCAOSISTEMA");
            const QString Campo = QStringLiteral("GUARDARINIUSUARIOBANCO");
            auto* Conexao =
                dynamic_cast<TnSQLConnection*>(nDMSQLDataSet_U::nDMSQLDataSet->nSQLDataSet->Connection());
            QVariant V;
            if (Conexao != nullptr) {
                // Declared before Leitor, so the copy is destroyed after the reader that uses it.
                // The dataset is also detached from it on both paths before either goes away.
                const std::unique_ptr<TnSQLConnection> Copia(Conexao->NewConnection());
                TnDMSQLDataSet Leitor;
                Leitor.nSQLDataSet->SetSQLConnection(Copia.get());
                try {
                    V = Leitor.PegarValorCampo(Tabela, Campo, QString());
                } catch (...) {
                    Leitor.nSQLDataSet->SetSQLConnection(nullptr);
                    throw;
                }
                Leitor.nSQLDataSet->SetSQLConnection(nullptr);
            } else {
                // A connection of another class cannot be copied this way, so the read uses the
                // shared module directly.
                V = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(Tabela, Campo, QString());
            }
            // Only the exact text "1" selects the database; null, no value or anything else means
            // files.
            GuardarIniResposta = !V.isNull() && V.toString() == u"1";
        } catch (const std::exception&) {
            // A failed read, for instance of a missing table, falls back to files and does not
            // disturb the caller.
            GuardarIniResposta = false;
        }
    }
    // Reached from every branch above, so without a data module the initial false is kept as the
    // answer too.
    GuardarIniAvaliado = true;
    nUtil::Logar(nullptr, QStringLiteral("Opção arquivos ini: ") +
                              (GuardarIniResposta ? QStringLiteral("Banco de dados") : QStringLiteral("Arquivo")));
    return GuardarIniResposta;
}

void ReiniciarGuardarIniUsuarioBanco() {
    GuardarIniAvaliado = false;
    // Cleared as well because GuardarIniUsuarioBanco does not assign it when there is no data
    // module, and the old answer would otherwise return.
    GuardarIniResposta = false;
}

}  // namespace nUtilDB
