// The quick search of the link frames on a database of the test's own (embedded Firebird and
// PostgreSQL): CLIENTE (CODEMP, CODIGO, NOME, FANTASIA) read by the table module dmClienteBusca,
// which keeps what FetchRegistros is given and the statement it builds. A data-bound link frame
// edits the CLIENTE of an order kept in memory (EMPRESA, NUMERO, CLIENTE), shown offscreen and
// driven with keys; the timer thread runs on a clock the test moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/nTimerThread_U.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nBuscaRapidaLookup.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/DebugViewer.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nDBEdit_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nStringGridDisplayer_U.h"

namespace {

using camposui::Campo;

// Turns Qt text into UTF-8 std::string so that a failing comparison prints readable text.
std::string S(const QString& T) {
    return T.toStdString();
}

// The name of record 21 as it is stored: a quote, a percent sign, a backslash, a semicolon, a
// comment marker and accented letters in one value. The insert below doubles the quote because it
// stands inside an SQL literal.
const QString Estranho = QStringLiteral("X'%\\;--AÇÃO");

// The statements that create and fill CLIENTE. Fifteen names hold "AB", more than the ten a search
// asks for, so a test can tell a limited page from the full match.
QStringList Tabelas() {
    QStringList L{
        QStringLiteral("create table CLIENTE (CODEMP integer not null, CODIGO integer not null, "
                       "NOME varchar(40), FANTASIA varchar(40), primary key (CODEMP, CODIGO))")};
    for (int I = 1; I <= 15; ++I) {
        // arg replaces both %1 with the plain code and %2 with the code padded to two digits: for
        // 7 the row is (1, 7, 'CABANA 07', 'LOJA 7').
        L << QStringLiteral("insert into CLIENTE values (1, %1, 'CABANA %2', 'LOJA %1')")
                 .arg(I)
                 .arg(I, 2, 10, QChar(u'0'));
    }
    // "FABR" is found in FANTASIA here and in no NOME, which forces the search on to its second
    // field. "ZETA" is found in NOME already.
    L << QStringLiteral("insert into CLIENTE values (1, 20, 'ZETA', 'FABRICA ZETA')")
      << QStringLiteral("insert into CLIENTE values (1, 21, 'X''%\\;--AÇÃO', 'OUTRA')")
      << QStringLiteral("insert into CLIENTE values (1, 22, 'XPTO', 'OUTRA')")
      << QStringLiteral("insert into CLIENTE values (2, 1, 'ABRIL', 'DA OUTRA EMPRESA')");
    return L;
}

// The table carries the alias t_t because the expected filters and join lists name it.
const QString SQLCliente =
    QStringLiteral("select t_t.CODEMP, t_t.CODIGO, t_t.NOME, t_t.FANTASIA from CLIENTE t_t");

// The lookup module fetching on demand: what FetchRegistros is given and the statement it runs.
class TdmClienteBusca : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteBusca, TnDMClientDataSet)
public:
    // Both datasets get the statement. That is the difference from TdmClienteFiltro, and it sends
    // the search through FetchRegistros instead of through a filter on the client dataset.
    explicit TdmClienteBusca(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
    // Notes the filter, the page and the statement, then hands the same arguments to the base
    // class, so the test watches the call while real rows still arrive from the database.
    void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                        const QString& _AMasterFields, const QString& _AIndexFieldNames,
                        const QString& _AAliasMaster, const QString& _AAlias, Integer _AFirst,
                        Integer _ASkip) override {
        Filtros << _AFiltro;
        // Kept as "first,skip"; a search for ten records with no skip given is noted as "10,-1".
        Paginas << QStringLiteral("%1,%2").arg(_AFirst).arg(_ASkip);
        // Built from the very arguments passed on below, and noted before the fetch, so the
        // statement can be read even when the fetch throws.
        Comandos << MontarFetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                         _AAliasMaster, _AAlias, _AFirst, _ASkip);
        TnDMClientDataSet::FetchRegistros(_AFiltro, _AOrderBy, _ATabMaster, _AMasterFields, _AIndexFieldNames,
                                          _AAliasMaster, _AAlias, _AFirst, _ASkip);
    }
    // The three lists are static because the search creates the module itself and a test has no
    // instance at hand beforehand. They outlive a single test for the same reason, so SetUp has to
    // clear them.
    static inline QStringList Filtros;
    static inline QStringList Paginas;
    static inline QStringList Comandos;
};
TARNEX_IMPLEMENT_CLASS(TdmClienteBusca) {}
TARNEX_CLASS_OPERATIONS(TdmClienteBusca)

// A lookup module whose client dataset has no statement of its own: the rows are filtered here.
class TdmClienteFiltro : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteFiltro, TnDMClientDataSet)
public:
    explicit TdmClienteFiltro(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // The server side dataset alone gets the statement. With the client dataset left without
        // one, the search sets Filter and Filtered on it.
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteFiltro) {}
TARNEX_CLASS_OPERATIONS(TdmClienteFiltro)

// A module that is no table module.
class TdmSemTabela : public TnDM {
    TARNEX_CLASS(TdmSemTabela, TnDM)
public:
    explicit TdmSemTabela(TComponent* AOwner = nullptr) : TnDM(AOwner) {}
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
};
TARNEX_IMPLEMENT_CLASS(TdmSemTabela) {}
TARNEX_CLASS_OPERATIONS(TdmSemTabela)

// A clock that moves only when the test says so.
class TRelogioManual : public TnRelogioTimerThread {
public:
    Int64 Agora() override { return FAgora.load(); }
    // Called on the test's thread while the timer thread reads the time. It wakes nobody; Esperar
    // notices the new time at its next poll.
    void Avancar(Int64 Ms) { FAgora += Ms; }
    // Waits until APronto holds or the manual clock reaches APrazo; a negative APrazo means no
    // deadline. Returns true when the condition was met and false when the time ran out. With the
    // clock at 0 and a deadline of 2000, eight calls of Avancar(250) end the wait.
    bool Esperar(std::condition_variable& ASinal, std::unique_lock<std::mutex>& ALock, Int64 APrazo,
                 const std::function<bool()>& APronto) override {
        bool Pronto = false;
        // The condition is tested before the deadline, so a condition met at the very moment the
        // time runs out still counts as met, and Pronto holds the latest answer when the loop
        // ends.
        while (!(Pronto = APronto()) && !(APrazo >= 0 && Agora() >= APrazo)) {
            // The wait is cut into slices of one real millisecond, since moving the manual clock
            // signals nothing. The lock is released during each slice, which lets another thread
            // change what APronto looks at.
            ASinal.wait_for(ALock, std::chrono::milliseconds(1));
        }
        return Pronto;
    }

private:
    // Atomic because the test's thread writes it and the timer thread reads it without a common
    // lock.
    std::atomic<Int64> FAgora{0};
};

// The link settings of a field, which the tests fill in before a frame reads them.
TnFieldDefinicao* Def(TField* F) {
    return nClientDataSet_U::DefinicaoDe(F);
}

// Runs each test on both databases: the parameter is false for Firebird and true for PostgreSQL.
// SetUp leaves an open order with company 1 and an empty CLIENTE; a test then calls Definir to
// describe the link, Quadro to show the frame, Digitar to type and Servir to let the delay pass.
class BuscaRapida : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        // The tests name their modules by text, such as "dmClienteBusca", so the classes must be
        // registered before the first search creates one.
        rtl::RegisterClasses(
            {TdmClienteBusca::StaticClass(), TdmClienteFiltro::StaticClass(), TdmSemTabela::StaticClass()});
        nUtilForm::RegistrarClasse(TdmClienteBusca::StaticClass());
        nUtilForm::RegistrarClasse(TdmClienteFiltro::StaticClass());
        nUtilForm::RegistrarClasse(TdmSemTabela::StaticClass());
    }
    void SetUp() override {
        nUtil::DefinirModoTeste(true);
        Relogio = std::make_shared<TRelogioManual>();
        // Installed before any frame exists, because the search of a frame brings a timer thread
        // that has to run on this clock from its start.
        nTimerThread_U::DefinirRelogio(Relogio);
        TdmClienteBusca::Filtros.clear();
        TdmClienteBusca::Paginas.clear();
        TdmClienteBusca::Comandos.clear();
        Banco = std::make_unique<bancoteste::TBancoCatalogo>(GetParam(), Tabelas());
        Banco->DM->SetUsuarioNaoNivel2(true);
        // The program's setting for browse modules: rows on demand.
        Banco->DM->PerfCadNaoTrazNada = nmfDemanda;
        Banco->DM->PerfCadNaoTrazNadaCon = nmfDemanda;
        // The fields must be there before CreateDataSet, which takes the structure of the memory
        // dataset from them.
        Empresa = Campo<TnIntegerField>(&Pedido, "EMPRESA");
        Numero = Campo<TnIntegerField>(&Pedido, "NUMERO");
        Cliente = Campo<TnIntegerField>(&Pedido, "CLIENTE");
        Cliente->SetDisplayLabel(QStringLiteral("Cliente"));
        Pedido.CreateDataSet();
        // The record stays in insert state, without a Post, so a frame can write CLIENTE straight
        // into it.
        Pedido.Append();
        Empresa->SetAsInteger(1);
        Numero->SetAsInteger(10);
        Fonte.SetDataSet(&Pedido);
        Janela = std::make_unique<TForm>();
        Janela->SetBounds(0, 0, 700, 400);
        // A second control to receive the focus; without it a test could not leave the frame. The
        // form owns it, so the plain pointer is not deleted here.
        Outro = new TEdit(Janela.get());
        Outro->SetName(QStringLiteral("edtOutro"));
        Outro->SetParent(Janela.get());
        Outro->SetBounds(0, 350, 80, 21);
    }
    // Goes from the user to the used: the form with its frames and searches first, then the
    // dataset they edit, then the modules, then the database the modules read from. The manual
    // clock is withdrawn when no frame is left to run on it.
    void TearDown() override {
        Janela.reset();
        Pedido.Close();
        // The names ending in BuscaRapida belong to the modules created by the searches. They stay
        // alive after their frame, so without this loop the next test would meet a module tied to
        // a closed database.
        for (const char* Nome : {"dmClienteBusca", "dmClienteBuscaBuscaRapida", "dmClienteFiltroBuscaRapida",
                                 "dmSemTabelaBuscaRapida"}) {
            // A name the test never brought to life gives null here, and the cast of null is null,
            // so it is passed over.
            if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QString::fromLatin1(Nome)))) {
                nUtilForm::LiberarDM(M);
            }
        }
        Banco.reset();
        nTimerThread_U::DefinirRelogio(nullptr);
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    // Describes the link of CLIENTE. Key fields pair up by position: EMPRESA with CODEMP and
    // CLIENTE with CODIGO. The find fields are tried in the order given, and the show fields make
    // the text of a suggestion, "CABANA 07 - 7". Call it before Quadro, or call Configurar on an
    // existing frame afterwards, as the settings are read then.
    void Definir(const QString& AModulo = QStringLiteral("dmClienteBusca"),
                 const QString& AAchar = QStringLiteral("NOME;FANTASIA"),
                 const QString& AChaves = QStringLiteral("EMPRESA;CLIENTE")) {
        Def(Cliente)->SetLinkLookupDataSetNome(AModulo);
        Def(Cliente)->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
        Def(Cliente)->SetLinkKeyFields(AChaves);
        Def(Cliente)->SetLinkLookupDescFindField(AAchar);
        Def(Cliente)->SetLinkLookupDescShowFields(QStringLiteral("NOME;CODIGO"));
        Def(Cliente)->SetLinkLookupCadastro(QStringLiteral("~"));
    }
    // The shown frame over CLIENTE.
    TnFraCtrlLink* Quadro() {
        // Owned by the form, so it goes away with Janela. A test may also delete it earlier to see
        // what it gives back.
        auto* Fra = new TnFraCtrlLink(Janela.get());
        Fra->SetParent(Janela.get());
        Fra->SetBounds(0, 0, 600, 25);
        Fra->SetDataSource(&Fonte);
        Fra->SetarField(Cliente);
        Fra->Alinhar(60);
        Fra->PermitirRegNaoEncontrado = true;
        Janela->SetVisible(true);
        // Made once the form is visible, since the keys are sent to the shown window.
        Viva = std::make_unique<TLiveWindow>(*Janela);
        return Fra;
    }
    // Serves the event loop, the timer's clock moving, until APronto holds (a generous limit).
    bool Servir(const std::function<bool()>& APronto) {
        // This limit is in real time, apart from the manual clock. When it expires the result is
        // false, so a search that does not come fails the test instead of hanging it.
        QDeadlineTimer Limite(10000);
        while (!APronto()) {
            if (Limite.hasExpired()) {
                return false;
            }
            Relogio->Avancar(250);
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            // Gives the timer thread a chance to run and to see the new time, as its wait polls
            // about once a millisecond.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Sends real keys instead of setting the text, so the check of valid characters, the search
    // text and the timer all take part. The keys go in at the caret; a test that wants to replace
    // the old text calls SelectAll first.
    void Digitar(TnFraCtrlLink* Fra, const QString& ATexto) {
        Fra->nDBEdit->SetFocus();
        Viva->Type(Fra->nDBEdit->Name(), ATexto);
    }
    // Moves the focus away, which makes the frame handle its exit, and returns the message of an
    // exception raised on the way. An empty result tells that nothing was thrown, not that the
    // focus really moved: after a text the frame keeps it.
    QString Sair() {
        try {
            Outro->SetFocus();
        } catch (const Exception& E) {
            return E.Message();
        }
        return QString();
    }
    // The rows of the suggestion grid, as written.
    QStringList Linhas(TnBuscaRapidaLookup* B) const {
        QStringList R;
        TStringGrid* G = B->Displayer()->StringGrid();
        for (Integer I = 0; I < G->RowCount(); ++I) {
            R << G->Cells(0, I);
        }
        return R;
    }
    QStringList Sugestoes(TnBuscaRapidaLookup* B) const {
        QStringList R;
        for (Integer I = 0; I < B->Categoria()->Count(); ++I) {
            R << B->Categoria()->Item(I)->Texto();
        }
        return R;
    }
    // The search condition of the dialect: the escape on the server, its filter-mode twin.
    QString Busca(const QString& ACampo, const QString& ALiteral) const {
        return QStringLiteral("{UCASE(") + ACampo + QStringLiteral(")} like ") + ALiteral;
    }

    std::shared_ptr<TRelogioManual> Relogio;
    std::unique_ptr<bancoteste::TBancoCatalogo> Banco;
    // The order and its data source are declared before the form, so they also outlive it if the
    // members are destroyed without TearDown having reset it.
    TnClientDataSet Pedido;
    TDataSource Fonte;
    TField *Empresa = nullptr, *Numero = nullptr, *Cliente = nullptr;
    std::unique_ptr<TForm> Janela;
    std::unique_ptr<TLiveWindow> Viva;
    TEdit* Outro = nullptr;
};

// ---- Configuration and creation ----------------------------------------------------------------

TEST_P(BuscaRapida, ConfigurarHooksTheFieldAndTheEditAndDestroyingPutsThemBack) {
    // The old handler counts its calls and still writes the value, so the test can see both that
    // the search chains to it and how many times.
    int Antigos = 0;
    const TFieldSetTextEvent Antigo = [&Antigos](TField* F, const QString& T) {
        ++Antigos;
        F->SetAsString(T);
    };
    Cliente->OnSetText = Antigo;
    // Copied before the frame exists, because configuring the search changes the set of valid
    // characters of the field.
    const TFieldChars ValidosAntes = Cliente->ValidChars();
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    ASSERT_NE(B, nullptr);
    TnConfiBuscaRapida* C = Fra->ConfiBuscaRapida();
    EXPECT_EQ(S(C->LookupDatasetNome), "dmClienteBusca");
    // The settings are one text with semicolons; joining the parsed list with another sign shows
    // that it was really split.
    EXPECT_EQ(S(QStringList(C->KeyFields.begin(), C->KeyFields.end()).join(u'|')), "EMPRESA|CLIENTE");
    EXPECT_EQ(S(QStringList(C->LookupKeyField.begin(), C->LookupKeyField.end()).join(u'|')), "CODEMP|CODIGO");
    EXPECT_EQ(S(QStringList(C->LookupDescFindField.begin(), C->LookupDescFindField.end()).join(u'|')),
              "NOME|FANTASIA");
    EXPECT_EQ(S(QStringList(C->LookupDescShowFields.begin(), C->LookupDescShowFields.end()).join(u'|')),
              "NOME|CODIGO");

    EXPECT_EQ(S(B->Categoria()->Titulo()), "Sugestões");
    EXPECT_TRUE(B->Categoria()->Ativo());
    EXPECT_EQ(B->Categoria()->Count(), 0);
    EXPECT_FALSE(B->Visible());
    EXPECT_FALSE(B->TimerThread()->Enabled());
    EXPECT_EQ(B->TimerThread()->Interval(), 2000u);
    EXPECT_EQ(Fra->nDBEdit->MaxLength(), 20);
    QString Validos;
    // Collects the accepted characters in code order, so the expected text starts with "-./" (45
    // to 47) and goes on with the digits. A quote, a percent sign and a space are missing, which
    // is why the bad input test uses SetText and not keys.
    for (int Ch = 0; Ch < 256; ++Ch) {
        if (Cliente->ValidChars().test(static_cast<size_t>(Ch))) {
            Validos += QChar(Ch);
        }
    }
    EXPECT_EQ(S(Validos), "-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_FALSE(Cliente->OnSetText == Antigo) << "the set-text handler is the search's";
    Cliente->SetEditText(QStringLiteral("7"));
    EXPECT_EQ(Antigos, 1) << "a number goes on to the old handler";
    EXPECT_EQ(S(Cliente->AsString()), "7");

    // Configured again: one search, still chained to the old handler once.
    Fra->Configurar();
    Cliente->SetEditText(QStringLiteral("8"));
    EXPECT_EQ(Antigos, 2);

    // The field outlives the frame: it gets its handler and valid characters back.
    delete Fra;
    EXPECT_TRUE(Cliente->OnSetText == Antigo);
    EXPECT_TRUE(Cliente->ValidChars() == ValidosAntes);
    Cliente->SetEditText(QStringLiteral("9"));
    EXPECT_EQ(Antigos, 3);
    // Configuring a search does not create its module; that waits for the first search.
    EXPECT_EQ(nUtilForm::AcharDM(QStringLiteral("dmClienteBuscaBuscaRapida")), nullptr) << "never searched";
}

TEST_P(BuscaRapida, WithoutFindFieldsNoSearchAndTooFewKeyFieldsAreRefused) {
    // Without a find field there is nothing to search in, so the frame stays a plain link: no
    // search object and no limit of 20 characters.
    Definir(QStringLiteral("dmClienteBusca"), QString());
    TnFraCtrlLink* Fra = Quadro();
    EXPECT_EQ(Fra->BuscaRapida(), nullptr);
    EXPECT_NE(Fra->nDBEdit->MaxLength(), 20);

    // One find field but no key fields, against the two lookup keys CODEMP and CODIGO. The pairs
    // cannot be formed, so Configurar must throw.
    Definir(QStringLiteral("dmClienteBusca"), QStringLiteral("NOME"), QString());
    try {
        Fra->Configurar();
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Busca rápida: campos chave insuficientes para CLIENTE");
    }
    // The refused configuration must not leave a half made search in the frame.
    EXPECT_EQ(Fra->BuscaRapida(), nullptr);
}

// ---- Typing ------------------------------------------------------------------------------------

TEST_P(BuscaRapida, KeysBuildTheSearchTextAndDriveTheTimer) {
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    TnConfiBuscaRapida* C = Fra->ConfiBuscaRapida();
    // The manual clock stands still outside Servir, so the timer stays enabled for the whole test
    // and no search comes between the keys.
    Digitar(Fra, QStringLiteral("ab1./"));
    EXPECT_EQ(S(C->TextoBusca), "ab1./");
    EXPECT_EQ(S(Fra->nDBEdit->Text()), "ab1./");
    EXPECT_TRUE(B->TimerThread()->Enabled()) << "a key that types enables the timer";
    // Keys outside the valid characters reach neither the edit nor the search text.
    Digitar(Fra, QStringLiteral("'%"));
    EXPECT_EQ(S(C->TextoBusca), "ab1./");
    EXPECT_EQ(S(Fra->nDBEdit->Text()), "ab1./");

    struct TCaso {
        Word Tecla;
        const char* Texto;
    };
    // The order of the keys matters. Left and Right bring the caret back to the end, Delete then
    // finds nothing after it, and Back comes last because it shortens the text from "ab1./" to
    // "ab1.".
    for (const TCaso& K : {TCaso{VK_LEFT, "ab1./"}, TCaso{VK_RIGHT, "ab1./"}, TCaso{VK_UP, "ab1./"},
                           TCaso{VK_DOWN, "ab1./"}, TCaso{VK_DELETE, "ab1./"}, TCaso{VK_BACK, "ab1."}}) {
        // Enabled again for each key; otherwise the first key would switch it off and the checks
        // for the others would prove nothing.
        B->TimerThread()->SetEnabled(true);
        Viva->PressKey(K.Tecla);
        EXPECT_FALSE(B->TimerThread()->Enabled()) << K.Tecla;
        EXPECT_EQ(S(C->TextoBusca), K.Texto) << K.Tecla;
    }
    Digitar(Fra, QStringLiteral("c"));
    EXPECT_TRUE(B->TimerThread()->Enabled());
    EXPECT_EQ(S(C->TextoBusca), "ab1.c");

    // Esc empties the text and leaves the timer off.
    Viva->PressKey(VK_ESCAPE);
    EXPECT_EQ(S(C->TextoBusca), "");
    EXPECT_FALSE(B->TimerThread()->Enabled());
    EXPECT_FALSE(B->Visible());
}

TEST_P(BuscaRapida, TheDelayedSearchShowsTheListAndEscOrAnEmptyEditHidesIt) {
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    Digitar(Fra, QStringLiteral("ab"));
    EXPECT_FALSE(B->Visible()) << "nothing before the delay";
    // Moves the clock past the delay. The list appears only through the timer here, as neither the
    // focus nor the text changes meanwhile.
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    EXPECT_FALSE(B->TimerThread()->Enabled()) << "the step disables the timer";
    EXPECT_TRUE(B->Displayer()->Visible());
    EXPECT_TRUE(Fra->nDBEdit->Focused());

    // Esc hides the list without reaching the grid (its row stays where it was).
    TStringGrid* G = B->Displayer()->StringGrid();
    // A row other than the one selected at opening, so a key that did reach the grid could be
    // noticed by the check below.
    G->SetRow(3);
    Viva->PressKey(VK_ESCAPE);
    EXPECT_FALSE(B->Visible());
    EXPECT_FALSE(G->Visible());
    EXPECT_EQ(G->Row(), 3);
    EXPECT_EQ(S(Fra->ConfiBuscaRapida()->TextoBusca), "");

    // Shown again, then the edit emptied: hidden.
    Digitar(Fra, QStringLiteral("c"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    // Delete removes the selected text, so Back arrives in an edit that is already empty. The list
    // must be closed after both.
    Fra->nDBEdit->SelectAll();
    Viva->PressKey(VK_DELETE);
    Viva->PressKey(VK_BACK);
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(S(Fra->ConfiBuscaRapida()->TextoBusca), "");
}

// ---- Searching ---------------------------------------------------------------------------------

TEST_P(BuscaRapida, AbListsTenRecordsOfTheCompanyWithNameAndCodeAndLogsTheFilter) {
    // Must exist before the search runs, because it collects the debug texts as they are sent.
    testutil::TDebugViewer Visor;
    ASSERT_TRUE(Visor.Ok());
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    Digitar(Fra, QStringLiteral("ab"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    const QStringList Lista = Sugestoes(B);
    // Fifteen names match and ten are asked for. Which ten is left to the database, as no order is
    // set, so the test checks that each one belongs to the fifteen and that none comes twice.
    ASSERT_EQ(Lista.size(), 10);
    QStringList Todos;
    for (int I = 1; I <= 15; ++I) {
        Todos << QStringLiteral("CABANA %1 - %2").arg(I, 2, 10, QChar(u'0')).arg(I);
    }
    for (const QString& L : Lista) {
        EXPECT_TRUE(Todos.contains(L)) << S(L);
    }
    // Works on a copy, since removeDuplicates changes its list; the result is the number of
    // entries removed.
    EXPECT_EQ(QStringList(Lista).removeDuplicates(), 0);
    EXPECT_EQ(S(Linhas(B).first()), "Sugestões");
    EXPECT_EQ(Linhas(B).size(), 11);
    const QString Filtro =
        QStringLiteral("(T_T.CODEMP IN (1)) and ") + Busca(QStringLiteral("NOME"), QStringLiteral("'%AB%'"));
    // Joined with "|", a second filter would show up in the comparison. There is none: NOME gave
    // rows, so FANTASIA was not asked.
    EXPECT_EQ(S(TdmClienteBusca::Filtros.join(u'|')), S(Filtro)) << "the company's context, then the name";
    EXPECT_EQ(S(TdmClienteBusca::Paginas.join(u'|')), "10,-1");
    EXPECT_TRUE(Visor.Textos().contains(QStringLiteral("Buscando: ") + Filtro));
    ASSERT_NE(B->Consulta(), nullptr);
    EXPECT_EQ(S(B->Consulta()->Name()), "dmClienteBuscaBuscaRapida");
    EXPECT_EQ(B->Consulta()->PerfCadNaoTrazNada(), nmfDemanda);

    // Nothing in NOME: FANTASIA is tried.
    TdmClienteBusca::Filtros.clear();
    Viva->PressKey(VK_ESCAPE);
    Fra->nDBEdit->SelectAll();
    Digitar(Fra, QStringLiteral("fabr"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    EXPECT_EQ(S(Sugestoes(B).join(u'|')), "ZETA - 20");
    EXPECT_EQ(TdmClienteBusca::Filtros.size(), 2);
    EXPECT_TRUE(TdmClienteBusca::Filtros.last().endsWith(
        Busca(QStringLiteral("FANTASIA"), QStringLiteral("'%FABR%'"))));

    // No match at all: the list opens with its title only.
    Viva->PressKey(VK_ESCAPE);
    Fra->nDBEdit->SelectAll();
    Digitar(Fra, QStringLiteral("qq"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    EXPECT_EQ(Sugestoes(B).size(), 0);
    EXPECT_EQ(S(Linhas(B).join(u'|')), "Sugestões");

    // Another company: its own records only.
    Viva->PressKey(VK_ESCAPE);
    // The company of the filter comes from the order being edited, so changing EMPRESA is enough
    // to move the search to the other company without configuring again.
    Empresa->SetAsInteger(2);
    Fra->nDBEdit->SelectAll();
    Digitar(Fra, QStringLiteral("ab"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    EXPECT_EQ(S(Sugestoes(B).join(u'|')), "ABRIL - 1");
}

TEST_P(BuscaRapida, WithoutAStatementOfItsOwnTheClientDatasetIsFiltered) {
    Definir(QStringLiteral("dmClienteFiltro"));
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    // Typed in mixed case, to show that the text is put in upper case before it meets UPPER(NOME).
    Digitar(Fra, QStringLiteral("Ab"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    EXPECT_EQ(Sugestoes(B).size(), 10);
    EXPECT_TRUE(Sugestoes(B).first().startsWith(QStringLiteral("CABANA 01")));
    // The filter is read from the module's own client dataset. Unlike the server condition it has
    // no T_T alias and uses UPPER in place of the {UCASE} escape, since the client dataset
    // evaluates it.
    TnClientDataSet* D = B->Consulta()->nClientDataSet;
    EXPECT_TRUE(D->Filtered());
    // PostgreSQL names the columns in lower case.
    EXPECT_EQ(S(D->Filter().toUpper()), "(CODEMP IN (1)) AND UPPER(NOME) LIKE '%AB%'");
}

// ---- Numbers, picking, leaving -----------------------------------------------------------------

TEST_P(BuscaRapida, ANumberIsTheKeyAndLeavingWithTextSearchesAtOnce) {
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    Digitar(Fra, QStringLiteral("12"));
    // Digits alone are taken as the code itself, so leaving writes CLIENTE = 12 without asking the
    // database. The clock has not moved, so the timer has not searched either.
    EXPECT_EQ(S(Sair()), "");
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(S(Cliente->AsString()), "12") << "through the field's set-text path";
    EXPECT_TRUE(TdmClienteBusca::Filtros.isEmpty()) << "a number is not searched";

    // Text: the search runs on leaving and the focus stays in the frame.
    Fra->nDBEdit->SetFocus();
    Fra->nDBEdit->SelectAll();
    Viva->PressKey(VK_DELETE);
    Digitar(Fra, QStringLiteral("zeta"));
    // The result does not matter here; the checks that follow look at the list, the focus and the
    // untouched field.
    Sair();
    EXPECT_TRUE(B->Visible());
    EXPECT_TRUE(Fra->nDBEdit->Focused());
    EXPECT_EQ(S(Sugestoes(B).join(u'|')), "ZETA - 20");
    EXPECT_EQ(S(Cliente->AsString()), "12") << "a text leaves the field as it was";

    // "-1" counts as text.
    Fra->ConfiBuscaRapida()->TextoBusca = QStringLiteral("-1");
    B->MostrarCat(nullptr);
    EXPECT_TRUE(B->Visible());
    EXPECT_TRUE(TdmClienteBusca::Filtros.last().endsWith(QStringLiteral("'%-1%'")));

    // Emptied and left: the field is cleared.
    B->HideCat(nullptr);
    Fra->nDBEdit->SelectAll();
    Viva->PressKey(VK_DELETE);
    EXPECT_EQ(S(Sair()), "");
    EXPECT_TRUE(Cliente->IsNull());
}

TEST_P(BuscaRapida, PickingASuggestionWritesItsKeyAndAHiddenListPicksNothing) {
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    Digitar(Fra, QStringLiteral("ab"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    // Row 0 of the grid is the title and row 1 the first suggestion, so one Down leads to row 2,
    // which is Item(1) of the category.
    Viva->PressKey(VK_DOWN);  // the second suggestion
    // Read before Enter, while the list is still open. The expected code is taken from the text,
    // "CABANA 02 - 2" giving "2", because the order of the records is not fixed.
    const QString Segunda = B->Categoria()->Item(1)->Texto();
    Viva->PressKey(VK_RETURN);
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(S(Cliente->AsString()), S(Segunda.section(QStringLiteral(" - "), 1)));
    EXPECT_EQ(S(Fra->ConfiBuscaRapida()->TextoBusca), "");

    // A double click in the list: the key, the frame focused with its text selected.
    Fra->nDBEdit->SetFocus();
    Fra->nDBEdit->SelectAll();
    Digitar(Fra, QStringLiteral("zeta"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    TStringGrid* G = B->Displayer()->StringGrid();
    // Row 1 is the single suggestion "ZETA - 20". The handler of the grid is called directly, as a
    // double click would do.
    G->SetRow(1);
    G->OnDblClick(G);
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(S(Cliente->AsString()), "20");
    EXPECT_TRUE(Fra->nDBEdit->Focused());
    EXPECT_EQ(S(Fra->nDBEdit->SelText()), "20");

    // The list shown, then a number searched: the old rows are gone, Enter and Down pick nothing.
    Fra->nDBEdit->SelectAll();
    Digitar(Fra, QStringLiteral("ab"));
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    Fra->nDBEdit->SelectAll();
    Digitar(Fra, QStringLiteral("5"));
    // Runs the step for the number at once instead of waiting for the timer. A number opens no
    // list, and the rows found for "ab" must go as well, or the Enter and Down keys below could
    // still pick one of them.
    Fra->ConfiBuscaRapida()->TextoBusca = QStringLiteral("5");
    B->MostrarCat(nullptr);
    EXPECT_FALSE(B->Visible());
    Viva->PressKey(VK_RETURN);
    Viva->PressKey(VK_DOWN);
    Viva->PressKey(VK_RETURN);
    EXPECT_EQ(S(Cliente->AsString()), "5") << "no old suggestion written";
}

// ---- Bad input ---------------------------------------------------------------------------------

TEST_P(BuscaRapida, QuotesWildcardsAndCommentsReachTheServerOnlyInsideOneLiteral) {
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    Fra->nDBEdit->SetFocus();
    // Set by code because several of these characters are refused as keys. The search runs at
    // once, without the clock being moved, and the lower case letters, accents included, must
    // match the stored upper case name.
    Fra->SetText(QStringLiteral("x'%\\;--ação"));
    EXPECT_TRUE(B->Visible());
    EXPECT_EQ(S(Sugestoes(B).join(u'|')), S(Estranho + QStringLiteral(" - 21")));
    // The quote is doubled for SQL, and the typed percent sign and backslash each get a backslash
    // for LIKE; the outer percent signs stay wildcards. PostgreSQL takes the backslash as the
    // escape of LIKE by default, while Firebird has to be told by the escape clause.
    const QString Literal = GetParam() ? QStringLiteral("'%X''\\%\\\\;--AÇÃO%'")
                                       : QStringLiteral("'%X''\\%\\\\;--AÇÃO%' escape '\\'");
    ASSERT_EQ(TdmClienteBusca::Filtros.size(), 1);
    EXPECT_EQ(S(TdmClienteBusca::Filtros.first()),
              S(QStringLiteral("(T_T.CODEMP IN (1)) and ") + Busca(QStringLiteral("NOME"), Literal)));
    // The statement holds the typed text once, inside that literal.
    const QString SQL = TdmClienteBusca::Comandos.first();
    // A second occurrence would mean that the typed text had also got into the statement outside
    // the literal, where "--" would start a comment.
    EXPECT_EQ(SQL.count(QStringLiteral("AÇÃO")), 1) << S(SQL);
    EXPECT_EQ(SQL.count(QStringLiteral("--")), 1) << S(SQL);
    // "%" and "_" typed are taken as they are: "X%" does not find XPTO.
    Fra->SetText(QStringLiteral("x_pto"));
    EXPECT_EQ(Sugestoes(B).size(), 0);
}

TEST_P(BuscaRapida, AMissingFieldOrANonTableModuleIsShownOncePerSearchAndTheTimerGoesOn) {
    QStringList Erros;
    // Errors raised by the delayed search have no caller to catch them and end up in the
    // application's handler, which stores them here instead of showing them.
    rtl::Application().OnException = [&Erros](TObject*, Exception& E) { Erros << E.Message(); };
    // The handler refers to the local list of errors. This object takes it away however the test
    // ends, an early return of ASSERT_TRUE included, and it is destroyed before the list because
    // it is declared after it.
    struct TVolta {
        ~TVolta() { rtl::Application().OnException = {}; }
    } Volta;
    TnFraCtrlLink* Fra = nullptr;
    struct TCaso {
        const char* Modulo;
        const char* Achar;
        const char* Erro;
    };
    // First a find field the lookup dataset does not have, whose name must be in the message; then
    // a module that exists but fails the cast to a table module.
    for (const TCaso& K : {TCaso{"dmClienteBusca", "APELIDO", "APELIDO"},
                           TCaso{"dmSemTabela", "NOME", "Invalid class typecast"}}) {
        Erros.clear();
        Definir(QString::fromLatin1(K.Modulo), QString::fromLatin1(K.Achar));
        if (Fra == nullptr) {
            Fra = Quadro();
        } else {
            // The second case configures the same frame again, so it also shows that a search that
            // failed before can be set up anew. The search object is fetched again after it.
            Fra->Configurar();
        }
        TnBuscaRapidaLookup* B = Fra->BuscaRapida();
        Fra->nDBEdit->SelectAll();
        Digitar(Fra, QStringLiteral("ab"));
        ASSERT_TRUE(Servir([&Erros] { return !Erros.isEmpty(); })) << K.Modulo;
        EXPECT_EQ(Erros.size(), 1) << K.Modulo;
        EXPECT_TRUE(Erros.first().contains(QLatin1String(K.Erro))) << S(Erros.first());
        EXPECT_FALSE(B->Visible());
        EXPECT_TRUE(TdmClienteBusca::Filtros.isEmpty()) << "nothing asked of the server";
        // The timer still serves the next burst.
        Digitar(Fra, QStringLiteral("c"));
        ASSERT_TRUE(Servir([&Erros] { return Erros.size() == 2; })) << K.Modulo;
    }
}

TEST_P(BuscaRapida, ALookupContextKeyIsReachedThroughItsJoinAndCoalescedTerms) {
    Definir();
    TnFraCtrlLink* Fra = Quadro();
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    // A lookup dataset whose leading key is the company's name, a lookup into EMPRESA.
    TnClientDataSet Empresas;
    Empresas.SetCommandText(QStringLiteral("select t_t.CODIGO, t_t.NOME, t_t.CIDADE from EMPRESA t_t"));
    Campo<TnIntegerField>(&Empresas, "CODIGO");
    Campo<TnStringField>(&Empresas, "NOME", 30);
    Campo<TnStringField>(&Empresas, "CIDADE", 30);
    TnClientDataSet Clientes;
    Clientes.SetCommandText(SQLCliente);
    Campo<TnIntegerField>(&Clientes, "CODEMP");
    auto* NomeEmp = Campo<TnStringField>(&Clientes, "NOMEEMP", 60);
    // The name of the company is no column of CLIENTE: it is looked up in EMPRESA by CODEMP =
    // CODIGO and made of two result fields. The filter must therefore go through a join to reach
    // it.
    NomeEmp->SetFieldKind(fkLookup);
    NomeEmp->SetLookupDataSet(&Empresas);
    NomeEmp->SetKeyFields(QStringLiteral("CODEMP"));
    NomeEmp->SetLookupKeyFields(QStringLiteral("CODIGO"));
    NomeEmp->SetLookupResultField(QStringLiteral("nome;cidade"));
    Campo<TnIntegerField>(&Clientes, "CODIGO");
    Campo<TnStringField>(&Clientes, "NOME", 40);
    // Replaces the keys read from the link, so the first position now pairs EMPRESA with NOMEEMP.
    // As that is a text field, the value 1 appears quoted in the filter, as IN ('1').
    Fra->ConfiBuscaRapida()->LookupKeyField = {QStringLiteral("NOMEEMP"), QStringLiteral("CODIGO")};
    Fra->ConfiBuscaRapida()->TextoBusca = QStringLiteral("ab");

    const TnMontarJoin J = B->MontarFiltro(&Clientes, QStringLiteral("NOME"), true);
    // The alias is built from a checksum of the result fields, in upper case and joined with "_",
    // so the same fields give the same alias each time.
    const QString A = QStringLiteral("t_m_") + nUtilArquivo::CRC16Texto(QStringLiteral("NOME_CIDADE"));
    EXPECT_EQ(S(J.Filtro),
              S(QStringLiteral("(coalesce(") + A + QStringLiteral(".NOME, '') || ' ' || coalesce(") + A +
                QStringLiteral(".CIDADE, '') IN ('1')) and ") +
                Busca(QStringLiteral("NOME"), QStringLiteral("'%AB%'"))));
    // Read together: join EMPRESA under the new alias, with its CODIGO equal to CODEMP of t_t.
    EXPECT_EQ(
        S(QStringList{J.MasterTables, J.MasterFields, J.IndexFieldNames, J.AliasMaster, J.Alias}.join(u'|')),
        S(QStringLiteral("EMPRESA|CODIGO|CODEMP|") + A + QStringLiteral("|t_t")));
}

TEST_P(BuscaRapida, TheUnboundFrameSearchesWithinItsKeyFrameAndFreesItsSearch) {
    // Here the frames have no data source. The order still holds company 1 while the key frame
    // shows 2, so finding ABRIL proves that the search takes the company from the frame beside it.
    Def(Cliente)->SetTipoControle(ntcLink);
    Definir();
    Def(Cliente)->SetLinkLookupResultField(QStringLiteral("NOME"));
    auto* FraEmp = new TnFraCtrlNDEdit(Janela.get());
    FraEmp->SetParent(Janela.get());
    FraEmp->SetBounds(0, 0, 300, 25);
    FraEmp->SetarField(Empresa);
    // Gets a name of its own because the keys are sent by control name and both frames have an
    // nMaskEdit.
    FraEmp->nMaskEdit->SetName(QStringLiteral("edtEmpresa"));
    auto* Fra = new TnFraCtrlNDLink(Janela.get());
    Fra->SetParent(Janela.get());
    Fra->SetBounds(0, 30, 600, 25);
    Fra->SetarField(Cliente);
    Janela->SetVisible(true);
    Viva = std::make_unique<TLiveWindow>(*Janela);
    TnBuscaRapidaLookup* B = Fra->BuscaRapida();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(Fra->nMaskEdit->MaxLength(), 20);
    FraEmp->SetText(QStringLiteral("2"));
    Fra->nMaskEdit->SetFocus();
    Viva->Type(Fra->nMaskEdit->Name(), QStringLiteral("ab"));
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "ab");
    EXPECT_TRUE(B->TimerThread()->Enabled());
    ASSERT_TRUE(Servir([B] { return B->Visible(); }));
    EXPECT_EQ(S(Sugestoes(B).join(u'|')), "ABRIL - 1") << "the company of the key frame";
    Viva->PressKey(VK_ESCAPE);
    EXPECT_FALSE(B->Visible());
    // The frame gives back the empty handler the field had at first. The module it searched with
    // stays with the factory, and TearDown frees it by name.
    delete Fra;
    EXPECT_TRUE(Cliente->OnSetText == TFieldSetTextEvent()) << "the field's handler back";
    EXPECT_NE(nUtilForm::AcharDM(QStringLiteral("dmClienteBuscaBuscaRapida")), nullptr)
        << "the factory keeps the module";
}

INSTANTIATE_TEST_SUITE_P(Bancos, BuscaRapida, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             // Puts the name of the database in the name of each test instead of 0
                             // or 1.
                             return I.param ? std::string("PostgreSQL") : std::string("Firebird");
                         });

// ---- Join lists --------------------------------------------------------------------------------

// Datasets in memory standing for lookup modules: EMPRESA, whose GRUPO is a lookup into GRUPOS.
class JoinLookup : public ::testing::Test {
protected:
    // Builds a chain of two lookups: the GRUPO of EMPRESA comes from GRUPOS by CODGRUPO = CODIGO.
    // No rows are put in, as the join lists are worked out from the statements and the field
    // definitions.
    void SetUp() override {
        Grupos.SetCommandText(QStringLiteral("select CODIGO, DESCRICAO from GRUPOS"));
        Campo<TnIntegerField>(&Grupos, "CODIGO");
        Campo<TnStringField>(&Grupos, "DESCRICAO", 30);
        Empresas.SetCommandText(QStringLiteral("select t_t.CODIGO, t_t.CODGRUPO from EMPRESA t_t"));
        Campo<TnIntegerField>(&Empresas, "CODIGO");
        Campo<TnIntegerField>(&Empresas, "CODGRUPO");
        Aninhado = Lookup(&Empresas, "GRUPO", &Grupos, "CODGRUPO", "CODIGO", "DESCRICAO");
    }
    // Adds to D a text field looked up in L. Chaves are fields of D and ChavesLookup fields of L,
    // paired by position.
    static TField* Lookup(TDataSet* D, const char* Nome, TDataSet* L, const char* Chaves,
                          const char* ChavesLookup, const char* Resultado) {
        auto* F = Campo<TnStringField>(D, Nome, 30);
        F->SetFieldKind(fkLookup);
        F->SetLookupDataSet(L);
        F->SetKeyFields(QLatin1String(Chaves));
        F->SetLookupKeyFields(QLatin1String(ChavesLookup));
        F->SetLookupResultField(QLatin1String(Resultado));
        return F;
    }
    // Puts the five lists on one line each, so a difference points to the list that is wrong.
    static std::string Texto(const TnMontarJoin& J) {
        return S(QStringList{J.MasterTables, J.MasterFields, J.IndexFieldNames, J.AliasMaster, J.Alias}.join(
            u'\n'));
    }

    // Declared from the looked up to the looking, so destruction goes the other way and a dataset
    // goes before the one its lookup fields point to.
    TnClientDataSet Grupos;
    TnClientDataSet Empresas;
    TnClientDataSet Pedidos;
    TField* Aninhado = nullptr;
};

TEST_F(JoinLookup, ANestedLookupGetsOneEntryUnderTheNextFreeAlias) {
    // Its result field, GRUPO, is itself a lookup of Empresas, so one join is not enough to reach
    // the value.
    TField* F = Lookup(&Pedidos, "GRUPOEMP", &Empresas, "CODEMP", "CODIGO", "GRUPO");
    const QString C = nUtilArquivo::CRC16Texto(QStringLiteral("GRUPO"));
    TnMontarJoin J;
    TnMasterLookupJoinBuilder::PegarMasterLookup(J, QStringLiteral("GRUPO"), QStringLiteral("GRUPO"), F,
                                                 QString());
    const QString Sep = QStringLiteral("{__Separador__}");
    // The same position in the five lists forms one join. First EMPRESA as the alias with "_2",
    // joined from t_t by CODIGO = CODEMP; then GRUPOS, where the value lies, under the plain
    // alias, joined from the "_2" alias by CODIGO = CODGRUPO.
    EXPECT_EQ(
        Texto(J),
        S(QStringList{QStringLiteral("EMPRESA") + Sep + QStringLiteral("GRUPOS"),
                      QStringLiteral("CODIGO") + Sep + QStringLiteral("CODIGO"),
                      QStringLiteral("CODEMP") + Sep + QStringLiteral("CODGRUPO"),
                      QStringLiteral("t_m_") + C + QStringLiteral("_2") + Sep + QStringLiteral("t_m_") + C,
                      QStringLiteral("t_t") + Sep + QStringLiteral("t_m_") + C + QStringLiteral("_2")}
              .join(u'\n')));
    // The same on every run; a second nested lookup takes the next suffix.
    TnMontarJoin J2 = J;
    TnMasterLookupJoinBuilder::PegarMasterLookup(J2, QStringLiteral("GRUPO"), QStringLiteral("GRUPO"), F,
                                                 QString());
    TnMontarJoin Outra;
    TnMasterLookupJoinBuilder::PegarMasterLookup(Outra, QStringLiteral("GRUPO"), QStringLiteral("GRUPO"), F,
                                                 QString());
    EXPECT_EQ(Texto(Outra), Texto(J));
    QStringList Aliases = J2.AliasMaster.split(Sep);
    EXPECT_EQ(Aliases.size(), 4);
    EXPECT_EQ(Aliases.removeDuplicates(), 0) << S(J2.AliasMaster);
}

TEST_F(JoinLookup, OnlyTheKeyPositionsAliasedTTJoinAndAFieldWithoutLookupAddsNothing) {
    TnClientDataSet Filiais;
    // CODEMP is selected from e and not from t_t. That position is left out of the join, with its
    // partner EMP, and CODIGO = CODFIL remains.
    Filiais.SetCommandText(QStringLiteral(
        "select e.CODEMP, t_t.CODIGO, t_t.NOME from FILIAL t_t join EMP e on e.CODEMP = t_t.CODEMP"));
    Campo<TnIntegerField>(&Filiais, "CODEMP");
    Campo<TnIntegerField>(&Filiais, "CODIGO");
    Campo<TnStringField>(&Filiais, "NOME", 30);
    TField* F = Lookup(&Pedidos, "NOMEFIL", &Filiais, "EMP;CODFIL", "CODEMP;CODIGO", "NOME");
    TnMontarJoin J;
    // The last argument names the table joined from. Here t_x appears in the Alias list, whereas
    // the empty text of the previous test gives t_t.
    TnMasterLookupJoinBuilder::PegarMasterLookup(J, QStringLiteral("NOME"), QStringLiteral("NOME"), F,
                                                 QStringLiteral("t_x"));
    EXPECT_EQ(Texto(J),
              S(QStringList{QStringLiteral("FILIAL"), QStringLiteral("CODIGO"), QStringLiteral("CODFIL"),
                            QStringLiteral("t_m_") + nUtilArquivo::CRC16Texto(QStringLiteral("NOME")),
                            QStringLiteral("t_x")}
                    .join(u'\n')));

    TnMontarJoin Vazio;
    TnMasterLookupJoinBuilder::PegarMasterLookup(Vazio, QStringLiteral("X"), QStringLiteral("X"),
                                                 Campo<TnIntegerField>(&Pedidos, "CODIGO"), QString());
    // Five empty lists with four separators between them.
    EXPECT_EQ(Texto(Vazio), "\n\n\n\n");
}

// ---- Categories --------------------------------------------------------------------------------

// Keeps the items whose text holds the typed text.
class TSeletor : public ISeletorSugestao {
public:
    // Writes the state anew at each call, so an item left out by one text can come back with the
    // next. Items of another class are passed over, and the comparison minds upper and lower case.
    void Filtrar(const QString& ATexto, const std::vector<std::shared_ptr<IItemSugestao>>& AItens) override {
        for (const auto& Item : AItens) {
            if (auto* A = dynamic_cast<TItemFiltrado*>(Item.get())) {
                A->FAtivo = A->Texto().contains(ATexto);
            }
        }
    }
    class TItemFiltrado : public IItemSugestao, public IAtivavel, public IExecutavel {
    public:
        explicit TItemFiltrado(QString T) : FTexto(std::move(T)) {}
        QString Texto() const override { return FTexto; }
        bool Ativo() const override { return FAtivo; }
        void Executar() override { ++Execucoes; }
        QString FTexto;
        bool FAtivo = true;
        int Execucoes = 0;
    };
};

// An item that is neither active nor executable.
class TItemSimples : public IItemSugestao {
public:
    // Has neither IAtivavel nor IExecutavel, so the category must cope with an item that offers a
    // text and nothing else.
    QString Texto() const override { return QStringLiteral("simples"); }
};

TEST(CategoriaSugestao, TheSelectorNarrowsTheActiveItemsAndOnlyExecutableItemsRun) {
    // The test keeps its own references, which lets it read Execucoes later.
    auto Um = std::make_shared<TSeletor::TItemFiltrado>(QStringLiteral("CABANA"));
    auto Dois = std::make_shared<TSeletor::TItemFiltrado>(QStringLiteral("ZETA"));
    TnActionCategoriaSugestao Cat(QStringLiteral("Sugestões"), {Um, Dois});
    Cat.AddSugestao(std::make_shared<TItemSimples>());
    EXPECT_EQ(Cat.Count(), 3);
    EXPECT_EQ(Cat.QuantidadeAtivos(), 2) << "an item without IAtivavel is not active";
    TSeletor Seletor;
    Cat.FiltrarSelecao(QStringLiteral("AB"), &Seletor);
    EXPECT_EQ(Cat.QuantidadeAtivos(), 1);
    EXPECT_TRUE(Cat.Ativo());
    // With no active item left the category itself counts as inactive, although it still holds all
    // three items.
    Cat.FiltrarSelecao(QStringLiteral("QQ"), &Seletor);
    EXPECT_FALSE(Cat.Ativo());
    // Um was made inactive by "QQ" and still runs: Execute looks at what the item can do, not at
    // its state. The simple item at index 2 is passed over without an error.
    Cat.Execute(Um.get());
    Cat.Execute(Cat.Item(2));
    EXPECT_EQ(Um->Execucoes, 1);
    EXPECT_THROW(Cat.Item(3), EListError);
    // The simple item was handed over as a temporary, so this weak reference shows whether Clear
    // really lets go of it.
    const std::weak_ptr<IItemSugestao> Fraco = Cat.ItemSugestao(2);
    Cat.Clear();
    EXPECT_EQ(Cat.Count(), 0);
    EXPECT_TRUE(Fraco.expired()) << "the category held the last reference";
}

}  // namespace
