/*
 * Compares the database's character set or collation with the values the program accepts and ends
 * the program when they differ. VerificarCharset drives the check: ConsultaCharset gives the query
 * for the connection type, RecomendacaoCharset judges the upper-cased answer, and AvisoCharset
 * words the warning shown or written before the halt. An empty string means there is nothing to do
 * at both steps, either no query for this type or no objection to the value. CharsetVerificado
 * keeps the check from running again.
 */
#include <QCoreApplication>

#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilConfig.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"

QString TnDMConexao::ConsultaCharset(TTipoCon Tipo) {
    switch (Tipo) {
        case TTipoCon::Oracle:
            return QStringLiteral(
                "Select value From nls_database_parameters where parameter='NLS_CHARACTERSET'");
        case TTipoCon::MSSQL:
            return QStringLiteral("Select ServerProperty('Collation')");
        case TTipoCon::PostgreSQL:
            return QStringLiteral("show LC_CTYPE");
        // These types have no query; the empty string makes VerificarCharset return before a
        // dataset is opened.
        case TTipoCon::FireBird:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QString();
}

// Charset must arrive upper-cased, since the comparisons are case-sensitive. An empty result means
// the value is accepted.
QString TnDMConexao::RecomendacaoCharset(TTipoCon Tipo, const QString& Charset) {
    switch (Tipo) {
        case TTipoCon::Oracle:
            if (Charset != QLatin1String("WE8MSWIN1252") && Charset != QLatin1String("WE8ISO8859P1")) {
                return QStringLiteral("Charset recomendado: WE8MSWIN1252");
            }
            break;
        case TTipoCon::MSSQL:
            if (Charset != QLatin1String("LATIN1_GENERAL_CI_AS")) {
                return QStringLiteral("Charset recomendado: Latin1_General_CI_AS ");
            }
            break;
        case TTipoCon::PostgreSQL: {
            // locale -a lists "pt_BR.utf8", which the server reports as given.
            QString Normal = Charset;
            // "pt_BR.utf8" arrives as "PT_BR.UTF8" and becomes "PT_BR.UTF-8", which passes; a
            // value already spelled "UTF-8" does not contain "UTF8" and stays as it is.
            Normal.replace(QLatin1String("UTF8"), QLatin1String("UTF-8"));
            if (Normal != QLatin1String("PT_BR.UTF-8")) {
                return QStringLiteral("Charset recomendado: pt_BR.UTF-8 ");
            }
            break;
        }
        case TTipoCon::FireBird:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QString();
}

QString TnDMConexao::AvisoCharset(const QString& Charset, const QString& Recomendacao) {
    return QStringLiteral(
               "ATENÇÃO: Verifique as configurações do Banco de Dados!\r"
               "Alguns parâmetros das configurações do Banco de Dados não estão de acordo com as "
               "recomendações para o correto funcionamento Sistema:\r\rCharset utilizado: ") +
           Charset + QStringLiteral("\r") + Recomendacao +
           QStringLiteral("\r\rEntre em contato com o TI ou Suporte Online Tarnex.");
}

void TnDMConexao::VerificarCharset() {
    if (nUtilConfig::nConfig().NaoValidarCharset() || CharsetVerificado || EhFerramentaSQL()) {
        return;
    }
    // Set before the query runs, so a query that raises or brings no row is not tried again by a
    // later call.
    CharsetVerificado = true;
    const TTipoCon Tipo = nSQLConnection->TipoCon();
    const QString SQL = ConsultaCharset(Tipo);
    if (SQL.isEmpty()) {
        return;
    }
    TDataSet* DS = nUtilDB::AbrirSQLParams(SQL, nullptr, false, false, -1, QString(), nSQLConnection);
    QString Charset;
    // Kept apart from the value: no row lets the program go on, while a row with an empty value is
    // still judged and, for the types queried here, rejected.
    const bool TemLinha = !DS->IsEmpty();
    if (TemLinha) {
        Charset = DS->Fields()->Fields(0)->AsString().toUpper();
    }
    nUtilDB::LiberarDataSet(DS);
    const QString Recomendacao = TemLinha ? RecomendacaoCharset(Tipo, Charset) : QString();
    if (Recomendacao.isEmpty()) {
        return;
    }
    const QString Aviso = AvisoCharset(Charset, Recomendacao);
    // With the "auto" switch no dialog waits for a user: the warning goes to a file, its \r breaks
    // turned into spaces.
    const bool Automatico = nUtilArquivo::FindCmdLineSwitch(QStringLiteral("auto"), QString(), true);
    if (Automatico) {
        QString Linha = Aviso;
        nUtilArquivo::GravarArquivo(
            Linha.replace(u'\r', u' '),
            rtl::ProgramFolder() + QStringLiteral("/Erro_Charset_BancoDados.erro.txt"));
    } else {
        nDialogosDados::MostrarMensagem(Aviso);
    }
    nUtil::LogarArquivoThread(QStringLiteral("VerificarCharset: fim do processo ") +
                                  QString::number(QCoreApplication::applicationPid()),
                              -1, QStringLiteral("Charset"));
    // Exit code 1 lets whatever started an "auto" run see the failure; after the dialog the code
    // is 0.
    rtl::Halt(Automatico ? 1 : 0);
}
