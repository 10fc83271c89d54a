// The -lh5- coder and CRC-16/ARC of the report container.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <random>
#include <set>
#include <vector>

#include "platform/classes/Stream.h"
#include "tests/support/ReportLikeData.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwLzh.h"

namespace {

QByteArray Pack(const QByteArray& In, Cardinal Chave = 0, nrwLzh::TResultado* R = nullptr,
                const nrwLzh::TProgressoPeca& Progresso = {}) {
    TBytesStream Entrada(In);
    TBytesStream Saida;
    const nrwLzh::TResultado Res = nrwLzh::Compactar(Entrada, In.size(), Saida, Chave, Progresso);
    if (R) {
        *R = Res;
    }
    return Saida.Bytes();
}

QByteArray Unpack(const QByteArray& Packed, Int64 Tamanho, Cardinal Chave = 0,
                  nrwLzh::TResultado* R = nullptr, const nrwLzh::TProgressoPeca& Progresso = {}) {
    TBytesStream Entrada(Packed);
    TBytesStream Saida;
    const nrwLzh::TResultado Res = nrwLzh::Expandir(Entrada, Packed.size(), Saida, Tamanho, Chave, Progresso);
    if (R) {
        *R = Res;
    }
    return Saida.Bytes();
}

QByteArray RandomBytes(qsizetype N, unsigned Seed) {
    std::mt19937 Gen(Seed);
    QByteArray B(N, '\0');
    for (qsizetype I = 0; I < N; ++I) {
        B[I] = static_cast<char>(Gen() & 0xFF);
    }
    return B;
}

// Bytes whose value is k with probability about 2^-(k+1): deep, lopsided codes.
QByteArray Skewed(qsizetype N, unsigned Seed) {
    std::mt19937 Gen(Seed);
    QByteArray B(N, '\0');
    for (qsizetype I = 0; I < N; ++I) {
        const unsigned R = Gen() | 0x80000000U;
        B[I] = static_cast<char>(__builtin_ctz(R) * 7 + static_cast<int>(Gen() % 3));
    }
    return B;
}

// An MSB-first bit writer for hand-made packed data.
class TBits {
public:
    TBits& Put(int N, unsigned X) {
        for (int I = N - 1; I >= 0; --I) {
            Acc = static_cast<unsigned>(Acc << 1) | ((X >> I) & 1);
            if (++Count == 8) {
                Bytes.append(static_cast<char>(Acc & 0xFF));
                Acc = 0;
                Count = 0;
            }
        }
        return *this;
    }
    // Completes the last byte and adds Extra zero bytes.
    QByteArray Done(int Extra = 8) {
        if (Count > 0) {
            Put(8 - Count, 0);
        }
        return Bytes + QByteArray(Extra, '\0');
    }

private:
    QByteArray Bytes;
    unsigned Acc = 0;
    int Count = 0;
};

// A block of Count codes whose character and position tables each hold one symbol of no bits.
void OneSymbolBlock(TBits& B, unsigned Count, unsigned Char, unsigned PosClass = 0) {
    B.Put(16, Count).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, Char).Put(4, 0).Put(4, PosClass);
}

QString Hex(const QByteArray& B) {
    return QString::fromLatin1(B.toHex(' '));
}

}  // namespace

TEST(LzhCrc16, ArcValuesAndContinuation) {
    struct Case {
        QByteArray Data;
        Word Esperado;
    };
    QByteArray All(256, '\0');
    for (int I = 0; I < 256; ++I) {
        All[I] = static_cast<char>(I);
    }
    const Case Cases[] = {
        {"123456789", 0xBB3D},  // the check value of CRC-16/ARC
        {"A", 0x30C0},
        {"", 0x0000},
        {All, 0xBAD3},  // every table entry
        {QByteArray(1000, '\0'), 0x0000},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(nrwLzh::Crc16(C.Data.constData(), C.Data.size()), C.Esperado)
            << C.Data.left(16).toHex().constData();
        const qsizetype Half = C.Data.size() / 2;
        const Word First = nrwLzh::Crc16(C.Data.constData(), Half);
        EXPECT_EQ(nrwLzh::Crc16(C.Data.constData() + Half, C.Data.size() - Half, First), C.Esperado)
            << "continued " << C.Data.left(16).toHex().constData();
    }
}

TEST(LzhCoder, OneByteAndEmptyPartsAsLaidOut) {
    nrwLzh::TResultado R;
    const QByteArray A = Pack("A", 0, &R);
    // Count 1, one-symbol code-length, character ('A') and position tables, 7 zero bits, and
    // the partial last byte.
    EXPECT_EQ(Hex(A), QStringLiteral("00 01 00 00 04 10 00 00"));
    EXPECT_EQ(R.Escritos, 8);
    EXPECT_EQ(R.Crc, 0x30C0);
    EXPECT_EQ(R.Blocos, 1);
    EXPECT_EQ(Unpack(QByteArray::fromHex("0001000004100000"), 1, 0, &R), QByteArray("A"));
    EXPECT_EQ(R.Crc, 0x30C0);

    int Chamadas = 0;
    const QByteArray Vazio = Pack("", 0, &R, [&](Int64) { ++Chamadas; });
    EXPECT_TRUE(Vazio.isEmpty());
    EXPECT_EQ(R.Escritos, 0);
    EXPECT_EQ(R.Crc, 0);
    EXPECT_EQ(Chamadas, 0);
    EXPECT_TRUE(Unpack(QByteArray(), 0, 0, &R).isEmpty());
    EXPECT_EQ(R.Escritos, 0);
}

TEST(LzhCoder, RoundTripsKeepEveryByte) {
    struct Kind {
        const char* Name;
        QByteArray (*Make)(qsizetype);
    };
    const Kind Kinds[] = {
        {"random", [](qsizetype N) { return RandomBytes(N, 7); }},
        {"zero", [](qsizetype N) { return QByteArray(N, '\0'); }},
        {"report", testutil::ReportLike},
        {"skewed", [](qsizetype N) { return Skewed(N, 3); }},
        // matches at the farthest distance the dictionary allows
        {"period8191", [](qsizetype N) { return RandomBytes(8191, 5).repeated(N / 8191 + 1).left(N); }},
    };
    const qsizetype Sizes[] = {1, 2, 3, 8191, 8192, 8193, 16639, 65536, 10 * 1024 * 1024};
    for (const Kind& K : Kinds) {
        for (const qsizetype N : Sizes) {
            const QByteArray In = K.Make(N);
            nrwLzh::TResultado RP, RE;
            const QByteArray Packed = Pack(In, 0, &RP);
            const QByteArray Out = Unpack(Packed, N, 0, &RE);
            const QString Caso = QStringLiteral("%1 %2").arg(K.Name).arg(N);
            ASSERT_EQ(Out.size(), In.size()) << Caso.toStdString();
            EXPECT_TRUE(Out == In) << Caso.toStdString();
            EXPECT_EQ(RP.Escritos, Packed.size()) << Caso.toStdString();
            EXPECT_EQ(RP.Crc, nrwLzh::Crc16(In.constData(), In.size())) << Caso.toStdString();
            EXPECT_EQ(RE.Crc, RP.Crc) << Caso.toStdString();
            EXPECT_EQ(RE.Escritos, N) << Caso.toStdString();
            EXPECT_EQ(RE.Blocos, RP.Blocos) << Caso.toStdString();
            if (N >= 65536 && std::string(K.Name) != "random" && std::string(K.Name) != "skewed") {
                EXPECT_LT(Packed.size(), N / 4) << Caso.toStdString();
            }
        }
    }
}

// A code buffer of 16,384 bytes is sent once it holds 16,360 or more at the start of a group of
// eight codes. With literals only a group takes 9 bytes, so 1,818 groups (14,544 codes) fit.
TEST(LzhCoder, FullCodeBufferStartsANewBlock) {
    // Big-endian 16-bit counter: no three bytes repeat, so every code is a literal.
    QByteArray Literals;
    for (int K = 0; Literals.size() < 3 * 14544; ++K) {
        Literals.append(static_cast<char>(K >> 8)).append(static_cast<char>(K & 0xFF));
    }
    std::set<QByteArray> Triples;
    for (qsizetype I = 0; I + 3 <= 14545; ++I) {
        Triples.insert(Literals.mid(I, 3));
    }
    ASSERT_EQ(Triples.size(), 14543u);

    struct Case {
        qsizetype Size;
        Int64 Blocks;
    };
    const Case Cases[] = {{14544, 1}, {14545, 2}, {2 * 14544, 2}, {2 * 14544 + 1, 3}};
    for (const Case& C : Cases) {
        const QByteArray In = Literals.left(C.Size);
        nrwLzh::TResultado RP, RE;
        const QByteArray Packed = Pack(In, 0, &RP);
        EXPECT_EQ(RP.Blocos, C.Blocks) << C.Size;
        EXPECT_EQ(Unpack(Packed, C.Size, 0, &RE), In) << C.Size;
        EXPECT_EQ(RE.Blocos, C.Blocks) << C.Size;
    }
    // Report-like data fills the buffer too and is decoded across its blocks.
    const QByteArray Report = testutil::ReportLike(4 * 1024 * 1024);
    nrwLzh::TResultado RP, RE;
    const QByteArray Packed = Pack(Report, 0, &RP);
    EXPECT_GT(RP.Blocos, 1);
    EXPECT_EQ(Unpack(Packed, Report.size(), 0, &RE), Report);
    EXPECT_EQ(RE.Blocos, RP.Blocos);
}

TEST(LzhCoder, HandMadeStreamsDecode) {
    struct Case {
        const char* Name;
        QByteArray Packed;
        Int64 Size;
        QByteArray Esperado;
    };
    // A match before anything was written copies the spaces the dictionary starts with.
    TBits Spaces;
    OneSymbolBlock(Spaces, 1, 256 + 1);  // length 4, distance 1
    // Distance 8,192 (position code 8,191: class 13 and 12 extra bits) reaches the first byte.
    TBits Far;
    OneSymbolBlock(Far, 1, 'B');
    OneSymbolBlock(Far, 8191, 'C');
    OneSymbolBlock(Far, 1, 256, 13);
    Far.Put(12, 0xFFF);
    // What "xxxx" packs to: 'x', then a match of 3 at distance 1, both one-bit codes. The
    // code-length table goes in full (symbols 2 and 3, one bit each, with the two-bit count of
    // zeros after index 3), the character lengths as a long zero run, 1, a long zero run, 1.
    TBits Explicit;
    Explicit.Put(16, 2);
    Explicit.Put(5, 4).Put(3, 0).Put(3, 0).Put(3, 1).Put(2, 0).Put(3, 1);
    Explicit.Put(9, 257);
    Explicit.Put(1, 0).Put(9, 'x' - 20);            // lengths 0 for 0..'x'-1
    Explicit.Put(1, 1);                             // 'x': 1
    Explicit.Put(1, 0).Put(9, 256 - 'x' - 1 - 20);  // 0 up to 255
    Explicit.Put(1, 1);                             // 256, a match of 3: 1
    Explicit.Put(4, 0).Put(4, 0);                   // position table: class 0 only
    Explicit.Put(1, 0).Put(1, 1);                   // the two codes
    Explicit.Put(7, 0);
    const QByteArray Xxxx = Explicit.Done(0);
    EXPECT_EQ(Hex(Pack("xxxx")), Hex(Xxxx));
    const Case Cases[] = {
        {"initial spaces", Spaces.Done(), 4, "    "},
        {"distance 8192", Far.Done(), 8195, "B" + QByteArray(8191, 'C') + "BCC"},
        {"explicit tables", Xxxx, 4, "xxxx"},
    };
    for (const Case& C : Cases) {
        nrwLzh::TResultado R;
        const QByteArray Out = Unpack(C.Packed, C.Size, 0, &R);
        EXPECT_EQ(Out.size(), C.Esperado.size()) << C.Name;
        EXPECT_TRUE(Out == C.Esperado) << C.Name << ": " << Out.right(8).toHex().constData();
    }
}

TEST(LzhCoder, TablesNotFillingTheCodeSpaceAreRefused) {
    struct Case {
        const char* Name;
        QByteArray Packed;
    };
    TBits Incomplete;  // code-length code with lengths 1 and 2 only: three quarters of the space
    Incomplete.Put(16, 1).Put(5, 2).Put(3, 1).Put(3, 2);
    TBits Overfull;  // three codes of length 1
    Overfull.Put(16, 1).Put(5, 3).Put(3, 1).Put(3, 1).Put(3, 1).Put(2, 0);
    TBits TooMany;  // 15 position lengths for 14 classes
    TooMany.Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 'a').Put(4, 15);
    TBits BadChar;  // one-symbol character table naming symbol 510
    BadChar.Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 510);
    TBits BadT;  // one-symbol code-length table naming symbol 19
    BadT.Put(16, 1).Put(5, 0).Put(5, 19);
    TBits LongRun;                                       // a run of zeros past the 510 character lengths
    LongRun.Put(16, 1).Put(5, 0).Put(5, 2).Put(9, 500);  // every length read is a long run
    LongRun.Put(9, 400).Put(9, 400);
    TBits AllZero;  // character lengths all 0 (n > 0): nothing fills the space
    AllZero.Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 5);
    const Case Cases[] = {
        {"incomplete", Incomplete.Done()},    {"overfull", Overfull.Done()},
        {"too many lengths", TooMany.Done()}, {"character 510", BadChar.Done()},
        {"code-length 19", BadT.Done()},      {"run past the end", LongRun.Done()},
        {"all zero", AllZero.Done()},         {"all ones", QByteArray(64, '\xFF')},
    };
    for (const Case& C : Cases) {
        try {
            Unpack(C.Packed, 100);
            ADD_FAILURE() << C.Name << ": no exception";
        } catch (const ELZHBADDECODETABLE& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Decodificação Ruim da tabela em arquivo!")) << C.Name;
            EXPECT_STREQ(E.ClassName(), "ELZHBADDECODETABLE") << C.Name;
        }
    }
}

TEST(LzhCoder, ShortOrEmptyInputStopsWithWhatItHas) {
    const QByteArray Report = testutil::ReportLike(200000);
    const QByteArray Packed = Pack(Report);
    struct Case {
        const char* Name;
        QByteArray Stream;  // what the input stream holds
        Int64 Compactado;   // what the caller says is packed
        Int64 Expandido;
        Int64 MaxEscritos;
        QByteArray Esperado;  // the output is a beginning of this
    };
    const QByteArray Tail(100, '\x5A');
    const Case Cases[] = {
        {"half the packed size", Packed + Tail, Packed.size() / 2, Report.size(), Report.size() - 1, Report},
        {"stream ends early", Packed.left(Packed.size() / 3), Packed.size(), Report.size(), Report.size() - 1,
         Report},
        {"huge size, one byte", Pack("A") + Tail, 8, Int64(1) << 40, 1, "A"},
        {"zero count", QByteArray(100, '\0'), 100, 1 << 20, 0, ""},
        {"nothing to read", QByteArray(), 0, 1 << 20, 0, ""},
        {"negative sizes", Packed, -5, Report.size(), 0, ""},
        {"cut inside the first tables", Packed.left(6), 6, Report.size(), 0, ""},
    };
    for (const Case& C : Cases) {
        TBytesStream Entrada(C.Stream);
        TBytesStream Saida;
        const nrwLzh::TResultado R = nrwLzh::Expandir(Entrada, C.Compactado, Saida, C.Expandido, 0);
        EXPECT_LE(R.Escritos, C.MaxEscritos) << C.Name;
        EXPECT_EQ(R.Escritos, Saida.Size()) << C.Name;
        EXPECT_LE(Entrada.Position(), std::max<Int64>(0, C.Compactado)) << C.Name;
        EXPECT_TRUE(C.Esperado.startsWith(Saida.Bytes())) << C.Name;
    }
    // The packed bytes a run owns are all taken (and reported), even those past its last code,
    // so the next run starts where they end.
    const QByteArray Sobra(20000, '\x33');
    TBytesStream Both(Packed + Sobra + Pack("A"));
    TBytesStream Saida;
    Int64 Lidos = 0;
    nrwLzh::Expandir(Both, Packed.size() + Sobra.size(), Saida, Report.size(), 0,
                     [&](Int64 N) { Lidos += N; });
    EXPECT_EQ(Both.Position(), Packed.size() + Sobra.size());
    EXPECT_EQ(Lidos, Packed.size() + Sobra.size());
    EXPECT_EQ(Saida.Bytes(), Report);
}

TEST(LzhCoder, KeyScramblesEachRunFromItsFirstByte) {
    const Cardinal Chave = 0x11223344;
    const QByteArray Parts[] = {testutil::ReportLike(30000), RandomBytes(777, 1)};
    TBytesStream Saida;
    QByteArray Esperado;
    for (const QByteArray& P : Parts) {
        TBytesStream Entrada(P);
        const nrwLzh::TResultado R = nrwLzh::Compactar(Entrada, P.size(), Saida, Chave);
        EXPECT_EQ(R.Crc, nrwLzh::Crc16(P.constData(), P.size()));  // of the expanded bytes
        QByteArray Plain = Pack(P);
        for (qsizetype I = 0; I < Plain.size(); ++I) {
            Plain[I] = static_cast<char>(Plain[I] ^ static_cast<char>(Chave >> (8 * (I % 4))));
        }
        Esperado += Plain;
    }
    ASSERT_EQ(Saida.Bytes(), Esperado);

    Saida.SetPosition(0);
    const Int64 Primeiro = Pack(Parts[0]).size();
    TBytesStream Volta1, Volta2;
    const nrwLzh::TResultado R1 = nrwLzh::Expandir(Saida, Primeiro, Volta1, Parts[0].size(), Chave);
    const nrwLzh::TResultado R2 =
        nrwLzh::Expandir(Saida, Esperado.size() - Primeiro, Volta2, Parts[1].size(), Chave);
    EXPECT_EQ(Volta1.Bytes(), Parts[0]);
    EXPECT_EQ(Volta2.Bytes(), Parts[1]);
    EXPECT_EQ(R1.Crc, nrwLzh::Crc16(Parts[0].constData(), Parts[0].size()));
    EXPECT_EQ(R2.Crc, nrwLzh::Crc16(Parts[1].constData(), Parts[1].size()));

    // Without the key (or with another) the tables are refused or the bytes differ.
    for (const Cardinal Outra : {Cardinal(0), Cardinal(0x11223345)}) {
        try {
            nrwLzh::TResultado R;
            Unpack(Esperado.left(Primeiro), Parts[0].size(), Outra, &R);
            EXPECT_NE(R.Crc, nrwLzh::Crc16(Parts[0].constData(), Parts[0].size())) << Outra;
        } catch (const ELZHBADDECODETABLE&) {
        }
    }
}

TEST(LzhCoder, ProgressAfterEachChunkAndStops) {
    const QByteArray In = testutil::ReportLike(20000);
    std::vector<Int64> Pecas;
    const QByteArray Packed = Pack(In, 0, nullptr, [&](Int64 N) { Pecas.push_back(N); });
    EXPECT_EQ(Pecas, (std::vector<Int64>{8192, 8192, 3616}));

    const QByteArray Big = RandomBytes(20000, 2);  // packs to more than two chunks
    const QByteArray BigPacked = Pack(Big);
    Pecas.clear();
    EXPECT_EQ(Unpack(BigPacked, Big.size(), 0, nullptr, [&](Int64 N) { Pecas.push_back(N); }), Big);
    Int64 Soma = 0;
    for (const Int64 N : Pecas) {
        EXPECT_LE(N, 8192);
        Soma += N;
    }
    EXPECT_EQ(Soma, BigPacked.size());
    EXPECT_EQ(Pecas.size(), static_cast<size_t>((BigPacked.size() + 8191) / 8192));

    // A handler that raises stops either run; the exception passes unchanged.
    const auto Para = [](Int64) { throw EAbort(QStringLiteral("Operação cancelada")); };
    EXPECT_THROW(Pack(In, 0, nullptr, Para), EAbort);
    EXPECT_THROW(Unpack(Packed, In.size(), 0, nullptr, Para), EAbort);
}

TEST(LzhCoder, WriteErrorsPass) {
    TFileStream Cheio(QStringLiteral("/dev/full"), fmOpenWrite);
    const QByteArray In = RandomBytes(50000, 9);
    TBytesStream Entrada(In);
    EXPECT_THROW(nrwLzh::Compactar(Entrada, In.size(), Cheio, 0), EWriteError);
    const QByteArray Packed = Pack(In);
    TBytesStream Entrada2(Packed);
    EXPECT_THROW(nrwLzh::Expandir(Entrada2, Packed.size(), Cheio, In.size(), 0), EWriteError);
    // An input shorter than announced is a read error, not a shorter result.
    TBytesStream Curta(In.left(100));
    TBytesStream Saida;
    EXPECT_THROW(nrwLzh::Compactar(Curta, In.size(), Saida, 0), EReadError);
}
