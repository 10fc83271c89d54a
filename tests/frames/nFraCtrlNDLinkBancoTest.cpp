// The unbound link frames of a parameter dialog on a database of the test's own (embedded
// Firebird and PostgreSQL): CLIENTE (CODEMP, CODIGO, NOME, CNPJ) read by its table module
// dmClienteNDLink, whose grid browse form is the search form. The dialog holds a company frame
// (CODEMP) and a client frame (CODIGO, keys "CODEMP;CODIGO"), shown offscreen and driven with keys
// and focus changes; the questions and the browse form are scripted.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilMini/Modos.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nDBGrid_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

std::string S(const QString& T) {
    return T.toStdString();
}

// Builds the table and 51 rows: clients 1 to 50 of company 1 and client 7 of company 2. Code 7
// therefore exists twice, as "Centro" and as "Filial", so a lookup that ignored the company could
// give the wrong name.
QStringList Tabelas() {
    QStringList L{QStringLiteral("create table CLIENTE (CODEMP integer not null, CODIGO integer not null, "
                                 "NOME varchar(30), CNPJ varchar(20), primary key (CODEMP, CODIGO))")};
    for (int I = 1; I <= 50; ++I) {
        // The first arg fills both %1 places and the second fills %2, so row 7 becomes (1, 7,
        // 'Centro', 'CN7').
        L << QStringLiteral("insert into CLIENTE values (1, %1, '%2', 'CN%1')")
                 .arg(I)
                 .arg(I == 7 ? QStringLiteral("Centro") : QStringLiteral("Cliente %1").arg(I));
    }
    L << QStringLiteral("insert into CLIENTE values (2, 7, 'Filial', 'CN207')");
    return L;
}

// The alias T matters: the filters the tests expect are written against it, as in "T.CODEMP = 1".
const QString SQLCliente = QStringLiteral("select T.CODEMP, T.CODIGO, T.NOME, T.CNPJ from CLIENTE T");

// The lookup module; what FetchRegistros is given is kept.
class TdmClienteNDLink : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteNDLink, TnDMClientDataSet)
public:
    explicit TdmClienteNDLink(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        // Chooses the grid browse form, the class that Escolher expects when the search opens.
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    // Marks the module as a browse one. The exit lookup test relies on this when it names the
    // module as a registration form and expects to be refused.
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    // The key is composite, so a client code identifies a record only together with its company.
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
    void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                        const QString& _AMasterFields, const QString& _AIndexFieldNames, const QString& _AAliasMaster,
                        const QString& _AAlias, Integer _AFirst, Integer _ASkip) override {
        // Keeps the filter of every fetch and then passes all arguments on unchanged. An empty
        // list therefore proves that no fetch went through this method.
        Filtros << _AFiltro;
        TnDMClientDataSet::FetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                          _AAliasMaster, _AAlias, _AFirst, _ASkip);
    }
    // Static because the tests do not create the module themselves; it is found by name. SetUp and
    // Cliente clear the list, so that a test sees only its own fetches.
    static inline QStringList Filtros;
};
TARNEX_IMPLEMENT_CLASS(TdmClienteNDLink) {}
TARNEX_CLASS_OPERATIONS(TdmClienteNDLink)

// The registration module: its record form is the scroll-box record form.
class TdmCadClienteNDLink : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadClienteNDLink, TnDMClientDataSet)
public:
    explicit TdmCadClienteNDLink(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Cadastro de clientes");
        // Rows come ten at a time, so with 51 in the table the record a test wants need not be in
        // the first packet.
        nClientDataSet->SetPacketRecords(10);
        SetNaoGravarIni(true);
    }
    // This type sets the module apart from the browse one, which reads the same table with the
    // same statement.
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmCadClienteNDLink) {}
TARNEX_CLASS_OPERATIONS(TdmCadClienteNDLink)

class FraCtrlNDLinkBanco : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        // Both module classes are registered because the link settings name them only by text,
        // such as "dmClienteNDLink", and the frames have to reach the class from that name.
        rtl::RegisterClasses({TdmClienteNDLink::StaticClass(), TdmCadClienteNDLink::StaticClass()});
        nUtilForm::RegistrarClasse(TdmClienteNDLink::StaticClass());
        nUtilForm::RegistrarClasse(TdmCadClienteNDLink::StaticClass());
        // Registered only when absent, since another suite in the same process may have done it
        // already.
        if (nUtilForm::AcharClasse(QStringLiteral("TnFrmCadScrollBox")) == nullptr) {
            nUtilForm::RegistrarClasse(TnFrmCadScrollBox::StaticClass());
        }
    }
    void SetUp() override {
        nUtil::DefinirModoTeste(true);
        // The parameter chooses the server, false for Firebird and true for PostgreSQL, and each
        // test gets a freshly built table.
        Banco = std::make_unique<bancoteste::TBancoCatalogo>(GetParam(), Tabelas());
        Banco->DM->SetUsuarioNaoNivel2(true);
        Janela = std::make_unique<TForm>();
        Janela->SetBounds(0, 0, 700, 300);
        // A neutral control that gives the focus somewhere to go, so that a test can leave a link
        // frame.
        Outro = new TEdit(Janela.get());
        Outro->SetName(QStringLiteral("edtOutro"));
        Outro->SetParent(Janela.get());
        Outro->SetBounds(0, 250, 80, 21);
        TdmClienteNDLink::Filtros.clear();
    }
    void TearDown() override {
        // The window and its frames go first, then the modules they looked up, and the database
        // that those modules read goes last.
        Janela.reset();
        for (const char* Nome : {"dmClienteNDLink", "dmCadClienteNDLink"}) {
            // A test that never loaded the module gets no match here, and the cast then gives null
            // and the step is skipped.
            if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QString::fromLatin1(Nome)))) {
                nUtilForm::LiberarDM(M);
            }
        }
        Banco.reset();
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    // Creates a frame of the wanted class with its own field and places it 30 pixels below the
    // previous one. The field gets its name and label before Configurar, because the label appears
    // in the messages that the tests compare.
    template <class T = TnFraCtrlNDEdit>
    T* Quadro(const QString& ACampo, const QString& ARotulo, TFieldType ATipo = ftInteger) {
        auto* Fra = new T(Janela.get());
        Fra->SetParent(Janela.get());
        Fra->SetBounds(0, Topo, 600, 25);
        Topo += 30;
        TField* F = Fra->CriarField(ATipo);
        F->SetFieldName(ACampo);
        F->SetDisplayLabel(ARotulo);
        Fra->Configurar();
        // Typed into by name.
        Fra->nMaskEdit->SetName(QStringLiteral("edt") + ACampo);
        return Fra;
    }
    TnFraCtrlNDEdit* Empresa(bool AMulti = false) {
        TnFraCtrlNDEdit* Fra = Quadro(QStringLiteral("CODEMP"), QStringLiteral("Empresa"));
        if (AMulti) {
            // Quadro has already configured the frame, so a change to the definition needs a
            // second Configurar to take effect.
            Fra->FieldDefinicaoValido()->SetLinkLookupMultiSelecao(true);
            Fra->Configurar();
        }
        return Fra;
    }
    // The client frame, configured with its link settings.
    template <class T = TnFraCtrlNDLinkEdit>
    T* Cliente(const QString& AResultado = QStringLiteral("NOME"), TFieldType ATipo = ftInteger,
               const QString& ACampo = QStringLiteral("CODIGO"), const QString& AChaveLookup = QStringLiteral("CODIGO")) {
        // Quadro gives a plain configured frame. The link settings go into its definition
        // afterwards, and a second Configurar turns them into a working lookup.
        T* Fra = Quadro<T>(ACampo, QStringLiteral("Cliente"), ATipo);
        TnFieldDefinicao* Def = Fra->FieldDefinicaoValido();
        Def->SetLinkLookupDataSetNome(QStringLiteral("dmClienteNDLink"));
        // The two key lists are paired by position: the first names columns of the lookup table,
        // the next one the frames or fields that supply the values. With the defaults both are
        // "CODEMP;CODIGO".
        Def->SetLinkLookupKeyFields(QStringLiteral("CODEMP;") + AChaveLookup);
        Def->SetLinkKeyFields(QStringLiteral("CODEMP;") + ACampo);
        Def->SetLinkLookupResultField(AResultado);
        Fra->Configurar();
        Fra->Alinhar(60);
        // Counts the exits that reach the outside handler, so a test can tell an accepted exit
        // from a refused one.
        Fra->SetControlOnExit([this](TObject*) { ++Saidas; });
        // Drops whatever the configuration may have fetched, so the tests count only what they
        // cause themselves.
        TdmClienteNDLink::Filtros.clear();
        return Fra;
    }
    // Finds the module by name, and gives null when it is not loaded.
    TdmClienteNDLink* Modulo() { return dynamic_cast<TdmClienteNDLink*>(nUtilForm::AcharDM(QStringLiteral("dmClienteNDLink"))); }
    // Needed before any focus change or key press, because Viva exists only from here on.
    void Mostrar() {
        Janela->SetVisible(true);
        Viva = std::make_unique<TLiveWindow>(*Janela);
    }
    // Replaces the frame's text by typing and then moves the focus away. The exit check runs
    // inside SetFocus, so a refusal surfaces here as an exception. The result is its message,
    // "EAbort" for a silent stop, or an empty text when the exit was accepted.
    QString DigitarESair(TnFraCtrlNDEdit* Fra, const QString& ATexto) {
        Fra->nMaskEdit->SetFocus();
        Fra->nMaskEdit->SelectAll();
        Viva->PressKey(VK_DELETE);
        Viva->Type(Fra->nMaskEdit->Name(), ATexto);
        try {
            Outro->SetFocus();
        } catch (const EAbort&) {
            return QStringLiteral("EAbort");
        } catch (const Exception& E) {
            return E.Message();
        }
        return QString();
    }
    // Runs the check a dialog makes when it is confirmed, over all frames of the window, and
    // returns the message of the refusal or an empty text.
    QString Confirmar() {
        try {
            nUtilFrame::ValidarControlsFraObrigatorios(Janela.get());
        } catch (const Exception& E) {
            return E.Message();
        }
        return QString();
    }
    // The next browse form: its default filter kept, the rows of these keys picked.
    void Escolher(const QVariantList& AChave, TModalResult AResposta = mrOk) {
        // Only queues the answer; the body runs later, when the browse form opens. AChave is
        // therefore captured by value, and this must be called before the click or key that starts
        // the search.
        Script.ExpectModal().Do([this, AChave](TModalWindow& W) {
            auto* C = dynamic_cast<TnFrmConGrid*>(&W);
            ASSERT_NE(C, nullptr);
            FiltroVisto = C->FiltroPadrao();
            // An empty key picks no row, which suits the tests that only want to see the filter or
            // to cancel.
            if (!AChave.isEmpty()) {
                ASSERT_TRUE(C->ClientDataSet()->Locate(QStringLiteral("CODEMP;CODIGO"), AChave));
                // With multiple selection, being on the row is not enough: it also has to be
                // marked as selected.
                if (C->GetMultiSelecao()) {
                    C->nDBGrid()->SelectedRows()->SetCurrentRowSelected(true);
                }
            }
        }).Answer(AResposta);
    }

    std::unique_ptr<bancoteste::TBancoCatalogo> Banco;
    std::unique_ptr<TForm> Janela;
    std::unique_ptr<TLiveWindow> Viva;
    TEdit* Outro = nullptr;
    Integer Topo = 0;
    int Saidas = 0;
    QString FiltroVisto;
};

// ---- CheckLink ----------------------------------------------------------------------------------

TEST_P(FraCtrlNDLinkBanco, LeavingSearchesNothingAndConfirmingChecksTheCodeAfterOneFetch) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    // Code 999 does not exist, yet the exit is accepted and reaches the outside handler, because a
    // dialog leaves the check to its confirmation.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "");
    EXPECT_TRUE(TdmClienteNDLink::Filtros.isEmpty()) << "no exit lookup in a dialog";
    EXPECT_EQ(Saidas, 1);

    EXPECT_EQ(S(Confirmar()), "Quadro: Cliente\r\nRegistro não encontrado.");
    // One entry means one fetch: a code missing from the loaded rows is asked for once, by its
    // full key, before it is refused.
    EXPECT_EQ(S(TdmClienteNDLink::Filtros.join(u'|')), "T.CODEMP = 1 and T.CODIGO = 999");
    EXPECT_EQ(Janela->ActiveControl(), Fra->nMaskEdit) << "the focus in the frame";

    Fra->SetText(QStringLiteral("45"));
    EXPECT_EQ(S(Confirmar()), "");
    // Only the pair counts: 7 is valid here because company 2 has a client 7 of its own.
    Emp->SetText(QStringLiteral("2"));
    Fra->SetText(QStringLiteral("7"));
    EXPECT_EQ(S(Confirmar()), "") << "company 2's client 7";
    Fra->SetText(QString());
    EXPECT_EQ(S(Confirmar()), "") << "an empty code is not checked";
    Fra->SetText(QStringLiteral("999"));
    // The code is still the unknown 999, so it passes only because of the multiple selection,
    // under which the text may be a list or a range.
    Fra->FieldDefinicaoValido()->SetLinkLookupMultiSelecao(true);
    EXPECT_EQ(S(Confirmar()), "") << "nor a multi-select definition";
}

TEST_P(FraCtrlNDLinkBanco, WithoutTheCompanyFrameOrLookupFieldNothingIsChecked) {
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    // The code does not exist, but without a frame for CODEMP the key is incomplete and cannot be
    // checked.
    Fra->SetText(QStringLiteral("999"));
    EXPECT_EQ(S(Confirmar()), "");
    TnFraCtrlNDEdit* Emp = Empresa();
    Emp->SetText(QStringLiteral("1"));
    EXPECT_EQ(S(Confirmar()), "Quadro: Cliente\r\nRegistro não encontrado.") << "the frame found when it came";
    // Without a result field, Configurar makes no lookup field, and the check has nothing to work
    // with.
    Fra->FieldDefinicaoValido()->SetLinkLookupResultField(QString());
    Fra->Configurar();
    EXPECT_EQ(Fra->FieldLookup(), nullptr);
    EXPECT_EQ(S(Confirmar()), "");
}

// ---- Exit lookup --------------------------------------------------------------------------------

TEST_P(FraCtrlNDLinkBanco, AsADataBoundLinkLeavingLooksTheCodeUpAndRefusesAnUnknownOne) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    // This flag makes a frame without a dataset behave on exit as a bound one does, with the
    // lookup run at once and not on confirmation.
    Fra->UsarComoLinkDB = true;
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    // Client 45 is found among the rows already loaded, so its description appears without a
    // fetch.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("45"))), "");
    EXPECT_TRUE(TdmClienteNDLink::Filtros.isEmpty()) << "loaded: no statement";
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "Cliente 45");
    EXPECT_EQ(Saidas, 1);

    // A miss fetches once by the full key and then raises. The focus returns to the edit, and the
    // exit count stays at 1.
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "Quadro: Cliente\r\nRegistro não encontrado.");
    EXPECT_EQ(S(TdmClienteNDLink::Filtros.join(u'|')), "T.CODEMP = 1 and T.CODIGO = 999");
    EXPECT_EQ(Janela->ActiveControl(), Fra->nMaskEdit);
    EXPECT_EQ(Saidas, 1) << "a refused code does not reach the outside handler";

    // With a registration form named: the question; "Não" ends silently.
    Fra->FieldDefinicaoValido()->SetLinkLookupCadastro(QStringLiteral("dmClienteNDLink"));
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("998"))), "Quadro: Cliente\r\nfalta a LinkLookupCadastro")
        << "a browse module is no registration form";
    // No registered class answers to this name, so the refusal concerns the setting and not the
    // code typed.
    Fra->FieldDefinicaoValido()->SetLinkLookupCadastro(QStringLiteral("~"));
    EXPECT_TRUE(DigitarESair(Fra, QStringLiteral("997")).contains(QStringLiteral("O cadastro informado não existe")));
}

TEST_P(FraCtrlNDLinkBanco, AnEditingDatasetTurnsTheExitLookupOnAndAMissingKeyFrameOff) {
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    TkbmMemTable Dados;
    Dados.FieldDefs()->Add(QStringLiteral("X"), ftInteger);
    Dados.Open();
    // The frame follows this dataset's state: the exit lookup runs while it is inserting or
    // editing and stops when it is browsing.
    Fra->DataSetUsarComoDB = &Dados;
    Mostrar();
    // Puts the dataset in insert state, so in the next step only the absent company frame can hold
    // the lookup back.
    Dados.Append();
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "") << "no company frame: nothing looked up";
    EXPECT_EQ(Saidas, 1);
    TnFraCtrlNDEdit* Emp = Empresa();
    Emp->SetText(QStringLiteral("1"));
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "Quadro: Cliente\r\nRegistro não encontrado.");
    Dados.Cancel();
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("998"))), "") << "browsing: no lookup";
    // The frame belongs to the window and outlives this local dataset, so the pointer is cleared
    // before Dados goes out of scope.
    Fra->DataSetUsarComoDB = nullptr;
}

TEST_P(FraCtrlNDLinkBanco, AnUnknownCodeMayBeRegisteredAndTheRegisteredKeyReplacesIt) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Fra->UsarComoLinkDB = true;
    Fra->FieldDefinicaoValido()->SetLinkLookupCadastro(QStringLiteral("dmCadClienteNDLink"));
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    const QString Cadastrar = QStringLiteral("Campo: Cliente\r\nRegistro não encontrado. Deseja cadastrar?");
    // The second button answers "Não". The exit then ends in EAbort, with no message, and the
    // typed code stays in the frame.
    testutil::ExpectMessage(Script, Cadastrar, QStringLiteral("button1"));
    EXPECT_EQ(S(DigitarESair(Fra, QStringLiteral("999"))), "EAbort") << "Não: silent";
    EXPECT_EQ(S(Fra->Text()), "999");

    // Sim: the record form inserting with the keys filled; another code chosen there asks.
    QString Vistos;
    // The steps are queued in the order in which they will come up: the question, the record form,
    // and then the question about the changed key.
    testutil::ExpectMessage(Script, Cadastrar, QStringLiteral("button0"));
    Script.ExpectModal().Do([&Vistos](TModalWindow& W) {
        TDataSet* D = dynamic_cast<TnFrmCadastro*>(&W)->ClientDataSet();
        Vistos = QStringLiteral("%1 %2 %3")
                     .arg(D->State() == dsInsert ? QStringLiteral("insert") : QStringLiteral("?"),
                          D->FieldByName(QStringLiteral("CODEMP"))->AsString(),
                          D->FieldByName(QStringLiteral("CODIGO"))->AsString());
        // Code 51 is free, since company 1 has 1 to 50, and it differs from the typed 998. That
        // difference is what brings up the second question.
        D->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(51);
        D->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Novo"));
        // The record is posted before the form closes with OK, so it exists when the frame takes
        // its key.
        D->Post();
    }).Answer(mrOk);
    testutil::ExpectMessage(
        Script, QStringLiteral("Campo: Cliente\r\nVocê cadastrou/selecionou outro registro. Deseja alterar a chave?"),
        QStringLiteral("button0"));
    DigitarESair(Fra, QStringLiteral("998"));
    EXPECT_EQ(S(Vistos), "insert 1 998") << "the typed code and the company pre-filled";
    EXPECT_EQ(S(Fra->Text()), "51");
}

TEST_P(FraCtrlNDLinkBanco, AltUpOpensTheReferencedRecordAndAnotherChoiceAsksToChangeTheCode) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Fra->FieldDefinicaoValido()->SetLinkLookupCadastro(QStringLiteral("dmCadClienteNDLink"));
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    Fra->SetText(QStringLiteral("45"));
    // With the setting off, the first Alt+Up has no scripted form to meet, so one that opened
    // would not be expected.
    Fra->FieldDefinicaoValido()->SetLinkDirecionaCadastro(false);
    Fra->nMaskEdit->SetFocus();
    Viva->PressKey(VK_UP, TShiftState{ssAlt});  // nothing opens without LinkDirecionaCadastro
    Fra->FieldDefinicaoValido()->SetLinkDirecionaCadastro(true);
    int Visto = 0;
    Script.ExpectModal().Do([&Visto](TModalWindow& W) {
        TDataSet* D = dynamic_cast<TnFrmCadastro*>(&W)->ClientDataSet();
        Visto = D->FieldByName(QStringLiteral("CODIGO"))->AsInteger();
        // Moving to client 3 before OK makes the form return another record than the 45 it opened
        // on, which leads to the question below.
        ASSERT_TRUE(D->Locate(QStringLiteral("CODEMP;CODIGO"), QVariantList{1, 3}));
    }).Answer(mrOk);
    testutil::ExpectMessage(
        Script, QStringLiteral("Campo: Cliente\r\nVocê cadastrou/selecionou outro registro. Deseja alterar a chave?"),
        QStringLiteral("button0"));
    Viva->PressKey(VK_UP, TShiftState{ssAlt});
    EXPECT_EQ(Visto, 45) << "positioned by the key frames' texts";
    EXPECT_EQ(S(Fra->Text()), "3");
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "Cliente 3");
}

// ---- Search -------------------------------------------------------------------------------------

TEST_P(FraCtrlNDLinkBanco, SearchFiltersByTheCompanyFrameAndTakesTheChosenRecord) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    QStringList Depois;
    // The handler gets the filter already built from the company and can extend it through the
    // reference. Depois keeps the text as received, so the two states can be compared.
    Fra->DepoisCriarFiltro = [&Depois](TObject*, QString& F) {
        Depois << F;
        F += QStringLiteral(" and (T.CODIGO < 40)");
    };
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    // Client 7 satisfies the added condition (7 < 40), so it can still be located in the filtered
    // form.
    Escolher({1, 7});
    Fra->nMaskEdit->SetFocus();
    Viva->PressKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(S(Depois.join(u'|')), "(T.CODEMP = 1)");
    EXPECT_EQ(S(FiltroVisto), "(T.CODEMP = 1) and (T.CODIGO < 40)");
    EXPECT_EQ(S(Fra->Text()), "7");
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "Centro");
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "7") << "Alt+Down did not reach the edit";

    // Cancel changes nothing; the button opens it too.
    Escolher({}, mrCancel);
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(Fra->Text()), "7");
    // The search must not leave its filter behind on the module's dataset, which the frame also
    // uses for its descriptions.
    EXPECT_FALSE(Modulo()->nClientDataSet->Filtered());
}

TEST_P(FraCtrlNDLinkBanco, AListOrRangeOfCompaniesFiltersThroughTheIntervalBuilder) {
    // The company frame is made multi-select so that it accepts a list or a range as its text.
    TnFraCtrlNDEdit* Emp = Empresa(true);
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Mostrar();
    struct TCaso {
        const char* Empresa;
        const char* Contem;
    };
    // "1;3" must become an IN list and "1..3" a pair of bounds. Neither may end up as a plain
    // equality, which the last check in the loop rules out.
    for (const TCaso& C : {TCaso{"1;3", "IN"}, TCaso{"1..3", "T.CODEMP >= 1 AND T.CODEMP <= 3"}}) {
        Emp->SetText(QString::fromUtf8(C.Empresa));
        // The form is cancelled because only the filter it received is of interest.
        Escolher({}, mrCancel);
        Fra->nSpeedButton->Click();
        EXPECT_TRUE(FiltroVisto.toUpper().contains(QString::fromUtf8(C.Contem))) << S(FiltroVisto);
        EXPECT_TRUE(FiltroVisto.contains(QStringLiteral("T.CODEMP"))) << S(FiltroVisto);
        EXPECT_FALSE(FiltroVisto.contains(QStringLiteral("T.CODEMP ="))) << S(FiltroVisto);
    }
    // What the parser refuses passes unchanged and no browse form opens.
    Emp->SetText(QStringLiteral("1 or 1=1;2"));
    // The refusal leaves Click as an exception, and no Escolher is queued for it.
    EXPECT_THROW(Fra->nSpeedButton->Click(), Exception);
}

TEST_P(FraCtrlNDLinkBanco, AHostileCompanyTextIsRefusedBeforeAnyStatement) {
    // An integer frame reads only its digits.
    TnFraCtrlNDEdit* Emp = Empresa();
    Emp->SetText(QStringLiteral("1 or 1=1"));
    // Only the digits 1, 1 and 1 survive, and they are joined into "111".
    EXPECT_EQ(S(Emp->Text()), "111");
    // Removed so that the text frame created next is the only one that supplies CODEMP.
    delete Emp;
    // A text frame keeps it; the integer key refuses it before the search and the statement.
    Emp = Quadro(QStringLiteral("CODEMP"), QStringLiteral("Empresa"), ftString);
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Emp->SetText(QStringLiteral("1 or 1=1"));
    Fra->SetText(QStringLiteral("5"));
    // The check raises while the key value is being made, and the empty list at the end shows that
    // no fetch had been started.
    EXPECT_THROW(Fra->CheckLink(), Exception);
    Mostrar();
    EXPECT_THROW(Fra->nSpeedButton->Click(), Exception) << "no browse form opens";
    EXPECT_TRUE(TdmClienteNDLink::Filtros.isEmpty());
}

TEST_P(FraCtrlNDLinkBanco, MultiSelectionGivesTheInclusionText) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Fra->FieldDefinicaoValido()->SetLinkLookupMultiSelecao(true);
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    // The module's rows are marked as well as located here, since the browse form is opened for
    // multiple selection.
    Escolher({1, 7});
    Fra->nSpeedButton->Click();
    // Only the presence of the code is checked, not the exact form of the inclusion text.
    EXPECT_TRUE(Fra->Text().contains(QStringLiteral("7"))) << S(Fra->Text());
}

// A module of the parameter screen whose class checks the company among the selection items.
class TdmPedidoNDLink : public TnDM {
    TARNEX_CLASS(TdmPedidoNDLink, TnDM)
public:
    explicit TdmPedidoNDLink(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        // An in-memory dataset with one CODIGO field, enough to bind a link frame to a field that
        // belongs to a module.
        Dados = new TnClientDataSet(this);
        Dados->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Dados->CreateDataSet();
    }
    // Names the company as a selection item in small letters, while the test creates the parameter
    // as CODEMP.
    static QString PegarVerificaSelecao() { return QStringLiteral("codemp"); }
    TnClientDataSet* Dados = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TdmPedidoNDLink) {}
TARNEX_CLASS_OPERATIONS(TdmPedidoNDLink)

TEST_P(FraCtrlNDLinkBanco, WithoutCompanyFrameTheSelectedCompanyFiltersAndDescribes) {
    TdmPedidoNDLink Pedido;
    auto* Fra = new TnFraCtrlNDLinkEdit(Janela.get());
    Fra->SetParent(Janela.get());
    // The frame is bound to the module's field instead of one it creates, which ties it to the
    // module and its class.
    Fra->SetarField(Pedido.Dados->FieldByName(QStringLiteral("CODIGO")));
    TnFieldDefinicao* Def = Fra->FieldDefinicaoValido();
    Def->SetLinkLookupDataSetNome(QStringLiteral("dmClienteNDLink"));
    Def->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
    Def->SetLinkKeyFields(QStringLiteral("CODEMP;CODIGO"));
    Def->SetLinkLookupResultField(QStringLiteral("NOME"));
    Fra->Configurar();
    Mostrar();
    // No selection module: no filter.
    Escolher({}, mrCancel);
    // With neither a company frame nor a selection module there is no company value, so the form
    // opens unfiltered.
    Fra->nSpeedButton->Click();
    EXPECT_EQ(S(FiltroVisto), "");
    {
        // The selection module exists only inside this block, so the selected company applies to
        // this search alone.
        TnDMSelecao Sel;
        Sel.CriarParam(QStringLiteral("CODEMP"), 2);
        Escolher({2, 7});
        Fra->nSpeedButton->Click();
        EXPECT_EQ(S(FiltroVisto), "(T.CODEMP = 2)");
        EXPECT_EQ(S(Fra->Text()), "7");
        EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "Filial") << "the selected company's client 7";
    }
}

// ---- Description --------------------------------------------------------------------------------

TEST_P(FraCtrlNDLinkBanco, TheDescriptionFollowsTheCodeAndTheCompany) {
    TnFraCtrlNDEdit* Emp = Empresa(true);
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    struct TCaso {
        const char* Empresa;
        const char* Codigo;
        const char* Descricao;
    };
    // The first three rows are lists or ranges, in the code or in the company, which have no
    // single description. An empty company leaves the key incomplete, and 77 is a complete key
    // without a record. Code 7 then appears under both companies, to show that the company decides
    // the name.
    const TCaso Casos[] = {
        {"1", "1;2", "Seleção Múltipla"},
        {"1", "1..9", "Seleção Múltipla"},
        {"1;3", "7", "Seleção Múltipla"},
        {"", "7", "Valor composto não cadastrado"},
        {"1", "77", "Valor não cadastrado"},
        {"1", "7", "Centro"},
        {"2", "7", "Filial"},
        {"1", "", ""},
    };
    Fra->FieldDefinicaoValido()->SetLinkLookupMultiSelecao(true);
    Fra->Configurar();
    for (const TCaso& C : Casos) {
        // The company is set first, so that the code's SetText already finds the complete pair.
        Emp->SetText(QString::fromUtf8(C.Empresa));
        TdmClienteNDLink::Filtros.clear();
        Fra->SetText(QString::fromUtf8(C.Codigo));
        EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), C.Descricao) << C.Empresa << " / " << C.Codigo;
        // No description goes through FetchRegistros, not even that of the unknown code 77.
        EXPECT_TRUE(TdmClienteNDLink::Filtros.isEmpty());
    }
    Emp->SetText(QStringLiteral("1"));
    Fra->SetText(QStringLiteral("7"));
    EXPECT_EQ(S(Fra->DisplayText()), "7 - Centro");
    Fra->Clear();
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "");
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "");
    EXPECT_EQ(S(Fra->DisplayText()), "");

    // Without interface: no lookup, no text.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, true);
    Fra->SetText(QStringLiteral("7"));
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, false);
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "");
}

TEST_P(FraCtrlNDLinkBanco, SeveralResultFieldsAreJoinedUnlessTheDefinitionFormatsThem) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente(QStringLiteral("NOME;CNPJ"));
    Emp->SetText(QStringLiteral("1"));
    Fra->SetText(QStringLiteral("7"));
    // The values are joined in the order of the result fields, so NOME comes before CNPJ.
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "Centro | CN7");
    // The formatter gets the values as a list in that same order: 0 is NOME and 1 is CNPJ. Taking
    // 1 first gives "CN7: Centro".
    Fra->FieldDefinicaoValido()->onFormatLookupResult = [](TObject*, const QVariant& V) {
        return V.toList().value(1).toString() + QStringLiteral(": ") + V.toList().value(0).toString();
    };
    // The same code is set once more so that the description is made again, now with the
    // formatter.
    Fra->SetText(QStringLiteral("7"));
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "CN7: Centro");
}

TEST_P(FraCtrlNDLinkBanco, ACodeMissingFromTheLoadedRowsIsFoundAfterOneRefresh) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    Emp->SetText(QStringLiteral("1"));
    {
        // The row goes in over a connection of its own after the frame was configured, so the rows
        // loaded by then cannot contain code 60.
        TFDConnection C;
        Banco->Configurar(C);
        C.ExecSQL(QStringLiteral("insert into CLIENTE values (1, 60, 'Novo', 'CN60')"));
    }
    Fra->SetText(QStringLiteral("60"));
    EXPECT_EQ(S(Fra->nMaskEditLookup->Text()), "Novo");
}

// ---- Configuration, layout, annotation ----------------------------------------------------------

TEST_P(FraCtrlNDLinkBanco, ConfiguringMakesTheLookupFieldAgainAndFreesTheOneItOwned) {
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    // Kept to recognise the old field later by its address, which is compared and not followed.
    TField* Primeiro = Fra->FieldLookup();
    ASSERT_NE(Primeiro, nullptr);
    EXPECT_EQ(S(Primeiro->LookupResultField()), "NOME");
    TDataSet* Lookup = Fra->FieldDefinicaoValido()->DataSetLookup();
    ASSERT_NE(Lookup, nullptr);
    EXPECT_TRUE(Lookup->Active());
    EXPECT_EQ(Lookup, Primeiro->LookupDataSet());
    // Hears which components are freed.
    struct TObservador : TComponent {
        std::vector<TComponent*> Liberados;
        // Called when a watched component goes away. The base class handles the notice first, and
        // then only removals are recorded.
        void Notification(TComponent* AComponent, TOperation Operation) override {
            TComponent::Notification(AComponent, Operation);
            if (Operation == opRemove) {
                Liberados.push_back(AComponent);
            }
        }
    } Observador;
    // Asks the field to tell the observer when it is freed, which makes an otherwise invisible
    // release testable.
    Primeiro->FreeNotification(&Observador);
    Fra->Configurar();
    EXPECT_EQ(Observador.Liberados, std::vector<TComponent*>{Primeiro}) << "the field it owned is freed";
    // The first registration went away with the old field, so the new one must be watched in its
    // turn.
    Fra->FieldLookup()->FreeNotification(&Observador);
    Fra->Configurar();
    EXPECT_EQ(Observador.Liberados.size(), 2u);
    ASSERT_NE(Fra->FieldLookup(), nullptr);
    EXPECT_EQ(S(Fra->FieldLookup()->LookupResultField()), "NOME");
}

TEST_P(FraCtrlNDLinkBanco, TheDescriptionSitsAfterTheSearchButtonWithItsWidthInCharacters) {
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    // The button follows the edit, and the description follows the button, each after a gap of 2
    // pixels.
    EXPECT_EQ(Fra->nSpeedButton->Left(), Fra->nMaskEdit->Left() + Fra->nMaskEdit->Width() + 2);
    EXPECT_EQ(Fra->nMaskEditLookup->Left(), Fra->nSpeedButton->Left() + Fra->nSpeedButton->Width() + 2);
    EXPECT_EQ(Fra->nMaskEditLookup->Width(), Fra->LookupInicialWidth());
    // NOME is declared with 30 characters, so the width derived from it must exceed that of 20.
    EXPECT_GT(Fra->LookupInicialWidth(), nUtilForm::LarguraPorCaracteres(Fra->nMaskEditLookup, 20))
        << "NOME is 30 characters";
}

TEST_P(FraCtrlNDLinkBanco, TheAnnotationAppendsThePickedKeyToItsText) {
    TnFraCtrlNDEdit* Emp = Empresa();
    // The lookup keys become "CODEMP;NOME" and the frame's own "CODEMP;OBS", so the value a pick
    // delivers is the client's name and not its code.
    auto* Fra = Cliente<TnFraCtrlNDLinkAnnotation>(QStringLiteral("NOME"), ftString, QStringLiteral("OBS"),
                                                   QStringLiteral("NOME"));
    Mostrar();
    Emp->SetText(QStringLiteral("1"));
    Fra->SetText(QStringLiteral("Ver "));
    Escolher({1, 7});
    Fra->nSpeedButton->Click();
    // The picked key is added after the existing text, where an ordinary link frame would replace
    // it.
    EXPECT_EQ(S(Fra->Text()), "Ver Centro");
    EXPECT_EQ(S(Fra->DisplayText()), "Ver Centro");
}

TEST_P(FraCtrlNDLinkBanco, ASearchDatasetOfNoModuleWithoutBrowseClassRaises) {
    TnFraCtrlNDEdit* Emp = Empresa();
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    (void)Emp;
    // A bare table that no module owns, so the search cannot learn from a module which browse form
    // to open.
    TkbmMemTable Solta;
    Solta.FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
    Solta.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Solta.Open();
    Fra->SetClientDataSet(&Solta);
    try {
        Fra->nSpeedButton->Click();
        // Reached only when the click raises nothing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const EnFraControle& E) {
        EXPECT_TRUE(E.Message().endsWith(QStringLiteral("falta a FConsultaClass"))) << S(E.Message());
    }
    // The frame outlives the local table, so it has to let go of it before the table is destroyed.
    Fra->SetClientDataSet(nullptr);
}

// Runs every test of the fixture twice, once per server, and the lambda puts the server's name in
// the test name instead of an index.
INSTANTIATE_TEST_SUITE_P(Bancos, FraCtrlNDLinkBanco, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return I.param ? std::string("PostgreSQL") : std::string("Firebird");
                         });

}  // namespace
