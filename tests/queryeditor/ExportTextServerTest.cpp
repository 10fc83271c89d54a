// The delimited-text writer of a definition's result set, on embedded Firebird and PostgreSQL:
// a table of the common column types runs through the definition and the bytes of the file are
// compared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFile2.h"
#include "queryeditor/npqFile3.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/query/SchemaFixture.h"
#include "tests/query/SqlFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/MessageLog.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

std::string Bytes(const QByteArray& B);
QByteArray Expected(char Sep, bool Names);

// Each test runs once per database. SetUp builds the table, the data model and the query, but
// leaves running the query to Execute, so a test can still hide columns or change rows first.
// Holder is declared after D and Con and is therefore destroyed before them.
class ExportText : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        TnpqPowerQuery::InstallSelectBuilder();
        // The hooks are shared by the whole process. A test that installs the editor would
        // otherwise leave them set, and the tests that expect the "precisa do editor" errors would
        // depend on the order of running.
        npqEditor::Hooks().ExportRecords = nullptr;
        npqEditor::Hooks().ExportDialog = nullptr;
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("exp"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        // The databases differ only in the type of the memo column: PostgreSQL has text, Firebird
        // needs a text blob. Banco->Texto(40) supplies the short text type.
        const bool Pg = GetParam() == TBanco::PostgreSQL;
        // Row 1 holds ordinary values, with accents and a bigint beyond 32 bits. Row 2 has
        // negatives, a separator inside NOME and quotes inside OBS. Row 3 is null except for an
        // empty NOME. Row 4 has zeros, quotes in NOME and an empty memo, which must be told apart
        // from the null one.
        Banco->Executar({
            QStringLiteral(
                "create table EXPT (ID integer, PEQ smallint, GRANDE bigint, VALOR numeric(15,2), "
                "TAXA double precision, ATIVO boolean, NOME %1, DIA date, MOMENTO timestamp, OBS %2)")
                .arg(Banco->Texto(40), Pg ? QStringLiteral("text") : QStringLiteral("blob sub_type text")),
            QString::fromUtf8(
                "insert into EXPT values (1, 7, 9000000000, 1234.56, 0.5, true, 'ação', '2024-03-05', "
                "'2024-03-05 13:45:10', 'linha')"),
            QStringLiteral("insert into EXPT values (2, -3, 1, -0.5, 2.25, false, 'a;b', '2023-12-31', "
                           "'2023-12-31 23:59:59', 'diz \"oi\"')"),
            QStringLiteral("insert into EXPT values (3, null, null, null, null, null, '', null, null, null)"),
            QStringLiteral("insert into EXPT values (4, 0, 0, 0, 0, true, 'diz \"oi\"', null, null, '')"),
        });
        Con.SetName(QStringLiteral("BASE"));
        Banco->Configurar(Con);
        Banco->Abrir(Con);

        // The model describes the same ten columns by hand. The types matter to the expected
        // bytes, because quoting and masks differ between them: GRANDE as ftLargeint is quoted, ID
        // as ftInteger is not.
        TnpqTable* T = D.Model.Tables(D.Model.CreateTable("BASE", "EXPT", "EXPT"));
        const struct {
            const char* Field;
            TFieldType Type;
        } Fields[] = {{"ID", ftInteger},       {"PEQ", ftSmallint},  {"GRANDE", ftLargeint}, {"VALOR", ftBCD},
                      {"TAXA", ftFloat},       {"ATIVO", ftBoolean}, {"NOME", ftString},     {"DIA", ftDate},
                      {"MOMENTO", ftDateTime}, {"OBS", ftMemo}};
        // Only the string field carries a size, the same 40 used when the table was created.
        for (const auto& F : Fields)
            T->CreateField(F.Field, F.Field, F.Type, F.Type == ftString ? 40 : 0);
        DataSet->SetName("Principal");
        DataSet->SetSQLConnection(&Con);
        D.Def.SetDataQuery(DataSet);
        D.Q->AddTable("EXPT", "E");
        // The columns are added in the order of the array, so the indexes used below and in the
        // tests follow it: 0 is ID, 3 is VALOR, 6 is NOME and 8 is MOMENTO.
        for (const auto& F : Fields) {
            TnpqQueryValue* V = D.Column(D.Q, "E", F.Field, F.Field);
            // ID alone gets a caption that differs from its name, which shows that the header is
            // made of captions and that its accent is encoded like the data.
            V->SetCaption(QString::fromLatin1(F.Field) == "ID" ? QStringLiteral("Código")
                                                               : QString::fromLatin1(F.Field));
        }
        // Without a sort the databases may return rows in any order. The byte comparison and the
        // check for ID 1 on the first row both need this one.
        D.Q->Values(0)->SetSort(npqSortAscending);
        // The amount without thousands; the rate keeps the model's "#,#.00".
        D.Q->Values(3)->SetMask("0.00");
        D.Q->Values(8)->SetMask("dd/mm/yyyy hh:nn:ss");
    }
    // Undoes the process-wide state of SetUp. The connection is closed before Banco is released,
    // since it is still open on that database.
    void TearDown() override {
        npqEditor::Hooks().ExportRecords = nullptr;
        npqEditor::Hooks().ExportDialog = nullptr;
        nDMConexao_U::nDMConexao = nullptr;
        Con.Close();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    // Runs the definition and insists on rows, because an empty result is refused by the writer
    // with a message of its own.
    void Execute() {
        ASSERT_TRUE(qetest::ExecuteQuietly(D.Def));
        ASSERT_FALSE(DataSet->IsEmpty());
    }
    // By default a header is written and no success message is shown. Tests that check the message
    // pass Show as true.
    bool Export(const QString& File, TnpqExportType Type, bool Names = true, bool Show = false) {
        return npqFile1::ExportRecordsToText(&D.Def, File, Type, Names, Show);
    }
    // The dataset's state after a run of the writer: first row, controls on, normal cursor.
    void ExpectRestored() {
        // Being on ID 1 proves something only if the dataset stood elsewhere before, which is why
        // tests call Last() ahead of an export.
        EXPECT_TRUE(DataSet->Bof());
        EXPECT_EQ(DataSet->FieldByName("ID")->AsInteger(), 1);
        EXPECT_FALSE(DataSet->ControlsDisabled());
        EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TnSQLConnection Con;
    // D holds the model, the definition and its query Q. SetUp gives the definition DataSet as its
    // data query, so running D.Def fills the dataset that the writer reads.
    TSqlDefinition D;
    TComponent Holder;
    TnSQLDataSet* DataSet = new TnSQLDataSet(&Holder);
    QTemporaryDir Dir;
    // Collects the messages shown, prefixed "I:" for information and "E:" for errors. Take() hands
    // them over and empties the log, so each check sees only what came since the last one.
    testutil::TMessageLog Messages;
};

// File bytes as readable text: every byte one character.
std::string Bytes(const QByteArray& B) {
    // Latin-1 maps each byte to the character of the same number, so the comparison stays one to
    // one and a failure prints 0xF3 as "ó" rather than as broken UTF-8.
    return QString::fromLatin1(B).toStdString();
}

// The lines of the table in the file's bytes, with Sep between the fields: the display texts
// the definition gives its fields.
QByteArray Expected(char Sep, bool Names) {
    QByteArray Text;
    // The literal is split after \xF3 because "d" is also a hexadecimal digit: written in one
    // piece, the escape would swallow it.
    if (Names)
        Text +=
            "C\xF3"
            "digo;PEQ;GRANDE;VALOR;TAXA;ATIVO;NOME;DIA;MOMENTO;OBS\r\n";
    // The bigint, text, date, time and memo fields are quoted; the other numbers and the boolean
    // are bare. 0.5 under "#,#.00" gives ",50", as "#" shows no leading zero, while 1234.56 under
    // "0.00" gives "1234,56". A memo shows a placeholder instead of its content.
    Text +=
        "1;7;\"9000000000\";1234,56;,50;True;\"a\xE7\xE3o\";\"05/03/2024\";\"05/03/2024 "
        "13:45:10\";\"(WIDEMEMO)\"\r\n";
    // The ";" in NOME needs no escape inside the quotes. The quotes stored in OBS never reach the
    // file, since only the placeholder is written.
    Text += "2;-3;\"1\";-0,50;2,25;False;\"a;b\";\"31/12/2023\";\"31/12/2023 23:59:59\";\"(WIDEMEMO)\"\r\n";
    // A null leaves the bare fields empty and the quoted ones as a pair of quotes. The null memo
    // has the placeholder in lower case, while the empty memo of row 4 has it in upper case.
    Text += "3;;\"\";;;;\"\";\"\";\"\";\"(widememo)\"\r\n";
    // Zero under the model's integer mask "#" shows nothing.
    Text += "4;;\"\";0,00;,00;True;\"diz \"\"oi\"\"\";\"\";\"\";\"(WIDEMEMO)\"\r\n";
    // This also replaces the ";" inside the text "a;b". Callers that ask for tabs must turn "a\tb"
    // back into "a;b" before comparing.
    if (Sep != ';')
        Text.replace(';', Sep);
    return Text;
}

TEST_P(ExportText, CommaAndTabFilesByteForByte) {
    Execute();
    // A grid on the dataset would repaint nothing: every display text is read with the
    // controls disabled, under the hourglass.
    bool AlwaysDisabled = true;
    // Both flags start true and can only fall, so they would also pass if the handler never ran.
    // The count of reads rules that out.
    bool Hourglass = true;
    int Reads = 0;
    // The handler watches the state of the dataset and the cursor during the export. Having a
    // handler makes it responsible for the text, so it hands back the plain value and the file
    // stays the same.
    DataSet->FieldByName("NOME")->OnGetText = [&](TField* Sender, QString& Text, bool) {
        AlwaysDisabled = AlwaysDisabled && DataSet->ControlsDisabled();
        Hourglass = Hourglass && rtl::Screen().Cursor() == crHourGlass;
        ++Reads;
        Text = Sender->AsString();
    };
    // Starting on the last row shows that the writer goes back to the first one by itself: the
    // file must still hold all four rows.
    DataSet->Last();
    const QString Csv = Dir.filePath("dados.csv");
    ASSERT_TRUE(Export(Csv, npqExportComma));
    EXPECT_EQ(Bytes(testutil::ReadAll(Csv)), Bytes(Expected(';', true)));
    EXPECT_TRUE(AlwaysDisabled);
    EXPECT_TRUE(Hourglass);
    // One read for each of the four rows: the header asks for no display text.
    EXPECT_EQ(Reads, 4);
    ExpectRestored();

    const QString Tab = Dir.filePath("dados.tab");
    ASSERT_TRUE(Export(Tab, npqExportTab, false));
    // Without field names there is no header; the ";" inside a text stays as it is.
    QByteArray WithTabs = Expected('\t', false);
    WithTabs.replace("a\tb", "a;b");
    EXPECT_EQ(Bytes(testutil::ReadAll(Tab)), Bytes(WithTabs));
    ExpectRestored();
    // Both exports ran with Show off, so success is silent too.
    EXPECT_EQ(Messages.Take(), QStringList());
}

TEST_P(ExportText, OneFieldHasNoSeparatorAndAnExistingFileIsReplaced) {
    // Hides every value except ID, index 0. A hidden value gets no field in the dataset, as the
    // count after Execute confirms.
    for (Integer I = D.Q->ValueCount() - 1; I > 0; --I)
        D.Q->Values(I)->SetShow(npqHide);
    Execute();
    ASSERT_EQ(DataSet->FieldCount(), 1);
    const QString File = Dir.filePath("um.csv");
    // The new content is only 20 bytes, 8 for the header and 3 for each of four rows. The old text
    // is longer, so writing over it without truncating would leave a tail.
    testutil::WriteAll(File, "antigo conteúdo maior que o novo, que deve sumir por inteiro\r\n");
    ASSERT_TRUE(Export(File, npqExportComma));
    EXPECT_EQ(Bytes(testutil::ReadAll(File)), Bytes(QByteArray("C\xF3"
                                                               "digo\r\n1\r\n2\r\n3\r\n4\r\n")));
}

TEST_P(ExportText, MessagesRefusalsAndTheProgramFolder) {
    Execute();
    // A name without folder lands in the program folder; the success names the full file.
    const QString InHome = QDir(rtl::ProgramFolder()).filePath("saida.csv");
    // A file left by an earlier run would make the check below pass without an export.
    QFile::remove(InHome);
    ASSERT_TRUE(Export("saida.csv", npqExportComma, true, true));
    EXPECT_EQ(Bytes(testutil::ReadAll(InHome)), Bytes(Expected(';', true)));
    // The message gives the absolute path in upper case, although the file itself keeps the name
    // it was given.
    EXPECT_EQ(Messages.Take(), QStringList{"I:" + QFileInfo(InHome).absoluteFilePath().toUpper() +
                                           " foi criado com sucesso."});
    // The program folder is not covered by the temporary directory's clean-up, so the file is
    // removed here.
    QFile::remove(InHome);

    const QString File = Dir.filePath("x.csv");
    // A name made only of spaces counts as blank. The writer takes the comma and tab types; the
    // three others listed here are refused with their number in the message.
    const struct {
        const char* Name;
        QString FileName;
        TnpqExportType Type;
        const char* Message;
    } Cases[] = {
        {"vazio", QString(), npqExportComma, "E:Erro: Nome de arquivo não pode ser em branco."},
        {"brancos", QStringLiteral("   "), npqExportTab, "E:Erro: Nome de arquivo não pode ser em branco."},
        {"texto", File, npqExportText, "E:Erro: O método de ExportRecords não aceita tipo de arquivo 14."},
        {"excel", File, npqExportExcel, "E:Erro: O método de ExportRecords não aceita tipo de arquivo 4."},
        {"nhz", File, npqExportN, "E:Erro: O método de ExportRecords não aceita tipo de arquivo 11."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_FALSE(Export(C.FileName, C.Type, true, true));
        EXPECT_EQ(Messages.Take(), QStringList{QString::fromUtf8(C.Message)});
        EXPECT_FALSE(QFile::exists(File));
        EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    }

    // Closed, then empty: nothing written, also with field names asked.
    DataSet->Close();
    EXPECT_FALSE(Export(File, npqExportComma, true, true));
    // The highest ID is 4, so this condition leaves an open result without rows, after the closed
    // dataset tried just above.
    D.Condition(D.Q, "ID", npqFilterGT, "100");
    ASSERT_TRUE(qetest::ExecuteQuietly(D.Def));
    ASSERT_TRUE(DataSet->IsEmpty());
    EXPECT_FALSE(Export(File, npqExportComma, true, true));
    // The log was not emptied between the two attempts, so both messages are here: closed and
    // empty are reported alike.
    EXPECT_EQ(Messages.Take(), QStringList({"E:Relatório não possui dados a ser exportado",
                                            "E:Relatório não possui dados a ser exportado"}));
    EXPECT_FALSE(QFile::exists(File));
}

TEST_P(ExportText, UnwritableTargetsLeaveNothingAndKeepTheOldFile) {
    Execute();
    const QString ReadOnly = Dir.filePath("somente");
    ASSERT_TRUE(QDir().mkdir(ReadOnly));
    // Mode 0555 allows listing and entering the folder but not creating files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(ReadOnly).constData(), 0555), 0);
    // A folder that already bears the name of the target, so the path exists but cannot be written
    // as a file.
    const QString AFolder = Dir.filePath("pasta.csv");
    ASSERT_TRUE(QDir().mkdir(AFolder));
    const struct {
        const char* Name;
        QString FileName;
        const char* Reason;
    } Cases[] = {
        {"pasta inexistente", Dir.filePath("nao/existe.csv"),
         "O sistema não pode encontrar o caminho especificado."},
        // Permissions do not hold for root: there the folder is one of the system's.
        {"pasta somente leitura", ::geteuid() == 0 ? QStringLiteral("/sys/a.csv") : ReadOnly + "/a.csv",
         "Acesso negado."},
        {"nome de pasta", AFolder, "Acesso negado."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Moves away from the first row in every case, so that ExpectRestored also proves
        // something for exports that fail.
        DataSet->Last();
        EXPECT_FALSE(Export(C.FileName, npqExportComma, true, true));
        EXPECT_EQ(Messages.Take(), QStringList{"E:Não é possível criar o arquivo \"" + C.FileName + "\". " +
                                               QString::fromUtf8(C.Reason)});
        // isFile() rather than exists(), because in the last case the path does exist, as a
        // folder.
        EXPECT_FALSE(QFileInfo(C.FileName).isFile());
        ExpectRestored();
    }
    // The folders must be empty, not merely lack the target, so a temporary file left behind would
    // show too.
    EXPECT_EQ(QDir(ReadOnly).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(QDir(AFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    ::chmod(QFile::encodeName(ReadOnly).constData(), 0755);

    // A fault half-way: the file that was there stays whole, no temporary file is left.
    const QString File = Dir.filePath("velho.csv");
    testutil::WriteAll(File, "velho\r\n");
    // Raises at the third row, after two rows have already been read, so the failure comes in the
    // middle of the export and not at its start. The writer must turn the exception into a message
    // with the same text and return false.
    DataSet->FieldByName("NOME")->OnGetText = [](TField* Sender, QString& Text, bool) {
        if (Sender->DataSet()->FieldByName("ID")->AsInteger() == 3)
            throw EnpqError("registro ilegível");
        Text = Sender->AsString();
    };
    EXPECT_FALSE(Export(File, npqExportComma, true, true));
    EXPECT_EQ(Messages.Take(), QStringList{"E:registro ilegível"});
    EXPECT_EQ(Bytes(testutil::ReadAll(File)), Bytes(QByteArray("velho\r\n")));
    // The pattern would also list a leftover whose name begins with that of the target.
    EXPECT_EQ(QDir(Dir.path()).entryList({"velho.csv*"}, QDir::Files), QStringList{"velho.csv"});
    ExpectRestored();
}

TEST_P(ExportText, ACharacterOutsideThePageBecomesAQuestionMark) {
    // The letter "ő" has no place in the single-byte page of the file. The update comes before
    // Execute, so the result set already holds it.
    Banco->Executar({QString::fromUtf8("update EXPT set NOME = 'xőy' where ID = 1")});
    Execute();
    const QString File = Dir.filePath("fora.tab");
    ASSERT_TRUE(Export(File, npqExportTab, false));
    const QList<QByteArray> Lines = testutil::ReadAll(File).split('\n');
    // Four lines that each end in a line feed split into five pieces, the last one empty.
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_EQ(Lines[0].split('\t').size(), 10);
    EXPECT_EQ(Lines[0].split('\t')[6], "\"x?y\"");
}

TEST_P(ExportText, ThroughTheDefinitionOnceTheEditorIsInstalled) {
    Execute();
    const QString File = Dir.filePath("def.csv");
    // SetUp cleared the hooks, so the definition has nobody to pass the export to and must say so.
    // Installing the editor below is all that changes before the second call.
    EXPECT_EQ(ErrorOf([&] { D.Def.ExportRecords(File, npqExportComma, true, false); }),
              "Erro: A exportação de registros precisa do editor de consultas");
    npqQueryEditor::InstallQueryEditorDialogs();
    ASSERT_TRUE(D.Def.ExportRecords(File, npqExportComma, true, false));
    EXPECT_EQ(Bytes(testutil::ReadAll(File)), Bytes(Expected(';', true)));
    EXPECT_EQ(Messages.Take(), QStringList());
}

TEST_P(ExportText, TheExportDialogOfTheDefinitionWritesTheChosenFormat) {
    Execute();
    EXPECT_EQ(ErrorOf([&] { D.Def.ShowExportDialog(); }),
              "Erro: A exportação precisa do editor de consultas");
    npqQueryEditor::InstallQueryEditorDialogs();
    TScriptedInteraction Script;
    // While Guard lives, modal windows are answered by Script. Each answer must be queued before
    // the call that opens its window, because that call returns only once the window has closed.
    const rtl::TInteractionGuard Guard(Script);
    // TAB without field names (the options' box cleared), the extension added by OK.
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        auto& F = testutil::FormOf<TfrmnpqExport>(W);
        F.cmbType->SetItemIndex(1);
        // The handler is called explicitly after the index is set, so that the form takes up the
        // chosen type.
        F.cmbTypeChange(F.cmbType);
        // Queued inside the outer answer, because the options window opens on top of the export
        // window when cmdOptions is clicked.
        Script.ExpectModal(QStringLiteral("frmnpqOptions")).Do([](TModalWindow& O) {
            auto& Options = testutil::FormOf<TfrmnpqOptions>(O);
            EXPECT_TRUE(Options.panNames->Visible());
            EXPECT_FALSE(Options.panPassword->Visible());
            EXPECT_TRUE(Options.chkNames->Checked());
            Options.chkNames->SetChecked(false);
            TLiveWindow(O).Click(QStringLiteral("cmdOK"));
        });
        Live.Click(QStringLiteral("cmdOptions"));
        // The name has no extension; the file checked below is dialogo.tab.
        F.txtFileName->SetText(Dir.filePath("dialogo"));
        Live.Click(QStringLiteral("cmdOK"));
    });
    ASSERT_TRUE(D.Def.ShowExportDialog());
    QByteArray WithTabs = Expected('\t', false);
    WithTabs.replace("a\tb", "a;b");
    EXPECT_EQ(Bytes(testutil::ReadAll(Dir.filePath("dialogo.tab"))), Bytes(WithTabs));
    EXPECT_EQ(Messages.Take(),
              QStringList{"I:" + Dir.filePath("dialogo.tab").toUpper() + " foi criado com sucesso."});
    // Cancelled: nothing.
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Cancel();
    // Cancelling makes the call return false, so a caller can tell it from a finished export.
    EXPECT_FALSE(D.Def.ShowExportDialog());
    EXPECT_EQ(S(Script.Verify()), "");
}

// Runs the whole suite on both databases against the same expected bytes, so a difference in how
// either one delivers a type shows up as a failure.
INSTANTIATE_TEST_SUITE_P(Bancos, ExportText, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
