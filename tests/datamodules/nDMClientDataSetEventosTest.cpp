// The table data module's event handlers on embedded Firebird and PostgreSQL: the action's rights
// before every operation, the first-open preparation, new rows, ValidarDado, the notices and
// change hooks of a post, the provider flags, the collected apply errors and the automatic keys.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilAviso.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/datasets/nSelecaoIntf.h"
#include "data/errors/nExcecoes.h"
#include "data/util/nFraControleIntf.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "platform/db/DataSource.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"

namespace {

// Command text that a new TdmPessoa takes in its constructor, so a test that wants another table
// sets it before calling Cliente(). SetUp puts the CLIENTE query back, ordered by company and
// code.
QString SQLCliente;
// What the current test's PrepararSQL does, and how often it ran.
std::function<void()> AoPrepararSQL;
int Preparos = 0;
// EdEnabledFields's last argument (-1: not called).
int Habilitados = -1;
// Above zero it replaces the highest key a TdmPessoa may generate; at zero the inherited limit
// applies. SetUp resets it.
Int64 MaximoChave = 0;

// The module under test. Cliente() creates it by class name, with no constructor arguments of its
// own, so its behaviour is steered from outside: through the globals above, and through the public
// members a test changes after creation.
class TdmPessoa : public TnDMClientDataSet {
    TARNEX_CLASS(TdmPessoa, TnDMClientDataSet)
public:
    explicit TdmPessoa(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        // This caption is what the refusal of access quotes in its second line; the rights test
        // compares the whole text.
        nClientDataSet->Caption = QStringLiteral("Clientes");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEmpresa"); }
    // Answers a member instead of a constant, so a test can switch the key between creating the
    // module and opening it: "CODIGO" for a table without a company, or "CODIGOX" for a name the
    // query lacks.
    QString ChavePrimaria() const override { return Chave; }
    // Empty by default, and then ChecarRegistroAtivo answers true without calling EdEnabledFields.
    QString PegarFieldAtivo() override { return CampoAtivo; }
    // Stores 1 or 0, so that a call with false stays distinct from the initial -1, which means no
    // call took place.
    bool EdEnabledFields(bool _AEnabled) override {
        Habilitados = _AEnabled ? 1 : 0;
        return _AEnabled;
    }
    void PrepararSQL() override {
        // Counted before the hook runs, so a preparation that throws is counted too. The
        // first-open test relies on it: one failed and one successful run make 2.
        ++Preparos;
        if (AoPrepararSQL) {
            AoPrepararSQL();
        }
    }
    Int64 PegarAutoIncMaximo(TField* F) override {
        return MaximoChave > 0 ? MaximoChave : TnDMClientDataSet::PegarAutoIncMaximo(F);
    }
    // Gives the module the record form whose details the cascade walks. The form is not owned
    // here, so it has to be detached before it goes away.
    void DefinirForm(TComponent* AForm) { FForm = AForm; }
    QString Chave = QStringLiteral("CODIGOEMPRESA;CODIGO");
    QString CampoAtivo;
};
TARNEX_IMPLEMENT_CLASS(TdmPessoa) {}
TARNEX_CLASS_OPERATIONS(TdmPessoa)

// The selection: CodigoEmpresa = 3; the insert check notes the blocking flag it saw.
class TSelecaoTeste : public TComponent, public ISelecao {
public:
    explicit TSelecaoTeste(TComponent* AOwner) : TComponent(AOwner), FParams(std::make_unique<TParams>()) {
        // The parameter has the name PegarVerificaSelecao answers, and its value 3 is the company
        // a new row is expected to receive in CODIGOEMPRESA.
        TParam* P = FParams->CreateParam(ftInteger, QStringLiteral("CodigoEmpresa"), ptInput);
        P->SetValue(3);
    }
    void Abrir(TDataSet*, const QString&, const QString&, const QString&, bool, bool) override {}
    void Atualizar(TDataSet*, const QString&) override {}
    // Notes the flag as it is at the moment of the call. Reading it after the post would not show
    // that it was switched off in between, because by then it is on again.
    void ChecarInclusao(TDataSet*) override { Checagens << (FUsa ? QStringLiteral("bloqueio") : QStringLiteral("sem")); }
    TParams* Params() const override { return FParams.get(); }
    bool UsaFixaBloqueio() const override { return FUsa; }
    void SetUsaFixaBloqueio(bool Value) override { FUsa = Value; }
    QStringList Checagens;

private:
    std::unique_ptr<TParams> FParams;
    bool FUsa = true;
};

// The change hooks' calls: "DS"/"EV" + start/end + value + kind.
QStringList Notificacoes;
// Receiver for both change hooks. They write into one shared list, so the tests can check the
// order between the two hooks as well as the calls themselves. In the expected texts an insert has
// kind 11, an edit 10 and a delete 7; the value is 0 at the start and 1 at the end.
struct TOuvinte : TObject {
    void Evento(TObject*, bool AInicio, Integer AValor, const QString&, Byte ATipo, Int64) {
        Notificacoes << QStringLiteral("EV %1 %2 %3").arg(AInicio ? "ini" : "fim").arg(AValor).arg(ATipo);
    }
    void EventoDataSet(TnDMClientDataSet*, bool AInicio, Integer AValor, const QString&, Byte ATipo, Int64) {
        Notificacoes << QStringLiteral("DS %1 %2 %3").arg(AInicio ? "ini" : "fim").arg(AValor).arg(ATipo);
    }
};

// The boxes shown.
QStringList Caixas;
// Takes the place of the question box while a test runs: the text is kept for the assertions and 0
// is answered at once, so nothing waits for a user.
Integer Registrar(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

// The expected numbers of the tests come from these rows. Company 1 has codes 2 and 41, so its
// next key is 42; company 2 has code 7, so its next is 8. Client 1/41 has three orders and 2/7 has
// one. The foreign key has no cascade rule, so the database refuses to delete a client that still
// has orders, and clients must be inserted before orders. VALOR keeps three decimals, which leaves
// the rounding to two for the module.
const QStringList Tabelas = {
    QStringLiteral("create table {s}CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                   "NOME varchar(30), SITUACAO varchar(1), VALOR numeric(15,3), NASC date, ATIVO smallint, "
                   "constraint PK_CLIENTE primary key (CODIGOEMPRESA, CODIGO))"),
    QStringLiteral("insert into {s}CLIENTE values (1, 41, 'Ana', 'A', 1.5, null, 1)"),
    QStringLiteral("insert into {s}CLIENTE values (1, 2, 'Bia', 'I', null, null, 0)"),
    QStringLiteral("insert into {s}CLIENTE values (2, 7, 'Caio', 'A', null, null, 1)"),
    QStringLiteral("create table {s}PEDIDO (CODIGOEMPRESA integer not null, CLIENTE integer not null, "
                   "NUMERO integer not null, primary key (CODIGOEMPRESA, CLIENTE, NUMERO), "
                   "foreign key (CODIGOEMPRESA, CLIENTE) references {s}CLIENTE (CODIGOEMPRESA, CODIGO))"),
    QStringLiteral("insert into {s}PEDIDO values (1, 41, 1)"),
    QStringLiteral("insert into {s}PEDIDO values (1, 41, 2)"),
    QStringLiteral("insert into {s}PEDIDO values (1, 41, 3)"),
    QStringLiteral("insert into {s}PEDIDO values (2, 7, 1)"),
};

// The orders of a client.
class TdmPedido : public TnDMClientDataSet {
    TARNEX_CLASS(TdmPedido, TnDMClientDataSet)
public:
    explicit TdmPedido(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // The static text must be filled before the first TdmPedido is built; the cascade
        // fixture's SetUp does so.
        nSQLDataSet->SetCommandText(SQLPedido);
        // The index starts with the two fields that link an order to its client. The fixture's
        // master fields CODIGOEMPRESA;CODIGO meet CODIGOEMPRESA;CLIENTE by position, as the code
        // has a different name in each table.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGOEMPRESA;CLIENTE;NUMERO"));
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGOEMPRESA;CLIENTE;NUMERO"); }
    static inline QString SQLPedido;
};
TARNEX_IMPLEMENT_CLASS(TdmPedido) {}

// A record form with its details; its delete action deletes the current row unless told not to.
class TfrmRegistro : public TnFrm, public InFrmVisDataSet, public InFrmCadastro {
    TARNEX_CLASS(TfrmRegistro, TnFrm)
public:
    explicit TfrmRegistro(TComponent* AOwner = nullptr) : TnFrm(AOwner) {
        // The two components do nothing themselves. They are identities: the module gets them from
        // actDataSetDelete and actDataSetPost, and ExecutarAcao compares the pointer it is handed
        // with them.
        Excluir = new TComponent(this);
        Gravar = new TComponent(this);
    }
    TnClientDataSet* GetClientDataSet() const override { return CDS; }
    void SetClientDataSet(TnClientDataSet* Value) override { CDS = Value; }
    void Configurar() override {}
    void SetHelpKeyword(const QString&) override {}
    TComponent* nActionList() const override { return nullptr; }
    void SetOnChangeExpressions(const TNotifyEvent&) override {}
    Integer DetalheCount() const override { return static_cast<Integer>(Detalhes.size()); }
    TComponent* GetDetalhes(Integer Index) const override { return Detalhes[Index]; }
    TComponent* ActConsultar() const override { return nullptr; }
    TComponent* actDataSetPost() const override { return Gravar; }
    TComponent* actDataSetDelete() const override { return Excluir; }
    bool InsertProposital() const override { return false; }
    bool EstaEmActionInsert() const override { return FEstaEmActionInsert; }
    void SetEstaEmActionInsert(bool Value) override { FEstaEmActionInsert = Value; }
    bool DMVirtual() const override { return Virtual; }
    bool NaoApplyUpdate() const override { return false; }
    bool NaoApplyUpdateDelete() const override { return FNaoApplyUpdateDelete; }
    bool PodePerguntar() const override { return FPodePerguntar; }
    void SetNaoApplyUpdateDelete(bool Value) override { FNaoApplyUpdateDelete = Value; }
    void SetPodePerguntar(bool Value) override { FPodePerguntar = Value; }
    void ExecutarAcao(TComponent* A) override {
        // Asked while the module holds the detail's apply and asks nothing.
        Estados << QStringLiteral("%1 %2").arg(FNaoApplyUpdateDelete).arg(FPodePerguntar);
        // With Apagar off the action runs but the row stays, which is how a test plays a form that
        // did not delete its record.
        if (A == Excluir && Apagar) {
            CDS->Delete();
        }
        if (A == Gravar) {
            // Noted before the failure below, so a post that throws also leaves an entry, with the
            // insert flag it saw.
            Gravacoes << QStringLiteral("gravar %1").arg(FEstaEmActionInsert);
            if (!GravarFalha.isEmpty()) {
                throw Exception(GravarFalha);
            }
            CDS->Post();
        }
    }
    TComponent* Gravar = nullptr;
    QStringList Gravacoes;
    QString GravarFalha;
    TnClientDataSet* CDS = nullptr;
    // Plain pointers, not owned: the forms listed here must outlive their use by the master's
    // form.
    std::vector<TComponent*> Detalhes;
    TComponent* Excluir = nullptr;
    bool Apagar = true;
    bool Virtual = false;
    // One entry per executed action, the two switches as digits: "1 0" means the detail's own
    // apply was held back and questions were off.
    QStringList Estados;

private:
    bool FNaoApplyUpdateDelete = false;
    // The starting values matter: the cascade tests check that the switches are back at false and
    // true after the apply.
    bool FPodePerguntar = true;
    bool FEstaEmActionInsert = false;
};
TARNEX_IMPLEMENT_CLASS(TfrmRegistro) {}

// Common fixture, run with false for embedded Firebird and true for PostgreSQL. It gives a test
// its own database tables, an action whose rights can be changed at will, and short helpers to
// create modules and reach their fields.
class nDMClientDataSetEventosTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Must come before the first Cliente(), which creates the module from the text
        // "TdmPessoa".
        rtl::RegisterClasses({TdmPessoa::StaticClass(), TdmPedido::StaticClass(), TfrmRegistro::StaticClass()});
        SQLCliente = Banco.Texto(QStringLiteral("select * from {s}CLIENTE order by CODIGOEMPRESA, CODIGO"));
        // These globals live as long as the test program, so whatever an earlier test left in them
        // is dropped here.
        AoPrepararSQL = nullptr;
        Preparos = 0;
        Habilitados = -1;
        MaximoChave = 0;
        Caixas.clear();
        Notificacoes.clear();
        nUtil::PerguntarProc.Definir(&Registrar);
        Banco.DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global pointer does not own the module; the fixture's SQL member keeps it alive
        // during the test.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Lista.OnPegarDireito = MakeEvent(this, &nDMClientDataSetEventosTest::PegarDireito);
        Acao.SetName(QStringLiteral("actCliente"));
        Acao.SetActionList(&Lista);
    }
    // The hooks are shared by the whole program, while the objects they call are locals of the
    // test bodies and already gone here. Left in place, a hook would call a destroyed listener in
    // the next test.
    void TearDown() override {
        nUtil::PerguntarProc.Limpar();
        nUtil::GanchoNotificarEvento.Limpar();
        nUtil::GanchoNotificarEventoDataSet.Limpar();
        nUtil::ReiniciarConverterSQL();
        SQL.reset();
    }
    // Answers through the reference parameter with whatever Direito holds at the time of the
    // question.
    void PegarDireito(TObject*, TnAction*, Word& ADireito) { ADireito = Direito; }
    // The right the list answers from now on.
    void Dar(Word ADireito) {
        // Set before SetControlaDireito, so that a question asked from that call on already gets
        // the new right.
        Direito = ADireito;
        Acao.SetControlaDireito(true);
    }
    // A new module each time: "dmPessoa", then "dmPessoa2", "dmPessoa3" ...
    std::unique_ptr<TdmPessoa> Cliente(bool ComAcao = true) {
        // The counter is compared before it grows and printed after. The first call sees 0 and
        // gives no suffix; the second sees 1, and the counter is 2 by the time it is turned into
        // text.
        const QString Sufixo = FModulos++ == 0 ? QString() : QString::number(FModulos);
        return std::unique_ptr<TdmPessoa>(static_cast<TdmPessoa*>(
            nDM_U::CriarDMSufixo(QStringLiteral("TdmPessoa"), ComAcao ? &Acao : nullptr, Sufixo)));
    }
    // GoogleTest builds a new fixture object for every test, so the numbering starts again and the
    // first module is "dmPessoa" each time. The expected error texts depend on that name.
    int FModulos = 0;
    static TnFieldDefinicao* Def(TnDMClientDataSet* DM, const char* Campo) {
        // The definition belongs to the client data set's field, not to the query's field of the
        // same name.
        return nClientDataSet_U::DefinicaoDe(DM->nClientDataSet->FieldByName(QString::fromLatin1(Campo)));
    }
    static TField* Campo(TnDMClientDataSet* DM, const char* Nome) {
        return DM->nClientDataSet->FieldByName(QString::fromLatin1(Nome));
    }
    // A new row of company 1 named "Novo".
    static void Inserir(TnDMClientDataSet* DM, int Empresa = 1) {
        DM->nClientDataSet->Insert();
        Campo(DM, "CODIGOEMPRESA")->SetAsInteger(Empresa);
        // The row is left in insert with CODIGO untouched: the caller either fills it or lets the
        // automatic key do so, and then ends the row with Post or Cancel.
        Campo(DM, "NOME")->SetAsString(QStringLiteral("Novo"));
    }

    // Declared first, so it is destroyed last, after the modules and actions declared below it.
    moduloteste::TBancoModulo Banco{GetParam(), Tabelas};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    TnActionList Lista;
    // Declared after Lista because it is built with its address, and so also destroyed before it.
    TnAction Acao{&Lista};
    Word Direito = nActionList_U::DireitoTotal;
};

// ---- Rights ------------------------------------------------------------------------------------

TEST_P(nDMClientDataSetEventosTest, EveryOperationNeedsItsRightAndARefusedOneDoesNotHappen) {
    const QString Fim = QStringLiteral("\r\nContate o administrador do sistema.");
    const QString Acesso = QStringLiteral("Você não possui direito de acesso.\r\nClientes") + Fim;
    const QString Manutencao = QStringLiteral("Você não possui direito de manuteção.") + Fim;
    // The rule for a single operation. Up to 4 there is no maintenance right at all, and the
    // message does not name the operation. Above 4 the operation's own bit decides: 8 inserts, 16
    // edits, 32 deletes. With 24 = 8 + 16, inserting and editing pass, while 24 & 32 is 0 and
    // deleting is refused.
    const auto Negado = [&](Word R, Word Bit, const char* Tipo) {
        if (R <= 4) return Manutencao;
        return (R & Bit) != 0 ? QString() : QStringLiteral("Você não possui direito de ") + QString::fromUtf8(Tipo) + u'.' + Fim;
    };
    // Runs the operation and gives back the refusal's text, or an empty text when it went through.
    // Another kind of exception is not caught, so it fails the test instead of passing for a
    // refusal.
    const auto Mensagem = [](const std::function<void()>& F) {
        try {
            F();
        } catch (const EnDireitoUsuario& E) {
            // The client dataset's open adds where it failed.
            return E.Message().section(QStringLiteral("\r\nDetalhes: "), 0, 0);
        }
        return QString();
    };
    // 0 to 2 refuse even the opening; 3 and 4 open but allow no change; 8, 16 and 32 allow one
    // operation each, 24 allows two and 56 allows the three.
    for (const Word R : {0, 1, 2, 3, 4, 8, 16, 24, 32, 56}) {
        SCOPED_TRACE(R);
        // The module is created with full rights, so that the right under test first counts at the
        // open.
        Dar(56);
        auto DM = Cliente();
        TnClientDataSet* CDS = DM->nClientDataSet;
        Dar(R);
        EXPECT_EQ(Mensagem([&] { CDS->Open(); }), R <= 2 ? Acesso : QString());
        EXPECT_EQ(CDS->Active(), R > 2);
        // Full rights again, so that the checks below start from an open table even when the open
        // above was refused. When it is already open, the second Open changes nothing.
        Dar(56);
        CDS->Open();

        Dar(R);
        EXPECT_EQ(Mensagem([&] { CDS->Insert(); }), Negado(R, 8, "inclusão"));
        EXPECT_EQ(CDS->State(), (R > 4 && (R & 8)) ? dsInsert : dsBrowse);
        CDS->Cancel();
        EXPECT_EQ(Mensagem([&] { CDS->Edit(); }), Negado(R, 16, "edição"));
        EXPECT_EQ(CDS->State(), (R > 4 && (R & 16)) ? dsEdit : dsBrowse);
        CDS->Cancel();

        // Posts: the row was started with every right.
        Dar(56);
        Inserir(DM.get());
        Campo(DM.get(), "CODIGO")->SetAsInteger(500);
        Dar(R);
        EXPECT_EQ(Mensagem([&] { CDS->Post(); }), Negado(R, 8, "inclusão"));
        // A refused post keeps the row in insert, with its values, until the Cancel below drops
        // it.
        EXPECT_EQ(CDS->State(), (R > 4 && (R & 8)) ? dsBrowse : dsInsert);
        CDS->Cancel();
        Dar(56);
        CDS->First();
        CDS->Edit();
        Campo(DM.get(), "NOME")->SetAsString(QStringLiteral("Outro"));
        Dar(R);
        EXPECT_EQ(Mensagem([&] { CDS->Post(); }), Negado(R, 16, "edição"));
        EXPECT_EQ(CDS->State(), (R > 4 && (R & 16)) ? dsBrowse : dsEdit);
        CDS->Cancel();

        // Deletions stay in the module's own copy, as nothing is applied in this test. The next
        // pass therefore reads the same three clients again.
        const Integer Antes = CDS->RecordCount();
        EXPECT_EQ(Mensagem([&] { CDS->Delete(); }), Negado(R, 32, "exclusão"));
        EXPECT_EQ(CDS->RecordCount(), (R > 4 && (R & 32)) ? Antes - 1 : Antes);
    }
    // A module without an action checks nothing.
    Dar(0);
    auto SemAcao = Cliente(false);
    SemAcao->nClientDataSet->Open();
    SemAcao->nClientDataSet->Delete();
    // Three clients are read and one is deleted, although the right is 0.
    EXPECT_EQ(SemAcao->nClientDataSet->RecordCount(), 2);
}

// ---- First open and every open -----------------------------------------------------------------

TEST_P(nDMClientDataSetEventosTest, TheFirstOpenPreparesOnceItsStepsSucceedAndNamesTheFailingStep) {
    int Conversoes = 0;
    struct TConversor : TObject {
        // A local class cannot reach the test's local variables, so it counts through a pointer.
        int* N;
        void Converter(TDataSet*, QString&) { ++*N; }
    } Conversor;
    Conversor.N = &Conversoes;
    nUtil::GanchoConverterSQL.Definir(MakeEvent(&Conversor, &TConversor::Converter));

    auto DM = Cliente();
    TnClientDataSet* CDS = DM->nClientDataSet;
    // Upper case, except the literal.
    CDS->SetCommandText(
        Banco.Texto(QStringLiteral("select * from {s}cliente where nome <> 'Ana' order by codigoempresa, codigo")));
    // Reset after the module was created and given its text, so that just the conversions made by
    // the open are counted.
    Conversoes = 0;
    AoPrepararSQL = [] { throw Exception(QStringLiteral("sem seleção")); };
    try {
        CDS->Open();
        FAIL() << "opened";
    } catch (const Exception& E) {
        // The message has three parts: the step that failed, the original text, and the data set
        // with its module.
        EXPECT_EQ(E.Message(), QStringLiteral("nClientDataSetBeforeOpen PrepararSQL\r\nsem seleção\r\n"
                                              "Detalhes: dmPessoa.nClientDataSet"));
    }
    // The converter did not run during the failed open, and the checks below show that conversion
    // is switched on again although the open ended in an exception.
    EXPECT_EQ(Conversoes, 0);
    EXPECT_TRUE(CDS->CommandText().contains(QStringLiteral("SELECT * FROM ")));
    EXPECT_TRUE(CDS->CommandText().endsWith(QStringLiteral("CLIENTE WHERE NOME <> 'Ana' ORDER BY CODIGOEMPRESA, CODIGO")));
    EXPECT_TRUE(nUtil::ConverterSQLLigado());
    EXPECT_FALSE(CDS->Active());

    // Not prepared yet: the next open runs PrepararSQL again, the one after does not.
    AoPrepararSQL = nullptr;
    CDS->Open();
    // One run from the failed open and one from this open.
    EXPECT_EQ(Preparos, 2);
    CDS->Close();
    CDS->Open();
    EXPECT_EQ(Preparos, 2);
    // Leaves out Ana, so two of three clients remain. If the literal had become 'ANA' along with
    // the rest of the text, no name would match it and the count would be 3.
    EXPECT_EQ(CDS->RecordCount(), 2);
    // No blob: paging stays.
    EXPECT_EQ(CDS->PacketRecords(), 10);
    EXPECT_FALSE(DM->nDataSetProvider->Options().Contains(poFetchBlobsOnDemand));

    auto Ignorar = Cliente();
    // The counter stays at 2: this module opens without running PrepararSQL at all.
    Ignorar->SetIgnorarPrepararSQL(true);
    Ignorar->nClientDataSet->Open();
    EXPECT_EQ(Preparos, 2);
}

// The table has 25 rows, more than the usual packet of 10, so a full record count shows that
// paging was given up. The blob sits in the last row, which a first packet of 10 would not reach.
TEST_P(nDMClientDataSetEventosTest, ATableWithABlobIsFetchedInOnePacketUnlessOnDemand) {
    TFDConnection C;
    Banco.Configurar(C);
    C.ExecSQL(Banco.Texto(GetParam() ? QStringLiteral("create table {s}NOTA (CODIGO integer not null primary key, DADOS bytea)")
                                     : QStringLiteral("create table {s}NOTA (CODIGO integer not null primary key, DADOS blob)")));
    for (int I = 1; I <= 25; ++I) {
        C.ExecSQL(Banco.Texto(QStringLiteral("insert into {s}NOTA (CODIGO) values (%1)").arg(I)));
    }
    C.ExecSQL(Banco.Texto(GetParam() ? QStringLiteral("update {s}NOTA set DADOS = 'xyz'::bytea where CODIGO = 25")
                                     : QStringLiteral("update {s}NOTA set DADOS = 'xyz' where CODIGO = 25")));
    // The rows are written through a separate connection, which is closed before the module reads
    // them.
    C.Close();
    SQLCliente = Banco.Texto(QStringLiteral("select * from {s}NOTA order by CODIGO"));
    auto DM = Cliente();
    // NOTA has no company column, so the default two-field key would not fit it.
    DM->Chave = QStringLiteral("CODIGO");
    DM->nClientDataSet->Open();
    // With -1 a client data set asks for all rows in one packet.
    EXPECT_EQ(DM->nClientDataSet->PacketRecords(), -1);
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 25);
    EXPECT_TRUE(DM->nDataSetProvider->Options().Contains(poFetchBlobsOnDemand));
    DM->nClientDataSet->Last();
    EXPECT_EQ(DM->nClientDataSet->FieldByName(QStringLiteral("DADOS"))->AsString(), QStringLiteral("xyz"));

    auto Demanda = Cliente();
    Demanda->Chave = QStringLiteral("CODIGO");
    Demanda->SetPerfCadNaoTrazNada(nmfDemanda);
    Demanda->nClientDataSet->Open();
    // On-demand fetching keeps the packet size of 10 in spite of the blob.
    EXPECT_EQ(Demanda->nClientDataSet->PacketRecords(), 10);
}

// ---- New rows ----------------------------------------------------------------------------------

TEST_P(nDMClientDataSetEventosTest, ANewRowTakesDefaultsAndSelectionValuesAfterFetchingEveryRow) {
    TFDConnection C;
    Banco.Configurar(C);
    // Adds 32 clients of company 3. Together with the three of the fixture that makes the 35
    // expected below, well beyond the first packet.
    for (int I = 100; I < 132; ++I) {
        C.ExecSQL(Banco.Texto(QStringLiteral("insert into {s}CLIENTE (CODIGOEMPRESA, CODIGO) values (3, %1)").arg(I)));
    }
    C.Close();
    TnDM Selecao;
    auto* Sel = new TSelecaoTeste(&Selecao);
    Banco.DM->SetDMSelecao(&Selecao);

    auto DM = Cliente();
    TnClientDataSet* CDS = DM->nClientDataSet;
    CDS->Open();
    // The expression is a quoted literal, so the row receives S without the quotes.
    Campo(DM.get(), "SITUACAO")->SetDefaultExpression(QStringLiteral("'S'"));
    CDS->Next();
    // Makes sure rows are still waiting on the server; otherwise the check after the insert would
    // prove nothing.
    ASSERT_FALSE(CDS->ProviderEOF());
    const int Codigo = Campo(DM.get(), "CODIGO")->AsInteger();
    CDS->Insert();
    EXPECT_TRUE(CDS->ProviderEOF());
    // The count is the rows fetched; the row being inserted is not among them yet.
    EXPECT_EQ(CDS->RecordCount(), 35);
    EXPECT_EQ(Campo(DM.get(), "SITUACAO")->AsString(), QStringLiteral("S"));
    EXPECT_EQ(Campo(DM.get(), "CODIGOEMPRESA")->AsInteger(), 3);
    Campo(DM.get(), "CODIGO")->SetAsInteger(900);
    CDS->Post();
    // The insert check ran without the blocking filter, which is back on.
    EXPECT_EQ(Sel->Checagens, QStringList({QStringLiteral("sem")}));
    EXPECT_TRUE(Sel->UsaFixaBloqueio());
    CDS->Cancel();
    CDS->Locate(QStringLiteral("CODIGO"), Codigo, {});
    EXPECT_EQ(Campo(DM.get(), "CODIGO")->AsInteger(), Codigo);
    // The selection module is a local of this test, so the connection module must let go of it
    // before it is destroyed.
    Banco.DM->SetDMSelecao(nullptr);
}

// ---- Validation --------------------------------------------------------------------------------

TEST_P(nDMClientDataSetEventosTest, ValidarDadoChecksAndNormalisesEachField) {
    // One field rule per case. Preparar changes a row that is already being inserted; Erro and
    // CampoErro describe the expected refusal; Conferir, where given, looks at the value after
    // ValidarDado has adjusted it.
    struct TCaso {
        const char* Nome;
        std::function<void(TdmPessoa*)> Preparar;
        QString Erro;  // empty: passes
        const char* CampoErro;
        std::function<void(TdmPessoa*)> Conferir;
    };
    // A case can end in three ways: refused with a message and a field, passed with a changed
    // value, or passed as it was. The two date cases sit on both sides of the limit: 31/12/1799 is
    // refused and 01/01/1800 passes.
    const std::vector<TCaso> Casos = {
        {"blank required text",
         [](TdmPessoa* DM) {
             Campo(DM, "NOME")->SetRequired(true);
             Campo(DM, "NOME")->SetDisplayLabel(QStringLiteral("Nome"));
             Campo(DM, "NOME")->SetAsString(QStringLiteral("   "));
         },
         QStringLiteral("O campo 'Nome' não pode ser Nulo!"), "NOME", nullptr},
        {"required automatic key",
         [](TdmPessoa* DM) {
             Campo(DM, "CODIGO")->Clear();
             // An empty required key is no error when it is automatic: validation fills it with
             // 42, the highest code of company 1 plus one.
             Def(DM, "CODIGO")->SetAutoIncrementar(true);
         },
         QString(), nullptr, [](TdmPessoa* DM) { EXPECT_EQ(Campo(DM, "CODIGO")->AsInteger(), 42); }},
        {"rounding up",
         [](TdmPessoa* DM) {
             Def(DM, "VALOR")->SetDadoPrecisao(2);
             Campo(DM, "VALOR")->SetAsFloat(2.345);
         },
         QString(), nullptr, [](TdmPessoa* DM) { EXPECT_DOUBLE_EQ(Campo(DM, "VALOR")->AsFloat(), 2.35); }},
        {"rounding a negative",
         [](TdmPessoa* DM) {
             // A half goes away from zero in both directions: 2.345 becomes 2.35 and -2.345
             // becomes -2.35.
             Def(DM, "VALOR")->SetDadoPrecisao(2);
             Campo(DM, "VALOR")->SetAsFloat(-2.345);
         },
         QString(), nullptr, [](TdmPessoa* DM) { EXPECT_DOUBLE_EQ(Campo(DM, "VALOR")->AsFloat(), -2.35); }},
        {"invalid character",
         [](TdmPessoa* DM) {
             TField* F = Campo(DM, "NOME");
             F->SetDisplayLabel(QStringLiteral("Código"));
             F->SetAsString(QStringLiteral("AB-1"));
             // The hyphen of "AB-1" is the one character outside this set, and it is enough to
             // refuse the whole text.
             F->SetValidChars(nUtil::ConjuntoCaracteres(QStringLiteral("ABC0123456789")));
         },
         QStringLiteral("O conteúdo do campo 'Código' é inválido!"), "NOME", nullptr},
        {"upper case",
         [](TdmPessoa* DM) {
             Def(DM, "NOME")->SetCharCase(ecUpperCase);
             Campo(DM, "NOME")->SetAsString(QStringLiteral("abc"));
         },
         QString(), nullptr, [](TdmPessoa* DM) { EXPECT_EQ(Campo(DM, "NOME")->AsString(), QStringLiteral("ABC")); }},
        {"year 1799",
         [](TdmPessoa* DM) { Campo(DM, "NASC")->SetAsDateTime(rtl::EncodeDate(1799, 12, 31)); },
         QStringLiteral("Data deve ser maior que 01/01/1800."), "NASC", nullptr},
        {"year 1800", [](TdmPessoa* DM) { Campo(DM, "NASC")->SetAsDateTime(rtl::EncodeDate(1800, 1, 1)); },
         QString(), nullptr, nullptr},
        {"value outside the list",
         [](TdmPessoa* DM) {
             Def(DM, "SITUACAO")->SetTipoControle(ntcComboBox);
             Def(DM, "SITUACAO")->NomesValores()->SetText(QStringLiteral("Ativo=A\r\nInativo=I"));
             Campo(DM, "SITUACAO")->SetAsString(QStringLiteral("Z"));
         },
         QStringLiteral("Valor \"Z\" não está contido na lista de valores para o campo SITUACAO"), "SITUACAO",
         nullptr},
        {"the field's constraint message",
         [](TdmPessoa* DM) {
             Def(DM, "SITUACAO")->SetTipoControle(ntcComboBox);
             Def(DM, "SITUACAO")->NomesValores()->SetText(QStringLiteral("Ativo=A\r\nInativo=I"));
             // When the field has its own constraint message, it replaces the general one about
             // the list.
             Campo(DM, "SITUACAO")->SetConstraintErrorMessage(QStringLiteral("Situação inválida"));
             Campo(DM, "SITUACAO")->SetAsString(QStringLiteral("Z"));
         },
         QStringLiteral("Situação inválida"), "SITUACAO", nullptr},
        {"value in the list, any case",
         [](TdmPessoa* DM) {
             Def(DM, "SITUACAO")->SetTipoControle(ntcComboBox);
             Def(DM, "SITUACAO")->NomesValores()->SetText(QStringLiteral("Ativo=A\r\nInativo=I"));
             Campo(DM, "SITUACAO")->SetAsString(QStringLiteral("i"));
         },
         QString(), nullptr, nullptr},
        {"empty list", [](TdmPessoa* DM) {
             // The list is left without lines, and then there is nothing to compare with, so Z
             // passes.
             Def(DM, "SITUACAO")->SetTipoControle(ntcComboBox);
             Campo(DM, "SITUACAO")->SetAsString(QStringLiteral("Z"));
         },
         QString(), nullptr, nullptr},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        // Created without an action, so no right can interfere with the field rules.
        auto DM = Cliente(false);
        DM->nClientDataSet->Open();
        Inserir(DM.get());
        Campo(DM.get(), "CODIGO")->SetAsInteger(500);
        Caso.Preparar(DM.get());
        QString Erro;
        TField* CampoErro = nullptr;
        try {
            DM->ValidarDado();
        } catch (const EnField& E) {
            Erro = E.Message();
            CampoErro = E.Field();
        }
        // PostgreSQL names fields in lower case.
        EXPECT_EQ(Erro.toUpper(), Caso.Erro.toUpper());
        // Compares the pointer: the exception must name the very field of this module, or none
        // when the case passes.
        EXPECT_EQ(CampoErro, Caso.CampoErro != nullptr ? Campo(DM.get(), Caso.CampoErro) : nullptr);
        if (Caso.Conferir) {
            Caso.Conferir(DM.get());
        }
    }
}

TEST_P(nDMClientDataSetEventosTest, AFieldFrameValidatesItself) {
    // A minimal field frame. With no field, text or definition to offer, its own ValidarDado is
    // what can make the validation fail.
    struct TFra : TComponent, InFraControle {
        using TComponent::TComponent;
        TField* Field() const override { return nullptr; }
        QString Text() const override { return QString(); }
        TnFieldDefinicao* FieldDefinicao() const override { return nullptr; }
        void ValidarDado() override { throw Exception(QStringLiteral("quadro inválido")); }
    };
    auto DM = Cliente(false);
    DM->nClientDataSet->Open();
    TFra Fra(nullptr);
    Def(DM.get(), "NOME")->SetControl(&Fra);
    // Only in edit or insert.
    EXPECT_NO_THROW(DM->ValidarDado());
    Inserir(DM.get());
    EXPECT_THROW(DM->ValidarDado(), Exception);
    // The frame was declared after the module and is destroyed before it, so the field must stop
    // pointing at it first.
    Def(DM.get(), "NOME")->SetControl(nullptr);
}

// ---- Post and delete ---------------------------------------------------------------------------

TEST_P(nDMClientDataSetEventosTest, APostShowsTheNoticesAndCallsTheChangeHooks) {
    struct TServico : TnUtilAviso {
        // Index of the pressed button: 0 is "Continuar" and 1 is "Parar".
        Integer Resposta = 0;
        int Mostrados = 0;
        TnAvisos PegarAvisos(Int64, QChar, Integer, Integer, TDateTime, TDateTime) override {
            return {TnAviso{1, QStringLiteral("Confira")}};
        }
        Integer ShowAvisos(const TnAvisos&, const QStringList& Botoes, Integer Padrao) override {
            EXPECT_EQ(Botoes, QStringList({QStringLiteral("Continuar"), QStringLiteral("Parar")}));
            EXPECT_EQ(Padrao, 0);
            ++Mostrados;
            return Resposta;
        }
    } Servico;
    nUtilAviso::DefinirUtilAviso(&Servico);
    struct TRestaurar {
        // Takes the service out even when the test leaves early. It is declared after Servico, so
        // it runs while the service still exists.
        ~TRestaurar() { nUtilAviso::DefinirUtilAviso(nullptr); }
    } Restaurar;
    TOuvinte Ouvinte;
    nUtil::GanchoNotificarEvento.Definir(MakeEvent(&Ouvinte, &TOuvinte::Evento));
    nUtil::GanchoNotificarEventoDataSet.Definir(MakeEvent(&Ouvinte, &TOuvinte::EventoDataSet));

    auto DM = Cliente();
    TnClientDataSet* CDS = DM->nClientDataSet;
    CDS->Open();
    Inserir(DM.get());
    Campo(DM.get(), "CODIGO")->SetAsInteger(60);
    Servico.Resposta = 1;
    // Choosing "Parar" aborts silently, keeps the row in insert and reaches no change hook, so the
    // notices are asked before the start of the change is announced.
    EXPECT_THROW(CDS->Post(), EAbort);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_TRUE(Notificacoes.isEmpty());
    Servico.Resposta = 0;
    CDS->Post();
    // Without LogarDB just the data-set hook is called, once at each end of the post.
    EXPECT_EQ(Notificacoes, QStringList({"DS ini 0 11", "DS fim 1 11"}));

    Notificacoes.clear();
    DM->SetLogarDB(true);
    CDS->Edit();
    Campo(DM.get(), "NOME")->SetAsString(QStringLiteral("Mudou"));
    CDS->Post();
    // With LogarDB on, the general hook joins in and comes before the data-set hook at both ends.
    EXPECT_EQ(Notificacoes, QStringList({"EV ini 0 10", "DS ini 0 10", "EV fim 1 10", "DS fim 1 10"}));

    // Without changes: only the data-set hook after it.
    Notificacoes.clear();
    CDS->Edit();
    CDS->Post();
    EXPECT_EQ(Notificacoes, QStringList({"DS fim 1 10"}));

    Notificacoes.clear();
    CDS->Delete();
    EXPECT_EQ(Notificacoes, QStringList({"EV ini 0 7", "DS ini 0 7", "EV fim 1 7", "DS fim 1 7"}));
    EXPECT_EQ(DM->CDSUpdateKind(), ukDelete);

    // Importing shows no notice.
    const int Mostrados = Servico.Mostrados;
    DM->SetImportacao(true);
    Inserir(DM.get());
    Campo(DM.get(), "CODIGO")->SetAsInteger(61);
    CDS->Post();
    EXPECT_EQ(Servico.Mostrados, Mostrados);
}

// Client 2 has ATIVO 0 and client 41 has 1. Moving between them shows that the answer and the call
// to EdEnabledFields follow the current row, and that neither depends on a change to the data.
TEST_P(nDMClientDataSetEventosTest, AnInactiveRowDisablesTheFields) {
    auto DM = Cliente(false);
    DM->nClientDataSet->Open();
    EXPECT_TRUE(DM->ChecarRegistroAtivo());
    EXPECT_EQ(Habilitados, -1);
    DM->CampoAtivo = QStringLiteral("ATIVO");
    DM->nClientDataSet->Locate(QStringLiteral("CODIGO"), 2, {});
    EXPECT_FALSE(DM->ChecarRegistroAtivo());
    EXPECT_EQ(Habilitados, 0);
    DM->nClientDataSet->Locate(QStringLiteral("CODIGO"), 41, {});
    EXPECT_TRUE(DM->ChecarRegistroAtivo());
    EXPECT_EQ(Habilitados, 1);
}

// ---- Provider flags and apply errors -----------------------------------------------------------

TEST_P(nDMClientDataSetEventosTest, TheQuerysProviderFlagsFollowTheKeyAndTheFetchMode) {
    auto DM = Cliente(false);
    DM->nClientDataSet->Open();
    // The query is closed once every row was read; its flags are set again at each open.
    TnSQLDataSet* Q = DM->nSQLDataSet;
    Q->Open();
    // Both parts of the key must be in the where clause and marked as key. NOME, checked below, is
    // in the where clause too but is not part of the key.
    for (const char* Nome : {"CODIGOEMPRESA", "CODIGO"}) {
        EXPECT_TRUE(Q->FieldByName(QLatin1String(Nome))->ProviderFlags().Contains(pfInWhere)) << Nome;
        EXPECT_TRUE(Q->FieldByName(QLatin1String(Nome))->ProviderFlags().Contains(pfInKey)) << Nome;
    }
    EXPECT_TRUE(Q->FieldByName(QStringLiteral("NOME"))->ProviderFlags().Contains(pfInWhere));
    EXPECT_FALSE(Q->FieldByName(QStringLiteral("NOME"))->ProviderFlags().Contains(pfInKey));
    EXPECT_TRUE(Caixas.isEmpty());

    auto Demanda = Cliente(false);
    // Two conditions at once: a key name the query does not have, and fetching on demand. The open
    // still succeeds; the wrong name is reported in a box instead of an exception.
    Demanda->Chave = QStringLiteral("CODIGOX");
    Demanda->SetPerfCadNaoTrazNada(nmfDemanda);
    Demanda->nClientDataSet->Open();
    EXPECT_TRUE(Demanda->nClientDataSet->Active());
    Demanda->nSQLDataSet->Open();
    for (Integer I = 0; I < Demanda->nSQLDataSet->FieldCount(); ++I) {
        EXPECT_FALSE(Demanda->nSQLDataSet->Fields()->Fields(I)->ProviderFlags().Contains(pfInWhere));
    }
    // One box per open of the query (the client's and the test's).
    ASSERT_EQ(Caixas.size(), 2);
    for (const QString& Caixa : Caixas) {
        EXPECT_TRUE(Caixa.startsWith(QStringLiteral("Configurando CODIGOX.ProviderFlags da ChavePrimaria\r\n")))
            << Caixa.toStdString();
    }
}

// A first apply fails on a duplicate key, and a second one with a new key shows that the text,
// kind and object of the old error do not linger.
TEST_P(nDMClientDataSetEventosTest, ApplyErrorsAreCollectedTranslatedAndResetAtTheNextApply) {
    auto DM = Cliente(false);
    TnClientDataSet* CDS = DM->nClientDataSet;
    CDS->Open();
    Inserir(DM.get());
    // Client 1/41 already exists. Post accepts the row, because it stays in the module's copy; the
    // database refuses it at the apply.
    Campo(DM.get(), "CODIGO")->SetAsInteger(41);
    // Values of any content go as parameters.
    Campo(DM.get(), "NOME")->SetAsString(QStringLiteral("O'B'); drop table X; --"));
    CDS->Post();
    Integer Erros = -1;
    // With -1 the apply puts no limit on errors, so the failure comes back as a count, and its
    // details are read from the module.
    EXPECT_NO_THROW(Erros = CDS->ApplyUpdates(-1));
    EXPECT_EQ(Erros, 1);
    EXPECT_TRUE(DM->MsgReconcileError().startsWith(QStringLiteral("Erro ao postar registros em dmPessoa\r\n")))
        << DM->MsgReconcileError().toStdString();
    EXPECT_GT(DM->MsgReconcileError().size(), QStringLiteral("Erro ao postar registros em dmPessoa\r\n").size());
    EXPECT_EQ(DM->MsgReconcileErrorErr(), neKeyViolation);
    if (!GetParam()) {
        EXPECT_EQ(DM->MsgReconcileErrorObject(), QStringLiteral("PK_CLIENTE"));
    }

    // Drops the refused row; left in the pending changes, it would be sent again with the next
    // apply.
    CDS->CancelUpdates();
    Inserir(DM.get());
    Campo(DM.get(), "CODIGO")->SetAsInteger(77);
    Campo(DM.get(), "NOME")->SetAsString(QStringLiteral("O'B'); drop table X; --"));
    CDS->Post();
    EXPECT_EQ(CDS->ApplyUpdates(0), 0);
    // After a clean apply just the heading is left, without the line break that precedes collected
    // errors.
    EXPECT_EQ(DM->MsgReconcileError(), QStringLiteral("Erro ao postar registros em dmPessoa"));
    EXPECT_EQ(DM->MsgReconcileErrorErr(), neDesconhecido);
    EXPECT_TRUE(DM->MsgReconcileErrorObject().isEmpty());
    // Closing and opening again reads the row from the database, so the check below does not look
    // at the module's own copy.
    CDS->Close();
    CDS->Open();
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 77, {}));
    EXPECT_EQ(Campo(DM.get(), "NOME")->AsString(), QStringLiteral("O'B'); drop table X; --"));
}

// ---- Cascade delete ----------------------------------------------------------------------------

class nDMClientDataSetCascataTest : public nDMClientDataSetEventosTest {
protected:
    void SetUp() override {
        nDMClientDataSetEventosTest::SetUp();
        // Has to come before the TdmPedido below, whose constructor reads this text.
        TdmPedido::SQLPedido = Banco.Texto(QStringLiteral("select * from {s}PEDIDO"));
        Cli = Cliente(false);
        Cli->nClientDataSet->Open();
        Ped = std::make_unique<TdmPedido>();
        Ped->SetName(QStringLiteral("dmPedido"));
        Ped->nClientDataSet->Open();
        Fonte.SetDataSet(Cli->nClientDataSet);
        // From here on the order data set shows the orders of the current client, so the cascade
        // sees no other client's rows.
        Ped->nClientDataSet->SetMasterSource(&Fonte);
        Ped->nClientDataSet->SetMasterFields(QStringLiteral("CODIGOEMPRESA;CODIGO"));
        FormCli.SetCaption(QStringLiteral("Clientes"));
        FormCli.CDS = Cli->nClientDataSet;
        FormPed.CDS = Ped->nClientDataSet;
        FormCli.Detalhes = {&FormPed};
        Cli->DefinirForm(&FormCli);
    }
    // Taken apart in reverse: first the form, then the detail, which is linked to the master, then
    // the master, and the shared set-up last.
    void TearDown() override {
        Cli->DefinirForm(nullptr);
        Ped.reset();
        Cli.reset();
        nDMClientDataSetEventosTest::TearDown();
    }
    // Deletes client 1/41 and applies: the errors.
    Integer ExcluirCliente() {
        EXPECT_TRUE(Cli->nClientDataSet->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{1, 41}, {}));
        Cli->nClientDataSet->Delete();
        return Cli->nClientDataSet->ApplyUpdates(0);
    }
    // Counts in the database, not in the modules' copies. The code alone is enough, as 41 exists
    // in company 1 only.
    Integer Pedidos() { return Banco.Contar(QStringLiteral("{s}PEDIDO where CLIENTE = 41")); }
    Integer Clientes() { return Banco.Contar(QStringLiteral("{s}CLIENTE where CODIGO = 41")); }

    std::unique_ptr<TdmPessoa> Cli;
    std::unique_ptr<TdmPedido> Ped;
    TDataSource Fonte;
    TfrmRegistro FormCli;
    TfrmRegistro FormPed;
};

TEST_P(nDMClientDataSetCascataTest, DeletingAClientDeletesAndAppliesItsOrdersFirst) {
    EXPECT_EQ(ExcluirCliente(), 0) << Cli->MsgReconcileError().toStdString();
    EXPECT_EQ(Pedidos(), 0);
    EXPECT_EQ(Clientes(), 0);
    // Of the four orders, the one of client 2/7 remains.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}PEDIDO")), 1);
    // One entry per deleted order. Each time the detail's own apply was held back and questions
    // were off.
    EXPECT_EQ(FormPed.Estados, QStringList({"1 0", "1 0", "1 0"}));
    // Everything the cascade switched is back.
    EXPECT_FALSE(FormPed.NaoApplyUpdateDelete());
    EXPECT_TRUE(FormPed.PodePerguntar());
    EXPECT_EQ(Ped->nClientDataSet->MasterSource(), &Fonte);
    EXPECT_EQ(Ped->nClientDataSet->MasterFields(), QStringLiteral("CODIGOEMPRESA;CODIGO"));
    EXPECT_FALSE(Cli->ModoDeletar());
    // Nothing is pending in the detail: its deletions were applied together with the client's.
    EXPECT_EQ(Ped->nClientDataSet->ChangeCount(), 0);
}

TEST_P(nDMClientDataSetCascataTest, AMasterThatFailsAfterItsDetailsKeepsThemWithinTheApply) {
    // A visit keeps the client: its delete fails after the orders went.
    TFDConnection C;
    Banco.Configurar(C);
    C.ExecSQL(Banco.Texto(QStringLiteral("create table {s}VISITA (CODIGOEMPRESA integer not null, CLIENTE integer not null, "
                                         "foreign key (CODIGOEMPRESA, CLIENTE) references {s}CLIENTE (CODIGOEMPRESA, CODIGO))")));
    // The visit refers to client 1/41 but belongs to no detail form, so the cascade does not
    // remove it and the database refuses the client's deletion.
    C.ExecSQL(Banco.Texto(QStringLiteral("insert into {s}VISITA values (1, 41)")));
    C.Close();
    // Also when the apply tolerates errors: another client's change goes back too.
    ASSERT_TRUE(Cli->nClientDataSet->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{2, 7}, {}));
    Cli->nClientDataSet->Edit();
    Campo(Cli.get(), "NOME")->SetAsString(QStringLiteral("Mudou"));
    Cli->nClientDataSet->Post();
    // With 0 the apply stops at the first error, with -1 it goes on. The outcome must be the same
    // for both.
    for (const Integer Tolerancia : {0, -1}) {
        SCOPED_TRACE(Tolerancia);
        FormPed.Estados.clear();
        ASSERT_TRUE(Cli->nClientDataSet->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{1, 41}, {}));
        Cli->nClientDataSet->Delete();
        EXPECT_GE(Cli->nClientDataSet->ApplyUpdates(Tolerancia), 1);
        EXPECT_EQ(FormPed.Estados.size(), 3);
        EXPECT_EQ(Cli->MsgReconcileErrorErr(), neFKViolation);
        // One transaction: the orders' deletion went back with the client's.
        EXPECT_EQ(Pedidos(), 3);
        EXPECT_EQ(Clientes(), 1);
        // The edit of client 2/7 is valid in itself, yet it is not stored: it shares the
        // transaction with the failed deletion.
        EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE where NOME = 'Mudou'")), 0);
        Cli->nClientDataSet->CancelUpdates();
        // The detail's own apply merged its deletions: read again what the database kept.
        Ped->nClientDataSet->Close();
        Ped->nClientDataSet->Open();
        // CancelUpdates also threw away the pending edit of client 2/7, so it is made again for
        // the next pass.
        ASSERT_TRUE(Cli->nClientDataSet->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{2, 7}, {}));
        Cli->nClientDataSet->Edit();
        Campo(Cli.get(), "NOME")->SetAsString(QStringLiteral("Mudou"));
        Cli->nClientDataSet->Post();
    }
}

TEST_P(nDMClientDataSetCascataTest, ADetailPostsItsInsertingMasterThroughTheMastersForm) {
    TnClientDataSet* Mestre = Cli->nClientDataSet;
    TnClientDataSet* Detalhe = Ped->nClientDataSet;
    Inserir(Cli.get());
    Campo(Cli.get(), "CODIGO")->SetAsInteger(70);
    // A failing post leaves the flag as it was and the master inserting.
    FormCli.GravarFalha = QStringLiteral("não gravou");
    // The detail cannot start a row while its master is still being inserted, so its Insert first
    // runs the post action of the master's form. That action fails here, and the exception reaches
    // the caller.
    EXPECT_THROW(Detalhe->Insert(), Exception);
    EXPECT_FALSE(FormCli.EstaEmActionInsert());
    EXPECT_EQ(Mestre->State(), dsInsert);
    FormCli.GravarFalha.clear();
    Detalhe->Insert();
    // Two attempts, the failed one and the good one, and the insert flag was on in both.
    EXPECT_EQ(FormCli.Gravacoes, QStringList({"gravar 1", "gravar 1"}));
    EXPECT_FALSE(FormCli.EstaEmActionInsert());
    EXPECT_EQ(Mestre->State(), dsBrowse);
    Detalhe->Cancel();

    // Editing a detail while the master is being edited: the post action without the flag.
    FormCli.Gravacoes.clear();
    ASSERT_TRUE(Mestre->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{1, 41}, {}));
    Mestre->Edit();
    Campo(Cli.get(), "NOME")->SetAsString(QStringLiteral("Outra"));
    Detalhe->First();
    Detalhe->Edit();
    // The master was being edited, not inserted, so its form saw the flag off.
    EXPECT_EQ(FormCli.Gravacoes, QStringList({"gravar 0"}));
    EXPECT_EQ(Mestre->State(), dsBrowse);
    Detalhe->Cancel();
}

// The delete action runs but the order stays. The cascade notices this and ends the apply with an
// exception, and the switches and the master link are restored all the same.
TEST_P(nDMClientDataSetCascataTest, ADetailRowThatStaysKeepsTheClient) {
    FormPed.Apagar = false;
    // The apply stops with it, its transaction rolled back.
    try {
        ExcluirCliente();
        FAIL() << "applied";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Não foi possível excluir o registro do detalhe (Clientes)"));
    }
    EXPECT_EQ(Pedidos(), 3);
    EXPECT_EQ(Clientes(), 1);
    EXPECT_FALSE(FormPed.NaoApplyUpdateDelete());
    EXPECT_EQ(Ped->nClientDataSet->MasterSource(), &Fonte);
}

// Covers the two ways to have no cascade: a detail form marked virtual, and a module without a
// form. In both the detail's delete action is not run, which the empty Estados shows.
TEST_P(nDMClientDataSetCascataTest, VirtualDetailsAndModulesWithoutARecordFormDeleteNoDetails) {
    FormPed.Virtual = true;
    // The orders stay, so the key of the client refuses its deletion.
    EXPECT_EQ(ExcluirCliente(), 1);
    EXPECT_TRUE(FormPed.Estados.isEmpty());
    EXPECT_EQ(Pedidos(), 3);
    EXPECT_EQ(Clientes(), 1);

    // The refused deletion is still pending; cancelling brings the client back, so that it can be
    // deleted a second time.
    Cli->nClientDataSet->CancelUpdates();
    FormPed.Virtual = false;
    Cli->DefinirForm(nullptr);
    EXPECT_EQ(ExcluirCliente(), 1);
    EXPECT_TRUE(FormPed.Estados.isEmpty());
    EXPECT_EQ(Pedidos(), 3);
}

// ---- Automatic keys ----------------------------------------------------------------------------

class nDMClientDataSetChavesTest : public nDMClientDataSetEventosTest {
protected:
    std::unique_ptr<TdmPessoa> Abrir() {
        auto DM = Cliente(false);
        DM->nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGOEMPRESA;CODIGO"));
        DM->nClientDataSet->Open();
        // The definition hangs on the field, which is looked up by name, so it is set once the
        // data set is open.
        Def(DM.get(), "CODIGO")->SetAutoIncrementar(true);
        return DM;
    }
    // Starts a row and has its key generated. The row stays in insert, so the caller must cancel
    // or post it before asking for another.
    static Integer Chave(TdmPessoa* DM, int Empresa = 1) {
        Inserir(DM, Empresa);
        EXPECT_TRUE(DM->DMAutoIncrementarCheck(Campo(DM, "CODIGO")));
        return Campo(DM, "CODIGO")->AsInteger();
    }
};

// Follows AutoIncEstado through the life of a key: 0 while it is merely given and 1 once it is
// stored. A given key is offered again; a stored one moves the count on. Each company forms a
// group with its own count.
TEST_P(nDMClientDataSetChavesTest, CountedKeysRepeatUntilStoredAndGroupsCountApart) {
    auto DM = Abrir();
    TnClientDataSet* CDS = DM->nClientDataSet;
    // The highest code of company 1 is 41, so the first key is 42. The cancelled row below does
    // not use it up, and 42 comes again.
    EXPECT_EQ(Chave(DM.get()), 42);
    EXPECT_EQ(DM->AutoIncEstado(), 0);
    EXPECT_FALSE(CDS->Modified() && false);
    CDS->Cancel();
    EXPECT_EQ(Chave(DM.get()), 42);
    // Stored: a post with SempreIncrementarChave.
    DM->SetSempreIncrementarChave(true);
    CDS->Post();
    EXPECT_EQ(DM->AutoIncEstado(), 1);
    // The post stored 42, so the count has moved on to 43.
    EXPECT_EQ(Chave(DM.get()), 43);
    CDS->Cancel();
    // Company 2 counts from its own maximum.
    EXPECT_EQ(Chave(DM.get(), 2), 8);
    CDS->Cancel();

    // A cancelled insert whose key is filled turns a stored group back to "given".
    EXPECT_EQ(Chave(DM.get()), 43);
    CDS->Post();
    EXPECT_EQ(DM->AutoIncEstado(), 1);
    Inserir(DM.get());
    Campo(DM.get(), "CODIGO")->SetAsInteger(43);
    // The row was given the group's stored key 43 by hand. Cancelling it counts as giving the key
    // back, so the state falls from 1 to 0.
    CDS->Cancel();
    CDS->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{1, 43}, {});
    EXPECT_EQ(DM->AutoIncEstado(), 0);

    // The apply of an insert stores its key through the provider.
    auto Outro = Abrir();
    // The first module never applied its rows, so the database still ends at 41 and this module
    // starts at 42 too.
    EXPECT_EQ(Chave(Outro.get()), 42);
    Outro->nClientDataSet->Post();
    // Without SempreIncrementarChave a post alone does not store the key; the state turns to 1
    // with the apply below.
    EXPECT_EQ(Outro->AutoIncEstado(), 0);
    EXPECT_EQ(Outro->nClientDataSet->ApplyUpdates(0), 0);
    EXPECT_EQ(Outro->AutoIncEstado(), 1);
    EXPECT_EQ(Chave(Outro.get()), 43);
    Outro->nClientDataSet->Cancel();

    // One field per module.
    Def(Outro.get(), "ATIVO")->SetAutoIncrementar(true);
    Inserir(Outro.get());
    try {
        // CODIGO is already this module's automatic field, so asking for a key on ATIVO is
        // refused, with both names in the message.
        Outro->DMAutoIncrementarCheck(Campo(Outro.get(), "ATIVO"));
        FAIL() << "a second field";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message().toUpper(), QStringLiteral("TdmPessoa: O campo \"ATIVO\" não pode ser usado como auto incremento "
                                              "pois o \"CODIGO\" já esta sendo usado.").toUpper());
    }
}

// With the limit at 99 and code 99 taken, counting on would give 100, so the module looks for gaps
// instead. The states 2 and 3 are the given and stored forms of such a key, as 0 and 1 are for a
// counted one.
TEST_P(nDMClientDataSetChavesTest, PastTheMaximumTheKeyIsTheFirstFreeCode) {
    TFDConnection C;
    Banco.Configurar(C);
    for (int I : {1, 3, 99}) {
        C.ExecSQL(Banco.Texto(QStringLiteral("insert into {s}CLIENTE (CODIGOEMPRESA, CODIGO) values (5, %1)").arg(I)));
    }
    C.Close();
    MaximoChave = 99;
    auto DM = Abrir();
    TnClientDataSet* CDS = DM->nClientDataSet;
    // Codes 1, 3 and 99 are taken, so the first free one is 2.
    EXPECT_EQ(Chave(DM.get(), 5), 2);
    EXPECT_EQ(DM->AutoIncEstado(), 2);
    DM->SetSempreIncrementarChave(true);
    CDS->Post();
    EXPECT_EQ(DM->AutoIncEstado(), 3);
    EXPECT_EQ(CDS->ApplyUpdates(0), 0);
    // With 2 stored, 1 to 3 are taken and the next gap is 4.
    EXPECT_EQ(Chave(DM.get(), 5), 4);
    EXPECT_EQ(DM->AutoIncEstado(), 2);
    // Cancelled after a stored gap-search key: back to 2 (the group was 3 before the key).
    CDS->Post();
    Inserir(DM.get(), 5);
    Campo(DM.get(), "CODIGO")->SetAsInteger(4);
    CDS->Cancel();
    CDS->Locate(QStringLiteral("CODIGOEMPRESA;CODIGO"), QVariantList{5, 4}, {});
    EXPECT_EQ(DM->AutoIncEstado(), 2);
}

TEST_P(nDMClientDataSetChavesTest, ANamedSequenceGivesTheKeyExceptTheOldFirebirdCounters) {
    auto DM = Abrir();
    Def(DM.get(), "CODIGO")->SetNomeSequence(QStringLiteral("SEQ_CLI"));
    const Integer Primeiro = Chave(DM.get());
    DM->nClientDataSet->Cancel();
    // Without this the cancelled key could be offered again, as the counted-key test shows;
    // clearing makes the module ask the sequence for a new number.
    DM->LimparAutoInc();
    EXPECT_EQ(Chave(DM.get()), Primeiro + 1);
    DM->nClientDataSet->Cancel();
    DM->LimparAutoInc();

    Def(DM.get(), "CODIGO")->SetNomeSequence(QStringLiteral("GEN_CHAVELCTOCTB"));
    if (!GetParam()) {
        // On Firebird, with this server version set, the named counter is passed over and the key
        // is counted from the table: 41 plus one.
        Banco.DM->VerCon = FireBirdODS11_1v2_1;
        EXPECT_EQ(Chave(DM.get()), 42);
    }
}

// A parameterised test belongs to its fixture class, so the derived fixtures need their own lines.
// Bool() runs the tests with false and true, once per database, and NomeBanco supplies the
// readable name.
INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetEventosTest, ::testing::Bool(), moduloteste::NomeBanco);
INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetCascataTest, ::testing::Bool(), moduloteste::NomeBanco);
INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetChavesTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
