// The data-bound link frames on a database of the test's own (embedded Firebird and PostgreSQL):
// CLIENTE (CODEMP, CODIGO, NOME, CNPJ; 50 rows of company 1) read 10 at a time by its table module
// dmClienteLink, whose grid browse form is the search form, and the record form of
// dmCadClienteLink as the registration form. The frames edit an order kept in memory (CODEMP, NUMERO, CODCLI, ...), shown
// offscreen and driven with keys and focus changes; the questions and modal forms are scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Datas.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDBCheckListBox_U.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/frames/CliqueLista.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nDBLookupComboBox_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

using camposui::Campo;

// Comparisons go through std::string so a failed expectation prints readable text. toStdString
// gives UTF-8, so accented messages compare with the literals below.
std::string S(const QString& T) {
    return T.toStdString();
}

// The create statements come before the inserts because the list is run in order when the database
// is built. PEDIDO stays empty: the tests edit their order in a dataset in memory.
QStringList Tabelas() {
    QStringList L{QStringLiteral("create table CLIENTE (CODEMP integer not null, CODIGO integer not null, "
                                 "NOME varchar(30), CNPJ varchar(20), primary key (CODEMP, CODIGO))"),
                  QStringLiteral("create table PEDIDO (CODEMP integer not null, NUMERO integer not null, "
                                 "CODCLI integer, primary key (CODEMP, NUMERO))")};
    for (int I = 1; I <= 50; ++I) {
        // Names are padded to two digits and CNPJ values are not, so row 8 is 'Cliente 08' with
        // 'CN8'. Two rows break the pattern so a test can recognise them: code 5 is named ACME,
        // and code 33 has the CNPJ ACME-X while its name stays 'Cliente 33'.
        L << QStringLiteral("insert into CLIENTE values (1, %1, '%2', '%3')")
                 .arg(I)
                 .arg(I == 5 ? QStringLiteral("ACME") : QStringLiteral("Cliente %1").arg(I, 2, 10, QChar(u'0')))
                 .arg(I == 33 ? QStringLiteral("ACME-X") : QStringLiteral("CN%1").arg(I));
    }
    return L;
}

// The alias T matters: the conditions that reach the server are written as T.CODEMP and T.CODIGO,
// so a changed alias would break both the statements and the texts the tests expect.
const QString SQLCliente = QStringLiteral("select T.CODEMP, T.CODIGO, T.NOME, T.CNPJ from CLIENTE T");

// The lookup module: 10 rows a packet; what FetchRegistros is given is kept.
class TdmClienteLink : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteLink, TnDMClientDataSet)
public:
    explicit TdmClienteLink(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConGrid);
        // With ten rows a packet, codes such as 5, 7 and 8 are at hand after the open, while 30,
        // 45 and 47 are not. The tests choose their codes by this limit.
        nClientDataSet->SetPacketRecords(10);
        // Only the first packet: the rest comes by key.
        nClientDataSet->SetFetchOnDemand(false);
        SetNaoGravarIni(true);
        // The module is created by class name and takes no setting from its creator, so the mode
        // comes from a static flag, which must be set before the module is made.
        if (Demanda) {
            SetPerfCadNaoTrazNadaManual(nmfDemanda);
        }
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
    void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                        const QString& _AMasterFields, const QString& _AIndexFieldNames, const QString& _AAliasMaster,
                        const QString& _AAlias, Integer _AFirst, Integer _ASkip) override {
        // The filter is noted before the call is passed on, so it is kept even when the base call
        // raises. The size of the list then tells how many fetches a step caused, and its text
        // which condition each one used.
        Filtros << _AFiltro;
        TnDMClientDataSet::FetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                          _AAliasMaster, _AAlias, _AFirst, _ASkip);
    }
    static inline bool Demanda = false;
    // Being static, the list outlives a module and carries over between tests, so SetUp and Montar
    // clear it, as do tests that look at a single step.
    static inline QStringList Filtros;
};
TARNEX_IMPLEMENT_CLASS(TdmClienteLink) {}
TARNEX_CLASS_OPERATIONS(TdmClienteLink)

// The registration module: its record form is the scroll-box record form.
class TdmCadClienteLink : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadClienteLink, TnDMClientDataSet)
public:
    explicit TdmCadClienteLink(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // Same statement and key as the lookup module, so a record registered or chosen here can
        // be matched to the order by CODEMP and CODIGO.
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Cadastro de clientes");
        nClientDataSet->SetPacketRecords(10);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmCadClienteLink) {}
TARNEX_CLASS_OPERATIONS(TdmCadClienteLink)

// A registration module that cannot be made.
class TdmCadFalha : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadFalha, TnDMClientDataSet)
public:
    explicit TdmCadFalha(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // Counted before the throw, because no object remains to be asked afterwards. The static
        // counter is what shows how many times creation was tried.
        ++Tentativas;
        throw Exception(QStringLiteral("sem direito"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    static inline int Tentativas = 0;
};
TARNEX_IMPLEMENT_CLASS(TdmCadFalha) {}
TARNEX_CLASS_OPERATIONS(TdmCadFalha)

TnFieldDefinicao* Def(TField* F) {
    // The link settings live in the definition attached to the field, not in the frame. Tests
    // therefore change them through Def even after the frame has been built.
    return nClientDataSet_U::DefinicaoDe(F);
}

// Each test runs against a fresh database whose kind comes from the parameter: false is Firebird,
// true is PostgreSQL. A test normally calls Montar, then Quadro for its frames, then Mostrar if it
// needs focus or keys, and queues the expected modal forms before the action that opens them.
class FraCtrlLink : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        // The three modules are registered here because the frames know them only by a name in the
        // field's definition, such as dmClienteLink for TdmClienteLink.
        rtl::RegisterClasses({TdmClienteLink::StaticClass(), TdmCadClienteLink::StaticClass(), TdmCadFalha::StaticClass()});
        nUtilForm::RegistrarClasse(TdmClienteLink::StaticClass());
        nUtilForm::RegistrarClasse(TdmCadClienteLink::StaticClass());
        nUtilForm::RegistrarClasse(TdmCadFalha::StaticClass());
        // The record form class may already be registered by the initialisation above, so it is
        // added only when the search by name finds nothing.
        if (nUtilForm::AcharClasse(QStringLiteral("TnFrmCadScrollBox")) == nullptr) {
            nUtilForm::RegistrarClasse(TnFrmCadScrollBox::StaticClass());
        }
    }
    void SetUp() override {
        nUtil::DefinirModoTeste(true);
        // These statics survive from one test to the next. A leftover filter or attempt would
        // falsify the counts of the following test.
        TdmClienteLink::Filtros.clear();
        TdmCadFalha::Tentativas = 0;
    }
    // The database, the modules made by name, the order in insert with CODEMP 1.
    void Montar(bool ADemanda = false) {
        // The order of steps matters: the flag is read by the module's constructor, the module
        // needs the database, the lookup field NOMECLI needs the module's dataset, and the fields
        // must exist before CreateDataSet builds the order.
        TdmClienteLink::Demanda = ADemanda;
        Banco = std::make_unique<bancoteste::TBancoCatalogo>(GetParam(), Tabelas());
        Banco->DM->SetUsuarioNaoNivel2(true);
        if (ADemanda) {
            Banco->DM->PerfCadNaoTrazNada = nmfDemanda;
            Banco->DM->PerfCadNaoTrazNadaCon = nmfDemanda;
        }
        Modulo = dynamic_cast<TdmClienteLink*>(nUtilForm::CriarDMSufixo(QStringLiteral("TdmClienteLink")));
        ASSERT_NE(Modulo, nullptr);
        Modulo->nClientDataSetOpen();
        // Whatever opening the module recorded is dropped, so the tests count only the statements
        // their own steps cause.
        TdmClienteLink::Filtros.clear();
        Empresa = Campo<TnIntegerField>(&Pedido, "CODEMP");
        Numero = Campo<TnIntegerField>(&Pedido, "NUMERO");
        CodCli = Campo<TnIntegerField>(&Pedido, "CODCLI");
        // The label is what messages show after "Campo: " or "Quadro: ". CODTXT and CNPJ carry the
        // same label, so their messages also say Cliente.
        CodCli->SetDisplayLabel(QStringLiteral("Cliente"));
        CodTxt = Campo<TnStringField>(&Pedido, "CODTXT", 20);
        CodTxt->SetDisplayLabel(QStringLiteral("Cliente"));
        Cnpj = Campo<TnStringField>(&Pedido, "CNPJ", 20);
        Cnpj->SetDisplayLabel(QStringLiteral("Cliente"));
        // Used by the alternative search test, where it holds the key under which a record found
        // by CNPJ is placed in the lookup module.
        Codigo = Campo<TnIntegerField>(&Pedido, "CODIGO");
        Selecao = Campo<TnStringField>(&Pedido, "SELECAO", 100);
        Selecao->SetDisplayLabel(QStringLiteral("Clientes"));
        Obs = Campo<TnStringField>(&Pedido, "OBS", 200);
        Obs->SetDisplayLabel(QStringLiteral("Obs"));
        NomeCli = Campo<TnStringField>(&Pedido, "NOMECLI", 30);
        // The description is a lookup: the order's CODEMP and CODCLI are matched by position with
        // the module's CODEMP and CODIGO, and NOME is returned. Company 1 with CODCLI 5 gives
        // ACME, provided that row is loaded in the module.
        NomeCli->SetFieldKind(fkLookup);
        NomeCli->SetLookupDataSet(Modulo->nClientDataSet);
        NomeCli->SetKeyFields(QStringLiteral("CODEMP;CODCLI"));
        NomeCli->SetLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
        NomeCli->SetLookupResultField(QStringLiteral("NOME"));
        Pedido.CreateDataSet();
        // The order stays in insert state, which the exit lookup needs: on a record that is only
        // browsed, leaving the edit runs nothing but the handler. CODEMP 1 is the context key that
        // later appears in the filters.
        Pedido.Append();
        Empresa->SetAsInteger(1);
        Numero->SetAsInteger(10);
        Fonte.SetDataSet(&Pedido);
        Janela = std::make_unique<TForm>();
        Janela->SetBounds(0, 0, 700, 300);
        // A neutral control that takes the focus when a test leaves a frame. It sits at 250, below
        // the frames, which are stacked from the top in steps of 30.
        Outro = new TEdit(Janela.get());
        Outro->SetName(QStringLiteral("edtOutro"));
        Outro->SetParent(Janela.get());
        Outro->SetBounds(0, 250, 80, 21);
    }
    void TearDown() override {
        // The window goes first, and with it the frames that point to the order and the modules.
        // The modules are then released while the database still exists, and the database goes
        // last.
        Janela.reset();
        Pedido.Close();
        // The modules are looked up by instance name, and a name that gives no module is skipped,
        // since not every test has the registration module made. dmCadFalha needs no entry because
        // its constructor never completes.
        for (const char* Nome : {"dmClienteLink", "dmCadClienteLink"}) {
            if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QString::fromLatin1(Nome)))) {
                nUtilForm::LiberarDM(M);
            }
        }
        Banco.reset();
        // Put back so that a module made later does not start in on-demand mode by accident.
        TdmClienteLink::Demanda = false;
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    // The link definition of F: the clients by company and code.
    void Definir(TField* F, const QString& AChaves, const QString& ACadastro = QString()) {
        // The two key lists pair up by position: with AChaves "CODEMP;CODCLI", the order's CODCLI
        // stands for the client's CODIGO. An empty ACadastro means that no registration is offered
        // for a missing code.
        Def(F)->SetLinkLookupDataSetNome(QStringLiteral("dmClienteLink"));
        Def(F)->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
        Def(F)->SetLinkKeyFields(AChaves);
        Def(F)->SetLinkLookupCadastro(ACadastro);
    }
    template <class T = TnFraCtrlLink>
    T* Quadro(TField* F, const QString& AChaves, const QString& ACadastro = QString()) {
        // The definition is filled in before SetarField hands the field to the frame. The window
        // owns the frame, so a test needs to delete it only when it wants it gone earlier.
        Definir(F, AChaves, ACadastro);
        auto* Fra = new T(Janela.get());
        Fra->SetParent(Janela.get());
        Fra->SetBounds(0, Topo, 600, 25);
        Topo += 30;
        Fra->SetDataSource(&Fonte);
        // Only these two variants are given the description field. The plain link and the
        // annotation stay without one, and tests below depend on that to get the error
        // "FieldLookup é nil".
        if constexpr (std::is_same_v<T, TnFraCtrlLinkEdit> || std::is_same_v<T, TnFraCtrlLinkLookupComboBox>) {
            Fra->SetFieldLookup(NomeCli);
        }
        Fra->SetarField(F);
        Fra->Alinhar(60);
        // Counts how often the frame runs its exit handler, so a test can tell an exit that ran it
        // from one that was skipped.
        Fra->SetControlOnExit([this](TObject*) { ++Saidas; });
        return Fra;
    }
    void Mostrar() {
        Janela->SetVisible(true);
        // Made after the window is visible. The key helpers use Viva, so Mostrar must come before
        // any DigitarESair or PressKey.
        Viva = std::make_unique<TLiveWindow>(*Janela);
    }
    // Types ATexto over the edit's text and leaves it; the message of what was raised ("" none).
    QString DigitarESair(TnFraCtrlLink* Fra, const QString& ATexto) {
        // The old text is selected and deleted first, so the typed text replaces it instead of
        // being added to it. With an empty ATexto this leaves the edit blank, which is how a test
        // clears the code.
        Fra->nDBEdit->SetFocus();
        Fra->nDBEdit->SelectAll();
        Viva->PressKey(VK_DELETE);
        Viva->Type(Fra->nDBEdit->Name(), ATexto);
        return Sair();
    }
    QString Sair() {
        try {
            // The exit lookup runs inside this change of focus, so what it raises arrives here.
            // EAbort is caught ahead of Exception to tell a silent cancel from an error with a
            // message. When the exit is refused the focus is still in the edit, and Sair can be
            // called again without typing.
            Outro->SetFocus();
        } catch (const EAbort&) {
            return QStringLiteral("EAbort");
        } catch (const Exception& E) {
            return E.Message();
        }
        return QString();
    }
    // The next modal form is the message AMensagem; button ABotao ("button0": Sim) is clicked.
    void Pergunta(const QString& AMensagem, const char* ABotao) {
        // This only queues the expectation, so it must come before the action that raises the
        // question. Several expectations are met in the order they were queued.
        testutil::ExpectMessage(Script, AMensagem, QString::fromLatin1(ABotao));
    }
    // The next browse form: its default filter kept, the rows of these codes picked.
    void Escolher(const QList<int>& ACodigos, TModalResult AResposta = mrOk) {
        // The steps run later, when the form opens, hence the copy of ACodigos. The filter and the
        // selection mode are noted now because the frame resets the form after it closes. With
        // multiple selection each located row is marked; otherwise the last row located stays
        // current and is the choice. An empty list just answers the form.
        Script.ExpectModal().Do([this, ACodigos](TModalWindow& W) {
            auto* C = dynamic_cast<TnFrmConGrid*>(&W);
            ASSERT_NE(C, nullptr);
            FiltroVisto = C->FiltroPadrao();
            MultiVisto = C->GetMultiSelecao();
            TDataSet* D = C->ClientDataSet();
            for (int Cod : ACodigos) {
                ASSERT_TRUE(D->Locate(QStringLiteral("CODEMP;CODIGO"), QVariantList{1, Cod}));
                if (C->GetMultiSelecao()) {
                    C->nDBGrid()->SelectedRows()->SetCurrentRowSelected(true);
                }
            }
        }).Answer(AResposta);
    }
    QString Texto(TField* F) const { return F->AsString(); }
    void Buscar(bool ADemanda);

    std::unique_ptr<bancoteste::TBancoCatalogo> Banco;
    // Not owned through this pointer: TearDown releases the module by its name.
    TdmClienteLink* Modulo = nullptr;
    TnClientDataSet Pedido;
    TDataSource Fonte;
    TField *Empresa = nullptr, *Numero = nullptr, *CodCli = nullptr, *CodTxt = nullptr, *Cnpj = nullptr,
           *Codigo = nullptr, *Selecao = nullptr, *Obs = nullptr, *NomeCli = nullptr;
    std::unique_ptr<TForm> Janela;
    std::unique_ptr<TLiveWindow> Viva;
    TEdit* Outro = nullptr;
    // Top of the next frame. It grows with every call of Quadro, so frames in one test do not
    // overlap.
    Integer Topo = 0;
    int Saidas = 0;
    QString FiltroVisto;
    bool MultiVisto = false;
};

// ---- Exit lookup -------------------------------------------------------------------------------

TEST_P(FraCtrlLink, ExitLookupFetchesAMissingCodeOnceAndShowsItsDescription) {
    Montar();
    auto* Fra = Quadro<TnFraCtrlLinkEdit>(CodCli, QStringLiteral("CODEMP;CODCLI"));
    Mostrar();
    // Code 5 is in the first packet, so the frame finds it in the loaded rows.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("5"))), "");
    EXPECT_EQ(TdmClienteLink::Filtros.size(), 0) << "a loaded code needs no statement";
    EXPECT_EQ(S(Texto(CodCli)), "5");
    EXPECT_EQ(S(Fra->nDBEditLookup->Text()), "ACME");
    EXPECT_EQ(Saidas, 1);

    // Code 45 lies beyond the ten loaded rows, so one record is fetched by its full key. That row
    // then stays in the module, which is why typing 45 again adds no statement.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("45"))), "");
    EXPECT_EQ(S(TdmClienteLink::Filtros.join(u'|')), "T.CODEMP = 1 and T.CODIGO = 45");
    EXPECT_EQ(S(Texto(CodCli)), "45");
    EXPECT_EQ(S(Fra->nDBEditLookup->Text()), "Cliente 45") << "the description after the lookup";
    EXPECT_EQ(S(Modulo->nClientDataSet->IndexFieldNames()), "") << "the lookup's index is back";
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("45"))), "");
    EXPECT_EQ(TdmClienteLink::Filtros.size(), 1) << "fetched once";

    // Empty: no lookup, the description edit cleared, the handler still runs.
    EXPECT_EQ(S(DigitarESair(Fra, QString())), "");
    EXPECT_TRUE(CodCli->IsNull());
    EXPECT_EQ(S(Fra->nDBEditLookup->Text()), "");
    EXPECT_EQ(TdmClienteLink::Filtros.size(), 1);
    // One for each exit so far: 5, 45, 45 again and the empty code.
    EXPECT_EQ(Saidas, 4);

    // A browsed record: only the handler.
    CodCli->SetAsInteger(47);
    // Post ends the insert, so the order is merely browsed. Code 47 is not loaded, so a lookup
    // here would have shown up as a second filter.
    Pedido.Post();
    Fra->nDBEdit->SetFocus();
    EXPECT_EQ(S(Sair()), "");
    EXPECT_EQ(TdmClienteLink::Filtros.size(), 1);
    EXPECT_EQ(Saidas, 5);

    // Multi-select: neither.
    Def(CodCli)->SetLinkLookupMultiSelecao(true);
    // Back in edit state, so a skipped lookup can only come from multiple selection. The handler
    // is skipped as well: the count stays at 5.
    Pedido.Edit();
    Fra->nDBEdit->SetFocus();
    EXPECT_EQ(S(Sair()), "");
    EXPECT_EQ(Saidas, 5);
}

TEST_P(FraCtrlLink, TextKeysSearchOnlyTheirDigitsOverAnIntegerKeyAndKeepTheTypedText) {
    Montar();
    auto* Fra = Quadro(CodTxt, QStringLiteral("CODEMP;CODTXT"));
    // Without this, a code that is not found would be refused with a message instead of being
    // kept.
    Fra->PermitirRegNaoEncontrado = true;
    Mostrar();
    struct TCaso {
        const char* Digitado;
        const char* Condicao;
    };
    // Only digits are kept for the search, and the result is read as a number: "0012-3" becomes
    // 00123 and then 123, and the three ones in the second text become 111. The quotes and words
    // never reach the condition.
    for (const TCaso& C : {TCaso{"0012-3", "T.CODEMP = 1 and T.CODIGO = 123"},
                           TCaso{"1' or '1'='1", "T.CODEMP = 1 and T.CODIGO = 111"}}) {
        TdmClienteLink::Filtros.clear();
        Fra->nDBEdit->SetFocus();
        CodTxt->SetAsString(QString::fromUtf8(C.Digitado));
        EXPECT_EQ(S(Sair()), "") << C.Digitado;
        EXPECT_EQ(S(TdmClienteLink::Filtros.join(u'|')), C.Condicao);
        EXPECT_EQ(S(Texto(CodTxt)), C.Digitado) << "kept as typed, silently";
    }
    // Nothing but letters, or more digits than any integer: no key to search, no statement.
    for (const char* Digitado : {"abc", "12345678901234567890"}) {
        TdmClienteLink::Filtros.clear();
        Fra->nDBEdit->SetFocus();
        CodTxt->SetAsString(QString::fromLatin1(Digitado));
        EXPECT_EQ(S(Sair()), "") << Digitado;
        EXPECT_TRUE(TdmClienteLink::Filtros.isEmpty()) << Digitado;
        EXPECT_EQ(S(Texto(CodTxt)), Digitado);
    }
}

// ---- Codes not found ---------------------------------------------------------------------------

TEST_P(FraCtrlLink, AMissingCodeIsOfferedForRegistrationAndTheRegisteredKeyReplacesIt) {
    Montar();
    auto* Fra = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"), QStringLiteral("dmCadClienteLink"));
    Mostrar();
    const QString Pergunta999 = QStringLiteral("Campo: Cliente\r\nRegistro não encontrado. Deseja cadastrar?");
    // button1 answers Não: the exit is cancelled with EAbort and the typed 999 stays in the field,
    // so the next exit asks again.
    Pergunta(Pergunta999, "button1");
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "EAbort") << "Não is silent";
    EXPECT_TRUE(Fra->nDBEdit->Focused()) << "the focus stays in the edit";
    EXPECT_EQ(S(Texto(CodCli)), "999");
    EXPECT_EQ(TdmClienteLink::Filtros.size(), 1);

    // Three forms are queued for a single exit: the question answered Sim, the record form, and
    // the question about changing the key.
    Pergunta(Pergunta999, "button0");
    QString Visto;
    Script.ExpectModal().Do([&Visto](TModalWindow& W) {
        auto* F = dynamic_cast<TnFrmCadastro*>(&W);
        ASSERT_NE(F, nullptr);
        TDataSet* D = F->ClientDataSet();
        Visto = QStringLiteral("%1 %2 %3")
                    .arg(D->State() == dsInsert ? QStringLiteral("insert") : QStringLiteral("?"),
                         D->FieldByName(QStringLiteral("CODEMP"))->AsString(),
                         D->FieldByName(QStringLiteral("CODIGO"))->AsString());
        // The code is changed from the pre-filled 999 to 998 on purpose. The saved key then
        // differs from the typed one, which is what brings up the last question.
        D->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(998);
        D->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Novo"));
        D->Post();
    }).Answer(mrOk);
    Pergunta(QStringLiteral("Campo: Cliente\r\nVocê cadastrou/selecionou outro registro. Deseja alterar a chave?"),
             "button0");
    EXPECT_EQ(S(Sair()), "");
    EXPECT_EQ(S(Visto), "insert 1 999") << "the typed code and the company pre-filled";
    EXPECT_EQ(S(Texto(CodCli)), "998");
}

TEST_P(FraCtrlLink, WithoutRegistrationTheCodeIsRefusedUnlessAllowed) {
    Montar();
    auto* Fra = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"));
    Mostrar();
    // With no registration module named there is nothing to offer, so an error is raised in place
    // of the question. The refused code still stays in the field for the user to correct.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "Quadro: Cliente\r\nRegistro não encontrado.");
    EXPECT_TRUE(Fra->nDBEdit->Focused());
    EXPECT_EQ(S(Texto(CodCli)), "999");
    Fra->PermitirRegNaoEncontrado = true;
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("998"))), "");
    EXPECT_EQ(S(Texto(CodCli)), "998");
}

TEST_P(FraCtrlLink, ARegistrationClassThatFailsIsMarkedUnavailableAndNotMadeAgain) {
    Montar();
    auto* Fra = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"), QStringLiteral("dmCadFalha"));
    Mostrar();
    const std::string Indisponivel = S(QStringLiteral("Quadro: Cliente\r\n") + TnFraCtrlLink::MensagemCadastroIndisponivel());
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), Indisponivel);
    // After the first failure the definition holds "~" in place of the module's name. The second
    // code therefore gets the same message without another attempt, and the counter stays at 1.
    EXPECT_EQ(S(Def(CodCli)->LinkLookupCadastro()), "~");
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("997"))), Indisponivel);
    EXPECT_EQ(TdmCadFalha::Tentativas, 1);
    EXPECT_THROW(Fra->AbrirCadastroLocalizarRegistro(), EnFraControle);
}

// ---- Search ------------------------------------------------------------------------------------

// "..." and Alt+Down: the default filter of the company, the chosen code copied.
void FraCtrlLink::Buscar(bool ADemanda) {
    // Shared by the two search tests, which differ only in how the module brings its rows.
    Montar(ADemanda);
    auto* Fra = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"));
    QStringList Depois;
    // The hook receives the finished filter and could change it; here it only notes it. It refers
    // to a local list, so the frame must not search again after this method ends.
    Fra->DepoisCriarFiltro = [&Depois](TObject*, QString& F) { Depois << F; };
    Mostrar();
    Fra->nDBEdit->SetFocus();
    Escolher({7});
    Viva->PressKey(VK_DOWN, TShiftState{ssAlt});
    // On demand, the condition carries the alias T of the module's statement; otherwise the plain
    // column name is used.
    EXPECT_EQ(S(FiltroVisto), ADemanda ? "(T.CODEMP = 1)" : "(CODEMP = 1)");
    EXPECT_EQ(S(Depois.join(u'|')), S(FiltroVisto));
    EXPECT_EQ(S(Texto(CodCli)), "7");
    EXPECT_FALSE(MultiVisto);
    // Cancel changes nothing.
    Escolher({9}, mrCancel);
    // Row 9 is made current in the form before it is cancelled, so an unchanged 7 shows that the
    // answer decides, not the position. This time the button opens the form.
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Texto(CodCli)), "7");
}

TEST_P(FraCtrlLink, SearchFiltersByTheContextKeysAndCopiesTheChosenKeys) {
    Buscar(false);
}

TEST_P(FraCtrlLink, SearchOnDemandQualifiesTheContextKeysWithTheAlias) {
    Buscar(true);
}

TEST_P(FraCtrlLink, MultiSelectionGivesAnInclusionTextAndTheSettingComesBack) {
    Montar();
    auto* Fra = Quadro(Selecao, QStringLiteral("CODEMP;SELECAO"));
    Def(Selecao)->SetLinkLookupMultiSelecao(true);
    Mostrar();
    Escolher({1, 2, 3, 7});
    Fra->nSpeedButton->Click();
    EXPECT_TRUE(MultiVisto);
    // Neighbouring codes are joined into a range and the rest are separated by semicolons: 1, 2, 3
    // and 7 give "1..3;7". The company is not part of the text because it comes from the order.
    EXPECT_EQ(S(Texto(Selecao)), "1..3;7");
    auto* C = dynamic_cast<TnFrmConGrid*>(Fra->Consulta());
    ASSERT_NE(C, nullptr);
    EXPECT_FALSE(C->GetMultiSelecao());
    EXPECT_EQ(S(C->FiltroPadrao()), "") << "the browse form is back to its defaults";
    // Also after an error taking the choice (a field that refuses it).
    Selecao->SetReadOnly(true);
    // The choice of row 4 is accepted in the form, and the failure comes only when the text is
    // written to the read-only field. The form must be reset on that path too, or its next user
    // would inherit the filter and the multiple selection.
    Escolher({4});
    EXPECT_ANY_THROW(Fra->nSpeedButtonClick(nullptr));
    Selecao->SetReadOnly(false);
    EXPECT_FALSE(C->GetMultiSelecao());
    EXPECT_EQ(S(C->FiltroPadrao()), "");
    EXPECT_EQ(S(Texto(Selecao)), "1..3;7");

    // A browse form without multiple selection refuses it; the frame stays as it was.
    auto* Outra = Quadro(Obs, QStringLiteral("CODEMP;OBS"));
    Def(Obs)->SetLinkLookupMultiSelecao(true);
    // No modal form is queued here, as the refusal comes before anything is shown.
    Outra->SetConsultaClass(TnFrmConsulta::StaticClass());
    EXPECT_ANY_THROW(Outra->nSpeedButtonClick(nullptr));
    EXPECT_TRUE(Obs->IsNull());
    EXPECT_FALSE(Outra->Consulta()->GetMultiSelecao());
}

TEST_P(FraCtrlLink, FramesOnOneTableShareTheModulesFormsAndForgetThemWhenFreed) {
    Montar();
    auto* Um = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"), QStringLiteral("dmCadClienteLink"));
    auto* Dois = Quadro(CodTxt, QStringLiteral("CODEMP;CODTXT"), QStringLiteral("dmCadClienteLink"));
    TnFrmConsulta* C = Um->Consulta();
    EXPECT_EQ(Dois->Consulta(), C);
    EXPECT_EQ(Dois->Cadastro(), Um->Cadastro());
    // The forms are shared, so both frames point to the same objects. Freeing them must clear
    // those references in both; the calls that follow would otherwise use freed forms instead of
    // making new ones.
    delete Um->Cadastro();
    delete C;
    EXPECT_NE(Um->Consulta(), nullptr) << "a new one after the old was freed";
    EXPECT_NE(Dois->Cadastro(), nullptr);
}

// ---- Record form of the referenced record ------------------------------------------------------

TEST_P(FraCtrlLink, AltUpOpensTheReferencedRecordAndAnotherChoiceAsksToChangeTheKey) {
    Montar();
    auto* Fra = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"), QStringLiteral("dmCadClienteLink"));
    Mostrar();
    CodCli->SetAsInteger(45);
    Def(CodCli)->SetLinkDirecionaCadastro(false);
    Fra->nDBEdit->SetFocus();
    // No form is scripted at this point, so the key must do nothing while LinkDirecionaCadastro is
    // false.
    Viva->PressKey(VK_UP, TShiftState{ssAlt});  // nothing opens
    Def(CodCli)->SetLinkDirecionaCadastro(true);

    int Visto = 0;
    Script.ExpectModal().Do([&Visto](TModalWindow& W) {
        TDataSet* D = dynamic_cast<TnFrmCadastro*>(&W)->ClientDataSet();
        Visto = D->FieldByName(QStringLiteral("CODIGO"))->AsInteger();
        // Moving to record 3 leaves the form on another key than the 45 in the order. That
        // difference, not an edit, triggers the question about changing the key.
        ASSERT_TRUE(D->Locate(QStringLiteral("CODEMP;CODIGO"), QVariantList{1, 3}));
    }).Answer(mrOk);
    Pergunta(QStringLiteral("Campo: Cliente\r\nVocê cadastrou/selecionou outro registro. Deseja alterar a chave?"),
             "button0");
    Viva->PressKey(VK_UP, TShiftState{ssAlt});
    EXPECT_EQ(Visto, 45) << "a record beyond the fetched pages";
    EXPECT_EQ(S(Texto(CodCli)), "3");

    // A code the table lacks: the form opens where it is.
    CodCli->SetAsInteger(777);
    // No row has code 777, so the form remains on record 3, where the previous step left it. Since
    // 3 differs from 777 the question comes even after Cancel, and answering Não keeps 777.
    Script.ExpectModal().Do([&Visto](TModalWindow& W) {
        Visto = dynamic_cast<TnFrmCadastro*>(&W)->ClientDataSet()->FieldByName(QStringLiteral("CODIGO"))->AsInteger();
    }).Answer(mrCancel);
    Pergunta(QStringLiteral("Campo: Cliente\r\nVocê cadastrou/selecionou outro registro. Deseja alterar a chave?"),
             "button1");
    Fra->AbrirCadastroLocalizarRegistro();
    EXPECT_EQ(Visto, 3);
    EXPECT_EQ(S(Texto(CodCli)), "777");
}

// ---- Alternative search ------------------------------------------------------------------------

TEST_P(FraCtrlLink, ACodeUnknownByKeyIsFoundByTheOtherFieldsAndCopiedUnderTheKey) {
    Montar();
    auto* Fra = Quadro(Cnpj, QStringLiteral("CODEMP;CNPJ"));
    // Names the order's fields for a second search, tried alongside the one by key. Here the CNPJ
    // typed in the order is compared with the client's CNPJ.
    Fra->FieldsPesquisar = QStringLiteral("CODEMP;CNPJ");
    Codigo->SetAsInteger(99);
    Mostrar();
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("ACME-X"))), "");
    // ACME-X contains no digit, so there is no CODIGO to search and only the condition by CNPJ is
    // sent.
    EXPECT_EQ(S(TdmClienteLink::Filtros.join(u'|')), "T.CODEMP = 1 and T.CNPJ = 'ACME-X'");
    TnClientDataSet* D = Modulo->nClientDataSet;
    // The record found is client 33, but it appears in the module under code 99, the value of
    // CODIGO in the order. A search by the order's own key thus finds it.
    ASSERT_TRUE(D->Locate(QStringLiteral("CODEMP;CODIGO"), QVariantList{1, 99}));
    EXPECT_EQ(S(D->FieldByName(QStringLiteral("NOME"))->AsString()), "Cliente 33");
    EXPECT_EQ(S(D->FieldByName(QStringLiteral("CNPJ"))->AsString()), "ACME-X");
    EXPECT_EQ(S(Texto(Cnpj)), "ACME-X");

    // Either search asked of the server; quotes stay inside the literal: the statement runs and
    // finds nothing.
    TdmClienteLink::Filtros.clear();
    // This text does contain digits, so both searches are sent, joined by "or": 111 as the code,
    // and the whole text as the CNPJ with each quote doubled.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("1' or '1'='1"))), "Quadro: Cliente\r\nRegistro não encontrado.");
    EXPECT_EQ(S(TdmClienteLink::Filtros.join(u'|')),
              "(T.CODEMP = 1 and T.CODIGO = 111) or (T.CODEMP = 1 and T.CNPJ = '1'' or ''1''=''1')");
}

// ---- Errors ------------------------------------------------------------------------------------

TEST_P(FraCtrlLink, MissingPartsRaiseTheFramesErrors) {
    Montar();
    auto* Fra = Quadro(CodCli, QStringLiteral("CODEMP;CODCLI"));
    // Returns the message of a frame error, or "nada" when nothing was raised. Any other kind of
    // exception passes through and fails the test.
    const auto Mensagem = [](const std::function<void()>& F) {
        try {
            F();
        } catch (const EnFraControle& E) {
            return S(E.Message());
        }
        return std::string("nada");
    };
    EXPECT_EQ(Mensagem([&] { Fra->ControlValidoLookup(); }), "Quadro: Cliente\r\nControlLookup é nil");
    EXPECT_EQ(Mensagem([&] { Fra->FieldValidoLookup(); }), "Quadro: Cliente\r\nFieldLookup é nil");
    TnClientDataSet Solto;
    Fra->SetClientDataSet(&Solto);
    EXPECT_EQ(Mensagem([&] { Fra->Consulta(); }), "Quadro: Cliente\r\nfalta a FConsultaClass");
    // Solto is a local dataset, so the frame must let go of it before the test ends. Clearing the
    // name as well leaves no dataset to be found, which gives the other error.
    Fra->SetClientDataSet(nullptr);
    Def(CodCli)->SetLinkLookupDataSetNome(QString());
    EXPECT_EQ(Mensagem([&] { Fra->Consulta(); }), "Quadro: Cliente\r\nfalta a clientdataset");
}

// ---- Variants ----------------------------------------------------------------------------------

TEST_P(FraCtrlLink, TheFactoryRefusesALinkEditWithoutLookupField) {
    Montar();
    // Quadro is not used because it would set the description field on the frame itself. The
    // factory takes it from the field's definition, which has none yet.
    Definir(CodCli, QStringLiteral("CODEMP;CODCLI"));
    Def(CodCli)->SetTipoControle(ntcLinkEdit);
    Integer Largura = 0, Topo2 = 0;
    try {
        nUtilFrame::CriarFraControle(CodCli, &Fonte, Janela.get(), Janela.get(), Largura, Topo2, ntcdSim, false,
                                     alTop, false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "ADefinicao.FieldLookup é nil do campo CODCLI");
    }
    // Once the definition has the lookup field, the same call succeeds and the frame takes the
    // field over.
    Def(CodCli)->SetFieldLookup(NomeCli);
    auto* Fra = dynamic_cast<TnFraCtrlLinkEdit*>(nUtilFrame::CriarFraControle(
        CodCli, &Fonte, Janela.get(), Janela.get(), Largura, Topo2, ntcdSim, false, alTop, false));
    ASSERT_NE(Fra, nullptr);
    EXPECT_EQ(Fra->FieldLookup(), NomeCli);
}

TEST_P(FraCtrlLink, TheDescriptionEditSitsAfterTheButtonsWithItsWidthInCharacters) {
    Montar();
    struct TCaso {
        Integer Coluna, DisplayWidth, Caracteres;
    };
    // With a column width of 30 the edit is 31 characters wide, and the display width of 10 plays
    // no part. With no column width and a display width of 3 it is 6 characters wide.
    for (const TCaso& C : {TCaso{30, 10, 31}, TCaso{0, 3, 6}}) {
        Def(NomeCli)->SetColumnWidthOriginal(C.Coluna);
        NomeCli->SetDisplayWidth(C.DisplayWidth);
        auto* Fra = Quadro<TnFraCtrlLinkEdit>(CodCli, QStringLiteral("CODEMP;CODCLI"));
        EXPECT_EQ(Fra->nDBEditLookup->Width(), nUtilForm::LarguraPorCaracteres(Fra->nDBEditLookup, C.Caracteres) - 2)
            << C.Coluna;
        // Each case needs a new frame, because the width is worked out while the frame is being
        // built.
        delete Fra;
    }
    auto* Fra = Quadro<TnFraCtrlLinkEdit>(CodCli, QStringLiteral("CODEMP;CODCLI"));
    Fra->SetOnButtonClick([](TObject*) {});
    // Aligned again now that the extra button has a handler, and then widened from 600 to 700. The
    // checks let neighbours touch but not overlap, in the order edit, extra button, search button,
    // description.
    Fra->Alinhar(60);
    Fra->SetWidth(700);
    EXPECT_LE(Fra->nDBEdit->Left() + Fra->nDBEdit->Width(), Fra->nBtnClique->Left());
    EXPECT_LE(Fra->nBtnClique->Left() + Fra->nBtnClique->Width(), Fra->nSpeedButton->Left());
    EXPECT_LE(Fra->nSpeedButton->Left() + Fra->nSpeedButton->Width(), Fra->nDBEditLookup->Left());
    EXPECT_FALSE(Fra->nDBEditLookup->TabStop());

    // Display text: code and description, nothing for no code.
    CodCli->SetAsInteger(5);
    EXPECT_EQ(S(Fra->DisplayText()), "5 - ACME");
    CodCli->Clear();
    EXPECT_EQ(S(Fra->DisplayText()), "");
}

TEST_P(FraCtrlLink, TheLookupComboPicksTheDescriptionFromAList) {
    Montar();
    auto* Fra = Quadro<TnFraCtrlLinkLookupComboBox>(CodCli, QStringLiteral("CODEMP;CODCLI"));
    Mostrar();
    TnDBLookupComboBox* Combo = Fra->nDBLookupComboBox;
    ASSERT_GT(Combo->ItemCount(), 0);
    // Stays -1 if the name is not in the list, which stops the test before an invalid item is
    // selected. Client 8 is in the first packet, so its name should be there.
    Integer Indice = -1;
    for (Integer I = 0; I < Combo->ItemCount(); ++I) {
        if (Combo->ItemText(I) == QStringLiteral("Cliente 08")) {
            Indice = I;
        }
    }
    ASSERT_GE(Indice, 0);
    Combo->SelectItem(Indice);
    // Choosing a description writes the key: CODCLI becomes 8, and the lookup field NOMECLI then
    // gives the same name back.
    EXPECT_EQ(S(Texto(CodCli)), "8");
    EXPECT_EQ(S(NomeCli->AsString()), "Cliente 08");
}

TEST_P(FraCtrlLink, TheAnnotationAcceptsAnyTextAndAppendsAPickedPhrase) {
    Montar();
    auto* Fra = Quadro<TnFraCtrlLinkAnnotation>(Obs, QStringLiteral("CODEMP;OBS"));
    // With NOME as the second lookup key, a picked row supplies its name instead of its code. The
    // change is made after the frame was built and still counts, since the definition is consulted
    // at the search.
    Def(Obs)->SetLinkLookupKeyFields(QStringLiteral("CODEMP;NOME"));
    Mostrar();
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("Entregar cedo"))), "") << "no message";
    EXPECT_EQ(S(Texto(Obs)), "Entregar cedo");
    Escolher({5});
    Fra->nSpeedButton->Click();
    // The phrase is appended with no separator: "Entregar cedo" followed by ACME, the name of row
    // 5.
    EXPECT_EQ(S(Texto(Obs)), "Entregar cedoACME");
    try {
        (void)Fra->DisplayText();
        ADD_FAILURE() << "no error";
    } catch (const EnFraControle& E) {
        EXPECT_EQ(S(E.Message()), "Quadro: Obs\r\nFieldLookup é nil");
    }
}

// ---- Check list of lookup records -------------------------------------------------------------

TEST_P(FraCtrlLink, TheLookupCheckListCollectsTheRecordsMarkedInTheBrowseForm) {
    Montar();
    // Every row at hand in the browse form.
    Modulo->nClientDataSet->SetFetchOnDemand(true);
    // Going to the last row loads all 50. Rows 25 and 26 are beyond the first packet, and the
    // script locates them in the form's dataset without fetching.
    Modulo->nClientDataSet->Last();
    Definir(Selecao, QStringLiteral("CODEMP;SELECAO"));
    Def(Selecao)->SetFieldLookup(NomeCli);
    Def(Selecao)->SetLinkLookupMultiSelecao(true);
    // Both fields make up the text of an item, joined by " | ", as in "Cliente 25 | CN25".
    Def(Selecao)->SetLinkLookupResultField(QStringLiteral("NOME;CNPJ"));
    auto* Fra = new TnFraCtrlDBCheckListBox(Janela.get());
    Fra->SetParent(Janela.get());
    Fra->SetBounds(0, 0, 500, 117);
    Fra->SetDataSource(&Fonte);
    Fra->SetarField(Selecao);
    Fra->Alinhar(60);
    Mostrar();
    TStrings* Itens = Fra->nCheckListBox->Items();
    // With nothing selected the list holds a single placeholder, whose value is "0" and not a key.
    ASSERT_EQ(Itens->Count(), 1);
    EXPECT_EQ(S(Itens->Strings(0)), "Selecione ...");
    EXPECT_EQ(S(Fra->Valores()->Strings(0)), "0");
    EXPECT_TRUE(Fra->nBtnLookup->Visible());

    // Checking the placeholder opens the browse form; two rows marked there.
    Escolher({25, 26});
    // Lets pending window events run before the box is clicked, so the click meets a list that is
    // already laid out.
    QApplication::processEvents();
    ClicarCaixa(Fra->nCheckListBox->ListWidget(), 0);
    EXPECT_TRUE(MultiVisto);
    EXPECT_EQ(S(FiltroVisto), "(CODEMP = 1)");
    ASSERT_EQ(Itens->Count(), 2) << "the placeholder gave way";
    EXPECT_EQ(S(Itens->Strings(0)), "Cliente 25 | CN25");
    EXPECT_EQ(S(Itens->Strings(1)), "Cliente 26 | CN26");
    // Each record is stored as its key values joined by an underscore, and records are separated
    // by semicolons: company 1 with clients 25 and 26 gives "1_25;1_26".
    EXPECT_EQ(S(Texto(Selecao)), "1_25;1_26");
    EXPECT_FALSE(Fra->PegarConsulta()->GetMultiSelecao());
    EXPECT_FALSE(Modulo->nClientDataSet->Filtered());

    // A stored key the list lacks is looked up; an unknown one is left out.
    Pedido.Post();
    Pedido.Edit();
    Selecao->SetAsString(QStringLiteral("1_25;1_30;1_999"));
    // 1_25 is already listed, 1_30 is looked up and added as the third item, and 1_999 matches no
    // client. Client 26 stays in the list but is no longer checked, so the text read back is
    // "1_25;1_30".
    Fra->SetText(Selecao->AsString());
    ASSERT_EQ(Itens->Count(), 3);
    EXPECT_EQ(S(Itens->Strings(2)), "Cliente 30 | CN30");
    EXPECT_EQ(S(Fra->Text()), "1_25;1_30");

    // Alt+Down opens it too.
    Escolher({}, mrCancel);
    Fra->nCheckListBox->SetFocus();
    Viva->PressKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(S(Fra->Text()), "1_25;1_30") << "Cancel changes nothing";
}

// Every test of the fixture runs twice, once for each database. The function turns the parameter
// into a readable suffix, so a failure shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Bancos, FraCtrlLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return I.param ? std::string("PostgreSQL") : std::string("Firebird");
                         });

}  // namespace
