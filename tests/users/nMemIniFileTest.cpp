// Per-user settings in CFGUSUARIO on embedded Firebird and PostgreSQL: keys, chunked storage,
// the reading rules of stored texts, saving and its failures, the idle connection, and the core
// ini hooks.
#include <gtest/gtest.h>

#include <QVariant>
#include <memory>

#include "core/nTimer_U.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilModulo.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "users/nMemIniFile.h"

namespace {

// Checks the section keys, the text parser and the ini class that keeps user settings in database
// rows. A value written through TnMemIniFile goes into a cache that all ini objects share;
// UpdateFile turns each changed section into rows of up to 4,000 characters, and Clear empties the
// cache so that the next read queries the rows again. The key and parser tests need no database.
// The others share a fixture that sets the user, fetches the repository and counts what its
// connection does, so its setup must run in that order.
TEST(nMemIniFileChave, CaseOfAToZIsIgnoredAndUnitsAbove127BecomeAQuestionMark) {
    EXPECT_EQ(TRepCfgUsuario::ChaveSecao(QStringLiteral("Selecao")), 2630925072u);
    EXPECT_EQ(TRepCfgUsuario::ChaveSecao(QStringLiteral("SELECAO")), 2630925072u);
    // Two accented letters give two question marks, one for each, so different accented names can
    // end in the same key.
    EXPECT_EQ(TRepCfgUsuario::ChaveSecao(QStringLiteral("Seleção")), TRepCfgUsuario::ChaveSecao(QStringLiteral("SELE??O")));
    // Dropping the accents is not the same as folding them: a section written without them is
    // another section.
    EXPECT_NE(TRepCfgUsuario::ChaveSecao(QStringLiteral("Seleção")), 2630925072u);
    // Only a to z are folded.
    EXPECT_EQ(TRepCfgUsuario::ChaveSecao(QStringLiteral("ç")), TRepCfgUsuario::ChaveSecao(QStringLiteral("Ç")));
}

// CarregarTexto gets one whole stored text per case, as if the chunks had been joined already.
TEST(nMemIniFileTexto, StoredTextsAreReadByTheirRules) {
    struct TCaso {
        QString Texto;
        QList<std::pair<QString, QString>> Esperado;
    } Casos[] = {
        {QStringLiteral("A=1\r\nB= 2 \r\n"), {{"A", "1"}, {"B", "2"}}},
        // Each "="-separated part of a value is trimmed.
        {QStringLiteral("F=x = y\r\n"), {{"F", "x=y"}}},
        // The identifier is taken as written; a piece ending in "=" is an empty value.
        {QStringLiteral(" K =v\r\nE=\r\n"), {{" K ", "v"}, {"E", ""}}},
        // A later piece replaces; a piece without "=" is ignored.
        {QStringLiteral("A=1\r\nsolto\r\nA=2\r\n"), {{"A", "2"}}},
        // Older rows: blank-separated pieces.
        {QStringLiteral("A=1 B=2"), {{"A", "1"}, {"B", "2"}}},
        // Without line breaks, an xml entry stays whole.
        {QStringLiteral("G=<?xml version=\"1.0\"?><a b=\"1\"/>"), {{"G", "<?xml version=\"1.0\"?><a b=\"1\"/>"}}},
        {QStringLiteral("  \r\n "), {}},
    };
    for (const TCaso& C : Casos) {
        TCfgUsuario Cfg;
        Cfg.CarregarTexto(C.Texto);
        // Comparing the count first catches identifiers that should not be there: "A=1", "solto"
        // and "A=2" must leave one entry, not two or three.
        ASSERT_EQ(Cfg.Ordem.size(), C.Esperado.size()) << C.Texto.toStdString();
        for (const auto& [Ident, Valor] : C.Esperado) {
            // The marker tells a missing identifier from an empty value, which "E=" must give.
            EXPECT_EQ(Cfg.CONTEUDO.value(Ident, QStringLiteral("<absent>")), Valor) << C.Texto.toStdString();
        }
        // Loading must not mark the section as changed, since Changed stands for content still to
        // be saved.
        EXPECT_FALSE(Cfg.Changed);
    }
}

// The match ignores case and also finds the word inside a longer identifier, as in SENHABANCO or
// UserPassword.
TEST(nMemIniFileTrace, SecretIdentifiers) {
    for (const char* S : {"Senha", "SENHABANCO", "UserPassword", "token_api"}) {
        EXPECT_TRUE(nMemIniFile::EhIdentSecreto(QString::fromLatin1(S))) << S;
    }
    EXPECT_FALSE(nMemIniFile::EhIdentSecreto(QStringLiteral("Largura")));
}

// The parameter picks the database: false is Firebird, true is PostgreSQL, where the table lies in
// a schema of its own.
class nMemIniFileBancoTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Inserir writes the same 7, so rows planted by hand belong to the user whose settings are
        // read.
        Banco.DM->SetCodigoUsuario(7);
        Banco.DM->nSQLConnection->Open();
        if (GetParam()) {
            Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") + Esquema());
        }
        Rep = nMemIniFile::PegarRepCfgUsuario();
        if (GetParam()) {
            // The repository works on its own connection, so the search path set above does not
            // reach it.
            TnSQLConnection* C = Rep->Conexao();
            const QString Set = QStringLiteral("set search_path to ") + Esquema();
            // A search path lasts for one session, and this connection is closed when idle and
            // opened again later, so the path is set after each connect. The captures are copies
            // because the locals of SetUp are gone by then.
            C->AfterConnect = [C, Set](TObject*) { C->ExecSQL(Set); };
        }
        // Set before the repository first connects, so that this first opening is counted as well.
        Rep->Conexao()->SetTrace([this](const TFDTraceInfo& I) {
            if (I.Kind == TFDTraceKind::Connect) {
                ++Conexoes;
            } else if (I.Kind == TFDTraceKind::Open) {
                ++Consultas;
            }
        });
    }
    // Deleting the repository gives the next test an empty cache and a new connection. It happens
    // while Banco still exists, because the fixture's members are destroyed after TearDown.
    void TearDown() override { delete nMemIniFile::RepCfgUsuarioAtual(); }

    // Texto replaces {s} by the schema prefix used in the create table statement; the last
    // character, the dot before the table name, is cut off.
    QString Esquema() const { return Banco.Texto(QStringLiteral("{s}")).chopped(1); }

    // (SEQ, length of CONTEUDO) of the section's rows, and the first row's identifying columns.
    QList<std::pair<int, int>> Linhas(const QString& Secao, QVariantList* Identificacao = nullptr) {
        // The filter is the section key alone, so rows stored under another user or module would
        // show up too.
        TDataSet* D = nUtilDB::AbrirSQLParams(
            QStringLiteral("select * from CFGUSUARIO where CODIGOOBJETO = %1 order by SEQ")
                .arg(TRepCfgUsuario::ChaveSecao(Secao)),
            nullptr);
        QList<std::pair<int, int>> R;
        for (; !D->Eof(); D->Next()) {
            R.append({D->FieldByName(QStringLiteral("SEQ"))->AsInteger(),
                      static_cast<int>(D->FieldByName(QStringLiteral("CONTEUDO"))->AsString().size())});
            if (Identificacao != nullptr && Identificacao->isEmpty()) {
                for (const char* Campo : {"CODIGOPRODUTO", "CODIGOMODULO", "CODIGOUSUARIO", "CODIGOOBJETO", "NOMEOBJETO"}) {
                    // Keys are unsigned 32-bit numbers, and one such as 2630925072 does not fit a
                    // signed int, hence the 64-bit read.
                    const TField* F = D->FieldByName(QString::fromLatin1(Campo));
                    *Identificacao << (QLatin1String(Campo) == QLatin1String("NOMEOBJETO") ? QVariant(F->AsString())
                                                                                         : QVariant(static_cast<qlonglong>(F->AsLargeInt())));
                }
            }
        }
        nUtilDB::LiberarDataSet(D);
        return R;
    }
    // Writes past the repository, so the cache learns of the row only when it loads the section.
    // NOMEOBJETO stays null, and the module is stored as its ordinal plus one.
    void Inserir(const QString& Secao, int Seq, const QString& Conteudo) {
        Banco.DM->nSQLConnection->ExecSQL(
            QStringLiteral("insert into CFGUSUARIO (CODIGOPRODUTO, CODIGOMODULO, CODIGOUSUARIO, CODIGOOBJETO, SEQ, "
                           "CONTEUDO) values (:P, :M, :U, :O, :S, :C)"),
            {static_cast<int>(nUtil::PegarProduto()), static_cast<int>(nUtilModulo::PegarModuloAtual()) + 1, 7,
             static_cast<qlonglong>(TRepCfgUsuario::ChaveSecao(Secao)), Seq, Conteudo});
    }

    // The column sizes matter to the tests: 4,000 characters is the size of a full chunk, and the
    // 30 of NOMEOBJETO is what makes the failing save fail.
    moduloteste::TBancoModulo Banco{
        GetParam(),
        {GetParam() ? QStringLiteral("create table {s}CFGUSUARIO (CODIGOPRODUTO integer, CODIGOMODULO integer, "
                                     "CODIGOUSUARIO integer, CODIGOOBJETO numeric(18,0), SEQ integer, "
                                     "CONTEUDO varchar(4000), NOMEOBJETO varchar(30))")
                    : QStringLiteral("create table CFGUSUARIO (CODIGOPRODUTO integer, CODIGOMODULO integer, "
                                     "CODIGOUSUARIO integer, CODIGOOBJETO numeric(18,0), SEQ integer, "
                                     "CONTEUDO varchar(4000) character set UTF8, NOMEOBJETO varchar(30) character set UTF8)")}};
    TRepCfgUsuario* Rep = nullptr;
    int Conexoes = 0;
    int Consultas = 0;
};

TEST_P(nMemIniFileBancoTest, ASaveStoresChunksOfOneSectionAndReadsThemBackEqual) {
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    const QString Valor = QString(7997, u'v');  // "L=" + value + CR LF: 8,001 characters
    Ini.WriteString(QStringLiteral("Grade"), QStringLiteral("L"), Valor);
    Ini.UpdateFile();
    QVariantList Id;
    // The 8,001 characters split into 4,000 + 4,000 + 1, with SEQ counting from 1. The last row
    // holds nothing but the line feed that ends the entry.
    EXPECT_EQ(Linhas(QStringLiteral("Grade"), &Id), (QList<std::pair<int, int>>{{1, 4000}, {2, 4000}, {3, 1}}));
    ASSERT_EQ(Id.size(), 5);
    EXPECT_EQ(Id[0].toInt(), static_cast<int>(nUtil::PegarProduto()));
    EXPECT_EQ(Id[1].toInt(), static_cast<int>(nUtilModulo::PegarModuloAtual()) + 1);
    EXPECT_EQ(Id[2].toInt(), 7);
    EXPECT_EQ(Id[3].toLongLong(), static_cast<qlonglong>(TRepCfgUsuario::ChaveSecao(QStringLiteral("Grade"))));
    EXPECT_EQ(Id[4].toString(), QStringLiteral("Grade"));

    // Without this the read would be answered from the cache and would not prove that the rows are
    // joined correctly.
    Ini.Clear();
    EXPECT_EQ(Ini.ReadString(QStringLiteral("GRADE"), QStringLiteral("L"), QString()), Valor);
    // A second save replaces the rows instead of adding to them.
    Ini.WriteString(QStringLiteral("Grade"), QStringLiteral("L"), QStringLiteral("1"));
    Ini.UpdateFile();
    // "L=1" with CR LF is 5 characters, so one row is enough and the former rows 2 and 3 must be
    // gone.
    EXPECT_EQ(Linhas(QStringLiteral("Grade")), (QList<std::pair<int, int>>{{1, 5}}));
}

TEST_P(nMemIniFileBancoTest, ABlankChunkIsStoredSoNeighbouringEntriesDoNotMerge) {
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    // "A=" + 3997 x + CR | LF + 3999 blanks | "B=2" CR LF: the second chunk holds only LF and blanks.
    const QString IdentB = QString(3999, u' ') + u'B';
    Ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QString(3997, u'x'));
    Ini.WriteString(QStringLiteral("S"), IdentB, QStringLiteral("2"));
    Ini.UpdateFile();
    // If the blank row were skipped, the joined text would run from the CR after the x straight
    // into "B=2", losing the line feed and the blanks that belong to the second identifier.
    EXPECT_EQ(Linhas(QStringLiteral("S")).size(), 3);
    Ini.Clear();
    EXPECT_EQ(Ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()), QString(3997, u'x'));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("S"), IdentB, QString()), QStringLiteral("2"));
}

TEST_P(nMemIniFileBancoTest, ASectionOver400000CharactersIsCutAndItsRowsAbove100Deleted) {
    // Rows 1 to 100 hold 4,000 characters each, exactly 400,000. Row 1 starts with the 5
    // characters of "A=1" and its line break; the run of z has no "=" and so yields no entry.
    for (int Seq = 1; Seq <= 102; ++Seq) {
        Inserir(QStringLiteral("Grande"), Seq, Seq == 1 ? QStringLiteral("A=1\r\n") + QString(3995, u'z')
                                                        : (Seq == 101 ? QStringLiteral("\r\nB=2\r\n") : QString(4000, u'z')));
    }
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Grande"), QStringLiteral("A"), QString()), QStringLiteral("1"));
    // B starts in row 101, behind the cut, so the default comes back.
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Grande"), QStringLiteral("B"), QStringLiteral("-")), QStringLiteral("-"));
    // Rows 101 and 102 were deleted by reading alone; UpdateFile was not called.
    EXPECT_EQ(Linhas(QStringLiteral("Grande")).size(), 100);
}

TEST_P(nMemIniFileBancoTest, ValuesComeBackByTheReadingRules) {
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    const QString S = QStringLiteral("Form1");
    Ini.WriteString(S, QStringLiteral("largura"), QStringLiteral("120"));
    Ini.WriteString(S, QStringLiteral("Vazio"), QStringLiteral("   "));
    Ini.WriteString(S, QStringLiteral("Borda"), QStringLiteral("  a b  "));
    Ini.WriteString(S, QStringLiteral("Filtro"), QStringLiteral("X = 1"));
    // The line break inside the value will split it on reading: the stored text has "Linhas=um" on
    // one line and "C=3" on the next, which then counts as an entry of its own.
    Ini.WriteString(S, QStringLiteral("Linhas"), QStringLiteral("um\r\nC=3"));
    // Before any save the cache answers as written.
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("Borda"), QString()), QStringLiteral("  a b  "));
    // Section names ignore case but identifiers do not: "largura" was written, so "Largura" gives
    // the default.
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("Largura"), QStringLiteral("d")), QStringLiteral("d"));
    // A true answer here does not mean that ReadString will find the identifier; the line above
    // got the default for the same spelling.
    EXPECT_TRUE(Ini.ValueExists(S, QStringLiteral("Largura")));
    // A value of blanks alone counts as empty and gives the default, even before it has been
    // saved.
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("Vazio"), QStringLiteral("d")), QStringLiteral("d"));
    Ini.UpdateFile();
    // From here on the values come from the stored text, so the trimming rules apply to what was
    // returned as written before.
    Ini.Clear();
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("largura"), QString()), QStringLiteral("120"));
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("Borda"), QString()), QStringLiteral("a b"));
    // "X = 1" is split at its "=", both parts are trimmed and joined again, which gives "X=1".
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("Filtro"), QString()), QStringLiteral("X=1"));
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("Linhas"), QString()), QStringLiteral("um"));
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("C"), QString()), QStringLiteral("3"));
    EXPECT_EQ(Ini.ReadInteger(S, QStringLiteral("largura"), 0), 120);
    TStringList L;
    Ini.ReadSectionValues(S, L);
    EXPECT_TRUE(L.IndexOf(QStringLiteral("Borda=a b")) >= 0);
}

TEST_P(nMemIniFileBancoTest, ObjectsShareTheStoreAndClearOrEraseActAtOnce) {
    TnMemIniFile A(QStringLiteral("a.ini"));
    // The file name does not separate the objects: both work on the same sections.
    TnMemIniFile B(QStringLiteral("outro/b.ini"));
    A.WriteString(QStringLiteral("Comum"), QStringLiteral("X"), QStringLiteral("1"));
    EXPECT_EQ(B.ReadString(QStringLiteral("comum"), QStringLiteral("X"), QString()), QStringLiteral("1"));
    B.WriteString(QStringLiteral("SoB"), QStringLiteral("Y"), QStringLiteral("2"));
    // A's UpdateFile saves B's section too.
    A.UpdateFile();
    EXPECT_EQ(Linhas(QStringLiteral("SoB")).size(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("Comum")).size(), 1);

    A.WriteString(QStringLiteral("Comum"), QStringLiteral("X"), QStringLiteral("9"));
    // Throws away the unsaved 9 that A wrote, because the cache is shared; A then reads the saved
    // 1 from the database.
    B.Clear();
    EXPECT_EQ(A.ReadString(QStringLiteral("Comum"), QStringLiteral("X"), QString()), QStringLiteral("1"));

    // Deletes the rows at once, without waiting for UpdateFile, and B loses the section as well.
    A.EraseSection(QStringLiteral("SoB"));
    EXPECT_TRUE(Linhas(QStringLiteral("SoB")).isEmpty());
    EXPECT_EQ(B.ReadString(QStringLiteral("SoB"), QStringLiteral("Y"), QStringLiteral("d")), QStringLiteral("d"));
    // SectionExists answers true even for a name that was never written.
    EXPECT_TRUE(B.SectionExists(QStringLiteral("Nunca")));

    TStringList L;
    // These four methods raise an exception instead of returning an empty list, so a caller cannot
    // take the result for a store without sections.
    EXPECT_EQ(bancoteste::ErroDe([&] { A.GetStrings(L); }), QStringLiteral("Exception: TnMemIniFile.GetStrings Não implementado"));
    EXPECT_EQ(bancoteste::ErroDe([&] { A.SetStrings(L); }), QStringLiteral("Exception: TnMemIniFile.SetStrings Não implementado"));
    EXPECT_EQ(bancoteste::ErroDe([&] { A.ReadSubSections(QStringLiteral("x"), L, true); }),
              QStringLiteral("Exception: TnMemIniFile.ReadSubSections Não implementado"));
    EXPECT_EQ(bancoteste::ErroDe([&] { A.ReadSections(L); }), QStringLiteral("Exception: TnMemIniFile.ReadSections Não implementado"));
}

TEST_P(nMemIniFileBancoTest, AFailingSaveKeepsItsSectionChangedAndTheOthersSaved) {
    // NOMEOBJETO holds 30 characters: a longer section name makes every insert of it fail.
    const QString Ruim = QStringLiteral("SecaoComUmNomeLongoDemaisParaAColuna");
    QString Boa;
    for (int I = 0; Boa.isEmpty(); ++I) {
        const QString N = QStringLiteral("Boa%1").arg(I);
        // Picks the first of Boa0, Boa1 and so on whose key is below that of Ruim, so that a save
        // going through the sections in ascending key order reaches it before the failure.
        if (TRepCfgUsuario::ChaveSecao(N) < TRepCfgUsuario::ChaveSecao(Ruim)) {
            Boa = N;
        }
    }
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    Ini.WriteString(Boa, QStringLiteral("A"), QStringLiteral("1"));
    Ini.WriteString(Ruim, QStringLiteral("A"), QStringLiteral("1"));
    // Rows stored earlier for the failing section survive: delete and inserts are one transaction.
    Inserir(Ruim, 1, QStringLiteral("Velho=1\r\n"));
    EXPECT_ANY_THROW(Ini.UpdateFile());
    EXPECT_EQ(Linhas(Boa).size(), 1);
    // The one row left is the old one: its delete was undone together with the failed insert.
    EXPECT_EQ(Linhas(Ruim).size(), 1);
    // Staying changed keeps the section due for a later UpdateFile, while the saved one is not due
    // again.
    EXPECT_TRUE(Rep->GetCfgUsuario(Ruim)->Changed);
    EXPECT_FALSE(Rep->GetCfgUsuario(Boa)->Changed);
}

TEST_P(nMemIniFileBancoTest, EachSectionIsQueriedOnceAndAnXmlTextSurvivesASave) {
    // One row without a line break, so it is first read by the rule that keeps an xml entry whole.
    Inserir(QStringLiteral("Xml"), 1, QStringLiteral("G=<?xml version=\"1.0\"?><a b=\"1\"/>"));
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    for (int I = 0; I < 3; ++I) {
        Ini.ReadString(QStringLiteral("Xml"), QStringLiteral("G"), QString());
    }
    // Three reads of one section cost one query; the other two are answered from the cache.
    EXPECT_EQ(Consultas, 1);
    // The second entry makes the saved text one with line breaks, so the xml is now read by the
    // other rule. It survives because no blanks stand next to its "=" signs.
    Ini.WriteString(QStringLiteral("Xml"), QStringLiteral("H"), QStringLiteral("2"));
    Ini.UpdateFile();
    Ini.Clear();
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Xml"), QStringLiteral("G"), QString()),
              QStringLiteral("<?xml version=\"1.0\"?><a b=\"1\"/>"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Xml"), QStringLiteral("H"), QString()), QStringLiteral("2"));
}

TEST_P(nMemIniFileBancoTest, TheIdleConnectionClosesAndABurstOpensItOnce) {
    EXPECT_EQ(Rep->Timer()->Name(), QStringLiteral("RepCfgUsuarioTimer"));
    EXPECT_EQ(Rep->Timer()->Interval(), 5000u);
    TnMemIniFile Ini(QStringLiteral("a.ini"));
    for (int I = 0; I < 5; ++I) {
        Ini.WriteString(QStringLiteral("R%1").arg(I), QStringLiteral("A"), QStringLiteral("1"));
    }
    Ini.UpdateFile();
    // Five sections are read and saved over a single opening of the connection.
    EXPECT_EQ(Conexoes, 1);
    EXPECT_TRUE(Rep->Timer()->Enabled());
    // Called directly instead of waiting the 5 seconds of the timer.
    Rep->FecharConexaoOciosa();
    EXPECT_FALSE(Rep->Conexao()->Connected());
    EXPECT_FALSE(Rep->Timer()->Enabled());
    Ini.ReadString(QStringLiteral("Outra"), QStringLiteral("A"), QString());
    EXPECT_TRUE(Rep->Conexao()->Connected());
    // Using the connection again starts the timer anew, so it will be closed after the next idle
    // spell too.
    EXPECT_TRUE(Rep->Timer()->Enabled());
    EXPECT_EQ(Conexoes, 2);
}

TEST_P(nMemIniFileBancoTest, CoreIniHelpersHandOutTheStoresObjectsOnlyWhenTheOptionIsOn) {
    // The hooks are global and outlive the test. A destructor clears them even when an ASSERT
    // leaves the test early, and as the first local it runs after the ini objects are freed.
    struct TRestaurar {
        ~TRestaurar() {
            nUtilArquivo::GanchoCriarMemIniFile.Limpar();
            nUtilArquivo::GanchoEhMemIniFile.Limpar();
            nUtilArquivo::GanchoLimparRepCfgUsuario.Limpar();
            nUtilArquivo::GanchoGuardarIniUsuarioBanco.Limpar();
            nUtilArquivo::GanchoUsuarioConexao.Limpar();
        }
    } Restaurar;
    nMemIniFile::InstalarGanchos();
    Banco.DM->SetUsuario(QStringLiteral("ana"));
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir([] { return true; });
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    // ASSERT rather than EXPECT, because the lines below use the pointer.
    ASSERT_NE(dynamic_cast<TnMemIniFile*>(Ini.get()), nullptr);
    EXPECT_TRUE(Ini->FileName().endsWith(nUtilArquivo::PegarNomeBaseIni() + QStringLiteral(".ana.ini")))
        << Ini->FileName().toStdString();
    EXPECT_TRUE(nUtilArquivo::GanchoEhMemIniFile(Ini.get()));
    // The option is asked at each opening, so the next call returns an object of another class
    // while the first one stays as it was.
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir([] { return false; });
    auto Arquivo = nUtilArquivo::AbrirIniPrograma();
    EXPECT_EQ(dynamic_cast<TnMemIniFile*>(Arquivo.get()), nullptr);
    EXPECT_FALSE(nUtilArquivo::GanchoEhMemIniFile(Arquivo.get()));
}

// Runs each test of the fixture on both databases; NomeBanco supplies the name shown for the
// parameter.
INSTANTIATE_TEST_SUITE_P(Bancos, nMemIniFileBancoTest, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
