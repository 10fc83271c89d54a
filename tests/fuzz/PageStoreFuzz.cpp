// Fuzzes the page-store reader: the input becomes the three part files of a closed store, which
// is then opened and read whole, every page, item and payload, through every payload reader.
// Input: two 32-bit little-endian sizes (parts 1 and 2), the parts back to back, the rest is
// part 3. When the first byte of part 1 is odd, record 0's page count is set to the records
// present, so the reading goes past OpenTemp more often. Damage must be refused with a message,
// never read outside a buffer.
#include <QCoreApplication>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/widgets/Bitmap.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {
quint32 Tamanho(const std::uint8_t* Data) {
    quint32 V;
    std::memcpy(&V, Data, 4);
    return qFromLittleEndian(V);
}

void Gravar(const QString& Arquivo, const QByteArray& Bytes) {
    QFile F(Arquivo);
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        F.write(Bytes);
    }
}

TnrwPageStore& Store() {
    static int Argc = 1;
    static char Nome[] = "tarnex_fuzz_pagestore";
    static char* Argv[] = {Nome, nullptr};
    static QCoreApplication App(Argc, Argv);
    static TnrwPageStore S;
    // TARNEX_FUZZ_VERBOSE=1 prints the refusals (to check that seeds read through).
    static const bool Verboso = qEnvironmentVariableIsSet("TARNEX_FUZZ_VERBOSE");
    S.OnErro = [](const std::exception& E) {
        if (Verboso) {
            std::fprintf(stderr, "refused: %s\n", E.what());
        }
    };
    return S;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 8) {
        return 0;
    }
    TnrwPageStore& S = Store();
    const std::size_t Resto = Size - 8;
    const std::size_t T1 = std::min<std::size_t>(Tamanho(Data), Resto);
    const std::size_t T2 = std::min<std::size_t>(Tamanho(Data + 4), Resto - T1);
    const char* Base = reinterpret_cast<const char*>(Data + 8);
    QByteArray P1(Base, qsizetype(T1));
    const QByteArray P2(Base + T1, qsizetype(T2));
    const QByteArray P3(Base + T1 + T2, qsizetype(Resto - T1 - T2));
    if (P1.size() >= 15 && (P1[0] & 1)) {
        const qint32 Registros = qint32(P1.size() / 33 - 1);
        qToLittleEndian(Registros, P1.data() + 11);
    }

    if (!S.BeginTemp(QString(), nrwTempOptional) || !S.CloseTemp()) {
        return 0;
    }
    const TnrwFileNames& F = *S.pTempFile();
    Gravar(F.FilePath + F.PageFileName, P1);
    Gravar(F.FilePath + F.ItemFileName, P2);
    Gravar(F.FilePath + F.BinaryFileName, P3);
    static const bool Verboso = qEnvironmentVariableIsSet("TARNEX_FUZZ_VERBOSE");
    if (S.OpenTemp()) {
        TnrwPageRecord G;
        S.ReadGlobalData(G);
        for (Integer N = 0; N <= S.fPageCount + 1; ++N) {
            TnrwPageRecord P;
            if (!S.ReadPageData(N, P)) {
                continue;
            }
            for (Integer K = 0; K < P.NumberOfObjects() && K < 4096; ++K) {
                TnrwItemRecord I;
                if (!S.ReadItem(I)) {
                    break;
                }
                if (Verboso) {
                    std::fprintf(stderr, "page %d item %d type %d\n", N, K, I.ItemTypeByte());
                }
                nrwRecords::TnrwPayload Cargas[2];
                const int Quantas = nrwRecords::PayloadsOf(I, Cargas);
                for (int C = 0; C < Quantas; ++C) {
                    (void)S.ReadString(Cargas[C].Start, Cargas[C].Length);
                }
                if (Quantas == 0) {
                    continue;
                }
                switch (I.ItemTypeByte()) {
                    case nrwItemImage: {
                        TBitmap B;
                        S.LoadImage(Cargas[0].Start, Cargas[0].Length, B);
                        break;
                    }
                    case nrwItemGrafico:
                        S.LoadGrafico(Cargas[0].Start, Cargas[0].Length);
                        break;
                    case nrwItemBarcode:
                        S.LoadBarCode(Cargas[0].Start, Cargas[0].Length);
                        break;
                    default:
                        break;
                }
            }
        }
    }
    S.EndTemp();
    return 0;
}
