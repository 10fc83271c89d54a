// The selection module with its real dialog and frames, offscreen: checking the items, the
// "Seleção" dialog (frames, required items, notices, link checks), confirming (changed items,
// the connection module's reconfiguration, the main action), the blocking check, the re-entry
// guard, the unattended pre-fill from the command line, the company data on embedded Firebird,
// the telephone format, the persisted selection and the named values.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/ValoresExternos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDicionario.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "datamodules/nSelecao_U.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmDlgScrollBox_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nScrollBox_U.h"

namespace {

// Goes through UTF-8, so results compare directly with the accented literals in the tests and a
// failed expectation prints readable text.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The notices: per moment the notices handed out, the answers of the notice box in order, and
// what was asked and shown. The key values are read from the module as the users subsystem
// reads them (its PegarValor).
class TAvisosTeste : public TnUtilAviso {
public:
    // A moment without an entry yields an empty list, so a test sees notices only for the moments
    // it fills in.
    QMap<QChar, TnAvisos> Avisos;
    // Each answer is the index of the button pressed, taken from the front. For the buttons
    // "Continuar,Parar", 0 goes on and 1 stops.
    QList<Integer> Respostas;
    QStringList Mostrados;
    QList<TnValoresAviso> Lidos;

    // The key values are recorded before the lookup, so Lidos grows even when the moment has no
    // notice to hand out.
    TnAvisos PegarAvisos(Int64, QChar AQuando, Integer ACodigo1, Integer ACodigo2, TDateTime AInicio,
                         TDateTime AFim) override {
        Lidos << TnValoresAviso{ACodigo1, ACodigo2, AInicio, AFim};
        return Avisos.value(AQuando);
    }
    // Takes the first notice of the list, so it must be called with at least one. Each call adds
    // one "message|buttons" entry, and once the queued answers run out it answers 0, the first
    // button.
    Integer ShowAvisos(const TnAvisos& A, const QStringList& ABotoes, Integer) override {
        Mostrados << A.first().Mensagem + u'|' + ABotoes.join(u',');
        return Respostas.isEmpty() ? 0 : Respostas.takeFirst();
    }
    // Asks the module by name, so the result follows wherever the module is reading from at that
    // moment, its parameters or the dialog's frames. A name that PegarValor refuses, or an object
    // that is not a TnDM, leaves the code at its default.
    TnValoresAviso PegarValoresDM(TObject* ADM) override {
        TnValoresAviso R;
        auto* DM = dynamic_cast<TnDM*>(ADM);
        QVariant V;
        if (DM != nullptr && DM->PegarValor(QStringLiteral("CodigoEmpresa"), V)) {
            R.Codigo1 = V.toInt();
        }
        if (DM != nullptr && DM->PegarValor(QStringLiteral("CodigoEstab"), V)) {
            R.Codigo2 = V.toInt();
        }
        return R;
    }
};

// The usage-time manager: what the reconfiguration told it.
class TGerenteTeste : public InGerenteTempo {
public:
    // One entry per restart, holding the flag that says whether the company changed. The length
    // therefore tells how many confirmations restarted the recording.
    QList<bool> Reinicios;
    void SetTodos(bool) override {}
    void SetAtividadeFixa(SmallInt) override {}
    void Reiniciar(bool MudouEmpresa) override { Reinicios << MudouEmpresa; }
};

// A link frame of the tests' own: counts its checks and raises when told.
class TFraLinkTeste : public TnFraCtrlNDEdit, public InFraCtrlNDLink {
public:
    using TnFraCtrlNDEdit::TnFraCtrlNDEdit;
    int Checagens = 0;
    bool Falhar = false;
    // Counts before it raises, so a refused check is counted as well: one refusal followed by one
    // success gives 2.
    void CheckLink() override {
        ++Checagens;
        if (Falhar) {
            throw Exception(QStringLiteral("Código 9 inexistente"));
        }
    }
};

// Records what the protocol hands to its virtual steps and adds a link frame when asked.
class TdmSelecaoTeste : public TnDMSelecao {
public:
    using TnDMSelecao::TnDMSelecao;
    // One entry per confirmation, with the changed item names joined by ";". A confirmation that
    // changed nothing adds an empty string.
    QStringList Confirmados;
    // Runs before the inherited DepoisConfirmacao, which lets a test look at the state in the
    // middle of a confirmation.
    std::function<void()> AoConfirmar;
    bool ComLink = false;
    bool ValidarLink = true;
    // Replaced by each dialog that is opened with ComLink set. The frame is created with that
    // dialog as its owner, so use the pointer only while the dialog is open.
    TFraLinkTeste* Link = nullptr;

    bool ConfirmarSelecao(TnFrmDlg* AFrm, const QString& AAlterados) override {
        Confirmados << AAlterados;
        return TnDMSelecao::ConfirmarSelecao(AFrm, AAlterados);
    }
    void DepoisConfirmacao(TnFrmDlg* AFrm) override {
        if (AoConfirmar) {
            AoConfirmar();
        }
        TnDMSelecao::DepoisConfirmacao(AFrm);
    }
    // Adds the extra frame after the module has made its own. The field is created and named
    // before Configurar, and the text goes in last, once the frame has a configured field to hold
    // it.
    void DepoisCriarControles(TnFrmDlg* AFrm) override {
        if (!ComLink) {
            return;
        }
        Link = new TFraLinkTeste(AFrm);
        Link->SetParent(ScrollBoxDe(AFrm));
        Link->SetAlign(alTop);
        Link->CriarField(ftString)->SetFieldName(QStringLiteral("CodigoLink"));
        Link->Configurar();
        Link->SetText(QStringLiteral("9"));
    }
    // Answering false makes the confirmation pass over the link frame without calling its
    // CheckLink.
    bool ValidarFraLink(TControl*) override { return ValidarLink; }
};

// The dictionary of the selection items, registered once for the process.
void RegistrarDicionario() {
    // The initializer of a static local runs on the first call alone, so later suites that call
    // this again do not register the fields twice. The table is never deleted and stays available
    // for the whole process.
    static TkbmMemTable* Modelos = [] {
        auto* M = new TkbmMemTable();
        const auto Campo = [M](TField* F, const char* Nome, const char* Rotulo) {
            F->SetFieldName(QString::fromLatin1(Nome));
            F->SetDisplayLabel(QString::fromUtf8(Rotulo));
            F->SetDataSet(M);
        };
        Campo(new TnIntegerField(M), "CodigoEmpresa", "Empresa");
        Campo(new TnIntegerField(M), "CodigoEstab", "Estabelecimento");
        // The second word is in lower case on purpose for the checks: the dialog test expects the
        // caption "Data Inicial", which shows that the label was put in proper case.
        Campo(new TnDateField(M), "DataInicial", "Data inicial");
        nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
        return M;
    }();
    (void)Modelos;
}

// The casts narrow to Word, so pass only real calendar values, as the literals in these tests are.
TDateTime Data(int Ano, int Mes, int Dia) {
    return rtl::EncodeDate(static_cast<Word>(Ano), static_cast<Word>(Mes), static_cast<Word>(Dia));
}

class SelecaoTest : public ::testing::Test {
protected:
    // Runs once per suite, and again for the database suite, which inherits it.
    // RegistrarDicionario guards itself against the second run.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        RegistrarDicionario();
    }

    void SetUp() override {
        // A connection module that is already in place is used as it is and Conexao stays empty.
        // TearDown relies on this: it deletes the module only when this fixture created it.
        if (!nDMConexao_U::nDMConexao) {
            Conexao = std::make_unique<TnDMConexao>();
            nDMConexao_U::nDMConexao = Conexao.get();
        }
        // The global objects now point at members of this fixture, so TearDown must detach both
        // the manager and the notices before the fixture goes away.
        nDMConexao_U::nDMConexao->GerenteTempo = &Gerente;
        nUtilAviso::DefinirUtilAviso(&Avisos);
        // Built after the connection module, because the selection module registers itself there
        // when it is created.
        Sel = std::make_unique<TdmSelecaoTeste>();
        // The common starting point is company 1, an establishment that exists as an item but is
        // unset, and the date 01/03/2024. Their order here is also the order of the frames in the
        // dialog.
        Sel->CriarParam(QStringLiteral("CodigoEmpresa"), 1);
        Sel->CriarParam(QStringLiteral("CodigoEstab"), 0)->Clear();
        Sel->CriarParam(QStringLiteral("DataInicial"), rtl::VarFromDateTime(Data(2024, 3, 1)));
    }

    void TearDown() override {
        // The module goes first, while the connection module, the hooks and the command line are
        // still in place, because its destructor writes the selection to an ini file. The
        // interaction guard is released next, and then the script is verified.
        Sel.reset();
        Guarda.reset();
        EXPECT_EQ(S(Script.Verify()), "");
        // These settings belong to the process, not to the fixture. Left as they are they would
        // reach the next test: this flag, for instance, would keep a later dialog from being
        // pre-filled by its "Sel" arguments.
        nDMSelecao_U::SelecaoLinhaComandoAplicada = false;
        rtl::ResetParams();
        nUtilAviso::DefinirUtilAviso(nullptr);
        nUtilBloqueioModulo_U::GanchoSituacaoEstabelecimento.Limpar();
        nUtilBloqueioModulo_U::GanchoMensagemRestricao.Limpar();
        nUtilArquivo::GanchoGuardarIniUsuarioBanco.Limpar();
        nUtil::ValoresExternos()->Clear();
        // The list itself is destroyed with the fixture after this method, so the global pointer
        // to it is cleared beforehand.
        nActionList_U::DefinirListaAcoesPrincipal(nullptr);
        if (nDMConexao_U::nDMConexao != nullptr) {
            nDMConexao_U::nDMConexao->GerenteTempo = nullptr;
        }
        // The global pointer is emptied before the object it points to is destroyed, and only if
        // this fixture owns that object.
        if (Conexao) {
            nDMConexao_U::nDMConexao = nullptr;
            Conexao.reset();
        }
    }

    // A window of another type records a failure and yields null, since EXPECT does not leave the
    // function.
    static TnFrmDlgScrollBox* Dialogo(TModalWindow& W) {
        auto* Dlg = dynamic_cast<TnFrmDlgScrollBox*>(&W);
        EXPECT_NE(Dlg, nullptr);
        return Dlg;
    }
    // Finds the frame by the name of its field inside the scroll box, so tests do not depend on
    // frame positions. A missing frame is reported with the field name.
    static TnFraControle* Quadro(TnFrmDlgScrollBox* Dlg, const char* Campo) {
        TnFraControle* F = nUtilFrame::AcharControleCampo(Dlg->nScrollBox, QString::fromLatin1(Campo), nullptr);
        EXPECT_NE(F, nullptr) << Campo;
        return F;
    }
    // The dialog comes; Acao acts on it; when it is still open it is confirmed with OK.
    void EsperarDialogo(std::function<void(TnFrmDlgScrollBox*)> Acao) {
        // This only queues the expectation, so call it before the code that opens the dialog. Acao
        // runs later, when the dialog is up, which is why the inner lambda keeps its own copy.
        Script.ExpectModal(QStringLiteral("Seleção")).Do([Acao](TModalWindow& W) { Acao(Dialogo(W)); }).Answer(mrOk);
    }
    // The program's main action list with "actTnDMSelecao", the notices' action.
    TnAction* AcaoPrincipal() {
        // The action is created with the list as its owner, so callers must not delete it. A
        // second call would replace the list and destroy the action returned by the first.
        Lista = std::make_unique<TnActionList>();
        auto* Acao = new TnAction(Lista.get());
        Acao->SetName(QStringLiteral("actTnDMSelecao"));
        Acao->SetActionList(Lista.get());
        nActionList_U::DefinirListaAcoesPrincipal(Lista.get());
        return Acao;
    }
    // Clicks the real button, so required items, notices and link checks all run. ModalResult then
    // tells the outcome: mrNone when the dialog was kept open, mrOk when it was accepted.
    static void Confirmar(TnFrmDlgScrollBox* Dlg) { Dlg->nBtnOk->Click(); }

    // Reads the module's parameter and not the frame, so a text typed in the dialog shows up here
    // only after it has been confirmed.
    QString Texto(const char* Nome) const { return Sel->nSelecao->Params()->ParamByName(QString::fromLatin1(Nome))->AsString(); }

    TScriptedInteraction Script;
    // Declared after Script because it is constructed from it. Members are initialized in
    // declaration order and destroyed in reverse, so the guard never outlives the script.
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
    TAvisosTeste Avisos;
    TGerenteTeste Gerente;
    std::unique_ptr<TnDMConexao> Conexao;
    std::unique_ptr<TdmSelecaoTeste> Sel;
    std::unique_ptr<TnActionList> Lista;
};

// ---- Checking the items -----------------------------------------------------------------------

TEST_F(SelecaoTest, CheckingTheItemsAsksOnlyWhenARequiredItemIsUnset) {
    // CodigoEstab was cleared in SetUp, so the list is not fulfilled. The next two calls show that
    // an unknown name does not count as an unset item and that an empty list is fulfilled.
    EXPECT_FALSE(Sel->Checar({QStringLiteral("CodigoEmpresa"), QStringLiteral("CodigoEstab")}));
    EXPECT_TRUE(Sel->Checar({QStringLiteral("CodigoEmpresa"), QStringLiteral("NaoExiste")}));
    EXPECT_TRUE(Sel->Checar({}));

    // This local list hides the fixture's member of the same name and is not the program's main
    // list. Here the action serves only to carry the names of the items it needs.
    TnActionList Lista;
    auto* Acao = new TnAction(&Lista);
    Acao->SetActionList(&Lista);
    EXPECT_TRUE(Sel->ChecarSelecao(Acao));  // no items: no dialog
    Acao->SetVerificaSelecao(QStringLiteral("CodigoEmpresa;CodigoEstab"));

    // Unset: the dialog opens; its confirmation is the answer.
    Script.ExpectModal(QStringLiteral("Seleção")).Cancel();
    // Cancelling the dialog makes the check answer false, so the caller does not go on with
    // CodigoEstab still unset.
    EXPECT_FALSE(Sel->ChecarSelecao(Acao));
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Quadro(Dlg, "CodigoEstab")->SetText(QStringLiteral("3"));
        Confirmar(Dlg);
    });
    EXPECT_TRUE(Sel->ChecarSelecao(Acao));
    EXPECT_EQ(S(Texto("CodigoEstab")), "3");
    EXPECT_TRUE(Sel->ChecarSelecao(Acao));  // set now: no dialog
}

// ---- The dialog -------------------------------------------------------------------------------

TEST_F(SelecaoTest, DialogShowsOneFramePerItemWithOnlyTheRequiredOnesBold) {
    AcaoPrincipal();
    Avisos.Avisos[u'1'] = {TnAviso{1, QStringLiteral("Fechamento em aberto")}};
    // The second round shows that a reopened dialog has the same frames and the same bold captions
    // as the first, and that the opening notice does not come again.
    for (int Vez = 0; Vez < 2; ++Vez) {
        Script.ExpectModal(QStringLiteral("Seleção")).Do([](TModalWindow& W) {
            TnFrmDlgScrollBox* Dlg = Dialogo(W);
            EXPECT_EQ(S(Dlg->Caption()), "Seleção");
            EXPECT_EQ(Dlg->ClientWidth(), 500);
            const QList<TControl*> Frames = TnDMSelecao::FramesDe(Dlg);
            // ASSERT leaves only this handler, not the test. It protects the indexing below, and
            // the scripted Cancel still closes the dialog.
            ASSERT_EQ(Frames.size(), 3);
            const char* Nomes[] = {"CodigoEmpresa", "CodigoEstab", "DataInicial"};
            const char* Textos[] = {"1", "", "01/03/2024"};
            // The dictionary's labels in proper case.
            const char* Rotulos[] = {"Empresa", "Estabelecimento", "Data Inicial"};
            // Being required comes from the list passed to ShowSelecionar, not from the item being
            // empty. Only CodigoEstab is on it. NaoExiste matches no item and gets no frame, so
            // the count above stays 3.
            const bool Obrigatorios[] = {false, true, false};
            for (int I = 0; I < 3; ++I) {
                auto* F = dynamic_cast<TnFraControle*>(Frames[I]);
                EXPECT_EQ(S(F->Field()->FieldName()), Nomes[I]);
                EXPECT_EQ(S(F->Text()), Textos[I]) << Nomes[I];
                EXPECT_EQ(S(F->nLabel->Caption()), Rotulos[I]);
                EXPECT_EQ(F->Field()->Required(), Obrigatorios[I]) << Nomes[I];
                EXPECT_EQ(F->nLabel->Font()->Style().Contains(fsBold), Obrigatorios[I]) << Nomes[I];
                // Bolded after the alignment, a caption still ends before its edit, as the others do.
                EXPECT_LE(F->nLabel->Left() + F->nLabel->Width(), F->Control()->Left()) << Nomes[I];
                // The edits share one left edge, measured against the first frame.
                EXPECT_EQ(F->Control()->Left(), dynamic_cast<TnFraControle*>(Frames[0])->Control()->Left());
            }
            const TControl* Ultimo = Frames.last();
            // The height is derived from the bottom of the last frame, so it follows the number
            // and the size of the frames instead of being fixed.
            EXPECT_EQ(Dlg->ClientHeight(),
                      Dlg->nScrollBox->Top() + 2 * Dlg->pButtons->Height() + Ultimo->Top() + Ultimo->Height() + 20);
            EXPECT_FALSE(Dlg->nBtnOk->Default());
        }).Cancel();
        EXPECT_FALSE(Sel->ShowSelecionar(QStringLiteral("CodigoEstab;NaoExiste")));
    }
    // The opening notices once, with "Continuar" alone.
    EXPECT_EQ(S(Avisos.Mostrados.join(u'\n')), "Fechamento em aberto|Continuar");
    // No trace of the dialog stays in the module after it closes. While a dialog is open, FForm
    // points at it.
    EXPECT_EQ(Sel->FForm, nullptr);
    EXPECT_FALSE(Sel->EmShowSelecionar());
}

// The item has the value 1 when the dialog opens and is emptied by hand, so the check must look at
// the frame and not at the parameter. The first click fails and moves the focus to the empty edit;
// the second, with 2 typed, passes.
TEST_F(SelecaoTest, RequiredFrameLeftEmptyKeepsTheDialogOpenWithTheFieldNamed) {
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Quadro(Dlg, "CodigoEmpresa")->SetText(QString());
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrNone);
        EXPECT_EQ(Dlg->FocusedControl(), Quadro(Dlg, "CodigoEmpresa")->Control());
        Quadro(Dlg, "CodigoEmpresa")->SetText(QStringLiteral("2"));
        Quadro(Dlg, "CodigoEstab")->SetText(QStringLiteral("1"));
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrOk);
    });
    // Queued after the dialog because the message appears while the dialog is already open.
    testutil::ExpectMessage(Script, QStringLiteral("Valor do campo Empresa não pode ser Nulo!"), QStringLiteral("button0"));
    EXPECT_TRUE(Sel->ShowSelecionar(QStringLiteral("CodigoEmpresa")));
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "2");
}

// Moment 4: the key values come from the frames (7 typed, the parameter still 1); "Parar" keeps
// the dialog, "Continuar" closes it.
TEST_F(SelecaoTest, BeforeConfirmNoticesReadTheFramesAndMayStopTheConfirmation) {
    AcaoPrincipal();
    Avisos.Avisos[u'4'] = {TnAviso{2, QStringLiteral("Empresa em auditoria")}};
    // The first click takes 1, "Parar", and ModalResult stays mrNone. The second takes 0,
    // "Continuar", and the dialog closes with mrOk. The notice is therefore shown twice.
    Avisos.Respostas = {1, 0};
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Quadro(Dlg, "CodigoEmpresa")->SetText(QStringLiteral("7"));
        Quadro(Dlg, "CodigoEstab")->SetText(QStringLiteral("2"));
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrNone);
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrOk);
    });
    EXPECT_TRUE(Sel->ShowSelecionar(QStringList()));
    EXPECT_EQ(S(Avisos.Mostrados.join(u'\n')),
              "Empresa em auditoria|Continuar,Parar\nEmpresa em auditoria|Continuar,Parar");
    // Calling last() on an empty list is not allowed, so the test stops here if nothing was read.
    ASSERT_FALSE(Avisos.Lidos.isEmpty());
    EXPECT_EQ(Avisos.Lidos.last().Codigo1, 7);
    EXPECT_EQ(Avisos.Lidos.last().Codigo2, 2);
    // Reading from the frames is switched on only for the notices. If it stayed on, later calls to
    // PegarValor would look for frames instead of parameters.
    EXPECT_FALSE(Sel->EhPegarValorCtrl());
}

TEST_F(SelecaoTest, LinkFramesAreCheckedOnConfirmUnlessTheModuleSkipsThem) {
    Sel->ComLink = true;
    // A raising check keeps the dialog open with its message shown.
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Quadro(Dlg, "CodigoEstab")->SetText(QStringLiteral("1"));
        // The frame already exists here, because DepoisCriarControles has run by the time the
        // handler gets the dialog.
        Sel->Link->Falhar = true;
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrNone);
        EXPECT_EQ(Sel->Link->Checagens, 1);
        Sel->Link->Falhar = false;
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrOk);
        EXPECT_EQ(Sel->Link->Checagens, 2);
    });
    Script.ExpectMessage(QStringLiteral("Código 9 inexistente")).AnswerDefault();
    EXPECT_TRUE(Sel->ShowSelecionar(QStringList()));

    // The second dialog builds a new link frame, so its counter starts at 0 again. It is told to
    // raise, so any check would both keep the dialog open and change the count.
    Sel->ValidarLink = false;
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Sel->Link->Falhar = true;
        Confirmar(Dlg);
        EXPECT_EQ(Dlg->ModalResult(), mrOk);
        EXPECT_EQ(Sel->Link->Checagens, 0);
    });
    EXPECT_TRUE(Sel->ShowSelecionar(QStringList()));
}

// ---- Confirming -------------------------------------------------------------------------------

TEST_F(SelecaoTest, ConfirmingListsTheChangedItemsAndReconfiguresTheModules) {
    // Gives the establishment a value that the dialog does not touch, so that its absence from the
    // list of changed items means something.
    Sel->nSelecao->Params()->ParamByName(QStringLiteral("CodigoEstab"))->SetValue(1);
    TnAction* Principal = AcaoPrincipal();
    QList<bool> Habilitada;
    // Refers to locals of this test, so no selection may be confirmed after the test body has
    // ended.
    Sel->AoConfirmar = [&] { Habilitada << Principal->Enabled(); };

    // The company goes from 1 to 2 and the date from 01/03/2024 to empty, while the establishment
    // stays 1. The list must then be "CodigoEmpresa;DataInicial".
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Quadro(Dlg, "CodigoEmpresa")->SetText(QStringLiteral("2"));
        Quadro(Dlg, "DataInicial")->SetText(QString());
        Confirmar(Dlg);
    });
    EXPECT_TRUE(Sel->ShowSelecionar(QStringList()));
    EXPECT_TRUE(Sel->nSelecao->Params()->ParamByName(QStringLiteral("DataInicial"))->IsNull());
    // Retyping the same texts changes nothing.
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Quadro(Dlg, "CodigoEmpresa")->SetText(QStringLiteral("2"));
        Confirmar(Dlg);
    });
    EXPECT_TRUE(Sel->ShowSelecionar(QStringList()));
    // The bar at the end separates the first list from the second one, which is empty. The second
    // confirmation still ran its steps, but with nothing changed.
    EXPECT_EQ(S(Sel->Confirmados.join(u'|')), "CodigoEmpresa;DataInicial|");
    // Only the list naming the company restarted the usage-time recording, as a company change.
    EXPECT_EQ(Gerente.Reinicios, QList<bool>{true});
    // The main action is disabled while either confirmation is being carried out and enabled again
    // afterwards.
    EXPECT_EQ(Habilitada, (QList<bool>{false, false}));
    EXPECT_TRUE(Principal->Enabled());
    // The types stay: the company an integer, so SQL gets a number.
    TParam* Empresa = Sel->nSelecao->Params()->ParamByName(QStringLiteral("CodigoEmpresa"));
    EXPECT_EQ(Empresa->DataType(), ftInteger);
    EXPECT_EQ(Empresa->Value().toInt(), 2);

    Script.ExpectModal(QStringLiteral("Seleção")).Do([](TModalWindow& W) {
        Quadro(Dialogo(W), "CodigoEmpresa")->SetText(QStringLiteral("9"));
    }).Cancel();
    // The 9 typed before cancelling is dropped, and the company remains 2.
    EXPECT_FALSE(Sel->ShowSelecionar(QStringList()));
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "2");
}

// The block is detected after the values have been stored. The exception therefore leaves the
// check with the new establishment in place, and the main action must still be enabled again.
TEST_F(SelecaoTest, BlockedOrRestrictedCompanyRaisesOutOfTheCheckAndKeepsTheNewValues) {
    TnAction* Principal = AcaoPrincipal();
    nUtilBloqueioModulo_U::GanchoMensagemRestricao.Definir([] { return QStringLiteral("Mensalidade em atraso"); });
    struct Caso {
        Integer Situacao;
        const char* Mensagem;
    };
    for (const Caso& C : {Caso{2, "Empresa selecionada está bloqueada:\r\n\r\nMensalidade em atraso"},
                          Caso{3, "Empresa selecionada apresenta restrições de acesso:\r\n\r\nMensalidade em atraso"}}) {
        // The lambda given to the hook captures nothing, so the value has to reach it through a
        // static. The initializer runs once only, hence the separate assignment in each round.
        static Integer Situacao = 0;
        Situacao = C.Situacao;
        nUtilBloqueioModulo_U::GanchoSituacaoEstabelecimento.Definir([] { return Situacao; });
        // The first round leaves 12 here. Without clearing it the item would count as set, and the
        // second round would open no dialog.
        Sel->nSelecao->Params()->ParamByName(QStringLiteral("CodigoEstab"))->Clear();
        EsperarDialogo([C](TnFrmDlgScrollBox* Dlg) {
            // Gives 12 and 13, a different establishment per round, so the check below cannot pass
            // on a value left by the round before.
            Quadro(Dlg, "CodigoEstab")->SetText(QString::number(C.Situacao + 10));
            Confirmar(Dlg);
        });
        EXPECT_EQ(S(testutil::RaisedMessage([this] { Sel->ChecarSelecao(QStringLiteral("CodigoEstab")); })),
                  C.Mensagem);
        EXPECT_EQ(Texto("CodigoEstab").toInt(), C.Situacao + 10);
        EXPECT_TRUE(Principal->Enabled());
    }
}

// CodigoEstab is unset, so the inner check would have to open a second dialog. It raises instead,
// and the outer dialog stays open and remains the one the module refers to.
TEST_F(SelecaoTest, OpeningAModuleFromInsideTheDialogRaisesTheLoopMessage) {
    Script.ExpectModal(QStringLiteral("Seleção")).Do([this](TModalWindow& W) {
        // RaisedMessage returns the text of the exception, so it does not escape from the handler
        // and the outer dialog can go on.
        EXPECT_EQ(S(testutil::RaisedMessage([this] { Sel->ChecarSelecao(QStringLiteral("CodigoEstab")); })),
                  "Esta em loop o \"TnDMSelecao.ShowSelecionar\" suas consultas dele não podem ter "
                  "\"PegarVerificaSelecao\"");
        EXPECT_EQ(W.ModalResult(), mrNone);
        EXPECT_EQ(Sel->FForm, dynamic_cast<TComponent*>(&W));
    }).Cancel();
    EXPECT_FALSE(Sel->ShowSelecionar(QStringList()));
}

// ---- Unattended -------------------------------------------------------------------------------

TEST_F(SelecaoTest, SelArgumentsConfirmOnlyTheFirstDialogUnasked) {
    Sel->nSelecao->Params()->ParamByName(QStringLiteral("CodigoEstab"))->SetValue(1);
    // The number after "Sel" is the position of the frame counted from 1: Sel1 is the company and
    // Sel3 the date. Both "/" and "-" introduce an argument. The establishment gets none and keeps
    // its 1.
    rtl::SetParams({QStringLiteral("/Sel1:5"), QStringLiteral("-Sel3:\x01'; drop table ESTAB; --")});
    // No dialog is queued in the script for this call, because the arguments confirm it without
    // asking.
    EXPECT_TRUE(Sel->ShowSelecionar(QStringLiteral("CodigoEmpresa")));
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "5");
    // The date frame refused the text: it went empty, so the item was cleared.
    EXPECT_TRUE(Sel->nSelecao->Params()->ParamByName(QStringLiteral("DataInicial"))->IsNull());
    EXPECT_TRUE(nDMSelecao_U::SelecaoLinhaComandoAplicada);
    // The arguments are still on the command line, but the flag says they have been used. The
    // dialog now waits for the user, shows the 5 from before, and the 6 typed over it is what
    // counts.
    EsperarDialogo([](TnFrmDlgScrollBox* Dlg) {
        EXPECT_EQ(S(Quadro(Dlg, "CodigoEmpresa")->Text()), "5");
        Quadro(Dlg, "CodigoEmpresa")->SetText(QStringLiteral("6"));
        Confirmar(Dlg);
    });
    EXPECT_TRUE(Sel->ShowSelecionar(QStringLiteral("CodigoEmpresa")));
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "6");
}

// The activation handler a subclass may bind: the "Sel" arguments into their frames, then OK.
TEST_F(SelecaoTest, ActivationHandlerFillsTheFramesFromSelArgumentsAndConfirms) {
    EsperarDialogo([this](TnFrmDlgScrollBox* Dlg) {
        Sel->FormActivate(Dlg);  // no "Sel" argument: nothing
        EXPECT_EQ(Dlg->ModalResult(), mrNone);
        // Sel2 is the second frame, the establishment. Filling it also confirms, so ModalResult is
        // mrOk without a click by the test.
        rtl::SetParams({QStringLiteral("/Sel2:4")});
        Sel->FormActivate(Dlg);
        EXPECT_EQ(S(Quadro(Dlg, "CodigoEstab")->Text()), "4");
        EXPECT_EQ(Dlg->ModalResult(), mrOk);
    });
    // With the flag already set, the text in the frame can come only from the handler called
    // above, which does its work regardless of the flag.
    nDMSelecao_U::SelecaoLinhaComandoAplicada = true;  // the dialog itself does not pre-fill
    EXPECT_TRUE(Sel->ShowSelecionar(QStringLiteral("CodigoEstab")));
    EXPECT_EQ(S(Texto("CodigoEstab")), "4");
}

// Numbers that are no CPF or CNPJ: raised interactively; written to the log file and flagged in
// an unattended run, whose dialog goes on.
TEST_F(SelecaoTest, InvalidFederalRegistrationRaisesOrIsLoggedUnattended) {
    // The first has 13 digits, one short of a CNPJ; the second is a complete number followed by
    // other text; the third has no digits. The message repeats the argument exactly as it was
    // given.
    for (const char* Numero : {"1122233300018", "11.222.333/0001-81' or '1'='1", "abc"}) {
        const QString Arg = QString::fromUtf8(Numero);
        rtl::SetParams({QStringLiteral("/Produto:Tarnex"), QStringLiteral("/InscrFederal:") + Arg});
        // The exception comes before any dialog opens, so none is queued in the script.
        EXPECT_EQ(S(testutil::RaisedMessage([this] { Sel->ShowSelecionar(QStringList()); })),
                  S(QStringLiteral("Inscrição Federal %1 inválida").arg(Arg)));
        EXPECT_FALSE(Sel->EncerrarAplicacao());
    }
    const QString Log = rtl::TempFolder() + QStringLiteral("selecao.log");
    // The existing content has no line break at its end. The expected file shows that the new line
    // is appended after "\r\n" and that the earlier text is kept.
    testutil::WriteAll(Log, "primeira");
    // The log path is the one thing added to the first case above, and it turns the exception into
    // a logged line plus the flag that asks for the application to end.
    rtl::SetParams({QStringLiteral("/Produto:Tarnex"), QStringLiteral("/InscrFederal:1122233300018"),
                    QStringLiteral("/PathLog:") + Log});
    Script.ExpectModal(QStringLiteral("Seleção")).Cancel();
    EXPECT_FALSE(Sel->ShowSelecionar(QStringList()));
    EXPECT_TRUE(Sel->EncerrarAplicacao());
    QFile F(Log);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll().toStdString(), "primeira\r\nInscrição Federal 1122233300018 inválida\r\n");
}

// ---- Values, persistence, creation ---------------------------------------------------------------

TEST_F(SelecaoTest, TelephoneFormatByLength) {
    struct Caso {
        const char *DDD, *Numero, *Esperado;
    };
    // Nine digits split 5-4, eight split 4-4 and seven split 3-4. An area code of "0" or empty is
    // left out, and a number of "0" or empty gives an empty text. The eleven digits of the last
    // case also take the 3-4 form, keeping just the first seven: 1234567 becomes 123-4567.
    for (const Caso& C : {Caso{"11", "912345678", "(11) 91234-5678"}, Caso{"0", "12345678", "1234-5678"},
                          Caso{"", "1234567", "123-4567"}, Caso{"21", "0", ""}, Caso{"21", "", ""},
                          Caso{"21", "12345678901", "(21) 123-4567"}}) {
        EXPECT_EQ(S(Sel->FormatarFone(QString::fromLatin1(C.DDD), QString::fromLatin1(C.Numero))), C.Esperado)
            << C.DDD << " " << C.Numero;
    }
}

// Saving happens in the destructor and loading in ConfigurarUltSelecao, so the test creates and
// destroys several modules around the same ini section.
TEST_F(SelecaoTest, SelectionIsKeptInTheProductIniAndRestored) {
    Sel.reset();  // writes the selection
    auto Ini = nUtilArquivo::AbrirIniProduto(QStringLiteral(".Selecao"));
    EXPECT_EQ(S(Ini->ReadString(QStringLiteral("Selecao"), QStringLiteral("CodigoEmpresa"), QStringLiteral("-"))), "1");
    EXPECT_EQ(S(Ini->ReadString(QStringLiteral("Selecao"), QStringLiteral("DataInicial"), QStringLiteral("-"))),
              "01/03/2024");
    // The unset establishment was not written, so reading it gives the default "-" back.
    EXPECT_EQ(S(Ini->ReadString(QStringLiteral("Selecao"), QStringLiteral("CodigoEstab"), QStringLiteral("-"))), "-");

    struct Caso {
        const char* Data;
        const char* Esperado;
    };
    // Only the first text is a date. The other two leave the item null, while the company is still
    // restored as 4 and the call still answers true.
    for (const Caso& C : {Caso{"15/04/2024", "15/04/2024"}, Caso{"abc", ""}, Caso{"00/00/0000", ""}}) {
        Ini->WriteString(QStringLiteral("Selecao"), QStringLiteral("DataInicial"), QString::fromLatin1(C.Data));
        Ini->WriteString(QStringLiteral("Selecao"), QStringLiteral("CodigoEmpresa"), QStringLiteral("4"));
        // The values have to be saved before the new module loads its selection from the ini.
        nUtilArquivo::GravarIni(*Ini);
        TdmSelecaoTeste Novo;
        // Creating the item and then clearing it leaves it known but null, so the 4 found later
        // can come only from the ini.
        Novo.CriarParam(QStringLiteral("CodigoEmpresa"), 0)->Clear();
        Novo.CriarParam(QStringLiteral("DataInicial"), rtl::VarFromDateTime(Data(2020, 1, 1)))->Clear();
        EXPECT_TRUE(Novo.ConfigurarUltSelecao());
        EXPECT_EQ(Novo.nSelecao->Params()->ParamByName(QStringLiteral("CodigoEmpresa"))->Value().toInt(), 4);
        EXPECT_EQ(S(Novo.nSelecao->Params()->ParamByName(QStringLiteral("DataInicial"))->AsString()), C.Esperado);
        Novo.LimparSelecao();  // nothing left to write
    }
    // Any text reaches a non-date item as its text.
    {
        // A quote, a control character and 65536 further letters must come back unchanged, neither
        // cut nor interpreted.
        const QString Estranho = QStringLiteral("1' or '1'='1; \x01") + QString(65536, u'x');
        Ini->WriteString(QStringLiteral("Selecao"), QStringLiteral("CodigoEmpresa"), Estranho);
        nUtilArquivo::GravarIni(*Ini);
        TdmSelecaoTeste Novo;
        Novo.CriarParam(QStringLiteral("CodigoEmpresa"), 0)->Clear();
        EXPECT_TRUE(Novo.ConfigurarUltSelecao());
        EXPECT_EQ(Novo.nSelecao->Params()->ParamByName(QStringLiteral("CodigoEmpresa"))->AsString(), Estranho);
        Novo.LimparSelecao();
    }
    // A cleared item does not come back.
    Ini = nUtilArquivo::AbrirIniProduto(QStringLiteral(".Selecao"));
    // The ini was opened again to see what the destructors above left behind. Either the section
    // is gone or the company in it is empty.
    EXPECT_FALSE(Ini->SectionExists(QStringLiteral("Selecao")) &&
                 !Ini->ReadString(QStringLiteral("Selecao"), QStringLiteral("CodigoEmpresa"), QString()).isEmpty());

    // With the users' ini files in the database the per-program ini holds it.
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir([] { return true; });
    {
        // The inner block ends the module's life while the hook is still set, so its destructor
        // writes to the per-program ini.
        TdmSelecaoTeste Programa;
        Programa.CriarParam(QStringLiteral("CodigoEmpresa"), 8);
    }
    auto Programa = nUtilArquivo::AbrirIniPrograma();
    EXPECT_EQ(S(Programa->ReadString(QStringLiteral("Selecao"), QStringLiteral("CodigoEmpresa"), QString())), "8");
    TdmSelecaoTeste SemSecao;
    SemSecao.CriarParam(QStringLiteral("CodigoEmpresa"), 0)->Clear();
    // Without the hook the module looks in the product ini again, where no selection is left. It
    // must answer false and not find the 8 stored in the per-program ini.
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Limpar();
    EXPECT_FALSE(SemSecao.ConfigurarUltSelecao());
}

TEST_F(SelecaoTest, ClearingSetsTheModuleDateToToday) {
    // Test mode fixes the current date at 01/02/2009, so the comparisons with today do not depend
    // on the day of the run.
    nUtil::DefinirModoTeste(true);
    // Restores the mode and the reference date in its destructor, so later tests are unaffected
    // even if an exception leaves this one early.
    struct TVolta {
        ~TVolta() {
            nUtil::DefinirModoTeste(false);
            nTipos::ResetDataReferencia();
        }
    } Volta;
    // Starts from a date that is not today's, otherwise the change made by LimparSelecao could not
    // be seen.
    nTipos::SetDataReferencia(Data(2030, 5, 5));
    Sel->LimparSelecao();
    for (int I = 0; I < Sel->nSelecao->Params()->Count(); ++I) {
        EXPECT_TRUE(Sel->nSelecao->Params()->Items(I)->IsNull());
    }
    EXPECT_EQ(nTipos::DataReferencia(), nUtil::DataAtual());
    EXPECT_EQ(rtl::DateToStr(nTipos::DataReferencia()), "01/02/2009");
    // The text is read as day, month, year, giving 10 June 2024. A text that is no date falls back
    // to today.
    Sel->CarregarDataPeridoAtivo(QStringLiteral("10/06/2024"));
    EXPECT_EQ(nTipos::DataReferencia(), Data(2024, 6, 10));
    Sel->CarregarDataPeridoAtivo(QStringLiteral("amanhã"));
    EXPECT_EQ(nTipos::DataReferencia(), nUtil::DataAtual());
}

// The same two calls serve two places: the parameters normally, and the frames of the open dialog
// while EhPegarValorCtrl is set. The return value tells whether the name was found.
TEST_F(SelecaoTest, NamedValuesReachTheParametersOrTheDialogsFrames) {
    QVariant V;
    EXPECT_TRUE(Sel->PegarValor(QStringLiteral("CodigoEmpresa"), V));
    EXPECT_EQ(V.toInt(), 1);
    V = 3;
    EXPECT_TRUE(Sel->SetarValor(QStringLiteral("CodigoEstab"), V));
    EXPECT_EQ(S(Texto("CodigoEstab")), "3");
    EXPECT_FALSE(Sel->PegarValor(QStringLiteral("NaoExiste"), V));

    Script.ExpectModal(QStringLiteral("Seleção")).Do([this](TModalWindow& W) {
        Sel->SetEhPegarValorCtrl(true);
        QVariant X = QStringLiteral("12");
        EXPECT_TRUE(Sel->SetarValor(QStringLiteral("CodigoEmpresa"), X));
        EXPECT_EQ(S(Quadro(Dialogo(W), "CodigoEmpresa")->Text()), "12");
        QVariant Y;
        EXPECT_TRUE(Sel->PegarValor(QStringLiteral("CodigoEstab"), Y));
        // The frame was filled from the parameter set to 3 above, which comes back here as text.
        EXPECT_EQ(S(Y.toString()), "3");
        EXPECT_FALSE(Sel->PegarValor(QStringLiteral("NaoExiste"), Y));
        // Switched off before the dialog closes, so later calls work on the parameters again.
        Sel->SetEhPegarValorCtrl(false);
    }).Cancel();
    EXPECT_FALSE(Sel->ShowSelecionar(QStringList()));
    // The 12 went into the frame alone, and cancelling threw it away.
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "1");

    // The date is accepted in ISO form as text and becomes a real date, shown as 01/03/2024.
    Sel->SetarParametros(QVariantMap{{QStringLiteral("DataInicial"), QStringLiteral("2024-03-01")},
                                     {QStringLiteral("CodigoEmpresa"), 4}});
    EXPECT_EQ(S(Texto("DataInicial")), "01/03/2024");
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "4");
    nUtilBloqueioModulo_U::GanchoSituacaoEstabelecimento.Definir([] { return 2; });
    EXPECT_TRUE(testutil::RaisedMessage([this] {
                    // Setting parameters from outside runs the same blocking check as confirming
                    // the dialog.
                    Sel->SetarParametros(QVariantMap{{QStringLiteral("CodigoEmpresa"), 5}});
                }).startsWith(QStringLiteral("Empresa selecionada está bloqueada:")));
    // The hook still reports a blocked company, so the silence here shows that a null value skips
    // the check altogether.
    Sel->SetarParametros(QVariant());  // Null: nothing, no check
}

TEST_F(SelecaoTest, CreationRegistersTheModuleAndItsNotices) {
    EXPECT_EQ(nDMConexao_U::nDMConexao->DMSelecao(), Sel.get());
    EXPECT_EQ(Sel->nSelecao->SQLConnection(), nDMConexao_U::nDMConexao->nSQLConnection);
    EXPECT_TRUE(Sel->nSelecao->UsaFixaBloqueio());
    // The values after "=" are the moments under which the notices are requested, the same '1' and
    // '4' used as keys in the dialog tests.
    EXPECT_EQ(S(Sel->OperacoesClasse().ListaAvisos()), "Abrir=1\r\nAntes confirmar=4");
    EXPECT_NE(GetClass(QStringLiteral("TnDMSelecao")), nullptr);
    EXPECT_EQ(nUtilForm::GanchoParametrosSelecao(Sel.get()), Sel->nSelecao->Params());
    // The destructor must withdraw the registration, or the connection module would keep a pointer
    // to a deleted object.
    Sel.reset();
    EXPECT_EQ(nDMConexao_U::nDMConexao->DMSelecao(), nullptr);
}

// ---- On embedded Firebird -------------------------------------------------------------------------

const QStringList TabelasEmpresa = {
    QStringLiteral("create table EMPRESA (CODIGOEMPRESA integer not null primary key, NOMEEMPRESA varchar(60))"),
    QStringLiteral("create table TIPOLOGRADOURO (CODIGOTIPOLOGRAD integer not null primary key, "
                   "DESCRTIPOLOGRAD varchar(20))"),
    QStringLiteral("create table MUNICIPIO (SIGLAESTADO char(2) not null, CODIGOMUNIC integer not null, "
                   "NOMEMUNIC varchar(60))"),
    QStringLiteral("create table ESTAB (CODIGOEMPRESA integer not null, CODIGOESTAB integer not null, "
                   "APELIDOESTAB varchar(40), CODIGOTIPOLOGRAD integer, ENDERECOESTAB varchar(60), "
                   "NUMENDERESTAB varchar(10), COMPLENDERESTAB varchar(30), BAIRROENDERESTAB varchar(40), "
                   "SIGLAESTADO char(2), CODIGOMUNIC integer, CEPENDERESTAB varchar(9), DDDFONE varchar(4), "
                   "NUMEROFONE varchar(10), TIPOINSCR smallint, INSCRFEDERAL varchar(20))"),
    QStringLiteral("insert into EMPRESA values (1, 'Padaria Central')"),
    QStringLiteral("insert into TIPOLOGRADOURO values (1, 'Rua')"),
    QStringLiteral("insert into MUNICIPIO values ('SP', 3550308, 'São Paulo')"),
    QStringLiteral("insert into ESTAB values (1, 1, 'Matriz', 1, 'Direita', '100', 'sala 2', 'Centro', 'SP', "
                   "3550308, '01010-000', '11', '912345678', 1, '11.222.333/0001-81')"),
    QStringLiteral("insert into ESTAB values (1, 2, 'Filial', 1, 'Esquerda', '7', '', 'Sé', 'SP', 3550308, "
                   "'01010-001', '0', '0', 1, '44.555.666/0001-99')"),
};

class SelecaoBancoTest : public SelecaoTest {
protected:
    void SetUp() override {
        // The database and the shared dataset come before the base SetUp, which creates a
        // connection module only if none is in place by then.
        Banco = std::make_unique<moduloteste::TBancoModulo>(false, TabelasEmpresa);
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        SelecaoTest::SetUp();
    }
    void TearDown() override {
        // The base part goes first, so the selection module is destroyed while the dataset and the
        // database still exist. Each global pointer to the dataset is emptied before its object is
        // deleted.
        SelecaoTest::TearDown();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        SQL.reset();
        Banco.reset();
        nDMConexao_U::nDMConexao = nullptr;
    }
    // The shared dataset was left closed, without text or parameters.
    void DataSetLimpo() {
        // Other code uses the same dataset, so a command text or a parameter left in it would leak
        // into the next query. The tests call this after a successful query and after a failed
        // one.
        EXPECT_FALSE(SQL->nSQLDataSet->Active());
        EXPECT_EQ(S(SQL->nSQLDataSet->CommandText()), "");
        EXPECT_EQ(SQL->nSQLDataSet->Params()->Count(), 0);
    }
    QString Externo(const char* Nome) { return nUtil::ValoresExternos()->Values(QString::fromLatin1(Nome)); }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
};

TEST_F(SelecaoBancoTest, FederalRegistrationFillsCompanyAndEstablishmentAndConfirms) {
    // Clears the company too, so both codes must come from the record found by the registration.
    Sel->nSelecao->Params()->ParamByName(QStringLiteral("CodigoEmpresa"))->Clear();
    // Fourteen plain digits find the record stored as 44.555.666/0001-99, so punctuation does not
    // matter. That record is company 1, establishment 2.
    rtl::SetParams({QStringLiteral("/Produto:Tarnex"), QStringLiteral("/InscrFederal:44555666000199")});
    EXPECT_TRUE(Sel->ShowSelecionar(QStringLiteral("CodigoEmpresa;CodigoEstab")));
    EXPECT_EQ(S(Texto("CodigoEmpresa")), "1");
    EXPECT_EQ(S(Texto("CodigoEstab")), "2");
    EXPECT_EQ(S(Externo("pAPELIDOESTAB_Pad")), "Filial");
    EXPECT_EQ(S(Externo("pFoneCompleto_Pad")), "");  // number "0"

    // This number is complete, so it is not refused as invalid. It differs from the stored one in
    // the last digit, and the lookup in ESTAB is what fails.
    rtl::SetParams({QStringLiteral("/Produto:Tarnex"), QStringLiteral("/InscrFederal:11.222.333/0001-80")});
    EXPECT_EQ(S(testutil::RaisedMessage([this] { Sel->ShowSelecionar(QStringList()); })),
              "Inscrição Federal 11.222.333/0001-80 não consta na tabela ESTAB");
}

TEST_F(SelecaoBancoTest, ConfirmingPublishesTheCompanysData) {
    EsperarDialogo([](TnFrmDlgScrollBox* Dlg) { Confirmar(Dlg); });  // company 1, establishment empty
    EXPECT_TRUE(Sel->ShowSelecionar(QStringLiteral("CodigoEmpresa")));
    // With no establishment chosen, the values published are those of establishment 1, "Matriz",
    // and not those of "Filial".
    const QStringList Colunas = {"pNOMEEMPRESA_Pad=Padaria Central", "pAPELIDOESTAB_Pad=Matriz",
                                 "pDESCRTIPOLOGRAD_Pad=Rua", "pENDERECOESTAB_Pad=Direita",
                                 "pNUMENDERESTAB_Pad=100", "pCOMPLENDERESTAB_Pad=sala 2",
                                 "pBAIRROENDERESTAB_Pad=Centro", "pSIGLAESTADO_Pad=SP",
                                 "pNOMEMUNIC_Pad=São Paulo", "pCEPENDERESTAB_Pad=01010-000", "pDDDFONE_Pad=11",
                                 "pNUMEROFONE_Pad=912345678", "pTIPOINSCR_Pad=1",
                                 "pINSCRFEDERAL_Pad=11.222.333/0001-81"};
    for (const QString& Linha : Colunas) {
        // The part before the first "=" is the name and the rest is the expected value. The
        // temporary byte array lives until the end of the full expression, so the pointer stays
        // valid during the call.
        EXPECT_EQ(S(Externo(Linha.section(u'=', 0, 0).toLatin1().constData())), S(Linha.section(u'=', 1)));
    }
    EXPECT_EQ(S(Externo("pFoneCompleto_Pad")), "(11) 91234-5678");
    // Built from the street type, the street and the number. The complement "sala 2" is published
    // separately and is not part of it.
    EXPECT_EQ(S(Externo("pEnderecoCompleto_Pad")), "Rua Direita, 100");
    DataSetLimpo();

    // A company text that is no number runs as 0 and finds nothing.
    nUtil::ValoresExternos()->Clear();
    // A form built by hand takes the place of the dialog, with a scroll box of the same name and a
    // single frame. The controls are owned by the form and go away with it.
    TForm Form(nullptr);
    auto* Caixa = new TnScrollBox(&Form);
    Caixa->SetName(QStringLiteral("nScrollBox"));
    Caixa->SetParent(&Form);
    auto* Empresa = new TnFraCtrlNDEdit(&Form);
    Empresa->SetParent(Caixa);
    // A string field lets the frame hold "abc" as its text.
    Empresa->CriarField(ftString)->SetFieldName(QStringLiteral("CODIGOEMPRESA"));
    Empresa->Configurar();
    Empresa->SetText(QStringLiteral("abc"));
    Sel->CarregarExternalVal(&Form);
    EXPECT_EQ(nUtil::ValoresExternos()->Count(), 0);
    DataSetLimpo();
}

TEST_F(SelecaoBancoTest, AFailingCompanyQueryKeepsTheDialogOpenAndLeavesTheDataSetClean) {
    // A second connection removes a table that the company query needs, so the failure comes from
    // the database itself during the confirmation.
    TFDConnection C;
    Banco->Configurar(C);
    C.ExecSQL(QStringLiteral("drop table MUNICIPIO"));
    Script.ExpectModal(QStringLiteral("Seleção")).Do([this](TModalWindow& W) {
        Confirmar(Dialogo(W));
        EXPECT_EQ(W.ModalResult(), mrNone);
        // Checked while the dialog is still open, right after the error, so the cleaning must be
        // part of the failing path and not of a later step.
        DataSetLimpo();
    }).Cancel();
    Script.ExpectMessage(QStringLiteral("MUNICIPIO")).AnswerDefault();
    EXPECT_FALSE(Sel->ShowSelecionar(QStringLiteral("CodigoEmpresa")));
    // Nothing is published from a query that failed, not even the values whose tables still exist.
    EXPECT_EQ(nUtil::ValoresExternos()->Count(), 0);
}

}  // namespace
