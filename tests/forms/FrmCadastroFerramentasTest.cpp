// The record form's tools on embedded Firebird and PostgreSQL, reached by their keys on a shown
// scroll-box form over CLIENTE: the field locator (Ctrl+L), the user filter (Ctrl+Alt+O), the
// configuration dialog (F12) and what its choices do to the next record, the browse form (F11),
// the reports button (F10), bulk maintenance (Ctrl+K) and the self test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil.h"
#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nFrmDlgCfgCadastro_U.h"
#include "forms/nFrmDlgFiltro_U.h"
#include "forms/nFrmDlgManut_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/forms/MenuRelatorios.h"
#include "tests/forms/TeclasForm.h"
#include "tests/forms/TelaCadScrollBox.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nActionList_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using cadastroteste::TTipoBanco;
using testforms::Pressionar;

std::string S(const QString& T) {
    return T.toStdString();
}

// The browse command text (alias T) and the filter the browse form was handed.
QString SQLConsulta;
// Written by the AntesSetarFiltroConsulta overrides. SetUp puts "-" here, so a test can tell an
// empty filter that was handed over from no call at all.
QString FiltroConsulta;

}  // namespace

// CLIENTE's record module with CadCons; records the filter handed to the browse form.
class TdmCadClienteFerr : public cadastroteste::TdmCadClienteBusca {
    TARNEX_CLASS(TdmCadClienteFerr, cadastroteste::TdmCadClienteBusca)
public:
    explicit TdmCadClienteFerr(TComponent* AOwner = nullptr) : TdmCadClienteBusca(AOwner) {
        // CadCons names the browse module without the leading T of its class. SetUp registers
        // TdmConClienteFerr so that it can be made from this name when F11 is pressed.
        nClientDataSet->CadCons = QStringLiteral("dmConClienteFerr");
    }
    // The filter comes by reference and could be changed here; this override just copies it out,
    // so the browse form still gets what the record form built.
    void AntesSetarFiltroConsulta(TComponent*, QString& _AFiltro) override { FiltroConsulta = _AFiltro; }
};
TARNEX_IMPLEMENT_CLASS(TdmCadClienteFerr) {}
TARNEX_CLASS_OPERATIONS(TdmCadClienteFerr)

// Its maintenance grid fails as it is shown modally, while Falhar is set.
class TdmCadClienteFalha : public TdmCadClienteFerr {
    TARNEX_CLASS(TdmCadClienteFalha, TdmCadClienteFerr)
public:
    explicit TdmCadClienteFalha(TComponent* AOwner = nullptr) : TdmCadClienteFerr(AOwner) {}
    // Serves as the point of failure for the maintenance test. The name must end in "_Manut" and
    // the form must already be modal, so the ordinary record form over the same class goes on to
    // the inherited answer even while Falhar is set.
    bool PodeConfigurarVisual() const override {
        auto* F = dynamic_cast<TCustomForm*>(FForm);
        if (Falhar && F != nullptr && F->Modal() && Name().endsWith(QLatin1String("_Manut"))) {
            throw Exception(QStringLiteral("falha da grade"));
        }
        return TdmCadClienteFerr::PodeConfigurarVisual();
    }
    // Static because the maintenance instance is made by the form under test and the test holds no
    // pointer to it. It outlives a test, so TearDown clears it.
    static inline bool Falhar = false;
};
TARNEX_IMPLEMENT_CLASS(TdmCadClienteFalha) {}
TARNEX_CLASS_OPERATIONS(TdmCadClienteFalha)

// CLIENTE as the detail of Mestre: every instance, the maintenance one too, is linked to it.
class TdmCadClienteDetalhe : public TdmCadClienteFerr {
    TARNEX_CLASS(TdmCadClienteDetalhe, TdmCadClienteFerr)
public:
    explicit TdmCadClienteDetalhe(TComponent* AOwner = nullptr) : TdmCadClienteFerr(AOwner) {
        // Mestre is read once, in the constructor, so it has to be set before an instance is made.
        // An instance that the form makes from the registered class picks up the same link this
        // way.
        nClientDataSet->SetMasterSource(Mestre);
    }
    static inline TDataSource* Mestre = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TdmCadClienteDetalhe) {}
TARNEX_CLASS_OPERATIONS(TdmCadClienteDetalhe)

// Its parameters fail to refresh while Falhar is set.
class TdmCadClienteParametro : public TdmCadClienteFerr {
    TARNEX_CLASS(TdmCadClienteParametro, TdmCadClienteFerr)
public:
    explicit TdmCadClienteParametro(TComponent* AOwner = nullptr) : TdmCadClienteFerr(AOwner) {}
    // Throws before the inherited refresh, so none of that refresh has run when the caller sees
    // the exception.
    void AtualizarParametro() override {
        if (Falhar) {
            throw Exception(QStringLiteral("parâmetros falharam"));
        }
        TdmCadClienteFerr::AtualizarParametro();
    }
    // A plain member, unlike the flag of TdmCadClienteFalha, since the test makes this module
    // itself and can reach it directly.
    bool Falhar = false;
};
TARNEX_IMPLEMENT_CLASS(TdmCadClienteParametro) {}

// ITEMG, a detail by GRUPO whose browse form is dmConItemG; records the filter handed over.
class TdmCadItemG : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadItemG, TnDMClientDataSet)
public:
    explicit TdmCadItemG(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // SQL is read at construction, so the test fills it, with the schema put in, before making
        // the module.
        nSQLDataSet->SetCommandText(SQL);
        nClientDataSet->Caption = QStringLiteral("Itens");
        nClientDataSet->CadCons = QStringLiteral("dmConItemG");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    // The key is GRUPO and CODIGO, as in the table's constraint. CODEMP is no part of it, although
    // the test later puts it between them in the index.
    QString ChavePrimaria() const override { return QStringLiteral("GRUPO;CODIGO"); }
    void AntesSetarFiltroConsulta(TComponent*, QString& _AFiltro) override { FiltroConsulta = _AFiltro; }
    static inline QString SQL;
};
TARNEX_IMPLEMENT_CLASS(TdmCadItemG) {}

class TdmConItemG : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConItemG, TnDMClientDataSet)
public:
    explicit TdmConItemG(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQL);
        nClientDataSet->Caption = QStringLiteral("Consulta de itens");
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("GRUPO;CODIGO"); }
    static inline QString SQL;
};
TARNEX_IMPLEMENT_CLASS(TdmConItemG) {}
TARNEX_CLASS_OPERATIONS(TdmConItemG)

// The browse module over CLIENTE T.
class TdmConClienteFerr : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConClienteFerr, TnDMClientDataSet)
public:
    explicit TdmConClienteFerr(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLConsulta);
        nClientDataSet->Caption = QStringLiteral("Consulta de clientes");
        // This form type is what makes the browse window a TnFrmConGrid, the class the browse test
        // casts it to.
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmConClienteFerr) {}
TARNEX_CLASS_OPERATIONS(TdmConClienteFerr)

namespace {

// The window gets the activation the desktop would give it.
void Ativar(TModalWindow& W) {
    // sendEvent delivers at once, so whatever the dialog does on activation is finished before the
    // caller reads or marks its lists.
    QEvent E(QEvent::WindowActivate);
    QApplication::sendEvent(W.ModalWidget(), &E);
}

// Run before and after each test of the fixture, so that choices saved by one do not configure the
// fields of the next. A missing file is no problem: the remove just returns false, which is
// ignored.
void ApagarIni() {
    QFile::remove(nUtilArquivo::AbrirIniPrograma()->FileName());
}

// Upper case: PostgreSQL names its fields in lower case.
QString Lido(const QString& Secao, const QString& Chave) {
    // The default "-" tells a key that is absent from one that is stored empty.
    return nUtilArquivo::AbrirIniPrograma()->ReadString(Secao, Chave, QStringLiteral("-")).toUpper();
}

// "N1+,N2-": the names of a check list's items and their marks.
std::string Marcas(const TCheckListBox* L, const QStringList& Nomes) {
    // Items and names are matched by position, so Nomes must be in the order of the list. For
    // example, items 0 and 1 with the second one checked give "CODIGO-,NOME+". A name list that is
    // too short yields an empty name rather than a failure.
    QStringList R;
    for (Integer I = 0; I < L->Items()->Count(); ++I) {
        R << Nomes.value(I).toUpper() + (L->Checked(I) ? u'+' : u'-');
    }
    return S(R.join(u','));
}

// Finds the item through the parallel name list, ignoring case. An unknown name fails the test and
// returns before SetChecked could get an index past the end; the return leaves this helper alone,
// and its caller goes on.
void Marcar(TCheckListBox* L, const QStringList& Nomes, const QString& Nome, bool Valor) {
    Integer I = 0;
    while (I < Nomes.size() && Nomes[I].compare(Nome, Qt::CaseInsensitive) != 0) {
        ++I;
    }
    ASSERT_LT(I, Nomes.size()) << S(Nome);
    L->SetChecked(I, Valor);
}

// The tests drive the form by its shortcuts. What should happen in a modal window is put in the
// script first, because that window opens and closes while the key press is still being handled;
// queued afterwards, the step would come too late. Results are read once the press has returned.
// Each TEST_P of this fixture runs once per database listed at the end.
class FrmCadastroFerramentasTest : public cadastroteste::TTelaCadScrollBox,
                                   public ::testing::WithParamInterface<TTipoBanco> {
protected:
    FrmCadastroFerramentasTest() : TTelaCadScrollBox(GetParam()) {}
    void SetUp() override {
        TTelaCadScrollBox::SetUp();
        ApagarIni();
        // The alias T matters: the filters built for the browse form are expected to carry it, as
        // in "T.UF = 'SP'".
        SQLConsulta = Banco.Banco.Texto(QStringLiteral("select T.CODIGO, T.NOME, T.CPF, T.UF, T.ATIVO from {s}CLIENTE T"));
        FiltroConsulta = QStringLiteral("-");
        // Modules made by name need their class registered. TearDown undoes this after the form
        // and the modules are gone.
        nUtilForm::RegistrarClasse(TdmConClienteFerr::StaticClass());
        nUtilForm::RegistrarClasse(TdmCadClienteFerr::StaticClass());
        nUtilForm::RegistrarClasse(TdmCadClienteFalha::StaticClass());
    }
    void TearDown() override {
        // The browse module is looked up by name because the form under test made it, and it may
        // not exist if the test pressed no F11. It has to go while its class is still registered.
        if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("dmConClienteFerr")))) {
            nUtilForm::LiberarDM(M);
        }
        TTelaCadScrollBox::TearDown();
        nUtilForm::DesregistrarClasse(TdmConClienteFerr::StaticClass());
        nUtilForm::DesregistrarClasse(TdmCadClienteFerr::StaticClass());
        nUtilForm::DesregistrarClasse(TdmCadClienteFalha::StaticClass());
        // Falhar and the test mode are global to the program, so a test that stopped halfway must
        // not leave them on for the next.
        TdmCadClienteFalha::Falhar = false;
        nUtil::DefinirModoTeste(false);
        ApagarIni();
    }
    // The form over CLIENTE, named as the factory names it; APreparar runs before the frames.
    void AbrirFerr(const std::function<void()>& APreparar = {}) {
        Abrir(new TdmCadClienteFerr(), QStringLiteral("dmCadCliente"));
        // Other names are built on this one: it is the ini section of the field settings, and the
        // dialogs are called "cfgfrmdmCadCliente" and "manutfrmdmCadCliente".
        Form->SetName(QStringLiteral("frmdmCadCliente"));
        if (APreparar) {
            APreparar();
        }
        Mostrar();
    }
    // A new form over CLIENTE whose dataset lists those reports, shown.
    void AbrirComRelatorios(const QStringList& ARelatorios) {
        // The loops call this once per case, so the form of the previous case is let go before the
        // next module is made.
        Form.reset();
        auto* M = new TdmCadClienteFerr();
        for (const QString& R : ARelatorios) {
            // The reports are added before Abrir, because the form fills its report menu from this
            // list when it is bound to the dataset.
            M->nClientDataSet->Relatorios()->Add(R);
        }
        Abrir(M, QStringLiteral("dmCadCliente"));
        Mostrar();
    }
    // The next input box is the locator's: its caption, prompt and default checked, Texto typed
    // and confirmed.
    void Localizar(const QString& Texto, const QString& Padrao) {
        Script.ExpectModal("Localizando Campo").Do([Texto, Padrao](TModalWindow& W) {
            auto* Edit = dynamic_cast<TCustomForm&>(W).FindComponent(QStringLiteral("edtValor"));
            ASSERT_NE(Edit, nullptr);
            // Read before anything is typed, since typing replaces the default.
            EXPECT_EQ(S(rtl::GetPropValue(Edit, QStringLiteral("Text")).toString()), S(Padrao));
            auto* Prompt = dynamic_cast<TnLabel*>(dynamic_cast<TCustomForm&>(W).FindComponent(QStringLiteral("lblPrompt")));
            ASSERT_NE(Prompt, nullptr);
            EXPECT_EQ(S(Prompt->Caption()), "Digite a descrição do campo...");
            TLiveWindow L(W);
            L.Type(QStringLiteral("edtValor"), Texto);
            L.Click(QStringLiteral("btnOK"));
        });
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+L")));
        // The closed dialog had the activation; the form gets it back here so that callers can
        // check which field has the focus.
        Reativar();
    }
    // The next filter dialog: ATIVO typed, then OK or Cancel.
    void Filtrar(const QString& Ativo, bool Ok) {
        Script.ExpectModal().Do([Ativo, Ok](TModalWindow& W) {
            auto* Dlg = dynamic_cast<TnFrmDlgFiltro*>(&W);
            ASSERT_NE(Dlg, nullptr);
            for (TControl* C : nGanchosFrame::FramesDe(Dlg->nScrollBox)) {
                auto* F = dynamic_cast<TnFraControle*>(C);
                if (F != nullptr && F->Field() != nullptr) {
                    // Fields other than ATIVO are emptied, so the user's part of the filter rests
                    // on ATIVO alone. With an empty Ativo the dialog holds no condition.
                    F->SetText(F->Field()->FieldName().compare(QLatin1String("ATIVO"), Qt::CaseInsensitive) == 0 ? Ativo : QString());
                }
            }
            (Ok ? Dlg->nBtnOk : Dlg->nBtnCancel)->Click();
        });
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Alt+O")));
    }
    // The next configuration dialog, activated; AAcao acts on it; then the question APergunta
    // (when given) answered with ABotao.
    void Configurar(std::function<void(TnFrmDlgCfgCadastro&)> AAcao, const QString& APergunta = QString(),
                    const QString& ABotao = QString()) {
        Script.ExpectModal().Do([AAcao](TModalWindow& W) {
            auto* Dlg = dynamic_cast<TnFrmDlgCfgCadastro*>(&W);
            ASSERT_NE(Dlg, nullptr);
            Ativar(W);
            // AAcao has to close the dialog itself, by OK or Cancel; nothing after it does so.
            AAcao(*Dlg);
        });
        // Queued behind the dialog's step because the question comes up when OK is clicked inside
        // that step.
        if (!APergunta.isEmpty()) {
            testutil::ExpectMessage(Script, APergunta, ABotao);
        }
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F12")));
        Reativar();
    }
};

// The search matches inside a label and ignores case and accents, so "acao" fits both "Ação"
// (NOME) and "Situação da ação" (UF). It starts after the focused field: from CODIGO it reaches
// NOME, from NOME it reaches UF, and from UF it goes round to NOME.
TEST_P(FrmCadastroFerramentasTest, TheLocatorFindsTheNextLabelAfterTheFocusedFieldIgnoringAccentsAndWraps) {
    AbrirFerr([this] {
        CDS->FieldByName(QStringLiteral("NOME"))->SetDisplayLabel(QStringLiteral("Ação"));
        CDS->FieldByName(QStringLiteral("UF"))->SetDisplayLabel(QStringLiteral("Situação da ação"));
    });
    Focar("CODIGO");
    Localizar(QStringLiteral("acao"), QString());
    EXPECT_TRUE(FocoEm("NOME"));
    // The text offered next time is kept in its reduced form: "acao" was typed and "ACAO" is
    // stored. The later "Ação" is reduced to the same text.
    EXPECT_EQ(S(Form->LocateDefault()), "ACAO");
    // The next one after the focused field, then round to the first again.
    Localizar(QStringLiteral("ACAO"), QStringLiteral("ACAO"));
    EXPECT_TRUE(FocoEm("UF"));
    Localizar(QStringLiteral("Ação"), QStringLiteral("ACAO"));
    EXPECT_TRUE(FocoEm("NOME"));
    // Nothing found, an empty answer, hostile texts: the focus and the data stay.
    for (const QString& Texto : {QStringLiteral("zzz"), QString(), QStringLiteral("' or 1=1 --"),
                                 QString(65536, u'x'), QStringLiteral("a\tb\x01")}) {
        // Cuts the trace label, as one of the texts is 65536 characters long.
        SCOPED_TRACE(Texto.left(12).toStdString());
        Script.ExpectModal("Localizando Campo").Do([Texto](TModalWindow& W) {
            TLiveWindow L(W);
            if (Texto.isEmpty()) {
                // One character is typed and deleted again so that the box really ends up empty,
                // instead of confirming the default "ACAO", which would be found.
                L.Type(QStringLiteral("edtValor"), QStringLiteral("x"));
                L.PressKey(VK_BACK);
            } else {
                // The other texts are put in through the property, because a control character or
                // 65536 characters cannot sensibly be typed key by key.
                rtl::SetPropValue(dynamic_cast<TCustomForm&>(W).FindComponent(QStringLiteral("edtValor")),
                                  QStringLiteral("Text"), Texto);
            }
            L.Click(QStringLiteral("btnOK"));
        });
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+L")));
        Reativar();
        // NOME is where the last successful search left the focus, so a failed one must neither
        // move it nor go round to UF.
        EXPECT_TRUE(FocoEm("NOME"));
    }
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(CDS->RecordCount(), 3);
}

// The rows behind the counts: Ana is SP with ATIVO 1, Bia is SP with ATIVO 0, and Caio is RJ with
// ATIVO 1. The filter "UF = 'SP'" therefore leaves two rows, and adding the user's ATIVO leaves
// one.
TEST_P(FrmCadastroFerramentasTest, TheUserFilterReplacesItsOwnPartAndCancellingRemovesIt) {
    AbrirFerr();
    CDS->SetFilter(QStringLiteral("UF = 'SP'"));
    CDS->SetFiltered(true);
    ASSERT_EQ(CDS->RecordCount(), 2);
    Filtrar(QStringLiteral("1"), true);
    const std::string Primeiro = S(CDS->Filter().toUpper());
    // rfind with position 0 is a test for the start of the text: the dataset's own condition comes
    // first and the user's is joined to it with AND.
    EXPECT_EQ(Primeiro.rfind("UF = 'SP' AND ", 0), 0u) << Primeiro;
    EXPECT_NE(Primeiro.find("ATIVO"), std::string::npos) << Primeiro;
    EXPECT_TRUE(CDS->Filtered());
    EXPECT_EQ(CDS->RecordCount(), 1);
    EXPECT_EQ(Valor("NOME"), "Ana");
    // The next one replaces it.
    Filtrar(QStringLiteral("0"), true);
    // A single mention of ATIVO shows that the old part was taken out. Had 0 been added to 1, the
    // two conditions would contradict each other and Bia would not be found.
    EXPECT_EQ(CDS->Filter().count(QStringLiteral("ATIVO"), Qt::CaseInsensitive), 1) << S(CDS->Filter());
    EXPECT_EQ(CDS->RecordCount(), 1);
    EXPECT_EQ(Valor("NOME"), "Bia");
    // Cancelled: the user's part goes, the rest stays.
    Filtrar(QStringLiteral("1"), false);
    EXPECT_EQ(S(CDS->Filter()), "UF = 'SP'");
    EXPECT_TRUE(CDS->Filtered());
    EXPECT_EQ(CDS->RecordCount(), 2);
    // Without a filter of the dataset's own: the user's alone, and nothing left switches filtering off.
    CDS->SetFiltered(false);
    CDS->SetFilter(QString());
    Filtrar(QStringLiteral("1"), true);
    EXPECT_TRUE(CDS->Filtered());
    // Without the UF condition, ATIVO = 1 fits Ana and Caio.
    EXPECT_EQ(CDS->RecordCount(), 2);
    Filtrar(QString(), false);
    EXPECT_EQ(S(CDS->Filter()), "");
    EXPECT_FALSE(CDS->Filtered());
    EXPECT_EQ(CDS->RecordCount(), 3);
}

// Two check lists are tested, one for fields that keep the previous record's value and one for
// fields the cursor passes by. ATIVO is hidden and FOTO is an image, so neither is listed and the
// items run CODIGO, NOME, CPF, UF. What OK stores is read from the ini, from the field definitions
// and from the behaviour of a new record.
TEST_P(FrmCadastroFerramentasTest, TheConfigurationListsTheEditableFieldsAndFixesRequiredOnesSkippedAndNotFilled) {
    AbrirFerr([this] {
        CDS->FieldByName(QStringLiteral("ATIVO"))->SetVisible(false);
        CDS->FieldByName(QStringLiteral("CPF"))->SetRequired(true);
        CDS->FieldByName(QStringLiteral("CPF"))->SetDisplayLabel(QStringLiteral("CPF"));
        CDS->FieldByName(QStringLiteral("CODIGO"))->SetRequired(true);
        // An automatic key counts as filled, which is why the question about wrong settings names
        // CPF and leaves CODIGO out although both are required.
        Def("CODIGO")->SetAutoIncrementar(true);
        Def("FOTO")->SetTipoControle(ntcImage);
        Def("NOME")->SetCopiarValor(true);
        // The second list shows the opposite of TabStop: a field without a tab stop appears there
        // checked, hence "UF+".
        Def("UF")->SetTabStop(false);
    });
    const QString Secao = QStringLiteral("frmdmCadCliente");
    // Cancel: nothing written.
    Configurar([](TnFrmDlgCfgCadastro& D) {
        EXPECT_EQ(S(D.Name()), "cfgfrmdmCadCliente");
        EXPECT_EQ(S(D.Caption()), "Configuração: Clientes");
        EXPECT_EQ(Marcas(D.nListPreenchimento, D.ListaPreenchimento()), "CODIGO-,NOME+,CPF-,UF-");
        EXPECT_EQ(Marcas(D.nListParada, D.ListaParada()), "CODIGO-,NOME-,CPF-,UF+");
        EXPECT_EQ(S(D.nLbAjuda->Caption()), S(D.TabPreenchimento->Hint()));
        // Item 0 is CODIGO, 1 is NOME and 2 is CPF. The required ones stand out, in red in the
        // second list and in bold in the first, while NOME, which is not required, does neither.
        EXPECT_EQ(D.CorItem(D.nListParada, 0), QColor(255, 0, 0));
        EXPECT_EQ(D.CorItem(D.nListParada, 1), QColor(Qt::black));
        EXPECT_TRUE(D.NegritoItem(D.nListPreenchimento, 2));
        EXPECT_FALSE(D.NegritoItem(D.nListPreenchimento, 1));
        // A change is made just before Cancel, so the missing section proves that it was thrown
        // away rather than that there was nothing to save.
        Marcar(D.nListParada, D.ListaParada(), QStringLiteral("NOME"), true);
        D.nBtnCancel->Click();
    });
    EXPECT_FALSE(nUtilArquivo::AbrirIniPrograma()->SectionExists(Secao));

    // CPF (required) skipped and not filled is asked about, CODIGO (automatic) is not; "Não" saves as is.
    const QString Pergunta = QStringLiteral("Campos com configuração errada:\r\n - CPF\r\n\r\nCampos obrigatórios devem "
                                            "estar com preenchimento automático ou com acesso.\r\n\r\nArrumar "
                                            "automaticamente?");
    // Adds CPF and CODIGO to UF, which is already skipped. The same steps run twice so that both
    // answers to the question can be compared.
    const auto Errada = [](TnFrmDlgCfgCadastro& D) {
        Marcar(D.nListParada, D.ListaParada(), QStringLiteral("CPF"), true);
        Marcar(D.nListParada, D.ListaParada(), QStringLiteral("CODIGO"), true);
        D.nBtnOk->Click();
    };
    Configurar(Errada, Pergunta, QStringLiteral("button1"));
    EXPECT_EQ(S(Lido(Secao, QStringLiteral("CopiarValor"))), "NOME;");
    // Despite its name, the TabStop key lists the fields that are skipped, each followed by a
    // semicolon. With "Não" the list stays as marked.
    EXPECT_EQ(S(Lido(Secao, QStringLiteral("TabStop"))), "CODIGO;CPF;UF;");
    // "Sim" gives the cursor back to the required fields that are not filled (CODIGO too).
    Configurar(Errada, Pergunta, QStringLiteral("button0"));
    // CODIGO and CPF are required and not marked to be filled, so the correction takes both off
    // the list; UF is not required and stays.
    EXPECT_EQ(S(Lido(Secao, QStringLiteral("TabStop"))), "UF;");

    // OK applied them: a new record keeps NOME of the one before and Tab passes UF by.
    EXPECT_TRUE(Def("NOME")->CopiarValor());
    EXPECT_FALSE(Def("UF")->TabStop());
    EXPECT_TRUE(Def("CPF")->TabStop());
    // The new record copies from the record it was started on, so Bia's is chosen. NOME comes
    // across as "Bia", while UF, which is not marked for copying, stays empty.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F3")));
    ASSERT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Valor("NOME"), "Bia");
    EXPECT_EQ(Valor("UF"), "");
    // UF follows CPF, so one Tab from CPF would land there if its tab stop were still on.
    Focar("CPF");
    Tecla(Qt::Key_Tab);
    EXPECT_FALSE(FocoEm("UF"));
    EXPECT_FALSE(FocoEm("CPF"));
    // Ends the insert so that no unsaved record is pending when the next dialog opens.
    CDS->Cancel();

    // Only the required ones; then nothing in either list erases the section.
    Configurar([](TnFrmDlgCfgCadastro& D) {
        // The entries ending in 1 work on the first list and those ending in 2 on the second. This
        // one also clears what is not required, so NOME loses its mark.
        D.MarcarSomenteCamposObrigatrios1->Click();
        EXPECT_EQ(Marcas(D.nListPreenchimento, D.ListaPreenchimento()), "CODIGO+,NOME-,CPF+,UF-");
        D.DesmarcarTodos2->Click();
        D.nBtnOk->Click();
    });
    EXPECT_EQ(S(Lido(Secao, QStringLiteral("CopiarValor"))), "CODIGO;CPF;");
    // "-" is the reader's default: an empty list removes its key instead of storing an empty text.
    EXPECT_EQ(S(Lido(Secao, QStringLiteral("TabStop"))), "-");
    Configurar([](TnFrmDlgCfgCadastro& D) {
        D.DesmarcarTodos1->Click();
        // Marks everything and takes it back, so the list is empty through real changes before OK.
        D.MarcarTodos2->Click();
        D.DesmarcarTodos2->Click();
        D.nBtnOk->Click();
    });
    EXPECT_FALSE(nUtilArquivo::AbrirIniPrograma()->SectionExists(Secao));

    // Garbage in the ini checks nothing it does not name whole.
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        // Names are compared whole: "NOMEX" must not check NOME, and the quoted text matches no
        // field. The last name counts without a closing semicolon, so UF is checked.
        Ini->WriteString(Secao, QStringLiteral("CopiarValor"), QStringLiteral("NOMEX;;'; drop table x;\x01;UF"));
        Ini->WriteString(Secao, QStringLiteral("TabStop"), QString(70000, u';'));
        nUtilArquivo::GravarIni(*Ini);
    }
    // The ini was written directly here, so the module is told to apply the user options again
    // before the dialog shows them.
    DM->ConfigurarOpcoesUsuario(true);
    Configurar([](TnFrmDlgCfgCadastro& D) {
        EXPECT_EQ(Marcas(D.nListPreenchimento, D.ListaPreenchimento()), "CODIGO-,NOME-,CPF-,UF+");
        EXPECT_EQ(Marcas(D.nListParada, D.ListaParada()), "CODIGO-,NOME-,CPF-,UF-");
        D.nBtnCancel->Click();
    });
}

// F11 filters the browse form by the index fields that come before the focused one. With the index
// UF;ATIVO;CODIGO and the focus on CODIGO, Ana's record gives UF and ATIVO. The browse form stays
// linked to the record form between calls, until its module is freed.
TEST_P(FrmCadastroFerramentasTest, TheBrowseFormIsMadeOnceAndFilteredByTheKeysBeforeTheCurrentOne) {
    // Dora gets no ATIVO value, so she supplies the null key part used further down.
    Banco.Executar(QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF, UF) values (4, 'Dora', '444', 'SP')"));
    AbrirFerr([this] { CDS->SetIndexFieldNames(QStringLiteral("UF;ATIVO;CODIGO")); });
    TnFrm* Visto = nullptr;
    const auto Consultar = [this, &Visto] {
        Script.ExpectModal().Do([&Visto](TModalWindow& W) {
            auto* F = dynamic_cast<TnFrmConGrid*>(&W);
            ASSERT_NE(F, nullptr);
            // The pointer is kept past the modal run to check that closing the window with Esc
            // does not free it and that the next F11 shows the same one.
            Visto = F;
            Pressionar(*F, QStringLiteral("Esc"));
        });
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F11")));
        Reativar();
    };
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    Focar("CODIGO");
    Consultar();
    EXPECT_EQ(S(FiltroConsulta.toUpper()), "T.UF = 'SP' AND T.ATIVO = 1");
    ASSERT_NE(Form->frmConsulta(), nullptr);
    EXPECT_EQ(Form->frmConsulta(), Visto);
    EXPECT_EQ(S(Visto->Name()), "frmdmConClienteFerr");
    // F5 reads the linked browse form's rows again too.
    TnClientDataSet* DaConsulta = dynamic_cast<InFrmVisDataSet*>(Visto)->GetClientDataSet();
    ASSERT_NE(DaConsulta, nullptr);
    // The row is changed in the database behind both datasets, so the new name can appear in the
    // browse form only if its rows are read again.
    Banco.Executar(QStringLiteral("update {s}CLIENTE set NOME = 'Caio Novo' where CODIGO = 3"));
    ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F5")));
    ASSERT_TRUE(DaConsulta->Locate(QStringLiteral("CODIGO"), 3, {}));
    EXPECT_EQ(S(DaConsulta->FieldByName(QStringLiteral("NOME"))->AsString()), "Caio Novo");
    // A null key part is left out; the same browse form again.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 4, {}));
    Focar("CODIGO");
    TnFrm* Primeiro = Visto;
    Consultar();
    EXPECT_EQ(S(FiltroConsulta.toUpper()), "T.UF = 'SP'");
    EXPECT_EQ(Visto, Primeiro);
    // Focused on the first key part: no filter; the dataset's own filter goes first.
    CDS->SetFilter(QStringLiteral("CODIGO < 9"));
    CDS->SetFiltered(true);
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 4, {}));
    // ATIVO is the second key part, so UF, the one before it, still goes into the filter. The
    // dataset's own "CODIGO < 9" is put in front as it stands, without the alias.
    Focar("ATIVO");
    Consultar();
    EXPECT_EQ(S(FiltroConsulta.toUpper()), "CODIGO < 9 AND T.UF = 'SP'");
    CDS->SetFiltered(false);
    // A freed browse form is forgotten.
    TnDM* Modulo = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("dmConClienteFerr")));
    nUtilForm::LiberarDM(Modulo);
    EXPECT_EQ(Form->frmConsulta(), nullptr);

    // Without CadCons only the save check runs: "Cancelar" to it saves.
    CDS->CadCons.clear();
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    // Leaves an edit pending so that F11 has something to ask about even though there is no browse
    // form to show.
    CDS->Edit();
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Bia Nova"));
    testutil::ExpectMessage(Script, QStringLiteral("Cadastro: Clientes\r\nRegistro não salvo. Deseja Salvar?"),
                            QStringLiteral("button2"));
    ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F11")));
    EXPECT_EQ(CDS->State(), dsBrowse);
    // Read from the table itself, so the change was really saved and not just posted to the
    // dataset.
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 2)), "Bia Nova");
    EXPECT_EQ(Form->frmConsulta(), nullptr);
}

// The detail is linked to its master by GRUPO, and the index adds CODEMP between GRUPO and CODIGO.
// A null CODEMP in the detail row is replaced by the master's value instead of being dropped, as
// happens on a form without a master.
TEST_P(FrmCadastroFerramentasTest, OnADetailTheBrowseFilterTakesTheMastersValueForANullKeyPart) {
    Banco.Executar(QStringLiteral("create table {s}ITEMG (GRUPO integer not null, CODEMP integer, CODIGO integer not "
                                  "null, DESCRICAO varchar(30), constraint PK_ITEMG primary key (GRUPO, CODIGO))"));
    Banco.Executar(QStringLiteral("insert into {s}ITEMG values (1, null, 1, 'Sem empresa')"));
    Banco.Executar(QStringLiteral("insert into {s}ITEMG values (1, 3, 2, 'Com empresa')"));
    Banco.Executar(QStringLiteral("insert into {s}ITEMG values (2, 3, 9, 'Outro grupo')"));
    TdmCadItemG::SQL = Banco.Banco.Texto(QStringLiteral("select * from {s}ITEMG order by GRUPO, CODIGO"));
    TdmConItemG::SQL = Banco.Banco.Texto(QStringLiteral("select I.GRUPO, I.CODEMP, I.CODIGO, I.DESCRICAO from {s}ITEMG I"));
    nUtilForm::RegistrarClasse(TdmConItemG::StaticClass());
    // The destructor runs even when an ASSERT leaves the test early. It frees the browse module
    // before its class is unregistered.
    struct TFim {
        ~TFim() {
            if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("dmConItemG")))) {
                nUtilForm::LiberarDM(M);
            }
            nUtilForm::DesregistrarClasse(TdmConItemG::StaticClass());
        }
    } Fim;
    // The master: group 1 of company 7.
    TClientDataSet Mestre;
    Mestre.FieldDefs()->Add(QStringLiteral("GRUPO"), ftInteger);
    Mestre.FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
    Mestre.CreateDataSet();
    Mestre.AppendRecord({1, 7});
    TDataSource FonteMestre;
    FonteMestre.SetDataSet(&Mestre);
    Abrir(new TdmCadItemG(), QStringLiteral("dmCadItemG"));
    CDS->SetIndexFieldNames(QStringLiteral("GRUPO;CODEMP;CODIGO"));
    CDS->SetMasterFields(QStringLiteral("GRUPO"));
    CDS->SetMasterSource(&FonteMestre);
    ASSERT_TRUE(Form->EhMestreDetalhe());
    // The table has three rows; the one of group 2 is held back by the master link.
    ASSERT_EQ(CDS->RecordCount(), 2);
    Mostrar();
    const auto Consultar = [this] {
        Script.ExpectModal().Do([](TModalWindow& W) { Pressionar(dynamic_cast<TCustomForm&>(W), QStringLiteral("Esc")); });
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F11")));
        Reativar();
    };
    // Row 1 has a null CODEMP and takes the master's 7, while row 2 keeps its own 3. DESCRICAO is
    // no index field, so the focus there counts as being on the first key after GRUPO, and GRUPO
    // alone remains.
    struct TCaso {
        int Codigo;
        const char* Foco;
        const char* Filtro;
    } Casos[] = {
        {1, "CODIGO", "I.GRUPO = 1 AND I.CODEMP = 7"},
        {2, "CODIGO", "I.GRUPO = 1 AND I.CODEMP = 3"},
        // Not on a key: the first key after the master link.
        {2, "DESCRICAO", "I.GRUPO = 1"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Filtro);
        ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), C.Codigo, {}));
        Focar(C.Foco);
        Consultar();
        EXPECT_EQ(S(FiltroConsulta.toUpper()), C.Filtro);
    }
    // The master and its source are locals of this test, while the form and the detail's module
    // live until TearDown, so the link is cut before the locals go.
    Form.reset();
    CDS->SetMasterSource(nullptr);
}

// With one report F10 clicks its menu item straight away; with two it opens the menu and clicks
// nothing. With none the action stays disabled, so the key is not tried.
TEST_P(FrmCadastroFerramentasTest, OneReportRunsAtOnceSeveralPopUpAndNoneDisablesTheButton) {
    struct TCaso {
        QStringList Relatorios;
        int Itens;
    };
    for (const TCaso& C : {TCaso{{}, 0}, TCaso{{QStringLiteral("R1")}, 1},
                           TCaso{{QStringLiteral("R1"), QStringLiteral("R2")}, 2}}) {
        SCOPED_TRACE(C.Itens);
        AbrirComRelatorios(C.Relatorios);
        // Binding again does not repeat them.
        Form->SetClientDataSet(CDS);
        TMenuItem* Itens = Form->nPopupMenuRelatorio()->Items();
        ASSERT_EQ(Itens->Count(), C.Itens);
        EXPECT_EQ(Form->ActRelatorios()->Enabled(), C.Itens > 0);
        // The enabling from the dataset's state leaves it so.
        CDS->Edit();
        // Edit and Cancel change the dataset's state, which makes the form work out its enabled
        // actions again.
        CDS->Cancel();
        EXPECT_EQ(Form->ActRelatorios()->Enabled(), C.Itens > 0);
        int Cliques = 0;
        for (Integer I = 0; I < Itens->Count(); ++I) {
            // No main form supplies actions for these names, so each item carries the bare report
            // name plus this remark.
            EXPECT_EQ(S(Itens->Items(I)->Caption()), S(C.Relatorios[I] + QStringLiteral(" {relatórios não abertos}")));
            // The handler is replaced so that a click is just counted.
            Itens->Items(I)->OnClick = [&Cliques](TObject*) { ++Cliques; };
        }
        if (C.Itens == 0) {
            continue;
        }
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F10")));
        EXPECT_EQ(Cliques, C.Itens == 1 ? 1 : 0);
        EXPECT_EQ(Form->nPopupMenuRelatorio()->QtMenu()->isVisible(), C.Itens > 1);
        // An open menu would otherwise stay up into the next case.
        Form->nPopupMenuRelatorio()->QtMenu()->hide();
    }
}

// The reports the program-wide report hook was asked to run.
QStringList RelatoriosExecutados;
// The parameters follow the signature of the report hook; the name alone is kept, as it is what
// the test compares.
void RegistrarRelatorio(const QString& ARelatorio, bool, bool, bool, const QVector<QString>&, bool,
                        const QVector<QString>&, const QString&) {
    RelatoriosExecutados << ARelatorio;
}

// Here the main form supplies actions, so the menu shows their captions instead of the report
// names. A report is matched to its action by the prefix "act": "ClientesAtivos" finds
// actClientesAtivos.
TEST_P(FrmCadastroFerramentasTest, F10RunsTheMainFormsReportActionAndPopsUpSeveralWithEqualCaptionsToldApart) {
    auto Menu = std::make_unique<testforms::TfrmMenuRelatorios>();
    Menu->Relatorio(QStringLiteral("actClientesAtivos"), QStringLiteral("Clientes ativos"), QStringLiteral("100 Cadastros"));
    Menu->Relatorio(QStringLiteral("actResumoFolha"), QStringLiteral("Resumo"), QStringLiteral("200 Relatórios\\010 Folha"));
    Menu->Relatorio(QStringLiteral("actResumoFiscal"), QStringLiteral("Resumo"), QStringLiteral("200 Relatórios\\020 Fiscal"));
    // The main form has to be in place first, since the next call loads the action list from it.
    rtl::Application().SetMainForm(Menu.get());
    nUtilForm::CarregarActionListPrincipal();
    nUtil::GanchoExecutarRelatorio.Definir(&RegistrarRelatorio);
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    ASSERT_NE(Conexao, nullptr);
    const bool Carregava = Conexao->CarregarRelatorios;
    Conexao->CarregarRelatorios = true;
    // Declared after Menu and so destroyed before it: the application lets go of the main form
    // while that form still exists. The connection's flag and the report hook are put back even if
    // an ASSERT ends the test early.
    struct TRestaurar {
        TnDMConexao* C;
        bool Antes;
        ~TRestaurar() {
            C->CarregarRelatorios = Antes;
            nUtil::GanchoExecutarRelatorio.Limpar();
            rtl::Application().SetMainForm(nullptr);
            RelatoriosExecutados.clear();
        }
    } Restaurar{Conexao, Carregava};

    // Legendas holds the expected captions. Both reports of the second case are called "Resumo";
    // the first takes the last part of its category, "010 Folha" without its number, and becomes
    // "Folha Resumo", after which the second can keep its plain caption.
    struct TCaso {
        QStringList Relatorios;
        QStringList Legendas;
        bool Menu;
    };
    const TCaso Casos[] = {
        {{QStringLiteral("ClientesAtivos")}, {QStringLiteral("Clientes ativos")}, false},
        {{QStringLiteral("ResumoFolha"), QStringLiteral("ResumoFiscal")}, {QStringLiteral("Folha Resumo"), QStringLiteral("Resumo")}, true},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(S(C.Relatorios.join(u',')));
        RelatoriosExecutados.clear();
        AbrirComRelatorios(C.Relatorios);
        TMenuItem* Itens = Form->nPopupMenuRelatorio()->Items();
        QStringList Legendas;
        for (Integer I = 0; I < Itens->Count(); ++I) {
            Legendas << Itens->Items(I)->Caption();
            // The copies belong to the form, not to the main form's list.
            ASSERT_NE(Itens->Items(I)->Action(), nullptr);
            EXPECT_NE(Itens->Items(I)->Action()->Owner(), static_cast<TComponent*>(Menu.get()));
        }
        EXPECT_EQ(S(Legendas.join(u'|')), S(C.Legendas.join(u'|')));
        EXPECT_TRUE(Form->ActRelatorios()->Enabled());
        int Abertos = 0;
        // Counting the event shows whether the menu was opened at all, whatever its visibility is
        // later.
        Form->nPopupMenuRelatorio()->OnPopup = [&Abertos](TObject*) { ++Abertos; };
        ASSERT_TRUE(Pressionar(*Form, QStringLiteral("F10")));
        EXPECT_EQ(Abertos, C.Menu ? 1 : 0);
        if (C.Menu) {
            EXPECT_TRUE(RelatoriosExecutados.isEmpty()) << "the user picks one";
            Form->nPopupMenuRelatorio()->QtMenu()->hide();
            // Item 1 is the second report, so running ResumoFiscal shows that each copy still
            // leads to its own action.
            Itens->Items(1)->Click();
            EXPECT_EQ(S(RelatoriosExecutados.join(u',')), "ResumoFiscal");
        } else {
            EXPECT_EQ(S(RelatoriosExecutados.join(u',')), "ClientesAtivos") << "the only report runs at once";
        }
    }
}

// NOME is the one value supplied. CODIGO is automatic and becomes 4 after the three rows already
// there, and CPF, required but not supplied, is given a value by the self test, so the query
// merely asks that it is not null.
TEST_P(FrmCadastroFerramentasTest, TheSelfTestSavesANewRecordWithItsKeyAndRandomRequiredValues) {
    AbrirFerr([this] {
        Def("CODIGO")->SetAutoIncrementar(true);
        CDS->FieldByName(QStringLiteral("CPF"))->SetRequired(true);
    });
    const TnStringArray Campos{QStringLiteral("C"), QStringLiteral("NOME")};
    const TnStringArray Valores{QStringLiteral("V"), QStringLiteral("Teste")};
    EXPECT_EQ(S(Form->SelfTest(Valores, Campos)), "_RecordCount:1#OK");
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 4);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE where NOME = 'Teste' and CODIGO = 4 and CPF is not null")), 1);
    EXPECT_EQ(CDS->State(), dsBrowse);
    // With the insert action off the test reports the skip (test mode: the state enables nothing).
    nUtil::DefinirModoTeste(true);
    // Switched off by hand; in test mode the dataset's state does not switch it on again before
    // the self test looks at it.
    Form->actDataSetInsert()->SetEnabled(false);
    EXPECT_EQ(S(Form->SelfTest(Valores, Campos)), "_Action de inserção está desabilitada#OK");
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 4);
}

// Ctrl+K runs through two windows: a dialog to choose the fields, then a grid over a second
// instance of the module. The steps are scripted in that order, with the question about applying
// the changes last because it is raised from inside the grid's step. What the grid shows is copied
// to locals, as it cannot be examined after it closes.
TEST_P(FrmCadastroFerramentasTest, MaintenanceRefusedByTheModuleSaysSoAndOtherwiseShowsTheChosenFields) {
    AbrirFerr();
    // The maintenance instance opens without an action of its own.
    nUtil::DefinirModoTeste(true);
    DM->SetPodeManutencaoTela(false);
    // Caught by hand rather than with EXPECT_THROW, because the wording of the refusal is checked
    // too.
    try {
        Pressionar(*Form, QStringLiteral("Ctrl+K"));
        FAIL() << "no refusal";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Cadastro não está configurado para utilizar o recurso de manutenção dos dados, se "
                                  "necessário entrar em contato com o suporte.");
    }
    DM->SetPodeManutencaoTela(true);

    bool Visivel[3] = {};
    bool ChaveEditavel = true;
    QStringList Colunas;
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Dlg = dynamic_cast<TnFrmDlgManut*>(&W);
        ASSERT_NE(Dlg, nullptr);
        EXPECT_EQ(S(Dlg->Name()), "manutfrmdmCadCliente");
        Ativar(W);
        // Clearing the marks first makes NOME the one chosen field, whatever the dialog had
        // checked when it opened.
        Dlg->menDesmarcarTodosClick(nullptr);
        Marcar(Dlg->nListManut, Dlg->ListaManut(), QStringLiteral("NOME"), true);
        Dlg->nBtnOk->Click();
    });
    Script.ExpectModal().Do([&](TModalWindow& W) {
        auto* Grade = dynamic_cast<TnFrmCadGrid*>(&W);
        ASSERT_NE(Grade, nullptr);
        TDataSet* D = Grade->ClientDataSet();
        Visivel[0] = D->FieldByName(QStringLiteral("NOME"))->Visible();
        Visivel[1] = D->FieldByName(QStringLiteral("UF"))->Visible();
        Visivel[2] = D->FieldByName(QStringLiteral("CODIGO"))->Visible();
        ChaveEditavel = nClientDataSet_U::DefinicaoDe(D->FieldByName(QStringLiteral("CODIGO")))->Enabled();
        // What the grid shows: the key read-only, the chosen field, not the others.
        for (Integer I = 0; I < Grade->nDBGrid->Columns()->Count(); ++I) {
            TColumn* Coluna = Grade->nDBGrid->Columns()->Items(I);
            // Writes a column as its name, "+" or "-" for visible, and "ro" when read-only; the
            // key thus becomes "CODIGO+ro" and a field that was not chosen "CPF-".
            Colunas << Coluna->FieldName().toUpper() + (Coluna->Visible() ? u'+' : u'-') +
                           (Coluna->ReadOnly() ? QStringLiteral("ro") : QString());
        }
        // A change saved there reaches this form's rows afterwards.
        ASSERT_TRUE(D->Locate(QStringLiteral("CODIGO"), 3, {}));
        D->Edit();
        D->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Caio Manut"));
        D->Post();
        ASSERT_TRUE(Pressionar(*Grade, QStringLiteral("Ctrl+Alt+S")));
        Grade->SetModalResult(mrOk);
    });
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente aplicar as alterações?"), QStringLiteral("button0"));
    // The action ends in EAbort even when the maintenance succeeded, so the exception is the
    // normal end here and the results are checked after it.
    EXPECT_THROW(Pressionar(*Form, QStringLiteral("Ctrl+K")), EAbort);
    EXPECT_TRUE(Visivel[0]);
    EXPECT_FALSE(Visivel[1]);
    EXPECT_TRUE(Visivel[2]);
    EXPECT_FALSE(ChaveEditavel);
    EXPECT_EQ(S(Colunas.join(u',')), "CODIGO+ro,NOME+,CPF-,UF-,ATIVO-,FOTO-");
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 3)), "Caio Manut");
    // The form's own dataset is searched again, since the change was made through the other
    // instance and has to arrive here by a refresh.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    EXPECT_EQ(Valor("NOME"), "Caio Manut");
    EXPECT_FALSE(Form->PodeDestruirDM());
    // An empty answer means that no scripted step was left unused: the dialog, the grid and the
    // question all came up.
    EXPECT_EQ(S(Script.Verify()), "");

    // Cancelled: nothing but the refresh, and the same silent end; a modal form does nothing.
    Script.ExpectModal().Do([](TModalWindow& W) { dynamic_cast<TnFrmDlgManut&>(W).nBtnCancel->Click(); });
    EXPECT_THROW(Pressionar(*Form, QStringLiteral("Ctrl+K")), EAbort);
}

// A module of a chain of masters: its dataset (linked to AMestre when given), the source of
// that dataset, an opening action that counts its runs and a form that says when it goes.
struct TElo {
    explicit TElo(const QString& ANome, TDataSource* AMestre = nullptr) {
        Modulo.SetName(ANome);
        // The module owns the dataset and the source, so they need no delete of their own.
        DataSet = new TClientDataSet(&Modulo);
        DataSet->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        DataSet->CreateDataSet();
        DataSet->SetMasterSource(AMestre);
        Fonte = new TDataSource(&Modulo);
        Fonte->SetDataSet(DataSet);
        Abertura.SetControlaDireito(false);
        Abertura.OnExecute = [this](TObject*) { ++Aberturas; };
        Modulo.FAction = &Abertura;
        auto* F = new TFormVigiado(&FormFoi);
        Modulo.FForm = F;
    }
    // The code under test may already have freed the form. FormFoi tells, and prevents a second
    // delete of the same object.
    ~TElo() {
        if (!FormFoi) {
            delete Modulo.FForm;
        }
    }
    // Reports its own destruction through the flag, which therefore has to outlive it; the flag is
    // a member of TElo, and the destructor above deletes the form before the members go.
    struct TFormVigiado : TForm {
        explicit TFormVigiado(bool* AFoi) : TForm(nullptr), Foi(AFoi) {}
        ~TFormVigiado() override { *Foi = true; }
        bool* Foi;
    };
    // Declared before Modulo, which points to it through FAction, so it is destroyed after the
    // module.
    TnAction Abertura{nullptr};
    TnDM Modulo{nullptr};
    TClientDataSet* DataSet = nullptr;
    TDataSource* Fonte = nullptr;
    int Aberturas = 0;
    bool FormFoi = false;
};

// The chain is Avo, then Pai, then the detail under test. After the maintenance the code climbs to
// the top: Avo's form is freed and its action run once, while Pai in the middle is left alone.
TEST_P(FrmCadastroFerramentasTest, AfterTheMaintenanceOfADetailTheTopmostMastersFormIsOpenedAgain) {
    TElo Avo(QStringLiteral("dmAvo"));
    TElo Pai(QStringLiteral("dmPai"), Avo.Fonte);
    // Set before the module is made, as its constructor reads the master. Pai is itself linked to
    // Avo, which is what gives the chain a second step.
    TdmCadClienteDetalhe::Mestre = Pai.Fonte;
    nUtilForm::RegistrarClasse(TdmCadClienteDetalhe::StaticClass());
    struct TFim {
        ~TFim() {
            nUtilForm::DesregistrarClasse(TdmCadClienteDetalhe::StaticClass());
            TdmCadClienteDetalhe::Mestre = nullptr;
        }
    } Fim;
    Abrir(new TdmCadClienteDetalhe(), QStringLiteral("dmCadCliente"));
    Form->SetName(QStringLiteral("frmdmCadCliente"));
    Mostrar();
    nUtil::DefinirModoTeste(true);
    TDataSource* MestreDaInstancia = nullptr;
    Script.ExpectModal().Do([](TModalWindow& W) {
        Ativar(W);
        // Confirms the marks as the dialog found them, since the choice of fields does not matter
        // here.
        dynamic_cast<TnFrmDlgManut&>(W).nBtnOk->Click();
    });
    Script.ExpectModal().Do([&MestreDaInstancia](TModalWindow& W) {
        auto& Grade = dynamic_cast<TnFrmCadGrid&>(W);
        MestreDaInstancia = dynamic_cast<TClientDataSet*>(Grade.ClientDataSet())->MasterSource();
        Grade.SetModalResult(mrOk);
    });
    EXPECT_THROW(Pressionar(*Form, QStringLiteral("Ctrl+K")), EAbort);
    EXPECT_EQ(MestreDaInstancia, Pai.Fonte) << "the instance is a detail of Pai";
    // Not while the action runs: the form might be the one that holds this form.
    EXPECT_FALSE(Avo.FormFoi);
    EXPECT_EQ(Avo.Aberturas, 0);
    // Reopening is put off until the action has ended, so the waiting events have to be processed
    // before it shows.
    testforms::Flush();
    EXPECT_TRUE(Avo.FormFoi) << "the topmost master's form is freed";
    EXPECT_EQ(Avo.Aberturas, 1) << "and opened again by its action";
    EXPECT_FALSE(Pai.FormFoi) << "a master in between keeps its form";
    EXPECT_EQ(Pai.Aberturas, 0);
    EXPECT_EQ(S(Script.Verify()), "");

    // Without a master nothing is reopened.
    Avo.Modulo.FForm = nullptr;
    TdmCadClienteDetalhe::Mestre = nullptr;
    Form.reset();
    Abrir(new TdmCadClienteDetalhe(), QStringLiteral("dmCadCliente"));
    Form->SetName(QStringLiteral("frmdmCadCliente"));
    Mostrar();
    Script.ExpectModal().Do([](TModalWindow& W) {
        Ativar(W);
        dynamic_cast<TnFrmDlgManut&>(W).nBtnOk->Click();
    });
    Script.ExpectModal().Do([](TModalWindow& W) { dynamic_cast<TnFrmCadGrid&>(W).SetModalResult(mrOk); });
    EXPECT_THROW(Pressionar(*Form, QStringLiteral("Ctrl+K")), EAbort);
    // Gives a reopening that was wrongly queued the chance to show in the counters, which must
    // stay at 1 and 0.
    testforms::Flush();
    EXPECT_EQ(Avo.Aberturas, 1);
    EXPECT_EQ(Pai.Aberturas, 0);
}

// The grid's module throws while the grid is shown modally. That message must reach the caller
// unchanged, not replaced by the usual silent EAbort, and the instance must not be destroyed on
// the spot while it may still be in use.
TEST_P(FrmCadastroFerramentasTest, AFailureOfTheMaintenanceGridKeepsItsOwnMessageAndTheInstanceGoesLater) {
    Abrir(new TdmCadClienteFalha(), QStringLiteral("dmCadCliente"));
    Form->SetName(QStringLiteral("frmdmCadCliente"));
    Mostrar();
    nUtil::DefinirModoTeste(true);
    // Set to true beforehand so that the check after the failure can tell that the value survived;
    // after a normal maintenance it is false.
    Form->SetPodeDestruirDM(true);
    Script.ExpectModal().Do([](TModalWindow& W) {
        Ativar(W);
        dynamic_cast<TnFrmDlgManut&>(W).nBtnOk->Click();
    });
    // The step does nothing: the window ends through the exception and not by a button.
    Script.ExpectModal().Do([](TModalWindow&) {});
    TdmCadClienteFalha::Falhar = true;
    // Lists the living modules with "_Manut" in their name, which leaves out the ordinary module
    // of the form.
    const auto Instancias = [] {
        QStringList Nomes;
        for (TnDM* M : TnDM::ModulosVivos()) {
            if (M->Name().contains(QLatin1String("_Manut"))) {
                Nomes << M->Name();
            }
        }
        return Nomes;
    };
    try {
        Pressionar(*Form, QStringLiteral("Ctrl+K"));
        FAIL() << "the failure was swallowed";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "falha da grade");
    }
    // Cleared before the wait so that the remaining instance cannot raise the failure again while
    // events are processed.
    TdmCadClienteFalha::Falhar = false;
    EXPECT_TRUE(Form->PodeDestruirDM());
    const QStringList Antes = Instancias();
    ASSERT_EQ(Antes.size(), 1);
    // The instance is renamed to mark it as waiting for its destruction, and it is still alive at
    // this point.
    EXPECT_TRUE(Antes[0].startsWith(QLatin1String("TdmCadClienteFalha_ManutDestruindo"))) << S(Antes[0]);
    // qWait keeps processing events, which a plain sleep would not, so the delayed destruction can
    // take place within these 2.3 seconds.
    QTest::qWait(2300);
    EXPECT_TRUE(Instancias().isEmpty());
}

// Loading with a filter closes and reopens the dataset with its four open and close handlers taken
// off and its controls disabled. The first run fails on the way and the second succeeds; both must
// give everything back.
TEST_P(FrmCadastroFerramentasTest, LoadingWithAFilterGivesTheHandlersAndControlsBackAlsoWhenTheReopeningFails) {
    Banco.Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
    auto* M = new TdmCadClienteParametro();
    M->SetName(QStringLiteral("dmCadCliente"));
    // Set between construction and opening, which is why the module and the form are put together
    // by hand here instead of through Abrir.
    M->SetPerfCadNaoTrazNadaManual(nmfDemanda);
    M->nClientDataSetOpen();
    DM.reset(M);
    CDS = M->nClientDataSet;
    Form.reset(new TnFrmCadScrollBox(nullptr, &Acao));
    Form->AfterConstruction();
    Form->SetClientDataSet(CDS);
    Mostrar();
    int Eventos = 0;
    const TDataSetNotifyEvent Contar = [&Eventos](TDataSet*) { ++Eventos; };
    // Assigned after the form is shown, so the opening that belongs to the setup is not counted.
    CDS->BeforeOpen = Contar;
    CDS->AfterOpen = Contar;
    CDS->BeforeClose = Contar;
    CDS->AfterClose = Contar;
    const auto Carregar = [this](const QString& Uf) {
        Script.ExpectModal().Do([Uf](TModalWindow& W) {
            auto& Dlg = dynamic_cast<TnFrmDlgFiltro&>(W);
            for (TControl* C : nGanchosFrame::FramesDe(Dlg.nScrollBox)) {
                auto* F = dynamic_cast<TnFraControle*>(C);
                if (F != nullptr && F->Field() != nullptr) {
                    F->SetText(F->Field()->FieldName().compare(QLatin1String("UF"), Qt::CaseInsensitive) == 0 ? Uf
                                                                                                               : QString());
                }
            }
            Dlg.nBtnOk->Click();
        });
        Form->Carregarcomfiltro1()->Click();
    };
    // The failing run comes first, so the second one also proves that the form can still be used
    // after it.
    M->Falhar = true;
    try {
        Carregar(QStringLiteral("RJ"));
        FAIL() << "the failure was swallowed";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "parâmetros falharam");
    }
    EXPECT_FALSE(CDS->ControlsDisabled());
    // Checked right after the exception: handlers lost here would leave the module without its own
    // reactions from then on.
    EXPECT_TRUE(CDS->BeforeOpen.Assigned() && CDS->AfterOpen.Assigned() && CDS->BeforeClose.Assigned() &&
                CDS->AfterClose.Assigned());
    M->Falhar = false;
    Carregar(QStringLiteral("RJ"));
    // The counter covers both runs, the failed one included.
    EXPECT_EQ(Eventos, 0) << "no handler runs while the dataset is reopened";
    for (const TDataSetNotifyEvent* E : {&CDS->BeforeOpen, &CDS->AfterOpen, &CDS->BeforeClose, &CDS->AfterClose}) {
        EXPECT_TRUE(E->Assigned());
    }
    EXPECT_FALSE(CDS->ControlsDisabled());
    // Of the three clients Caio alone is from RJ, so the filter from the dialog was applied to the
    // reopened dataset.
    ASSERT_EQ(CDS->RecordCount(), 1);
    EXPECT_EQ(Valor("NOME"), "Caio");
    // The handlers refer to Eventos, a local of this test. They are taken off before it goes,
    // because the dataset is closed later, in TearDown, and would still call them.
    CDS->BeforeOpen = CDS->AfterOpen = CDS->BeforeClose = CDS->AfterClose = TDataSetNotifyEvent();
}

// Needs no database: the two functions work on a dataset in memory. PrepararCamposManut shows the
// checked fields, hides the others and keeps the former settings in A and B, from which
// RestaurarCamposManut puts them back.
TEST(FrmCadastroManutCamposTest, TheFieldSettingsOfTheMaintenanceGridComeBackAfterwards) {
    TClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    D.FieldDefs()->Add(QStringLiteral("UF"), ftString, 2);
    D.FieldDefs()->Add(QStringLiteral("OBS"), ftString, 20);
    D.CreateDataSet();
    // The index makes CODIGO the key. It is not checked in the list, yet it has to be visible at
    // the end.
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    TField* Codigo = D.FieldByName(QStringLiteral("CODIGO"));
    TField* Nome = D.FieldByName(QStringLiteral("NOME"));
    TField* Uf = D.FieldByName(QStringLiteral("UF"));
    TField* Obs = D.FieldByName(QStringLiteral("OBS"));
    Nome->SetDisplayWidth(31);
    Uf->SetDisplayWidth(7);
    Obs->SetReadOnly(true);
    TCheckListBox Lista(nullptr);
    const QStringList Nomes{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("UF"), QStringLiteral("OBS")};
    for (const QString& N : Nomes) {
        Lista.Items()->Add(N);
    }
    // Item 1 is NOME, because the list was filled in the order of Nomes.
    Lista.SetChecked(1, true);
    nFrmCadastro_U::TAjustesCampos A;
    nFrmCadastro_U::TAjustesCampos B;
    nFrmCadastro_U::PrepararCamposManut(&D, Nomes, &Lista, A, B);
    EXPECT_TRUE(Nome->Visible());
    EXPECT_FALSE(Uf->Visible());
    EXPECT_FALSE(Obs->Visible());
    // Stands for widths changed while the grid was open. After restoring, NOME must be back at 31
    // and UF, which was hidden meanwhile, at 7.
    Nome->SetDisplayWidth(90);
    Uf->SetDisplayWidth(90);
    nFrmCadastro_U::RestaurarCamposManut(&D, A, B);
    EXPECT_TRUE(Nome->Visible());
    EXPECT_TRUE(Uf->Visible());
    EXPECT_TRUE(Obs->Visible());
    EXPECT_EQ(Nome->DisplayWidth(), 31);
    EXPECT_EQ(Uf->DisplayWidth(), 7);
    // A read-only field stays read-only.
    EXPECT_TRUE(Obs->ReadOnly());
    EXPECT_TRUE(Codigo->Visible());
}

// Runs the TEST_P cases once on each database; NomeTipo supplies the suffix that tells the two
// runs apart. The plain TEST above is not part of this and runs once.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmCadastroFerramentasTest,
                         ::testing::Values(TTipoBanco::FirebirdEmbutido, TTipoBanco::PostgreSQL), cadastroteste::NomeTipo);

}  // namespace
