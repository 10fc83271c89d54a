/*
 * Exercises the file helpers of nUtilArquivo, plus one HTML formatter of nUtilHelp, against real
 * files on disk. File tests share a fixture that gives each one a scratch folder; they put raw
 * bytes there with Escrever, call the helper, and compare what Ler reads back or what Mensagem
 * catches. Hooks and the internal key are process-wide, so the fixture resets them after every
 * test. Questions to the user are answered by a script that must be filled and put in force by its
 * guard before the call under test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/nUtilArquivo.h"
#include "core/nUtilCripto.h"
#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"

namespace {

// A file that cannot be opened yields a marker text instead of empty bytes, so a comparison can
// tell a missing file from an empty one.
QByteArray Ler(const QString& Arquivo) {
    QFile F(Arquivo);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<ausente>");
}

// Creates the parent folders first, so tests can name nested paths directly. A failed open is a
// fatal assertion, but that returns only from this helper; the calling test still runs on.
void Escrever(const QString& Arquivo, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Arquivo).path());
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Arquivo.toStdString();
    F.write(Bytes);
}

// Turns the outcome of an action into text, so one EXPECT_EQ covers both failure and success: the
// message when Exception is thrown, a fixed marker when nothing is. Other exception types pass
// through and fail the test.
QString Mensagem(const std::function<void()>& Acao) {
    try {
        Acao();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QStringLiteral("<sem erro>");
}

// Base for the file tests. The aliases below give it several names, because TEST_F takes the suite
// name from the class name; this way reports are grouped by subject while set-up and clean-up stay
// in one place.
class ArquivosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the test name goes into the path, not the suite, so tests that may run at the same
        // time need different names.
        FDir = QDir::cleanPath(qEnvironmentVariable("TMPDIR")) + "/arquivos_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was interrupted never reached TearDown; its leftovers would change the
        // results of tests that expect a file to be absent.
        QDir(FDir).removeRecursively();
        QDir().mkpath(FDir);
    }
    void TearDown() override {
        // A hook or key set by one test would otherwise stay in force for the next one in the same
        // process.
        nUtilArquivo::ResetarGanchosArquivo();
        nUtilCripto::ResetarChaveInterna();
        QDir(FDir).removeRecursively();
    }
    // Joins by plain text without normalising. The integrity tests depend on this to pass
    // spellings such as "A/../Fora.nrw" through unchanged.
    QString Nome(const QString& Relativo) const { return FDir + "/" + Relativo; }
    QString FDir;
};

// ---- Writing and reading -------------------------------------------------------------------

using GravarArquivo = ArquivosFixture;

TEST_F(GravarArquivo, SemNomeGeraNomesDistintosNaPastaTemporaria) {
    // With no name given the files land in the shared temporary folder, outside FDir, so TearDown
    // does not remove them. The test deletes whatever matches GravarArquivo* there before and
    // after, and the count of 2 holds only if nobody else writes such names meanwhile.
    const QString Temp = QDir::cleanPath(nUtil::PegarDirTemp());
    const auto Limpar = [&] {
        for (const QString& A : QDir(Temp).entryList({"GravarArquivo*"}, QDir::Files))
            QFile::remove(Temp + "/" + A);
    };
    Limpar();
    nUtilArquivo::GravarArquivo("x", "");
    nUtilArquivo::GravarArquivo("y", "");
    // Sorting by name and then expecting "xy" also demands that the digits in the generated names
    // grow from one call to the next.
    const QStringList Arquivos = QDir(Temp).entryList({"GravarArquivo*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(Arquivos.size(), 2) << Arquivos.join(",").toStdString();
    const QRegularExpression Forma("^GravarArquivo\\d{15}\\.txt$");
    for (const QString& A : Arquivos)
        EXPECT_TRUE(Forma.match(A).hasMatch()) << A.toStdString();
    EXPECT_EQ(Ler(Temp + "/" + Arquivos[0]) + Ler(Temp + "/" + Arquivos[1]), "xy");
    Limpar();
}

TEST_F(GravarArquivo, EmWindows1252SemConversaoECriaPastas) {
    const QString A = Nome("sub/dir/a.txt");
    nUtilArquivo::GravarArquivo(QStringLiteral("Ação\nx\r\n"), A);
    // 0xE7 and 0xE3 are ç and ã as single Windows-1252 bytes. The lone \n must stay a lone \n next
    // to the \r\n, which shows that line ends are written untouched.
    EXPECT_EQ(Ler(A), QByteArray("A\xe7\xe3o\nx\r\n"));
    EXPECT_EQ(nUtilArquivo::LerArquivo(A), QStringLiteral("Ação\nx\r\n"));
}

// The overwrite flag replaces an ordinary file, but a read-only one keeps its content either way,
// and the call returns without throwing.
TEST_F(GravarArquivo, ExistenteOuSomenteLeituraFicaComoEstava) {
    struct {
        const char* Caso;
        bool SomenteLeitura;
        bool Sobrescrever;
        QByteArray Esperado;
    } const Casos[] = {{"existente sem sobrescrever", false, false, "antigo"},
                       {"existente com sobrescrever", false, true, "novo"},
                       {"somente leitura sem sobrescrever", true, false, "antigo"},
                       {"somente leitura com sobrescrever", true, true, "antigo"}};
    for (const auto& C : Casos) {
        const QString A = Nome("a.txt");
        // The third case leaves a.txt read-only, and Escrever could not open it for the fourth. On
        // the first pass there is no file yet and the failed call is of no consequence.
        QFile::setPermissions(A, QFile::ReadOwner | QFile::WriteOwner);
        Escrever(A, "antigo");
        if (C.SomenteLeitura)
            QFile::setPermissions(A, QFile::ReadOwner);
        EXPECT_EQ(nUtilArquivo::EhSomenteLeitura(A), C.SomenteLeitura) << C.Caso;
        nUtilArquivo::GravarArquivo("novo", A, C.Sobrescrever);
        EXPECT_EQ(Ler(A), C.Esperado) << C.Caso;
    }
    // Relies on the last case above having left the file read-only, so there is an attribute to
    // clear. A missing file reports false from both functions rather than an error.
    EXPECT_TRUE(nUtilArquivo::LimparAtributosArquivo(Nome("a.txt")));
    EXPECT_FALSE(nUtilArquivo::EhSomenteLeitura(Nome("a.txt")));
    EXPECT_FALSE(nUtilArquivo::LimparAtributosArquivo(Nome("ausente.txt")));
    EXPECT_FALSE(nUtilArquivo::EhSomenteLeitura(Nome("ausente.txt")));
}

TEST_F(GravarArquivo, LerArquivoAusente) {
    // The second argument decides what a missing file means: true gives empty text, false lets the
    // open error out.
    EXPECT_EQ(nUtilArquivo::LerArquivo(Nome("ausente.txt"), true), "");
    EXPECT_THROW(nUtilArquivo::LerArquivo(Nome("ausente.txt"), false), EFOpenError);
}

TEST_F(GravarArquivo, AdicionarLinhaCriaEAcrescentaEmUtf8) {
    const QString A = Nome("log.txt");
    nUtilArquivo::AdicionarLinhaArquivo(QStringLiteral("um"), A);
    nUtilArquivo::AdicionarLinhaArquivo(QStringLiteral("ação"), A);
    // Appended lines are UTF-8, two bytes for each of ç and ã, and end in \r\n; GravarArquivo
    // writes Windows-1252 instead. The first call also has to create the file.
    EXPECT_EQ(Ler(A), QByteArray("um\r\na\xc3\xa7\xc3\xa3o\r\n"));
}

TEST_F(GravarArquivo, GravarStreamZipPeloGancho) {
    TBytesStream Origem(QByteArray("conteudo"));
    // Until a compression hook is defined the call must fail with a message naming it, and must
    // not leave a rel.zip behind.
    const QString Msg = Mensagem([&] { nUtilArquivo::GravarStreamZip(Origem, Nome("z/rel.txt"), true); });
    EXPECT_TRUE(Msg.contains("CompactarStream")) << Msg.toStdString();
    EXPECT_FALSE(QFile::exists(Nome("z/rel.zip")));
    nUtilArquivo::CompactarStreamProc.Definir(
        [](TStream& O, TStream& D, const QString& Entrada, const QString& Senha) {
            // The hook writes its arguments in front of the data, so the file itself shows what
            // was passed: entry name "rel.txt" without its folder, password "~", then the content.
            // The target takes the .zip extension in place of .txt.
            const QByteArray T = (Entrada + "|" + Senha + "|").toUtf8();
            D.WriteBuffer(T.constData(), T.size());
            // A count of 0 copies the whole source, not zero bytes.
            D.CopyFrom(O, 0);
        });
    nUtilArquivo::GravarStreamZip(Origem, Nome("z/rel.txt"), true);
    EXPECT_EQ(Ler(Nome("z/rel.zip")), "rel.txt|~|conteudo");
    nUtilArquivo::GravarStreamZip(Origem, Nome("z/rel.txt"), false);  // exists: left alone
    EXPECT_EQ(Ler(Nome("z/rel.zip")), "rel.txt|~|conteudo");
}

TEST_F(GravarArquivo, CarregarStreamELista) {
    Escrever(Nome("a.txt"), "l1\r\nl2");
    // A null pointer asks the loader to create the stream, and the caller then owns and deletes
    // it. The size is 6: two characters, \r\n, two characters.
    TStream* S = nullptr;
    nUtilArquivo::CarregarArquivoStream(Nome("a.txt"), S);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->Size(), 6);
    delete S;
    TMemoryStream M;
    // A pointer that is already set is filled in place. Here it refers to a stack object, so it
    // must not be deleted.
    TStream* P = &M;
    nUtilArquivo::CarregarArquivoStream(Nome("a.txt"), P);
    EXPECT_EQ(M.Size(), 6);
    // Same contract for lists: null gets a new list, even when the file is missing, in which case
    // it is empty. The second load reuses that list, so one delete is enough.
    TStrings* L = nullptr;
    nUtilArquivo::CarregarArquivoLista(Nome("ausente.txt"), L);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Count(), 0);
    nUtilArquivo::CarregarArquivoLista(Nome("a.txt"), L);
    EXPECT_EQ(L->Count(), 2);
    delete L;
}

// ---- Block files ---------------------------------------------------------------------------

using LerArrayFiles = ArquivosFixture;

// In a block, the first line is the name and the lines up to the separator are the data. The
// separator matches in any letter case, blank lines at the start of the data are dropped while
// inner ones stay, and the end of the file closes a last block that has no separator.
TEST_F(LerArrayFiles, BlocosPorSeparadorSemCaixa) {
    // The last case passes its length, 25, because a plain literal would end at the embedded null.
    // Bytes 0x81 and 0x9D have no Windows-1252 character and become "?", while 0xFF becomes ÿ; the
    // null survives in the name.
    struct {
        const char* Caso;
        QByteArray Conteudo;
        QList<QPair<QString, QString>> Esperado;
    } const Casos[] = {
        {"dois blocos",
         "A\r\nx\r\ny\r\n{__Separador__}\r\nB\r\n{__separador__}\r\n",
         {{"A", "x\r\ny"}, {"B", ""}}},
        {"linhas vazias no inicio do dado",
         "A\r\n\r\n\r\nx\r\n\r\ny\r\n{__SEPARADOR__}",
         {{"A", "x\r\n\r\ny"}}},
        {"ultimo bloco sem separador", "A\r\nx\r\n{__Separador__}\r\nB\r\nz", {{"A", "x"}, {"B", "z"}}},
        {"vazio", "", {}},
        {"nulos e bytes invalidos",
         QByteArray("A\0b\r\n\x81\x9d\xff\r\n{__Separador__}", 25),
         {{QString("A") + QChar(0) + "b", QString::fromUtf8("??\xc3\xbf")}}},
    };
    for (const auto& C : Casos) {
        Escrever(Nome("blocos.txt"), C.Conteudo);
        // Starts with an old entry to show that loading replaces the array instead of appending,
        // including for an empty file.
        TnArrayFiles Array{{"velho", "velho"}};
        nUtilArquivo::LerArrayFiles(Nome("blocos.txt"), Array);
        // Fatal on purpose: the loop below indexes both lists by the same I.
        ASSERT_EQ(Array.size(), C.Esperado.size()) << C.Caso;
        for (int I = 0; I < Array.size(); ++I) {
            EXPECT_EQ(Array[I].Nome, C.Esperado[I].first) << C.Caso;
            EXPECT_EQ(Array[I].Dado, C.Esperado[I].second) << C.Caso;
        }
    }
}

TEST_F(LerArrayFiles, LinhaMuitoLonga) {
    // One line of 8,388,608 characters, to catch any fixed line buffer or length limit in the
    // reader.
    Escrever(Nome("blocos.txt"), "A\r\n" + QByteArray(8 << 20, 'x') + "\r\n{__Separador__}");
    TnArrayFiles Array;
    nUtilArquivo::LerArrayFiles(Nome("blocos.txt"), Array);
    ASSERT_EQ(Array.size(), 1);
    EXPECT_EQ(Array[0].Dado.size(), 8 << 20);
}

// ---- Moving, copying, renaming -------------------------------------------------------------

using MoverArquivo = ArquivosFixture;

TEST_F(MoverArquivo, DestinoExistenteSemSubstituirNomeiaOrigemEPasta) {
    Escrever(Nome("a.txt"), "a");
    Escrever(Nome("dest/a.txt"), "antigo");
    // A refused move has a two-line message naming the source and the target folder, and leaves
    // the target's content alone. With true the same move replaces the target and removes the
    // source.
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::MoverArquivo(Nome("a.txt"), Nome("dest/a.txt"), false); }),
              "Erro ao tentar mover o arquivo '" + Nome("a.txt") + "'\r\nArquivo de origem '" +
                  Nome("a.txt") + "' já existente no destino '" + Nome("dest") + "'");
    EXPECT_EQ(Ler(Nome("dest/a.txt")), "antigo");
    nUtilArquivo::MoverArquivo(Nome("a.txt"), Nome("dest/a.txt"), true);
    EXPECT_EQ(Ler(Nome("dest/a.txt")), "a");
    EXPECT_FALSE(QFile::exists(Nome("a.txt")));
}

TEST_F(MoverArquivo, CriaUmNivelDePastaEFalhas) {
    Escrever(Nome("a.txt"), "a");
    nUtilArquivo::MoverArquivo(Nome("a.txt"), Nome("nova/a.txt"), false);
    EXPECT_EQ(Ler(Nome("nova/a.txt")), "a");
    // Only the last folder level is created: "nova" worked above, but "x/y" fails because "x" does
    // not exist either. The source stays in place for the next check.
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::MoverArquivo(Nome("nova/a.txt"), Nome("x/y/a.txt"), false); }),
              "Erro ao tentar criar o diretório '" + Nome("x/y") + "'");
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::MoverArquivo(Nome("ausente.txt"), Nome("nova/b.txt"), false); }),
              "Erro ao tentar mover o arquivo '" + Nome("ausente.txt") + "'");
}

TEST_F(MoverArquivo, CopiarArquivo) {
    Escrever(Nome("a.txt"), "a");
    Escrever(Nome("b.txt"), "b");
    // Here true means fail if the target exists, the reverse of the flag in MoverArquivo. Failure
    // is reported by the return value, not by an exception.
    EXPECT_FALSE(nUtilArquivo::CopiarArquivo(Nome("a.txt"), Nome("b.txt"), true));
    EXPECT_EQ(Ler(Nome("b.txt")), "b");
    EXPECT_TRUE(nUtilArquivo::CopiarArquivo(Nome("a.txt"), Nome("b.txt"), false));
    EXPECT_EQ(Ler(Nome("b.txt")), "a");
    EXPECT_TRUE(nUtilArquivo::CopiarArquivo(Nome("a.txt"), Nome("c.txt"), true));
    EXPECT_FALSE(nUtilArquivo::CopiarArquivo(Nome("ausente.txt"), Nome("d.txt"), false));
}

TEST_F(MoverArquivo, RenomearArquivoSeq) {
    Escrever(Nome("relatorio.txt"), "1");
    // The suffix goes before the extension. When relatorio_old.txt is taken, the next rename adds
    // a counter, giving relatorio_old_1.txt, so earlier copies are never overwritten.
    nUtilArquivo::RenomearArquivoSeq(Nome("relatorio.txt"), "_old");
    EXPECT_EQ(Ler(Nome("relatorio_old.txt")), "1");
    Escrever(Nome("relatorio.txt"), "2");
    nUtilArquivo::RenomearArquivoSeq(Nome("relatorio.txt"), "_old");
    EXPECT_EQ(Ler(Nome("relatorio_old.txt")), "1");
    EXPECT_EQ(Ler(Nome("relatorio_old_1.txt")), "2");
    EXPECT_FALSE(QFile::exists(Nome("relatorio.txt")));
    // The second rename moved the file away, so a third call finds no source and must throw.
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::RenomearArquivoSeq(Nome("relatorio.txt"), "_old"); }),
              "RenomearArquivoSeq: Arquivo não existe: " + Nome("relatorio.txt"));
}

TEST_F(MoverArquivo, PegarDataArquivoEmFormatoDos) {
    Escrever(Nome("d1.dat"), "x");
    // Local time with an odd second, chosen because the DOS format stores seconds in steps of two.
    const QDateTime Quando(QDate(2024, 3, 15), QTime(13, 45, 31));
    QFile F(Nome("d1.dat"));
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(Quando, QFileDevice::FileModificationTime));
    F.close();
    // DOS date layout: years since 1980 from bit 25, month from 21, day from 16, hour from 11,
    // minute from 5, and half the seconds in the low bits. Second 31 becomes 15, so one second is
    // lost.
    const Integer Esperado = ((2024 - 1980) << 25) | (3 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 15;
    EXPECT_EQ(nUtilArquivo::PegarDataArquivo(Nome("d1.dat")), Esperado);
    // The name may be a wildcard; d1.dat is the only match here. With no match the result is -1,
    // the same as for a missing plain name.
    EXPECT_EQ(nUtilArquivo::PegarDataArquivo(Nome("d*.dat")), Esperado);
    EXPECT_EQ(nUtilArquivo::PegarDataArquivo(Nome("z*.dat")), -1);
    EXPECT_EQ(nUtilArquivo::PegarDataArquivo(Nome("ausente.dat")), -1);
}

// ---- Checksums and HTML --------------------------------------------------------------------

TEST(CRC16Texto, Crc16ArcComQuatroDigitos) {
    // BB3D is the published check value of CRC-16/ARC for "123456789". The empty text gives 0000,
    // which shows the zero padding to four digits. A null Esperado means that only the format is
    // checked.
    struct {
        QString Texto;
        const char* Esperado;
    } const Casos[] = {{"123456789", "BB3D"}, {"A", "30C0"}, {"", "0000"}, {QStringLiteral("ç"), nullptr}};
    for (const auto& C : Casos) {
        const QString R = nUtilArquivo::CRC16Texto(C.Texto);
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{4}$").match(R).hasMatch()) << R.toStdString();
        if (C.Esperado) {
            EXPECT_EQ(R, C.Esperado) << C.Texto.toStdString();
        }
    }
    // The Windows-1252 byte, not the UTF-8 pair.
    EXPECT_NE(nUtilArquivo::CRC16Texto(QStringLiteral("ç")),
              nUtilArquivo::CRC16Texto(QString::fromLatin1("\xc3\xa7")));
}

TEST(MD5Stream, DaPosicaoAtual) {
    TBytesStream S(QByteArray("abc"));
    EXPECT_EQ(nUtilArquivo::MD5Stream(S), "900150983CD24FB0D6963F7D28E17F72");
    // Hashing starts at the current position, so moving to 1 leaves just "bc". The position must
    // be set explicitly, since the first call has already read the stream.
    S.SetPosition(1);
    EXPECT_EQ(nUtilArquivo::MD5Stream(S), nUtilCripto::MD5Bytes("bc"));
}

TEST(TextoParaHtml, Paragrafos) {
    // Alignment runs 0 left, 1 right, 2 center, 3 justify. Trailing blanks and line ends are
    // trimmed before splitting, inner empty lines become empty paragraphs, and the last paragraph
    // is left without its closing tag. Text that is blank throughout gives an empty result, even
    // with an id.
    struct {
        QString Texto;
        Integer Alinhamento;
        QString Id;
        QString Esperado;
    } const Casos[] = {
        {"a\r\nb", 3, "", "<p align=\"justify\">a</p><p align=\"justify\">b"},
        {"a", 0, "t1", "<p align=\"left\" id=\"t1\">a"},
        {"a\r\n", 1, "", "<p align=\"right\">a"},
        {"a\r\n\r\nb  \t\r\n", 2, "",
         "<p align=\"center\">a</p><p align=\"center\"></p><p align=\"center\">b"},
        {"", 3, "", ""},
        {"  \r\n ", 3, "x", ""},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(nUtilHelp::TextoParaHtml(C.Texto, C.Alinhamento, C.Id), C.Esperado)
            << C.Texto.toStdString();
}

// ---- Saving a list with questions ----------------------------------------------------------

using SalvarLista = ArquivosFixture;

TEST_F(SalvarLista, SimParaTodosENao) {
    TStringList Lista;
    Lista.Add("linha");
    Escrever(Nome("a.txt"), "antigo");
    Escrever(Nome("b.txt"), "antigo");
    TScriptedInteraction Script;
    Script.ExpectMessage("Deseja substituir o arquivo de destino '" + Nome("a.txt") + "' ?")
        .Answer(mrYesToAll);
    Script.ExpectMessage("Deseja substituir").Answer(mrNo);
    const rtl::TInteractionGuard Guarda(Script);
    bool Todos = false;
    EXPECT_TRUE(nUtilArquivo::SalvarListaComConfirmacao(Lista, Nome("a.txt"), Todos, "txt"));
    EXPECT_TRUE(Todos);
    // Trimmed because saving a list ends its last line with a line break.
    EXPECT_EQ(Ler(Nome("a.txt")).trimmed(), "linha");
    EXPECT_TRUE(nUtilArquivo::SalvarListaComConfirmacao(Lista, Nome("b.txt"), Todos, "txt"));  // no question
    EXPECT_EQ(Ler(Nome("b.txt")).trimmed(), "linha");
    Escrever(Nome("b.txt"), "antigo");
    bool Novo = false;
    // Answering no is reported to the caller as an exception, not as a false result, and the old
    // content stays.
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::SalvarListaComConfirmacao(Lista, Nome("b.txt"), Novo, "txt"); }),
              "A gravação do arquivo destino '" + Nome("b.txt") + "' foi cancelada.");
    EXPECT_EQ(Ler(Nome("b.txt")), "antigo");
    EXPECT_EQ(Script.Verify(), "");
}

TEST_F(SalvarLista, ExtensaoPadraoSomenteLeituraEMudarDestino) {
    TStringList Lista;
    Lista.Add("linha");
    Escrever(Nome("ro.txt"), "antigo");
    QFile::setPermissions(Nome("ro.txt"), QFile::ReadOwner);
    TScriptedInteraction Script;
    // Retry on a read-only target leads to the save dialog, and the chosen outro.txt does not
    // exist yet, so no further question follows. The later OK answer belongs to the second save
    // and cancels it.
    Script.ExpectMessage("esta com atributo somente para leitura").Answer(mrRetry);
    Script.ExpectSaveFile("Selecionar Arquivo Destino").Answer(Nome("outro.txt"));
    Script.ExpectMessage("somente para leitura").Answer(mrOk);
    const rtl::TInteractionGuard Guarda(Script);
    bool Todos = false;
    // "ro" has no extension, so the default "txt" is added first; that is how the call meets the
    // read-only ro.txt.
    EXPECT_TRUE(nUtilArquivo::SalvarListaComConfirmacao(Lista, Nome("ro"), Todos, "txt"));
    EXPECT_EQ(Ler(Nome("outro.txt")).trimmed(), "linha");
    EXPECT_EQ(Ler(Nome("ro.txt")), "antigo");
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::SalvarListaComConfirmacao(Lista, Nome("ro.txt"), Todos, "txt"); }),
              "A gravação do arquivo destino '" + Nome("ro.txt") + "' foi cancelada.");
    EXPECT_EQ(Script.Verify(), "");
    // Made writable again so that TearDown can delete it also on platforms where the read-only
    // attribute blocks deletion.
    QFile::setPermissions(Nome("ro.txt"), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SalvarLista, PastaInvalidaCancelaComOk) {
    TStringList Lista;
    Lista.Add("linha");
    Escrever(Nome("arquivo"), "x");  // a file where the folder should be
    TScriptedInteraction Script;
    Script.ExpectMessage("A pasta de destino '" + Nome("arquivo/sub") + "' é inválida!")
        .OfType(mtError)
        .Answer(mrOk);
    const rtl::TInteractionGuard Guarda(Script);
    bool Todos = false;
    EXPECT_EQ(Mensagem([&] {
                  nUtilArquivo::SalvarListaComConfirmacao(Lista, Nome("arquivo/sub/a.txt"), Todos, "txt");
              }),
              "A gravação do arquivo destino '" + Nome("arquivo/sub/a.txt") + "' foi cancelada.");
    EXPECT_EQ(Script.Verify(), "");
}

// ---- Integrity check of routine files ------------------------------------------------------

class CodigoSeguranca : public ArquivosFixture {
protected:
    // The base set-up must run first because it creates FDir, and the key must be defined before
    // the list is encrypted with it. The files cover each outcome: a matching entry, a differing
    // one, none at all, a folder without Hash.dat, and files outside the listed folders.
    void SetUp() override {
        ArquivosFixture::SetUp();
        nUtilCripto::DefinirChaveInterna("abcdef");
        Escrever(Nome("A/01 Vendas.nrw"), "vendas");
        Escrever(Nome("A/02 Compras.nrw"), "compras");
        Escrever(Nome("A/03 Sem Codigo.nrw"), "x");
        Escrever(Nome("B/Estoque.nrw"), "estoque");
        Escrever(Nome("A2/Fora.nrw"), "fora");
        Escrever(Nome("Fora.nrw"), "fora");
        // Entries are caption=MD5, where the caption is the file name without its leading number
        // and extension. "compras" is in lower case on purpose: file 02 must be reported as
        // different, not as missing, so the lookup ignores case.
        GravarLista(Nome("A/Hash.dat"),
                    "Vendas=" + nUtil::MD5Texto("vendas") + "\r\ncompras=" + QString(32, '0') + "\r\n");
        // Several folders go in one string, separated by "|". B is listed but has no Hash.dat.
        Pastas = Nome("A") + "|" + Nome("B");
    }
    // The text is turned into code page bytes before encryption, since the cipher works on bytes.
    static void GravarLista(const QString& Arquivo, const QString& Texto) {
        Escrever(Arquivo, nUtilCripto::Criptografar(rtl::codepage::Encode(Texto), false, false));
    }
    QString Checar(const QString& Arquivo) const {
        return Mensagem([&] { nUtilArquivo::ChecarCodigoSegurancaArquivo(Pastas, Arquivo); });
    }
    QString Pastas;
};

TEST_F(CodigoSeguranca, Resultados) {
    const QString Fim = "\r\n\r\nContate o administrador do sistema.";
    // Messages quote the file path exactly as it was passed, while the Hash.dat path uses the
    // plain folder name: "B//Estoque.nrw" is reported with "B/Hash.dat". Files that do not exist
    // or lie outside the listed folders pass without error.
    struct {
        QString Arquivo;
        QString Esperado;
    } const Casos[] = {
        {Nome("A/01 Vendas.nrw"), "<sem erro>"},
        {Nome("A/02 Compras.nrw"),
         "Código de Segurança do arquivo \"" + Nome("A/02 Compras.nrw") + "\" diferente." + Fim},
        {Nome("A/03 Sem Codigo.nrw"),
         "Código de Segurança do arquivo \"" + Nome("A/03 Sem Codigo.nrw") + "\" não encontrado." + Fim},
        {Nome("B/Estoque.nrw"), "Código de Segurança do arquivo \"" + Nome("B/Estoque.nrw") +
                                    "\" lista de Código de Segurança \"" + Nome("B") +
                                    "/Hash.dat\" não encontrado." + Fim},
        {Nome("Fora.nrw"), "<sem erro>"},
        {Nome("A/ausente.nrw"), "<sem erro>"},
        // A folder whose name merely starts with a listed one, and a way out of it.
        {Nome("A2/Fora.nrw"), "<sem erro>"},
        {Nome("A/../Fora.nrw"), "<sem erro>"},
        // Another spelling of a listed folder is still checked.
        {Nome("A/./sub/../02 Compras.nrw"),
         "Código de Segurança do arquivo \"" + Nome("A/./sub/../02 Compras.nrw") + "\" diferente." + Fim},
        {Nome("B//Estoque.nrw"), "Código de Segurança do arquivo \"" + Nome("B//Estoque.nrw") +
                                     "\" lista de Código de Segurança \"" + Nome("B") +
                                     "/Hash.dat\" não encontrado." + Fim},
    };
    // Makes "A/./sub/../" a path that the file system can also follow, not just one that is valid
    // as text.
    QDir().mkpath(Nome("A/sub"));
    for (const auto& C : Casos)
        EXPECT_EQ(Checar(C.Arquivo), C.Esperado) << C.Arquivo.toStdString();
}

TEST_F(CodigoSeguranca, LigacaoSimbolicaParaPastaListadaEChecada) {
    // Reaches folder A under a name that is not in Pastas. The file must still be checked, so
    // comparing path texts is not enough; links have to be resolved.
    ASSERT_TRUE(QFile::link(Nome("A"), Nome("atalho")));
    EXPECT_TRUE(Checar(Nome("atalho/02 Compras.nrw")).contains("diferente."));
}

TEST_F(CodigoSeguranca, ListaIlegivelDaNaoEncontrado) {
    // Whatever the list holds, an unreadable one counts as having no entry: the message is the one
    // for a missing code, not for a missing list. The case with another key contains a correct
    // entry for Vendas, so only the key makes it fail.
    struct {
        const char* Caso;
        QByteArray Conteudo;
    } const Casos[] = {{"lixo", QByteArray("\x00\x01\xff\xfe garbage \x00", 14)},
                       {"vazio", ""},
                       {"cifrada com outra chave",
                        nUtilCripto::CriptografarComChave("Vendas=" + nUtil::MD5Texto("vendas").toLatin1(),
                                                          "outra", false, false)},
                       {"linha enorme", QByteArray(4 << 20, 'x')}};
    for (const auto& C : Casos) {
        Escrever(Nome("A/Hash.dat"), C.Conteudo);
        EXPECT_EQ(Checar(Nome("A/01 Vendas.nrw")),
                  "Código de Segurança do arquivo \"" + Nome("A/01 Vendas.nrw") +
                      "\" não encontrado.\r\n\r\nContate o administrador do sistema.")
            << C.Caso;
    }
}

TEST_F(CodigoSeguranca, CaptionPeloGancho) {
    // The hook replaces the caption taken from the file name. "99 Outro.nrw" is therefore looked
    // up as Vendas, and passes because its content has the hash stored there.
    nUtilArquivo::PegarCaptionArquivoProc.Definir([](const QString&) { return QStringLiteral("Vendas"); });
    Escrever(Nome("A/99 Outro.nrw"), "vendas");
    EXPECT_EQ(Checar(Nome("A/99 Outro.nrw")), "<sem erro>");
    // After the reset the default rule applies again: the folder, the leading number with its
    // space, and the extension are removed, while inner spaces stay.
    nUtilArquivo::ResetarGanchosArquivo();
    EXPECT_EQ(nUtilArquivo::PegarCaptionArquivo("/x/12 Minha Rotina.nrw"), "Minha Rotina");
    EXPECT_EQ(nUtilArquivo::PegarCaptionArquivo("/x/Rotina.nrw"), "Rotina");
}

}  // namespace
