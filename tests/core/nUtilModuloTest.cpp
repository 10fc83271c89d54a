// Module identity: the module set of a text, the program's module from its version information
// within its module range, the module of a file, the short and display names, and hostile
// version information.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "core/nUtil/Produto.h"
#include "core/nUtilMini/Textos.h"
#include "core/nUtilModulo.h"
#include "platform/os/UserInteraction.h"
#include "tests/support/TestUtil.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Plain conversion without a range check, so tests can also build values past the last name, such
// as 192.
TnPerModulo M(int I) {
    return TnPerModulo(I);
}

// Takes the name from the enumeration's own type information, so expected values stay the same
// when a test replaces the module table.
QString Nome(int I) {
    return EnumInfoOf(TnPerModulo{}).NameOf(I);
}

// Gives each test its own folder and a program path inside it, and routes notices to a script
// instead of a dialog. The module range, the module table, the program path and the message
// procedure are global, so whatever a test changes must be undone in TearDown.
class ModuloTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPasta.isValid());
        // The previous procedure is kept for TearDown. With none set, notices reach Script, where
        // they can be answered and inspected.
        FAnterior = nUtilMini::SetMostrarMensagemProc(nullptr);
        nUtil::DefinirArquivoPrograma(Programa());
    }
    void TearDown() override {
        nUtilModulo::FnPerModuloLow = 0;
        nUtilModulo::FnPerModuloHigh = TnPerModuloCount - 1;
        // An empty list brings the built-in names back; without it the table set by the last test
        // would leak into others.
        nUtilModulo::DefinirTabelaModulos({});
        nUtil::ReiniciarProduto();
        nUtilMini::SetMostrarMensagemProc(FAnterior);
        // Checked last, so a test whose scripted notices did not go as expected fails even if its
        // own assertions passed.
        EXPECT_EQ(S(Script.Verify()), "");
    }
    // No file is created at this path; only its ".versioninfo" sidecar is written, and that is
    // what gets read.
    QString Programa() const { return FPasta.path() + QStringLiteral("/ProgramaModulo"); }
    // The version information of Arquivo with its "Modulo" (none when null).
    static void VersionInfo(const QString& Arquivo, const QString& Modulo) {
        QByteArray Texto = "[041604E4]\r\nProductName=Tarnex\r\n";
        // Null and empty differ here: null leaves the line out, while an empty string would still
        // write "Modulo=" with no value.
        if (!Modulo.isNull()) {
            Texto += "Modulo=" + Modulo.toUtf8() + "\r\n";
        }
        testutil::WriteAll(Arquivo + QStringLiteral(".versioninfo"), Texto);
    }
    // The notice expected, answered with its one button; its first line is checked after.
    void EsperarAviso() { Script.ExpectMessage().Answer(mrOk); }
    // Returns a null string when there is no such record, so the caller's comparison fails instead
    // of indexing past the end. It also checks that the notice offered the OK button.
    QString PrimeiraLinhaAviso(std::size_t Indice) const {
        const auto Registros = Script.Records();
        if (Indice >= Registros.size()) {
            return QString();
        }
        EXPECT_TRUE(Registros[Indice].Details.contains(QStringLiteral("mbOK")))
            << S(Registros[Indice].Details);
        return Registros[Indice].Text.section(QStringLiteral("\r\n"), 0, 0);
    }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("modulo-XXXXXX"))};
    // Must stay declared before Guarda, which refers to it: members are destroyed in reverse
    // order, so the guard goes first.
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda{Script};
    nUtilMini::TMostrarMensagemProc FAnterior = nullptr;
};

TEST_F(ModuloTest, TextoParaModulosTakesKnownNamesInAnyCaseAndSkipsTheRest) {
    EXPECT_TRUE(nUtilModulo::TextoParaModulos(QString()).Empty());
    const TnPerModulos Dois =
        nUtilModulo::TextoParaModulos(Nome(0).toUpper() + QStringLiteral(";Desconhecido;") + Nome(3).toLower());
    EXPECT_EQ(Dois, (TnPerModulos{M(0), M(3)}));
    // Empty parts, blanks around names, control characters, a long value, a 200-character name.
    const QString Hostil = QStringLiteral(";; ") + Nome(5) + QStringLiteral(" ;\x01\x02;") + QString(200, u'x') +
                           u';' + QString(64 * 1024, u'M') + u';' + Nome(191);
    // Module 5 is found despite the blank after its name, and 191, placed last, shows that parsing
    // carries on past the control characters and the 64 KB part.
    EXPECT_EQ(nUtilModulo::TextoParaModulos(Hostil), (TnPerModulos{M(5), M(191)}));
    QStringList Todos;
    for (int I = 0; I < TnPerModuloCount; ++I) {
        Todos << Nome(I);
    }
    EXPECT_EQ(nUtilModulo::TextoParaModulos(Todos.join(u';')).Count(), TnPerModuloCount);
}

TEST_F(ModuloTest, PegarModuloAtualReadsTheProgramEveryCallWithinItsRange) {
    struct TCaso {
        QString Modulo;
        int Low, High;
        int Esperado;
    };
    // Low and High are both inclusive: with modules 9 and 4 in the text, 0..191 gives 4, 5..191
    // shuts out 4 and gives 9, 9..9 still gives 9, and 5..8 holds neither and gives 255. No notice
    // is scripted, so a name that is unknown or out of range must stay silent.
    const TCaso Casos[] = {
        {Nome(7), 0, 191, 7},
        {Nome(7).toLower(), 0, 191, 7},
        {QStringLiteral("Desconhecido"), 0, 191, 255},
        // Two names: the first in enumeration order within the range, whatever the text's order.
        {Nome(9) + u';' + Nome(4), 0, 191, 4},
        {Nome(9) + u';' + Nome(4), 5, 191, 9},
        {Nome(9) + u';' + Nome(4), 9, 9, 9},
        {Nome(9) + u';' + Nome(4), 5, 8, 255},
        {Nome(9) + QStringLiteral(";Outro"), 0, 191, 9},
    };
    for (const TCaso& C : Casos) {
        // The sidecar is rewritten for each row, so a module remembered from the first call would
        // fail at the third row.
        VersionInfo(Programa(), C.Modulo);
        nUtilModulo::FnPerModuloLow = Byte(C.Low);
        nUtilModulo::FnPerModuloHigh = Byte(C.High);
        EXPECT_EQ(static_cast<int>(nUtilModulo::PegarModuloAtual()), C.Esperado)
            << S(C.Modulo) << " " << C.Low << ".." << C.High;
    }
}

TEST_F(ModuloTest, WithoutModuloEveryCallShowsTheDeveloperNotice) {
    VersionInfo(Programa(), QString());
    // One expectation for each of the two calls below: the notice is repeated, not shown just once
    // per run.
    EsperarAviso();
    EsperarAviso();
    EXPECT_EQ(nUtilModulo::PegarModuloAtual(), nUtilModulo::ModuloNenhum);
    EXPECT_EQ(nUtilModulo::PegarModuloAtual(), nUtilModulo::ModuloNenhum);
    EXPECT_EQ(S(PrimeiraLinhaAviso(0)), "function PegarModuloAtual: TnPerModulo;");
    EXPECT_EQ(S(PrimeiraLinhaAviso(1)), "function PegarModuloAtual: TnPerModulo;");
    EXPECT_TRUE(Script.Records()[0].Text.contains(QStringLiteral("\"Modulo\"")));

    // Not cached: the value written next is read.
    VersionInfo(Programa(), Nome(2));
    EXPECT_EQ(nUtilModulo::PegarModuloAtual(), M(2));
}

TEST_F(ModuloTest, PegarModulosArquivoReadsTheFileAndNamesItInTheNotice) {
    const QString Pacote = FPasta.path() + QStringLiteral("/pacote.dll");
    VersionInfo(Pacote, Nome(1) + u';' + Nome(190));
    // Unlike PegarModuloAtual, which settles on one module, this returns the whole set named in
    // the file.
    EXPECT_EQ(nUtilModulo::PegarModulosArquivo(Pacote), (TnPerModulos{M(1), M(190)}));

    VersionInfo(Pacote, QString());
    EsperarAviso();
    EXPECT_TRUE(nUtilModulo::PegarModulosArquivo(Pacote).Empty());
    // The heading says PegarModuloAtual here too; the file name inside it tells this notice from
    // the program's own.
    EXPECT_EQ(S(PrimeiraLinhaAviso(0)),
              S("function PegarModuloAtual(_AFileName = '" + Pacote + "': String): TnPerModulo;"));

    // No sidecar at all: the same notice.
    EsperarAviso();
    EXPECT_TRUE(nUtilModulo::PegarModulosArquivo(FPasta.path() + QStringLiteral("/ausente.dll")).Empty());
}

TEST_F(ModuloTest, HostileVersionInformationCrashesNothing) {
    // Control characters, a value of 64 KB and a 200-character name; an oversized sidecar counts
    // as none.
    VersionInfo(Programa(), QStringLiteral("\x01\x7f;") + QString(200, u'n') + u';' + QString(60 * 1024, u'v') +
                                u';' + Nome(11));
    // This sidecar is a little over 60 KB and is read through to its last name. The next one, over
    // 70 KB, is treated as missing and brings the notice back.
    EXPECT_EQ(nUtilModulo::PegarModuloAtual(), M(11));
    testutil::WriteAll(Programa() + QStringLiteral(".versioninfo"),
                       "[041604E4]\r\nModulo=" + QByteArray(70 * 1024, 'x') + "\r\n");
    EsperarAviso();
    EXPECT_EQ(nUtilModulo::PegarModuloAtual(), nUtilModulo::ModuloNenhum);
}

TEST_F(ModuloTest, NamesComeFromTheTableWithoutTheirPrefix) {
    EXPECT_EQ(S(nUtilModulo::PegarNomeModulo(M(0))), S(Nome(0).mid(3)));
    EXPECT_EQ(S(nUtilModulo::PegarNomeModulo(nUtilModulo::ModuloNenhum)), "");
    // 192 lies past the last name and gives an empty text, just as ModuloNenhum does.
    EXPECT_EQ(S(nUtilModulo::PegarNomeModulo(M(192))), "");

    // A table with a code over ten characters and display names of their own.
    QStringList Nomes;
    QStringList Exibicao;
    for (int I = 0; I < TnPerModuloCount; ++I) {
        Nomes << QStringLiteral("nPm") + QString::number(I);
        Exibicao << QStringLiteral("Módulo %1").arg(I);
    }
    Nomes[4] = QStringLiteral("nPmContabilidadeGeral");
    Exibicao[6] = QStringLiteral("Contábil");
    Exibicao[7] = QStringLiteral("Contábil");
    nUtilModulo::DefinirTabelaModulos(Nomes, Exibicao);
    // The short name drops the three-character prefix and is cut to ten characters, so
    // "nPmContabilidadeGeral" becomes "Contabilid"; the code below keeps its full length.
    EXPECT_EQ(S(nUtilModulo::PegarNomeModulo(M(4))), "Contabilid");
    EXPECT_EQ(S(nUtilModulo::PegarCodigoModulo(M(4))), "ContabilidadeGeral");
    // Parsing follows the replaced table and compares the whole name with its prefix, not the
    // shortened form.
    EXPECT_EQ(nUtilModulo::TextoParaModulos(QStringLiteral("NPMCONTABILIDADEGERAL;npm5")), (TnPerModulos{M(4), M(5)}));
    EXPECT_EQ(nUtilModulo::PegarIndiceModulo(QStringLiteral("CONTÁBIL")), M(6));  // the first of two
    EXPECT_EQ(nUtilModulo::PegarIndiceModulo(QStringLiteral("módulo 191")), M(191));
    EXPECT_EQ(nUtilModulo::PegarIndiceModulo(QStringLiteral("Nenhum")), nUtilModulo::ModuloNenhum);
    EXPECT_EQ(nUtilModulo::PegarIndiceModulo(QString()), nUtilModulo::ModuloNenhum);

    nUtilModulo::DefinirTabelaModulos({});
    // With the built-in table back, the display name of a module is again its name without the
    // prefix.
    EXPECT_EQ(nUtilModulo::PegarIndiceModulo(Nome(3).mid(3)), M(3));
}

}  // namespace
