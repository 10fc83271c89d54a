// The paged dialog base and the bulk-maintenance dialog over CLIENTE on embedded Firebird and
// PostgreSQL: what OK and Cancel leave in the per-program ini, the field list (labels, keys and
// required fields fixed, whole-name selection), the menu's three commands, the refused OK, and
// the filter texts kept for next time and run on the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QStringList>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmDlgManut_U.h"
#include "forms/nFrmDlgPageControl_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/IniFile.h"
#include "platform/db/FDQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using cadastroteste::TTipoBanco;

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The window gets the activation the desktop would give it.
void Ativar(TModalWindow& W) {
    // sendEvent delivers at once and does not take the event over, so it can live on the stack and
    // its handlers have finished when Ativar returns.
    QEvent E(QEvent::WindowActivate);
    QApplication::sendEvent(W.ModalWidget(), &E);
}

void ApagarIni() {
    QFile::remove(nUtilArquivo::AbrirIniPrograma()->FileName());
}

// As the default is "-", a missing key and a key with an empty text give different results.
QString Lido(const QString& Secao, const QString& Chave) {
    return nUtilArquivo::AbrirIniPrograma()->ReadString(Secao, Chave, QStringLiteral("-"));
}

// A descendant that writes one key and counts the page control's change handler.
class TDlgTeste : public TnFrmDlgPageControl {
public:
    using TnFrmDlgPageControl::TnFrmDlgPageControl;
    // Apagar belongs to the caller and decides whether the section is erased. Writing a key also
    // sets it to false, or the new value would go with the section; with Escrever off it stays as
    // it came.
    void GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar) override {
        if (Escrever) {
            Ini.WriteString(Secao, QStringLiteral("Chave"), QStringLiteral("valor"));
            Apagar = false;
        }
    }
    void Configurar() override { ++Configurados; }
    bool Escrever = true;
    int Configurados = 0;
};

class FrmDlgPageControlTest : public testutil::TScriptedFixture {
protected:
    // Section X starts with the key "Antigo", so a test can tell a section left alone from one
    // that was erased.
    void SetUp() override {
        ApagarIni();
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteString(QStringLiteral("X"), QStringLiteral("Antigo"), QStringLiteral("1"));
        nUtilArquivo::GravarIni(*Ini);
    }
    void TearDown() override {
        ApagarIni();
        testutil::TScriptedFixture::TearDown();
    }
    // cfgX shown modally; Botao closes it.
    void Mostrar(TnFrmDlgPageControl& Dlg, const QString& Botao) {
        // The script is queued before ShowModal, which returns only once the button clicked here
        // has closed the window.
        Script.ExpectModal().Do([Botao](TModalWindow& W) {
            Ativar(W);
            TLiveWindow(W).Click(Botao);
        });
        // The ini section is the name without its first three letters: "cfgX" gives "X".
        Dlg.SetName(QStringLiteral("cfgX"));
        Dlg.ShowModal();
    }
};

TEST_F(FrmDlgPageControlTest, CancelWritesNothingAndOkWritesTheSectionNamedWithoutThePrefix) {
    TDlgTeste Dlg;
    Mostrar(Dlg, QStringLiteral("nBtnCancel"));
    EXPECT_EQ(S(Lido(QStringLiteral("X"), QStringLiteral("Antigo"))), "1");
    // "-" shows that the key was not written at all, although the descendant would have written it
    // on OK.
    EXPECT_EQ(S(Lido(QStringLiteral("X"), QStringLiteral("Chave"))), "-");

    // The same dialog object is shown again, this time closed with OK.
    Mostrar(Dlg, QStringLiteral("nBtnOk"));
    EXPECT_EQ(S(Lido(QStringLiteral("X"), QStringLiteral("Chave"))), "valor");
    // "fgX" is what cutting only one letter from "cfgX" would give, so nothing may be found there.
    EXPECT_EQ(S(Lido(QStringLiteral("fgX"), QStringLiteral("Chave"))), "-");
}

TEST_F(FrmDlgPageControlTest, TheBaseConfirmedWithOkErasesItsSection) {
    // The base does not turn Apagar off, so OK removes section X, which SetUp had filled.
    TnFrmDlgPageControl Dlg;
    Mostrar(Dlg, QStringLiteral("nBtnOk"));
    EXPECT_FALSE(nUtilArquivo::AbrirIniPrograma()->SectionExists(QStringLiteral("X")));
}

TEST_F(FrmDlgPageControlTest, ShowingActivatesTheFirstPageAndRunsTheChangeHandlerOnce) {
    TDlgTeste Dlg;
    // Both sheets are owned by the dialog, which frees them.
    auto* P1 = new TTabSheet(&Dlg);
    P1->SetPageControl(Dlg.nPageControl);
    auto* P2 = new TTabSheet(&Dlg);
    P2->SetPageControl(Dlg.nPageControl);
    // The second page is made active first, so that showing the dialog has a page to leave.
    // OnChange is assigned only afterwards, so this step is not counted.
    Dlg.nPageControl->SetActivePage(P2);
    int Mudancas = 0;
    Dlg.nPageControl->OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Dlg.nPageControl);
        ++Mudancas;
    };
    Script.ExpectModal().Do([&](TModalWindow& W) {
        Ativar(W);
        // The activation sent just above has already been handled, so the first page is active and
        // the handler has run once when these checks are made.
        EXPECT_EQ(Dlg.nPageControl->ActivePage(), P1);
        EXPECT_EQ(Mudancas, 1);
        TLiveWindow(W).Click(QStringLiteral("nBtnCancel"));
    });
    Dlg.ShowModal();
    // Closing with Cancel must not run the handler a second time.
    EXPECT_EQ(Mudancas, 1);
    EXPECT_GE(Dlg.Configurados, 1);
}

class FrmDlgManutTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<TTipoBanco> {
protected:
    // Forms and frames are registered once for the suite, before NovoDialogo creates a dialog.
    static void SetUpTestSuite() {
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        ApagarIni();
        // COD beside CODIGO: a stored "CODIGO;" must not select it.
        cadastroteste::SQLCliente =
            Banco.Banco.Texto(QStringLiteral("select c.*, c.UF as COD from {s}CLIENTE c order by c.CODIGO"));
        // The module is created after SQLCliente is set, so that its dataset opens with the extra
        // COD column.
        DM = std::make_unique<cadastroteste::TdmCadCliente>();
        DM->SetName(QStringLiteral("dmCadCliente"));
        DM->nClientDataSet->Open();
        // These three changes give the list its special cases: CPF becomes required and so fixed,
        // NOME gets a label unlike its field name, and ATIVO is hidden and stays out of the list.
        // They are made before a dialog is given the module.
        DM->nClientDataSet->FieldByName(QStringLiteral("CPF"))->SetRequired(true);
        DM->nClientDataSet->FieldByName(QStringLiteral("NOME"))->SetDisplayLabel(QStringLiteral("Nome do cliente"));
        DM->nClientDataSet->FieldByName(QStringLiteral("ATIVO"))->SetVisible(false);
    }
    void TearDown() override {
        DM.reset();
        ApagarIni();
        testutil::TScriptedFixture::TearDown();
    }
    std::unique_ptr<TnFrmDlgManut> NovoDialogo() {
        auto Dlg = std::make_unique<TnFrmDlgManut>();
        // Cutting three letters from this name gives "utfrmCliente", the section where the
        // selection is kept under "Manut". The filter texts go to a section named after the
        // module, "dmCadCliente.FiltroManut".
        Dlg->SetName(QStringLiteral("manutfrmCliente"));
        // The dialog borrows the module. The tests hold their dialogs as locals, so these are gone
        // before TearDown frees DM.
        Dlg->SetnDMClientDataSet(DM.get());
        return Dlg;
    }
    // A field has the same position in ListaManut as its row in nListManut, so the result serves
    // for Checked and SetChecked. A field not in the list gives -1.
    static Integer Item(TnFrmDlgManut& Dlg, const char* Campo) {
        for (Integer I = 0; I < Dlg.ListaManut().size(); ++I) {
            if (Dlg.ListaManut().at(I).compare(QLatin1String(Campo), Qt::CaseInsensitive) == 0) {
                return I;
            }
        }
        return -1;
    }
    // A field without a frame gives null and records no failure; the caller decides whether that
    // matters.
    static TnFraControle* Quadro(TnFrmDlgManut& Dlg, const char* Campo) {
        for (TControl* C : nGanchosFrame::FramesDe(Dlg.nScrollBoxFiltro)) {
            auto* F = dynamic_cast<TnFraControle*>(C);
            if (F != nullptr && F->Field() != nullptr &&
                F->Field()->FieldName().compare(QLatin1String(Campo), Qt::CaseInsensitive) == 0) {
                return F;
            }
        }
        return nullptr;
    }
    // Shows the dialog; Acao works on it and closes it.
    void Mostrar(TnFrmDlgManut& Dlg, std::function<void(TnFrmDlgManut&)> Acao) {
        // Dlg can be captured by reference because the script runs inside the ShowModal call
        // below.
        Script.ExpectModal().Do([&Dlg, Acao](TModalWindow& W) {
            Ativar(W);
            Acao(Dlg);
        });
        Dlg.ShowModal();
    }
    // CLIENTE has the alias c here as in the fixture's select, so a condition resolves with or
    // without "c." before its fields. An empty condition would leave "where" with nothing after
    // it.
    QStringList NoServidor(const QString& Condicao) const {
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(Banco.Banco.Texto(
            QStringLiteral("select c.CODIGO from {s}CLIENTE c where %1 order by c.CODIGO").arg(Condicao)));
        Q.Open();
        QStringList Codigos;
        for (; !Q.Eof(); Q.Next()) {
            Codigos << Q.Fields()->Fields(0)->AsString();
        }
        return Codigos;
    }

    cadastroteste::TBanco Banco{GetParam()};
    std::unique_ptr<cadastroteste::TdmCadCliente> DM;
};

TEST_P(FrmDlgManutTest, TheFieldListShowsLabelsWithKeysAndRequiredFieldsFixed) {
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        // The selection is stored as field names, each followed by a semicolon.
        Ini->WriteString(QStringLiteral("utfrmCliente"), QStringLiteral("Manut"), QStringLiteral("CODIGO;"));
        nUtilArquivo::GravarIni(*Ini);
    }
    auto Dlg = NovoDialogo();
    Mostrar(*Dlg, [](TnFrmDlgManut& D) {
        EXPECT_EQ(S(D.Caption()), "Manutenção: Clientes");
        ASSERT_EQ(D.nPageControl->PageCount(), 2);
        EXPECT_EQ(S(D.nPageControl->Pages(0)->Caption()), "Filtro para Manutenção (&1)");
        EXPECT_EQ(S(D.nPageControl->Pages(1)->Caption()), "Campos para manutenção (&2)");
        EXPECT_EQ(D.nPageControl->ActivePageIndex(), 0);
        // Visible non-lookup fields, by label; ATIVO is hidden.
        EXPECT_EQ(S(D.ListaManut().join(u',').toUpper()), "CODIGO,NOME,CPF,UF,FOTO,COD");
        EXPECT_EQ(S(D.nListManut->Items()->Strings(1)), "Nome do cliente");
        // COD is the start of the stored "CODIGO;", so a plain text search would check it too. CPF
        // is not stored at all and is checked only because it is required.
        const Integer Codigo = Item(D, "CODIGO"), Cod = Item(D, "COD"), Cpf = Item(D, "CPF"), Uf = Item(D, "UF");
        EXPECT_TRUE(D.nListManut->Checked(Codigo));
        EXPECT_FALSE(D.nListManut->Checked(Cod)) << "COD is not CODIGO";
        EXPECT_TRUE(D.nListManut->Checked(Cpf));
        EXPECT_FALSE(D.nListManut->Checked(Uf));
        // Fixed rows, the key and the required field, are disabled and drawn apart: red is checked
        // on CODIGO and bold on CPF, with UF as the ordinary row.
        EXPECT_FALSE(D.nListManut->ItemEnabled(Codigo));
        EXPECT_FALSE(D.nListManut->ItemEnabled(Cpf));
        EXPECT_TRUE(D.nListManut->ItemEnabled(Uf));
        EXPECT_EQ(D.CorItem(Codigo), QColor(Qt::red));
        EXPECT_EQ(D.CorItem(Uf), QColor(Qt::black));
        EXPECT_TRUE(D.NegritoItem(Cpf));
        EXPECT_FALSE(D.NegritoItem(Uf));

        // A click on a fixed item leaves it checked; the menu commands reach every item.
        QListWidget* L = D.nListManut->ListWidget();
        EXPECT_FALSE(L->item(Codigo)->flags() & Qt::ItemIsEnabled);
        // Being fixed stops the user's click, not the command: CODIGO goes from checked to
        // unchecked and UF the other way.
        D.menInverterSeleo->Click();
        EXPECT_FALSE(D.nListManut->Checked(Codigo));
        EXPECT_TRUE(D.nListManut->Checked(Uf));
        D.menMarcarTodos->Click();
        EXPECT_TRUE(D.nListManut->Checked(Cod));
        // This leaves even the fixed fields unchecked, the state in which OK is refused.
        D.menDesmarcarTodos->Click();
        EXPECT_EQ(D.CamposMarcados().size(), 0);
        EXPECT_TRUE(D.nListManut->Checked(Codigo) == false && D.nListManut->Checked(Cpf) == false);
        D.nBtnCancel->Click();
    });
}

TEST_P(FrmDlgManutTest, OkNeedsACheckedFieldThenKeepsTheSelectionAndTheFilterTexts) {
    auto Dlg = NovoDialogo();
    Mostrar(*Dlg, [this](TnFrmDlgManut& D) {
        D.menDesmarcarTodos->Click();
        // The exception raised by OK comes out through Click, so the line after it is reached only
        // if the dialog accepted an empty selection.
        try {
            D.nBtnOk->Click();
            ADD_FAILURE() << "OK closed without a field";
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()),
                      "É necessário selecionar pelo menos um campo para efetuar a manutenção dos valores.");
        }
        EXPECT_TRUE(D.Visible());
        // Nothing was written by the refused OK: the key still gives the default "-".
        EXPECT_EQ(S(Lido(QStringLiteral("utfrmCliente"), QStringLiteral("Manut")).toUpper()), "-");
        // UF is checked before NOME, yet "NOME;UF;" is stored: the order is that of the list, not
        // of the clicks. CODIGO and CPF stay out because they were unchecked above and not checked
        // again.
        D.nListManut->SetChecked(Item(D, "UF"), true);
        D.nListManut->SetChecked(Item(D, "NOME"), true);
        ASSERT_NE(Quadro(D, "UF"), nullptr);
        Quadro(D, "UF")->SetText(QStringLiteral("SP"));
        D.nBtnOk->Click();
    });
    EXPECT_EQ(Dlg->ModalResult(), mrOk);
    // Upper case evens out the field names, which PostgreSQL reports in lower case.
    EXPECT_EQ(S(Lido(QStringLiteral("utfrmCliente"), QStringLiteral("Manut")).toUpper()), "NOME;UF;");
    EXPECT_EQ(S(Lido(QStringLiteral("dmCadCliente.FiltroManut"), QStringLiteral("UF"))), "SP");
    EXPECT_EQ(S(Lido(QStringLiteral("dmCadCliente.FiltroManut"), QStringLiteral("NOME"))), "");
    // The condition can still be read after the dialog has closed; "SP" selects records 1 and 2.
    EXPECT_EQ(NoServidor(Dlg->Filtro()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // Next time: restored; "Limpar" empties the frames; the selection follows the stored one.
    auto Outro = NovoDialogo();
    Mostrar(*Outro, [](TnFrmDlgManut& D) {
        EXPECT_EQ(S(D.ListaManut().join(u',').toUpper()), "CODIGO,NOME,CPF,UF,FOTO,COD");
        EXPECT_TRUE(D.nListManut->Checked(Item(D, "NOME")));
        EXPECT_FALSE(D.nListManut->Checked(Item(D, "COD")));
        EXPECT_EQ(S(Quadro(D, "UF")->Text()), "SP");
        D.nBtnClear->Click();
        EXPECT_EQ(S(Quadro(D, "UF")->Text()), "");
        // Only fixed fields left: the key "Manut" still holds them.
        D.nListManut->SetChecked(Item(D, "NOME"), false);
        // With NOME and UF unchecked, CODIGO and CPF remain. The stored "NOME;UF;" did not name
        // them, so the dialog checked them itself when it opened.
        D.nListManut->SetChecked(Item(D, "UF"), false);
        D.nBtnOk->Click();
    });
    EXPECT_EQ(S(Lido(QStringLiteral("utfrmCliente"), QStringLiteral("Manut")).toUpper()), "CODIGO;CPF;");
    // Limpar emptied every frame before OK, so no condition is left.
    EXPECT_TRUE(Outro->Filtro().isEmpty()) << S(Outro->Filtro());
}

TEST_P(FrmDlgManutTest, AFilterTextThatCannotBeReadLeavesItsFrameEmpty) {
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        // "abc" is no number and cannot go into CODIGO. UF is given a good text beside it, to show
        // that one unreadable text does not keep the others from being restored.
        Ini->WriteString(QStringLiteral("dmCadCliente.FiltroManut"), QStringLiteral("CODIGO"), QStringLiteral("abc"));
        Ini->WriteString(QStringLiteral("dmCadCliente.FiltroManut"), QStringLiteral("UF"), QStringLiteral("RJ"));
        nUtilArquivo::GravarIni(*Ini);
    }
    auto Dlg = NovoDialogo();
    Mostrar(*Dlg, [](TnFrmDlgManut& D) {
        EXPECT_EQ(S(Quadro(D, "CODIGO")->Text()), "");
        EXPECT_EQ(S(Quadro(D, "UF")->Text()), "RJ");
        D.nBtnCancel->Click();
    });
    // Filtro is built from the frames even after Cancel. The empty CODIGO frame adds nothing, so
    // only "RJ" counts and record 3 is selected.
    EXPECT_EQ(NoServidor(Dlg->Filtro()), QStringList{QStringLiteral("3")});
}

// Only the maintenance tests run for each database; those of the paged base use no database and
// run once.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmDlgManutTest,
                         ::testing::Values(TTipoBanco::FirebirdEmbutido, TTipoBanco::PostgreSQL),
                         cadastroteste::NomeTipo);

}  // namespace
