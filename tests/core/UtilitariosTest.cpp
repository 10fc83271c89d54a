/*
 * Exercises the helpers of nUtil: the registry that creates utility objects and later clears their
 * holders, temporary names, Variant and integer conversions, and small text, memory and program
 * checks. The registry tests share a fixture that switches internal use through a marker file and
 * counts live objects, while a scripted interaction catches the messages. Much of the tested state
 * outlives a test, such as modes, hooks, program names and listed data sets, so the tests put it
 * back when they end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cfenv>
#include <functional>
#include <limits>
#include <vector>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "platform/db/MemTable.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

QString Home() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
}

// A fresh empty folder under the test run's private home.
QString NovaPasta(const QString& Nome) {
    const QString Pasta = Home() + Nome;
    // Names left by an earlier run would count as taken and shift the expected numbers, for
    // example from fff to ffe.
    QDir(Pasta).removeRecursively();
    QDir().mkpath(Pasta);
    return Pasta + u'/';
}

// ---- Utility registry --------------------------------------------------------------------------

struct TContagem {
    // Objects of both test classes built and not yet destroyed; the tests read it to see whether
    // the registry freed an object or just dropped it.
    static inline int Vivos = 0;
};

class TUtilA : public TObject {
public:
    TUtilA() { ++TContagem::Vivos; }
    ~TUtilA() override { --TContagem::Vivos; }
    const char* ClassName() const override { return "TUtilA"; }
};

// Fails in Liberar but can still be destroyed, so the live count shows whether the registry
// deletes an object after its release has thrown.
class TUtilFalha : public TObject, public nUtil::IUtilitarioLiberavel {
public:
    TUtilFalha() { ++TContagem::Vivos; }
    ~TUtilFalha() override { --TContagem::Vivos; }
    const char* ClassName() const override { return "TUtilFalha"; }
    void Liberar() override { throw EInvalidOperation("quebrou"); }
};

class RegistroUtilitarios : public ::testing::Test {
protected:
    void SetUp() override {
        Restaurar();
        TContagem::Vivos = 0;
    }
    void TearDown() override {
        // The marker goes first, so the modes reset below cannot pick up internal use from it
        // again.
        QFile::remove(Home() + "uso.interno");
        Restaurar();
    }
    static void Restaurar() {
        nUtil::ReiniciarUtilitarios();
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
    }
    // Presence of the marker file is what turns internal use on. Turning it off deletes nothing
    // and counts on TearDown having removed the marker. The ASSERTs leave just this function, not
    // the calling test.
    static void UsoInterno(bool Ligado) {
        if (Ligado) {
            QFile Marca(Home() + "uso.interno");
            ASSERT_TRUE(Marca.open(QIODevice::WriteOnly));
        }
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
        ASSERT_EQ(nUtil::EhUsoInterno(), Ligado);
    }
};

TEST_F(RegistroUtilitarios, InternalUseFreesEveryObjectAndClearsEveryHolder) {
    UsoInterno(true);
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);

    TUtilA* Holder = nullptr;
    TUtilA* Primeiro = nUtil::CriarUtilitario(Holder);
    TUtilA* Segundo = nUtil::CriarUtilitario(Holder);
    EXPECT_NE(Primeiro, Segundo);  // a second call makes a second object
    EXPECT_EQ(Holder, Segundo);

    TUtilA* Removido = nullptr;
    nUtil::CriarUtilitario(Removido);
    TUtilA* const Guardado = Removido;
    nUtil::RemoverUtilitario(Guardado);
    EXPECT_EQ(TContagem::Vivos, 3);

    nUtil::DestruirUtilitarios();
    EXPECT_EQ(Holder, nullptr);
    EXPECT_EQ(Removido, nullptr);    // its holder stayed listed
    EXPECT_EQ(TContagem::Vivos, 1);  // the removed object is no longer the registry's
    delete Guardado;
    EXPECT_EQ(Txt(Script.Verify()), "");

    // A registration afterwards starts a new registry.
    TUtilA* Novo = nullptr;
    nUtil::CriarUtilitario(Novo);
    nUtil::DestruirUtilitarios();
    EXPECT_EQ(Novo, nullptr);
    EXPECT_EQ(TContagem::Vivos, 0);
}

TEST_F(RegistroUtilitarios, OutsideInternalUseObjectsAreOnlyForgotten) {
    UsoInterno(false);
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    TUtilA* Holder = nullptr;
    TUtilFalha* Falha = nullptr;
    // The holders are cleared without the objects being destroyed, so these copies are the last
    // way to delete them.
    TUtilA* const Objeto = nUtil::CriarUtilitario(Holder);
    TUtilFalha* const ObjetoFalha = nUtil::CriarUtilitario(Falha);

    nUtil::DestruirUtilitarios();
    EXPECT_EQ(Holder, nullptr);
    EXPECT_EQ(Falha, nullptr);
    EXPECT_EQ(TContagem::Vivos, 2);
    EXPECT_EQ(Txt(Script.Verify()), "");  // nothing shown
    delete Objeto;
    delete ObjetoFalha;
}

TEST_F(RegistroUtilitarios, AFailedReleaseIsShownOnceAndTheOthersAreStillFreed) {
    UsoInterno(true);
    TScriptedInteraction Script;
    // Failures are gathered into one message: the heading, then a line with class name and error
    // text for each failing object, joined by CR LF. The empty Verify at the end means that it
    // came as scripted.
    Script.ExpectMessage("DestruirUtilitarios:\r\nTUtilFalha Erro: quebrou\r\nTUtilFalha Erro: quebrou")
        .AnswerDefault();
    rtl::TInteractionGuard Guarda(Script);
    TUtilA* A1 = nullptr;
    TUtilFalha* F1 = nullptr;
    TUtilFalha* F2 = nullptr;
    TUtilA* A2 = nullptr;
    // One plain object stands before the failing pair and one after it, so a loop that stopped at
    // the first error would leave objects alive.
    nUtil::CriarUtilitario(A1);
    nUtil::CriarUtilitario(F1);
    nUtil::CriarUtilitario(F2);
    nUtil::CriarUtilitario(A2);
    // Registering again changes nothing; nil parts are skipped.
    nUtil::RegistrarUtilitario(A1, A1);
    nUtil::RegistrarUtilitario(nullptr);

    nUtil::DestruirUtilitarios();
    // Reaches 0 because objects whose Liberar threw are deleted all the same and A1, registered
    // twice, is freed once.
    EXPECT_EQ(TContagem::Vivos, 0);
    EXPECT_EQ(Txt(Script.Verify()), "");
}

// ---- Temporary names ---------------------------------------------------------------------------

mode_t Modo(const QString& Caminho) {
    // Zeroed so that a failed stat yields mode 0, which matches none of the expected modes.
    struct stat Info {};
    ::stat(QFile::encodeName(Caminho).constData(), &Info);
    return Info.st_mode & 0777;
}

TEST(NomesTemporarios, FilesAreCreatedExclusivelyFromFffDown) {
    const QString Pasta = NovaPasta("nomes");
    // The name is a tilde, the extension, the prefix, three hexadecimal digits, a dot and the
    // extension again: tmp, p and fff make ~tmppfff.tmp.
    EXPECT_EQ(Txt(nUtil::GerarNomeArquivoTemp(Pasta, "p", "tmp")), "~tmppfff.tmp");
    EXPECT_TRUE(QFileInfo::exists(Pasta + "~tmppfff.tmp"));
    EXPECT_EQ(Modo(Pasta + "~tmppfff.tmp"), 0600u);
    EXPECT_EQ(Txt(nUtil::GerarNomeArquivoTemp(Pasta, "p", "tmp")), "~tmppffe.tmp");
    // A folder of that name is taken too; the folder may come without its delimiter.
    QDir().mkpath(Pasta + "~txtqfff.txt");
    EXPECT_EQ(Txt(nUtil::GerarNomeArquivoTemp(Pasta.chopped(1), "q", "txt")), "~txtqffe.txt");
    // Failure comes back as the text "failed", not as an exception, so callers have to compare the
    // result.
    EXPECT_EQ(Txt(nUtil::GerarNomeArquivoTemp(Home() + "nao/existe", "p", "tmp")), "failed");
}

TEST(NomesTemporarios, FoldersAreCreatedWithMode0700) {
    const QString Pasta = NovaPasta("pastas");
    EXPECT_EQ(Txt(nUtil::CriarDiretorioTemp(Pasta, "p")), "~pfff");
    EXPECT_TRUE(QFileInfo(Pasta + "~pfff").isDir());
    EXPECT_EQ(Modo(Pasta + "~pfff"), 0700u);
    EXPECT_EQ(Txt(nUtil::CriarDiretorioTemp(Pasta, "p")), "~pffe");
    EXPECT_EQ(Txt(nUtil::CriarDiretorioTemp(Home() + "nao/existe", "p")), "failed");
}

TEST(NomesTemporarios, AllNamesTakenGivesFailed) {
    const QString Pasta = NovaPasta("cheia");
    // Starts at 1 to leave 000 as the single free name: 4095 files take 001 to fff, so the first
    // call gets 000 and the second finds all 4096 taken.
    for (int N = 1; N < 4096; ++N) {
        QFile Arquivo(Pasta + QStringLiteral("~t%1.t").arg(N, 3, 16, QLatin1Char('0')));
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly)) << N;
    }
    EXPECT_EQ(Txt(nUtil::GerarNomeArquivoTemp(Pasta, "", "t")), "~t000.t");
    EXPECT_EQ(Txt(nUtil::GerarNomeArquivoTemp(Pasta, "", "t")), "failed");
}

// ---- Conversions -------------------------------------------------------------------------------

TEST(ConversoesVariant, DefaultsForNullAndBadText) {
    const QVariant Nulo = rtl::Null();
    struct TCasoInt {
        QVariant Valor;
        Integer Esperado;
    };
    // Text must convert as a whole: " 7x" gives the default, not 7.
    for (const TCasoInt& C : {TCasoInt{Nulo, -1}, TCasoInt{QString("42"), 42}, TCasoInt{QString(" 7x"), -1},
                              TCasoInt{QString(), -1}, TCasoInt{QVariant(15), 15}})
        EXPECT_EQ(nUtil::VarToIntDef(C.Valor, -1), C.Esperado) << Txt(rtl::VarToStr(C.Valor));

    struct TCasoFloat {
        QVariant Valor;
        double Esperado;
    };
    // Formatted text uses the point for thousands and the comma for decimals, and a currency sign
    // is skipped: "1.234,5" is 1234.5.
    for (const TCasoFloat& C : {TCasoFloat{Nulo, -1}, TCasoFloat{QString("1.234,5"), 1234.5},
                                TCasoFloat{QString("R$ 10,25"), 10.25}, TCasoFloat{QVariant(2.5), 2.5}})
        EXPECT_DOUBLE_EQ(nUtil::VarToFloatDefFormatado(C.Valor, -1), C.Esperado)
            << Txt(rtl::VarToStr(C.Valor));

    const TDateTime Padrao = rtl::EncodeDate(2000, 1, 1);
    struct TCasoData {
        QVariant Valor;
        TDateTime Esperado;
    };
    for (const TCasoData& C :
         {TCasoData{Nulo, Padrao}, TCasoData{QString("não é data"), Padrao},
          TCasoData{QString("17/05/2024 14:03:59"), rtl::EncodeDateTime(2024, 5, 17, 14, 3, 59, 0)}})
        EXPECT_EQ(nUtil::VarToDateTimeDef(C.Valor, Padrao).Value, C.Esperado.Value)
            << Txt(rtl::VarToStr(C.Valor));
}

TEST(ConversoesVariant, SQLTimeStampHasNoFractions) {
    const nUtil::TSQLTimeStamp T =
        nUtil::DataHoraParaSQLTimeStamp(rtl::EncodeDateTime(2024, 5, 17, 14, 3, 59, 125));
    EXPECT_EQ(T, (nUtil::TSQLTimeStamp{2024, 5, 17, 14, 3, 59, 0}));
}

TEST(Int64ToInt, IntegerRangePassesAndBeyondRaisesWithSeparators) {
    struct TCaso {
        Int64 Valor;
        const char* Erro;  // nullptr: converts
    };
    // Both ends of the 32-bit range and the first value past each end; the longest number also
    // shows the points set between groups of three digits.
    const std::vector<TCaso> Casos = {
        {2147483647, nullptr},
        {-2147483648LL, nullptr},
        {0, nullptr},
        {2147483648LL, "Int64ToInt: 2.147.483.648 não pode ser convertido para inteiro."},
        {std::numeric_limits<Int64>::max(),
         "Int64ToInt: 9.223.372.036.854.775.807 não pode ser convertido para inteiro."},
        {-2147483649LL, "Int64ToInt: -2.147.483.649 não pode ser convertido para inteiro."},
    };
    for (const TCaso& C : Casos) {
        if (C.Erro == nullptr) {
            EXPECT_EQ(nUtil::Int64ToInt(C.Valor), C.Valor);
            continue;
        }
        try {
            nUtil::Int64ToInt(C.Valor);
            ADD_FAILURE() << C.Valor << " converted";
        } catch (const Exception& E) {
            EXPECT_EQ(Txt(E.Message()), C.Erro);
        }
    }
}

TEST(PequenosUtilitarios, CaracterPermitido) {
    const nUtil::TConjuntoCaracteres Digitos = nUtil::ConjuntoCaracteres("0123456789ç");
    struct TCaso {
        QChar C;
        bool Vazio;
        bool Digitos;
    };
    // An empty set permits the characters tested here. 0x0135 has the low byte 0x35, the code of
    // the digit 5, so a lookup that cut the character to a byte would wrongly accept it.
    for (const TCaso& K : {TCaso{u'5', true, true}, TCaso{u'a', true, false}, TCaso{u'ç', true, true},
                           TCaso{QChar(0x20AC), true, false}, TCaso{QChar(0x0135), true, false}}) {
        EXPECT_EQ(nUtil::CaracterPermitido(K.C, {}), K.Vazio) << int(K.C.unicode());
        EXPECT_EQ(nUtil::CaracterPermitido(K.C, Digitos), K.Digitos) << int(K.C.unicode());
    }
}

TEST(PequenosUtilitarios, CopiarIntervaloStopsBeforeTheEnd) {
    struct TCaso {
        Integer Inicio, Fim;
        const char* Esperado;
    };
    // Positions count from 1 and the end is excluded: 2..4 takes positions 2 and 3, "bc". The
    // length is Fim - Inicio before a start below 1 is raised, so 0..3 gives three characters, not
    // two.
    for (const TCaso& C :
         {TCaso{2, 4, "bc"}, TCaso{3, 3, ""}, TCaso{4, 2, ""}, TCaso{1, 99, "abcdef"}, TCaso{0, 3, "abc"}})
        EXPECT_EQ(Txt(nUtil::CopiarIntervalo("abcdef", C.Inicio, C.Fim)), C.Esperado)
            << C.Inicio << ".." << C.Fim;
}

TEST(PequenosUtilitarios, FormatarTamanhoBytesChoosesTheUnitAtTheBoundaries) {
    struct TCaso {
        Int64 Bytes;
        const char* Esperado;
    };
    // A unit changes just above its boundary: 1024 stays in bytes, while 1025 / 1024 = 1.00098 is
    // shown with at most two decimals and no trailing zeros, as 1 KB.
    for (const TCaso& C : {TCaso{1, "1 bytes"}, TCaso{1024, "1024 bytes"}, TCaso{1025, "1 KB"},
                           TCaso{1536, "1,5 KB"}, TCaso{1048576, "1024 KB"}, TCaso{1048577, "1 MB"},
                           TCaso{1572864, "1,5 MB"}, TCaso{1073741824, "1024 MB"}, TCaso{1073741825, "1 GB"},
                           TCaso{5LL * 1073741824 + 1073741824 / 3, "5,33 GB"}})
        EXPECT_EQ(Txt(nUtil::FormatarTamanhoBytes(C.Bytes)), C.Esperado) << C.Bytes;
}

// Each step rotates the 32-bit hash left by 2 and xors the next unit. For "abc": 97; 97 * 4 = 388
// xor 98 = 486; 486 * 4 = 1944 xor 99 = 2043. With 17 ones the bit that comes round meets the new
// one at bit 0 and cancels it, hence the final 4.
TEST(PequenosUtilitarios, HashTextoRotatesAndXors) {
    struct TCaso {
        QString Texto;
        Cardinal Esperado;
    };
    // 16 units: the first one has been rotated all the way round (32 bits).
    for (const TCaso& C :
         {TCaso{"abc", 2043u}, TCaso{"", 0u}, TCaso{"a", 97u}, TCaso{QString(16, QChar(1)), 0x55555555u},
          TCaso{QString(17, QChar(1)), 0x55555554u}})
        EXPECT_EQ(nUtil::HashTexto(C.Texto), C.Esperado) << Txt(C.Texto);
}

TEST(PequenosUtilitarios, RegistroParaTextoFitsEachFieldToItsWidthAndAlignment) {
    TkbmMemTable T;
    T.FieldDefs()->Add("NOME", ftString, 6);
    T.FieldDefs()->Add("CODIGO", ftInteger);
    T.FieldDefs()->Add("VALOR", ftFMTBcd, 2);
    T.CreateTable();
    T.Open();
    T.FieldByName("CODIGO")->SetDisplayWidth(4);
    T.FieldByName("VALOR")->SetDisplayWidth(7);
    T.FieldByName("NOME")->SetAlignment(taCenter);
    T.AppendRecord({"ana", 42, QVariant::fromValue(rtl::StrToBcd("12,5"))});
    // NOME is 6 wide from its size; centring "ana" leaves 3 blanks, the odd one on the left. The
    // numbers are set right in their display widths, and the size 2 of VALOR gives 12,50 its two
    // decimals.
    EXPECT_EQ(Txt(nUtil::RegistroParaTexto(&T)), "  ana |  42|  12,50");
    T.AppendRecord({"carolina", rtl::Null(), rtl::Null()});
    // Text that is too long is cut, and a null field still fills its width, so the columns stay
    // aligned.
    EXPECT_EQ(Txt(nUtil::RegistroParaTexto(&T)), "caroli|    |       ");
}

TEST(PequenosUtilitarios, PegarMemoriaAlocadaAsksTheInstalledCounter) {
    EXPECT_EQ(nUtil::PegarMemoriaAlocada(), 0u);
    nUtil::GanchoPegarMemoriaAlocada.Definir([]() -> UInt64 { return 123456789; });
    EXPECT_EQ(nUtil::PegarMemoriaAlocada(), 123456789u);
    nUtil::GanchoPegarMemoriaAlocada.Limpar();
}

TEST(PequenosUtilitarios, RestaurarControleFPU) {
    std::fesetround(FE_UPWARD);
    // volatile keeps the division from being folded while compiling; it has to run for FE_INEXACT
    // to be raised.
    volatile double Um = 1.0, Tres = 3.0;
    volatile double Terco = Um / Tres;
    (void)Terco;
    ASSERT_TRUE(std::fetestexcept(FE_INEXACT));
    nUtil::RestaurarControleFPU();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_FALSE(std::fetestexcept(FE_ALL_EXCEPT));
#if defined(__i386__) || defined(__x86_64__)
    unsigned short Controle = 0;
    __asm__ volatile("fnstcw %0" : "=m"(Controle));
    // In the x87 control word bits 8 and 9 hold the precision and bits 10 and 11 the rounding:
    // 0x0300 means 64-bit precision, round to nearest.
    EXPECT_EQ(Controle & 0x0F00, 0x0300);
    EXPECT_EQ(Controle & 0x003F, 0x003F);  // every exception still masked
#endif
    EXPECT_TRUE(nUtil::PodeAcessarServicos(QString()));
    EXPECT_FALSE(nUtil::EhPacoteComLeak());
}

TEST(PequenosUtilitarios, TheRunningProgramIsComparedIgnoringCase) {
    const QString Eu = QFileInfo(rtl::ParamStr(0)).fileName().toUpper();
    struct TCaso {
        nUtil::TProgramasSuite Nomes;
        bool Escrituracao, Web, Servidor;
    };
    // The position of the name decides: the first slot marks Escrituracao, the second Web and also
    // Servidor, the last two Servidor alone. Empty slots match nothing.
    const std::vector<TCaso> Casos = {
        {{}, false, false, false},
        {{Eu, "", "", ""}, true, false, false},
        {{"", Eu, "", ""}, false, true, true},
        {{"", "", Eu, ""}, false, false, true},
        {{"", "", "", Eu}, false, false, true},
        {{"outro", "outro", "outro", "outro"}, false, false, false},
    };
    for (std::size_t I = 0; I < Casos.size(); ++I) {
        nUtil::DefinirProgramasSuite(Casos[I].Nomes);
        EXPECT_EQ(nUtil::EhProgramaEscrituracao(), Casos[I].Escrituracao) << I;
        EXPECT_EQ(nUtil::EhProgramaWeb(), Casos[I].Web) << I;
        EXPECT_EQ(nUtil::EhProgramaServidor(), Casos[I].Servidor) << I;
    }
    nUtil::ReiniciarUtilitarios();
}

TEST(PequenosUtilitarios, ClientDataSetsAreListedOnlyInTestMode) {
    TkbmMemTable A, B;
    nUtil::RegistrarClientDataSetTeste(&A);
    EXPECT_TRUE(nUtil::ClientDataSetsTeste().empty());
    nUtil::DefinirModoTeste(true);
    nUtil::RegistrarClientDataSetTeste(&A);
    nUtil::RegistrarClientDataSetTeste(&B);
    nUtil::RegistrarClientDataSetTeste(&A);
    EXPECT_EQ(nUtil::ClientDataSetsTeste(), (std::vector<TDataSet*>{&A, &B}));
    nUtil::RemoverClientDataSetTeste(&A);
    EXPECT_EQ(nUtil::ClientDataSetsTeste(), (std::vector<TDataSet*>{&B}));
    nUtil::DefinirModoTeste(false);
    nUtil::RemoverClientDataSetTeste(&B);  // outside test mode the list is left alone
    EXPECT_EQ(nUtil::ClientDataSetsTeste(), (std::vector<TDataSet*>{&B}));
    // Drops B while it still exists; the list holds plain pointers and would outlive both tables.
    nUtil::LimparClientDataSetsTeste();
}

}  // namespace
