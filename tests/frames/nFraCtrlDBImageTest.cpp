// The image frame over a client dataset's blob field: its text, the file prompt as a user meets
// it (filters, title, modules that take only .jpg), reduction by "largura", save and clear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDBImage_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "tests/support/MessageScript.h"
#include "tests/support/ProgramaTeste.h"
#include "tests/support/TestUtil.h"
#include "ui/nDBImage_U.h"
#include "ui/nLabel_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

std::string S(const QString& T) {
    return T.toStdString();
}

// A form with one image frame, bound to the FOTO field of a memory table that holds a single blank
// record. The tests change the running module, queue the file prompt's answer in Script and then
// trigger the prompt.
class FraDBImageTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 500, 300);
        Dono = std::make_unique<TComponent>(nullptr);
        Tabela = new TnClientDataSetMem(Dono.get());
        Tabela->FieldDefs()->Add(QStringLiteral("FOTO"), ftBlob, 0);
        Tabela->CreateDataSet();
        Foto = Tabela->FieldByName(QStringLiteral("FOTO"));
        // This label is what the user sees: it gives the frame's text "(Foto)" and the end of the
        // prompt's title.
        Foto->SetDisplayLabel(QStringLiteral("Foto"));
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Tabela);
        // Posting the blank record leaves the dataset browsing, so a later dsEdit shows that the
        // frame itself opened the record for editing.
        Tabela->Append();
        Tabela->Post();
        Fra = new TnFraCtrlDBImage(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("FOTO"));
        Form->Show();
    }
    void TearDown() override {
        Form.reset();
        Dono.reset();
        // The program's file name is shared by the whole process, so it is put back for the tests
        // that follow.
        Modulo(-1);
        testutil::TScriptedFixture::TearDown();
    }
    // The running module (-1: the program as it was).
    void Modulo(int Ordinal) {
        if (Ordinal < 0) {
            nUtil::DefinirArquivoPrograma(Anterior);
            return;
        }
        // The module is derived from the program's file, so the test names another program inside
        // Dir. The assertion below confirms that the ordinal was really taken.
        testutil::DefinirModuloPrograma(Dir.path(), Ordinal);
        ASSERT_EQ(static_cast<int>(nUtilModulo::PegarModuloAtual()), Ordinal);
    }
    // Writes a picture of one colour into Dir and returns its path. Name and format are given
    // separately, which lets a test store JPEG data under any extension.
    QString Imagem(const QString& Nome, int W, int H, const char* Formato) {
        const QString A = Dir.path() + QLatin1Char('/') + Nome;
        QImage I(W, H, QImage::Format_RGB32);
        I.fill(qRgb(40, 120, 200));
        EXPECT_TRUE(I.save(A, Formato));
        return A;
    }
    // Joins caption and details of the latest dialog, so title and filters are compared in one
    // string. It is empty when no dialog was recorded.
    QString UltimoPrompt() {
        const auto R = Script.Records();
        return R.empty() ? QString() : R.back().Caption + QStringLiteral(" | ") + R.back().Details;
    }

    QTemporaryDir Dir;
    // Read while the fixture is constructed, before a test can switch the module, so it holds the
    // value to restore.
    QString Anterior = nUtil::ArquivoPrograma();
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Tabela = nullptr;
    TField* Foto = nullptr;
    TDataSource* Fonte = nullptr;
    TnFraCtrlDBImage* Fra = nullptr;
};

TEST_F(FraDBImageTest, TheTextNamesThePictureAndAltDownAsksForAFile) {
    EXPECT_EQ(S(Fra->Text()), "(Foto)");
    // Module 10 takes bitmaps too, so its prompt has a second filter that modules 50 and 52 lack.
    Modulo(10);
    const QString Bmp = Imagem(QStringLiteral("a.bmp"), 30, 20, "BMP");
    Script.ExpectOpenFile().Answer(Bmp);
    Fra->nDBImage->SetFocus();
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    // sendEvent delivers the key directly and returns after it was handled, so the file prompt has
    // been opened and answered by the next line.
    QApplication::sendEvent(Fra->nDBImage->Widget(), &Press);
    EXPECT_EQ(S(UltimoPrompt()), "Selecione uma imagem para Foto | Jpeg|*.jpg;*.jpeg|Bitmap|*.bmp");
    EXPECT_EQ(Tabela->State(), dsEdit);
    EXPECT_TRUE(Fra->nDBImage->HasPicture());
    Tabela->Post();
    QFile F(Bmp);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(Foto->AsBytes(), F.readAll()) << "without largura the file is stored unchanged";

    Fra->Clear();
    EXPECT_FALSE(Fra->nDBImage->HasPicture());
    EXPECT_FALSE(Foto->IsNull()) << "Clear leaves the field";
}

TEST_F(FraDBImageTest, ModulesThatTakeOnlyJpgRefuseOtherNames) {
    for (int M : {50, 52}) {
        Modulo(M);
        // Real JPEG data whose name ends in ".jpeg". The prompt's filter admits it, yet it is
        // refused, so the extension decides and not the content.
        const QString Jpeg = Imagem(QStringLiteral("foto.jpeg"), 10, 10, "JPEG");
        Script.ExpectOpenFile().Answer(Jpeg);
        try {
            Fra->nSpeedButton->Click();
            ADD_FAILURE() << M;
        } catch (const std::exception& E) {
            EXPECT_NE(std::string(E.what()).find("Aceita somente fotos em jpg."), std::string::npos) << E.what();
        }
        EXPECT_EQ(S(UltimoPrompt()), "Selecione uma imagem para Foto | Jpeg|*.jpg;*.jpeg");
        EXPECT_EQ(Tabela->State(), dsEdit) << "the record stays in edit";
        EXPECT_FALSE(Fra->nDBImage->HasPicture());
        // The upper-case name is accepted, so the comparison with ".jpg" ignores case.
        const QString Jpg = Imagem(QStringLiteral("FOTO.JPG"), 10, 10, "JPEG");
        Script.ExpectOpenFile().Answer(Jpg);
        Fra->nSpeedButton->Click();
        EXPECT_TRUE(Fra->nDBImage->HasPicture()) << M;
        // Cancel ends the edit and Clear removes the shown picture, so the second module starts
        // from the same state as the first.
        Tabela->Cancel();
        Fra->Clear();
    }
}

TEST_F(FraDBImageTest, LarguraReducesAPrivateCopyAndPostStoresIt) {
    Modulo(10);
    dynamic_cast<ICampoDefinido*>(Foto)->Definicao()->NomesValores()->SetText(QStringLiteral("largura=80"));
    const QString Jpg = Imagem(QStringLiteral("grande.jpg"), 400, 300, "JPEG");
    // Listed before the prompt, so that a working copy left in the temporary folder would show up
    // as a difference at the end.
    const QStringList Antes = QDir(QDir::tempPath()).entryList(QDir::Files);
    Script.ExpectOpenFile().Answer(Jpg);
    Fra->nSpeedButton->Click();
    Tabela->Post();
    const QImage Gravada = QImage::fromData(Foto->AsBytes());
    // The height follows the width in proportion: 400 to 80 is a fifth, and 300 becomes 60.
    EXPECT_EQ(Gravada.size(), QSize(80, 60));
    EXPECT_EQ(QImage(Jpg).size(), QSize(400, 300)) << "the chosen file is not touched";
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files), Antes) << "the working copy is removed";

    // A file that does not decode: the reader's error, the field unchanged.
    const QByteArray Guardada = Foto->AsBytes();
    const QString Ruim = Dir.path() + QStringLiteral("/ruim.jpg");
    QFile F(Ruim);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // Four letters under a .jpg name pass the check of the extension and fail when decoded.
    F.write("nada");
    F.close();
    Script.ExpectOpenFile().Answer(Ruim);
    EXPECT_THROW(Fra->nSpeedButton->Click(), std::exception);
    // The failed load leaves the dataset in edit, so it can be posted; the stored bytes must come
    // through unchanged.
    Tabela->Post();
    EXPECT_EQ(Foto->AsBytes(), Guardada);
}

TEST_F(FraDBImageTest, APictureWiderThan32767PixelsIsRefusedAndTheFieldKept) {
    Modulo(10);
    // A real JPEG, 40,000 pixels wide and 8 high (small in memory).
    const QString Largo = Imagem(QStringLiteral("largo.jpg"), 40000, 8, "JPEG");
    // Confirms that the encoder really wrote the full width; a smaller picture would not reach the
    // limit being tested.
    ASSERT_EQ(QImage(Largo).width(), 40000);
    Tabela->Edit();
    Foto->SetAsBytes(QByteArray("guardada"));
    Tabela->Post();
    const QByteArray Guardada = Foto->AsBytes();
    // Once without a reduction and once with one. The picture is refused even though it would have
    // been reduced to 800 pixels, so the limit applies to the chosen file and not to the result.
    for (const char* Largura : {"", "largura=800"}) {
        SCOPED_TRACE(Largura);
        dynamic_cast<ICampoDefinido*>(Foto)->Definicao()->NomesValores()->SetText(QString::fromLatin1(Largura));
        Script.ExpectOpenFile().Answer(Largo);
        try {
            Fra->nSpeedButton->Click();
            ADD_FAILURE() << "taken";
        } catch (const std::exception& E) {
            // The frame's caption leads, as for every error raised in a frame.
            EXPECT_STREQ(E.what(), "Quadro: Foto\r\nImagem maior que 32767 pixels.");
        }
        // Post needs a dataset in edit or insert state, so it is skipped if the refusal left the
        // record browsing.
        if (Tabela->State() != dsBrowse) {
            Tabela->Post();
        }
        EXPECT_EQ(Foto->AsBytes(), Guardada);
        EXPECT_EQ(QImage(Largo).width(), 40000) << "the chosen file is not touched";
    }
}

}  // namespace
