// The record filter dialog over CLIENTE on embedded Firebird and PostgreSQL: the frames of the
// module's fields, the texts kept in the per-program ini between runs, the condition appended to
// the filter and run on the server (and as the dataset's filter), cancelling, "Limpar", typed
// quotes, a shown frame beside a selection module.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmDlgFiltro_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/IniFile.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Params.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using cadastroteste::TTipoBanco;

// Giving std::string to the EXPECT macros lets them compare with plain literals and print the text
// when a check fails.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

class FrmDlgFiltroTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<TTipoBanco> {
protected:
    // Runs once before the tests of the suite, so the forms and the frames are registered before a
    // dialog is created.
    static void SetUpTestSuite() {
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        // An ini left by an earlier run would fill the frames with its texts, so each test starts
        // without one.
        ApagarIni();
        DM = std::make_unique<cadastroteste::TdmCadCliente>();
        // The module's name is the first half of the ini section: "dmCadCliente" gives
        // "dmCadCliente.Filtro", the section Lido reads.
        DM->SetName(QStringLiteral("dmCadCliente"));
        CDS = DM->nClientDataSet;
        CDS->Open();
    }
    void TearDown() override {
        DM.reset();
        ApagarIni();
        testutil::TScriptedFixture::TearDown();
    }
    // The ini is opened only to learn its file name. When there is no file yet, the remove does
    // nothing and its result is ignored.
    static void ApagarIni() { QFile::remove(nUtilArquivo::AbrirIniPrograma()->FileName()); }
    // The default "-" tells a key that is missing from one kept with an empty text, which reads
    // back as "".
    static QString Lido(const QString& Chave) {
        return nUtilArquivo::AbrirIniPrograma()->ReadString(QStringLiteral("dmCadCliente.Filtro"), Chave,
                                                            QStringLiteral("-"));
    }
    static TnFrmDlgFiltro* Dialogo(TModalWindow& W) {
        auto* Dlg = dynamic_cast<TnFrmDlgFiltro*>(&W);
        EXPECT_NE(Dlg, nullptr);
        return Dlg;
    }
    // Field names are compared without case because Firebird reports unquoted names in upper case
    // and PostgreSQL in lower case. A missing frame records a failure and gives null.
    static TnFraControle* Quadro(TnFrmDlgFiltro* Dlg, const char* Campo) {
        for (TControl* C : nGanchosFrame::FramesDe(Dlg->nScrollBox)) {
            auto* F = dynamic_cast<TnFraControle*>(C);
            if (F != nullptr && F->Field() != nullptr && F->Field()->FieldName().compare(QLatin1String(Campo), Qt::CaseInsensitive) == 0) {
                return F;
            }
        }
        ADD_FAILURE() << "no frame for " << Campo;
        return nullptr;
    }
    // The dialog comes; Acao types into it, then Resultado closes it.
    void Esperar(std::function<void(TnFrmDlgFiltro*)> Acao, TModalResult Resultado) {
        // This only queues the script, so Esperar has to come before the Filtrar call whose modal
        // window it serves.
        Script.ExpectModal().Do([Acao, Resultado](TModalWindow& W) {
            TnFrmDlgFiltro* Dlg = Dialogo(W);
            // The ASSERT leaves only this lambda, not the test that queued it.
            ASSERT_NE(Dlg, nullptr);
            Acao(Dlg);
            (Resultado == mrOk ? Dlg->nBtnOk : Dlg->nBtnCancel)->Click();
        });
    }
    // Filtro goes in and out: the dialog's condition is added to what it holds. ModoSQL chooses
    // between a condition for the server (true) and one for the dataset's Filter (false).
    bool Filtrar(QString& Filtro, bool ModoSQL) {
        return nFrmDlgFiltro_U::ShowFiltro(CDS, Filtro, ModoSQL, {});
    }
    // The codes of CLIENTE the condition selects on the server.
    QStringList NoServidor(const QString& Condicao) const {
        // The query has its own connection, apart from the module's dataset. Condicao goes
        // straight after "where", so it must be neither empty nor begin with " and".
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(
            Banco.Banco.Texto(QStringLiteral("select CODIGO from {s}CLIENTE where %1 order by CODIGO").arg(Condicao)));
        Q.Open();
        QStringList Codigos;
        for (; !Q.Eof(); Q.Next()) {
            Codigos << Q.Fields()->Fields(0)->AsString();
        }
        return Codigos;
    }

    // Built together with the fixture, so the database is there before SetUp creates and opens the
    // module.
    cadastroteste::TBanco Banco{GetParam()};
    std::unique_ptr<cadastroteste::TdmCadCliente> DM;
    // Points into DM and owns nothing; it is good from SetUp until TearDown frees the module.
    TnClientDataSet* CDS = nullptr;
};

TEST_P(FrmDlgFiltroTest, AnAcceptedFilterRunsOnTheServerAndItsTextsComeBackNextTime) {
    Esperar(
        [](TnFrmDlgFiltro* Dlg) {
            EXPECT_EQ(S(Dlg->Caption()), "Filtro Clientes");
            EXPECT_EQ(S(Dlg->nBtnClear->Caption()), "Limpar");
            Quadro(Dlg, "NOME")->SetText(QStringLiteral("i"));
            Quadro(Dlg, "UF")->SetText(QStringLiteral("SP"));
        },
        mrOk);
    // Starting from an empty filter, the condition must come without the leading " and" that joins
    // it to an earlier one.
    QString Filtro;
    ASSERT_TRUE(Filtrar(Filtro, true));
    ASSERT_FALSE(Filtro.isEmpty());
    EXPECT_FALSE(Filtro.startsWith(QStringLiteral(" and"))) << S(Filtro);
    // "SP" alone selects 1 and 2; the "i" looked for in NOME narrows that to 2, so both frames
    // must have taken part.
    EXPECT_EQ(NoServidor(Filtro), QStringList{QStringLiteral("2")});
    // Every frame's text is kept, the empty ones too.
    EXPECT_EQ(S(Lido(QStringLiteral("NOME"))), "i");
    EXPECT_EQ(S(Lido(QStringLiteral("UF"))), "SP");
    EXPECT_EQ(S(Lido(QStringLiteral("CODIGO"))), "");
    EXPECT_EQ(S(Lido(QStringLiteral("CPF"))), "");

    // The next run shows them; the condition goes after what the filter held.
    Esperar(
        [](TnFrmDlgFiltro* Dlg) {
            EXPECT_EQ(S(Quadro(Dlg, "NOME")->Text()), "i");
            EXPECT_EQ(S(Quadro(Dlg, "UF")->Text()), "SP");
            // UF has to be emptied here: record 3 is not in SP, so the restored text would leave
            // no record beyond code 2.
            Quadro(Dlg, "UF")->SetText(QString());
        },
        mrOk);
    QString Composto = QStringLiteral("CODIGO > 2");
    ASSERT_TRUE(Filtrar(Composto, true));
    EXPECT_TRUE(Composto.startsWith(QStringLiteral("CODIGO > 2 and "))) << S(Composto);
    // "CODIGO > 2" and the "i" kept for NOME both hold for record 3 alone.
    EXPECT_EQ(NoServidor(Composto), QStringList{QStringLiteral("3")});
    EXPECT_EQ(S(Lido(QStringLiteral("UF"))), "");
}

TEST_P(FrmDlgFiltroTest, TheDatasetFilterModeSelectsTheLoadedRecords) {
    Esperar([](TnFrmDlgFiltro* Dlg) { Quadro(Dlg, "UF")->SetText(QStringLiteral("SP")); }, mrOk);
    QString Filtro;
    ASSERT_TRUE(Filtrar(Filtro, false));
    // The filter text selects nothing until SetFiltered turns it on; RecordCount then counts just
    // the matching records, the two from SP.
    CDS->SetFilter(Filtro);
    CDS->SetFiltered(true);
    EXPECT_EQ(CDS->RecordCount(), 2) << S(Filtro);
}

TEST_P(FrmDlgFiltroTest, CancellingLeavesFilterAndIniAlone) {
    // An accepted run first puts "Ana" in the ini, so that a cancelled "Bia" would show if it were
    // written.
    Esperar([](TnFrmDlgFiltro* Dlg) { Quadro(Dlg, "NOME")->SetText(QStringLiteral("Ana")); }, mrOk);
    QString Filtro;
    ASSERT_TRUE(Filtrar(Filtro, true));
    Esperar([](TnFrmDlgFiltro* Dlg) { Quadro(Dlg, "NOME")->SetText(QStringLiteral("Bia")); }, mrCancel);
    QString Antes = QStringLiteral("UF = 'SP'");
    EXPECT_FALSE(Filtrar(Antes, true));
    EXPECT_EQ(S(Antes), "UF = 'SP'");
    EXPECT_EQ(S(Lido(QStringLiteral("NOME"))), "Ana");
}

TEST_P(FrmDlgFiltroTest, LimparEmptiesEveryFrameAndAnEmptyFilterAddsNothing) {
    Esperar([](TnFrmDlgFiltro* Dlg) { Quadro(Dlg, "NOME")->SetText(QStringLiteral("Ana")); }, mrOk);
    QString Filtro;
    ASSERT_TRUE(Filtrar(Filtro, true));
    Esperar(
        [](TnFrmDlgFiltro* Dlg) {
            EXPECT_EQ(S(Quadro(Dlg, "NOME")->Text()), "Ana");
            // Limpar now has two kinds of text to empty: "Ana", restored from the ini, and "RJ",
            // just typed.
            Quadro(Dlg, "UF")->SetText(QStringLiteral("RJ"));
            Dlg->nBtnClear->Click();
            for (TControl* C : nGanchosFrame::FramesDe(Dlg->nScrollBox)) {
                EXPECT_EQ(S(dynamic_cast<TnFraControle*>(C)->Text()), "");
            }
        },
        mrOk);
    QString Vazio = QStringLiteral("UF = 'SP'");
    // OK with every frame empty still returns true, and the filter keeps its text with no dangling
    // " and " after it.
    ASSERT_TRUE(Filtrar(Vazio, true));
    EXPECT_EQ(S(Vazio), "UF = 'SP'");
    EXPECT_EQ(S(Lido(QStringLiteral("NOME"))), "");
}

TEST_P(FrmDlgFiltroTest, TypedQuotesStayInsideTheLiteral) {
    // If the first quote ended the literal, the rest would read as an "or" that holds for every
    // record. As plain text it matches no name, hence the empty list.
    Esperar([](TnFrmDlgFiltro* Dlg) { Quadro(Dlg, "NOME")->SetText(QStringLiteral("1' or '1'='1")); }, mrOk);
    QString Filtro;
    ASSERT_TRUE(Filtrar(Filtro, true));
    EXPECT_EQ(NoServidor(Filtro), QStringList()) << S(Filtro);
}

// The selection's parameters the test hands out.
TParams* ParametrosSelecao = nullptr;

// With a selection module, a frame shown keeps reading the kept text, not the selection's
// parameter of its dictionary name (that is for hidden frames, which the factory does not make for
// hidden fields in filter mode).
TEST_P(FrmDlgFiltroTest, AShownFrameReadsTheKeptTextEvenWithASelectionModule) {
    TParams Selecao;
    Selecao.CreateParam(ftString, QStringLiteral("UFSelecao"), ptInput)->SetValue(QStringLiteral("RJ"));
    ParametrosSelecao = &Selecao;
    // The hook and the connection module below are global, so the values found here are kept and
    // put back before the locals they point to are destroyed.
    const auto Anterior = nUtilForm::GanchoParametrosSelecao.Atual();
    nUtilForm::GanchoParametrosSelecao.Definir([](TnDM*) { return ParametrosSelecao; });
    auto* ConexaoAnterior = nDMConexao_U::nDMConexao;
    TnDMConexao Conexao;
    nDMConexao_U::nDMConexao = &Conexao;
    TnDM ModuloSelecao;
    Conexao.SetDMSelecao(&ModuloSelecao);
    // UF now has the same dictionary name as the parameter holding "RJ", while the ini holds "SP".
    // The text in the frame therefore tells which of the two was read.
    nClientDataSet_U::DefinicaoDe(CDS->FieldByName(QStringLiteral("UF")))->SetDicionario(QStringLiteral("UFSelecao"));
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteString(QStringLiteral("dmCadCliente.Filtro"), QStringLiteral("UF"), QStringLiteral("SP"));
        nUtilArquivo::GravarIni(*Ini);
    }
    Esperar([](TnFrmDlgFiltro* Dlg) { EXPECT_EQ(S(Quadro(Dlg, "UF")->Text()), "SP"); }, mrOk);
    QString Filtro;
    // The result is kept and asserted only after the globals are restored: a failing ASSERT
    // returns at once and would leave them pointing at destroyed locals.
    const bool Aceito = Filtrar(Filtro, true);
    Conexao.SetDMSelecao(nullptr);
    nDMConexao_U::nDMConexao = ConexaoAnterior;
    nUtilForm::GanchoParametrosSelecao.Definir(Anterior);
    ASSERT_TRUE(Aceito);
    // Codes 1 and 2 are the records from SP; the parameter's "RJ" would have selected others.
    EXPECT_EQ(NoServidor(Filtro), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// Each test runs once for each database, with the type's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmDlgFiltroTest,
                         ::testing::Values(TTipoBanco::FirebirdEmbutido, TTipoBanco::PostgreSQL),
                         cadastroteste::NomeTipo);

}  // namespace
