// Runs the demo report definition on a Firebird database of sales and saves the report made,
// also as a PDF when a fourth name is given:
//   lorvik-demo-run <definition.nrw> <database.fdb> <report.nhz> [report.pdf]
// The database is opened with the embedded engine (FIREBIRD_LOCK and FIREBIRD_TMP name writable
// folders). No window is shown; the dialogs answer their defaults.
#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "platform/db/FDQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "viewer/nrwPreview.h"

namespace {

// Returns 1 so that main can report a failure and leave with the exit code in one statement, as in
// return Falha(...).
int Falha(const QString& Texto) {
    std::fprintf(stderr, "lorvik-demo-run: %s\n", Texto.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is built, so the variable must be set before
    // that. A value the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QStringList Args = QCoreApplication::arguments();
    // The list starts with the program's own name: 4 entries mean three file names, 5 mean that
    // the PDF name was given too.
    if (Args.size() != 4 && Args.size() != 5) {
        return Falha(QStringLiteral("uso: lorvik-demo-run <definição.nrw> <banco.fdb> <relatório.nhz> [relatório.pdf]"));
    }
    const QString Definicao = QFileInfo(Args[1]).absoluteFilePath();
    const QString Banco = QFileInfo(Args[2]).absoluteFilePath();
    const QString Saida = QFileInfo(Args[3]).absoluteFilePath();
    try {
        // This set-up comes before the connection, the data model and the report are made below;
        // keep it first.
        nData::Inicializar();
        TnpqPowerQuery::InstallSelectBuilder();
        nTipos::SetTipoConAtual(TTipoCon::FireBird);
        // The connected data model finds the database among the connections of the forms.
        TForm Form(nullptr);
        // Form is the owner, so nothing here deletes the connection. Form is also declared before
        // the model, the query, the preview and the report. Locals are destroyed in reverse order,
        // so on an early return those four go while the connection still exists.
        auto* Base = new TnSQLConnection(&Form);
        // The model refers to the connection by this name, not by pointer: the first argument of
        // CreateTable below must be the same text.
        Base->SetName(QStringLiteral("BASE"));
        Base->Params()->SetText(
            QStringLiteral("DriverID=FB\nUser_Name=SYSDBA\nCharacterSet=UTF8\nDatabase=") + Banco);
        Base->Open();
        TnpqDBXDataModel Model;
        // CreateTable gives an index, which Tables turns into the table that the fields are added
        // to.
        TnpqTable* Vendas =
            Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
        Vendas->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
        Vendas->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
        Vendas->CreateField(QStringLiteral("DATA"), QStringLiteral("DATA"), ftDate, 0);
        Vendas->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
        TFDQuery Dados;
        Dados.SetName(QStringLiteral("Dados"));
        Dados.SetConnection(Base);
        TnrwPreview Preview;
        TnrwReport Relatorio;
        Relatorio.SetDataModel(&Model);
        // The data model is set before the definition is loaded; the query and the preview are
        // attached after it, and all of them before Execute.
        if (!Relatorio.LoadFromFile(Definicao)) {
            return Falha(QStringLiteral("a definição %1 não foi lida").arg(Definicao));
        }
        Relatorio.SetDataQuery(&Dados);
        Relatorio.SetPreview(&Preview);
        Relatorio.SetDisplayParams(false);
        if (!Relatorio.Execute(QString())) {
            return Falha(QStringLiteral("o relatório não foi gerado"));
        }
        // The page store is saved before the PDF is tried, so when the PDF fails the .nhz is
        // already on disk although the program exits 1.
        if (!Relatorio.ExportReport(Saida, QString(), true)) {
            return Falha(QStringLiteral("o relatório não foi gravado em %1").arg(Saida));
        }
        if (Args.size() == 5) {
            const QString Pdf = QFileInfo(Args[4]).absoluteFilePath();
            // The PDF is printed from Preview, not from Relatorio, which is why the preview has to
            // be attached before Execute.
            if (!Preview.PrintReportTo(nrwexPDF, Pdf, false, 0, 0, false)) {
                return Falha(QStringLiteral("o relatório não foi gravado em %1").arg(Pdf));
            }
        }
        std::printf("%s (%d páginas)\n", Saida.toLocal8Bit().constData(), Relatorio.PageCount);
        Dados.Close();
        Base->Close();
    } catch (const Exception& E) {
        // Message() is already a QString, while what() below gives bytes that have to be decoded
        // from the local encoding first.
        return Falha(E.Message());
    } catch (const std::exception& E) {
        return Falha(QString::fromLocal8Bit(E.what()));
    }
    return 0;
}
