// The blob file frame over a client dataset of a data module, and over embedded Firebird, with
// scripted file dialogs, the module's progress recorded, the opener replaced by a recorder and a
// file printer: import of several files (one record each), cancel, export, clear, the dialogs'
// filter, open and print through a private temporary copy, and the errors of a wrong content
// field or a missing file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtilHelp.h"
#include "core/nUtilMini/Modos.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDBEditActBlob_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/MessageScript.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPopupMenu_U.h"

namespace {

// Turns the text into a std::string, so that a failed comparison prints it readably.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Builds a path inside the folder named by TMPDIR. If the variable is not set, QDir falls back to
// the current directory.
QString Temp(const QString& Nome) {
    return QDir(qEnvironmentVariable("TMPDIR")).filePath(Nome);
}

// A file that cannot be opened yields a marker text and not empty bytes, so a missing file cannot
// pass for an empty one in a comparison.
QByteArray Ler(const QString& Caminho) {
    QFile F(Caminho);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<ilegível>");
}

// A failed ASSERT leaves only this function and marks the test as failed; the caller goes on. The
// file is flushed and closed when F goes out of scope.
void Gravar(const QString& Caminho, const QByteArray& Bytes) {
    QFile F(Caminho);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

// The module's progress frame, recording what the frame is asked.
class TProgressoGravado : public TnFraProgresso {
public:
    using TnFraProgresso::TnFraProgresso;
    void MostrarSimples(TComponent* AForm) override {
        Passos << "mostrar";
        TnFraProgresso::MostrarSimples(AForm);
    }
    void IncProgressoTotal(const QString& ATexto, Integer AExibirCount = 0) override {
        // The caption is read before the inherited method runs, so the step records the title as
        // it stood at the moment of the call.
        Passos << lblTotal->Caption() + " | " + ATexto;
        TnFraProgresso::IncProgressoTotal(ATexto, AExibirCount);
    }
    void Ocultar() override {
        Passos << "ocultar";
        TnFraProgresso::Ocultar();
    }
    // The calls in the order they came. An import of three files leaves five entries: "mostrar",
    // three of the form "title | text", and "ocultar".
    QStringList Passos;
};

// The data module owns the dataset, the source and the progress frame, and the form owns the
// frames under test. The dialogs are answered from a script. The URL opener and the list of
// printers are shared outside the fixture, so TearDown puts both back after each test.
class FraCtrlDBEditActBlobTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        // Records the path and reports success, so no external program starts. The opener in use
        // before is kept in Anterior, because this lambda captures the fixture and must not
        // outlive it.
        Anterior = nUtilHelp::DefinirAbridorUrl([this](const QUrl& U) {
            Abertos << U.toLocalFile();
            return true;
        });
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 300);
        DM = std::make_unique<TnDM>(nullptr);
        Progresso = new TProgressoGravado(DM.get());
        DM->SetProgresso(Progresso);
        Dados = new TnClientDataSetMem(DM.get());
        Fonte = new TDataSource(DM.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("NOMEARQ"), ftString, 100);
        Dados->FieldDefs()->Add(QStringLiteral("FOTOGRANDE"), ftBlob);
        Dados->FieldDefs()->Add(QStringLiteral("ANEXO"), ftBlob);
        Dados->FieldDefs()->Add(QStringLiteral("TITULO"), ftString, 20);
        Dados->CreateDataSet();
        // The one starting record: a name, the content "antes" in FOTOGRANDE, and ANEXO null.
        Dados->AppendRecord({QStringLiteral("antigo.txt"), QByteArray("antes"), QVariant(), QStringLiteral("um")});
        Dados->First();
        for (int I = 0; I < 3; ++I) {
            Arquivos << Temp(QStringLiteral("foto%1.jpg").arg(I));
            // The three contents differ in letter and in length: 1002, 1779 and 2556 bytes. Each
            // ends in a zero byte and 0xFF, which would be cut off or altered if the content were
            // handled as text anywhere on the way.
            Conteudos << QByteArray(1000 + I * 777, static_cast<char>('a' + I)) + QByteArray("\0\xff", 2);
            Gravar(Arquivos.last(), Conteudos.last());
        }
    }
    // The form is released before the module, so the frames go while their data source still
    // exists. The base class is torn down last.
    void TearDown() override {
        Form.reset();
        DM.reset();
        nUtilHelp::DefinirAbridorUrl(Anterior);
        rtl::ResetPrinters();
        testutil::TScriptedFixture::TearDown();
    }
    // CampoBlob names the content field through the definition of NOMEARQ, as a "CampoBlob=ANEXO"
    // line, and it must be there before SetarField. When it is left empty the definition is
    // untouched, and the tests below find the content in FOTOGRANDE. The definition stays with the
    // field, so it outlives the frame.
    TnFraCtrlDBEditActBlob* Quadro(const QString& CampoBlob = QString()) {
        // The frame table's data-bound class of the kind.
        auto* Fra = dynamic_cast<TnFraCtrlDBEditActBlob*>(
            nUtilFrame::ClassesFraControle(ntcActBlob).DB->CreateInstance(Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Form.get());
        Fra->SetAlign(alTop);
        if (!CampoBlob.isEmpty()) {
            TStringList L;
            L.Add(QStringLiteral("CampoBlob=") + CampoBlob);
            Def("NOMEARQ")->SetNomesValores(&L);
        }
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("NOMEARQ"));
        return Fra;
    }
    TField* F(const char* Nome) { return Dados->FieldByName(QString::fromLatin1(Nome)); }
    TnFieldDefinicao* Def(const char* Nome) { return dynamic_cast<ICampoDefinido*>(F(Nome))->Definicao(); }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TnDM> DM;
    TProgressoGravado* Progresso = nullptr;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    QStringList Arquivos;
    QList<QByteArray> Conteudos;
    QStringList Abertos;
    nUtilHelp::TAbridorUrl Anterior;
};

// The first file overwrites the existing record and the other two are appended, so one record
// becomes three. Names and bytes are then compared in the order in which the files were chosen.
TEST_F(FraCtrlDBEditActBlobTest, ImportingThreeFilesFillsTheCurrentRecordAndPostsTwoMore) {
    auto* Fra = Quadro();
    QStringList Itens;
    for (int I = 0; I < Fra->nPopupMenuMais->Items()->Count(); ++I) {
        Itens << Fra->nPopupMenuMais->Items()->Items(I)->Caption();
    }
    EXPECT_EQ(S(Itens.join(u',')), "Importar,Exportar,Limpar,-,Abrir,Imprimir");
    // The answer is scripted before the click, because the dialog opens and must be answered
    // inside Click.
    Script.ExpectOpenFile().AnswerFiles(Arquivos);
    Fra->Importar1->Click();
    EXPECT_EQ(Dados->RecordCount(), 3);
    // Appending the second record posted the first, as an append does.
    EXPECT_EQ(Dados->State(), dsBrowse);
    Dados->First();
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(S(F("NOMEARQ")->AsString()), S(QFileInfo(Arquivos[I]).fileName())) << I;
        EXPECT_TRUE(F("FOTOGRANDE")->AsBytes() == Conteudos[I]) << I;
        Dados->Next();
    }
    // One entry for showing, one for each of the three files, and one for hiding.
    ASSERT_EQ(Progresso->Passos.size(), 5);
    EXPECT_EQ(S(Progresso->Passos[0]), "mostrar");
    EXPECT_TRUE(Progresso->Passos[1].startsWith("Carregando Imagens...")) << S(Progresso->Passos[1]);
    for (int I = 0; I < 3; ++I) {
        EXPECT_TRUE(Progresso->Passos[1 + I].endsWith(" | Carregando Imagem: " + Arquivos[I])) << I;
    }
    EXPECT_EQ(S(Progresso->Passos[4]), "ocultar");
    const QStringList T = Script.Transcript();
    ASSERT_EQ(T.size(), 1);
    EXPECT_TRUE(T[0].contains("PDF|*.pdf|Jpeg|*.jpg;*.jpeg|Bitmap|*.bmp|Todos|*.*")) << S(T[0]);
}

// With a single file nothing is appended, so nothing posts the record: it stays in edit, where the
// user can still cancel it. Compare the import of several files, which ends in browse.
TEST_F(FraCtrlDBEditActBlobTest, OneFileGoesIntoTheCurrentRecordLeftInEdit) {
    auto* Fra = Quadro();
    Script.ExpectOpenFile().AnswerFiles({Arquivos[1]});
    Fra->Importar1->Click();
    EXPECT_EQ(Dados->State(), dsEdit);
    EXPECT_EQ(Dados->RecordCount(), 1);
    EXPECT_EQ(S(Fra->nDBEdit->Text()), "foto1.jpg");
    EXPECT_TRUE(F("FOTOGRANDE")->AsBytes() == Conteudos[1]);
}

TEST_F(FraCtrlDBEditActBlobTest, AnUnreadableFileStopsTheImportAndTheProgressGoes) {
    auto* Fra = Quadro();
    // The missing file is third of four. The first fills the current record, the second is
    // appended and then posted when the third record is added, and reading the third raises. The
    // fourth is never reached. Cancel drops the unfinished record, which leaves two.
    Script.ExpectOpenFile().AnswerFiles({Arquivos[0], Arquivos[1], Temp("nao-existe.jpg"), Arquivos[2]});
    EXPECT_ANY_THROW(Fra->Importar1->Click());
    // The progress frame is hidden even though the import ended in an exception; otherwise it
    // would stay on screen.
    EXPECT_EQ(S(Progresso->Passos.last()), "ocultar");
    // The current record and the second file's posted record stay; the third was appended.
    Dados->Cancel();
    EXPECT_EQ(Dados->RecordCount(), 2);
}

TEST_F(FraCtrlDBEditActBlobTest, CancelChangesNothingAndExportClearAndTheFilterWork) {
    auto* Fra = Quadro();
    Script.ExpectOpenFile().Cancel();
    Fra->Importar1->Click();
    EXPECT_EQ(Dados->State(), dsBrowse);
    EXPECT_EQ(Dados->RecordCount(), 1);
    // A cancelled dialog must return before the progress frame is shown, so not even "mostrar" is
    // recorded.
    EXPECT_TRUE(Progresso->Passos.isEmpty());

    // Export offers the stored name under the label's caption and writes the bytes.
    const QString Saida = Temp("exportado.txt");
    // The title is part of what the script expects, so this line also checks that the label's
    // caption appears in it.
    Script.ExpectSaveFile(QStringLiteral("Salvar o arquivo: ") + Fra->nLabel->Caption()).Answer(Saida);
    Fra->Exportar1->Click();
    EXPECT_EQ(Ler(Saida), QByteArray("antes"));

    // Clearing empties both fields.
    Fra->Limpar1->Click();
    EXPECT_EQ(Dados->State(), dsEdit);
    EXPECT_TRUE(F("NOMEARQ")->IsNull() || F("NOMEARQ")->AsString().isEmpty());
    EXPECT_TRUE(F("FOTOGRANDE")->IsNull());
    // Undoes the clearing, so the record has its name and content again for the export dialog
    // further down.
    Dados->Cancel();

    // A filter of its own is both dialogs' filter.
    Fra->SetFiltroArquivos(QStringLiteral("XML|*.xml"));
    Script.ExpectOpenFile().Cancel();
    Fra->Importar1->Click();
    Script.ExpectSaveFile().Cancel();
    Fra->Exportar1->Click();
    // The first two dialogs, the cancelled import and the export, were opened before the filter
    // was changed, so they are skipped. The two that remain must show the new filter and nothing
    // of the default one.
    for (const QString& Linha : Script.Transcript().mid(2)) {
        EXPECT_TRUE(Linha.contains(QLatin1String("XML|*.xml")) && !Linha.contains(QLatin1String("PDF"))) << S(Linha);
    }
}

// The stored name is data and may contain folders. Here "../../fora.pdf" must give a copy called
// fora.pdf inside the temporary folder, and not a file two levels above it.
TEST_F(FraCtrlDBEditActBlobTest, OpenAndPrintUseAPrivateCopyNamedByTheLastPartOnly) {
    auto* Fra = Quadro();
    Dados->Edit();
    F("NOMEARQ")->SetAsString(QStringLiteral("../../fora.pdf"));
    Dados->Post();
    Fra->Abrir1->Click();
    ASSERT_EQ(Abertos.size(), 1);
    const QFileInfo Copia(Abertos.first());
    EXPECT_EQ(S(Copia.fileName()), "fora.pdf");
    EXPECT_EQ(S(Copia.absolutePath()), S(QFileInfo(Fra->ArquivoTemporario()).absolutePath()));
    EXPECT_TRUE(Copia.absoluteFilePath().startsWith(QDir(nUtilMini::PegarDirTemp()).absolutePath()));
    // In Qt's permission bits the mask 0x0077 covers read, write and execute for the group and for
    // others. A result of 0 means that none of them is granted.
    EXPECT_EQ(QFile::permissions(Copia.absolutePath()) & 0x0077, 0) << "the folder is the owner's only";
    EXPECT_EQ(Ler(Copia.absoluteFilePath()), QByteArray("antes"));

    // Printing sends the copy to the default printer.
    const QString Impressora = Temp("impressora.prn");
    // A printer that writes to a file, so what was sent to it can be read back and compared byte
    // for byte. TearDown removes it again with ResetPrinters.
    rtl::AddFilePrinter(QStringLiteral("Arquivo"), Impressora);
    Fra->Imprimir1->Click();
    EXPECT_EQ(Ler(Impressora), QByteArray("antes"));
}

// Binding a frame with a wrong content field does not raise; the error comes when the field is
// asked for or an import needs it. The two wrong names differ in kind: NAOEXISTE is no field at
// all, while TITULO exists but holds a string.
TEST_F(FraCtrlDBEditActBlobTest, TheContentFieldIsTheNamedBlobAndAWrongOneRaisesWhenNeeded) {
    auto* Anexo = Quadro(QStringLiteral("ANEXO"));
    EXPECT_EQ(S(Anexo->CampoBlob()->FieldName()), "ANEXO");
    Anexo->Limpar1->Click();
    Dados->Cancel();
    for (const char* Nome : {"NAOEXISTE", "TITULO"}) {
        // A new form destroys the frame of the case before, while the dataset and its record stay.
        Form.reset(new TForm(nullptr));
        auto* Fra = Quadro(QString::fromLatin1(Nome));
        EXPECT_ANY_THROW(Fra->CampoBlob()) << Nome;
        Script.ExpectOpenFile().AnswerFiles({Arquivos[0]});
        EXPECT_ANY_THROW(Fra->Importar1->Click()) << Nome;
        // Takes the dataset out of any edit the failed import may have begun, so the next name
        // starts from the same record.
        Dados->Cancel();
    }
}

// On embedded Firebird: the imported files go to the database and read back byte for byte.
TEST_F(FraCtrlDBEditActBlobTest, ImportedFilesReachFirebirdByteForByte) {
    // Called only here, because the suite setup leaves it out and the other tests do not open a
    // database.
    nDataModules::Inicializar();
    // The first argument selects Firebird. No row is inserted, so all three records checked at the
    // end come from the import.
    bancoteste::TBancoCatalogo Banco{
        false, {QStringLiteral("create table ANEXO (NOMEARQ varchar(100), FOTOGRANDE blob sub_type 0)"),
                }};
    auto* Con = new TnSQLConnection(DM.get());
    Banco.Configurar(*Con);
    auto* SQLDS = new TnSQLDataSet(DM.get());
    SQLDS->SetSQLConnection(Con);
    auto* DSP = new TDataSetProvider(DM.get());
    // The client dataset below finds the provider by this name, and both have the data module as
    // owner.
    DSP->SetName(QStringLiteral("DSP"));
    DSP->SetDataSet(SQLDS);
    DSP->SetOptions(TProviderOptions{poAllowCommandText});
    auto* CDS = new TnClientDataSet(DM.get());
    CDS->SetProviderName(QStringLiteral("DSP"));
    // A record form's dataset keeps its changes for ApplyUpdates.
    CDS->SetTipoForm(ntfCadScrollBox);
    Con->Open();
    // SQLDS has no command of its own, so this text travels through the provider, which
    // poAllowCommandText permits.
    CDS->SetCommandText(QStringLiteral("select NOMEARQ, FOTOGRANDE from ANEXO"));
    CDS->Open();
    // Points the shared source at the database dataset before the frame is bound. The helpers F
    // and Def still refer to the memory table, so the checks below read the fields from CDS
    // directly.
    Fonte->SetDataSet(CDS);
    auto* Fra = Quadro();
    Script.ExpectOpenFile().AnswerFiles(Arquivos);
    Fra->Importar1->Click();
    // Post applies only to a record being edited or inserted, so it is called only if the import
    // left one open.
    if (CDS->State() != dsBrowse) {
        CDS->Post();
    }
    EXPECT_EQ(CDS->ApplyUpdates(0), 0);
    CDS->Close();
    // A table has no row order of its own. Sorting by name gives foto0, foto1, foto2, which
    // matches the indexes of Arquivos and Conteudos in the loop.
    CDS->SetCommandText(QStringLiteral("select NOMEARQ, FOTOGRANDE from ANEXO order by NOMEARQ"));
    CDS->Open();
    ASSERT_EQ(CDS->RecordCount(), 3);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(S(CDS->FieldByName(QStringLiteral("NOMEARQ"))->AsString()), S(QFileInfo(Arquivos[I]).fileName()));
        EXPECT_TRUE(CDS->FieldByName(QStringLiteral("FOTOGRANDE"))->AsBytes() == Conteudos[I]) << I;
        CDS->Next();
    }
    CDS->Close();
    // Banco is a local and is destroyed when this body ends, before TearDown runs, so the dataset
    // is closed and the frame released here while the database still exists.
    Form.reset();
}

}  // namespace
