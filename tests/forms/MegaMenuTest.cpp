// The main-menu file beside the program: entries of the program's module by internal name, the
// module's default line and the built-in values, encodings and line ends, the reader class in
// use and hostile files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "forms/nMegaMenuReader.h"
#include "forms/nUtilAction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The identifiers of two modules: the program's and another one.
QString Atual() {
    return EnumInfoOf(TnPerModulo{}).NameOf(3);
}
QString Outro() {
    return EnumInfoOf(TnPerModulo{}).NameOf(4);
}

class MegaMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPasta.isValid());
        testutil::WriteAll(FPasta.path() + QStringLiteral("/Programa.versioninfo"),
                           "[041604E4]\r\nProductName=Tarnex\r\nModulo=" + Atual().toUtf8() + "\r\n");
        nUtil::DefinirArquivoPrograma(FPasta.path() + QStringLiteral("/Programa"));
        Lista = std::make_unique<TActionList>();
    }
    void TearDown() override {
        Lista.reset();
        nMegaMenuReader::DefinirClasseMegaMenuReader(nMegaMenuReader::ClasseDe<TnMegaMenuReaderAntigo>);
        nUtil::ReiniciarProduto();
    }
    void Arquivo(const QByteArray& Bytes) { testutil::WriteAll(nMegaMenuReader::ArquivoMegaMenu(), Bytes); }
    // Header and lines, CR LF, UTF-8 with its mark.
    void Linhas(const QString& Texto) { Arquivo("\xEF\xBB\xBF" "Cabecalho|x|y\r\n" + Texto.toUtf8()); }
    TnAction* Acao(const QString& Nome, const QString& Caption) {
        auto* A = new TnAction(Lista.get());
        A->SetName(Nome);
        A->SetCaption(Caption);
        A->SetActionList(Lista.get());
        return A;
    }
    // "caption|path|index" of the action after a run.
    static std::string MegaMenu(const TnAction* A) {
        return S(A->CaptionMegaMenu() + u'|' + A->CaminhoMegaMenu() + u'|' + QString::number(A->IndiceMegaMenu()));
    }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("megamenu-XXXXXX"))};
    std::unique_ptr<TActionList> Lista;
};

TEST_F(MegaMenuTest, WithoutEntriesEveryActionGetsTheBuiltInPlace) {
    TnAction* A = Acao(QStringLiteral("actCliente"), QStringLiteral("Clientes"));
    nUtilAction::ConfigurarActionsMegaMenu(Lista.get());  // no file
    EXPECT_EQ(MegaMenu(A), "Clientes|99 Operações|999");
    // The header is never read, even when it looks like an entry of the module.
    Arquivo(("x|" + Atual() + "|cliente|Outro|1 Outro|1\r\n").toUtf8());
    A->SetCaption(QStringLiteral("Clientes 2"));
    nUtilAction::ConfigurarActionsMegaMenu(Lista.get());
    EXPECT_EQ(MegaMenu(A), "Clientes 2|99 Operações|999");
}

TEST_F(MegaMenuTest, LinesOfTheProgramsModuleApplyByInternalName) {
    const QString M = Atual();
    Linhas(QStringLiteral("x|%1|cliente|Clientes|010 Cadastros|20\r\n"
                          "\r\n"
                          "   \t\r\n"
                          "x|%2|fornecedor|Outro módulo|1 Outro|1\r\n"
                          "x|%1|produto|Primeiro|1 A|1\r\n"
                          "x|%3|PRODUTO|Segundo|2 B|2\r\n"
                          "x|%1|banco||3 Bancos|3\r\n"
                          "x|%1|conta|Contas|4 Contas\r\n"
                          "x|%1|nota|Notas|5 Notas|2a\r\n"
                          "x|%1|espaco| Espaço |6 Espaço | 7\r\n"
                          "x|%1|DEFAULT|Padrão|50 Outros|77|icone|2\r\n")
              .arg(M, Outro(), M.toLower()));
    struct TCaso {
        const char* Nome;
        const char* Caption;
        const char* Esperado;
    };
    const TCaso Casos[] = {
        {"actCLIENTE", "Cli", "Clientes|010 Cadastros|20"},  // the name in any case
        {"actFornecedor", "Forn", "Padrão|50 Outros|77"},     // a line of another module never
        {"actProduto", "Prod", "Segundo|2 B|2"},              // the later line wins
        {"actBanco", "Bancos", "Bancos|3 Bancos|3"},          // an empty caption keeps the own
        {"actConta", "C", "Contas|4 Contas|900"},             // index missing
        {"actNota", "N", "Notas|5 Notas|900"},                // index not a number
        {"actEspaco", "E", " Espaço |6 Espaço |7"},          // values as written
        {"ACTOutra", "Outra", "Padrão|50 Outros|77"},         // no line: the default line
        {"Solta", "Solta", "Padrão|50 Outros|77"},            // no "act" prefix
    };
    for (const TCaso& C : Casos) {
        Acao(QString::fromUtf8(C.Nome), QString::fromUtf8(C.Caption));
    }
    auto* Janela = new TAction(Lista.get());  // a window-arrangement action: left alone
    Janela->SetName(QStringLiteral("actCascata"));
    Janela->SetActionList(Lista.get());
    nUtilAction::ConfigurarActionsMegaMenu(Lista.get());
    for (int I = 0; I < static_cast<int>(std::size(Casos)); ++I) {
        EXPECT_EQ(MegaMenu(static_cast<TnAction*>(Lista->Actions(I))), Casos[I].Esperado) << Casos[I].Nome;
    }

    // A default line with an empty caption gives the action its own.
    Linhas(QStringLiteral("x|%1|DEFAULT||50 Outros|77\r\n").arg(M));
    nUtilAction::ConfigurarActionsMegaMenu(Lista.get());  // read again at every run
    EXPECT_EQ(MegaMenu(static_cast<TnAction*>(Lista->Actions(1))), "Forn|50 Outros|77");
    EXPECT_EQ(MegaMenu(static_cast<TnAction*>(Lista->Actions(0))), "Cli|50 Outros|77");
}

TEST_F(MegaMenuTest, FindConfigKeepsOneEntryPerName) {
    Linhas(QStringLiteral("x|%1|X|Xis|1 X|1\r\nx|Desconhecido|Y|Ypsilon|2 Y|2\r\n").arg(Atual()));
    const auto Leitor = nMegaMenuReader::CriarMegaMenuReader();
    EXPECT_STREQ(Leitor->ClassName(), "TnMegaMenuReaderAntigo");
    EXPECT_EQ(Leitor->Count(), 1);  // the entry of no module is not kept
    TnCfgMegaMenu* X = Leitor->FindConfig(QStringLiteral("actX"));
    EXPECT_EQ(Leitor->FindConfig(QStringLiteral("x")), X);
    EXPECT_EQ(S(X->Caption()), "Xis");
    EXPECT_EQ(S(X->ModuloName()), S(Atual()));
    EXPECT_EQ(X->Modulo(), TnPerModulo(3));
    // A fallback entry is made once, for the module, and then found.
    TnCfgMegaMenu* Y = Leitor->FindConfig(QStringLiteral("actY"));
    EXPECT_EQ(Leitor->FindConfig(QStringLiteral("ACTY")), Y);
    EXPECT_EQ(S(Y->Caption() + u'|' + Y->Caminho() + u'|' + Y->NomeInterno()), "|99 Operações|DEFAULT");
    EXPECT_EQ(Y->Modulo(), TnPerModulo(3));
    EXPECT_EQ(S(Y->ModuloName()), "");
    EXPECT_EQ(Leitor->Count(), 2);
}

TEST_F(MegaMenuTest, EncodingsAndLineEndsReadAlike) {
    const QByteArray Linha = ("x|" + Atual() + "|cliente|Operações|1 Operações|5").toUtf8();
    QByteArray Ansi = rtl::codepage::Encode(QString::fromUtf8(Linha));
    struct TCaso {
        const char* Nome;
        QByteArray Bytes;
    };
    const TCaso Casos[] = {
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF" "h\r\n" + Linha + "\r\n"},
        {"Windows-1252, LF", "h\n" + Ansi + "\n"},
        {"Windows-1252, CR, no end", "h\r" + Ansi},
    };
    TnAction* A = Acao(QStringLiteral("actCliente"), QStringLiteral("C"));
    for (const TCaso& C : Casos) {
        Arquivo(C.Bytes);
        A->SetCaminhoMegaMenu(QString());
        nUtilAction::ConfigurarActionsMegaMenu(Lista.get());
        EXPECT_EQ(MegaMenu(A), "Operações|1 Operações|5") << C.Nome;
    }
}

// A reader of the class in use that counts its instances and cannot look up "QUEBRA".
class TLeitorContado : public TnMegaMenuReaderAntigo {
public:
    TLeitorContado() { ++Vivos; }
    ~TLeitorContado() override { --Vivos; }
    inline static int Vivos = 0;
    inline static int Criados = 0;

protected:
    QString ChaveNomeInterno(const QString& ANomeInterno) override {
        if (ANomeInterno.compare(QLatin1String("quebra"), Qt::CaseInsensitive) == 0) {
            throw Exception(QStringLiteral("quebrou"));
        }
        return TnMegaMenuReaderAntigo::ChaveNomeInterno(ANomeInterno);
    }
};

std::unique_ptr<TnMegaMenuReader> CriarLeitorContado() {
    ++TLeitorContado::Criados;
    return std::make_unique<TLeitorContado>();
}

TEST_F(MegaMenuTest, TheRunUsesTheReaderClassAndFreesItOnFailure) {
    TLeitorContado::Criados = 0;
    EXPECT_STREQ(nMegaMenuReader::CriarMegaMenuReader()->ClassName(), "TnMegaMenuReaderAntigo");
    nMegaMenuReader::DefinirClasseMegaMenuReader(&CriarLeitorContado);
    TnAction* Antes = Acao(QStringLiteral("actAntes"), QStringLiteral("Antes"));
    Acao(QStringLiteral("actQuebra"), QStringLiteral("Quebra"));
    TnAction* Depois = Acao(QStringLiteral("actDepois"), QStringLiteral("Depois"));
    EXPECT_EQ(S(testutil::RaisedMessage([&] { nUtilAction::ConfigurarActionsMegaMenu(Lista.get()); })), "quebrou");
    EXPECT_EQ(TLeitorContado::Criados, 1);
    EXPECT_EQ(TLeitorContado::Vivos, 0);
    EXPECT_EQ(MegaMenu(Antes), "Antes|99 Operações|999");  // in index order, up to the failure
    EXPECT_EQ(MegaMenu(Depois), "||0");

    // The base class has no keys: an entry or a lookup is a programming error.
    nMegaMenuReader::DefinirClasseMegaMenuReader(nMegaMenuReader::ClasseDe<TnMegaMenuReader>);
    EXPECT_EQ(nMegaMenuReader::CriarMegaMenuReader()->Count(), 0);  // no file: nothing asked
    Linhas(QStringLiteral("x|%1|a|A|1|1\r\n").arg(Atual()));
    EXPECT_THROW(nMegaMenuReader::CriarMegaMenuReader(), EAbstractError);
}

TEST_F(MegaMenuTest, HostileFilesDoNotBreakTheReader) {
    QByteArray Bytes = "h\r\n";
    for (int I = 0; I < 10000; ++I) {
        Bytes += "x|" + Atual().toUtf8() + "|n" + QByteArray::number(I) + "|C|1 P|" + QByteArray::number(I) + "\r\n";
    }
    Bytes += QByteArray(50 * 1024, '|') + "\r\n";
    Bytes += "x|" + Atual().toUtf8() + "|longo|" + QByteArray(50 * 1024, 'c') + "|1 P|1\r\n";
    Bytes += QByteArray("x|") + Atual().toUtf8() + QByteArray("|nul\0nome|Nul|1 P|4\r\n", 20);
    Bytes += QByteArray("\0\0\0|\0|\r\n", 9);
    Bytes += "x|" + Outro().toUtf8() + "x|fantasma|F|1 F|1\r\n";  // names no module
    Arquivo(Bytes);
    const auto Leitor = nMegaMenuReader::CriarMegaMenuReader();
    EXPECT_EQ(S(Leitor->FindConfig(QStringLiteral("n9999"))->Caminho()), "1 P");
    EXPECT_EQ(Leitor->FindConfig(QStringLiteral("n9999"))->Indice(), 9999);
    EXPECT_EQ(Leitor->FindConfig(QStringLiteral("longo"))->Caption().size(), 50 * 1024);
    EXPECT_EQ(S(Leitor->FindConfig(QString::fromUtf8("nul\0nome", 8))->Caption()), "Nul");
    EXPECT_EQ(S(Leitor->FindConfig(QStringLiteral("fantasma"))->Caminho()), "99 Operações");
}

}  // namespace
