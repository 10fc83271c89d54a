// Split values and lookups of link parameters on a database of the test's own (embedded Firebird
// and PostgreSQL, table CLIENTE of two companies): the keys a typed value and the company frame
// select, read with one statement the host may rewrite; values refused before anything runs; the
// columns of the record a link parameter designates, from the lookup module or from the table.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "ui/nCheckBox_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// Counts the constructor runs of TdmCad_CLIENTE. It outlives a single test, so SetUp zeroes it; a
// count of 1 after several lookups means that the module was reused.
int ModulosCriados = 0;

// True means PostgreSQL here as it does in Tabela; the two must agree, or a test would carry the
// wrong database's name.
std::string NomeBanco(const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? "PostgreSQL" : "Firebird";
}

// The clients' module: it loads the clients of company 1 only.
class TdmCad_CLIENTE : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCad_CLIENTE, TnDMClientDataSet)
public:
    explicit TdmCad_CLIENTE(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        ++ModulosCriados;
        // Both datasets get the same statement. As company 2 is absent from it, a lookup for that
        // company cannot be answered from the module and has to go to the table.
        const QString SQL =
            QStringLiteral("select CODIGOEMPRESA, CODIGO, NOME from CLIENTE where CODIGOEMPRESA = 1 order by CODIGO");
        nSQLDataSet->SetCommandText(SQL);
        nClientDataSet->SetCommandText(SQL);
    }
};
TARNEX_IMPLEMENT_CLASS(TdmCad_CLIENTE) {}

QStringList Tabela(bool PG) {
    QStringList L = {QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                                    "NOME varchar(40), primary key (CODIGOEMPRESA, CODIGO))")};
    // Only the create statement is lowered. The inserts hold the names as literals, such as
    // 'C1-5', and the lookups expect that capital C.
    if (PG) {
        L[0] = L[0].toLower();
    }
    // Company 1 has keys 1 to 6, company 2 has 1, 2, 3, 5, 7 and 8. Key 4 exists in company 1
    // alone, which exposes a lookup that ignores the company. Company 2 goes in backwards, so an
    // ascending result does not simply mirror the order of insertion.
    for (const auto& [Empresa, Codigos] : std::vector<std::pair<int, std::vector<int>>>{
             {1, {1, 2, 3, 4, 5, 6}}, {2, {8, 7, 5, 3, 2, 1}}}) {
        for (const int C : Codigos) {
            // Each placeholder stands twice and arg fills both places at once: company 2 with code
            // 7 gives values (2, 7, 'C2-7').
            L << QStringLiteral("insert into CLIENTE values (%1, %2, 'C%1-%2')").arg(Empresa).arg(C);
        }
    }
    return L;
}

// Fixture with two parameters on a screen: pEmpresa, a plain text, and pCliente, a link keyed by
// company and code together. The parameter definitions do not say that pCliente is a link; that
// comes from the dictionary field Codigo, which the model hands over by alias. The test parameter
// chooses the database.
class ValoresSeparador : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { RegisterClasses({TdmCad_CLIENTE::StaticClass()}); }
    void SetUp() override {
        nData::Inicializar();
        ModulosCriados = 0;
        // Records the text of what is opened or executed on the module's connection, for Rodou to
        // search. The lambda holds this fixture, so TearDown has to take it off before Consultas
        // is destroyed.
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open || Info.Kind == TFDTraceKind::Execute) {
                Consultas << Info.Text.trimmed();
            }
        });
        Empresa.SetFieldName("CODIGOEMPRESA");
        Codigo.SetFieldName("CODIGO");
        TnFieldDefinicao* Def = Codigo.Definicao();
        Def->SetTipoControle(ntcLink);
        // Key fields and lookup key fields pair up by position, so both lists must keep the same
        // order and length.
        Def->SetLinkKeyFields("CODIGOEMPRESA;CODIGO");
        Def->SetLinkLookupKeyFields("CODIGOEMPRESA;CODIGO");
        Def->SetLinkLookupDataSetNome("dmCad_CLIENTE");
        Model.OnGetDicionario = [this](TObject*, TObject* P) -> TField* {
            const QString Alias = static_cast<TnpqParamItem*>(P)->Alias();
            return Alias == u"pEmpresa" ? &Empresa : Alias == u"pCliente" ? &Codigo : nullptr;
        };
        Set.SetDataModel(&Model);
        Set.SetSeparadoresUsar(true);
        // The caption is also the name of the ini section that the lookup test erases and reads
        // back.
        Set.SetCaption("Clientes");
        for (const char* Alias : {"pEmpresa", "pCliente"}) {
            TnpqParamDef D;
            D.Alias = Alias;
            D.Caption = Alias == std::string("pEmpresa") ? "Empresa" : "Cliente";
            D.ParType = npqptUser;
            // The company frame takes lists and passes any text on, as a filter's would.
            D.ConsultMultSelect = D.Alias == u"pEmpresa";
            Set.AddParam(D);
        }
        Form = std::make_unique<TForm>(nullptr);
        // Form owns the panel, so Form.reset() in TearDown releases it and Panel must not be used
        // after that.
        Panel = new TScrollBox(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 600, 400);
        Set.SetControl(Panel);
        ASSERT_TRUE(Set.DisplayParamsMake(Panel));
        // A fatal failure in SetUp keeps the test body from running, so Tela may use the frame and
        // its check box without testing them for null.
        ASSERT_NE(dynamic_cast<TnFraCtrlNDLink*>(Set.EdFindFieldControl("pCliente")), nullptr);
        ASSERT_NE(Set.Param("pCliente")->SeparadorCheck(), nullptr);
    }
    void TearDown() override {
        Form.reset();
        // Modules made by the lookups stay alive after the form. They are deleted here so that the
        // next test makes its own and counts from zero.
        for (TnDM* DM : TnDM::ModulosVivos()) {
            if (dynamic_cast<TdmCad_CLIENTE*>(DM) != nullptr) {
                delete DM;
            }
        }
        Banco.DM->nSQLConnection->SetTrace({});
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // Types a screen and saves it. The box is set before the client text because ticking it opens
    // the input to lists and unticking it can bring an earlier text back. DisplayParamsSave then
    // moves the frames' texts into the parameters, where MontarSeparadores reads them.
    void Tela(const QString& Empresa_, const QString& Cliente, bool Separar) {
        Set.SetControlValue("pEmpresa", Empresa_);
        Set.Param("pCliente")->SeparadorCheck()->SetChecked(Separar);
        Set.SetControlValue("pCliente", Cliente);
        Set.DisplayParamsSave(Panel, false);
    }
    // Joins the values in the order in which they are held, so the comparisons check the order as
    // well as the keys.
    std::string Valores() {
        QStringList L;
        TnpqParamItem* P = Set.Param("pCliente");
        for (Integer I = 0; I < P->SeparadorValoresCount(); ++I) {
            L << P->SeparadorValores(I);
        }
        return S(L.join(u','));
    }
    // Asks the database directly, as a second opinion on the split. It uses a connection of its
    // own, which the trace does not cover, so its select never shows up in Consultas. Onde goes
    // into the statement as it is and must be a condition written in the test.
    std::string Selecionar(const QString& Onde) {
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(QStringLiteral("select distinct CODIGO from CLIENTE where ") + Onde + " order by 1");
        Q.Open();
        QStringList L;
        for (; !Q.Eof(); Q.Next()) {
            L << Q.Fields()->Fields(0)->AsString();
        }
        return S(L.join(u','));
    }
    // Finds the text anywhere in a recorded statement, not just at its start, and ignores case. It
    // sees what ran since SetUp or since the last Consultas.clear().
    bool Rodou(const QString& Inicio) const {
        for (const QString& C : Consultas) {
            if (C.contains(Inicio, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }

    // The order of these members is their lifetime: Guard refers to Script, Set to Model, and the
    // model's handler to the two fields. Members are destroyed from the last to the first, so a
    // user must stay below what it uses.
    bancoteste::TBancoCatalogo Banco{GetParam(), Tabela(GetParam())};
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
    QStringList Consultas;
    TnIntegerField Empresa{nullptr};
    TnIntegerField Codigo{nullptr};
    TnpqModel Model;
    TnpqPowerParam Set;
    std::unique_ptr<TForm> Form;
    TScrollBox* Panel = nullptr;
};

TEST_P(ValoresSeparador, TheTypedValueAndTheCompanyFramePickTheKeysWithOneStatementTheHostMayRewrite) {
    Tela("2", "1..3;7", true);
    struct {
        QString Campos, Tabela, Filtro, SQL;
        Integer Indice = -1;
        int Vezes = 0;
    } Visto;
    QString Reescrita;
    Set.OnSQLSeparadorEvent = [&](TObject* Sender, const QString& C, const QString& T, const QString& F, Integer I,
                                  QString& SQL) {
        EXPECT_EQ(Sender, &Set);
        // Taken before the rewrite below, so Visto.SQL holds the statement as it was built, while
        // the caller gets the changed one through the reference.
        Visto = {C, T, F, SQL, I, Visto.Vezes + 1};
        if (!Reescrita.isEmpty()) {
            SQL.replace(QStringLiteral(" order by 1"), Reescrita);
        }
    };
    ASSERT_TRUE(Set.MontarSeparadores());
    // Of company 2's keys 1, 2, 3, 5, 7 and 8, the text 1..3;7 leaves out 5 and 8. The literal
    // list on the next line guards against both queries being wrong in the same way.
    EXPECT_EQ(Valores(), Selecionar("CODIGOEMPRESA = 2 and (CODIGO between 1 and 3 or CODIGO = 7)"));
    EXPECT_EQ(Valores(), "1,2,3,7");
    EXPECT_EQ(Visto.Vezes, 1);
    EXPECT_EQ(S(Visto.Campos), "CODIGO");
    EXPECT_EQ(S(Visto.Tabela), "CLIENTE");
    EXPECT_EQ(Visto.Indice, 0);
    EXPECT_TRUE(Visto.Filtro.startsWith(QStringLiteral("(CODIGOEMPRESA = 2)"))) << S(Visto.Filtro);
    EXPECT_TRUE(Visto.SQL.startsWith(QStringLiteral("select distinct T_T.CODIGO from CLIENTE T_T  where ")))
        << S(Visto.SQL);
    EXPECT_TRUE(Visto.SQL.endsWith(QStringLiteral(" order by 1")));
    // The tail " order by 1" is 11 characters long. With the head and the tail cut off, what
    // remains must be exactly the filter handed to the event.
    EXPECT_EQ(S(Visto.SQL.mid(QStringLiteral("select distinct T_T.CODIGO from CLIENTE T_T  where ").size()).chopped(11)),
              S(Visto.Filtro));

    // Takes key 2 out of 1, 2, 3, 7 and turns the order round. The parameter itself must still
    // hold the typed text afterwards.
    Reescrita = QStringLiteral(" and T_T.CODIGO <> 2 order by 1 desc");
    ASSERT_TRUE(Set.MontarSeparadores());
    EXPECT_EQ(Valores(), "7,3,1") << "the rewritten statement is the one that runs";
    EXPECT_EQ(S(Set.Param("pCliente")->Value()), "1..3;7");

    Reescrita.clear();
    // The union of both companies is 1 to 8; the distinct folds the keys that both have, such as
    // 5.
    Tela("", "", true);
    ASSERT_TRUE(Set.MontarSeparadores());
    EXPECT_EQ(Valores(), "1,2,3,4,5,6,7,8") << "nothing typed: every key of every company";
}

TEST_P(ValoresSeparador, FrameTextsThatAreNoValuesOfTheirKeysAreRefusedBeforeAnyStatement) {
    // The second case puts the bad text in the company frame, which lets it through; the refusal
    // must therefore come while the filter is built.
    const std::pair<const char*, const char*> Casos[] = {{"2", "1 or 1=1"}, {"1 or 1=1", "1..3"}, {"2", "1');--"}};
    for (const auto& [E, C] : Casos) {
        Tela(E, C, true);
        // Cleared after the screen is filled, so what Rodou finds can only come from
        // MontarSeparadores.
        Consultas.clear();
        EXPECT_THROW(Set.MontarSeparadores(), std::exception) << E << " / " << C;
        EXPECT_FALSE(Rodou("select distinct")) << E << " / " << C;
        Set.RetornarSeparadores();
    }
    Tela("2", "1..3", false);
    EXPECT_FALSE(Set.MontarSeparadores()) << "without the box ticked the run is not split";
}

INSTANTIATE_TEST_SUITE_P(Bancos, ValoresSeparador, ::testing::Values(false, true), NomeBanco);

// ---- Lookups (embedded Firebird) ----------------------------------------------------------------

class LookupParametro : public ValoresSeparador {};

TEST_P(LookupParametro, TheColumnsComeFromTheModuleElseFromTheTableAndNullWhenThereIsNoRecord) {
    Tela("1", "5", false);
    {
        // Starts from an ini without the section, so that reading back the default "~" at the end
        // proves that the lookups stored nothing.
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->EraseSection("Clientes");
        nUtilArquivo::GravarIni(*Ini);
    }
    EXPECT_EQ(S(rtl::VarToStr(Set.EdFindValueDataSetLookup("pCliente", "NOME"))), "C1-5");
    // One column gives a plain value; several, separated by semicolons, give a list in the order
    // asked for.
    const QVariant Dois = Set.EdFindValueDataSetLookup("pCliente", "NOME;CODIGO");
    ASSERT_EQ(Dois.toList().size(), 2);
    EXPECT_EQ(S(Dois.toList()[0].toString()), "C1-5");
    EXPECT_EQ(Dois.toList()[1].toInt(), 5);
    EXPECT_EQ(ModulosCriados, 1) << "the module is made once";
    // The module's own select continues with "order by" after the company, so this text would
    // match only a search of the table by the full key.
    EXPECT_FALSE(Rodou("from CLIENTE where CODIGOEMPRESA = 1 and"));

    // Changes the frame without saving the screen. The module holds no row of company 2, so the
    // record C2-5 has to come from the table.
    Set.SetControlValue("pEmpresa", "2");
    Consultas.clear();
    EXPECT_EQ(S(rtl::VarToStr(Set.EdFindValueDataSetLookup("pCliente", "NOME"))), "C2-5");
    EXPECT_TRUE(Rodou("CODIGOEMPRESA = 2 and CODIGO = 5")) << S(Consultas.join(" | "));
    Set.SetControlValue("pCliente", "4");
    const QVariant Nenhum = Set.EdFindValueDataSetLookup("pCliente", "NOME");
    EXPECT_TRUE(rtl::VarIsNull(Nenhum)) << S(rtl::VarToStr(Nenhum)) << S(Consultas.join(" | "));
    EXPECT_EQ(S(Set.Param("pCliente")->Value()), "4") << "the frames' texts are taken";
    EXPECT_EQ(S(nUtilArquivo::AbrirIniPrograma()->ReadString("Clientes", "pCliente", "~")), "~")
        << "a lookup writes no ini";
}

TEST_P(LookupParametro, TheDatasetsFilterAndTextModeComeBackAlsoWhenTheLookupFails) {
    Tela("1", "2", false);
    // The first lookup makes the module; before it there may be no dataset for the definition to
    // give.
    ASSERT_FALSE(rtl::VarIsNull(Set.EdFindValueDataSetLookup("pCliente", "NOME")));
    auto* DS = dynamic_cast<TnClientDataSet*>(Set.EdFindFieldControl("pCliente")->FieldDefinicaoValido()->DataSetLookup());
    ASSERT_NE(DS, nullptr);
    // Key 2 fails this filter, so the lookup must set the filter aside to find the record and put
    // it back afterwards.
    DS->SetFilter("CODIGO > 3");
    DS->SetFiltered(true);
    DS->LookupMultIsText = true;
    EXPECT_EQ(S(rtl::VarToStr(Set.EdFindValueDataSetLookup("pCliente", "NOME"))), "C1-2")
        << "the record the filter hides is found";
    EXPECT_TRUE(rtl::VarIsNull(Set.EdFindValueDataSetLookup("pCliente", "NADA")));
    EXPECT_EQ(S(DS->Filter()), "CODIGO > 3");
    EXPECT_TRUE(DS->Filtered());
    EXPECT_TRUE(DS->LookupMultIsText);

    // Deleting the owner frees the dataset too, so DS dangles from here on. The next lookup must
    // notice that its module is gone.
    delete DS->Owner();
    EXPECT_EQ(S(rtl::VarToStr(Set.EdFindValueDataSetLookup("pCliente", "NOME"))), "C1-2")
        << "a module freed elsewhere is made again";
    EXPECT_EQ(ModulosCriados, 2);
}

TEST_P(LookupParametro, MissingLinkSettingsGiveNullAndAreShownInTheInternalUseMode) {
    TnFieldDefinicao* Def = Set.EdFindFieldControl("pCliente")->FieldDefinicaoValido();
    // Three ways to have no usable link: a link without key fields, a parameter that is no link,
    // and an alias that does not exist.
    Def->SetLinkKeyFields("");
    EXPECT_TRUE(rtl::VarIsNull(Set.EdFindValueDataSetLookup("pCliente", "NOME")));
    EXPECT_TRUE(rtl::VarIsNull(Set.EdFindValueDataSetLookup("pEmpresa", "NOME")));
    EXPECT_TRUE(rtl::VarIsNull(Set.EdFindValueDataSetLookup("pNada", "NOME")));
    // The mode is switched outside the fixture, so RestaurarModos has to be reached at the end;
    // the check in between is an EXPECT, which does not leave the test.
    bancoteste::LigarUsoInterno();
    Script.ExpectModal("Há problema de configuração no módulo: Clientes\r\n"
                       "Não é recomendável utilizar o módulo, consulte o suporte.\r\n"
                       "TnpqPowerParam.EdFindValueDataSetLookup(pCliente, NOME)Msg Original: "
                       "LinkKeyFields ou LinkLookupKeyFields esta nulo.")
        .Answer(mrOk);
    EXPECT_TRUE(rtl::VarIsNull(Set.EdFindValueDataSetLookup("pCliente", "NOME")));
    bancoteste::RestaurarModos();
}

INSTANTIATE_TEST_SUITE_P(Firebird, LookupParametro, ::testing::Values(false), NomeBanco);

}  // namespace
