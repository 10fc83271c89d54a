// TnDMConexao::ReconfigurarDM over live modules: table modules with their client datasets open
// on embedded Firebird, plain modules and an SQL module; the refresh decisions, the failures
// freed and listed in one warning, the usage-time manager and the progress display.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// What happened, in order, across the modules, the manager and the dialogs.
QStringList Eventos;

// Takes the place of the message dialog. A kind other than mtWarning is written as "?", so a wrong
// kind shows up in the text comparison.
Integer Perguntar(const QString& Msg, TMsgDlgType Tipo, const QStringList&, Integer, Integer, Integer) {
    Eventos << QStringLiteral("aviso %1: %2").arg(Tipo == mtWarning ? "mtWarning" : "?", Msg);
    return 0;
}

// A table module on P; Falha makes its refresh raise.
class TdmReconfTabela : public TnDMClientDataSet {
    TARNEX_CLASS(TdmReconfTabela, TnDMClientDataSet)
public:
    using TnDMClientDataSet::TnDMClientDataSet;
    QString Nome;
    // What PodeRefresh answers. It decides for a module whose selection is "~": "til" leaves it
    // false and is skipped, "til sempre" sets it and is refreshed.
    bool SempreAtualizar = false;
    std::function<void()> Falha;
    bool PodeRefresh() const override { return SempreAtualizar; }
    void Refresh() override {
        // Records the state during the refresh, one suffix for each flag that is on. "manual
        // refresh closeopen sinal" means close-and-open mode on, the shared Reconfigurando flag
        // raised and the visual setup off.
        Eventos << Nome + QStringLiteral(" refresh") + (EhRefreshCloseOpen() ? " closeopen" : "") +
                       (TnDMClientDataSet::Reconfigurando ? " sinal" : "") +
                       (PodeConfigurarVisual() ? " visual" : "");
        // Raised after the event is recorded and before the dataset is touched, so a failing
        // module still leaves its line and an open dataset.
        if (Falha) {
            Falha();
        }
        nClientDataSet->Close();
        nClientDataSet->Open();
    }
    void ChecarConfigurarTabela(TObject* D) override {
        // The "?" marks a call that brought something other than this module's own client dataset.
        Eventos << Nome + (D == nClientDataSet ? QStringLiteral(" tabela") : QStringLiteral(" tabela?"));
    }
    void ChecarConfigurarCampo(TObject* D) override {
        Eventos << Nome + (D == nClientDataSet ? QStringLiteral(" campos") : QStringLiteral(" campos?"));
    }
};
TARNEX_IMPLEMENT_CLASS(TdmReconfTabela) {}

// A table module whose class names its selection items.
class TdmReconfPelaSelecao : public TdmReconfTabela {
    TARNEX_CLASS(TdmReconfPelaSelecao, TdmReconfTabela)
public:
    using TdmReconfTabela::TdmReconfTabela;
    // Used when the manual selection is empty. The names match in any case: a change of
    // CODIGOEMPRESA finds CodigoEmpresa here.
    static QString PegarVerificaSelecao() { return QStringLiteral("CODIGOESTAB;CodigoEmpresa"); }
};
TARNEX_IMPLEMENT_CLASS(TdmReconfPelaSelecao) {}
TARNEX_CLASS_OPERATIONS(TdmReconfPelaSelecao)

// Any other module.
class TdmReconfOutro : public TnDM {
    TARNEX_CLASS(TdmReconfOutro, TnDM)
public:
    using TnDM::TnDM;
    bool Falhar = false;
    void Refresh() override {
        // Shows both values as they stand during the refresh. A module set to true and 5
        // beforehand is expected to record "0 0", so ReconfigurarDM must reset them before calling
        // Refresh.
        Eventos << QStringLiteral("outro refresh %1 %2").arg(ControleTempoInvertido()).arg(FAtividadeFixa);
        if (Falhar) {
            throw Exception(QStringLiteral("sem dados"));
        }
    }
};
TARNEX_IMPLEMENT_CLASS(TdmReconfOutro) {}

// The routine runners' module, as ReconfigurarDM knows it: by its class name.
class TnDMPower : public TdmReconfOutro {
    TARNEX_CLASS(TnDMPower, TdmReconfOutro)
public:
    using TdmReconfOutro::TdmReconfOutro;
};
TARNEX_IMPLEMENT_CLASS(TnDMPower) {}

// Writes the calls into the shared Eventos, which fixes their place relative to the refreshes. The
// booleans come out as 1 or 0.
class TGerenteTeste : public InGerenteTempo {
public:
    void SetTodos(bool Value) override { Eventos << QStringLiteral("tempo todos %1").arg(Value); }
    void SetAtividadeFixa(SmallInt Value) override {
        Eventos << QStringLiteral("tempo atividade %1").arg(Value);
    }
    void Reiniciar(bool MudouEmpresa) override {
        Eventos << QStringLiteral("tempo reiniciar %1").arg(MudouEmpresa);
    }
};

class TProgressoTeste : public nUtil::InProgressoSimples {
public:
    // The destructor is the event: it tells at which point the display is released, relative to
    // the refreshes and the warning.
    ~TProgressoTeste() override { Eventos << QStringLiteral("progresso fim"); }
    void ConfigurarTotal(Integer Minimo, Integer Maximo) override {
        Eventos << QStringLiteral("progresso %1..%2").arg(Minimo).arg(Maximo);
    }
    void SetTextoTotal(const QString& Texto) override { Textos << Texto; }
    void Mostrar(const QString& Texto) override { Eventos << QStringLiteral("progresso mostrar ") + Texto; }
    void IncTotal() override { ++Passos; }
    // Static, because the display object is gone by the time the test reads them. Texts and steps
    // stay out of Eventos, where they would put extra lines between the refreshes.
    static inline QStringList Textos;
    static inline int Passos = 0;
};

class nDMConexaoReconfigurarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Eventos.clear();
        TProgressoTeste::Textos.clear();
        TProgressoTeste::Passos = 0;
        nUtil::PerguntarProc.Definir(&Perguntar);
        nUtil::GanchoCriarProgresso.Definir([](TComponent*) -> std::unique_ptr<nUtil::InProgressoSimples> {
            return std::make_unique<TProgressoTeste>();
        });
        // Opened here because Tabela opens its client datasets at once, on this database.
        Banco.DM->nSQLConnection->Open();
        Banco.DM->GerenteTempo = &Gerente;
    }
    void TearDown() override {
        for (TnDM* DM : Modulos) {
            // ReconfigurarDM may have freed some of these, and deleting them again would be a
            // double free.
            if (Vivo(DM)) {
                delete DM;
            }
        }
        nUtil::PerguntarProc.Limpar();
        nUtil::GanchoCriarProgresso.Limpar();
        nDMConexao_U::GanchoFecharForm.Limpar();
    }

    // A table module whose client dataset is open on P.
    template <class T = TdmReconfTabela>
    T* Tabela(const QString& Nome, const QString& Manual, TComponent* Dono = nullptr) {
        auto* DM = new T(Dono);
        DM->Nome = Nome;
        // The field names this module depends on, separated by ";". "~" leaves the decision to
        // PodeRefresh, and an empty text leaves it to the class's own selection.
        DM->SetVerificaSelecaoManual(Manual);
        DM->nSQLDataSet->SetCommandText(QStringLiteral("select * from P order by CODIGO"));
        // The open's first scroll configures the fields: not what these tests look at.
        const qsizetype Antes = Eventos.size();
        DM->nClientDataSetOpen();
        // Cuts back to the former length instead of clearing, so events recorded before this call
        // stay.
        Eventos = Eventos.mid(0, Antes);
        // A module with an owner is freed by that owner, so it must not be listed for TearDown
        // too.
        if (Dono == nullptr) {
            Modulos.push_back(DM);
        }
        return DM;
    }
    // Compares addresses only, so it may be asked about a module already freed. The list is held
    // in a local so that begin and end come from the same container.
    static bool Vivo(const TnDM* DM) {
        const auto V = TnDM::ModulosVivos();
        return std::find(V.begin(), V.end(), DM) != V.end();
    }

    // The single row gives the cancelled edit a known value, 'ana', to fall back to.
    moduloteste::TBancoModulo Banco{
        false,
        {QStringLiteral("create table P (CODIGO integer not null primary key, NOME varchar(20))"),
         QStringLiteral("insert into P values (1, 'ana')")}};
    TGerenteTeste Gerente;
    // Modules the test frees unless ReconfigurarDM did (told by address, never touched).
    std::vector<TnDM*> Modulos;
};

TEST_F(nDMConexaoReconfigurarTest, TheTableModulesThatDependOnAChangedFieldAreRefreshed) {
    // One module for each decision, all judged against the change of CODIGOEMPRESA. This one
    // matches although its name is in small letters and stands beside another.
    TdmReconfTabela* Manual = Tabela("manual", "codigoempresa;CODIGOESTAB");
    TdmReconfTabela* Til = Tabela("til", "~");
    TdmReconfTabela* TilSempre = Tabela("til sempre", "~");
    TilSempre->SempreAtualizar = true;
    TdmReconfTabela* PelaSelecao = Tabela<TdmReconfPelaSelecao>("pela selecao", "");
    TdmReconfTabela* Outra = Tabela("outra", "CODIGOESTAB");
    TdmReconfTabela* SemVisual = Tabela("sem visual", "CODIGOEMPRESA");
    // Off from the start: the module is still refreshed, but its visual setup is neither run nor
    // switched on afterwards.
    SemVisual->SetPodeConfigurarVisual(false);
    TdmReconfTabela* Fechada = Tabela("fechada", "CODIGOEMPRESA");
    // It names the changed field, yet a closed dataset is skipped and must stay closed.
    Fechada->nClientDataSet->Close();

    // An edit in progress is cancelled before the refresh.
    Manual->nClientDataSet->Edit();
    Manual->nClientDataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("mudou"));

    Banco.DM->ReconfigurarDM(QStringLiteral("CODIGOEMPRESA"), true);
    // Newest first; the refreshed ones with the flag raised and the visual setup off, then their
    // visual setup re-run when it was on. The scrolls of the refresh configure the fields too.
    const QStringList Todos = Eventos;
    // The number of field setups depends on the scrolls, so they are taken out before the exact
    // comparison. A " campos?" line does not match this ending and would still make it fail.
    Eventos.removeIf([](const QString& E) { return E.endsWith(QStringLiteral(" campos")); });
    // "sem visual" was created after "manual" and so comes before it. The progress range runs from
    // 0 to the number of live modules less one: eight modules would give 0..7.
    EXPECT_EQ(
        Eventos,
        QStringList({"tempo todos 1", "tempo atividade 0", "tempo reiniciar 1",
                     "progresso 0.." + QString::number(TnDM::ModulosVivos().size() - 1),
                     "progresso mostrar Atualizando Tabelas...", "sem visual refresh closeopen sinal",
                     "pela selecao refresh closeopen sinal", "pela selecao tabela",
                     "til sempre refresh closeopen sinal", "til sempre tabela",
                     "manual refresh closeopen sinal", "manual tabela", "progresso fim"}));
    // Each visual setup still configures the fields after its table.
    for (const char* Nome : {"pela selecao", "til sempre", "manual"}) {
        const qsizetype I = Todos.indexOf(QLatin1String(Nome) + QStringLiteral(" tabela"));
        ASSERT_GE(I, 0) << Nome;
        // value() gives an empty text past the end, so a missing field setup fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(Todos.value(I + 1), QLatin1String(Nome) + QStringLiteral(" campos")) << Nome;
    }
    EXPECT_FALSE(Todos.contains(QStringLiteral("sem visual tabela")));
    EXPECT_FALSE(TnDMClientDataSet::Reconfigurando);
    // The flags are raised for the refresh only. The skipped modules are checked along with the
    // refreshed ones, as neither may be left changed.
    for (TdmReconfTabela* DM : {Manual, Til, TilSempre, PelaSelecao, Outra, Fechada}) {
        EXPECT_TRUE(DM->PodeConfigurarVisual()) << S(DM->Nome);
        EXPECT_FALSE(DM->EhRefreshCloseOpen()) << S(DM->Nome);
    }
    EXPECT_FALSE(SemVisual->PodeConfigurarVisual());
    EXPECT_EQ(Manual->nClientDataSet->State(), dsBrowse);
    // "mudou" was neither posted nor kept: the cancel came before the close and open.
    EXPECT_EQ(Manual->nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), "ana");
    EXPECT_FALSE(Fechada->nClientDataSet->Active());
    // One step for each live module, the skipped ones included, not one for each refresh.
    EXPECT_EQ(TProgressoTeste::Passos, static_cast<int>(TnDM::ModulosVivos().size()));
    EXPECT_EQ(TProgressoTeste::Textos.value(0), "Atualizando Tabelas...");
}

TEST_F(nDMConexaoReconfigurarTest, FailedModulesAreFreedWithTheirFormsAndListedInOneWarning) {
    // A table module whose form owns it; a plain one without a creator; both fail.
    auto* Form = new TComponent;
    // The form owns this module, so it is not in Modulos; deleting the form is what frees it.
    // Without a failure both would stay allocated.
    TdmReconfTabela* Tab = Tabela("tab", "CODIGOEMPRESA", Form);
    // The name feeds the "Criado por" text of the warning, while FForm leads to the form that has
    // to go.
    Tab->FFrmClient = QStringLiteral("frmClientes");
    Tab->FForm = Form;
    Tab->Falha = [] { throw Exception(QStringLiteral("tabela sumiu")); };
    // It has neither a form pointer nor a creator name, so its form can only be looked up by a
    // name made from the class.
    auto* Outro = new TdmReconfOutro;
    Modulos.push_back(Outro);
    Outro->Falhar = true;
    Outro->SetControleTempoInvertido(true);
    Outro->FAtividadeFixa = 5;
    // Static, so the hook's lambda reaches it without a capture. It outlives the test, hence the
    // clearing before use.
    static QStringList Fechados;
    Fechados.clear();
    nDMConexao_U::GanchoFecharForm.Definir([](const QString& Nome) { Fechados << Nome; });
    // One that aborts silently, one without client dataset, and an SQL module without query.
    TdmReconfTabela* Aborta = Tabela("aborta", "CODIGOEMPRESA");
    // EAbort is the silent exception: the module stays alive and does not appear in the warning.
    Aborta->Falha = [] { throw EAbort(QStringLiteral("silêncio")); };
    TdmReconfTabela* SemCDS = Tabela("sem cds", "");
    delete SemCDS->nClientDataSet;
    // Cleared after the delete so that nobody follows a dangling pointer; the null is also what
    // marks the module as having no dataset.
    SemCDS->nClientDataSet = nullptr;
    auto* SQL = new TnDMSQLDataSet;
    Modulos.push_back(SQL);
    delete SQL->nSQLDataSet;
    SQL->nSQLDataSet = nullptr;

    // Several changed fields come in one text, separated by ";". A module naming just one of them
    // is affected.
    Banco.DM->ReconfigurarDM(QStringLiteral("CODIGOESTAB;CODIGOEMPRESA"), false);
    // Newest first.
    EXPECT_FALSE(Vivo(Tab));
    EXPECT_FALSE(Vivo(Outro));
    // This module and the SQL one are freed without a word: the warning below names only the two
    // whose refresh raised.
    EXPECT_FALSE(Vivo(SemCDS));
    EXPECT_FALSE(Vivo(SQL));
    EXPECT_TRUE(Vivo(Aborta));
    EXPECT_TRUE(Vivo(Banco.DM.get()));
    // The form name is "frm" plus the class name without its leading T: TdmReconfOutro gives
    // frmdmReconfOutro. Tab does not appear, since its form was reached through the pointer.
    EXPECT_EQ(Fechados, QStringList{"frmdmReconfOutro"});
    ASSERT_FALSE(Eventos.isEmpty());
    // The warning has to be the last event, after the progress display is gone. Outro comes first
    // in it because it was created after Tab.
    EXPECT_EQ(S(Eventos.last()),
              S("aviso mtWarning: Foram encontrados problemas nos seguintes item:\r\n"
                "TdmReconfOutro (Criador Desconhecido)\r\n-> Mensagem: sem dados\r\n"
                "TdmReconfTabela (Criado por frmClientes)\r\n-> Mensagem: tabela sumiu\r\n"));
    EXPECT_TRUE(Eventos.contains("outro refresh 0 0")) << S(Eventos.join(" | "));
    EXPECT_EQ(Eventos.filter("aviso").size(), 1);
}

TEST_F(nDMConexaoReconfigurarTest, AFailedRunnerModuleGoesWithItsFormOrAlone) {
    auto* Form = new TComponent;
    // Owned by the form and pointing to it, so freeing the form takes this module and DoForm
    // along.
    auto* ComForm = new TnDMPower(Form);
    ComForm->FForm = Form;
    ComForm->Falhar = true;
    // Another module of the form tells whether the form went.
    auto* DoForm = new TnDM(Form);
    // No form and no owner: the module itself has to be deleted.
    auto* Sozinho = new TnDMPower;
    Modulos.push_back(Sozinho);
    Sozinho->Falhar = true;
    static int Fechados = 0;
    Fechados = 0;
    nDMConexao_U::GanchoFecharForm.Definir([](const QString&) { ++Fechados; });
    Banco.DM->ReconfigurarDM(QStringLiteral("CODIGOEMPRESA"), true);
    EXPECT_FALSE(Vivo(DoForm));
    EXPECT_FALSE(Vivo(ComForm));
    EXPECT_FALSE(Vivo(Sozinho));
    // Here the runner class differs from TdmReconfOutro, whose failure does ask for a form by
    // name.
    EXPECT_EQ(Fechados, 0) << "no form looked up by name";
    // filter counts events, not occurrences, so both failures inside one warning still give 1.
    EXPECT_EQ(Eventos.filter("TnDMPower (Criador Desconhecido)").size(), 1);
}

TEST_F(nDMConexaoReconfigurarTest, NoChangedFieldsDoNothing) {
    // This module would react to a change of CODIGOEMPRESA, so the silence below is due to the
    // empty field list.
    Tabela("manual", "CODIGOEMPRESA");
    Banco.DM->ReconfigurarDM(QString(), true);
    // Not even the time manager or the progress display may be touched.
    EXPECT_TRUE(Eventos.isEmpty());
}

// A plain TEST without the fixture: the function is static and needs no connection.
TEST(RegistrarErroReconfigurar, NamesModulesWithOrWithoutCreatorAndOtherComponents) {
    TnDM DM;
    TComponent Outro;
    EXPECT_EQ(S(TnDMConexao::RegistrarErroReconfigurar(&DM, "x")),
              "TnDM (Criador Desconhecido)\r\n-> Mensagem: x\r\n");
    // An empty FFrmClient gave "Criador Desconhecido" above; a filled one is quoted as it stands.
    DM.FFrmClient = QStringLiteral("frmY");
    EXPECT_EQ(S(TnDMConexao::RegistrarErroReconfigurar(&DM, "x")),
              "TnDM (Criado por frmY)\r\n-> Mensagem: x\r\n");
    // A component that is not a module has no creator to name, so the text shrinks to a single
    // line.
    EXPECT_EQ(S(TnDMConexao::RegistrarErroReconfigurar(&Outro, "x")), "TComponent -> Mensagem: x\r\n");
}

}  // namespace
