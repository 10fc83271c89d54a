// User notices: the query's conventions, the notices of AVISO on embedded Firebird and PostgreSQL
// with their cache, the key fields per module and the values of a data module, and the dialog
// answered through the automation hook.
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDM_U.h"
#include "datamodules/nUtilInclusao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "users/nUtilAviso.h"

namespace {

// Checks the service that finds the notices for an object, a moment, two codes and a period, and
// shows them. The arguments become an SQL text, whose answer is kept in a cache for the next call
// with the same arguments; field names chosen by module let a data module supply the codes and
// dates. ShowAvisos then puts the texts into one dialog and returns the button. The current module
// and the dialog hook are global, so the fixtures that change them put them back in TearDown.
QString Data(Word A, Word M, Word D) {
    return nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(rtl::EncodeDate(A, M, D)), ftDate);
}
// Takes today from the same unit as the rest of the program and formats it as a date literal,
// ready to be compared with the query text.
QString Hoje() {
    return nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(nUtil::DataAtual()), ftDate);
}
// The expected text comes from the filter function itself. The cases therefore check which field
// and which range reach it, such as "12;0" for code 12, and not how the filter is worded.
QString Codigo(const QString& Campo, const QString& Texto) {
    return nUtilInclusao::FilterIntervalPadrao({Campo}, Texto, {tiNumeric});
}

TEST(nUtilAvisoSQL, TheQueryFollowsTheArgumentConventions) {
    // The module is stored as its ordinal plus one. The two blanks before "where" are part of the
    // exact text compared below.
    const QString Inicio = QStringLiteral("Select * from AVISO  where CODIGOMODULO = %1 and CODIGOOBJETO = 123 and "
                                          "QUANDOAVISAR = '2'")
                               .arg(static_cast<int>(nUtilModulo::PegarModuloAtual()) + 1);
    const QString D1 = Data(2024, 3, 1), D2 = Data(2024, 3, 31);
    // The first two tests find notices that start or end inside the period. The last two find
    // those that cover it: a notice from 1 February to 30 April has neither end in March, but 1
    // March lies between its dates.
    const QString Sobreposicao = QStringLiteral(" and (DATAINICIAL Between %1 and %2 or DATAFINAL Between %1 and %2 or "
                                                "%1 Between DATAINICIAL and DATAFINAL or %2 Between DATAINICIAL and "
                                                "DATAFINAL)")
                                     .arg(D1, D2);
    struct TCaso {
        QChar Quando;
        // A single blank means no condition on that argument. An empty string is different: it
        // stands for code 0 or for today's date. A code such as 12 also lets the notices of code 0
        // through.
        QString C1, C2, I, F, Resto;
    } Casos[] = {
        {u'2', "12", " ", "01/03/2024", "31/03/2024", Codigo("CODIGO1", "12;0") + Sobreposicao},
        {u'2', " ", " ", " ", " ", ""},
        {u'2', "", " ", " ", " ", Codigo("CODIGO1", "0")},
        {u'2', " ", "7", " ", " ", Codigo("CODIGO2", "7;0")},
        // Neither a number nor a range: counts as empty, never reaches the SQL.
        {u'2', "1' or 1=1 --", " ", " ", " ", Codigo("CODIGO1", "0")},
        {u'2', " ", " ", "", "", " and " + Hoje() + " Between DATAINICIAL and DATAFINAL"},
        {u'2', " ", " ", "05/03/2024", "05/03/2024", " and " + Data(2024, 3, 5) + " Between DATAINICIAL and DATAFINAL"},
        {u'2', " ", " ", " ", "31/03/2024", " and DATAINICIAL <= " + D2},
        {u'2', " ", " ", "01/03/2024", " ", " and DATAFINAL >= " + D1},
        {u'2', " ", " ", " ", "", " and DATAINICIAL <= " + Hoje()},
        {u'5', " ", " ", "01/03/2024", "31/03/2024", ""},
        // One unreadable date of two counts as today.
        {u'2', " ", " ", "xx", "31/03/2024",
         QStringLiteral(" and (DATAINICIAL Between %1 and %2 or DATAFINAL Between %1 and %2 or %1 Between DATAINICIAL "
                        "and DATAFINAL or %2 Between DATAINICIAL and DATAFINAL)")
             .arg(Hoje(), D2)},
    };
    for (const TCaso& C : Casos) {
        // Moment '5' is expected to ignore the period: both dates are given in its case, yet
        // nothing follows the fixed start.
        const QString Esperado =
            (C.Quando == u'5' ? QString(Inicio).replace(QStringLiteral("'2'"), QStringLiteral("'5'")) : Inicio);
        QString Resto = C.Resto;
        // A filter text may begin with a line break, and the query has a blank before it. The date
        // clauses already bring their own leading blank.
        if (Resto.startsWith(QStringLiteral("\r\n"))) {
            Resto.prepend(u' ');
        }
        EXPECT_EQ(TnUtilAvisoServico::MontarSQLAvisos(123, C.Quando, C.C1, C.C2, C.I, C.F), Esperado + Resto)
            << C.C1.toStdString() << "|" << C.C2.toStdString() << "|" << C.I.toStdString() << "|" << C.F.toStdString();
    }
}

// A data module answering a fixed set of names.
class TDMValores : public TnDM {
public:
    using TnDM::TnDM;
    // A name stored with a null value is answered, and a name not in the map is not; the search
    // for candidates treats the two differently.
    QMap<QString, QVariant> Valores;
    // Keeps the names in the order they were asked, including those without an answer.
    QStringList Pedidos;
    bool PegarValor(const QString& ACampo, QVariant& AValor) override {
        Pedidos << ACampo;
        if (!Valores.contains(ACampo)) {
            // AValor is left untouched when the name is unknown.
            return false;
        }
        AValor = Valores.value(ACampo);
        return true;
    }
};

class nUtilAvisoModuloTest : public ::testing::Test {
protected:
    // Makes the program appear to be another module by pointing the program file at a temporary
    // path with version data beside it.
    void Modulo(int Ordinal) {
        const QString Programa = testutil::TempPath(QStringLiteral("prog_aviso_%1").arg(Ordinal));
        // The ordinal is padded to three digits, so 5 is written as Modulo005.
        testutil::WriteAll(Programa + QStringLiteral(".versioninfo"),
                           QStringLiteral("[041604E4]\r\nModulo=Modulo%1\r\n").arg(Ordinal, 3, 10, QLatin1Char('0')).toUtf8());
        nUtil::DefinirArquivoPrograma(Programa);
        // Inside a helper a failed ASSERT leaves only the helper; the test that called it goes on.
        ASSERT_EQ(static_cast<int>(nUtilModulo::PegarModuloAtual()), Ordinal);
    }
    void TearDown() override { nUtil::DefinirArquivoPrograma(Anterior); }
    // Read when the fixture is constructed, before Modulo can change it, so TearDown restores the
    // real path.
    QString Anterior = nUtil::ArquivoPrograma();
};

TEST_F(nUtilAvisoModuloTest, KeyFieldsPerModule) {
    struct TCaso {
        int Modulo;
        QString C1, C2, I, F;
    } Casos[] = {
        {1, "CODIGOEMPRESA", "CODIGOESTAB", "DataLctoCtb_MAIORIGUAL;DataLctoBanc_MAIORIGUAL",
         "DataLctoCtb_MENORIGUAL;DataLctoBanc_MENORIGUAL"},
        {5, "", "",
         "DATATAREFA_MAIORIGUAL;DATAEMISSAODOCTO_MAIORIGUAL;DATASOLICDOCTO_MAIORIGUAL;COMPETCONTROLE_MAIORIGUAL;"
         "DATACUSTO_MAIORIGUAL;COMPETCUSTO_MAIORIGUAL;DATAIMPRESSAO_MAIORIGUAL;DATAENTRADANE_MAIORIGUAL;"
         "DATAREQ_MAIORIGUAL;DATAUSO_MAIORIGUAL",
         "DATATAREFA_MENORIGUAL;DATAEMISSAODOCTO_MENORIGUAL;DATASOLICDOCTO_MENORIGUAL;COMPETCONTROLE_MENORIGUAL;"
         "DATACUSTO_MENORIGUAL;COMPETCUSTO_MENORIGUAL;DATAIMPRESSAO_MENORIGUAL;DATAENTRADANE_MENORIGUAL;"
         "DATAREQ_MENORIGUAL;DATAUSO_MENORIGUAL"},
        {7, "CODIGOESCRIT", "",
         "DataMovFin_MAIORIGUAL;DataLcto_MAIORIGUAL;DataVctoCR_MAIORIGUAL;DataRctoCR_MAIORIGUAL;DataVctoCP_MAIORIGUAL;"
         "DataPgtoCP_MAIORIGUAL;DataEmissaoNS_MAIORIGUAL;DataServVar_MAIORIGUAL;CompetInicialValid_MAIORIGUAL;"
         "DataAcerto_MAIORIGUAL;DataLancamentoPagCab_MAIORIGUAL",
         "DataMovFin_MENORIGUAL;DataLcto_MENORIGUAL;DataVctoCR_MENORIGUAL;DataRctoCR_MENORIGUAL;DataVctoCP_MENORIGUAL;"
         "DataPgtoCP_MENORIGUAL;DataEmissaoNS_MENORIGUAL;DataServVar_MENORIGUAL;CompetFinalValid_MENORIGUAL;"
         "DataAcerto_MENORIGUAL;DataLancamentoPagCab_MENORIGUAL"},
        {52, "CODIGOESCRIT", "", "DTREFERENCIA_MAIORIGUAL", "DTREFERENCIA_MENORIGUAL"},
        {60, "", "", "", ""},
    };
    for (const TCaso& C : Casos) {
        Modulo(C.Modulo);
        // Declared inside the loop, so no name carries over from one module to the next.
        QString C1, C2, I, F;
        TnUtilAvisoServico::PegarNomeCampos(C1, C2, I, F);
        EXPECT_EQ(C1, C.C1) << C.Modulo;
        EXPECT_EQ(C2, C.C2) << C.Modulo;
        EXPECT_EQ(I, C.I) << C.Modulo;
        EXPECT_EQ(F, C.F) << C.Modulo;
    }
}

TEST_F(nUtilAvisoModuloTest, ValuesOfADataModuleComeFromTheFirstCandidateItAnswers) {
    Modulo(1);
    TDMValores DM;
    // Covers three kinds of answer: CODIGOEMPRESA is missing and EMPRESAs has a value, CODIGOESTAB
    // is known but null, and the date is stored under its name without a suffix.
    DM.Valores = {{"EMPRESAs", 12}, {"CODIGOESTAB", QVariant()}, {"DataLctoCtb", "01/03/2024"}};
    // Filled beforehand so that an output the method forgets to set shows up as "x".
    QString C1 = "x", C2 = "x", I = "x", F = "x";
    TnUtilAvisoServico::PegarValoresDMTexto(&DM, C1, C2, I, F);
    EXPECT_EQ(C1, QStringLiteral("12"));
    // A null answer ends the search and leaves the output empty.
    EXPECT_EQ(C2, QString());
    // A table module is asked the part before "_": both ends find "DataLctoCtb".
    EXPECT_EQ(I, QStringLiteral("01/03/2024"));
    EXPECT_EQ(F, QStringLiteral("01/03/2024"));
    // CODIGOEMPRESA gets no answer, so EMPRESAs is tried next. After the null answer of
    // CODIGOESTAB the search for the second code is over.
    EXPECT_EQ(DM.Pedidos.mid(0, 3), (QStringList{"CODIGOEMPRESA", "EMPRESAs", "CODIGOESTAB"}));
    EXPECT_TRUE(DM.Pedidos.contains(QStringLiteral("DataLctoCtb")));
    EXPECT_FALSE(DM.Pedidos.contains(QStringLiteral("DataLctoCtb_MAIORIGUAL")));
    // Not a data module: all empty.
    TObject Outro;
    TnUtilAvisoServico::PegarValoresDMTexto(&Outro, C1, C2, I, F);
    // C1 and both dates still held values from the first call, so this also proves that the
    // outputs are emptied.
    EXPECT_TRUE(C1.isEmpty() && C2.isEmpty() && I.isEmpty() && F.isEmpty());
}

class nUtilAvisoDialogoTest : public ::testing::Test {
protected:
    // The hook's lambda refers to locals of the test, so it must not stay installed after the test
    // has ended.
    void TearDown() override { nUtil::RespostaDialogoModal.Limpar(); }
    TnUtilAvisoServico Servico;
};

TEST_F(nUtilAvisoDialogoTest, TwoNoticesInOneDialogAndTheButtonChosen) {
    TnAvisos Avisos{{0, QStringLiteral("Primeiro"), u'2'}, {0, QStringLiteral("Segundo"), u'2'}};
    QString Legenda, Memo;
    // Each flag starts opposite to the expected value, so one that the hook never sets makes the
    // test fail.
    bool Negrito = false, Quebra = true, SoLeitura = false;
    QStringList Botoes;
    // The hook receives the finished form before it is shown, which lets the test read its
    // contents.
    nUtil::RespostaDialogoModal.Definir([&](TCustomForm* F, bool& Mostrar) -> Integer {
        auto* Form = dynamic_cast<TnMessageForm*>(F);
        Legenda = Form->Message()->Caption();
        Negrito = Form->Message()->Font()->Style().Contains(fsBold);
        Quebra = Form->Message()->WordWrap();
        auto* M = dynamic_cast<TMemo*>(Form->FindComponent(QStringLiteral("Memo")));
        // Without a memo the text stays empty and the flag false, so the checks below fail instead
        // of the test crashing.
        if (M != nullptr) {
            Memo = M->Text();
            SoLeitura = M->ReadOnly();
        }
        Botoes = Form->Legendas();
        // With Mostrar false the form is not shown and the returned number is taken as the answer.
        Mostrar = false;
        return 1;
    });
    // The hook's 1 comes back, not the default 0, so the result really is the answer given.
    EXPECT_EQ(Servico.ShowAvisos(Avisos, {QStringLiteral("Continuar"), QStringLiteral("Parar")}, 0), 1);
    // The label starts with a heading that the memo does not have; in both, a blank line separates
    // the notices.
    EXPECT_EQ(Legenda, QStringLiteral("Avisos:\r\n\r\nPrimeiro\r\n\r\nSegundo"));
    EXPECT_TRUE(Negrito);
    EXPECT_FALSE(Quebra);
    EXPECT_TRUE(SoLeitura);
    // Line breaks are brought to one form first, so the check does not depend on which one the
    // memo returns.
    EXPECT_EQ(Memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QStringLiteral("Primeiro\n\nSegundo"));
    EXPECT_EQ(Botoes.size(), 2);
}

TEST_F(nUtilAvisoDialogoTest, ClosingGivesMinusOneAndNoNoticesGiveTheDefaultWithoutADialog) {
    int Dialogos = 0;
    nUtil::RespostaDialogoModal.Definir([&](TCustomForm* F, bool& Mostrar) -> Integer {
        ++Dialogos;
        // Here the dialog does run, so the result has to come from closing it and not from the 0
        // returned below.
        Mostrar = true;
        // Bound to the form's window: without a desktop the dialog is answered unseen and freed,
        // and the close must not reach a later test's event loop.
        QTimer::singleShot(0, F->Widget(), [F] { F->Close(); });
        return 0;
    });
    // The default is 0, so -1 can only come from the closing.
    EXPECT_EQ(Servico.ShowAvisos({{0, QStringLiteral("X"), u'2'}}, {QStringLiteral("Continuar")}, 0), -1);
    EXPECT_EQ(Dialogos, 1);
    EXPECT_EQ(Servico.ShowAvisos({}, {QStringLiteral("Continuar")}, 7), 7);
    // A notice with an empty text counts as no notice: the default 3 comes back and no second
    // dialog is counted.
    EXPECT_EQ(Servico.ShowAvisos({{0, QString(), u'2'}}, {QStringLiteral("Continuar")}, 3), 3);
    EXPECT_EQ(Dialogos, 1);
}

class nUtilAvisoBancoTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Banco.DM->nSQLConnection->Open();
        if (GetParam()) {
            Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") +
                                                    Banco.Texto(QStringLiteral("{s}")).chopped(1));
        }
        // Of these six rows the March search for code 12 must find the first two. The second has
        // code 0, which applies to any code, and ends on 1 March, the first day of the period.
        // Each of the others fails on one point: code 13, dates in April, moment '1' or object
        // 124.
        Inserir(123, "2", 12, 0, Data(2024, 3, 10), Data(2024, 3, 20), "dentro");
        Inserir(123, "2", 0, 5, Data(2024, 2, 1), Data(2024, 3, 1), "codigo zero");
        Inserir(123, "2", 13, 0, Data(2024, 3, 1), Data(2024, 3, 31), "outro codigo");
        Inserir(123, "2", 12, 0, Data(2024, 4, 1), Data(2024, 4, 30), "abril");
        Inserir(123, "1", 12, 0, Data(2024, 3, 1), Data(2024, 3, 31), "outro momento");
        Inserir(124, "2", 12, 0, Data(2024, 3, 1), Data(2024, 3, 31), "outro objeto");
        // Counts opened queries only, so the inserts made by the tests do not disturb the numbers.
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& I) {
            if (I.Kind == TFDTraceKind::Open) {
                ++Consultas;
            }
        });
        // An inactive service returns no notices at all, so the tests have to switch it on.
        Servico.SetAtivarAviso(true);
    }
    // The values are matched by position and must follow the column order of CriarTabela. The
    // dates arrive as finished SQL literals and are therefore not quoted again.
    void Inserir(int Objeto, const char* Quando, int C1, int C2, const QString& I, const QString& F,
                 const char* Texto) {
        Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("insert into AVISO values (%1, %2, '%3', %4, %5, %6, %7, '%8')")
                                              .arg(static_cast<int>(nUtilModulo::PegarModuloAtual()) + 1)
                                              .arg(Objeto)
                                              .arg(QLatin1String(Quando))
                                              .arg(C1)
                                              .arg(C2)
                                              .arg(I, F, QLatin1String(Texto)));
    }
    QStringList Textos(const TnAvisos& A) {
        QStringList R;
        for (const TnAviso& X : A) {
            R << X.Mensagem;
        }
        // The query has no order by, so the texts are sorted to make the comparison independent of
        // row order.
        R.sort();
        return R;
    }
    // The second code is a blank, no condition, which is why the row with CODIGO2 = 5 is found as
    // well.
    TnAvisos Marco() {
        return Servico.PegarAvisosTexto(123, u'2', QStringLiteral("12"), QStringLiteral(" "),
                                        QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    }

    // Kept as a constant because one test drops the table and creates it again from the same text.
    static inline const QString CriarTabela =
        QStringLiteral("create table {s}AVISO (CODIGOMODULO integer, CODIGOOBJETO numeric(18,0), QUANDOAVISAR char(1), "
                       "CODIGO1 integer, CODIGO2 integer, DATAINICIAL date, DATAFINAL date, MENSAGENS varchar(200))");
    moduloteste::TBancoModulo Banco{GetParam(), {CriarTabela}};
    TnUtilAvisoServico Servico;
    int Consultas = 0;
};

TEST_P(nUtilAvisoBancoTest, NoticesOfTheCodesAndPeriodAreReadOnceAndCached) {
    EXPECT_EQ(Textos(Marco()), (QStringList{"codigo zero", "dentro"}));
    EXPECT_EQ(Consultas, 1);
    EXPECT_EQ(Textos(Marco()), (QStringList{"codigo zero", "dentro"}));
    // The second call with the same arguments returned the same texts without a query.
    EXPECT_EQ(Consultas, 1);
    // A nil answer is cached too.
    EXPECT_TRUE(Servico.PegarAvisosTexto(999, u'1', " ", " ", " ", " ").isEmpty());
    EXPECT_TRUE(Servico.PegarAvisosTexto(999, u'1', " ", " ", " ", " ").isEmpty());
    // Two calls for object 999 add one query, although the answer was empty.
    EXPECT_EQ(Consultas, 2);
    // One entry for the March search and one for the empty answer.
    EXPECT_EQ(Servico.QuantidadeCache(), 2);
    // An empty code 1: only the notices of code 0.
    EXPECT_EQ(Textos(Servico.PegarAvisosTexto(123, u'2', "", " ", "01/03/2024", "31/03/2024")),
              (QStringList{"codigo zero"}));
}

TEST_P(nUtilAvisoBancoTest, InactiveWorkerThreadAndFailingQueriesCacheNothing) {
    Servico.SetAtivarAviso(false);
    EXPECT_TRUE(Marco().isEmpty());
    Servico.SetAtivarAviso(true);
    // Starts with a notice in it, so an empty list afterwards shows that the thread's call really
    // returned nothing.
    TnAvisos DaThread{{0, QStringLiteral("x"), u'x'}};
    std::unique_ptr<QThread> T(QThread::create([&] { DaThread = Marco(); }));
    T->start();
    // The result may be read only after the thread has ended; the lambda also refers to locals of
    // this test.
    T->wait();
    EXPECT_TRUE(DaThread.isEmpty());
    // Neither the inactive service nor the worker thread reached the database.
    EXPECT_EQ(Consultas, 0);
    EXPECT_EQ(Servico.QuantidadeCache(), 0);

    // Makes the next query fail. Marco is expected to return an empty list and not to throw.
    Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("drop table AVISO"));
    EXPECT_TRUE(Marco().isEmpty());
    EXPECT_EQ(Servico.QuantidadeCache(), 0);
    // The schema prefix is dropped because the search path of this connection already leads to the
    // schema on PostgreSQL.
    Banco.DM->nSQLConnection->ExecSQL(QString(CriarTabela).replace(QStringLiteral("{s}"), QString()));
    Inserir(123, "2", 12, 0, Data(2024, 3, 1), Data(2024, 3, 31), "novo");
    // The arguments are those of the failed call, so finding the new row proves that the failure
    // left nothing in the cache.
    EXPECT_EQ(Textos(Marco()), (QStringList{"novo"}));
}

INSTANTIATE_TEST_SUITE_P(Bancos, nUtilAvisoBancoTest, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
