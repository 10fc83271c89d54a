// Report code written in the code editor frame, saved (Windows-1252), compiled with the real fpc
// and run by the engine on VENDAS in embedded Firebird: texts with accents in the code's literals
// reach the printed page unchanged, and loading the library leaves the program's C locale alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <memory>
#include <string>

#include "TarnexPaths.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "designer/nFraCompArquivo_U.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/designer/CodeFrameText.h"
#include "tests/report/ReportRunFixture.h"

namespace {

using runtest::S;

// The detail (section 8) once per case, its "Cliente" label set by the code: a plain literal, a
// literal joined to a number, a literal joined to a text read back from the engine. With
// TipoRelatorio "falhar" the code raises instead.
const char* const cCodigo =
    "library relmod;\n"
    "uses SysUtils, nrwCodigoRelatorio;\n"
    "procedure Corpo(Report: TnrwRelatorio);\n"
    "begin\n"
    "  if Report.DelphiObjProperty('Report', 'TipoRelatorio') = 'falhar' then\n"
    "    raise Exception.Create('Não há página');\n"
    "  Report.TabFirst;\n"
    "  Report.DelphiObjCaption['Cliente'] := 'Página';\n"
    "  Report.DelphiPrintSection(8);\n"
    "  Report.DelphiObjCaption['Cliente'] := 'Página ' + IntToStr(2);\n"
    "  Report.DelphiPrintSection(8);\n"
    "  Report.DelphiObjCaption['Cliente'] := 'Início: ' + Report.DelphiObjCaption['Cliente'];\n"
    "  Report.DelphiPrintSection(8);\n"
    "end;\n"
    "function Imprimir(Handle: Int32; Api: PnrwApi): Int32; cdecl;\n"
    "begin\n"
    "  Result := ExecutarRelatorio(Handle, Api, Corpo);\n"
    "end;\n"
    "exports Imprimir;\n"
    "end.\n";

class CodeFrameReport : public runtest::ReportRunFixture {
protected:
    QTemporaryDir Pasta{QDir::tempPath() + QStringLiteral("/fontes-XXXXXX")};
    QTemporaryDir Unidade{QDir::tempPath() + QStringLiteral("/sdk-XXXXXX")};
    std::unique_ptr<TForm> Janela;
    TnFraCompArquivo* Fra = nullptr;

    void SetUp() override {
        ReportRunFixture::SetUp();
        const QString Sdk = Unidade.path() + u'/';
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARNEX_SDK_DIR "/nrwCodigoRelatorio.pas"),
                                Sdk + QStringLiteral("nrwCodigoRelatorio.pas")));
        nFraCompilador_U::DefinirDirUnidadeRelatorio(Sdk);
        Janela = std::make_unique<TForm>(nullptr);
        Janela->SetBounds(0, 0, 700, 500);
        Fra = new TnFraCompArquivo(Janela.get());
        Fra->SetParent(Janela.get());
        Fra->SetAlign(alClient);
        Fra->SetDirBaseFontes(Pasta.path() + u'/');
        nUtilArquivo::AbrirArquivoProc.Definir([](const QString&) {});
    }
    void TearDown() override {
        nUtilArquivo::ResetarGanchosArquivo();
        nFraCompilador_U::DefinirDirUnidadeRelatorio(QString());
        Janela.reset();
        ReportRunFixture::TearDown();
    }
};

TEST_P(CodeFrameReport, AccentedLiteralsOfTheEditorsCodePrintUnchanged) {
    const QString Dir = Pasta.path() + u'/';
    {
        QFile F(Dir + QStringLiteral("relmod.dpr"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("library relmod;\nend.\n");
    }
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    codeframetest::EscreverNoEditor(*Fra, QString::fromUtf8(cCodigo));
    ASSERT_EQ(S(Fra->nPageControl->Pages(0)->Caption()), "relmod.dpr*");
    ASSERT_TRUE(Fra->SalvarArquivo());
    {
        // Saved in Windows-1252: "á" is the single byte E1.
        QFile F(Dir + QStringLiteral("relmod.dpr"));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_TRUE(F.readAll().contains("'P\xe1gina'"));
    }
    Fra->ActCompilar->Execute();
    ASSERT_FALSE(Fra->nPanelErro->Visible()) << S(Fra->nListBox->Items()->Text());

    TStringList Folders;
    Folders.Add(Dir);
    Model.SetDirBaseDLL(&Folders);
    const auto Carregar = [&](const QString& Acao) {
        R = std::make_unique<TnrwReport>();
        Load(QStringLiteral("Listagem.nrw"));
        R->SetDllName(Fra->NomeGerado());
        R->SetTipoRelatorio(Acao);
    };
    // Loading the library leaves the program's C locale as it was, even when it differs from the
    // one the environment names.
    const std::string Ambiente = std::setlocale(LC_ALL, nullptr);
    const char* Outro = Ambiente == "C" ? "C.UTF-8" : "C";
    ASSERT_NE(std::setlocale(LC_ALL, Outro), nullptr);
    Carregar(QString());
    const bool Rodou = R->Execute(QString());
    const std::string Depois = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, Ambiente.c_str());
    EXPECT_EQ(Depois, Outro);
    ASSERT_TRUE(Rodou);
    const std::vector<printtest::TPagina> P = Pages();
    ASSERT_EQ(P.size(), 1u);
    QStringList Impressos;
    for (const QString& T : Texts(P[0])) {
        if (T.startsWith(u'P') || T.startsWith(u'I'))
            Impressos << T;
    }
    // The three details, then the layout's own page footer.
    EXPECT_EQ(S(Impressos.join(u'|')), "Página|Página 2|Início: Página 2|Página 1 de 1");

    // The code's exception message comes back as the run's error.
    Carregar(QStringLiteral("falhar"));
    try {
        R->Execute(QString());
        ADD_FAILURE() << "no error";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "Não há página");
    }
}

INSTANTIATE_TEST_SUITE_P(Firebird, CodeFrameReport, ::testing::Values(tresbancos::TBanco::Firebird),
                         [](const auto&) { return std::string("Firebird"); });

}  // namespace
