// The signer program tarnex-assinador: run as a child process over a test key store, its
// signatures checked with OpenSSL (CMS), qpdf and pdftotext; its PDF updater also in-process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "apps/assinador/AssinadorPdf.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/TestUtil.h"

namespace {

// Used for three of the four keys and as the default of Executar. Its punctuation would change
// meaning if a shell ever expanded it on the way to the child process, and it is distinctive
// enough to search for in logs and output.
const QString Senha = QStringLiteral("s3nh@-Teste;$X");

// The store shared by every suite here: keys are made once per run.
testutil::TCertificadosTeste& Chaves() {
    // Built on the first call instead of at static initialisation, then kept until exit. Callers
    // share one store, so a test that changed it would affect the ones after it. Tests that need
    // other contents make a folder of their own.
    static std::unique_ptr<testutil::TCertificadosTeste> Certificados;
    if (!Certificados) {
        Certificados = std::make_unique<testutil::TCertificadosTeste>(testutil::TempPath("assinador-chaves"));
        // The name given here serves both as friendly name and, with .p12 added, as file name: the
        // listing test copies "Fiscal Sul.p12".
        Certificados->CriarChave(QStringLiteral("CONTABIL NORTE LTDA"), Senha);
        Certificados->CriarChave(QStringLiteral("Fiscal Sul"), Senha);
        // A key that Senha cannot open. It must stay out of the listing under Senha and be the
        // only one listed under its own password.
        Certificados->CriarChave(QStringLiteral("Outra Senha"), QStringLiteral("outra"));
        // Without a friendly name the alias falls back to the file's base name, "chave-sem-nome",
        // while the signer read from the certificate stays "Sem Nome Amigavel". The tests use the
        // difference to tell alias and common name apart.
        Certificados->CriarChave(QStringLiteral("Sem Nome Amigavel"), Senha, QStringLiteral("chave-sem-nome"),
                                 false);
    }
    return *Certificados;
}

using testutil::TExecucao;

// Runs the program with the test store, the password in its environment and, when given, the
// record file.
TExecucao Executar(const QStringList& Argumentos, const QString& Registro = {},
                   const QString& Pasta = Chaves().PastaChaves(), const QString& SenhaLoja = Senha) {
    // Starts from the inherited environment, since the child may need variables such as PATH, and
    // overrides only what the tests control.
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("TARNEX_CERTIFICADOS"), Pasta);
    Ambiente.insert(QStringLiteral("TARNEX_ASSINADOR_SENHA"), SenhaLoja);
    // A record file set in the developer's own shell must not reach the child; only runs that pass
    // Registro may write one.
    Ambiente.remove(QStringLiteral("TARNEX_ASSINADOR_REGISTRO"));
    if (!Registro.isEmpty()) {
        Ambiente.insert(QStringLiteral("TARNEX_ASSINADOR_REGISTRO"), Registro);
    }
    // QStringLiteral needs a literal at compile time, so the build has to define
    // TARNEX_ASSINADOR_PROGRAMA as a quoted path.
    return testutil::ExecutarPrograma(QStringLiteral(TARNEX_ASSINADOR_PROGRAMA), Argumentos, Ambiente);
}

// Outcome of an external tool. Codigo and Saida mean something only when Rodou is true; a tool
// that is not installed leaves all three at their defaults.
struct TFerramenta {
    bool Rodou = false;
    int Codigo = -1;
    QByteArray Saida;
};

// Runs a tool to its end and collects what it printed. It never fails a test itself: callers check
// Rodou, or treat empty output as the failure.
TFerramenta RodarFerramenta(const QString& Programa, const QStringList& Argumentos) {
    TFerramenta Resultado;
    if (QStandardPaths::findExecutable(Programa).isEmpty()) {
        return Resultado;
    }
    QProcess Processo;
    // qpdf prints warnings on stderr, so both channels are merged for EsperarQpdfLimpo to see
    // them. The price is that a warning also lands inside the JSON read by ObjetosQpdf and
    // CamposQpdf, which then no longer parses and comes back empty.
    Processo.setProcessChannelMode(QProcess::MergedChannels);
    Processo.start(Programa, Argumentos);
    // False when the tool does not start or is still running after 60 seconds; the QProcess
    // destructor then ends a process left running.
    Resultado.Rodou = Processo.waitForFinished(60000);
    Resultado.Codigo = Processo.exitCode();
    Resultado.Saida = Processo.readAll();
    return Resultado;
}

// qpdf --check: exit code 0 and neither errors nor warnings.
void EsperarQpdfLimpo(const QString& Caminho) {
    const TFerramenta Qpdf = RodarFerramenta(QStringLiteral("qpdf"), {QStringLiteral("--check"), Caminho});
    // An ASSERT inside a helper returns from the helper only; the calling test goes on with its
    // next line.
    ASSERT_TRUE(Qpdf.Rodou) << "qpdf is needed";
    // qpdf exits with 2 on errors and 3 on warnings alone, so 0 excludes both.
    EXPECT_EQ(Qpdf.Codigo, 0) << Qpdf.Saida.constData();
    EXPECT_FALSE(Qpdf.Saida.contains("WARNING")) << Qpdf.Saida.constData();
    EXPECT_TRUE(Qpdf.Saida.contains("No syntax or stream encoding errors")) << Qpdf.Saida.constData();
}

// The "-" sends the text to stdout. Without pdftotext the result is empty, so a caller that
// compares two texts must first assert that one of them is not empty, or two missing results would
// pass as equal.
QByteArray TextoPdf(const QString& Caminho) {
    return RodarFerramenta(QStringLiteral("pdftotext"), {Caminho, QStringLiteral("-")}).Saida;
}

// The current objects of a PDF as qpdf reads them ("obj:N G R" and "trailer").
QJsonObject ObjetosQpdf(const QString& Caminho) {
    const TFerramenta Qpdf = RodarFerramenta(
        QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), Caminho});
    // The "qpdf" key holds an array of two: a header at index 0 and the map of objects at index 1.
    // Output that does not parse gives an empty object here, not an error.
    return QJsonDocument::fromJson(Qpdf.Saida)[QStringLiteral("qpdf")][1].toObject();
}

// A value with a reference "N G R" replaced by the object it names.
QJsonValue ResolverQpdf(const QJsonObject& Objetos, const QJsonValue& Valor) {
    // toString gives an empty string for anything that is not a string, leaving the key "obj:",
    // which the test below rejects.
    const QString Chave = QStringLiteral("obj:") + Valor.toString();
    // With "/Root": "1 0 R" the key is "obj:1 0 R" and the catalog comes back. Names such as
    // "/DocMDP", numbers and direct dictionaries match no key and are returned as they are. One
    // level is resolved per call, so callers call again for each step down.
    if (Valor.isString() && Objetos.contains(Chave)) {
        return Objetos[Chave][QStringLiteral("value")];
    }
    return Valor;
}

// The form fields as qpdf sees them: "name type page" each.
QStringList CamposQpdf(const QString& Caminho) {
    const TFerramenta Qpdf = RodarFerramenta(
        QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=acroform"), Caminho});
    QStringList Campos;
    const QJsonArray Fields =
        QJsonDocument::fromJson(Qpdf.Saida)[QStringLiteral("acroform")][QStringLiteral("fields")].toArray();
    for (const QJsonValue& F : Fields) {
        // The text field of PdfComFormulario comes out as "Nome /Tx 1". The fields keep the order
        // qpdf reports, which the signing test relies on.
        Campos << QStringLiteral("%1 %2 %3")
                      .arg(F[QStringLiteral("fullname")].toString(),
                           F[QStringLiteral("fieldtype")].toString())
                      .arg(F[QStringLiteral("pageposfrom1")].toInt());
    }
    return Campos;
}

// A classic-xref PDF of the numbered object bodies (1..N), Eol ending its structural lines.
QByteArray MontarPdf(const std::vector<QByteArray>& Objetos, const QByteArray& TrailerExtra,
                     const QByteArray& Eol = "\n") {
    // The second line is a comment of bytes above 127, the customary mark that tells tools the
    // file is binary.
    QByteArray Pdf = "%PDF-1.4" + Eol + "%\xE2\xE3\xCF\xD3" + Eol;
    std::vector<qsizetype> Posicoes;
    for (std::size_t I = 0; I < Objetos.size(); ++I) {
        // The offset is taken before the object is appended, so it points at the first digit of "N
        // 0 obj". With "\n" the header takes 9 + 6 bytes and object 1 starts at 15; with "\r\n" it
        // starts at 17.
        Posicoes.push_back(Pdf.size());
        // Numbers follow the position in the vector: Objetos[0] is object 1, and the trailer names
        // it as /Root, so the first body must be the catalog. Inserting a body in the middle
        // shifts every reference after it.
        Pdf += QByteArray::number(int(I) + 1) + " 0 obj" + Eol + Objetos[I] + Eol + "endobj" + Eol;
    }
    const qsizetype Xref = Pdf.size();
    // Entry 0 is the head of the free list, hence one entry more than there are objects. Entries
    // end in "\r\n" whatever Eol is, because each must be exactly 20 bytes: 10 digits, space, 5
    // digits, space, letter and a two-byte line end.
    Pdf += "xref" + Eol + "0 " + QByteArray::number(int(Objetos.size()) + 1) + Eol + "0000000000 65535 f\r\n";
    for (const qsizetype P : Posicoes) {
        // Offset 15 becomes "0000000015 00000 n".
        Pdf += QByteArray::number(P).rightJustified(10, '0') + " 00000 n\r\n";
    }
    Pdf += "trailer" + Eol + "<< /Size " + QByteArray::number(int(Objetos.size()) + 1) + " /Root 1 0 R " +
           TrailerExtra + " >>" + Eol + "startxref" + Eol + QByteArray::number(Xref) + Eol + "%%EOF" + Eol;
    return Pdf;
}

// A content stream that draws one line with font /F1, which the page's resources must define.
// Texto goes unescaped into a PDF string, so its parentheses must be balanced, as in "Formulario
// (com campo)".
QByteArray Conteudo(const QByteArray& Texto) {
    const QByteArray Fluxo = "BT /F1 18 Tf 72 700 Td (" + Texto + ") Tj ET";
    // /Length counts the operators only, not the line end before endstream. "Balancete de teste"
    // has 18 characters and gives 24 + 18 + 7 = 49.
    return "<< /Length " + QByteArray::number(Fluxo.size()) + " >>\nstream\n" + Fluxo + "\nendstream";
}

// A trailer entry passed as TrailerExtra. The signing test checks that an /ID present in the input
// is still in the trailer after both updates.
const QByteArray IdTeste = "/ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]";

// One page of text, nothing else (Catalogo: the catalog's body).
QByteArray PdfSimples(const QByteArray& Catalogo = "<< /Type /Catalog /Pages 2 0 R >>") {
    // Five objects, so the table opens with "xref\n0 6". RefusesStructuresItCannotFollow edits
    // that text and "/Root 1 0 R" by search, so a change of layout here has to be followed there.
    return MontarPdf(
        {Catalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
         "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", Conteudo("Balancete de teste")},
        IdTeste);
}

// A form held in objects of its own (indirect /AcroForm, /Fields and /Annots) with a text field,
// a nested page tree, an /Info with escaped strings, CR LF lines and comments.
QByteArray PdfComFormulario() {
    // The references fix the order of the bodies: 7 is the form, 8 its /Fields, 9 the page's
    // /Annots, 10 the inner page node and 11 the field. Objects 8 and 9 are separate arrays with
    // the same content, so an updater has to extend both. The line end after "% the form" is
    // needed, as the comment would otherwise swallow the closing ">>".
    return MontarPdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm 7 0 R % the form\r\n>>",
         "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 10 0 R /MediaBox [0 0 612 792] "
         "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R /Annots 9 0 R >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", Conteudo("Formulario (com campo)"),
         "<< /Title (Relat\\363rio \\(teste\\) \\\\ fim) /Author <FEFF0041> >>",
         "<< /Fields 8 0 R /DA (/Helv 0 Tf 0 g) >>", "[11 0 R]", "[11 0 R]",
         "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Nome) /V (x) "
         "/Rect [72 600 300 620] /P 3 0 R /F 4 >>"},
        "/Info 6 0 R " + IdTeste, "\r\n");
}

// PdfSimples with an incremental update that replaces the page's text (/Prev followed), its
// trailer without the /ID of the first, the file ending without an end of line.
QByteArray PdfAtualizado() {
    QByteArray Pdf = PdfSimples();
    // Skips "startxref" and its line end, 9 + 1 bytes, and reads the number on the next line: the
    // offset of the first table, which the new trailer names as /Prev.
    const qsizetype Prev = Pdf.mid(Pdf.lastIndexOf("startxref") + 10).trimmed().split('\n')[0].toLongLong();
    const qsizetype Posicao = Pdf.size();
    // Reusing number 5 replaces the page's content. The old object stays in the file, but the
    // newer table takes precedence.
    Pdf += "5 0 obj\n" + Conteudo("Balancete corrigido") + "\nendobj\n";
    const qsizetype Xref = Pdf.size();
    // The subsection "5 1" lists one entry starting at object 5. The entry ends in space and "\n",
    // again 20 bytes. A reader that ignored /Prev would not find objects 1 to 4, and one that
    // looked only at this trailer would lose the /ID.
    Pdf += "xref\n5 1\n" + QByteArray::number(Posicao).rightJustified(10, '0') +
           " 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Prev " + QByteArray::number(Prev) +
           " >>\nstartxref\n" + QByteArray::number(Xref) + "\n%%EOF";
    return Pdf;
}

// Writes a test input under the temporary folder, creating the folders in Nome, and returns its
// full path.
QString Gravar(const QString& Nome, const QByteArray& Dados) {
    const QString Caminho = testutil::TempPath(Nome);
    QDir().mkpath(QFileInfo(Caminho).path());
    testutil::WriteAll(Caminho, Dados);
    return Caminho;
}

// A file made by qpdf from PdfSimples (empty when qpdf is missing).
QByteArray PdfDoQpdf(const QString& Nome, const QStringList& Opcoes) {
    const QString Origem = Gravar(Nome + QStringLiteral("-origem.pdf"), PdfSimples());
    const QString Destino = testutil::TempPath(Nome + QStringLiteral(".pdf"));
    // Options come before the two file names. Only exit code 0 counts, so a run with warnings also
    // gives an empty array, and callers must assert that they got something.
    const TFerramenta Qpdf = RodarFerramenta(QStringLiteral("qpdf"), Opcoes + QStringList{Origem, Destino});
    return Qpdf.Rodou && Qpdf.Codigo == 0 ? testutil::ReadAll(Destino) : QByteArray();
}

// The command line of a signing run. Without Anexar the program certifies the document (DocMDP);
// with it the program adds an ordinary signature, the only kind accepted after the first.
QStringList ArgumentosAssinar(const QString& Pdf, const QString& Alias, const QString& Pasta, bool Anexar) {
    QStringList A{Pdf, QStringLiteral("-kst"), QStringLiteral("WINDOWS-MY"), QStringLiteral("-ka"), Alias};
    if (Anexar) {
        A << QStringLiteral("--append");
    }
    // The folder is passed with a trailing slash here; the command line test passes it without
    // one, so both forms are covered.
    return A << QStringLiteral("--disable-modify-content") << QStringLiteral("--out-directory")
             << Pasta + '/';
}

// Removes what an earlier run left. The tests compare the folder's exact contents, and an old
// signed file would make them fail or hide a missing one.
QString NovaPasta(const QString& Nome) {
    const QString Pasta = testutil::TempPath(Nome);
    QDir(Pasta).removeRecursively();
    QDir().mkpath(Pasta);
    return Pasta;
}

// Hidden files are included so that a temporary file left under a dot name shows up too.
// Subfolders are not listed.
QStringList Arquivos(const QString& Pasta) {
    return QDir(Pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Tests that run the program as a child process. The suite set-up creates the keys before the
// first test, so a later fixture that calls Chaves() finds them made.
class AssinadorPrograma : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Chaves(); }
};

// Runs -lk over pairs of folder and password and compares the lines on stdout. Keys that do not
// open, files of other kinds and a missing folder are all skipped quietly with exit code 0.
TEST_F(AssinadorPrograma, ListsTheAliasesOfTheKeysThatOpen) {
    // A second store: a .PFX copy, a file that is no PKCS#12 and a text file.
    const QString Outra = NovaPasta(QStringLiteral("loja-pfx"));
    // The upper-case extension must be accepted, and the alias must still be the friendly name
    // inside, "Fiscal Sul", not "copia".
    ASSERT_TRUE(QFile::copy(Chaves().PastaChaves() + QStringLiteral("/Fiscal Sul.p12"),
                            Outra + QStringLiteral("/copia.PFX")));
    Gravar(QStringLiteral("loja-pfx/estragado.p12"), "not a key store");
    Gravar(QStringLiteral("loja-pfx/leia-me.txt"), "nothing");
    const QString Vazia = NovaPasta(QStringLiteral("loja-vazia"));

    struct Case {
        const char* nome;
        QString pasta, senha;
        QStringList esperado;
    };
    const Case cases[] = {
        // the friendly names; the file without one by its base name; the other password's left out
        {"store", Chaves().PastaChaves(), Senha, {"CONTABIL NORTE LTDA", "Fiscal Sul", "chave-sem-nome"}},
        {"other password", Chaves().PastaChaves(), QStringLiteral("outra"), {"Outra Senha"}},
        {"no password", Chaves().PastaChaves(), QString(), {}},
        {"pfx, broken and other files", Outra, Senha, {"Fiscal Sul"}},
        {"empty folder", Vazia, Senha, {}},
        {"missing folder", testutil::TempPath(QStringLiteral("nao-existe")), Senha, {}},
    };
    for (const auto& c : cases) {
        const TExecucao R =
            Executar({QStringLiteral("-kst"), QStringLiteral("WINDOWS-MY"), QStringLiteral("-lk")}, {},
                     c.pasta, c.senha);
        EXPECT_EQ(R.Codigo, 0) << c.nome;
        // Skipping empty parts turns empty output into an empty list, which is what the cases
        // without usable keys expect.
        QStringList Linhas = R.Saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The order of the listing is not part of the check. The expected lists must be written in
        // code unit order, capitals first, which is why "chave-sem-nome" comes last.
        Linhas.sort();
        EXPECT_EQ(Linhas, c.esperado) << c.nome << ": " << R.Saida.toStdString();
        EXPECT_FALSE(R.Saida.contains(QLatin1Char('\r'))) << c.nome;
        // Even the file that is no key store must not cause a message.
        EXPECT_TRUE(R.Erros.isEmpty()) << c.nome << ": " << R.Erros.toStdString();
    }
}

// Each kind of input: signed, then signed again with --append; both signatures verify and cover
// the file but their contents, qpdf finds nothing, the text is unchanged, DocMDP only in the first.
TEST_F(AssinadorPrograma, SignsAndAppendsASecondSignature) {
    // camposAntes lists the input's own fields in the form CamposQpdf gives. Its size is also the
    // index of the first signature field further down.
    struct Case {
        const char* nome;
        QByteArray pdf;
        QStringList camposAntes;
    };
    const Case cases[] = {
        {"hand-written", PdfSimples(), {}},
        {"indirect form with a field", PdfComFormulario(), {"Nome /Tx 1"}},
        {"incremental update", PdfAtualizado(), {}},
        {"qpdf qdf",
         PdfDoQpdf(QStringLiteral("qdf"),
                   {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")}),
         {}},
        {"linearized", PdfDoQpdf(QStringLiteral("linear"), {QStringLiteral("--linearize")}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        // The two inputs made by qpdf are empty when qpdf is missing or fails; this stops the test
        // before it signs nothing.
        ASSERT_FALSE(c.pdf.isEmpty());
        // NovaPasta empties the folder, so it has to run before Gravar puts the input into the
        // same folder.
        const QString Pasta = NovaPasta(QStringLiteral("assinar/") + c.nome);
        const QString Entrada =
            Gravar(QStringLiteral("assinar/") + c.nome + QStringLiteral("/doc.pdf"), c.pdf);
        const QByteArray TextoOriginal = TextoPdf(Entrada);
        // Guards the text comparisons below, which would hold trivially if pdftotext were missing
        // and returned nothing.
        ASSERT_FALSE(TextoOriginal.trimmed().isEmpty());

        const TExecucao Primeira =
            Executar(ArgumentosAssinar(Entrada, QStringLiteral("CONTABIL NORTE LTDA"), Pasta, false));
        ASSERT_EQ(Primeira.Codigo, 0) << Primeira.Saida.toStdString();
        EXPECT_FALSE(Primeira.Saida.trimmed().isEmpty());
        const QString Assinado = Pasta + QStringLiteral("/doc_signed.pdf");
        const QByteArray Um = testutil::ReadAll(Assinado);
        // Appending is what keeps earlier signatures valid: they cover byte ranges, so one changed
        // byte before the update would break them.
        EXPECT_TRUE(Um.startsWith(c.pdf)) << "an incremental update keeps the input's bytes";
        EXPECT_EQ(testutil::ReadAll(Entrada), c.pdf) << "the input is left alone";
        const auto AssinaturasUm = testutil::VerificarAssinaturasPdf(Um, Chaves().CaPem());
        // An ASSERT, since the lines below index the list.
        ASSERT_EQ(AssinaturasUm.size(), 1u);
        EXPECT_TRUE(AssinaturasUm[0].CobreArquivo) << AssinaturasUm[0].Erro.toStdString();
        EXPECT_TRUE(AssinaturasUm[0].Valida) << AssinaturasUm[0].Erro.toStdString();
        EXPECT_EQ(AssinaturasUm[0].Assinante, QStringLiteral("CONTABIL NORTE LTDA"));
        EsperarQpdfLimpo(Assinado);
        EXPECT_EQ(TextoPdf(Assinado), TextoOriginal);

        // The second signature goes onto the signed file.
        const QString Segunda = Pasta + QStringLiteral("/doc_signed.pdf");
        const TExecucao R2 = Executar(ArgumentosAssinar(Segunda, QStringLiteral("Fiscal Sul"), Pasta, true));
        ASSERT_EQ(R2.Codigo, 0) << R2.Saida.toStdString();
        const QString Duplo = Pasta + QStringLiteral("/doc_signed_signed.pdf");
        const QByteArray Dois = testutil::ReadAll(Duplo);
        // The whole first output must be a prefix of the second. The check of the first revision
        // below cuts at Um.size() and depends on it.
        EXPECT_TRUE(Dois.startsWith(Um));
        const auto AssinaturasDois = testutil::VerificarAssinaturasPdf(Dois, Chaves().CaPem());
        ASSERT_EQ(AssinaturasDois.size(), 2u);
        EXPECT_FALSE(AssinaturasDois[0].CobreArquivo) << "the first covers only its own revision";
        EXPECT_TRUE(AssinaturasDois[1].CobreArquivo) << AssinaturasDois[1].Erro.toStdString();
        EXPECT_TRUE(AssinaturasDois[1].Valida) << AssinaturasDois[1].Erro.toStdString();
        EXPECT_EQ(AssinaturasDois[1].Assinante, QStringLiteral("Fiscal Sul"));
        // The first still verifies over the bytes it covered.
        const auto Revisao = testutil::VerificarAssinaturasPdf(Dois.left(Um.size()), Chaves().CaPem());
        ASSERT_EQ(Revisao.size(), 1u);
        EXPECT_TRUE(Revisao[0].Valida && Revisao[0].CobreArquivo) << Revisao[0].Erro.toStdString();
        EsperarQpdfLimpo(Duplo);
        EXPECT_EQ(TextoPdf(Duplo), TextoOriginal);
        // New fields go after the existing ones and are numbered from 1, both on page 1. With the
        // form input this gives "Nome /Tx 1", "Assinatura1 /Sig 1", "Assinatura2 /Sig 1".
        const QStringList CamposEsperados =
            c.camposAntes + QStringList{"Assinatura1 /Sig 1", "Assinatura2 /Sig 1"};
        EXPECT_EQ(CamposQpdf(Duplo), CamposEsperados);

        // DocMDP: the catalog names the first signature, which alone has a DocMDP reference.
        const QJsonObject Objetos = ObjetosQpdf(Duplo);
        const QJsonObject Trailer = Objetos[QStringLiteral("trailer")][QStringLiteral("value")].toObject();
        const QJsonObject Catalogo = ResolverQpdf(Objetos, Trailer[QStringLiteral("/Root")]).toObject();
        const QJsonObject Form = ResolverQpdf(Objetos, Catalogo[QStringLiteral("/AcroForm")]).toObject();
        const QJsonArray Fields = ResolverQpdf(Objetos, Form[QStringLiteral("/Fields")]).toArray();
        ASSERT_EQ(Fields.size(), c.camposAntes.size() + 2);
        // With no earlier field the signatures are at 0 and 1; with the one of the form input they
        // are at 1 and 2.
        const QJsonObject Campo1 = ResolverQpdf(Objetos, Fields[c.camposAntes.size()]).toObject();
        const QJsonObject Campo2 = ResolverQpdf(Objetos, Fields[c.camposAntes.size() + 1]).toObject();
        const QJsonObject Perms = ResolverQpdf(Objetos, Catalogo[QStringLiteral("/Perms")]).toObject();
        // Both sides are left unresolved, so this compares the references: the catalog must name
        // the same object as the field, not one that looks alike. Two absent values would also be
        // equal, but the checks on Sig1 below would then fail.
        EXPECT_EQ(Perms[QStringLiteral("/DocMDP")], Campo1[QStringLiteral("/V")]);
        // Bit 1 says that signatures exist and bit 2 that the file may only be appended to; 1 + 2
        // = 3.
        EXPECT_EQ(Form[QStringLiteral("/SigFlags")].toInt(), 3);
        const QJsonObject Sig1 = ResolverQpdf(Objetos, Campo1[QStringLiteral("/V")]).toObject();
        const QJsonObject Sig2 = ResolverQpdf(Objetos, Campo2[QStringLiteral("/V")]).toObject();
        const QJsonObject Ref = Sig1[QStringLiteral("/Reference")][0].toObject();
        EXPECT_EQ(Ref[QStringLiteral("/TransformMethod")].toString(), QStringLiteral("/DocMDP"));
        // Level 2 allows filling in forms and signing, which the second signature needs; level 1
        // would forbid any change.
        EXPECT_EQ(Ref[QStringLiteral("/TransformParams")][QStringLiteral("/P")].toInt(), 2);
        EXPECT_FALSE(Sig2.contains(QStringLiteral("/Reference")));
        for (const QJsonObject& Sig : {Sig1, Sig2}) {
            EXPECT_EQ(Sig[QStringLiteral("/SubFilter")].toString(), QStringLiteral("/adbe.pkcs7.detached"));
            EXPECT_EQ(Sig[QStringLiteral("/Filter")].toString(), QStringLiteral("/Adobe.PPKLite"));
        }
        // qpdf's JSON puts "u:" before text strings, to tell them from names and references.
        EXPECT_EQ(Sig2[QStringLiteral("/Name")].toString(), QStringLiteral("u:Fiscal Sul"));
        // The trailer keeps /ID (and /Info where there was one).
        EXPECT_EQ(Trailer.contains(QStringLiteral("/ID")), c.pdf.contains("/ID"));
        EXPECT_EQ(Trailer.contains(QStringLiteral("/Info")), c.pdf.contains("/Info"));
        // The exact list also shows that no temporary file stays behind.
        EXPECT_EQ(Arquivos(Pasta), (QStringList{"doc.pdf", "doc_signed.pdf", "doc_signed_signed.pdf"}));
    }
}

// The output name inserts "_signed" before the final extension, case kept; odd characters stay
// one argument each, in the input's and in the output folder's name.
TEST_F(AssinadorPrograma, WritesTheSignedNameBesideOddNames) {
    // The last dot decides: "v1.pdf.Pdf" becomes "v1.pdf_signed.Pdf". A name without a dot gets
    // the suffix at its end.
    struct Case {
        QString entrada, saida;
    };
    const Case cases[] = {
        {"Relatorio.PDF", "Relatorio_signed.PDF"},     {"meu relatório.pdf", "meu relatório_signed.pdf"},
        {"a \"b\" 'c'.pdf", "a \"b\" 'c'_signed.pdf"}, {"$HOME;ls -l.pdf", "$HOME;ls -l_signed.pdf"},
        {"v1.pdf.Pdf", "v1.pdf_signed.Pdf"},           {"sem extensao", "sem extensao_signed"},
    };
    const QString Pasta = NovaPasta(QStringLiteral("nomes/saída $x; \"q\""));
    for (const auto& c : cases) {
        // The naming function is checked directly, then the same name is expected from the
        // program, so a failure shows which of the two is wrong.
        EXPECT_EQ(assinador::NomeAssinado(c.entrada), c.saida);
        const QString Entrada = Gravar(QStringLiteral("nomes/entrada 'x'/") + c.entrada, PdfSimples());
        const TExecucao R =
            Executar(ArgumentosAssinar(Entrada, QStringLiteral("chave-sem-nome"), Pasta, false));
        EXPECT_EQ(R.Codigo, 0) << c.entrada.toStdString() << ": " << R.Saida.toStdString();
        const auto Assinaturas =
            testutil::VerificarAssinaturasPdf(testutil::ReadAll(Pasta + '/' + c.saida), Chaves().CaPem());
        ASSERT_EQ(Assinaturas.size(), 1u) << c.entrada.toStdString();
        EXPECT_TRUE(Assinaturas[0].Valida) << c.entrada.toStdString();
        // The key is chosen by file name, the alias "chave-sem-nome", but the certificate's common
        // name is what the signature shows.
        EXPECT_EQ(Assinaturas[0].Assinante, QStringLiteral("Sem Nome Amigavel")) << c.entrada.toStdString();
    }
    QStringList Esperados;
    for (const auto& c : cases) {
        Esperados << c.saida;
    }
    Esperados.sort();
    // All cases write into one folder, so this finds both a missing output and an extra one.
    EXPECT_EQ(Arquivos(Pasta), Esperados);
}

// Each failure: its text, a non-zero exit code, and no file (nor a temporary one) written.
TEST_F(AssinadorPrograma, ReportsEachFailureWithItsText) {
    const QString Pasta = NovaPasta(QStringLiteral("falhas/saida"));
    const QString Bom = Gravar(QStringLiteral("falhas/bom.pdf"), PdfSimples());
    const QString Texto = Gravar(QStringLiteral("falhas/texto.pdf"), "Relatorio em texto\n");
    // 300 bytes keep the header but end among the objects, long before startxref. The file is thus
    // refused for the missing startxref and not as something other than a PDF.
    const QString SemXref = Gravar(QStringLiteral("falhas/cortado.pdf"), PdfSimples().left(300));
    // Object streams can only be indexed by a cross-reference stream, so this option makes qpdf
    // write one in place of the classic table.
    QByteArray Fluxo =
        PdfDoQpdf(QStringLiteral("xref-stream"), {QStringLiteral("--object-streams=generate")});
    ASSERT_TRUE(Fluxo.contains("/XRef")) << "qpdf writes a cross-reference stream";
    const QString XrefStream = Gravar(QStringLiteral("falhas/fluxo.pdf"), Fluxo);
    const QString Faltando = testutil::TempPath(QStringLiteral("falhas/nao existe.pdf"));
    const QString Sig = QStringLiteral("java.security.SignatureException: ");

    // With prefixo set, saida is only the start of the expected line, because the rest of that
    // message is not compared.
    struct Case {
        const char* nome;
        QStringList argumentos;
        QString saida;
        bool prefixo;
    };
    // A part of an alias, an empty alias and a key under another password all give the text of an
    // unknown alias. Problems with the document or the output carry the exception's name in front,
    // while an unreadable input has a sentence of its own.
    const Case cases[] = {
        {"unknown alias", ArgumentosAssinar(Bom, QStringLiteral("Ninguem"), Pasta, false),
         "No private key was found.", false},
        {"alias is a part of one", ArgumentosAssinar(Bom, QStringLiteral("CONTABIL"), Pasta, false),
         "No private key was found.", false},
        {"key of another password", ArgumentosAssinar(Bom, QStringLiteral("Outra Senha"), Pasta, false),
         "No private key was found.", false},
        {"empty alias", ArgumentosAssinar(Bom, QString(), Pasta, false), "No private key was found.", false},
        {"missing input", ArgumentosAssinar(Faltando, QStringLiteral("Fiscal Sul"), Pasta, false),
         "File " + Faltando + " is not readable by the application.", false},
        {"input is a folder", ArgumentosAssinar(Pasta, QStringLiteral("Fiscal Sul"), Pasta, false),
         "File " + Pasta + " is not readable by the application.", false},
        {"not a PDF", ArgumentosAssinar(Texto, QStringLiteral("Fiscal Sul"), Pasta, false),
         Sig + "o arquivo não é um documento PDF", false},
        {"no startxref", ArgumentosAssinar(SemXref, QStringLiteral("Fiscal Sul"), Pasta, false),
         Sig + "startxref não encontrado", false},
        {"xref stream", ArgumentosAssinar(XrefStream, QStringLiteral("Fiscal Sul"), Pasta, false),
         Sig + "referências cruzadas em fluxo (xref stream) não são suportadas", false},
        {"missing output folder",
         ArgumentosAssinar(Bom, QStringLiteral("Fiscal Sul"), Pasta + QStringLiteral("/nao/ha"), false),
         Sig + "não foi possível gravar ", true},
    };
    for (const auto& c : cases) {
        const TExecucao R = Executar(c.argumentos);
        // 1 stands for a run that failed; a command line that is refused gives 2, as the next test
        // checks.
        EXPECT_EQ(R.Codigo, 1) << c.nome;
        const QString Linha = R.Saida.trimmed();
        if (c.prefixo) {
            EXPECT_TRUE(Linha.startsWith(c.saida)) << c.nome << ": " << R.Saida.toStdString();
        } else {
            EXPECT_EQ(Linha, c.saida) << c.nome;
        }
        EXPECT_EQ(R.Saida.count(QLatin1Char('\n')), 1) << c.nome << ": one line";
        // The cases share one folder, so a file left by one of them also fails those after it.
        EXPECT_TRUE(Arquivos(Pasta).isEmpty()) << c.nome << ": " << Arquivos(Pasta).join(", ").toStdString();
    }
}

// Each faulty command line must end with code 2 and the usage on stdout, before anything is
// written.
TEST_F(AssinadorPrograma, RefusesABadCommandLineWithTheUsage) {
    const QString Bom = Gravar(QStringLiteral("uso/bom.pdf"), PdfSimples());
    const QString Pasta = NovaPasta(QStringLiteral("uso/saida"));
    const QString Kst = QStringLiteral("-kst"), My = QStringLiteral("WINDOWS-MY"), Ka = QStringLiteral("-ka"),
                  Out = QStringLiteral("--out-directory"), Alias = QStringLiteral("Fiscal Sul");
    struct Case {
        const char* nome;
        QStringList argumentos;
    };
    // The good input is given wherever a file is expected, so the command line alone is at fault.
    // A repeated option is refused even when both values are the same.
    const Case cases[] = {
        {"nothing", {}},
        {"unknown option", {Bom, Kst, My, Ka, Alias, Out, Pasta, QStringLiteral("--force")}},
        {"other store", {Kst, QStringLiteral("PKCS12"), QStringLiteral("-lk")}},
        {"no store", {QStringLiteral("-lk")}},
        {"listing with a file", {Bom, Kst, My, QStringLiteral("-lk")}},
        {"alias without value", {Bom, Kst, My, Out, Pasta, Ka}},
        {"no alias", {Bom, Kst, My, Out, Pasta}},
        {"no output folder", {Bom, Kst, My, Ka, Alias}},
        {"two files", {Bom, Bom, Kst, My, Ka, Alias, Out, Pasta}},
        {"repeated option", {Bom, Kst, My, Ka, Alias, Ka, Alias, Out, Pasta}},
    };
    for (const auto& c : cases) {
        const TExecucao R = Executar(c.argumentos);
        EXPECT_EQ(R.Codigo, 2) << c.nome;
        EXPECT_TRUE(R.Saida.startsWith(QStringLiteral("usage:"))) << c.nome << ": " << R.Saida.toStdString();
    }
    // Has to stay ahead of the successful run below, which writes into the same folder.
    EXPECT_TRUE(Arquivos(Pasta).isEmpty());
    // Options after the file in another order still sign.
    const TExecucao R =
        Executar({Bom, Out, Pasta, QStringLiteral("--disable-modify-content"), Ka, Alias, Kst, My});
    EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString();
    EXPECT_EQ(Arquivos(Pasta), QStringList{"bom_signed.pdf"});
}

// Every run first records its arguments as one JSON array line; the password is never written.
TEST_F(AssinadorPrograma, RecordsTheArgumentsAndNeverThePassword) {
    // Runs the program five times with one record file, then compares each line with the arguments
    // of the run in the same position.
    const QString Registro = testutil::TempPath(QStringLiteral("registro/chamadas.jsonl"));
    QDir().mkpath(QFileInfo(Registro).path());
    // The runs add to one file and the lines are counted exactly, so lines from an earlier test
    // run must go first.
    QFile::remove(Registro);
    // Quotes, an accent, a semicolon and a dollar sign make the record depend on correct JSON
    // escaping and UTF-8.
    const QString Bom = Gravar(QStringLiteral("registro/um \"dois\" três;$.pdf"), PdfSimples());
    const QString Pasta = NovaPasta(QStringLiteral("registro/saida"));
    // Covers listing, a signature, two failures and a refused command line, since the record is
    // due whatever the outcome. The line break in the last argument must be escaped, or it would
    // split the record in two.
    const std::vector<QStringList> Execucoes = {
        {QStringLiteral("-kst"), QStringLiteral("WINDOWS-MY"), QStringLiteral("-lk")},
        ArgumentosAssinar(Bom, QStringLiteral("CONTABIL NORTE LTDA"), Pasta, false),
        ArgumentosAssinar(Bom, QStringLiteral("Ninguem"), Pasta, true),
        ArgumentosAssinar(testutil::TempPath(QStringLiteral("x.pdf")), QStringLiteral("Fiscal Sul"), Pasta,
                          true),
        {QStringLiteral("--bad"), QStringLiteral("linha\nnova")},
    };
    QString Saidas;
    for (const QStringList& Argumentos : Execucoes) {
        const TExecucao R = Executar(Argumentos, Registro);
        Saidas += R.Saida + R.Erros;
    }
    const QByteArray Texto = testutil::ReadAll(Registro);
    const QList<QByteArray> Linhas = Texto.split('\n');
    // The text ends in a line break, so splitting gives one empty piece more: five runs, six
    // pieces. A shorter list would make the indexing below go wrong.
    ASSERT_EQ(Linhas.size(), int(Execucoes.size()) + 1) << Texto.constData();
    for (std::size_t I = 0; I < Execucoes.size(); ++I) {
        QJsonParseError Erro;
        const QJsonDocument Json = QJsonDocument::fromJson(Linhas[int(I)], &Erro);
        ASSERT_TRUE(Json.isArray()) << Linhas[int(I)].constData();
        QStringList Lidos;
        for (const QJsonValue& V : Json.array()) {
            Lidos << V.toString();
        }
        EXPECT_EQ(Lidos, Execucoes[I]);
        // Parsing alone would accept extra spaces, so the array is written again in compact form
        // and compared byte by byte.
        EXPECT_EQ(QJsonDocument(Json.array()).toJson(QJsonDocument::Compact), Linhas[int(I)]) << "compact";
    }
    EXPECT_TRUE(Linhas.back().isEmpty());
    EXPECT_FALSE(Texto.contains(Senha.toUtf8()));
    EXPECT_FALSE(Saidas.contains(Senha));
    // The signed file of the second run is searched as well, not just the record and the output.
    EXPECT_FALSE(
        testutil::ReadAll(Pasta + QStringLiteral("/um \"dois\" três;$_signed.pdf")).contains(Senha.toUtf8()));
}

// The updater in-process: broken or unsupported structures are refused with a detail, never
// followed out of bounds.
class AssinadorPdfAtualizacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Chaves(); }
    // Loaded once and kept for all tests here, as opening a PKCS#12 file is slow by design.
    static const assinador::TChave& Chave() {
        static const auto Carregada =
            assinador::TChave::Carregar(Chaves().PastaChaves(), Senha.toUtf8(), QStringLiteral("Fiscal Sul"));
        return *Carregada;
    }
    // Returns the message with which AssinarPdf refuses a document, or "<signed>" if it accepts.
    // That marker matches none of the expected details, so a document accepted by mistake fails
    // the comparison and shows in its message. Other exception types are not caught and fail the
    // test.
    static QString Recusa(const QByteArray& Pdf, bool Certificar = true, int Reserva = 16384) {
        assinador::TOpcoesAssinatura Opcoes;
        Opcoes.Certificar = Certificar;
        Opcoes.Reserva = Reserva;
        try {
            assinador::AssinarPdf(Pdf, Chave(), Opcoes);
        } catch (const assinador::ESignatureException& E) {
            return E.Message();
        }
        return QStringLiteral("<signed>");
    }
};

// Aliases match in full and with case: "fiscal sul" finds nothing. A wrong password also gives an
// empty result, not an exception.
TEST_F(AssinadorPdfAtualizacao, LoadsKeysByExactAlias) {
    EXPECT_EQ(Chave().NomeComum(), QStringLiteral("Fiscal Sul"));
    const auto SemNome =
        assinador::TChave::Carregar(Chaves().PastaChaves(), Senha.toUtf8(), QStringLiteral("chave-sem-nome"));
    ASSERT_TRUE(SemNome);
    EXPECT_EQ(SemNome->NomeComum(), QStringLiteral("Sem Nome Amigavel"));
    EXPECT_FALSE(
        assinador::TChave::Carregar(Chaves().PastaChaves(), Senha.toUtf8(), QStringLiteral("fiscal sul")));
    EXPECT_FALSE(assinador::TChave::Carregar(Chaves().PastaChaves(), "errada", QStringLiteral("Fiscal Sul")));
}

TEST_F(AssinadorPdfAtualizacao, RefusesStructuresItCannotFollow) {
    const QByteArray Bom = PdfSimples();
    // Searching for "xref\n0 " finds the table itself, as startxref is followed by an offset that
    // does not begin with 0.
    const qsizetype Xref = Bom.lastIndexOf("xref\n0 ");
    const QByteArray Ciclo = [&] {
        // An update whose /Prev is its own section.
        QByteArray Pdf = Bom;
        // The new section's offset is used twice, as startxref and as its own /Prev, so a reader
        // that follows /Prev without remembering visited offsets would never end.
        const qsizetype Proprio = Pdf.size();
        Pdf += "xref\n0 0\ntrailer\n<< /Size 6 /Root 1 0 R /Prev " + QByteArray::number(Proprio) +
               " >>\nstartxref\n" + QByteArray::number(Proprio) + "\n%%EOF\n";
        return Pdf;
    }();
    // 29 is 5 bytes of "xref\n", 4 of "0 6\n" and the 20 of entry 0. The object starts at 15, so
    // offset 20 falls inside its "1 0 obj" and no object header is found there.
    QByteArray Deslocado = Bom;
    Deslocado.replace(Xref + 29, 10, "0000000020");  // object 1's entry points into the header
    QByteArray Criptografado = Bom;
    // Edits to the trailer need no new offsets, because it comes after the table and everything
    // the table points to.
    Criptografado.replace("/Root 1 0 R", "/Root 1 0 R /Encrypt << /Filter /Standard >>");
    // Built through PdfSimples, unlike the edits around it, since a longer catalog moves the
    // objects after it and the table must match.
    const QByteArray Profundo = PdfSimples("<< /Type /Catalog /Pages 2 0 R /X " + QByteArray(200, '[') +
                                           QByteArray(200, ']') + " >>");
    // The string runs on to the end of the file. The parentheses of the page text are a balanced
    // pair and do not close it.
    const QByteArray TextoAberto = PdfSimples("<< /Type /Catalog /Pages 2 0 R /X (sem fim >>");
    // The count claims far more entries than the file has bytes for; it must be refused before
    // anything is sized by it.
    QByteArray Contagem = Bom;
    Contagem.replace("xref\n0 6", "xref\n0 99999999");
    QByteArray SemRoot = Bom;
    SemRoot.replace("/Root 1 0 R", "/Raiz 1 0 R");
    QByteArray ForaDoArquivo = Bom;
    // Overwrites just the digits after the last startxref, found 10 bytes past its start.
    ForaDoArquivo.replace(ForaDoArquivo.lastIndexOf("startxref\n") + 10, QByteArray::number(Xref).size(),
                          "9999999");
    // Node 2 has node 3 as its child and node 3 has node 2, so the search for a page never reaches
    // one.
    QByteArray PaginasCiclicas =
        MontarPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"},
                  {});
    QByteArray Hibrido = Bom;
    Hibrido.replace("/Root 1 0 R", "/Root 1 0 R /XRefStm 10");

    // detalhe is a fragment of the expected message; the two loops share "ciclo", so the case name
    // tells them apart.
    struct Case {
        const char* nome;
        QByteArray pdf;
        const char* detalhe;
    };
    const Case cases[] = {
        {"/Prev loop", Ciclo, "ciclo"},
        {"object not at its offset", Deslocado, "não está no deslocamento"},
        {"encrypted", Criptografado, "criptografados"},
        {"deep nesting", Profundo, "aninhados demais"},
        {"unterminated string", TextoAberto, "texto sem fim"},
        {"huge subsection", Contagem, "grande demais"},
        {"no /Root", SemRoot, "/Root"},
        {"startxref past the end", ForaDoArquivo, "startxref"},
        {"page tree loop", PaginasCiclicas, "ciclo"},
        {"hybrid xref", Hibrido, "XRefStm"},
        {"not a PDF", "%!PS-Adobe-3.0\n", "não é um documento PDF"},
        {"empty", QByteArray(), "não é um documento PDF"},
    };
    for (const auto& c : cases) {
        const QString Detalhe = Recusa(c.pdf);
        EXPECT_TRUE(Detalhe.contains(QString::fromUtf8(c.detalhe)))
            << c.nome << ": " << Detalhe.toStdString();
    }
}

TEST_F(AssinadorPdfAtualizacao, RefusesASecondCertificationAndAFullCms) {
    // The options certify unless told otherwise, so this object needs no setting.
    assinador::TOpcoesAssinatura Certificar;
    const QByteArray Certificado = assinador::AssinarPdf(PdfSimples(), Chave(), Certificar);
    EXPECT_TRUE(Recusa(Certificado, true).contains(QStringLiteral("já está certificado")));
    // Level 2 still admits an ordinary signature, so the refusal above is about a second
    // certification and not about the document.
    EXPECT_EQ(Recusa(Certificado, false), QStringLiteral("<signed>"));
    // A certification that allows no changes takes no further signature.
    QByteArray Travado = Certificado;
    // Swapping one digit keeps the length, so offsets stay right. The search text has to match
    // what the updater writes; if it did not, nothing would change and the document would be
    // signed instead of refused.
    Travado.replace("/P 2 /V /1.2", "/P 1 /V /1.2");
    EXPECT_TRUE(Recusa(Travado, false).contains(QStringLiteral("não permite novas assinaturas")));
    // An approval signature first: the certification must come first.
    assinador::TOpcoesAssinatura Aprovar;
    Aprovar.Certificar = false;
    const QByteArray Aprovado = assinador::AssinarPdf(PdfSimples(), Chave(), Aprovar);
    EXPECT_TRUE(Recusa(Aprovado, true).contains(QStringLiteral("use --append")));
    // The CMS does not fit into a small reserve.
    EXPECT_TRUE(Recusa(PdfSimples(), true, 1024).contains(QStringLiteral("não cabe")));
}

// A document without pages (an empty report) still takes a signature: the field alone.
TEST_F(AssinadorPdfAtualizacao, SignsADocumentWithoutPages) {
    // The page tree is valid but has no /Kids, so there is no page to attach a widget to.
    const QByteArray Vazio =
        MontarPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, IdTeste);
    assinador::TOpcoesAssinatura Opcoes;
    const QByteArray Assinado = assinador::AssinarPdf(Vazio, Chave(), Opcoes);
    const auto Assinaturas = testutil::VerificarAssinaturasPdf(Assinado, Chaves().CaPem());
    ASSERT_EQ(Assinaturas.size(), 1u);
    EXPECT_TRUE(Assinaturas[0].Valida && Assinaturas[0].CobreArquivo) << Assinaturas[0].Erro.toStdString();
    const QString Caminho = Gravar(QStringLiteral("sem-paginas.pdf"), Assinado);
    // The structure is checked too, as a valid signature says nothing about the objects and the
    // table around it.
    EsperarQpdfLimpo(Caminho);
}

}  // namespace
