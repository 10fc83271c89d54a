// Fuzzes the -lh5- coder. The first byte picks the path: even bytes expand the rest as packed
// data (expanded size below 1 MB from the next three bytes, key from bit 1) into a sink that keeps only a
// count and a CRC; odd bytes pack the rest, expand it again and require the same bytes and CRC.
// Bad packed data may only raise ELZHBADDECODETABLE; no run may read past the packed size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "viewer/nrwLzh.h"

namespace {
// Takes any amount of bytes, keeps their count and CRC; memory stays fixed.
class TSumidouro : public TStream {
public:
    Int64 Read(void*, Int64) override { return 0; }
    Int64 Write(const void* Buffer, Int64 Count) override {
        Crc = nrwLzh::Crc16(Buffer, Count, Crc);
        Total += Count;
        return Count;
    }
    Int64 Seek(Int64, TSeekOrigin) override { return Total; }
    void SetSize(Int64) override {}
    Int64 Total = 0;
    Word Crc = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 4) {
        return 0;
    }
    const QByteArray Rest(reinterpret_cast<const char*>(Data + 4), static_cast<qsizetype>(Size - 4));
    if ((Data[0] & 1) == 0) {
        const Int64 Expandido = (Data[1] | (Data[2] << 8) | (Int64(Data[3]) << 16)) & 0xFFFFF;
        const Cardinal Chave = (Data[0] & 2) ? 0x5A3C961Eu : 0;
        // Room after the packed bytes shows any read past them.
        TBytesStream Entrada(Rest + QByteArray(64, '\x77'));
        TSumidouro Saida;
        try {
            const nrwLzh::TResultado R = nrwLzh::Expandir(Entrada, Rest.size(), Saida, Expandido, Chave);
            if (R.Escritos != Saida.Total || R.Escritos > Expandido || R.Crc != Saida.Crc) {
                std::abort();
            }
        } catch (const ELZHBADDECODETABLE&) {
        }
        if (Entrada.Position() > Rest.size()) {
            std::abort();
        }
        return 0;
    }
    const Cardinal Chave = (Data[0] & 2) ? (Cardinal(Data[1]) << 24 | Data[2] << 8 | Data[3]) : 0;
    TBytesStream Entrada(Rest);
    TBytesStream Packed;
    const nrwLzh::TResultado RP = nrwLzh::Compactar(Entrada, Rest.size(), Packed, Chave);
    if (RP.Escritos != Packed.Size() || RP.Crc != nrwLzh::Crc16(Rest.constData(), Rest.size())) {
        std::abort();
    }
    Packed.SetPosition(0);
    TBytesStream Volta;
    const nrwLzh::TResultado RE = nrwLzh::Expandir(Packed, Packed.Size(), Volta, Rest.size(), Chave);
    if (Volta.Bytes() != Rest || RE.Crc != RP.Crc || Packed.Position() != Packed.Size()) {
        std::abort();
    }
    return 0;
}
