/*
 * Checks the path, file-name and folder-search helpers of nUtilArquivo and U_Funcoes, together
 * with variant comparison and the file dialogs. Pure text functions are run over tables of inputs
 * and expected results. The searches run on real files in a temporary folder that the fixture
 * makes for each test, with fixed modification times so that the choice of the newest file is
 * repeatable. Dialogs are answered by a script that must be filled in the order in which the calls
 * will ask for them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include "core/U_Funcoes.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

// A folder of this test under TMPDIR, with helpers to fill it.
class CaminhosTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FPasta.isValid()); }

    QString Caminho(const QString& Relativo) const { return FPasta.path() + u'/' + Relativo; }
    // Idade is in seconds before a fixed instant, so a larger value is an older file: 100 gives
    // 1699999900. Files made with the default all get the same time, and a test that depends on
    // which is newest must pass different ages. The ASSERTs leave only this helper, not the
    // calling test.
    void Arquivo(const QString& Relativo, const QByteArray& Dados = "x", qint64 Idade = 0) const {
        const QString Nome = Caminho(Relativo);
        QDir().mkpath(QFileInfo(Nome).absolutePath());
        testutil::WriteAll(Nome, Dados);
        // Qt sets a file time only on an open file, and it has to come after the content, because
        // writing would move the time to now.
        QFile F(Nome);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 - Idade),
                                  QFileDevice::FileModificationTime));
    }
    // Every entry must start with the folder path, which is cut by length without a check. The
    // extra 1 takes the delimiter: with the folder "/tmp/c", "/tmp/c/sub/a.txt" becomes
    // "sub/a.txt".
    QStringList SemPasta(const TStrings& Lista) const {
        QStringList R;
        for (Integer I = 0; I < Lista.Count(); ++I)
            R << Lista[I].mid(FPasta.path().size() + 1);
        return R;
    }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("caminhos-XXXXXX"))};
};

TEST(NomeArquivoCompleto, JoinsRelativeNamesToTheBase) {
    struct Case {
        QString Base, Nome, Esperado;
    };
    // Backslashes turn into slashes in relative and rooted names, while names with a drive or a
    // network prefix come back with theirs.
    const Case Cases[] = {
        {"/base", "rel/a.txt", "/base/rel/a.txt"},
        {"/base", "rel\\a.txt", "/base/rel/a.txt"},     // stored Windows separators
        {"/base/", "a.txt", "/base/a.txt"},             // no doubled delimiter
        {"/base", "/rel/a.txt", "/rel/a.txt"},          // absolute: unchanged
        {"/base", "\\rel\\a.txt", "/rel/a.txt"},        // rooted: the POSIX root
        {"/base", "E:\\a.txt", "E:\\a.txt"},            // a drive: unchanged
        {"/base", "\\\\srv\\a.txt", "\\\\srv\\a.txt"},  // a network name: unchanged
        {"", "a.txt", QDir::currentPath() + "/a.txt"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilArquivo::NomeArquivoCompleto(C.Base, C.Nome), C.Esperado) << C.Nome.toStdString();
}

TEST(NomeArquivoCompleto, EmptyNameRaises) {
    try {
        nUtilArquivo::NomeArquivoCompleto("/base", QString());
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  QStringLiteral("NomeArquivoCompleto: O parametro '_AFileName' não pode nulo."));
    }
}

TEST(PegarCaminhoRelativo, CutsTheBaseAtAFolderBoundaryIgnoringCase) {
    struct Case {
        QString Base, Caminho, Esperado;
    };
    // A plain prefix test would turn "/program/a.nrw" into "ram/a.nrw" for the base "/prog". A
    // path outside the base, or an empty base, gives the path back whole.
    const Case Cases[] = {
        {"/prog", "/PROG/Relat/a.nrw", "Relat/a.nrw"},
        {"/prog/", "/prog/a.nrw", "a.nrw"},
        {"/prog", "/program/a.nrw", "/program/a.nrw"},  // the base ends at a delimiter
        {"/prog", "/outra/a.nrw", "/outra/a.nrw"},
        {"/relatório", "/RELATÓRIO/x", "x"},  // accented letters too
        {"", "/prog/a", "/prog/a"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilArquivo::PegarCaminhoRelativo(C.Base, C.Caminho), C.Esperado)
            << C.Caminho.toStdString();
}

TEST(NomeArquivoValido, ReplacesSeparatorsAndTidies) {
    struct Case {
        QString Texto, Esperado;
    };
    // Each replaced character gives its own underscore and runs are not merged: the ":" and the
    // blank in "2024: a" become two. Double quotes leave nothing behind.
    const Case Cases[] = {
        {"1º Trim/2024: a|b", "1o_Trim_2024__a_b"},
        {"3ª Relação \"final\"", "3a_Relacao_final"},  // accents and quotes by the tidying
        {"a-b", "a-b"},                                // hyphens untouched
        {"", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilArquivo::NomeArquivoValido(C.Texto), C.Esperado) << C.Texto.toStdString();
    EXPECT_EQ(nUtilArquivo::TrocarNulosPorEspaco(QString::fromUtf16(u"a\0b\0", 4)), QStringLiteral("a b "));
}

TEST(PegarDirTempWindows, TakesTempThenTmpdir) {
    {
        testutil::TScopedEnv Temp("TEMP", QStringLiteral("/var/tmp/x"));
        EXPECT_EQ(nUtilArquivo::PegarDirTempWindows(), QStringLiteral("/var/tmp/x/"));
    }
    testutil::TScopedEnv Temp("TEMP", QString());
    EXPECT_EQ(nUtilArquivo::PegarDirTempWindows(),
              rtl::IncludeTrailingPathDelimiter(qEnvironmentVariable("TMPDIR")));
}

TEST(PegarDirUsuario, WithoutTerminalServerIsTheProgramFolder) {
    EXPECT_EQ(nUtilArquivo::PegarDirUsuario(), rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()));
}

TEST_F(CaminhosTest, PegarArquivoDoTextoFindsTheFileAMessageNames) {
    Arquivo("dados/a.txt");
    Arquivo("dados/relat_velho.txt", "x", 100);
    Arquivo("dados/relat_novo.txt", "x", 10);
    Arquivo("dados/outro.txt");
    Arquivo("com espaco/b.txt");
    const QString D = Caminho("dados");
    struct Case {
        QString Texto, Esperado;
    };
    // relat_novo.txt is 10 seconds old and relat_velho.txt 100, so the first wins for the shared
    // start "relat". The row with words after the name relies on a temporary path without blanks,
    // since there the name is a single word.
    const Case Cases[] = {
        {D + "/a.txt", D + "/a.txt"},                               // the whole text
        {"Falha ao abrir " + D + "/a.txt", D + "/a.txt"},           // from the first word with "/"
        {"Falha ao abrir " + D + "/relat", D + "/relat_novo.txt"},  // the newest starting with it
        {"Erro em " + D + "/a.txt ao ler", D + "/a.txt"},           // the word alone
        {"Arquivo " + Caminho("com espaco/b.txt"), Caminho("com espaco/b.txt")},
        {"Falha ao abrir " + D, D},  // a folder stands
        {"Falha ao abrir " + D + "/nada", ""},
        {"Sem arquivo nenhum", ""},
        {D + "/x;*", ""},  // a ";" does not open the mask to every file
        {QString("Falha ao abrir ") + QChar(0) + D + "/a.txt", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilArquivo::PegarArquivoDoTexto(C.Texto), C.Esperado) << C.Texto.toStdString();
    // A very long message is no crash.
    EXPECT_EQ(nUtilArquivo::PegarArquivoDoTexto(QString(100000, u'/')), QString());
}

TEST_F(CaminhosTest, FindFileInDirIncludesAndExcludesByMask) {
    Arquivo("a.txt", "12345");
    Arquivo("b.doc");
    Arquivo("sub/c.TXT");
    Arquivo("sub/old/d.txt");
    Arquivo("old/e.txt");
    Arquivo("sub/deep/f.txt");
    TStringList Arquivos, Pastas;
    Integer NPastas = 0, NArquivos = 0;
    // The include mask ignores case, so c.TXT passes "*.txt". The exclude mask is tested on the
    // path: it drops old and sub/old from the folder list and the count, as well as the files in
    // them.
    U_Funcoes::FindFileInDir(FPasta.path(), "*.txt", "*/old/*", &Arquivos, &Pastas, true, &NPastas,
                             &NArquivos);
    EXPECT_EQ(SemPasta(Arquivos), QStringList({"a.txt", "sub/c.TXT", "sub/deep/f.txt"}));
    EXPECT_EQ(SemPasta(Pastas), QStringList({"sub", "sub/deep"}));
    EXPECT_EQ(NArquivos, 3);
    EXPECT_EQ(NPastas, 2);
    // The size goes into the object slot.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(Arquivos.Objects(0)), 5);

    // Not recursive, several masks, a Windows-style folder mask; folders ignore include masks.
    TStringList Arquivos2, Pastas2;
    // The blank after ";" is not part of the second mask, and "A*" finds a.txt. The closing "/" on
    // the folder must not be doubled in the results, or SemPasta would leave a "/" at the front of
    // each name.
    U_Funcoes::FindFileInDir(FPasta.path() + "/", "*.doc; A*", "*\\sub\\*", &Arquivos2, &Pastas2, false);
    EXPECT_EQ(SemPasta(Arquivos2), QStringList({"a.txt", "b.doc"}));
    EXPECT_EQ(SemPasta(Pastas2), QStringList({"old"}));

    // A bare name excludes files of that name, not the folder.
    TStringList Pastas3;
    U_Funcoes::FindFileInDir(FPasta.path(), "", "old", nullptr, &Pastas3, false);
    EXPECT_EQ(SemPasta(Pastas3), QStringList({"old", "sub"}));

    // By date: the DOS time in the slot.
    TStringList PorData;
    U_Funcoes::FindFileInDir(FPasta.path(), "a.txt", "", &PorData, nullptr, false, nullptr, nullptr, true);
    ASSERT_EQ(PorData.Count(), 1);
    // The slot is as wide as a pointer but carries a number, so it is converted back to an integer
    // and never dereferenced.
    EXPECT_EQ(static_cast<Integer>(reinterpret_cast<std::intptr_t>(PorData.Objects(0))),
              U_Funcoes::DataArquivoDos(1700000000));
}

TEST_F(CaminhosTest, FindFileInDirDoesNotFollowLinksToFolders) {
    Arquivo("sub/a.txt");
    // This link points back to the test folder from inside it, so a search that followed it would
    // go round through sub/laco/sub/laco. It must be missing from both lists.
    ASSERT_EQ(::symlink(Caminho("").toLocal8Bit().constData(), Caminho("sub/laco").toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::symlink(Caminho("sub/a.txt").toLocal8Bit().constData(),
                        Caminho("sub/link.txt").toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::symlink("/nao/existe", Caminho("sub/quebrado.txt").toLocal8Bit().constData()), 0);
    QDir().mkpath(Caminho("fechada"));
    Arquivo("fechada/x.txt");
    ::chmod(Caminho("fechada").toLocal8Bit().constData(), 0);
    TStringList Arquivos, Pastas;
    // The mode is put back straight after the search and before the checks, because a closed
    // folder could not be emptied when FPasta is destroyed.
    U_Funcoes::FindFileInDir(FPasta.path(), "*", "", &Arquivos, &Pastas, true);
    ::chmod(Caminho("fechada").toLocal8Bit().constData(), 0700);
    QStringList Esperados{"sub/a.txt", "sub/link.txt", "sub/quebrado.txt"};
    if (::geteuid() == 0)  // root reads the closed folder anyway
        Esperados.prepend("fechada/x.txt");
    EXPECT_EQ(SemPasta(Arquivos), Esperados);
    EXPECT_EQ(SemPasta(Pastas), QStringList({"fechada", "sub"}));
}

TEST_F(CaminhosTest, FindFileInDirPrimeiroGivesTheNewestAndTheFirstAmongEquals) {
    Arquivo("DataModel_1.ndm", "x", 50);
    Arquivo("DataModel_2.ndm", "x", 5);
    Arquivo("DataModel_3.ndm", "x", 5);
    Arquivo("DataModel_9.txt");
    Arquivo("novo/DataModel_0.ndm");  // folders are not searched
    // Files 2 and 3 share the same time, and the name order decides. DataModel_9.txt and
    // novo/DataModel_0.ndm are newer than both, but the mask and the folder rule them out.
    EXPECT_EQ(U_Funcoes::FindFileInDirPrimeiro(FPasta.path(), "DataModel*.ndm", ""),
              Caminho("DataModel_2.ndm"));
    EXPECT_EQ(U_Funcoes::FindFileInDirPrimeiro(FPasta.path(), "DataModel*.ndm", "*_2*"),
              Caminho("DataModel_3.ndm"));
    EXPECT_EQ(U_Funcoes::FindFileInDirPrimeiro(FPasta.path(), "*.pdf", ""), QString());
    EXPECT_EQ(U_Funcoes::FindFileInDirPrimeiro(Caminho("nao_existe"), "", ""), QString());
    // The current folder belongs to the whole process, so it is saved and put back for later
    // tests. An empty folder argument searches it and returns the bare name.
    const QString Atual = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FPasta.path()));
    EXPECT_EQ(U_Funcoes::FindFileInDirPrimeiro(QString(), "*.txt", ""), QStringLiteral("DataModel_9.txt"));
    QDir::setCurrent(Atual);
}

TEST(CompareVariant, ComparesValuesAndArrays) {
    const QVariant A123 = rtl::VarArrayOf({1, 2, 3});
    struct Case {
        QVariant A, B;
        Integer Esperado;
    };
    // Arrays are compared element by element and the first difference decides: in the first row 2
    // against 5 gives -1, whatever the third elements are. An unassigned value is below 0 and
    // equal to another unassigned one.
    const Case Cases[] = {
        {A123, rtl::VarArrayOf({1, 5, 0}), -1},
        {rtl::VarArrayOf({1, 2}), rtl::VarArrayOf({1, 2}), 0},
        {rtl::VarArrayOf({2, 0}), rtl::VarArrayOf({1, 9}), 1},
        {rtl::Unassigned(), 0, -1},
        {0, rtl::Unassigned(), 1},
        {rtl::Unassigned(), rtl::Unassigned(), 0},
        {rtl::Null(), 1, -1},  // Null is a value, below the others
        {"b", "a", 1},
        {2.5, 2.5, 0},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(U_Funcoes::CompareVariant(C.A, C.B), C.Esperado) << rtl::VarToStr(C.A).toStdString();
}

TEST(CompareVariant, MismatchedArraysRaise) {
    struct Case {
        QVariant A, B;
        QString Mensagem;
    };
    // VarArrayOf counts from 0, so the array created with bounds 1 to 2 differs from it at both
    // ends; the message expected is the one for the low bound, which means that bound is checked
    // first. Bounds 0, 1, 0, 1 make two dimensions.
    const Case Cases[] = {
        {rtl::VarArrayOf({1, 2}), rtl::VarArrayOf({1, 2, 3}),
         "Não é possível com quantia diferente de alto."},
        {rtl::VarArrayOf({1}), 1,
         "É necessário implementar esta parte do [CompareVariant] como só um vai ordem."},
        {rtl::VarArrayCreate({1, 2}, rtl::varVariant), rtl::VarArrayOf({1, 2}),
         "Não é baixo possível com quantia diferente de."},
        {rtl::VarArrayCreate({0, 1, 0, 1}, rtl::varVariant), rtl::VarArrayOf({1, 2}),
         "Não é possível com quantia diferente de dimensões."},
    };
    for (const Case& C : Cases) {
        try {
            U_Funcoes::CompareVariant(C.A, C.B);
            ADD_FAILURE() << "no exception: " << C.Mensagem.toStdString();
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Mensagem);
        }
    }
}

TEST(SelecionarArquivo, AnswersThroughTheInteractionService) {
    TScriptedInteraction Script;
    // The answers are used up in this order, one for each Selecionar call below; adding or moving
    // a call means changing the script in the same place.
    Script.ExpectOpenFile("Abrir").AnswerFiles({"/x/a.nhz"});
    Script.ExpectSaveFile().Cancel();
    Script.ExpectOpenFile().AnswerFiles({"/x/a.nhz", "/x/b.nhz"});
    Script.ExpectOpenFile().Cancel();
    Script.ExpectFolder().Answer(QStringLiteral("/x/pasta"));
    Script.ExpectFolder().Cancel();
    rtl::TInteractionGuard Guard(Script);

    QString Nome = "inicial";
    EXPECT_TRUE(nUtilArquivo::SelecionarArquivo(Nome, "Relatórios|*.nhz", "nhz", "Abrir", "/x", false));
    EXPECT_EQ(Nome, "/x/a.nhz");
    EXPECT_FALSE(nUtilArquivo::SelecionarArquivo(Nome, "", "", "", "", true));
    EXPECT_EQ(Nome, "/x/a.nhz");  // unchanged when cancelled
    TStringList Lista;
    EXPECT_TRUE(nUtilArquivo::SelecionarArquivos(Lista, "", "", "", "", false));
    EXPECT_EQ(Lista.Text(), "/x/a.nhz\r\n/x/b.nhz\r\n");
    EXPECT_FALSE(nUtilArquivo::SelecionarArquivos(Lista, "", "", "", "", false));
    EXPECT_EQ(Lista.Count(), 0);  // emptied when cancelled
    QString Pasta = "/antes";
    EXPECT_TRUE(nUtilArquivo::SelecionarDiretorio("Pasta", "/", Pasta));
    EXPECT_EQ(Pasta, "/x/pasta");
    EXPECT_FALSE(nUtilArquivo::SelecionarDiretorio("Pasta", "/", Pasta));
    EXPECT_EQ(Pasta, "/x/pasta");
    EXPECT_EQ(Script.Verify(), QString());
}

}  // namespace
