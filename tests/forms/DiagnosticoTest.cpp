// The diagnostic texts: components and their owner chains, the field frames of a form, its
// actions, an action in both modes, the information box, the live data modules and forms, and
// the failures that become lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nMaskEdit_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Puts CR LF between the parts and none after the last. An empty part gives a blank line, and so
// does a part that already ends in CR LF.
QString Juntar(const QStringList& Linhas) {
    return Linhas.join(QStringLiteral("\r\n"));
}

// A frame whose text cannot be read.
class TFraQuebrado : public TnFraCtrlND {
    TARNEX_CLASS(TFraQuebrado, TnFraCtrlND)
public:
    explicit TFraQuebrado(TComponent* AOwner = nullptr) : TnFraCtrlND(AOwner) {}

protected:
    // The description reads the frame's text through this override, so the exception comes in the
    // middle of it, after the line with the class.
    QString GetFrameText() const override { throw Exception(QStringLiteral("falhou a leitura")); }
};

// The form of a parameterised routine.
class TFrmRotina : public TForm, public InFrmVisPower {
public:
    // The form is known as a routine by the InFrmVisPower interface alone: it has neither an
    // action to run nor an action list.
    TFrmRotina() : TForm(nullptr) {}
    TBasicAction* ActionExecutar() const override { return nullptr; }
    TnActionList* ListaAcoes() const override { return nullptr; }
};

// A data module whose class name, read by the walk, frees another module.
class TDMApagaOutro : public TnDM {
public:
    explicit TDMApagaOutro(std::function<void()> AoLer) : FAoLer(std::move(AoLer)) {}
    // The function is swapped out of the member before it runs, so it runs once only, even if it
    // causes the class name to be read again. The member is mutable because this method is const.
    const char* ClassName() const override {
        if (FAoLer) {
            std::function<void()> F;
            F.swap(FAoLer);
            F();
        }
        return "TDMApagaOutro";
    }

private:
    mutable std::function<void()> FAoLer;
};

// Has a class name of its own, by which the module list tells it from a plain TnDMClientDataSet:
// it is listed with its caption and not with its SQL.
class TDMClientes : public TnDMClientDataSet {
public:
    TDMClientes() { SetName(QStringLiteral("nDMClientes")); }
    const char* ClassName() const override { return "TDMClientes"; }
};

TParams* ParametrosTeste(TnDM*);
// Made at the first use and kept until the program ends, so its parameters outlive a test; whoever
// fills it must clear it first.
TParams& Selecao() {
    static TParams P;
    return P;
}
// The function given to the selection hook. It ignores the module and hands out the shared list,
// which stays its own.
TParams* ParametrosTeste(TnDM*) {
    return &Selecao();
}

// Each test gets a new form, not shown, with an empty panel for its frames. The form owns the
// panel, the frames and the actions of the derived fixture, so freeing it frees them.
class DiagnosticoTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(QStringLiteral("frmDiag"));
        Form->SetCaption(QStringLiteral("Diagnóstico"));
        Painel = new TPanel(Form.get());
        Painel->SetParent(Form.get());
    }
    // The mark file and the hook reach beyond one test, so both are put back here; otherwise the
    // next test would start in internal use or with a selection from this one.
    void TearDown() override {
        UsoInterno(false);
        nUtilForm::GanchoParametrosSelecao.Limpar();
        Form.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // A frame of the kind on the panel, its field labelled Rotulo, with Texto.
    template <class T>
    T* Quadro(TnTipoControle Tipo, const QString& Rotulo, const QString& Texto,
              const std::function<void(T*)>& Ajuste = {}) {
        // T must be the class the factory makes for Tipo: ntcEdit goes with TnFraCtrlNDEdit and
        // ntcComboBox with TnFraCtrlNDComboBox. Another pair makes the cast give null.
        auto* Fra = dynamic_cast<T*>(nUtilFrame::CriarFraControleND(Tipo, Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Painel);
        Fra->SetAlign(alTop);
        TField* F = Fra->CriarField(ftString);
        // The field's name is the label in capitals, so "Cidade" gives CIDADE and a test can tell
        // the two apart in the text.
        F->SetFieldName(Rotulo.toUpper());
        F->SetDisplayLabel(Rotulo);
        // Runs between the making of the field and Configurar, so that a password character or a
        // list of values is in the definition when the frame sets itself up. The text comes last,
        // once the frame is ready.
        if (Ajuste) {
            Ajuste(Fra);
        }
        Fra->Configurar();
        Fra->SetText(Texto);
        return Fra;
    }
    // The mode hangs on an empty file in the program's folder being there. The mode and the
    // configuration are both kept after the first reading, so they must be reset after the file
    // changes; the last line checks that the new mode is in force.
    static void UsoInterno(bool Ligado) {
        const QString Marca = QDir(rtl::ProgramFolder()).filePath(QStringLiteral("uso.interno"));
        if (Ligado) {
            testutil::WriteAll(Marca, "");
        } else {
            QFile::remove(Marca);
        }
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
        ASSERT_EQ(nUtil::EhUsoInterno(), Ligado);
    }

    std::unique_ptr<TForm> Form;
    TPanel* Painel = nullptr;
};

// ---- Components ----------------------------------------------------------------------------------

TEST_F(DiagnosticoTest, AComponentIsDescribedWithItsOwnerChain) {
    // The same word ends every owner chain below, as the description of an owner that is null.
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(nullptr)), "Nada");

    TStringField Campo(nullptr);
    Campo.SetFieldName(QStringLiteral("NOME"));
    Campo.SetDisplayLabel(QStringLiteral("Nome"));
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(&Campo)),
              "Field: TStringField\r\nLegenda: Nome\r\nNome: NOME\r\nTStringField\r\nOwner: Nada");

    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QStringLiteral("Cidade"), QStringLiteral("Itu"));
    // The pieces are made by the function under test and then looked for inside larger texts,
    // since an owner or a field is described in full within the description of what holds it.
    const QString DoCampo = nUtilForm::PegarInfoComponente(Fra->Field());
    const QString DoForm = nUtilForm::PegarInfoComponente(Form.get());
    EXPECT_EQ(S(DoForm), "Form: TForm\r\nDiagnóstico\r\nVisível: Não\r\nTForm\r\nOwner: Nada");
    const QString DoQuadro = nUtilForm::PegarInfoComponente(Fra);
    // The frame's text nests two whole descriptions, its field's after the shown text and its
    // owner's at the end, so the form's lines close it.
    EXPECT_EQ(S(DoQuadro), S(Juntar({"Controle: TnFraCtrlNDEdit", "Texto: \"Itu\"", DoCampo, "TnFraCtrlNDEdit",
                                      "Owner: " + DoForm})));
    EXPECT_TRUE(DoCampo.startsWith(QStringLiteral("Field: ")));
    EXPECT_TRUE(DoCampo.contains(QStringLiteral("\r\nLegenda: Cidade\r\nNome: CIDADE\r\n")));
    // The inner edit describes its frame first.
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(Fra->nMaskEdit)),
              S(Juntar({DoQuadro, "TnMaskEdit", "Owner: " + DoQuadro})));
    // A plain window control.
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(Painel)), S(Juntar({"Controle: TPanel", "TPanel", "Owner: " + DoForm})));

    TParams Lista;
    for (const char* Nome : {"A", "B", "C"}) {
        Lista.CreateParam(ftString, QString::fromLatin1(Nome), ptInput);
    }
    // A list that is not a component has no owner, so its text ends with the class name and has no
    // Owner line.
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(&Lista)), "TParams\r\nCount: 3\r\nTParams");
    TStringList Textos;
    Textos.Add(QStringLiteral("um"));
    // The list's text ends each row with CR LF, so "um" is followed by two line breaks: its own
    // and the one before the class name.
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(&Textos)), "TStringList\r\nText: \r\num\r\n\r\nTStringList");
}

TEST_F(DiagnosticoTest, APasswordIsNeverShownAndAFailingReadBecomesALine) {
    // The mask uses the field's own character and is ten long, whereas "segredo" has seven
    // letters, so it does not give away the length.
    auto* Senha = Quadro<TnFraCtrlNDEdit>(ntcEdit, QStringLiteral("Senha"), QStringLiteral("segredo"),
                                          [](TnFraCtrlNDEdit* F) { F->FieldDefinicaoValido()->SetPasswordChar(u'#'); });
    const QString Texto = nUtilForm::PegarInfoComponente(Senha);
    EXPECT_TRUE(Texto.contains(QStringLiteral("Texto: \"##########\""))) << S(Texto);
    EXPECT_FALSE(Texto.contains(QStringLiteral("segredo")));

    auto* Quebrado = new TFraQuebrado(Form.get());
    Quebrado->SetParent(Painel);
    // The class line was already written when the read failed. The exception's message becomes the
    // next line and the description stops there, without class or owner.
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(Quebrado)), "Controle: TFraQuebrado\r\nfalhou a leitura");
    // The field list stops at the failure too, without raising.
    EXPECT_NO_THROW(nUtilForm::PegarInfoControles(Form.get()));
}

TARNEX_IMPLEMENT_CLASS(TFraQuebrado) {}

TEST_F(DiagnosticoTest, PegarInfoControlesListsTheFilledFramesDepthFirst) {
    EXPECT_EQ(S(nUtilForm::PegarInfoControles(nullptr)), "");
    // The panel is still empty, and then not even the heading is written.
    EXPECT_EQ(S(nUtilForm::PegarInfoControles(Painel)), "");  // no children yet

    Quadro<TnFraCtrlNDEdit>(ntcEdit, QStringLiteral("Data"), QStringLiteral("01/02/2026"));
    // A frame without text is left out of the list below.
    Quadro<TnFraCtrlNDEdit>(ntcEdit, QStringLiteral("Vazio"), QString());
    auto* Interno = new TPanel(Form.get());
    Interno->SetParent(Painel);
    Interno->SetAlign(alTop);
    // Made on the outer panel with no text, then moved to the inner one and given the value 1. The
    // list shows the name that goes with the value, "Codigo", and not the 1.
    auto* Tipo = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, QStringLiteral("Tipo"), QString(), [](TnFraCtrlNDComboBox* F) {
        TStringList Linhas;
        Linhas.SetText(QStringLiteral("Nome=0\r\nCodigo=1"));
        F->FieldDefinicaoValido()->SetNomesValores(&Linhas);
    });
    Tipo->SetParent(Interno);
    Tipo->SetText(QStringLiteral("1"));
    Quadro<TnFraCtrlNDEdit>(ntcEdit, QStringLiteral("Senha"), QStringLiteral("segredo"),
                            [](TnFraCtrlNDEdit* F) { F->FieldDefinicaoValido()->SetPasswordChar(u'*'); });
    // The inner panel was put on the outer one before the password frame, so its combo is listed
    // first: the walk finishes a child's own children before it goes to the next child.
    EXPECT_EQ(S(nUtilForm::PegarInfoControles(Form.get())),
              "*** Controles ***\r\nData = 01/02/2026\r\nTipo = Codigo\r\nSenha = **********\r\n");

    // The routine's form lists its frames with their label and shown text, the password masked.
    TFrmRotina Rotina;
    // Owner and parent are both the routine's form, which is on the stack and takes the frame with
    // it.
    auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(nUtilFrame::CriarFraControleND(ntcEdit, &Rotina));
    Fra->SetParent(&Rotina);
    Fra->CriarField(ftString)->SetDisplayLabel(QStringLiteral("Chave"));
    Fra->FieldDefinicaoValido()->SetPasswordChar(u'*');
    Fra->Configurar();
    Fra->SetText(QStringLiteral("abc"));
    const QString Texto = nUtilForm::PegarInfoComponente(&Rotina);
    // The frames follow the visibility line only because this is a routine's form; the plain form
    // of the first test held a frame too and its description listed none.
    EXPECT_TRUE(Texto.contains(QStringLiteral("\r\nVisível: Não\r\n--Chave: \"**********\"\r\n"))) << S(Texto);
    EXPECT_FALSE(Texto.contains(QStringLiteral("abc")));
}

// ---- Actions --------------------------------------------------------------------------------------

class AcoesTest : public DiagnosticoTest {
protected:
    void SetUp() override {
        // The form must exist first, as it owns the lists and actions made below.
        DiagnosticoTest::SetUp();
        Lista = new TnActionList(Form.get());
        Lista->SetName(QStringLiteral("nActionList"));
        Acao = Nova<TnAction>(QStringLiteral("actClientes"), QStringLiteral("Clientes"));
        Acao->SetCategory(QStringLiteral("010 Cadastros\\020 -Pessoas"));
        Acao->SetShortCut(rtl::TextToShortCut(QStringLiteral("F3")));
        Acao->SetMenuIndex(7);
        Power = Nova<TnActionPower>(QStringLiteral("actRelVendas"), QStringLiteral("Vendas"));
        Power->SetCaptionName(QStringLiteral("Relatórios\\Vendas"));
        Power->SetNomeArquivo(QStringLiteral("vendas.nrw"));
        // This action's security code is the hash set here, while the plain action's is worked out
        // from its name.
        Power->SetHash(1234);
        // A second list on the same form, whose action must not turn up in the text of
        // PegarInfoAcoes.
        auto* Outra = new TnActionList(Form.get());
        Outra->SetName(QStringLiteral("nActionList2"));
        auto* Fora = new TnAction(Form.get());
        Fora->SetName(QStringLiteral("actFora"));
        Fora->SetActionList(Outra);
    }
    // Lista must be set before the first call. The form owns the action; the list only groups it.
    template <class T>
    T* Nova(const QString& Nome, const QString& Legenda) {
        auto* A = new T(Form.get());
        A->SetName(Nome);
        A->SetCaption(Legenda);
        A->SetActionList(Lista);
        return A;
    }
    // The code is the CRC32 of the whole name, with the "act" that the line "Nome interno" leaves
    // out.
    QString HashClientes() const { return QString::number(TnHashCRC32().HashValue(QStringLiteral("actClientes"))); }

    TnActionList* Lista = nullptr;
    TnAction* Acao = nullptr;
    TnActionPower* Power = nullptr;
};

TEST_F(AcoesTest, PegarInfoAcaoOutsideInternalUse) {
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(nullptr)), "");
    // A line without a value is skipped: the second action has no category or shortcut and shows
    // neither, but adds its place and its file. The menu index 7 stays out, as it belongs to
    // internal use.
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(Acao)),
              S(Juntar({"Legenda: Clientes", "Nome interno: Clientes", "Categoria: Cadastros \\ Pessoas",
                        "Tecla de atalho: F3", "Código de Segurança: " + HashClientes()})));
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(Power)),
              S(Juntar({"Legenda: Vendas", "Nome interno: RelVendas", "Código de Segurança: 1234",
                        "Local: Relatórios\\Vendas", "Arquivo: vendas.nrw"})));
    EXPECT_EQ(S(nUtilForm::PegarInfoAcoes(Form.get())),
              "*** Ações ***\r\nactClientes - Clientes\r\nactRelVendas - Vendas\r\n");
    // The panel is not a form, so it gives an empty text without the heading.
    EXPECT_EQ(S(nUtilForm::PegarInfoAcoes(Painel)), "");
}

TEST_F(AcoesTest, AFormOrModuleWithAnActionIsDescribedByIt) {
    // The action's block stands where a form without an action has its caption, so the caption set
    // below gives no line of its own.
    TnFrm Frm(nullptr, Acao);
    Frm.SetCaption(QStringLiteral("Clientes"));
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(&Frm)),
              S(Juntar({"Form: TnFrm", nUtilForm::PegarInfoAcao(Acao), "Visível: Não", "TnFrm", "Owner: Nada"})));
    TnDM Modulo;
    Modulo.FAction = Power;
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(&Modulo)),
              S(Juntar({nUtilForm::PegarInfoAcao(Power), "TnDM", "Owner: Nada"})));
    // Without an action the class name takes the place of the block, which is why it shows twice.
    Modulo.FAction = nullptr;
    EXPECT_EQ(S(nUtilForm::PegarInfoComponente(&Modulo)), "TnDM\r\nTnDM\r\nOwner: Nada");
}

TEST_F(AcoesTest, PegarInfoAcaoInInternalUseAddsTheDatabaseAndTheSelection) {
    UsoInterno(true);
    // In internal use the category is written even when empty and the menu index is added, while
    // the place is left out. No connection module is set yet, so the database block is missing.
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(Power)),
              S(Juntar({"*** Ação Principal ***", "Legenda: Vendas", "Nome interno: RelVendas", "Categoria: ",
                        "Arquivo: vendas.nrw", "MenuIndex: 0", "Código de Segurança: 1234"})));

    TnDMConexao Conexao(nullptr);
    Conexao.nSQLConnection->Params()->SetValue(QStringLiteral("Database"), QStringLiteral("/dados/EMPRESA.FDB"));
    nDMConexao_U::nDMConexao = &Conexao;
    // Declared after Conexao, so it runs first at the end of the test and clears the global
    // pointer before the module it points at is destroyed.
    struct TRestaurar {
        ~TRestaurar() { nDMConexao_U::nDMConexao = nullptr; }
    } Restaurar;
    // Taken from the connection and not spelled out; the check below only makes sure that it names
    // the database, so that comparing with it means something.
    const QString Chave = Conexao.nSQLConnection->GetDATABASENAME_KEY();
    ASSERT_TRUE(Chave.contains(QStringLiteral("EMPRESA.FDB"))) << S(Chave);
    const QString Principal = Juntar({"*** Ação Principal ***", "Legenda: Clientes", "Nome interno: Clientes",
                                      "Categoria: Cadastros \\ Pessoas", "MenuIndex: 7",
                                      "Código de Segurança: " + HashClientes()});
    // The empty part gives the blank line between two blocks.
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(Acao)), S(Juntar({Principal, "", "*** Banco de Dados ***", Chave})));

    // Destroyed before Conexao because it is declared later, so the connection module must let go
    // of it at the end of the test.
    TnDM DMSelecao;
    Conexao.SetDMSelecao(&DMSelecao);
    // The list may still hold parameters from an earlier use, which would show up as extra lines.
    Selecao().Clear();
    Selecao().CreateParam(ftInteger, QStringLiteral("CodigoEmpresa"), ptInput)->SetAsString(QStringLiteral("12"));
    Selecao().CreateParam(ftString, QStringLiteral("CodigoEstab"), ptInput)->SetAsString(QStringLiteral("3"));
    nUtilForm::GanchoParametrosSelecao.Definir(&ParametrosTeste);
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(Acao)),
              S(Juntar({Principal, "", "*** Banco de Dados ***", Chave, "", "*** Seleção ***", "CodigoEmpresa = 12",
                        "CodigoEstab = 3"})));
    // Without an action the blocks still follow.
    EXPECT_EQ(S(nUtilForm::PegarInfoAcao(nullptr)),
              S(Juntar({"*** Banco de Dados ***", Chave, "", "*** Seleção ***", "CodigoEmpresa = 12",
                        "CodigoEstab = 3"})));
    Conexao.SetDMSelecao(nullptr);
}

TEST_F(AcoesTest, MostrarInformacoesShowsTheActionsOfTheActiveFormOnAcoes) {
    Quadro<TnFraCtrlNDEdit>(ntcEdit, QStringLiteral("Data"), QStringLiteral("01/02/2026"));
    Form->Show();
    // The second box is about the active form, so this form must really be the one the screen
    // reports before the loop starts.
    QApplication::setActiveWindow(Form->Widget());
    ASSERT_EQ(nUtilForm::FormAtivoTela(), Form.get());
    for (const bool Interno : {false, true}) {
        UsoInterno(Interno);
        // The answers are queued before the call, because MostrarInformacoes shows its boxes one
        // after the other within that call. "button1" goes on to the form's text and "button0"
        // ends it. The expected text is built after the switch of mode, as it differs between the
        // two.
        testutil::ExpectMessage(Script, nUtilForm::PegarInfoAcao(Acao), QStringLiteral("button1"));
        // Internal use gets the form, its controls and its actions; otherwise the second box has
        // the actions only.
        const QString Segundo = Interno ? Juntar({"*** Formulário ***", "Legenda: Diagnóstico", "Formulário: TForm", "",
                                                  "*** Controles ***\r\nData = 01/02/2026\r\n",
                                                  "*** Ações ***\r\nactClientes - Clientes\r\nactRelVendas - Vendas\r\n"})
                                        : nUtilForm::PegarInfoAcoes(Form.get());
        testutil::ExpectMessage(Script, Segundo, QStringLiteral("button0"));
        nUtilForm::MostrarInformacoes(Acao);
        // Asked for directly, the text of the active form is the full one in both modes.
        EXPECT_EQ(S(nUtilForm::PegarInfoFormAtivo()), S(Juntar({"*** Formulário ***", "Legenda: Diagnóstico",
                                                                 "Formulário: TForm", "",
                                                                 "*** Controles ***\r\nData = 01/02/2026\r\n",
                                                                 nUtilForm::PegarInfoAcoes(Form.get())})));
    }
    // "Ok" ends it.
    testutil::ExpectMessage(Script, nUtilForm::PegarInfoAcao(Acao), QStringLiteral("button0"));
    nUtilForm::MostrarInformacoes(Acao);
    Form->Hide();
}

// ---- Live modules and forms -------------------------------------------------------------------------

TEST_F(DiagnosticoTest, PegarInfoDMsCriadosListsTheMatchingModules) {
    // The modules enter the screen's list as they are made, and the text keeps that order, so the
    // order of these declarations counts.
    TnDM Vendas;
    Vendas.SetName(QStringLiteral("nDMVendas"));
    Vendas.FFrmClient = QStringLiteral("frmVendas");
    TnDM Outro;
    // Its name does not match nDM*, so it must be missing from the list.
    Outro.SetName(QStringLiteral("OutroModulo"));
    TnDMClientDataSet Generico;
    Generico.SetName(QStringLiteral("nDMClientDataSet_Consulta"));
    Generico.FFrmClient = QStringLiteral("frmConsulta");
    // The breaks and the runs of blanks must come out as single blanks, so that the statement
    // takes one line.
    Generico.nSQLDataSet->SetCommandText(QStringLiteral("select *\r\n  from   CLIENTE\r\nwhere ID = 1"));
    TnDMClientDataSet SemSQL;
    SemSQL.SetName(QStringLiteral("nDMClientDataSet_Vazio"));
    TDMClientes Clientes;
    Clientes.nClientDataSet->Caption = QStringLiteral("Clientes");
    Clientes.nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE"));

    // The first mask chooses and the second takes out, here nDMClientDataSet_Vazio. The derived
    // module has a statement too, but ends with its caption in its place.
    EXPECT_EQ(S(nUtilForm::PegarInfoDMsCriados(QStringLiteral("nDM*"), QStringLiteral("nDMClientDataSet_V*"))),
              "DataModule criados: "
              "\r\n--TnDM: nDMVendas: (Criador por frmVendas)"
              "\r\n--TnDMClientDataSet: nDMClientDataSet_Consulta: (Criador por frmConsulta)"
              "\r\n----select * from CLIENTE where ID = 1"
              "\r\n--TDMClientes: nDMClientes: (Criador por ): Clientes");
    // With no statement the module's data are asked for, and they are closed: the error becomes a
    // line under the module and the list goes on.
    EXPECT_EQ(S(nUtilForm::PegarInfoDMsCriados(QStringLiteral("nDMClientDataSet_V*"), QString())),
              "DataModule criados: \r\n--TnDMClientDataSet: nDMClientDataSet_Vazio: (Criador por )"
              "\r\n----Não foi possível pegar o CommandText. Erro: nClientDataSet: Não é possível executar esta "
              "operação em um conjunto de dados fechado");
    // Open, the module without SQL gives its record count.
    SemSQL.nClientDataSet->FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
    // Creating the dataset also opens it, so the count of two records takes the place of the
    // error.
    SemSQL.nClientDataSet->CreateDataSet();
    SemSQL.nClientDataSet->AppendRecord({1});
    SemSQL.nClientDataSet->AppendRecord({2});
    EXPECT_EQ(S(nUtilForm::PegarInfoDMsCriados(QStringLiteral("nDMClientDataSet_V*"), QString())),
              "DataModule criados: \r\n--TnDMClientDataSet: nDMClientDataSet_Vazio: (Criador por )"
              "\r\n----desconhecido: reccount:2");

    // A module whose SQL cannot be read, and a module freed while the list is walked.
    TnSQLDataSet* Consulta = Generico.nSQLDataSet;
    // Only the pointer is taken away. Consulta keeps it, and it is put back right after the text
    // is made, before any check.
    Generico.nSQLDataSet = nullptr;
    TnDM* Ultimo = nullptr;
    // Holds Ultimo by reference, because the module it frees is made only afterwards. It must be
    // made last: when the walk reads this module's class name, the freed one is still ahead, and
    // its place in the list is gone when the walk gets there.
    TDMApagaOutro Apaga([&Ultimo] {
        delete Ultimo;
        Ultimo = nullptr;
    });
    Apaga.SetName(QStringLiteral("nDMApaga"));
    Ultimo = new TnDM();
    Ultimo->SetName(QStringLiteral("nDMUltimo"));
    // One mask may hold several, parted by semicolons.
    const QString Texto = nUtilForm::PegarInfoDMsCriados(QStringLiteral("nDMClientDataSet_C*;nDMApaga;nDMUltimo"), QString());
    Generico.nSQLDataSet = Consulta;
    // Compares the first three lines only, since the last line of the text carries a message that
    // is checked just by its beginning.
    EXPECT_EQ(S(Texto.section(QStringLiteral("\r\n"), 0, 2)),
              "DataModule criados: "
              "\r\n--TnDMClientDataSet: nDMClientDataSet_Consulta: (Criador por frmConsulta)"
              "\r\n----Não foi possível pegar o CommandText. Erro: O módulo não tem nSQLDataSet ou nClientDataSet.");
    EXPECT_TRUE(Texto.contains(QStringLiteral("\r\n--TDMApagaOutro: nDMApaga: (Criador por )"))) << S(Texto);
    EXPECT_TRUE(Texto.contains(QStringLiteral("\r\n----Não foi possível identificar o Screen.DataModules["))) << S(Texto);
    EXPECT_FALSE(Texto.contains(QStringLiteral("nDMUltimo")));
}

TEST_F(DiagnosticoTest, PegarInfoFormsCriadosAndTheJoinedText) {
    // The prefix frmX keeps the fixture's own form, frmDiag, out of the list.
    TForm Visivel(nullptr);
    Visivel.SetName(QStringLiteral("frmXVisivel"));
    Visivel.Show();
    TForm Oculto(nullptr);
    Oculto.SetName(QStringLiteral("frmXOculto"));
    const QString Formularios = nUtilForm::PegarInfoFormsCriados(QStringLiteral("frmX*"), QString());
    EXPECT_EQ(S(Formularios), "Formulários criados: \r\n--TForm: frmXVisivel Visível\r\n--TForm: frmXOculto Oculto");
    EXPECT_EQ(S(nUtilForm::PegarInfoFormsCriados(QStringLiteral("frmX*"), QStringLiteral("*Oculto"))),
              "Formulários criados: \r\n--TForm: frmXVisivel Visível");

    TnDM Vendas;
    Vendas.SetName(QStringLiteral("nDMXVendas"));
    // The two lists are joined with a blank line between them, modules first.
    EXPECT_EQ(S(nUtilForm::PegarInfoCriados(QStringLiteral("nDMX*"), QString(), QStringLiteral("frmX*"), QString())),
              "DataModule criados: \r\n--TnDM: nDMXVendas: (Criador por )\r\n\r\n" + S(Formularios));
    Visivel.Hide();
}

TEST_F(DiagnosticoTest, LimparQuebrasLeavesOneBlank) {
    // Breaks and blanks count alike: the six characters between a and b become a single blank.
    EXPECT_EQ(S(nUtilForm::LimparQuebras(QStringLiteral("a\r\n\r\n  b"))), "a b");
    // Runs at the ends shrink to one blank as well; they are not trimmed away.
    EXPECT_EQ(S(nUtilForm::LimparQuebras(QStringLiteral("  x \r y\n z    "))), " x \r y\n z ");
    EXPECT_EQ(S(nUtilForm::LimparQuebras(QString())), "");
}

TEST_F(DiagnosticoTest, TheStartUpFillsTheLowerLayersHooks) {
    nForms::Inicializar();
    EXPECT_TRUE(nUtilArquivo::GanchoLerVersaoPrograma.Atribuido());
    EXPECT_TRUE(nDMConexao_U::GanchoNomeModuloAtual.Atribuido());
    // Null is enough to show that the hook leads to PegarInfoComponente, which answers it with
    // this word.
    EXPECT_EQ(S(nUtilArquivo::GanchoPegarInfoComponente(nullptr)), "Nada");
    EXPECT_TRUE(nUtilArquivo::GanchoPegarInfoCriados().startsWith(QStringLiteral("DataModule criados: ")));
}

}  // namespace
