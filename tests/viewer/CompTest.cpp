// nrwComp: the .nhz container over real part files and real report files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <array>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/nrwComp.h"
#include "viewer/nrwLzh.h"

namespace {

using TPartes = std::array<QByteArray, 3>;

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// A file that can't be opened records a failure and yields an empty array, so a comparison with an
// expected empty part can't pass by accident. ADD_FAILURE is used because ASSERT macros need a
// function returning void.
QByteArray Ler(const QString& Nome) {
    QFile F(Nome);
    if (!F.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "não abre " << S(Nome);
        return {};
    }
    return F.readAll();
}

// The ASSERT macros return only from this helper. After a failed write the calling test is marked
// failed but keeps running.
void Gravar(const QString& Nome, const QByteArray& Dados) {
    QFile F(Nome);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << S(Nome);
    ASSERT_EQ(F.write(Dados), Dados.size());
}

// A fixed seed gives the same bytes on every run, so sizes and progress values can be compared
// between calls. Each byte is the low 8 bits of one draw, which leaves a compressor almost nothing
// to gain.
QByteArray Aleatorio(int Tamanho, quint32 Semente) {
    QRandomGenerator G(Semente);
    QByteArray B(Tamanho, '\0');
    for (char& C : B) {
        C = static_cast<char>(G.generate() & 0xFF);
    }
    return B;
}

// Page records and label items of a small report, over and over.
QByteArray ComoRelatorio(int Tamanho) {
    // A size of 0 skips the loop and returns an empty array.
    QByteArray B;
    int Linha = 0;
    while (B.size() < Tamanho) {
        // The length 7 is given because the record starts with a zero byte, where a plain C string
        // would end.
        B += QByteArray("\x00\x10\x00\x20\x00\x30\x01", 7);
        B += "Cliente " + QByteArray::number(Linha) + " Rua das Flores, " +
             QByteArray::number(Linha * 7 % 1000);
        // Pads to the next multiple of 45 so that records start at regular offsets. The first
        // record has 7 bytes plus 27 of text, 34 in all, and gets 11 zeros. A length already on a
        // multiple would get a full 45 more.
        B += QByteArray(45 - (B.size() % 45), '\0');
        ++Linha;
    }
    // Cuts the last record wherever the requested size falls, so callers get exactly Tamanho
    // bytes.
    B.truncate(Tamanho);
    return B;
}

// Adds the CRC-16 of the three parts modulo 65,536, the value expected in header bytes 6 and 7.
// For example 0xFFFF + 0x0002 wraps to 0x0001. The order of the parts doesn't affect it.
Word CrcSoma(const TPartes& P) {
    Word Soma = 0;
    for (const QByteArray& B : P) {
        Soma = static_cast<Word>(Soma + nrwLzh::Crc16(B.constData(), B.size()));
    }
    return Soma;
}

// Reads four bytes, lowest first. The cast to Byte stops a char such as 0xFF from being
// sign-extended over the higher bytes, and the unsigned shifts keep bit 31 well defined. Four 0xFF
// bytes give -1.
Integer Int32Em(const QByteArray& B, int Pos) {
    return static_cast<Integer>(quint32(Byte(B[Pos])) | quint32(Byte(B[Pos + 1])) << 8 |
                                quint32(Byte(B[Pos + 2])) << 16 | quint32(Byte(B[Pos + 3])) << 24);
}

// The inverse of Int32Em, writing the lowest byte first. Going through quint32 lets negative sizes
// be stored too: -5 becomes FB FF FF FF.
void Int32Para(QByteArray& B, int Pos, Integer V) {
    for (int I = 0; I < 4; ++I) {
        B[Pos + I] = static_cast<char>((quint32(V) >> (8 * I)) & 0xFF);
    }
}

// A 44-byte header as the container lays it out.
QByteArray Cabecalho(Byte Flag, Word Crc, std::array<Integer, 6> Tamanhos, Byte PodeExportar = 1) {
    // Starting from zeros leaves byte 4, the compression method, and the tail from 33 to 43 at 0,
    // so only the fields that differ need setting.
    QByteArray B(44, '\0');
    B[0] = 'n';
    B[1] = 'h';
    B[2] = 'z';
    B[3] = 2;
    B[5] = static_cast<char>(Flag);
    B[6] = static_cast<char>(Crc & 0xFF);
    B[7] = static_cast<char>(Crc >> 8);
    // The sizes come in pairs for each part, packed then expanded. Index 0 goes to offset 8, the
    // packed size of part 1, and index 3 goes to 20, the expanded size of part 2.
    for (int I = 0; I < 6; ++I) {
        Int32Para(B, 8 + 4 * I, Tamanhos[I]);
    }
    B[32] = static_cast<char>(PodeExportar);
    return B;
}

// Caps the size of files this process writes, so that writes beyond it fail as on a full disk.
class TDiscoCheio {
public:
    // SIGXFSZ has to be ignored first: its default action ends the process, while with it ignored
    // an oversized write just returns an error. Only the soft limit is lowered, because an
    // unprivileged process could not raise the hard one again.
    explicit TDiscoCheio(rlim_t Limite) {
        FSinal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FAntes);
        rlimit Novo = FAntes;
        Novo.rlim_cur = Limite;
        setrlimit(RLIMIT_FSIZE, &Novo);
    }
    // Undoes the steps in reverse. The limit goes back before the signal handler, so at no point
    // is the low limit combined with the deadly default action.
    ~TDiscoCheio() {
        setrlimit(RLIMIT_FSIZE, &FAntes);
        std::signal(SIGXFSZ, FSinal);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another cap.
    TDiscoCheio(const TDiscoCheio&) = delete;
    TDiscoCheio& operator=(const TDiscoCheio&) = delete;

private:
    rlimit FAntes{};
    void (*FSinal)(int) = nullptr;
};

// A memory stream that takes Limite bytes and then refuses every write.
class TFluxoCheio : public TMemoryStream {
public:
    explicit TFluxoCheio(Int64 Limite) : FLimite(Limite) {}
    // Accepts the part of the request that still fits and reports that count, so the caller sees a
    // short write first and then 0. With a limit of 43, a 44-byte write returns 43.
    Int64 Write(const void* Buffer, Int64 Count) override {
        const Int64 Cabe = std::max<Int64>(0, std::min(Count, FLimite - FEscritos));
        FEscritos += Cabe;
        return Cabe > 0 ? TMemoryStream::Write(Buffer, Cabe) : 0;
    }

private:
    Int64 FLimite;
    // Counts every byte accepted and not the position, so writing again over earlier bytes uses up
    // the limit as well.
    Int64 FEscritos = 0;
};

// Gives each test its own folder and a scripted user. Tests write parts with suffix "fff", pack
// them with Empacotar, expand the bytes with Expandir into suffix "ffe", and compare the two sets.
// The progress handler, free space source and reserve key belong to nrwComp and not to the
// fixture, so they outlive a test unless TearDown resets them.
class CompTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The trailing slash lets tests append file names directly. A slash in a test name, as
        // parameterised tests have, would otherwise turn into a subfolder.
        Pasta =
            QDir(qEnvironmentVariable("TMPDIR"))
                .filePath(QStringLiteral("comp-") + QString::fromLatin1(Info->name()).replace(u'/', u'_')) +
            u'/';
        // Clears what an interrupted earlier run may have left, since several tests count the
        // files in the folder.
        QDir(Pasta).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Pasta));
    }
    // Runs after the test body has returned, when handlers that capture its local variables by
    // reference would dangle. They are therefore cleared here even if the test stopped early at an
    // ASSERT.
    void TearDown() override {
        nrwComp::SetProgressHandler({});
        nrwComp::SetFreeSpaceSource({});
        nrwComp::SetReserveKey(0);
        EXPECT_EQ(S(Script.Verify()), "");
        QDir(Pasta).removeRecursively();
    }

    QString Parte(int I, const QString& Sufixo = QStringLiteral("fff")) const {
        return nrwComp::PartFileName(Pasta, I, Sufixo);
    }
    // Array index 0 to 2 maps to part number 1 to 3.
    void GravarPartes(const TPartes& P, const QString& Sufixo = QStringLiteral("fff")) const {
        for (int I = 0; I < 3; ++I) {
            Gravar(Parte(I + 1, Sufixo), P[I]);
        }
    }
    // Also checks that the parts exist, because Ler records a failure for each one it can't open.
    TPartes LerPartes(const QString& Sufixo) const {
        return {Ler(Parte(1, Sufixo)), Ler(Parte(2, Sufixo)), Ler(Parte(3, Sufixo))};
    }
    int PartesPresentes(const QString& Sufixo) const {
        int N = 0;
        for (int I = 1; I <= 3; ++I) {
            N += QFileInfo::exists(Parte(I, Sufixo)) ? 1 : 0;
        }
        return N;
    }
    // Hidden and system entries are included so that a leftover temporary file with a leading dot
    // would be noticed.
    QStringList Arquivos() const { return QDir(Pasta).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Packs P (as parts "fff") into a new report file and returns its bytes.
    QByteArray Empacotar(const TPartes& P, const QString& Senha = QString(), Byte Versao = 2,
                         bool Exportar = true) {
        // The packer takes its input from part files, so they are written first. They and pack.nhz
        // stay in the folder afterwards, and later calls in a test may rely on those "fff" parts.
        GravarPartes(P);
        const QString Nome = Pasta + QStringLiteral("pack.nhz");
        nrwComp::PackReport(Nome, Pasta, QStringLiteral("fff"), Senha, 0, Versao, Exportar);
        return Ler(Nome);
    }
    // Expands the report bytes R into parts "ffe".
    bool Expandir(const QByteArray& R, const QString& Senha = QString()) {
        // Reports through three channels: the return value, the "ffe" parts, and the fields Versao
        // and PodeExportar. False means that the password box gave no password; other failures
        // arrive as exceptions. The file open.nhz is left behind.
        const QString Nome = Pasta + QStringLiteral("open.nhz");
        Gravar(Nome, R);
        return nrwComp::ExpandReport(Nome, Pasta, QStringLiteral("ffe"), Senha, Versao, PodeExportar);
    }

    QString Pasta;
    Integer Versao = 0;
    bool PodeExportar = false;
    TScriptedInteraction Script;
    // Declared after Script, so it is built after it and destroyed before it and never refers to a
    // dead object.
    rtl::TInteractionGuard Guarda{Script};
};

TEST_F(CompTest, ThreeEmptyPartsPackToTheBareHeader) {
    // Eight bytes of magic, version, method, flag and CRC, then 24 zero bytes for six sizes, the
    // may-export flag at 32 and 11 zeros: 8 + 24 + 1 + 11 = 44.
    const QByteArray Esperado =
        QByteArray("nhz\x02\x00\x00\x00\x00", 8) + QByteArray(24, '\0') + '\x01' + QByteArray(11, '\0');
    const QByteArray Arquivo = Empacotar({});
    EXPECT_EQ(Arquivo.toHex(' ').toStdString(), Esperado.toHex(' ').toStdString());

    TMemoryStream Fluxo;
    // Leaves the stream at position 13 with old content in it. The container must still begin at
    // offset 0 and overwrite these bytes.
    Fluxo.WriteBuffer("lixo anterior", 13);
    nrwComp::PackReportStream(Fluxo, Pasta, QStringLiteral("fff"), QString());
    EXPECT_EQ(Fluxo.Position(), 44) << "left after the container";
    EXPECT_EQ(QByteArray(static_cast<const char*>(Fluxo.Memory()), 44), Esperado) << "from offset 0";

    // Empty parts must still be created as empty files, because reading them back fails on a
    // missing one.
    ASSERT_TRUE(Expandir(Arquivo));
    EXPECT_EQ(LerPartes(QStringLiteral("ffe")), TPartes{});
    EXPECT_EQ(Versao, 2);
    EXPECT_TRUE(PodeExportar);

    EXPECT_EQ(Byte(Empacotar({}, QString(), 2, false)[32]), 0) << "may-export flag";
}

TEST_F(CompTest, PackThenExpandGivesTheSameParts) {
    // The standard check value of the CRC-16 with reflected polynomial 0xA001 and start value 0.
    // It pins down the variant before CrcSoma relies on it.
    EXPECT_EQ(nrwLzh::Crc16("123456789", 9), 0xBB3D);
    // The sizes 8,191, 8,192 and 8,193 sit just below, on and just above the packer's chunk.
    // Explicit lengths keep zero bytes in the data, and "Olá" counts 4 because its accented letter
    // takes two bytes in UTF-8.
    const struct {
        const char* Nome;
        TPartes Partes;
    } Casos[] = {
        {"one byte each", {QByteArray("A"), QByteArray("\x00", 1), QByteArray("\xFF", 1)}},
        {"around the chunk size", {Aleatorio(8191, 1), Aleatorio(8192, 2), Aleatorio(8193, 3)}},
        {"report-like and random", {ComoRelatorio(33 * 400), ComoRelatorio(300000), Aleatorio(65536, 4)}},
        {"zeros and an empty part", {QByteArray(120000, '\0'), QByteArray(), QByteArray("Olá", 4)}},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const QByteArray R = Empacotar(Caso.Partes);
        ASSERT_GE(R.size(), 44);
        EXPECT_EQ(QByteArray(R.constData(), 5), QByteArray("nhz\x02\x00", 5));
        EXPECT_EQ(Byte(R[5]), 0) << "no password";
        EXPECT_EQ(Word(Byte(R[6]) | Byte(R[7]) << 8), CrcSoma(Caso.Partes));
        Int64 Dados = 0;
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Int32Em(R, 12 + 8 * I), Caso.Partes[I].size()) << "expanded size " << I + 1;
            // The packed size must be 0 exactly when the part is empty, so neither an empty part
            // with stored data nor a full one without any gets through.
            EXPECT_EQ(Int32Em(R, 8 + 8 * I) == 0, Caso.Partes[I].isEmpty()) << "packed size " << I + 1;
            Dados += Int32Em(R, 8 + 8 * I);
        }
        // Equality rules out gaps between the parts and stray bytes after the last one.
        EXPECT_EQ(R.size(), 44 + Dados) << "data from 44, back to back";
        EXPECT_EQ(R.mid(33, 11), QByteArray(11, '\0'));
        ASSERT_TRUE(Expandir(R));
        EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == Caso.Partes);
    }
}

TEST_F(CompTest, AVersionOneFileOpensAndMayBeExported) {
    const TPartes P{ComoRelatorio(5000), QByteArray("item"), QByteArray()};
    // As written with version 1: a 35-byte header, no may-export flag.
    const QByteArray V1 = Empacotar(P, QString(), 1, false);
    EXPECT_EQ(Byte(V1[3]), 1);
    EXPECT_EQ(V1.mid(32, 3), QByteArray(3, '\0'));
    ASSERT_TRUE(Expandir(V1));
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == P);
    EXPECT_EQ(Versao, 1);
    // The file was packed with Exportar false, yet it reads as true: version 1 has no place for
    // the flag, so such files count as exportable.
    EXPECT_TRUE(PodeExportar);

    // The same made by hand from a version 2 file.
    QByteArray Convertido = Empacotar(P, QString(), 2, false);
    // Dropping 9 of the 44 header bytes leaves 35, and the data follows at once. The offsets up to
    // 31 are the same in both versions, and byte 32 is 0 in both because the version 2 file was
    // packed with Exportar false.
    Convertido.remove(35, 9);
    Convertido[3] = 1;
    EXPECT_EQ(Convertido, V1);

    // Exactly 35 bytes: three empty parts.
    const QByteArray Curto = Empacotar({}, QString(), 1);
    // The smallest file that opens. One of 34 bytes is refused in the damage cases below.
    ASSERT_EQ(Curto.size(), 35);
    ASSERT_TRUE(Expandir(Curto));
    EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 3);
    EXPECT_EQ(Versao, 1);
}

TEST_F(CompTest, DamagedFilesRaiseAndLeaveNoPartFile) {
    const TPartes P{ComoRelatorio(20000), QByteArray("Olá mundo").repeated(50), QByteArray("xyz")};
    const QByteArray Bom = Empacotar(P);
    const Integer Compactado1 = Int32Em(Bom, 8);
    const Cardinal ChaveAbc = nrwComp::PasswordKey(QStringLiteral("ABC"));
    // A block of one symbol whose code-length table has lengths 1 and 2: it does not fill its
    // code space.
    const QByteArray TabelaRuim("\x00\x01\x11\x40\x00\x00\x00\x00", 8);
    QByteArray TabelaRuimComChave = TabelaRuim;
    // Applies the key as the stored data has it: XOR with its four bytes, lowest first, repeating.
    // With 0xA3830348 the bytes at 0 to 3 meet 48, 03, 83, A3, and the byte at 4 meets 48 again.
    for (int I = 0; I < TabelaRuimComChave.size(); ++I) {
        TabelaRuimComChave[I] =
            static_cast<char>(TabelaRuimComChave[I] ^ ((ChaveAbc >> (8 * (I % 4))) & 0xFF));
    }
    // Each case starts from a fresh copy of the good file, so it differs only by its own change.
    auto Mudado = [&](const std::function<void(QByteArray&)>& Mudar) {
        QByteArray R = Bom;
        Mudar(R);
        return R;
    };
    // The changes follow the header offsets: packed sizes at 8, 16 and 24, expanded ones at 12, 20
    // and 28. The same bad table is expected to raise a table error in an open file but a password
    // error in a file with the flag, where a wrong key is the likelier cause. Forty bytes are
    // enough for a version 1 header but not for version 2.
    const struct {
        const char* Caso;
        QByteArray Arquivo;
        QString Senha;
        const char* Classe;
        const char* Mensagem;
    } Casos[] = {
        {"40 bytes", Bom.left(40), {}, "EnrwCOMPINVALIDHEADER", "Fim inesperado de cabeçalho de arquivo!"},
        {"34 bytes", Bom.left(34), {}, "EnrwCOMPINVALIDHEADER", "Fim inesperado de cabeçalho de arquivo!"},
        {"empty file", QByteArray(), {}, "EnrwCOMPINVALIDHEADER", "Fim inesperado de cabeçalho de arquivo!"},
        {"magic NHZ",
         Mudado([](QByteArray& R) { R.replace(0, 3, "NHZ"); }),
         {},
         "EnrwCOMPINVALIDHEADER",
         "Não é um arquivo de Pemtor!"},
        {"version 3",
         Mudado([](QByteArray& R) { R[3] = 3; }),
         {},
         "EnrwCOMPINVALIDHEADER",
         "Versão de arquivo não suportada! Atualize a versão deste aplicativo."},
        {"version 0",
         Mudado([](QByteArray& R) { R[3] = 0; }),
         {},
         "EnrwCOMPINVALIDHEADER",
         "Versão de arquivo não suportada! Atualize a versão deste aplicativo."},
        {"method 1",
         Mudado([](QByteArray& R) { R[4] = 1; }),
         {},
         "EnrwCOMPUNRECOGNIZEDCOMPRESSIONMETHOD",
         "Método de compressão não reconhecido: 1 \" em cabeçalho"},
        {"bad table",
         Cabecalho(0, 0, {8, 1, 0, 0, 0, 0}) + TabelaRuim,
         {},
         "ELZHBADDECODETABLE",
         "Decodificação Ruim da tabela em arquivo!"},
        {"bad table with a key", Cabecalho(1, 0, {8, 1, 0, 0, 0, 0}) + TabelaRuimComChave,
         QStringLiteral("ABC"), "EnrwCOMPENCRYPTED",
         "Senha inválida -- não foi possível descriptografar o relatório"},
        {"changed CRC sum",
         Mudado([](QByteArray& R) { R[6] = static_cast<char>(R[6] ^ 1); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"negative packed size",
         Mudado([](QByteArray& R) { Int32Para(R, 16, -1); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"negative expanded size",
         Mudado([](QByteArray& R) { Int32Para(R, 28, -5); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"packed size beyond the file",
         Mudado([](QByteArray& R) { Int32Para(R, 24, Int32Em(R, 24) + 1); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"huge packed size",
         Mudado([](QByteArray& R) { Int32Para(R, 8, 0x7FFFFFFF); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"truncated data",
         Bom.left(Bom.size() - 3),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"packed data ending before the expanded size",
         Mudado([&](QByteArray& R) { Int32Para(R, 12, Int32Em(R, 12) + 1000); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
        {"part 1 packed shorter than it is",
         Mudado([&](QByteArray& R) { Int32Para(R, 8, Compactado1 / 2); }),
         {},
         "EnrwCOMPBADCRC",
         "CRC ruim durante expansão -- Dados de relatório é nulo"},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Caso);
        // Old parts are planted before each case, so a count of 0 afterwards proves that they were
        // removed too, even when the header was already refused.
        GravarPartes({QByteArray("velho1"), QByteArray("velho2"), QByteArray("velho3")},
                     QStringLiteral("ffe"));
        try {
            Expandir(Caso.Arquivo, Caso.Senha);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            // Compares the exact class name, since catching by type would also accept a derived
            // class.
            EXPECT_STREQ(E.ClassName(), Caso.Classe);
            EXPECT_EQ(S(E.Message()), Caso.Mensagem);
        }
        EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 0);
    }
    // A missing file passes the file layer's error, and no part is left either.
    GravarPartes({QByteArray("a"), QByteArray("b"), QByteArray("c")}, QStringLiteral("ffe"));
    // Called directly because Expandir would create the file first.
    EXPECT_THROW(nrwComp::ExpandReport(Pasta + QStringLiteral("nao-existe.nhz"), Pasta, QStringLiteral("ffe"),
                                       QString(), Versao, PodeExportar),
                 EFOpenError);
    EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 0);
}

TEST_F(CompTest, APasswordScramblesTheStoredBytes) {
    const TPartes P{ComoRelatorio(9000), QByteArray("segredo").repeated(100), Aleatorio(3000, 9)};
    const QByteArray Aberto = Empacotar(P);
    const QByteArray Fechado = Empacotar(P, QStringLiteral("ABC"));
    EXPECT_EQ(Byte(Fechado[5]), 1);
    EXPECT_EQ(Fechado.left(5), Aberto.left(5));
    // Skips byte 5, the password flag, which is the one header byte that differs. Equal CRC sums
    // show that the CRC is taken over the expanded parts and not over the scrambled bytes.
    EXPECT_EQ(Fechado.mid(6, 38), Aberto.mid(6, 38)) << "CRC sum and sizes do not depend on the key";
    ASSERT_EQ(Fechado.size(), Aberto.size());
    int Iguais = 0;
    for (int I = 44; I < Fechado.size(); ++I) {
        Iguais += Fechado[I] == Aberto[I] ? 1 : 0;
    }
    // Fewer than one stored byte in fifty may match: with 5,000 stored bytes, at most 99. A few
    // matches are tolerated, but a part stored in the open would go far past that.
    EXPECT_LT(Iguais, (Fechado.size() - 44) / 50);

    // The password opens it, in any letter case.
    for (const QString& Senha : {QStringLiteral("ABC"), QStringLiteral("abc")}) {
        ASSERT_TRUE(Expandir(Fechado, Senha)) << S(Senha);
        EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == P);
    }
    // Another one fails on a table or on the CRC, and leaves nothing.
    try {
        Expandir(Fechado, QStringLiteral("XYZ"));
        ADD_FAILURE() << "a wrong password opened the report";
    } catch (const Exception& E) {
        EXPECT_TRUE(QByteArray(E.ClassName()) == "EnrwCOMPENCRYPTED" ||
                    QByteArray(E.ClassName()) == "EnrwCOMPBADCRC")
            << E.ClassName();
    }
    EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 0);
    // A password given for a file without the flag is ignored.
    ASSERT_TRUE(Expandir(Aberto, QStringLiteral("XYZ")));
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == P);
}

TEST_F(CompTest, WithoutAPasswordTheBoxAsksForOne) {
    const TPartes P{ComoRelatorio(4000), QByteArray("b"), QByteArray("c")};
    const QByteArray Fechado = Empacotar(P, QStringLiteral("ABC"));

    // The script must be set before Expandir, because the box opens and closes inside that call.
    Script.ExpectModal(QStringLiteral("Senha")).Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TCustomForm&>(W);
        EXPECT_EQ(S(W.ModalCaption()), "Senha");
        auto* Prompt = dynamic_cast<TLabel*>(Form.FindComponent(QStringLiteral("lblPrompt")));
        // Here ASSERT leaves only the lambda, so a missing label also means that no button gets
        // clicked.
        ASSERT_NE(Prompt, nullptr);
        EXPECT_EQ(S(Prompt->Caption()), "Digite a senha para abrir relatório");
        TLiveWindow L(W);
        // Typed in lower case although the file was packed with "ABC", so the box's answer must go
        // through the same upper-casing as a password passed in.
        L.Type(QStringLiteral("edtValor"), QStringLiteral("abc"));
        auto* Edit = dynamic_cast<TEdit*>(Form.FindComponent(QStringLiteral("edtValor")));
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(S(Edit->LineEdit()->displayText()), "***");
        L.Click(QStringLiteral("btnOK"));
    });
    ASSERT_TRUE(Expandir(Fechado));
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == P);

    // Cancelled: False, no message, the parts as they were.
    const TPartes Velhas{QByteArray("velho1"), QByteArray("velho2"), QByteArray("velho3")};
    GravarPartes(Velhas, QStringLiteral("ffe"));
    Script.ExpectModal(QStringLiteral("Senha")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click(QStringLiteral("btnCancelar"));
    });
    // Unlike a failed expansion, a cancelled one must not touch existing parts.
    EXPECT_FALSE(Expandir(Fechado));
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == Velhas);
    // Confirmed empty: the same.
    Script.ExpectModal(QStringLiteral("Senha")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click(QStringLiteral("btnOK"));
    });
    EXPECT_FALSE(Expandir(Fechado));
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == Velhas);
}

TEST_F(CompTest, TheKeyIsTheCrc32OfTheUpperCasedPassword) {
    // Key 0 stands for no password. A real password whose CRC-32 happens to be 0 therefore gets
    // the reserve key, or its file would look unprotected.
    const struct {
        QString Senha;
        Cardinal Chave;
    } Casos[] = {
        {QString(), 0},
        {QStringLiteral("ABC"), 0xA3830348u},
        {QStringLiteral("abc"), 0xA3830348u},
        {QStringLiteral("ção"), 0x6D15815Bu},                         // Windows-1252 "ÇÃO"
        {QStringLiteral("SENHA80L@`D"), nrwComp::DefaultReserveKey},  // CRC-32 0
    };
    for (const auto& Caso : Casos) {
        EXPECT_EQ(nrwComp::PasswordKey(Caso.Senha), Caso.Chave) << S(Caso.Senha);
    }
    // The reserve key is a setting; 0 puts the default back.
    nrwComp::SetReserveKey(0x01020304u);
    EXPECT_EQ(nrwComp::PasswordKey(QStringLiteral("SENHA80L@`D")), 0x01020304u);
    const TPartes P{QByteArray("reserva").repeated(30), QByteArray(), QByteArray("x")};
    const QByteArray R = Empacotar(P, QStringLiteral("SENHA80L@`D"));
    // The flag must be set although the CRC-32 of this password is 0. Packing and opening both run
    // while the changed reserve key is in force.
    EXPECT_EQ(Byte(R[5]), 1);
    ASSERT_TRUE(Expandir(R, QStringLiteral("SENHA80L@`D")));
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == P);
    nrwComp::SetReserveKey(0);
    EXPECT_EQ(nrwComp::ReserveKey(), nrwComp::DefaultReserveKey);
}

TEST_F(CompTest, ProgressCountsInputChunksAndEndsAt100) {
    // Packing: chunks of 8,192 bytes of each part.
    auto Esperados = [](std::array<int, 3> Tamanhos) {
        // Works out the expected calls independently. For 20,000, 0 and 30,000 bytes the chunks
        // end at 8,192, 16,384, 20,000, 28,192, 36,384, 44,576 and 50,000, which gives 16, 32, 40,
        // 56, 72, 89 and 100. An empty part adds no call.
        std::vector<Integer> V;
        const Int64 Total = Int64(Tamanhos[0]) + Tamanhos[1] + Tamanhos[2];
        Int64 Feito = 0;
        for (const int T : Tamanhos) {
            for (int Resto = T; Resto > 0; Resto -= std::min(Resto, 8192)) {
                Feito += std::min(Resto, 8192);
                // Above 100,000 the total is divided first, which rounds differently. For 150,001
                // bytes the divisor is 1,500, so byte 150,000 already gives 100 and the last byte
                // gives 100 again. At exactly 100,000 the other formula still applies.
                V.push_back(
                    static_cast<Integer>(Total > 100000 ? Feito / (Total / 100) : Feito * 100 / Total));
            }
        }
        // With nothing to pack the list is empty and a single 100 is expected. The empty check
        // must come first, as back() on an empty vector is undefined.
        if (V.empty() || V.back() != 100) {
            V.push_back(100);
        }
        return V;
    };
    std::vector<Integer> Vistos;
    nrwComp::SetProgressHandler([&](Integer& P) { Vistos.push_back(P); });
    const struct {
        const char* Caso;
        std::array<int, 3> Tamanhos;
    } Casos[] = {
        {"total up to 100,000", {20000, 0, 30000}},
        {"total exactly 100,000", {50000, 49999, 1}},
        {"total above 100,000", {150000, 1, 0}},
        {"nothing to pack", {0, 0, 0}},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Caso);
        Vistos.clear();
        const QByteArray R = Empacotar({ComoRelatorio(Caso.Tamanhos[0]), Aleatorio(Caso.Tamanhos[1], 5),
                                        ComoRelatorio(Caso.Tamanhos[2])});
        EXPECT_EQ(Vistos, Esperados(Caso.Tamanhos));
        // Expanding counts packed bytes; parts packed below one chunk come in one each.
        Vistos.clear();
        ASSERT_TRUE(Expandir(R));
        ASSERT_FALSE(Vistos.empty());
        EXPECT_EQ(Vistos.back(), 100);
        // Values may repeat but must not go backwards.
        EXPECT_TRUE(std::is_sorted(Vistos.begin(), Vistos.end()));
    }
    Vistos.clear();
    const QByteArray Pequeno = Empacotar({QByteArray("a").repeated(3000), QByteArray(), Aleatorio(2000, 6)});
    Vistos.clear();
    ASSERT_TRUE(Expandir(Pequeno));
    const Int64 C1 = Int32Em(Pequeno, 8);
    const Int64 Total = C1 + Int32Em(Pequeno, 24);
    // Each of the two non-empty parts packs into less than one chunk, so there are exactly two
    // calls. Packed sizes of 20 and 2,000, say, would give 2000 / 2020 = 0 and then 100.
    EXPECT_EQ(Vistos, (std::vector<Integer>{static_cast<Integer>(C1 * 100 / Total), 100}));
}

TEST_F(CompTest, AFailedSaveLeavesTheOldReport) {
    const QString Alvo = Pasta + QStringLiteral("relatorio.nhz");
    // The 200,000 random bytes hardly shrink, so the packed report is sure to pass the 64 KiB cap
    // used further down.
    const TPartes Grandes{Aleatorio(200000, 7), ComoRelatorio(50000), QByteArray("c")};
    const struct {
        const char* Caso;
        // Runs after the parts are written, since GravarPartes would undo a removed or enlarged
        // part. Cancelling at 100 shows that the old report survives until the last progress call
        // has been answered. A size of 1 << 31 is one more than a signed 32-bit field can hold.
        std::function<void()> Preparar;
        const char* Classe;
        const char* Mensagem;  // empty: not checked
    } Casos[] = {
        {"cancelled at the first call", [] { nrwComp::SetProgressHandler([](Integer& P) { P = -1; }); },
         "EnrwCOMPOPERATIONABORTED", "Operação cancelada"},
        {"cancelled at the end",
         [] { nrwComp::SetProgressHandler([](Integer& P) { P = P == 100 ? -1 : P; }); },
         "EnrwCOMPOPERATIONABORTED", "Operação cancelada"},
        {"a missing part", [this] { QFile::remove(Parte(2)); }, "EFOpenError", ""},
        {"a part beyond the 32-bit sizes", [this] { QFile(Parte(3)).resize(Int64(1) << 31); },
         "EnrwCOMPTOOLARGE", "Relatório grande demais para um arquivo .nhz"},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Caso);
        Gravar(Alvo, "relatório antigo");
        GravarPartes(Grandes);
        Caso.Preparar();
        try {
            nrwComp::PackReport(Alvo, Pasta, QStringLiteral("fff"), QString());
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.ClassName(), Caso.Classe);
            if (*Caso.Mensagem != '\0') {
                EXPECT_EQ(S(E.Message()), Caso.Mensagem);
            }
        }
        // Otherwise the cancelling handler would also stop the cases that expect a different
        // error.
        nrwComp::SetProgressHandler({});
        EXPECT_EQ(Ler(Alvo), "relatório antigo");
        QStringList Esperados{QStringLiteral("relatorio.nhz")};
        // Built from the parts that exist, because one case deletes part 2. Anything else in the
        // folder is a leftover.
        for (int I = 1; I <= 3; ++I) {
            if (QFileInfo::exists(Parte(I))) {
                Esperados << QFileInfo(Parte(I)).fileName();
            }
        }
        Esperados.sort();
        EXPECT_EQ(Arquivos(), Esperados) << "no temporary file left";
    }

    // A full disk: the packing message.
    GravarPartes(Grandes);
    Gravar(Alvo, "relatório antigo");
    try {
        // The cap lasts only for the try block. It is lifted during unwinding, before the handler
        // and the checks below run.
        const TDiscoCheio Cheio(64 * 1024);
        nrwComp::PackReport(Alvo, Pasta, QStringLiteral("fff"), QString());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.ClassName(), "EnrwCOMPINSUFFICIENTDISKSPACE");
        EXPECT_EQ(S(E.Message()), "Disco protegido ou cheio durante geração de relatório");
    }
    EXPECT_EQ(Ler(Alvo), "relatório antigo");
    // The old report and its three parts.
    EXPECT_EQ(Arquivos().size(), 4) << S(Arquivos().join(u' '));

    // A folder that takes no file: the file layer's error, naming the report.
    const QString SemPasta = Pasta + QStringLiteral("nao/existe.nhz");
    try {
        // Packing doesn't create the missing folder, whereas expanding does create the one for its
        // parts.
        nrwComp::PackReport(SemPasta, Pasta, QStringLiteral("fff"), QString());
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& E) {
        EXPECT_TRUE(E.Message().contains(SemPasta)) << S(E.Message());
    }

    // Success replaces the old report and keeps its permissions.
    QFile::setPermissions(Alvo, QFile::ReadOwner | QFile::WriteOwner);
    nrwComp::PackReport(Alvo, Pasta, QStringLiteral("fff"), QString());
    EXPECT_EQ(Ler(Alvo).left(3), "nhz");
    struct stat Info;
    ASSERT_EQ(::stat(QFile::encodeName(Alvo).constData(), &Info), 0);
    // The mask drops the file type bits. The report has been replaced by new content, yet it must
    // still have the 0600 set just before.
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

TEST_F(CompTest, StreamWriteErrorsPassUnchanged) {
    GravarPartes({Aleatorio(30000, 8), QByteArray("b"), QByteArray("c")});
    // The limits stop the stream at the first byte, one byte short of the 44-byte header, early in
    // the data, and deep in the random part. PackReport turns a full disk into its own exception;
    // here the caller's stream error must come through as it is.
    for (const Int64 Limite : {Int64(0), Int64(43), Int64(100), Int64(20000)}) {
        TFluxoCheio Fluxo(Limite);
        EXPECT_THROW(nrwComp::PackReportStream(Fluxo, Pasta, QStringLiteral("fff"), QString()), EWriteError)
            << Limite;
    }
    // On Linux every write to this device fails for lack of space. Systems without it skip the
    // check.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        TFileStream Cheio(QStringLiteral("/dev/full"), fmOpenWrite);
        EXPECT_THROW(nrwComp::PackReportStream(Cheio, Pasta, QStringLiteral("fff"), QString()), EWriteError);
    }
}

TEST_F(CompTest, ExpandingOntoAFullDiskLeavesNoPart) {
    const QByteArray R = Empacotar({Aleatorio(200000, 10), ComoRelatorio(1000), QByteArray("c")});
    const char* const Mensagem = "Disco protegido ou cheio durante carregamento de relatório ";
    // Refused before writing when the sizes pass the folder's free space.
    QString Consultada;
    nrwComp::SetFreeSpaceSource([&](const QString& P) {
        Consultada = P;
        // The parts need 200,000 + 1,000 + 1 = 201,001 bytes, one more than reported here, so the
        // refusal is tested at its edge.
        return Int64(201000);
    });
    GravarPartes({QByteArray("v1"), QByteArray("v2"), QByteArray("v3")}, QStringLiteral("ffe"));
    std::vector<Integer> Vistos;
    nrwComp::SetProgressHandler([&](Integer& P) { Vistos.push_back(P); });
    try {
        Expandir(R);
        ADD_FAILURE() << "no exception";
    } catch (const EnrwCOMPINSUFFICIENTDISKSPACE& E) {
        EXPECT_EQ(S(E.Message()), Mensagem);
    }
    EXPECT_EQ(S(Consultada), S(Pasta));
    EXPECT_TRUE(Vistos.empty()) << "nothing was expanded";
    EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 0);
    // Puts the real source back, so that the next attempt gets past the space check and fails
    // during a write.
    nrwComp::SetFreeSpaceSource({});

    // A write that fails on the way.
    const QString Nome = Pasta + QStringLiteral("cheio.nhz");
    // Written before the cap is in force: the report itself is larger than 64 KiB, so Expandir
    // could not store it under the limit.
    Gravar(Nome, R);
    try {
        const TDiscoCheio Cheio(64 * 1024);
        nrwComp::ExpandReport(Nome, Pasta, QStringLiteral("ffe"), QString(), Versao, PodeExportar);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.ClassName(), "EnrwCOMPINSUFFICIENTDISKSPACE");
        EXPECT_EQ(S(E.Message()), Mensagem);
    }
    EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 0);

    // Cancelled at the first call: no part either.
    nrwComp::SetProgressHandler([](Integer& P) { P = -1; });
    EXPECT_THROW(Expandir(R), EnrwCOMPOPERATIONABORTED);
    EXPECT_EQ(PartesPresentes(QStringLiteral("ffe")), 0);
}

TEST_F(CompTest, PartsAreCreatedAfreshInTheirFolder) {
    const TPartes P{QByteArray("um"), QByteArray("dois"), QByteArray("três")};
    const QByteArray R = Empacotar(P);
    // A link where a part goes is replaced, never followed.
    const QString Fora = Pasta + QStringLiteral("fora.txt");
    Gravar(Fora, "intocado");
    // Occupies the name of part 1 with a link to a file outside the set. Writing through it would
    // change that file's text.
    ASSERT_TRUE(QFile::link(Fora, Parte(1, QStringLiteral("ffe"))));
    ASSERT_TRUE(Expandir(R));
    EXPECT_EQ(Ler(Fora), "intocado");
    EXPECT_FALSE(QFileInfo(Parte(1, QStringLiteral("ffe"))).isSymLink());
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe")) == P);

    // A missing folder chain is made.
    const QString Nome = Pasta + QStringLiteral("open.nhz");
    const QString Funda = Pasta + QStringLiteral("a/b/c");
    ASSERT_TRUE(nrwComp::ExpandReport(Nome, Funda, QStringLiteral("123"), QString(), Versao, PodeExportar));
    // The name is the part number 3 followed by the suffix 123. The folder was passed without a
    // trailing slash.
    EXPECT_EQ(Ler(Funda + QStringLiteral("/~nhz3123.tmp")), P[2]);

    // The hourglass shows while expanding, and goes afterwards.
    const TCursor Antes = rtl::Screen().Cursor();
    // Starts as a different cursor, so the check for the hourglass also fails if the handler is
    // never called.
    TCursor Durante = crDefault;
    nrwComp::SetProgressHandler([&](Integer&) { Durante = rtl::Screen().Cursor(); });
    ASSERT_TRUE(Expandir(R));
    EXPECT_EQ(Durante, crHourGlass);
    EXPECT_EQ(rtl::Screen().Cursor(), Antes);
}

TEST_F(CompTest, PartNamesFollowFolderAndSuffix) {
    // A separator at the end is not doubled, backslashes become slashes, and an empty folder still
    // gets the slash and so names a file in the root.
    const struct {
        const char* Pasta;
        int Parte;
        const char* Sufixo;
        const char* Nome;
    } Casos[] = {
        {"/tmp/rel", 1, "fff", "/tmp/rel/~nhz1fff.tmp"},
        {"/tmp/rel/", 2, "ffe", "/tmp/rel/~nhz2ffe.tmp"},
        {"C:\\Temp\\rel\\", 3, "a0c", "C:/Temp/rel/~nhz3a0c.tmp"},
        {"", 1, "fff", "/~nhz1fff.tmp"},
    };
    for (const auto& Caso : Casos) {
        EXPECT_EQ(S(nrwComp::PartFileName(QString::fromUtf8(Caso.Pasta), Caso.Parte,
                                          QString::fromUtf8(Caso.Sufixo))),
                  Caso.Nome);
    }
}

TEST_F(CompTest, OneRunAtATime) {
    const QByteArray R = Empacotar({ComoRelatorio(3000), QByteArray(), QByteArray()});
    QStringList Recusas;
    // The handler runs in the middle of the expansion, so the nested pack meets a run still in
    // progress. The refusal is caught inside the handler and the outer run goes on.
    nrwComp::SetProgressHandler([&](Integer&) {
        TMemoryStream Outro;
        try {
            nrwComp::PackReportStream(Outro, Pasta, QStringLiteral("fff"), QString());
        } catch (const EnrwCOMPBUSY& E) {
            Recusas << E.Message();
        }
    });
    ASSERT_TRUE(Expandir(R));
    ASSERT_FALSE(Recusas.isEmpty());
    EXPECT_EQ(S(Recusas.first()), "Outro relatório está sendo compactado ou expandido");
    // The refused call must not disturb the run it interrupted.
    EXPECT_TRUE(LerPartes(QStringLiteral("ffe"))[0] == ComoRelatorio(3000));
    // Left in place, the handler would try another nested pack during the next one. That pack
    // reads the "fff" parts still in the folder from Empacotar.
    nrwComp::SetProgressHandler({});
    // And runs again once it ended.
    TMemoryStream Depois;
    nrwComp::PackReportStream(Depois, Pasta, QStringLiteral("fff"), QString());
    EXPECT_GT(Depois.Size(), 44);
}

}  // namespace
