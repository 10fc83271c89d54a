// The report data model's once-per-process preparation: the file load with its processing window,
// the internal-use copies, the edition and reseller tables and the start-up compilation hook.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "platform/db/DB.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqTables.h"
#include "queryeditor/npq_DBX.h"
#include "runners/nDMDBXDataModel_U.h"
#include "tests/runners/Marcadores.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nFrmProcessamento_U.h"

namespace {

// The loaded model, the program's product and the hooks are process-wide, so each test starts from
// a reset model under the product "Produto01" and puts the shared state back when it ends.
class nDMDBXDataModelTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        Produto("Produto01");
        nDMDBXDataModel_U::ReiniciarCarregado();
    }
    void TearDown() override {
        // The files go first, while the test's product is still set: the model file's name
        // contains the product name (DataModelProduto01.ndm for "Produto01"), so after the product
        // is reset these calls would yield other paths.
        for (const QString& F : {nDMDBXDataModel_U::ArquivoModelo(), nDMDBXDataModel_U::ArquivoModeloTexto(),
                                 nDMDBXDataModel_U::ArquivoModeloBinario(), Biblioteca()}) {
            QFile::remove(F);
        }
        // The hooks installed by the tests capture local variables by reference. They must be
        // cleared here, or a later load in the same process would call into variables that no
        // longer exist.
        npqClass::SetReportLoadingFlag(nullptr);
        nDMDBXDataModel_U::DefinirCompilarInicio(nullptr);
        nUtil::GanchoNotificarEvento.Limpar();
        nDMDBXDataModel_U::ReiniciarCarregado();
        // The program path that was in force before SetUp comes back before the product is reset,
        // so the next reading of the product name is made against the real program.
        nUtil::DefinirArquivoPrograma(Anterior);
        nUtil::ReiniciarProduto();
        testutil::TScriptedFixture::TearDown();
    }

    // The running program's "ProductName".
    void Produto(const QString& ANome) {
        // The running program is replaced by a path in the temporary folder with a ".versioninfo"
        // text beside it. Only that text is written; the program file itself is not created.
        const QString Programa = testutil::TempPath(QStringLiteral("prog_modelo_") + ANome);
        testutil::WriteAll(Programa + QStringLiteral(".versioninfo"),
                           QStringLiteral("[041604E4]\r\nProductName=%1\r\n").arg(ANome).toUtf8());
        nUtil::ReiniciarProduto();
        nUtil::DefinirArquivoPrograma(Programa);
    }

    // Path of the reseller library in the program folder. The tests write it as an empty file, so
    // its presence is what brings in the reseller tables, not its content.
    static QString Biblioteca() {
        return QDir(rtl::ProgramFolder()).filePath(nDMDBXDataModel_U::BibliotecaRevenda());
    }

    // The model file: one table per (name, alias), each with a key field "CODIGO".
    static void GravarModelo(std::initializer_list<std::pair<const char*, const char*>> ATabelas) {
        // The file is written through a separate model object, so the one under test starts
        // without these tables and can get them only by loading the file.
        TnpqDBXDataModel Modelo;
        for (const auto& [Nome, Apelido] : ATabelas) {
            const Integer T = Modelo.CreateTable("nSQLConnection", Nome, Apelido);
            Modelo.Tables(T)->CreateField("CODIGO", "CODIGO", ftInteger, 10);
        }
        // A failed ASSERT leaves only this helper, not the calling test, which runs on with the
        // failure recorded. ASSERT macros also require the function to return void.
        ASSERT_TRUE(Modelo.SaveToFile(nDMDBXDataModel_U::ArquivoModelo()));
    }

    // Sets a file's modification time. ReadWrite keeps the existing content, but it would create a
    // missing file, so write the file before dating it.
    static void Datar(const QString& AArquivo, const QDateTime& AQuando) {
        QFile F(AArquivo);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(AQuando, QFileDevice::FileModificationTime));
    }

    // Looks a table up with the model's error display switched off, so that a test can check for a
    // missing alias itself. The flag is set to true afterwards, whatever it was before.
    TnpqTable* Tabela(TnDMDBXDataModel& DM, const QString& AApelido) {
        DM.npqDBXDataModel()->ShowError = false;
        TnpqTable* T = DM.npqDBXDataModel()->TableByAlias(AApelido);
        DM.npqDBXDataModel()->ShowError = true;
        return T;
    }

    // Initialised when the fixture object is constructed, which is before SetUp changes the
    // program path. Moving this assignment into SetUp after the call to Produto would save the
    // replaced path instead.
    QString Anterior = nUtil::ArquivoPrograma();
};

// Checks what the constructor alone sets up: CheckModel is not called, so no model file is needed
// here.
TEST_F(nDMDBXDataModelTest, SettingsOfTheModel) {
    TnDMDBXDataModel DM;
    TnpqDBXDataModel* M = DM.npqDBXDataModel();
    EXPECT_EQ(M->Name(), "npqDBXDataModel");
    EXPECT_EQ(M->Display()->FormatCurrency, "$#,0.00");
    EXPECT_EQ(M->Display()->FormatDate, "ddddd");
    EXPECT_EQ(M->Display()->FormatDateTime, "c");
    EXPECT_EQ(M->Display()->FormatFloat, "#,0.00");
    EXPECT_EQ(M->Display()->FormatTime, "t");
    EXPECT_TRUE(M->AutoJoin);
    EXPECT_FALSE(M->AliasAs);
    EXPECT_FALSE(M->AliasByTable);
    EXPECT_EQ(M->BooleanQuote, npqQuoteNone);
    EXPECT_EQ(M->DatabaseType(), npqDBX);
    EXPECT_EQ(M->DateFormat, "yyyy\"/\"mm\"/\"dd");
    EXPECT_EQ(M->DateQuote, "\"");
    EXPECT_EQ(M->NameQuote, npqQuoteDouble);
    EXPECT_EQ(M->StringQuote, npqQuoteSingle);
    EXPECT_TRUE(M->GroupBySelect);
    EXPECT_TRUE(M->OrderByAlias);
    EXPECT_TRUE(M->VerifyNames);
    EXPECT_EQ(M->JoinMethod, npqJoinFrom);
    EXPECT_EQ(M->DoGetDicionario(nullptr), nullptr);
}

// The file is read once, under the processing window, and the compilation runs once.
TEST_F(nDMDBXDataModelTest, LoadsOnceUnderTheProcessingWindow) {
    GravarModelo({{"CLIENTE", "Cliente"}, {"PRODUTO", "Produto"}});
    EXPECT_TRUE(nDMDBXDataModel_U::ArquivoModelo().endsWith("/DataModelProduto01.ndm"));
    std::vector<Integer> NiveisNaCarga;
    // The flag function is called during the load, so noting the window level here records both
    // how often a load took place and whether the window was open at that moment.
    npqClass::SetReportLoadingFlag([&] {
        NiveisNaCarga.push_back(nFrmProcessamento_U::NivelProcessamento());
        return true;
    });
    int Compilacoes = 0;
    nDMDBXDataModel_U::DefinirCompilarInicio([&] {
        // Level 0 means that the processing window has already closed when the compilation starts.
        EXPECT_EQ(nFrmProcessamento_U::NivelProcessamento(), 0);
        ++Compilacoes;
    });
    TnDMDBXDataModel DM;
    DM.CheckModel();
    // One entry with the value 1: a single load, made with one processing window open.
    EXPECT_EQ(NiveisNaCarga, std::vector<Integer>{1});
    EXPECT_EQ(nFrmProcessamento_U::NivelProcessamento(), 0);
    EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 2);
    EXPECT_EQ(Compilacoes, 1);

    // With the file gone a second load would raise, as the missing-file test shows. That this call
    // passes and the counters stay at 1 proves that the model in memory is used.
    QFile::remove(nDMDBXDataModel_U::ArquivoModelo());
    DM.CheckModel();
    EXPECT_EQ(NiveisNaCarga.size(), 1u);
    EXPECT_EQ(Compilacoes, 1);
    EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 2);
}

// A failed load must not count as done: the window is closed, the compilation is not run, and the
// next CheckModel on the same module reads the file that has appeared meanwhile.
TEST_F(nDMDBXDataModelTest, MissingFileRaisesAfterTheWindowClosesAndIsTriedAgain) {
    int Compilacoes = 0;
    nDMDBXDataModel_U::DefinirCompilarInicio([&] { ++Compilacoes; });
    TnDMDBXDataModel DM;
    try {
        DM.CheckModel();
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().contains("DataModelProduto01.ndm")) << E.Message().toStdString();
    }
    EXPECT_EQ(nFrmProcessamento_U::NivelProcessamento(), 0);
    EXPECT_EQ(Compilacoes, 0);

    GravarModelo({{"CLIENTE", "Cliente"}});
    DM.CheckModel();
    EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 1);
    EXPECT_EQ(Compilacoes, 1);
}

// The copies: only in internal-use mode, and only when one is missing or the text copy is older.
TEST_F(nDMDBXDataModelTest, DevelopmentCopies) {
    // Age of the text copy in relation to the model file; Ausente means that there is no text copy
    // at all.
    enum TTexto { Ausente, MaisVelho, MesmaData, MaisNovo };
    struct Caso {
        const char* Nome;
        bool UsoInterno;
        TTexto Texto;
        bool ComBinario;
        // Whether CheckModel is expected to write both copies again.
        bool Regravados;
    };
    // Outside internal use nothing is written, whatever the copies look like. Inside it, a missing
    // copy or a strictly older text is enough to rewrite both; an equal time counts as up to date.
    const Caso Casos[] = {
        {"outside internal use, none there", false, Ausente, false, false},
        {"outside internal use, older text", false, MaisVelho, true, false},
        {"no copies yet", true, Ausente, false, true},
        {"binary missing", true, MaisNovo, false, true},
        {"older text copy", true, MaisVelho, true, true},
        {"text as new as the model", true, MesmaData, true, false},
        {"newer text copy", true, MaisNovo, true, false},
    };
    // With the model dated one hour back, the text copy lies at 3660, 3600 or 3540 seconds before
    // now for older, same and newer. Even the newer one is thus in the past.
    const QDateTime Modelo = QDateTime::currentDateTime().addSecs(-3600);
    // Placeholder content for the copies: if it is still there after CheckModel, the text copy was
    // not rewritten.
    const QByteArray Antigo = "antigo";
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Without this reset only the first case would load the model, and the later ones would
        // check nothing, since the preparation runs once per process.
        nDMDBXDataModel_U::ReiniciarCarregado();
        for (const QString& F : {nDMDBXDataModel_U::ArquivoModeloTexto(), nDMDBXDataModel_U::ArquivoModeloBinario()}) {
            QFile::remove(F);
        }
        // The marker is held for one pass of the loop, so internal use does not carry over into
        // the next case; the assertion below confirms the mode before the model is touched.
        std::unique_ptr<runnerstest::TMarcador> Marcador;
        if (C.UsoInterno) {
            Marcador = std::make_unique<runnerstest::TMarcador>("uso.interno");
        }
        ASSERT_EQ(nUtil::EhUsoInterno(), C.UsoInterno);
        GravarModelo({{"CLIENTE", "Cliente"}});
        // Dating comes after saving, because writing the file sets its modification time to now.
        // The same holds for the text copy below.
        Datar(nDMDBXDataModel_U::ArquivoModelo(), Modelo);
        if (C.Texto != Ausente) {
            testutil::WriteAll(nDMDBXDataModel_U::ArquivoModeloTexto(), Antigo);
            Datar(nDMDBXDataModel_U::ArquivoModeloTexto(),
                  C.Texto == MaisVelho ? Modelo.addSecs(-60) : C.Texto == MesmaData ? Modelo : Modelo.addSecs(60));
        }
        if (C.ComBinario) {
            testutil::WriteAll(nDMDBXDataModel_U::ArquivoModeloBinario(), Antigo);
        }
        TnDMDBXDataModel DM;
        DM.CheckModel();
        const QString Texto = testutil::ReadAll(nDMDBXDataModel_U::ArquivoModeloTexto());
        if (C.Regravados) {
            EXPECT_TRUE(Texto.contains("CLIENTE")) << Texto.toStdString();
            // The binary copy is read back through a model of its own, which proves that it can be
            // loaded and holds the one table.
            TnpqDBXDataModel Binario;
            ASSERT_TRUE(Binario.LoadFromFile(nDMDBXDataModel_U::ArquivoModeloBinario()));
            EXPECT_EQ(Binario.TableCount(), 1);
        } else {
            // Nothing may appear or vanish: a copy that was absent stays absent, and an existing
            // text keeps its old content.
            EXPECT_EQ(QFileInfo::exists(nDMDBXDataModel_U::ArquivoModeloTexto()), C.Texto != Ausente);
            EXPECT_EQ(QFileInfo::exists(nDMDBXDataModel_U::ArquivoModeloBinario()), C.ComBinario);
            if (C.Texto != Ausente) {
                EXPECT_EQ(Texto, Antigo);
            }
        }
    }
}

TEST_F(nDMDBXDataModelTest, RealEstateEditionFieldsOfMunicipio) {
    struct Caso {
        const char* Produto;
        bool ComMunicipio;
        bool Campos;
    };
    // Both conditions are needed: the extra fields come only with the product "Produto02" and a
    // table aliased "Municipio". The other two cases each drop one of them.
    for (const Caso& C : {Caso{"Produto02", true, true}, Caso{"Produto01", true, false}, Caso{"Produto02", false, false}}) {
        SCOPED_TRACE(std::string(C.Produto) + (C.ComMunicipio ? " with Municipio" : " without"));
        Produto(C.Produto);
        nDMDBXDataModel_U::ReiniciarCarregado();
        if (C.ComMunicipio) {
            GravarModelo({{"MUNICIPIO", "Municipio"}});
        } else {
            GravarModelo({{"CLIENTE", "Cliente"}});
        }
        TnDMDBXDataModel DM;
        DM.CheckModel();
        // The file name depends on the product, and TearDown removes only the file of the product
        // set last. Each pass therefore deletes its own.
        QFile::remove(nDMDBXDataModel_U::ArquivoModelo());
        if (!C.ComMunicipio) {
            // Without the table there is nothing to extend, and none is created for it: the count
            // stays at 1.
            EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 1);
            continue;
        }
        TnpqTable* T = Tabela(DM, "Municipio");
        ASSERT_NE(T, nullptr);
        if (!C.Campos) {
            EXPECT_EQ(T->FieldCount(), 1);
            continue;
        }
        // One field from the file, CODIGO at index 0, plus the two added ones at 1 and 2.
        ASSERT_EQ(T->FieldCount(), 3);
        for (const auto& [I, Nome] : {std::pair{1, "NomeMunic"}, std::pair{2, "CodigoMunic"}}) {
            TnpqField* F = T->Fields(I);
            EXPECT_EQ(F->FieldName(), Nome);
            EXPECT_EQ(F->FieldAlias(), Nome);
            EXPECT_EQ(F->DataType(), ftString);
            EXPECT_EQ(F->DataSize(), 100);
        }
    }
}

TEST_F(nDMDBXDataModelTest, ResellerTablesWithTheLibrary) {
    // Aliases and table names are crossed on purpose: "Cliente" is the alias of PERCLIENTE, while
    // the table CLIENTE is aliased "ClienteBase". A lookup by the wrong one of the two shows up in
    // the field checks below.
    GravarModelo({{"PERCLIENTE", "Cliente"}, {"CLIENTE", "ClienteBase"}, {"ESCRITORIO", "Escritorio"}});
    testutil::WriteAll(Biblioteca(), "");
    TnDMDBXDataModel DM;
    DM.CheckModel();
    TnpqModel* M = DM.npqDBXDataModel();
    // Three tables from the file plus the two reseller tables, "Perrevenda" and
    // "Perrevendaservico".
    EXPECT_EQ(M->TableCount(), 5);

    TnpqTable* Revenda = Tabela(DM, "Perrevenda");
    ASSERT_NE(Revenda, nullptr);
    EXPECT_EQ(Revenda->TableName(), "PERREVENDA");
    EXPECT_EQ(Revenda->DatabaseName(), "nSQLConnection");
    ASSERT_EQ(Revenda->FieldCount(), 20);
    // Expected properties of one field. Esquerda false means the alignment a plain field has by
    // default, not a particular alignment.
    struct Esperado {
        Integer Indice;
        const char* Nome;
        TFieldType Tipo;
        Integer Tamanho;
        const char* Caption;
        Integer Posicao;
        bool Chave, Esquerda, Nulo;
        TnTipoControle Controle;
    };
    // CODIGO was created without a position or an alignment, so it supplies the default values
    // that the reseller fields are compared with.
    const TnpqField* Padrao = Tabela(DM, "ClienteBase")->Fields(0);
    // A sample of the 20 fields. In these rows the position equals the index, except for the key
    // at index 0, which keeps the default position.
    const Esperado Campos[] = {
        {0, "CODIGOREVENDA", ftInteger, 10, "Revenda", Padrao->Position(), true, false, false, ntcEdit},
        {3, "ENDERECOREVENDA", ftString, 40, "Endereço", 3, false, true, false, ntcEdit},
        {8, "CODIGOMUNIC", ftSmallint, 4, "Município", 8, false, false, false, ntcLinkEdit},
        {10, "DDD", ftSmallint, 4, "DDD", 10, false, false, false, ntcEdit},
        {15, "EMAIL", ftString, 100, "E-Mail", 15, false, true, true, ntcActEmail},
        {19, "DATABAIXA", ftDate, 10, "Data Baixa", 19, false, false, true, ntcActData},
    };
    for (const Esperado& E : Campos) {
        SCOPED_TRACE(E.Nome);
        TnpqField* F = Revenda->Fields(E.Indice);
        EXPECT_EQ(F->FieldName(), E.Nome);
        EXPECT_EQ(F->FieldAlias(), E.Nome);
        EXPECT_EQ(F->DataType(), E.Tipo);
        EXPECT_EQ(F->DataSize(), E.Tamanho);
        EXPECT_EQ(F->GetCaption(), QString::fromUtf8(E.Caption));
        EXPECT_EQ(F->Position(), E.Posicao);
        EXPECT_EQ(F->IsKey(), E.Chave);
        EXPECT_EQ(F->Alignment(), E.Esquerda ? taLeftJustify : Padrao->Alignment());
        EXPECT_EQ(F->IsNullable(), E.Nulo);
        EXPECT_EQ(F->CtrlType(), E.Controle);
    }

    TnpqTable* Servico = Tabela(DM, "Perrevendaservico");
    ASSERT_NE(Servico, nullptr);
    ASSERT_EQ(Servico->FieldCount(), 4);
    EXPECT_EQ(Servico->Fields(2)->FieldName(), "DATAINICIOREVENDASERVICO");
    EXPECT_TRUE(Servico->Fields(2)->IsKey());
    EXPECT_EQ(Servico->Fields(2)->Alignment(), taLeftJustify);
    EXPECT_EQ(Servico->Fields(3)->DataType(), ftFMTBcd);
    EXPECT_EQ(Servico->Fields(3)->DataSize(), 2);

    // The link field is the same in both tables but for its position: 45 in "Cliente" and 8 in
    // "Escritorio".
    for (const auto& [Apelido, Posicao] : {std::pair{"Cliente", 45}, std::pair{"Escritorio", 8}}) {
        SCOPED_TRACE(Apelido);
        TnpqField* F = Tabela(DM, Apelido)->FieldByAlias("CODIGOREVENDA");
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->GetCaption(), "Revenda");
        EXPECT_EQ(F->Position(), Posicao);
        EXPECT_EQ(F->DataType(), ftInteger);
    }
    // The table named after the alias (not the one aliased so) gets the plain link field.
    TnpqField* Base = Tabela(DM, "ClienteBase")->FieldByAlias("CodigoRevenda");
    ASSERT_NE(Base, nullptr);
    EXPECT_EQ(Base->FieldAlias(), "CodigoRevenda");
    EXPECT_EQ(Base->DataSize(), 10);
}

// A table that already exists is extended, not duplicated: its own CODIGO plus the 20 reseller
// fields make 21. The second table counted is the service table, which is still added.
TEST_F(nDMDBXDataModelTest, ExistingResellerTableGetsTheFieldsAndNoTwin) {
    GravarModelo({{"PERREVENDA", "Perrevenda"}});
    testutil::WriteAll(Biblioteca(), "");
    TnDMDBXDataModel DM;
    DM.CheckModel();
    EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 2);
    TnpqTable* Revenda = Tabela(DM, "Perrevenda");
    ASSERT_NE(Revenda, nullptr);
    EXPECT_EQ(Revenda->FieldCount(), 21);
    EXPECT_NE(Revenda->FieldByAlias("DATABAIXA"), nullptr);
}

// The counterpart of the library tests: the same aliases without the library file keep their
// single field. It relies on TearDown having removed the file that another test wrote.
TEST_F(nDMDBXDataModelTest, NoResellerLibraryNoResellerTables) {
    GravarModelo({{"CLIENTE", "Cliente"}, {"ESCRITORIO", "Escritorio"}});
    TnDMDBXDataModel DM;
    DM.CheckModel();
    EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 2);
    EXPECT_EQ(Tabela(DM, "Cliente")->FieldCount(), 1);
    EXPECT_EQ(Tabela(DM, "Escritorio")->FieldCount(), 1);
}

TEST_F(nDMDBXDataModelTest, FailingCompilationIsReportedAndSwallowed) {
    GravarModelo({{"CLIENTE", "Cliente"}});
    struct Evento {
        bool Inicio;
        Integer Valor;
        QString Texto;
        Byte Tipo;
    };
    std::vector<Evento> Eventos;
    // Keeps the arguments that the test checks and drops the sender and the last one.
    nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
        [&](TObject*, bool I, Integer V, const QString& T, Byte K, Int64) { Eventos.push_back({I, V, T, K}); }));
    // An exception from the start-up compilation must not reach the caller of CheckModel; it
    // becomes a single notification instead.
    nDMDBXDataModel_U::DefinirCompilarInicio([] { throw Exception("falhou a dll"); });
    TnDMDBXDataModel DM;
    EXPECT_NO_THROW(DM.CheckModel());
    ASSERT_EQ(Eventos.size(), 1u);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 1);
    // Only the start is compared, since further text may follow the message and its line break.
    EXPECT_TRUE(Eventos[0].Texto.startsWith("falhou a dll\r\n")) << Eventos[0].Texto.toStdString();
    EXPECT_EQ(Eventos[0].Tipo, 9);
    // The model was loaded before the compilation failed and remains usable.
    EXPECT_EQ(DM.npqDBXDataModel()->TableCount(), 1);
}

}  // namespace
