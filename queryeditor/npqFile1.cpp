/*
 * Writes the rows of a report's query to a delimited text file and opens the export dialog.
 * ExportRecordsToText checks its input, completes the file name and picks the separator; WriteText
 * then does the work and raises on failure, which the caller turns into a message and false. The
 * report variant of the dialog hands portal publications to the sending manager when the new
 * portal flow is on.
 */
#include "queryeditor/npqFile1.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "core/nUtil/TiposCampo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile2.h"
#include "viewer/npqUtil.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

void ShowError(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

// The types written without quotes: the small integers, logical and decimal types.
bool IsBare(TFieldType Type) {
    return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftBoolean ||
           nUtil::EhTipoDecimal(Type);
}

// Why the file cannot be made (Error: the system's error number of the failed create, 0 when
// there is none), in the words the users know.
QString CreateFailure(const QString& FileName, int Error) {
    const QFileInfo Info(FileName);
    // The order matters: a folder with the wanted name is reported as access denied whatever the
    // error number, and a missing parent folder comes before the remaining codes. WriteText also
    // calls this for failed writes and commits, where a full disk can show up.
    QString Reason;
    if (Info.isDir()) {
        Reason = QStringLiteral("Acesso negado.");
    } else if (!QFileInfo(Info.absolutePath()).isDir() || Error == ENOENT || Error == ENOTDIR) {
        Reason = QStringLiteral("O sistema não pode encontrar o caminho especificado.");
    } else if (Error == EACCES || Error == EPERM || Error == EROFS) {
        Reason = QStringLiteral("Acesso negado.");
    } else if (Error == ENOSPC) {
        Reason = QStringLiteral("Espaço insuficiente no disco.");
    } else if (Error != 0) {
        Reason = QString::fromLocal8Bit(std::strerror(Error));
    } else {
        Reason = QStringLiteral("Erro de gravação do arquivo.");
    }
    return QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(FileName, Reason);
}

// Controls off while it lives; then back on the first row with the controls on again.
class TWalkGuard {
public:
    explicit TWalkGuard(TDataSet* Data) : FData(Data) { FData->DisableControls(); }
    ~TWalkGuard() {
        // A destructor must not let an exception out, least of all while another one is unwinding.
        // Swallowing it also makes sure that the controls come on again.
        try {
            FData->First();
        } catch (...) {
        }
        FData->EnableControls();
    }
    TWalkGuard(const TWalkGuard&) = delete;
    TWalkGuard& operator=(const TWalkGuard&) = delete;

private:
    TDataSet* FData;
};

// Writes the whole text file, or raises with the file untouched.
void WriteText(TDataSet* Data, const QString& FileName, QChar Separator, bool bFieldNames) {
    // Both lists share one index, so the quoting of a column is decided once and not again for
    // every row.
    std::vector<TField*> Fields;
    std::vector<bool> Bare;
    TFields* All = Data->Fields();
    for (Integer I = 0; I < All->Count(); ++I) {
        Fields.push_back(All->Fields(I));
        Bare.push_back(IsBare(All->Fields(I)->DataType()));
    }
    const TWalkGuard Guard(Data);
    Data->First();
    // QSaveFile writes to a temporary file and replaces the target at commit, so leaving by an
    // exception keeps an existing file as it was. errno is zeroed to keep an older error out of
    // the message.
    QSaveFile File(FileName);
    errno = 0;
    if (!File.open(QIODevice::WriteOnly)) {
        throw EFCreateError(CreateFailure(FileName, errno));
    }
    QString Line;
    auto Flush = [&] {
        Line += CRLF;
        // The line is encoded before writing because the result is compared in bytes, which can
        // differ from the number of characters.
        const QByteArray Bytes = rtl::codepage::Encode(Line);
        if (File.write(Bytes) != Bytes.size()) {
            File.cancelWriting();
            throw EWriteError(CreateFailure(FileName, errno));
        }
        Line.clear();
    };
    if (bFieldNames) {
        for (std::size_t I = 0; I < Fields.size(); ++I) {
            if (I > 0)
                Line += Separator;
            Line += Fields[I]->DisplayLabel();
        }
        Flush();
    }
    while (!Data->Eof()) {
        for (std::size_t I = 0; I < Fields.size(); ++I) {
            if (I > 0)
                Line += Separator;
            // The value goes out as displayed, not in its raw form. With a semicolon, a text field
            // holding a"b and an integer 5 give the line "a""b";5.
            Line += npqFile1::DelimitedValue(Fields[I]->DisplayText(), !Bare[I]);
        }
        Flush();
        Data->Next();
    }
    // The target is replaced here; a failure leaves the earlier file in place.
    if (!File.commit()) {
        throw EWriteError(CreateFailure(FileName, errno));
    }
}

}  // namespace

QString npqFile1::DelimitedValue(const QString& Text, bool Quoted) {
    if (!Quoted) {
        return Text;
    }
    // Inner quotes are doubled so that a reader can tell them from the closing one: 5" x becomes
    // "5"" x". An empty text becomes a pair of quotes.
    QString Result;
    Result.reserve(Text.size() + 2);
    Result += u'"';
    for (const QChar C : Text) {
        if (C == u'"')
            Result += u'"';
        Result += C;
    }
    Result += u'"';
    return Result;
}

bool npqFile1::ExportRecordsToText(TnpqPowerQuery* APowerQuery, const QString& sFileName,
                                   TnpqExportType eFileType, bool bFieldNames, bool bShowResult) {
    if (sFileName.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Erro: Nome de arquivo não pode ser em branco."));
        return false;
    }
    TDataSet* Data = APowerQuery != nullptr ? APowerQuery->DataQuery() : nullptr;
    // A missing query, a closed data set and one without rows share one answer, so no file holding
    // just the headings is made.
    if (Data == nullptr || !Data->Active() || Data->IsEmpty()) {
        ShowError(QStringLiteral("Relatório não possui dados a ser exportado"));
        return false;
    }
    QString FileName = sFileName;
    // A bare name such as rel.txt goes to the program folder; sub/rel.txt has a slash and stays
    // relative to the current directory.
    if (!FileName.contains(u'/')) {
        FileName = QDir(rtl::ProgramFolder()).filePath(FileName);
    }
    {
        // The block ends the hourglass before the success message appears.
        const TCursorGuard Hourglass(crHourGlass);
        QChar Separator;
        switch (eFileType) {
            case npqExportComma:
                Separator = u';';
                break;
            case npqExportTab:
                Separator = u'\t';
                break;
            default:
                ShowError(QStringLiteral("Erro: O método de ExportRecords não aceita tipo de arquivo %1.")
                              .arg(static_cast<int>(eFileType)));
                return false;
        }
        try {
            WriteText(Data, FileName, Separator, bFieldNames);
        } catch (const Exception& E) {
            // The guard is still alive here, so the cursor is set back by hand before the message
            // waits for the user.
            rtl::Screen().SetCursor(crDefault);
            ShowError(E.Message());
            return false;
        }
    }
    if (bShowResult) {
        // The upper case affects the message alone; the file keeps the name it was given.
        npqUtil::ShowMessageDlg(QStringLiteral("%1 foi criado com sucesso.")
                                    .arg(QFileInfo(FileName).absoluteFilePath().toUpper()),
                                mtInformation, TMsgDlgButtons{mbOK});
    }
    return true;
}

bool npqFile1::ShowQueryExportDialog(TnpqPowerQuery* APowerQuery) {
    // Created without an owner, so the smart pointer is what frees the form once the dialog has
    // answered.
    std::unique_ptr<TfrmnpqExport> Dialog(rtl::CreateForm<TfrmnpqExport>(nullptr));
    return Dialog->ShowExportDialog(APowerQuery);
}

bool npqFile1::ShowReportExportDialog(TnpqPowerQuery* APowerQuery, IReportPreview* APreview,
                                      TnpqPowerParam* APowerParam, TnrwTipoEnvio ATipoEnvio) {
    std::unique_ptr<TfrmnpqExport> Dialog(rtl::CreateForm<TfrmnpqExport>(nullptr));
    // With the new portal flow the sending managers publish on the portals.
    if (npqUtil::EhNovoPapira() && (ATipoEnvio == nrwtePapira || ATipoEnvio == nrwteNexalo)) {
        // The hook is filled by the sending subsystem; while it is empty the call ends in an error
        // instead of falling back to the dialog.
        if (!npqEnvioPortal::GerenteEnvio.Atribuido()) {
            throw EnpqError(QStringLiteral("Erro: O envio ao portal precisa do envio de documentos"));
        }
        return npqEnvioPortal::GerenteEnvio(ATipoEnvio, APowerQuery, APreview, APowerParam);
    }
    return Dialog->ShowExportDialog2(APowerQuery, APreview, APowerParam, ATipoEnvio);
}
