// The reports menu from the report table file: rows per module in menu order, the second report
// format, link rows, cloud visibility, the filter, hostile tables and the additional data.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nMenuRelatorio.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}
// The same name serves as the report's subfolder below Pasta() and as the Apelido of its row, so a
// row and its file only meet when both come from the same number.
QString Sub(int M) {
    return nUtilModulo::PegarNomeModulo(TnPerModulo(M));
}

// One row of the table as the tests write it. Rows are filled by position, so a change in the
// order of these members shifts the values in each braced row below.
struct TLinha {
    int Codigo;
    const char* Nome;
    const char* Caminho;
    int MenuIndex;
    const char* Caption;
    // "1" asks for a separator and ends up as MenuSeparador() on the action, as the BAL10 row
    // shows.
    const char* Separador;
    int Tipo;
    // Codigo of the row whose file a link row uses; the link rows below have Tipo 3. The other
    // rows carry 0.
    int Link;
    QString Apelido;
    int Cloud;
};

class MenuRelatorioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRaiz.isValid());
        nData::Inicializar();
        // The module bounds are global, so the old pair is kept before 0 to 10 replaces it; the
        // tests use modules 1 to 3.
        FLow = nUtilModulo::FnPerModuloLow;
        FHigh = nUtilModulo::FnPerModuloHigh;
        nUtilModulo::FnPerModuloLow = 0;
        nUtilModulo::FnPerModuloHigh = 10;
        // This ProductName is also the end of the file name in Tabela(). Change both together, or
        // the table is written under a name the menu does not look for.
        testutil::WriteAll(FRaiz.path() + QStringLiteral("/Programa.versioninfo"),
                           "[041604E4]\r\nProductName=TarnexMenuRel\r\n");
        nUtil::DefinirArquivoPrograma(FRaiz.path() + QStringLiteral("/Programa"));
        Lista = std::make_unique<TnActionList>();
    }
    void TearDown() override {
        Lista.reset();
        nUtilModulo::FnPerModuloLow = FLow;
        nUtilModulo::FnPerModuloHigh = FHigh;
        // The cloud test leaves this mode switched on and relies on this line to clear it for the
        // tests that follow.
        nUtil::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudComTela, false);
        nUtil::ReiniciarProduto();
    }
    QString Pasta() const { return FRaiz.path() + QStringLiteral("/Rel"); }
    QString Tabela() const { return Pasta() + QStringLiteral("/relatoriosTarnexMenuRel.xml"); }
    void Relatorio(const QString& Rel, const QByteArray& Conteudo = "x") const {
        // Rel may hold subfolders, as in M2/Sub/FUNDO.nrw, so the folder is taken from the whole
        // path and not from the module name.
        QDir().mkpath(QFileInfo(Pasta() + u'/' + Rel).path());
        testutil::WriteAll(Pasta() + u'/' + Rel, Conteudo);
    }
    // The table as our client dataset writes it, columns in lower case.
    void Gravar(std::initializer_list<TLinha> Linhas) const {
        QDir().mkpath(Pasta());
        TnClientDataSet D;
        D.FieldDefs()->Add(QStringLiteral("codigorelatorio"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("nomerelatorio"), ftString, 60);
        D.FieldDefs()->Add(QStringLiteral("codigoproduto"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("codigoaplicativo"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("caminhorelatorio"), ftString, 200);
        D.FieldDefs()->Add(QStringLiteral("menuindex"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("menucaption"), ftString, 100);
        D.FieldDefs()->Add(QStringLiteral("menuseparador"), ftString, 1);
        D.FieldDefs()->Add(QStringLiteral("tiporelatorio"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("linkcodigorelatorio"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("apelidoaplicativo"), ftString, 20);
        D.FieldDefs()->Add(QStringLiteral("visivelnocloud"), ftInteger);
        // The columns come from the definitions above, so these must be complete before the
        // dataset is created.
        D.CreateDataSet();
        for (const TLinha& L : Linhas) {
            // Values go in by position and must follow the order of the field definitions. The
            // constants 1 and 2 fill codigoproduto and codigoaplicativo, which TLinha does not
            // have.
            D.AppendRecord({L.Codigo, QString::fromUtf8(L.Nome), 1, 2, QString::fromUtf8(L.Caminho), L.MenuIndex,
                            QString::fromUtf8(L.Caption), QString::fromUtf8(L.Separador), L.Tipo, L.Link, L.Apelido,
                            L.Cloud});
        }
        D.SaveToFile(Tabela(), dfXMLUTF8);
    }
    // Adds to whatever Lista already holds; a test that wants a fresh result replaces the list
    // first.
    void Montar(const TnPerModulos& Modulos) {
        TnMenuRelatorio::MontarMenuXML(Lista.get(), Pasta() + u'/', TNotifyEvent(), Modulos);
    }
    // "name caption index tipo" per action, in list order.
    std::string Resumo() const {
        QStringList L;
        for (int I = 0; I < Lista->ActionCount(); ++I) {
            // The cast is not checked, so this works for lists that hold nothing but
            // TnActionPower.
            auto* A = dynamic_cast<TnActionPower*>(Lista->Actions(I));
            L << A->Name() + u' ' + A->Caption() + u' ' + QString::number(A->MenuIndex()) + u' ' +
                     QString::number(A->Tipo());
        }
        return S(L.join(u','));
    }

    QTemporaryDir FRaiz{testutil::TempPath(QStringLiteral("menurel-XXXXXX"))};
    std::unique_ptr<TnActionList> Lista;
    // Bounds found by SetUp, put back by TearDown.
    Byte FLow = 0;
    Byte FHigh = 0;
};

TEST_F(MenuRelatorioTest, RowsOfEachModuleInMenuOrderWithTheirFiles) {
    const QString M1 = Sub(1), M2 = Sub(2), M3 = Sub(3);
    Relatorio(M1 + QStringLiteral("/BAL20.nrw"));
    Relatorio(M1 + QStringLiteral("/BAL10.nrw"));
    Relatorio(M1 + QStringLiteral("/BAL10.fr3"));  // .nrw wins
    Relatorio(M1 + QStringLiteral("/SOFR.fr3"));
    Relatorio(M2 + QStringLiteral("/ALVO.nrw"));
    // The file exists, so the module set passed to Montar is what keeps FORA out. ZERO.nrw below
    // does the same for the row of type 0.
    Relatorio(M3 + QStringLiteral("/FORA.nrw"));
    Relatorio(M1 + QStringLiteral("/ZERO.nrw"));
    Gravar({
        {1, "BAL20", "010 Fiscal", 20, "Vinte", "0", 1, 0, M1, 1},
        {2, "BAL10", "010 Fiscal", 10, "Dez", "1", 1, 0, M1, 1},
        {3, "SOFR", "", 30, "Só FR", "0", 2, 0, M1, 1},
        {4, "FALTA", "", 40, "Falta", "0", 1, 0, M1, 1},       // no file
        {5, "ZERO", "", 50, "Zero", "0", 0, 0, M1, 1},         // TipoRelatorio 0
        {6, "FORA", "", 5, "Fora", "0", 1, 0, M3, 1},          // module outside the set
        {7, "ALVO", "020 Outro", 1, "Alvo", "0", 1, 0, M2, 1},
        {8, "LNK", "030 Links", 60, "Atalho", "0", 3, 7, M1, 1},  // link to a row of module 2
        {9, "LNK2", "", 70, "Sem alvo", "0", 3, 99, M1, 1},       // link to no row
        {10, "", "", 80, "Sem nome", "0", 1, 0, M2, 1},
        {11, "LNK3", "", 90, "Alvo sem nome", "0", 3, 10, M1, 1},  // link to a row without a name
        {12, "Sub\\FUNDO", "", 2, "No fundo", "0", 1, 0, M2, 1},  // "\" in a name read as "/"
    });
    Relatorio(M2 + QStringLiteral("/Sub/FUNDO.nrw"));
    Montar(TnPerModulos{TnPerModulo(1), TnPerModulo(2)});
    // Modules come one after the other and MenuIndex sorts within each, so ALVO with index 1
    // follows LNK with index 60. The last number is the action's own Tipo, not the table's: SOFR
    // has 2 in its row and 4 here, LNK has 3 and 0.
    EXPECT_EQ(Resumo(), "actBAL10 Dez 10 0,actBAL20 Vinte 20 0,actSOFR Só FR 30 4,actLNK Atalho 60 0,actALVO Alvo 1 0,"
                        "actSub_FUNDO No fundo 2 0");

    auto* A = dynamic_cast<TnActionPower*>(Lista->FindComponent(QStringLiteral("actBAL10")));
    // The row's path is hung below a fixed first level.
    EXPECT_EQ(S(A->Category()), "100 Relatórios\\010 Fiscal");
    EXPECT_EQ(S(A->NomeArquivo()), S(Pasta() + u'/' + M1 + QStringLiteral("/BAL10.nrw")));
    EXPECT_EQ(S(A->Hint()), S(A->NomeArquivo()));
    EXPECT_EQ(S(A->CaptionName()), "BAL10.nrw");
    EXPECT_TRUE(A->MenuSeparador());
    EXPECT_TRUE(A->CriarMenu());
    EXPECT_TRUE(A->ControlaDireito());
    EXPECT_TRUE(A->CriarHTTP());
    EXPECT_TRUE(A->Enabled());
    EXPECT_EQ(A->ImageIndex(), -1);

    A = dynamic_cast<TnActionPower*>(Lista->FindComponent(QStringLiteral("actLNK")));
    // A link takes its file from the target row, here in the folder of module 2, but keeps its own
    // name, caption, index and menu path.
    EXPECT_EQ(S(A->NomeArquivo()), S(Pasta() + u'/' + M2 + QStringLiteral("/ALVO.nrw")));
    EXPECT_EQ(S(A->Category()), "100 Relatórios\\030 Links");

    // Built twice: the second round's names get free numbers, not a clock.
    Montar(TnPerModulos{TnPerModulo(2)});
    // Module 2's two reports are already in the list. Adding them again would give 8 actions; the
    // count stays at 4 + 2.
    EXPECT_EQ(Lista->ActionCount(), 6) << "equal stamps keep the action there";
}

TEST_F(MenuRelatorioTest, CloudModeLeavesOutRowsNotVisibleThere) {
    const QString M1 = Sub(1);
    Relatorio(M1 + QStringLiteral("/VIS.nrw"));
    // Both files exist, so the two rows differ in what matters only by their last value, 1 against
    // 0.
    Relatorio(M1 + QStringLiteral("/OCULTO.nrw"));
    Gravar({{1, "VIS", "", 1, "Visível", "0", 1, 0, M1, 1}, {2, "OCULTO", "", 2, "Oculto", "0", 1, 0, M1, 0}});
    nUtil::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudComTela, true);
    Montar(TnPerModulos{TnPerModulo(1)});
    EXPECT_EQ(Resumo(), "actVIS Visível 1 0");
    // A server process without interface sees every row.
    Lista = std::make_unique<TnActionList>();
    nUtil::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, true);
    Montar(TnPerModulos{TnPerModulo(1)});
    // Switched off here because TearDown resets CloudComTela alone.
    nUtil::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, false);
    EXPECT_EQ(Resumo(), "actVIS Visível 1 0,actOCULTO Oculto 2 0");
    // The quote in the name is doubled to stay inside the filter's string. The second argument
    // adds the cloud condition; the text is compared exactly, down to the two spaces after AND.
    EXPECT_EQ(S(TnMenuRelatorio::FiltroModulo(QStringLiteral("Ab'c"), true)),
              "APELIDOAPLICATIVO='Ab''c' AND  TIPORELATORIO > 0 AND VISIVELNOCLOUD = 1");
    EXPECT_EQ(S(TnMenuRelatorio::FiltroModulo(M1, false)), S("APELIDOAPLICATIVO='" + M1 + "' AND  TIPORELATORIO > 0"));
}

TEST_F(MenuRelatorioTest, MissingMalformedAndHostileTables) {
    Montar(TnPerModulos{TnPerModulo(1)});  // no table: nothing, silently
    EXPECT_EQ(Lista->ActionCount(), 0);
    QDir().mkpath(Pasta());
    // The XML stops inside the field list. The call must raise and leave the list empty.
    testutil::WriteAll(Tabela(), "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    EXPECT_THROW(Montar(TnPerModulos{TnPerModulo(1)}), Exception);
    EXPECT_EQ(Lista->ActionCount(), 0);
    // Names that would leave the report folder create nothing.
    const QString M1 = Sub(1);
    testutil::WriteAll(FRaiz.path() + QStringLiteral("/SEGREDO.nrw"), "x");
    // Saving replaces the truncated table. With "\" read as "/", two steps up from Rel and the
    // module's folder lead to FRaiz, where SEGREDO.nrw lies.
    Gravar({{1, "..\\..\\SEGREDO", "", 1, "Fuga", "0", 1, 0, M1, 1}});
    Montar(TnPerModulos{TnPerModulo(1)});
    EXPECT_EQ(Lista->ActionCount(), 0);
}

// Works on a plain file path, so it needs neither the fixture's product nor its action list.
TEST(PegarDadoAdicionalRelatorio, ReadsTheParameterValueOrTheTextBlock) {
    QTemporaryDir Pasta(testutil::TempPath(QStringLiteral("dadoadic-XXXXXX")));
    struct TCaso {
        const char* Texto;
        const char* Esperado;
    };
    // Alias and tags match in any case, and a doubled quote comes back as written: 'x''y' gives
    // x''y. A Value after the item's end does not count. An alias outside a parameter item does
    // not stop the text block from being used, so the fifth case gives Z.
    const TCaso Casos[] = {
        {"object X\r\n  object P: TnpqParamItem\r\n    Alias = 'pDadoAdicional'\r\n    Tipo = 1\r\n    Value = 'ABC'\r\n  end\r\nend\r\n",
         "ABC"},
        {"object P: TnpqParamItem\r\n  alias = 'PDADOADICIONAL'\r\n  value = 'x''y'\r\nend", "x''y"},
        {"object P: TnpqParamItem\r\n  Alias = 'pDadoAdicional'\r\nend\r\nValue = 'tarde'\r\n", ""},
        {"texto {InfoAdic}XY{/infoadic} resto", "XY"},
        {"Alias = 'pDadoAdicional' solto\r\n{infoadic}Z{/infoadic}", "Z"},
        {"nada aqui", ""},
        {"   \r\n  ", ""},
    };
    int N = 0;
    for (const TCaso& C : Casos) {
        // A new file for each case: r1.nrw, r2.nrw and so on.
        const QString Arquivo = Pasta.path() + QStringLiteral("/r%1.nrw").arg(++N);
        testutil::WriteAll(Arquivo, C.Texto);
        EXPECT_EQ(S(TnMenuRelatorio::PegarDadoAdicionalRelatorio(Arquivo)), C.Esperado) << C.Texto;
    }
    // A missing file gives an empty text, the same as a file without the data, and does not raise.
    EXPECT_EQ(S(TnMenuRelatorio::PegarDadoAdicionalRelatorio(Pasta.path() + QStringLiteral("/falta.nrw"))), "");
}

}  // namespace
