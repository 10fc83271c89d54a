// PDF signing: the signer program's command lines, alias choice, output checks, limits, the
// replacement of the PDF, the log, the debug trail and the password; fake signers are /bin/sh
// scripts, the real one is this build's tarnex-assinador.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>
#include <memory>
#include <optional>

#include "TarnexPaths.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilConfig.h"
#include "core/nUtilCripto.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"
#include "platform/pdf/PdfDoc.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DebugViewer.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "viewer/nAssinadorPDF_U.h"

namespace {

// Lets failure messages and comparisons print readable text, which googletest does for
// std::string.
std::string S(const QString& V) {
    return V.toStdString();
}

// These texts are compared in full with both the dialog and UltimoErro, so a change of wording in
// the signer class has to be repeated here.
const QString MSG_APLICATIVO = QStringLiteral(
    "Não foi possível assinar o arquivo. Aplicativo de assinatura não encontrado, verifique a instalação do "
    "sistema.");
// Several causes share this message: a name that fits two aliases, an empty name, and a signer
// that reports no private key.
const QString MSG_CERTIFICADO =
    QStringLiteral("Não foi possível assinar o arquivo. Certificado não localizado, verifique o mesmo.");
const QString MSG_ARQUIVO = QStringLiteral(
    "Não foi possível assinar o arquivo. Arquivo a ser assinado não foi localizado ou não pode ser "
    "acessado.");
// Covers a signer that did write its file but put plain text, or nothing at all, into it.
const QString MSG_NAO_PDF = QStringLiteral(
    "Não foi possível assinar o arquivo. O arquivo gerado pelo aplicativo de assinatura não é um PDF.");

// Has a PDF header and end marker but no objects. That is enough for the output check and the fake
// signers; the tests with the real program use PdfComTexto.
const QByteArray PDF_ORIGINAL = "%PDF-1.4\n% original\n%%EOF\n";
// Each fake signing adds this line once, so the number of marks at the end of a file tells how
// many signatures were kept.
const QByteArray MARCA_ASSINATURA = "%assinado\n";

// The script needs its execute permission to be started directly. Returning the path lets a caller
// create the program and use it in one expression.
QString Executavel(const QString& Caminho, const QByteArray& Corpo) {
    testutil::WriteAll(Caminho, "#!/bin/sh\n" + Corpo);
    QFile::setPermissions(Caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Caminho;
}

// A fake signer in Pasta. Every run records its arguments (one per line, then "----") and the
// password it got; the listing ("-lk" third) prints Listagem; a signing runs Assinatura with
// $pdf, $saida (the out directory) and $alvo (the file the real program writes) set.
class TAssinadorFalso {
public:
    // The script records arguments and password before it does anything else, so listings and
    // failing runs are recorded too. The folder is placed between single quotes in the script and
    // must not contain one itself.
    TAssinadorFalso(const QString& Pasta, const QByteArray& Listagem, const QByteArray& Assinatura)
        : FRegistro(Pasta + "/registro.txt"), FSenhas(Pasta + "/senhas.txt") {
        QDir().mkpath(Pasta);
        const QString ArquivoListagem = Pasta + "/listagem.txt";
        testutil::WriteAll(ArquivoListagem, Listagem);
        // A listing has "-lk" third, while a signing starts with the PDF and so has the store type
        // there. The last argument is the output directory and already ends in a slash, so the
        // name is simply appended: /x/Rel.pdf with /x/ gives /x/Rel_signed.pdf. The case branch
        // handles names without a dot, which get _signed at the end.
        FPrograma = Executavel(Pasta + "/assinador-falso.sh",
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + FRegistro.toUtf8() +
                                   "'\n"
                                   "echo ---- >> '" +
                                   FRegistro.toUtf8() +
                                   "'\n"
                                   "printf '%s\\n' \"$TARNEX_ASSINADOR_SENHA\" >> '" +
                                   FSenhas.toUtf8() +
                                   "'\n"
                                   "if [ \"$3\" = -lk ]; then cat '" +
                                   ArquivoListagem.toUtf8() +
                                   "'; exit 0; fi\n"
                                   "pdf=\"$1\"\n"
                                   "for a in \"$@\"; do saida=\"$a\"; done\n"
                                   "base=${pdf##*/}\n"
                                   "case \"$base\" in\n"
                                   "  *.*) alvo=\"$saida${base%.*}_signed.${base##*.}\" ;;\n"
                                   "  *) alvo=\"$saida${base}_signed\" ;;\n"
                                   "esac\n" +
                                   Assinatura + "\n");
    }
    const QString& Programa() const { return FPrograma; }
    // Each run's arguments, in order.
    QList<QStringList> Execucoes() const {
        // Each "----" line closes one run. Blank lines before a run's first argument are skipped,
        // which also drops the empty piece after the last line end; an empty argument further on
        // is kept.
        QList<QStringList> R;
        QStringList Atual;
        for (const QString& Linha : QString::fromUtf8(testutil::ReadAll(FRegistro)).split(u'\n')) {
            if (Linha == QLatin1String("----")) {
                R << Atual;
                Atual.clear();
            } else if (!Linha.isEmpty() || !Atual.isEmpty()) {
                Atual << Linha;
            }
        }
        // Before the first run there is no record file, and the answer is an empty list.
        if (!QFile::exists(FRegistro))
            R.clear();
        return R;
    }
    QStringList Senhas() const {
        QStringList R = QString::fromUtf8(testutil::ReadAll(FSenhas)).split(u'\n');
        // Every password is followed by a line end, so the split leaves one extra empty piece,
        // removed here. Empty passwords in between stay, and the settings test counts them.
        R.removeLast();
        return R;
    }
    QByteArray Registro() const { return testutil::ReadAll(FRegistro); }

private:
    QString FRegistro;
    QString FSenhas;
    QString FPrograma;
};

// A signing that copies the PDF and appends a mark, as a signature's incremental update would.
const QByteArray ASSINA =
    "cat \"$pdf\" > \"$alvo\" && printf '%%assinado\\n' >> \"$alvo\" && echo \"Finished: signature created "
    "in "
    "$alvo\"";

using TCapturaDebug = testutil::TDebugViewer;

// The debug trail switch (its marker file in the switch folder) for the life of the object.
class TTrilhaLigada {
public:
    // The marker must exist before the cache is cleared, because the configuration may already
    // have remembered that it was absent. The destructor follows the same order, so later tests
    // find the trail off again.
    TTrilhaLigada() : FMarcador(nUtilConfig::nConfig().DirUsu() + "GerarLogAssinatura.ini") {
        testutil::WriteAll(FMarcador, "");
        nUtilConfig::nConfig().LimparCache();
    }
    ~TTrilhaLigada() {
        QFile::remove(FMarcador);
        nUtilConfig::nConfig().LimparCache();
    }

private:
    QString FMarcador;
};

// Runs each signing with scripted answers to its dialogs. Script is declared before Guarda because
// the guard refers to it and has to be destroyed first.
class AssinadorPdfTest : public ::testing::Test {
protected:
    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
    QString Pasta;

    void SetUp() override {
        // The counter is shared by the tests of this process, so each one works in a folder of its
        // own.
        static int Contador = 0;
        Pasta = testutil::TempPath(QStringLiteral("assinador-%1").arg(++Contador));
        ASSERT_TRUE(QDir().mkpath(Pasta));
    }
    void TearDown() override {
        // The scripted interaction is uninstalled before it is checked. An empty result from
        // Verify means that the expected messages were all shown.
        Guarda.reset();
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // PDF_ORIGINAL as Nome in Pasta (or its sub-folder).
    QString Pdf(const QString& Nome, const QString& SubPasta = QString()) {
        const QString Dir = SubPasta.isEmpty() ? Pasta : Pasta + u'/' + SubPasta;
        QDir().mkpath(Dir);
        const QString Caminho = Dir + u'/' + Nome;
        // Overwrites an existing file, so a loop that uses the same name again starts each case
        // from the unsigned PDF.
        testutil::WriteAll(Caminho, PDF_ORIGINAL);
        return Caminho;
    }

    // Sets program and time limit explicitly, so the result does not depend on the settings file.
    // Sixty seconds is generous for a slow machine; the test of a hanging signer lowers it.
    static std::unique_ptr<TnAssinadorPDF> Assinador(const QString& Programa, const QStringList& Nomes) {
        auto A = std::make_unique<TnAssinadorPDF>();
        A->SetPrograma(Programa);
        A->SetTempoLimite(60);
        // The order of the names is the order of signing, and the signer object takes ownership of
        // each certificate.
        for (const QString& N : Nomes)
            A->AddCertificado(std::make_unique<TnCertificadoPDFWinStore>(N));
        return A;
    }

    // Has to be called before Assinar, because the dialog is shown and answered while Assinar is
    // still running.
    void Mensagem(const QString& Texto) { testutil::ExpectMessage(Script, Texto, QStringLiteral("button0")); }

    // The files of the PDF's folder, sorted.
    static QStringList Arquivos(const QString& PdfCaminho) {
        // Sub-folders are left out, so a fake signer's folder beside the PDF does not show up. The
        // order is case-sensitive: "Relatorio.PDF" comes before "Relatorio.log".
        return QDir(QFileInfo(PdfCaminho).absolutePath()).entryList(QDir::Files, QDir::Name);
    }
};

using AssinadorPdfComando = AssinadorPdfTest;
using AssinadorPdfAlias = AssinadorPdfTest;
using AssinadorPdfErros = AssinadorPdfTest;
using AssinadorPdfLimites = AssinadorPdfTest;
using AssinadorPdfNomes = AssinadorPdfTest;
using AssinadorPdfTrilha = AssinadorPdfTest;
using AssinadorPdfSenha = AssinadorPdfTest;
using AssinadorPdfReal = AssinadorPdfTest;

// ---- Command lines ----------------------------------------------------------------------------

TEST_F(AssinadorPdfComando, EachCertificateListsThenSignsWithEveryArgumentSeparate) {
    // The signer lives outside the PDF's folder, so the listing of that folder further down shows
    // only what the signing left there.
    const TAssinadorFalso Falso(Pasta + "/falso", "CONTABIL NORTE LTDA\r\nOUTRA EMPRESA SA\r\n", ASSINA);
    // A shell would split, expand or run parts of this name. It can only arrive intact if the
    // program is started with a list of arguments and no shell in between.
    const QString Sub = QStringLiteral("pasta com \"aspas\" $HOME; ls");
    const QString Arquivo = Pdf(QStringLiteral("Relatório final.pdf"), Sub);
    // The trailing slash is part of the expected argument, since the signer appends the file name
    // directly to it.
    const QString Dir = Pasta + u'/' + Sub + u'/';
    const QString Alvo = Dir + "Relatório final_signed.pdf";
    // "CONTABIL" is part of one listed alias and resolves to it. "FULANO" is in no line, so the
    // name itself is passed on.
    auto A = Assinador(Falso.Programa(), {"CONTABIL", "FULANO"});
    ASSERT_TRUE(A->Assinar(Arquivo));
    EXPECT_EQ(A->UltimoErro(), QString());

    const QStringList Lista{"-kst", "WINDOWS-MY", "-lk"};
    // The store is listed again for every certificate. Only the second signing has --append, which
    // keeps the first signature, and it reads the same path because the first result has already
    // replaced the PDF.
    const QList<QStringList> Esperadas{
        Lista,
        {Arquivo, "-kst", "WINDOWS-MY", "-ka", "CONTABIL NORTE LTDA", "--disable-modify-content",
         "--out-directory", Dir},
        Lista,
        {Arquivo, "-kst", "WINDOWS-MY", "-ka", "FULANO", "--append", "--disable-modify-content",
         "--out-directory", Dir},
    };
    EXPECT_EQ(Falso.Execucoes(), Esperadas) << Falso.Registro().toStdString();

    // Two marks prove that the second run started from the output of the first and not from the
    // original.
    EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL + MARCA_ASSINATURA + MARCA_ASSINATURA);
    EXPECT_EQ(Arquivos(Arquivo), QStringList({"Relatório final.log", "Relatório final.pdf"}));

    // The log: each command line (quoted where a shell would need it) and its output, then two
    // CR LF; entries joined by CR LF; UTF-8.
    const QString P = Falso.Programa();
    // The quotation opens here and is left open: what follows adds either the file name or just
    // the closing quote. Inside double quotes only the inner quotes and the dollar sign get a
    // backslash.
    const QString Citado = "\"" + Pasta + "/pasta com \\\"aspas\\\" \\$HOME; ls/";
    const QString Listagem =
        P + " -kst WINDOWS-MY -lk\r\nCONTABIL NORTE LTDA\r\nOUTRA EMPRESA SA\r\n\r\n\r\n";
    // The script ends its line with a plain LF while the listing used CR LF. The log has CR LF for
    // both, without doubling the CR that was already there.
    const QString Feito = "Finished: signature created in " + Alvo + "\r\n\r\n\r\n";
    const QString Log =
        Listagem + "\r\n" + P + " " + Citado + "Relatório final.pdf\" -kst WINDOWS-MY -ka " +
        "\"CONTABIL NORTE LTDA\" --disable-modify-content --out-directory " + Citado + "\"\r\n" + Feito +
        "\r\n" + Listagem + "\r\n" + P + " " + Citado +
        "Relatório final.pdf\" -kst WINDOWS-MY -ka FULANO --append --disable-modify-content " +
        "--out-directory " + Citado + "\"\r\n" + Feito;
    EXPECT_EQ(QString::fromUtf8(testutil::ReadAll(Dir + "Relatório final.log")), Log);
}

// ---- Alias of a friendly name ------------------------------------------------------------------

TEST_F(AssinadorPdfAlias, OneMatchingLineIsTheAliasNoneTheNameItselfTwoRefuse) {
    struct TCaso {
        QByteArray Listagem;
        QString Nome;
        QString Alias;  // empty: refused
    };
    // A name matches any line that contains it. One match gives that line, no match gives the name
    // itself, and two refuse even when one of them is equal to the name. An empty name is refused
    // outright, although it would be contained in the only line.
    const TCaso Casos[] = {
        {"CONTABIL NORTE LTDA\nOUTRA EMPRESA\n", "CONTABIL", "CONTABIL NORTE LTDA"},
        {"  CONTABIL NORTE LTDA  \r\n\r\nOUTRA\r\n", "NORTE", "CONTABIL NORTE LTDA"},  // trimmed, CR LF
        {"OUTRA EMPRESA\n", "FULANO", "FULANO"},
        {"", "FULANO", "FULANO"},
        {"contabil norte\n", "CONTABIL", "CONTABIL"},  // case-sensitive
        {"CONTABIL NORTE\nCONTABIL SUL\n", "CONTABIL", ""},
        {"CONTABIL\nCONTABIL NORTE\n", "CONTABIL", ""},  // an equal line does not settle it
        {"QUALQUER\n", "", ""},
    };
    int N = 0;
    for (const TCaso& C : Casos) {
        // A folder for each case keeps the recorded runs apart, so the counts below start from
        // zero.
        const QString Sub = QStringLiteral("caso%1").arg(++N);
        const TAssinadorFalso Falso(Pasta + u'/' + Sub, C.Listagem, ASSINA);
        const QString Arquivo = Pdf("Rel.pdf", Sub);
        if (C.Alias.isEmpty())
            Mensagem(MSG_CERTIFICADO);
        auto A = Assinador(Falso.Programa(), {C.Nome});
        EXPECT_EQ(A->Assinar(Arquivo), !C.Alias.isEmpty()) << S(C.Nome);
        const QList<QStringList> Runs = Falso.Execucoes();
        if (C.Alias.isEmpty()) {
            EXPECT_EQ(A->UltimoErro(), MSG_CERTIFICADO);
            // An empty name is refused before anything is started. An ambiguous one needs the
            // listing to be found out, so it costs one run.
            EXPECT_EQ(Runs.size(), C.Nome.isEmpty() ? 0 : 1) << S(C.Nome) << ": no signing run";
            EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL);
        } else {
            ASSERT_EQ(Runs.size(), 2) << S(C.Nome);
            // Position 4 is the alias: the file, -kst, WINDOWS-MY and -ka come before it.
            EXPECT_EQ(Runs[1].value(4), C.Alias) << S(C.Nome);
        }
    }
}

// ---- Failures ---------------------------------------------------------------------------------

TEST_F(AssinadorPdfErros, EachOutputCheckShowsItsMessageAndLeavesThePdfAsWritten) {
    struct TCaso {
        QByteArray Assinatura;
        QString Mensagem;
        QString NaSaida;  // a line the log holds
    };
    // Shows which check decides when several could apply. A known text in the output comes before
    // the exit code and before the written file; after that an abnormal end, a non-zero code, a
    // missing file or a file that is no PDF is reported. For a SignatureException the message
    // takes the rest of that line only, so "at linha 2" is in the log but not in the dialog.
    const TCaso Casos[] = {
        {"echo 'No private key was found.'; exit 1", MSG_CERTIFICADO, "No private key was found."},
        {"echo \"File $pdf is not readable by the application.\"; exit 1", MSG_ARQUIVO, "is not readable"},
        {"echo 'Exception: java.security.SignatureException: x'; echo 'at linha 2'; exit 1",
         "Não foi possível assinar o arquivo. Erro: x", "at linha 2"},
        {"printf 'java.security.SignatureException: sem fim de linha'; exit 1",
         "Não foi possível assinar o arquivo. Erro: sem fim de linha", "sem fim de linha"},
        {"echo 'Error: Unable to access jarfile /opt/assinador/assinador.jar'; exit 1", MSG_APLICATIVO,
         "Unable to access"},
        // the first text of the table wins, wherever it stands
        {"echo 'java.security.SignatureException: y'; echo 'No private key was found.'; exit 1",
         MSG_CERTIFICADO, "SignatureException: y"},
        // a known text wins over a written file and a zero exit code
        {ASSINA + "; echo 'No private key was found.'", MSG_CERTIFICADO, "Finished"},
        {"echo 'algo estranho'; exit 3",
         "Não foi possível assinar o arquivo. O aplicativo de assinatura terminou com o código 3.",
         "algo estranho"},
        {"echo 'assinado?'",
         "Não foi possível assinar o arquivo. O aplicativo de assinatura não gerou o arquivo ", "assinado?"},
        {"echo 'texto' > \"$alvo\"; echo 'pronto'", MSG_NAO_PDF, "pronto"},
        {": > \"$alvo\"", MSG_NAO_PDF, ""},
        {ASSINA + "; kill -9 $$",
         "Não foi possível assinar o arquivo. O aplicativo de assinatura terminou de forma anormal.",
         "Finished"},
    };
    int N = 0;
    for (const TCaso& C : Casos) {
        const QString Sub = QStringLiteral("caso%1").arg(++N);
        // The fake signer sits beside the case's folder, not in it, so only the PDF and its log
        // can be found there.
        const TAssinadorFalso Falso(Pasta + "/falso" + Sub, "CONTABIL\n", C.Assinatura);
        const QString Arquivo = Pdf("Rel.pdf", Sub);
        QString Esperada = C.Mensagem;
        // The message about a missing output names the full path, which depends on the case's
        // folder and can only be completed here.
        if (Esperada.endsWith(QLatin1String("o arquivo ")))
            Esperada += QFileInfo(Arquivo).absolutePath() + "/Rel_signed.pdf.";
        Mensagem(Esperada);
        auto A = Assinador(Falso.Programa(), {"CONTABIL", "OUTRO"});
        EXPECT_FALSE(A->Assinar(Arquivo)) << N;
        EXPECT_EQ(A->UltimoErro(), Esperada) << N;
        // One listing and one signing for the first certificate. Going on to the second would have
        // added at least another listing.
        EXPECT_EQ(Falso.Execucoes().size(), 2) << N << ": the second certificate is not used";
        EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL) << N;
        EXPECT_EQ(Arquivos(Arquivo), QStringList({"Rel.log", "Rel.pdf"})) << N << ": no _signed file left";
        const QString Log = QString::fromUtf8(testutil::ReadAll(Pasta + u'/' + Sub + "/Rel.log"));
        EXPECT_TRUE(Log.contains(" -kst WINDOWS-MY -ka CONTABIL --disable-modify-content --out-directory "))
            << N << Log.toStdString();
        // The case that creates an empty file prints nothing. Its expected text is empty and
        // therefore matches any log.
        EXPECT_TRUE(Log.contains(C.NaSaida)) << N << Log.toStdString();
        EXPECT_TRUE(Log.endsWith("\r\n\r\n")) << N;
    }
}

TEST_F(AssinadorPdfErros, FailureOfTheSecondCertificateKeepsTheFirstSignature) {
    // The spaces around the arguments let --append match as a whole word. Only signings after the
    // first carry it, so the first certificate succeeds and the second fails.
    const TAssinadorFalso Falso(
        Pasta + "/falso", "A\nB\n",
        "case \" $* \" in *' --append '*) echo 'No private key was found.'; exit 1;; esac\n" + ASSINA);
    const QString Arquivo = Pdf("Rel.pdf");
    Mensagem(MSG_CERTIFICADO);
    auto A = Assinador(Falso.Programa(), {"A", "B", "C"});
    EXPECT_FALSE(A->Assinar(Arquivo));
    // A listing and a signing for each of A and B. C is not reached once B has failed.
    EXPECT_EQ(Falso.Execucoes().size(), 4);
    // Each signature replaces the PDF as soon as it is made, so a later failure cannot undo the
    // first one.
    EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL + MARCA_ASSINATURA);
    EXPECT_FALSE(QFile::exists(Pasta + "/Rel_signed.pdf"));
}

TEST_F(AssinadorPdfErros, SignedFileLeftByAnEarlierRunIsNotTakenForTheResult) {
    const TAssinadorFalso Falso(Pasta + "/falso", "", "echo 'nada feito'");
    const QString Arquivo = Pdf("Rel.pdf");
    // The old file is itself a valid PDF by its content, so the content check would accept it. The
    // extra line would show up in the PDF if it were used.
    testutil::WriteAll(Pasta + "/Rel_signed.pdf", PDF_ORIGINAL + "%antigo\n");
    Mensagem("Não foi possível assinar o arquivo. O aplicativo de assinatura não gerou o arquivo " + Pasta +
             "/Rel_signed.pdf.");
    EXPECT_FALSE(Assinador(Falso.Programa(), {"X"})->Assinar(Arquivo));
    EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL);
}

TEST_F(AssinadorPdfErros, SignerThatCannotStartGivesTheInstallationMessage) {
    const QString SemPermissao = Pasta + "/sem-permissao.sh";
    // Written with WriteAll and not Executavel, so the script is there but has no execute
    // permission.
    testutil::WriteAll(SemPermissao, "#!/bin/sh\necho oi\n");
    // Three ways in which a start can fail: no such file, a file that may not be executed, and a
    // folder.
    const QString Casos[] = {Pasta + "/nao-existe", SemPermissao, Pasta};
    for (const QString& Programa : Casos) {
        const QString Arquivo = Pdf("Rel.pdf");
        Mensagem(MSG_APLICATIVO);
        auto A = Assinador(Programa, {"CONTABIL"});
        EXPECT_FALSE(A->Assinar(Arquivo)) << S(Programa);
        EXPECT_EQ(A->UltimoErro(), MSG_APLICATIVO);
        EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL);
        // The failed start is already seen at the listing, so the log has that one command with a
        // note in place of output, and no signing command.
        EXPECT_EQ(
            QString::fromUtf8(testutil::ReadAll(Pasta + "/Rel.log")),
            Programa + " -kst WINDOWS-MY -lk\r\n(o aplicativo de assinatura não pôde ser iniciado)\r\n\r\n")
            << S(Programa);
    }
}

TEST_F(AssinadorPdfErros, FileNameMissingOrNoCertificates) {
    const TAssinadorFalso Falso(Pasta + "/falso", "A\n", ASSINA);
    Mensagem(MSG_ARQUIVO);
    auto A = Assinador(Falso.Programa(), {"A"});
    // An empty file name is refused before the certificate is looked up, hence no run at all, not
    // even a listing.
    EXPECT_FALSE(A->Assinar(QString()));
    EXPECT_TRUE(Falso.Execucoes().isEmpty());

    const QString Arquivo = Pdf("Rel.pdf");
    // With nothing to sign with, the call succeeds without a dialog and without starting the
    // program. Callers cannot read a true result as proof of a signature.
    EXPECT_TRUE(Assinador(Falso.Programa(), {})->Assinar(Arquivo));
    EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL);
    EXPECT_TRUE(Falso.Execucoes().isEmpty());
}

// ---- Time and output limits ---------------------------------------------------------------------

TEST_F(AssinadorPdfLimites, HangingSignerIsKilledAfterTheTimeLimit) {
    struct TCaso {
        QString Nome;
        QByteArray Corpo;  // the whole program; empty: the fake signer
    };
    // The listing of this signer answers at once, so the time runs out in the signing. The script
    // prints a line before it sleeps, to show that earlier output is not lost.
    const TAssinadorFalso Assina(Pasta + "/assina", "A\n", "echo trabalhando; sleep 60; " + ASSINA);
    // The limit has to hold for both kinds of run. The second program hangs whatever its arguments
    // are, so it is stopped at the listing.
    const TCaso Casos[] = {
        {"assinatura", QByteArray()},
        {"listagem", "echo listando; sleep 60\n"},
    };
    for (const TCaso& C : Casos) {
        const QString Programa =
            C.Corpo.isEmpty() ? Assina.Programa() : Executavel(Pasta + "/pendura-" + C.Nome + ".sh", C.Corpo);
        const QString Arquivo = Pdf("Rel.pdf");
        const QString Texto = QStringLiteral(
            "Não foi possível assinar o arquivo. O aplicativo de assinatura não respondeu em 1 segundos.");
        Mensagem(Texto);
        auto A = Assinador(Programa, {"A"});
        // Replaces the sixty seconds set by Assinador. The script sleeps for 60, so the run can
        // only end this early by being killed.
        A->SetTempoLimite(1);
        EXPECT_FALSE(A->Assinar(Arquivo)) << S(C.Nome);
        EXPECT_EQ(A->UltimoErro(), Texto) << S(C.Nome);
        EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL) << S(C.Nome);
        EXPECT_EQ(Arquivos(Arquivo).filter("_signed"), QStringList()) << S(C.Nome);
        const QString Log = QString::fromUtf8(testutil::ReadAll(Pasta + "/Rel.log"));
        EXPECT_TRUE(Log.endsWith("\r\n(o aplicativo não respondeu em 1 segundos e foi encerrado)\r\n\r\n"))
            << S(C.Nome) << Log.toStdString();
        // What the program wrote before it was killed is still logged, which helps to see how far
        // it got.
        EXPECT_TRUE(Log.contains(C.Corpo.isEmpty() ? "trabalhando\r\n" : "listando\r\n")) << S(C.Nome);
    }
}

TEST_F(AssinadorPdfLimites, ChattySignerHasItsOutputCutAndStillFinishes) {
    // Three million bytes are far more than a pipe holds. The output must still be read and thrown
    // away after the cap, or the signer would block on writing and end in a timeout.
    const QByteArray Falante = "head -c 3000000 /dev/zero | tr '\\0' x; echo; ";
    struct TCaso {
        QByteArray Assinatura;
        QString Mensagem;  // empty: signed
    };
    // Both cases pass the cap. The first shows that cut output does not spoil a good signature,
    // the second that the error text is searched only in the part that was kept.
    const TCaso Casos[] = {
        {Falante + ASSINA, QString()},
        // the known text lies beyond the cap: only the exit code tells
        {Falante + "echo 'No private key was found.'; exit 1",
         "Não foi possível assinar o arquivo. O aplicativo de assinatura terminou com o código 1."},
    };
    int N = 0;
    for (const TCaso& C : Casos) {
        const QString Sub = QStringLiteral("caso%1").arg(++N);
        const TAssinadorFalso Falso(Pasta + "/falso" + Sub, "A\n", C.Assinatura);
        const QString Arquivo = Pdf("Rel.pdf", Sub);
        if (!C.Mensagem.isEmpty())
            Mensagem(C.Mensagem);
        auto A = Assinador(Falso.Programa(), {"A"});
        A->SetLimiteSaida(4096);
        EXPECT_EQ(A->Assinar(Arquivo), C.Mensagem.isEmpty()) << N;
        EXPECT_EQ(testutil::ReadAll(Arquivo),
                  C.Mensagem.isEmpty() ? PDF_ORIGINAL + MARCA_ASSINATURA : PDF_ORIGINAL);
        const QByteArray Log = testutil::ReadAll(Pasta + u'/' + Sub + "/Rel.log");
        // Three times the cap, 12288 bytes, leaves room for the listing and the command lines, yet
        // is far below what the script printed.
        EXPECT_LT(Log.size(), 3 * 4096) << N;
        // The kept text is followed by a line break before the note, so the note stands on a line
        // of its own even though the cut fell inside a long line.
        EXPECT_TRUE(Log.contains("xxxx\r\n(saída do aplicativo cortada em 4096 bytes)\r\n\r\n"))
            << N << Log.right(200).toStdString();
    }
}

// ---- Names ------------------------------------------------------------------------------------

TEST_F(AssinadorPdfNomes, SignedAndLogNamesChangeOnlyTheFinalExtension) {
    struct TCaso {
        QString Arquivo, Assinado, Log;
    };
    // Only the part after the last dot of the file name counts as extension. Dots in folder names
    // are ignored, "dados.v2.pdf" keeps its "v2", and the signed name keeps the letter case of the
    // extension. A name that is all extension has an empty base, so ".pdf" gives "_signed.pdf".
    const TCaso Casos[] = {
        {"/a/Relatorio.pdf", "/a/Relatorio_signed.pdf", "/a/Relatorio.log"},
        {"/a/Relatorio.PDF", "/a/Relatorio_signed.PDF", "/a/Relatorio.log"},
        {"/x.pdf/y.PDF.d/Rel.Pdf", "/x.pdf/y.PDF.d/Rel_signed.Pdf", "/x.pdf/y.PDF.d/Rel.log"},
        {"/a/dados.v2.pdf", "/a/dados.v2_signed.pdf", "/a/dados.v2.log"},
        {"/a.b/semextensao", "/a.b/semextensao_signed", "/a.b/semextensao.log"},
        {"/a/.pdf", "/a/_signed.pdf", "/a/.log"},  // as the signer program names it
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(TnAssinadorPDF::NomeAssinado(C.Arquivo), C.Assinado);
        EXPECT_EQ(TnAssinadorPDF::NomeLog(C.Arquivo), C.Log);
    }
}

TEST_F(AssinadorPdfNomes, SignedFileReplacesThePdfUnderItsOwnName) {
    const TAssinadorFalso Falso(Pasta + "/falso", "A\n", ASSINA);
    // The folder's name also ends in .pdf, so replacing the text anywhere in the path instead of
    // in the file name would lead to a folder that does not exist.
    const QString Arquivo = Pdf("Relatorio.PDF", "saida.pdf");
    // Leaves an old log in place. If the new one were appended, the file would still begin with
    // this text and the check below would fail.
    testutil::WriteAll(Pasta + "/saida.pdf/Relatorio.log", "log antigo, mais comprido que o novo........");
    auto A = Assinador(Falso.Programa(), {"A"});
    ASSERT_TRUE(A->Assinar(Arquivo));
    EXPECT_EQ(Arquivos(Arquivo), QStringList({"Relatorio.PDF", "Relatorio.log"}));
    EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL + MARCA_ASSINATURA);
    // Run 0 is the listing and run 1 the signing, whose first argument is the PDF and whose last
    // is the output folder.
    EXPECT_EQ(Falso.Execucoes().value(1).value(0), Arquivo);
    EXPECT_EQ(Falso.Execucoes().value(1).last(), Pasta + "/saida.pdf/");
    EXPECT_TRUE(testutil::ReadAll(Pasta + "/saida.pdf/Relatorio.log").startsWith(Falso.Programa().toUtf8()))
        << "overwritten";

    // A relative name signs the same file, named in full to the program.
    const QString Atual = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Pasta + "/saida.pdf"));
    const bool Ok = A->Assinar("Relatorio.PDF");
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked and before any later test can depend on it.
    QDir::setCurrent(Atual);
    EXPECT_TRUE(Ok);
    EXPECT_EQ(testutil::ReadAll(Arquivo), PDF_ORIGINAL + MARCA_ASSINATURA + MARCA_ASSINATURA);
    // The record goes on from the first signing: runs 2 and 3 are the listing and the signing of
    // this call.
    EXPECT_EQ(Falso.Execucoes().value(3).value(0), Arquivo);
}

// ---- Debug trail ------------------------------------------------------------------------------

TEST_F(AssinadorPdfTrilha, SwitchOnSendsTheStepsInOrder) {
    TCapturaDebug Debug;
    ASSERT_TRUE(Debug.Ok());
    const TAssinadorFalso Bom(Pasta + "/bom", "A\n", ASSINA);
    const TAssinadorFalso Ruim(Pasta + "/ruim", "A\n", "echo 'No private key was found.'; exit 1");
    const QString Arquivo = Pdf("Rel.pdf");
    const QString Erro = "Erro ao assinar:" + MSG_CERTIFICADO;
    {
        // off: only a failure reaches the debug viewer
        EXPECT_TRUE(Assinador(Bom.Programa(), {"A"})->Assinar(Arquivo));
        Mensagem(MSG_CERTIFICADO);
        EXPECT_FALSE(Assinador(Ruim.Programa(), {"A"})->Assinar(Arquivo));
        // Textos returns what has arrived since it was last called, so the lists compared further
        // down begin afresh. The successful signing left nothing here.
        EXPECT_EQ(Debug.Textos(), QStringList({Erro}));
    }
    // Lives until the end of the test, so both the success and the failure below run with the
    // trail on.
    const TTrilhaLigada Ligada;
    EXPECT_TRUE(Assinador(Bom.Programa(), {"A"})->Assinar(Arquivo));
    // The steps of one certificate. The listing run sends nothing of its own: there is a single
    // WinExec entry, and the output shown is that of the signing.
    const QStringList Passos{
        "Substituiu .pdf por _signed.pdf",
        "Passou Add montarCMD",
        "Passou WinExec",
        "Assinaturaresult: Finished: signature created in " + Pasta + "/Rel_signed.pdf\r\n",
        "Passou verificar erros.",
        "Passou renomear arquivos.",
    };
    EXPECT_EQ(Debug.Textos(), Passos);

    Mensagem(MSG_CERTIFICADO);
    EXPECT_FALSE(Assinador(Ruim.Programa(), {"A"})->Assinar(Arquivo));
    // A failure stops after the signer's output. The error takes the place of the step that would
    // report the checks as passed, and the renaming is not reached.
    EXPECT_EQ(Debug.Textos(), QStringList({Passos[0], Passos[1], Passos[2],
                                           "Assinaturaresult: No private key was found.\r\n", Erro}));
}

// ---- Password and settings ----------------------------------------------------------------------

TEST_F(AssinadorPdfSenha, PasswordReachesOnlyTheChildsEnvironment) {
    TCapturaDebug Debug;
    ASSERT_TRUE(Debug.Ok());
    // The trail includes the signer's output, so it is switched on to make it one more place where
    // the password could appear.
    const TTrilhaLigada Ligada;
    // Quotes, a dollar sign, a semicolon and an accented letter: the value must reach the signer
    // without being changed by quoting or by an encoding.
    const QString Senha = QStringLiteral("s3nh@ 'x' $y;é");
    // The signer repeats the password twice, once in ordinary output and once in the exception
    // text that becomes the dialog's message. Both have to be masked.
    const TAssinadorFalso Falso(
        Pasta + "/falso", "A\n",
        "echo \"eco: $TARNEX_ASSINADOR_SENHA\"\n"
        "echo \"java.security.SignatureException: senha $TARNEX_ASSINADOR_SENHA recusada\"\n"
        "exit 1");
    const QString Arquivo = Pdf("Rel.pdf");
    const QString Texto = "Não foi possível assinar o arquivo. Erro: senha **** recusada";
    Mensagem(Texto);
    auto A = Assinador(Falso.Programa(), {"A"});
    A->SetSenha(Senha);
    EXPECT_FALSE(A->Assinar(Arquivo));
    EXPECT_EQ(A->UltimoErro(), Texto);
    EXPECT_EQ(Falso.Senhas(), QStringList({Senha, Senha})) << "listing and signing";
    EXPECT_FALSE(QString::fromUtf8(Falso.Registro()).contains(Senha)) << "not an argument";
    const QString Log = QString::fromUtf8(testutil::ReadAll(Pasta + "/Rel.log"));
    EXPECT_TRUE(Log.contains("eco: ****\r\n")) << Log.toStdString();
    EXPECT_FALSE(Log.contains(Senha));
    const QStringList Trilha = Debug.Textos();
    // Three steps, the signer's output and the error, as in any failed signing with the trail on.
    EXPECT_EQ(Trilha.size(), 5);
    EXPECT_FALSE(Trilha.join('|').contains(Senha)) << Trilha.join('|').toStdString();
    // Looks for a piece of the password as well, which would catch a text that holds only part of
    // it.
    EXPECT_FALSE(Trilha.join('|').contains("s3nh@"));
}

TEST_F(AssinadorPdfSenha, SettingsComeFromTheBaseIniAndTheSettersOverrideThem) {
    // Fixes the key so that the value encrypted here can be decrypted by the signer class. It is
    // reset at the end, because it is shared by the whole process.
    nUtilCripto::DefinirChaveInterna("chave de teste");
    const TAssinadorFalso Falso(Pasta + "/falso", "A\n", ASSINA);
    // The section is erased first so that no other key survives from an earlier state, and
    // UpdateFile writes the result out for the next reader.
    const auto Gravar = [](const QString& Programa, const QString& Senha) {
        auto Ini = nUtilArquivo::AbrirIniBase();
        Ini->EraseSection("Assinatura");
        Ini->WriteString("Assinatura", "Programa", Programa);
        Ini->WriteString("Assinatura", "Senha", Senha);
        Ini->UpdateFile();
    };
    // The text is encoded to bytes before encryption. The accented letter shows that the way back
    // uses the same code page.
    const QString Cifrada =
        QString::fromLatin1(nUtilCripto::Criptografar(rtl::codepage::Encode("guardada ç"), true, false));
    Gravar(Falso.Programa(), Cifrada);
    const QString Arquivo = Pdf("Rel.pdf");
    {
        // Created directly and not with Assinador, whose SetPrograma call would hide the setting
        // under test.
        TnAssinadorPDF A;
        A.AddCertificado(std::make_unique<TnCertificadoPDFWinStore>("A"));
        EXPECT_TRUE(A.Assinar(Arquivo));
    }
    // A stored password that cannot be decoded is treated as empty, and the signing goes ahead
    // without a message.
    Gravar(Falso.Programa(), "isto não é base64!");
    {
        TnAssinadorPDF A;
        A.AddCertificado(std::make_unique<TnCertificadoPDFWinStore>("A"));
        EXPECT_TRUE(A.Assinar(Arquivo));
        // The same object signed with the stored setting a moment ago, so the setter also has to
        // take effect between two signings.
        A.SetSenha("do teste");
        EXPECT_TRUE(A.Assinar(Arquivo));
    }
    // Each call has one certificate and so two runs, a listing and a signing, which both get the
    // password. Three calls make six entries.
    EXPECT_EQ(Falso.Senhas(), QStringList({"guardada ç", "guardada ç", "", "", "do teste", "do teste"}));

    // Without a Programa setting the signer beside the program is run.
    Gravar(QString(), QString());
    Mensagem(MSG_APLICATIVO);
    TnAssinadorPDF A;
    A.AddCertificado(std::make_unique<TnCertificadoPDFWinStore>("A"));
    EXPECT_FALSE(A.Assinar(Arquivo));
    // The program could not be started, but its command line is logged all the same, and that is
    // where the default path can be seen.
    EXPECT_TRUE(
        testutil::ReadAll(Pasta + "/Rel.log")
            .startsWith(QFile::encodeName(nUtilConfig::nConfig().DirPrograma() + "tarnex-assinador -kst")));

    auto Ini = nUtilArquivo::AbrirIniBase();
    // The settings file is also used by other tests, so the section is removed and not left with
    // empty values.
    Ini->EraseSection("Assinatura");
    Ini->UpdateFile();
    nUtilCripto::ResetarChaveInterna();
}

// ---- The signer program -------------------------------------------------------------------------

// A one-page PDF holding Texto.
QByteArray PdfComTexto(const QString& Texto) {
    TPdfDoc Doc;
    Doc.SetCompressionMethod(TPdfCompressionMethod::cmFlateDecode);
    Doc.NewDoc();
    Doc.AddPage();
    Doc.Canvas()->SetFont("Helvetica", 14);
    Doc.Canvas()->TextRect({72, 720, 500, 700}, Texto, TPdfAlignment::paLeftJustify, false);
    TMemoryStream M;
    Doc.SaveToStream(M);
    // The constructor copies the bytes, so the result stays valid after the stream is destroyed.
    return QByteArray(static_cast<const char*>(M.Memory()), qsizetype(M.Size()));
}

// Each signature checked over the revision it signed: the file up to the end of its /ByteRange
// (an earlier signature covers only the bytes before the later updates).
std::vector<testutil::TAssinaturaPdf> AssinaturasPorRevisao(const QByteArray& Pdf, const QString& CaPem) {
    std::vector<testutil::TAssinaturaPdf> R;
    // A ByteRange holds two pairs of offset and length, with the signature value in the gap
    // between them. The signed revision ends at the third number plus the fourth: [0 100 300 50]
    // ends at byte 350.
    static const QRegularExpression Faixa(
        QStringLiteral("/ByteRange\\s*\\[\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]"));
    // Latin-1 maps every byte to one character, so binary content cannot upset the search.
    QRegularExpressionMatchIterator It = Faixa.globalMatch(QString::fromLatin1(Pdf));
    for (std::size_t I = 0; It.hasNext(); ++I) {
        const QRegularExpressionMatch M = It.next();
        const qsizetype Fim = qsizetype(M.captured(3).toLongLong() + M.captured(4).toLongLong());
        // A file cut at that point is the document as it stood when this signature was made. It
        // must hold one signature more than the revision before, and the newest is the one to
        // judge.
        const auto Todas = testutil::VerificarAssinaturasPdf(Pdf.left(Fim), CaPem);
        if (Todas.size() == I + 1)
            R.push_back(Todas.back());
        else
            R.push_back(
                {false,
                 false,
                 {},
                 QStringLiteral("revision of %1 bytes holds %2 signatures").arg(Fim).arg(Todas.size())});
    }
    return R;
}

// Exit code and output of a tool run on the file.
std::pair<int, QString> Ferramenta(const QString& Programa, const QStringList& Argumentos) {
    QProcess P;
    // Warnings are often written to the error channel. Merging the two lets one text be searched
    // for both.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Programa, Argumentos);
    // Also false when the tool cannot be started, so a tool that is not installed gives -1 as well
    // and fails the caller's check for 0.
    if (!P.waitForFinished(60000))
        return {-1, "não terminou"};
    return {P.exitCode(), QString::fromUtf8(P.readAll())};
}

TEST_F(AssinadorPdfReal, OneThenTwoCertificatesSignAndVerify) {
    testutil::TCertificadosTeste Chaves(Pasta + "/chaves");
    const QString Senha = QStringLiteral("senha da loja");
    Chaves.CriarChave("CONTABIL NORTE LTDA", Senha);
    Chaves.CriarChave("FULANO DE TAL", Senha, "fulano");
    // The signer program inherits this variable and finds the test's key store through it.
    const testutil::TScopedEnv Loja("TARNEX_CERTIFICADOS", Chaves.PastaChaves());
    const QByteArray Original = PdfComTexto("Balancete assinado");
    const QString Dir = testutil::TempPath("assinatura real");
    ASSERT_TRUE(QDir().mkpath(Dir));

    struct TCaso {
        QString Arquivo;
        QStringList Nomes;
        QStringList Assinantes;
    };
    // The first case uses part of an alias, the second a full and a partial one. Assinantes lists
    // the full names in signing order. Spaces, a dollar sign and a semicolon in the paths test the
    // real program's argument handling too.
    const TCaso Casos[] = {
        {Dir + "/Um.PDF", {"CONTABIL"}, {"CONTABIL NORTE LTDA"}},
        {Dir + "/Dois $;.pdf", {"CONTABIL NORTE LTDA", "FULANO"}, {"CONTABIL NORTE LTDA", "FULANO DE TAL"}},
    };
    for (const TCaso& C : Casos) {
        testutil::WriteAll(C.Arquivo, Original);
        auto A = Assinador(TARNEX_ASSINADOR_PROGRAMA, C.Nomes);
        A->SetSenha(Senha);
        ASSERT_TRUE(A->Assinar(C.Arquivo))
            << S(A->UltimoErro()) << testutil::ReadAll(TnAssinadorPDF::NomeLog(C.Arquivo)).toStdString();
        // The signer's separate output file must be gone, its content having taken the place of
        // the PDF.
        EXPECT_FALSE(QFile::exists(TnAssinadorPDF::NomeAssinado(C.Arquivo)));
        const QByteArray Assinado = testutil::ReadAll(C.Arquivo);
        // The signed file must begin with the untouched original. Rewriting earlier bytes would
        // invalidate any signature already made over them.
        EXPECT_TRUE(Assinado.startsWith(Original)) << "incremental updates";
        const auto Arquivo = testutil::VerificarAssinaturasPdf(Assinado, Chaves.CaPem());
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(Arquivo.empty());
        EXPECT_TRUE(Arquivo.back().CobreArquivo && Arquivo.back().Valida)
            << "the last one spans the whole file";
        const auto Assinaturas = AssinaturasPorRevisao(Assinado, Chaves.CaPem());
        // Equal lengths are required before the loop, which uses one index for both lists.
        ASSERT_EQ(int(Assinaturas.size()), C.Assinantes.size()) << S(C.Arquivo);
        for (std::size_t I = 0; I < Assinaturas.size(); ++I) {
            // Over its own revision each signature spans everything, including the first, which no
            // longer spans the final file once a second one is added.
            EXPECT_TRUE(Assinaturas[I].CobreArquivo) << S(C.Arquivo) << I;
            EXPECT_TRUE(Assinaturas[I].Valida) << S(C.Arquivo) << I << " " << S(Assinaturas[I].Erro);
            EXPECT_EQ(Assinaturas[I].Assinante, C.Assinantes[qsizetype(I)]) << S(C.Arquivo);
        }
        const auto [CodigoQpdf, SaidaQpdf] = Ferramenta("qpdf", {"--check", C.Arquivo});
        EXPECT_EQ(CodigoQpdf, 0) << S(SaidaQpdf);
        // The exit code alone is not relied on: the text of the check is searched for warnings as
        // well.
        EXPECT_FALSE(SaidaQpdf.contains("WARNING")) << S(SaidaQpdf);
        const auto [CodigoTexto, Texto] = Ferramenta("pdftotext", {C.Arquivo, "-"});
        EXPECT_EQ(CodigoTexto, 0);
        // The page's text can still be extracted, so signing left the content readable.
        EXPECT_TRUE(Texto.contains("Balancete assinado")) << S(Texto);
        EXPECT_FALSE(
            QString::fromUtf8(testutil::ReadAll(TnAssinadorPDF::NomeLog(C.Arquivo))).contains(Senha));
    }
}

TEST_F(AssinadorPdfReal, ProgramErrorsGiveTheirMessages) {
    testutil::TCertificadosTeste Chaves(Pasta + "/chaves");
    Chaves.CriarChave("CONTABIL NORTE LTDA", "certa");
    const testutil::TScopedEnv Loja("TARNEX_CERTIFICADOS", Chaves.PastaChaves());
    const QString Arquivo = Pasta + "/Rel.pdf";
    testutil::WriteAll(Arquivo, PdfComTexto("x"));
    struct TCaso {
        QString Nome, Senha, Arquivo;
        QString Mensagem;
    };
    // The first name matches no alias and is passed on as it is, and no key is found under it. In
    // the third case the certificate is fine and only the PDF is missing.
    const TCaso Casos[] = {
        {"OUTRA", "certa", Arquivo, MSG_CERTIFICADO},
        {"CONTABIL", "errada", Arquivo, MSG_CERTIFICADO},  // the store does not open: no alias, no key
        {"CONTABIL", "certa", Pasta + "/nao-existe.pdf", MSG_ARQUIVO},
    };
    for (const TCaso& C : Casos) {
        Mensagem(C.Mensagem);
        auto A = Assinador(TARNEX_ASSINADOR_PROGRAMA, {C.Nome});
        A->SetSenha(C.Senha);
        EXPECT_FALSE(A->Assinar(C.Arquivo)) << S(C.Nome);
        EXPECT_EQ(A->UltimoErro(), C.Mensagem) << S(C.Nome);
    }
    // not a PDF: the program's own error detail
    testutil::WriteAll(Arquivo, "não é um PDF");
    auto A = Assinador(TARNEX_ASSINADOR_PROGRAMA, {"CONTABIL"});
    A->SetSenha("certa");
    // The detail after "Erro: " is the program's own and is not fixed here. The dialog is
    // therefore handled by hand and only its start is compared, unlike in Mensagem.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_TRUE(Form->GetMessage().startsWith("Não foi possível assinar o arquivo. Erro: "))
            << S(Form->GetMessage());
        // Assinar waits for the dialog to close, so the button has to be pressed for the call
        // below to return.
        TLiveWindow(W).Click("button0");
    });
    EXPECT_FALSE(A->Assinar(Arquivo));
    // A refused file is left byte for byte as it was, even though it was never a PDF.
    EXPECT_EQ(testutil::ReadAll(Arquivo), QByteArray("não é um PDF"));
}

}  // namespace
